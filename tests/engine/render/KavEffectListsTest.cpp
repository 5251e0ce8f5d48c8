// The effect store: loading effects and their pictures, picture slots, effect lists
// (their timing rule, removal of finished instances, order, shifting in time), drawing
// of frames, rotated particles and masks, and the drawing interface's effect
// operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/KavRandom.h"
#include "engine/render/FileFolder.h"
#include "engine/render/KavEffectStore.h"
#include "engine/render/KavInterfaceMethods.h"
#include "platform/Paths.h"
#include "tests/engine/render/PictureTestSupport.h"

namespace kav {
namespace {

using test::CapturedLog;
using test::TempFolder;

const std::string kData = std::string(TAVORIN_TEST_DATA_DIR) + "/effects/";

// A surface of one colour, opaque where `alpha` says.
void Solid(TKavSurfaceEngine& e, const std::string& name, int w, int h, std::uint8_t r, std::uint8_t g,
           std::uint8_t b, std::uint8_t alpha = 255) {
  ASSERT_TRUE(e.CreateSurface(name, w, h, "", true, alpha));
  TKavSurface* s = e.GetSurface(name);
  for (std::size_t i = 0; i < s->Pixels.size(); i += 3) {
    s->Pixels[i] = r;
    s->Pixels[i + 1] = g;
    s->Pixels[i + 2] = b;
  }
}

class EffectTest : public ::testing::Test {
 protected:
  EffectTest() {
    engine.InterfaceMethods().DefaultDestination = "MemorySurface";
    engine.CreateSurface("MemorySurface", 32, 32, "", false, 0);
    engine.CreateRotationBuffer(800, 800);
    Solid(engine, "Dot.png", 2, 2, 255, 255, 255);
  }
  bool Load(const std::string& name) { return engine.LoadEffectFromFile(name, kData + name); }
  // "x,y" of every lit pixel of the frame, in reading order.
  std::vector<std::string> Lit() const {
    std::vector<std::string> out;
    const TKavSurface* s = engine.GetSurface("MemorySurface");
    for (int y = 0; y < s->Height; ++y)
      for (int x = 0; x < s->Width; ++x)
        if (s->Row(y)[x * 3] | s->Row(y)[x * 3 + 1] | s->Row(y)[x * 3 + 2])
          out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
  void Clear() { engine.FillSurfaceByValue("MemorySurface", 0); }
  std::size_t Logged(const std::string& text) const { return log.Lines(text).size(); }

  CapturedLog log;
  TKavSurfaceEngine engine;
};

TEST_F(EffectTest, LoadingLogsEachOutcome) {
  EXPECT_TRUE(Load("efDot.xml"));
  EXPECT_FALSE(Load("efDot.xml"));
  EXPECT_FALSE(Load("efBroken.xml"));
  EXPECT_FALSE(Load("efNone.xml"));
  EXPECT_EQ(Logged("TKavSurfaceEngine.LoadEffectFromFile(efDot.xml," + kData + "efDot.xml) - Done"), 1u);
  EXPECT_EQ(Logged("(efDot.xml," + kData + "efDot.xml) - Effect with such name already exists!"), 1u);
  EXPECT_EQ(Logged("(efBroken.xml," + kData + "efBroken.xml) - Error loading file!"), 1u);
  EXPECT_EQ(Logged("(efNone.xml," + kData + "efNone.xml) - File does not exists!"), 1u);
  EXPECT_EQ(engine.EffectCount(), 1);
  EXPECT_GE(engine.GetEffectIndex("efDot.xml"), 0);
  EXPECT_EQ(engine.GetEffectIndex("efBroken.xml"), -1);
  // The running effect points at its own untouched master.
  TKavParticleEffect* running = engine.GetEffect("efDot.xml");
  ASSERT_NE(running, nullptr);
  ASSERT_NE(running->Master, nullptr);
  EXPECT_NE(running->Master, running);
}

TEST_F(EffectTest, LoadsFromTheArchiveAndListsOfNames) {
  TempFolder folder;
  std::string dot;
  ASSERT_TRUE(platform::ReadFile(kData + "efDot.xml", dot));
  TFileFolder archive(folder.Write("game.zxc", test::ArchiveBytes({{"efDot.xml", dot}, {"efBad.xml", "<x/>"}})));
  engine.LoadEffectsFromFileFolder("efDot.xml\r\n\r\nefBad.xml\r\nefGone.xml\r\n", archive);
  EXPECT_EQ(Logged("TKavSurfaceEngine.LoadEffectFromFileFolder(efDot.xml,efDot.xml,..) - Done"), 1u);
  EXPECT_EQ(Logged("(efBad.xml,efBad.xml) - Error loading file!"), 1u);
  EXPECT_EQ(Logged("(efGone.xml,efGone.xml) - File do not exists in folder!"), 1u);
  engine.LoadEffectsFromFiles("efFrames.xml\nefSpin.xml", kData.substr(0, kData.size() - 1));  // no trailing "/"
  EXPECT_EQ(engine.EffectCount(), 3);
}

TEST(PictureSlots, ResolveAsKeyed) {
  struct Case {
    const char* master;
    const char* key;
    const char* value;
    const char* result;  // empty: unchanged
  };
  const Case cases[] = {
      {"%Picture;Coin.png", "Picture", "Heart.png", "Heart.png"},
      {"%Picture;Coin.png", "", "Heart.png", ""},               // no key: nothing changes
      {"%Picture;Coin.png", "Picture1", "Heart.png", ""},       // key not in the text
      {"%Picture1;Coin.png", "Picture", "Heart.png", "Coin.png"},  // key inside another slot: the default
      {"Sparkle.png", "Picture", "Heart.png", ""},
      {"%Picture;Coin.png", "Picture", "a;b.png", "b.png"},     // the value's part after ";"
      {"%Picture;", "Picture", "Heart.png", "Heart.png"},
      {"%Picture;Coin.png", "Picture", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePictureSlot(c.master, c.key, c.value), c.result) << c.master << " " << c.key;
}

TEST_F(EffectTest, PicturesComeFromTheFolderAndSlotsFromKeys) {
  TempFolder folder;
  std::string png;
  ASSERT_TRUE(WritePng(folder.PathOf("Dot.png"), 2, 2, std::vector<std::uint8_t>(12, 200).data(), nullptr));
  TKavSurfaceEngine fresh;
  ASSERT_TRUE(fresh.LoadEffectFromFile("efSlots.xml", kData + "efSlots.xml"));
  ASSERT_TRUE(fresh.LoadEffectFromFile("efFrames.xml", kData + "efFrames.xml"));
  fresh.CreateSurfacesForAllEffectsFromFiles(folder.PathOf(""));
  EXPECT_GE(fresh.GetSurfaceIndex("Dot.png"), 0);  // also the default of the "%Picture;" slot
  EXPECT_EQ(Logged("TKavSurfaceEngine.CreateSurfacesForEffectFromFiles(efFrames.xml," + folder.PathOf("") +
                   ") - File \"" + folder.PathOf("Strip.png") + "\" does not exists!"),
            1u);
  fresh.CreateSurfacesForEffectFromFiles("efNone.xml", folder.PathOf(""));
  EXPECT_EQ(Logged("CreateSurfacesForEffectFromFiles(efNone.xml," + folder.PathOf("") + ") - Effect does not exists!"), 1u);

  fresh.AddEffectList("Coins");
  fresh.AddEffectToList("c1", "Coins", "efSlots.xml", 100, 0, 0);
  fresh.SetResourceForEffectFromList("c1", "Coins", "Picture", "Heart.png");
  const TKavParticleEffect* c1 = fresh.GetEffectFromList("c1", "Coins");
  EXPECT_EQ(c1->GetSystem(0)->Resource(), "Heart.png");
  EXPECT_EQ(c1->GetSystem(1)->Resource(), "Dot.png");
  fresh.SetResourceForEffectFromList("c9", "Coins", "Picture", "Heart.png");
  EXPECT_EQ(Logged("SetResourceForEffectFromList(c9,Coins,Picture,Heart.png) - Effect does not exists in Effect List!"), 1u);
}

TEST_F(EffectTest, ListTimingRule) {
  ASSERT_TRUE(Load("efDot.xml"));
  engine.AddEffectList("Basic");
  engine.AddEffectToList("one", "Basic", "efDot.xml", 1000, 10, 10);
  TKavParticleEffect* one = engine.GetEffectFromList("one", "Basic");
  ASSERT_NE(one, nullptr);
  // At its own start time an instance is neither updated nor drawn.
  engine.UpdateEffectList("Basic", 1000);
  EXPECT_EQ(one->CurrentTime(), 1000u);
  engine.DrawEffectList("Basic", "MemorySurface", 1000, 0, 0);
  EXPECT_TRUE(Lit().empty());
  engine.UpdateEffectList("Basic", 1500);
  EXPECT_EQ(one->CurrentTime(), 1500u);
  engine.DrawEffectList("Basic", "MemorySurface", 1500, 0, 0);
  // Particle at system position (5, 6) + offset (10, 10), a 2 x 2 picture centred on it.
  EXPECT_EQ(Lit(), (std::vector<std::string>{"14,15", "15,15", "14,16", "15,16"}));
  // The one-second lifetime ends at 2000: the next update drops it.
  engine.UpdateEffectList("Basic", 2000);
  EXPECT_EQ(engine.EffectListSize("Basic"), 0);
  engine.DeleteEffectFromList("one", "Basic");
  EXPECT_EQ(Logged("TKavSurfaceEngine.DeleteEffectFromList(one,Basic) - Effect does not exists in Effect List!"), 1u);
}

TEST_F(EffectTest, ListMisuseIsLoggedAndHarmless) {
  ASSERT_TRUE(Load("efDot.xml"));
  engine.AddEffectList("High");
  engine.AddEffectToList("a", "High", "efDot.xml", 0, 1, 1);
  engine.AddEffectList("High");
  EXPECT_EQ(Logged("TKavSurfaceEngine.AddEffectList (High) - List alredy exist"), 1u);
  EXPECT_EQ(engine.EffectListSize("High"), 1);  // the existing list is kept
  engine.AddEffectToList("a", "High", "efDot.xml", 0, 2, 2);
  EXPECT_EQ(engine.GetEffectFromList("a", "High")->OffsetX, 1.0f);  // the first instance stays
  engine.AddEffectToList("b", "High", "efNone.xml", 0, 2, 2);
  engine.AddEffectToList("b", "Low", "efDot.xml", 0, 2, 2);
  engine.UpdateEffectList("Low", 5);
  engine.DrawEffectList("Low", "MemorySurface", 5, 0, 0);
  engine.DrawEffectList("High", "NoSurface", 5, 0, 0);
  engine.SetPositionForEffectFromList("z", "High", 3, 3);
  EXPECT_EQ(Logged("AddEffectToList(a,High,efDot.xml,...) - Effect with such name already exists!"), 1u);
  EXPECT_EQ(Logged("AddEffectToList(b,High,efNone.xml,...) - Effect Template does not exists!"), 1u);
  EXPECT_EQ(Logged("AddEffectToList(b,Low,efDot.xml,...) - Effect List does not exists!"), 1u);
  EXPECT_EQ(Logged("UpdateEffectList(Low,..) - Effect List does not exists!"), 1u);
  EXPECT_EQ(Logged("DrawEffectList(Low,MemorySurface,...) - Effect List does not exists!"), 1u);
  EXPECT_EQ(Logged("DrawEffectList(High,NoSurface,...) - Surface does not exists!"), 1u);
  EXPECT_EQ(Logged("SetPositionForEffectFromList(z,High,...) - Effect does not exists in Effect List!"), 1u);
  engine.DeleteEffectList("High");
  EXPECT_EQ(engine.GetEffectListIndex("High"), -1);
  engine.DeleteEffectList("High");
  EXPECT_EQ(Logged("DeleteEffectList(High) - Effect List does not exists!"), 1u);
}

TEST_F(EffectTest, FinishedInstancesLeaveAndTheRestKeepTheirOrder) {
  ASSERT_TRUE(Load("efDot.xml"));
  engine.AddEffectList("Coins");
  engine.AddEffectList("Other");  // deleting a list moves the last one into its place
  const std::uint32_t starts[] = {100, 900, 200, 800, 300};
  for (int i = 0; i < 5; ++i)
    engine.AddEffectToList("c" + std::to_string(i), "Coins", "efDot.xml", starts[i], i, 0);
  engine.UpdateEffectList("Coins", 1250);  // c0 (100), c2 (200) have lived a second
  ASSERT_EQ(engine.EffectListSize("Coins"), 3);
  for (const char* gone : {"c0", "c2"}) EXPECT_EQ(engine.GetEffectFromList(gone, "Coins"), nullptr);
  for (const char* kept : {"c1", "c3", "c4"}) EXPECT_NE(engine.GetEffectFromList(kept, "Coins"), nullptr) << kept;
  // Drawing order is the order of adding: c1 (x 1), c3 (x 3), c4 (x 4); names still find them.
  EXPECT_EQ(engine.GetEffectFromList("c3", "Coins")->OffsetX, 3.0f);
  engine.DeleteEffectFromList("c1", "Coins");
  engine.SetPositionForEffectFromList("c4", "Coins", 7, 0);
  EXPECT_EQ(engine.GetEffectFromList("c4", "Coins")->OffsetX, 7.0f);
  engine.DeleteEffectList("Coins");
  EXPECT_EQ(engine.GetEffectListIndex("Other"), 0);
}

TEST_F(EffectTest, FramesAreCutFromTheStrip) {
  // 256 x 3 strip of four frames, each frame its own red level.
  ASSERT_TRUE(engine.CreateSurface("Strip.png", 256, 3, "", true, 255));
  TKavSurface* strip = engine.GetSurface("Strip.png");
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 256; ++x) strip->Row(y)[x * 3] = static_cast<std::uint8_t>(10 + 60 * (x / 64));
  ASSERT_TRUE(Load("efFrames.xml"));
  engine.DeleteSurface("MemorySurface");
  engine.CreateSurface("MemorySurface", 80, 8, "", false, 0);
  engine.ReStartEffect("efFrames.xml", 0);  // a loaded effect has no particles until started
  engine.DrawEffect("efFrames.xml", "MemorySurface", 32, 0);
  // Frame 2 is the source (128, 0, 192, 3): 64 wide, centred on x 8 + 32, y 4.
  const TKavSurface* frame = engine.GetSurface("MemorySurface");
  int lit = 0;
  for (int x = 0; x < 80; ++x) {
    const int red = frame->Row(3)[x * 3];
    if (red == 0) continue;
    ++lit;
    EXPECT_EQ(red, 130) << x;  // frame 2 only
  }
  EXPECT_EQ(lit, 64);
  EXPECT_NE(frame->Row(3)[8 * 3], 0);
  EXPECT_EQ(frame->Row(3)[7 * 3], 0);
}

TEST_F(EffectTest, RotatedParticlesDrawOnlyTheirOwnSquare) {
  Solid(engine, "Bar.png", 4, 1, 0, 255, 0);
  ASSERT_TRUE(Load("efSpin.xml"));
  // Something big left over in the work surface from an earlier draw.
  engine.FillAlphaChannelByValue("__Rotation_Buffer@#__", 255);
  engine.FillSurfaceByValue("__Rotation_Buffer@#__", 90);
  engine.ReStartEffect("efSpin.xml", 0);
  engine.DrawEffect("efSpin.xml", "MemorySurface", 0, 0);
  // A 4 x 1 bar doubled and turned a quarter: a 2-wide, 8-tall bar around (16, 16).
  const std::vector<std::string> lit = Lit();
  ASSERT_FALSE(lit.empty());
  for (const std::string& p : lit) {
    const int x = std::stoi(p), y = std::stoi(p.substr(p.find(',') + 1));
    EXPECT_GE(x, 12) << p;
    EXPECT_LE(x, 19) << p;
    EXPECT_GE(y, 10) << p;
    EXPECT_LE(y, 21) << p;
  }
  EXPECT_LE(lit.size(), 24u);
  const TKavSurface* frame = engine.GetSurface("MemorySurface");
  EXPECT_EQ(frame->Row(16)[16 * 3], 0);      // only green
  EXPECT_GT(frame->Row(16)[16 * 3 + 1], 0);
}

TEST_F(EffectTest, MaskModeClipsToTheMask) {
  Solid(engine, "Block.png", 40, 40, 255, 0, 0);
  ASSERT_TRUE(engine.CreateSurface("Mask.png", 4, 4, "", true, 0));
  // Only the mask's left half is opaque.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x)
      for (int k = 0; k < 3; ++k) engine.GetSurface("Mask.png")->Alpha[(y * 4 + x) * 3 + k] = 255;
  ASSERT_TRUE(Load("efMasked.xml"));
  engine.ReStartEffect("efMasked.xml", 0);
  engine.DrawEffect("efMasked.xml", "MemorySurface", 0, 0);
  // The mask sits centred on (8, 8): columns 6 and 7 of rows 6..9 show the block's red.
  EXPECT_EQ(Lit(), (std::vector<std::string>{"6,6", "7,6", "6,7", "7,7", "6,8", "7,8", "6,9", "7,9"}));
  EXPECT_GT(engine.GetSurface("MemorySurface")->Row(7)[6 * 3], 200);
  // The rotation work surface is not touched by masks.
  EXPECT_EQ(engine.GetSurface("__Rotation_Buffer@#__")->Pixels[0], 0);
}

TEST_F(EffectTest, ReStartAndTheDrawingInterface) {
  ASSERT_TRUE(Load("efDot.xml"));
  std::shared_ptr<IKavGraphic> graphic = engine.Renderer();
  EXPECT_FALSE(graphic->UpdateEffect("efDot.xml", 500));
  EXPECT_TRUE(graphic->UpdateEffect("efDot.xml", 1000));  // loaded at 0, one-second lifetime
  graphic->ReStartEffect("efDot.xml", 2000);
  EXPECT_FALSE(engine.IsEffectFinished("efDot.xml"));
  EXPECT_EQ(engine.GetEffect("efDot.xml")->StartTime(), 2000u);
  graphic->DrawEffect("efDot.xml", 1, 1);
  EXPECT_EQ(Lit(), (std::vector<std::string>{"5,6", "6,6", "5,7", "6,7"}));
  graphic->ReStartEffect("", 0);
  engine.ReStartEffect("efNone.xml", 5);
  EXPECT_EQ(Logged("TKavSurfaceEngine.ReStartEffect(efNone.xml,..) - Effect does not exists!"), 1u);
}

// A small scene of the three kinds of drawing, compared with a checked-in hash.
TEST_F(EffectTest, SceneHash) {
  Solid(engine, "Bar.png", 4, 1, 0, 255, 0);
  ASSERT_TRUE(engine.CreateSurface("Strip.png", 16, 2, "", true, 160));
  for (std::size_t i = 0; i < engine.GetSurface("Strip.png")->Pixels.size(); ++i)
    engine.GetSurface("Strip.png")->Pixels[i] = static_cast<std::uint8_t>(i * 37);
  for (const char* name : {"efDot.xml", "efFrames.xml", "efSpin.xml"}) ASSERT_TRUE(Load(name));
  engine.AddEffectList("Scene");
  engine.AddEffectToList("a", "Scene", "efDot.xml", 10, 3, 20);
  engine.AddEffectToList("b", "Scene", "efFrames.xml", 10, 12, 18);
  engine.AddEffectToList("c", "Scene", "efSpin.xml", 10, 2, -4);
  engine.UpdateEffectList("Scene", 40);
  engine.DrawEffectList("Scene", "MemorySurface", 40, 0, 0);
  const TKavSurface* frame = engine.GetSurface("MemorySurface");
  const std::string shot = std::string(TAVORIN_TEST_OUTPUT_DIR) + "/effect-scene.png";
  WritePng(shot, frame->Width, frame->Height, frame->Pixels.data(), nullptr);
  std::uint64_t h = 1469598103934665603ULL;
  for (std::uint8_t b : engine.GetSurface("MemorySurface")->Pixels) h = (h ^ b) * 1099511628211ULL;
  // A white dot, frame 2 of a striped strip, and a green bar stood upright (looked at).
  EXPECT_EQ(h, 515517005353363927ULL) << "picture: " TAVORIN_TEST_OUTPUT_DIR "/effect-scene.png";
}

// ---------------------------------------------------------------------------------
// Shifting a list in time

// Three lists of one effect, made and updated with the same random draws. At `pauseAt`
// the game clock stands still for d ms: "Paused" is shifted by d, "Jumped" is not, and
// both then run at t + d while "Steady" runs on at t as if nothing had happened.
class ShiftTest : public EffectTest {
 protected:
  static constexpr const char* kLists[3] = {"Steady", "Paused", "Jumped"};

  ShiftTest() {
    for (const char* list : kLists) {
      engine.AddEffectList(list);
      engine.CreateSurface(std::string(list) + "Frame", 96, 96, "", false, 0);
    }
  }
  void AddToAll(const std::string& effect, std::uint32_t start) {
    for (const char* list : kLists) {
      RandSeed(12345);
      engine.AddEffectToList("fx", list, effect, start, 10, 8);
    }
  }
  // One frame of a list: updated with the draws of `seed`, then drawn.
  void Frame(const std::string& list, std::uint32_t time, std::uint32_t seed) {
    RandSeed(seed);
    engine.UpdateEffectList(list, time);
    engine.FillSurfaceByValue(list + "Frame", 0);
    engine.DrawEffectList(list, list + "Frame", time, 0, 0);
  }
  const std::vector<std::uint8_t>& Pixels(const std::string& list) const {
    return engine.GetSurface(list + "Frame")->Pixels;
  }
  // Everything a person could tell apart, times taken relative to the effect's start.
  std::string StateOf(const std::string& list) const {
    const TKavParticleEffect* e = engine.GetEffectFromList("fx", list);
    if (e == nullptr) return "gone";
    std::string out = "elapsed " + std::to_string(e->Elapsed()) + (e->Finished ? " finished" : "");
    char number[160];
    for (int s = 0; s < e->SystemCount(); ++s) {
      const TKavParticleSystem& system = *e->GetSystem(s);
      out += " | " + std::to_string(system.ParticleCount()) + ":";
      for (int i = 0; i < system.ParticleCount(); ++i) {
        const TKavParticle& p = *system.GetParticle(i);
        std::snprintf(number, sizeof number, " (%a,%a a%a age %u)", p.Position().x, p.Position().y, p.Alpha(), p.Age());
        out += number;
      }
    }
    return out;
  }
};

TEST_F(ShiftTest, ShiftedListContinuesWhereItStood) {
  struct Case {
    const char* effect;
    std::uint32_t start;
    std::uint32_t pauseAfter;  // ms after the start
    std::int64_t d;
    bool finishes;
  };
  const Case cases[] = {
      {"efShiftBurst.xml", 1000, 450, 700, true},
      {"efShiftBurst.xml", 1000, 1100, 30000, true},  // a long pause late in its life
      {"efShiftBurst.xml", 2147482000, 450, 3000, true},  // start times pass 2^31 (the morphs' int32)
      {"efShiftLoop.xml", 1000, 610, 5000, false},
      {"efShiftLoop.xml", 4000000000u, 2000, 250000000, false},  // high clock, a long pause
      {"efShiftLoop.xml", 1000, 610, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + " start " + std::to_string(c.start) + " d " + std::to_string(c.d));
    for (const char* list : kLists) engine.DeleteEffectFromList("fx", list);
    ASSERT_TRUE(engine.GetEffectIndex(c.effect) >= 0 || Load(c.effect));
    AddToAll(c.effect, c.start);
    const std::uint32_t pauseAt = c.start + c.pauseAfter;
    std::uint32_t seed = 1;
    std::uint32_t t = c.start + 30;
    for (; t <= pauseAt; t += 30, ++seed)
      for (const char* list : kLists) Frame(list, t, seed);
    const auto d = static_cast<std::uint32_t>(c.d);
    engine.ShiftEffectList("Paused", c.d);
    const TKavParticleEffect* paused = engine.GetEffectFromList("fx", "Paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->StartTime(), c.start + d);
    EXPECT_EQ(paused->CurrentTime(), t - 30 + d);
    int lit = 0, jumpedDiffers = 0;
    for (const std::uint32_t end = pauseAt + 2500; t <= end; t += 30, ++seed) {
      Frame("Steady", t, seed);
      Frame("Paused", t + d, seed);
      Frame("Jumped", t + d, seed);
      ASSERT_EQ(StateOf("Paused"), StateOf("Steady")) << "at " << t - c.start << " ms";
      ASSERT_EQ(Pixels("Paused"), Pixels("Steady")) << "at " << t - c.start << " ms";
      lit += Pixels("Steady") != std::vector<std::uint8_t>(Pixels("Steady").size(), 0);
      jumpedDiffers += StateOf("Jumped") != StateOf("Steady");
    }
    EXPECT_GT(lit, 5);  // the frames compared show something
    EXPECT_EQ(engine.EffectListSize("Paused"), c.finishes ? 0 : 1);
    EXPECT_EQ(engine.EffectListSize("Steady"), c.finishes ? 0 : 1);
    // Without the shift the effect jumps by the pause.
    if (c.d != 0) {
      EXPECT_GT(jumpedDiffers, 0);
    } else {
      EXPECT_EQ(jumpedDiffers, 0);
    }
  }
}

TEST_F(ShiftTest, ShiftingBackUndoesAShift) {
  ASSERT_TRUE(Load("efShiftBurst.xml"));
  AddToAll("efShiftBurst.xml", 5000);
  for (std::uint32_t t = 5030, seed = 1; t <= 5600; t += 30, ++seed)
    for (const char* list : {"Steady", "Paused"}) Frame(list, t, seed);
  engine.ShiftEffectList("Paused", 4000);
  engine.ShiftEffectList("Paused", -4000);
  EXPECT_EQ(engine.GetEffectFromList("fx", "Paused")->StartTime(), 5000u);
  for (std::uint32_t t = 5630, seed = 100; t <= 6200; t += 30, ++seed) {
    for (const char* list : {"Steady", "Paused"}) Frame(list, t, seed);
    ASSERT_EQ(StateOf("Paused"), StateOf("Steady")) << t;
  }
}

TEST_F(ShiftTest, MissingListsAndShiftsBeyondTheClockChangeNothing) {
  ASSERT_TRUE(Load("efShiftLoop.xml"));
  AddToAll("efShiftLoop.xml", 1000);
  for (const char* list : {"Steady", "Paused"}) Frame(list, 1300, 7);
  const std::int64_t warningsBefore = log.Warnings();
  const std::int64_t tooFar[] = {4294967296LL, -4294967296LL, INT64_MAX, INT64_MIN};
  for (std::int64_t d : tooFar) engine.ShiftEffectList("Paused", d);
  engine.ShiftEffectList("Nowhere", 500);
  EXPECT_EQ(log.Warnings() - warningsBefore, 5);  // one each (the log sums up a run of repeats)
  EXPECT_TRUE(log.Has("TKavSurfaceEngine.ShiftEffectList(Paused,..) - Shift is out of range!"));
  EXPECT_EQ(Logged("TKavSurfaceEngine.ShiftEffectList(Nowhere,..) - Effect List does not exists!"), 1u);
  EXPECT_EQ(engine.GetEffectFromList("fx", "Paused")->StartTime(), 1000u);
  EXPECT_EQ(engine.GetEffectListIndex("Nowhere"), -1);
  for (const char* list : {"Steady", "Paused"}) Frame(list, 1600, 8);
  EXPECT_EQ(StateOf("Paused"), StateOf("Steady"));
  EXPECT_EQ(Pixels("Paused"), Pixels("Steady"));
  // The largest shifts either way are still taken (modulo 2^32).
  engine.ShiftEffectList("Paused", 4294967295LL);
  EXPECT_EQ(engine.GetEffectFromList("fx", "Paused")->StartTime(), 999u);
  engine.ShiftEffectList("Paused", -4294967295LL);
  EXPECT_EQ(engine.GetEffectFromList("fx", "Paused")->StartTime(), 1000u);
}

}  // namespace
}  // namespace kav
