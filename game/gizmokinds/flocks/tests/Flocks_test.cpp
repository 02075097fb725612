// Flocks: the level's system and its capacities, the ".giz" section read
// and written, shared antinodes, the progress record, the extras section,
// the path walk and the movement, run on small worlds made here.
#include "game/gizmokinds/flocks/Flocks.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qorand.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/flocks/FlockDraw.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Counts every allocation of the program while a test asks.
namespace {
// Both are atomic because the replaced operators serve the whole program, whatever thread
// allocates. The flag keeps the count to the stretch a test marks, so the test framework's own
// allocations stay out.
std::atomic<bool> g_flocksCounting{false};
std::atomic<int64_t> g_flocksAllocations{0};
}  // namespace

// Replaces the global operator, so it sees allocations made anywhere through plain new, containers
// included; direct calls to malloc pass uncounted.
void* operator new(std::size_t n) {
    if (g_flocksCounting)
        ++g_flocksAllocations;
    // malloc(0) may return null, which would be taken here for a lack of memory, so a request of
    // zero bytes asks for one.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms of delete have to release with free, since the memory came from malloc above; the
// sized form is the one a compiler may pick when it knows the type.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Gives each test a world with a level record, an arena and no characters, none of it read from
// files. The level's capacities are small so that a test can fill them with a few records.
class FlocksTest : public ::testing::Test {
protected:
    // Some tests also call this by hand, once per case. That winds the arena back to its start and
    // zeroes it, so pointers into a system made before the call must not be used after it.
    void SetUp() override {
        FlocksResetForTests();
        QoRandResetForTests();
        LevelPathsResetForTests();
        level = LevelData{};
        level.maxFlocks = 3;
        level.maxFlockCreatures = 20;
        level.maxFlockAntinodes = 4;
        level.maxDynamicFlocks = 1;
        level.maxDynamicFlockCreatures = 5;
        level.maxDynamicFlockAntinodes = 2;
        // One arena serves all systems of a test: each further Make takes the next piece, and
        // nothing is given back until SetUp runs again.
        arena.assign(256 * 1024, 0);
        world = WorldInfo{};
        world.level = &level;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        world.arenaEnd = world.arenaCursor + arena.size();
        // The scene is no more than an address to compare: paths that belong to the level carry
        // the same pointer. It points at an int, so nothing may read a scene through it.
        world.levelScene = reinterpret_cast<QoScene*>(&sceneToken);
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        GameObjects = nullptr;
        NumGameObjects = 0;
    }
    // Tests point the character globals at arrays on their own stack, gone by the time this runs;
    // clearing them keeps the next test from reading dead memory.
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        GameObjects = nullptr;
        NumGameObjects = 0;
        CharList_Set(nullptr, 0);
        FlocksResetForTests();
        LevelPathsResetForTests();
    }
    FlockSystem* Make() { return Flock_CreateSystem(&world); }
    // Passes on the result of Flock_LoadSection: 0 for a version it refuses, 1 for a section it
    // took, even when records were dropped or cut short on the way.
    int32_t Load(FlockSystem* s, const std::vector<uint8_t>& bytes) {
        return GizSectionBytes_Read(bytes, [&] { return Flock_LoadSection(&world, s); });
    }

    LevelData level{};
    std::vector<uint8_t> arena;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    int sceneToken = 0;
};

// A string of the section is one length byte and then its characters, without a terminator: "bats"
// becomes 4 and four bytes, an empty text a single 0. The reader refuses lengths past 127.
void FlocksTest_String(const char* text) {
    const auto n = uint8_t(std::strlen(text));
    GizWrite_UChar(n);
    GizWrite_Bytes(text, n);
}

struct FlocksTestAntinode {
    uint8_t type;
    uint8_t flags;
    const char* name;
};

// One flock record of the section in the version's layout.
void FlocksTest_Flock(int32_t version, const char* name, int16_t creatures,
                      std::vector<FlocksTestAntinode> antinodes = {}, uint8_t trigger = 0,
                      const char* model = "") {
    // The order of the writes from here on is the file layout itself. It carries no tags, so a
    // field added, dropped or moved here without the same change in the loader shifts everything
    // after it.
    FlocksTest_String(name);
    FlocksTest_String(model);
    GizWrite_Short(creatures);
    GizWrite_UInt(kFlockFlying | kFlockSphere);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    GizWrite_Vec3(&at);
    for (float v : {0.1f, 0.2f, 0.3f, 0.4f})
        GizWrite_Float(v);
    // Version 2 alone has these four. The second comes back as flightTime, 4; from a version 1
    // record flightTime stays 0, with which creatures never rest.
    if (version >= 2)
        for (float v : {1.0f, 4.0f, 0.0f, 0.0f})
            GizWrite_Float(v);
    GizWrite_Short(6);
    for (float v : {0.5f, 2.0f, 0.3f, 0.25f, 1.5f})
        GizWrite_Float(v);
    // This is the release interval, again new in version 2. A version 1 flock gets 0 and so lets
    // all its creatures go on the first frame.
    if (version >= 2)
        GizWrite_Float(0.5f);
    // The first of these five is the speed, 3, which the round-trip test checks together with the
    // bounds radius of 6 that follows.
    for (float v : {3.0f, 0.5f, 1.5f, 1.0f, 0.2f})
        GizWrite_Float(v);
    GizWrite_Float(6.0f);
    const QoVec half = {2.0f, 1.0f, 2.0f};
    GizWrite_Vec3(&half);
    GizWrite_Float(0.01f);
    FlocksTest_String("");
    GizWrite_Float(1.0f);
    GizWrite_Float(0.5f);
    GizWrite_Float(2.0f);
    GizWrite_Float(0.5f);
    GizWrite_Short(int16_t(antinodes.size()));
    for (const FlocksTestAntinode& a : antinodes) {
        GizWrite_UChar(a.type);
        GizWrite_UChar(a.flags);
        FlocksTest_String(a.name);
        GizWrite_Vec3(&at);
        // The type decides the size of the entry: a sphere ends with one radius, a box with three
        // half extents. A wrong type would put the reader out of step for the rest of the section.
        if (a.type == 0) {
            GizWrite_Float(1.0f);
        } else {
            GizWrite_Vec3(&half);
        }
    }
    GizWrite_UChar(trigger);
    GizWrite_UChar(0);
    const QoVec offset = {0.0f, 1.0f, 0.0f};
    GizWrite_Vec3(&offset);
    // Kinds 2 and 3 carry one more float, read back as triggerRadius for kind 2. The tests here
    // use kinds 0 and 2; with 0 the record ends at the offset.
    if (trigger == 2 || trigger == 3)
        GizWrite_Float(2.5f);
}

// The dynamic capacities are sums of the level's figure and the game-wide extra: 1 + 2 flocks, 5 +
// 50 creatures, and 2 + 0 antinodes as no extra was set for them. The static ones are the level's
// alone.
TEST_F(FlocksTest, TheSystemTakesTheLevelsCapacitiesAndTheGameWideExtras) {
    Flock_SetExtraDynamicFlocks(2);
    Flock_SetExtraDynamicCreatures(50);
    FlockSystem* s = Make();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(world.flockSystem, s);
    EXPECT_EQ(s->flockCapacity, 3);
    EXPECT_EQ(s->creatureCapacity, 20);
    EXPECT_EQ(s->dynamicFlockCapacity, 3);
    EXPECT_EQ(s->dynamicCreatureCapacity, 55);
    EXPECT_EQ(s->dynamicAntinodeCapacity, 2);
    // Static and dynamic antinodes share one array: the level's 4 come first, so the dynamic
    // region begins at index 4.
    EXPECT_EQ(s->dynamicAntinodes, s->antinodes + 4) << "after the static region";
    EXPECT_EQ(s->flockCount, 0);

    // No level record, no world, or no room: no system, the arena as it was.
    world.level = nullptr;
    EXPECT_EQ(Make(), nullptr);
    EXPECT_EQ(Flock_CreateSystem(nullptr), nullptr);
    world.level = &level;
    // With 64 bytes left the arrays cannot fit. Creation has to fail as a whole: the cursor stays
    // where it was, and the world no longer points at the system made at the top of the test.
    world.arenaEnd = world.arenaCursor + 64;
    const uintptr_t before = world.arenaCursor;
    EXPECT_EQ(Make(), nullptr);
    EXPECT_EQ(world.arenaCursor, before);
    EXPECT_EQ(world.flockSystem, nullptr);
}

TEST_F(FlocksTest, BothVersionsReadAndTheNewestIsWrittenBack) {
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        // Each version starts on a fresh arena and system, so that nothing version 1 left behind
        // can make version 2 pass.
        SetUp();
        FlockSystem* s = Make();
        ASSERT_NE(s, nullptr);
        const std::vector<uint8_t> body = GizSectionBytes_Write([&] {
            GizWrite_Int(version);
            GizWrite_Int(1);
            // One sphere that starts active and one box that does not cover both entry sizes, and
            // trigger kind 2 adds the radius at the end.
            FlocksTest_Flock(version, "bats", 8, {{0, 0x2, "rock"}, {1, 0x0, "wall"}}, 2);
        });
        ASSERT_EQ(Load(s, body), 1);
        ASSERT_EQ(s->flockCount, 1);
        const FlockRecord& f = s->flocks[0];
        EXPECT_STREQ(f.name, "bats");
        EXPECT_EQ(f.creatureCount, 8);
        EXPECT_EQ(f.creatures, s->creatures);
        EXPECT_EQ(f.flags, uint32_t(kFlockFlying | kFlockSphere)) << "no model found";
        EXPECT_FLOAT_EQ(f.position.z, 3.0f);
        EXPECT_FLOAT_EQ(f.flightTime, version == 2 ? 4.0f : 0.0f);
        EXPECT_FLOAT_EQ(f.releaseInterval, version == 2 ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(f.speed, 3.0f);
        EXPECT_FLOAT_EQ(f.boundsRadius, 6.0f);
        EXPECT_FLOAT_EQ(f.triggerRadius, 2.5f);
        EXPECT_EQ(f.antinodeCount, 2);
        EXPECT_STREQ(f.antinodes[1].name, "wall");
        EXPECT_FLOAT_EQ(f.antinodes[1].halfExtents.x, 2.0f);
        EXPECT_TRUE(f.antinodes[0].flags & kFlockAntinodeActive) << "starts active";
        EXPECT_TRUE(f.state & kFlockArmed) << "the level's start state";
        // Saving writes the version 2 layout, so a version 1 body, five floats shorter, could not
        // match. Equal bytes also show that the active bit set on loading is not saved: "rock"
        // goes back with flags 0x2, not 0x6.
        if (version == 2) {
            // Written back, the same bytes.
            EXPECT_EQ(GizSectionBytes_Write([&] { Flock_SaveSection(1, s); }), body);
        }
    }
    // Nothing without flocks; a null system writes an empty count.
    FlockSystem* empty = Make();
    EXPECT_TRUE(GizSectionBytes_Write([&] { Flock_SaveSection(1, empty); }).empty());
    EXPECT_EQ(GizSectionBytes_Write([&] { Flock_SaveSection(1, nullptr); }).size(), 4u);
}

// A model name that is no extras special is looked up among the character
// types by its exact name. Without a loaded model the flock gets no
// instances and draws nothing; written back, the section names the type.
TEST_F(FlocksTest, AModelNameCanBeACharacterTypeByItsExactName) {
    CharTypeInfo types[2] = {};
    types[0].fileName = "Wren";
    types[1].fileName = "Bramble";
    // SetUp does not touch the character list, so the one set here holds through the calls of
    // SetUp inside the loop.
    CharList_Set(types, 2);
    struct Case {
        const char* model;
        int16_t type;
    };
    // The second case differs from a known type only in its first letter's case and must find
    // nothing, which leaves charType at -1.
    for (const Case& c : {Case{"Bramble", 1}, Case{"bramble", -1}, Case{"Nobody", -1}}) {
        SCOPED_TRACE(c.model);
        SetUp();
        FlockSystem* s = Make();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Load(s, GizSectionBytes_Write([&] {
                           GizWrite_Int(2);
                           GizWrite_Int(1);
                           FlocksTest_Flock(2, "herd", 6, {}, 0, c.model);
                       })),
                  1);
        FlockRecord& f = s->flocks[0];
        EXPECT_EQ(f.charType, c.type);
        EXPECT_EQ(f.flags, uint32_t(kFlockFlying | kFlockSphere)) << "the file's flags hold";
        // Set by hand to send the update and the draw down the character-model way while no player
        // has an instance; both have to cope with that and count no creature as visible.
        f.flags |= kFlockModelCharacter;
        for (const CharAnimPlayer& p : f.charPlayers)
            EXPECT_EQ(p.instance, nullptr) << "no model loaded";
        Flock_Update(&world, s, 1.0f / 30.0f);
        Flock_Draw(&world, s, 1.0f / 30.0f);
        EXPECT_EQ(f.visibleCount, 0);
        if (c.type == -1)
            continue;
        // Written back naming the type, and read again.
        const std::vector<uint8_t> saved = GizSectionBytes_Write([&] { Flock_SaveSection(1, s); });
        // The bytes were copied out before this call, which clears the arena that s and f live in.
        SetUp();
        FlockSystem* again = Make();
        ASSERT_EQ(Load(again, saved), 1);
        EXPECT_EQ(again->flocks[0].charType, c.type);
    }
}

// Capacity limits what is kept, not what is read: a surplus record must still be consumed to its
// last byte, or the next one would start in the middle of it. Here flock "c" and antinode "a2" are
// the surplus.
TEST_F(FlocksTest, ThePastCapacityRestIsReadAndDroppedAndDamagedSectionsStop) {
    level.maxFlocks = 2;
    level.maxFlockCreatures = 10;
    level.maxFlockAntinodes = 1;
    FlockSystem* s = Make();
    ASSERT_NE(s, nullptr);
    const std::vector<uint8_t> body = GizSectionBytes_Write([&] {
        GizWrite_Int(2);
        GizWrite_Int(3);
        FlocksTest_Flock(2, "a", 6, {{0, 0, "a1"}, {0, 0, "a2"}});
        FlocksTest_Flock(2, "b", 6);
        FlocksTest_Flock(2, "c", 6);
    });
    ASSERT_EQ(Load(s, body), 1);
    // Two flocks kept, one antinode; the creatures: 6, the 4 left, then none.
    ASSERT_EQ(s->flockCount, 2);
    EXPECT_EQ(s->antinodeCount, 1);
    EXPECT_EQ(s->flocks[0].antinodeCount, 1);
    EXPECT_EQ(s->flocks[0].creatureCount, 6);
    EXPECT_EQ(s->flocks[1].creatureCount, 4);
    EXPECT_EQ(s->flocks[1].creatures, s->creatures + 6);

    // A version it does not know, a cut record, a long string: refused or
    // stopped without reading past the bytes.
    for (int32_t cut : {0, 5, 40, int32_t(body.size()) - 3}) {
        SCOPED_TRACE(cut);
        FlockSystem* t = Make();
        ASSERT_NE(t, nullptr);
        const std::vector<uint8_t> part(body.begin(), body.begin() + cut);
        Load(t, part);
        EXPECT_LE(t->flockCount, 2);
    }
    FlockSystem* t = Make();
    // Version 3 is one past kFlockSectionVersion, and the load answers 0 before taking any record.
    EXPECT_EQ(Load(t, GizSectionBytes_Write([] {
                       GizWrite_Int(3);
                       GizWrite_Int(1);
                   })),
              0);
    const std::vector<uint8_t> longName = GizSectionBytes_Write([] {
        GizWrite_Int(2);
        GizWrite_Int(1);
        // No characters follow the length, so trusting it would read 200 bytes past the end.
        GizWrite_UChar(200);  // a length past 127
    });
    EXPECT_EQ(Load(Make(), longName), 1);
    // The system was made inside the call above; Make also stores it in the world, which is how it
    // is reached here.
    EXPECT_EQ(world.flockSystem->flockCount, 0);
}

TEST_F(FlocksTest, SharedAntinodesMoveToTheGroupAndTheOwnersCountsFollow) {
    FlockSystem* s = Make();
    const std::vector<uint8_t> body = GizSectionBytes_Write([&] {
        GizWrite_Int(2);
        GizWrite_Int(2);
        // Flags 0x3 are shared and starts-active together. The array loads as a0, shared, b0 and
        // is regrouped to a0, b0, shared: the per-flock count falls from 3 to 2, the shared group
        // begins at index 2, and flock b's pointer moves from index 2 to 1.
        FlocksTest_Flock(2, "a", 2, {{0, 0x2, "a0"}, {0, 0x3, "shared"}});
        FlocksTest_Flock(2, "b", 2, {{0, 0x2, "b0"}});
    });
    ASSERT_EQ(Load(s, body), 1);
    EXPECT_EQ(s->antinodeCount, 2);
    EXPECT_EQ(s->sharedCount, 1);
    EXPECT_STREQ(s->shared[0].name, "shared");
    EXPECT_EQ(s->shared, s->antinodes + 2);
    // Flock a keeps its own antinode only; flock b's moved down with it.
    EXPECT_EQ(s->flocks[0].antinodeCount, 1);
    EXPECT_STREQ(s->flocks[0].antinodes[0].name, "a0");
    EXPECT_EQ(s->flocks[1].antinodes, s->antinodes + 1);
    EXPECT_STREQ(s->flocks[1].antinodes[0].name, "b0");
    // Found by name among the per-flock antinodes; the shared are not.
    EXPECT_EQ(FlockAntinode_FindByName("b0"), s->flocks[1].antinodes);
    EXPECT_EQ(FlockAntinode_FindByName("shared"), nullptr);
    FlockAntinode_SetActive(s->flocks[1].antinodes, 0);
    EXPECT_FALSE(s->flocks[1].antinodes->flags & kFlockAntinodeActive);
}

// Each of the four words holds one state bit for up to 32 flocks, with flock i at bit i: visible,
// active, triggered and finished in that order.
TEST_F(FlocksTest, ProgressCoversAllThirtyTwoFlocksAndOutlastsTheReset) {
    level.maxFlocks = 32;
    level.maxFlockCreatures = 0;
    FlockSystem* s = Make();
    ASSERT_NE(s, nullptr);
    // The records are filled in directly; no section is needed, and with no creatures only the
    // state matters.
    s->flockCount = 32;
    for (int32_t i = 0; i < 32; ++i)
        s->flocks[i].state = kFlockVisible | kFlockActive;
    // Flock 20 lacks the visible bit and flock 3 has no bits at all. So word 0 misses both, word 1
    // misses only flock 3, and words 2 and 3 have flock 20 alone.
    s->flocks[20].state = kFlockActive | kFlockTriggered | kFlockFinished;
    s->flocks[3].state = 0;
    uint32_t words[4] = {};
    ASSERT_EQ(Flock_StoreProgress(1, s, words), 1);
    EXPECT_EQ(words[0], ~((1u << 20) | (1u << 3)));
    EXPECT_EQ(words[1], ~(1u << 3));
    EXPECT_EQ(words[2], 1u << 20);
    EXPECT_EQ(words[3], 1u << 20);
    // Restored: the reset's start state, then the saved bits over it.
    ASSERT_EQ(Flock_RestoreProgress(1, s, words), 1);
    // The mask 0xF leaves out kFlockArmed, which has no word of its own in the record.
    EXPECT_EQ(s->flocks[20].state & 0xF, kFlockActive | kFlockTriggered | kFlockFinished);
    EXPECT_EQ(s->flocks[3].state & 0xF, 0);
    // The reset would leave this flock triggered, as the next check shows for flock 20, yet it was
    // saved untriggered. Restoring therefore has to clear bits as well as set them.
    EXPECT_EQ(s->flocks[0].state & 0xF, kFlockVisible | kFlockActive) << "as it was saved";
    // Without a restore: the start state.
    ASSERT_EQ(Flock_RestoreProgress(0, s, words), 1);
    // A zeroed record has trigger kind 0, so the reset triggers it at once; the finished bit saved
    // for flock 20 is gone.
    EXPECT_EQ(s->flocks[20].state & 0xF, kFlockVisible | kFlockActive | kFlockTriggered);
    // Store off gives the defaults.
    ASSERT_EQ(Flock_StoreProgress(0, s, words), 1);
    // The defaults read as visible and not finished for every flock, whatever the system holds.
    EXPECT_EQ(words[0], ~0u);
    EXPECT_EQ(words[3], 0u);
}

TEST_F(FlocksTest, TheExtrasSectionKeepsToFiveEntriesAndRefusesPathWords) {
    // This first anim_speed stands outside an entry and must change nothing: each entry below ends
    // with its own 7.
    std::string text = "<flock_extras>\nanim_speed 3\n";
    // Seven entries for five places. The three names with path characters still take a place, so
    // "BatSwarm" gets the fifth and the last two are dropped.
    for (const char* name : {"a\\b", "../up", "x/y", "plain", "BatSwarm", "sixth", "seventh"})
        text +=
            std::string("flock_extra_start\nname ") + name + "\nanim_speed 7\nflock_extra_end\n";
    text += "</flock_extras>\n";
    // The length bounds the reading of the text, so it has to be set for each text passed in.
    world.levelTextLength = int32_t(text.size());
    FlockSystem* s = Make();
    ASSERT_NE(s, nullptr);
    // No scene files here: the entries hold no scenes, but are counted.
    EXPECT_EQ(Flock_LoadExtras(&world, text.c_str(), 1), 5);
    EXPECT_EQ(s->extraCount, 5);
    for (const FlockExtra& e : s->extras) {
        EXPECT_EQ(e.scene, nullptr);
        EXPECT_FLOAT_EQ(e.animSpeed, 7.0f);
    }
    QoHSpecial h = {};
    // The look-up has to step over entries whose scene is null.
    EXPECT_EQ(Flock_FindExtraSpecial(&world, &h, "Bat_Special"), 0);
    Flock_FreeExtras(&world);
    EXPECT_EQ(s->extraCount, 0);
    // No section: nothing, and the default scene is not there to load.
    world.levelTextLength = 4;
    EXPECT_EQ(Flock_LoadExtras(&world, "none", 1), 0);
}

// One flock from the level and one extra make room for two. They share the level's 5 creatures:
// the first takes 3, the second asks for 10 and gets the remaining 2, and the third finds no
// record left.
TEST_F(FlocksTest, RunTimeFlocksAndAntinodesKeepToTheirCapacities) {
    Flock_SetExtraDynamicFlocks(1);
    FlockSystem* s = Make();
    FlockRecord* a = Flock_AddDynamic(&world, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->creatureCount, 3);
    FlockRecord* b = Flock_AddDynamic(&world, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->creatureCount, 2) << "the creatures left";
    EXPECT_EQ(b->creatures, a->creatures + 3);
    EXPECT_EQ(Flock_AddDynamic(&world, 1), nullptr) << "the array is full";
    // The name tells the two look-ups apart: Flock_FindByName ignores case, Flock_FindByNameExact
    // does not.
    std::snprintf(b->name, sizeof b->name, "Swarm");
    EXPECT_EQ(Flock_FindByName("swarm", &world), b);
    EXPECT_EQ(Flock_FindByNameExact("swarm"), nullptr);
    EXPECT_EQ(Flock_FindByNameExact("Swarm"), b);
    // Antinodes: only while a static flock exists, two a frame.
    const QoVec p = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(FlockAntinode_AddDynamic(&world, &p, 1.0f), nullptr);
    s->flockCount = 1;
    FlockAntinode* n = FlockAntinode_AddDynamic(&world, &p, 1.0f);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->flags, kFlockAntinodeActive | kFlockAntinodeDynamic);
    EXPECT_NE(FlockAntinode_AddDynamic(&world, &p, 1.0f), nullptr);
    EXPECT_EQ(FlockAntinode_AddDynamic(&world, &p, 1.0f), nullptr);
    // Even a step of zero time empties the dynamic antinodes, so whoever wants one to last must
    // add it again each frame.
    Flock_Update(&world, s, 0.0f);
    EXPECT_EQ(s->dynamicAntinodeCount, 0) << "they last one frame";
    EXPECT_EQ(Flock_AddDynamic(nullptr, 1), nullptr);
}

TEST_F(FlocksTest, ThePathWalkFollowsItsSegmentsAndAZeroLapEnds) {
    const QoVec square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    const QoVec same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    LevelPaths_Table[0] = {world.levelScene, "square", 4, square};
    LevelPaths_Table[1] = {world.levelScene, "same", 3, same};
    LevelPaths_Count = 2;
    float lengths[8];
    // The table holds 4 + 3 floats, path after path: 0, 2, 2, 2 for the square and 0, 0, 0 for the
    // path whose points coincide.
    ASSERT_EQ(FlockPath_ComputeLengths(&world, lengths, 8), 7);
    EXPECT_FLOAT_EQ(lengths[0], 0.0f);
    EXPECT_FLOAT_EQ(lengths[1], 2.0f);
    EXPECT_FLOAT_EQ(lengths[5], 0.0f);
    FlockSystem* s = Make();
    // The system is given the local table, so that the slices FlockPath_Link hands out can be
    // compared with known addresses.
    s->pathLengths = lengths;
    s->pathLengthCount = 7;
    FlockRecord f{};
    FlockPath_Link(s, &world, &f, &LevelPaths_Table[0]);
    ASSERT_EQ(f.pathLengths, lengths);
    struct Case {
        float distance;
        int32_t loop;
        int32_t atEnd;
        int32_t segment;
        QoVec target;
    };
    const Case cases[] = {
        {1.0f, 0, 0, 0, {1, 0, 0}},  // half along the first
        {3.0f, 0, 0, 1, {2, 0, 1}},  // into the second
        {9.0f, 0, 1, 2, {0, 0, 2}},  // past the last point: the end
        // Looping: the way back to point 0 has no length in the table (its
        // entry 0 is 0), so the walk goes on along the first segment.
        {7.0f, 1, 0, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        uint8_t segment = 0;
        float progress = 0.0f;
        QoVec t{};
        EXPECT_EQ(FlockPath_Advance(&f, &segment, &progress, c.distance, c.loop, &t), c.atEnd);
        // At the end of the path only the return value and the target are checked; the segment in
        // that row is not.
        if (!c.atEnd) {
            EXPECT_EQ(segment, c.segment);
        }
        EXPECT_NEAR(t.x, c.target.x, 1e-4f);
        EXPECT_NEAR(t.z, c.target.z, 1e-4f);
    }
    // A looping path of no length returns after a lap.
    FlockPath_Link(s, &world, &f, &LevelPaths_Table[1]);
    // The slice starts after the four entries of the first path, so the order of the table has to
    // stay that of LevelPaths_Table.
    ASSERT_EQ(f.pathLengths, lengths + 4);
    uint8_t segment = 0;
    float progress = 0.0f;
    QoVec t{};
    // No segment here uses up any of the 5 units, so without a stop after one lap the walk would
    // never return. It reports 0 because a looping path has no end.
    EXPECT_EQ(FlockPath_Advance(&f, &segment, &progress, 5.0f, 1, &t), 0);
    EXPECT_FLOAT_EQ(t.y, 1.0f);
    // A path not of the level scene links nothing.
    LevelPath other = {nullptr, "other", 2, square};
    FlockPath_Link(s, &world, &f, &other);
    EXPECT_EQ(f.path, nullptr);
}

TEST_F(FlocksTest, TheWingBeatPhasesStepAThirdAndWrapAtEight) {
    QoSpecialBlend p[kFlockWingPhases];
    FlockDraw_Phases(7.5f, p);
    // The rows agree with a step of one and a third frames: 7.5, 8.83, 10.17, 11.5 and 12.83,
    // which wrap at eight to 7.5, 0.83, 2.17, 3.5 and 4.83. Frame 7 blends into frame 0, and the
    // blend is the part after the point.
    const int32_t frames[kFlockWingPhases][2] = {{7, 0}, {0, 1}, {2, 3}, {3, 4}, {4, 5}};
    for (int32_t k = 0; k < kFlockWingPhases; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(p[k].frame, frames[k][0]);
        EXPECT_EQ(p[k].nextFrame, frames[k][1]);
        EXPECT_EQ(p[k].words[0], 128);
        EXPECT_EQ(p[k].words[3], 32);
    }
    EXPECT_FLOAT_EQ(p[0].blend, 0.5f);
}

// A flock of five flying creatures round a home point.
class FlocksMoveTest : public FlocksTest {
protected:
    // Sets up one flock by hand, as a loaded section would leave it, in a new system that becomes
    // the world's. Frames steps that system, so after a second call the earlier flock stands
    // still.
    FlockRecord* Flying(float releaseInterval, float flightTime) {
        FlockSystem* s = Make();
        s->flockCount = 1;
        FlockRecord& f = s->flocks[0];
        f.creatures = s->creatures;
        f.creatureCount = 5;
        f.flags = kFlockFlying | kFlockFlocking | kFlockSphere;
        f.position = {0.0f, 5.0f, 0.0f};
        f.speed = 2.0f;
        f.minSpeedFactor = 0.5f;
        f.maxSpeedFactor = 1.5f;
        f.lookAheadTime = 1.0f;
        f.creatureRadius = 0.2f;
        f.boundsRadius = 4.0f;
        f.homePull = 0.01f;
        f.cohesionWeight = 0.5f;
        f.cohesionRadius = 2.0f;
        f.alignmentWeight = 0.05f;
        f.alignmentRadius = 2.0f;
        f.crowdLimit = 10;
        f.yawWanderRate = 1.0f;
        f.yawWanderLimit = 1.0f;
        f.releaseInterval = releaseInterval;
        f.flightTime = flightTime;
        f.flightTimeFloor = 0.5f * flightTime;
        // The reset comes last because it works from the fields above. The trigger kind is still 0
        // here, so the flock starts triggered.
        Flock_Reset(&f);
        return &f;
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Flock_Update(&world, world.flockSystem, 1.0f / 30.0f);
    }
};

TEST_F(FlocksMoveTest, ReleasesAllAtOnceOrOneByOne) {
    FlockRecord* f = Flying(0.0f, 0.0f);
    EXPECT_EQ(f->state & 0xF, kFlockVisible | kFlockActive | kFlockTriggered);
    Frames(1);
    EXPECT_EQ(f->releasedCount, 5u) << "interval 0: all on the first frame";
    f = Flying(0.1f, 0.0f);
    Frames(1);
    EXPECT_EQ(f->releasedCount, 1u);
    // Three more frames of 1/30 s make up the interval of 0.1 s, so the second creature is out and
    // the third is not yet due.
    Frames(3);
    EXPECT_EQ(f->releasedCount, 2u);
}

TEST_F(FlocksMoveTest, SeededFlightStaysInBoundsAndRepeatsItself) {
    std::vector<QoVec> first;
    for (int32_t run = 0; run < 2; ++run) {
        // Has to come before Flying, so that random numbers drawn while the flock is reset repeat
        // as well as those of the flight.
        QoRandResetForTests();
        FlockRecord* f = Flying(0.0f, 0.0f);
        Frames(100);
        for (int32_t i = 0; i < f->creatureCount; ++i) {
            const FlockCreature& c = f->creatures[i];
            const float dx = c.position.x, dy = c.position.y - 5.0f, dz = c.position.z;
            // The limit is the bounds radius less the creature's own, 4 - 0.2 = 3.8, measured from
            // the home point at height 5.
            EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 3.8f + 1e-3f) << i;
            EXPECT_FLOAT_EQ(c.restTimer, 0.0f) << "flight time 0: never rests";
            EXPECT_NEAR(std::sqrt(c.heading.x * c.heading.x + c.heading.y * c.heading.y +
                                  c.heading.z * c.heading.z),
                        1.0f, 1e-4f);
            if (run == 0)
                first.push_back(c.position);
            else
                EXPECT_FLOAT_EQ(c.position.x, first[size_t(i)].x) << "seeded: the same flight";
        }
    }
}

TEST_F(FlocksMoveTest, ARepulsorInReachSpeedsThemUpAndInsideItTurnsAtLeastSpeed) {
    FlockRecord* f = Flying(0.0f, 4.0f);
    f->flags |= kFlockRepel;
    GameObject chars[1] = {};
    chars[0].charFlags = kCharFlagInUse | kCharFlagActive;
    chars[0].radius = 0.5f;
    chars[0].playerIndex = -1;
    GameObjects = chars;
    NumGameObjects = 1;
    // With interval 0 one frame releases all five; the creature is placed by hand only after that,
    // so that the release cannot disturb it.
    Frames(1);  // released
    FlockCreature& c = f->creatures[0];
    c.position = {0.0f, 5.0f, 0.0f};
    c.heading = {0.0f, 0.0f, 1.0f};
    c.speed = 0.1f;
    c.restTimer = 3.0f;
    chars[0].pos = {0.0f, 5.0f, 0.5f};  // just ahead: inside its 1.5 m
    Frames(1);
    EXPECT_FLOAT_EQ(c.restTimer, 0.0f) << "the rest is cut short";
    EXPECT_GE(c.speed, 0.1f) << "raised towards the lowest speed";
    // The least target speed is speed times minSpeedFactor, 2 * 0.5 = 1. The creature starts at
    // 0.1 and may climb towards that but not past it.
    EXPECT_LE(c.speed, 1.0f + 1e-4f) << "a negative hit: the least target speed";
    EXPECT_NE(c.heading.x, 0.0f) << "it turns aside";
}

TEST_F(FlocksMoveTest, ACharacterInTheTriggerSphereTriggersTheFlock) {
    FlockRecord* f = Flying(0.0f, 0.0f);
    f->triggerKind = 2;
    f->triggerRadius = 2.0f;
    // Flying has already reset the flock with trigger kind 0, which triggers it at once. Only a
    // second reset with the sphere in place leaves it armed and waiting.
    Flock_Reset(f);
    EXPECT_EQ(f->state & (kFlockArmed | kFlockTriggered), kFlockArmed);
    GameObject chars[1] = {};
    chars[0].charFlags = kCharFlagInUse | kCharFlagActive;
    chars[0].pos = {0.0f, 5.0f, 3.0f};
    GameObjects = chars;
    NumGameObjects = 1;
    Frames(1);
    EXPECT_FALSE(f->state & kFlockTriggered) << "outside";
    EXPECT_EQ(f->releasedCount, 0u);
    // The sphere of radius 2 lies round the flock's position as the offset is zero: the character
    // was 3 away and is now 1 away.
    chars[0].pos = {0.0f, 5.0f, 1.0f};
    Frames(1);
    EXPECT_TRUE(f->state & kFlockTriggered);
    // Switched off, it stands still; on again, it is reset.
    GIZMO record;
    // Flock_Activate reaches the flock through the handle, so that is the one field filled in.
    record.handle = f;
    Flock_Activate(&record, 0);
    EXPECT_FALSE(f->state & kFlockActive);
    Flock_Activate(&record, 1);
    EXPECT_TRUE(f->state & kFlockActive);
    EXPECT_EQ(f->releasedCount, 0u);
}

// The 100 frames are 3.3 s and outlast the flight time of 2 s, so the count covers more than the
// first moments of flight.
TEST_F(FlocksMoveTest, NoMemoryIsTakenWhileRunning) {
    Flying(0.0f, 2.0f);
    // Counting starts after the flock is set up and stops before the check, as both may allocate
    // on their own account.
    g_flocksAllocations = 0;
    g_flocksCounting = true;
    for (int32_t i = 0; i < 100; ++i) {
        Flock_Update(&world, world.flockSystem, 1.0f / 30.0f);
        Flock_Draw(&world, world.flockSystem, 1.0f / 30.0f);
    }
    g_flocksCounting = false;
    EXPECT_EQ(g_flocksAllocations.load(), 0);
}

}  // namespace
