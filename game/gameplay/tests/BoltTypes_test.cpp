// The bolt types' file: the keywords and their defaults, the limits of the
// permanent file, the level's slots and the name search, the binding of the
// registration list and the character types' bolt slots, and the sounds a
// level needs.
#include "game/gameplay/tests/bolt_fixture.h"

#include "davade/qo3d/qoscene.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/SfxIdList.h"
#include "game/flow/AreaLoad.h"
#include "game/levels/CharLists.h"

#include <cstring>
#include <string>

namespace bolt_test {
namespace {

using BoltTypesTest = BoltFixture;

// Wraps one block's keyword lines in its start and end words. The body has to end with a newline,
// or its last line would run into bolttype_end.
std::string Block(const std::string& body) { return "bolttype_start\n" + body + "bolttype_end\n"; }

// Reads two blocks in one pass: Plain has just a name and so shows the defaults, while Full sets
// most keywords and shows how their values are converted. As Full comes second, it would also show
// values carried over between records.
TEST_F(BoltTypesTest, TheKeywordsFillABlockAndTheRestKeepTheirDefaults) {
    Put("Stuff\\BoltTypes.txt",
        Block("name Plain\n") +
            Block("name Full\nspeed 20\nduration 3\ngravity -9.8\nradius 0.5\nscale 2\n"
                  "scaletime -0.3\nrand_angle 10\nTargetDist_Near 2\nTargetDist_Mid 4\n"
                  "TargetDeg_Near 90\nTargetDeg_Far 45\ndamage 300\nhint -5\n"
                  "flags single CONVERGE torpedo none nonsense\nnodeflect\nbolt_water\n"
                  "trooper_bolt\nsfx_hit none\nobj none\n"));
    ASSERT_EQ(BoltSys_Init("BoltTypes.txt", &BoltSystem_Main, &cursor, &end), 1);
    ASSERT_EQ(BoltType_RecordCount, 2);
    const BoltType& p = BoltType_Records[0];
    EXPECT_STREQ(p.name, "Plain");
    EXPECT_FLOAT_EQ(p.speed, 4.0f);
    EXPECT_FLOAT_EQ(p.lifeTime, 2.0f);
    EXPECT_FLOAT_EQ(p.radius, 0.125f);
    EXPECT_FLOAT_EQ(p.scaleTime, 0.1f);
    // Distances are stored squared: the defaults stand for 1.25 (1.5625) and 3 (9). The
    // TargetDist_Near 2 and TargetDist_Mid 4 of the other block become 4 and 16 in the same way.
    EXPECT_FLOAT_EQ(p.nearRangeSqr, 1.5625f);
    EXPECT_FLOAT_EQ(p.midRangeSqr, 9.0f);
    // Angles are stored with 65536 units to a full turn, so 0x2AAA is 60 degrees, 0x2000 is 45 and
    // 0x1555 is just under 30.
    EXPECT_EQ(p.nearAngle, 0x2AAA);
    EXPECT_EQ(p.midAngle, 0x2000);
    EXPECT_EQ(p.farAngle, 0x1555);
    EXPECT_EQ(p.damage, 1);
    EXPECT_EQ(p.sfxHit, -1);
    EXPECT_EQ(p.debrisHit[0], -1);
    EXPECT_EQ(p.deflectType, -1);
    const BoltType& f = BoltType_Records[1];
    EXPECT_FLOAT_EQ(f.speed, 20.0f);
    EXPECT_FLOAT_EQ(f.lifeTime, 3.0f);
    EXPECT_FLOAT_EQ(f.gravity, -9.8f);
    // The file says -0.3, but the stored value has lost its sign.
    EXPECT_FLOAT_EQ(f.scaleTime, 0.3f);
    // 10 degrees is 10 * 65536 / 360 = 1820.4, and the fraction is cut off.
    EXPECT_EQ(f.randAngle, 1820);
    EXPECT_FLOAT_EQ(f.nearRangeSqr, 4.0f);
    EXPECT_FLOAT_EQ(f.midRangeSqr, 16.0f);
    EXPECT_EQ(f.nearAngle, 16384);
    EXPECT_EQ(f.farAngle, 8192);
    // Damage keeps just the low byte of the number, so 300 is stored as 44. A value above 255
    // wraps and is not clamped.
    EXPECT_EQ(f.damage, 300 & 0xFF);
    EXPECT_EQ(f.hint, -1);
    // The flag words and the stand-alone keywords nodeflect and trooper_bolt end up in the same
    // bits. The comparison is exact, so "none" and the unknown "nonsense" must add nothing, and
    // torpedo must land in flags2 instead.
    EXPECT_EQ(f.flags, kBoltFlagSingle | kBoltFlagConverge | kBoltFlagNoDeflect | kBoltFlagTrooper);
    EXPECT_EQ(f.flags2, kBoltFlag2Torpedo | kBoltFlag2Water);
    // An explicit "none" is stored as -2, which stays distinct from the -1 of a type that never
    // mentions sfx_hit.
    EXPECT_EQ(f.sfxHit, -2);
}

// A record counts once its block ends with an acceptable name. Until then the next block reuses
// the same record, which is how three blocks leave one type here. The sixteen letters of the
// second name are already too many.
TEST_F(BoltTypesTest, UnnamedAndOverlongNamesAreOverwrittenAndOnly32BlocksAreRead) {
    std::string text = Block("speed 9\n") + Block("name ABCDEFGHIJKLMNOP\n") + Block("name Kept\n");
    ASSERT_EQ(BoltSys_Init("BoltTypes.txt", &BoltSystem_Main, &cursor, &end), 0);  // no file
    EXPECT_EQ(BoltType_RecordCount, 0);
    // The system becomes the current one even though the missing file made Init return 0.
    EXPECT_EQ(BoltSys_Current, &BoltSystem_Main);
    Put("Stuff\\BoltTypes.txt", text);
    ASSERT_EQ(BoltSys_Init("BoltTypes.txt", &BoltSystem_Main, &cursor, &end), 1);
    ASSERT_EQ(BoltType_RecordCount, 1);
    EXPECT_STREQ(BoltType_Records[0].name, "Kept");
    // 4 is the default speed, so the reused record went back to its defaults before the next block
    // was read into it.
    EXPECT_FLOAT_EQ(BoltType_Records[0].speed, 4.0f);  // the unnamed block's speed is gone

    Reset();
    text.clear();
    for (int32_t i = 0; i < 40; ++i)
        text += Block("name T" + std::to_string(i) + "\n");
    Put("Stuff\\BoltTypes.txt", text);
    // Blocks past the limit are ignored without failing the load: 40 are offered, T0 to T31 are
    // kept, and Init still returns 1.
    ASSERT_EQ(BoltSys_Init("BoltTypes.txt", &BoltSystem_Variant2, &cursor, &end), 1);
    EXPECT_EQ(BoltType_RecordCount, kBoltTypesMax);
    EXPECT_STREQ(BoltType_Records[31].name, "T31");
    EXPECT_EQ(BoltType_FindByName("T32", nullptr), -1);
    EXPECT_EQ(BoltSys_Init("BoltTypes.txt", nullptr, &cursor, &end), 0);
}

// Permanent types take indices 0 to n - 1 and level slots follow from n, so a level type's index
// is n plus its slot. The 32 slots here cover n to n + 31.
TEST_F(BoltTypesTest, LevelTypesFillFreeSlotsAndAreFoundFirstLastToFirst) {
    Put("Stuff\\BoltTypes.txt", Block("name Dart\n") + Block("name Shared\n"));
    ASSERT_EQ(BoltSys_Init("BoltTypes.txt", &BoltSystem_Main, &cursor, &end), 1);
    std::snprintf(world.levelDir, sizeof world.levelDir, "levels\\yard");
    // The two Shared blocks take slots 0 and 1. The unnamed block and Missing take none, so L0
    // lands in slot 2, L29 in slot 31, and L30 finds no room.
    std::string level = Block("name Shared\nspeed 7\n") + Block("speed 1\n") +
                        Block("name shared\nspeed 8\n") + Block("name Missing\nobj nowhere\n");
    for (int32_t i = 0; i < 40; ++i)
        level += Block("name L" + std::to_string(i) + "\n");
    Put("levels\\yard\\BoltTypes.txt", level);
    BoltTypes_LevelLoad("BoltTypes.txt", &world);
    const int32_t n = BoltType_RecordCount;
    ASSERT_EQ(n, 2);
    // The global file's blocks stay on the default scene: none is a level's.
    EXPECT_EQ(BoltType_FindByName("Dart", &world), 0);
    // The search ignores case, looks through the level's slots before the permanent records, and
    // starts from the last slot. It therefore meets the speed 8 block in slot 1 before the speed 7
    // block in slot 0.
    EXPECT_EQ(BoltType_FindByName("SHARED", &world), n + 1);  // the later of two
    EXPECT_FLOAT_EQ(BoltType_Get(n + 1, &world)->speed, 8.0f);
    // Without a world just the permanent records are searched, which gives the permanent Shared at
    // index 1.
    EXPECT_EQ(BoltType_FindByName("Shared", nullptr), 1);
    EXPECT_EQ(BoltType_FindByName("Missing", &world), -1);  // its object was not found
    EXPECT_EQ(BoltType_FindByName("L29", &world), n + 31);
    EXPECT_EQ(BoltType_FindByName("L30", &world), -1);  // no slot left
    EXPECT_EQ(BoltType_FindByName("", &world), -1);
    EXPECT_EQ(BoltType_FindByName(nullptr, &world), -1);
    const struct {
        int32_t index;
        bool withWorld;
        bool found;
    } cases[] = {{-1, true, false}, {0, false, true},     {n, false, false},
                 {n, true, true},   {n + 31, true, true}, {n + 32, true, false}};
    // The indices sit on both sides of each boundary. Index n is valid with the world and out of
    // range without it, and n + 32 is one past the last slot.
    for (const auto& c : cases)
        EXPECT_EQ(BoltType_Get(c.index, c.withWorld ? &world : nullptr) != nullptr, c.found)
            << c.index;
    // The next load starts from empty slots.
    BoltTypes_LevelLoad("BoltTypes.txt", &world);
    EXPECT_EQ(BoltType_FindByName("L29", &world), n + 31);
    BoltTypes_ClearLevel(&world);
    // Clearing the level uncovers the permanent types again: Shared goes back to index 1, while L0
    // has no permanent namesake and is gone.
    EXPECT_EQ(BoltType_FindByName("L0", &world), -1);
    EXPECT_EQ(BoltType_FindByName("Shared", &world), 1);
}

// The global file's blocks are a level's when their "scene" word names a
// loaded scene other than the default; the word of a scene that is not
// loaded (here the builder's) keeps the default, and the block is dropped.
TEST_F(BoltTypesTest, AGlobalBlockOnALoadedSceneIsALevelType) {
    Put("Stuff\\BoltTypes.txt", Block("name Dart\n"));
    ASSERT_EQ(BoltSys_Init("BoltTypes.txt", &BoltSystem_Main, &cursor, &end), 1);
    std::snprintf(world.levelDir, sizeof world.levelDir, "levels\\yard");
    // Replaces the file after Init has read it, so Dart stays the one permanent record and these
    // blocks are first seen by the level load. No file is put in the level's own folder, so the
    // types found below come from here.
    Put("Stuff\\BoltTypes.txt",
        Block("name OnArea\nscene area\n") + Block("name OnVehicle\nscene vehicle\n") +
            Block("name OnBuilder\nscene builder\n") + Block("name OnNothing\nscene nowhere\n") +
            Block("name OnLevel\nscene level\n"));
    QoScene area = {}, vehicle = {};
    Area_Scene = &area;
    Area_VehicleThingsScene = &vehicle;
    BoltTypes_LevelLoad("BoltTypes.txt", &world);
    // Both scenes are locals of this test, so the globals must let go of them before it returns.
    Area_Scene = Area_VehicleThingsScene = nullptr;
    // Index 0 is Dart, so 1 or more means a level slot. The test leaves open which slot each block
    // gets.
    EXPECT_GE(BoltType_FindByName("OnArea", &world), 1);
    EXPECT_GE(BoltType_FindByName("OnVehicle", &world), 1);
    for (const char* dropped : {"OnBuilder", "OnNothing", "OnLevel"})
        EXPECT_EQ(BoltType_FindByName(dropped, &world), -1) << dropped;
}

TEST_F(BoltTypesTest, BindingGivesTheRegisteredTypesTheirCallbacksAndTheCharactersTheLevelsTypes) {
    Put("Stuff\\BoltTypes.txt", Block("name Bazooka\nflags torpedo\n") + Block("name Dart\n"));
    // Neither a valid index nor the -1 of a failed search, so the 0 expected below must have been
    // written by the binding.
    int32_t index = -5;
    // The entry with a null name ends the list. "absent" matches no type and has no index to write
    // to, so the binding has to pass over it.
    BoltRegistration list[] = {
        {"bazooka", &index, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"absent", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    // Works on a copy, so that the shared system does not keep a pointer to this local list.
    BoltSystem system = BoltSystem_Main;
    system.registrations = list;
    CharTypeData data{};
    data.defaultBoltType = 1;
    data.defaultHoldBoltType = -1;
    data.defaultTorpedoType = 0;
    CharTypeInfo types[1] = {};
    types[0].gameData = &data;
    // The characters have to be listed before Init, because Init also fills their bolt slots from
    // the default indices.
    CharList_Set(types, 1);
    ASSERT_EQ(BoltSys_Init("BoltTypes.txt", &system, &cursor, &end), 1);
    EXPECT_EQ(index, 0);
    EXPECT_NE(BoltType_Records[0].onFrame, nullptr);  // the steered-torpedo default
    EXPECT_EQ(BoltType_Records[1].onFrame, nullptr);
    EXPECT_EQ(system.hitEffect, &Bolt_DefaultHitEffect);
    EXPECT_EQ(data.boltType, 1);
    EXPECT_EQ(data.holdBoltType, -1);
    EXPECT_EQ(data.torpedoType, 0);

    // A level type of the permanent one's name takes its place for the level.
    std::snprintf(world.levelDir, sizeof world.levelDir, "levels\\yard");
    Put("levels\\yard\\BoltTypes.txt", Block("name dart\n"));
    BoltTypes_LevelLoad("BoltTypes.txt", &world);
    // Binding looks the types up by name, so it must come after the level's types are in their
    // slots.
    BoltTypes_Bind(&world);
    // The default index 1 leads to the name Dart, and the level's "dart" in slot 0 has index 2 + 0
    // = 2. Bazooka has no namesake in the level and keeps 0, and an unset slot stays -1.
    EXPECT_EQ(data.boltType, 2);
    EXPECT_EQ(data.holdBoltType, -1);
    EXPECT_EQ(data.torpedoType, 0);
    // The type array is local, so the list must not go on pointing at it.
    CharList_Set(nullptr, 0);
}

TEST_F(BoltTypesTest, TheLevelNeedsTheFiringSoundsOfEveryType) {
    BoltType types[3] = {};
    types[0].sfxShoot = 12;
    types[1].sfxShoot = -1;
    types[2].sfxShoot = 12;
    BoltType_Records = types;
    BoltType_RecordCount = 3;
    BoltType level = kBoltTypeTemplate;
    level.sfxShoot = 40;
    level.sfxHit = 41;  // hit sounds are not listed
    ASSERT_GE(BoltTypes_AddLevelType(&level), 0);
    SfxIdList list{};
    BoltTypes_CollectSfx(&world, &list);
    // Four types offer 12, -1, 12 and 40. The -1 means no sound and the second 12 is already
    // listed, which leaves two ids, the permanent type's ahead of the level's.
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.ids[0], 12);
    EXPECT_EQ(list.ids[1], 40);
}

}  // namespace
}  // namespace bolt_test
