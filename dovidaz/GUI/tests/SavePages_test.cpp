// The save, load and delete pages driven through the menu layer frame by
// frame, with the storage flow on the test clock.
#include "dovidaz/GUI/SavePages.h"

#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/tests/savekit.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = SaveFolderTest::Bytes;

constexpr uint32_t kSavePagesAccept = 0x40;
constexpr uint32_t kSavePagesBack = 0x20;
constexpr uint32_t kSavePagesUp = 0x1000;
constexpr uint32_t kSavePagesLeft = 0x8000;
constexpr uint32_t kSavePagesDown = 0x4000;

struct SavePagesTest : SaveFolderTest {
    std::vector<std::string> printed;  // the texts of the last frame drawn

    void SetUp() override {
        SaveFolderTest::SetUp();
        Register();
        ApiMenu_Reset();
    }
    void ResetAll() override {
        ApiMenuResetForTests();
        ApiTextResetForTests();
        SaveFolderTest::ResetAll();
    }
    // One frame: the page drawn (its texts kept), the pads fed, the storage
    // flow run; the clock moves first.
    void Frame(uint32_t pressed = 0, float dt = 0.05f) {
        plat::os::advanceTestClock(uint64_t(double(dt) * 1e9));
        ApiText_LastCall.calls = 0;
        ApiMenu_Draw(0);
        printed.clear();
        for (int32_t i = 0; i < ApiText_LastCall.calls && i < kApiTextLogged; ++i)
            printed.emplace_back(ApiText_Log[i].text);
        ApiMenu_Update(0, pressed, 0, 0, dt, kSavePagesAccept, kSavePagesBack, 0x800, 0x100);
        SaveGame_UpdateStorageBy(dt);
    }
    void Frames(float seconds) {
        for (int32_t n = int32_t(seconds / 0.05f + 0.5f); n > 0; --n)
            Frame();
    }
    // A press after the page has settled, and a quiet frame after it.
    void Press(uint32_t bits) {
        Frames(0.5f);
        Frame(bits);
        Frame();
    }
    bool Printed(const char* text) const {
        for (const std::string& p : printed)
            if (p == text)
                return true;
        return false;
    }
    // Slots written before the pages open, the storage polled and the
    // slots scanned.
    void UseSlots(std::initializer_list<int32_t> slots) {
        for (const int32_t slot : slots)
            ASSERT_EQ(SaveGame_WriteSlot(slot), 1);
        SaveGame_UpdateStorageBy(0.0f);
        QoSaveScan();
    }
    static ApiMenuPageState* Top() { return ApiMenu_TopPage(); }
};

TEST_F(SavePagesTest, TheSavePageStartsOnTheFirstFreeSlot) {
    UseSlots({0, 1});
    ApiMenuPageState* page = ApiMenu_PushPage(kSavePageSaveSlot, -1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->column, 2);
    EXPECT_EQ(page->columnMin, 0);
    EXPECT_EQ(page->columnMax, 5);
    EXPECT_EQ(page->rowMax, 2);
    EXPECT_EQ(page->columnMode, 2);
    Frames(0.5f);
    EXPECT_TRUE(Printed("Save Game"));
    EXPECT_TRUE(Printed("Continue without Saving"));
    EXPECT_TRUE(Printed("Cancel"));
    // Three slots centred on the selected one: 2 and 3 labelled, 1 present.
    EXPECT_TRUE(Printed("Profile 2"));
    EXPECT_TRUE(Printed("Profile 3"));
    EXPECT_TRUE(Printed("Profile 4"));
    EXPECT_TRUE(Printed("Present"));
    EXPECT_TRUE(Printed("Empty"));
}

TEST_F(SavePagesTest, OverwritingAUsedSlotWarnsAndNoKeepsTheSlot) {
    UseSlots({0, 1, 2, 3});
    ApiMenu_PushPage(kSavePageSaveSlot, -1);
    ASSERT_EQ(Top()->column, 4);
    Press(kSavePagesLeft);
    ASSERT_EQ(Top()->column, 3);
    Press(kSavePagesAccept);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageConfirmSave);
    EXPECT_EQ(Top()->row, 1);  // No
    Frame();
    EXPECT_TRUE(
        Printed("Overwriting this save file will delete all previous progress stored in "
                "that file."));
    EXPECT_TRUE(Printed("Are you sure you wish to overwrite this save file?"));
    EXPECT_FALSE(Printed("Confirm Save?"));
    Press(kSavePagesAccept);  // No
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageSaveSlot);
    EXPECT_EQ(Top()->column, 3);
    EXPECT_EQ(g_saveService.selectedSlot, 3);
    EXPECT_EQ(g_saveService.saveStarting, 0);
}

// A free slot chosen and saved, then loaded back through the load page.
TEST_F(SavePagesTest, ASaveThroughThePagesLoadsBackThroughTheLoadPage) {
    SaveGame_UpdateStorageBy(0.0f);
    QoSaveSlots.currentSlot = -1;
    ApiMenu_PushPage(kSavePageSaveSlot, -1);
    ASSERT_EQ(Top()->column, 0);
    Press(kSavePagesAccept);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageConfirmSave);
    Frame();
    EXPECT_TRUE(Printed("Confirm Save?"));
    Press(kSavePagesUp);
    Press(kSavePagesAccept);  // Yes
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageSaving);
    Frame();
    EXPECT_TRUE(Printed("Saving game..."));
    Frames(2.0f);
    EXPECT_TRUE(Printed("Save Successful"));
    Frames(1.5f);
    // Autosave is on and the slot is current: the notice names it.
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageAutosaveNotice);
    Frame();
    EXPECT_TRUE(Printed("Autosave will now use Game 1"));
    Press(kSavePagesAccept);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    const Bytes file = Read("Slot00.sav");
    ASSERT_EQ(file.size(), kQoSaveHeaderSize + buffer.size() + 4);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), file.begin() + kQoSaveHeaderSize));
    uint32_t stored;
    std::memcpy(&stored, &file[file.size() - 4], 4);
    EXPECT_EQ(stored, SaveGame_Checksum(buffer.data(), uint32_t(buffer.size())));

    const Bytes saved = buffer;
    std::memset(buffer.data(), 0, buffer.size());
    ApiMenu_PushPage(kSavePageLoadSlot, -1);
    EXPECT_EQ(QoSaveSlots.currentSlot, -1);
    Press(kSavePagesAccept);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageConfirmLoad);
    Frame();
    EXPECT_TRUE(Printed("Confirm Load?"));
    Press(kSavePagesUp);
    Press(kSavePagesAccept);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageLoading);
    Frame();
    EXPECT_TRUE(Printed("Loading game..."));
    Frames(2.0f);
    EXPECT_TRUE(Printed("Game Loaded"));
    EXPECT_EQ(buffer, saved);
    EXPECT_EQ(g_saveService.loadedFlag, 1);
    Frames(1.5f);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kSavePageAutosaveNotice);
    EXPECT_EQ(QoSaveSlots.currentSlot, 0);
}

TEST_F(SavePagesTest, ALoadOfAChangedSlotShowsLoadCorruptedAndKeepsTheBuffer) {
    UseSlots({0});
    Bytes file = Read("Slot00.sav");
    file.back() ^= 0x40;
    Put("Slot00.sav", file);
    const Bytes kept(buffer.size(), 0xEE);
    buffer = kept;
    ApiMenu_PushPage(kSavePageLoadSlot, -1);
    Press(kSavePagesAccept);
    Press(kSavePagesUp);
    Press(kSavePagesAccept);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageLoading);
    Frames(2.0f);
    EXPECT_TRUE(Printed("Load Corrupted"));
    EXPECT_EQ(buffer, kept);
    EXPECT_EQ(QoSaveSlots.currentSlot, -1);
    Frames(1.5f);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kSavePageLoadSlot);  // back to the slot page
}

TEST_F(SavePagesTest, AnEmptySlotCannotBeLoadedAndNoSavesMeansNoData) {
    ApiMenu_PushPage(kSavePageLoadSlot, -1);
    // No save at all: the no-data page opens over it.
    EXPECT_EQ(ApiMenu_CurrentPageId(), kSavePageNoData);
    Frame();
    EXPECT_TRUE(Printed("No Game data present"));
    Press(kSavePagesAccept);  // closes it and the load page
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);

    UseSlots({1});
    ApiMenu_PushPage(kSavePageLoadSlot, -1);
    ASSERT_EQ(Top()->column, 0);
    Press(kSavePagesAccept);  // slot 0 is empty: refused
    EXPECT_EQ(ApiMenu_CurrentPageId(), kSavePageLoadSlot);
}

TEST_F(SavePagesTest, DeletingASlotThroughTheConfirmation) {
    UseSlots({2});
    ApiMenu_PushPage(kSavePageSaveSlot, -1);
    g_saveService.selectedSlot = 2;
    ApiMenu_PushPage(kSavePageConfirmDelete, 1);
    Frame();
    EXPECT_TRUE(Printed("Are you sure you wish to delete this save file?"));
    Press(kSavePagesUp);
    Press(kSavePagesAccept);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageDeleting);
    Frame();
    EXPECT_TRUE(Printed("Deleting data."));
    Frames(2.0f);
    EXPECT_TRUE(Printed("Delete complete"));
    Frames(1.5f);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    EXPECT_TRUE(Read("Slot02.sav").empty());
}

TEST_F(SavePagesTest, PlayingOnWithoutSavingRefusesAutosaves) {
    SaveGame_UpdateStorageBy(0.0f);
    ApiMenu_PushPage(kSavePageSaveSlot, -1);
    // Down on the slot row moves three slots, then to the next row.
    Press(kSavePagesDown);
    EXPECT_EQ(Top()->column, 3);
    EXPECT_EQ(Top()->row, 0);
    Press(kSavePagesDown);
    EXPECT_EQ(Top()->row, 1);  // "Continue without Saving"
    Press(kSavePagesAccept);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kSavePageNoSaving);
    Frame();
    EXPECT_TRUE(Printed("Are you sure you want to continue without progress being saved?"));
    Press(kSavePagesUp);
    Press(kSavePagesAccept);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    EXPECT_EQ(g_saveService.savingCancelled, 1);
    EXPECT_EQ(SaveGame_Request(), 0);
    // And the save page closes at once while saving is cancelled.
    ApiMenu_PushPage(kSavePageSaveSlot, -1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
}

}  // namespace
