#include "game/characters/CharReset.h"

#include "dovidaz/Framework/LevelController.h"
#include "dovidaz/ai/AISys.h"
#include "game/builder/BuilderEditor.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/ScreenCallbacks.h"
#include "game/gizmokinds/CharCounterRecord.h"
#include "game/gizmos/GizItemSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareGizmo.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelPhysics.h"
#include "game/maths/gamemaths.h"
#include "game/progress/BlastKinds.h"

#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/pholmpool.h"

#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kCharResetAll = 0xFFFFFFFFu;

// A character of the placement fixture's type (mass 2.0, radius 0.5, bottom
// 0, top 1.6), every seam and hook back to its start.
class CharResetTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSeamsResetForTests();
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        GameRandom_Reset();
        CharHook_AITeamLookup = nullptr;
        CharHook_Release = nullptr;
        CharRules_FloatingType = -1;
        CharRules_ExtraHeartsCheat = -1;
        freePlay = 0;
        savedVariant = GameVariant;
        fixture.Apply(&ch);
        ch.name = "hero";
        ch.index = 0;
    }
    void TearDown() override {
        CharHook_AITeamLookup = nullptr;
        CharHook_Release = nullptr;
        CharRules_FloatingType = -1;
        CharRules_ExtraHeartsCheat = -1;
        freePlay = 0;
        GameVariant = savedVariant;
        WorldInfo_Current = nullptr;
        CharContextIdsResetForTests();
    }

    CharPlacementTypeFixture fixture;
    GameObject ch{};
    int32_t savedVariant = 0;
};

// ---- Char_ResetFromType: one test per flag word -------------------------------------

TEST_F(CharResetTest, TypeResetMoveFlags1) {
    struct Case {
        uint32_t before;
        bool kindBit;  // the type's kind flag 0x8000000
        uint32_t after;
    };
    const Case cases[] = {
        {kCharResetAll, false, 0x33FD0A88u},
        {kCharResetAll, true, 0x37FD0A88u},
        {0, false, 0x280u},
        {0, true, 0x4000280u},
    };
    for (const Case& c : cases) {
        fixture.type.kindFlags = c.kindBit ? 0x8000000u : 0;
        ch.moveFlags1 = c.before;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.moveFlags1, c.after) << std::hex << c.before << " " << c.kindBit;
    }
}

TEST_F(CharResetTest, TypeResetMoveFlags2TakesTheTypeMark) {
    struct Case {
        uint32_t before;
        int32_t mark;
        uint32_t after;
    };
    const Case cases[] = {
        {kCharResetAll, 0, 0x87F9B008u},  // Char_ResetAI clears 0x8000000 last
        {kCharResetAll, 3, 0xA7F9B008u},  // bit 0 of the mark: bit 29
        {0, 0, 0},
        {0, 1, 0x20000000u},
    };
    for (const Case& c : cases) {
        CharResetSeams_Record.markAnswer = c.mark;
        ch.moveFlags2 = c.before;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.moveFlags2, c.after) << std::hex << c.before << " " << c.mark;
    }
}

TEST_F(CharResetTest, TypeResetMoveFlags3FollowsAbilitiesAndSetMembership) {
    struct Case {
        uint32_t before;
        uint32_t abilities;
        bool member;
        uint32_t after;
    };
    const Case cases[] = {
        {kCharResetAll, 0, false, 0x2AFA5610u},
        {kCharResetAll, 0x2004, false, 0x2AFA5E30u},
        {kCharResetAll, 0x2004, true, 0x2A7A5E30u},
        {0, 0, false, 0x800010u},
        {0, 0x2004, true, 0x830u},
        {0, 0, true, 0x10u},
    };
    for (const Case& c : cases) {
        fixture.data.abilities = c.abilities;
        ch.modeFlags = c.member ? kModeFlagAISetMember : 0;
        ch.moveFlags3 = c.before;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.moveFlags3, c.after) << std::hex << c.before << " " << c.abilities;
    }
}

TEST_F(CharResetTest, TypeResetMoveFlags4And5) {
    struct Case {
        uint32_t before;
        bool flagWord2Bit24;
        uint32_t after4;
        uint32_t after5;
    };
    const Case cases[] = {
        {kCharResetAll, false, 0xF390488Cu, 0xFFF87123u},
        {kCharResetAll, true, 0xF390C88Cu, 0xFFF87123u},
        {0, true, 0x8000u, 0},
        {0, false, 0, 0},
    };
    for (const Case& c : cases) {
        fixture.data.flagWords[1] = c.flagWord2Bit24 ? 1u << 24 : 0;
        ch.moveFlags4 = ch.moveFlags5 = c.before;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.moveFlags4, c.after4) << std::hex << c.before;
        EXPECT_EQ(ch.moveFlags5, c.after5) << std::hex << c.before;
    }
}

TEST_F(CharResetTest, TypeResetCharFlagsMarkSoloTypesThatNoPlayerControls) {
    GameObject mount{};
    struct Case {
        uint32_t before;  // kCharResetAll holds the player-controlled bit
        bool kindBit;     // the type's kind flag 0x4000
        bool rides;
        uint32_t after;
    };
    const Case cases[] = {
        {kCharResetAll, true, false, 0xFFCBEFFDu},  // a player's character
        {kCharResetAll, true, true, 0xFFCBEFFFu},   // a player's character riding another
        {kCharResetAll, false, true, 0xFFCBEFFDu},
        {0x1, true, false, 0x3u},
        {0x3, false, false, 0x1u},
    };
    for (const Case& c : cases) {
        fixture.type.kindFlags = c.kindBit ? 0x4000u : 0;
        ch.vehicle = c.rides ? &mount : nullptr;
        ch.charFlags = c.before;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.charFlags, c.after) << std::hex << c.before << " " << c.kindBit;
    }
}

TEST_F(CharResetTest, TypeResetControlFlagsTakeTheTypesControlModeAndApplyIt) {
    struct Case {
        uint32_t before;
        uint32_t mode;  // bits 2 to 4 of flag word 5
        uint32_t after;
    };
    const Case cases[] = {
        // Bits 5-7 the mode, 8-10 a copy of them, bit 11 bit 8, 12 and 13 clear.
        {kCharResetAll, 5, 0xFFFFCDBFu},
        {0, 6, 0x6C0u},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        fixture.data.flagWords[4] = c.mode << 2;
        ch.controlFlags = c.before;
        ch.stepScale = 0.0f;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.controlFlags, c.after) << std::hex << c.before;
        EXPECT_EQ(CharResetSeams_Record.controlModes, 1);
        EXPECT_EQ(CharResetSeams_Record.lastControlMode, int32_t(c.mode));
        EXPECT_EQ(ch.stepScale, 1.0f);
    }
}

TEST_F(CharResetTest, TypeResetAppearFlags) {
    struct Case {
        uint32_t before;
        uint32_t kind;
        uint32_t flagWord4;
        uint32_t after;
    };
    const Case cases[] = {
        {kCharResetAll, 0, 0, 0xFFFFFFEDu},
        {0, 0x20000000u, 1u << 16, kCharAppearDeactivated | kCharAppearTypeFlag},
        {0, 0x20000000u, 0, kCharAppearDeactivated},
    };
    for (const Case& c : cases) {
        fixture.type.kindFlags = c.kind;
        fixture.data.flagWords[3] = c.flagWord4;
        ch.appearFlags = c.before;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.appearFlags, c.after) << std::hex << c.before;
    }
}

TEST_F(CharResetTest, TypeResetAIFlagsFollowTheDefaultReach) {
    struct Case {
        float reach;
        uint32_t before;
        uint32_t after;
    };
    const Case cases[] = {
        {0.0f, kCharResetAll, 0xE3FEAD9Fu},
        {2.5f, kCharResetAll, 0xE7FEAD9Fu},
        {2.5f, 0, kCharAIFlagReach},
        {-1.0f, kCharAIFlagReachLocator, 0},
    };
    for (const Case& c : cases) {
        CharAction_DefaultReach = c.reach;
        ch.ai.flags = c.before;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.ai.flags, c.after) << c.reach << " " << std::hex << c.before;
        EXPECT_EQ(ch.ai.reachDistance, c.reach);
    }
}

TEST_F(CharResetTest, TypeResetClearsTheTransientStateAndRunsItsStepsInOrder) {
    ch.walkSpeedOverride = ch.runSpeedOverride = 2.0f;
    ch.ai.resetByte = 5;
    ch.ai.resetTimers[0] = ch.ai.resetTimers[1] = 2.5f;
    for (float& t : ch.moveTimers)
        t = 1.5f;
    ch.rideLinks[0] = &ch;
    ch.rideIndex = 3;  // a ride is held; the riding mode has nothing to do with it
    ch.pathIndex = 7;
    ch.hitCount = 4;
    ch.knockBack = {1.0f, 2.0f, 3.0f};
    ch.scaleFactor = 3.0f;
    ch.tailFlags = 0x3;
    ch.ai.routeSetEntry = 4;
    ch.ai.routeIndex = 2;
    ch.ai.placementIndex = 6;  // kept over resets
    ch.heldObject = &ch;
    Char_ResetFromType(&ch);
    EXPECT_EQ(ch.walkSpeedOverride, 1e9f);
    EXPECT_EQ(ch.runSpeedOverride, 1e9f);
    EXPECT_EQ(ch.ai.resetByte, 0);
    EXPECT_EQ(ch.ai.resetTimers[0], 0.0f);
    EXPECT_EQ(ch.ai.resetTimers[1], 0.0f);
    for (float t : ch.moveTimers)
        EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(ch.rideLinks[0], nullptr);
    EXPECT_EQ(ch.rideIndex, 255);
    EXPECT_EQ(ch.pathIndex, -1);
    EXPECT_EQ(ch.torpedoBoltOverride, -1);  // a zeroed record would mean bolt type 0
    EXPECT_EQ(ch.hitCount, 0);
    EXPECT_EQ(ch.knockBack.y, 0.0f);
    EXPECT_EQ(ch.scaleFactor, 1.0f);
    EXPECT_EQ(ch.tailFlags, 0x2u);
    EXPECT_EQ(ch.ai.routeSetEntry, 255);
    EXPECT_EQ(ch.ai.routeIndex, -1);
    EXPECT_EQ(ch.ai.placementIndex, 6);
    EXPECT_EQ(ch.heldObject, nullptr);
    EXPECT_EQ(CharResetSeams_Record.rideDrops, 1);  // a ride was held
    const char* const order[] = {"CharAction_TypeReset", "CharAction_TypeReset2",
                                 "CharType_Mark",        "CharControl_ApplyMode",
                                 "Char_DropRide",        "CharBehaviour_TypeReset"};
    int32_t last = -1;
    for (const char* name : order) {
        const int32_t at = QoSeamFirstCall(name);
        EXPECT_GT(at, last) << name;
        last = at;
    }

    // Without a ride (index 255) nothing is dropped, whatever the riding mode.
    ch.ridingMode = 1;
    Char_ResetFromType(&ch);
    EXPECT_EQ(CharResetSeams_Record.rideDrops, 1);
}

TEST_F(CharResetTest, TypeResetOfARecordWithoutATypeKeepsToTheFixedMasks) {
    ch.type = nullptr;
    ch.moveFlags1 = kCharResetAll;
    ch.charFlags = 0x1;
    Char_ResetFromType(&ch);
    EXPECT_EQ(ch.moveFlags1, 0x33FD0A88u);
    EXPECT_EQ(ch.charFlags, 0x1u);
    EXPECT_EQ(ch.controlFlags, 0u);
    Char_ResetFromType(nullptr);  // nothing
}

TEST_F(CharResetTest, TypeResetTakesTheTypeAsVehicleTypeWhileTheLevelHoldsItsScene) {
    struct Case {
        int32_t variant;
        uint8_t sceneMarker;
        bool vehicleType;
    };
    const Case cases[] = {
        {kGameVariantTavi2, 1, true},
        {kGameVariantTavi2, 0, false},
        {kGameVariantFenn, 1, false},
    };
    for (const Case& c : cases) {
        GameVariant = c.variant;
        fixture.data.sceneMarker = c.sceneMarker;
        ch.vehicleType = &fixture.type;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.vehicleType, c.vehicleType ? &fixture.type : nullptr) << c.variant;
    }
}

// ---- The AI team mask ------------------------------------------------------------

std::string g_charResetTeamKey;
int32_t g_charResetTeamAnswer = 0;
int32_t CharResetTeamLookup(const char* key) {
    g_charResetTeamKey = key ? key : "";
    return g_charResetTeamAnswer;
}

TEST_F(CharResetTest, TeamMaskFollowsTheLookup) {
    fixture.type.fileName = "guard";
    struct Case {
        bool hook;
        int32_t answer;
        int32_t freePlayWord;
        bool member;
        uint64_t mask;
    };
    const Case cases[] = {
        {true, 255, 0, false, 0},
        {true, 63, 0, false, uint64_t(1) << 63},
        {true, 0, 0, false, 1},
        {true, 64, 0, false, ~uint64_t(0)},
        {true, -1, 0, false, ~uint64_t(0)},
        {false, 3, 0, false, ~uint64_t(0)},    // no hook
        {true, 3, 1, false, ~uint64_t(0)},     // free play, outside any set
        {true, 3, 1, true, uint64_t(1) << 3},  // free play, an AI-set member
        {true, 255, 1, true, 0},
    };
    for (const Case& c : cases) {
        CharHook_AITeamLookup = c.hook ? CharResetTeamLookup : nullptr;
        g_charResetTeamAnswer = c.answer;
        g_charResetTeamKey.clear();
        freePlay = c.freePlayWord;
        ch.modeFlags = c.member ? kModeFlagAISetMember : 0;
        ch.aiTeamMask = 0x5;
        Char_ResetFromType(&ch);
        EXPECT_EQ(ch.aiTeamMask, c.mask) << c.hook << " " << c.answer << " " << c.freePlayWord;
        const bool asked = c.hook && (!c.freePlayWord || c.member);
        EXPECT_EQ(g_charResetTeamKey, asked ? "guard" : "");
    }
    // A character in a suit is looked up by the suit's text key.
    SuitRecord suit = {};
    suit.textKey = "SUIT_KNIGHT";
    ch.custom = &suit;
    freePlay = 0;
    CharHook_AITeamLookup = CharResetTeamLookup;
    g_charResetTeamAnswer = 2;
    Char_ResetFromType(&ch);
    EXPECT_EQ(g_charResetTeamKey, "SUIT_KNIGHT");
    EXPECT_EQ(ch.aiTeamMask, uint64_t(1) << 2);
    suit.textKey = nullptr;  // a suit without a key: the type's name
    Char_ResetFromType(&ch);
    EXPECT_EQ(g_charResetTeamKey, "guard");
}

// ---- Char_ResetAI ------------------------------------------------------------------

TEST_F(CharResetTest, AIResetHandsTheCharacterBackToItsRouteWhenThereIsAnAISystem) {
    WorldInfo world{};
    AISys sys;
    WorldInfo_Current = &world;
    for (bool withSystem : {false, true}) {
        world.aiSys = withSystem ? &sys : nullptr;
        ch.ai.flags = kCharResetAll;
        ch.ai.target = &ch;
        ch.ai.takeOver = &ch;
        ch.ai.bookkeeping[6] = 9;
        ch.ai.phase = 3;
        ch.moveFlags2 = kCharResetAll;
        // The route step of a level without routes puts the route point
        // where the creature stands.
        ch.pos = {3.0f, 0.0f, 4.0f};
        ch.ai.path.routePoint = VuVecMake(-1.0f, 0.0f, -1.0f, 1.0f);
        Char_ResetAI(&ch);
        EXPECT_EQ(ch.ai.flags, kCharResetAll & ~0x260u);
        EXPECT_EQ(ch.moveFlags2, kCharResetAll & ~0x8000000u);
        EXPECT_EQ(ch.ai.target, nullptr);
        EXPECT_EQ(ch.ai.takeOver, nullptr);
        EXPECT_EQ(ch.ai.bookkeeping[6], 0u);
        EXPECT_EQ(ch.ai.phase, 0);
        EXPECT_FLOAT_EQ(ch.ai.path.routePoint.x, withSystem ? 3.0f : -1.0f);
        EXPECT_FLOAT_EQ(ch.ai.path.routePoint.z, withSystem ? 4.0f : -1.0f);
    }
    WorldInfo_Current = nullptr;
}

// ---- Char_ResetState ---------------------------------------------------------------

TEST_F(CharResetTest, StateResetLeavesEveryContext) {
    CharContextIds_SetAll();
    ASSERT_NE(CharContextId_BeenTakenOver, -1);
    ASSERT_NE(CharContextId_Slide, -1);
    struct Case {
        int32_t context;
        int32_t releases;
    };
    const Case cases[] = {
        {CharContextId_BeenTakenOver, 1},
        {CharContextId_Slide, 0},
        {-1, 0},
    };
    for (const Case& c : cases) {
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        ch.ctx.contextId = int16_t(c.context);
        ch.ctx.ctxStage = 3;
        ch.ctx.ctxTarget = &ch;
        CharAnimCtrl_Reset(&ch.stateBlock, c.context);
        ch.stateFlags1 = 0x200800;
        ch.stateMarker = 0;
        int32_t plug = 0;
        ch.interaction = ch.interactFrameTarget = &plug;
        ch.interactionKind = ch.interactFrameKind = kGlowPlugSuperCarryItem;
        Char_ResetState(&ch);
        // Neither the shown nor the offered target outlives the reset.
        EXPECT_EQ(ch.interaction, nullptr);
        EXPECT_EQ(ch.interactFrameTarget, nullptr);
        EXPECT_EQ(ch.interactionKind, kGlowNone);
        EXPECT_EQ(ch.interactFrameKind, kGlowNone);
        EXPECT_EQ(ch.ctx.contextId, -1);
        EXPECT_EQ(ch.ctx.ctxStage, 0);
        EXPECT_EQ(ch.ctx.ctxTarget, nullptr);
        EXPECT_EQ(ch.stateBlock.state, -1);
        EXPECT_EQ(ch.stateBlock.none, 255);
        EXPECT_EQ(ch.stateMarker, 255);
        EXPECT_EQ(ch.stateFlags1, 0x200000u);
        EXPECT_EQ(ch.effectTimer, 1.0f);  // stateFlags1 0x200000
        EXPECT_EQ(ch.effectLimit, 5.0f);
        EXPECT_EQ(ch.animSlots[0], -1);
        EXPECT_EQ(TakeOverSeams_Record.releases, c.releases) << c.context;
        if (c.releases) {
            EXPECT_EQ(TakeOverSeams_Record.released, &ch);
            EXPECT_EQ(TakeOverSeams_Record.releaseFlag, 1);
        }
    }
}

// ---- Char_ClearAbilityState ------------------------------------------------------------

// The game's generator from its start value, independently of the code.
struct CharResetLcg {
    int32_t state = 12345;
    int32_t Next() { return state = (state * 9421 + 1) & 0xFFFF; }
};

TEST_F(CharResetTest, AbilityClearDrawsTheSideThenThePickThenFourSizeBytes) {
    for (int32_t warmUp : {0, 1, 2, 7}) {
        GameRandom_Reset();
        CharResetLcg lcg;
        for (int32_t i = 0; i < warmUp; ++i) {
            Rand16();
            lcg.Next();
        }
        Char_ClearAbilityState(&ch);
        const int32_t side = lcg.Next();
        const int32_t pick = lcg.Next();
        EXPECT_EQ(ch.randomSide, side >= 0x8000 ? 1 : 0) << warmUp;
        EXPECT_EQ(ch.randomPick, pick >= 0x8000 ? 80 : 38) << warmUp;
        for (uint8_t b : ch.randomBytes)
            EXPECT_EQ(b, lcg.Next() >> 8) << warmUp;
        EXPECT_EQ(Rand16(), lcg.Next()) << "six values drawn, no more";
    }
}

TEST_F(CharResetTest, AbilityClearEmptiesSlotsLinksAndTheInputRecord) {
    int32_t objects[2];
    ch.effectSlots[1] = &objects[0];
    ch.effectSlots[4] = &objects[1];
    const QoVec face = {1.0f, 0.0f, 0.0f};
    PadInput pad{};
    pad.stickMag = 1.0f;
    pad.stickX = 0.5f;
    pad.facePoint = &face;
    pad.flags = 0xFF;
    ch.input = &pad;
    ch.carrySlots[2][1] = &ch;
    ch.carrySlotBytes[2] = 1;
    ch.tilt[1] = 100;
    ch.stateFlags1 = 0x801 | 0x4;
    ch.stateFlags2 = kCharResetAll;
    ch.tetherFlags = kCharResetAll;
    ch.partyOrder = 2;
    ch.groundNormal = {1.0f, 0.0f, 0.0f};
    Char_ClearAbilityState(&ch);
    EXPECT_EQ(CharResetSeams_Record.deletedSlots, 2);
    EXPECT_EQ(CharResetSeams_Record.lastDeleted, &objects[1]);
    for (void* slot : ch.effectSlots)
        EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(pad.stickMag, 0.0f);
    EXPECT_EQ(pad.stickX, 0.0f);
    EXPECT_EQ(pad.facePoint, nullptr);
    EXPECT_EQ(pad.flags, 0xFF & ~0x16);
    EXPECT_EQ(ch.carrySlots[2][1], nullptr);
    for (uint8_t b : ch.carrySlotBytes)
        EXPECT_EQ(b, 255);
    EXPECT_EQ(ch.tilt[1], 0);
    EXPECT_EQ(ch.stateFlags1, 0x4u);
    EXPECT_EQ(ch.stateFlags2, kCharResetAll & ~0xE0300010u);
    EXPECT_EQ(ch.tetherFlags, kCharResetAll & ~0x3C1u);
    EXPECT_EQ(ch.partyOrder, 0);
    EXPECT_EQ(ch.fallHeight, kGameObjectNoGround);
    EXPECT_EQ(ch.heightValue, kGameObjectNoGround);  // the record started zeroed
    EXPECT_EQ(ch.groundNormal.y, 1.0f);
    EXPECT_EQ(ch.groundNormal.x, 0.0f);
    EXPECT_EQ(ch.slotIndices[3], -1);
    EXPECT_EQ(ch.ctx.contextId, -1);  // the state reset ran
}

// ---- Char_ReleaseFromGizmos --------------------------------------------------------------

int32_t g_charResetReleaseReason = -1;
void CharResetReleaseHook(GameObject*, int32_t reason) {
    g_charResetReleaseReason = reason;
    QoSeamCall("ReleaseHook");
}

TEST_F(CharResetTest, ReleaseCallsEveryReleaseInItsOrder) {
    CharHook_Release = CharResetReleaseHook;
    ch.stateFlags2 = kCharResetAll;
    Char_ReleaseFromGizmos(&ch, 7);
    const std::vector<std::string> expected = {
        // The spell-it and locomote releases are built and note nothing.
        "ReleaseHook",
        "Whip_ReleaseCharacter",
        // The push states', the pull chain's and the hatches' releases are
        // built and note nothing.
        "Char_CancelShootTargetting",
    };
    std::vector<std::string> calls;
    for (int32_t i = 0; i < QoSeamCallCount(); ++i)
        calls.emplace_back(QoSeamCallAt(i));
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(g_charResetReleaseReason, 7);
    EXPECT_EQ(ch.stateFlags2, kCharResetAll & ~0x300000u);

    // Without the game's hook the others still run; a null character calls none.
    QoSeamsResetForTests();
    CharHook_Release = nullptr;
    Char_ReleaseFromGizmos(&ch, 1);
    EXPECT_EQ(QoSeamCallCount(), int32_t(expected.size()) - 1);
    QoSeamsResetForTests();
    Char_ReleaseFromGizmos(nullptr, 1);
    EXPECT_EQ(QoSeamCallCount(), 0);
}

TEST_F(CharResetTest, ReleaseEndsTheCharactersOwnSuperCarryOnly) {
    // Two characters carry one shared item; the second is released.
    GizItem item;
    item.carryBits = kGizItemCarryShared;
    item.flagsB = kGizItemCarried;
    GameObject carriers[2]{};
    for (GameObject& c : carriers) {
        c.ctx.contextId = kCharStateSuperCarry;
        CharAnimCtrl_Reset(&c.stateBlock, kCharStateSuperCarry);
        SuperCarry_Block(&c)->item = &item;
    }
    GameObjects = carriers;
    NumGameObjects = 2;
    Char_ReleaseFromGizmos(&carriers[1], 1);
    EXPECT_EQ(carriers[1].ctx.contextId, kCharStateNone);
    EXPECT_EQ(carriers[0].ctx.contextId, kCharStateSuperCarry);
    EXPECT_EQ(SuperCarry_Block(&carriers[0])->item, &item);
    EXPECT_TRUE(item.IsCarried());
    GameObjects = nullptr;
    NumGameObjects = 0;

    // A carrier without an item leaves the state too.
    ch.ctx.contextId = kCharStateSuperCarry;
    CharAnimCtrl_Reset(&ch.stateBlock, kCharStateSuperCarry);
    Char_ReleaseFromGizmos(&ch, 1);
    EXPECT_EQ(ch.ctx.contextId, kCharStateNone);
}

TEST_F(CharResetTest, TheGamesReleaseHookReleasesTheSpellItWithoutComingBack) {
    GameHooks_Install();
    ASSERT_NE(CharHook_Release, nullptr);
    // A caster is let go of by the release's own call and again by the
    // hook's: she leaves the state once and the second call finds her out
    // of it.
    CharContextIds_SetAll();
    ch.ctx.contextId = int16_t(CharContextId_SpellIt);
    Char_ReleaseFromGizmos(&ch, 1);
    EXPECT_EQ(ch.ctx.contextId, -1);
    CharContextIdsResetForTests();
    GameHooksResetForTests();
    LevelControllerResetForTests();
    LevelCallbacksResetForTests();
    BlastKindsResetForTests();
    BuilderEditorResetForTests();
    ScreenCallbacksResetForTests();
}

// ---- Char_CreateBody ----------------------------------------------------------------

class CharBodyTest : public CharResetTest {
protected:
    void SetUp() override {
        QoMemResetForTests();
        PholmPool_ResetForTests();
        CharResetTest::SetUp();
        world.reset(new PholmWorld(16));
        WorldInfo_PhysicsWorldAnswer = world.get();
        WorldInfo_Current = &info;
        ch.charFlags = kCharFlagInUse | kCharFlagActive;
        ch.pos = {1.0f, 2.0f, 3.0f};
    }
    void TearDown() override {
        Char_DestroyBody(&ch);
        world.reset();
        WorldInfo_PhysicsWorldAnswer = nullptr;
        CharResetTest::TearDown();
        PholmPool_ResetForTests();
    }
    struct WorldDeleter {
        void operator()(PholmWorld* w) const { delete w; }
    };
    std::unique_ptr<PholmWorld, WorldDeleter> world;
    WorldInfo info{};
};

TEST_F(CharBodyTest, BodyIsMadeOnceAndJoinsTheLevelsWorld) {
    fixture.type.defaults[2] = -0.8f;  // the feet 0.8 below the position
    fixture.Apply(&ch);
    ch.scale = 2.0f;
    Character* body = Char_CreateBody(&ch);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(ch.body, body);
    EXPECT_EQ(Char_CreateBody(&ch), body);  // a second call keeps it
    EXPECT_EQ(body->world, world.get());
    EXPECT_EQ(body->GetKind(), kPholmEntityCharacter);
    EXPECT_EQ(body->GetGroup(), 5);
    EXPECT_EQ(body->GetUserObject(), &ch.self);
    EXPECT_EQ(ch.self, &ch);
    EXPECT_STREQ(body->GetName(), "hero");
    EXPECT_EQ(body->mass, 40.0f);
    EXPECT_EQ(body->gameFlag, 2);
    EXPECT_EQ(body->movementFlags, uint32_t(kPholmCharacterDefaultFlags));
    EXPECT_EQ(ch.bodyState & kCharBodySlotUsed, kCharBodySlotUsed);
    EXPECT_EQ(ch.bodyState & kCharBodyReady, 0);
    // Radius 0.5, factor (0.8 + 1.6) / 1.0: a straight section of 1.2 - 0.5.
    EXPECT_NEAR(body->GetStandingOffset(), -(0.5f + 0.7f), 1e-5f);
    // The standing point: the position raised by scale x foot offset.
    PholmVec p;
    body->GetStandingPoint(&p);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f - 1.6f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
}

TEST_F(CharBodyTest, ShortBodiesGetNoStraightSection) {
    fixture.type.defaults[3] = 0.6f;  // factor 0.6: radius x factor < radius
    fixture.Apply(&ch);
    Character* body = Char_CreateBody(&ch);
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetStandingOffset(), -0.5f, 1e-5f);
}

TEST_F(CharBodyTest, TheFloatingTypeNeitherRidesNorResolvesPenetration) {
    ch.typeIndex = 12;
    CharRules_FloatingType = 12;
    Character* body = Char_CreateBody(&ch);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->movementFlags, uint32_t(kPholmCharacterDefaultFlags) & ~0x3u);
}

TEST_F(CharBodyTest, AnInactiveCharactersBodyWaitsOutsideTheWorldUntilItIsSwitchedOn) {
    ch.charFlags = kCharFlagInUse;
    Character* body = Char_CreateBody(&ch);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->world, nullptr);
    Char_SetActive(&ch, 1);
    EXPECT_EQ(body->world, world.get());
}

TEST_F(CharBodyTest, NoBodyForANullCharacter) { EXPECT_EQ(Char_CreateBody(nullptr), nullptr); }

// ---- Health ------------------------------------------------------------------------

TEST_F(CharResetTest, SetHealthStopsAtTheMaximum) {
    struct Case {
        int32_t value;
        uint8_t health;
    };
    const Case cases[] = {{3, 3}, {4, 4}, {9, 4}, {300, 4}, {0, 0}, {-2, 0}};
    for (const Case& c : cases) {
        ch.maxHealth = 4;
        ch.health = 1;
        Char_SetHealth(&ch, c.value);
        EXPECT_EQ(ch.health, c.health) << c.value;
    }
    Char_SetHealth(nullptr, 3);  // nothing
}

TEST_F(CharResetTest, DefaultMaxHealthIsTheNormalHeartsUnlessTheExtraHeartsCheatIsOn) {
    const GameRulesRecord saved = GameRules;
    GameRules.heartsMax = 5;
    GameRules.heartsExtraMax = 8;
    CheatRecord record = {"CHEAT_EXTRAHEARTS", nullptr, kCheatAlwaysAvailable, 0};
    CheatEntry entries[2] = {};
    entries[0].record = &record;
    entries[0].active = 1;
    CheatList list = {entries, 1, 0, 0, 0};
    CheatList* const savedList = Cheats_Current;
    Cheats_Current = &list;
    GameObject other{};
    ch.charFlags = kCharFlagPlayerControlled;
    // The title's hooks name no record: the normal value for everyone.
    EXPECT_EQ(Char_DefaultMaxHealth(&ch), 5);
    EXPECT_EQ(Char_DefaultMaxHealth(&other), 5);
    CharRules_ExtraHeartsCheat = 0;
    EXPECT_EQ(Char_DefaultMaxHealth(&ch), 8);
    EXPECT_EQ(Char_DefaultMaxHealth(&other), 5);
    CharRules_ExtraHeartsCheat = 3;  // outside the list
    EXPECT_EQ(Char_DefaultMaxHealth(&ch), 5);
    Cheats_Current = savedList;
    GameRules = saved;
}

// ---- Char_ResetMotion ----------------------------------------------------------------

enum : int16_t {
    kCharResetIdle = 5,     // an anim of the model
    kCharResetMissing = 6,  // one it lacks
};

int32_t CharResetTest_idOfName(const char*) { return -1; }

class CharMotionResetTest : public CharAnimFixture {
protected:
    CharMotionResetTest() : CharAnimFixture("char motion reset tests", CharResetTest_idOfName) {}
    void SetUp() override {
        CharAnimFixture::SetUp();
        QoSeamsResetForTests();
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        AddEntry(kCharResetIdle, 9);
        fixture->def.BuildAnimTable();
        types.Apply(&ch);
        ch.model = &model;
    }
    void TearDown() override {
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        CharAnimFixture::TearDown();
    }
    CharPlacementTypeFixture types;
    GameObject ch{};
};

TEST_F(CharMotionResetTest, TheIdleAnimStartsAtARandomFrameWhenTheModelHasIt) {
    ch.idleAnimId = kCharResetIdle;
    ch.idlePrevAnim = 3;
    ch.idleTime = 2.0f;
    ch.moveFlags5 = kCharResetAll;
    ch.controlScale = 3.0f;
    ch.controlValues[0] = 2.0f;
    CharCounterRecord counters = {3, 4};
    ch.counters = &counters;
    Char_ResetMotion(&ch);
    EXPECT_EQ(counters.counterA, 0);
    EXPECT_EQ(counters.counterB, 0);
    // Started as the idle anim in mode 2: the idle cycle starts afresh.
    EXPECT_EQ(ch.idleAnim, kCharResetIdle);
    EXPECT_EQ(ch.idlePrevAnim, -1);
    EXPECT_EQ(ch.idleTime, 0.0f);
    EXPECT_EQ(ch.anim.currentAnim, kCharResetIdle);
    EXPECT_GE(ch.anim.frame, 1.0f);
    EXPECT_LE(ch.anim.frame, 9.0f);
    EXPECT_EQ(ch.moveFlags5, kCharResetAll & ~0x3E00000u);
    EXPECT_EQ(ch.controlScale, 1.0f);
    EXPECT_EQ(ch.controlValues[0], 0.0f);
    EXPECT_EQ(ch.moveFlags2 & 0x2000u, 0x2000u);
    EXPECT_EQ(QoSeamCalls("Char_ResetActionStates"), 1);
}

TEST_F(CharMotionResetTest, WithoutTheIdleAnimTheMainPlayerStops) {
    for (int16_t idle : {int16_t(kCharResetMissing), int16_t(-1)}) {
        ch.anim.currentAnim = kCharResetIdle;
        ch.idleAnimId = idle;
        Char_ResetMotion(&ch);
        EXPECT_EQ(ch.anim.currentAnim, -1) << idle;
        EXPECT_EQ(ch.anim.requestedAnim, -1) << idle;
        EXPECT_EQ(ch.idleAnim, idle) << idle;
    }
}

}  // namespace
