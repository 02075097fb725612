/*
 * Stands in for the interaction calls of the type action handlers, mostly by noting the function's
 * name and character. Push_StartTest and ActionList_Step also go through the shared
 * CharActionInteract_Record, one reading its answer, the other storing its flags. The two tag
 * hooks do more: both run the take-over update, then the tag button update.
 */
#include "game/interactions/CharActionInteractSeams.h"

#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Tagging.h"
#include "game/interactions/TakeOver.h"

constinit CharActionInteractRecord CharActionInteract_Record = {};
bool (*Vehicle_DrivePermission)(GameObject* vehicle) = nullptr;

#define CHARACTIONINTERACT(name) \
    void name(GameObject* character) { CharStandIn_Note(#name, character); }
CHARACTIONINTERACT(Push_EndStep)
CHARACTIONINTERACT(TagLock_Hook)
#undef CHARACTIONINTERACT

bool Push_StartTest(GameObject* character) {
    CharStandIn_Note("Push_StartTest", character);
    return CharActionInteract_Record.pushStartAnswer;
}

void Tag_Hook(GameObject* character, uint32_t tagPressed) {
    CharStandIn_Note("Tag_Hook", character, tagPressed);
    Char_UpdateTakeOver(character, tagPressed != 0);
    Player_UpdateTagButton(character);
}

void TagSwap_Hook(GameObject* character) {
    CharStandIn_Note("TagSwap_Hook", character);
    // Without a character or a pad the press reads as 0, so both updates still run, the take-over
    // one with no press.
    const uint32_t pressed = character && character->input ? character->input->pressed : 0u;
    Char_UpdateTakeOver(character, (pressed & kPadInputFourth) != 0);
    Player_UpdateTagButton(character);
}

void ActionList_Step(GameObject* character, uint32_t flags) {
    CharActionInteract_Record.actionListFlags = flags;
    CharStandIn_Note("ActionList_Step", character);
}

void Char_MovementSound(GameObject* character, int32_t, float) {
    CharStandIn_Note("Char_MovementSound", character);
}

float SideView_SpeedCurve(const GameObject*, const PadInput* pad) {
    return pad ? pad->stickMag : 0.0f;
}

void CharActionInteractSeamsResetForTests() {
    CharActionInteract_Record = CharActionInteractRecord{};
    // The engine sound's count and share live in CharSfx_Record; just these two fields of it are
    // cleared here.
    CharSfx_Record.engineCalls = 0;
    CharSfx_Record.engineShare = 0.0f;
    Vehicle_DrivePermission = nullptr;
}
