// The sound actions and the registration of the scripts' sounds, on a live
// sound interface whose samples are "thud" (0), "bell" (1) and "clang" (2);
// game sound 40 plays "clang". Character 0, a Guard, stands with its centre
// at (1, 2, 3); the AI system holds the locator "pit" at (6, -1, 4).
#include "game/aiactions/SoundActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/ai/Locators.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/interactions/GameSfx.h"

#include <cstdlib>

namespace {

// The tests run the sound actions on a real sound interface and read what was played from
// LevelSfx_PlayLog, whose engineId is a sample's index. Delayed plays wait in a schedule that
// moves only when a test calls LevelSfx_UpdateScheduled, so time is under the test's control.
// SetUp builds memory, then the interface, then the samples, and TearDown undoes them in the
// opposite order.
class SoundActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        // The pool is carved out of this arena, so the arena has to come first. If an assertion
        // fails here GoogleTest still runs TearDown, which copes because the interface pointer and
        // the arena start out null and zero.
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        for (const char* name : {"thud", "bell", "clang"}) {
            SoundSample s{};
            s.name = SoundPoolStrDup(name);
            // The count is read before the sample is added, so it equals the index the sample is
            // about to get: 0, 1, 2.
            s.flags = uint32_t(si->sampleCount);
            si->AddSample(&s);
        }
        // Game sound 40 leads to sample 2. The two numbers differ so that a test can see which
        // kind a field holds.
        GameSfx_SetEngineId(40, si->FindSample("clang"));
        AIRecordName_Set(pit.fixedName, "pit");
        pit.position = {6, -1, 4};
        sys.locators = &pit;
        sys.locatorCount = 1;
        GameObject* c = Char(0, 0, {1, 0, 3});
        c->centre = {1, 2, 3};
        // -1 means no sound. A zeroed field would not do, as 0 is the index of "thud".
        c->loopSfx = c->punchSfxOverride = -1;
    }
    void TearDown() override {
        // The interface goes while its memory still exists; only then are the pool and the arena
        // under it given up.
        delete si;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        AIActionKit::TearDown();
    }
    GameObject* Own() { return &chars[0]; }

    FrameworkArena arena{};
    MemoryManager pool{"SoundActionsTestPool"};
    SoundInterface* si = nullptr;
    AILOCATOR pit{};
};

TEST_F(SoundActionsTest, PlaySfxNeedsANameAndAWholePosition) {
    // A level script has no position of its own.
    Run("PlaySfx", {"name=thud"}, nullptr);
    // No z is given and there is no character to take it from, so the position is incomplete and
    // nothing plays.
    Run("PlaySfx", {"name=thud", "x=1", "y=2"}, nullptr);
    Run("PlaySfx", {"x=1", "y=2", "z=3"}, nullptr);
    Run("PlaySfx", {"name=nosuch", "locator=pit"}, nullptr);
    EXPECT_EQ(LevelSfx_PlayLog.plays, 0);
    Run("PlaySfx", {"name=bell", "locator=pit"}, nullptr);
    EXPECT_EQ(LevelSfx_PlayLog.plays, 1);
    EXPECT_EQ(LevelSfx_PlayLog.engineId, 1);
    EXPECT_EQ(LevelSfx_PlayLog.position.x, 6.0f);
    // A character's script starts from its centre; given words replace.
    Run("PlaySfx", {"name=thud", "x=7", "y=8"}, Own());
    EXPECT_EQ(LevelSfx_PlayLog.engineId, 0);
    EXPECT_EQ(LevelSfx_PlayLog.position.x, 7.0f);
    EXPECT_EQ(LevelSfx_PlayLog.position.y, 8.0f);
    EXPECT_EQ(LevelSfx_PlayLog.position.z, 3.0f);
}

TEST_F(SoundActionsTest, ThePlayCountRepeatsAfterTheDelays) {
    struct Case {
        const char* count;
        int32_t plays;
    };
    const Case cases[] = {
        {"playcount=3", 3}, {"playcount=1", 1}, {"playcount=0", 1}, {"playcount=-5", 1}};
    for (const Case& c : cases) {
        // Plays logged or still scheduled by the case before would otherwise be counted in this
        // one.
        LevelSfx_PlayLog = {};
        LevelSfx_ClearScheduled();
        Run("PlaySfx", {"name=thud", c.count, "repdelay=0.5"}, Own());
        EXPECT_EQ(LevelSfx_PlayLog.plays, 1) << c.count;  // the first at once
        // Ten steps of 0.25 make 2.5 seconds. Three plays need only two gaps of 0.5, so the rest
        // of the time shows that no extra play follows. Counts of 0 and -5 still play once.
        for (int32_t i = 0; i < 10; ++i)
            LevelSfx_UpdateScheduled(0.25f);
        EXPECT_EQ(LevelSfx_PlayLog.plays, c.plays) << c.count;
    }
    // A start delay holds the first play back.
    LevelSfx_PlayLog = {};
    // The first play comes at 1 second and the second at 2. The update to 1.5 between them must
    // add nothing, and neither may the long one after the last play.
    Run("PlaySfx", {"name=thud", "startdelay=1", "playcount=2", "repdelay=1"}, Own());
    EXPECT_EQ(LevelSfx_PlayLog.plays, 0);
    LevelSfx_UpdateScheduled(1.0f);
    EXPECT_EQ(LevelSfx_PlayLog.plays, 1);
    LevelSfx_UpdateScheduled(0.5f);
    EXPECT_EQ(LevelSfx_PlayLog.plays, 1);
    LevelSfx_UpdateScheduled(0.5f);
    EXPECT_EQ(LevelSfx_PlayLog.plays, 2);
    LevelSfx_UpdateScheduled(5.0f);
    EXPECT_EQ(LevelSfx_PlayLog.plays, 2);
}

TEST_F(SoundActionsTest, LoopingAndPunchSoundsByName) {
    // The last name wins, so the loop sound is "bell". This field holds a sample index, while the
    // punch override further down holds a game sound number.
    Run("SetLoopingSfx", {"name=thud", "name=bell"}, Own());
    EXPECT_EQ(Own()->loopSfx, 1);
    Run("SetLoopingSfx", {}, Own());
    EXPECT_EQ(Own()->loopSfx, -1);
    EXPECT_EQ(Sfx_FindByName("clang"), 40);
    EXPECT_EQ(Sfx_FindByName("bell"), -1);  // no game sound plays it
    EXPECT_EQ(Sfx_FindByName("nosuch"), -1);
    EXPECT_EQ(Sfx_FindByName(nullptr), -1);
    Run("SetPunchSfxOverride", {"name=clang"}, Own());
    EXPECT_EQ(Own()->punchSfxOverride, 40);
    Char(1, 1, {});
    chars[1].punchSfxOverride = 40;
    // An unknown name does not leave the old sound in place: the Thief's 40 becomes -1. The
    // character running the script keeps its own.
    Run("SetPunchSfxOverride", {"character=Thief", "name=nosuch"}, Own());
    EXPECT_EQ(chars[1].punchSfxOverride, -1);
    EXPECT_EQ(Own()->punchSfxOverride, 40);
}

TEST_F(SoundActionsTest, TheScriptsSoundsAreRegisteredOncePerMention) {
    // "thud" is played in two states, once without a position, and both mentions count towards its
    // uses. "bell" appears only as a looping sound and "nosuch" has no sample, so neither gets an
    // entry.
    AIScript* script = Compile("noisy",
                               "STATE Base\n{\n ACTIONS\n {\n  PlaySfx name=thud x=1 y=2 z=3\n"
                               "  SetLoopingSfx name=bell\n }\n}\n"
                               "STATE Two\n{\n ACTIONS\n {\n  PlaySfx name=thud\n"
                               "  PlaySfx name=nosuch\n }\n}\n");
    ASSERT_NE(script, nullptr);
    WorldInfo world{};
    LevelSfx_Reset(&world);
    LevelSfx_RegisterScriptSounds(&world, script);
    // The entry is read next, so the test must stop here if there is none.
    ASSERT_EQ(world.sfxSources.count, 1);
    EXPECT_EQ(world.sfxSources.entries[0].engineId, 0);
    EXPECT_EQ(world.sfxSources.entries[0].uses, 2);
    // A null script is accepted and adds nothing.
    LevelSfx_RegisterScriptSounds(&world, nullptr);
    EXPECT_EQ(world.sfxSources.count, 1);
}

}  // namespace
