/*
 * Each reset here changes no level state: it logs its own name, and the section reset also records
 * its number in call order.
 */
#include "game/levels/LevelStartSeams.h"

#include "davade/qocore/qoseams.h"

constinit LevelStartSeamsRecord LevelStartSeams_Record = {};

void LevelFx_ResetSection(int32_t section) {
    QoSeamCall("LevelFx_ResetSection");
    LevelStartSeamsRecord& r = LevelStartSeams_Record;
    // Once eight are recorded, further calls are still logged but no longer stored, so sections
    // never overflows.
    if (r.sectionCount < kLevelFxStartSections)
        r.sections[r.sectionCount++] = section;
}

#define LEVELSTARTSEAMS_STEP(name) \
    void name(WorldInfo*) { QoSeamCall(#name); }
LEVELSTARTSEAMS_STEP(TerrainStates_Reset)
LEVELSTARTSEAMS_STEP(LevelAnimSets_Reset)
LEVELSTARTSEAMS_STEP(LevelResources_Reset)
LEVELSTARTSEAMS_STEP(Level_ResetFurther)
LEVELSTARTSEAMS_STEP(TerrainGrid_Start)
#undef LEVELSTARTSEAMS_STEP

void LevelStartSeamsResetForTests() { LevelStartSeams_Record = LevelStartSeamsRecord{}; }
