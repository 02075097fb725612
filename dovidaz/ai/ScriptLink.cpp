// The AI script lists: the tables, finding scripts and states, setting
// scripts aside, deriving and linking.
#include "dovidaz/ai/AIScript.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AISys.h"

namespace {

// Null until a game registers its table. ScriptLinkFindRow takes a null table as empty, so lookups
// then see just the built-in rows.
constinit const AIScriptConditionDef* g_scriptLinkGameConditions = nullptr;
constinit AIScriptActionDef* g_scriptLinkGameActions = nullptr;
constinit AIScriptList<AIScript> g_scriptLinkGlobal = {};

// Table byte 1 and the row index in the upper 16 bits. The built-in table
// is constant-initialised with its words (table byte 0).
void ScriptLinkNumber(AIScriptActionDef* table, uint32_t tableByte) {
    if (!table)
        return;
    // The row without a name ends the table. The low byte of each word is kept and the rest
    // replaced, so numbering a table again gives the same words: row 3 with low byte 0x05 becomes
    // 0x00030105.
    for (uint32_t i = 0; table[i].name; ++i)
        table[i].word = (table[i].word & 0xFFu) | (tableByte << 8) | (i << 16);
}

template <class Def>
const Def* ScriptLinkFindRow(const Def* table, const char* name) {
    if (!table)
        return nullptr;
    for (const Def* row = table; row->name; ++row)
        if (QoStrICmp(row->name, name) == 0)
            return row;
    return nullptr;
}

}  // namespace

// The pointer is kept and the rows are not copied, so the table has to stay in place as long as
// conditions are looked up or compiled lines point into it.
void AIScript_RegisterGameConditions(const AIScriptConditionDef* table) {
    g_scriptLinkGameConditions = table;
}

// Unlike the condition table this one is written to, since each row gets its number here. A null
// table takes the game's actions out again.
void AIScript_RegisterGameActions(AIScriptActionDef* table) {
    g_scriptLinkGameActions = table;
    ScriptLinkNumber(table, 1);
}

const AIScriptConditionDef* AIScript_FindCondition(const char* name) {
    if (!name)
        return nullptr;
    // The game's rows are searched first, so a game condition with the name of a built-in one
    // takes its place.
    const AIScriptConditionDef* row = ScriptLinkFindRow(g_scriptLinkGameConditions, name);
    return row ? row : ScriptLinkFindRow<AIScriptConditionDef>(g_AIScriptConditions, name);
}

const AIScriptActionDef* AIScript_FindAction(const char* name) {
    if (!name)
        return nullptr;
    const AIScriptActionDef* row =
        ScriptLinkFindRow<AIScriptActionDef>(g_scriptLinkGameActions, name);
    return row ? row : ScriptLinkFindRow<AIScriptActionDef>(g_AIScriptActions, name);
}

AIScriptList<AIScript>* AIScript_GlobalList() { return &g_scriptLinkGlobal; }

namespace {

// The global scripts set aside by AIScript_Unload until
// AIScript_RestoreUnloaded.
constinit AIScriptList<AIScript> g_scriptLinkSetAside = {};

// The first match in list order wins. Scripts without a name are passed over.
AIScript* ScriptLinkByName(const AIScriptList<AIScript>& list, const char* name) {
    for (AIScript* script = list.head; script; script = script->next)
        if (script->name && QoStrICmp(script->name, name) == 0)
            return script;
    return nullptr;
}

}  // namespace

// A level script hides a global one of the same name. With fallBack the result may be a script of
// another name, so a caller that needs exactly the named one passes false, as deriving does.
AIScript* AIScript_Find(AISys* sys, const char* name, bool fallBack, bool searchLevel,
                        bool searchGlobal) {
    AIScript* found = nullptr;
    if (name && sys && searchLevel)
        found = ScriptLinkByName(sys->levelScripts, name);
    if (name && !found && searchGlobal)
        found = ScriptLinkByName(g_scriptLinkGlobal, name);
    // This step depends neither on searchGlobal nor on the name: even a null name yields the
    // global "default" script when there is one.
    if (!found && fallBack)
        found = ScriptLinkByName(g_scriptLinkGlobal, "default");
    return found;
}

AIScriptState* AIScript_FindState(const char* name, AIScript* script) {
    if (!name || !script)
        return nullptr;
    for (AIScriptState* state = script->states.head; state; state = state->next)
        if (state->name && QoStrICmp(state->name, name) == 0)
            return state;
    return nullptr;
}

// "Base" goes to the head whenever it is added. Other states keep the order in which they were
// added.
void AIScript_AddState(AIScript* script, AIScriptState* state) {
    if (QoStrICmp(state->name, "Base") == 0)
        AIScriptList_Prepend(&script->states, state);
    else
        AIScriptList_Append(&script->states, state);
}

// Numbers run through the level scripts and then the global ones not hidden by them. With level
// scripts A and B and global scripts b and C, 0 gives A, 1 gives B, 2 gives C and 3 gives null. A
// script without a name still uses up a number and also gives null.
const char* AIScript_GetName(AISys* sys, int32_t n) {
    if (n < 0)
        return nullptr;
    if (sys)
        for (AIScript* script = sys->levelScripts.head; script; script = script->next)
            if (n-- == 0)
                return script->name;
    for (AIScript* script = g_scriptLinkGlobal.head; script; script = script->next) {
        if (sys && script->name && ScriptLinkByName(sys->levelScripts, script->name))
            continue;  // a level script of that name stands in its place
        if (n-- == 0)
            return script->name;
    }
    return nullptr;
}

namespace {

// The length of the name before its ".scp".
int32_t ScriptLinkStem(const char* name) {
    // "guard.scp" and "guard" both give 5, while ".scp" alone gives 0, which AIScript_Unload takes
    // as no name.
    const char* ext = QoStrIStr(name, ".scp");
    return ext ? int32_t(ext - name) : QoStrLen(name);
}

AIScript* ScriptLinkByStem(const AIScriptList<AIScript>& list, const char* name, int32_t n) {
    // The lengths must agree too, as comparing n characters alone would let "guard" match a script
    // named "guard2".
    for (AIScript* script = list.head; script; script = script->next)
        if (script->name && QoStrLen(script->name) == n && QoStrNICmp(script->name, name, n) == 0)
            return script;
    return nullptr;
}

bool ScriptLinkHolds(const AIScriptList<AIScript>& list, const AIScript* script) {
    for (const AIScript* s = list.head; s; s = s->next)
        if (s == script)
            return true;
    return false;
}

}  // namespace

// Returns 0 only when a global script was set aside. A missing name, an unknown script and a
// removed level script all return 1.
int32_t AIScript_Unload(AISys* sys, const char* name) {
    if (!name)
        return 1;
    const int32_t n = ScriptLinkStem(name);
    if (n == 0)
        return 1;
    // A level script is taken out first and is not set aside, so AIScript_RestoreUnloaded does not
    // bring it back. The global script of that name stays until a second call.
    if (AIScript* level = sys ? ScriptLinkByStem(sys->levelScripts, name, n) : nullptr) {
        AIScriptList_Remove(&sys->levelScripts, level);
        return 1;
    }
    AIScript* global = ScriptLinkByStem(g_scriptLinkGlobal, name, n);
    if (!global)
        return 1;
    global->unloaded = 1;
    // The link to the next script is in the script itself, so it has to leave the global list
    // before it joins the other one.
    AIScriptList_Remove(&g_scriptLinkGlobal, global);
    if (!ScriptLinkHolds(g_scriptLinkSetAside, global))
        AIScriptList_Append(&g_scriptLinkSetAside, global);
    return 0;
}

// Each pass takes the head off, so the loop ends with the set-aside list empty. Restored scripts
// join the end of the global list, which can change the numbers AIScript_GetName gives them.
void AIScript_RestoreUnloaded() {
    while (AIScript* script = g_scriptLinkSetAside.head) {
        AIScriptList_Remove(&g_scriptLinkSetAside, script);
        // A global script that took the name in the meantime gives way to the restored one. Of two
        // set-aside scripts with one name, the one set aside later therefore remains.
        if (script->name)
            if (AIScript* same = ScriptLinkByName(g_scriptLinkGlobal, script->name))
                AIScriptList_Remove(&g_scriptLinkGlobal, same);
        script->unloaded = 0;
        AIScriptList_Append(&g_scriptLinkGlobal, script);
    }
}

// Moves a held pointer to the global script that now has the same name. The old script's name is
// read for this, so it must still be readable. Without a match the pointer stays as it is.
void AIScript_ResolveScriptRef(AIScript** script) {
    if (!script || !*script || !(*script)->name)
        return;
    if (AIScript* global = ScriptLinkByName(g_scriptLinkGlobal, (*script)->name))
        *script = global;
}

namespace {

// Deriving copies the base's records into the compile arena.
struct ScriptLinkArena {
    // Held by pointer, so copying works on the caller's own cursor rather than on a private one.
    uintptr_t* cursor;
    uintptr_t end;

    template <class T>
    T* Take() {
        return static_cast<T*>(AIScript_ArenaTake(cursor, end, sizeof(T)));
    }
    // False when a text that is there could not be copied.
    bool Text(const char* from, char** to) { return AIScript_ArenaTextInto(cursor, end, from, to); }
};

bool ScriptLinkCopyRefs(ScriptLinkArena& arena, const AIScriptList<AIScriptRef>& from,
                        AIScriptList<AIScriptRef>* to) {
    // A copy joins the list only once it is complete. On failure the copies already joined stay in
    // the list, and the caller drops the whole state.
    for (const AIScriptRef* ref = from.head; ref; ref = ref->next) {
        AIScriptRef* copy = arena.Take<AIScriptRef>();
        if (!copy)
            return false;
        copy->source = ref->source;  // script and return state: found when linking
        if (!arena.Text(ref->scriptName, &copy->scriptName) ||
            !arena.Text(ref->returnName, &copy->returnName) ||
            !AIScript_CopyConditions(arena.cursor, arena.end, ref->conditions, &copy->conditions))
            return false;
        AIScriptList_Append(to, copy);
    }
    return true;
}

// The state with everything it holds; null when the arena ran out.
AIScriptState* ScriptLinkCopyState(ScriptLinkArena& arena, const AIScriptState* state) {
    AIScriptState* copy = arena.Take<AIScriptState>();
    if (!copy || !arena.Text(state->name, &copy->name) ||
        !AIScript_CopyConditions(arena.cursor, arena.end, state->conditions, &copy->conditions) ||
        !AIScript_CopyActions(arena.cursor, arena.end, state->actions, &copy->actions) ||
        !ScriptLinkCopyRefs(arena, state->refs, &copy->refs))
        return nullptr;
    return copy;
}

}  // namespace

// Returns 0 only when the script must wait for its base, and 1 when there is nothing more to do,
// including when no base was found.
int32_t AIScript_ResolveDerive(AIScript* script, uintptr_t* cursor, uintptr_t end, AISys* sys) {
    if (!script || !script->deriveFrom || !(script->flags & kAIScriptDerivePending))
        return 1;
    const bool level = (script->flags & kAIScriptDeriveLevel) != 0;
    // Just one of the two lists is searched, without the "default" fallback, so a misspelt base
    // does not derive from an unrelated script.
    AIScript* base = AIScript_Find(sys, script->deriveFrom, false, level, !level);
    if (base && (base->flags & kAIScriptDerivePending))
        return 0;  // the base derives too: after it
    if (base && base != script) {
        ScriptLinkArena arena{cursor, end};
        for (const AIScriptState* state = base->states.head; state; state = state->next) {
            // The script's own state wins over the base's. As copied states are found here too, a
            // name the base holds twice is copied once.
            if (!state->name || AIScript_FindState(state->name, script))
                continue;
            AIScriptState* copy = cursor ? ScriptLinkCopyState(arena, state) : nullptr;
            // States copied so far stay, and the script still gets its parameters and counts as
            // derived.
            if (!copy)
                break;  // the arena is full
            AIScript_AddState(script, copy);
        }
        // Slots are filled by position: a script that names only slot 0 keeps it and takes slots 1
        // to 3 from the base.
        for (int32_t i = 0; i < 4; ++i)
            if (!script->params[i].name)
                script->params[i] = base->params[i];
        // Comes after the copying so that it works on the full set of states.
        AIScript_ResolveTargets(script);
    }
    // Cleared even without a base, so that scripts deriving from this one need not wait.
    script->flags &= ~uint32_t(kAIScriptDerivePending);
    return 1;
}

void AIScript_ResolveDeriveAll(AISys* sys, uintptr_t* cursor, uintptr_t end) {
    // Only the level's scripts derive; the global ones are never resolved.
    if (!sys)
        return;
    // List order need not follow the deriving order. For C from B from A, listed in that order,
    // the first pass leaves C waiting and derives B, and the second derives C. Two scripts that
    // derive from each other change nothing in a pass and keep their flags.
    for (;;) {
        bool changed = false;
        bool pending = false;
        for (AIScript* script = sys->levelScripts.head; script; script = script->next) {
            if (!(script->flags & kAIScriptDerivePending))
                continue;
            if (AIScript_ResolveDerive(script, cursor, end, sys))
                changed = true;
            else
                pending = true;
        }
        if (!pending || !changed)
            return;  // all done, or the rest wait on each other
    }
}

namespace {

void ScriptLinkPrepare(AISys* sys, const AIScriptList<AIScriptCondition>& lines, AIScript* script) {
    // The prepared value is what AIScript_TestCondition later hands to the condition's test
    // function.
    for (AIScriptCondition* line = lines.head; line; line = line->next)
        if (line->def && line->def->parse)
            line->prepared = line->def->parse(sys, line->argument, script);
}

// A reference keeps the other script it finds; one that finds none, or its
// own script, leaves the list.
void ScriptLinkRefs(AISys* sys, AIScriptList<AIScriptRef>* refs, AIScript* script) {
    AIScriptRef* next = nullptr;
    for (AIScriptRef* ref = refs->head; ref; ref = next) {
        // Read before the reference may be removed from the list.
        next = ref->next;
        // The fallback is on, so a reference to an unknown script gets the global "default"
        // script, and is dropped only if that is missing or is the referring script itself.
        AIScript* found =
            AIScript_Find(sys, ref->scriptName, true, (ref->source & kAIScriptRefLevel) != 0,
                          (ref->source & kAIScriptRefGlobal) != 0);
        if (!found || found == script) {
            AIScriptList_Remove(refs, ref);
            continue;
        }
        ref->script = found;
        // The return state is looked up in the script that holds the reference, not in the one it
        // refers to. It is null when no state has that name.
        ref->returnState = AIScript_FindState(ref->returnName, script);
        ScriptLinkPrepare(sys, ref->conditions, script);
    }
}

void ScriptLinkScript(AISys* sys, AIScript* script) {
    for (AIScriptState* state = script->states.head; state; state = state->next)
        ScriptLinkPrepare(sys, state->conditions, script);
    // Looked up at each linking, so a "Base" state gained by deriving is found. Deriving has to
    // come before linking, as copied references get their script only here.
    script->base = AIScript_FindState("Base", script);
    ScriptLinkRefs(sys, &script->refs, script);
    for (AIScriptState* state = script->states.head; state; state = state->next)
        ScriptLinkRefs(sys, &state->refs, script);
}

}  // namespace

void AIScript_LinkLevel(AISys* sys) {
    if (sys)
        for (AIScript* script = sys->levelScripts.head; script; script = script->next)
            ScriptLinkScript(sys, script);
}

// Works without a system too: references then find global scripts only.
void AIScript_LinkGlobal(AISys* sys) {
    if (sys && sys->reloading)
        return;  // the global scripts keep what they have
    for (AIScript* script = g_scriptLinkGlobal.head; script; script = script->next)
        ScriptLinkScript(sys, script);
}

// While the system is reloading, only the level's scripts are linked again.
void AIScript_LinkAll(AISys* sys) {
    AIScript_LinkLevel(sys);
    AIScript_LinkGlobal(sys);
}

void AIScriptResetForTests() {
    g_scriptLinkGameConditions = nullptr;
    g_scriptLinkGameActions = nullptr;
    // Only the lists are emptied; the scripts in them are not freed here.
    g_scriptLinkGlobal = {};
    g_scriptLinkSetAside = {};
    AIScriptCompileResetForTests();
    AIScriptEvalResetForTests();
}
