/*
 * Checks one scene file's text against the built game and returns each problem as a line that
 * starts with the file name. Check first reads the raw text itself to test its root, whether it is
 * closed, and its Pattern templates. It then loads the text through the scene engine in the first
 * language's world and hands the expanded commands to a TSceneChecker, whose checks each walk the
 * whole list in order. Last, it sets each caption into its label in every language world to count
 * the lines. The language worlds are built once in the constructor and reused by every Check,
 * which resets mostLines_ each time.
 */
#include "tests/app/SceneContentCheck.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/dialog/TDialog.h"
#include "engine/ui/KavRichLabel.h"
#include "tests/app/SceneWorld.h"
#include "tests/support/TestSupport.h"

namespace kav::test {

namespace fs = std::filesystem;

namespace {

// The most lines a caption may wrap to in its label; a caption taking 5 lines is reported.
constexpr int kMaxBalloonLines = 4;
// The buttons that count as the scene's skip control, provided a CreateButton makes one before the
// first Pause.
const std::set<std::string> kSkipButtons = {"WGame_BSkip", "WMap_BSkip"};
// The SendMessage IDs that CheckMessages accepts; any other ID is reported, and the spelling must
// match exactly.
const std::set<std::string> kMessages = {"DrawPersInLigth", "GetMouseDownInterface", "ShowMrak", "AddCoins"};
// Widgets a scene may hide and leave hidden: the play pages, of which the level start shows
// the one it plays on.
const std::set<std::string> kShownByTheGame = {"WGame_TFStandart", "WGame_TFUltimate"};
// The pictures the message "DrawPersInLigth" draws with.
const std::vector<std::string> kPersInLightPictures = {"Pers1_1_InMap.png", "pers1_1.png", "map_back_0.jpg"};

// Every command kind the opening story must keep using, with the name shown in the report;
// CheckStoryFeatures reports each key that no command of the story has.
const std::map<std::uint8_t, std::string> kKindNames = {
    {dkCreatePicture, "CreatePicture"}, {dkChangePicture, "ChangePicture"},
    {dkPlaySound, "PlaySound"},         {dkStopSound, "StopSound"},
    {dkPlayMusic, "PlayMusic"},         {dkStopMusic, "StopMusic"},
    {dkCreateEffect, "CreateEffect"},   {dkDeleteEffect, "DeleteEffect"},
    {dkChangeInterfaceObject, "ChangeInterfaceObject"}, {dkPause, "Pause"},
    {dkCreateButton, "CreateButton"},   {dkSendMessage, "SendMessage"},
    {dkCreateBump, "CreateBump"},       {dkDeleteBump, "DeleteBump"},
};

// Prefix that names a command by its index in the expanded list; index 3 gives "command 3: ".
std::string At(std::size_t index) { return "command " + std::to_string(index) + ": "; }

// A Pause with Time 0 waits for input instead of a timer, so CheckPauses requires it to have a way
// to end.
bool Untimed(const TDialogList& c) { return c.Kind == dkPause && c.Time == 0; }

// True only when the whole trimmed text is one int: " 450 " gives 450 and true, while "12x", "abc"
// and "" give false; for "12x" value is still written with 12.
bool ParsesAsInt(std::string_view text, int& value) {
  const std::string_view t = Trim(text);
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The end test rejects trailing characters where from_chars stopped, and the empty test rejects
  // a blank field.
  return ec == std::errc() && end == t.data() + t.size() && !t.empty();
}

// The names that hold a caption in a language file (<o><p n="Name">..</p><p n="Caption">..</p></o>).
std::set<std::string> CaptionedNames(const fs::path& languageFile) {
  // Stays empty when the file does not load or has no KavModificator element, so every caption a
  // scene shows is then reported missing for that language.
  std::set<std::string> names;
  TKavParser document;
  if (!document.LoadFromFile(languageFile.string())) return names;
  const TKavXMLTag* root = document.FindTag("KavModificator");
  if (root == nullptr) return names;
  // Each child of the root is one object; it counts only when a p named Name gives it a non-empty
  // name and a p named Caption exists, whatever that caption's text is.
  for (const auto& object : root->Tags) {
    std::string name;
    bool caption = false;
    for (const auto& p : object->Tags) {
      const TKavParserAttribute* n = p->GetAttributeByName("n");
      if (n == nullptr) continue;
      // A later Name entry in the same object replaces an earlier one.
      if (n->Value == "Name") name = p->Text;
      if (n->Value == "Caption") caption = true;
    }
    if (caption && !name.empty()) names.insert(name);
  }
  return names;
}

// The first element of the document that is no head: the scene's root.
const TKavXMLTag* SceneRoot(const TKavParser& document) {
  // Head entries (an empty name, a name beginning with '?', or "xml") are passed over; when the
  // reader nested the document under such an entry, that entry's first child is taken as the root.
  for (const auto& tag : document.Tags) {
    if (tag->Name.empty() || tag->Name[0] == '?' || tag->Name == "xml") {
      // Returns on the first inner tag; a head with no children falls through to the continue.
      for (const auto& inner : tag->Tags) return inner.get();
      continue;
    }
    return tag.get();
  }
  return nullptr;
}

// The reader forgives a file cut short: an unfinished last tag is dropped and an
// unclosed root taken as it is. A whole file ends with a tag and closes its root.
bool Closed(std::string_view text, const std::string& root) {
  // The raw text decides, not the parsed tree: cut at "<PlayMusic FileName=\"_ag" it does not end
  // with '>' and fails here, even though the reader still yields a Dialog root.
  const std::string_view t = Trim(text);
  if (t.empty() || t.back() != '>') return false;
  // Either a closing tag or a self-closed root anywhere in the text counts as closed.
  return t.find("</" + root + ">") != std::string_view::npos || t.find("<" + root + "/>") != std::string_view::npos;
}

}  // namespace

// Per-language state: the language file (empty for the interface alone), a world built with that
// file, and the names the file gives a caption.
struct TSceneContentCheck::TLanguage {
  fs::path File;
  std::unique_ptr<TSceneWorld> World;
  std::set<std::string> Captioned;
};

TSceneContentCheck::TSceneContentCheck(TSceneCheckInput input) : input_(std::move(input)) {
  // With no language files one empty path is added, so Check always has a first world to read
  // scenes with, built from the game folder alone.
  if (input_.LanguageFiles.empty()) input_.LanguageFiles.emplace_back();
  for (const fs::path& file : input_.LanguageFiles) {
    auto language = std::make_unique<TLanguage>();
    language->File = file;
    language->World = std::make_unique<TSceneWorld>(input_.GameDir, file);
    // An empty path gets no captioned names; Check then skips the per-language caption test for
    // it.
    if (!file.empty()) language->Captioned = CaptionedNames(file);
    languages_.push_back(std::move(language));
  }
}

// Defaulted here, where TLanguage is complete, so the unique_ptr members can delete it.
TSceneContentCheck::~TSceneContentCheck() = default;

namespace {

// One scene's check against the worlds of every language (the first one for names).
class TSceneChecker {
 public:
  // Holds references only, so the file name, commands, world and problem list must outlive the
  // checker; Check builds and runs it in one expression. skipIndex is negative when the scene has
  // no EndForSkip.
  TSceneChecker(const std::string& fileName, const std::vector<TDialogList>& commands, int skipIndex,
                TSceneWorld& world, std::vector<std::string>& problems)
      : file_(fileName), c_(commands), skip_(skipIndex), world_(world), problems_(problems) {}

  // Each check walks the command list from its start on its own, and all of them add to the same
  // problem list in this order.
  void Run() {
    CheckKinds();
    CheckSkip();
    CheckPauses();
    CheckWidgets();
    CheckPictures();
    CheckEffects();
    CheckSounds();
    CheckMessages();
    CheckBumps();
    // The name is compared in lower case, so any capitalisation of the story's file name gets the
    // extra feature check.
    if (LowerCaseAscii(file_) == "dialog_story_1.xml") CheckStoryFeatures();
  }

 private:
  // Puts the file name in front, matching the lines that Check adds itself.
  void Add(std::string problem) { problems_.push_back(file_ + ": " + std::move(problem)); }

  void CheckKinds() {
    // EndForSkip carries no kind of its own but marks the skip point, so it is not reported as
    // unknown.
    for (std::size_t i = 0; i < c_.size(); ++i)
      if (c_[i].Kind == dkNone && c_[i].Element != "EndForSkip")
        Add(At(i) + "unknown element \"" + c_[i].Element + "\" does nothing");
    if (!c_.empty() && c_[0].Kind == dkPlayMusic)
      Add(At(0) + "PlayMusic as the first command saves the music a new game is leaving");
  }

  void CheckSkip() {
    // This is reported, but the button check still runs; only the widget balance below needs the
    // skip index.
    if (skip_ < 0) Add("no EndForSkip: a skip would jump to the last command and skip the clean-up");
    // Points past the end when there is no Pause, so the skip button may then stand anywhere in
    // the list.
    const auto pause = std::find_if(c_.begin(), c_.end(), [](const TDialogList& c) { return c.Kind == dkPause; });
    const bool button = std::any_of(c_.begin(), pause, [](const TDialogList& c) {
      return c.Kind == dkCreateButton && kSkipButtons.count(c.InterfaceObject) > 0;
    });
    if (!button) Add("no CreateButton of WGame_BSkip or WMap_BSkip before the first Pause: the scene cannot be skipped");
    // Everything shown before EndForSkip is hidden again after it, and a widget the windows
    // show that the scene hides is shown again (unless the game shows it itself).
    if (skip_ < 0) return;
    // shown and hidden keep the first index at which each widget was changed before EndForSkip,
    // because emplace ignores repeats; lastAfter keeps the last visibility set after it. A command
    // at the skip index itself falls in neither range.
    std::map<std::string, std::size_t> shown, hidden;
    std::map<std::string, bool> lastAfter;
    for (std::size_t i = 0; i < c_.size(); ++i) {
      const TDialogList& c = c_[i];
      if (c.Kind != dkChangeInterfaceObject || !c.HasVisible) continue;
      // A widget both shown and hidden before the skip lands in both maps and is judged by both
      // rules.
      if (static_cast<int>(i) < skip_) (c.Visible ? shown : hidden).emplace(c.InterfaceObject, i);
      if (static_cast<int>(i) > skip_) lastAfter[c.InterfaceObject] = c.Visible;
    }
    // For example, WGame_BSkip shown at command 2 with the skip at 20 passes only if its last
    // change after 20 sets Visible to false.
    for (const auto& [widget, index] : shown) {
      const auto after = lastAfter.find(widget);
      if (after == lastAfter.end() || after->second)
        Add(At(index) + "widget " + widget + " is shown but not hidden again after EndForSkip");
    }
    for (const auto& [widget, index] : hidden) {
      // A hidden widget must be shown again only when it exists and is visible in the interface as
      // loaded, and the game does not show it itself.
      const auto* object = world_.Ui.GetObjectAs<TKavInterfaceObject>(widget);
      if (object == nullptr || !object->GetVisible() || kShownByTheGame.count(widget) > 0) continue;
      const auto after = lastAfter.find(widget);
      // Showing the widget again and then hiding it once more still leaves the last value false,
      // so it is reported.
      if (after == lastAfter.end() || !after->second)
        Add(At(index) + "widget " + widget + " is hidden but not shown again after EndForSkip");
    }
  }

  // The screen is taken as 800 by 600; a rect that is empty, inverted, or wholly off that area
  // cannot be clicked.
  void CheckPauses() {
    for (std::size_t i = 0; i < c_.size(); ++i) {
      const TDialogList& c = c_[i];
      if (!Untimed(c)) continue;
      if (c.Mouse.empty()) Add(At(i) + "untimed Pause cannot end: no Mouse button");
      if (c.SelectOnFish != -1) Add(At(i) + "untimed Pause cannot end: SelectOnFish is not -1");
      const TDialogRect& r = c.MouseDownRect;
      // A rect whose Left is 820 fails at Left >= 800.
      if (r.Left >= r.Right || r.Top >= r.Bottom || r.Left >= 800 || r.Right <= 0 || r.Top >= 600 || r.Bottom <= 0)
        Add(At(i) + "untimed Pause cannot end: its MouseDownRect is not on the screen");
    }
  }

  void CheckWidgets() {
    for (std::size_t i = 0; i < c_.size(); ++i) {
      const TDialogList& c = c_[i];
      if (c.Kind != dkChangeInterfaceObject && c.Kind != dkCreateButton) continue;
      // Both ChangeInterfaceObject and CreateButton must name a widget of the loaded interface.
      if (world_.Ui.GetObjectByName(c.InterfaceObject) == nullptr)
        Add(At(i) + "widget \"" + c.InterfaceObject + "\" does not exist");
      // For ChangeInterfaceObject, Caption names a second interface object: the label whose
      // caption the balloon shows.
      if (c.Kind == dkChangeInterfaceObject && !c.Caption.empty() &&
          world_.Ui.GetObjectByName(c.Caption) == nullptr)
        Add(At(i) + "caption label \"" + c.Caption + "\" does not exist");
      // A tail picture is needed only when a Corner is given and the widget is made visible;
      // corner "RT" needs W_RT.png.
      if (c.Kind == dkChangeInterfaceObject && !c.Corner.empty() && c.HasVisible && c.Visible)
        NeedPicture(i, "W_" + c.Corner + ".png", "tail picture");
    }
  }

  void NeedPicture(std::size_t i, const std::string& name, const std::string& what) {
    // An empty name and a name missing from the game folder are reported separately; the lookup
    // goes through world_.Find.
    if (name.empty())
      Add(At(i) + what + " has no file name");
    else if (world_.Find(name) == nullptr)
      Add(At(i) + what + " \"" + name + "\" is not in the game folder");
  }

  void CheckPictures() {
    // IDs made by CreatePicture so far; a ChangePicture of any other ID is not checked for its
    // file.
    std::set<std::string> pictureObjects;
    for (std::size_t i = 0; i < c_.size(); ++i) {
      const TDialogList& c = c_[i];
      if (c.Kind == dkCreatePicture) {
        pictureObjects.insert(c.ID);
        NeedPicture(i, c.FileName, "picture");
        if (!c.AnimeFiles.empty()) {
          int bad = 0;
          // bad counts the entries ParseAnimeFiles could not read; the frames it did read are
          // still checked one by one.
          const TAnime frames = ParseAnimeFiles(c.AnimeFiles, &bad);
          if (bad > 0) Add(At(i) + "AnimeFiles has " + std::to_string(bad) + " malformed entries");
          for (const TOneAnime& frame : frames) NeedPicture(i, frame.Picture, "animation frame");
        }
      } else if (c.Kind == dkChangePicture && c.HasFileName && c.Type != "Effect" && pictureObjects.count(c.ID)) {
        // Reached only for a ChangePicture that gives a file name, is not an effect restart
        // (CheckEffects handles those) and targets a picture made earlier.
        NeedPicture(i, c.FileName, "picture");
      } else if (c.Kind == dkCreateBump) {
        // A bump needs both its relief picture and its light picture.
        NeedPicture(i, c.FileName, "relief");
        NeedPicture(i, c.BlikName, "light");
      }
    }
  }

  void NeedEffect(std::size_t i, const std::string& name) {
    // The found path must sit in a folder named Effects and end in .xml, so a file of the same
    // name elsewhere does not count.
    const fs::path* path = world_.Find(name);
    if (path == nullptr || path->parent_path().filename() != "Effects" || path->extension() != ".xml")
      Add(At(i) + "effect file \"" + name + "\" is not in Data/Effects");
  }

  void CheckEffects() {
    std::set<std::string> created;
    for (std::size_t i = 0; i < c_.size(); ++i) {
      const TDialogList& c = c_[i];
      // Every CreateEffect is recorded under its file name, found or not, so a later DeleteEffect
      // of it is accepted even when the file was reported missing.
      if (c.Kind == dkCreateEffect) NeedEffect(i, c.FileName), created.insert(c.FileName);
      if (c.Kind == dkDeleteEffect && !created.count(c.FileName))
        Add(At(i) + "DeleteEffect of \"" + c.FileName + "\", which no CreateEffect before it made");
      // An effect restart names its effect file the same way, and that file must be found in the
      // same folder.
      if (c.Kind == dkChangePicture && c.Type == "Effect") NeedEffect(i, c.FileName);
    }
  }

  void CheckSounds() {
    for (std::size_t i = 0; i < c_.size(); ++i) {
      const TDialogList& c = c_[i];
      if (c.Kind == dkPlaySound || c.Kind == dkStopSound) {
        // An event missing from Sounds.xml is reported once; its files are checked only when the
        // event exists, which NeedSoundFiles relies on.
        if (world_.Sound.Events().FindTag(c.FileName) == nullptr)
          Add(At(i) + "sound event \"" + c.FileName + "\" is not in Sounds.xml");
        else
          NeedSoundFiles(i, c.FileName);
      }
      // For a periodic sound the ID field holds the repeat interval: "450" passes, while "0", ""
      // and "abc" fail.
      if (c.Kind == dkPlaySound && c.Caption == "Periodic") {
        int interval = 0;
        if (!ParsesAsInt(c.ID, interval) || interval <= 0)
          Add(At(i) + "periodic sound \"" + c.FileName + "\" needs a positive interval in ID, not \"" + c.ID + "\"");
      }
      if (c.Kind == dkPlayMusic) {
        // Music must be found in a folder named Music.
        const fs::path* path = world_.Find(c.FileName);
        if (path == nullptr || path->parent_path().filename() != "Music")
          Add(At(i) + "music \"" + c.FileName + "\" is not in Data/Music");
      }
    }
  }

  void NeedSoundFiles(std::size_t i, const std::string& event) {
    // The event's tag exists here because CheckSounds looked it up before calling, so tag is not
    // null.
    const TKavXMLTag* tag = world_.Sound.Events().FindTag(event);
    const std::string file(Trim(tag->Text));
    const int variants = world_.Sound.GetEventSoundVolume(event, "VerCount");
    const std::size_t dot = file.rfind('.');
    // With a count of 0 or 1 the file is checked as named; with a count of 3, "Door.ogg" becomes
    // Door1.ogg, Door2.ogg and Door3.ogg, the number going before the last dot, or at the end when
    // there is no dot.
    for (int v = 1; v <= std::max(1, variants); ++v) {
      const std::string name = variants <= 1 ? file
                                             : file.substr(0, dot) + std::to_string(v) +
                                                   (dot == std::string::npos ? "" : file.substr(dot));
      if (world_.Find(name) == nullptr) Add(At(i) + "sound file \"" + name + "\" of event " + event + " is missing");
    }
  }

  void CheckMessages() {
    std::set<std::string> lights;
    for (std::size_t i = 0; i < c_.size(); ++i) {
      const TDialogList& c = c_[i];
      // Lights are collected as the list is walked, so DrawPersInLigth accepts only a light made
      // by an earlier CreateBump.
      if (c.Kind == dkCreateBump) lights.insert(c.BlikName);
      if (c.Kind != dkSendMessage) continue;
      if (!kMessages.count(c.ID)) Add(At(i) + "SendMessage \"" + c.ID + "\" is no message the game knows");
      if (c.ID == "DrawPersInLigth") {
        // The message draws with these fixed pictures, so each must be in the game folder wherever
        // the message is sent.
        for (const std::string& picture : kPersInLightPictures) NeedPicture(i, picture, "picture of the message");
        if (!lights.count(c.BlikName))
          Add(At(i) + "DrawPersInLigth draws onto \"" + c.BlikName + "\", which no CreateBump before it made");
      }
      if (c.ID == "AddCoins") {
        int coins = 0;
        // Only a whole integer passes, and a leading minus sign is accepted.
        if (!ParsesAsInt(c.Caption, coins)) Add(At(i) + "AddCoins needs a number in Caption, not \"" + c.Caption + "\"");
      }
    }
  }

  void CheckBumps() {
    // Relief and light pairs made so far; a DeleteBump must name exactly a pair made earlier, with
    // both names matching.
    std::set<std::pair<std::string, std::string>> made;
    for (std::size_t i = 0; i < c_.size(); ++i) {
      const TDialogList& c = c_[i];
      if (c.Kind == dkCreateBump) {
        made.emplace(c.FileName, c.BlikName);
        // When either picture is missing, CheckPictures has already reported it, so the size
        // comparison is skipped.
        if (world_.Find(c.FileName) == nullptr || world_.Find(c.BlikName) == nullptr) continue;
        int rw = 0, rh = 0, lw = 0, lh = 0;
        // Both pictures are loaded into the surfaces before their sizes are asked for.
        world_.LoadPicture(c.FileName);
        world_.LoadPicture(c.BlikName);
        world_.Surfaces.GetSurfaceSize(c.FileName, rw, rh);
        world_.Surfaces.GetSurfaceSize(c.BlikName, lw, lh);
        // Widths and heights must both match; 256x256 paired with 256x128 is reported.
        if (rw != lw || rh != lh)
          Add(At(i) + "CreateBump pairs " + c.FileName + " (" + std::to_string(rw) + "x" + std::to_string(rh) + ") with " +
              c.BlikName + " (" + std::to_string(lw) + "x" + std::to_string(lh) + "): not the same size");
      }
      if (c.Kind == dkDeleteBump && !made.count({c.FileName, c.BlikName}))
        Add(At(i) + "DeleteBump of " + c.FileName + " and " + c.BlikName + ", which no CreateBump before it made");
    }
  }

  void CheckStoryFeatures() {
    std::set<std::uint8_t> kinds;
    // The kinds used anywhere in the story, in any order.
    for (const TDialogList& c : c_) kinds.insert(c.Kind);
    for (const auto& [kind, name] : kKindNames)
      if (!kinds.count(kind)) Add("the opening story no longer uses " + name);
    auto any = [this](auto predicate) { return std::any_of(c_.begin(), c_.end(), predicate); };
    // A move is a change with a positive Duration whose start and end positions both differ from a
    // default TDialogPoint.
    const bool moving = any([](const TDialogList& c) {
      return (c.Kind == dkChangePicture || c.Kind == dkChangeInterfaceObject) && c.Duration > 0 &&
             !(c.PosFrom == TDialogPoint{}) && !(c.PosTo == TDialogPoint{});
    });
    // A fade is a change with a positive Duration whose alpha differs between start and end.
    const bool fading = any([](const TDialogList& c) {
      return (c.Kind == dkChangePicture || c.Kind == dkChangeInterfaceObject) && c.Duration > 0 &&
             c.AlphaFrom != c.AlphaTo;
    });
    const bool animated = any([](const TDialogList& c) { return c.Kind == dkCreatePicture && !c.AnimeFiles.empty(); });
    const bool tails = any([](const TDialogList& c) { return c.Kind == dkChangeInterfaceObject && !c.Corner.empty(); });
    const bool timed = any([](const TDialogList& c) { return c.Kind == dkPause && c.Time > 0; });
    const bool untimed = any([](const TDialogList& c) { return Untimed(c); });
    const bool restart = any([](const TDialogList& c) { return c.Kind == dkChangePicture && c.Type == "Effect"; });
    // Each feature not found adds one problem; EndForSkip counts as used when the skip index is
    // set.
    const std::pair<bool, const char*> features[] = {
        {moving, "a move"},  {fading, "a fade"},          {animated, "an animation"},
        {tails, "balloon tails"}, {timed, "a timed Pause"}, {untimed, "an untimed Pause"},
        {restart, "a restart of an effect"}, {skip_ >= 0, "EndForSkip"},
    };
    for (const auto& [used, name] : features)
      if (!used) Add(std::string("the opening story no longer uses ") + name);
  }

  const std::string& file_;
  const std::vector<TDialogList>& c_;
  int skip_;
  TSceneWorld& world_;
  std::vector<std::string>& problems_;
};

}  // namespace

std::vector<std::string> TSceneContentCheck::Check(const std::string& fileName, const std::string& text) {
  std::vector<std::string> problems;
  auto add = [&](const std::string& p) { problems.push_back(fileName + ": " + p); };
  // Reset first, so that MostCaptionLines reports only this call.
  mostLines_ = 0;

  // The text as written: it parses, its root, its patterns.
  TKavParser document;
  // A parse failure is reported, but the checks go on with whatever the reader kept.
  if (!document.LoadFromString(text) || !document.LastError.empty())
    add("does not parse: " + (document.LastError.empty() ? std::string("no element") : document.LastError));
  const TKavXMLTag* root = SceneRoot(document);
  if (root != nullptr && !Closed(text, root->Name))
    add("is cut short: the root " + root->Name + " is never closed (the reader keeps what came before)");
  if (root == nullptr) {
    add("has no root element");
  } else if (root->Name != "Dialog") {
    add("root is " + root->Name + ", not Dialog");
  } else {
    // Templates are keyed by ID, and emplace keeps the first CreatePattern of each ID.
    std::map<std::string, const TKavXMLTag*> templates;
    for (const auto& child : root->Tags)
      if (const TKavParserAttribute* id = child->GetAttributeByName("ID"); child->Name == "CreatePattern" && id)
        templates.emplace(id->Value, child.get());
    // Patterns are numbered from 1 among Pattern elements only, for use in the message.
    int number = 0;
    for (const auto& child : root->Tags) {
      if (child->Name != "Pattern") continue;
      ++number;
      const TKavParserAttribute* id = child->GetAttributeByName("ID");
      const auto found = id == nullptr ? templates.end() : templates.find(id->Value);
      const std::string which = "Pattern " + std::to_string(number) + (id ? " (" + id->Value + ")" : "");
      if (found == templates.end()) {
        add(which + " has no template (CreatePattern of the same ID) and adds nothing");
        continue;
      }
      // Every template attribute holding "%%" names a value the Pattern must supply; an attribute
      // value "%%Corner" requires a VCorner attribute on the Pattern.
      for (const auto& command : found->second->Tags)
        for (const TKavParserAttribute& a : command->Attributes)
          if (a.Value.find("%%") != std::string::npos && a.Value.size() > 2 &&
              child->GetAttributeByName("V" + a.Value.substr(2)) == nullptr)
            add(which + " does not supply V" + a.Value.substr(2) + " for " + command->Name + " " + a.Name);
    }
  }

  // The commands as the scene engine reads them, with what its reading logs.
  TSceneWorld& world = *languages_.front()->World;
  // The scene engine reads the text in the first language's world; host is declared before dialog,
  // so it outlives it.
  const std::unique_ptr<FakeDialogHost> host = MakeSceneHost(world, fileName, text);
  TDialog dialog(world.Surfaces, world.Ui, &world.Sound, *host);
  {
    // Each call gets a log file of its own, removed afterwards; a failed removal is ignored
    // through ec.
    const fs::path logPath = UniqueLogPath("SceneContentCheck", fileName);
    {
      // The log ends with this block, so it is closed before its file is removed below.
      MarkedLog log(logPath.string());
      dialog.LoadFromText(fileName, text, false);
      // Only the error and warning lines written during reading are reported, E lines before W
      // lines.
      for (char kind : {'E', 'W'})
        for (const std::string& line : log.Lines(kind)) add("reading it logs: " + line);
    }
    std::error_code ec;
    fs::remove(logPath, ec);
  }
  // The checker works on the commands as the engine read them, so its indexes match the ones used
  // in the caption messages below.
  TSceneChecker(fileName, dialog.Commands, dialog.SkipIndex, world, problems).Run();

  // Captions: in every language, and inside the balloon.
  for (std::size_t i = 0; i < dialog.Commands.size(); ++i) {
    const TDialogList& c = dialog.Commands[i];
    // Only ChangeInterfaceObject commands that show a caption label are measured; mostLines_ stays
    // 0 for a scene without any.
    if (c.Kind != dkChangeInterfaceObject || c.Caption.empty()) continue;
    for (const auto& language : languages_) {
      const std::string lang = language->File.empty() ? "the interface" : language->File.filename().string();
      // A caption missing in one language skips the measuring there, while the other languages are
      // still measured.
      if (!language->File.empty() && !language->Captioned.count(c.Caption)) {
        add(At(i) + "caption label " + c.Caption + " has no caption in " + lang);
        continue;
      }
      // The widget is looked up in that language's world, so each language measures with its own
      // loaded label and font.
      auto* label = language->World->Ui.GetObjectAs<TKavRichLabel>(c.InterfaceObject);
      if (label == nullptr) {
        add(At(i) + "widget " + c.InterfaceObject + " shows a caption but is no rich label");
        continue;
      }
      if (label->Font() == nullptr) {
        add(At(i) + "the font of " + c.InterfaceObject + " is not loaded");
        continue;
      }
      const std::string caption = ValueToText(language->World->Ui.GetObjectValue(c.Caption, "Caption"));
      // Setting the caption lays out the text; LineCount then gives the number of lines it wrapped
      // to.
      label->SetCaption(caption);
      mostLines_ = std::max(mostLines_, label->LineCount);
      // A caption of 4 lines passes and one of 5 is reported.
      if (label->LineCount > kMaxBalloonLines)
        add(At(i) + "caption " + c.Caption + " takes " + std::to_string(label->LineCount) + " lines in " + lang +
            ", more than " + std::to_string(kMaxBalloonLines) + " in " + c.InterfaceObject);
    }
  }
  return problems;
}

std::vector<fs::path> ShippedScenes(const fs::path& gameDir) {
  std::vector<fs::path> scenes;
  // With ec, a missing Data/Dialogs folder yields an empty list instead of throwing.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(gameDir / "Data" / "Dialogs", ec))
    if (entry.is_regular_file() && entry.path().extension() == ".xml") scenes.push_back(entry.path());
  // Sorted by full path, which in one folder is the order by file name.
  std::sort(scenes.begin(), scenes.end());
  return scenes;
}

}  // namespace kav::test
