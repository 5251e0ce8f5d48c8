// The game's own windows with its fonts and pictures, in every language: every caption
// fits its label, and so do the texts the game copies into the play windows (customer
// descriptions, new features); and the play windows are drawn as the game fills them,
// one PNG each, into the test output folder for looking at them.
//
// A caption fits when the label's word wrapping never has to cut a word (a word wider
// than the label is cut inside it) and, when it takes more than one line, its lines
// stand inside the label's height.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/KavStrings.h"
#include "engine/core/KavUnicode.h"
#include "engine/render/KavFontEngine.h"
#include "engine/render/KavInterfaceMethods.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/render/PngWriter.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavLabel.h"
#include "tests/engine/ui/UiFixtureFont.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace kav::test {
namespace {

namespace fs = std::filesystem;

// ---- The fit of a caption ---------------------------------------------------------------

// The caption as the lines would give it back: runs of blanks made one space.
std::u16string Collapsed(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    const bool blank = c == u' ' || c == u'\r' || c == u'\n' || c == u'\t';
    if (!blank)
      out.push_back(c);
    else if (!out.empty() && out.back() != u' ')
      out.push_back(u' ');
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

// Why the label's caption does not fit, or nothing when it does (or has no caption or
// no font to measure with).
std::optional<std::string> Overflow(const TKavLabel& label) {
  const TKavFont* font = label.Font();
  if (font == nullptr || Collapsed(label.Caption16).empty()) return std::nullopt;
  const std::string where = label.GetName() + " \"" + label.GetCaption() + "\": ";
  if (label.TextBlocks.empty()) return where + "not laid out (the label has no size)";
  std::u16string joined;
  for (const TKavTextBlock& b : label.TextBlocks) joined += (joined.empty() ? u"" : u" ") + b.Text;
  if (joined != Collapsed(label.Caption16))
    return where + "a word is wider than the label (" + IntToStr(label.GetWidth()) + " pixels)";
  const int lines = static_cast<int>(label.TextBlocks.size());
  const int height = lines * font->Height + (lines - 1) * label.GetLineSpace();
  if (lines > 1 && height > label.GetHeight())
    return where + IntToStr(lines) + " lines take " + IntToStr(height) + " pixels, the label is " +
           IntToStr(label.GetHeight()) + " high";
  return std::nullopt;
}

std::vector<std::string> Overflows(const TKavInterfaceEngine& ui) {
  std::vector<std::string> out;
  for (const auto& object : ui.Objects())
    if (const auto* label = dynamic_cast<const TKavLabel*>(object.get()))
      if (const auto why = Overflow(*label)) out.push_back(*why);
  return out;
}

// A fixture font (every character 12 pixels, lines 14 high) and labels that show each
// way a caption can fail to fit, next to ones that fit.
TEST(GameWindows, TheFitCheckFindsCutWordsAndLinesBeyondTheHeight) {
  TKavSurfaceEngine surfaces;
  TKavFontEngine fonts;
  fonts.Renderer = surfaces.Renderer();
  MakeFixtureFont(surfaces, fonts, "Fixture", "Fixture.png");
  TKavInterfaceEngine ui;
  ui.Renderer = surfaces.Renderer();
  ui.FontEngine = &fonts;
  auto label = [](const std::string& name, int w, int h, const std::string& caption, int lineSpace = 0) {
    return Obj("TKavLabel", name, "WTest",
               {{"Width", IntToStr(w)}, {"Height", IntToStr(h)}, {"FontName", "Fixture"}, {"Caption", caption},
                {"LineSpace", IntToStr(lineSpace)}, {"Visible", "False"}});
  };
  TKavMemoryStream stream;
  stream.Bytes = Interface(Obj("TKavForm", "WTest", "", {{"Width", "400"}, {"Height", "300"}}) +
                           label("WTest_LOneLine", 60, 14, "Goal") +            // 48 wide
                           label("WTest_LTaller", 60, 10, "Goal") +             // one line may stand out
                           label("WTest_LTwoLines", 60, 28, "Goal  Goal") +     // 14 + 14
                           label("WTest_LLineSpace", 60, 30, "Goal Goal", 3) +  // 14 + 3 + 14 = 31
                           label("WTest_LThreeLines", 60, 28, "Goal Goal Goal") +
                           label("WTest_LLongWord", 60, 100, "Expertenziel") +  // 144 wide
                           label("WTest_LNoCaption", 10, 10, "   "));
  ASSERT_TRUE(ui.LoadFromStream(stream));
  const std::vector<std::string> expected = {
      "WTest_LLineSpace \"Goal Goal\": 2 lines take 31 pixels, the label is 30 high",
      "WTest_LThreeLines \"Goal Goal Goal\": 3 lines take 42 pixels, the label is 28 high",
      "WTest_LLongWord \"Expertenziel\": a word is wider than the label (60 pixels)",
  };
  EXPECT_EQ(Overflows(ui), expected);
}

// ---- The game's windows -----------------------------------------------------------------

const fs::path kGame = TAVORIN_GAME_DIR;
const fs::path kOutput = fs::path(TAVORIN_TEST_OUTPUT_DIR) / "windows";

std::map<std::string, fs::path> FilesByLowerName(const fs::path& folder) {
  std::map<std::string, fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file()) files.emplace(LowerCaseAscii(entry.path().filename().string()), entry.path());
  return files;
}

std::vector<fs::path> LanguageFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(TAVORIN_BIN_DIR) / "lng", ec))
    if (entry.path().extension() == ".lng") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The interface of the game folder with its fonts and every picture it names (and the
// extra pictures the game puts into the play windows), drawn by the real surface
// engine into an 800 x 600 frame.
class GameUi {
 public:
  bool Load(const std::vector<std::string>& extraPictures) {
    files_ = FilesByLowerName(kGame);
    surfaces.InterfaceMethods().DefaultDestination = "MemorySurface";
    surfaces.CreateSurface("MemorySurface", 800, 600, "", false, 0);
    fonts.Renderer = surfaces.Renderer();
    ui.Renderer = surfaces.Renderer();
    ui.FontEngine = &fonts;
    const fs::path* li = Find("Tavorin.li");
    if (li == nullptr || !ui.LoadFromFile(li->string())) return false;
    for (const std::string& font : NonBlankLines(ui.GetFontList()))
      if (const fs::path* xml = Find(font + ".xml"))
        if (fonts.LoadFromFile(xml->string()))
          if (const fs::path* sheet = Find(font + ".png"))
            surfaces.CreateSurfaceFromFile(font + ".png", sheet->string());
    std::vector<std::string> pictures = NonBlankLines(ui.GetPictureList());
    pictures.insert(pictures.end(), extraPictures.begin(), extraPictures.end());
    for (const std::string& picture : pictures)
      if (const fs::path* file = Find(picture)) surfaces.CreateSurfaceFromFile(picture, file->string());
    ui.RecalcForms();
    return true;
  }

  void Set(const std::string& object, const std::string& property, const std::string& value) {
    ASSERT_TRUE(ui.SetObjectProperty(object, property, value)) << object << "." << property;
  }
  std::string Caption(const std::string& object) const { return ValueToText(ui.GetObjectValue(object, "Caption")); }
  const TKavLabel* Label(const std::string& name) const { return ui.GetObjectAs<TKavLabel>(name); }

  // A window effect and its pictures, when the game folder holds them.
  void LoadEffect(const std::string& name) {
    const fs::path* file = Find(name);
    if (file == nullptr || !surfaces.LoadEffectFromFile(name, file->string())) return;
    for (const char* folder : {"Effects", "Fishes", "Title", "Dialogs", "Interface"})
      if (const fs::path dir = kGame / "Data" / "Pictures" / folder; fs::is_directory(dir))
        surfaces.CreateSurfacesForEffectFromFiles(name, dir.string() + "/");
  }

  // The windows over the agency (or a dark frame), `settle` ms of frames after they
  // opened (for their effects), written as `name`.png below `folder`.
  void Snapshot(const fs::path& folder, const std::string& name, const std::vector<std::string>& windows,
                int settle = 0) {
    surfaces.FillSurfaceByValue("MemorySurface", 24);
    if (surfaces.GetSurfaceIndex("West_Back.jpg") >= 0) surfaces.Draw("West_Back.jpg", "MemorySurface", 0, 0);
    ui.HideModalList();
    for (const std::string& w : windows) ui.ShowModal(w);
    ui.UpDateObjects(tick_ += 10);
    for (int ms = 0; ms < settle; ms += 20) ui.UpDateObjects(tick_ += 20);  // frame by frame
    ui.Draw();
    fs::create_directories(folder);
    const TKavSurface* frame = surfaces.GetSurface("MemorySurface");
    ASSERT_NE(frame, nullptr);
    const fs::path path = folder / (name + ".png");
    std::string error;
    EXPECT_TRUE(WritePng(path.string(), frame->Width, frame->Height, frame->Pixels.data(), nullptr, &error)) << error;
    ui.HideModalList();
  }

  TKavSurfaceEngine surfaces;
  TKavFontEngine fonts;
  TKavInterfaceEngine ui;

 private:
  const fs::path* Find(const std::string& name) const {
    const auto found = files_.find(LowerCaseAscii(name));
    return found == files_.end() ? nullptr : &found->second;
  }

  std::map<std::string, fs::path> files_;
  std::int64_t tick_ = 1000000;
};

const std::vector<std::string> kCustomers = {"Men1", "Girl1", "Girl2", "Men2"};
const std::vector<std::string> kFilms = {"Pirates", "Comedy", "Tale", "Fantastic", "Sport", "Maya"};

// The pictures the game puts on the choice windows' widgets, as far as the snapshots show
// them.
const std::vector<std::string> kSelectPictures = {
    "Inky_3.png",          "Inky_7.png",          "Inky_9.png",          "Inky_12.png",
    "Inky_15.png",         "GoodChoice.png",      "BadChoice.png",       "oscillogramma2.png",
    "oscillogramma3.png",  "oscillogramma4.png",  "PhotoFrame1.png",     "PhotoFrame3.png",
    "PhotoFrame5.png"};

// The names of the labels on a page, in order.
std::vector<std::string> LabelsOf(const TKavInterfaceEngine& ui, const std::string& page) {
  std::vector<std::string> out;
  for (const auto& object : ui.Objects())
    if (object->ParentName == page && dynamic_cast<const TKavLabel*>(object.get()) != nullptr)
      out.push_back(object->GetName());
  return out;
}

class GameWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGame / "Data" / "Scripts" / "Tavorin.li"))
      GTEST_SKIP() << "the game folder " << kGame << " holds no Tavorin.li yet";
    std::vector<std::string> extra = {"West_Back.jpg", "West_Armchair.png"};
    for (const std::string& c : kCustomers) extra.push_back(c + ".png");
    extra.insert(extra.end(), kSelectPictures.begin(), kSelectPictures.end());
    ASSERT_TRUE(game_.Load(extra));
    game_.LoadEffect("efAboutCustomerStars.xml");
    languages_ = LanguageFiles();
    ASSERT_FALSE(languages_.empty()) << "no language files beside the executable";
  }

  // Runs `check` with each language applied (English repeats the interface's own
  // captions: the build holds them equal).
  template <class F>
  void InEveryLanguage(F check) {
    for (const fs::path& file : languages_) {
      ASSERT_TRUE(game_.ui.LoadModificator(file.string())) << file;
      check(file.stem().string());
      game_.ui.RestoreModifications();
    }
  }

  // The game's copy of a text into a label, and the fit of the result.
  void CopyAndCheck(const std::string& from, const std::string& into, const std::string& language) {
    const TKavLabel* label = game_.Label(into);
    ASSERT_NE(label, nullptr) << into;
    game_.Set(into, "Caption", game_.Caption(from));
    if (const auto why = Overflow(*label))
      ADD_FAILURE() << language << ": " << *why << " (from " << from << ")";
  }

  GameUi game_;
  std::vector<fs::path> languages_;
};

TEST_F(GameWindowsTest, EveryCaptionFitsItsLabelInEveryLanguage) {
  InEveryLanguage([&](const std::string& language) {
    for (const std::string& why : Overflows(game_.ui)) ADD_FAILURE() << language << ": " << why;
  });
}

TEST_F(GameWindowsTest, TheTextsTheGameCopiesIntoThePlayWindowsFit) {
  const std::vector<std::string> zones = LabelsOf(game_.ui, "WResource_TFZones");
  ASSERT_FALSE(zones.empty());
  InEveryLanguage([&](const std::string& language) {
    for (const std::string& c : kCustomers)
      CopyAndCheck("WResource_TFCustomers_L" + c, "WAboutCustomer_LCustomerDescription", language);
    for (const std::string& z : zones) CopyAndCheck(z, "WNewFeature_LFeatureDescription", language);
  });
}

// The play windows as the game fills them, in every language, for looking at.
TEST_F(GameWindowsTest, PlayWindowsSnapshots) {
  InEveryLanguage([&](const std::string& language) {
    const fs::path folder = kOutput / language;
    const std::string p = "WGame_TFStandart";
    game_.Set(p, "Visible", "True");
    game_.Set(p + "_LGoalCount", "Caption", "12");
    game_.Set(p + "_LExGoalCount", "Caption", "18");
    game_.Set(p + "_LCurrentCashCount", "Caption", "7");
    game_.Snapshot(folder, "WGame", {"WGame"});
    game_.Set(p + "_LGoal", "Visible", "False");
    game_.Set(p + "_LExGoal", "Visible", "True");
    game_.Set(p + "_LCurrentCashCount", "Caption", "14");
    game_.Snapshot(folder, "WGame-expert", {"WGame"});
    game_.Set(p + "_LGoal", "Visible", "True");
    game_.Set(p + "_LExGoal", "Visible", "False");
    game_.Set("WGame_TFUltimate", "Visible", "True");
    game_.Set("WGame_TFUltimate_LGoalCount", "Caption", "40");
    game_.Set("WGame_TFUltimate_LRevenueCount", "Caption", "23");
    game_.Snapshot(folder, "WGame-ultimate", {"WGame"});
    game_.Set(p, "Visible", "True");

    game_.Set("WBeforeLevel_LGoalCount", "Caption", "12");
    game_.Set("WBeforeLevel_LExGoalCount", "Caption", "18");
    game_.Snapshot(folder, "WBeforeLevel", {"WGame", "WBeforeLevel"});
    for (const std::string& film : kFilms) {
      game_.Set("WBeforeMovie_TF" + film, "Visible", "True");
      game_.Snapshot(folder, "WBeforeMovie-" + film, {"WGame", "WBeforeMovie"});
    }
    for (const std::string& c : kCustomers) {
      for (const char* property : {"Picture", "MouseOverPicture", "MouseDownPicture"})
        game_.Set("WAboutCustomer_LCustomerPic", property, c + ".png");
      game_.Set("WAboutCustomer_LCustomerDescription", "Caption", game_.Caption("WResource_TFCustomers_L" + c));
      const bool man = c.find("Men") != std::string::npos;
      game_.Set("WAboutCustomer_LNewActor", "Visible", man ? "True" : "False");
      game_.Set("WAboutCustomer_LNewActress", "Visible", man ? "False" : "True");
      game_.Snapshot(folder, "WAboutCustomer-" + c, {"WGame", "WAboutCustomer"});
    }
    game_.Set("WAboutCustomer_LNewActor", "Visible", "False");
    game_.Set("WAboutCustomer_LNewActress", "Visible", "False");
    game_.Set("WAboutCustomer_LSuperStar", "Visible", "True");
    game_.Set("WAboutCustomer_IEStars", "Visible", "True");
    game_.Snapshot(folder, "WAboutCustomer-SuperStar", {"WGame", "WAboutCustomer"}, 900);
    game_.Set("WAboutCustomer_LSuperStar", "Visible", "False");
    game_.Set("WAboutCustomer_IEStars", "Visible", "False");

    for (const char* property : {"Picture", "MouseOverPicture", "MouseDownPicture"})
      game_.Set("WNewFeature_LFeaturePic", property, "West_Armchair.png");
    game_.Set("WNewFeature_LFeatureDescription", "Caption", game_.Caption("WResource_TFZones_LArmchair"));
    game_.Snapshot(folder, "WNewFeature", {"WGame", "WNewFeature"});
  });
  std::cout << "Snapshots of the play windows: " << kOutput << "\n";
}

// The windows that end a day, in every language: each opens over the play panel and
// draws its own panel; the invoice while it counts (the five-hearts row done, the next
// one under way, no prize lit yet) and once it has counted (totals, the prizes lit or
// dimmed, the first day's arrow and hint), game over with its numbers, and the notice.
TEST_F(GameWindowsTest, DayEndWindowsSnapshots) {
  struct Row {
    int hearts;
    const char* customers;
    const char* money;
  };
  const Row rows[] = {{5, "8", "4000"}, {4, "3", "1200"}, {3, "2", "500"}, {2, "1", "100"}, {1, "0", "0"}};
  const int prizes[] = {1, 2, 3, 4, 5, 6, 8};
  const std::map<int, bool> lit = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {6, false}, {8, true}};
  const std::string w = "WLevelComplete";
  // The window's own picture and the first row's hearts are drawn: the corner of the
  // paper is ivory, and a pixel of the five hearts is ruby.
  auto pixel = [&](int x, int y) {
    const TKavSurface* frame = game_.surfaces.GetSurface("MemorySurface");
    const std::size_t at = (static_cast<std::size_t>(y) * frame->Width + x) * 3;
    return std::array<int, 3>{frame->Pixels[at], frame->Pixels[at + 1], frame->Pixels[at + 2]};
  };
  // The window itself, not its opening (which the game's effect draws instead for half
  // a second).
  game_.Set(w, "OpeningEffectName", "");
  InEveryLanguage([&](const std::string& language) {
    const fs::path folder = kOutput / language;
    for (const char* count : {"LHired", "LCash"})
      for (const Row& r : rows) game_.Set(w + "_" + count + IntToStr(r.hearts), "Caption", "");
    game_.Set(w + "_LHiredValue", "Caption", "");
    game_.Set(w + "_LTotalMoneyCount", "Caption", "");
    for (int p : prizes) game_.Set(w + "_LPrize" + IntToStr(p), "PictureAlpha", "40");
    game_.Set(w + "_LHired5", "Caption", "8");
    game_.Set(w + "_LCash5", "Caption", "4000");
    game_.Set(w + "_LHired4", "Caption", "2");
    game_.Set(w + "_LCash4", "Caption", "800");
    game_.Snapshot(folder, "WLevelComplete-counting", {"WGame", w});

    for (const Row& r : rows) {
      game_.Set(w + "_LHired" + IntToStr(r.hearts), "Caption", r.customers);
      game_.Set(w + "_LCash" + IntToStr(r.hearts), "Caption", r.money);
    }
    game_.Set(w + "_LHiredValue", "Caption", "14");
    game_.Set(w + "_LTotalMoneyCount", "Caption", "5800");
    for (int p : prizes) game_.Set(w + "_LPrize" + IntToStr(p), "PictureAlpha", lit.at(p) ? "255" : "40");
    game_.Set(w + "_Label30", "Visible", "True");
    game_.Set(w + "_ELInvoiceHint", "Visible", "True");
    game_.Snapshot(folder, "WLevelComplete", {"WGame", w});
    const std::array<int, 3> paper = pixel(100 + 300, 50 + 300), heart = pixel(100 + 66 + 8, 50 + 111 + 10);
    EXPECT_GT(paper[0] + paper[1] + paper[2], 3 * 200) << language << ": the invoice's paper is not drawn";
    EXPECT_GT(heart[0], heart[1] + 60) << language << ": the five hearts of the first row are not drawn";
    game_.Set(w + "_Label30", "Visible", "False");
    game_.Set(w + "_ELInvoiceHint", "Visible", "False");

    game_.Set("WGameOver_LRevenueCount", "Caption", "0");
    game_.Set("WGameOver_LGoalCount", "Caption", "5");
    game_.Set("WGameOver_LExGoalCount", "Caption", "8");
    game_.Snapshot(folder, "WGameOver", {"WGame", "WGameOver"});
    game_.Snapshot(folder, "WComingSoon", {"WComingSoon"});
  });
  std::cout << "Snapshots of the day's end: " << kOutput << "\n";
}

// The choice windows over the agency, in every language, as the game fills them (the
// pictures it puts on the widgets as far as the game folder holds them), each at its own
// place without its opening.
TEST_F(GameWindowsTest, SelectWindowsSnapshots) {
  const std::vector<std::string> windows = {"WSelectRole",  "WSelectRoleSmall", "WSelectKamera",
                                            "WSelectSound", "WSelectPhoto",     "WSelectBurger"};
  for (const std::string& w : windows) game_.Set(w, "OpeningEffectName", "");
  auto picture = [&](const std::string& widget, const std::string& name) {
    for (const char* property : {"Picture", "MouseOverPicture", "MouseDownPicture"}) game_.Set(widget, property, name);
  };
  const std::vector<std::string> faces = {"Inky_3.png", "Inky_7.png", "Inky_9.png", "Inky_12.png", "Inky_15.png"};
  for (const std::string w : {"WSelectRole", "WSelectRoleSmall"}) {
    for (int n = 1; n <= 5; ++n) {
      picture(w + "_BSelect" + IntToStr(n), faces[n - 1]);
      game_.Set(w + "_BSelect" + IntToStr(n), "Visible", "True");
    }
    game_.Set(w + "_LFrame", "Left", IntToStr(45 + 75 - 3));
    game_.Set(w + "_LFrame", "Visible", "True");
    game_.Set(w + "_LIndicator", "Left", "135");
    game_.Set(w + "_LIndicator", "Visible", "True");
  }
  game_.Set("WSelectRoleSmall_LIndicator", "Picture", "BadChoice.png");
  game_.Set("WSelectKamera_LChromaInd", "Picture", "GoodChoice.png");
  game_.Set("WSelectKamera_LSharpInd", "Picture", "BadChoice.png");
  game_.Set("WSelectKamera_BOK", "Visible", "True");
  game_.Set("WSelectSound_LLeft", "Picture", "oscillogramma3.png");
  game_.Set("WSelectSound_LCenter", "Picture", "oscillogramma2.png");
  game_.Set("WSelectSound_LRight", "Picture", "oscillogramma4.png");
  game_.Set("WSelectSound_LIndicator", "Left", "224");
  game_.Set("WSelectSound_LIndicator", "Visible", "True");
  game_.Set("WSelectSound_BOK", "Visible", "True");
  for (int n : {1, 2, 3})
    game_.Set("WSelectPhoto_LFrame" + IntToStr(n), "Picture", "PhotoFrame" + IntToStr(2 * n - 1) + ".png");
  game_.Set("WSelectPhoto_BOK", "Enabled", "True");
  // Each window is drawn centred with its own face: its title plaque, left of the caption
  // and 33 pixels below the window's top, is ruby.
  auto plaqueIsRuby = [&](const std::string& w) {
    const TKavSurface* frame = game_.surfaces.GetSurface("MemorySurface");
    const TKavForm* form = game_.ui.GetObjectAs<TKavForm>(w);
    const int left = (800 - form->GetWidth()) / 2 + game_.Label(w + "_LTitle")->GetLeft() + 8;
    const int top = (600 - form->GetHeight()) / 2 + 33;
    const std::size_t at = (static_cast<std::size_t>(top) * frame->Width + left) * 3;
    return frame->Pixels[at] > frame->Pixels[at + 1] + 60;
  };
  InEveryLanguage([&](const std::string& language) {
    for (const std::string& w : windows) {
      game_.Snapshot(kOutput / language, w, {"WGame", w});
      EXPECT_TRUE(plaqueIsRuby(w)) << language << ": " << w << " is not drawn at the centre with its face";
    }
  });
  std::cout << "Snapshots of the choice windows: " << kOutput << "\n";
}

}  // namespace
}  // namespace kav::test
