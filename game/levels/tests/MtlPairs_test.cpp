/*
 * Tests four small lookups: the name hash, the cache that shares materials between name pairs, the
 * table of files loaded into a world's arena, and the scene special reference that remembers its
 * handle. The material and file tests ask twice for the same thing and expect the same pointer,
 * then fill the table to see that a further request gives null. Both keep global tables, which
 * their fixtures reset around each test.
 */
#include "game/levels/MtlPairs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "game/flow/gameflow.h"

// The empty name gives back the start value. Byte 0xE9 is widened to 0xFFFFFFE9, so it changes the
// upper bits as well; reading it as unsigned would give another hash.
TEST(NameHashTest, KnownValuesWithSignedCharacters) {
    const struct {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"", 0x811C9DC5u},
        {"a", 0x37EE6BACu},
        {"door", 0x91704309u},
        {"\xe9", 0xC344DAC4u},  // sign-extended before the xor
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameHash(c.name), c.hash) << c.name;
}

struct MtlPairsTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(QoMtlInitEx(40), 1);
        DisplayMaterialsResetForTests();
    }
    // The cache lets go of its material pointers while the material system is still up.
    void TearDown() override {
        DisplayMaterialsResetForTests();
        QoMtlShutdown();
    }
};

// A slot is matched by the third argument and then by name pair. The first two pairs, both with 3,
// fill slot 0, so the third opens slot 1.
TEST_F(MtlPairsTest, TwoNamePairsShareAMaterialAndAThirdGetsItsOwn) {
    QoMaterial* a = DisplayMaterials_Get("shop", "coat", 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, 3);
    EXPECT_EQ(DisplayMaterials_IsCached(a), 1);
    EXPECT_EQ(DisplayMaterials_Get("shop", "coat", 3), a);
    QoMaterial* b = DisplayMaterials_Get("hub", "hat", 3);
    EXPECT_EQ(b, a) << "the second pair joins the first material";
    EXPECT_EQ(DisplayMaterials_Get("hub", "hat", 3), a);
    QoMaterial* c = DisplayMaterials_Get("map", "pin", 3);
    EXPECT_NE(c, a) << "a material holds two pairs at most";
    EXPECT_EQ(DisplayMaterials_Cache.slots[0].pairCount, 2);
    EXPECT_EQ(DisplayMaterials_Cache.slots[1].pairs[0].first, NameHash("map"));
}

// A request counts as nameless when either name is null. Such a slot is marked with
// kDisplayMtlNoNames and stays closed to named pairs, even under the same key.
TEST_F(MtlPairsTest, KeysAndNamelessRequestsKeepTheirOwnMaterials) {
    QoMaterial* nameless = DisplayMaterials_Get(nullptr, nullptr, 1);
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(DisplayMaterials_Cache.slots[0].pairs[0].first, kDisplayMtlNoNames);
    EXPECT_EQ(DisplayMaterials_Get("x", nullptr, 1), nameless) << "one name missing is nameless";
    QoMaterial* named = DisplayMaterials_Get("a", "b", 1);
    EXPECT_NE(named, nameless) << "a nameless material takes no second pair";
    EXPECT_EQ(DisplayMaterials_Get(nullptr, nullptr, 1), nameless);
    QoMaterial* otherKey = DisplayMaterials_Get("a", "b", 2);
    EXPECT_NE(otherKey, named);
    EXPECT_EQ(DisplayMaterials_IsCached(nullptr), 0);
}

TEST_F(MtlPairsTest, AFullCacheGivesNull) {
    // Nameless requests with different keys cannot share, so each takes a slot. The key 200 used
    // below has to stay beyond the loop's keys, or it would be found instead of refused.
    for (int32_t i = 0; i < kDisplayMtlSlots; ++i)
        ASSERT_NE(DisplayMaterials_Get(nullptr, nullptr, uint8_t(i)), nullptr) << i;
    EXPECT_EQ(DisplayMaterials_Get(nullptr, nullptr, 200), nullptr);
    EXPECT_NE(DisplayMaterials_Get(nullptr, nullptr, 5), nullptr) << "cached keys still answer";
}

// The world's arena is a 4096 byte buffer, so a test can run out of room with a small file.
struct LoadedFilesTest : FileLayerTest {
    std::vector<uint8_t> arena = std::vector<uint8_t>(4096);
    WorldInfo world{};
    void SetUp() override {
        FileLayerTest::SetUp();
        LoadedFilesResetForTests();
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        world.arenaEnd = world.arenaCursor + arena.size();
    }
    void TearDown() override {
        LoadedFilesResetForTests();
        FileLayerTest::TearDown();
    }
};

TEST_F(LoadedFilesTest, AFileLoadsOnceIntoTheOwnersArenaAndIsFoundWithoutCase) {
    put("panel.bin", "PANEL");
    auto* data = static_cast<const char*>(LoadedFiles_Get(&world, "panel.bin"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, 5), "PANEL");
    // The data lies between the start of the arena and the moved cursor, which shows that the load
    // took its room there.
    EXPECT_GE(reinterpret_cast<uintptr_t>(data), reinterpret_cast<uintptr_t>(arena.data()));
    EXPECT_LE(reinterpret_cast<uintptr_t>(data) + 5, world.arenaCursor);
    const uintptr_t cursor = world.arenaCursor;
    EXPECT_EQ(LoadedFiles_Get(&world, "PANEL.BIN"), data);
    EXPECT_EQ(world.arenaCursor, cursor) << "found, not loaded again";
    EXPECT_EQ(LoadedFiles_Find(&world, "Panel.Bin"), data);
    WorldInfo other{};
    EXPECT_EQ(LoadedFiles_Find(&other, "panel.bin"), nullptr) << "slots belong to their owner";
    LoadedFiles_Release(&world);
    EXPECT_EQ(LoadedFiles_Find(&world, "panel.bin"), nullptr);
}

// An empty name, a missing file and one of 8000 bytes for a 4096 byte arena all have to leave the
// cursor and the table as they were.
TEST_F(LoadedFilesTest, FailuresUseNoSlotAndPutTheCursorBack) {
    const uintptr_t cursor = world.arenaCursor;
    EXPECT_EQ(LoadedFiles_Get(&world, ""), nullptr);
    EXPECT_EQ(LoadedFiles_Get(&world, "missing.bin"), nullptr);
    EXPECT_EQ(world.arenaCursor, cursor);
    put("big.bin", std::string(8000, 'b'));
    EXPECT_EQ(LoadedFiles_Get(&world, "big.bin"), nullptr) << "does not fit the arena";
    EXPECT_EQ(world.arenaCursor, cursor);
    for (LoadedFile* slot : LoadedFiles_Slots)
        EXPECT_EQ(slot, nullptr);
}

TEST_F(LoadedFilesTest, SixteenFilesFillTheTable) {
    // Writes one file more than the table holds, f0 to f16. As f16 exists, the null below comes
    // from the full table and not from a missing file; the fixed name relies on kLoadedFileSlots
    // being 16.
    for (int32_t i = 0; i <= kLoadedFileSlots; ++i)
        put("f" + std::to_string(i), "x");
    for (int32_t i = 0; i < kLoadedFileSlots; ++i)
        ASSERT_NE(LoadedFiles_Get(&world, ("f" + std::to_string(i)).c_str()), nullptr) << i;
    const uintptr_t cursor = world.arenaCursor;
    EXPECT_EQ(LoadedFiles_Get(&world, "f16"), nullptr);
    EXPECT_EQ(world.arenaCursor, cursor);
}

TEST(SceneSpecialRefTest, AHandleIsFoundByNameAndKeptForItsScene) {
    const std::string longName(31, 'x');
    // The entries keep only pointers to their names, so longName has to outlive them.
    QoSceneSpecialEntry entries[3] = {{nullptr, "sign", nullptr},
                                      {nullptr, "lamp", nullptr},
                                      {nullptr, longName.c_str(), nullptr}};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 3;
    WorldInfo world{};
    world.levelScene = &scene;
    // Differs in case from the entry "lamp", which still has to match.
    SceneSpecialRef ref = {"LAMP", {}};
    EXPECT_EQ(Scene_ResolveSpecial(&ref, &world), 1);
    EXPECT_EQ(ref.handle.scene, &scene);
    EXPECT_EQ(ref.handle.entry, &entries[1]);
    SceneSpecialRef missing = {"door", {}};
    EXPECT_EQ(Scene_ResolveSpecial(&missing, &world), 0);
    // A name that fills the record has no terminator: only its first 31 count.
    SceneSpecialRef full = {};
    std::memset(full.name, 'x', sizeof(full.name));
    EXPECT_EQ(Scene_ResolveSpecial(&full, &world), 1);
    EXPECT_EQ(full.handle.entry, &entries[2]);
    // Set for this scene already: no lookup by name.
    ref.name[0] = 0;
    // With its name emptied the reference can only succeed through the handle it kept. Once the
    // world has another scene, that handle no longer counts and the search by name finds nothing.
    EXPECT_EQ(Scene_ResolveSpecial(&ref, &world), 1);
    QoScene other = {};
    world.levelScene = &other;
    EXPECT_EQ(Scene_ResolveSpecial(&ref, &world), 0) << "another scene looks again";
}
