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

// Fills table[0 .. count-1] from the rows (hash, value, name) and writes the
// end entry {0, endValue, null} at table[count].
void QoNameTableFill(QoNameTableEntry* table, const QoNameTableRow* rows, int32_t count,
                     int32_t endValue);

// The value of the first entry whose hash equals the word's and whose name
// equals it without regard to case; -1 when none does, for a null word and
// for a null table.
int32_t QoNameTableFind(const QoNameTableEntry* table, const char* word);
// The name of the first entry holding the value; null when none does.
const char* QoNameTableName(const QoNameTableEntry* table, int32_t value);
