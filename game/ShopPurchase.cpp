// The shop's purchase window and the purchase: the window flies out of the clicked item
// and asks to buy, hire or book; buying takes the money once, saves the player at once,
// and flies the window back into the item, which now stands in the room for good.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/Shop.h"
#include "game/TGame.h"

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr const char* kWindow = "WBuyQuestion";
constexpr const char* kScaledPicture = "WBuyQuestion_LUpgradePic_";

// The ways a purchase is worded: the cleaner is hired, her training and the heroine's
// courses are booked, everything else is bought.
enum class TPurchase { Buy, Hire, Teach };

TPurchase PurchaseOf(std::int32_t id) {
  if (id == 201) return TPurchase::Hire;
  if (id == 202 || id == 203 || id == 110 || id == 111 || id == 112) return TPurchase::Teach;
  return TPurchase::Buy;
}

// The path of a window's flight between its place and a point of the screen, as the
// window effects read it: out of the point or back into it in 0.3 s.
std::string FlightFrom(TGamePoint at) {
  const std::string p = "(" + kav::IntToStr(at.X - 400) + "," + kav::IntToStr(at.Y - 300) + ")";
  return " Path  " + p + " -- \"0.3\" (0,0); Ending Stop (0,0);";
}
std::string FlightInto(TGamePoint at) {
  const std::string p = "(" + kav::IntToStr(at.X - 400) + "," + kav::IntToStr(at.Y - 300) + ")";
  return " Path  (0,0) -- \"0.3\" " + p + "; Ending Stop " + p + ";";
}

void ShowWording(IGameInterface& ui, TPurchase kind) {
  const bool buy = kind == TPurchase::Buy, hire = kind == TPurchase::Hire, teach = kind == TPurchase::Teach;
  auto show = [&ui](const char* widget, bool visible) { ui.SetProperty(widget, "Visible", visible ? "True" : "False"); };
  show("WBuyQuestion_LCaptionBuy", buy);
  show("WBuyQuestion_BBuy", buy);
  show("WBuyQuestion_LCaptionHire", hire);
  show("WBuyQuestion_BHire", hire);
  show("WBuyQuestion_LTeach", teach);
  show("WBuyQuestion_BTeach", teach);
}

}  // namespace

// A zone's picture for a label `labelHeight` high: the picture itself, or a copy scaled
// down into `scaledName` when the picture is taller.
std::string TGame::PictureForLabel(const TZones& z, int labelHeight, const std::string& scaledName) {
  kav::TKavSurfaceEngine* s = Surf();
  const double k = z.PictureHeight > 0 && labelHeight > 0 ? static_cast<double>(labelHeight) / z.PictureHeight : 1.0;
  if (k >= 1 || !s || s->GetSurfaceIndex(z.Picture) < 0) return z.Picture;
  s->DeleteSurface(scaledName);
  const int w = std::max(1, static_cast<int>(std::lround(z.PictureWidth * k)));
  const int h = std::max(1, static_cast<int>(std::lround(z.PictureHeight * k)));
  if (!s->CreateSurface(scaledName, w, h, "", true, 0)) return z.Picture;
  s->RotoZoomSurface(z.Picture, scaledName, 0, k, true, true);
  return scaledName;
}

void TGame::OpenPurchaseWindow(std::size_t item) {
  const std::string where = "TKavGameEngine.WShopUpgrade_LUpgrade_MouseUp (" + kav::IntToStr(item + 1) + ")";
  if (AutoContinueAt > 0 || item >= ShopItems.size()) return;
  try {
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    if (!ui) return;
    ShopSelection = static_cast<std::int32_t>(item);
    const TZones& z = ShopZone(item);
    ShowWording(*ui, PurchaseOf(z.ID));
    const int labelHeight = std::atoi(ui->GetProperty("WBuyQuestion_LUpgradePic", "Height").c_str());
    ui->SetPicture("WBuyQuestion_LUpgradePic", PictureForLabel(z, labelHeight, kScaledPicture));
    ui->SetProperty("WBuyQuestion_LPriceCount", "Caption", kav::IntToStr(z.Price));
    const bool known = !z.ShopCaption.empty() && ui->HasObject(z.ShopCaption);
    ui->SetProperty("WBuyQuestion_LUpgradeDescription", "Caption", known ? ui->GetProperty(z.ShopCaption, "Caption") : "");
    const TGamePoint mouse = Services->MousePos ? Services->MousePos() : ShopItemCentre(item);
    ui->SetWindowEffectPaths(kWindow, FlightFrom(mouse), FlightInto(mouse));
    const std::string affordable = CurrentCoins >= z.Price ? "True" : "False";
    for (const char* button : {"WBuyQuestion_BBuy", "WBuyQuestion_BHire", "WBuyQuestion_BTeach"})
      ui->SetProperty(button, "Enabled", affordable);
    ui->ShowModal(kWindow);
  } catch (const std::exception& e) {
    Log().AddError(where + " " + e.what());
  }
}

// Buy, Hire and Teach: the selected offer becomes the player's. A release that reaches
// here a second time (or an offer that became too dear) takes nothing.
void TGame::BuyShopItem(const std::string& handler) {
  const std::string where = "TKavGameEngine." + handler;
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  try {
    if (State != TGameState::Shop || ShopSelection < 0 || static_cast<std::size_t>(ShopSelection) >= ShopItems.size())
      return;
    const auto position = static_cast<std::size_t>(ShopItems[static_cast<std::size_t>(ShopSelection)].ZoneIndex);
    const TZones& z = Episod.Zones[position];
    if (!IsOffered(position) || CurrentCoins < z.Price) {
      Log().AddWarning(where + " - zone " + kav::IntToStr(z.ID) +
                       (IsOffered(position) ? " costs more than the player has" : " is no longer on sale"));
      if (ui && ui->TopWindow() == kWindow) ui->HideModal(kWindow);
      ShopSelection = -1;
      return;
    }
    const std::string picture = z.Picture;
    const TGamePoint centre{z.PosPicture.X + z.PictureWidth / 2, z.PosPicture.Y + z.PictureHeight / 2};
    kav::TKavSurfaceEngine* s = Surf();
    for (const char* list : {"Coins", "High"}) RecreateEffectList(list);
    Upgrades.push_back(z.ID);
    CurrentCoins -= z.Price;
    ShopSelection = -1;
    const bool saved = Services && Services->Player && Services->Player->Save(*this);
    Log().AddHint(where + " - zone " + kav::IntToStr(z.ID) + " for " + kav::IntToStr(z.Price) +
                  (saved ? ", saved" : ", not saved"));
    const Tick now = NowTick();
    if (s) {
      const auto later = static_cast<std::uint32_t>(now + 500);
      s->AddEffectToList("WBuyQuestion_BBuy_MouseUp_" + kav::IntToStr(now), "Coins", "efShopUpgrItemStar.xml", later,
                         centre.X, centre.Y);
      const std::string sparkle = "efSparkle_" + kav::IntToStr(now);
      s->AddEffectToList(sparkle, "Coins", "efSparkle.xml", later, centre.X, centre.Y);
      s->SetResourceForEffectFromList(sparkle, "Coins", "Picture", picture);
    }
    if (ui) ui->SetWindowEffectPaths(kWindow, "", FlightInto(centre));
    PlaySound("ItemInShopShow", 500);
    ShopHover = -1;
    FillShop(true);
    if (ui && ui->TopWindow() == kWindow) ui->HideModal(kWindow);
    BoughtThisVisit = true;
    if (AffordableOffers() == 0) AutoContinueAt = now + 600;
  } catch (const std::exception& e) {
    Log().AddError(where + " " + e.what());
  }
}

// The developer's purse: a click on the money label adds 1000.
void TGame::AddDeveloperMoney() {
  if (!Services || !Services->DebugKeys || !Services->DebugKeys() || State != TGameState::Shop) return;
  CurrentCoins = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{CurrentCoins} + 1000, INT32_MAX));
  FillShop(false);
}

void RegisterShopPurchase(TGameServices& services, TGame& game) {
  for (const char* handler : {"WBuyQuestion_BBuy_MouseUp", "WBuyQuestion_BHire_MouseUp", "WBuyQuestion_BTeach_MouseUp"}) {
    const std::string name = handler;
    services.Widget(name, [&game, name] { game.BuyShopItem(name); });
  }
  services.Widget("WShopUpgrade_LTotalMoney_MouseUp", [&game] { game.AddDeveloperMoney(); });
}
