// The level's character platforms over a level scene built in code: the
// section reader, the carrier's frame and the body lookup.
#include "game/gameplay/CharPlatforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"

namespace {

// Builds two character types and a scene of two named specials, whose indices the tests rely on:
// Wren 0, Ox 1, deck 0, howdah 1. The globals point into the fixture, so TearDown clears or
// restores them.
struct CharPlatformsTest : ::testing::Test {
    void SetUp() override {
        types[0].fileName = "Wren";
        types[1].fileName = "Ox";
        CharList_Set(types, 2);
        for (int32_t i = 0; i < 2; ++i) {
            instances[i].visibilityIndex = i;
            specials[i].instance = &instances[i];
        }
        specials[0].name = "deck";
        specials[1].name = "howdah";
        scene.specials = specials;
        scene.specialCount = 2;
        scene.instanceInfo = &info;
        arena.assign(0x1000, 0);
        // The loader gets this 4096-byte arena to work in; nothing here rewinds the cursor between
        // two loads of one test.
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        world.arenaEnd = world.arenaCursor + arena.size();
        world.levelScene = &scene;
        records = std::make_unique<GameObject[]>(3);
        GameObjects = records.get();
        NumGameObjects = 3;
        savedTime = GameTime;
    }
    void TearDown() override {
        GameObjects = nullptr;
        NumGameObjects = 0;
        GameTime = savedTime;
        CharList_Set(nullptr, 0);
    }
    CharPlatforms* Load(const std::string& lines) {
        text = "<CharPlatforms>\n" + lines + "</CharPlatforms>\n";
        // The length is handed over through the world, so it has to be set for the new text before
        // loading.
        world.levelTextLength = int32_t(text.size());
        CharPlatforms_Load(&world, text.c_str());
        return world.charPlatforms;
    }

    CharTypeInfo types[2] = {};
    QoScene scene = {};
    QoSceneInstanceInfo info = {};
    QoSceneInstance instances[2] = {};
    QoSceneSpecialEntry specials[2] = {};
    std::vector<uint8_t> arena;
    WorldInfo world{};
    std::string text;
    std::unique_ptr<GameObject[]> records;
    float savedTime = 0.0f;
};

// Keyword, type and special names match without regard to case, and entries keep the order of the
// lines. An unknown type, an unknown special, a missing special and an unknown keyword each cost
// only their own line, so six lines give two platforms.
TEST_F(CharPlatformsTest, LinesNamingATypeAndASpecialMakePlatforms) {
    CharPlatforms* p = Load(
        "char_platform Ox howdah\n"
        "CHAR_PLATFORM wren DECK\n"
        "char_platform Nobody deck\n"
        "char_platform Ox nowhere\n"
        "char_platform Ox\n"
        "platform Ox deck\n");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 2);
    EXPECT_EQ(p->scene, &scene);
    EXPECT_EQ(p->entries[0].type, 1);
    EXPECT_EQ(p->entries[0].special.instance, &instances[1]);
    EXPECT_EQ(p->entries[1].type, 0);
    EXPECT_EQ(p->entries[1].body, nullptr);
    EXPECT_EQ(p->entries[1].carrier, nullptr);
    EXPECT_LE(world.arenaCursor, world.arenaEnd);

    EXPECT_EQ(Load("char_platform Nobody deck\n"), nullptr) << "no entry: no record";
    world.levelScene = nullptr;
    EXPECT_EQ(Load("char_platform Ox howdah\n"), nullptr) << "no scene";
    world.levelScene = &scene;
    CharPlatforms_Load(&world, "option 1\n");
    EXPECT_EQ(world.charPlatforms, nullptr) << "no section";
}

TEST_F(CharPlatformsTest, ThePlatformRidesOnItsLiveCarrierAndSinksIntoPlace) {
    CharPlatforms* p = Load("char_platform Ox howdah\n");
    ASSERT_NE(p, nullptr);
    // No collision scene here: the link finds no body, hides the special
    // and clears every character's platform body.
    GameObjects[0].platformBody = reinterpret_cast<Entity*>(&instances[0]);
    CharPlatforms_Link(p);
    EXPECT_EQ(GameObjects[0].platformBody, nullptr);
    EXPECT_EQ(p->entries[0].carrier, nullptr);
    EXPECT_EQ(QoSpecialIsVisible(&p->entries[0].special), 0);

    // The address only serves as an identity to compare; there is no Entity behind it, so it must
    // not be dereferenced.
    auto* body = reinterpret_cast<Entity*>(&instances[1]);
    p->entries[0].body = body;
    p->entries[0].carrier = &GameObjects[2];
    GameObject& ox = GameObjects[2];
    // The carrier has to be live: in use, active and with health left. Its type and body are set
    // to match the entry.
    ox.charFlags = kCharFlagInUse | kCharFlagActive;
    ox.health = 1;
    ox.typeIndex = 1;
    ox.platformBody = body;
    std::memset(&ox.world, 0, sizeof ox.world);
    for (int32_t i = 0; i < 4; ++i)
        ox.world.m[i][i] = 1.0f;
    // An identity matrix raised by 2 in y makes the platform's height easy to read: 2.0 - 0.5 =
    // 1.5 at time 0.25, and the full 2.0 by time 3.
    ox.world.m[3][1] = 2.0f;
    GameTime = 0.25f;
    CharPlatforms_Update(p);
    EXPECT_NE(QoSpecialIsVisible(&p->entries[0].special), 0);
    EXPECT_FLOAT_EQ(instances[1].matrix.m[3][1], 1.5f) << "0.5 below at a quarter second";
    GameTime = 3.0f;
    CharPlatforms_Update(p);
    EXPECT_FLOAT_EQ(instances[1].matrix.m[3][1], 2.0f);
    EXPECT_EQ(CharPlatforms_FindCarrier(p, body), &ox);
    EXPECT_EQ(CharPlatforms_FindCarrier(p, nullptr), nullptr);
    EXPECT_EQ(CharPlatforms_FindCarrier(nullptr, body), nullptr);

    // A dead or absent carrier leaves the platform hidden.
    ox.health = 0;
    // Zero health alone is enough to hide it, though the entry's carrier and body are still set.
    CharPlatforms_Update(p);
    EXPECT_EQ(QoSpecialIsVisible(&p->entries[0].special), 0);
}

}  // namespace
