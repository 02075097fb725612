// The memory manager's diagnostics: text and CSV reports to numbered files or
// the debug output, the on-screen summary and the bitmap of free memory.
#include "dovidaz/Memory/MemoryReport.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qopath.h"

#include <cstdarg>
#include <cstring>

// Turns a manager's counters, tracked records and free blocks into report lines, screen text and
// bitmap bits. WriteReport picks a file and hands it to Report, which groups the tracked records
// by label, sorts the rows and prints them through DumpPrintf, then prints the free buckets and
// free list when no later context was asked for. A file handle of 0 sends every line to the debug
// output. The code that walks the manager's lists does so between Lock and Unlock, and sections
// nest (Report calls ReportFreePools, DrawInfo calls DrawTypes), which relies on the lock being
// recursive and on each Lock meeting its Unlock.
constinit float g_debugTextScale = kDebugTextScaleStart;

namespace {

constexpr uint32_t kOpaqueGreen = 0xFF00FF00u;
constexpr uint32_t kShadowColour = 0x80000000u;
constexpr int32_t kMegaLimit = 0x100000;

// Sizes and sums are 32-bit words, added as a 32-bit program adds them.
inline int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline float Kilo(int32_t bytes) { return float(bytes) / 1024.0f; }
inline float Mega(int32_t bytes) { return float(bytes) / 1048576.0f; }

// Undoes the packing of sizeContext: 0x20000040 gives size 0x40 = 64 here and context 2 in
// RecordContext.
inline int32_t RecordSize(const MemoryManager::Tracked* r) {
    return int32_t(r->sizeContext & 0x0FFFFFFFu);
}
inline int32_t RecordContext(const MemoryManager::Tracked* r) {
    return int32_t(r->sizeContext >> 28);
}

// One printed line of the type table, standing for the tracked records that share a label. It
// points at the first such record instead of copying the label, so a row is valid only while that
// record stays in the tracked list, which is why Report holds the lock until its rows are printed.
struct ReportRow {
    const MemoryManager::Tracked* first;
    int32_t count;
    int32_t chunk;  // -1 when the sizes differ
    int32_t total;
    int32_t context;
};

// Result of one walk over the tracked list. Each record's size lands in grandTotal and also in
// either one row or the unknown sums, so rows plus unknown add up to the grand total.
struct Aggregate {
    ReportRow rows[MemoryManager::kReportMaxRows];
    int rowCount;
    int32_t unknownCount;
    int32_t unknownBytes;
    int32_t grandTotal;
};

// Groups by label text, not by pointer, with a linear search through the rows found so far. With m
// == 0 the same label from different contexts shares one row, which keeps the context of its first
// record; with m > 0 each context gets its own row and records below m go to the unknown sums.
// Popped records carry index 15, so they pass the context test for any m up to 15.
void AggregateRecords(const CSListHeaderBase& tracked, int32_t m, Aggregate* a) {
    a->rowCount = 0;
    a->unknownCount = a->unknownBytes = a->grandTotal = 0;
    for (const CSListLinkBase* l = tracked.head; l; l = l->next) {
        auto* record = static_cast<const MemoryManager::Tracked*>(l);
        int32_t size = RecordSize(record);
        int32_t context = RecordContext(record);
        a->grandTotal = Add32(a->grandTotal, size);
        ReportRow* row = nullptr;
        if (record->label && context >= m) {
            for (int i = 0; i < a->rowCount && !row; ++i) {
                ReportRow& r = a->rows[i];
                if (std::strcmp(r.first->label, record->label) == 0 &&
                    (m == 0 || r.context == context))
                    row = &r;
            }
            if (row) {
                row->count++;
                row->total = Add32(row->total, size);
                // Records of 16, 16 and 32 bytes under one label give count 3, total 64 and chunk
                // -1. Once -1, chunk stays so, because a 28-bit size can never equal it.
                if (size != row->chunk)
                    row->chunk = -1;
                continue;
            }
            if (a->rowCount < MemoryManager::kReportMaxRows) {
                a->rows[a->rowCount++] = {record, 1, size, size, context};
                continue;
            }
        }
        // Unlabelled, of an earlier context, or past the last row.
        a->unknownCount++;
        a->unknownBytes = Add32(a->unknownBytes, size);
    }
}

// Largest first; adjacent swaps until a pass swaps nothing, so rows with
// equal keys keep their order.
void SortRows(Aggregate* a, int32_t sortMode) {
    if (sortMode != 0 && sortMode != 1)
        return;
    // A mode other than 0 or 1 has already returned, leaving the rows in the order their labels
    // were first met.
    auto key = [sortMode](const ReportRow& r) { return sortMode == 0 ? r.count : r.total; };
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < a->rowCount; ++i) {
            // The comparison must stay strict: with <=, two rows with equal keys would swap on
            // every pass and the loop would not end.
            if (key(a->rows[i]) < key(a->rows[i + 1])) {
                ReportRow t = a->rows[i];
                a->rows[i] = a->rows[i + 1];
                a->rows[i + 1] = t;
                swapped = true;
            }
        }
    }
}

// Copies one part of a report file name, turning path separators, ':' and
// every dot of a ".." run into '_'.
void CopyNamePart(char* out, size_t capacity, const char* part) {
    if (capacity == 0)
        return;
    size_t n = 0;
    for (size_t i = 0; part && part[i] && n + 1 < capacity; ++i) {
        char c = part[i];
        // Looking at part[i + 1] stays inside the string, since part[i] is not the terminator. The
        // look back reads the source and not the output, where an earlier dot may already be '_'.
        bool dots = c == '.' && (part[i + 1] == '.' || (i > 0 && part[i - 1] == '.'));
        out[n++] = (c == '\\' || c == '/' || c == ':' || dots) ? '_' : c;
    }
    out[n] = '\0';
}

// Null for an index that is not open now, as well as for an open context without a name; callers
// must handle both.
const char* ContextName(const MemoryManager& m, int32_t index) {
    if (index < 0 || index >= m.contextCount || index >= MemoryManager::kMaxContexts)
        return nullptr;
    return m.contextNames[index];
}

// Bucket lines of the pools sections: "index -- n x chunk = bytes".
void PoolLine(MemoryManager* m, int32_t file, bool csv, int i, int32_t n) {
    // Bucket i holds blocks of 4 * (i + 1) bytes, so i = 3 with n = 5 prints "3 -- 5 x 16b = 80 =
    // 0.08K". Both formats take the same arguments in the same order, so a change to one must be
    // made to the other.
    int32_t c = 4 * (i + 1);
    int32_t bytes = Mul32(c, n);
    m->DumpPrintf(file, csv ? "%i,%i,%i,%i,%.2f,K\n" : "%i -- %i x %ib = %i = %.2fK\n", i, n, c,
                  bytes, Kilo(bytes));
}

int32_t Percent(int32_t part, int32_t whole) {
    // The product is formed in 64 bits because part * 100 passes the 32-bit range from about 21 MB
    // upwards. A whole of zero or less gives 0 instead of a division by zero.
    return whole > 0 ? int32_t(int64_t(part) * 100 / whole) : 0;
}

}  // namespace

// Builds folder\name_prefix_number.ext, with the context name before the number when a context is
// asked for: folder ".", name "a/b", prefix "x" and number 0 give ".\a_b_x_0.txt". Only the parts
// are cleaned; the folder goes in as it is because its separators are needed. On false, out is
// left untouched.
bool MemoryReportFileName(const MemoryManager& manager, char* out, size_t capacity, bool csv,
                          int32_t contextNumber, int32_t number) {
    char name[128], prefix[sizeof manager.dumpPrefix], context[128];
    CopyNamePart(name, sizeof name, manager.name);
    CopyNamePart(prefix, sizeof prefix, manager.dumpPrefix);
    const char* extension = csv ? "csv" : "txt";
    char path[2 * kQoPathMax];
    int length;
    if (contextNumber != 0) {
        // Context numbers start at 1 here, so number k names index k - 1. A context that is not
        // open contributes an empty part.
        CopyNamePart(context, sizeof context, ContextName(manager, contextNumber - 1));
        length = QoSNPrintf(path, sizeof path, "%s\\%s_%s_%s_%d.%s", manager.dumpFolder, name,
                            prefix, context, number, extension);
    } else {
        length = QoSNPrintf(path, sizeof path, "%s\\%s_%s_%d.%s", manager.dumpFolder, name, prefix,
                            number, extension);
    }
    // The working buffer is twice kQoPathMax, so the text is formatted first and its length judged
    // afterwards. The copy below includes the terminator, hence the test for length >= capacity
    // and not just greater.
    if (length < 0 || length >= kQoPathMax || size_t(length) >= capacity)
        return false;
    std::memcpy(out, path, size_t(length) + 1);
    return true;
}

void MemoryReportResetForTests() { g_debugTextScale = kDebugTextScaleStart; }

// ---------------------------------------------------------------------------
// Reports

void MemoryManager::DumpPrintf(int32_t file, const char* format, ...) {
    // Text that does not fit the line is cut, and a cut line also loses its newline. Labels and
    // names must be passed as arguments, never as the format, since a '%' in them would be read as
    // a conversion.
    char line[kDumpLineMax];
    va_list args;
    va_start(args, format);
    QoVSNPrintf(line, sizeof line, format, args);
    va_end(args);
    if (file)
        QoFileWrite(file, line, QoStrLen(line));
    else
        QoDebugPrint(line);
}

void MemoryManager::WriteReport(bool toFile, int32_t sortMode, bool csv, int32_t contextNumber) {
    if (!(flags & kFlagTracking))
        return;
    int32_t file = 0;
    if (toFile) {
        char path[kQoPathMax];
        bool named = false;
        // Stops at the first name with no file behind it. If all the numbers are taken, the loop
        // ends with path holding the last one, and that file is opened for writing. A name that is
        // too long ends the search at once, as higher numbers do not make it shorter.
        for (int32_t n = 0; n < kReportFileNumbers; ++n) {
            named = MemoryReportFileName(*this, path, sizeof path, csv, contextNumber, n);
            if (!named || !QoFileExists(path))
                break;
        }
        if (named)
            file = QoFileOpen(path, kQoFileModeWrite);
        else
            QO_WARNING("%s: the report file name is too long", name ? name : "");
    }
    // file is still 0 when no file was asked for, the name was too long or the open gave 0, so the
    // report then goes to the debug output instead of being lost.
    Report(file, sortMode, csv, contextNumber);
    if (file)
        QoFileClose(file);
}

void MemoryManager::Report(int32_t file, int32_t sortMode, bool csv, int32_t contextNumber) {
    const char* n = name ? name : "";
    // Unlike WriteReport, which returns silently, this leaves a line saying that tracking is off.
    // It returns before Lock, so there is nothing to release.
    if (!(flags & kFlagTracking)) {
        DumpPrintf(file, "\n\nMemory tracking not enabled for %s\n\n", n);
        return;
    }
    // The lists are read under the lock, so other threads may go on using
    // the manager while it is reported.
    Lock(0);
    DumpPrintf(file, "\n\n*** %s Memory Manager Types ***\n\n", n);
    DumpPrintf(file, "Buffer Used, %iK\n", bufferUsed / 1024);
    DumpPrintf(file, "Buffer Remaining, %iK\n", bufferRemaining / 1024);
    DumpPrintf(file, "Total Used, %iK\n", totalUsed / 1024);
    DumpPrintf(file, "Total Remaining, %iK\n", totalRemaining / 1024);
    DumpPrintf(file, "Debug Info Overhead, %iK\n\n", debugInfoOverhead / 1024);

    DumpPrintf(file, "Debug Contexts\n");
    for (int32_t i = 0; i < contextCount && i < kMaxContexts; ++i) {
        const char* c = contextNames[i];
        DumpPrintf(file, "%s, %d\n", c ? c : "", i);
    }
    DumpPrintf(file, "\n\n");

    // Lowest context index to report: numbers 0 and 1 both give 0, meaning everything, and number
    // 3 gives 2, meaning indices 2 and up.
    int32_t m = contextNumber > 1 ? contextNumber - 1 : 0;
    Aggregate a;  // 12 KiB of rows
    AggregateRecords(trackedAllocations, m, &a);
    SortRows(&a, sortMode);
    largestFreeChunk = 0;

    DumpPrintf(file, sortMode == 0 ? "Sorted by number of allocations\n\n"
                                   : "Sorted by total memory allocated\n\n");
    DumpPrintf(file, "\n\n***** Allocated Types *****\n");
    DumpPrintf(file,
               "Label, Context, Num Allocs, Chunk Bytes, Total Bytes, Total, Total Units\n\n");

    int32_t t = a.grandTotal;
    // Totals below 1 MiB are shown in K and the others in MB: 1048575 prints as 1024.00 K and
    // 1048576 as 1.00 MB. In the CSV forms the empty fields keep each value under its heading, so
    // the byte total falls in the fifth column, Total Bytes.
    if (t < kMegaLimit)
        DumpPrintf(
            file,
            csv ? "Total Memory Alloted,,,,%i,%.2f,K\n" : "Total Memory Alloted - %ib = %.2f,K\n",
            t, Kilo(t));
    else
        DumpPrintf(
            file,
            csv ? "Total Memory Alloted,,,,%i,%.2f,MB\n" : "Total Memory Alloted - %ib = %.2fMB\n",
            t, Mega(t));
    DumpPrintf(file,
               csv ? "Largest Free Chunk,,,,%i,%.2f,K\n" : "Largest Free Chunk - %ib = %.2fK\n",
               largestFreeChunk, Kilo(largestFreeChunk));
    DumpPrintf(file, csv ? "Free List Chunks,,,,,%d\n" : "Free List Chunks - %d\n", freeListCount);
    DumpPrintf(file, csv ? "Free Pool Chunks,,,,,%d\n\n" : "Free Pool Chunks - %d\n\n",
               poolBlockCount);
    DumpPrintf(file, csv ? "Unknown,,%i,,%i,%i,K\n\n" : "Unknown -- %i = %ib = %iK\n\n",
               a.unknownCount, a.unknownBytes, a.unknownBytes / 1024);

    for (int i = 0; i < a.rowCount; ++i) {
        const ReportRow& r = a.rows[i];
        // Index 0 is not looked up, so rows of the first context print as **unknown**, as do rows
        // whose index is no longer open.
        const char* c = r.context > 0 ? ContextName(*this, r.context) : nullptr;
        if (!c)
            c = "**unknown**";
        const char* label = r.first->label;
        if (r.total < kMegaLimit)
            DumpPrintf(file, csv ? "%s,%s,%i,%i,%i,%.2f,K\n" : "%s (%s)-- %i x %ib = %i = %.2fK\n",
                       label, c, r.count, r.chunk, r.total, Kilo(r.total));
        else
            DumpPrintf(file,
                       csv ? "%s,%s,%i,%i,%i,%.2f,MB\n" : "%s (%s)-- %i x %ib = %i = %.2fMB\n",
                       label, c, r.count, r.chunk, r.total, Mega(r.total));
    }

    // The pool and free-list sections describe the whole manager and cannot be split by context,
    // so they appear only when no context is filtered out.
    if (m == 0) {
        DumpPrintf(file, "\n\n***** Allocated Pools *****\n");
        DumpPrintf(file,
                   "Pool Index, Num Allocs, Chunk Bytes, Total Bytes, Total, Total Units\n\n");
        for (int i = 0; i < kBucketCount; ++i) {
            int32_t n = 0;
            // A row's whole count goes to the bucket whose block size equals the size of the row's
            // first record. Records in the unknown sums have no row and are not counted here.
            for (int k = 0; k < a.rowCount; ++k)
                if (RecordSize(a.rows[k].first) == 4 * (i + 1))
                    n = Add32(n, a.rows[k].count);
            PoolLine(this, file, csv, i, n);
        }
        ReportFreePools(file, csv);
        ReportFreeList(file, csv);
    }
    Unlock();
}

// Counts blocks by following each bucket's links and does not read bucketCounts, so its cost grows
// with the number of free blocks. All 256 buckets are printed, empty ones too. The lock is taken
// again here so that the method can also be called by itself.
void MemoryManager::ReportFreePools(int32_t file, bool csv) {
    Lock(0);
    DumpPrintf(file, "\n\n***** Free Pools *****\n");
    DumpPrintf(file, "Pool Index, Num Free, Chunk Bytes, Total Bytes, Total, Total Units\n\n");
    for (int i = 0; i < kBucketCount; ++i) {
        int32_t n = 0;
        for (void* b = bucketHeads[i]; b; b = BucketNext(b))
            n++;
        PoolLine(this, file, csv, i, n);
    }
    Unlock();
}

void MemoryManager::ReportFreeList(int32_t file, bool csv) {
    Lock(0);
    DumpPrintf(file, "\n\n***** Free List *****\n");
    DumpPrintf(file, "Label, Start Addr, End Addr, Gap Bytes, Bytes, Total, Total Units\n\n");
    uint32_t largest = 0;
    for (void* b = freeListHead; b; b = FreeBlockNext(b)) {
        uint32_t size = FreeBlockSize(b);
        uintptr_t start = reinterpret_cast<uintptr_t>(b);
        uintptr_t end = start + size;
        void* following = FreeBlockNext(b);
        // Bytes between the end of this block and the start of the next: a block at 0x1000 of 0x40
        // bytes followed by one at 0x1100 gives 0xC0 = 192. The list is ordered by address, so the
        // difference is not negative; the last block has no successor and prints 0.
        int32_t gap = following ? int32_t(reinterpret_cast<uintptr_t>(following) - end) : 0;
        float kilo = float(size) / 1024.0f;
        // Addresses are printed whole (they are 64-bit here).
        DumpPrintf(file, csv ? ",0x%lx,0x%lx,%i,%i,%.2f,K\n" : "0x%lx -> 0x%lx : %i %i = %.2f,K\n",
                   static_cast<unsigned long>(start), static_cast<unsigned long>(end), gap,
                   int32_t(size), kilo);
        if (size > largest)
            largest = size;
    }
    DumpPrintf(file, "\nLargest Free %i = %.2f,K\n", int32_t(largest), float(largest) / 1024.0f);
    Unlock();
}

// Prints only the section's title and column names, which are the same in both formats, so the csv
// argument goes unnamed. It reads no manager state and needs no lock.
void MemoryManager::ReportLinearHeader(int32_t file, bool) {
    DumpPrintf(file, "\n\n***** Linear Memory *****\n");
    DumpPrintf(file, "Label, Start Addr, End Addr, Gap Bytes, Bytes, Total, Total Units\n\n");
}

// ---------------------------------------------------------------------------
// On-screen summary

void MemoryManager::DrawText(float x, float y, const char* text, float scale, uint32_t colour) {
    if (!text)
        return;
    QoQFntPushFlags(kQoQFntFlag2D);
    QoPrimPushScreenMode(1);
    QoQFntSetScale(QoQFntGetCurrent(), scale, scale);
    // From the 640 x 512 grid to the 640 x 224 text screen in 1/16 units.
    float sx = x * 16.0f;
    float sy = y * 7.0f;
    QoFontSetColour(kShadowColour);
    QoQFntSetPos(nullptr, sx, sy, 0.0f);
    QoFontPrint(text);
    QoFontSetColour(colour);
    QoQFntSetPos(nullptr, sx + 2.0f * QoPrimGetInvScaleX(), sy - QoPrimGetInvScaleY(), 0.0f);
    QoFontPrint(text);
    QoQFntPopFlags();
    QoPrimPopScreenMode();
}

void MemoryManager::DrawInfo() {
    constexpr float kX = 25.0f;
    constexpr float kStep = 15.0f;
    char line[kDumpLineMax];
    Lock(0);
    // The region's size as the sum of the used and remaining counters; it is the base of both
    // percentages below. If both are 0, Percent gives 0.
    int32_t initSize = Add32(bufferUsed, bufferRemaining);
    DrawText(kX, 120.0f, name ? name : "", 1.0f, kOpaqueGreen);
    QoSNPrintf(line, sizeof line, "InitSize = %i = %iK", initSize, initSize / 1024);
    DrawText(kX, 135.0f, line, 1.0f, kOpaqueGreen);
    QoSNPrintf(line, sizeof line, "Remaining = %i = %iK", bufferRemaining, bufferRemaining / 1024);
    DrawText(kX, 150.0f, line, 1.0f, kOpaqueGreen);

    float y = 180.0f;
    int32_t poolBytes = 0;
    for (int i = 0; i < kBucketCount; ++i) {
        // Empty buckets take no line, so the lines below move up and y has to be carried along
        // instead of being computed from i.
        if (bucketCounts[i] == 0)
            continue;
        int32_t c = 4 * (i + 1);
        int32_t count = int32_t(bucketCounts[i]);
        int32_t bytes = Mul32(c, count);
        poolBytes = Add32(poolBytes, bytes);
        QoSNPrintf(line, sizeof line, "Pool(%i) = %ib * %i = %i = %iK", i, c, count, bytes,
                   bytes / 1024);
        DrawText(kX, y, line, 1.0f, kOpaqueGreen);
        y += kStep;
    }
    QoSNPrintf(line, sizeof line, "Total In Pools = %i = %iK = %i%%", poolBytes, poolBytes / 1024,
               Percent(poolBytes, initSize));
    DrawText(kX, y, line, 1.0f, kOpaqueGreen);
    y += 2.0f * kStep;

    int32_t freeBytes = 0, blocks = 0;
    uint32_t largest = 0, smallest = 0;
    for (void* b = freeListHead; b; b = FreeBlockNext(b)) {
        uint32_t size = FreeBlockSize(b);
        freeBytes = Add32(freeBytes, int32_t(size));
        // The first block seeds smallest; without the blocks == 0 test it would stay at its
        // initial 0. With an empty free list both extremes print as 0.
        if (blocks == 0 || size < smallest)
            smallest = size;
        if (size > largest)
            largest = size;
        blocks++;
    }
    QoSNPrintf(line, sizeof line, "Total In Free Memory = %i = %iK = %i%% ( %i )", freeBytes,
               freeBytes / 1024, Percent(freeBytes, initSize), blocks);
    DrawText(kX, y, line, 1.0f, kOpaqueGreen);
    y += kStep;
    QoSNPrintf(line, sizeof line, "Largest = %ib = %iK -- Smallest = %ib = %iK", int32_t(largest),
               int32_t(largest / 1024), int32_t(smallest), int32_t(smallest / 1024));
    DrawText(kX, y, line, 1.0f, kOpaqueGreen);
    // Called with the lock still held, so the type column shows the same state as the pool and
    // free-list lines. The Unlock inside DrawTypes only undoes its own Lock.
    DrawTypes();
    Unlock();
}

// Gathers the groups under the lock first and draws them afterwards, so a direct call does not
// hold the lock while drawing. Groups are keyed by label text alone, across all contexts, and each
// keeps the size of its first record. Only the label pointers are copied, so the label strings
// must outlive the drawing.
void MemoryManager::DrawTypes() {
    if (!(flags & kFlagTracking))
        return;
    constexpr float kX = 315.0f;
    constexpr int kMaxGroups = 256;
    struct Group {
        const char* label;
        int32_t count;
        int32_t size;
    };
    Group groups[kMaxGroups];
    int groupCount = 0;
    int32_t unknownCount = 0, unknownBytes = 0, total = 0;
    Lock(0);
    for (const CSListLinkBase* l = trackedAllocations.head; l; l = l->next) {
        auto* record = static_cast<const Tracked*>(l);
        int32_t size = RecordSize(record);
        total = Add32(total, size);
        if (!record->label) {
            unknownCount++;
            unknownBytes = Add32(unknownBytes, size);
            continue;
        }
        int g = 0;
        while (g < groupCount && std::strcmp(groups[g].label, record->label) != 0)
            g++;
        if (g < groupCount)
            groups[g].count++;
        else if (groupCount < kMaxGroups)
            groups[groupCount++] = {record->label, 1, size};
    }
    Unlock();

    float s = g_debugTextScale;
    float y = 30.0f;
    char line[kDumpLineMax];
    QoSNPrintf(line, sizeof line, "Unknown -- %i = %ib = %iK", unknownCount, unknownBytes,
               unknownBytes / 1024);
    DrawText(kX, y, line, s, kOpaqueGreen);
    // The line step follows the text scale, so lines neither overlap nor drift apart when
    // g_debugTextScale changes.
    y += 15.0f * s;
    for (int g = 0; g < groupCount; ++g) {
        int32_t bytes = Mul32(groups[g].count, groups[g].size);
        QoSNPrintf(line, sizeof line, "%s -- %i x %ib = %i = %iK", groups[g].label, groups[g].count,
                   groups[g].size, bytes, bytes / 1024);
        DrawText(kX, y, line, s, kOpaqueGreen);
        y += 15.0f * s;
    }
    QoSNPrintf(line, sizeof line, "Total Memory Alloted - %ib = %iK", total, total / 1024);
    DrawText(kX, y, line, s, kOpaqueGreen);
}

// ---------------------------------------------------------------------------
// Free bitmap

void MemoryManager::MarkFreeBitmap(uint8_t* bitmap) {
    Lock(0);
    uintptr_t start = regionStart;
    // A missing end word, or an end at or below the start, gives an empty region and therefore no
    // bits. The cursor is brought into [start, end] as well, because to - from below is unsigned
    // and would wrap to a huge count if the cursor lay past the end.
    uintptr_t end = endWord && *endWord > start ? *endWord : start;
    uintptr_t cursor = cursorWord && *cursorWord > start ? *cursorWord : start;
    if (cursor > end)
        cursor = end;
    // Dividing before multiplying counts only whole bitmap bytes, each covering 256 bytes of the
    // region. A region of 1000 bytes has 3 such bytes, so bits = 24 and units from 24 up are
    // dropped by mark, which keeps writes inside the caller's buffer.
    uintptr_t bits = (end - start) / 256 * 8;
    auto mark = [bitmap, bits](uintptr_t first, uintptr_t count) {
        for (uintptr_t k = first; k < first + count && k < bits; ++k)
            bitmap[k / 8] |= uint8_t(1u << (k % 8));
    };
    auto unit = [start](const void* block) {
        return (reinterpret_cast<uintptr_t>(block) - start) / 32;
    };
    // The unit count rounds down, so blocks under 32 bytes (indices 0 to 6) mark nothing, while a
    // 64-byte block (index 15) at start + 96 sets bits 3 and 4. Bits are only ever set, so the
    // three sources can be added in any order.
    for (int i = 0; i < kBucketCount; ++i)
        for (void* b = bucketHeads[i]; b; b = BucketNext(b))
            mark(unit(b), uintptr_t(4 * (i + 1)) / 32);
    for (void* b = freeListHead; b; b = FreeBlockNext(b))
        if (FreeBlockSize(b) >= 32)
            mark(unit(b), FreeBlockSize(b) / 32);
    // The part of the region the cursor has not reached is free too, though it is in no list.
    uintptr_t from = (cursor - start) / 32;
    uintptr_t to = (end - start) / 32;
    mark(from, to - from);
    Unlock();
}
