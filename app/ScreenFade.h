#pragma once
// The screen fade the main loop applies to every composed frame: a fade to black
// (FadeOut*) or from black (FadeIn*, only while FadeInPending).
#include <cstdint>

class TGame;

struct FadeStep {
  bool handOver = true;  // false: keep the last presented picture on screen
  int blackOpacity = 0;  // 0..255 opacity of black laid over the frame before hand-over
};

// Decides this frame's fade at tick t; clears FadeInPending once the fade-in is over.
FadeStep ScreenFadeStep(TGame& game, std::int64_t t);
