/*
 * Builds a character in memory, runs its per-frame input read and related movement functions, and
 * checks the speeds, angles, timers and forced moves that come out. A case writes raw pad bytes or
 * an AI steering target, sets a few global rules, makes one or more calls and then looks at the
 * PadInput record and the GameObject. Which control steps ran, and in what order, is read from the
 * log of names that the seams keep. Pads, camera, menu pages, rules and that log are global, so
 * the fixture resets them before each test and fills in the context ids only afterwards.
 */
#include "game/characters/CharInput.h"

#include "davade/pc/qopad.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharControlSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Trailer.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamClip.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/CharViewSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FrontEndInputSeams.h"
#include "game/levels/GameConfig.h"
#include "game/levels/TrackRide.h"
#include "game/maths/gamepath.h"
#include "game/maths/tests/fakeworld.h"

#include "dovidaz/ai/AICritter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The three speeds all differ, so the speed a read returns tells which band was picked.
constexpr float kInTiptoe = 1.0f;
constexpr float kInWalk = 2.0f;
constexpr float kInRun = 4.0f;
// A round frame time keeps the sums easy to follow: one frame adds 0.1 to a timer, and an easing
// rate of 5 covers half the way.
constexpr float kInDt = 0.1f;

// The context ids are among the things reset, so a test that calls this in a loop has to call
// CharContextIds_SetAll again before it uses an id.
void CharInputResetAll() {
    CharInput_ResetForTests();
    CharControlSeams_ResetForTests();
    FrontEndInputSeams_ResetForTests();
    QoSeamsResetForTests();
    CharContextIdsResetForTests();
    GameFlagsResetForTests();
    GameFlowResetForTests();
    GameCameraResetForTests();
    PlayerSlotsResetForTests();
    CheatsResetForTests();
    CharViewSeamsResetForTests();
    CutsceneSeamsResetForTests();
    GameConfigResetForTests();
    ApiMenuResetForTests();
}

// Opens a front-end page on the GUI's page stack.
void CharInputOpenPage(int32_t page) {
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    ASSERT_NE(ApiMenu_PushPage(page, -1), nullptr);
}

// The seams of the read's control part, in the order they ran.
std::vector<std::string> CharInputControlCalls() {
    // The log also holds calls of other seams. Only these names are kept, and since the outer loop
    // walks the log, the result has the order of the calls and not the order of this list.
    static const char* const kNames[] = {
        "Char_BehaviourPreStep", "Char_SpecialControl", "Char_FrameHooks",
        "Char_VehicleControl",   "Char_ControlRoutine", "Char_RefreshAnimState",
    };
    std::vector<std::string> out;
    for (int32_t i = 0; i < QoSeamCallCount(); ++i)
        for (const char* name : kNames)
            if (std::string(QoSeamCallAt(i)) == name)
                out.emplace_back(name);
    return out;
}

struct CharInput : ::testing::Test {
    std::unique_ptr<GameObject> owner = std::make_unique<GameObject>();
    std::unique_ptr<GameObject> otherOwner = std::make_unique<GameObject>();
    // Members are initialised in the order they are declared, so the two owners have to stay above
    // these pointers.
    GameObject* c = owner.get();
    GameObject* other = otherOwner.get();
    CharTypeData data = {};
    CharTypeInfo type = {};
    PadInput in = {};
    PadInput otherIn = {};
    QoPad pad = {};
    // The game sees this array through Game_Pads. Entries start as null, and a slot gets a pad
    // only when Player or a test puts one there.
    QoPad* pads[kFrameworkPadSlots] = {};
    QoPad** savedPads = nullptr;
    CharModelFixtureDef hitchDef{true, {3}};  // a body model with the hitch locator 3
    CharModel hitchModel = {0, 0, 0, &hitchDef.def};

    void SetUp() override {
        if (Game_Pads != pads)  // a table test may set up again
            savedPads = Game_Pads;
        Game_Pads = pads;
        CharInputResetAll();
        CharContextIds_SetAll();
        GameFrameTime = kInDt;
        data.tiptoeSpeed = kInTiptoe;
        data.walkSpeed = kInWalk;
        data.runSpeed = kInRun;
        type.gameData = &data;
        for (GameObject* g : {c, other}) {
            *g = GameObject{};
            g->type = &type;
            g->playerIndex = -1;
            // A huge value stands for no override: the AI stick then uses the type's run speed.
            // The speed tables use the same 1e9.
            g->walkSpeedOverride = 1e9f;
            g->charFlags = kCharFlagInUse | kCharFlagActive;
            g->ctx.contextId = -1;
            g->health = g->healthLevel = 4;
        }
        // The records are tied to the characters again because the assignment in the loop above
        // wiped the whole object. Their contents are not reset here; tests that need a blank
        // record assign one.
        c->input = &in;
        other->input = &otherIn;
        // 128 is the byte next to the centre at 127.5, so the stick is at rest well inside the
        // dead zone.
        Stick(128, 128);
    }
    void TearDown() override {
        CharInputResetAll();
        // Puts the caller's pad array back, since the fixture's own array goes away with the test.
        Game_Pads = savedPads;
    }

    // Makes c the character of player `index`, reading `pad` as the game's
    // pad of that number.
    void Player(int8_t index) {
        // Control and slot are set together, and the shared pad is placed in that slot. A second
        // call with another number moves the character but leaves the pad in the old slot too.
        c->charFlags |= kCharFlagPlayerControlled;
        c->playerIndex = index;
        pads[index] = &pad;
    }
    void Stick(uint8_t x, uint8_t y, uint32_t buttons = 0) {
        pad.state.sticks[0] = x;
        pad.state.sticks[1] = y;
        pad.state.buttons = buttons;
    }
};

// ---- The player's stick ------------------------------------------------------------

TEST_F(CharInput, PlayerStickReadsTheDeadZoneButtonsAndSpeedBands) {
    struct Case {
        // Lengths are measured from 127.5 and divided by 127.5. So 191 gives 63.5 / 127.5 = 0.498
        // and 192 gives 64.5 / 127.5 = 0.506, one byte either side of the walk limit of 0.5; 229
        // and 230 straddle the run limit of 0.8 in the same way.
        uint8_t x, y;
        uint32_t buttons;
        float speed;
        uint8_t source;
        // A full turn is 0x10000: up is 0, right 0x4000, down 0x8000 and left 0xC000. Left and up
        // together give 0xE000, half way between 0xC000 and a full turn.
        int32_t angle;  // -1: not checked
    };
    const Case cases[] = {
        {128, 128, 0, 0.0f, kPadInputSourceAnalog, -1},
        {169, 128, 0, 0.0f, kPadInputSourceAnalog, -1},  // 41.5^2 + 0.5^2: inside
        // 42.5^2 + 0.5^2 = 1806.5 is not below 1806.25: it reads (length 0.33).
        {170, 127, 0, kInTiptoe, kPadInputSourceAnalog, -1},
        {191, 128, 0, kInTiptoe, kPadInputSourceAnalog, -1},  // 0.498
        {192, 128, 0, kInWalk, kPadInputSourceAnalog, -1},    // 0.506
        {229, 128, 0, kInWalk, kPadInputSourceAnalog, -1},    // 0.796
        {230, 128, 0, kInRun, kPadInputSourceAnalog, -1},     // 0.804
        {128, 128, kQoPadRight, kInRun, kPadInputSourceDigital, 0x4000},
        {128, 128, kQoPadUp, kInRun, kPadInputSourceDigital, 0x0000},
        {128, 128, kQoPadDown, kInRun, kPadInputSourceDigital, 0x8000},
        {128, 128, kQoPadLeft | kQoPadUp, kInRun, kPadInputSourceDigital, 0xE000},
        {255, 128, kQoPadLeft, kInRun, kPadInputSourceDigital, 0xC000},  // buttons win
    };
    Player(3);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.x) << "," << int(k.y) << " " << k.buttons);
        in = PadInput{};
        // A mark no row can produce by itself, so an angle that was left alone can be told from
        // one written as 0.
        in.stickAngle = 0x1234;
        Stick(k.x, k.y, k.buttons);
        Char_ReadInput(c);
        EXPECT_FLOAT_EQ(in.stickMag, k.speed);
        EXPECT_EQ(in.source, k.source);
        if (k.angle >= 0) {
            EXPECT_EQ(in.stickAngle, k.angle);
        }
        if (k.speed == 0.0f) {
            EXPECT_EQ(in.stickAngle, 0x1234);  // kept without speed
            EXPECT_EQ(in.stickX, 0.0f);
        }
    }
}

TEST_F(CharInput, PlayerReadsThePadOfItsNumber) {
    QoPad own[kFrameworkPadSlots] = {};
    for (int32_t i = 0; i < kFrameworkPadSlots; ++i) {
        // Each slot gets a pad of its own with the same button held, so every player with a pad
        // reads 0x4000.
        own[i].state.sticks[0] = own[i].state.sticks[1] = 128;
        own[i].state.buttons = kQoPadRight;
        pads[i] = &own[i];
    }
    struct Case {
        int8_t player;
        uint8_t source;
    };
    const Case cases[] = {
        {0, kPadInputSourceDigital},
        {1, kPadInputSourceDigital},
        {3, kPadInputSourceDigital},
        {4, kPadInputSourceNone},  // no pad of that number
    };
    // Set by hand because Player would put the shared pad in place of the separate ones.
    c->charFlags |= kCharFlagPlayerControlled;
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.player));
        c->playerIndex = k.player;
        in = PadInput{};
        in.pad = 2;  // the rumble index does not pick the pad read
        // Pad 2 now points left. Had the read followed in.pad, the angle would be 0xC000 in every
        // row and not 0x4000.
        own[2].state.buttons = kQoPadLeft;
        Char_ReadInput(c);
        EXPECT_EQ(in.source, k.source);
        EXPECT_EQ(in.stickAngle, k.source == kPadInputSourceNone ? 0 : 0x4000);
    }
}

TEST_F(CharInput, StickLengthPicksTheSpeedBand) {
    struct Case {
        float m;
        // Kind bit 5 marks a type that slows down when hurt. A hurt character walks whatever the
        // band, which slows 0.9 from a run and quickens 0.3 from tiptoe, but a stick below 0.2
        // still gives 0.
        uint32_t kind, abilities, moveFlags5;
        int8_t playerIndex;
        // A character without a slot is judged by health, one with a slot by healthLevel, and 2 or
        // less counts as hurt. The rows give the byte that should be ignored the opposite meaning,
        // so reading the wrong one changes the speed.
        uint8_t health, healthLevel;
        float speed;
    };
    const Case cases[] = {
        {0.19f, 0, 0, 0, -1, 4, 4, 0.0f},
        {0.2f, 0, 0, 0, -1, 4, 4, kInTiptoe},
        {0.49f, 0, 0, 0, -1, 4, 4, kInTiptoe},
        {0.5f, 0, 0, 0, -1, 4, 4, kInWalk},
        {0.79f, 0, 0, 0, -1, 4, 4, kInWalk},
        {0.8f, 0, 0, 0, -1, 4, 4, kInRun},
        {1.41f, 0, 0, 0, -1, 4, 4, kInRun},
        {0.3f, 0, 1u << 3, 0, -1, 4, 4, kInWalk},  // "no_tiptoe"
        {0.9f, 0, 0, 0x800, -1, 4, 4, kInWalk},    // moveFlags5 bit 11
        // Slow when hurt: the health byte, or a player's health level byte.
        {0.9f, 1u << 5, 0, 0, -1, 2, 4, kInWalk},
        {0.3f, 1u << 5, 0, 0, -1, 2, 4, kInWalk},
        {0.9f, 1u << 5, 0, 0, -1, 3, 0, kInRun},
        {0.9f, 1u << 5, 0, 0, 0, 9, 2, kInWalk},
        {0.9f, 1u << 5, 0, 0, 0, 0, 3, kInRun},
        {0.1f, 1u << 5, 0, 0, -1, 0, 0, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.m << " kind " << k.kind << " health " << int(k.health));
        type.kindFlags = k.kind;
        data.abilities = k.abilities;
        c->moveFlags5 = k.moveFlags5;
        c->playerIndex = k.playerIndex;
        c->health = k.health;
        c->healthLevel = k.healthLevel;
        EXPECT_FLOAT_EQ(Char_StickSpeed(c, k.m), k.speed);
    }
    // A character without type data, or no character at all, has no speeds to pick from and gets
    // 0.
    type.gameData = nullptr;
    EXPECT_EQ(Char_StickSpeed(c, 1.0f), 0.0f);
    EXPECT_EQ(Char_StickSpeed(nullptr, 1.0f), 0.0f);
}

TEST_F(CharInput, StickReadsZeroWhileFrozenFadingOrUnderAPage) {
    struct Case {
        const char* what;
        void (*set)(CharInput&);
    };
    const Case cases[] = {
        {"fade", [](CharInput&) { g_gameFlow.fading = 1; }},
        {"frozen", [](CharInput&) { g_gameFlow.freezeWord = 1; }},
        {"page 5", [](CharInput&) { CharInputOpenPage(5); }},
        {"menu's record", [](CharInput& t) { FrontEnd_MenuInput = &t.in; }},
        {"no pad", [](CharInput& t) { t.pads[2] = nullptr; }},
        {"no pads", [](CharInput&) { Game_Pads = nullptr; }},
    };
    // Each row resets the seams but not Game_Pads, so the row that sets it to null has to stay the
    // last. The row that empties a single slot is undone by the Player call of the next one.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharInputResetAll();
        CharContextIds_SetAll();
        GameFrameTime = kInDt;
        in = PadInput{};
        Player(2);
        // A stick pushed fully to the right would give the run speed, so a 0 below can only come
        // from the blocking condition.
        Stick(255, 128);
        k.set(*this);
        Char_ReadInput(c);
        EXPECT_EQ(in.stickMag, 0.0f);
    }
}

TEST_F(CharInput, AStickPageTakesThePlayersStick) {
    Player(2);
    Stick(128, 128, kQoPadRight);
    CharInputOpenPage(20);
    Char_ReadInput(c);
    // The page gets the finished reading, speed and direction included, and the character's own
    // record is left at zero. The character therefore does not walk while the player moves through
    // the page.
    EXPECT_FLOAT_EQ(FrontEnd_PageStick.mag, kInRun);
    EXPECT_FLOAT_EQ(FrontEnd_PageStick.x, 1.0f);
    EXPECT_EQ(FrontEnd_PageStick.dir, 0x4000);
    EXPECT_EQ(in.stickMag, 0.0f);
    EXPECT_EQ(in.stickX, 0.0f);
    EXPECT_EQ(in.lastMag, 0.0f);  // nothing was left to remember

    // With the page gone the same held button reaches the character again.
    ApiMenu_Reset();
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(in.lastMag, kInRun);
    EXPECT_EQ(in.lastAngle, 0x4000);
    Stick(128, 128);
    Char_ReadInput(c);
    EXPECT_EQ(in.stickMag, 0.0f);
    EXPECT_FLOAT_EQ(in.lastMag, kInRun);  // the last non-zero one stays
    // The previous reading shifts along on each read, so on the first frame without the stick it
    // still holds the run speed. That difference is what raises the changed flag.
    EXPECT_FLOAT_EQ(in.prevMag, kInRun);
    EXPECT_TRUE(in.flags & kPadInputMagChanged);
}

TEST_F(CharInput, PlayerMemoryShiftsAnalogAlwaysAndDigitalAfterItsHold) {
    // Worked through: the change to Up loads the timer with 0.25, and three more frames of 0.1
    // bring it to 0.15, 0.05 and below zero. Only on the last does Up move into the previous pair,
    // and the timer is loaded again, which is why it reads 0.25 after the loop.
    CharInput_Rules.holdTime = 0.25f;
    struct Frame {
        uint8_t x, y;
        uint32_t buttons;
        uint16_t dir, prevDir;
    };
    // Digital: a change shifts at once; the same direction waits out the
    // hold (0.25 s at 0.1 s a frame) before it shifts again.
    const Frame digital[] = {
        {128, 128, kQoPadRight, 0x4000, 0x0000}, {128, 128, kQoPadUp, 0x0000, 0x4000},
        {128, 128, kQoPadUp, 0x0000, 0x4000},    {128, 128, kQoPadUp, 0x0000, 0x4000},
        {128, 128, kQoPadUp, 0x0000, 0x0000},
    };
    Player(0);
    for (const Frame& f : digital) {
        Stick(f.x, f.y, f.buttons);
        Char_ReadInput(c);
        EXPECT_EQ(CharInput_PlayerMemory[0].dir, f.dir);
        EXPECT_EQ(CharInput_PlayerMemory[0].prevDir, f.prevDir);
        EXPECT_FLOAT_EQ(CharInput_PlayerMemory[0].speed, kInRun);
    }
    EXPECT_FLOAT_EQ(CharInput_PlayerMemory[0].holdTimer, 0.25f);

    // Analog shifts every frame: the same reading moves into the previous pair.
    Player(1);
    // A full push and then 192 give run and walk. The third read sees the same walk again and
    // still shifts it, so the previous speed becomes walk at once and the hold timer is never
    // started.
    Stick(255, 128);
    Char_ReadInput(c);
    Stick(192, 128);
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(CharInput_PlayerMemory[1].prevSpeed, kInRun);
    EXPECT_FLOAT_EQ(CharInput_PlayerMemory[1].speed, kInWalk);
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(CharInput_PlayerMemory[1].prevSpeed, kInWalk);
    EXPECT_EQ(CharInput_PlayerMemory[1].holdTimer, 0.0f);

    // Other players keep no memory.
    Player(2);
    Stick(128, 128, kQoPadDown);
    Char_ReadInput(c);
    // Down would read 0x8000. Neither memory shows it, so the third player's read did not spill
    // into the entries of the first two.
    EXPECT_NE(CharInput_PlayerMemory[0].dir, 0x8000);
    EXPECT_NE(CharInput_PlayerMemory[1].dir, 0x8000);
}

// ---- The AI's stick --------------------------------------------------------------------

TEST_F(CharInput, AiStickIsDistanceOverWalkDistanceTurnedIntoASpeed) {
    struct Case {
        // The speed is min(distance / walkDistance, 1) times the override, or times the run speed
        // of 4 when there is none: 0.5 gives 2.0, and 0.5 with an override of 3 gives 1.5.
        float distance, walkDistance, override_;
        // The cap sets the top speed, 1 for walk and 2 for tiptoe. The cut at half the tiptoe
        // speed applies to the result: 0.12 x 4 = 0.48 is dropped to 0, 0.125 x 4 = 0.5 just
        // stays, and slow lets the 0.4 through.
        uint8_t cap, slow;
        float speed;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 1e9f, 0, 0, 0.5f * kInRun},  // the type's run speed without override
        {3.0f, 1.0f, 1e9f, 0, 0, kInRun},         // capped at 1
        {1.0f, 2.0f, 1e9f, 0, 0, 0.5f * kInRun}, {0.0f, 1.0f, 1e9f, 0, 0, 0.0f},
        {0.1f, 1.0f, 1e9f, 0, 0, 0.0f},    // 0.4 is below half the tiptoe speed
        {0.1f, 1.0f, 1e9f, 0, 1, 0.4f},    // unless the AI allows slow steps
        {0.12f, 1.0f, 1e9f, 0, 0, 0.0f},   // creeping (0.48): stands, no moving time
        {0.125f, 1.0f, 1e9f, 0, 0, 0.5f},  // exactly half the tiptoe speed
        {3.0f, 1.0f, 1e9f, 1, 0, kInWalk},       {3.0f, 1.0f, 1e9f, 2, 0, kInTiptoe},
        {0.5f, 1.0f, 3.0f, 0, 0, 1.5f},    // the walk override
        {3.0f, 1.0f, 3.0f, 1, 0, 3.0f},    // cap 1 is the override
        {3.0f, 0.0f, 1e9f, 0, 0, kInRun},  // no walk distance: any distance is a full stick
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.distance << " cap " << int(k.cap));
        CharInput_Rules.aiWalkDistance = k.walkDistance;
        c->walkSpeedOverride = k.override_;
        c->ai.speedCap = k.cap;
        c->ai.slowSteps = k.slow;
        c->ai.steerTarget = {k.distance, 5.0f, 0.0f};  // height does not count
        // Starts above zero so that both outcomes show: a moving character goes to 1.1, one that
        // stands is set back to 0.
        c->moveTime = 1.0f;
        Char_ReadInput(c);
        EXPECT_FLOAT_EQ(in.stickMag, k.speed);
        // Moving time follows the speed left after the cut and the caps.
        EXPECT_FLOAT_EQ(c->moveTime, k.speed > 0.0f ? 1.0f + kInDt : 0.0f);
        EXPECT_EQ(in.source, kPadInputSourceDigital);
        EXPECT_EQ(in.facePoint, &c->ai.steerTarget);
        if (k.distance > 0.0f) {
            EXPECT_EQ(in.stickAngle, 0x4000);
        }
    }
    // The stick reads the point the AI's movement steers at.
    CharInput_Rules.aiWalkDistance = 1.0f;
    // Clears what the last rows left behind, so the reads below run at full speed without a cap.
    c->ai.speedCap = c->ai.slowSteps = 0;
    c->walkSpeedOverride = 1e9f;
    AICreature_Steer(&c->ai, QoVec{0.0f, 0.0f, 3.0f}, 0.0f);
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(in.stickMag, kInRun);
    EXPECT_EQ(in.stickAngle, 0);
    // The direction is in the view's frame.
    AICreature_Steer(&c->ai, QoVec{3.0f, 5.0f, 0.0f}, 0.0f);
    // The target is due right, 0x4000 in the world. With the camera turned by 0x1000 the stick has
    // to read 0x3000, because later steps add the view's yaw back.
    GameCam_Main.yaw = 0x1000;
    Char_ReadInput(c);
    EXPECT_EQ(in.stickAngle, 0x3000);
    // A player's character steered by the AI (charFlags 0x200) reads it too.
    Player(0);
    // Although the character has a player and a pad, the steering target wins: straight back is
    // 0x8000, less the camera's 0x1000.
    c->charFlags |= 0x200;
    c->ai.steerTarget = {0.0f, 0.0f, -9.0f};
    Char_ReadInput(c);
    EXPECT_EQ(in.stickAngle, uint16_t(0x8000 - 0x1000));
}

TEST_F(CharInput, AiStickStopsAndRuns) {
    c->ai.steerTarget = {5.0f, 0.0f, 0.0f};
    // Buttons are filled in beforehand to show that the stop also lets go of held and pressed
    // ones, not only of the stick.
    in.held = in.pressed = 7;
    c->moveFlags2 = 0x400;
    Char_ReadInput(c);
    EXPECT_EQ(in.stickMag, 0.0f);
    EXPECT_EQ(in.held | in.pressed, 0u);

    c->moveFlags2 = 0;
    c->ctx.contextId = int16_t(CharContextId_Deactivated);
    Char_ReadInput(c);
    EXPECT_EQ(in.stickMag, 0.0f);
    // This bit lifts the stop that the Deactivated context puts on the stick.
    c->moveFlags4 = 0x40;  // moves while deactivated
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(in.stickMag, kInRun);
    c->moveFlags4 = 0;
    c->ctx.contextId = -1;

    // Stick mode 1: the AI fills the stick; it is only turned into a speed.
    c->ai.stickMode = 1;
    // In this mode the steering target, still 5 to the right, is not used. The given 0.25 is
    // scaled by the run speed to 1.0; measuring the distance would have given the full 4.
    in.stickMag = 0.25f;
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(in.stickMag, 0.25f * kInRun);
    c->ai.stickMode = 0;

    // Running: at the walk speed after the run delay; never when scripted.
    CharInput_Rules.runDelay = 0.5f;
    // Bit 0x10000 of moveFlags2 is the running mark and is decided anew on every read. With no
    // moving time it stays off, at 0.5 it comes on, and a scripted character or the top bit of
    // moveFlags1 takes it away again.
    c->moveTime = 0.0f;
    Char_ReadInput(c);
    EXPECT_FALSE(c->moveFlags2 & 0x10000);
    c->moveTime = 0.5f;
    Char_ReadInput(c);
    EXPECT_TRUE(c->moveFlags2 & 0x10000);
    c->ai.scripted = 1;
    Char_ReadInput(c);
    EXPECT_FALSE(c->moveFlags2 & 0x10000);
    c->ai.scripted = 0;
    c->moveFlags1 = 0x80000000u;
    Char_ReadInput(c);
    EXPECT_FALSE(c->moveFlags2 & 0x10000);
    c->moveFlags1 = 0;
    // ... or at once while the step timer is below the sprint limit.
    CharInput_Rules.sprintLimit = 10.0f;
    c->moveTime = 0.0f;
    c->stepTimer = 1.0f;
    Char_ReadInput(c);
    EXPECT_TRUE(c->moveFlags2 & 0x10000);
    // A held character gets no early start even though the step timer is still under the limit.
    // Its moving time is put back to 0 so that the run delay cannot set the mark either.
    c->aiHeld = 1;
    c->moveTime = 0.0f;
    Char_ReadInput(c);
    EXPECT_FALSE(c->moveFlags2 & 0x10000);
}

TEST_F(CharInput, AiStickSourcesAndTheRunRules) {
    // Only the address is used. It is static because the rows are plain function pointers, whose
    // lambdas cannot capture a local.
    static int32_t climbObject;
    struct Case {
        const char* what;
        void (*set)(CharInput&);
        float speed;
        int32_t angle;  // -1: not checked
        bool runs;
        float moveTime;  // after the read
    };
    // The target is 5 to the right (a full stick, angle 0x4000) unless a
    // row says otherwise.
    const Case cases[] = {
        {"plain", [](CharInput&) {}, kInRun, 0x4000, false, kInDt},
        {"climb point at stage 5",
         [](CharInput& t) {
             // The climb point replaces the steering target only when stage 5 and a climb object
             // come together; the two rows that lack one of them steer to the target again. The
             // point at (0.3, 0.4) is 0.5 away with height counted, which gives half the run speed
             // and an angle of 0.
             t.c->ctx.contextId = int16_t(CharContextId_Climb);
             t.c->ctx.ctxStage = 5;
             t.c->ctx.ctxObject = &climbObject;
             t.c->ctx.ctxPoints[0] = {0.3f, 0.4f, 0.0f};  // 0.5 away, height counts
         },
         0.5f * kInRun, 0, false, kInDt},
        {"climb point reached",
         [](CharInput& t) {
             t.c->ctx.contextId = int16_t(CharContextId_Climb);
             t.c->ctx.ctxStage = 5;
             t.c->ctx.ctxObject = &climbObject;
         },
         0.0f, 0, false, 0.0f},
        {"climb at stage 4 steers to the target",
         [](CharInput& t) {
             t.c->ctx.contextId = int16_t(CharContextId_Climb);
             t.c->ctx.ctxStage = 4;
             t.c->ctx.ctxObject = &climbObject;
         },
         kInRun, 0x4000, false, kInDt},
        {"climb without a climb object",
         [](CharInput& t) {
             t.c->ctx.contextId = int16_t(CharContextId_Climb);
             t.c->ctx.ctxStage = 5;
         },
         kInRun, 0x4000, false, kInDt},
        {"reference point row",  // "Ledge" has ctxFlags2 0x8000
         [](CharInput& t) {
             t.c->ctx.contextId = int16_t(CharContextId_Ledge);
             // This context measures from the reference point and not from the character. From 5.5
             // to the target at 5 is half a unit to the left, hence 0xC000 and half the run speed.
             t.c->ai.refPoint = {5.5f, 0.0f, 0.0f};
         },
         0.5f * kInRun, 0xC000, false, kInDt},
        {"forced move keeps the magnitude",
         [](CharInput& t) {
             // While a forced move is on, the distance stays as it is. Turned into a speed it
             // would be 0.4, which the cut at half the tiptoe speed would drop to 0.
             t.c->forcedMove = {1.0f, 0.0f, 0.0f};
             t.c->ai.steerTarget = {0.1f, 0.0f, 0.0f};
             t.c->moveTime = 1.0f;
         },
         0.1f, 0x4000, false, 1.0f + kInDt},
        {"sprint start", [](CharInput&) { CharInput_Rules.sprintLimit = 10.0f; }, kInRun, 0x4000,
         true, kInDt},
        {"no sprint start on the first frame",
         [](CharInput& t) {
             // The early start is barred on the first frame, but the next row shows that a run
             // earned by moving time is not.
             CharInput_Rules.sprintLimit = 10.0f;
             t.c->firstFrame = 1;
         },
         kInRun, 0x4000, false, kInDt},
        {"first frame after the run delay",
         [](CharInput& t) {
             t.c->firstFrame = 1;
             t.c->moveTime = 0.5f;
         },
         kInRun, 0x4000, true, 0.5f + kInDt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Rows change the rules as well as the character, so both are put back here. What a row
        // may touch and this list does not cover would leak into the rows after it.
        CharInput_Rules = CharInputRules{};
        c->ctx = GameObjectContext{};
        c->ctx.contextId = -1;
        c->ai.refPoint = {};
        c->ai.steerTarget = {5.0f, 0.0f, 0.0f};
        c->forcedMove = {};
        c->moveTime = c->stepTimer = 0.0f;
        c->firstFrame = 0;
        c->moveFlags2 = 0;
        in = PadInput{};
        in.stickAngle = 0x1234;
        k.set(*this);
        Char_ReadInput(c);
        EXPECT_FLOAT_EQ(in.stickMag, k.speed);
        if (k.angle >= 0) {
            EXPECT_EQ(in.stickAngle, k.angle);
        }
        EXPECT_EQ((c->moveFlags2 & 0x10000) != 0, k.runs);
        EXPECT_FLOAT_EQ(c->moveTime, k.moveTime);
    }
}

// ---- The order of the read ---------------------------------------------------------------

TEST_F(CharInput, SkipFlagLeavesTheStickButRunsTheControl) {
    Player(2);
    Stick(128, 128, kQoPadRight);
    // An odd value no band produces. It survives although the pad has Right held, so the whole
    // stick read was passed over while the control routine still ran.
    in.stickMag = 0.7f;
    c->moveFlags4 = 0x1;
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(in.stickMag, 0.7f);
    EXPECT_EQ(QoSeamCalls("Char_ControlRoutine"), 1);
}

TEST_F(CharInput, InactiveCharacterStopsAfterItsRailRide) {
    c->inactive = 1;
    c->pos = {1.0f, 2.0f, 3.0f};
    Char_ReadInput(c);
    EXPECT_TRUE(CharInputControlCalls().empty());
    EXPECT_EQ(c->prevPos.y, 2.0f);  // the first step still ran
    // The read sets this bit at its very end, as the test of the velocity bookkeeping shows, so
    // its absence means that the read stopped early.
    EXPECT_FALSE(c->charFlags & 0x20000);
    // A rail rider still rides: the ride marks it.
    data.flagWords[1] = kCharTypeRailRider;
    // One rail record in use, with the character as its rider, is enough for the ride to find it
    // by index.
    auto entry = std::make_unique<RailEntry>();
    entry->rider = c->index;
    entry->riderType = entry->cartType = -1;
    entry->flags = kRailInUse;
    RailsRecord rails = {entry.get(), 1, 1, -1};
    WorldInfo world{};
    world.rails = &rails;
    WorldInfo* const saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    Char_ReadInput(c);
    // The pointer goes back before the expectations, since the world it named is a local of this
    // test.
    WorldInfo_Current = saved;
    EXPECT_TRUE(CharInputControlCalls().empty());
    EXPECT_TRUE(c->charFlags & kCharFlagRiding);
}

TEST_F(CharInput, ControlRunsInItsOrder) {
    using Calls = std::vector<std::string>;
    // The four steps of an ordinary read. A branch leaves out or replaces the steps in the middle,
    // while the first and last run whenever the control part runs at all.
    const Calls full = {"Char_BehaviourPreStep", "Char_SpecialControl", "Char_ControlRoutine",
                        "Char_RefreshAnimState"};
    struct Case {
        const char* what;
        void (*set)(CharInput&);
        Calls calls;
        int32_t matrixMode = -1;  // -1: 2 once the control ran, else untouched
    };
    const Case cases[] = {
        {"plain", [](CharInput&) {}, full},
        {"a dragbomb type rolls instead of the controllers",
         [](CharInput& t) { t.data.flagWords[0] = 1u << 3; },
         {"Char_BehaviourPreStep", "Char_RefreshAnimState"},
         0},
        {"special control takes it",
         [](CharInput&) { CharControlSeams_Record.specialTakes = 1; },
         {"Char_BehaviourPreStep", "Char_SpecialControl", "Char_RefreshAnimState"}},
        {"a coupled trailer follows its body instead",
         [](CharInput& t) {
             // The character is both a vehicle and coupled, and the log shows the frame hooks but
             // no vehicle control. Coupling therefore has to be asked about before the vehicle
             // kind. The other character carries the model because its hitch locator is what the
             // coupling holds on to.
             t.type.kindFlags = 0x2000;
             t.other->model = &t.hitchModel;
             Link_Couple(t.other, t.c, 3, 0);
         },
         {"Char_BehaviourPreStep", "Char_SpecialControl", "Char_FrameHooks",
          "Char_RefreshAnimState"}},
        {"vehicle",
         [](CharInput& t) { t.type.kindFlags = 0x2000; },
         {"Char_BehaviourPreStep", "Char_SpecialControl", "Char_VehicleControl",
          "Char_RefreshAnimState"}},
        {"no control",
         [](CharInput& t) { t.data.abilities = 1u << 7; },
         {"Char_BehaviourPreStep", "Char_RefreshAnimState"}},
        {"taken over",
         [](CharInput& t) { t.c->ctx.contextId = int16_t(CharContextId_BeenTakenOver); },
         {}},
        {"eaten", [](CharInput& t) { t.c->ctx.contextId = int16_t(CharContextId_Eaten); }, {}},
        // A puppet without its link only runs the puppet step (Puppet_Tick,
        // which notes nothing; PuppetWithoutItsLinkCountsItsTimerDown).
        {"puppet", [](CharInput& t) { t.c->ctx.contextId = int16_t(CharContextId_Puppet); }, {}},
        {"puppet with a target but no link",
         [](CharInput& t) {
             t.c->ctx.contextId = int16_t(CharContextId_Puppet);
             t.c->ctx.ctxTarget = t.other;
         },
         {}},
        {"linked puppet",
         [](CharInput& t) {
             t.c->ctx.contextId = int16_t(CharContextId_Puppet);
             t.c->ctx.ctxByte3 = 1;
         },
         full},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The log only grows, so without this a row would be compared with the calls of all the
        // rows before it.
        QoSeamsResetForTests();
        CharControlSeams_ResetForTests();
        type.kindFlags = 0;
        data.abilities = 0;
        data.flagWords[0] = 0;
        c->ctx.contextId = -1;
        c->ctx.ctxTarget = nullptr;
        c->ctx.ctxByte3 = 0;
        c->matrixMode = 0;
        // A coupling is kept on both characters, so both sides have to be cleared; otherwise the
        // rows after the trailer row would still follow a body.
        Link_Clear(c);
        Link_Clear(other);
        k.set(*this);
        Char_ReadInput(c);
        EXPECT_EQ(CharInputControlCalls(), k.calls);
        // The mode is 2 after a normal control part. It stays at the 0 set above when nothing was
        // called, unless the row gives its own value.
        const int32_t mode = k.matrixMode >= 0 ? k.matrixMode : k.calls.size() > 1 ? 2 : 0;
        EXPECT_EQ(c->matrixMode, mode);
    }
}

// The read of a puppet without its link runs the puppet step: its state
// timer counts down by the frame time, and no control runs.
TEST_F(CharInput, PuppetWithoutItsLinkCountsItsTimerDown) {
    const float savedDt = GameFrameTime;
    GameFrameTime = 0.25f;
    c->ctx.contextId = int16_t(CharContextId_Puppet);
    c->ctx.ctxByte3 = 0;
    // The timer starts well above the frame time, so one step leaves 0.75 and does not run out.
    c->ctx.ctxTimer = 1.0f;
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(c->ctx.ctxTimer, 0.75f);
    EXPECT_EQ(QoSeamCalls("Char_ControlRoutine"), 0);
    GameFrameTime = savedDt;
}

TEST_F(CharInput, ReadEndsWithTheVelocityBookkeeping) {
    c->vel = {1.0f, 2.0f, 3.0f};
    c->charFlags |= 0x4;
    Char_ReadInput(c);
    // The old velocity is noted on every read. The wanted velocity is different: it stays 0 at
    // first and takes over the velocity only when the heading is locked, and that same mode drops
    // bit 0x4.
    EXPECT_EQ(c->prevVel.z, 3.0f);
    EXPECT_TRUE(c->charFlags & 0x20000);
    EXPECT_TRUE(c->charFlags & 0x4);
    EXPECT_EQ(c->wantedVel.z, 0.0f);
    c->modeFlags = kModeFlagHeadingLocked;
    Char_ReadInput(c);
    EXPECT_FALSE(c->charFlags & 0x4);
    EXPECT_EQ(c->wantedVel.z, 3.0f);
}

TEST_F(CharInput, StepTimerAndDoomedTimer) {
    c->stepTimer = 5.0f;
    // On a first frame the step timer is set back to 0 whatever it held; from the next read on it
    // gathers the frame time.
    c->firstFrame = 1;
    Char_ReadInput(c);
    EXPECT_EQ(c->stepTimer, 0.0f);
    c->firstFrame = 0;
    c->ctx.contextId = int16_t(CharContextId_Doomed);
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(c->stepTimer, kInDt);
    // This context's timer counts up from 0, unlike the puppet's, which counts down.
    EXPECT_FLOAT_EQ(c->ctx.ctxTimer, kInDt);
}

TEST_F(CharInput, DebugLiftRaisesAPlayerHoldingJump) {
    Player(0);
    CharInput_Rules.debugLift = 1;
    c->pos = {0.0f, 1.0f, 0.0f};
    c->vel = {0.0f, -3.0f, 0.0f};
    // The lift has to undo the fall as well: it raises the character by 1.5 a second, 0.15 in this
    // frame, clears the downward speed and the ground contact, and leaves the Slide context.
    c->onGround = 1;
    in.held = kPadInputJump;
    c->ctx.contextId = int16_t(CharContextId_Slide);
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(c->pos.y, 1.0f + 1.5f * kInDt);
    EXPECT_EQ(c->vel.y, 0.0f);
    EXPECT_EQ(c->onGround, 0);
    EXPECT_EQ(c->ctx.contextId, -1);
    // Not without the button, nor with a page open.
    in.held = 0;
    // The height is still that of the first lift, which shows that neither of the last two reads
    // added to it. The page matters even with the button held.
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(c->pos.y, 1.0f + 1.5f * kInDt);
    in.held = kPadInputJump;
    CharInputOpenPage(3);
    Char_ReadInput(c);
    EXPECT_FLOAT_EQ(c->pos.y, 1.0f + 1.5f * kInDt);
}

// ---- Path movement -------------------------------------------------------------------------

TEST_F(CharInput, NegativePathStepTurnsHalfWayAndMirrorsPitch) {
    // The path climbs at 45 degrees, so it has a pitch to mirror, and 5 units along it lie at z =
    // 5 / sqrt(2), about 3.54. The position checks below compare with that.
    QoVec points[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 10.0f}};
    PointPath path{2, sizeof(QoVec), points};
    PathFollower f{};
    CharInput_Rules.turnRate = 1000.0f;  // snap
    CharInput_Rules.pathRate = 1000.0f;
    struct Result {
        uint16_t target, heading, pitch;
        QoVec pos;
    };
    // Both runs start from the same place, headings and pitch, so they differ only in the sign of
    // the speed. The odd 0x1111 shows that the angles are really written.
    auto run = [&](float speed) {
        PathFollowerInit(&f, &path, 5.0f, 0);
        c->pathFollower = &f;
        c->walkSpeedOverride = speed;
        c->heading = c->heading2 = c->pitch = 0x1111;
        c->pos = f.position;
        Char_MoveAlongPath(c);
        return Result{c->targetHeading, c->heading, c->pitch, c->pos};
    };
    const Result forward = run(1.0f);
    const Result back = run(-1.0f);
    EXPECT_EQ(forward.heading, forward.target);
    // Going back turns the character half way round so that it faces where it goes. Seen from
    // there the slope is the other way, so the pitch changes sign; the casts wrap both sums to 16
    // bits.
    EXPECT_EQ(back.target, uint16_t(forward.target + 0x8000));
    EXPECT_EQ(back.heading, back.target);
    EXPECT_NE(forward.pitch, 0);
    EXPECT_EQ(back.pitch, uint16_t(-forward.pitch));
    EXPECT_LT(back.pos.z, 5.0f / 1.41421356f);  // it went back along the path
    EXPECT_GT(forward.pos.z, 5.0f / 1.41421356f);
    // c still holds the second run here. Its velocity is worked out from the distance really
    // covered, so velocity times frame time gives that step back.
    EXPECT_NEAR(c->vel.z * kInDt, back.pos.z - 5.0f / 1.41421356f, 1e-4f);
    EXPECT_EQ(c->matrixMode, 0);
}

TEST_F(CharInput, PathMoveWithoutFollowerOnlyKeepsThePreviousValues) {
    c->pos = {1.0f, 2.0f, 3.0f};
    c->groundY = 0.5f;
    // No follower is set: the previous position and ground height are still updated, and the
    // character stays where it is.
    Char_MoveAlongPath(c);
    EXPECT_EQ(c->prevPos.x, 1.0f);
    EXPECT_EQ(c->prevGroundY, 0.5f);
    EXPECT_EQ(c->pos.x, 1.0f);
}

TEST_F(CharInput, PathLeanAndFallTimer) {
    QoVec points[2] = {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}};  // yaw 0x4000
    PointPath path{2, sizeof(QoVec), points};
    PathFollower f{};
    PathFollowerInit(&f, &path, 1.0f, 0);
    c->pathFollower = &f;
    c->walkSpeedOverride = 1.0f;
    CharInput_Rules.turnRate = 1000.0f;
    data.banking = 0.001f;
    // The fall timer runs down by a frame on the path, from 1.0 to 0.9, but the second call shows
    // that it rests in the Loop context.
    c->fallTime = 1.0f;
    Char_MoveAlongPath(c);
    EXPECT_EQ(c->heading, c->targetHeading);
    EXPECT_NEAR(c->heading, 0x4000, 2);
    // The lean eases (rate 5 over 0.1 s: half way) towards the turn (about
    // 0x4000) x 0.001 / 0.1 = 163.8.
    EXPECT_EQ(c->tilt[0], 81);
    EXPECT_FLOAT_EQ(c->fallTime, 1.0f - kInDt);
    c->ctx.contextId = int16_t(CharContextId_Loop);
    Char_MoveAlongPath(c);
    EXPECT_FLOAT_EQ(c->fallTime, 1.0f - kInDt);
}

TEST_F(CharInput, PathSideSlideLeanAndGroundFollowing) {
    QoVec alongZ[2] = {{0.0f, 5.0f, 0.0f}, {0.0f, 5.0f, 10.0f}};  // yaw 0
    QoVec alongX[2] = {{0.0f, 5.0f, 0.0f}, {10.0f, 5.0f, 0.0f}};  // yaw 0x4000
    const PointPath paths[2] = {{2, sizeof(QoVec), alongZ}, {2, sizeof(QoVec), alongX}};
    constexpr float kNoFloor = 1e9f;
    struct Case {
        const char* what;
        int32_t path;
        float slide, slideSpeed;  // before
        uint32_t moveFlags3;
        float floor;  // the floor's height under the point; kNoFloor none
        QoVec pos;
        // For an offset of 1 at rest: the speed goes half way to -1, so -0.5, and moves the offset
        // by -0.05 to 0.95. The lean aims at -0.5 x 1000 = -500 and gets half way, -250. A speed
        // of 2 without offset halves to 1, carries the offset to 0.1 and leans to 500.
        float newSlide, newSlideSpeed;
        int16_t tilt;
    };
    // The side-slide speed eases half way (rate 5 over 0.1 s) towards minus
    // the offset; the lean is that speed x the lean scale (1000), eased half
    // way. The character stands 1 above a followed floor, eased half way.
    const Case cases[] = {
        {"no slide", 0, 0.0f, 0.0f, 0, kNoFloor, {0.0f, 5.0f, 1.0f}, 0.0f, 0.0f, 0},
        {"offset eases back", 0, 1.0f, 0.0f, 0, kNoFloor, {0.95f, 5.0f, 1.0f}, 0.95f, -0.5f, -250},
        {"speed carries it", 0, 0.0f, 2.0f, 0, kNoFloor, {0.1f, 5.0f, 1.0f}, 0.1f, 1.0f, 500},
        {"turned by the yaw", 1, 1.0f, 0.0f, 0, kNoFloor, {1.0f, 5.0f, -0.95f}, 0.95f, -0.5f, -250},
        {"ground followed", 0, 0.0f, 0.0f, 0x40000, 2.0f, {0.0f, 4.0f, 1.0f}, 0.0f, 0.0f, 0},
        {"ground out of range", 0, 0.0f, 0.0f, 0x40000, -6.0f, {0.0f, 5.0f, 1.0f}, 0.0f, 0.0f, 0},
        {"ground not followed", 0, 0.0f, 0.0f, 0, 2.0f, {0.0f, 5.0f, 1.0f}, 0.0f, 0.0f, 0},
    };
    CharInput_Rules.turnRate = 1000.0f;  // snap
    CharInput_Rules.pathRate = 1000.0f;
    CharInput_Rules.slideRate = 5.0f;
    CharInput_Rules.leanScale = 1000.0f;
    data.banking = 1e-6f;  // on, with the turn's share negligible
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FakeWorld world;
        // A followed floor at 2 plus the height of 1 aims at 3, and half way from 5 is 4. The
        // floor at -6 lies too far down to be followed, so the character stays at 5.
        if (k.floor != kNoFloor)
            world.floors.push_back({-100.0f, 100.0f, -100.0f, 100.0f, k.floor, 0});
        PathFollower f{};
        PathFollowerInit(&f, &paths[k.path], 1.0f, 0);
        c->pathFollower = &f;
        c->walkSpeedOverride = 0.0f;  // stays at its point on the path
        c->pos = f.position;
        c->height = 1.0f;
        // The heading already points along the path, so no turn takes place that would add to the
        // lean.
        c->heading = c->heading2 = c->targetHeading = k.path == 1 ? 0x4000 : 0;
        c->pitch = 0;
        c->tilt[0] = 0;
        c->sideSlide = {k.slide, 0.0f, 0.0f};
        c->sideSlideSpeed = k.slideSpeed;
        c->moveFlags3 = k.moveFlags3;
        Char_MoveAlongPath(c);
        EXPECT_NEAR(c->pos.x, k.pos.x, 1e-3f);
        EXPECT_NEAR(c->pos.y, k.pos.y, 1e-3f);
        EXPECT_NEAR(c->pos.z, k.pos.z, 1e-3f);
        EXPECT_FLOAT_EQ(c->sideSlide.x, k.newSlide);
        EXPECT_FLOAT_EQ(c->sideSlideSpeed, k.newSlideSpeed);
        EXPECT_NEAR(c->tilt[0], k.tilt, 1);
        // The floor is probed once when the follow bit is set, even if it turns out to be out of
        // range, and not at all otherwise.
        EXPECT_EQ(world.probes.size(), k.moveFlags3 ? 1u : 0u);
    }
}

// ---- Keeping on screen ----------------------------------------------------------------------

struct KeepOnScreen : CharInput {
    void SetUp() override {
        CharInput::SetUp();
        // The rule needs a second controlled player, so both characters become players and take
        // the first two slots.
        for (GameObject* g : {c, other})
            g->charFlags |= kCharFlagPlayerControlled;
        c->playerIndex = 0;
        other->playerIndex = 1;
        PlayerCharacters[0] = c;
        PlayerCharacters[1] = other;
        c->moveFlags2 = 1u << 24;
        c->radius = 0.5f;
        // 0.2 from the left edge is less than the radius of 0.5, and the velocity points further
        // out. The character is thus pushed by default, and a row that expects no push changes
        // just the condition it is about.
        c->centre = {0.2f, 1.0f, 2.0f};
        c->vel = {-3.0f, 0.0f, 1.0f};
        GameCam_Main.mode = 1;
        ScreenBox& box = GameCam_ScreenBox;
        box = ScreenBox{};
        // A plane is a normal pointing into the view and a distance; a point is inside when normal
        // times point is at least the distance. Left means x >= 0, right -x >= -10 and so x <= 10,
        // far z <= 4 and top y <= 10.
        box.planes[kScreenPlaneNear] = {{0.0f, 0.0f, 1.0f}, 0.0f};
        box.planes[kScreenPlaneLeft] = {{1.0f, 0.0f, 0.0f}, 0.0f};
        box.planes[kScreenPlaneRight] = {{-1.0f, 0.0f, 0.0f}, -10.0f};
        box.planes[kScreenPlaneFar] = {{0.0f, 0.0f, -1.0f}, -4.0f};
        box.planes[kScreenPlaneTop] = {{0.0f, -1.0f, 0.0f}, -10.0f};
        // One bit for each of the five planes set above. A plane without its bit is passed over,
        // as the row that clears them shows.
        box.valid = 0x1F;
    }
    void TearDown() override {
        // The box is cleared here as well, so that its planes do not stay behind in the global for
        // other tests.
        GameCam_ScreenBox = ScreenBox{};
        CharInput::TearDown();
    }
};

TEST_F(KeepOnScreen, PushesBackFromTheEdges) {
    struct Case {
        const char* what;
        void (*set)(KeepOnScreen&);
        bool pushed;
        // The part of the velocity that runs into the plane is removed and a push along the normal
        // is added, while motion along the plane stays. At the left edge (-3, 1) becomes (0 + 4,
        // 1), and at the near plane (1, -2) becomes (1, 0 + 4).
        float x, z;  // the forced move
    };
    // Left edge: x -3 is clipped away and the run speed added along the normal.
    const Case cases[] = {
        {"left edge within the radius", [](KeepOnScreen&) {}, true, kInRun, 1.0f},
        {"inside by more than the radius", [](KeepOnScreen& t) { t.c->centre.x = 0.6f; }, false,
         0.0f, 0.0f},
        {"near plane has no radius",
         [](KeepOnScreen& t) {
             t.c->centre = {5.0f, 1.0f, -0.1f};
             t.c->vel = {1.0f, 0.0f, -2.0f};
         },
         true, 1.0f, kInRun},
        {"near plane just inside",
         [](KeepOnScreen& t) {
             // 0.1 from the near plane is well within the radius of 0.5 and yet there is no push:
             // this plane counts from the centre alone.
             t.c->centre = {5.0f, 1.0f, 0.1f};
         },
         false, 0.0f, 0.0f},
        {"stick held against the edge",
         [](KeepOnScreen& t) {
             // A player who steers into the edge is left alone; the next row steers the other way
             // and is pushed as usual.
             t.in.stickMag = 1.0f;
             t.in.stickAngle = 0xC000;  // world -x with the camera's yaw 0
         },
         false, 0.0f, 0.0f},
        {"stick held away from the edge",
         [](KeepOnScreen& t) {
             t.in.stickMag = 1.0f;
             t.in.stickAngle = 0x4000;
         },
         true, kInRun, 1.0f},
        {"far plane off by the sides-only rule",
         [](KeepOnScreen& t) {
             // 4.5 lies beyond the far plane at 4, but the rule that is on by default lets only
             // the sides push. Three things in the next rows bring the far plane back: switching
             // the rule off, a view turned by more than 0x2000, and a vehicle level, which pushes
             // at walk speed.
             t.c->centre = {5.0f, 1.0f, 4.5f};
         },
         false, 0.0f, 0.0f},
        {"far plane without the rule",
         [](KeepOnScreen& t) {
             t.c->centre = {5.0f, 1.0f, 4.5f};
             GameRules.keepOnScreenSidesOnly = 0;
         },
         true, -3.0f, -kInRun},
        {"far plane with the view turned",
         [](KeepOnScreen& t) {
             t.c->centre = {5.0f, 1.0f, 4.5f};
             GameCam_ScreenBox.viewYaw = 0x2001;
         },
         true, -3.0f, -kInRun},
        {"far plane in a vehicle level walks",
         [](KeepOnScreen& t) {
             t.c->centre = {5.0f, 1.0f, 4.5f};
             Cheats_VehicleArea = 1;
         },
         true, -3.0f, -kInWalk},
        {"plane not built", [](KeepOnScreen&) { GameCam_ScreenBox.valid = 0; }, false, 0.0f, 0.0f},
        {"split view", [](KeepOnScreen&) { CharViews_SplitSetActive = 1; }, false, 0.0f, 0.0f},
        {"camera mode 2", [](KeepOnScreen&) { GameCam_Main.mode = 2; }, false, 0.0f, 0.0f},
        {"no camera mode", [](KeepOnScreen&) { GameCam_Main.mode = CAM_NONE; }, false, 0.0f, 0.0f},
        {"moveFlags4 0x4", [](KeepOnScreen& t) { t.c->moveFlags4 = 0x4; }, false, 0.0f, 0.0f},
        {"without bit 24", [](KeepOnScreen& t) { t.c->moveFlags2 = 0; }, false, 0.0f, 0.0f},
        {"alone", [](KeepOnScreen&) { PlayerCharacters[1] = nullptr; }, false, 0.0f, 0.0f},
        {"other doomed",
         [](KeepOnScreen& t) { t.other->ctx.contextId = int16_t(CharContextId_Doomed); }, false,
         0.0f, 0.0f},
        {"other not controlled",
         [](KeepOnScreen& t) { t.other->charFlags &= ~kCharFlagPlayerControlled; }, false, 0.0f,
         0.0f},
        {"other not controlled in a vehicle level",
         [](KeepOnScreen& t) {
             // A partner that is not controlled normally ends the rule, but not in a vehicle
             // level; the push is then 2, the walk speed, instead of 4.
             t.other->charFlags &= ~kCharFlagPlayerControlled;
             Cheats_VehicleArea = 1;
         },
         true, kInWalk, 1.0f},
        {"grappling", [](KeepOnScreen& t) { t.c->ctx.contextId = int16_t(CharContextId_Grapple); },
         false, 0.0f, 0.0f},
        {"page open", [](KeepOnScreen&) { CharInputOpenPage(1); }, false, 0.0f, 0.0f},
        {"cutscene", [](KeepOnScreen&) { Cutscene_Running = 1; }, false, 0.0f, 0.0f},
        {"not controlled", [](KeepOnScreen& t) { t.c->charFlags &= ~kCharFlagPlayerControlled; },
         false, 0.0f, 0.0f},
        {"carried by a technician player",
         [](KeepOnScreen& t) {
             // The character has no player of its own here and sits in a later slot, with the only
             // controlled player holding it as the target of the Techno context. That link is what
             // lets the rule apply to it.
             t.c->charFlags &= ~kCharFlagPlayerControlled;
             t.other->ctx.contextId = int16_t(CharContextId_Techno);
             t.other->ctx.ctxTarget = t.c;
             PlayerCharacters[2] = t.c;
             PlayerCharacters[0] = t.other;
             PlayerCharacters[1] = nullptr;
             Cheats_VehicleArea = 1;
         },
         true, kInWalk, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharInputResetAll();
        CharContextIds_SetAll();
        SetUp();
        // The nines mark what is not written: all three stay without a push, and the height stays
        // even with one, since the push acts on x and z only.
        c->forcedMove = {9.0f, 9.0f, 9.0f};
        c->pushedTime = 7.0f;
        k.set(*this);
        Char_KeepOnScreen(c);
        if (k.pushed) {
            EXPECT_FLOAT_EQ(c->forcedMove.x, k.x);
            EXPECT_FLOAT_EQ(c->forcedMove.z, k.z);
            // The earlier 7 is not added to. A push sets the time to this frame's 0.1, and a frame
            // without one sets it to 0.
            EXPECT_FLOAT_EQ(c->pushedTime, kInDt);
        } else {
            EXPECT_EQ(c->forcedMove.x, 9.0f);
            EXPECT_EQ(c->pushedTime, 0.0f);
        }
        EXPECT_EQ(c->forcedMove.y, 9.0f);
    }
}

// ---- Queries ---------------------------------------------------------------------------------

TEST_F(CharInput, StickPointsBackPastAQuarterTurn) {
    const QoVec aim{};
    struct Case {
        // The stick's direction in the world is stick plus view yaw, and the answer is 1 when it
        // lies more than a quarter turn from the heading. Exactly 0x4000 is not yet back, 0x4001
        // is; with a yaw of 0x2000 a stick of 0x2001 adds up to the same 0x4001.
        int32_t viewYaw;
        uint16_t stick, heading;
        int32_t back;
    };
    const Case cases[] = {
        {0, 0x4000, 0, 0},      {0, 0x4001, 0, 1},      {0, 0xC000, 0, 0},
        {0, 0xBFFF, 0, 1},      {0, 0x8000, 0, 1},      {0, 0x0000, 0, 0},
        {0x2000, 0x2001, 0, 1}, {0x2000, 0x2000, 0, 0}, {0, 0x1000, 0xD000, 0},
        {0, 0x1000, 0xCFFF, 1},
    };
    in.facePoint = &aim;
    in.stickMag = 1.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.viewYaw << " " << k.stick << " " << k.heading);
        GameCam_Main.yaw = k.viewYaw;
        in.stickAngle = k.stick;
        c->heading = k.heading;
        EXPECT_EQ(Char_StickPointsBack(c), k.back);
    }
    // A stick straight back would answer 1, so each 0 below comes from what is taken away: the
    // speed, the point to face or the whole record.
    in.stickAngle = 0x8000;
    in.stickMag = 0.0f;
    EXPECT_EQ(Char_StickPointsBack(c), 0);
    in.stickMag = 1.0f;
    in.facePoint = nullptr;
    EXPECT_EQ(Char_StickPointsBack(c), 0);
    c->input = nullptr;
    EXPECT_EQ(Char_StickPointsBack(c), 0);
}

TEST_F(CharInput, TypeFlag17IsBit17OfFlagWord1) {
    data.flagWords[0] = 1u << 17;
    EXPECT_EQ(Char_TypeFlag17(c), 1);
    // Every other bit is set, so a test of a neighbouring bit or of the whole word would answer 1
    // here.
    data.flagWords[0] = ~(1u << 17);
    EXPECT_EQ(Char_TypeFlag17(c), 0);
    c->type = nullptr;
    EXPECT_EQ(Char_TypeFlag17(c), 0);
    EXPECT_EQ(Char_TypeFlag17(nullptr), 0);
}

}  // namespace
