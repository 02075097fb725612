/*
 * Tests the save service without its menu pages, by setting request flags or calling its functions
 * and then stepping the storage flow on a test clock. A test registers a buffer, asks for a save,
 * load, delete or format, runs enough frames for it to finish, and then checks the flags, the
 * timers and the slot file on disk. The state lives in the globals g_saveService, QoSaveSlots and
 * QoSaveStorage, so what one step leaves there carries into the next. Several tests damage or
 * block a slot file to check that a refused load leaves the buffer alone and that a failed save or
 * load leaves no current slot.
 */
#include "dovidaz/GUI/SaveService.h"

#include "dovidaz/GUI/tests/savekit.h"

#include <cstring>
#include <filesystem>

namespace {

using Bytes = SaveFolderTest::Bytes;

// Registration is left to each test, since some check what happens before it or repeat it after a
// reset. The helpers step the flow in fixed frames, so the durations in the tests are really frame
// counts.
struct SaveServiceTest : SaveFolderTest {
    // One frame of the storage flow: the clock moves first, as a frame's
    // end does.
    static void Frame(float dt = 0.1f) {
        // The test clock takes nanoseconds. 0.1f is slightly more than 0.1, so a default frame
        // adds 100000001 ns and ten frames just pass 1000 ms.
        plat::os::advanceTestClock(uint64_t(double(dt) * 1e9));
        SaveGame_UpdateStorageBy(dt);
    }
    // Adding 0.5 rounds to the nearest frame count, so a quotient that lands just under a whole
    // number loses no frame: 0.8 s at 0.1 s gives 8 frames.
    static void Frames(float seconds, float dt = 0.1f) {
        for (int32_t n = int32_t(seconds / dt + 0.5f); n > 0; --n)
            Frame(dt);
    }
    // A chosen-slot save through the flow, to its end.
    void Save(int32_t slot) {
        // This sets the flags directly instead of calling SaveGame_Request, so there is no
        // autosave start delay and 15 frames are enough for the 1000 ms write. The assertion
        // returns from this helper only; the calling test carries on after a failure.
        g_saveService.selectedSlot = slot;
        g_saveService.saveStarting = 1;
        Frames(1.5f);
        ASSERT_EQ(g_saveService.saveWriting, 0);
    }
};

TEST_F(SaveServiceTest, RegistrationCapsTheSlotsAndAlignsTheWorkBuffer) {
    // A null buffer and a zero size are each refused, and neither attempt may leave a work buffer
    // behind.
    EXPECT_EQ(SaveGame_RegisterStorage(6, nullptr, nullptr, 64, 1, nullptr), 0);
    EXPECT_EQ(SaveGame_RegisterStorage(6, nullptr, buffer.data(), 0, 1, nullptr), 0);
    EXPECT_EQ(g_saveService.work, nullptr);

    // 51 and 52 sit on either side of the cap. Each registration replaces the one before it, with
    // no reset between them.
    for (const int32_t slots : {6, 51, 52, 400}) {
        SCOPED_TRACE(slots);
        ASSERT_EQ(SaveGame_RegisterStorage(slots, nullptr, buffer.data(), 64, 1, nullptr), 1);
        EXPECT_EQ(g_saveService.slotCount, slots > 51 ? 51 : slots);
        // The work pointer moves on by 1 to 32 bytes to reach a 32-byte boundary, even if the
        // block is already aligned. In the worst case 32 + 64 + 4 = 100 bytes are used of the 132
        // in the block.
        const ptrdiff_t moved = g_saveService.work - g_saveService.workBlock;
        EXPECT_GE(moved, 1);
        EXPECT_LE(moved, 32);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(g_saveService.work) % 32, 0u);
        // The slot image fits inside the block: size + 68 bytes.
        EXPECT_LE(moved + 64 + 4, 64 + 68);
    }
    // With autosave and a per-user folder, slot 0 is the current slot.
    EXPECT_EQ(QoSaveSlots.currentSlot, 0);
}

TEST_F(SaveServiceTest, TheChecksumIsTheWrappingSumOfTheWordsFromTheFixedStart) {
    // Read as little-endian words these bytes are 1, 0xFFFFFFFF and 2. They take up 12 of the 13
    // bytes, and the first two already wrap to 0.
    const uint8_t words[] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 9};
    // 1 + 0xFFFFFFFF + 2 wraps to 2; the odd trailing byte is no word.
    EXPECT_EQ(SaveGame_Checksum(words, sizeof words), kSaveSlotChecksumStart + 2u);
    EXPECT_EQ(SaveGame_Checksum(words, 0), kSaveSlotChecksumStart);
    EXPECT_EQ(kSaveSlotChecksumStart, 0x7A5E0B17u);  // stored in every slot: never changes
}

TEST_F(SaveServiceTest, RequestsAreRefusedUntilASaveCanRun) {
    struct Case {
        const char* what;
        void (*set)();
        int32_t answer;
    };
    // Each row breaks one condition of a ready service, so a refusal can only come from that
    // condition. The lambdas capture nothing, which lets them convert to plain function pointers.
    const Case cases[] = {
        {"ready", [] {}, 1},
        {"cancelled", [] { g_saveService.savingCancelled = 1; }, 0},
        {"autosave off", [] { g_saveService.autosave = 0; }, 0},
        {"not allowed", [] { g_saveService.savingAllowed = 0; }, 0},
        {"disabled", [] { g_saveService.savingDisabled = 1; }, 0},
        {"no current slot", [] { QoSaveSlots.currentSlot = -1; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags a row sets are global and would carry over to the next row, so every row
        // starts from a fresh registration.
        ResetAll();
        Register();
        c.set();
        EXPECT_EQ(SaveGame_Request(), c.answer);
        // The answer also serves as the expected request flag and as the number of slots written:
        // a refused request must leave nothing pending that a later frame would write.
        EXPECT_EQ(g_saveService.autosaveRequest, c.answer);
        Frames(3.0f);
        EXPECT_EQ(g_saveService.slotsWritten, c.answer);
    }
}

TEST_F(SaveServiceTest, AnAutosaveWritesTheSlotImageAndLoadsBack) {
    int32_t prepared = 0;
    // The hook is a plain function pointer, so its lambda cannot capture the counter and reaches
    // it through this static instead.
    static int32_t* s_prepared;
    s_prepared = &prepared;
    Register();
    g_saveService.prepareSave = [] { ++*s_prepared; };
    ASSERT_EQ(SaveGame_Request(), 1);
    Frames(3.0f);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(g_saveService.autosaveRequest, 0);
    const Bytes file = Read("Slot00.sav");
    ASSERT_EQ(file.size(), kQoSaveHeaderSize + 64 + 4);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), file.begin() + kQoSaveHeaderSize));
    uint32_t stored;
    std::memcpy(&stored, &file[file.size() - 4], 4);
    EXPECT_EQ(stored, SaveGame_Checksum(buffer.data(), 64));

    // Loading puts the slot back and runs the loaded hook on the buffer.
    static int32_t s_loadedCalls;
    // A static keeps its value if the test is repeated in one process, so it is cleared here. The
    // hook counts only calls that pass the full 64 bytes.
    s_loadedCalls = 0;
    g_saveService.loaded = [](void*, uint32_t size) { s_loadedCalls += size == 64; };
    const Bytes saved = buffer;
    // With the buffer cleared, a match with the saved bytes can only come from the load.
    std::memset(buffer.data(), 0, buffer.size());
    SaveGame_RequestLoad(0);
    Frames(2.0f);
    EXPECT_EQ(buffer, saved);
    EXPECT_EQ(g_saveService.loadedFlag, 1);
    EXPECT_EQ(s_loadedCalls, 1);
    EXPECT_EQ(QoSaveSlots.currentSlot, 0);
}

TEST_F(SaveServiceTest, ABadSlotLeavesTheBufferUntouchedAndIsNoLongerCurrent) {
    Register();
    ASSERT_EQ(SaveGame_WriteSlot(3), 1);
    const Bytes good = Read("Slot03.sav");
    Bytes lastChanged = good;
    // A slot file is the header, the data and a four-byte checksum. This changes the stored
    // checksum and leaves the data whole, while the next case changes one data bit under a good
    // checksum. Cutting 8 bytes removes the checksum and the last 4 data bytes.
    lastChanged.back() ^= 0x40;
    Bytes dataChanged = good;
    dataChanged[kQoSaveHeaderSize + 10] ^= 1;
    Bytes shortFile(good.begin(), good.end() - 8);
    Bytes longFile = good;
    longFile.push_back(0);
    Bytes headerOnly(good.begin(), good.begin() + kQoSaveHeaderSize);
    const char* const kChecksum = "the slot's checksum does not match its data";
    const char* const kNoSlot = "no slot file, or its header is damaged";
    struct Case {
        const char* what;
        Bytes file;
        int32_t result;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"last four bytes changed", lastChanged, kSaveLoadCorrupted, kChecksum},
        {"data changed", dataChanged, kSaveLoadCorrupted, kChecksum},
        {"cut short", shortFile, kSaveLoadCorrupted, "the slot is truncated"},
        {"too long", longFile, kSaveLoadCorrupted, "the slot is longer than a save"},
        {"header only", headerOnly, kSaveLoadCorrupted, "the slot is truncated"},
        {"not a container", Bytes(100, 7), kSaveLoadFailed, kNoSlot},
    };
    // The 0xEE fill would show even a partial copy into the buffer, so the data has to be checked
    // before any of it is copied out.
    const Bytes kept(64, 0xEE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("Slot03.sav", c.file);
        buffer = kept;
        // The previous case left no current slot, so it is set again to show that this load is
        // what clears it.
        QoSaveSlots.currentSlot = 3;
        EXPECT_EQ(SaveGame_LoadSlot(3), c.result);
        EXPECT_EQ(buffer, kept);
        EXPECT_EQ(QoSaveSlots.currentSlot, -1);
        EXPECT_EQ(g_saveService.corrupted, c.result == kSaveLoadCorrupted);
        EXPECT_EQ(g_saveService.loadFailed, c.result == kSaveLoadFailed);
        EXPECT_EQ(g_saveService.loadedFlag, 0);
        EXPECT_STREQ(g_saveService.loadReason, c.reason);
        // The refused slot is not saved over: it stays as it was.
        EXPECT_EQ(SaveGame_Request(), 0);
        SaveGame_UpdateStorage();
        EXPECT_EQ(Read("Slot03.sav"), c.file);
    }
    EXPECT_EQ(SaveGame_LoadSlot(5), kSaveLoadFailed);   // no file
    EXPECT_EQ(SaveGame_LoadSlot(6), kSaveLoadFailed);   // past the registered slots
    EXPECT_EQ(SaveGame_LoadSlot(-1), kSaveLoadFailed);  // no slot
}

TEST_F(SaveServiceTest, WithoutAUserFolderNothingIsWrittenAndSavingStops) {
    Register();
    // The request is accepted while the folder can still be found, so the failure only comes when
    // the armed save tries to write.
    ASSERT_EQ(SaveGame_Request(), 1);
    env.set("QO_USER_ROOT", nullptr);
    env.set("HOME", nullptr);
    env.set("XDG_DATA_HOME", nullptr);
    env.set("XDG_DOCUMENTS_DIR", nullptr);
    Frames(3.0f);
    EXPECT_EQ(g_saveService.saveFailed, 1);
    EXPECT_EQ(g_saveService.slotsWritten, 0);
    EXPECT_EQ(QoSaveSlots.currentSlot, -1);
    EXPECT_EQ(SaveGame_Request(), 0);

    // Registering again without a folder chooses no slot.
    SaveServiceResetForTests();
    // The service and the slot storage hold separate state, and both are reset so that the new
    // registration inherits no slot.
    QoSaveResetForTests();
    Register();
    EXPECT_EQ(QoSaveSlots.currentSlot, -1);
    EXPECT_EQ(SaveGame_Request(), 0);
}

// The storage flow frame by frame on the test clock.

TEST_F(SaveServiceTest, AnAutosaveIsArmedForASecondThenWrittenAndAnnounced) {
    // Frame 1 arms the autosave, the write has not begun by frame 9 and is under way by frame 11.
    // Frame 20 still waits for it, frame 21 sees it end, and 11 more frames outlast the message.
    // autosaveBusy covers the whole span, while autosaveArmed ends with the write.
    Register();
    ASSERT_EQ(SaveGame_Request(), 1);
    EXPECT_TRUE(SaveGame_AutosaveUnderWay());
    Frame();
    EXPECT_EQ(g_saveService.autosaveRequest, 0);
    EXPECT_EQ(g_saveService.autosaveArmed, 1);
    EXPECT_EQ(g_saveService.autosaveBusy, 1);
    EXPECT_TRUE(SaveGame_AutosaveShowing());
    Frames(0.8f);  // still in its start delay
    EXPECT_EQ(g_saveService.saveWriting, 0);
    EXPECT_TRUE(Read("Slot00.sav").empty());
    Frames(0.2f);  // the delay ran out: the current slot is written
    EXPECT_EQ(g_saveService.saveWriting, 1);
    const Bytes file = Read("Slot00.sav");
    ASSERT_EQ(file.size(), kQoSaveHeaderSize + buffer.size() + 4);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), file.begin() + kQoSaveHeaderSize));
    uint32_t stored;
    std::memcpy(&stored, &file[file.size() - 4], 4);
    EXPECT_EQ(stored, SaveGame_Checksum(buffer.data(), uint32_t(buffer.size())));
    Frames(0.9f);  // the storage reports the write 1000 ms after it began
    EXPECT_EQ(g_saveService.saveWriting, 1);
    Frame();
    EXPECT_EQ(g_saveService.saveWriting, 0);
    EXPECT_EQ(g_saveService.saveFailed, 0);
    EXPECT_EQ(g_saveService.autosaveArmed, 0);
    EXPECT_FLOAT_EQ(g_saveService.autosaveMessageTimer, kSaveAutosaveTime);
    EXPECT_EQ(g_saveService.autosaveBusy, 1);
    Frames(1.1f);  // the message runs out and the autosave is done
    EXPECT_EQ(g_saveService.autosaveBusy, 0);
    EXPECT_FALSE(SaveGame_AutosaveShowing());
    EXPECT_EQ(g_saveService.slotsWritten, 1);
    EXPECT_EQ(QoSaveSlots.currentSlot, 0);
    EXPECT_EQ(QoSaveSlots.exists[0], 1);
}

// Steps of 0.5 are exact in binary, so the timers can be compared closely. The first frame only
// starts the load and leaves both timers at 1.5. Progress then goes 1.0, 0.5, 0 while the result
// timer waits, and only after that does the result count down in the same way.
TEST_F(SaveServiceTest, ProgressThenResultTimersRunOneAfterTheOther) {
    Register();
    Save(2);
    SaveGame_RequestLoad(2);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(g_saveService.loadProgressTimer, kSavePhaseTime);
    EXPECT_FLOAT_EQ(g_saveService.loadResultTimer, kSavePhaseTime);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(g_saveService.loadProgressTimer, 1.0f);
    EXPECT_FLOAT_EQ(g_saveService.loadResultTimer, kSavePhaseTime);
    Frames(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(g_saveService.loadProgressTimer, 0.0f);
    EXPECT_FLOAT_EQ(g_saveService.loadResultTimer, kSavePhaseTime);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(g_saveService.loadResultTimer, 1.0f);
    Frames(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(g_saveService.loadResultTimer, 0.0f);
    EXPECT_EQ(g_saveService.loadedFlag, 1);
}

// What a load of a damaged slot leaves: the save buffer as it was and the
// slot no longer the current one. The work buffer still holds the image
// written last, whose checksum matches: a short read must not pass for it.
TEST_F(SaveServiceTest, ADamagedSlotIsNeverLoaded) {
    Register();
    Save(3);
    const Bytes good = Read("Slot03.sav");
    ASSERT_FALSE(good.empty());
    Bytes lastChanged = good;
    lastChanged.back() ^= 0x40;
    Bytes shortFile(good.begin(), good.end() - 8);
    Bytes longFile = good;
    longFile.push_back(0);
    struct Case {
        const char* what;
        Bytes file;
        bool corrupted;  // else failed
    };
    // The flow sorts damage differently from SaveGame_LoadSlot: a file that is cut short or holds
    // only a header counts as failed here and as corrupted there. A file that is too long is
    // corrupted in both.
    const std::vector<Case> cases = {
        {"the last four bytes changed", lastChanged, true},
        {"cut short", shortFile, false},
        {"header only", Bytes(good.begin(), good.begin() + kQoSaveHeaderSize), false},
        {"too long", longFile, true},
        {"not a container", Bytes(100, 7), false},
    };
    const Bytes kept(buffer.size(), 0xEE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("Slot03.sav", c.file);
        buffer = kept;
        QoSaveSlots.currentSlot = 3;
        g_saveService.loadedFlag = 0;
        SaveGame_RequestLoad(3);
        Frames(1.5f);
        EXPECT_EQ(g_saveService.loadReading, 0);
        EXPECT_EQ(buffer, kept);
        EXPECT_EQ(g_saveService.loadedFlag, 0);
        EXPECT_EQ(g_saveService.corrupted, int32_t(c.corrupted));
        EXPECT_EQ(g_saveService.loadFailed, int32_t(!c.corrupted));
        EXPECT_EQ(QoSaveSlots.currentSlot, -1);
        EXPECT_EQ(SaveGame_Request(), 0);  // nothing is saved over it
    }
    // A refused load does not block later ones: once the good file is back, the slot loads and
    // becomes current again.
    Put("Slot03.sav", good);
    SaveGame_RequestLoad(3);
    Frames(1.5f);
    EXPECT_EQ(g_saveService.loadedFlag, 1);
    EXPECT_EQ(QoSaveSlots.currentSlot, 3);
}

TEST_F(SaveServiceTest, AFailedWriteOfTheCurrentSlotStopsSaving) {
    Register();
    // A folder where the slot file should be: the write cannot replace it.
    std::filesystem::create_directories(saves + "Slot00.sav/inside");
    ASSERT_EQ(SaveGame_Request(), 1);
    // 25 frames cover the start delay of about a second and the 1000 ms of the write, yet end
    // while the result timer is still running.
    Frames(2.5f);
    EXPECT_EQ(g_saveService.saveFailed, 1);
    EXPECT_EQ(g_saveService.autosaveArmed, 0);
    EXPECT_EQ(g_saveService.autosaveBusy, 0);
    EXPECT_EQ(g_saveService.savingDisabled, 1);
    EXPECT_EQ(QoSaveSlots.currentSlot, -1);
    EXPECT_GT(g_saveService.saveResultTimer, 0.0f);
    EXPECT_EQ(g_saveService.slotsWritten, 0);
    EXPECT_EQ(SaveGame_Request(), 0);
}

TEST_F(SaveServiceTest, DeleteRemovesTheSlotAndItsCurrentMark) {
    Register();
    Save(1);
    ASSERT_EQ(QoSaveSlots.currentSlot, 1);
    EXPECT_EQ(g_saveService.usedSlots, 1);
    // The delete acts on the selected slot. Here that is also the current slot, so the current
    // mark has to go with the file.
    g_saveService.selectedSlot = 1;
    g_saveService.deleteRequested = 1;
    Frame();
    EXPECT_EQ(g_saveService.deleting, 1);
    EXPECT_FLOAT_EQ(g_saveService.deleteProgressTimer, kSavePhaseTime);
    // The frame above started the delete, and ten more bring the clock just past 1000 ms.
    Frames(1.0f);
    EXPECT_EQ(g_saveService.deleting, 0);
    EXPECT_EQ(g_saveService.deleteFailed, 0);
    EXPECT_TRUE(Read("Slot01.sav").empty());
    EXPECT_EQ(QoSaveSlots.currentSlot, -1);
    EXPECT_EQ(QoSaveSlots.exists[1], 0);
    // Nothing left to delete: the delete fails.
    g_saveService.deleteRequested = 1;
    Frames(1.2f);
    EXPECT_EQ(g_saveService.deleteFailed, 1);
}

TEST_F(SaveServiceTest, FormatEndsAtOnceInStateThree) {
    Register();
    g_saveService.formatRequested = 1;
    // The finished state must still be readable after 12 frames, with the running flag cleared and
    // only the done flag set.
    Frames(1.2f);
    EXPECT_EQ(QoSaveStorage.operationState, kQoSaveOperationFormatted);
    EXPECT_EQ(g_saveService.formatting, 0);
    EXPECT_EQ(g_saveService.formatDone, 1);
    EXPECT_EQ(g_saveService.formatFailed, 0);
}

}  // namespace
