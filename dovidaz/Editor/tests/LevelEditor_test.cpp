/*
 * Checks the level editor's scene table, its per-frame work, its layer file loading and its memory
 * set-up, with recorders in place of the parts around it. The fixture joins them up: adding or
 * removing a scene reaches the listed editors, the owner's things and the framework's listeners,
 * and each recorder keeps the slots or event numbers it was told, in order. Reading and drawing
 * are overridden in LevelEditorTestLoader, so no real file or renderer is needed. Counters and
 * flags shared between tests are globals, which TearDown sets back.
 */
#include "dovidaz/Editor/LevelEditor.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostrhash.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ScenePlay.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Notes the scenes the level editor animates.
class LevelEditorTestFramework : public GameFramework {
public:
    // Takes the place of the real animation, so the scenes may be empty structs. The time is kept
    // as well, to show that the frame time is passed on unchanged.
    void AnimateScene(int32_t slot, float time) override {
        animated.push_back(slot);
        animatedTime = time;
    }
    std::vector<int32_t> animated;
    float animatedTime = 0.0f;
};

// An editor subsystem noting its per-frame calls and the lighting stack's
// depth while it draws.
struct LevelEditorTestSubSystem : EdSubSystem {
    void Update(float time) override { updates.push_back(time); }
    // The depth is taken at the moment of drawing. Seen from outside, before or after Render, a
    // state that is saved and restored leaves no trace.
    void Draw() override { drawDepths.push_back(QoRndrLightingStackDepth()); }
    std::vector<float> updates;
    std::vector<int32_t> drawDepths;
};

struct LevelEditorTestEvents : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        ids.push_back(eventId);
        // What the payload points to depends on the event, so it is read as creation arguments
        // only for this one. The event numbers are kept for all of them.
        if (eventId == kLevelEditorEventSceneRemoved)
            removedSlots.push_back(reinterpret_cast<ObjectCreateArgs*>(data->payload)->sceneSlot);
        return 1;
    }
    std::vector<int32_t> ids;
    std::vector<int32_t> removedSlots;
};

// A thing of the owner: hears 0x8019 with the slot in the arguments.
struct LevelEditorTestThing : BaseThing {
    const char* GetName() const override { return "owner thing"; }
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        if (eventId == kLevelEditorEventSceneAdded)
            added.push_back(reinterpret_cast<ObjectCreateArgs*>(data->payload)->sceneSlot);
        return 1;
    }
    std::vector<int32_t> added;
};

// Stands in the editor list in place of a real editor and keeps the slots it is told about. The
// value -1 is kept too, which the test of the full table relies on.
struct LevelEditorTestEditor : BaseEditor {
    bool Init(uintptr_t*, uintptr_t, int32_t) override { return true; }
    const char* GetName() const override { return "Recording Editor"; }
    void OnSceneAdded(int32_t slot) override { added.push_back(slot); }
    void OnSceneRemoved(int32_t slot) override { removed.push_back(slot); }
    std::vector<int32_t> added;
    std::vector<int32_t> removed;
};

// Notes what each layer file load is given.
struct LevelEditorTestLoader : LevelEditor {
    void ReadSections(EdStream* stream, ObjectCreateArgs* args, ThingManager*) override {
        readLayers.push_back(stream->loaderValue);
        readFlags.push_back(stream->flags);
        readSlots.push_back(args->sceneSlot);
        // A small block is taken from the allocator that the stream offers for objects, just to
        // see where it comes from. Its address must fall between loadStart and loadEnd, which
        // shows that a layer is read with memory of the load region.
        void* block = stream->objectAllocator->AllocMem(64, 4);
        inLoadRegion.push_back(reinterpret_cast<uintptr_t>(block) >= loadStart &&
                               reinterpret_cast<uintptr_t>(block) < loadEnd);
    }
    // The engine's draw stands aside; the scenes are noted.
    void DrawEngineScene(QoScene* scene) override { drawn.push_back(scene); }
    std::vector<int32_t> readLayers, readFlags, readSlots;
    std::vector<bool> inLoadRegion;
    std::vector<QoScene*> drawn;
};

// Base of the tests below, with an owner holding one thing, an editor with one recorder in its
// list and a framework with one listener. The parts are taken down in the reverse order of their
// creation.
struct LevelEditorTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        framework = std::make_unique<LevelEditorTestFramework>();
        framework->AddEventListener(&events);
        owner = std::make_unique<ThingManager>("owner", 7);
        owner->AddThing(&thing);
        editor = std::make_unique<LevelEditorTestLoader>();
        editor->editors.InsertAfter(&recorder, nullptr);
    }
    void TearDown() override {
        // The recorder is a member of the fixture and outlives the editor. It is taken out of the
        // list before the list goes, and the thing is taken out of its owner below in the same
        // way.
        editor->editors.UnlinkAll();
        editor.reset();
        owner->RemoveThing(&thing);
        owner.reset();
        framework.reset();
        // The counter numbers unnamed scenes and the flag overrides pause and edit mode. Both
        // would carry over into the next test and change the names or the scenes it sees.
        g_levelEditorSceneCounter = 0;
        g_frameworkScenePlay = 0;
        RegistryTest::TearDown();
    }
    // A request with flags 9 and user value 0.5, values the tests look for in the slot afterwards.
    // Passing a cutscene and no scene gives a slot of the cutscene kind.
    SceneAddRequest Request(const char* name, QoScene* scene, void* cutscene = nullptr) {
        return SceneAddRequest{name,    "levels\\test.gsc", scene,   cutscene, 9,
                               nullptr, owner.get(),        nullptr, 0.5f};
    }

    std::unique_ptr<LevelEditorTestFramework> framework;
    LevelEditorTestEvents events;
    LevelEditorTestThing thing;
    LevelEditorTestEditor recorder;
    std::unique_ptr<ThingManager> owner;
    std::unique_ptr<LevelEditorTestLoader> editor;
    QoScene sceneA = {}, sceneB = {};
};

TEST_F(LevelEditorTest, ConstructionMakesTheDefaultLayer) {
    // Hidden first, so that the visibility checked below must come from the constructor and not
    // from whatever the layer was before.
    QoSceneSetLayerVisible(0, 0);
    auto e = std::make_unique<LevelEditor>();
    EXPECT_STREQ(e->layers[0].name, "Default");
    EXPECT_EQ(e->layers[0].enabled, 1);
    EXPECT_EQ(e->layers[0].number, 0);
    EXPECT_EQ(QoSceneIsLayerVisible(0), 1);
    EXPECT_EQ(e->layers[1].name[0], '\0');
    EXPECT_EQ(e->loadSlot, 255);
    EXPECT_EQ(e->sceneCount, 0);
    EXPECT_STREQ(e->GetName(), "LevelEditor");
    EXPECT_EQ(e->OnEvent(0x8019, nullptr), 1);
}

TEST_F(LevelEditorTest, AddSceneReusesSameNameAndKindAndPassesOtherKindsOver) {
    SceneAddRequest a = Request("Level", &sceneA);
    EXPECT_EQ(editor->AddScene(a), 0);
    SceneAddRequest b = Request("level", &sceneB);  // same name, without case
    EXPECT_EQ(editor->AddScene(b), 0);
    EXPECT_EQ(editor->scenes[0].scene, &sceneB);
    EXPECT_EQ(editor->sceneCount, 1);
    EXPECT_EQ(editor->scenes[0].kind, kSceneSlotScene);
    EXPECT_EQ(editor->scenes[0].flags, 9u);
    EXPECT_EQ(editor->scenes[0].userValue, 0.5f);
    EXPECT_EQ(editor->scenes[0].owner, owner.get());

    int cut = 0;
    SceneAddRequest c = Request("Cut", nullptr, &cut);
    EXPECT_EQ(editor->AddScene(c), 1);
    EXPECT_EQ(editor->scenes[1].kind, kSceneSlotCutscene);
    // The name matches slot 1, but that slot holds a cutscene and this is a scene. Reuse needs
    // both name and kind to match, so the search goes on and slot 2 is filled.
    SceneAddRequest d = Request("Cut", &sceneA);  // a scene named as the cutscene slot
    EXPECT_EQ(editor->AddScene(d), 2);
    EXPECT_STREQ(editor->scenes[2].name, "Cut");
    EXPECT_EQ(editor->scenes[1].cutscene, &cut);
    EXPECT_EQ(editor->sceneCount, 3);

    // The editors, then the owner alone (0x8019), then everyone (0x8013).
    EXPECT_EQ(recorder.added, (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(thing.added, (std::vector<int32_t>{0, 0, 1, 2}));
    // The parentheses matter: four copies of the one event number, one per call of AddScene. The
    // event meant for the owner alone does not appear here, and the refresh of slot 0 is announced
    // like a new scene.
    EXPECT_EQ(events.ids, (std::vector<int32_t>(4, kLevelEditorEventTableChanged)));
}

TEST_F(LevelEditorTest, UnnamedScenesTakeTheBaseNameAndTheCounter) {
    // A start other than 0 shows that the number comes from the shared counter and not from the
    // slot. The file "levels\test.gsc" gives "test" without folder and extension, so slot 0
    // becomes "test7" and slot 1 "test8".
    g_levelEditorSceneCounter = 7;
    SceneAddRequest a = Request(nullptr, &sceneA);
    SceneAddRequest b = Request(nullptr, &sceneB);
    EXPECT_EQ(editor->AddScene(a), 0);
    EXPECT_EQ(editor->AddScene(b), 1);
    EXPECT_STREQ(editor->scenes[0].name, "test7");
    EXPECT_STREQ(editor->scenes[1].name, "test8");
    EXPECT_STREQ(editor->scenes[1].file, "levels\\test.gsc");
    EXPECT_EQ(editor->scenes[1].nameHash, QoStrHash("test8"));
    // The key is the hash of the name as stored. The lookup ignores case, so "TEST8" finds the
    // slot and gives the hash of "test8".
    EXPECT_EQ(editor->GetSceneKeyByName("TEST8"), QoStrHash("test8"));
}

TEST_F(LevelEditorTest, AFullTableChangesNoSlotButStillTellsWithMinusOne) {
    // A different name for each slot, because a repeated one would refresh its slot and the table
    // would not fill up.
    for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%d", i);
        SceneAddRequest r = Request(name, &sceneA);
        ASSERT_EQ(editor->AddScene(r), i);
    }
    recorder.added.clear();
    thing.added.clear();
    events.ids.clear();
    // The slot starts as 0, a valid number, so the -1 checked below must have been written by
    // AddScene. Code that uses the slot from its arguments after a failed add has to expect this
    // value.
    ObjectCreateArgs args{2, 0};
    SceneAddRequest more = Request("More", &sceneB);
    more.args = &args;
    EXPECT_EQ(editor->AddScene(more), -1);
    EXPECT_EQ(args.sceneSlot, -1);
    EXPECT_EQ(recorder.added, std::vector<int32_t>{-1});
    EXPECT_EQ(thing.added, std::vector<int32_t>{-1});
    EXPECT_EQ(events.ids, std::vector<int32_t>{kLevelEditorEventTableChanged});
    // Listeners are told even though nothing was added, so the event alone does not mean that the
    // table holds a new scene. The count and the lookup by name show that it does not.
    EXPECT_EQ(editor->sceneCount, kLevelEditorSceneSlots);
    EXPECT_EQ(editor->FindSceneSlotByName("More"), -1);
}

TEST_F(LevelEditorTest, RemoveSceneEmptiesTheSlotButKeepsItsUserValue) {
    SceneAddRequest a = Request("Level", &sceneA);
    ASSERT_EQ(editor->AddScene(a), 0);
    events.ids.clear();
    EXPECT_EQ(editor->RemoveScene(0, nullptr), 1);
    EXPECT_EQ(recorder.removed, std::vector<int32_t>{0});
    EXPECT_EQ(events.ids,
              (std::vector<int32_t>{kLevelEditorEventSceneRemoved, kLevelEditorEventTableChanged}));
    // The slot number is still in the payload when the removal is announced, before the event that
    // reports the changed table.
    EXPECT_EQ(events.removedSlots, std::vector<int32_t>{0});
    const SceneSlot& s = editor->scenes[0];
    EXPECT_EQ(s.kind, kSceneSlotFree);
    EXPECT_EQ(s.name[0], '\0');
    EXPECT_EQ(s.scene, nullptr);
    EXPECT_EQ(s.owner, nullptr);
    EXPECT_EQ(s.flags, 0u);
    // The one field that survives removal. A reader of a free slot may find an old value here, and
    // the next AddScene replaces it, as the 2.0 below shows.
    EXPECT_EQ(s.userValue, 0.5f);
    EXPECT_EQ(editor->sceneCount, 0);

    SceneAddRequest b = Request("Other", &sceneB);
    b.userValue = 2.0f;
    EXPECT_EQ(editor->AddScene(b), 0);
    EXPECT_EQ(editor->scenes[0].userValue, 2.0f);

    // Outside the table nothing is told and nothing changes.
    events.ids.clear();
    EXPECT_EQ(editor->RemoveScene(-1, nullptr), 0);
    EXPECT_EQ(editor->RemoveScene(120, nullptr), 0);
    EXPECT_TRUE(events.ids.empty());
    EXPECT_EQ(editor->sceneCount, 1);
}

// The animation manager hears removed scenes after the editors.
struct LevelEditorTestAnimations : AnimationManager {
    LevelEditorTestAnimations() : AnimationManager(nullptr) {}
    void OnSceneRemoved(int32_t slot) override { removed.push_back(slot); }
    std::vector<int32_t> removed;
};

TEST_F(LevelEditorTest, RemoveSceneTellsTheAnimationManager) {
    // The manager is not handed to the level editor; creating it is enough for it to be told. It
    // is a local, so it exists for this test only.
    LevelEditorTestAnimations animations;
    SceneAddRequest r = Request("one", &sceneA);
    const int32_t slot = editor->AddScene(r);
    editor->RemoveScene(slot, nullptr);
    EXPECT_EQ(animations.removed, std::vector<int32_t>{slot});
    EXPECT_EQ(recorder.removed, std::vector<int32_t>{slot});
}

TEST_F(LevelEditorTest, AddSceneResourceTakesTheSceneAndLetsGoOfTheCallersReference) {
    // The resource loader needs memory before an entry can be made. It is global, so the test
    // resets it again at the end.
    ASSERT_TRUE(g_resourceLoader.Init(&pool, 4));
    ResourceKey key;
    key.Init("levels\\cave.gsc", nullptr, kResourceScene, g_resourceLoader.rootCache, 0);
    ResourceEntry* entry = ResourceCache::CreateEntry(key);
    ASSERT_NE(entry, nullptr);
    auto* held = static_cast<SceneResource*>(entry->resource);

    // No scene held yet: nothing added, the caller's reference still goes.
    ResourceEntryPtr handle(entry);
    EXPECT_EQ(editor->AddSceneResource("cave", handle, owner.get()), 0);
    EXPECT_EQ(handle.entry, nullptr);
    // A result of 0 is also the number of a valid slot, so it cannot tell failure from success.
    // The count shows that nothing was added.
    EXPECT_EQ(editor->sceneCount, 0);
    ResourceEntryPtr none;
    EXPECT_EQ(editor->AddSceneResource("cave", none, owner.get()), 0);

    // The first reference loads the resource (no such file here: no scene);
    // the scene is handed to it afterwards.
    entry = ResourceCache::CreateEntry(key);
    // The entry is made anew, because the reference given up above was the only one to the first
    // entry. The old pointers must not be used after that call.
    held = static_cast<SceneResource*>(entry->resource);
    ResourceEntryPtr second(entry);
    EXPECT_STREQ(held->fileName, "levels\\cave.gsc");
    held->scene = &sceneA;
    // The first scene takes slot 0 on purpose. The one checked below then gets slot 1, which
    // cannot be mistaken for the 0 answered when nothing is added.
    editor->AddSceneResource("first", second, owner.get());  // slot 0 taken first
    // The second handle is empty by now, but the entry still exists because slot 0 holds a
    // reference to it. That is why a third handle can be made from the plain pointer.
    ResourceEntryPtr third(entry);
    const int32_t slot = editor->AddSceneResource("cave", third, owner.get());
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(third.entry, nullptr);
    const SceneSlot& s = editor->scenes[slot];
    EXPECT_EQ(s.kind, kSceneSlotScene);
    EXPECT_EQ(s.scene, &sceneA);
    EXPECT_STREQ(s.file, "levels\\cave.gsc");
    EXPECT_EQ(s.flags, 9u);
    EXPECT_EQ(s.owner, owner.get());
    EXPECT_EQ(s.userValue, 1.0f);
    EXPECT_EQ(s.resource, entry);
    EXPECT_EQ(entry->refCount, 2);  // one per slot
    held->scene = nullptr;          // the test's scene is not the resource's to free
    editor->RemoveScene(0, nullptr);
    editor->RemoveScene(slot, nullptr);
    EXPECT_EQ(entry->refCount, 0);  // the last slot's release frees the entry
    ResourceLoaderResetForTests();
}

// Slots for the frame tests: 0 animated and drawn, 1 neither, 2 both but
// its owner no longer listed, 3 both without owner, 4 a drawn cutscene.
struct LevelEditorFrameTest : LevelEditorTest {
    void SetUp() override {
        LevelEditorTest::SetUp();
        // The manager of managers may already exist. Only when there is none does the fixture make
        // one, and then it also destroys it, so that an existing one is left alone in TearDown.
        if (!GetThingMetaManager())
            ownMeta = std::make_unique<ThingMetaManager>();
        // Only the owner is listed. The other manager, "unlisted", is left out on purpose, and the
        // scene in slot 2 that belongs to it must be neither animated nor drawn.
        GetThingMetaManager()->AddManager(owner.get());
        struct Slot {
            QoScene* scene;
            uint32_t flags;
            ThingManager* slotOwner;
        };
        const Slot slots[] = {{&sceneA, 9, owner.get()},
                              {&sceneB, 0, owner.get()},
                              {&sceneC, 9, &unlisted},
                              {&sceneD, 9, nullptr},
                              {nullptr, 9, owner.get()}};
        // The slots are filled directly and not through AddScene, so no editor or listener is told
        // and sceneCount is not raised. The recorders are therefore still empty when a frame test
        // begins.
        for (int32_t i = 0; i < 5; ++i) {
            editor->scenes[i].kind = slots[i].scene ? kSceneSlotScene : kSceneSlotCutscene;
            editor->scenes[i].scene = slots[i].scene;
            editor->scenes[i].flags = slots[i].flags;
            editor->scenes[i].owner = slots[i].slotOwner;
        }
        editor->scenes[4].cutscene = &cutscene;
        g_edSubSystems.InsertAfter(&subsystem, nullptr);
    }
    void TearDown() override {
        // The list of subsystems is global and the subsystem is a member of this fixture, so it
        // must be unlinked before the fixture is destroyed. The owner leaves the manager list for
        // the same reason, before the base class deletes it.
        g_edSubSystems.Unlink(&subsystem);
        GetThingMetaManager()->RemoveManager(owner.get());
        ownMeta.reset();
        // The update test leaves this pointing at its last visited manager, which is about to be
        // deleted or belongs to the fixture.
        g_currentThingManager = nullptr;
        LevelEditorTest::TearDown();
    }
    std::vector<int32_t>& Animated() { return framework->animated; }

    std::unique_ptr<ThingMetaManager> ownMeta;  // when the framework has none
    ThingManager unlisted{"unlisted", 8};
    QoScene sceneC = {}, sceneD = {};
    int32_t cutscene = 0;
    LevelEditorTestSubSystem subsystem;
};

TEST_F(LevelEditorFrameTest, UpdateAnimatesListedScenesUnlessPausedOrEditing) {
    ThingUpdateData data{};
    data.frameTime = 0.25f;
    struct Case {
        const char* what;
        int32_t phase;
        int32_t pause;
        int32_t editMode;
        uint8_t play;
        ThingManager* visiting;
        std::vector<int32_t> animated;
        size_t updates;
    };
    // Of the five slots only slot 0 is ever animated: slot 3 asks for it but has no owner. Pause
    // stops both scenes and subsystems, edit mode stops only the scenes, and the play flag lifts
    // either. Phase 1 animates for the manager being visited and leaves the subsystems alone.
    const Case cases[] = {
        {"phase 0", 0, 0, 0, 0, nullptr, {0}, 1},
        {"phase 1 visiting the owner", 1, 0, 0, 0, owner.get(), {0}, 0},
        {"phase 1 visiting another", 1, 0, 0, 0, &unlisted, {}, 0},
        {"phase 2", 2, 0, 0, 0, nullptr, {}, 0},
        {"paused", 0, 1, 0, 0, nullptr, {}, 0},
        {"paused but playing", 0, 1, 0, 1, nullptr, {0}, 1},
        {"editing", 0, 0, 1, 0, nullptr, {}, 1},
        {"editing and playing", 0, 0, 1, 1, nullptr, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animated().clear();
        subsystem.updates.clear();
        data.pause = c.pause;
        editor->editMode = c.editMode;
        g_frameworkScenePlay = c.play;
        // In phase 1 this decides whose scenes are animated. It is set in every case, null
        // included, so that nothing is left over from the one before.
        g_currentThingManager = c.visiting;
        editor->Update(c.phase, &data);
        EXPECT_EQ(Animated(), c.animated);
        EXPECT_EQ(subsystem.updates.size(), c.updates);
    }
    EXPECT_EQ(framework->animatedTime, 0.25f);
    EXPECT_EQ(subsystem.updates.back(), 0.25f);
}

TEST_F(LevelEditorFrameTest, RenderDrawsShownScenesInsideASavedLightingState) {
    const int32_t depth = QoRndrLightingStackDepth();
    // Two phases in which Render must do nothing at all, neither scenes nor subsystems. They come
    // first, while both records are still empty.
    for (int32_t phase : {1, 6}) {
        editor->Render(phase, nullptr);
        EXPECT_TRUE(editor->drawn.empty());
        EXPECT_TRUE(subsystem.drawDepths.empty());
    }
    editor->Render(0, nullptr);
    // Slots 0 and 3 are drawn. Slot 1 has no flags, the owner of slot 2 is not listed, and slot 4
    // is a cutscene without a scene. Unlike animation, drawing does not need an owner.
    EXPECT_EQ(editor->drawn, (std::vector<QoScene*>{&sceneA, &sceneD}));
    // One state more than outside, so the subsystem draws between the save and the restore.
    EXPECT_EQ(subsystem.drawDepths, std::vector<int32_t>{depth + 1});
    EXPECT_EQ(QoRndrLightingStackDepth(), depth);  // restored

    // With the lighting stack full nothing is saved, so nothing is taken
    // back: the states saved by others stay on the stack.
    editor->drawn.clear();
    while (QoRndrLightingStackDepth() < kQoLightingStackDepth)
        QoRndrPushLightingState();
    // Saving to a full stack makes the engine warn, which is expected here. The empty hook keeps
    // it quiet for this one call and is taken off straight after it.
    QoSetWarningHook([](const char*) {});
    editor->Render(0, nullptr);
    QoSetWarningHook(nullptr);
    EXPECT_EQ(editor->drawn, (std::vector<QoScene*>{&sceneA, &sceneD}));
    // If Render restored without having saved, the depth would now be one less than full, and a
    // state saved by someone else would be lost.
    EXPECT_EQ(QoRndrLightingStackDepth(), kQoLightingStackDepth);
    while (QoRndrLightingStackDepth() > depth)
        QoRndrRestoreLightingState();

    // DrawScenes: with null the same scenes Render draws; a slot given is
    // drawn whatever its flags; a slot without a scene draws nothing.
    editor->drawn.clear();
    editor->DrawScenes(nullptr);
    EXPECT_EQ(editor->drawn, (std::vector<QoScene*>{&sceneA, &sceneD}));
    editor->drawn.clear();
    // Slot 1 has flags 0 and is drawn all the same, because it is asked for by pointer. Slot 4 has
    // nothing to draw, so the record holds one scene after two calls.
    editor->DrawScenes(&editor->scenes[1]);
    editor->DrawScenes(&editor->scenes[4]);
    EXPECT_EQ(editor->drawn, std::vector<QoScene*>{&sceneB});
}

TEST_F(LevelEditorTest, LayerFilesLoadIntoANewSlotWithAndWithoutBatchLoad) {
    std::vector<uint8_t> region(kLevelEditorLoadRegionSize + 16);
    // Rounds the start up to a multiple of 16, for which the vector has 16 bytes to spare. The
    // load region must be set before LoadFile, since this test does not call Init.
    editor->loadStart = (reinterpret_cast<uintptr_t>(region.data()) + 15) & ~uintptr_t(15);
    editor->loadEnd = editor->loadStart + kLevelEditorLoadRegionSize;
    // Three layers, the second missing; the contents are read by ReadSections.
    uint8_t first[16] = {}, third[16] = {};
    LevelLayerFile layerFiles[3] = {{0, 16, first}, {1, 0, nullptr}, {2, 16, third}};
    LevelLayerFileList files{0, "levels\\forest.gsc", 3, layerFiles};

    struct Case {
        int32_t batchLoad;
        std::vector<int32_t> events;
    };
    const Case cases[] = {
        {0,
         {kLevelEditorEventTableChanged, kLevelEditorEventLoadBegins, kLevelEditorEventLoadEnds,
          kLevelEditorEventTableChanged}},
        {1, {kLevelEditorEventTableChanged, kLevelEditorEventTableChanged}},
    };
    // The second load refreshes the slot of the same name.
    const int32_t expectedSlot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batchLoad);
        events.ids.clear();
        editor->readLayers.clear();
        editor->batchLoad = c.batchLoad;
        // A value that is no slot and no failure code, so that the check below shows the pointer
        // was really written to.
        int32_t out = -5;
        // A target of 0 always gets a new slot.
        EXPECT_EQ(editor->LoadFile(files, owner.get(), nullptr, 0x40, &out), expectedSlot);
        EXPECT_EQ(out, expectedSlot);
        EXPECT_EQ(editor->loadSlot, expectedSlot);
        const SceneSlot& s = editor->scenes[expectedSlot];
        EXPECT_EQ(s.kind, kSceneSlotNamed);
        EXPECT_STREQ(s.name, "forest");
        EXPECT_EQ(s.flags, 9u | kLevelEditorSceneFromFile);
        EXPECT_EQ(s.userValue, 0.0f);
        EXPECT_EQ(events.ids, c.events);
        // Layer 1 has size 0 and no data, so it is passed over without a call to ReadSections. The
        // others keep their own numbers, 0 and 2, and are not counted anew.
        EXPECT_EQ(editor->readLayers, (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(editor->loadCursor, editor->loadStart);  // the region given back
    }
    // The load flags given by the caller arrive in the stream. Only this bit is compared, which
    // leaves room for LoadFile to set others.
    EXPECT_EQ(editor->readFlags.back() & 0x40, 0x40);
    EXPECT_EQ(editor->readSlots.back(), 0);
    EXPECT_EQ(editor->sceneCount, 1);
    // Two layers read in each of the two cases make four entries. This record is not cleared
    // inside the loop, unlike the layer numbers.
    EXPECT_EQ(editor->inLoadRegion, std::vector<bool>(4, true));

    // A given target slot is used as it is.
    files.zero = 1;
    // A target other than 0 is used without adding a scene, so the flags get only the mark of a
    // loaded file and sceneCount stays at 1. Starting from 0 makes that exact value checkable.
    editor->scenes[1].flags = 0;
    EXPECT_EQ(editor->LoadFile(files, owner.get(), nullptr, 0, nullptr), 1);
    EXPECT_EQ(editor->scenes[1].flags, kLevelEditorSceneFromFile);
    EXPECT_EQ(editor->sceneCount, 1);
}

TEST_F(LevelEditorTest, InitCarvesTheRegionsBelowTheEndAndListsTheClassEditor) {
    // Room for the two regions of 0x200000 and 0x40000 bytes and another 0x40000 for what the
    // class editor takes after them.
    const size_t size = 0x200000 + 0x40000 + 0x40000;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    // Three bytes past the start, so that the alignment checks below cannot pass just because the
    // block happened to be aligned. Init has to round up by itself.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get()) + 3;
    const uintptr_t end = reinterpret_cast<uintptr_t>(block.get()) + size;
    // SetUp put the recorder into the list. With the list empty, the class editor can be found at
    // its head after Init.
    editor->editors.UnlinkAll();
    editor->Init(&cursor, end, 5);
    EXPECT_EQ(editor->startValue, 5);
    EXPECT_EQ(editor->regionStart % 16, 0u);
    EXPECT_EQ(editor->regionEnd - editor->regionStart, 0x200000u);
    EXPECT_EQ(editor->loadStart % 16, 0u);
    EXPECT_GE(editor->loadStart, editor->regionEnd);
    EXPECT_EQ(editor->loadEnd - editor->loadStart, 0x40000u);
    EXPECT_EQ(editor->currentEditor, &g_classEditor);
    EXPECT_EQ(editor->editors.Head(), &g_classEditor);
    EXPECT_GT(cursor, editor->loadEnd);  // the class editor's registry after them
    EXPECT_LE(cursor, end);
    // The class editor is a global that Init links in. It has to leave this list before the second
    // level editor below lists it again.
    editor->editors.UnlinkAll();

    // Too little room: reported, nothing carved past the end.
    g_serialiseWarnings.clear();
    auto small = std::make_unique<LevelEditor>();
    uintptr_t at = reinterpret_cast<uintptr_t>(block.get());
    // 0x1000 bytes, 4096, are far less than either region needs. Both starts stay 0, which marks a
    // region that was not carved, and the cursor must not run past the end it was given.
    small->Init(&at, at + 0x1000, 0);
    EXPECT_EQ(small->regionStart, 0u);
    EXPECT_EQ(small->loadStart, 0u);
    EXPECT_LE(at, reinterpret_cast<uintptr_t>(block.get()) + 0x1000);
    EXPECT_FALSE(g_serialiseWarnings.empty());
    small->editors.UnlinkAll();
}

TEST_F(LevelEditorTest, ScenePlaySetsTheFlagAndAnnouncesIt) {
    ScenePlay(1);
    EXPECT_EQ(g_frameworkScenePlay, 1);
    ScenePlay(0);
    EXPECT_EQ(g_frameworkScenePlay, 0);
    EXPECT_EQ(events.ids,
              (std::vector<int32_t>{kLevelEditorEventScenePlayOn, kLevelEditorEventScenePlayOff}));
}

TEST_F(LevelEditorTest, UnnamedPlaceablesAndShortNamesInThePool) {
    PlaceableStub p(0);
    // A name pointer with every bit set counts as no name, just like null, so GetName must test
    // for both before it reads any text.
    EXPECT_STREQ(p.GetName(), "No_Name");
    p.name = reinterpret_cast<char*>(~uintptr_t(0));
    EXPECT_STREQ(p.GetName(), "No_Name");
    // The all-ones pointer was put in by hand and points to no memory. It is taken out again
    // before SetName replaces the name, so that it is not treated as a block to free.
    p.name = nullptr;

    // A name of one character freed beside a neighbour leaves it whole.
    PlaceableStub neighbour(0);
    // "A" takes two bytes with its terminator, less than a pointer. Anything larger that the pool
    // wrote into the block when it is freed could run into the name allocated next to it.
    p.SetName("A");
    neighbour.SetName("Neighbour");
    p.SetName(nullptr);
    // Another name is taken after the free, so the pool has to work with the block it got back.
    // Only then is the neighbour compared, which also catches damage done by the later allocation.
    PlaceableStub later(0);
    later.SetName("Longer name");
    EXPECT_STREQ(neighbour.GetName(), "Neighbour");
    EXPECT_STREQ(p.GetName(), "No_Name");
}

}  // namespace
