#include "game/gizmokinds/GizmoReleaseSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmokinds/CharCounterRecord.h"

#define GIZMORELEASESEAMS_STEP(name) \
    void name(GameObject*) { QoSeamCall(#name); }
GIZMORELEASESEAMS_STEP(Char_CancelShootTargetting)
GIZMORELEASESEAMS_STEP(SpellIt_ReleaseCharacter)
GIZMORELEASESEAMS_STEP(Locomote_ReleaseCharacter)
#undef GIZMORELEASESEAMS_STEP

void CharCounterRecord_Reset(CharCounterRecord* record) {
    if (record)
        *record = CharCounterRecord{};
}
