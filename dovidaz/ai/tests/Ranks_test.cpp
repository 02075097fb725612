// Formations: allocation, adding members in rows, the row walk order, and
// rows marching along AI paths (turning round pivots, wandering, following
// the leader's goal, turning round at dead ends).
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/tests/pathkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

float g_formationStep = 0.5f;
float FormationStepHook(GameObject*) { return g_formationStep; }

class FormationTest : public ::testing::Test {
protected:
    void SetUp() override {
        AIPlugsResetForTests();
        QoRandResetForTests();
        g_formationStep = 0.5f;
        AIHost_SetFormationStep(FormationStepHook);
    }
    void TearDown() override {
        AIPlugsResetForTests();
        QoRandResetForTests();
    }

    AICreature* Member(uint32_t bodyFlags = kAIFormationAliveFlags) {
        members_.push_back(std::make_unique<PathKitCritter>());
        PathKitCritter& m = *members_.back();
        m.Init(VuVecMake(0.0f, 0.25f, 0.0f));
        m.body.flags = bodyFlags;
        m.body.thing = reinterpret_cast<GameObject*>(&m.body);  // any non-null record
        m.c.path.branch = kAIPathNone;
        return &m.c;
    }

    // A formation of `members` members, active.
    AIFormation* Make(int32_t width, float spacing, float turn, int32_t members) {
        AIFormation* f = AIFormation_Allocate(&sys_, width, spacing, 0.0f, turn);
        EXPECT_NE(f, nullptr);
        for (int32_t i = 0; i < members; ++i)
            AIFormation_AddMember(f, Member());
        f->flags |= kAIFormationActive;
        return f;
    }

    // Puts row i on the connection at (x, z), walking in `direction`.
    void Place(AIFormation* f, int32_t i, PathKit& kit, int32_t conn, int32_t direction, float x,
               float z) {
        AIFormationRow& r = f->rows[i];
        r.path = &kit.path;
        r.connection = &kit.conn(conn);
        r.direction = uint8_t(direction);
        r.position.Set(x, 0.0f, z, 1.0f);
        const AIPathNode& a = kit.node(r.connection->nodeA);
        const AIPathNode& b = kit.node(r.connection->nodeB);
        const int32_t h = QoATan2Ang(b.position.x - a.position.x, b.position.z - a.position.z);
        r.heading = (h + (direction ? 0x8000 : 0)) & 0xFFFF;
        r.active = 1;
    }

    AISys sys_;
    std::vector<std::unique_ptr<PathKitCritter>> members_;
};

// ---------------------------------------------------------------------------
// Records and members

TEST_F(FormationTest, AllocateTakesSixteenRecords) {
    EXPECT_EQ(AIFormation_Allocate(&sys_, 0, 1.0f, 2.0f, 3.0f), nullptr);
    EXPECT_EQ(AIFormation_Allocate(&sys_, -2, 1.0f, 2.0f, 3.0f), nullptr);
    EXPECT_EQ(AIFormation_Allocate(&sys_, 256, 1.0f, 2.0f, 3.0f), nullptr);
    EXPECT_EQ(AIFormation_Allocate(nullptr, 3, 1.0f, 2.0f, 3.0f), nullptr);
    for (int32_t i = 0; i < kAIFormationCount; ++i) {
        AIFormation* f = AIFormation_Allocate(&sys_, 3, 1.5f, 2.0f, 3.0f);
        ASSERT_EQ(f, &sys_.formations[i]);
        EXPECT_EQ(f->flags, kAIFormationInUse);
        EXPECT_EQ(f->width, 3);
        EXPECT_EQ(f->spacing, 1.5f);
        EXPECT_EQ(f->param2, 2.0f);
        EXPECT_EQ(f->param3, 3.0f);
        EXPECT_EQ(f->memberCount, 0);
    }
    EXPECT_EQ(AIFormation_Allocate(&sys_, 3, 1.0f, 2.0f, 3.0f), nullptr);
    // A cleared record is free again, and wholly zero.
    AIFormation_AddMember(&sys_.formations[5], Member());
    AIFormation_Clear(&sys_.formations[5]);
    const AIFormation zero = {};
    EXPECT_EQ(std::memcmp(&sys_.formations[5], &zero, sizeof(zero)), 0);
    EXPECT_EQ(AIFormation_Allocate(&sys_, 2, 1.0f, 2.0f, 3.0f), &sys_.formations[5]);
}

// A record added again (a character record taken again for a new character
// whose start emptied its place, AICreature_Init) keeps its place: listed
// once, the formation's count and rows unchanged, its place given back.
TEST_F(FormationTest, ARecordAddedAgainKeepsItsPlaceAndIsListedOnce) {
    AIFormation* f = AIFormation_Allocate(&sys_, 2, 1.0f, 0.0f, 6.0f);
    ASSERT_NE(f, nullptr);
    AICreature* a = Member();
    AICreature* b = Member();
    AICreature* c = Member();
    for (AICreature* m : {a, b, c})
        AIFormation_AddMember(f, m);
    ASSERT_EQ(f->memberCount, 3);
    ASSERT_EQ(f->rowCount, 2);

    AICreature_Init(c);  // the record taken again
    EXPECT_EQ(c->formation.formation, nullptr);
    AIFormation_AddMember(f, c);
    EXPECT_EQ(f->memberCount, 3);
    EXPECT_EQ(f->rowCount, 2);
    int32_t listed = 0;
    for (int32_t i = 0; i < kAIFormationMembers; ++i)
        listed += f->members[i] == c ? 1 : 0;
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(c->formation.formation, f);
    EXPECT_EQ(c->formation.index, 2);
    EXPECT_EQ(c->formation.row, 1);
    EXPECT_EQ(c->formation.column, 0);
    // Added again while still placed: nothing changes either.
    AIFormation_AddMember(f, a);
    EXPECT_EQ(f->memberCount, 3);
    EXPECT_EQ(f->leader, a);
    EXPECT_EQ(a->formation.index, 0);
    // A new record still joins at the end.
    AICreature* d = Member();
    AIFormation_AddMember(f, d);
    EXPECT_EQ(f->memberCount, 4);
    EXPECT_EQ(d->formation.index, 3);
}

TEST_F(FormationTest, MembersFillRowsOfTheWidth) {
    AIFormation* f = AIFormation_Allocate(&sys_, 3, 2.0f, 0.0f, 6.0f);
    ASSERT_NE(f, nullptr);
    std::vector<AICreature*> m;
    for (int32_t i = 0; i < 13; ++i)
        m.push_back(Member());
    const int32_t rowsAfter[13] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
    for (int32_t i = 0; i < 13; ++i) {
        AIFormation_AddMember(f, m[size_t(i)]);
        EXPECT_EQ(f->rowCount, rowsAfter[i]) << i;
    }
    // The thirteenth would open a fifth row.
    EXPECT_EQ(f->memberCount, 12);
    EXPECT_EQ(m[12]->formation.formation, nullptr);
    EXPECT_EQ(f->leader, m[0]);
    EXPECT_EQ(m[7]->formation.formation, f);
    EXPECT_EQ(m[7]->formation.index, 7);
    EXPECT_EQ(m[7]->formation.row, 2);
    EXPECT_EQ(m[7]->formation.column, 1);
    EXPECT_EQ(f->members[11], m[11]);
    // Half-width (3 - 1) x 2 / 2 = 2; turn rate 6 / (2 x 60) radians.
    EXPECT_EQ(f->halfWidth, 2.0f);
    EXPECT_EQ(f->turnRate, uint16_t(6.0f / 120.0f * 10430.378f));

    // Sixteen members at most, whatever the width.
    AIFormation* wide = AIFormation_Allocate(&sys_, 20, 0.0f, 0.0f, 6.0f);
    for (int32_t i = 0; i < 17; ++i)
        AIFormation_AddMember(wide, Member());
    EXPECT_EQ(wide->memberCount, 16);
    EXPECT_EQ(wide->rowCount, 1);
    // Spacing 0: half-width 0 and turn rate 100.
    EXPECT_EQ(wide->halfWidth, 0.0f);
    EXPECT_EQ(wide->turnRate, 100);
    // A single column with spacing: half-width 0 too.
    AIFormation* column = AIFormation_Allocate(&sys_, 1, 3.0f, 0.0f, 6.0f);
    for (int32_t i = 0; i < 5; ++i)
        AIFormation_AddMember(column, Member());
    EXPECT_EQ(column->memberCount, 4);
    EXPECT_EQ(column->turnRate, 100);
    // Whatever the turn parameter, a row can finish its turns.
    for (const float turn : {std::nanf(""), -6.0f, 1e30f}) {
        AIFormation* g = AIFormation_Allocate(&sys_, 2, 2.0f, 0.0f, turn);
        ASSERT_NE(g, nullptr);
        AIFormation_AddMember(g, Member());
        EXPECT_GE(g->turnRate, 1) << turn;
        EXPECT_LE(g->turnRate, 0x8000) << turn;
        AIFormation_Clear(g);
    }
}

// ---------------------------------------------------------------------------
// Row walk order

struct FormationVisit {
    int32_t row;
    int32_t previous;  // -1 none
};
std::vector<FormationVisit> g_formationVisits;
int32_t g_formationStopAt = -1;
int32_t g_formationTurnAt = -1;

int32_t FormationRecorder(AIFormation* f, AIFormationRow* r, AIFormationRow* p, AIBody*) {
    const int32_t i = int32_t(r - f->rows);
    g_formationVisits.push_back({i, p ? int32_t(p - f->rows) : -1});
    if (i == g_formationTurnAt)
        r->flags |= 0x2;
    return i == g_formationStopAt ? 1 : 0;
}

TEST_F(FormationTest, WalkRowsOrderPreviousAndStop) {
    AIFormation* f = Make(2, 1.0f, 6.0f, 8);
    for (AIFormationRow& r : f->rows)
        r.active = 1;
    f->rows[2].active = 0;
    struct Case {
        bool backwards;
        int32_t stopAt;
        int32_t turnAt;
        std::vector<FormationVisit> want;
    };
    const Case cases[] = {
        {false, -1, -1, {{0, -1}, {1, 0}, {3, 1}}},
        {true, -1, -1, {{3, -1}, {1, 3}, {0, 1}}},
        {false, 1, -1, {{0, -1}, {1, 0}}},
        {true, 1, 3, {{3, -1}, {1, 3}}},
    };
    for (const Case& k : cases) {
        g_formationVisits.clear();
        g_formationStopAt = k.stopAt;
        g_formationTurnAt = k.turnAt;
        for (AIFormationRow& r : f->rows)
            r.flags = 0;
        f->flags = (f->flags & ~kAIFormationBackwards) |
                   (k.backwards ? uint32_t(kAIFormationBackwards) : 0u);
        f->flags |= kAIFormationTurning;
        AIFormation_WalkRows(f, FormationRecorder);
        ASSERT_EQ(g_formationVisits.size(), k.want.size());
        for (size_t i = 0; i < k.want.size(); ++i) {
            EXPECT_EQ(g_formationVisits[i].row, k.want[i].row);
            EXPECT_EQ(g_formationVisits[i].previous, k.want[i].previous);
        }
        EXPECT_EQ((f->flags & kAIFormationTurning) != 0, k.turnAt >= 0);
    }
    // Not active: nothing.
    g_formationVisits.clear();
    f->flags &= ~kAIFormationActive;
    AIFormation_WalkRows(f, FormationRecorder);
    EXPECT_TRUE(g_formationVisits.empty());
}

// ---------------------------------------------------------------------------
// Rows on paths

// 0 (0, 0) - 1 (10, 0) - 2 (10, 10): an L with dead ends at 0 and 2.
void FormationL(PathKit& kit) {
    kit.AddNode(0, 0, 0, 2.0f);
    kit.AddNode(10, 0, 0, 2.0f);
    kit.AddNode(10, 0, 10, 2.0f);
    kit.Connect(0, 1);
    kit.Connect(1, 2);
    kit.Finish();
}

TEST_F(FormationTest, RowTurnsRoundThePivotAndTheFormationAtDeadEnds) {
    PathKit kit;
    FormationL(kit);
    AIFormation* f = Make(3, 1.0f, 6.0f, 3);  // half-width 1
    AICreature* m0 = f->members[0];
    AICreature* m1 = f->members[1];
    AICreature* m2 = f->members[2];
    m2->formation.formation = nullptr;  // taken out by the runtime
    Place(f, 0, kit, 0, 0, 2.0f, 0.0f);
    AIFormationRow& r = f->rows[0];

    int32_t update = 0;
    bool sawTurning = false;
    for (; update < 200 && r.connection == &kit.conn(0); ++update) {
        AIFormation_WalkRows(f, AIFormation_WanderRow);
        sawTurning = sawTurning || (r.flags & 0x2);
        EXPECT_NEAR(r.position.y, 0.25f, 1e-6f);  // the leader's height
    }
    ASSERT_EQ(r.connection, &kit.conn(1));
    EXPECT_TRUE(sawTurning);
    EXPECT_EQ(r.direction, 0);
    EXPECT_EQ(r.next, nullptr);
    EXPECT_EQ(r.heading, QoATan2Ang(0.0f, 10.0f));
    // Round a pivot half-width inside the corner: the row comes out on the
    // new connection's line.
    EXPECT_NEAR(r.position.x, 10.0f, 0.6f);
    EXPECT_GT(r.position.z, 0.5f);

    // On to node 2, a dead end: the formation turns round there.
    for (; update < 400 && !(f->flags & kAIFormationBackwards); ++update)
        AIFormation_WalkRows(f, AIFormation_WanderRow);
    ASSERT_NE(f->flags & kAIFormationBackwards, 0u);
    EXPECT_LT(std::hypot(r.position.x - 10.0f, r.position.z - 10.0f), 2.0f);
    EXPECT_EQ(r.heading, (QoATan2Ang(0.0f, 10.0f) + 0x8000) & 0xFFFF);
    EXPECT_EQ(r.progress, 0.0f);
    // The new front is the back: m2 is out, m1 leads.
    EXPECT_EQ(f->leader, m1);

    // Back along 1-2, round into 1-0 and to node 0: round again, m0 leads.
    bool sawFirst = false;
    for (; update < 800 && (f->flags & kAIFormationBackwards); ++update) {
        const VuVec before = r.position;
        AIFormation_WalkRows(f, AIFormation_WanderRow);
        sawFirst = sawFirst || r.connection == &kit.conn(0);
        // Never further than a step from the path.
        EXPECT_LT(std::hypot(r.position.x - before.x, r.position.z - before.z), 1.6f);
    }
    EXPECT_TRUE(sawFirst);
    ASSERT_EQ(f->flags & kAIFormationBackwards, 0u);
    EXPECT_LT(std::hypot(r.position.x, r.position.z), 2.0f);
    EXPECT_EQ(f->leader, m0);
}

TEST_F(FormationTest, RowsBehindFollowAndStandWhileTheFrontTurns) {
    PathKit kit;
    FormationL(kit);
    AIFormation* f = Make(2, 2.0f, 6.0f, 4);  // two rows, half-width 1
    Place(f, 0, kit, 0, 0, 4.0f, 0.0f);
    Place(f, 1, kit, 0, 0, 2.0f, 0.0f);
    AIFormationRow& front = f->rows[0];
    AIFormationRow& back = f->rows[1];
    bool stood = false;
    int32_t update = 0;
    for (; update < 400 && !(f->flags & kAIFormationBackwards); ++update) {
        const VuVec before = back.position;
        AIFormation_WalkRows(f, AIFormation_WanderRow);
        if ((front.flags & 0x2) && !(back.flags & 0x2)) {
            EXPECT_EQ(back.position.x, before.x);
            EXPECT_EQ(back.position.z, before.z);
            stood = true;
        }
    }
    EXPECT_TRUE(stood);
    ASSERT_NE(f->flags & kAIFormationBackwards, 0u);
    // The front row came round into 1-2 and met the dead end; the back row,
    // which stood while the front turned, is behind it.
    EXPECT_EQ(front.connection, &kit.conn(1));
    EXPECT_LT(back.position.z, front.position.z);
    EXPECT_LT(front.position.x - back.position.x, 2.5f);
    // Members 2 and 3 make the back row: the last one leads now.
    EXPECT_EQ(f->leader, f->members[3]);
    // Running backwards, the back row leads the way to node 0.
    for (; update < 1200 && (f->flags & kAIFormationBackwards); ++update)
        AIFormation_WalkRows(f, AIFormation_WanderRow);
    ASSERT_EQ(f->flags & kAIFormationBackwards, 0u);
    EXPECT_EQ(back.connection, &kit.conn(0));
    EXPECT_LT(back.position.x, front.position.x);
    EXPECT_EQ(f->leader, f->members[0]);
}

TEST_F(FormationTest, DeadEndLeaderSkipsMembersNotAlive) {
    PathKit kit;
    FormationL(kit);
    AIFormation* f = Make(3, 1.0f, 6.0f, 3);
    f->members[2]->body->flags = 0x2000;  // not alive: no 0x1
    f->members[0]->body->flags = 0x1;     // nor this one: no 0x2000
    Place(f, 0, kit, 1, 0, 10.0f, 9.0f);  // inside node 2, a dead end ahead
    AIFormation_WalkRows(f, AIFormation_WanderRow);
    AIFormation_WalkRows(f, AIFormation_WanderRow);
    ASSERT_NE(f->flags & kAIFormationBackwards, 0u);
    EXPECT_EQ(f->leader, f->members[1]);
}

TEST_F(FormationTest, RowWithoutWidthTurnsAtTheCorner) {
    PathKit kit;
    FormationL(kit);
    AIFormation* f = Make(3, 0.0f, 6.0f, 3);  // half-width 0, turn rate 100
    Place(f, 0, kit, 0, 0, 2.2f, 0.0f);       // its steps miss node 1
    AIFormationRow& r = f->rows[0];
    for (int32_t i = 0; i < 600 && r.connection == &kit.conn(0); ++i)
        AIFormation_WalkRows(f, AIFormation_WanderRow);
    ASSERT_EQ(r.connection, &kit.conn(1));
    EXPECT_NEAR(r.position.x, 10.0f, 0.6f);
    EXPECT_NEAR(r.position.z, 0.0f, 0.6f);
}

// Node 1 at the centre, joined to 0 (west), 2 (north, small), 3 (south, closed
// from 1) and 4 (east).
void FormationStar(PathKit& kit) {
    kit.AddNode(0, 0, 0, 2.0f);
    kit.AddNode(10, 0, 0, 2.0f);
    kit.AddNode(10, 0, 10, 0.5f);
    kit.AddNode(10, 0, -10, 2.0f);
    kit.AddNode(20, 0, 0, 2.0f);
    kit.Connect(0, 1);
    kit.Connect(1, 2);
    kit.Connect(1, 3, -1.0f, 0, 0, 0x4);  // towards node 3: kind 4
    kit.Connect(1, 4, -1.0f, 0x2);
    kit.Finish();
}

TEST_F(FormationTest, WanderChoosesOnlyFittingConnections) {
    PathKit kit;
    FormationStar(kit);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        QoRandSetSeed(seed);
        AIFormation_Clear(&sys_.formations[0]);
        AIFormation* f = Make(3, 1.0f, 6.0f, 3);
        ASSERT_EQ(f, &sys_.formations[0]);
        Place(f, 0, kit, 0, 0, 5.0f, 0.0f);
        g_formationStep = 0.0f;
        AIFormation_WalkRows(f, AIFormation_WanderRow);
        EXPECT_EQ(f->rows[0].next, &kit.conn(3)) << seed;
        EXPECT_EQ(f->rows[0].nextReversed, 0) << seed;
    }
    // The leader on branch 0, which 1-4 is not on: a dead end...
    AIFormation_Clear(&sys_.formations[0]);
    AIFormation* f = Make(3, 1.0f, 6.0f, 3);
    f->leader->path.branch = 0;
    Place(f, 0, kit, 0, 0, 5.0f, 0.0f);
    AIFormation_WalkRows(f, AIFormation_WanderRow);
    EXPECT_EQ(f->rows[0].next, &kit.conn(0));
    EXPECT_EQ(f->rows[0].nextReversed, 1);
    // ...unless node 1 is a pass node of branch 0.
    kit.node(1).branchPassMask = 0x1;
    f->rows[0].next = nullptr;
    AIFormation_WalkRows(f, AIFormation_WanderRow);
    EXPECT_EQ(f->rows[0].next, &kit.conn(3));
}

TEST_F(FormationTest, RowWithoutConnectionStandsStill) {
    AIFormation* f = Make(3, 1.0f, 6.0f, 3);
    f->rows[0].active = 1;
    f->rows[0].position.Set(1.0f, 2.0f, 3.0f, 1.0f);
    EXPECT_EQ(AIFormation_WanderRow(f, &f->rows[0], nullptr, f->leader->body), 0);
    EXPECT_EQ(AIFormation_FollowRow(f, &f->rows[0], nullptr, f->leader->body), 0);
    EXPECT_EQ(f->rows[0].position.x, 1.0f);
    EXPECT_EQ(f->rows[0].position.z, 3.0f);
}

// 0 - 1, then 1 - 2 north and 1 - 3 south, 3 - 4 further south.
void FormationFork(PathKit& kit) {
    kit.AddNode(0, 0, 0, 2.0f);
    kit.AddNode(10, 0, 0, 2.0f);
    kit.AddNode(10, 0, 10, 2.0f);
    kit.AddNode(10, 0, -10, 2.0f);
    kit.AddNode(10, 0, -20, 2.0f);
    kit.Connect(0, 1);
    kit.Connect(1, 2);
    kit.Connect(1, 3);
    kit.Connect(3, 4);
    kit.Finish();
}

TEST_F(FormationTest, FollowTakesTheNextHopAndStopsPastTheGoalEnd) {
    struct Case {
        float goalProgress;
        int32_t endConnection;
        float endZ;
    };
    const Case cases[] = {{0.9f, 3, -20.0f}, {0.2f, 2, -10.0f}};
    for (const Case& k : cases) {
        PathKit kit;
        FormationFork(kit);
        AIFormation_Clear(&sys_.formations[0]);
        AIFormation* f = Make(3, 1.0f, 6.0f, 3);
        f->leader->path.goalProgress = {&kit.path, &kit.conn(3), 0, k.goalProgress};
        Place(f, 0, kit, 0, 0, 2.0f, 0.0f);
        AIFormationRow& r = f->rows[0];
        bool sawNorth = false;
        for (int32_t i = 0; i < 400; ++i) {
            AIFormation_WalkRows(f, AIFormation_FollowRow);
            sawNorth = sawNorth || r.connection == &kit.conn(1);
        }
        EXPECT_FALSE(sawNorth);
        EXPECT_EQ(r.connection, &kit.conn(k.endConnection)) << k.goalProgress;
        EXPECT_EQ(r.next, nullptr);
        EXPECT_GT(r.progress, 1.0f);
        EXPECT_NEAR(r.position.z, k.endZ, 0.6f) << k.goalProgress;
        // Stopped: further walks answer 1 and leave it where it is.
        const VuVec at = r.position;
        EXPECT_EQ(AIFormation_FollowRow(f, &r, nullptr, f->leader->body), 1);
        EXPECT_EQ(r.position.z, at.z);
        EXPECT_EQ(f->flags & kAIFormationBackwards, 0u);
    }
    // No goal to follow: no next hop, so the node ahead is a dead end.
    PathKit kit;
    FormationFork(kit);
    AIFormation_Clear(&sys_.formations[0]);
    AIFormation* f = Make(3, 1.0f, 6.0f, 3);
    Place(f, 0, kit, 0, 0, 2.0f, 0.0f);
    EXPECT_EQ(AIFormation_FollowRow(f, &f->rows[0], nullptr, f->leader->body), 0);
    EXPECT_EQ(f->rows[0].next, &kit.conn(0));
    EXPECT_EQ(f->rows[0].nextReversed, 1);
    EXPECT_EQ(f->rows[0].position.x, 2.5f);
}

TEST_F(FormationTest, FollowTurnsRoundWhenTheGoalLiesBehind) {
    PathKit kit;
    FormationFork(kit);
    AIFormation* f = Make(3, 1.0f, 6.0f, 3);
    // Walking east on 0-1 while the goal is node 0 (every member's: the
    // leader changes at the turn).
    for (int32_t k = 0; k < f->memberCount; ++k)
        f->members[k]->path.goalProgress = {&kit.path, &kit.conn(0), 0, 0.1f};
    Place(f, 0, kit, 0, 0, 6.0f, 0.0f);
    AIFormationRow& r = f->rows[0];
    int32_t i = 0;
    for (; i < 200 && !(f->flags & kAIFormationBackwards); ++i)
        AIFormation_WalkRows(f, AIFormation_FollowRow);
    ASSERT_NE(f->flags & kAIFormationBackwards, 0u);
    EXPECT_LT(std::hypot(r.position.x - 10.0f, r.position.z), 2.0f);
    for (; i < 400; ++i)
        AIFormation_WalkRows(f, AIFormation_FollowRow);
    EXPECT_EQ(r.connection, &kit.conn(0));
    EXPECT_LT(r.progress, 0.0f);
    EXPECT_NEAR(r.position.x, 0.0f, 0.6f);
}

}  // namespace
