/*
 * Turns a list of describe functions into one arena-held table whose positions are the kind
 * indexes, then answers look-ups by index or name from it. Registration runs once; later calls get
 * the same table back. The managers reach the names through hooks that go through the same
 * bounds-checked look-up as other callers, so a bad index gives null there too.
 */
#include "game/gizmos/GizTypes.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "game/gizmos/gizmomanager.h"
#include "game/maths/gameprobe.h"

namespace {

int32_t GizTypesGetOutput(GIZMO*, int32_t, int32_t) { return 0; }
const char* GizTypesGetOutputName(GIZMO*, int32_t) { return "default"; }
int32_t GizTypesGetOutputCount(GIZMO*) { return 1; }

constexpr GizmoTypeCallbacks GizTypesDefaultCallbacks() {
    GizmoTypeCallbacks c{};
    c.getOutput = GizTypesGetOutput;
    c.getOutputName = GizTypesGetOutputName;
    c.getOutputCount = GizTypesGetOutputCount;
    return c;
}

const void* GizTypesRecordHook(int32_t kind) { return GizmoTypes_Get(kind); }
const char* GizTypesLabelHook(int32_t kind) {
    const GizmoTypeRecord* record = GizmoTypes_Get(kind);
    return record ? record->label : nullptr;
}
const char* GizTypesNameHook(int32_t kind) {
    const GizmoTypeRecord* record = GizmoTypes_Get(kind);
    return record ? record->typeName : nullptr;
}

}  // namespace

// Constant-initialised, so it is ready before any run-time initialiser can copy it.
constinit const GizmoTypeDesc GizmoType_Defaults = {nullptr, nullptr, -1,
                                                    GizTypesDefaultCallbacks()};

constinit GizmoTypeRegistry* GizmoTypes_Registry = nullptr;

GizmoTypeRegistry* GizmoTypes_Register(uintptr_t* cursor, uintptr_t* end,
                                       const GizmoTypeEntry* list, int32_t word) {
    if (GizmoTypes_Registry)
        return GizmoTypes_Registry;
    if (!list || !list[0].describe)
        return nullptr;
    int32_t count = 0;
    while (list[count].describe) {
        // Counting comes before any allocation, so a refused list leaves the arena untouched: 64
        // kinds pass, while a 65th makes count 65 and returns null.
        if (++count > kGizTypeMaxKinds) {
            QO_WARNING("gizmo kinds: the list holds more than %d kinds; none registered",
                       kGizTypeMaxKinds);
            return nullptr;
        }
    }

    auto* registry = static_cast<GizmoTypeRegistry*>(
        ArenaAlloc16(cursor, end, uint32_t(sizeof(GizmoTypeRegistry))));
    if (!registry)
        return nullptr;
    registry->callerWord = word;
    // Published before the records are allocated, so if that fails the registry stays in place and
    // a later call returns it without trying again.
    GizmoTypes_Registry = registry;
    Gizmo_TypeNameHooks = {GizTypesRecordHook, GizTypesLabelHook, GizTypesNameHook};
    auto* kinds = static_cast<GizmoTypeRecord*>(
        ArenaAlloc16(cursor, end, uint32_t(sizeof(GizmoTypeRecord) * uint32_t(count))));
    if (!kinds) {
        QO_WARNING("gizmo kinds: no room for %d kinds", count);
        return registry;
    }
    registry->kinds = kinds;
    // From here look-ups accept every index below count, but records fill one by one: a describe
    // function that asks for a later kind finds it not yet filled.
    registry->count = count;

    for (int32_t j = 0; j < count; ++j) {
        // A fresh descriptor for each kind keeps one kind's callbacks from leaking into the next.
        GizmoTypeDesc desc{};
        list[j].describe(j, &desc);
        GizmoTypeRecord& record = kinds[j];
        // Names are copied as text and cut to the field, so the descriptor's strings need not
        // outlive this loop.
        QoStrNCpy(record.typeName, desc.typeName, kGizTypeNameChars);
        if (list[j].label)
            QoStrNCpy(record.label, list[j].label, kGizTypeNameChars);
        QoStrNCpy(record.prefix, desc.prefix, kGizTypePrefixChars);
        record.word = desc.word;
        record.callbacks = desc.callbacks;
    }
    return registry;
}

const GizmoTypeRecord* GizmoTypes_Get(int32_t kind) {
    const GizmoTypeRegistry* registry = GizmoTypes_Registry;
    if (!registry || kind < 0 || kind >= registry->count)
        return nullptr;
    return &registry->kinds[kind];
}

int32_t GizmoTypes_Count() { return GizmoTypes_Registry ? GizmoTypes_Registry->count : 0; }

int32_t GizmoTypes_FindByName(const char* typeName) {
    const GizmoTypeRegistry* registry = GizmoTypes_Registry;
    if (!registry || !typeName)
        return -1;
    // When two kinds share a name, the lower index wins.
    for (int32_t i = 0; i < registry->count; ++i)
        if (QoStrICmp(registry->kinds[i].typeName, typeName) == 0)
            return i;
    return -1;
}

int32_t GizmoKinds_IndexByName(const char* name) { return GizmoTypes_FindByName(name); }

int32_t GizmoTypes_HasClassProgress(int32_t kind) {
    const GizmoTypeRecord* record = GizmoTypes_Get(kind);
    // An index out of range answers 0, the same as a kind with its own progress block.
    return record && !record->callbacks.progressBlock ? 1 : 0;
}

void GizmoTypes_ResetForTests() {
    GizmoTypes_Registry = nullptr;
    Gizmo_TypeNameHooks = {};
}
