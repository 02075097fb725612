// What a character's draw adds to its model (Char_DrawExtras, Figures.h):
// the game values it reads, the level models it draws and the two
// hand-item routines and the scene-element routine of the character code.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Level model ids the extras draw.
enum : int32_t {
    kCharAdornModelDisguise = 242,
    kCharAdornModelDetonatorB = 248,  // the second detonator part (247 is kCharModelDetonator)
    kCharAdornModelGrapple = 256,
    kCharAdornModelFrozenFlag = 340,
    kCharAdornModelHandAlt = 66,
};
// The game sound of the ice, played every frame while it shows.
constexpr int32_t kCharAdornIceSound = 194;
// The display mode of the frozen texts.
constexpr int32_t kCharAdornTextMode = 135;
// The rider's AI flag that keeps it apart (not drawn on its carrier).
constexpr uint32_t kCharAdornRiderApart = 0x2;
// The special-move flag of moves whose victim shows its hand item.
constexpr uint32_t kCharAdornMoveShowsHandItem = 0x40000;

// The game values of the extras. Level specials are indexes into the
// current world's special table (-1 none); types are type ids (-1 none).
struct CharAdornSettings {
    QoVec riderOffset = {0.0f, 0.0f, 0.0f};  // where a carried character sits without a seat
    int32_t iceSpecial = -1;
    int32_t frozenFlagSpecial = -1;
    int32_t kartHandleSpecial = -1;
    int32_t kartDriverType = -1;
    int32_t disguiseTypes[2] = {-1, -1};  // drawn with the disguise at locator 2
    int32_t webSpell = -1;                // freezeKind ids of the spell table's spells
    int32_t petrifySpell = -1;
    int32_t hatRotation[3] = {0, 0, 0};  // the hat in the hand while it is picked up
    QoVec hatOffset = {0.0f, 0.0f, 0.0f};
    int32_t ringEffects[3] = {0, 1, 2};    // the game's three ring effects
    uint64_t targetKindsLocked = 0;        // bit k: a target of kind k with a pointer shows fully
    int32_t spinAngle = 0;                 // the game's spin angle (the frozen-flag marker)
    float pulseValue = 0.0f;               // the game's pulse value, -1 to 1
    int32_t catchAnims[3] = {-1, -1, -1};  // "catch", "grapplecatch", "tightropecatch"
    int32_t grappleGunOutAnim = -1;        // "grapple_gunout"
    int32_t tetheredAnim = -1;             // "whip_tethered_idle"
    int32_t rideAnims[2] = {-1, -1};       // "ride27", "ride28"
    uint8_t kind4Loaded = 0;               // the level has special-move kind 4's special
    int32_t markerCondition = 0;           // the player condition of variant 3's marker
    // The first key frame of the character's context anim (null: none).
    float (*keyFrame)(const GameObject* ch) = nullptr;
};
extern CharAdornSettings CharAdorn_Settings;

struct CharAdornCounters {
    float powerUpPulse;  // the second power-up model's pulse size last drawn
    float lastShake;     // the ice's shake amplitude factor last drawn (0: none)
};
extern CharAdornCounters CharAdorn_Counters;

// The locator of the item a character shows in its hand (its type's hand
// locator, else the fall-back; -1 none) and that item's model (its weapon
// model, else its type's; -1 none).
int32_t Char_HandItemLocator(const GameObject* ch);
int32_t Char_HandItemModel(const GameObject* ch);
// A type's scene element at a matrix (with a mirrored copy at mirror when
// given). No type has one yet: nothing is drawn.
void Char_DrawSceneElement(int32_t typeId, const QoMtx* matrix, const QoMtx* mirror);

void CharAdornResetForTests();
