// The choice windows over the running agency: opening one for a served customer (it
// grows out of the station and shrinks back into it), the state Select that keeps the
// day running under it, the hover marks, and the common end of every choice.
#include <algorithm>
#include <exception>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/render/KavSurfaceEngine.h"
#include "game/GameServices.h"
#include "game/TGame.h"

using Tick = TGame::Tick;

namespace {

kav::TKavLogEngine& Log() { return kav::LogEngine(); }

constexpr const char* kSelectWindows[] = {"WSelectRole", "WSelectRoleSmall", "WSelectPhoto",
                                          "WSelectKamera", "WSelectSound", "WSelectBurger"};
constexpr int kKeyEscape = 27;

bool Inside(const TGameRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

std::string Point(std::int32_t x, std::int32_t y) { return "(" + kav::IntToStr(x) + "," + kav::IntToStr(y) + ")"; }

bool Shown(const IGameInterface& ui, const std::string& widget) {
  const std::string v = ui.GetProperty(widget, "Visible");
  return !v.empty() && v != "0" && v != "False";
}

}  // namespace

std::string TGame::SelectWindowFor(tZoneTypes type) {
  switch (type) {
    case ztKabinka: return "WSelectRole";
    case ztFootWears: return "WSelectRoleSmall";
    case ztFoto: return "WSelectPhoto";
    case ztKamera: return "WSelectKamera";
    case ztPreview: return "WSelectSound";
    case ztBurger: return "WSelectBurger";
    default: return {};
  }
}

bool TGame::IsSelectWindow(const std::string& window) {
  return std::find(std::begin(kSelectWindows), std::end(kSelectWindows), window) != std::end(kSelectWindows);
}

// ---- Requests of the tick ---------------------------------------------------------------

// A served customer's choice window opens once its time has come, the player's hands are
// free and no other window is in the way. The fitting's choice is settled at once.
void TGame::OpenSelection(Tick now) {
  // The request is acted on only once it is positive and due, the heroine's first hand is empty
  // and no choice window is open; returning early leaves the request set, so the next tick tries
  // again.
  if (SelectionRequest <= 0 || SelectionRequest > now || Held[0] >= 0 || !SelectWindow.empty()) return;
  // Any window over "WGame", such as another modal, also delays the choice until it closes.
  if (Services && Services->Ui && Services->Ui->TopWindow() != "WGame") return;
  // The request is cleared before the customer is checked, so a customer who has gone away does
  // not raise the same request on every later tick.
  SelectionRequest = -1;
  const std::int32_t customer = HeroineCustomer, zone = HeroineZone;
  if (customer < 0 || static_cast<std::size_t>(customer) >= Pers.size() || zone < 0 ||
      static_cast<std::size_t>(zone) >= Episod.Zones.size() || Pers[static_cast<std::size_t>(customer)].Leaving) {
    Log().AddHint("TGame.ShowSelect - the customer has gone; nothing to choose");
    HeroineCustomer = HeroineZone = -1;
    return ContinueQueue();
  }
  // The make-up zone opens no window: it is settled at once, and SelectionCustomer and SelectZone
  // are left untouched.
  if (Episod.Zones[static_cast<std::size_t>(zone)].Type == ztMakeUp) return SelectResultNeutral(customer, zone, now);
  // Both fields are set before ShowSelect because SelectResult reads them; if the window cannot be
  // filled, that counts as a wrong choice and costs the customer a heart.
  SelectionCustomer = customer;
  SelectZone = zone;
  if (!ShowSelect(customer, zone, now)) SelectResult(false, now);
}

// Uses the same gates as OpenSelection, and also needs the customer to still want a burger. If
// ShowSelectBurger fails there is no penalty: the selection and heroine fields are cleared and the
// queue goes on.
void TGame::OpenBurgerSelection(Tick now) {
  if (BurgerRequest <= 0 || BurgerRequest > now || Held[0] >= 0 || !SelectWindow.empty()) return;
  if (Services && Services->Ui && Services->Ui->TopWindow() != "WGame") return;
  BurgerRequest = -1;
  const std::int32_t customer = HeroineCustomer, zone = HeroineZone;
  if (customer < 0 || static_cast<std::size_t>(customer) >= Pers.size() || zone < 0 ||
      static_cast<std::size_t>(zone) >= Episod.Zones.size() || Pers[static_cast<std::size_t>(customer)].Leaving ||
      !Pers[static_cast<std::size_t>(customer)].WantsBurger) {
    Log().AddHint("TGame.ShowSelectBurger - the customer has gone; nothing to order");
    HeroineCustomer = HeroineZone = -1;
    return ContinueQueue();
  }
  SelectionCustomer = customer;
  SelectZone = zone;
  if (!ShowSelectBurger(customer, zone, now)) {
    SelectionCustomer = SelectZone = HeroineCustomer = HeroineZone = -1;
    ContinueQueue();
  }
}

// ---- Opening ------------------------------------------------------------------------------

bool TGame::ShowSelect(std::int32_t customer, std::int32_t zone, Tick now) {
  // Any exception thrown while filling the window is logged and turned into false, which
  // OpenSelection treats as a wrong choice.
  try {
    tPerson& p = Pers[static_cast<std::size_t>(customer)];
    const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
    bool filled = false;
    switch (z.Type) {
      // The changing booth first picks the role the customer wants and only then fills the icons;
      // if either step fails, filled stays false.
      case ztKabinka: filled = PickWantedRole(p) && FillIconForRole(p); break;
      case ztFootWears: filled = FillIconForRoleSmall(p); break;
      case ztFoto: filled = FillIconForPhoto(p); break;
      case ztKamera: filled = FillIconForKamera(zone, p); break;
      case ztPreview: filled = FillIconForSound(); break;
      default: break;
    }
    if (!filled) return false;
    const std::string window = SelectWindowFor(z.Type);
    // The photo window gets no closing path, because PhotoOk flies a snapshot of the page into the
    // station instead.
    OpenSelectWindow(window, zone, z.Type != ztFoto);
    Log().AddHint("TGame.ShowSelect (" + kav::IntToStr(static_cast<int>(z.Type)) + ", " + kav::IntToStr(z.ID) + ", " +
                  PersTypes[static_cast<std::size_t>(p.TypeIndex)].ID + ") - Done");
    (void)now;
    return true;
  } catch (const std::exception& e) {
    Log().AddError(std::string("TGame.ShowSelect ") + e.what());
    return false;
  }
}

// Opens `window` so that it grows out of the zone's picture, and enters Select.
void TGame::OpenSelectWindow(const std::string& window, std::int32_t zone, bool closingPath) {
  // SelectWindow is recorded even when there is no UI, but in that case the state is not switched
  // to Select.
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  SelectWindow = window;
  if (!ui) return;
  const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
  const TGameRect w = ui->WidgetRect(window);
  // The offset runs from the window's centre to the centre of the zone picture. Example: a picture
  // at (500,300) sized 100x80 has its centre at (550,340); a window spanning 200..600 by 100..400
  // has its centre at (400,250); the offset is (150,90).
  const std::int32_t x = z.PosPicture.X + z.PictureWidth / 2 - (w.Left + w.Right) / 2;
  const std::int32_t y = z.PosPicture.Y + z.PictureHeight / 2 - (w.Top + w.Bottom) / 2;
  // The opening path moves the window from that offset to (0,0) in 0.3 s, so it seems to grow out
  // of the station. The closing path runs the other way and stops at the offset.
  const std::string opening = " Path  " + Point(x, y) + " -- \"0.3\" (0,0); Ending Stop (0,0);";
  const std::string closing = " Path  (0,0) -- \"0.3\" " + Point(x, y) + "; Ending Stop " + Point(x, y) + ";";
  ui->SetWindowEffectPaths(window, opening, closingPath ? closing : std::string());
  ui->ShowModal(window);
  // Hover marks are updated, and the pointer position is replayed to the UI, so they match the
  // pointer at once instead of waiting for the mouse to move.
  CheckSelectIcon();
  if (Services->MousePos) {
    const TGamePoint m = Services->MousePos();
    ui->MouseMoveAt(m.X, m.Y);
  }
  // PrevState is saved only when coming from another state, so opening a window while already in
  // Select keeps the state that LeaveSelectState will return to.
  if (State != TGameState::Select) PrevState = State;
  State = TGameState::Select;
}

// ---- The end of a choice ----------------------------------------------------------------

std::int32_t TGame::HeartsAfterRight(tZoneTypes type, std::int32_t hearts, std::int32_t iconCount,
                                     std::int32_t maxIconCount) {
  // The booth adds one heart to the current hearts and the fitting adds two. Any other zone sets
  // the hearts to the type's icon count plus one, whatever the current hearts are. All results are
  // capped: with maxIconCount 5 and hearts 4, both the booth and the fitting give 5.
  switch (type) {
    case ztKabinka: return std::min(hearts + 1, maxIconCount);
    // Two hearts, but never above the most a customer can hold.
    case ztFootWears: return std::min(hearts + 2, maxIconCount);
    default: return std::min(iconCount + 1, maxIconCount);
  }
}

// HideModal is called only when the choice window is the top window; the surfaces and fields are
// cleared in every case.
void TGame::CloseSelectWindow() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (ui && !SelectWindow.empty() && ui->TopWindow() == SelectWindow) ui->HideModal(SelectWindow);
  FreeSelectSurfaces();
  SelectWindow.clear();
  DraggedPhoto = -1;
}

void TGame::SelectResult(bool right, Tick now) {
  // These are copied before CloseSelectWindow clears them; the window name is still needed for the
  // error log.
  const std::int32_t customer = SelectionCustomer, zone = SelectZone;
  const std::string window = SelectWindow;
  CloseSelectWindow();
  SelectionCustomer = SelectZone = -1;
  try {
    if (customer < 0 || static_cast<std::size_t>(customer) >= Pers.size() || zone < 0 ||
        static_cast<std::size_t>(zone) >= Episod.Zones.size()) {
      HeroineCustomer = HeroineZone = -1;
      ContinueQueue();
      return;
    }
    tPerson& p = Pers[static_cast<std::size_t>(customer)];
    const TZones& z = Episod.Zones[static_cast<std::size_t>(zone)];
    const TPersonType& t = PersTypes[static_cast<std::size_t>(p.TypeIndex)];
    const std::int32_t before = p.Hearts;
    // Film sets and previews count when the customer is put down there.
    if (!FilmLike(z.Type)) p.Visited.push_back(z.Type);
    RemoveWishPictogram(p);
    p.WishIcon.clear();
    if (right) {
      if (!t.Luck.empty()) PlaySound(t.Luck, 500);
      p.PatienceSteps = 10;
      p.Hearts = HeartsAfterRight(z.Type, p.Hearts, t.IconCount, t.MaxIconCount);
      // The effect name carries the tick so that each one is unique. A right choice shows its
      // effect 500 ms later, with index hearts minus one, floored at 0.
      ShowHeartEffect(p, "efCustomerHeart+1.xml", "efCustomerHeart_" + kav::IntToStr(static_cast<std::int64_t>(now)),
                      now + 500, std::max(0, p.Hearts - 1));
    } else {
      PlaySound("Pers_Bad");
      // A wrong choice removes one heart with no floor, so a customer with one heart drops to 0
      // and is lost below.
      --p.Hearts;
      ShowHeartEffect(p, "efCustomerHeart-05.xml", "efCustomerHeart-05_" + kav::IntToStr(static_cast<std::int64_t>(now)),
                      now, std::max(0, p.Hearts));
    }
    Log().AddHint("TGame.SelectResult (" + kav::IntToStr(static_cast<int>(z.Type)) + ", " +
                  (right ? "right" : "wrong") + ", " + kav::IntToStr(before) + " -> " + kav::IntToStr(p.Hearts) + ")");
    // The zone's money is added to the bill only when the customer keeps at least one heart.
    if (p.Hearts > 0) {
      p.Bill += z.Money;
      p.WaitsForHeroine = false;
      SendOnAfterChoice(p, z);
    } else {
      LoseCustomer(p, customer, now);
    }
  } catch (const std::exception& e) {
    Log().AddError("TKavGameEngine." + window + " (" + e.what() + ")");
  }
  // These steps run after the try block, so even after an exception the heroine is freed, Select
  // is left and the queue continues.
  HeroineCustomer = HeroineZone = -1;
  LeaveSelectState();
  ContinueQueue();
}

void TGame::LeaveSelectState() {
  if (State != TGameState::Select) return;
  // If the saved state is Select, the game falls back to GamePlay so it cannot stay stuck in
  // Select.
  State = PrevState == TGameState::Select ? TGameState::GamePlay : PrevState;
}

// After a choice the customer goes on: into the station, or, where the work is already
// done or the camera looks on, it stays or steps out.
void TGame::SendOnAfterChoice(tPerson& p, const TZones& z) {
  // At the camera, service and CameraTimer are reset before the customer steps out. At the fitting
  // or preview, a customer already being served or walking is only marked settled, so the move in
  // progress is not cut short. The photo zone always steps out; every other zone walks the
  // customer in.
  switch (z.Type) {
    case ztKamera:
      p.ServiceStart = 0;
      CameraTimer = 0;
      StepOutOfZone(p, z);
      break;
    case ztFootWears:
    case ztPreview:
      if (p.ServiceStart > 0 || p.Walking)
        p.ChoiceSettled = true;
      else
        StepOutOfZone(p, z);
      break;
    case ztFoto:
      StepOutOfZone(p, z);
      break;
    default:
      WalkIntoZone(p, z);
      break;
  }
}

// ---- The hover marks ----------------------------------------------------------------------

void TGame::SetTickIndikator(std::int32_t button) {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui) return;
  // These are the indicator's left positions for buttons 1 to 5, spaced 75 px apart.
  static constexpr std::int32_t kLeft[] = {60, 135, 210, 285, 360};
  // Button 0 (nothing hovered), an index out of range, or a button with no icon hides the
  // indicator.
  if (button < 1 || button > 5 || SelectIcons[static_cast<std::size_t>(button - 1)] < 0) {
    ui->SetProperty("WSelectRole_LIndicator", "Visible", "False");
    return;
  }
  const std::int32_t icon = SelectIcons[static_cast<std::size_t>(button - 1)];
  const tPerson* p = SelectionCustomer >= 0 && static_cast<std::size_t>(SelectionCustomer) < Pers.size()
                         ? &Pers[static_cast<std::size_t>(SelectionCustomer)]
                         : nullptr;
  // The mark is good only when the hovered icon's role matches the role the customer wants; with
  // no valid customer it is always bad.
  const bool good = p && p->WantedRole >= 0 &&
                    Icons[static_cast<std::size_t>(icon)].RoleID == Roles[static_cast<std::size_t>(p->WantedRole)].ID;
  ui->SetProperty("WSelectRole_LIndicator", "Left", kav::IntToStr(kLeft[button - 1]));
  ui->SetProperty("WSelectRole_LIndicator", "Picture", good ? "GoodChoice.png" : "BadChoice.png");
  ui->SetProperty("WSelectRole_LIndicator", "Visible", "True");
}

void TGame::CheckSelectIcon() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  if (!ui || SelectWindow.empty()) return;
  const TGamePoint m = Services->MousePos ? Services->MousePos() : TGamePoint{MouseX, MouseY};
  if (SelectWindow == "WSelectRole" || SelectWindow == "WSelectRoleSmall") {
    std::int32_t over = 0;
    // Buttons are searched from 1 to 5 and the first visible one under the pointer wins; hidden
    // buttons never count.
    for (std::int32_t n = 1; n <= 5 && over == 0; ++n) {
      const std::string b = SelectWindow + "_BSelect" + kav::IntToStr(n);
      if (Shown(*ui, b) && Inside(ui->WidgetRect(b), m.X, m.Y)) over = n;
    }
    const std::string frame = SelectWindow + "_LFrame";
    if (over > 0) {
      const TGameRect b = ui->WidgetRect(SelectWindow + "_BSelect" + kav::IntToStr(over));
      const TGameRect w = ui->WidgetRect(SelectWindow);
      // The hover frame sits 3 px above and left of the button, relative to the window. Example: a
      // button at (260,180) in a window at (200,100) gives Left 57 and Top 77.
      ui->SetProperty(frame, "Left", kav::IntToStr(b.Left - w.Left - 3));
      ui->SetProperty(frame, "Top", kav::IntToStr(b.Top - w.Top - 3));
    }
    ui->SetProperty(frame, "Visible", over > 0 ? "True" : "False");
    if (SelectWindow == "WSelectRole") return SetTickIndikator(over);
    static constexpr std::int32_t kLeft[] = {60, 135, 210, 285, 360};
    const std::string ind = "WSelectRoleSmall_LIndicator";
    if (over > 0) {
      ui->SetProperty(ind, "Left", kav::IntToStr(kLeft[over - 1]));
      // The small role window judges its mark by comparing the button's entry in InkyOnButton with
      // RightInky, not by role IDs.
      ui->SetProperty(ind, "Picture", InkyOnButton[static_cast<std::size_t>(over - 1)] == RightInky ? "GoodChoice.png"
                                                                                                 : "BadChoice.png");
    }
    ui->SetProperty(ind, "Visible", over > 0 ? "True" : "False");
    return;
  }
  if (SelectWindow == "WSelectSound") {
    static constexpr std::int32_t kLeft[] = {159, 224, 289, 354};
    std::int32_t over = 0;
    for (std::int32_t g = 1; g <= 4 && over == 0; ++g) {
      const std::string l = "WSelectSound_L" + kav::IntToStr(g);
      if (Inside(ui->WidgetRect(l), m.X, m.Y)) over = g;
    }
    // No mark is shown over the candidate that has already been chosen.
    const bool show = over > 0 && over != SoundChosen;
    if (show) {
      ui->SetProperty("WSelectSound_LIndicator", "Left", kav::IntToStr(kLeft[over - 1]));
      ui->SetProperty("WSelectSound_LIndicator", "Picture",
                      over == RightSoundCandidate(SoundL, SoundR) ? "GoodChoice.png" : "BadChoice.png");
    }
    ui->SetProperty("WSelectSound_LIndicator", "Visible", show ? "True" : "False");
  }
}

// ---- The state Select ---------------------------------------------------------------------

void TGame::TickSelect(Tick now) {
  if (SoundLandsAt > 0 && SoundLandsAt <= now) {
    // The time is cleared first, so the landing picture is set only once.
    SoundLandsAt = 0;
    if (SelectWindow == "WSelectSound" && Services && Services->Ui)
      Services->Ui->SetPicture("WSelectSound_LCenter", SoundLanding);
  }
  TickLevelFrame(now);
}

void TGame::DrawSelect() {
  IGameInterface* ui = Services ? Services->Ui : nullptr;
  bool open = false;
  if (ui)
    for (const char* w : kSelectWindows)
      if (Shown(*ui, w)) open = true;
  // If no choice window is shown but SelectWindow is still set, the window was closed some other
  // way and is forgotten. Either way the state goes back to GamePlay and the plain level is drawn.
  if (!open) {
    if (!SelectWindow.empty()) ForgetClosedSelectWindow();
    State = TGameState::GamePlay;
  }
  DrawProgress("MemorySurface");
  if (!open) return DrawLevel(false);
  const Tick time = NowTick();
  DrawScene(time);
  try {
    if (ui) ui->DrawWindows();
    CheckSelectIcon();
    kav::TKavSurfaceEngine* s = Surf();
    // The burger trays and the loose photos are drawn only after the window has stopped moving.
    const bool settled = ui && !ui->WindowAnimating(SelectWindow);
    if (s && SelectWindow == "WSelectBurger" && settled) {
      DrawTrays("MemorySurface");
      if (s->GetEffectListIndex("SelectBurger") >= 0)
        s->DrawEffectList("SelectBurger", "MemorySurface", static_cast<std::uint32_t>(time), 0, 0);
    }
    DrawJenActionList("MemorySurface");
    if (SelectWindow == "WSelectPhoto" && settled) DrawPhotos("MemorySurface");
    if (s) {
      const auto t = static_cast<std::uint32_t>(time);
      // These lists are drawn last, so flights added to "Upper" by StartFlight appear above the
      // windows.
      s->DrawEffectList("High", "MemorySurface", t, 0, 0);
      s->DrawEffectList("Upper", "MemorySurface", t, 0, 0);
    }
  } catch (const std::exception& e) {
    Log().AddError(std::string("_DrawMemorySurface_Select ") + e.what());
  }
}

// Closed by other means (the level left under it): nothing is chosen. The customer waits
// for the heroine again and she goes on with her queue; kept as hers, the customer could
// never be served again.
void TGame::ForgetClosedSelectWindow() {
  // The customer is copied before the fields are reset below.
  const std::int32_t customer = SelectionCustomer;
  FreeSelectSurfaces();
  SelectWindow.clear();
  SelectionCustomer = SelectZone = HeroineCustomer = HeroineZone = DraggedPhoto = -1;
  CameraTimer = 0;
  if (customer >= 0 && static_cast<std::size_t>(customer) < Pers.size() &&
      !Pers[static_cast<std::size_t>(customer)].Leaving) {
    tPerson& p = Pers[static_cast<std::size_t>(customer)];
    p.WaitsForHeroine = true;
    SetWishPictogram(p, customer, NowTick());
  }
  ContinueQueue();
}

// ---- Flights and the games' surfaces -------------------------------------------------------

void TGame::StartFlight(const std::string& effectFile, const std::string& list, const std::string& picture,
                        TGamePoint from, TGamePoint to, std::int32_t ms, Tick now) {
  kav::TKavSurfaceEngine* s = Surf();
  // If the effect file or the target list is not loaded, the flight is skipped without any
  // message.
  if (!s || s->GetEffectIndex(effectFile) < 0 || s->GetEffectListIndex(list) < 0) return;
  // Adding the serial to the name keeps two flights started in the same tick from sharing one
  // name.
  const std::string name = effectFile + "_" + kav::IntToStr(static_cast<std::int64_t>(now)) + "_" +
                           kav::IntToStr(static_cast<std::int64_t>(++FlightSerial));
  const std::string seconds = kav::FloatToStr(ms / 1000.0);
  // A linear path from `from` to `to` that stops at `to`. For example, a duration of 300 ms
  // becomes a path length of 0.3 seconds.
  const std::string script = "Set Linear; Path " + Point(from.X, from.Y) + " -- \"" + seconds + "\" " + Point(to.X, to.Y) +
                             "; Ending Stop " + Point(to.X, to.Y) + ";";
  s->AddEffectToListWithPath(name, list, effectFile, static_cast<std::uint32_t>(now), 0, 0, "FPath", script);
  s->SetResourceForEffectFromList(name, list, kPictogramResource, picture);
}

void TGame::FreeSelectSurfaces() {
  kav::TKavSurfaceEngine* s = Surf();
  if (!s) return;
  // The photo names here must match what PhotoName, TempName, FrameName and BlackName produce.
  // "PhotoWindowShot" is not deleted here, so a flight already carrying it can finish;
  // ResetSelection deletes it.
  for (int v = 0; v < 4; ++v) s->DeleteSurface(kKameraVariant + kav::IntToStr(v));
  for (int n = 1; n <= 3; ++n) {
    const std::string i = kav::IntToStr(n);
    for (const std::string& name : {"Photo" + i, "TempPhoto" + i, "FramePhoto" + i, "FramePhoto" + i + "Black"})
      s->DeleteSurface(name);
  }
  s->DeleteSurface("BurgerOrder");
}

void TGame::ResetSelection() {
  FreeSelectSurfaces();
  if (kav::TKavSurfaceEngine* s = Surf()) s->DeleteSurface("PhotoWindowShot");
  SelectWindow.clear();
  SelectionCustomer = SelectZone = DraggedPhoto = -1;
  BurgerTrays[0].clear();
  BurgerTrays[1].clear();
  TrayTicks[0].clear();
  TrayTicks[1].clear();
  CarriedTray.clear();
  SoundLandsAt = 0;
  SecondFilmWarned = false;
  MissingBurgerItems.clear();
  // Each photo is value-reset, which discards its frame, spot, target and turn from the last game.
  for (TSelectPhoto& p : Photos) p = {};
}

// ---- Handlers -----------------------------------------------------------------------------

void RegisterSelect(TGameServices& services, TGame& game) {
  // All of these handlers are registered for the Select state only.
  services.State(THandlerKind::TickTimer, TGameState::Select, [&game] { game.TickSelect(game.NowTick()); });
  services.State(THandlerKind::DrawMemorySurface, TGameState::Select, [&game] { game.DrawSelect(); });
  // Mouse presses and releases reach the photo game only while its window is on top.
  services.State(THandlerKind::MouseDown, TGameState::Select, [&services, &game] {
    if (services.Ui && services.Ui->TopWindow() == "WSelectPhoto") game.PhotoMouseDown();
  });
  services.State(THandlerKind::MouseUp, TGameState::Select, [&services, &game] {
    if (services.Ui && services.Ui->TopWindow() == "WSelectPhoto") game.PhotoMouseUp();
  });
  services.State(THandlerKind::KeyDown, TGameState::Select, [&services, &game] {
    const int key = services.LastKey ? services.LastKey() : 0;
    if (key != kKeyEscape) return;
    // Escape is kept from the widgets in every choice window, but only the burger window acts on
    // it.
    game.PassToWidgets = false;
    if (services.Ui && services.Ui->TopWindow() == "WSelectBurger") game.BurgerEscape();
  });
  // Button numbers start at 1, matching the widget names and the range checked in
  // SetTickIndikator.
  for (int n = 1; n <= 5; ++n) {
    const std::string i = kav::IntToStr(n);
    services.Widget("WSelectRole_BSelect" + i + "_MouseUp", [&game, n] { game.RoleButton(n); });
    services.Widget("WSelectRoleSmall_BSelect" + i + "_MouseUp", [&game, n] { game.RoleSmallButton(n); });
  }
  services.Widget("WSelectKamera_BLeft_MouseUp", [&game] { game.KameraStep(-1); });
  services.Widget("WSelectKamera_BRight_MouseUp", [&game] { game.KameraStep(1); });
  services.Widget("WSelectKamera_BOK_MouseUp", [&game] { game.KameraOk(); });
  for (int g = 1; g <= 4; ++g)
    services.Widget("WSelectSound_L" + kav::IntToStr(g) + "_MouseUp", [&game, g] { game.SoundCandidate(g); });
  services.Widget("WSelectSound_LCenter_MouseUp", [&game] { game.SoundTakeBack(); });
  services.Widget("WSelectSound_BOK_MouseUp", [&game] { game.SoundOk(); });
  services.Widget("WSelectPhoto_BOK_MouseUp", [&game] { game.PhotoOk(); });
  for (int n = 1; n <= 11; ++n)
    services.Widget("WSelectBurger_LBurger" + kav::IntToStr(n) + "_MouseUp", [&game, n] { game.BurgerIngredient(n); });
  services.Widget("WSelectBurger_BTrayClear1_MouseUp", [&game] { game.BurgerTrayClear(0); });
  services.Widget("WSelectBurger_BTrayClear2_MouseUp", [&game] { game.BurgerTrayClear(1); });
  services.Widget("WSelectBurger_BOK_MouseUp", [&game] { game.BurgerOk(); });
}
