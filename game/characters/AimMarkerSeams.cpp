/*
 * Keeps the latest marker request in AimMarker_Record and draws nothing.
 */
#include "game/characters/AimMarkerSeams.h"

#include "davade/qocore/qoseams.h"

constinit AimMarkerRecord AimMarker_Record = {};

void AimMarker_Show(GameObject*, const float cursor[2], const QoVec* aimPoint, int32_t blocked) {
    QoSeamCall("AimMarker_Show");
    AimMarkerRecord& r = AimMarker_Record;
    r.shown = 1;
    ++r.shows;
    // A null cursor is recorded as 0, 0.
    r.cursor[0] = cursor ? cursor[0] : 0.0f;
    r.cursor[1] = cursor ? cursor[1] : 0.0f;
    r.hasPoint = aimPoint != nullptr;
    r.point = aimPoint ? *aimPoint : QoVec{};
    r.blocked = blocked;
}

void AimMarker_Hide(GameObject*) {
    QoSeamCall("AimMarker_Hide");
    // Only shown is cleared; the last cursor, point and show count stay readable.
    AimMarker_Record.shown = 0;
}

void AimMarkerSeamsResetForTests() { AimMarker_Record = AimMarkerRecord{}; }
