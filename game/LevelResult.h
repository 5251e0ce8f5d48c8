#pragma once
// The screens that end a working day: the invoice ("WLevelComplete") and game over
// ("WGameOver"), their drawing, tick and press handlers and their buttons.
struct TGameServices;
class TGame;

void RegisterLevelResult(TGameServices& services, TGame& game);
