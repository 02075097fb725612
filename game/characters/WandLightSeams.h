// What the wand light asks of services not built yet: the game's use-test
// hook, the input-owner flags, the AI command word, the busy-action word,
// the type's no-wand-light flag and the held item's own anim. Each answers
// from the record, which tests fill; the use-test hook notes its calls in
// the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct CarriedItem;
struct GameObject;

struct WandLightSeamRecord {
    int32_t useAllowed = 1;   // what the use-test hook answers
    uint32_t inputOwner = 0;  // the input-owner flags
    int32_t aiCommand = 0;    // the AI command word (15: use)
    uint32_t busyAction = 0;  // the busy-action word
    int32_t noWandLight = 0;  // the type carries the no-wand-light flag
    int32_t itemAnim = -1;    // the held item's own anim, -1 none
};
extern WandLightSeamRecord WandLight_SeamRecord;

// The game's use-test hook: whether the character may use an object of the
// kind mask. Recorded: "Char_UseTestHook".
int32_t Char_UseTestHook(GameObject* character, uint32_t kindMask);
uint32_t Char_InputOwnerFlags(const GameObject* character);
int32_t Char_AICommand(const GameObject* character);
uint32_t Char_BusyActionWord(const GameObject* character);
int32_t CharType_NoWandLight(const GameObject* character);
// The anim the item plays while used (-1 none).
int32_t CarriedItem_OwnAnim(const CarriedItem* record);

void WandLightSeamsResetForTests();
