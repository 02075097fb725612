/*
 * Keeps saved games as container files, one per slot, and tracks which slots hold one. QoSaveWrite
 * builds a container in a temporary file and renames it into place; SaveReadPath checks the header
 * and hands back what follows it. The slot operations at the end do their file work at once and
 * then mark the storage as running, and QoSaveStoragePoll has to be called repeatedly to end that
 * state and rescan the slots. Path texts live in per-thread buffers, while the slot record and
 * storage state are plain globals shared by all callers.
 */
#include "davade/qofile/qosavegame.h"

#include "davade/pc/qoappnames.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qouser.h"
#include "davade/qocore/qolzstream.h"
#include "platform/os_file.h"
#include "platform/os_text.h"
#include "platform/os_user.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// Slot 0 is a real slot, so the current and last deleted slots start at -1 and not at 0.
// QoSaveResetForTests repeats these values.
constinit QoSaveSlotRecord QoSaveSlots = {{}, {}, 0, 0, 0, 0, -1, -1};

namespace {

constexpr char kSaveFolderName[] = "SavedGames";
constexpr char kSaveCodeName[] = "code.bin";

// Offsets of the header's fields.
constexpr size_t kSaveOffVersion = 4;
// Bytes 12 to 19 have no constant because nothing writes them; they stay 0 from the cleared header
// buffer.
constexpr size_t kSaveOffHeaderSize = 8;
constexpr size_t kSaveOffExtraSize = 20;
constexpr size_t kSaveOffId = 24;
constexpr size_t kSaveOffTitle = 40;
constexpr size_t kSaveTextBytes = kQoSaveTextUnits * 2;
constexpr size_t kSaveOffName = kSaveOffTitle + kSaveTextBytes;
constexpr size_t kSaveOffEmpty = kSaveOffName + kSaveTextBytes;
constexpr size_t kSaveOffDate = kSaveOffEmpty + kSaveTextBytes;
// Files on disk depend on these numbers: 40 + 2048 = 2088, 2088 + 2048 = 4136, 4136 + 2048 = 6184,
// and 6184 + 2048 = 8232. Changing a text size stops the build here instead of moving the fields.
static_assert(kSaveOffName == 2088 && kSaveOffEmpty == 4136 && kSaveOffDate == 6184);
static_assert(kSaveOffDate + kSaveTextBytes == kQoSaveHeaderSize);

// Separate buffers, because QoSavePath and QoSaveCodePath format the text of t_saveFolder into
// their own buffer, and snprintf must not read from the buffer it writes.
thread_local char t_saveFolder[kQoUserPathMax];
thread_local char t_savePath[kQoUserPathMax];
thread_local char t_saveCodePath[kQoUserPathMax];

// Shifting makes the result independent of the machine's byte order: 8232 (0x2028) is stored as 28
// 20 00 00.
void SavePut32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// The text as UTF-16 into a 1024-unit field; a longer text is cut at 1024
// units.
void SavePutText(uint8_t* field, const char* text) {
    // One unit more than the field, so the terminator has room and a text of 1024 units can fill
    // the field completely.
    char16_t units[kQoSaveTextUnits + 1];
    plat::os::codePageToUtf16(text, units, kQoSaveTextUnits + 1);
    // Stops at the terminator without padding, so the field must already be zero, as the fresh
    // header buffer is.
    for (size_t i = 0; i < kQoSaveTextUnits && units[i]; ++i) {
        field[2 * i] = uint8_t(units[i]);
        field[2 * i + 1] = uint8_t(units[i] >> 8);
    }
}

// `folder` '\' `name` into `out`; "" when it does not fit or the folder is
// unknown.
const char* SaveJoin(char* out, const char* folder, const char* name) {
    out[0] = '\0';
    // Without this an unknown folder would give "\name", a path at the root of the drive.
    if (!folder[0])
        return out;
    const int n = std::snprintf(out, kQoUserPathMax, "%s\\%s", folder, name);
    // snprintf returns the length it needed, so a value at or above the limit means the path was
    // cut. A cut path would name some other file, hence the empty text.
    if (n < 0 || n >= kQoUserPathMax)
        out[0] = '\0';
    return out;
}

// Writes the whole container into an open file; false when a write fell short.
bool SaveWriteContainer(FILE* file, const char* name, const void* data, uint32_t size,
                        uint32_t trailer) {
    const void* extra = QoSaveThumbnail;
    // Without a thumbnail the header records 0, which is what makes SaveReadPath look for the data
    // at offset 8232.
    const uint32_t extraSize = extra ? QoSaveThumbnailSize : 0;
    std::vector<uint8_t> header(kQoSaveHeaderSize, 0);
    std::memcpy(header.data(), "HMGR", 4);
    SavePut32(&header[kSaveOffVersion], 1);
    SavePut32(&header[kSaveOffHeaderSize], kQoSaveHeaderSize);
    SavePut32(&header[kSaveOffExtraSize], extraSize);
    for (int i = 0; i < 4; ++i)
        SavePut32(&header[kSaveOffId + 4 * size_t(i)], QoSavedGameId[i]);
    SavePutText(&header[kSaveOffTitle], QoWindowTitle);
    SavePutText(&header[kSaveOffName], name);
    const std::time_t now = std::time(nullptr);
    const std::string when = plat::os::shortDateText(now) + " " + plat::os::timeText(now);
    SavePutText(&header[kSaveOffDate], when.c_str());
    uint8_t tail[4];
    SavePut32(tail, trailer);
    // The && chain fixes the order of the blocks in the file and stops at the first short write.
    // Empty blocks are skipped, so a null pointer is not passed to fwrite.
    return std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
           (!extraSize || std::fwrite(extra, 1, extraSize, file) == extraSize) &&
           (!size || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

// The last 4 bytes of an open file as a little-endian word; 0 for a file
// shorter than that.
uint32_t SaveReadTrailer(FILE* file) {
    uint8_t bytes[4];
    // The length test comes before the seek to 4 bytes from the end, which a shorter file does not
    // have. A returned 0 can therefore also be a genuine trailer of 0.
    if (std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) < 4 ||
        std::fseek(file, -4, SEEK_END) != 0 || std::fread(bytes, 1, 4, file) != 4)
        return 0;
    return QoLzReadLE(bytes, 4);
}

}  // namespace

const char* QoSaveFolder() {
    char base[kQoUserPathMax];
    t_saveFolder[0] = '\0';
    if (QoGetSaveFolder(base, kQoUserPathMax)) {
        // No separator is put between the two parts, so the base has to end with its own.
        const int n = std::snprintf(t_saveFolder, kQoUserPathMax, "%s%s", base, kSaveFolderName);
        if (n < 0 || n >= kQoUserPathMax)
            t_saveFolder[0] = '\0';
    }
    return t_saveFolder;
}

bool QoSaveSlotName(int32_t slot, char (&name)[kQoSaveSlotNameSize]) {
    name[0] = '\0';
    if (slot < 0 || slot >= kQoSaveSlots)
        return false;
    // Slot 7 gives "Slot07.sav", 10 characters and the terminator, well within the 16 bytes.
    std::snprintf(name, sizeof name, "Slot%02d.sav", int(slot));
    return true;
}

const char* QoSavePath(int32_t slot, int32_t) {
    t_savePath[0] = '\0';
    char name[kQoSaveSlotNameSize];
    if (!QoSaveSlotName(slot, name))
        return t_savePath;
    return SaveJoin(t_savePath, QoSaveFolder(), name);
}

const char* QoSaveCodePath() { return SaveJoin(t_saveCodePath, QoSaveFolder(), kSaveCodeName); }

int32_t QoSaveWrite(const char* name, const void* data, uint32_t size, uint32_t trailer) {
    // Null data is accepted with size 0; the container then holds the header, any extra block and
    // the trailer.
    if (!name || !*name || (!data && size))
        return 0;
    std::string folder = QoSaveFolder();
    if (folder.empty())
        return 0;
    char path[kQoUserPathMax];
    // Checked before anything is created, so a name too long for a path leaves no folder or
    // temporary file behind.
    if (!SaveJoin(path, folder.c_str(), name)[0])
        return 0;
    plat::os::makeDirectory(folder.c_str());
    // Made in the save folder itself, so the rename below stays on one volume and needs no
    // copying. A folder that could not be made shows up here as an empty name.
    const std::string temporary = plat::os::makeTempFile(folder.c_str());
    if (temporary.empty())
        return 0;
    FILE* file = plat::os::fopenHost(temporary.c_str(), "wb");
    bool ok = file && SaveWriteContainer(file, name, data, size, trailer);
    // fclose stands first so the file is closed even after a failed write. Its result counts
    // because buffered bytes may reach the disk only now, and the rename must wait for it.
    if (file)
        ok = std::fclose(file) == 0 && ok;
    ok = ok && plat::os::fileRename(temporary.c_str(), path);
    if (!ok)
        plat::os::fileDelete(temporary.c_str());
    return ok ? 1 : 0;
}

namespace {

int64_t SaveReadPath(const char* path, void* out, uint32_t capacity) {
    // A null buffer with capacity 0 is allowed and asks just for the size.
    if (!path[0] || (!out && capacity))
        return -1;
    FILE* file = plat::os::fopenHost(path, "rb");
    if (!file)
        return -1;
    int64_t result = -1;
    // The 24 bytes before the identifier hold the mark, the version and both sizes, which is all
    // the checks below use.
    uint8_t head[kSaveOffId];
    long length = -1;
    if (std::fread(head, 1, sizeof head, file) == sizeof head && std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length >= long(kQoSaveHeaderSize) && std::memcmp(head, "HMGR", 4) == 0 &&
        QoLzReadLE(head + kSaveOffVersion, 4) == 1 &&
        QoLzReadLE(head + kSaveOffHeaderSize, 4) == kQoSaveHeaderSize) {
        // Added in 64 bits: an extra size of 0xFFFFFFFF would wrap to 8231 in 32 bits and pass the
        // length check.
        const uint64_t dataAt =
            uint64_t(kQoSaveHeaderSize) + QoLzReadLE(head + kSaveOffExtraSize, 4);
        if (dataAt <= uint64_t(length) && std::fseek(file, long(dataAt), SEEK_SET) == 0) {
            // With no extra block, 100 data bytes and the trailer, the file is 8336 bytes long and
            // 104 are available. A capacity of 64 reads 64 of them and still returns 104.
            const uint64_t available = uint64_t(length) - dataAt;
            const size_t want = size_t(available < capacity ? available : capacity);
            if (std::fread(out, 1, want, file) == want)
                result = int64_t(available);
        }
    }
    std::fclose(file);
    return result;
}

}  // namespace

int64_t QoSaveRead(int32_t slot, void* out, uint32_t capacity) {
    return SaveReadPath(QoSavePath(slot, 0), out, capacity);
}

int64_t QoSaveReadNamed(const char* name, void* out, uint32_t capacity) {
    if (!name || !*name)
        return -1;
    char path[kQoUserPathMax];
    return SaveReadPath(SaveJoin(path, QoSaveFolder(), name), out, capacity);
}

int32_t QoSaveScan() {
    QoSaveSlotRecord& r = QoSaveSlots;
    int32_t found = 0;
    for (int32_t slot = 0; slot < kQoSaveSlots; ++slot) {
        r.exists[slot] = 0;
        r.value[slot] = 0;
        FILE* file = plat::os::fopenHost(QoSavePath(slot, 0), "rb");
        if (!file)
            continue;
        // Opening is the whole test here; QoSaveRead can still give -1 for a flagged slot whose
        // header does not match.
        r.exists[slot] = 1;
        r.value[slot] = SaveReadTrailer(file);
        // The scan sets this flag but does not clear it. QoSaveStoragePoll zeroes it before
        // rescanning, so deleting the last save can turn it off.
        r.anySaveExists = 1;
        std::fclose(file);
        ++found;
    }
    return found;
}

// Unlike QoSaveScan this leaves QoSaveSlots untouched.
int32_t QoSaveCount() {
    int32_t found = 0;
    for (int32_t slot = 0; slot < kQoSaveSlots; ++slot) {
        if (FILE* file = plat::os::fopenHost(QoSavePath(slot, 0), "rb")) {
            std::fclose(file);
            ++found;
        }
    }
    return found;
}

void QoSaveScanTick() {
    QoSaveSlotRecord& r = QoSaveSlots;
    if (!r.rescanPending || plat::os::tickCountMs() - r.rescanStamp <= kQoSaveRescanDelayMs)
        return;
    r.rescanPending = 0;
    QoSaveScan();
    r.scanned = 1;
}

int32_t QoSaveDelete(int32_t slot, int32_t flag) {
    const char* path = QoSavePath(slot, flag);
    const int32_t removed = path[0] && plat::os::fileDelete(path) ? 1 : 0;
    if (flag) {
        // Recorded whether or not a file was removed. The slot's exists flag is not changed here
        // and waits for the next scan.
        QoSaveSlots.lastDeletedSlot = slot;
        if (QoSaveSlots.currentSlot == slot)
            QoSaveSlots.currentSlot = -1;
    }
    return removed;
}

namespace {

// The device counts as ready before anyone has looked, so a first poll that finds no folder also
// sets deviceRemoved.
constexpr QoSaveStorageState kSaveStorageStart = {
    kQoSaveDeviceReady, 1, 0, 0, 0, kQoSaveOperationIdle, kQoSaveResultOk, 0, 0, 0, 0, 0, 0};

// Starts the operation's time, or finishes it at once when refused.
int32_t SaveStart(bool started, int32_t result) {
    QoSaveStorageState& st = QoSaveStorage;
    st.result = result;
    if (!started) {
        st.operationState = kQoSaveOperationIdle;
        return 0;
    }
    st.operationState = kQoSaveOperationRunning;
    // Cleared for each start, which is why QoSaveFormat sets its flag after calling SaveStart.
    st.formatting = 0;
    st.deviceBusy = 1;
    st.startedMs = plat::os::tickCountMs();
    return 1;
}

void SaveRefreshDevice() {
    QoSaveStorageState& st = QoSaveStorage;
    char base[kQoUserPathMax];
    const bool known = QoGetSaveFolder(base, kQoUserPathMax) != 0;
    if (!known) {
        // Set on the change from ready to gone, not on each later check, and not cleared when the
        // folder returns.
        if (st.deviceState == kQoSaveDeviceReady)
            st.deviceRemoved = 1;
        st.deviceState = kQoSaveDeviceGone;
        st.freeSpace = 0;
        return;
    }
    st.deviceState = kQoSaveDeviceReady;
    std::error_code error;
    // Asks about the per-user folder, since "SavedGames" may not exist before the first write. The
    // error_code form reports a failure without throwing, and the free space then reads 0.
    const std::filesystem::space_info space =
        std::filesystem::space(plat::os::resolvePath(base), error);
    st.freeSpace = error ? 0 : uint64_t(space.available);
}

}  // namespace

constinit QoSaveStorageState QoSaveStorage = kSaveStorageStart;

int32_t QoSaveWriteSlot(int32_t slot, const void* buffer, uint32_t bytes, int32_t, int32_t) {
    char name[kQoSaveSlotNameSize];
    // Requiring 4 bytes also keeps bytes - 4 below from wrapping around.
    if (QoSaveStorage.operationState == kQoSaveOperationRunning || !buffer || bytes < 4 ||
        !QoSaveSlotName(slot, name))
        return SaveStart(false, kQoSaveResultError);
    const uint8_t* data = static_cast<const uint8_t*>(buffer);
    // A buffer of 104 bytes is split into 100 data bytes and the trailer from offset 100. The
    // container stores them next to each other, so QoSaveReadSlot gets the same 104 bytes back.
    const bool written = QoSaveWrite(name, data, bytes - 4, QoLzReadLE(data + bytes - 4, 4)) != 0;
    if (written)
        QoSaveSlots.currentSlot = slot;
    // A failed write still counts as started and returns 1; the caller learns of the failure from
    // the result field.
    return SaveStart(true, written ? kQoSaveResultOk : kQoSaveResultError);
}

int32_t QoSaveReadSlot(int32_t slot, void* buffer, uint32_t bytes, int32_t) {
    QoSaveStorageState& st = QoSaveStorage;
    if (st.operationState == kQoSaveOperationRunning || !buffer || slot < 0 || slot >= kQoSaveSlots)
        return SaveStart(false, kQoSaveResultError);
    const int64_t available = QoSaveRead(slot, buffer, bytes);
    // When 104 bytes are asked for, 100 available give the short result, while 108 give the ok
    // result with this flag set, and the slot does not become current.
    st.corrupted = available > int64_t(bytes) ? 1 : 0;
    const int32_t result = available < 0                ? kQoSaveResultError
                           : available < int64_t(bytes) ? kQoSaveResultShort
                                                        : kQoSaveResultOk;
    if (result == kQoSaveResultOk && !st.corrupted)
        QoSaveSlots.currentSlot = slot;
    return SaveStart(true, result);
}

int32_t QoSaveDeleteSlot(int32_t slot) {
    if (QoSaveStorage.operationState == kQoSaveOperationRunning || slot < 0 || slot >= kQoSaveSlots)
        return SaveStart(false, kQoSaveResultError);
    return SaveStart(true, QoSaveDelete(slot, 1) ? kQoSaveResultOk : kQoSaveResultError);
}

int32_t QoSaveFormat() {
    if (QoSaveStorage.operationState == kQoSaveOperationRunning)
        return SaveStart(false, kQoSaveResultError);
    SaveStart(true, kQoSaveResultOk);
    QoSaveStorage.formatting = 1;
    return 1;
}

void QoSaveStoragePoll() {
    QoSaveStorageState& st = QoSaveStorage;
    if (!st.polled) {
        st.polled = 1;
        SaveRefreshDevice();
        QoSaveScan();
    }
    // At 999 ms the operation still runs; at 1000 ms it ends.
    if (st.operationState != kQoSaveOperationRunning ||
        plat::os::tickCountMs() - st.startedMs < kQoSaveOperationMs)
        return;
    st.operationState = st.formatting ? kQoSaveOperationFormatted : kQoSaveOperationIdle;
    st.formatting = 0;
    st.deviceBusy = 0;
    SaveRefreshDevice();
    // The slot flags as the operation left them.
    for (int32_t slot = 0; slot < kQoSaveSlots; ++slot)
        QoSaveSlots.exists[slot] = 0;
    QoSaveSlots.anySaveExists = 0;
    QoSaveScan();
}

// Files on disk stay as they are. The polled flag returns to 0, so the next poll refreshes the
// device and scans again.
void QoSaveResetForTests() {
    QoSaveSlots = QoSaveSlotRecord{{}, {}, 0, 0, 0, 0, -1, -1};
    QoSaveStorage = kSaveStorageStart;
}
