/*
 * Serves localised texts from four tables by label, by numeric id or by position, under one shared
 * set of filters. Label lookup and enumeration go through the same chooser, so they agree on which
 * of several equal labels wins. The index search and the id lookup read the entry arrays directly
 * and ignore filters and hash chains. Texts are handed out as pointers into the loaded records, so
 * clearing a slot changes what can be found but copies nothing.
 */
#include "davade/qocore/qotexttable.h"

#include "davade/qocore/qostr.h"

namespace {

// Constant initialisation means that static constructors in other files already find empty tables
// here.
constinit QoTextTable g_tables[kQoTextTableCount] = {};
constinit int32_t g_textCurrent = 0;
// Only stored and handed back here: the lookups return text pointers without looking at it.
constinit int32_t g_wide = 1;
constinit const char* g_platform = nullptr;
constinit const char* g_group = nullptr;

// The entry QoTextTableFind chooses for the label, or null.
const QoTextEntry* TextTableFindEntry(const char* label) {
    if (!label)
        return nullptr;
    const uint32_t hash = QoTextLabelHash(label);
    const uint32_t bucket = hash % uint32_t(kQoTextBucketCount);
    const QoTextEntry* best = nullptr;
    for (const QoTextTable& table : g_tables) {
        if (table.count <= 0)
            continue;
        for (const QoTextEntry* e = table.buckets[bucket]; e; e = e->next) {
            // Different hashes share a chain (161 and 261 both land in chain 61), so the cheap
            // hash test comes before the string comparison.
            if (e->hash != hash || !e->label || QoStrICmp(e->label, label) != 0)
                continue;
            if (g_platform && e->platform && QoStrICmp(e->platform, g_platform) != 0)
                continue;
            // Stricter than the platform test: an entry without a group fails once a group filter
            // is set.
            if (g_group && (!e->group || QoStrICmp(e->group, g_group) != 0))
                continue;
            // Overwritten across tables too, so a platformless entry in table 1 replaces an exact
            // platform match from table 0.
            best = e;
            // The preferred entry ends this table's walk.
            if (g_platform ? e->platform != nullptr : e->platform == nullptr)
                break;
        }
    }
    return best;
}

}  // namespace

alignas(char16_t) constinit const char kQoTextMissing[4] = {' ', '\0', '\0', '\0'};

uint32_t QoTextLabelHash(const char* label) {
    uint32_t h = 2166136261u;
    // A null label hashes like an empty one, to the start value 2166136261, which is chain 61.
    for (const char* p = label; p && *p; ++p)
        h = (h ^ uint32_t(QoToUpper(uint8_t(*p)))) * 16777619u;
    return h;
}

int32_t QoTextBucket(const char* label) {
    return int32_t(QoTextLabelHash(label) % uint32_t(kQoTextBucketCount));
}

const void* QoTextTableFind(const char* label, const char** storedLabel) {
    const QoTextEntry* e = TextTableFindEntry(label);
    if (!e)
        return kQoTextMissing;
    if (storedLabel)
        *storedLabel = e->label;
    return e->text;
}

int32_t QoTextTableFindIndex(const char* label) {
    if (!label)
        return -1;
    for (int32_t t = 0; t < kQoTextTableCount; ++t) {
        const QoTextTable& table = g_tables[t];
        for (int32_t i = 0; table.entries && i < table.count; ++i) {
            const QoTextEntry& e = table.entries[i];
            // Entry 5 of table 2 gives 0x2000005, which QoTextGetById splits back into the same
            // pair.
            if (e.label && e.text && QoStrICmp(e.label, label) == 0)
                return t << 24 | i;
        }
    }
    return -1;
}

const void* QoTextTableEnum(int32_t n, const char** storedLabel) {
    if (n < 0)
        return nullptr;
    for (const QoTextTable& table : g_tables) {
        for (int32_t i = 0; table.entries && i < table.count; ++i) {
            const QoTextEntry& e = table.entries[i];
            // Leaves out entries that are filtered out, replaced by another entry of equal label,
            // or not chained.
            if (!e.label || !e.text || TextTableFindEntry(e.label) != &e)
                continue;
            if (n-- == 0) {
                if (storedLabel)
                    *storedLabel = e.label;
                return e.text;
            }
        }
    }
    return nullptr;
}

void QoTextSetWide(int32_t wide) { g_wide = wide; }

int32_t QoTextGetWide() { return g_wide; }

void QoTextSelectTable(int32_t slot) {
    if (slot >= 0 && slot < kQoTextTableCount)
        g_textCurrent = slot;
}

int32_t QoTextGetCurrentSlot() { return g_textCurrent; }

QoTextTable* QoTextGetTable(int32_t slot) {
    return slot >= 0 && slot < kQoTextTableCount ? &g_tables[slot] : nullptr;
}

// The caller must keep the string alive until the filter is changed, since each lookup reads it
// again.
void QoTextSetPlatform(const char* platform) { g_platform = platform; }

const char* QoTextSetGroup(const char* group) {
    g_group = group;
    return group;
}

const char* QoTextGetPlatform() { return g_platform; }

const char* QoTextGetGroup() { return g_group; }

void QoTextClearTable() { g_tables[g_textCurrent] = QoTextTable{}; }

const void* QoTextGetById(uint32_t id) {
    uint32_t table = 0;
    uint32_t index = id;
    // Id 0xFFFFFFFF is kept whole so that it fails the negative index test below instead of naming
    // table 255.
    if (id >= 0x1000000u && id != 0xFFFFFFFFu) {
        table = id >> 24;
        index = id & 0xFFFFFFu;
    }
    if (table >= uint32_t(kQoTextTableCount))
        return nullptr;
    const QoTextTable& t = g_tables[table];
    // -1 reads as a negative index of table 0.
    if (int32_t(index) < 0 || int32_t(index) >= t.count || !t.entries)
        return nullptr;
    return t.entries[index].text;
}

void QoTextResetForTests() {
    for (QoTextTable& t : g_tables)
        t = QoTextTable{};
    g_textCurrent = 0;
    g_wide = 1;
    g_platform = nullptr;
    g_group = nullptr;
}
