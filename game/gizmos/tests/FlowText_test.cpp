// The flow-box text: the reader's cases (Collapse groups, link tables,
// conditions, actions, gizmo blocks and their flags), hostile text, the
// writer's exact text, load(save(g)), the backup file, the stream's room and
// the pruning of builder levels.
#include "game/gizmos/tests/flowtext_support.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/builder/BuilderSeams.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/LevelProp.h"

#include <stdlib.h>
#include <strings.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"

namespace {

// One row of the table in ReaderCases. what names the row in failure output, text goes through the
// fixture's Load, and check gets the graph that came back, already tested for null. An ASSERT that
// fails inside check leaves only that lambda, so the rows after it still run.
struct FlowTextCase {
    const char* what;
    std::string text;
    std::function<void(GIZFLOW*)> check;
};

// "FlowBox { <body> }" lines.
std::string FlowTextBox(const std::string& body) { return "FlowBox {\n" + body + "}\n"; }
// The line must bring its own newline, since nothing is put between the copies. The tests use it
// to go past the reader's list limits; n of 0 gives an empty string.
std::string FlowTextRepeat(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += line;
    return out;
}
// more is pasted as it is behind the Name line, so each word line in it needs its own newline.
// Type and Name are quoted without any escaping.
std::string FlowTextGizmo(const char* type, const char* name, const std::string& more = "") {
    return std::string("Gizmo {\nType \"") + type + "\"\nName \"" + name + "\"\n" + more + "}\n";
}

// i counts from 0 in text order. Callers use the result without a null test, so a test that is not
// sure of its box count asserts that first.
FLOWBOX* FlowTextAt(GIZFLOW* g, int i) { return g->boxes.GetNth(i); }

// A framework pool of the given room in place of the fixture's while it
// lives.
struct FlowTextPool {
    // The block is 16 bytes larger than the room asked for and the whole of it is offered to
    // CarveRegion, so a carve that has to round its start up can still find the full room.
    explicit FlowTextPool(uint32_t bytes) : block(new uint8_t[bytes + 16]) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + bytes + 16;
        EXPECT_TRUE(manager.CarveRegion(&cursor, &end, bytes));
        manager.Init();
        g_frameworkPool = &manager;
    }
    // Puts the former pool back before the members go, manager first and block last. What a load
    // took from this pool lies in block, so a test must delete its graph while this object still
    // lives.
    ~FlowTextPool() { g_frameworkPool = saved; }
    std::unique_ptr<uint8_t[]> block;
    MemoryManager manager{"flow text tests"};
    // This initialiser runs before the constructor's body, so it reads the global while it still
    // names the former pool.
    MemoryManager* saved = g_frameworkPool;
};

// A folder of its own as the file layer's root while it lives.
struct FlowTextFolder {
    // mkdtemp replaces the X characters in place, so path holds the real name afterwards. The root
    // gets a closing slash and path does not: a test that reaches the folder through the host's
    // own file calls has to add the slash itself.
    FlowTextFolder() {
        path = (std::filesystem::temp_directory_path() / "qo-flowtext-XXXXXX").string();
        EXPECT_NE(mkdtemp(path.data()), nullptr);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", path.c_str());
    }
    // The file layer is reset while its root still exists, then the folder goes. The error_code
    // form reports a failed removal through ec instead of throwing a filesystem error out of a
    // destructor.
    ~FlowTextFolder() {
        QoFileResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

TEST_F(FlowTest, ReaderCases) {
    // One group of two parents and one child. A negative link number refers to a group, counted
    // from 1, so -1 is the first group read.
    const std::string groups = "Collapse {\nParent 1 2\nParent 2 3\nChild 4\n}\n";
    const std::string three = FlowTextBox("") + FlowTextBox("") + FlowTextBox("");
    const FlowTextCase cases[] = {
        {"only Collapse groups give an empty graph", groups + groups,
         [](GIZFLOW* g) { EXPECT_EQ(g->boxes.GetCount(), 0); }},
        {"Parent -1 adds the first group's parents with their outputs",
         groups + FlowTextBox("Parent -1 7\nChild -1\n") + three,
         [](GIZFLOW* g) {
             // The text holds four boxes, 0 to 3. The line "Parent -1 7" brings in the group's
             // parents 1 and 2 with the outputs 2 and 3 given in the group, not with its own 7.
             // Child 4 is added as well, but as there is no box 4 it keeps its index and has a
             // null box.
             FLOWBOX* b = FlowTextAt(g, 0);
             ASSERT_EQ(b->parents.GetCount(), 2);
             EXPECT_EQ(b->parents.Head()->box, FlowTextAt(g, 1));
             EXPECT_EQ(b->parents.Head()->output, 2);
             EXPECT_EQ(b->parents.Tail()->box, FlowTextAt(g, 2));
             EXPECT_EQ(b->parents.Tail()->output, 3);
             ASSERT_EQ(b->children.GetCount(), 1);
             EXPECT_EQ(b->children.Head()->index, 4);
             EXPECT_EQ(b->children.Head()->box, nullptr);
         }},
        {"17 parents keep 16, 33 children keep 32",
         FlowTextBox(FlowTextRepeat("Parent 0 0\n", 17) + FlowTextRepeat("Child 0\n", 33)),
         [](GIZFLOW* g) {
             // Each line names box 0, the box itself, so neither a link to itself nor a repeated
             // one is refused. The lines past the limit are dropped and the load still succeeds.
             EXPECT_EQ(FlowTextAt(g, 0)->parents.GetCount(), 16);
             EXPECT_EQ(FlowTextAt(g, 0)->children.GetCount(), 32);
         }},
        {"Sum 2 counts 2, Any counts 255",
         FlowTextBox("Condition {\nType sum 2\n}\n") + FlowTextBox("Condition {\nType Any\n}\n"),
         [](GIZFLOW* g) {
             // The type word is matched whatever its case: "sum" here and "Sum" in kFlowTextSmall
             // give the same type. Any takes no number, and its count is the marker
             // kFlowCountNone.
             ASSERT_NE(FlowTextAt(g, 0)->Condition(), nullptr);
             EXPECT_EQ(FlowTextAt(g, 0)->Condition()->type, kFlowCondSum);
             EXPECT_EQ(FlowTextAt(g, 0)->Condition()->count, 2);
             ASSERT_NE(FlowTextAt(g, 1)->Condition(), nullptr);
             EXPECT_EQ(FlowTextAt(g, 1)->Condition()->type, kFlowCondAny);
             EXPECT_EQ(FlowTextAt(g, 1)->Condition()->count, kFlowCountNone);
         }},
        {"an unknown condition type leaves a condition box without data",
         FlowTextBox("Condition {\nType Most\nMonitorInputs\n}\n"),
         [](GIZFLOW* g) {
             // The block alone decides the kind, even though its type word gave no condition data.
             // The lines after the bad type are still read, which is why MonitorInputs arrives in
             // flags. Code that sees a condition box must therefore expect null data.
             EXPECT_EQ(FlowTextAt(g, 0)->kind, kFlowBoxCondition);
             EXPECT_EQ(FlowTextAt(g, 0)->data, nullptr);
             EXPECT_EQ(FlowTextAt(g, 0)->flags, kFlowMonitorInputs);
         }},
        {"an unknown action word is skipped and the next line read",
         FlowTextBox("Action {\nJump high\nhide \"name=door\" FALSE\nCount 1 \\\n 2\n}\n"),
         [](GIZFLOW* g) {
             // The backslash at the end of the Count line joins the next line to it, so Count gets
             // the two arguments 1 and 2. "hide" is found whatever its case and shown under its
             // registered spelling.
             EXPECT_NE(FlowTest_Describe(g).find("act Hide(name=door,FALSE) act Count(1,2)\n"),
                       std::string::npos)
                 << FlowTest_Describe(g);
             // The log was cleared before the load, so this also says that neither the skipped
             // Jump nor Hide left an entry in it.
             EXPECT_EQ(FlowTest_calls, std::vector<std::string>{"parse:Count 1 2"});
         }},
        {"OutputOnly keeps the flags named before it, as the writer orders them",
         FlowTextBox(FlowTextGizmo("TestGiz", "a", "StartInvisible\nReverse\nOutputOnly\n")),
         [](GIZFLOW* g) {
             // The two mode flags are on by default and go off only when NotFreeplay or
             // NotStoryMode is named. Here neither is, so both stand beside the three flags from
             // the text.
             EXPECT_EQ(FlowTextAt(g, 0)->flags, kFlowStartInvisible | kFlowReverse |
                                                    kFlowOutputOnly | kFlowOnFreePlay |
                                                    kFlowOnStoryMode);
         }},
        {"the last gizmo block sets the flags",
         FlowTextBox(FlowTextGizmo("TestGiz", "a", "StartInvisible\n") +
                     FlowTextGizmo("TestGiz", "b", "RevInvis\nNotStoryMode\n")),
         [](GIZFLOW* g) {
             // Flags belong to the box, not to the entry. The second block starts afresh:
             // StartInvisible from the first is gone, and NotStoryMode leaves only the free play
             // flag of the two defaults. Both entries stay.
             EXPECT_EQ(FlowTextAt(g, 0)->flags, kFlowRevInvis | kFlowOnFreePlay);
             EXPECT_EQ(FlowTextAt(g, 0)->GizmoEntries()->gizmos.GetCount(), 2);
         }},
        {"unregistered kinds and empty names add no entry; the box stays a gizmo box",
         FlowTextBox(FlowTextGizmo("NoSuchKind", "a") + "Gizmo {\nType \"TestGiz\"\n}\n"),
         [](GIZFLOW* g) {
             // The first block has an unknown kind and the second has no name. The flags stay 0,
             // so a block that adds no entry does not switch on the default mode flags either.
             ASSERT_NE(FlowTextAt(g, 0)->GizmoEntries(), nullptr);
             EXPECT_EQ(FlowTextAt(g, 0)->GizmoEntries()->gizmos.GetCount(), 0);
             EXPECT_EQ(FlowTextAt(g, 0)->flags, 0);
         }},
        {"name, position, assist id; a box without blocks is an empty gizmo box",
         FlowTextBox("Name \"Gate Box\"\nx -3.5\ny 4\nAIAssistId 7\nNum_Gizmos 9\nBoxID 4\n") +
             FlowTextBox("x 12\nAIAssistId 40\n"),
         [](GIZFLOW* g) {
             // An assist id of 7 is kept while 40 is read as 0. The Num_Gizmos and BoxID lines
             // change nothing: the box that says 4 is still the first, and the one without a y
             // line stands at 0.
             EXPECT_EQ(FlowTest_Describe(g),
                       "kind 0 flags 0000 assist 7 name 'Gate Box' at -3.5,4 |\n"
                       "kind 0 flags 0000 assist 0 name '' at 12,0 |\n");
             EXPECT_EQ(g->nextX, 12.0f);
         }},
        {"an index past the boxes resolves to no box", FlowTextBox("Parent 5 0\nChild 99999\n"),
         [](GIZFLOW* g) {
             // The links stay in their lists with a null box, so whoever walks a list has to test
             // box. 99999 is also past the 16-bit range of box indices.
             EXPECT_EQ(FlowTextAt(g, 0)->parents.Head()->box, nullptr);
             EXPECT_EQ(FlowTextAt(g, 0)->children.Head()->box, nullptr);
         }},
        {"a box open at the end of the text is kept", "FlowBox {\nName \"last\"\nAction {\nSay hi",
         [](GIZFLOW* g) {
             // The text stops inside an argument line, with no newline and neither block closed;
             // the word read so far still counts as an argument.
             EXPECT_EQ(FlowTest_Describe(g),
                       "kind 2 flags 0000 assist 0 name 'last' at 0,0 | act Say(hi)\n");
         }},
        {"a later block of another kind replaces the box's data",
         FlowTextBox(FlowTextGizmo("TestGiz", "a") + "Condition {\nType All\n}\n"),
         [](GIZFLOW* g) {
             // A box has one data of one kind at a time, so the gizmo entry read before the
             // Condition block is given up.
             EXPECT_EQ(FlowTextAt(g, 0)->kind, kFlowBoxCondition);
             ASSERT_NE(FlowTextAt(g, 0)->Condition(), nullptr);
         }},
    };
    for (const FlowTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is shared by the whole fixture. Without this the calls of one row would show up
        // in the next, and the action row compares the complete log.
        FlowTest_calls.clear();
        GIZFLOW* g = Load(c.text);
        ASSERT_NE(g, nullptr);
        // Reading is not a change: a fresh graph has changed at 0, and GizFlow_Save answers 1 for
        // such a graph without writing.
        EXPECT_EQ(g->loaded, 1);
        EXPECT_EQ(g->changed, 0);
        c.check(g);
    }
}

// The six entries are checked in text order by stepping through the list with Next(). The first
// three show lookup by name: in the kind named, then in all kinds, then not found at all. The
// other three show what happens for kinds whose gizmo is made by the load or whose entry name gets
// a prefix.
TEST_F(FlowTest, GizmoEntriesFindOrMakeTheirGizmos) {
    GizmoBase* door = Add(kFlowTestGiz, "door");
    GizmoBase* other = Add(kFlowTestSocket, "plug");
    GIZFLOW* g =
        Load(FlowTextBox(FlowTextGizmo("TestGiz", "DOOR") + FlowTextGizmo("TestGiz", "plug") +
                         FlowTextGizmo("TestGiz", "gone") +
                         FlowTextGizmo("GizTimer", "tick", "Timer 4 1.5\nRandomTime\n") +
                         FlowTextGizmo("GizRandom", "dice",
                                       "NumRandomOutputs 3\nRandomOutputChance 0 "
                                       "10\nRandomOutputChance 2 30\nRandomOutputChance "
                                       "9 99\n") +
                         FlowTextGizmo("QoSpecial", "crate")));
    FLOWGIZMO* e = FlowTextAt(g, 0)->GizmoEntries()->gizmos.Head();
    // The gizmo is found although the case differs, and the entry keeps the spelling of the text.
    EXPECT_EQ(e->gizmo, door);
    EXPECT_STREQ(e->name, "DOOR");
    e = e->Next();
    EXPECT_EQ(e->gizmo, other);  // found in all kinds
    // The entry keeps the kind written in the text, although the gizmo it found was added under
    // kFlowTestSocket.
    EXPECT_EQ(e->kind, kFlowTestGiz);
    e = e->Next();
    EXPECT_EQ(e->gizmo, nullptr);  // kept by name
    EXPECT_STREQ(e->name, "gone");
    e = e->Next();
    // The entry only holds a GIZMO pointer, so the dynamic_cast proves which class was made. It
    // gives null for a null gizmo too, and the ASSERT below catches both cases.
    auto* timer = dynamic_cast<GizmoTimer*>(static_cast<GizmoBase*>(e->gizmo));
    ASSERT_NE(timer, nullptr);
    EXPECT_STREQ(e->name, timer->name);
    // The text gives "Timer 4 1.5", larger number first; the ends are stored in order, 1.5 as the
    // minimum and 4 as the maximum.
    EXPECT_EQ(timer->minTime, 1.5f);
    EXPECT_EQ(timer->maxTime, 4.0f);
    EXPECT_EQ(timer->options & kGizmoTimerRandomTime, 1);
    e = e->Next();
    auto* random = dynamic_cast<GizmoRandom*>(static_cast<GizmoBase*>(e->gizmo));
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->outputCount, 3);
    // Outputs 0 and 2 get their 10 and 30. Output 1 is not named and stays at 0, and the line for
    // output 9, past the three outputs, touches none of them.
    EXPECT_EQ(random->chances[0], 10);
    EXPECT_EQ(random->chances[1], 0);
    EXPECT_EQ(random->chances[2], 30);
    e = e->Next();
    EXPECT_STREQ(e->name, "qaz_crate");
    EXPECT_EQ(e->kind, kFlowTestSpecial);
}

// Each text here breaks a limit or the block structure. What is expected is a graph cut down to
// what fits, not a failed load.
TEST_F(FlowTest, HostileTextGivesAGraph) {
    const std::string longWord(300, 'w');
    std::string manyGroups;
    for (int i = 0; i < 100; ++i)
        manyGroups += "Collapse {\nParent " + std::to_string(i) + " 1\n}\n";
    std::string args;
    for (int i = 0; i < 20; ++i)
        args += " a" + std::to_string(i);
    const std::string fullGroup = "Collapse {\n" + FlowTextRepeat("Parent 3 3\n", 20) + "}\n";

    GIZFLOW* g =
        Load(FlowTextBox("Name \"" + longWord + "\"\nAction {\nSay " + longWord + args + "\n}\n"));
    EXPECT_EQ(std::strlen(FlowBox_Name(FlowTextAt(g, 0))), size_t(kFlowNameMax));
    GIZACTION* a = FlowTextAt(g, 0)->Actions();
    ASSERT_NE(a, nullptr);
    // The long word and the 20 short ones make 21 arguments, of which 16 are kept. The long word
    // is argument 0, cut to 63 characters, so a0 is argument 1 and a14 is argument 15; a15 to a19
    // are dropped.
    EXPECT_EQ(a->argCount, 16);
    EXPECT_EQ(std::strlen(a->args[0]), 63u);
    EXPECT_STREQ(a->args[15], "a14");

    // Groups past 96 are dropped: -96 is the last stored one, -97 nothing.
    g = Load(manyGroups + FlowTextBox("Parent -96 0\nParent -97 0\nParent -2147483648 0\n"));
    // Group number 96 was written with i = 95, hence the index 95. -2147483648 has no positive
    // counterpart in 32 bits, so turning it into a group number by negation would overflow; it
    // must add no link.
    ASSERT_EQ(FlowTextAt(g, 0)->parents.GetCount(), 1);
    EXPECT_EQ(FlowTextAt(g, 0)->parents.Head()->index, 95);

    // A full group expands to its 16 stored entries.
    g = Load(fullGroup + FlowTextBox("Parent -1 0\n"));
    EXPECT_EQ(FlowTextAt(g, 0)->parents.GetCount(), 16);

    // Stray closers, blocks outside boxes and binary noise.
    g = Load("}\n}\nGizmo {\nName \"x\"\n}\nCondition {\nFlowBox\n\x01\x02\xff\n}\n\"\n");
    // The one box comes from the bare FlowBox word, which opens a box even without its brace. The
    // Gizmo and Condition blocks that stand outside a box make none.
    EXPECT_EQ(g->boxes.GetCount(), 1);

    // Without any text: an empty, loaded graph.
    g = Keep(LoadGizFlow(nullptr, &kinds->set, nullptr, nullptr, 0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->boxes.GetCount(), 0);
    EXPECT_EQ(g->loaded, 1);
}

// A group's list ends at its own number; a group reached twice expands
// twice; a cycle and a web of references end.
TEST_F(FlowTest, CollapseGroupsExpandUpToTheirOwnNumber) {
    std::string web;  // group k names group k + 1 twice; the last holds Child 3
    for (int k = 0; k < 95; ++k) {
        // Group k + 1 names group k + 2: for k = 0 that is -2, for k = 94 it is -96, the group
        // added after the loop. That fills the 96 groups that are stored. As each group names the
        // next one twice, following every path would reach the last group 2^95 times.
        const std::string next = std::to_string(-(k + 2));
        web += "Collapse {\nParent " + next + " 0\nParent " + next + " 0\nChild " + next +
               "\nChild " + next + "\n}\n";
    }
    web += "Collapse {\nChild 3\n}\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> parents, children;
    };
    // In the cycle, group 1 leads to group 2, whose -1 points back to the group being expanded and
    // adds nothing; group 2 goes on to its 2, then group 1 to its 1, giving 2, 1. In the web the
    // children stop at the box's limit of 32, but no parent is ever added there, so a full list
    // cannot be what ends that walk.
    const Case cases[] = {
        {"own number ends the list",
         "Collapse {\nParent 1 0\nParent -1 0\nParent 2 0\nChild 4\nChild -1\nChild 5\n}\n" +
             FlowTextBox("Parent -1 0\nChild -1\n"),
         {1},
         {4}},
        {"reached twice, added twice",
         "Collapse {\nParent 5 1\nChild 6\n}\n"
         "Collapse {\nParent -1 0\nParent -1 0\nChild -1\nChild -1\n}\n" +
             FlowTextBox("Parent -2 0\nChild -2\n"),
         {5, 5},
         {6, 6}},
        {"a cycle adds nothing more",
         "Collapse {\nParent -2 0\nParent 1 1\n}\n"
         "Collapse {\nParent -1 0\nParent 2 2\n}\n" +
             FlowTextBox("Parent -1 0\n"),
         {2, 1},
         {}},
        {"a web of references is cut short",
         web + FlowTextBox("Parent -1 0\nChild -1\n"),
         {},
         std::vector<int>(32, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each text has a single box, so most links have no box to point to. The lists below
        // therefore compare the indices, which are kept whether or not the box exists.
        FLOWBOX* b = FlowTextAt(Load(c.text), 0);
        std::vector<int> parents, children;
        for (FLOWLINK* l = b->parents.Head(); l; l = l->Next())
            parents.push_back(l->index);
        for (FLOWLINK* l = b->children.Head(); l; l = l->Next())
            children.push_back(l->index);
        EXPECT_EQ(parents, c.parents);
        EXPECT_EQ(children, c.children);
    }
}

// A box of very many action lines keeps them all in order, and a later
// Action block of the same box goes on after them.
TEST_F(FlowTest, ManyActionLinesLoadInOrder) {
    constexpr int kLines = 20000;
    std::string text = "FlowBox {\nAction {\n";
    for (int i = 0; i < kLines - 1; ++i)
        text += "Say " + std::to_string(i) + "\n";
    // The last line sits in a second Action block, so the count comes out right only if that block
    // is linked on behind the first.
    text += "}\nAction {\nSay " + std::to_string(kLines - 1) + "\n}\n}\n";
    // Keeps the text within the load stream, so that a short count below cannot come from a text
    // that was too long.
    ASSERT_LE(text.size(), size_t(kFlowLoadStreamMax));
    // Room for 20000 actions: 8 MiB is about 419 bytes a line. The graph comes straight from
    // LoadGizFlow and is deleted at the end of the test, while this pool is still in place.
    FlowTextPool big(8u << 20);
    GIZFLOW* g = LoadGizFlow(nullptr, &kinds->set, nullptr, text.data(), int32_t(text.size()));
    ASSERT_NE(g, nullptr);
    // n stops at the first action that is out of order or has the wrong number of arguments, so on
    // failure it tells where the chain went wrong.
    int n = 0;
    for (GIZACTION* a = FlowTextAt(g, 0)->Actions(); a; a = a->next, ++n)
        if (a->argCount != 1 || std::to_string(n) != a->args[0])
            break;
    EXPECT_EQ(n, kLines);
    delete g;
}

// The group expansions are counted over the whole load: many Parent lines
// naming a web of groups that name each other stop expanding early, and the
// next load expands in full again.
TEST_F(FlowTest, GroupExpansionHasOneBudgetPerLoad) {
    // No group holds a real link, so the box's list stays empty and its limit of 16 can never end
    // the expansion. Only the count kept over the load does.
    std::string web;  // group k names group k + 1 twice; the last is empty
    for (int k = 0; k < 95; ++k)
        web += "Collapse {\nParent " + std::to_string(-(k + 2)) + " 0\nParent " +
               std::to_string(-(k + 2)) + " 0\n}\n";
    web += "Collapse {\n}\n";
    // 15000 lines each start the web again. The plain "Parent 7 1" behind them must still be
    // added: the spent budget stops the expansion of groups, not the reading of ordinary links.
    const std::string text =
        web + FlowTextBox(FlowTextRepeat("Parent -1 0\n", 15000) + "Parent 7 1\n");
    ASSERT_LE(text.size(), size_t(kFlowLoadStreamMax));
    FLOWBOX* b = FlowTextAt(Load(text), 0);
    ASSERT_EQ(b->parents.GetCount(), 1);
    EXPECT_EQ(b->parents.Head()->index, 7);

    // Shows that the count starts anew with a load. A leftover from the load before would cut this
    // list short, while a fresh one lets the same group expand twice, giving 5, 6, 5, 6.
    b = FlowTextAt(
        Load("Collapse {\nParent 5 1\nParent 6 2\n}\n" + FlowTextBox("Parent -1 0\nParent -1 0\n")),
        0);
    std::vector<int> parents;
    for (FLOWLINK* l = b->parents.Head(); l; l = l->Next())
        parents.push_back(l->index);
    EXPECT_EQ(parents, (std::vector<int>{5, 6, 5, 6}));
}

// A special entry is named with the kind's prefix, read back through it,
// and found again by that name however long the special's name; each made
// random gizmo keeps its own entry.
TEST_F(FlowTest, EntriesKeepTheirOwnGizmos) {
    // The slot's manager is deleted and replaced by the real one for specials, which is then told
    // about the set. It has to happen before the first load, because the entries are looked up
    // through the managers in this set.
    GizmoKindEntry& slot = kinds->set.kinds[kFlowTestSpecial];
    delete slot.manager;
    slot.manager = GizmoSpecial_CreateManager(&world);
    slot.manager->SetGizmoSet(&kinds->set);
    const std::string longName(30, 's');
    // The scene objects carry one prefix and the flow text none, while the entries end up with a
    // third form that starts with "qaz_". The scene entries point into these strings, so the
    // strings must outlive them.
    const std::string sceneNames[] = {"boo_crate", "boo_" + longName};
    QoSceneSpecialEntry sceneEntries[2] = {{nullptr, sceneNames[0].c_str()},
                                           {nullptr, sceneNames[1].c_str()}};
    ZuboSpecialList specials;
    for (QoSceneSpecialEntry& entry : sceneEntries) {
        auto* special = new ZuboSpecial();
        special->sceneObject = special->MakeObject(false);
        special->sceneObject->special.entry = &entry;
        specials.Link(special);
    }
    world.specialList = &specials;

    GIZFLOW* first = Load(FlowTextBox(FlowTextGizmo("QoSpecial", "crate") +
                                      FlowTextGizmo("QoSpecial", longName.c_str())) +
                              FlowTextBox(FlowTextGizmo("GizRandom", "dice")) +
                              FlowTextBox(FlowTextGizmo("GizRandom", "dice")),
                          &world);
    // Flattens the graph into one list in box order: 0 and 1 are the specials, 2 and 3 the two
    // random gizmos. It uses GizmoEntries() without a test, so it is fit only for graphs made of
    // gizmo boxes alone.
    auto entries = [](GIZFLOW* g) {
        std::vector<FLOWGIZMO*> out;
        for (FLOWBOX* b = g->boxes.Head(); b; b = b->Next())
            for (FLOWGIZMO* e = b->GizmoEntries()->gizmos.Head(); e; e = e->Next())
                out.push_back(e);
        return out;
    };
    const std::vector<FLOWGIZMO*> made = entries(first);
    ASSERT_EQ(made.size(), 4u);
    std::vector<GIZMO*> gizmos;
    for (FLOWGIZMO* e : made) {
        ASSERT_NE(e->gizmo, nullptr) << e->name;
        // The entry carries the name of the gizmo itself, and that name is what it is found by
        // later.
        EXPECT_STREQ(e->name, static_cast<GizmoBase*>(e->gizmo)->name);
        gizmos.push_back(e->gizmo);
    }
    EXPECT_STREQ(made[0]->name, "qaz_crate");
    // The prefix adds four characters to the 30 of the special's name, and the result is cut at
    // kFlowNameMax. The cut name must still lead back to the gizmo.
    EXPECT_EQ(std::string(made[1]->name), ("qaz_" + longName).substr(0, kFlowNameMax));
    // Both boxes ask for a random gizmo called "dice". Sharing one would tie the two boxes
    // together, so each gets its own.
    EXPECT_NE(gizmos[2], gizmos[3]);

    GizFlow_RelinkGizmos(first);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->gizmo, gizmos[i]) << i;
    // The specials are read back to the same gizmos; nothing new is made.
    const std::vector<FLOWGIZMO*> back = entries(Load(Save(first), &world));
    ASSERT_EQ(back.size(), 4u);
    // Only the two specials are compared with the gizmos of the first load; the random ones at 2
    // and 3 are left out.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i]->gizmo, gizmos[i]) << i;
        EXPECT_STREQ(back[i]->name, made[i]->name);
    }
    EXPECT_EQ(slot.manager->gizmos.Count(), 2);
    // specials is a local that ends with this function, while world belongs to the fixture and
    // lives on, so the pointers are cleared first.
    world.specialList = nullptr;
    world.gizFlow = nullptr;
}

// Three boxes in a chain, 0 to 1 to 2, one of each kind. The text deliberately differs from what
// the writer gives: no BoxID or Num_Gizmos, positions partly left out, and FALSE without quotes.
const char* const kFlowTextSmall =
    "FlowBox {\n\tName \"Lever\"\n\tx 10\n\ty 20\n\tChild 1\n"
    "\tGizmo {\n\t\tType \"TestGiz\"\n\t\tName \"lever\"\n\t\tStartInvisible\n\t\tNotFreeplay\n"
    "\t}\n}\n"
    "FlowBox {\n\tParent 0 1\n\tChild 2\n\tName \"Both\"\n"
    "\tCondition {\n\t\tType Sum 2\n\t\tMonitorInputs\n\t}\n}\n"
    "FlowBox {\n\tParent 1 0\n\tName \"Act\"\n\tAction {\n\t\tHide \"name=door\" FALSE\n\t}\n}\n";

TEST_F(FlowTest, SaveWritesTheExactText) {
    GIZFLOW* g = Load(kFlowTextSmall);
    // The writer adds BoxID and Num_Gizmos, writes positions left out of the text as 0.000000,
    // quotes each action argument and puts a blank line behind each box. Mode flags are written
    // the other way round: a word appears only for a mode that is off, so the lever gets
    // NotFreeplay and no line for story mode.
    EXPECT_EQ(Save(g),
              "FlowBox {\n\tBoxID 0\n\tChild 1\n\tx 10.000000\n\ty 20.000000\n\tName \"Lever\"\n"
              "\tNum_Gizmos 1\n\tGizmo {\n\t\tType \"TestGiz\"\n\t\tName \"lever\"\n"
              "\t\tStartInvisible\n\t\tNotFreeplay\n\t}\n}\n\n"
              "FlowBox {\n\tBoxID 1\n\tParent 0 1\n\tChild 2\n\tx 0.000000\n\ty 0.000000\n"
              "\tName \"Both\"\n\tCondition {\n\t\tType Sum 2\n\t\tMonitorInputs\n\t}\n}\n\n"
              "FlowBox {\n\tBoxID 2\n\tParent 1 0\n\tx 0.000000\n\ty 0.000000\n\tName \"Act\"\n"
              "\tAction {\n\t\tHide \"name=door\" \"FALSE\"\n\t}\n}\n\n");
    // A timer with an end at 0 is written as one number.
    GIZFLOW* timers = Load(FlowTextBox(
        FlowTextGizmo("GizTimer", "t", "Timer 5\n") + FlowTextGizmo("GizTimer", "u", "Timer -2\n") +
        FlowTextGizmo("GizTimer", "v", "Timer 4 1.5\nRandomTime\n")));
    // "Timer 5" stands for 0 to 5 and "Timer -2" for -2 to 0, so one number is enough to restore
    // both ends. "Timer 4 1.5" has no end at 0 and comes out as two numbers, the smaller first.
    EXPECT_EQ(Save(timers),
              "FlowBox {\n\tBoxID 0\n\tx 0.000000\n\ty 0.000000\n\tName \"\"\n\tNum_Gizmos 3\n"
              "\tGizmo {\n\t\tType \"GizTimer\"\n\t\tName \"t\"\n\t\tTimer 5.000000\n\t}\n"
              "\tGizmo {\n\t\tType \"GizTimer\"\n\t\tName \"u\"\n\t\tTimer -2.000000\n\t}\n"
              "\tGizmo {\n\t\tType \"GizTimer\"\n\t\tName \"v\"\n\t\tTimer 1.500000 4.000000\n"
              "\t\tRandomTime\n\t}\n}\n\n");
}

// Saved and read back, a box keeps its flags whatever order its text named
// them in, and its position and timer range to the bit however often it is
// saved ("%f" alone turned -300.25 into -300.249969 on every save).
TEST_F(FlowTest, ASavedGraphReadsBackTheSame) {
    // The numbers are picked to be hard on a six-decimal text. 123456.79, for instance, is held as
    // 123456.7890625, because floats of that size lie 1/128 apart.
    GIZFLOW* g =
        Load(FlowTextBox("x -300.25\ny 0.1\n" +
                         FlowTextGizmo("TestGiz", "a", "OutputOnly\nStartInvisible\nReverse\n")) +
             FlowTextBox("x 123456.79\ny -7.000001\n" +
                         FlowTextGizmo("GizTimer", "t", "Timer 0.3 2.71828\n")));
    auto timer = [](GIZFLOW* graph) {
        FLOWGIZMO* e = FlowTextAt(graph, 1)->GizmoEntries()->gizmos.Head();
        return e ? dynamic_cast<GizmoTimer*>(static_cast<GizmoBase*>(e->gizmo)) : nullptr;
    };
    // Compares the stored pattern, not the value: == would take 0 and -0 for equal.
    auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    const uint16_t flags = FlowTextAt(g, 0)->flags;
    EXPECT_EQ(flags, kFlowStartInvisible | kFlowReverse | kFlowOutputOnly | kFlowOnFreePlay |
                         kFlowOnStoryMode);
    ASSERT_NE(timer(g), nullptr);
    // Each round saves the graph read back in the round before but compares it with the first one,
    // so a small drift adds up over the three saves and is not hidden by comparing neighbours.
    GIZFLOW* last = g;
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        GIZFLOW* back = Load(Save(last));
        EXPECT_EQ(FlowTextAt(back, 0)->flags, flags);
        for (int b = 0; b < 2; ++b) {
            EXPECT_EQ(bits(FlowTextAt(back, b)->x), bits(FlowTextAt(g, b)->x)) << b;
            EXPECT_EQ(bits(FlowTextAt(back, b)->y), bits(FlowTextAt(g, b)->y)) << b;
        }
        ASSERT_NE(timer(back), nullptr);
        EXPECT_EQ(bits(timer(back)->minTime), bits(timer(g)->minTime));
        EXPECT_EQ(bits(timer(back)->maxTime), bits(timer(g)->maxTime));
        last = back;
    }
    // The loop only shows that the copies agree with g; this line shows that g itself read the
    // number correctly.
    EXPECT_FLOAT_EQ(FlowTextAt(g, 0)->x, -300.25f);

    // Digits past a float's range read as an infinity: written so that it
    // reads back as the same infinity.
    GIZFLOW* wide = Load(FlowTextBox("x -" + std::string(45, '7') + ".25\n"));
    // 45 digits make about 7.8e44, while a float ends near 3.4e38.
    EXPECT_TRUE(std::isinf(FlowTextAt(wide, 0)->x));
    const std::string once = Save(wide);
    GIZFLOW* wideBack = Load(once);
    EXPECT_EQ(bits(FlowTextAt(wideBack, 0)->x), bits(FlowTextAt(wide, 0)->x));
    // Saving the graph that was read back must give the same text again, so the form chosen for an
    // infinity is stable.
    EXPECT_EQ(Save(wideBack), once);
}

// A copy that fails part way gives the argument array back with the size it
// was taken with: the pool's buckets of the wrong sizes (8 * copies made)
// stay empty whatever the room.
TEST_F(FlowTest, AFailedArgumentCopyGivesTheArrayBackWhole) {
    const std::string text = FlowTextBox("Action {\nSay a b c d\n}\n");
    int dropped = 0;
    // The room grows in steps of 4, so the pool runs out at a different point of the load from one
    // run to the next, among them the middle of the argument copies.
    for (uint32_t room = 64; room <= 512; room += 4) {
        FlowTextPool small(room);
        GIZFLOW* g = LoadGizFlow(nullptr, &kinds->set, nullptr, text.data(), int32_t(text.size()));
        // The bucket for a size is size / 4 - 1. The array for four arguments takes 4 * 8 = 32
        // bytes; 16 and 24 would be its size after two or three copies. The counts are read before
        // the graph is deleted, so blocks freed by the delete cannot blur them.
        EXPECT_EQ(small.manager.bucketCounts[16 / 4 - 1], 0u) << room;
        EXPECT_EQ(small.manager.bucketCounts[24 / 4 - 1], 0u) << room;
        // Counts the runs in which the box was made but its action was not, that is, where the
        // room ran out between the two. In the smallest rooms g may be null.
        if (g && g->boxes.GetCount() == 1 && !FlowTextAt(g, 0)->data)
            ++dropped;
        delete g;
    }
    // Without at least one such run the bucket checks above would pass without having tested a
    // failed copy.
    EXPECT_GT(dropped, 0);
}

// Box indices are 16-bit: a file's boxes past kFlowBoxesMax are dropped, a
// larger graph is not written and no box is made past it.
TEST_F(FlowTest, BoxesPastTheIndexRangeAreDropped) {
    GizmoBase* a = Add(kFlowTestGiz, "a");
    GizmoBase* b = Add(kFlowTestGiz, "b");
    FlowTextFolder folder;
    FlowTextPool big(16u << 20);
    std::string text;
    // Two boxes more than fit. Each has an empty Action block, which keeps the text per box short.
    for (int32_t i = 0; i < kFlowBoxesMax + 2; ++i)
        text += "FlowBox {\nAction {\n}\n}\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the load opens it.
    std::ofstream(folder.path + "/many.git", std::ios::binary) << text;
    GIZFLOW* g = LoadGizFlow(nullptr, &kinds->set, "many.git", nullptr, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->boxes.GetCount(), kFlowBoxesMax);
    EXPECT_EQ(g->boxes.Tail()->index, kFlowBoxesMax - 1);
    // GizFlow_LinkGizmos works on the world's graph, so the full one is put there for the call.
    // Linking a to b would need new boxes; it must answer 0 and leave the count as it is.
    world.gizFlow = g;
    EXPECT_EQ(GizFlow_LinkGizmos(&world, a, b), 0);
    world.gizFlow = nullptr;
    EXPECT_EQ(g->boxes.GetCount(), kFlowBoxesMax);
    // Puts one box too many straight into the list, past the checks of the reader and of the
    // linking call. changed has to be set as well, or the save would answer 1 without looking at
    // the graph's size.
    g->boxes.InsertAfter(new FLOWBOX, nullptr);
    g->changed = 1;
    EXPECT_EQ(GizFlow_Save(g, "many.git", nullptr, 0), 0);
    // The refusal must come before the disk is touched: the old file keeps its size and no backup
    // has been made.
    EXPECT_EQ(QoFileSize("many.git"), int64_t(text.size()));
    EXPECT_FALSE(QoFileExists("many.git.bck"));
    delete g;
}

TEST_F(FlowTest, LoadOfSaveKeepsTheGraph) {
    Add(kFlowTestGiz, "door");
    // kFlowTextSmall supplies boxes 0 to 2, so "Mixed" is box 3 and its links reach back to 0 and
    // 2 and on to 4. The rest covers forms that are easy to lose in a save: equal timer ends, a
    // count of 0, empty blocks, an empty quoted argument and an action without arguments.
    const std::string text =
        std::string(kFlowTextSmall) +
        FlowTextBox(
            "Parent 0 0\nParent 2 1\nChild 4\nName \"Mixed\"\nx 600.25\ny -40\n"
            "AIAssistId 3\n" +
            FlowTextGizmo("TestGiz", "door", "FinishedInvisible\nFinishedDeactive\n") +
            FlowTextGizmo("GizTimer", "tick", "Timer 2.5 2.5\nRandomTime\n") +
            FlowTextGizmo("GizTimer", "tock", "Timer 4 1.5\n") +
            FlowTextGizmo("GizTimer", "tuck", "Timer -2\n") +
            FlowTextGizmo("GizRandom", "dice",
                          "NumRandomOutputs 2\nRandomOutputChance 1 70\nReverse\n"
                          "RevInvis\nNotStoryMode\nNotFreeplay\n")) +
        FlowTextBox("Parent 3 2\nCondition {\nType exactly 0\n}\n") +
        FlowTextBox("Condition {\n}\n") + FlowTextBox("Action {\n}\n") +
        FlowTextBox("Action {\nCount \"two words\" \"\" x\nSay\n}\n") +
        FlowTextBox(FlowTextGizmo("TestGiz", "watch", "OutputOnly\n"));
    GIZFLOW* first = Load(text);
    const std::string saved = Save(first);
    // An empty text would load as an empty graph, and the comparison below would then fail without
    // showing that the save was to blame.
    ASSERT_FALSE(saved.empty());
    GIZFLOW* second = Load(saved);
    // The graphs are compared through their description, since the source text and the saved text
    // differ in form.
    EXPECT_EQ(FlowTest_Describe(second), FlowTest_Describe(first));
    EXPECT_EQ(first->boxes.GetCount(), 9);
    // Box indices are positions after the save.
    int16_t i = 0;
    for (FLOWBOX* b = first->boxes.Head(); b; b = b->Next())
        EXPECT_EQ(b->index, i++);
}

TEST_F(FlowTest, SaveAnswersAndStreamRoom) {
    GIZFLOW* g = Load(kFlowTextSmall);
    // The filler shows whether a call wrote anything: after the calls that have nothing to save,
    // the first byte must still be '#'.
    std::vector<char> buffer(kFlowSaveStreamMax, '#');
    // Unchanged or null: 1 and nothing written.
    EXPECT_EQ(GizFlow_Save(g, nullptr, buffer.data(), int32_t(buffer.size())), 1);
    EXPECT_EQ(GizFlow_Save(nullptr, nullptr, buffer.data(), int32_t(buffer.size())), 1);
    EXPECT_EQ(buffer[0], '#');
    g->changed = 1;
    // Nowhere to write.
    EXPECT_EQ(GizFlow_Save(g, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GizFlow_Save(g, "", nullptr, 0), 0);
    EXPECT_EQ(GizFlow_Save(g, nullptr, buffer.data(), 0), 0);
    // The exact room is enough; one byte less is an overflow, not a count.
    const int32_t n = GizFlow_Save(g, nullptr, buffer.data(), int32_t(buffer.size()));
    // A count above 100 cannot be mistaken for the answers 0 for failure and 1 for nothing to do.
    ASSERT_GT(n, 100);
    // This call writes again instead of answering 1, so a save into a buffer leaves changed set.
    EXPECT_EQ(GizFlow_Save(g, nullptr, buffer.data(), n), n);
    EXPECT_EQ(GizFlow_Save(g, nullptr, buffer.data(), n - 1), 0);
    // Past the 150000-byte stream.
    std::string big;
    for (int k = 0; k < 2000; ++k)
        big += FlowTextBox("Name \"a rather long box name here\"\nParent 0 0\nChild 0\n" +
                           FlowTextGizmo("TestGiz", "some gizmo name"));
    GIZFLOW* large = Load(big);
    large->changed = 1;
    // The buffer is twice the size of the save stream, so the 0 can only come from the stream's
    // own limit and not from the room given by the caller.
    std::vector<char> huge(kFlowSaveStreamMax * 2);
    EXPECT_EQ(GizFlow_Save(large, nullptr, huge.data(), int32_t(huge.size())), 0);
}

TEST_F(FlowTest, SaveKeepsTheFormerFileAsBackup) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qo-flowtext-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", pattern.c_str());
    // Reads through the file layer, as the game's code does. A handle of 0 means the file did not
    // open and gives an empty string; the loop ends at a read of 0 or less.
    auto read = [](const char* name) {
        std::string text;
        const int32_t h = QoFileOpen(name, 0);
        char chunk[512];
        for (int32_t n; h && (n = QoFileRead(h, chunk, sizeof chunk)) > 0;)
            text.append(chunk, size_t(n));
        if (h)
            QoFileClose(h);
        return text;
    };
    GIZFLOW* g = Load(kFlowTextSmall);
    g->changed = 1;
    const int32_t n = GizFlow_Save(g, "level.git", nullptr, 0);
    const std::string before = read("level.git");
    EXPECT_EQ(int32_t(before.size()), n);
    // The first save finds no former file, so there is nothing to back up.
    EXPECT_FALSE(QoFileExists("level.git.bck"));
    FLOWBOX* first = FlowTextAt(g, 0);
    // The box owns its name, which must be released and made with the FlowStr functions. changed
    // is still set from before, so the next save does write.
    FlowStr_Free(first->name);
    first->name = FlowStr_Dup("Renamed");
    EXPECT_GT(GizFlow_Save(g, "level.git", nullptr, 0), 0);
    // The backup holds the text of the save before, byte for byte, while the file itself has the
    // new name.
    EXPECT_EQ(read("level.git.bck"), before);
    EXPECT_NE(read("level.git").find("Renamed"), std::string::npos);
    // The file reads back; a missing one gives an empty graph.
    GIZFLOW* back = Keep(LoadGizFlow(nullptr, &kinds->set, "level.git", nullptr, 0));
    EXPECT_EQ(FlowTest_Describe(back), FlowTest_Describe(g));
    GIZFLOW* none = Keep(LoadGizFlow(nullptr, &kinds->set, "missing.git", nullptr, 0));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->boxes.GetCount(), 0);
    // A backup that cannot be made (a folder has its host name): nothing is
    // written.
    const std::string saved = read("level.git");
    std::error_code ec;
    std::string backup;
    // The file layer may spell the name on the host in another case than the one passed in, so the
    // backup is searched for without regard to case and its real path is kept.
    for (const auto& e : std::filesystem::directory_iterator(pattern, ec))
        if (strcasecmp(e.path().filename().c_str(), "level.git.bck") == 0)
            backup = e.path().string();
    ASSERT_FALSE(backup.empty());
    std::filesystem::remove(backup, ec);
    // A folder under the very name the backup needs makes the backup step fail. The save must then
    // answer 0 and leave the existing file as it was, since otherwise the only good copy would be
    // overwritten without a backup.
    ASSERT_TRUE(std::filesystem::create_directory(backup, ec));
    EXPECT_EQ(GizFlow_Save(g, "level.git", nullptr, 0), 0);
    EXPECT_EQ(read("level.git"), saved);
    QoFileResetForTests();
    std::filesystem::remove_all(pattern, ec);
}

// Builder levels drop one-sided and dead links and the boxes left without
// data or gizmos; sub-worlds, levels that ask for no pruning and the
// builder's saves keep the graph as read.
TEST_F(FlowTest, BuilderLevelsArePruned) {
    const std::string text =
        FlowTextBox("Child 1\nChild 2\nChild 3\n" + FlowTextGizmo("TestGiz", "a")) +  // 0
        FlowTextBox("Parent 0 0\n" + FlowTextGizmo("TestGiz", "b")) +                 // 1
        FlowTextBox(FlowTextGizmo("TestGiz", "c")) +                 // 2: no link back to 0
        FlowTextBox("Parent 0 0\nCondition {\nType Wrong\n}\n") +    // 3: no data
        FlowTextBox("Child 9\n" + FlowTextGizmo("TestGiz", "d")) +   // 4: a dead link, stays
        FlowTextBox(FlowTextGizmo("TestGiz", "e", "OutputOnly\n"));  // 5: kept
    // Each row after the first differs from it in a single setting, so each shows that this
    // setting alone is enough to prevent the pruning.
    struct Setting {
        const char* what;
        uint32_t levelFlags;
        uint8_t worldFlags;
        int32_t saveSwitch;
        bool pruned;
    };
    const Setting settings[] = {
        {"builder level", kLevelFlagPlay, 0, 0, true},
        {"no pruning asked", kLevelFlagPlay | kLevelFlagGizConverted, 0, 0, false},
        {"not a builder level", 0, 0, 0, false},
        {"sub-world", kLevelFlagPlay, kWorldSubWorld, 0, false},
        {"builder saving", kLevelFlagPlay, 0, 1, false},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.what);
        level.flags = s.levelFlags;
        world.worldFlagByte = s.worldFlags;
        Builder_SaveSwitch = s.saveSwitch;
        // Cleared for each row, so that the check after the load proves this load put its graph
        // into the world and not an earlier one.
        world.gizFlow = nullptr;
        GIZFLOW* g = Load(text, &world);
        EXPECT_EQ(world.gizFlow, g);
        if (!s.pruned) {
            EXPECT_EQ(g->boxes.GetCount(), 6);
            // A graph left alone is not marked as changed, so an ordinary save would not rewrite
            // it.
            EXPECT_EQ(g->changed, 0);
            continue;
        }
        // Box 0 keeps only its link to 1: box 2 has no link back, and box 3 is removed for want of
        // data together with the link to it. c, which has no link lines of its own, goes, while d
        // stays without its dead link and e stays with OutputOnly.
        EXPECT_EQ(FlowTest_Describe(g),
                  "kind 0 flags 6000 assist 0 name '' at 0,0 | C1 giz 0 'a' missing\n"
                  "kind 0 flags 6000 assist 0 name '' at 0,0 | P0:0 giz 0 'b' missing\n"
                  "kind 0 flags 6000 assist 0 name '' at 0,0 | giz 0 'd' missing\n"
                  "kind 0 flags 7000 assist 0 name '' at 0,0 | giz 0 'e' missing\n");
        // Pruning counts as a change, so the next save writes the smaller graph.
        EXPECT_EQ(g->changed, 1);
    }
    world.gizFlow = nullptr;
}

}  // namespace
