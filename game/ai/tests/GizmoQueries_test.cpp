// The registry-wide queries: the target of an aimed throw or shot, and the
// gizmo a bolt hits, over test kinds that answer from a table.
#include "game/ai/GameGizTypes.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/progress/BoltAssist.h"
#include "game/progress/Darts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What each test kind answers: a target at a distance (found), or nothing;
// a kind without callbacks is skipped.
struct QueryKind {
    // Read when the kind is described during registration, so a test must change it before calling
    // Register.
    bool hasCallbacks;
    bool found;
    float distance;
    bool hits;
    BoltAimTarget target;
    // Counts calls of either callback, which lets a test prove that a kind was skipped or that a
    // search stopped early.
    int32_t asked;
    int32_t pointCount;
};
constexpr int32_t kQueryKinds = 4;
// Shared by the callbacks and the tests. The callbacks are plain function pointers with no user
// data, so each template instance finds its entry through its own K.
QueryKind g_queryKinds[kQueryKinds];

template <int32_t K>
int32_t QueryRay(WorldInfo*, GameObject*, const QoVec*, const QoVec*, float, float, int32_t,
                 int32_t, int32_t, BoltAimTarget** out, float* distance) {
    ++g_queryKinds[K].asked;
    // The output arguments stay untouched when nothing is found; the caller has to go by the
    // return value.
    if (!g_queryKinds[K].found)
        return 0;
    *out = &g_queryKinds[K].target;
    *distance = g_queryKinds[K].distance;
    return 1;
}

template <int32_t K>
int32_t QuerySwept(WorldInfo*, GameObject*, const QoVec*, int32_t count, float, int32_t, int32_t,
                   Bolt*, int32_t, int32_t) {
    ++g_queryKinds[K].asked;
    // Keeps the number of points passed in, which shows whether a bolt was tested as a single
    // point or as a swept path.
    g_queryKinds[K].pointCount = count;
    return g_queryKinds[K].hits ? 1 : 0;
}

// Starts from the default descriptor and installs the two callbacks only for kinds that want them.
// The name table is static because the descriptor keeps a pointer into it after this function
// returns.
template <int32_t K>
void QueryDescribe(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    static const char* const kNames[] = {"KindA", "KindB", "KindC", "KindD"};
    desc->typeName = kNames[K];
    desc->prefix = "";
    if (g_queryKinds[K].hasCallbacks) {
        desc->callbacks.rayTarget = QueryRay<K>;
        desc->callbacks.sweptTarget = QuerySwept<K>;
    }
}

// The list order is the order in which kinds are asked, and the pair of nulls ends it.
const GizmoTypeEntry kQueryList[] = {{QueryDescribe<0>, nullptr},
                                     {QueryDescribe<1>, nullptr},
                                     {QueryDescribe<2>, nullptr},
                                     {QueryDescribe<3>, nullptr},
                                     {nullptr, nullptr}};

class GizmoQueriesTest : public ::testing::Test {
protected:
    // Leaves registration to the test, since one test needs an empty registry and another changes
    // hasCallbacks first. Kinds start with callbacks but with no target and no hit.
    void SetUp() override {
        GameGizTypesResetForTests();
        QoSeamsResetForTests();
        DartsResetForTests();
        Rumble_Record = {};
        for (QueryKind& k : g_queryKinds)
            k = {true, false, 1e9f, false, {}, 0, 0};
        arena.assign(16 * 1024, 0);
        character.reset(new GameObject());
        // The player-controlled bit is what allows gizmo targeting here; without it a ray query
        // returns 0 before any kind is asked.
        character->charFlags = kCharFlagInUse | kCharFlagPlayerControlled;
    }
    void TearDown() override {
        GameGizTypesResetForTests();
        QoSeamsResetForTests();
        DartsResetForTests();
    }
    // The registry is built in the arena, so the arena must stay unchanged afterwards. The
    // assertion ends only this helper, not the test that called it.
    void Register() {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = cursor + arena.size();
        ASSERT_NE(GizmoTypes_Register(&cursor, &end, kQueryList, 45), nullptr);
    }
    // Runs the ray query from the origin along +z. The test kinds ignore the geometry, so the
    // result depends on the table and on the character's flags and current target.
    int32_t Ray() {
        const QoVec point = {}, vector = {0.0f, 0.0f, 1.0f};
        return Gizmos_FindRayTarget(&set, nullptr, character.get(), &point, &vector, 10.0f, 100.0f,
                                    1, 0, 3);
    }

    std::vector<uint8_t> arena;
    GizmoSet set;
    std::unique_ptr<GameObject> character;
};

// With distances 3 and 5 and kind 0 already targeted, kind 0 is set aside and kind 1 wins at 5. If
// kind 0 is the only answer, it is kept instead of losing the target altogether.
TEST_F(GizmoQueriesTest, NearestTargetWinsAndTheCurrentOneIsSetAside) {
    Register();
    struct Case {
        float distances[kQueryKinds];  // 0: no answer
        int32_t current;               // the kind whose target is the current one, -1 none
        int32_t winner;                // -1: nothing found
    } cases[] = {
        {{3.0f, 5.0f, 0.0f, 0.0f}, -1, 0},  {{5.0f, 0.0f, 3.0f, 0.0f}, -1, 2},
        {{3.0f, 5.0f, 0.0f, 0.0f}, 0, 1},    // the nearest is the current target
        {{3.0f, 0.0f, 0.0f, 0.0f}, 0, 0},    // only the current target: it stays
        {{1e9f, 0.0f, 0.0f, 0.0f}, -1, -1},  // no distance below 1e9
        {{0.0f, 0.0f, 0.0f, 0.0f}, -1, -1},
    };
    for (const Case& c : cases) {
        // The previous case may have left its winner here, and a stale target would be set aside
        // as the current one.
        character->aimTargetObject = nullptr;
        character->controlFlags2 = 0;
        for (int32_t k = 0; k < kQueryKinds; ++k) {
            g_queryKinds[k].found = c.distances[k] > 0.0f;
            g_queryKinds[k].distance = c.distances[k];
            // Each target's x is its kind number, so the aim point copied to the character tells
            // which kind won.
            g_queryKinds[k].target.position = {float(k), 0.0f, 0.0f};
        }
        if (c.current >= 0)
            character->aimTargetObject = &g_queryKinds[c.current].target;
        EXPECT_EQ(Ray(), c.winner >= 0 ? 1 : 0) << c.winner;
        if (c.winner >= 0) {
            EXPECT_EQ(character->aimTargetObject, &g_queryKinds[c.winner].target);
            EXPECT_EQ(character->aimTargetPoint.x, float(c.winner));
            EXPECT_TRUE(character->controlFlags2 & kCharControl2Aim);
        } else {
            // A failed search must leave the aim bit clear.
            EXPECT_FALSE(character->controlFlags2 & kCharControl2Aim);
        }
    }
}

TEST_F(GizmoQueriesTest, RayTargetNeedsGizmoTargetingAndSkipsKindsWithoutCallbacks) {
    // Must come before Register, because the callbacks are installed while the kind is being
    // described.
    g_queryKinds[1].hasCallbacks = false;
    Register();
    g_queryKinds[0].found = true;
    g_queryKinds[0].distance = 2.0f;
    character->charFlags = kCharFlagInUse;  // not a player: no 0x800
    EXPECT_EQ(Ray(), 0);
    EXPECT_EQ(g_queryKinds[0].asked, 0);
    character->charFlags |= kCharFlagPlayerControlled;
    EXPECT_EQ(Ray(), 1);
    EXPECT_EQ(g_queryKinds[0].asked, 1);
    EXPECT_EQ(g_queryKinds[1].asked, 0);
    // Kind 2 is asked although kind 0 already answered: a ray search needs every distance before
    // it can pick the nearest.
    EXPECT_EQ(g_queryKinds[2].asked, 1);
    const QoVec p = {};
    // A null gizmo set and a null character are each answered with 0, even though the registry is
    // filled.
    EXPECT_EQ(Gizmos_FindRayTarget(nullptr, nullptr, character.get(), &p, &p, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(Gizmos_FindRayTarget(&set, nullptr, nullptr, &p, &p, 1, 1, 0, 0, 0), 0);
}

TEST_F(GizmoQueriesTest, NothingWithoutARegistry) {
    EXPECT_EQ(Ray(), 0);
    Bolt bolt = {};
    // With this flag the bolt does ask for gizmo hits, so the 0 comes from the empty registry and
    // not from the early exit for bolts without the flag.
    bolt.flags = kBoltFlagHitsGizmos;
    EXPECT_EQ(Gizmos_BoltHit(&set, nullptr, &bolt, 0, 0, 0.1f, 0), 0);
}

// The first kind that reports a hit ends the search: the hit event runs,
// the shooter's pad rumbles at 0.6 and the bolt ends.
TEST_F(GizmoQueriesTest, FirstBoltHitEndsTheSearch) {
    Register();
    struct Case {
        uint32_t flags;
        bool hits[kQueryKinds];
        int32_t result;
        int32_t lastAsked;  // the last kind asked, -1 none
        int32_t points;
    } cases[] = {
        {kBoltFlagHitsGizmos, {false, true, true, false}, 1, 1, 3},
        {kBoltFlagHitsGizmos | kBoltFlagSinglePoint, {false, false, false, true}, 1, 3, 1},
        {kBoltFlagHitsGizmos, {false, false, false, false}, 0, 3, 3},
        {0, {true, true, true, true}, 0, -1, 0},
    };
    for (const Case& c : cases) {
        QoSeamsResetForTests();
        Rumble_Record = {};
        DartsResetForTests();
        for (int32_t k = 0; k < kQueryKinds; ++k) {
            // Counts are cleared for each case. The point count need not be, as it is rewritten
            // whenever a kind is asked.
            g_queryKinds[k].hits = c.hits[k];
            g_queryKinds[k].asked = 0;
        }
        GameObject shooter{};
        shooter.playerIndex = 1;
        Bolt bolt = {};
        bolt.owner = &shooter;
        // Starts at 1 so that the clearing to 0 on a hit can be seen.
        bolt.live = 1;
        bolt.flags = c.flags;
        // In the first case kinds 1 and 2 would both hit. Kind 1 answers first, so kind 2 must
        // stay unasked and lastAsked is 1.
        EXPECT_EQ(Gizmos_BoltHit(&set, nullptr, &bolt, 0, 0, 0.1f, 0), c.result);
        for (int32_t k = 0; k < kQueryKinds; ++k)
            EXPECT_EQ(g_queryKinds[k].asked, k <= c.lastAsked ? 1 : 0) << k;
        // When no kind was asked, lastAsked is -1 and must not be used as an index.
        if (c.lastAsked >= 0) {
            EXPECT_EQ(g_queryKinds[c.lastAsked].pointCount, c.points);
        }
        // The expected result doubles as a count: one event and one rumble for a hit, none for a
        // miss.
        EXPECT_EQ(QoSeamCalls("Bolt_HitEventCallback"), c.result);
        EXPECT_EQ(Rumble_Record.padCalls, c.result);
        if (c.result) {
            EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(1));
            EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.6f);
            EXPECT_EQ(bolt.live, 0);
        }
    }
}

}  // namespace
