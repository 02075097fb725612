// The models drawn at a character's locators besides its own instance: the
// effect blob, the random parts, the head model, parts grown with an anim,
// the balloon, the held and worn models, the rider; the effects started by
// anim triggers and a character's attached effect. Each takes the character
// and a mirror flag: with it, inside a reflection pass, the mirrored copy is
// drawn too when the character's reflection is visible.
//
// A model is drawn only when the character's model has the locator and the
// level's model list has the model (LevelModel_Draw, game/maths).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The level model ids the extras draw.
enum : int32_t {
    kCharModelBlob = 0x7A,
    kCharModelBlobTimed = 0x7B,  // while the character's effect timer runs
    kCharModelPartA = 124,
    kCharModelPartB = 125,
    kCharModelHeadContext = 64,
    kCharModelHeadSuit3 = 93,
    kCharModelHeadSuit4 = 94,
    kCharModelHeadSuit9 = 95,
    kCharModelHeadFlagged = 11,
    kCharModelDetonator = 247,
};

// The per-type values of these draws (by type id), set where the types are
// configured; all zero with locators -1 at start.
struct CharTypeDrawData {
    uint64_t partsMask;    // bit n: locator n gets a random part
    float partSize;        // the parts' size
    int8_t effectLocator;  // the effect blob's locator, -1: the centre locator
    int8_t topLocator;     // the top of the character (balloon, head fall-back)
};
constexpr int32_t kCharTypeDrawDataCount = 500;
struct CharTypeDrawTable {
    CharTypeDrawData entries[kCharTypeDrawDataCount];
};
extern CharTypeDrawTable CharType_DrawTable;
// The character type's entry, null for a type id outside the table.
CharTypeDrawData* CharType_GetDrawData(int32_t typeId);

// The extras' game values.
struct CharAddonsSettings {
    int32_t drawFlags;      // flag 2 (0x2): the effect blob is not drawn while its timer runs
    int32_t headContextId;  // the context that shows model 64, -1 none
    int32_t slowPulse;      // the level uses the slow balloon pulse (3 s, else 0.4 s)
    float gameClock;        // seconds
    QoVec partOffsets[4];   // the level's offsets for grown parts
    int32_t diggingType;    // the type that digs, -1 none
};
extern CharAddonsSettings CharAddons_Settings;

void Char_DrawLocatorBlob(GameObject* ch, int32_t mirror);
void Char_DrawLocatorParts(GameObject* ch, int32_t mirror);
void Char_DrawHeadModel(GameObject* ch, int32_t mirror);
// Flags of the grown parts.
enum : uint32_t {
    kGrownPartNormalise = 0x1,  // the locator's axes are normalised
    kGrownPartShrink = 0x2,     // scaled by the fraction itself (1 down to 0)
};
// Model `modelId` at `locator` scaled by the growth of the context's anim
// (1 - CharAnim_GrowFraction: from 0 up to 1; with kGrownPartShrink the
// fraction itself), turned by the context angle for model 247. Nothing when
// the anim gives no fraction.
void Char_DrawAnimGrownPart(GameObject* ch, int32_t mirror, int32_t locator, int32_t modelId,
                            uint32_t flags);
// The same moved by the level's part offset `offsetIndex` (0 to 3).
void Char_DrawAnimGrownPart(GameObject* ch, int32_t mirror, int32_t locator, int32_t modelId,
                            uint32_t flags, int32_t offsetIndex);
// The growth fraction of anim `anim` on the character's main anim player:
// with its frame counter f, start frame s (at least 1), end frame e and
// length L (s and e capped at L): 1 before s, 1 - (f - s) / (e - s) between,
// 0 after e. Returns 0 (no fraction) when the anim does not play, has no
// range, or s is not below e; else 1 with the fraction in *out.
int32_t CharAnim_GrowFraction(int32_t anim, GameObject* ch, float* out);
// The rule alone.
int32_t CharAnim_GrowFractionOf(float f, int32_t s, int32_t e, int32_t length, float* out);
// Where CharAnim_GrowFraction finds an anim's start and end frames and
// length on a character (null: no anim has a range).
using CharAnimGrowRangeFn = int32_t (*)(const GameObject* ch, int32_t anim, int32_t* start,
                                        int32_t* end, int32_t* length);
extern CharAnimGrowRangeFn CharAnim_GrowRange;

// An active anim-trigger instance of a character (GameObject::animTriggers
// points at the first; the list ends with null).
struct CharTriggerInst {
    CharTriggerInst* next;
    int32_t kind;          // the trigger's kind (108: flicker)
    uint8_t state;         // 3: copies its position to the trigger point; 4: finished
    uint8_t flags;         // 0x8 ended unless 0x40 or 0x80; 0x1 a flagged flicker
    uint8_t drawn;         // its effect is drawn with the character
    uint8_t period;        // flicker period: 0 0.1 s, 1 0.5 s, 2 1 s
    int32_t effect;        // the effect to show, -1 none
    int32_t locatorIndex;  // into the type's trigger-locator table
    QoVec offset;
    int16_t rotation[3];
    QoVec position;
    int32_t handle;  // the running effect, -1 none
};
// Ends a finished trigger instance (unlinked by the caller).
void CharTrigger_End(CharTriggerInst* trigger);
// The locator of the type's trigger-locator table entry (-1 none).
int32_t CharTrigger_LocatorFor(const GameObject* ch, int32_t index);

void Char_DrawBalloon(GameObject* ch, int32_t mirror);
void Char_DrawHeldModels(GameObject* ch, int32_t mirror);
void Char_DrawRider(GameObject* ch, int32_t mirror);
void Char_DrawTriggerEffects(GameObject* ch, int32_t mirror);
void Char_UpdateTriggerEffects(GameObject* ch, int32_t mirror);
// Keeps the character's attached effect (through the handle) running at its
// body locator: the centre raised by 0.08.
void Char_UpdateAttachedVfx(GameObject* ch, int32_t* handle);
// A locator draw that draws nothing (kept for its callers' order).
void Char_LocatorStub(GameObject* ch, int32_t mirror, float weaponOut);

// Counts of what the extras drew, by operation.
struct CharAddonsCounters {
    int32_t models;  // level models drawn (mirrored copies included)
    int32_t lastModel;
    float lastScale;
    int32_t triggersEnded;
    int32_t triggerEffects;
    int32_t vfxUpdates;
};
extern CharAddonsCounters CharAddons_Counters;

void CharAddonsResetForTests();
