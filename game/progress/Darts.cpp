/*
 * Finds, ends and aims bolts held in one fixed pool, where a slot is in use only while its live
 * field is set. Bolt_Explode clears that field and leaves the rest of the slot readable, so
 * Bolt_Record.lastEnded points at valid data until the slot is overwritten.
 */
#include "game/progress/Darts.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/gameobject.h"
#include "game/gameplay/Bolts.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>

constinit Bolt Bolt_Pool[kBoltPoolSize] = {};
constinit BoltRecord Bolt_Record = {};
int32_t (*Bolt_PathHook)(Bolt* bolt, float distance) = nullptr;
uint16_t (*Bolt_AimHook)(GameObject* character, QoVec* outPoint, int32_t flags) = nullptr;

Bolt* Bolt_FindLive(int32_t type, int32_t, const GameObject* shooter, int32_t, int32_t) {
    if (type < 0)
        return nullptr;
    for (Bolt& b : Bolt_Pool)
        if (b.live && b.type == type && b.owner == shooter)
            return &b;
    return nullptr;
}

void Bolt_HitEventCallback(Bolt*) { QoSeamCall("Bolt_HitEventCallback"); }

void Bolt_Explode(Bolt* bolt, int32_t explode) {
    // A bolt that has already ended returns here, so ending it twice counts once.
    if (!bolt || !bolt->live)
        return;
    bolt->live = 0;
    if (explode)
        ++Bolt_Record.explosions;
    else
        ++Bolt_Record.quietEnds;
    Bolt_Record.lastEnded = bolt;
}

int32_t Bolt_PathBlocked(Bolt* bolt, float distance) {
    return bolt && Bolt_PathHook ? Bolt_PathHook(bolt, distance) : 0;
}

uint16_t Bolt_ActiveAim(GameObject* character, QoVec* outPoint, int32_t flags) {
    if (!character)
        return 0;
    if (Bolt_AimHook)
        return Bolt_AimHook(character, outPoint, flags);
    if (outPoint)
        *outPoint = character->pos;
    return character->heading;
}

// Bolt_Record is left alone, so bolts dropped here count neither as explosions nor as quiet ends.
void Bolt_ClearPool() {
    for (Bolt& b : Bolt_Pool)
        b = Bolt{};
}

void DartsResetForTests() {
    BoltsResetForTests();
    Bolt_Record = {};
    Bolt_PathHook = nullptr;
    Bolt_AimHook = nullptr;
}
