/*
 * Checks loading a data block from disk into a caller's arena: one successful load through a
 * differently spelled scene path, then the refusals. The calls share one cursor, so each starts
 * where the last successful one left it.
 */
#include "physics/data/pholmdata.h"

#include "davade/qofile/tests/qofile_fixture.h"
#include "physics/data/tests/pholmdata_support.h"

namespace {

struct PhmFileTest : FileLayerTest {
    void TearDown() override {
        // Resets the data module before the base fixture takes its file layer down.
        PholmData_ResetForTests();
        FileLayerTest::TearDown();
    }
};

}  // namespace

TEST_F(PhmFileTest, TheBlockBesideASceneIsLoadedAndPrepared) {
    const std::string file = PholmTestDoorFile();
    mk("Levels");
    // The request below differs from this name in case, separator and extension, yet must find it.
    put("Levels/Hall.phm", file);

    PholmTestBlock arena;
    arena.Resize(1 << 16);
    uint8_t* cursor = arena.bytes + 4;  // loaded on the next 16-byte boundary
    const PholmDataHeader* h =
        PholmData_LoadBesideScene("levels\\hall.gsc", &cursor, arena.bytes + arena.size);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->entities.count, 1);
    EXPECT_STREQ(h->names.items[0], "Door");
    EXPECT_GT(cursor, arena.bytes + file.size());
    // A name without an extension takes one; no file, no room: nothing.
    EXPECT_NE(PholmData_LoadBesideScene("levels\\hall", &cursor, arena.bytes + arena.size), nullptr);
    uint8_t* before = cursor;
    EXPECT_EQ(PholmData_LoadBesideScene("levels\\cellar.gsc", &cursor, arena.bytes + arena.size),
              nullptr);
    // The limit lies half a file past the cursor, so the block cannot fit.
    EXPECT_EQ(PholmData_LoadBesideScene("levels\\hall.gsc", &cursor, cursor + file.size() / 2),
              nullptr);
    EXPECT_EQ(PholmData_LoadBesideScene(nullptr, &cursor, arena.bytes + arena.size), nullptr);
    // None of the three refused loads may use up arena space.
    EXPECT_EQ(cursor, before);
}
