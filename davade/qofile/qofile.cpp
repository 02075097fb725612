/*
 * Gives callers one handle-based interface for files, whether they are host files, memory files or
 * archive members. The number of a handle alone chooses the backend: calls test its range and
 * forward to the host layer, the QoMemFile functions or the table in g_pakOps. Names go through a
 * device that maps them to a host path, but a name no device claims is first tried in the archives
 * when a list is given and the mode does not write. Several entry points that take a name run
 * QoFileInitEx if it has not run yet. The slot tables, swap switches and archive list are globals
 * shared by all callers.
 */
#include "davade/qofile/qofile.h"

#include "davade/qofile/qofileload.h"

#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qoext.h"
#include "davade/qofile/qofilestats.h"
#include "davade/qofile/qoheap.h"
#include "davade/qofile/qopath.h"
#include "davade/qofile/qotimer.h"
#include "platform/os_file.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

namespace os = plat::os;

// A failing move or position query on a host file is tried this often.
constexpr int kHostTries = 8;
// Host slots above this one are not measured at open.
constexpr int32_t kMeasuredSlotLast = 16;

// osOpen takes 0 as a valid descriptor, so a zero-filled array would make every slot look taken.
// As a constant expression the -1 values are in place before any constructor runs.
constexpr std::array<int, kQoFileOsSlotCount> noHostFiles() {
    std::array<int, kQoFileOsSlotCount> files{};
    for (int& f : files)
        f = -1;
    return files;
}

bool g_started = false;
constinit std::array<int, kQoFileOsSlotCount> g_hostFiles = noHostFiles();  // by slot
// Bookkeeping only: g_hostFiles decides whether a slot is open, and the record is reset when the
// slot closes.
QoFileOsSlot g_osSlots[kQoFileOsSlotCount] = {};
int32_t g_swapRead = 0;
int32_t g_swapWrite = 0;
QoPakList* g_pakList = nullptr;
const QoPakFileOps* g_pakOps = nullptr;

// The search record lives in engine-heap memory (C heap without a heap) and
// goes back with QoMemFree.
struct FindRecord {
    os::DirSearch* search;
    char folder[kQoFileHostPathMax];  // the host folder searched, with its separator
    char name[kQoPathMax];            // the entry QoFindNext gives next
    int32_t isDirectory;
    int32_t valid;  // 0 once the search is exhausted
};
FindRecord* g_finds[kQoFindSlotCount] = {};
int32_t g_findCount = 0;

// Pak-only extensions: the first three characters of the upper-cased extension.
constexpr const char kPakOnly[][4] = {
    "ANM", "AN3", "BUR", "CBS", "CFG", "CQF", "CU2", "FNT", "FPK", "FT2", "GIX", "GRA", "GSC",
    "LED", "PAK", "PAL", "PAR", "PHM", "PTL", "SCP", "SFX", "SPL", "SUB", "TEX", "TXT",
};

// A host handle is the slot number plus one, which keeps 0 free as the failure result of an open.
bool isOsHandle(int32_t handle) { return handle >= 1 && handle <= kQoFileOsSlotCount; }

bool isMemOrPakHandle(int32_t handle) {
    return handle >= kQoMemFileHandleBase && handle <= kQoFileLastHandle;
}

// This range and that of isMemOrPakHandle both end at kQoFileLastHandle, so code that treats the
// two differently must ask for the archive range first.
bool isPakHandle(int32_t handle) {
    return handle >= kQoPakHandleBase && handle <= kQoFileLastHandle;
}

// Gives -1 for a slot out of range as well as for a closed one, so callers need one test for both.
int hostFile(int32_t slot) {
    return slot >= 0 && slot < kQoFileOsSlotCount ? g_hostFiles[size_t(slot)] : -1;
}

// The characters after the last '.', at most 63, upper-cased.
void upperExtension(const char* name, char* out, size_t capacity) {
    const char* dot = std::strrchr(name, '.');
    size_t n = 0;
    if (dot) {
        for (const char* p = dot + 1; *p && n < 63 && n + 1 < capacity; ++p)
            out[n++] = char(QoToUpper(static_cast<unsigned char>(*p)));
    }
    out[n] = '\0';
}

bool isPakOnly(const char* name) {
    char ext[64];
    upperExtension(name, ext, sizeof ext);
    for (const char* pakOnly : kPakOnly) {
        // Only three characters are compared, so "texture" counts as "TEX", while a shorter
        // extension such as "gs" differs at its end and does not match.
        if (std::strncmp(ext, pakOnly, 3) == 0)
            return true;
    }
    return false;
}

// Opens a host path in a free slot; the slot number, or -1.
int32_t osOpen(const char* hostPath, int32_t mode) {
    // Takes the lowest free slot. A failed host open ends the search, and with every slot taken
    // the host is not asked at all.
    for (int32_t slot = 0; slot < kQoFileOsSlotCount; ++slot) {
        if (g_hostFiles[size_t(slot)] >= 0)
            continue;
        int fd = os::fileOpen(hostPath, mode);
        if (fd < 0)
            return -1;
        g_hostFiles[size_t(slot)] = fd;
        return slot;
    }
    return -1;
}

// Does nothing for a closed slot, so QoFileResetForTests can run it over the whole range.
void osClose(int32_t slot) {
    int fd = hostFile(slot);
    if (fd < 0)
        return;
    os::fileClose(fd);
    g_hostFiles[size_t(slot)] = -1;
    g_osSlots[slot] = QoFileOsSlot{};
}

// Moves a host file, trying again a bounded number of times while the move
// fails; the position, or -1.
int64_t osSeek(int fd, int64_t offset, int origin) {
    for (int i = 0; i < kHostTries; ++i) {
        int64_t position = os::fileSeek(fd, offset, origin);
        if (position >= 0)
            return position;
    }
    return -1;
}

int64_t osTell(int fd) {
    for (int i = 0; i < kHostTries; ++i) {
        int64_t position = os::fileTell(fd);
        if (position >= 0)
            return position;
    }
    return -1;
}

// Polls at most kHostTries times and reports nothing back, so the loop ends even if the host stays
// busy.
void waitUntilDone(int fd) {
    for (int i = 0; i < kHostTries && os::filePending(fd); ++i) {
    }
}

// Reads into a zeroed buffer, so a short read leaves 0 in the bytes it did not reach. With swap
// the bytes are reversed: 00 00 00 05 in the file reads as 5 on a little-endian machine. The
// caller cannot tell a failed read from a stored 0.
template <class T>
T readValue(int32_t handle, bool swap) {
    uint8_t bytes[sizeof(T)] = {};
    if (handle <= kQoFileLastHandle) {
        if (QoFileRead(handle, bytes, int32_t(sizeof(T))) < 0)
            std::memset(bytes, 0, sizeof bytes);  // a failed read gives nothing
        if (swap)
            std::reverse(bytes, bytes + sizeof(T));
    }
    T value;
    // Copied rather than cast, because the byte array need not be aligned for T.
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Returns the bytes written, 4 for a whole int, not a success flag. One byte reversed is itself,
// so QoFileWriteByte can share this path.
template <class T>
int32_t writeValue(int32_t handle, T value) {
    if (handle > kQoFileLastHandle)
        return 0;
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (g_swapWrite)
        std::reverse(bytes, bytes + sizeof(T));
    return QoFileWrite(handle, bytes, int32_t(sizeof(T)));
}

// Days from 1 March of year 0 shifted so that 1970-01-01 is day 0 (proleptic
// Gregorian calendar).
constexpr int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is taken to begin in March, which puts the leap day at its end; January and
    // February therefore count with the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (m + 9) % 12;
    // Months count from March as 0, and (153 * mp + 2) / 5 gives the days before month mp: July is
    // 4, and 614 / 5 = 122 = 31 + 30 + 31 + 30.
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For kEpoch the steps give era 4, yoe 379, doy 141 and
    // doe 138567, so 584388 + 138567 - 719468 = 3487 days.
    return era * 146097 + doe - 719468;
}

// Seconds since 1970 of a time stamp.
constexpr int64_t timeCount(const QoFileTime& t) {
    return daysFromCivil(t.year, t.month, t.day) * 86400 + int64_t(t.hour) * 3600 +
           int64_t(t.minute) * 60 + t.second;
}

// The zero point of QoFileTimeToCount, with fields from second up to year. 3487 days * 86400 + 16
// * 3600 + 24 * 60 = 301335840, which the assertion below checks.
constexpr QoFileTime kEpoch = {0, 24, 16, 20, 7, 0, 1979};
constexpr int64_t kEpochCount = timeCount(kEpoch);
static_assert(kEpochCount == 301335840);

QoFileTime fileTime(int64_t secondsSince1970) {
    os::DateTime d = os::toDateTime(secondsSince1970);
    return QoFileTime{uint8_t(d.second), uint8_t(d.minute), uint8_t(d.hour),
                      uint8_t(d.day),    uint8_t(d.month),  0,
                      uint16_t(d.year)};
}

// Maps a name through the device that claims it (the default device without
// one) into host, which holds kQoFileHostPathMax bytes.
QoFileDevice* mapName(const char* name, char* host) {
    // Archives are not consulted here, so QoFileQuerySize, QoFileGetInfo, QoFindFirst and
    // QoFileReplace see only what a device maps.
    QoFileDevice* device = QoFileFindDevice(name);
    if (!device)
        device = QoFileGetDefaultDevice();
    if (!device->map || !device->map(device, host, name, kQoFileHostPathMax))
        return nullptr;
    return device;
}

// Fills the record's next entry from the host search; false at its end.
bool advance(FindRecord* record) {
    std::string name;
    bool isDirectory = false;
    if (!os::findNext(record->search, &name, &isDirectory)) {
        // The last name stays in the record when the search ends, so readers must test valid
        // before using it.
        record->valid = 0;
        return false;
    }
    QoStrNCpy(record->name, name.c_str(), kQoPathMax);
    record->isDirectory = isDirectory ? 1 : 0;
    record->valid = 1;
    return true;
}

// Handles are the slot plus one. A closed search gives null, like a handle out of range.
FindRecord* findRecord(int32_t handle) {
    return handle >= 1 && handle <= kQoFindSlotCount ? g_finds[handle - 1] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up

int32_t QoFileInitEx(uintptr_t*, const uintptr_t*, int32_t, int32_t, int32_t) {
    // A repeated call changes nothing, so devices and table keep whatever was set since the first.
    if (g_started)
        return 1;
    QoFileDevice& host = g_qoHostDevice;
    // Relative names are found below the folder the game runs from. A folder
    // too deep for the root field leaves the root empty: host paths are then
    // relative to the working folder.
    std::string root = os::currentDirectory();
    if (!root.empty() && root.back() != '/')
        root += '/';
    host.root[0] = '\0';
    // A root of exactly the field's size is refused too, because the terminator needs a byte.
    if (root.size() < sizeof host.root)
        QoStrNCpy(host.root, root.c_str(), int(sizeof host.root));
    host.current[0] = '\0';
    QoHostSetSystemFolder("");
    QoHostSetDataFolder("");
    QoFileSetDefaultDevice(&host);
    if (host.start)
        host.start(&host);
    // Uses the option bits, so QoExtSetOptionBits has to come before this call for low-resolution
    // endings to take effect.
    QoExtTableBuild(1);
    g_started = true;
    return 1;
}

bool QoFileIsStarted() { return g_started; }

constinit int32_t g_qoFileSysLock = 0;

// The static flag is not cleared by QoFileResetForTests, so the lock is created once per process.
// Later calls only clear the records of closed slots and leave those of open files alone.
void QoFileSysPrepare() {
    static bool created = false;
    if (!created) {
        g_qoFileSysLock = QoCritSectCreate("QoFileSystem");
        created = true;
    }
    for (int32_t slot = 0; slot < kQoFileOsSlotCount; ++slot)
        if (g_hostFiles[size_t(slot)] < 0)
            g_osSlots[slot] = QoFileOsSlot{};
}

namespace {

constinit int32_t g_qoFilePackedNames = 0;

}  // namespace

void QoFileSetPackedNames(int32_t on) { g_qoFilePackedNames = on ? 1 : 0; }

int32_t QoFileGetPackedNames() { return g_qoFilePackedNames; }

// Closes what is open, then drops the settings. With g_started false, the next QoFileInitEx sets
// up the host device again and rebuilds the extension table emptied here.
void QoFileResetForTests() {
    for (int32_t slot = 0; slot < kQoFileOsSlotCount; ++slot)
        osClose(slot);
    for (int32_t handle = 1; handle <= kQoFindSlotCount; ++handle)
        QoFindClose(handle);
    QoMemFileResetForTests();
    QoFileLoadResetForTests();
    QoFileDevicesResetForTests();
    g_swapRead = 0;
    g_swapWrite = 0;
    g_pakList = nullptr;
    g_pakOps = nullptr;
    g_qoFileKeepCase = 0;
    g_qoFilePackedNames = 0;
    g_qoExtTable = {};
    QoExtSetOptionBits(0);
    g_started = false;
}

// ---------------------------------------------------------------------------
// Archives

const QoPakFileOps* QoFileSetPakOps(const QoPakFileOps* ops) {
    // Only the pointer is kept, so the table must live as long as it is set. Null turns archive
    // access off, and the returned table lets a caller put the old one back.
    const QoPakFileOps* previous = g_pakOps;
    g_pakOps = ops;
    return previous;
}

// QoFileOpen, QoFileExists and QoFileSize search this list; QoFileOpenEx uses the one passed to
// it.
QoPakList* QoFileSetPakList(QoPakList* list) {
    QoPakList* previous = g_pakList;
    g_pakList = list;
    return previous;
}

QoPakList* QoFileGetPakList() { return g_pakList; }

// ---------------------------------------------------------------------------
// Opening and closing

namespace {

// The file statistics time the outermost counted operation of a thread (an
// existence check that opens the file counts once).
thread_local int32_t t_fileStatDepth = 0;

// Construct it, do the work, then call Done; without Done nothing is recorded. When QoFileSize
// opens a file the depth is already 1, so the inner open is not counted.
class FileStatTimer {
public:
    // The depth rises on every construction, even with statistics off, because the destructor
    // lowers it without a test. It must therefore stay the first operand of the &&.
    FileStatTimer() : counted_(t_fileStatDepth++ == 0 && QoFileStatsOn()) {
        if (counted_)
            QoTimerGetTicks(&start_);
    }
    ~FileStatTimer() { --t_fileStatDepth; }
    FileStatTimer(const FileStatTimer&) = delete;
    FileStatTimer& operator=(const FileStatTimer&) = delete;
    void Done(int32_t operation, const char* name) {
        if (!counted_)
            return;
        uint64_t now = 0;
        QoTimerGetTicks(&now);
        // A clock that went back counts as 0 instead of wrapping to a huge unsigned time.
        QoFileStatsAdd(operation, name, now >= start_ ? now - start_ : 0);
    }

private:
    bool counted_;
    uint64_t start_ = 0;
};

int32_t FileOpenUncounted(const char* name, int32_t mode, QoPakList* paks) {
    if (!g_started)
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    if (!name)
        return 0;

    // Devices come before archives: a name that some device claims skips the archive search
    // altogether.
    QoFileDevice* device = QoFileFindDevice(name);
    if (!device) {
        if (paks && mode != kQoFileModeWrite && mode != kQoFileModeAppend) {
            if (g_pakOps && g_pakOps->open) {
                if (int32_t handle = g_pakOps->open(paks, name, mode))
                    return handle;
            }
            // This refusal applies only with an archive list; with paks null, "a.tex" is looked
            // for on the default device.
            if (isPakOnly(name))
                return 0;  // such files exist only inside archives
        }
        device = QoFileGetDefaultDevice();
    }
    // Only the device changes: the host device maps the same name that the first one would have
    // been given.
    if ((device->flags & kQoFileDeviceWritesToHost) &&
        (mode == kQoFileModeWrite || mode == kQoFileModeAppend))
        device = &g_qoHostDevice;

    char host[kQoFileHostPathMax];
    if (!device->map || !device->map(device, host, name, kQoFileHostPathMax))
        return 0;
    // Tested before osOpen, so the null device takes up no slot.
    if (device->kind == kQoFileDeviceNull)
        return kQoFileNullHandle;

    const int32_t slot = osOpen(host, mode);
    if (slot < 0)
        return 0;
    QoFileOsSlot& record = g_osSlots[slot];
    record = QoFileOsSlot{};
    record.slot = slot;
    record.mode = mode;
    const int fd = g_hostFiles[size_t(slot)];

    if (mode != kQoFileModeWrite) {
        // Slots 0 to 16 learn their size by a seek to the end and back; a file in a higher slot
        // keeps size 0 in its record. If either seek fails the slot is closed again, so a failed
        // open leaves none occupied.
        if (slot <= kMeasuredSlotLast) {
            const int64_t size = osSeek(fd, 0, 2);
            if (size < 0) {
                osClose(slot);
                return 0;
            }
            record.size = size;
            if (mode == kQoFileModeReadWait)
                waitUntilDone(fd);
            if (osSeek(fd, 0, 0) < 0) {
                osClose(slot);
                return 0;
            }
            if (mode == kQoFileModeReadWait)
                waitUntilDone(fd);
        }
        // Needed even after measuring, which leaves the position at the start of the file.
        if (mode == kQoFileModeAppend && osSeek(fd, 0, 2) < 0) {
            osClose(slot);
            return 0;
        }
    }
    record.flags = 0;
    return slot + 1;
}

}  // namespace

int32_t QoFileOpenEx(const char* name, int32_t mode, QoPakList* paks) {
    FileStatTimer timer;
    const int32_t handle = FileOpenUncounted(name, mode, paks);
    timer.Done(handle ? kQoFileStatOpen : kQoFileStatOpenFailed, name);
    return handle;
}

int32_t QoFileOpen(const char* name, int32_t mode) { return QoFileOpenEx(name, mode, g_pakList); }

// A handle in none of the ranges is ignored, and so is a host handle already closed.
void QoFileClose(int32_t handle) {
    if (isOsHandle(handle)) {
        osClose(handle - 1);
    } else if (isPakHandle(handle)) {
        if (g_pakOps && g_pakOps->close)
            g_pakOps->close(handle);
    } else if (isMemOrPakHandle(handle)) {
        QoMemFileClose(handle);
    }
}

namespace {

int32_t FileExistsUncounted(const char* name) {
    if (!name || !*name)
        return 0;
    if (g_pakList && g_pakOps && g_pakOps->memberSize) {
        const int64_t size = g_pakOps->memberSize(g_pakList, name);
        // For an archive member the answer is its size, capped because a plain cast could turn a
        // large one negative. A file found by opening it gives 1.
        if (size >= 0)
            return int32_t(std::min<int64_t>(size, INT32_MAX));
    }
    const int32_t handle = QoFileOpenEx(name, kQoFileModeRead, g_pakList);
    if (!handle)
        return 0;
    QoFileClose(handle);
    return 1;
}

int64_t FileSizeUncounted(const char* name) {
    if (!name || !*name)
        return -1;
    if (g_pakList && g_pakOps && g_pakOps->memberSize) {
        char normal[kQoPathMax];
        // The archive is asked for the normalised name. If that cannot be made, the open below
        // still tries the name as given.
        if (QoPathNormalise(normal, sizeof normal, name)) {
            const int64_t size = g_pakOps->memberSize(g_pakList, normal);
            if (size >= 0)
                return size;
        }
    }
    const int32_t handle = QoFileOpen(name, kQoFileModeRead);
    if (!handle)
        return -1;
    // A failed seek gives -1 rather than whatever position the file stands at.
    int64_t size = QoFileSeek(handle, 0, 2) < 0 ? -1 : QoFileTell(handle);
    QoFileClose(handle);
    return size;
}

}  // namespace

int32_t QoFileExists(const char* name) {
    FileStatTimer timer;
    const int32_t exists = FileExistsUncounted(name);
    if (name && *name)
        timer.Done(kQoFileStatExists, name);
    return exists;
}

bool QoFileExistsBool(const char* name) { return QoFileExists(name) != 0; }

int64_t QoFileSize(const char* name) {
    FileStatTimer timer;
    const int64_t size = FileSizeUncounted(name);
    if (name && *name)
        timer.Done(kQoFileStatSize, name);
    return size;
}

// Unlike QoFileSize, this asks the host about the path without opening it and does not look in
// archives. A host file gives its size plus one: an empty file is 1, and 0 stands for a missing
// file, a folder or a name that does not map.
int64_t QoFileQuerySize(const char* name) {
    if (!g_started)
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    if (!name)
        return 0;
    char host[kQoFileHostPathMax];
    QoFileDevice* device = mapName(name, host);
    if (!device)
        return 0;
    if (device->kind == kQoFileDeviceSuffix) {
        const size_t n = std::strlen(host);
        // Counts the two characters of ";1" and the terminator that is copied with them.
        if (n + 3 > sizeof host)
            return 0;
        std::memcpy(host + n, ";1", 3);
    }
    constexpr int64_t kNullDeviceSize = 4096;
    if (device->kind == kQoFileDeviceNull)
        return kNullDeviceSize;
    os::FileStat stat;
    if (!os::fileStat(host, &stat) || stat.isDirectory)
        return 0;
    return int64_t(stat.size) + 1;
}

// ---------------------------------------------------------------------------
// Reading

int32_t QoFileRead(int32_t handle, void* buffer, int32_t count) {
    // A negative count is an error for any handle, while a handle in no known range reads 0 bytes.
    if (count < 0)
        return -1;
    if (isOsHandle(handle))
        return QoFileReadOS(handle - 1, buffer, count);
    if (isMemOrPakHandle(handle))
        return QoFileReadMemOrPak(handle, buffer, count);
    return 0;
}

int32_t QoFileReadOS(int32_t slot, void* buffer, int32_t count) {
    const int fd = hostFile(slot);
    if (fd < 0 || count <= 0 || !buffer)
        return 0;
    const int64_t n = os::fileRead(fd, buffer, size_t(count));
    // Host errors come back as 0, just like the end of the file, so -1 from QoFileRead on a host
    // handle means only that count was negative.
    return n > 0 ? int32_t(n) : 0;
}

int32_t QoFileReadMemOrPak(int32_t handle, void* buffer, int32_t count) {
    if (isPakHandle(handle)) {
        if (!g_pakOps || !g_pakOps->read || count <= 0)
            return 0;
        const int32_t n = g_pakOps->read(handle, buffer, count);
        // The result is held to count, so callers can use it as an index into their buffer even if
        // the archive reader reports more.
        return n < 0 ? -1 : std::min(n, count);
    }
    return QoMemFileRead(handle, buffer, count);
}

int32_t QoFileReadAt(int32_t handle, void* buffer, int32_t count, int64_t offset) {
    // After a failed seek the read must not run, as it would deliver bytes from the old position.
    // A successful call does not restore the earlier position.
    if (handle <= kQoFileLastHandle && QoFileSeek(handle, offset, 0) < 0)
        return count < 0 ? -1 : 0;
    return QoFileRead(handle, buffer, count);
}

int32_t QoFileReadInt(int32_t handle) { return readValue<int32_t>(handle, g_swapRead != 0); }

float QoFileReadFloat(int32_t handle) { return readValue<float>(handle, g_swapRead != 0); }

int16_t QoFileReadShort(int32_t handle) { return readValue<int16_t>(handle, g_swapRead != 0); }

// Leaves the bytes in file order even while g_swapRead is set, unlike QoFileReadShort.
int16_t QoFileReadShortRaw(int32_t handle) { return readValue<int16_t>(handle, false); }

uint8_t QoFileReadChar(int32_t handle) { return readValue<uint8_t>(handle, false); }

// ---------------------------------------------------------------------------
// Writing

int32_t QoFileWrite(int32_t handle, const void* buffer, int32_t count) {
    // A negative count gives 0 here, where QoFileRead gives -1.
    if (count <= 0 || !buffer)
        return 0;
    if (isOsHandle(handle))
        return QoFileWriteOS(handle - 1, buffer, count);
    if (isMemOrPakHandle(handle))
        return QoMemFileWrite(handle, buffer, count);
    return 0;
}

int32_t QoFileWriteOS(int32_t slot, const void* buffer, int32_t count) {
    const int fd = hostFile(slot);
    if (fd < 0 || count <= 0 || !buffer)
        return 0;
    const int64_t n = os::fileWrite(fd, buffer, size_t(count));
    return n > 0 ? int32_t(n) : 0;
}

int32_t QoFileWriteInt(int32_t handle, int32_t value) { return writeValue(handle, value); }

int32_t QoFileWriteFloat(int32_t handle, float value) { return writeValue(handle, value); }

int32_t QoFileWriteShort(int32_t handle, int16_t value) { return writeValue(handle, value); }

int32_t QoFileWriteByte(int32_t handle, uint8_t value) { return writeValue(handle, value); }

// Each value is swapped on its own, so a, b, c, d keep their order in the file and only the bytes
// inside a value turn. A complete write returns 16.
int32_t QoFileWriteInt4(int32_t handle, int32_t a, int32_t b, int32_t c, int32_t d) {
    int32_t n = 0;
    for (int32_t v : {a, b, c, d})
        n += QoFileWriteInt(handle, v);
    return n;
}

int32_t QoFileWriteIntAt(const int32_t* value, int32_t handle) {
    return value ? QoFileWriteInt(handle, *value) : 0;
}

int32_t QoFilePrintf(int32_t handle, const char* format, ...) {
    char text[kQoFilePrintfMax];
    va_list args;
    va_start(args, format);
    const int length = QoVSNPrintf(text, sizeof text, format, args);
    va_end(args);
    // QoFileWrite refuses a length of zero or less, so an empty or failed format writes nothing.
    return QoFileWrite(handle, text, length);
}

// ---------------------------------------------------------------------------
// Positioning

int64_t QoFileSeek(int32_t handle, int64_t offset, int32_t origin) {
    // Handles above the range report position 0 and not an error; a closed host handle gives -1.
    if (handle > kQoFileLastHandle)
        return 0;
    if (isOsHandle(handle)) {
        // Host offsets keep their 64 bits. The move is tried once here, as the repeated attempts
        // of osSeek serve only the open.
        const int fd = hostFile(handle - 1);
        return fd < 0 ? -1 : os::fileSeek(fd, offset, origin);
    }
    // Memory files and archive members are addressed by 32-bit offsets; a
    // larger one is refused rather than cut.
    if (offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    if (isPakHandle(handle))
        return g_pakOps && g_pakOps->seek ? g_pakOps->seek(handle, int32_t(offset), origin) : -1;
    if (isMemOrPakHandle(handle))
        return QoMemFileSeek(handle, int32_t(offset), origin);
    return -1;
}

int64_t QoFileTell(int32_t handle) {
    if (handle > kQoFileLastHandle)
        return 0;
    if (isOsHandle(handle)) {
        const int fd = hostFile(handle - 1);
        return fd < 0 ? -1 : osTell(fd);
    }
    if (isPakHandle(handle))
        return g_pakOps && g_pakOps->tell ? g_pakOps->tell(handle) : -1;
    if (isMemOrPakHandle(handle))
        return QoMemFileTell(handle);
    return -1;
}

// Failures read as length 0 here, where QoFileTell gives -1, so the result alone does not tell an
// empty file from a bad handle.
int64_t QoFileGetLength(int32_t handle) {
    if (isOsHandle(handle)) {
        const int fd = hostFile(handle - 1);
        const int64_t length = fd < 0 ? -1 : os::fileLength(fd);
        return length < 0 ? 0 : length;
    }
    if (isPakHandle(handle)) {
        const int64_t length = g_pakOps && g_pakOps->length ? g_pakOps->length(handle) : 0;
        return length < 0 ? 0 : length;
    }
    if (isMemOrPakHandle(handle))
        return QoMemFileSize(handle);
    return 0;
}

int32_t QoFileEof(int32_t handle) {
    const int64_t position = QoFileTell(handle);
    if (handle > kQoFileLastHandle || position < 0)
        return 1;
    // An empty file is at its end at once, since 0 >= 0. A handle without a position was already
    // reported as ended above, so a loop that reads until the end stops on it.
    return position >= QoFileGetLength(handle) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Byte-swap switches

int32_t QoFileSetSwapRead(int32_t value) {
    // Any non-zero value turns swapping on. The value is stored as given, so passing the returned
    // one back restores the earlier state.
    const int32_t previous = g_swapRead;
    g_swapRead = value;
    return previous;
}

int32_t QoFileSetSwapWrite(int32_t value) {
    const int32_t previous = g_swapWrite;
    g_swapWrite = value;
    return previous;
}

int32_t QoFileGetSwapRead() { return g_swapRead; }

int32_t QoFileGetSwapWrite() { return g_swapWrite; }

// ---------------------------------------------------------------------------
// File information

int32_t QoFileGetInfo(const char* name, QoFileInfo* info) {
    if (!name || !info)
        return 0;
    if (!g_started)
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    char host[kQoFileHostPathMax];
    QoFileDevice* device = mapName(name, host);
    // Cleared even when the name did not map, so a caller that ignores the result finds zeros and
    // not old data.
    std::memset(info, 0, sizeof *info);
    os::FileStat st{};
    if (!device || device->kind == kQoFileDeviceNull || !os::fileStat(host, &st))
        return 0;
    info->mode = kQoFileInfoReadable;
    if (!st.readOnly)
        info->mode |= kQoFileInfoWritable;
    if (st.isDirectory)
        info->mode |= kQoFileInfoDirectory;
    info->size = uint32_t(st.size);
    info->accessed = fileTime(st.accessTime);
    info->written = fileTime(st.writeTime);
    return 1;
}

int32_t QoFileInfoNewer(const QoFileInfo* a, const QoFileInfo* b) {
    // Tested before a, so with both missing the result is 1.
    if (!b)
        return 1;
    if (!a)
        return 0;
    const QoFileTime& x = a->written;
    const QoFileTime& y = b->written;
    const int fieldsA[] = {x.year, x.month, x.day, x.hour, x.minute, x.second};
    const int fieldsB[] = {y.year, y.month, y.day, y.hour, y.minute, y.second};
    // The first field that differs, from the year down, decides: year 2001 month 1 is newer than
    // year 2000 month 12. Equal times give 0.
    for (size_t i = 0; i < 6; ++i) {
        if (fieldsA[i] != fieldsB[i])
            return fieldsA[i] > fieldsB[i] ? 1 : 0;
    }
    return 0;
}

uint32_t QoFileTimeToCount(const QoFileTime* time) {
    if (!time)
        return 0;
    // One second before kEpoch is -1, which wraps to 4294967295. A null time gives 0, the same as
    // kEpoch itself.
    return uint32_t(uint64_t(timeCount(*time) - kEpochCount));
}

// ---------------------------------------------------------------------------
// Directory searches

int32_t QoFindFirst(const char* name) {
    if (!name)
        return 0;
    if (!g_started)
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    // Two bytes more than mapName may fill, for the ";1" appended below.
    char host[kQoFileHostPathMax + 2];
    QoFileDevice* device = mapName(name, host);
    if (!device)
        return 0;
    if (device->kind == kQoFileDeviceSuffix)
        std::strcat(host, ";1");
    if (device->kind == kQoFileDeviceNull)
        return kQoFileNullHandle;

    // The slot is found before the host search starts, so a full table leaves nothing to release.
    int32_t slot = 0;
    while (slot < kQoFindSlotCount && g_finds[slot])
        ++slot;
    if (slot == kQoFindSlotCount)
        return 0;
    os::DirSearch* search = os::findFirst(host);
    if (!search)
        return 0;
    void* block = QoMemGetHeap() ? QoMemHeapAlloc(QoMemGetHeap(), sizeof(FindRecord))
                                 : std::calloc(1, sizeof(FindRecord));
    if (!block) {
        os::findClose(search);
        return 0;
    }
    auto* record = static_cast<FindRecord*>(block);
    *record = FindRecord{};
    record->search = search;
    const char* slash = std::strrchr(host, '/');
    const char* backslash = std::strrchr(host, '\\');
    const char* last = slash > backslash ? slash : backslash;
    // The separator is kept, so QoFileFindRead can put an entry's name straight after the folder.
    // Without one the folder stays empty.
    if (last)
        std::memcpy(record->folder, host, size_t(last - host + 1));
    // Fetching the first entry now lets a pattern without matches give 0 at once. From here on the
    // record is one entry ahead of the caller.
    if (!advance(record)) {  // nothing matches
        os::findClose(search);
        QoMemFree(record);
        return 0;
    }
    g_finds[slot] = record;
    ++g_findCount;
    return slot + 1;
}

int32_t QoFindNext(int32_t handle, char* name, int32_t capacity, int32_t* isDirectory) {
    FindRecord* record = findRecord(handle);
    if (!record || !record->valid)
        return 0;
    if (name)
        QoStrNCpy(name, record->name, capacity);
    if (isDirectory)
        *isDirectory = record->isDirectory;
    // The result is left for the next call to find in valid: with two matches, two calls return 1
    // and the third returns 0.
    advance(record);
    return 1;
}

// A search that ran to its end still holds its slot until it is closed here. Closing the same
// handle again does nothing while the slot stays empty.
void QoFindClose(int32_t handle) {
    FindRecord* record = findRecord(handle);
    if (!record)
        return;
    os::findClose(record->search);
    QoMemFree(record);
    g_finds[handle - 1] = nullptr;
    --g_findCount;
}

int32_t QoFindOpenCount() { return g_findCount; }

namespace {

// Writes seven bytes in local time, the last one 0. Only the low byte of the year is kept: 2024 is
// 0x7E8 and gives 0xE8.
void fileFindEntryTime(int64_t secondsSince1970, uint8_t* out) {
    const os::DateTime d = os::toLocalDateTime(secondsSince1970);
    out[0] = uint8_t(d.second);
    out[1] = uint8_t(d.minute);
    out[2] = uint8_t(d.hour);
    out[3] = uint8_t(d.day);
    out[4] = uint8_t(d.month);
    out[5] = uint8_t(d.year & 0xFF);
    out[6] = 0;
}

}  // namespace

// Shares its position with QoFindNext, so each entry is given out once, by whichever of the two is
// called.
int32_t QoFileFindRead(int32_t handle, QoFileFindEntry* entry) {
    FindRecord* record = findRecord(handle);
    if (!record || !record->valid || !entry)
        return 0;
    *entry = QoFileFindEntry{};
    QoStrNCpy(entry->name, record->name, int32_t(sizeof entry->name));
    entry->mode = kQoFindEntryMode;
    if (record->isDirectory)
        entry->mode |= kQoFindEntryDirectory;
    char path[kQoFileHostPathMax + kQoPathMax];
    std::snprintf(path, sizeof path, "%s%s", record->folder, record->name);
    os::FileStat st{};
    // If the query fails the entry is still returned, with its name and mode but size and times of
    // 0.
    if (os::fileStat(path, &st)) {
        if (st.readOnly || st.writeProtected)
            entry->mode |= kQoFindEntryReadOnly;
        if (st.isDirectory)
            entry->mode |= kQoFindEntryDirectory;
        entry->size = uint32_t(st.size);
        fileFindEntryTime(st.birthTime, entry->created);
        fileFindEntryTime(st.accessTime, entry->accessed);
        fileFindEntryTime(st.writeTime, entry->written);
    }
    const int32_t length = int32_t(std::strlen(entry->name));
    // Has to come after the path is built, because it overwrites record->name.
    advance(record);
    return length;
}

int32_t QoFileReplace(const char* target, const char* source) {
    if (!target || !source)
        return 0;
    if (!g_started)
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    char targetHost[kQoFileHostPathMax];
    char sourceHost[kQoFileHostPathMax];
    const QoFileDevice* t = mapName(target, targetHost);
    const QoFileDevice* s = mapName(source, sourceHost);
    // The null device gives no host file to rename, so it is refused on either side.
    if (!t || !s || t->kind == kQoFileDeviceNull || s->kind == kQoFileDeviceNull)
        return 0;
    return os::fileRename(sourceHost, targetHost) ? 1 : 0;
}

// The arguments run the other way round from QoFileReplace, which takes the target first.
int32_t QoFileMoveReplace(const char* from, const char* to) { return QoFileReplace(to, from); }

constinit uint8_t QoFileSwitch = 0;

// Only the low byte is kept, so 256 stores 0.
void QoFileSetSwitch(int32_t value) { QoFileSwitch = uint8_t(value); }
