// The "Resources" section of level-editor files: the scenes the level editor
// holds, written and read back through an editor stream into the scene slots.
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/tests/led_bytes.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <memory>
#include <string>

namespace {

using led_bytes::Chunk;
using led_bytes::I32;
using led_bytes::Str;
using led_bytes::U8;

constexpr uint32_t kResourcesShown = kLevelEditorSceneShown;
constexpr uint32_t kResourcesAnimated = kLevelEditorSceneAnimated;
constexpr int32_t kResourcesEntries = 8;

struct LevelEditorResourcesTest : SerialiseTest {
    void SetUp() override {
        SerialiseTest::SetUp();
        LevelEditorResetForTests();
        ASSERT_TRUE(g_resourceLoader.Init(&pool, kResourcesEntries));
        cache = g_resourceLoader.rootCache;
        framework = std::make_unique<GameFramework>();
        framework->defaults.gameShortId = "TAVITWO";
    }
    void TearDown() override {
        LevelEditorResetForTests();  // the slots' references are forgotten with the loader
        ResourceLoaderResetForTests();
        framework.reset();
        SerialiseTest::TearDown();
    }

    // A scene entry of the default cache, loaded and holding the scene.
    ResourceEntry* LoadedScene(const char* file, QoScene* scene) {
        ResourceKey key;
        key.Init(file, nullptr, kResourceScene, cache, kResourceKeySearchParents);
        ResourceEntry* entry = ResourceCache::CreateEntry(key);
        if (entry) {
            auto* resource = static_cast<SceneResource*>(entry->resource);
            resource->scene = scene;
            resource->state = kResourceLoaded;
        }
        return entry;
    }
    static int32_t AddSlot(const char* name, const char* file, QoScene* scene, uint32_t flags) {
        SceneAddRequest request{name,    file,    scene,   nullptr, int32_t(flags),
                                nullptr, nullptr, nullptr, 0.0f};
        return g_levelEditor.AddScene(request);
    }
    static std::string Write(int32_t version) {
        return StreamOut(
            [](EdStream& s) { g_levelEditor.SerialiseResources(&s, g_resourceLoader.rootCache); },
            version);
    }
    // Reads the bytes; whether the stream ended unfailed at their end.
    static bool Read(const std::string& bytes, int32_t version = 18) {
        StreamIn in(bytes, version);
        g_levelEditor.SerialiseResources(&in.in, g_resourceLoader.rootCache);
        return !in.in.failed && in.Position() == int64_t(bytes.size());
    }
    static std::string Record(const std::string& name, const std::string& file, uint8_t shown,
                              uint8_t animated) {
        return Chunk("Resource", Str(name) + Str(file) + U8(shown) + U8(animated));
    }

    ResourceCache* cache = nullptr;
    std::unique_ptr<GameFramework> framework;
    QoScene level{};
    QoScene sky{};
};

TEST_F(LevelEditorResourcesTest, SlotsHoldingScenesAreWrittenFromVersion10On) {
    ASSERT_EQ(AddSlot("Level", "levels\\a.gsc", &level, kResourcesShown | kResourcesAnimated), 0);
    AddSlot("Names", "n.gsc", nullptr, kResourcesShown);  // names a scene only
    AddSlot("Sky", "sky.gsc", &sky, 0x2);
    const std::string expected = Str("TAVITWO") + I32(2) + Record("Level", "levels\\a.gsc", 1, 1) +
                                 Record("Sky", "sky.gsc", 0, 0);
    EXPECT_EQ(Write(18), expected);
    EXPECT_EQ(Write(10), expected);
    EXPECT_EQ(Write(9), "");
    // Nothing is read below version 10 either.
    StreamIn old(expected, 9);
    g_levelEditor.SerialiseResources(&old.in, cache);
    EXPECT_EQ(old.Position(), 0);
    EXPECT_EQ(framework->defaults.gameShortId, std::string("TAVITWO"));
}

TEST_F(LevelEditorResourcesTest, RecordsBindTheirScenesAndFlagsIntoTheSlots) {
    QoScene names{};
    ResourceEntry* levelEntry = LoadedScene("levels\\a.gsc", &level);
    ResourceEntry* skyEntry = LoadedScene("SKY.gsc", &sky);
    ResourceEntry* namesEntry = LoadedScene("n.gsc", &names);
    ASSERT_TRUE(levelEntry && skyEntry && namesEntry);
    ASSERT_EQ(AddSlot("level", "levels\\a.gsc", &level, 0x2), 0);
    ASSERT_EQ(AddSlot("Names", "n.gsc", nullptr, 0x2), 1);

    const std::string file = Str("TAVITWO") + I32(3) + Record("Level", "levels\\a.gsc", 1, 1) +
                             Record("Sky", "sky.gsc", 0, 0) + Record("Names", "n.gsc", 1, 1);
    ASSERT_TRUE(Read(file));
    // The slot of the name (found without case) holds the entry, flags set.
    const SceneSlot& levelSlot = g_levelEditor.scenes[0];
    EXPECT_EQ(levelSlot.resource, levelEntry);
    EXPECT_EQ(levelSlot.flags, 0x2u | kResourcesShown | kResourcesAnimated);
    EXPECT_EQ(levelEntry->refCount, 1);  // the slot's alone
    // A name no slot has gets a new slot of the scene, its flags cleared.
    const int32_t skySlot = g_levelEditor.FindSceneSlotByName("Sky");
    ASSERT_GE(skySlot, 0);
    const SceneSlot& s = g_levelEditor.scenes[skySlot];
    EXPECT_EQ(s.kind, kSceneSlotScene);
    EXPECT_EQ(s.scene, &sky);
    EXPECT_EQ(s.resource, skyEntry);
    EXPECT_EQ(s.flags & (kResourcesShown | kResourcesAnimated), 0u);
    // A slot that only names a scene takes the entry and keeps its flags.
    EXPECT_EQ(g_levelEditor.scenes[1].resource, namesEntry);
    EXPECT_EQ(g_levelEditor.scenes[1].flags, 0x2u);

    // Read again: the same slots, no reference more.
    const int32_t slots = g_levelEditor.sceneCount;
    ASSERT_TRUE(Read(file));
    EXPECT_EQ(g_levelEditor.sceneCount, slots);
    EXPECT_EQ(levelEntry->refCount, 1);
    EXPECT_EQ(skyEntry->refCount, 1);

    // What was read writes back as it came (the named slot is not written).
    EXPECT_EQ(Write(18), Str("TAVITWO") + I32(2) + Record("level", "levels\\a.gsc", 1, 1) +
                             Record("Sky", "sky.gsc", 0, 0));
}

TEST_F(LevelEditorResourcesTest, EmptyLongAndMissingRecordsAreHandledSoundly) {
    ResourceEntry* levelEntry = LoadedScene("levels\\a.gsc", &level);
    ASSERT_NE(levelEntry, nullptr);
    const std::string longName(300, 'L');
    const std::string longFile = std::string(200, 'd') + ".gsc";
    // Five records announced, four present: two with an empty name or file,
    // one with a long name, one whose scene is nowhere to be had.
    const std::string file = Str(std::string(400, 'I')) + I32(5) +
                             Record("", "levels\\a.gsc", 1, 1) + Record("Level", "", 1, 1) +
                             Record(longName, "levels\\a.gsc", 1, 0) +
                             Record("Gone", longFile, 1, 1);
    const int32_t freeEntries = g_resourceLoader.freeList.GetCount();
    EXPECT_TRUE(Read(file));
    // Only the long name took a slot, under its first 63 characters.
    ASSERT_EQ(g_levelEditor.sceneCount, 1);
    EXPECT_EQ(std::string(g_levelEditor.scenes[0].name), std::string(63, 'L'));
    EXPECT_EQ(g_levelEditor.scenes[0].resource, levelEntry);
    EXPECT_EQ(g_levelEditor.scenes[0].flags & (kResourcesShown | kResourcesAnimated),
              kResourcesShown);
    // The missing scene's entry went back.
    EXPECT_EQ(g_resourceLoader.freeList.GetCount(), freeEntries);
    // Read again, the long name finds its slot.
    EXPECT_TRUE(Read(file));
    EXPECT_EQ(g_levelEditor.sceneCount, 1);
    // The identifier is never taken while the framework does not allow it.
    EXPECT_STREQ(framework->defaults.gameShortId, "TAVITWO");

    // A record cut short fails the stream; nothing more is bound.
    const std::string cut = Str("ID") + I32(1) + I32(200) + Str("Resource") + I32(40) + "Lev";
    EXPECT_FALSE(Read(cut));
    EXPECT_EQ(g_levelEditor.sceneCount, 1);
}

TEST_F(LevelEditorResourcesTest, TheIdentifierIsTakenOnlyWhenTheFrameworkAllows) {
    const std::string file = Str("OTHERGAME") + I32(0);
    ASSERT_TRUE(Read(file));
    EXPECT_STREQ(framework->defaults.gameShortId, "TAVITWO");
    framework->defaults.levelFileSetsShortId = 1;
    ASSERT_TRUE(Read(file));
    EXPECT_STREQ(framework->defaults.gameShortId, "OTHERGAME");
    // At most 255 characters of it.
    ASSERT_TRUE(Read(Str(std::string(300, 'x')) + I32(0)));
    EXPECT_EQ(std::string(framework->defaults.gameShortId), std::string(255, 'x'));
    // Without a framework the identifier is read past and written empty.
    framework.reset();
    ASSERT_TRUE(Read(file));
    EXPECT_EQ(Write(18), Str("") + I32(0));
}

}  // namespace
