// The shop before a working day: the agency stands empty, every station, seat, course
// and helper on sale waits in the room as a silhouette (or with stars), and the day's
// takings buy them for good. This file builds the room and its offers, draws it with the
// item under the mouse, and leaves for the level; game/ShopPurchase.cpp is the purchase
// window and the purchase itself.
#include <algorithm>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/Shop.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

// The surface that DrawShop composes the whole shop screen onto.
constexpr const char* kFrame = "MemorySurface";
// TickShop and MouseDownShop only react while this window is on top.
constexpr const char* kWindow = "WShopUpgrade";
constexpr const char* kDescription = "WShopUpgrade_RLItemsDescriptions";
// The number of price-tag widgets (numbered 1 to 15). Offers after the fifteenth get no tag.
constexpr int kPriceTags = 15;
// A description whose item reaches this far right is shown left of the item instead.
constexpr int kDescriptionRightLimit = 650;
constexpr int kDescriptionWidth = 150;

// The rectangle is half-open. For X = 100 and width 50, x values from 100 to 149 are inside.
bool InsideZone(const TZones& z, TGamePoint at) {
  return at.X >= z.PosPicture.X && at.X < z.PosPicture.X + z.PictureWidth && at.Y >= z.PosPicture.Y &&
         at.Y < z.PosPicture.Y + z.PictureHeight;
}

std::string PriceTagName(int n) { return "WShopUpgrade_LPrice" + kav::IntToStr(n); }

}  // namespace

// ---- What is on sale ---------------------------------------------------------------

bool TGame::IsOffered(std::size_t position) const {
  if (position >= Episod.Zones.size()) return false;
  const TZones& z = Episod.Zones[position];
  // Hidden are non-buyable zones, ID -1, zones above the current level and zones already owned.
  if (!z.Buy || z.ID == -1 || LevelIndex < z.Level || OwnsZone(z.ID)) return false;
  // Every prerequisite in AfterZone must be owned. An empty AfterZone passes, because all_of over
  // nothing is true.
  return std::all_of(z.AfterZone.begin(), z.AfterZone.end(), [this](std::int32_t id) { return OwnsZone(id); });
}

bool TGame::IsAffordable(std::size_t position) const {
  if (!IsOffered(position)) return false;
  const std::int32_t price = Episod.Zones[position].Price;
  // Zero or negative prices never count as affordable. A price equal to the coins does: price 300
  // with 300 coins passes.
  return price > 0 && price <= CurrentCoins;
}

std::int32_t TGame::AffordableOffers() const {
  std::int32_t n = 0;
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i)
    if (IsAffordable(i)) ++n;
  return n;
}

// ---- Opening the shop and building its room ----------------------------------------

void TGame::ShowShop() {
  try {
    // Clearing AutoContinueAt keeps an old auto-leave time from firing in this visit.
    AutoContinueAt = 0;
    ShopHover = -1;
    ShopSelection = -1;
    // The effect lists are emptied before FillShop starts the new stars and arrow in them.
    for (const char* list : {"High", "Coins"}) RecreateEffectList(list);
    FillShop(true);
    State = TGameState::Shop;
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    if (ui) {
      ui->HideAllWindows();
      ui->ShowModal(kWindow);
      ui->SetProperty(kDescription, "Visible", "False");
      const std::int32_t position = Level.NewZoneInShop >= 0 ? GetZoneByID(Level.NewZoneInShop) : -1;
      // The zone newly sold this level is presented first; if ShowFeature reports it shown,
      // PrevState is set to the shop.
      if (position >= 0 && ShowFeature(*ui, static_cast<std::size_t>(position))) PrevState = TGameState::Shop;
    }
    BoughtThisVisit = false;
    // The shop hint opens only on episode 1, level 1, outside UltimateMode.
    if (ui && CurrentEpisod == 1 && LevelIndex == 1 && !UltimateMode) ui->ShowModal("WShopUpgradeHint");
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.ShowShop ") + e.what());
  }
}

// The agency's background with its door (closed) and decorations, in the episode's
// order, and no station but what the player owns.
void TGame::DrawShopRoom() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s || s->GetSurfaceIndex("BackGround") < 0) return;
  s->FillSurfaceByValue("BackGround", 0);
  // Busy, dirty and cleaning marks from the last day are wiped from every zone before the room is
  // redrawn.
  for (TZones& z : Episod.Zones) z.Busy = z.Dirty = z.Cleaning = z.DirtyMale = false;
  DrawLevelBackGround();
  Closed = true;
  DoorOpening = 0;
  // BeforePicture decides whether the decorations are drawn over the door or the door over the
  // decorations.
  const bool doorFirst = Episod.BeforePicture;
  if (doorFirst) DrawDoor("BackGround");
  for (const TDecoration& d : Episod.Pictures) s->Draw(d.FileName, "BackGround", d.Pos.X, d.Pos.Y);
  if (!doorFirst) DrawDoor("BackGround");
}

void TGame::FillShop(bool rebuild) {
  try {
    SetZonesPresent();  // what the player owns now stands in the room
    DrawShopRoom();
    // Without a rebuild (as after the developer's purse), the offers and their effects stay as
    // they are. Only the room, the money and the tags are refreshed.
    if (rebuild) {
      ShopItems.clear();
      std::string offers;
      for (std::size_t i = 0; i < Episod.Zones.size(); ++i) {
        if (!IsOffered(i)) continue;
        const TZones& z = Episod.Zones[i];
        // An item keeps the zone's position in Episod.Zones, not its ID.
        ShopItems.push_back({z.Picture, z.SmallPicture, static_cast<std::int32_t>(i)});
        offers += " " + kav::IntToStr(z.ID);
      }
      Log().AddHint("TGame.FillShop offers =" + offers + " affordable = " + kav::IntToStr(AffordableOffers()));
      StartShopEffects();
    }
    if (IGameInterface* ui = Services ? Services->Ui : nullptr) {
      ui->SetProperty("WShopUpgrade_LTotalMoneyCount", "Caption", kav::IntToStr(CurrentCoins));
      PlacePriceTags(*ui);
    }
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.FillShop ") + e.what());
  }
}

const TZones& TGame::ShopZone(std::size_t item) const {
  // item must be below ShopItems.size(); there is no check here.
  return Episod.Zones[static_cast<std::size_t>(ShopItems[item].ZoneIndex)];
}

// The zone an item takes the place of (its first UnVisibleIfZone in the episode), or the
// item's own zone.
const TZones& TGame::ReplacedZone(const TZones& z) const {
  // Negative or out-of-range positions are skipped, so the first valid one wins.
  for (std::int32_t pos : z.UnVisibleIfZonePos)
    if (pos >= 0 && static_cast<std::size_t>(pos) < Episod.Zones.size()) return Episod.Zones[static_cast<std::size_t>(pos)];
  return z;
}

TGamePoint TGame::ShopItemCentre(std::size_t item) const {
  const TZones& z = ShopZone(item);
  // Integer halves: X = 100 with width 51 gives a centre of 125.
  return {z.PosPicture.X + z.PictureWidth / 2, z.PosPicture.Y + z.PictureHeight / 2};
}

// Star names follow the item's index, so they change meaning whenever ShopItems is rebuilt.
std::string TGame::ShopStarName(std::size_t item) const { return "efStarInShop" + kav::IntToStr(item); }

// The arrow over the first recommended offer, and the stars of every offer shown with
// stars.
void TGame::StartShopEffects() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  const auto now = static_cast<std::uint32_t>(NowTick());
  bool recommended = false;
  // The arrow goes to the first recommended ID that is on offer, in the order of Recommendation,
  // 10 px above that item's centre.
  for (std::int32_t id : Episod.Recommendation) {
    for (std::size_t n = 0; n < ShopItems.size() && !recommended; ++n) {
      if (ShopZone(n).ID != id) continue;
      const TGamePoint c = ShopItemCentre(n);
      s->AddEffectToList("efRecommended", "High", "efRecommended.xml", now, c.X, c.Y - 10);
      recommended = true;
    }
    if (recommended) break;
  }
  // Every item is tried here; StartShopStar itself keeps only those with InShop 2.
  for (std::size_t n = 0; n < ShopItems.size(); ++n) StartShopStar(n, now);
}

void TGame::StartShopStar(std::size_t item, std::uint32_t start) {
  const TZones& z = ShopZone(item);
  kav::TKavSurfaceEngine* s = Surf();
  if (!s || z.InShop != 2) return;
  // Any running star of this item is removed first, so each item keeps at most one star, restarted
  // at start.
  if (s->GetEffectFromList(ShopStarName(item), "High") != nullptr) s->DeleteEffectFromList(ShopStarName(item), "High");
  s->AddEffectToList(ShopStarName(item), "High", "efStarInShop.xml", start, z.PosPicture.X + z.ShiftStars.X,
                     z.PosPicture.Y + z.ShiftStars.Y);
}

// The place of an item's price tag: centred under the item (or the zone it replaces).
TGamePoint TGame::PriceTagPlace(std::size_t item) const {
  const TZones* at = &ReplacedZone(ShopZone(item));
  // Kept on the screen: a tag is 100 px wide.
  return {std::clamp(at->PosPicture.X + at->PictureWidth / 2 - 50, 0, 700),
          std::min(at->PosPicture.Y + at->PictureHeight - 27, 570)};
}

void TGame::PlacePriceTags(IGameInterface& ui) {
  const std::string currency = ui.GetProperty("WResource_LCurrency", "Caption");
  // All fifteen tags are hidden first, so tags of items that are gone do not linger.
  for (int n = 1; n <= kPriceTags; ++n) ui.SetProperty(PriceTagName(n), "Visible", "False");
  const std::size_t shown = std::min<std::size_t>(kPriceTags, ShopItems.size());
  for (std::size_t n = 0; n < shown; ++n) {
    const TZones& z = ShopZone(n);
    const std::string tag = PriceTagName(static_cast<int>(n) + 1);
    // The panel is red while the price exceeds the coins, and green otherwise.
    ui.SetPicture(tag, CurrentCoins < z.Price ? "PricePanelRed.png" : "PricePanelGreen.png");
    ui.SetProperty(tag, "Caption", currency + " " + kav::IntToStr(z.Price));
    const TGamePoint at = PriceTagPlace(n);
    ui.SetProperty(tag, "Left", kav::IntToStr(at.X));
    ui.SetProperty(tag, "Top", kav::IntToStr(at.Y));
    ui.SetProperty(tag, "Visible", "True");
  }
}

// ---- The shop screen -----------------------------------------------------------------

std::int32_t TGame::ShopItemAt(TGamePoint at) const {
  // Where items overlap, the earlier item in ShopItems wins.
  for (std::size_t n = 0; n < ShopItems.size(); ++n)
    if (InsideZone(ShopZone(n), at))
      return static_cast<std::int32_t>(n);
  return -1;
}

void TGame::DrawShop() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  try {
    const auto now = static_cast<std::uint32_t>(NowTick());
    s->Draw("BackGround", kFrame, 0, 0);
    for (const TZones& z : Episod.Zones)
      if (!z.Picture.empty() && z.Present) s->Draw(z.Picture, kFrame, z.PosPicture.X, z.PosPicture.Y);
    for (std::size_t n = 0; n < ShopItems.size(); ++n) {
      const TZones& z = ShopZone(n);
      // InShop 1 offers are drawn with the arguments 125, 0, 255, except the hovered one, which is
      // drawn plainly.
      if (z.InShop == 1 && static_cast<std::int32_t>(n) != ShopHover)
        s->Draw(z.Picture, kFrame, z.PosPicture.X, z.PosPicture.Y, 125, 0, 255);
      else
        s->Draw(z.Picture, kFrame, z.PosPicture.X, z.PosPicture.Y);
    }
    s->DrawEffectList("High", kFrame, now, 0, 0);
    s->DrawEffectList("Coins", kFrame, now, 0, 0);
    // The windows are drawn last, over the room and its effects.
    if (Services && Services->Ui) Services->Ui->DrawWindows();
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine._DrawMemorySurface_Shop ") + e.what());
  }
}

void TGame::TickShop() {
  try {
    const Tick now = NowTick();
    if (kav::TKavSurfaceEngine* s = Surf())
      for (const char* list : {"Coins", "High"})
        if (s->GetEffectListIndex(list) >= 0) s->UpdateEffectList(list, static_cast<std::uint32_t>(now));
    if (AutoContinueAt > 0 && now >= AutoContinueAt) {
      // AutoContinueAt is set by BuyShopItem. It must be zeroed before LeaveShop, which returns
      // early while it is positive.
      AutoContinueAt = 0;
      LeaveShop();
      return;
    }
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    // Any other top window, such as the purchase window, makes the hover -1, which clears the
    // hover.
    const bool inRoom = ui && ui->TopWindow() == kWindow;
    const TGamePoint mouse = Services && Services->MousePos ? Services->MousePos() : TGamePoint{-1, -1};
    HoverShopItem(inRoom ? ShopItemAt(mouse) : -1, now);
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine._TickTimer_Shop ") + e.what());
  }
}

// The item under the mouse shows itself: its picture pops, its description and price
// tag stand beside it.
void TGame::HoverShopItem(std::int32_t item, Tick now) {
  // Effects and sounds start only when the hovered item changes, not on every tick.
  if (item == ShopHover) return;
  kav::TKavSurfaceEngine* s = Surf();
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (ShopHover >= 0 && static_cast<std::size_t>(ShopHover) < ShopItems.size()) {
    // The mouse-out pop on the item just left is started 50 ticks in the past, and its star is
    // restarted.
    StartItemPop("efUpItemMouseOut", static_cast<std::size_t>(ShopHover), now - 50);
    StartShopStar(static_cast<std::size_t>(ShopHover), static_cast<std::uint32_t>(now));
  }
  ShopHover = item;
  if (ui) {
    ui->SetProperty(kDescription, "Visible", "False");
    // The tags go back to their resting places, because ShowItemDescription moves the hovered
    // item's tag.
    PlacePriceTags(*ui);
  }
  if (item < 0) return;
  const auto n = static_cast<std::size_t>(item);
  // The hovered item's star is removed while its pop runs.
  if (s && s->GetEffectFromList(ShopStarName(n), "High") != nullptr) s->DeleteEffectFromList(ShopStarName(n), "High");
  StartItemPop("efUpItemMouseIn", n, now);
  PlaySound("OnItemInShop");
  if (ui) ShowItemDescription(*ui, n);
}

void TGame::StartItemPop(const std::string& effect, std::size_t item, Tick start) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  const TZones& z = ShopZone(item);
  const std::string name = effect + kav::IntToStr(item);
  // Both pop effects of this item are removed, so only one runs at a time.
  for (const char* old : {"efUpItemMouseIn", "efUpItemMouseOut"}) {
    const std::string running = old + kav::IntToStr(item);
    if (s->GetEffectFromList(running, "High") != nullptr) s->DeleteEffectFromList(running, "High");
  }
  const TGamePoint c = ShopItemCentre(item);
  // Negative starts, such as now - 50 early on, are raised to 0 before the narrowing.
  s->AddEffectToList(name, "High", effect + ".xml", static_cast<std::uint32_t>(std::max<Tick>(0, start)), c.X, c.Y);
  s->SetResourceForEffectFromList(name, "High", "Picture1", z.Picture);
  // Picture2 is the picture of the zone this item replaces, or the item's own picture.
  s->SetResourceForEffectFromList(name, "High", "Picture2", ReplacedZone(z).Picture);
}

void TGame::ShowItemDescription(IGameInterface& ui, std::size_t item) {
  const TZones& z = ShopZone(item);
  // Without a caption the description and tag stay hidden or in place, and only a warning is
  // logged.
  if (z.ShopCaption.empty() || !ui.HasObject(z.ShopCaption)) {
    Log().AddWarning("TGame.FillShop - zone " + kav::IntToStr(z.ID) + " has no shop caption \"" + z.ShopCaption +
                     "\"");
    return;
  }
  const int right = z.PosPicture.X + z.PictureWidth;
  // X = 600 with width 80 ends at 680, which is 650 or more, so the description starts at 450.
  // Otherwise it starts at the item's right edge.
  const int left = right >= kDescriptionRightLimit ? z.PosPicture.X - kDescriptionWidth : right;
  // A VIP make-up station has its description raised by 30 px.
  const int top = z.PosPicture.Y - (z.VIP && z.Type == ztMakeUp ? 30 : 0);
  ui.SetProperty(kDescription, "Caption", ui.GetProperty(z.ShopCaption, "Caption"));
  ui.SetProperty(kDescription, "Left", kav::IntToStr(left));
  ui.SetProperty(kDescription, "Top", kav::IntToStr(top));
  ui.SetProperty(kDescription, "Visible", "True");
  // Only items that own a tag (the first fifteen) move it: 25 px right of the description,
  // clamped, and 15 px above it.
  if (item < static_cast<std::size_t>(kPriceTags)) {
    const std::string tag = PriceTagName(static_cast<int>(item) + 1);
    ui.SetProperty(tag, "Left", kav::IntToStr(std::clamp(left + 25, 0, 700)));
    ui.SetProperty(tag, "Top", kav::IntToStr(top - 15));
  }
}

void TGame::MouseDownShop() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui || ui->TopWindow() != kWindow || !Services->MousePos) return;
  const std::int32_t item = ShopItemAt(Services->MousePos());
  if (item < 0) return;
  ui->SetProperty(kDescription, "Visible", "False");
  PassToWidgets = false;
  OpenPurchaseWindow(static_cast<std::size_t>(item));
}

// ---- Leaving -------------------------------------------------------------------------

void TGame::LeaveShop() {
  // This is ignored outside the shop or while an auto-continue is pending, so the Continue button
  // cannot start the level a second time.
  if (AutoContinueAt > 0 || State != TGameState::Shop) return;
  try {
    if (kav::TKavSurfaceEngine* s = Surf())
      for (const char* surface : {"ShopUpgrade.png", "Zoom1", "Zoom2"})
        if (s->GetSurfaceIndex(surface) >= 0) s->DeleteSurface(surface);
    // The fade runs before StartLevel builds the day.
    if (Services && Services->FadeToBlack) Services->FadeToBlack();
    StartLevel();
  } catch (const std::exception& e) {
    Log().AddError(std::string("TKavGameEngine.WShopUpgrade_BContinue_MouseUp ") + e.what());
  }
}

void RegisterShop(TGameServices& services, TGame& game) {
  // The handlers hold game and services by reference, so both must outlive the registrations.
  services.State(THandlerKind::DrawMemorySurface, TGameState::Shop, [&game] { game.DrawShop(); });
  services.State(THandlerKind::TickTimer, TGameState::Shop, [&game] { game.TickShop(); });
  services.State(THandlerKind::MouseDown, TGameState::Shop, [&game] { game.MouseDownShop(); });
  services.Widget("WShopUpgrade_BContinue_MouseUp", [&game] { game.LeaveShop(); });
  services.Widget("WShopUpgradeHint_BOK_MouseUp", [&services] {
    // The hint only closes when it is the top window.
    if (services.Ui && services.Ui->TopWindow() == "WShopUpgradeHint") services.Ui->HideModal("WShopUpgradeHint");
  });
  RegisterShopPurchase(services, game);
}
