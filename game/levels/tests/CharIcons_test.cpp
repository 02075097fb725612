#include "game/levels/CharIcons.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharTypeData.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"
#include "game/maths/tests/drawrecorder.h"

namespace {

// A scene whose specials are the given names, each placing an instance
// (a name starting with '-' has none: it is found but does not exist).
struct TestScene {
    std::vector<std::string> names;
    std::vector<QoSceneSpecialEntry> entries;
    std::vector<QoSceneInstance> instances;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};

    explicit TestScene(std::vector<std::string> n) : names(std::move(n)) {
        instances.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            const bool placed = names[i][0] != '-';
            entries.push_back(
                {nullptr, names[i].c_str() + (placed ? 0 : 1), placed ? &instances[i] : nullptr});
        }
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
    }
    bool Holds(const QoHSpecial& h) const { return h.scene == &scene; }
};

struct CharIconsTest : ::testing::Test {
    TestScene level{{"Coin", "Key"}};
    TestScene area{{"Map"}};
    TestScene shared{{"Coin", "Star", "Skull", "Hero", "Hero_alt", "Rogue", "Rogue_alt"}};
    TestScene sharedChars{{"Face"}};
    TestScene save{{"Disc"}};
    TestScene extra{{"Plus"}};
    TestScene cid{{"Face", "Rogue_gold"}};
    TestScene levelChars{{"Mask"}};
    QoScene* charScenes[3] = {nullptr, nullptr, &cid.scene};
    const IconTableEntry table[12] = {
        {2, "Key"},  {3, "Map"},  {5, "Disc"}, {6, "Plus"}, {0, "Star"},     {2, "Star"},
        {4, "Face"}, {4, "Mask"}, {2, "None"}, {2, "Hero"}, {2, "Hero_alt"}, {2, "Rogue"},
    };
    CharTypeInfo types[3] = {};
    CharTypeData data[3] = {};
    AreaData areaRecord = {};
    WorldInfo world = {};
    std::vector<unsigned char> arena = std::vector<unsigned char>(4096);
    DrawRecorder recorder;

    void SetUp() override {
        CharIconsResetForTests();
        CharListsResetForTests();
        QoCameraResetForTests();
        QoMtxSetIdentity(&QoCameraCurrent->mtx);
        HudViewSettings = {1.0f, 1.0f};
        for (int32_t i = 0; i < 3; ++i) {
            types[i].typeId = int16_t(i);
            types[i].iconIndex = -1;
            types[i].gameData = &data[i];
            data[i].group = 1;
        }
        CharList_Set(types, 3);
        Area_Scene = &area.scene;
        world.levelScene = &level.scene;
        world.iconScene = &levelChars.scene;
        world.area = &areaRecord;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data()) + 1;
        world.arenaEnd = reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
        IconSetup& s = Icons_Setup;
        s.table = table;
        s.count = 12;
        s.sharedScene = &shared.scene;
        s.sharedCharScene = &sharedChars.scene;
        s.saveScene = &save.scene;
        s.extraScene = &extra.scene;
        s.charScenes = charScenes;
        s.charSceneCount = 3;
        s.defaultIcon = 9;
        s.exemptIcon = 11;
        s.extraIcon = 3;
        WorldInfo_Current = &world;
        GameDraw.drawFaded = Capture;
        Made().clear();
    }
    void TearDown() override {
        CharIconsResetForTests();
        CharListsResetForTests();
        Area_Scene = nullptr;
        WorldInfo_Current = nullptr;
        QoCameraResetForTests();
    }
    // The draws made, as the special's name and alpha, taken when drawn (the
    // handle may not outlive the call).
    static std::vector<std::string>& Made() {
        static std::vector<std::string> made;
        return made;
    }
    static float& LastDepth() {
        static float depth = 0.0f;
        return depth;
    }
    static int32_t Capture(const QoHSpecial* s, const QoMtx* m, float alpha, const QoMtx*) {
        Made().push_back(std::string(QoSpecialGetName(s)) + "@" +
                         std::to_string(int(alpha * 10 + 0.5f)));
        LastDepth() = m->m[3][2];
        return 9;
    }
    std::vector<std::string> Draws() {
        std::vector<std::string> out;
        out.swap(Made());
        return out;
    }
};
using DrawList = std::vector<std::string>;

}  // namespace

TEST_F(CharIconsTest, IconsResolveInTheSceneOfTheirKind) {
    Icons_ResolveForLevel(&world);
    ASSERT_EQ(world.iconCount, 12);
    ASSERT_NE(world.icons, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(world.icons) % alignof(ResolvedIcon), 0u);
    struct Case {
        int32_t id;
        const TestScene* scene;  // null: not found
    };
    const Case cases[] = {
        {0, &level},      {1, &area},   {2, &save},
        {3, &extra},      {4, &shared},  // another kind: the shared scene (the area lacks bit 10)
        {5, &shared},                    // missing from the level scene: the shared one
        {6, &cid},                       // the characters' icon scenes first
        {7, &levelChars},                // then the shared character scene, then the level's
        {8, nullptr},
    };
    for (const Case& c : cases) {
        const ResolvedIcon* r = Icons_FindResolved(&world, c.id);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->id, c.id);
        EXPECT_EQ(r->exists, c.scene != nullptr) << c.id;
        if (c.scene) {
            EXPECT_TRUE(c.scene->Holds(r->special)) << c.id;
        }
    }
    EXPECT_EQ(Icons_FindResolved(&world, 12), nullptr);
    EXPECT_EQ(Icons_FindResolved(&world, -1), nullptr);
    EXPECT_STREQ(Icons_GetName(6), "Face");
    EXPECT_STREQ(Icons_GetName(12), "");
    EXPECT_STREQ(Icons_GetName(-1), "");

    // An area with bit 10 keeps icons of other kinds in its scene.
    areaRecord.flags = 1u << 10;
    area.names[0] = "Star";
    Icons_ResolveForLevel(&world);
    EXPECT_TRUE(area.Holds(Icons_FindResolved(&world, 4)->special));

    // No room in the arena: no records.
    world.arenaCursor = world.arenaEnd - 8;
    Icons_ResolveForLevel(&world);
    EXPECT_EQ(world.icons, nullptr);
    EXPECT_EQ(Icons_FindResolved(&world, 0), nullptr);
}

TEST_F(CharIconsTest, CharacterIconsAndTheNextIconRule) {
    Icons_ResolveForLevel(&world);
    types[0].iconIndex = 9;   // Hero
    types[1].iconIndex = 11;  // Rogue, the exempt icon
    data[0].group = 0;        // group 0: the next icon
    data[1].group = 0;        // ... except for the exempt icon
    EXPECT_EQ(Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, -1, 0.5f, 1, true, nullptr, false), 0);
    EXPECT_EQ(Draws(), (DrawList{"Hero_alt@5"}));
    Icons_DrawCharacter(1, nullptr, 0, 0, 1, 1, -1, 0.5f, 1, true, nullptr, false);
    EXPECT_EQ(Draws(), (DrawList{"Rogue@5"}));
    // The alternate request takes the next icon once.
    data[0].group = 1;
    Icons_RequestAlternate = 1;
    Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, -1, 0.5f, 1, true, nullptr, false);
    EXPECT_EQ(Icons_RequestAlternate, 0);
    Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, -1, 0.5f, 1, true, nullptr, false);
    EXPECT_EQ(Draws(), (DrawList{"Hero_alt@5", "Hero@5"}));
    // Character -1 draws the default icon; a character without an icon none.
    Icons_DrawCharacter(-1, nullptr, 0, 0, 1, 1, -1, 0.3f, 1, true, nullptr, false);
    Icons_DrawCharacter(2, nullptr, 0, 0, 1, 1, -1, 0.3f, 1, true, nullptr, false);
    EXPECT_EQ(Draws(), (DrawList{"Hero@3"}));
}

TEST_F(CharIconsTest, GivenAndExtraIconsSwitchesAndDepth) {
    Icons_ResolveForLevel(&world);
    types[0].iconIndex = 9;
    // A given icon and the extra icon with the extra alpha; the character
    // icon not wanted. Drawn one step deeper than asked.
    Icons_RequestExtra = 1;
    Icons_DrawCharacter(0, nullptr, 0, 0, 4.0f, 1, 0, 0.5f, 0.7f, false, nullptr, false);
    EXPECT_FLOAT_EQ(LastDepth(), 5.0f);
    EXPECT_EQ(Draws(), (DrawList{"Key@7", "Plus@7"}));
    EXPECT_EQ(Icons_RequestExtra, 0);
    // The shared request takes the given icon and the character's icon from
    // the shared scene (the character has no icon scene of its own).
    Icons_RequestShared = 1;
    Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, 0, 0.5f, 0.7f, true, nullptr, false);
    EXPECT_EQ(Draws(), (DrawList{"Hero@5"}));  // "Key" is not in the shared scene
    // A suffix picks the variant in the character's icon scene.
    types[2].iconIndex = 11;
    IconSuffix gold = {"_gold"};
    Icons_DrawCharacter(2, &gold, 0, 0, 1, 1, -1, 0.5f, 1, true, nullptr, false);
    EXPECT_EQ(Draws(), (DrawList{"Rogue_gold@5"}));
    // An explicit special that exists is drawn instead of the icon.
    QoHSpecial explicitSpecial = {};
    ASSERT_EQ(QoSpecialFind(&save.scene, &explicitSpecial, "Disc"), 1);
    Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, -1, 0.2f, 1, true, &explicitSpecial, false);
    EXPECT_EQ(Draws(), (DrawList{"Disc@2"}));
    // Without a current world or table nothing is drawn, and the requests
    // still go.
    WorldInfo_Current = nullptr;
    Icons_RequestShared = Icons_RequestExtra = 1;
    EXPECT_EQ(Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, 0, 1, 1, true, nullptr, false), 0);
    EXPECT_EQ(Icons_RequestShared + Icons_RequestExtra, 0);
    EXPECT_TRUE(Draws().empty());
}

// A colour tints the character's icon alone, not the given icon drawn first.
TEST_F(CharIconsTest, AColourTintsTheCharacterIconOnly) {
    Icons_ResolveForLevel(&world);
    types[0].iconIndex = 9;
    GameDraw.drawFaded = DrawRecorder::Faded;
    const float red[3] = {1.0f, 0.0f, 0.0f};
    Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, 0, 0.5f, 0.7f, true, nullptr, false, red);
    std::vector<std::string> made;
    for (const DrawRecorder::Call& c : recorder.calls)
        made.push_back(c.kind == DrawRecorder::kFaded ? QoSpecialGetName(c.special)
                                                      : "tint " + std::to_string(c.on));
    EXPECT_EQ(made, (DrawList{"Key", "tint 1", "Hero", "tint 0"}));
}

TEST_F(CharIconsTest, CustomisedPlayersDrawTheirOwnIcon) {
    Icons_ResolveForLevel(&world);
    types[0].iconIndex = 9;
    static int32_t customCalls = 0;
    customCalls = 0;
    Icons_Setup.customActive = 1;
    Icons_Setup.customCharacters[0] = -1;
    Icons_Setup.customCharacters[1] = 0;
    Icons_Setup.customDraw = [](int32_t player, float, float, float, float, float) {
        customCalls += player == 1 ? 1 : 100;
        return 1;
    };
    EXPECT_EQ(Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, -1, 1, 1, true, nullptr, false), 0);
    EXPECT_EQ(customCalls, 1);
    EXPECT_TRUE(Draws().empty());
    // Unless they are to be ignored.
    Icons_DrawCharacter(0, nullptr, 0, 0, 1, 1, -1, 1, 1, true, nullptr, true);
    EXPECT_EQ(Draws(), (DrawList{"Hero@10"}));
}

TEST_F(CharIconsTest, ReleasingALevelClearsTheCharacterScenes) {
    data[1].sceneMarker = 1;
    data[1].sceneData[2] = 7;
    // The world's table: one entry per character type, as the level load
    // carves it (exactly that long), each a scene or none.
    for (int32_t count : {1, 3}) {
        SCOPED_TRACE(count);
        QoScene scene = {};  // not loaded from a file: freeing it gives nothing back
        std::unique_ptr<QoScene*[]> table(new QoScene*[size_t(count)]());
        table[size_t(count) - 1] = &scene;
        world.charScenes = table.get();
        world.charSceneCount = count;
        CharScenes_ReleaseLevel(&world);
        EXPECT_EQ(table[size_t(count) - 1], nullptr);
        EXPECT_EQ(world.charScenes, nullptr);
        EXPECT_EQ(world.charSceneCount, 0);
    }
    EXPECT_EQ(data[1].sceneMarker, 0);
    EXPECT_EQ(data[1].sceneData[2], 0u);
    CharScenes_ReleaseLevel(nullptr);  // the characters only
}
