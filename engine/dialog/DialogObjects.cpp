// The scene's objects: changing them (ChangePicture and ChangeInterfaceObject),
// updating them every tick (animation, moves, fades, effects) and drawing them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/KavLogEngine.h"
#include "engine/core/KavStrings.h"
#include "engine/dialog/DialogImpl.h"
#include "engine/dialog/TDialog.h"
#include "engine/render/KavSurfaceEngine.h"
#include "engine/ui/KavInterfaceEngine.h"
#include "engine/ui/KavInterfaceObject.h"

namespace kav {

namespace {

// Gives the text used for the Enabled and Visible property values sent to the interface.
std::string BoolText(bool v) { return v ? "True" : "False"; }

// A point of (0,0) counts as not given, so such a Pos, PosFrom or PosTo leaves the position alone
// and starts no move; (0,5) does count.
bool NonZero(const TDialogPoint& p) { return p.X != 0 || p.Y != 0; }

// Halves to even, held inside 32 bits.
std::int32_t RoundHalfEven(double v) {
  // NaN and infinities give 0 rather than a clamped value. Otherwise, under the default rounding
  // mode, 2.5 gives 2, 3.5 gives 4 and 1e12 gives 2147483647.
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::nearbyint(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Where the balloon's tail goes for a corner, from the widget's place and size.
TDialogPoint TailPlace(const std::string& corner, TDialogPoint p, int w, int h) {
  // An unknown corner returns p unchanged. Right corners add the widget width and bottom corners
  // its height, so "RD" at (100,50) with w=200 gives X=315.
  if (corner == "LT") p.X -= 40, p.Y += 18;
  else if (corner == "LD") p.X -= 41;
  else if (corner == "RD" || corner == "RT") p.X += w + 15;
  else if (corner == "TR" || corner == "TL") p.Y -= 42;
  else if (corner == "DR" || corner == "DL") p.Y += h + 15;
  return p;
}

}  // namespace

// An empty name yields null without asking the interface engine. Otherwise the result is whatever
// GetObjectAs returns for that name.
TKavInterfaceObject* TDialog::TImpl::Widget(const TDialog& d, const std::string& name) {
  return name.empty() ? nullptr : d.ui_.GetObjectAs<TKavInterfaceObject>(name);
}

void TDialog::TImpl::SetProperty(TDialog& d, const std::string& widget, const char* property,
                                 const std::string& value) {
  d.ui_.SetObjectProperty(widget, property, value);
}

// ---------------------------------------------------------------------------------
// Changing an object

void TDialog::TImpl::ChangePicture(TDialog& d, int objectIndex, int commandIndex, std::int64_t now) {
  // Any exception thrown by the steps below is logged with both indexes and ends the change there.
  // The scene itself keeps running.
  const TDialogList& cmd = d.Commands[static_cast<std::size_t>(commandIndex)];
  try {
    TDialogObject& obj = d.Objects[static_cast<std::size_t>(objectIndex)];
    // Runs first, so a restarted effect uses the object's X/Y from before this command moves it.
    RestartEffect(d, obj, cmd, now);
    obj.StartTime = cmd.Time;
    if (cmd.HasVisible) obj.Visible = cmd.Visible;
    // Only pictures take a new file. After loading, Width and Height are read back from the
    // surface, so they follow the new file.
    if (obj.Kind == okPicture && cmd.HasFileName) {
      obj.FileName = cmd.FileName;
      d.host_.LoadPicture(obj.FileName);
      d.surfaces_.GetSurfaceSize(obj.FileName, obj.Width, obj.Height);
    }
    // Widgets take cmd.Pos into X/Y inside ChangeWidget even when it is (0,0). Other kinds move
    // only for a non-zero Pos, with FX/FY kept equal so a later move starts from there.
    if (obj.Kind == okWidget) {
      ChangeWidget(d, obj, cmd, objectIndex, commandIndex);
    } else if (NonZero(cmd.Pos)) {
      obj.X = cmd.Pos.X, obj.Y = cmd.Pos.Y;
      obj.FX = obj.X, obj.FY = obj.Y;
    }
    // Comes after the placement above, so a move started here accumulates from the new X/Y.
    StartMoveAndFade(d, obj, cmd, now);
    // Last: the tail is an object of its own and may move the others in the list.
    if (obj.Kind == okWidget && !cmd.Corner.empty()) {
      // obj refers into d.Objects, which ChangeTail reshapes with erase and push_back, so the name
      // is copied first.
      const std::string widget = obj.ID;
      ChangeTail(d, cmd, widget, now);
    }
  } catch (...) {
    LogEngine().AddError("TDialog.ChangePicture (" + IntToStr(objectIndex) + ", " + IntToStr(commandIndex) + ")");
  }
}

// A press on a balloon restarts its burst: the instance is made again from the loaded
// effect at the object's place.
void TDialog::TImpl::RestartEffect(TDialog& d, const TDialogObject& obj, const TDialogList& cmd, std::int64_t now) {
  // Only an Effect command that explicitly makes the object visible restarts the burst. Hiding it,
  // or giving no visibility, leaves the effect alone.
  if (cmd.Type != "Effect" || !cmd.HasVisible || !cmd.Visible) return;
  // The command's file wins over the object's. The list name follows CreateEffect's rule (effect +
  // "List"), and nothing happens when that list does not exist.
  const std::string effect = cmd.HasFileName ? cmd.FileName : obj.FileName;
  const std::string list = effect + "List";
  if (d.surfaces_.GetEffectListIndex(list) < 0) return;
  // Removing the old instance first keeps one instance of this name in the list, and the new one
  // starts its timing at now.
  if (d.surfaces_.GetEffectFromList(effect, list) != nullptr) d.surfaces_.DeleteEffectFromList(effect, list);
  d.surfaces_.AddEffectToList(effect, list, effect, static_cast<std::uint32_t>(now), obj.X, obj.Y);
}

void TDialog::TImpl::ChangeWidget(TDialog& d, TDialogObject& obj, const TDialogList& cmd, int objectIndex,
                                  int commandIndex) {
  const std::string& name = obj.ID;
  // X/Y always take cmd.Pos here. The widget's Left/Top are only sent further down, when Pos is
  // non-zero.
  obj.X = cmd.Pos.X, obj.Y = cmd.Pos.Y;
  obj.FX = obj.X, obj.FY = obj.Y;
  // When the widget is missing, the stored position is still updated but no property is set.
  if (Widget(d, name) == nullptr) {
    LogEngine().AddWarning("TDialog.ChangePicture (" + IntToStr(objectIndex) + ", " + IntToStr(commandIndex) +
                           ") no widget " + name);
    return;
  }
  // Size, when both parts are non-zero, overrides this Width. For example, Width=100 with
  // Size=(200,50) ends at Width 200.
  if (cmd.Width != 0) SetProperty(d, name, "Width", IntToStr(cmd.Width));
  if (cmd.HasTextShiftLeft) SetProperty(d, name, "TextShiftLeft", IntToStr(cmd.TextShiftLeft));
  if (cmd.Size.X != 0 && cmd.Size.Y != 0) {
    SetProperty(d, name, "Width", IntToStr(cmd.Size.X));
    SetProperty(d, name, "Height", IntToStr(cmd.Size.Y));
  }
  if (cmd.HasEnabled) SetProperty(d, name, "Enabled", BoolText(cmd.Enabled));
  // An empty caption becomes a single space. A non-empty one names another interface object whose
  // Caption is copied, and an unknown name leaves the caption unchanged with a warning.
  if (cmd.HasCaption) {
    if (cmd.Caption.empty()) {
      SetProperty(d, name, "Caption", " ");
    } else if (d.ui_.GetObjectByName(cmd.Caption) != nullptr) {
      SetProperty(d, name, "Caption", ValueToText(d.ui_.GetObjectValue(cmd.Caption, "Caption")));
    } else {
      LogEngine().AddWarning("TDialog.ChangePicture (" + IntToStr(objectIndex) + ", " + IntToStr(commandIndex) +
                             ") no caption label " + cmd.Caption);
    }
  }
  if (!cmd.PictureOutputMode.empty()) SetProperty(d, name, "PictureOutputMode", cmd.PictureOutputMode);
  if (cmd.HasVisible) SetProperty(d, name, "Visible", BoolText(cmd.Visible));
  if (NonZero(cmd.Pos)) {
    SetProperty(d, name, "Left", IntToStr(cmd.Pos.X));
    SetProperty(d, name, "Top", IntToStr(cmd.Pos.Y));
  }
}

// Moves and fades are independent; a Duration of 0 or less reaches the end at the next
// tick.
void TDialog::TImpl::StartMoveAndFade(TDialog& d, TDialogObject& obj, const TDialogList& cmd, std::int64_t now) {
  // Negative durations count as 0. Then MoveEnd and FadeEnd are 1 and the speeds 0, so TickOne's
  // end test snaps to PosTo or AlphaTo on the first tick.
  const double duration = cmd.Duration > 0 ? cmd.Duration : 0.0;
  if (NonZero(cmd.PosFrom) || NonZero(cmd.PosTo)) {
    obj.Moving = true;
    obj.PosFrom = cmd.PosFrom;
    obj.PosTo = cmd.PosTo;
    // The move starts from the current X/Y, not from PosFrom; PosFrom and PosTo only set the
    // speed.
    obj.FX = obj.X, obj.FY = obj.Y;
    obj.Duration = cmd.Duration;
    // MoveEnd counts from the step clock (StepStart + Time + Duration), while FadeEnd below counts
    // from now. Moving from (0,0) to (300,0) in 1500 ms gives SpeedX = 200 px/s.
    obj.MoveEnd = duration > 0 ? d.StepStart + cmd.Time + cmd.Duration : 1;
    obj.SpeedX = duration > 0 ? (cmd.PosTo.X - static_cast<double>(cmd.PosFrom.X)) / duration * 1000.0 : 0.0;
    obj.SpeedY = duration > 0 ? (cmd.PosTo.Y - static_cast<double>(cmd.PosFrom.Y)) / duration * 1000.0 : 0.0;
  }
  // A fade from 0 to 0 never starts. Otherwise Alpha jumps to AlphaFrom at once; 0 to 255 in 500
  // ms gives AlphaSpeed = 510 per second.
  if (cmd.AlphaFrom != 0 || cmd.AlphaTo != 0) {
    obj.Alpha = cmd.AlphaFrom;
    obj.FAlpha = cmd.AlphaFrom;
    obj.AlphaFrom = cmd.AlphaFrom;
    obj.AlphaTo = cmd.AlphaTo;
    obj.Fading = true;
    // A move and a fade started by one command share this Duration field.
    obj.Duration = cmd.Duration;
    obj.FadeEnd = duration > 0 ? now + cmd.Duration : 1;
    obj.AlphaSpeed = duration > 0 ? (cmd.AlphaTo - static_cast<double>(cmd.AlphaFrom)) / duration * 1000.0 : 0.0;
  }
}

// A visible balloon gets one tail: an earlier tail of the same widget is replaced, so
// re-showing a balloon with another corner never leaves two.
void TDialog::TImpl::ChangeTail(TDialog& d, const TDialogList& cmd, const std::string& widget, std::int64_t now) {
  // The tail's ID is the widget name plus "_". It is erased whatever the command says, so hiding a
  // balloon also removes its tail.
  const std::string id = widget + "_";
  std::erase_if(d.Objects, [&](const TDialogObject& o) { return o.Kind == okPicture && o.ID == id; });
  if (!cmd.HasVisible || !cmd.Visible) return;
  int w = 0, h = 0;
  // Without the widget, w and h stay 0 and the tail is placed from Pos alone.
  if (const TKavInterfaceObject* o = Widget(d, widget)) w = o->GetWidth(), h = o->GetHeight();
  const TDialogPoint at = TailPlace(cmd.Corner, cmd.Pos, w, h);
  TDialogObject tail = NewObject(okPicture, id, "W_" + cmd.Corner + ".png", at, 255, true);
  d.host_.LoadPicture(tail.FileName);
  d.surfaces_.GetSurfaceSize(tail.FileName, tail.Width, tail.Height);
  tail.StartTime = cmd.Time;
  // With omEffect the tail shows 500 ms after now, because Draw skips objects whose AppearTime is
  // not yet past.
  if (cmd.PictureOutputMode == "omEffect") tail.AppearTime = now + 500;
  // Appended last, so Draw, which walks Objects in order, paints the tail after the objects before
  // it.
  d.Objects.push_back(std::move(tail));
}

// ---------------------------------------------------------------------------------
// Updating the objects

void TDialog::TImpl::TickObject(TDialog& d, std::int64_t now) {
  // Elapsed ms since the previous tick. Start sets lastTick_, so the first dt counts from the
  // scene's start, and TickTimer refreshes it after this call.
  const std::int64_t dt = now - d.lastTick_;
  try {
    // An exception on one object skips the remaining objects for this tick only.
    for (TDialogObject& obj : d.Objects) TickOne(d, obj, now, dt);
  } catch (...) {
    LogEngine().AddError("TDialog.TickObject");
  }
}

void TDialog::TImpl::TickOne(TDialog& d, TDialogObject& obj, std::int64_t now, std::int64_t dt) {
  // True only for widget objects whose interface object exists. Moves and fades of other objects
  // still update X/Y/Alpha but send no properties.
  const bool widget = obj.Kind == okWidget && Widget(d, obj.ID) != nullptr;
  // The effect list advances every tick, even while hidden; Draw is what checks Visible.
  if (obj.Kind == okEffect && d.surfaces_.GetEffectListIndex(obj.FileName + "List") >= 0)
    d.surfaces_.UpdateEffectList(obj.FileName + "List", static_cast<std::uint32_t>(now));
  // When NextFrameTime passes, the frame at FrameIndex is shown and the next change is scheduled
  // by that frame's Time. With 3 frames and index 2, frame 2 shows and the index wraps to 0.
  if (!obj.AnimeFiles.empty() && !obj.Frames.empty() && obj.NextFrameTime < now) {
    if (obj.FrameIndex < 0 || obj.FrameIndex >= static_cast<int>(obj.Frames.size())) obj.FrameIndex = 0;
    const TOneAnime& frame = obj.Frames[static_cast<std::size_t>(obj.FrameIndex)];
    obj.FileName = frame.Picture;
    d.surfaces_.GetSurfaceSize(obj.FileName, obj.Width, obj.Height);
    obj.NextFrameTime = now + frame.Time;
    obj.FrameIndex = (obj.FrameIndex + 1) % static_cast<int>(obj.Frames.size());
  }
  if (obj.Moving) {
    // Accumulating in doubles keeps sub-pixel steps: SpeedX 200 with dt 16 adds 3.2 px, and only
    // the rounded sum reaches X.
    obj.FX += static_cast<double>(dt) * obj.SpeedX / 1000.0;
    obj.FY += static_cast<double>(dt) * obj.SpeedY / 1000.0;
    const std::int32_t x = RoundHalfEven(obj.FX), y = RoundHalfEven(obj.FY);
    // Left and Top are sent only when the rounded value actually changes.
    if (widget && x != obj.X) SetProperty(d, obj.ID, "Left", IntToStr(x));
    if (widget && y != obj.Y) SetProperty(d, obj.ID, "Top", IntToStr(y));
    obj.X = x, obj.Y = y;
    const double distance = std::hypot(static_cast<double>(obj.PosTo.X) - x, static_cast<double>(obj.PosTo.Y) - y);
    // Ends when MoveEnd has passed or the rounded distance to PosTo is 9 or less, then snaps
    // exactly. From (291,0) toward (300,0) the move ends.
    if ((obj.MoveEnd >= 1 && obj.MoveEnd < now) || std::nearbyint(distance) <= 9) {
      obj.Moving = false;
      obj.X = obj.PosTo.X, obj.Y = obj.PosTo.Y;
      obj.FX = obj.X, obj.FY = obj.Y;
      if (widget) {
        SetProperty(d, obj.ID, "Left", IntToStr(obj.X));
        SetProperty(d, obj.ID, "Top", IntToStr(obj.Y));
      }
    }
  }
  if (obj.Fading) {
    // Held between the fade's two ends: a long frame would otherwise run past the end
    // and wrap the byte, and the end test could miss.
    const double lo = std::min(obj.AlphaFrom, obj.AlphaTo), hi = std::max(obj.AlphaFrom, obj.AlphaTo);
    // AlphaSpeed 510 with dt 16 adds 8.16 per tick.
    obj.FAlpha = std::clamp(obj.FAlpha + static_cast<double>(dt) * obj.AlphaSpeed / 1000.0, lo, hi);
    obj.Alpha = static_cast<std::uint8_t>(RoundHalfEven(obj.FAlpha));
    // Only widgets with an Alpha property receive it; pictures use obj.Alpha directly in Draw.
    const bool alphaProperty = widget && Widget(d, obj.ID)->HasProperty("Alpha");
    if (alphaProperty) SetProperty(d, obj.ID, "Alpha", IntToStr(obj.Alpha));
    // Ends when FadeEnd has passed or Alpha is within 20 of AlphaTo. At 240 toward 255 the fade
    // stops and snaps to 255.
    if ((obj.FadeEnd > 0 && obj.FadeEnd < now) || std::abs(obj.Alpha - obj.AlphaTo) < 20) {
      obj.Fading = false;
      obj.Alpha = obj.AlphaTo;
      obj.FAlpha = obj.AlphaTo;
      if (alphaProperty) SetProperty(d, obj.ID, "Alpha", IntToStr(obj.AlphaTo));
    }
  }
}

// ---------------------------------------------------------------------------------
// Drawing

bool TDialog::TImpl::BumpReady(const TDialog& d, const TDialogObject& obj) {
  const TKavSurfaceEngine& s = d.surfaces_;
  // All four surfaces must exist. A CreateBump that failed, or a DeleteBump, removes them, so such
  // a bump is simply not drawn.
  return s.GetSurfaceIndex(obj.FileName + "Basic") >= 0 && s.GetSurfaceIndex(obj.FileName) >= 0 &&
         s.GetSurfaceIndex(obj.BlikName) >= 0 && s.GetSurfaceIndex(obj.FileName + "buffer") >= 0;
}

// The relief scrolls down a pixel every 60 ms and repeats every 600 pixels; the light
// stays centred on the screen.
void TDialog::TImpl::DrawBump(TDialog& d, const TDialogObject& obj, const std::string& target, std::int64_t now) {
  if (!BumpReady(d, obj)) return;
  // The double modulo keeps the offset in 0..599 even for a negative now; now = 6000 gives 100.
  const int offsetY = static_cast<int>(((now / 60) % 600 + 600) % 600);
  const std::string buffer = obj.FileName + "buffer";
  // Tiles the normal map kept in the Basic copy into the relief surface at the scroll offset. It
  // then lights that through BlikName into the buffer and paints the buffer opaque at (0,0).
  d.surfaces_.DrawFlatTile(obj.FileName + "Basic", obj.FileName, 0, offsetY);
  d.surfaces_.DrawBumpFlat(obj.FileName, obj.BlikName, buffer, 0, 0, 400, 300);
  d.surfaces_.Draw(buffer, target, 0, 0, 255);
}

void TDialog::Draw(const std::string& target, std::int64_t now) {
  try {
    // Nothing is drawn when the target surface does not exist.
    if (surfaces_.GetSurfaceIndex(target) < 0) return;
    for (const TDialogObject& obj : Objects) {
      if (!obj.Visible || obj.AppearTime >= now) continue;
      switch (obj.Kind) {
        // Pictures with alpha 0 or no loaded surface are skipped. Widgets and click areas are
        // drawn by the interface, not here.
        case okPicture:
          if (obj.Alpha > 0 && surfaces_.GetSurfaceIndex(obj.FileName) >= 0)
            surfaces_.Draw(obj.FileName, target, obj.X, obj.Y, obj.Alpha);
          break;
        case okBump: TImpl::DrawBump(*this, obj, target, now); break;
        case okEffect:
          if (surfaces_.GetEffectListIndex(obj.FileName + "List") >= 0)
            surfaces_.DrawEffectList(obj.FileName + "List", target, static_cast<std::uint32_t>(now), 0, 0);
          break;
        default: break;
      }
    }
  } catch (...) {
    LogEngine().AddError("TDialog.Draw (" + target + ")");
  }
}

}  // namespace kav
