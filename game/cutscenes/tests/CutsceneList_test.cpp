// The level's cutscene list and the cutscene text files, over files in a
// scratch folder: which records the level text and the start-up table make,
// what each keeps of the arena, the keyword file's edge cases, the played
// bits and the start-up table's file.
#include "game/cutscenes/CutsceneList.h"
#include "game/cutscenes/CutsceneFile.h"

#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"
// The writer's definitions (the cutscene tests' own program compiles them too).
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/cutscene_writer_support.cpp"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneClips.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/PlaceFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/scenes/GizmoCutscene.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"
#include "game/progress/AreaProgress.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The smallest data file: a header of version 10 with no tables.
std::string MinimalData(float frames) {
    // The header is copied over the whole string, and fields not set here stay zero. The end frame
    // is one less than the count, so 31 frames end at 30; a count of 0 would give -1, which does
    // not fit uint16_t.
    std::string bytes(sizeof(CutsceneHeader), '\0');
    CutsceneHeader h{};
    h.version = 10;
    h.frameCount = frames;
    h.endFrame = uint16_t(frames - 1.0f);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

// Gives each test a scratch folder with a cut subfolder, a 64 KiB arena and a world outside story
// play. Load turns a level text into a list and Parse turns one keyword file into a record; both
// pass the same cursor and end, so repeated calls in a test share one arena.
struct CutsceneListTest : FileLayerTest {
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 16);
    uintptr_t cursor = 0, end = 0;
    LevelData level{};
    WorldInfo world{};
    int32_t savedFreePlay = 0;

    void SetUp() override {
        FileLayerTest::SetUp();
        // Record and instance state is global and outlives a test, so both are reset before
        // anything loads.
        CutsceneRecordsResetForTests();
        CutsceneInstResetForTests();
        mk("cut");
        // The arena is handed over as plain addresses: cursor is the next free byte, end is one
        // past the last.
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
        world.level = &level;
        savedFreePlay = freePlay;
        freePlay = 1;  // not story play: only the cutscenes that ask load
    }
    void TearDown() override {
        freePlay = savedFreePlay;
        // An instance points to animation data inside the arena, and the arena is freed with the
        // fixture, so both instance lists are emptied first.
        CutsceneInst_ClearFirstList();
        CutsceneInst_ClearSecondList();
        CutsceneRecordsResetForTests();
        FileLayerTest::TearDown();
    }
    // The level's character model table: model i of type types[i] (loaded
    // when loaded[i]); the current world while the test runs.
    std::vector<CharModel> models;
    // Gives a type's index in models, or -1 for a type without a model. The table points into both
    // vectors, so neither may be resized while it is in use.
    std::vector<int16_t> slotOfType;
    CharModelTable table{};
    WorldInfo* savedWorld = nullptr;
    // Each value in types indexes slotOfType, so it must lie between 0 and typeCount - 1: types
    // {1, 2} with a count of 3 give {-1, 0, 1}. If a type is listed twice, its last index stays. A
    // test that calls this has to call DropModels as well, because TearDown does not put the
    // current world back.
    void UseModels(const std::vector<int16_t>& types, const std::vector<bool>& loaded,
                   int32_t typeCount) {
        models.assign(types.size(), CharModel{});
        slotOfType.assign(size_t(typeCount), -1);
        for (size_t i = 0; i < types.size(); ++i) {
            models[i] = {types[i], uint8_t(loaded[i] ? kCharModelLoaded : 0), 0, nullptr};
            slotOfType[size_t(types[i])] = int16_t(i);
        }
        table.typeCount = typeCount;
        table.modelCapacity = int32_t(models.size());
        table.models = models.data();
        table.slotOfType = slotOfType.data();
        world.charModels = &table;
        // Saved before it is replaced; a second call without DropModels in between would save the
        // test's own world here.
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
    }
    // Undoes UseModels and also drops the type list that tests set beside it. Called without
    // UseModels, it would make the null savedWorld current.
    void DropModels() {
        WorldInfo_Current = savedWorld;
        CharList_Set(nullptr, 0);
    }
    // The loader takes a writable char pointer, so the text is moved into a member that also
    // outlives the call. The next Load replaces it.
    CutsceneList* Load(std::string text) {
        text_ = std::move(text);
        // The second 0 is the level number, by which the start-up table is searched.
        return CutScenes_Load(text_.data(), nullptr, nullptr, nullptr, &cursor, &end, 0, 0, &world);
    }
    // Rewrites the same file on each call and parses it into a zeroed record, so defaults seen in
    // the result come from the parser. The returned copy still points to arrays in the arena,
    // which last as long as the fixture.
    CutsceneRecord Parse(const std::string& text) {
        put("cut/Parsed.txt", text);
        CutsceneRecord r{};
        CutsceneFile_Parse(&r, &cursor, &end, "cut\\Parsed.txt", nullptr, &world);
        return r;
    }

private:
    std::string text_;
};

// Four cutscene lines make two records: Plain does not ask to load, and ..\Outside, which climbs
// out of the cut folder, yields nothing. The scene line is passed over. The records' names lose
// folder and extension, so both are called Intro and both are kept.
TEST_F(CutsceneListTest, SectionLinesNameTheRecordsAndTheirFiles) {
    mk("cut/Sub");
    put("cut/Intro.txt", "always_load\nfpsec 60\n");
    put("cut/Intro.cu2", MinimalData(31));
    put("cut/Sub/Intro.txt", "always_load\nlooping\n");
    put("cut/Sub/Intro.cut", MinimalData(11));  // no .cu2: the .cut is taken
    put("cut/Plain.txt", "fpsec 20\n");         // not asked to load: dropped
    put("cut/Plain.cu2", MinimalData(5));
    const uintptr_t start = cursor;
    CutsceneList* list = Load(
        "<cutscenes>\ncutscene cut\\Intro.cu2\ncutscene Plain\nscene nothing\n"
        "cutscene Sub\\Intro\ncutscene ..\\Outside\n</cutscenes>\n");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    CutsceneRecord* intro = list->records[0];
    CutsceneRecord* sub = list->records[1];
    EXPECT_STREQ(intro->name, "Intro");
    EXPECT_STREQ(sub->name, "Intro");
    EXPECT_EQ(intro->fpsec, 60.0f);
    EXPECT_TRUE(sub->flags & CutsceneFlag::Looping);
    ASSERT_NE(intro->data, nullptr);
    ASSERT_NE(sub->data, nullptr);
    // 11 frames are those of cut/Sub/Intro.cut; 31 would mean that the folder was lost and
    // cut/Intro.cu2 was read in its place.
    EXPECT_EQ(CutsceneData_Header(sub->data)->frameCount, 11.0f);
    ASSERT_NE(intro->inst, nullptr);
    EXPECT_EQ(intro->inst->data, intro->data);
    // Everything lies in the arena, the pointer array last.
    for (const void* p : {static_cast<const void*>(list), static_cast<const void*>(intro),
                          static_cast<const void*>(sub), static_cast<const void*>(intro->data),
                          static_cast<const void*>(list->records)}) {
        // start was taken just before the load, so these bounds cover this load's share of the
        // arena.
        EXPECT_GE(reinterpret_cast<uintptr_t>(p), start);
        EXPECT_LT(reinterpret_cast<uintptr_t>(p), cursor);
    }
    // Two pointers past the start of the array is exactly the cursor, so nothing, padding
    // included, was taken after it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list->records + 2), cursor);
    // The search ignores case and returns the first of the two records named Intro. Plain had
    // files but made no record, so it is not found.
    EXPECT_EQ(Cutscene_FindByName(list, "intro"), intro);
    EXPECT_EQ(Cutscene_FindByName(list, "Plain"), nullptr);
}

TEST_F(CutsceneListTest, NothingToLoadLeavesTheCursorWhereItWas) {
    put("cut/Plain.txt", "fpsec 20\n");
    put("cut/Plain.cu2", MinimalData(5));
    put("cut/Gone.txt", "always_load\n");  // no animation file
    struct Case {
        const char* what;
        std::string text;
    };
    for (const Case& c : {Case{"no section", "name Level\n"},
                          Case{"no line loads",
                               "<cutscenes>\ncutscene Plain\ncutscene Gone\n"
                               "</cutscenes>\n"},
                          Case{"empty section", "<cutscenes>\n</cutscenes>\n"}}) {
        // A null result is not enough: room taken while the lines were tried has to be given back
        // too, so the cursor is compared for each text.
        const uintptr_t start = cursor;
        EXPECT_EQ(Load(c.text), nullptr) << c.what;
        EXPECT_EQ(cursor, start) << c.what;
    }
    // In story play or a cutscene level the animation always loads.
    level.flags = 0x40;
    // Plain was dropped above and its file has not changed, nor has freePlay, so the level flag
    // alone makes it load now.
    CutsceneList* list = Load("<cutscenes>\ncutscene Plain\n</cutscenes>\n");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 1);
}

TEST_F(CutsceneListTest, ADataFileLargerThanTheRoomIsRefused) {
    put("cut/Big.txt", "always_load\n");
    put("cut/Big.cu2", MinimalData(31) + std::string(4096, '\0'));
    // Lowering end leaves 2048 bytes of room. The 4096 bytes of padding alone exceed that, so the
    // file cannot fit whatever the header's size.
    end = cursor + 2048;
    const uintptr_t start = cursor;
    EXPECT_EQ(Load("<cutscenes>\ncutscene Big\n</cutscenes>\n"), nullptr);
    EXPECT_EQ(cursor, start);
}

TEST_F(CutsceneListTest, TheStartUpTableIsTheOnlySourceOnceItHasAnEntry) {
    mk("cut/Story");
    put("cut/Story/Opening.txt", "fpsec 15\n");
    put("cut/Story/Opening.cu2", MinimalData(21));
    put("cut/Intro.txt", "always_load\n");
    put("cut/Intro.cu2", MinimalData(31));
    put("cut/cutscenes.txt",
        "cutscene\n folder Story\n name Opening\n level 0\n goto_level 3\n door gate\n"
        " always_load\n goto_credits\ncutscene_end\n"
        "cutscene\n folder ..\\x\n name Bad\n level 0\ncutscene_end\n");
    put("cut/gizcutscenes.txt", "cutscene\n folder Story\n name Other\n level 5\ncutscene_end\n");
    // The table has an arena of its own, apart from the one levels load from. The entries' texts
    // lie in it, so perm has to outlive the last use of CutsceneConfig_Entries.
    std::vector<uint8_t> perm(4096);
    uintptr_t pc = reinterpret_cast<uintptr_t>(perm.data());
    uintptr_t pe = pc + perm.size();
    CutScenes_ConfigureList("cut\\cutscenes.txt", "cut\\gizcutscenes.txt", &pc, &pe);
    ASSERT_EQ(CutsceneConfig_Count, 2);  // the bad folder is dropped
    // Entries of the second file follow those of the first: Opening is index 0 and Other index 1.
    EXPECT_STREQ(CutsceneConfig_Entries[1].name, "Other");
    // The search by name ignores case and gives the entry's level number, here 5; the search by
    // level gives the entry itself.
    EXPECT_EQ(CutsceneConfig_FindByName("other"), 5);
    EXPECT_EQ(CutsceneConfig_FindByLevel(0), &CutsceneConfig_Entries[0]);

    // Intro has both files and asks to load, so it would make a record from the section. With the
    // table filled the section is ignored, and level 0 gets Opening instead.
    const std::string section = "<cutscenes>\ncutscene Intro\n</cutscenes>\n";
    CutsceneList* list = Load(section);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1);
    const CutsceneRecord* r = list->records[0];
    EXPECT_STREQ(r->name, "Opening");
    EXPECT_EQ(r->configEntry, &CutsceneConfig_Entries[0]);
    EXPECT_EQ(r->gotoLevel, 3);
    EXPECT_EQ(r->skipToLevel, 3);  // takes the destination
    EXPECT_STREQ(r->door, "gate");
    EXPECT_TRUE(r->flags & CutsceneFlag::GotoCredits);
    // A level the table has nothing for gets no list, section or not.
    const uintptr_t start = cursor;
    EXPECT_EQ(CutScenes_Load(const_cast<char*>(section.c_str()), nullptr, nullptr, nullptr, &cursor,
                             &end, 0, 7, &world),
              nullptr);
    EXPECT_EQ(cursor, start);
}

// Each case parses its text into a fresh record and its check reads what the keywords left there.
// The empty text comes first and shows the defaults.
TEST_F(CutsceneListTest, TheTextFileKeywordsSetTheRecord) {
    struct Case {
        const char* text;
        std::function<void(const CutsceneRecord&)> check;
    };
    const Case cases[] = {
        {"",
         [](const CutsceneRecord& r) {
             EXPECT_EQ(r.flags, kCutsceneDefaultFlags);
             EXPECT_EQ(r.fpsec, 30.0f);
             EXPECT_EQ(r.renderGroup, 2);
             EXPECT_EQ(r.musicTrack, -1);
             EXPECT_EQ(r.sounds[5].id, -1);
             EXPECT_EQ(r.subtitles, nullptr);
         }},
        {"in_game\ndraw_world on\n",
         [](const CutsceneRecord& r) {
             EXPECT_TRUE(r.flags & CutsceneFlag::InGame);
             EXPECT_TRUE(r.flags & CutsceneFlag::DrawWorld);
             EXPECT_FALSE(r.flags & CutsceneFlag::TakesOver);
         }},
        {"fade_in_at_start\nFADE_DOWN_AT_END 2\n",
         [](const CutsceneRecord& r) {
             // A fade keyword without a number takes 0.6 here, and the upper-case keyword is
             // matched all the same.
             EXPECT_FLOAT_EQ(r.fadeInAtStart, 0.6f);
             EXPECT_FLOAT_EQ(r.fadeOutAtEnd, 2.0f);
         }},
        {"blobshadow_fadenear 200\nblobshadow_fadefar 100\nblobshadow_alpha 300\n",
         [](const CutsceneRecord& r) {
             // The near distance of 200 is brought down to the far one of 100, and an alpha of 300
             // ends at 254, not 255.
             EXPECT_EQ(r.blobShadowFadeNear, 100);
             EXPECT_EQ(r.blobShadowFadeFar, 100);
             EXPECT_EQ(r.blobShadowAlpha, 254);
         }},
        {"drawgizmosys off\n",
         [](const CutsceneRecord& r) {
             // One keyword changes both flag words: the draw flag goes from flags and the hide
             // flag comes into flags2.
             EXPECT_FALSE(r.flags & CutsceneFlag::DrawGizmoSystem);
             EXPECT_TRUE(r.flags2 & CutsceneFlag2::HideAllGizmos);
         }},
        {"go_through_door door_name_of_16c\ngo_through_door short\n"
         "next_cut_scene Next\nnext_cut_scene next\n",
         [](const CutsceneRecord& r) {
             // The door ends as "short", with no tail of the 16-character name before it. The
             // second next_cut_scene, equal but for case, does not replace the first, and a record
             // with a next cutscene does not end its sequence.
             EXPECT_STREQ(r.door, "short");
             EXPECT_STREQ(r.nextCutScene, "Next");
             EXPECT_EQ(r.holdAudio, 1);
             EXPECT_EQ(Cutscene_EndsSequence(&r), 0);
         }},
        {"tex_anim 3 0.5\ntex_anim 4 2\ntex_anim -1 5\nfadescreen 1 2 3 4\nfadefog 1 -2 3 4\n"
         "fade_fog 0 1 2 3\nfadescreen 5 6 7 8\n",
         [](const CutsceneRecord& r) {
             // The line with id -1 is dropped as well, so one of the three remains. Of the four
             // fade lines two remain.
             EXPECT_EQ(r.texAnimCount, 1);
             EXPECT_EQ(r.texAnims[0].id, 4);  // the first frame was below 1
             EXPECT_EQ(r.fadeCount, 2);
             EXPECT_EQ(r.fadeKinds[0], 0);
             EXPECT_EQ(r.fadeKinds[1], 1);
         }},
        {"lsv_scale -3\nplay_once\npart_of_sequence\nreplace_suit no_offsets odd\n",
         [](const CutsceneRecord& r) {
             // A negative scale is held at 0. No next cutscene is named here, so part_of_sequence
             // is enough to keep the record from ending its sequence. The stray word after
             // no_offsets does not undo it.
             EXPECT_EQ(r.lsvScale, 0.0f);
             EXPECT_TRUE(r.flags2 & CutsceneFlag2::PlayOnce);
             EXPECT_EQ(Cutscene_EndsSequence(&r), 0);
             EXPECT_TRUE(r.flags & CutsceneFlag::ReplaceSuitNoOffsets);
         }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas that do not know their case, so the trace puts the keyword
        // text into the message of a failure.
        SCOPED_TRACE(c.text);
        c.check(Parse(c.text));
    }
}

TEST_F(CutsceneListTest, SubtitlesAndOverlaysKeepRunsOfTheirOwn) {
    // The two kinds alternate in the text, so storing entries simply in the order of the lines
    // would mix them. Each kind has three lines and loses one.
    const CutsceneRecord r = Parse(
        "subtitle text_char HELLO start_time 5 end_time 6 fade_time 0.6 align top_right\n"
        "map_overlay start_location 1 end_location 2 start_time 1 end_time 4 max_alpha 0.5\n"
        "subtitle text HELLO start_time 3 end_time 2\n"  // ends before it starts
        "subtitle text HELLO start_time -1 end_time 9 fade_time 2 colour 1 0 0 0.5\n"
        "map_overlay start_location 1 end_location 2 start_time 1 end_time 4\n"  // no alpha
        "map_overlay start_location 3 end_location 4 start_time 2 end_time 3 max_alpha 1\n");
    ASSERT_EQ(r.subtitleCount, 2);
    ASSERT_EQ(r.mapOverlayCount, 2);
    EXPECT_EQ(r.subtitles[0].fadeTime, 0.0f);  // one second is less than twice 0.6
    EXPECT_EQ(r.subtitles[0].align, 9);
    // A start of -1 becomes 1. The subtitle then lasts 9 - 1 = 8, more than twice its fade time of
    // 2, so the fade is kept, unlike the first one.
    EXPECT_EQ(r.subtitles[1].start, 1.0f);
    EXPECT_EQ(r.subtitles[1].fadeTime, 2.0f);
    EXPECT_EQ(r.subtitles[1].r, 255);
    EXPECT_EQ(r.subtitles[1].g, 0);
    // Alpha runs on about half the scale of the colours: red 1 gives 255, while alpha 0.5 gives 64
    // and not 128.
    EXPECT_EQ(r.subtitles[1].a, 64);
    // Location 3 comes from the last overlay line, so the refused line before it left no gap in
    // the array.
    EXPECT_EQ(r.mapOverlays[1].startLocation, 3);
    // Each kind is one array in the arena, apart from the other.
    const auto* s = reinterpret_cast<const uint8_t*>(r.subtitles);
    const auto* m = reinterpret_cast<const uint8_t*>(r.mapOverlays);
    // Either array may come first; what counts is that the two ranges of two elements do not
    // overlap.
    EXPECT_TRUE(m >= s + 2 * sizeof(CutsceneSubtitle) || s >= m + 2 * sizeof(CutsceneMapOverlay));
}

TEST_F(CutsceneListTest, TheKeywordTableHoldsItsEntriesInOrder) {
    // The first, one inner and the last index are pinned, so a keyword inserted or removed between
    // them shifts at least one of these checks.
    EXPECT_STREQ(CutsceneFile_Keywords[0].keyword, "fpsec");
    EXPECT_STREQ(CutsceneFile_Keywords[46].keyword, "subtitle");
    EXPECT_STREQ(CutsceneFile_Keywords[kCutsceneFileKeywords - 1].keyword,
                 "character_blur_exposure");
    // The table has one element more than kCutsceneFileKeywords: a null keyword that ends it.
    EXPECT_EQ(CutsceneFile_Keywords[kCutsceneFileKeywords].keyword, nullptr);
    for (int32_t i = 0; i < kCutsceneFileKeywords; ++i)
        EXPECT_NE(CutsceneFile_Keywords[i].handler, nullptr) << i;
}

TEST_F(CutsceneListTest, PlayedBitsGoToTheProgressRecordAndBack) {
    put("cut/A.txt", "always_load\nplay_once\n");
    put("cut/A.cu2", MinimalData(5));
    put("cut/B.txt", "always_load\n");
    put("cut/B.cu2", MinimalData(5));
    CutsceneList* list = Load("<cutscenes>\ncutscene A\ncutscene B\n</cutscenes>\n");
    ASSERT_NE(list, nullptr);
    // The calls below are given the world and not the list, so the list has to be reachable from
    // it.
    world.cutscenes = list;
    const CutsceneRecord* a = list->records[0];
    const CutsceneRecord* b = list->records[1];
    EXPECT_EQ(Cutscene_CheckPlayOnce(&world, a), 0);  // no progress record
    LevelProgressBlock block{};
    world.progressBlock = &block;
    EXPECT_EQ(Cutscene_CheckPlayOnce(&world, a), 0);
    EXPECT_EQ(Cutscene_CheckPlayOnce(&world, b), 0);
    // The checks themselves mark what was played: record 0 gives 1 and record 1 gives 2, together
    // 3, although A alone is play_once.
    EXPECT_EQ(list->playedBits, 3u);
    CutsceneList_SavePlayed(&world, &block);
    EXPECT_EQ(block.playedCutscenes, 3u);
    // Saved, the play-once one is not played again; the other may be.
    EXPECT_EQ(Cutscene_CheckPlayOnce(&world, a), 1);
    EXPECT_EQ(Cutscene_CheckPlayOnce(&world, b), 0);
    // Cleared so that the 3 that comes back can be seen to come from the progress block.
    list->playedBits = 0;
    CutsceneList_RestorePlayed(&world);
    EXPECT_EQ(list->playedBits, 3u);
    // Cutscene_WasPlayed takes no world, so the test's world is made current for the call and the
    // former one is put back.
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    EXPECT_TRUE(Cutscene_WasPlayed(a));
    WorldInfo_Current = saved;
}

TEST_F(CutsceneListTest, PlayingAndSeenAnswerFromTheirState) {
    CutsceneRecord a{}, b{};
    EXPECT_FALSE(Cutscene_IsPlaying(nullptr));
    // Being queued already counts as playing. Null asks about any cutscene, so it turns true with
    // b, while a stays false.
    Cutscene_PlayState.queued[0] = &b;
    Cutscene_PlayState.queuedCount = 1;
    EXPECT_TRUE(Cutscene_IsPlaying(nullptr));
    EXPECT_TRUE(Cutscene_IsPlaying(&b));
    EXPECT_FALSE(Cutscene_IsPlaying(&a));
    // Without a save's bits every cutscene counts as seen.
    CutsceneConfigEntry entry{};
    // Bit 40 lies in the second 32-bit word, at 40 - 32 = 8, hence the 1 << 8 expected in bits[1]
    // below.
    entry.seenBit = 40;
    EXPECT_TRUE(CutsceneSeen_Test(&entry));
    uint32_t bits[2] = {};
    CutsceneSeen_Bits = bits;
    // Two words hold bits 0 to 63, so 64 is the first number out of range.
    CutsceneSeen_BitCount = 64;
    EXPECT_FALSE(CutsceneSeen_Test(&entry));
    CutsceneSeen_Set(40);
    CutsceneSeen_Set(64);  // outside the bits: nothing
    EXPECT_EQ(bits[1], 1u << 8);
    EXPECT_TRUE(CutsceneSeen_Test(&entry));
}

TEST_F(CutsceneListTest, ActorSlotsBindTheLevelsModelsByName) {
    // The level's character models: Guard (type 1) and Tavi (type 2).
    CharTypeInfo types[3] = {};
    types[0].fileName = "Wren";
    types[1].fileName = "Guard";
    types[2].fileName = "Tavi";
    CharList_Set(types, 3);
    // Models follow the order of this list, so Guard is models[0] and Tavi models[1]; Wren, type
    // 0, has no model at all.
    UseModels({1, 2}, {true, false}, 3);  // Tavi's model is not loaded

    cutscene_test::Writer w;
    for (const char* name : {"Guard_i1", "Tavi", "Nobody"}) {
        cutscene_test::Node n;
        n.name = name;
        w.nodes.push_back(n);
    }
    // Character slot i sits on node i, so the slots follow the order of the names above.
    w.characterSlots = {0, 1, 2};
    w.items = {cutscene_test::Item{}};  // one object: the first slot carries it
    w.kinds = {{"prop", 0}};
    w.slotLinks = {0, 7, kCutsceneNoItem};  // 7 is outside the object block
    const std::vector<uint8_t> bytes = w.Build();
    put("cut/Guards.txt", "always_load\n");
    put("cut/Guards.cu2", std::string(bytes.begin(), bytes.end()));
    // The hook binds the slots while the list loads, so it is set before Load and cleared straight
    // after, before an ASSERT can leave the test.
    Cutscene_Hooks.actorSlotsBind = Cutscene_BindActorSlots;
    CutsceneList* list = Load("<cutscenes>\ncutscene Guards\n</cutscenes>\n");
    Cutscene_Hooks = {};
    ASSERT_NE(list, nullptr);
    const CutsceneData* d = list->records[0]->data;
    ASSERT_EQ(d->characterCount, 3u);
    EXPECT_EQ(d->actorModels[0], &models[0]);  // Guard_i1 plays Guard
    EXPECT_EQ(d->actorModels[1], nullptr);     // Tavi's model is not loaded
    EXPECT_EQ(d->actorModels[2], nullptr);
    // The bit is the type number, 1 for Guard, and not the model's index, which is 0.
    EXPECT_EQ(list->charactersUsed[0], 1u << 1);
    // The flag is set on every slot here, bound or not, so it does not tell whether a model was
    // found.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(CutsceneData_Character(d, i)->slotFlags & kCutsceneSlotModel) << i;
    EXPECT_EQ(CutsceneData_ActorLink(d, CutsceneData_Character(d, 0)), CutsceneData_Item(d, 0));
    // The data has one object, index 0, so the link to 7 comes out as no item instead of staying
    // out of range.
    EXPECT_EQ(CutsceneData_Character(d, 1)->linkIndex, kCutsceneNoItem);
    EXPECT_EQ(CutsceneData_ActorLink(d, CutsceneData_Character(d, 2)), nullptr);
    // A game character is looked up among the active player characters.
    GameObject wren{};
    wren.typeIndex = 0;
    int32_t type = -1;
    EXPECT_EQ(Cutscene_FindActorModel("wren", 0, &type), nullptr);  // not in a slot
    PlayerCharacters[3] = &wren;
    EXPECT_EQ(Cutscene_FindActorModel("wren", 0, &type), nullptr);  // not active
    wren.charFlags = kCharFlagInUse | kCharFlagActive;
    // The result here is the game object itself and not a CharModel; type receives its type index.
    EXPECT_EQ(Cutscene_FindActorModel("wren", 0, &type), &wren);
    EXPECT_EQ(type, 0);
    // Guard is a known type, but no player character has it, so the search fails and type goes
    // back to -1.
    EXPECT_EQ(Cutscene_FindActorModel("Guard", 0, &type), nullptr);
    EXPECT_EQ(type, -1);
    // The object is local to the test, so the global slot has to let go of it before the test
    // ends.
    PlayerCharacters[3] = nullptr;
    // The argument is a type number and not an index: 1 gives models[0]. Type 2 has an entry, but
    // its model is not loaded, so it counts as absent.
    EXPECT_EQ(CharModels_FindById(1), &models[0]);
    EXPECT_EQ(CharModels_FindById(-1), nullptr);
    EXPECT_EQ(CharModels_FindById(2), nullptr);
    DropModels();
}

// The start-up table's entries of one level (level 0), each a cutscene of
// its own folder whose data loads.
struct CutsceneTableTest : CharSysPoolsTest<CutsceneListTest> {
    CutsceneTableTest() : CharSysPoolsTest("cutscene table tests", "cutscene table framework") {}
    std::vector<CutsceneConfigEntry> entries;
    PlayerAdventure savedAdventure{};
    LevelData* savedIntro = nullptr;
    LevelData* savedOutro = nullptr;

    void SetUp() override {
        CutsceneListTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x20000, 8));
        savedAdventure = Adventure_Current;
        savedIntro = Levels_QfrgIntro;
        savedOutro = Levels_QfrgOutro;
        // Made inside the cut folder, which the base SetUp creates.
        mk("cut/T");
    }
    void TearDown() override {
        Adventure_Current = savedAdventure;
        Levels_QfrgIntro = savedIntro;
        Levels_QfrgOutro = savedOutro;
        PlaceFlow.userLevel = 0;
        // The base empties the instance lists, so the instances are gone by the time the character
        // framework is taken down after it.
        CutsceneListTest::TearDown();
        ResetCharSysAndFramework();
        // Unset so that no later list takes nodes from a pool set up for this test.
        CMListBase::SetDefaultNodePool(nullptr);
    }
    // Builds the table by hand instead of from a start-up file: it writes both files of the
    // cutscene, then appends an entry for the level. Without data the animation is a minimal one
    // of 11 frames.
    void Entry(const char* name, int16_t level, const std::vector<uint8_t>& data = {}) {
        put(std::string("cut/T/") + name + ".txt", "always_load\n");
        const std::string bytes =
            data.empty() ? MinimalData(11) : std::string(data.begin(), data.end());
        put(std::string("cut/T/") + name + ".cu2", bytes);
        entries.push_back({"T", name, level, -1, 0, -1, 0, "", -1});
        // push_back may move the elements, so the global pointer and count are set again after
        // each one.
        CutsceneConfig_Entries = entries.data();
        CutsceneConfig_Count = int32_t(entries.size());
    }
    // Data with one actor slot per name, each on a node of that name.
    static std::vector<uint8_t> ActorScene(const std::vector<const char*>& actors) {
        cutscene_test::Writer w;
        for (const char* name : actors) {
            cutscene_test::Node n;
            n.name = name;
            w.nodes.push_back(n);
            // The size before the push is the index of the node just added, so slot i names node
            // i.
            w.characterSlots.push_back(uint8_t(w.characterSlots.size()));
        }
        return w.Build();
    }
    // There is no level text here, so the table is the sole source and Entry has to be called
    // first.
    CutsceneList* LoadLevel0() {
        return CutScenes_Load(nullptr, nullptr, nullptr, nullptr, &cursor, &end, 0, 0, &world);
    }
};

TEST_F(CutsceneTableTest, AnAdventurePlaysItsCutscenesOnlyInItsIntroAndOutroLevels) {
    // The entry is for level number 0, and each case loads that number. What varies is the
    // LevelData the world points to; the three are alike in content, so their addresses tell
    // intro, outro and stage levels apart.
    Entry("Opening", 0);
    LevelData intro{}, outro{}, other{};
    Levels_QfrgIntro = &intro;
    Levels_QfrgOutro = &outro;
    struct Case {
        int32_t running, userLevel, stage, stageCount;
        LevelData* level;
        bool loads;
    } cases[] = {
        {0, 0, 1, 3, &other, true},                                // no adventure
        {1, 0, 0, 3, &intro, true},                                // intro before the first stage
        {1, 0, 1, 3, &intro, false},                               // intro after it
        {1, 0, 3, 3, &outro, true},                                // outro after the last stage
        {1, 0, 2, 3, &outro, false}, {1, 0, 0, 3, &other, false},  // a stage level
        {1, 1, 1, 3, &other, true},  // the user-level mode plays them all
        {1, 0, 4, 3, &other, true},  // past its stage count
    };
    // With three stages, 0 is before the first and 3 after the last. Stage 4 is past the count,
    // and there even a level that is neither intro nor outro loads.
    for (const Case& c : cases) {
        Adventure_Current = {};
        Adventure_Current.running = c.running;
        Adventure_Current.stage = c.stage;
        Adventure_Current.stageCount = c.stageCount;
        PlaceFlow.userLevel = c.userLevel;
        world.level = c.level;
        // Lists that did load stay in the arena, so the start is taken again for each case; a
        // refused load must not move the cursor.
        const uintptr_t start = cursor;
        CutsceneList* list = LoadLevel0();
        EXPECT_EQ(list != nullptr, c.loads) << c.running << c.userLevel << c.stage;
        if (!list) {
            EXPECT_EQ(cursor, start);
        }
        // Emptied for each case, so the next one does not start with this one's instance.
        CutsceneInst_ClearFirstList();
    }
}

TEST_F(CutsceneTableTest, ACutsceneGizmoOfTheLevelClaimsAnotherLevelsEntry) {
    Entry("Opening", 0);
    Entry("Wave", 4);  // another level's, listed by a gizmo of this one
    // Nothing in this level names Far, so its absence from the list shows that a gizmo claims its
    // own clips and not the whole table.
    Entry("Far", 5);
    // The kind number is the index into kinds, which has one element, so it has to be 0 while the
    // test runs.
    const int32_t savedKind = GizKind_Cutscene;
    GizKind_Cutscene = 0;
    GizmoKindEntry kinds[1] = {};
    GizmoSet set{};
    set.kinds = kinds;
    set.kindCount = 1;
    GizmoCutsceneManager manager(&world, 0);
    kinds[0].manager = &manager;
    world.gizmos = &set;
    GizmoCutscene gizmo;
    // The clip says "wave" and the entry "Wave", so the match must ignore case.
    static const CutsceneTableEntry clip = {"wave", "yard", 1.0f, {}, 0.0f, 0};
    gizmo.clips[0] = &clip;
    gizmo.clipCount = 1;
    manager.gizmos.InsertAfter(&gizmo, nullptr);
    CutsceneList* list = LoadLevel0();
    // The gizmo is destroyed before the manager, so it is unlinked by hand. This and the restoring
    // of the globals come before the first ASSERT, which would leave the test at once.
    manager.gizmos.Remove(&gizmo);
    world.gizmos = nullptr;
    GizKind_Cutscene = savedKind;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    EXPECT_STREQ(list->records[0]->name, "Opening");
    EXPECT_STREQ(list->records[1]->name, "Wave");
}

TEST_F(CutsceneTableTest, TheAttachmentPoolHoldsTheMostAttachmentsOfOneCutscene) {
    // Guard hangs two attachments on its actors, Chief seven (five count).
    CharDef guardDef, chiefDef;
    // The nodes hold null: the pool's size depends on how many there are, not on what they carry.
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_NE(guardDef.attachments.AddTail(nullptr), nullptr);
    for (int32_t i = 0; i < 7; ++i)
        ASSERT_NE(chiefDef.attachments.AddTail(nullptr), nullptr);
    CharTypeInfo types[2] = {};
    types[0].fileName = "Guard";
    types[0].definition = &guardDef;
    types[1].fileName = "Chief";
    types[1].definition = &chiefDef;
    CharList_Set(types, 2);
    UseModels({0, 1}, {true, true}, 2);
    // The trailing numbers are the attachments each cutscene needs. Two Guards take 2 + 2 = 4,
    // Chief's seven count as 5, and X matches no type and adds none. The pool takes the largest,
    // 5, and not the sum, 13.
    Entry("Pair", 0, ActorScene({"Guard", "Guard_i0"}));     // 4
    Entry("Chief", 0, ActorScene({"Chief", "Nobody"}));      // 5
    Entry("Three", 0, ActorScene({"Guard", "Guard", "X"}));  // 4
    Cutscene_Hooks.actorSlotsBind = Cutscene_BindActorSlots;
    CutsceneList* list = LoadLevel0();
    Cutscene_Hooks = {};
    // Done before the asserts, since a failed one leaves the test at once and types and the
    // definitions are local.
    DropModels();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->attachmentPoolSize, 5);
    EXPECT_EQ(list->attachmentsUsed, 0);
    ASSERT_NE(list->attachmentPool, nullptr);
    // The pool has to start on a 16-byte boundary and its five instances have to end at or below
    // the cursor, so that nothing taken later overlaps them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list->attachmentPool) % 16, 0u);
    EXPECT_LE(reinterpret_cast<uintptr_t>(list->attachmentPool) + 5 * sizeof(CharAttachmentInst),
              cursor);
    const auto* bytes = static_cast<const uint8_t*>(list->attachmentPool);
    EXPECT_TRUE(std::all_of(bytes, bytes + 5 * sizeof(CharAttachmentInst),
                            [](uint8_t b) { return b == 0; }));
    // Guard is type 0 and Chief type 1, so the bits are 1 + 2 = 3, gathered from all the cutscenes
    // into one mask of the list.
    EXPECT_EQ(list->charactersUsed[0], 3u);
}

TEST_F(CutsceneTableTest, AnAdventuresIntroBindsItsCustomCharactersBySlotName) {
    // Types: 0 the default body, 1 a default-bodied custom character with a
    // face model (type 3), 2 an alien, 3 the face, 4 "super_tavi".
    SuperCharParts parts{};
    parts.faceType = 3;
    CharTypeData data{};
    data.parts = &parts;
    CharTypeInfo types[5] = {};
    const char* names[5] = {"Body", "Custom", "alien", "Face", "super_tavi"};
    for (int16_t i = 0; i < 5; ++i) {
        types[i].fileName = names[i];
        types[i].typeId = i;
    }
    types[1].typeId = 0;  // built on the default body
    types[1].gameData = &data;
    CharList_Set(types, 5);
    // With 0 as the default, Custom counts as default-bodied through its typeId, although it
    // stands at index 1 of the list.
    CharList_DefaultType = 0;
    UseModels({0, 1, 2, 3, 4}, {true, true, true, true, true}, 5);
    LevelData intro{};
    Levels_QfrgIntro = &intro;
    world.level = &intro;
    // In the slot names below, the ending _1 leads to Custom, type 1, at the head of the first
    // pair, and _2 to the alien, type 2, in the second.
    const int16_t first[2] = {1, 4}, second[2] = {2, 2};
    Adventure_Current = {};
    Adventure_Current.running = 1;
    Adventure_Current.stageCount = 2;
    Adventure_Current.stageCharacters[0] = first;
    Adventure_Current.stageCharacters[1] = second;

    Entry("Intro", 0,
          ActorScene({"super_face_1", "super_face_short_1", "alien_2", "alien_1", "super_tavi_1",
                      "Face_i1"}));
    Cutscene_Hooks.actorSlotsBind = Cutscene_BindActorSlots;
    CutsceneList* list = LoadLevel0();
    Cutscene_Hooks = {};
    DropModels();
    ASSERT_NE(list, nullptr);
    const CutsceneData* d = list->records[0]->data;
    ASSERT_EQ(d->characterCount, 6u);
    EXPECT_EQ(d->actorModels[0], nullptr);     // a default body: the short face only
    // Custom's parts give face type 3, and the models stand in type order, so the slot gets
    // models[3].
    EXPECT_EQ(d->actorModels[1], &models[3]);  // its face model
    EXPECT_EQ(d->actorModels[2], &models[2]);  // c2 is an alien
    EXPECT_EQ(d->actorModels[3], nullptr);     // c1 is not: nothing, no other look-up
    // Type 4 is loaded and stands second in the first pair, yet the slot stays empty, because _1
    // means Custom.
    EXPECT_EQ(d->actorModels[4], nullptr);     // c1's base type is not "super_tavi"
    // The name ends in _i1 and not _1, so it goes through the ordinary search by file name, as
    // Guard_i1 does in the test of the level's models.
    EXPECT_EQ(d->actorModels[5], &models[3]);  // an ordinary name
    // Two slots share the face and set one bit, so the mask is 4 + 8 = 12. Custom's own type 1 is
    // not marked, as no slot was bound to its body model.
    EXPECT_EQ(list->charactersUsed[0], (1u << 2) | (1u << 3));
}

}  // namespace
