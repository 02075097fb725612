/*
 * Checks how object files become objects, from a byte buffer, from disk and through a project's
 * records. The fixture gives the character system its own pool, counts reported errors through a
 * hook, and writes files holding whatever objects the registered classes have at that moment. The
 * earlier tests load such files whole, oversized, cut and corrupted, without a test class
 * registered. The last one registers a class whose CreateObject finds the load context in its
 * arguments and notes the new object there, which is how a record's load can hand that object
 * back.
 */
#include "dovidaz/charsys/CharSysObjectFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/record_list_interface.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"

namespace {

// A global because the error hook is a lambda without captures; SetUp zeroes it before each test.
int g_charSysObjectFileErrors = 0;

struct CharSysObjectFileTest_Set {
    void* parent;
    int32_t value;
};

// Anim sets of the test: top-level ones note themselves in the load context.
class CharSysObjectFileTest_Sets : public RecordListInterface<CharSysObjectFileTest_Set> {
public:
    // The record starts with value 0 and is listed before it is noted, so records.back() is the
    // very pointer the load result is later compared with.
    void* CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs* args) override {
        records.push_back(new CharSysObjectFileTest_Set{parent, 0});
        // The context is there only while an object file is loading; an object created otherwise
        // is still made, but nothing is noted.
        if (CharSysLoadContext* context = CharSys_GetLoadContext(args)) {
            seenFile = context->file;
            // An object with a parent is kept but not noted, so this class reports top-level
            // objects only.
            if (!parent)
                context->Note(classInfo, records.back(), parent);
        }
        return records.back();
    }
    // The record whose load last created an object here; it shows that the context names the right
    // project file.
    CharSysProjectFile* seenFile = nullptr;
};

// A registry with the built-in types, pools big enough for two 512 KiB
// blocks, and files rooted in a folder of their own.
class CharSysObjectFileTest : public CharSysPoolsTest<FileLayerTest> {
protected:
    CharSysObjectFileTest() : CharSysPoolsTest("charsys object file tests") {}

    void SetUp() override {
        FileLayerTest::SetUp();
        g_charSysObjectFileErrors = 0;
        QoSetErrorHook([](const char*) { ++g_charSysObjectFileErrors; });
        QoSetWarningHook([](const char*) {});
        // 0x180000 is 1.5 MiB: two blocks of 512 KiB take 1 MiB and leave the rest for small
        // allocations.
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x180000));
    }
    void TearDown() override {
        // The registry and module are reset while the hooks are still set, so a message raised by
        // the resets reaches the test's hooks.
        EdClassRegistryResetForTests();
        CharSysModuleResetForTests();
        QoSetErrorHook(nullptr);
        QoSetWarningHook(nullptr);
        FileLayerTest::TearDown();
    }

    // A whole object file as the class editor writes it (no objects here).
    static std::string ValidFile() { return CharSysWriteObjectFile(8192); }
};

TEST_F(CharSysObjectFileTest, EmptyOrMissingInputIsRefused) {
    const char byte = 0;
    EXPECT_FALSE(CharSys_LoadObjectFile(&byte, 0, nullptr, nullptr));
    EXPECT_FALSE(CharSys_LoadObjectFile(nullptr, 10, nullptr, nullptr));
    EXPECT_FALSE(CharSys_LoadObjectFileFromDisk("missing.cd", nullptr, nullptr));
    put("empty.cd", "");
    EXPECT_FALSE(CharSys_LoadObjectFileFromDisk("empty.cd", nullptr, nullptr));
    // A pool that cannot give the 512 KiB block.
    MemoryManager small;
    // A manager over 4 KiB in all, passed explicitly as the pool. The file is valid, so the
    // refusal can only come from the failed allocation.
    std::unique_ptr<uint8_t[]> room(new uint8_t[0x1000]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(room.get());
    uintptr_t end = cursor + 0x1000;
    ASSERT_TRUE(small.CarveRegion(&cursor, &end, 0x1000 - 16));
    small.Init();
    const std::string file = ValidFile();
    EXPECT_FALSE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, &small));
}

TEST_F(CharSysObjectFileTest, AFileLoadsFromMemoryAndDiskAndLeavesNothingBehind) {
    const std::string file = ValidFile();
    ASSERT_FALSE(file.empty());
    put("set.as", file);
    EXPECT_TRUE(CharSys_LoadObjectFileFromDisk("set.as", nullptr, nullptr));
    // Taken after one load has already run, so that growth caused by the first use of the pool is
    // not mistaken for a leak.
    const uintptr_t top = Top();
    EXPECT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    EXPECT_TRUE(CharSys_LoadObjectFileFromDisk("set.as", nullptr, nullptr));
    EXPECT_EQ(Top(), top);  // the blocks went back and were taken again
    EXPECT_EQ(g_charSysObjectFileErrors, 0);
}

TEST_F(CharSysObjectFileTest, AFileOver512KiBIsRefusedNotCut) {
    std::string big = ValidFile();
    // Zero bytes after the valid data bring the file to exactly kCharSysObjectFileMax; the limit
    // is inclusive and the padding does not disturb the load.
    const std::string exact = big + std::string(size_t(kCharSysObjectFileMax) - big.size(), '\0');
    put("exact.cd", exact);
    EXPECT_TRUE(CharSys_LoadObjectFileFromDisk("exact.cd", nullptr, nullptr));
    EXPECT_EQ(g_charSysObjectFileErrors, 0);
    // One byte past the limit makes the load fail with exactly one reported error, instead of
    // loading the first 512 KiB.
    put("big.cd", exact + "x");
    EXPECT_FALSE(CharSys_LoadObjectFileFromDisk("big.cd", nullptr, nullptr));
    EXPECT_EQ(g_charSysObjectFileErrors, 1);
}

TEST_F(CharSysObjectFileTest, DamagedFilesGiveNoCrash) {
    const std::string file = ValidFile();
    // Every cut of a valid file, and bytes that are no stream at all.
    for (size_t cut = 1; cut < file.size(); ++cut)
        CharSys_LoadObjectFile(file.data(), int32_t(cut), nullptr, nullptr);
    // Multiplying the index by a large odd constant scatters the bits, which gives the same noise
    // on every run.
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    // True although no object can come of it: the result tells that the buffer was taken in, not
    // that its content made sense. Callers that need an object must look at what was noted in the
    // context.
    EXPECT_TRUE(CharSys_LoadObjectFile(noise.data(), int32_t(noise.size()), nullptr, nullptr));
    // Inverting every third byte leaves parts of the stream intact, so the reader gets further
    // than it does with noise. Only survival counts, so the result is ignored.
    std::string flipped = file;
    for (size_t i = 0; i < flipped.size(); i += 3)
        flipped[i] = char(~flipped[i]);
    CharSys_LoadObjectFile(flipped.data(), int32_t(flipped.size()), nullptr, nullptr);
}

TEST_F(CharSysObjectFileTest, AProjectFileLoadsItsObjectsFromDiskOrMemory) {
    CharSysObjectFileTest_Sets sets;
    EdClassInfo* setClass =
        g_edClassRegistry.RegisterClass("Character Anim Set", &sets, 0, nullptr, nullptr);
    ASSERT_NE(setClass, nullptr);
    // The class must be registered and hold this record before ValidFile runs, since the writer
    // saves what the classes hold. Clearing the list afterwards means that any record seen later
    // was made by a load.
    sets.records.push_back(new CharSysObjectFileTest_Set{nullptr, 7});
    const std::string file = ValidFile();
    sets.Clear();
    mk("chars");
    put("chars/walk.as", file);

    CharSysProject* project = CharSysProject::Create(&charSys);
    ASSERT_NE(project, nullptr);
    // The record's file is relative to the folder in the project's name: "chars\game.apj" and
    // "walk.as" lead to chars/walk.as, where the file was put.
    project->SetName("chars\\game.apj");
    CharSysProjectFile* walk =
        project->AddFile(CharSysProjectFile::kTypeAnimSet, "Walk", "walk.as");
    CharSysProjectFile* gone =
        project->AddFile(CharSysProjectFile::kTypeAnimSet, "Gone", "gone.as");
    ASSERT_TRUE(walk && gone);

    const CharSysLoadResult fromDisk = walk->LoadObjects(nullptr);
    ASSERT_EQ(sets.records.size(), 1u);
    EXPECT_EQ(fromDisk.classInfo, setClass);
    EXPECT_EQ(fromDisk.object, sets.records[0]);
    EXPECT_EQ(fromDisk.parent, nullptr);
    EXPECT_EQ(sets.seenFile, walk);

    // This record's own file does not exist on disk, so a second object can only come from the
    // bytes passed in, while the context still names this record.
    const CharSysLoadResult fromMemory =
        gone->LoadObjectsFromMemory(file.data(), int32_t(file.size()), nullptr);
    ASSERT_EQ(sets.records.size(), 2u);
    EXPECT_EQ(fromMemory.object, sets.records[1]);
    EXPECT_EQ(sets.seenFile, gone);

    // Missing file, no bytes, damaged bytes: three nulls, and no context
    // outside a load.
    for (const CharSysLoadResult& r :
         {gone->LoadObjects(nullptr), gone->LoadObjectsFromMemory(nullptr, 0, nullptr),
          gone->LoadObjectsFromMemory(file.data(), 12, nullptr)})
        EXPECT_TRUE(!r.classInfo && !r.object && !r.parent);
    // Ordinary creation arguments carry no load context, and asking them for one must give null
    // rather than a misread pointer.
    ObjectCreateArgs plain{1, -1};
    EXPECT_EQ(CharSys_GetLoadContext(&plain), nullptr);
    delete project;
    EXPECT_EQ(CharSysProject::Instance(), nullptr);
}

}  // namespace
