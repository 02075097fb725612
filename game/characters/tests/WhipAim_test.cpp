/*
 * Checks how whip aiming starts, searches for a target, judges reach and sight, and ends in a
 * strike or in nothing. The fixture owns the pad and the whipper, and tests write hold times,
 * screen points and context fields straight into them. The start pass opens the aiming context;
 * later frames run the update pass and then end the interact frame, which moves the offered target
 * on. The search tests skip the start and call the finder directly, closing the frame between
 * cases. The camera matrix and the item kind index are globals, so tests that change them put them
 * back.
 */
#include "game/characters/WhipAim.h"

#include "game/characters/AimMarkerSeams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharCapabilitySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/WhipUse.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/whipkit.h"
#include "game/flow/AimRuleSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/WhipUseSeams.h"
#include "game/gizmokinds/tests/grapple_world.h"
#include "game/gizmokinds/tests/obstacle_world.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/GameConfig.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kWhipButton = kCharSpecialButton;  // the button whose hold time aims

// The world's obstacle gizmos under a camera that projects a point to its
// own x and y (in front while z is positive).
struct WhipAimObstacles {
    // The old matrix is kept before the identity replaces it, so a point at (0.03, 0.01, 1) lands
    // on screen at (0.03, 0.01) and can be held against the cursor without further maths. The
    // destructor restores it even when an ASSERT leaves the test early.
    explicit WhipAimObstacles(WorldInfo& w) : obstacles(w) {
        savedViewProj = QoCameraCurrent->viewProj;
        QoMtxSetIdentity(&QoCameraCurrent->viewProj);
    }
    ~WhipAimObstacles() { QoCameraCurrent->viewProj = savedViewProj; }
    // A copy would restore the camera a second time when it went out of scope, possibly while the
    // first object still relies on the identity matrix.
    WhipAimObstacles(const WhipAimObstacles&) = delete;
    WhipAimObstacles& operator=(const WhipAimObstacles&) = delete;
    // A whippable obstacle at the point, shown and on.
    GizmoObstacle* Add(const QoVec& centre) {
        GizmoObstacle* o = obstacles.Add(centre);
        // These are the gizmo's own flags. Whether the whip may pull the obstacle sits apart in
        // obstacleFlags, which the cases overwrite.
        o->flags |= kGizmoVisible | kGizmoActive;
        return o;
    }

    ObstacleTestSet obstacles;
    QoMtx savedViewProj;
};

// Members are built in declaration order: the kit must come before the whipper made from it, and
// the pad before the constructor body links the two. The whipper keeps a pointer to the pad, so
// both have to live in the same fixture.
struct WhipAimTest : ::testing::Test {
    WhipAimTest() {
        whipper->input = &pad;
        whipper->screenPos = {0.0f, 0.0f, 1.0f};
    }
    // A creature at (x, 0, z) shown at screen point (sx, sy).
    GameObject* Target(int32_t index, float x, float z, float sx, float sy) {
        // World and screen positions are set independently here. The world point decides distance
        // and walls, the screen point decides closeness to the cursor, and a test can vary one
        // while the other stays still.
        GameObject* c = k.Creature(index, x, z);
        c->onScreen = 1;
        c->screenPos = {sx, sy, 1.0f};
        return c;
    }
    // One frame of the aiming update, the offer then shown.
    void Frame() {
        // The update must run before the frame is closed: it makes this frame's offer, and closing
        // the frame passes that offer on. A target therefore needs two of these calls before it
        // shows up as the remembered interaction.
        Whip_Aim(whipper, kWhipAimPassUpdate);
        Character_EndInteractFrame(whipper);
    }
    void StartAiming() {
        // 0.26 lies inside the one-frame window that starts an aim, from 0.25 up to 0.25 + 1/30,
        // about 0.283. The ASSERT below returns from this helper alone, so the calling test goes
        // on after a failure.
        whipper->whipHoldTime = 0.26f;
        Whip_Aim(whipper, kWhipAimPassStart);
        ASSERT_TRUE(Aiming());
    }
    bool Aiming() const { return whipper->ctx.contextId == CharContextId_Whip_Target; }
    // The first context point holds the cursor. Setting it directly lets a search run without the
    // start pass.
    void SetCursor(float x, float y) { whipper->ctx.ctxPoints[0] = {x, y, 1.0f}; }

    WhipKit k;
    PadInput pad = {};
    GameObject* whipper = k.Whipper(0.0f, 0.0f);
};

// ---- Starting -------------------------------------------------------------------------

TEST_F(WhipAimTest, AimingStartsOnlyInTheFrameTheHoldCrossesAQuarterSecond) {
    // With 1/30 s frames, a hold of 0.27 was about 0.237 one frame earlier and so crossed 0.25
    // just now, while 0.3 was already about 0.267 and has missed its frame. The last two rows use
    // a good hold time, so the refusal comes from the ground or player condition.
    struct Case {
        float hold;
        uint8_t onGround;
        bool player;
        bool starts;
    } cases[] = {
        {0.2f, 1, true, false},   // a tap: the normal whip use takes it
        {0.25f, 1, true, true},   // exactly across
        {0.27f, 1, true, true},   // crossed during this frame (1/30 s)
        {0.3f, 1, true, false},   // crossed a frame ago
        {0.26f, 0, true, false},  // in the air
        {0.26f, 1, false, false},
    };
    for (const Case& c : cases) {
        // Leaves the aiming context by hand; otherwise a start in an earlier case would still read
        // as aiming in this one.
        whipper->ctx.contextId = -1;
        whipper->whipHoldTime = c.hold;
        whipper->onGround = c.onGround;
        whipper->charFlags = c.player ? (whipper->charFlags | kCharFlagPlayerControlled)
                                      : (whipper->charFlags & ~kCharFlagPlayerControlled);
        Whip_Aim(whipper, kWhipAimPassStart);
        EXPECT_EQ(Aiming(), c.starts) << c.hold << " " << int(c.onGround) << " " << c.player;
    }
    // The action button's hold time counts under "whip_actiontarget".
    whipper->ctx.contextId = -1;
    // The last case cleared the player flag, so it has to be set again. The main hold time is then
    // zeroed, which leaves the second timer as the sole reason to start.
    whipper->charFlags |= kCharFlagPlayerControlled;
    whipper->whipHoldTime = 0.0f;
    whipper->whipHoldTimeAlt = 0.26f;
    GameRules.whipActionTarget = 1;
    Whip_Aim(whipper, kWhipAimPassStart);
    EXPECT_TRUE(Aiming());
}

// Separates the start check from the update check. A bit in the second mask is enough to start
// when the grant is given, yet the next update ends the aiming, while a bit in the first mask
// satisfies both.
TEST_F(WhipAimTest, EnforcedAbilitiesAreTheCharactersOwnWhipBits) {
    struct Case {
        uint64_t mask;
        uint64_t mask2;
        uint64_t typeAbilities;
        bool grantAnswer;
        bool starts;
        bool staysAiming;
    } cases[] = {
        {0x4000, 0, 0, true, true, true},
        {0x4000, 0, 0, false, true, true},  // already has it: nothing to grant
        {0, 0x4000, 0, true, true, false},  // granted for the start only
        {0, 0x4000, 0, false, false, false},
        {0, 0, 0x4000, true, false, false},  // the type's bits are not the character's
        {0, 0, 0, true, false, false},
    };
    // The ability checks are enforced from here on; the last two rows depend on it, since they
    // expect a refusal on the ground with a good hold time.
    CharAction_Switches.capability = 1;
    for (const Case& c : cases) {
        whipper->ctx.contextId = -1;
        whipper->capabilityMask = c.mask;
        whipper->capabilityMask2 = c.mask2;
        k.kit.data.abilities = uint32_t(c.typeAbilities);
        CharCapability_CheckAnswer = c.grantAnswer;
        whipper->whipHoldTime = 0.26f;
        Whip_Aim(whipper, kWhipAimPassStart);
        EXPECT_EQ(Aiming(), c.starts) << std::hex << c.mask << " " << c.mask2;
        // Forces the aiming context even where the start was refused, so the update is judged on
        // its own. The button is held too, so an exit cannot come from letting go.
        whipper->ctx.contextId = CharContextId_Whip_Target;
        pad.held = kWhipButton;
        Frame();
        EXPECT_EQ(Aiming(), c.staysAiming) << std::hex << c.mask << " " << c.mask2;
    }
    CharCapabilitySeamsResetForTests();
}

TEST_F(WhipAimTest, TheCursorStartsAtTheCharactersScreenPointClamped) {
    // Three rules in one point: x 0.95 is cut to 0.85, y -0.3 is inside the range and stays, and
    // depth 0.5 is replaced by 1.
    whipper->screenPos = {0.95f, -0.3f, 0.5f};
    StartAiming();
    EXPECT_FLOAT_EQ(whipper->ctx.ctxPoints[0].x, 0.85f);
    EXPECT_FLOAT_EQ(whipper->ctx.ctxPoints[0].y, -0.3f);
    EXPECT_FLOAT_EQ(whipper->ctx.ctxPoints[0].z, 1.0f);
    EXPECT_FLOAT_EQ(whipper->ctx.ctxPoints[1].x, 0.0f);
}

// ---- The search -----------------------------------------------------------------------

TEST_F(WhipAimTest, TheCharacterNearestTheCursorWinsWithinTheWindow) {
    // Two limits apply together: a box and a round distance of 0.15. (0.1, 0) is close enough but
    // on the edge of the box, so it fails. (0.09, 0.13) fits the box, but its distance is the root
    // of 0.0081 + 0.0169, about 0.158, so it fails too.
    struct Case {
        float sx, sy;
        bool found;
    } window[] = {
        {0.09f, 0.0f, true},   {0.1f, 0.0f, false},
        {0.0f, 0.14f, true},   {0.0f, 0.16f, false},  // inside |dy| < 0.2 but beyond 0.15
        {0.09f, 0.13f, false},                        // inside the window but beyond 0.15
    };
    for (const Case& c : window) {
        GameObject* t = Target(1, 0.0f, 0.6f, c.sx, c.sy);
        const int32_t kind = WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll);
        // A negative kind means that nothing was found; the tests for single kinds expect -1
        // there.
        EXPECT_EQ(kind >= 0, c.found) << c.sx << " " << c.sy;
        EXPECT_EQ(whipper->interactFrameTarget == t, c.found);
        Character_EndInteractFrame(whipper);
    }
    // Screen distance decides, not world distance. The first creature is closer in the world (0.6
    // against 0.7) but about 0.071 from the cursor, while the second is about 0.036 away and wins.
    GameObject* far = Target(1, 0.0f, 0.6f, 0.05f, 0.05f);
    GameObject* near = Target(2, 0.0f, 0.7f, -0.03f, 0.02f);
    EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll), 22);
    EXPECT_EQ(whipper->interactFrameTarget, near);
    EXPECT_NE(whipper->interactFrameTarget, far);
}

TEST_F(WhipAimTest, TheDistanceGivesTheKindAndTheReach) {
    // The wall's front face lies at z 1.4, so the target at 1.2 is clear and the one at 2.0 is
    // hidden. The target at 3.0 is both hidden and too far, and the expected 1 shows that being
    // out of reach takes precedence over the wall's 2.
    k.Wall(0.0f, 1.5f, 2.0f, 0.1f);
    struct Case {
        float z;
        int32_t kind;
        uint8_t blocked;
    } cases[] = {
        {0.3f, 21, 0},  // near
        {0.9f, 22, 0},  // mid
        {1.2f, 23, 0},  // far, in front of the wall
        {2.0f, 23, 2},  // behind the wall
        {3.0f, 23, 1},  // beyond 2.5: out of reach
    };
    for (const Case& c : cases) {
        Target(1, 0.0f, c.z, 0.0f, 0.0f);
        EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll), c.kind) << c.z;
        EXPECT_EQ(whipper->interactBlocked, c.blocked) << c.z;
        Character_EndInteractFrame(whipper);
    }
}

TEST_F(WhipAimTest, TheSetsSplitAICharactersFromPlayers) {
    GameObject* ai = Target(1, 0.0f, 0.6f, 0.0f, 0.0f);
    GameObject* player = k.kit.Party(2, 1, true);
    WhipKit::Place(player, 0.5f, 0.6f);
    player->onScreen = 1;
    // The player stands 0.01 off the cursor and the AI exactly on it, so the search over both sets
    // has one right answer: the AI.
    player->screenPos = {0.01f, 0.0f, 1.0f};
    struct Case {
        int32_t which;
        GameObject* found;
    } cases[] = {{kWhipAimAI, ai}, {kWhipAimPlayers, player}, {kWhipAimAll, ai}};
    for (const Case& c : cases) {
        EXPECT_GE(WhipAim_FindTarget(&k.kit.world, whipper, c.which), 0);
        EXPECT_EQ(whipper->interactFrameTarget, c.found) << c.which;
        Character_EndInteractFrame(whipper);
    }
    // Tethered, dead, off screen or tied characters are not aimed at.
    ai->tetherFlags = 0x40;
    EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAI), -1);
    // Each state is undone before the next is set, so one cause at a time hides the target.
    // Searching the AI set keeps the player, still near the cursor, from being found instead.
    ai->tetherFlags = 0;
    ai->deadKind = 1;
    EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAI), -1);
    ai->deadKind = 0;
    ai->ctx.contextId = int16_t(CharContextId_Deactivated);
    ai->ctx.ctxKind = 3;
    EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAI), -1);
}

TEST_F(WhipAimTest, AGrapplePointBeyondItsReachInHeightIsNeverOffered) {
    // A plain hook under the cursor with a rope of 1.0; the whipper's centre
    // moves below and above it.
    WhipAimObstacles level(k.kit.world);
    // The hooks need the obstacle helper above as well, because its identity camera is what puts a
    // hook at (0, 0, 1) under the cursor.
    GrappleTestSet grapples(k.kit.world);
    GizmoGrapple* g = grapples.Add({0.0f, 0.0f, 1.0f}, false);
    ASSERT_NE(g, nullptr);
    g->ropeLength = 1.0f;
    SetCursor(0.0f, 0.0f);
    CursorSearchRecord& r = WhipGizmoSearch_Record.cursor;
    struct Case {
        float hookAbove;  // hook height over the whipper's centre
        uint32_t levelSwitch;
        int32_t kind;
    } cases[] = {{0.9f, 0, 29}, {1.1f, 0, -1}, {1.1f, 0x2, 29}, {-1.1f, 0, -1}};
    for (const Case& c : cases) {
        // The hook stays at height 0 and the whipper moves: 0.9 above means a centre at -0.9. With
        // a rope of 1.0, differences of 1.1 up or down are refused, unless the level's switch
        // holds 0x2, which lifts the limit for the third row.
        whipper->centre.y = -c.hookAbove;
        r.grappleSwitch = c.levelSwitch;
        EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll), c.kind) << c.hookAbove;
        EXPECT_EQ(whipper->interactFrameTarget, c.kind == 29 ? g : nullptr) << c.hookAbove;
        Character_EndInteractFrame(whipper);
    }
    r.grappleSwitch = 0;
    // Half a unit is well within the rope, so the refusals below come from the hook's state, its
    // depth or its screen point and not from height.
    whipper->centre.y = -0.5f;
    // A hook switched off, behind the view or off the cursor is not offered.
    g->SetActive(0);
    EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll), -1);
    Character_EndInteractFrame(whipper);
    g->SetActive(1);
    g->hookPoint.z = -1.0f;
    EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll), -1);
    Character_EndInteractFrame(whipper);
    g->hookPoint = {0.2f, 0.0f, 1.0f};
    EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll), -1);
    Character_EndInteractFrame(whipper);
    // An obstacle nearer the cursor wins over the grapple.
    g->hookPoint = {0.0f, 0.1f, 1.0f};
    // The hook is now 0.1 from the cursor and the obstacle 0.01. The obstacle is offered through
    // its record, not through the gizmo itself, which is why the check converts it.
    GizmoObstacle* o = level.Add({0.01f, 0.0f, 1.0f});
    EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll), 30);
    EXPECT_EQ(whipper->interactFrameTarget, Obstacles_RecordOf(o));
}

TEST_F(WhipAimTest, TheObstacleUnderTheCursorIsTheNearestPullableInFront) {
    WhipAimObstacles level(k.kit.world);
    const float cursor[2] = {0.0f, 0.0f};
    GizmoObstacle* near = level.Add({0.03f, 0.01f, 1.0f});
    GizmoObstacle* far = level.Add({0.05f, 0.1f, 1.0f});
    // The far obstacle sits about 0.112 from the cursor, the root of 0.0025 + 0.01. A near one at
    // 0.15 up is inside the window yet loses to it, while one at 0.08 up wins.
    struct Case {
        const char* what;
        QoVec at;        // where the nearer one stands
        uint32_t flags;  // its flags
        GizmoObstacle* found;
    } cases[] = {
        {"the nearer", {0.03f, 0.01f, 1.0f}, kObstWhippable, near},
        {"not whippable", {0.03f, 0.01f, 1.0f}, 0, far},
        {"behind the view", {0.03f, 0.01f, -1.0f}, kObstWhippable, far},
        {"beyond the window across", {0.12f, 0.0f, 1.0f}, kObstWhippable, far},
        {"within the window up", {0.0f, 0.15f, 1.0f}, kObstWhippable, far},
        {"nearest within the window up", {0.0f, 0.08f, 1.0f}, kObstWhippable, near},
    };
    for (const Case& c : cases) {
        near->centre = c.at;
        near->obstacleFlags = c.flags;
        float score = -1.0f;
        QoVec pull = {};
        EXPECT_EQ(Obstacle_FindUnderCursor(&k.kit.world, whipper, cursor, &score, &pull),
                  Obstacles_RecordOf(c.found))
            << c.what;
        EXPECT_FLOAT_EQ(pull.y, c.found->centre.y) << c.what;
        // 0.0225 is 0.15 squared. The far obstacle's squared offset, 0.0125, fits under it.
        EXPECT_LT(score, 0.0225f) << c.what;
    }
    // Nothing whippable in front: no obstacle and the worst score.
    near->obstacleFlags = far->obstacleFlags = 0;
    // Starts from the best possible score, so the check proves that a failed search overwrites it.
    // The pull point may be null when the caller does not want it.
    float score = 0.0f;
    EXPECT_EQ(Obstacle_FindUnderCursor(&k.kit.world, whipper, cursor, &score, nullptr), nullptr);
    EXPECT_EQ(score, kObstacleCursorNone);
}

TEST_F(WhipAimTest, AnObstacleOwnsHitsOnItsBodiesAndWithinItsBounds) {
    WhipAimObstacles level(k.kit.world);
    GizmoObstacle* o = level.Add({0.0f, 0.0f, 2.0f});
    o->boundRadius = 0.5f;
    CourseObstacle* record = Obstacles_RecordOf(o);
    PholmRayHit hit = {};
    // With no body in the hit, the bounds decide. This point is about 0.36 from the centre, inside
    // the radius of 0.5; the next, at z 1.2, is about 0.85 away.
    hit.point = {0.0f, 0.3f, 1.8f, 1.0f};
    EXPECT_TRUE(Obstacle_OwnsHit(record, nullptr, nullptr, &hit)) << "inside its bounds";
    hit.point = {0.0f, 0.3f, 1.2f, 1.0f};
    EXPECT_FALSE(Obstacle_OwnsHit(record, nullptr, nullptr, &hit)) << "a wall before it";
    // A hit on a body not its own is not its own, wherever it lies.
    RigidBody* crate = PholmMakeBoxBody(1.0f, PholmVec{0.5f, 0.5f, 0.5f, 0.0f});
    // Once the hit names a body, ownership follows the body: the point is at the obstacle's very
    // centre and is still refused.
    hit.body = crate;
    hit.point = {0.0f, 0.0f, 2.0f, 1.0f};
    EXPECT_FALSE(Obstacle_OwnsHit(record, nullptr, nullptr, &hit));
    delete crate;
    EXPECT_FALSE(Obstacle_OwnsHit(nullptr, nullptr, nullptr, &hit));
    EXPECT_FALSE(Obstacle_OwnsHit(record, nullptr, nullptr, nullptr));
}

TEST_F(WhipAimTest, ItemsInFrontUnderTheCursorAreOfferedByTheirWeight) {
    // The level's item manager with one item; the camera projects a point
    // to its own x and y.
    GizItemManager manager;
    GizmoKindEntry entry;
    GizmoSet set;
    // The kind index selects the entry in the set's array, so 0 points the item search at the
    // single entry built here.
    GizKind_Item = 0;
    entry.manager = &manager;
    set.kinds = &entry;
    set.kindCount = 1;
    k.kit.world.gizmos = &set;
    const QoMtx savedViewProj = QoCameraCurrent->viewProj;
    QoMtxSetIdentity(&QoCameraCurrent->viewProj);
    ZuboSpecial special;
    GizItemType type = {};
    GizItem item;
    item.type = &type;
    item.object = &special;
    item.flags = kGizmoVisible | kGizmoActive;
    item.flagsB = kGizItemAvailable;
    manager.gizmos.InsertAfter(&item, nullptr);
    struct Case {
        // The flag rows probe single bits of the type's 64-bit flags. In the high word 0x1 and
        // 0x1000 forbid the grab while 0x2 does not, so a test of the whole high word would fail
        // here.
        const char* what;
        QoVec at;
        uint64_t typeFlags;
        int32_t kind;
        uint8_t blocked;
    } cases[] = {
        {"light", {0.02f, 0.0f, 1.0f}, 0, 18, 0},
        {"heavy", {0.02f, 0.0f, 1.0f}, kGizItemFlagSuperCarry, 19, 0},
        {"far", {0.02f, 0.0f, 3.0f}, 0, 18, 1},
        {"behind the camera", {0.02f, 0.0f, -1.0f}, 0, -1, 0},
        {"off the cursor", {0.3f, 0.0f, 1.0f}, 0, -1, 0},
        {"a type the whip may not grab", {0.02f, 0.0f, 1.0f}, 0x8000000, -1, 0},
        {"cannot_whip_grab", {0.02f, 0.0f, 1.0f}, uint64_t(0x1000) << 32, -1, 0},
        {"the other high-word bit", {0.02f, 0.0f, 1.0f}, uint64_t(0x1) << 32, -1, 0},
        {"a neighbouring high-word bit", {0.02f, 0.0f, 1.0f}, uint64_t(0x2) << 32, 18, 0},
    };
    for (const Case& c : cases) {
        item.current = c.at;
        type.flags = c.typeFlags;
        EXPECT_EQ(WhipAim_FindTarget(&k.kit.world, whipper, kWhipAimAll), c.kind) << c.what;
        if (c.kind >= 0) {
            EXPECT_EQ(whipper->interactFrameTarget, &item) << c.what;
            EXPECT_EQ(whipper->interactBlocked, c.blocked) << c.what;
        }
        Character_EndInteractFrame(whipper);
    }
    // The item is declared after its manager and is destroyed first, so it has to leave the list
    // while both still exist. The world pointer is cleared as well, because it refers to a set on
    // this stack.
    manager.gizmos.UnlinkAll();
    k.kit.world.gizmos = nullptr;
    GizKind_Item = -1;
    QoCameraCurrent->viewProj = savedViewProj;
}

// ---- Line of sight --------------------------------------------------------------------

TEST_F(WhipAimTest, WallsAndMovingBodiesBlockTheLine) {
    const QoVec target = {0.0f, 0.5f, 3.0f};
    EXPECT_EQ(Whip_HasLineOfSight(whipper, &target, nullptr, nullptr), 1);
    k.Wall(0.0f, 1.5f, 2.0f, 0.1f);
    Entity* hit = nullptr;
    QoVec point = {};
    EXPECT_EQ(Whip_HasLineOfSight(whipper, &target, &hit, &point), 0);
    // The wall is centred on z 1.5 and reaches 0.1 toward the whipper, so the line meets it at
    // 1.4.
    EXPECT_NEAR(point.z, 1.4f, 1e-3f);

    // The wall goes first, so the crate is the one thing left that can stop the line.
    k.world->RemoveEntity(k.walls.back());
    RigidBody* crate = PholmMakeBoxBody(1.0f, PholmVec{0.5f, 0.5f, 0.5f, 0.0f});
    crate->SetPosition(PholmVec{0.0f, 0.5f, 1.5f, 1.0f});
    crate->SyncDynamics();
    k.world->AddEntity(crate);
    EXPECT_EQ(Whip_HasLineOfSight(whipper, &target, &hit, nullptr), 0);
    EXPECT_EQ(hit, crate);
    // The world holds a pointer to the crate, so it is removed before it is deleted.
    k.world->RemoveEntity(crate);
    delete crate;
}

// ---- The update -----------------------------------------------------------------------

TEST_F(WhipAimTest, ATargetThatSlipsFromTheCursorIsKeptForASecond) {
    GameObject* t = Target(1, 0.0f, 0.6f, 0.0f, 0.0f);
    StartAiming();
    pad.held = kWhipButton;
    Frame();
    Frame();  // offered twice: remembered
    EXPECT_EQ(whipper->interaction, t);
    EXPECT_FLOAT_EQ(whipper->ctx.ctxDuration, 1.0f);
    t->screenPos = {0.5f, 0.5f, 1.0f};
    // The remembered target has one second left, which is 30 frames. The loop stops at 29, and two
    // more frames follow, so rounding in the countdown cannot decide the result.
    for (int32_t i = 0; i < 29; ++i) {
        Frame();
        ASSERT_EQ(whipper->interaction, t) << i;
    }
    Frame();
    Frame();
    EXPECT_EQ(whipper->interaction, nullptr);
    EXPECT_EQ(whipper->ctx.rememberedTarget, nullptr);
    EXPECT_TRUE(Aiming());
    EXPECT_EQ(AimMarker_Record.shown, 1);
}

TEST_F(WhipAimTest, LettingGoEarlyKeepsAimingToAThirdOfASecondThenStrikes) {
    GameObject* t = Target(1, 0.0f, 0.6f, 0.0f, 0.0f);
    StartAiming();
    pad.held = kWhipButton;
    Frame();
    Frame();
    pad.held = 0;
    // Two held frames and seven released ones make 9/30 = 0.3 s, still short of a third of a
    // second. Two more make about 0.37 s, and the strike has begun.
    for (int32_t i = 0; i < 7; ++i)
        Frame();  // about 0.3 s in all
    ASSERT_TRUE(Aiming());
    Frame();
    Frame();
    EXPECT_EQ(whipper->ctx.contextId, CharContextId_Whip);
    EXPECT_EQ(whipper->whipMode, 10);
    EXPECT_EQ(whipper->ctx.ctxTarget, t);
    EXPECT_EQ(whipper->ctx.ctxBits2 & 0x1u, 0x1u);
    EXPECT_EQ(AimMarker_Record.shown, 0);
}

TEST_F(WhipAimTest, ABlockedOrMissingTargetEndsTheAimingWithoutAStrike) {
    struct Case {
        const char* what;
        float z;
        // The empty case has to come first: a creature made by the second case would otherwise be
        // there to find.
        bool target;
    } cases[] = {{"nothing", 0.6f, false}, {"out of reach", 3.0f, true}};
    for (const Case& c : cases) {
        whipper->ctx.contextId = -1;
        if (c.target)
            Target(1, 0.0f, c.z, 0.0f, 0.0f);
        StartAiming();
        pad.held = kWhipButton;
        // Ten frames are about a third of a second and the release frame takes the aim past it, so
        // letting go is judged at once instead of being held back.
        for (int32_t i = 0; i < 10; ++i)
            Frame();
        pad.held = 0;
        Frame();
        EXPECT_EQ(whipper->ctx.contextId, -1) << c.what;
    }
    // A character that stops being player-controlled leaves at once.
    StartAiming();
    // The button stays held, so losing the player flag is what ends the aiming.
    whipper->charFlags &= ~kCharFlagPlayerControlled;
    pad.held = kWhipButton;
    Frame();
    EXPECT_FALSE(Aiming());
}

}  // namespace
