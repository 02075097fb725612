// What the vehicle script actions ask of a character's vehicle, whose
// settings code is not built yet: each call is noted in the seam log and
// kept in Vehicle_ScriptCalls, so that the callers' values can be seen.
#pragma once

#include <cstdint>

struct GameObject;

struct VehicleScriptCalls {
    GameObject* character;  // the last character a call named
    float turnRates[2];
    float topSpeed;  // the last top speed stored (0 is never stored)
    char spline[32];
    float splineStrength;
    char effect[32];
    int32_t effectOn;
};
extern VehicleScriptCalls Vehicle_ScriptCalls;

void Vehicle_SetTurnRates(GameObject* character, float rate1, float rate2);
// Stores the speed as the top speed only when it is not 0.
void Vehicle_SetTopSpeed(GameObject* character, float speed);
void Vehicle_SetCurrentSpline(GameObject* character, const char* spline, float strength);
// The vehicle's effect of that name on (1) or off (0).
void Vehicle_SetEffect(GameObject* character, const char* effect, int32_t on);

void VehicleScriptSeamsResetForTests();
