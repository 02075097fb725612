/*
 * Counts hurt flashes, thrown parts, debris throws and heart drops in one shared record and logs
 * each of those calls by name. The arguments it keeps are overwritten by the next call of the same
 * kind, so the record holds totals plus the latest call. The death counters and the panel
 * positions work without the log or the record.
 */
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
    // A null throw is still counted, and lastDebris then keeps the pieces of the call before it.
    if (pieces)
        HudHitSeams_Record.lastDebris = *pieces;
}

QoVec Hud_HeartPanelPosition(int32_t panel) {
    switch (panel) {
        case kHeartPanelPlayer1:
            return {-0.775f, 0.8f, 0.0f};
        case kHeartPanelPlayer2:
            return {0.775f, 0.8f, 0.0f};
        case kHeartPanelBoss:
            return {0.0f, 0.8f, 0.0f};
        default:
            return {};
    }
}

int32_t Hud_DropHeart(GameObject*, float delay, float scale, const QoVec* position) {
    QoSeamCall("Hud_DropHeart");
    HudHitSeamsRecord& r = HudHitSeams_Record;
    ++r.heartDrops;
    r.lastDropDelay = delay;
    r.lastDropScale = scale;
    // A null position is stored as an empty QoVec, so the position of an earlier drop does not
    // linger.
    r.lastDropPosition = position ? *position : QoVec{};
    // The answer is whatever was put in the record beforehand, so a caller that wants another one
    // sets it before the call.
    return r.heartDropAnswer;
}

void HudHitSeamsResetForTests() {
    // This also puts heartDropAnswer back to 0; a preset answer must be set again after a reset.
    HudHitSeams_Record = HudHitSeamsRecord{};
    DeathCounters_Level = DeathCounters_Game = 0;
}
