#include "game/ai/GameGizTypes.h"

#include "davade/pc/qoreport.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizTypes.h"

namespace {

constinit bool g_gameGizTypesWarned = false;

}  // namespace

constinit const GizmoTypeEntry GameGizTypes_Variant2[kGameGizTypesCount + 1] = {
    {GizObstacle_Describe, nullptr},
    {GizBuildIt_Describe, nullptr},
    {GizDig_Describe, nullptr},
    {GizSwitch_Describe, nullptr},
    {GizPlatform_Describe, nullptr},
    {GizLadder_Describe, nullptr},
    {GizLift_Describe, nullptr},
    {GizPickup_Describe, nullptr},
    {GizLightBeam_Describe, nullptr},
    {GizPainting_Describe, nullptr},
    {GizCutscene_Describe, nullptr},
    {GizGrapple_Describe, nullptr},
    {GizLedge_Describe, nullptr},
    {GizSecurityDoor_Describe, nullptr},
    {GizMiniCut_Describe, nullptr},
    {GizTube_Describe, nullptr},
    {GizTurret_Describe, nullptr},
    {GizTimer_Describe, nullptr},
    {GizRandom_Describe, nullptr},
    {GizSpecial_Describe, nullptr},
    {GizDoor_Describe, nullptr},
    {GizMessage_Describe, nullptr},
    {GizPushBlocks_Describe, "Pushblocks"},
    {GizPortal_Describe, nullptr},
    {GizPlug_Describe, nullptr},
    {GizHack_Describe, nullptr},
    {GizTechno_Describe, "Winch (Techno)"},
    {GizTeleport_Describe, "Small Access (Teleport)"},
    {GizComplex_Describe, nullptr},
    {GizGroup_Describe, nullptr},
    {GizBlowUp_Describe, nullptr},
    {GizItem_Describe, "GizItems"},
    {GizSocket_Describe, nullptr},
    {GizPuzzle_Describe, nullptr},
    {GizShadowEditor_Describe, nullptr},
    {GizFlock_Describe, nullptr},
    {GizHint_Describe, nullptr},
    {nullptr, nullptr},
};

void RegisterGizmoTypes_GAME(uintptr_t* cursor, uintptr_t* end) {
    if (GameVariant != kGameVariantTavi2) {
        if (!g_gameGizTypesWarned)
            QO_WARNING(
                "game variant %d: its gizmo kinds are not part of this game; none registered",
                GameVariant);
        g_gameGizTypesWarned = true;
        return;
    }
    GizmoTypes_Register(cursor, end, GameGizTypes_Variant2, kGameGizTypesWord);
}

void GameGizTypesResetForTests() {
    g_gameGizTypesWarned = false;
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
}
