#include "tests/app/SceneDryRun.h"

#include <memory>
#include <set>
#include <sstream>

#include "engine/dialog/TDialog.h"
#include "tests/app/SceneWorld.h"
#include "tests/support/TestSupport.h"

namespace kav::test {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kTickMs = 16;
constexpr std::int64_t kStartMs = 100000;
constexpr std::int64_t kReadMs = 400;     // a click comes this long after the last one at the earliest
constexpr std::int64_t kUnderWayMs = 300; // "before the first pause": this far into the scene
constexpr int kClickX = 400, kClickY = 300;

bool Untimed(const TDialogList& c) { return c.Kind == dkPause && c.Time == 0; }

// What a scene makes that outlives a command: its bump surfaces and effect lists.
struct TMade {
  std::set<std::string> Surfaces, Lists;
};

TMade MadeBy(const std::vector<TDialogList>& commands) {
  TMade made;
  for (const TDialogList& c : commands) {
    if (c.Kind == dkCreateBump)
      for (const std::string& s : {c.FileName, c.FileName + "Basic", c.BlikName, c.BlikName + "Basic",
                                   c.FileName + "buffer"})
        made.Surfaces.insert(s);
    if (c.Kind == dkCreateEffect) made.Lists.insert(c.FileName + "List");
  }
  return made;
}

// The effects and sound events the game has loaded before a scene starts (it loads all
// of them at start; the dry run only those this scene names).
void LoadWhatTheSceneNames(TSceneWorld& world, FakeDialogHost& host, const std::string& fileName) {
  const auto file = host.Files.find(fileName);
  if (file == host.Files.end()) return;
  TDialog probe(world.Surfaces, world.Ui, &world.Sound, host);
  probe.LoadFromText(fileName, file->second, false);
  std::vector<std::string> effects, events;
  for (const TDialogList& c : probe.Commands) {
    if (c.Kind == dkCreateEffect) effects.push_back(c.FileName);
    if (c.Kind == dkPlaySound) events.push_back(c.FileName);
  }
  world.LoadEffects(effects);
  world.LoadEventSounds(events);
}

class TDryRun {
 public:
  TDryRun(TSceneWorld& world, FakeDialogHost& host, TSkipMoment skip, std::int64_t limitMs, TDryRunReport& report)
      : world_(world), host_(host), skip_(skip), limitMs_(limitMs), r_(report) {}

  void Play(const std::string& fileName) {
    auto dialog = std::make_unique<TDialog>(world_.Surfaces, world_.Ui, &world_.Sound, host_);
    dialog->Name = fs::path(fileName).stem().string();
    dialog->Mode = 2;
    dialog->LoadFromFile(fileName);
    Survey(*dialog);
    std::int64_t now = kStartMs;
    dialog->Start(now);
    lastClick_ = now;
    while (now - kStartMs < limitMs_ && host_.AfterDialog == 0) {
      now += kTickMs;
      world_.Sound.TickMusicTimer(now);
      world_.Ui.UpDateObjects(now);
      dialog->TickTimer(now);
      if (host_.AfterDialog != 0) break;
      // The last command has run: whatever the scene has not taken away by now, its
      // clean-up forgot (the engine's own stop at AfterDialog is only a safety net).
      if (!r_.LastCommandRan && dialog->Current + 1 >= static_cast<std::int32_t>(dialog->Commands.size())) {
        r_.LastCommandRan = true;
        Leftovers(r_.PeriodicLeft, r_.SurfacesLeft, r_.ListsLeft);
      }
      world_.Surfaces.FillSurfaceByValue("MemorySurface", 0);
      dialog->Draw("MemorySurface", now);
      world_.Ui.Draw();
      Act(*dialog, now);
    }
    r_.Ms = now - kStartMs;
    r_.ReachedAfterDialog = host_.AfterDialog != 0;
    // The game's AfterDialog: the scene's periodic sounds stopped, the scene freed.
    dialog->StopSounds();
    dialog.reset();
    std::vector<std::string> periodic, surfaces, lists;
    Leftovers(periodic, surfaces, lists);
    for (auto* part : {&periodic, &surfaces, &lists}) r_.LeftAfterFree.insert(r_.LeftAfterFree.end(), part->begin(), part->end());
  }

 private:
  void Survey(const TDialog& dialog) {
    const auto& c = dialog.Commands;
    made_ = MadeBy(c);
    r_.SkipIndex = dialog.SkipIndex;
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (Untimed(c[i])) ++r_.UntimedPauses, lastUntimed_ = static_cast<std::int32_t>(i);
      if (c[i].Kind == dkPause && firstPause_ < 0) firstPause_ = static_cast<std::int32_t>(i);
    }
  }

  bool SkipDue(const TDialog& dialog, bool waiting, bool typing, std::int64_t now) const {
    switch (skip_) {
      case TSkipMoment::Never: return false;
      case TSkipMoment::BeforeFirstPause:
        return now - kStartMs >= kUnderWayMs && (firstPause_ < 0 || dialog.Current < firstPause_);
      case TSkipMoment::WhileTyping: return typing;
      case TSkipMoment::AtLastLine: return waiting && !typing && dialog.Current == lastUntimed_;
      case TSkipMoment::DuringCleanUp: return dialog.SkipIndex >= 0 && dialog.Current > dialog.SkipIndex;
    }
    return false;
  }

  // One tick of the player: Skip at its moment, else a click on a waiting pause once
  // the balloon has typed its text.
  void Act(TDialog& dialog, std::int64_t now) {
    const auto& c = dialog.Commands;
    const bool valid = dialog.Current >= 0 && dialog.Current < static_cast<std::int32_t>(c.size());
    const bool waiting = valid && Untimed(c[static_cast<std::size_t>(dialog.Current)]);
    const std::string blocked = LastBlockedLabel(host_);
    const bool typing = !blocked.empty() && dialog.LabelTyping(blocked);
    if (!r_.Skipped && SkipDue(dialog, waiting, typing, now)) {
      r_.Skipped = true;
      r_.CurrentBeforeSkip = dialog.Current;
      PressSkip(dialog, now);
      r_.CurrentAfterSkip = dialog.Current;
      return;
    }
    if (waiting && !typing && now - lastClick_ >= kReadMs) {
      dialog.MouseDown(TMouseButton::mbLeft, ssLeft, kClickX, kClickY, now);
      ++r_.Clicks;
      lastClick_ = now;
    }
  }

  // Skip is pressed where the scene's click area of its skip button lies.
  void PressSkip(TDialog& dialog, std::int64_t now) {
    for (const TDialogObject& o : dialog.Objects) {
      if (o.Kind != okClickArea || (o.ButtonName != "WGame_BSkip" && o.ButtonName != "WMap_BSkip")) continue;
      const TDialogRect& a = o.ClickRect;
      if (a.Right <= a.Left || a.Bottom <= a.Top) continue;
      r_.SkipPressedAt = std::to_string((a.Left + a.Right) / 2) + "," + std::to_string((a.Top + a.Bottom) / 2);
      dialog.MouseDown(TMouseButton::mbLeft, ssLeft, (a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2, now);
      return;
    }
    r_.SkipPressedAt = "nowhere: the scene has no skip button's click area";
  }

  void Leftovers(std::vector<std::string>& periodic, std::vector<std::string>& surfaces,
                 std::vector<std::string>& lists) const {
    for (const TSoundEffect& e : world_.Sound.SoundEffects())
      if (e.Repeat) periodic.push_back("periodic sound " + e.Name);
    for (const std::string& s : made_.Surfaces)
      if (world_.Surfaces.GetSurfaceIndex(s) >= 0) surfaces.push_back("surface " + s);
    for (const std::string& l : made_.Lists)
      if (world_.Surfaces.GetEffectListIndex(l) >= 0) lists.push_back("effect list " + l);
  }

  TSceneWorld& world_;
  FakeDialogHost& host_;
  TSkipMoment skip_;
  std::int64_t limitMs_;
  TDryRunReport& r_;
  TMade made_;
  std::int32_t firstPause_ = -1, lastUntimed_ = -1;
  std::int64_t lastClick_ = 0;
};

}  // namespace

const char* SkipMomentName(TSkipMoment moment) {
  switch (moment) {
    case TSkipMoment::Never: return "straight";
    case TSkipMoment::BeforeFirstPause: return "skip before the first pause";
    case TSkipMoment::WhileTyping: return "skip while a line types";
    case TSkipMoment::AtLastLine: return "skip at the last line";
    case TSkipMoment::DuringCleanUp: return "skip during the clean-up";
  }
  return "?";
}

std::string TDryRunReport::Text() const {
  std::ostringstream out;
  out << (ReachedAfterDialog ? "reached AfterDialog" : "did not reach AfterDialog") << " after " << Ms << " ms, "
      << (LastCommandRan ? "" : "the last command never ran, ")
      << Clicks << " clicks for " << UntimedPauses << " untimed pauses, EndForSkip at " << SkipIndex;
  if (Skipped)
    out << ", Skip pressed at " << SkipPressedAt << " at command " << CurrentBeforeSkip << ", then at " << CurrentAfterSkip;
  for (const auto* list : {&LogFaults, &PeriodicLeft, &SurfacesLeft, &ListsLeft})
    for (const std::string& line : *list) out << "\n  " << line;
  for (const std::string& line : LeftAfterFree) out << "\n  after freeing: " << line;
  return out.str();
}

TDryRunReport DryRunScene(const fs::path& gameDir, const fs::path& language, const std::string& fileName,
                          TSkipMoment skip, const std::string& text, std::int64_t limitMs) {
  TDryRunReport report;
  TSceneWorld world(gameDir, language);
  const std::unique_ptr<FakeDialogHost> host = MakeSceneHost(world, fileName, text);
  world.Ui.ShowModal("WGame");
  LoadWhatTheSceneNames(world, *host, fileName);
  const fs::path logPath = UniqueLogPath("SceneDryRun", fileName);
  {
    MarkedLog log(logPath.string());
    TDryRun(world, *host, skip, limitMs, report).Play(fileName);
    for (char kind : {'E', 'W'})
      for (const std::string& line : log.Lines(kind)) report.LogFaults.push_back(std::string(1, kind) + " " + line);
  }
  std::error_code ec;
  fs::remove(logPath, ec);
  return report;
}

}  // namespace kav::test
