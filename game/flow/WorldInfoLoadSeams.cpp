/*
 * The macro-made steps log their own name and ignore their arguments; Icons_HeldElsewhere answers
 * false without a log entry.
 */
#include "game/flow/WorldInfoLoadSeams.h"

#include "davade/qocore/qoseams.h"

// Arguments after the name are bare parameter types; #name makes the logged string match the
// function's spelling.
#define WORLDLOAD_SEAM(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
// The empty braces value-initialise the result, so a pointer type yields null.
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
WORLDLOAD_SEAM_NULL(const char*, AttractScreen_Name)
bool Icons_HeldElsewhere() { return false; }
#undef WORLDLOAD_SEAM
#undef WORLDLOAD_SEAM_NULL

// Empty because these bodies keep no state in this file.
void WorldInfoLoadSeamsResetForTests() {}
