// Fear: character types fear kinds of things. A character that walks onto a
// layer whose phobia keys it fears, or comes near a creature of a kind it
// fears, enters "Phobia": it cowers and shuffles along in a frightened walk
// until it is out of reach, inside a safe zone or carries an item that
// protects from fear. The level code fills two per-frame lists, the scary
// sources and the safe zones.
//
// The phobia list names phobia types and the row of the layer table
// (LayerTypeTable, game/levels/surfacetypes.h) each one stands for; a type's
// fear bits are that row's phobia keys. A character's fear mask is its type's
// `phobias` byte, its kind mask the `phobiaAreas` byte.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct HintRecord;
struct PadInput;

// A phobia type: its name, a second name (unused here) and the row of the
// layer table it names (-1 none). A list ends with a null name.
struct PhobiaType {
    const char* name;
    const char* secondName;
    int8_t surface;
};

// The list of the game variant: variant 2 names "snakes", "bugs", "rats" and
// "ants"; every other variant gets an empty list. (Variant 1 has a list of
// its own whose types are not part of this game's data, so with it no layer
// is feared.)
const PhobiaType* Phobia_VariantList(int32_t variant);

// Stores the list (null: none, every key 0) once while the permanent data
// loads. The held-back key is cleared: the type it would name is only in
// variant 1's list, which this game lacks.
void Phobia_SetList(const PhobiaType* list);
// The fear bits of the phobia type of that name (without regard to case):
// the phobia keys of its layer row; 0 without a list, for a name it does
// not hold, a type without a row and a null name.
uint8_t Phobia_KeyForName(const char* name);

// The key the permanent-data load gives every character type's definition
// read (the key of "ants" in variant 2; 0 otherwise).
extern uint8_t Phobia_GameBits;
// A source of this kind mask only holds a character's fear back (tetherFlags
// kCharTetherFearHeld) while the phobia switch (GameRule_PhobiaSwitch) is 0.
extern uint8_t Phobia_HeldBackKey;

// The per-frame lists.
constexpr int32_t kPhobiaMaxSources = 32;
constexpr int32_t kPhobiaMaxSafeZones = 16;
// A source counts only while its point lies less than this above the top of
// the character.
constexpr float kPhobiaSourceHeight = 0.1f;
// The strength a safe zone is given in the level's fear lights.
constexpr float kPhobiaZoneLight = 0.1f;
// The layer row whose frightened anims are the second pair.
constexpr int32_t kPhobiaSecondPairLayer = 14;
// tetherFlags: the character's fear is held back.
constexpr uint32_t kCharTetherFearHeld = 0x400;
// Character capability: an item that protects from fear.
constexpr uint64_t kCapFearProtection = 0x200000;
// The extra that makes the players' characters immune to fear.
constexpr const char* kPhobiaImmunityExtra = "CHEAT_IMMUNETOPHOBIA";

struct PhobiaSource {
    QoVec point;
    float radius;
    float radiusSqr;
    uint8_t kinds;  // the kind mask of the source's type
    GameObject* character;
};
struct PhobiaSafeZone {
    QoVec point;
    float radiusSqr;
};
struct PhobiaFrame {
    PhobiaSource sources[kPhobiaMaxSources];
    int32_t sourceCount;
    PhobiaSafeZone zones[kPhobiaMaxSafeZones];
    int32_t zoneCount;
};
extern PhobiaFrame Phobia_Frame;

// The level's fear-collection hook (null: none): adds this frame's sources
// and safe zones.
using PhobiaCollectFn = void (*)();
extern PhobiaCollectFn Phobia_CollectHook;

// Empties both lists, then runs the collection hook. The level update calls
// it every frame and on restart.
void Phobia_ResetFrame();
// Appends a source (its type's kind mask is read now); dropped once 32 are
// held or without a character.
void Phobia_AddSource(const QoVec* point, float radius, GameObject* source);
// Appends a safe zone and gives it to the level's fear lights (when the
// level has them) with strength 0.1 and a fall-off of 0 when bright, -1
// otherwise; dropped once 16 are held.
void Phobia_AddSafeZone(const QoVec* point, float radius, int32_t bright);

// 1 when the character fears the layer it is in: never while the builder
// edits (mode 1), with kCharControl2Aim (also read as "never afraid"), or for a player's character
// while the immunity extra is on; otherwise the layer's keys must meet its
// fear mask and not its kind mask.
int32_t Char_FearsSurface(const GameObject* character);
// 1 when the point lies horizontally inside a safe zone (the first one
// found decides; showing the phobia hint when the character fears its layer
// and the layer row has kSurfaceFlagPhobiaKill), or at once for a player's
// character while the immunity extra is on.
int32_t Phobia_InSafeZone(const QoVec* point, const GameObject* character);
// Sets the frightened anim: on the ground "phobia_walk" while the stick is
// pushed, else "phobia_idle" (the second pair on layer 14 while the phobia
// switch is 0); off the ground the fall anim.
void Phobia_ChooseAnim(GameObject* character);
// Once a frame per character: enters, keeps or leaves "Phobia". Returns the
// character's state after it (callers ignore it).
int32_t Phobia_Update(GameObject* character);
// The control of "Phobia": moves the character forward along its heading at
// the anim's root speed (the type's walk speed for the frightened walks
// without one); returns 1.
int32_t Phobia_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                       float* rates);
// The phobia hint's test: 1, and the hint requested, while the character of
// player 1 or player 2 is in "Phobia".
int32_t HintTest_Phobia(HintRecord* record);

void PhobiaResetForTests();
