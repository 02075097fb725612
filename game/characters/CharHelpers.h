// Small services of the game's character API that other parts of the game
// call: the meter bubble above a character, the stick-driven cursor, the
// silhouette draw, the random event count, the character effect tables, the
// locator matrices of a character model and a few list and memory helpers.
#pragma once

#include "game/gizmos/GlowTargets.h"

#include <cstdint>

class CharInst;
struct CharCustomiserBlock;
struct GameMessage;
struct QoCamera;
struct GameObject;
struct QoMaterial;
struct QoMtx;
struct QoScene;
struct QoVec;

// The number of events of a random process in a time step: the expected
// count rate x step as a 16.16 fixed-point number, its integer part (at most
// 0xFFFF) plus 1 when the upper 16 bits of a fresh engine random number are
// below its fraction. A rate or step of 0 (or below) gives 0.
int32_t RandomEventCount(float ratePerSecond, float timeStep);
// The same for a rate given per 1/60 s.
int32_t RandomEventCountPerFrame(float ratePerFrame, float timeStep);

// ---- Meter bubble -----------------------------------------------------------

// The character states whose icons the bubble changes (indices of the
// character-state table).
enum : int32_t {
    kMeterIconState = 137,     // the first icon becomes stateIcon
    kMeterAltIconState = 128,  // the first icon becomes a per-player alternative
    kMeterAltSecondStateA = 144,
    kMeterAltSecondStateB = 153,
};

// The game's meter settings: icon ids (-1 none) and the meter's time and
// value.
struct MeterBubbleSettings {
    int32_t playerIcons[2];  // the first icon of player 0 and of player 1
    int32_t stateIcon;       // the first icon in kMeterIconState
    // In kMeterAltIconState: the first for player 0's icon, else the second;
    // while altSwitch is on, altSwitchIcon.
    int32_t altIcons[2];
    int32_t altSwitchIcon;
    uint8_t altSwitch;
    int32_t secondIcon;     // the common second icon
    int32_t altSecondIcon;  // the second icon in the four icon states while marked
    float meterTime;        // seconds
    float meterValue;
};
extern MeterBubbleSettings Game_MeterBubble;

// The game's interaction-kind table as far as the bubble reads it: per
// interaction-target kind (GameObject::interactionKind, a row of
// InteractTargetKinds), whether a target of that kind turns the bubble green.
constexpr int32_t kInteractionKindCount = kInteractTargetKindCount;
struct InteractionKindInfo {
    uint8_t greenBubble;
};
extern InteractionKindInfo Game_InteractionKinds[kInteractionKindCount];

// The bubble's text and colours.
extern const char kMeterBubbleText[];
constexpr uint8_t kMeterBubbleGreen[3] = {63, 255, 31};

// Shows the bracketed meter bubble above the character (plain draw). With a
// target point and a second icon a second message shows at the target.
// The inside icon rides in a message's first user word, the meter value in
// its owner value. Returns the first message, null for no character.
GameMessage* Char_ShowMeterBubble(GameObject* character, const QoVec* target);
// The same in its pulsing mode (pulse draw, value 0.1), without a target.
GameMessage* Char_ShowMeterBubblePulse(GameObject* character);
// The bubble's draw callbacks: each draws the message's inside icon, when it
// has one, as its special spinning one turn every 3 s.
void MeterBubble_DrawPlain(const QoCamera* camera, GameMessage* message, const QoVec* point,
                           float size);
void MeterBubble_DrawPulse(const QoCamera* camera, GameMessage* message, const QoVec* point,
                           float size);

// ---- Cursor -----------------------------------------------------------------

// Moves a 2-D point by the character's stick: the wanted velocity is the
// stick x 1.25 (x state time x 4 in the first 0.25 s of its state); each
// velocity component eases toward it at rate 10 while the stick is pushed,
// else 20 (frame-rate scaled: a fraction rate x frame time of the way, at
// most all of it), and the point moves by velocity x frame time. A frame time
// below 0 counts as 0. A pushed stick marks the character as steering.
void Char_SteerCursor(GameObject* character, float point[2], float velocity[2]);

// ---- Silhouettes --------------------------------------------------------------

// The two silhouette materials (null until made) and the game's silhouette
// mode (1: no silhouettes are drawn).
extern QoMaterial* CharSilhouette_Materials[2];
extern int32_t CharSilhouette_Mode;
// Creates the two materials: black, alpha 1, the same modes but for their
// depth-mode bit, each finalised.
void CharSilhouette_Init();

// What the silhouette draw hands to the skinned draw, and the model's flag
// byte it forces to 1 while it draws (null: none).
struct CharSilhouetteDrawArgs {
    QoScene* scene;
    const QoMtx* world;
    QoMtx* joints;
    const float* const* weights;
    const QoMtx* previousWorld;
    const QoMtx* previousJoints;
    uint8_t* modelFlag;
};
// The most parts a silhouette draw takes.
constexpr int32_t kCharSilhouetteMaxParts = 64;
// Draws the model with the first silhouette material as the renderer's
// override, the tint on with factor 0 and the model flag byte 1. The parts
// of kinds 0 and 6 (partKinds[i] is the kind of parts[i]) are left out: each
// replaced by the last entry of a copy of the list for the draw (the
// blend-shape weights of args->weights, one per entry, moved with them); the
// list is not written, and the override, the tint and the flag byte are given
// back exactly as they were.
// Returns the draw's result; 0, drawing nothing, while the mode is 1, without
// the material or arguments, or for a part count outside 0 to
// kCharSilhouetteMaxParts.
int32_t CharSilhouette_Draw(const CharSilhouetteDrawArgs* args, int32_t partCount,
                            const int16_t* parts, const uint8_t* partKinds);

// ---- Locators -----------------------------------------------------------------

constexpr int32_t kCharLocatorMatrices = 50;
// The matrix of each locator 0 to 49 of a character model from the
// instance's pose (context; null: the character's instance), the identity
// where the scene lacks the locator or no pose gives it.
void CharModel_GetLocatorMatrices(const QoScene* scene, const CharInst* context,
                                  const GameObject* character, QoMtx out[kCharLocatorMatrices]);

// ---- Character effect tables ----------------------------------------------------

// A character's effect table: one particle type per slot (-1 empty).
struct CharFxTable {
    int32_t id;
    int32_t count;
    const int32_t* types;
};
// Each returns 0 for a null table, an out-of-range or empty slot (and, for
// the emits, a duration that is not positive), else starts or emits the
// slot's particles and returns 1.
int32_t CharFx_Start(const CharFxTable* table, int32_t slot, const QoVec* position);
int32_t CharFx_StartDir(const CharFxTable* table, int32_t slot, const QoVec* position,
                        const QoVec* directionA, const QoVec* directionB);
int32_t CharFx_StartAtXYZ(const CharFxTable* table, int32_t slot, float x, float y, float z);
// Timed particles following the target, at the offset (zero when null).
int32_t CharFx_Emit(const CharFxTable* table, int32_t slot, const QoVec* target, float duration,
                    const QoVec* offset);
// Turned about Z and then Y by the two 16-bit angles.
int32_t CharFx_EmitRotated(const CharFxTable* table, int32_t slot, const QoVec* target,
                           float duration, uint16_t angleZ, uint16_t angleY);
// With a quarter turn about X times the matrix (null: the identity).
int32_t CharFx_EmitWithMatrix(const CharFxTable* table, int32_t slot, const QoVec* target,
                              float duration, const QoMtx* matrix);

// ---- Lists and memory -------------------------------------------------------------

// A 20-byte named record.
struct NameListRecord {
    char name[16];  // not always terminated when all 16 are used
    int32_t value;
};
static_assert(sizeof(NameListRecord) == 20);
// Records start to end - 1 are searched.
struct NameList {
    int32_t start;
    int32_t end;
    const NameListRecord* records;
};
// The index of the first record from start whose name matches without case;
// -1 when none does, for a start beyond the end or below 0, a null list or
// name.
int32_t NameList_Find(const NameList* list, const char* name);

// Aligns *cursor to 32 bytes, zero-fills `size` bytes there, moves the cursor
// past them and returns them; 0 (cursor unchanged) when the aligned block
// would not end before `end`.
void* ZeroedBump_Alloc(uintptr_t* cursor, uintptr_t end, uint32_t size);

// Detaches the character's customiser block and gives it back to its pool;
// nothing for a character without one.
void Char_FreeCustomiserBlock(GameObject* character);

// The settings, the interaction-kind table, the silhouette materials and
// mode back to their start, and the silhouette draw to the skinned draw.
void CharHelpersResetForTests();
// Replaces the skinned draw the silhouette draw calls (null: the real one).
using CharSilhouetteDrawFn = int32_t (*)(QoScene* scene, const QoMtx* world, int32_t layerCount,
                                         const int16_t* layers, QoMtx* joints,
                                         const float* const* weights, int32_t zero,
                                         const QoMtx* previousWorld, const QoMtx* previousJoints);
void CharSilhouetteSetDrawForTests(CharSilhouetteDrawFn draw);
