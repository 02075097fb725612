// A character becoming another character for a while: the timed
// transformation (a short animation, then the target type, turned back by the
// drink code, a level script or the tag button) and the alter ego (the type
// the definition's "alter_ego" names, reached and left through a change
// sequence on a long press of the tag button; a type with a
// "detonator_type" spawns a separate copy of its alter ego beside it).
//
// The stages live in GameObject::tagByte (kCharTagAlterEgoMask and
// kCharTagTransformMask); the transformation's record is the player effect
// record of the character's player slot (PlayerEffects, Tagging.h): source =
// the character, points[0] = where it started, timer = the effect timer,
// typeWords = {target type, type to return to}. Only player slots 0 and 1
// have a record: characters in other slots do not transform.
#pragma once

#include <cstdint>

struct GameObject;
struct PlayerEffectRecord;

// Alter-ego stages (the tag byte's bits 2 to 4).
enum : uint8_t {
    kAlterEgoNone = 0,
    kAlterEgoChangeStart = 0x4,
    kAlterEgoCopyGrow = 0x8,
    kAlterEgoChangeFinish = 0xc,
    kAlterEgoBackStart = 0x10,
    kAlterEgoCopyShrink = 0x14,
    kAlterEgoBackFinish = 0x18,
};
// Transformation stages (the tag byte's bits 5 and 6, shifted down).
enum : uint8_t {
    kTransformNone = 0,
    kTransformChanging = 1,
    kTransformDone = 2,
};

struct TransformSettings {
    int32_t transformAnims[2];  // one is picked at random; -1 none
    int32_t alterEgoChangeAnim;
    int32_t alterEgoBackAnim;
    int32_t changeEffect;  // fired at each change; -1 none
    float defaultTime;     // seconds a transformation lasts without a linked time
    float copySide;        // the copy's offset to the side of its character
    float tagWaitTime;     // the wait after which a held kind-16 object asks for the change
    float longPressTime;   // the tag-button hold that asks for the alter ego
};
extern TransformSettings Transform_Settings;

// The place a held kind-16 object belongs to: true with its point (3
// floats) and heading; the place is told it is in use by the answer. Null
// (the default): no place is found.
extern bool (*AlterEgo_PlaceHook)(GameObject* character, float* point, uint16_t* heading);

uint8_t Char_TransformStage(const GameObject* character);
// Whether the character's type names an alter ego ("alter_ego").
bool Tag_HasAlterEgo(const GameObject* character);
uint8_t Char_AlterEgoStage(const GameObject* character);

// Starts a timed transformation into the target type (skipIntro: the type
// changes at the next update). Nothing for a character outside player slots
// 0 and 1.
void Char_BeginTransformation(GameObject* character, int32_t target, int32_t skipIntro);
// Advances a transforming character (stage 1) with its slot's record.
void Char_UpdateTransformation(GameObject* character, PlayerEffectRecord* record);
// Turns a transformed character back into the type its record keeps.
void Char_RevertTransformation(GameObject* character, int32_t flag);
// Starts the alter-ego change (or the change back).
void Char_BeginAlterEgo(GameObject* character);
// Advances the alter-ego stages one frame.
void Char_UpdateAlterEgo(GameObject* character);

// The alter-ego and transformation requests of the tag button, served
// before the tag itself: true when the press was used here (no tag then).
// The tag wait of a character no player steers grows here.
bool Tag_ServeChangeRequests(GameObject* character, bool pressed);

void TransformationResetForTests();
