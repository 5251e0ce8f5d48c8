#pragma once
// The map of the episodes: its state handlers and buttons.
class TGame;
struct TGameServices;

// "_DrawMemorySurface_Map", "_TickTimer_Map", "_MouseDown_Map", "_MouseWheel_Map" and
// the buttons of "WMap" and "WGameComplete".
void RegisterMap(TGameServices& services, TGame& game);
