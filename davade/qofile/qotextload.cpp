/*
 * Loads localisation text files into the current text table, taking all memory from the caller's
 * region. The file and the reader's buffers sit at the top of that region, while records and
 * strings grow upward from the bump pointer towards them. Each load reads the file twice: one pass
 * counts lines to reserve the records, the next fills them. The column loader finds its columns by
 * their headings and links rows into hash buckets; the list loader takes words by position and
 * fills records alone. Begin, NextLine, Settle and Finish must run in that order, and *bump moves
 * only in Finish.
 */
#include "davade/qofile/qotextload.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qocore/qowstr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"

#include <cstring>

constinit QoTextFileListState g_qoTextFileList = {};
constinit QoTextSwitches g_qoTextSwitches = {};

namespace {

// A bump store bounded by a limit: takes nothing once it has run out.
struct TextLoadStore {
    uintptr_t cursor;
    uintptr_t limit;
    // Stays set after the first refusal, so a later, smaller string cannot slip in behind one that
    // did not fit.
    bool full = false;

    void* Take(uintptr_t bytes, uintptr_t align) {
        // Rounds up to the alignment, which must be a power of two: 0x1001 with alignment 8
        // becomes 0x1008.
        const uintptr_t at = (cursor + align - 1) & ~(align - 1);
        // The second test catches a wrap in the rounding. The limit is compared before it is
        // subtracted from, so limit - at cannot go below zero.
        if (full || at < cursor || at > limit || bytes > limit - at) {
            full = true;
            return nullptr;
        }
        cursor = at + bytes;
        return reinterpret_cast<void*>(at);
    }
};

// The file read into the top of the region, and the reader's buffers above it.
struct TextLoadFile {
    const char* name;
    uint8_t* bytes;
    int32_t size;
    char* line;
    char* word;
    char* scratch;
};

// Places and reads the file: false (with a warning when it is the room that
// lacks) when it cannot be read or does not fit.
bool TextLoadRead(const char* name, uintptr_t bump, uintptr_t end, int64_t readMax,
                  TextLoadFile* file) {
    if (!name)
        return false;
    int64_t size = QoFileSize(name);
    if (size <= 0)
        return false;
    // A longer file is cut, not refused; the rest of it is ignored.
    if (size > readMax)
        size = readMax;
    const uintptr_t top = end & ~uintptr_t(7);
    // Ordered so that each subtraction runs only once the tests before it have shown that it
    // cannot wrap.
    if (top < bump || top - bump < uintptr_t(kQoTextLoadWorkBytes) ||
        top - bump - uintptr_t(kQoTextLoadWorkBytes) < uintptr_t(size)) {
        QO_WARNING("text table \"%s\": no room for its %lld bytes", name, (long long)size);
        return false;
    }
    const uintptr_t work = top - uintptr_t(kQoTextLoadWorkBytes);
    file->name = name;
    // The text ends right where the work buffers begin: 100 bytes occupy work - 100 to work - 1.
    // The three buffers follow in the order line, word, scratch.
    file->bytes = reinterpret_cast<uint8_t*>(work - uintptr_t(size));
    file->line = reinterpret_cast<char*>(work);
    file->word = file->line + kQoTextLoadBufferBytes;
    file->scratch = file->word + kQoTextLoadBufferBytes;
    // From here on size is what was really read, which may be less than the space set aside.
    file->size = QoFileLoad(name, file->bytes, int32_t(size));
    return file->size > 0;
}

// A keyword reader over the loaded bytes, or null when no memory file or
// reader is free.
QoFPar* TextLoadOpen(const TextLoadFile& file) {
    const int32_t handle = QoMemFileOpen(file.bytes, file.size, 0);
    if (!handle) {
        QO_WARNING("text table \"%s\": no memory file is free", file.name);
        return nullptr;
    }
    return QoFParOpenHandleWith(file.name, handle, file.line, kQoTextLoadBufferBytes, file.word,
                                kQoTextLoadBufferBytes);
}

// Reserves one cleared record per line of the file at the bump pointer; null
// when the file cannot be read or the records do not fit below it.
QoTextEntry* TextLoadReserve(const TextLoadFile& file, TextLoadStore* store, int32_t* lines) {
    QoFPar* r = TextLoadOpen(file);
    if (!r)
        return nullptr;
    int32_t n = 0;
    // Counts every line, including headings and rows dropped later, so the count is an upper limit
    // for the records.
    while (QoFParGetLine(r))
        ++n;
    QoFParClose(r);
    *lines = n;
    auto* records = static_cast<QoTextEntry*>(
        store->Take(uintptr_t(n) * sizeof(QoTextEntry), alignof(QoTextEntry)));
    if (!records) {
        QO_WARNING("text table \"%s\": no room for the records of its %d lines", file.name, n);
        return nullptr;
    }
    std::memset(static_cast<void*>(records), 0, size_t(n) * sizeof(QoTextEntry));
    return records;
}

// Going through uint8_t keeps bytes from 0x80 up positive, so they index and compare like 16-bit
// units.
int32_t TextWordUnit(const QoFPar* r, int32_t i) {
    return r->utf16 ? int32_t(r->wordW[i]) : int32_t(uint8_t(r->word[i]));
}

// The current word equals name without regard to case (a 16-bit word compared
// unit by unit; units above 0xFF never match).
bool TextWordIs(const QoFPar* r, const char* name) {
    const int32_t n = r->wordLength;
    if (!name || QoStrLen(name) != n)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t u = TextWordUnit(r, i);
        if (u > 0xFF || QoToUpper(u) != QoToUpper(uint8_t(name[i])))
            return false;
    }
    return true;
}

// The current word narrowed into out (capacity bytes, terminated).
void TextWordNarrow(const QoFPar* r, char* out, int32_t capacity) {
    int32_t i = 0;
    for (; i < r->wordLength && i < capacity - 1; ++i) {
        const int32_t u = TextWordUnit(r, i);
        // Units above 0xFF have no single-byte form and become '?'; 8-bit words pass unchanged.
        out[i] = u > 0xFF ? '?' : char(uint8_t(u));
    }
    out[i] = '\0';
}

const char* TextStoreNarrow(const QoFPar* r, TextLoadStore* store) {
    // One byte per unit and the terminator, so TextWordNarrow has nothing to cut.
    auto* out = static_cast<char*>(store->Take(uintptr_t(r->wordLength) + 1, 1));
    if (out)
        TextWordNarrow(r, out, r->wordLength + 1);
    return out;
}

// The current word as a text in the table's form (see the header).
const void* TextStoreText(const QoFPar* r, TextLoadStore* store) {
    // There are four cases, from a wide or narrow table and a 16-bit or 8-bit reader; matching
    // widths are copied, the others converted. When the room runs out the result is null, and
    // Settle then drops the row.
    const int32_t n = r->wordLength;
    if (QoTextGetWide() == 1) {
        if (r->utf16) {
            auto* out = static_cast<char16_t*>(
                store->Take(uintptr_t(n + 1) * sizeof(char16_t), alignof(char16_t)));
            if (out) {
                std::memcpy(out, r->wordW, size_t(n) * sizeof(char16_t));
                out[n] = 0;
            }
            return out;
        }
        // At most one unit per byte.
        int32_t units = 0;
        // Decodes once to count and once more to store, so only the needed room is taken: the
        // bytes C3 A9 make one unit, which takes 4 bytes with its terminator.
        for (const char* p = r->word; *p; ++units) {
            char16_t c;
            p = QoUtf8DecodeChar(&c, p);
        }
        auto* out = static_cast<char16_t*>(
            store->Take(uintptr_t(units + 1) * sizeof(char16_t), alignof(char16_t)));
        if (out) {
            char16_t* w = out;
            for (const char* p = r->word; *p;)
                p = QoUtf8DecodeChar(w++, p);
            *w = 0;
        }
        return out;
    }
    if (!r->utf16) {
        auto* out = static_cast<char*>(store->Take(uintptr_t(n) + 1, 1));
        if (out) {
            std::memcpy(out, r->word, size_t(n));
            out[n] = '\0';
        }
        return out;
    }
    // Starts at 1 for the terminator; a word of the single unit 0x00E9 needs 2 more, 3 in all.
    uintptr_t bytes = 1;
    for (int32_t i = 0; i < n; ++i)
        bytes += uintptr_t(QoUtf8EncodedLength(r->wordW[i]));
    auto* out = static_cast<char*>(store->Take(bytes, 1));
    if (out) {
        char* w = out;
        for (int32_t i = 0; i < n; ++i)
            w = QoUtf8EncodeChar(w, r->wordW[i]);
        *w = '\0';
    }
    return out;
}

// Follows the current slot, so a caller has to select the slot before loading and leave it alone
// until Finish.
QoTextTable* TextLoadCurrent() { return QoTextGetTable(QoTextGetCurrentSlot()); }

// One load into the current table.
struct TextLoadJob {
    TextLoadFile file;
    TextLoadStore store;
    QoTextEntry* records = nullptr;
    int32_t lines = 0;
    int32_t kept = 0;
    QoFPar* reader = nullptr;

    // Clears the table, reads the file, reserves the records and opens the
    // reader for the pass that stores: false when any of it fails.
    bool Begin(const char* name, uintptr_t* bump, uintptr_t end, int64_t readMax) {
        // Comes before any check, so a load that fails leaves the table empty and not with its
        // former rows.
        QoTextClearTable();
        if (!bump || !TextLoadRead(name, *bump, end, readMax, &file))
            return false;
        // The limit is the first byte of the loaded text, so records and strings cannot overwrite
        // lines the second pass has yet to read.
        store = TextLoadStore{*bump, reinterpret_cast<uintptr_t>(file.bytes)};
        records = TextLoadReserve(file, &store, &lines);
        // Opened afresh because the counting pass ran its reader to the end and closed it.
        reader = records ? TextLoadOpen(file) : nullptr;
        return reader != nullptr;
    }

    // The next line's record, cleared, with the store's position before it;
    // null at the end of the file or of the room.
    QoTextEntry* NextLine(uintptr_t* mark) {
        // The room and the record count are tested first, so no line is consumed without a record
        // to hold it.
        if (store.full || kept >= lines || !QoFParGetLine(reader))
            return nullptr;
        *mark = store.cursor;
        records[kept] = QoTextEntry{};
        return &records[kept];
    }

    // Counts a complete row; otherwise its record and strings are reused.
    bool Settle(QoTextEntry* e, uintptr_t mark, bool complete) {
        // A row without a label or text takes the cursor back to the mark, and since kept does not
        // move, the next line gets the same record. Rewinding does not clear store.full, so the
        // row that ran out of room is the last one tried.
        if (complete && !store.full && e->label && e->text) {
            ++kept;
            return true;
        }
        *e = QoTextEntry{};
        store.cursor = mark;
        return false;
    }

    // Needed after every successful Begin, even when no row was kept, because it closes the
    // reader.
    int32_t Finish(uintptr_t* bump) {
        QoFParClose(reader);
        if (store.full)
            QO_WARNING("text table \"%s\": out of room after %d rows; the rest is not loaded",
                       file.name, kept);
        QoTextTable* table = TextLoadCurrent();
        table->entries = records;
        table->count = kept;
        // Of 10 lines with a heading and one incomplete row, count is 8 and reserved 10; the
        // unused records stay inside the memory the bump pointer has passed.
        table->reserved = lines;
        *bump = store.cursor;
        return kept;
    }
};

// Header positions of the column table.
enum : int32_t { kTextColLabel, kTextColLanguage, kTextColPlatform, kTextColType, kTextColCount };

}  // namespace

int32_t QoTextTableLoadCsv(const char* name, uintptr_t* bump, uintptr_t end,
                           const char* labelColumn, const char* languageColumn) {
    TextLoadJob job;
    if (!job.Begin(name, bump, end, INT32_MAX))
        return 0;
    QoFPar* r = job.reader;
    // Same order as the kTextCol values, which index both this array and the positions.
    const char* const names[kTextColCount] = {labelColumn, languageColumn, "PLATFORM", "TYPE"};
    int32_t at[kTextColCount] = {-1, -1, -1, -1};
    auto allFound = [&] { return at[0] >= 0 && at[1] >= 0 && at[2] >= 0 && at[3] >= 0; };
    // Lines above the headings are used up here. The search stops once all four are found, so
    // without one of them it runs to the end of the file and leaves no lines for rows.
    while (!allFound() && QoFParGetLine(r)) {
        for (int32_t pos = 0; QoFParGetWord(r) > 0; ++pos) {
            for (int32_t c = 0; c < kTextColCount; ++c) {
                // No break after a match: one column may serve two purposes, and a heading that
                // appears twice keeps its later position.
                if (TextWordIs(r, names[c]))
                    at[c] = pos;
            }
        }
    }
    // Goes through Finish and not a plain return, so the reader is closed.
    if (at[kTextColLabel] < 0 || at[kTextColLanguage] < 0)
        return job.Finish(bump);

    // The rightmost column needed. With positions 0, 3, 1 and 2 it is 3, so a row is complete
    // after four words, when pos reaches 4, and columns further right are not read.
    int32_t last = 0;
    for (int32_t p : at)
        last = p > last ? p : last;
    QoTextTable* table = TextLoadCurrent();
    TextLoadStore& store = job.store;
    uintptr_t mark = 0;
    while (QoTextEntry* e = job.NextLine(&mark)) {
        int32_t pos = 0;
        for (; pos <= last && !store.full && QoFParGetWord(r) > 0; ++pos) {
            if (pos == at[kTextColLabel])
                e->label = TextStoreNarrow(r, &store);
            if (pos == at[kTextColPlatform]) {
                // Compared in the scratch buffer first, so "All" and "none" take no room in the
                // store and leave platform null.
                TextWordNarrow(r, job.file.scratch, kQoTextLoadBufferBytes);
                if (QoStrICmp(job.file.scratch, "All") != 0 &&
                    QoStrICmp(job.file.scratch, "none") != 0)
                    e->platform = TextStoreNarrow(r, &store);
            }
            if (pos == at[kTextColType])
                e->group = TextStoreNarrow(r, &store);
            if (pos == at[kTextColLanguage])
                e->text = TextStoreText(r, &store);
        }
        // Linked into its bucket only after Settle accepts it, since a dropped record is reused
        // and a bucket would then point at another row.
        if (job.Settle(e, mark, pos > last)) {
            e->hash = QoTextLabelHash(e->label);
            const uint32_t b = e->hash % uint32_t(kQoTextBucketCount);
            // New rows go to the head of the chain, so a walk from there meets the later of two
            // equal labels first.
            e->next = table->buckets[b];
            table->buckets[b] = e;
        }
    }
    return job.Finish(bump);
}

int32_t QoTextTableLoadList(const char* name, uintptr_t* bump, uintptr_t end) {
    TextLoadJob job;
    if (!job.Begin(name, bump, end, kQoTextListReadMax))
        return 0;
    QoFPar* r = job.reader;
    uintptr_t mark = 0;
    while (QoTextEntry* e = job.NextLine(&mark)) {
        // The first word of the line is read and skipped. From the words 7, HELLO and World the
        // label is HELLO and the text World.
        if (QoFParGetWord(r) > 0 && QoFParGetWord(r) > 0) {
            e->label = TextStoreNarrow(r, &job.store);
            if (QoFParGetWord(r) > 0)
                e->text = TextStoreText(r, &job.store);
        }
        // Passing true is enough, because a line with too few words leaves label or text null and
        // Settle rejects it for that.
        job.Settle(e, mark, true);
    }
    return job.Finish(bump);
}

int32_t QoTextTableLoad(const char* name, uintptr_t* bump, uintptr_t end) {
    // The last dot decides, in any letter case: "a.CSV" is read by columns, "a.csv.txt" as a list.
    // A null name takes the list path too, where TextLoadRead turns it down and 0 comes back.
    const char* dot = name ? QoStrRChr(name, '.') : nullptr;
    if (dot && QoStrICmp(dot, ".csv") == 0)
        return QoTextTableLoadCsv(name, bump, end, "LABEL", "ENGLISH");
    return QoTextTableLoadList(name, bump, end);
}

void QoTextLoadFileList(const char* const* names, int32_t count, uintptr_t* bump, uintptr_t end) {
    g_qoTextFileList = QoTextFileListState{};
    // Holds the number given, which may be above the number of tables; only the loop is limited.
    g_qoTextFileList.count = count;
    if (!names || count <= 0)
        return;
    if (count > kQoTextTableCount)
        QO_WARNING("%d localisation files given; only the first %d are loaded", count,
                   kQoTextTableCount);
    // The loaders work on the current slot, so it is changed for each file and put back at the
    // end.
    const int32_t current = QoTextGetCurrentSlot();
    for (int32_t i = 0; i < count && i < kQoTextTableCount; ++i) {
        if (!names[i] || !names[i][0])
            continue;
        QoTextSelectTable(i);
        // File i fills table i. The results of successive files stack up from *bump, while the top
        // of the region is used again for each file's text and buffers.
        g_qoTextFileList.rows[i] = QoTextTableLoad(names[i], bump, end);
    }
    QoTextSelectTable(current);
}

// Resets the file list and the switches; the text tables keep their rows.
void QoTextLoadResetForTests() {
    g_qoTextFileList = QoTextFileListState{};
    g_qoTextSwitches = QoTextSwitches{};
}
