// Drawing a particle effect: every particle of every system is one blit of its
// system's picture (or of one animation frame of it), centred on the particle, with
// the particle's alpha and colour tint, in the system's output mode. Particles with a
// size morph or a rotation are first rotated and scaled into the rotation work
// surface. A last system in mask mode (output mode 9xx) clips the systems before it
// to its picture's shape through a work surface of its own.
#include <cmath>
#include <numbers>

#include "engine/render/KavEffectStore.h"

namespace kav {

namespace {

const std::string kRotationBuffer = "__Rotation_Buffer@#__";
const std::string kMaskBuffer = "__Mask_Buffer@#__";
// Positions beyond this are degenerate content (a morph gone to infinity): skipped.
constexpr double kFarAway = 1e7;

struct TFrame {
  TRect Source;
  int HalfW = 0, HalfH = 0;
  bool Framed = false;
};

// The part of picture P that the particle shows, and its half sizes.
bool FrameOf(const TKavSurface& p, const TKavParticleSystem& system, const TKavParticle& particle, TFrame& out) {
  if (system.FrameCount < 2) {
    out = {TRect{0, 0, p.Width, p.Height}, p.Width / 2, p.Height / 2, false};
    return true;
  }
  const long long f = particle.Frame();
  const long long perLine = particle.HasFramePerLine() ? static_cast<long long>(std::trunc(particle.FramePerLine())) : 0;
  long long left, top, right, bottom, w, h;
  if (perLine < 1) {  // no frames per line (or a count that would divide by zero): one row
    w = p.Width / system.FrameCount;
    h = p.Height;
    left = f * w, top = 0, right = (f + 1) * w, bottom = p.Height;
  } else {
    const long long rows = system.FrameCount / perLine + (system.FrameCount % perLine != 0 ? 1 : 0);
    w = p.Width / perLine;
    h = p.Height / rows;
    const long long column = f % perLine, row = f / perLine;
    left = column * w, top = row * h, right = (column + 1) * w - 1, bottom = (row + 1) * h - 1;
  }
  constexpr long long kLimit = 1 << 24;
  if (std::llabs(left) > kLimit || std::llabs(right) > kLimit || std::llabs(top) > kLimit || std::llabs(bottom) > kLimit)
    return false;
  out = {TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)},
         static_cast<int>(w / 2), static_cast<int>(h / 2), true};
  return true;
}

std::uint8_t UnitToByte(double v) {
  if (!(v > 0)) return 0;  // also NaN
  return v >= 1 ? 255 : static_cast<std::uint8_t>(std::lround(v * 255));
}

std::uint32_t ColourByte(float v) {
  if (!(v > 0)) return 0;
  return v >= 255 ? 255u : static_cast<std::uint32_t>(std::trunc(v));
}

bool Near(double v) { return std::isfinite(v) && std::fabs(v) < kFarAway; }

}  // namespace

// Draws one system's particles from `picture` into `destination`; particle positions
// are moved by (baseX, baseY). `whole`: the picture is drawn whole, ignoring frames.
void TKavSurfaceEngine::DrawParticleSystem(const TKavParticleSystem& system, const std::string& picture,
                                           const std::string& destination, double baseX, double baseY, bool whole) {
  const TKavSurface* p = GetSurface(picture);
  const TKavSurface* d = GetSurface(destination);
  if (p == nullptr || d == nullptr) return;
  const int mode = system.OutputMode % 100;
  bool havePrevious = false;
  double previousX = 0, previousY = 0;
  for (const auto& owned : system.Particles()) {
    const TKavParticle& particle = *owned;
    TFrame frame;
    if (whole) {
      frame = {TRect{0, 0, p->Width, p->Height}, p->Width / 2, p->Height / 2, false};
    } else if (!FrameOf(*p, system, particle, frame)) {
      continue;
    }
    const TKavVector position = particle.Position();
    double fx = position.x + baseX - frame.HalfW, fy = position.y + baseY - frame.HalfH;
    if (!Near(fx) || !Near(fy)) continue;
    int ix = static_cast<int>(std::lround(fx)), iy = static_cast<int>(std::lround(fy));
    const std::uint8_t alpha = UnitToByte(particle.Alpha());
    const TKavVector c = particle.Color();
    const std::uint32_t tint = ColourByte(c.x) | ColourByte(c.y) << 8 | ColourByte(c.z) << 16;
    const std::uint8_t amount = particle.ColorValue() == 0 ? 0 : UnitToByte(particle.ColorValue());
    const std::string* source = &picture;
    TRect rect = frame.Source;
    if (particle.HasSizeMorph() || particle.HasRotation()) {
      const double scale = particle.HasSizeMorph() ? std::max(std::fabs(static_cast<double>(particle.Size().x)), 0.001) : 1.0;
      const double angle = particle.HasRotation() ? particle.Rotation() * 180.0 / std::numbers::pi : 0.0;
      const double sw = rect.Right - rect.Left, sh = rect.Bottom - rect.Top;
      double diagonal = std::sqrt(sw * sw + sh * sh) * scale;
      if (!Near(diagonal) || !std::isfinite(angle)) continue;
      long long g = static_cast<long long>(std::trunc(diagonal)) + 1;
      if (!frame.Framed && ((scale >= 1) == (g % 2 != 0))) ++g, diagonal += 1;
      const bool overlaps = ix < d->Width && iy < d->Height && ix + g > 0 && iy + g > 0;
      if (!overlaps || alpha == 0 || (frame.Framed && g > 600)) continue;
      if (GetSurfaceIndex(kRotationBuffer) < 0) {
        // Adding a surface may move every surface record: look the two up again.
        CreateRotationBuffer(800, 800);
        p = GetSurface(picture);
        d = GetSurface(destination);
        if (p == nullptr || d == nullptr) return;
      }
      const int side = static_cast<int>(std::min<long long>(g, kMaxSurfaceSide));
      const TRect square{0, 0, side, side};
      FillAlphaChannelByValue(kRotationBuffer, 0, &square);
      RotoZoomSurfacePos(picture, kRotationBuffer, 0, 0, angle, scale, &rect, !particle.HasDoNotSmoothTransform(),
                         true, false);
      // Only the square just drawn: the rest of the work surface holds older pictures.
      source = &kRotationBuffer;
      rect = square;
      fx = baseX + position.x - diagonal / 2;
      fy = baseY + position.y - diagonal / 2;
      ix = static_cast<int>(std::lround(fx));
      iy = static_cast<int>(std::lround(fy));
    }
    switch (mode) {
      case 0: Draw(*source, destination, ix, iy, alpha, tint, amount, &rect); break;
      case 1: DrawAdd(*source, destination, ix, iy, alpha, tint, amount, &rect); break;
      case 2: DrawShader(*source, destination, ix, iy, 255, &rect); break;
      case 10: DrawReal(*source, destination, fx, fy, alpha, tint, amount, &rect); break;
      case 11: DrawRealAdd(*source, destination, fx, fy, alpha, tint, amount, &rect); break;
      case 3:
      case 31: {
        const double cx = fx + frame.HalfW, cy = fy + frame.HalfH;
        if (havePrevious) {
          if (mode == 3)
            DrawLine(destination, alpha, previousX, previousY, cx, cy, tint);
          else
            DrawLineAdd(destination, alpha, previousX, previousY, cx, cy, tint);
        }
        havePrevious = true, previousX = cx, previousY = cy;
        break;
      }
      default: break;
    }
  }
}

void TKavSurfaceEngine::DrawMaskedSystems(const TKavParticleEffect& effect, const std::string& destination, int x,
                                          int y) {
  const int n = effect.SystemCount();
  const TKavParticleSystem& last = *effect.GetSystem(n - 1);
  const TKavSurface* mask = GetSurface(last.Resource());
  TRect frame{0, 0, mask->Width, mask->Height};
  if (last.FrameCount >= 2) {
    const long long f = last.ParticleCount() > 0 ? last.GetParticle(0)->Frame() : 0;
    const long long w = mask->Width / last.FrameCount;
    if (f < 0 || (f + 1) * w > mask->Width) return;  // no such frame
    frame = TRect{static_cast<int>(f * w), 0, static_cast<int>((f + 1) * w), mask->Height};
  }
  const int w = frame.Right - frame.Left, h = frame.Bottom - frame.Top;
  if (w <= 0 || h <= 0) return;
  // The mask's work surface has exactly the frame's size.
  if (const TKavSurface* work = GetSurface(kMaskBuffer); work == nullptr || work->Width != w || work->Height != h) {
    DeleteSurface(kMaskBuffer);
    if (!CreateSurface(kMaskBuffer, w, h, "", true, 0)) return;
  }
  const std::string maskName = last.Resource();
  DrawFlat(maskName, kMaskBuffer, 0, 0, &frame);
  CopyAlphaChannel(maskName, kMaskBuffer, 0, 0, &frame);
  for (int i = 0; i + 1 < n; ++i) {
    const TKavParticleSystem& system = *effect.GetSystem(i);
    DrawParticleSystem(system, system.Resource(), kMaskBuffer, 0, 0, false);
  }
  DrawParticleSystem(last, kMaskBuffer, destination, x + effect.OffsetX, y + effect.OffsetY, true);
}

void TKavSurfaceEngine::DrawParticleEffect(const TKavParticleEffect& effect, const std::string& destination, int x,
                                           int y) {
  const int n = effect.SystemCount();
  if (n == 0) return;
  const TKavParticleSystem& last = *effect.GetSystem(n - 1);
  if (last.OutputMode / 100 == 9 && GetSurfaceIndex(last.Resource()) >= 0) {
    DrawMaskedSystems(effect, destination, x, y);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const TKavParticleSystem& system = *effect.GetSystem(i);
    DrawParticleSystem(system, system.Resource(), destination, x + effect.OffsetX, y + effect.OffsetY, false);
  }
}

}  // namespace kav
