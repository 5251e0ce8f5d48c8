// The snack bar: a customer's burger order, the window where the player lays it on the
// trays, the heroine's walk to the counter and back with the tray, and the delivery.
// Ingredients are found by their ID; what may lie on what comes from their Needs and
// Embargo lists, checked once at load so that every order can be built.
#include <algorithm>
#include <exception>
#include <set>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr std::int32_t kExtraDrinkZone = 153;   // a drink may come with the burger
constexpr std::int32_t kMoreFillingsZone = 154;  // four fillings instead of two
// Ingredient IDs above this are left out of the load check; the eleven window buttons offer IDs 0
// to 10 (button n lays ID n - 1).
constexpr std::int32_t kLastBurgerItem = 10;
// Length of an ingredient's flight to its tray; the same delay holds back its drawing on the tray
// through TrayTicks.
constexpr std::int32_t kFlightMs = 350;
// Surface rebuilt for each customer's order panel, then handed to the order widget as its picture.
constexpr const char* kOrderSurface = "BurgerOrder";
constexpr const char* kOrderPanel = "BurgerOrderPanel.png";

// Joins IDs with spaces for log lines, e.g. {0, 3, 6} gives "0 3 6"; an empty list prints "-" so
// an empty tray or order still shows in the log.
std::string List(const std::vector<std::int32_t>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? " " : "") + kav::IntToStr(v[i]);
  return out.empty() ? "-" : out;
}


// IDs 8 and up are drinks: they sit at their own offset beside the burger and add nothing to the
// stack height.
bool IsDrink(std::int32_t id) { return id >= 8; }

}  // namespace

// Linear search that returns the index into Burgers of the first entry with this ID, or -1;
// callers must check for -1 before indexing.
std::int32_t TGame::BurgerByID(std::int32_t id) const {
  for (std::size_t i = 0; i < Burgers.size(); ++i)
    if (Burgers[i].ID == id) return static_cast<std::int32_t>(i);
  return -1;
}

// An ingredient may go on a tray only if it is known and not already there (each at most once per
// tray), none of its Embargo IDs lie there, and, if it has Needs, at least one of them (any, not
// all) lies there; e.g. Needs {0, 1} with tray {1} passes.
bool TGame::CanPlaceOnTray(std::int32_t id, const std::vector<std::int32_t>& tray) const {
  const std::int32_t b = BurgerByID(id);
  if (b < 0 || std::find(tray.begin(), tray.end(), id) != tray.end()) return false;
  const TBurgerItem& item = Burgers[static_cast<std::size_t>(b)];
  for (std::int32_t e : item.Embargo)
    if (std::find(tray.begin(), tray.end(), e) != tray.end()) return false;
  if (item.Needs.empty()) return true;
  for (std::int32_t n : item.Needs)
    if (std::find(tray.begin(), tray.end(), n) != tray.end()) return true;
  return false;
}

// Every ingredient an order can hold must be reachable from an empty tray: a search over
// the trays that can be laid (at most 2^11 of them).
bool TGame::CheckBurgerOrders() const {
  // With no ingredients loaded there is nothing to reach, so the check passes.
  if (Burgers.empty()) return true;
  // Trays are kept sorted, so a set laid in a different order counts once; the empty tray is the
  // only start.
  std::set<std::vector<std::int32_t>> seen{{}};
  // Used as a stack, so the search runs depth first; only new trays are pushed, which bounds it by
  // the number of distinct sets.
  std::vector<std::vector<std::int32_t>> open{{}};
  std::set<std::int32_t> placeable;
  while (!open.empty()) {
    std::vector<std::int32_t> tray = std::move(open.back());
    open.pop_back();
    for (const TBurgerItem& item : Burgers) {
      if (!CanPlaceOnTray(item.ID, tray)) continue;
      placeable.insert(item.ID);
      std::vector<std::int32_t> next = tray;
      next.push_back(item.ID);
      // Sorting makes the tray a set key before the seen check.
      std::sort(next.begin(), next.end());
      if (seen.insert(next).second) open.push_back(std::move(next));
    }
  }
  bool ok = true;
  for (const TBurgerItem& item : Burgers) {
    // Only IDs 0 to kLastBurgerItem can be offered, so others are not reported; any ingredient
    // reached from some tray passes.
    if (item.ID < 0 || item.ID > kLastBurgerItem || placeable.count(item.ID)) continue;
    Log().AddError("TGame.LoadBurgers - ingredient " + kav::IntToStr(item.ID) + " (" + item.Picture +
                   ") can never be laid on a tray: its Needs and Embargo exclude it");
    // Keeps looping so every unreachable ingredient is logged, not just the first.
    ok = false;
  }
  return ok;
}

// ---- The order --------------------------------------------------------------------------------

void TGame::GeneratePersBurger(tPerson& p) {
  // The order lists IDs bottom first: FillBurgerPersGoal stacks them in this order, and
  // DeliverBurger compares the carried tray to it element by element, so order matters as well as
  // content.
  std::vector<std::int32_t> order{GameRandom(2)};
  // Owning the fillings zone widens the filling draw from 2 + GameRandom(2) to 2 + GameRandom(4),
  // which reaches the IDs behind buttons 5 and 6.
  order.push_back(OwnsZone(kMoreFillingsZone) ? 2 + GameRandom(4) : 2 + GameRandom(2));
  order.push_back(6 + GameRandom(2));
  // A drink is added only with the drink zone and only when GameRandom(10) comes below 6.
  if (OwnsZone(kExtraDrinkZone) && GameRandom(10) < 6) order.push_back(8 + GameRandom(3));
  p.BurgerOrder.clear();
  for (std::int32_t id : order) {
    // IDs missing from Burgers are dropped, so the order can be shorter than drawn.
    if (BurgerByID(id) >= 0) {
      p.BurgerOrder.push_back(id);
      continue;
    }
    // MissingBurgerItems outlives each order, so each missing ID is warned about once per game
    // object, not once per customer.
    if (std::find(MissingBurgerItems.begin(), MissingBurgerItems.end(), id) != MissingBurgerItems.end()) continue;
    MissingBurgerItems.push_back(id);
    Log().AddWarning("TGame.GeneratePersBurger - Burgers.xml has no ingredient " + kav::IntToStr(id) +
                       "; orders go without it");
  }
  Log().AddHint("TGame.GeneratePersBurger (" + PersTypes[static_cast<std::size_t>(p.TypeIndex)].ID +
                ") order = " + List(p.BurgerOrder));
}

// The order panel: the burger stacked up from the bottom, the drink beside it.
void TGame::FillBurgerPersGoal(const tPerson& p) {
  kav::TKavSurfaceEngine* s = Surf();
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  const bool drinks = OwnsZone(kExtraDrinkZone);
  // The panel is 180 wide, or 240 with drinks so a strip on the right can hold the drink.
  const int width = drinks ? 240 : 180, height = 110;
  if (s) {
    // Deleted first so the previous customer's panel does not survive into this one.
    s->DeleteSurface(kOrderSurface);
    s->CreateSurface(kOrderSurface, width, height, "", true, 0);
    // Blits leave the destination's alpha alone: the panel is copied with its own.
    s->DrawFlat(kOrderPanel, kOrderSurface, 0, 0);
    s->CopyAlphaChannel(kOrderPanel, kOrderSurface, 0, 0);
    // Widens the panel by copying its columns 60 to 180 again at x 120, covering 120 to 240.
    if (drinks) {
      const kav::TRect right{60, 0, 180, height};
      s->DrawFlat(kOrderPanel, kOrderSurface, 120, 0, &right);
      s->CopyAlphaChannel(kOrderPanel, kOrderSurface, 120, 0, &right);
    }
    // Stack baseline 16 pixels above the panel's lower edge (110 - 16 = 94); each non-drink is
    // drawn with its bottom there and the baseline then rises by its height, e.g. a 20 high first
    // item is drawn at y 74 and the next rests on 74.
    int bottom = height - 16;
    // Horizontal centre of the 180 wide base panel.
    const int middle = 90;
    for (std::int32_t id : p.BurgerOrder) {
      const std::int32_t b = BurgerByID(id);
      if (b < 0) continue;
      const TBurgerItem& item = Burgers[static_cast<std::size_t>(b)];
      // Index 1 of the sized pictures and sizes is the one used on the order panel; the flight
      // uses 0 and the trays 2.
      const TGamePoint size = item.SizedSizes[1];
      if (IsDrink(id)) {
        // Drinks ignore the stack: they sit on the fixed baseline shifted by PosOnTray.
        s->Draw(item.SizedPictures[1], kOrderSurface, middle + item.PosOnTray.X - size.X / 2,
                height - 16 + item.PosOnTray.Y - size.Y);
        continue;
      }
      s->Draw(item.SizedPictures[1], kOrderSurface, middle - size.X / 2, bottom - size.Y);
      bottom -= size.Y;
    }
  }
  // Without a UI the surface may still be built, but no widget is pointed at it.
  if (!ui) return;
  // The widget width follows the surface width so the drink strip is not cut off.
  ui->SetProperty("WSelectBurger_LOrder", "Width", kav::IntToStr(width));
  ui->SetProperty("WSelectBurger_LOrder", "Picture", kOrderSurface);
}

std::int32_t TGame::BurgerCounter() const {
  // Returns the index of the first present ztBurger zone, or -1 if the episode has none.
  for (std::size_t i = 0; i < Episod.Zones.size(); ++i)
    if (Episod.Zones[i].Present && Episod.Zones[i].Type == ztBurger) return static_cast<std::int32_t>(i);
  return -1;
}

// ---- The window -------------------------------------------------------------------------------

void TGame::StoreTrayRects() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  // Caches both tray widgets' rectangles and centres; TrayPlace measures from these centres, so
  // this must run before anything is laid. Without a UI the previous values stay.
  for (std::size_t k = 0; k < 2; ++k) {
    const TGameRect r = ui->WidgetRect("WSelectBurger_LTray" + kav::IntToStr(static_cast<std::int64_t>(k + 1)));
    TrayRects[k] = r;
    TrayCentres[k] = {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
}

bool TGame::ShowSelectBurger(std::int32_t customer, std::int32_t zone, Tick /*now*/) {
  try {
    IGameInterface* ui = Services ? Services->Ui : nullptr;
    tPerson& p = Pers[static_cast<std::size_t>(customer)];
    const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
    // BurgerTrays[k] and TrayTicks[k] are parallel lists: entry i of TrayTicks is the tick at
    // which ingredient i lands, so they are always cleared and filled together.
    BurgerTrays[0].clear();
    BurgerTrays[1].clear();
    TrayTicks[0].clear();
    TrayTicks[1].clear();
    StoreTrayRects();
    if (ui) {
      // Button n shows ingredient ID n - 1; buttons 5 and 6 need the fillings zone and buttons 9
      // to 11 (the drink IDs 8 to 10) the drink zone, matching what GeneratePersBurger can order.
      for (std::int32_t n = 1; n <= 11; ++n) {
        const std::string button = "WSelectBurger_LBurger" + kav::IntToStr(n);
        const std::int32_t b = BurgerByID(n - 1);
        bool shown = b >= 0;
        if (n == 5 || n == 6) shown = shown && OwnsZone(kMoreFillingsZone);
        if (n >= 9) shown = shown && OwnsZone(kExtraDrinkZone);
        // The picture is set even on a hidden button, so it is ready once the zone is owned.
        if (b >= 0) ui->SetPicture(button, Burgers[static_cast<std::size_t>(b)].Picture);
        ui->SetProperty(button, "Visible", shown ? "True" : "False");
      }
      ui->SetPicture("WSelectBurger_LPers1", t.Face.empty() ? t.Picture : t.Face);
      ui->SetProperty("WSelectBurger_LPers1", "Visible", "True");
    }
    FillBurgerPersGoal(p);
    const std::int32_t counter = BurgerCounter();
    // The window is tied to the counter zone when the episode has one, otherwise to the customer's
    // zone.
    OpenSelectWindow("WSelectBurger", counter >= 0 ? counter : zone, true);
    Log().AddHint("TGame.ShowSelect (21, " + kav::IntToStr(Episod.Zones[static_cast<std::size_t>(zone)].ID) + ", " +
                  t.ID + ") - Done");
    return true;
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.ShowSelectBurger ") + e.what());
    return false;
  }
}

void TGame::BurgerIngredient(std::int32_t n) {
  // n is the button number, 1 to 11; clicks outside the burger window are ignored.
  if (SelectWindow != "WSelectBurger" || n < 1 || n > 11) return;
  const std::int32_t id = n - 1;
  const std::int32_t b = BurgerByID(id);
  if (b < 0) return;
  // The second tray only once the first holds the cheese.
  std::size_t k = 0;
  const bool firstHasCheese = std::find(BurgerTrays[0].begin(), BurgerTrays[0].end(), 3) != BurgerTrays[0].end();
  // An ingredient goes on tray 0 unless tray 0 already holds it; then it goes on tray 1, and only
  // if tray 0 holds ID 3, otherwise the click does nothing. E.g. tray 0 {0, 3}, click on button 1
  // (ID 0): it goes onto tray 1.
  if (std::find(BurgerTrays[0].begin(), BurgerTrays[0].end(), id) != BurgerTrays[0].end()) {
    if (!firstHasCheese) return;
    k = 1;
  }
  // Tray 1 starts empty, so it obeys the same Needs and Embargo rules as tray 0.
  if (!CanPlaceOnTray(id, BurgerTrays[k])) return;
  const Tick now = NowTick();
  // The item counts on the tray at once, so later TrayPlace heights include it, but DrawTrays
  // shows it only after now + kFlightMs.
  BurgerTrays[k].push_back(id);
  TrayTicks[k].push_back(now + kFlightMs);
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  // Without a UI the tray still changes, but no flight is started.
  if (!ui) return;
  const TGameRect from = ui->WidgetRect("WSelectBurger_LBurger" + kav::IntToStr(n));
  const TBurgerItem& item = Burgers[static_cast<std::size_t>(b)];
  // The target is computed after the push, so the item's own index is size - 1.
  const TGamePoint place = TrayPlace(k, BurgerTrays[k].size() - 1);
  // The flight runs from the button's centre to the item's centre on the tray: its bottom centre
  // raised by half its tray height.
  StartFlight("efMove.xml", "SelectBurger", item.SizedPictures[0], {(from.Left + from.Right) / 2, (from.Top + from.Bottom) / 2},
              {place.X, place.Y - item.SizedSizes[2].Y / 2}, kFlightMs, now);
}

// The bottom centre of item `at` of tray k on the screen.
TGamePoint TGame::TrayPlace(std::size_t k, std::size_t at) const {
  // Non-drinks are raised by the summed tray heights of the non-drinks below them: with {0, 3} and
  // heights 20 and 10, item 1 sits at centre.Y + offset.Y - 20. Tray 0 uses PosOnTray1, tray 1
  // PosOnTray2.
  const std::vector<std::int32_t>& tray = BurgerTrays[k];
  const TGamePoint c = TrayCentres[k];
  const std::int32_t id = tray[at];
  // BurgerByID is not checked here: only IDs accepted by CanPlaceOnTray, hence known, enter a
  // tray.
  const TBurgerItem& item = Burgers[static_cast<std::size_t>(BurgerByID(id))];
  const TGamePoint offset = k == 0 ? item.PosOnTray1 : item.PosOnTray2;
  if (IsDrink(id)) return {c.X + offset.X, c.Y + offset.Y};
  std::int32_t below = 0;
  for (std::size_t i = 0; i < at; ++i)
    if (!IsDrink(tray[i])) below += Burgers[static_cast<std::size_t>(BurgerByID(tray[i]))].SizedSizes[2].Y;
  return {c.X + offset.X, c.Y + offset.Y - below};
}

void TGame::DrawTrays(const std::string& dest) {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  const Tick now = NowTick();
  for (std::size_t k = 0; k < 2; ++k)
    for (std::size_t i = 0; i < BurgerTrays[k].size(); ++i) {
      // Until its landing tick the item is shown by the flight effect, not here.
      if (TrayTicks[k][i] > now) continue;  // still on its way
      const TBurgerItem& item = Burgers[static_cast<std::size_t>(BurgerByID(BurgerTrays[k][i]))];
      const TGamePoint at = TrayPlace(k, i);
      const TGamePoint size = item.SizedSizes[2];
      // Drawn by bottom centre, so TrayPlace's point is where the item rests.
      s->Draw(item.SizedPictures[2], dest, at.X - size.X / 2, at.Y - size.Y);
    }
}

void TGame::BurgerTrayClear(std::int32_t tray) {
  // Clearing tray 0 leaves tray 1 as it is.
  if (SelectWindow != "WSelectBurger" || tray < 0 || tray > 1) return;
  BurgerTrays[static_cast<std::size_t>(tray)].clear();
  TrayTicks[static_cast<std::size_t>(tray)].clear();
}

void TGame::BurgerOk() {
  // Confirming needs at least one ingredient on either tray.
  if (SelectWindow != "WSelectBurger" || (BurgerTrays[0].empty() && BurgerTrays[1].empty())) return;
  // Read before CloseSelectWindow and the reset below, which sets them to -1.
  const std::int32_t customer = SelectionCustomer, zone = SelectZone;
  // The carried tray is tray 0 followed by tray 1; DeliverBurger compares this joined list to the
  // order exactly.
  CarriedTray = BurgerTrays[0];
  CarriedTray.insert(CarriedTray.end(), BurgerTrays[1].begin(), BurgerTrays[1].end());
  CloseSelectWindow();
  SelectionCustomer = SelectZone = HeroineCustomer = HeroineZone = -1;
  LeaveSelectState();
  const std::int32_t counter = BurgerCounter();
  Log().AddHint("TGame.WSelectBurger_BOK_MouseUp tray = " + List(CarriedTray));
  if (counter < 0 || zone < 0) {
    // Nowhere to fetch the tray from: it is handed over at once.
    Heroine.CarriesTray = true;
    // A customer of -1 gets nothing; the queue just moves on.
    if (customer >= 0) DeliverBurger(customer, NowTick());
    return ContinueQueue();
  }
  // Two walks go to the front of the queue, before anything already waiting: first to the counter
  // to take the tray, then to the customer's zone.
  JenActions.insert(JenActions.begin(), {{MouseX, MouseY, counter}, {MouseX, MouseY, zone}});
  ContinueQueue();
}

void TGame::BurgerEscape() {
  if (SelectWindow != "WSelectBurger") return;
  const std::int32_t customer = SelectionCustomer;
  CloseSelectWindow();
  SelectionCustomer = SelectZone = HeroineCustomer = HeroineZone = -1;
  LeaveSelectState();
  Log().AddHint("TGame.WSelectBurger closed without a choice");
  // Bounds are checked before the customer is told to wait again and their wish pictogram comes
  // back.
  if (customer >= 0 && static_cast<std::size_t>(customer) < Pers.size()) {
    tPerson& p = Pers[static_cast<std::size_t>(customer)];
    p.WaitsForHeroine = true;
    SetWishPictogram(p, customer, NowTick());
  }
  ContinueQueue();
}

// ---- The counter and the delivery -------------------------------------------------------------

void TGame::ArriveHeroineAtCounter(tPerson& h) {
  const std::int32_t counter = GetZoneByID(h.ZoneID);
  RemoveQueueEntry(counter);
  // In kStBurgerTray she takes the tray and drops the counter walk from the front of the queue,
  // which leaves the walk to the customer next; in any other state the tray is put down and
  // CarriedTray emptied, so the laid burger is lost.
  if (h.State == kStBurgerTray) {
    h.CarriesTray = true;
    if (!JenActions.empty() && JenActions.front().Zone == counter) JenActions.erase(JenActions.begin());
    Log().AddHint("TGame.SetPersPos heroine takes the tray");
  } else {
    h.CarriesTray = false;
    CarriedTray.clear();
    Log().AddHint("TGame.SetPersPos heroine puts the tray down");
  }
  ContinueQueue();
}

void TGame::DeliverBurger(std::int32_t customer, Tick now) {
  tPerson& p = Pers[static_cast<std::size_t>(customer)];
  const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
  // The wish from before the burger comes back, patience restarts at 10, and a wrong tray still
  // goes on to WaitOrPay, just without the heart.
  p.Wish = p.WishBeforeBurger;
  p.WantsBurger = false;
  p.WaitsForHeroine = false;
  p.PatienceSteps = 10;
  Heroine.CarriesTray = false;
  const bool right = CarriedTray == p.BurgerOrder;
  const std::int32_t before = p.Hearts;
  if (right) {
    GainHearts(p, 1);
    if (!t.Luck.empty()) PlaySound(t.Luck, 500);
    // The tick goes into the effect name so each delivery's effect has its own name; the heart
    // index is kept at 0 or above.
    ShowHeartEffect(p, "efCustomerHeart+1.xml", "efCustomerHeart_" + kav::IntToStr(static_cast<std::int64_t>(now)), now,
                    std::max(0, p.Hearts - 1));
  }
  Log().AddHint("TGame.DeliverBurger (" + t.ID + ") tray = " + List(CarriedTray) + " order = " + List(p.BurgerOrder) +
                (right ? " right" : " wrong") + " hearts " + kav::IntToStr(before) + " -> " + kav::IntToStr(p.Hearts));
  // Both lists are emptied so a later delivery cannot match a stale tray or order.
  CarriedTray.clear();
  p.BurgerOrder.clear();
  WaitOrPay(p, customer, now);
}
