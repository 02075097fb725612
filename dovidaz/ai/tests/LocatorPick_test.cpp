// Choosing a locator from a locator set: free entries only, the range, the
// nearest, farthest and random picks, the claim and its release.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/MoveOrders.h"
#include "dovidaz/ai/tests/navkit.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks how a locator set hands out its entries. Each entry carries a claim word: -1 is free, -2
// is never given out, and a value from 0 up is the index of its claimant. The fixture lays four
// locators along x; a test writes claim words through Claim(), runs a pick and compares the
// returned locator, the creature's script locator and the new claim word. g_claimants backs the
// PickClaimant callback, through which a release learns where a claimant stands now.
AICreature g_claimants[4];

AICreature* PickClaimant(int32_t index) {
    return index >= 0 && index < 4 ? &g_claimants[index] : nullptr;
}

struct LocatorPickTest : ::testing::Test {
    void SetUp() override {
        pools.Take();
        strings.Take();
        for (AICreature& c : g_claimants)
            AICreature_Init(&c);
        set = new AIConvexLocatorSet(&args);
        // Along x at 1, 3, 6 and 10.
        for (const float x : {1.0f, 3.0f, 6.0f, 10.0f}) {
            AIConvexLocator* l = new AIConvexLocator(&args);
            l->SetPosition(GraphPoint(x, 0.0f, 0.0f), false);
            set->AddLocator(l);
            at.push_back(l);
        }
        AICreature_Init(&creature);
        pick.a = GraphPoint(0.0f, 0.0f, 0.0f);
        // The second point lies far beyond the locators: a pick measured from it would find
        // locator 3 nearest, while the tests expect locator 0, the nearest to `a`.
        pick.b = GraphPoint(100.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        // The set and the locators must go before the pools are given back, because their storage
        // comes from there.
        delete set;
        for (AIConvexLocator* l : at)
            delete l;
        strings.Give();
        pools.Give();
    }
    // The claim word of the entry of locator i.
    int32_t& Claim(int32_t i) {
        for (auto* n = set->secondMembers.Head(); n; n = CMList<AILocatorSetEntry>::NodeOf(n->next))
            if (n->value.locator == at[size_t(i)])
                return n->value.word;
        // Lets the function return a reference even when no entry holds the locator; a write to it
        // changes no claim.
        static int32_t none = 0;
        return none;
    }

    GraphPools pools;
    FrameworkStrings strings;
    ObjectCreateArgs args{0, 0};
    AIConvexLocatorSet* set = nullptr;
    std::vector<AIConvexLocator*> at;
    AICreature creature;
    AILocatorPick pick{};
};

TEST_F(LocatorPickTest, NearestAndFarthestAmongFreeEntriesWithinTheRange) {
    struct Case {
        bool farthest;
        float range;
        int32_t taken;   // an entry claimed beforehand, -1 none
        int32_t never;   // an entry never claimable, -1 none
        int32_t chosen;  // -1 none
    };
    // A range of 0 sets no limit, so the locator at 10 can be the farthest. A range of 7 drops it
    // and leaves the one at 6, or the one at 3 once that is claimed. A range of 0.5 reaches none,
    // as the nearest stands at 1.
    const Case cases[] = {
        {false, 0.0f, -1, -1, 0},  {false, 0.0f, 0, -1, 1}, {false, 0.0f, -1, 0, 1},
        {true, 0.0f, -1, -1, 3},   {true, 7.0f, -1, -1, 2}, {true, 7.0f, 2, -1, 1},
        {false, 0.5f, -1, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        for (int32_t i = 0; i < 4; ++i)
            Claim(i) = i == k.taken ? 3 : i == k.never ? -2 : -1;
        creature.script.locator = nullptr;
        pick.range = k.range;
        AIConvexLocator* got = k.farthest
                                   ? AILocatorSet_PickFarthest(set, &creature.script, 2, pick)
                                   : AILocatorSet_PickNearest(set, &creature.script, 2, pick);
        if (k.chosen < 0) {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(creature.script.locator, nullptr);
            continue;
        }
        EXPECT_EQ(got, at[size_t(k.chosen)]);
        EXPECT_EQ(creature.script.locator, static_cast<AILOCATOR*>(at[size_t(k.chosen)]));
        EXPECT_EQ(Claim(k.chosen), 2);
    }
}

TEST_F(LocatorPickTest, ReleasingFreesClaimsWhoseClaimantMovedOn) {
    Claim(0) = 1;  // claimant 1 still stands at locator 0
    Claim(1) = 2;  // claimant 2 has moved on
    Claim(2) = -2;
    g_claimants[1].script.locator = at[0];
    g_claimants[2].script.locator = at[3];
    AILocatorSet_ReleaseClaims(set, PickClaimant);
    EXPECT_EQ(Claim(0), 1);
    EXPECT_EQ(Claim(1), -1);
    EXPECT_EQ(Claim(2), -2);
    // A pick that releases first then finds locator 1 free again.
    Claim(1) = 2;
    pick.release = true;
    pick.claimant = PickClaimant;
    // Locator 0 is nearer but claimant 1 still holds it, so the answer is locator 1, freed within
    // the same pick.
    EXPECT_EQ(AILocatorSet_PickNearest(set, &creature.script, 0, pick), at[1]);
}

TEST_F(LocatorPickTest, RandomPicksOnlyFreeEntriesInRange) {
    Claim(1) = 3;
    pick.range = 7.0f;
    std::set<AIConvexLocator*> seen;
    for (int32_t i = 0; i < 40; ++i) {
        // A pick claims its entry, so both are freed before each draw; otherwise the third draw
        // would find nothing. A null result would enter `seen` too and fail the comparison.
        for (const int32_t free : {0, 2})
            Claim(free) = -1;
        seen.insert(AILocatorSet_PickRandom(set, &creature.script, 0, pick));
    }
    EXPECT_EQ(seen, (std::set<AIConvexLocator*>{at[0], at[2]}));
    Claim(0) = Claim(2) = 1;
    EXPECT_EQ(AILocatorSet_PickRandom(set, &creature.script, 0, pick), nullptr);
}

}  // namespace
