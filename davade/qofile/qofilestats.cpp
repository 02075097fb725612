/*
 * Gathers counts and times of file operations into one global record that a mutex guards.
 * QoFileStatsAdd works out the tag and the seconds before it takes the lock, then updates the
 * totals and the record of that kind. The on switch is a separate atomic, so calls made while it
 * is off return without locking.
 */
#include "davade/qofile/qofilestats.h"

#include "davade/qofile/qotimer.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constinit std::atomic<bool> g_fileStatsOn = false;
constinit QoFileStats g_fileStats = {};
constinit std::mutex g_fileStatsLock;

// The kind's tag of a name.
void FileStatsTag(const char* name, char tag[5]) {
    // Only dots after the last slash count: "a.b/readme" gets "-", while "maps/Town.JPEG2" gets
    // "jpeg".
    const char* part = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            part = p + 1;
    const char* dot = std::strrchr(part, '.');
    // All five bytes are cleared because FileStatsKind compares whole tags with memcmp.
    std::memset(tag, 0, 5);
    if (!dot || !dot[1]) {
        tag[0] = '-';
        return;
    }
    for (int32_t i = 0; i < 4 && dot[1 + i]; ++i) {
        const char c = dot[1 + i];
        tag[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
}

// Call with g_fileStatsLock held: it may append a record. Null means the tag is new and the table
// is full.
QoFileStatsKind* FileStatsKind(const char tag[5]) {
    QoFileStats& s = g_fileStats;
    for (int32_t k = 0; k < s.kindCount; ++k)
        if (std::memcmp(s.kinds[k].tag, tag, 5) == 0)
            return &s.kinds[k];
    if (s.kindCount >= kQoFileStatsKinds)
        return nullptr;
    QoFileStatsKind* kind = &s.kinds[s.kindCount++];
    std::memcpy(kind->tag, tag, 5);
    return kind;
}

}  // namespace

void QoFileStatsSetOn(bool on) { g_fileStatsOn.store(on, std::memory_order_relaxed); }

bool QoFileStatsOn() { return g_fileStatsOn.load(std::memory_order_relaxed); }

void QoFileStatsAdd(int32_t operation, const char* name, uint64_t ticks) {
    if (!QoFileStatsOn())
        return;
    char tag[5];
    FileStatsTag(name ? name : "", tag);
    const float seconds = QoTimerTicksToSeconds(ticks);
    std::lock_guard<std::mutex> hold(g_fileStatsLock);
    QoFileStats& s = g_fileStats;
    s.totalTime += seconds;
    switch (operation) {
        case kQoFileStatOpen:
            ++s.openCount;
            break;
        case kQoFileStatExists:
            ++s.existsCount;
            break;
        case kQoFileStatSize:
            ++s.sizeCount;
            break;
        // A failed open lands here: it adds to the total time and to its kind, but to no operation
        // counter.
        default:
            break;
    }
    if (QoFileStatsKind* kind = FileStatsKind(tag)) {
        ++kind->count;
        kind->time += seconds;
    }
}

void QoFileStatsGet(QoFileStats* out) {
    if (!out)
        return;
    {
        std::lock_guard<std::mutex> hold(g_fileStatsLock);
        *out = g_fileStats;
    }
    // The switch lives outside g_fileStats, so the copy gets its value here.
    out->on = QoFileStatsOn() ? 1 : 0;
}

void QoFileStatsClear() {
    std::lock_guard<std::mutex> hold(g_fileStatsLock);
    g_fileStats = QoFileStats{};
}

void QoFileStatsResetForTests() {
    QoFileStatsSetOn(false);
    QoFileStatsClear();
}
