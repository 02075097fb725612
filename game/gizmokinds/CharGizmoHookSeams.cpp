#include "game/gizmokinds/CharGizmoHookSeams.h"

#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharLeapCommon.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmokinds/magic/MagicThrow.h"
#include "game/gizmokinds/magic/MagicUse.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmokinds/transport/GizmoTube.h"
#include "game/gizmokinds/turrets/GizmoPuzzle.h"
#include "game/gizmokinds/variant1/Mixer.h"
#include "game/gizmokinds/variant1/Signal.h"

#define CHARGIZMOHOOK(name) \
    void name(GameObject* character) { CharStandIn_Note(#name, character); }
CHARGIZMOHOOK(FlowBoxes_CharacterHook)
#undef CHARGIZMOHOOK

// The world step's two (the force-back zones, the pushed victim's step) and
// the ability step's four in their order: deflect, push, throw, then the
// magic state (with the hurled victims' flight).
void GizmoMagic_CharacterHooks(GameObject* character, int32_t set, uint32_t specialPressed) {
    if (!character)
        return;
    if (set == 0) {
        ForceZones_UpdateCharacter(character);
        MagicPushed_Update(character);
        return;
    }
    const uint32_t held = leap::Held(character) & kCharSpecialButton;
    const uint32_t pressed = specialPressed ? 1u : 0u;
    MagicDeflect_Update(character, pressed, held);
    MagicPush_Update(character, pressed, held);
    MagicThrow_Update(character, pressed, held);
    MagicState_Update(character, pressed, held);
    ForcedBackGrab_Update(character);
}

void Grapple_CharacterStep(GameObject* character, int32_t) {
    CharStandIn_Note("Grapple_CharacterStep", character);
}

void Flocks_CharacterHook(GameObject* character, int32_t, uint32_t specialPressed) {
    CharStandIn_Note("Flocks_CharacterHook", character, specialPressed);
}

// The hint gizmos' step, then the puzzle panels'.
void HintsPuzzles_CharacterHook(GameObject* character, uint32_t specialPressed) {
    GizmoHint_UpdateCharacter(WorldInfo_Current, character);
    GizmoPuzzles_CharacterUse(character, specialPressed);
}

// The tubes' step: a tube taken or left.
void Tubes_CharacterHook(GameObject* character) {
    Tube_UpdateCharacter(character, WorldInfo_Current);
}

// The hatches' step with the special button's press.
void Teleports_CharacterHook(GameObject* character, uint32_t specialPressed) {
    Teleport_UpdateCharacter(character, specialPressed ? 1 : 0);
}

// The mixers' character step, then the change pads'; a level without
// either has no manager for it.
void Mixers_CharacterHook(GameObject* character) {
    Char_UpdateMixer(GizmoMixer_GetManager(WorldInfo_Current), character);
    Signal_UpdateCharacter(WorldInfo_Current, character);
}
