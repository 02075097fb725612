/*
 * Builds and searches tables that end at a null name. Filling stores each name's hash, so a search
 * by word hashes the word once and compares text only where the hashes match; the plain name/value
 * search compares names until one matches.
 */
#include "davade/qocore/qonamelookup.h"

#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"

void NameTableEntryInit(QoNameTableEntry* entry, const char* name, int32_t value) {
    if (!entry)
        return;
    entry->value = value;
    entry->name = name;
    entry->hash = name ? QoStrHash(name) : 0;
}

// The table needs room for count + 1 entries: with 3 rows, table[3] takes the end entry.
void QoNameTableFill(QoNameTableEntry* table, const QoNameTableRow* rows, int32_t count,
                     int32_t endValue) {
    for (int32_t i = 0; i < count; ++i)
        NameTableEntryInit(&table[i], rows[i].name, rows[i].value);
    NameTableEntryInit(&table[count], nullptr, endValue);
}

int32_t QoNameTableFind(const QoNameTableEntry* table, const char* word) {
    if (!table || !word)
        return -1;
    // A match in another case is found only if QoStrHash gives both spellings the same hash.
    const int32_t hash = QoStrHash(word);
    for (const QoNameTableEntry* e = table; e->name; ++e)
        if (e->hash == hash && QoStrICmp(e->name, word) == 0)
            return e->value;
    return -1;
}

const char* QoNameTableName(const QoNameTableEntry* table, int32_t value) {
    if (!table)
        return nullptr;
    for (const QoNameTableEntry* e = table; e->name; ++e)
        if (e->value == value)
            return e->name;
    return nullptr;
}

int32_t NameValueFind(const QoNameValue* table, const char* name) {
    if (!table || !name)
        return 0;
    for (const QoNameValue* e = table; e->name; ++e)
        if (QoStrICmp(e->name, name) == 0)
            return e->value;
    return 0;
}
