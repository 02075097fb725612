/*
 * Holds the parachute landing points' spline type, restored to -1 for tests.
 */
#include "game/hud/ParachuteSplineSeams.h"

constinit int32_t Level_ParachuteSplineType = -1;

void ParachuteSplineSeamsResetForTests() { Level_ParachuteSplineType = -1; }
