#include "game/gizmokinds/GizmoReleaseSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmokinds/CharCounterRecord.h"
#include "game/gizmokinds/beams/LightBeam.h"

// The light-beam aiming ends here; the build-it launch's release is still
// noted.
void Char_CancelShootTargetting(GameObject* ch) {
    QoSeamCall("Char_CancelShootTargetting");
    Char_CancelLightBeam(ch);
}

void CharCounterRecord_Reset(CharCounterRecord* record) {
    if (record)
        *record = CharCounterRecord{};
}
