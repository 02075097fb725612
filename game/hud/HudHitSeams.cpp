#include "game/hud/HudHitSeams.h"

#include "davade/qocore/qoseams.h"

constinit HudHitSeamsRecord HudHitSeams_Record;
constinit int32_t DeathCounters_Level = 0;
constinit int32_t DeathCounters_Game = 0;

void Hud_HurtFlash(float a, float b, float c) {
    QoSeamCall("Hud_HurtFlash");
    HudHitSeamsRecord& r = HudHitSeams_Record;
    ++r.hurtFlashes;
    r.flash[0] = a;
    r.flash[1] = b;
    r.flash[2] = c;
}

void DeathCounters_Add() {
    ++DeathCounters_Level;
    ++DeathCounters_Game;
}

void ThrownParts_Throw(GameObject*, int32_t onlyLayer, int32_t exceptLayer, int32_t partFlags,
                       float lift, int32_t, int32_t direction, float) {
    QoSeamCall("ThrownParts_Throw");
    HudHitSeamsRecord& r = HudHitSeams_Record;
    ++r.thrownParts;
    r.thrownOnly = onlyLayer;
    r.thrownExcept = exceptLayer;
    r.thrownPartFlags = partFlags;
    r.thrownLift = lift;
    r.thrownDirection = direction;
}

void Debris_Throw(const DebrisThrow* pieces) {
    QoSeamCall("Debris_Throw");
    ++HudHitSeams_Record.debrisThrows;
    if (pieces)
        HudHitSeams_Record.lastDebris = *pieces;
}

void HudHitSeamsResetForTests() {
    HudHitSeams_Record = HudHitSeamsRecord{};
    DeathCounters_Level = DeathCounters_Game = 0;
}
