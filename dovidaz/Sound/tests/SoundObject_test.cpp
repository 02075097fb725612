/*
 * Tests sound objects, their editor properties and the interface that plays samples through
 * handles, on an engine stepped by hand. The fixture builds its layers bottom up: memory, class
 * registry, sound interface, scene, object manager, then two samples. Objects come from Placed,
 * which asks the manager directly, or from PlaySample, which fills a handle; Frame then moves time
 * on by one fixed step. Much of the state is global, so TearDown resets it for the next test.
 */
#include "dovidaz/Sound/SoundObject.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qorand.h"
#include "davade/qosound/qosoundstreams.h"
#include "davade/qosound/tests/qosound_test_support.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Doubling it gives exactly 0.25, so a delay of two steps counts off in whole frames; a step such
// as 0.1 has no exact float value and could shift a start by one frame.
constexpr float kSoundObjectTestStep = 0.125f;  // exact in binary

// An engine on the manual sink with loaded samples, the framework pool, a
// sound interface, the class registry with "Placeable" and "SoundObject",
// and scene slot 0 whose thing manager owns a sound object manager.
struct SoundObjectTest : soundtest::EngineFixture {
    static constexpr uintptr_t kTables = 0x20000;

    void SetUp() override {
        soundtest::EngineFixture::SetUp();
        for (int i = 0; i < 480; ++i)
            pcm.push_back(int16_t((i * 977) % 20000 - 10000));
        m->useThread = 0;
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        // The pool takes 3 MiB out of the arena's 4 MiB, so the arena has to outlive it.
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.get());
        ASSERT_TRUE(g_edClassRegistry.Init(&cursor, cursor + kTables, kEdClassCapacity,
                                           kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                           kEdLayerCapacity));
        g_edClassRegistry.RegisterBuiltInTypes();
        g_edClassRegistry.RegisterClass("Placeable", nullptr, 0, nullptr, nullptr);
        soundClass = SoundHelper::RegisterClass(&placeables);
        ASSERT_NE(soundClass, nullptr);
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        scene = std::make_unique<ThingManager>("scene", 2);
        manager = new SoundObjectManager(scene.get());
        scene->soundObjectManager = manager;
        // PlaySample names its scene by slot; with slot 0 pointing here, its objects land in this
        // manager.
        g_levelEditor.scenes[0].owner = scene.get();
        sample = Load("a.wav");
        // Sample 0 plays the loaded file once, sample 1 loops it.
        AddSample("Shot", 0);
        AddSample("Loop", kSoundSampleLoop);
    }
    void TearDown() override {
        // The manager was built on the scene pointer, so it goes first. TearDown also runs after a
        // fatal failure in SetUp; members that are still null then make the deletes do nothing.
        delete manager;
        scene.reset();
        delete si;
        SoundHelperResetForTests();
        EdClassRegistryResetForTests();
        LevelEditorResetForTests();
        SoundInterfaceResetForTests();
        QoSoundStreamsResetForTests();
        QoCameraResetForTests();
        QoRandResetForTests();
        QoSoundSetOff(0);
        FrameworkMemoryResetForTests();
        // The arena's memory is given back only after the framework memory built in it has been
        // reset.
        std::free(reinterpret_cast<void*>(arena.base));
        soundtest::EngineFixture::TearDown();
    }

    void AddSample(const char* name, uint32_t flags) {
        SoundSample s;
        s.name = SoundPoolStrDup(name);
        s.flags = uint32_t(sample) | flags | kSoundSampleDefined;
        s.pitch = 48000;
        s.nearDist = 1.0f;
        s.farDist = 50.0f;
        si->AddSample(&s);
        SoundInterface::BuildHashTable();
    }
    // A placed object (no creation record) in slot 0.
    SoundObject* Placed(const char* sampleName) {
        ObjectCreateArgs args{0, 0};
        // The downcasts are unchecked and rely on the manager having made a SoundObject; a null
        // result stays null through them.
        auto* o = static_cast<SoundObject*>(static_cast<Placeable*>(
            static_cast<PlaceableBase*>(manager->CreateObject(nullptr, 0, 0, nullptr, &args))));
        if (o)
            o->SetSampleByName(sampleName);
        return o;
    }
    // One frame: the manager, then the engine with its output rendered.
    void Frame() {
        ThingUpdateData data{};
        data.frameTime = kSoundObjectTestStep;
        // The manager goes first, so a play it starts is already there when the engine updates and
        // renders in the same frame.
        manager->Update(0, &data);
        m->Update(1);
        Render(800);
    }

    FrameworkArena arena{};
    MemoryManager pool{"SoundObjectTestPool"};
    std::unique_ptr<uint8_t[]> tables{new uint8_t[kTables]};
    EdClassInterfaceList placeables;
    EdClassInfo* soundClass = nullptr;
    SoundInterface* si = nullptr;
    std::unique_ptr<ThingManager> scene;
    SoundObjectManager* manager = nullptr;
    int32_t sample = -1;
};

}  // namespace

TEST_F(SoundObjectTest, RepeatsPlayAfterTheirDelayAndPlacedObjectsStayFinished) {
    SoundObject* o = Placed("Shot");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->delay, 0.0f);  // a defined start: the first play is at once
    o->numRepeats = 2;
    o->repeatDelay = 2 * kSoundObjectTestStep;
    std::vector<int> starts, ends;
    int32_t last = o->state;
    for (int frame = 0; frame < 40; ++frame) {
        // Read before the frame, so a play started within it shows as a difference.
        const int32_t plays = QoSoundLastPlay.plays;
        Frame();
        if (QoSoundLastPlay.plays != plays)
            starts.push_back(frame);
        // Only the change to finished counts; an object that stays finished through the remaining
        // frames adds no further ends.
        if (o->state == kSoundObjectFinished && last != kSoundObjectFinished)
            ends.push_back(frame);
        last = o->state;
    }
    ASSERT_EQ(starts.size(), 3u);  // the first play and two repeats
    ASSERT_EQ(ends.size(), 3u);
    // Finished in one frame, waiting two more (the repeat delay), then started.
    EXPECT_EQ(starts[1], ends[0] + 3);
    // With an end seen in frame 5, frames 6 and 7 wait off the delay of 2 * 0.125 and the next
    // start falls in frame 8.
    EXPECT_EQ(starts[2], ends[1] + 3);
    EXPECT_EQ(o->state, kSoundObjectFinished);  // placed: kept, not removed
    EXPECT_EQ(manager->CountObjects(nullptr), 1);
    EXPECT_EQ(o->repeatCount, 2);

    o->ResetToDefault();
    EXPECT_EQ(o->state, kSoundObjectWaiting);
}

TEST_F(SoundObjectTest, LoopThroughAHandleStopsWhenNotRefreshedAndIsRemoved) {
    const float at[4] = {3.0f, 0.0f, 0.0f, 1.0f};
    // The identity matrix puts the listener at the origin, three units from the sound, so the
    // object counts as positional.
    const float listener[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QoSoundSetListener(listener, 0);
    SoundHandle h;
    si->PlaySample(si->FindSample("Loop"), at, &h, 1.0f, 1.0f, 0, 7);  // slot 0's scene
    ASSERT_TRUE(h.IsValid());
    SoundObject* o = si->GetSoundObject(&h);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->removeWhenFinished, 1);
    EXPECT_EQ(o->GetSceneIndex(), 0);
    EXPECT_EQ(o->userData, 7);
    EXPECT_EQ(o->nonPositional, 0);
    EXPECT_EQ(o->matrix[12], 3.0f);

    Frame();  // starts
    ASSERT_EQ(o->state, kSoundObjectPlaying);
    const int32_t voice = o->voice;
    ASSERT_GE(voice, 0);
    for (int i = 0; i < 3; ++i) {  // the owner keeps it
        // The lookup is also the refresh: one call before each frame keeps the loop alive, and the
        // frame after this for loop gets none.
        ASSERT_EQ(si->GetSoundObject(&h), o);
        Frame();
        EXPECT_EQ(o->state, kSoundObjectPlaying);
        EXPECT_EQ(o->voice, voice);
    }
    Frame();  // nobody touched it: it stops
    EXPECT_EQ(o->state, kSoundObjectFinished);
    Frame();  // temporary: removed
    // The object is gone by now, so o must not be read any more; only the manager and the handle
    // are asked.
    EXPECT_EQ(manager->CountObjects(nullptr), 0);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(g_levelEditor.deletingObject, 0);
}

TEST_F(SoundObjectTest, ObjectsAtTheListenerFollowTheCamera) {
    const float listener[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    QoSoundSetListener(listener, 0);
    SoundHandle near, far;
    si->PlaySample(si->FindSample("Shot"), nullptr, &near, 1.0f, 1.0f, 0, 0);
    const float elsewhere[4] = {5.0f, 6.0f, 8.0f, 1.0f};
    si->PlaySample(si->FindSample("Shot"), elsewhere, &far, 1.0f, 1.0f, 0, 0);
    SoundObject* a = si->GetSoundObject(&near);
    SoundObject* b = si->GetSoundObject(&far);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->nonPositional, 1);
    EXPECT_EQ(b->nonPositional, 0);
    // Row 3 of the camera matrix holds its position. It is moved after both sounds were made, so a
    // match below can only come from Frame.
    QoCameraCurrent->mtx.m[3][0] = 40.0f;
    QoCameraCurrent->mtx.m[3][2] = -2.0f;
    Frame();
    EXPECT_EQ(std::memcmp(a->matrix, &QoCameraCurrent->mtx, sizeof a->matrix), 0);
    EXPECT_EQ(b->matrix[14], 8.0f);
    EXPECT_EQ(b->matrix[15], 1.0f);
}

TEST_F(SoundObjectTest, ClassDeclaresItsPropertiesInOrder) {
    EXPECT_EQ(soundClass->flags & kEdClassPlaceableListed, kEdClassPlaceableListed);
    EXPECT_STREQ(soundClass->categoryPath, "Level Editor.Placeable");
    EXPECT_EQ(soundClass->classInterface, &g_soundHelper);
    EXPECT_EQ(g_soundHelper.listPosition, 1);
    const char* expected[] = {"Placeable",   "Sfx",         "Falloff",
                              "InitVolume",  "NumRepeats",  "StartDelay",
                              "RepeatDelay", "StateAtInit", "State"};
    int i = 0;
    for (const EdRef* r = soundClass->properties.Head(); r; r = r->Next(), ++i) {
        // Stops the loop before it reads past the nine names; the check after the loop catches a
        // list that is too short.
        ASSERT_LT(i, 9);
        EXPECT_STREQ(r->name, expected[i]);
    }
    EXPECT_EQ(i, 9);
    EXPECT_TRUE(soundClass->FindRef("Placeable", 0)->IsClassTyped());
    EXPECT_EQ(soundClass->FindRef("State", 0)->flags, kEdRefNotStreamed);

    // Plain fields and the holder's codes reach the object.
    SoundObject* o = Placed("Shot");
    // The properties take an untyped pointer, so the conversion to PlaceableBase has to happen
    // here: the address of a base can differ from that of the whole object.
    void* object = static_cast<PlaceableBase*>(o);
    const struct {
        const char* name;
        int32_t value;
        const int32_t* field;
    } ints[] = {{"Falloff", 0, &o->sample.falloff},
                {"InitVolume", 99, &o->initVolume},
                {"NumRepeats", -1, &o->numRepeats},
                {"StateAtInit", 6, &o->stateAtInit},
                {"State", 3, &o->state}};
    for (const auto& c : ints) {
        EdRef* r = soundClass->FindRef(c.name, 0);
        EXPECT_EQ(r->SetValue(object, kEdTypeInt, &c.value, 4), 4) << c.name;
        EXPECT_EQ(*c.field, c.value) << c.name;
        // A start value that none of the cases uses shows up a GetValue that writes nothing.
        int32_t back = 12345;
        EXPECT_EQ(r->GetValue(object, kEdTypeInt, &back, 4), 4) << c.name;
        EXPECT_EQ(back, c.value) << c.name;
    }
    const float delay = 1.5f;
    soundClass->FindRef("RepeatDelay", 0)->SetValue(object, kEdTypeFloat, &delay, 4);
    EXPECT_EQ(o->repeatDelay, 1.5f);
}

TEST_F(SoundObjectTest, SfxNamesTheSampleAndNoneWithout) {
    EdRef* sfx = soundClass->FindRef("Sfx", 0);
    SoundObject* o = Placed(nullptr);
    void* object = static_cast<PlaceableBase*>(o);
    char text[32];
    EXPECT_EQ(sfx->GetValue(object, kEdTypeString, text, sizeof text), 5);
    EXPECT_STREQ(text, "None");
    sfx->SetValue(object, kEdTypeString, "LOOP", 5);  // any case
    EXPECT_STREQ(o->sample.name, "Loop");
    EXPECT_EQ(o->rate, 48000);
    sfx->SetValue(object, kEdTypeString, "Nowhere", 8);  // unknown: unchanged
    EXPECT_STREQ(o->sample.name, "Loop");
    // Three bytes hold two letters and the terminator, and the return value counts what was
    // written, not the five bytes of the full name.
    EXPECT_EQ(sfx->GetValue(object, kEdTypeString, text, 3), 3);
    EXPECT_STREQ(text, "Lo");  // at most size - 1 characters
}

TEST_F(SoundObjectTest, VolumeAndPitchFactors) {
    SoundObject* o = Placed("Shot");
    o->sample.volume = 10000;
    // Products are held to 0..16383: 10000 * 2 = 20000 becomes 16383 and 10000 * -1 becomes 0. The
    // factor itself is stored as given.
    const struct {
        float factor;
        int32_t volume;
    } volumes[] = {{0.5f, 5000}, {2.0f, 16383}, {-1.0f, 0}, {1e30f, 16383}};
    for (const auto& c : volumes) {
        o->SetVolume(c.factor);
        EXPECT_EQ(o->volume, c.volume) << c.factor;
        EXPECT_EQ(o->volumeFactor, c.factor);
    }
    o->sample.volume = -100;  // a negative base gives a negative product: 0
    o->SetVolume(0.5f);
    EXPECT_EQ(o->volume, 0);
    o->sample.volume = 10000;

    // 3-D: the scale times the base scale, then times the integer base,
    // truncated; out of range and NaN products are held to the int32 range.
    o->baseScale3D = 0.5f;
    o->base3D = 1001;
    // 0.5 * 1001 = 500.5 becomes 500 and -0.25 * 1001 = -250.25 becomes -250, so both go towards
    // zero. Halving these floats is exact, which is why volume3D can be compared for equality.
    const struct {
        float scale;
        float volume3D;
        int32_t effective;
    } scales[] = {
        {1.0f, 0.5f, 500}, {-0.5f, -0.25f, -250}, {0.0f, 0.0f, 0}, {1e30f, 5e29f, INT32_MAX}};
    for (const auto& c : scales) {
        o->SetVolScale3D(c.scale);
        EXPECT_EQ(o->volume3D, c.volume3D) << c.scale;
        EXPECT_EQ(o->effectiveVolume3D, c.effective) << c.scale;
    }

    // Set by hand to take chance out of the result: 1.5 * 0.5 = 0.75, and 48000 * 0.75 = 36000.
    o->randomPitch = 1.5f;
    o->SetPitch(0.5f);
    EXPECT_EQ(o->pitchFactor, 0.75f);
    EXPECT_EQ(o->rate, 36000);
    o->voice = -1;
    o->keepAlive = 1;
    o->Release();  // no voice: kept
    EXPECT_EQ(o->keepAlive, 1);
    o->voice = 4;
    o->Release();
    EXPECT_EQ(o->keepAlive, 0);
}

TEST_F(SoundObjectTest, SceneRemovalDeletesTheSlotsObjects) {
    SoundObject* mine = Placed("Shot");
    SoundObject* other = Placed("Shot");
    ASSERT_TRUE(mine && other);
    // Both objects live in the same manager and start in slot 0; moving one to slot 5 shows that
    // removal goes by the object's slot, not by its manager.
    other->SetSceneIndex(5);
    g_soundHelper.OnSceneRemoved(120);  // beyond the slots: nothing
    g_soundHelper.OnSceneRemoved(-1);
    EXPECT_EQ(manager->CountObjects(nullptr), 2);
    g_soundHelper.OnSceneRemoved(0);
    EXPECT_EQ(manager->CountObjects(nullptr), 1);
    // The call above deleted mine, so only other may still be used here.
    EXPECT_EQ(manager->NextObject(nullptr, nullptr), static_cast<PlaceableBase*>(other));
    EXPECT_EQ(g_levelEditor.deletingObject, 0);
}
