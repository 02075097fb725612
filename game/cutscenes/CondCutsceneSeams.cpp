/*
 * Finds a named cutscene and reports the playing and queued ones from variables shared by the
 * whole file. CondCutsceneSetForTests fills them all at once; while no entry array is set, name
 * lookups go to the level's own list instead. The reset puts back nulls and zero counts.
 */
#include "game/cutscenes/CondCutsceneSeams.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "game/cutscenes/CutsceneList.h"

#include <cstring>

namespace {

CutsceneInst* const* g_entries = nullptr;
int32_t g_entryCount = 0;
const CutsceneInst* g_playing = nullptr;
const CutsceneInst* const* g_queued = nullptr;
int32_t g_queuedCount = 0;

}  // namespace

CutsceneInst* Cutscene_FindInstance(void* list, const char* name) {
    if (!list || !name)
        return nullptr;
    if (!g_entries) {
        const CutsceneRecord* r = Cutscene_FindByName(static_cast<const CutsceneList*>(list), name);
        return r ? r->inst : nullptr;
    }
    for (int32_t i = 0; i < g_entryCount; ++i) {
        CutsceneInst* entry = g_entries[i];
        if (!entry)
            continue;
        // The name field need not be terminated.
        char own[sizeof entry->name + 1] = {};
        // own is one byte longer than the field and starts zeroed, so a name that fills the field
        // still ends in a null.
        std::memcpy(own, entry->name, sizeof entry->name);
        if (QoStrICmp(own, name) == 0)
            return entry;
    }
    return nullptr;
}

const CutsceneInst* CutsceneQueue_Playing() { return g_playing; }

int32_t CutsceneQueue_Count() { return g_queuedCount; }

const CutsceneInst* CutsceneQueue_At(int32_t index) {
    return index >= 0 && index < g_queuedCount ? g_queued[index] : nullptr;
}

void CondCutsceneSetForTests(CutsceneInst* const* entries, int32_t entryCount,
                             const CutsceneInst* playing, const CutsceneInst* const* queued,
                             int32_t queuedCount) {
    g_entries = entries;
    g_entryCount = entries ? entryCount : 0;
    g_playing = playing;
    g_queued = queued;
    // A null array forces its count to 0, which CutsceneQueue_At relies on before indexing.
    g_queuedCount = queued ? queuedCount : 0;
}

void CondCutsceneSeamsResetForTests() { CondCutsceneSetForTests(nullptr, 0, nullptr, nullptr, 0); }
