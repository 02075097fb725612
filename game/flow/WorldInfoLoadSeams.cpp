#include "game/flow/WorldInfoLoadSeams.h"

#include "davade/qocore/qoseams.h"

#define WORLDLOAD_SEAM(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
#define WORLDLOAD_SEAM_NULL(type, name, ...) \
    type name(__VA_ARGS__) {                 \
        QoSeamCall(#name);                   \
        return {};                           \
    }

WORLDLOAD_SEAM(LevelText_UseArchive, const void*, int32_t)
WORLDLOAD_SEAM(RigidObjects_SetCreationTag, int32_t)
WORLDLOAD_SEAM(LevelEditor_SetOldAI, int32_t)
WORLDLOAD_SEAM(GUI_PointSceneRef, const char*, QoScene*)
WORLDLOAD_SEAM(Scene_ResetAnimatedInstances, QoScene*)
BloomZoneRecord* BloomZones_Load(const char*, uintptr_t* cursor, uintptr_t end) {
    QoSeamCall("BloomZones_Load");
    if (!cursor)
        return nullptr;
    const uintptr_t at = (*cursor + 3) & ~uintptr_t(3);
    if (at > end || end - at < sizeof(BloomZoneRecord))
        return nullptr;
    auto* record = reinterpret_cast<BloomZoneRecord*>(at);
    record->zoneCount = 0;
    *cursor = at + sizeof(BloomZoneRecord);
    return record;
}
WORLDLOAD_SEAM_NULL(const char*, AttractScreen_Name)
bool Icons_HeldElsewhere() { return false; }
#undef WORLDLOAD_SEAM
#undef WORLDLOAD_SEAM_NULL

void WorldInfoLoadSeamsResetForTests() {}
