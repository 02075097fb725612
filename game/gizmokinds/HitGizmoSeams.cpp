#include "game/gizmokinds/HitGizmoSeams.h"

#include "davade/qocore/qoseams.h"

constinit HitGizmoSeamsRecord HitGizmoSeams_Record;

void GizmoMagic_UpdateCharacter(GameObject* character, int32_t mode) {
    QoSeamCall("GizmoMagic_UpdateCharacter");
    ++HitGizmoSeams_Record.magicUpdates;
    HitGizmoSeams_Record.magicMode = mode;
    HitGizmoSeams_Record.last = character;
}

void Grapple_Release(GameObject* character) {
    QoSeamCall("Grapple_Release");
    ++HitGizmoSeams_Record.grappleReleases;
    HitGizmoSeams_Record.last = character;
}

bool GizmoMagic_IsPair(const GameObject*, const GameObject*) {
    QoSeamCall("GizmoMagic_IsPair");
    ++HitGizmoSeams_Record.pairQueries;
    return HitGizmoSeams_Record.pairAnswer;
}

void HitGizmoSeamsResetForTests() { HitGizmoSeams_Record = HitGizmoSeamsRecord{}; }
