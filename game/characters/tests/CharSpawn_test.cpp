// Spawning characters into a small level: the refusals, the sides, the item
// options, the placement at a point, on a path and in a formation, the
// numbered sets and the shadow handle.
#include "game/characters/CharSpawn.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharSight.h"
#include "game/characters/tests/spawnkit.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamegeom.h"

#include <gtest/gtest.h>

namespace charspawn_test {

// These three bits go into a type's kindFlags in the side test, so their values have to match the
// bits that Char_Spawn tests there.
constexpr uint32_t kTypeBaddie = 0x4;
constexpr uint32_t kTypeNeutral = 0x200;
constexpr uint32_t kTypeShootOffscreen = 0x1000;

// AISets_SpawnBlocked is a global. It is cleared before and after each test, because a case that
// leaves it at 1 would make later spawns return null.
struct CharSpawnArgsTest : ::testing::Test {
    void SetUp() override {
        QoSeamsResetForTests();
        AISets_SpawnBlocked = 0;
    }
    void TearDown() override { AISets_SpawnBlocked = 0; }
    // The returned arguments point at the fixture's own point member rather than holding a
    // position. A second call therefore moves the position of arguments made earlier, so pass them
    // to Char_Spawn before calling At again.
    CharSpawnArgs At(int32_t type, QoVec p = {1.0f, 0.0f, 2.0f}) {
        point = p;
        CharSpawnArgs a;
        a.type = type;
        a.position = &point;
        return a;
    }
    QoVec point = {};
};

TEST_F(CharSpawnArgsTest, RefusesWhatCannotBeSpawned) {
    struct Case {
        const char* what;
        // Runs on arguments that would spawn, so each refusing case differs from a good one in a
        // single respect. The lambdas capture nothing, which is what lets them convert to this
        // plain function pointer.
        void (*prepare)(SpawnKit&, CharSpawnArgs&);
        bool spawns;
    };
    const Case cases[] = {
        {"a type with a model", [](SpawnKit&, CharSpawnArgs&) {}, true},
        {"the last type", [](SpawnKit&, CharSpawnArgs& a) { a.type = kSpawnKitTypes - 1; }, true},
        {"no position and no path", [](SpawnKit&, CharSpawnArgs& a) { a.position = nullptr; },
         false},
        {"spawning switched off", [](SpawnKit&, CharSpawnArgs&) { AISets_SpawnBlocked = 1; },
         false},
        {"type 500", [](SpawnKit&, CharSpawnArgs& a) { a.type = 500; }, false},
        {"type -1", [](SpawnKit&, CharSpawnArgs& a) { a.type = -1; }, false},
        {"no model", [](SpawnKit& kit, CharSpawnArgs& a) { kit.Unload(a.type); }, false},
    };
    for (const Case& k : cases) {
        // A new kit for each case keeps an unloaded model or a used record from reaching the next
        // one.
        SpawnKit kit{4};
        // The switched-off case leaves this at 1. Without the reset the type and model cases after
        // it would be refused by the switch and would still pass, proving nothing.
        AISets_SpawnBlocked = 0;
        CharSpawnArgs a = At(3);
        k.prepare(kit, a);
        GameObject* ch = Char_Spawn(a);
        EXPECT_EQ(ch != nullptr, k.spawns) << k.what;
        // The type may be used as an index only after a spawn succeeded, since refused cases carry
        // 500 and -1.
        if (ch) {
            EXPECT_EQ(ch->type, &kit.types[a.type]) << k.what;
        }
    }
}

TEST_F(CharSpawnArgsTest, NoFreeRecordRefuses) {
    // The kit's number is its count of character records: four spawns fill it and the fifth gets
    // null.
    SpawnKit kit{4};
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_NE(Char_Spawn(At(1)), nullptr) << i;
    EXPECT_EQ(Char_Spawn(At(1)), nullptr);
}

// A swapped area turns goodies into baddies and baddies into goodies, while the neutral bit beats
// both: a neutral baddie in a swapped area shows the neutral bit alone.
TEST_F(CharSpawnArgsTest, SidesFromTheTypeAndTheArea) {
    struct Case {
        const char* what;
        uint32_t typeKind;
        bool swapArea;
        uint32_t expectSide;  // kModeFlagBaddie / kModeFlagNeutral
        uint8_t lifeFlags;
    };
    const Case cases[] = {
        {"goody", 0, false, 0, 0x1},
        {"baddie", kTypeBaddie, false, kModeFlagBaddie, 0x1},
        {"goody in a swapped area", 0, true, kModeFlagBaddie, 0x1},
        {"baddie in a swapped area", kTypeBaddie, true, 0, 0x1},
        {"neutral baddie", kTypeNeutral | kTypeBaddie, true, kModeFlagNeutral, 0x1},
        {"shoots offscreen", kTypeShootOffscreen, false, 0, 0x5},
    };
    for (const Case& k : cases) {
        SpawnKit local{2};
        local.types[2].kindFlags = k.typeKind;
        local.area.flags = k.swapArea ? uint32_t(kAreaFlagVillain) : 0u;
        point = {};
        CharSpawnArgs a;
        a.type = 2;
        a.position = &point;
        GameObject* ch = Char_Spawn(a);
        ASSERT_NE(ch, nullptr) << k.what;
        EXPECT_EQ(ch->modeFlags & (kModeFlagBaddie | kModeFlagNeutral), k.expectSide) << k.what;
        // The mask keeps bits 0x1 and 0x4. Each case expects 0x1, and the type that shoots
        // offscreen adds 0x4, which gives 0x5.
        EXPECT_EQ(ch->lifeFlags & 0x5, k.lifeFlags) << k.what;
        EXPECT_NE(ch->modeFlags & kCharKindAIDriven, 0u) << k.what;
    }
}

TEST_F(CharSpawnArgsTest, PlayerSlotIsKeptAndOnlyMinusOneIsAIDriven) {
    SpawnKit kit{1};
    CharSpawnArgs a = At(1);
    // Slot 0 is a real player, so a check for a non-zero slot would wrongly hand this character to
    // the AI. The side test covers the other half: it leaves the slot at its default and expects
    // the AI-driven bit.
    a.playerSlot = 0;
    GameObject* player = Char_Spawn(a);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->playerIndex, 0);
    EXPECT_EQ(player->modeFlags & kCharKindAIDriven, 0u);
}

TEST_F(CharSpawnArgsTest, SensesHitPointsAndClearsComeFromTheType) {
    SpawnKit kit{1};
    // The type's data has to be filled before the spawn, which takes the values from it. The sense
    // ranges all differ, so two fields swapped by mistake would fail.
    CharTypeData& d = kit.data[1];
    d.viewRange = 12.0f;
    d.hearDistance = 6.0f;
    d.viewHeightMax = 3.0f;
    d.viewHeightMin = -1.0f;
    d.hitPoints = 7;
    d.shieldHitPoints = 2;
    GameObject* ch = Char_Spawn(At(1));
    ASSERT_NE(ch, nullptr);
    EXPECT_FLOAT_EQ(ch->ai.bodyRecord.viewDistance, 12.0f);
    EXPECT_FLOAT_EQ(ch->ai.bodyRecord.hearDistance, 6.0f);
    EXPECT_FLOAT_EQ(ch->ai.bodyRecord.maxViewHeight, 3.0f);
    EXPECT_FLOAT_EQ(ch->ai.bodyRecord.minViewHeight, -1.0f);
    EXPECT_EQ(ch->health, 7);
    EXPECT_EQ(ch->maxHealth, 7);
    EXPECT_EQ(ch->shieldHits, 2);
    EXPECT_EQ(ch->healthLevel, 4);
    EXPECT_EQ(ch->boltType, -1);
    EXPECT_FLOAT_EQ(ch->ai.opponentDistance, 1e9f);
    EXPECT_FLOAT_EQ(ch->scale, 1.0f);
    EXPECT_EQ(ch->onScreen, 1);
    // The index fields are expected at -1, so a record that was merely zeroed would fail here.
    EXPECT_EQ(ch->sockIndex, -1);
    EXPECT_EQ(ch->shadowIndex, -1);  // the shadow pool has none to give
    EXPECT_EQ(ch->ai.path.node, -1);
    EXPECT_FLOAT_EQ(ch->surfaceHeight, kGameObjectNoGround);
}

TEST_F(CharSpawnArgsTest, PlacedAtThePointFacingTheYaw) {
    SpawnKit kit{1};
    CharSpawnArgs a = At(1, {3.0f, 0.0f, -2.0f});
    a.yaw = 0x4000;
    GameObject* ch = Char_Spawn(a);
    ASSERT_NE(ch, nullptr);
    EXPECT_FLOAT_EQ(ch->pos.x, 3.0f);
    EXPECT_FLOAT_EQ(ch->pos.z, -2.0f);
    EXPECT_EQ(ch->heading, 0x4000);
    EXPECT_EQ(ch->targetHeading, 0x4000);
    EXPECT_EQ(ch->heading2, 0x4000);
    // A full turn is 0x10000 and yaw 0 looks along +z, so 0x4000 is 90 degrees and the facing is
    // (sin 90, cos 90) = (1, 0) in x and z.
    EXPECT_NEAR(ch->facingVector.x, 1.0f, 1e-4f);
    EXPECT_NEAR(ch->facingVector.z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(CharSpawn_LastPoint.x, 3.0f);
}

// The route it is made on stays its original route ("GoToOriginalPath");
// the record made again off the routes has none.
TEST_F(CharSpawnArgsTest, TheRouteItIsMadeOnIsItsOriginalRoute) {
    // With a single record the second spawn has no choice but to take the first one's place.
    SpawnKit kit{1};
    AIPath home{};
    const CharSpawnRoute onHome = {&home, nullptr, 0};
    CharSpawnArgs a = At(1);
    a.route = &onHome;
    GameObject* ch = Char_Spawn(a);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->ai.path.path, &home);
    EXPECT_EQ(ch->ai.originalRoute, &home);
    // Dropping the in-use bit frees the record. The next spawn gets the same memory, as the
    // pointer check confirms, so a route left over from the first character would show up as its
    // original route.
    ch->charFlags &= ~kCharFlagInUse;
    GameObject* other = Char_Spawn(At(1));
    ASSERT_EQ(other, ch);
    EXPECT_EQ(other->ai.originalRoute, nullptr);
}

TEST_F(CharSpawnArgsTest, FormationSlotsSpreadSidewaysAndBack) {
    // Width 3: columns 0, 1, 2 then the next row. Column c sits
    // ((c + 1) >> 1) x spacing to the side, odd columns on the other side;
    // row r sits r x row spacing behind, all turned by the yaw.
    SpawnKit kit{4};
    // All four spawns share this struct. The count of members already joined picks the next slot,
    // and each spawn writes its own membership back, so passing a copy would put everyone in slot
    // 0.
    CharSpawnFormation f = {};
    f.width = 3;
    f.columnSpacing = 2.0f;
    f.rowSpacing = 1.5f;
    struct Slot {
        float x, z;
        uint8_t column, row;
    };
    // Worked through with spacing 2: column 1 gives (2 >> 1) x 2 = 2 towards -x, and column 2
    // gives (3 >> 1) x 2 = 2 towards +x. The fourth member has three before it, so its column is 3
    // % 3 = 0 and its row 3 / 3 = 1.
    const Slot slots[] = {
        {0.0f, 0.0f, 0, 0}, {-2.0f, 0.0f, 1, 0}, {2.0f, 0.0f, 2, 0}, {0.0f, -1.5f, 0, 1}};
    GameObject* spawned[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        CharSpawnArgs a = At(1, {10.0f, 0.0f, 10.0f});
        a.formation = &f;
        spawned[i] = Char_Spawn(a);
        ASSERT_NE(spawned[i], nullptr) << i;
        EXPECT_NEAR(spawned[i]->pos.x, 10.0f + slots[i].x, 1e-4f) << i;
        EXPECT_NEAR(spawned[i]->pos.z, 10.0f + slots[i].z, 1e-4f) << i;
        EXPECT_EQ(spawned[i]->ai.column, slots[i].column) << i;
        EXPECT_EQ(spawned[i]->ai.row, slots[i].row) << i;
    }
    EXPECT_EQ(f.joined, 4);
    uint64_t all = 0;
    // Membership is one bit per character, placed by the character's index and not by the order of
    // joining.
    for (GameObject* c : spawned)
        all |= uint64_t(1) << c->index;
    EXPECT_EQ(f.members, all);
    EXPECT_EQ(f.rows[1].members, uint64_t(1) << spawned[3]->index);
    EXPECT_NEAR(f.rows[1].position.z, 8.5f, 1e-4f);  // the row's first member wrote it

    // Turned by a quarter turn: the side offset runs along -z.
    CharSpawnFormation turned = {};
    turned.width = 2;
    turned.columnSpacing = 2.0f;
    SpawnKit again{2};  // a fresh level
    for (int32_t i = 0; i < 2; ++i) {
        CharSpawnArgs a = At(1, {0.0f, 0.0f, 0.0f});
        a.yaw = 0x4000;
        a.formation = &turned;
        GameObject* ch = Char_Spawn(a);
        ASSERT_NE(ch, nullptr);
        if (i == 1) {
            EXPECT_NEAR(ch->pos.x, 0.0f, 1e-4f);
            // Column 1 has a side offset of -2. A quarter turn carries +x to -z, so the offset
            // ends up as +2 in z.
            EXPECT_NEAR(ch->pos.z, 2.0f, 1e-4f);
        }
    }
}

TEST_F(CharSpawnArgsTest, OnAPathTheOffsetTurnsWithThePath) {
    SpawnKit kit{2};
    QoVec pts[2] = {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}};  // along +x: yaw 0x4000
    PointPath path = {2, sizeof(QoVec), pts};
    const QoVec offset = {0.0f, 0.0f, 1.0f};  // one ahead along the path
    CharSpawnArgs a;
    a.type = 1;
    // A path is enough to place the character, so the position is left unset here.
    a.path = &path;
    a.pathStart = 4.0f;
    a.pathOffset = &offset;
    a.snapToGround = 1;
    a.yaw = 0x1234;  // not used with a path
    GameObject* ch = Char_Spawn(a);
    ASSERT_NE(ch, nullptr);
    // The path runs along +x, so distance 4 is x = 4. The offset's z means forward, and the path's
    // yaw turns it to +x: 4 + 1 = 5, with z still 0.
    EXPECT_NEAR(ch->pos.x, 5.0f, 1e-3f);
    EXPECT_NEAR(ch->pos.z, 0.0f, 1e-3f);
    EXPECT_NEAR(ch->heading, 0x4000, 1);
    EXPECT_NE(ch->pathFollower, nullptr);

    // A path from level data without points puts the character at the
    // origin, reading nothing.
    PointPath empty = {0, sizeof(QoVec), nullptr};
    a.path = &empty;
    GameObject* lost = Char_Spawn(a);
    ASSERT_NE(lost, nullptr);
    EXPECT_FLOAT_EQ(lost->pos.x, 0.0f);
}

// A number outside 1 to 32 does not refuse the spawn. The character is made all the same and just
// belongs to no set.
TEST_F(CharSpawnArgsTest, SetNumbersOneToThirtyTwoCountOthersJoinNone) {
    struct Case {
        int32_t set;
        bool joins;
    };
    for (const Case k :
         {Case{0, false}, Case{1, true}, Case{32, true}, Case{33, false}, Case{-1, false}}) {
        // Set 32 expects a total of 1 although set 1 was joined before it, so the counts have to
        // start from zero with each kit.
        SpawnKit local{1};
        CharSpawnArgs a = At(1);
        a.setNumber = k.set;
        GameObject* ch = Char_Spawn(a);
        ASSERT_NE(ch, nullptr) << k.set;
        // Summing all the counts catches a refused number that was counted under some other set.
        int32_t total = 0;
        for (const int32_t n : CharSight.setCounts)
            total += n;
        EXPECT_EQ(total, k.joins ? 1 : 0) << k.set;
        // A refused number is stored as 0 and not as given, so 33 and -1 both read back as no set.
        EXPECT_EQ(ch->setNumber, k.joins ? k.set : 0) << k.set;
        if (k.joins) {
            EXPECT_EQ(CharSight.setCounts[k.set], 1) << k.set;
        }
    }
}

}  // namespace charspawn_test
