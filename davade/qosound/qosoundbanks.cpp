// The sample manager: the wanted-sample set, the bank archives waiting and
// the background pass that loads and unloads samples to follow the set.
//
// Banks and sample files are outside input: a bank is used only when its size
// word matches the bytes read, its entry table lies inside them and every name
// it offers ends inside them; sample files go through the loader's own checks.
#include "davade/qocore/qosoundevent.h"

#include "davade/qo3d/qodevicelayer.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qopakdir.h"

#include <cstring>

// While this is nonzero SyncSamples returns before it touches anything, so waiting banks and
// sample changes stay pending.
constinit std::atomic<uint8_t> QoSoundLoadingPaused{0};
// Holds the pass back like the pause flag, but SyncSamples also reads it before each group, so a
// stream that starts midway stops the remaining groups.
constinit std::atomic<uint8_t> QoSoundStreamStarting{0};
// The verdict on the bank handled last; with several banks waiting, each one overwrites the result
// of the one before.
constinit std::atomic<int32_t> QoSoundBankStatus{0};

namespace {

constexpr uint32_t kSoundBanksMagicChecked = 0x12345679u;
// SyncGroup does not try to load a sample that carries one of these flags, even while its
// requested and loaded bits differ.
constexpr uint8_t kSoundBanksSkip = kQoSampleLoaded | kQoSampleMissing | kQoSampleOutOfMemory;

// Goes through memcpy because the offset need not be aligned for a uint32_t. The caller must know
// that at + 4 lies inside the image.
uint32_t SoundBanksWord(const uint8_t* image, int32_t at) {
    uint32_t v;
    std::memcpy(&v, image + at, sizeof v);
    return v;
}

}  // namespace

// Returns 0 to let SyncBank go on, otherwise a reason: 1 nothing read, 3 failed validation, 4
// unknown magic, 5 size mismatch, 6 a long-magic bank with bit 0 of byte 16 set.
int32_t QoSoundBankJudge(const uint8_t* image, int32_t size) {
    if (size <= 0)
        return 1;
    // The length test must come first, since the size word occupies bytes 8 to 11. A bank that
    // states 4096 bytes but yielded 4000 ends here with 5.
    if (size < 12 || SoundBanksWord(image, 8) != uint32_t(size))
        return 5;
    const uint32_t magic = SoundBanksWord(image, 0);
    if (magic == kQoPakDirMagic)
        return 0;
    if (magic == kSoundBanksMagicChecked)
        return QoPakDirValidate(image, size) ? 0 : 3;
    if (magic == kQoPakDirMagicLong) {
        if (!QoPakDirValidate(image, size))
            return 3;
        return (image[16] & 1) ? 6 : 0;
    }
    return 4;
}

// The result points into the image and is no copy, so it lasts only while the buffer still holds
// this bank.
const char* QoSoundBankEntryName(const uint8_t* image, int32_t size, uint32_t entry) {
    if (!image || size < 12)
        return nullptr;
    // Computed in 64 bits because the entry number can run up to a count read from the file, and
    // its product with the entry size could wrap in 32.
    const int64_t at =
        int64_t(QoPakDirEntriesAt(SoundBanksWord(image, 0))) + int64_t(entry) * kQoPakDirEntrySize;
    if (at + kQoPakDirEntrySize > size)
        return nullptr;
    const uint32_t name = SoundBanksWord(image, int32_t(at));
    // The terminator is searched for only up to the end of the image. In a 100-byte image an
    // offset of 99 passes only if that last byte is zero.
    if (name >= uint32_t(size) || !std::memchr(image + name, 0, size_t(size) - name))
        return nullptr;
    return reinterpret_cast<const char*>(image + name);
}

namespace {

// Loads a sample file into staging at *cursor, never past end: the bytes
// read (the cursor advanced), 0 when the file is missing, empty or too big.
int32_t SoundBanksLoadToStaging(const char* name, uint8_t** cursor, uint8_t* end) {
    // A file larger than the room left is refused before a byte is written. SyncGroup asks for the
    // size again to tell this case from a missing file.
    const int64_t size = QoFileSize(name);
    if (size <= 0 || size > end - *cursor)
        return 0;
    const int32_t got = QoFileLoad(name, *cursor, int32_t(size));
    if (got > 0)
        *cursor += got;
    return got;
}

// One sample read into staging and waiting for the loader: result is its byte count, or 0 or less
// when the read failed, and data points into staging.
struct SoundBanksPending {
    int32_t result;
    uint8_t* data;
    QoSoundSample* sample;
};

}  // namespace

void QoSoundBanksResetForTests() {
    QoSoundLoadingPaused.store(0);
    QoSoundStreamStarting.store(0);
    QoSoundBankStatus.store(0);
}

void QoSoundEventManager::SetSampleSet(const uint32_t* set, int32_t words) {
    if (!set)
        return;
    // Only the pointer is stored here, not the words behind it. A null set has already returned,
    // leaving the earlier request in force.
    requestedSource = set;
    requestedWords = words < 0 ? 0 : words;
    if (useThread && threadSlot < 0)
        StartThread();
}

// A result of 1 means the request was handed over, not that its samples are loaded.
int32_t QoSoundEventSetSampleSet(const uint32_t* set, int32_t words) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!set || !m)
        return 0;
    m->SetSampleSet(set, words);
    return 1;
}

void QoSoundEventManager::SetBankPaths(const char* const* paths, int32_t count) {
    if (count < 0)
        count = 0;
    if (count > kBankPaths)
        count = kBankPaths;
    // Paths and count change under one lock, so the pass cannot pick up a half-written list. A
    // second call before the pass runs replaces the first list instead of adding to it.
    bankLock.enter();
    for (int32_t i = 0; i < count; ++i) {
        // A null path becomes an empty slot that still counts; SyncBank reads nothing for it and
        // records status 1.
        const char* path = paths ? paths[i] : nullptr;
        bankPaths[i][0] = '\0';
        if (path) {
            std::strncpy(bankPaths[i], path, kBankPathBytes - 1);
            // strncpy writes no terminator when the path fills the slot, so a long path is cut and
            // ended here.
            bankPaths[i][kBankPathBytes - 1] = '\0';
        }
    }
    bankPathsWaiting.store(count);
    bankLock.leave();
}

void QoSoundEventManager::SetBankBuffer(void* start, void* end) {
    bankBufferStart = static_cast<uint8_t*>(start);
    bankBufferEnd = static_cast<uint8_t*>(end);
}

// A sample still waiting to be unloaded also makes this false, because the words must match in
// both directions. Each word is read on its own, so the answer is no single snapshot of the whole
// set.
bool QoSoundEventManager::AllRequestedLoaded() const {
    for (int32_t i = 0; i < kSetWords; ++i)
        if (requested[i].load() != loaded[i].load())
            return false;
    return true;
}

// Closes what the loader still has open after a load and forgets its sample.
static void SoundBanksCloseLoaderFile(XMALoader* loader) {
    if (loader->file) {
        QoFileClose(loader->file);
        loader->file = 0;
    }
    // The trace needs the sample's name, so it has to run before current is cleared.
    QoSoundTrace("Closing file %s", loader->current ? loader->current->name : "");
    loader->current = nullptr;
}

void QoSoundEventManager::SyncBank(const char* path) {
    // Each bank is read to the same address, so the pointer to the previous one is dropped before
    // its bytes are overwritten.
    currentBank = nullptr;
    // Rounds the start up to 16 bytes, for example 0x1004 to 0x1010. This can move past a tiny
    // buffer's end, hence the test against bankBufferEnd below.
    uint8_t* image = reinterpret_cast<uint8_t*>((uintptr_t(bankBufferStart) + 15) & ~uintptr_t(15));
    int32_t size = 0;
    if (bankBufferStart && path[0] && image < bankBufferEnd) {
        const int64_t room = bankBufferEnd - image;
        size = QoFileLoad(path, image, int32_t(room < INT32_MAX ? room : INT32_MAX));
    }
    const int32_t status = QoSoundBankJudge(image, size);
    QoSoundBankStatus.store(status);
    if (status != 0)
        return;
    currentBank = image;
    const uint32_t count = SoundBanksWord(image, 4);
    for (uint32_t e = 0; e < count; ++e) {
        const char* name = QoSoundBankEntryName(image, size, e);
        if (!name) {
            QoSoundTrace("Bank %s: entry %u of %u lies outside the file", path, e, count);
            // The count comes from the file, so the first bad entry ends the walk; samples loaded
            // before it stay loaded.
            break;
        }
        QoSoundSample* sample = nullptr;
        for (int32_t i = 0; i < kSamples && !sample; ++i)
            if (samples[i].name[0] && QoStrICmp(samples[i].name, name) == 0)
                sample = &samples[i];
        // A name listed twice is loaded once, as the second entry finds the loaded flag. The
        // out-of-memory flag does not block a load from a bank.
        if (!sample || (sample->flags.load() & (kQoSampleLoaded | kQoSampleMissing)))
            continue;
        int32_t bytes = 0;
        const uint8_t* data = QoPakDirGetMember(image, QoPakDirFind(image, name), &bytes);
        if (!data)
            continue;
        sampleLock.enter();
        const int32_t result = loader->Load(sample, data, bytes);
        if (result == kQoSoundFileOk) {
            sample->flags.fetch_or(kQoSampleLoaded);
            const uint32_t bit = 1u << (sample->index % 32);
            // The requested bit is set along with the loaded one; otherwise SyncGroup would see a
            // difference and unload the sample again. Index 70 is bit 6 of word 2.
            requested[sample->index / 32].fetch_or(bit);
            loaded[sample->index / 32].fetch_or(bit);
        }
        sampleLock.leave();
        SoundBanksCloseLoaderFile(loader);
    }
}

// Works in two steps: the first loop unloads samples and gathers wanted data in staging, the
// second hands that data to the loader. The device lock may be taken here but is released by
// SyncSamples, so it is taken at most once per pass.
int32_t QoSoundEventManager::SyncGroup(int32_t group, bool* deviceLocked) {
    const uint32_t want = requested[group].load();
    const uint32_t have = loaded[group].load();
    if (want == have)
        return 0;
    int32_t changed = 0;
    uint8_t* const stagingEnd = staging + kStagingBytes;
    uint8_t* cursor = staging;
    SoundBanksPending pending[32];
    int32_t pendingCount = 0;
    // With want 0110 and have 0011 this is 0101: bit 0 is unloaded and bit 2 loaded, while bit 1
    // is left alone.
    const uint32_t differ = want ^ have;
    for (int32_t bit = 0; bit < 32; ++bit) {
        if (!(differ & (1u << bit)))
            continue;
        QoSoundSample* sample = &samples[group * 32 + bit];
        if (want & (1u << bit)) {
            if (sample->flags.load() & kSoundBanksSkip)
                continue;
            int32_t bytes = 0;
            const uint8_t* member =
                residentBank ? QoPakDirGetMember(residentBank,
                                                 QoPakDirFind(residentBank, sample->name), &bytes)
                             : nullptr;
            if (member) {
                // Staging is full for this call. What has been gathered is still loaded below, and
                // the remaining bits wait for a later pass.
                if (bytes > stagingEnd - cursor)
                    break;
                std::memcpy(cursor, member, size_t(bytes));
                pending[pendingCount++] = {bytes, cursor, sample};
                cursor += bytes;
                continue;
            }
            if (!*deviceLocked) {
                QoRndrDeviceLock();
                *deviceLocked = true;
            }
            cursor = reinterpret_cast<uint8_t*>((uintptr_t(cursor) + 15) & ~uintptr_t(15));
            uint8_t* at = cursor;
            const int32_t result =
                at < stagingEnd ? SoundBanksLoadToStaging(sample->name, &cursor, stagingEnd) : 0;
            if (result <= 0) {
                const int64_t size = QoFileSize(sample->name);
                if (size > 0 && size > int64_t(kStagingBytes)) {
                    // It would never fit, however empty the staging buffer.
                    QoSoundTrace("Out Of Memory to load %s", sample->name);
                    sample->flags.fetch_or(kQoSampleOutOfMemory);
                    continue;
                }
                // The file fits an empty staging buffer but not what is left, say 500 bytes with
                // 300 free. It must not be marked missing, so gathering stops and a later pass
                // retries it.
                if (size > 0 && size > stagingEnd - at)
                    break;
                sample->flags.fetch_or(kQoSampleMissing);
            }
            pending[pendingCount++] = {result, at, sample};
        } else {
            if (!(sample->flags.load() & kQoSampleMissing)) {
                sampleLock.enter();
                const bool closed = loader->Close(sample);
                sampleLock.leave();
                // A refused close keeps the loaded bit, so the difference remains and the next
                // pass tries again.
                if (!closed)
                    continue;
            }
            QoSoundTrace("UnLoading: %s\n", sample->name);
            loaded[group].fetch_and(~(1u << bit));
            sample->flags.fetch_and(uint8_t(~kQoSampleLoaded));
            ++changed;
        }
    }
    for (int32_t i = 0; i < pendingCount; ++i) {
        const SoundBanksPending& p = pending[i];
        if (p.result <= 0)
            continue;
        QoSoundSample* sample = p.sample;
        const uint32_t bit = 1u << (sample->index % 32);
        sampleLock.enter();
        const int32_t result = loader->Load(sample, p.data, p.result);
        SoundBanksCloseLoaderFile(loader);
        if (result != kQoSoundFileOk) {
            loader->Close(sample);
            QoSoundTrace("UnLoading: %s\n", sample->name);
        }
        if (result == kQoSoundFileOk) {
            sample->flags.fetch_or(kQoSampleLoaded);
            loaded[group].fetch_or(bit);
        } else if (result == kQoSoundFileNoFile) {
            // Sets the loaded bit although there is no data, so the requested and loaded words
            // agree and the sample counts as settled.
            sample->flags.fetch_or(kQoSampleMissing | kQoSampleLoaded);
            QoSoundTrace("MISSING: %s\n", sample->name);
            loaded[group].fetch_or(bit);
        } else if (result == kQoSoundFileNoMemory) {
            QoSoundTrace("Out Of Memory to load %s", sample->name);
            // The loaded bit stays clear here; the flag alone keeps later passes from trying
            // again.
            sample->flags.fetch_or(kQoSampleOutOfMemory);
        } else {
            QoSoundTrace("Invalid Fileload %s", sample->name);
            sample->flags.fetch_or(kQoSampleMissing);
        }
        sampleLock.leave();
        // Failed loads count too, so the result is the number of samples handled, not of those
        // gained.
        ++changed;
    }
    return changed;
}

int32_t QoSoundEventManager::SyncSamples() {
    if (QoSoundLoadingPaused.load() || QoSoundStreamStarting.load() || !loader || !samples ||
        !staging || !refresh.load())
        return 0;
    int32_t changed = 0;

    // Banks waiting, in slot order.
    bankLock.enter();
    // Taking the count to zero under the lock claims the list once, and the copy lets the slow
    // bank reads run without holding the lock.
    const int32_t waiting = bankPathsWaiting.exchange(0);
    char paths[kBankPaths][kBankPathBytes];
    std::memcpy(paths, bankPaths, sizeof paths);
    bankLock.leave();
    for (int32_t i = 0; i < waiting; ++i)
        SyncBank(paths[i]);

    // Samples, 32 at a time, while no stream is starting a track.
    bool deviceLocked = false;
    for (int32_t group = 0; group < kSetWords && !QoSoundStreamStarting.load(); ++group)
        changed += SyncGroup(group, &deviceLocked);
    if (deviceLocked)
        QoRndrDeviceUnlock();

    // The resident bank goes once every sample it must see is loaded or missing.
    if (residentBank) {
        // Without a required set the loop is skipped and the bank is freed on this pass. Otherwise
        // one required bit that is neither loaded nor flagged missing keeps it for the next pass.
        for (int32_t i = 0; residentRequired && i < residentRequiredWords && i < kSetWords; ++i) {
            uint32_t open = residentRequired[i] & ~loaded[i].load();
            for (int32_t bit = 0; open && bit < 32; ++bit)
                if ((open & (1u << bit)) && (samples[i * 32 + bit].flags.load() & kQoSampleMissing))
                    open &= ~(1u << bit);
            if (open)
                return changed;
        }
        QoSoundLoaderFree(residentBankStart, uint32_t(residentBankEnd - residentBankStart));
        residentBank = residentBankStart = residentBankEnd = nullptr;
        residentRequired = nullptr;
        residentRequiredWords = 0;
    }
    return changed;
}
