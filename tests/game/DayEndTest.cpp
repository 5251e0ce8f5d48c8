// The result of a working day: the goals and awards during play, the floating
// amounts, closing time, the invoice, and leaving the invoice or game over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavSurfaceEngine.h"
#include "tests/game/ServingFixture.h"

namespace {

using serve_test::ServingDay;
using serve_test::Tick;

// An effect of `seconds` whose one particle moves from its origin 70 px up and is
// fully visible (or has no particle with `particles` 0).
std::string MovingEffect(const char* seconds, int particles = 1) {
  // The same seconds string is both the effect's lifetime and the time at which the path reaches
  // (0,-70). The particle therefore rises steadily 70 px over its whole life at full alpha, then
  // holds there. The particles argument sets the InitParticles count.
  return std::string("<ParticleEffect Name=\"Move\" Lifetime=\"") + seconds +
         "\">"
         "<Functions><Function Name=\"Up\" Dim=\"2\" Type=\"piecewise\"><Script>Path (0,0) -- \"" +
         seconds +
         "\" (0,-70); Ending Stop (0,-70);</Script></Function>"
         "<Function Name=\"On\" Dim=\"1\" Type=\"piecewise\"><Script>Path (1) -- \"1\" (1); Ending Stop "
         "(1);</Script></Function></Functions>"
         "<Morphs><Morph Name=\"Float\" Dim=\"2\"><Functions><Function Name=\"Up\"/></Functions></Morph>"
         "<Morph Name=\"Keep\" Dim=\"1\"><Functions><Function Name=\"On\"/></Functions></Morph></Morphs>"
         "<Particles><Particle Name=\"Dot\"><Parameter Name=\"Position\" Dim=\"2\" Morph=\"Float\"/>"
         "<Parameter Name=\"Alpha\" Dim=\"1\" Morph=\"Keep\"/></Particle></Particles>"
         "<ParticleSystems><ParticleSystem Name=\"Dot\" Template=\"Dot\"><InitParticles>" +
         std::to_string(particles) + "</InitParticles></ParticleSystem></ParticleSystems></ParticleEffect>";
}

using day_test::TMemoryPlayer;

class DayEnd : public ServingDay {
 protected:
  // One CountUp call as the invoice made it: the widget, the range counted, when counting starts,
  // how long it runs and the sound played.
  struct TCount {
    std::string Widget;
    std::int64_t From, To, Start, Duration;
    std::string Sound;
  };

  // The goal effect lasts 2 s, the five others 1 s and the money effect 1.6 s; later tests count
  // frames against these lengths.
  void SetUp() override {
    const std::string goal = folder_.Write("Data/Effects/efGoal.xml", MovingEffect("2"));
    const std::string shortOne = folder_.Write("Data/Effects/efShort.xml", MovingEffect("1"));
    const std::string money = folder_.Write("Data/Effects/efMoney.xml", MovingEffect("1.6"));
    EXPECT_TRUE(surfaces_.LoadEffectFromFile("efGoal.xml", goal));
    for (const char* name : {"efExGoal.xml", "efClosed.xml", "efCup.xml", "efInvoiceExpert.xml", "efVIPFlash.xml"})
      EXPECT_TRUE(surfaces_.LoadEffectFromFile(name, shortOne));
    // MoneyParticles is virtual and is called from SetUp, after construction, so a derived
    // fixture's override takes effect here. With 0, the money effect is loaded with no particle.
    EXPECT_TRUE(surfaces_.LoadEffectFromFile(
        "efCustomerMoney.xml",
        MoneyParticles() == 0 ? folder_.Write("Data/Effects/efNone.xml", MovingEffect("1.6", 0)) : money));
    // Digits of different widths, so that a wrong order or a missing gap shows.
    for (int d = 0; d <= 9; ++d) MakePicture("CashDigit" + std::to_string(d) + ".png", 10 + d, 20);
    // Digit d is 10 + d px wide, the dollar 12 px and the plus 14 px, so a composed amount's width
    // tells exactly which pictures were used.
    MakePicture("CashDigitDollar.png", 12, 20);
    MakePicture("CashDigitPlus.png", 14, 20);
    // The hooks only record what happens: count-ups in call order, the number of stops, and a
    // return to the title that sets the state to Title.
    services_.CountUp = [this](const std::string& w, std::int64_t from, std::int64_t to, std::int64_t start,
                               std::int64_t duration, const std::string& sound) {
      counts_.push_back({w, from, to, start, duration, sound});
    };
    services_.StopCounting = [this] { ++stops_; };
    services_.Player = &player_;
    services_.BackToTitle = [this] {
      ++titles_;
      game_.State = TGameState::Title;
    };
  }

  virtual int MoneyParticles() const { return 1; }
  void MakePicture(const std::string& name, int w, int h) {
    ASSERT_TRUE(surfaces_.CreateSurface(name, w, h, "", true, 255));
    surfaces_.FillSurfaceByValue(name, 200);
  }
  // A frame of play as the play screen runs it: the level's effect lists, then the tick.
  void PlayFrame(Tick step = 20) {
    // Time moves before the effects and the tick, and the effect lists get the same now_ as the
    // game, so effect ages and the game's stored times stay on one clock.
    now_ += step;
    for (const char* list : TGame::kLevelEffectLists)
      if (surfaces_.GetEffectListIndex(list) >= 0) surfaces_.UpdateEffectList(list, static_cast<std::uint32_t>(now_));
    game_.TickGame(now_);
  }
  void PlayFor(Tick ms) {
    // The end is fixed once and 20 ms frames run until now_ reaches it, so a span that is not a
    // multiple of 20 runs a little past its end.
    for (const Tick end = now_ + ms; now_ < end;) PlayFrame();
  }
  void Pay(std::int32_t amount = 100) {
    ++game_.Served;
    game_.AddMoney(amount);
  }
  bool Running(const char* effect, const char* list = "Coins") {
    return surfaces_.GetEffectFromList(effect, list) != nullptr;
  }
  std::string Prop(const std::string& w, const std::string& p) { return windows_.GetProperty(w, p); }
  // The agency empty and closed, the clock run out.
  void RunOutTheDay() {
    // Moving the start back by a whole day lets the next frame see no time left without waiting
    // the day out.
    game_.LevelStart -= game_.DayLength;
    PlayFrame();
  }
  // Through closing time to the invoice, with nobody left inside.
  void ToTheInvoice() {
    // Clearing the customers lets the day end at closing; the 2100 ms cover the two seconds before
    // the invoice opens.
    game_.Pers.clear();
    RunOutTheDay();
    PlayFor(2100);
  }

  std::vector<TCount> counts_;
  int stops_ = 0, titles_ = 0;
  TMemoryPlayer player_;
};

// ---- Goals and awards during play

TEST_F(DayEnd, AwardThreeComesWithTheCustomerAtOneAndAFifthOfTheExpertGoalRounded) {
  struct Case {
    std::int32_t exGoal, at;
  };
  ASSERT_TRUE(Open());
  // The award comes at ExGoal × 1.2 rounded: 10 → 12, 12 → 14.4 → 14, 13 → 15.6 → 16. The goal of
  // 100 keeps the ordinary goal out of reach for all 20 payments.
  for (const Case c : {Case{10, 12}, Case{12, 14}, Case{13, 16}}) {
    SCOPED_TRACE("ExGoal " + std::to_string(c.exGoal));
    game_.Level.ExGoal = c.exGoal;
    game_.Level.Goal = 100;
    game_.Served = 0;
    // Caps and marks are reset per case so an award won in an earlier case cannot stand in for
    // this one.
    game_.Caps.assign(9, 0);
    game_.AwardMarks.fill(0);
    ForgetLog();
    for (std::int32_t s = 1; s <= 20; ++s) {
      Pay();
      EXPECT_EQ(game_.Caps[3], s >= c.at ? 1 : 0) << "payment " << s;
    }
    EXPECT_EQ(game_.AwardMarks[3], 1);
    // Paying on past the threshold must not raise the cup again: one cup effect per case.
    EXPECT_EQ(Hints("TGame.CreateCupEffect"), std::vector<std::string>{"TGame.CreateCupEffect(3)"});
  }
}

TEST_F(DayEnd, TheGoalIsCelebratedOnceAndThePanelSwitchesToTheExpertGoal) {
  ASSERT_TRUE(Open());
  // After four payments the goal label still shows. The fifth payment reaches the scene's goal,
  // and the sixth checks that the goal's sound is not played again.
  for (int i = 0; i < 4; ++i) Pay(150);
  EXPECT_EQ(Prop("WGame_TFStandart_LGoal", "Visible"), "True");
  Pay(150);
  EXPECT_EQ(Hints("TGame.AddMoney (150) Served=5").back(), "TGame.AddMoney (150) Served=5 goal");
  EXPECT_TRUE(Running("efGoal.xml"));
  EXPECT_EQ(Prop("WGame_TFStandart_LGoal", "Visible"), "False");
  EXPECT_EQ(Prop("WGame_TFStandart_LExGoal", "Visible"), "True");
  EXPECT_EQ(Prop("WGame_TFStandart_LCurrentCashCount", "Caption"), "5");
  Pay(150);
  EXPECT_EQ(sound_.Count("GoalRiached"), 1);
  EXPECT_EQ(game_.LevelMoney, 6 * 150);
}

TEST_F(DayEnd, TheExpertGoalWaitsForTheGoalsEffectToEndAlsoAcrossAPause) {
  ASSERT_TRUE(Open());
  game_.Level.Goal = 5;
  game_.Level.ExGoal = 6;
  // The fifth payment starts the 2 s goal effect. 500 ms later the sixth reaches the expert goal,
  // which must wait until the goal effect ends.
  for (int i = 0; i < 5; ++i) Pay();
  PlayFor(500);
  Pay();
  EXPECT_EQ(Hints("TGame.AddMoney (100) Served=6").back(), "TGame.AddMoney (100) Served=6 expert");
  EXPECT_TRUE(game_.ExGoalPending);
  EXPECT_FALSE(Running("efExGoal.xml"));
  EXPECT_EQ(sound_.Count("ExGoalRiached"), 0);
  // A long pause: the goal's effect stands still with the level.
  game_.StopTimers(now_);
  // The pause shifts the effect's start along with the level, so after it 1.5 s of the goal effect
  // still remain.
  now_ += 60000;
  game_.ReInitTimers(now_);
  // After 1000 ms, 1.5 s of the 2 s effect have run and the expert goal still waits. The next 700
  // ms pass the end, and the expert effect and its sound come once.
  PlayFor(1000);
  EXPECT_TRUE(game_.ExGoalPending);
  EXPECT_EQ(sound_.Count("ExGoalRiached"), 0);
  PlayFor(700);
  EXPECT_FALSE(game_.ExGoalPending);
  EXPECT_TRUE(Running("efExGoal.xml"));
  EXPECT_EQ(sound_.Count("ExGoalRiached"), 1);
}

TEST_F(DayEnd, ACupWithoutItsEntryInTheCupListRisesWithoutAPictureAndOneWarning) {
  ASSERT_TRUE(Open());
  // Only entries 0 to 2 exist, and only entry 2 has a picture.
  game_.Cups.resize(3);
  game_.Cups[2].Picture = "Cup2.png";
  game_.CreateCupEffect(2);
  EXPECT_EQ(surfaces_.EffectListSize("Coins"), 1);
  EXPECT_TRUE(Lines('W').empty());
  // Cup 7 lies outside the list, yet its effect still rises into the Coins list, with one warning
  // written.
  game_.CreateCupEffect(7);
  EXPECT_EQ(surfaces_.EffectListSize("Coins"), 2);
  EXPECT_EQ(Lines('W').size(), 1u);
  EXPECT_EQ(Hints("TGame.CreateCupEffect").size(), 2u);
  EXPECT_EQ(sound_.Count("ItemInShopShow"), 2);
}

// ---- The floating amounts

TEST_F(DayEnd, AnAmountIsComposedFromTheDigitPicturesAndFloatsUpWithItsEffect) {
  ASSERT_TRUE(Open());
  game_.CreateMoneyEffect(150, 12, 300, 400);
  ASSERT_EQ(game_.MoneyEffects.size(), 1u);
  const TGame::TMoneyEffect& m = game_.MoneyEffects[0];
  // $ 1 5 0, 10 px, +, 10 px, $ 1 2
  EXPECT_EQ(m.Width, 12 + 11 + 15 + 10 + 10 + 14 + 10 + 12 + 11 + 12);
  // The widths add up to 117 px, and the height is the pictures' 20.
  EXPECT_EQ(m.Height, 20);
  EXPECT_EQ(m.Surface, "Money0");
  EXPECT_EQ(m.EffectName, "efMoney0");
  int w = 0, h = 0;
  surfaces_.GetSurfaceSize("Money0", w, h);
  EXPECT_EQ(w, m.Width);
  // Without a tip: the bill only.
  game_.CreateMoneyEffect(7, 0, 300, 400);
  // Without a tip only the dollar and the 7 are drawn, 12 + 17 = 29 px, and the second record
  // takes the next index in its names.
  EXPECT_EQ(game_.MoneyEffects[1].Width, 12 + 17);
  EXPECT_EQ(game_.MoneyEffects[1].EffectName, "efMoney1");
  // Drawn where the particle is: the origin moves up with the effect.
  ASSERT_TRUE(surfaces_.CreateSurface("Target", 800, 600, "", false, 0));
  // At 800 ms the 1.6 s money effect is halfway, so its 70 px rise has carried the amount 35 px
  // up. The starting point is dark, and a pixel 5 px below the new top is lit.
  PlayFor(800);
  game_.DrawMoneyEffect("Target");
  const kav::TKavSurface* t = surfaces_.GetSurface("Target");
  // Pixels holds three bytes per pixel, and only the first byte of each is read.
  auto lit = [t](int x, int y) { return t->Pixels[(static_cast<std::size_t>(y) * t->Width + x) * 3] != 0; };
  EXPECT_FALSE(lit(300, 400));
  EXPECT_TRUE(lit(300, 400 - 35 + 5));
}

// A customer paying at the right edge of the screen: the whole amount stays on it.
TEST_F(DayEnd, AnAmountNearTheScreensEdgeIsMovedInSoThatTheTipShows) {
  ASSERT_TRUE(Open());
  struct Case {
    std::int32_t x, left;
  };
  // The screen is 800 px wide. An amount at 708 would end at 825, so it moves to 800 − 117 = 683;
  // one at −30 starts at 0; one at 300 fits and stays.
  for (const Case c : {Case{300, 300}, Case{708, 800 - 117}, Case{-30, 0}}) {
    SCOPED_TRACE("x " + std::to_string(c.x));
    // The list is rebuilt so that the efMoney0 found below is this case's effect.
    surfaces_.DeleteEffectList("Coins");
    surfaces_.AddEffectList("Coins");
    game_.CreateMoneyEffect(150, 12, c.x, 400);  // 117 pixels wide
    const kav::TKavParticleEffect* e = surfaces_.GetEffectFromList("efMoney0", "Coins");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->OffsetX, c.left);
  }
}

TEST_F(DayEnd, FloatedAwayAmountsAreUsedAgainSoThatRecordsAndSurfacesDoNotGrow) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(surfaces_.CreateSurface("Target", 800, 600, "", false, 0));
  const int surfacesBefore = surfaces_.SurfaceCount();
  // A new amount every 400 ms against a 1.6 s effect keeps four in flight. The limit of six
  // records and six extra surfaces shows that ended records are reused rather than made anew each
  // time.
  for (int i = 0; i < 100; ++i) {
    game_.CreateMoneyEffect(100 + i, i % 3, 300, 400);
    PlayFor(400);  // four on the way at a time
    game_.DrawMoneyEffect("Target");
  }
  EXPECT_LE(game_.MoneyEffects.size(), 6u);
  EXPECT_LE(surfaces_.SurfaceCount(), surfacesBefore + 6);
  // After 2 s with no new amounts, all of them have floated away and every record is back on the
  // free list.
  PlayFor(2000);
  game_.DrawMoneyEffect("Target");
  EXPECT_TRUE(game_.ActiveMoney.empty());
  EXPECT_EQ(game_.FreeMoney.size(), game_.MoneyEffects.size());
  // A new level frees every record with its surface.
  game_.EndLevel();
  // Ending the level gives back every amount surface, so the count returns to its value before the
  // first payment.
  EXPECT_EQ(surfaces_.SurfaceCount(), surfacesBefore);
}

class MoneyWithoutParticle : public DayEnd {
 protected:
  int MoneyParticles() const override { return 0; }
};

// Without the digit pictures the amounts cannot be shown: one warning, not one per payment.
TEST_F(DayEnd, MissingDigitPicturesAreSaidOnceAndNothingIsShown) {
  ASSERT_TRUE(Open());
  // All twelve pictures are deleted, so neither payment can be composed.
  for (int d = 0; d <= 9; ++d) surfaces_.DeleteSurface("CashDigit" + std::to_string(d) + ".png");
  surfaces_.DeleteSurface("CashDigitDollar.png");
  surfaces_.DeleteSurface("CashDigitPlus.png");
  game_.CreateMoneyEffect(150, 12, 300, 400);
  game_.CreateMoneyEffect(90, 0, 300, 400);
  EXPECT_TRUE(game_.MoneyEffects.empty());
  EXPECT_EQ(surfaces_.EffectListSize("Coins"), 0);
  // Two payments produce a single warning: the missing pictures are reported only once.
  EXPECT_EQ(Lines('W').size(), 1u);
}

TEST_F(MoneyWithoutParticle, AnAmountWhoseEffectHasNoParticleIsSkippedForTheFrame) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(surfaces_.CreateSurface("Target", 800, 600, "", false, 0));
  // This fixture loads the money effect without a particle, so drawing must skip the amount rather
  // than log an error.
  game_.CreateMoneyEffect(100, 0, 300, 400);
  game_.DrawMoneyEffect("Target");
  EXPECT_TRUE(Lines('E').empty());
}

// ---- Closing time

TEST_F(DayEnd, WhenTheClockRunsOutTheAgencyClosesOnceAndTheClockShowsIt) {
  ASSERT_TRUE(Open());
  // The seated customer keeps the agency busy after closing.
  const std::int32_t seated = Seat("Men1", 101, ztKabinka);
  RunOutTheDay();
  // Within 200 ms of the clock running out, the agency closes exactly once: one hint, one closing
  // sound and the closed effect in the High list.
  PlayFor(200);
  EXPECT_TRUE(game_.Closed);
  EXPECT_EQ(Hints("TGame.CheckEndLevel - closed").size(), 1u);
  EXPECT_EQ(sound_.Count("ShopClose"), 1);
  EXPECT_TRUE(Running("efClosed.xml", "High"));
  EXPECT_EQ(game_.ClockIndex(), 11);
  // Somebody is still inside: the day goes on.
  EXPECT_EQ(game_.Ending, 0);
  EXPECT_EQ(game_.State, TGameState::GamePlay);
  EXPECT_EQ(P(seated).Graph, 1);
}

TEST_F(DayEnd, TheDayEndsOnlyWhenNobodyIsInsideOrOnTheWayIn) {
  ASSERT_TRUE(Open());
  game_.Served = game_.Level.Goal;
  const std::int32_t walking = Seat("Men1", 101, ztKabinka);
  // Graph 0 with the entrance state is a customer still walking in, who must hold the day open
  // just like one already inside.
  P(walking).Graph = 0;
  P(walking).State = kStEntrance;
  RunOutTheDay();
  PlayFor(100);
  EXPECT_EQ(game_.Ending, 0);
  // Once the agency is empty, the next frame completes the day, once.
  game_.Pers.clear();
  PlayFrame();
  EXPECT_EQ(Hints("TGame.CreateCompleteEffect - Done").size(), 1u);
  EXPECT_EQ(sound_.Count("LevelComplete"), 1);
  EXPECT_EQ(game_.Ending, 1);
  // The invoice comes two seconds later, while the play screen is on top.
  PlayFor(1900);
  // After 1900 ms the invoice has not come; 200 ms more take play past the two seconds.
  EXPECT_EQ(game_.State, TGameState::GamePlay);
  PlayFor(200);
  EXPECT_EQ(game_.State, TGameState::Complete);
  EXPECT_EQ(windows_.TopWindow(), "WLevelComplete");
  EXPECT_EQ(Hints("TGame.CreateCompleteEffect").size(), 1u);
}

TEST_F(DayEnd, AMissedGoalLosesOnlyOnceTheDayIsThirtySecondsOld) {
  ASSERT_TRUE(Open());
  // One customer short of the goal, with a 10 s day already spent, so the first frame closes the
  // agency.
  game_.Served = game_.Level.Goal - 1;
  game_.DayLength = 10000;
  game_.LevelStart = now_ - 10000;
  PlayFrame();
  ASSERT_TRUE(game_.Closed);
  // By now the day is about 29 s old (10 020 + 19 000 ms) and no loss is scheduled; the next
  // second takes it past 30 s.
  PlayFor(19000);
  EXPECT_EQ(game_.LoseAt, 0);
  EXPECT_TRUE(Hints("TGame.CreateLoseLevelEvent").empty());
  PlayFor(1000);
  EXPECT_EQ(Hints("TGame.CreateLoseLevelEvent - Done").size(), 1u);
  EXPECT_EQ(sound_.Count("LevelFaled"), 1);
  EXPECT_EQ(Prop("WGameOver_LRevenueCount", "Caption"), std::to_string(game_.Level.Goal - 1));
  EXPECT_EQ(Prop("WGameOver_LGoalCount", "Caption"), std::to_string(game_.Level.Goal));
  EXPECT_EQ(Prop("WGameOver_LExGoalCount", "Caption"), std::to_string(game_.Level.ExGoal));
  // The game-over state follows the lose event after more than 400 ms and within 600 ms of play.
  PlayFor(400);
  EXPECT_NE(game_.State, TGameState::Lose);
  PlayFor(200);
  EXPECT_EQ(game_.State, TGameState::Lose);
  EXPECT_EQ(windows_.TimesShown("WGameOver"), 1);
}

// ---- The invoice

TEST_F(DayEnd, TheInvoiceCountsTheRowsUpHalfASecondApartAndPaysByHearts) {
  ASSERT_TRUE(Open());
  game_.HeartHistogram = {0, 1, 0, 2, 0, 3};  // bills collected play no part
  game_.Served = 6;
  game_.LevelMoney = 12345;
  game_.Level.ExGoal = 8;
  ToTheInvoice();
  // The index is the number of hearts, so 1, 2 and 3 customers left with 1, 3 and 5 hearts: 50 +
  // 500 + 1500 = 2050, which replaces the 12345 collected in bills.
  const std::int32_t total = 1 * 50 + 2 * 250 + 3 * 500;
  EXPECT_EQ(game_.LevelMoney, total);
  EXPECT_EQ(Prop("WLevelComplete_LTotalMoneyCount", "Caption"), std::to_string(total));
  EXPECT_EQ(Hints("TGame.CreateCompleteLevelEvent"),
            std::vector<std::string>{"TGame.CreateCompleteLevelEvent - Done Money=" + std::to_string(total)});
  EXPECT_EQ(Prop("WLevelComplete", "OpeningEffectName"), "efOpen2.xml");
  // Five rows, from 5 hearts down to 1, each with three counts: customers, cash and the running
  // customer total.
  ASSERT_EQ(counts_.size(), 15u);
  const std::int64_t start = counts_[0].Start;
  std::int64_t counted = 0;
  // The running total goes 0→3, 3→3, 3→5, 5→5, 5→6 across the rows; each row starts 500 ms after
  // the one before and lasts 500 ms.
  for (int h = 5, row = 0; h >= 1; --h, ++row) {
    SCOPED_TRACE("hearts " + std::to_string(h));
    const TCount* c = &counts_[static_cast<std::size_t>(row) * 3];
    const std::int64_t customers = game_.HeartHistogram[static_cast<std::size_t>(h)];
    EXPECT_EQ(c[0].Widget, "WLevelComplete_LHired" + std::to_string(h));
    EXPECT_EQ(c[0].To, customers);  // a row with nobody still counts, to 0
    EXPECT_EQ(c[1].Widget, "WLevelComplete_LCash" + std::to_string(h));
    EXPECT_EQ(c[1].To, customers * TGame::InvoicePrice(h));
    EXPECT_EQ(c[2].Widget, "WLevelComplete_LHiredValue");
    EXPECT_EQ(c[2].From, counted);
    EXPECT_EQ(c[2].To, counted + customers);
    EXPECT_EQ(c[2].Sound, "Click");
    counted += customers;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c[k].Duration, 500);
      EXPECT_EQ(c[k].Start - start, 500 * row);
    }
  }
  // Below the expert goal: no stamp.
  EXPECT_FALSE(Running("efInvoiceExpert.xml", "High"));
}

TEST_F(DayEnd, ThePrizesOfTheDayLightUpAndALevelNeverEarnsBothHappinessAwards) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> payments;  // hearts when paying, at arrival
    bool prize1, prize2;
  };
  // Prize 2 needs every payer to leave happier than they arrived. Prize 1 needs nobody less happy
  // without everyone being happier. A single less happy payer loses both, so the two prizes are
  // never lit together.
  const Case cases[] = {
      {"all left happier", {{5, 4}, {4, 3}}, false, true},
      {"all as they came", {{5, 5}, {3, 3}}, true, false},
      {"one left less happy", {{5, 5}, {2, 3}}, false, false},
      {"one happier, one as it came", {{5, 4}, {3, 3}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open());
    game_.Caps.assign(9, 0);
    for (const auto& [hearts, arrival] : c.payments) {
      const std::int32_t i = Seat("Men1", 15, ztKassa, hearts);
      P(i).HeartsAtArrival = arrival;
      P(i).Bill = 100;
      P(i).State = kStCashDesk;
      // Payment runs at the cash desk, so both the hearts at paying and the hearts at arrival are
      // taken into account.
      game_.Payment(i, true, now_);
    }
    game_.Served = game_.Level.Goal;
    ToTheInvoice();
    EXPECT_EQ(game_.Caps[0], c.prize1 ? 1 : 0);
    EXPECT_EQ(game_.Caps[1], c.prize2 ? 1 : 0);
    EXPECT_EQ(Prop("WLevelComplete_LPrize1", "PictureAlpha"), c.prize1 ? "255" : "40");
    EXPECT_EQ(Prop("WLevelComplete_LPrize2", "PictureAlpha"), c.prize2 ? "255" : "40");
    // Every other prize stays dim, at alpha 40.
    for (const char* other : {"LPrize3", "LPrize4", "LPrize5", "LPrize6", "LPrize8"})
      EXPECT_EQ(Prop(std::string("WLevelComplete_") + other, "PictureAlpha"), "40") << other;
  }
}

TEST_F(DayEnd, TheMoneyMilestoneMarksItsAwardWhenTheTotalPassesAHundredThousand) {
  ASSERT_TRUE(Open());
  game_.Caps.assign(9, 0);
  // 99 800 plus the 500 from one five-heart customer makes 100 300, past the milestone.
  game_.TotalCoins = 99800;
  game_.HeartHistogram[5] = 1;
  game_.Served = game_.Level.Goal;
  ToTheInvoice();
  EXPECT_EQ(game_.Caps[2], 1);
  EXPECT_EQ(game_.AwardMarks[2], 1);
}

TEST_F(DayEnd, AnExpertDayStampsTheInvoiceAndLightsTheFlash) {
  ASSERT_TRUE(Open());
  game_.Served = game_.Level.ExGoal;
  game_.HeartHistogram[5] = game_.Level.ExGoal;
  ToTheInvoice();
  // The expert stamp and the flash both go into the High list.
  EXPECT_EQ(surfaces_.EffectListSize("High") >= 2, true);
  EXPECT_NE(surfaces_.GetEffectFromList("efFlash_Ex", "High"), nullptr);
  EXPECT_NE(surfaces_.GetEffectFromList("efInvoiceExpert.xml", "High"), nullptr);
  EXPECT_EQ(surfaces_.EffectListSize("Coins"), 0);  // emptied for the invoice
  EXPECT_EQ(Prop("WLevelComplete_ELInvoiceHint", "Visible"), "True");  // episode 1, its first level
}

// The agency under the invoice stands still: it is drawn once, kept, and given back
// when the next level starts, while the effects above the windows go on.
TEST_F(DayEnd, TheEndedDayIsDrawnOnceUnderTheInvoiceAndFreedByTheNextLevel) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(surfaces_.CreateSurface("MemorySurface", 800, 600, "", false, 0));
  game_.Served = game_.Level.Goal;
  ToTheInvoice();
  const int before = surfaces_.SurfaceCount();
  // The first draw keeps the ended agency in one new surface.
  game_.DrawResultScreen();
  ASSERT_GE(surfaces_.GetSurfaceIndex(TGame::kResultScene), 0);
  EXPECT_EQ(surfaces_.SurfaceCount(), before + 1);
  // The kept agency comes back even when the background changes under it.
  const kav::TKavSurface* frame = surfaces_.GetSurface("MemorySurface");
  const std::vector<std::uint8_t> first = frame->Pixels;
  // A change to the background must not show: the second draw copies the kept picture back and
  // makes no new surface.
  surfaces_.FillSurfaceByValue("BackGround", 77);
  game_.DrawResultScreen();
  EXPECT_EQ(surfaces_.GetSurface("MemorySurface")->Pixels, first);
  EXPECT_EQ(surfaces_.SurfaceCount(), before + 1);
  // Ending the level frees the kept surface.
  game_.EndLevel();
  EXPECT_LT(surfaces_.GetSurfaceIndex(TGame::kResultScene), 0);
}

// ---- The day's length after losses and wins

TEST_F(DayEnd, LossGrowsTwentyPerLostDayAndShrinksWithEveryWinNeverBelowZeroOrPastAThousand) {
  ASSERT_TRUE(Open());
  player_.Stored.Upgrades = serve_test::kOwned;
  // Each lost day adds 20 to the stored loss (20, 40, 60), which stretches the day to 1.6 times
  // the level time.
  for (int lost = 1; lost <= 3; ++lost) {
    game_.CreateLoseLevelEvent();
    PlayFor(600);
    ASSERT_EQ(game_.State, TGameState::Lose);
    game_.GameOverOk();
    ServingDay::ShapeTypes();
    EXPECT_EQ(player_.Stored.Loss, 20 * lost);
  }
  EXPECT_EQ(game_.Loss, 60);
  EXPECT_EQ(game_.DayLength, TGame::DayLengthFor(game_.Level.LevelTime, 60));
  EXPECT_EQ(game_.DayLength, static_cast<std::int32_t>(std::nearbyint(1.6 * game_.Level.LevelTime)) * 1000);
  struct Step {
    bool expert;
    std::int32_t loss;
  };
  game_.Loss = 60;
  // Starting from 60, an expert win takes off 20 and a plain win 10: 60 → 40 → 30 → 10 → 0, and
  // later wins stay at 0.
  for (const Step s : {Step{true, 40}, Step{false, 30}, Step{true, 10}, Step{true, 0}, Step{false, 0}}) {
    game_.State = TGameState::GamePlay;
    game_.Served = s.expert ? game_.Level.ExGoal : game_.Level.Goal;
    game_.CreateCompleteLevelEvent();
    EXPECT_EQ(game_.Loss, s.loss);
  }
  EXPECT_EQ(TGame::ClampLoss(5000), 1000);
  EXPECT_EQ(TGame::ClampLoss(-20), 0);
  // 995 + 20 = 1015, which is held at 1000.
  player_.Stored.Loss = 995;
  game_.State = TGameState::GamePlay;
  game_.CreateLoseLevelEvent();
  PlayFor(600);
  game_.GameOverOk();
  EXPECT_EQ(player_.Stored.Loss, 1000);
}

// ---- Leaving the invoice

class LeavingTheInvoice : public DayEnd {
 protected:
  // Wins level `level` (0-based) of the two-level agency at the expert goal.
  void WinLevel(int level, bool needUpgrade = false, const std::string& miniGame = "") {
    ASSERT_TRUE(Open(serve_test::kOwned, level));
    // When the goals' window opens before the day, play is begun by hand so that the day runs.
    if (game_.State == TGameState::Menu) game_.BeginPlay();  // the goals' window before the day
    game_.CurrentLevel = level;
    game_.Level.NeedUpgrade = needUpgrade;
    game_.Level.MiniGame = miniGame;
    game_.Served = game_.Level.ExGoal;
    game_.HeartHistogram[5] = game_.Level.ExGoal;
    ToTheInvoice();
    ASSERT_EQ(game_.State, TGameState::Complete);
    // The log is emptied so later hint checks see only what the OK does.
    ForgetLog();
  }
};

TEST_F(LeavingTheInvoice, BanksTheDayAndOpensTheMap) {
  WinLevel(0);
  game_.TotalCoins = 1000;
  game_.CurrentCoins = 300;
  game_.PersCount = 4;
  // The day's money and served count are read before the OK banks them.
  const std::int32_t money = game_.LevelMoney, served = game_.Served;
  game_.LevelCompleteOk();
  ASSERT_EQ(player_.Saves.size(), 1u);
  const TMemoryPlayer::TSaved& saved = player_.Saves[0];
  EXPECT_EQ(saved.Episode, 1);
  // The saved level is the next one, index 1, which the hint shows as 1-2.
  EXPECT_EQ(saved.Level, 1);
  EXPECT_EQ(saved.Total, 1000 + money);
  EXPECT_EQ(saved.Coins, 300 + money);
  EXPECT_EQ(saved.PersCount, 4 + served);
  ASSERT_GE(saved.Levels.size(), 1u);
  EXPECT_EQ(saved.Levels[0], 1);
  EXPECT_EQ(Hints("TKavGameEngine.WLevelComplete_BOk_MouseUp - saved").front(),
            "TKavGameEngine.WLevelComplete_BOk_MouseUp - saved 1-2");
  // The map of the episodes opens with its story page; the next day starts from there.
  EXPECT_EQ(game_.State, TGameState::Map);
  EXPECT_EQ(windows_.TopWindow(), "WMap");
  EXPECT_EQ(windows_.GetProperty("WMap_TFStory", "Visible"), "True");
  EXPECT_TRUE(Hints("TGame.StartLevel").empty());
  EXPECT_EQ(windows_.TimesShown("WComingSoon"), 0);
}

// The last level of an episode rolls over to the next episode's first before the save,
// whatever comes after it: the skills window for a level that needs it (back to the map
// after the award), else the map; a level's hidden-object scene is named as not in this
// version and the day goes on as if it had none.
TEST_F(LeavingTheInvoice, TheLastLevelOfAnEpisodeRollsOverBeforeTheSave) {
  struct Case {
    const char* name;
    bool needUpgrade;
    const char* miniGame;
    const char* window;
    TGameState state;
  };
  // Every case saves episode 2, level 0; only the window after the save differs.
  for (const Case c : {Case{"plain", false, "", "WMap", TGameState::Map},
                       Case{"skills", true, "", "WSkillsUpgrade", TGameState::Upgrade},
                       Case{"mini-game", false, "Scene1", "WMap", TGameState::Map}}) {
    SCOPED_TRACE(c.name);
    player_.Saves.clear();
    titles_ = 0;
    WinLevel(1, c.needUpgrade, c.miniGame);
    game_.LevelCompleteOk();
    ASSERT_EQ(player_.Saves.size(), 1u);
    EXPECT_EQ(player_.Saves[0].Episode, 2);
    EXPECT_EQ(player_.Saves[0].Level, 0);
    EXPECT_EQ(Hints("TKavGameEngine.WLevelComplete_BOk_MouseUp - the hidden-object scene").size(),
              *c.miniGame ? 1u : 0u);
    EXPECT_EQ(game_.State, c.state);
    EXPECT_EQ(windows_.TopWindow(), c.window);
    // The skills window remembers to return to the map after the award.
    if (c.needUpgrade) {
      EXPECT_EQ(game_.ReturnMarker, TGame::kReturnMapAfterLevel);
    }
    EXPECT_EQ(titles_, 0);
    EXPECT_EQ(windows_.TimesShown("WComingSoon"), 0) << "the map's Play tells of the next episode";
    // The small agency's game folder has no map pictures: only their lines are allowed.
    for (const std::string& l : Lines('E')) {
      if (l.find("LoadSurfFromFileOrFileFolder") == std::string::npos) ADD_FAILURE() << l;
    }
  }
}

TEST_F(LeavingTheInvoice, ASecondOkOrOneOutsideTheInvoiceDoesNothing) {
  WinLevel(0);
  // The second OK finds the invoice gone and must neither save again nor show the map a second
  // time.
  game_.LevelCompleteOk();
  game_.LevelCompleteOk();
  EXPECT_EQ(player_.Saves.size(), 1u);
  EXPECT_EQ(windows_.TimesShown("WMap"), 1);
  // Game over's OK outside game over, too.
  game_.GameOverOk();
  EXPECT_EQ(player_.Saves.size(), 1u);
}

TEST_F(LeavingTheInvoice, GameOverReloadsThePlayerAndStartsTheSameLevelWithALongerDay) {
  ASSERT_TRUE(Open(serve_test::kOwned, 1));
  player_.Stored.Level = 1;
  player_.Stored.Total = 777;
  player_.Stored.Upgrades = serve_test::kOwned;
  game_.TotalCoins = 5;  // changes of the lost day are not kept
  game_.CreateLoseLevelEvent();
  PlayFor(600);
  ASSERT_EQ(game_.State, TGameState::Lose);
  game_.GameOverOk();
  // The lost day's coins are dropped and the stored 777 is loaded back. The loss rises to 20, and
  // exactly one save is written.
  EXPECT_EQ(game_.TotalCoins, 777);
  EXPECT_EQ(game_.Loss, 20);
  EXPECT_EQ(player_.Saves.size(), 1u);
  EXPECT_EQ(game_.LevelIndex, 1);
  EXPECT_EQ(Hints("TGame.StartLevel (1-2)").size(), 1u);
  EXPECT_NE(game_.State, TGameState::Shop) << "episode 1's first two levels start at once";
  // Any later level goes through the shop first.
  ASSERT_TRUE(Open(serve_test::kOwned, 1));
  // With episode 2 stored, the restart goes through the shop and does not start the level yet.
  player_.Stored.Episode = 2;
  game_.CreateLoseLevelEvent();
  PlayFor(600);
  ASSERT_EQ(game_.State, TGameState::Lose);
  ForgetLog();
  game_.GameOverOk();
  EXPECT_EQ(game_.State, TGameState::Shop);
  EXPECT_EQ(windows_.TopWindow(), "WShopUpgrade");
  EXPECT_TRUE(Hints("TGame.StartLevel").empty());
}

}  // namespace
