// The game's carryable-item hooks: an item's loop sound and light, its
// particles, the light a named character type carries, the checks made when
// an item is carried, taken or released, the effect of a landing, and the
// four fire-flicker channels that colour the item lights. ItemHooks_Install
// fills the item layer's nine hook slots (game/gizmos/ItemHookSlots.h) and
// the settings below.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CarryRecord;
struct BlastRecord;
struct GameObject;
struct ItemInstance;
struct ItemKind;
struct QoHSpecial;

// ---- Settings and inputs ----------------------------------------------------------
// The ids and rates the hooks name. An id of -1 names nothing: no character
// type, state, extra, particle type or kind matches it and nothing is emitted
// for it. Rates and limits are 0 until installed.
struct ItemHookSettings {
    int32_t takerTypes[2];   // the two character types that take items back and carry-test
    int32_t lightType;       // the character type that carries a light
    int32_t holdState;       // the holding state whose held item emits particles
    float holdTimeLimit;     // ... while the hold time is below this
    int32_t bigBlastExtra;   // the extra that makes a player's landing explosion big
    int32_t particleA;       // timed lights: the steady particles (60 a second)
    int32_t particleB;       // timed lights: the sparks (15 a second)
    int32_t particleC;       // timed lights: the last two seconds (30 a second)
    int32_t heldParticle;    // the held item's particles when the carrier's type names none
    int32_t emitterKind;     // the kind id that emits at its own rate
    float itemParticleRate;  // per second, for kinds that emit their particle type
    // The held item's particle type per character type id (-1 or outside:
    // none); null for none.
    const int16_t* heldParticleByType;
    int32_t heldParticleTypeCount;
};
extern ItemHookSettings ItemHook_Settings;

// What the hooks read that has no owner yet: the camera matrix the marker
// faces, the world's marker special (null: not loaded) and how it is drawn.
// The marker turns by the global clock.
struct ItemHookInputs {
    const QoMtx* cameraMatrix;
    const QoHSpecial* markerSpecial;
    int32_t (*drawSpecial)(const QoHSpecial* special, const QoMtx* matrix, uint32_t flags);
};
extern ItemHookInputs ItemHook_Inputs;

// Fills the nine item hook slots in slot order and the settings: the time
// limit and rate; every id stays -1 until the game's data names one.
void ItemHooks_Install();

// ---- The hooks (slot order) --------------------------------------------------------
void ItemHook_SoundAndLight(GameObject* character, CarryRecord* record, ItemInstance* item,
                            const ItemKind* kind, const QoMtx* matrix, float secondsLeft,
                            uint16_t angle);
void ItemHook_Particles(GameObject* character, CarryRecord* record, ItemInstance* item,
                        const ItemKind* kind, const QoMtx* matrix, float secondsLeft,
                        uint16_t angle);
void ItemHook_CharacterLight(GameObject* character);
int32_t ItemHook_CarryCheck(CarryRecord* record);
int32_t ItemHook_CanInteract(CarryRecord* record, GameObject* character, GameObject* other);
int32_t ItemHook_Release(CarryRecord* record);
BlastRecord* ItemHook_Landed(CarryRecord* record, const ItemKind* kind, const QoVec* landing,
                                 GameObject* character);
int32_t ItemHook_TypeTest(int32_t flag, GameObject* character);
int32_t ItemHook_Zero(ItemInstance* item);

// The character takes the carried item back: attached to it, and the carry
// record's timer set to 7.0 when the item's release answers 1.
void Item_TakeByOwner(CarryRecord* record, GameObject* character);

// The marker's matrix: the item's position, facing the camera, turned about
// Z by the angle word and the clock.
void ItemMarker_Matrix(QoMtx* out, const QoVec* position, const QoMtx* camera, uint16_t angle,
                       float clock);

// ---- Fire flicker ------------------------------------------------------------------
struct FireFlickerChannel {
    float target;
    float current;
};
constexpr int32_t kFireFlickerChannels = 4;
extern FireFlickerChannel FireFlicker_Channels[kFireFlickerChannels];
// Each channel that has reached its target draws a new one (0 to 1); every
// channel then moves toward its target by the step. Run every level frame.
void FireFlicker_Update(float step);
// A channel's colour (the channel taken modulo 4, negatives too), alpha 255:
// 0xAARRGGBB, and with red and blue swapped, 0xAABBGGRR.
uint32_t FireFlicker_Colour(int32_t channel);
uint32_t FireFlicker_ColourAbgr(int32_t channel);

void ItemHooksResetForTests();
