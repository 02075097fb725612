/*
 * Answers what the on-foot control asks of other character code. The scream, the next letter, the
 * carried items and the ledge search go to the code that owns them; the other hooks are noted by
 * name in the seam log and answered from CharOnFootSeams_Record. A test therefore fills that
 * record before the control runs.
 */
#include "game/characters/CharOnFootSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"
#include "game/flow/Scream.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/gizmos/WareTote.h"
#include "game/maths/controlyaw.h"

CharOnFootSeamsRecord CharOnFootSeams_Record;
int32_t GameCam_FocusSlot = -1;

// The hook's number indexes kNames, so the names must keep the order of the kOnFootAim values.
int32_t CharOnFoot_AimHook(int32_t hook, GameObject* character, uint16_t, float) {
    static constexpr const char* kNames[kOnFootAimCount] = {
        "Sonar_Aim",     "MagicPush_Aim",  "Slide_Aim",     "SuperCarry_Turn",
        "Builder_Aim",   "PushState_Face", "BuildIt_Point", "SpellIt_Point",
        "StackEm_Point", "GizItem_Aim",    "InBarrel_Aim",
    };
    if (hook < 0 || hook >= kOnFootAimCount)
        return 0;
    // In the scream ("Sonar") the stick aims it.
    if (hook == kOnFootAimSonar)
        return Scream_Steer(character) & kOnFootAimDone;
    // A caster faces the next letter's place in the word.
    if (hook == kOnFootAimSpellIt) {
        QoVec at;
        if (!character || !GizmoSpellIt::GetNextLetterTarget(character, 0, &at))
            return 0;
        // A locked heading keeps its target, yet the hook still answers done, so the caller treats
        // the rule as finished.
        if (!(character->modeFlags & kModeFlagHeadingLocked))
            character->targetHeading =
                YawOfDirection(at.x - character->pos.x, at.z - character->pos.z);
        return kOnFootAimDone;
    }
    QoSeamCall(kNames[hook]);
    const int32_t answer = CharOnFootSeams_Record.aimAnswer;
    // aimYaw is used only with the done bit: answer 1 with aimYaw 0x4000 sets the target to
    // 0x4000, answer 0 leaves it alone.
    if ((answer & kOnFootAimDone) && character && !(character->modeFlags & kModeFlagHeadingLocked))
        character->targetHeading = CharOnFootSeams_Record.aimYaw;
    return answer & kOnFootAimDone;
}

void CharOnFoot_AbilityHook(int32_t hook, GameObject* character) {
    // The carried-items step is the item code's own update.
    if (hook == kOnFootHookCarriedItems) {
        // The update needs a carried list and a deadKind of 0. This hook returns before the
        // counter, so abilityHookCalls does not move.
        if (character && character->carriedHead && character->deadKind == 0)
            Char_UpdateCarriedItems(character);
        return;
    }
    // The ledge search is the ledge kind's.
    if (hook == kOnFootHookLedge) {
        Ledge_AbilitySearch(character);
        ++CharOnFootSeams_Record.abilityHookCalls;
        return;
    }
    static constexpr const char* kNames[kOnFootHookCount] = {
        "CarriedItems_Step", "SpecialMove_Step", "TakeOver_Step",
        "GizmoMagic_Step",   "Terrain_Step",     "GizmoLedge_FindNearest",
    };
    if (hook < 0 || hook >= kOnFootHookCount)
        return;
    QoSeamCall(kNames[hook]);
    ++CharOnFootSeams_Record.abilityHookCalls;
}

float ArcadeManager_PairSpeed(const GameObject*, const GameObject*) {
    QoSeamCall("ArcadeManager_PairSpeed");
    return CharOnFootSeams_Record.arcadeSpeed;
}

void CharOnFootSeamsResetForTests() {
    CharOnFootSeams_Record = CharOnFootSeamsRecord{};
    GameCam_FocusSlot = -1;
}
