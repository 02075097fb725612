/*
 * Each level-start step only logs its own name; the world arguments are never read.
 */
#include "game/gizmos/GizmoStartSeams.h"

#include "davade/qocore/qoseams.h"

// The function name is also the logged string, so the two cannot drift apart.
#define GIZMOSTARTSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
GIZMOSTARTSEAMS_STEP(Locomote_Refresh)
GIZMOSTARTSEAMS_STEP(SpellGizmos_ResetLists)
GIZMOSTARTSEAMS_STEP(MagicGizmos_Reset)
GIZMOSTARTSEAMS_STEP(Messages_RepostPending, WorldInfo*)
GIZMOSTARTSEAMS_STEP(LevelController_Start, WorldInfo*)
#undef GIZMOSTARTSEAMS_STEP
