// The four localised text tables: which one the next load fills, how it
// stores its texts, the filters of label lookups, and lookup by numeric id.
// The loader and the label lookup fill and walk the same records.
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

// Label lookups pass over entries for another platform, and prefer entries
// of the group when a label occurs more than once. Null clears a filter; the
// string is kept, not copied.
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

// Empties all four slots and puts the settings back to their start values.
void QoTextResetForTests();
