// Vehicle set-up files read from a temporary folder into the vehicle
// manager's cache: the defaults of an empty file, the clamps, the wheel
// blocks' positions, steering and part names, the emitter bytes, the
// limits of wheels, parts, emitters and shapes, the vehicle types, and the
// cache (one read per name, a 33rd set-up refused, the world-info tags,
// unusable names, missing files).
#include "game/vehicles/VehicleSetup.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/ai/PurchaseSys.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the set-up reader on real text files: a test writes a file into a fresh temporary folder,
// loads it by name and checks the record that comes back. The code under test is reached through
// globals, namely the host device's root, the framework pool and the current vehicle manager,
// which are pointed at the fixture's own objects before a test and reset after it. The pool has to
// be carved and initialised before the manager is created, and stays installed until the manager
// is deleted. Loaded records are cached by name, so a second file under the same name in one test
// is not read.
struct VehicleSetupTest : ::testing::Test {
    // Declared before the pool because members are destroyed in reverse order: the 4 MiB of memory
    // has to outlive the pool carved from it.
    std::vector<unsigned char> region = std::vector<unsigned char>(size_t(4) << 20);
    MemoryManager pool{"Framework"};
    cZuboVehicleManager* manager = nullptr;
    std::string root;

    void SetUp() override {
        QoReportResetForTests();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer of its
        // own; the finished name is then copied to root.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qo-vehiclesetup-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/stuff/vehicles/setups");
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // The trailing slash matters, since the root is a prefix for the game's relative paths.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, uint32_t(region.size() - 64)));
        pool.Init();
        g_frameworkPool = &pool;
        manager = new cZuboVehicleManager;
        ASSERT_NE(manager, nullptr);
        Game_VehicleManager = manager;
    }
    void TearDown() override {
        delete manager;
        Game_VehicleManager = nullptr;
        g_frameworkPool = nullptr;
        QoFParResetForTests();
        QoFileResetForTests();
        QoReportResetForTests();
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // can't be removed doesn't fail the test.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void File(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a load opens the file.
        std::ofstream(root + "/stuff/vehicles/setups/" + name + ".txt") << text;
    }
    VehicleSetup* Read(const std::string& text, const char* name = "Test") {
        File(name, text);
        return VehicleSetups_Load(name);
    }
};

TEST_F(VehicleSetupTest, AnEmptyFileIsACarWithoutWheelsAndTheDefaults) {
    VehicleSetup* s = Read("; nothing but a comment\n");
    ASSERT_NE(s, nullptr);
    // The record must start on a 16-byte boundary, whatever was allocated before it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 16, 0u);
    EXPECT_STREQ(s->name, "Test");
    EXPECT_EQ(s->type, kVehicleTypeCar);
    EXPECT_EQ(s->desc.wheelCount, 0);
    EXPECT_EQ(s->desc.mass, 100.0f);
    EXPECT_EQ(s->desc.enginePower, 1000.0f);
    EXPECT_EQ(s->desc.brakePower, 2000.0f);
    EXPECT_EQ(s->desc.rollingResistance, 10.0f);
    EXPECT_EQ(s->desc.topSpeed, 0.0f);
    EXPECT_EQ(s->wheelBase, 1.0f);
    EXPECT_EQ(s->wheelTrack, 0.5f);
    EXPECT_EQ(s->jumpPower, 2.0f);
    EXPECT_EQ(s->maxVelocityLand, 0.0f);
    EXPECT_EQ(s->boostFxPos.z, -0.5f);
    // The masks hold one bit each: 2 is bit 1 and 16 is bit 4.
    EXPECT_EQ(s->wheelLayerMask, 2);
    EXPECT_EQ(s->damageLayerMask3, 16);
    for (const VehiclePart& p : s->wheelParts)
        EXPECT_STREQ(p.special, "Wheel");
    for (const VehiclePart& p : s->shockParts) {
        EXPECT_STREQ(p.special, "");
        EXPECT_EQ(p.travel, 0.6f);
    }
    EXPECT_EQ(s->axleParts[0].travel, 0.8f);
}

// Values out of range are moved to the nearest limit rather than refused. Integer fields drop the
// fraction, so 7.9 becomes 7 and 3.7 becomes 3. DAMPING fills two fields from one number, both cut
// from 20 to 10.
TEST_F(VehicleSetupTest, NumbersAreClampedIntoTheirRanges) {
    VehicleSetup* s = Read(
        "RADIUS 0\nDAMPING 20\nROLLING_CF 0\nENGINEPOWER -5\nBRAKEPOWER 20000\nMAXVELOCITY 150\n"
        "SPRINGRATE\nCOMOFFSET -3\nDAMAGECLASS 7.9\nBIKELEANRATE 3.7\nWHEELLAYERBIT 15\n"
        "LAYERBIT_DAMAGE1 3\nTYREFRICTION_CS -4\nTYREFRICTION_CF 500\nMAXVELOCITY_LAND 30\n"
        "BIKELEANMAX 95\nBIKELEANMAXLEFT 10\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->wheelParams.radius, 0.005f);
    EXPECT_EQ(s->wheelParams.dampingA, 10.0f);
    EXPECT_EQ(s->wheelParams.dampingB, 10.0f);
    EXPECT_EQ(s->desc.rollingResistance, 0.01f);
    EXPECT_EQ(s->desc.enginePower, 0.0f);
    EXPECT_EQ(s->desc.brakePower, 10000.0f);
    EXPECT_EQ(s->desc.topSpeed, 100.0f);
    EXPECT_EQ(s->wheelParams.springRate, 0.01f);  // a missing number reads 0
    EXPECT_EQ(s->comOffset, -1.0f);
    EXPECT_EQ(s->damageClass, 7);
    EXPECT_EQ(s->bikeLeanRate, 3);
    EXPECT_EQ(s->wheelLayerMask, 2);  // bit 15 is ignored
    // A layer is given as a bit number and stored as a mask: 1 << 3 is 8.
    EXPECT_EQ(s->damageLayerMask1, 8);
    EXPECT_EQ(s->wheelParams.frictionCs, -4.0f);
    EXPECT_EQ(s->wheelParams.frictionCf, 100.0f);
    EXPECT_EQ(s->maxVelocityLand, 30.0f);
    // BIKELEANMAX sets both sides, with 95 cut to 80; the later BIKELEANMAXLEFT then replaces the
    // left one alone. The order of the lines in the file therefore matters.
    EXPECT_EQ(s->bikeLeanMaxLeft, 10.0f);
    EXPECT_EQ(s->bikeLeanMaxRight, 80.0f);
}

// 1e39 is above the largest float, about 3.4e38, so it can't be stored as a finite value. A NaN
// would also slip through a clamp built on comparisons, which is why such input has to be turned
// into zero before the limits apply.
TEST_F(VehicleSetupTest, NumbersThatAreNotFiniteReadAsZero) {
    VehicleSetup* s = Read(
        "WHEELBASE 1e39\nWHEELTRACK -1e39\nTYREFRICTION_CS inf\nRADIUS nan\n"
        "WHEELORIENTATION 1e39\nWHEELSTART w\n LOCALPOS nan 1e39 -inf\nWHEELEND\n"
        "EMITTERSTART e\n LOCALPOS 1e39 -1e39 9\nEMITTEREND\n");
    ASSERT_NE(s, nullptr);
    for (float v :
         {s->wheelBase, s->wheelTrack, s->wheelParams.frictionCs, s->wheelOrientation,
          s->desc.wheels[0].position.x, s->desc.wheels[0].position.y, s->desc.wheels[0].position.z})
        EXPECT_TRUE(std::isfinite(v)) << v;
    EXPECT_GE(s->wheelParams.radius, 0.005f);
    EXPECT_LE(s->wheelParams.radius, 10.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(s->wheelParts[0].matrix.m[0][k])) << k;
    // Positions past a byte's range stop at its ends.
    EXPECT_EQ(s->emitters[0].localPos[2], 127);
}

// LOCALPOS x and z are fractions of half the track and half the base: -1 x 1.6 / 2 gives -0.8 and
// 1 x 2.4 / 2 gives 1.2. The height is taken as written. Steering and drive carry over from one
// block to the next, while the axle and shock values belong to their own block.
TEST_F(VehicleSetupTest, WheelBlocksPlaceSteerAndNameTheirWheels) {
    VehicleSetup* s = Read(
        "WHEELTRACK 1.6\nWHEELBASE 2.4\nRADIUS 0.4\nWHEELSPECIAL tyre\n"
        "WHEELSTART a\n LOCALPOS -1 0 1\n STEERING 0.5\n DRIVE 0\n WHEELOFFSET_X 0.1\n"
        " LOCALPOS_AXLE 0 0.2 1\n SHOCK_AXLEPOS 0.4\n AXLE_RADIUS 0.3\nWHEELEND\n"
        "WHEELSTART b\n LOCALPOS 1 0.1 -1\n PFXENABLE 1\nWHEELEND\n"
        "WHEELSTART c\n LOCALPOS 0 0 -1\n WHEELSPECIAL rear\n SHOCKSPECIAL spring\n"
        " FRICTION_CS 3\nWHEELEND\n");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->desc.wheelCount, 3);
    EXPECT_EQ(s->wheelIndex, 3);
    const WheelDesc& a = s->desc.wheels[0];
    EXPECT_FLOAT_EQ(a.position.x, -0.8f);
    EXPECT_FLOAT_EQ(a.position.z, 1.2f);
    EXPECT_EQ(a.steerFactor, 0.5f);
    // Only the in-use bit is left, because DRIVE 0 took the drive bit away.
    EXPECT_EQ(a.flags, kWheelInUse);
    EXPECT_EQ(a.radius, 0.4f);
    const WheelDesc& b = s->desc.wheels[1];
    EXPECT_FLOAT_EQ(b.position.y, 0.1f);
    // The block has no STEERING line: the 0.5 comes from the first block, and its sign flips
    // because z is -1.
    EXPECT_EQ(b.steerFactor, -0.5f);  // behind the middle: negated
    EXPECT_EQ(b.flags, kWheelInUse);  // DRIVE 0 holds for the later wheels
    EXPECT_EQ(s->desc.wheels[2].frictionStatic, 3.0f);
    // WHEELOFFSET_X inside a block whose LOCALPOS x is below 0 is negated.
    EXPECT_FLOAT_EQ(s->wheelParts[0].matrix.m[3][0], -0.1f);
    EXPECT_EQ(s->axleParts[0].matrix.m[3][1], 0.2f);
    EXPECT_EQ(s->shockParts[0].travel, 0.4f);
    // AXLE_RADIUS ends up in the shock part's radius, not in the axle part.
    EXPECT_EQ(s->shockParts[0].radius, 0.3f);
    EXPECT_EQ(s->shockParts[1].travel, 0.6f);
    EXPECT_EQ(s->wheelParts[0].flags, 0);
    // PFXENABLE in the second block reaches from its own part on to the last one, and leaves part
    // 0 as it was.
    EXPECT_EQ(s->wheelParts[1].flags, 1);
    EXPECT_EQ(s->wheelParts[7].flags, 1);
    // Before the first block a name holds for all 8 parts; in the third block
    // it renames parts 3 to 8.
    EXPECT_STREQ(s->wheelParts[0].special, "tyre");
    EXPECT_STREQ(s->wheelParts[1].special, "tyre");
    for (int i = 2; i < 8; ++i) {
        EXPECT_STREQ(s->wheelParts[i].special, "rear") << i;
        EXPECT_STREQ(s->shockParts[i].special, "spring") << i;
    }
    EXPECT_STREQ(s->shockParts[1].special, "");
}

// Each list is given more entries than it holds, and the surplus must be dropped without
// overwriting what is there. The numbers differ per entry to show this: an axle height is its
// block's index, so blocks 8 to 16 would show up if they wrote to the 8 parts.
TEST_F(VehicleSetupTest, TheLimitsOfWheelsPartsEmittersAndShapes) {
    std::string text;
    for (int i = 0; i < 17; ++i)
        text += "WHEELSTART w\n LOCALPOS 1 0 1\n LOCALPOS_AXLE 0 " + std::to_string(i) +
                " 0\n SHOCK_RADIUS 5\nWHEELEND\n";
    for (int i = 0; i < 5; ++i)
        text += "EMITTERSTART e" + std::to_string(i) + "\n ACTIVE 1\nEMITTEREND\n";
    for (int i = 0; i < 5; ++i)
        text += "ADDSHAPE 1 2 3 " + std::to_string(i + 1) + " " + std::to_string(i % 2) + "\n";
    VehicleSetup* s = Read(text);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->desc.wheelCount, 16);  // a 17th block has no slot
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s->axleParts[i].matrix.m[3][1], float(i)) << i;
    EXPECT_EQ(s->emitterCount, 4);
    // The fourth emitter is still e3, so e4 did not replace it.
    EXPECT_EQ(s->emitters[3].nameHash, int32_t(HubNames::NameHash("e3")));
    EXPECT_EQ(s->shapeCount, 4);
    EXPECT_EQ(s->shapes[3].w, 4.0f);
    EXPECT_EQ(s->shapeFlags[0], 0u);
    // The last number of ADDSHAPE selects this flag; i % 2 alternates it, so shape 1 has it and
    // shape 0 does not.
    EXPECT_EQ(s->shapeFlags[1], 0x400000u);
}

// Blocks are packed into bytes. A position is stored in 1/32 steps with the rest cut off: 1.9 x 32
// = 60.8 is kept as 60 and reads back as 1.875. Angles use 256 steps a turn and wrap, so -90
// becomes 192 and 450 becomes 64. Velocities keep whole numbers only, 1.7 becoming 1.
TEST_F(VehicleSetupTest, EmitterBlocksStoreTheirBytes) {
    VehicleSetup* s = Read(
        "EMITTERSTART dust\n LOCALPOS 0.5 -0.25 1.9\n ORIENTATION_XYZ -90 0 450\n"
        " LOCALVEL_XYZ 1.7 0 -2\n EMITRATE_MINMAX 5 40\n VELOCITYLINKED 1\n WATERONLY 1\n"
        " PFXNAME nosuchfx\nEMITTEREND\nEMITTERSTART still\n LOCALVEL_XYZ 0 0 0\nEMITTEREND\n");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->emitterCount, 2);
    const VehicleEmitterDef& e = s->emitters[0];
    EXPECT_EQ(e.localPos[0], 16);
    EXPECT_EQ(e.localPos[1], -8);
    EXPECT_EQ(e.localPos[2], 60);
    EXPECT_FLOAT_EQ(e.LocalPosition().z, 1.875f);
    EXPECT_EQ(e.orientation[0], 192);
    EXPECT_EQ(e.orientation[1], 0);
    EXPECT_EQ(e.orientation[2], 64);
    EXPECT_EQ(e.localVel[0], 1);
    EXPECT_EQ(e.LocalVelocity().z, -2.0f);
    EXPECT_EQ(e.emitRateMin, 5);
    EXPECT_EQ(e.emitRateMax, 40);
    // No line of the file asks for the moving flag: it follows from a velocity that isn't zero,
    // and the second emitter, with 0 0 0, lacks it.
    EXPECT_EQ(e.flags,
              kVehicleEmitterVelocityLinked | kVehicleEmitterWaterOnly | kVehicleEmitterMoving);
    // An effect name that isn't found gives -1 and the emitter is still kept.
    EXPECT_EQ(e.effectIndex, -1);
    EXPECT_EQ(s->emitters[1].flags, 0);
    EXPECT_EQ(s->emitters[1].emitRateMin, 30);
}

// Case is ignored, and an unknown, empty or null word gives 5 instead of an error. An unknown
// keyword in a file is skipped without spoiling the load.
TEST_F(VehicleSetupTest, VehicleTypesByName) {
    struct Case {
        const char* word;
        int32_t type;
    };
    const Case cases[] = {{"CAR", 0},      {"boat", 1},  {"Bike", 2}, {"AMPHIBIOUS", 3},
                          {"aircraft", 4}, {"TRUCK", 5}, {"", 5},     {nullptr, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(VehicleType_FromName(c.word), c.type) << (c.word ? c.word : "null");
    VehicleSetup* s = Read("VEHICLETYPE bOaT\nSOMETHINGELSE 4\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, kVehicleTypeBoat);
}

TEST_F(VehicleSetupTest, TheCacheReadsEachNameOnceAndHolds32) {
    VehicleSetup* first = Read("WHEELBASE 3\n", "Once");
    ASSERT_NE(first, nullptr);
    // Changed on disk: the cached record is returned, the file not read again.
    File("Once", "WHEELBASE 4\n");
    EXPECT_EQ(VehicleSetups_Load("ONCE"), first);
    EXPECT_EQ(first->wheelBase, 3.0f);
    EXPECT_EQ(VehicleSetups_Find("once"), first);
    EXPECT_EQ(VehicleSetups_CacheByName("Once"), first);
    EXPECT_EQ(manager->setupWorlds[0], 0);

    // The second world-info record loading: its set-ups carry index 1.
    WorldInfo worlds[2] = {};
    WorldInfo_Base = worlds;
    // The index is the loading record's distance from the base, here 1. The set-up read earlier
    // keeps its 0.
    WorldInfo_Loading = &worlds[1];
    Levels_Loading = 1;
    for (int i = 1; i < 32; ++i)
        ASSERT_NE(Read("", ("S" + std::to_string(i)).c_str()), nullptr) << i;
    // Cleared before the test goes on, because the pointers lead to a local array.
    WorldInfo_Base = nullptr;
    WorldInfo_Loading = nullptr;
    Levels_Loading = 0;
    EXPECT_EQ(manager->setupCount, 32);
    EXPECT_EQ(manager->setupWorlds[1], 1);
    EXPECT_EQ(manager->setupWorlds[31], 1);
    // Read writes the file first, so the null comes from the full cache and not from a missing
    // file.
    EXPECT_EQ(Read("", "S33"), nullptr);  // a 33rd set-up
    EXPECT_EQ(manager->setupCount, 32);

    VehicleSetups_Clear();
    EXPECT_EQ(manager->setupCount, 0);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(manager->setups[i], nullptr);
        // 255 marks a free slot, since 0 is a valid world index.
        EXPECT_EQ(manager->setupWorlds[i], 255);
    }
    EXPECT_EQ(VehicleSetups_Find("Once"), nullptr);
}

TEST_F(VehicleSetupTest, UnusableNamesMissingFilesAndNoManager) {
    const std::string tooLong(64, 'k');
    const char* const names[] = {"", "..\\..\\game", "a/b", "c:d", tooLong.c_str(), "Missing"};
    for (const char* name : names)
        EXPECT_EQ(VehicleSetups_Load(name), nullptr) << name;
    EXPECT_EQ(VehicleSetups_Load(nullptr), nullptr);
    // A failed load must not use up one of the 32 slots.
    EXPECT_EQ(manager->setupCount, 0);
    // 63 characters is the longest name.
    const std::string longest(63, 'k');
    File(longest, "");
    EXPECT_NE(VehicleSetups_Load(longest.c_str()), nullptr);

    // The file exists, so only the absent manager can make these calls return null.
    Game_VehicleManager = nullptr;
    File("Late", "");
    EXPECT_EQ(VehicleSetups_CacheByName("Late"), nullptr);
    EXPECT_EQ(VehicleSetups_Load("Late"), nullptr);
    // Put back before the count is checked; the 1 is the 63-character name alone, as Late was
    // never cached.
    Game_VehicleManager = manager;
    EXPECT_EQ(manager->setupCount, 1);
}

}  // namespace
