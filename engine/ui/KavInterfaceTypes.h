#pragma once
// Small types shared by the interface engine and every widget: input states, the
// alignment enumerations published by the widgets, and where a widget draws.
#include <cstdint>
#include <string>

namespace kav {

// Shift state of an input event. The first three bits match the platform's event
// bits; the button bits tell which mouse buttons are held (the frame sets ssLeft on
// moves while the left button is down).
using TShiftState = std::uint32_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                             ssDouble = 64;

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// Key codes the widgets look at (virtual-key numbering).
inline constexpr int kKeyTab = 9;

enum class TAutoSize : std::uint8_t { asNone, asPicture, asCaption };
enum class TPictureHAlign : std::uint8_t { phaLeft, phaCenter, phaRight };
enum class TPictureVAlign : std::uint8_t { pvaTop, pvaCenter, pvaBottom };
enum class THAlign : std::uint8_t { haNone, haLeft, haCenter, haRight, haJustify };
enum class TVAlign : std::uint8_t { vaNone, vaTop, vaCenter, vaBottom, vaJustify };
enum class TTextAlignment : std::uint8_t { taLeft, taCenter, taRight, taJustify };
enum class TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum class TBoxPlace : std::uint8_t { bpLeft, bpRight };
enum class TPictureOutputMode : std::uint8_t { omNoEffect, omEffect };

// The stages of a window's per-frame update, in order: effect timelines, effects and
// sprite animations first, then carets, hints and typed text.
enum class TKavUpdateStage : std::uint8_t { EffectScripts, Effects, Movings, Carets, Hints, EffectLabels };
inline constexpr int kUpdateStageCount = 6;

// Where a widget draws: a surface (empty: the renderer's default destination, the
// frame being composed) and the screen point that becomes the surface's (0, 0).
// Windows drawn into their own snapshot surface use their absolute position as the
// origin, so their children land at their places relative to the window.
struct TKavDrawTarget {
  std::string Surface;
  int OriginX = 0;
  int OriginY = 0;
};

}  // namespace kav
