// The file statistics: while switched on, the file layer counts the files it
// opens, the existence checks and the size queries, with the time each took,
// in total and by kind of file. The kind is the name's extension (after the
// last '.' of the last path part), its first four characters lower-cased, or
// "-" for a name without one; the first kQoFileStatsKinds kinds met get a
// record, later kinds count only in the totals.
//
// Any thread may open files: the counts are kept under a lock of their own,
// and readers take a copy.
#pragma once

#include <cstdint>

constexpr int32_t kQoFileStatsKinds = 64;

struct QoFileStatsKind {
    char tag[5];
    int32_t count;  // operations on files of the kind
    float time;     // seconds they took
};

struct QoFileStats {
    uint8_t on;
    float totalTime;  // seconds spent in the counted operations
    int32_t existsCount;
    int32_t sizeCount;
    int32_t openCount;  // files opened (successful opens)
    int32_t kindCount;  // records in use, at most kQoFileStatsKinds
    QoFileStatsKind kinds[kQoFileStatsKinds];
};

enum : int32_t {
    kQoFileStatOpen,
    kQoFileStatOpenFailed,  // an open that gave no handle: timed, not counted as opened
    kQoFileStatExists,
    kQoFileStatSize,
};

void QoFileStatsSetOn(bool on);
bool QoFileStatsOn();
// Counts one operation on the named file that took `ticks` counter ticks
// (nothing while the statistics are off).
void QoFileStatsAdd(int32_t operation, const char* name, uint64_t ticks);
// A copy of the statistics, the switch included.
void QoFileStatsGet(QoFileStats* out);
// Every count and time back to 0 (the switch is kept).
void QoFileStatsClear();

// Off, and cleared.
void QoFileStatsResetForTests();
