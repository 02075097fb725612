// The game sound table, its loader and play operations, the level's sound
// sources and the characters' voices and movement sounds. The plays are read
// from the log of what was asked of the sound interface.
#include "game/interactions/GameSfx.h"

#include "davade/qofile/qofpar.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/interactions/Rumble.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Game sound g plays sample 100 + g.
constexpr int32_t S(int32_t g) { return 100 + g; }

// Holds one character, its type and its data, linked so that a test can change any of them between
// calls. The character starts as a bystander: no player, no boss and not drawn.
class GameSfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSfxResetForTests();
        RumbleResetForTests();
        // Table sounds get the engine ids 100 to 384. The characters' own sounds in these tests
        // lie below 100 or above 384, so the logged id shows which source was chosen.
        for (int32_t g = 0; g < kGameSfxCount; ++g)
            GameSfx_SetEngineId(g, S(g));
        // -1 means the character has no sound of its own. The zeros from the initialiser would
        // count as engine id 0.
        std::fill(std::begin(data.sounds), std::end(data.sounds), int16_t(-1));
        type.gameData = &data;
        ch = std::make_unique<GameObject>();
        ch->type = &type;
        // -1 turns the voice override off; 0 would be a real game sound.
        ch->voiceSfx = -1;
        ch->ctx.contextId = -1;
        // pos and centre differ only in y, 0 against 0.5, so the logged height tells which of the
        // two a sound was played at.
        ch->pos = {1.0f, 0.0f, 2.0f};
        ch->centre = {1.0f, 0.5f, 2.0f};
        ch->playerIndex = -1;
        level.ambientSound = -1;
        world.level = &level;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        GameSfxResetForTests();
        RumbleResetForTests();
    }
    // Nothing here clears the flag again, so a test has to check its bystander cases before the
    // first call.
    void Player(int8_t slot) {
        ch->charFlags |= kCharFlagPlayerControlled;
        ch->playerIndex = slot;
    }
    // The engine id of the last play, -1 when nothing played since `plays`.
    int32_t Played(int32_t plays) const {
        // The log keeps the id of an older play, so the count is compared first. The caller must
        // read the count right before the call it checks.
        return GameSfx_Log.plays > plays ? GameSfx_Log.engineId : -1;
    }

    CharTypeData data{};
    CharTypeInfo type{};
    std::unique_ptr<GameObject> ch;
    LevelData level{};
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
};

// ---- The table and its loader ---------------------------------------------------------------

class GameSfxTableTest : public ::testing::Test {
protected:
    // Unlike GameSfxTest this fixture needs a real SoundInterface, because the loader looks
    // samples up by name. Memory has to be up before the interface is created.
    void SetUp() override {
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        // One name is the start of another, so a lookup that compared only a prefix could take
        // thud for thud_soft.
        for (const char* name : {"thud", "thud_soft", "ui_click"}) {
            SoundSample s{};
            s.name = SoundPoolStrDup(name);
            s.flags = uint32_t(si->sampleCount);
            si->AddSample(&s);
        }
    }
    void TearDown() override {
        // The interface goes before the memory it was set up on, and the arena block is freed
        // last.
        delete si;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
    }
    // Reads a table from text in memory and returns the loader's count. The parser is closed here,
    // so a test can call this without cleaning up.
    int32_t Read(const std::string& text) {
        QoFPar* r = QoFParOpenText("audio\\sfx.txt", text.c_str(), int32_t(text.size()));
        EXPECT_NE(r, nullptr);
        const int32_t set = GameSfx_ReadTableFrom(r, "audio\\sfx.txt");
        QoFParClose(r);
        return set;
    }

    FrameworkArena arena{};
    MemoryManager pool;
    SoundInterface* si = nullptr;
};

TEST_F(GameSfxTableTest, GoodLinesSetTheirIdsAndBadLinesAreSkipped) {
    const int32_t thud = si->FindSample("thud");
    const int32_t soft = si->FindSample("thud_soft");
    const int32_t click = si->FindSample("ui_click");
    const int32_t set = Read(
        "sfx 0 thud_soft\n"
        "sfx 7 thud\n"
        "sfx 284 ui_click\n"
        "sfx 285 thud\n"     // outside 0-284
        "sfx -1 thud\n"      // outside 0-284
        "sfx seven thud\n"   // not a number
        "sfx 8\n"            // no sample name
        "sfx\n"              // no words
        "sfx 9 no_such\n"    // unknown sample
        "sfx 7 ui_click\n"   // repeated: the last line holds
        "other 10 thud\n");  // not a table line
    // Four lines are good, but two of them name id 7, and the result counts ids: 0, 7 and 284.
    EXPECT_EQ(set, 3);
    EXPECT_EQ(Sfx_ToEngineId(0), soft);
    EXPECT_EQ(Sfx_ToEngineId(7), click);
    EXPECT_EQ(Sfx_ToEngineId(284), click);
    // These are an id no line names, the ids of the skipped lines, the first id past the table and
    // -1 as an unsigned value.
    for (uint32_t none : {1u, 8u, 9u, 10u, 285u, 0xFFFFFFFFu})
        EXPECT_EQ(Sfx_ToEngineId(none), -1) << none;
    (void)thud;
}

TEST_F(GameSfxTableTest, AMissingFileLeavesEveryIdWithoutASoundAndKeepsTheHooks) {
    // Kept as a named function pointer so that the same address can be compared with the one
    // stored in the table.
    static constexpr GameSfxMusicReadyHook ready = [] { return 1; };
    // The read sets no id and returns 0, but the hook passed along with it is stored all the same.
    EXPECT_EQ(GameSfx_ReadTable("audio\\no_such_sfx.txt", nullptr, ready), 0);
    EXPECT_EQ(Sfx_ToEngineId(0), -1);
    EXPECT_EQ(GameSfx_Table->musicReadyHook, ready);
}

// Registering by name: a listed sample counts uses up to 255, unknown names
// and null names register nothing, a full table takes no more.
TEST_F(GameSfxTableTest, LevelSourcesCountUsesAndStopAtSixtyFour) {
    WorldInfo world{};
    LevelSfx_Reset(&world);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    // With -1 as the engine id the source is found by its name. All 300 calls land on a single
    // entry, whose use count stops at 255 and does not wrap to 44.
    for (int32_t i = 0; i < 300; ++i)
        EXPECT_EQ(LevelSfx_Register(&world, &at, "thud", -1), si->FindSample("thud"));
    EXPECT_EQ(world.sfxSources.count, 1);
    EXPECT_EQ(world.sfxSources.entries[0].uses, 255);
    EXPECT_EQ(world.sfxSources.entries[0].position.z, 3.0f);
    EXPECT_EQ(LevelSfx_Register(&world, nullptr, "no_such", -1), -1);
    EXPECT_EQ(LevelSfx_Register(&world, nullptr, nullptr, -1), -1);
    EXPECT_EQ(world.sfxSources.count, 1);
    // A new id takes a new entry without needing a name. Entry 0 is already thud, so 63 ids from
    // 500 on fill entries 1 to 63.
    for (int32_t id = 500; world.sfxSources.count < kLevelSfxSources; ++id)
        LevelSfx_Register(&world, nullptr, nullptr, id);
    // The table is full, so this id is dropped; the last entry keeps 562 and is not overwritten.
    LevelSfx_Register(&world, nullptr, nullptr, 1200);
    EXPECT_EQ(world.sfxSources.count, kLevelSfxSources);
    EXPECT_EQ(world.sfxSources.entries[kLevelSfxSources - 1].engineId, 500 + 62);
    LevelSfx_Reset(&world);
    EXPECT_EQ(world.sfxSources.count, 0);
    // The reset clears the entries as well as the count, so no old id is left behind in an unused
    // entry.
    EXPECT_EQ(world.sfxSources.entries[5].engineId, -1);
}

// ---- Playing --------------------------------------------------------------------------------

TEST_F(GameSfxTest, IdsOutsideTheTablePlayNothing) {
    SoundHandle handle;
    // 285 is the first id past the end, -1 the usual mark for no sound and 100000 far outside.
    for (int32_t id : {285, -1, 100000}) {
        EXPECT_EQ(Sfx_Play(id, nullptr, 0), 0) << id;
        Sfx_PlayAtVolume(id, nullptr, 0.5f);
        Sfx_PlayEx(id, nullptr, &handle, 0);
        Sfx_PlayOrUpdate(id, nullptr, 0.5f, &handle);
    }
    EXPECT_EQ(GameSfx_Log.plays, 0);
    // Id 3 is inside the table, but its entry holds no sample, and that is as silent as an id
    // outside it.
    GameSfx_SetEngineId(3, -1);
    EXPECT_EQ(Sfx_Play(3, nullptr, 0), 0) << "an id without a sample";
    EXPECT_EQ(GameSfx_Log.plays, 0);
}

TEST_F(GameSfxTest, ThePlayFormsPassVolumePitchHandleAndMask) {
    const QoVec at = {4.0f, 5.0f, 6.0f};
    SoundHandle own;
    Sfx_Play(12, &at, 0x2);
    EXPECT_EQ(GameSfx_Log.engineId, S(12));
    EXPECT_EQ(GameSfx_Log.volume, 1.0f);
    EXPECT_EQ(GameSfx_Log.pitch, 1.0f);
    EXPECT_EQ(GameSfx_Log.playerMask, 0x2);
    // The log shows a null handle when the caller gave none of its own.
    EXPECT_EQ(GameSfx_Log.handle, nullptr) << "the shared handle";
    EXPECT_EQ(GameSfx_Log.position.y, 5.0f);
    Sfx_PlayEx(13, nullptr, &own, 1);
    EXPECT_EQ(GameSfx_Log.handle, &own);
    EXPECT_FALSE(GameSfx_Log.hasPosition) << "at the listener";
    Sfx_PlayAtVolume(14, &at, 0.25f);
    EXPECT_EQ(GameSfx_Log.volume, 0.25f);
    EXPECT_EQ(GameSfx_Log.playerMask, 0);
    // The raw form takes an engine id, so 900 is logged as given and does not go through the
    // table.
    Sfx_PlayRaw(900, nullptr, 4);
    EXPECT_EQ(GameSfx_Log.engineId, 900);
    Sfx_PlayEngineEx(1600, nullptr, &own, 0);  // past the sample table
    // The log still shows the play before: the id 1600 was refused and left no trace.
    EXPECT_EQ(GameSfx_Log.engineId, 900);
}

TEST_F(GameSfxTest, TheRandomSoundTimerHoldsTheNamedOneShotsBack) {
    EXPECT_EQ(Sfx_RandomTimer, 3.0f);
    Sfx_UpdateTimers(1.0f);
    EXPECT_EQ(Sfx_RandomTimer, 2.0f);
    // The timer is above 0, so none of the hundred tries may play.
    Sfx_RandomTimer = 1.0f;
    const int32_t plays = GameSfx_Log.plays;
    for (int32_t i = 0; i < 100; ++i)
        Sfx_MaybePlayNamed("anything", nullptr);
    EXPECT_EQ(GameSfx_Log.plays, plays) << "the timer has not run out";
    Sfx_RandomTimer = -1.0f;
    // A timer already below 0 is left alone and does not run on to -2.
    Sfx_UpdateTimers(1.0f);
    EXPECT_EQ(Sfx_RandomTimer, -1.0f) << "the timer stops at or below 0";
}

// ---- Voices ---------------------------------------------------------------------------------

TEST_F(GameSfxTest, VoicesChooseTheOwnSoundOrTheKindsDefault) {
    // kind goes into the type's flags, ability and word2 into its data. hurt and grunt are the
    // expected engine ids, with -1 for silence.
    struct Case {
        const char* what;
        uint32_t kind, ability, word2;
        bool female, ownHurt;
        int32_t hurt, grunt;
    } cases[] = {
        {"plain", 0, 0, 0, false, false, S(38), S(33)},
        {"female", 0, 0, 0, true, false, S(37), S(32)},
        {"beast", 0x40000000, 0, 0, false, false, S(36), S(31)},
        {"robot", 0x10, 0, 0, false, false, -1, -1},
        {"vehicle", 0x2000, 0, 0, false, false, -1, -1},
        {"silent voice", 0, 0, 0x400, false, false, -1, -1},
        {"own voice", 0, 0, 0, false, true, 777, S(33)},
        // A customised female of a male type does not take its type's voice.
        {"female of a male type", 0, 0, 0, true, true, S(37), S(32)},
        {"female type and character", 0, kCharAbilityGirl, 0, true, true, 777, S(32)},
    };
    // A player is heard without being drawn, so silence in a row comes from the row's own flags.
    Player(0);
    for (const Case& c : cases) {
        type.kindFlags = c.kind;
        data.abilities = c.ability;
        data.flagWords[1] = c.word2;
        // Only the hurt sound is ever the character's own, so the grunt column shows the default
        // even in the own voice rows.
        data.sounds[kCharSoundHurt] = int16_t(c.ownHurt ? 777 : -1);
        // The character's own female mark uses the same bit as the type's ability. The type's
        // voice is dropped when the character has the bit and the type does not.
        ch->moveFlags3 = c.female ? kCharAbilityGirl : 0u;
        int32_t plays = GameSfx_Log.plays;
        // The result is 1 even for the silent rows: it says that the character may be heard, not
        // that a sound was played.
        EXPECT_EQ(Char_PlayHurtSfx(ch.get()), 1) << c.what;
        EXPECT_EQ(Played(plays), c.hurt) << c.what;
        // In a silent row the log still holds the handle of an earlier play, so there is nothing
        // to compare.
        if (c.hurt >= 0) {
            EXPECT_EQ(GameSfx_Log.handle, &ch->hurtSound) << c.what;
        }
        // The hurt sound may have raised the count, so it is read again before the grunt.
        plays = GameSfx_Log.plays;
        Char_PlayGruntSfx(ch.get());
        EXPECT_EQ(Played(plays), c.grunt) << c.what;
    }
}

// Only players, bosses and characters drawn this frame are heard.
TEST_F(GameSfxTest, AnUnseenBystanderMakesNoVoice) {
    // Static so that the captureless lambda can reach it, and set to 0 below because it outlives a
    // single run of the test.
    static int32_t hooked;
    hooked = 0;
    CharSfx_HurtHook = [](GameObject*) { ++hooked; };
    EXPECT_EQ(Char_PlayHurtSfx(ch.get()), 0);
    Char_PlayGruntSfx(ch.get());
    Char_PlayDieSfx(ch.get());
    EXPECT_EQ(GameSfx_Log.plays, 0);
    // For an unheard character the call ends before the hook; it does not merely skip the sound.
    EXPECT_EQ(hooked, 0);
    ch->drawnLastFrame = 1;
    EXPECT_EQ(Char_PlayHurtSfx(ch.get()), 1);
    EXPECT_EQ(hooked, 1);
    // Drawing is switched off again to show that the boss flag is enough by itself.
    ch->drawnLastFrame = 0;
    ch->bossFlag = 1;
    Char_PlayGruntSfx(ch.get());
    EXPECT_EQ(GameSfx_Log.engineId, S(33));
}

TEST_F(GameSfxTest, DeathVoicesByKindAndTheHookRunsEvenWhenSilent) {
    // The same number means different things per column: 0x2000 in kind marks a vehicle, while in
    // word3 it turns that vehicle into a boat.
    struct Case {
        const char* what;
        uint32_t kind, ability, word3;
        bool female;
        int32_t sound;
    } cases[] = {
        {"cannon", 0, 0x800, 0, false, S(39)},
        {"flying vehicle", 0x2000, 0, 0x4000, false, S(40)},
        {"boat", 0x2000, 0, 0x2000, false, S(41)},
        {"vehicle", 0x2000, 0, 0, false, S(39)},
        {"curio", 0x4000000, 0, 0, false, S(42)},
        {"robot", 0x10, 0, 0, false, S(43)},
        {"beast", 0x40000000, 0, 0, false, S(44)},
        {"critter", 0, 0, 0x400, false, -1},
        {"female", 0, 0, 0, true, S(45)},
        {"plain", 0, 0, 0, false, S(46)},
    };
    static int32_t deaths;
    deaths = 0;
    CharSfx_DeathHook = [](GameObject*) { ++deaths; };
    Player(1);
    // Each case overwrites all four inputs, so nothing is carried over from the row before.
    for (const Case& c : cases) {
        type.kindFlags = c.kind;
        data.abilities = c.ability;
        data.flagWords[2] = c.word3;
        ch->moveFlags3 = c.female ? kCharAbilityGirl : 0u;
        const int32_t plays = GameSfx_Log.plays;
        Char_PlayDieSfx(ch.get());
        EXPECT_EQ(Played(plays), c.sound) << c.what;
    }
    // All ten rows count, including the critter, which makes no sound.
    EXPECT_EQ(deaths, int32_t(std::size(cases))) << "once per death";
    Char_PlayDeathCry(ch.get());
    EXPECT_EQ(deaths, int32_t(std::size(cases))) << "a death cry runs no hook";
}

TEST_F(GameSfxTest, TheDoomedVoiceIsTheCharactersOwnOnly) {
    Player(0);
    // There is no default to fall back on, so even a player gets 0 here, unlike the hurt voice,
    // which reports 1 when silent.
    EXPECT_EQ(Char_PlayDoomedSfx(ch.get()), 0);
    data.sounds[kCharSoundDoomed] = 55;
    EXPECT_EQ(Char_PlayDoomedSfx(ch.get()), 1);
    EXPECT_EQ(GameSfx_Log.engineId, 55);
}

TEST_F(GameSfxTest, ThePunchTakesTheOverrideThenTheTypesThenTheDefault) {
    Player(1);
    Char_PlayPunchSfx(ch.get());
    // The default is game sound 112, which the fixture maps to engine id 212.
    EXPECT_EQ(GameSfx_Log.engineId, S(112));
    EXPECT_EQ(GameSfx_Log.handle, &ch->punchSound);
    // The mask has one bit per player: slot 1 gives 1 << 1 = 0x2.
    EXPECT_EQ(GameSfx_Log.playerMask, 0x2);
    data.sounds[kCharSoundPunch] = 66;
    Char_PlayPunchSfx(ch.get());
    EXPECT_EQ(GameSfx_Log.engineId, 66);
    // The override is a game sound id and goes through the table, so 20 becomes 120. The type's
    // own 66 is an engine id and is used as it stands.
    ch->voiceSfx = 20;
    Char_PlayPunchSfx(ch.get());
    EXPECT_EQ(GameSfx_Log.engineId, S(20));
    Player(5);
    Char_PlayPunchSfx(ch.get());
    EXPECT_EQ(GameSfx_Log.playerMask, 0) << "only players 0 and 1 are named";
}

// ---- Movement -------------------------------------------------------------------------------

TEST_F(GameSfxTest, JumpsByKindAndTheVolumeOfOthers) {
    // For kind 0x8 the jump number picks the sound, and the ids do not follow its order: jump 2
    // gives sound 6 and jump 3 gives sound 4. Jump 5 is past the list and stays silent.
    struct Case {
        uint32_t kind;
        int32_t jump;
        int32_t sound;
    } cases[] = {{0, 3, S(0)},   {0x40, 2, S(1)}, {0x8, 0, S(2)}, {0x8, 1, S(3)},
                 {0x8, 2, S(6)}, {0x8, 3, S(4)},  {0x8, 4, S(5)}, {0x8, 5, -1}};
    for (const Case& c : cases) {
        type.kindFlags = c.kind;
        const int32_t plays = GameSfx_Log.plays;
        Char_PlayJumpSfx(ch.get(), c.jump);
        EXPECT_EQ(Played(plays), c.sound) << c.kind << " " << c.jump;
    }
    // The last row left kind 0x8 in the type, so it is cleared before the volume checks.
    type.kindFlags = 0;
    // A jump is heard from a bystander that is not drawn, only more quietly, where a voice would
    // be dropped altogether.
    Char_PlayJumpSfx(ch.get(), 0);
    EXPECT_EQ(GameSfx_Log.volume, 0.5f) << "a bystander at half volume";
    EXPECT_EQ(GameSfx_Log.position.y, 0.5f) << "at the body centre";
    // Comes last, since the helper cannot turn the character back into a bystander.
    Player(0);
    Char_PlayJumpSfx(ch.get(), 0);
    EXPECT_EQ(GameSfx_Log.volume, 1.0f);
    EXPECT_EQ(GameSfx_Log.playerMask, 0x1);
}

TEST_F(GameSfxTest, LandingsByKind) {
    // normal, lunge, slam and roll are the character's own engine ids, -1 for none. Rows that set
    // several of them show which one the landing kind picks.
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t typeKind, ability;
        int16_t normal, lunge, slam, roll;
        bool metal, liquid;
        int32_t sound;
    } cases[] = {
        {"none", -1, 0, 0, -1, -1, -1, -1, false, false, -1},
        {"normal", 0, 0, 0, -1, -1, -1, -1, false, false, S(7)},
        {"normal, own", 0, 0, 0, 70, -1, -1, -1, false, false, 70},
        {"normal on metal", 0, 0, 0, 70, -1, -1, -1, true, false, S(8)},
        {"robot", 0, 0x10, 0, -1, -1, -1, -1, false, false, S(9)},
        {"robot on metal", 0, 0x10, 0, -1, -1, -1, -1, true, false, S(10)},
        {"normal in water", 0, 0, 0, -1, -1, -1, -1, false, true, -1},
        {"lunge, own", 1, 0, 0, -1, 71, 72, -1, false, false, 71},
        {"lunge of a magic wielder", 1, 0x8, 0, -1, -1, -1, -1, false, false, S(11)},
        {"lunge without a sound", 1, 0, 0, -1, -1, -1, -1, false, false, -1},
        {"slam", 2, 0, 0, -1, -1, 72, -1, false, false, 72},
        {"hard", 3, 0, 0, -1, -1, -1, -1, false, false, S(13)},
        {"combat roll, own", 4, 0, 0, -1, -1, -1, 74, false, false, 74},
        {"combat roll", 4, 0, 0, -1, -1, -1, -1, false, false, S(14)},
        {"past the kinds", 5, 0, 0, 70, 71, 72, 74, false, false, -1},
    };
    // For a normal landing metal comes before the own sound: with 70 set, metal still gives sound
    // 8. The own lunge 71 plays alone although a slam 72 is set, because that row lacks the
    // super-strength ability.
    for (const Case& c : cases) {
        type.kindFlags = c.typeKind;
        data.abilities = c.ability;
        data.sounds[kCharSoundLandNormal] = c.normal;
        data.sounds[kCharSoundLandLunge] = c.lunge;
        data.sounds[kCharSoundLandSlam] = c.slam;
        data.sounds[kCharSoundLandCombatRoll] = c.roll;
        level.flags = c.metal ? 1u << kLevelBitMetal : 0u;
        // Landings are silenced by underWater; the footstep test sets atWaterSurface, which
        // changes the sound but does not silence it.
        ch->underWater = c.liquid ? 1 : 0;
        const int32_t plays = GameSfx_Log.plays;
        Char_PlayLandSfx(ch.get(), c.kind);
        EXPECT_EQ(Played(plays), c.sound) << c.what;
    }
    // A super-strength lunge slams first.
    data.abilities = 0x800000;
    data.sounds[kCharSoundLandLunge] = 71;
    data.sounds[kCharSoundLandSlam] = 72;
    type.kindFlags = 0;
    const int32_t plays = GameSfx_Log.plays;
    Char_PlayLandSfx(ch.get(), 1);
    // The log keeps just the latest play, so the order shows in two plays counted with the lunge,
    // 71, as the last.
    EXPECT_EQ(GameSfx_Log.plays, plays + 2);
    EXPECT_EQ(GameSfx_Log.engineId, 71);
}

TEST_F(GameSfxTest, FootstepsByStateSurfaceAndKind) {
    // The hook answers with a value each row sets. -1 means it has no choice, and the normal rules
    // go on.
    static int32_t hookAnswer;
    GameSfx_Table->footstepHook = [](const GameObject*, int32_t) { return hookAnswer; };
    // The later rows set the own sound 80, the hook's 81 and surface 6 together to show the order:
    // a float or climb context wins over the surface, and the surface wins over the other two.
    struct Case {
        const char* what;
        int32_t context;
        int8_t stage;
        uint32_t typeKind;
        int16_t own;
        int32_t hook;
        uint8_t surface;
        bool metal, liquid;
        int32_t sound;
    } cases[] = {
        {"plain", -1, 0, 0, -1, -1, 0, false, false, S(15)},
        {"on metal", -1, 0, 0, -1, -1, 0, true, false, S(16)},
        {"robot", -1, 0, 0x10, -1, -1, 0, false, false, S(17)},
        {"robot on metal", -1, 0, 0x10, -1, -1, 0, true, false, S(18)},
        {"beast", -1, 0, 0x40000000, -1, -1, 0, false, false, S(21)},
        {"in water", -1, 0, 0, -1, -1, 0, false, true, S(19)},
        {"own", -1, 0, 0, 80, -1, 0, false, false, 80},
        {"the hook", -1, 0, 0, -1, 81, 0, false, false, 81},
        {"surface 6", -1, 0, 0, 80, 81, 6, false, false, S(26)},
        {"float", 2, 0, 0, 80, 81, 6, false, false, S(28)},
        {"climb", 1, 0, 0, 80, 81, 6, false, false, S(27)},
        {"climb, stage 5", 1, 5, 0, 80, 81, 6, false, false, S(25)},
    };
    // The context ids are globals that the fixture does not save, so the test gives them small
    // fixed values and puts the old ones back at the end.
    const int32_t savedClimb = CharContextId_Climb, savedFloat = CharContextId_Float;
    CharContextId_Climb = 1;
    CharContextId_Float = 2;
    for (const Case& c : cases) {
        ch->ctx.contextId = int16_t(c.context);
        ch->ctx.ctxStage = c.stage;
        type.kindFlags = c.typeKind;
        data.sounds[kCharSoundFootstep] = c.own;
        hookAnswer = c.hook;
        ch->surfaceType = c.surface;
        level.flags = c.metal ? 1u << kLevelBitMetal : 0u;
        // Water replaces the step with sound 19, whereas a landing under water makes no sound.
        ch->atWaterSurface = c.liquid ? 1 : 0;
        const int32_t plays = GameSfx_Log.plays;
        const int32_t rumbles = Rumble_Record.tickCalls;
        Char_PlayFootstepSfx(ch.get());
        EXPECT_EQ(Played(plays), c.sound) << c.what;
        // Only the climb at stage 5, the row that expects sound 25, may call the rumble; each
        // other row must leave the call count unchanged.
        EXPECT_EQ(Rumble_Record.tickCalls - rumbles, c.sound == S(25) ? 1 : 0) << c.what;
    }
    // The single rumble call of the whole table, from the stage 5 climb, leaves 2 in the record.
    EXPECT_EQ(Rumble_Record.ticks, 2);
    CharContextId_Climb = savedClimb;
    CharContextId_Float = savedFloat;
}

TEST_F(GameSfxTest, TheSwordOfAnUnseenNonPlayerIsSilent) {
    // -1 asks for the default sword sound. The character is neither a player nor drawn, so nothing
    // plays yet; the same call after drawnLastFrame is set gives sound 88.
    Char_PlaySwordSfx(-1, ch.get(), nullptr);
    EXPECT_EQ(GameSfx_Log.plays, 0);
    ch->drawnLastFrame = 1;
    Char_PlaySwordSfx(-1, ch.get(), nullptr);
    EXPECT_EQ(GameSfx_Log.engineId, S(88));
    const QoVec at = {9.0f, 9.0f, 9.0f};
    // An id that is given is an engine id: 600 is logged as it is, and the sound is placed at the
    // given point and not at the character.
    Char_PlaySwordSfx(600, ch.get(), &at);
    EXPECT_EQ(GameSfx_Log.engineId, 600);
    EXPECT_EQ(GameSfx_Log.position.x, 9.0f);
}

TEST_F(GameSfxTest, TheEngineLoopSeeksTheThrottleAndTheSirenFollows) {
    data.sounds[kCharSoundEngine] = 90;
    GameFrameTime = 0.25f;
    Player(0);
    // The level moves towards the throttle by the frame time, from 0 to 0.25 here. An uncapped
    // throttle of 3 must not speed it up.
    Vehicle_UpdateEngineSfx(ch.get(), 1, 3.0f);  // the throttle is capped at 1
    EXPECT_FLOAT_EQ(ch->engineLevel, 0.25f);
    EXPECT_EQ(GameSfx_Log.engineId, 90);
    EXPECT_EQ(GameSfx_Log.handle, &ch->engineSound);
    // The volume runs from 0.5 at rest to 1 at full level, so 0.25 gives 0.625.
    EXPECT_FLOAT_EQ(GameSfx_Log.volume, 0.5f + 0.5f * 0.25f);
    EXPECT_GT(GameSfx_Log.pitch, 0.6f);
    // The siren is a second sound of the same update. The log shows only the last play, so 91 also
    // tells that it comes after the engine.
    data.sounds[kCharSoundSiren] = 91;
    Vehicle_UpdateEngineSfx(ch.get(), 0, 1.0f);
    EXPECT_EQ(GameSfx_Log.engineId, 91) << "the siren plays last";
    level.flags = 0x400;  // a level kind without vehicle engines
    const int32_t plays = GameSfx_Log.plays;
    Vehicle_UpdateEngineSfx(ch.get(), 0, 1.0f);
    // Both the engine and the siren are still set, so this level flag silences the whole update
    // and not just the loop.
    EXPECT_EQ(GameSfx_Log.plays, plays);
    // This fixture does not save the frame time, so the test sets it to a thirtieth of a second
    // for whatever runs next.
    GameFrameTime = 1.0f / 30.0f;
}

}  // namespace
