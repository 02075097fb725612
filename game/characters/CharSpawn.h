// Spawning: a new character of a type put into the running level, with its
// side, senses, item, place and facing (at a point, on a point path or in a
// formation slot), its place on the AI route network, its AI script, its
// formation group and its numbered set. Level logic, creature pits, fight
// groups, AI script actions, the builder and the respawn all create their
// characters through Char_Spawn. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIPaths.h"

#include <cstdint>

struct GameObject;
struct GizItemType;
struct PointPath;

// Character types are numbered 0 to this.
constexpr int32_t kCharSpawnLastType = 499;
// Numbered sets run from 1 to this; other set numbers join none.
constexpr int32_t kCharSpawnSets = 32;

// Where a spawned creature enters the AI route network: the route, the link
// it stands on and the direction it walks that link (0 toward node B).
struct CharSpawnRoute {
    AIPath* route;
    AIPathConnection* link;
    int32_t direction;
};

// A formation group: the members a formation locator gathers, in rows of
// `width` columns (width 0 counts as 1). Joining gives the next free slot:
// column = joined % width, row = joined / width. A slot's bit (its creature's
// character index) goes into the group's member mask and its row's mask; the
// first member of a row writes the row's record.
constexpr int32_t kCharSpawnFormationRows = 16;
struct CharSpawnFormationRow {
    AIPathState route;  // the route record of the row's first member
    QoVec position;
    uint16_t yaw;
    uint8_t moved;
    uint64_t members;
};
struct CharSpawnFormation {
    uint8_t width;
    uint8_t joined;
    float columnSpacing;  // sideways between the columns of a row
    float rowSpacing;     // back between the rows
    uint64_t members;
    CharSpawnFormationRow rows[kCharSpawnFormationRows];
};

// The item a spawned character gets: its type's default item, none, or a new
// item of a given type.
enum class CharSpawnItem : uint8_t { Default, None, OfType };

// What Char_Spawn is given, in the order of its steps. Unset members keep
// their defaults (no path, no route, no formation, no set, AI-driven).
struct CharSpawnArgs {
    int32_t type = -1;                        // character type 0 to 499
    const QoVec* position = nullptr;          // start point; null when a path is given
    uint16_t yaw = 0;                         // start facing without a path
    const char* script = nullptr;             // the AI script it starts with
    const CharSpawnRoute* route = nullptr;    // null: placed on the routes by a route step
    CharSpawnFormation* formation = nullptr;  // null: no formation
    int32_t snapToGround = 0;                 // without a path: put on the ground below
    const PointPath* path = nullptr;          // null: placed at `position`
    const QoVec* pathOffset = nullptr;        // null: none; turned by the path's pitch and yaw
    float pathStart = 0.0f;                   // distance along the path it starts at
    int32_t pathLooping = 0;                  // non-zero: the path wraps round
    int32_t setNumber = 0;                    // 1 to 32: joins that set
    CharSpawnItem item = CharSpawnItem::Default;
    GizItemType* itemType = nullptr;  // with CharSpawnItem::OfType
    int32_t playerSlot = -1;          // -1: driven by the AI
};

// The new character, or null when: neither a position nor a path is given,
// spawning is switched off (AISets_SpawnBlocked), the arcade mode refuses new
// characters, the type is outside 0 to 499, the level has no model for it or
// no character record is free.
GameObject* Char_Spawn(const CharSpawnArgs& args);

// The game's hit-point option: while set (the start value) a spawned
// character takes its hit points and shield from its type.
extern uint8_t CharSpawn_HitPointOption;
// Where the last character was spawned.
extern QoVec CharSpawn_LastPoint;

void CharSpawnResetForTests();
