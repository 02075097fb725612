// Loading the AI scripts: one file into a script, the list file of a folder
// or an archive, the folder at start-up with its "ai.pak", the level's
// scripts, and the scripts reloaded while a level runs.
#include "dovidaz/ai/AIScript.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qopakdir.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kScLoadPathSize = 512;
// A list name leaves room for its ".scp" in its slot.
constexpr int32_t kScLoadNameChars = kAIScriptListNameSize - 5;

using ScLoadNames = char[kAIScriptListNames][kAIScriptListNameSize];

// "<folder>\<file>" (the file alone for no folder); false when it does not
// fit.
bool ScLoadPath(char (&path)[kScLoadPathSize], const char* folder, const char* file) {
    const int written = (folder && folder[0])
                            ? std::snprintf(path, sizeof path, "%s\\%s", folder, file)
                            : std::snprintf(path, sizeof path, "%s", file);
    return written >= 0 && written < int(sizeof path);
}

bool ScLoadListed(const char (*names)[kAIScriptListNameSize], int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i)
        if (QoStrICmp(names[i], name) == 0)
            return true;
    return false;
}

// The first word of each line of a list file after the count names out
// already holds, up to capacity: names longer than maxChars or naming a
// path are skipped (with skipListed, names out holds already too), names
// past the capacity dropped; each kind reported once for the file, named
// "<folder>\<file>" in the warnings. Returns the new count.
int32_t ScLoadReadNames(QoFPar* reader, int32_t maxChars, bool skipListed, const char* folder,
                        const char* file, char (*out)[kAIScriptListNameSize], int32_t count,
                        int32_t capacity) {
    bool warnedLong = false;
    bool warnedMany = false;
    char word[kAIScriptListNameSize + 1];  // one more than a name holds shows a long one
    while (QoFParGetLine(reader)) {
        if (!QoFParCopyWord(reader, word, sizeof word))
            continue;
        if (QoStrLen(word) > maxChars || !AIScript_IsPlainName(word)) {
            if (!warnedLong)
                QO_WARNING(
                    "AI scripts: \"%s\" in %s\\%s is no script name of at most %d "
                    "characters; skipped",
                    word, folder, file, maxChars);
            warnedLong = true;
            continue;
        }
        if (skipListed && ScLoadListed(out, count, word))
            continue;
        if (count >= capacity) {
            if (!warnedMany)
                QO_WARNING(
                    "AI scripts: %s\\%s names more than %d scripts; \"%s\" and "
                    "later ones dropped",
                    folder, file, capacity, word);
            warnedMany = true;
            continue;
        }
        QoStrNCpy(out[count++], word, kAIScriptListNameSize);
    }
    return count;
}

// The names of script.txt (the archive's member when it holds one, else the
// file in the folder), up to kAIScriptListNames.
int32_t ScLoadReadList(const void* archive, const char* folder, ScLoadNames& names) {
    QoFPar* reader = AIScript_OpenMember("script.txt", archive, folder);
    if (!reader)
        return 0;
    const int32_t count = ScLoadReadNames(reader, kScLoadNameChars, false, folder ? folder : "",
                                          "script.txt", names, 0, kAIScriptListNames);
    QoFParClose(reader);
    return count;
}

// The name with ".scp" (the name fits: at most kScLoadNameChars).
void ScLoadFileName(char (&file)[kAIScriptListNameSize], const char* name) {
    std::snprintf(file, sizeof file, "%.*s.scp", kScLoadNameChars, name);
}

void ScLoadAddName(AISys* sys, const char* name) {
    if (sys->scriptNameCount < kAIScriptListNames)
        QoStrNCpy(sys->scriptNames[sys->scriptNameCount++], name, kAIScriptListNameSize);
}

}  // namespace

int32_t AIScript_ReadNewScriptList(const char (*names)[kAIScriptListNameSize], int32_t count,
                                   const char* folder, char (*out)[kAIScriptListNameSize],
                                   int32_t capacity) {
    if (!out || capacity <= 0)
        return 0;
    int32_t total = 0;
    for (int32_t i = 0; names && i < count && total < capacity; ++i, ++total) {
        std::memmove(out[total], names[i], kAIScriptListNameSize);
        out[total][kAIScriptListNameSize - 1] = '\0';
    }
    char path[kQoFParNameSize];
    if (!folder ||
        std::snprintf(path, sizeof path, "%s\\new_scripts.txt", folder) >= int(sizeof path))
        return total;
    QoFPar* reader = QoFParOpen(path);
    if (!reader)
        return total;
    total = ScLoadReadNames(reader, kAIScriptListNameSize - 1, true, folder, "new_scripts.txt", out,
                            total, capacity);
    QoFParClose(reader);
    return total;
}

bool AIScript_CompileFile(AIScript** script, const void* archive, const char* fileName,
                          const char* folder, uintptr_t* cursor, uintptr_t end) {
    if (!script || !cursor)
        return false;
    QoFPar* reader = AIScript_OpenSource(fileName, archive, folder);
    if (!reader)
        return false;
    if (!*script) {
        auto* made = static_cast<AIScript*>(AIScript_ArenaTake(cursor, end, sizeof(AIScript)));
        if (!made) {
            QoFParClose(reader);
            return false;
        }
        char stem[kScLoadPathSize];
        const int32_t n = int32_t(QoStrIStr(fileName, ".scp") - fileName);
        std::snprintf(stem, sizeof stem, "%.*s", n, fileName);
        made->name = AIScript_ArenaText(cursor, end, stem);
        *script = made;
    }
    AIScript_SetIncludeSource(archive, folder);
    AIScript_CompileBody(cursor, end, reader, *script);
    QoFParClose(reader);
    return true;
}

AIScript* AIScript_Compile(const char* folder, const void* archive, const char* fileName,
                           uintptr_t* cursor, uintptr_t end) {
    AIScript* script = nullptr;
    if (!AIScript_CompileFile(&script, archive, fileName, folder, cursor, end))
        return nullptr;
    AIScript_ResolveTargets(script);
    return script;
}

int32_t AIScript_LoadList(const void* archive, const char* folder, uintptr_t* cursor, uintptr_t end,
                          AISys* sys) {
    ScLoadNames names;
    const int32_t count = ScLoadReadList(archive, folder, names);
    int32_t compiled = 0;
    for (int32_t i = 0; i < count; ++i) {
        char file[kAIScriptListNameSize];
        ScLoadFileName(file, names[i]);
        AIScript* script = AIScript_Compile(folder, archive, file, cursor, end);
        if (!script)
            continue;
        ++compiled;
        script->unloaded = 0;
        if (sys) {
            script->flags |= kAIScriptLevel;
            AIScriptList_Append(&sys->levelScripts, script);
            ScLoadAddName(sys, names[i]);
        } else {
            AIScriptList_Append(AIScript_GlobalList(), script);
        }
    }
    if (sys)
        AIScript_ResolveDeriveAll(sys, cursor, end);
    return compiled;
}

void AIScriptLoadAll(const char* folder, uintptr_t* cursor, uintptr_t* end, AISys* sys) {
    if (!cursor || !end)
        return;
    // Sizes, not addresses, decide: the archive goes at the top on 16 bytes
    // with 16 to spare, and only when that leaves the cursor where it is.
    const uintptr_t top = *end & ~uintptr_t(15);
    const uint64_t free = top > *cursor ? uint64_t(top - *cursor) : 0;
    uintptr_t limit = top;
    void* archive = nullptr;
    char pak[kScLoadPathSize];
    if (AIScript_GetUsePak() && ScLoadPath(pak, folder, "ai.pak")) {
        const int64_t size = QoFileSize(pak);
        const uint64_t below = size > 0 ? (uint64_t(size) & ~uint64_t(15)) + 16 : 0;
        if (size > 0 && below <= free) {
            limit = top - uintptr_t(below);
            *end = limit;
            uintptr_t at = limit;
            archive = QoPakDirLoad(pak, &at, top, 16);
            if (!archive)
                QO_WARNING("AI scripts: \"%s\" did not load; reading loose files", pak);
        } else if (size > 0) {
            QO_WARNING(
                "AI scripts: \"%s\" (%lld bytes) does not fit in %llu bytes; reading loose "
                "files",
                pak, (long long)size, (unsigned long long)free);
        }
    }
    AIScript_LoadList(archive, folder, cursor, limit, sys);
}

void AIScript_LoadLevel(const void* archive, const char* folder, uintptr_t* cursor, uintptr_t end,
                        AISys* sys) {
    if (!sys)
        return;
    AIScript_LoadList(archive, folder, cursor, end, sys);
    AIScript_LinkLevel(sys);
}

namespace {

// Compiles the names of the new list not yet loaded (only the n-th of them
// for n > 0) into the AI heap after what it holds.
int32_t ScLoadNew(AISys* sys, int32_t n, const char* folder) {
    if (!sys)
        return 0;
    ScLoadNames names;
    const int32_t total = AIScript_ReadNewScriptList(sys->scriptNames, sys->scriptNameCount, folder,
                                                     names, kAIScriptListNames);
    const int32_t first = sys->scriptNameCount;
    if (total <= first)
        return 0;
    if (n > total - first)
        return 0;
    // The heap's cursor is never set back: scripts of an earlier reload may
    // still run.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(sys->heapCursor);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sys->heapEnd);
    int32_t compiled = 0;
    for (int32_t i = n > 0 ? first + n - 1 : first; i < (n > 0 ? first + n : total); ++i) {
        if (!sys->heapCursor || cursor >= end || end - cursor <= sizeof(AIScript)) {
            QO_WARNING("AI scripts: the AI heap is full; \"%s\" and later new scripts not loaded",
                       names[i]);
            break;
        }
        if (QoStrLen(names[i]) > kScLoadNameChars) {
            QO_WARNING(
                "AI scripts: \"%s\" in %s\\new_scripts.txt is longer than %d "
                "characters; skipped",
                names[i], folder ? folder : "", kScLoadNameChars);
            continue;
        }
        char file[kAIScriptListNameSize];
        ScLoadFileName(file, names[i]);
        AIScript* script = AIScript_Compile(folder, nullptr, file, &cursor, end);
        if (!script)
            continue;
        ++compiled;
        // A global script of the name is set aside (0), a level one leaves
        // the level's list, and the new one takes its place.
        if (AIScript_Unload(sys, names[i]) == 0) {
            AIScriptList_Append(AIScript_GlobalList(), script);
        } else {
            script->flags |= kAIScriptLevel;
            AIScriptList_Append(&sys->levelScripts, script);
        }
        ScLoadAddName(sys, names[i]);
    }
    AIScript_ResolveDeriveAll(sys, &cursor, end);
    sys->heapCursor = reinterpret_cast<uint8_t*>(cursor);
    AIScript_LinkAll(sys);
    return compiled;
}

}  // namespace

int32_t AIScript_LoadNewScripts(AISys* sys, const char* folder) {
    return ScLoadNew(sys, 0, folder);
}

int32_t AIScript_LoadNewScript(AISys* sys, int32_t n, const char* folder) {
    return n > 0 ? ScLoadNew(sys, n, folder) : 0;
}
