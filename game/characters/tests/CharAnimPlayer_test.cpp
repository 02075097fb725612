// The game's anim player and anim data: the "GAMEANIMDATA" class and its
// object files, the animation facts read off a character model, durations,
// the player's own bookkeeping, and its update over a character instance
// (frames pushed and read back, restarts, key frames crossed, the ground
// height).
#include "game/characters/CharAnimPlayer.h"

#include "davade/anim/tests/animwriter.h"
#include "davade/qomath/qohalf.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/CharSysStrings.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The anim ids of the fixture's entries.
enum : int16_t {
    // The ids start at 5, which leaves lower ones such as 4 inside the valid range but without an
    // entry. The tests use those for the lookups that must find nothing.
    kWalk = 5,      // 9 frames at 30 fps, blend in 0.25, out 0.5, game data
    kNoAnim = 6,    // game data but no animation
    kNoData = 7,    // an animation without game data
    kStill = 8,     // rate 0
    kRun = 9,       // 9 frames, blends in over 0.2 s
    kInstant = 10,  // 9 frames, no blend-in
};

// This is the fixture's lookup from action name to anim id. Binding an entry uses it, so an entry
// with the action "Walk" gets id 5, and another name or null gets -1.
int32_t CharAnimPlayerTest_idOfName(const char* name) {
    return name && std::strcmp(name, "Walk") == 0 ? kWalk : -1;
}

// The fixture's model with the usual entries.
class CharAnimPlayerTest : public CharAnimFixture {
protected:
    CharAnimPlayerTest() : CharAnimFixture("char anim player tests", CharAnimPlayerTest_idOfName) {}

    // The usual entries, and the definition's table of them.
    void AddEntries() {
        GAMEANIMDATA* walk = Data(AddEntry(kWalk, 9));
        walk->xSpeed = 1.0f;
        walk->zSpeed = 2.0f;
        walk->stopFrame = 3;
        // The 0 in the third place means that there is no such key frame. Frames count from 1, so
        // 0 cannot be a real one.
        const uint8_t keys[4] = {2, 4, 0, 6};
        std::memcpy(walk->keyFrames, keys, 4);
        Data(AddEntry(kNoAnim, 0))->xSpeed = 3.0f;
        // This entry keeps its animation but loses its game data, the reverse of kNoAnim. Together
        // they show which accessors depend on which of the two.
        CharSys_DropAppData(&AddEntry(kNoData, 9)->gameData, nullptr);
        AddEntry(kStill, 9, 0.0f);
        AddEntry(kRun, 9, 30.0f, 0.2f, 0.2f);
        AddEntry(kInstant, 9, 30.0f, 0.0f, 0.2f);
        // The lookups by id go through this table, so it is built after the last entry has been
        // added.
        fixture->def.BuildAnimTable();
    }
};

std::vector<std::string> CharAnimPlayerTest_names(const EdClassInfo* c) {
    std::vector<std::string> names;
    // The properties form a linked list. Walking it from the head keeps their order, which the
    // comparison below checks along with the names.
    for (const EdRef* r = c->properties.Head(); r; r = r->Next())
        names.emplace_back(r->name);
    return names;
}

TEST_F(CharAnimPlayerTest, GameAnimDataRegistersOnceWithItsPropertiesInOrder) {
    // The class is already installed at this point. A second install must return the same class
    // and not add its properties again, which the full list below would show.
    EXPECT_EQ(GameAnimData_Install(&g_edClassRegistry), gameAnimData);
    EXPECT_EQ(CharSys_GetAnimAppDataClass(), gameAnimData);
    EXPECT_STREQ(gameAnimData->name, "GAMEANIMDATA");
    // Masking with the expected bits checks that they are set and leaves other flag bits free.
    EXPECT_EQ(gameAnimData->flags & kGameAnimDataClassFlags, kGameAnimDataClassFlags);
    EXPECT_STREQ(gameAnimData->categoryPath, "Animation Editor");
    EXPECT_EQ(CharAnimPlayerTest_names(gameAnimData),
              (std::vector<std::string>{"Base Data", "Flags", "Min Cycles", "Max Cycles", "X Speed",
                                        "Z Speed", "Stop Frame", "Hit Frame (Frame 1)",
                                        "End Frame (Frame 2)", "Breakout Frame (Frame 3)",
                                        "Settle Frame (Frame 4)", "Punch Streak Locator"}));
    const EdRef* base = gameAnimData->properties.Head();
    EXPECT_EQ(base->flags & 0x20000000u, 0x20000000u);
    EXPECT_EQ(base->typeIndex, g_edClassRegistry.FindClassIndex("Character Anim App Data"));
    EXPECT_EQ(GAMEANIMDATAHelper::Instance()->GetOwnerClass(nullptr),
              g_edClassRegistry.FindClass("Character Anim Entry"));
}

TEST_F(CharAnimPlayerTest, NewGameAnimDataHasItsDefaultsAndBelongsToItsEntry) {
    CharAnimEntry* entry = AddEntry(kWalk, 0);
    ASSERT_EQ(entry->gameData.classInfo, gameAnimData);
    const GAMEANIMDATA* data = Data(entry);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->owner, entry);
    EXPECT_EQ(data->flags, 0u);
    // New data has an owner but no id yet; the id is filled in when the entry is bound. The 255
    // below is the default of the streak locator, whose value 0 is a usable index.
    EXPECT_EQ(data->animId, -1);
    EXPECT_EQ(data->punchStreakLocator, 255);
    EXPECT_EQ(data->stopFrame, 0);
    EXPECT_EQ(data->minCycles + data->maxCycles, 0);
    EXPECT_EQ(data->xSpeed, 0.0f);
    EXPECT_EQ(data->zSpeed, 0.0f);
    for (uint8_t k : data->keyFrames)
        EXPECT_EQ(k, 0);
    // The kind of an object is the address of its owning entry as an integer, and 0 for a null
    // object.
    EXPECT_EQ(GAMEANIMDATAHelper::Instance()->GetObjectKind(entry->gameData.object),
              reinterpret_cast<intptr_t>(entry));
    EXPECT_EQ(GAMEANIMDATAHelper::Instance()->GetObjectKind(nullptr), 0);
    EXPECT_EQ(GAMEANIMDATAHelper::Instance()->DeleteObject(nullptr, 0, nullptr, nullptr), 0);
}

// The data makes a round trip: a set with one entry is created, written to a string, deleted,
// loaded again and compared field by field. The entry is bound last, because the file alone does
// not restore the anim id.
TEST_F(CharAnimPlayerTest, GameAnimDataReadsBackFromAnObjectFileAndBindsToItsEntry) {
    CharAnimSetParams params;
    params.name = CharSysStrDup("hero_default");
    auto* own = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(&params, 4, 32, nullptr, nullptr));
    ASSERT_NE(own, nullptr);
    CharAnimEntryParams entryParams;
    entryParams.action = CharSysStrDup("Walk");
    auto* entry = static_cast<CharAnimEntry*>(
        CharAnimEntryHelper::Instance()->CreateObject(&entryParams, 4, 32, own, nullptr));
    ASSERT_NE(entry, nullptr);
    GAMEANIMDATA* data = Data(entry);
    // The values are chosen to show damage on the way. The flags use the highest and lowest bit,
    // one speed is negative, and 250 would not survive a signed byte. 1.5 and -2.25 are exact in
    // binary, so plain equality will do.
    data->flags = 0x80000001u;
    data->minCycles = 2;
    data->maxCycles = 5;
    data->xSpeed = 1.5f;
    data->zSpeed = -2.25f;
    data->stopFrame = 7;
    const uint8_t keys[4] = {3, 9, 0, 250};
    std::memcpy(data->keyFrames, keys, 4);
    data->punchStreakLocator = 4;
    const std::string file = CharSysWriteObjectFile();
    // The set is deleted before the load, so what is found afterwards must come from the file. The
    // local pointers are stale from here until they are assigned again.
    CharAnimSetHelper::Instance()->DeleteObject(own, 0, nullptr, nullptr);

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    own = static_cast<CharAnimSet*>(CharAnimSetHelper::Instance()->NextObject(nullptr, nullptr));
    ASSERT_NE(own, nullptr);
    entry = own->entries.Head();
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->gameData.classInfo, gameAnimData);
    data = Data(entry);
    EXPECT_EQ(data->flags, 0x80000001u);
    EXPECT_EQ(data->minCycles, 2);
    EXPECT_EQ(data->maxCycles, 5);
    EXPECT_EQ(data->xSpeed, 1.5f);
    EXPECT_EQ(data->zSpeed, -2.25f);
    EXPECT_EQ(data->stopFrame, 7);
    EXPECT_EQ(std::memcmp(data->keyFrames, keys, 4), 0);
    EXPECT_EQ(data->punchStreakLocator, 4);
    // The id is still the default here although one was known before writing: ids are looked up by
    // name when binding and are not taken from the file.
    EXPECT_EQ(data->animId, -1);
    entry->Bind();  // read without its entry: binding gives it the entry and its id
    EXPECT_EQ(data->owner, entry);
    EXPECT_EQ(data->animId, kWalk);
    CharAnimSetHelper::Instance()->DeleteObject(own, 0, nullptr, nullptr);
}

TEST_F(CharAnimPlayerTest, TheModelAccessorsReadTheFirstEntryOfAnAnimId) {
    AddEntries();
    // A model without a definition must behave like a null model: no entry, no scene and a rate of
    // 0.
    CharModel noDef = {0, 0, 0, nullptr};
    for (const CharModel* m : std::vector<const CharModel*>{nullptr, &noDef}) {
        EXPECT_EQ(CharModel_GetAnimEntry(m, kWalk), nullptr);
        EXPECT_EQ(CharModel_GetScene(m), nullptr);
        EXPECT_EQ(CharAnim_GetRate(m, kWalk), 0.0f);
    }
    // These are an id below the range, one inside it without an entry, the first one past it and
    // one far beyond. Without a range check the last two would read outside the table.
    for (int32_t id : {-1, 4, kCharAnimIdCount, 100000})
        EXPECT_EQ(CharModel_GetAnimEntry(&model, id), nullptr) << id;

    EXPECT_TRUE(CharModel_HasAnim(&model, kWalk));
    EXPECT_FALSE(CharModel_HasAnim2(&model, kWalk));  // no blend-shape animation
    EXPECT_FALSE(CharModel_HasAnim(&model, kNoAnim));
    EXPECT_EQ(CharModel_GetAnimFrames(&model, kWalk), 9.0f);
    EXPECT_EQ(CharModel_GetAnimFrames(&model, kNoAnim), 0.0f);
    EXPECT_EQ(CharAnim_GetRate(&model, kWalk), 30.0f);
    EXPECT_EQ(CharAnim_GetBlendInTime(&model, kWalk), 0.25f);
    EXPECT_EQ(CharAnim_GetBlendTime(&model, kWalk), 0.5f);
    // The transition takes the blend-in time of the anim being entered, not the blend-out of the
    // one being left. Walk's blend-out of 0.5 s plays no part, and kInstant gives 0.
    EXPECT_EQ(CharAnim_GetTransitionTime(&model, kWalk, kWalk), 0.25f);
    EXPECT_EQ(CharAnim_GetTransitionTime(&model, kWalk, kInstant), 0.0f);

    float x = -1.0f, z = -1.0f;
    EXPECT_EQ(CharAnim_GetSpeeds(&model, kWalk, &x, &z), 1);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 2.0f);
    EXPECT_EQ(CharAnim_GetStopFrame(&model, kWalk), 3);
    // Speeds and the stop frame need the animation; the key frames do not.
    EXPECT_EQ(CharAnim_GetXSpeed(&model, kNoAnim), 0.0f);
    EXPECT_EQ(CharAnim_GetSpeeds(&model, kNoAnim, &x, &z), 0);
    // A failed call still writes both outputs. x and z held 1 and 2 from the call before, so a sum
    // of 0 shows that they were cleared.
    EXPECT_EQ(x + z, 0.0f);
    EXPECT_NE(CharAnim_GetGameData(&model, kNoAnim), nullptr);
    EXPECT_EQ(CharAnim_GetGameData(&model, kNoData), nullptr);

    // Index 4 and index -1 lie outside the four keys and give 0, the same answer as an empty key.
    // A caller cannot tell the two apart.
    struct Case {
        int32_t anim, index;
        float key;
    } cases[] = {{kWalk, 0, 2.0f}, {kWalk, 1, 4.0f},  {kWalk, 2, 0.0f},  {kWalk, 3, 6.0f},
                 {kWalk, 4, 0.0f}, {kWalk, -1, 0.0f}, {kNoData, 0, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(CharAnim_GetKeyFrame(&model, c.anim, c.index), c.key) << c.anim << " " << c.index;
    // The nines show that the array is overwritten with zeros when there is no game data.
    float keys[4] = {9, 9, 9, 9};
    CharAnim_GetKeyFrames(&model, kNoData, keys);
    EXPECT_EQ(std::vector<float>(keys, keys + 4), std::vector<float>(4, 0.0f));
    CharAnim_GetKeyFrames(&model, kWalk, keys);
    EXPECT_EQ(std::vector<float>(keys, keys + 4), (std::vector<float>{2, 4, 0, 6}));
}

TEST_F(CharAnimPlayerTest, LocatorsAreListedByMaskBelowTheScenesCount) {
    EXPECT_EQ(CharModel_GetScene(&model), &fixture->scene);
    fixture->scene.locatorCount = 3;
    int32_t out[32] = {};
    // The mask has bits 0, 2, 3 and 31 set. With three locators in the scene just 0 and 2 are
    // below the count, so two are listed.
    EXPECT_EQ(CharModel_ListLocators(&model, out, 0x8000000Du), 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2);
    fixture->scene.locatorCount = 40;
    // The mask has 32 bits, so at most 32 indices come out even when the scene has 40 locators.
    // The caller's array needs room for that many.
    EXPECT_EQ(CharModel_ListLocators(&model, out, 0xFFFFFFFFu), 32);
    EXPECT_EQ(out[31], 31);
    EXPECT_EQ(CharModel_ListLocators(nullptr, out, 0xFFFFFFFFu), 0);
    EXPECT_TRUE(CharModel_HasLocator(&model, 2));
    // Being below the count is not enough here: index 1 is well under 40 and is still reported as
    // missing.
    EXPECT_FALSE(CharModel_HasLocator(&model, 1));
}

// A start or end of 0 stands for the first or last frame. The span is the distance between the two
// frames divided by the rate, so the whole animation of 9 frames lasts 8 / 30 s.
TEST_F(CharAnimPlayerTest, DurationsRunBetweenFramesInsideTheAnimation) {
    AddEntries();
    ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
    // F = 9 frames at 30 fps; blend out 0.5 s.
    struct Case {
        float start, end;
        int32_t subtract;
        float frames;  // the span in frames
        // Start -2 is raised to frame 1, so up to frame 4 there are 3 frames. Start 9 is already
        // the last frame and counts as the first, giving 8. The order does not matter: 6 to 3 is 3
        // frames, like 3 to 6.
        float minus;   // seconds taken off
    } cases[] = {
        {0, 0, 0, 8, 0},  {3, 0, 0, 6, 0},       {3, 6, 0, 3, 0}, {0, 6, 0, 5, 0},
        {6, 3, 0, 3, 0},  {9, 0, 0, 8, 0},       {0, 9, 0, 8, 0}, {3, 6, 1, 3, 0.5f},
        {-2, 4, 0, 3, 0}, {8.5f, 0, 0, 0.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CharAnim_GetDuration(0, kWalk, c.start, c.end, c.subtract),
                        c.frames / 30.0f - c.minus)
            << c.start << " " << c.end;
    // Ids out of range, a type without a model, an anim the model lacks, no
    // rate.
    const std::pair<int32_t, int32_t> refused[] = {
        {-1, kWalk}, {2, kWalk},   {0, -1},    {0, kCharAnimIdCount},
        {1, kWalk},  {0, kNoAnim}, {0, kStill}};
    for (auto [type, anim] : refused)
        EXPECT_EQ(CharAnim_GetDuration(type, anim, 0, 0, 0), 0.0f) << type << " " << anim;
    // A loaded level's own table is the one read.
    CharModelTable levelTable = *global;
    int16_t slots[2] = {-1, -1};
    levelTable.slotOfType = slots;
    WorldInfo world;
    world.charModels = &levelTable;
    WorldInfo_Current = &world;
    EXPECT_EQ(CharAnim_GetDuration(0, kWalk, 0, 0, 0), 0.0f);
    // A level without a table of its own falls back to the global one, and the full 8 / 30 s
    // returns.
    world.charModels = nullptr;
    EXPECT_FLOAT_EQ(CharAnim_GetDuration(0, kWalk, 0, 0, 0), 8.0f / 30.0f);
}

TEST_F(CharAnimPlayerTest, FramePointersFollowTheBlend) {
    CharAnimPlayer p = {};
    p.currentAnim = kWalk;
    p.sourceAnim = kWalk;
    p.targetAnim = kRun;
    struct Case {
        uint8_t blending;
        int32_t anim, wantTarget, wantSource;
        float* expected;
    } cases[] = {
        {0, kWalk, 0, 0, &p.frame}, {0, kRun, 1, 1, nullptr},
        {0, -1, 1, 1, nullptr},     {1, kRun, 1, 0, &p.targetFrame},
        {1, kRun, 0, 1, nullptr},   {1, kWalk, 0, 1, &p.sourceFrame},
        {1, kWalk, 1, 0, nullptr},  {1, kWalk, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        p.blending = c.blending;
        EXPECT_EQ(CharAnimPlayer_GetFramePtr(&p, c.anim, c.wantTarget, c.wantSource), c.expected)
            << int(c.blending) << " " << c.anim << c.wantTarget << c.wantSource;
    }
    p.blending = 1;
    // During a blend the anim being entered counts as the player's anim, so game code sees the new
    // anim from the start of the blend.
    EXPECT_EQ(CharAnimPlayer_GetAnim(&p), kRun);
    p.blending = 0;
    EXPECT_EQ(CharAnimPlayer_GetAnim(&p), kWalk);
}

TEST_F(CharAnimPlayerTest, SetAnimAndCopyWithoutInstancesKeepTheirOwnInstance) {
    CharAnimPlayer p = {};
    p.frame = 7.0f;
    p.blending = 1;
    // The player starts with leftover flags, a blend and a frame of 7. SetAnim must replace them
    // all, so the flags are compared whole and not by mask.
    p.flags = 0x13;
    CharAnimPlayer_SetAnim(&p, kWalk);
    // Frames start at 1, so the three counters add up to 3.
    EXPECT_EQ(p.frame + p.previousFrame + p.targetFrame, 3.0f);
    EXPECT_EQ(p.currentAnim, kWalk);
    EXPECT_EQ(p.startAnim, kWalk);
    EXPECT_EQ(p.requestedAnim, kWalk);
    EXPECT_EQ(p.blending, 0);
    EXPECT_EQ(p.flags, kCharAnimPlayerStarted);

    CharAnimPlayer q = {};
    // The marker is the address of q itself, not a real instance. It is compared and must not be
    // followed; the source player has no instance whose states could be copied into it.
    auto* marker = reinterpret_cast<CharInst*>(&q);
    q.instance = marker;
    q.targetAnim = 3;
    p.keyFrameBits = 5;
    CharAnimPlayer_CopyFrom(&q, &p);
    EXPECT_EQ(q.instance, marker);
    EXPECT_EQ(q.keyFrameBits, 5);
    EXPECT_EQ(q.targetAnim, p.targetAnim);
    EXPECT_EQ(q.requestedAnim, kWalk);
}

// A key counts from the previous frame inclusive up to the current frame exclusive. Going from 2
// to 4 reports key 2 but not key 4, which belongs to the next step, so a key landed on is reported
// once.
TEST_F(CharAnimPlayerTest, KeyFramesAreCrossedFromThePreviousFrameUpToTheFrame) {
    AddEntries();
    CharAnimPlayer p = {};
    p.currentAnim = kWalk;
    p.previousFrame = 2.0f;
    p.frame = 4.0f;
    EXPECT_EQ(CharAnimPlayer_CrossedKeyFrame(&p, &model, kWalk, 0), 2.0f);
    EXPECT_EQ(CharAnimPlayer_CrossedKeyFrame(&p, &model, kWalk, 1), 0.0f);  // lands on 4
    EXPECT_EQ(CharAnimPlayer_CrossedKeyFrame(&p, &model, kWalk, 2), 0.0f);  // no such key
    EXPECT_EQ(CharAnimPlayer_CrossedKeyFrame(&p, &model, kNoAnim, 0), 0.0f);
    p.blending = 1;
    // While blending nothing is reported for this anim, even though its frames still span the key.
    EXPECT_EQ(CharAnimPlayer_CrossedKeyFrame(&p, &model, kWalk, 0), 0.0f);
}

TEST_F(CharAnimPlayerTest, ARandomFrameLiesInTheRequestedAnimation) {
    AddEntries();
    CharAnimPlayer p = {};
    p.requestedAnim = kNoAnim;
    p.frame = 42.0f;
    CharAnimPlayer_RandomFrame(&model, &p);
    // There is no animation to choose a frame from, so the old frame stays, even one as far out as
    // 42.
    EXPECT_EQ(p.frame, 42.0f);
    p.requestedAnim = kWalk;
    // The result is random, so a number of draws is checked against the range and not against a
    // value.
    for (int i = 0; i < 20; ++i) {
        CharAnimPlayer_RandomFrame(&model, &p);
        EXPECT_GE(p.frame, 1.0f);
        EXPECT_LE(p.frame, 9.0f);
    }
}

TEST_F(CharAnimPlayerTest, TheStateBlockResetsToItsStateAndNoneByte) {
    CharAnimCtrl block;
    // Filling the block with a pattern shows bytes that the reset misses. The expected block is
    // zeroed with memset too, so that padding compares equal in the memcmp.
    std::memset(&block, 0xAB, sizeof block);
    EXPECT_EQ(CharAnimCtrl_Reset(&block, 81), 1);
    EXPECT_EQ(block.state, 81);
    EXPECT_EQ(block.none, 255);
    CharAnimCtrl expected;
    std::memset(&expected, 0, sizeof expected);
    expected.state = 81;
    expected.none = 255;
    EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0);
    EXPECT_EQ(CharAnimCtrl_Reset(nullptr, -1), 0);
}

// A player over an instance of the fixture's definition, owned by a game
// character.
class CharAnimPlayerUpdateTest : public CharAnimPlayerTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp would return from that function alone. The wrapper
        // stops this one as well, before it uses a fixture that is not there.
        ASSERT_NO_FATAL_FAILURE(CharAnimPlayerTest::SetUp());
        AddEntries();
        character = GameObject{};
        player = {};
        player.instance = NewInstance(&character);
        ASSERT_NE(player.instance, nullptr);
    }
    void TearDown() override {
        // The instances refer to the fixture's definition, so they are freed before the base
        // fixture takes it down.
        for (CharInst* inst : instances) {
            inst->Free();
            CharSysFreeInstance(inst);
        }
        CharInstResetForTests();
        CharAnimPlayerTest::TearDown();
    }
    CharInst* NewInstance(void* owner) {
        CharInst* inst = CharSysAllocInstance();
        if (!inst)
            return nullptr;
        // The instance is noted before Init, so TearDown returns it to the pool even if Init
        // fails.
        instances.push_back(inst);
        return inst->Init(&fixture->def, owner);
    }
    // One update by `frames` thirtieths of a second; the key-frame bits.
    int32_t Step(float frames, float speed = 1.0f) {
        // The walk runs at 30 frames per second, so one unit of time moves it by one frame at
        // normal speed.
        CharAnimPlayer_Update(&model, &player, frames, speed);
        return player.keyFrameBits;
    }
    void SetKeys(std::initializer_list<uint8_t> keys) {
        // Four bytes are copied whatever the length of the list, so callers must pass four values.
        // They go into the entry's own data, where the player reads them.
        std::memcpy(CharAnim_GetGameData(&model, kWalk)->keyFrames, keys.begin(), 4);
    }

    GameObject character;
    CharAnimPlayer player;
    std::vector<CharInst*> instances;
};

TEST_F(CharAnimPlayerUpdateTest, AKeyFrameLandedOnIsReportedByTheNextUpdate) {
    CharAnimPlayer_SetAnim(&player, kWalk);  // key frames 2, 4 and 6
    ASSERT_EQ(player.instance->GetNewestAnimState()->entry->actionId, kWalk);
    // Starting at frame 1, the first step covers 1 to 2 and reports nothing, and the second covers
    // 2 to 3 and reports key 2 as bit 0. The last goes from 4.5 to 6.5 past key 6, which is index
    // 3 and so bit 3.
    struct Row {
        float step;
        float frame;
        int32_t bits;
    } rows[] = {{1, 2, 0}, {1, 3, 0b0001}, {1, 4, 0}, {0.5f, 4.5f, 0b0010}, {2, 6.5f, 0b1000}};
    for (const Row& r : rows) {
        EXPECT_EQ(Step(r.step), r.bits) << r.frame;
        EXPECT_FLOAT_EQ(player.frame, r.frame);
        EXPECT_EQ(player.currentAnim, kWalk);
        EXPECT_EQ(player.flags & kCharAnimPlayerStarted, 0);
    }
    EXPECT_EQ(CharAnimPlayer_CrossedKeyFrame(&player, &model, kWalk, 3), 6.0f);
}

TEST_F(CharAnimPlayerUpdateTest, AWrapReportsKeyFramesBeforeAndAfterItEveryCycle) {
    SetKeys({2, 4, 8, 6});
    CharAnimPlayer_SetAnim(&player, kWalk);
    player.frame = 8.0f;  // pushed into the instance by the update
    // One cycle is 3 + 5 = 8 frames, the distance from frame 1 to frame 9, so it ends on frame 8
    // where it began. The second pass must therefore give the same bits, with just the loop count
    // higher.
    for (int cycle = 1; cycle <= 2; ++cycle) {
        // 8 + 3 runs past the exit frame 9 and wraps to 3: keys 8 and 2.
        EXPECT_EQ(Step(3), 0b0101) << cycle;
        EXPECT_FLOAT_EQ(player.frame, 3.0f);
        EXPECT_EQ(player.flags & kCharAnimPlayerCycled, kCharAnimPlayerCycled) << cycle;
        EXPECT_EQ(player.instance->GetNewestAnimState()->loopCount, cycle);
        EXPECT_EQ(Step(5), 0b1010);  // 3 to 8: keys 4 and 6, not 8 landed on
        EXPECT_EQ(player.flags & kCharAnimPlayerCycled, 0);
    }
}

TEST_F(CharAnimPlayerUpdateTest, AnAnimationThatDoesNotCycleHoldsAtItsEnd) {
    CharAnimEntry* walk = CharModel_GetAnimEntry(&model, kWalk);
    // The complement is computed as an int, so it is cast back to the width of the flags. Without
    // the cycle flag the animation holds at its exit frame.
    walk->flags &= uint8_t(~kCharAnimEntryCycle);
    CharAnimPlayer_SetAnim(&player, kWalk);
    Step(7);
    EXPECT_EQ(player.flags & kCharAnimPlayerAtEnd, 0);
    // The frame is 8 after the first step, still short of the end. Five more would make 13, which
    // is held at 9.
    Step(5);
    EXPECT_FLOAT_EQ(player.frame, 9.0f);
    EXPECT_EQ(player.flags & (kCharAnimPlayerAtEnd | kCharAnimPlayerCycled), kCharAnimPlayerAtEnd);
}

TEST_F(CharAnimPlayerUpdateTest, ARequestBlendsInAndIsReadBackAsSourceAndTarget) {
    CharAnimPlayer_SetAnim(&player, kWalk);
    Step(2);
    player.requestedAnim = kRun;  // blends in over 0.2 s
    // The step moves both sides: the walk goes from 3 to 4, and the run, which starts at frame 1,
    // goes to 2. The player's own frame keeps its value of 3 from before the blend.
    Step(1);
    EXPECT_EQ(player.flags & kCharAnimPlayerStarted, kCharAnimPlayerStarted);
    EXPECT_EQ(player.blending, 1);
    EXPECT_EQ(player.currentAnim, kWalk);
    EXPECT_EQ(player.sourceAnim, kWalk);
    EXPECT_FLOAT_EQ(player.sourceFrame, 4.0f);
    EXPECT_EQ(player.targetAnim, kRun);
    EXPECT_FLOAT_EQ(player.targetFrame, 2.0f);
    EXPECT_FLOAT_EQ(player.frame, 3.0f);  // kept while blending
    EXPECT_EQ(CharAnimPlayer_GetAnim(&player), kRun);
    // The counters the game moves go back into the states.
    player.targetFrame = 5.0f;
    Step(1);
    EXPECT_FLOAT_EQ(player.targetFrame, 6.0f);
    EXPECT_EQ(player.flags & kCharAnimPlayerStarted, 0);
    // The blend lasts 0.2 s, or 6 frames, and two have passed. Five more are enough, and the limit
    // keeps a blend that never ends from hanging the test.
    for (int i = 0; i < 5 && player.blending; ++i)
        Step(1);
    EXPECT_EQ(player.blending, 0);
    EXPECT_EQ(player.currentAnim, kRun);
    // One state left means that the source was dropped from the instance when the blend ended.
    EXPECT_EQ(player.instance->stateCount, 1);
}

TEST_F(CharAnimPlayerUpdateTest, WhileBlendingOnlyAnAnimWithoutBlendInCutsIn) {
    CharAnimPlayer_SetAnim(&player, kWalk);
    player.requestedAnim = kRun;
    Step(1);
    ASSERT_EQ(player.blending, 1);
    player.requestedAnim = kWalk;  // blends in: waits for the blend to end
    // The walk has a blend-in time of 0.25 s and cannot start on top of a running blend. The step
    // therefore goes on with the run as target and reports no start.
    Step(1);
    EXPECT_EQ(player.flags & kCharAnimPlayerStarted, 0);
    EXPECT_EQ(player.targetAnim, kRun);
    player.requestedAnim = kInstant;
    Step(1);
    EXPECT_EQ(player.flags & kCharAnimPlayerStarted, kCharAnimPlayerStarted);
    // An anim without blend-in needs no second state, so it ends the blend and replaces both
    // states at once.
    EXPECT_EQ(player.blending, 0);
    EXPECT_EQ(player.currentAnim, kInstant);
    EXPECT_EQ(player.instance->stateCount, 1);
    // An id the definition lacks starts nothing and reports no start.
    player.requestedAnim = kNoAnim + 100;
    Step(1);
    EXPECT_EQ(player.flags & kCharAnimPlayerStarted, 0);
    EXPECT_EQ(player.currentAnim, kInstant);
}

TEST_F(CharAnimPlayerUpdateTest, TheInstanceStandsOnItsOwnersGroundOrJustAboveZero) {
    CharAnimPlayer_SetAnim(&player, kWalk);
    struct Row {
        float ground;
        // The instance stands 0.005 above the owner's ground, also where that lies below zero. The
        // no-ground value is not used as a height but replaced by 0, and so is a missing owner
        // below.
        float expected;
    } rows[] = {{3.0f, 3.005f}, {-1.5f, -1.495f}, {kGameObjectNoGround, 0.005f}};
    for (const Row& r : rows) {
        character.groundY = r.ground;
        Step(1);
        EXPECT_FLOAT_EQ(player.instance->groundHeight, r.expected) << r.ground;
    }
    player.instance->owner = nullptr;
    Step(1);
    EXPECT_FLOAT_EQ(player.instance->groundHeight, 0.005f);
}

TEST_F(CharAnimPlayerUpdateTest, AFrozenPlayerKeepsItsFrameAndItsFreezeBit) {
    CharAnimPlayer_SetAnim(&player, kWalk);
    Step(2);
    player.flags |= kCharAnimPlayerFrozen;
    // The step of four frames must move nothing, and the freeze bit must still be there after the
    // update has written its own flags.
    Step(4, -2.0f);
    EXPECT_FLOAT_EQ(player.frame, 3.0f);
    EXPECT_EQ(player.flags, kCharAnimPlayerFrozen);
    player.flags = 0;
    Step(1, -2.0f);  // the walk is not speed scaled
    EXPECT_FLOAT_EQ(player.frame, 4.0f);
}

TEST_F(CharAnimPlayerUpdateTest, SetAnimAndCopyDriveTheInstances) {
    CharAnimPlayer_SetAnim(&player, kWalk);
    Step(4);
    CharAnimPlayer other = {};
    other.instance = NewInstance(nullptr);
    // The copy has to reach both the player's fields and the state inside its instance. Were it
    // just the fields, the next update would read the old state back over them.
    CharAnimPlayer_CopyFrom(&other, &player);
    EXPECT_FLOAT_EQ(other.frame, 5.0f);
    const CharAnimState* copied = other.instance->GetNewestAnimState();
    ASSERT_NE(copied->entry, nullptr);
    EXPECT_EQ(copied->entry->actionId, kWalk);
    EXPECT_FLOAT_EQ(copied->frame, 5.0f);
    CharAnimPlayer_CopyFrom(&player, &player);  // nothing to copy
    EXPECT_EQ(player.instance->stateCount, 1);
    CharAnimPlayer_SetAnim(&player, -1);
    // Setting -1 removes the states from the instance, so the update that follows has nothing to
    // play and must leave the anim at -1 with no key-frame bits.
    EXPECT_EQ(player.instance->stateCount, 0);
    EXPECT_EQ(player.currentAnim, -1);
    Step(1);
    EXPECT_EQ(player.currentAnim, -1);
    EXPECT_EQ(player.keyFrameBits, 0);
}

}  // namespace
