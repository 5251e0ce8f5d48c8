// A group of customers put down together: hearts rise over each of them and the combo
// label floats up from their midpoint. The effect files hold the paths by name; the
// game rewrites them for where the customers stand.
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/fx/KavParticleEffect.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

std::string Pt(double x, double y) { return "(" + kav::FloatToStr(x) + "," + kav::FloatToStr(y) + ")"; }

// Replaces the path of the named piecewise function of one instance; an effect file
// without it keeps its own path, with a warning.
void RewritePath(kav::TKavParticleEffect& effect, const std::string& file, const std::string& name,
                 const std::string& script) {
  auto* f = dynamic_cast<kav::TKavPiecewiseFunc*>(effect.GetFunc(effect.IndexOfFunc(name)));
  if (!f) {
    kav::LogEngine().AddWarning("TGame.StartCombo - " + file + " has no path " + name);
    return;
  }
  f->ClearPath();
  f->ApplyScript(script);
}

}  // namespace

void TGame::StartCombo(const std::vector<std::int32_t>& group, Tick now) {
  try {
    PlaySound("Combo3");
    kav::LogEngine().AddHint("TGame.LeftUpInGame combo " + kav::IntToStr(static_cast<std::int64_t>(group.size())));
    kav::TKavSurfaceEngine* s = Surf();
    const std::string file = group.size() >= 3 ? "efCombo3.xml" : "efCombo2.xml";
    if (!s || s->GetEffectIndex(file) < 0 || s->GetEffectListIndex("Coins") < 0) return;
    std::vector<std::string> names{file + "_" + kav::IntToStr(static_cast<std::int64_t>(now))};
    if (group.size() >= 3) names.push_back(file + "_2_" + kav::IntToStr(static_cast<std::int64_t>(now)));
    double mx = 0, my = 0;
    std::vector<std::pair<double, double>> tops;
    for (std::int32_t index : group) {
      const tPerson& p = Pers[static_cast<std::size_t>(index)];
      const TGamePoint* stand = Episod.InGraph.PointAt(p.CurrentPoint);
      const double x = (stand ? stand->X : p.X) + p.PictureWidth / 2;
      const double y = (stand ? stand->Y : p.Y) - p.PictureHeight;
      tops.emplace_back(x, y);
      mx += x;
      my += y;
    }
    mx /= static_cast<double>(group.size());
    my /= static_cast<double>(group.size());
    for (const std::string& name : names) {
      s->AddEffectToList(name, "Coins", file, static_cast<std::uint32_t>(now + 500), 0, 0);
      kav::TKavParticleEffect* e = s->GetEffectFromList(name, "Coins");
      if (!e) continue;
      for (std::size_t k = 0; k < tops.size(); ++k) {
        const auto [x, y] = tops[k];
        RewritePath(*e, file, "FPathHeart" + kav::IntToStr(static_cast<std::int64_t>(k + 1)),
                    "Set Linear; Path " + Pt(x, y - 50) + " -- \"0.5\" " + Pt(x, y - 75) + " -- \"0.5\" " + Pt(x, y) +
                        "; Ending Stop " + Pt(x, y) + ";");
      }
      RewritePath(*e, file, "FPathCombo",
                  "Set Linear; Path " + Pt(mx, my) + " -- \"1.75\" " + Pt(mx, my - 25) + "; Ending Stop " + Pt(mx, my - 25) + ";");
    }
  } catch (const std::exception& e) {
    kav::LogEngine().AddError(std::string("TGame.StartCombo ") + e.what());
  }
}
