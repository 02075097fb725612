/*
 * Checks the surface and layer tables: finding rows by name, the slippery test, flag words, edits
 * from a level text's terrain section, registration with the AI and the friction applied to a
 * velocity. Most tests walk one path: Surfaces_SaveOriginals stores boot copies of both tables,
 * Surfaces_ReadTerrainSection carves edited copies from the level arena, and Surfaces_ApplyLevel
 * writes the outcome into the global tables. The order matters, because without boot copies the
 * later two steps do nothing. The tables, the magnet hook, the cheats and the vehicle-area flag
 * are shared by the whole process, so the fixtures put them back around a test.
 */
#include "game/levels/surfacetypes.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "game/ai/TerrainRegistrySeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/Phobia.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A character of a type whose game data the tests set.
struct SurfaceTypesTest : ::testing::Test {
    // Zeroed, so a test starts with no type flag set. Tests write flagWords here and see the
    // effect through the character's type pointer.
    CharTypeData data = {};
    CharTypeInfo type = {};
    GameObject character = {};

    // Resets before the test as well as after it, so that rows edited or hooks set elsewhere
    // cannot leak in. This also drops the boot copies; a test that needs them must save them
    // itself, as the derived fixture does.
    void SetUp() override {
        SurfaceTypesResetForTests();
        CharHook_MagnetVeto = nullptr;
        type.gameData = &data;
        character.type = &type;
    }
    // The hook, the cheats and the vehicle flag are globals that later tests in the same run would
    // read, so they are cleared even where a test did not touch them.
    void TearDown() override {
        CharHook_MagnetVeto = nullptr;
        CheatsResetForTests();
        Area_IsVehicle = 0;
        SurfaceTypesResetForTests();
    }
};

int32_t g_magnetAnswer = 0;
// Holds the last character the hook was asked about. Tests preset it to a value that differs from
// the expected one, so an untouched variable cannot pass for a call.
const GameObject* g_magnetAsked = nullptr;
// Stands in for the game's veto hook: it records its argument and gives the answer the test chose.
int32_t MagnetHook(const GameObject* character) {
    g_magnetAsked = character;
    return g_magnetAnswer;
}

// Surfaces and layers are searched as two separate tables, so one name can give two different
// indexes: "KILL" is surface 1 and layer 3. A name missing from a table gives -1 there, and so do
// null and the empty string. "kil" and "defaultx" show that the whole name has to match, not a
// prefix in either direction.
TEST_F(SurfaceTypesTest, FindsRowsByNameWithoutCase) {
    struct Case {
        const char* name;
        int32_t surface;
        int32_t layer;
    };
    const Case cases[] = {
        {"default", 0, 0},  {"KILL", 1, 3},   {"Magnet", 5, -1},    {"spinbackwards", 31, -1},
        {"hover2", -1, 16}, {"water", -1, 1}, {"push", -1, 8},      {"pushslippy", 17, -1},
        {"", -1, -1},       {"kil", -1, -1},  {"defaultx", -1, -1}, {nullptr, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(Surfaces_FindSurface(c.name), c.surface);
        EXPECT_EQ(Surfaces_FindLayer(c.name), c.layer);
    }
}

// The answer is 1 or 0, built from the row's slippy bit, the character's type flag and, for the
// magnet surface, the hook. An index outside 0 to 31 gives 0 and must not read the table, with or
// without a character.
TEST_F(SurfaceTypesTest, SlipperinessByIndexRowAndCharacterType) {
    struct Case {
        int32_t surface;
        bool withCharacter;
        uint32_t typeFlags4;
        int32_t expected;
    };
    const Case cases[] = {
        {16, false, 0, 1},                // "slippy"
        {16, true, 0, 1},                 //
        {27, true, 0, 1},                 // "detonatorslippy"
        {16, true, kCharTypeNoSlide, 0},  // the type never slips
        {0, true, 0, 0},                  // no "slippy" bit
        {17, true, 0, 0},                 // "pushslippy" lacks the bit
        {32, false, 0, 0},                // past the table
        {-1, false, 0, 0},                //
        {1000, true, 0, 0},               //
        {5, false, 0, 1},                 // "magnet" without a hook
        {5, true, kCharTypeNoSlide, 0},   //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        // The flag that stops slipping lives in the fourth flag word, index 3. It is rewritten for
        // every case so that no earlier case's flag carries over.
        data.flagWords[3] = c.typeFlags4;
        EXPECT_EQ(Surfaces_IsSlippyFor(c.surface, c.withCharacter ? &character : nullptr),
                  c.expected);
    }
    // A type flag in another flag word is not the one.
    data.flagWords[3] = 0;
    // Sets the same bit in the other three words; the character still slips, so the word index
    // matters and not just the bit.
    data.flagWords[0] = data.flagWords[1] = data.flagWords[2] = kCharTypeNoSlide;
    EXPECT_EQ(Surfaces_IsSlippyFor(16, &character), 1);
    // A character without a type's game data slips.
    type.gameData = nullptr;
    EXPECT_EQ(Surfaces_IsSlippyFor(16, &character), 1);
    // The rows are read as they stand: a level that turns "slippy" on counts.
    SurfaceTypeTable[0].flags |= kSurfaceFlagSlippy;
    // Row 0 gave 0 in the table of cases above and gives 1 now, so the lookup reads the live
    // global table and not a stored answer.
    EXPECT_EQ(Surfaces_IsSlippyFor(0, &character), 1);
}

// Any nonzero answer is a veto: both 1 and 7 turn the result to 0, while 0 leaves the magnet
// surface slippery.
TEST_F(SurfaceTypesTest, TheMagnetHookMayVetoTheMagnetSurfaceOnly) {
    CharHook_MagnetVeto = MagnetHook;
    g_magnetAsked = nullptr;
    g_magnetAnswer = 1;
    EXPECT_EQ(Surfaces_IsSlippyFor(kSurfaceMagnet, &character), 0);
    EXPECT_EQ(g_magnetAsked, &character);
    // The hook's answer is still 1 at this point, so a result of 1 for surface 16 shows that the
    // veto is not applied to it.
    EXPECT_EQ(Surfaces_IsSlippyFor(16, &character), 1);  // other surfaces: not asked
    g_magnetAnswer = 0;
    EXPECT_EQ(Surfaces_IsSlippyFor(kSurfaceMagnet, &character), 1);
    // Without a character the hook is asked with null, and its veto holds.
    g_magnetAnswer = 7;
    // Preset to a real character, so that finding null afterwards proves the hook was called with
    // null and not merely skipped.
    g_magnetAsked = &character;
    EXPECT_EQ(Surfaces_IsSlippyFor(kSurfaceMagnet, nullptr), 0);
    EXPECT_EQ(g_magnetAsked, nullptr);
    g_magnetAnswer = 0;
    EXPECT_EQ(Surfaces_IsSlippyFor(kSurfaceMagnet, nullptr), 1);
}

// A word maps to one bit, without regard to case, and an unknown word maps to 0, which makes
// turning it on or off a no-op. "push" and "pushslippy" share 0x20000, so "pushslippy" does not
// bring the slippy bit 0x400. "default" is a row name but no flag word.
TEST_F(SurfaceTypesTest, FlagWords) {
    struct Case {
        const char* word;
        uint32_t bit;
    };
    const Case cases[] = {
        {"kill", 0x1},
        {"reflect", 0x2},
        {"dust", 0x4},
        {"water", 0x8},
        {"ripple", 0x10},
        {"hot", 0x20},
        {"unsafe", 0x40},
        {"damage", 0x80},
        {"conveyor", 0x100},
        {"grabber", 0x200},
        {"slippy", 0x400},
        {"deflecto", 0x800},
        {"detonator", 0x1000},
        {"instantpush", 0x2000},
        {"killnonmekors", 0x4000},
        {"killnonparty", 0x8000},
        {"climb", 0x10000},
        {"push", 0x20000},
        {"pushslippy", 0x20000},
        {"trampoline", 0x40000},
        {"phobiakill", 0x80000},
        {"deep", 0x100000},
        {"nowallshuffle", 0x800000},
        {"shop", 0x1000000},
        {"customiser", 0x2000000},
        {"missions", 0x4000000},
        {"levels", 0x8000000},
        {"characters", 0x10000000},
        {"cutscenes", 0x20000000},
        {"extras", 0x40000000},
        {"codes", 0x80000000},
        {"PushSlippy", 0x20000},
        {"DEEP", 0x100000},
        {"", 0},
        {"kills", 0},
        {"off", 0},
        {"default", 0},
        {nullptr, 0},
    };
    // Gathers the bits of all words, so that a bit without a word shows up in the final check.
    uint32_t all = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "(null)");
        EXPECT_EQ(Surfaces_FlagForName(c.word), c.bit);
        all |= c.bit;
    }
    EXPECT_EQ(all, ~0x600000u);  // 0x200000 and 0x400000 have no word
}

// A level's world info with a level text and an arena.
struct TerrainSectionTest : SurfaceTypesTest {
    // Stands for the memory that outlives a level; the boot copies go here. It belongs to the
    // fixture, so the boot copies must be forgotten in TearDown before the fixture is destroyed.
    alignas(16) unsigned char perm[2048] = {};
    // The level's own memory, from which the edited copies are carved. Putting the cursor back to
    // its start reuses the same bytes and overwrites earlier copies.
    alignas(16) unsigned char levelArena[4096] = {};
    // Keeps the last level text alive after the read, so a test can hand it over again, as the
    // call with a null world does.
    std::string text;
    WorldInfo world{};
    std::vector<ParticleType> particleStore = std::vector<ParticleType>(3);
    // Points into particleStore, so that vector must not grow once SetUp has filled these
    // pointers.
    std::vector<ParticleType*> particleEntries = std::vector<ParticleType*>(3);

    // The base SetUp has to run first: it drops the boot copies, so saving them before it would
    // leave every section without rows to copy.
    void SetUp() override {
        SurfaceTypesTest::SetUp();
        QoFParResetForTests();
        QoReportResetForTests();
        ParticleTypesResetForTests();
        // Particle types 1 "Sparks" and 2 "Dust".
        std::strcpy(particleStore[0].name, "null");
        std::strcpy(particleStore[1].name, "Sparks");
        std::strcpy(particleStore[2].name, "Dust");
        for (size_t i = 0; i < 3; ++i)
            particleEntries[i] = &particleStore[i];
        // A debris word is stored in a row as an index into this table: "dust" becomes 2, and an
        // unknown name becomes -1.
        g_particleTypeTable = ParticleTypeTable{particleEntries.data(), 3, particleStore.data(), 2};
        SaveBootCopies();
        ResetArena();
        // The game's phobia list: "ants" names layer row 12 ("phobia4", key 0x8).
        Phobia_SetList(Phobia_VariantList(2));
    }
    // Undoes this fixture's own state first and the base's last, the reverse of SetUp.
    void TearDown() override {
        PhobiaResetForTests();
        ParticleTypesResetForTests();
        QoFParResetForTests();
        QoReportResetForTests();
        SurfaceTypesTest::TearDown();
    }
    // The cursor and end are locals because the fixture carves nothing else from perm; what
    // matters afterwards is that the copies exist. They are taken from the tables as they stand,
    // so this must run before a test edits a row.
    void SaveBootCopies() {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm);
        uintptr_t end = cursor + sizeof perm;
        Surfaces_SaveOriginals(&cursor, &end);
    }
    // A smaller room makes the arena run short on purpose; it must not exceed the size of
    // levelArena. The world's copy pointers are left alone here, since clearing them is the
    // reader's work.
    void ResetArena(size_t room = sizeof levelArena) {
        world.arenaCursor = reinterpret_cast<uintptr_t>(levelArena);
        world.arenaEnd = world.arenaCursor + room;
    }
    // Reads a level text whose "terrain" section holds the lines.
    void ReadSection(const std::string& lines) {
        // A line before the opening tag makes the reader search for the section instead of finding
        // it at the start of the text.
        Read("option 1\n<terrain>\n" + lines + "\n</terrain>\n");
    }
    // Sets the length together with the text, because the reader gets the length from the world
    // and the characters from the pointer, and the two must agree.
    void Read(const std::string& levelText) {
        text = levelText;
        world.levelTextLength = int32_t(text.size());
        Surfaces_ReadTerrainSection(&world, text.c_str());
    }
};

TEST_F(TerrainSectionTest, EditsOfALine) {
    // Each section edits one row of one table; the rest of the copy stays as
    // the compiled-in rows.
    struct Case {
        const char* lines;
        bool layer;
        int32_t row;
        uint32_t flags;
        float friction;
        uint8_t phobiaKeys;
        int16_t debris;
    };
    // Row "kill" starts with 0x41, so turning off kill (0x1) leaves 0x40, and a later line that
    // turns on deep gives 0x100040: lines for one row add up. A negative friction loses its sign,
    // and the last of two values wins. Phobia words set or clear key bits: "phobia2" holds 2, and
    // adding ants (8) gives 10. A semicolon ends the edits of its line.
    const Case cases[] = {
        {"surface kill turn_off kill", false, 1, 0x40, 1.0f, 0, -1},
        {"SURFACE Kill Turn_Off KILL", false, 1, 0x40, 1.0f, 0, -1},
        {"surface kill turn_off kill\nsurface kill turn_on deep", false, 1, 0x100040, 1.0f, 0, -1},
        {"layer water friction -3", true, 1, 0x8, 3.0f, 0, -1},
        {"layer water friction 0.25 friction -0.5", true, 1, 0x8, 0.5f, 0, -1},
        {"surface default turn_on push", false, 0, 0x20000, 1.0f, 0, -1},
        {"surface default turn_on pushslippy", false, 0, 0x20000, 1.0f, 0, -1},
        {"surface default turn_on deep", false, 0, 0x100000, 1.0f, 0, -1},
        {"surface hot turn_on slippy turn_off hot", false, 13, 0x440, 1.0f, 0, -1},
        {"surface default turn_on nosuchflag", false, 0, 0, 1.0f, 0, -1},
        {"surface default phobia_on ants", false, 0, 0, 1.0f, 8, -1},
        {"surface default phobia_on ants phobia_off ants", false, 0, 0, 1.0f, 0, -1},
        {"layer phobia4 phobia_off ants", true, 12, 0, 1.0f, 0, -1},
        {"layer phobia1 phobia_off ants", true, 13, 0, 1.0f, 1, -1},
        {"layer phobia2 phobia_on ants", true, 14, 0, 1.0f, 10, -1},
        {"layer phobia2 phobia_off nobody", true, 14, 0, 1.0f, 2, -1},
        {"surface spark debris dust", false, 12, 0x10, 1.0f, 0, 2},
        {"surface spark debris sparks debris nosuchtype", false, 12, 0x10, 1.0f, 0, -1},
        // Words that are not edits are passed over, their arguments too when
        // those are no edits either.
        {"surface default bogus kill turn_on hot", false, 0, 0x20, 1.0f, 0, -1},
        {"surface default ; turn_on kill", false, 0, 0, 1.0f, 0, -1},
        // The line's other words and lines of other words change nothing.
        {"hello surface kill turn_off kill\nsurface default turn_on hot", false, 0, 0x20, 1.0f, 0,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // A surface copy takes 896 bytes, so without this the 4096-byte arena would be used up
        // after four of them and the later cases would get no copy.
        ResetArena();
        ReadSection(c.lines);
        // A section that names rows of one table must leave the other table's pointer null, which
        // tells the level start to use the defaults for it.
        const SurfaceType* copy = c.layer ? world.layerCopy : world.surfaceCopy;
        const SurfaceType* other = c.layer ? world.surfaceCopy : world.layerCopy;
        const SurfaceType* defaults = c.layer ? LayerTypeTable : SurfaceTypeTable;
        const int32_t rows = c.layer ? kLayerTypeCount : kSurfaceTypeCount;
        // Must stop the test here, since the loop below reads through the pointer.
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(other, nullptr);
        for (int32_t i = 0; i < rows; ++i) {
            if (i == c.row)
                continue;
            // Compares the row's whole bytes, so a stray write to a field that the cases do not
            // list is caught too.
            EXPECT_EQ(std::memcmp(&copy[i], &defaults[i], sizeof(SurfaceType)), 0) << i;
        }
        const SurfaceType& row = copy[c.row];
        EXPECT_STREQ(row.name, defaults[c.row].name);
        EXPECT_EQ(row.flags, c.flags);
        EXPECT_EQ(row.friction, c.friction);
        EXPECT_EQ(row.phobiaKeys, c.phobiaKeys);
        EXPECT_EQ(row.debris, c.debris);
    }
    // The global tables are the level start's to change.
    EXPECT_EQ(SurfaceTypeTable[1].flags, 0x41u);
    // Reading a section fills only the level's copies. The globals still hold 0x41 and 2.0
    // although cases above edited those very rows.
    EXPECT_EQ(LayerTypeTable[1].friction, 2.0f);
}

TEST_F(TerrainSectionTest, TheCopiesAreCarvedFromTheLevelArena) {
    // From an unaligned cursor: each copy 4-byte aligned, the cursor past it.
    world.arenaCursor = reinterpret_cast<uintptr_t>(levelArena) + 1;
    // The third line edits surfaces again and must reuse the first line's copy: the checks below
    // leave room for just one surface copy and one layer copy.
    ReadSection("surface kill turn_off kill\nlayer water friction 1\nsurface hot turn_off hot");
    const uintptr_t base = reinterpret_cast<uintptr_t>(levelArena);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(world.surfaceCopy), base + 4);
    // The cursor at base + 1 is rounded up to base + 4. The surface copy takes 32 rows of 28
    // bytes, 896 in all, so the layer copy starts at base + 900, which is aligned already.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(world.layerCopy), base + 4 + 896);
    EXPECT_EQ(world.arenaCursor, base + 4 + 896 + sizeof(SurfaceType) * kLayerTypeCount);
    EXPECT_EQ(world.surfaceCopy[1].flags, 0x40u);
    EXPECT_EQ(world.surfaceCopy[13].flags, 0x40u);
    EXPECT_EQ(world.layerCopy[1].friction, 1.0f);

    // Room for the surface rows only: the layer line is skipped.
    ResetArena(900);
    // Of the 900 bytes the surface copy uses 896, and the 4 left cannot hold the layer rows. The
    // failure stays with the layer line; the surface edit made before it survives.
    ReadSection("surface kill turn_off kill\nlayer water friction 1");
    EXPECT_EQ(world.layerCopy, nullptr);
    ASSERT_NE(world.surfaceCopy, nullptr);
    EXPECT_EQ(world.surfaceCopy[1].flags, 0x40u);
    // No room at all: no copies, nothing carved.
    ResetArena(100);
    ReadSection("surface kill turn_off kill\nlayer water friction 1");
    EXPECT_EQ(world.surfaceCopy, nullptr);
    EXPECT_EQ(world.layerCopy, nullptr);
    // A copy that does not fit must leave the cursor where it was, or the arena would lose bytes
    // to nothing.
    EXPECT_EQ(world.arenaCursor, reinterpret_cast<uintptr_t>(levelArena));
}

// A copy is made once a line has named a known row, not when the section or the word "surface" is
// seen. That way a level without real edits costs no arena memory.
TEST_F(TerrainSectionTest, NoCopyWithoutAKnownRowASectionOrBootCopies) {
    const std::string longName(300, 'k');
    const char* sections[] = {
        "surface nosuch turn_on kill",
        "layer slippy turn_on kill",    // a surface name is no layer
        "surface water turn_on kill",   // and a layer name no surface
        "surface",                      // no name
        "layer",                        //
        "",                             // an empty section
        "turn_on kill friction 3",      // no row chosen
        "surfaces kill turn_off kill",  //
    };
    for (const char* lines : sections) {
        SCOPED_TRACE(lines);
        ResetArena();
        // Both pointers start out non-null, so finding null afterwards shows that the reader
        // clears them itself and does not rely on a fresh world.
        world.surfaceCopy = world.layerCopy = SurfaceTypeTable;  // cleared first
        ReadSection(lines);
        EXPECT_EQ(world.surfaceCopy, nullptr);
        EXPECT_EQ(world.layerCopy, nullptr);
        EXPECT_EQ(world.arenaCursor, reinterpret_cast<uintptr_t>(levelArena));
    }
    // A name cut to 31 characters matches no row; neither does a long word
    // whose start is a row's name.
    for (const std::string& name : {longName, std::string("kill") + std::string(40, 'x')}) {
        ResetArena();
        ReadSection("surface " + name + " turn_on hot");
        EXPECT_EQ(world.surfaceCopy, nullptr);
    }
    // A level text without the section, and no level text.
    Read("option 1\n<faders>\nsurface kill turn_off kill\n</faders>\n");
    // The same line between other tags has no effect, so the reader honours the section's own
    // tags.
    EXPECT_EQ(world.surfaceCopy, nullptr);
    world.levelTextLength = 0;
    Surfaces_ReadTerrainSection(&world, nullptr);
    EXPECT_EQ(world.surfaceCopy, nullptr);
    Surfaces_ReadTerrainSection(nullptr, text.c_str());  // no world: nothing

    // Before the boot copies exist there is nothing to copy from.
    SurfaceTypesResetForTests();
    // The reset has dropped the copies that SetUp saved, while the arena has its full room again.
    // Missing boot copies are therefore the one reason left for getting no level copy.
    ResetArena();
    world.surfaceCopy = SurfaceTypeTable;
    ReadSection("surface kill turn_off kill");
    EXPECT_EQ(world.surfaceCopy, nullptr);
    EXPECT_EQ(world.arenaCursor, reinterpret_cast<uintptr_t>(levelArena));
}

// The boot copies were saved in SetUp, before these writes. Row 1 thus gives 0x41 | 0x100000 =
// 0x100041 with no trace of 0xFFFF, and row 2, which the section does not mention, has friction
// 1.0 and not 9.0.
TEST_F(TerrainSectionTest, TheLevelCopyStartsFromTheBootCopyNotTheTableAsItStands) {
    // A level applied before left its edits in the global table.
    SurfaceTypeTable[1].flags = 0xFFFF;
    SurfaceTypeTable[2].friction = 9.0f;
    LayerTypeTable[1].flags = 0;
    ReadSection("surface kill turn_on deep\nlayer water friction 4");
    ASSERT_NE(world.surfaceCopy, nullptr);
    ASSERT_NE(world.layerCopy, nullptr);
    EXPECT_EQ(world.surfaceCopy[1].flags, 0x100041u);
    EXPECT_EQ(world.surfaceCopy[2].friction, 1.0f);
    EXPECT_EQ(world.layerCopy[1].flags, 0x8u);
    EXPECT_EQ(world.layerCopy[1].friction, 4.0f);
}

TEST_F(TerrainSectionTest, HostileLinesAreSkippedSafely) {
    int32_t warnings = 0;
    // A lambda without captures is needed for the hook's plain function pointer, and it can still
    // reach a static. The static is pointed at this run's local counter.
    static int32_t* counter;
    counter = &warnings;
    // Counts only messages that mention friction, so a warning on another subject does not upset
    // the numbers.
    QoSetWarningHook([](const char* message) {
        if (std::strstr(message, "friction"))
            ++*counter;
    });
    struct Case {
        std::string lines;
        float friction;  // of "slippy" (0.1 by default)
        uint32_t flags;
        int32_t warnings;
    };
    // A bad number costs one warning and leaves the friction at 0.1, and reading goes on after it:
    // "friction abc turn_on hot" still gives 0x440 | 0x20 = 0x460. A missing last argument is
    // dropped without a warning. Overlong words count as unknown ones, and the words after them
    // still work. Tab and comma separate words too: 0x440 loses 0x400 and gains 0x1, giving 0x41.
    const Case cases[] = {
        {"surface slippy friction", 0.1f, 0x440, 0},
        {"surface slippy turn_on", 0.1f, 0x440, 0},
        {"surface slippy turn_off", 0.1f, 0x440, 0},
        {"surface slippy phobia_on", 0.1f, 0x440, 0},
        {"surface slippy debris", 0.1f, 0x440, 0},
        {"surface slippy friction abc turn_on hot", 0.1f, 0x460, 1},
        {"surface slippy friction 2x", 0.1f, 0x440, 1},
        {"surface slippy friction nan", 0.1f, 0x440, 1},
        {"surface slippy friction 1e99", 0.1f, 0x440, 1},
        {"surface slippy friction -", 0.1f, 0x440, 1},
        {"surface slippy friction \"\"", 0.1f, 0x440, 1},
        {"surface slippy friction turn_on hot", 0.1f, 0x440, 1},  // "turn_on" is the number
        {"surface slippy friction 1e3", 1000.0f, 0x440, 0},
        {"surface slippy turn_on " + std::string(5000, 'h'), 0.1f, 0x440, 0},
        {"surface slippy phobia_on " + std::string(300, 'a') + " turn_on hot", 0.1f, 0x460, 0},
        {"surface slippy debris " + std::string(300, 'd') + " friction 2", 2.0f, 0x440, 0},
        {"surface slippy " + std::string(3000, 'x') + " turn_on hot", 0.1f, 0x460, 0},
        {"surface slippy turn_off slippy\tturn_on,kill", 0.1f, 0x41, 0},
    };
    for (const Case& c : cases) {
        // Cuts the trace to 60 characters, as some of these lines are thousands of characters
        // long.
        SCOPED_TRACE(c.lines.substr(0, 60));
        warnings = 0;
        ResetArena();
        ReadSection(c.lines);
        // The row name is valid in every case, so the copy exists even where all the edits of the
        // line were refused.
        ASSERT_NE(world.surfaceCopy, nullptr);
        EXPECT_EQ(world.surfaceCopy[16].friction, c.friction);
        EXPECT_EQ(world.surfaceCopy[16].flags, c.flags);
        EXPECT_EQ(warnings, c.warnings);
    }
    // Removes the hook before the counter it writes to goes out of scope.
    QoSetWarningHook(nullptr);
}

TEST_F(TerrainSectionTest, TheLevelStartAppliesTheLevelsRowsAndTheNextLevelUndoesThem) {
    ReadSection("surface kill turn_off kill\nlayer water friction -3 turn_on deep");
    // Replaces both global tables with the level's copies: the water layer gets 3.0 from "-3", and
    // 0x8 | 0x100000 = 0x100008.
    Surfaces_ApplyLevel(&world);
    EXPECT_EQ(SurfaceTypeTable[1].flags, 0x40u);
    EXPECT_EQ(LayerTypeTable[1].friction, 3.0f);
    EXPECT_EQ(LayerTypeTable[1].flags, 0x100008u);
    EXPECT_EQ(Surfaces_FindSurface("kill"), 1);

    // The next level has no terrain section: the defaults come back.
    WorldInfo next{};
    // Starts at the same arena bytes as the first level. Nothing is carved for a text without the
    // section, so the first world's layer copy is still intact when it is applied again below.
    next.arenaCursor = reinterpret_cast<uintptr_t>(levelArena);
    next.arenaEnd = next.arenaCursor + sizeof levelArena;
    const std::string plain = "option 1\n";
    next.levelTextLength = int32_t(plain.size());
    Surfaces_ReadTerrainSection(&next, plain.c_str());
    Surfaces_ApplyLevel(&next);
    EXPECT_EQ(SurfaceTypeTable[1].flags, 0x41u);
    EXPECT_EQ(LayerTypeTable[1].friction, 2.0f);
    EXPECT_EQ(LayerTypeTable[1].flags, 0x8u);

    // A level that changes only layers keeps the surface defaults, and the
    // other way round; no world at all: the defaults.
    world.surfaceCopy = nullptr;
    // Spoils the row first, so that getting 0x41 back proves that the defaults were written and
    // not simply left in place.
    SurfaceTypeTable[1].flags = 0;
    Surfaces_ApplyLevel(&world);
    EXPECT_EQ(SurfaceTypeTable[1].flags, 0x41u);
    EXPECT_EQ(LayerTypeTable[1].friction, 3.0f);
    Surfaces_ApplyLevel(nullptr);
    EXPECT_EQ(LayerTypeTable[1].friction, 2.0f);
}

TEST_F(TerrainSectionTest, NothingIsAppliedBeforeTheBootCopiesExist) {
    ReadSection("surface kill turn_off kill");
    ASSERT_NE(world.surfaceCopy, nullptr);
    // Drops the boot copies but leaves the world's own copy in place. Applying must then do
    // nothing at all, rather than write only the half it has.
    SurfaceTypesResetForTests();
    // A value that neither the defaults (0x41) nor the level copy (0x40) holds, so a write from
    // either source would show.
    SurfaceTypeTable[1].flags = 0x7;
    Surfaces_ApplyLevel(&world);
    EXPECT_EQ(SurfaceTypeTable[1].flags, 0x7u);
}

TEST_F(SurfaceTypesTest, TheBootCopiesGoToThePermanentRegion) {
    alignas(16) unsigned char perm[1500] = {};
    const uintptr_t base = reinterpret_cast<uintptr_t>(perm);
    const size_t surfaceBytes = sizeof(SurfaceType) * kSurfaceTypeCount;
    const size_t layerBytes = sizeof(SurfaceType) * kLayerTypeCount;
    uintptr_t cursor = base + 3;
    uintptr_t end = base + sizeof perm;
    Surfaces_SaveOriginals(&cursor, &end);
    // The cursor at base + 3 is rounded up to base + 4, then the surface rows and the layer rows
    // follow each other without a gap. The end is left as it was.
    EXPECT_EQ(cursor, base + 4 + surfaceBytes + layerBytes);
    EXPECT_EQ(end, base + sizeof perm);
    EXPECT_EQ(std::memcmp(perm + 4, SurfaceTypeTable, surfaceBytes), 0);
    EXPECT_EQ(std::memcmp(perm + 4 + surfaceBytes, LayerTypeTable, layerBytes), 0);
    // They are what the level start restores.
    SurfaceTypeTable[3].flags = 0x1234;
    LayerTypeTable[16].friction = 7.0f;
    Surfaces_ApplyLevel(nullptr);
    EXPECT_EQ(SurfaceTypeTable[3].flags, 0u);
    EXPECT_EQ(LayerTypeTable[16].friction, 1.0f);

    // Without room for both (or without a cursor) nothing is copied and the
    // earlier boot copies stay.
    for (const size_t room : {size_t(0), size_t(100), surfaceBytes + layerBytes}) {
        // The last room equals the size of both tables and is still too small: from base + 1 the
        // alignment takes 3 bytes, so the rows would run 3 bytes past the end.
        SCOPED_TRACE(room);
        // Fills the buffer with a pattern so that even a partial copy would be noticed. This also
        // overwrites the boot copies saved above, so no level may be applied after this point in
        // the test.
        std::memset(perm, 0xAB, sizeof perm);
        cursor = base + 1;
        end = cursor + room;
        Surfaces_SaveOriginals(&cursor, &end);
        EXPECT_EQ(cursor, base + 1);
        for (const unsigned char byte : perm)
            ASSERT_EQ(byte, 0xAB);
    }
    Surfaces_SaveOriginals(nullptr, &end);
    Surfaces_SaveOriginals(&cursor, nullptr);
    EXPECT_EQ(cursor, base + 1);
}

// Bit i of a mask stands for surface i. Rows 3 and 31 have the dust flag, so the dust mask is 0x8
// | 0x80000000 = 0x80000008, and the other mask is its complement: a surface is in exactly one of
// the two.
TEST_F(SurfaceTypesTest, RegistersEverySurfaceWithTheAIAndSplitsThemByDust) {
    TerrainRegistrySeamsResetForTests();
    SurfaceTypeTable[3].flags |= kSurfaceFlagDust;
    SurfaceTypeTable[31].flags = kSurfaceFlagDust;
    for (int32_t pass = 1; pass <= 2; ++pass) {  // a second set-up starts afresh
        Surfaces_Register();
        const AITerrainRegistry& r = AITerrain_Registry;
        EXPECT_EQ(r.clearCalls, pass);
        EXPECT_EQ(r.layerTypeCount, 16);
        // The count stays at the number of rows on the second pass as well, so set-up clears the
        // registry before it adds and does not append.
        ASSERT_EQ(r.count, kSurfaceTypeCount);
        for (int32_t i = 0; i < kSurfaceTypeCount; ++i) {
            EXPECT_EQ(r.entries[i].index, i);
            // The registry holds pointers to the global rows, not copies, so flags changed by a
            // level are seen through it.
            EXPECT_EQ(r.entries[i].row, &SurfaceTypeTable[i]);
            EXPECT_EQ(r.entries[i].kind, 3);
            EXPECT_EQ(r.entries[i].cost, 0.0f);
        }
        EXPECT_EQ(Surfaces_DustMask, 0x80000008u);
        EXPECT_EQ(Surfaces_OtherMask, ~0x80000008u);
    }
    TerrainRegistrySeamsResetForTests();
}

// The velocity the friction leaves, per case.
TEST_F(SurfaceTypesTest, FrictionScalesTheHorizontalVelocity) {
    CheatRecord slippery = {"CHEAT_SLIPPERY", nullptr, kCheatSlipperyFloors, 0};
    CheatRecord other = {"CHEAT_OTHER", nullptr, 0x1, 0};
    CheatEntry entries[3] = {{&slippery, 0, "", -1, nullptr, nullptr, 0, -1},
                             {&other, 0, "", -1, nullptr, nullptr, 0, -1},
                             {nullptr, 0, "", -1, nullptr, nullptr, 0, -1}};
    Cheats_SetList(entries);
    // A friction above 1 and a value in the last row cover speeding up and the upper table limit.
    SurfaceTypeTable[2].friction = 2.5f;
    SurfaceTypeTable[31].friction = 0.5f;
    struct Case {
        const char* what;
        uint8_t onGround;
        uint8_t surface;
        uint32_t moveFlags5;
        uint32_t typeFlags4;
        int32_t vehicleArea;
        const CheatRecord* cheat;
        float factor;  // expected factor on x and z
    };
    // A factor of 1 means the velocity is left alone: in the air, in mud, on an index outside the
    // table, or for a type that never slips on such a row. The slippery-floors cheat replaces the
    // row's friction with 0.05, except for an exempt character or in a vehicle area, where the row
    // counts again. Being in the air or in mud wins over the cheat. Any nonzero onGround value
    // counts as ground.
    const Case cases[] = {
        {"slippy row", 1, 16, 0, 0, 0, nullptr, 0.1f},
        {"raised friction", 1, 2, 0, 0, 0, nullptr, 2.5f},
        {"last row", 1, 31, 0, 0, 0, nullptr, 0.5f},
        {"friction exactly 1", 1, 0, 0, 0, 0, nullptr, 1.0f},
        {"in the air", 0, 16, 0, 0, 0, nullptr, 1.0f},
        {"onGround bit 1 only", 2, 16, 0, 0, 0, nullptr, 0.1f},
        {"no surface", 1, 255, 0, 0, 0, nullptr, 1.0f},
        {"surface past the table", 1, 32, 0, 0, 0, nullptr, 1.0f},
        {"in mud", 1, 16, kCharMoveInMud, 0, 0, nullptr, 1.0f},
        {"never slips", 1, 16, 0, kCharTypeNoSlide, 0, nullptr, 1.0f},
        {"cheat", 1, 0, 0, 0, 0, &slippery, 0.05f},
        {"cheat over raised friction", 1, 2, 0, 0, 0, &slippery, 0.05f},
        {"cheat, exempt", 1, 2, kCharMoveKeepsFriction, 0, 0, &slippery, 2.5f},
        {"cheat in a vehicle area", 1, 2, 0, 0, 1, &slippery, 2.5f},
        {"cheat in a vehicle area on friction 1", 1, 0, 0, 0, 1, &slippery, 1.0f},
        {"cheat in the air", 0, 0, 0, 0, 0, &slippery, 1.0f},
        {"cheat in mud", 1, 0, kCharMoveInMud, 0, 0, &slippery, 1.0f},
        {"another cheat", 1, 2, 0, 0, 0, &other, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        character.onGround = c.onGround;
        character.surfaceType = c.surface;
        character.moveFlags5 = c.moveFlags5;
        data.flagWords[3] = c.typeFlags4;
        Area_IsVehicle = c.vehicleArea;
        // Both cheats are set on every pass, so the one from the case before is switched off
        // again.
        Cheats_SetActive(&slippery, c.cheat == &slippery);
        Cheats_SetActive(&other, c.cheat == &other);
        QoVec v = {2.0f, -3.0f, -4.0f};
        Surfaces_ScaleByFriction(&character, &v);
        // On the slippy row x goes from 2 to 0.2 and z from -4 to -0.4, while y keeps -3: falling
        // and jumping are not slowed by the floor.
        EXPECT_EQ(v.x, 2.0f * c.factor);
        EXPECT_EQ(v.y, -3.0f);
        EXPECT_EQ(v.z, -4.0f * c.factor);
    }
    // A character without type game data is scaled; null arguments do nothing.
    Cheats_SetActive(&slippery, 0);
    // Sets the conditions anew instead of relying on whatever the last case left in the character.
    Area_IsVehicle = 0;
    character.onGround = 1;
    character.surfaceType = 16;
    character.moveFlags5 = 0;
    type.gameData = nullptr;
    QoVec v = {1.0f, 1.0f, 1.0f};
    Surfaces_ScaleByFriction(&character, &v);
    EXPECT_EQ(v.x, 0.1f);
    Surfaces_ScaleByFriction(&character, nullptr);
    Surfaces_ScaleByFriction(nullptr, &v);
    // Still the 0.1 from the first call: with a null character the vector is not scaled a second
    // time.
    EXPECT_EQ(v.x, 0.1f);
}

}  // namespace
