#pragma once
// The choice windows over the running day register their state and widget handlers.
struct TGameServices;
class TGame;

void RegisterSelect(TGameServices& services, TGame& game);
