/*
 * Drives the character-system classes through the class editor's registry and their singleton
 * helpers, checking registration, parent and child links, iteration, property values and deletion.
 * Several tests make a round trip: they register the classes, build objects through the helpers,
 * write them to a string, delete them, load the string and compare what comes back. Projects, sets
 * and definitions are reached through global state, so the originals must be gone before a load or
 * the checks could find them instead of the loaded ones. Pointers taken before the deletion are
 * dead and are fetched again afterwards.
 */
#include "dovidaz/charsys/CharSysClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysRefs.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"

namespace {

// The class editor's registry, the framework pool (registry pool) and a
// character-system pool big enough for an object file's two 512 KiB blocks.
class CharSysClassesTest : public CharSysPoolsTest<SerialiseTest> {
protected:
    CharSysClassesTest() : CharSysPoolsTest("charsys class tests") {}

    // The base fixture comes up first and goes down last. 0x180000 bytes is 1.5 MiB, which leaves
    // 512 KiB for objects beside the two file blocks. The macro is needed because an ASSERT
    // failing inside a helper returns from that helper alone.
    void SetUp() override {
        SerialiseTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x180000));
    }
    void TearDown() override {
        ResetCharSys();
        SerialiseTest::TearDown();
    }

    static EdClassRegistry& registry() { return g_edClassRegistry; }
    // Walks the class's property list from its head, so comparing the result with a vector checks
    // the order of the properties as well as their names.
    static std::vector<std::string> PropertyNames(const EdClassInfo* c) {
        std::vector<std::string> names;
        for (const EdRef* r = c->properties.Head(); r; r = r->Next())
            names.emplace_back(r->name);
        return names;
    }
    // The whole object file the class editor writes now.
    static std::string WriteFile() { return CharSysWriteObjectFile(); }
};

TEST_F(CharSysClassesTest, ClassesRegisterOnceInTheirOrder) {
    CharSys_RegisterClasses(&registry());
    // Taken after the first registration; neither the second full pass nor the direct Register
    // call may raise it.
    const int32_t count = registry().classCount;
    CharSys_RegisterClasses(&registry());
    EXPECT_EQ(CharSysProjectHelper::Register(&registry()), registry().FindClass("CharSys Project"));
    EXPECT_EQ(registry().classCount, count);

    const char* order[] = {"CharSys Project File", "CharSys Project", "Character Anim Set",
                           "Character Definition"};
    // With -1 as the start, the first class may sit at index 0, and each later name must have a
    // higher index than the one before. The project's file class is expected ahead of the project
    // class that owns it.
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
    // Masking first means the named bits must be set while other flags are left open.
    EXPECT_EQ(project->flags & 0x40000020u, 0x40000020u);
    EXPECT_EQ(file->flags & 0x40020020u, 0x40020020u);
    EXPECT_EQ(PropertyNames(project), std::vector<std::string>{"Object Attributes"});
    EXPECT_EQ(PropertyNames(file), (std::vector<std::string>{"Object Name", "File", "Type"}));
    ASSERT_NE(project->FindComponentByName("Files"), nullptr);
    // The link is checked from both ends: the project's component points to the file class, and
    // the file class names its owner and the component it fills.
    EXPECT_EQ(project->FindComponentByName("Files")->componentClass, file);
    EXPECT_EQ(file->ownerClass, project);
    EXPECT_STREQ(file->nameInOwner, "Files");
}

TEST_F(CharSysClassesTest, WithoutTheDataPoolNothingRegisters) {
    // Takes the data pool away again, so that Register has nothing to work with and must leave the
    // registry without the class.
    CharSysModuleResetForTests();
    EXPECT_EQ(CharSysProjectHelper::Register(&registry()), nullptr);
    EXPECT_EQ(registry().FindClass("CharSys Project"), nullptr);
    // Giving the pool back is enough for the next call to succeed, so the earlier failure must not
    // be remembered.
    CharSys_SetMemory(&charSys);
    EXPECT_NE(CharSysProjectHelper::Register(&registry()), nullptr);  // tried again
}

TEST_F(CharSysClassesTest, TheProjectIsOneObjectMadeOnFirstUse) {
    CharSysProjectHelper::Register(&registry());
    CharSysProjectHelper& helper = *CharSysProjectHelper::Instance();
    // Asking for the count or the first object must not create the project; that is left to
    // CreateObject.
    EXPECT_EQ(helper.CountObjects(nullptr), 0);
    EXPECT_EQ(helper.NextObject(nullptr, nullptr), nullptr);
    void* project = helper.CreateObject(nullptr, 4, 0x1000, nullptr, nullptr);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project, CharSysProject::Instance());
    // A second create with other arguments gives the existing project back, and the count below
    // stays 1.
    EXPECT_EQ(helper.CreateObject(nullptr, 4, 32, nullptr, nullptr), project);
    EXPECT_EQ(helper.CountObjects(nullptr), 1);
    EXPECT_EQ(helper.NextObject(nullptr, nullptr), project);
    // Iteration starts from null and ends with null after the last object, which here is also the
    // first.
    EXPECT_EQ(helper.NextObject(project, nullptr), nullptr);

    CharSysProjectFileHelper& files = *CharSysProjectFileHelper::Instance();
    // The parameters are type, object name and file. The null name must stay null on the new
    // record and not be made up from the file name.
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
    // File records are counted under a parent project; with a null parent the count is 0, even
    // though two records exist.
    EXPECT_EQ(files.CountObjects(project), 2);
    EXPECT_EQ(files.CountObjects(nullptr), 0);
    EXPECT_EQ(files.NextObject(nullptr, project), hero);
    EXPECT_EQ(files.NextObject(hero, project), walk);
    EXPECT_EQ(files.NextObject(walk, project), nullptr);
    // The address of an object that is not in the list must end the iteration, not start it over.
    int stranger = 0;
    EXPECT_EQ(files.NextObject(&stranger, project), nullptr);
    // For a child object the kind is its parent's address as an integer; the entry, reference and
    // attachment helpers are checked for the same rule further down.
    EXPECT_EQ(files.GetObjectKind(walk), reinterpret_cast<intptr_t>(project));

    EXPECT_EQ(files.DeleteObject(hero, 0, project, nullptr), 1);
    EXPECT_EQ(files.CountObjects(project), 1);
    EXPECT_EQ(files.NextObject(nullptr, project), walk);
    EXPECT_EQ(files.DeleteObject(walk, 0, nullptr, nullptr), 1);  // found through its project
    EXPECT_EQ(files.CountObjects(project), 0);

    // An address other than the project's is refused with 0 and the project stays alive, as the
    // next call, which deletes it, shows.
    EXPECT_EQ(helper.DeleteObject(&stranger, 0, nullptr, nullptr), 0);
    EXPECT_EQ(helper.DeleteObject(project, 0, nullptr, nullptr), 1);
    EXPECT_EQ(CharSysProject::Instance(), nullptr);
    EXPECT_EQ(helper.CountObjects(nullptr), 0);
}

TEST_F(CharSysClassesTest, AProjectFileReadsBackThroughTheClasses) {
    CharSys_RegisterClasses(&registry());
    CharSysProject* project = CharSysProject::Create(CharSys_GetDataPool());
    ASSERT_NE(project, nullptr);
    // Set by hand so that the loaded project has a value to show that attributes are stored in the
    // file.
    project->attributes = CharSysProject::kAttrModified;
    ASSERT_NE(project->AddFile(CharSysProjectFile::kTypeAnimSet, "hero_default", "hero\\set.as"),
              nullptr);
    ASSERT_NE(project->AddFile(CharSysProjectFile::kTypeCharDef, "hero", "hero\\hero.cd"), nullptr);
    const std::string file = WriteFile();
    // There is one project at a time, so the old one has to go first; the assert below then proves
    // that whatever Instance gives later came from the load.
    delete project;
    ASSERT_EQ(CharSysProject::Instance(), nullptr);

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    project = CharSysProject::Instance();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->attributes, CharSysProject::kAttrModified);
    ASSERT_EQ(project->files.GetCount(), 2);
    // The set was added first and the definition second, so head and tail also check that loading
    // keeps the order.
    const CharSysProjectFile* set = project->files.Head()->value;
    const CharSysProjectFile* def = project->files.Tail()->value;
    EXPECT_EQ(set->type, CharSysProjectFile::kTypeAnimSet);
    EXPECT_STREQ(set->objectName, "hero_default");
    EXPECT_STREQ(set->file, "hero\\set.as");
    // The back pointer must lead to the newly loaded project, not to the address of the deleted
    // one.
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
    // Loading and then deleting must leave the top of the pool where it was, so repeated loads do
    // not use the pool up.
    EXPECT_EQ(Top(), top);
}

TEST_F(CharSysClassesTest, FiltersNameTheirFiles) {
    EXPECT_STREQ(CharSysFileTypeLabel(kCharSysFileBlendShapeAnim), "Blend Shape Anim File");
    EXPECT_STREQ(CharSysFileTypeLabel(kCharSysFileTexture), "Texture File");
    // Types without a label give null and not an empty text, so a caller has to check before
    // printing.
    EXPECT_EQ(CharSysFileTypeLabel(5), nullptr);
    EXPECT_EQ(CharSysFileTypeLabel(-1), nullptr);
    // The buffer starts as "x" so that the empty result for type 9 shows the terminator was
    // written and the buffer was not just left alone.
    char out[1024] = "x";
    CharSys_BuildResourceFilter(out, sizeof out, 9);
    EXPECT_STREQ(out, "");
    CharSys_BuildResourceFilter(out, sizeof out, kCharSysFileModel);
    // rfind with position 0 tests for a prefix: it gives 0 if the text begins with the words and
    // npos otherwise.
    EXPECT_EQ(std::string(out).rfind("Model File |*", 0), 0u) << out;
    EXPECT_NE(std::strstr(out, "|PSP Model File (*"), nullptr) << out;

    CharSys_BuildPakFilter(out, sizeof out);
    // The first pair joins the seven patterns with semicolons, so one choice shows every kind of
    // pak; after it comes one pair of label and pattern for each kind.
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
    // "Pak File |*" is 11 characters, which with the terminator fills the 12 bytes exactly: a
    // short buffer gets a cut but terminated text.
    char small[12];
    CharSys_BuildPakFilter(small, sizeof small);
    EXPECT_STREQ(small, "Pak File |*");
    char text[64];
    // The filter constant is a format that takes the extension twice, once for the label and once
    // for the pattern, so "cd" gives "(*.cd)|*.cd".
    std::snprintf(text, sizeof text, kCharDefFileFilter, kCharDefFileExtension,
                  kCharDefFileExtension);
    EXPECT_STREQ(text, "Character Definition files (*.cd)|*.cd");
    std::snprintf(text, sizeof text, kCharAnimSetFileFilter, kCharAnimSetFileExtension,
                  kCharAnimSetFileExtension);
    EXPECT_STREQ(text, "Character Animation Set files (*.as)|*.as");
}

TEST_F(CharSysClassesTest, ReferencedClassesRegisterOnDemandAndOnce) {
    // The reference class first: it brings the set, its entries and theirs.
    EdClassInfo* refs = CharAnimSetRefHelper::Register(&registry());
    ASSERT_NE(refs, nullptr);
    // Counted after the reference class has brought in what it needs; the full registration below
    // may add only the classes still absent.
    const int32_t count = registry().classCount;
    CharSys_RegisterClasses(&registry());
    EXPECT_EQ(CharAnimSetRefHelper::Register(&registry()), refs);
    EXPECT_EQ(CharAnimSetHelper::Register(&registry()), registry().FindClass("Character Anim Set"));
    // The project, the definitions and their parameters, the material
    // mappings, the attachments and theirs, and the seven trigger payload and
    // conditions classes.
    EXPECT_EQ(registry().classCount, count + 6 + 7);
    for (const char* name :
         {"Character Anim Set", "Character Anim Entry", "Character Attachment Anim",
          "Character Material Mapping", "Terrain Params", "Character Anim Set Reference Params",
          "Character Anim Set Params", "Character Anim Entry Params"}) {
        // Counts by name over the whole registry, because FindClass gives back one class and would
        // hide a duplicate.
        int32_t seen = 0;
        for (int32_t i = 0; i < registry().classCount; ++i)
            seen += std::strcmp(registry().ClassAt(i)->name, name) == 0;
        EXPECT_EQ(seen, 1) << name;
    }
    EdClassInfo* set = registry().FindClass("Character Anim Set");
    EdClassInfo* entry = registry().FindClass("Character Anim Entry");
    EXPECT_EQ(set->flags & 0x20u, 0x20u);
    EXPECT_EQ(entry->flags & 0x20020u, 0x20020u);
    EXPECT_EQ(refs->flags & 0x20120u, 0x20120u);
    // This class is registered without a class interface, so code that goes through classInterface
    // has to allow for null.
    EXPECT_EQ(registry().FindClass("Terrain Params")->classInterface, nullptr);
    EXPECT_EQ(set->FindComponentByName("Animations")->componentClass, entry);
    EXPECT_EQ(entry->FindComponentByName("Attachment Anims")->componentClass,
              registry().FindClass("Character Attachment Anim"));
    EXPECT_EQ(set->paramsClass, registry().FindClass("Character Anim Set Params"));
    // The record is the params member of the singleton helper itself, so a value put there is what
    // the editor sees, and it stays until it is replaced.
    EXPECT_EQ(set->paramsRecord, &CharAnimSetHelper::Instance()->params);
    EXPECT_EQ(refs->paramsRecord, &CharAnimSetRefHelper::Instance()->params);
    EXPECT_EQ(set->paramsClass->flags & 0x50020020u, 0x50020020u);
    EXPECT_EQ(set->paramsClass->categoryPath, nullptr);

    const std::vector<std::string> setProperties = PropertyNames(set);
    // The fixed positions pin the layout: properties 5 to 11 make room for seven checksums, from
    // the PC pak to the RAN pak, right after the pak file name.
    ASSERT_EQ(setProperties.size(), 12u);
    EXPECT_EQ(setProperties[4], "Pak File");
    EXPECT_EQ(setProperties[5], "PC AN3 Pak File Checksum");
    EXPECT_EQ(setProperties[11], "RAN Pak File Checksum");
    const std::vector<std::string> entryProperties = PropertyNames(entry);
    ASSERT_EQ(entryProperties.size(), 36u);
    EXPECT_EQ(entryProperties.front(), "AnimEntry Name");
    EXPECT_EQ(entryProperties[8], "Disable Blend Shape Blending");
    EXPECT_EQ(entryProperties[24], "Game Data");
    EXPECT_EQ(entryProperties.back(), "Anim Files Unpacked");
    EXPECT_EQ(PropertyNames(registry().FindClass("Character Attachment Anim")).size(), 14u);
    EXPECT_NE(entry->FindView("Pak Files"), nullptr);
}

TEST_F(CharSysClassesTest, AReferenceViewFollowsItsAnimSetParameter) {
    CharAnimSetRefHelper::Register(&registry());
    CharAnimSetRefParamsHelper& helper = *CharAnimSetRefParamsHelper::Instance();
    // A reference to the helper's shared record, not a copy; the changes below act on the helper's
    // own parameters.
    CharAnimSetRefParams& params = CharAnimSetRefHelper::Instance()->params;
    EXPECT_STREQ(params.animSet, "New...");
    EdClassView* fresh = helper.SelectView(&params);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetName(), "New Anim Set");
    EXPECT_EQ(fresh->root.items.GetCount(), 4);
    // The record holds an allocated string, so the old one is freed before a new one takes its
    // place.
    CharSysStrFree(params.animSet);
    // The lower-case spelling must choose the same view as "New...", so the comparison ignores
    // case.
    params.animSet = CharSysStrDup("new...");
    EXPECT_EQ(helper.SelectView(&params), fresh);
    CharSysStrFree(params.animSet);
    // Any other name counts as an existing set, whose view has one item instead of the four needed
    // to describe a new set.
    params.animSet = CharSysStrDup("hero_default");
    EdClassView* existing = helper.SelectView(&params);
    ASSERT_NE(existing, nullptr);
    EXPECT_STREQ(existing->GetName(), "Existing Anim Set");
    EXPECT_EQ(existing->root.items.GetCount(), 1);

    // A reference of an existing set keeps its name until the set is found.
    CharDef def;
    // The parent argument decides the owner: the new reference is linked into def's list and
    // points back to it. Without a parent nothing is made, as the last check shows.
    void* made = CharAnimSetRefHelper::Instance()->CreateObject(&params, 4, 32, &def, nullptr);
    ASSERT_NE(made, nullptr);
    auto* ref = static_cast<CharAnimSetRef*>(made);
    EXPECT_STREQ(ref->pendingName, "hero_default");
    EXPECT_EQ(ref->owner, &def);
    EXPECT_EQ(CharAnimSetRefHelper::Instance()->NextObject(nullptr, &def), ref);
    EXPECT_EQ(CharAnimSetRefHelper::Instance()->GetObjectKind(ref),
              reinterpret_cast<intptr_t>(&def));
    char name[64];
    EdRef* nameRef = registry().FindClass("Character Anim Set Reference")->FindRef("Name", 0);
    // No set is held yet, so the Name property falls back on the pending name.
    EXPECT_GT(nameRef->GetValue(ref, kEdTypeString, name, sizeof name), 0);
    EXPECT_STREQ(name, "hero_default");
    // Deleting through the helper also takes the reference out of the definition's list, which is
    // empty before def goes out of scope.
    EXPECT_EQ(CharAnimSetRefHelper::Instance()->DeleteObject(ref, 0, &def, nullptr), 1);
    EXPECT_EQ(def.animSetRefs.GetCount(), 0);
    EXPECT_EQ(CharAnimSetRefHelper::Instance()->CreateObject(&params, 4, 32, nullptr, nullptr),
              nullptr);
}

TEST_F(CharSysClassesTest, AnAnimSetFileReadsBackWithItsEntries) {
    CharSys_RegisterClasses(&registry());
    CharAnimSetHelper& sets = *CharAnimSetHelper::Instance();
    CharAnimEntryHelper& entries = *CharAnimEntryHelper::Instance();
    CharAttachmentAnimHelper& anims = *CharAttachmentAnimHelper::Instance();
    CharAnimSetParams setParams;
    setParams.name = CharSysStrDup("hero_default");
    setParams.folder = CharSysStrDup("chars\\hero");
    auto* set = static_cast<CharAnimSet*>(sets.CreateObject(&setParams, 4, 32, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    // No pak name was given in the parameters; it comes out equal to the set's name.
    EXPECT_STREQ(set->pakName, "hero_default");
    EXPECT_EQ(set->projectFile, nullptr);  // not a stream load
    // Index 6 is the last of seven checksums, so a file that stored too few of them would lose
    // this value.
    set->pakChecksums[6] = 77;
    CharAnimEntryParams entryParams;
    // The sub action is left out on purpose: the new entry must take the animation file's name,
    // "walk_fast", for it.
    entryParams.action = CharSysStrDup("Walk");
    entryParams.animFile = CharSysStrDup("walk_fast");
    EXPECT_EQ(entries.CreateObject(&entryParams, 4, 32, nullptr, nullptr), nullptr);  // no set
    auto* walk =
        static_cast<CharAnimEntry*>(entries.CreateObject(&entryParams, 4, 32, set, nullptr));
    // Made without parameters, this entry keeps its defaults and later shows that they survive the
    // file too.
    auto* idle = static_cast<CharAnimEntry*>(entries.CreateObject(nullptr, 4, 32, set, nullptr));
    ASSERT_TRUE(walk && idle);
    EXPECT_STREQ(walk->subAction, "walk_fast");
    EXPECT_STREQ(walk->animFile, "walk_fast");
    // This replaces the default flags instead of adding to them, so the cycle flag must be absent
    // from the entry after loading.
    walk->flags = kCharAnimEntryPlayBackwards | kCharAnimEntryMatchCycles;
    walk->packedMasks[1] = 0x20;
    walk->cycleCount = 3;
    walk->terrain.radius = 0.5f;
    auto* sword =
        static_cast<CharAttachmentAnim*>(anims.CreateObject(nullptr, 4, 32, walk, nullptr));
    ASSERT_NE(sword, nullptr);
    sword->attachmentName = CharSysStrDup("Sword");
    // Entries come back in the order they were made, walk and then idle; the checks after the load
    // rely on this to tell them apart.
    EXPECT_EQ(entries.NextObject(nullptr, set), walk);
    EXPECT_EQ(entries.NextObject(walk, set), idle);
    EXPECT_EQ(entries.NextObject(idle, set), nullptr);
    EXPECT_EQ(entries.GetObjectKind(idle), reinterpret_cast<intptr_t>(set));
    EXPECT_EQ(anims.GetObjectKind(sword), reinterpret_cast<intptr_t>(walk));
    EXPECT_EQ(anims.CountObjects(walk), 1);

    const std::string file = WriteFile();
    // Sets have no parent, so they are counted and deleted with a null one. From here on set,
    // walk, idle and sword point to deleted objects.
    EXPECT_EQ(sets.DeleteObject(set, 0, nullptr, nullptr), 1);
    EXPECT_EQ(sets.CountObjects(nullptr), 0);

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    ASSERT_EQ(sets.CountObjects(nullptr), 1);
    // The first set in the global list is the loaded one, since the list was empty just before the
    // load.
    set = static_cast<CharAnimSet*>(sets.NextObject(nullptr, nullptr));
    EXPECT_STREQ(set->name, "hero_default");
    EXPECT_STREQ(set->folder, "chars\\hero");
    EXPECT_EQ(set->pakChecksums[6], 77);
    ASSERT_EQ(entries.CountObjects(set), 2);
    walk = static_cast<CharAnimEntry*>(entries.NextObject(nullptr, set));
    EXPECT_STREQ(walk->action, "Walk");
    EXPECT_STREQ(walk->subAction, "walk_fast");
    EXPECT_EQ(walk->flags, kCharAnimEntryPlayBackwards | kCharAnimEntryMatchCycles);
    EXPECT_EQ(walk->packedMasks[1], 0x20);
    EXPECT_EQ(walk->cycleCount, 3);
    EXPECT_FLOAT_EQ(walk->terrain.radius, 0.5f);
    ASSERT_EQ(anims.CountObjects(walk), 1);
    EXPECT_STREQ(static_cast<CharAttachmentAnim*>(anims.NextObject(nullptr, walk))->attachmentName,
                 "Sword");
    // Still in second place after the load, so the order of the entries was kept.
    idle = static_cast<CharAnimEntry*>(entries.NextObject(walk, set));
    EXPECT_STREQ(idle->action ? idle->action : "", "");  // an empty text reads back empty
    // The default cycle flag is read back, although nothing set it by hand.
    EXPECT_EQ(idle->flags, kCharAnimEntryCycle);

    EXPECT_EQ(anims.DeleteObject(anims.NextObject(nullptr, walk), 0, walk, nullptr), 1);
    EXPECT_EQ(anims.CountObjects(walk), 0);
    EXPECT_EQ(entries.DeleteObject(walk, 0, set, nullptr), 1);
    EXPECT_EQ(entries.NextObject(nullptr, set), idle);
    // walk has been deleted, so its address serves only as a key that matches nothing in the list;
    // the iteration ends with null.
    EXPECT_EQ(entries.NextObject(walk, set), nullptr);  // not in the list any more
}

TEST_F(CharSysClassesTest, AReferenceShowsItsLoadedSetsName) {
    CharAnimSetRefHelper::Register(&registry());
    // The loader has to be running before a cache entry can be made under its root cache.
    ASSERT_TRUE(g_resourceLoader.Init(&pool, 4));
    {
        // The inner block ends the life of the file handle and the definition before the loader is
        // reset below.
        CharAnimSetParams params;
        params.name = CharSysStrDup("hero_default");
        void* set = CharAnimSetHelper::Instance()->CreateObject(&params, 4, 32, nullptr, nullptr);
        ASSERT_NE(set, nullptr);
        ResourceKey key;
        ResourceEntryPtr file(ResourceCache::CreateEntry(
            key.Init("hero_default.as", nullptr, 7, g_resourceLoader.rootCache, 0)));
        // Hands the set to the file's entry, which from then on decides how long it lives;
        // SetAnimSet gives the same pointer back on success.
        ASSERT_EQ(file.SetAnimSet(set), set);

        CharDef def;
        CharAnimSetRef* ref = static_cast<CharAnimSetRef*>(
            CharAnimSetRefHelper::Instance()->CreateObject(nullptr, 4, 32, &def, nullptr));
        ASSERT_NE(ref, nullptr);
        // Gives the reference a pending name that differs from the set's, so the checks can tell
        // which of the two is shown.
        ref->Rename("old name");
        EdClassInfo* refs = registry().FindClass("Character Anim Set Reference");
        EdRef* name = refs->FindRef("Name", 0);
        EdRef* animSet = refs->FindRef("Animation Set", 0);
        EXPECT_EQ(animSet->ReferencedClass(), registry().FindClass("Character Anim Set"));
        char text[64];
        ASSERT_GT(name->GetValue(ref, kEdTypeString, text, sizeof text), 0);
        EXPECT_STREQ(text, "old name");  // pending while no set is held
        EXPECT_EQ(animSet->GetFieldPtr(ref), nullptr);
        // The reference now shares the entry with the local handle. Its own name gives way to the
        // set's, and the Animation Set property gives the set itself.
        ref->set.Assign(file);
        ASSERT_GT(name->GetValue(ref, kEdTypeString, text, sizeof text), 0);
        EXPECT_STREQ(text, "hero_default");
        EXPECT_EQ(animSet->GetFieldPtr(ref), set);
        // Renaming lets go of the set and keeps the new name pending.
        EXPECT_EQ(name->SetValue(ref, kEdTypeString, "hero_other", 11), 1);
        EXPECT_EQ(animSet->GetFieldPtr(ref), nullptr);
        ASSERT_GT(name->GetValue(ref, kEdTypeString, text, sizeof text), 0);
        EXPECT_STREQ(text, "hero_other");
        // Deleted while def is still alive, since the reference sits in def's list.
        CharAnimSetRefHelper::Instance()->DeleteObject(ref, 0, &def, nullptr);
    }
    // The last handle unloaded the file, deleting its set through its class.
    EXPECT_EQ(CharAnimSetHelper::Instance()->CountObjects(nullptr), 0);
    ResourceLoaderResetForTests();
}

TEST_F(CharSysClassesTest, ADefinitionFileReadsBackWithItsReferences) {
    // The definition class first: the set class still registers once.
    EdClassInfo* defs = CharDefHelper::Register(&registry());
    ASSERT_NE(defs, nullptr);
    CharSys_RegisterClasses(&registry());
    // Counted by name, as a second registration of the set class would not show in FindClass.
    int32_t setClasses = 0;
    for (int32_t i = 0; i < registry().classCount; ++i)
        setClasses += std::strcmp(registry().ClassAt(i)->name, "Character Anim Set") == 0;
    EXPECT_EQ(setClasses, 1);
    EXPECT_EQ(
        PropertyNames(defs),
        (std::vector<std::string>{"Object Attributes", "Name", "Project File", "Model File",
                                  "TBR Scale", "Terrain Params", "Default Layers", "App Data"}));
    EXPECT_EQ(defs->FindComponentByName("Animation Sets")->componentClass,
              registry().FindClass("Character Anim Set Reference"));
    EXPECT_EQ(PropertyNames(defs->paramsClass),
              (std::vector<std::string>{"Model File", "Auto Add Anims?"}));

    CharDefHelper& helper = *CharDefHelper::Instance();
    CharDefParams params;
    // The model is given by path; the definition takes its name from the last part, so
    // "chars\\hero\\hero" gives "hero".
    params.modelFile = CharSysStrDup("chars\\hero\\hero");
    auto* def = static_cast<CharDef*>(helper.CreateObject(&params, 4, 32, nullptr, nullptr));
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->modelFile, "chars\\hero\\hero");
    EXPECT_EQ(def->defaultLayers, 1);
    EXPECT_STREQ(def->name, "hero");  // named after its model, with its default set
    ASSERT_EQ(def->animSetRefs.GetCount(), 1);
    // These three differ from the defaults, so finding them after the load proves they were
    // stored. The terrain radius is left alone and must come back as its default, 0.3.
    def->tbrScale[1] = 2.0f;
    def->terrain.yScale = 0.5f;
    def->defaultLayers = 5;
    CharAnimSetRefParams& refParams = CharAnimSetRefHelper::Instance()->params;
    CharSysStrFree(refParams.animSet);
    // Names a set that does not exist here. The definition's second reference, after the default
    // one made with it, therefore keeps "shared_moves" as a pending name.
    refParams.animSet = CharSysStrDup("shared_moves");
    ASSERT_NE(CharAnimSetRefHelper::Instance()->CreateObject(&refParams, 4, 32, def, nullptr),
              nullptr);
    CharAttachmentHelper& attachments = *CharAttachmentHelper::Instance();
    CharAttachmentParams type{kCharAttachmentAnimated};
    auto* hat = static_cast<CharAttachment*>(attachments.CreateObject(&type, 4, 32, def, nullptr));
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->attachmentType, kCharAttachmentAnimated);
    // An attachment needs a definition to belong to; without a parent nothing is created.
    EXPECT_EQ(attachments.CreateObject(&type, 4, 32, nullptr, nullptr), nullptr);
    hat->name = CharSysStrDup("Hat");
    hat->locator = 3;
    EdRef* shown = registry().FindClass("Character Attachment")->FindRef("Attachment Name", 0);
    char text[64];
    // The shown name is put together from the name and the locator, "Hat" and 3 giving "Hat (3)";
    // the stored name stays plain, as the check after the load shows.
    ASSERT_GT(shown->GetValue(hat, kEdTypeString, text, sizeof text), 0);
    EXPECT_STREQ(text, "Hat (3)");
    const std::string file = WriteFile();
    EXPECT_EQ(helper.DeleteObject(def, 0, nullptr, nullptr), 1);
    EXPECT_EQ(helper.CountObjects(nullptr), 0);

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    ASSERT_EQ(helper.CountObjects(nullptr), 1);
    // Fetched again, because the definition made above was deleted before the load.
    def = static_cast<CharDef*>(helper.NextObject(nullptr, nullptr));
    EXPECT_EQ(helper.NextObject(def, nullptr), nullptr);
    EXPECT_STREQ(def->name, "hero");
    EXPECT_STREQ(def->modelFile, "chars\\hero\\hero");
    EXPECT_FLOAT_EQ(def->tbrScale[1], 2.0f);
    EXPECT_FLOAT_EQ(def->terrain.yScale, 0.5f);
    EXPECT_FLOAT_EQ(def->terrain.radius, 0.3f);
    EXPECT_EQ(def->defaultLayers, 5);
    ASSERT_EQ(def->animSetRefs.GetCount(), 2);
    // References are stored by name, so both come back pending. The first is the one made with the
    // definition, its name being the definition's plus "_default".
    EXPECT_STREQ(def->animSetRefs.Head()->pendingName, "hero_default");
    EXPECT_STREQ(def->animSetRefs.Tail()->pendingName, "shared_moves");
    // The owner has to be the loaded definition; a pointer kept from before the write would be
    // dead.
    EXPECT_EQ(def->animSetRefs.Tail()->owner, def);
    ASSERT_EQ(attachments.CountObjects(def), 1);
    hat = static_cast<CharAttachment*>(attachments.NextObject(nullptr, def));
    EXPECT_STREQ(hat->name, "Hat");
    EXPECT_EQ(hat->locator, 3);
    EXPECT_EQ(hat->attachmentType, kCharAttachmentAnimated);
    EXPECT_EQ(hat->owner, def);
    EXPECT_EQ(attachments.GetObjectKind(hat), reinterpret_cast<intptr_t>(def));
    EXPECT_EQ(attachments.DeleteObject(hat, 0, def, nullptr), 1);
    EXPECT_EQ(attachments.CountObjects(def), 0);
}

TEST_F(CharSysClassesTest, MaterialMappingsReadBackWithTheirDefinition) {
    static const char* const slots[] = {"None", "Body",  "Arms", "Hands", "Head",
                                        "Legs", "Pants", "Back", "Hat"};
    CharSysSettings settings{};
    settings.materialSlotNames = slots;
    settings.materialSlotCount = 9;
    // Installed before the classes register, so that the slot names are there when the helper
    // builds its choice list.
    CharSys_InstallSettings(settings);
    CharSys_RegisterClasses(&registry());
    EdClassInfo* mappings = registry().FindClass("Character Material Mapping");
    ASSERT_NE(mappings, nullptr);
    EXPECT_EQ(mappings->flags & 0x20020u, 0x20020u);
    EXPECT_EQ(PropertyNames(mappings),
              (std::vector<std::string>{"Material Mapping Name", "Material", "Texture File"}));
    EXPECT_EQ(registry()
                  .FindClass("Character Definition")
                  ->FindComponentByName("Material Mapping")
                  ->componentClass,
              mappings);
    // The editor's choice list of slots: one record per name, then {null, 0}.
    CharMaterialMappingHelper& helper = *CharMaterialMappingHelper::Instance();
    // Nine names and the closing record make 10; the value of a choice is the index of its name,
    // so "Hat" is 8.
    ASSERT_EQ(helper.slotChoiceCount, 10);
    EXPECT_STREQ(helper.slotChoices[8].name, "Hat");
    EXPECT_EQ(helper.slotChoices[8].value, 8);
    EXPECT_EQ(helper.slotChoices[9].name, nullptr);
    EXPECT_EQ(helper.slotChoices[9].value, 0);

    auto* def = static_cast<CharDef*>(
        CharDefHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(helper.CreateObject(nullptr, 4, 32, nullptr, nullptr), nullptr);  // no parent
    struct Row {
        int32_t slot;
        const char* file;
        const char* shown;
    };
    // Slot 8 has a name and is shown with it. Slot 99 lies past the nine names, so just its number
    // is shown, yet it must still be stored.
    const Row rows[] = {{8, "hero/hat_red", "Hat (8)"}, {99, "hero/odd", "99"}};
    for (const Row& r : rows) {
        auto* m =
            static_cast<CharMaterialMapping*>(helper.CreateObject(nullptr, 4, 32, def, nullptr));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->owner, def);
        m->materialSlot = r.slot;
        // The mapping gets its own copy of the text, allocated the same way as its other strings.
        m->textureFile = CharSysStrDup(r.file);
    }
    const std::string file = WriteFile();
    EXPECT_EQ(CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr), 1);

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    def = static_cast<CharDef*>(CharDefHelper::Instance()->NextObject(nullptr, nullptr));
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(helper.CountObjects(def), 2);
    EdRef* shown = mappings->FindRef("Material Mapping Name", 0);
    // Null starts the walk; each pass then moves on from the mapping of the pass before, so the
    // loaded order is compared with the order of the rows.
    void* m = nullptr;
    for (const Row& r : rows) {
        m = helper.NextObject(m, def);
        ASSERT_NE(m, nullptr);
        auto* mapping = static_cast<CharMaterialMapping*>(m);
        EXPECT_EQ(mapping->materialSlot, r.slot);
        EXPECT_STREQ(mapping->textureFile, r.file);
        EXPECT_EQ(mapping->owner, def);
        char text[64];
        ASSERT_GT(shown->GetValue(m, kEdTypeString, text, sizeof text), 0);
        EXPECT_STREQ(text, r.shown);
    }
    EXPECT_STREQ(def->GetMaterialTexture(8), "hero/hat_red");
    // The slot past the table takes no place in the tables and loads nothing.
    def->LoadMaterialMappings();
    // The table has its fixed size whatever slots are mapped; slot 99 must not make it grow.
    ASSERT_EQ(def->materialTableACount, kCharMaterialSlots);
    auto* odd =
        static_cast<CharMaterialMapping*>(helper.NextObject(helper.NextObject(nullptr, def), def));
    EXPECT_EQ(odd->texture.entry, nullptr);
    // Lets go of what LoadMaterialMappings took before a mapping is deleted.
    def->ReleaseMaterials();
    EXPECT_EQ(helper.DeleteObject(odd, 0, def, nullptr), 1);
    EXPECT_EQ(helper.CountObjects(def), 1);
    // The settings are global, and without the reset later tests would find these slot names
    // installed.
    CharSysSettingsResetForTests();
}

TEST_F(CharSysClassesTest, RenamingADefinitionOrSetRenamesItsFileRecord) {
    CharSys_RegisterClasses(&registry());
    CharSysProject* project = CharSysProject::Create(CharSys_GetDataPool());
    ASSERT_NE(project, nullptr);
    CharSysProjectFile* defFile =
        project->AddFile(CharSysProjectFile::kTypeCharDef, "hero", "h.cd");
    CharSysProjectFile* setFile =
        project->AddFile(CharSysProjectFile::kTypeAnimSet, "moves", "m.as");
    ASSERT_TRUE(defFile && setFile);
    CharSysLoadContext load;
    load.word = 1;
    load.sceneSlot = -1;
    // The context names a file record, so a definition that took it would show defFile as its
    // project file; null proves it was passed over.
    load.file = defFile;
    // Outside a stream load the context is not taken.
    auto* def = static_cast<CharDef*>(
        CharDefHelper::Instance()->CreateObject(nullptr, 4, 0x1000, nullptr, &load));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->projectFile, nullptr);
    // Linked by hand, as a stream load would otherwise be needed to join the two.
    def->projectFile = defFile;
    EdClassInfo* defs = registry().FindClass("Character Definition");
    EdRef* name = defs->FindRef("Name", 0);
    // The length counts the terminator, 7 characters and 1. OnPropertyChanged is then called by
    // hand, as setting the value and announcing the change are separate steps.
    ASSERT_EQ(name->SetValue(def, kEdTypeString, "heroine", 8), 1);
    CharDefHelper::Instance()->OnPropertyChanged(def, name);
    EXPECT_STREQ(defFile->objectName, "heroine");
    // Renaming a record changes what the project file would hold, so the project must be marked as
    // modified.
    EXPECT_EQ(project->attributes & CharSysProject::kAttrModified, CharSysProject::kAttrModified);
    // A change to another property must leave the record's name alone.
    CharDefHelper::Instance()->OnPropertyChanged(def, defs->FindRef("Model File", 0));
    EXPECT_STREQ(defFile->objectName, "heroine");

    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    set->projectFile = setFile;
    EdRef* setName = registry().FindClass("Character Anim Set")->FindRef("Name", 0);
    // Again with the terminator: "more_moves" is 10 characters, so the length is 11.
    ASSERT_EQ(setName->SetValue(set, kEdTypeString, "more_moves", 11), 1);
    CharAnimSetHelper::Instance()->OnPropertyChanged(set, setName);
    EXPECT_STREQ(setFile->objectName, "more_moves");
    set->projectFile = nullptr;  // a set without a file record renames alone
    CharAnimSetHelper::Instance()->OnPropertyChanged(set, setName);
}

// Every object the character-system classes made from a file, deleted.
void CharSysClassesTest_deleteAll() {
    g_charDefList.DeleteAll();
    g_charAnimSetList.DeleteAll();
    // Deleting null does nothing, so this also works after a load that made no project.
    delete CharSysProject::Instance();
}

TEST_F(CharSysClassesTest, DamagedFilesOverTheClassesGiveNoCrash) {
    CharSys_RegisterClasses(&registry());
    CharSysProject* project = CharSysProject::Create(CharSys_GetDataPool());
    ASSERT_NE(project, nullptr);
    // The file gets one object of each nested kind: a project with a record, a set with an entry
    // and its attachment animation, and a definition with a reference and an attachment. The
    // damage below can then land in any of their records.
    project->AddFile(CharSysProjectFile::kTypeAnimSet, "moves", "m.as");
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
    auto* entry = static_cast<CharAnimEntry*>(
        CharAnimEntryHelper::Instance()->CreateObject(nullptr, 4, 32, set, nullptr));
    ASSERT_NE(CharAttachmentAnimHelper::Instance()->CreateObject(nullptr, 4, 32, entry, nullptr),
              nullptr);
    entry->action = CharSysStrDup("Walk");
    auto* def = static_cast<CharDef*>(
        CharDefHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
    ASSERT_NE(CharAnimSetRefHelper::Instance()->CreateObject(nullptr, 4, 32, def, nullptr),
              nullptr);
    ASSERT_NE(CharAttachmentHelper::Instance()->CreateObject(nullptr, 4, 32, def, nullptr),
              nullptr);
    def->name = CharSysStrDup("hero");
    const std::string file = WriteFile();
    CharSysClassesTest_deleteAll();

    // The undamaged file must load first; otherwise the loops below could pass on a file that was
    // rejected from the start.
    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    EXPECT_EQ(g_charDefList.GetCount(), 1);
    EXPECT_EQ(g_charAnimSetList.GetCount(), 1);
    CharSysClassesTest_deleteAll();
    // Taken with the objects of the good load already deleted, so it is the level that each later
    // load has to return to.
    const uintptr_t top = Top();
    // Cuts the file after 1, 4, 7 bytes and so on. The result is not checked, because a cut file
    // may fail or load in part; what matters is that the call returns.
    for (size_t cut = 1; cut < file.size(); cut += 3) {
        CharSys_LoadObjectFile(file.data(), int32_t(cut), nullptr, nullptr);
        // Clears whatever the load managed to make, so that the next one starts without a project,
        // sets or definitions.
        CharSysClassesTest_deleteAll();
    }
    std::string flipped = file;
    for (size_t i = 0; i < flipped.size(); i += 7) {
        // Flips four bits of one byte and leaves them flipped, so the damage builds up: the third
        // load sees bytes 0, 7 and 14 changed.
        flipped[i] = char(flipped[i] ^ 0x5A);
        CharSys_LoadObjectFile(flipped.data(), int32_t(flipped.size()), nullptr, nullptr);
        CharSysClassesTest_deleteAll();
    }
    EXPECT_EQ(Top(), top);  // every load gave back what it took
}

}  // namespace
