// The pull-chain kind: its section (versions 1 and 2, damaged records), the
// outputs, Init and progress, the pulls of strong, weak, baddie and neutral
// characters run by the game's character control, the spring back, the
// state's pull, the release and the hint test.
#include "game/gizmokinds/chains/PullChain.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qobinfile.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameRules.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/hud/HintSystem.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Answers -1 whatever string it is given. The one id these tests depend on, the state's, is
// assigned directly in SetUp instead.
int32_t PullChainTest_noId(const char*) { return -1; }

// Serves both as GameFrameTime for the character code and as the dt handed to the manager, so the
// two advance in step. The expected numbers below are worked out for 0.1 s: an animation moves 3
// frames a step and the glow 0.4. Changing it means working them out again.
constexpr float kPullChainTestDt = 0.1f;
constexpr int32_t kPullChainTestState = 127;

// What the pull rule answers for any character: nonzero is strong, 0 is weak. SetUp puts it back
// to 1, so a test may leave it changed.
int32_t g_pullChainTestStrong = 1;
int32_t PullChainTest_rule(GameObject*) { return g_pullChainTestStrong; }

// Runs the chain kind in a small world of its own: one registered gizmo kind, an empty level
// without a scene, and two characters that share a type and a model. Because there is no scene,
// ground lookups find nothing and anchors resolve to nothing, which several expectations rely on.
class PullChainTest : public CharAnimFixture {
protected:
    PullChainTest() : CharAnimFixture("pull chain tests", PullChainTest_noId) {}

    // The order matters: the animation entries go in before the table is built, the resets come
    // before the values they would wipe, and the kind is registered before CreateGizmoSys, since
    // the manager is fetched from the set which that call makes.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(kPullChainPullAnim, 30);  // 1 s at 30 frames a second
        AddEntry(kPullChainTugAnim, 30);
        AddEntry(kPullChainFinishAnim, 30);
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        CharContextIdsResetForTests();
        CharContextId_PullChain = kPullChainTestState;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        g_pullChainTestStrong = 1;
        GameRule_PullChain = PullChainTest_rule;
        static const GizmoTypeEntry kList[] = {{GizmoPullChain_Describe, nullptr},
                                               {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        // Rounds the start up to a multiple of 16, which skips at most 15 bytes. The end is set 15
        // KB further on, so it stays inside the 16 KB buffer wherever the vector was allocated.
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        // The 16 spare bytes pay for the rounding below: the cursor moves up by 15 at most, so
        // cursor plus 32 KB cannot pass the end of the buffer.
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        manager = GizmoPullChain_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        // CharAction_Default takes only a character, so the world has to be reachable through this
        // global. Step passes the world explicitly.
        WorldInfo_Current = &world;
        GameFrameTime = kPullChainTestDt;
        data = CharTypeData{};
        type = CharTypeInfo{};
        type.gameData = &data;
        // Both start as grounded player characters in no state (context -1), which is enough to be
        // offered a chain. Tests spoil one condition at a time from here, and one test copies the
        // untouched second character over the first to start afresh.
        for (GameObject* c : {&wren, &other}) {
            *c = GameObject{};
            c->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
            c->ctx.contextId = -1;
            c->type = &type;
            c->typeIndex = 0;
            c->model = &model;
            c->radius = 0.3f;
            c->onGround = 1;
            c->anim.currentAnim = -1;
        }
    }
    void TearDown() override {
        // The set goes first, while the registered kind and both arena buffers still exist. The
        // base class is torn down last, mirroring SetUp.
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        GameRule_PullChain = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        HintSystemResetForTests();
        PlayerSlotsResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        CharAnimFixture::TearDown();
    }

    // A chain at the point facing +z, its handle on ground (the test world
    // has no collision scene: the handle's ground is set by hand).
    GizmoPullChain* Add(QoVec at = {}, uint16_t chainFlags = 0) {
        // The flags are set before Init, so Init filters them like loaded ones: held or pulling
        // bits passed in here are dropped unless the chain is both down and resetting. The handle
        // height is written after Init because Init places the handle again and, finding no
        // ground, would leave it at kPullChainNoGround.
        auto* c = GizmoPullChain_From(manager->AddGizmo(&world, &at, 0, 0));
        if (c) {
            c->chainFlags = chainFlags;
            c->Init(&world);
            c->handlePoint.y = 0.0f;
        }
        return c;
    }
    // One frame of the character: this frame's interaction pair starts empty.
    void Step(GameObject* c, uint32_t pressed) {
        // One pad serves both characters, and only the pressed buttons are replaced; held buttons
        // keep whatever a test put there.
        pad.pressed = pressed;
        c->input = &pad;
        c->interactFrameTarget = nullptr;
        PullChain_UpdateCharacter(&world, c);
    }
    // The anim player's frame at 30 frames a second (its update is not run
    // here).
    static void AdvanceAnim(GameObject* c) {
        // During a blend the incoming animation's frame is the one that counts. Each call adds 3
        // frames, so from 0 the fourth call reaches 12, the first value past the tug frame of 11.
        // Nothing wraps or stops the frame at the animation's end.
        float& frame = c->anim.blending ? c->anim.targetFrame : c->anim.frame;
        frame += 30.0f * kPullChainTestDt;
    }
    bool Pulling(const GameObject* c) const { return c->ctx.contextId == kPullChainTestState; }
    // Frames of the character and the manager until the character lets go.
    int32_t PullToTheEnd(GameObject* c) {
        int32_t frames = 0;
        for (; frames < 200 && Pulling(c); ++frames) {
            Step(c, 0);
            manager->PostUpdate(&world, kPullChainTestDt);
        }
        return frames;
    }
    // In output order: down, down by a goodie, down by a baddie. {1, 0, 1} is therefore a chain
    // pulled by a baddie.
    std::vector<int> Outputs(GizmoPullChain* c, int force = 0) {
        return {c->GetOutput(0, force), c->GetOutput(1, force), c->GetOutput(2, force)};
    }

    WorldInfo world{};
    LevelData level{};
    GizmoPullChainManager* manager = nullptr;
    // The registry and the level's gizmo set live inside these two buffers, so neither vector may
    // be resized between SetUp and TearDown.
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    CharTypeData data{};
    CharTypeInfo type{};
    PadInput pad{};
    GameObject wren{};
    GameObject other{};
};

TEST_F(PullChainTest, TheSectionReadsBothVersionsAndRefusesDamagedRecords) {
    GizmoPullChain* c = Add({1.0f, 2.0f, 3.0f});
    c->angleY = 0x4000;
    c->chainFlags = kPullChainResets | kPullChainFollowsGround | kPullChainDown;
    const std::vector<uint8_t> bytes =
        GizSectionBytes_Write([&] { EXPECT_EQ(c->SaveData(nullptr), 1); });
    // The yaw 0x4000 is stored low byte first, then one byte each for resets, file bit 2 and
    // follows ground, then the anchor's length. The down bit was set on the chain but leaves no
    // trace: it belongs to the progress, not to the section.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x40, 1, 0, 1, 0})) << "no anchor: empty name";
    GizmoPullChain* back = Add();
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 2); }), 1);
    EXPECT_EQ(back->angleY, 0x4000);
    EXPECT_EQ(back->chainFlags & 0xF, kPullChainResets | kPullChainFollowsGround);
    EXPECT_FALSE(QoSpecialExists(&back->anchor));

    // Version 1: the name (an overlong one cut to the field, the stream left
    // after it) and the position come before the yaw.
    const std::string longName(40, 'n');
    // Length bytes count the closing zero: a 40-letter name is written as 41, and an anchor length
    // of 60 means 59 letters and a zero. Length 0 means no name bytes at all, not even the zero,
    // hence the two guards; without the first, 0 - 1 would become a huge string size.
    const auto v1 = [&](const std::string& chainName, uint8_t anchorLength) {
        return GizSectionBytes_Write([&] {
            GizWrite_UChar(uint8_t(chainName.size() + 1));
            GizWrite_Bytes(chainName.data(), int32_t(chainName.size()));
            GizWrite_UChar(0);
            const QoVec p = {4.0f, 5.0f, 6.0f};
            GizWrite_Vec3(&p);
            GizWrite_UShort(0x8000);
            GizWrite_UChar(0);
            GizWrite_UChar(1);
            GizWrite_UChar(0);
            GizWrite_UChar(anchorLength);
            const std::string anchorName(anchorLength > 0 ? anchorLength - 1 : 0, 'a');
            GizWrite_Bytes(anchorName.data(), int32_t(anchorName.size()));
            if (anchorLength > 0)
                GizWrite_UChar(0);
        });
    };
    GizmoPullChain* old = Add();
    EXPECT_EQ(GizSectionBytes_Read(v1(longName, 0), [&] { return old->LoadData(&world, 1); }), 1);
    EXPECT_EQ(std::strlen(old->name), 31u);
    // These values follow the overlong name in the stream. Had the reader stopped after the 31
    // letters it keeps, the leftover letters would be read as position, yaw and flags, and these
    // checks would fail.
    EXPECT_FLOAT_EQ(old->position.y, 5.0f);
    EXPECT_EQ(old->angleY, 0x8000);
    EXPECT_EQ(old->chainFlags & 0xF, kPullChainFileBit2);
    // An overlong anchor name is cut to the field and read past; the level
    // has no scene, so the chain follows nothing.
    GizmoPullChain* anchored = Add();
    EXPECT_EQ(GizSectionBytes_Read(v1("c", 60), [&] { return anchored->LoadData(&world, 1); }), 1);
    EXPECT_FALSE(QoSpecialExists(&anchored->anchor));

    // Damaged records fail: cut short, or a name length byte of 128 or more.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int version;
    } bad[] = {
        {"cut after the yaw", {0x00, 0x40}, 2},
        {"no anchor byte", {0x00, 0x40, 1, 0, 1}, 2},
        {"anchor cut short", {0x00, 0x40, 1, 0, 1, 9, 'a', 'b'}, 2},
        {"damaged anchor length", {0x00, 0x40, 1, 0, 1, 0x90, 'a'}, 2},
        {"damaged chain name", {0xA0, 'a', 'b'}, 1},
    };
    // Every record must be refused with 0, not filled in with defaults. The third announces 9
    // anchor bytes but holds 2; the length bytes 0x90 (144) and 0xA0 (160) are over the limit of
    // 127. Each gets a fresh chain, so a half-read one cannot affect the next.
    for (const auto& b : bad) {
        GizmoPullChain* g = Add();
        EXPECT_EQ(GizSectionBytes_Read(b.bytes, [&] { return g->LoadData(&world, b.version); }), 0)
            << b.what;
    }
    EXPECT_EQ(manager->GetSectionVersion(), 2);
}

TEST_F(PullChainTest, OutputsSwitchingInitAndProgress) {
    GizmoPullChain* a = Add();
    EXPECT_EQ(a->GetOutputCount(), 3);
    EXPECT_STREQ(a->GetOutputName(0), "Down");
    EXPECT_STREQ(a->GetOutputName(1), "Down(Goodie)");
    EXPECT_STREQ(a->GetOutputName(2), "Down(Baddie)");
    EXPECT_EQ(a->GetOutputName(3), nullptr);
    EXPECT_EQ(a->GetOutputName(-1), nullptr);
    // The bits are set directly, without a pull. Each output reads its own bit, so the goodie
    // output stays 0 beside the other two.
    a->chainFlags |= kPullChainDown | kPullChainDownBaddie;
    EXPECT_EQ(Outputs(a), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(a->GetOutput(3, 0), 0);
    a->SetActive(0);
    EXPECT_EQ(Outputs(a), (std::vector<int>{0, 0, 0})) << "inactive";
    EXPECT_EQ(Outputs(a, 1), (std::vector<int>{1, 0, 1})) << "forced";
    // SetFinished: with flag bit 0 a query, else the active bit.
    EXPECT_EQ(a->SetFinished(1, 1), 0) << "inactive: not finished";
    // Finishing a chain means switching it off: (0, 0) sets the active bit and (1, 0) clears it. A
    // query changes nothing and answers 1 only while the chain is active.
    EXPECT_EQ(a->SetFinished(0, 0), 1);
    EXPECT_NE(a->flags & kGizmoActive, 0);
    EXPECT_EQ(a->SetFinished(1, 1), 1);
    EXPECT_EQ(a->SetFinished(1, 0), 1);
    EXPECT_EQ(a->flags & kGizmoActive, 0);

    // Init keeps bits 0-3, 9 and 13-15, unless the chain is down and resets.
    const struct {
        // The kept bits form the mask 0xE20F. 0xFFFE has the down bit but not the resets bit, so
        // it is masked to 0xE20E; down and in use, 0x410, masks to 0. With the resets bit added,
        // 0x411 passes through whole.
        uint16_t before, after;
    } inits[] = {
        {0xFFFE, 0xE20E},
        {uint16_t(kPullChainDown | kPullChainInUse), 0},
        {uint16_t(kPullChainDown | kPullChainResets | kPullChainInUse),
         uint16_t(kPullChainDown | kPullChainResets | kPullChainInUse)},
    };
    for (const auto& i : inits) {
        a->chainFlags = i.before;
        a->Init(&world);
        EXPECT_EQ(a->chainFlags, i.after) << std::hex << i.before;
    }
    // SetFinished had switched the chain off above, so this shows that Init switches it on again.
    EXPECT_NE(a->flags & kGizmoActive, 0);
    // The handle: 0.335 behind the chain; no ground without a scene.
    a->angleY = 0;
    // At yaw 0 the chain faces +z, so behind it is toward -z: 3 - 0.335 = 2.665. Row 3 of the
    // matrix holds the translation.
    a->position = {1.0f, 2.0f, 3.0f};
    GizmoPullChain_Place(a);
    EXPECT_NEAR(a->handlePoint.x, 1.0f, 1e-5f);
    EXPECT_NEAR(a->handlePoint.z, 3.0f - 0.335f, 1e-5f);
    EXPECT_EQ(a->handlePoint.y, kPullChainNoGround);
    EXPECT_FLOAT_EQ(a->chainMatrix.m[3][2], 3.0f);

    // Progress: active, visible, down; restore runs Init first (which drops
    // the down bit of a chain that does not reset) and brings them back.
    GizmoPullChain* b = Add({5.0f, 0.0f, 0.0f});
    a->chainFlags = kPullChainDown;
    b->SetVisible(0);
    // The caller owns the progress object, which is deleted below. Bits follow list order: the
    // first chain is bit 0 and the second is bit 1.
    auto* p = static_cast<GizmoProgress*>(manager->CreateProgress(&world));
    ASSERT_NE(p, nullptr);
    manager->StoreProgress(&world, p);
    EXPECT_EQ(p->Item(2)->GetBit(0), 1);
    EXPECT_EQ(p->Item(2)->GetBit(1), 0);
    EXPECT_EQ(p->Item(1)->GetBit(1), 0);
    // Drops the down bit before the restore, so finding it set afterwards proves that it came from
    // the stored array and was applied after the restore's own Init.
    a->Init(&world);
    EXPECT_EQ(a->chainFlags & kPullChainDown, 0);
    manager->RestoreProgress(&world, p);
    EXPECT_NE(a->chainFlags & kPullChainDown, 0);
    EXPECT_EQ(b->flags & kGizmoVisible, 0);
    EXPECT_EQ(b->chainFlags & kPullChainDown, 0);
    GizmoPullChain_ResetProgress(&world, p);
    EXPECT_EQ(p->Item(0)->GetBit(1), 1);
    EXPECT_EQ(p->Item(2)->GetBit(0), 0);
    delete p;

    // A clone takes the resets and follows-ground bits only.
    a->chainFlags = kPullChainResets | kPullChainFollowsGround | kPullChainMarkerOff;
    const QoVec at = {9.0f, 0.0f, 0.0f};
    auto* clone = GizmoPullChain_From(manager->CloneGizmo(&world, a, &at, 0, 0, 0, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->chainFlags, kPullChainResets | kPullChainFollowsGround);
}

TEST_F(PullChainTest, TheCharacterControlPullsTheChainDown) {
    // The game's per-character control (the default action handler) offers
    // the chain, and the interaction button grabs it.
    GizmoPullChain* c = Add();
    c->angleY = 0x2000;
    // The yaw changed after Add had placed the chain, so the handle has to be placed again. That
    // also puts its height back to kPullChainNoGround, which would keep the chain from being
    // offered, so the height is set once more.
    GizmoPullChain_Place(c);
    c->handlePoint.y = 0.0f;
    wren.input = &pad;
    wren.groundY = kGameObjectNoGround;
    wren.pos = c->handlePoint;
    CharAction_Default(&wren);
    EXPECT_FALSE(Pulling(&wren));
    EXPECT_EQ(wren.interactFrameTarget, c) << "offered";
    EXPECT_EQ(wren.interactFrameKind, kPullChainInteractionKind);
    pad.pressed = kCharSpecialButton;
    pad.held = kCharSpecialButton;
    CharAction_Default(&wren);
    ASSERT_TRUE(Pulling(&wren));
    EXPECT_EQ(wren.ctx.ctxObject, c);
    EXPECT_EQ(wren.heading, 0x2000) << "turned to the chain's yaw";
    EXPECT_EQ(c->chainFlags & (kPullChainInUse | kPullChainBeingPulled),
              kPullChainInUse | kPullChainBeingPulled);
    EXPECT_EQ(Hint_ShowRecord.hint, kPullChainHintCanPull);
    // The button is let go right after the grab: the pull carries on to the end without being
    // held.
    pad = PadInput{};
    int32_t frames = 0;
    bool tugged = false;
    // The limit of 60 only stops a pull that never ends. The tug flag is sampled each frame
    // because it may be gone again by the time the pull completes.
    for (; frames < 60 && Pulling(&wren); ++frames) {
        AdvanceAnim(&wren);
        CharAction_Default(&wren);
        tugged = tugged || (c->chainFlags & kPullChainTugging);
    }
    EXPECT_TRUE(tugged) << "the pull turns into a tug past frame 11";
    EXPECT_FALSE(Pulling(&wren));
    EXPECT_GE(frames, 19) << "a second of pull and one of pull down";
    EXPECT_EQ(Outputs(c), (std::vector<int>{1, 1, 0})) << "pulled by a goodie";
    EXPECT_NE(c->chainFlags & kPullChainSpringing, 0);
    // A chain that does not reset stays down and is not offered again.
    for (int32_t i = 0; i < 10; ++i)
        manager->PostUpdate(&world, kPullChainTestDt);
    EXPECT_EQ(c->pullAmount, 0.0f);
    EXPECT_EQ(Outputs(c), (std::vector<int>{1, 1, 0}));
    float d = 0.0f;
    EXPECT_EQ(manager->FindNearest(&c->handlePoint, &other, &d), nullptr);
    EXPECT_EQ(d, 1.0e9f);
    EXPECT_EQ(manager->FindNearest(&c->handlePoint, nullptr, &d), c) << "without a character";
}

TEST_F(PullChainTest, WhoPullsDecidesTheOutputsAndTheResets) {
    const struct {
        const char* who;
        int32_t strong;
        uint32_t modeFlags;
        uint16_t chainFlags;
        std::vector<int> outputs;  // right after the pull
        bool resets;               // its outputs go off when it has sprung back
    } cases[] = {
        {"goodie", 1, 0, 0, {1, 1, 0}, false},
        {"baddie", 1, kModeFlagBaddie, 0, {1, 0, 1}, false},
        {"neutral", 1, kModeFlagNeutral, 0, {1, 0, 0}, false},
        {"goodie, resetting chain", 1, 0, kPullChainResets, {1, 1, 0}, true},
        {"weak goodie", 0, 0, 0, {1, 1, 0}, true},
    };
    float x = 0.0f;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.who);
        g_pullChainTestStrong = k.strong;
        // Chains stand 10 apart, far beyond a character's reach of 0.55, so each case grabs its
        // own chain and the nearest-chain check at the end cannot find an earlier one that is free
        // again.
        GizmoPullChain* c = Add({x += 10.0f, 0.0f, 0.0f}, k.chainFlags);
        wren = other;
        wren.modeFlags = k.modeFlags;
        wren.pos = c->handlePoint;
        Step(&wren, kPadInputCarry);
        ASSERT_TRUE(Pulling(&wren));
        bool tugAnim = false;
        int32_t frames = 0;
        for (; frames < 200 && Pulling(&wren); ++frames) {
            Step(&wren, 0);
            // Looks at the animation, not at kPullChainTugging: a strong puller gets that flag
            // too, as the previous test shows, but never plays the tug.
            tugAnim = tugAnim || wren.ctx.ctxAnim == kPullChainTugAnim;
            if (Pulling(&wren)) {
                EXPECT_NE(c->chainFlags & kPullChainInUse, 0) << "held all through the pull";
            }
        }
        EXPECT_FALSE(Pulling(&wren));
        EXPECT_EQ(tugAnim, k.strong == 0) << "only a weak puller tugs";
        if (!k.strong) {
            // 0.7 x 6 = 4.2 s is 42 steps of 0.1 s; the pull and tug before it account for the
            // rest.
            EXPECT_GE(frames, 50) << "a weak pull down takes 0.7 x 6 s after the tug";
        }
        // The manager has not been updated since the grab, so the chain has not begun to spring
        // back and these are the outputs as the pull left them. The weak case loses them
        // afterwards although its chain lacks the resets bit, because a completed weak pull
        // requests the reset itself.
        EXPECT_EQ(Outputs(c), k.outputs);
        for (int32_t i = 0; i < 20; ++i)
            manager->PostUpdate(&world, kPullChainTestDt);
        EXPECT_EQ(c->pullAmount, 0.0f);
        if (k.resets) {
            EXPECT_EQ(Outputs(c), (std::vector<int>{0, 0, 0}));
            EXPECT_EQ(
                c->chainFlags & (kPullChainInUse | kPullChainSpringing | kPullChainResetRequest),
                0);
            float d = 0.0f;
            EXPECT_EQ(manager->FindNearest(&c->handlePoint, &other, &d), c) << "free again";
        } else {
            EXPECT_EQ(Outputs(c), k.outputs) << "stays down";
        }
    }
}

TEST_F(PullChainTest, SpringBackFollowsItsRate) {
    GizmoPullChain* c = Add({}, kPullChainResets);
    c->chainFlags |= kPullChainSpringing | kPullChainDown;
    c->pullAmount = 1.0f;
    manager->PostUpdate(&world, kPullChainTestDt);
    // One step takes 0.3 off a full pull, leaving 0.7. The later comparison with 0 is exact: the
    // amount has to land on 0, not just come close, and the down output is off only once it has.
    EXPECT_NEAR(c->pullAmount, 1.0f - 1.0f * 0.1f * 3.0f, 1e-5f);
    EXPECT_EQ(c->GetOutput(0, 0), 1) << "still down on the way up";
    for (int32_t i = 0; i < 10; ++i)
        manager->PostUpdate(&world, kPullChainTestDt);
    EXPECT_EQ(c->pullAmount, 0.0f);
    EXPECT_EQ(c->GetOutput(0, 0), 0);
    // The glow: toward 1 when free, toward 0 when held, 4 x dt a frame; a
    // marker that is off keeps its glow.
    c->glow = 0.0f;
    manager->PostUpdate(&world, kPullChainTestDt);
    EXPECT_NEAR(c->glow, 0.4f, 1e-5f);
    c->chainFlags |= kPullChainInUse;
    manager->PostUpdate(&world, kPullChainTestDt);
    EXPECT_NEAR(c->glow, 0.0f, 1e-5f);
    // Plain assignment also clears the in-use bit. The chain is free again, so with its marker on
    // the glow would rise to 0.4; staying at 0 shows that the marker bit stops it.
    c->chainFlags = kPullChainMarkerOff;
    manager->PostUpdate(&world, kPullChainTestDt);
    EXPECT_NEAR(c->glow, 0.0f, 1e-5f);
    // Without the chain models nothing is drawn.
    manager->Draw(&world, kPullChainTestDt);
    manager->Draw(nullptr, kPullChainTestDt);
}

TEST_F(PullChainTest, TheStatePullsTheCharacterAndTheReleaseLetsGo) {
    GizmoPullChain* c = Add();
    EXPECT_EQ(CharContext_Row(kPullChainTestState)->handler, PullChain_StateControl);
    wren.ctx.ctxObject = c;
    wren.pos = {1.0f, 0.0f, 1.0f};
    wren.ctx.ctxTimer2 = 0.5f;
    EXPECT_EQ(PullChain_StateControl(&wren, 0, nullptr, 0.0f, nullptr), 1);
    // The wanted velocity is the gap times 10. With the handle at z = -0.335 the gap in z is
    // -1.335, giving -13.35, which covers the gap in one 0.1 s step.
    EXPECT_FLOAT_EQ(wren.wantedVel.x, (c->handlePoint.x - 1.0f) * 10.0f);
    EXPECT_FLOAT_EQ(wren.wantedVel.z, (c->handlePoint.z - 1.0f) * 10.0f);
    // Pulling down: a strong character is drawn 0.4 down the pull and the
    // pull amount is how far it has come.
    c->chainFlags |= kPullChainPullingDown;
    wren.pos = c->handlePoint;
    // The pull runs 0.4 toward -z from the handle. Having come 0.2, the character has 0.2 left,
    // hence a velocity of -2, and the pull amount is 0.2 / 0.4 = 0.5.
    wren.pos.z -= 0.2f;
    PullChain_StateControl(&wren, 0, nullptr, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(wren.wantedVel.z, -0.2f * 10.0f);
    EXPECT_NEAR(c->pullAmount, 0.5f, 1e-5f);
    // Both velocities are zeroed first, so the 0 found below cannot be left over from the previous
    // call.
    wren.vel = {};
    wren.wantedVel = {};
    wren.modeFlags |= kModeFlagHeadingLocked;
    PullChain_StateControl(&wren, 0, nullptr, 0.0f, nullptr);
    EXPECT_EQ(wren.wantedVel.z, 0.0f) << "facing locked";
    EXPECT_EQ(PullChain_StateControl(nullptr, 0, nullptr, 0.0f, nullptr), 1);

    // The release clears the held bits of a chain that is not down.
    wren.modeFlags = 0;
    wren.ctx.ctxObject = nullptr;
    wren.pos = c->handlePoint;
    c->chainFlags = 0;
    Step(&wren, kPadInputCarry);
    ASSERT_TRUE(Pulling(&wren));
    PullChain_ReleaseCharacter(&wren);
    // 0xF0 covers the four bits of a pull in progress: in use, being pulled, tugging and pulling
    // down.
    EXPECT_EQ(c->chainFlags & 0xF0, 0);
    c->chainFlags = kPullChainDown | kPullChainInUse;
    PullChain_ReleaseCharacter(&wren);
    EXPECT_EQ(c->chainFlags, kPullChainDown | kPullChainInUse) << "down: kept";
    PullChain_ReleaseCharacter(&other);  // not pulling: nothing
    PullChain_ReleaseCharacter(nullptr);
    // In the state without a chain: it leaves.
    wren.ctx.ctxObject = nullptr;
    Step(&wren, 0);
    EXPECT_FALSE(Pulling(&wren));
}

TEST_F(PullChainTest, WhoIsOfferedAChainAndWhenTheHintsShow) {
    GizmoPullChain* c = Add();
    // Tries a grab from right at the handle and undoes it when it succeeds. Both halves are
    // needed: the release frees the chain and leap::Leave takes the character out of the state.
    // Otherwise the next case would fail because the chain is still held.
    const auto starts = [&](GameObject* g) {
        g->pos = c->handlePoint;
        Step(g, kPadInputCarry);
        const bool in = Pulling(g);
        if (in) {
            PullChain_ReleaseCharacter(g);
            leap::Leave(g);
        }
        return in;
    };
    EXPECT_TRUE(starts(&wren));
    wren.onGround = 0;
    EXPECT_FALSE(starts(&wren)) << "in the air";
    wren.onGround = 1;
    wren.model = nullptr;
    EXPECT_FALSE(starts(&wren)) << "without the pull animation";
    wren.model = &model;
    wren.charFlags &= ~kCharFlagPlayerControlled;
    EXPECT_FALSE(starts(&wren)) << "an AI character without the action";
    wren.aiActionKind = kPullChainAIActionKind;
    EXPECT_TRUE(starts(&wren));
    wren.charFlags |= kCharFlagPlayerControlled;
    // The character is moved to the handle, height included, so the distance is still 0 and the
    // refusal comes from the missing ground, not from reach.
    c->handlePoint.y = kPullChainNoGround;
    EXPECT_FALSE(starts(&wren)) << "no ground under the handle";
    c->handlePoint.y = 0.0f;
    c->SetActive(0);
    EXPECT_FALSE(starts(&wren)) << "inactive";
    c->SetActive(1);
    wren.pos = c->handlePoint;
    // The reach is 0.3 + 0.25 = 0.55, so 0.56 lies just outside it.
    wren.pos.x += 0.56f;
    Step(&wren, kPadInputCarry);
    EXPECT_FALSE(Pulling(&wren)) << "out of reach (radius + 0.25)";
    // A held chain is not offered to a second character.
    wren.pos = c->handlePoint;
    Step(&wren, kPadInputCarry);
    ASSERT_TRUE(Pulling(&wren));
    other.pos = c->handlePoint;
    Step(&other, kPadInputCarry);
    EXPECT_FALSE(Pulling(&other));
    PullChain_ReleaseCharacter(&wren);
    leap::Leave(&wren);

    // The hint test: a player near a free chain, strong for the first hint,
    // weak for the second.
    HintRecord can{};
    can.id = kPullChainHintCanPull;
    HintRecord cannot{};
    cannot.id = kPullChainHintCannotPull;
    EXPECT_EQ(PullChain_HintTest(&can), 0) << "no player";
    PlayerCharacters[0] = &wren;
    // The hint test measures from the character's centre, whereas the grab cases above only move
    // pos.
    wren.centre = c->handlePoint;
    EXPECT_EQ(PullChain_HintTest(&can), 1);
    EXPECT_EQ(PullChain_HintTest(&cannot), 0);
    g_pullChainTestStrong = 0;
    EXPECT_EQ(PullChain_HintTest(&can), 0);
    EXPECT_EQ(PullChain_HintTest(&cannot), 1);
    c->chainFlags |= kPullChainDown;
    EXPECT_EQ(PullChain_HintTest(&cannot), 0) << "down";
    // Clears the down bit again, so that distance alone explains the next refusal: 1.0 against a
    // limit of 0.16.
    c->chainFlags = 0;
    wren.centre.x += 1.0f;
    EXPECT_EQ(PullChain_HintTest(&cannot), 0) << "too far";
    EXPECT_EQ(PullChain_HintTest(nullptr), 0);
}

}  // namespace
