/*
 * Finds keys and flags inside the words of an action line and turns names into gizmos, positions
 * and characters. The LevelArg functions copy nothing: a found value points into the caller's word
 * and lives only as long as that word. The LevelScript functions search the graph or
 * WorldInfo_Current and answer null or false when a name, level or match is missing, so callers
 * must test the result.
 */
#include "game/ai/LBPending.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "game/ai/AIGameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"

const char* LevelArg_Value(const char* word, const char* key, bool skip) {
    if (!word || !key)
        return nullptr;
    const char* at = QoStrIStr(word, key);
    if (!at)
        return nullptr;
    const char* value = at + QoStrLen(key);
    // With the word "Name=Valve" and the key "Name", value stands at "=" and the step gives
    // "Valve".
    if (skip && *value)
        ++value;
    return value;
}

bool LevelArg_IsFlag(const char* word, const char* flag) {
    return word && flag && QoStrICmp(word, flag) == 0;
}

bool LevelArg_HasFlag(const char* word, const char* flag) {
    return word && flag && QoStrIStr(word, flag) != nullptr;
}

bool LevelArg_AnyHasFlag(char** args, int32_t count, const char* flag) {
    for (int32_t i = 0; i < count; ++i)
        if (LevelArg_HasFlag(LevelArg_Word(args, i), flag))
            return true;
    return false;
}

const char* LevelArg_Word(char** args, int32_t i) { return args && args[i] ? args[i] : ""; }

GizmoSet* LevelScript_Gizmos(GIZFLOW* graph) {
    if (graph && graph->gizmoSet)
        return graph->gizmoSet;
    return WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr;
}

GizmoBase* LevelScript_FindGizmo(GIZFLOW* graph, const char* kindName, const char* name) {
    if (!name || !*name)
        return nullptr;
    int32_t kind = -1;
    if (kindName) {
        // An unregistered kind must end the search here, because a negative kind means every kind
        // in the code below.
        kind = GizmoTypes_FindByName(kindName);
        if (kind < 0)
            return nullptr;
    }
    // A member with the right name but another kind is passed over, and the search goes on in the
    // whole set.
    if (graph && graph->owner) {
        GizmoBase* member = graph->owner->FindMemberByName(name);
        if (member && (kind < 0 || member->kindIndex == kind))
            return member;
    }
    GizmoSet* set = LevelScript_Gizmos(graph);
    return set ? Gizmos_FindObjectByName(set, kind, name) : nullptr;
}

bool LevelScript_FindSpecialPosition(GIZFLOW*, const char* name, QoVec* out) {
    WorldInfo* world = WorldInfo_Current;
    if (!name || !*name || !world || !world->levelScene)
        return false;
    QoHSpecial handle = {};
    QoSpecialFind(world->levelScene, &handle, name);
    if (!QoSpecialExists(&handle))
        return false;
    // The fourth row of the matrix holds the translation, so only its first three numbers are
    // read.
    const QoMtx* m = QoSpecialGetMtx(&handle);
    if (!m)
        return false;
    *out = {m->m[3][0], m->m[3][1], m->m[3][2]};
    return true;
}

GameObject* LevelScript_FindChar(const char* name) {
    WorldInfo* world = WorldInfo_Current;
    if (!name || !*name || !world || !world->aiSys)
        return nullptr;
    return AISys_FindCharByName(world->aiSys, name);
}
