#pragma once
// The finishing steps of a recipe's mix: echo, reverb, low cut, loop folding,
// normalising and trimming.
#include "tools/sfxgen/Recipe.h"
#include "tools/sfxgen/Synth.h"

namespace sfxgen {

// Echo, reverb and low cut. With `loop` the mix is treated as endlessly repeated: the
// effects run over two copies and the second is kept, so their tails cross the loop
// point as they would in a real repeat.
void ApplyEffects(const Effects& fx, bool loop, Stereo& mix);

// Folds everything past `frames` back onto the start (the tails of the last notes
// ring on over the first ones) and cuts the mix to `frames`.
void FoldLoop(Stereo& mix, std::size_t frames);

// Scales the mix so that its loudest sample is `peak`. A silent mix stays silent.
void Normalise(Stereo& mix, double peak);

// Rounds off the loudest peaks: the mix is scaled to 1 and bent by tanh(g x) / tanh(g),
// which lifts the quieter body of the sound against its peaks. g <= 0 does nothing.
void Glue(Stereo& mix, double g);

// Drops the silent end (below about -80 dB of the peak) and fades the last
// milliseconds so the sound ends on zero.
void TrimEnd(Stereo& mix);

// Cuts the mix to `frames` (growing it with silence when shorter) and fades its last
// 20 ms.
void CutTo(Stereo& mix, std::size_t frames);

// Seconds the echo and reverb ring on after the dry sound ends.
double EffectTail(const Effects& fx);

}  // namespace sfxgen
