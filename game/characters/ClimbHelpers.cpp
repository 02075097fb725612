/*
 * Keeps a fixed-size table that gives climbable objects a position and a facing direction. A build
 * fills it from the level's matching connections, each resolved through the nearest gizmo, and
 * later registrations add or update single entries. Lookups go by the object's address, so the
 * objects must stay in place while their entries exist.
 */
#include "game/characters/ClimbHelpers.h"

#include "davade/qomath/qoangle.h"
#include "game/ai/ClimbHelperSeams.h"
#include "game/flow/gameflow.h"
#include "game/maths/gameprobe.h"

constinit uint32_t ClimbHelper_Masks[2] = {0x40u, 0u};

namespace {

ClimbHelperSys* SystemOf(WorldInfo* level) {
    return level ? static_cast<ClimbHelperSys*>(level->climbHelpers) : nullptr;
}

QoVec Turned(uint16_t angle) { return {QoSinAng(angle), 0.0f, QoCosAng(angle)}; }

// Every bit of each mask must be set in the connection; a mask of 0 demands nothing.
bool Matches(const ClimbConnection& c) {
    return (c.flags[0] & ClimbHelper_Masks[0]) == ClimbHelper_Masks[0] &&
           (c.flags[1] & ClimbHelper_Masks[1]) == ClimbHelper_Masks[1];
}

bool Resolve(const WorldInfo* level, ClimbHelperItem* item) {
    const ClimbConnection* c = static_cast<const ClimbConnection*>(item->object);
    const QoVec& low = c->ends[0].y <= c->ends[1].y ? c->ends[0] : c->ends[1];
    // Searches from above the lower end at half height: ends at y 1 and 5 give y 3. At equal
    // heights the first end is used.
    const QoVec mid = {low.x, (c->ends[0].y + c->ends[1].y) * 0.5f, low.z};
    const ClimbHelperGizmo* g = ClimbHelperGizmo_FindNearest(level, &mid, kClimbHelperReach);
    if (!g) {
        // The failed mark stops ClimbHelper_Find from repeating the search for this item.
        item->flags |= kClimbHelperFailed;
        return false;
    }
    item->words[0] = g->pos.x;
    item->words[1] = g->pos.z;
    item->direction = Turned(g->angle);
    item->flags = (item->flags & ~kClimbHelperFailed) | kClimbHelperInUse;
    return true;
}

}  // namespace

void* CreateClimbHelperSys(WorldInfo*, uintptr_t* cursor, uintptr_t* end, int32_t capacity) {
    if (capacity <= 0 || capacity > 0xFFFF)
        return nullptr;
    // Rounds the header up to a multiple of 16, so a 20-byte header would take 32, and the items
    // keep the block's alignment.
    constexpr uint32_t kHead = (sizeof(ClimbHelperSys) + 15u) & ~15u;
    auto* block = static_cast<uint8_t*>(
        ArenaAlloc16(cursor, end, kHead + uint32_t(capacity) * uint32_t(sizeof(ClimbHelperItem))));
    if (!block)
        return nullptr;
    auto* sys = reinterpret_cast<ClimbHelperSys*>(block);
    sys->items = reinterpret_cast<ClimbHelperItem*>(block + kHead);
    sys->capacity = uint16_t(capacity);
    return sys;
}

ClimbHelperItem* ClimbHelper_Register(WorldInfo* level, const ClimbHelperObject* object,
                                      const ClimbHelperOwner* owner) {
    ClimbHelperSys* sys = SystemOf(level);
    if (!sys || !object || !owner)
        return nullptr;
    ClimbHelperItem* item = nullptr;
    // A known object gets its existing item back with fresh values, so registering twice uses no
    // second slot.
    for (uint16_t i = 0; i < sys->used && !item; ++i)
        if (sys->items[i].object == object)
            item = &sys->items[i];
    if (!item) {
        if (sys->used >= sys->capacity)
            return nullptr;
        item = &sys->items[sys->used++];
    }
    // Setting in-use also keeps ClimbHelper_Find from passing this item to Resolve, which would
    // read its object as a connection.
    item->flags = (item->flags | kClimbHelperInUse) & ~kClimbHelperFailed;
    item->object = object;
    item->words[0] = object->words[0];
    item->words[1] = object->words[1];
    item->ownerWord = owner->word;
    // Half a turn is added, so the direction opposes the owner's angle: angle 0 gives z -1.
    item->direction = Turned(uint16_t(owner->angle + 0x8000));
    return item;
}

void ClimbHelpers_Build(WorldInfo* level) {
    ClimbHelperSys* sys = SystemOf(level);
    if (!sys)
        return;
    // Clears registered items as well, so registrations must follow the build to survive it.
    for (uint16_t i = 0; i < sys->used; ++i)
        sys->items[i] = ClimbHelperItem{};
    sys->used = 0;
    const ClimbConnection* list = nullptr;
    const int32_t n = Level_ClimbConnections(level, &list);
    for (int32_t i = 0; i < n && sys->used < sys->capacity; ++i) {
        if (!Matches(list[i]))
            continue;
        ClimbHelperItem* item = &sys->items[sys->used++];
        item->object = &list[i];
        Resolve(level, item);
    }
}

ClimbHelperItem* ClimbHelper_Find(void* system, const void* entry) {
    auto* sys = static_cast<ClimbHelperSys*>(system);
    if (!sys || !entry)
        return nullptr;
    for (uint16_t i = 0; i < sys->used; ++i) {
        ClimbHelperItem* item = &sys->items[i];
        if (item->object != entry)
            continue;
        if (item->flags & kClimbHelperFailed)
            return nullptr;
        if (item->flags & kClimbHelperInUse)
            return item;
        // Reached only by an item with neither flag; it is resolved against the current level.
        return Resolve(WorldInfo_Current, item) ? item : nullptr;
    }
    return nullptr;
}
