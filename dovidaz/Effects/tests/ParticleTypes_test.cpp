/*
 * Checks the particle type table's search, removal and refresh, and the part table's search by
 * name. The fixture puts a six-entry table of its own into the global one: entries holds pointers
 * into store, and a null pointer there is a free entry. Tests fill entries through Put, call the
 * functions under test and read the table back. Both global tables are reset before and after each
 * test, so no pointer into the fixture's vectors outlives it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/ParticleTypes.h"

namespace {

struct ParticleTypesTest : ::testing::Test {
    static constexpr int32_t kSize = 6;

    void SetUp() override {
        ParticleTypesResetForTests();
        PartDefsResetForTests();
        store.assign(kSize, ParticleType{});
        entries.assign(kSize, nullptr);
        // The count starts at 1 for entry 0, which is why Put adds to it for higher indices only.
        g_particleTypeTable = ParticleTypeTable{entries.data(), kSize, store.data(), 1};
        Put(0, "null");
    }
    void TearDown() override {
        ParticleTypesResetForTests();
        PartDefsResetForTests();
    }
    ParticleType* Put(int32_t i, const char* name) {
        // strncpy writes no terminator when the name fills the field, which the sixteen-character
        // case relies on.
        std::strncpy(store[size_t(i)].name, name, kParticleTypeNameSize);
        entries[size_t(i)] = &store[size_t(i)];
        if (i > 0)
            ++g_particleTypeTable.count;
        return entries[size_t(i)];
    }

    std::vector<ParticleType> store;
    std::vector<ParticleType*> entries;
};

TEST_F(ParticleTypesTest, FindsTypesFromEntryOneWithoutCase) {
    Put(2, "Smoke");
    Put(4, "smoke");
    Put(5, "SixteenCharsLong");  // a full field without its own zero
    // "SMOKE" matches entries 2 and 4 and the lower index wins. "null" is the name of entry 0,
    // which the search skips. The last name has a seventeenth character, so it differs from the
    // full field in entry 5.
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"SMOKE", 2},
                 {"null", -1},
                 {"", -1},
                 {nullptr, -1},
                 {"Fire", -1},
                 {"sixteencharslong", 5},
                 {"SixteenCharsLongX", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Particles_FindType(c.name), c.index) << (c.name ? c.name : "(null)");
    Particles_RemoveType(2);
    EXPECT_EQ(Particles_FindType("Smoke"), 4);
    EXPECT_EQ(g_particleTypeTable.count, 3);
    // A negative index, entry 0, the entry just emptied and one past the end are all ignored, so
    // the count stays at 1 + 3 - 1 = 3.
    for (int32_t bad : {-1, 0, 2, kSize})
        Particles_RemoveType(bad);
    EXPECT_EQ(g_particleTypeTable.count, 3);
    EXPECT_NE(Particles_GetType(0), nullptr);

    g_particleTypeTable = ParticleTypeTable{nullptr, 0};
    EXPECT_EQ(Particles_FindType("Smoke"), -1);
}

TEST_F(ParticleTypesTest, RefreshCopiesIntoDerivedTypesKeepingTheirOwnWords) {
    ParticleType* parent = Put(1, "Parent");
    ParticleType* child = Put(2, "Child");
    ParticleType* other = Put(3, "Other");
    child->variantBase = 1;
    child->variantScale = 2.0f;
    child->lastUsed = 7.0f;
    child->ownedEmitters[3] = 12;
    // Its base is 4, so a refresh of type 1 has to pass it by.
    other->variantBase = 4;
    parent->gravity = -9.0f;
    parent->colours[2].colour[0] = 200;
    // The parent's emitter and scale differ from the child's, so a copy over the child's own
    // values would show.
    parent->ownedEmitters[3] = -1;
    parent->variantScale = 1.0f;
    Particles_RefreshType(1);
    EXPECT_STREQ(child->name, "Child");
    EXPECT_EQ(child->gravity, -18.0f) << "the parent's, scaled by the child's 2";
    EXPECT_EQ(child->colours[2].colour[0], 200);
    EXPECT_EQ(child->variantBase, 1);
    EXPECT_EQ(child->variantScale, 2.0f);
    EXPECT_EQ(child->lastUsed, 7.0f);
    EXPECT_EQ(child->ownedEmitters[3], 12);
    EXPECT_EQ(other->gravity, 0.0f);
    EXPECT_EQ(parent->gravity, -9.0f);
}

TEST_F(ParticleTypesTest, PartsAreFoundOverSixteenCharacters) {
    // Seven bytes include the terminator; the sixteen of the second name fill the field and leave
    // none.
    std::memcpy(PartDefTable[3].name, "Barrel", 7);
    std::memcpy(PartDefTable[9].name, "PlankPiecesLarge", 16);
    // Unlike the type search, this one minds case and compares sixteen characters at most, so the
    // name with an extra X still finds part 9.
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"Barrel", 3},           {"barrel", -1},           {"", -1},     {nullptr, -1},
                 {"PlankPiecesLarge", 9}, {"PlankPiecesLargeX", 9}, {"Crate", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Parts_FindByName(c.name), c.index) << (c.name ? c.name : "(null)");
}

}  // namespace
