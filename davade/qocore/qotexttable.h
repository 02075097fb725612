// The four localised text tables: which one the next load fills, how it
// stores its texts, the filters of label lookups, lookup by numeric id and by
// label. The loaders (qofile/qotextload.h) fill the records; the label lookup
// walks them through 100 hash chains per table.
#pragma once

#include <cstdint>

constexpr int32_t kQoTextTableCount = 4;
constexpr int32_t kQoTextBucketCount = 100;

struct QoTextEntry {
    const char* label;
    const char* platform;  // null: the text serves every platform
    const char* group;     // null: none
    const void* text;      // char16_t or char, as the table was loaded
    QoTextEntry* next;     // next entry of the same label hash chain
    uint32_t hash;         // QoTextLabelHash of the label, set when it is chained
};

struct QoTextTable {
    QoTextEntry* entries;
    int32_t count;
    int32_t reserved;  // the loader's own (its line count)
    QoTextEntry* buckets[kQoTextBucketCount];
};

// Whether the next load stores 16-bit (1, the start value) or 8-bit (0)
// texts.
void QoTextSetWide(int32_t wide);
int32_t QoTextGetWide();

// Makes the slot (0..3) current; other values are ignored.
void QoTextSelectTable(int32_t slot);
int32_t QoTextGetCurrentSlot();
QoTextTable* QoTextGetTable(int32_t slot);  // null outside 0..3

// Label lookups pass over entries for another platform (entries without a
// platform fit every filter), and with a group (type) filter consider only
// entries of that group. Both compare without regard to case. Null clears a
// filter; the string is kept, not copied.
void QoTextSetPlatform(const char* platform);
const char* QoTextSetGroup(const char* group);  // returns its argument
const char* QoTextGetPlatform();
const char* QoTextGetGroup();

// Empties the current slot (entries, count, reserved word and every bucket);
// frees nothing.
void QoTextClearTable();

// The text an id names: below 0x1000000 (and -1) the entry of table 0,
// otherwise table (id >> 24), entry (id & 0xFFFFFF). Null for a table of 4 or
// more and for an entry the table does not have.
const void* QoTextGetById(uint32_t id);

// The text of a label that no entry fits: one space. It is laid out so that
// it also reads as the 16-bit text u" ", whichever way the tables store
// their texts.
extern const char kQoTextMissing[4];

// The hash of a label; letter case does not count (the fold of QoStrICmp),
// so labels equal under that comparison have equal hashes. A chained entry
// keeps it, so that a lookup compares only the labels whose hash matches.
uint32_t QoTextLabelHash(const char* label);
// The hash chain (0..99) of a label: its hash modulo 100.
int32_t QoTextBucket(const char* label);

// The text for the label: tables 0 to 3 are searched in turn through the
// label's chain, an entry of a later table replacing one of an earlier table.
// Within a table, with a platform filter an entry of that platform is taken
// at once, and without one an entry without a platform; failing that the last
// fitting entry met in the chain is kept. kQoTextMissing when nothing fits;
// otherwise, when storedLabel is given, the entry's label is stored there.
const void* QoTextTableFind(const char* label, const char** storedLabel = nullptr);
// The first entry, in table order and then entry order, whose label equals
// the given one (without regard to case) and which has a label and a text, as
// (table << 24) | entry; -1 when there is none. Entries outside the chains
// (list loads) count too.
int32_t QoTextTableFindIndex(const char* label);
// The text of the n-th entry over tables 0 to 3 in entry order, counting only
// the entries that QoTextTableFind (without the second argument) chooses for
// their own label, with the filters as they are. Its label goes to
// storedLabel when given. Null for a negative n or one past the last such
// entry.
const void* QoTextTableEnum(int32_t n, const char** storedLabel = nullptr);

// Empties all four slots and puts the settings back to their start values.
void QoTextResetForTests();
