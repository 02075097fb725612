// A shot with no character to aim at: the shootable gizmo along the aim,
// else the shootable flying part, becomes its target; which parts count, the
// range and cone they must lie in, the bolt types that look for neither,
// and a shot at a part that flies to it and breaks it.
#include "game/gameplay/tests/bolt_fixture.h"
#include "game/gameplay/tests/shooter_types.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/gameplay/CharShoot.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/PartTargets.h"
#include "game/progress/BoltAssist.h"

namespace bolt_test {
namespace {

// The one gizmo kind of these tests answers the aim search with its target
// when it has one.
struct ShotObjectGizmo {
    bool present;
    BoltAimTarget target;
    int32_t asked;
};
// Global because the ray callback is a plain function and gets nothing from the test. The search
// is also handed a pointer to the target in here, which has to outlive the call.
ShotObjectGizmo g_shotObjectGizmo;

int32_t ShotObjectTargets_ray(WorldInfo*, GameObject*, const QoVec*, const QoVec*, float, float,
                              int32_t, int32_t, int32_t, BoltAimTarget** out, float* distance) {
    ++g_shotObjectGizmo.asked;
    // A miss returns 0 and leaves the out pointer and the distance as they were, so a caller may
    // read them only after a 1.
    if (!g_shotObjectGizmo.present)
        return 0;
    *out = &g_shotObjectGizmo.target;
    *distance = 1.0f;
    return 1;
}

// Starts from the default descriptor, so that the aim search is the one callback this kind answers
// in its own way.
void ShotObjectTargets_describe(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "ShotTarget";
    desc->prefix = "";
    desc->callbacks.rayTarget = ShotObjectTargets_ray;
}

// The entry with null functions ends the table for the registration.
const GizmoTypeEntry kShotObjectKinds[] = {{ShotObjectTargets_describe, nullptr},
                                           {nullptr, nullptr}};

struct ShotObjectTargetsTest : BoltFixture {
    BoltType types[1] = {};
    CharTypeData data{};
    CharTypeInfo type{};
    // Memory for the gizmo type registration. It is a member so that it lasts as long as the test
    // using the registered types.
    std::vector<uint8_t> gizmoArena = std::vector<uint8_t>(16 * 1024);
    GizmoSet set;

    // The resets come before the registration, which would otherwise be wiped again, and
    // UseOneBoltType comes before the change to types[0].
    void SetUp() override {
        BoltFixture::SetUp();
        FlyingPartsResetForTests();
        GameGizTypesResetForTests();
        QoSeamsResetForTests();
        g_shotObjectGizmo = {};
        UseOneBoltType(types, &data, &type);
        types[0].farAngle = 0x1000;  // 22.5 degrees either side of the aim
        // The registration takes its memory from a cursor that it may move, bounded by the end
        // address, and returns null on failure.
        uintptr_t at = reinterpret_cast<uintptr_t>(gizmoArena.data());
        uintptr_t stop = at + gizmoArena.size();
        ASSERT_NE(GizmoTypes_Register(&at, &stop, kShotObjectKinds, 45), nullptr);
        world.gizmos = &set;
        // Character_TryShoot is not passed a world, so the one holding the gizmo set is made
        // current here.
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        // The registered types are dropped while the arena behind them still exists, since the
        // arena goes away with the fixture.
        FlyingPartsResetForTests();
        GameGizTypesResetForTests();
        QoSeamsResetForTests();
        BoltFixture::TearDown();
    }
    // A shooter at the origin facing +z, free to shoot.
    GameObject* Shooter(bool player) {
        GameObject* c = Char(0, {}, player);
        c->type = &type;
        c->ctx.contextId = kCharContextNone;
        return c;
    }
    // A live flying part with the kind bits at the point.
    FlyingPart* Part(int32_t slot, QoVec at, uint32_t kinds) {
        FlyingPart& p = FlyingParts_Pool[slot];
        p.state = kFlyingPartLive;
        p.matrix = {};
        // The position is the matrix's fourth row. The box is given in world coordinates around
        // the same point, so position, radius and box have to be changed together.
        p.matrix.m[3][0] = at.x;
        p.matrix.m[3][1] = at.y;
        p.matrix.m[3][2] = at.z;
        p.radius = 0.3f;
        p.boxMin = {at.x - p.radius, at.y - p.radius, at.z - p.radius};
        p.boxMax = {at.x + p.radius, at.y + p.radius, at.z + p.radius};
        p.flagsA = kinds;
        return &p;
    }
};

TEST_F(ShotObjectTargetsTest, WithoutACharacterTheShotAimsAtAShootableGizmoElseAShootablePart) {
    // Marks a case without a target. Just its x is compared, so no real aim point in the table may
    // have x = -99.
    constexpr QoVec kNone = {-99.0f, -99.0f, -99.0f};
    const QoVec ahead = {0.0f, 0.5f, 5.0f};
    // The order of choice is character, then gizmo, then part, and each candidate has its own aim
    // point so that the winner can be told apart. The part at (4, 4) is 45 degrees off the aim,
    // well outside the 22.5 allowed. The paired kinds count only when both bits are set, so 0x8
    // alone does not.
    const struct {
        const char* what;
        QoVec part;
        uint32_t kinds;
        bool gizmo, foe;
        uint32_t flags, flags2;
        bool player;
        QoVec aimedAt;  // kNone: no target
    } cases[] = {
        {"a part ahead", ahead, kPartShootable, false, false, 0, 0, true, ahead},
        {"a part of the paired kinds", ahead, kPartShootablePair, false, false, 0, 0, true, ahead},
        {"a part of only one of the pair", ahead, 0x8, false, false, 0, 0, true, kNone},
        {"a part that is not shootable", ahead, 0, false, false, 0, 0, true, kNone},
        {"a part outside the cone",
         {4.0f, 0.5f, 4.0f},
         kPartShootable,
         false,
         false,
         0,
         0,
         true,
         kNone},
        {"a part behind", {0.0f, 0.5f, -5.0f}, kPartShootable, false, false, 0, 0, true, kNone},
        {"a part out of range",
         {0.0f, 0.5f, 10.5f},
         kPartShootable,
         false,
         false,
         0,
         0,
         true,
         kNone},
        {"the gizmo before the part",
         ahead,
         kPartShootable,
         true,
         false,
         0,
         0,
         true,
         {1.0f, 2.0f, 3.0f}},
        {"a character before both",
         ahead,
         kPartShootable,
         true,
         true,
         0,
         0,
         true,
         {0.0f, 0.5f, 3.0f}},
        {"a type that aims only at bosses", ahead, kPartShootable, true, false, 0,
         kBoltFlag2OnlyBosses, true, kNone},
        {"a type that collides with nothing", ahead, kPartShootable, true, false,
         kBoltFlagNoCollide, 0, true, kNone},
        {"a computer shooter's part", ahead, kPartShootable, false, false, 0, 0, false, ahead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlyingPartsResetForTests();
        types[0].flags = c.flags;
        types[0].flags2 = c.flags2;
        g_shotObjectGizmo.present = c.gizmo;
        g_shotObjectGizmo.target.position = {1.0f, 2.0f, 3.0f};
        // Removes the foe an earlier case may have placed, which would otherwise win over the
        // gizmo and the part.
        chars[1] = GameObject{};
        GameObject* s = Shooter(c.player);
        if (c.foe)
            Char(1, {0.0f, 0.0f, 3.0f}, !c.player);
        FlyingPart* part = Part(7, c.part, c.kinds);
        // The shot goes off in each case, with or without a target, so the return value says
        // nothing about the aim.
        ASSERT_EQ(Character_TryShoot(s, 1, 0, 0.0f), 1);
        const bool aimed = c.aimedAt.x != kNone.x;
        EXPECT_EQ((s->controlFlags2 & kCharControl2Aim) != 0, aimed);
        if (aimed) {
            // For the character case the foe stands at height 0 but the expected y is 0.5, because
            // the aim is at its centre and not its feet.
            EXPECT_FLOAT_EQ(s->shootTargetPoint.x, c.aimedAt.x);
            EXPECT_FLOAT_EQ(s->shootTargetPoint.y, c.aimedAt.y);
            EXPECT_FLOAT_EQ(s->shootTargetPoint.z, c.aimedAt.z);
        }
        // The part is remembered as the target object just when it won the choice, not when a
        // gizmo or a character was aimed at instead.
        EXPECT_EQ(s->aimTargetObject == part, aimed && !c.gizmo && !c.foe);
    }
}

TEST_F(ShotObjectTargetsTest, TheCurrentTargetPartIsTakenOnlyWhenNoOtherPartQualifies) {
    GameObject* s = Shooter(true);
    FlyingPart* near = Part(3, {0.0f, 0.5f, 4.0f}, kPartShootable);
    FlyingPart* far = Part(9, {0.0f, 0.5f, 8.0f}, kPartShootable);
    const QoVec muzzle = s->centre, dir = {0.0f, 0.0f, 1.0f};
    // The range is passed both plain and squared, 10 and 100, and the two have to agree. With no
    // current target the nearer part wins.
    EXPECT_EQ(Parts_FindTarget(s, &muzzle, &dir, 10.0f, 100.0f, 1, 0), near);
    s->aimTargetObject = near;
    // The near part is now the current target, so the far one is preferred although it is twice as
    // far away.
    EXPECT_EQ(Parts_FindTarget(s, &muzzle, &dir, 10.0f, 100.0f, 1, 0), far);
    far->state = 0;
    // With the far part no longer live, the current target is the last one left and is taken
    // again.
    EXPECT_EQ(Parts_FindTarget(s, &muzzle, &dir, 10.0f, 100.0f, 1, 0), near);
    EXPECT_EQ(Parts_FindTarget(s, &muzzle, &dir, 10.0f, 100.0f, 1, -1), nullptr) << "no type";
}

TEST_F(ShotObjectTargetsTest, AShotAtAPartFliesToItAndBreaksIt) {
    for (const uint32_t kinds : {kPartShootable, kPartShootablePair}) {
        SCOPED_TRACE(kinds);
        FlyingPartsResetForTests();
        BoltsResetForTests();
        GameObject* s = Shooter(true);
        // 0x1000 is 22.5 degrees, while the part at (1.5, 4) lies about 20.6 degrees off the z
        // axis. It is inside the cone but not on the line of the heading.
        s->heading = 0x1000;  // facing past the part: the bolt still flies at it
        FlyingPart* part = Part(5, {1.5f, 0.5f, 4.0f}, kinds);
        ASSERT_EQ(Character_TryShoot(s, 1, 0, 0.0f), 1);
        // Asking for the shot and launching the bolt are two steps: the first picks the target and
        // stores the bolt type, which the second takes from shotBoltType.
        ASSERT_EQ(Character_FireBolt(s, s->shotBoltType, 0), 1);
        const Bolt& b = Bolt_Pool[0];
        // This cross product is zero when the direction is parallel to (1.5, 4). The unit
        // direction is about (0.351, 0.936), and both products come to 1.404.
        EXPECT_NEAR(b.direction.x * 4.0f - b.direction.z * 1.5f, 0.0f, 1e-4f) << "toward it";
        // Stops on the frame the part breaks, so the check on the bolt below also demands that the
        // bolt ended in that same update.
        for (int32_t frame = 0; frame < 30 && (part->state & kFlyingPartLive); ++frame)
            Bolt_UpdateAll(&world);
        EXPECT_FALSE(part->state & kFlyingPartLive);
        EXPECT_FALSE(b.live);
    }
}

}  // namespace
}  // namespace bolt_test
