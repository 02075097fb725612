/*
 * Keeps a fixed-capacity table of entries that tie graph links to objects, carved once from a
 * caller's memory range. A reset empties it and lets the hook fill it again through the add
 * functions, which reach the table through the world. Searches scan the entries in the order they
 * were added, so the earliest match wins. Callers get pointers into the table itself, and a reset
 * lets later adds overwrite those entries.
 */
#include "game/interactions/PathCnxHelpers.h"

#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/interactions/LinkTrav.h"

#include <cstring>

void (*AIPathCnxHelper_SetupHook)(WorldInfo* world) = nullptr;

AIPathCnxHelperSys* AIPathCnxHelperSysCreate(uintptr_t* cursor, uintptr_t* end, int32_t n) {
    // The count is stored in 16 bits, hence the upper bound.
    if (!cursor || !end || n <= 0 || n > 0xFFFF)
        return nullptr;
    // Rounds up to 16 bytes: a cursor of 0x1009 gives 0x1010, while 0x1010 stays as it is.
    const uintptr_t base = (*cursor + 15) & ~uintptr_t(15);
    const uintptr_t entries =
        (base + sizeof(AIPathCnxHelperSys) + alignof(AIPathCnxHelperEntry) - 1) &
        ~uintptr_t(alignof(AIPathCnxHelperEntry) - 1);
    // The order matters: entries must not pass the end before the subtraction, or the unsigned
    // result would wrap. On failure the cursor has not moved.
    if (base > *end || entries > *end ||
        (*end - entries) / sizeof(AIPathCnxHelperEntry) < uintptr_t(n))
        return nullptr;
    auto* sys = reinterpret_cast<AIPathCnxHelperSys*>(base);
    sys->capacity = uint16_t(n);
    sys->entries = reinterpret_cast<AIPathCnxHelperEntry*>(entries);
    sys->count = 0;
    std::memset(static_cast<void*>(sys->entries), 0, sizeof(AIPathCnxHelperEntry) * size_t(n));
    *cursor = entries + sizeof(AIPathCnxHelperEntry) * size_t(n);
    return sys;
}

void AIPathCnxHelper_Reset(WorldInfo* world, AIPathCnxHelperSys* sys) {
    if (!sys)
        return;
    // Must come before the hook, whose adds would otherwise be dropped or land behind the old
    // entries.
    sys->count = 0;
    if (AIPathCnxHelper_SetupHook)
        AIPathCnxHelper_SetupHook(world);
}

AIPathCnxHelperEntry* AIPathCnxHelper_Add(AIPathCnxHelperSys* sys, AIPathConnection* link,
                                          int32_t direction, void* object, int32_t kind) {
    if (!sys || !link || kind < 0 || kind > 0x7FFF)
        return nullptr;
    for (int32_t i = 0; i < sys->count; ++i) {
        AIPathCnxHelperEntry& e = sys->entries[i];
        if (e.link == link && e.kind == kind && e.first == object) {
            // Direction 0 added after 1 turns the entry to 255; once there, it stays both ways
            // whatever is added later.
            if (e.direction != uint8_t(direction))
                e.direction = kCnxHelperBothWays;
            return &e;
        }
    }
    if (sys->count >= sys->capacity)
        return nullptr;
    AIPathCnxHelperEntry& e = sys->entries[sys->count++];
    // Writes every field, because a reset leaves the old contents in the array.
    e = AIPathCnxHelperEntry{link, object, nullptr, uint8_t(direction), int16_t(kind), 0, 0.0f};
    return &e;
}

AIPathCnxHelperEntry* AIPathCnxHelper_Find(AIPathCnxHelperSys* sys, GameObject* character,
                                           AIPathConnection* link, int32_t direction, int32_t kind,
                                           AIPathCnxHelperFilter filter) {
    if (!sys || kind < 0 || kind > 0x7FFF)
        return nullptr;
    if (!link) {
        if (!character)
            return nullptr;
        // The character's own direction replaces the argument here, and the filter receives these
        // values too.
        link = character->ai.path.connection;
        direction = character->ai.path.direction;
        if (!link)
            return nullptr;
    }
    for (int32_t i = 0; i < sys->count; ++i) {
        AIPathCnxHelperEntry& e = sys->entries[i];
        if (e.link != link || e.kind != kind)
            continue;
        // A search for 255 itself matches only entries that are both ways.
        if (e.direction != kCnxHelperBothWays && e.direction != uint8_t(direction))
            continue;
        if (filter && filter(&e, character, link, direction, kind) != 0)
            continue;
        return &e;
    }
    return nullptr;
}

int32_t AIPathCnxHelper_IsCurrent(const GameObject* character, int32_t kind) {
    if (!character || kind < 0)
        return 0;
    const AIPathCnxHelperEntry* e = static_cast<const AIPathCnxHelperEntry*>(character->linkEntry);
    // The cached entry can outlast the link it was found for, so it is checked against the current
    // one.
    if (!e || e->link != character->ai.path.connection || e->kind != kind)
        return 0;
    return e->direction == kCnxHelperBothWays || e->direction == character->ai.path.direction;
}

AIPathCnxHelperSys* AIPathCnxHelper_Level(WorldInfo* game) {
    return game ? static_cast<AIPathCnxHelperSys*>(game->aiPathCnxHelpers) : nullptr;
}

AIPathCnxHelperEntry* GrappleLink_Add(WorldInfo* game, AIPathConnection* link, int32_t direction,
                                      void* grapple, int32_t kind) {
    // The add accepts a null object, so it is refused here.
    if (!grapple)
        return nullptr;
    return AIPathCnxHelper_Add(AIPathCnxHelper_Level(game), link, direction, grapple, kind);
}

AIPathCnxHelperEntry* ClimbLink_Add(WorldInfo* game, AIPathConnection* link, void* locator) {
    if (!locator)
        return nullptr;
    return AIPathCnxHelper_Add(AIPathCnxHelper_Level(game), link, kCnxHelperBothWays, locator,
                               kCnxHelperClimb);
}

AIPathCnxHelperEntry* LedgeLink_Add(const LedgeLinkRequest* request) {
    if (!request || (!request->ledge1 && !request->ledge2))
        return nullptr;
    const int32_t kind = LinkTrav_Config.variant == 1 ? 1 : 2;
    AIPathCnxHelperEntry* entry =
        AIPathCnxHelper_Add(AIPathCnxHelper_Level(request->game), request->link, request->direction,
                            request->ledge1, kind);
    // This may be an existing entry with the same first ledge; its second ledge and facing are
    // then replaced.
    if (entry) {
        entry->second = request->ledge2;
        entry->facing = request->ledgeDirection > 0 ? 1 : 0;
    }
    return entry;
}
