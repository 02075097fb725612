/*
 * Exercises the boomerang aim from startup to release: carving the records, entering the aim,
 * steering the cursor, drawing its markers and trail, and leaving the aim for the ground or the
 * grapple. The fixture supplies one character that meets the aim's conditions, and Frame runs a
 * single update and returns the messages it drew. Records, types, messages and context ids are
 * globals, so tests with case tables tear the fixture down and set it up again between cases. The
 * remaining tests cover marker colours, forgetting objects and the models of a type.
 */
#include "game/characters/Boomerang.h"

#include <gtest/gtest.h>

#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/hud/GameMessages.h"
#include "game/levels/CharLists.h"
#include "game/maths/gamemarkers.h"

#include <cmath>
#include <string>
#include <vector>

namespace boomerang_test {

using namespace charleap_test;

// These three bits live in different words: this one in the type's abilities, kAimingFlag in the
// character's actionFlags and kBusy in its followFlags.
constexpr uint32_t kBoomerangFlag = 0x20000000;
constexpr uint32_t kAimingFlag = 0x20000;
constexpr uint32_t kBusy = 0x2000000;

// A copy of one drawn message. The text is held as a string because the message table's memory is
// cleared and carved again on the next Frame.
struct Drawn {
    float x, y;
    int32_t alpha;
    std::string text;
    uint8_t red, green, blue;
};

// Owns the memory behind the global record and message tables, so both vectors must outlive the
// calls that use those tables. SetUp leaves the character ready to aim; a test takes away one
// condition at a time.
class BoomerangTest : public CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        // The extra 64 bytes leave room for aligning the cursor before the records are carved.
        pool.assign(kBoomerangBlockBytes + sizeof(BoomerangRecord) * kBoomerangRecords + 64, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(pool.data());
        uintptr_t end = cursor + pool.size();
        BoomerangSys_Init(Boomerang_GameTypes, &cursor, &end);
        ASSERT_NE(Boomerang_Records, nullptr);
        data.boomerang = Boomerang_FindType("spell");
        data.abilities |= kBoomerangFlag;
        // Any record but the first will do; using number 3 means a mix-up with the start of the
        // table would show.
        ch.boomerangRecord = &Boomerang_Records[3];
        // From here on the fields satisfy the start conditions: a frame since the last event,
        // posed, on screen and in front of the camera. The hold test breaks several of them one by
        // one.
        ch.framesSinceEvent = 1;
        ch.areaFlags = 0x80;
        ch.onScreen = 1;
        ch.screenPos = {0.1f, -0.2f, 0.5f};
        MarkerPulse = {0.0f, 0.5f};  // the pulse factor 0.8
        ResetMessages();
    }
    // Tests also call this themselves, followed by SetUp, so it has to leave the globals ready for
    // a fresh start.
    void TearDown() override {
        GameMessagesResetForTests();
        BoomerangResetForTests();
        Builder_CameraRecord = BuilderCameraRecord{};
        CharLeapFixture::TearDown();
    }
    // Clears the message memory and carves the table anew, so that afterwards only messages added
    // by the next update are active.
    void ResetMessages() {
        GameMessagesResetForTests();
        messages.assign(sizeof(GameMessage) * (kGameMessageSlots + 1) + 64, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(messages.data());
        uintptr_t end = cursor + messages.size();
        GameMessages_InitPerm(&cursor, &end);
    }
    // The messages one update draws, in the order they were added.
    std::vector<Drawn> Frame(bool held, float stickX = 0.0f) {
        ResetMessages();
        pad.held = held ? uint32_t(kCharActionButton) : 0u;
        pad.stickX = stickX;
        // Cleared before the update so that a kBusy bit seen afterwards was set by this very
        // update.
        ch.followFlags = 0;
        Boomerang_Update(&ch);
        std::vector<Drawn> out;
        // The table was empty before the update, so slot order is also the order in which messages
        // were added.
        for (int32_t i = 0; i < kGameMessageSlots; ++i) {
            const GameMessage& m = GameMessages_Table[i];
            // A message may point at its text instead of holding a copy; the pointer wins when it
            // is set.
            if (m.active)
                out.push_back({m.startPosition.x, m.startPosition.y, m.baseAlpha,
                               m.textReference ? m.textReference : m.text, m.red, m.green, m.blue});
        }
        return out;
    }
    // Needs a non-null boomerangRecord; tests that remove the record must not call it.
    BoomerangRecord& Rec() { return *static_cast<BoomerangRecord*>(ch.boomerangRecord); }

    std::vector<uint8_t> pool;
    std::vector<uint8_t> messages;
};

// Runs the startup once with enough memory and once without. The short run must leave the cursor
// where it was and the record table null, yet still store the types.
TEST_F(BoomerangTest, StartupCarvesZeroedRecordsOnlyWhenTheyFit) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(pool.data());
    const uintptr_t records = reinterpret_cast<uintptr_t>(Boomerang_Records);
    EXPECT_EQ(records % 16, 0u);
    EXPECT_GE(records, base + kBoomerangBlockBytes);
    EXPECT_EQ(Boomerang_Records[31].thrower, nullptr);

    // 100 bytes past the block are far too few for all the records.
    std::vector<uint8_t> small(kBoomerangBlockBytes + 100);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(small.data());
    const uintptr_t before = cursor;
    uintptr_t end = cursor + small.size();
    BoomerangSys_Init(Boomerang_GameTypes, &cursor, &end);
    EXPECT_EQ(Boomerang_Records, nullptr);
    EXPECT_EQ(cursor, before);
    // Type names are matched without regard to case: "spell", "Spell" and "SPELL" find the same
    // type.
    EXPECT_NE(Boomerang_FindType("SPELL"), nullptr) << "the types are stored all the same";

    const BoomerangType* spell = Boomerang_FindType("Spell");
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->modelIndex, 14);
    EXPECT_EQ(spell->glowModelIndex, 26);
    EXPECT_STREQ(spell->markerText, "(  )");
    EXPECT_EQ(Boomerang_FindType("wood"), nullptr);
    EXPECT_EQ(Boomerang_FindType(nullptr), nullptr);
}

TEST_F(BoomerangTest, AimStartsOnlyWithTheStateTheTypeAndARecord) {
    // The state is kept as a pointer to the context id, not as its value, because the ids are
    // variables that some arrangements set to -1.
    struct Case {
        const char* what;
        void (*arrange)(GameObject& c, CharTypeData& d);
        int32_t expected;
        int32_t* state;  // the state it enters
    };
    static const Case cases[] = {
        {"every condition", [](GameObject&, CharTypeData&) {}, 1, &CharContextId_Boomerang},
        {"on a grapple",
         [](GameObject& c, CharTypeData&) { c.ctx.contextId = int16_t(CharContextId_Grapple); }, 1,
         &CharContextId_GrappleBoomerang},
        {"on a grapple without the grapple aim",
         [](GameObject& c, CharTypeData&) {
             c.ctx.contextId = int16_t(CharContextId_Grapple);
             CharContextId_GrappleBoomerang = -1;
         },
         0, nullptr},
        {"no aiming state", [](GameObject&, CharTypeData&) { CharContextId_Boomerang = -1; }, 0,
         nullptr},
        {"no boomerang type", [](GameObject&, CharTypeData& d) { d.boomerang = nullptr; }, 0,
         nullptr},
        {"no boomerang flag", [](GameObject&, CharTypeData& d) { d.abilities &= ~kBoomerangFlag; },
         0, nullptr},
        {"no record", [](GameObject& c, CharTypeData&) { c.boomerangRecord = nullptr; }, 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Arrangements change global ids and the type's data, so each case starts from a new
        // fixture. The extra pair stays balanced with the SetUp and TearDown that gtest runs
        // itself.
        TearDown();
        SetUp();
        // The record is made dirty on purpose: a successful start has to clear both the flag and
        // the old trail.
        Rec().flag = 1;
        Rec().trail[5] = {0.5f, 0.5f, 1.0f};
        c.arrange(ch, data);
        const int16_t before = ch.ctx.contextId;
        EXPECT_EQ(Boomerang_StartAim(&ch), c.expected);
        if (c.state) {
            EXPECT_EQ(ch.ctx.contextId, *c.state);
            EXPECT_TRUE(ch.actionFlags & kAimingFlag);
            EXPECT_EQ(Rec().thrower, &ch);
            EXPECT_EQ(Rec().type, data.boomerang);
            EXPECT_EQ(Rec().flag, 0);
            EXPECT_FLOAT_EQ(Rec().cursor.x, 0.1f) << "the cursor starts at the character";
            EXPECT_FLOAT_EQ(Rec().cursor.y, -0.2f);
            // The depth is set to 1 and not copied; the character's own is 0.5.
            EXPECT_FLOAT_EQ(Rec().cursor.z, 1.0f);
            EXPECT_EQ(Rec().trail[5].x, 0.0f);
        } else {
            EXPECT_EQ(ch.ctx.contextId, before) << "the state stands";
            if (ch.boomerangRecord) {
                // The start was refused before the record was touched.
                EXPECT_EQ(Rec().type, nullptr);
            }
        }
    }
}

// Aiming starts in the frame the hold time reaches 0.25 s, from a holding
// state, for a player on the ground and on screen.
TEST_F(BoomerangTest, AHoldOfAQuarterSecondStartsTheAimInThatFrameOnly) {
    struct Case {
        const char* what;
        float hold;
        void (*arrange)(GameObject& c, CharTypeData& d);
        bool starts;
    };
    // The hold time counts only within one frame of crossing 0.25 s. With a frame of 1/30 s, 0.267
    // s still starts the aim and 0.30 s does not, so a button held on does not start it again and
    // again. The other rows hold the time at 0.25 s and change one condition.
    static const Case cases[] = {
        {"0.24 s", 0.24f, nullptr, false},
        {"reaches 0.25 s", 0.25f, nullptr, true},
        {"reached it this frame", 0.25f + kDt * 0.5f, nullptr, true},
        {"reached it a frame ago", 0.25f + kDt * 1.5f, nullptr, false},
        {"builder editing", 0.25f,
         [](GameObject&, CharTypeData&) { Builder_CameraRecord.mode = 1; }, false},
        {"builder in another mode", 0.25f,
         [](GameObject&, CharTypeData&) { Builder_CameraRecord.mode = 2; }, true},
        {"an AI", 0.25f,
         [](GameObject& c, CharTypeData&) { c.charFlags &= ~kCharFlagPlayerControlled; }, false},
        {"in the air", 0.25f, [](GameObject& c, CharTypeData&) { c.onGround = 0; }, false},
        {"behind the camera", 0.25f, [](GameObject& c, CharTypeData&) { c.screenPos.z = 0.0f; },
         false},
        {"not posed", 0.25f, [](GameObject& c, CharTypeData&) { c.areaFlags = 0; }, false},
        {"no frame since its event", 0.25f,
         [](GameObject& c, CharTypeData&) { c.framesSinceEvent = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ch.whipHoldTimeAlt = c.hold;
        // The first rows have no arrangement, so the pointer may be null.
        if (c.arrange)
            c.arrange(ch, data);
        Frame(true);
        EXPECT_EQ(InCtx(CharContextId_Boomerang), c.starts);
        EXPECT_EQ((ch.followFlags & kBusy) != 0, c.starts);
    }
}

// Letting go does not end the aim at once. Three held frames bring the timer to 0.1 s, and seven
// released frames follow: six bring it to 0.3 s and the seventh ends the aim.
TEST_F(BoomerangTest, ReleasingEarlyKeepsTheAimUntilAFullPointThreeSeconds) {
    ASSERT_EQ(Boomerang_StartAim(&ch), 1);
    int32_t frames = 0;
    Frame(true);
    Frame(true);
    Frame(true);  // 0.1 s
    while (InCtx(CharContextId_Boomerang) && frames < 30) {
        Frame(false);
        ++frames;
        EXPECT_TRUE(ch.followFlags & kBusy);
    }
    // Frames run while the timer is below 0.3 s; the next one ends the aim.
    EXPECT_FLOAT_EQ(ch.ctx.contextId, -1);
    // Half a frame of tolerance admits only the one whole number of frames.
    EXPECT_NEAR(frames * kDt, 0.3f - 3 * kDt + kDt, 0.5f * kDt);
}

// The record is taken away after the aim has begun. The update must draw nothing but still run the
// timer, or the character would be stuck in the aim.
TEST_F(BoomerangTest, AnAimWithoutARecordStillEndsOnRelease) {
    ASSERT_EQ(Boomerang_StartAim(&ch), 1);
    ch.boomerangRecord = nullptr;
    for (int32_t i = 0; i < 30 && InCtx(CharContextId_Boomerang); ++i)
        EXPECT_TRUE(Frame(false).empty()) << "nothing to draw";
    EXPECT_FALSE(InCtx(CharContextId_Boomerang));
}

// An aim begun on the grapple uses its own context, and that context decides where the release
// leads. The stick is pushed over throughout to show that steering does not change the way back.
TEST_F(BoomerangTest, FromTheGrappleTheAimGoesBackToTheGrapple) {
    ch.ctx.contextId = int16_t(CharContextId_Grapple);
    ASSERT_EQ(Boomerang_StartAim(&ch), 1);
    ASSERT_TRUE(InCtx(CharContextId_GrappleBoomerang));
    for (int32_t i = 0; i < 20 && InCtx(CharContextId_GrappleBoomerang); ++i)
        Frame(false, 1.0f);
    EXPECT_TRUE(InCtx(CharContextId_Grapple));
    EXPECT_FALSE(ch.actionFlags & 0x200u);
}

// Until the stick is used, the cursor is put back on the character's screen position each frame,
// so it follows the walk and gathers no trail points.
TEST_F(BoomerangTest, WithoutTheStickTheCursorStaysOnTheCharacterAndNoTrailIsDrawn) {
    ASSERT_EQ(Boomerang_StartAim(&ch), 1);
    for (int32_t i = 0; i < 20; ++i) {
        ch.screenPos.x = 0.01f * float(i);  // the character walks across
        const std::vector<Drawn> drawn = Frame(true);
        ASSERT_EQ(drawn.size(), 1u) << i;
        EXPECT_FLOAT_EQ(drawn[0].x, ch.screenPos.x);
        EXPECT_FLOAT_EQ(drawn[0].y, ch.screenPos.y);
        EXPECT_EQ(drawn[0].text, "(  )");
        EXPECT_EQ(drawn[0].green, 255);
        EXPECT_EQ(Rec().trailCount, 0);
    }
    // The cursor's alpha ramps in over 0.25 s: min(4 t, 1) x 0.8 x 128.
    EXPECT_EQ(Frame(true)[0].alpha, int32_t(0.8f * 128.0f));
}

// The first half steers hard to the right until the cursor is stopped at 0.85; the second steers
// gently so that the trail points stay apart and their fading can be measured.
TEST_F(BoomerangTest, TheSteeredCursorStopsAtTheEdgeAndItsTrailFadesByPoint) {
    ASSERT_EQ(Boomerang_StartAim(&ch), 1);
    std::vector<Drawn> drawn;
    float lastX = Rec().cursor.x;
    // Ninety frames are three seconds, enough to reach the edge and then fill the whole trail with
    // that one position.
    for (int32_t i = 0; i < 90; ++i) {
        drawn = Frame(true, 1.0f);
        EXPECT_GE(Rec().cursor.x, lastX);
        EXPECT_LE(Rec().cursor.x, 0.85f);
        EXPECT_LE(Rec().trailCount, kBoomerangTrail);
        EXPECT_LE(drawn.size(), size_t(kBoomerangTrail)) << "at most 7 trail points and the cursor";
        lastX = Rec().cursor.x;
    }
    EXPECT_FLOAT_EQ(Rec().cursor.x, 0.85f);
    EXPECT_EQ(Rec().velocity.x, 0.0f) << "a clamped axis stops";
    EXPECT_EQ(Rec().trailCount, kBoomerangTrail);
    // At the edge every trail point is the same: only the cursor is drawn.
    EXPECT_EQ(drawn.size(), 1u);

    // While it moves, each older point is drawn with 0.75^2 of the next
    // newer one's alpha: 0.75^(2 i) x 0.8 x 128 for point i.
    TearDown();
    SetUp();
    // Starting far left with a weak stick keeps the cursor away from the edge for all 15 frames;
    // at the edge equal points would be dropped from the drawing.
    ch.screenPos = {-0.8f, 0.0f, 0.5f};
    ASSERT_EQ(Boomerang_StartAim(&ch), 1);
    for (int32_t i = 0; i < 15; ++i)
        drawn = Frame(true, 0.2f);
    ASSERT_EQ(Rec().trailCount, kBoomerangTrail);
    ASSERT_EQ(drawn.size(), size_t(kBoomerangTrail));
    // The messages run from the oldest point down to point 1, and the last one is the cursor.
    // Point 1 has alpha 0.5625 x 102.4, cut to 57, and point 2 has 0.3164 x 102.4, cut to 32.
    for (int32_t k = 0; k + 1 < kBoomerangTrail; ++k) {
        const int32_t i = kBoomerangTrail - 1 - k;  // oldest first
        EXPECT_EQ(drawn[size_t(k)].alpha, int32_t(std::pow(0.75f, 2.0f * float(i)) * 0.8f * 128.0f))
            << i;
        EXPECT_FLOAT_EQ(drawn[size_t(k)].x, Rec().trail[i].x);
    }
    EXPECT_FLOAT_EQ(drawn.back().x, Rec().cursor.x);
}

TEST_F(BoomerangTest, MarkersTakeTheBoomerangColourElseThePlayersElseWhite) {
    // Red is in the second-lowest byte, green in the next and blue in the top one, so 0x30201000
    // reads as 0x10, 0x20, 0x30. The lowest byte is not part of the result.
    PlayerColours[0] = 0x30201000u;
    PlayerColours[1] = 0x60504000u;
    struct Case {
        const char* what;
        bool boomerang;
        int32_t slot;  // -1 none
        uint8_t rgb[3];
        const char* text;
    };
    // A boomerang type wins even when the character also has a player slot. Only slots 0 and 1
    // have colours of their own; slot 2 falls back to white.
    const Case cases[] = {
        {"boomerang", true, 0, {0, 255, 255}, "(  )"},
        {"player 1", false, 0, {0x10, 0x20, 0x30}, "[    ]"},
        {"player 2", false, 1, {0x40, 0x50, 0x60}, "[    ]"},
        {"slot 2", false, 2, {255, 255, 255}, "[    ]"},
        {"no slot", false, -1, {255, 255, 255}, "[    ]"},
    };
    for (const Case& c : cases) {
        data.boomerang = c.boomerang ? Boomerang_FindType("spell") : nullptr;
        // The slot is found by looking for the character in PlayerCharacters, so the entry left by
        // the case before must go first.
        for (GameObject*& p : PlayerCharacters)
            p = nullptr;
        if (c.slot >= 0)
            PlayerCharacters[c.slot] = &ch;
        uint8_t rgb[3] = {};
        const char* text = nullptr;
        Char_MarkerColour(&ch, &rgb[0], &rgb[1], &rgb[2], &text);
        EXPECT_EQ(rgb[0], c.rgb[0]) << c.what;
        EXPECT_EQ(rgb[1], c.rgb[1]) << c.what;
        EXPECT_EQ(rgb[2], c.rgb[2]) << c.what;
        EXPECT_STREQ(text, c.text) << c.what;
        Char_MarkerColour(&ch, &rgb[0], &rgb[1], &rgb[2], nullptr);  // no text wanted
    }
}

// An object can be known to a record as its thrower or as a target, and the two are treated
// differently. The thrower's record is cleared entirely, even of its other targets; elsewhere only
// the matching targets are taken out.
TEST_F(BoomerangTest, RecordsForgetObjectsThatGoAway) {
    GameObject other = {};
    BoomerangRecord& mine = Boomerang_Records[0];
    BoomerangRecord& theirs = Boomerang_Records[1];
    mine.thrower = &ch;
    mine.type = data.boomerang;
    mine.flying = 1;
    mine.trailCount = 4;
    mine.targetCount = 2;
    mine.targets[0].object = &other;
    mine.targets[1].object = &ch;
    theirs.thrower = &other;
    theirs.targetCount = 3;
    theirs.targets[0].object = &ch;
    theirs.targets[1].object = &other;
    theirs.targets[2].object = &ch;
    theirs.flag = 1;

    Boomerang_ForgetObject(&ch);
    EXPECT_EQ(mine.thrower, nullptr);
    EXPECT_EQ(mine.type, nullptr);
    EXPECT_EQ(mine.flying, 0);
    EXPECT_EQ(mine.trailCount, 0);
    EXPECT_EQ(mine.targetCount, 0);
    EXPECT_EQ(theirs.thrower, &other);
    ASSERT_EQ(theirs.targetCount, 1);
    // Entries 0 and 2 are removed and the survivor moves down from 1 to 0, so the list stays
    // without gaps.
    EXPECT_EQ(theirs.targets[0].object, &other);

    ch.boomerangRecord = &theirs;
    // The record whose flag is 1 gives 0, the one just cleared gives 1, and having no record gives
    // 0.
    EXPECT_EQ(Boomerang_HasRecordFlag(&ch), 0);
    ch.boomerangRecord = &mine;
    EXPECT_EQ(Boomerang_HasRecordFlag(&ch), 1);
    ch.boomerangRecord = nullptr;
    EXPECT_EQ(Boomerang_HasRecordFlag(&ch), 0);

    Boomerang_ClearAll();
    EXPECT_EQ(theirs.thrower, nullptr);
    EXPECT_EQ(theirs.flag, 0);
}

TEST_F(BoomerangTest, TypeModelsComeFromTheTypesBoomerang) {
    // The global list now points at the fixture's own types, so it has to be emptied again before
    // the test ends.
    CharList_Set(types, 1);
    int16_t model = 7, glow = 7;
    // Both start at 7 to show that a failed lookup leaves the caller's values alone. That holds
    // for index -1, for index 5 in a list of one, and for a type without a boomerang.
    CharType_BoomerangModels(-1, &model, &glow);
    EXPECT_EQ(model, 7);
    CharType_BoomerangModels(0, &model, &glow);
    EXPECT_EQ(model, 14);
    EXPECT_EQ(glow, 26);
    data.boomerang = nullptr;
    model = glow = 7;
    CharType_BoomerangModels(0, &model, &glow);
    CharType_BoomerangModels(5, &model, &glow);
    EXPECT_EQ(model, 7);
    CharList_Set(nullptr, 0);
}

}  // namespace boomerang_test

namespace boomerang_test {

// Catching on the grapple: a long hold aims at once; otherwise the catch
// anim's timer runs out and the button decides between aiming and going
// back to the grapple.
TEST_F(BoomerangTest, TheGrappleCatchEndsInTheAimOrBackOnTheGrapple) {
    struct Case {
        const char* what;
        float hold;
        bool animPlays;
        float timer;
        bool held;
        int32_t* state;
    };
    // A long hold wins at once, even with the button up and time left. The 0.3 s used here would
    // be too late on the ground, so this path has no one-frame window. In the other rows a timer
    // of 0.01 s runs out within one frame and 0.5 s does not.
    const Case cases[] = {
        {"held long", 0.3f, false, 1.0f, false, &CharContextId_GrappleBoomerang},
        {"anim stopped", 0.0f, false, 0.01f, true, &CharContextId_GrappleCatch},
        {"anim running", 0.0f, true, 0.5f, true, &CharContextId_GrappleCatch},
        {"anim done, button held", 0.0f, true, 0.01f, true, &CharContextId_GrappleBoomerang},
        {"anim done, button up", 0.0f, true, 0.01f, false, &CharContextId_Grapple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Give({kJump2});
        ch.ctx.contextId = int16_t(CharContextId_GrappleCatch);
        // The timer counts only while the anim being played is the context's own. Naming kJump3
        // here while kJump2 plays makes the "anim stopped" row, which stays in the catch despite
        // its short timer.
        ch.ctx.ctxAnim = c.animPlays ? kJump2 : kJump3;
        ch.ctx.ctxTimer = c.timer;
        CharAnimPlayer_SetAnim(&ch.anim, kJump2);
        ch.whipHoldTimeAlt = c.hold;
        Frame(c.held);
        EXPECT_EQ(ch.ctx.contextId, *c.state);
        // The character stays busy whichever way the catch goes, including the frame that returns
        // it to the grapple.
        EXPECT_TRUE(ch.followFlags & kBusy);
    }
}

}  // namespace boomerang_test
