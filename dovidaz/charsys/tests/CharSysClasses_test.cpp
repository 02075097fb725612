#include "dovidaz/charsys/CharSysClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/tests/object_file_writer.h"

namespace {

// The class editor's registry, the framework pool (registry pool) and a
// character-system pool big enough for an object file's two 512 KiB blocks.
class CharSysClassesTest : public SerialiseTest {
protected:
    static constexpr uint32_t kCharSysRegion = 0x180000;
    static constexpr uintptr_t kTables = 0x20000;

    void SetUp() override {
        SerialiseTest::SetUp();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(charSysBlock.get());
        uintptr_t end = cursor + kCharSysRegion;
        ASSERT_TRUE(charSys.CarveRegion(&cursor, &end, kCharSysRegion - 16));
        charSys.Init();
        CharSysModuleResetForTests();
        CharSys_SetMemory(&charSys);
        uintptr_t t = reinterpret_cast<uintptr_t>(tables.get());
        ASSERT_TRUE(g_classEditor.Init(&t, t + kTables, 0));
    }
    void TearDown() override {
        CharSysProjectResetForTests();
        CharSysClassesResetForTests();
        EdClassRegistryResetForTests();
        CharSysModuleResetForTests();
        SerialiseTest::TearDown();
    }

    static EdClassRegistry& registry() { return g_edClassRegistry; }
    static std::vector<std::string> PropertyNames(const EdClassInfo* c) {
        std::vector<std::string> names;
        for (const EdRef* r = c->properties.Head(); r; r = r->Next())
            names.emplace_back(r->name);
        return names;
    }
    // The whole object file the class editor writes now.
    static std::string WriteFile() { return CharSysWriteObjectFile(); }

    uintptr_t Top() {
        uintptr_t cursor = 0, end = 0;
        charSys.LockGetTop(&cursor, &end);
        charSys.UnlockSetTop(cursor);
        return cursor;
    }

    std::unique_ptr<uint8_t[]> charSysBlock{new uint8_t[kCharSysRegion]};
    std::unique_ptr<uint8_t[]> tables{new uint8_t[kTables]};
    MemoryManager charSys{"charsys class tests"};
};

TEST_F(CharSysClassesTest, ClassesRegisterOnceInTheirOrder) {
    CharSys_RegisterClasses(&registry());
    const int32_t count = registry().classCount;
    CharSys_RegisterClasses(&registry());
    EXPECT_EQ(CharSysProjectHelper::Register(&registry()), registry().FindClass("CharSys Project"));
    EXPECT_EQ(registry().classCount, count);

    const char* order[] = {"CharSys Project File", "CharSys Project", "Character Anim Set",
                           "Character Definition"};
    int32_t last = -1;
    for (const char* name : order) {
        const int32_t index = registry().FindClassIndex(name);
        EXPECT_GT(index, last) << name;
        last = index;
        EXPECT_STREQ(registry().ClassAt(index)->categoryPath, "Animation Editor") << name;
    }

    EdClassInfo* project = registry().FindClass("CharSys Project");
    EdClassInfo* file = registry().FindClass("CharSys Project File");
    EXPECT_EQ(project->classInterface, CharSysProjectHelper::Instance());
    EXPECT_EQ(file->classInterface, CharSysProjectFileHelper::Instance());
    EXPECT_EQ(project->flags & 0x40000020u, 0x40000020u);
    EXPECT_EQ(file->flags & 0x40020020u, 0x40020020u);
    EXPECT_EQ(PropertyNames(project), std::vector<std::string>{"Object Attributes"});
    EXPECT_EQ(PropertyNames(file), (std::vector<std::string>{"Object Name", "File", "Type"}));
    ASSERT_NE(project->FindComponentByName("Files"), nullptr);
    EXPECT_EQ(project->FindComponentByName("Files")->componentClass, file);
    EXPECT_EQ(file->ownerClass, project);
    EXPECT_STREQ(file->nameInOwner, "Files");
}

TEST_F(CharSysClassesTest, WithoutTheDataPoolNothingRegisters) {
    CharSysModuleResetForTests();
    EXPECT_EQ(CharSysProjectHelper::Register(&registry()), nullptr);
    EXPECT_EQ(registry().FindClass("CharSys Project"), nullptr);
    CharSys_SetMemory(&charSys);
    EXPECT_NE(CharSysProjectHelper::Register(&registry()), nullptr);  // tried again
}

TEST_F(CharSysClassesTest, TheProjectIsOneObjectMadeOnFirstUse) {
    CharSysProjectHelper::Register(&registry());
    CharSysProjectHelper& helper = *CharSysProjectHelper::Instance();
    EXPECT_EQ(helper.CountObjects(nullptr), 0);
    EXPECT_EQ(helper.NextObject(nullptr, nullptr), nullptr);
    void* project = helper.CreateObject(nullptr, 4, 0x1000, nullptr, nullptr);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project, CharSysProject::Instance());
    EXPECT_EQ(helper.CreateObject(nullptr, 4, 32, nullptr, nullptr), project);
    EXPECT_EQ(helper.CountObjects(nullptr), 1);
    EXPECT_EQ(helper.NextObject(nullptr, nullptr), project);
    EXPECT_EQ(helper.NextObject(project, nullptr), nullptr);

    CharSysProjectFileHelper& files = *CharSysProjectFileHelper::Instance();
    CharSysProjectFileParams params{CharSysProjectFile::kTypeCharDef, nullptr, "hero\\hero.cd"};
    EXPECT_EQ(files.CreateObject(&params, 4, 32, nullptr, nullptr), nullptr);  // no parent
    auto* hero =
        static_cast<CharSysProjectFile*>(files.CreateObject(&params, 4, 32, project, nullptr));
    params = {CharSysProjectFile::kTypeAnimSet, "Walk", "walk.as"};
    auto* walk =
        static_cast<CharSysProjectFile*>(files.CreateObject(&params, 4, 32, project, nullptr));
    ASSERT_TRUE(hero && walk);
    EXPECT_EQ(hero->type, CharSysProjectFile::kTypeCharDef);
    EXPECT_EQ(hero->objectName, nullptr);
    EXPECT_STREQ(hero->file, "hero\\hero.cd");
    EXPECT_STREQ(walk->objectName, "Walk");
    EXPECT_EQ(files.CountObjects(project), 2);
    EXPECT_EQ(files.CountObjects(nullptr), 0);
    EXPECT_EQ(files.NextObject(nullptr, project), hero);
    EXPECT_EQ(files.NextObject(hero, project), walk);
    EXPECT_EQ(files.NextObject(walk, project), nullptr);
    int stranger = 0;
    EXPECT_EQ(files.NextObject(&stranger, project), nullptr);
    EXPECT_EQ(files.GetObjectKind(walk), reinterpret_cast<intptr_t>(project));

    EXPECT_EQ(files.DeleteObject(hero, 0, project, nullptr), 1);
    EXPECT_EQ(files.CountObjects(project), 1);
    EXPECT_EQ(files.NextObject(nullptr, project), walk);
    EXPECT_EQ(files.DeleteObject(walk, 0, nullptr, nullptr), 1);  // found through its project
    EXPECT_EQ(files.CountObjects(project), 0);

    EXPECT_EQ(helper.DeleteObject(&stranger, 0, nullptr, nullptr), 0);
    EXPECT_EQ(helper.DeleteObject(project, 0, nullptr, nullptr), 1);
    EXPECT_EQ(CharSysProject::Instance(), nullptr);
    EXPECT_EQ(helper.CountObjects(nullptr), 0);
}

TEST_F(CharSysClassesTest, AProjectFileReadsBackThroughTheClasses) {
    CharSys_RegisterClasses(&registry());
    CharSysProject* project = CharSysProject::Create(CharSys_GetDataPool());
    ASSERT_NE(project, nullptr);
    project->attributes = CharSysProject::kAttrModified;
    ASSERT_NE(project->AddFile(CharSysProjectFile::kTypeAnimSet, "hero_default", "hero\\set.as"),
              nullptr);
    ASSERT_NE(project->AddFile(CharSysProjectFile::kTypeCharDef, "hero", "hero\\hero.cd"), nullptr);
    const std::string file = WriteFile();
    delete project;
    ASSERT_EQ(CharSysProject::Instance(), nullptr);

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    project = CharSysProject::Instance();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->attributes, CharSysProject::kAttrModified);
    ASSERT_EQ(project->files.GetCount(), 2);
    const CharSysProjectFile* set = project->files.Head()->value;
    const CharSysProjectFile* def = project->files.Tail()->value;
    EXPECT_EQ(set->type, CharSysProjectFile::kTypeAnimSet);
    EXPECT_STREQ(set->objectName, "hero_default");
    EXPECT_STREQ(set->file, "hero\\set.as");
    EXPECT_EQ(set->project, project);
    EXPECT_EQ(def->type, CharSysProjectFile::kTypeCharDef);
    EXPECT_STREQ(def->objectName, "hero");
    EXPECT_STREQ(def->file, "hero\\hero.cd");

    delete project;
    // A second load takes the blocks the first one gave back.
    const uintptr_t top = Top();
    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    EXPECT_EQ(CharSysProject::Instance()->files.GetCount(), 2);
    delete CharSysProject::Instance();
    EXPECT_EQ(Top(), top);
}

TEST_F(CharSysClassesTest, FiltersNameTheirFiles) {
    EXPECT_STREQ(CharSysFileTypeLabel(kCharSysFileBlendShapeAnim), "Blend Shape Anim File");
    EXPECT_STREQ(CharSysFileTypeLabel(kCharSysFileTexture), "Texture File");
    EXPECT_EQ(CharSysFileTypeLabel(5), nullptr);
    EXPECT_EQ(CharSysFileTypeLabel(-1), nullptr);
    char out[1024] = "x";
    CharSys_BuildResourceFilter(out, sizeof out, 9);
    EXPECT_STREQ(out, "");
    CharSys_BuildResourceFilter(out, sizeof out, kCharSysFileModel);
    EXPECT_EQ(std::string(out).rfind("Model File |*", 0), 0u) << out;
    EXPECT_NE(std::strstr(out, "|PSP Model File (*"), nullptr) << out;

    CharSys_BuildPakFilter(out, sizeof out);
    EXPECT_STREQ(out,
                 "Pak File |*_an3_pc.pak;*_an3_ps3.pak;*_an3_360.pak;*_an3_wii.pak;*_bsa.pak;"
                 "*_cbs.pak;*_ran.pak"
                 "|PC AN3 Pak File (*_an3_pc.pak)|*_an3_pc.pak"
                 "|PS3 AN3 Pak File (*_an3_ps3.pak)|*_an3_ps3.pak"
                 "|360 AN3 Pak File (*_an3_360.pak)|*_an3_360.pak"
                 "|WII AN3 Pak File (*_an3_wii.pak)|*_an3_wii.pak"
                 "|BSA Pak File (*_bsa.pak)|*_bsa.pak"
                 "|CBS Pak File (*_cbs.pak)|*_cbs.pak"
                 "|RAN Pak File (*_ran.pak)|*_ran.pak");
    char small[12];
    CharSys_BuildPakFilter(small, sizeof small);
    EXPECT_STREQ(small, "Pak File |*");
    char text[64];
    std::snprintf(text, sizeof text, kCharDefFileFilter, kCharDefFileExtension,
                  kCharDefFileExtension);
    EXPECT_STREQ(text, "Character Definition files (*.cd)|*.cd");
    std::snprintf(text, sizeof text, kCharAnimSetFileFilter, kCharAnimSetFileExtension,
                  kCharAnimSetFileExtension);
    EXPECT_STREQ(text, "Character Animation Set files (*.as)|*.as");
}

}  // namespace
