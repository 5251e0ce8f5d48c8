#pragma once
// Effects in windows: TKavInterfaceEffect plays a named sprite effect at its place;
// TKavInterfaceEffectScript is a timeline that starts and stops such effects after
// given delays. Both are advanced once per frame by their window with the frame's
// tick, so their timing follows the clock, not the frame rate.
//
// A script is a sequence of entries `delay:Action="WidgetName"`, for example
//   0:RunEff="WGame_IENext" 1500:StopEff="WGame_IENext"
// RunEff sets the effect's Run, StopEff clears it, after `delay` ms from the
// script's start.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/KavInterfaceObject.h"

namespace kav {

class TKavInterfaceEffect : public TKavInterfaceObject {
  KAV_OBJECT(TKavInterfaceEffect, TKavInterfaceObject)
 public:
  static void Publish(TKavPublisher<TKavInterfaceEffect>& p);
  void Assign(const TKavObject& source) override;

  std::string KavEffectName;
  bool AutoRun = true;
  bool GetRun() const { return run_; }
  // Clearing Run also stops the effect (it restarts from its beginning next time).
  void SetRun(bool v);

  bool Started = false;   // restarted and being played
  bool Finished = false;  // the renderer reported the end on the last update

  // Stage Effects: with AutoRun the effect loops (restarted on the frame after it
  // ends); without it, it plays once each time Run is set.
  void Advance(TKavUpdateStage stage, std::int64_t tick) override;
  void Update(std::int64_t tick);
  void ResetEffects() override;
  // Only while started: the picture, then the effect at the widget's corner.
  void Draw(const TKavDrawTarget& target) override;

 private:
  bool run_ = false;
};

class TKavInterfaceEffectScript : public TKavInterfaceObject {
  KAV_OBJECT(TKavInterfaceEffectScript, TKavInterfaceObject)
 public:
  struct TAction {
    TKavInterfaceEffect* Effect = nullptr;  // none: the entry does nothing
    std::string Name;                       // "RunEff", "StopEff"; others do nothing
    std::int64_t Delay = 0;                 // ms after the start
    bool Done = false;
    bool SavedRun = false;
    bool SavedAutoRun = false;
  };

  static void Publish(TKavPublisher<TKavInterfaceEffectScript>& p);
  void Assign(const TKavObject& source) override;

  const std::string& GetScript() const { return script_; }
  // Parses the entries and looks their widgets up (logging the names not found).
  void SetScript(const std::string& text);
  bool AutoRun = true;
  bool GetRun() const { return run_; }
  void SetRun(bool v);
  bool Replay = false;

  std::vector<TAction> Actions;
  std::int64_t StartTick = 0;
  bool Started = false;

  // Stage EffectScripts.
  void Advance(TKavUpdateStage stage, std::int64_t tick) override;
  void Update(std::int64_t tick);
  // The window was closed: not started, and the effects get back the Run and AutoRun
  // they had when the script was set.
  void ResetEffects() override;
  void Draw(const TKavDrawTarget& target) override;
  void ForgetObject(const TKavObject* gone) override;

 private:
  void RestoreEffects();

  std::string script_;
  bool run_ = false;
};

}  // namespace kav
