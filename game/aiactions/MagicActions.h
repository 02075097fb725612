// The script actions that drive a character's powers and projectiles as a
// player would: use a magic object, force-push a character, throw a scene
// object at the opponent, take over or release a character, press the cycle
// buttons until the character has an ability, choose its bolt type, fire a
// bolt out of a painting and set off a destructible object.
//
// Words are read in order and each is tested against the keys in the order
// listed ("whole": the whole word, any case; the rest anywhere in the word).
// Keys without "=" that carry a value ("time", "ability", "painting",
// "sourceobject", "targetobject", "targetplayer", "targetgizmo", and "name"
// in a magic object's word) take the text one character after the key.
//   "UseMagic"          "throwable", "inrange", "triggered_by_hit" (whole),
//                       any other word a magic object's name (at most 16
//                       names). One visible candidate that is not destroyed
//                       is chosen at random; the magic input is pressed at
//                       it until the object can be used (throwable: once,
//                       kept while there is a nearest opponent).
//   "MagicPush"         "target=opponent", "target=nearestplayer",
//                       "target=nearestparty" (whole), "target=" (a name),
//                       "forcepush_highlight_only" (whole). Presses the
//                       force push every update until the push's victim
//                       changes.
//   "ThrowPart"         "special=", "speed=" (5.0), "target=opponent"
//                       (whole), "yOffset=".
//   "TakeOver"          "character=", "player=", "target=", "last",
//                       "Opponent", "release", "instant".
//   "CycleCharacter"    "time", "ability", "min_speed=", "SingleSwitch"
//                       (whole). With an ability it presses the cycle
//                       buttons every interval until the character has it.
//   "SetAmmo"           "name=" (a bolt type; none: -1).
//   "PaintingShootBolt" "painting", "sourceobject", "targetobject",
//                       "targetplayer" (0 to 31), "targetgizmo"; waits
//                       until all three are found, then fires one bolt.
//   "TriggerBlowUp"     "name=": one hit on a blow-up not yet blown up.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define MAGIC_ACTION(name)                                                            \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
MAGIC_ACTION(UseMagic);
MAGIC_ACTION(MagicPush);
MAGIC_ACTION(ThrowPart);
MAGIC_ACTION(TakeOver);
MAGIC_ACTION(CycleCharacter);
MAGIC_ACTION(SetAmmo);
MAGIC_ACTION(PaintingShootBolt);
MAGIC_ACTION(TriggerBlowUp);
#undef MAGIC_ACTION

// "UseMagic" looks up at most this many names.
constexpr int32_t kUseMagicNames = 16;
// GizmoMagic::runFlags bits it reads and sets: a destroyed object is never
// chosen; a triggering line marks the object as set moving by a hit.
constexpr uint32_t kUseMagicNotChosen = 0x4000;
constexpr uint32_t kUseMagicTriggered = 0x2000;
// "ThrowPart": its part type id and default speed.
constexpr uint32_t kThrowPartType = 0x4CA1B;
constexpr float kThrowPartSpeed = 5.0f;
// "PaintingShootBolt": the bolt's fire flags, the bit set on the bolt made,
// and how far towards its target it starts from the picture.
constexpr int32_t kPaintingBoltFireFlags = 2048;
constexpr uint32_t kPaintingBoltMade = 0x10;
constexpr float kPaintingBoltStep = 0.01f;
// "TakeOver": the target's type bit (kindFlags) that keeps it from being
// taken over in these two states, and the taker's type bit that keeps it
// from taking over at all.
constexpr uint32_t kTakeOverTypeBusyInStates = 1u << 30;
constexpr int32_t kTakeOverBusyStates[2] = {22, 61};
constexpr uint32_t kTakeOverTypeCannotTake = 1u << 4;
constexpr uint32_t kTakeOverGameDataCanBeTaken = 1u << 6;  // CharTypeData::abilities

struct MagicActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr MagicActionRow kMagicActionRows[] = {
    {"UseMagic", AIAction_UseMagic},
    {"MagicPush", AIAction_MagicPush},
    {"ThrowPart", AIAction_ThrowPart},
    {"TakeOver", AIAction_TakeOver},
    {"CycleCharacter", AIAction_CycleCharacter},
    {"SetAmmo", AIAction_SetAmmo},
    {"PaintingShootBolt", AIAction_PaintingShootBolt},
    {"TriggerBlowUp", AIAction_TriggerBlowUp},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t MagicActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kMagicActionRows / sizeof kMagicActionRows[0]); ++i)
        if (AIActionArgs_SameName(kMagicActionRows[i].name, name))
            return i;
    return -1;
}
