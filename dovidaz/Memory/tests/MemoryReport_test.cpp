/*
 * Checks a memory manager's reporting against fixed expected output: text and csv reports,
 * numbered report files, dump switches, the free-unit bitmap and the on-screen summary. For each
 * test the fixture carves a fresh 64 KiB pool, roots the file layer in a scratch folder and
 * installs hooks that push debug text and warnings into global vectors, which the tests then
 * compare. Tracked records are fabricated by hand, so label totals do not depend on the blocks
 * allocated, while real blocks are allocated and freed where bucket or free-list contents matter.
 * Tracking has to be switched on before a report is requested, otherwise no tables appear.
 */
#include "dovidaz/Memory/MemoryReport.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The hooks are plain functions with no user argument, so what they capture has to live in
// globals. One entry is kept per call, which lets tests look at the start of a single output row
// as well as at the joined text.
std::vector<std::string> g_debugLines;
void CaptureDebug(const char* text) { g_debugLines.push_back(text); }
std::vector<std::string> g_memoryReportWarnings;
void CaptureMemoryReportWarning(const char* line) { g_memoryReportWarnings.push_back(line); }

struct Printed {
    std::string text;
    float x, y;
    uint32_t colour;
    float scaleX, scaleY;
    uint32_t flags;
    int32_t mode;
};
std::vector<Printed> g_prints;
// Flags and screen mode are sampled at the moment of printing. DrawText puts both back before it
// returns, so reading them afterwards would not show what the print ran under.
void RecordPrint(const QoFontPrintRecord* p) {
    g_prints.push_back({p->text, p->x, p->y, p->colour, p->scaleX, p->scaleY, QoQFntGetFlags(),
                        QoPrimGetScreenMode()});
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l;
    return all;
}

std::string Format(const char* format, unsigned long a, unsigned long b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A tracking manager over 64 KiB at the start of a 1 MiB-aligned block, with
// the file layer rooted in a scratch folder.
class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        // The block is 1 MiB but the pool takes just its first 0x10000 bytes; the remainder lets a
        // test carve a second manager further up.
        arena = static_cast<uint8_t*>(std::aligned_alloc(0x100000, 0x100000));
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
        ASSERT_TRUE(mm.CarveRegion(&cursor, nullptr, 0x10000));
        g_debugLines.clear();
        g_memoryReportWarnings.clear();
        g_prints.clear();
        plat::ui::setDebugOutputHook(CaptureDebug);
        QoSetWarningHook(CaptureMemoryReportWarning);
        QoFontResetForTests();
        QoPrimResetForTests();
        MemoryReportResetForTests();

        QoFileResetForTests();
        // mkdtemp rewrites the X characters in place, so the template must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/qoreportXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = std::string(tmpl) + "/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // The root ends in a slash because names are joined to it directly, as the mkdir below
        // does.
        std::strcpy(g_qoHostDevice.root, root.c_str());
        ASSERT_EQ(mkdir((root + "reports").c_str(), 0755), 0);
        mm.SetDumpFolder("reports");
        mm.SetDumpPrefix("run");
    }
    void TearDown() override {
        // The hooks are process-wide, so they are detached here to keep later tests from writing
        // into these vectors.
        plat::ui::setDebugOutputHook(nullptr);
        QoSetWarningHook(nullptr);
        QoFontResetForTests();
        QoFileResetForTests();
        std::system(("rm -rf '" + root + "'").c_str());
        std::free(arena);
    }

    // Packs the size into the low 28 bits and the context index into the top four: size 2048 in
    // context 1 becomes 0x10000800. The size must therefore stay below 0x10000000 and the context
    // below 16. The list is given a raw pointer while `records` owns the object, so a record stays
    // valid for the whole test.
    void Track(const char* label, uint32_t size, uint32_t context) {
        auto record = std::make_unique<MemoryManager::Tracked>();
        record->sizeContext = size | (context << 28);
        record->label = label;
        mm.trackedAllocations.InsertAfter(record.get(), nullptr);
        records.push_back(std::move(record));
    }

    // Two contexts, six records, two 16-byte bucket blocks and two free-list
    // blocks of 2000 bytes 16 bytes apart.
    void Populate() {
        // The argument is not an on/off switch: reports list their tables after
        // SetTracking(false), and the test that never calls it gets the "not enabled" notice.
        mm.SetTracking(false);
        // These values are chosen to show that the header divides by 1024 and drops the fraction:
        // 3000 prints as 2K, 1023 as 0K and 5000 as 4K.
        mm.bufferUsed = 3000;
        mm.bufferRemaining = 10240;
        mm.totalUsed = 1023;
        mm.totalRemaining = 5000;
        mm.debugInfoOverhead = 2048;
        mm.largestFreeChunk = 777;
        mm.PushContext("Perm");
        mm.PushContext("Area1");
        Track("Mesh", 16, 0);
        Track(nullptr, 100, 0);
        Track("Tex", 2048, 1);
        Track("Mesh", 16, 1);
        Track("Tex", 1024, 1);
        Track("Mesh", 16, 0);
        void* a = mm.AllocMem(16, 4);
        void* b = mm.AllocMem(16, 4);
        first = mm.AllocMem(2000, 4);
        // This block and the one after `second` stay allocated. The one here lies between the two
        // 2000-byte blocks, keeps them from being neighbours and produces the 16-byte gap in the
        // free list.
        mm.AllocMem(16, 4);
        second = mm.AllocMem(2000, 4);
        mm.AllocMem(16, 4);
        mm.FreeMem(a, 16);
        mm.FreeMem(b, 16);
        // With the third argument true the block goes to the free list; the two 16-byte blocks
        // freed above without it land in the bucket for their size.
        mm.FreeMem(first, 2000, true);
        mm.FreeMem(second, 2000, true);
    }

    // Reads through the file layer, so the scratch root and backslash names apply. A file that
    // cannot be opened gives "<missing>", which keeps it distinct from an existing empty file,
    // returned as "".
    std::string Slurp(const char* name) {
        int32_t h = QoFileOpen(name, kQoFileModeRead);
        if (!h)
            return "<missing>";
        std::string out;
        char buf[256];
        // A count of zero or below ends the loop, so end of file and a negative result are treated
        // alike.
        for (int32_t n; (n = QoFileRead(h, buf, sizeof buf)) > 0;)
            out.append(buf, size_t(n));
        QoFileClose(h);
        return out;
    }

    uint8_t* arena = nullptr;
    std::string root;
    MemoryManager mm{"Pool"};
    std::vector<std::unique_ptr<MemoryManager::Tracked>> records;
    void* first = nullptr;
    void* second = nullptr;
};

TEST_F(Reports, WithoutTrackingOnlyTheNoticeIsWritten) {
    // WriteReport stays silent without tracking and creates no file, whereas Report called
    // directly prints a notice naming the manager.
    mm.WriteReport(true, 0, false, 0);
    mm.WriteReport(false, 0, true, 0);
    EXPECT_TRUE(g_debugLines.empty());
    EXPECT_FALSE(QoFileExists("reports\\Pool_run_0.txt"));
    mm.Report(0, 0, false, 0);
    EXPECT_EQ(Joined(g_debugLines), "\n\nMemory tracking not enabled for Pool\n\n");
}

TEST_F(Reports, TextReportListsTypesPoolsAndFreeMemory) {
    Populate();
    mm.Report(0, 0, false, 0);
    std::string out = Joined(g_debugLines);
    // The totals come from the six tracked records: 16 + 100 + 2048 + 16 + 1024 + 16 = 3220 bytes,
    // or 3.14K. The unlabelled 100-byte record is counted as Unknown. Tex mixes sizes 2048 and
    // 1024, so its chunk column shows -1 while its total is still 3072.
    const std::string head =
        "\n\n*** Pool Memory Manager Types ***\n\n"
        "Buffer Used, 2K\nBuffer Remaining, 10K\nTotal Used, 0K\nTotal Remaining, 4K\n"
        "Debug Info Overhead, 2K\n\n"
        "Debug Contexts\nPerm, 0\nArea1, 1\n\n\n"
        "Sorted by number of allocations\n\n"
        "\n\n***** Allocated Types *****\n"
        "Label, Context, Num Allocs, Chunk Bytes, Total Bytes, Total, Total Units\n\n"
        "Total Memory Alloted - 3220b = 3.14,K\n"
        "Largest Free Chunk - 0b = 0.00K\n"
        "Free List Chunks - 2\n"
        "Free Pool Chunks - 2\n\n"
        "Unknown -- 1 = 100b = 0K\n\n"
        "Mesh (**unknown**)-- 3 x 16b = 48 = 0.05K\n"
        "Tex (Area1)-- 2 x -1b = 3072 = 3.00K\n"
        "\n\n***** Allocated Pools *****\n"
        "Pool Index, Num Allocs, Chunk Bytes, Total Bytes, Total, Total Units\n\n"
        "0 -- 0 x 4b = 0 = 0.00K\n";
    EXPECT_EQ(out.substr(0, head.size()), head);
    // Populate planted 777 here. The report resets the field, which is why its header shows 0b
    // although the footer of the free list gives 2000.
    EXPECT_EQ(mm.largestFreeChunk, 0);
    // Pool index i stands for chunks of (i + 1) * 4 bytes, so 16 bytes is index 3 and 1024 bytes
    // is index 255. The count of three comes from the tracked Mesh records and not from the four
    // 16-byte AllocMem calls.
    EXPECT_NE(out.find("\n3 -- 3 x 16b = 48 = 0.05K\n"), std::string::npos);
    EXPECT_NE(out.find("\n255 -- 0 x 1024b = 0 = 0.00K\n"
                       "\n\n***** Free Pools *****\n"
                       "Pool Index, Num Free, Chunk Bytes, Total Bytes, Total, Total Units\n\n"),
              std::string::npos);
    EXPECT_NE(out.find("\n3 -- 2 x 16b = 32 = 0.03K\n"), std::string::npos);

    uintptr_t a = reinterpret_cast<uintptr_t>(first), b = reinterpret_cast<uintptr_t>(second);
    // Rows run in address order. The gap is the distance from a block's end to the start of the
    // next one, 16 for the first; the last block has no successor and shows 0.
    std::string freeList =
        "\n\n***** Free List *****\n"
        "Label, Start Addr, End Addr, Gap Bytes, Bytes, Total, Total Units\n\n" +
        Format("0x%lx -> 0x%lx : 16 2000 = 1.95,K\n", a, a + 2000) +
        Format("0x%lx -> 0x%lx : 0 2000 = 1.95,K\n", b, b + 2000) +
        "\nLargest Free 2000 = 1.95,K\n";
    ASSERT_GE(out.size(), freeList.size());
    EXPECT_EQ(out.substr(out.size() - freeList.size()), freeList);
}

TEST_F(Reports, CsvReportUsesCommaSeparatedLines) {
    Populate();
    mm.Report(0, 0, true, 0);
    std::string out = Joined(g_debugLines);
    // Adjacent literals are joined, so this loops over three needles: the summary with its label
    // rows, the allocated row of pool 3 and the free row of pool 3. The csv pool rows are index,
    // count, chunk, total, scaled total and unit.
    for (const char* line :
         {"\nTotal Memory Alloted,,,,3220,3.14,K\nLargest Free Chunk,,,,0,0.00,K\n"
          "Free List Chunks,,,,,2\nFree Pool Chunks,,,,,2\n\nUnknown,,1,,100,0,K\n\n"
          "Mesh,**unknown**,3,16,48,0.05,K\nTex,Area1,2,-1,3072,3.00,K\n",
          "\n3,3,16,48,0.05,K\n", "\n3,2,16,32,0.03,K\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    uintptr_t b = reinterpret_cast<uintptr_t>(second);
    // The leading comma is the empty label column of a free-list row.
    EXPECT_NE(out.find(Format(",0x%lx,0x%lx,0,2000,1.95,K\n", b, b + 2000)), std::string::npos);
}

TEST_F(Reports, RowsSortByCountOrBytesKeepingTiesInOrder) {
    mm.SetTracking(false);
    Track("A", 8, 0);
    Track("B", 4000, 0);
    Track("C", 8, 0);
    Track("D", 12, 0);
    Track("D", 12, 0);
    // By count, D leads with two records and the rest tie at one, keeping tracking order: DABC. By
    // bytes, B has 4000, D has 24, and A and C tie at 8: BDAC. A mode other than 0 or 1 leaves the
    // rows in tracking order but still prints the title for bytes.
    const struct {
        int32_t mode;
        const char* order;
        const char* title;
    } cases[] = {
        {0, "DABC", "Sorted by number of allocations\n"},
        {1, "BDAC", "Sorted by total memory allocated\n"},
        {7, "ABCD", "Sorted by total memory allocated\n"},
    };
    for (const auto& c : cases) {
        g_debugLines.clear();
        mm.Report(0, c.mode, false, 0);
        std::string order;
        for (const std::string& line : g_debugLines)
            if (line.find(" (**unknown**)-- ") == 1)
                order += line[0];
        EXPECT_EQ(order, c.order) << c.mode;
        EXPECT_NE(Joined(g_debugLines).find(c.title), std::string::npos);
    }
}

TEST_F(Reports, AContextReportEndsAfterItsRows) {
    Populate();
    // The last argument is the context index plus one, with 0 meaning no filter; 2 selects Area1.
    mm.Report(0, 0, false, 2);
    std::string out = Joined(g_debugLines);
    // Records of other contexts are folded into Unknown: the two Mesh records and the unlabelled
    // one of context 0 give 3 records and 16 + 16 + 100 = 132 bytes.
    const std::string tail =
        "Unknown -- 3 = 132b = 0K\n\n"
        "Tex (Area1)-- 2 x -1b = 3072 = 3.00K\n"
        "Mesh (Area1)-- 1 x 16b = 16 = 0.02K\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(out.find("Allocated Pools"), std::string::npos);
}

TEST_F(Reports, LargeTotalsAreGivenInMegabytes) {
    mm.SetTracking(false);
    Track("Big", 0x200000, 0);
    mm.Report(0, 0, false, 0);
    std::string out = Joined(g_debugLines);
    // At 2 MiB the scaled figure switches from K to MB. The text form joins the unit to the
    // number, while the csv form gives it a column of its own.
    EXPECT_NE(out.find("Total Memory Alloted - 2097152b = 2.00MB\n"), std::string::npos);
    EXPECT_NE(out.find("Big (**unknown**)-- 1 x 2097152b = 2097152 = 2.00MB\n"), std::string::npos);
    g_debugLines.clear();
    mm.Report(0, 0, true, 0);
    out = Joined(g_debugLines);
    EXPECT_NE(out.find("Total Memory Alloted,,,,2097152,2.00,MB\n"), std::string::npos);
    EXPECT_NE(out.find("Big,**unknown**,1,2097152,2097152,2.00,MB\n"), std::string::npos);
}

TEST_F(Reports, LinesAreCutAtTheLineBuffer) {
    mm.SetTracking(false);
    std::string label(1000, 'x');
    Track(label.c_str(), 8, 0);
    mm.Report(0, 0, false, 0);
    bool found = false;
    for (const std::string& line : g_debugLines) {
        if (line[0] == 'x') {
            // One byte of the line buffer is taken by the terminator, hence the minus one.
            EXPECT_EQ(line.size(), size_t(MemoryManager::kDumpLineMax - 1));
            found = true;
        }
    }
    // Without this check the test would also pass if no row for the label had been written.
    EXPECT_TRUE(found);
}

TEST_F(Reports, ReportFilesAreNumberedFromTheFirstFreeName) {
    mm.SetTracking(false);
    // Names 0 and 1 are occupied by empty files, so the report has to move on to 2. File 0 must
    // still be empty afterwards, which shows that it was skipped and not overwritten.
    for (const char* name : {"reports\\Pool_run_0.txt", "reports\\Pool_run_1.txt"}) {
        int32_t h = QoFileOpen(name, kQoFileModeWrite);
        ASSERT_NE(h, 0);
        QoFileClose(h);
    }
    mm.WriteReport(true, 0, false, 0);
    EXPECT_TRUE(g_debugLines.empty());
    std::string text = Slurp("reports\\Pool_run_2.txt");
    EXPECT_EQ(text.rfind("\n\n*** Pool Memory Manager Types ***\n\n", 0), 0u) << text;
    EXPECT_EQ(Slurp("reports\\Pool_run_0.txt"), "");

    mm.WriteReport(true, 0, true, 0);
    // The csv name differs in its extension, so its numbering starts at 0 independently of the
    // three txt files.
    EXPECT_NE(Slurp("reports\\Pool_run_0.csv"), "<missing>");
}

TEST_F(Reports, PoppingAContextWritesItsReportUnderASafeName) {
    mm.SetTracking(false);
    mm.PushContext("Perm");
    mm.PushContext("..\\evil/x:y");
    Track("Mesh", 16, 1);
    char name[kQoPathMax];
    // The name is worked out before the pop, while the context is still on the stack. Context 2 is
    // index 1, and its dots, slashes and colon each become an underscore. The csv row inside the
    // file keeps the raw name.
    ASSERT_TRUE(MemoryReportFileName(mm, name, sizeof name, true, 2, 0));
    EXPECT_STREQ(name, "reports\\Pool_run____evil_x_y_0.csv");
    mm.PopContext(true, true);
    EXPECT_EQ(mm.contextCount, 1);
    std::string csv = Slurp(name);
    EXPECT_NE(csv.find("Mesh,..\\evil/x:y,1,16,16,0.02,K\n"), std::string::npos) << csv;
    EXPECT_EQ(records[0]->sizeContext >> 28, uint32_t(MemoryManager::kContextPopped));
    EXPECT_TRUE(g_debugLines.empty());

    // A manager name with separators stays inside the dump folder too.
    MemoryManager odd("a/../..\\b");
    odd.SetDumpFolder("reports");
    ASSERT_TRUE(MemoryReportFileName(odd, name, sizeof name, false, 0, 12));
    // The seven separator and dot characters become seven underscores. The empty prefix leaves two
    // underscores before the number, and the numbering starts at the 12 passed in.
    EXPECT_STREQ(name, "reports\\a_______b__12.txt");
}

TEST_F(Reports, AReportThatCannotBeFiledGoesToTheDebugOutput) {
    mm.SetTracking(false);
    mm.SetDumpFolder("no such folder");
    mm.WriteReport(true, 0, false, 0);
    EXPECT_EQ(Joined(g_debugLines).rfind("\n\n*** Pool Memory Manager Types ***", 0), 0u);

    g_debugLines.clear();
    mm.SetDumpFolder("reports");
    mm.SetDumpPrefix(std::string(127, 'p').c_str());
    // Folder and prefix together ask for a name of more than 327 characters. The warning vector is
    // not cleared between the two halves, so the count of one covers both.
    mm.SetDumpFolder(std::string(200, 'f').c_str());
    mm.WriteReport(true, 0, false, 0);
    EXPECT_FALSE(g_debugLines.empty());
    EXPECT_EQ(g_memoryReportWarnings.size(), 1u);
}

TEST_F(Reports, ServiceDumpsServesAndClearsEverySwitch) {
    mm.SetTracking(false);
    MemoryManager quiet("Quiet");
    // Starts 0x20000 into the arena, beyond the 0x10000 bytes held by `mm`, so the two regions do
    // not overlap.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena) + 0x20000;
    quiet.CarveRegion(&cursor, nullptr, 0x1000);
    quiet.SetDumpFolder("reports");
    for (MemoryManager* m : {&mm, &quiet})
        m->dumpOnScreen = m->dumpText = m->dumpCsv = 1;
    // Takes no manager argument, yet serves both. The switches of the untracked one are cleared
    // too, although it writes nothing, so a request does not linger until tracking is turned on.
    MemoryManagerServiceDumps();
    for (MemoryManager* m : {&mm, &quiet})
        EXPECT_EQ(m->dumpOnScreen | m->dumpText | m->dumpCsv, 0);
    std::string screen = Joined(g_debugLines);
    EXPECT_EQ(screen.rfind("\n\n*** Pool Memory Manager Types ***", 0), 0u);
    EXPECT_EQ(screen.find("Quiet"), std::string::npos);  // not tracking: nothing
    EXPECT_NE(Slurp("reports\\Pool_run_0.txt"), "<missing>");
    EXPECT_NE(Slurp("reports\\Pool_run_0.csv").find("Total Memory Alloted,,,,"), std::string::npos);
    EXPECT_FALSE(QoFileExists("reports\\Quiet__0.txt"));

    g_debugLines.clear();
    // Each switch is a one-time request: a second call finds them clear and adds neither output
    // nor a file numbered 1.
    MemoryManagerServiceDumps();
    EXPECT_TRUE(g_debugLines.empty());
    EXPECT_FALSE(QoFileExists("reports\\Pool_run_1.txt"));
}

TEST_F(Reports, FreeBitmapMarksBucketFreeListAndLinearUnits) {
    void* a = mm.AllocMem(32, 4);  // offset 0
    void* b = mm.AllocMem(16, 4);  // 32
    void* c = mm.AllocMem(96, 4);  // 48
    mm.AllocMem(32, 4);            // 144, kept
    mm.FreeMem(a, 32);             // bucket of 32 bytes: unit 0
    mm.FreeMem(b, 16);             // bucket of 16 bytes: no unit
    mm.FreeMem(c, 96, true);       // free list: units 1 to 3
    // One bit covers 32 bytes, so a bitmap byte covers 256 and the 64 KiB pool needs 256 of them.
    // Bits count from the lowest: the clear bit in 0xEF is unit 4, bytes 128 to 159, where the
    // kept block begins.
    std::vector<uint8_t> bitmap(0x10000 / 256);
    mm.MarkFreeBitmap(bitmap.data());
    EXPECT_EQ(bitmap[0], 0xEF);  // units 0-3 and, from the cursor at 176, 5 onwards
    for (size_t i = 1; i < bitmap.size(); ++i)
        ASSERT_EQ(bitmap[i], 0xFF) << i;
}

TEST_F(Reports, DrawTextPrintsAShadowThenTheText) {
    QoFontSetPrintHook(RecordPrint);
    QoPrimSetScreenMode(3);
    mm.DrawText(10.0f, 20.0f, "hi", 1.0f, 0xFF00FF00u);
    mm.DrawText(10.0f, 20.0f, nullptr, 1.0f, 0xFF00FF00u);
    ASSERT_EQ(g_prints.size(), 2u);
    const Printed& shadow = g_prints[0];
    const Printed& text = g_prints[1];
    EXPECT_EQ(shadow.text, "hi");
    // Pixels are scaled before printing: x by 16, giving 160 for 10, and y by 7, giving 140 for
    // 20. The vertical text scale is half the one passed in.
    EXPECT_EQ(shadow.x, 160.0f);
    EXPECT_EQ(shadow.y, 140.0f);
    EXPECT_EQ(shadow.colour, 0x80000000u);
    EXPECT_EQ(text.x, 192.0f);  // two pixels right, one up, in 1/16 units
    EXPECT_EQ(text.y, 124.0f);
    EXPECT_EQ(text.colour, 0xFF00FF00u);
    for (const Printed& p : g_prints) {
        EXPECT_EQ(p.scaleX, 1.0f);
        EXPECT_EQ(p.scaleY, 0.5f);
        EXPECT_EQ(p.flags, kQoQFntFlag2D);
        EXPECT_EQ(p.mode, 1);
    }
    EXPECT_EQ(QoQFntGetFlags(), 0u);
    EXPECT_EQ(QoPrimGetScreenMode(), 3);
}

TEST_F(Reports, DrawInfoSummarisesPoolsFreeMemoryAndTrackedRecords) {
    Populate();
    mm.bufferUsed = 1000;
    mm.bufferRemaining = 100;
    QoFontSetPrintHook(RecordPrint);
    mm.DrawInfo();
    std::vector<std::string> lines;
    for (const Printed& p : g_prints) {
        // Each line is printed twice, shadow first. Keeping just the shadow colour yields one
        // entry per line, and because the shadow is not shifted, dividing by 16 and 7 recovers the
        // coordinates passed to DrawText.
        if (p.colour != 0x80000000u)
            continue;
        char at[32];
        std::snprintf(at, sizeof at, "%g,%g:", p.x / 16.0f, p.y / 7.0f);
        lines.push_back(at + p.text);
    }
    // InitSize is used plus remaining, 1000 + 100, and the percentages are taken of it and
    // truncated: 32 / 1100 gives 2% and 4000 / 1100 gives 363%. The rows of the right column are
    // 12.9 apart, which is 15 times the 0.86 text scale.
    const std::vector<std::string> expected = {
        "25,120:Pool",
        "25,135:InitSize = 1100 = 1K",
        "25,150:Remaining = 100 = 0K",
        "25,180:Pool(3) = 16b * 2 = 32 = 0K",
        "25,195:Total In Pools = 32 = 0K = 2%",
        "25,225:Total In Free Memory = 4000 = 3K = 363% ( 2 )",
        "25,240:Largest = 2000b = 1K -- Smallest = 2000b = 1K",
        "315,30:Unknown -- 1 = 100b = 0K",
        "315,42.9:Mesh -- 3 x 16b = 48 = 0K",
        "315,55.8:Tex -- 2 x 2048b = 4096 = 4K",
        "315,68.7:Total Memory Alloted - 3220b = 3K",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_FLOAT_EQ(g_prints.back().scaleX, 0.86f);
    EXPECT_EQ(mm.lockDepth, 0);

    // Without tracking the records are not shown.
    g_prints.clear();
    mm.flags &= uint8_t(~MemoryManager::kFlagTracking);
    mm.DrawInfo();
    // Seven lines remain, each printed as shadow and text.
    EXPECT_EQ(g_prints.size(), 14u);
}

}  // namespace
