// The AI script compiler: the compile arena, the script- and state-level
// statements, the CONDITIONS and ACTIONS blocks and the sources.
//
// One script is read at a time: the script being compiled, the lists new
// records go to and the constant table are file statics, set by
// AIScript_CompileBody and cleared when it ends. STATE, the macros and
// REFERENCESCRIPT point the lists at their own records while their block is
// read; INCLUDE saves and restores the whole set around the file it reads.
#include "dovidaz/ai/AIScript.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopakdir.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kScCompWordSize = kAIScriptWordChars + 1;
constexpr int32_t kScCompPathSize = 512;

struct ScCompConst {
    char name[kAIScriptConstNameSize];
    float value;
};

// What the reading of one script works on.
struct ScCompContext {
    uintptr_t* cursor;
    uintptr_t end;
    AIScript* script;
    AIScriptState* state;
    AIScriptList<AIScriptCondition>* conditions;  // null: condition lines are dropped
    AIScriptList<AIScriptAction>* actions;        // null: action lines are dropped
    AIScriptList<AIScriptRef>* refs;              // null: references are dropped
    const char* file;                             // the file read, for reports
    uint8_t warned;                               // kScCompWarned... bits of this file
};

// The limits met in the file being read, each reported once per file.
enum : uint8_t {
    kScCompWarnedConstants = 0x1,
    kScCompWarnedWords = 0x2,
};

constinit ScCompContext g_scComp = {};
constinit ScCompConst g_scCompConsts[kAIScriptConstants] = {};
constinit int32_t g_scCompConstCount = 0;
constinit int32_t g_scCompIncludeDepth = 0;
// The files open on the include chain, and the includes of the script being
// compiled: a file including itself, or many files including each other many
// times over, would otherwise multiply the work beyond any bound.
constinit char g_scCompIncludeChain[kAIScriptIncludeDepth][kScCompWordSize] = {};
constinit int32_t g_scCompIncludeCount = 0;
constinit const void* g_scCompIncludeArchive = nullptr;
constinit char g_scCompIncludeFolder[kScCompPathSize] = {};
constinit bool g_scCompIncludeFolderTooLong = false;

// One warning per file and kind.
bool ScCompFirstWarning(uint8_t bit) {
    if (g_scComp.warned & bit)
        return false;
    g_scComp.warned |= bit;
    return true;
}

const char* ScCompFileName() { return g_scComp.file ? g_scComp.file : "?"; }

bool ScCompIs(const char* word, const char* keyword) { return QoStrICmp(word, keyword) == 0; }

template <class T>
T* ScCompTake() {
    if (!g_scComp.cursor)
        return nullptr;
    return static_cast<T*>(AIScript_ArenaTake(g_scComp.cursor, g_scComp.end, sizeof(T)));
}

char* ScCompText(const char* text) {
    return g_scComp.cursor ? AIScript_ArenaText(g_scComp.cursor, g_scComp.end, text) : nullptr;
}

// The next word of the line (cut to 255 characters); "" and false when the
// line has no more.
bool ScCompWord(QoFPar* parser, char (&word)[kScCompWordSize]) {
    if (QoFParCopyWord(parser, word, kScCompWordSize))
        return true;
    word[0] = '\0';
    return false;
}

// The next word of the block, going on to the next lines; false at the end
// of the text.
bool ScCompBlockWord(QoFPar* parser, char (&word)[kScCompWordSize]) {
    while (!ScCompWord(parser, word))
        if (!QoFParGetLine(parser))
            return false;
    return true;
}

// The archive member of that name, else the file in the folder (folder null
// or empty: the name alone; tooLong: no file).
QoFPar* ScCompOpen(const char* name, const void* archive, const char* folder, bool noFile) {
    if (archive) {
        const int32_t entry = QoPakDirFind(archive, name);
        const uint8_t* data = nullptr;
        int32_t size = 0;
        if (entry > 0 && QoPakMemberData(archive, entry, &data, &size))
            return QoFParOpenText(name, reinterpret_cast<const char*>(data), size);
    }
    if (noFile)
        return nullptr;
    if (!folder || !folder[0])
        return QoFParOpen(name);
    char path[kScCompPathSize];
    const int written = std::snprintf(path, sizeof path, "%s\\%s", folder, name);
    if (written < 0 || written >= int(sizeof path))
        return nullptr;
    return QoFParOpen(path);
}

// ---------------------------------------------------------------------------
// Condition lines

// The next expression slot of the block, none past kAIScriptExprSlots.
uint8_t ScCompSlot(int32_t* x) {
    if (*x >= kAIScriptExprSlots)
        return kAIScriptNoSlot;
    return uint8_t((*x)++);
}

// A parameter index from its leading digits: -1 for none, or for a run of
// digits too long to be one of 0-3 (it would wrap when read whole).
int32_t ScCompIndexOf(const char* digits) {
    int32_t n = 0;
    while (digits[n] >= '0' && digits[n] <= '9')
        ++n;
    return n == 0 || n > 2 ? -1 : QoAToI(digits);
}

// The line's value from the word: a parameter, a constant, a number or an
// expression resolved now, else an expression for run time. False when its
// text finds no room.
bool ScCompValue(AIScriptCondition* line, const char* v, int32_t* x) {
    const int32_t param = AIScript_ParamIndex(g_scComp.script, v);
    if (param >= 0) {
        line->flags |= kAIScriptCondParam;
        line->slot = uint8_t(param);
        return true;
    }
    for (int32_t i = 0; i < g_scCompConstCount; ++i) {
        if (QoStrICmp(g_scCompConsts[i].name, v) == 0) {
            line->value = g_scCompConsts[i].value;
            return true;
        }
    }
    // Resolved now when only the game's hook answers its symbols.
    bool resolved = false;
    const float result = AIScript_EvalLoadTime(v, &resolved);
    if (resolved) {
        line->value = result;
        return true;
    }
    line->expression = ScCompText(v);
    if (!line->expression)
        return false;
    line->flags |= kAIScriptCondExpr;
    line->slot = ScCompSlot(x);
    return true;
}

// The words after the value (or after OnMacro's name): "goto" state
// ["KeepBlockedMessages"], "and" or "return". False when the target name
// finds no room.
bool ScCompTail(QoFPar* parser, AIScriptCondition* line) {
    char word[kScCompWordSize];
    ScCompWord(parser, word);
    if (ScCompIs(word, "goto")) {
        line->flags &= uint16_t(~kAIScriptCondKeepBlocked);
        ScCompWord(parser, word);
        line->targetName = nullptr;
        if (word[0] && !(line->targetName = ScCompText(word)))
            return false;
        ScCompWord(parser, word);
        if (ScCompIs(word, "KeepBlockedMessages"))
            line->flags |= kAIScriptCondKeepBlocked;
    } else if (ScCompIs(word, "and")) {
        line->flags |= kAIScriptCondAnd;
    } else if (ScCompIs(word, "return")) {
        line->flags |= kAIScriptCondReturn;
    }
    return true;
}

AIScriptMacro* ScCompFindMacro(AIScriptList<AIScriptMacro>* macros, const char* name) {
    for (AIScriptMacro* macro = macros->head; macro; macro = macro->next)
        if (QoStrICmp(macro->name, name) == 0)
            return macro;
    return nullptr;
}

// Copies of a macro's records, with strings and word arrays of their own,
// in a list of their own; false (nothing to add) when the macro is empty or
// the arena runs out, so that a macro joins a block whole or not at all (a
// cut "and" chain would test something else).
bool ScCompCopyAll(const AIScriptList<AIScriptCondition>& from,
                   AIScriptList<AIScriptCondition>* copies) {
    *copies = {};
    return AIScript_CopyConditions(g_scComp.cursor, g_scComp.end, from, copies) &&
           copies->head != nullptr;
}

bool ScCompCopyAll(const AIScriptList<AIScriptAction>& from, AIScriptList<AIScriptAction>* copies) {
    *copies = {};
    return AIScript_CopyActions(g_scComp.cursor, g_scComp.end, from, copies) &&
           copies->head != nullptr;
}

template <class T>
void ScCompJoin(AIScriptList<T>* into, const AIScriptList<T>& copies) {
    copies.head->prev = into->tail;
    if (into->tail)
        into->tail->next = copies.head;
    else
        into->head = copies.head;
    into->tail = copies.tail;
}

// "OnMacro" name [tail]: copies of the macro's lines (expression lines get
// slots of this block); the tail goes to the last one.
void ScCompOnMacro(QoFPar* parser, int32_t* x) {
    char name[kScCompWordSize];
    ScCompWord(parser, name);
    AIScriptList<AIScriptCondition>* into = g_scComp.conditions;
    if (!g_scComp.script || !into)
        return;
    AIScriptMacro* macro = ScCompFindMacro(&g_scComp.script->conditionMacros, name);
    AIScriptList<AIScriptCondition> copies;
    if (!macro || &macro->conditions == into || !ScCompCopyAll(macro->conditions, &copies) ||
        !ScCompTail(parser, copies.tail))
        return;
    for (AIScriptCondition* copy = copies.head; copy; copy = copy->next)
        if (copy->flags & kAIScriptCondExpr)
            copy->slot = ScCompSlot(x);
    ScCompJoin(into, copies);
}

// "DoMacro" name: copies of the macro's action lines.
void ScCompDoMacro(QoFPar* parser) {
    char name[kScCompWordSize];
    ScCompWord(parser, name);
    AIScriptList<AIScriptAction>* into = g_scComp.actions;
    if (!g_scComp.script || !into)
        return;
    AIScriptMacro* macro = ScCompFindMacro(&g_scComp.script->actionMacros, name);
    AIScriptList<AIScriptAction> copies;
    if (macro && &macro->actions != into && ScCompCopyAll(macro->actions, &copies))
        ScCompJoin(into, copies);
}

// An action line: the name already read, then up to kAIScriptMaxWords words
// ("\" goes on with the next line). The words are read even when the line is
// dropped, so that a continued line does not count as a line of its own.
void ScCompAction(QoFPar* parser, const char* name) {
    char words[kAIScriptMaxWords][kScCompWordSize];
    char word[kScCompWordSize];
    int32_t count = 0;
    for (;;) {
        if (!ScCompWord(parser, word))
            break;
        if (QoStrCmp(word, "\\") == 0) {
            if (!QoFParGetLine(parser))
                break;
            continue;
        }
        if (count < kAIScriptMaxWords)
            std::memcpy(words[count++], word, sizeof word);
        else if (ScCompFirstWarning(kScCompWarnedWords))
            QO_WARNING("AI script %s: an action has more than %d words; the rest are dropped",
                       ScCompFileName(), kAIScriptMaxWords);
    }
    const AIScriptActionDef* def = AIScript_FindAction(name);
    if (!def || !g_scComp.actions)
        return;
    AIScriptAction* action = ScCompTake<AIScriptAction>();
    if (!action)
        return;
    if (count > 0) {
        action->words = static_cast<char**>(
            AIScript_ArenaTake(g_scComp.cursor, g_scComp.end, sizeof(char*) * size_t(count)));
        if (!action->words)
            return;
        for (int32_t i = 0; i < count; ++i)
            if (!(action->words[i] = ScCompText(words[i])))
                return;
    }
    action->count = count;
    action->def = def;
    AIScriptList_Append(g_scComp.actions, action);
}

// "SetPlatform" name and "EndPlatform": true when the word was one of them.
bool ScCompPlatformWord(QoFPar* parser, const char* word, bool* skip) {
    if (ScCompIs(word, "SetPlatform")) {
        char name[kScCompWordSize];
        ScCompWord(parser, name);
        *skip = !AIScript_IsPlatform(name);
        return true;
    }
    if (ScCompIs(word, "EndPlatform")) {
        *skip = false;
        return true;
    }
    return false;
}

// The next line of a CONDITIONS or ACTIONS block that counts, its first word
// in word; false at the block's "}" or the end of the text. Platform lines
// are handled here, and the lines they switch off passed over.
bool ScCompBlockLine(QoFPar* parser, char (&word)[kScCompWordSize], bool* skip) {
    while (QoFParGetLine(parser)) {
        if (!ScCompWord(parser, word))
            continue;
        if (QoStrCmp(word, "}") == 0)
            return false;
        if (!ScCompPlatformWord(parser, word, skip) && !*skip)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Statements

void ScCompReadBlock(QoFPar* parser, const QoFParCommand* table) {
    const int32_t top = QoFParPushCommands(parser, table);
    if (top < 0)
        return;
    while (parser->top >= top && QoFParGetLine(parser))
        if (QoFParGetWord(parser))
            QoFParInterpretWord(parser);
    while (parser->top >= top)
        QoFParPopCommands(parser);
}

void ScCompConditions(QoFPar* parser) { AIScript_ReadConditions(parser); }
void ScCompActions(QoFPar* parser) { AIScript_ReadActions(parser); }
void ScCompEndState(QoFPar* parser) { QoFParPopCommands(parser); }
void ScCompReference(QoFPar* parser);

constexpr QoFParCommand kScCompStateTable[] = {
    {"CONDITIONS", ScCompConditions},
    {"ACTIONS", ScCompActions},
    {"REFERENCESCRIPT", ScCompReference},
    {"}", ScCompEndState},
    {nullptr, nullptr},
};

// STATE name: the state's block up to "}". Without a name or room the block
// is read into no state.
void ScCompStateStatement(QoFPar* parser) {
    char name[kScCompWordSize];
    ScCompWord(parser, name);
    AIScriptState* state = (g_scComp.script && name[0]) ? ScCompTake<AIScriptState>() : nullptr;
    if (state && (state->name = ScCompText(name))) {
        AIScript_AddState(g_scComp.script, state);
    } else {
        state = nullptr;
    }
    const ScCompContext saved = g_scComp;
    g_scComp.state = state;
    g_scComp.conditions = state ? &state->conditions : nullptr;
    g_scComp.actions = state ? &state->actions : nullptr;
    g_scComp.refs = state ? &state->refs : nullptr;
    ScCompReadBlock(parser, kScCompStateTable);
    g_scComp = saved;
}

// PARAM index name default.
void ScCompParam(QoFPar* parser) {
    char word[kScCompWordSize];
    const int32_t index = ScCompWord(parser, word) ? ScCompIndexOf(word) : -1;
    char name[kScCompWordSize];
    if (!g_scComp.script || index < 0 || index > 3 || !ScCompWord(parser, name))
        return;
    char* copy = ScCompText(name);
    if (!copy)
        return;
    g_scComp.script->params[index].name = copy;
    g_scComp.script->params[index].value = QoFParGetFloat(parser);
}

// CONST name value: the name kept to kAIScriptConstNameSize - 1
// characters; past kAIScriptConstants rows further constants are dropped,
// reported once per file.
void ScCompConstStatement(QoFPar* parser) {
    char name[kScCompWordSize];
    if (!ScCompWord(parser, name))
        return;
    if (g_scCompConstCount >= kAIScriptConstants) {
        if (ScCompFirstWarning(kScCompWarnedConstants))
            QO_WARNING("AI script %s: more than %d constants; \"%s\" and later ones dropped",
                       ScCompFileName(), kAIScriptConstants, name);
        return;
    }
    ScCompConst& row = g_scCompConsts[g_scCompConstCount++];
    QoStrNCpy(row.name, name, kAIScriptConstNameSize);
    row.value = QoFParGetFloat(parser);
}

// CONDITIONMACRO / ACTIONMACRO name and its block. The macro joins its list
// after its block, so that it cannot copy itself.
void ScCompMacro(QoFPar* parser, bool conditions) {
    char name[kScCompWordSize];
    ScCompWord(parser, name);
    AIScriptMacro* macro = (g_scComp.script && name[0]) ? ScCompTake<AIScriptMacro>() : nullptr;
    if (macro && !(macro->name = ScCompText(name)))
        macro = nullptr;
    const ScCompContext saved = g_scComp;
    g_scComp.conditions = (macro && conditions) ? &macro->conditions : nullptr;
    g_scComp.actions = (macro && !conditions) ? &macro->actions : nullptr;
    if (conditions)
        AIScript_ReadConditions(parser);
    else
        AIScript_ReadActions(parser);
    g_scComp = saved;
    if (macro)
        AIScriptList_Append(
            conditions ? &g_scComp.script->conditionMacros : &g_scComp.script->actionMacros, macro);
}
void ScCompConditionMacro(QoFPar* parser) { ScCompMacro(parser, true); }
void ScCompActionMacro(QoFPar* parser) { ScCompMacro(parser, false); }

bool ScCompStartsWith(const char* word, const char* key) {
    return QoStrNICmp(word, key, QoStrLen(key)) == 0;
}

// REFERENCESCRIPT and its block: words up to "}": "Script=<name>",
// "ReturnState=<name>", "Source=Global" / "Source=Level" (neither: both),
// and "CONDITIONS" with its block. A reference without a script name is
// dropped, and the region it took (its record and all it holds, the last
// things taken) given back.
void ScCompReference(QoFPar* parser) {
    AIScriptList<AIScriptRef>* list = g_scComp.refs;
    const uintptr_t mark = g_scComp.cursor ? *g_scComp.cursor : 0;
    AIScriptRef* ref = (g_scComp.script && list) ? ScCompTake<AIScriptRef>() : nullptr;
    const ScCompContext saved = g_scComp;
    g_scComp.conditions = ref ? &ref->conditions : nullptr;
    uint8_t source = 0;
    bool room = true;
    char word[kScCompWordSize];
    while (ScCompBlockWord(parser, word) && QoStrCmp(word, "}") != 0) {
        if (ScCompIs(word, "CONDITIONS")) {
            AIScript_ReadConditions(parser);
            continue;
        }
        if (!ref)
            continue;
        if (ScCompStartsWith(word, "Script")) {
            const char* name = AIScript_WordValue(word, "Script");
            room = room && (!name[0] || (ref->scriptName = ScCompText(name)));
        } else if (ScCompStartsWith(word, "ReturnState")) {
            const char* name = AIScript_WordValue(word, "ReturnState");
            room = room && (!name[0] || (ref->returnName = ScCompText(name)));
        } else if (ScCompStartsWith(word, "Source")) {
            if (QoStrIStr(word, "Global"))
                source |= kAIScriptRefGlobal;
            if (QoStrIStr(word, "Level"))
                source |= kAIScriptRefLevel;
        }
    }
    g_scComp = saved;
    if (ref && (!ref->scriptName || !room))
        *g_scComp.cursor = mark;
    if (!ref || !ref->scriptName || !room)
        return;
    ref->source = source ? source : uint8_t(kAIScriptRefGlobal | kAIScriptRefLevel);
    AIScriptList_Append(list, ref);
}

// DERIVEFROMSCRIPT and its block: words up to "}": a word holding "Script"
// names the base (the text one separator after "Script", bounded by the
// word), one holding "Source" and "Global" or "Level" says where it is.
void ScCompDerive(QoFPar* parser) {
    AIScript* script = g_scComp.script;
    const bool use = script && !script->deriveFrom;
    if (use)
        script->flags &= ~kAIScriptDeriveLevel;
    char word[kScCompWordSize];
    while (ScCompBlockWord(parser, word) && QoStrCmp(word, "}") != 0) {
        if (!use)
            continue;
        if (const char* name = AIScript_WordValue(word, "Script")) {
            script->deriveFrom = ScCompText(name);
        } else if (QoStrIStr(word, "Source")) {
            if (QoStrIStr(word, "Global"))
                script->flags &= ~kAIScriptDeriveLevel;
            else if (QoStrIStr(word, "Level"))
                script->flags |= kAIScriptDeriveLevel;
        }
    }
    if (use && script->deriveFrom)
        script->flags |= kAIScriptDerivePending;
}

void ScCompReadScript(QoFPar* parser);

// INCLUDE name: the file's statements join the current script (plain
// ".scp" names only, from the include source, at most kAIScriptIncludeDepth
// deep and kAIScriptIncludes times a script; a file already open on the
// chain is not included again). The file starts with an empty constant
// table and its constants stay known after it. A name that is no plain file
// name is reported; a file that does not open, or one nested too deep, is
// skipped silently like every other failure of a script.
void ScCompInclude(QoFPar* parser) {
    char name[kScCompWordSize];
    if (!ScCompWord(parser, name) || !g_scComp.script)
        return;
    if (!name[0] || !AIScript_IsPlainName(name)) {
        QO_WARNING("AI script: INCLUDE \"%s\" is not a plain file name; skipped", name);
        return;
    }
    if (!QoStrIStr(name, ".scp"))
        return;
    if (g_scCompIncludeDepth >= kAIScriptIncludeDepth || g_scCompIncludeCount >= kAIScriptIncludes)
        return;
    for (int32_t i = 0; i < g_scCompIncludeDepth; ++i)
        if (QoStrICmp(g_scCompIncludeChain[i], name) == 0)
            return;  // already open further up: it would include itself again
    QoFPar* inner = ScCompOpen(name, g_scCompIncludeArchive, g_scCompIncludeFolder,
                               g_scCompIncludeFolderTooLong);
    if (!inner)
        return;
    const ScCompContext saved = g_scComp;
    QoStrNCpy(g_scCompIncludeChain[g_scCompIncludeDepth], name, kScCompWordSize);
    ++g_scCompIncludeCount;
    ++g_scCompIncludeDepth;
    AIScript_CompileBody(saved.cursor, saved.end, inner, saved.script);
    --g_scCompIncludeDepth;
    g_scComp = saved;
    QoFParClose(inner);
}

constexpr QoFParCommand kScCompScriptTable[] = {
    {"STATE", ScCompStateStatement},
    {"PARAM", ScCompParam},
    {"CONST", ScCompConstStatement},
    {"CONDITIONMACRO", ScCompConditionMacro},
    {"ACTIONMACRO", ScCompActionMacro},
    {"REFERENCESCRIPT", ScCompReference},
    {"DERIVEFROMSCRIPT", ScCompDerive},
    {"INCLUDE", ScCompInclude},
    {nullptr, nullptr},
};

void ScCompReadScript(QoFPar* parser) { ScCompReadBlock(parser, kScCompScriptTable); }

}  // namespace

// ---------------------------------------------------------------------------
// Arena

void* AIScript_ArenaTake(uintptr_t* cursor, uintptr_t end, size_t bytes) {
    if (!cursor)
        return nullptr;
    const uintptr_t at = *cursor;
    if (at >= end || bytes >= end - at)
        return nullptr;
    void* block = QoArenaReserve(cursor, end, bytes, 16);
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

char* AIScript_ArenaText(uintptr_t* cursor, uintptr_t end, const char* text) {
    if (!text || !text[0])
        return nullptr;
    const size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AIScript_ArenaTake(cursor, end, bytes));
    if (copy)
        std::memcpy(copy, text, bytes);
    return copy;
}

bool AIScript_ArenaTextInto(uintptr_t* cursor, uintptr_t end, const char* from, char** to) {
    *to = (from && *from) ? AIScript_ArenaText(cursor, end, from) : nullptr;
    return !from || !*from || *to;
}

bool AIScript_CopyConditions(uintptr_t* cursor, uintptr_t end,
                             const AIScriptList<AIScriptCondition>& from,
                             AIScriptList<AIScriptCondition>* to) {
    for (const AIScriptCondition* line = from.head; line; line = line->next) {
        auto* copy = static_cast<AIScriptCondition*>(
            AIScript_ArenaTake(cursor, end, sizeof(AIScriptCondition)));
        if (!copy)
            return false;
        *copy = *line;
        copy->target = nullptr;  // looked up again where the copy lives
        if (!AIScript_ArenaTextInto(cursor, end, line->expression, &copy->expression) ||
            !AIScript_ArenaTextInto(cursor, end, line->argument, &copy->argument) ||
            !AIScript_ArenaTextInto(cursor, end, line->targetName, &copy->targetName))
            return false;
        AIScriptList_Append(to, copy);
    }
    return true;
}

bool AIScript_CopyActions(uintptr_t* cursor, uintptr_t end,
                          const AIScriptList<AIScriptAction>& from,
                          AIScriptList<AIScriptAction>* to) {
    for (const AIScriptAction* action = from.head; action; action = action->next) {
        auto* copy =
            static_cast<AIScriptAction*>(AIScript_ArenaTake(cursor, end, sizeof(AIScriptAction)));
        if (!copy)
            return false;
        copy->def = action->def;
        if (action->words && action->count > 0) {
            copy->words = static_cast<char**>(
                AIScript_ArenaTake(cursor, end, sizeof(char*) * size_t(action->count)));
            if (!copy->words)
                return false;
            for (int32_t i = 0; i < action->count; ++i)
                if (!AIScript_ArenaTextInto(cursor, end, action->words[i], &copy->words[i]))
                    return false;
            copy->count = action->count;
        }
        AIScriptList_Append(to, copy);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Compiler

void AIScript_CompileBody(uintptr_t* cursor, uintptr_t end, QoFPar* parser, AIScript* script) {
    if (!cursor || !parser || !script)
        return;
    g_scComp = {cursor, end, script, nullptr, nullptr, nullptr, &script->refs, parser->name, 0};
    g_scCompConstCount = 0;
    const bool outer = g_scCompIncludeDepth == 0;
    if (outer)
        g_scCompIncludeCount = 0;
    ScCompReadScript(parser);
    g_scComp = {};
    if (outer)
        g_scCompConstCount = 0;  // an included file's constants go on in its includer
}

void AIScript_SetIncludeSource(const void* archive, const char* folder) {
    g_scCompIncludeArchive = archive;
    const int32_t length = folder ? QoStrLen(folder) : 0;
    g_scCompIncludeFolderTooLong = length >= kScCompPathSize;
    QoStrNCpy(g_scCompIncludeFolder, g_scCompIncludeFolderTooLong ? "" : folder, kScCompPathSize);
}

void AIScript_ReadConditions(QoFPar* parser) {
    if (!parser)
        return;
    // Slots go on from the lines the list already holds (a second block of
    // the same state, a macro's lines).
    int32_t x = 0;
    if (g_scComp.conditions)
        for (const AIScriptCondition* line = g_scComp.conditions->head; line; line = line->next)
            if (line->flags & kAIScriptCondExpr)
                ++x;
    bool skip = false;
    char word[kScCompWordSize];
    while (ScCompBlockLine(parser, word, &skip)) {
        if (ScCompIs(word, "IF"))
            AIScript_ParseCondition(parser, &x);
        else if (ScCompIs(word, "OnMacro"))
            ScCompOnMacro(parser, &x);
    }
}

void AIScript_ReadActions(QoFPar* parser) {
    if (!parser)
        return;
    bool skip = false;
    char word[kScCompWordSize];
    while (ScCompBlockLine(parser, word, &skip)) {
        if (ScCompIs(word, "DoMacro"))
            ScCompDoMacro(parser);
        else
            ScCompAction(parser, word);
    }
}

void AIScript_ParseCondition(QoFPar* parser, int32_t* x) {
    if (!parser || !g_scComp.conditions)
        return;
    char word[kScCompWordSize];
    ScCompWord(parser, word);
    const AIScriptConditionDef* def = AIScript_FindCondition(word);
    if (!def)
        return;
    AIScriptCondition* line = ScCompTake<AIScriptCondition>();
    if (!line)
        return;
    line->def = def;
    ScCompWord(parser, word);
    int32_t op = AIScript_Operator(word);
    if (op < 0) {
        if (word[0] && !(line->argument = ScCompText(word)))
            return;
        ScCompWord(parser, word);
        op = AIScript_Operator(word);
        if (op < 0)
            op = kAIScriptOpEqual;
    }
    line->op = uint8_t(op);
    ScCompWord(parser, word);
    int32_t ownSlots = 0;
    if (!ScCompValue(line, word, x ? x : &ownSlots) || !ScCompTail(parser, line))
        return;
    AIScriptList_Append(g_scComp.conditions, line);
}

void AIScript_ResolveTargets(AIScript* script) {
    if (!script)
        return;
    for (AIScriptState* state = script->states.head; state; state = state->next)
        for (AIScriptCondition* line = state->conditions.head; line; line = line->next)
            line->target = AIScript_FindState(line->targetName, script);
}

bool AIScript_IsPlatform(const char* name) {
    if (!name)
        return false;
    if (AIScript_GetHiResPlatform())
        return ScCompIs(name, "NEXTGEN") || ScCompIs(name, "PC_HIRES");
    return ScCompIs(name, "CURRGEN") || ScCompIs(name, "CURRENTGEN") || ScCompIs(name, "PC");
}

bool AIScript_IsPlainName(const char* name) {
    return name && !QoStrChr(name, '/') && !QoStrChr(name, '\\') && !QoStrChr(name, ':') &&
           !QoStrStr(name, "..");
}

QoFPar* AIScript_OpenMember(const char* name, const void* archive, const char* folder) {
    return ScCompOpen(name, archive, folder, false);
}

QoFPar* AIScript_OpenSource(const char* fileName, const void* archive, const char* folder) {
    if (!fileName || !QoStrIStr(fileName, ".scp") || !AIScript_IsPlainName(fileName))
        return nullptr;
    return AIScript_OpenMember(fileName, archive, folder);
}

void AIScriptCompileResetForTests() {
    g_scComp = {};
    std::memset(g_scCompConsts, 0, sizeof g_scCompConsts);
    g_scCompConstCount = 0;
    g_scCompIncludeDepth = 0;
    g_scCompIncludeCount = 0;
    g_scCompIncludeArchive = nullptr;
    g_scCompIncludeFolder[0] = '\0';
    g_scCompIncludeFolderTooLong = false;
}
