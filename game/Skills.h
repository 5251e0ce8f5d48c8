#pragma once
// The skills window ("WSkillsUpgrade"), the award on stage ("WCupInfo") and the trophy
// room ("WDecorations"): their state handlers and buttons, and the title's and the game
// menu's ways into them.
struct TGameServices;
class TGame;

void RegisterSkills(TGameServices& services, TGame& game);
