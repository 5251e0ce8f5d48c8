/*
 * Turns TGame's fade times into this frame's FadeStep. An active fade-out comes first, a pending
 * fade-in is cleared once its end has passed, and before the fade-in begins the last picture is
 * held.
 */
#include "app/ScreenFade.h"

#include <algorithm>
#include <cmath>

#include "game/TGame.h"

namespace {
// Round half to even, as all of the game's arithmetic does.
int RoundClamp(double v) { return std::clamp(static_cast<int>(std::nearbyint(v)), 0, 255); }
}  // namespace

FadeStep ScreenFadeStep(TGame& g, std::int64_t t) {
  FadeStep step;
  if (g.FadeOutStart < t && t < g.FadeOutEnd) {
    // With a fade-out from 1000 to 1500 at tick 1250, a = round-half-even(127.5) = 128, so the
    // black overlay has opacity 127.
    const int a = RoundClamp(static_cast<double>(g.FadeOutEnd - t) * 255.0 /
                             static_cast<double>(g.FadeOutEnd - g.FadeOutStart));
    step.blackOpacity = 255 - a;
    return step;
  }
  if (t >= g.FadeInEnd) g.FadeInPending = false;
  if (!g.FadeInPending) return step;
  if (g.FadeInStart < t && t < g.FadeInEnd) {
    const int a = RoundClamp(255.0 - static_cast<double>(g.FadeInEnd - t) * 255.0 /
                                         static_cast<double>(g.FadeInEnd - g.FadeInStart));
    step.blackOpacity = 255 - a;
    return step;
  }
  step.handOver = false;  // the fade-in has not begun yet
  return step;
}
