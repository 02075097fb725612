// The whip's start selection: which target each pass offers, which mode a
// press starts, the rules that move the searches between passes, and that no
// search runs once the frame's offer is made.
#include "game/characters/WhipUse.h"
#include "davade/qocore/qoseams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/WhipTieSeams.h"
#include "game/characters/WhipUseSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/WhipUseSeams.h"
#include "game/gizmokinds/tests/grapple_world.h"
#include "game/gizmokinds/tests/obstacle_world.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/hud/HintSystem.h"
#include "game/hud/WhipUseSeams.h"
#include "game/levels/GameConfig.h"
#include "game/progress/WhipUseSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The ids run on from 740 to 745 and index the name table in SetUp, so each one has to stay below
// kCharAnimIdCount, the size of that table.
enum : int16_t {
    kWhipStart = 740,
    kWhipCrack,
    kWhipBash,
    kWhipCrackRun,
    kWhipSpin,
    kWhipPullStart,
};

// Answers -1 whatever name the fixture asks about; the whip's ids come from the table SetUp hands
// to CharAnimNames_Set.
int32_t NoId(const char*) { return -1; }

// A level whose obstacle gizmos (kind 0 of its set) the whip's pull search
// walks; the current world while it lasts.
struct WhipPullLevel {
    // The body runs after both members are built, so the world becomes current only once its
    // obstacle set exists.
    WhipPullLevel() { WorldInfo_Current = &world; }
    // Sets null and does not restore an earlier world, so two of these must not overlap. It runs
    // before the members are destroyed, so the pointer never refers to a dead world.
    ~WhipPullLevel() { WorldInfo_Current = nullptr; }
    WhipPullLevel(const WhipPullLevel&) = delete;
    WhipPullLevel& operator=(const WhipPullLevel&) = delete;
    // A whippable obstacle centred at the point.
    GizmoObstacle* Add(const QoVec& centre, uint32_t flags = kObstWhippable) {
        return obstacles.Add(centre, flags);
    }

    // Must stay declared before the obstacle set, which is built from it: members are initialised
    // in the order of declaration.
    WorldInfo world;
    ObstacleTestSet obstacles{world};
};

// Holds four characters: slot 0 is the whipper, and slots 1 to 3 take no part until a test places
// them. A test gives the shared model its anims, sets the scene, and then runs whole frames or
// single passes. Looping tests call Reset() and rebuild the characters for each row.
class WhipUseTest : public CharAnimFixture {
protected:
    static constexpr int32_t kChars = 4;

    WhipUseTest() : CharAnimFixture("whip use tests", NoId) {}

    void SetUp() override {
        // The wrapper is needed because a failed ASSERT inside the called function returns from
        // that function only; without it SetUp would carry on with half a fixture.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        // Done here as well as in TearDown, so that state left behind by other tests cannot reach
        // the first frame.
        Reset();
        names.assign(kCharAnimIdCount, nullptr);
        names[kWhipStart] = "whip_start";
        names[kWhipCrack] = "whip_crack";
        names[kWhipBash] = "whip_bash";
        names[kWhipCrackRun] = "whip_crack_run";
        names[kWhipSpin] = "whip_spin";
        names[kWhipPullStart] = "whip_pull_start";
        // Installed before WhipAnims_Lookup runs, so the lookup works with these ids. The table is
        // passed as a raw pointer into the vector, so names must not be resized while installed;
        // TearDown takes it out again.
        CharAnimNames_Set(names.data(), nullptr);
        leap::ForgetAnimIds();
        WhipAnims_Lookup();
        CharContextIds_SetAll();
        data = CharTypeData{};
        data.flagWords[1] = kCharTypeHasWhip;
        data.whipTexture = 5;
        types[0].gameData = &data;
        for (int32_t i = 0; i < kChars; ++i)
            Place(i, 10.0f * float(i + 1), 50.0f);
        // Place marks a character as in use and active. Clearing the flags takes slots 1 to 3 out
        // of play again until a test calls Place on them.
        chars[1].charFlags = chars[2].charFlags = chars[3].charFlags = 0;
        // Comes after the loop because it replaces what the loop put in slot 0, moving it from
        // (10, 0, 50) to the origin.
        Whipper();
        GameObjects = chars;
        NumGameObjects = kChars;
    }
    // Globals that point into this fixture are set to null before the object goes, and the base
    // teardown comes last, mirroring SetUp.
    void TearDown() override {
        Reset();
        CharContextIdsResetForTests();
        leap::ForgetAnimIds();
        CharAnimNames_Set(nullptr, nullptr);
        WhipStrikeResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        CharAnimFixture::TearDown();
    }
    // Resets the records, hooks, rules and switches, but not the characters, the pad or the
    // model's anims. A test that loops over cases has to rebuild or rewrite those itself.
    static void Reset() {
        QoSeamsResetForTests();
        WhipUseResetForTests();
        WhipGizmoSearchResetForTests();
        CarryItemSearchResetForTests();
        SpecialMoveWhipResetForTests();
        HintFilterResetForTests();
        HintSystemResetForTests();
        BlowUpResetForTests();
        WhipTieSeamsResetForTests();
        GlowTargetsResetForTests();
        GameRules = GameRulesRecord{};
        CharAction_Switches = CharActionSwitches{};
        playMode = 0;
    }

    GameObject& Place(int32_t i, float x, float z) {
        GameObject& c = chars[i];
        // The whole slot is overwritten, so anything a test wants beyond these defaults must be
        // set after the call, through the returned reference.
        c = GameObject{};
        c.index = i;
        c.type = &types[0];
        c.model = &model;
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.playerIndex = -1;
        c.ctx.contextId = kCharContextNone;
        c.pos = {x, 0.0f, z};
        // The centre lies 0.5 above the position and is stored on its own, so a test that moves a
        // character by hand has to write both.
        c.centre = {x, 0.5f, z};
        c.onGround = 1;
        c.scale = 1.0f;
        c.interactionKind = kGlowNone;
        c.interactFrameKind = kGlowNone;
        return c;
    }
    // Adds a 9-frame entry for each id and builds the table once at the end. Ids left out are
    // anims the model lacks.
    void Give(std::initializer_list<int16_t> ids) {
        for (int16_t id : ids)
            AddEntry(id, 9);
        fixture->def.BuildAnimTable();
    }
    GameObject& W() { return chars[0]; }
    // The whipper: player 0 at the origin facing +z, with the pad.
    GameObject& Whipper() {
        // Place wipes the slot, so the player's flag, index and pad go on afterwards. The pad
        // itself is not cleared: a stick or button set for one case lasts into the next.
        GameObject& w = Place(0, 0.0f, 0.0f);
        w.charFlags |= kCharFlagPlayerControlled;
        w.playerIndex = 0;
        w.input = &pad;
        return w;
    }
    // One frame of the three passes, the player tapping the whip button or
    // not, ending with the offer shown for the next frame.
    void Frame(bool tap) {
        // The flags are written whole, so a tap never lasts into a later frame without one.
        W().areaFlags = tap ? kCharAreaSpecialTap : 0u;
        for (int32_t pass = 0; pass < 3; ++pass)
            Whip_Update(&W(), pass);
        // Before this call the frame's offer sits in interactFrameKind; after it the tests read
        // interactionKind. Acting on an offer therefore takes two frames: Frame(false) to obtain
        // it and Frame(true) to use it.
        Character_EndInteractFrame(&W());
    }
    bool In(int32_t id) const { return Char_InContext(chars[0].ctx.contextId, id); }
    // A plain hook 1.5 up, x aside of the whipper, with ground below it.
    static GizmoGrapple* Hook(GrappleTestSet& grapples, float x) {
        GizmoGrapple* g = grapples.Add({x, 1.5f, 0.0f}, false);
        // A null from Add is passed on, so that the caller can assert on it.
        if (g)
            g->groundMarker.y = -1.0f;
        return g;
    }

    GameObject chars[kChars] = {};
    CharTypeData data = {};
    PadInput pad = {};
    std::vector<const char*> names;
};

// ---- Characters near, mid and far ----

TEST_F(WhipUseTest, TheDistanceOfACharacterAheadPicksTheKindAndTheStrike) {
    Give({kWhipStart, kWhipCrack, kWhipBash, kWhipCrackRun});
    // The last two rows share the distance 1.5 and differ only in the stick. With it fully pushed
    // the character is struck; at rest the offer falls back to the crack in the air.
    const struct {
        const char* name;
        float distance;
        bool running;
        int32_t kind;
        uint8_t mode;
        bool nearVariant;
        bool immediate;
    } cases[] = {
        {"0.3: near, bashed at once", 0.3f, false, kGlowWhipCharNear, kWhipModeCharacterCrack, true,
         true},
        {"0.9: mid, after the start anim", 0.9f, false, kGlowWhipCharMid, kWhipModeCharacterCrack,
         false, false},
        {"1.5 running: far, a running crack at once", 1.5f, true, kGlowWhipCharFar,
         kWhipModeRunCrack, false, true},
        {"1.5 standing: out of reach, a crack in the air", 1.5f, false, kGlowWhipAirCrack,
         kWhipModeAirCrack, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Whipper();
        Place(1, 0.0f, c.distance);
        // Written in both cases because neither Reset nor Whipper touches the pad; a value left
        // from the running row would turn the standing row into a run.
        pad.stickMag = c.running ? 1.0f : 0.0f;
        Frame(false);
        EXPECT_EQ(W().interactionKind, c.kind);
        if (c.kind != kGlowWhipAirCrack) {
            EXPECT_EQ(W().interaction, &chars[1]);
        }
        Frame(true);
        ASSERT_TRUE(In(CharContextId_Whip));
        EXPECT_EQ(W().whipMode, c.mode);
        EXPECT_EQ((W().ctx.ctxBits & kWhipBitNear) != 0, c.nearVariant);
        // actionKind stays 0 while the start anim has yet to lead to the strike, and equals the
        // mode when the strike begins at once. At 0.9 the mode is already the character crack, yet
        // actionKind is 0.
        EXPECT_EQ(W().actionKind, c.immediate ? c.mode : 0);
        if (c.mode == kWhipModeCharacterCrack) {
            EXPECT_EQ(W().ctx.ctxTarget, &chars[1]);
        }
    }
}

TEST_F(WhipUseTest, ACharacterThatLeftTheConeIsNotStruckAndLosesTheGlow) {
    Give({kWhipStart, kWhipCrack});
    Place(1, 0.0f, 0.9f);
    Frame(false);
    ASSERT_EQ(W().interactionKind, kGlowWhipCharMid);
    // Now beside the whipper and a little behind: as near, but out of the cone.
    chars[1].pos.x = chars[1].centre.x = 0.9f;
    // The squared distance only goes from 0.81 to 0.82, so it is the direction that refuses the
    // strike: the whipper faces +z and the character is now at z -0.1.
    chars[1].pos.z = chars[1].centre.z = -0.1f;
    W().areaFlags = kCharAreaSpecialTap;
    // Run without Character_EndInteractFrame, so the cleared interaction checked below is the work
    // of the passes and not of the frame's end.
    Whip_Update(&W(), 0);
    Whip_Update(&W(), 1);
    EXPECT_FALSE(In(CharContextId_Whip));
    EXPECT_EQ(W().interaction, nullptr);
}

// ---- Destructibles and special moves ----

TEST_F(WhipUseTest, ADestructibleIsStruckOnlyWhileItStaysInReach) {
    Give({kWhipStart, kWhipCrack, kWhipBash});
    BlowUpTestWorld level;
    BlowUp& d = *level.Add({0.0f, 0.0f, 1.5f}, kBlowUpWhip, 0, 0.3f);
    const struct {
        const char* name;
        float z;
        float y;
        bool struck;
    } cases[] = {
        {"1.5 ahead", 1.5f, 0.0f, true},
        {"1.5 ahead, 0.5 up: beyond the press height", 1.5f, 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Whipper();
        d.position = d.midpoint = {0.0f, c.y, c.z};
        // In the second row the box spans -0.1 to 0.8 in height while the midpoint is at 0.5. The
        // offer still comes, as the check after the first frame expects for both rows, and only
        // the press refuses.
        d.boundsMin = {-0.3f, -0.1f, c.z - 0.3f};  // reaching below the whipper's top
        d.boundsMax = {0.3f, c.y + 0.3f, c.z + 0.3f};
        Frame(false);
        EXPECT_EQ(W().interactionKind, kGlowWhipBlowUpNear);
        Frame(true);
        ASSERT_EQ(In(CharContextId_Whip), c.struck);
        if (c.struck) {
            EXPECT_EQ(W().whipMode, kWhipModeDestructibleHit);
            EXPECT_EQ(W().ctx.ctxObject, &d);
            EXPECT_NE(W().ctx.ctxBits & kWhipBitNear, 0u);
            EXPECT_EQ(W().actionKind, kWhipModeDestructibleHit);  // "whip_bash" at once
        }
    }
}

TEST_F(WhipUseTest, ASpecialMovesVictimIsOfferedOnlyWhenTheMoveCodeAcceptsIt) {
    Give({kWhipStart, kWhipCrack});
    // Beyond the standing character cones, within the move's reach.
    GameObject& foe = Place(1, 0.0f, 1.5f);
    foe.collisionRadius = W().collisionRadius = 0.5f;
    foe.modeFlags = kModeFlagBaddie;
    Frame(false);
    EXPECT_EQ(W().interactionKind, kGlowWhipAirCrack);
    // Zero counts as acceptance: with the record as reset the same victim gets only the crack in
    // the air, and with 0 it is offered.
    SpecialMoveWhip_Record.answer = 0;
    Frame(false);
    ASSERT_EQ(W().interactionKind, kGlowWhipSpecialMove);
    EXPECT_EQ(W().interaction, &chars[1]);
    Frame(true);
    ASSERT_TRUE(In(CharContextId_Whip));
    EXPECT_EQ(W().whipMode, kWhipModeSpecialMove);
    EXPECT_EQ(W().ctx.ctxTarget, &chars[1]);
}

// ---- Which pass searches the items ----

TEST_F(WhipUseTest, TheTapRuleAndTheItemTapAbilityMoveTheItemSearch) {
    Give({kWhipStart, kWhipCrack});
    const struct {
        const char* name;
        int32_t tapRule;
        bool itemTap;
        int32_t pass;  // the one pass that searches items
    } cases[] = {
        {"rule on, no tap ability: pass 0", 1, false, 0},
        {"rule on, tap ability: pass 1", 1, true, 1},
        {"rule off: pass 0 only", 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        GameRules.whipTapGrabItems = c.tapRule;
        // Set in every row because the whipper is not rebuilt in this loop. The last row keeps the
        // ability on with the rule off, showing that the ability alone does not move the search.
        W().capabilityMask = c.itemTap ? 0x20 : 0;
        for (int32_t pass = 0; pass < 3; ++pass) {
            // Counting around each pass, not over the frame, shows where the search ran and that
            // the other two passes did without it.
            const int32_t before = CarryItemSearch_Record.calls;
            Whip_Update(&W(), pass);
            EXPECT_EQ(CarryItemSearch_Record.calls > before, pass == c.pass) << "pass " << pass;
        }
        // Closes the frame, since an offer still open would hold back the searches of the next
        // row.
        Character_EndInteractFrame(&W());
    }
}

TEST_F(WhipUseTest, AnOfferedItemIsGrabbedAndBecomesTheHintsSubject) {
    Give({kWhipStart, kWhipCrack});
    // Only its address matters: the search hands it out and the press must store the same pointer.
    GizItem item;
    CarryItemSearch_Record.answer = &item;
    EXPECT_EQ(WhipGrabHint_Test(), 0);
    Frame(false);
    EXPECT_EQ(W().interactionKind, kGlowWhipPickupItem);
    EXPECT_EQ(CarryItemSearch_Record.excludedLo, 0xC000000u);
    EXPECT_EQ(CarryItemSearch_Record.excludedHi, 0x1u);
    EXPECT_EQ(WhipGrabHint_Test(), 1);
    // A hook that answers 0 refuses the subject, so the hint test turns to 0 although the item is
    // still on offer.
    Hints_FilterHook = [](void*, int32_t) { return 0; };
    EXPECT_EQ(WhipGrabHint_Test(), 0);
    Hints_FilterHook = nullptr;
    Frame(true);
    ASSERT_TRUE(In(CharContextId_Whip));
    EXPECT_EQ(W().whipMode, kWhipModeItemGrab);
    EXPECT_EQ(W().ctx.ctxObject, &item);
}

TEST_F(WhipUseTest, TheGrabHintShowsUnlessTheFilterRefusesTheSubject) {
    int32_t subject = 0;
    WhipGrab_ShowHint(&subject, 0);
    EXPECT_EQ(Hint_ShowRecord.calls, 1);
    EXPECT_EQ(Hint_ShowRecord.hint, kWhipGrabHint);
    Hints_FilterHook = [](void*, int32_t) { return 0; };
    WhipGrab_ShowHint(&subject, 0);
    // Still the 1 from the first call, so the refused hint was not shown.
    EXPECT_EQ(Hint_ShowRecord.calls, 1);
}

// ---- Speed: nothing is searched once the frame's offer is made ----

TEST_F(WhipUseTest, NoSearchRunsAfterTheFirstOfferOfTheFrame) {
    Give({kWhipStart, kWhipCrack, kWhipBash, kWhipCrackRun});
    Place(1, 0.0f, 0.3f);  // a character, an item, a grapple and an obstacle in reach
    GizItem item;
    WhipPullLevel level;
    ASSERT_NE(level.Add({0.0f, 0.5f, 1.0f}), nullptr);
    // Built on the level's world, so it is declared after the level: locals are destroyed in
    // reverse order, and the grapples go first.
    GrappleTestSet grapples(level.world);
    ASSERT_NE(Hook(grapples, 0.0f), nullptr);
    CarryItemSearch_Record.answer = &item;
    pad.stickMag = 1.0f;
    // Another ability offered first: no whip search at all.
    Character_SetInteractTarget(&W(), &chars[1], kGlowThrowObj);
    for (int32_t pass = 0; pass < 3; ++pass)
        Whip_Update(&W(), pass);
    EXPECT_EQ(WhipUse_Searches, 0);
    EXPECT_EQ(W().interactFrameKind, kGlowThrowObj);
    // Ends the frame that holds the foreign offer; while that offer stood, the passes below would
    // search nothing.
    Character_EndInteractFrame(&W());
    // The whip's own first offer (the grapple) ends the searches.
    WhipUse_Searches = 0;
    for (int32_t pass = 0; pass < 3; ++pass)
        Whip_Update(&W(), pass);
    // The grapple is searched first, so one search is enough. The obstacle, item and character in
    // reach are never looked for.
    EXPECT_EQ(WhipUse_Searches, 1);
    EXPECT_EQ(W().interactFrameKind, kGlowWhipGrapple);
    EXPECT_EQ(WhipGizmoSearch_Record.obstacleSearches, 0);
    EXPECT_EQ(CarryItemSearch_Record.calls, 0);
}

// ---- Swing targets ----

TEST_F(WhipUseTest, AGrappleOrAnObstacleIsSwungFromOrPulledOnThePress) {
    Give({kWhipStart, kWhipCrack, kWhipPullStart});
    WhipPullLevel level;
    GrappleTestSet grapples(level.world);
    GizmoObstacle* pullable = level.Add({0.0f, 0.0f, 3.9f});
    ASSERT_NE(pullable, nullptr);
    // Each of these three is nearer than the one at 3.9 but misses one condition. The check of
    // ctxObject below shows that they are skipped and not preferred for their distance.
    level.Add({0.0f, 0.0f, 1.0f}, 0);                        // not whippable
    level.Add({0.0f, 0.0f, 2.0f})->SetActive(0);             // switched off
    level.Add({0.0f, 0.0f, 2.5f})->state |= kObstDestroyed;  // broken
    // The whip keeps the record that belongs to the obstacle, not the gizmo, so the comparison
    // needs this lookup.
    const CourseObstacle* obstacle = Obstacles_RecordOf(pullable);
    Frame(false);
    EXPECT_EQ(W().interactionKind, kGlowWhipObstacle);
    Frame(true);
    ASSERT_TRUE(In(CharContextId_Whip));
    EXPECT_EQ(W().whipMode, kWhipModeObstaclePull);
    EXPECT_EQ(W().ctx.ctxAnim, kWhipPullStart);
    EXPECT_EQ(W().ctx.ctxObject, obstacle);
    EXPECT_NE(W().ctx.ctxBits & kWhipBitDrives, 0u);
    EXPECT_EQ(Whip_GetPulledObjectPoint(&W()), nullptr);  // the strike has not begun
    // Set by hand to stand for the strike having begun; until actionKind is the pull mode, no
    // pulled point is given.
    W().actionKind = kWhipModeObstaclePull;
    // The result is the address of the gizmo's own centre and not of a copy, so it follows the
    // obstacle as it moves.
    EXPECT_EQ(Whip_GetPulledObjectPoint(&W()), &pullable->centre);

    Reset();
    Whipper();
    pullable->centre.z = 4.0f;  // not closer than 4
    Frame(false);
    EXPECT_NE(W().interactionKind, kGlowWhipObstacle);
    // A hook 1.6 aside is beyond the whip's reach (2.56 squared); 1.5 aside
    // it is offered and swung from on the press, unless it is switched off.
    GizmoGrapple* hook = Hook(grapples, 1.6f);
    ASSERT_NE(hook, nullptr);
    Frame(false);
    EXPECT_NE(W().interactionKind, kGlowWhipGrapple);
    // The hook hangs 1.5 up, so a distance that counted height from the whipper's position would
    // be 2.25 + 2.25 = 4.5 squared, past 2.56. The offer shows that the reach is measured sideways
    // only.
    hook->hookPoint.x = 1.5f;
    Frame(false);
    EXPECT_EQ(W().interactionKind, kGlowWhipGrapple);
    EXPECT_EQ(W().interaction, hook);
    // Switched off between the offer and the press, so the press has to check the hook again. Only
    // the swing is ruled out below; another mode may start, which is why the whipper is then built
    // anew.
    hook->SetActive(0);
    Frame(true);
    EXPECT_NE(W().whipMode, kWhipModeGrappleSwing);
    Reset();
    Whipper();
    hook->SetActive(1);
    Frame(false);
    Frame(true);
    EXPECT_EQ(W().whipMode, kWhipModeGrappleSwing);
    EXPECT_EQ(W().ctx.ctxObject, hook);
}

// ---- A big character ----

TEST_F(WhipUseTest, ABigCharactersPressKeepsTheNearestCharacterInItsNarrowCone) {
    Give({kWhipStart, kWhipCrack});
    // The last row is about 1.27 away, close to the 1.2 that is kept, so its angle is what drops
    // it. The second and third rows lie straight ahead and fail on distance alone.
    const struct {
        const char* name;
        float x, z;
        bool kept;
    } cases[] = {
        {"1.2 ahead", 0.0f, 1.2f, true},
        {"0.6 ahead: too near", 0.0f, 0.6f, false},
        {"1.9 ahead: beyond the box", 0.0f, 1.9f, false},
        {"45 degrees to the side", 0.9f, 0.9f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Whipper().statusFlags = 0x2;
        Place(1, c.x, c.z);
        W().areaFlags = kCharAreaSpecialTap;
        // Pass 1 runs alone with no frame before it, so a big character's press starts without an
        // earlier offer.
        Whip_Update(&W(), 1);
        ASSERT_TRUE(In(CharContextId_Whip));
        EXPECT_EQ(W().whipMode, kWhipModeAirCrack);
        // The mode is the crack in the air in every row; whether a character was kept shows only
        // in ctxTarget.
        EXPECT_EQ(W().ctx.ctxTarget, c.kept ? &chars[1] : nullptr);
    }
}

TEST_F(WhipUseTest, ABigCracksTieTakesTheNearestTieableCharacterInItsWideCone) {
    // Characters share one model here, so the anim given is also the one the tied character has
    // when it is deactivated.
    Give({kAnimDeactivated});
    // The two sideways rows are both about 1.0 away, like the first, so only the angle separates
    // them: 40 degrees passes and 60 does not. In the fourth row 0.3 squared is 0.09, just under
    // the lower limit of 0.1.
    const struct {
        const char* name;
        float x, z;
        uint32_t objectFlags;
        bool tied;
    } cases[] = {
        {"1.0 ahead", 0.0f, 1.0f, 0, true},
        {"40 degrees to the side", 0.64f, 0.77f, 0, true},
        {"60 degrees to the side", 0.87f, 0.5f, 0, false},
        {"within 0.1 squared", 0.0f, 0.3f, 0, false},
        {"not to be tied", 0.0f, 1.0f, 0x8000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Placing the character anew also undoes the deactivated state that an earlier row left on
        // it.
        Place(1, c.x, c.z).objectFlags = c.objectFlags;
        GameObject* tied = Whip_TieNearestInCone(&W());
        EXPECT_EQ(tied != nullptr, c.tied);
        if (c.tied) {
            EXPECT_EQ(tied, &chars[1]);
            EXPECT_EQ(WhipTie_Record.tied, &chars[1]);
            EXPECT_TRUE(Char_InContext(chars[1].ctx.contextId, CharContextId_Deactivated));
        }
    }
}

// ---- The air crack and the spin ----

TEST_F(WhipUseTest, TheAirCrackRunsWithThePushedStickAndTheSpinRuleSpinsInstead) {
    Give({kWhipStart, kWhipCrack, kWhipCrackRun, kWhipSpin});
    pad.stickMag = 1.0f;
    Frame(false);
    // A pushed stick does not change the offer; the running crack is chosen at the press.
    ASSERT_EQ(W().interactionKind, kGlowWhipAirCrack);
    Frame(true);
    EXPECT_EQ(W().whipMode, kWhipModeRunCrack);
    EXPECT_EQ(W().actionKind, kWhipModeRunCrack);  // at once
    EXPECT_EQ(Whip_IsRunningCrackInAir(&W()), 1);

    Reset();
    Whipper();
    // Set after Reset, which puts the rules back to their defaults. The stick is still pushed from
    // the first half, and the spin wins all the same.
    GameRules.whipActionSpin = 1;
    Frame(false);
    EXPECT_EQ(W().interaction, nullptr);  // no air crack offered
    Frame(true);
    EXPECT_TRUE(In(CharContextId_Whip_Spin));
}

// ---- Gates ----

TEST_F(WhipUseTest, GatesKeepTheWhipFromStarting) {
    Give({kWhipStart, kWhipCrack});
    const struct {
        const char* name;
        // Each row changes either a field of the whipper, which Whipper() rebuilds, or a global
        // that Reset() puts back, so no gate carries over into the next row.
        void (*set)(GameObject& w, PadInput& pad);
    } cases[] = {
        {"level-builder mode 1", [](GameObject&, PadInput&) { playMode = 1; }},
        {"taken over", [](GameObject& w, PadInput&) { w.takeOverFlags = 0x1; }},
        {"whip switched off", [](GameObject& w, PadInput&) { w.moveFlags4 = 0x4000000; }},
        {"abilities enforced, no whip ability",
         [](GameObject&, PadInput&) { CharAction_Switches.capability = 1; }},
        {"in the air", [](GameObject& w, PadInput&) { w.onGround = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.set(Whipper(), pad);
        // A full frame without the tap comes first, so an ungated whipper would have its offer
        // ready and a refusal can only come from the gate.
        Frame(false);
        Frame(true);
        EXPECT_FALSE(In(CharContextId_Whip));
    }
}

TEST_F(WhipUseTest, AnAICharacterSearchesOnlyWhileItsPadPresses) {
    Give({kWhipStart, kWhipCrack});
    W().charFlags &= ~kCharFlagPlayerControlled;
    W().playerIndex = -1;
    Frame(false);
    EXPECT_EQ(WhipUse_Searches, 0);
    EXPECT_EQ(W().interaction, nullptr);
    // Frame(false) clears the tap flag, so for this character the press comes from the pad.
    // Nothing clears it between the frames: the first one makes the offer and the second uses it.
    pad.pressed = kCharSpecialButton;
    Frame(false);  // the press offers the crack in the air
    EXPECT_GT(WhipUse_Searches, 0);
    EXPECT_EQ(W().interactionKind, kGlowWhipAirCrack);
    EXPECT_FALSE(In(CharContextId_Whip));
    Frame(false);  // and the next press uses it
    EXPECT_TRUE(In(CharContextId_Whip));
    EXPECT_EQ(W().whipMode, kWhipModeAirCrack);
}

TEST_F(WhipUseTest, TheHoldPointIsThePosition) {
    // Three different values, so that swapped axes would show.
    W().pos = {1.0f, 2.0f, 3.0f};
    QoVec p = {};
    Whip_GetHoldPoint(&W(), &p);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 3.0f);
}

}  // namespace
