/*
 * Holds the item layer's settable function slots, null at start, and the carry calls, which log
 * and record instead of acting on items or characters. Answers to the release and anchor calls are
 * read from the same record the calls write to, so they must be set there beforehand.
 */
#include "game/gizmos/ItemHookSlots.h"

#include "davade/qocore/qoseams.h"

// Nothing here calls through the slots, so a caller must test a slot for null itself.
constinit ItemEffectsHook ItemSlot_SoundAndLight = nullptr;
constinit ItemEffectsHook ItemSlot_Particles = nullptr;
void (*ItemSlot_CharacterLight)(GameObject*) = nullptr;
int32_t (*ItemSlot_CarryCheck)(CarryRecord*) = nullptr;
int32_t (*ItemSlot_CanInteract)(CarryRecord*, GameObject*, GameObject*) = nullptr;
int32_t (*ItemSlot_Release)(CarryRecord*) = nullptr;
BlastRecord* (*ItemSlot_Landed)(CarryRecord*, const ItemKind*, const QoVec*,
                                    GameObject*) = nullptr;
int32_t (*ItemSlot_TypeTest)(int32_t, GameObject*) = nullptr;
int32_t (*ItemSlot_Zero)(ItemInstance*) = nullptr;

constinit CarryItemsRecord CarryItems_Record = {};
constinit int32_t CarryItems_CountedThisFrame = 0;

// The item pointer is stored, not followed, so null is accepted.
int32_t CarryItems_Release(ItemInstance* item) {
    QoSeamCall("CarryItems_Release");
    ++CarryItems_Record.releases;
    CarryItems_Record.released = item;
    return CarryItems_Record.releaseAnswer;
}

void CarryItems_RegisterLanding(const ItemKind* kind, const QoVec* point) {
    QoSeamCall("CarryItems_RegisterLanding");
    ++CarryItems_Record.landings;
    CarryItems_Record.landingKind = kind;
    // The point is copied, so the caller's vector may go away afterwards; null stores a default
    // vector instead of leaving the previous landing's point.
    CarryItems_Record.landingPoint = point ? *point : QoVec{};
}

void CarryItems_GlowAt(const QoVec* position, float value) {
    QoSeamCall("CarryItems_GlowAt");
    ++CarryItems_Record.glows;
    CarryItems_Record.glowPosition = position ? *position : QoVec{};
    CarryItems_Record.glowValue = value;
}

// Leaves no trace in the record; only the seam log shows the call.
int32_t CarryItems_AnchorTest(const ItemInstance*) {
    QoSeamCall("CarryItems_AnchorTest");
    return CarryItems_Record.anchorAnswer;
}

void CarryItems_DropAt(GameObject* carrier, const QoVec* point) {
    QoSeamCall("CarryItems_DropAt");
    ++CarryItems_Record.drops;
    CarryItems_Record.dropped = carrier;
    CarryItems_Record.dropPoint = point ? *point : QoVec{};
}

// A new slot must be cleared here too, or one test's hook stays set for the next. Clearing the
// record also drops the prepared answers, so set them after the reset.
void ItemHookSlotsResetForTests() {
    ItemSlot_SoundAndLight = nullptr;
    ItemSlot_Particles = nullptr;
    ItemSlot_CharacterLight = nullptr;
    ItemSlot_CarryCheck = nullptr;
    ItemSlot_CanInteract = nullptr;
    ItemSlot_Release = nullptr;
    ItemSlot_Landed = nullptr;
    ItemSlot_TypeTest = nullptr;
    ItemSlot_Zero = nullptr;
    CarryItems_Record = CarryItemsRecord{};
    CarryItems_CountedThisFrame = 0;
}
