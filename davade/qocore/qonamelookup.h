// Name tables: {hash, value, name} entries ended by a null name, searched by
// name or by value. The names are constant; the hashes, the values and the
// end entry are filled by a start-up step.
#pragma once

#include <cstdint>

struct QoNameTableEntry {
    int32_t hash;      // QoStrHash of the name
    int32_t value;     // the number the name stands for
    const char* name;  // null ends the table
};

// The constant part of an entry.
struct QoNameTableRow {
    int32_t value;
    const char* name;
};

// One entry: the value and the name stored, the hash the name's QoStrHash (0
// for a null name, which ends a table). A null entry is left alone.
void NameTableEntryInit(QoNameTableEntry* entry, const char* name, int32_t value);

// Fills table[0 .. count-1] from the rows (NameTableEntryInit) and writes the
// end entry {0, endValue, null} at table[count].
void QoNameTableFill(QoNameTableEntry* table, const QoNameTableRow* rows, int32_t count,
                     int32_t endValue);

// The value of the first entry whose hash equals the word's and whose name
// equals it without regard to case; -1 when none does, for a null word and
// for a null table.
int32_t QoNameTableFind(const QoNameTableEntry* table, const char* word);
// The name of the first entry holding the value; null when none does.
const char* QoNameTableName(const QoNameTableEntry* table, int32_t value);

// Name/value tables: {name, value} records ended by a null name, searched by
// name only (no hash).
struct QoNameValue {
    const char* name;  // null ends the table
    int32_t value;
};

// The value of the first record whose name equals the name without regard to
// case; 0 when none does, for a null name and for a null table.
int32_t NameValueFind(const QoNameValue* table, const char* name);
