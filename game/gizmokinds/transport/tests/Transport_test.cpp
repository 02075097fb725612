// The lift, platform, tube and hatch kinds: their sections, the lift's
// cycle and its staying mode, the platform's column, the tube's containment,
// lift and state changes, and the hatches' pairing, crawl, occupancy and
// hints, run on a world of the four kinds without a scene.
#include "game/gizmokinds/transport/GizmoLift.h"
#include "game/gizmokinds/transport/GizmoPlatform.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmokinds/transport/GizmoTube.h"

#include "davade/qocore/qolisttemplate.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/LBGizmoKindSeams.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTransportTestTeleportState = 14;
constexpr int32_t kTransportTestTubeState = 16;
constexpr int32_t kTransportTestGlideState = 76;

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFrameworkPool = g_frameworkPool;
        savedListPool = CMListBase::GetDefaultNodePool();
        g_frameworkPool = &pool.pool;
        Game_Pool = &pool.pool;
        CMListBase::SetDefaultNodePool(&pool.pool);
        CharContextIdsResetForTests();
        CharContextId_Teleport = kTransportTestTeleportState;
        CharContextId_Tube = kTransportTestTubeState;
        CharContextId_Glide = kTransportTestGlideState;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        TeleportResetForTests();
        GameSfxResetForTests();
        static const GizmoTypeEntry kList[] = {{GizmoLift_Describe, nullptr},
                                               {GizmoPlatform_Describe, nullptr},
                                               {GizmoTube_Describe, nullptr},
                                               {GizmoTeleport_Describe, nullptr},
                                               {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        lifts = GizmoLift_GetManager(&world);
        platforms = GizmoPlatform_GetManager(&world);
        tubes = GizmoTube_GetManager(&world);
        hatches = GizmoTeleport_GetManager(&world);
        ASSERT_TRUE(lifts && platforms && tubes && hatches);
        WorldInfo_Current = &world;
        GameFrameTime = kDt;
        type.gameData = &data;
        type.kindFlags = kTeleportTypeFlag;
        wren.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        wren.ctx.contextId = -1;
        wren.type = &type;
        wren.radius = 0.3f;
        wren.onGround = 1;
        wren.index = 0;
        wren.active = 1;
        wren.health = 4;
        wren.input = &pad;
        chars[0].character = &wren;
        world.charList = chars;
        world.charListCount = 1;
    }
    void TearDown() override {
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        WorldInfo_Current = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        TeleportResetForTests();
        GameSfxResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        Game_Pool = nullptr;
        g_frameworkPool = savedFrameworkPool;
        CMListBase::SetDefaultNodePool(savedListPool);
    }

    GizmoLift* Lift(uint8_t height) {
        const QoVec at = {};
        GizmoLift* l = GizmoLift_From(lifts->AddGizmo(&world, &at, 0, 0));
        if (l) {
            l->height = height;
            l->Init(&world);
        }
        return l;
    }
    // Seconds of lift steps until its phase becomes `phase` (-1 when it does
    // not within `limit` seconds).
    static float Until(GizmoLift* l, uint8_t phase, float limit = 30.0f) {
        for (float t = 0.0f; t < limit; t += kDt) {
            GizmoLift_Step(l, kDt);
            if (l->phase == phase)
                return t + kDt;
        }
        return -1.0f;
    }
    GizmoTube* Tube(QoVec at, float height, float radius, uint8_t tubeFlags) {
        GizmoTube* t = GizmoTube_From(tubes->AddGizmo(&world, &at, 0, 0));
        if (t) {
            t->height = height;
            t->radius = radius;
            t->tubeFlags = tubeFlags;
            t->Init(&world);
        }
        return t;
    }
    GizmoTeleport* Hatch(const char* name, QoVec at, uint16_t yaw = 0x8000) {
        GizmoTeleport* t = GizmoTeleport_From(hatches->AddGizmo(&world, &at, yaw, 0));
        if (t) {
            std::snprintf(t->name, sizeof t->name, "%s", name);
            t->angleY = yaw;
            t->Init(&world);
        }
        return t;
    }
    // The character standing with its position (its feet) at the point.
    void StandAt(QoVec at) {
        wren.pos = at;
        wren.boxMin = {at.x - 0.3f, at.y, at.z - 0.3f};
        wren.boxMax = {at.x + 0.3f, at.y + 1.0f, at.z + 0.3f};
    }
    // One frame of the hatch kind and the character (the shown interaction
    // pair becomes this frame's offer at the end of it).
    void HatchFrame(int32_t pressed) {
        hatches->Update(&world, kDt);
        wren.interactFrameTarget = nullptr;
        Teleport_UpdateCharacter(&wren, pressed);
        if (wren.interactFrameTarget) {
            wren.interaction = wren.interactFrameTarget;
            wren.interactionKind = wren.interactFrameKind;
        }
        hatches->PostUpdate(&world, kDt);
    }
    bool Crawling() const { return wren.ctx.contextId == kTransportTestTeleportState; }

    static constexpr float kDt = 1.0f / 30.0f;
    TestArenaPool pool{"transport tests", 1 << 20};
    MemoryManager* savedFrameworkPool = nullptr;
    MemoryManager* savedListPool = nullptr;
    WorldInfo world{};
    LevelData level{};
    GizmoLiftManager* lifts = nullptr;
    GizmoPlatformManager* platforms = nullptr;
    GizmoTubeManager* tubes = nullptr;
    GizmoTeleportManager* hatches = nullptr;
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    CharTypeData data{};
    CharTypeInfo type{};
    PadInput pad{};
    GameObject wren{};
    WorldCharEntry chars[1] = {};
};

// ---- Lift ----

TEST_F(TransportTest, ALiftRisesOverItsEasedTimeAndWaitsTwoSecondsAtEachEnd) {
    const struct {
        uint8_t height;
        float top, rise;
    } cases[] = {{4, 0.36576f, 0.4572f}, {8, 0.73152f, 0.9144f}, {16, 1.46304f, 1.8288f}};
    for (const auto& c : cases) {
        GizmoLift* l = Lift(c.height);
        ASSERT_NE(l, nullptr);
        // After Init the bottom phase lasts nothing: it starts up at once.
        GizmoLift_Step(l, kDt);
        EXPECT_EQ(l->phase, kLiftRising) << int(c.height);
        EXPECT_NEAR(l->duration, c.rise, 1e-5f);
        // Half way up it is half way (the ease is symmetric).
        for (float t = 0.0f; t + kDt <= c.rise / 2.0f + 1e-6f; t += kDt)
            GizmoLift_Step(l, kDt);
        EXPECT_NEAR(l->offset, c.top * 0.5f, c.top * 0.12f) << int(c.height);
        const float up = Until(l, kLiftAtTop);
        EXPECT_NEAR(l->offset, c.top, 1e-5f);
        EXPECT_GT(up, 0.0f);
        EXPECT_NEAR(Until(l, kLiftLowering), kLiftWait, 2 * kDt) << int(c.height);
        EXPECT_NEAR(Until(l, kLiftAtBottom), c.rise, 2 * kDt) << int(c.height);
        EXPECT_EQ(l->offset, 0.0f);
        EXPECT_NEAR(Until(l, kLiftRising), kLiftWait, 2 * kDt) << int(c.height);
        EXPECT_EQ(l->GetOutput(0, 0), 1);
        // Start and stop at each end; the move sound while it moves.
        EXPECT_EQ(Sfx_PlayRecord.byId[kLiftSfxStart], 3) << int(c.height);
        EXPECT_EQ(Sfx_PlayRecord.byId[kLiftSfxStop], 2) << int(c.height);
        EXPECT_GT(Sfx_PlayRecord.byId[kLiftSfxMove], 0) << int(c.height);
        GameSfxResetForTests();
    }
}

TEST_F(TransportTest, ALiftSwitchedOffStopsUnlessItStaysUpThenItComesDownOnce) {
    GizmoLift* l = Lift(8);
    GizmoLift_Step(l, kDt);
    for (int i = 0; i < 10; ++i)
        GizmoLift_Step(l, kDt);
    const float mid = l->offset;
    ASSERT_GT(mid, 0.0f);
    // Off mid-rise: it stops where it is and keeps its timer; on again it
    // goes on.
    l->SetActive(0);
    const float timer = l->timer;
    for (int i = 0; i < 30; ++i)
        GizmoLift_Step(l, kDt);
    EXPECT_EQ(l->offset, mid);
    EXPECT_EQ(l->timer, timer);
    EXPECT_EQ(l->GetOutput(0, 0), 0);
    l->SetActive(1);
    EXPECT_GT(Until(l, kLiftAtTop), 0.0f);

    // The staying mode: up at once from the bottom, up for good while on.
    GizmoLift* stay = Lift(8);
    stay->mode = kLiftModeStay;
    EXPECT_GT(Until(stay, kLiftAtTop), 0.0f);
    for (int i = 0; i < 300; ++i)
        GizmoLift_Step(stay, kDt);
    EXPECT_EQ(stay->phase, kLiftAtTop);
    // Switched off it goes down over its offset x 1.25 s, reaches the bottom
    // and stays there (the lowering is started once, not every frame).
    stay->SetActive(0);
    GizmoLift_Step(stay, kDt);
    EXPECT_EQ(stay->phase, kLiftLowering);
    EXPECT_NEAR(stay->duration, 8 * kLiftUnit * kLiftTimePerMetre, 1e-5f);
    EXPECT_NEAR(Until(stay, kLiftAtBottom), 8 * kLiftUnit * kLiftTimePerMetre, 2 * kDt);
    for (int i = 0; i < 300; ++i)
        GizmoLift_Step(stay, kDt);
    EXPECT_EQ(stay->phase, kLiftAtBottom);
    EXPECT_EQ(stay->offset, 0.0f);
    // Its path controllers read the phase.
    EXPECT_EQ(GizLift_StateWord(stay), kLiftAtBottom);
    EXPECT_EQ(GizLift_StateWord(nullptr), 0);
}

TEST_F(TransportTest, ALiftsParamsSectionAndFinishedTest) {
    GizmoLift* l = Lift(4);
    EXPECT_EQ(l->SetFinished(1, 1), 1) << "active: the test says finished";
    l->SetActive(0);
    EXPECT_EQ(l->SetFinished(1, 1), 0);
    EXPECT_EQ(l->SetFinished(1, 0), 1);
    EXPECT_FALSE(l->flags & kGizmoActive) << "finished: switched off";
    EXPECT_EQ(l->SetFinished(0, 0), 1);
    EXPECT_TRUE(l->flags & kGizmoActive);
    // Steps keep to 4..16; a set value is not clamped.
    const struct {
        uint8_t from;
        int up, down;
        uint8_t to;
        int changed;
    } steps[] = {{4, 0, 1, 4, 0}, {4, 1, 0, 5, 1}, {16, 1, 0, 16, 0}, {16, 0, 1, 15, 1}};
    for (const auto& s : steps) {
        l->height = s.from;
        EXPECT_EQ(l->StepParam(0, 0, s.up, s.down, 0, 0), s.changed);
        EXPECT_EQ(l->height, s.to);
    }
    l->SetParamValue(0, 300.0f);
    EXPECT_EQ(l->height, 300 & 0xFF);
    QoVec handle{};
    l->height = 10;
    EXPECT_EQ(l->GetParamHandle(0, &handle), 1);
    EXPECT_NEAR(handle.y, 0.0305f + 10 * kLiftUnit, 1e-5f);
    EXPECT_EQ(l->GetParamHandle(1, &handle), 0);

    l->angleY = 0x1234;
    const std::vector<uint8_t> bytes = GizSectionBytes_Write([&] { l->SaveData(nullptr); });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x34, 0x12, 10}));
    GizmoLift* back = Lift(4);
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 4); }), 1);
    EXPECT_EQ(back->angleY, 0x1234);
    EXPECT_EQ(back->height, 10);
    // Version 1: yaw and height only, and no common part after it.
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 1); }) & 1, 0);
    // A record cut short fails.
    EXPECT_EQ(GizSectionBytes_Read({0x34}, [&] { return back->LoadData(&world, 4); }), 0);
}

// ---- Platform ----

TEST_F(TransportTest, APlatformsColumnIsDrawnFromTheTopDownInTheLargestPieces) {
    const struct {
        int32_t height;
        int32_t withTop;
        std::vector<int32_t> objects;
    } cases[] = {
        {1, 0, {1}},
        {15, 0, {4, 3, 2, 1}},
        {12, 1, {0, 4, 3}},
        {16, 0, {4, 4}},
    };
    for (const auto& c : cases) {
        PlatformPiece pieces[40];
        const int32_t n = GizmoPlatform_ColumnPieces(c.height, 1.0f, c.withTop, pieces, 40);
        std::vector<int32_t> objects;
        for (int32_t i = 0; i < n; ++i)
            objects.push_back(pieces[i].object);
        EXPECT_EQ(objects, c.objects) << c.height;
        // The first piece hangs from the top; each next one from where the
        // last ended.
        EXPECT_NEAR(pieces[0].y, c.height * kPlatformUnit, 1e-5f);
        for (int32_t i = c.withTop ? 2 : 1; i < n; ++i)
            EXPECT_NEAR(pieces[i - 1].y - pieces[i].y,
                        kPlatformObjectUnits[pieces[i - 1].object] * kPlatformUnit, 1e-5f);
    }
    GizmoPlatform* p = GizmoPlatform_From(platforms->AddGizmo(&world, nullptr, 0, 0));
    ASSERT_NE(p, nullptr);
    p->height = 1;
    EXPECT_EQ(p->StepParam(0, 0, 0, 1, 0, 0), 0) << "not below 1";
    p->height = 16;
    EXPECT_EQ(p->StepParam(0, 0, 1, 0, 0, 0), 0) << "not above 16";
    EXPECT_EQ(p->IsHeightAdjustable(), 0);
    p->SetParamValue(0, 40.0f);
    EXPECT_EQ(p->height, 40);
    // Versions below 3 lead with a 16-byte name and the position.
    std::vector<uint8_t> old(16, 0);
    std::memcpy(old.data(), "old_platform", 12);
    const float at[3] = {1.0f, 2.0f, 3.0f};
    old.insert(old.end(), reinterpret_cast<const uint8_t*>(at),
               reinterpret_cast<const uint8_t*>(at) + 12);
    old.insert(old.end(), {0x00, 0x40, 7});
    EXPECT_EQ(GizSectionBytes_Read(old, [&] { return p->LoadData(&world, 2); }), 1);
    EXPECT_STREQ(p->name, "old_platform");
    EXPECT_EQ(p->position.z, 3.0f);
    EXPECT_EQ(p->height, 7);
}

// ---- Tube ----

TEST_F(TransportTest, ATubesSectionReadsOldVersionsWithDefaultsAndTheAnchorNameWhole) {
    GizmoTube* t = Tube({}, 3.0f, 0.5f, 0);
    // Version 4: position and name, height, radius, magnet, an anchor name
    // of 5 bytes without a terminator, bit 2; no speed, no stop fraction.
    std::vector<uint8_t> v4(16, 0);
    std::memcpy(v4.data(), "old_tube", 8);
    const float numbers[5] = {1.0f, 0.0f, 2.0f, 4.0f, 0.75f};
    v4.insert(v4.end(), reinterpret_cast<const uint8_t*>(numbers),
              reinterpret_cast<const uint8_t*>(numbers) + 20);
    v4.insert(v4.end(), {1, 5, 'b', 'e', 'a', 'c', 'o', 1});
    t->speed = 9.0f;
    t->tubeFlags = kTubeHorizontal | kTubeLifting | kTubeStops;
    EXPECT_EQ(GizSectionBytes_Read(v4, [&] { return t->LoadData(&world, 4); }), 2);
    EXPECT_STREQ(t->name, "old_tube");
    EXPECT_EQ(t->height, 4.0f);
    EXPECT_EQ(t->radius, 0.75f);
    EXPECT_EQ(t->speed, kTubeDefaultSpeed);
    EXPECT_EQ(t->stopFraction, 0.0f);
    EXPECT_EQ(t->tubeFlags, kTubeMagnet | kTubeGlidersOnly) << "the anchor's bytes all read";

    // The newest version round trips.
    t->tubeFlags = kTubeLifting | kTubeStops;
    t->stopFraction = 0.5f;
    t->speed = 2.0f;
    const std::vector<uint8_t> bytes = GizSectionBytes_Write([&] { t->SaveData(nullptr); });
    GizmoTube* back = Tube({}, 0.0f, 0.0f, 0);
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 12); }), 1);
    EXPECT_EQ(back->tubeFlags, kTubeLifting | kTubeStops);
    EXPECT_EQ(back->stopFraction, 0.5f);
    EXPECT_EQ(back->speed, 2.0f);
    EXPECT_EQ(back->height, 4.0f);
    // Cut short: an error, not a read past the end.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 6);
    EXPECT_EQ(GizSectionBytes_Read(cut, [&] { return back->LoadData(&world, 12); }), 0);
}

TEST_F(TransportTest, ATubeContainsBodiesInsideItsCylinder) {
    GizmoTube* up = Tube({0.0f, 0.0f, 0.0f}, 2.0f, 0.5f, kTubeLifting);
    GizmoTube* across = Tube({10.0f, 0.0f, 0.0f}, 3.0f, 0.5f, kTubeHorizontal);
    across->angleY = 0x4000;  // along +x
    const struct {
        const char* what;
        GizmoTube* tube;
        QoVec at;
        int32_t in;
    } cases[] = {
        {"on the axis", up, {0.0f, 0.0f, 0.0f}, 1},
        {"touching the side", up, {0.75f, 0.0f, 0.0f}, 1},
        {"beyond the side", up, {0.85f, 0.0f, 0.0f}, 0},
        {"above the top", up, {0.0f, 2.5f, 0.0f}, 0},
        {"below the foot", up, {0.0f, -1.5f, 0.0f}, 0},
        {"along the lying tube", across, {11.5f, -0.5f, 0.2f}, 1},
        {"behind its start", across, {9.5f, -0.5f, 0.0f}, 0},
        {"past its end", across, {13.5f, -0.5f, 0.0f}, 0},
    };
    for (const auto& c : cases) {
        StandAt(c.at);
        EXPECT_EQ(Tube_Contains(&wren, c.tube, nullptr, 0), c.in) << c.what;
    }
    StandAt({});
    up->SetActive(0);
    EXPECT_EQ(Tube_Contains(&wren, up, nullptr, 0), 0) << "an inactive tube";
    EXPECT_EQ(Tube_Contains(nullptr, up, nullptr, 0), 0);
    // SetVisible switches it off without clearing the visible bit.
    up->SetVisible(1);
    up->SetVisible(0);
    EXPECT_TRUE(up->flags & kGizmoVisible);
    EXPECT_FALSE(up->flags & kGizmoActive);
}

TEST_F(TransportTest, ATubeLiftsAWalkerToItsStopFractionAndBobsThere) {
    GizmoTube* t = Tube({}, 2.0f, 0.5f, kTubeLifting | kTubeStops);
    t->stopFraction = 0.5f;
    StandAt({0.1f, 0.0f, 0.0f});
    Tube_UpdateCharacter(&wren, &world);
    ASSERT_EQ(wren.ctx.contextId, kTransportTestTubeState);
    EXPECT_EQ(wren.ctx.ctxObject, t);
    EXPECT_EQ(Tube_IsCarrying(&wren), 1);
    EXPECT_EQ(t->soundCooldown, kTubeSoundCooldown) << "a player's entry sound";
    // Below the stop height it rises at the tube's speed; at it, it sinks.
    EXPECT_EQ(Tube_StateControl(&wren, 0, nullptr, 0.0f, nullptr), 1);
    EXPECT_EQ(wren.wantedVel.y, kTubeDefaultSpeed);
    EXPECT_EQ(wren.wantedVel.x, 0.0f);
    StandAt({0.1f, 1.05f, 0.0f});
    Tube_StateControl(&wren, 0, nullptr, 0.0f, nullptr);
    EXPECT_EQ(wren.wantedVel.y, -kTubeDefaultSpeed);
    // Out of the tube it leaves the state.
    StandAt({3.0f, 0.0f, 0.0f});
    Tube_UpdateCharacter(&wren, &world);
    EXPECT_EQ(wren.ctx.contextId, -1);
    // Back in within the cooldown: no second entry sound (the cooldown runs
    // on, it is not renewed).
    tubes->PostUpdate(&world, 1.0f);
    StandAt({0.1f, 0.0f, 0.0f});
    Tube_UpdateCharacter(&wren, &world);
    EXPECT_EQ(wren.ctx.contextId, kTransportTestTubeState);
    EXPECT_NEAR(t->soundCooldown, kTubeSoundCooldown - 1.0f, 1e-5f);
    EXPECT_EQ(Sfx_PlayRecord.byId[kTubeSfxEnter], 1) << "one entry sound for the two entries";
}

TEST_F(TransportTest, MagnetsAndGlidersOnlyTubesTakeNoWalkersAndGlidersKeepGliding) {
    const struct {
        const char* what;
        uint8_t flags;
        bool gliding;
        int16_t state;  // the state after the step
        bool tubeKept;  // the tube as the state gizmo
    } cases[] = {
        {"a magnet", kTubeMagnet | kTubeLifting, false, -1, false},
        {"gliders only, a walker", kTubeGlidersOnly | kTubeLifting, false, -1, false},
        {"gliders only, a glider", kTubeGlidersOnly | kTubeLifting, true, kTransportTestGlideState,
         true},
        {"a lifting tube, a glider", kTubeLifting, true, kTransportTestGlideState, true},
    };
    for (const auto& c : cases) {
        Gizmos_DestroySet(world.gizmos);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        tubes = GizmoTube_GetManager(&world);
        GizmoTube* t = Tube({}, 2.0f, 0.5f, c.flags);
        wren.ctx = GameObjectContext{};
        wren.ctx.contextId = int16_t(c.gliding ? kTransportTestGlideState : -1);
        StandAt({});
        Tube_UpdateCharacter(&wren, &world);
        EXPECT_EQ(wren.ctx.contextId, c.state) << c.what;
        EXPECT_EQ(wren.ctx.ctxObject == t, c.tubeKept) << c.what;
        if (!c.gliding)
            continue;
        EXPECT_EQ(Tube_IsCarrying(&wren), 1) << c.what;
        // Out of the tube the glider drops it.
        StandAt({5.0f, 0.0f, 0.0f});
        Tube_UpdateCharacter(&wren, &world);
        EXPECT_EQ(wren.ctx.ctxObject, nullptr) << c.what;
        EXPECT_EQ(wren.ctx.contextId, kTransportTestGlideState) << c.what;
    }
    EXPECT_EQ(tubes->FindByName("none"), nullptr);
}

// A character outside every tube is taken by the first one on when its
// state asks for a tube (with an argument); one with the exempt bit never.
TEST_F(TransportTest, ATubeTakesAnAskingCharacterAndNeverAnExemptOne) {
    const struct {
        const char* what;
        uint8_t request;
        int32_t argument;
        uint32_t flags3;
        QoVec at;
        bool taken;
    } cases[] = {
        {"outside, asking", kCharRequestTube, 1, 0, {5.0f, 0.0f, 0.0f}, true},
        {"outside, asking without an argument", kCharRequestTube, 0, 0, {5.0f, 0.0f, 0.0f}, false},
        {"outside, another request", 4, 1, 0, {5.0f, 0.0f, 0.0f}, false},
        {"inside, exempt", 0, 0, kCharFlag3TubeExempt, {0.1f, 0.0f, 0.0f}, false},
        {"outside, asking, exempt",
         kCharRequestTube,
         1,
         kCharFlag3TubeExempt,
         {5.0f, 0.0f, 0.0f},
         false},
    };
    GizmoTube* t = Tube({}, 2.0f, 0.5f, kTubeLifting);
    for (const auto& c : cases) {
        wren.ctx = GameObjectContext{};
        wren.ctx.contextId = -1;
        wren.ctx.ctxRequest = c.request;
        wren.ctx.ctxRequestArg = c.argument;
        wren.charFlags3 = c.flags3;
        StandAt(c.at);
        Tube_UpdateCharacter(&wren, &world);
        EXPECT_EQ(wren.ctx.contextId == kTransportTestTubeState, c.taken) << c.what;
        EXPECT_EQ(wren.ctx.ctxObject == t, c.taken) << c.what;
    }
    wren.charFlags3 = 0;
}

// ---- Hatches ----

TEST_F(TransportTest, AHatchesSectionLoadsItsListAndADamagedCountAsNone) {
    GizmoTeleport* a = Hatch("hatch_a", {});
    GizmoTeleport* b = Hatch("hatch_b", {4.0f, 0.0f, 0.0f});
    a->options = 0x82;
    a->AddDestination(b);
    a->AddDestination(b);  // listed once
    EXPECT_EQ(a->destinations.Count(), 1);
    const std::vector<uint8_t> bytes = GizSectionBytes_Write([&] { a->SaveData(nullptr); });
    EXPECT_EQ(bytes,
              (std::vector<uint8_t>{0x00, 0x80, 0x82, 1, 8, 'h', 'a', 't', 'c', 'h', '_', 'b', 0}));
    GizmoTeleport* c = Hatch("hatch_c", {});
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return c->LoadData(&world, 3); }), 1);
    EXPECT_EQ(c->options, 0x82);
    ASSERT_NE(c->destinations.Head(), nullptr);
    EXPECT_STREQ(c->destinations.Head()->name, "hatch_b");
    EXPECT_EQ(c->destinations.Head()->gizmo, nullptr) << "resolved after the load";
    hatches->PostLoad(&world);
    EXPECT_EQ(c->destinations.Head()->gizmo, b);
    // A count byte of 0x80 or more: no destinations, nothing more read.
    for (const uint8_t count : {uint8_t(0x80), uint8_t(0xFF)}) {
        EXPECT_EQ(GizSectionBytes_Read({0, 0, 0, count}, [&] { return c->LoadData(&world, 3); }),
                  1);
        EXPECT_EQ(c->destinations.Head(), nullptr) << int(count);
    }
    // A name running past the end fails the record.
    EXPECT_EQ(GizSectionBytes_Read({0, 0, 0, 1, 9, 'x'}, [&] { return c->LoadData(&world, 3); }),
              0);
    // An unresolved name is not saved again.
    c->destinations.InsertAfter(new TeleportDestination, nullptr);
    std::snprintf(c->destinations.Head()->name, kGizmoNameSize, "gone");
    c->AddDestination(a);
    hatches->PostLoad(&world);
    EXPECT_EQ(GizSectionBytes_Write([&] { c->SaveData(nullptr); }),
              (std::vector<uint8_t>{0, 0, 0, 1, 8, 'h', 'a', 't', 'c', 'h', '_', 'a', 0}));
    // Version 1 takes the name first; version 2 skips two vectors and two
    // angles before the options.
    std::vector<uint8_t> v1 = {8, 'o', 'l', 'd', '_', 'o', 'n', 'e', 0};
    v1.insert(v1.end(), 28, 0);
    v1.push_back(0x02);
    EXPECT_EQ(GizSectionBytes_Read(v1, [&] { return c->LoadData(&world, 1); }), 1);
    EXPECT_STREQ(c->name, "old_one");
    EXPECT_EQ(c->options, 0x02);
}

TEST_F(TransportTest, ListlessHatchesPairWithTheirNearestAtEveryRestore) {
    GizmoTeleport* a = Hatch("a", {0.0f, 0.0f, 0.0f});
    hatches->RestoreProgress(&world, nullptr);
    EXPECT_EQ(a->autoPair.gizmo, nullptr) << "alone: no pair";
    EXPECT_EQ(a->PickDestination(), a) << "in and out of the same hatch";
    GizmoTeleport* b = Hatch("b", {10.0f, 0.0f, 0.0f});
    hatches->RestoreProgress(&world, nullptr);
    EXPECT_EQ(a->autoPair.gizmo, b);
    EXPECT_EQ(b->autoPair.gizmo, a);
    GizmoTeleport* c = Hatch("c", {3.0f, 0.0f, 0.0f});
    hatches->RestoreProgress(&world, nullptr);
    EXPECT_EQ(a->autoPair.gizmo, c);
    EXPECT_EQ(b->autoPair.gizmo, c);
    EXPECT_EQ(c->autoPair.gizmo, a);
    // A taken pair: the hatch is not offered and gives no way out.
    a->SetOccupied(true);
    EXPECT_EQ(c->PickDestination(), nullptr);
    EXPECT_EQ(hatches->FindNearest(nullptr, &c->nearPoint, 0.0f, nullptr, nullptr), nullptr);
    a->SetOccupied(false);
    EXPECT_EQ(hatches->FindNearest(nullptr, &c->nearPoint, 0.0f, nullptr, nullptr), c);
    // A listed destination switched off is never picked.
    a->AddDestination(b);
    EXPECT_EQ(a->autoPair.gizmo, nullptr);
    b->SetActive(0);
    EXPECT_EQ(a->CountFreeDestinations(), 0);
    EXPECT_EQ(a->PickDestination(), a);
    EXPECT_EQ(hatches->FindNearest(nullptr, &a->nearPoint, 0.0f, nullptr, nullptr), nullptr);
}

TEST_F(TransportTest, WrenCrawlsInTravelsTwoSecondsAndCrawlsOutOfThePair) {
    GizmoTeleport* a = Hatch("a", {0.0f, 0.0f, -20.0f});
    GizmoTeleport* b = Hatch("b", {-8.0f, 0.0f, -20.0f});
    hatches->RestoreProgress(&world, nullptr);
    StandAt(a->nearPoint);
    HatchFrame(0);
    HatchFrame(0);
    EXPECT_FALSE(Crawling()) << "no press, no start";
    EXPECT_TRUE(Teleport_CanUseNow(&wren));
    EXPECT_EQ(Teleport_HintTest(nullptr), 0);
    GameSfxResetForTests();
    HatchFrame(1);
    ASSERT_TRUE(Crawling());
    EXPECT_TRUE(a->IsOccupied());
    EXPECT_TRUE(b->IsOccupied());
    EXPECT_EQ(a->GetOutput(0, 0), 1);
    EXPECT_EQ(a->GetOutput(1, 0), 0);
    // The crawl in (1 s without a crawl animation), the travel (2 s), the
    // crawl out (1 s).
    float seconds = 0.0f;
    bool travelled = false;
    for (; Crawling() && seconds < 10.0f; seconds += kDt) {
        HatchFrame(0);
        travelled = travelled || wren.ctx.ctxStage == 1;
    }
    EXPECT_FALSE(Crawling());
    EXPECT_TRUE(travelled);
    EXPECT_NEAR(seconds, 4.0f, 4 * kDt);
    EXPECT_NEAR(wren.pos.x, b->nearPoint.x, 0.05f);
    EXPECT_NEAR(wren.pos.z, b->nearPoint.z, 0.05f);
    EXPECT_FALSE(a->IsOccupied()) << "the entry is freed at the finish";
    EXPECT_FALSE(b->IsOccupied()) << "the watchdog frees the exit";
    // Each flap opens once and closes once for the one use.
    EXPECT_EQ(Sfx_PlayRecord.byId[kTeleportSfxOpen], 2);
    EXPECT_EQ(Sfx_PlayRecord.byId[kTeleportSfxClose], 2);
}

TEST_F(TransportTest, AHatchIsLetGoOfAndRefusedAsItShouldBe) {
    GizmoTeleport* a = Hatch("a", {});
    GizmoTeleport* b = Hatch("b", {5.0f, 0.0f, 0.0f});
    hatches->RestoreProgress(&world, nullptr);
    StandAt(a->nearPoint);
    HatchFrame(0);
    HatchFrame(1);
    ASSERT_TRUE(Crawling());
    // Released (a knock-out, a reset): both hatches free at once.
    Teleport_ReleaseCharacter(&wren);
    EXPECT_FALSE(a->IsOccupied());
    EXPECT_FALSE(b->IsOccupied());
    wren.ctx = GameObjectContext{};
    wren.ctx.contextId = -1;

    // A type without the hatch flag never starts, and the cannot-use hint
    // applies while it stands at a hatch.
    type.kindFlags = 0;
    PlayerCharacters[0] = &wren;
    HatchFrame(0);
    HatchFrame(1);
    EXPECT_FALSE(Crawling());
    HintRecord cantUse{};
    cantUse.id = kTeleportHintCantUse;
    EXPECT_EQ(Teleport_HintTest(&cantUse), 1);
    HintRecord canUse{};
    canUse.id = kTeleportHintCanUse;
    EXPECT_EQ(Teleport_HintTest(&canUse), 0);
    // With the flag, standing there makes the can-use hint apply.
    type.kindFlags = kTeleportTypeFlag;
    HatchFrame(0);
    HatchFrame(0);
    EXPECT_EQ(Teleport_HintTest(&canUse), 1);
    // The builder's edit mode keeps it out.
    Builder_EditingCharacter = &wren;
    HatchFrame(1);
    EXPECT_FALSE(Crawling());
    Builder_EditingCharacter = nullptr;
    PlayerCharacters[0] = nullptr;
    // The level script's pads: the hatch's base and its way out.
    EXPECT_EQ(Teleport_PadPosition(a, 0), &a->position);
    EXPECT_EQ(Teleport_PadPosition(a, 1), &a->nearPoint);
}

}  // namespace
