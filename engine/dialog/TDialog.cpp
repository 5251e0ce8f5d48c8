// TDialog: running a scene (start, ticks, clicks, skips), performing its commands and
// freeing what it made. Reading is in DialogLoading.cpp, the objects in DialogObjects.cpp.
#include "engine/dialog/TDialog.h"

#include <algorithm>
#include <charconv>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/dialog/DialogImpl.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/sound/KavSound.h"
#include "engine/ui/KavEffectLabel.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace kav {

namespace {

// A click area bound to either name skips the scene instead of counting as a hit.
bool IsSkipButton(const std::string& name) { return name == "WGame_BSkip" || name == "WMap_BSkip"; }

// Any button other than left or right counts as Middle. The pause must list that button, contain
// the point, and have SelectOnFish at -1.
bool Accepts(const TDialogList& pause, TMouseButton button, int x, int y) {
  const TDialogButton wanted = button == TMouseButton::mbLeft    ? TDialogButton::Left
                               : button == TMouseButton::mbRight ? TDialogButton::Right
                                                                 : TDialogButton::Middle;
  return std::find(pause.Mouse.begin(), pause.Mouse.end(), wanted) != pause.Mouse.end() &&
         pause.MouseDownRect.Contains(x, y) && pause.SelectOnFish == -1;
}

// A whole decimal number (the ID of a periodic sound, the coins of AddCoins).
bool WholeNumber(const std::string& s, std::int64_t& out) {
  // Surrounding blanks are trimmed. " 42 " and "-3" pass, while "", "4x", "+5" and values beyond
  // 64 bits fail.
  const std::string_view t = Trim(s);
  if (t.empty()) return false;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out, 10);
  return ec == std::errc() && end == t.data() + t.size();
}

}  // namespace

// sound may be null; every use of sound_ in this file checks for that first.
TDialog::TDialog(TKavSurfaceEngine& surfaces, TKavInterfaceEngine& ui, TKavSound* sound, IDialogHost& host)
    : surfaces_(surfaces), ui_(ui), sound_(sound), host_(host) {}

// Free empties its lists, so running it again after an earlier Free stops and deletes nothing
// more.
TDialog::~TDialog() { Free(); }

// ---------------------------------------------------------------------------------
// Running

void TDialog::Start(std::int64_t now) {
  // Resets the run state; Commands must already be loaded. Command 0 is performed at once whatever
  // its Time, and the rest through TickTimer.
  try {
    Current = 0;
    StepStart = now;
    lastTick_ = now;
    releasedPause_ = -1;
    ended_ = false;
    PassClicksToWidgets = true;
    if (!Commands.empty()) TImpl::Perform(*this, 0, now);
    // The game's menu button, when present, is disabled for the scene.
    if (ui_.GetObjectByName("WGame_BMenu") != nullptr) ui_.SetObjectProperty("WGame_BMenu", "Enabled", "False");
    LogEngine().AddHint("TDialog.Start - Done");
  } catch (...) {
    LogEngine().AddError("TDialog.Start");
  }
}

// Objects advance first, using dt from the previous tick; the commands due are performed
// afterwards.
void TDialog::TickTimer(std::int64_t now) {
  try {
    TImpl::TickObject(*this, now);
    lastTick_ = now;
    const int count = static_cast<int>(Commands.size());
    // The scene is held by an untimed pause (Time 0) at Current that no click or skip has released
    // yet.
    auto waiting = [&] {
      if (Current < 0 || Current >= count || releasedPause_ == Current) return false;
      const TDialogList& cmd = Commands[static_cast<std::size_t>(Current)];
      return cmd.Kind == dkPause && cmd.Time == 0;
    };
    if (waiting()) return;
    // Reaching the last command ends the scene on the next tick. ended_ makes the stop of sounds
    // and SetAfterDialog happen once, and a one-command scene ends on its first tick.
    if (Current >= count - 1) {
      if (!ended_) {
        ended_ = true;
        StopSounds();
        host_.SetAfterDialog();
      }
      return;
    }
    // Each Time counts from StepStart, and several commands may run in one tick. With StepStart
    // 1000, next Time 200 and now 1250, the command runs; a pause restarts the step clock.
    while (Current + 1 < count && now - StepStart > Commands[static_cast<std::size_t>(Current + 1)].Time) {
      ++Current;
      if (Commands[static_cast<std::size_t>(Current)].Kind == dkPause) StepStart = now;
      TImpl::Perform(*this, Current, now);
      // Performing an untimed pause stops the loop; later commands wait for its release.
      if (waiting()) break;
    }
  } catch (...) {
    LogEngine().AddError("TDialog.TickTimer");
  }
}

// Decision on a click that ends a pause P: P itself counts as performed and the step
// clock restarts at the click, so the command after P still runs once its Time has
// passed (a balloon line after an untimed pause is never lost).
bool TDialog::MouseDown(TMouseButton button, TShiftState shift, int x, int y, std::int64_t now) {
  // The return value tells only whether a non-skip click area was hit. A skip area skips and
  // returns false.
  try {
    bool hit = false;
    for (const TDialogObject& obj : Objects) {
      if (obj.Kind != okClickArea || !obj.ClickRect.Contains(x, y)) continue;
      if (IsSkipButton(obj.ButtonName)) {
        Skip(now);
        return false;
      }
      hit = true;
      break;
    }
    const int count = static_cast<int>(Commands.size());
    // The pause is either the held pause at Current or a timed pause just ahead (Time of 1 or
    // more), which a click can end before its time. In the second case Perform is never called for
    // it.
    int pause = -1;
    if (Current >= 0 && Current < count && Commands[static_cast<std::size_t>(Current)].Kind == dkPause &&
        releasedPause_ != Current)
      pause = Current;
    else if (Current + 1 < count && Commands[static_cast<std::size_t>(Current + 1)].Kind == dkPause &&
             Commands[static_cast<std::size_t>(Current + 1)].Time >= 1)
      pause = Current + 1;
    // A click the pause does not accept changes nothing in the scene.
    if (pause < 0 || !Accepts(Commands[static_cast<std::size_t>(pause)], button, x, y)) return hit;
    // The click is passed on by the state before the scene; Other passes nothing, and Shop only
    // while the GetMouseDownInterface message allows it.
    switch (host_.PrevState()) {
      case TDialogPrevState::GamePlay:
        if (button == TMouseButton::mbLeft) host_.LeftMouseDownInGame();
        if (button == TMouseButton::mbRight) host_.RightMouseDownInGame();
        break;
      case TDialogPrevState::Shop:
        if (PassClicksToWidgets) host_.PressWidgets(button, shift, x, y);
        break;
      case TDialogPrevState::Other:
        break;
    }
    Current = pause;
    releasedPause_ = pause;
    StepStart = now;
    return hit;
  } catch (...) {
    return false;
  }
}

void TDialog::Skip(std::int64_t now) {
  const int count = static_cast<int>(Commands.size());
  if (count == 0) return;
  // An out-of-range SkipIndex means the last command. Skipping never moves backward, and neither
  // the commands in between nor the target are performed.
  const int target = SkipIndex >= 0 && SkipIndex < count ? SkipIndex : count - 1;
  if (Current >= target) return;
  Current = target;
  // The target counts as performed; even an untimed pause there does not hold the
  // scene (a scene without EndForSkip ends at the next tick).
  releasedPause_ = target;
  StepStart = now;
}

// ---------------------------------------------------------------------------------
// Labels

bool TDialog::LabelTyping(const std::string& label) const {
  // True only when the label exists, is visible and is still typing its text.
  const auto* w = ui_.GetObjectAs<TKavEffectLabel>(label);
  return w != nullptr && w->GetVisible() && w->TextRunning();
}

void TDialog::CompleteTyping(const std::string& label) {
  // A missing label is ignored.
  if (auto* w = ui_.GetObjectAs<TKavEffectLabel>(label)) w->CompleteText();
}

// ---------------------------------------------------------------------------------
// Freeing

void TDialog::StopSounds() {
  // Periodic names are forgotten even without a sound engine.
  if (sound_ != nullptr)
    for (const std::string& name : periodic_) sound_->StopMusic(false, name);
  periodic_.clear();
}

void TDialog::Free() {
  try {
    StopSounds();
    // Only surfaces and lists this scene recorded as made are deleted, and only those that still
    // exist.
    for (const std::string& name : madeSurfaces_)
      if (surfaces_.GetSurfaceIndex(name) >= 0) surfaces_.DeleteSurface(name);
    for (const std::string& list : madeLists_)
      if (surfaces_.GetEffectListIndex(list) >= 0) surfaces_.DeleteEffectList(list);
  } catch (...) {
    LogEngine().AddError("TDialog.Free");
  }
  // Cleared outside the try, so even a failed free leaves empty lists and sets freed_.
  madeSurfaces_.clear();
  madeLists_.clear();
  freed_ = true;
}

// ---------------------------------------------------------------------------------
// Performing the commands

void TDialog::TImpl::Remember(std::vector<std::string>& list, const std::string& name) {
  // Keeps the list free of duplicates with a linear search.
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// Returns the first match or -1. Tails, pictures, widgets and effects share one ID space.
int TDialog::TImpl::FindObject(const TDialog& d, std::string_view id) {
  for (std::size_t i = 0; i < d.Objects.size(); ++i)
    if (d.Objects[i].ID == id) return static_cast<int>(i);
  return -1;
}

void TDialog::TImpl::Perform(TDialog& d, int index, std::int64_t now) {
  // An out-of-range index is ignored.
  if (index < 0 || index >= static_cast<int>(d.Commands.size())) return;
  const TDialogList& cmd = d.Commands[static_cast<std::size_t>(index)];
  try {
    switch (cmd.Kind) {
      case dkCreatePicture: CreatePicture(d, cmd, now); break;
      case dkChangePicture: {
        const int obj = FindObject(d, cmd.ID);
        // A ChangePicture naming no existing object does nothing.
        if (obj >= 0) ChangePicture(d, obj, index, now);
        break;
      }
      case dkPlaySound:
      case dkStopSound:
      case dkPlayMusic:
      case dkStopMusic: PerformSound(d, cmd, index, now); break;
      case dkCreateEffect: CreateEffect(d, cmd, now); break;
      case dkDeleteEffect:
        // The whole list is dropped. Its objects stay, but TickOne and Draw check that the list
        // exists, and Free checks again before deleting.
        if (d.surfaces_.GetEffectListIndex(cmd.FileName + "List") >= 0)
          d.surfaces_.DeleteEffectList(cmd.FileName + "List");
        break;
      case dkChangeInterfaceObject: ChangeInterfaceObject(d, cmd, index, now); break;
      case dkCreateButton: CreateButton(d, cmd); break;
      case dkSendMessage: PerformMessage(d, cmd, index); break;
      case dkCreateBump: CreateBump(d, cmd, index); break;
      case dkDeleteBump: DeleteBump(d, cmd); break;
      default: break;
    }
  } catch (...) {
    LogEngine().AddError("TDialog.CreateEvent (" + IntToStr(index) + ")");
  }
}

void TDialog::TImpl::PerformSound(TDialog& d, const TDialogList& cmd, int index, std::int64_t now) {
  // Without a sound engine, every sound and music command is ignored, SavedMusic included.
  if (d.sound_ == nullptr) return;
  TKavSound& sound = *d.sound_;
  switch (cmd.Kind) {
    case dkPlaySound: {
      std::int64_t interval = 0;
      // ID carries the repeat interval as a whole number, and an empty ID means 0. A non-number
      // logs an error and plays nothing.
      if (!cmd.ID.empty() && !WholeNumber(cmd.ID, interval)) {
        LogEngine().AddError("TDialog.CreateEvent (" + IntToStr(index) + ") PlaySound ID=\"" + cmd.ID +
                             "\" is no number");
        return;
      }
      bool periodic = cmd.Caption == "Periodic";
      if (periodic && interval <= 0) {
        // Repeating every 0 ms would play it on every frame: played once instead.
        LogEngine().AddWarning("TDialog.CreateEvent (" + IntToStr(index) + ") periodic sound " + cmd.FileName +
                               " without a positive interval plays once");
        periodic = false;
      }
      sound.AddSoundEffect(cmd.FileName, 100, now, periodic, periodic ? interval : 0);
      // Recorded once so StopSounds can stop it when the scene ends.
      if (periodic) Remember(d.periodic_, cmd.FileName);
      break;
    }
    case dkStopSound:
      sound.StopMusic(false, cmd.FileName);
      // Forgotten so StopSounds does not stop it a second time.
      std::erase(d.periodic_, cmd.FileName);
      break;
    case dkPlayMusic:
      // A change still under way names the music the scene interrupts, not the one
      // that is fading out.
      d.SavedMusic = sound.TargetMusic();
      d.host_.LoadMusic(cmd.FileName);
      sound.ChangeMusic(cmd.FileName);
      d.musicPlayed_ = true;
      break;
    case dkStopMusic:
      // Restores the saved music only if this scene changed the music.
      if (d.musicPlayed_) sound.ChangeMusic(d.SavedMusic);
      break;
    default: break;
  }
}

void TDialog::TImpl::PerformMessage(TDialog& d, const TDialogList& cmd, int index) {
  if (cmd.ID == "DrawPersInLigth") {
    d.host_.LoadPicture("Pers1_1_InMap.png");
    // If pers1_1.png cannot be loaded, nothing is drawn; each target is drawn only when its
    // surface exists.
    if (!d.host_.LoadPicture("pers1_1.png")) return;
    if (d.surfaces_.GetSurfaceIndex(cmd.BlikName) >= 0) d.surfaces_.Draw("pers1_1.png", cmd.BlikName, 400, 12, 255);
    if (d.surfaces_.GetSurfaceIndex("map_back_0.jpg") >= 0)
      d.surfaces_.Draw("pers1_1.png", "map_back_0.jpg", 400, 12, 170);
  } else if (cmd.ID == "GetMouseDownInterface") {
    // The command's Visible field serves as the on/off flag.
    d.PassClicksToWidgets = cmd.Visible;
  } else if (cmd.ID == "ShowMrak") {
    d.host_.ShowMrak();
  } else if (cmd.ID == "AddCoins") {
    std::int64_t coins = 0;
    // Coins must be a whole number within int range; otherwise the error is logged and no coins
    // are added.
    if (!WholeNumber(cmd.Caption, coins) || coins < INT32_MIN || coins > INT32_MAX) {
      LogEngine().AddError("TDialog.CreateEvent (" + IntToStr(index) + ") AddCoins Caption=\"" + cmd.Caption +
                           "\" is no number");
      return;
    }
    const int total = d.host_.AddCoins(static_cast<int>(coins));
    // The shop's coin label, when present, shows the new total.
    if (d.ui_.GetObjectByName("WShop_LCoinsCount") != nullptr)
      d.ui_.SetObjectProperty("WShop_LCoinsCount", "Caption", IntToStr(total));
  }
}

void TDialog::TImpl::CreatePicture(TDialog& d, const TDialogList& cmd, std::int64_t) {
  d.host_.LoadPicture(cmd.FileName);
  TDialogObject obj = NewObject(okPicture, cmd.ID, cmd.FileName, cmd.Pos, cmd.Alpha, cmd.Visible);
  obj.AnimeFiles = cmd.AnimeFiles;
  obj.StartTime = cmd.Time;
  // The size comes from the first file, even when animation frames later switch to other pictures.
  d.surfaces_.GetSurfaceSize(cmd.FileName, obj.Width, obj.Height);
  if (!cmd.AnimeFiles.empty()) {
    int bad = 0;
    obj.Frames = ParseAnimeFiles(cmd.AnimeFiles, &bad);
    if (bad > 0)
      LogEngine().AddWarning("TDialog.CreatePicture (" + cmd.ID + ") AnimeFiles: " + IntToStr(bad) +
                             " malformed entries skipped");
    std::vector<std::string> loaded;
    for (const TOneAnime& frame : obj.Frames) {
      // Each distinct frame picture is loaded only once, however often it repeats.
      if (std::find(loaded.begin(), loaded.end(), frame.Picture) != loaded.end()) continue;
      loaded.push_back(frame.Picture);
      d.host_.LoadPicture(frame.Picture);
    }
  }
  d.Objects.push_back(std::move(obj));
}

void TDialog::TImpl::CreateEffect(TDialog& d, const TDialogList& cmd, std::int64_t now) {
  TDialogObject obj = NewObject(okEffect, cmd.ID, cmd.FileName, cmd.Pos, 0, cmd.Visible);
  obj.StartTime = cmd.Time;
  d.Objects.push_back(std::move(obj));
  const std::string list = cmd.FileName + "List";
  // The list is recorded only when this scene creates it, so Free never deletes a list that
  // existed before.
  if (d.surfaces_.GetEffectListIndex(list) < 0) {
    d.surfaces_.AddEffectList(list);
    Remember(d.madeLists_, list);
  }
  d.surfaces_.AddEffectToList(cmd.FileName, list, cmd.FileName, static_cast<std::uint32_t>(now), cmd.Pos.X,
                              cmd.Pos.Y);
}

// The area is the widget's rectangle on the screen, wherever it sits in the window
// tree (a page inside a window adds the window's place and the page's).
void TDialog::TImpl::CreateButton(TDialog& d, const TDialogList& cmd) {
  TDialogObject obj;
  obj.Kind = okClickArea;
  obj.ID = cmd.ID;
  obj.ButtonName = cmd.InterfaceObject;
  obj.Visible = cmd.Visible;
  obj.StartTime = cmd.Time;
  if (const TKavInterfaceObject* w = Widget(d, cmd.InterfaceObject)) {
    // Adds Left/Top up the parent chain until a parent is not an interface object, or after 64
    // levels. A window at (100,50), a page at (10,20) and a button at (5,5) give (115,75).
    long long left = 0, top = 0;
    int depth = 0;
    for (const TKavObject* o = w; o != nullptr && depth < 64; o = o->GetParent(), ++depth) {
      const auto* widget = dynamic_cast<const TKavInterfaceObject*>(o);
      if (widget == nullptr) break;
      left += widget->GetLeft();
      top += widget->GetTop();
    }
    // Each edge is clamped to ±16777216, so the 64-bit sums always fit the 32-bit rectangle.
    const auto hold = [](long long v) { return static_cast<std::int32_t>(std::clamp<long long>(v, -(1 << 24), 1 << 24)); };
    obj.ClickRect = TDialogRect{hold(left), hold(top), hold(left + w->GetWidth()), hold(top + w->GetHeight())};
    obj.X = obj.ClickRect.Left, obj.Y = obj.ClickRect.Top;
  }
  // With no such widget, the area and X/Y keep their defaults.
  d.Objects.push_back(std::move(obj));
}

// Made afresh on every run: the five surfaces go first (a second CreateBump would
// otherwise convert the relief twice and keep stale copies), and the relief and the
// light must have one size, as the tiled relief is drawn through the light.
void TDialog::TImpl::CreateBump(TDialog& d, const TDialogList& cmd, int index) {
  TKavSurfaceEngine& s = d.surfaces_;
  const std::vector<std::string> names = BumpSurfaces(cmd.FileName, cmd.BlikName);
  // Clears every name from BumpSurfaces, so a repeated CreateBump starts from the loaded files.
  for (const std::string& name : names) s.DeleteSurface(name);
  TDialogObject obj;
  obj.Kind = okBump;
  obj.ID = cmd.ID;
  obj.FileName = cmd.FileName;
  obj.BlikName = cmd.BlikName;
  obj.StartTime = cmd.Time;
  // The object is kept even when the checks below fail; BumpReady then keeps Draw from drawing it.
  d.Objects.push_back(obj);
  const bool relief = d.host_.LoadPicture(cmd.FileName);
  const bool light = d.host_.LoadPicture(cmd.BlikName);
  // Recorded before any check, so Free deletes these names whatever happens below.
  for (const std::string& name : names) Remember(d.madeSurfaces_, name);
  // The same file cannot serve as both relief and light.
  if (!relief || !light || cmd.FileName == cmd.BlikName) {
    for (const std::string& name : names) s.DeleteSurface(name);
    return;
  }
  int rw = 0, rh = 0, lw = 0, lh = 0;
  s.GetSurfaceSize(cmd.FileName, rw, rh);
  s.GetSurfaceSize(cmd.BlikName, lw, lh);
  if (rw != lw || rh != lh) {
    LogEngine().AddError("TDialog.CreateBump (" + IntToStr(index) + ") relief " + cmd.FileName + " (" + IntToStr(rw) +
                         "x" + IntToStr(rh) + ") and light " + cmd.BlikName + " (" + IntToStr(lw) + "x" +
                         IntToStr(lh) + ") differ in size");
    for (const std::string& name : names) s.DeleteSurface(name);
    return;
  }
  const std::string basic = cmd.FileName + "Basic";
  // The relief is copied to Basic and turned into a normal map there, and the relief is then
  // replaced by a copy of that map. The light gets its own Basic copy, and the buffer starts as a
  // copy of the light with the light's size.
  s.CreateSurfaceAsCopy(basic, cmd.FileName);
  s.ConvertSurfaceToNormalMap(basic);
  s.DeleteSurface(cmd.FileName);
  s.CreateSurfaceAsCopy(cmd.FileName, basic);
  s.CreateSurfaceAsCopy(cmd.BlikName + "Basic", cmd.BlikName);
  s.CreateSurfaceAsCopy(cmd.FileName + "buffer", cmd.BlikName);
}

void TDialog::TImpl::DeleteBump(TDialog& d, const TDialogList& cmd) {
  for (const std::string& name : BumpSurfaces(cmd.FileName, cmd.BlikName)) d.surfaces_.DeleteSurface(name);
}

void TDialog::TImpl::ChangeInterfaceObject(TDialog& d, const TDialogList& cmd, int index, std::int64_t now) {
  // A widget becomes an object at its first use, with the interface object's name as ID, so later
  // commands find and reuse it.
  int obj = FindObject(d, cmd.InterfaceObject);
  if (obj < 0) {
    d.Objects.push_back(NewObject(okWidget, cmd.InterfaceObject, cmd.FileName, cmd.Pos, cmd.Alpha, cmd.Visible));
    obj = static_cast<int>(d.Objects.size()) - 1;
  }
  ChangePicture(d, obj, index, now);
  // Decided after the whole change: the same command may set the caption and only then
  // make the balloon visible.
  const auto* label = d.ui_.GetObjectAs<TKavEffectLabel>(cmd.InterfaceObject);
  if (label != nullptr && label->GetVisible() && label->TextRunning()) d.host_.BlockClicks(cmd.InterfaceObject);
}

}  // namespace kav
