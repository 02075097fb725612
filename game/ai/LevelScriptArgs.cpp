/*
 * Reads the argument words of level-script actions and turns the names in them into objects of the
 * level. The key readers rest on a case-insensitive substring search and return pointers into the
 * caller's words, so a value lives no longer than its word; the flag tests compare either a whole
 * word or a part of one. The lookups by name accept a null or empty name and find nothing for it,
 * which lets an action pass on the result of a key search unchecked. Gizmos and specials belonging
 * to the graph's owner are preferred over others of the same name.
 */
#include "game/ai/LevelScriptArgs.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "game/ai/AIGameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"

// The key may stand anywhere in the word, so name also matches inside char_name=Bob and gives Bob.
// Both name and name= read Door1 from name=Door1. A word that ends with its key gives an empty
// string, not null.
const char* LevelScriptArgs_Value(const char* word, const char* key) {
    if (!word || !key || !key[0])
        return nullptr;
    const char* at = QoStrIStr(word, key);
    if (!at)
        return nullptr;
    const int32_t length = QoStrLen(key);
    const char* value = at + length;
    // A key without "=" skips the one character after it, never the end.
    if (key[length - 1] != '=' && *value)
        ++value;
    return value;
}

int32_t LevelScriptArgs_FirstKey(const char* word, const char* const* keys, int32_t keyCount,
                                 const char** value) {
    int32_t best = -1;
    const char* bestAt = nullptr;
    for (int32_t k = 0; word && keys && k < keyCount; ++k) {
        const char* at = keys[k] && keys[k][0] ? QoStrIStr(word, keys[k]) : nullptr;
        if (!at)
            continue;
        // The key found earliest in the word wins, and at the same place the longer one: in
        // transClipId=4, transClipId= at 0 beats clipId= at 5.
        if (best < 0 || at < bestAt || (at == bestAt && QoStrLen(keys[k]) > QoStrLen(keys[best]))) {
            best = k;
            bestAt = at;
        }
    }
    if (value)
        *value = best >= 0 ? LevelScriptArgs_Value(bestAt, keys[best]) : nullptr;
    return best;
}

const char* LevelScriptArgs_Find(char* const* args, int32_t count, const char* key) {
    const char* found = nullptr;
    for (int32_t i = 0; args && i < count; ++i)
        if (const char* value = LevelScriptArgs_Value(args[i], key))
            found = value;
    return found;
}

// The index is not checked against a count, so i must be within the argument list.
const char* LevelScriptArgs_Word(char* const* args, int32_t i) {
    return args && args[i] ? args[i] : "";
}

bool LevelScriptArgs_IsWord(const char* word, const char* flag) {
    return word && flag && QoStrICmp(word, flag) == 0;
}

bool LevelScriptArgs_WordHas(const char* word, const char* flag) {
    return word && flag && QoStrIStr(word, flag) != nullptr;
}

bool LevelScriptArgs_HasWord(char* const* args, int32_t count, const char* flag) {
    for (int32_t i = 0; args && i < count; ++i)
        if (LevelScriptArgs_IsWord(args[i], flag))
            return true;
    return false;
}

bool LevelScriptArgs_LastOf(char* const* args, int32_t count, const char* on, const char* off,
                            bool fallback) {
    bool result = fallback;
    for (int32_t i = 0; args && i < count; ++i) {
        if (LevelScriptArgs_IsWord(args[i], on))
            result = true;
        else if (LevelScriptArgs_IsWord(args[i], off))
            result = false;
    }
    return result;
}

bool LevelScriptArgs_HasSubstring(char* const* args, int32_t count, const char* flag) {
    for (int32_t i = 0; args && i < count; ++i)
        if (LevelScriptArgs_WordHas(args[i], flag))
            return true;
    return false;
}

void LevelScriptArgs_Copy(char* out, int32_t size, const char* value) {
    if (out && size > 0)
        QoStrNCpy(out, value ? value : "", size);
}

GizmoSet* LevelScript_GizmoSet(GIZFLOW* graph) {
    if (graph && graph->gizmoSet)
        return graph->gizmoSet;
    return WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr;
}

GizmoBase* LevelScript_FindGizmo(GIZFLOW* graph, const char* kindName, const char* name,
                                 bool anyKindFallback) {
    if (!name || !name[0])
        return nullptr;
    int32_t kind = kindName ? GizmoTypes_FindByName(kindName) : -1;
    if (kind < 0 && !anyKindFallback)
        return nullptr;
    // The owner's members come first, so a name used in several places means the owner's own part.
    // A member of the wrong kind is passed over and the whole set is searched.
    if (graph && graph->owner)
        if (GizmoBase* member = graph->owner->FindMemberByName(name))
            if (kind < 0 || member->kindIndex == kind)
                return member;
    return Gizmos_FindObjectByName(LevelScript_GizmoSet(graph), kind, name);
}

ZuboSpecial* LevelScript_FindSpecial(GIZFLOW* graph, const char* name) {
    WorldInfo* world = WorldInfo_Current;
    if (!name || !name[0] || !world || !world->specialList)
        return nullptr;
    const ZuboSpecialList* list = static_cast<const ZuboSpecialList*>(world->specialList);
    if (graph && graph->owner) {
        const void* owner = graph->owner;
        const void* root = graph->owner->GetRootTemplate();
        for (ZuboSpecial* s = list->Head(); s; s = s->Next()) {
            const char* own = s->GetName();
            // The null test on root matters: without it an owner that has no root template would
            // match specials whose ownerRecord is null.
            if ((s->ownerRecord == owner || (root && s->ownerRecord == root)) && own &&
                QoStrICmp(own, name) == 0)
                return s;
        }
    }
    return list->FindByName(name);
}

bool LevelScript_FindSpecialPosition(GIZFLOW*, const char* name, QoVec* out) {
    WorldInfo* world = WorldInfo_Current;
    if (!name || !*name || !world || !world->levelScene)
        return false;
    QoHSpecial handle = {};
    QoSpecialFind(world->levelScene, &handle, name);
    return Special_GetPosition(&handle, out);
}

GameObject* LevelScript_FindChar(const char* name) {
    WorldInfo* world = WorldInfo_Current;
    if (!name || !*name || !world || !world->aiSys)
        return nullptr;
    return AISys_FindCharByName(world->aiSys, name);
}
