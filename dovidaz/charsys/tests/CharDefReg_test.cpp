// The "Character Definition" class as the animation editor registers it,
// the project-file names of the project load and file adding, and the two
// registration sequences.
#include "dovidaz/charsys/CharSysClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"

namespace {

// Fixture for checks on the global class registry. The serialise fixture comes up before the
// character system and goes down after it, so the pools are released while the base is still
// standing.
class CharDefClassTest : public CharSysPoolsTest<SerialiseTest> {
protected:
    CharDefClassTest() : CharSysPoolsTest("chardef class tests") {}
    void SetUp() override {
        SerialiseTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x180000));
    }
    void TearDown() override {
        ResetCharSys();
        SerialiseTest::TearDown();
    }
    static EdClassRegistry& registry() { return g_edClassRegistry; }

    // "type|name|size|flags" of each property.
    static std::vector<std::string> Rows(const EdClassInfo* c) {
        // A property is labelled by its value type, or by the class it refers to when it has no
        // type, or by "?" when it has neither. The class-typed marker is masked out of the flags,
        // so expected rows leave it out: a reference to "CharSys Project File" reads 50000000.
        // Flags are always eight hex digits.
        std::vector<std::string> rows;
        for (EdRef* r = c->properties.Head(); r; r = r->Next()) {
            const EdType* t = r->GetType();
            const EdClassInfo* k = r->ReferencedClass();
            char line[160];
            std::snprintf(line, sizeof line, "%s|%s|%d|%08x",
                          t   ? t->name
                          : k ? k->name
                              : "?",
                          r->name, r->count, r->flags & ~kEdRefClassTyped);
            rows.emplace_back(line);
        }
        return rows;
    }
};

TEST_F(CharDefClassTest, TheClassIsBuiltOnceWithItsTable) {
    EdClassInfo* record = CharDef_RegisterClass(&registry());
    ASSERT_NE(record, nullptr);
    // Taken after the first registration, so any growth seen below can only come from the two
    // repeated calls.
    const int32_t classes = registry().classCount;
    EXPECT_EQ(CharDef_RegisterClass(&registry()), record);
    EXPECT_EQ(CharDefHelper::Register(&registry()), record);
    EXPECT_EQ(registry().classCount, classes);

    EXPECT_STREQ(record->name, "Character Definition");
    EXPECT_STREQ(record->categoryPath, "Animation Editor");
    EXPECT_EQ(record->classInterface, CharDefHelper::Instance());
    // Only the low 16 bits are compared here, while the params class further down has its whole
    // flag word checked.
    EXPECT_EQ(record->flags & 0xFFFFu, 0x20u);
    // "Vec3" is the type "QoVec" names.
    EXPECT_EQ(Rows(record), (std::vector<std::string>{
                                "Int|Object Attributes|0|20000001",
                                "String|Name|64|40010002",
                                "CharSys Project File|Project File|0|50000000",
                                "String|Model File|64|40010000",
                                "Vec3|TBR Scale|0|20000000",
                                "Terrain Params|Terrain Params|0|20000000",
                                "Int|Default Layers|0|00000000",
                                "ClassObject|App Data|0|00000000",
                            }));
    // Collected in list order and compared as a vector, so a reordered child fails just as a
    // missing one does.
    std::vector<std::string> children;
    for (const EdComponentNode* n = record->components.Head(); n; n = n->Next())
        children.emplace_back(n->name);
    EXPECT_EQ(children,
              (std::vector<std::string>{"Animation Sets", "Material Mapping", "Attachment"}));

    const EdClassInfo* params = record->paramsClass;
    ASSERT_NE(params, nullptr);
    EXPECT_STREQ(params->name, "Character Definition Params");
    EXPECT_EQ(params->flags, 0x50020020u);
    EXPECT_EQ(Rows(params), (std::vector<std::string>{"String|Model File|64|40000000",
                                                      "Char|Auto Add Anims?|0|00000000"}));
    // Addresses are compared, not contents: the class record has to point at the params inside the
    // singleton helper, not at a copy.
    EXPECT_EQ(record->paramsRecord, &CharDefHelper::Instance()->params);

    char filter[64];
    // The format takes the extension twice, once for the visible label and once for the pattern
    // after the bar.
    std::snprintf(filter, sizeof filter, kCharDefFileFilter, kCharDefFileExtension,
                  kCharDefFileExtension);
    EXPECT_STREQ(filter, "Character Definition files (*.cd)|*.cd");
    EXPECT_STREQ(CharSysFileTypeLabel(kCharSysFileModel), "Model File");
    EXPECT_EQ(kCharSysFileModel, 2);
}

// Both sequences register the seven classes in the animation editor's
// order, each once.
TEST_F(CharDefClassTest, TheRegistrationSequencesKeepTheirOrder) {
    const char* const order[] = {"CharSys Project",
                                 "Character Anim Set",
                                 "Character Definition",
                                 "Animation Trigger Layers Data",
                                 "Animation Trigger SFX Data",
                                 "Animation Trigger VFX Data",
                                 "Animation Trigger PTL Data"};
    // Pass 0 registers on the pool the fixture has already set up. Pass 1 hands the pool to the
    // set-up form, which has to install it itself.
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 0)
            CharSys_RegisterAnimEditorClasses(&registry());
        else
            CharSys_SetUpAnimEditorClasses(&registry(), &charSys);
        EXPECT_EQ(CharSys_GetDataPool(), &charSys);
        // Starting at -1 lets the first class sit at index 0. Only rising indices are required, so
        // other classes may lie between the seven.
        int32_t last = -1;
        for (const char* name : order) {
            const int32_t index = registry().FindClassIndex(name);
            EXPECT_GT(index, last) << name;
            last = index;
        }
        // After either sequence, running the plain registration again must add no class.
        const int32_t count = registry().classCount;
        CharSys_RegisterAnimEditorClasses(&registry());
        EXPECT_EQ(registry().classCount, count);
        if (pass == 0) {
            // Rebuilds the character system so that pass 1 does not run on what pass 0 left
            // behind.
            ResetCharSys();
            ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x180000));
            CharSysModuleResetForTests();  // the set-up form gives the memory
        }
    }
    // Without a registry nothing happens.
    CharSys_RegisterAnimEditorClasses(nullptr);
}

// One function under both names.
TEST(CharDefClassNames, TheProjectFunctionsHaveTwoNames) {
    // Comparing addresses is stricter than comparing results: a wrapper that merely forwards the
    // call would fail.
    EXPECT_EQ(&CharSysProject_LoadFile, &CharSys_LoadProject);
    EXPECT_EQ(&CharSysProject_AddFile, &CharSys_AddProjectFile);
}

// Lives outside the fixture because the error hook is a lambda without captures, which cannot
// reach a fixture member.
std::vector<std::string> g_charDefClassErrors;

// Files on disk through the character system's own classes.
class CharDefFileTest : public CharSysPoolsTest<FileLayerTest> {
protected:
    CharDefFileTest() : CharSysPoolsTest("chardef file tests", "chardef file tests: framework") {}
    void SetUp() override {
        FileLayerTest::SetUp();
        // The wrapper makes a fatal failure inside the helper end this set-up too. Without it, the
        // character system would be set up on a broken framework.
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x80000, 32));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x400000));
        CharSys_RegisterAnimEditorClasses(&g_edClassRegistry);
        // Emptied just before the hook goes in, so a test sees neither an earlier test's lines nor
        // its own set-up's.
        g_charDefClassErrors.clear();
        QoSetErrorHook([](const char* line) { g_charDefClassErrors.emplace_back(line); });
    }
    void TearDown() override {
        // Unhooked first, so nothing reported during the tear-down is collected.
        QoSetErrorHook(nullptr);
        CharSysProjectResetForTests();
        ResetCharSysAndFramework();
        FileLayerTest::TearDown();
    }
    // The object file of one definition named so.
    static std::string DefFile(const char* name) {
        auto* def = static_cast<CharDef*>(
            CharDefHelper::Instance()->CreateObject(nullptr, 4, 0, nullptr, nullptr));
        // An empty string reports the failure to the caller, which can test for it before using
        // the file.
        if (!def)
            return {};
        def->name = CharSysStrDup(name);
        // The writer takes no argument and saves what currently exists, so the definition must
        // still be alive here. It is deleted afterwards, leaving only the returned bytes, so later
        // counts of definitions cover loaded ones only.
        std::string file = CharSysWriteObjectFile();
        CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr);
        return file;
    }
};

// An extension in capitals is still a definition; a file that loads
// nothing leaves no record and is no character file.
TEST_F(CharDefFileTest, CharacterFilesAreAddedByExtension) {
    const std::string hero = DefFile("Hero");
    ASSERT_FALSE(hero.empty());
    put("HERO.CD", hero);
    put("empty.cd", "");
    // More than a query: asking also loads the file and adds it to the project, as the checks
    // below show.
    EXPECT_TRUE(CharSysProject_IsCharFile("HERO.CD"));
    CharSysProject* project = CharSysProject::Instance();
    ASSERT_NE(project, nullptr);
    EXPECT_STREQ(project->name, "NewProject");
    ASSERT_EQ(project->files.GetCount(), 1);
    const CharSysProjectFile* record = project->files.Head()->value;
    EXPECT_EQ(record->type, CharSysProjectFile::kTypeCharDef);
    // The record takes the name stored inside the definition, not the file name "HERO.CD".
    EXPECT_STREQ(record->objectName, "Hero");

    EXPECT_FALSE(CharSysProject_IsCharFile("empty.cd"));
    EXPECT_FALSE(CharSysProject_IsCharFile("missing.as"));
    EXPECT_FALSE(CharSysProject_IsCharFile("hero.txt"));
    EXPECT_EQ(CharSysProject_AddFile(nullptr), nullptr);
    // The failed attempts and the null name left the project with its one record.
    EXPECT_EQ(project->files.GetCount(), 1);
    EXPECT_EQ(g_charDefList.GetCount(), 1);
}

// A project file above 512 KiB is refused with an error rather than read
// cut short: the project is a new, empty one under the file's name.
TEST_F(CharDefFileTest, AnOversizeProjectFileIsRefused) {
    const std::string hero = DefFile("Hero");
    put("hero.cd", hero);
    CharSysProject* made = CharSysProject::Create(CharSys_GetDataPool());
    ASSERT_NE(made, nullptr);
    made->AddFile(CharSysProjectFile::kTypeCharDef, "Hero", "hero.cd");
    std::string file = CharSysWriteObjectFile();
    // Deleted once its bytes are saved, so the project seen after the load can only have come from
    // the file.
    delete made;
    put("fits.apj", file);
    // Pads the same contents with zeros to 524,289 bytes, one more than 512 * 1024 = 524,288, so
    // size is what sets this file apart from the one that fits.
    file.resize(0x80001, '\0');
    put("big.apj", file);

    // The control case: the unpadded contents load with their one record and no error.
    CharSysProject_LoadFile("fits.apj");
    ASSERT_NE(CharSysProject::Instance(), nullptr);
    EXPECT_EQ(CharSysProject::Instance()->files.GetCount(), 1);
    EXPECT_TRUE(g_charDefClassErrors.empty());

    CharSysProject_LoadFile("big.apj");
    CharSysProject* project = CharSysProject::Instance();
    ASSERT_NE(project, nullptr);
    // The record from the first load must be gone too, since the refused load still replaces the
    // current project.
    EXPECT_EQ(project->files.GetCount(), 0);
    EXPECT_STREQ(project->name, "big.apj");
    // The list was empty after the first load, so this single line belongs to the refusal.
    EXPECT_EQ(g_charDefClassErrors.size(), 1u);
    EXPECT_EQ(g_charDefList.GetCount(), 0);
}

}  // namespace
