// Loading AI scripts from a folder of the test's own: the list file, one
// file into a script, the folder's "ai.pak" at the top of the region and
// the loose files when it cannot be used, the level's scripts (derived and
// linked), and scripts reloaded into the AI heap while instances run.
#include "davade/pc/qoreport.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/qopakwrite.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/tests/scriptkit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_scriptLoadWarnings;

void ScriptLoadWarning(const char* text) { g_scriptLoadWarnings.emplace_back(text); }

using Bytes = std::vector<uint8_t>;

Bytes ScriptLoadBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A script of one state, "Base" unless given, with one kit action.
std::string ScriptLoadOneState(const char* state, const char* word = "x") {
    return std::string("STATE ") + state + "\n{\nACTIONS\n{\nKitAct " + word + "\n}\n}\n";
}

// The names of a script list, joined by ' '.
std::string ScriptLoadNames(const AIScriptList<AIScript>& list) {
    std::string names;
    for (const AIScript* s = list.head; s; s = s->next)
        names += std::string(names.empty() ? "" : " ") + (s->name ? s->name : "<null>");
    return names;
}

std::string ScriptLoadFirstState(const AIScript* script) {
    return script && script->states.head && script->states.head->name ? script->states.head->name
                                                                      : "<none>";
}

struct ScriptLoadTest : FileLayerTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FileLayerTest::SetUp());
        AIPlugsResetForTests();
        ScriptKit_Reset();
        g_scriptLoadWarnings.clear();
        QoSetWarningHook(ScriptLoadWarning);
        mk("scripts");
        region.assign(256 * 1024, 0xCD);
        Rewind();
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        ScriptKit_Reset();
        AIPlugsResetForTests();
        FileLayerTest::TearDown();
    }
    void Rewind(size_t bytes = 0) {
        cursor = (reinterpret_cast<uintptr_t>(region.data()) + 15) & ~uintptr_t(15);
        end = bytes ? cursor + bytes : reinterpret_cast<uintptr_t>(region.data()) + region.size();
    }
    void PutBytes(const std::string& rel, const Bytes& bytes) {
        std::ofstream(root + rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Every record of the scripts lies in [from, to).
    static bool Inside(const AIScriptList<AIScript>& list, uintptr_t from, uintptr_t to) {
        for (const AIScript* s = list.head; s; s = s->next) {
            const auto at = reinterpret_cast<uintptr_t>(s);
            if (at < from || at + sizeof(AIScript) > to)
                return false;
            for (const AIScriptState* st = s->states.head; st; st = st->next) {
                const auto st_at = reinterpret_cast<uintptr_t>(st);
                if (st_at < from || st_at + sizeof(AIScriptState) > to)
                    return false;
            }
        }
        return true;
    }

    std::vector<uint8_t> region;
    uintptr_t cursor = 0;
    uintptr_t end = 0;
};

// One file into a script: named after the file without ".scp", gotos
// resolved; no file or no room gives no script and takes nothing.
TEST_F(ScriptLoadTest, CompileOneFileIntoAScript) {
    put("scripts/Guard.SCP",
        "STATE Chase\n{\n}\nSTATE Base\n{\nCONDITIONS\n{\n"
        "IF KitValue 0 > 1 goto Chase\nIF KitValue 1 > 1 goto Nowhere\n}\n}\n");
    AIScript* guard = AIScript_Compile("scripts", nullptr, "Guard.SCP", &cursor, end);
    ASSERT_NE(guard, nullptr);
    EXPECT_STREQ(guard->name, "Guard");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(guard) % 16, 0u);
    ASSERT_EQ(ScriptLoadFirstState(guard), "Base");
    const AIScriptCondition* line = guard->states.head->conditions.head;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->target, guard->states.tail);
    ASSERT_NE(line->next, nullptr);
    EXPECT_EQ(line->next->target, nullptr);

    const uintptr_t before = cursor;
    for (const char* name : {"missing.scp", "Guard.txt", "..\\scripts\\Guard.scp"})
        EXPECT_EQ(AIScript_Compile("scripts", nullptr, name, &cursor, end), nullptr) << name;
    EXPECT_EQ(AIScript_Compile("scripts", nullptr, "Guard.scp", &cursor, cursor + 64), nullptr);
    EXPECT_EQ(cursor, before);

    // Into a script given: its states join it.
    put("scripts/more.scp", "STATE More\n{\n}\n");
    AIScript* into = guard;
    EXPECT_TRUE(AIScript_CompileFile(&into, nullptr, "more.scp", "scripts", &cursor, end));
    EXPECT_EQ(into, guard);
    EXPECT_EQ(ScriptKit_Count(guard->states), 3);
}

// The list file: first words only, in order, into the global list; names
// that do not fit their slot or name a path are skipped and names past the
// capacity dropped, each kind with one warning for the file.
TEST_F(ScriptLoadTest, ListFileNamesAndItsLimits) {
    std::string list = "; a comment line\n\nwander extra words\nguard\nmissing\n";
    list += std::string(20, 'n') + "\n" + std::string(21, 'n') + "\nsub\\x\n" +
            std::string(19, 'n') + "\n";
    put("scripts/script.txt", list);
    put("scripts/wander.scp", ScriptLoadOneState("Base"));
    put("scripts/guard.scp", ScriptLoadOneState("Base"));
    put("scripts/" + std::string(19, 'n') + ".scp", ScriptLoadOneState("Base"));
    EXPECT_EQ(AIScript_LoadList(nullptr, "scripts", &cursor, end, nullptr), 3);
    EXPECT_EQ(ScriptLoadNames(*AIScript_GlobalList()), "wander guard " + std::string(19, 'n'));
    ASSERT_EQ(g_scriptLoadWarnings.size(), 1u);
    EXPECT_NE(g_scriptLoadWarnings[0].find(std::string(20, 'n')), std::string::npos);

    // 130 names: 128 compiled, one warning.
    ScriptKit_Reset();
    g_scriptLoadWarnings.clear();
    list.clear();
    for (int32_t i = 0; i < kAIScriptListNames + 2; ++i) {
        list += "s" + std::to_string(i) + "\n";
        put("scripts/s" + std::to_string(i) + ".scp", "STATE Base\n{\n}\n");
    }
    put("scripts/script.txt", list);
    Rewind();
    EXPECT_EQ(AIScript_LoadList(nullptr, "scripts", &cursor, end, nullptr), kAIScriptListNames);
    EXPECT_EQ(ScriptKit_Count(*AIScript_GlobalList()), kAIScriptListNames);
    ASSERT_EQ(g_scriptLoadWarnings.size(), 1u);
    EXPECT_NE(g_scriptLoadWarnings[0].find("s128"), std::string::npos);

    // No list file: nothing.
    ScriptKit_Reset();
    EXPECT_EQ(AIScript_LoadList(nullptr, "nowhere", &cursor, end, nullptr), 0);
}

// The folder at start-up: "ai.pak" at the top of the region when the
// switch is on and it fits (the end comes down to below it), else the loose
// files. The sizes decide: an archive of at least the free space does not
// fit, and a cursor at or past the end is never passed.
TEST_F(ScriptLoadTest, LoadAllFromTheArchiveOrLooseFiles) {
    put("scripts/script.txt", "watch\n");
    put("scripts/watch.scp", ScriptLoadOneState("Loose"));
    // Padded, so that the loose scripts fit where the archive does not.
    const Bytes pak = QoPakWriteLoaded(
        kQoPakDirMagic, {{"script.txt", ScriptLoadBytes("watch\n"), 0},
                         {"watch.scp", ScriptLoadBytes(ScriptLoadOneState("Packed")), 0},
                         {"padding", Bytes(4000, 0), 0}});
    const uint64_t below = (pak.size() & ~size_t(15)) + 16;
    Bytes broken = pak;
    broken[8] = 0xFF;  // a total size past the bytes
    broken[9] = 0xFF;
    // Free bytes in the region besides what the scripts take.
    const size_t room = 4096;
    const struct {
        const char* what;
        bool usePak;
        const Bytes* archive;  // null: none
        uint64_t free;
        const char* state;
        bool lowered;
    } cases[] = {
        {"switch off", false, &pak, below + room, "Loose", false},
        {"no archive", true, nullptr, below + room, "Loose", false},
        {"archive", true, &pak, below + room, "Packed", true},
        {"archive that fits exactly", true, &pak, below, "<none>", true},
        {"archive one byte short", true, &pak, below - 1, "Loose", false},
        {"archive of the free space", true, &pak, pak.size(), "Loose", false},
        {"broken archive", true, &broken, below + room, "Loose", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptKit_Reset();
        g_scriptLoadWarnings.clear();
        AIScript_SetUsePak(c.usePak);
        std::remove((root + "scripts/ai.pak").c_str());
        if (c.archive)
            PutBytes("scripts/ai.pak", *c.archive);
        Rewind(size_t(c.free));
        const uintptr_t start = cursor;
        const uintptr_t endBefore = end;
        AIScriptLoadAll("scripts", &cursor, &end);
        const AIScriptList<AIScript>& global = *AIScript_GlobalList();
        EXPECT_EQ(ScriptLoadFirstState(global.head), c.state);
        EXPECT_EQ(end, c.lowered ? endBefore - below : endBefore);
        EXPECT_LE(cursor, end);
        EXPECT_TRUE(Inside(global, start, end));
    }
    // A cursor past the end: nothing is loaded, nothing moves.
    ScriptKit_Reset();
    Rewind(64);
    cursor = end + 32;
    AIScriptLoadAll("scripts", &cursor, &end);
    EXPECT_EQ(AIScript_GlobalList()->head, nullptr);
    EXPECT_EQ(cursor, end + 32);
    // The bytes past the region's end are never written.
    ScriptKit_Reset();
    PutBytes("scripts/ai.pak", pak);
    Rewind(below + room);
    const uintptr_t regionEnd = end;
    std::memset(reinterpret_cast<void*>(regionEnd), 0xAB, 64);
    AIScriptLoadAll("scripts", &cursor, &end);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_EQ(reinterpret_cast<uint8_t*>(regionEnd)[i], 0xAB) << i;
}

// The loose ".scp" files stand in for members the archive lacks, and the
// list in the folder for a list the archive lacks.
TEST_F(ScriptLoadTest, LooseFilesFillInForTheArchive) {
    put("scripts/script.txt", "watch\nextra\n");
    put("scripts/watch.scp", ScriptLoadOneState("Loose"));
    put("scripts/extra.scp", ScriptLoadOneState("LooseExtra"));
    PutBytes("scripts/ai.pak",
             QoPakWriteLoaded(kQoPakDirMagic,
                              {{"watch.scp", ScriptLoadBytes(ScriptLoadOneState("Packed")), 0}}));
    AIScriptLoadAll("scripts", &cursor, &end);
    const AIScriptList<AIScript>& global = *AIScript_GlobalList();
    ASSERT_EQ(ScriptLoadNames(global), "watch extra");
    EXPECT_EQ(ScriptLoadFirstState(global.head), "Packed");
    EXPECT_EQ(ScriptLoadFirstState(global.tail), "LooseExtra");
}

// The level's list: level scripts, their names kept, derived in passes (a
// base listed after the script that derives from it), then linked.
TEST_F(ScriptLoadTest, TheLevelsScriptsAreDerivedAndLinked) {
    mk("level");
    put("level/script.txt", "sentry\npost\n");
    put("level/sentry.scp",
        "DERIVEFROMSCRIPT\n{\nScript=post Source=Level\n}\n"
        "STATE Alert\n{\n}\n");
    put("level/post.scp",
        "PARAM 1 Reach 7\nSTATE Base\n{\nCONDITIONS\n{\n"
        "IF KitParse abcd > 1 goto Alert\n}\n}\nSTATE Alert\n{\n}\n");
    AISys sys;
    AIScript_LoadLevel(nullptr, "level", &cursor, end, &sys);
    ASSERT_EQ(ScriptLoadNames(sys.levelScripts), "sentry post");
    EXPECT_EQ(AIScript_GlobalList()->head, nullptr);
    ASSERT_EQ(sys.scriptNameCount, 2);
    EXPECT_STREQ(sys.scriptNames[0], "sentry");
    EXPECT_STREQ(sys.scriptNames[1], "post");
    AIScript* sentry = sys.levelScripts.head;
    EXPECT_EQ(sentry->flags & (kAIScriptLevel | kAIScriptDerivePending), kAIScriptLevel);
    EXPECT_STREQ(sentry->params[1].name, "Reach");
    // The base's Base state, copied and linked: its goto reaches the
    // sentry's own Alert, its argument prepared.
    ASSERT_NE(sentry->base, nullptr);
    EXPECT_EQ(sentry->base, sentry->states.head);
    const AIScriptCondition* line = sentry->base->conditions.head;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->target, AIScript_FindState("Alert", sentry));
    EXPECT_FLOAT_EQ(line->prepared.number, 4.0f);
}

// ---------------------------------------------------------------------------
// Reloading while the level runs

struct ScriptReloadTest : ScriptLoadTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptLoadTest::SetUp());
        mk("level");
        heap.assign(16 * 1024, 0);
        Heap(heap.size() - 64);
        std::memset(heap.data() + heap.size() - 64, 0xAB, 64);
        AICreature_Init(&creature);
    }
    void Heap(size_t bytes) {
        sys.heapBase = sys.heapCursor = heap.data();
        sys.heapEnd = heap.data() + bytes;
    }
    int32_t Run() {
        return AIScriptInst_Update(&sys, nullptr, &creature, &creature.script, 0.1f, 1);
    }

    AISys sys;
    AICreature creature;
    std::vector<uint8_t> heap;
};

// New names only: a level script of the name is replaced in the level's
// list, a global one set aside (its instances move on) with the new one in
// the global list, an unknown name joins the level's list; one by number.
TEST_F(ScriptReloadTest, NewScriptsReplaceTheirNamesakes) {
    put("level/script.txt", "lvl\n");
    put("level/lvl.scp", ScriptLoadOneState("Base", "old"));
    put("scripts/script.txt", "glob\n");
    put("scripts/glob.scp", ScriptLoadOneState("Base", "old"));
    AIScriptLoadAll("scripts", &cursor, &end);
    AIScript_LoadLevel(nullptr, "level", &cursor, end, &sys);
    AIScript* oldGlobal = AIScript_GlobalList()->head;
    AIScript* oldLevel = sys.levelScripts.head;
    ASSERT_NE(oldGlobal, nullptr);
    ASSERT_NE(oldLevel, nullptr);

    // Nothing new yet.
    put("level/new_scripts.txt", "lvl\n");
    EXPECT_EQ(AIScript_LoadNewScripts(&sys, "level"), 0);
    EXPECT_EQ(sys.heapCursor, heap.data());

    // A name of 20 characters would lose its end in its slot: skipped.
    put("level/new_scripts.txt", "lvl\nglob\nfresh\n" + std::string(20, 'n') + "\nlater\n");
    put("level/" + std::string(19, 'n') + ".scp", ScriptLoadOneState("Base", "cut"));
    put("level/glob.scp", ScriptLoadOneState("Base", "new"));
    put("level/fresh.scp", ScriptLoadOneState("Base", "fresh"));
    put("level/later.scp", ScriptLoadOneState("Base", "later"));
    EXPECT_EQ(AIScript_LoadNewScript(&sys, 5, "level"), 0);  // only four new
    EXPECT_EQ(AIScript_LoadNewScript(&sys, INT32_MAX, "level"), 0);
    EXPECT_EQ(AIScript_LoadNewScript(&sys, 2, "level"), 1);  // "fresh"
    EXPECT_EQ(ScriptLoadNames(sys.levelScripts), "lvl fresh");
    g_scriptLoadWarnings.clear();
    EXPECT_EQ(AIScript_LoadNewScripts(&sys, "level"), 2);  // "glob" and "later"
    EXPECT_EQ(g_scriptLoadWarnings.size(), 1u);
    EXPECT_EQ(ScriptLoadNames(sys.levelScripts), "lvl fresh later");
    EXPECT_EQ(ScriptLoadNames(*AIScript_GlobalList()), "glob");
    AIScript* newGlobal = AIScript_GlobalList()->head;
    EXPECT_NE(newGlobal, oldGlobal);
    EXPECT_EQ(oldGlobal->unloaded, 1);
    EXPECT_STREQ(newGlobal->states.head->actions.head->words[0], "new");
    // All of them in the heap.
    EXPECT_GT(reinterpret_cast<uintptr_t>(newGlobal), reinterpret_cast<uintptr_t>(heap.data()));
    EXPECT_LE(sys.heapCursor, sys.heapEnd);
    EXPECT_EQ(sys.scriptNameCount, 4);

    // A level script whose name the list does not hold yet is replaced.
    sys.scriptNameCount = 0;
    put("level/new_scripts.txt", "lvl\n");
    put("level/lvl.scp", ScriptLoadOneState("Base", "newer"));
    EXPECT_EQ(AIScript_LoadNewScripts(&sys, "level"), 1);
    EXPECT_EQ(ScriptLoadNames(sys.levelScripts), "fresh later lvl");
    EXPECT_STREQ(sys.levelScripts.tail->states.head->actions.head->words[0], "newer");
    EXPECT_NE(sys.levelScripts.tail, oldLevel);
}

// Two reloads while an instance runs a script of the first: the second
// compiles after the first, never over it, and the instance runs on
// unharmed. A full heap compiles nothing more and says so.
TEST_F(ScriptReloadTest, ALaterReloadNeverOverwritesAnEarlierOne) {
    AIScript_LoadLevel(nullptr, "level", &cursor, end, &sys);
    put("level/first.scp", "STATE Base\n{\nACTIONS\n{\nKitWait\nKitAct first words\n}\n}\n");
    put("level/new_scripts.txt", "first\n");
    ASSERT_EQ(AIScript_LoadNewScripts(&sys, "level"), 1);
    AIScript* first = sys.levelScripts.head;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(AIScriptInst_Start(&sys, &creature, &creature.script, nullptr, nullptr, nullptr,
                                 false, first, nullptr),
              1);
    ScriptKit_WaitCalls = 3;
    Run();
    const uintptr_t firstTop = reinterpret_cast<uintptr_t>(sys.heapCursor);

    put("level/second.scp", "STATE Base\n{\nACTIONS\n{\nKitAct " + std::string(200, 's') +
                                "\n}\n}\nSTATE Other\n{\n}\n");
    put("level/new_scripts.txt", "first\nsecond\n");
    ASSERT_EQ(AIScript_LoadNewScripts(&sys, "level"), 1);
    put("level/third.scp", "STATE Base\n{\n}\n");
    put("level/new_scripts.txt", "first\nsecond\nthird\n");
    ASSERT_EQ(AIScript_LoadNewScripts(&sys, "level"), 1);
    EXPECT_EQ(ScriptLoadNames(sys.levelScripts), "first second third");
    EXPECT_GE(reinterpret_cast<uintptr_t>(sys.levelScripts.head->next), firstTop);

    for (int32_t i = 0; i < 4; ++i)
        Run();
    EXPECT_EQ(ScriptKit_Log, "KitWaitKitWaitKitWaitKitWaitKitAct(first words)");
    EXPECT_EQ(creature.script.script, first);
    EXPECT_STREQ(first->name, "first");

    // Full: nothing more, one warning, nothing past the heap's end.
    Heap(reinterpret_cast<uintptr_t>(sys.heapCursor) - reinterpret_cast<uintptr_t>(heap.data()) +
         sizeof(AIScript) / 2);
    sys.heapCursor = sys.heapEnd - sizeof(AIScript) / 2;
    put("level/fourth.scp", "STATE Base\n{\n}\n");
    put("level/new_scripts.txt", "first\nsecond\nthird\nfourth\n");
    g_scriptLoadWarnings.clear();
    EXPECT_EQ(AIScript_LoadNewScripts(&sys, "level"), 0);
    EXPECT_EQ(g_scriptLoadWarnings.size(), 1u);
    EXPECT_EQ(ScriptKit_Count(sys.levelScripts), 3);
    for (size_t i = heap.size() - 64; i < heap.size(); ++i)
        EXPECT_EQ(heap[i], 0xAB);
}

}  // namespace
