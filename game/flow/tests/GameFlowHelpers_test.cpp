/*
 * Drives the small helpers of the game flow: story and challenge state, hub level choice, area
 * links, effect switches, the assist level, the quest record, the world reset hooks and level
 * buffers. A test writes the game's globals directly, calls a helper, then reads back its result,
 * the globals or what the recording seams noted (QoSeamCalls, ApiText_LastCall, GameSound_Last).
 * Those globals are shared by the whole program, so the fixture clears them before and after each
 * test. Several tests point globals such as Levels_List at their own locals, so these pointers
 * mean nothing once the test body has returned.
 */
#include "game/flow/GameFlowHelpers.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/tests/byte_stream_fixture.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/ClimbHelpers.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudSeams.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct GameFlowHelpersTest : ::testing::Test {
    // Other suites leave the game's state behind: start from it cleared too.
    void SetUp() override { Reset(); }
    // Also called by hand in the middle of a test, to get back to the cleared state between two
    // rows of a table.
    void TearDown() override { Reset(); }
    static void Reset() {
        GameFlowHelpersResetForTests();
        GameFlagsResetForTests();
        ProgressSeamsResetForTests();
        LevelSeamsResetForTests();
        LevelLogicResetForTests();
        LevelProgressResetForTests();
        GameMessagesResetForTests();
        CharacterSeamsResetForTests();
        ApiTextResetForTests();
        QoSeamsResetForTests();
        // A plain global, set directly here. The HUD test ends with it at 1, and the HUD draws no
        // text while it is set.
        Game_Paused = 0;
    }
};

TEST_F(GameFlowHelpersTest, LevelExitAndTheStoryTests) {
    EXPECT_EQ(Game_RequestLevelExit(), 1);
    EXPECT_EQ(levelExitRequested, 1);
    EXPECT_EQ(levelExitArmed, 1);

    // Story mode is what remains when no other mode is on, so the cleared state already answers
    // true.
    EXPECT_TRUE(Game_IsStoryMode());
    struct Case {
        const char* what;
        // A lambda without captures converts to a plain function pointer, so a row can switch any
        // global without carrying state.
        void (*set)();
    };
    const Case notStory[] = {
        {"free play", [] { freePlay = 1; }},
        {"challenge", [] { Game_Challenge.state = kChallengeStarting; }},
        {"mission", [] { Mission_Global.active = 1; }},
        {"arcade", [] { Arcade_On = 1; }},
    };
    for (const Case& c : notStory) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_FALSE(Game_IsStoryMode());
        // Takes the switch off again, so that the next row proves its own switch is enough by
        // itself.
        TearDown();
    }

    LevelData drossmoor = {}, control = {}, alien = {}, alienB = {};
    Levels_DrossmoorStory = &drossmoor;
    Levels_ControlRoomStory = &control;
    Levels_AlienChamberStory = &alien;
    Levels_AlienChamberStoryB = &alienB;
    struct Pair {
        LevelData* played;
        LevelData* next;
        int32_t mode;
        bool continued;
    };
    // Two ordered pairs count, and only with a mode other than 0. The third row repeats the first
    // pair in mode 0, the fourth reverses it, and the fifth mixes one half of each pair.
    const Pair pairs[] = {
        {&drossmoor, &control, 1, true},  {&alien, &alienB, 2, true},
        {&drossmoor, &control, 0, false}, {&control, &drossmoor, 1, false},
        {&alien, &control, 1, false},     {nullptr, nullptr, 1, false},
    };
    for (const Pair& p : pairs) {
        playedLevel = p.played;
        nextLevel = p.next;
        playMode = p.mode;
        EXPECT_EQ(Game_IsStoryPairContinued(), p.continued);
    }
    // Levels missing from the list never make a pair.
    Levels_AlienChamberStoryB = nullptr;
    // Both nextLevel and Levels_AlienChamberStoryB are null now, so a bare pointer comparison
    // would call this a pair. The helper has to refuse null first.
    playedLevel = &alien;
    nextLevel = nullptr;
    EXPECT_FALSE(Game_IsStoryPairContinued());
}

TEST_F(GameFlowHelpersTest, CharacterBufferShrinkFollowsTheAreaFlags) {
    AreaData areas[3] = {};
    areas[0].flags = kAreaFlagShrink;
    areas[1].flags = 0;  // "disable_characterbuffershrink"
    // The shrink flag is set here too, yet the answer is false: the hub flag outweighs it.
    areas[2].flags = uint32_t(kAreaFlagShrink) | uint32_t(kAreaFlagHub);
    Areas_List = areas;
    Areas_Count = 3;
    const bool expected[] = {true, false, false};
    for (int32_t a = 0; a < 3; ++a)
        EXPECT_EQ(Area_CanShrinkCharacterBuffer(a), expected[a]);
    // A negative index, meaning no area, allows shrinking, while 3, one past the last of the three
    // areas, does not.
    EXPECT_TRUE(Area_CanShrinkCharacterBuffer(-1));
    EXPECT_FALSE(Area_CanShrinkCharacterBuffer(3));
}

TEST_F(GameFlowHelpersTest, TheHubLevelIsTheAreasFirstNewHubLevel) {
    LevelData levels[4] = {};
    AreaData area = {}, bare = {};
    for (int16_t i = 0; i < 3; ++i) {
        levels[i].area = &area;
        // The area keeps indexes into Levels_List, not pointers, so both directions of the link
        // have to be filled by hand.
        area.levels[area.levelCount++] = i;
    }
    // The flag is given by bit number, not by mask. Two levels carry it so that the answer shows
    // which one wins: levels[1], earlier in the area's list.
    LevelData_SetFlag(&levels[1], 38, true);
    LevelData_SetFlag(&levels[2], 38, true);
    levels[3].area = &bare;
    bare.levels[bare.levelCount++] = 3;
    Levels_List = levels;
    Levels_Count = 4;
    LevelData titles = {};
    Levels_TitlesLevel = &titles;
    LevelData loose = {};
    struct Case {
        LevelData* next;
        LevelData* hub;
    };
    // The order of the rows matters: the second expects the hub that the first one left in
    // Game_HubLevel.
    const Case cases[] = {
        {&levels[0], &levels[1]},  // the first "hub_new_level" of the area
        {&levels[3], &levels[1]},  // none in the area: unchanged
        {&loose, &titles},         // no area: the titles level
        {nullptr, &titles},
    };
    Game_HubLevel = nullptr;
    for (const Case& c : cases) {
        nextLevel = c.next;
        Area_SelectHubLevel();
        EXPECT_EQ(Game_HubLevel, c.hub);
    }
    // It points at the local titles level by now, so it is cleared before that goes out of scope.
    Game_HubLevel = nullptr;
}

TEST_F(GameFlowHelpersTest, ResolvingTheNamedAreasMarksHubLevels) {
    LevelData levels[2] = {};
    // Zero would be the index of the first area, so -1 stands for a level not yet linked.
    levels[0].areaIndex = levels[1].areaIndex = -1;
    AreaData areas[2] = {};
    std::strcpy(areas[1].file, "Hubbub");
    areas[1].flags = kAreaFlagHub;
    for (int16_t i = 0; i < 2; ++i)
        areas[i].levels[areas[i].levelCount++] = i;
    Levels_List = levels;
    Levels_Count = 2;
    Areas_List = areas;
    Areas_Count = 2;
    AreaData* hub = nullptr;
    // A row pairs an area's file name with the pointer to fill, and a null pair ends the table.
    // The name differs in case from "Hubbub" above, so the match must ignore case.
    const AreaLink table[] = {{"hubbub", &hub}, {nullptr, nullptr}};
    const AreaLink* saved = Areas_NamedTable;
    // The table is a local array, so the global points at it just for the one call.
    Areas_NamedTable = table;
    Areas_ResolveNamed();
    Areas_NamedTable = saved;
    EXPECT_EQ(hub, &areas[1]);
    // The hub bit goes only to levels of an area with the hub flag; levels[0] sits in the plain
    // area.
    EXPECT_FALSE(LevelData_HasFlag(&levels[0], kLevelBitHub));
    EXPECT_TRUE(LevelData_HasFlag(&levels[1], kLevelBitHub));
    EXPECT_EQ(levels[1].area, &areas[1]);
}

TEST_F(GameFlowHelpersTest, EffectSwitchesFillTheEffectTable) {
    WorldInfo world{};
    struct Case {
        int32_t index;
        int32_t on;
        int32_t result;
    };
    // Indexes 0 to 127 are accepted and answer 1; 128 and -1 are refused with 0. The rows act on
    // one world in turn, so the last one undoes the third.
    const Case cases[] = {{0, 0, 1}, {127, 0, 1}, {31, 0, 1}, {128, 0, 0}, {-1, 0, 0}, {31, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(World_SetEffectSwitch(&world, c.index, c.on), c.result);
    EXPECT_EQ(World_SetEffectSwitch(nullptr, 3, 0), 0);
    World_ApplyEffectSwitches(&world);
    EXPECT_EQ(g_particleSwitches[0], 0);
    EXPECT_EQ(g_particleSwitches[127], 0);
    EXPECT_EQ(g_particleSwitches[31], 1);  // switched off, then on again
    // Exactly two are off, 0 and 127. The world began zeroed, so an effect nobody touched counts
    // as on, and the refused indexes left no mark.
    EXPECT_EQ(std::count(g_particleSwitches, g_particleSwitches + kWorldEffects, 0), 2);
    World_ApplyEffectSwitches(nullptr);
    // Without a world the whole table goes back to on, which also clears the two switches the
    // earlier call turned off.
    EXPECT_EQ(std::count(g_particleSwitches, g_particleSwitches + kWorldEffects, 1), kWorldEffects);
}

TEST_F(GameFlowHelpersTest, AssistStepsWithinItsBoundsAndAfterTheHoldTime) {
    Assist_Reset();
    // Assist_Add returns the level after the change. Reset puts it at 0.5.
    EXPECT_EQ(Assist_Add(0.8f), 0.5f);  // no assisted kind: nothing changes
    Game_Assist.assistedKindActive = 1;
    EXPECT_FLOAT_EQ(Assist_Add(0.3f), 0.8f);
    // 0.8 + 0.3 passes 1, so the counter goes up by one and the level returns to the middle, 0.5.
    EXPECT_EQ(Assist_Add(0.3f), 0.5f);  // reached 1: a step up
    EXPECT_EQ(Game_Assist.counter, 1);
    // Each addition first gives 0.5 + 0.6 = 1.1, a step, so three calls take the counter from 1 to
    // 4. The other seven can't step, and the level then stays at 1 or above instead of returning
    // to 0.5.
    for (int32_t i = 0; i < 10; ++i)
        Assist_Add(0.6f);
    EXPECT_EQ(Game_Assist.counter, 4);  // never above 4
    EXPECT_GE(Game_Assist.level, 1.0f);
    Assist_Reset();
    // Assist_Reset leaves assistedKindActive on, or these calls would change nothing. Here 0.5 -
    // 0.6 falls below 0 and steps down.
    for (int32_t i = 0; i < 10; ++i)
        Assist_Add(-0.6f);
    EXPECT_EQ(Game_Assist.counter, -4);  // never below -4

    // Resting near 1 for the hold time steps further, without bound.
    Assist_Reset();
    // Starts at the limit of Assist_Add on purpose: the hold rule alone takes the counter on to 5.
    Game_Assist.counter = 4;
    Game_Assist.level = 0.95f;
    // The time adds up over calls: 29 is short of the hold time, and the 1 that follows makes 30.
    EXPECT_FLOAT_EQ(Assist_Update(29.0f), 0.95f);
    EXPECT_EQ(Assist_Update(1.0f), 0.5f);
    EXPECT_EQ(Game_Assist.counter, 5);
    EXPECT_EQ(Game_Assist.timer, 0.0f);
    // The low band mirrors the high one: holding near 0 steps the counter down, from 5 to 4.
    Game_Assist.level = 0.05f;
    Assist_Update(30.0f);
    EXPECT_EQ(Game_Assist.counter, 4);
    Game_Assist.level = 0.5f;  // outside both bands: the timer rests
    Assist_Update(40.0f);
    EXPECT_EQ(Game_Assist.timer, 0.0f);
    Game_Assist.level = 0.95f;
    // Level and time would both be enough for a step, so it is the bonus area that keeps the
    // counter at 4.
    Game_Assist.inBonusArea = 1;
    Assist_Update(40.0f);
    EXPECT_EQ(Game_Assist.counter, 4);
}

TEST_F(GameFlowHelpersTest, ChallengeStatesPickAPlayableCharacter) {
    GameObject playable = {};
    playable.charFlags = kCharFlagPlayerControlled;
    GameObject watcher = {};
    Challenge_Begin();
    EXPECT_EQ(Game_Challenge.state, kChallengeStarting);
    // The playable character takes each of the two slots in turn, and the choice must follow it.
    for (int32_t only = 0; only < 2; ++only) {
        SCOPED_TRACE(only);
        PlayerCharacters[only] = &playable;
        PlayerCharacters[1 - only] = &watcher;
        // Repeated so that a choice varying from call to call would show up. The sound flag and a
        // message are set again each time, to prove that entering the state clears them.
        for (int32_t i = 0; i < 8; ++i) {
            Game_Challenge.halfwaySoundPlayed = 1;
            GameMessages_AddText("x", nullptr, 1.0f, nullptr, 1.0f, 255, 255, 255, 0, 1.0f);
            Challenge_SetState(kChallengeRunning, 0);
            EXPECT_EQ(GameMessagesActiveForTests(), 0) << "every message cleared";
            EXPECT_EQ(Game_Challenge.player, only);
            EXPECT_EQ(Game_Challenge.halfwaySoundPlayed, 0);
        }
    }
    EXPECT_EQ(Game_Challenge.state, kChallengeRunning);
    EXPECT_EQ(Game_Challenge.cameraFlag, 1);
    Challenge_SetState(kChallengeFinished, 1);  // skip: the state stays
    EXPECT_EQ(Game_Challenge.state, kChallengeRunning);
    EXPECT_EQ(GameSound_Last, 59);
    Challenge_SelectPlayer(1);
    EXPECT_EQ(Game_Challenge.player, 1);

    // The tick: the halfway sound once, the level completes at 5 s whatever
    // the sound did.
    GameSound_Last = -1;
    Challenge_Tick(1.0f);
    EXPECT_EQ(GameSound_Last, -1);
    Challenge_Tick(1.5f);
    EXPECT_EQ(GameSound_Last, 64);
    GameSound_Last = -1;
    // The argument is the time reached, not a step. Taken as steps, 1 + 1.5 + 3 = 5.5 would
    // already have completed the level here.
    Challenge_Tick(3.0f);
    EXPECT_EQ(GameSound_Last, -1);
    EXPECT_EQ(Levels_LevelCompleted, 0);
    Challenge_Tick(5.0f);
    EXPECT_EQ(Levels_LevelCompleted, 1);
    // The two plays are 59 and 64, so the later ticks asked for no sound at all.
    EXPECT_EQ(QoSeamCalls("GameSound_Play"), 2);

    Mission_Begin(7);
    EXPECT_EQ(Mission_Global.active, 1);
    // A mission keeps its index in the challenge record, so the two modes share that state.
    EXPECT_EQ(Game_Challenge.missionIndex, 7);
}

TEST_F(GameFlowHelpersTest, ChallengeHudShowsWhatIsLeft) {
    Game_Challenge.state = kChallengeRunning;
    Game_Challenge.target = 20.0f;
    Game_Challenge.value = 5.0f;
    Game_Challenge.counter = 42;
    Challenge_DrawHud(0.1f, 0);
    EXPECT_STREQ(ApiText_LastCall.text, "0000000042");
    // A running draw makes two text calls. The counter comes last, since its ten digits are what
    // the record still holds.
    EXPECT_EQ(ApiText_LastCall.calls, 2);
    Game_Challenge.value = 30.0f;  // past the target
    // 20 - 30 is negative, yet the draw still makes its two calls, taking the total from 2 to 4.
    Challenge_DrawHud(0.1f, 0);
    EXPECT_EQ(ApiText_LastCall.calls, 4);
    // Outside the running state: the challenge message while it is up, then
    // the counter.
    Game_Challenge.state = kChallengeFinished;
    Game_Challenge.messageUp = 1;
    ApiText_LastCall = {};
    Challenge_DrawHud(0.1f, 1);
    EXPECT_EQ(ApiText_LastCall.calls, 2);
    Game_Challenge.messageUp = 0;
    ApiText_LastCall = {};
    Challenge_DrawHud(0.1f, 0);
    EXPECT_EQ(ApiText_LastCall.calls, 1);  // the counter alone
    Game_Paused = 1;
    // The count stays at the 1 of the draw before, so a paused game draws nothing.
    Challenge_DrawHud(0.1f, 0);
    EXPECT_EQ(ApiText_LastCall.calls, 1);
}

TEST_F(GameFlowHelpersTest, TheAdventureRecordRoundTripsAndAShortStreamChangesNothing) {
    QuestRecord out = {};
    for (int32_t i = 0; i < 24; ++i)
        out.block[i] = uint8_t(i + 1);
    for (int32_t i = 0; i < kQuestStages; ++i) {
        out.stageLevels[i] = int16_t(100 + i);
        // Negative values show that the sign survives the two-byte form.
        out.stageCharacters[2][i] = int16_t(-i);
    }
    out.stageCount = 6;
    out.flags = 0x81;
    ByteStream writer(false);
    ASSERT_TRUE(QuestRecord_Serialise(&out, &writer));
    // 24 single bytes, four runs of ten two-byte values and two last bytes make 24 + 80 + 2 = 106.
    EXPECT_EQ(writer.bytes.size(), 24u + 4 * 20 + 2);
    EXPECT_EQ(writer.sizes, (std::vector<int32_t>{1, 2, 2, 2, 2, 1, 1}));
    EXPECT_EQ(writer.counts, (std::vector<int32_t>{24, 10, 10, 10, 10, 1, 1}));

    ByteStream reader(true);
    reader.bytes = writer.bytes;
    QuestRecord in = {};
    ASSERT_TRUE(QuestRecord_Serialise(&in, &reader));
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);

    // The cuts fall before the first byte, one byte short of the 24-byte block, inside the second
    // two-byte run (bytes 44 to 63), and one byte before the end.
    for (const size_t length : {size_t(0), size_t(23), size_t(60), writer.bytes.size() - 1}) {
        SCOPED_TRACE(length);
        ByteStream cut(true);
        cut.bytes.assign(writer.bytes.begin(), writer.bytes.begin() + ptrdiff_t(length));
        QuestRecord kept = {};
        kept.stageCount = 9;
        EXPECT_FALSE(QuestRecord_Serialise(&kept, &cut));
        EXPECT_EQ(kept.stageCount, 9);
        // At lengths 60 and 105 the whole block could be read and starts with 1. A record filled
        // while reading would show that 1, so the fields may be written only once all of them have
        // arrived.
        EXPECT_EQ(kept.block[0], 0);
    }

    uint8_t b = 0;
    int32_t w = 0;
    ByteStream empty(true);
    EXPECT_FALSE(Serialise_Byte(&empty, &b));
    EXPECT_FALSE(Serialise_Word(&empty, &w));
    // The failed reads did not move the stream, so reading starts at the 7. The word then takes
    // four bytes, lowest first: 1 + 2 * 256 = 0x201.
    empty.bytes = {7, 1, 2, 0, 0};
    EXPECT_TRUE(Serialise_Byte(&empty, &b));
    EXPECT_TRUE(Serialise_Word(&empty, &w));
    EXPECT_EQ(b, 7);
    EXPECT_EQ(w, 0x201);
}

TEST_F(GameFlowHelpersTest, WorldResetCallbacks) {
    LevelData credits = {}, titles = {}, other = {};
    Levels_CreditsLevel = &credits;
    Levels_TitlesLevel = &titles;
    WorldInfo world{};
    struct Case {
        LevelData* level;
        int32_t value;
    };
    // Only the credits level changes the value, to 32; the others leave the 5. The hook returns
    // the world's level each time.
    for (const Case c : {Case{&credits, 32}, Case{&titles, 5}, Case{&other, 5}}) {
        world.level = c.level;
        int32_t value = 5, otherValue = 0;
        EXPECT_EQ(WorldReset_ValueHook(&world, &value, &otherValue), c.level);
        EXPECT_EQ(value, c.value);
    }
    Levels_TitlesLevel = &credits;  // the titles level is never the credits one here
    world.level = &credits;
    int32_t value = 5;
    // With one record as both titles and credits, the titles rule wins and the value stays. The
    // second output may be null.
    WorldReset_ValueHook(&world, &value, nullptr);
    EXPECT_EQ(value, 5);

    // The climb helpers are emptied (and built again from the level's climb
    // connections, none here) in the variant that has them.
    ClimbHelperItem items[1] = {};
    // Begins with its single slot in use, so that emptying it can be seen.
    ClimbHelperSys helpers = {items, 1, 1};
    world.climbHelpers = &helpers;
    const int32_t variant = GameVariant;
    GameVariant = kGameVariantFenn;
    WorldReset_GizmosHook(&world);
    // In this variant the hook does nothing: no seam is called and the climb helper stays.
    EXPECT_EQ(QoSeamCallCount(), 0);
    EXPECT_EQ(helpers.used, 1);
    GameVariant = kGameVariantTavi2;
    WorldReset_GizmosHook(&world);
    EXPECT_EQ(QoSeamCalls("PushBlocks_Reset"), 0);
    World_PushBlockSurface = 1;
    WorldReset_GizmosHook(&world);
    EXPECT_EQ(QoSeamCalls("PushBlocks_Reset"), 1);
    // Two calls in this variant, two resets: the tracked pairs don't depend on
    // World_PushBlockSurface, the push blocks do.
    EXPECT_EQ(QoSeamCalls("TrackedPairs_Reset"), 2);
    EXPECT_EQ(helpers.used, 0);
    GameVariant = variant;
}

TEST_F(GameFlowHelpersTest, SmallHelpers) {
    EXPECT_FALSE(Game_IsAnyPadMessagePending());
    Game_PadMessageFlags[1] = 1;
    EXPECT_TRUE(Game_IsAnyPadMessagePending());
    // Zero counts as positive and picks the first value.
    EXPECT_EQ(Math_SelectBySign(0.0f, 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(Math_SelectBySign(-0.5f, 1.0f, 2.0f), 2.0f);
    EXPECT_EQ(Math_Abs(-3.0f), 3.0f);
    EXPECT_FALSE(Game_ReadFirstWord(nullptr));
    EXPECT_FALSE(Game_ReadFirstWord("no\\such\\file.txt"));
    LoadingIcon_Draw(0.25f, 2.0f);
    // The cast matters where char is signed: the text byte is then negative and would not equal
    // the plain number 0xA7.
    EXPECT_EQ(ApiText_LastCall.text[0], char(0xA7));
    EXPECT_EQ(ApiText_LastCall.x, 0.25f);
    EXPECT_EQ(ApiText_LastCall.colour[1], 223);
    EXPECT_EQ(ApiText_LastCall.colour[3], 128);
}

TEST_F(GameFlowHelpersTest, LevelBuffersComeFromTheGamePool) {
    alignas(16) static uint8_t region[512];
    MemoryManager pool("level buffers");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
    const uintptr_t end = cursor + sizeof region;
    ASSERT_TRUE(pool.CarveRegion(&cursor, &end, 256));
    pool.Init();
    MemoryManager* saved = Game_Pool;
    // LevelBuffer_Init and LevelBuffer_Free work on this global, so the local pool stands in until
    // the end of the test.
    Game_Pool = &pool;
    LevelBuffer a, b, c;
    ASSERT_TRUE(LevelBuffer_Init(&a, 3));
    EXPECT_EQ(a.size, 8);  // at least 8 bytes
    ASSERT_TRUE(LevelBuffer_Init(&b, 40));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.block) % 16, 0u);
    EXPECT_FALSE(LevelBuffer_Init(&c, 4096));  // no room
    // A failed Init leaves a null block, the same state as after LevelBuffer_Free.
    EXPECT_EQ(c.block, nullptr);
    EXPECT_EQ(Pool_BytesUsed(a.block, static_cast<uint8_t*>(a.block) + 12), 12);
    // The end lies before the start here, and the answer is 0 rather than a negative size.
    EXPECT_EQ(Pool_BytesUsed(b.block, a.block), 0);
    LevelBuffer_Free(&b);
    EXPECT_EQ(b.block, nullptr);
    LevelBuffer_Free(&b);  // an empty holder: nothing
    ASSERT_TRUE(LevelBuffer_Init(&c, 40));
    // The blocks go back while Game_Pool still points at the pool they came from.
    LevelBuffer_Free(&a);
    LevelBuffer_Free(&c);
    Game_Pool = nullptr;
    EXPECT_FALSE(LevelBuffer_Init(&a, 8));
    Game_Pool = saved;
}

}  // namespace
