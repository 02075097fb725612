#include "game/characters/CharModels.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysStrings.h"
#include "game/characters/CharTypes.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

constinit CharModelTable* g_charModelTable = nullptr;
constinit std::atomic<int32_t> g_charModelsAbort = 0;
constinit const char* const* g_charAnimNames = nullptr;
constinit const int32_t* g_charAnimValues = nullptr;
constinit CharModelsLoadObserver g_charModelsLoadObserver = nullptr;

uintptr_t CharModels_align(uintptr_t at, uintptr_t alignment) {
    return (at + alignment - 1) & ~(alignment - 1);
}

CharModelTable* CharModels_table(CharModelTable* table) { return table ? table : g_charModelTable; }

CharTypeInfo* CharModels_type(const CharModelTable* table, int32_t typeId) {
    if (!table || !table->types || typeId < 0 || typeId >= table->typeCount)
        return nullptr;
    return &table->types[typeId];
}

bool CharModels_has(const CharModelTable* table, int32_t typeId) {
    return CharModels_Get(table, typeId) != nullptr;
}

// The animation sets of the streaming requests not loaded yet, each once, in
// ascending archive order.
std::vector<CharAnimSet*> CharModels_collectSets(const CharModelTable* table,
                                                 const CharModelRequest* requests,
                                                 uint32_t groupMask) {
    std::vector<CharAnimSet*> sets;
    for (const CharModelRequest* r = requests; r->typeId != -1; ++r) {
        const CharTypeInfo* type = CharModels_type(table, r->typeId);
        if (!r->streaming || (r->groups & groupMask) || !type || !type->definition ||
            CharModels_has(g_charModelTable, r->typeId))
            continue;
        for (CharAnimSetRef* ref = type->definition->animSetRefs.Head(); ref; ref = ref->Next()) {
            CharAnimSet* set = ref->LoadedSet();
            if (set && set->useCount <= 0 && std::find(sets.begin(), sets.end(), set) == sets.end())
                sets.push_back(set);
        }
    }
    std::stable_sort(sets.begin(), sets.end(), [](const CharAnimSet* a, const CharAnimSet* b) {
        return a->pakLocator < b->pakLocator;
    });
    return sets;
}

// Sets the marks of the tier and the ones above it to the model count.
void CharModels_setMarks(CharModelTable* table, int32_t tier) {
    const int32_t n = table->modelCount;
    if (tier <= 0)
        table->permanentMark = n;
    if (tier <= 1)
        table->areaMark = n;
    if (tier <= 2)
        table->levelMark = n;
    table->endMark = n;
}

}  // namespace

CharModelTable* APICharacterSysInit(uintptr_t* cursor, uintptr_t end, int32_t typeCount,
                                    int32_t modelCapacity, int32_t animIdCount, CharTypeInfo* types,
                                    CharModelCallback callback) {
    if (!cursor || typeCount < 0 || modelCapacity < 0 || animIdCount < 0)
        return nullptr;
    const uintptr_t header = CharModels_align(*cursor, 16);
    const uintptr_t models = CharModels_align(header + sizeof(CharModelTable), alignof(CharModel));
    const uintptr_t slots =
        CharModels_align(models + uintptr_t(modelCapacity) * sizeof(CharModel), 4);
    const uintptr_t after = slots + uintptr_t(typeCount) * sizeof(int16_t);
    if (header < *cursor || after < header || after > end)
        return nullptr;
    auto* table = new (reinterpret_cast<void*>(header)) CharModelTable{};
    table->typeCount = typeCount;
    table->modelCapacity = modelCapacity;
    table->animIdCount = animIdCount;
    table->models = reinterpret_cast<CharModel*>(models);
    for (int32_t i = 0; i < modelCapacity; ++i)
        table->models[i] = CharModel{};
    table->slotOfType = reinterpret_cast<int16_t*>(slots);
    std::fill_n(table->slotOfType, typeCount, int16_t(-1));
    table->types = types;
    table->callback = callback;
    *cursor = after;
    g_charModelTable = table;
    return table;
}

CharModelTable* CharModels_GetGlobal() { return g_charModelTable; }

int32_t APILoadCharacterModels(CharModelTable* table, const CharModelRequest* requests,
                               int32_t tier, uintptr_t* cursor, int32_t budget, int32_t streaming,
                               int32_t extraFlag, uint32_t groupMask, const uint8_t* abortByte) {
    table = CharModels_table(table);
    if (!table || tier < 0 || tier > 3)
        return 0;
    CharSysLockScope lock;
    uintptr_t ownCursor = 0;
    if (!cursor)
        cursor = &ownCursor;
    const uintptr_t start = *cursor;
    static const CharModelRequest kNone = {-1, 0, 0};
    if (!requests)
        requests = &kNone;

    std::vector<CharAnimSet*> sets;
    if (streaming && QoFileGetPackedNames())
        sets = CharModels_collectSets(table, requests, groupMask);
    for (CharAnimSet* set : sets) {
        if (g_charModelsLoadObserver)
            g_charModelsLoadObserver(nullptr, set);
        set->Load();
    }

    int32_t result = 1;
    ResourceEntryPtr texturePak;
    bool pakTaken = false;
    for (const CharModelRequest* r = requests; r->typeId != -1; ++r) {
        CharTypeInfo* type = CharModels_type(table, r->typeId);
        if ((r->groups & groupMask) || !type || !type->definition ||
            CharModels_has(g_charModelTable, r->typeId) || CharModels_has(table, r->typeId))
            continue;
        CharDef* def = type->definition;
        if (!pakTaken) {
            pakTaken = true;
            const char* pak = CharSysGetTexturePak();
            if (pak && pak[0] && def->cache) {
                ResourceKey key;
                key.Init(pak, nullptr, kResourcePakFile, def->cache, 0);
                ResourceCache::Acquire(texturePak, key, false);
            }
        }
        const uintptr_t before = *cursor;
        const bool withSets = streaming && r->streaming;
        def->AddHold(withSets);
        if (g_charModelsLoadObserver)
            g_charModelsLoadObserver(def, nullptr);
        const bool hasScene = def->model.GetCharacterModel() != nullptr;
        const bool full = hasScene && table->modelCount >= table->modelCapacity;
        if (int64_t(*cursor) - int64_t(start) > int64_t(budget) || g_charModelsAbort.load() ||
            full) {
            def->ReleaseHold(false);
            *cursor = before;
            result = 0;
            break;
        }
        if (hasScene) {
            CharModel& m = table->models[table->modelCount];
            m.typeId = r->typeId;
            m.flags =
                uint8_t((m.flags & 0xF0) | kCharModelLoaded | (withSets ? kCharModelStreamed : 0) |
                        (extraFlag ? kCharModelExtra : 0));
            m.definition = def;
            // Published once complete: the count, then the type's slot, so
            // that CharModels_Get on another thread sees the whole model or
            // none of it.
            const int32_t slot = table->modelCount;
            std::atomic_ref<int32_t>(table->modelCount).store(slot + 1, std::memory_order_release);
            std::atomic_ref<int16_t>(table->slotOfType[r->typeId])
                .store(int16_t(slot), std::memory_order_release);
            if (tier == 0)
                type->kindFlags |= kCharTypeLoadedPermanent;
        } else {
            def->ReleaseHold(false);  // no slot holds it: its use would never be given back
        }
        if (abortByte && *abortByte)
            break;
    }
    CharModels_setMarks(table, tier);
    for (CharAnimSet* set : sets)
        set->Unload(false);
    return result;
}

void CharModels_Unload(CharModelTable* table, int32_t tier) {
    table = CharModels_table(table);
    if (!table || tier < 0 || tier > 3)
        return;
    CharSysLockScope lock;
    const int32_t marks[4] = {0, table->permanentMark, table->areaMark, table->levelMark};
    const int32_t mark = std::max(marks[tier], 0);
    while (table->modelCount > mark) {
        CharModel& m = table->models[table->modelCount - 1];
        if (m.typeId >= 0 && m.typeId < table->typeCount)
            std::atomic_ref<int16_t>(table->slotOfType[m.typeId])
                .store(-1, std::memory_order_release);
        std::atomic_ref<int32_t>(table->modelCount)
            .store(table->modelCount - 1, std::memory_order_release);
        if (m.definition)
            m.definition->ReleaseHold(false);
    }
    CharModels_setMarks(table, tier);
}

CharModel* CharModels_Get(const CharModelTable* table, int32_t typeId) {
    if (!table)
        table = g_charModelTable;
    if (!table || !table->slotOfType || typeId < 0 || typeId >= table->typeCount)
        return nullptr;
    // A model load on the job thread publishes with release stores.
    const int32_t slot =
        std::atomic_ref<int16_t>(table->slotOfType[typeId]).load(std::memory_order_acquire);
    const int32_t count = std::atomic_ref<int32_t>(const_cast<int32_t&>(table->modelCount))
                              .load(std::memory_order_acquire);
    if (slot < 0 || slot >= count)
        return nullptr;
    return &table->models[slot];
}

CharModel* CharModels_GetLevelFirst(const CharModelTable* level, int32_t typeId) {
    CharModel* model = level ? CharModels_Get(level, typeId) : nullptr;
    return model ? model : CharModels_Get(nullptr, typeId);
}

void CharModels_SetAbort(int32_t flag) { g_charModelsAbort.store(flag); }

bool CharModel_HasLocator(const CharModel* model, int32_t locator) {
    if (!model || !model->definition || locator < 0 || locator > 255)
        return false;
    return QoSceneFindLocator(model->definition->model.GetCharacterModel(), uint8_t(locator));
}

void CharAnimNames_Set(const char* const* names, const int32_t* values) {
    g_charAnimNames = names;
    g_charAnimValues = values;
}

namespace {

bool CharAnimNames_inRange(int32_t animId) {
    const int32_t count = g_charModelTable ? g_charModelTable->animIdCount : kCharAnimIdCount;
    return animId >= 0 && animId < count;
}

}  // namespace

const char* CharAnimNames_GetName(int32_t animId) {
    if (!g_charAnimNames || !CharAnimNames_inRange(animId) || !g_charAnimNames[animId])
        return "?";
    return g_charAnimNames[animId];
}

int32_t CharAnimNames_GetValue(int32_t animId) {
    if (!g_charAnimValues || !CharAnimNames_inRange(animId))
        return 0;
    return g_charAnimValues[animId];
}

int32_t CharIdList_Find(const CharIdPair* list, int32_t typeId, int32_t* position) {
    int32_t at = -1;
    if (list && typeId != -1)
        for (int32_t i = 0; list[i].typeId != -1; ++i)
            if (list[i].typeId == typeId) {
                at = i;
                break;
            }
    if (position)
        *position = at;
    return at >= 0 ? 1 : 0;
}

void CharModelsResetForTests() {
    g_charModelTable = nullptr;
    g_charModelsAbort.store(0);
    g_charAnimNames = nullptr;
    g_charAnimValues = nullptr;
    g_charModelsLoadObserver = nullptr;
}

void CharModelsSetLoadObserverForTests(CharModelsLoadObserver observer) {
    g_charModelsLoadObserver = observer;
}
