#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharStun.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/BeamEffectSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharSoundSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/SwapRecords.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareToss.h"
#include "game/interactions/CharActionInteractSeams.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/CharWorldHookSeams.h"

#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/levels/PropGroups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

Names ActionTestLog() {
    Names names;
    for (int32_t i = 0; i < QoSeamCallCount(); ++i)
        names.emplace_back(QoSeamCallAt(i));
    return names;
}

class CharActionHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedVariant = GameVariant;
        GameFrameTime = TickKit::kDt;
        ch = kit.Party(0, 0, true);
        ch->input = &pad;
        ch->groundY = kGameObjectNoGround;
        kit.data.runSpeed = 4.0f;
    }
    void TearDown() override {
        GameVariant = savedVariant;
        BoltTypesResetForTests();
    }
    // One bolt type, the character's own.
    void ArmBolt() {
        bolt = kBoltTypeTemplate;
        bolt.speed = 10.0f;
        bolt.lifeTime = 1.0f;
        BoltType_Records = &bolt;
        BoltType_RecordCount = 1;
        kit.data.boltType = kit.data.defaultBoltType = 0;
        ch->health = ch->maxHealth = 3;
    }

    // Runs the handler with an empty seam log and returns what it noted.
    Names Run(CharTypeHandler handler) {
        QoSeamsResetForTests();
        handler(ch);
        return ActionTestLog();
    }

    TickKit kit;
    PadInput pad{};
    GameObject* ch = nullptr;
    int32_t savedVariant = 0;
    BoltType bolt{};
};

// ---- Call order ----

TEST_F(CharActionHandlersTest, EachHandlerCallsItsStepsInOrder) {
    // The guard hold, grab, eat and stomp steps, the whip aiming, the whip
    // tie step, the boomerang aim and the wand light are built and note
    // nothing. So are, in every handler, the type swap and sleep steps
    // (their timers are checked below), the drop-in and drop-out step, the
    // vertical motion, the climb, hang and terrain-ledge steps, the
    // fall-landing and cowering checks and the attachments and body riding.
    const Names defaultOrder = {
        // Fear is built and notes nothing.
        "Builder_CharacterHook", "GameRules_CharacterHook", "GameRules_CharacterHook",
        // The blade glow and the hand light are built and note nothing.
        // Gravity (built: it notes nothing) and the world.
        "FlowBoxes_CharacterHook", "Push_EndStep", "Terrain_SurfaceStep", "TagLock_Hook",
        // The ledges' and ladders' steps are built and note nothing; so are
        // the magic hooks.
        // The frozen countdown is built and notes nothing.
        // The tubes' step is built and notes nothing.
        "Collectables_CounterStep", "Push_StartTest",
        // The push update is built and notes nothing.
        // The special-move input is built and notes nothing.
        "HighJump_Charge", "TagSwap_Hook", "SpecialMove_StartHook", "Glide_Hook",
        // Movement input (the jumps are built and note nothing), then the
        // objects.
        // The wardrobes' step is built and notes nothing.
        "Barrels_CharacterHook", "Grapple_CharacterStep", "Detonators_CharacterHook", "Carry_Hook",
        // The blow-ups' sight and proximity steps are built and note nothing.
        // The whip's pass 0 (the grapple search, the only one the bare model
        // allows), the security doors' and push blocks' steps are built and
        // note nothing; so is the spell-its' step.
        // The digging step, the hints' and puzzle panels' step, the pull
        // chains' step, the light beams' aiming and the rides are built and
        // note nothing.
        // The locomote pieces' step is built and notes nothing.
        // The feed hook (the scream's frame) notes nothing.
        // The hatches' step is built and notes nothing.
        "Detonator_PickUp",
        // Combat and shooting (the dodge watch, the mixers' step and the
        // weapon control are built and note nothing).
        // Abilities (the zap, the rocket, the electric hand, the zapper and
        // the mind control are built and note nothing).
        "Flocks_CharacterHook", "Flocks_CharacterHook",
        // The whip's passes ask whether the character is free, which notes
        // nothing; its pass-2 air-crack offer notes nothing either.
        // The magic hooks are built and note nothing.
        "Items_DropHook",
        // Action lists and the tail.
        "ActionList_Step", "Level_CharacterStep", "Level_CharacterStep", "Level_CharacterStep",
        "Char_HelperStep", "Char_HelperStep2", "Ghost_EmitParticles", "GameRules_CharacterHook"};
    // The vehicle's flight manoeuvres, quick turn and launch are built and
    // note nothing; so is its shot.
    const Names vehicleOrder = {"SpecialMove_StartHook",
                                // The tractor beam and the exhaust are built and note nothing.
                                "Push_EndStep", "Terrain_SurfaceStep",
                                // So is the smart bomb.
                                // The engine sound is built and notes nothing.
                                // The take-over step is built and notes nothing.
                                "Glide_Hook", "ActionList_Step", "Grapple_CharacterStep"};
    const Names beastOrder = {"Push_EndStep", "Terrain_SurfaceStep", "TagLock_Hook",
                              // The magic hooks are built and note nothing.
                              "Tag_Hook", "SpecialMove_StartHook",
                              // The poo is built and notes nothing.
                              "ActionList_Step", "Char_MovementSound", "Carry_Hook",
                              "GameRules_CharacterHook"};  // digging notes nothing
    const Names cannonOrder = {"ActionList_Step"};         // its shot notes nothing
    const Names kind7Order = {
        "Push_EndStep",
        "TagLock_Hook",
    };  // the magic hooks, the ledges' and tubes' steps note nothing
    // The hint gizmos' step is built and notes nothing.
    const Names specialOrder = {};
    // The rolling-bomb control ends with the blow-up checks (built: they
    // note nothing).
    const Names draggedOrder = {};
    const Names fallOrder = {};

    // Every conditional step on: the flags, switches and answers that let
    // each one run.
    CharTypeData& d = kit.data;
    kit.type.kindFlags = (1u << 3) | (1u << 20) | (1u << 28);  // magic, zipup, can_fire
    d.abilities = (1u << 15) | (1u << 20) | (1u << 6);         // ghost, car_wheels, can_take_over
    d.flagWords[0] = 1u << 19;                                 // can_communicate
    d.flagWords[1] = (1u << 9) | (1u << 23) | (1u << 7);       // has_whip, can_scream, has_grapple
    d.flagWords[2] = 1u << 30;                                 // use_awkward_shapes
    GameVariant = kGameVariantFenn;
    // A running swap and a sleeper: their timers count down in the
    // handlers that step them.
    SwapRecordsResetForTests();
    TypeSwapRecord* swap = SwapRecords.Take();
    swap->timeLeft = 100.0f;
    swap->active = 1;
    ch->typeSwap = swap;
    ch->playerImmuneTime = 10.0f;
    CharAction_Switches.ledgeTerrain = 1;
    CharAction_Switches.tractorBeamExtra = 1;
    CharAction_Switches.dragBombExtra = 1;
    CharWorldHook_Record.hangObjectFlags = 0x4 | 0x8;
    CharWorldHook_Record.holdsBoomerang = true;
    CharWorldHook_Record.railCarList = true;
    ch->frameFlags = 0x200;
    ch->powerUpTime = 1.0f;
    ch->playerIndex = -1;  // player-controlled, without a player slot

    const struct {
        const char* name;
        CharTypeHandler handler;
        const Names* order;
    } cases[] = {
        {"default", CharAction_Default, &defaultOrder},
        {"vehicle", CharAction_Vehicle, &vehicleOrder},
        {"beast", CharAction_Beast, &beastOrder},
        {"cannon", CharAction_Cannon, &cannonOrder},
        {"kind 7", CharAction_Kind7, &kind7Order},
        {"special", CharAction_Special, &specialOrder},
        {"dragged", CharAction_Dragged, &draggedOrder},
        {"fall only", CharAction_FallOnly, &fallOrder},
    };
    // One beam emitter: the vehicle and special handlers update the
    // character's attachments.
    Char_ClearBeams(ch);
    ch->beams[0].locator = 0;
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.handler), *c.order) << c.name;
    ASSERT_NE(ch->beams[0].effect, nullptr);
    EXPECT_EQ(Beam_Effect(&ch->beams[0])->updates, 2);
    // The default and kind-7 handlers step the swap, the default one sleep.
    EXPECT_FLOAT_EQ(swap->timeLeft, 100.0f - 2.0f * TickKit::kDt);
    EXPECT_FLOAT_EQ(ch->playerImmuneTime, 10.0f - TickKit::kDt);
    ch->typeSwap = nullptr;
    SwapRecordsResetForTests();
}

// The default handler runs the item controls (passes 0, 1 and 2, which note
// nothing): a player gets the switch prompt of pass 2 (kind 38, no object);
// a character that is not a player's gets none.
TEST_F(CharActionHandlersTest, TheDefaultHandlerRunsTheItemControls) {
    ASSERT_NE(CharContextId_GizItem, -1);
    for (const int8_t slot : {int8_t(0), int8_t(-1)}) {
        ch->playerIndex = slot;
        ch->itemsFlag = 1;
        ch->interactFrameTarget = nullptr;
        ch->interactFrameKind = kGlowNone;
        Run(CharAction_Default);
        if (slot >= 0) {
            EXPECT_EQ(ch->interactFrameKind, kGlowItemInOut);
            EXPECT_EQ(ch->interactFrameTarget, reinterpret_cast<void*>(uintptr_t{1}));
        } else {
            EXPECT_EQ(ch->interactFrameTarget, nullptr);
        }
    }
}

// A player in "SuperCarry" runs the super-carry's control: with its item
// gone (taken away), the state ends.
TEST_F(CharActionHandlersTest, APlayerInSuperCarryRunsItsCarryControl) {
    ASSERT_NE(CharContextId_SuperCarry, -1);
    ch->charFlags |= kCharFlagPlayerControlled;
    ch->ctx.contextId = int16_t(CharContextId_SuperCarry);
    std::memset(ch->stateBlock.scratch, 0, sizeof ch->stateBlock.scratch);  // no item
    Run(CharAction_Default);
    EXPECT_EQ(ch->ctx.contextId, kCharContextNone);
}

// A type that may scream ("can_scream") starts its scream ("Sonar") with
// the scream button pressed while it stands; one that may not does not.
TEST_F(CharActionHandlersTest, AScreamingTypeScreamsWithItsButton) {
    ASSERT_EQ(CharContextId_Sonar, 81);
    for (const bool mayScream : {false, true}) {
        SCOPED_TRACE(mayScream);
        kit.data.flagWords[1] = mayScream ? 1u << 23 : 0u;  // its second flag word
        ch->ctx.contextId = int16_t(kCharContextNone);
        ch->active = 1;
        ch->control = &pad;  // a player's controller record is its pad
        pad.pressed = 0x20;
        Run(CharAction_Default);
        EXPECT_EQ(ch->ctx.contextId == CharContextId_Sonar, mayScream);
    }
    pad.pressed = 0;
    kit.data.flagWords[1] = 0;
}

// The special-move input runs in the default, vehicle and beast handlers:
// a victim whose attacker is gone leaves "SpecialMoveVictim", and a player
// outside the move's states counts its recovery time down.
TEST_F(CharActionHandlersTest, TheHandlersPlayTheSpecialMovesStates) {
    ASSERT_NE(CharContextId_SpecialMoveVictim, -1);
    const struct {
        const char* name;
        CharTypeHandler handler;
    } cases[] = {
        {"default", CharAction_Default},
        {"vehicle", CharAction_Vehicle},
        {"beast", CharAction_Beast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ch->charFlags &= ~kCharFlagPlayerControlled;
        ch->ctx.contextId = int16_t(CharContextId_SpecialMoveVictim);
        ch->specialPartner = nullptr;
        Run(c.handler);
        EXPECT_EQ(ch->ctx.contextId, kCharContextNone);
        ch->charFlags |= kCharFlagPlayerControlled;
        ch->specialRecovery = 1.0f;
        Run(c.handler);
        EXPECT_FLOAT_EQ(ch->specialRecovery, 1.0f - TickKit::kDt);
    }
}

TEST_F(CharActionHandlersTest, TheHandlersThatStepAbilitiesRunTheFrozenCountdown) {
    const struct {
        const char* name;
        CharTypeHandler handler;
        bool counts;
    } cases[] = {
        {"default", CharAction_Default, true}, {"vehicle", CharAction_Vehicle, true},
        {"beast", CharAction_Beast, true},     {"cannon", CharAction_Cannon, true},
        {"kind 7", CharAction_Kind7, true},    {"fall only", CharAction_FallOnly, false},
    };
    for (const auto& c : cases) {
        ch->frozenFlag = 1;
        ch->ctx.ctxCountdown = 5.0f;
        Run(c.handler);
        EXPECT_EQ(ch->ctx.ctxCountdown < 5.0f, c.counts) << c.name;
    }
}

TEST_F(CharActionHandlersTest, ASpecialCreatureWithoutARailCarListIsDrivenAsAVehicle) {
    kit.type.kindFlags = kCharTypeKindVehicle | (1u << 28);
    ch->vel = {1.0f, 2.0f, 3.0f};
    ch->speedFraction = -0.5f;
    pad.pressed = kCharActionButton;
    const Names asVehicle = Run(CharAction_Vehicle);
    const CharSfxRecord vehicleRecord = CharSfx_Record;
    const QoVec vehicleVel = ch->vel;
    const Names asSpecial = Run(CharAction_Special);
    EXPECT_EQ(asSpecial, asVehicle);
    EXPECT_EQ(CharSfx_Record.engineShare, vehicleRecord.engineShare);
    EXPECT_EQ(std::memcmp(&ch->vel, &vehicleVel, sizeof vehicleVel), 0);
    // With the list the creature has steps of its own.
    CharWorldHook_Record.railCarList = true;
    EXPECT_NE(Run(CharAction_Special), asVehicle);
}

TEST_F(CharActionHandlersTest, TheGuardsTimersRunAtTheGamesSpeedThoughSteppedTwiceAFrame) {
    // The handler steps "Hold" and "Block" twice a frame; their times are
    // still those given: the hold's 0.3 s and the block's settling 0.2 s.
    const struct {
        const char* what;
        int32_t state;
        float timer;
    } cases[] = {
        {"the hold ends", CharContextId_Hold, 0.3f},
        {"the block settles", CharContextId_Block, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch->ctx.contextId = int16_t(c.state);
        ch->ctx.ctxTimer = c.timer;
        ch->blockSettled = 0;
        ch->blockAttacker = nullptr;
        pad = {};
        int32_t frames = 0;
        while (Char_InContext(ch->ctx.contextId, c.state) && !ch->blockSettled && frames < 100) {
            Run(CharAction_Default);
            ++frames;
        }
        EXPECT_NEAR(float(frames) * TickKit::kDt, c.timer, TickKit::kDt * 1.01f);
        EXPECT_EQ(ch->guardTimeCounted, 0);
    }
}

// ---- Buttons ----

TEST_F(CharActionHandlersTest, AGizmoThatTakesTheActionPressComesBeforeThePunch) {
    // A scripted object hook: with the action pressed it takes the
    // character into its state, so that the punch finds it busy.
    static int32_t gizmoState;
    static const char* gizmo;
    gizmoState = CharContextId_Shoot;
    for (const char* hook : {"Detonators_CharacterHook"}) {
        gizmo = hook;
        CharAbilityStandInsResetForTests();
        CharStandIn_Record.script = [](const char* name, GameObject* c) {
            if (std::strcmp(name, gizmo) == 0 && (c->input->pressed & kCharActionButton))
                c->ctx.contextId = int16_t(gizmoState);
        };
        ch->ctx.contextId = kCharContextNone;
        pad.pressed = kCharActionButton;
        Run(CharAction_Default);
        // The punch found the character busy in the gizmo's state.
        EXPECT_GE(QoSeamFirstCall(hook), 0) << hook;
        EXPECT_EQ(ch->ctx.contextId, gizmoState) << hook;
    }
}

TEST_F(CharActionHandlersTest, WhileTheBuilderEditsNoAbilitySeesAButtonAndThePadComesBack) {
    const struct {
        bool editing;
        bool following;  // follow mode ends the handler early
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        CharAbilityStandInsResetForTests();
        Builder_EditingCharacter = c.editing ? ch : nullptr;
        ch->followFlags = c.following ? 0x20 : 0;
        pad = PadInput{};
        pad.held = pad.pressed = 0xF;
        pad.stickMag = 1.0f;
        pad.stickX = 0.5f;
        pad.stickY = -0.5f;
        pad.analog = 0.75f;
        pad.flags = 0x8 | 0x2;
        const PadInput before = pad;
        Run(CharAction_Default);
        EXPECT_EQ(CharStandIn_Record.buttonsSeen, c.editing ? 0u : 0xFu) << c.following;
        EXPECT_EQ(std::memcmp(&pad, &before, sizeof pad), 0)
            << "editing " << c.editing << " following " << c.following;
    }
}

TEST_F(CharActionHandlersTest, APushThatStartsTakesTheSpecialPressFromTheLaterSteps) {
    // The flocks' step of the abilities sees what the later steps see.
    static uint32_t flocksGot;
    CharStandIn_Record.script = [](const char* name, GameObject*) {
        if (std::strcmp(name, "Flocks_CharacterHook") == 0)
            flocksGot = CharStandIn_Record.lastButtons;
    };
    for (const bool pushStarts : {false, true}) {
        flocksGot = 0xFF;
        pad.pressed = kCharSpecialButton;
        CharActionInteract_Record.pushStartAnswer = pushStarts;
        Run(CharAction_Default);
        EXPECT_EQ(flocksGot, pushStarts ? 0u : kCharSpecialButton);
        EXPECT_EQ(pad.pressed, kCharSpecialButton);  // the pad itself keeps it
    }
}

// The jumps go by the type's jump flags: a press on the ground starts
// "Jump" at the type's jump speed (a "high_jump" type faster, to the high
// jump's height), never for a "no_jump" type; a second press in the air
// jumps again only for types whose flags allow slams or high jumps.
TEST_F(CharActionHandlersTest, TheHandlersJumpByTheTypesJumpFlags) {
    constexpr uint32_t kMagic = 1u << 3, kHighJump = 1u << 22, kNoJump = 1u << 13;
    constexpr float kJumpSpeed = 5.0f;
    const struct {
        const char* name;
        CharTypeHandler handler;
        uint32_t kindFlags, abilities, flagWord1;
        bool jumps, faster, jumpsAgain;
    } cases[] = {
        {"plain", CharAction_Default, 0, 0, 0, true, false, false},
        {"high_jump", CharAction_Default, 0, kHighJump, 0, true, true, true},
        {"magic", CharAction_Default, kMagic, 0, 0, true, false, true},
        {"no_jump", CharAction_Default, 0, 0, kNoJump, false, false, false},
        {"beast", CharAction_Beast, 0, 0, 0, true, false, false},
        {"beast no_jump", CharAction_Beast, 0, 0, kNoJump, false, false, false},
    };
    ASSERT_NE(CharContextId_Jump, kCharContextNone);
    kit.data.jumpSpeed = kit.data.jump2Speed = kJumpSpeed;
    kit.data.jumpHeight = kit.data.jump2Height = 1.0f;
    kit.data.gravity = -20.0f;
    for (const auto& c : cases) {
        kit.Fresh(0);
        ch = kit.Party(0, 0, true);
        ch->input = &pad;
        ch->groundY = kGameObjectNoGround;
        kit.type.kindFlags = c.kindFlags;
        kit.data.abilities = c.abilities;
        kit.data.flagWords[0] = c.flagWord1;
        pad.pressed = pad.held = kCharJumpButton;
        Run(c.handler);
        const bool jumped = ch->ctx.contextId == CharContextId_Jump;
        EXPECT_EQ(jumped, c.jumps) << c.name;
        if (!jumped)
            continue;
        if (c.faster)
            EXPECT_GT(ch->vel.y, kJumpSpeed) << c.name;
        else
            EXPECT_EQ(ch->vel.y, kJumpSpeed) << c.name;
        EXPECT_EQ(ch->ctx.jumpCount, 1) << c.name;

        // Rising in the air, the button let go and pressed again.
        ch->onGround = 0;
        ch->vel.y = 1.0f;
        pad.pressed = pad.held = 0;
        Run(c.handler);
        pad.pressed = pad.held = kCharJumpButton;
        Run(c.handler);
        EXPECT_EQ(ch->ctx.jumpCount, c.jumpsAgain ? 2 : 1) << c.name;
    }
    // A type of definition kind 20 toggles its hover instead: without a
    // rising anim the jump press starts the hover at once.
    kit.Fresh(0);
    ch = kit.Party(0, 0, true);
    ch->input = &pad;
    kit.type.kindFlags = kit.data.abilities = kit.data.flagWords[0] = 0;
    kit.data.group = 20;
    pad.pressed = kCharJumpButton;
    Run(CharAction_Default);
    EXPECT_EQ(ch->hoverPhase, 1);
    EXPECT_NE(ch->ctx.contextId, CharContextId_Jump);
}

TEST_F(CharActionHandlersTest, TheBoltTypeDecidesHowTheCharacterShoots) {
    const int32_t none = kCharContextNone;
    const int32_t shoot = CharContextId_Shoot;
    const uint32_t a = kCharActionButton, sp = kCharSpecialButton;
    // A weapon-controlled shot enters the shoot state; a bolt fired by the
    // try-shoot step leaves the state as it was.
    const struct {
        const char* name;
        uint32_t bolt;
        bool player;
        uint8_t shooterMode;
        int32_t state;
        uint32_t pressed;
        int32_t shots;
        int32_t after;  // the state after the frame
    } cases[] = {
        {"no bolt: the weapon control", 0, true, 0, none, a, 1, shoot},
        {"the weapon control waits for the action", 0, true, 0, none, sp, 0, none},
        {"a bolt the player fires", kBoltTypeFires, true, 0, none, a | sp, 0, none},
        {"self-firing, none", kBoltTypeFires | kBoltTypeSelfFiring, true, 0, none, sp, 1, none},
        {"self-firing takes the special", kBoltTypeFires | kBoltTypeSelfFiring, true, 0, none, a, 0,
         none},
        {"auto, in Shoot", kBoltTypeFires | kBoltTypeAuto, true, 0, shoot, sp, 1, shoot},
        {"targetting: the release shoots", kBoltTypeFires | kBoltTypeSelfFiring, true, 0,
         CharContextId_ShootTargetting, sp, 1, shoot},
        {"AI, other mode", kBoltTypeFires | kBoltTypeSelfFiring, false, 3, none, a, 1, shoot},
        {"AI, mode 9", kBoltTypeFires | kBoltTypeSelfFiring, false, 9, none, sp, 1, none},
    };
    ArmBolt();
    for (const auto& c : cases) {
        CharWorldHookSeamsResetForTests();
        CharWorldHook_Record.boltTypeFlags = c.bolt;
        ch->charFlags = c.player ? ch->charFlags | kCharFlagPlayerControlled
                                 : ch->charFlags & ~kCharFlagPlayerControlled;
        ch->shooterMode = c.shooterMode;
        ch->ctx.contextId = int16_t(c.state);
        ch->refireTimer = ch->chargeTimer = 0.0f;
        ch->shotsStarted = 0;
        pad.pressed = c.pressed;
        Run(CharAction_Default);
        EXPECT_EQ(ch->shotsStarted, c.shots) << c.name;
        EXPECT_EQ(ch->ctx.contextId, c.after) << c.name;
    }
}

TEST_F(CharActionHandlersTest, ACannonFiresOnItsFrameFlagWithThePressItsBoltTypeTakes) {
    const uint32_t a = kCharActionButton, sp = kCharSpecialButton;
    const struct {
        const char* name;
        uint32_t frameFlags, bolt, pressed;
        int32_t fires;
    } cases[] = {
        {"not on its frame", 0, kBoltTypeFires, a | sp, 0},
        {"plain bolt: the action alone", 0x200, kBoltTypeFires, a | sp, 1},
        {"plain bolt, special only", 0x200, kBoltTypeFires, sp, 0},
        {"self-firing: the special", 0x200, kBoltTypeFires | kBoltTypeSelfFiring, sp, 1},
        {"auto: the action", 0x200, kBoltTypeFires | kBoltTypeAuto, a, 1},
    };
    ArmBolt();
    for (const auto& c : cases) {
        CharWorldHookSeamsResetForTests();
        CharWorldHook_Record.boltTypeFlags = c.bolt;
        ch->frameFlags = c.frameFlags;
        pad.pressed = c.pressed;
        ch->shotsStarted = 0;
        ch->refireTimer = 0.0f;
        CharAction_Cannon(ch);
        EXPECT_EQ(ch->shotsStarted, c.fires) << c.name;
    }
}

// ---- Hover, hum, engine share ----

TEST_F(CharActionHandlersTest, TheKind2HoverHoldsItsHeightUntilItsTimeRunsOut) {
    kit.data.group = 2;
    kit.data.hoverTime = 1.0f;
    kit.data.hoverHeight = 1.5f;
    kit.data.gravity = -10.0f;
    ch->groundY = 0.0f;  // ground to hover over
    const float dt = TickKit::kDt;
    const struct {
        const char* name;
        float runSpeed;
        float elapsed;
        uint8_t onGround;
        int8_t partySlot;
        bool player;
        bool held;      // vertical velocity held at 0, no vertical motion
        bool ended;     // the hover ends with class 2's closing sound
        uint8_t phase;  // hoverPhase afterwards
        float elapsedAfter;
    } cases[] = {
        {"hovering", 4.0f, 0.0f, 0, 3, true, true, false, 1, 2.0f / 4.0f * dt},
        {"time up", 4.0f, 1.0f, 0, 3, true, false, true, 0, 1.0f + 2.0f / 4.0f * dt},
        {"slot 26", 4.0f, 0.0f, 0, 26, true, false, true, 0, 2.0f / 4.0f * dt},
        {"landed", 4.0f, 0.0f, 1, 3, true, false, false, 0, 2.0f / 4.0f * dt},
        {"run speed 0", 0.0f, 0.5f, 0, 3, true, true, false, 1, 0.5f},
        {"not a player", 4.0f, 0.0f, 0, 3, false, false, false, 1, 0.0f},
    };
    for (const auto& c : cases) {
        CharAbilityStandInsResetForTests();
        kit.data.runSpeed = c.runSpeed;
        ch->charFlags = c.player ? ch->charFlags | kCharFlagPlayerControlled
                                 : ch->charFlags & ~kCharFlagPlayerControlled;
        ch->hoverPhase = 1;
        ch->hoverElapsed = c.elapsed;
        ch->onGround = c.onGround;
        ch->partySlot = c.partySlot;
        ch->speedXZ = 2.0f;
        ch->vel.y = 5.0f;
        ch->hoverLift = 0.0f;
        const int32_t moves = CharSfx_Record.moves;
        Run(CharAction_Default);
        EXPECT_EQ(ch->vel.y == 0.0f, c.held) << c.name;
        EXPECT_EQ(CharSfx_Record.moves - moves, c.ended ? 1 : 0) << c.name;
        EXPECT_EQ(ch->hoverPhase, c.phase) << c.name;
        EXPECT_FALSE(std::isnan(ch->hoverElapsed)) << c.name;
        EXPECT_NEAR(ch->hoverElapsed, c.elapsedAfter, 1e-6f) << c.name;
        // A hover still on follows the ground at its height, less half the
        // time used; a held one is not moved at all.
        const float hover = c.held || c.phase != 1 ? 0.0f : 1.5f - 0.5f * c.elapsedAfter;
        EXPECT_NEAR(ch->hoverLift, hover, 1e-6f) << c.name;
    }
}

TEST_F(CharActionHandlersTest, AClass2HoverLastsItsTimeAtRunSpeedAndTwiceThatAtHalf) {
    kit.data.group = 2;
    kit.data.hoverTime = 0.5f;
    kit.data.runSpeed = 4.0f;
    const float dt = TickKit::kDt;
    for (const float speed : {4.0f, 2.0f}) {
        ch->hoverPhase = 1;
        ch->hoverElapsed = 0.0f;
        ch->onGround = 0;
        ch->partySlot = 3;
        ch->speedXZ = speed;
        int32_t frames = 0;
        while (ch->hoverPhase == 1 && frames < 100) {
            Run(CharAction_Default);
            ++frames;
        }
        const float seconds = kit.data.hoverTime * kit.data.runSpeed / speed;
        EXPECT_NEAR(float(frames) * dt, seconds, dt) << speed;
    }
}

TEST_F(CharActionHandlersTest, TheMagicHumRumblesOnlyAtFullLevel) {
    // The Magic state holds while the character (asked by its AI bit) has
    // a usable magic object and a capability-1 item.
    GameAnimSet set;
    GizmoMagic object;
    object.animSet = &set;
    GizItemType wand{};
    wand.flags = 0x1;
    wand.holdLocator.locator = 0;
    wand.holdLocator.scale = 1.0f;
    for (int16_t& x : wand.sounds)
        x = -1;
    for (int16_t& x : wand.actions)
        x = -1;
    GizItem wandItem;
    wandItem.type = &wand;
    ASSERT_NE(Char_PickUpItem(ch, &wandItem, 0, 0, 1, 0.0f, 1), nullptr);
    ch->magicObjectCandidate = &object;
    ch->magicRequest = kMagicRequestUse;
    ch->ctx.contextId = int16_t(CharContextId_Magic);
    const float dt = TickKit::kDt;
    int32_t frames = 0;
    while (ch->humLevel < 1.0f && frames < 100) {
        EXPECT_EQ(Rumble_Record.falloffCalls, 0) << ch->humLevel;
        CharAction_Default(ch);
        ++frames;
    }
    EXPECT_EQ(ch->humLevel, 1.0f);
    EXPECT_NEAR(frames, 30, 1);  // a second
    EXPECT_EQ(Rumble_Record.falloffCalls, 1);
    EXPECT_LE(Rumble_Record.falloffStrength, 0.3f);
    // A running power-up keeps the pad still; so does another state, where
    // the level falls again.
    const float powerUp = ch->powerUpTime;
    ch->powerUpTime = 5.0f;  // its slot's power-up runs (PowerUp_IsActive)
    CharAction_Default(ch);
    EXPECT_EQ(Rumble_Record.falloffCalls, 1);
    ch->powerUpTime = powerUp;
    ch->ctx.contextId = kCharContextNone;
    CharAction_Default(ch);
    EXPECT_NEAR(ch->humLevel, 1.0f - dt, 1e-6f);
    EXPECT_EQ(Rumble_Record.falloffCalls, 1);
    // The hum of a character the AI drives never rumbles.
    // Nor does the hum of a locked magic push.
    ch->followFlags = 0x200;
    ch->ctx.contextId = int16_t(CharContextId_Magic);
    for (int32_t i = 0; i < 3; ++i)
        CharAction_Default(ch);
    EXPECT_EQ(ch->humLevel, 1.0f);
    EXPECT_EQ(Rumble_Record.falloffCalls, 1);
    ch->followFlags = 0;
    ch->charFlags &= ~kCharFlagPlayerControlled;
    ch->ctx.contextId = int16_t(CharContextId_MagicDeflect);
    ch->magicHold = 10.0f;  // the deflect holds on for these frames
    for (int32_t i = 0; i < 3; ++i)
        CharAction_Default(ch);
    EXPECT_EQ(ch->humLevel, 1.0f);
    EXPECT_EQ(Rumble_Record.falloffCalls, 1);
    object.animSet = nullptr;
    Char_ResetCarry(ch);
}

TEST_F(CharActionHandlersTest, TheEngineSoundFollowsTheDriversShare) {
    const struct {
        const char* name;
        bool player, moveOnly, deactivated;
        float runSpeed, speedFraction, groundSpeed, aiX, aiZ;
        float share;
    } cases[] = {
        {"player", true, false, false, 4.0f, -0.6f, 3.0f, 0.0f, 0.0f, 0.6f},
        {"AI driver", false, false, false, 4.0f, -0.6f, 3.0f, 1.2f, 1.6f, 0.5f},
        {"sfx_engine", true, true, false, 4.0f, -0.6f, 3.0f, 0.0f, 0.0f, 0.75f},
        {"sfx_engine, AI driver", false, true, false, 4.0f, -0.6f, 3.0f, 1.2f, 1.6f, 0.75f},
        {"deactivated", true, false, true, 4.0f, -0.6f, 3.0f, 0.0f, 0.0f, 0.0f},
        {"run speed 0", false, false, false, 0.0f, 0.0f, 3.0f, 1.2f, 1.6f, 0.0f},
        {"sfx_engine, run speed 0", true, true, false, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f},
    };
    // Every case has an engine sample: the flag, not the sample, picks the
    // ground speed.
    kit.data.sounds[kCharSoundEngine] = 7;
    for (const auto& c : cases) {
        kit.data.runSpeed = c.runSpeed;
        kit.data.flagWords[2] = c.moveOnly ? 0x20u : 0u;
        ch->charFlags = c.player ? ch->charFlags | kCharFlagPlayerControlled
                                 : ch->charFlags & ~kCharFlagPlayerControlled;
        ch->ctx.contextId = int16_t(c.deactivated ? CharContextId_Deactivated : kCharContextNone);
        ch->ctx.ctxTimer = kKnockOutForGood;  // the knock-out lasts through the handler
        ch->speedFraction = c.speedFraction;
        ch->speedXZ = c.groundSpeed;
        ch->wantedVel = {c.aiX, 0.0f, c.aiZ};
        CharAction_Vehicle(ch);
        EXPECT_NEAR(CharSfx_Record.engineShare, c.share, 1e-6f) << c.name;
    }
}

// ---- Vehicles ----

TEST_F(CharActionHandlersTest, ARisingVehicleIsHeldNearTheGround) {
    kit.data.flagWords[2] = 0x100;
    ch->groundY = 0.0f;
    ch->bottomOffset = -0.5f;
    ch->scale = 1.0f;
    const struct {
        float y, vy, expected;
    } cases[] = {
        {2.0f, 3.0f, 0.0f},    // bottom 1.5 above: stopped
        {0.8f, 3.0f, 1.8f},    // bottom 0.3 above: x (1 - 0.3 / 0.75)
        {0.8f, -3.0f, -3.0f},  // falling: left alone
    };
    for (const auto& c : cases) {
        ch->pos.y = c.y;
        ch->vel.y = c.vy;
        CharAction_Vehicle(ch);
        EXPECT_NEAR(ch->vel.y, c.expected, 1e-5f) << c.y << " " << c.vy;
    }
}

TEST_F(CharActionHandlersTest, AWheelieTypeRearsUpAtAJumpPressAndFliesFreeOffItsRamp) {
    kit.data.flagWords[2] = 0x100 | 0x8 | 0x4000;  // wheel base, "wheelie", driving
    ch->groundY = 0.0f;
    ch->bottomOffset = -0.5f;
    ch->scale = 1.0f;
    pad.pressed = kPadInputJump;
    CharAction_Vehicle(ch);
    ASSERT_TRUE(Char_InContext(ch->ctx.contextId, CharContextId_wheelie));
    pad.pressed = 0;
    // Launched off a ramp, the rise limit no longer holds it down.
    ch->ctx.ctxBits |= kCharWheelieRamp | kCharWheelieLaunched;
    ch->onGround = 0;
    ch->pos.y = 2.0f;
    ch->vel.y = 3.0f;
    CharAction_Vehicle(ch);
    EXPECT_TRUE(Char_InContext(ch->ctx.contextId, CharContextId_wheelie));
    EXPECT_GT(ch->vel.y, 2.0f);
}

TEST_F(CharActionHandlersTest, AVehicleRunsItsStatesEarlyControlFunction) {
    // A state whose control function asks for (4, 0, -2) at rates 6 and 3.
    const int32_t state = CharContextId_Deactivated;
    CharContextDef* row = CharContext_Row(state);
    const CharContextDef saved = *row;
    row->ctxFlags2 &= ~kCtxFlag2LateHandler;
    row->handler = [](GameObject* c, uint16_t yaw, PadInput* p, float speed, float* rates) {
        EXPECT_EQ(yaw, 0);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(speed, 0.0f);
        EXPECT_EQ(rates[0] + rates[1] + rates[2], 0.0f);
        c->wantedVel = {4.0f, 0.0f, -2.0f};
        rates[0] = 6.0f;
        rates[2] = 3.0f;
        return int32_t(kCharContextMoved);
    };
    ch->ctx.contextId = int16_t(state);
    ch->ctx.ctxTimer = kKnockOutForGood;  // the knock-out lasts through the handler
    ch->vel = {0.0f, 0.0f, 0.0f};
    CharAction_Vehicle(ch);
    const float dt = TickKit::kDt;
    EXPECT_NEAR(ch->vel.x, 4.0f * 6.0f * dt, 1e-5f);
    EXPECT_NEAR(ch->vel.z, -2.0f * 3.0f * dt, 1e-5f);
    // A late function is the on-foot control's, not the vehicle's.
    row->ctxFlags2 |= kCtxFlag2LateHandler;
    ch->vel = {0.0f, 0.0f, 0.0f};
    CharAction_Vehicle(ch);
    EXPECT_EQ(ch->vel.x, 0.0f);
    *row = saved;
}

TEST_F(CharActionHandlersTest, AHeldVehicleWaitsForTheDrivePermission) {
    GameObject* rider = kit.Creature(1, 0.0f, 0.0f);
    ch->partner = ch->padSource = rider;
    EXPECT_TRUE(Run(CharAction_Vehicle).empty());
    Vehicle_DrivePermission = [](GameObject*) { return true; };
    EXPECT_GT(Run(CharAction_Vehicle).size(), 1u);
}

TEST_F(CharActionHandlersTest, AVehicleShootsOnlyWhenItsTypeAndItsPilotAllowIt) {
    constexpr uint32_t kCanFire = 1u << 28, kUseSpecial = 1u << 1, kNoShoot = 1u << 14;
    constexpr uint32_t kUsePilotSkill = 1u << 31, kPilotShoot = 1u << 0;
    CharTypeData pilotData = {};
    CharTypeInfo pilotType = {};
    pilotType.gameData = &pilotData;
    GameObject* pilot = kit.Creature(1, 0.0f, 0.0f);
    const struct {
        const char* name;
        uint32_t kind, word1, word4;
        bool partner, pilotShoots;
        int32_t fires, detonators;
    } cases[] = {
        {"cannot fire", 0, 0, 0, false, false, 0, 0},
        {"fires its bolt", kCanFire, 0, 0, false, false, 1, 0},
        {"no_shoot", kCanFire, kNoShoot, 0, false, false, 0, 0},
        {"use_special", kCanFire, kUseSpecial, 0, false, false, 0, 1},
        {"pilot skill, no partner", kCanFire, 0, kUsePilotSkill, false, false, 1, 0},
        {"pilot cannot shoot", kCanFire, 0, kUsePilotSkill, true, false, 0, 0},
        {"pilot shoots", kCanFire, 0, kUsePilotSkill, true, true, 1, 0},
        {"partner without pilot skill", kCanFire, 0, 0, true, false, 1, 0},
    };
    ArmBolt();
    for (const auto& c : cases) {
        CharWorldHookSeamsResetForTests();
        kit.type.kindFlags = kCharTypeKindVehicle | c.kind;
        kit.data.flagWords[0] = c.word1;
        kit.data.flagWords[3] = c.word4;
        pilotData.flagWords[4] = c.pilotShoots ? kPilotShoot : 0u;
        pilot->type = &pilotType;
        ch->partner = c.partner ? pilot : nullptr;
        ch->shotsStarted = 0;
        ch->refireTimer = 0.0f;
        pad.pressed = kCharActionButton;
        Run(CharAction_Vehicle);
        EXPECT_EQ(ch->shotsStarted, c.fires) << c.name;
        EXPECT_EQ(QoSeamCalls("Detonator_Use"), c.detonators) << c.name;
    }
    ch->partner = nullptr;
    pilot->type = &kit.type;
}

TEST_F(CharActionHandlersTest, TheHornIsHeardByTheDrivingPlayerOnly) {
    // The type's own horn.
    kit.data.sounds[kCharSoundBeepBeep] = 41;
    kit.type.typeId = 0;
    CharTypeInfo* const savedTypes = PermCharTypes;
    const int32_t savedTypeCount = PermCharTypeCount;
    PermCharTypes = &kit.type;
    PermCharTypeCount = 1;
    const struct {
        const char* name;
        int8_t slot;
        uint32_t pressed;
        bool areaFlag1, hornMember, breakable;
        int32_t calls, playerBit;
    } cases[] = {
        {"slot 0, special", 0, kCharSpecialButton, false, true, false, 1, 0x1},
        {"slot 1, action", 1, kCharActionButton, false, true, false, 1, 0x2},
        {"slot 3, nobody hears", 3, kCharSpecialButton, false, true, false, 1, 0},
        {"action in area flag 0x1", 0, kCharActionButton, true, true, false, 0, 0},
        {"special in area flag 0x1", 0, kCharSpecialButton, true, true, false, 1, 0x1},
        {"no horn member", 0, kCharSpecialButton, false, false, false, 0, 0},
        {"breakable", 0, kCharSpecialButton, false, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        BlastApplySeamsResetForTests();
        ch->playerIndex = c.slot;
        pad.pressed = c.pressed;
        kit.area.flags = c.areaFlag1 ? 0x1 : 0;
        CharStandIn_Record.partyMembers = c.hornMember ? 1u << kPartyMemberHorn : 0;
        ch->objectFlags = c.breakable ? uint32_t(kCharObjectBreakable) : 0u;
        CharAction_Vehicle(ch);
        EXPECT_EQ(Sfx_RawRecord.calls, c.calls) << c.name;
        if (c.calls) {
            EXPECT_EQ(Sfx_RawRecord.sound, 41) << c.name;
            EXPECT_EQ(Sfx_RawRecord.playerBit, c.playerBit) << c.name;
        }
    }
    PermCharTypes = savedTypes;
    PermCharTypeCount = savedTypeCount;
}

TEST_F(CharActionHandlersTest, ABeastTagsWithTheFourthButtonOrTheJumpUnderAlternateControls) {
    static uint32_t tagGot;
    CharStandIn_Record.script = [](const char* name, GameObject*) {
        if (std::strcmp(name, "Tag_Hook") == 0)
            tagGot = CharStandIn_Record.lastButtons;
    };
    pad.pressed = kCharFourthButton | kCharJumpButton;
    for (const int32_t alternate : {0, 1}) {
        tagGot = 0xFF;
        CharAction_Switches.alternateControls = alternate;
        CharAction_Beast(ch);
        EXPECT_EQ(tagGot, alternate ? kCharJumpButton : kCharFourthButton) << alternate;
    }
}

// ---- Special creature, dragged ----

TEST_F(CharActionHandlersTest, ADoomedRailCarCreatureCountsDownAndClearsItsFlag) {
    uint32_t entry = 0x4 | 0x1;
    CharWorldHook_Record.railCarList = true;
    CharWorldHook_Record.railCarEntry = &entry;
    CharAction_Special(ch);
    EXPECT_EQ(ch->ctx.contextId, CharContextId_Doomed);
    EXPECT_EQ(ch->stateTimer, 2.0f);
    EXPECT_EQ(ch->ctx.ctxKind, 1);
    int32_t frames = 0;
    while ((entry & 0x4) && frames < 100) {
        CharAction_Special(ch);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);  // two seconds
    EXPECT_EQ(entry, 0x1u);
}

TEST_F(CharActionHandlersTest, TheDraggedHandlerKillsOnABodyOrAfterTenSeconds) {
    CharAction_Dragged(ch);
    EXPECT_EQ(ch->deadKind, 0);
    ch->groundBody = 3;
    CharAction_Dragged(ch);
    EXPECT_EQ(ch->deadKind, 2) << "killed outright";
    ch->deadKind = 0;
    ch->groundBody = -1;
    ch->ctx.contextId = int16_t(CharContextId_Dragged);
    ch->stateTimer = 10.0f - 1.5f * TickKit::kDt;
    CharAction_Dragged(ch);
    EXPECT_EQ(ch->deadKind, 0);
    CharAction_Dragged(ch);
    EXPECT_EQ(ch->deadKind, 2);
}

// ---- After the handler ----

TEST_F(CharActionHandlersTest, ThePostActionStepClearsTheFrameRequests) {
    const struct {
        CharTypeHandler handler;
        uint32_t areaFlags;
        uint32_t lookLockAfter;
    } cases[] = {
        {CharAction_Default, 0, 0},
        {CharAction_Default, 0x800000, 0x55},  // the keep bit
        {CharAction_Vehicle, 0, 0x55},         // vehicles keep it
    };
    for (const auto& c : cases) {
        kit.type.handler = c.handler;
        ch->areaFlags = c.areaFlags;
        ch->lookLock = 0x55;
        ch->actionTagFlag = 1;
        ch->anim2.requestedAnim = 12;
        Char_PostActionStep(ch);
        EXPECT_EQ(ch->lookLock, c.lookLockAfter) << c.areaFlags;
        EXPECT_EQ(ch->actionTagFlag, 0);
        EXPECT_EQ(ch->anim2.requestedAnim, -1);
    }
}

}  // namespace
