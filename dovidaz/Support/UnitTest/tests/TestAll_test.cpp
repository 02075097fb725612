/*
 * Exercises the result tree, the XML writer, the report runner, the string stress loops and the
 * memory tests. The fixture makes one arena pool the source of nodes, elements and strings, and a
 * test body starts with a fresh root in g_unitTestRoot. Several tests finish by deleting that root
 * and asking the arena whether every block came back, so strings still in scope must have given up
 * their text by then. Report texts are compared in full, which pins tag order, escaping and line
 * ends; the runner's file is held against a stored golden copy.
 */
#include "dovidaz/Support/UnitTest/TestAll.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Memory/MemStress.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/XmlElementTags.h"
#include "dovidaz/Support/Misc/StringMemory.h"
#include "dovidaz/Support/Misc/StringStress.h"
#include "dovidaz/Support/UnitTest/MemoryTest.h"
#include "dovidaz/Support/UnitTest/StringTests.h"
#include "platform/os.h"
#include "tools/toolfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "tools/testsupport/qo_test_paths.h"

namespace {

// A pool over a malloc'd arena that is the tree's, the elements' and the
// strings' pool, and a scratch folder as the file layer's root.
struct UnitTestsTest : FileLayerTest {
    // 1 << 20 is 1,048,576 bytes, which has to hold the tree, the document and all string blocks a
    // test has alive at one time.
    static constexpr uintptr_t kArena = 1 << 20;

    void SetUp() override {
        UnitTestsResetForTests();
        UnitTests_Init(&mm);
        FileLayerTest::SetUp();
        // Every node of a report carries a time, and the golden comparison is exact, so the
        // timings must not depend on the machine.
        plat::os::setTestClock(true, 1000);
    }
    // The order matters: the root is deleted while its pools are still set, then the pools are
    // forgotten, and the string manager is dropped before the arena member is destroyed.
    void TearDown() override {
        plat::os::setTestClock(false);
        UnitTestsResetForTests();
        TestResultsResetForTests();
        SetStringMemoryManager(nullptr);
        FileLayerTest::TearDown();
    }

    // Tells something about leaks only after the root is deleted and the local strings are
    // emptied, as both draw on the same arena.
    bool AllReturned() { return arena.AllReturned(); }

    // The report text of the current tree, as UnitTests_WriteReport writes it.
    static std::string ReportText(TestResultNode* tree) {
        // The tree must not be null, since the document is used unchecked. The declaration line is
        // left out here; UnitTestReport_GetText puts it in front.
        XmlElement* doc = TestResults_BuildReport(tree);
        DynamicString text;
        doc->Write(&text);
        delete doc;
        return text.CStr() ? text.CStr() : "";
    }

    // Declared ahead of mm, because members are initialised in that order and mm refers into the
    // arena.
    TestArenaPool arena{"UnitTests", kArena};
    MemoryManager& mm = arena.pool;
};

std::vector<std::string> TestAllChildNames(const TestResultNode* node) {
    std::vector<std::string> names;
    for (const TestResultNode* c = node->children.Head(); c; c = c->Next())
        names.emplace_back(c->name.CStr() ? c->name.CStr() : "");
    return names;
}

TEST_F(UnitTestsTest, DottedPathsShareTheirNodes) {
    TestResultNode* tree = g_unitTestRoot;
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->name.CStr(), "DoviDAZ Unit Tests");
    TestResultNode* b = TestResults_AddResult(tree, "b1", "A.B", 0, 0.5f, "f.cpp", 3);
    // A is found again on this path and only C is made; the third call finds both A and B and adds
    // just its leaf.
    TestResults_AddResult(tree, "c1", "A.C", 1, 0.0f, "f.cpp", 4);
    TestResults_AddResult(tree, "b2", "A.B", 2, 0.0f, "f.cpp", 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TestAllChildNames(tree), std::vector<std::string>{"A"});
    TestResultNode* a = tree->FindChild("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent, tree);
    EXPECT_EQ(TestAllChildNames(a), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(TestAllChildNames(a->FindChild("B")), (std::vector<std::string>{"b1", "b2"}));
    // The leaf c1 under A failed, but a suite node keeps the success it was made with.
    EXPECT_EQ(a->result, 0);
    EXPECT_EQ(b->parent, a->FindChild("B"));
    EXPECT_EQ(b->result, 0);
    EXPECT_EQ(b->extra, 0.5f);
    EXPECT_STREQ(b->file.CStr(), "f.cpp");
    EXPECT_EQ(b->line, 3);
    EXPECT_TRUE(b->message.IsEmpty());
    EXPECT_TRUE(b->detail.IsEmpty());
    EXPECT_EQ(tree->FindChild("B"), nullptr);  // only direct children
}

TEST_F(UnitTestsTest, ElementsWriteTagsPerLine) {
    XmlElement* top = new XmlElement("top");
    top->AddAttribute("a", "1");
    top->AddAttribute("quote", "x<y & \"z\">");
    XmlElement* empty = new XmlElement("empty");
    empty->isEmpty = 1;
    // The hidden child is still owned by its parent, so deleting top frees it along with the rest.
    empty->AddChild(new XmlElement("hidden"));  // not written
    // The angle brackets inside the name come out as round ones, while the outer pair is added by
    // the tag itself.
    XmlElement* text = new XmlElement("![CDATA[raw <text>]]");
    text->noClosingTag = 1;
    top->AddChild(empty);
    top->AddChild(text);
    EXPECT_EQ(empty->parent, top);
    DynamicString out;
    top->Write(&out);
    EXPECT_STREQ(out.CStr(),
                 "<top a=\"1\" quote=\"x(y &amp; 'z')\">\r"
                 "<empty/>\r"
                 "<![CDATA[raw (text)]]>\r"
                 "</top>\r");
    delete top;
    // Emptied by hand, because the string is still in scope when the arena is asked.
    out.Destroy();
    UnitTestsResetForTests();  // the root too
    EXPECT_TRUE(AllReturned());
}

TEST_F(UnitTestsTest, EscapedNamesAndValues) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\"quoted\" \"twice\"", "'quoted' 'twice'"},  // the first character too
        {"a<b>", "a(b)"},
        {"x & y", "x & y"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        // Starts with other text, so a call that appended to its output would show up in every
        // row.
        DynamicString out("left over");
        XmlEscape(&out, c.in);
        EXPECT_STREQ(out.CStr() ? out.CStr() : "", c.out) << (c.in ? c.in : "null");
    }
    DynamicString same("<\"in place\">");
    // Source and target share one buffer here, so the input must survive until the output has been
    // made.
    XmlEscape(&same, same.CStr());
    EXPECT_STREQ(same.CStr(), "('in place')");

    // Start and end tags escape the name alike; values also write '&' as an
    // entity; every line ends with a carriage return alone.
    XmlElement* e = new XmlElement("a<b>");
    e->AddAttribute("n\"", "\"R&D\" <1>");
    e->AddChild(new XmlElement("c"));
    DynamicString text;
    e->Write(&text);
    EXPECT_STREQ(text.CStr(), "<a(b) n'=\"'R&amp;D' (1)\">\r<c>\r</c>\r</a(b)>\r");
    delete e;
}

TEST_F(UnitTestsTest, ReportTextStartsWithTheDeclarationAndALoneCarriageReturn) {
    TestResults_AddResult(g_unitTestRoot, "t", "S", 0, 0.0f, "a.cpp", 1);
    // Lives until the end of the body, which comes before TearDown takes the string manager away.
    const DynamicString text = UnitTestReport_GetText(g_unitTestRoot);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"ASCII\" standalone=\"no\"?>";
    ASSERT_NE(text.CStr(), nullptr);
    EXPECT_EQ(std::string(text.CStr()), declaration + "\r" + ReportText(g_unitTestRoot));
    EXPECT_EQ(std::string(text.CStr()).find('\n'), std::string::npos);
    // A null root yields no document, and the declaration is not written on its own.
    EXPECT_TRUE(UnitTestReport_GetText(nullptr).IsEmpty());
}

TEST_F(UnitTestsTest, DestroyTearsANodeDown) {
    TestResultNode* leaf = TestResults_AddResult(g_unitTestRoot, "t", "A.B", 1, 0.0f, "a.cpp", 1);
    leaf->SetMessage("m");
    leaf->SetDetail("d");
    UnitTestNode* a = g_unitTestRoot->FindChild("A");
    ASSERT_NE(a, nullptr);
    // Deletes B and the leaf under it, so the leaf pointer is dead from here on. A itself stays
    // linked under the root, without a name, until the root goes.
    a->Destroy();
    EXPECT_EQ(a->children.GetCount(), 0);
    EXPECT_EQ(a->name.GetBuffer(), nullptr);
    EXPECT_EQ(a->file.GetBuffer(), nullptr);
    UnitTestsResetForTests();  // the destructor's teardown finds nothing more to free
    EXPECT_TRUE(AllReturned());
}

// The leaf results under a dotted path, "expression=result" each.
std::vector<std::string> TestAllLeaves(const char* dottedPath) {
    TestResultNode* node = g_unitTestRoot;
    std::string path = dottedPath;
    // Splits the path as TestResults_AddResult does. For A.B the first round takes A and sets from
    // to 2, the second takes B and sets it to 4, past the length of 3. A name that is not found
    // ends the walk and gives an empty list.
    for (size_t from = 0; node && from <= path.size();) {
        size_t dot = path.find('.', from);
        if (dot == std::string::npos)
            dot = path.size();
        node = node->FindChild(path.substr(from, dot - from).c_str());
        from = dot + 1;
    }
    std::vector<std::string> leaves;
    if (node)
        for (const TestResultNode* c = node->children.Head(); c; c = c->Next())
            if (c->children.GetCount() == 0)
                leaves.push_back(std::string(c->name.CStr()) + "=" + std::to_string(c->result));
    return leaves;
}

TEST_F(UnitTestsTest, StringSuitesFileEveryCheck) {
    FixedStringTests();
    DynamicStringTests();
    using V = std::vector<std::string>;
    EXPECT_EQ(TestAllLeaves("dovidaz.Strings.FixedString.PlusEquals"),
              V{"FString1 == \"26/12/198526/12/1985\"=0"});
    EXPECT_EQ(TestAllLeaves("dovidaz.Strings.DynamicString.PlusEquals"),
              V{"DString1 == \"26/12/198526/12/1985\"=0"});
    EXPECT_EQ(TestAllLeaves("dovidaz.Strings.DynamicString.Set/Get"), V{"DString1 == String1=0"});
    // The dynamic string has no capacity to check, so there is no such suite and the list is
    // empty.
    EXPECT_EQ(TestAllLeaves("dovidaz.Strings.DynamicString.Size"), V{});
    EXPECT_EQ(TestAllLeaves("dovidaz.Strings.FixedString.StressTest"),
              V{"FixedStringStressTest()=0"});
    // No "C" follows "ot talk of " in the stress text.
    EXPECT_EQ(TestAllLeaves("dovidaz.Strings.DynamicString.StressTest.Contains"),
              V{"DStringContains(DString1, \"ot talk of C\")=1"});
    for (const char* type : {"FixedString", "DynamicString"}) {
        const TestResultNode* suite =
            g_unitTestRoot->FindChild("dovidaz")->FindChild("Strings")->FindChild(type);
        ASSERT_NE(suite, nullptr);
        // One suite for each of the sixteen checks named in StringTests.h; the dynamic string goes
        // without Size.
        EXPECT_EQ(suite->children.GetCount(), std::string(type) == "FixedString" ? 16 : 15);
        const TestResultNode* stress = suite->FindChild("StressTest");
        ASSERT_NE(stress, nullptr);
        EXPECT_EQ(stress->children.GetCount(), 9);  // eight loops, then the suite's own check
        // Looks at leaves directly under each check. The eight stress steps have children of their
        // own and are passed over, which keeps the failing Contains step out of the success test
        // below.
        for (const TestResultNode* c = suite->children.Head(); c; c = c->Next())
            for (const TestResultNode* leaf = c->children.Head(); leaf; leaf = leaf->Next())
                if (leaf->children.GetCount() == 0) {
                    EXPECT_EQ(leaf->result, 0) << leaf->name.CStr();
                    EXPECT_STREQ(leaf->file.CStr(), "dovidaz\\Support/UnitTest/StringTests");
                    EXPECT_GT(leaf->line, 0);
                }
    }
    UnitTestsResetForTests();
    EXPECT_TRUE(AllReturned());
}

TEST_F(UnitTestsTest, StressLoopsInTheirOrder) {
    const char* const text = kStringTestsTestString1;
    InlineFixedString<1024> fixed(text);
    DynamicString dynamic(text);
    EXPECT_TRUE(FStringAdd(fixed, text));
    EXPECT_TRUE(DStringAdd(dynamic, text));
    // The text has 27 characters. 37 copies fill 999, and 24 more characters fit before the limit
    // of 1024 less the terminator.
    EXPECT_EQ(fixed.GetLength(), 1023);  // the capacity stops the appends
    // The first copy and 200 appended ones: 201 * 27 = 5427.
    EXPECT_EQ(dynamic.GetLength(), 5427);
    EXPECT_FALSE(FStringContains(fixed, "ot talk of C"));
    EXPECT_TRUE(DStringContains(dynamic, "ot talk of H"));
    for (bool held : {FStringIndexOf(fixed, "talk"), FStringRIndexOf(fixed, "not"),
                      FStringCount(fixed, "Hethwyn"), DStringIndexOf(dynamic, "talk"),
                      DStringRIndexOf(dynamic, "not"), DStringCount(dynamic, "Hethwyn")})
        EXPECT_TRUE(held);
    EXPECT_EQ(fixed.Count("Hethwyn"), 37);  // the 38th copy is cut in "Hethwy"
    EXPECT_TRUE(FStringRemove(fixed, "Hethwyn"));
    EXPECT_TRUE(DStringRemove(dynamic, "Hethwyn"));
    // The loop makes more calls than the 37 whole copies need, so none is left; the cut copy at
    // the end never matched.
    EXPECT_EQ(fixed.Count("Hethwyn"), 0);
    EXPECT_EQ(dynamic.Count("Hethwyn"), 1);  // one occurrence per call
    // 200 removals of 7 characters take 1400 away and leave 4027.
    EXPECT_EQ(dynamic.GetLength(), 5427 - 200 * 7);
    EXPECT_TRUE(FStringSubStr(text));
    EXPECT_TRUE(DStringSubStr(text));
    EXPECT_TRUE(FStringPrepend(fixed, "Hello"));
    EXPECT_TRUE(DStringPrepend(dynamic, "Hello"));
    // 1023 - 259 leaves 764 characters, so 259 are free. 51 copies of Hello use 255 of them for a
    // length of 1019, and a 52nd would need one character too many.
    EXPECT_EQ(fixed.GetLength(), 1023 - 37 * 7 + 51 * 5);  // while it fits
    // No limit is met here: 4027 + 1000 = 5027.
    EXPECT_EQ(dynamic.GetLength(), 5427 - 200 * 7 + 200 * 5);
    EXPECT_TRUE(dynamic.StartsWith("HelloHello"));
    dynamic.Destroy();
    UnitTestsResetForTests();
    EXPECT_TRUE(AllReturned());  // SubStr dropped each of its strings
}

TEST_F(UnitTestsTest, ReportCountsAndFailureTexts) {
    TestResultNode* tree = g_unitTestRoot;
    TestResults_AddResult(tree, "passes", "S", 0, 0.25f, "a.cpp", 1);
    TestResultNode* fails = TestResults_AddResult(tree, "fails", "S", 1, 0.0f, "a.cpp", 2);
    TestResults_AddResult(tree, "skipped", "S", 2, 0.0f, "a.cpp", 3);
    TestResults_AddResult(tree, "top", "T", 1, 0.0f, "b.cpp", 9);
    // Only this failure gets texts. The other one, top, has neither message nor detail and must
    // come out with an empty failure element.
    fails->SetMessage("it broke");
    // The sequence that would end a CDATA section is put in on purpose; its bracket is escaped, so
    // the section closes only at its own end.
    fails->SetDetail("at x]]>y");
    // The time of every node filed with 0 seconds and of the suites, which are made with 0; only
    // passes shows another value, 0.25 as 0.250000.
    const std::string t = "time=\"0.000000\"";
    EXPECT_EQ(ReportText(tree),
              "<test-results name=\"DoviDAZ Unit Tests\" total=\"4\" errors=\"2\" failures=\"2\" "
              "ignored=\"1\">\r"
              "<test-suite name=\"DoviDAZ Unit Tests\" success=\"true\">\r"
              "<results>\r"
              // A suite is successful whatever its children's results.
              "<test-suite name=\"S\" executed=\"true\" success=\"true\" " +
                  t +
                  ">\r"
                  "<results>\r"
                  "<test-case name=\"passes\" executed=\"true\" success=\"true\" "
                  "time=\"0.250000\">\r"
                  "</test-case>\r"
                  "<test-case name=\"fails\" executed=\"true\" success=\"false\" " +
                  t +
                  ">\r"
                  "<failure>\r"
                  "<message>\r"
                  "<![CDATA[File: a.cpp Line: 2]]>\r"
                  "</message>\r"
                  "<stack-trace>\r"
                  "<![CDATA[at x]])y]]>\r"
                  "</stack-trace>\r"
                  "</failure>\r"
                  "</test-case>\r"
                  "<test-case name=\"skipped\" executed=\"false\" " +
                  t +
                  ">\r"
                  "</test-case>\r"
                  "</results>\r"
                  "</test-suite>\r"
                  "<test-suite name=\"T\" executed=\"true\" success=\"true\" " +
                  t +
                  ">\r"
                  "<results>\r"
                  "<test-case name=\"top\" executed=\"true\" success=\"false\" " +
                  t +
                  ">\r"
                  "<failure>\r"
                  "</failure>\r"
                  "</test-case>\r"
                  "</results>\r"
                  "</test-suite>\r"
                  "</results>\r"
                  "</test-suite>\r"
                  "</test-results>\r");
}

TEST_F(UnitTestsTest, RunAllWritesTheGoldenReportAndGivesEverythingBack) {
    // The folder must be there beforehand, as the file layer does not make it when the report is
    // opened.
    mk("UnitTestReports");
    std::string golden;
    ASSERT_TRUE(toolRead(std::string(QO_TEST_FIXTURES) + "/NewTests.xml", &golden));
    // The fixture's root has to go before the string manager is changed, so that its strings
    // return to the arena they came from.
    UnitTestsResetForTests();
    // Never given a region; only its address matters, to show that the runner puts the earlier
    // manager back.
    MemoryManager other{"Other"};
    SetStringMemoryManager(&other);  // the program's own string pool
    g_unitTestPool = &mm;
    std::vector<std::string> warnings;
    // The hook is a plain function pointer, so its lambda can capture nothing and reaches the list
    // through a static. The pointer is set anew on each run, because the list itself is a local.
    static std::vector<std::string>* s_warnings;
    s_warnings = &warnings;
    QoSetWarningHook([](const char* line) { s_warnings->push_back(line); });
    UnitTests_RunAll();
    // Taken off before the list it fills goes out of scope.
    QoSetWarningHook(nullptr);
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_EQ(slurp("UnitTestReports\\NewTests.xml"), golden);
    EXPECT_EQ(GetStringMemoryManager(), &other);
    EXPECT_EQ(g_testResultPool, &mm);  // as UnitTests_Init in SetUp left them
    EXPECT_EQ(g_unitTestRoot, nullptr);
    EXPECT_TRUE(AllReturned());
}

TEST_F(UnitTestsTest, MissingReportFolderWritesNothing) {
    TestResults_AddResult(g_unitTestRoot, "t", "S", 0, 0.0f, "a.cpp", 1);
    // The folder was not made, so the open fails and the result is false.
    EXPECT_FALSE(UnitTests_WriteReport(g_unitTestRoot, "UnitTestReports\\NewTests.xml"));
    EXPECT_EQ(slurp("UnitTestReports\\NewTests.xml"), "<missing>");
    UnitTestsResetForTests();    // the tree
    EXPECT_TRUE(AllReturned());  // the document and the text went back too

    // A report longer than a string holds is not written cut short.
    mk("UnitTestReports");
    ASSERT_TRUE(UnitTests_Init(&mm));
    const std::string longName(200, 'n');
    // Each case writes about 280 characters, of which 200 are the name, so 150 cases make some
    // 42,000. A string length has 15 bits and ends at 32,767, so the text is cut before its
    // closing tag.
    for (int i = 0; i < 150; ++i)
        TestResults_AddResult(g_unitTestRoot, longName.c_str(), "S", 0, 0.0f, "a.cpp", i);
    QoSetWarningsOff(1);
    EXPECT_FALSE(UnitTests_WriteReport(g_unitTestRoot, "UnitTestReports\\NewTests.xml"));
    QoSetWarningsOff(0);
    EXPECT_EQ(slurp("UnitTestReports\\NewTests.xml"), "<missing>");

    // Without any pool nothing runs.
    UnitTestsResetForTests();
    // The runner then falls back on g_frameworkPool, which has to be null as well for this part.
    // It returns before UnitTests_Init, so no root is made.
    g_unitTestPool = nullptr;
    QoSetWarningsOff(1);
    UnitTests_RunAll();
    QoSetWarningsOff(0);
    EXPECT_EQ(g_unitTestRoot, nullptr);
    EXPECT_EQ(slurp("UnitTestReports\\NewTests.xml"), "<missing>");
}

TEST_F(UnitTestsTest, MemoryTestsReturnEveryBlock) {
    // A fresh manager of its own.
    std::vector<uint8_t> region(1 << 20);
    // The manager moves this variable as its cursor through the address given to SetRegion, so
    // both ends of the region must outlive its use.
    uintptr_t at = reinterpret_cast<uintptr_t>(region.data());
    uintptr_t top = at + region.size();
    MemoryManager m{"Tested"};
    m.SetRegion(&at, &top);

    // The three tests alone: every block back in one run of the free list.
    MemStress_InitOrder(&m);
    MemStress_SetSmallSizes(&m);
    for (void (*test)(MemoryManager*) :
         {MemoryTest_FreeForward, MemoryTest_FreeBackward, MemoryTest_FreeShuffled}) {
        MemStress_SaveManager(&m);
        MemStress_StartFromSaved(&m);  // earlier free blocks set aside
        // The cursor at the start of the round, where the first block of the test will lie.
        const uintptr_t from = at;
        test(&m);
        for (int i = 0; i < MemoryManager::kBucketCount; ++i)
            ASSERT_EQ(m.bucketHeads[i], nullptr);
        // A single free block that starts at from and reaches up to the cursor means that all
        // neighbours were merged and nothing was left in between.
        ASSERT_EQ(m.freeListCount, 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m.freeListHead), from);
        EXPECT_EQ(m.FreeBlockSize(m.freeListHead), at - from);
    }

    // The drivers leave blocks held or free before them as they were.
    auto* held = static_cast<uint8_t*>(m.AllocMem(64, 4));
    // A fill pattern that shows any write by the drivers into a block they do not own.
    std::memset(held, 0xAB, 64);
    void* spare = m.AllocMem(512, 4);
    m.FreeMem(spare, 512);  // a free block in a bucket
    for (void (*run)(MemoryManager*) : {MemoryTest_RunAll, MemoryTest_RunAllWithBigBlock}) {
        const uintptr_t cursorBefore = at;
        void* const freeHead = m.freeListHead;
        const int32_t freeBlocks = m.freeListCount;
        // Clears everything above the cursor. The cursor is back at its old place after the run,
        // so only bytes that are no longer zero prove that the tests used this memory.
        std::memset(reinterpret_cast<void*>(at), 0, top - at);
        run(&m);
        const auto* past = reinterpret_cast<const uint8_t*>(at);
        EXPECT_TRUE(std::any_of(past, past + (top - at), [](uint8_t b) { return b != 0; }))
            << "the tests took no memory";
        EXPECT_EQ(at, cursorBefore);
        EXPECT_EQ(m.freeListHead, freeHead);
        EXPECT_EQ(m.freeListCount, freeBlocks);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(held[i], 0xAB);
        // Asking for the same size again must hand out the very block freed earlier. It is freed
        // once more so that the second driver meets the same state.
        EXPECT_EQ(m.AllocMem(512, 4), spare);  // the bucket is intact
        m.FreeMem(spare, 512);
    }
}

// The report's entry routines: names copied out of pooled strings, pooled
// strings and entries freed with their exact sizes, lists relinked.
TEST_F(UnitTestsTest, ReportEntryRoutinesRelinkAndFreeExactly) {
    // Stands outside the runner's tree, so it has to be deleted here by hand.
    auto* report = new TestResultNode("report", nullptr, 0, 0.0f, "", 0);
    ASSERT_NE(report, nullptr);
    // Names of 13 and 14 characters sit on either side of a block size step.
    const char* names[] = {"alpha", "thirteen_char", "fourteen_chars", ""};
    // By the size rule of UnitTestReport, 13 characters give 31 rounded down to 16 bytes and 14
    // give 32, so a size off by one would miss its block. The empty name covers a string without
    // text.
    for (const char* name : names) {
        DynamicString pooled(name);
        TestResultNode* entry = UnitTestReport::AddCase(report, &pooled);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(pooled.CStr(), nullptr);  // freed
        EXPECT_STREQ(entry->name.CStr() ? entry->name.CStr() : "", name);
        EXPECT_EQ(entry->parent, report);
        EXPECT_EQ(entry->result, kTestResultSuccess);
    }
    ASSERT_EQ(report->children.GetCount(), 4);
    {
        DynamicString orphan("nobody's");
        // With no report to take the case, the string is given up all the same.
        EXPECT_EQ(UnitTestReport::AddCase(nullptr, &orphan), nullptr);
        EXPECT_EQ(orphan.CStr(), nullptr);
    }

    TestResultNode* first = report->children.Head();
    first->result = 1;
    first->line = 12;
    first->extra = 0.5f;
    DynamicString kept("renamed");
    UnitTestReport::SetName(first, &kept);
    EXPECT_STREQ(first->name.CStr(), "renamed");
    EXPECT_STREQ(kept.CStr(), "renamed");  // SetName keeps its string
    EXPECT_EQ(first->result, 0);
    EXPECT_EQ(first->line, 0);
    EXPECT_EQ(first->extra, 0.0f);
    // A null string empties the name instead of keeping the old one.
    UnitTestReport::SetName(first, nullptr);
    EXPECT_EQ(first->name.GetLength(), 0);

    DynamicString message("expected 3");
    DynamicString detail("at line 12 of a file with a long name");
    UnitTestReport::SetNamePair(first, &message, &detail);
    EXPECT_STREQ(first->message.CStr(), "expected 3");
    EXPECT_STREQ(first->detail.CStr(), "at line 12 of a file with a long name");
    EXPECT_EQ(message.CStr(), nullptr);
    EXPECT_EQ(detail.CStr(), nullptr);

    // The middle, the head, then the last entry; one the list does not hold
    // changes nothing.
    CSListHeader<TestResultNode>& list = report->children;
    // The neighbours are noted before the first removal, since a removed entry is deleted and can
    // no longer be asked for its successor.
    TestResultNode* second = first->Next();
    TestResultNode* third = second->Next();
    TestResultNode* fourth = third->Next();
    EXPECT_EQ(UnitTestReport::RemoveEntry(&list, second), third);
    EXPECT_EQ(first->Next(), third);
    EXPECT_EQ(third->Prev(), first);
    EXPECT_EQ(UnitTestReport::RemoveEntry(&list, first), third);
    EXPECT_EQ(list.Head(), third);
    // The list now holds only third and fourth, so the removed entry was the tail and nothing
    // follows it.
    EXPECT_EQ(UnitTestReport::RemoveEntry(&list, fourth), nullptr);
    EXPECT_EQ(list.Tail(), third);
    EXPECT_EQ(list.GetCount(), 1);
    CSListHeader<TestResultNode> other;
    // The entry belongs to the first list, so it is neither unlinked nor deleted and can be used
    // further down.
    EXPECT_EQ(UnitTestReport::RemoveEntry(&other, third), nullptr);
    EXPECT_EQ(UnitTestReport::RemoveEntry(&list, nullptr), nullptr);
    EXPECT_EQ(list.GetCount(), 1);

    // A subtree freed whole; the list is left empty.
    TestResults_AddResult(third, "leaf", "X.Y", 1, 0.0f, "f.cpp", 9);
    // Deletes third together with X, Y and the leaf filed below it, so the pointer is dead
    // afterwards.
    UnitTestNode::FreeChildren(&list);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    UnitTestNode::FreeChildren(nullptr);

    delete report;
    // The last local string that still holds a block; message and detail gave theirs up in
    // SetNamePair.
    kept.Clear();
    UnitTestsResetForTests();  // the runner's own tree
    EXPECT_TRUE(AllReturned());
}

}  // namespace
