// A level's option sections: "levelbeforeload" with the game's table second,
// "levelafterload" with its clamps, flags, music slots and builder names,
// and the checks after reading.
#include "game/levels/LevelOptions.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofpar.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/LevelKeywords.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/LevelSoundTestSupport.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"
#include "game/vehicles/VehicleNightEffects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

namespace {

// Adds the newline before the closing tag itself, so callers can pass lines without one at the
// end.
std::string Section(const char* name, const std::string& lines) {
    return std::string("<") + name + ">\n" + lines + "\n</" + name + ">\n";
}

// Works on one level record and one world info held as plain members, without a level list or a
// loaded world. The option reader keeps pointers to both, which ties them to the life of the
// fixture.
class LevelOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelOptionsResetForTests();
        QoSeamsResetForTests();
        // The options are laid over a record that already has the list's defaults, so a field that
        // a test does not name has a known value.
        Levels_SetDefaults(&level, 0);
        world.level = &level;
    }
    // Reading leaves Levels_Configuring and LevelOptions_World pointing at this fixture's members,
    // so the reset has to come before they are destroyed.
    void TearDown() override {
        LevelOptionsResetForTests();
        Game_VehicleManager = nullptr;
    }
    // The reader takes a non-const char pointer, so the section is built in a local string for
    // each call. The null table means that no second set of keywords is tried.
    void After(const std::string& lines) {
        std::string text = Section("levelafterload", lines);
        Level_ReadAfterLoadOptions(&world, &level, text.data(), nullptr);
    }
    // Value-initialised, so camSettings starts as null and the sock keywords find no sock set
    // unless a test supplies one.
    WorldInfo world{};
    LevelData level{};
};

// Both tables end with an entry whose keyword is null, and the loops rely on it. An entry without
// a handler would be called through a null pointer when its keyword turned up. Adding or removing
// a keyword means changing the expected count too.
TEST_F(LevelOptionsTest, TheTablesHoldTheirKeywordCounts) {
    int32_t n = 0;
    for (const QoFParCommand* c = Level_BeforeLoadOptionTable(); c->keyword; ++c, ++n)
        EXPECT_NE(c->handler, nullptr) << c->keyword;
    EXPECT_EQ(n, kLevelBeforeLoadOptionCount);
    n = 0;
    for (const QoFParCommand* c = Level_AfterLoadOptionTable(); c->keyword; ++c, ++n)
        EXPECT_NE(c->handler, nullptr) << c->keyword;
    EXPECT_EQ(n, 75);
}

// Each case reads one after-load section into a record with the list's
// defaults (plus the set-up given) and checks one outcome.
TEST_F(LevelOptionsTest, AfterLoadKeywordsStoreClampAndFlag) {
    using Check = std::function<bool(const LevelData&)>;
    using Prep = std::function<void(LevelData&)>;
    // Returns a check for one flag bit, so that the table below can name the bit directly; noBit
    // is its opposite.
    const auto bit = [](int32_t b) {
        return [b](const LevelData& l) { return LevelData_HasFlag(&l, b); };
    };
    const auto noBit = [](int32_t b) {
        return [b](const LevelData& l) { return !LevelData_HasFlag(&l, b); };
    };
    const Prep none = [](LevelData&) {};
    // The clamp rows show the limits from outside: farclip 5 becomes 10 and 30000 becomes 20000,
    // nearclip stays within 0.001 and 1, farclip_hack within 0.1 and 50. The not-a-number rows
    // matter because every ordered comparison with such a value is false, so a clamp that only
    // asks whether the value is too low or too high would let it through.
    const struct Case {
        const char* lines;
        // Runs after the defaults are set and before the section is read, for cases that depend on
        // what the record held beforehand, such as a flag already on or a name already filled in.
        Prep prep;
        Check check;
    } cases[] = {
        {"farclip 5", none, [](const LevelData& l) { return l.farclip == 10; }},
        {"farclip_pc 30000", none, [](const LevelData& l) { return l.farclip == 20000; }},
        {"nearclip 0", none, [](const LevelData& l) { return l.nearclip == 0.001f; }},
        {"nearclip_pc 4", none, [](const LevelData& l) { return l.nearclip == 1.0f; }},
        {"farclip_hack 0", none, [](const LevelData& l) { return l.farclipHack == 0.1f; }},
        {"farclip_hack 70", none, [](const LevelData& l) { return l.farclipHack == 50.0f; }},
        // A fraction of 45 digits overflows both its digits and its divisor and
        // reads as not-a-number: the low end.
        {"nearclip .999999999999999999999999999999999999999999999", none,
         [](const LevelData& l) { return l.nearclip == 0.001f; }},
        {"farclip_hack .999999999999999999999999999999999999999999999", none,
         [](const LevelData& l) { return l.farclipHack == 0.1f; }},
        {"cam_pullback_dist .999999999999999999999999999999999999999999999", none,
         [](const LevelData& l) { return l.cameraPullBack == 0.0f; }},
        {"terlow -500", none, [](const LevelData& l) { return l.terrainLowLimit == -100; }},
        {"terlow 7", none, [](const LevelData& l) { return l.terrainLowLimit == 7; }},
        // Integers are cut to their fields' widths; a missing value reads 0.
        {"blobshadow_alpha 300", none, [](const LevelData& l) { return l.blobShadowAlpha == 44; }},
        {"reflect_range", none, [](const LevelData& l) { return l.reflectionRange == 0; }},
        {"blobshadow_fadenear 20\nblobshadow_fadefar 12", none,
         [](const LevelData& l) { return l.blobShadowFade[0] == 12 && l.blobShadowFade[1] == 12; }},
        {"blobshadow_fadenear 5\nblobshadow_fadefar 12", none,
         [](const LevelData& l) { return l.blobShadowFade[0] == 5 && l.blobShadowFade[1] == 12; }},
        // Background bytes: top red, bottom red, top green, bottom green, ...
        {"backr 9\nbackg_top 3\nbackb_bottom 4", none,
         [](const LevelData& l) {
             // "backr" without a suffix sets top and bottom, so bytes 0 and 1 are both 9. The _top
             // and _bottom forms set one byte each, 2 and 5 here, and the two bytes not named stay
             // at their default of 0.
             const uint8_t want[6] = {9, 9, 3, 0, 0, 4};
             return std::memcmp(l.backgroundColours, want, 6) == 0;
         }},
        {"cam_pullback_dist -3\ncam_lateral_dist 2.5", none,
         [](const LevelData& l) { return l.cameraPullBack == 0.0f && l.cameraLateral == 2.5f; }},
        {"cam_look_rot_mul 2\ncam_look_rot_mul_y 3", none,
         [](const LevelData& l) { return l.lookRotation[0] == 2.0f && l.lookRotation[1] == 3.0f; }},
        {"conveyor xspeed 1.5 junk zspeed -2", none,
         [](const LevelData& l) { return l.conveyor[0] == 1.5f && l.conveyor[1] == -2.0f; }},
        {"waterripple_endcol_a 260\nwaterripple_startcol_g 7", none,
         [](const LevelData& l) {
             // Colour parts are single bytes: 260 - 256 leaves 4. The alpha is the fourth byte and
             // green the second.
             return l.rippleEndColour[3] == 4 && l.rippleStartColour[1] == 7;
         }},
        {"use_vfx\nspecial_draw_distance 40", none,
         [](const LevelData& l) { return l.useVfx == 1 && l.specialDrawDistance == 40; }},
        {"METAL", none, bit(kLevelBitMetal)},
        {"side_view off", none, bit(kLevelBitSideView)},  // the flag keywords only set
        {"is_gate_race", none, bit(kLevelBitGateRace)},
        {"sock_pullback_useoffset", none, bit(kLevelBitSockPullBackOffset)},
        // "hidden_icons": "on" clears bit 23, "off" sets it, another word
        // leaves it.
        {"hidden_icons on", [](LevelData& l) { LevelData_SetFlag(&l, kLevelBitIconsHidden, true); },
         noBit(kLevelBitIconsHidden)},
        {"hidden_icons off", none, bit(kLevelBitIconsHidden)},
        {"hidden_icons maybe",
         [](LevelData& l) { LevelData_SetFlag(&l, kLevelBitIconsHidden, true); },
         bit(kLevelBitIconsHidden)},
        {"hidden_icons maybe", none, noBit(kLevelBitIconsHidden)},
        {"hidden_icons", none, noBit(kLevelBitIconsHidden)},
        {"underwater_hidden_icons on", none, bit(kLevelBitUnderwaterIconsHidden)},
        {"underwater_hidden_icons off",
         [](LevelData& l) { LevelData_SetFlag(&l, kLevelBitUnderwaterIconsHidden, true); },
         noBit(kLevelBitUnderwaterIconsHidden)},
        // The builder's names go only into empty fields, only when shorter
        // than 32 characters.
        {"builder_doorexitname Gate", none,
         [](const LevelData& l) { return std::strcmp(l.hubDoorName, "Gate") == 0; }},
        {"builder_doorexitname Gate", [](LevelData& l) { std::strcpy(l.hubDoorName, "FromList"); },
         [](const LevelData& l) { return std::strcmp(l.hubDoorName, "FromList") == 0; }},
        {"builder_setaimessage abcdefghijklmnopqrstuvwxyz01234", none,
         [](const LevelData& l) {
             // The 26 letters and 5 digits make 31 characters, the longest name that still leaves
             // room for the terminator in 32. The next case has one digit more and must leave the
             // field empty.
             return std::strcmp(l.hubLevelName, "abcdefghijklmnopqrstuvwxyz01234") == 0;
         }},
        {"builder_setaimessage abcdefghijklmnopqrstuvwxyz012345", none,
         [](const LevelData& l) { return l.hubLevelName[0] == 0; }},
        // A keyword of neither table changes nothing.
        {"max_spinners 9\nnot_a_keyword 3", none,
         [](const LevelData& l) { return l.maxSpinners == 0; }},
    };
    // The record is wiped and given its defaults again for each case, since values, flags and
    // names would otherwise carry over. It is assigned in place, so world.level stays valid.
    for (const Case& c : cases) {
        level = LevelData{};
        Levels_SetDefaults(&level, 0);
        c.prep(level);
        After(c.lines);
        EXPECT_TRUE(c.check(level)) << c.lines;
        // The bit says that the section was found and read, not that it changed something, so it
        // is also expected after lines with unknown keywords.
        EXPECT_TRUE(LevelData_HasFlag(&level, kLevelBitOptionsRead)) << c.lines;
    }
}

// The text has farclip once outside any section and once in the wrong one; neither may count.
TEST_F(LevelOptionsTest, WithoutTheSectionNothingChanges) {
    level.farclip = 123;
    // Near 20 beyond far 12 is a pair that the check after reading would pull down to 12. It stays
    // at 20, so that check is skipped along with the section.
    level.blobShadowFade[0] = 20;
    level.blobShadowFade[1] = 12;
    std::string text = "farclip 5\n<levelbeforeload>\nfarclip 5\n</levelbeforeload>\n";
    Level_ReadAfterLoadOptions(&world, &level, text.data(), nullptr);
    EXPECT_EQ(level.farclip, 123);
    EXPECT_EQ(level.blobShadowFade[0], 20);
    EXPECT_FALSE(LevelData_HasFlag(&level, kLevelBitOptionsRead));
    EXPECT_EQ(Levels_Configuring, nullptr);  // the targets are set only with a section
    // A null text and a null level are both accepted and leave everything as it is.
    Level_ReadAfterLoadOptions(&world, &level, nullptr, nullptr);
    Level_ReadAfterLoadOptions(&world, nullptr, text.data(), nullptr);
    // The return value tells whether there was a level to work on: it is 0 here although a bit was
    // asked for.
    EXPECT_EQ(LevelOptions_SetFlag(1, 0), 0);  // no level configured
}

// One section is read with two tables: the built-in keywords first, then the table passed in,
// which knows max_spinners and AIMessage. A keyword that belongs to the after-load section is
// passed over.
TEST_F(LevelOptionsTest, BeforeLoadReadsItsKeywordsThenTheGameTableAndKeepsItsTargets) {
    std::string text = Section("levelbeforeload",
                               "mipmapmode 258\nfix_strobing_anims\nmax_ter_groups 70000\n"
                               "max_ter_platforms 12\nmax_spinners 7\nfarclip 5\n"
                               "AIMessage Door_Open level 1\n");
    // Has to stand before the read, because the AIMessage line adds to Game_MessageSys while the
    // section is being parsed.
    MessageBoardScope board;
    Level_ReadBeforeLoadOptions(&world, &level, text.data(), Level_GameKeywordTable());
    // The field keeps the low byte of the number: 258 - 256 is 2.
    EXPECT_EQ(level.mipmapMode, 2);
    EXPECT_TRUE(LevelData_HasFlag(&level, kLevelBitFixStrobingAnims));
    // 70000 does not fit in 16 bits; 70000 - 65536 leaves 4464.
    EXPECT_EQ(level.maxTerrainGroups, int16_t(70000));
    EXPECT_EQ(level.maxTerrainPlatforms, 12);
    EXPECT_EQ(level.maxSpinners, 7);  // the game's table, second
    EXPECT_EQ(level.farclip, 20000);  // an after-load keyword: not read here
    EXPECT_FALSE(LevelData_HasFlag(&level, kLevelBitOptionsRead));
    // The message line makes the world's message.
    EXPECT_EQ(Game_MessageSys->messages.count, 1);
    // The message is filed under the world's key, so the name alone would not find it.
    const ZUBOMessage* door =
        ZUBOMessageSys::Find(Game_MessageSys, "Door_Open", ZUBOMessage_KeyOf(&world));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->outputCount, 1);
    EXPECT_EQ(door->outputValues[0], 1);
    // Both targets outlive the read, so that a later LevelOptions_SetFlag still knows which level
    // it works on.
    EXPECT_EQ(Levels_Configuring, &level);  // kept after reading
    EXPECT_EQ(LevelOptions_World, &world);

    // Without a world info the message lines are not handed on.
    ZUBOMessageSys::DeleteAll(Game_MessageSys);
    Level_ReadBeforeLoadOptions(nullptr, &level, text.data(), nullptr);
    EXPECT_EQ(Game_MessageSys->messages.count, 0);
}

// The routine takes the lower and the upper 32 bits as two arguments and adds them to what is
// there. 0x11 is bits 0 and 4; 0x20000 is bit 17 of the upper half, which is bit 49 of the whole.
TEST_F(LevelOptionsTest, TheSetFlagRoutineSetsBitsOfBothHalves) {
    Levels_Configuring = &level;
    // Starts from no flags, as the defaults would blur which bits the call has set.
    LevelData_SetFlags(&level, 0);
    EXPECT_NE(LevelOptions_SetFlag(0x11, 0x20000), 0);
    EXPECT_EQ(LevelData_Flags(&level), 0x11u | uint64_t{0x20000} << 32);
    // Asking for no bits still counts as success, because a level is configured; the flags must
    // come out unchanged.
    EXPECT_NE(LevelOptions_SetFlag(0, 0), 0);  // no bits: nothing to set
    EXPECT_EQ(LevelData_Flags(&level), 0x11u | uint64_t{0x20000} << 32);
}

// The first read has no sock set: the level's flag is set and the numeric values have nowhere to
// go. The second read repeats the lines with a set in place and expects the values there.
TEST_F(LevelOptionsTest, TheSockValuesGoToTheWorldsSockSetWhenItHasOne) {
    After("sock_pullback_useoffset\nsock_pullback_clampdist 4\nsock_SplitUpperYRatioOverride 0.5");
    EXPECT_TRUE(
        LevelData_HasFlag(&level, kLevelBitSockPullBackOffset));  // no sock set: the flag only
    CamSockSetHeader socks;
    world.camSettings = &socks;
    After(
        "sock_pullback_useoffset\nsock_pullback_clampdist 4\nsock_SplitUpperYRatioOverride 0.5\n"
        "sock_SplitLowerYRatioOverride 0.25\nsock_SplitVehicleExtraPullback 3");
    // The keyword acts twice, on the level's flag and on this bit of the sock set. The whole word
    // is compared, so no other bit may be on.
    EXPECT_EQ(socks.flags, kCamSockPullBackUsesOffset);
    // These values have exact binary forms, so comparing for equality is sound.
    EXPECT_EQ(socks.pullBackClampDistance, 4.0f);
    EXPECT_EQ(socks.splitUpperYRatio, 0.5f);
    EXPECT_EQ(socks.splitLowerYRatio, 0.25f);
    EXPECT_EQ(socks.splitVehicleExtraPullBack, 3.0f);
}

TEST_F(LevelOptionsTest, TheVehicleKeywordsReachTheVehicleManager) {
    // The block owns nothing but suitably aligned bytes. The manager is built into it by hand, so
    // its destructor must also be called by hand before the block is freed.
    auto block = std::make_unique<std::aligned_storage_t<sizeof(cZuboVehicleManager), 16>>();
    auto* manager = ::new (block.get()) cZuboVehicleManager;
    // This bit has nothing to do with night effects. It stays in every expected value below, which
    // shows that the keyword changes its own bit and leaves the others.
    manager->flags = cZuboVehicleManager::kFlagDataLoaded;
    Game_VehicleManager = manager;
    After("CacheVehicleSetup Buggy_Setup\nUseNightLevelVehiclePFX true");
    // A set-up whose file is not found is not counted, and the line after it is still read.
    EXPECT_EQ(manager->setupCount, 0);  // there is no such set-up file
    EXPECT_EQ(manager->flags, cZuboVehicleManager::kFlagDataLoaded | kVehicleManagerNightEffects);
    After("UseNightLevelVehiclePFX FALSE");  // any other word clears the bit
    EXPECT_EQ(manager->flags, cZuboVehicleManager::kFlagDataLoaded);
    // "true" and "TRUE" both set the bit, so the word is compared without regard to case. "yes" is
    // not recognised as true and clears it again.
    After("UseNightLevelVehiclePFX TRUE");
    EXPECT_EQ(manager->flags, cZuboVehicleManager::kFlagDataLoaded | kVehicleManagerNightEffects);
    After("UseNightLevelVehiclePFX yes");
    EXPECT_EQ(manager->flags, cZuboVehicleManager::kFlagDataLoaded);
    // Cleared before the destructor runs, so the global never points at a dead manager.
    Game_VehicleManager = nullptr;
    manager->~cZuboVehicleManager();
}

// Both pointers are stored as given, without a copy of the table. The second is just compared by
// address, so the address of a local int will do.
TEST_F(LevelOptionsTest, TheBeforeLoadTableIsKeptWithItsSecondPointer) {
    int second = 0;
    Levels_SetBeforeLoadTable(Level_GameKeywordTable(), &second);
    EXPECT_EQ(Levels_BeforeLoadTable, Level_GameKeywordTable());
    EXPECT_EQ(Levels_BeforeLoadSecond, &second);
}

// Music and the ambient sound, with a live sound interface.
class LevelOptionsSoundTest : public LevelSoundFixture {
protected:
    // The base class goes first because it provides the sound interface behind si, which the track
    // list is then hung on.
    void SetUp() override {
        LevelSoundFixture::SetUp();
        LevelOptionsResetForTests();
        Levels_SetDefaults(&level, 0);
        // "theme" exists in all three kinds, with samples 3, 4 and 5, while "chase" and "calm"
        // exist in one kind each. That lets the test tell a slot filled in every kind from one
        // filled in part.
        const struct {
            const char* name;
            int32_t kind;
            int32_t sample;
        } rows[] = {{"theme", kQoMusicQuiet, 3},
                    {"theme", kQoMusicAction, 4},
                    {"theme", kQoMusicNoMusic, 5},
                    {"chase", kQoMusicAction, 8},
                    {"calm", kQoMusicQuiet, 9}};
        for (size_t i = 0; i < std::size(rows); ++i) {
            std::snprintf(tracks[i].path, sizeof tracks[i].path, "audio\\music\\%zu.ogg", i);
            std::snprintf(tracks[i].name, sizeof tracks[i].name, "%s", rows[i].name);
            tracks[i].kind = rows[i].kind;
            // Both sample entries get the same number, so the expected id does not depend on which
            // of the two is used.
            tracks[i].sample[0] = tracks[i].sample[1] = rows[i].sample;
        }
        // The player only borrows this array. It has six elements and five are announced, so the
        // zeroed last one lies outside the list.
        si->musicPlayer.tracks = tracks;
        si->musicPlayer.trackCount = int32_t(std::size(rows));
    }
    // The borrowed array is taken away before the base class tears the sound interface down, since
    // it is a member of this fixture and not the player's to release.
    void TearDown() override {
        si->musicPlayer.tracks = nullptr;  // ours, not the player's
        si->musicPlayer.trackCount = 0;
        LevelOptionsResetForTests();
        LevelSoundFixture::TearDown();
    }
    void After(const std::string& lines) {
        std::string text = Section("levelafterload", lines);
        Level_ReadAfterLoadOptions(&world, &level, text.data(), nullptr);
    }
    QoMusicTrack tracks[6] = {};
};

// "music" writes slot 0 for each kind that has a track of the name. "music_other" looks for the
// first slot from 1 on that is empty in all three kinds, then fills the kinds it has a track for.
TEST_F(LevelOptionsSoundTest, MusicFillsSlotZeroAndMusicOtherTheNextFreeSlots) {
    After("music theme\nmusic_other chase");
    for (int32_t kind = 0; kind < kLevelMusicKinds; ++kind)
        EXPECT_EQ(level.musicIds[kind][0], 3 + kind);
    EXPECT_EQ(level.musicIds[0][1], -1);  // "chase" is of kind 2 only
    EXPECT_EQ(level.musicIds[1][1], 8);
    EXPECT_EQ(level.musicIds[2][1], -1);
    // A slot with any id is taken; five "music_other" lines fill slots 1 to
    // 5 (the first is filled already) and a sixth is ignored.
    level.musicIds[2][3] = 77;  // slot 3 taken by another id
    // Slot 1 is taken by "chase" and slot 3 by the 77, so the three "calm" lines go to slots 2, 4
    // and 5. Nothing is left for "theme".
    After("music_other calm\nmusic_other calm\nmusic_other calm\nmusic_other theme");
    EXPECT_EQ(level.musicIds[0][2], 9);
    EXPECT_EQ(level.musicIds[2][3], 77);
    EXPECT_EQ(level.musicIds[0][4], 9);
    EXPECT_EQ(level.musicIds[0][5], 9);
    // "calm" has no action track, so this entry is empty, but slot 5 still counts as taken because
    // of its quiet entry. Had "theme" been let in, this would be 4.
    EXPECT_EQ(level.musicIds[1][5], -1);
    // Every slot taken: the theme line above was ignored, as is this one.
    After("music_other theme");
    EXPECT_EQ(level.musicIds[1][5], -1);
    // Slot 0 belongs to "music", so however many "music_other" lines follow, it keeps its first
    // id.
    EXPECT_EQ(level.musicIds[0][0], 3);
}

// The sample name is matched without regard to case. The second read comes after a successful one,
// so it shows that an unknown name resets the sound to -1 and does not leave the rain playing.
TEST_F(LevelOptionsSoundTest, TheAmbientSoundIsTheSampleOfItsName) {
    Samples({"wind", "rain"});
    After("sfx_ambient RAIN");
    EXPECT_EQ(level.ambientSound, N("rain"));
    After("sfx_ambient nothing");
    EXPECT_EQ(level.ambientSound, -1);
}

}  // namespace
