/*
 * An interface effect restarts its named renderer effect on the first update after it is started,
 * then asks the renderer on each update whether the effect has ended. When it ends, Run is
 * cleared, which also clears Started, so the next update restarts it. An effect script parses its
 * text into actions that point at effect widgets. Once started, it sets or clears those effects'
 * Run after each action's delay, and reads their Finished to decide a replay. Both act only while
 * visible and while AutoRun or Run is set.
 */
#include "engine/ui/KavInterfaceEffect.h"

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/ui/KavInterfaceEngine.h"

namespace kav {

// ---- TKavInterfaceEffect ---------------------------------------------------------------------

void TKavInterfaceEffect::Publish(TKavPublisher<TKavInterfaceEffect>& p) {
  using T = TKavInterfaceEffect;
  p.String("KavEffectName", &T::KavEffectName);
  p.Boolean("AutoRun", &T::AutoRun);
  p.Boolean("Run", &T::GetRun, &T::SetRun);
}

// run_ is copied directly, not through SetRun, so Started keeps its value; Started and Finished
// are not copied.
void TKavInterfaceEffect::Assign(const TKavObject& source) {
  TKavInterfaceObject::Assign(source);
  const auto* s = dynamic_cast<const TKavInterfaceEffect*>(&source);
  if (s == nullptr || s == this) return;
  KavEffectName = s->KavEffectName;
  AutoRun = s->AutoRun;
  run_ = s->run_;
}

void TKavInterfaceEffect::SetRun(bool v) {
  run_ = v;
  if (!v) Started = false;
}

void TKavInterfaceEffect::Advance(TKavUpdateStage stage, std::int64_t tick) {
  if (stage == TKavUpdateStage::Effects) Update(tick);
}

void TKavInterfaceEffect::Update(std::int64_t tick) {
  if (!visible_ || !(AutoRun || run_)) return;
  IKavGraphic* g = Graphic();
  // The renderer takes 32-bit milliseconds, so the tick is truncated.
  const auto time = static_cast<std::uint32_t>(tick);
  if (!Started) {
    if (g != nullptr) g->ReStartEffect(KavEffectName, time);
    Started = true;
  }
  // Without a graphic the effect counts as finished at once. With AutoRun set, the SetRun(false)
  // below makes the next update restart the effect, which produces the loop.
  Finished = g == nullptr || g->UpdateEffect(KavEffectName, time);
  if (Finished) SetRun(false);
  Invalidate();
}

// Run is kept, so the effect restarts from its beginning on the next update.
void TKavInterfaceEffect::ResetEffects() { Started = false; }

// The renderer draws effects into the frame only: a window drawn into its snapshot
// surface leaves its effects out.
void TKavInterfaceEffect::Draw(const TKavDrawTarget& target) {
  if (!Started) return;
  TKavInterfaceObject::Draw(target);
  IKavGraphic* g = Graphic();
  if (g != nullptr && target.Surface.empty()) g->DrawEffect(KavEffectName, AbsLeft, AbsTop);
}

// ---- TKavInterfaceEffectScript -----------------------------------------------------------------

void TKavInterfaceEffectScript::Publish(TKavPublisher<TKavInterfaceEffectScript>& p) {
  using T = TKavInterfaceEffectScript;
  p.String("Script", &T::GetScript, &T::SetScript);
  p.Boolean("AutoRun", &T::AutoRun);
  p.Boolean("Run", &T::GetRun, &T::SetRun);
  p.Boolean("Replay", &T::Replay);
}

// The source's script is parsed again, so its widgets are looked up in this object's engine.
void TKavInterfaceEffectScript::Assign(const TKavObject& source) {
  TKavInterfaceObject::Assign(source);
  const auto* s = dynamic_cast<const TKavInterfaceEffectScript*>(&source);
  if (s == nullptr || s == this) return;
  AutoRun = s->AutoRun;
  Replay = s->Replay;
  run_ = s->run_;
  SetScript(s->script_);
}

namespace {

const char* const kSetScript = "[TKavInterfaceEffectScript.SetScript] - ";

}  // namespace

// Entries: delay ":" action "=" quote widget quote. Parsing ends at the first entry
// that is cut short. A widget that is missing, or is no interface effect, leaves its
// entry without an effect (logged once, here).
void TKavInterfaceEffectScript::SetScript(const std::string& text) {
  // Each call drops the old actions and stops the script. Example: 0:RunEff="A" 1500:StopEff="A"
  // gives delay "0", action "RunEff" and name "A". The character after "=" is skipped unchecked as
  // the opening quote, and the name runs to the next quote. Parsing then resumes after that quote,
  // with delay " 1500" trimmed to "1500".
  script_ = text;
  Actions.clear();
  Started = false;
  const TKavEngine* engine = GetEngine();
  std::size_t p = 0;
  for (;;) {
    const std::size_t colon = text.find(':', p);
    if (colon == std::string::npos) break;
    const std::size_t equals = text.find('=', colon + 1);
    if (equals == std::string::npos || equals + 2 > text.size()) break;
    const std::size_t quote = text.find('"', equals + 2);
    if (quote == std::string::npos) break;
    const std::string_view delay = Trim(std::string_view(text).substr(p, colon - p));
    TAction action;
    action.Name = std::string(Trim(std::string_view(text).substr(colon + 1, equals - colon - 1)));
    const std::string name = text.substr(equals + 2, quote - equals - 2);
    p = quote + 1;
    const std::optional<std::int32_t> ms = ParseInt(delay);
    // p has already moved on, so only this entry is dropped and parsing continues.
    if (!ms) {
      LogEngine().AddError(kSetScript + ("Delay: \"" + std::string(delay) + "\" is not a number!"));
      continue;
    }
    action.Delay = *ms;
    // Without an engine every name is logged as not found; such entries are still kept, with no
    // effect.
    TKavObject* object = engine != nullptr ? engine->GetObjectByName(name) : nullptr;
    action.Effect = dynamic_cast<TKavInterfaceEffect*>(object);
    if (object == nullptr)
      LogEngine().AddError(kSetScript + ("Effect: \"" + name + "\" not found!"));
    else if (action.Effect == nullptr)
      LogEngine().AddError(kSetScript + ("Effect: \"" + name + "\" is not an interface effect!"));
    if (action.Effect != nullptr) {
      // These values, taken at parse time, are what RestoreEffects puts back.
      action.SavedRun = action.Effect->GetRun();
      action.SavedAutoRun = action.Effect->AutoRun;
    }
    Actions.push_back(std::move(action));
  }
}

void TKavInterfaceEffectScript::SetRun(bool v) {
  run_ = v;
  if (!v) Started = false;
}

void TKavInterfaceEffectScript::Advance(TKavUpdateStage stage, std::int64_t tick) {
  if (stage == TKavUpdateStage::EffectScripts) Update(tick);
}

// Entries without an effect count as done, so that they do not hold up a replay.
void TKavInterfaceEffectScript::Update(std::int64_t tick) {
  if (!visible_ || !(AutoRun || run_)) return;
  // On each start every effect's Finished is cleared, so a replay waits for the effects to end
  // again.
  if (!Started) {
    for (TAction& a : Actions) {
      a.Done = false;
      if (a.Effect != nullptr) a.Effect->Finished = false;
    }
    StartTick = tick;
    Started = true;
  }
  bool allDone = true;
  for (TAction& a : Actions) {
    if (a.Effect == nullptr) continue;
    a.Done = a.Effect->Finished;
    allDone = allDone && a.Done;
    // An action fires on every update from StartTick + Delay until its effect finishes; for
    // example, StartTick 1000 and Delay 1500 fire from tick 2500 on. allDone covers only actions
    // with an effect, so a Replay script with none restarts on every update.
    if (a.Done || tick < StartTick + a.Delay) continue;
    if (a.Name == "RunEff")
      a.Effect->SetRun(true);
    else if (a.Name == "StopEff")
      a.Effect->SetRun(false);
  }
  // The next update then starts over, timing from its own tick.
  if (Replay && allDone) {
    Started = false;
    RestoreEffects();
  }
}

void TKavInterfaceEffectScript::RestoreEffects() {
  for (const TAction& a : Actions) {
    if (a.Effect == nullptr) continue;
    a.Effect->SetRun(a.SavedRun);
    a.Effect->AutoRun = a.SavedAutoRun;
  }
}

void TKavInterfaceEffectScript::ResetEffects() {
  Started = false;
  RestoreEffects();
}

void TKavInterfaceEffectScript::Draw(const TKavDrawTarget& target) {
  if (Started) TKavInterfaceObject::Draw(target);
}

void TKavInterfaceEffectScript::ForgetObject(const TKavObject* gone) {
  // Compared as addresses only, without dereferencing; the entry stays in place with no effect.
  const void* address = gone;
  for (TAction& a : Actions)
    if (static_cast<const void*>(a.Effect) == address) a.Effect = nullptr;
}

}  // namespace kav
