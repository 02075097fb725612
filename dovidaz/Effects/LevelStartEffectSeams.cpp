/*
 * Logs level-start and hazard requests and keeps their latest arguments in one record, which also
 * holds the scripted answers for the hazard test.
 */
#include "dovidaz/Effects/LevelStartEffectSeams.h"

#include "davade/qocore/qoseams.h"

constinit LevelStartEffectsRecord LevelStartEffects_Record;

void LightEditor_Reset() { QoSeamCall("LightEditor_Reset"); }

void Lighting_SetMode(int32_t mode, float strength, float value) {
    QoSeamCall("Lighting_SetMode");
    LevelStartEffectsRecord& r = LevelStartEffects_Record;
    r.lightingMode = mode;
    r.lightingStrength = strength;
    r.lightingValue = value;
}

void Effects_ReleaseSlot(int32_t handle) {
    QoSeamCall("Effects_ReleaseSlot");
    ++LevelStartEffects_Record.released;
    LevelStartEffects_Record.lastReleased = handle;
}

void HazardRegions_Update(const QoVec* point, float range) {
    QoSeamCall("HazardRegions_Update");
    // A null point is stored as the zero vector, so the record can't tell it from the origin.
    LevelStartEffects_Record.hazardPoint = point ? *point : QoVec{};
    LevelStartEffects_Record.hazardRange = range;
}

int32_t HazardRegion_Test(int32_t kind, const QoVec* position, float, float) {
    QoSeamCall("HazardRegion_Test");
    // Counted before the arguments are checked, so a rejected query raises the count too. The
    // answer depends on the kind alone, not on where the position lies.
    ++LevelStartEffects_Record.hazardTests;
    if (kind < 0 || kind >= kHazardRegionKinds || !position)
        return -1;
    return LevelStartEffects_Record.hazardAnswer[kind];
}

void LevelStartEffectSeamsResetForTests() { LevelStartEffects_Record = LevelStartEffectsRecord{}; }
