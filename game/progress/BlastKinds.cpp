/*
 * Keeps detonation records in a table indexed by kind and counts the accepted registrations, while
 * the grabber and detonator routines only note their call.
 */
#include "game/progress/BlastKinds.h"

#include "davade/qocore/qoseams.h"

constinit BlastKind Projectiles_BlastKinds[kBlastKinds] = {};
constinit int32_t Projectiles_BlastKindCount = 0;

bool Projectiles_RegisterBlastKind(int32_t kind, const BlastKind& record) {
    QoSeamCall("Projectiles_RegisterBlastKind");
    if (kind < 0 || kind >= kBlastKinds)
        return false;
    Projectiles_BlastKinds[kind] = record;
    // Counts registrations, not distinct kinds: registering kind 2 twice adds 2 but fills one
    // entry.
    ++Projectiles_BlastKindCount;
    return true;
}

void (*Grabbers_FinishHook)() = nullptr;

void Grabbers_Reserve(int32_t, uintptr_t*, uintptr_t) { QoSeamCall("Grabbers_Reserve"); }

void Detonators_Kill(GameObject*) { QoSeamCall("Detonators_Kill"); }

void BlastKindsResetForTests() {
    for (BlastKind& k : Projectiles_BlastKinds)
        k = {};
    Projectiles_BlastKindCount = 0;
    Grabbers_FinishHook = nullptr;
}
