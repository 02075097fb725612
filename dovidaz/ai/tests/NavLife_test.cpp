// The AI manager's own life: its frame update, its events and level entry
// (with the respawn grid), the objects it makes for routes, movers and
// behaviours, what its end frees, and the level thing manager that makes it.
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/Decals.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Effects/PostEffects.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/NavSteer.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/navkit.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct NavLifeTest : GraphTest {
    // The braces zero each field that is not set below, so a test that passes only a time step
    // gets an unpaused frame. The mask with all bits set and the manager id of -1 are the same
    // values the level test at the end puts in its event data.
    ThingUpdateData Frame(float dt, int32_t pause = 0) {
        ThingUpdateData d{};
        d.channelMask = 0xFFFFFFFFu;
        d.managerId = -1;
        d.frameTime = dt;
        d.pause = pause;
        return d;
    }
    // Calls the manager's update directly, with no thing manager between, so the clock moves by
    // exactly the given step. Most tests use steps such as 0.5, 0.25 or 0.125, which a float holds
    // exactly, and can therefore compare clock values and costs with plain equality.
    void Step(AIManager& m, float dt, int32_t pause = 0) {
        ThingUpdateData d = Frame(dt, pause);
        m.Update(0, &d);
    }
};

// Two unit squares side by side, joined both ways, in a graph of the
// manager.
struct NavLifePair {
    // The graph is handed to the manager, which frees it at its own end, so this struct holds
    // borrowed pointers and has no destructor. Both edges start at a cost of 2.0. The cost checks
    // in the tests build on that number: a penalty of 3.0 reads as 5.0, and its end as 2.0 again.
    explicit NavLifePair(AIManager& m) {
        graph = new ConvexGraph;
        m.AddGraph(graph);
        a = GraphSquare(graph, 0, 0, 1);
        b = GraphSquare(graph, 1, 0, 1);
        ab = a->LinkTo(b, 2.0f);
        ba = b->LinkTo(a, 2.0f);
    }
    ConvexGraph* graph;
    ConvexNode* a;
    ConvexNode* b;
    ConvexEdge* ab;
    ConvexEdge* ba;
};

// A behaviour and an edge group that count what the update asks of them.
struct NavLifeTicker : AIBehaviour {
    // The second parameter is accepted and ignored. The log belongs to the test, and several
    // tickers may share one: its length then counts the ticks of all of them, and its values show
    // the step each was given.
    NavLifeTicker(AIManager* m, void*, std::vector<float>* log) : AIBehaviour(m, 2), ticks(log) {}
    bool Steer(AICreature*, AISys*) override { return true; }
    void Tick(const float* dt) override { ticks->push_back(*dt); }
    const char* GetName() const override { return "ticker"; }
    std::vector<float>* ticks;
};

// The counter lives in the test and not in the group, because the group goes to the manager's list
// and is freed from there.
struct NavLifeGroup : Game_ConvexEdgePtrList {
    explicit NavLifeGroup(int32_t* count) : updates(count) {}
    void Update() override { ++*updates; }
    int32_t* updates;
};

// The position is read from a plain member at each call, so a test moves the object by writing to
// it between two updates. There is no destructor here: whatever happens when a rider goes away
// comes from its base.
struct NavLifeRider : ConvexNodeOwner {
    void GetPosition(VuVec* out) override { *out = at; }
    Geom* GetShape() override { return nullptr; }
    VuVec at = GraphPoint(0, 0, 0);
};

// The six paused frames of 1.0 are chosen to outlast each limit in play: the penalty would end
// after 0.5, and a stalled search would be dropped on the fifth update. If the pause let through
// any one of these steps, a check below would fail.
TEST_F(NavLifeTest, PausedFrameChangesNothing) {
    NavScene scene;
    AIManager& m = scene.manager;
    NavLifePair g(m);
    m.AddEdgePenalty(g.ab, 0.5f, 3.0f);
    std::vector<float> ticks;
    m.behaviours.InsertAfter(new NavLifeTicker(&m, nullptr, &ticks), nullptr);
    // The owner serves as an identity here, so the address of the log will do for one.
    g.graph->search.owner = &ticks;
    g.graph->search.inProgress = 1;

    for (int32_t i = 0; i < 6; ++i)
        Step(m, 1.0f, 1);
    EXPECT_EQ(m.clock, 0.0f);
    EXPECT_EQ(m.edgePenalties.GetCount(), 1);
    EXPECT_EQ(g.ab->cost, 5.0f);
    EXPECT_TRUE(ticks.empty());
    EXPECT_EQ(g.graph->search.idlePasses, 0);
    EXPECT_EQ(g.graph->search.owner, &ticks);

    // The clock reads 0.25 and not 6.25, so paused time is lost and not saved up for the next
    // running frame. The ticker likewise gets one tick with this frame's step.
    Step(m, 0.25f);
    EXPECT_EQ(m.clock, 0.25f);
    EXPECT_EQ(ticks, std::vector<float>{0.25f});
}

TEST_F(NavLifeTest, PenaltiesEndStrictlyAfterTheirExpiry) {
    NavScene scene;
    AIManager& m = scene.manager;
    NavLifePair g(m);
    m.clock = 1.0f;
    // Each penalty is added to the edge's cost at once, and penalties on one edge add up: 2 + 3 +
    // 4 gives 9 on the first edge and 2 + 1 gives 3 on the second.
    m.AddEdgePenalty(g.ab, 1.0f, 3.0f);  // expires at 2.0
    m.AddEdgePenalty(g.ba, 0.5f, 1.0f);  // at 1.5
    m.AddEdgePenalty(g.ab, 0.5f, 4.0f);  // at 1.5, on the same edge
    // A null edge is accepted but makes no entry, which is why four calls leave a count of three.
    m.AddEdgePenalty(nullptr, 0.5f, 4.0f);
    EXPECT_EQ(m.edgePenalties.GetCount(), 3);
    EXPECT_EQ(g.ab->cost, 9.0f);
    EXPECT_EQ(g.ba->cost, 3.0f);

    Step(m, 0.5f);  // clock 1.5: equal to two expiries, below none
    EXPECT_EQ(m.edgePenalties.GetCount(), 3);
    Step(m, 0.25f);  // 1.75: both entries of 1.5 go, wherever they stand
    EXPECT_EQ(m.edgePenalties.GetCount(), 1);
    // An expiring entry takes back its own amount and does not reset the cost: 9 - 4 leaves 5,
    // because the penalty of 3.0 on the same edge is still running.
    EXPECT_EQ(g.ab->cost, 5.0f);
    EXPECT_EQ(g.ba->cost, 2.0f);
    Step(m, 0.25f);  // 2.0
    EXPECT_EQ(m.edgePenalties.GetCount(), 1);
    // The clock is now 2.125, the first value above the expiry of 2.0, so the last entry goes and
    // the edge is back at its starting cost.
    Step(m, 0.125f);
    EXPECT_EQ(m.edgePenalties.GetCount(), 0);
    EXPECT_EQ(g.ab->cost, 2.0f);
}

// Level entry again drops the run-time links: a penalty on one of them
// ends without touching it, here and in the manager's end.
TEST_F(NavLifeTest, APenaltyOutlivesItsDeletedEdge) {
    NavScene scene;
    AIManager& m = scene.manager;
    NavLifePair g(m);
    m.initialised = 1;
    // The two links test two moments. The penalty of 1 second expires in the update below, after
    // its link is gone; the one of 100 seconds is still listed when the scene is destroyed, so the
    // manager's end has to cope with it.
    for (float seconds : {1.0f, 100.0f}) {
        ConvexLink* link = new ConvexLink(g.a);
        link->SetDestination(g.b);
        m.AddEdgePenalty(link, seconds, 3.0f);
    }
    // This edge was not made at run time and survives the entry, so its penalty must still be
    // given back as usual: 5.0 returns to 2.0.
    m.AddEdgePenalty(g.ab, 1.0f, 3.0f);
    EXPECT_EQ(m.OnEvent(kAIEventEnterAgain, nullptr), 1);
    EXPECT_EQ(g.a->edges.GetCount(), 1);
    Step(m, 2.0f);
    // The clock stands at 2.0, past both expiries of 1.0. What remains is the long penalty, whose
    // edge no longer exists.
    EXPECT_EQ(m.edgePenalties.GetCount(), 1);
    EXPECT_EQ(g.ab->cost, 2.0f);
}

TEST_F(NavLifeTest, AStalledSearchIsDroppedWhenItsCounterReachesFive) {
    NavScene scene;
    AIManager& m = scene.manager;
    // Three graphs cover the combinations: one search with an owner and running, one running
    // without an owner, and one with an owner but not running. The counter rises where there is an
    // owner, whether or not the search runs.
    NavLifePair owned(m), ownerless(m), idle(m);
    int32_t creature = 0;
    owned.graph->search.owner = &creature;
    owned.graph->search.inProgress = 1;
    ownerless.graph->search.inProgress = 1;
    // Owned but not running (reset under its owner): a stale claim.
    idle.graph->search.owner = &creature;

    for (int32_t i = 1; i <= 4; ++i) {
        Step(m, 0.1f);
        EXPECT_EQ(owned.graph->search.idlePasses, i);
        EXPECT_EQ(idle.graph->search.idlePasses, i);
    }
    EXPECT_EQ(owned.graph->search.owner, &creature);
    EXPECT_EQ(owned.graph->search.inProgress, 1);
    EXPECT_EQ(idle.graph->search.owner, &creature);
    // Writing zero stands in for the owner running its search. From here the two counters are out
    // of step: in the next update the idle one goes from 4 to 5 and is dropped, while this one
    // goes from 0 to 1.
    owned.graph->search.idlePasses = 0;  // the owner ran it: four more updates
    Step(m, 0.1f);
    EXPECT_EQ(idle.graph->search.owner, nullptr);
    EXPECT_EQ(idle.graph->search.idlePasses, 0);
    for (int32_t i = 0; i < 3; ++i)
        Step(m, 0.1f);
    EXPECT_EQ(owned.graph->search.owner, &creature);
    // The same address owned two searches, and one claim has just been dropped. The answer stays
    // true while a single graph still names it as owner, and turns false below when the second
    // claim goes.
    EXPECT_TRUE(m.IsSearchOwner(&creature));
    Step(m, 0.1f);
    EXPECT_EQ(owned.graph->search.owner, nullptr);
    EXPECT_EQ(owned.graph->search.inProgress, 0);
    EXPECT_EQ(owned.graph->search.idlePasses, 0);
    EXPECT_FALSE(m.IsSearchOwner(&creature));

    // Including these six, the search without an owner has seen fifteen updates, and its counter
    // is still 0. Nobody claims it, so there is no stale claim to drop and it stays in progress.
    for (int32_t i = 0; i < 6; ++i)
        Step(m, 0.1f);
    EXPECT_EQ(ownerless.graph->search.idlePasses, 0);
    EXPECT_EQ(ownerless.graph->search.inProgress, 1);
    EXPECT_EQ(idle.graph->search.idlePasses, 0);
    EXPECT_EQ(idle.graph->search.owner, nullptr);
}

TEST_F(NavLifeTest, UpdateTicksBehavioursUpdatesGroupsAndMovesRidingLocators) {
    NavScene scene;
    AIManager& m = scene.manager;
    std::vector<float> ticks;
    int32_t groupUpdates = 0;
    // Both tickers write to one log, so two equal entries after a single update mean that each was
    // ticked once with the frame's own step.
    m.behaviours.InsertAfter(new NavLifeTicker(&m, nullptr, &ticks), nullptr);
    m.behaviours.InsertAfter(new NavLifeTicker(&m, nullptr, &ticks), nullptr);
    m.edgeGroups.InsertAfter(new NavLifeGroup(&groupUpdates), nullptr);
    NavLifeRider lift;
    lift.at = GraphPoint(4, 2, -3);
    AIConvexLocator* riding = new AIConvexLocator;
    riding->movingOwner = &lift;
    AIConvexLocator* still = new AIConvexLocator;
    // Without a moving owner a locator must stay where it was put, and a position other than zero
    // makes an unwanted write visible.
    still->position = {1, 1, 1};
    m.locators.InsertAfter(riding, nullptr);
    m.locators.InsertAfter(still, nullptr);

    Step(m, 0.5f);
    EXPECT_EQ(ticks, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(groupUpdates, 1);
    EXPECT_EQ(riding->position.x, 4.0f);
    EXPECT_EQ(riding->position.y, 2.0f);
    EXPECT_EQ(riding->position.z, -3.0f);
    EXPECT_EQ(still->position.x, 1.0f);
    // The rider is declared after the scene and so is destroyed before it, while the locator lives
    // on in the manager's list. The link is cut here so that the locator does not name an owner
    // that is gone.
    riding->movingOwner = nullptr;
}

// An owner that goes away while a locator follows it: the locator stops
// following (and keeps its last place), so the next update asks nothing of
// the gone owner; a locator following another owner goes on following it.
// The dynamic node it carried stays, without owner and inactive, so that
// its centre and ray tests ask nothing of it either.
TEST_F(NavLifeTest, ALocatorForgetsTheMovingOwnerThatWentAway) {
    NavScene scene;
    AIManager& m = scene.manager;
    // The pair is needed for its graph: the dynamic nodes asked for below are put into one.
    NavLifePair pair(m);
    // This rider is on the heap so that the test can end it between two updates. The second one
    // lives to the end and serves as the control.
    auto lift = std::make_unique<NavLifeRider>();
    lift->at = GraphPoint(4, 2, -3);
    NavLifeRider cart;
    cart.at = GraphPoint(-1, 0, 5);
    AIConvexLocator* riding = new AIConvexLocator;
    riding->movingOwner = lift.get();
    AIConvexLocator* following = new AIConvexLocator;
    following->movingOwner = &cart;
    m.locators.InsertAfter(riding, nullptr);
    m.locators.InsertAfter(following, nullptr);
    Step(m, 0.5f);
    EXPECT_EQ(riding->position.x, 4.0f);
    ConvexDynamicNode* carried = m.GetDynamicNodeFor(lift.get());
    ASSERT_NE(carried, nullptr);
    ConvexDynamicNode* other = m.GetDynamicNodeFor(&cart);
    ASSERT_NE(other, nullptr);

    // Destroying the object is the one action taken here. The test does not tell the manager, so
    // the checks that follow show that an owner's end by itself clears the node's owner, its
    // active bit and the locator's link.
    lift.reset();
    EXPECT_EQ(carried->owner, nullptr);
    EXPECT_FALSE(carried->dynamicFlags & ConvexDynamicNode::kActive);
    EXPECT_TRUE(pair.graph->HasNode(carried));
    VuVec centre;
    carried->GetCentre(&centre);  // on a freed owner: a use after free
    EXPECT_EQ(other->owner, &cart);
    EXPECT_TRUE(other->dynamicFlags & ConvexDynamicNode::kActive);
    EXPECT_EQ(riding->movingOwner, nullptr);
    EXPECT_EQ(following->movingOwner, &cart);
    // The surviving owner moves before the next update, so a locator that had wrongly stopped
    // following it would still read -1 where -2 is expected.
    cart.at = GraphPoint(-2, 0, 6);
    Step(m, 0.5f);  // on a freed owner this read would be a use after free
    EXPECT_EQ(riding->position.x, 4.0f);
    EXPECT_EQ(riding->position.z, -3.0f);
    EXPECT_EQ(following->position.x, -2.0f);
    following->movingOwner = nullptr;
}

TEST_F(NavLifeTest, PathCachesAgeWhileUnusedAndFreeTheirRecords) {
    NavScene scene;
    AIManager& m = scene.manager;
    NavLifePair g(m);
    AIPathCacheEntry* path = new AIPathCacheEntry;
    // A route ages while it has no users, and the user's own time runs separately. With steps of
    // 0.3 the user goes from 0.5 to 0.2 and then below zero, and until then the route keeps its
    // full 1.0.
    path->holdTime = path->timeLeft = 1.0f;
    path->items.AddTail(g.ab);
    path->items.AddTail(g.ba);
    AIPathCacheUser* user = new AIPathCacheUser;
    user->timeLeft = 0.5f;
    path->users.InsertAfter(user, nullptr);
    m.pathCache.routes.InsertAfter(path, nullptr);
    AIPathCacheFailure* failure = new AIPathCacheFailure;
    failure->holdTime = failure->timeLeft = 0.25f;
    m.pathCache.failures.InsertAfter(failure, nullptr);

    Step(m, 0.3f);  // held: full time; the user 0.2; the failure -0.05
    EXPECT_EQ(m.pathCache.routes.GetCount(), 1);
    EXPECT_EQ(path->timeLeft, 1.0f);
    EXPECT_EQ(path->users.GetCount(), 1);
    EXPECT_EQ(m.pathCache.failures.GetCount(), 0);
    Step(m, 0.3f);  // still held at the start of the frame; the user goes
    EXPECT_EQ(path->timeLeft, 1.0f);
    EXPECT_EQ(path->users.GetCount(), 0);
    // The route is free of users now, and steps of 0.5 take it from 1.0 to 0.5 and then to 0. It
    // is kept at exactly 0, as removal needs a value below zero; the third step brings it to -0.5.
    Step(m, 0.5f);
    Step(m, 0.5f);
    EXPECT_EQ(m.pathCache.routes.GetCount(), 1);  // exactly 0 left
    Step(m, 0.5f);
    EXPECT_EQ(m.pathCache.routes.GetCount(), 0);
    EXPECT_EQ(g.ab->cost, 2.0f);  // the edges themselves stay
}

TEST_F(NavLifeTest, BehavioursByKind) {
    NavScene scene;
    AIManager& m = scene.manager;
    AICreature character, other;
    AICreature_Init(&character);
    AICreature_Init(&other);
    const struct {
        int32_t kind;
        const char* name;
    } kinds[] = {{kAIBehaviourPathToTarget, "Path To Target"},
                 {kAIBehaviourDirectToTarget, "Direct To Target"},
                 {kAIBehaviourWander, "Wander"},
                 {kAIBehaviourCircleTarget, "Circle Target"},
                 {kAIBehaviourRetreat, "Retreat"}};
    // This behaviour of another creature is made first and so heads the list. It must survive each
    // change made for the first creature, which is why the counts below are 2 while that one has a
    // behaviour and 1 when it has none.
    AIBehaviour* others = m.SetBehaviour(&other, kAIBehaviourWander);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        AIBehaviour* b = m.SetBehaviour(&character, k.kind);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->GetName(), k.name);
        EXPECT_EQ(b->kind, k.kind);
        EXPECT_EQ(character.behaviour, b);
        EXPECT_EQ(b->manager, &m);
        // Asking for the current kind returns the same object, so whatever state it holds is not
        // lost. Asking for a different kind removes the old object, as the count of 2 on each pass
        // shows, and puts the new one at the tail.
        EXPECT_EQ(m.SetBehaviour(&character, k.kind), b);  // the same kind stays
        EXPECT_EQ(m.behaviours.GetCount(), 2);
        EXPECT_EQ(m.behaviours.Tail(), b);
    }
    // A kind that does not exist is not ignored: the creature's old behaviour is removed first and
    // null is returned. A caller that passes a wrong number therefore leaves the creature without
    // a behaviour.
    EXPECT_EQ(m.SetBehaviour(&character, 7), nullptr);  // no such kind: none left
    EXPECT_EQ(m.behaviours.GetCount(), 1);
    EXPECT_EQ(m.behaviours.Head(), others);
    EXPECT_EQ(m.SetBehaviour(&character, 1), nullptr);
    EXPECT_EQ(m.SetBehaviour(&character, 0), nullptr);
    EXPECT_EQ(m.ReplaceBehaviour(nullptr, 7), nullptr);
    EXPECT_EQ(m.behaviours.GetCount(), 1);
}

TEST_F(NavLifeTest, RoutesMoversAndZoneDisplay) {
    NavScene scene;
    AIManager& m = scene.manager;
    AIRoute* r = m.NewRoute();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->manager, &m);
    EXPECT_EQ(m.routes.Tail(), r);
    // These values and the blob are set so that the reset has something to clear. The route itself
    // stays in the manager's list and keeps its manager.
    r->stateFlags = 3;
    r->searchPending = 1;
    r->blobs.InsertAfter(new AIBlob(nullptr, 1.0f, 2.0f, 3.0f, 0.5f), nullptr);
    EXPECT_EQ(m.OnEvent(kAIEventRouteReset, nullptr), 1);
    EXPECT_EQ(r->stateFlags, 0u);
    EXPECT_EQ(r->searchPending, 0);
    EXPECT_TRUE(r->IsEmpty());

    AIMover* a = m.NewMover();
    AIMover* b = m.NewMover();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->manager, &m);
    EXPECT_EQ(m.movers.GetCount(), 2);
    // Freeing takes the address of the caller's pointer and sets that pointer to null. That makes
    // the second call with the same variable harmless, and a null address is accepted too; neither
    // changes the count.
    m.FreeMover(&a);
    EXPECT_EQ(a, nullptr);
    m.FreeMover(&a);
    m.FreeMover(nullptr);
    EXPECT_EQ(m.movers.GetCount(), 1);
    EXPECT_EQ(m.movers.Head()->value, b);

    // The display lasts one second on the manager's clock: shown at 7.0, it expires at 8.0. The
    // word is stored as it was given.
    m.clock = 7.0f;
    m.ShowCreatureZones(0x30);
    EXPECT_EQ(m.zoneDisplayWord, 0x30u);
    EXPECT_EQ(m.zoneDisplayExpiry, 8.0f);
}

TEST_F(NavLifeTest, LevelEntryRunsOnceUntilForced) {
    NavScene scene;
    AIManager& m = scene.manager;
    AISys sys;
    // Attaching sets the pointers on both sides. The read flag is 0 here, with a manager whose
    // game data flag is 0; the end of the test shows the two cases that give 1, no manager and a
    // manager with that flag set.
    AISys_AttachManager(&sys, &m, -1);
    EXPECT_EQ(m.aiSystem, &sys);
    EXPECT_EQ(sys.manager, &m);
    EXPECT_EQ(sys.readFlag, 0);
    AIConvexArea* area = new AIConvexArea;
    m.areas.InsertAfter(area, nullptr);
    AIConvexCreature* creature = new AIConvexCreature;
    creature->position = {0.5f, 0.0f, 0.5f};
    m.creatures.InsertAfter(creature, nullptr);

    // Without graphs only the entry itself places creatures: not with the
    // game data flag.
    const VuVec unplaced = GraphPoint(-7, -7, -7);
    // This marker lies away from where the creature stands, so a changed height means that the
    // entry has placed the creature.
    creature->projected = unplaced;
    m.gameDataFlag = 1;
    EXPECT_EQ(m.OnEvent(kFrameworkEventEnterLevel, nullptr), 1);
    EXPECT_EQ(creature->projected.y, unplaced.y);
    m.gameDataFlag = 0;
    // The forced event is used because it runs the entry whether or not the event above already
    // counted as the level's first.
    EXPECT_EQ(m.OnEvent(kAIEventEnterAgain, nullptr), 1);
    EXPECT_NE(creature->projected.y, unplaced.y);

    NavLifePair g(m);
    // Clearing the mark by hand lets the ordinary entry event run once more, now with a graph
    // present.
    m.initialised = 0;
    area->sys = nullptr;
    // An unknown event returns 1 as well, so the return value does not tell whether anything ran.
    // The tests clear the area's system pointer beforehand and look at that instead.
    EXPECT_EQ(m.OnEvent(0x1234, nullptr), 1);
    EXPECT_EQ(area->sys, nullptr);
    EXPECT_EQ(m.OnEvent(kFrameworkEventEnterLevel, nullptr), 1);
    EXPECT_EQ(m.initialised, 1);
    EXPECT_EQ(area->sys, &sys);
    // The creature stands at 0.5, 0.5, which is inside the first unit square and outside the
    // second, so the entry can settle on one node only.
    EXPECT_EQ(creature->graphNode, g.a);

    // Entered already: a second 0x4002 does nothing.
    area->sys = nullptr;
    creature->graphNode = nullptr;
    EXPECT_EQ(m.OnEvent(kFrameworkEventEnterLevel, nullptr), 1);
    EXPECT_EQ(area->sys, nullptr);
    EXPECT_EQ(creature->graphNode, nullptr);

    // 0x8018 and 0x8017 run it again.
    EXPECT_EQ(m.OnEvent(kAIEventEnterAgain, nullptr), 1);
    EXPECT_EQ(area->sys, &sys);
    area->sys = nullptr;
    creature->graphNode = nullptr;
    EXPECT_EQ(m.OnEvent(kAIEventRouteReset, nullptr), 1);
    EXPECT_EQ(area->sys, &sys);
    EXPECT_EQ(creature->graphNode, g.a);
    EXPECT_EQ(m.initialised, 1);

    AISys none;
    AISys_AttachManager(&none, nullptr, 4);
    EXPECT_EQ(none.readFlag, 1);
    m.gameDataFlag = 1;
    AISys_AttachManager(&none, &m, 4);
    EXPECT_EQ(none.readFlag, 1);
    EXPECT_EQ(m.sceneIndex, 4);
    m.sceneIndex = -1;
}

TEST_F(NavLifeTest, LoadEndRelinksBySaveIndexAndOrientsPlainEdges) {
    NavScene scene;
    AIManager& m = scene.manager;
    NavLifePair g(m);
    g.a->saveIndex = 10;
    g.b->saveIndex = 11;
    ConvexLink* link = new ConvexLink(g.a);
    link->minPoint = g.ab->maxPoint;  // a link is never turned
    link->maxPoint = g.ab->minPoint;
    link->destinationSaveIndex = 11;
    const VuVec min = g.ab->minPoint, max = g.ab->maxPoint;
    // Each broken field has its own expected repair. The null destination with index 11 is found
    // again, the index 99 matches no node and turns a valid pointer into null, and the extent of
    // 1.0 set on the minimum side must move to the maximum side when the swapped end points are
    // turned back.
    auto scramble = [&] {
        g.ab->destination = nullptr;
        g.ab->destinationSaveIndex = 11;
        g.ab->minPoint = max;  // facing away from its owner
        g.ab->maxPoint = min;
        g.ab->minExtent = 1.0f;
        g.ba->destination = g.b;
        g.ba->destinationSaveIndex = 99;  // no such node
        link->destination = nullptr;
    };

    // Not held by a registered thing manager: the event changes nothing.
    scramble();
    EXPECT_EQ(m.OnEvent(kLevelEditorEventLoadEnds, nullptr), 1);
    EXPECT_EQ(g.ab->destination, nullptr);
    EXPECT_EQ(g.ba->destination, g.b);

    // Being listed by the thing manager is what makes the same event take effect, as the first
    // call with identical data changed nothing.
    scene.things.AddThing(&m);
    EXPECT_EQ(m.OnEvent(kLevelEditorEventLoadEnds, nullptr), 1);
    EXPECT_EQ(g.ab->destination, g.b);
    // The shared border of the two squares runs along z, so z is the coordinate in which the two
    // end points differ and a swap can be seen.
    EXPECT_EQ(g.ab->minPoint.z, min.z);
    EXPECT_EQ(g.ab->maxPoint.z, max.z);
    EXPECT_EQ(g.ab->maxExtent, 1.0f);
    EXPECT_EQ(g.ba->destination, nullptr);
    EXPECT_EQ(link->destination, g.b);
    EXPECT_EQ(link->minPoint.z, max.z);
    // The indices are spent: a later load end leaves run-time changes alone.
    ConvexLink* made = new ConvexLink(g.a);
    // Both edges are pointed back at their own node, a target that the saved index 11 would not
    // give. If the second load end used the old indices again, the plain edge would return to the
    // second square.
    made->SetDestination(g.a);
    g.ab->SetDestination(g.a);
    EXPECT_EQ(m.OnEvent(kLevelEditorEventLoadEnds, nullptr), 1);
    EXPECT_EQ(made->GetDestination(), g.a);
    EXPECT_EQ(g.ab->GetDestination(), g.a);
    scene.things.RemoveThing(&m);
}

// The respawn grid's cell holding a point (a local lookup).
const CMList<AIConvexLocator*>* NavLifeCell(const AIRespawnGrid* rg, float x, float z) {
    QoVec p = {x, 0.0f, z};
    return rg->grid.CellAt(rg->grid.CellIndex(p));
}

bool NavLifeListed(const CMList<AIConvexLocator*>* cell, const AIConvexLocator* l) {
    for (auto* n = cell ? cell->Head() : nullptr; n; n = CMList<AIConvexLocator*>::NodeOf(n->next))
        if (n->value == l)
            return true;
    return false;
}

TEST_F(NavLifeTest, RespawnGridOfTheLastSetNamedVecRespawn) {
    NavScene scene;
    AIManager& m = scene.manager;
    // The radius is also half the side of the locator's box in the grid: at 10 with a radius of
    // 1.25 it covers 8.75 to 11.25.
    auto locator = [&](float x, float z, float r) {
        AIConvexLocator* l = new AIConvexLocator;
        l->position = {x, 0.0f, z};
        l->radius = r;
        m.locators.InsertAfter(l, nullptr);
        return l;
    };
    auto set = [&](const char* name) {
        AIConvexLocatorSet* s = new AIConvexLocatorSet;
        AIRecordName_Set(s->fixedName, name);
        m.locatorSets.InsertAfter(s, nullptr);
        return s;
    };
    // The name is compared as a whole and without regard to case: the second set, one letter
    // longer, does not count, while the third does in mixed case. Of the two that match, the one
    // later in the list wins.
    AIConvexLocatorSet* first = set("VecRespawn");
    AIConvexLocatorSet* other = set("VecRespawns");
    AIConvexLocatorSet* last = set("vecRESPAWN");
    // This locator is in the losing set alone, so it must not appear in the first grid, although
    // the manager's list holds it.
    AIConvexLocator* early = locator(5, 5, 0.5f);
    first->AddLocator(early);
    other->AddLocator(locator(9, 9, 0.5f));
    // Corners spanning 32 along x (32 cells of 1.0) and 16 along z.
    std::vector<AIConvexLocator*> corners;
    for (float x : {0.0f, 31.0f})
        for (float z : {0.0f, 15.0f}) {
            corners.push_back(locator(x, z, 0.5f));
            last->AddLocator(corners.back());
        }
    AIConvexLocator* wide = locator(10, 10, 1.25f);  // box 8.75 to 11.25
    last->AddLocator(wide);

    m.EnterLevel();
    const AIRespawnGrid* rg = m.respawnGrid;
    ASSERT_NE(rg, nullptr);
    EXPECT_EQ(rg->set, last);
    EXPECT_EQ(rg->grid.cellsX, 32u);
    EXPECT_EQ(rg->grid.cellsZ, 17u);
    // The bounds include the radius: the outer locators stand at 0 and 31 along x, and their
    // radius of 0.5 widens that to -0.5 and 31.5.
    EXPECT_EQ(rg->boundsMin.x, -0.5f);
    EXPECT_EQ(rg->boundsMax.x, 31.5f);
    EXPECT_EQ(rg->boundsMax.z, 15.5f);
    // Inside its box: listed; more than a cell beyond it: not.
    const struct {
        float x, z;
        bool listed;
    } probes[] = {{9.0f, 9.0f, true},   {11.2f, 11.2f, true},  {8.8f, 11.2f, true},
                  {7.5f, 10.0f, false}, {10.0f, 12.5f, false}, {12.5f, 12.5f, false},
                  {10.0f, 7.5f, false}};
    // A cell lists a locator when the box reaches into any part of it. Along x, cells of 1.0 that
    // start at -0.5 put the box from 8.75 to 11.25 into the cells covering 8.5 to 11.5. Points
    // just outside the box can thus see it, and the negative probes keep a larger distance.
    for (const auto& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.z));
        EXPECT_EQ(NavLifeListed(NavLifeCell(rg, p.x, p.z), wide), p.listed);
    }
    for (AIConvexLocator* c : corners)
        EXPECT_TRUE(NavLifeListed(NavLifeCell(rg, c->position.x, c->position.z), c));
    EXPECT_FALSE(NavLifeListed(NavLifeCell(rg, 5.0f, 5.0f), early));
    // The point is 0.5 away from the wide locator along each axis, well inside its radius of 1.25.
    EXPECT_EQ(m.FindRespawnLocator(GraphPoint(10.5f, 0.0f, 9.5f)), wide);
    EXPECT_EQ(m.FindRespawnLocator(GraphPoint(5.0f, 0.0f, 5.0f)), nullptr);

    // A forced entry without any such set leaves no grid behind.
    AIRecordName_Set(first->fixedName, "Elsewhere");
    AIRecordName_Set(last->fixedName, "Elsewhere");
    m.OnEvent(kAIEventEnterAgain, nullptr);
    EXPECT_EQ(m.respawnGrid, nullptr);
    // With the last set renamed, the first becomes the only match. The grid is read from the
    // manager again, because the pointer taken earlier names a grid that the entry before has
    // dropped.
    AIRecordName_Set(first->fixedName, "VECRESPAWN");
    m.OnEvent(kAIEventEnterAgain, nullptr);
    ASSERT_NE(m.respawnGrid, nullptr);
    EXPECT_EQ(m.respawnGrid->set, first);
    EXPECT_TRUE(NavLifeListed(NavLifeCell(m.respawnGrid, 5.0f, 5.0f), early));
}

TEST_F(NavLifeTest, TheManagersEndGivesEveryBlockBack) {
    {
        // The scene is on the heap and inside a block so that its end comes before the two checks
        // after it. Those checks look at state outside the manager: a global helper and the memory
        // pool.
        auto scene = std::make_unique<NavScene>();
        AIManager& m = scene->manager;
        NavLifePair g(m);
        // The node is now in two lists, the graph's and the one of run-time nodes, and must be
        // freed once.
        m.runtimeNodes.AddTail(g.a);
        m.AddEdgePenalty(g.ab, 5.0f, 1.0f);
        m.NewRoute();
        m.NewMover();
        AICreature wanderer;
        AICreature_Init(&wanderer);
        m.SetBehaviour(&wanderer, kAIBehaviourWander);
        AIConvexLocatorSet* set = new AIConvexLocatorSet;
        AIRecordName_Set(set->fixedName, "VecRespawn");
        m.locatorSets.InsertAfter(set, nullptr);
        AIConvexLocator* a = new AIConvexLocator;
        AIConvexLocator* b = new AIConvexLocator;
        b->position = {3, 0, 3};
        m.locators.InsertAfter(a, nullptr);
        m.locators.InsertAfter(b, nullptr);
        set->AddLocator(a);
        set->AddLocator(b);
        // The helper is a single shared object that outlives the manager, so its pointer to the
        // current set has to be cleared when that set is freed.
        AIConvexLocatorSetHelper::Instance()->currentSet = set;
        AIConvexLocatorLink* link = new AIConvexLocatorLink(nullptr, b, a, 1.0f, nullptr);
        m.locatorLinks.InsertAfter(link, nullptr);
        AIConvexCreature* creature = new AIConvexCreature;
        m.creatures.InsertAfter(creature, nullptr);
        m.areas.InsertAfter(new AIConvexArea, nullptr);
        AIConvexDoor* door = new AIConvexDoor;
        // The door's lists name nodes and edges that belong to the graph. At the end the door
        // gives back its list entries, while the nodes and edges go with the graph.
        door->cutNodes.AddTail(g.a);
        door->neighbourNodes.AddTail(g.b);
        door->sideEdges[0].AddTail(g.ab);
        door->edges.AddTail(g.ba);
        m.doors.InsertAfter(door, nullptr);
        m.groupers.InsertAfter(new Grouper(nullptr), nullptr);
        m.customNodes.InsertAfter(new CustomConvexNode(nullptr), nullptr);
        AIPathCacheEntry* path = new AIPathCacheEntry;
        path->items.AddTail(g.ba);
        path->users.InsertAfter(new AIPathCacheUser, nullptr);
        m.pathCache.routes.InsertAfter(path, nullptr);
        m.pathCache.failures.InsertAfter(new AIPathCacheFailure, nullptr);
        m.EnterLevel();
        ASSERT_NE(m.respawnGrid, nullptr);
        // Objects that outlive the graphs still point into them.
        a->graphNode = g.a;
        link->owner = g.ab;
        creature->graphNode = g.b;
        Game_ConvexEdgePtrList* group = new AutoEdgeGroup;  // level entry dropped the groups
        group->AddTail(g.ab);
        m.edgeGroups.InsertAfter(group, nullptr);
    }
    EXPECT_EQ(AIConvexLocatorSetHelper::Instance()->currentSet, nullptr);
    EXPECT_TRUE(pools.nav.AllReturned());
}

// A level thing manager over a framework pool and a meta-manager of the
// test's own, in a level-editor scene slot.
struct NavLifeLevel : NavLifeTest {
    // The globals are saved before the new meta-manager is made, and the framework pool is
    // replaced first, so that what follows already sees the test's own pool.
    void SetUp() override {
        NavLifeTest::SetUp();
        savedFrameworkPool = g_frameworkPool;
        g_frameworkPool = &framework.pool;
        savedMeta = g_thingMetaManager;
        meta = std::make_unique<ThingMetaManager>();
        savedOwner = g_levelEditor.scenes[kSlot].owner;
    }
    void TearDown() override {
        // A test that ends its level itself leaves a null pointer here. The branch serves a test
        // that stopped early at a failed assertion: its level would otherwise stay recorded in the
        // global editor state.
        if (level) {
            g_levelEditor.RemoveSceneRecord(level);
            meta->DestroyManager(&level);
        }
        g_levelEditor.scenes[kSlot].owner = savedOwner;
        meta.reset();
        g_thingMetaManager = savedMeta;
        g_frameworkPool = savedFrameworkPool;
        NavLifeTest::TearDown();
    }

    static constexpr int32_t kSlot = 7;
    // As a member the pool outlives the teardown, so the level and the meta-manager are gone
    // before their memory is.
    TestArenaPool framework{"framework", 1 << 20};
    MemoryManager* savedFrameworkPool = nullptr;
    ThingMetaManager* savedMeta = nullptr;
    ThingManager* savedOwner = nullptr;
    std::unique_ptr<ThingMetaManager> meta;
    ThingManager* level = nullptr;
};

TEST_F(NavLifeLevel, TheLevelsThingManagerMakesItsAIManager) {
    level = new ThingManager("level", kThingManagerLevel);
    ASSERT_NE(level, nullptr);
    meta->SetupLevelManager(level);
    meta->AddManager(level);
    // The slot's owner and the scene record tie the level to its slot. The lookup by scene further
    // down depends on this, as the AI manager's own scene index is still -1 at that point.
    g_levelEditor.scenes[kSlot].owner = level;
    g_levelEditor.AddSceneRecord(level);

    AIManager* ai = static_cast<AIManager*>(level->GetAIManager());
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ai) % 16, 0u);
    EXPECT_STREQ(ai->GetName(), "AI Manager");
    EXPECT_EQ(ai->owner, level);
    // After it, while the effects are on, the VFX player and the decals.
    EXPECT_EQ(ai->Next(), static_cast<BaseThing*>(level->vfxThing));
    // Then the effects manager, the post-effect regions and the dynamic lights.
    ASSERT_NE(level->decalManager, nullptr);
    EXPECT_EQ(level->decalManager->Next(), level->effectsManager);
    ASSERT_NE(level->effectsManager, nullptr);
    EXPECT_STREQ(level->effectsManager->GetName(), "EffectsManager");
    EXPECT_EQ(level->effectsManager->Next(), static_cast<BaseThing*>(level->postEffectManager));
    EXPECT_EQ(level->things.Tail(), static_cast<BaseThing*>(level->dynamicLightManager));
    EXPECT_EQ(level->things.Head(), level->pholmManager);
    EXPECT_EQ(AIManager::ForScene(kSlot), ai);
    EXPECT_EQ(ai->sceneIndex, -1);
    EXPECT_EQ(ai->clock, 0.0f);
    // The expiry lies far before the clock's starting value of 0, so a new manager begins with its
    // zone display already expired.
    EXPECT_EQ(ai->zoneDisplayExpiry, -100.0f);

    // Level entry through the framework's managers runs once.
    AISys sys;
    AISys_AttachManager(&sys, ai, kSlot);
    AIConvexArea* area = new AIConvexArea;
    ai->areas.InsertAfter(area, nullptr);
    FrameworkEventData data{};
    data.channelMask = 0xFFFFFFFFu;
    data.managerId = -1;
    // The event goes in at the top and reaches the AI manager by way of the level's thing manager.
    // The area's pointer again shows whether the entry ran: set the first time, left null the
    // second.
    meta->OnEvent(kFrameworkEventEnterLevel, &data);
    EXPECT_EQ(area->sys, &sys);
    area->sys = nullptr;
    meta->OnEvent(kFrameworkEventEnterLevel, &data);
    EXPECT_EQ(area->sys, nullptr);
    EXPECT_EQ(ai->initialised, 1);

    // Its end goes with the level's managers.
    g_levelEditor.RemoveSceneRecord(level);
    g_levelEditor.scenes[kSlot].owner = savedOwner;
    // Destroying the level sets the member to null, which also tells the teardown that nothing is
    // left to remove.
    meta->DestroyManager(&level);
    EXPECT_EQ(level, nullptr);
    EXPECT_TRUE(pools.nav.AllReturned());
}

}  // namespace
