// AI connection helpers: entries that tie a route link of the AI graph (and
// a direction on it) to an object and a kind of action, so an AI character
// on that link knows what to do there. The level load reserves the system
// from the AI arena; the level's set-up hook fills it on each reset.
#pragma once

#include <cstdint>

struct AIPathConnection;
struct GameObject;
struct WorldInfo;

constexpr uint8_t kCnxHelperBothWays = 255;

struct AIPathCnxHelperEntry {
    AIPathConnection* link;
    void* first;
    void* second;  // filled by the caller
    uint8_t direction;
    int16_t kind;
    uint8_t facing;   // a ledge entry: 1 when the ledge faces against the link's heading
    float jumpOffDy;  // a grapple entry: the height the character jumps off at
};

struct AIPathCnxHelperSys {
    uint16_t capacity;
    AIPathCnxHelperEntry* entries;
    uint16_t count;
};

// The filter of a search: 0 accepts the entry.
using AIPathCnxHelperFilter = int32_t (*)(AIPathCnxHelperEntry* entry, GameObject* character,
                                          AIPathConnection* link, int32_t direction, int32_t kind);

// The system with n entries at *cursor; null for n of 0 or less or no room.
AIPathCnxHelperSys* AIPathCnxHelperSysCreate(uintptr_t* cursor, uintptr_t* end, int32_t n);
// Empties the system and calls the level's set-up hook with the world.
void AIPathCnxHelper_Reset(WorldInfo* world, AIPathCnxHelperSys* sys);
extern void (*AIPathCnxHelper_SetupHook)(WorldInfo* world);
// Null for no or a full system, a null link or a negative kind. An entry of
// the same link, kind and first object is returned instead (its direction
// becoming both ways when the given one differs).
AIPathCnxHelperEntry* AIPathCnxHelper_Add(AIPathCnxHelperSys* sys, AIPathConnection* link,
                                          int32_t direction, void* object, int32_t kind);
// The first entry of the link (the character's current one and its
// direction when link is null) and kind whose direction is both ways or
// the given one, and that the filter accepts.
AIPathCnxHelperEntry* AIPathCnxHelper_Find(AIPathCnxHelperSys* sys, GameObject* character,
                                           AIPathConnection* link, int32_t direction, int32_t kind,
                                           AIPathCnxHelperFilter filter);
// Whether the character's cached entry is of its current link and direction
// and of the kind.
int32_t AIPathCnxHelper_IsCurrent(const GameObject* character, int32_t kind);

// The entry kinds of the links a level script ties to objects (a ledge
// link takes the kind the link traversal reads, 1 or 2 by game variant).
constexpr int16_t kCnxHelperGrapple = 1;
constexpr int16_t kCnxHelperClimb = 3;

// The level's helper system (WorldInfo::aiPathCnxHelpers); null for none.
AIPathCnxHelperSys* AIPathCnxHelper_Level(WorldInfo* game);
// Ties a grapple to the link in the direction (255 both ways) as an entry
// of the kind; its jump-off height starts at 0. Null as AIPathCnxHelper_Add
// or without a grapple.
AIPathCnxHelperEntry* GrappleLink_Add(WorldInfo* game, AIPathConnection* link, int32_t direction,
                                      void* grapple, int32_t kind);
// Ties a climb locator to the link, both ways (kind kCnxHelperClimb).
AIPathCnxHelperEntry* ClimbLink_Add(WorldInfo* game, AIPathConnection* link, void* locator);
// What LedgeLink_Add ties: the link, its direction (255 both ways), the two
// ledges (either may be null, not both) and the ledges' side: above 0 the
// ledges face against the link's heading.
struct LedgeLinkRequest {
    WorldInfo* game;
    AIPathConnection* link;
    int32_t direction;
    void* ledge1;
    void* ledge2;
    int32_t ledgeDirection;
};
AIPathCnxHelperEntry* LedgeLink_Add(const LedgeLinkRequest* request);
