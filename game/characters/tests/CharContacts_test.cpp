// Character contacts: the pair test, the bump response and its clamps, the
// separation at rest, speeds, the awareness table with its budget and
// rotating cursor, and the stepped line-of-sight ray.
#include "game/characters/CharContacts.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameHooks.h"
#include "game/maths/gamemaths.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<int32_t, int32_t>;  // character indices
std::vector<Pair> g_touching;
void CharContactsTest_record(GameObject* a, GameObject* b) {
    g_touching.push_back({a->index, b->index});
}

class CharContactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameMathsResetForTests();
        g_touching.clear();
        for (int32_t i = 0; i < 4; ++i) {
            chars[i] = std::make_unique<GameObject>();
            GameObject& c = *chars[i];
            c.index = i;
            c.radius = 0.5f;
            c.halfHeight = 0.5f;
            c.mass = 1.0f;
            c.collisionHeight = 1.0f;
            c.reachRadius = 5.0f;
            list[i] = &c;
        }
    }
    void TearDown() override {
        GameHooksResetForTests();
        WorldQueryResetForTests();
    }

    GameObject& C(int32_t i) { return *chars[i]; }
    // Places a character (also as its previous position) with a box of its
    // radius around it.
    void Place(int32_t i, float x, float y, float z) {
        C(i).pos = C(i).prevPos = {x, y, z};
        const float r = C(i).radius, h = C(i).halfHeight;
        minima[i] = {x - r, y - h, z - r};
        maxima[i] = {x + r, y + h, z + r};
    }
    void Find(int32_t count) {
        g_touching.clear();
        Chars_FindContacts(count, list, minima, maxima, CharContactsTest_record);
    }

    std::unique_ptr<GameObject> chars[4];
    GameObject* list[4] = {};
    QoVec minima[4] = {}, maxima[4] = {};
};

TEST_F(CharContactsTest, TouchingPairsReachTheCallbackAndOthersLoseTheirContactBits) {
    Place(0, 0, 0, 0);
    Place(1, 0.9f, 0, 0);  // within 1.0 of 0
    Place(2, 5, 0, 0);     // alone
    Place(3, 0, 0, 0.95f);
    for (auto& c : chars)
        c->contactMask = 0xF;
    Find(4);
    EXPECT_EQ(g_touching, (std::vector<Pair>{{1, 0}, {3, 0}}));
    // 2 touches no one; 1 and 3 are 1.31 apart.
    EXPECT_EQ(C(2).contactMask, 0x4u);
    EXPECT_EQ(C(1).contactMask & 0x8, 0u);
    EXPECT_EQ(C(3).contactMask & 0x2, 0u);
    EXPECT_EQ(C(0).contactMask, 0xBu);  // loses 2's bit alone
}

TEST_F(CharContactsTest, ThePairTestScalesTheVerticalDistanceByTheHeights) {
    // Radii 0.5 each; a half height of 1.5 on b scales dy by 1 / 2.
    const struct {
        float bHalfHeight, dy;
        bool touching;
    } cases[] = {
        {0.5f, 0.9f, true},   // no scaling: 0.9 < 1
        {0.5f, 1.1f, false},  // boxes overlap, sphere does not
        {1.5f, 1.9f, true},   // 1.9 / 2 = 0.95
        {1.5f, 2.1f, false},  // 1.05
    };
    for (const auto& k : cases) {
        C(1).halfHeight = k.bHalfHeight;
        Place(0, 0, 0, 0);
        Place(1, 0, k.dy, 0);
        maxima[0].y = maxima[1].y = 10.0f;  // boxes overlap throughout
        minima[0].y = minima[1].y = -10.0f;
        Find(2);
        EXPECT_EQ(g_touching.size(), k.touching ? 1u : 0u) << k.bHalfHeight << " " << k.dy;
    }
    // Apart boxes never touch, however near the positions.
    Place(0, 0, 0, 0);
    Place(1, 0.1f, 0, 0);
    minima[1].x = 0.6f;
    Find(2);
    EXPECT_TRUE(g_touching.empty());
}

TEST_F(CharContactsTest, ExcludedAndLinkedPairsNeverReachTheCallback) {
    Place(0, 0, 0, 0);
    Place(1, 0.1f, 0, 0);
    Place(2, 0, 0, 0.1f);
    C(0).exclusionMask = 0x2;  // names 1 only
    C(0).contactMask = C(1).contactMask = 0x3;
    C(2).linked = &C(0);  // rides 0
    C(2).contactMask = 0x1;
    for (int frame = 0; frame < 2; ++frame) {
        Find(3);
        EXPECT_EQ(g_touching, (std::vector<Pair>{{2, 1}}));
        EXPECT_EQ(C(0).contactMask & 0x2, 0u);
        EXPECT_EQ(C(1).contactMask & 0x1, 0u);
        C(0).contactMask = C(1).contactMask = 0x3;
    }
    EXPECT_EQ(C(2).contactMask, 0x1u);  // a linked pair is left alone
    // Either side's exclusion is enough; a null entry is skipped.
    C(0).exclusionMask = 0;
    C(1).exclusionMask = 0x1;
    list[2] = nullptr;
    Find(3);
    EXPECT_TRUE(g_touching.empty());
}

TEST_F(CharContactsTest, ResultsAndContactBitsOfNewAndContinuingContacts) {
    Place(0, 0, 0, 0);
    Place(1, 0.8f, 0, 0);
    C(0).vel = {1, 0, 0};
    EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpNew);
    EXPECT_EQ(C(0).contactMask, 0x2u);
    EXPECT_EQ(C(1).contactMask, 0x1u);
    EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpContinuing);
    C(0).contactMask = 0;  // either side's bit makes it continuing
    EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpContinuing);
    EXPECT_EQ(C(0).contactMask, 0x2u);
}

// The contact bits come from the characters' indices alone: a bump in each
// of two frames of the contact search is new, then continuing, and parting
// clears it.
std::vector<int32_t> g_bumps;
void CharContactsTest_bump(GameObject* a, GameObject* b) {
    g_bumps.push_back(Chars_BumpResponse(a, b));
}

TEST_F(CharContactsTest, TheSecondFrameOfAContactIsContinuingByIndex) {
    g_bumps.clear();
    C(1).index = 40;
    Place(0, 0, 0, 0);
    Place(1, 0.8f, 0, 0);
    C(0).vel = {1, 0, 0};
    for (int frame = 0; frame < 2; ++frame)
        Chars_FindContacts(2, list, minima, maxima, CharContactsTest_bump);
    EXPECT_EQ(g_bumps, (std::vector<int32_t>{kCharBumpNew, kCharBumpContinuing}));
    EXPECT_EQ(C(0).contactMask, uint64_t(1) << 40);
    EXPECT_EQ(C(1).contactMask, 0x1u);
    Place(1, 5, 0, 0);
    Chars_FindContacts(2, list, minima, maxima, CharContactsTest_bump);
    EXPECT_EQ(C(0).contactMask | C(1).contactMask, 0u);
}

TEST_F(CharContactsTest, ANewContactExchangesTheVelocityAlongTheLine) {
    Place(0, 0, 0, 0);
    Place(1, 0.8f, 0, 0);
    C(0).vel = {2, 0.5f, 1};
    C(1).vel = {-1, 0, 0};
    EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpNew);
    EXPECT_FLOAT_EQ(C(0).vel.x, -1);
    EXPECT_FLOAT_EQ(C(0).vel.z, 1);     // across the line: kept
    EXPECT_FLOAT_EQ(C(0).vel.y, 0.5f);  // vertical: kept
    EXPECT_FLOAT_EQ(C(1).vel.x, 2);
    EXPECT_FLOAT_EQ(C(0).moveVelocity[0], -1);
    EXPECT_FLOAT_EQ(C(0).moveVelocity[1], 1);
    EXPECT_FLOAT_EQ(C(1).moveVelocity[0], 2);

    // Mass shares: a three times heavier a (sa 1.5, sb 0.5).
    C(0).contactMask = C(1).contactMask = 0;
    C(0).mass = 3;
    C(0).vel = {2, 0, 0};
    C(1).vel = {0, 0, 0};
    Chars_BumpResponse(&C(0), &C(1));
    EXPECT_FLOAT_EQ(C(0).vel.x, 1);  // 2 + 0.5 (0 - 2)
    EXPECT_FLOAT_EQ(C(1).vel.x, 3);  // 0 + 1.5 (2 - 0)
}

TEST_F(CharContactsTest, MovingCharactersFromOneSpotGetARandomLineNotNaN) {
    for (bool continuing : {false, true}) {
        Place(0, 1, 0, 1);
        Place(1, 1, 0, 1);
        C(0).contactMask = continuing ? 0x2 : 0;
        C(1).contactMask = 0;
        C(0).vel = {1, 0, 0};
        C(1).vel = {0, 0, 0};
        Chars_BumpResponse(&C(0), &C(1));
        for (float v : {C(0).vel.x, C(0).vel.z, C(1).vel.x, C(1).vel.z})
            EXPECT_TRUE(std::isfinite(v)) << continuing;
        // The horizontal momentum stays (equal masses, nobody anchored).
        EXPECT_NEAR(C(0).vel.x + C(1).vel.x, 1.0f, 1e-5f) << continuing;
        EXPECT_NEAR(C(0).vel.z + C(1).vel.z, 0.0f, 1e-5f) << continuing;
    }
}

TEST_F(CharContactsTest, AnAnchoredCharacterKeepsItsVelocityAndTheOtherTakesTwice) {
    const struct {
        uint32_t flagsA, flagsB;
        float ax, bx;  // after the exchange of a at 2 and b at -1
    } cases[] = {
        {kCharContactAnchored, 0, 2, -1 + 2 * 3},
        {0, kCharContactAnchored, 2 - 2 * 3, -1},
        {kCharContactAnchored, kCharContactAnchored, 2, -1},
    };
    for (const auto& k : cases) {
        Place(0, 0, 0, 0);
        Place(1, 0.8f, 0, 0);
        C(0).contactMask = C(1).contactMask = 0;
        C(0).contactFlags = k.flagsA;
        C(1).contactFlags = k.flagsB;
        C(0).vel = {2, 0, 0};
        C(1).vel = {-1, 0, 0};
        EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpNew);
        EXPECT_FLOAT_EQ(C(0).vel.x, k.ax) << k.flagsA << "/" << k.flagsB;
        EXPECT_FLOAT_EQ(C(1).vel.x, k.bx) << k.flagsA << "/" << k.flagsB;
    }
}

TEST_F(CharContactsTest, AContinuingContactPushesApartAtAClampedSpeed) {
    // The mean horizontal velocity's length clamped to 0.333..0.666, times
    // 1.4285715, along the line from a to b (+x).
    const struct {
        float ax, bx;  // velocities before (mean (ax + bx) / 2)
        float push;
    } cases[] = {
        {0.1f, 0.1f, 0.333f * kCharPushFactor},   // below the minimum
        {0.5f, 0.5f, 0.5f * kCharPushFactor},     // within
        {3.0f, 1.0f, 0.666f * kCharPushFactor},   // above the maximum
        {1.0f, -1.0f, 0.333f * kCharPushFactor},  // opposed: a zero mean
    };
    for (const auto& k : cases) {
        Place(0, 0, 0, 0);
        Place(1, 0.8f, 0, 0);
        C(0).contactMask = 0x2;
        C(0).vel = {k.ax, 0, 0};
        C(1).vel = {k.bx, 0, 0};
        EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpContinuing);
        const float mean = (k.ax + k.bx) / 2;
        EXPECT_NEAR(C(0).vel.x, mean - k.push, 1e-5f) << k.ax << " " << k.bx;
        EXPECT_NEAR(C(1).vel.x, mean + k.push, 1e-5f) << k.ax << " " << k.bx;
    }
    // An anchored b: a takes twice the push, b keeps its velocity.
    C(0).vel = {0.5f, 0, 0};
    C(1).vel = {0.5f, 0, 0};
    C(1).contactFlags = kCharContactAnchored;
    Chars_BumpResponse(&C(0), &C(1));
    EXPECT_NEAR(C(0).vel.x, 0.5f - 2 * 0.5f * kCharPushFactor, 1e-5f);
    EXPECT_EQ(C(1).vel.x, 0.5f);
    // A ghost takes no continuing response.
    C(1).contactFlags = kCharContactGhost;
    C(0).vel = {0.5f, 0, 0};
    C(1).vel = {0.25f, 0, 0};
    EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpContinuing);
    EXPECT_EQ(C(0).vel.x, 0.5f);
    EXPECT_EQ(C(1).vel.x, 0.25f);
}

TEST_F(CharContactsTest, RestingCharactersOnTheSameSpotArePushedApartAtSpeedTwo) {
    for (bool continuing : {false, true}) {
        Place(0, 1, 0, 1);
        Place(1, 1, 0, 1);
        C(0).vel = C(1).vel = {0, 0, 0};
        C(0).contactMask = continuing ? 0x2 : 0;
        C(1).contactMask = 0;
        EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)),
                  continuing ? kCharBumpContinuing : kCharBumpNew);
        const QoVec& a = C(0).vel;
        const QoVec& b = C(1).vel;
        EXPECT_NEAR(std::hypot(a.x, a.z), 2.0f, 1e-5f);
        EXPECT_NEAR(std::hypot(b.x, b.z), 2.0f, 1e-5f);
        EXPECT_FLOAT_EQ(a.x, -b.x);  // opposite directions
        EXPECT_FLOAT_EQ(a.z, -b.z);
        EXPECT_FLOAT_EQ(C(1).moveVelocity[0], b.x);
    }
}

TEST_F(CharContactsTest, SeparatingAtRestMovesOnlyTheFreeOneWhenTheOtherIsAnchored) {
    const struct {
        uint32_t flagsA, flagsB;
        float speedA, speedB;
    } cases[] = {
        {0, 0, 2, 2},
        {0, kCharContactAnchored, 4, 0},
        {kCharContactAnchored, 0, 0, 4},
        {kCharContactAnchored, kCharContactAnchored, 0, 0},
    };
    for (const auto& k : cases) {
        C(0).vel = C(1).vel = {0, 0, 0};
        C(0).contactFlags = k.flagsA;
        C(1).contactFlags = k.flagsB;
        Chars_SeparateAtRest(&C(0), &C(1));
        EXPECT_NEAR(std::hypot(C(0).vel.x, C(0).vel.z), k.speedA, 1e-5f);
        EXPECT_NEAR(std::hypot(C(1).vel.x, C(1).vel.z), k.speedB, 1e-5f);
    }
}

TEST_F(CharContactsTest, ASoftPushEasesThroughTheHookAndNeedsIt) {
    Place(0, 0, 0, 0);
    Place(1, 0.8f, 0, 0);
    AnimHook_Lerp = nullptr;
    C(0).contactFlags = kCharContactSoftPush;
    C(1).vel = {0, 0, 0};
    EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpNew);
    EXPECT_EQ(C(1).vel.x, 0.0f);  // no easing hook: no push

    AnimHook_Lerp = [](float from, float to, float rate) { return from + (to - from) * rate / 20; };
    C(2).contactFlags = kCharContactBumpImmune;
    Place(2, -0.8f, 0, 0);
    EXPECT_EQ(Chars_BumpResponse(&C(0), &C(1)), kCharBumpContinuing);
    EXPECT_FLOAT_EQ(C(1).vel.x, 0.75f);  // halfway to +1.5
    EXPECT_FLOAT_EQ(C(0).vel.x, -0.75f);
    EXPECT_FLOAT_EQ(C(1).moveVelocity[0], 0.75f);
    // b lies at -x; a bump-immune b is left alone.
    C(0).vel = {0, 0, 0};
    Chars_BumpResponse(&C(0), &C(2));
    EXPECT_FLOAT_EQ(C(0).vel.x, 0.75f);
    EXPECT_EQ(C(2).vel.x, 0.0f);
}

TEST_F(CharContactsTest, SpeedsFromTheVelocity) {
    const struct {
        QoVec v;
        float horizontal, total;
    } cases[] = {
        {{3, 0, 4}, 5, 5},
        {{0, -2, 0}, 0, 2},
        {{3, 12, 4}, 5, 13},
        {{0, 0, 0}, 0, 0},
    };
    for (const auto& k : cases) {
        C(0).vel = k.v;
        Char_UpdateSpeeds(&C(0));
        EXPECT_FLOAT_EQ(C(0).speedXZ, k.horizontal);
        EXPECT_FLOAT_EQ(C(0).speed, k.total);
    }
}

// ---------------------------------------------------------------------------
// Awareness

struct AwarenessLog {
    std::vector<int32_t> begun;
    std::vector<std::pair<int32_t, int32_t>> changed;  // {index, on}
    int32_t ended = 0;
};

class CharAwarenessTest : public CharContactsTest {
protected:
    void SetUp() override {
        CharContactsTest::SetUp();
        listener.begin = [](void* user, GameObject* t) {
            static_cast<AwarenessLog*>(user)->begun.push_back(t->index);
        };
        listener.changed = [](void* user, GameObject* c, int32_t on) {
            static_cast<AwarenessLog*>(user)->changed.push_back({c->index, on});
        };
        listener.end = [](void* user, GameObject*) { ++static_cast<AwarenessLog*>(user)->ended; };
        listener.user = &log;
        table.listener = &listener;
        table.noSight = 1;
        for (int32_t i = 0; i < 4; ++i)
            Place(i, float(i), 0, 0);
    }
    bool Aware(int32_t viewer, int32_t other) { return (table.masks[viewer] >> other) & 1; }
    void Update(int32_t budget, std::vector<GameObject*> seekers, std::vector<GameObject*> targets,
                float step = 0) {
        Chars_UpdateAwareness(&table, budget, int32_t(seekers.size()), seekers.data(),
                              int32_t(targets.size()), targets.data(), step);
    }

    CharAwarenessTable table = {};
    CharAwarenessListener listener = {};
    AwarenessLog log;
};

TEST_F(CharAwarenessTest, ABudgetOfOneAdvancesExactlyOnePair) {
    std::vector<GameObject*> seekers = {&C(0), &C(1)};
    std::vector<GameObject*> targets = {&C(2), &C(3)};
    const std::vector<Pair> expected = {{0, 2}, {0, 3}, {1, 2}, {1, 3}, {0, 2}};
    for (const Pair& p : expected) {
        log.begun.clear();
        Update(1, seekers, targets);
        EXPECT_EQ(log.begun, (std::vector<int32_t>{p.second}));
        EXPECT_TRUE(Aware(p.first, p.second));
    }
    EXPECT_EQ(log.ended, 5);
    // A budget above the pairs stops where it started: each pair once.
    log.begun.clear();
    Update(10, seekers, targets);
    EXPECT_EQ(log.begun, (std::vector<int32_t>{3, 2, 3, 2}));
}

TEST_F(CharAwarenessTest, EmptyEntriesSelfPairsAndAPastEndCursorAreSkipped) {
    table.seeker = 7;  // past the end: wraps to the first seeker
    table.target = 9;
    Update(2, {&C(0), nullptr}, {&C(0), nullptr, &C(1)});
    EXPECT_EQ(log.begun, (std::vector<int32_t>{1}));  // 0 with itself is no pair
    EXPECT_EQ(table.seeker, 0);                       // came back round to where it started
    EXPECT_EQ(table.target, 0);
    Update(0, {&C(0)}, {&C(1)});
    Update(1, {}, {&C(1)});
    EXPECT_EQ(log.begun.size(), 1u);
}

TEST_F(CharAwarenessTest, PerceptionByReachHeightAndFlags) {
    const struct {
        float distance, dy;
        float seekerReach, targetReach;
        uint32_t seekerFlags, targetFlags;
        bool seekerSees, targetSees;
    } cases[] = {
        {3, 0, 5, 5, 0, 0, true, true},
        {3, 0, 5, 1, 0, 0, true, false},   // the target's reach falls short
        {6, 0, 5, 5, 0, 0, false, false},  // 6 >= 5 + 0.5
        {6, 0, 5, 5, 0, kCharContactAlwaysAware, true, false},
        {3, 2, 5, 5, 0, 0, false, false},    // seeker 2 above: outside both bands
        {3, 1.2f, 5, 5, 0, 0, true, false},  // within the target's height + 0.5 only
    };
    for (const auto& k : cases) {
        table = {};
        table.noSight = 1;
        Place(0, 0, k.dy, 0);
        Place(1, k.distance, 0, 0);
        C(0).reachRadius = k.seekerReach;
        C(1).reachRadius = k.targetReach;
        C(0).contactFlags = k.seekerFlags;
        C(1).contactFlags = k.targetFlags;
        Update(1, {&C(0)}, {&C(1)});
        EXPECT_EQ(Aware(0, 1), k.seekerSees) << k.distance << " " << k.dy;
        EXPECT_EQ(Aware(1, 0), k.targetSees) << k.distance << " " << k.dy;
    }
}

TEST_F(CharAwarenessTest, ListenersHearChangesAndLosingEachOtherClearsBoth) {
    C(0).contactFlags = kCharContactListener;
    Place(0, 0, 0, 0);
    Place(1, 3, 0, 0);
    Update(1, {&C(0)}, {&C(1)});
    Update(1, {&C(0)}, {&C(1)});  // no change: nothing to hear
    EXPECT_EQ(log.changed, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    Place(1, 30, 0, 0);
    log.begun.clear();
    Update(1, {&C(0)}, {&C(1)});
    EXPECT_FALSE(Aware(0, 1));
    EXPECT_FALSE(Aware(1, 0));
    EXPECT_TRUE(log.begun.empty());  // neither perceives: no update told
    EXPECT_EQ(log.changed, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 0}}));
}

TEST_F(CharAwarenessTest, SightSharedKeepsWhatItPerceivedOnDistanceAlone) {
    Place(0, 0, 0, 0);
    Place(1, 3, 0, 0);
    C(0).contactFlags = kCharContactSightShared;
    Update(1, {&C(0)}, {&C(1)});
    ASSERT_TRUE(Aware(0, 1));
    Place(0, 0, 4, 0);   // far above the band, still within reach
    table.masks[1] = 0;  // the target had not perceived the seeker
    Update(1, {&C(0)}, {&C(1)});
    EXPECT_TRUE(Aware(0, 1));
    EXPECT_FALSE(Aware(1, 0));
}

// A wall between x = 1 and 2 for the line-of-sight tests.
struct CharSightTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        WorldQueryResetForTests();
        GameMathsResetForTests();
        world = NewWorld();
        ASSERT_TRUE(world->AddEntity(StaticBox({0.5f, 0.5f, 0.5f, 0.0f}, Pose(1.5f, 0, 0))));
        World_SetCollisionScene(nullptr, world);
    }
    void TearDown() override {
        WorldQueryResetForTests();
        WorldTest::TearDown();
    }
    PholmWorld* world = nullptr;
};

TEST_F(CharSightTest, TheRayIsCastInPiecesOfTheStep) {
    World_SetPhysicsWorld(nullptr);  // nothing to hit: count the casts
    const QoVec start = {0, 0, 10};
    const struct {
        QoVec vector;
        float step;
        uint32_t casts;
    } cases[] = {
        {{10, 0, 0}, 3, 4},                      // 3 + 3 + 3 + 1
        {{9, 0, 0}, 3, 3},   {{2, 0, 0}, 3, 1},  // shorter than the step
        {{50, 0, 0}, 0, 1},                      // no step: one ray, however long
        {{0, 150, 0}, 3, 0},                     // longer than the maximum: no cast
    };
    for (const auto& k : cases) {
        QoVec v = k.vector;
        const uint32_t before = WorldRayCast_GetCount();
        EXPECT_EQ(Chars_SweepRay(&start, 0xFFFF, &v, 100, k.step), kWorldRayMiss);
        EXPECT_EQ(WorldRayCast_GetCount() - before, k.casts) << k.vector.x << " " << k.step;
        EXPECT_EQ(v.x, k.vector.x);  // a miss leaves the vector
    }
}

TEST_F(CharSightTest, AHitStopsTheSweepAndGivesTheWayTravelled) {
    const QoVec start = {-2, 0, 0};
    QoVec v = {6, 0, 0};
    const uint32_t before = WorldRayCast_GetCount();
    EXPECT_NE(Chars_SweepRay(&start, 0xFFFF, &v, 100, 2), kWorldRayMiss);
    EXPECT_EQ(WorldRayCast_GetCount() - before, 2u);  // -2..0 misses, 0..2 hits
    EXPECT_NEAR(v.x, 3.0f, 1e-3f);                    // from -2 to the wall's face at 1
    EXPECT_EQ(v.y, 0.0f);
}

TEST_F(CharSightTest, ABlockedLineKeepsOnlyWhatASightSharedCharacterPerceived) {
    GameObject seeker{}, target{};
    seeker.index = 0;
    target.index = 1;
    for (GameObject* c : {&seeker, &target}) {
        c->radius = c->halfHeight = 0.5f;
        c->collisionHeight = 1.0f;
        c->reachRadius = 10.0f;
    }
    seeker.pos = {4, 0, 0};
    target.pos = {-1.5f, 0, 0};  // the wall lies between
    CharAwarenessTable table = {};
    GameObject* seekers[] = {&seeker};
    GameObject* targets[] = {&target};
    table.masks[0] = 0x2;  // both perceived each other before
    table.masks[1] = 0x1;
    seeker.contactFlags = kCharContactSightShared;
    Chars_UpdateAwareness(&table, 1, 1, seekers, 1, targets, 2);
    EXPECT_EQ(table.masks[0], 0x2u);  // kept
    EXPECT_EQ(table.masks[1], 0x0u);  // lost

    // A clear line (no sight needed) sets what each perceives.
    target.contactFlags = kCharContactNoSightNeeded;
    Chars_UpdateAwareness(&table, 1, 1, seekers, 1, targets, 2);
    EXPECT_EQ(table.masks[1], 0x1u);
}

}  // namespace
