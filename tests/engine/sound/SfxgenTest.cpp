// The sound generator: note and recipe reading, envelopes, loops that close on
// themselves, and the files the build made from content/sounds: every one decodes,
// is not silent, and every event of "Sounds.xml" finds its file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KavParser.h"
#include "engine/core/KavStrings.h"
#include "engine/sound/KavMixer.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tools/sfxgen/Generator.h"
#include "tools/sfxgen/Mixdown.h"
#include "tools/sfxgen/RecipeParser.h"
#include "tools/sfxgen/Synth.h"

namespace sfxgen {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// ---------------------------------------------------------------------------------
// Notes

TEST(Notes, NamesGiveEqualTemperedFrequencies) {
  // A4 is the 440 Hz reference; C4 lies nine semitones below, 440 × 2^(-9/12) ≈ 261.6256, and C#5
  // four above, 440 × 2^(4/12) ≈ 554.3653.
  EXPECT_DOUBLE_EQ(NoteFrequency("A4"), 440.0);
  EXPECT_NEAR(NoteFrequency("C4"), 261.6256, 1e-3);
  EXPECT_NEAR(NoteFrequency("C#5"), 554.3653, 1e-3);
  // A flat and the sharp of the letter below must give the same pitch.
  EXPECT_DOUBLE_EQ(NoteFrequency("Bb2"), NoteFrequency("A#2"));
  // The octave may be -1: E0 is 20.6017 Hz, and E-1 is an octave lower, which is half of that.
  EXPECT_NEAR(NoteFrequency("E-1"), 20.6017 / 2, 1e-3);
  // Each of these must throw: nothing at all, an unknown letter, no octave, octave 10, the octave
  // before the letter, and an unknown sign after the letter.
  for (const char* bad : {"", "H4", "C", "C10", "4C", "Cx4"}) EXPECT_THROW(NoteFrequency(bad), RecipeError) << bad;
}

TEST(Notes, TokensHoldRestChordAndAccent) {
  // The call uses 0.5 per step, pitch 100 for hits and 12 semitones up, so the tokens fall on
  // these steps: C4 on 0, the rest on 2, the chord on 3 (time 1.5), x! on 6, A4' on 7, X on 8 and
  // o on 9 (time 4.5).
  const auto notes = ParseNotes("C4 - . E4+G4 - - | x! A4' X o", 0.5, 100.0, 12);
  ASSERT_EQ(notes.size(), 7u);
  EXPECT_DOUBLE_EQ(notes[0].time, 0.0);
  EXPECT_DOUBLE_EQ(notes[0].length, 1.0);  // held for one more step
  EXPECT_NEAR(notes[0].freq, NoteFrequency("C5"), 1e-9);  // transposed an octave
  EXPECT_DOUBLE_EQ(notes[1].time, 1.5);  // after the rest
  EXPECT_DOUBLE_EQ(notes[1].length, 1.5);
  EXPECT_DOUBLE_EQ(notes[2].length, 1.5);  // both notes of the chord are held
  EXPECT_NEAR(notes[2].freq, NoteFrequency("G5"), 1e-9);
  EXPECT_DOUBLE_EQ(notes[3].freq, 100.0);  // a hit plays the instrument's own pitch
  EXPECT_DOUBLE_EQ(notes[3].velocity, 1.0);
  EXPECT_DOUBLE_EQ(notes[4].velocity, 0.5);
  EXPECT_DOUBLE_EQ(notes[5].velocity, 1.0);
  EXPECT_DOUBLE_EQ(notes[6].velocity, 0.45);
  EXPECT_DOUBLE_EQ(notes[6].time, 4.5);  // '|' takes no step
  // C4, '-', '.' and E4 each take a step; the bar mark adds none.
  EXPECT_EQ(CountSteps("C4 - . | E4"), 4u);
  // An unknown token makes the whole line fail, even with no transposing.
  EXPECT_THROW(ParseNotes("C4 Q7", 0.5, 100.0, 0), RecipeError);
}

// ---------------------------------------------------------------------------------
// Recipes

struct BadRecipe {
  const char* xml;
  // A piece of text that the RecipeError message must contain.
  const char* says;
};

class RecipeErrors : public ::testing::TestWithParam<BadRecipe> {};

// Parsing and generating both run inside the try, so an error found at either stage counts. A
// recipe that passes both fails the test, and an error of any other type is not caught here.
TEST_P(RecipeErrors, NameWhatIsWrong) {
  try {
    const Recipe r = ParseRecipe(GetParam().xml, {});
    Generate(r, {});
    FAIL() << "accepted " << GetParam().xml;
  } catch (const RecipeError& e) {
    EXPECT_THAT(e.what(), HasSubstr(GetParam().says));
  }
}

// Each case breaks one rule and expects its own message. The last case is XML cut off inside a
// comment, and for it only the word "recipe" is required.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecipeErrors,
    ::testing::Values(
        BadRecipe{"<Sound><Layer Wave=\"sine\" Volume=\"3\"/></Sound>", "unknown attribute Volume"},
        BadRecipe{"<Sound><Layer Decay=\"fast\"/></Sound>", "\"fast\" is no number"},
        BadRecipe{"<Sound><Layer Wave=\"organ\"/></Sound>", "unknown wave"},
        BadRecipe{"<Sound><Layer Freq=\"Q4\"/></Sound>", "is no note"},
        BadRecipe{"<Sound><Layer Unison=\"99\"/></Sound>", "Unison"},
        BadRecipe{"<Sound><Notes Instrument=\"tuba\" Step=\"0.1\">C4</Notes></Sound>", "unknown instrument tuba"},
        BadRecipe{"<Sound Name=\"x\"/>", "needs a Layer or Notes"},
        BadRecipe{"<Sound Peak=\"2\"><Layer/></Sound>", "Peak"},
        BadRecipe{"<Noise/>", "a recipe is a Sound or a Music"},
        BadRecipe{"<Music><Pattern Name=\"A\" Bars=\"1\"/><Song>A B</Song></Music>", "unknown pattern B"},
        BadRecipe{"<Music><Pattern Name=\"A\" Bars=\"1\"/></Music>", "needs a Song"},
        BadRecipe{"<Music><Instrument Name=\"i\"><Layer/></Instrument><Pattern Name=\"A\" Bars=\"1\">"
                  "<Track Instrument=\"i\" Step=\"4\">C4 C4 C4 C4 C4</Track></Pattern><Song>A</Song></Music>",
                  "longer than its 1 bars"},
        BadRecipe{"<Sound><!-- open", "recipe"}));

// The gate at 0.3 is when the note is let go. The level is 0 at the start, 1 when the 0.01 s
// attack ends, near the 0.5 sustain just before the gate, and 0 once the 0.1 s release has run
// out.
TEST(Envelope, RisesHoldsAndReleasesWithoutAJump) {
  Envelope e;
  // The comma operator sets all four fields in one statement.
  e.attack = 0.01, e.decay = 0.2, e.sustain = 0.5, e.release = 0.1;
  const double gate = 0.3;
  EXPECT_DOUBLE_EQ(EnvelopeAt(e, 0.0, gate), 0.0);
  EXPECT_DOUBLE_EQ(EnvelopeAt(e, 0.01, gate), 1.0);
  EXPECT_NEAR(EnvelopeAt(e, 0.29, gate), 0.5, 0.01);
  double previous = EnvelopeAt(e, 0.0, gate);
  // Steps one sample at a time through the attack, the decay, the release at the gate and past its
  // end; any jump of 0.01 or more between neighbouring samples fails.
  for (double t = 1.0 / kRate; t < 0.5; t += 1.0 / kRate) {
    const double v = EnvelopeAt(e, t, gate);
    ASSERT_LT(std::fabs(v - previous), 0.01) << t;
    previous = v;
  }
  EXPECT_EQ(EnvelopeAt(e, gate + 0.1, gate), 0.0);
  // The gate of 0.3 plus the release of 0.1.
  EXPECT_DOUBLE_EQ(NoteLength(e, gate), 0.4);
}

// A loop whose last note rings past the end: folded, the end runs into the start.
TEST(Loops, CloseOnThemselves) {
  // Peak 0.5 fixes the loudest sample. The last note's 0.5 s release runs past the end of the bar,
  // so folding it back leaves sound at frame 0.
  const Recipe r = ParseRecipe(R"(<Music Tempo="120" Loop="True" Reverb="0.3" Delay="0.25" DelayMix="0.3" Peak="0.5">
      <Instrument Name="i"><Layer Wave="saw" Ratio="1" Decay="0.4" Sustain="0.6" Release="0.5"/></Instrument>
      <Pattern Name="A" Bars="1"><Track Instrument="i" Step="4">C4 E4 G4 C5</Track></Pattern>
      <Song>A</Song></Music>)",
                               {});
  const Stereo s = Generate(r, {});
  ASSERT_EQ(s.Frames(), static_cast<std::size_t>(2 * kRate));  // one bar of four beats at 120 bpm
  // Only the left channel is measured.
  float peak = 0.0f, largestStep = 0.0f;
  for (std::size_t i = 0; i < s.Frames(); ++i) {
    peak = std::max(peak, std::fabs(s.l[i]));
    if (i > 0) largestStep = std::max(largestStep, std::fabs(s.l[i] - s.l[i - 1]));
  }
  EXPECT_FLOAT_EQ(peak, 0.5f);
  // The jump from the last sample back to the first must be no larger than the largest step inside
  // the piece.
  EXPECT_LE(std::fabs(s.l.front() - s.l.back()), largestStep);
  EXPECT_GT(std::fabs(s.l.front()), 0.001f);  // the tail of the last note is there
}

TEST(Generator, SameRecipeSameSound) {
  // With a fixed Seed, two runs from separately parsed recipes must give exactly equal left
  // channels.
  const std::string xml = R"(<Sound Seed="4"><Layer Wave="noise" Scatter="20" Span="0.3" Decay="0.02"/></Sound>)";
  const Stereo a = Generate(ParseRecipe(xml, {}), {});
  const Stereo b = Generate(ParseRecipe(xml, {}), {});
  EXPECT_EQ(a.l, b.l);
  EXPECT_GT(a.Frames(), 0u);
}

// ---------------------------------------------------------------------------------
// The game's sounds as the build made them

const fs::path kRecipes = TAVORIN_SOUND_RECIPES;
const fs::path kGame = TAVORIN_GAME_DIR;

// Returns the stems of every entry in the recipe folder of that kind. They are sorted because
// directory order is unspecified and EveryEventHasItsSound binary-searches the list.
std::vector<std::string> RecipeNames(const std::string& kind) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kRecipes / kind)) names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Holds interleaved stereo samples; ok stays false when loading failed, and Decode has already
// reported that failure.
struct Decoded {
  std::vector<float> pcm;
  bool ok = false;
};

// A load failure is recorded as a non-fatal test failure carrying the loader's message.
Decoded Decode(const fs::path& file) {
  Decoded d;
  std::string error;
  auto asset = kav::TKavSoundAsset::Load(kav::test::ReadAll(file.string()), error);
  if (!asset) {
    ADD_FAILURE() << file << ": " << error;
    return d;
  }
  // A streamed asset is read 4096 frames at a time, two floats per frame, until Read returns 0; n
  // frames append 2n floats. Other assets hand over all their PCM at once.
  if (asset->Streamed()) {
    auto reader = asset->OpenReader(false);
    std::vector<float> block(2 * 4096);
    for (std::size_t n; (n = reader->Read(block.data(), 4096)) > 0;) d.pcm.insert(d.pcm.end(), block.begin(), block.begin() + 2 * n);
  } else {
    d.pcm = asset->Pcm();
  }
  d.ok = true;
  return d;
}

class BuiltContent : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltContent, DecodesAndIsNotSilent) {
  const std::string& kind = GetParam();
  // Effects are looked for in Data/Sounds and every other kind in Data/Music.
  const fs::path folder = kGame / "Data" / (kind == "effects" ? "Sounds" : "Music");
  for (const std::string& name : RecipeNames(kind)) {
    const fs::path file = folder / (name + ".ogg");
    // An ASSERT here ends the run for this kind at the first missing file.
    ASSERT_TRUE(fs::exists(file)) << file << " is missing: build the tavorin_sounds target";
    const Decoded d = Decode(file);
    ASSERT_TRUE(d.ok);
    // Floats divided by two channels and then by the mix rate: at a rate of 44100, 88200 floats
    // make one second.
    const double seconds = static_cast<double>(d.pcm.size()) / 2 / kav::kMixRate;
    // Effects must last from 0.05 to 6 s and music from 5 to 41 s. Every file must peak between
    // 0.25 and 0.98 and have an RMS above 0.01.
    EXPECT_GT(seconds, kind == "effects" ? 0.05 : 5.0) << name;
    EXPECT_LT(seconds, kind == "effects" ? 6.0 : 41.0) << name;
    float peak = 0.0f;
    for (float v : d.pcm) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.25f) << name;
    EXPECT_LT(peak, 0.98f) << name;
    EXPECT_GT(kav::test::Rms(d.pcm.data(), d.pcm.size()), 0.01) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BuiltContent, ::testing::Values("effects", "music"));

// Every looping piece ends where it starts: the jump from its last frame to its first
// is no larger than the largest step inside it.
TEST(BuiltContent, LoopingMusicHasNoSeam) {
  for (const std::string& name : RecipeNames("music")) {
    const Recipe r = ParseRecipe(kav::test::ReadAll((kRecipes / "music" / (name + ".xml")).string()),
                                 ParseInstruments(kav::test::ReadAll((kRecipes / "Instruments.xml").string())));
    // Each music recipe is parsed with the shared instruments file only to read its loop flag;
    // pieces that do not loop are skipped.
    if (!r.loop) continue;
    const Decoded d = Decode(kGame / "Data" / "Music" / (name + ".ogg"));
    ASSERT_TRUE(d.ok);
    // At least two frames, so each channel has a first sample, a last sample and one step between
    // samples.
    ASSERT_GE(d.pcm.size(), 4u);
    for (int c = 0; c < 2; ++c) {
      float largest = 0.0f;
      // Starting at 2 + c and stepping by 2 stays within channel c, comparing each sample with the
      // one a frame earlier.
      for (std::size_t i = 2 + c; i < d.pcm.size(); i += 2) largest = std::max(largest, std::fabs(d.pcm[i] - d.pcm[i - 2]));
      // pcm[c] is channel c of the first frame, and size - 2 + c is the same channel of the last
      // frame.
      EXPECT_LE(std::fabs(d.pcm[static_cast<std::size_t>(c)] - d.pcm[d.pcm.size() - 2 + c]), largest) << name;
    }
  }
}

// Every file an event names (each variant too) is made by a recipe, and no two
// outputs share a name whatever the case.
TEST(BuiltContent, EveryEventHasItsSound) {
  kav::TKavParser doc;
  ASSERT_TRUE(doc.LoadFromString(kav::test::ReadAll((kRecipes / "Sounds.xml").string())));
  const auto effects = RecipeNames("effects");
  std::vector<std::string> lower;
  for (const auto& kind : {"effects", "music"})
    for (const std::string& n : RecipeNames(kind)) lower.push_back(kav::LowerCaseAscii(n));
  std::sort(lower.begin(), lower.end());
  // Names of both kinds are lowercased and sorted, so "Coin" and "coin" would land side by side
  // and adjacent_find would find them.
  EXPECT_EQ(std::adjacent_find(lower.begin(), lower.end()), lower.end());
  const kav::TKavXMLTag* root = doc.GetTag(0);
  ASSERT_NE(root, nullptr);
  EXPECT_GE(root->Tags.size(), 30u);
  for (const auto& event : root->Tags) {
    const std::string text = kav::TrimCopy(event->Text);
    ASSERT_TRUE(text.ends_with(".ogg")) << event->Name;
    const std::string stem = text.substr(0, text.size() - 4);
    // With no VerCount the count is 0. With VerCount 3 and the text "Step.ogg", the effects Step1,
    // Step2 and Step3 are needed; with 0, only "Step". Names are looked up among effects only.
    const int variants = kav::StrToIntDef(event->GetAttributeByName("VerCount") ? event->GetAttributeByName("VerCount")->Value : "0", 0);
    for (int v = variants > 0 ? 1 : 0; v <= variants; ++v) {
      const std::string name = variants > 0 ? stem + std::to_string(v) : stem;
      EXPECT_TRUE(std::binary_search(effects.begin(), effects.end(), name)) << event->Name << " needs " << name;
    }
    // Every attribute of an event, not only VerCount, must parse as an integer.
    for (const auto& a : event->Attributes) EXPECT_TRUE(kav::ParseInt(a.Value).has_value()) << event->Name << " " << a.Name;
  }
  for (const char* needed : {"Click", "Coin", "PersonCash", "DoorOpen", "SofitOn"}) EXPECT_NE(root->GetTagByName(needed), nullptr) << needed;
}

}  // namespace
}  // namespace sfxgen
