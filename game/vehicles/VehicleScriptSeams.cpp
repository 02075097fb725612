/*
 * Records the arguments of vehicle script calls in one global, Vehicle_ScriptCalls, after noting
 * each call by name. A setter overwrites the character and its own fields only, so values from
 * calls for different characters can stand side by side.
 */
#include "game/vehicles/VehicleScriptSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

VehicleScriptCalls Vehicle_ScriptCalls = {};

namespace {

// Null text is stored as an empty string. The array reference keeps sizeof at 32; with a plain
// pointer it would be the pointer's size.
void VehicleScript_copy(char (&out)[32], const char* text) {
    QoStrNCpy(out, text ? text : "", sizeof out);
}

}  // namespace

void Vehicle_SetTurnRates(GameObject* character, float rate1, float rate2) {
    QoSeamCall("Vehicle_SetTurnRates");
    Vehicle_ScriptCalls.character = character;
    Vehicle_ScriptCalls.turnRates[0] = rate1;
    Vehicle_ScriptCalls.turnRates[1] = rate2;
}

void Vehicle_SetTopSpeed(GameObject* character, float speed) {
    QoSeamCall("Vehicle_SetTopSpeed");
    Vehicle_ScriptCalls.character = character;
    if (speed != 0.0f)
        Vehicle_ScriptCalls.topSpeed = speed;
}

void Vehicle_SetCurrentSpline(GameObject* character, const char* spline, float strength) {
    QoSeamCall("Vehicle_SetCurrentSpline");
    Vehicle_ScriptCalls.character = character;
    VehicleScript_copy(Vehicle_ScriptCalls.spline, spline);
    Vehicle_ScriptCalls.splineStrength = strength;
}

void Vehicle_SetEffect(GameObject* character, const char* effect, int32_t on) {
    QoSeamCall("Vehicle_SetEffect");
    Vehicle_ScriptCalls.character = character;
    VehicleScript_copy(Vehicle_ScriptCalls.effect, effect);
    Vehicle_ScriptCalls.effectOn = on;
}

// Clears the values kept here, not the noted calls.
void VehicleScriptSeamsResetForTests() { Vehicle_ScriptCalls = {}; }
