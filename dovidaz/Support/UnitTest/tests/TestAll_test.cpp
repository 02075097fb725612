#include "dovidaz/Support/UnitTest/TestAll.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Memory/MemStress.h"
#include "dovidaz/Support/Misc/StringMemory.h"
#include "dovidaz/Support/UnitTest/MemoryTest.h"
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
    static constexpr uintptr_t kArena = 1 << 20;

    void SetUp() override {
        arena = std::malloc(kArena);
        cursor = start = reinterpret_cast<uintptr_t>(arena);
        end = cursor + kArena;
        mm.SetRegion(&cursor, &end);
        UnitTestsResetForTests();
        UnitTests_Init(&mm);
        FileLayerTest::SetUp();
        plat::os::setTestClock(true, 1000);
    }
    void TearDown() override {
        plat::os::setTestClock(false);
        UnitTestsResetForTests();
        TestResultsResetForTests();
        SetStringMemoryManager(nullptr);
        FileLayerTest::TearDown();
        std::free(arena);
    }

    // True when every block taken from the pool has been given back.
    bool AllReturned() {
        mm.FlushBuckets();
        uintptr_t free = 0;
        for (void* b = mm.freeListHead; b; b = mm.FreeBlockNext(b))
            free += mm.FreeBlockSize(b);
        return free == cursor - start;
    }

    // The report text of the current tree, as UnitTests_WriteReport writes it.
    static std::string ReportText(TestResultNode* tree) {
        XmlElement* doc = TestResults_BuildReport(tree);
        DynamicString text;
        doc->Write(&text);
        delete doc;
        return text.CStr() ? text.CStr() : "";
    }

    void* arena = nullptr;
    uintptr_t cursor = 0, start = 0, end = 0;
    MemoryManager mm{"UnitTests"};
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
    TestResults_AddResult(tree, "c1", "A.C", 1, 0.0f, "f.cpp", 4);
    TestResults_AddResult(tree, "b2", "A.B", 2, 0.0f, "f.cpp", 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TestAllChildNames(tree), std::vector<std::string>{"A"});
    TestResultNode* a = tree->FindChild("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent, tree);
    EXPECT_EQ(TestAllChildNames(a), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(TestAllChildNames(a->FindChild("B")), (std::vector<std::string>{"b1", "b2"}));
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
    empty->AddChild(new XmlElement("hidden"));  // not written
    XmlElement* text = new XmlElement("![CDATA[raw <text>]]");
    text->noClosingTag = 1;
    top->AddChild(empty);
    top->AddChild(text);
    EXPECT_EQ(empty->parent, top);
    DynamicString out;
    top->Write(&out);
    EXPECT_STREQ(out.CStr(),
                 "<top a=\"1\" quote=\"x&lt;y &amp; &quot;z&quot;&gt;\">\r"
                 "<empty/>\r"
                 "<![CDATA[raw <text>]]>\r"
                 "</top>\r");
    delete top;
    out.Destroy();
    UnitTestsResetForTests();  // the root too
    EXPECT_TRUE(AllReturned());
}

TEST_F(UnitTestsTest, ReportCountsAndFailureTexts) {
    TestResultNode* tree = g_unitTestRoot;
    TestResults_AddResult(tree, "passes", "S", 0, 0.25f, "a.cpp", 1);
    TestResultNode* fails = TestResults_AddResult(tree, "fails", "S", 1, 0.0f, "a.cpp", 2);
    TestResults_AddResult(tree, "skipped", "S", 2, 0.0f, "a.cpp", 3);
    TestResults_AddResult(tree, "top", "T", 1, 0.0f, "b.cpp", 9);
    fails->SetMessage("it broke");
    fails->SetDetail("at x]]>y");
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
                  "<![CDATA[at x]]]]><![CDATA[>y]]>\r"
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
    mk("UnitTestReports");
    std::string golden;
    ASSERT_TRUE(toolRead(std::string(QO_TEST_FIXTURES) + "/NewTests.xml", &golden));
    UnitTestsResetForTests();
    MemoryManager other{"Other"};
    SetStringMemoryManager(&other);  // the program's own string pool
    g_unitTestPool = &mm;
    std::vector<std::string> warnings;
    static std::vector<std::string>* s_warnings;
    s_warnings = &warnings;
    QoSetWarningHook([](const char* line) { s_warnings->push_back(line); });
    UnitTests_RunAll();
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
    EXPECT_FALSE(UnitTests_WriteReport(g_unitTestRoot, "UnitTestReports\\NewTests.xml"));
    EXPECT_EQ(slurp("UnitTestReports\\NewTests.xml"), "<missing>");
    UnitTestsResetForTests();    // the tree
    EXPECT_TRUE(AllReturned());  // the document and the text went back too

    // A report longer than a string holds is not written cut short.
    mk("UnitTestReports");
    ASSERT_TRUE(UnitTests_Init(&mm));
    const std::string longName(200, 'n');
    for (int i = 0; i < 150; ++i)
        TestResults_AddResult(g_unitTestRoot, longName.c_str(), "S", 0, 0.0f, "a.cpp", i);
    QoSetWarningsOff(1);
    EXPECT_FALSE(UnitTests_WriteReport(g_unitTestRoot, "UnitTestReports\\NewTests.xml"));
    QoSetWarningsOff(0);
    EXPECT_EQ(slurp("UnitTestReports\\NewTests.xml"), "<missing>");

    // Without any pool nothing runs.
    UnitTestsResetForTests();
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
        const uintptr_t from = at;
        test(&m);
        for (int i = 0; i < MemoryManager::kBucketCount; ++i)
            ASSERT_EQ(m.bucketHeads[i], nullptr);
        ASSERT_EQ(m.freeListCount, 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m.freeListHead), from);
        EXPECT_EQ(m.FreeBlockSize(m.freeListHead), at - from);
    }

    // The drivers leave blocks held or free before them as they were.
    auto* held = static_cast<uint8_t*>(m.AllocMem(64, 4));
    std::memset(held, 0xAB, 64);
    void* spare = m.AllocMem(512, 4);
    m.FreeMem(spare, 512);  // a free block in a bucket
    for (void (*run)(MemoryManager*) : {MemoryTest_RunAll, MemoryTest_RunAllWithBigBlock}) {
        const uintptr_t cursorBefore = at;
        void* const freeHead = m.freeListHead;
        const int32_t freeBlocks = m.freeListCount;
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
        EXPECT_EQ(m.AllocMem(512, 4), spare);  // the bucket is intact
        m.FreeMem(spare, 512);
    }
}

}  // namespace
