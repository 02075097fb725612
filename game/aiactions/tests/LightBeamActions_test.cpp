// "TurnLightBeam" over a level of light beams and plugs: the operator stands
// at the origin on a staff spot whose beam starts 1 up, 4 long; the players
// stand in front of it (positive z).
#include "game/aiactions/LightBeamActions.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/KindSet.h"
#include "game/levels/leveldata.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Ten updates make one second, so the update counts in these tests read as tenths: 60 updates are
// 6 s and 300 are 30 s.
constexpr float kBeamTestDt = 0.1f;
constexpr QoVec kBeamTestStart = {0.0f, 1.0f, 0.0f};
constexpr float kBeamTestLength = 4.0f;

// The result has length 1, so directions of different lengths can be compared. A zero vector would
// divide by zero, so callers must pass a direction that is not null.
QoVec BeamTest_unit(const QoVec& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

// Each test gets a fresh pool, gizmo registry, level and mounted operator. The globals set in
// SetUp point into this object, so TearDown has to clear them before it goes away.
class LightBeamActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        LightBeamHitResetForTests();
        // The pool manages this memory in place, so the vector must not be resized once its
        // address has been taken.
        poolBlock.assign(512 * 1024, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(poolBlock.data());
        uintptr_t end = cursor + poolBlock.size();
        pool = std::make_unique<MemoryManager>("light beam action tests");
        ASSERT_TRUE(pool->CarveRegion(&cursor, &end, uint32_t(poolBlock.size() - 16)));
        pool->Init();
        // All the pool users, including the default list nodes, share this one pool. It has to be
        // in place before the gizmo set is created below.
        g_frameworkPool = pool.get();
        Game_Pool = pool.get();
        CMListBase::SetDefaultNodePool(pool.get());
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        static const GizmoTypeEntry kList[] = {
            {GizmoLightBeam_Describe, nullptr}, {GizPlug_Describe, nullptr}, {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        // Rounds up to a multiple of 16: an address ending in 0x09 becomes one ending in 0x10. At
        // most 15 bytes are lost, and taking 15 KB of the 16 KB block leaves room for that.
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        // The 16 extra bytes make up for the rounding on the next line, so a full 64 KB still fits
        // inside the block.
        levelArena.assign(64 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 64 * 1024;
        world.level = &level;
        // The kinds must be registered by now, because the managers fetched below for beams and
        // plugs come from this set.
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        WorldInfo_Current = &world;
        beams = GizmoLightBeam_GetManager(&world);
        plugs = GizmoPlugs_GetManager(&world);
        ASSERT_NE(beams, nullptr);
        ASSERT_NE(plugs, nullptr);
        op = Char(0, 0);
        // The spot stands at z 0.5, but its beam starts at the separate point set on the next
        // line. Tests that reason about the beam use the start, not the spot's position.
        spot = Beam({0.0f, 0.0f, 0.5f});
        spot->beamStart = kBeamTestStart;
        spot->segment.length = kBeamTestLength;
        Mount(spot);
        action.def = AIScript_FindAction("TurnLightBeam");
        // The instance must point at this action for the hit time to be read back: once the
        // pointer is null, AIActions_LightBeamHit answers 0.
        Instance(op)->action = &action;
    }
    // Undoes SetUp: the gizmo set goes first, while the pool and the current world are still
    // reachable, and the base fixture goes last.
    void TearDown() override {
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        WorldInfo_Current = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        CMListBase::SetDefaultNodePool(nullptr);
        Game_Pool = nullptr;
        g_frameworkPool = nullptr;
        LightBeamHitResetForTests();
        AIActionKit::TearDown();
    }

    GizmoLightBeam* Beam(QoVec at) {
        GizmoLightBeam* b = GizmoLightBeam_From(beams->AddGizmo(&world, &at, 0x8000, 0));
        b->options = kBeamRoleStaffSpot;
        return b;
    }
    // Id and object together say which beam the character operates. A test that wants no operator
    // overwrites the id with -1.
    void Mount(GizmoLightBeam* b) {
        op->ctx.contextId = int16_t(CharContextId_LightBeam);
        op->ctx.ctxObject = b;
    }
    // Slot n uses character n + 1, because character 0 is the operator: slot 0 is chars[1] and
    // slot 1 is chars[2].
    GameObject* Player(int32_t slot, QoVec at) {
        GameObject* p = Char(1 + slot, 2, at);
        p->charFlags |= kCharFlagPlayerControlled;
        MakePlayer(p, slot);
        return p;
    }
    // The far end of the unobstructed beam, worked out from the direction alone. Direction (5, -2,
    // 1) has length 5.48, so the end lies near (3.65, -0.46, 0.73).
    QoVec End() const {
        const QoVec d = BeamTest_unit(spot->beamDirection);
        return {kBeamTestStart.x + d.x * kBeamTestLength, kBeamTestStart.y + d.y * kBeamTestLength,
                kBeamTestStart.z + d.z * kBeamTestLength};
    }
    int32_t Update(const char* const* words, int32_t n, int32_t first) {
        std::vector<char*> w;
        // The action takes writable words, so they are copied. All the strings must be in place
        // before their addresses are collected, as growing the vector could move them.
        text.assign(words, words + n);
        for (std::string& s : text)
            w.push_back(s.data());
        // The closing null is not counted in n, which is the number of real words.
        w.push_back(nullptr);
        return action.def->fn(&sys, Instance(op), &op->ai, w.data(), n, first, kBeamTestDt);
    }
    int32_t Line(std::initializer_list<const char*> words, int32_t first) {
        std::vector<const char*> v(words);
        return Update(v.data(), int32_t(v.size()), first);
    }

    // Declared before the pool, so it is destroyed after it and the pool never outlives the memory
    // it manages.
    std::vector<unsigned char> poolBlock, registryArena, levelArena;
    std::unique_ptr<MemoryManager> pool;
    LevelData level = {};
    WorldInfo world = {};
    GizmoLightBeamManager* beams = nullptr;
    GizmoPlugManager* plugs = nullptr;
    GameObject* op = nullptr;
    GizmoLightBeam* spot = nullptr;
    AIScriptAction action = {};
    std::vector<std::string> text;
};

TEST_F(LightBeamActionsTest, TheFirstCallNeedsAPlugOrABeamAndABeamNameIsAPlugName) {
    GizmoBase* plug = plugs->AddGizmo(&world, &kBeamTestStart, 0, 0);
    std::snprintf(plug->name, sizeof plug->name, "%s", "socket");
    // Undoes the mounting done in SetUp; otherwise the operator's own beam would be there to use
    // and the words would not decide the result.
    op->ctx.contextId = -1;  // operates no beam
    struct Case {
        const char* what;
        std::initializer_list<const char*> words;
        int32_t result;
    } cases[] = {
        {"no words", {}, 1},
        {"an unknown plug", {"name=nothing"}, 1},
        {"a beam name is read as a plug name", {"BeamName=socket"}, 0},
        {"the nearest plug", {"nearest"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line(c.words, 1), c.result) << c.what;
        // Result 1 means the action ended at once, so only the accepted cases go on. They must
        // keep answering 0 for 20 further updates, which is 2 s.
        for (int32_t n = 0; c.result == 0 && n < 20; ++n)
            ASSERT_EQ(Line(c.words, 0), 0) << c.what << ": it never finishes";
        EXPECT_EQ(op->ctx.contextId, -1) << c.what << ": nothing mounted";
    }
}

TEST_F(LightBeamActionsTest, AnOperatorKeepsItsBeamAndStartsItAlongTheStartDirection) {
    // Stands exactly at the operator, while the mounted spot is 0.5 away, so a search by distance
    // would pick this one.
    GizmoLightBeam* nearer = Beam({0.0f, 0.0f, 0.0f});
    ASSERT_EQ(Line({"BeamNearest"}, 1), 0);
    EXPECT_EQ(op->ctx.ctxObject, spot) << "not the nearer one";
    EXPECT_FLOAT_EQ(spot->beamDirection.x, 5.0f);
    EXPECT_FLOAT_EQ(spot->beamDirection.y, -2.0f);
    EXPECT_FLOAT_EQ(spot->beamDirection.z, 1.0f);
    (void)nearer;
}

TEST_F(LightBeamActionsTest, TheChaseMovesTheEndAtSpeedOneAndNeverFinishes) {
    const GameObject* p = Player(0, {1.0f, 1.0f, 3.0f});
    ASSERT_EQ(Line({"BeamNearest"}, 1), 0);
    // Tracks the smallest squared gap between beam end and player. The player is 3.16 from the
    // start and the end always 4, so the gap cannot fall below about 0.70.
    float nearest = 1e9f;
    for (int32_t n = 0; n < 150; ++n) {
        const QoVec e = End();
        const QoVec y = {p->pos.x - e.x, p->pos.y - e.y, p->pos.z - e.z};
        nearest = std::fmin(nearest, y.x * y.x + y.y * y.y + y.z * y.z);
        // Expected step: the end moves by the gap times 0.1, then the line from the start is made
        // unit length again. It must be computed before the update, from the old end.
        const QoVec want = BeamTest_unit({e.x + y.x * kBeamTestDt - kBeamTestStart.x,
                                          e.y + y.y * kBeamTestDt - kBeamTestStart.y,
                                          e.z + y.z * kBeamTestDt - kBeamTestStart.z});
        ASSERT_EQ(Line({"BeamNearest"}, 0), 0) << n;
        const QoVec got = BeamTest_unit(spot->beamDirection);
        ASSERT_NEAR(got.x, want.x, 1e-5f) << n;
        ASSERT_NEAR(got.y, want.y, 1e-5f) << n;
        ASSERT_NEAR(got.z, want.z, 1e-5f) << n;
    }
    EXPECT_LT(nearest, kBeamChaseNearSq) << "the slowing down was reached too";
}

TEST_F(LightBeamActionsTest, AStruckBeamIsLockedForSixSecondsThenReleasedForFive) {
    Player(0, {3.0f, 1.0f, 3.0f});
    GizmoLightBeam* other = Beam({0.0f, 1.0f, 10.0f});
    spot->segment.SetHitKind(kBeamHitMirror);
    spot->segment.target = other;
    ASSERT_EQ(Line({"BeamNearest"}, 1), 0);
    // The locked direction is the other beam's position taken as a vector, (0, 1, 10) scaled to
    // length 1, about (0, 0.0995, 0.995).
    const QoVec toOther = BeamTest_unit(other->position);
    std::vector<int32_t> runs;  // lengths of the locked and the following runs
    bool locked = false;
    for (int32_t n = 0; n < 240; ++n) {
        const QoVec before = spot->beamDirection;
        ASSERT_EQ(Line({"BeamNearest"}, 0), 0);
        const QoVec d = BeamTest_unit(spot->beamDirection);
        const bool atOther =
            std::fabs(d.x - toOther.x) + std::fabs(d.y - toOther.y) + std::fabs(d.z - toOther.z) <
            1e-5f;
        const bool still = before.x == spot->beamDirection.x && before.y == spot->beamDirection.y &&
                           before.z == spot->beamDirection.z;
        if (still && !atOther)
            continue;  // the update that starts a lock
        // A new run opens at the first counted update and whenever the state flips, so locked and
        // released runs alternate in the list.
        if (runs.empty() || atOther != locked)
            runs.push_back(0);
        locked = atOther;
        ++runs.back();
    }
    // The 240 updates leave room for this: 60 + 51 + 60 is 171, so a fourth run has begun and the
    // third is complete.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_NEAR(runs[0], 60, 2) << "locked for 6 s";
    EXPECT_NEAR(runs[1], 51, 2) << "released for 5 s (and the update ending it)";
    EXPECT_NEAR(runs[2], 60, 2) << "then locked again";
}

TEST_F(LightBeamActionsTest, TheSelfHitCountsWhileTheChainEndsAtTheOperator) {
    Player(0, {1.0f, 1.0f, 3.0f});
    // The chain is spot, mirror, operator: the operator is hit by way of a second beam, which is
    // what counts as a self hit.
    GizmoLightBeam* mirror = Beam({0.0f, 1.0f, 4.0f});
    spot->segment.SetHitKind(kBeamHitMirror);
    spot->segment.target = mirror;
    mirror->segment.SetHitKind(kBeamHitCharacter);
    mirror->segment.target = op;
    ASSERT_EQ(Line({"BeamNearest"}, 1), 0);
    for (int32_t n = 1; n <= 5; ++n) {
        ASSERT_EQ(Line({"BeamNearest"}, 0), 0);
        // Each update adds its own time, so the value climbs from 0.1 to 0.5 over the five
        // updates.
        EXPECT_NEAR(AIActions_LightBeamHit(Instance(op)), n * kBeamTestDt, 1e-5f);
        EXPECT_EQ(op->beamEffectIds[0], kBeamEffectIdle);
        EXPECT_EQ(op->beamEffectIds[1], kBeamEffectSelfHit);
    }
    struct Case {
        const char* what;
        GizmoLightBeam* beam;
        GameObject* target;
    } cases[] = {
        {"the chain ends at someone else", mirror, &chars[5]},
        {"the beam strikes the operator directly", spot, op},
    };
    // The cases build on each other. The first must drop the time from 0.5 to 0 in a single
    // update; the second turns the spot itself on the operator, with no beam in between.
    for (const Case& c : cases) {
        c.beam->segment.SetHitKind(kBeamHitCharacter);
        c.beam->segment.target = c.target;
        ASSERT_EQ(Line({"BeamNearest"}, 0), 0);
        EXPECT_EQ(AIActions_LightBeamHit(Instance(op)), 0.0f) << c.what;
        EXPECT_EQ(op->beamEffectIds[1], kBeamEffectClear) << c.what;
    }
    Instance(op)->action = nullptr;
    EXPECT_EQ(AIActions_LightBeamHit(Instance(op)), 0.0f) << "another action's scratch";
}

TEST_F(LightBeamActionsTest, AChainOfBeamsEndsAtItsCharacterAndARingEndsAtNone) {
    GizmoLightBeam* a = Beam({1.0f, 0.0f, 0.0f});
    GizmoLightBeam* b = Beam({2.0f, 0.0f, 0.0f});
    // The target is untyped because the hit kind tells what it points at: another beam for a
    // mirror hit, a game object for a character hit. Both must be set together.
    auto strike = [](GizmoLightBeam* from, int32_t kind, void* to) {
        from->segment.SetHitKind(kind);
        from->segment.target = to;
    };
    strike(spot, kBeamHitMirror, a);
    strike(a, kBeamHitMirror, b);
    strike(b, kBeamHitCharacter, &chars[7]);
    EXPECT_EQ(LightBeam_FindHitCharacter(beams, spot), &chars[7]);
    // Only the last link changes, so spot, a and b now lead round to spot again. The search has to
    // stop by itself and answer null.
    strike(b, kBeamHitMirror, spot);
    EXPECT_EQ(LightBeam_FindHitCharacter(beams, spot), nullptr) << "a ring of three";
    strike(spot, kBeamHitMirror, spot);
    EXPECT_EQ(LightBeam_FindHitCharacter(beams, spot), nullptr) << "a beam striking itself";
    strike(spot, kBeamHitObstacle, nullptr);
    EXPECT_EQ(LightBeam_FindHitCharacter(beams, spot), nullptr);
    EXPECT_EQ(LightBeam_FindHitCharacter(nullptr, spot), nullptr);
}

TEST_F(LightBeamActionsTest, ThePlayerFollowedIsChosenAfterEightSecondsThenEveryTen) {
    GameObject* left = Player(0, {-3.0f, 1.0f, 5.0f});
    GameObject* right = Player(1, {6.0f, 1.0f, 5.0f});
    ASSERT_EQ(Line({"BeamNearest"}, 1), 0);
    std::vector<int32_t> turns;  // the updates on which the end turns the other way
    int32_t side = -1;           // the end first heads for the left player
    // Starts at 2 because the call above was the first update, so n / 10 is the time in seconds.
    for (int32_t n = 2; n <= 300; ++n) {
        // Each move concerns the player not being followed at that moment, so the end does not
        // jump; it only changes which player the next choice takes.
        if (n == 90)
            left->pos.x = -10.0f;  // now the furthest from the aim: chosen at the next choice
        if (n == 190)
            right->pos.x = 20.0f;  // and now the right one is
        const float x = End().x;
        ASSERT_EQ(Line({"BeamNearest"}, 0), 0);
        const float dx = End().x - x;
        // A turn is movement of more than 0.01 against the current side, so small drift is
        // ignored. Flipping the side afterwards makes each turn count once.
        if ((side < 0 && dx > 0.01f) || (side > 0 && dx < -0.01f)) {
            turns.push_back(n);
            side = -side;
        }
    }
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_NEAR(turns[0], 81, 1) << "the choice at 8 s takes the right player";
    EXPECT_NEAR(turns[1], 181, 1) << "10 s later the left one";
    EXPECT_NEAR(turns[2], 281, 1) << "and 10 s later the right one again";
}

TEST_F(LightBeamActionsTest, TheSweepWordsLeaveTheBeamsMotionAlone) {
    Player(0, {2.0f, 1.0f, 3.0f});
    const char* const plain[] = {"BeamNearest", "trackspeed=30"};
    const char* const sweep[] = {"BeamNearest", "trackspeed=30", "arcangle=90", "speed=45"};
    std::vector<QoVec> ends[2];
    for (int32_t line = 0; line < 2; ++line) {
        // Both runs get the same starting direction and pass first as 1 on update 0, so they can
        // be compared update by update.
        spot->beamDirection = {0.0f, 0.0f, -1.0f};
        for (int32_t n = 0; n < 60; ++n) {
            ASSERT_EQ(line == 0 ? Update(plain, 2, n == 0) : Update(sweep, 4, n == 0), 0);
            ends[line].push_back(End());
        }
    }
    for (size_t i = 0; i < ends[0].size(); ++i) {
        // Compared exactly, without a tolerance: the extra words may not disturb the arithmetic at
        // all.
        EXPECT_EQ(ends[0][i].x, ends[1][i].x) << i;
        EXPECT_EQ(ends[0][i].z, ends[1][i].z) << i;
    }
}

}  // namespace
