// What the quick turn asks of the player area before the HUD keeps one: the
// two boundary polygons of the area the players must stay in (none until a
// level gives them) and the step that runs when a character has left it.
#pragma once

struct GameObject;
struct PointPath;

// The player area's two boundary polygons; null each while the level has
// none. Tests may point them at polygons of their own.
extern const PointPath* PlayerArea_Polygons[2];

// The area-exit step: notes "PlayerArea_Exit" in the seam log
// (davade/qocore/qoseams.h) and counts the calls.
void PlayerArea_Exit(GameObject* character);
extern int PlayerArea_ExitCalls;

void FlightAreaSeamsResetForTests();
