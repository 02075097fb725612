// Name lookups of the gameplay objects that the character definition files
// use: bolt types, detonator types, particle types and the named locators.
// The bolt, detonator and locator-name lists are read by layers not built
// yet; until then they are name tables that tests fill (null: empty).
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

struct GameObject;

extern const char* const* BoltType_Names;
extern int32_t BoltType_NameCount;
extern const char* const* DetonatorType_Names;
extern int32_t DetonatorType_NameCount;
extern const char* const* LocatorName_Names;
extern int32_t LocatorName_NameCount;

// The index of the first bolt type whose name equals name without regard to
// case; -1 for a null or empty name or none. The second argument is the
// world whose types are searched; only the global list exists so far.
int32_t BoltType_FindByName(const char* name, const void* world);
// The id (index) of the first detonator type whose name equals name exactly
// (case counts); -1 when absent or for a null name.
int32_t DetonatorType_FindByName(const char* name);
// The particle type index of the name (Particles_FindType); -1 for a null or
// empty name or none.
int32_t Particles_FindTypeSafe(const char* name);
// The index of the name in the locator-name list (without regard to case),
// as 16 bits; 0xFFFF when absent or for a null name.
int32_t LocatorName_Find(const char* name);
// Reads the locator-name list from the file (a keyword file: the first word
// of each line is a name, numbered from 0 in file order) into the arena; a
// missing or empty file leaves the list absent. Replaces the list.
void DefinedLocators_Init(const char* fileName, uintptr_t* cursor, uintptr_t* end);
// The name of a locator number; null for a number outside the list.
const char* LocatorName_Get(int32_t number);

// The global list of model object names (null: empty); the model layer
// that reads it is not built yet, so tests fill it.
extern const char* const* ModelObject_Names;
extern int32_t ModelObject_NameCount;
// The index of the first model object whose name equals name without regard
// to case; -1 when absent or for a null name.
int32_t ModelObject_FindByName(const char* name);

// A bolt type's aiming values, as the aim-target search reads them: the near
// and mid ranges (squared), the near, mid and far cone half-angles (16-bit
// angles) and the behaviour flags (kBoltType... bits); then its flight as the
// torpedoes read it: speed (units a second), life time and turn time
// (seconds), the drawn scale, the hint it shows (-1 none), its trail
// particle type (-1 none), the drop flag (a dropped bolt falls at first) and
// the two specials drawn for it.
struct BoltTypeRecord {
    float nearRangeSqr;
    float midRangeSqr;
    uint16_t nearAngle;
    uint16_t midAngle;
    uint16_t farAngle;
    uint32_t flags;
    float speed = 0.0f;
    float lifeTime = 0.0f;
    float turnTime = 0.0f;
    float scale = 1.0f;
    int32_t hint = -1;
    int32_t trailParticle = -1;
    uint8_t drop = 0;
    QoHSpecial specials[2] = {};
    // What a hit by the bolt leaves on its victim: its kind (the victim's
    // boltType, 0 none) and the reaction anim it plays (-1 none).
    int32_t kind = 0;
    int16_t reactionAnim = -1;
    // The volley spread of a turret firing it (16-bit angle units, 0 none)
    // and the damage of a hit.
    uint16_t spreadAngle = 0;
    int32_t damage = 1;
};
enum : uint32_t {
    kBoltTypeQuietEnd = 0x4,          // a torpedo that outlived its flight ends without a judder
    kBoltTypeNeedsTargetable = 0x10,  // only characters with their targetable bit
    kBoltTypeFlatAim = 0x20000,       // aims level: heights do not count
};
// The bolt types' records; the bolt layer that reads them is not built yet,
// so the table is empty (null) unless a test fills it.
extern const BoltTypeRecord* BoltType_Records;
extern int32_t BoltType_RecordCount;
// The record of bolt type `index` of the world's types (only the global
// table exists so far); null outside the table.
const BoltTypeRecord* BoltType_Get(int32_t index, const void* world);
// The reaction anim of the first bolt type record of the kind; -1 when no
// record has the kind (and for kind 0).
int32_t BoltType_ReactionAnim(int32_t kind);

// Whether the character is held in the special carried way; the carrying
// code is not built yet, so no character is.
bool Char_IsCarriedSpecially(const GameObject* character);

void GameplayLookupsResetForTests();
