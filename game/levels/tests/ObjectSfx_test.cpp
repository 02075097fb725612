/*
 * Builds sound list files in memory, loads them into slots and checks the sounds played for the
 * objects of a scene. A loaded slot holds groups, each tied to a named special and heading a chain
 * of sounds; emitters then join the groups to live objects, and each update compares visibility or
 * animation time with the last update to decide what to play. The fixture supplies the sound
 * table, the arena and the scene, which have to exist before a load, as names are resolved while
 * the file is read. Played sounds are read back from Sfx_EngineRecord, which holds a call count
 * and the last sound.
 */
#include "game/levels/ObjectSfx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/characters/SfxIdList.h"
#include "game/flow/LevelSoundList.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/tests/SfxFileWriter.h"

namespace {

// A scene whose specials are the given names, each placing a visible
// instance.
struct SfxScene {
    // The entries point into names and instances, and the scene points at the entries and info. A
    // copied SfxScene would therefore still refer to the vectors of its source.
    std::vector<std::string> names;
    std::vector<QoSceneSpecialEntry> entries;
    std::vector<QoSceneInstance> instances;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};

    explicit SfxScene(std::vector<std::string> n) : names(std::move(n)) {
        // Sized in full before the loop, since growing the vector later would move the instances
        // whose addresses the entries take.
        instances.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            instances[i].flags = kQoInstanceVisible;
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        }
        // Taken only after the last push_back, which may move the entries.
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
    }
};

class ObjectSfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectSfxResetForTests();
        GameSfxResetForTests();
        SoundInterfaceResetForTests();
        ASSERT_TRUE(FrameworkArenaTake(&frameworkArena, 0x200000));
        // The pool draws on the arena taken just above, so that one has to come first here, and
        // its memory is freed only after the pool is reset in TearDown.
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &frameworkArena.cursor, &frameworkArena.end,
                                           0x100000, 0, nullptr));
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        // The order of these calls fixes the engine ids that the tests compare with: creak 0,
        // hum_lp 1, clank 2.
        AddSample("creak", false);  // 0
        AddSample("hum_lp", true);  // 1
        AddSample("clank", false);  // 2
        arena.resize(0x80000);
        Rewind();
        world.specialList = &specials;
    }
    void TearDown() override {
        // Emitters go first, while the world, the sound interface and the memory pool are all
        // still there.
        SpecialSfx_FreeEmitters(&world);
        world.specialList = nullptr;
        delete si;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(frameworkArena.base));
        ObjectSfxResetForTests();
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        // Cleared here too, so that a swapped read cannot leak into a later test.
        g_binFileSwap = 0;
    }
    void AddSample(const char* name, bool loops) {
        SoundSample s{};
        s.name = SoundPoolStrDup(name);
        // The sample's index shares the flags word with the loop bit; the count before adding is
        // the index the new sample gets.
        s.flags = uint32_t(si->sampleCount) | (loops ? kSoundSampleLoop : 0u);
        si->AddSample(&s);
    }
    // Hands the whole arena out again, so slots loaded earlier lose their data. Tests that call it
    // in a loop reset the slots first.
    void Rewind() {
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
    }
    SpecialSfxSlot* Load(const std::vector<uint8_t>& bytes) { return Load(bytes, &world); }
    // Passes the fixture's own cursor, so tests can see how much a load took, or that a refused
    // one took nothing.
    SpecialSfxSlot* Load(const std::vector<uint8_t>& bytes, const void* key) {
        return SpecialSfx_LoadMemory(bytes.data(), int64_t(bytes.size()), key, &scene.scene,
                                     &cursor, &end);
    }
    // A special object for the named special of the scene.
    ZuboSpecial* Object(const char* name) {
        return Gizmos_MakeSpecialObject(&specials, &scene.scene, name, nullptr, nullptr);
    }
    // The special plays a clip of `frames` frames of its own; its record.
    QoSceneTrack* Animate(ZuboSpecial* s, int32_t frames) {
        clips.push_back(PropClip_Make(frames));
        const QoSceneTrack record = PropClip_Record();
        s->SetOwnAnimation(&record, clips.back().data());
        return s->GetAnimInstance();
    }

    FrameworkArena frameworkArena{};
    MemoryManager pool{"ObjectSfxTestPool"};
    SoundInterface* si = nullptr;
    std::vector<uint8_t> arena;
    uintptr_t cursor = 0, end = 0;
    SfxScene scene{{"Door", "Lift"}};
    // Members are destroyed in reverse order, so the specials are gone before the clip data they
    // read. A deque also leaves its elements in place when another is added.
    std::deque<std::vector<uint8_t>> clips;  // before the specials that play them
    ZuboSpecialList specials;
    WorldInfo world{};
};

// One group on Door with two sounds. The numbers after the flags are time B and time A, so creak
// has 2 and 9.
SfxFileWriter TwoSounds(int32_t version) {
    SfxFileWriter w;
    w.version = version;
    w.groups = {{"Door", 0xF3, {{"creak", 0x14, 2.0f, 9.0f}, {"hum_lp", 0x04, 3.0f, 7.0f}}}};
    return w;
}

TEST_F(ObjectSfxTest, EveryVersionFromZeroToFiveReadsItsGroupsAndSounds) {
    for (int32_t version = 0; version <= 5; ++version) {
        ObjectSfxResetForTests();
        Rewind();
        SpecialSfxSlot* slot = Load(TwoSounds(version).Bytes());
        ASSERT_NE(slot, nullptr) << version;
        EXPECT_EQ(slot->key, &world);
        ASSERT_EQ(slot->groupCount, 1);
        EXPECT_EQ(slot->soundCount, 2);
        const SpecialSfxGroup& g = slot->groups[0];
        // The file's 0xF3 is masked to 0x3. Older versions give 0.
        EXPECT_EQ(g.flags, version >= 2 ? 0x3 : 0) << "only the low four bits, from version 2";
        EXPECT_EQ(g.soundCount, 2);
        EXPECT_EQ(g.special.instance, &scene.instances[0]);
        ASSERT_NE(g.first, nullptr);
        EXPECT_EQ(g.first->engineId, 0);
        EXPECT_FLOAT_EQ(g.first->timeB, 2.0f);
        EXPECT_FLOAT_EQ(g.first->timeA, 9.0f);
        EXPECT_EQ(g.first->flags, 0x14);
        ASSERT_NE(g.first->next, nullptr);
        EXPECT_EQ(g.first->next->engineId, 1);
        EXPECT_EQ(g.first->next->next, nullptr);
        // The name is kept in the record from version 4 on, while the engine id is resolved from
        // it in all six versions.
        EXPECT_STREQ(g.first->name, version >= 4 ? "creak" : "") << version;
    }
}

// The file's own 0x02 does not survive: creak arrives with it and ends at 0, whereas hum_lp
// arrives with 0 and gains the loop flag from its sample. A name the table lacks gets id -1 and
// kSfxSoundUnresolved.
TEST_F(ObjectSfxTest, TheLoopBitComesFromTheSoundTableAndUnknownNamesStayUnresolved) {
    SfxFileWriter w;
    w.groups = {
        {"Door", 0, {{"hum_lp", 0x00, 0, 0}, {"creak", 0x02, 0, 0}, {"nosuch", 0x42, 0, 0}}}};
    SpecialSfxSlot* slot = Load(w.Bytes());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->sounds[0].flags, kSfxSoundLoops);
    EXPECT_EQ(slot->sounds[1].flags, 0);
    EXPECT_EQ(slot->sounds[2].engineId, -1);
    EXPECT_EQ(slot->sounds[2].flags, kSfxSoundUnresolved);
}

// A special that the scene lacks does not fail the load or shift what follows: the next group
// still finds Lift. A group without sounds has a null chain.
TEST_F(ObjectSfxTest, AGroupWhoseSpecialIsMissingKeepsAnEmptyHandle) {
    SfxFileWriter w;
    w.groups = {{"Gone", 0, {{"creak", 0, 0, 0}}}, {"Lift", 0, {}}};
    SpecialSfxSlot* slot = Load(w.Bytes());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->groups[0].special.instance, nullptr);
    EXPECT_EQ(slot->groups[1].special.instance, &scene.instances[1]);
    EXPECT_EQ(slot->groups[1].first, nullptr);
}

TEST_F(ObjectSfxTest, AByteSwappedFileReadsTheSameWithTheSwapSwitch) {
    SfxFileWriter w = TwoSounds(5);
    w.swap = true;
    // Only the load needs the switch, so it goes back to 0 before the first assertion that could
    // leave the test.
    g_binFileSwap = 1;
    SpecialSfxSlot* slot = Load(w.Bytes());
    g_binFileSwap = 0;
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->soundCount, 2);
    EXPECT_FLOAT_EQ(slot->sounds[1].timeA, 7.0f);
}

TEST_F(ObjectSfxTest, BadFilesAreRefusedTheirSlotFreedAndTheArenaGivenBack) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"version 6", TwoSounds(6).Bytes()});
    cases.push_back({"version -1", TwoSounds(-1).Bytes()});
    SfxFileWriter longName = TwoSounds(5);
    longName.groups[0].sounds[0].name = "seventeen_chars_x";
    cases.push_back({"a name of 17 characters", longName.Bytes()});
    std::vector<uint8_t> negative = TwoSounds(5).Bytes();
    negative[12] = 0xFF;  // the first group's name length
    negative[13] = 0xFF;
    cases.push_back({"a negative name length", negative});
    SfxFileWriter negativeCount = TwoSounds(5);
    negativeCount.declaredGroups = -3;
    cases.push_back({"a negative group count", negativeCount.Bytes()});
    SfxFileWriter hugeCount = TwoSounds(5);
    // A count this large is first cut to 140, as the next test shows, and the load then fails
    // because the file holds a single group.
    hugeCount.declaredGroups = 0x7FFFFFFF;
    cases.push_back({"more groups than the file holds", hugeCount.Bytes()});
    SfxFileWriter moreSounds = TwoSounds(5);
    moreSounds.groups[0].declaredSounds = 3;
    cases.push_back({"more sounds than the file holds", moreSounds.Bytes()});
    const std::vector<uint8_t> whole = TwoSounds(5).Bytes();
    // Tries every shorter length from 0 up, so the data ends once inside or between each of the
    // fields.
    for (size_t n = 0; n < whole.size(); ++n)
        cases.push_back({"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + n)});

    const uintptr_t start = cursor;
    for (const Case& c : cases) {
        // A refused load has to put the cursor back and leave no slot taken, since the level goes
        // on without it. The load of the whole file at the end shows that nothing was used up.
        EXPECT_EQ(Load(c.bytes), nullptr) << c.what << " " << c.bytes.size();
        EXPECT_EQ(cursor, start) << c.what;
        for (int32_t i = 0; i < kSfxSlots; ++i)
            EXPECT_EQ(SpecialSfx_Slot(i), nullptr) << c.what;
    }
    EXPECT_NE(Load(whole), nullptr);
}

TEST_F(ObjectSfxTest, MoreThan140GroupsCountAs140AndSoundsPast160AreCut) {
    // The file holds 140 groups; a larger declared count reads as 140, so the
    // sounds that follow keep their place.
    for (const int32_t declared : {141, 100000}) {
        SfxFileWriter w;
        w.declaredGroups = declared;
        for (int32_t g = 0; g < 140; ++g)
            w.groups.push_back({"Door", 0, {}});
        // Groups 0 and 1 want 100 sounds each. The first gets all of them and the second the 60
        // that are left of 160, so sound 159 is clank with time B 59, and the one in group 139 is
        // dropped.
        for (int32_t s = 0; s < 100; ++s) {
            w.groups[0].sounds.push_back({"creak", 0, float(s), 0});
            w.groups[1].sounds.push_back({"clank", 0, float(s), 0});
        }
        w.groups[139].sounds = {{"hum_lp", 0, 0, 0}};
        SpecialSfxSlot* slot = Load(w.Bytes());
        ASSERT_NE(slot, nullptr) << declared;
        EXPECT_EQ(slot->groupCount, 140);
        EXPECT_EQ(slot->soundCount, 160);
        EXPECT_EQ(slot->groups[0].soundCount, 100);
        EXPECT_EQ(slot->groups[1].soundCount, 60);
        EXPECT_EQ(slot->groups[139].soundCount, 0);
        EXPECT_EQ(slot->sounds[159].engineId, 2);
        EXPECT_FLOAT_EQ(slot->sounds[159].timeB, 59.0f);
        // Frees the slot so that the second declared count starts with none in use.
        SpecialSfx_FreeByKey(&world);
    }
}

TEST_F(ObjectSfxTest, TwentyFourSlotsAtMostAndTheyAreFreedByKeyOrResource) {
    const std::vector<uint8_t> bytes = TwoSounds(5).Bytes();
    // Only the addresses serve as keys. Even slots belong to the first and odd slots to the
    // second.
    int keys[2];
    std::vector<SpecialSfxSlot*> slots;
    for (int32_t i = 0; i < kSfxSlots; ++i) {
        slots.push_back(Load(bytes, &keys[i % 2]));
        ASSERT_NE(slots.back(), nullptr) << i;
    }
    const uintptr_t before = cursor;
    EXPECT_EQ(Load(bytes), nullptr);
    EXPECT_EQ(cursor, before);

    SpecialSfxSlot* one = slots[0];
    // Frees the one slot the pointer names and sets the pointer to null, although eleven other
    // slots share its key.
    SpecialSfx_FreeForResource(&one);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(SpecialSfx_Slot(0), nullptr);
    EXPECT_NE(SpecialSfx_Slot(1), nullptr);
    // Takes out all the odd slots. Slot 0 is gone already, so the loop starts at 1 and expects
    // just the even ones to remain.
    SpecialSfx_FreeByKey(&keys[1]);
    for (int32_t i = 1; i < kSfxSlots; ++i)
        EXPECT_EQ(SpecialSfx_Slot(i) != nullptr, i % 2 == 0) << i;
    EXPECT_NE(Load(bytes), nullptr);
}

TEST_F(ObjectSfxTest, CollectingIdsSkipsUnresolvedSoundsAndRepeats) {
    SfxFileWriter w;
    w.groups = {{"Door", 0, {{"clank", 0, 0, 0}, {"nosuch", 0, 0, 0}, {"clank", 0, 0, 0}}}};
    ASSERT_NE(Load(w.Bytes()), nullptr);
    ASSERT_NE(Load(TwoSounds(5).Bytes()), nullptr);
    SfxIdList list{};
    // Starts at -1, so a count that was never written would be noticed.
    int32_t count = -1;
    SpecialSfx_CollectIds(&list, &count);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(list.count, 3);
    // Ids come in the order they are met: clank (2) from the first list, its repeat and the
    // unknown name skipped, then creak (0) and hum_lp (1) from the second.
    EXPECT_EQ(list.ids[0], 2);
    EXPECT_EQ(list.ids[1], 0);
    EXPECT_EQ(list.ids[2], 1);
}

TEST_F(ObjectSfxTest, TheLevelsSoundListTakesThePositionalSounds) {
    ASSERT_NE(Load(TwoSounds(5).Bytes()), nullptr);
    SfxIdList list{};
    Level_BuildSfxList(nullptr, &list);
    const std::vector<int32_t> ids(list.ids, list.ids + list.count);
    // Checks only that both ids are present, so the list may hold others in any order.
    for (int32_t id : {0, 1})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(ObjectSfxTest, TheLevelFileIsReadByItsBaseNameAndAMissingOneTakesNothing) {
    char folder[] = "/tmp/qosfxXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = std::string(folder) + "/";
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    // The host device looks up files below this folder, which keeps the test inside its temporary
    // directory.
    std::strcpy(g_qoHostDevice.root, root.c_str());
    ASSERT_EQ(mkdir((root + "levels").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "levels/yard").c_str(), 0755), 0);
    const std::vector<uint8_t> bytes = TwoSounds(3).Bytes();
    std::ofstream(root + "levels/yard/Yard.sfx", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const uintptr_t start = cursor;
    // The loader gets the path without its ending and with backslashes, and has to arrive at
    // levels/yard/Yard.sfx. A missing file gives null and leaves the cursor alone.
    EXPECT_EQ(LoadSpecialSfxFile_Paged("levels\\yard\\None", &world, &scene.scene, &cursor, &end),
              nullptr);
    EXPECT_EQ(cursor, start);
    SpecialSfxSlot* slot =
        LoadSpecialSfxFile_Paged("levels\\yard\\Yard", &world, &scene.scene, &cursor, &end);
    ASSERT_NE(slot, nullptr);
    EXPECT_GT(cursor, start);
    EXPECT_LE(cursor, end);
    EXPECT_EQ(slot->soundCount, 2);
    EXPECT_EQ(slot->scene, &scene.scene);
    // File access is shut down before the folder below it is removed.
    QoFileResetForTests();
    std::system(("rm -rf '" + root + "'").c_str());
}

// ---- Emitters ----------------------------------------------------------------

TEST_F(ObjectSfxTest, EmittersBindGroupsToTheObjectsOfTheirSpecial) {
    SfxFileWriter w;
    w.groups = {{"Door", 0, {{"creak", 0, 0, 4.0f}}},
                {"Lift", 0, {{"hum_lp", 0, 0, 6.0f}}},
                {"Door", 0, {{"clank", 0, 0, 5.0f}}},
                {"Gone", 0, {{"clank", 0, 0, 0}}}};
    world.sfxSlot = Load(w.Bytes());
    ASSERT_NE(world.sfxSlot, nullptr);
    ZuboSpecial* door = Object("Door");
    ZuboSpecial* lift = Object("Lift");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(lift, nullptr);
    // A copy made from a definition may go at any time: it gets no emitter.
    ZuboSpecial* copy = specials.Add(door, nullptr, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    // Has to run while the copy still exists, to show that it is passed over. It is then deleted
    // before the update, which would otherwise reach an object that is gone.
    SpecialSfx_BuildEmitters(&world);
    specials.Delete(copy);
    SpecialSfx_Update(&world);
    std::vector<SpecialSfxEmitter*> list;
    for (SpecialSfxEmitter* e = world.sfxEmitters; e; e = e->next)
        list.push_back(e);
    // Emitters follow the order of the objects and, within one object, that of the groups: Door
    // with groups 0 and 2, then Lift. Gone has no object and gets none.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->object, door);
    EXPECT_EQ(list[0]->group, &world.sfxSlot->groups[0]);
    // The group has a single sound, yet entry 14 holds its 4.0 as well, so the value is spread
    // beyond the sounds in use.
    EXPECT_FLOAT_EQ(list[0]->lastTimes[14], 4.0f) << "first sound's time A";
    EXPECT_EQ(list[1]->group, &world.sfxSlot->groups[2]);
    EXPECT_EQ(list[2]->object, lift);
    EXPECT_FLOAT_EQ(list[2]->lastTimes[0], 0.0f) << "a looping first sound sets no times";

    // An object whose special lost its scene instance loses its emitters.
    scene.entries[1].instance = nullptr;
    lift->sceneObject->special.instance = nullptr;
    // Only the emitters of objects without an instance go. Both on Door stay, so the links around
    // the removed one must hold.
    SpecialSfx_FreeDetached(&world);
    int32_t left = 0;
    for (SpecialSfxEmitter* e = world.sfxEmitters; e; e = e->next, ++left)
        EXPECT_EQ(e->object, door);
    EXPECT_EQ(left, 2);
    SpecialSfx_FreeEmitters(&world);
    EXPECT_EQ(world.sfxEmitters, nullptr);
}

// Without an animation, a change of visibility starts the sounds. kSfxSoundWhileVisible picks the
// state a sound belongs to, and one without kSfxSoundAlways waits until the object itself asks.
TEST_F(ObjectSfxTest, AStillObjectPlaysItsSoundsByVisibilityOnceEachTime) {
    SfxFileWriter w;
    w.groups = {{"Door",
                 0,
                 {{"creak", kSfxSoundAlways | kSfxSoundWhileVisible, 0, 0},
                  {"clank", kSfxSoundAlways, 0, 0},
                  {"hum_lp", kSfxSoundWhileVisible, 0, 0}}}};
    world.sfxSlot = Load(w.Bytes());
    ZuboSpecial* door = Object("Door");
    ASSERT_NE(door, nullptr);
    SpecialSfx_BuildEmitters(&world);

    SpecialSfx_Update(&world);  // visible: the first sound (the third is not asked for)
    EXPECT_EQ(Sfx_EngineRecord.calls, 1);
    EXPECT_EQ(Sfx_EngineRecord.sound, 0);
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 1) << "still visible: not again";
    scene.instances[0].flags = 0;  // hidden: the second
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 2);
    EXPECT_EQ(Sfx_EngineRecord.sound, 2);
    scene.instances[0].flags = kQoInstanceVisible;
    door->flags |= kZuboSpecialMatrixSaved;  // the object asks for all: the first and third
    // Coming back into view lets creak play again, and the flag now lets hum_lp in as well. Two
    // calls on top of 2 make 4, the last being sound 1.
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 4);
    EXPECT_EQ(Sfx_EngineRecord.sound, 1);
}

TEST_F(ObjectSfxTest, AnimatedObjectsPlaySoundsAsTheirTimePassesTriggerTimes) {
    constexpr uint8_t F = kSfxSoundForwards, B = kSfxSoundBackwards, R = 0;
    struct Case {
        uint8_t flags;
        float timeB;  // the trigger is timeB + 1
        float last;
        float now;
        float speed;
        bool plays;
    };
    // Going forwards, a trigger counts when it lies after the last time and at or before the
    // current one: 3 to 5 plays a trigger at 5, 5 to 6 does not. Two cases fall outside this:
    // starting from time 0 with trigger 1, and a clip that stands still after its last time was
    // the full length.
    const Case cases[] = {
        {F, 4, 3.0f, 5.0f, 1, true},       // forwards across 5
        {F, 4, 5.0f, 6.0f, 1, false},      // already past
        {F, 4, 6.0f, 4.0f, -1, false},     // backwards across: forwards only
        {F, 0, 0.0f, 0.5f, 1, true},       // last time 0 and trigger 1
        {B, 4, 6.0f, 5.0f, -1, true},      // backwards across 5
        {B, 4, 3.0f, 6.0f, 1, false},      // forwards across: backwards only
        {B, 9, 10.0f, 3.0f, 0, true},      // length, last time and trigger all 10
        {F | B, 4, 3.0f, 6.0f, 1, true},   // either way
        {F | B, 4, 7.0f, 5.0f, -1, true},  //
        {F | B, 4, 6.0f, 7.0f, 1, false},  //
        {R, 4, 3.0f, 6.0f, 1, false},      // no direction bit: never
    };
    for (const Case& c : cases) {
        ObjectSfxResetForTests();
        GameSfxResetForTests();
        Rewind();
        SfxFileWriter w;
        w.groups = {{"Door", 0, {{"clank", c.flags, c.timeB, 0}}}};
        world.sfxSlot = Load(w.Bytes());
        ZuboSpecial* door = Object("Door");
        ASSERT_NE(door, nullptr);
        QoSceneTrack* anim = Animate(door, 10);
        anim->flags = kQoTrackPlaying | kQoTrackLoop;
        anim->rate = c.speed;
        anim->time = c.now;
        // The case with speed 0 stands for a clip that is no longer playing, so it keeps only the
        // loop flag.
        if (c.speed == 0.0f)
            anim->flags = kQoTrackLoop;
        world.sfxEmitters = nullptr;
        SpecialSfx_BuildEmitters(&world);
        ASSERT_NE(world.sfxEmitters, nullptr);
        // Set by hand after the build, so that a single update sees exactly the step from last to
        // now.
        world.sfxEmitters->lastTimes[0] = c.last;
        SpecialSfx_Update(&world);
        EXPECT_EQ(Sfx_EngineRecord.calls, c.plays ? 1 : 0)
            << int(c.flags) << " " << c.last << " -> " << c.now;
        // The current time is stored even when nothing played. Otherwise the next update would
        // test the same stretch again.
        EXPECT_FLOAT_EQ(world.sfxEmitters->lastTimes[0], c.now);
        EXPECT_TRUE(world.sfxEmitters->flags & kSfxEmitterWasLooping);
        SpecialSfx_FreeEmitters(&world);
        // The next round makes its own Door; a leftover one would get an emitter too.
        specials.Delete(door);
    }
}

TEST_F(ObjectSfxTest, RangedSoundsPlayInTheirRangeAndAStoppedAnimationRewindsTheTimes) {
    SfxFileWriter w;
    // A ranged sound from 3 (2 + 1) to 6 going forwards, and a triggered one.
    w.groups = {
        {"Door", 0, {{"hum_lp", kSfxSoundForwards, 2, 6}, {"clank", kSfxSoundForwards, 7, 0}}}};
    world.sfxSlot = Load(w.Bytes());
    ZuboSpecial* door = Object("Door");
    ASSERT_NE(door, nullptr);
    QoSceneTrack* anim = Animate(door, 20);
    anim->rate = 1.0f;
    anim->time = 2.0f;
    anim->flags = kQoTrackPlaying | kQoTrackLoop;
    SpecialSfx_BuildEmitters(&world);
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 0) << "before the range";
    anim->time = 4.0f;
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 1);
    EXPECT_EQ(Sfx_EngineRecord.sound, 1);
    anim->rate = -1.0f;  // backwards: this sound only plays forwards
    // 5 is still within 3 to 6, so it is the direction alone that keeps the sound quiet.
    anim->time = 5.0f;
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 1);

    // No longer looping: one more update while the emitter was looping, then
    // the fired bits and (before the clip's end) the last times are cleared.
    anim->rate = 1.0f;
    anim->flags = kQoTrackPlaying;
    // Steps from 5 to 9, past the trigger at 8 and out of the range that ends at 6, so only clank
    // plays. The time is also below the clip's 20 frames, which the rewind below depends on.
    anim->time = 9.0f;
    SpecialSfx_Update(&world);
    EXPECT_EQ(Sfx_EngineRecord.calls, 2) << "the trigger at 8 was crossed";
    EXPECT_FALSE(world.sfxEmitters->flags & kSfxEmitterWasLooping);
    // The rewind comes one update late: the update before dropped the looping mark, and this one
    // clears the last times and the fired bits.
    SpecialSfx_Update(&world);
    EXPECT_FLOAT_EQ(world.sfxEmitters->lastTimes[1], 0.0f);
    EXPECT_EQ(world.sfxSlot->sounds[0].flags & kSfxSoundFired, 0);
}

// The result is 0 for forwards, 1 for backwards and -1 for no movement. A null object, one without
// a clip, a speed of 0 and a track that is not playing all give -1.
TEST_F(ObjectSfxTest, TheAnimationDirectionFollowsTheSpeed) {
    ZuboSpecial* door = Object("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(Special_AnimDirection(nullptr), -1);
    EXPECT_EQ(Special_AnimDirection(door), -1) << "not animated";
    QoSceneTrack* anim = Animate(door, 10);
    struct Case {
        uint32_t flags;
        float speed;
        int32_t direction;
    } const cases[] = {{kQoTrackPlaying, 1.0f, 0},
                       {kQoTrackPlaying, -0.5f, 1},
                       {kQoTrackPlaying, 0.0f, -1},
                       {0, 1.0f, -1}};
    for (const Case& c : cases) {
        anim->flags = c.flags;
        anim->rate = c.speed;
        EXPECT_EQ(Special_AnimDirection(door), c.direction) << c.speed;
    }
}

}  // namespace

namespace {

// The level loader reads lists on its job while the main thread collects the
// levels' sound ids: a slot is seen only once its list is read whole, and no
// slot is handed out twice.
TEST_F(ObjectSfxTest, AListLoadingOnAnotherThreadIsSeenOnlyWhole) {
    const std::vector<uint8_t> bytes = TwoSounds(5).Bytes();
    // Has to stay within kSfxSlots, which is 24, because a load with no free slot returns null.
    constexpr int32_t kLists = 20;
    int32_t keys[kLists] = {};
    std::atomic<bool> done{false};
    std::thread loader([&] {
        // The loader advances its own copies of the cursor, so the two threads do not share the
        // fixture's.
        uintptr_t c = cursor, e = end;
        for (int32_t& key : keys)
            EXPECT_NE(SpecialSfx_LoadMemory(bytes.data(), int64_t(bytes.size()), &key, &scene.scene,
                                            &c, &e),
                      nullptr);
        done.store(true);
    });
    while (!done.load()) {
        for (int32_t i = 0; i < kSfxSlots; ++i) {
            // A null slot is fine at any moment; one that is returned must already have both its
            // sounds.
            if (const SpecialSfxSlot* slot = SpecialSfx_Slot(i)) {
                EXPECT_EQ(slot->soundCount, 2);
            }
        }
        SfxIdList list{};
        int32_t count = 0;
        SpecialSfx_CollectIds(&list, &count);
        // All the lists name the same two sounds, so the ids collected are none or both. A count
        // of 1 would mean that a list was read half filled.
        EXPECT_TRUE(list.count == 0 || list.count == 2) << list.count;
    }
    // The slots are counted only after the loader has ended, when all 20 have to be there.
    loader.join();
    std::vector<const void*> owners;
    for (int32_t i = 0; i < kSfxSlots; ++i)
        if (const SpecialSfxSlot* slot = SpecialSfx_Slot(i))
            owners.push_back(slot->key);
    ASSERT_EQ(owners.size(), size_t(kLists));
    std::sort(owners.begin(), owners.end());
    // In sorted order equal keys would lie side by side, so unique finds nothing to drop when each
    // load got a slot of its own.
    EXPECT_EQ(std::unique(owners.begin(), owners.end()), owners.end());
    for (int32_t& key : keys)
        SpecialSfx_FreeByKey(&key);
    EXPECT_EQ(SpecialSfx_Slot(0), nullptr);
}

}  // namespace
