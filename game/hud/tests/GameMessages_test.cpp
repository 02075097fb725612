/*
 * Drives the table of on-screen game messages through adding, updating, finding and drawing, and
 * checks what reaches the text log, the model hooks and the end callbacks. The fixture clears the
 * global state, sets up a camera with identity matrices and fixes the frame at 0.25 s, so that
 * positions, progress and print coordinates can be worked out by hand. Tests add requests, step
 * them with GameMessages_Update, then read the slot itself or the record left by GameMessages_Draw
 * or GameMessages_DrawViews. Table, log and lists are global, so tests clear them wherever an
 * earlier case would show through.
 */
#include "game/hud/GameMessages.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/characters/CharInteractions.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamedraw.h"
#include "game/progress/GameMessagePhase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The end callbacks heard, by message text.
std::vector<std::string> g_ended;
// A message kept by reference has an empty text of its own, so the reference is read first. The
// string is copied into the list because the slot may be reused once the callback returns.
void NoteEnd(GameMessage* m) { g_ended.push_back(m->textReference ? m->textReference : m->text); }

// The models drawn, in order.
std::vector<const QoHSpecial*> g_models;
int32_t NoteModel(const QoHSpecial* h, const QoMtx*, const QoMtx*) {
    g_models.push_back(h);
    return 0;
}
// Feeds the same list as NoteModel, so a test sees which models were drawn and in what order, but
// not whether they were solid or faded.
int32_t NoteFadedModel(const QoHSpecial* h, const QoMtx*, float, const QoMtx*) {
    g_models.push_back(h);
    return 0;
}

// Gives each test an empty message table, a camera, a level table of models that exist and hooks
// that record drawing instead of doing it. The helpers build requests whose end is heard by
// NoteEnd.
struct GameMessagesTest : ::testing::Test {
    // The table must reach past 227, the highest entry that the model remap test expects to be
    // drawn.
    static constexpr int32_t kSpecials = 232;
    WorldSpecial specials[kSpecials] = {};
    WorldInfo world{};
    int32_t instance = 0;
    QoVec origin = {0.0f, 0.0f, 0.0f};

    void SetUp() override {
        // The resets come before the hooks, the frame time and the camera are set, so that they
        // cannot undo them.
        GameMessagesResetForTests();
        ApiTextResetForTests();
        GameDrawResetForTests();
        GameTopLevelResetForTests();
        CharInteractionsResetForTests();
        GameCameraResetForTests();
        GameCamExtrasResetForTests();
        QoCameraResetForTests();
        g_ended.clear();
        g_models.clear();
        GameDraw.specialDraw = NoteModel;
        GameDraw.drawFaded = NoteFadedModel;
        // With this step a message of lifetime 1 is a quarter through after one update and
        // finished after four.
        GameFrameTime = 0.25f;
        // A camera at the origin looking along +z whose matrices pass
        // points through unchanged.
        QoCameraCurrent = &QoCameraMain;
        QoMtxSetIdentity(&QoCameraMain.mtx);
        QoMtxSetIdentity(&QoCameraMain.viewProj);
        QoMtxSetIdentity(&QoCameraMain.viewProjScreen);
        for (WorldSpecial& s : specials) {
            // The handles need an instance to count as existing models; a zeroed handle is
            // refused, as the test of requests without content shows.
            s.handle.instance = &instance;
            s.present = 1;
        }
        world.specials = specials;
        world.specialCount = kSpecials;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        // The level and its specials are members of the fixture, so the global pointer must not
        // outlive them.
        WorldInfo_Current = nullptr;
        GameDrawResetForTests();
        GameMessagesResetForTests();
    }

    // The position points at a member of the fixture, so it stays valid while the test runs.
    // NoteEnd is set here, but notifyAtEnd stays at its default; tests that want the call at the
    // end of the lifetime set it themselves.
    GameMessageRequest Text(const char* text, uint32_t flags = 0, float lifetime = 1.0f) {
        GameMessageRequest r = GameMessageDefaultRequest;
        r.text = text;
        r.position = &origin;
        r.flags = flags;
        r.lifetime = lifetime;
        r.onEnd = NoteEnd;
        return r;
    }
    GameMessage* Add(const char* text, uint32_t flags = 0, float lifetime = 1.0f) {
        const GameMessageRequest r = Text(text, flags, lifetime);
        return GameMessages_Add(&r);
    }
    // Every slot taken by "fill" messages; slot i has run i / 200 of its life.
    void Fill(uint32_t flags = 0) {
        for (int32_t i = 0; i < kGameMessageSlots; ++i) {
            GameMessage* m = Add("fill", flags, 1.0f);
            ASSERT_NE(m, nullptr);
            // The remainder keeps every message below half its life: the hundredth added reaches
            // 99 / 200 = 0.495 and the next starts again at 0.
            m->elapsed = float(i % 100) / 200.0f;
        }
    }
    int32_t Printed() const { return ApiText_LastCall.calls; }
};

TEST_F(GameMessagesTest, TheTableIsCarvedOnASixteenByteBoundaryAndZeroed) {
    alignas(16) static uint8_t arena[sizeof(GameMessage) * kGameMessageSlots + 64];
    // The bytes are made non-zero first, so that a zero flag in the last slot proves that the
    // table was cleared and not merely found empty.
    std::memset(arena, 0xAB, sizeof arena);
    // Starting 3 bytes past an aligned address forces rounding up: the table begins at offset 16
    // and the cursor ends just behind its last slot. The 64 spare bytes leave room for that.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena) + 3;
    uintptr_t end = reinterpret_cast<uintptr_t>(arena) + sizeof arena;
    GameMessages_InitPerm(&cursor, &end);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GameMessages_Table), uintptr_t(arena) + 16);
    EXPECT_EQ(cursor, uintptr_t(arena) + 16 + sizeof(GameMessage) * kGameMessageSlots);
    EXPECT_EQ(GameMessagesActiveForTests(), 0);
    EXPECT_EQ(GameMessages_Table[127].flags, 0u);

    // No room: nothing is taken and the cursor stays.
    GameMessage* const before = GameMessages_Table;
    // A hundred bytes cannot hold the whole table, so the call must leave the cursor and the
    // current table pointer as they were.
    uintptr_t small = reinterpret_cast<uintptr_t>(arena);
    uintptr_t smallEnd = small + 100;
    GameMessages_InitPerm(&small, &smallEnd);
    EXPECT_EQ(small, uintptr_t(arena));
    EXPECT_EQ(GameMessages_Table, before);
    GameMessagesResetForTests();
}

TEST_F(GameMessagesTest, AFullTableGivesUpTheMessageFurthestThroughItsLife) {
    struct Case {
        const char* name;
        int32_t cursor;
        std::vector<std::pair<int32_t, float>> elapsed;  // slot, elapsed (lifetime 1)
        std::vector<int32_t> finished;
        int32_t taken;
    };
    // The ratio is elapsed over lifetime. Slot 40 at 0.9 beats 41 at 0.8; a finished slot 7 counts
    // as 1 and beats 0.99. With 10 and 60 equal and the cursor at 50, slot 60 is met first. From
    // 127 the search goes on at 0 and finds slot 3.
    const Case cases[] = {
        {"greatest ratio", 0, {{40, 0.9f}, {41, 0.8f}}, {}, 40},
        {"finished counts as 1", 0, {{40, 0.99f}}, {7}, 7},
        {"equal ratios: the first from the cursor", 50, {{10, 0.9f}, {60, 0.9f}}, {}, 60},
        {"the search wraps", 127, {{127, 0.1f}, {3, 0.95f}}, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMessagesResetForTests();
        for (int32_t i = 0; i < kGameMessageSlots; ++i)
            ASSERT_NE(Add("old"), nullptr);
        for (const auto& [slot, elapsed] : c.elapsed)
            GameMessages_Table[slot].elapsed = elapsed;
        for (int32_t slot : c.finished)
            GameMessages_Table[slot].finished = 1;
        // Set only after the table is full, because each add moves the cursor to the slot it took.
        GameMessages_Cursor = c.cursor;
        GameMessage* m = Add("new");
        EXPECT_EQ(m, &GameMessages_Table[c.taken]);
        EXPECT_EQ(GameMessages_Cursor, c.taken);
        EXPECT_STREQ(m->text, "new");
    }
}

TEST_F(GameMessagesTest, PinnedMessagesStayAndAFreeSlotIsTakenFirst) {
    Fill(kGameMessagePinned);
    // Slot 90 stands at 0.45 of its life and slot 99 further along at 0.495, so taking 90 shows
    // that pinning outweighs progress.
    GameMessages_Table[90].flags = 0;  // the only one that may go
    EXPECT_EQ(Add("new"), &GameMessages_Table[90]);

    // All pinned: a request that asks to hear of its end gets it at once and
    // no slot; one that does not overwrites the slot at the cursor.
    GameMessages_Table[90].flags = kGameMessagePinned;
    // Dropped here so that the list holds only what the next request causes.
    g_ended.clear();
    GameMessageRequest r = Text("scratch", kGameMessagePinned);
    r.notifyAtEnd = 1;
    // The callback runs inside the add and is handed a message that carries the request's text
    // although no slot was taken; slot 90 still reads "new" afterwards.
    EXPECT_EQ(GameMessages_Add(&r), nullptr);
    EXPECT_EQ(g_ended, std::vector<std::string>{"scratch"});
    EXPECT_STREQ(GameMessages_Table[90].text, "new");
    r.notifyAtEnd = 0;
    r.text = "over";
    // Without a wish to be notified the request is not turned away: it overwrites slot 90, where
    // the last add left the cursor, even though that slot is pinned.
    EXPECT_EQ(GameMessages_Add(&r), &GameMessages_Table[90]);

    GameMessages_ClearAll();
    EXPECT_EQ(GameMessagesActiveForTests(), 0);
    // One slot is marked in use by hand and the rest are free, so the search from cursor 0 must
    // stop at once at slot 0.
    GameMessages_Table[5].active = 1;
    GameMessages_Cursor = 0;
    EXPECT_EQ(Add("free"), &GameMessages_Table[0]) << "a free slot from the cursor";
}

TEST_F(GameMessagesTest, ARequestWithoutContentIsRefusedAndTouchesNothing) {
    QoHSpecial missing = {};
    int32_t object = 0;
    struct Case {
        const char* name;
        const char* text;
        uint32_t flags;
        const QoHSpecial* model;
        void* content;
        bool draws;
        bool added;
    };
    // A request needs a text, an existing model, a content object or a draw callback. A model that
    // does not exist refuses the request even when a text comes with it, while content or a
    // callback is enough without either.
    const Case cases[] = {
        {"nothing", nullptr, 0, nullptr, nullptr, false, false},
        {"empty text", "", 0, nullptr, nullptr, false, false},
        {"empty text by reference", "", kGameMessageTextByReference, nullptr, nullptr, false,
         false},
        {"a model that does not exist", "text", 0, &missing, nullptr, false, false},
        {"a content object", nullptr, 0, nullptr, &object, false, true},
        {"a draw callback", nullptr, 0, nullptr, nullptr, true, true},
        {"text", "a", 0, nullptr, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMessagesResetForTests();
        g_ended.clear();
        // A full table whose best candidate would hear of its eviction.
        for (int32_t i = 0; i < kGameMessageSlots; ++i) {
            GameMessageRequest r = Text("owned");
            // With this word and an owner key of 0 the message is owned, so its end callback must
            // also run when it is evicted.
            r.userWord1 = 1;
            r.ownerKey = 0;
            ASSERT_NE(GameMessages_Add(&r), nullptr);
        }
        // Slot 64 is marked finished by hand, without an update, so its callback has not run yet
        // and any call heard comes from the eviction.
        GameMessages_Table[64].finished = 1;
        GameMessages_Cursor = 3;
        GameMessageRequest r = Text(c.text, c.flags);
        r.model = c.model;
        r.content = c.content;
        r.onDraw = c.draws ? GameMessage_DrawPointer : nullptr;
        GameMessage* m = GameMessages_Add(&r);
        EXPECT_EQ(m != nullptr, c.added);
        // A refusal must come before a slot is chosen: the cursor stays at 3 and the owner in slot
        // 64 hears nothing. An accepted request moves the cursor to 64.
        EXPECT_EQ(GameMessages_Cursor, c.added ? 64 : 3);
        EXPECT_EQ(g_ended.size(), c.added ? 1u : 0u) << "the evicted owner hears once";
        // The count is the same either way, since an accepted message replaces one and a refused
        // one must not have freed any.
        EXPECT_EQ(GameMessagesActiveForTests(), kGameMessageSlots);
    }
}

TEST_F(GameMessagesTest, EveryEndCallbackRunsExactlyOnce) {
    // Notified at the end of the lifetime, or when the finished slot is
    // freed one update later; owned messages also when evicted.
    GameMessageRequest r = Text("notify", 0, 0.5f);
    r.notifyAtEnd = 1;
    ASSERT_NE(GameMessages_Add(&r), nullptr);
    ASSERT_NE(Add("late", 0, 0.5f), nullptr);
    r = Text("owned", 0, 100.0f);
    r.userWord2 = 9;
    r.ownerKey = 1;
    ASSERT_NE(GameMessages_Add(&r), nullptr);
    GameMessages_Update();
    EXPECT_TRUE(g_ended.empty());
    // Both short messages reach 0.5 here, but only "notify" asked to be told at once; "late" is
    // heard when the next update frees its slot.
    GameMessages_Update();  // elapsed 0.5: both finish
    EXPECT_EQ(g_ended, std::vector<std::string>{"notify"});
    GameMessages_Update();  // both freed
    EXPECT_EQ(g_ended, (std::vector<std::string>{"notify", "late"}));
    EXPECT_EQ(GameMessagesActiveForTests(), 1);

    // Owned and evicted: once, at the eviction. Fill the table so that the
    // owned one (furthest through its life) goes.
    GameMessages_Table[2].elapsed = 99.0f;
    // One slot is already taken by the owned message, so one add fewer than the table size fills
    // it without evicting anything. The newcomer then has to push one out.
    for (int32_t i = 0; i < kGameMessageSlots - 1; ++i)
        ASSERT_NE(Add("fill", 0, 100.0f), nullptr);
    Add("newcomer", 0, 100.0f);
    EXPECT_EQ(g_ended, (std::vector<std::string>{"notify", "late", "owned"}));
    for (int32_t i = 0; i < 10; ++i)
        GameMessages_Update();
    EXPECT_EQ(g_ended.size(), 3u);

    // Clearing and killing call nothing.
    GameMessages_ClearAll();
    Add("cleared");
    // The 1 as third argument removes the matches instead of only counting them; neither this nor
    // the update after it may run the callback.
    GameMessages_Find(-1, 0, 1, -1, nullptr, nullptr, nullptr);
    GameMessages_Update();
    EXPECT_EQ(g_ended.size(), 3u);
}

// An end callback that adds a message: the update walks the table by index.
void AddFromEnd(GameMessage*) {
    // The children are added without an end callback, so the chain stops after one generation.
    static const QoVec at = {0.0f, 0.0f, 1.0f};
    GameMessages_AddText("child", &at, 1.0f, nullptr, 1.0f, 1, 2, 3, 0, 1.0f);
}

TEST_F(GameMessagesTest, ACallbackMayAddMessagesWhileTheTableIsWalked) {
    for (int32_t i = 0; i < kGameMessageSlots; ++i) {
        GameMessageRequest r = Text("parent", kGameMessageOneFrame);
        r.onEnd = AddFromEnd;
        ASSERT_NE(GameMessages_Add(&r), nullptr);
    }
    // The first update only marks the parents finished. Their callbacks run in the second, while
    // the table is being walked, so every child is placed in a table that changes under the loop.
    GameMessages_Update();  // all finish
    GameMessages_Update();  // each is freed and adds a child
    EXPECT_EQ(GameMessagesActiveForTests(), kGameMessageSlots);
    int32_t children = 0;
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        children += std::strcmp(GameMessages_Table[i].text, "child") == 0;
    // A full table of children shows that none was lost and none took the place of a parent whose
    // callback had yet to run.
    EXPECT_EQ(children, kGameMessageSlots);
}

TEST_F(GameMessagesTest, LifetimesDelaysAndOneFrameMessages) {
    // Lifetime 0 without 0x80: never advances, never drawn, stays.
    GameMessage* still = Add("still", 0, 0.0f);
    // One frame: drawn in the frame it was added, removed one update later.
    // One frame: finished by the update of the frame it was added in, drawn
    // in that frame, removed by the next update.
    GameMessage* once = Add("once", kGameMessageOneFrame, 5.0f);
    // The flag overrides the lifetime of 5 that was asked for.
    EXPECT_EQ(once->lifetime, 0.0f);
    GameMessages_Update();
    EXPECT_TRUE(once->finished);
    EXPECT_EQ(once->elapsed, 1.0f);
    // A finished message is still drawn until the next update frees it; otherwise a one-frame
    // message would never be seen. The single print also shows that "still" is passed over.
    GameMessages_Draw();
    EXPECT_EQ(Printed(), 1);
    EXPECT_STREQ(ApiText_LastCall.text, "once");
    GameMessages_Update();
    EXPECT_FALSE(once->active);
    for (int32_t i = 0; i < 20; ++i)
        GameMessages_Update();
    GameMessages_Draw();
    EXPECT_EQ(Printed(), 1);
    EXPECT_TRUE(still->active);
    EXPECT_EQ(still->elapsed, 0.0f);

    // A delay holds the message back, then its callback runs.
    GameMessages_ClearAll();
    static int32_t delays = 0;
    // The lambda must not capture if it is to serve as a plain function pointer, hence the static;
    // it is set back here because it survives a repeated run of the test.
    delays = 0;
    GameMessageRequest r = Text("later", 0, 1.0f);
    // Traced at 0.25 s a frame: the first update leaves 0.15 s of the delay, the second uses it up
    // and runs the callback with elapsed still 0. The 0.1 s left over is not carried on, so the
    // third update brings elapsed to 0.25.
    r.delay = 0.4f;
    r.onDelay = [](GameMessage*) { ++delays; };
    GameMessage* later = GameMessages_Add(&r);
    GameMessages_Update();
    GameMessages_Draw();
    EXPECT_EQ(Printed(), 1) << "not drawn while delayed";
    GameMessages_Update();
    EXPECT_EQ(delays, 1);
    EXPECT_EQ(later->elapsed, 0.0f);
    GameMessages_Update();
    EXPECT_FLOAT_EQ(later->elapsed, 0.25f);
}

TEST_F(GameMessagesTest, TextIsCutTo119CharactersOrKeptByReference) {
    const std::string longText(200, 'x');
    GameMessage* m = Add(longText.c_str());
    // The 119 characters and the terminator take 120 bytes.
    EXPECT_EQ(std::strlen(m->text), 119u);
    EXPECT_EQ(m->textReference, nullptr);

    char owned[] = "kept";
    m = Add(owned, kGameMessageTextByReference);
    EXPECT_EQ(m->textReference, owned);
    EXPECT_EQ(m->text[0], '\0');
    // Changing the caller's buffer after the add makes the difference visible: a copy would still
    // print "kept". The buffer has to live for as long as the message is drawn.
    owned[0] = 'w';
    GameMessages_Draw();
    EXPECT_STREQ(ApiText_LastCall.text, "wept") << "printed from the caller's text";
}

TEST_F(GameMessagesTest, ProgressEasesAndFades) {
    struct Case {
        uint32_t flags;
        float scale;  // at half the life, from 1 to 3
        int32_t alpha;
    };
    // Two updates bring each message to progress 0.5, and the scale is 1 + 2 * progress. Easing in
    // turns 0.5 into 1 - cos 45 = 0.293, easing out into 0.707; with both flags easing in wins.
    // There-and-back is at its far end by then, back-and-there at its start. Alpha 200 falls to
    // 100 linearly and to 200 * 0.707 = 141 by cosine, which wins over linear.
    const Case cases[] = {
        {kGameMessageScaleMotion, 2.0f, 200},
        {kGameMessageScaleMotion | kGameMessageEaseIn, 1.0f + 2.0f * (1.0f - 0.70710677f), 200},
        {kGameMessageScaleMotion | kGameMessageEaseOut, 1.0f + 2.0f * 0.70710677f, 200},
        {kGameMessageScaleMotion | kGameMessageThereAndBack, 3.0f, 200},
        {kGameMessageScaleMotion | kGameMessageBackAndThere, 1.0f, 200},
        {kGameMessageScaleMotion | kGameMessageEaseIn | kGameMessageEaseOut,
         1.0f + 2.0f * (1.0f - 0.70710677f), 200},
        {kGameMessageLinearFade, 1.0f, 100},
        {kGameMessageCosineFade, 1.0f, 141},
        {kGameMessageCosineFade | kGameMessageLinearFade, 1.0f, 141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        GameMessagesResetForTests();
        GameMessageRequest r = Text("t", c.flags, 1.0f);
        r.endScale = 3.0f;
        r.alpha = 200;
        GameMessage* m = GameMessages_Add(&r);
        GameMessages_Update();
        GameMessages_Update();
        EXPECT_NEAR(m->currentScale, c.scale, 1e-3f);
        EXPECT_NEAR(m->currentAlpha, c.alpha, 1);
    }
    // World motion: from the start to the end position.
    const QoVec to = {4.0f, 8.0f, 0.0f};
    GameMessage* m =
        GameMessages_AddText("m", &origin, 1.0f, &to, 1.0f, 0, 0, 0, kGameMessageWorldMotion, 1.0f);
    // One update is a quarter of the lifetime, so the way from the origin to (4, 8, 0) has reached
    // (1, 2, 0).
    GameMessages_Update();
    EXPECT_FLOAT_EQ(m->currentPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(m->currentPosition.y, 2.0f);
}

TEST_F(GameMessagesTest, WorldMessagesProjectOnceUnlessReprojected) {
    const QoVec at = {1.0f, 2.0f, 3.0f};
    GameMessage* fixed =
        GameMessages_AddText("fixed", &at, 1.0f, nullptr, 1.0f, 0, 0, 0, kGameMessageWorld, 10.0f);
    GameMessage* moving = GameMessages_AddText("moving", &at, 1.0f, nullptr, 1.0f, 0, 0, 0,
                                               kGameMessageWorld | kGameMessageReproject, 10.0f);
    GameMessages_Draw();
    EXPECT_FLOAT_EQ(fixed->screenPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(fixed->screenPosition.z, 1.0f);
    // Row 3 of the matrix holds the translation, so a point at x = 1 now projects to 6. The first
    // draw has already fixed the screen position of the message without the reproject flag.
    QoCameraMain.viewProjScreen.m[3][0] = 5.0f;  // the camera moves
    GameMessages_Draw();
    EXPECT_FLOAT_EQ(fixed->screenPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(moving->screenPosition.x, 6.0f);
}

TEST_F(GameMessagesTest, BehindTheCameraOnlyWithItsFlagAndMirrored) {
    const QoVec behind = {1.0f, 2.0f, -3.0f};
    struct Case {
        uint32_t flags;
        int32_t prints;
    };
    for (const Case c :
         {Case{kGameMessageWorld, 0}, Case{kGameMessageWorld | kGameMessageBehindCamera, 1}}) {
        GameMessagesResetForTests();
        ApiTextResetForTests();
        GameMessage* m =
            GameMessages_AddText("b", &behind, 1.0f, nullptr, 1.0f, 0, 0, 0, c.flags, 10.0f);
        GameMessages_Draw();
        EXPECT_EQ(Printed(), c.prints);
        EXPECT_TRUE(m->behindCamera);
        // A point behind the camera has both screen coordinates negated, (1, 2) giving (-1, -2).
        // This happens in both cases, so the projection is stored even when nothing is printed.
        EXPECT_FLOAT_EQ(m->screenPosition.x, -1.0f);
        EXPECT_FLOAT_EQ(m->screenPosition.y, -2.0f);
    }
}

TEST_F(GameMessagesTest, ScreenClampOffsetsAndVisibility) {
    const QoVec at = {3.0f, -4.0f, 1.0f};
    GameMessage* m = GameMessages_AddText("c", &at, 1.0f, nullptr, 1.0f, 0, 0, 0, 0, 10.0f);
    // The position (3, -4) is first held within 0.5 on each axis, giving (0.5, -0.5). The offset
    // is added afterwards, which is why x may end at 0.75, beyond the clamp.
    m->screenClamp = 0.5f;
    m->xOffset = 0.25f;
    GameMessages_Draw();
    EXPECT_FLOAT_EQ(ApiText_LastCall.x, 0.75f);
    EXPECT_FLOAT_EQ(ApiText_LastCall.y, -0.5f);
    // Printed stays at 1 for two different reasons in turn: first the visibility value 2 hides the
    // message, then the per-view flag takes it out of the ordinary draw.
    m->visibility = 2;
    GameMessages_Draw();
    EXPECT_EQ(Printed(), 1);
    m->visibility = 1;
    m->flags |= kGameMessagePerView;
    GameMessages_Draw();
    EXPECT_EQ(Printed(), 1) << "left to the per-view pass";
    GameMessages_DrawViews();
    EXPECT_EQ(Printed(), 2);
}

TEST_F(GameMessagesTest, CountsAndBursts) {
    GameMessage* m = GameMessages_AddCount(nullptr, 3, 7, 10, 20, 30, 0.8f);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->text, "3/7");
    // Without a position the message is placed on the screen at depth 1; giving a world position
    // below adds the two low bits and clears screenFixed.
    EXPECT_EQ(m->flags, 0x4020u);
    EXPECT_FLOAT_EQ(m->startPosition.z, 1.0f);
    EXPECT_FLOAT_EQ(m->startScale, 0.6f);
    EXPECT_FLOAT_EQ(m->endScale, 0.8f);
    EXPECT_FLOAT_EQ(m->lifetime, 1.0f);
    EXPECT_FLOAT_EQ(m->delay, 0.1f);
    EXPECT_FLOAT_EQ(m->screenClamp, 0.8f);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    m = GameMessages_AddCount(&at, 1, 2, 0, 0, 0, 0.0f);
    EXPECT_EQ(m->flags, 0x4023u);
    EXPECT_FALSE(m->screenFixed);

    GameMessagesResetForTests();
    m = GameMessages_AddBurstText("Pow!", 0.1f, 0.2f, 0.5f, 2.0f, 1, 0);
    // A burst is made of two messages, and the caller gets the second one, here in slot 1.
    ASSERT_EQ(m, &GameMessages_Table[1]);
    const GameMessage& first = GameMessages_Table[0];
    EXPECT_FLOAT_EQ(first.startScale, 1.0f);
    EXPECT_FLOAT_EQ(first.endScale, 1.5f);
    EXPECT_FLOAT_EQ(m->endScale, 0.5f);
    EXPECT_EQ(m->green, 191) << "gold";
    // The call ending in 1, 0 plays two sounds and one rumble; the one ending in 0, 1 leaves the
    // rumble count at 1.
    EXPECT_EQ(Sfx_PlayRecord.byId[65], 1);
    EXPECT_EQ(Sfx_PlayRecord.byId[59], 1);
    EXPECT_EQ(Rumble_Record.allCalls, 1);
    m = GameMessages_AddBurstText("Wham!", 0.0f, 0.0f, 1.0f, 1.0f, 0, 1);
    EXPECT_EQ(m->green, 255) << "white";
    EXPECT_EQ(Rumble_Record.allCalls, 1) << "no effects";
}

TEST_F(GameMessagesTest, FindFiltersByKindOwnerAndMatch) {
    int32_t a = 0, b = 0;
    struct Made {
        int8_t kind, key;
        const void* match;
    };
    const Made made[] = {{1, 0, &a}, {1, 1, &b}, {1, -1, nullptr}, {2, 0, &a}};
    GameMessage* messages[4];
    for (int32_t i = 0; i < 4; ++i) {
        GameMessageRequest r = Text("f");
        r.kind = made[i].kind;
        r.ownerKey = made[i].key;
        messages[i] = GameMessages_Add(&r);
        // The match object is written to the slot after the add, so that the four messages differ
        // in kind, owner and match independently.
        messages[i]->matchObject = made[i].match;
    }
    struct Case {
        int32_t kind, key;
        const GameMessage* excluded;
        const void* match;
        int32_t count;
    };
    // An owner key of -1 and a null match both mean no filter. Kind 1 alone finds three messages;
    // owner 0 or match b narrows that to one, and excluding the first message leaves two.
    const Case cases[] = {
        {1, -1, nullptr, nullptr, 3}, {1, 0, nullptr, nullptr, 1},
        {1, -1, nullptr, &b, 1},      {1, -1, messages[0], nullptr, 2},
        {2, -1, nullptr, nullptr, 1}, {3, -1, nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameMessages_Find(c.kind, 0, 0, c.key, c.excluded, nullptr, c.match), c.count);
    // The array gets no size of its own in the call, so it has room for a full table of matches.
    GameMessage* out[kGameMessageSlots];
    EXPECT_EQ(GameMessages_Find(1, 0, 1, -1, nullptr, out, nullptr), 3);
    EXPECT_EQ(out[2], messages[2]);
    // Only the message of kind 2 is left.
    EXPECT_EQ(GameMessagesActiveForTests(), 1) << "killed";
}

TEST_F(GameMessagesTest, KindSixTimersArePhasedModuloFour) {
    GameMessageRequest r = Text("k", 0, 100.0f);
    r.kind = 6;
    GameMessage* six = GameMessages_Add(&r);
    // 9.5 modulo 4 is 1.5. The second message has the same elapsed time but another kind and must
    // keep it.
    six->elapsed = 9.5f;
    GameMessage* other = Add("o", 0, 100.0f);
    other->elapsed = 9.5f;
    GameMessages_RephaseKind6();
    EXPECT_FLOAT_EQ(six->elapsed, 1.5f);
    EXPECT_FLOAT_EQ(other->elapsed, 9.5f);
}

TEST_F(GameMessagesTest, ProjectionReportsBehindAndSize) {
    QoVec out;
    float size = 0.0f;
    const QoVec ahead = {1.0f, 2.0f, 3.0f}, behind = {1.0f, 2.0f, 0.0f};
    EXPECT_EQ(Camera_ProjectPoint(&ahead, 2.0f, &out, &size, &QoCameraMain), 1);
    EXPECT_FLOAT_EQ(out.y, 2.0f);
    EXPECT_FLOAT_EQ(size, 2.0f * 0.525f);
    // A depth of exactly 0 already counts as behind. Null outputs are accepted, and a null camera
    // answers 0 like a point behind.
    EXPECT_EQ(Camera_ProjectPoint(&behind, 2.0f, nullptr, nullptr, &QoCameraMain), 0);
    EXPECT_EQ(Camera_ProjectPoint(&ahead, 2.0f, nullptr, nullptr, nullptr), 0);

    GameMessage* m = GameMessages_AddText("s", &ahead, 2.0f, nullptr, 1.0f, 0, 0, 0,
                                          kGameMessageWorld | kGameMessageSizeByDistance, 10.0f);
    GameMessages_Draw();
    // The size 2 * 0.525 = 1.05 from the projection becomes the print scale when the message is
    // sized by distance.
    EXPECT_FLOAT_EQ(m->screenSize, 2.0f * 0.525f);
    EXPECT_FLOAT_EQ(ApiText_LastCall.xScale, 2.0f * 0.525f);
}

TEST_F(GameMessagesTest, ThePointerPrintsItsGlyphsAroundThePoint) {
    GameMessageRequest r = Text(nullptr, 0, 10.0f);
    r.onDraw = GameMessage_DrawPointer;
    const QoVec at = {0.5f, 0.5f, 1.0f};
    r.position = &at;
    r.scale = 2.0f;
    // Pins the pulse of the pointer's alpha to phase 0, where it is 0.8 * 128, cut to 102.
    GameTime = 0.0f;
    ASSERT_NE(GameMessages_Add(&r), nullptr);
    GameMessages_Draw();
    ASSERT_EQ(Printed(), 4);
    struct Print {
        const char* text;
        float x, y;
    };
    // At scale 2 the marker glyphs lie 0.6 above and below the point (0.5, 0.5) and the arrows 0.5
    // to its left and right, pointing inwards. The log is compared in the order of printing.
    const Print prints[] = {{GameMessages_MarkerGlyphs[0], 0.5f, 1.1f},
                            {GameMessages_MarkerGlyphs[1], 0.5f, -0.1f},
                            {">", 0.0f, 0.5f},
                            {"<", 1.0f, 0.5f}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(ApiText_Log[i].text, prints[i].text);
        EXPECT_FLOAT_EQ(ApiText_Log[i].x, prints[i].x);
        EXPECT_FLOAT_EQ(ApiText_Log[i].y, prints[i].y);
        EXPECT_EQ(ApiText_Log[i].colour[3], uint8_t(0.8f * 128)) << "the pulse at phase 0";
    }
}

TEST_F(GameMessagesTest, ModelIconsAndTheirRemapsInThePerViewPass) {
    const QoHSpecial* model = &specials[174].handle;
    struct Case {
        const char* name;
        int16_t modelIndex;
        uint32_t flags;
        bool perView;
        std::vector<int32_t> drawn;  // level table entries; -1 the message's own model
    };
    // Every case uses the model of entry 174 and varies only the index, which selects the
    // replacement: 174 gives entry 170 and 223 gives 227, while 177 has none. The swap needs both
    // the solid flag and the per-view pass. Index 202 draws entry 207 in addition to the message's
    // own model.
    const Case cases[] = {
        {"own model", 174, kGameMessageSolidModel, false, {-1}},
        {"remapped in the per-view pass",
         174,
         kGameMessageSolidModel | kGameMessagePerView,
         true,
         {170}},
        {"last of a run", 223, kGameMessageSolidModel | kGameMessagePerView, true, {227}},
        {"past the run", 177, kGameMessageSolidModel | kGameMessagePerView, true, {-1}},
        {"faded: not remapped", 174, kGameMessagePerView, true, {-1}},
        {"the extra model over 202", 202, 0, false, {-1, 207}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMessagesResetForTests();
        g_models.clear();
        GameMessageRequest r = Text(nullptr, c.flags, 10.0f);
        const QoVec at = {0.0f, 0.0f, 1.0f};
        r.position = &at;
        r.model = model;
        r.modelIndex = c.modelIndex;
        ASSERT_NE(GameMessages_Add(&r), nullptr);
        if (c.perView)
            GameMessages_DrawViews();
        else
            GameMessages_Draw();
        std::vector<int32_t> drawn;
        // A message's own model is recognised by the address of the copy in its slot. Any other
        // pointer is a handle in the level table; turning it into an index relies on the handle
        // being the first member of WorldSpecial.
        for (const QoHSpecial* h : g_models)
            drawn.push_back(h == &GameMessages_Table[0].model
                                ? -1
                                : int32_t(reinterpret_cast<const WorldSpecial*>(h) - specials));
        EXPECT_EQ(drawn, c.drawn);
    }
    // A missing replacement keeps the message's own model.
    GameMessagesResetForTests();
    g_models.clear();
    // The replacement for 174 is marked absent, so the same request that drew entry 170 above must
    // now draw its own model, and only once.
    specials[170].present = 0;
    GameMessageRequest r = Text(nullptr, kGameMessageSolidModel | kGameMessagePerView, 10.0f);
    r.model = model;
    r.modelIndex = 174;
    GameMessages_Add(&r);
    GameMessages_DrawViews();
    ASSERT_EQ(g_models.size(), 1u);
    EXPECT_EQ(g_models[0], &GameMessages_Table[0].model);
}

// Two player views while the split blends: each per-view message is drawn in
// the views on its side of the split line, in both with 0x200000, only in
// its player's view with 0x100000.
TEST_F(GameMessagesTest, TheSplitLineChoosesTheViewsOfThePerViewPass) {
    GameCamStateResetForTests();
    GameCam_AddPlayerView(0, 0, 0);
    GameCam_AddPlayerView(1, 1, 0);
    ASSERT_NE(GameCam_GetPlayerCamera(0), nullptr);
    // A non-zero blend word on player 0's camera is what makes the split count as blending here.
    GameCam_GetPlayerCamera(0)->blendWord = 1;
    ASSERT_TRUE(GameCam_IsSplitBlendActive());
    GameCam.recordCount = 2;
    // The opposite normals give each view one half of the screen, so a message at x = -0.5 or 0.5
    // lies in exactly one view and prints once.
    GameCam.records[0].normal[0] = -1.0f;  // view 0 keeps the left half
    GameCam.records[1].normal[0] = 1.0f;
    GameCam.split.a[0] = GameCam.split.a[1] = 0.5f;
    struct Case {
        const char* name;
        float x;
        uint32_t flags;
        uint8_t player;
        int32_t prints;
    };
    const Case cases[] = {
        {"left", -0.5f, 0, 0, 1},
        {"right", 0.5f, 0, 0, 1},
        {"both views", -0.5f, kGameMessageBothViews, 0, 2},
        {"own view of player 1", -0.5f, kGameMessageBothViews | kGameMessageOwnView, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameMessagesResetForTests();
        ApiTextResetForTests();
        const QoVec at = {c.x, 0.0f, 1.0f};
        GameMessageRequest r = Text("v", kGameMessagePerView | c.flags, 10.0f);
        r.position = &at;
        r.player = c.player;
        ASSERT_NE(GameMessages_Add(&r), nullptr);
        GameMessages_DrawViews();
        EXPECT_EQ(Printed(), c.prints);
    }
    // The fixture resets this camera state neither before nor after a test, so the two views would
    // otherwise carry over into later ones.
    GameCamStateResetForTests();
}

}  // namespace
