// Antinodes: the pool from an arena, the grid over the level's bounds, the
// obstacles only near characters, lifetimes, shapes, descriptions from a
// special's bounds and the .giz stream form (whole, absent and cut short);
// and the AI connection helpers.
#include "game/interactions/GameAntinodes.h"
#include "game/interactions/PathCnxHelpers.h"

#include "davade/qofile/qobinfile.h"
#include "dovidaz/ai/AIFlock.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace game_antinodes_test {
namespace {

// Each test here builds a pool inside a plain byte arena through Make, adds nodes from a
// description, and reads the results back from the nodes, the marked cells and the global AI
// obstacle pool. GameObjects, GameFrameTime and the obstacle pool are shared with the rest of the
// program, so SetUp points them at test data and TearDown puts them back. Update ties the parts
// together: characters set by Place decide which cells count, and nodes reaching those cells
// become obstacles. The connection helper tests at the end need none of this and carve their own
// small arenas.
class GameAntinodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        arena.assign(64 * 1024, 0);
        // The bounds span 64 m in x and z, which gives cells 0 to 63 on each axis. A coordinate
        // maps to its cell by adding 32 and rounding down, so 0.5 falls in cell 32.
        world.boundsMin = {-32.0f, -10.0f, -32.0f};
        world.boundsMax = {32.0f, 10.0f, 32.0f};  // cells of 1 m
        // make_unique value-initialises the array, so both characters start without the in-use and
        // active flags and count for nothing until Place sets them.
        chars = std::make_unique<GameObject[]>(2);
        GameObjects = chars.get();
        NumGameObjects = 2;
        savedDt = GameFrameTime;
        GameFrameTime = 0.1f;
        AIObstacleResetForTests();
    }
    void TearDown() override {
        // The global must let go of the array before the fixture's members are destroyed, or it
        // would point at freed characters.
        GameObjects = nullptr;
        NumGameObjects = 0;
        GameFrameTime = savedDt;
        AIObstacleResetForTests();
        GameAntinode_Update(nullptr);
    }
    // Every call starts again at the same place in the arena, so a new system overlays the one
    // before it; use only the latest. The 4-byte offset keeps the start from being 16-byte aligned
    // on usual allocators, which makes the creation code do its own aligning. A room of 0 means
    // the whole rest of the arena.
    GameAntinodeSys* Make(int32_t n, size_t room = 0) {
        cursor = reinterpret_cast<uintptr_t>(arena.data()) + 4;
        uintptr_t end =
            room ? cursor + room : reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
        return GameAntinode_CreateSys(&world, &cursor, &end, n);
    }
    void Place(int32_t i, QoVec at, float radius) {
        GameObject& c = chars[i];
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.pos = at;
        c.radius = radius;
    }
    // The heights are relative to the node's position, so a node at y = 3 spans 2 to 5. The shape
    // stays at the zero value, and the half sizes are 0 until a test sets them.
    static GameAntinodeDesc Circle(float r) {
        GameAntinodeDesc d = {};
        d.radius = r;
        d.yMin = -1.0f;
        d.yMax = 2.0f;
        return d;
    }
    int ObstaclesInUse() {
        int n = 0;
        for (int32_t i = 0; i < kAIObstaclePool; ++i)
            n += AIObstacle_Pool()[i].inUse != 0;
        return n;
    }

    // Systems and their nodes live inside these bytes, so the vector must not be resized while a
    // test still uses one.
    std::vector<uint8_t> arena;
    uintptr_t cursor = 0;
    WorldInfo world;
    std::unique_ptr<GameObject[]> chars;
    float savedDt = 0.0f;
};

TEST_F(GameAntinodesTest, ThePoolComesFromTheArenaAndRefusesWhenFull) {
    EXPECT_EQ(Make(0), nullptr);
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena.data()) + 4;
    // A hundred nodes cannot fit in 64 bytes. Failure must leave the cursor alone so the caller
    // can go on using the arena.
    EXPECT_EQ(Make(100, 64), nullptr);
    EXPECT_EQ(cursor, start) << "no room: the cursor stays";
    GameAntinodeSys* sys = Make(2);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sys) % 16, 0u);
    EXPECT_GT(cursor, start);
    const GameAntinodeDesc d = Circle(0.5f);
    const QoVec at = {0.0f, 0.0f, 0.0f};
    GameAntinode* a = GameAntinode_Add(sys, &at, &d, 0.0f);
    GameAntinode* b = GameAntinode_Add(sys, &at, &d, 0.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GameAntinode_Add(sys, &at, &d, 0.0f), nullptr) << "a full free list";
    GameAntinode_Remove(sys, a);
    // Both nodes were taken, so the one just removed is the only one Add can return.
    EXPECT_EQ(GameAntinode_Add(sys, &at, &d, 0.0f), a) << "a removed node is free again";
}

TEST_F(GameAntinodesTest, OnlyNodesNearACharacterBecomeObstacles) {
    GameAntinodeSys* sys = Make(8);
    ASSERT_NE(sys, nullptr);
    // With radius 0.4 the character covers 0.1 to 0.9 on both axes, which stays inside one cell.
    // That is why cell 33 is expected unmarked below.
    Place(0, {0.5f, 0.0f, 0.5f}, 0.4f);  // cell (32, 32)
    const GameAntinodeDesc d = Circle(0.5f);
    // In x the node covers 0.7 to 1.7, so it shares cell 32 with the character although its centre
    // lies in cell 33. Its height of 3 does not keep it from matching.
    const QoVec near = {1.2f, 3.0f, 0.5f};  // cells 32..33
    const QoVec far = {10.0f, 0.0f, 10.0f};
    GameAntinode* n = GameAntinode_Add(sys, &near, &d, 0.0f);
    GameAntinode_Add(sys, &far, &d, 0.0f);
    EXPECT_EQ(GameAntinode_Update(sys), 1);
    EXPECT_TRUE(GameAntinode_CellMarked(32, 32));
    EXPECT_FALSE(GameAntinode_CellMarked(33, 32));
    EXPECT_EQ(GameAntinode_DrawGrid(sys), 1);
    ASSERT_EQ(ObstaclesInUse(), 1);
    const AIObstacle& o = AIObstacle_Pool()[0];
    EXPECT_FLOAT_EQ(o.position.x, 1.2f);
    EXPECT_FLOAT_EQ(o.radius, 0.5f);
    // The span is the node's y plus the description's: 3 - 1 = 2 for the bottom and 3 + 2 = 5 for
    // the top.
    EXPECT_FLOAT_EQ(o.bottom, 2.0f);
    EXPECT_FLOAT_EQ(o.top, 5.0f);
    // Moved away, it makes none; a far character alone makes none either.
    const QoVec away = {-20.0f, 0.0f, -20.0f};
    GameAntinode_Move(sys, n, &away);
    AIObstacleResetForTests();
    EXPECT_EQ(GameAntinode_Update(sys), 0);
    chars[0].deadKind = 2;
    // The node goes back beside the character first, so distance cannot be the reason for the zero
    // that follows.
    GameAntinode_Move(sys, n, &near);
    EXPECT_EQ(GameAntinode_Update(sys), 0) << "a dead character marks nothing";
}

TEST_F(GameAntinodesTest, ANodeWithALifetimeIsRemovedWhenItRunsOut) {
    GameAntinodeSys* sys = Make(1);
    const GameAntinodeDesc d = Circle(0.5f);
    const QoVec at = {0.0f, 0.0f, 0.0f};
    // At 0.1 s a frame, 0.15 s leaves 0.05 after the first update and runs out in the second. The
    // pool holds a single node, so the last Add succeeds only if expiry really returned it.
    ASSERT_NE(GameAntinode_Add(sys, &at, &d, 0.15f), nullptr);
    GameAntinode_Update(sys);
    EXPECT_NE(sys->active, nullptr);
    GameAntinode_Update(sys);
    EXPECT_EQ(sys->active, nullptr);
    EXPECT_NE(GameAntinode_Add(sys, &at, &d, 0.0f), nullptr) << "its node is free again";
}

TEST_F(GameAntinodesTest, TheShapeGivesTheCellRange) {
    GameAntinodeSys* sys = Make(4);
    // Cells are listed as the two minimums, then the two maximums. A circle uses only its radius:
    // 1.5 gives 30.5 to 33.5, so 30 to 33, and the half sizes of 9 are ignored. A box takes its
    // larger half size on both axes: 2.5 gives 29 to 34. A diagonal box takes the half diagonal: 3
    // and 4 give 5, so 27 to 37. A range beyond the grid is clamped to 0 and 63.
    const struct {
        uint8_t shape;
        float radius, halfX, halfZ;
        uint8_t cells[4];
    } cases[] = {
        {kAntinodeCircle, 1.5f, 9.0f, 9.0f, {30, 30, 33, 33}},
        {kAntinodeBox, 0.1f, 0.5f, 2.5f, {29, 29, 34, 34}},
        {kAntinodeDiagonalBox, 0.1f, 3.0f, 4.0f, {27, 27, 37, 37}},
        {kAntinodeCircle, 100.0f, 0.0f, 0.0f, {0, 0, 63, 63}},
    };
    // Nodes are not removed between cases, so the pool size passed to Make must be at least the
    // number of rows.
    for (const auto& k : cases) {
        GameAntinodeDesc d = Circle(k.radius);
        d.shape = k.shape;
        d.halfX = k.halfX;
        d.halfZ = k.halfZ;
        const QoVec at = {0.0f, 0.0f, 0.0f};
        GameAntinode* n = GameAntinode_Add(sys, &at, &d, 0.0f);
        ASSERT_NE(n, nullptr);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(n->cells[i], k.cells[i]) << int(k.shape) << " " << k.radius << " " << i;
    }
}

TEST_F(GameAntinodesTest, DescriptionsFromADescriptionSkipTheNoCreateOnes) {
    GameAntinodeSys* sys = Make(2);
    GameAntinodeDesc d = Circle(0.5f);
    d.offset = {1.0f, 2.0f, 3.0f};
    const QoVec base = {10.0f, 0.0f, 0.0f};
    GameAntinode* n = GameAntinode_AddFromDesc(sys, &d, &base, 0.0f);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->position.x, 11.0f);
    EXPECT_FLOAT_EQ(n->position.z, 3.0f);
    // One of the two nodes is still free, so the refusal comes from the flag and not from a full
    // pool.
    d.flags = kAntinodeDescNoCreate;
    EXPECT_EQ(GameAntinode_AddFromDesc(sys, &d, &base, 0.0f), nullptr);
}

TEST_F(GameAntinodesTest, TheStreamFormRoundTripsAndACutStreamCreatesNothing) {
    GameAntinodeDesc d = Circle(0.75f);
    d.offset = {1.0f, -2.0f, 3.5f};
    d.halfX = 0.25f;
    d.halfZ = 0.5f;
    d.value = -7;
    d.shape = kAntinodeBox;
    d.flags = 0x4;
    std::vector<uint8_t> bytes(64);
    GizWrite_Begin(bytes.data(), int32_t(bytes.size()), 0);
    GameAntinode_WriteDesc(&d);
    GameAntinode_WriteDesc(nullptr);
    const int32_t size = GizWrite_End();
    // A present description takes 37 bytes: a leading byte, 12 for the offset, 20 for five floats,
    // 2 for the value, and one each for shape and flags. The null description adds a single byte,
    // making 38.
    ASSERT_EQ(size, 1 + 12 + 20 + 2 + 1 + 1 + 1);
    // Reads the description several times from the first length bytes and returns only the last
    // result. The extra zero lies past the stated length, so the stream still ends at length. The
    // copy has to outlive BinFileClose because the source points into it.
    auto read = [&](int32_t length, GameAntinodeDesc* out, int32_t times) {
        bool got = false;
        std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + length);
        copy.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, copy.data(), int64_t(length), nullptr};
        EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        for (int32_t i = 0; i < times; ++i)
            got = GameAntinode_ReadDesc(out);
        BinFileClose();
        return got;
    };
    GameAntinodeDesc back = {};
    ASSERT_TRUE(read(size, &back, 1));
    EXPECT_FLOAT_EQ(back.offset.z, 3.5f);
    EXPECT_FLOAT_EQ(back.radius, 0.75f);
    EXPECT_FLOAT_EQ(back.yMax, 2.0f);
    EXPECT_FLOAT_EQ(back.halfZ, 0.5f);
    EXPECT_EQ(back.value, -7);
    EXPECT_EQ(back.shape, kAntinodeBox);
    EXPECT_EQ(back.flags, 0x4);
    EXPECT_FALSE(read(size, &back, 2)) << "the second is absent";
    // A failed read marks the description as not to be created, so passing it on to
    // GameAntinode_AddFromDesc makes no node.
    EXPECT_NE(back.flags & kAntinodeDescNoCreate, 0);
    // Twenty bytes end inside the floats, after the leading byte, the offset and 7 more. The
    // radius then reads 0 and not the stream's 0.75, so no half-read description is handed out.
    EXPECT_FALSE(read(20, &back, 1)) << "cut short";
    EXPECT_NE(back.flags & kAntinodeDescNoCreate, 0);
    EXPECT_FLOAT_EQ(back.radius, 0.0f);
}

// ---- Connection helpers ----------------------------------------------------------

TEST(PathCnxHelpersTest, AddMergesDirectionsAndRefusesBadEntries) {
    std::vector<uint8_t> arena(4096);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    EXPECT_EQ(AIPathCnxHelperSysCreate(&cursor, &end, 0), nullptr);
    AIPathCnxHelperSys* sys = AIPathCnxHelperSysCreate(&cursor, &end, 2);
    ASSERT_NE(sys, nullptr);
    EXPECT_LE(cursor, end);
    // These made-up addresses serve only as identities to compare. The helpers must not read
    // through a connection pointer, or this test would crash.
    auto* link = reinterpret_cast<AIPathConnection*>(uintptr_t(0x1000));
    auto* other = reinterpret_cast<AIPathConnection*>(uintptr_t(0x2000));
    int object = 0;
    EXPECT_EQ(AIPathCnxHelper_Add(sys, nullptr, 0, &object, 1), nullptr);
    EXPECT_EQ(AIPathCnxHelper_Add(sys, link, 0, &object, -1), nullptr);
    AIPathCnxHelperEntry* e = AIPathCnxHelper_Add(sys, link, 0, &object, 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(AIPathCnxHelper_Add(sys, link, 0, &object, 3), e);
    EXPECT_EQ(e->direction, 0);
    // Same link, object and number but the opposite direction: the existing entry is widened to
    // both ways and no second one is used. That leaves room for the entry on the other link.
    EXPECT_EQ(AIPathCnxHelper_Add(sys, link, 1, &object, 3), e);
    EXPECT_EQ(e->direction, kCnxHelperBothWays);
    EXPECT_NE(AIPathCnxHelper_Add(sys, other, 1, &object, 3), nullptr);
    // The null object matches no stored entry, so this would need a third one in a system of two.
    EXPECT_EQ(AIPathCnxHelper_Add(sys, other, 1, nullptr, 3), nullptr) << "full";
    EXPECT_EQ(AIPathCnxHelper_Add(nullptr, link, 0, &object, 3), nullptr);

    // Static storage lets the lambda count without a capture, which it needs to convert to a plain
    // function pointer.
    static int setups = 0;
    AIPathCnxHelper_SetupHook = [](WorldInfo*) { ++setups; };
    AIPathCnxHelper_Reset(nullptr, sys);
    // The hook is global and would otherwise still run on resets in later tests.
    AIPathCnxHelper_SetupHook = nullptr;
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(sys->count, 0);
}

TEST(PathCnxHelpersTest, FindAndIsCurrentFollowTheCharactersLink) {
    std::vector<uint8_t> arena(4096);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    AIPathCnxHelperSys* sys = AIPathCnxHelperSysCreate(&cursor, &end, 8);
    auto* link = reinterpret_cast<AIPathConnection*>(uintptr_t(0x1000));
    int a = 0, b = 0;
    AIPathCnxHelperEntry* toB = AIPathCnxHelper_Add(sys, link, 0, &a, 5);
    AIPathCnxHelperEntry* both = AIPathCnxHelper_Add(sys, link, 1, &b, 5);
    AIPathCnxHelper_Add(sys, link, 1, &b, 5);
    // The repeated add before this changes nothing; this one supplies the missing direction. The
    // system now holds two entries on the link: toB for direction 0 only, and both for either
    // direction.
    AIPathCnxHelper_Add(sys, link, 0, &b, 5);  // now both ways
    auto ch = std::make_unique<GameObject>();
    EXPECT_EQ(AIPathCnxHelper_Find(sys, ch.get(), nullptr, 0, 5, nullptr), nullptr) << "no link";
    ch->ai.path.connection = link;
    ch->ai.path.direction = 1;
    // With no link given, the character's own link and direction 1 are used and the direction
    // argument is ignored. Had the 0 counted, toB would have been found, as it is in the next
    // call.
    EXPECT_EQ(AIPathCnxHelper_Find(sys, ch.get(), nullptr, 0, 5, nullptr), both)
        << "its own direction 1";
    EXPECT_EQ(AIPathCnxHelper_Find(sys, ch.get(), link, 0, 5, nullptr), toB);
    EXPECT_EQ(AIPathCnxHelper_Find(sys, ch.get(), link, 0, 4, nullptr), nullptr);
    EXPECT_EQ(AIPathCnxHelper_Find(sys, ch.get(), link, 0, -3, nullptr), nullptr);
    // A nonzero result refuses an entry and the search goes on. With a = 0 and b = 1, toB is
    // turned down and both is returned, though toB comes first.
    auto refuseA = [](AIPathCnxHelperEntry* e, GameObject*, AIPathConnection*, int32_t,
                      int32_t) -> int32_t { return *static_cast<int*>(e->first) == 0 ? 1 : 0; };
    a = 0;
    b = 1;
    EXPECT_EQ(AIPathCnxHelper_Find(sys, ch.get(), link, 0, 5, refuseA), both);

    EXPECT_EQ(AIPathCnxHelper_IsCurrent(ch.get(), 5), 0) << "no cached entry";
    ch->linkEntry = toB;
    // A cached entry is not enough: the character's present direction must fit it as well, and toB
    // serves only direction 0.
    EXPECT_EQ(AIPathCnxHelper_IsCurrent(ch.get(), 5), 0) << "its direction is 1";
    ch->ai.path.direction = 0;
    EXPECT_EQ(AIPathCnxHelper_IsCurrent(ch.get(), 5), 1);
    EXPECT_EQ(AIPathCnxHelper_IsCurrent(ch.get(), 6), 0);
    EXPECT_EQ(AIPathCnxHelper_IsCurrent(ch.get(), -1), 0);
    // The cached entry is still set here, so a character that has left its link must be turned
    // down on the connection alone.
    ch->ai.path.connection = nullptr;
    EXPECT_EQ(AIPathCnxHelper_IsCurrent(ch.get(), 5), 0);
}

}  // namespace
}  // namespace game_antinodes_test
