#pragma once
// The play screen registers its state and widget handlers with the frame.
struct TGameServices;
class TGame;

void RegisterPlayScreen(TGameServices& services, TGame& game);
