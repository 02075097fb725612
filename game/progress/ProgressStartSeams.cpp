#include "game/progress/ProgressStartSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LevelProp.h"
#include "game/progress/AreaProgress.h"

constinit ProgressStartRecord ProgressStart_Record;

void* Specials_FindItem(const char* name) {
    QoSeamCall("Specials_FindItem");
    ProgressStart_Record.specialName = name;
    return ProgressStart_Record.specialItem;
}

#define PROGRESSSTARTSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
PROGRESSSTARTSEAMS_STEP(Projectiles_Reset)
PROGRESSSTARTSEAMS_STEP(Detonators_Reset)
PROGRESSSTARTSEAMS_STEP(Grabbers_Reset)
PROGRESSSTARTSEAMS_STEP(Collection_RefreshState)
PROGRESSSTARTSEAMS_STEP(Curios_RefreshModels)
PROGRESSSTARTSEAMS_STEP(LevelSoundBank_Refresh)
PROGRESSSTARTSEAMS_STEP(Relics_ResetTimer)
PROGRESSSTARTSEAMS_STEP(HubProgress_Refresh)
PROGRESSSTARTSEAMS_STEP(SuperCounters_RefreshFromSave)
#undef PROGRESSSTARTSEAMS_STEP

void LevelProgress_Restore(WorldInfo* world) {
    QoSeamCall("LevelProgress_Restore");
    Progress_RestoreLevel(world, 0);
}

void LevelProgress_Reset(WorldInfo* world) { Progress_ResetLevel(world, 0); }

void SpecialsList_GiveProgress(WorldInfo* world) {
    if (auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr)
        list->RestoreProgress(Progress_GetSpecials(world, 0));
    if (world && world->progressBlock)
        world->progressBlock->flags |= kLevelProgressStarted;
}

void ProgressRecords_Reset(WorldInfo* world) {
    QoSeamCall("ProgressRecords_Reset");
    Progress_RestoreSockFlags(world);
}

void ProgressStartSeamsResetForTests() { ProgressStart_Record = ProgressStartRecord{}; }
