// The damage classes: the program-start table, the class file's blocks
// (clamped class numbers, the true/false words, the masks and their bit
// keywords, a class given twice), a missing file, and the two class tests.
#include "game/vehicles/DamageClasses.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qofpar.h"
#include "game/vehicles/VehicleRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Every test writes its own class file into a temporary folder that serves as the host device's
// root, then loads it through the real file code and reads the table back with DamageClass_Get.
// The class table, file layer and reports are global state, so the fixture resets them around each
// test to keep one test's classes out of the next.
struct DamageClassesTest : ::testing::Test {
    std::string root;

    void SetUp() override {
        QoReportResetForTests();
        DamageClassesResetForTests();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qo-damageclasses-XXXXXX").string();
        // mkdtemp writes the final name into the pattern itself, so root can be copied only after
        // this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/stuff/vehicles");
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    }
    void TearDown() override {
        DamageClassesResetForTests();
        QoFParResetForTests();
        QoFileResetForTests();
        QoReportResetForTests();
        std::error_code ec;
        // The error_code form reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(root, ec);
    }
    bool Load(const std::string& text) {
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the loader opens the file.
        std::ofstream(root + "/stuff/vehicles/damageclasses.txt") << text;
        return DamageClasses_Load();
    }
};

TEST_F(DamageClassesTest, AtProgramStartOnlyTheFlagsOfClassesZeroToSevenAreSet) {
    for (int32_t i = 0; i < kDamageClassCount; ++i) {
        const DamageClass& c = DamageClass_Get(i);
        SCOPED_TRACE(i);
        // Class 8 exists but starts with no flags. A classBit of 0 shows that no block has filled
        // the class yet.
        EXPECT_EQ(c.flags, i < 8 ? 0x0F : 0);
        EXPECT_EQ(c.classBit, 0u);
        EXPECT_EQ(c.damageClassMask, 0);
        EXPECT_EQ(c.minImpactForceVehicle, 0.0f);
    }
}

// A missing file reports false and keeps the table as it was.
TEST_F(DamageClassesTest, AMissingFileKeepsTheTable) {
    ASSERT_TRUE(Load("DAMAGECLASS 2\n RESPAWNCOST 3\nDAMAGECLASSEND\n"));
    std::filesystem::remove(root + "/stuff/vehicles/damageclasses.txt");
    EXPECT_FALSE(DamageClasses_Load());
    EXPECT_EQ(DamageClass_Get(2).respawnCost, 3);
    // Class 2 has bit 1 << 2, which is 4, and still has it after the failed load.
    EXPECT_EQ(DamageClass_Get(2).classBit, 4u);
}

// DAMAGECLASS resets the class to the block defaults and sets its bit;
// its number is clamped into 0..8.
TEST_F(DamageClassesTest, ABlockFillsTheClampedClassWithItsDefaults) {
    // 12 is clamped to 8 and -1 to 0, so these two blocks fill the two ends of the table.
    ASSERT_TRUE(Load("DAMAGECLASS 12\nDAMAGECLASSEND\nDAMAGECLASS -1\nDAMAGECLASSEND\n"));
    for (int32_t i : {8, 0}) {
        const DamageClass& c = DamageClass_Get(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(c.classBit, 1u << i);
        EXPECT_EQ(c.minImpactForceVehicle, 1.5f);
        EXPECT_EQ(c.minImpactForceTerrain, 1.5f);
        EXPECT_EQ(c.minImpactForceArmour, 2.5f);
        EXPECT_EQ(c.minImpactForceKnockout, 0.0f);
        EXPECT_EQ(c.damageClassMask, 255);
        EXPECT_EQ(c.flags, 0x0F);
        EXPECT_EQ(c.knockoutClassMask, 0);
        EXPECT_EQ(c.impactHitPointDamage, 1);
    }
    EXPECT_EQ(DamageClass_Get(5).classBit, 0u);  // untouched
    // Lookup clamps as well: 40 gives the very same entry as 8.
    EXPECT_EQ(&DamageClass_Get(40), &DamageClass_Get(8));
}

TEST_F(DamageClassesTest, TheClassKeywordsSetTheirFields) {
    struct Case {
        const char* lines;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // widens its field to one common type for the comparison.
        uint32_t (*read)(const DamageClass&);
        uint32_t expected;
    };
    const auto flags = [](const DamageClass& c) -> uint32_t { return c.flags; };
    const auto mask = [](const DamageClass& c) -> uint32_t { return c.damageClassMask; };
    const auto knock = [](const DamageClass& c) -> uint32_t { return c.knockoutClassMask; };
    // Words other than true, in any case, clear a flag: "yes" drops bit 0, and "false" with "1"
    // drops two bits, 0x0F to 0x09. Numbers are clamped or cut: a mask of 300 becomes 255, 17.9
    // becomes 17, and a respawn cost of 9 becomes 5. _EXC 3 clears bit 3, 255 - 8 = 247, while
    // _EXC 8 or 9 changes nothing in a mask of eight bits. _INC 2 and then _INC -1, taken as 0,
    // give 4 + 1 = 5.
    const Case cases[] = {
        {"PROJECTILES TRUE", flags, 0x0F},
        {"PROJECTILES yes", flags, 0x0E},
        {"EXPLOSIONS false\nIMPACTDAMAGE_TERRAIN 1", flags, 0x09},
        {"SUPERVEHICLE True\nIMPACTKNOCKOUTPLAYERBLOCK true\nIMPACTCANDESTROYARMOUR true", flags,
         0x7F},
        {"DAMAGECLASSMASK 300", mask, 255},
        {"DAMAGECLASSMASK 300\nDAMAGECLASSMASK_EXC 3", mask, 247},
        {"DAMAGECLASSMASK 300\nDAMAGECLASSMASK_EXC 3\nDAMAGECLASSMASK_EXC 9", mask, 247},
        {"DAMAGECLASSMASK_EXC -4", mask, 254},
        {"DAMAGECLASSMASK 17.9", mask, 17},
        {"IMPACTKNOCKOUTCLASSMASK_INC 2\nIMPACTKNOCKOUTCLASSMASK_INC -1", knock, 5},
        {"IMPACTKNOCKOUTCLASSMASK 255\nIMPACTKNOCKOUTCLASSMASK_EXC 7\n"
         "IMPACTKNOCKOUTCLASSMASK_EXC 8",
         knock, 127},
        {"IMPACTHITPOINTDAMAGE 2.9",
         [](const DamageClass& c) -> uint32_t { return c.impactHitPointDamage; }, 2},
        {"RESPAWNCOST 9", [](const DamageClass& c) -> uint32_t { return c.respawnCost; }, 5},
        {"MINIMPACTFORCE_KNOCKOUT 12",
         [](const DamageClass& c) -> uint32_t {
             // Tenfold, so that a fraction lost or kept would show: 12 is limited to 10.0 and
             // reads as 100.
             return uint32_t(c.minImpactForceKnockout * 10.0f);
         },
         100},
        {"MINIMPACTFORCE_VEHICLE -3\nMINIMPACTFORCE_ARMOUR nan",
         [](const DamageClass& c) -> uint32_t {
             // One sum checks both fields. Untouched block defaults would give 1.5 + 2.5 = 4, so 0
             // shows that the negative number and the nan were both replaced.
             return uint32_t(c.minImpactForceVehicle + c.minImpactForceArmour);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Without this reset a case could pass on values left by the one before it.
        DamageClassesResetForTests();
        ASSERT_TRUE(Load(std::string("DAMAGECLASS 3\n") + c.lines + "\nDAMAGECLASSEND\n"));
        EXPECT_EQ(c.read(DamageClass_Get(3)), c.expected);
    }
}

// A class given twice takes only the second block's values; keywords after
// DAMAGECLASSEND act on no class.
TEST_F(DamageClassesTest, ARepeatedBlockReplacesTheFirst) {
    ASSERT_TRUE(
        Load("DAMAGECLASS 4\n RESPAWNCOST 2\n DAMAGECLASSMASK 7\n SUPERVEHICLE true\n"
             "DAMAGECLASSEND\nRESPAWNCOST 4\n"
             "DAMAGECLASS 4\n IMPACTHITPOINTDAMAGE 3\nDAMAGECLASSEND\n"));
    const DamageClass& c = DamageClass_Get(4);
    EXPECT_EQ(c.respawnCost, 0);
    EXPECT_EQ(c.damageClassMask, 255);
    // The SUPERVEHICLE flag of the first block is gone too, as the second block starts again from
    // the defaults.
    EXPECT_EQ(c.flags, 0x0F);
    EXPECT_EQ(c.impactHitPointDamage, 3);
}

TEST_F(DamageClassesTest, KnockOutNeedsTheVictimsBitAndSuperVehicleReadsTheRecordsClass) {
    ASSERT_TRUE(
        Load("DAMAGECLASS 1\n IMPACTKNOCKOUTCLASSMASK 4\nDAMAGECLASSEND\n"
             "DAMAGECLASS 2\n SUPERVEHICLE TRUE\nDAMAGECLASSEND\n"
             "DAMAGECLASS 8\n IMPACTKNOCKOUTCLASSMASK 255\nDAMAGECLASSEND\n"));
    // The first argument supplies the knockout mask and the second the class bit. Mask 4 meets
    // class 2's bit 4, but not class 1's bit 2, and class 2 has an empty mask. Class 8's bit is
    // 256, which even a full mask of 255 does not contain.
    EXPECT_TRUE(DamageClass_CanKnockOut(DamageClass_Get(1), DamageClass_Get(2)));
    EXPECT_FALSE(DamageClass_CanKnockOut(DamageClass_Get(1), DamageClass_Get(1)));
    EXPECT_FALSE(DamageClass_CanKnockOut(DamageClass_Get(2), DamageClass_Get(2)));
    // Class 8 is in no mask.
    EXPECT_FALSE(DamageClass_CanKnockOut(DamageClass_Get(8), DamageClass_Get(8)));
    VehicleRecord record;
    record.damageClass = 2;
    EXPECT_TRUE(DamageClass_IsSuperVehicle(&record));
    record.damageClass = 1;
    EXPECT_FALSE(DamageClass_IsSuperVehicle(&record));
    // A null record counts as not being a super vehicle.
    EXPECT_FALSE(DamageClass_IsSuperVehicle(nullptr));
}

}  // namespace
