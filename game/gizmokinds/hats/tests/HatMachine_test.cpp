// The wardrobe kind: its section (version 8 and the old forms), outputs and
// progress, the use by a character from the offer to the changed hat, who is
// offered a wardrobe, the three sounds, the state's pull and the muffs'
// effect on fear.
#include "game/gizmokinds/hats/HatMachine.h"

#include "davade/qofile/qobinfile.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Answers -1 for every name, so the fixture's lookups through it find no id.
int32_t HatMachineTest_noId(const char*) { return -1; }

constexpr float kHatMachineTestDt = 0.1f;

class HatMachineTest : public CharAnimFixture {
protected:
    HatMachineTest() : CharAnimFixture("hat machine tests", HatMachineTest_noId) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        AddEntry(kHatMachineEnterAnim, 30);  // 1 s at 30 frames a second
        // 15 frames at the same rate are half a second, so the exit is over in about five steps.
        AddEntry(kHatMachineExitAnim, 15);
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        CharContextIdsResetForTests();
        // InWardrobe and the CharContext_Row check use the same literal 118, so the three have to
        // change together.
        CharContextId_HatMachine = 118;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        HatMachineResetForTests();
        GameRandom_Reset();
        static const GizmoTypeEntry kList[] = {{HatMachine_Describe, "Wardrobe (HatMachine)"},
                                               {nullptr, nullptr}};
        // Aligning the start up to 16 costs at most 15 bytes, so the 15 KiB handed out end inside
        // this 16 KiB buffer.
        registryArena.assign(16 * 1024, 0);
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        // The 16 spare bytes cover the alignment below, so arenaEnd, 32 KiB past the aligned
        // cursor, stays within the vector.
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        ASSERT_NE(HatMachine_GetManager(&world), nullptr);
        WorldInfo_Current = &world;
        GameFrameTime = kHatMachineTestDt;
        data = CharTypeData{};
        type = CharTypeInfo{};
        type.gameData = &data;
        // Both characters share one type and one data record, so a hat change written to
        // data.layerRule by one counts for the other too.
        for (GameObject* c : {&wren, &other}) {
            *c = GameObject{};
            c->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
            // A zeroed object would hold context 0, so "in no state" has to be written as -1.
            c->ctx.contextId = -1;
            c->type = &type;
            c->typeIndex = 0;
            c->model = &model;
            c->radius = 0.3f;
            c->usable = 1;
            c->anim.currentAnim = -1;
        }
    }
    // The gizmo set is destroyed while its kinds are still registered; the tables are emptied
    // after it and the fixture's own teardown comes last.
    void TearDown() override {
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        HatMachineResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        GameRandom_Reset();
        CharAnimFixture::TearDown();
    }

    // A wardrobe at the origin facing +z, standing on ground (the test world
    // has no collision scene: the stand point's ground is set by hand).
    GizmoHatMachine* Add(uint8_t hatKind, QoVec at = {}) {
        auto* w = static_cast<GizmoHatMachine*>(
            HatMachine_GetManager(&world)->AddGizmo(&world, &at, 0, 0));
        if (w) {
            // Init goes first so that the ground height written next stands, whatever it finds in
            // a world without collision.
            w->Init(&world);
            w->standPoint.y = 0.0f;
            w->hatKind = hatKind;
        }
        return w;
    }
    // The character at the use point of the wardrobe.
    void AtUsePoint(GameObject* c, const GizmoHatMachine* w) { c->pos = HatMachine_GetUsePoint(w); }
    // One frame of the character: this frame's interaction pair starts empty.
    void Step(GameObject* c, uint32_t use) {
        // Without this an offer from an earlier step would still be in place, and a check for a
        // refusal would see the old target.
        c->interactFrameTarget = nullptr;
        HatMachine_CharacterUpdate(&world, c, use);
    }
    bool InWardrobe(const GameObject* c) const { return c->ctx.contextId == 118; }

    WorldInfo world{};
    LevelData level{};
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    CharTypeData data{};
    CharTypeInfo type{};
    GameObject wren{};
    GameObject other{};
};

TEST_F(HatMachineTest, TheSectionReadsEveryVersionAndWritesVersionEight) {
    GizmoHatMachine* w = Add(kHatKindAlt, {1.0f, 2.0f, 3.0f});
    ASSERT_NE(w, nullptr);
    w->angleY = 0x4000;
    w->useOffset = {0.5f, 0.0f, -1.0f};
    w->useScale = 2.0f;
    w->wardrobeFlags |= kHatMachineHideMarker;
    const std::vector<uint8_t> bytes =
        GizSectionBytes_Write([&] { EXPECT_EQ(w->SaveData(nullptr), 1); });
    // Yaw, hat kind, use offset, use scale and the marker byte make 20 bytes; name and position
    // are not in the kind's own body.
    EXPECT_EQ(bytes.size(), 2u + 1u + 12u + 4u + 1u);
    GizmoHatMachine* back = Add(0);
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 8); }), 1);
    EXPECT_EQ(back->angleY, 0x4000);
    EXPECT_EQ(back->hatKind, kHatKindAlt);
    EXPECT_FLOAT_EQ(back->useOffset.z, -1.0f);
    EXPECT_FLOAT_EQ(back->useScale, 2.0f);
    EXPECT_NE(back->wardrobeFlags & kHatMachineHideMarker, 0);
    // The 20 bytes hold no reserved byte, so 114 is what a wardrobe has when its section brings
    // none.
    EXPECT_EQ(back->reservedByte, 114);

    // Version 3: the old name and position, yaw, hat kind and the reserved
    // byte; no use offset, scale or marker byte. 0: no common fields follow.
    const std::string longName(40, 'n');
    // The length is passed apart from the text, so that a body can claim a length its name does
    // not have, as the refusal cases below do.
    const auto old = [&](int32_t length, const std::string& text) {
        return GizSectionBytes_Write([&] {
            GizWrite_Int(length);
            GizWrite_Bytes(text.data(), int32_t(text.size()));
            const QoVec p = {4.0f, 5.0f, 6.0f};
            GizWrite_Vec3(&p);
            GizWrite_UShort(0x8000);
            GizWrite_UChar(kHatKindMuffs);
            GizWrite_UChar(7);
        });
    };
    GizmoHatMachine* v3 = Add(0);
    EXPECT_EQ(GizSectionBytes_Read(old(40, longName), [&] { return v3->LoadData(&world, 3); }), 0);
    EXPECT_EQ(std::strlen(v3->name), 31u) << "31 characters kept, the rest skipped";
    // The right position also shows that the reader went past all 40 name bytes: had it stopped
    // after the 31 it kept, these floats would come from the middle of the name.
    EXPECT_FLOAT_EQ(v3->position.y, 5.0f);
    EXPECT_EQ(v3->angleY, 0x8000);
    EXPECT_EQ(v3->hatKind, kHatKindMuffs);
    EXPECT_EQ(v3->reservedByte, 7);
    EXPECT_FLOAT_EQ(v3->useOffset.z, -0.38f) << "the default";
    EXPECT_FLOAT_EQ(v3->useScale, 1.0f);

    // A negative or overlong name length is refused.
    for (int32_t bad : {-1, 1000}) {
        GizmoHatMachine* g = Add(0);
        EXPECT_EQ(GizSectionBytes_Read(old(bad, "ab"), [&] { return g->LoadData(&world, 7); }), 0)
            << bad;
        EXPECT_EQ(g->hatKind, 0) << bad;
    }
    // Version 7 answers 1: the common fields follow its own.
    GizmoHatMachine* v7 = Add(0);
    // After the hat kind come an offset, a scale and one closing byte, where version 3 has just
    // its reserved byte.
    const auto v7bytes = GizSectionBytes_Write([&] {
        GizWrite_Int(2);
        GizWrite_Bytes("ab", 2);
        GizWrite_Vec3(nullptr);
        GizWrite_UShort(1);
        GizWrite_UChar(0);
        GizWrite_Vec3(nullptr);
        GizWrite_Float(1.0f);
        GizWrite_UChar(0);
    });
    EXPECT_EQ(GizSectionBytes_Read(v7bytes, [&] { return v7->LoadData(&world, 7); }), 1);
    EXPECT_STREQ(v7->name, "ab");
    // A truncated version 8 body fails.
    GizmoHatMachine* cut = Add(0);
    // Two of the 20 bytes are there, so the read runs out of data and the load has to answer 0
    // instead of keeping half a record.
    EXPECT_EQ(GizSectionBytes_Read({0x00, 0x40}, [&] { return cut->LoadData(&world, 8); }), 0);
}

TEST_F(HatMachineTest, OutputsSwitchingAndProgress) {
    GizmoHatMachine* a = Add(0);
    GizmoHatMachine* b = Add(0);
    EXPECT_EQ(a->GetOutputCount(), 1);
    EXPECT_STREQ(a->GetOutputName(0), "Finished");
    EXPECT_EQ(a->GetOutputName(1), nullptr);
    EXPECT_EQ(a->GetOutput(0, 0), 0);
    a->wardrobeFlags |= kHatMachineFinished;
    EXPECT_EQ(a->GetOutput(0, 0), 1);
    // Switching on starts it again.
    a->wardrobeFlags |= kHatMachineBusy;
    a->usePhase = kHatPhaseInUse;
    a->SetActive(0);
    EXPECT_EQ(a->flags & kGizmoActive, 0);
    a->SetActive(1);
    EXPECT_NE(a->flags & kGizmoActive, 0);
    EXPECT_EQ(a->wardrobeFlags & (kHatMachineBusy | kHatMachineFinished), 0);
    EXPECT_EQ(a->usePhase, kHatPhaseIdle);

    GizmoManager* m = HatMachine_GetManager(&world);
    auto* p = static_cast<GizmoProgress*>(m->CreateProgress(&world));
    ASSERT_NE(p, nullptr);
    // Each wardrobe loses a different flag, which tells the record's bits apart: bit 0 follows
    // active and bit 1 visible. Items are in the order the wardrobes were added.
    b->flags &= uint16_t(~kGizmoVisible);
    a->flags &= uint16_t(~kGizmoActive);
    m->StoreProgress(&world, p);
    EXPECT_EQ(p->Item(0)->GetBit(0), 0);
    EXPECT_EQ(p->Item(0)->GetBit(1), 1);
    EXPECT_EQ(p->Item(1)->GetBit(0), 1);
    EXPECT_EQ(p->Item(1)->GetBit(1), 0);
    // The live state now departs from the record: b is visible again and a is busy. The restore
    // has to hide b and drop the busy bit, so a use under way does not outlast a restore.
    b->flags |= kGizmoVisible;
    a->wardrobeFlags |= kHatMachineBusy;
    m->RestoreProgress(&world, p);
    EXPECT_EQ(a->flags & kGizmoActive, 0) << "set from the record, after Init";
    EXPECT_EQ(b->flags & kGizmoVisible, 0);
    EXPECT_EQ(a->wardrobeFlags & kHatMachineBusy, 0);
    // The progress object belongs to the caller, which deletes it itself.
    delete p;
    EXPECT_EQ(m->GetSectionVersion(), 8);
}

TEST_F(HatMachineTest, AUseRunsFromTheOfferToTheChangedHat) {
    // The type needs an alternative hat, or this kind of wardrobe would change nothing; starting
    // from the muffs makes the change visible.
    data.altHat = 1;
    data.layerRule = kHatKindMuffs;
    GizmoHatMachine* w = Add(kHatKindAlt);
    w->angleY = 0x2000;
    AtUsePoint(&wren, w);
    // A step without use only makes the offer; the next one, with use, starts the state.
    Step(&wren, 0);
    EXPECT_EQ(wren.interactFrameTarget, w) << "offered";
    EXPECT_EQ(wren.interactFrameKind, kHatMachineInteractionKind);
    EXPECT_FALSE(InWardrobe(&wren)) << "not without use";
    Step(&wren, 1);
    ASSERT_TRUE(InWardrobe(&wren));
    EXPECT_EQ(wren.heading, 0x2000) << "turned to the wardrobe's yaw";
    EXPECT_EQ(wren.ctx.ctxAnim, kHatMachineEnterAnim);
    // 30 frames at 30 a second give 1 s. The tolerance is less than one step, so the timer must
    // not have lost a whole 0.1 s in the frame of entry.
    EXPECT_NEAR(wren.ctx.ctxTimer, 1.0f, 0.05f);
    EXPECT_EQ(HatMachine_IsBusy(w), 1);
    EXPECT_EQ(w->usePhase, kHatPhaseSteppedIn);

    // The enter animation runs out; the hat changes and the exit plays.
    int32_t frames = 0;
    // The bound of 40 makes a state that never moves on fail the checks below instead of hanging
    // the test.
    while (wren.ctx.ctxAnim == kHatMachineEnterAnim && frames < 40) {
        Step(&wren, 0);
        ++frames;
    }
    // One second at 0.1 s a step is ten steps; nine are accepted because the float countdown may
    // round either way.
    EXPECT_GE(frames, 9);
    EXPECT_EQ(w->usePhase, kHatPhaseChanged);
    EXPECT_EQ(data.layerRule, kHatKindAlt);
    EXPECT_EQ(wren.ctx.ctxAnim, kHatMachineExitAnim);
    // Yaw counts 65536 to a full turn, so adding 0x8000 is half a turn: 0x2000 becomes 0xA000. The
    // cast keeps sums past 65535 within 16 bits.
    EXPECT_EQ(wren.heading, uint16_t(0x2000 + 0x8000)) << "turned to face out";
    EXPECT_GT(w->animTime, 0.9f);
    // The exit ends: the wardrobe is free and idle again.
    for (int32_t i = 0; i < 40 && InWardrobe(&wren); ++i)
        Step(&wren, 0);
    EXPECT_FALSE(InWardrobe(&wren));
    EXPECT_EQ(HatMachine_IsBusy(w), 0);
    EXPECT_EQ(w->usePhase, kHatPhaseIdle);
}

TEST_F(HatMachineTest, EachHatKindChangesTheCostumeAsItSays) {
    const struct {
        uint8_t kind;
        uint8_t altHat;
        uint8_t before, after;
    } cases[] = {
        {kHatKindNone, 0, kHatKindMuffs, kHatKindNone},
        {kHatKindAlt, 1, kHatKindNone, kHatKindAlt},
        {kHatKindAlt, 0, kHatKindNone, kHatKindNone},  // no alternative hat: nothing
        {kHatKindMuffs, 0, kHatKindNone, kHatKindMuffs},
        {7, 0, kHatKindAlt, kHatKindAlt},  // other values change nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        data.altHat = c.altHat;
        data.layerRule = c.before;
        // Wardrobes of earlier cases stay in the world, so each kind gets its own place, ten units
        // a step. The two kHatKindAlt cases share one, which is harmless as both wardrobes would
        // do the same.
        GizmoHatMachine* w = Add(c.kind, {float(c.kind) * 10.0f, 0.0f, 0.0f});
        // No step of this test touches the other character, so it still holds the state from SetUp
        // and serves as a clean copy.
        wren = other;  // a fresh character
        AtUsePoint(&wren, w);
        Step(&wren, 1);
        ASSERT_TRUE(InWardrobe(&wren));
        // The loop stops as soon as the exit begins, because the hat has been changed by then.
        for (int32_t i = 0; i < 80 && InWardrobe(&wren); ++i) {
            Step(&wren, 0);
            if (wren.ctx.ctxAnim == kHatMachineExitAnim)
                break;
        }
        EXPECT_EQ(wren.ctx.ctxAnim, kHatMachineExitAnim) << "the exit plays in every case";
        EXPECT_EQ(data.layerRule, c.after);
        EXPECT_EQ(wren.hat, nullptr) << "the level has no muffs special";
        // The exit was cut short, so the character is taken out of the state and the wardrobe's
        // busy bit cleared by hand before the next case.
        leap::Leave(&wren);
        w->wardrobeFlags = 0;
    }
}

TEST_F(HatMachineTest, WhoIsOfferedAWardrobe) {
    GizmoHatMachine* w = Add(kHatKindNone);
    // The character is put back on the use point first, so a false answer comes from the one
    // condition that was changed.
    const auto offered = [&](GameObject* c) {
        AtUsePoint(c, w);
        Step(c, 0);
        return c->interactFrameTarget == w;
    };
    EXPECT_TRUE(offered(&wren));
    // Out of reach: (radius + 0.25) x use scale.
    wren.pos.x += 0.56f;
    Step(&wren, 0);
    EXPECT_EQ(wren.interactFrameTarget, nullptr);
    w->useScale = 2.0f;
    Step(&wren, 0);
    EXPECT_EQ(wren.interactFrameTarget, w);
    w->useScale = 1.0f;

    // From here each condition is undone before the next is tried, so no refusal can be caused by
    // an earlier one.
    wren.usable = 0;
    EXPECT_FALSE(offered(&wren)) << "not usable";
    wren.usable = 1;
    wren.model = nullptr;
    EXPECT_FALSE(offered(&wren)) << "without the enter and exit animations";
    wren.model = &model;
    w->wardrobeFlags |= kHatMachineFinished;
    EXPECT_FALSE(offered(&wren)) << "finished";
    w->wardrobeFlags = 0;
    w->standPoint.y = kHatMachineNoGround;
    EXPECT_FALSE(offered(&wren)) << "no ground at the stand point";
    w->standPoint.y = 0.0f;
    w->SetVisible(0);
    EXPECT_FALSE(offered(&wren)) << "hidden";
    w->SetVisible(1);

    // A busy wardrobe is not offered to a second character, nor can it
    // start there.
    Step(&wren, 1);
    ASSERT_TRUE(InWardrobe(&wren));
    EXPECT_FALSE(offered(&other));
    // The interaction pair is filled in by hand, as if the offer had been made before the wardrobe
    // became busy. The start must therefore check for busy itself and not lean on the offer.
    other.interaction = w;
    other.interactionKind = kHatMachineInteractionKind;
    Step(&other, 1);
    EXPECT_FALSE(InWardrobe(&other));

    // A refusing wardrobe lets nobody in.
    GizmoHatMachine* refuse = Add(kHatKindRefuse, {5.0f, 0.0f, 0.0f});
    GameObject third = other;
    // The copy carries the pair set by hand above, which still points at the first wardrobe.
    third.interaction = nullptr;
    AtUsePoint(&third, refuse);
    Step(&third, 1);
    EXPECT_FALSE(InWardrobe(&third));
    EXPECT_EQ(HatMachine_IsBusy(refuse), 0);
    // The AI's request starts a use as the press does.
    GizmoHatMachine* ai = Add(kHatKindNone, {-5.0f, 0.0f, 0.0f});
    // Step passes no use here, so the request alone has to start the state.
    third.controlRequest = 2;
    third.controlRequestArg = 1;
    AtUsePoint(&third, ai);
    Step(&third, 0);
    EXPECT_TRUE(InWardrobe(&third));
}

TEST_F(HatMachineTest, AStoppedAnimationOrALostWardrobeEndsTheUse) {
    GizmoHatMachine* w = Add(kHatKindNone);
    AtUsePoint(&wren, w);
    // A press starts the use in the same step; no earlier frame with an offer is needed.
    Step(&wren, 1);
    ASSERT_TRUE(InWardrobe(&wren));
    wren.anim.currentAnim = -1;  // something else took the anim player
    Step(&wren, 0);
    EXPECT_FALSE(InWardrobe(&wren));
    EXPECT_EQ(HatMachine_IsBusy(w), 0);

    // In the state without a wardrobe: the nearest is set idle and freed,
    // the state ends.
    Step(&wren, 1);
    ASSERT_TRUE(InWardrobe(&wren));
    // An arbitrary non-zero time, so the 0 checked below can only come from the reset.
    w->animTime = 3.0f;
    wren.ctx.ctxObject = nullptr;
    Step(&wren, 0);
    EXPECT_FALSE(InWardrobe(&wren));
    EXPECT_EQ(w->animTime, 0.0f);
    EXPECT_EQ(HatMachine_IsBusy(w), 0) << "usable again";
}

TEST_F(HatMachineTest, TheMuffsOfEachSet) {
    std::set<std::string> first, second;
    // The sets drop repeats, so they show which names can come up and not how often. Only the
    // first name depends on the flag; the other two are common to both sets.
    for (int32_t r = 0; r < 16; ++r) {
        first.insert(HatMachine_MuffsName(r, false));
        second.insert(HatMachine_MuffsName(r, true));
    }
    EXPECT_EQ(first, (std::set<std::string>{"Muffs1", "Muffs3", "Muffs4"}));
    EXPECT_EQ(second, (std::set<std::string>{"Muffs2", "Muffs3", "Muffs4"}));
    EXPECT_STREQ(HatMachine_MuffsName(6, false), "Muffs3");
    EXPECT_STREQ(HatMachine_MuffsName(7, true), "Muffs4");
}

TEST_F(HatMachineTest, TheThreeSoundsPlayOncePerUseEvenWhenFramesAreSkipped) {
    GizmoHatMachine* w = Add(kHatKindNone);
    ZuboSpecial body;
    GizmoManager* m = HatMachine_GetManager(&world);
    m->PostUpdate(&world, kHatMachineTestDt);
    EXPECT_EQ(w->soundsPlayed[0], 0) << "no body: frame 0, no sound";
    w->body = &body;
    // 5 s is frame 300 when counted at 60 a second, not at the 30 of the character's animations.
    w->animTime = 5.0f;  // frame 300: past all three marks at once
    const auto played = [&] {
        return w->soundsPlayed[0] + w->soundsPlayed[1] + w->soundsPlayed[2];
    };
    // The sum runs 1, 2, 3, 3, 3: the marks already passed are caught up one at a time, and after
    // the third nothing plays again.
    for (int32_t frame = 1; frame <= 5; ++frame) {
        m->PostUpdate(&world, kHatMachineTestDt);
        EXPECT_EQ(played(), frame < 3 ? frame : 3) << "one a frame, each once";
    }
    // The special is a local that ends with this test, while the wardrobe lives until TearDown, so
    // the pointer must not stay behind.
    w->body = nullptr;
    // The glow: lit when free, dark when busy, at most 4 x dt a frame.
    w->glow = 0.0f;
    // From 0 the glow may rise by 4 x 0.1 = 0.4 in this frame; once busy it falls by the same
    // step, back to 0.
    m->PostUpdate(&world, kHatMachineTestDt);
    EXPECT_NEAR(w->glow, 0.4f, 1e-5f);
    w->wardrobeFlags |= kHatMachineBusy;
    m->PostUpdate(&world, kHatMachineTestDt);
    EXPECT_NEAR(w->glow, 0.0f, 1e-5f);
    m->PostUpdate(nullptr, kHatMachineTestDt);  // no world: nothing
    // The draw without a body or door specials: only the marker.
    m->Draw(&world, kHatMachineTestDt);
    // With the marker hidden as well there is nothing left to draw. These draws have no
    // expectation: they only have to return.
    w->wardrobeFlags |= kHatMachineHideMarker;
    m->Draw(&world, kHatMachineTestDt);
    m->Draw(nullptr, kHatMachineTestDt);
}

TEST_F(HatMachineTest, TheStatePullsToTheUsePointAndMuffsWidenFear) {
    GizmoHatMachine* w = Add(kHatKindNone);
    // The state is never entered; its handler is called directly and needs just the wardrobe as
    // the context object.
    wren.ctx.ctxObject = w;
    wren.pos = {1.0f, 0.0f, 1.0f};
    wren.pullFactor = 0.5f;
    const QoVec use = HatMachine_GetUsePoint(w);
    EXPECT_EQ(HatMachine_StateControl(&wren, 0, nullptr, 0.0f, nullptr), 1);
    // The expected speed is ten times the gap on each axis: a gap of 1 gives 10, which covers it
    // in one step of 0.1 s.
    EXPECT_FLOAT_EQ(wren.vel.x, (use.x - 1.0f) * 10.0f);
    EXPECT_FLOAT_EQ(wren.vel.z, (use.z - 1.0f) * 10.0f);
    // The speed is cleared first, so that the zero below means no pull was added and not that an
    // old one was left.
    wren.vel = {};
    wren.modeFlags |= kModeFlagHeadingLocked;
    EXPECT_EQ(HatMachine_StateControl(&wren, 0, nullptr, 0.0f, nullptr), 1);
    EXPECT_EQ(wren.vel.x, 0.0f) << "movement locked";
    // The state's row must hold this same function, or the direct calls above would test something
    // the state does not run.
    EXPECT_EQ(CharContext_Row(118)->handler, HatMachine_StateControl);

    const struct {
        uint8_t hat;
        int32_t in, out;
    } cases[] = {{kHatKindMuffs, 0x5, -2}, {kHatKindMuffs, 0x4, 0x4}, {kHatKindAlt, 0x5, 0x5}};
    for (const auto& c : cases) {
        data.layerRule = c.hat;
        int32_t mask = c.in;
        HatMachine_MuffsPhobiaMask(&wren, &mask);
        EXPECT_EQ(mask, c.out) << int(c.hat) << " " << c.in;
    }
}

TEST_F(HatMachineTest, TheCharacterControlStepsIntoTheWardrobeWhenUseIsPressed) {
    // The game's per-character control (the default action handler) runs the
    // wardrobes' step with the pad's use button.
    GizmoHatMachine* w = Add(kHatKindNone);
    // The pad is a local and the character keeps a pointer to it, so wren.input is valid only
    // within this test.
    PadInput pad{};
    wren.input = &pad;
    wren.groundY = kGameObjectNoGround;
    AtUsePoint(&wren, w);
    // The first call has no button down and must not enter; the character stands at the use point
    // both times, so the button is the only difference.
    CharAction_Default(&wren);
    EXPECT_FALSE(InWardrobe(&wren));
    // Both fields are set, as in the frame in which a button goes down.
    pad.pressed = kCharSpecialButton;
    pad.held = kCharSpecialButton;
    CharAction_Default(&wren);
    EXPECT_TRUE(InWardrobe(&wren));
    EXPECT_EQ(HatMachine_IsBusy(w), 1);
}

}  // namespace
