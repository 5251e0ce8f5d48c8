// The day's clock: its length, the clock picture, the pause that shifts every stored
// time, the lift, the Ultimate bar, award 7, the game menu and the windows before play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fx/KavParticleEffect.h"
#include "tests/game/WorkingDayFixture.h"

namespace {

using day_test::Tick;
using day_test::WorkingDay;

// The cases pin both the scale and the rounding: 180 s at loss 20 gives 180 × 1.2 = 216 s, and the
// three half-second cases send halves to the even second, 3 × 1.5 = 4.5 → 4000 ms, 5 × 1.5 = 7.5 →
// 8000 ms, 1 × 1.5 = 1.5 → 2000 ms; a level time of 0 stays 0 whatever the loss.
TEST(DayLength, TheDayIsLengthenedByTheLossPercentRoundedToSeconds) {
  struct Case {
    std::int32_t levelTime, loss, ms;
  };
  const Case cases[] = {{180, 0, 180000}, {180, 20, 216000}, {180, 60, 288000}, {240, 0, 240000},
                        {240, 20, 288000}, {240, 60, 384000}, {3, 50, 4000},     {5, 50, 8000},
                        {1, 50, 2000},     {0, 60, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TGame::DayLengthFor(c.levelTime, c.loss), c.ms) << c.levelTime << " s, loss " << c.loss;
}

// The cases describe a 40 000 ms cycle: fully open (100) until 10 000, closing linearly to 0 at 20
// 000, shut until 30 000, then opening to 100 at 40 000. 39 999 gives 99, not 100, so the share is
// truncated, and 55 000 wraps to 15 000 and gives 50.
TEST(LiftDoor, TheLiftDoorOpensAndClosesEveryFortySeconds) {
  const std::pair<Tick, std::int32_t> cases[] = {{9999, 100}, {10000, 100}, {15000, 50}, {20000, 0}, {25000, 0},
                                                 {30000, 0},  {35000, 50},  {39999, 99}, {40000, 100}, {55000, 50}};
  for (const auto& [t, door] : cases) EXPECT_EQ(TGame::LiftDoorAt(t), door) << t;
}

class DayClock : public WorkingDay {
 protected:
  // A failed load is reported as a test failure, but each test of the fixture still runs on
  // whatever state loading left behind.
  DayClock() {
    EXPECT_TRUE(Load(episode_test::kScene));
    EXPECT_TRUE(game_.LoadLevel(0));
  }
};

TEST_F(DayClock, TheClockPictureFollowsTheTimeLeft) {
  // A fixed length makes each time-left value a fixed share of the day: 120 000 ms is half of it.
  game_.DayLength = 240000;
  struct Case {
    Tick timeLeft;
    bool closed;
    std::int32_t index;
  };
  // Closing matters only near the end. Closed with the full day left (1) or with 36 000 ms left
  // (10), the clock keeps the open picture. Closed with 1 000 or 0 ms left, it gives 11, the one
  // index the open day never reaches.
  const Case cases[] = {{240000, false, 1}, {240000, true, 1}, {120000, false, 6}, {36000, false, 10},
                        {1000, false, 10},  {0, false, 10},    {0, true, 11},      {1000, true, 11},
                        {36000, true, 10}};
  for (const Case& c : cases) {
    game_.TimeLeft = c.timeLeft;
    game_.Closed = c.closed;
    EXPECT_EQ(game_.ClockIndex(), c.index) << c.timeLeft << (c.closed ? " closed" : " open");
  }
  // The sweep runs from a full day to zero in 250 ms steps. It checks that the open clock's index
  // never goes back, never passes 10, and ends at 10.
  game_.Closed = false;
  std::int32_t last = 1;
  for (Tick left = 240000; left >= 0; left -= 250) {
    game_.TimeLeft = left;
    const std::int32_t i = game_.ClockIndex();
    EXPECT_GE(i, last) << left;
    EXPECT_LE(i, 10) << left;
    last = i;
  }
  EXPECT_EQ(last, 10);
}

TEST_F(DayClock, TheClockIsRedrawnOncePerChange) {
  game_.DayLength = 240000;
  // Clearing the remembered picture makes the first draw count as a change, so Clock1 is logged
  // too.
  game_.ClockPicture.clear();
  game_.Closed = false;
  ForgetLog();
  // Each time left is drawn for two targets, yet the expected log has one hint per picture, so
  // neither a second target nor an unchanged index may redraw.
  for (Tick left = 240000; left >= 0; left -= 500) {
    game_.TimeLeft = left;
    game_.DrawProgress("WGame");
    game_.DrawProgress("MemorySurface");
  }
  // Closing moves the clock to its eleventh picture; the second closed draw changes nothing and
  // adds no hint.
  game_.Closed = true;
  game_.DrawProgress("WGame");
  game_.DrawProgress("WGame");
  std::vector<std::string> expected;
  for (int i = 1; i <= 11; ++i) expected.push_back("TGame.DrawProgress (Clock" + std::to_string(i) + ")");
  EXPECT_EQ(Hints("TGame.DrawProgress"), expected);
  EXPECT_EQ(windows_.GetProperty("WGame_TFStandart_LClock", "Picture"), "Clock11.png");
}

TEST_F(DayClock, StarsWidthIsTheShareOfTheGoalServed) {
  // Every case runs against the same three Ultimate goals; stage 9 lies past them and still yields
  // a width.
  game_.Episod.UltimateGoals = {10, 20, 30};
  struct Case {
    std::int32_t stage, goal, served, width;
  };
  // The cases give width 0 when nothing is served, when the goal is met or passed, or when the
  // goal is 0. Any smaller nonzero share gives at least 1, as one served out of 200 shows.
  const Case cases[] = {
      {0, 10, 0, 0},   {0, 10, 4, 52},  {0, 10, 10, 0},  {0, 10, 12, 0},  {0, 0, 3, 0},   {0, 200, 1, 1},
      {2, 40, 25, 32}, {2, 15, 10, 1},  {2, 20, 10, 1},  {2, 20, 25, 0},  {1, 20, 16, 77}, {9, 20, 5, 32}, {2, 40, 15, 1},
  };
  for (const Case& c : cases) {
    game_.UltimateStage = c.stage;
    game_.Level.Goal = c.goal;
    game_.Served = c.served;
    EXPECT_EQ(game_.StarsWidth(), c.width) << "stage " << c.stage << " goal " << c.goal << " served " << c.served;
  }
}

TEST_F(DayClock, AwardSevenNeedsNineServicePlaces) {
  struct Case {
    const char* name;
    std::vector<tZoneTypes> zones;
    std::int32_t episode;
    bool available;
  };
  // The cases show a photo zone weighing like two booths: eight booths fail, while seven booths
  // and a photo pass, as do five other service zones with two photos. The entrance, cash desk,
  // picture, no-place and burger zones add nothing.
  const std::vector<tZoneTypes> nine(9, ztKabinka), eight(8, ztKabinka);
  std::vector<tZoneTypes> sevenAndPhoto(7, ztKabinka);
  sevenAndPhoto.push_back(ztFoto);
  std::vector<tZoneTypes> mixed{ztKabinka, ztFootWears, ztMakeUp, ztPreview, ztKamera, ztFoto, ztFoto};
  std::vector<tZoneTypes> ninePlusOthers = eight;
  for (tZoneTypes t : {ztBegin, ztKassa, ztPicture, ztNoPlase, ztBurger}) ninePlusOthers.push_back(t);
  // Episodes 2, 3 and 6 refuse nine places and episode 4 accepts them; episode 6 passes with ten.
  const Case cases[] = {
      {"nine booths", nine, 1, true},          {"eight booths", eight, 1, false},
      {"seven and a photo", sevenAndPhoto, 1, true}, {"one of each, two photos", mixed, 1, true},
      {"eight and no places", ninePlusOthers, 1, false}, {"nine in episode 2", nine, 2, false},
      {"nine in episode 3", nine, 3, false},   {"nine in episode 6", nine, 6, false},
      {"nine in episode 4", nine, 4, true},    {"ten in episode 6", std::vector<tZoneTypes>(10, ztKabinka), 6, true},
  };
  for (const Case& c : cases) {
    game_.Episod.Zones.clear();
    for (tZoneTypes t : c.zones) {
      TZones z;
      z.Type = t;
      z.Present = true;
      game_.Episod.Zones.push_back(z);
    }
    game_.CurrentEpisod = c.episode;
    // The marks are reset each round so a -1 left by an earlier case cannot stand in for this one;
    // 0 means the award can still be won, -1 that it cannot.
    game_.AwardMarks.fill(0);
    game_.CheckAward7Places();
    EXPECT_EQ(game_.AwardMarks[7], c.available ? 0 : -1) << c.name;
  }
  // This relies on the loop's last case having left ten booths in episode 6. With one absent, only
  // nine count and the award closes again, so absent zones do not count.
  game_.Episod.Zones.back().Present = false;  // ten in episode 6, one absent today
  game_.AwardMarks.fill(0);
  game_.CheckAward7Places();
  EXPECT_EQ(game_.AwardMarks[7], -1);
}

// Every time the level keeps, set, then a pause of a minute.
class Pause : public WorkingDay {
 protected:
  // A stored time's name, used in failure messages, and a pointer to that time inside the game.
  struct TStamp {
    std::string name;
    Tick* at;
  };
  // The pointers lead into the game's vectors (lights, film effects, customers, zones). The list
  // must therefore be taken after those vectors reach their final size, and used before any of
  // them grows.
  std::vector<TStamp> Stamps() {
    TGame& g = game_;
    std::vector<TStamp> s = {
        {"LevelStart", &g.LevelStart},       {"LastSpawn", &g.LastSpawn},
        {"LastCustomer", &g.LastCustomer},   {"ForcedArrival", &g.ForcedArrival},
        {"HeroineBusyUntil", &g.HeroineBusyUntil}, {"CameraTimer", &g.CameraTimer},
        {"SelectionRequest", &g.SelectionRequest}, {"BurgerRequest", &g.BurgerRequest},
        {"DoorOpenStart", &g.DoorOpenStart}, {"DoorCloseStart", &g.DoorCloseStart},
        {"DoorTick", &g.DoorTick},           {"LiftStart", &g.LiftStart},
        {"CompleteAt", &g.CompleteAt},       {"LoseAt", &g.LoseAt},
        {"RemovePersDeadline", &g.RemovePersDeadline},
    };
    for (std::size_t i = 0; i < g.LightTimes.size(); ++i)
      s.push_back({"LightTimes[" + std::to_string(i) + "]", &g.LightTimes[i]});
    for (std::size_t i = 0; i < g.Episod.FilmEffects.size(); ++i)
      s.push_back({"FilmEffects[" + std::to_string(i) + "]", &g.Episod.FilmEffects[i].StartTime});
    // The heroine, the cleaner and each customer contribute the same seven times, prefixed by who
    // they are.
    auto figure = [&s](const std::string& who, tPerson& p) {
      for (const auto& [name, at] : {std::pair<const char*, Tick*>{"WalkStart", &p.WalkStart},
                                     {"ServiceStart", &p.ServiceStart}, {"LastPatienceTick", &p.LastPatienceTick},
                                     {"NoSeatTime", &p.NoSeatTime}, {"WorkStart", &p.WorkStart},
                                     {"IdleSince", &p.IdleSince}, {"BornTime", &p.BornTime}})
        s.push_back({who + "." + name, at});
    };
    figure("heroine", g.Heroine);
    figure("cleaner", g.Cleaner);
    for (std::size_t i = 0; i < g.Pers.size(); ++i) figure("customer " + std::to_string(i), g.Pers[i]);
    for (std::size_t i = 0; i < g.Episod.Zones.size(); ++i)
      s.push_back({"zone " + std::to_string(i) + " DirtyTime", &g.Episod.Zones[i].DirtyTime});
    return s;
  }
  // The lists whose instances must move: the level's four, a zone's, a customer's.
  std::vector<std::string> Lists() {
    std::vector<std::string> lists(std::begin(TGame::kLevelEffectLists), std::end(TGame::kLevelEffectLists));
    for (const TZones& z : game_.Episod.Zones)
      if (!z.EffectList.empty()) lists.push_back(z.EffectList);
    // A customer's list name is added even when it is empty; the pause test gives the first
    // customer a list before asking for these.
    for (const tPerson& p : game_.Pers) lists.push_back(p.EffectList);
    return lists;
  }
};

TEST_F(Pause, APauseMovesEveryStoredTimeByItsLength) {
  ASSERT_TRUE(StartDay());
  TickTo(kT0 + 3000);
  ASSERT_FALSE(game_.Pers.empty());
  tPerson& customer = game_.Pers.front();
  // If the first customer or every zone lacks an effect list, one is made up and registered, so
  // each kind of list is sure to carry a probe.
  if (customer.EffectList.empty()) {
    customer.EffectList = "PersEffectList_probe";
    surfaces_.AddEffectList(customer.EffectList);
  }
  if (std::none_of(game_.Episod.Zones.begin(), game_.Episod.Zones.end(),
                   [](const TZones& z) { return !z.EffectList.empty(); })) {
    game_.Episod.Zones.front().EffectList = "ZonesEffectList_probe";
    surfaces_.AddEffectList("ZonesEffectList_probe");
  }
  const std::vector<std::string> lists = Lists();
  // List i gets a probe starting 100 + i ms before now, so a start time moved in the wrong list,
  // or moved twice, shows as a mismatch.
  for (std::size_t i = 0; i < lists.size(); ++i)
    surfaces_.AddEffectToList("Probe", lists[i], "efNo.xml", static_cast<std::uint32_t>(now_ - 100 - i), 0, 0);

  std::vector<TStamp> stamps = Stamps();
  // Each stamp gets its own nonzero value (1000, 1037, 1074 and so on), so after a minute's pause
  // stamp 3 must read 1111 + 60000 = 61111.
  for (std::size_t i = 0; i < stamps.size(); ++i) *stamps[i].at = 1000 + 37 * static_cast<Tick>(i);
  const Tick pauseAt = now_;
  game_.StopTimers(pauseAt);
  game_.ReInitTimers(pauseAt + 60000);
  for (std::size_t i = 0; i < stamps.size(); ++i)
    EXPECT_EQ(*stamps[i].at, 1000 + 37 * static_cast<Tick>(i) + 60000) << stamps[i].name;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const kav::TKavParticleEffect* e = surfaces_.GetEffectFromList("Probe", lists[i]);
    ASSERT_NE(e, nullptr) << lists[i];
    EXPECT_EQ(e->StartTime(), static_cast<std::uint32_t>(pauseAt - 100 - static_cast<Tick>(i) + 60000)) << lists[i];
  }

  // A stored time of 0 means unset, and a second pause must leave it at 0 rather than turn it into
  // 60000.
  for (const TStamp& s : stamps) *s.at = 0;
  game_.StopTimers(pauseAt + 70000);
  game_.ReInitTimers(pauseAt + 130000);
  for (const TStamp& s : stamps) EXPECT_EQ(*s.at, 0) << s.name;
}

TEST_F(Pause, AResumedDayGoesOnWhereItStopped) {
  ASSERT_TRUE(StartDay());
  TickTo(kT0 + 10000);
  // The time left is read before the pause and compared after a tick at the resumed time, so the
  // 60 s spent paused must not count as play.
  const Tick left = game_.TimeLeft;
  game_.StopTimers(now_);
  now_ += 60000;
  game_.ReInitTimers(now_);
  game_.TickGame(now_);
  EXPECT_EQ(game_.TimeLeft, left);
  EXPECT_FALSE(game_.Paused);
}

class Menu : public WorkingDay {};

TEST_F(Menu, TheMenuButtonPausesOnceTheDayHasStarted) {
  ASSERT_TRUE(StartDay());
  // Right after StartDay the day has not begun, and the button must neither pause nor show the
  // menu.
  ASSERT_FALSE(game_.DayStarted);
  game_.MenuButton();
  EXPECT_FALSE(game_.Paused);
  EXPECT_EQ(game_.State, TGameState::GamePlay);
  EXPECT_EQ(windows_.TimesShown("WGameMenu"), 0);

  // One 100 ms tick is enough to start the day.
  TickTo(kT0 + 100);
  ASSERT_TRUE(game_.DayStarted);
  game_.MenuButton();
  EXPECT_TRUE(game_.Paused);
  EXPECT_EQ(game_.PauseStart, now_);
  EXPECT_EQ(game_.State, TGameState::Menu);
  EXPECT_EQ(game_.PrevState, TGameState::GamePlay);
  EXPECT_EQ(windows_.TopWindow(), "WGameMenu");

  // A second press while the menu is up keeps the first pause's start and its saved previous
  // state, so resuming still returns to play and the menu is shown only once.
  const Tick pausedAt = now_;
  now_ += 5000;
  game_.MenuButton();
  EXPECT_EQ(game_.PauseStart, pausedAt);
  EXPECT_EQ(game_.State, TGameState::Menu);
  EXPECT_EQ(game_.PrevState, TGameState::GamePlay);
  EXPECT_EQ(windows_.TimesShown("WGameMenu"), 1);
}

// The second level of the scene, with the new type and the new zone as each case wants.
class BeforePlay : public WorkingDay {
 protected:
  // The scene's level tag, which carries both a new type and a new zone, is replaced by the given
  // tag, and the second level (index 1) is started; passing just "<Level" drops both.
  bool StartSecondLevel(const std::string& levelTag) {
    return StartDay(episode_test::Replaced(episode_test::kScene, R"(<Level NewPers="Girl1" AddZones="20")", levelTag),
                    1);
  }
};

TEST_F(BeforePlay, ALaterLevelShowsTheGoalsAndWaits) {
  ASSERT_TRUE(StartSecondLevel("<Level"));
  EXPECT_EQ(windows_.TopWindow(), "WBeforeLevel");
  EXPECT_EQ(game_.State, TGameState::Menu);
  EXPECT_TRUE(game_.Paused);
  EXPECT_EQ(windows_.GetProperty("WBeforeLevel_LGoalCount", "Caption"), "6");
  game_.WBeforeLevelOk();
  EXPECT_EQ(game_.State, TGameState::GamePlay);
  EXPECT_FALSE(game_.Paused);
  EXPECT_EQ(windows_.TopWindow(), "WGame");
}

TEST_F(BeforePlay, TheWindowsAfterTheGoals) {
  struct Case {
    const char* name;
    const char* level;
    std::vector<std::string> windows;  // after the goals, until play begins
  };
  // With both a new type and a new zone only the customer window appears, and a zone the episode
  // lacks shows no window at all.
  const Case cases[] = {
      {"a new type", R"(<Level NewPers="Girl1")", {"WAboutCustomer"}},
      {"a new zone", R"(<Level AddZones="20")", {"WNewFeature"}},
      {"both", R"(<Level NewPers="Girl1" AddZones="20")", {"WAboutCustomer"}},
      {"a zone the episode lacks", R"(<Level AddZones="999")", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window record is reset per case so that Shown holds only this case's windows, and only
    // those after the goals' OK are compared.
    windows_ = {};
    ASSERT_TRUE(StartSecondLevel(c.level));
    ASSERT_EQ(windows_.TopWindow(), "WBeforeLevel");
    const std::size_t before = windows_.Shown.size();
    game_.WBeforeLevelOk();
    // Each round presses the OK of the window on top. The guard of five rounds stops a window that
    // never leads to play from looping forever, and an unknown window ends the loop so the checks
    // below report it.
    for (int guard = 0; game_.State != TGameState::GamePlay && guard < 5; ++guard) {
      const std::string top = windows_.TopWindow();
      if (top == "WAboutCustomer")
        game_.WAboutCustomerOk();
      else if (top == "WNewFeature")
        game_.WNewFeatureOk();
      else
        break;
    }
    EXPECT_EQ(game_.State, TGameState::GamePlay);
    EXPECT_EQ(std::vector<std::string>(windows_.Shown.begin() + static_cast<std::ptrdiff_t>(before),
                                       windows_.Shown.end()),
              c.windows);
    EXPECT_EQ(windows_.TopWindow(), "WGame");
  }
}

TEST_F(BeforePlay, TheNewTypesWindowNamesAnActressOrAnActor) {
  struct Case {
    const char* type;
    const char* actress;
    const char* actor;
  };
  for (const Case c : {Case{"Girl1", "True", "False"}, Case{"Men1", "False", "True"}}) {
    SCOPED_TRACE(c.type);
    windows_ = {};
    ASSERT_TRUE(StartSecondLevel(std::string(R"(<Level NewPers=")") + c.type + "\""));
    game_.WBeforeLevelOk();
    EXPECT_EQ(windows_.TopWindow(), "WAboutCustomer");
    // Girl1 shows the actress label and hides the actor's; Men1 does the reverse.
    EXPECT_EQ(windows_.GetProperty("WAboutCustomer_LNewActress", "Visible"), c.actress);
    EXPECT_EQ(windows_.GetProperty("WAboutCustomer_LNewActor", "Visible"), c.actor);
  }
}

TEST_F(BeforePlay, TheNewZonesPictureIsScaledToTheLabel) {
  struct Case {
    const char* name;
    const char* zone;
    const char* labelHeight;
    bool scaled;
  };
  // Only a zone picture taller than a known label height is scaled into PictZoneBeforeLevel. Zone
  // 20 has no picture height, a label of 100 is tall enough, and an empty label height turns
  // scaling off; in those cases the label shows the zone's own picture.
  const Case cases[] = {{"no picture height", "20", "40", false},
                        {"taller than the label", "201", "40", true},
                        {"lower than the label", "201", "100", false},
                        {"no label height", "201", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windows_ = {};
    // The scaled surface is deleted first so that its existence below depends on this case alone.
    surfaces_.DeleteSurface("PictZoneBeforeLevel");
    ASSERT_TRUE(StartSecondLevel(std::string(R"(<Level AddZones=")") + c.zone + "\""));
    windows_.Props[{"WNewFeature_LFeaturePic", "Height"}] = c.labelHeight;
    game_.WBeforeLevelOk();
    ASSERT_EQ(windows_.TopWindow(), "WNewFeature");
    const TZones& z = Zone(std::stoi(c.zone));
    const std::string picture = windows_.GetProperty("WNewFeature_LFeaturePic", "Picture");
    EXPECT_EQ(picture, c.scaled ? std::string("PictZoneBeforeLevel") : z.Picture);
    EXPECT_EQ(surfaces_.GetSurfaceIndex("PictZoneBeforeLevel") >= 0, c.scaled);
  }
}

}  // namespace
