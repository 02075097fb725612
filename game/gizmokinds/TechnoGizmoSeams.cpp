/*
 * Stands in for driven gizmos with one global record: the setter overwrites the last target and
 * value there, and the queries return its preset answers whatever gizmo is passed.
 */
#include "game/gizmokinds/TechnoGizmoSeams.h"

#include "davade/qocore/qoseams.h"

constinit uint8_t TechnoType_FeaturesEnabled = 1;
constinit TechnoGizmoSeamRecord TechnoGizmo_SeamRecord = {};

void TechnoGizmo_SetDrive(GIZMO* target, float value) {
    QoSeamCall("TechnoGizmo_SetDrive");
    ++TechnoGizmo_SeamRecord.driveCalls;
    TechnoGizmo_SeamRecord.driveTarget = target;
    TechnoGizmo_SeamRecord.driveValue = value;
}

bool TechnoGizmo_TargetDone(const GIZMO*) { return TechnoGizmo_SeamRecord.doneAnswer; }

bool TechnoGizmo_TargetFinalMode(const GIZMO*) { return TechnoGizmo_SeamRecord.finalModeAnswer; }

bool TechnoGizmo_TargetRefuses(const TechnoGizmo*) { return TechnoGizmo_SeamRecord.refusesAnswer; }

void TechnoGizmoSeamsResetForTests() {
    // The feature switch lives outside the record, so it is restored separately.
    TechnoType_FeaturesEnabled = 1;
    TechnoGizmo_SeamRecord = {};
}
