#include "davade/qocore/qotexttable.h"

namespace {

constinit QoTextTable g_tables[kQoTextTableCount] = {};
constinit int32_t g_textCurrent = 0;
constinit int32_t g_wide = 1;
constinit const char* g_platform = nullptr;
constinit const char* g_group = nullptr;

}  // namespace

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
