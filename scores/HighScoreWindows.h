#pragma once
// The high-score windows register their handlers with the frame here.
struct TGameServices;
class TGame;

void RegisterHighScoreWindows(TGameServices& services, TGame& game);
