// The lists read once at start-up from keyword files: the defined locator
// names and the game's effect roles, read from files written into a
// temporary data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypeTable.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "game/gameplay/EffectRoles.h"
#include "game/progress/GameplayLookups.h"

namespace fs = std::filesystem;

namespace {

struct StartupListsTest : ::testing::Test {
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qo-startup-XXXXXX").string();
        // mkdtemp replaces the X's inside the string itself, so root can only be copied from it
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // The loaders' relative names are resolved under this root, so "chars\\hat.txt" would mean
        // the file that Write makes as "chars/hat.txt".
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        arena.assign(0x4000, 0);
        // Rounds the start up to a multiple of 16: an address ending in 0x08 becomes one ending in
        // 0x10. The end stays unrounded, so up to 15 bytes of the arena are given up.
        cursor = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
        end = reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
        GameplayLookupsResetForTests();
        EffectRolesResetForTests();
    }
    void TearDown() override {
        GameplayLookupsResetForTests();
        EffectRolesResetForTests();
        // Types points the global table into this fixture's vectors, which die with it, so the
        // earlier table must be put back.
        g_particleTypeTable = saved;
        QoFileResetForTests();
        // With an error code, a failed removal is not thrown out of the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is written
        // out before a loader opens the file.
        std::ofstream(root + "/" + rel, std::ios::binary) << text;
    }
    // A particle type table of the names, from index 1.
    void Types(std::vector<const char*> names) {
        // Both vectors get their full size before any address is taken, since growing types later
        // would leave the entries dangling. Three names give a size of 4, with entry 0 left null.
        types.assign(names.size() + 1, ParticleType{});
        entries.assign(names.size() + 1, nullptr);
        for (size_t i = 0; i < names.size(); ++i) {
            std::snprintf(types[i + 1].name, sizeof types[i + 1].name, "%s", names[i]);
            entries[i + 1] = &types[i + 1];
        }
        g_particleTypeTable.entries = entries.data();
        g_particleTypeTable.size = int32_t(entries.size());
    }

    std::string root;
    std::vector<uint8_t> arena;
    uintptr_t cursor = 0, end = 0;
    // Copied while the fixture is constructed, before a test can call Types.
    ParticleTypeTable saved = g_particleTypeTable;
    std::vector<ParticleType> types;
    std::vector<ParticleType*> entries;
};

TEST_F(StartupListsTest, LocatorNamesAreNumberedByTheirLines) {
    // 0xFFFF is the answer for a name that is not found.
    EXPECT_EQ(LocatorName_Find("root"), 0xFFFF) << "before the list is read";
    EXPECT_EQ(LocatorName_Get(0), nullptr);
    // Comment and blank lines take no number, and words after the first are dropped: root 0,
    // right_hand 1, left_hand 2, hat 3, Right_Hand 4. The repeated name keeps its own number,
    // although a search ignoring case stops at 1.
    Write("chars/defined_locators.txt",
          "; the model's named points\n"
          "root\n"
          "\n"
          "right_hand   ; her sword hand\n"
          "left_hand extra words\n"
          "hat\n"
          "Right_Hand\n");
    DefinedLocators_Init("chars\\defined_locators.txt", &cursor, &end);
    EXPECT_EQ(LocatorName_NameCount, 5);
    EXPECT_EQ(LocatorName_Find("LEFT_HAND"), 2);
    EXPECT_EQ(LocatorName_Find("right_hand"), 1) << "the first of two lines wins";
    EXPECT_EQ(LocatorName_Find("tail"), 0xFFFF);
    EXPECT_EQ(LocatorName_Find(nullptr), 0xFFFF);
    EXPECT_STREQ(LocatorName_Get(3), "hat");
    EXPECT_STREQ(LocatorName_Get(4), "Right_Hand");
    EXPECT_EQ(LocatorName_Get(5), nullptr);
    EXPECT_EQ(LocatorName_Get(-1), nullptr);
    EXPECT_LE(cursor, end);

    // A missing or empty file leaves the list absent.
    DefinedLocators_Init("chars\\none.txt", &cursor, &end);
    EXPECT_EQ(LocatorName_Find("root"), 0xFFFF);
    Write("chars/empty.txt", "; nothing\n\n");
    DefinedLocators_Init("chars\\empty.txt", &cursor, &end);
    EXPECT_EQ(LocatorName_Get(0), nullptr);
}

TEST_F(StartupListsTest, LocatorNamesThatDoNotFitTheArenaAreNotKept) {
    Write("chars/defined_locators.txt", "root\nright_hand\nleft_hand\n");
    // Room for the pointer array and the first names only.
    uintptr_t tight = cursor + 3 * sizeof(char*) + 16 + 16;
    // Only the local limit is lowered: with 8-byte pointers it leaves 24 + 32 = 56 bytes past the
    // cursor.
    DefinedLocators_Init("chars\\defined_locators.txt", &cursor, &tight);
    EXPECT_LE(cursor, tight);
    // How many names fit is left open. What must hold is that each index below the count gives a
    // name and the count itself gives null.
    EXPECT_LT(LocatorName_NameCount, 3);
    EXPECT_EQ(LocatorName_Get(LocatorName_NameCount), nullptr);
    for (int32_t i = 0; i < LocatorName_NameCount; ++i)
        EXPECT_NE(LocatorName_Get(i), nullptr) << i;
}

TEST_F(StartupListsTest, EffectRolesBindByKeywordVariantAndNameLength) {
    // These become types 1, 2 and 3, the numbers expected in the slots below.
    Types({"smoke", "spark", "Dust"});
    Write("stuff/ParticleEffectTypes.txt",
          "; roles\n"
          "explode1 SMOKE\n"
          "Curio spark\n"
          "Curio dust\n"                         // the later line wins
          "Transform1 smoke\n"                   // the first of the two slots
          "GizMixer_Spark spark\n"               // variant 1 only
          "MindControlSpark spark\n"             // variant 3 only
          "BulletHit a_name_of_22_characters\n"  // too long
          "Heart glitter\n"                      // no such type
          "NoSuchRole smoke\n");
    // Five lines bind (one role twice).
    EXPECT_EQ(ParticleEffectTypes_Load("stuff\\ParticleEffectTypes.txt", 2), 5);
    // A slot keeps the name as the file spells it, "dust" for the type "Dust", because types are
    // matched without regard to case. Slot 134 keeps "glitter" with type -1, so a stored name does
    // not prove that a type was found; that line is the fifth one counted.
    struct Case {
        int32_t slot;
        int32_t type;
        const char* name;
    } cases[] = {
        {55, 1, "SMOKE"}, {116, 3, "dust"}, {110, 1, "smoke"},    {111, -1, ""}, {9, -1, ""},
        {100, -1, ""},    {168, -1, ""},    {134, -1, "glitter"}, {0, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParticleEffect_Slots[c.slot], c.type) << c.slot;
        EXPECT_STREQ(EffectRole_Name(c.slot), c.name) << c.slot;
    }
    EXPECT_STREQ(EffectRole_Keyword(116), "Curio");
    // The keyword belongs to the slot whether or not it is bound: 111 is the second Transform1
    // slot, which the load left empty.
    EXPECT_STREQ(EffectRole_Keyword(111), "Transform1");
    EXPECT_EQ(EffectRole_Keyword(133), nullptr);
    EXPECT_EQ(EffectRole_Keyword(174), nullptr);
    // An index out of range gives null, whereas an unbound slot gives an empty name.
    EXPECT_EQ(EffectRole_Name(-1), nullptr);

    // Variant 1 takes its own roles; a variant below 1 takes every role.
    EXPECT_EQ(ParticleEffectTypes_Load("stuff\\ParticleEffectTypes.txt", 1), 6);
    EXPECT_EQ(ParticleEffect_Slots[9], 2);
    EXPECT_EQ(ParticleEffect_Slots[100], -1);
    EXPECT_EQ(ParticleEffectTypes_Load("stuff\\ParticleEffectTypes.txt", 0), 7);
    EXPECT_EQ(ParticleEffect_Slots[100], 2);

    // A missing file unbinds every slot.
    EXPECT_EQ(ParticleEffectTypes_Load("stuff\\none.txt", 2), 0);
    for (int32_t type : ParticleEffect_Slots)
        EXPECT_EQ(type, -1);
}

TEST_F(StartupListsTest, ARefusedRoleGoesOnWithTheNameJustRead) {
    // Curio is a type here as well as a role, so the slot's value tells the two readings apart: 1
    // means smoke was taken as the type, 2 would mean Curio was.
    Types({"smoke", "Curio"});
    // GizMixer_Spark is refused in variant 2; its name is then compared with
    // the later roles and binds "Curio" to the next word.
    Write("stuff/ParticleEffectTypes.txt", "GizMixer_Spark Curio smoke\n");
    EXPECT_EQ(ParticleEffectTypes_Load("stuff\\ParticleEffectTypes.txt", 2), 1);
    EXPECT_EQ(ParticleEffect_Slots[116], 1);
    EXPECT_EQ(ParticleEffect_Slots[9], -1);
}

TEST_F(StartupListsTest, UnboundOrPlacelessEffectsStartNothing) {
    const QoVec at = {1.0f, 2.0f, 3.0f};
    // The counters are compared with their values at the start, so calls made before this test do
    // not matter.
    const int32_t before = Emitter_LastCall.effects;
    EXPECT_EQ(Particles_FireEffect(-1, &at, 1.0f), 0);
    EXPECT_EQ(Particles_FireEffect(2, nullptr, 1.0f), 0);
    Particles_FireEffectXYZ(-1, 0.0f, 0.0f, 0.0f);
    Particles_FireEffectDir(2, &at, nullptr);
    Particles_FireEffectDir(2, nullptr, &at);
    EXPECT_EQ(Emitter_LastCall.effects, before);
    EXPECT_EQ(Particles_FireEffect(2, &at, 1.0f), 1);
    EXPECT_EQ(Emitter_LastCall.effects, before + 1);

    const int32_t emitted = g_particlesLastEmit.calls;
    const uint16_t angle = 0x2000;
    // Each of these four lacks one thing: a count, a type, an angle, a position.
    Particles_EmitCount(2, &at, 0, 0, 0);
    Particles_EmitCount(-1, &at, 4, 0, 0);
    Particles_EmitTurned(2, &at, 4, 1.0f, nullptr);
    Particles_EmitAlong(2, nullptr, 4, 1.0f, nullptr);
    EXPECT_EQ(g_particlesLastEmit.calls, emitted);
    Particles_EmitTurned(2, &at, 4, 1.0f, &angle);
    // A null last argument is accepted here, giving zero upward velocity, while
    // Particles_EmitTurned refuses to emit without its angle.
    Particles_EmitAlong(2, &at, 4, 1.0f, nullptr);
    EXPECT_EQ(g_particlesLastEmit.calls, emitted + 2);
    EXPECT_EQ(g_particlesLastEmit.velocity.y, 0.0f) << "no direction: still";
}

TEST_F(StartupListsTest, TheSafeTypeSearchSkipsEntryZeroAndIgnoresCase) {
    Types({"smoke"});
    // Types leaves entry 0 null, so it is given a real name here. The -1 for "null" then shows
    // that the entry is skipped, not merely absent.
    std::snprintf(types[0].name, sizeof types[0].name, "null");
    entries[0] = &types[0];
    EXPECT_EQ(Particles_FindTypeSafe("SMOKE"), 1);
    EXPECT_EQ(Particles_FindTypeSafe("null"), -1);
    EXPECT_EQ(Particles_FindTypeSafe(""), -1);
    EXPECT_EQ(Particles_FindTypeSafe(nullptr), -1);
}

}  // namespace
