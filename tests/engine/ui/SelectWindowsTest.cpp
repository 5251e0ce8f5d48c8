// The choice windows of the agency and their effects, from the built game folder: each
// window is in the interface file with every widget the game looks up, a hidden widget
// waits hidden, every handler is the mouse-up script of its own widget, only OK answers
// Enter and nothing answers Escape; every effect the windows fly with loads and moves
// its picture along the path "FPath" the game writes, growing or shrinking as it should.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KavStrings.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/ui/KavForm.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavLabel.h"
#include "tests/support/TestSupport.h"

namespace kav::test {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(TAVORIN_GAME_DIR) / "Data";

// ---- The windows ------------------------------------------------------------------------

enum class TShown { Shown, Hidden, Disabled };

struct TWidget {
  std::string Name;     // after "<window>_"
  bool Handler = false;  // its mouse-up runs "<window>_<name>_MouseUp"
  TShown Shown = TShown::Shown;
};

struct TWindow {
  std::string Name;
  std::string Picture;
  bool Closing = true;  // closes with "efCloseSelect.xml"
  std::vector<TWidget> Widgets;
};

std::vector<TWidget> Numbered(const std::string& prefix, int count, bool handler, TShown shown = TShown::Shown) {
  std::vector<TWidget> out;
  for (int n = 1; n <= count; ++n) out.push_back({prefix + IntToStr(n), handler, shown});
  return out;
}

std::vector<TWidget> Join(std::vector<TWidget> a, const std::vector<TWidget>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<TWidget> RoleWidgets() {
  return Join({{"LTitle"}, {"LRole"}, {"LFrame", false, TShown::Hidden}, {"LIndicator", false, TShown::Hidden}},
              Numbered("BSelect", 5, true, TShown::Hidden));
}

const std::vector<TWindow>& Windows() {
  static const std::vector<TWindow> windows = {
      {"WSelectRole", "SelectWindow.png", true, RoleWidgets()},
      {"WSelectRoleSmall", "SelectWindow.png", true, RoleWidgets()},
      {"WSelectKamera", "SelectWindow.png", true,
       {{"LTitle"}, {"LKamera"}, {"LKameraFrame"}, {"BLeft", true}, {"BRight", true}, {"LChromaInd"},
        {"LSharpInd"}, {"LChromaCaption"}, {"LSharpCaption"}, {"BOK", true, TShown::Hidden}}},
      {"WSelectSound", "SelectWindow.png", true,
       Join({{"LTitle"}, {"LLeft"}, {"LCenter", true}, {"LRight"}, {"LIndicator", false, TShown::Hidden},
             {"LHelp"}, {"BOK", true, TShown::Hidden}},
            Numbered("L", 4, true))},
      {"WSelectPhoto", "WindowPhotos.png", false,
       Join({{"LTitle"}, {"BOK", true, TShown::Disabled}}, Numbered("LFrame", 3, false))},
      {"WSelectBurger", "SelectBurgerWindow.png", true,
       Join({{"LTitle"}, {"LPers1"}, {"LOrder"}, {"LTray1"}, {"LTray2"}, {"BTrayClear1", true},
             {"BTrayClear2", true}, {"BOK", true}},
            Numbered("LBurger", 11, true))},
  };
  return windows;
}

class SelectWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path li = kData / "Scripts" / "Tavorin.li";
    if (!fs::exists(li)) GTEST_SKIP() << "the game folder holds no Tavorin.li yet";
    ASSERT_TRUE(ui_.LoadFromFile(li.string()));
  }

  TKavInterfaceEngine ui_;
};

TEST_F(SelectWindowsTest, EachWindowIsCentredWithItsPictureAndEffects) {
  for (const TWindow& w : Windows()) {
    SCOPED_TRACE(w.Name);
    const auto* form = ui_.GetObjectAs<TKavForm>(w.Name);
    ASSERT_NE(form, nullptr) << "no window";
    EXPECT_TRUE(form->ParentName.empty());
    EXPECT_EQ(form->GetHAlign(), THAlign::haCenter);
    EXPECT_EQ(form->GetVAlign(), TVAlign::vaCenter);
    EXPECT_EQ(form->GetPicture(), w.Picture);
    EXPECT_EQ(form->GetOpeningEffectName(), "efOpenSelect.xml");
    EXPECT_EQ(form->GetClosingEffectName(), w.Closing ? "efCloseSelect.xml" : "");
  }
}

TEST_F(SelectWindowsTest, EachWindowHasEveryWidgetWithItsHandlerAndVisibility) {
  for (const TWindow& w : Windows())
    for (const TWidget& widget : w.Widgets) {
      const std::string name = w.Name + "_" + widget.Name;
      SCOPED_TRACE(name);
      const auto* label = ui_.GetObjectAs<TKavLabel>(name);
      ASSERT_NE(label, nullptr) << "no widget";
      EXPECT_EQ(label->ParentName, w.Name);
      EXPECT_EQ(label->OnMouseUp, widget.Handler ? "ExecMethod Method=\"" + name + "_MouseUp\";" : "");
      EXPECT_EQ(label->GetVisible(), widget.Shown != TShown::Hidden);
      EXPECT_EQ(label->GetEnabled(), widget.Shown != TShown::Disabled);
    }
}

// Enter presses OK where there is one; Escape is the game's own (it closes only the
// snack bar), so no widget of these windows may take it.
TEST_F(SelectWindowsTest, OnlyOkAnswersEnterAndNothingAnswersEscape) {
  for (const TWindow& w : Windows())
    for (const auto& object : ui_.Objects()) {
      const auto* widget = dynamic_cast<const TKavInterfaceObject*>(object.get());
      if (widget == nullptr || widget->ParentName != w.Name) continue;
      std::vector<int> keys;
      for (const THotKey& k : widget->HotKeys) keys.push_back(k.Key);
      const bool ok = widget->GetName() == w.Name + "_BOK";
      EXPECT_EQ(keys, ok ? std::vector<int>{13} : std::vector<int>{}) << widget->GetName();
    }
}

// ---- The effects ------------------------------------------------------------------------

struct TFlight {
  std::string File;
  std::uint32_t Ms;        // how long the flight takes
  float SizeFrom, SizeTo;  // 0: the picture keeps its size
};

const std::vector<TFlight> kFlights = {
    {"efOpenSelect.xml", 300, 0.1f, 1.0f},
    {"efCloseSelect.xml", 300, 1.0f, 0.1f},
    {"efMoveZoom.xml", 300, 0.4f, 1.0f},
    {"efMove.xml", 350, 0.0f, 0.0f},
};

// An effect of the game folder as the game runs it: loaded by the surface engine (which
// says in the log what it cannot read), then one instance of it started at 1000 ms, its
// "FPath" first written with `script` when one is given.
class TRun {
 public:
  explicit TRun(const std::string& file, const std::string& script = "") {
    const std::string path = (kData / "Effects" / file).string();
    Loaded = engine_.LoadEffectFromFile(file, path);
    if (!Loaded) return;
    master_.Start(0);
    master_.LoadFromFile(path);
    Path = dynamic_cast<TKavPiecewiseFunc*>(master_.GetFunc(master_.IndexOfFunc("FPath")));
    if (Path != nullptr && !script.empty()) {
      Path->ClearPath();
      Path->ApplyScript(script);
    }
    run_.Start(1000);
    run_.Assign(&master_);
    run_.Master = &master_;
    run_.Start(1000);
    run_.Reset();
    run_.Update(1000);
  }

  // The one particle at `ms` after the start; nullptr unless there is exactly one.
  const TKavParticle* At(std::uint32_t ms) {
    run_.Update(1000 + ms);
    if (run_.ParticleCount() != 1) return nullptr;
    for (int s = 0; s < run_.SystemCount(); ++s)
      if (run_.GetSystem(s)->ParticleCount() == 1) return run_.GetSystem(s)->GetParticle(0);
    return nullptr;
  }
  bool Finished() const { return run_.Finished; }
  std::string Picture() const { return run_.SystemCount() > 0 ? run_.GetSystem(0)->Resource() : ""; }

  bool Loaded = false;
  TKavPiecewiseFunc* Path = nullptr;

 private:
  TKavSurfaceEngine engine_;
  TKavParticleEffect master_, run_;
};

TEST(SelectEffects, EachLoadsCleanlyAndCarriesTheGamesPictureAlongFPath) {
  for (const TFlight& f : kFlights) {
    SCOPED_TRACE(f.File);
    CapturedLog log;
    const std::string ms = FloatToStr(f.Ms / 1000.0);
    TRun run(f.File, "Set Linear; Path (-300,200) -- \"" + ms + "\" (100,-40); Ending Stop (100,-40);");
    ASSERT_TRUE(run.Loaded);
    ASSERT_NE(run.Path, nullptr) << "no piecewise function FPath";
    EXPECT_EQ(run.Path->Dim, 2);
    EXPECT_EQ(run.Picture().rfind("%Picture;", 0), 0u) << "the picture is the game's";

    const TKavParticle* p = run.At(0);
    ASSERT_NE(p, nullptr) << "not one particle";
    EXPECT_NEAR(p->Position().x, -300.0f, 1.0f);
    EXPECT_NEAR(p->Position().y, 200.0f, 1.0f);
    if (f.SizeTo > 0) {
      EXPECT_NEAR(p->Size().x, f.SizeFrom, 0.02f);
    } else {
      EXPECT_FALSE(p->HasSizeMorph());
    }
    p = run.At(f.Ms / 2);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->Position().x, -100.0f, 2.0f) << "half way";
    EXPECT_NEAR(p->Position().y, 80.0f, 2.0f) << "half way";
    p = run.At(f.Ms - 1);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->Position().x, 100.0f, 2.0f);
    EXPECT_NEAR(p->Position().y, -40.0f, 2.0f);
    if (f.SizeTo > 0) {
      EXPECT_NEAR(p->Size().x, f.SizeTo, 0.02f);
    }
    run.At(f.Ms + 20);
    EXPECT_TRUE(run.Finished()) << "still running after its flight";
    EXPECT_TRUE(log.Lines(".ERROR !!!").empty()) << log.Text();
    EXPECT_TRUE(log.Lines(".Warning!").empty()) << log.Text();
  }
}

// The window effects keep the window where it is until the game writes a path; the window
// comes up from faint to solid on opening and goes from solid to nothing on closing.
TEST(SelectEffects, TheWindowStaysInPlaceUnlessMovedAndFadesInOrOut) {
  struct Case {
    const char* file;
    float first, last;
  };
  for (const Case& c : {Case{"efOpenSelect.xml", 0.2f, 1.0f}, Case{"efCloseSelect.xml", 1.0f, 0.0f}}) {
    SCOPED_TRACE(c.file);
    TRun run(c.file);
    ASSERT_TRUE(run.Loaded);
    for (std::uint32_t ms : {0u, 150u, 299u}) {
      const TKavParticle* p = run.At(ms);
      ASSERT_NE(p, nullptr);
      EXPECT_NEAR(p->Position().x, 0.0f, 1e-3) << ms;
      EXPECT_NEAR(p->Position().y, 0.0f, 1e-3) << ms;
      EXPECT_TRUE(p->HasDoNotSmoothTransform());
      if (ms == 0) {
        EXPECT_NEAR(p->Alpha(), c.first, 0.02f);
      } else if (ms == 299) {
        EXPECT_NEAR(p->Alpha(), c.last, 0.02f);
      }
    }
  }
}

}  // namespace
}  // namespace kav::test
