// scenecheck: checks an episode file ("Scene" + N + ".xml") against what the game does
// with it, and draws a review picture of its zones and path graphs.
//
//   scenecheck GAMEFOLDER SCENEFILE [REVIEW.png]
//
// GAMEFOLDER is the built game folder (build/GameFolder). SCENEFILE is a bare name
// found in GAMEFOLDER/Data/XMLS_Levels/ ("Scene1.xml") or a path to an episode file;
// the files it names always come from the game folder. The episode is read by the
// game's own loader in disk mode (every file found by bare name in an index of the
// game folder, every effect description loaded first), then every level of it.
//
// Each finding is one line on standard output, "scenecheck: Scene1.xml: <what>"
// ("... warning: <what>" for a warning). Exit code 0 when no error was found (warnings
// allowed), 1 when one was, 2 on wrong usage or when the review picture cannot be
// written.
//
// Words used below. Graphs: heroine = JenPoints/JenLines, lights = SofitPoints/
// SofitLines, street = OutPoints/OutLines, inside = InPoints/InLines. A zone's PosPers
// points lie in the street graph for street ends (OutSide) and the entrance
// (OutSideIn), in the inside graph for every other zone; PosJen points in the heroine
// graph. The entrance is the last OutSideIn zone, the exit the first InSideOut zone,
// the no-seat place the first NoPlase zone (as the game picks them). A zone "can be
// present" when it is structural (OutSide, OutSideIn, InSideOut, NoPlase, Jen) or,
// being none of 201-203 (the cleaner's shop items, never in the agency), its ID is in
// the Levels' StartZones, in some level's AddZones, or it is sold in the shop (Buy).
// A "station" is a zone, that can be present, of a type a customer is sent to for a
// wish: Role, Film, Fitting, Foto, Preview, Kamera. (The burger counter is served by
// the heroine only: customers wait for the tray where they are; it gets the heroine's
// routes only.) A seat is a Begin zone, a cash-desk place a Kassa zone; only those
// that can be present count.
//
// A route "exists" when the game's walk finds a trail: edges each used at most once,
// walkable both ways, the walk stopping where it first reaches its end point, and
// every must-pass point an end of an edge on the trail (RouteSearch.h). A walk from or
// to an unset point (-1) is skipped by the game, so no route is checked for it; the
// point rules below report the missing point instead.
//
// Errors:
//  1. Every warning and error the game's loader writes while reading the episode and
//     each of its levels (indices out of range, unknown zone IDs, pictures or effects
//     it cannot load, a level it refuses, missing essentials...).
//  2. As written in the file, before the loader mends it: every graph line's two ends
//     lie in its graph; every zone's PosPers, PosPersIn, PosPers2, PosPersIn2 (street
//     or inside graph), PosJen, PosJenIn (heroine graph), PointsBuzy, PointsAfterGo
//     (inside graph) and the Levels' SofitPoints (lights graph) are integers in range
//     (-1 allowed for the single points); each graph has points; each zone's Type is a
//     zone-type word; Levels exists and its SofitPoints lists 4 points.
//  3. Every file the episode names is a bare name found in the game folder: the root's
//     BackPicture, BackPictureInMap, DoorL, DoorR, DoorLClose, DoorRClose,
//     PictureIfOpen, PictureIfClose; each zone's Picture, Picture2, PictureZonaFill,
//     PictureZonaFill2, PictureAfterPers, PictureFrame, PictureHlamM, PictureHlamW,
//     PictureKassa, PictureKassaFrame, EffInZone; the FileName of every "Pictures",
//     "Effects" and "EffectsInMap" entry; FilmEffect1/2's EffNoReady, EffReady,
//     EffAction, EffAction2; each level's Music. The pictures of the effects it names
//     are loaded too (a missing one is a loader error, rule 1).
//  4. Essentials: at least 2 street ends, 1 entrance, 1 exit, 1 seat, 1 cash-desk
//     place, 1 no-seat place; StartJenPos and CharLadyPos name existing zones. No zone
//     ID is used twice.
//  5. Points the game walks to: street ends, entrance, exit, no-seat place, seats,
//     cash-desk places and stations have PosPers; a two-person station (TwoPers) has
//     PosPers2; the entrance, cash-desk places, stations, the bucket (Vedro), the
//     burger counter and the StartJenPos and CharLadyPos zones have PosJen.
//  6. Inside point 0 is the exit's PosPers and inside point 1 the no-seat place's
//     PosPers (the no-seat turn-around walks from inside point 1 to inside point 0).
//  7. Routes:
//     street:  each street end's PosPers <-> the entrance's PosPers;
//     inside:  the no-seat place's PosPers -> the exit's PosPers;
//              the exit's PosPers -> each seat's PosPers;
//              each seat's PosPers -> each station's PosPers (and PosPers2 when TwoPers);
//              each station's PosPers -> its PosPersIn (PosPers2 -> PosPersIn2);
//              each station's PosPers (and PosPers2) -> each cash-desk place's PosPers
//              through that place's PointsBuzy;
//              each cash-desk place's PosPers -> every earlier place's PosPers (the
//              queue moving up);
//              each cash-desk place's PosPers -> the exit's PosPers through that
//              place's PointsAfterGo;
//     heroine: the entrance's PosJen -> the StartJenPos zone's PosJen on the lights
//              graph through the Levels' SofitPoints (the opening walk);
//              the StartJenPos zone's PosJen -> the PosJen and PosJenIn of every zone
//              that can be present;
//              the CharLadyPos zone's PosJen -> the PosJenIn of every zone that can be
//              present (the cleaner).
//     A route the search cannot decide within its step limit is a warning.
// Warnings:
//  8. A Kamera zone with PersInZoneTime above 300 (a camera service lasts
//     PersInZoneTime x 100 ms; the default 6000 would be ten minutes).
//  9. More than one entrance, exit or no-seat place (the game uses only one).
//
// With REVIEW.png the review picture is written there (ReviewPicture.h).
#include <cstdio>
#include <string>

#include "tools/scenecheck/ReviewPicture.h"
#include "tools/scenecheck/SceneCheck.h"

namespace {

constexpr int kUsage = 2;

int Usage() {
  std::fputs("usage: scenecheck GAMEFOLDER SCENEFILE [REVIEW.png]\n", stderr);
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return Usage();
  scenecheck::TSceneCheckResult result = scenecheck::CheckSceneFile(argv[1], argv[2], argc == 4 ? argv[3] : "");
  for (const scenecheck::TFinding& f : result.Findings.List)
    std::printf("scenecheck: %s: %s%s\n", result.FileName.c_str(), f.Error ? "" : "warning: ", f.Text.c_str());
  if (!result.PictureError.empty()) {
    std::fprintf(stderr, "scenecheck: %s\n", result.PictureError.c_str());
    return kUsage;
  }
  return result.Findings.Errors() > 0 ? 1 : 0;
}
