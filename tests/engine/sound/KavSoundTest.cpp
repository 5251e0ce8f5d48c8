// The sound engine rendered offline against a fake clock: events, volumes, the
// effect queue, ducking, music changes, stopping, loading and its failures.
#include "engine/sound/KavSound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/KavRandom.h"
#include "engine/render/FileFolder.h"
#include "platform/Clock.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace kav {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// 441 frames at 44100 Hz are 10 ms, one tick of Run.
constexpr std::size_t kTickFrames = 441;  // 10 ms

// Music sounds on the left, effects on the right, so one rendered frame shows both.
const std::string kEvents = R"(<?xml version="1.0"?>
<Sounds>
  <Click>Click.wav</Click>
  <Quiet Volume="50">Click.wav</Quiet>
  <Step VerCount="3">Step.ogg</Step>
  <Boom ChangeMusicPercent="50" ChangeMusicDuration="4000">Boom.wav</Boom>
  <Thud ChangeMusicPercent="50" ChangeMusicDuration="1200">Boom.wav</Thud>
  <Long>Long.wav</Long>
  <Tick>Tick.wav</Tick>
</Sounds>)";

// Builds a temporary folder of constant-level sounds and an events file, loads both into sound_,
// and renders against a fake clock so that every timing below is exact.
class SoundEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("Sounds.xml", kEvents);
    // Click lasts 2205 frames, 50 ms, at 0.5 on the right.
    Write("Click.wav", test::Constant(2205, 0.0f, 0.5f));
    // The Step event asks for 3 variants; the files are written as Step1.ogg to Step3.ogg, and
    // they hold WAV bytes despite the names.
    for (const char* step : {"Step1.ogg", "Step2.ogg", "Step3.ogg"}) Write(step, test::Constant(441, 0.0f, 0.2f));
    // Boom lasts 5 s and Long 7 s, long enough to outlive a duck and to test overlaps; each music
    // file is 1 s at 0.5 on the left.
    Write("Boom.wav", test::Constant(5 * 44100, 0.0f, 0.5f));
    Write("Long.wav", test::Constant(7 * 44100, 0.0f, 0.25f));
    Write("Tick.wav", test::Constant(2205, 0.0f, 0.1f));
    for (const char* music : {"A.wav", "B.wav", "C.wav", "Theme.wav"}) Write(music, test::Constant(44100, 0.5f, 0.0f));
    // Events are loaded first, then each music file by its own name.
    sound_.LoadSoundsEventsFromFile("Sounds.xml", folder_.Dir(), true);
    for (const char* music : {"A.wav", "B.wav", "C.wav", "Theme.wav"}) sound_.LoadSoundsOrMusicFromDir(music, folder_.Dir());
  }

  void Write(const std::string& name, const std::vector<float>& stereo) { folder_.Write(name, test::StereoWav(stereo)); }

  std::int64_t Now() { return clock_.Now(); }

  // Ticks every 10 ms for `ms`: advance the clock, run the timer, call `each`, render.
  void Run(int ms, const std::function<void()>& each = {}) {
    for (int t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      sound_.TickMusicTimer(Now());
      if (each) each();
      const std::size_t at = out_.size();
      // Each tick grows out_ by 882 floats, 441 stereo frames.
      out_.resize(at + 2 * kTickFrames);
      sound_.Mixer().Render(out_.data() + at, kTickFrames);
    }
  }

  // The last rendered frame; the music sits on the left, the effects on the right.
  float Left() const { return out_[out_.size() - 2]; }
  float Right() const { return out_[out_.size() - 1]; }
  int VolumeOf(const std::string& name) const {
    // Assumes the name is listed; FindMusicByName gives -1 otherwise.
    return sound_.MusicList()[static_cast<std::size_t>(sound_.FindMusicByName(name))].Volume;
  }
  std::size_t VoicesOf(const std::string& name) {
    std::size_t n = 0;
    // A voice counts when its group equals the sound's handle and it is not fading out after a
    // stop; the bool adds 0 or 1.
    for (const auto& v : sound_.Mixer().Voices()) n += v.Group == sound_.GetMusicByName(name) && !v.Stopping;
    return n;
  }
  // Milliseconds after now at which a new voice started, over the next `ms`.
  std::vector<std::int64_t> PlayTimes(int ms) {
    const std::int64_t origin = Now();
    std::vector<std::int64_t> times;
    std::uint32_t lastId = 0;
    Run(ms, [&] {
      for (const auto& v : sound_.Mixer().Voices())
        if (v.Id > lastId) lastId = v.Id, times.push_back(Now() - origin);
    });
    return times;
  }
  float LargestStep(int channel) const {
    float worst = 0.0f;
    for (std::size_t i = 1; i < out_.size() / 2; ++i)
      worst = std::max(worst, std::fabs(out_[2 * i + channel] - out_[2 * (i - 1) + channel]));
    return worst;
  }

  // clock_ is declared before scoped_, which is built from it, and log_ and folder_ come before
  // sound_, so they exist while the engine is built and outlive it.
  platform::FakeClock clock_;
  platform::ScopedClock scoped_{clock_};
  test::CapturedLog log_;
  test::TempFolder folder_;
  TKavSound sound_;
  std::vector<float> out_;
};

// ---------------------------------------------------------------------------------
// Events

TEST_F(SoundEngine, LoadsEveryVariantAndPicksThemAtRandom) {
  // Each variant is registered under its numbered file name; the name in the events file is not.
  for (const char* step : {"Step1.ogg", "Step2.ogg", "Step3.ogg"}) EXPECT_NE(sound_.GetMusicByName(step), 0u) << step;
  EXPECT_EQ(sound_.FindMusicByName("Step.ogg"), -1);
  // A fixed seed makes the 60 picks repeatable, and they reach all three variants.
  RandSeed(12345);
  std::set<std::string> picked;
  for (int i = 0; i < 60; ++i) {
    sound_.AddSoundEffect("Step");
    picked.insert(sound_.SoundEffects().back().Name);
  }
  EXPECT_EQ(picked, (std::set<std::string>{"Step1.ogg", "Step2.ogg", "Step3.ogg"}));
}

class OggSuffix : public SoundEngine, public ::testing::WithParamInterface<const char*> {};

TEST_P(OggSuffix, ResolvesLikeTheBareEventName) {
  sound_.AddSoundEffect(GetParam());
  ASSERT_THAT(sound_.SoundEffects(), SizeIs(1));
  EXPECT_EQ(sound_.SoundEffects()[0].Name, "Click.wav");
  Run(20);
  EXPECT_FLOAT_EQ(Right(), 0.5f);
  EXPECT_TRUE(log_.Lines("Not found").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OggSuffix, ::testing::Values("Click", "Click.ogg", "Click.OGG", "Click.oGg"));

// Both misses are logged once each, under the name without its suffix, and queue nothing.
TEST_F(SoundEngine, UnknownEventIsReportedOnceAndQueuesNothing) {
  sound_.AddSoundEffect("Nope.ogg");
  sound_.AddSoundEffect("click");  // events compare with regard to case
  EXPECT_TRUE(sound_.SoundEffects().empty());
  const auto lines = log_.Lines("Not found sound event");
  ASSERT_THAT(lines, SizeIs(2));
  EXPECT_THAT(lines[0], ::testing::HasSubstr("TKavSound.GetEventSoundName (Nope) Not found sound event"));
  EXPECT_THAT(lines[1], ::testing::HasSubstr("TKavSound.GetEventSoundName (click) Not found sound event"));
  // An attribute the event lacks reads as 100, as does any attribute of an unknown event, which is
  // then logged as not found.
  EXPECT_EQ(sound_.GetEventSoundVolume("Quiet", "Volume"), 50);
  EXPECT_EQ(sound_.GetEventSoundVolume("Click", "Volume"), 100);
  EXPECT_EQ(sound_.GetEventSoundVolume("Boom", "ChangeMusicDuration"), 4000);
  EXPECT_EQ(sound_.GetEventSoundVolume("Nope", "Volume"), 100);
  EXPECT_THAT(log_.Lines("TKavSound.GetEventSoundVolume (Nope, Volume) Not found sound event"), SizeIs(1));
}

TEST_F(SoundEngine, InterfaceObjectQueuesTheEventNow) {
  // The interface's PlayMusic queues an effect for the current time; an empty name queues nothing.
  sound_.SoundInterface()->PlayMusic("Click.ogg");
  sound_.SoundInterface()->PlayMusic("");
  ASSERT_THAT(sound_.SoundEffects(), SizeIs(1));
  EXPECT_EQ(sound_.SoundEffects()[0].NextStart, Now());
}

// ---------------------------------------------------------------------------------
// Volumes

struct VolumeCase {
  int soundVolume;
  const char* event;
  float oneShotGain;   // event x sound volume squared
  float foreverGain;   // event x sound volume
};

class EffectVolume : public SoundEngine, public ::testing::WithParamInterface<VolumeCase> {};

// First a one-shot effect, then, after everything stops, a repeating effect with a 1000 ms
// interval; each voice's gain target is checked.
TEST_P(EffectVolume, FollowsEventAndSoundVolume) {
  const VolumeCase& c = GetParam();
  sound_.SetSoundVolume(c.soundVolume);
  sound_.AddSoundEffect(c.event);
  Run(10);
  ASSERT_EQ(sound_.Mixer().VoiceCount(), 1u);
  EXPECT_FLOAT_EQ(sound_.Mixer().Voices()[0].Target, c.oneShotGain);
  EXPECT_FLOAT_EQ(Right(), 0.5f * c.oneShotGain);
  // Stopping everything and 20 ms of rendering let the first voice fade out, so the next check
  // sees only the repeating one.
  sound_.StopMusic(true, "");
  Run(20);
  sound_.AddSoundEffect(c.event, 100, -1, true, 1000);
  Run(10);
  ASSERT_EQ(sound_.Mixer().VoiceCount(), 1u);
  EXPECT_FLOAT_EQ(sound_.Mixer().Voices()[0].Target, c.foreverGain);
}

// With sound 80 and the Quiet event at 50: 0.5 * 0.8 * 0.8 = 0.32 for a one-shot and 0.5 * 0.8 =
// 0.4 for a repeating effect.
INSTANTIATE_TEST_SUITE_P(Cases, EffectVolume,
                         ::testing::Values(VolumeCase{100, "Click", 1.0f, 1.0f}, VolumeCase{50, "Click", 0.25f, 0.5f},
                                           VolumeCase{80, "Quiet", 0.32f, 0.4f}, VolumeCase{0, "Click", 0.0f, 0.0f}));

// A hand-edited events file with numbers at the ends of the integer range: each is
// held to its range where it is read, the effect plays at full volume and the duck
// it asks for lowers the music by no more than the music has, then ends.
TEST_F(SoundEngine, EventNumbersOutOfRangeAreClamped) {
  // The Loud event sets each attribute to the largest int, and the Odd event sets each to the
  // smallest.
  folder_.Write("Wild.xml", "<Sounds><Loud Volume=\"2147483647\" ChangeMusicPercent=\"2147483647\" "
                            "ChangeMusicDuration=\"2147483647\">Click.wav</Loud>"
                            "<Odd Volume=\"-2147483648\" ChangeMusicPercent=\"-2147483648\" "
                            "ChangeMusicDuration=\"-2147483648\">Click.wav</Odd></Sounds>");
  sound_.LoadSoundsEventsFromFile("Wild.xml", folder_.Dir(), true);
  // Loud is held to 100, 100 and 3600000 ms, one hour; Odd is held to 0 on each.
  const std::pair<const char*, int> expected[] = {{"Volume", 100}, {"ChangeMusicPercent", 100},
                                                  {"ChangeMusicDuration", 3600000}};
  for (const auto& [attribute, value] : expected) {
    EXPECT_EQ(sound_.GetEventSoundVolume("Loud", attribute), value) << attribute;
    EXPECT_EQ(sound_.GetEventSoundVolume("Odd", attribute), 0) << attribute;
  }
  sound_.SetMusicVolume(80);
  sound_.SetSoundVolume(100);
  sound_.PlayMusic("Theme.wav", 80, true, true, 100);
  Run(50);
  sound_.AddSoundEffect("Loud");
  sound_.AddSoundEffect("Odd");
  // Loud asks for a duck of 100 percent, so after 1.5 s the theme's 80 is all gone and the music
  // volume reads 0.
  Run(1500);
  EXPECT_LE(VolumeOf("Theme.wav"), 1) << "ducked by all of its 80 (the ramp's last step holds 1)";
  EXPECT_EQ(sound_.MusicVolume(), 0);
  sound_.AddSoundEffect("Loud");
  Run(20);
  // A second full duck on top of the first must not push the music volume out of 0 to 100.
  EXPECT_GE(sound_.MusicVolume(), 0);
  EXPECT_LE(sound_.MusicVolume(), 100);
}

TEST_F(SoundEngine, MusicVolumeAppliesToTheCurrentMusicAtOnce) {
  sound_.PlayMusic("Theme.wav", 100, true, true, 100);
  Run(10);
  // The 20 ms that follow let the gain ramp settle: level 0.5 at volume 40 gives 0.2.
  sound_.SetMusicVolume(40);
  Run(20);
  EXPECT_FLOAT_EQ(Left(), 0.2f);
  sound_.SetMusicVolume(250);  // out of range: clamped
  EXPECT_EQ(sound_.MusicVolume(), 100);
}

// ---------------------------------------------------------------------------------
// Overlapping effects

// The same effect twice, 100 ms apart: two voices that each last their whole seven
// seconds (nothing is cut off after five), then both end.
TEST_F(SoundEngine, OverlappingCopiesPlayTheirWholeLength) {
  // Long is 7 s at 0.25, so two copies sum to 0.5; the second starts in the tick at 110 ms, runs
  // 700 ticks up to the one at 7100 ms, and the tick at 7110 ms renders silence.
  sound_.AddSoundEffect("Long");
  Run(100);
  sound_.AddSoundEffect("Long");
  Run(10);
  EXPECT_FLOAT_EQ(Right(), 0.5f);
  Run(6000);
  EXPECT_EQ(sound_.Mixer().VoiceCount(), 2u);
  EXPECT_FLOAT_EQ(Right(), 0.5f);
  Run(1000);
  EXPECT_EQ(sound_.Mixer().VoiceCount(), 0u);
  EXPECT_EQ(Right(), 0.0f);
}

// ---------------------------------------------------------------------------------
// Ducking

// Music 80, sound 60, ChangeMusicPercent 50: the music goes down by 30 (to 50) over
// one second, stays there, and comes back to 80 over the last second of the 4000 ms.
TEST_F(SoundEngine, DucksTheMusicByThirtyWithOneSecondRamps) {
  sound_.SetMusicVolume(80);
  sound_.SetSoundVolume(60);
  sound_.PlayMusic("Theme.wav", 80, true, true, 60);
  Run(100);
  sound_.AddSoundEffect("Boom");
  // The effect starts on the next tick, 10 ms on, so volumes are timed from there.
  const std::int64_t start = Now() + 10;  // the first tick plays it
  std::vector<std::pair<std::int64_t, int>> volumes;
  Run(4500, [&] { volumes.emplace_back(Now() - start, VolumeOf("Theme.wav")); });
  int lowest = 100;
  for (const auto& [t, v] : volumes) {
    lowest = std::min(lowest, v);
    int expected = 80;
    // The down ramp goes linearly from 80 to 50 over 1000 ms and is rounded: at 500 ms the volume
    // is 65; the up ramp mirrors it, giving 65 at 3500 ms.
    if (t > 0 && t < 1000) expected = static_cast<int>(std::nearbyint((1.0 - t / 1000.0) * 30 + 50));
    if (t >= 1000 && t <= 3000) expected = 50;
    if (t > 3000 && t <= 4000) expected = static_cast<int>(std::nearbyint(50 + (t - 3000) * 30 / 1000.0));
    EXPECT_EQ(v, expected) << t;
  }
  EXPECT_EQ(lowest, 50);
  EXPECT_EQ(sound_.MusicVolume(), 80);
  // After the duck the music is back at 80: 0.5 * 0.8 = 0.4.
  EXPECT_FLOAT_EQ(Left(), 0.4f);
  // The rendered music glides: never more than one gain step (times its level 0.5).
  EXPECT_LE(LargestStep(0), 0.5f * TKavMixer::kGainStep * 1.001f);
}

// A duck shorter than two seconds: down and up ramps overlap; the lower one holds.
TEST_F(SoundEngine, ShortDuckNeverJumps) {
  // Thud's duck lasts 1200 ms, so its 1 s down and up ramps overlap for 800 ms; the volume may
  // change by at most 3 per tick and ends back at 100.
  sound_.SetMusicVolume(100);
  sound_.SetSoundVolume(100);
  sound_.PlayMusic("Theme.wav", 100, true, true, 100);
  Run(50);
  sound_.AddSoundEffect("Thud");
  int previous = 100;
  Run(1500, [&] {
    const int v = VolumeOf("Theme.wav");
    EXPECT_LE(std::abs(v - previous), 3);
    previous = v;
  });
  EXPECT_EQ(previous, 100);
  EXPECT_LE(LargestStep(0), 0.5f * TKavMixer::kGainStep * 1.001f);
}

// ---------------------------------------------------------------------------------
// Music changes

TEST_F(SoundEngine, ChangeFadesOutThenStartsAndFadesIn) {
  sound_.PlayMusic("A.wav", 100, true, true, 100);
  Run(100);
  // The change fades A out over 1000 ms (50 at half way), then starts B from near zero and fades
  // it in over the next 1000 ms.
  sound_.ChangeMusic("B.wav");
  const std::int64_t moment = Now() + 1000;
  Run(500);
  EXPECT_EQ(VolumeOf("A.wav"), 50);
  Run(500);
  EXPECT_EQ(VoicesOf("B.wav"), 0u);
  Run(10);  // the moment has passed: B starts quietly
  ASSERT_EQ(VoicesOf("B.wav"), 1u);
  EXPECT_EQ(VoicesOf("A.wav"), 0u);
  EXPECT_LT(sound_.Mixer().Voices().back().Target, 0.05f);
  EXPECT_EQ(sound_.CurrentMusic(), "B.wav");
  Run(500);
  // At this point the clock is 510 ms past the switch, so 490 ms of the fade-in remain: (1 - 0.49)
  // * 100 = 51.
  EXPECT_EQ(VolumeOf("B.wav"), static_cast<int>(std::nearbyint((1.0 - (moment + 1000 - Now()) / 1000.0) * 100)));
  Run(600);
  EXPECT_EQ(VolumeOf("B.wav"), 100);
  EXPECT_FLOAT_EQ(Left(), 0.5f);
  EXPECT_LE(LargestStep(0), 0.5f * TKavMixer::kGainStep * 1.001f);
}

TEST_F(SoundEngine, SecondChangeWithinASecondWins) {
  sound_.PlayMusic("A.wav", 100, true, true, 100);
  Run(100);
  // C replaces B while A is still fading, so B never starts and A only goes down.
  sound_.ChangeMusic("B.wav");
  Run(500);
  sound_.ChangeMusic("C.wav");
  int aVolume = 100;
  Run(2500, [&] {
    EXPECT_EQ(VoicesOf("B.wav"), 0u);
    if (VoicesOf("A.wav") > 0) {
      EXPECT_LE(VolumeOf("A.wav"), aVolume);  // A never comes back up
      aVolume = VolumeOf("A.wav");
    }
  });
  EXPECT_EQ(sound_.CurrentMusic(), "C.wav");
  EXPECT_EQ(VoicesOf("C.wav"), 1u);
  EXPECT_EQ(VolumeOf("C.wav"), 100);
  EXPECT_LE(LargestStep(0), 0.5f * TKavMixer::kGainStep * 1.001f);
}

TEST_F(SoundEngine, ChangeToAMissingMusicStopsTheOldOneAndSaysWhy) {
  sound_.PlayMusic("A.wav", 100, true, true, 100);
  sound_.ChangeMusic("Nowhere.ogg");
  Run(2200);
  EXPECT_EQ(sound_.Mixer().VoiceCount(), 0u);
  // The log line shows the name, the volume, the sound volume and an empty last field as passed.
  EXPECT_THAT(log_.Lines("TKavSound.PlayMusic (Nowhere.ogg, 100, 100, ) Music not found"), SizeIs(1));
}

TEST_F(SoundEngine, LoopingMusicPlayedAgainRestartsInsteadOfDoubling) {
  sound_.PlayMusic("Theme.wav", 100, true, true, 100);
  Run(30);
  sound_.PlayMusic("Theme.wav", 100, true, true, 100);
  Run(30);
  EXPECT_EQ(sound_.Mixer().VoiceCount(), 1u);
  // Playing the same looping music again restarts the voice, so its count holds only the last 30
  // ms: 30 * 441 / 10 = 1323 frames.
  EXPECT_EQ(sound_.Mixer().Voices()[0].Played, 30u * kTickFrames / 10);
}

// ---------------------------------------------------------------------------------
// Stopping

TEST_F(SoundEngine, StopMusicSparesEffectsAndStopsByName) {
  sound_.PlayMusic("Theme.wav", 100, true, true, 100);
  sound_.AddSoundEffect("Boom");
  sound_.AddSoundEffect("Boom", 100, Now() + 5000);
  Run(50);
  // With no name only the music stops; the playing Boom and its queued copy 5 s later stay.
  sound_.StopMusic(false, "");
  Run(20);
  EXPECT_EQ(VoicesOf("Theme.wav"), 0u);
  EXPECT_EQ(VoicesOf("Boom.wav"), 1u);
  EXPECT_EQ(Left(), 0.0f);
  EXPECT_FLOAT_EQ(Right(), 0.5f);
  EXPECT_THAT(sound_.SoundEffects(), SizeIs(1));
  // Sound names match without regard to case, so "boom.WAV" stops the playing Boom and drops its
  // queued copy.
  sound_.StopMusic(false, "boom.WAV");
  Run(20);
  EXPECT_EQ(sound_.Mixer().VoiceCount(), 0u);
  EXPECT_TRUE(sound_.SoundEffects().empty());
  sound_.PlayMusic("Theme.wav", 100, true, true, 100);
  sound_.AddSoundEffect("Boom");
  Run(20);
  sound_.StopMusic(true, "");
  Run(20);
  EXPECT_EQ(sound_.Mixer().VoiceCount(), 0u);
}

// ---------------------------------------------------------------------------------
// The effect queue

TEST_F(SoundEngine, DelayedEffectWaitsForItsTime) {
  sound_.AddSoundEffect("Tick", 100, Now() + 300);
  // The effect queued for 300 ms shows in the tick at 310 and then leaves the queue.
  EXPECT_THAT(PlayTimes(1000), ElementsAre(310));
  EXPECT_TRUE(sound_.SoundEffects().empty());
}

TEST_F(SoundEngine, RepeatingEffectPlaysEveryIntervalUntilStopped) {
  sound_.AddSoundEffect("Tick", 100, -1, true, 200);
  // Each start comes 210 ms after the one before: the 200 ms interval plus one tick.
  EXPECT_THAT(PlayTimes(1000), ElementsAre(10, 220, 430, 640, 850));
  sound_.StopMusic(false, "Tick.wav");
  EXPECT_TRUE(sound_.SoundEffects().empty());
  Run(500);
  EXPECT_EQ(sound_.Mixer().VoiceCount(), 0u);
}

// Stopping by the event's name drops a repeating effect of that event whatever
// variant it picked, stops its sound and spares the other events.
class StopByEvent : public SoundEngine, public ::testing::WithParamInterface<std::uint32_t> {};

// Each seed can pick a different Step variant; the stop must work by event name whichever file was
// chosen.
TEST_P(StopByEvent, DropsTheEventsQueueEntries) {
  RandSeed(GetParam());
  sound_.AddSoundEffect("Step", 100, -1, true, 450);
  sound_.AddSoundEffect("Tick", 100, Now() + 5000);
  ASSERT_EQ(sound_.SoundEffects()[0].Event, "Step");
  // A 450 ms interval gives starts at 10 and 470 ms; the Tick queued for 5000 ms is still waiting.
  EXPECT_THAT(PlayTimes(500), ElementsAre(10, 470));
  sound_.StopMusic(false, "step");  // events compare with regard to case: nothing
  EXPECT_THAT(sound_.SoundEffects(), SizeIs(2));
  sound_.StopMusic(false, "Step");
  ASSERT_THAT(sound_.SoundEffects(), SizeIs(1));
  EXPECT_EQ(sound_.SoundEffects()[0].Event, "Tick");
  // Tick lies beyond the next second, so no new voice starts.
  EXPECT_THAT(PlayTimes(1000), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, StopByEvent, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST_F(SoundEngine, TargetMusicIsTheNextOneWhileAChangeRuns) {
  // TargetMusic is the music the engine is heading for: empty before any play, then the latest
  // change, even before the switch.
  EXPECT_EQ(sound_.TargetMusic(), "");
  sound_.PlayMusic("A.wav", 100, true, true, 100);
  EXPECT_EQ(sound_.TargetMusic(), "A.wav");
  sound_.ChangeMusic("B.wav");
  EXPECT_EQ(sound_.TargetMusic(), "B.wav");
  EXPECT_EQ(sound_.CurrentMusic(), "A.wav");
  Run(500);
  sound_.ChangeMusic("C.wav");  // a later change replaces the target
  EXPECT_EQ(sound_.TargetMusic(), "C.wav");
  Run(1500);  // switched, fading in
  EXPECT_EQ(sound_.TargetMusic(), "C.wav");
  Run(1000);  // done
  EXPECT_EQ(sound_.CurrentMusic(), "C.wav");
  EXPECT_EQ(sound_.TargetMusic(), "C.wav");
  sound_.PlayMusic("A.wav", 100, true, true, 100);
  EXPECT_EQ(sound_.TargetMusic(), "A.wav");
}

// Plays in windows of 300 ms, each followed by 700 ms of silence.
TEST_F(SoundEngine, RepeatingEffectKeepsQuietInItsPauseWindows) {
  // Interval 100 ms, window 300 ms and pause 700 ms: starts 110 ms apart inside each window, and
  // each window begins 1000 ms after the previous one.
  sound_.AddSoundEffect("Tick", 100, -1, true, 100, 300, 700);
  EXPECT_THAT(PlayTimes(2500), ElementsAre(10, 120, 230, 1000, 1110, 1220, 2000, 2110, 2220));
}

// ---------------------------------------------------------------------------------
// Pause

TEST_F(SoundEngine, PauseSilencesEverythingAndResumeGoesOn) {
  sound_.PlayMusic("Theme.wav", 100, true, true, 100);
  Run(20);
  // A second Pause or Resume changes nothing; after resuming, the voice's count moves by exactly
  // one tick.
  sound_.Pause();
  sound_.Pause();
  EXPECT_TRUE(sound_.Paused());
  Run(100);
  EXPECT_EQ(Left(), 0.0f);
  const auto played = sound_.Mixer().Voices()[0].Played;
  sound_.Resume();
  sound_.Resume();
  Run(10);
  EXPECT_FLOAT_EQ(Left(), 0.5f);
  EXPECT_EQ(sound_.Mixer().Voices()[0].Played, played + kTickFrames);
}

// ---------------------------------------------------------------------------------
// Loading

TEST_F(SoundEngine, FailedLoadsLeaveHandleZeroAndAreReportedWhenPlayed) {
  TKavMemoryStream garbage;
  garbage.Bytes = "definitely not audio";
  // Garbage still gets a list entry, with handle 0, and one log line.
  const int bad = sound_.LoadMusicFromStream(garbage, "Bad.ogg", 0);
  ASSERT_GE(bad, 0);
  EXPECT_EQ(sound_.MusicList()[static_cast<std::size_t>(bad)].Handle, 0u);
  EXPECT_THAT(log_.Lines("TKavSound.LoadMusicFromStream (..., Bad.ogg, ...)"), SizeIs(1));
  // A module file is listed as music with handle 0 and logged as such.
  folder_.Write("Song.mo3", "MO3 module bytes");
  sound_.LoadSoundsOrMusicFromDir("Song.mo3", folder_.Dir());
  const TOneMusic& module = sound_.MusicList().back();
  EXPECT_EQ(module.Name, "Song.mo3");
  EXPECT_EQ(module.Handle, 0u);
  EXPECT_EQ(module.Music, 1);
  EXPECT_THAT(log_.Lines("LoadSoundsOrMusicFromDir (Song.mo3, " + folder_.Dir() + ")MusicList[idx].Handle=0"), SizeIs(1));
  // Playing the handle-0 entry and an unlisted name each log their reason and start no voice.
  sound_.PlayMusic("Bad.ogg", 100, false, false, 100);
  sound_.PlayMusic("Nothing.ogg", 80, false, false, 60);
  EXPECT_THAT(log_.Lines("PlayMusic (Bad.ogg)MusicList[idx].Handle=0 Exit;"), SizeIs(1));
  EXPECT_THAT(log_.Lines("TKavSound.PlayMusic (Nothing.ogg, 80, 60, ) Music not found"), SizeIs(1));
  EXPECT_EQ(sound_.Mixer().VoiceCount(), 0u);
}

TEST_F(SoundEngine, MissingFilesAndFoldersAreReported) {
  const std::string dir = folder_.Dir();
  sound_.LoadSoundsOrMusicFromDir("Gone.ogg", dir);
  sound_.LoadAllSoundsAndMusicFromDir(dir + "nothing/", true, true);
  sound_.LoadSoundsEventsFromFile("Other.xml", dir, true);
  EXPECT_THAT(log_.Lines("TKavSound.LoadSoundsOrMusicFromDir (Gone.ogg, " + dir + ") File not found"), SizeIs(1));
  EXPECT_THAT(log_.Lines("TKavSound.LoadAllSoundsFromDir (" + dir + "nothing/) Directory not Exist"), SizeIs(1));
  EXPECT_THAT(log_.Lines("TKavSound.LoadSoundsEventsFromFile (Other.xml, " + dir + ") File not found"), SizeIs(1));
  // The failed load of Other.xml leaves the events loaded in SetUp in place, and Click.wav's own
  // load line appears exactly once.
  EXPECT_NE(sound_.GetMusicByName("Click.wav"), 0u);  // the events loaded before stay
  EXPECT_THAT(log_.Lines("TKavSound.LoadSoundsOrMusicFromDir (Click.wav, " + dir + ") - Done"), SizeIs(1));
}

TEST_F(SoundEngine, LoadsEverySoundOfAFolderOnce) {
  test::TempFolder other;
  // click.WAV differs from the loaded Click.wav only in case, so the sound pass adds just Aaa.wav
  // and Zed.ogg, and the module waits for the music pass.
  other.Write("Aaa.wav", test::StereoWav(test::Constant(100, 0.1f, 0.1f)));  // first in name order
  other.Write("click.WAV", test::StereoWav(test::Constant(100, 0.1f, 0.1f)));  // already loaded as Click.wav
  other.Write("Zed.ogg", test::Ogg(test::Constant(1000, 0.1f, 0.1f)));
  other.Write("notes.txt", "not a sound");
  other.Write("Tune.mo3", "module");
  const std::size_t before = sound_.MusicList().size();
  sound_.LoadAllSoundsAndMusicFromDir(other.Dir(), true, false);
  EXPECT_EQ(sound_.MusicList().size(), before + 2);
  EXPECT_NE(sound_.GetMusicByName("Aaa.wav"), 0u);
  EXPECT_NE(sound_.GetMusicByName("Zed.ogg"), 0u);
  EXPECT_EQ(sound_.FindMusicByName("Tune.mo3"), -1);
  sound_.LoadAllSoundsAndMusicFromDir(other.Dir(), false, true);
  // The music pass lists Tune.mo3 with handle 0.
  EXPECT_EQ(sound_.GetMusicByName("Tune.mo3"), 0u);
  EXPECT_GE(sound_.FindMusicByName("Tune.mo3"), 0);
}

// Builds an archive: an 8-byte header holding 12345, 0, the file count and its complement in 16
// bits, then one 48-byte entry per file (a length-prefixed name padded to 36 bytes, the offset,
// the size and a zero), then the file bodies; offsets count from the first body, so files of 10
// and 20 bytes get offsets 0 and 10.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out;
  const auto n = static_cast<std::uint64_t>(files.size());
  test::PutLE(out, 12345, 2);
  test::PutLE(out, 0, 2);
  test::PutLE(out, n, 2);
  test::PutLE(out, n ^ 0xFFFF, 2);
  std::uint64_t offset = 0;
  for (const auto& [name, bytes] : files) {
    std::string entry(1, static_cast<char>(name.size()));
    entry += name;
    entry.resize(36, '\0');
    test::PutLE(entry, offset, 4);
    test::PutLE(entry, bytes.size(), 4);
    test::PutLE(entry, 0, 4);
    out += entry;
    offset += bytes.size();
  }
  for (const auto& file : files) out += file.second;
  return out;
}

TEST_F(SoundEngine, LoadsEventsAndSoundsFromTheArchive) {
  const std::string wav = test::StereoWav(test::Constant(441, 0.0f, 0.3f));
  test::TempFolder place;
  // The events name bell.ogg in lower case and Gone.ogg, which is missing; Bell.ogg holds WAV
  // bytes.
  place.Write("game.zxc", Archive({{"Sounds.xml", "<Sounds><Bell>bell.ogg</Bell><Gone>Gone.ogg</Gone></Sounds>"},
                                   {"Bell.ogg", wav},
                                   {"Extra.wav", wav},
                                   {"Tune.mo3", "module"}}));
  TFileFolder archive(place.PathOf("game.zxc"));
  TKavSound sound;
  sound.Archive = &archive;
  sound.LoadSoundsEventsFromFileFolder("Sounds.xml", &archive, true);
  EXPECT_NE(sound.GetMusicByName("bell.ogg"), 0u);
  EXPECT_THAT(log_.Lines("TKavSound.LoadSoundsOrMusicFromFolder (Gone.ogg, ...) File not found"), SizeIs(1));
  // The music-only pass adds Tune.mo3 and not Extra.wav; the sound pass then adds Extra.wav but
  // not Bell.ogg again, leaving 3 entries.
  sound.LoadAllSoundsAndMusicFromFileFilder(&archive, false, true);
  EXPECT_EQ(sound.FindMusicByName("Extra.wav"), -1);
  EXPECT_GE(sound.FindMusicByName("Tune.mo3"), 0);
  sound.LoadAllSoundsAndMusicFromFileFilder(&archive, true, false);
  EXPECT_NE(sound.GetMusicByName("Extra.wav"), 0u);
  EXPECT_EQ(sound.MusicList().size(), 3u);  // Bell.ogg was not loaded twice
  sound.LoadSoundsEventsFromFileFolder("Missing.xml", &archive, true);
  EXPECT_THAT(log_.Lines("TKavSound.LoadSoundsEventsFromFileFolder (Missing.xml, ...) File not found"), SizeIs(1));
  sound.AddSoundEffect("Bell");
  // One tick queues and starts Bell, whose level of 0.3 on the right shows in the first rendered
  // frame.
  clock_.Advance(10);
  sound.TickMusicTimer(Now());
  float frame[2];
  sound.Mixer().Render(frame, 1);
  EXPECT_NEAR(frame[1], 0.3f, 1e-4f);
}

TEST_F(SoundEngine, BrokenEventsFileKeepsThePreviousEvents) {
  // The unclosed comment makes the file fail to parse; one log line names it, and the Click event
  // loaded earlier still queues.
  folder_.Write("Broken.xml", "<Sounds><!-- never closed");
  sound_.LoadSoundsEventsFromFile("Broken.xml", folder_.Dir(), true);
  EXPECT_THAT(log_.Lines("TKavSound.LoadSoundsEventsFromFile (Broken.xml, " + folder_.Dir() + ")"), SizeIs(1));
  sound_.AddSoundEffect("Click");
  EXPECT_THAT(sound_.SoundEffects(), SizeIs(1));
}

}  // namespace
}  // namespace kav
