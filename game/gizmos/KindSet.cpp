/*
 * Builds a level's array of gizmo kinds from the type registry and passes load, frame and teardown
 * work along it. An entry's position equals its kind's registry index, so one number finds the
 * callbacks, manager, records and context. Where a step has both forms, the manager takes the call
 * and the registry callback is only the fallback, so a kind never gets both. CreateGizmoSys has to
 * come first; later calls reach the entries through KindSet_entries or Gizmos_GetEntry, which turn
 * a missing set into no work. Managers are deleted explicitly, while the set, entries and records
 * are arena memory that nothing here frees.
 */
#include "game/gizmos/KindSet.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/characters/TorpedoRack.h"
#include "game/cutscenes/cutsceneflags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoLevelSeams.h"
#include "game/gizmos/GizmoLinks.h"
#include "game/gizmos/GizmoUnlink.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/SfxRefresh.h"
#include "game/maths/gameprobe.h"

#include <cstring>
#include <new>

namespace {

// The set's entries while there is a registry and a set; null otherwise.
GizmoKindEntry* KindSet_entries(GizmoSet* set, int32_t* count) {
    *count = 0;
    // The count is already 0 at this point, so a caller that goes straight to its loop runs it
    // zero times and needs no null check of its own.
    if (!GizmoTypes_Registry || !set || !set->kinds)
        return nullptr;
    *count = set->kindCount;
    return set->kinds;
}

// The kind callbacks of an entry; null when the entry has no record.
const GizmoTypeCallbacks* KindSet_callbacks(const GizmoKindEntry& entry) {
    return entry.record ? &entry.record->callbacks : nullptr;
}

// Gives a manager its place in the set: kind index, set, the world's
// listeners (mask 0x100) and its world (a sub-world's parent, flagged).
void KindSet_adopt(GizmoSet* set, int32_t kind, WorldInfo* world, GizmoManager* manager) {
    manager->kindIndex = uint16_t(kind);
    manager->gizmoSet = set;
    // Without a world or a thing manager the listener fields and the event mask stay as the
    // manager's constructor left them.
    ThingManager* things = world ? world->thingManager : nullptr;
    if (things) {
        // Adopting again under the same thing manager must not put the manager in the list twice.
        // On a change it leaves the old list first, and listenedTo is filled in only when AddTail
        // succeeds, so it does not name a list the manager failed to join.
        if (manager->listenedTo != things) {
            if (manager->listenedTo)
                manager->listenedTo->listeners.Remove(
                    static_cast<IFrameworkEventListener*>(manager));
            manager->listenedTo = nullptr;
            if (things->listeners.AddTail(static_cast<IFrameworkEventListener*>(manager)))
                manager->listenedTo = things;
        }
        manager->eventMask = kGizmoManagerListenMask;
    }
    // A sub-world's manager works on the parent world; worldIsParent keeps the two cases apart,
    // since the pointer alone does not tell whether it is the manager's own world.
    if (world && (world->worldFlagByte & kWorldSubWorld)) {
        manager->world = world->parentWorld;
        manager->worldIsParent = 1;
    } else {
        manager->world = world;
        manager->worldIsParent = 0;
    }
}

// Light-weight records are constructed headers: empty, class flag 0.
void KindSet_resetRecords(GIZMO* records, int32_t count) {
    // Callers pass the capacity, not the used count, so slots past the last used record are
    // rebuilt too. A null array is allowed and ends the loop at once.
    for (int32_t i = 0; records && i < count; ++i) {
        records[i].~GIZMO();
        new (&records[i]) GIZMO();
    }
}

// The entry of a kind given by type name (when one is given) or index.
GizmoKindEntry* KindSet_find(GizmoSet* set, int32_t kind, const char* typeName) {
    if (!GizmoTypes_Registry)
        return nullptr;
    // A given name wins over the index, which is then ignored. The result goes through the range
    // check in Gizmos_GetEntry, so a negative or too large index ends as null.
    if (typeName)
        kind = GizmoTypes_FindByName(typeName);
    return Gizmos_GetEntry(set, kind);
}

// Calls fn(gizmo) on every class gizmo of every manager, registry order
// then list order.
template <typename Fn>
void KindSet_eachGizmo(GizmoSet* set, Fn fn) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    // Next() is read after fn returns, so fn must not delete the gizmo it is given or take it out
    // of the list.
    for (int32_t k = 0; k < count; ++k)
        if (GizmoManager* m = entries[k].manager)
            for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
                fn(g);
}

}  // namespace

// ---- Creation and teardown ----

GizmoSet* CreateGizmoSys(WorldInfo* world, uintptr_t* cursor, uintptr_t* end) {
    const GizmoTypeRegistry* registry = GizmoTypes_Registry;
    if (!registry)
        return nullptr;
    void* head = ArenaAlloc16(cursor, end, sizeof(GizmoSet));
    if (!head)
        return nullptr;
    // The arena only hands out raw bytes, so the set, its entries and the records are each
    // constructed in place before use.
    GizmoSet* set = new (head) GizmoSet();
    // A registry without a kind table counts as empty whatever its count says, which keeps the
    // loop below from indexing a null table.
    const int32_t kinds = registry->kinds ? registry->count : 0;
    if (kinds > 0) {
        void* block = ArenaAlloc16(cursor, end, uint32_t(sizeof(GizmoKindEntry)) * uint32_t(kinds));
        if (block) {
            // The trailing () value-initialises the entries, so a kind that gets no array, context
            // or manager below keeps empty fields that the other calls can test.
            set->kinds = new (block) GizmoKindEntry[size_t(kinds)]();
            set->kindCount = kinds;
        }
    }
    // Entries are filled one at a time: while kind i is set up, those after it do not have their
    // registry record yet, so a create callback cannot count on later kinds.
    for (int32_t i = 0; i < set->kindCount; ++i) {
        GizmoKindEntry& entry = set->kinds[i];
        entry.record = &registry->kinds[i];
        const GizmoTypeCallbacks& cb = entry.record->callbacks;
        if (cb.recordCapacity) {
            // The product is checked in 64 bits because the arena takes a 32-bit size. If a record
            // took 16 bytes, 268435456 of them would need 4294967296 bytes, which wraps to 0 in 32
            // bits; the check refuses that and the kind simply has no records.
            const int32_t capacity = cb.recordCapacity(world);
            // A capacity whose array size does not fit the arena's count
            // gives no array (the product would wrap to a small block).
            if (capacity > 0 && uint64_t(capacity) * sizeof(GIZMO) < UINT32_MAX) {
                void* block =
                    ArenaAlloc16(cursor, end, uint32_t(sizeof(GIZMO)) * uint32_t(capacity));
                if (block) {
                    entry.records = static_cast<GIZMO*>(block);
                    entry.recordCapacity = capacity;
                    for (int32_t r = 0; r < capacity; ++r)
                        new (&entry.records[r]) GIZMO();
                }
            }
        }
        // A set carved from its world's own level arena (or a world that
        // asks) gets the kinds' per-level data, which may carve from that
        // arena too.
        if (world &&
            (world->kindContexts || (cursor == &world->arenaCursor && end == &world->arenaEnd)) &&
            cb.createContext)
            entry.context = cb.createContext(world);
        // A null answer is accepted: the kind then runs through its registry callbacks, like one
        // that has no createManager at all.
        if (cb.createManager) {
            entry.manager = cb.createManager(world);
            if (entry.manager)
                KindSet_adopt(set, i, world, entry.manager);
        }
    }
    // This may come back null when the kinds have used up the arena; the set is still returned,
    // and Gizmos_AppendErrorLine then only raises the overflow flag.
    set->errorText = static_cast<char*>(ArenaAlloc16(cursor, end, kGizmoSetErrorTextSize));
    return set;
}

void Gizmos_DestroySet(GizmoSet* set) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    // Runs before the entries are checked, so the targets are dropped even when there is no set.
    TorpedoPacket_DropGizmoTargets();
    if (!entries)
        return;
    CharObjects_ClearGizmoFlags();
    // Members are put back while all managers still exist; inside the loop below, some of them
    // would already be gone.
    ComplexGizmos_ReleaseMembers(set);
    for (int32_t k = 0; k < count; ++k) {
        if (GizmoManager* m = entries[k].manager)
            delete m;
        entries[k].manager = nullptr;
    }
}

void Gizmos_RecreateManagers(WorldInfo* world, GizmoSet* set) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    if (!entries)
        return;
    ComplexGizmos_ReleaseMembers(set);
    for (int32_t k = 0; k < count; ++k) {
        GizmoKindEntry& entry = entries[k];
        // Only kinds that have a manager now are rebuilt. One whose createManager answered null
        // earlier is not tried again here.
        if (!entry.manager)
            continue;
        delete entry.manager;  // leaves the listeners it joined
        // Cleared before the new one is made, so a kind whose createManager is absent or answers
        // null is left without a manager instead of with a deleted one.
        entry.manager = nullptr;
        const GizmoTypeCallbacks* cb = KindSet_callbacks(entry);
        if (cb && cb->createManager) {
            entry.manager = cb->createManager(world);
            if (entry.manager)
                KindSet_adopt(set, k, world, entry.manager);
        }
    }
    // Comes after the loop so that the lists are refreshed with the new managers in place.
    Level_RefreshSfxLists(world);
}

// ---- Light-weight records ----

GIZMO* Gizmos_AddLightRecord(GizmoSet* set, int32_t kind, const char* typeName, void* data) {
    GizmoKindEntry* entry = KindSet_find(set, kind, typeName);
    // The count is also the index of the next free slot: with a capacity of 4, counts 0 to 3 give
    // a record and 4 gives null. The array never grows.
    if (!entry || !entry->records || entry->recordCount < 0 ||
        entry->recordCount >= entry->recordCapacity)
        return nullptr;
    GIZMO* record = &entry->records[entry->recordCount];
    if (data)
        record->handle = data;
    // The index is worked out from the entry's position, because the kind argument may not hold it
    // when the entry was found by name.
    record->kindIndex = uint8_t(entry - set->kinds);
    record->classFlag = 0;
    entry->recordCount++;
    return record;
}

int32_t Gizmos_ClearLightRecords(GizmoSet* set, int32_t kind, const char* typeName) {
    // KindSet_find prefers a name over an index, so the name is held back unless kind is -1. This
    // is the reverse of Gizmos_AddLightRecord, where a given name always wins.
    GizmoKindEntry* entry = KindSet_find(set, kind, kind == -1 ? typeName : nullptr);
    if (!entry)
        return 0;
    entry->recordCount = 0;
    KindSet_resetRecords(entry->records, entry->recordCapacity);
    return 1;
}

void Gizmos_RebuildLightRecords(GizmoSet* set, GIZFLOW* flow, WorldInfo* world) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    if (!entries)
        return;
    for (int32_t k = 0; k < count; ++k) {
        GizmoKindEntry& entry = entries[k];
        // The count goes back to 0 before the callback runs, so records it adds through
        // Gizmos_AddLightRecord fill the array from the first slot instead of following the old
        // ones.
        entry.recordCount = 0;
        KindSet_resetRecords(entry.records, entry.recordCapacity);
        const GizmoTypeCallbacks* cb = KindSet_callbacks(entry);
        if (cb && cb->registerRecords)
            cb->registerRecords(set, k, world, entry.context);
    }
    // Waits until every kind has registered, since relinking in the middle would search kinds
    // whose records are still empty or old.
    if (flow)
        GizFlow_RelinkGizmos(flow);
}

int32_t Gizmos_RelinkAll(GizmoSet* set, GIZFLOW* flow, WorldInfo*) {
    if (!set || !flow)
        return 0;
    GizFlow_RelinkGizmos(flow);
    return 1;
}

// ---- Error text ----

void Gizmos_ClearErrorText(GizmoSet* set) {
    if (!GizmoTypes_Registry || !set)
        return;
    if (set->errorText)
        std::memset(set->errorText, 0, kGizmoSetErrorTextSize);
    set->flags &= uint16_t(~(kGizmoSetErrorOverflow | kGizmoSetErrorSecond));
}

void Gizmos_AppendErrorLine(GizmoSet* set, const char* const* pieces, int32_t count) {
    if (!set)
        return;
    // Without a buffer the line is lost, but the flag still tells a reader that something was left
    // out.
    if (!set->errorText) {
        set->flags |= kGizmoSetErrorOverflow;
        return;
    }
    // The line goes in whole or not at all: a cut line would run into the
    // next one.
    const size_t used = strnlen(set->errorText, kGizmoSetErrorTextSize);
    // The lengths are summed before anything is written, so a line that does not fit leaves the
    // text untouched.
    size_t need = 0;
    for (int32_t i = 0; i < count; ++i)
        need += pieces[i] ? std::strlen(pieces[i]) : 0;
    // The >= keeps one byte for the terminator: with 10 bytes left after the current text, a line
    // of 9 characters fits and one of 10 is refused.
    if (used + need >= size_t(kGizmoSetErrorTextSize)) {
        set->flags |= kGizmoSetErrorOverflow;
        return;
    }
    char* at = set->errorText + used;
    for (int32_t i = 0; i < count; ++i) {
        if (!pieces[i])
            continue;
        const size_t n = std::strlen(pieces[i]);
        std::memcpy(at, pieces[i], n);
        at += n;
    }
    *at = '\0';
}

int32_t Gizmos_FindSpecial(QoScene* scene, QoHSpecial* handle, const char* name, int32_t /*word*/,
                           GizmoSet* set, const char* textA, const char* textB) {
    // A null scene, handle or name counts as not found and goes on to the error line like a failed
    // search.
    if (scene && handle && name && QoSpecialFind(scene, handle, name))
        return 1;
    // The miss is reported only while kGizmoSetLoading is set; at other times a failed search just
    // answers 0.
    if (!GizmoTypes_Registry || !set || !set->errorText || !(set->flags & kGizmoSetLoading))
        return 0;
    // The tabs are tied to their text, so an absent text leaves no empty column: "door" with textA
    // "lift" and no textB gives "door\t\tlift\n".
    const char* pieces[] = {name ? name : "",    textA ? "\t\t" : "", textA ? textA : "",
                            textB ? "\t\t" : "", textB ? textB : "",  "\n"};
    Gizmos_AppendErrorLine(set, pieces, int32_t(sizeof pieces / sizeof pieces[0]));
    return 0;
}

// ---- Dispatch ----

void Gizmos_ResetForLoad(GizmoSet* set, WorldInfo* world) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    // The targets are dropped before any kind resets, and also when the set has no entries.
    TorpedoPacket_DropGizmoTargets();
    for (int32_t k = 0; k < count; ++k) {
        const GizmoTypeCallbacks* cb = KindSet_callbacks(entries[k]);
        if (entries[k].manager)
            entries[k].manager->ResetForLoad(world);
        else if (cb && cb->resetForLoad)
            cb->resetForLoad(world, entries[k].context);
    }
}

void Gizmos_PostLoad(GizmoSet* set, WorldInfo* world) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    for (int32_t k = 0; k < count; ++k) {
        const GizmoTypeCallbacks* cb = KindSet_callbacks(entries[k]);
        if (GizmoManager* m = entries[k].manager) {
            // Attachments are resolved directly after this kind's own PostLoad, so kinds later in
            // the registry have not had theirs yet when ResolveAttachment runs.
            m->PostLoad(world);
            // The final link: attachments to characters named in the file.
            for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
                g->ResolveAttachment(world);
        } else if (cb && cb->postLoad) {
            cb->postLoad(world, entries[k].context);
        }
    }
}

void Gizmos_Update(GizmoSet* set, WorldInfo* world, float dt) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    for (int32_t k = 0; k < count; ++k) {
        // A manager shuts out the registry callback even if its own Update does nothing, so a
        // kind's frame work belongs in one place or the other.
        if (entries[k].manager)
            entries[k].manager->Update(world, dt);
        else if (entries[k].record && entries[k].record->callbacks.update)
            entries[k].record->callbacks.update(world, entries[k].context, dt);
    }
}

// A separate pass over the kinds, so work that needs every kind's Update finished can go here if
// the caller runs it after Gizmos_Update.
void Gizmos_PostUpdate(GizmoSet* set, WorldInfo* world, float dt) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    for (int32_t k = 0; k < count; ++k) {
        if (entries[k].manager)
            entries[k].manager->PostUpdate(world, dt);
        else if (entries[k].record && entries[k].record->callbacks.postUpdate)
            entries[k].record->callbacks.postUpdate(world, entries[k].context, dt);
    }
}

void Gizmos_Draw(GizmoSet* set, WorldInfo* world, float dt) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    for (int32_t k = 0; k < count; ++k) {
        const GizmoTypeCallbacks* cb = KindSet_callbacks(entries[k]);
        if (entries[k].manager)
            entries[k].manager->Draw(world, dt);
        else if (cb && cb->draw)
            cb->draw(world, entries[k].context, dt);
    }
}

void Gizmos_DrawOverlay(GizmoSet* set, void* target, float dt) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    for (int32_t k = 0; k < count; ++k) {
        const GizmoTypeCallbacks* cb = KindSet_callbacks(entries[k]);
        if (entries[k].manager)
            entries[k].manager->DrawOverlay(target, dt);
        else if (cb && cb->drawOverlay)
            cb->drawOverlay(target, entries[k].context, dt);
    }
}

void Gizmos_CollectSounds(GizmoSet* set, WorldInfo* world, int32_t* list, int32_t* count,
                          int32_t max) {
    int32_t kinds = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &kinds);
    // All kinds share the same list, count and max, so each one continues from the count the kinds
    // before it left.
    for (int32_t k = 0; k < kinds; ++k) {
        const GizmoTypeCallbacks* cb = KindSet_callbacks(entries[k]);
        if (entries[k].manager)
            entries[k].manager->CollectSounds(world, list, count, max);
        else if (cb && cb->collectSounds)
            cb->collectSounds(world, entries[k].context, list, count, max);
    }
}

int32_t Gizmos_OnObjectHit(GizmoSet* set, WorldInfo* world, void* hit, void* extra) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    for (int32_t k = 0; k < count; ++k) {
        const GizmoTypeCallbacks* cb = KindSet_callbacks(entries[k]);
        int32_t taken = 0;
        if (entries[k].manager)
            taken = entries[k].manager->OnObjectHit(world, hit, extra);
        else if (cb && cb->objectHit)
            taken = cb->objectHit(world, entries[k].context, hit, extra);
        // Registry order decides who gets a hit: once a kind takes it, later kinds are not asked.
        if (taken)
            return 1;
    }
    return 0;
}

void Gizmos_LevelStart(GizmoSet* set, WorldInfo* world) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    // There is no callback fallback here, so kinds without a manager are passed over.
    for (int32_t k = 0; k < count; ++k)
        if (entries[k].manager)
            entries[k].manager->OnLevelStart(world);
}

void Gizmos_LevelEnd(GizmoSet* set, int32_t arg) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(set, &count);
    for (int32_t k = 0; k < count; ++k)
        if (entries[k].manager)
            entries[k].manager->OnLevelEnd(arg);
}

void Gizmos_AfterLevelLoad(WorldInfo* world) {
    int32_t count = 0;
    GizmoKindEntry* entries = KindSet_entries(world ? world->gizmos : nullptr, &count);
    for (int32_t k = 0; k < count; ++k)
        if (entries[k].manager)
            entries[k].manager->AfterLevelLoad(world);
}

// ---- Every class gizmo ----

void Gizmos_SetLayer(WorldInfo* world) {
    if (!GizmoTypes_Registry || !world || !world->gizmos)
        return;
    const int32_t layer = world->levelLayer;
    // The level's specials are set before the gizmos, so where a gizmo's SetLayer touches the same
    // special, the gizmo has the last word.
    for (int32_t i = 0; world->specials && i < world->specialCount; ++i)
        if (QoSpecialExists(&world->specials[i].handle))
            QoSpecialSetLayer(&world->specials[i].handle, layer);
    KindSet_eachGizmo(world->gizmos, [layer](GizmoBase* g) { g->SetLayer(layer, 0); });
    // A second pass, so that every gizmo has had the level's layer before raised ones are put
    // back. With level layer 2, a gizmo that reports 3 gets SetLayer(3, 1), and one that reports 2
    // or less is left alone.
    KindSet_eachGizmo(world->gizmos, [layer](GizmoBase* g) {
        if (g->GetLayer() > layer)
            g->SetLayer(g->GetLayer(), 1);
    });
}

void Gizmos_SetCollisionGroup(GizmoSet* set) {
    KindSet_eachGizmo(set, [](GizmoBase* g) { g->SetCollisionGroup(kGizmoCollisionGroup); });
}

void Gizmos_ResetModes(GizmoSet* set) {
    KindSet_eachGizmo(set, [](GizmoBase* g) { g->SetMode(0); });
}

void Gizmos_SetHiddenByCutscene(GizmoSet* set, int32_t on) {
    // Any non-zero value counts as on. The hide value and the flag are set together, so a gizmo
    // does not end up with only one of them.
    KindSet_eachGizmo(set, [on](GizmoBase* g) {
        g->SetHiddenByCutscene(on ? kCutsceneHideValue : 0);
        g->SetCutsceneHiddenFlag(on != 0);
    });
}

void Gizmos_RefreshGroups(WorldInfo* world) {
    if (!GizmoTypes_Registry || !world)
        return;
    // A set without that kind or its manager gives null here, and the loop then does nothing.
    GizmoManager* groups = Gizmos_GetManager(world->gizmos, GizmoTypes_FindByName("GizmoGroup"));
    for (GizmoBase* g = groups ? groups->gizmos.Head() : nullptr; g; g = g->Next())
        GizmoGroup_Refresh(g);
}

GizmoManager* Gizmos_GetManager(const GizmoSet* set, int32_t typeIndex) {
    GizmoKindEntry* entry = Gizmos_GetEntry(set, typeIndex);
    return entry ? entry->manager : nullptr;
}

GizmoKindEntry* Gizmos_GetEntry(const GizmoSet* set, int32_t kind) {
    // Unlike KindSet_entries this does not look at the registry, only at the set. With 5 kinds,
    // indices 0 to 4 are valid, while -1 and 5 give null.
    if (!set || !set->kinds || kind < 0 || kind >= set->kindCount)
        return nullptr;
    return &set->kinds[kind];
}
