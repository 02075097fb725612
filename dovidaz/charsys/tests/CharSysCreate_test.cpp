// Definitions, anim sets, references and entries created by code and by
// stream loads through their classes: their file records, default sets,
// users, application data, renames and deletion.
#include "dovidaz/charsys/CharSysClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysAppData.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"

namespace {

// The objects announced and the project-modified events heard.
struct CharSysCreateTest_Listener : IFrameworkEventListener {
    // Keeps the class pointer from a creation event, not the object, so created can be compared
    // directly with what FindClass returns.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        if (eventId == kFrameworkEventObjectCreated)
            created.push_back(static_cast<ObjectCreatedEvent*>(data)->classInfo);
        if (eventId == kCharSysEventProjectModified)
            ++modified;
        return 1;
    }
    void Clear() {
        created.clear();
        modified = 0;
    }
    std::vector<EdClassInfo*> created;
    int32_t modified = 0;
};

// An application-data class of the test: its objects are plain ints on the
// heap; it notes the parents it was given and the objects it deleted.
struct CharSysCreateTest_AppData : EdClassInterface {
    // The parent is noted first, so the new int holds the number of objects made so far: 1 for the
    // first. The flags and parameters are ignored.
    void* CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) override {
        parents.push_back(parent);
        return new int(int(parents.size()));
    }
    // The address is noted before the int is freed and is only compared afterwards, never
    // followed. The cast back to int matters, because deleting through a void pointer is
    // undefined.
    int32_t DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) override {
        deleted.push_back(object);
        delete static_cast<int*>(object);
        return 1;
    }
    std::vector<void*> parents;
    std::vector<void*> deleted;
};

// Files in a folder of their own, the framework pool, the resource loader,
// the character system's pool and classes, and a new project.
class CharSysCreateTest : public CharSysPoolsTest<FileLayerTest> {
protected:
    CharSysCreateTest()
        : CharSysPoolsTest("charsys create tests", "charsys create tests: framework") {}

    // The order counts: the project is allocated from the character system's data pool, so that
    // pool must exist first. The listener is added last, so it hears nothing of the project being
    // made and named.
    void SetUp() override {
        FileLayerTest::SetUp();
        // A fatal assertion inside a helper only leaves that helper. The wrapper makes SetUp stop
        // as well, instead of going on without a pool.
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x80000, 32));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x400000));
        CharSys_RegisterClasses(&g_edClassRegistry);
        project = CharSysProject::Create(CharSys_GetDataPool());
        ASSERT_NE(project, nullptr);
        project->SetName("NewProject");
        game = std::make_unique<GameFramework>();
        game->AddEventListener(&heard);
    }
    // Undoes SetUp roughly backwards. The application-data classes go first, because the
    // interfaces behind them are locals of a test body that has already ended by now.
    void TearDown() override {
        CharSys_SetDefAppDataClass(nullptr);
        CharSys_SetAnimAppDataClass(nullptr);
        CharSysClassesResetForTests();
        CharSysProjectResetForTests();
        // The framework holds the address of heard, and heard is declared after game, so it would
        // be destroyed before it. Dropping the framework here means it never outlives its
        // listener.
        game.reset();
        EdClassRegistryResetForTests();
        ResourceLoaderResetForTests();
        CharSysModuleResetForTests();
        FrameworkMemoryResetForTests();
        FileLayerTest::TearDown();
    }

    // A definition made by code from a model path (none: null).
    static CharDef* NewDef(const char* modelFile, uint32_t flags = kCharSysCreateByCode) {
        CharDefParams params;
        params.modelFile = CharSysStrDup(modelFile);
        return static_cast<CharDef*>(
            CharDefHelper::Instance()->CreateObject(&params, 4, flags, nullptr, nullptr));
    }
    // Makes a reference in def by code. The animSet value that the parameters start with is freed
    // before it is replaced, or that string would be lost. A null newName or newFolder means none
    // was given.
    static CharAnimSetRef* NewRef(CharDef* def, const char* animSet, const char* newName = nullptr,
                                  const char* newFolder = nullptr,
                                  uint32_t flags = kCharSysCreateByCode) {
        CharAnimSetRefParams params;
        CharSysStrFree(params.animSet);
        params.animSet = CharSysStrDup(animSet);
        params.newSetName = CharSysStrDup(newName);
        params.newSetFolder = CharSysStrDup(newFolder);
        return static_cast<CharAnimSetRef*>(
            CharAnimSetRefHelper::Instance()->CreateObject(&params, 4, flags, def, nullptr));
    }
    // Copies the user list from head to tail, so comparisons also check the order of joining. A
    // definition appears once for each of its references to the set, not once in all.
    static std::vector<CharDef*> Users(const CharAnimSet* set) {
        std::vector<CharDef*> users;
        for (CSListLinkBase* l = set->users.head; l; l = l->next)
            users.push_back(CMList<CharDef*>::NodeOf(l)->value);
        return users;
    }
    // Building a std::string from null is undefined, so null becomes a visible word. It also keeps
    // null apart from an empty string: a missing folder matches only another missing folder.
    static std::string Text(const char* text) { return text ? text : "(none)"; }

    CharSysProject* project = nullptr;
    std::unique_ptr<GameFramework> game;
    CharSysCreateTest_Listener heard;
};

// The last part of the model path gives the name, and what precedes it gives the folder.
// "chars/hero/hero" gives the name "hero", the record "chars/hero\hero.cd" and a set
// "hero_default" in "chars/hero". The folder keeps its own slashes and only the final join uses a
// backslash.
TEST_F(CharSysCreateTest, ANewDefinitionIsNamedAfterItsModelAndGetsItsDefaultSet) {
    struct Case {
        const char* model;
        const char* name;
        const char* file;
        const char* setFolder;
        const char* setFile;
    };
    const Case cases[] = {
        {"chars/hero/hero", "hero", "chars/hero\\hero.cd", "chars/hero",
         "chars/hero\\hero_default.as"},
        {"villain", "villain", "villain.cd", nullptr, "villain_default.as"},
        {"\\guard", "guard", "guard.cd", nullptr, "guard_default.as"},  // a lone separator stays
    };
    // The rounds share one project and the second definition of each round stays alive, so the
    // counts are compared with their values at the start of the round rather than with fixed
    // numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        heard.Clear();
        const int32_t fileCount = project->files.GetCount();
        const int32_t defCount = g_charDefList.GetCount();
        const int32_t setCount = g_charAnimSetList.GetCount();
        const std::string setName = std::string(c.name) + "_default";
        CharDef* def = NewDef(c.model);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->name, c.name);
        EXPECT_STREQ(def->modelFile, c.model);
        EXPECT_EQ(def->cache, CharSys_GetResourceCache());
        ASSERT_NE(def->projectFile, nullptr);
        EXPECT_EQ(def->projectFile->type, CharSysProjectFile::kTypeCharDef);
        EXPECT_STREQ(def->projectFile->objectName, c.name);
        EXPECT_STREQ(def->projectFile->file, c.file);
        EXPECT_EQ(project->attributes, CharSysProject::kAttrModified);

        // One reference, to the new set, which counts as loaded without a file.
        ASSERT_EQ(def->animSetRefs.GetCount(), 1);
        CharAnimSet* set = def->animSetRefs.Head()->LoadedSet();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(def->animSetRefs.Head()->pendingName, nullptr);
        EXPECT_EQ(Text(set->name), setName);
        EXPECT_EQ(Text(set->folder), Text(c.setFolder));
        EXPECT_STREQ(set->projectFile->file, c.setFile);
        EXPECT_EQ(Text(set->projectFile->objectName), setName);
        EXPECT_EQ(set->projectFile->type, CharSysProjectFile::kTypeAnimSet);
        EXPECT_EQ(Users(set), std::vector<CharDef*>{def});
        // The definition is made by calling its helper directly and is not announced. The set made
        // on its behalf is, and exactly once.
        EXPECT_EQ(heard.created,
                  std::vector<EdClassInfo*>{g_edClassRegistry.FindClass("Character Anim Set")});
        // The first round adds two records but sends one event, because the project is already
        // marked modified when the second is added. In later rounds the mark is still set, so none
        // is sent.
        EXPECT_EQ(heard.modified, fileCount == 0 ? 1 : 0);  // on the first change only
        EXPECT_EQ(g_charDefList.GetCount(), defCount + 1);
        EXPECT_EQ(g_charAnimSetList.GetCount(), setCount + 1);
        // One record is for the definition and one for its default set.
        EXPECT_EQ(project->files.GetCount(), fileCount + 2);

        // A second definition of that model shares the loaded set.
        CharDef* again = NewDef(c.model);
        ASSERT_NE(again, nullptr);
        // The default name of the second definition matches a loaded set, so that set is linked
        // instead of a duplicate being made, and the set count stays where it was.
        EXPECT_EQ(again->animSetRefs.Head()->LoadedSet(), set);
        EXPECT_EQ(g_charAnimSetList.GetCount(), setCount + 1);
        EXPECT_EQ(Users(set), (std::vector<CharDef*>{def, again}));
        EXPECT_EQ(g_charDefList.GetNextValue(def), again);

        // Deleting a definition takes it off its sets' users.
        EXPECT_EQ(CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr), 1);
        EXPECT_EQ(Users(set), std::vector<CharDef*>{again});
    }
}

TEST_F(CharSysCreateTest, AModelPathWithoutAFileNameGivesAnEmptyDefinition) {
    // The file name part is 260 characters and the whole path 266. Such a path is refused outright
    // and not cut short, with the same outcome as a path that ends in a separator.
    const std::string tooLong = "chars/" + std::string(260, 'x');
    for (const char* model : {"chars\\hero\\", "chars/", tooLong.c_str()}) {
        SCOPED_TRACE(model);
        CharDef* def = NewDef(model);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->name, nullptr);
        EXPECT_EQ(def->modelFile, nullptr);
        EXPECT_EQ(def->animSetRefs.GetCount(), 0);
        // The record is made even though nothing can be named, so a definition may have a record
        // whose file is null.
        ASSERT_NE(def->projectFile, nullptr);
        EXPECT_EQ(def->projectFile->file, nullptr);
    }
    EXPECT_EQ(g_charAnimSetList.GetCount(), 0);
    EXPECT_EQ(g_charDefList.GetCount(), 3);
}

// Spaces become underscores in the folder and the file name of the record, while the set's name
// and the record's object name keep them. "run fast" in "chars/my hero" is filed as
// "chars/my_hero\run_fast.as".
TEST_F(CharSysCreateTest, AnAnimSetNamesItsFileWithUnderscoresAndKeepsItsName) {
    struct Case {
        const char* name;
        const char* folder;
        const char* file;
    };
    // The first two cases share a name and still give two separate sets. An empty folder counts as
    // none, so the third file is "walk.as" with no leading separator.
    const Case cases[] = {
        {"run fast", "chars/my hero", "chars/my_hero\\run_fast.as"},
        {"run fast", nullptr, "run_fast.as"},
        {"walk", "", "walk.as"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CharAnimSetParams params;
        params.name = CharSysStrDup(c.name);
        params.folder = CharSysStrDup(c.folder);
        auto* set = static_cast<CharAnimSet*>(
            CharAnimSetHelper::Instance()->CreateObject(&params, 4, 32, nullptr, nullptr));
        ASSERT_NE(set, nullptr);
        EXPECT_STREQ(set->name, c.name);
        EXPECT_STREQ(set->pakName, c.name);
        ASSERT_NE(set->projectFile, nullptr);
        EXPECT_STREQ(set->projectFile->file, c.file);
        EXPECT_STREQ(set->projectFile->objectName, c.name);
        // The new set is at the tail of the global list, which shows that it was really added and
        // that no earlier set of the same name was handed back.
        EXPECT_EQ(g_charAnimSetList.Tail()->value, set);
    }
    // A set without a name leaves its record unnamed.
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->projectFile->file, nullptr);
    // Three records come from the cases and one from the unnamed set.
    EXPECT_EQ(project->files.GetCount(), 4);

    // Without a project there is no record to give.
    CharSysProjectResetForTests();
    set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->projectFile, nullptr);
}

TEST_F(CharSysCreateTest, ANewEntryTakesItsAnimFileThriceAndGoesLast) {
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    CharAnimEntryParams params;
    params.action = CharSysStrDup("Walk");
    params.animFile = CharSysStrDup("anims\\walk");
    CharAnimEntryHelper& entries = *CharAnimEntryHelper::Instance();
    // The refused call has to leave the parameters as they were, because the same block is used
    // again to make the walk entry below.
    EXPECT_EQ(entries.CreateObject(&params, 4, 32, nullptr, nullptr), nullptr);  // no set
    // Null parameters are accepted and give a blank entry. It goes in first, so that the next one
    // can be seen to be added behind it.
    auto* first = static_cast<CharAnimEntry*>(entries.CreateObject(nullptr, 4, 32, set, nullptr));
    auto* walk = static_cast<CharAnimEntry*>(entries.CreateObject(&params, 4, 32, set, nullptr));
    ASSERT_TRUE(first && walk);
    EXPECT_EQ(set->entries.Head(), first);
    EXPECT_EQ(set->entries.Tail(), walk);
    EXPECT_EQ(walk->owner, set);
    EXPECT_STREQ(walk->action, "Walk");
    // The one animation path fills three fields: the sub-action, the animation file and the blend
    // shape file.
    EXPECT_STREQ(walk->subAction, "anims\\walk");
    EXPECT_STREQ(walk->animFile, "anims\\walk");
    EXPECT_STREQ(walk->blendShapeFile, "anims\\walk");
    EXPECT_EQ(walk->gameData.object, nullptr);  // no class installed
}

// Data objects come from whichever class is installed for definitions and for entries. The owner
// keeps the class beside the object, and deleting the owner hands the object back to that class.
TEST_F(CharSysCreateTest, ApplicationDataIsMadeForCodeCreationsAndDeletedWithItsOwner) {
    EdClassInfo* defBase = CharDefAppDataHelper::Register(&g_edClassRegistry);
    EdClassInfo* animBase = CharAnimAppDataHelper::Register(&g_edClassRegistry);
    ASSERT_TRUE(defBase && animBase);
    // Registering a second time returns the class already there, so callers need not check first.
    EXPECT_EQ(CharDefAppDataHelper::Register(&g_edClassRegistry), defBase);
    EXPECT_EQ(defBase->flags & 0x20020u, 0x20020u);
    EXPECT_EQ(animBase->flags & 0x20020u, 0x20020u);
    EXPECT_EQ(defBase->categoryPath, nullptr);
    EXPECT_EQ(animBase->categoryPath, nullptr);
    // The base class makes no object of its own. Objects come only from a class installed through
    // the setters below.
    EXPECT_EQ(CharDefAppDataHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr),
              nullptr);

    // The registry keeps the addresses of these locals, so the owners that hold data made by them
    // are deleted before the body ends.
    CharSysCreateTest_AppData defData, animData;
    EdClassInfo* defClass =
        g_edClassRegistry.RegisterClass("Def Data", &defData, 0x20020u, nullptr, nullptr);
    EdClassInfo* animClass =
        g_edClassRegistry.RegisterClass("Anim Data", &animData, 0x20020u, nullptr, nullptr);
    CharSys_SetDefAppDataClass(defClass);
    CharSys_SetAnimAppDataClass(animClass);

    CharDef* def = NewDef(nullptr);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->appData.classInfo, defClass);
    ASSERT_NE(def->appData.object, nullptr);
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 32, nullptr, nullptr));
    auto* entry = static_cast<CharAnimEntry*>(
        CharAnimEntryHelper::Instance()->CreateObject(nullptr, 4, 32, set, nullptr));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->gameData.classInfo, animClass);
    ASSERT_NE(entry->gameData.object, nullptr);
    // The data object's parent is the entry itself, not the set that the entry belongs to.
    EXPECT_EQ(animData.parents, std::vector<void*>{entry});

    // Creations by a stream load get theirs from the file.
    CharDef* loaded = NewDef(nullptr, 0x1006);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->appData.object, nullptr);
    EXPECT_EQ(
        CharAnimEntryHelper::Instance()->CreateObject(nullptr, 4, 0x1006, set, nullptr) != nullptr,
        true);
    EXPECT_EQ(set->entries.Tail()->gameData.object, nullptr);
    // Still one call each, so the stream creations did not reach the installed classes at all.
    EXPECT_EQ(defData.parents.size(), 1u);
    EXPECT_EQ(animData.parents.size(), 1u);

    // The pointers are copied out first, since the owners that hold them are gone once they are
    // deleted.
    void* defObject = def->appData.object;
    void* entryObject = entry->gameData.object;
    EXPECT_EQ(CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr), 1);
    EXPECT_EQ(defData.deleted, std::vector<void*>{defObject});
    EXPECT_EQ(CharAnimEntryHelper::Instance()->DeleteObject(entry, 0, set, nullptr), 1);
    EXPECT_EQ(animData.deleted, std::vector<void*>{entryObject});
}

// Follows a reference through its states: linked to a loaded set, waiting with a name in
// pendingName, or blank with neither. At each change the set's user list has to change with it.
TEST_F(CharSysCreateTest, ANewReferenceFindsMakesOrWaitsForItsSet) {
    CharDef* def = NewDef(nullptr);
    ASSERT_NE(def, nullptr);
    // The set "later" is created below in this same cache, which lets the waiting reference find
    // it.
    def->cache = CharSys_GetResourceCache();
    EXPECT_EQ(NewRef(nullptr, "moves"), nullptr);  // no definition

    // "New..." (in any case) with a name makes the set in its folder.
    CharAnimSetRef* made = NewRef(def, "NEW...", "more moves", "chars/extra");
    ASSERT_NE(made, nullptr);
    CharAnimSet* moves = made->LoadedSet();
    ASSERT_NE(moves, nullptr);
    EXPECT_STREQ(moves->name, "more moves");
    EXPECT_STREQ(moves->folder, "chars/extra");
    EXPECT_STREQ(moves->projectFile->file, "chars/extra\\more_moves.as");
    EXPECT_EQ(Users(moves), std::vector<CharDef*>{def});
    EXPECT_EQ(made->pendingName, nullptr);

    // An existing set by name, and one that cannot be found yet.
    CharAnimSetRef* named = NewRef(def, "MORE MOVES");
    CharAnimSetRef* missing = NewRef(def, "later");
    // "New..." without a name to give makes no set and is not kept as a name to wait for, but the
    // blank reference still joins the definition's list.
    CharAnimSetRef* empty = NewRef(def, "New...");
    ASSERT_TRUE(named && missing && empty);
    EXPECT_EQ(named->LoadedSet(), moves);
    EXPECT_EQ(Users(moves), (std::vector<CharDef*>{def, def}));
    EXPECT_EQ(missing->LoadedSet(), nullptr);
    EXPECT_STREQ(missing->pendingName, "later");
    EXPECT_EQ(empty->LoadedSet(), nullptr);
    EXPECT_EQ(empty->pendingName, nullptr);
    EXPECT_EQ(def->animSetRefs.GetCount(), 4);
    EXPECT_EQ(def->animSetRefs.Tail(), empty);

    // The set appears: resolving links the waiting reference once.
    ResourceEntryPtr laterFile;
    ASSERT_NE(CharSys_NewAnimSet("later", nullptr, 0, def->cache, &laterFile), nullptr);
    // The second pass finds the reference already linked and must change nothing. Linking again
    // would list the definition twice.
    for (int i = 0; i < 2; ++i)
        missing->Resolve();
    CharAnimSet* laterSet = missing->LoadedSet();
    ASSERT_NE(laterSet, nullptr);
    EXPECT_EQ(missing->pendingName, nullptr);
    EXPECT_EQ(Users(laterSet), std::vector<CharDef*>{def});
    named->Resolve();
    EXPECT_EQ(Users(moves), (std::vector<CharDef*>{def, def}));

    // Writing "Name" moves the definition from one set's users to another's.
    EdRef* name = g_edClassRegistry.FindClass("Character Anim Set Reference")->FindRef("Name", 0);
    // The length counts the terminator: 5 characters and 1 for "later", 7 and 1 for "nowhere".
    ASSERT_EQ(name->SetValue(named, kEdTypeString, "later", 6), 1);
    EXPECT_EQ(named->LoadedSet(), laterSet);
    EXPECT_EQ(Users(moves), std::vector<CharDef*>{def});
    EXPECT_EQ(Users(laterSet), (std::vector<CharDef*>{def, def}));
    // An unknown name still unlinks the old set. The one user left in the list comes from the
    // reference named missing.
    ASSERT_EQ(name->SetValue(named, kEdTypeString, "nowhere", 8), 1);
    EXPECT_EQ(named->LoadedSet(), nullptr);
    EXPECT_STREQ(named->pendingName, "nowhere");
    EXPECT_EQ(Users(laterSet), std::vector<CharDef*>{def});

    // Deleting a set leaves its users' references waiting for its name.
    EXPECT_EQ(CharAnimSetHelper::Instance()->DeleteObject(moves, 0, nullptr, nullptr), 1);
    EXPECT_EQ(made->LoadedSet(), nullptr);
    EXPECT_STREQ(made->pendingName, "more moves");
    // Its file's resource no longer holds it: looking it up finds nothing loaded.
    made->Resolve();
    EXPECT_EQ(made->LoadedSet(), nullptr);
    EXPECT_STREQ(made->pendingName, "more moves");
    // Unlinking a reference takes the definition off its set's users.
    EXPECT_EQ(CharAnimSetRefHelper::Instance()->DeleteObject(missing, 0, def, nullptr), 1);
    EXPECT_TRUE(Users(laterSet).empty());
}

// A file resource can hold an object of any project class, so being loaded is not enough. The
// class has to be checked too, or the definition in the file would be read as an anim set.
TEST_F(CharSysCreateTest, AFileHoldingADefinitionHoldsNoSetForAReference) {
    CharDef* def = NewDef(nullptr);
    CharDef* other = NewDef(nullptr);
    ASSERT_TRUE(def && other);
    CharAnimSetRef* ref = NewRef(def, "nothing");
    ASSERT_NE(ref, nullptr);
    ResourceKey key;
    ResourceEntryPtr file(ResourceCache::CreateEntry(
        key.Init("other.cd", nullptr, kResourceCharSysProject, g_resourceLoader.rootCache, 0)));
    file.SetProjectObject(other, g_edClassRegistry.FindClass("Character Definition"));
    ASSERT_TRUE(file.IsLoaded());
    ref->set.Assign(file);
    EXPECT_EQ(ref->LoadedSet(), nullptr);
    EdClassInfo* refs = g_edClassRegistry.FindClass("Character Anim Set Reference");
    char text[64];
    // With no usable set behind the reference, reading "Name" falls back to the name it is waiting
    // for.
    ASSERT_GT(refs->FindRef("Name", 0)->GetValue(ref, kEdTypeString, text, sizeof text), 0);
    EXPECT_STREQ(text, "nothing");
    EXPECT_EQ(refs->FindRef("Animation Set", 0)->GetFieldPtr(ref), nullptr);
    ref->Resolve();  // nothing to let go of: the name still waits
    EXPECT_STREQ(ref->pendingName, "nothing");
    // The reference is not deleted here. Without this it would still hold the file when TearDown
    // resets the loader.
    ref->set.Reset();
}

// Links go through the file resource of a record, and without a project there is no record. The
// set is made and listed all the same, but the reference can only keep its name, "hero_default" or
// "extra".
TEST_F(CharSysCreateTest, WithoutAProjectANewSetIsNamedByItsReference) {
    CharSysProjectResetForTests();
    CharDef* def = NewDef("chars/hero/hero");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->projectFile, nullptr);
    EXPECT_STREQ(def->name, "hero");
    // The set exists but no file resource holds it: its name waits.
    EXPECT_EQ(g_charAnimSetList.GetCount(), 1);
    ASSERT_EQ(def->animSetRefs.GetCount(), 1);
    EXPECT_STREQ(def->animSetRefs.Head()->pendingName, "hero_default");
    CharAnimSetRef* ref = NewRef(def, "New...", "extra", nullptr);
    ASSERT_NE(ref, nullptr);
    EXPECT_STREQ(ref->pendingName, "extra");
    EXPECT_EQ(g_charAnimSetList.GetCount(), 2);
}

TEST_F(CharSysCreateTest, AStreamLoadTakesItsFileAndCacheAndMakesNothingFromParameters) {
    // Parameters a stream carries make no names, records or sets.
    CharDef* stray = NewDef("chars/villain/villain", 0x1006);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->name, nullptr);
    EXPECT_EQ(stray->modelFile, nullptr);
    EXPECT_EQ(stray->projectFile, nullptr);  // no load context
    EXPECT_EQ(stray->cache, nullptr);
    // The same arguments made by code would create a set called "stray". Under the stream flags
    // they leave the reference blank.
    EXPECT_EQ(NewRef(stray, "New...", "stray", nullptr, 0x1006)->pendingName, nullptr);
    EXPECT_EQ(project->files.GetCount(), 0);
    EXPECT_EQ(g_charAnimSetList.GetCount(), 0);
    // Removed so that the count of one definition at the end stands for the loaded one alone.
    CharDefHelper::Instance()->DeleteObject(stray, 0, nullptr, nullptr);

    // A definition file read for its record.
    CharDef* def = NewDef("chars/hero/hero");
    ASSERT_NE(def, nullptr);
    // With its set gone the reference waits for "hero_default", which is the name the loaded
    // definition shows below. It also brings the list of sets back to empty.
    CharAnimSetHelper::Instance()->DeleteObject(def->animSetRefs.Head()->LoadedSet(), 0, nullptr,
                                                nullptr);
    mk("chars");
    mk("chars/hero");
    // The contents are built while the definition is still alive, so this has to come before its
    // deletion on the next line.
    put("chars/hero/hero.cd", CharSysWriteObjectFile());
    CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr);
    project->Clear();
    project->SetName("NewProject");
    CharSysProjectFile* record =
        project->AddFile(CharSysProjectFile::kTypeCharDef, "hero", "chars/hero/hero.cd");
    ASSERT_NE(record, nullptr);
    // Adding the record is itself a change to the project. Clearing here leaves only what the load
    // does to be counted, and that must be nothing.
    heard.Clear();

    // The result carries an untyped pointer and its class. The cast below holds only for a
    // definition, which the class comparison confirms.
    const CharSysLoadResult loaded = record->LoadObjects(CharSys_GetResourceCache());
    auto* read = static_cast<CharDef*>(loaded.object);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(loaded.classInfo, g_edClassRegistry.FindClass("Character Definition"));
    EXPECT_EQ(read->projectFile, record);
    EXPECT_EQ(read->cache, CharSys_GetResourceCache());
    EXPECT_STREQ(read->name, "hero");
    EXPECT_STREQ(read->modelFile, "chars/hero/hero");
    ASSERT_EQ(read->animSetRefs.GetCount(), 1);
    EXPECT_STREQ(read->animSetRefs.Head()->pendingName, "hero_default");
    EXPECT_EQ(project->files.GetCount(), 1);
    // The path keeps its forward slashes. Creation by code would have written
    // "chars/hero\hero.cd", so the load did not rebuild the record's file name.
    EXPECT_STREQ(record->file, "chars/hero/hero.cd");
    EXPECT_EQ(g_charAnimSetList.GetCount(), 0);
    EXPECT_EQ(g_charDefList.GetCount(), 1);
    EXPECT_EQ(heard.modified, 0);
}

// The name is written first and the helper is then told which property changed. That second step
// carries the name over to the record.
TEST_F(CharSysCreateTest, RenamesFollowIntoTheFileRecordEveryTimeAndOtherChangesReloadTheModel) {
    CharDef* def = NewDef("hero");
    ASSERT_NE(def, nullptr);
    CharAnimSet* set = def->animSetRefs.Head()->LoadedSet();
    ASSERT_NE(set, nullptr);
    heard.Clear();
    EdClassInfo* defs = g_edClassRegistry.FindClass("Character Definition");
    EdClassInfo* sets = g_edClassRegistry.FindClass("Character Anim Set");
    struct Case {
        EdClassInterface* helper;
        EdClassInfo* classInfo;
        void* object;
        CharSysProjectFile* file;
        const char* newName;
    };
    const Case cases[] = {
        {CharDefHelper::Instance(), defs, def, def->projectFile, "heroine"},
        {CharDefHelper::Instance(), defs, def, def->projectFile, "hero"},
        {CharAnimSetHelper::Instance(), sets, set, set->projectFile, "hero moves"},
    };
    int32_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        EdRef* name = c.classInfo->FindRef("Name", 0);
        ASSERT_EQ(name->SetValue(c.object, kEdTypeString, c.newName,
                                 int32_t(std::char_traits<char>::length(c.newName)) + 1),
                  1);
        c.helper->OnPropertyChanged(c.object, name);
        EXPECT_STREQ(c.file->objectName, c.newName);
        // One event for each rename, even though the project has been marked modified since the
        // objects were made. Adding records, by contrast, is announced only when that mark is
        // first set.
        EXPECT_EQ(heard.modified, ++expected);
    }
    // Another property reloads the model (letting go of the one held) and
    // leaves the record alone.
    ResourceKey key;
    ResourceEntryPtr held(ResourceCache::CreateEntry(
        key.Init("held.as", nullptr, kResourceCharSysProject, g_resourceLoader.rootCache, 0)));
    // The definition now shares the entry with held. A count of 1 after the change shows that it
    // gave up its own share.
    def->model.Assign(held);
    CharDefHelper::Instance()->OnPropertyChanged(def, defs->FindRef("Model File", 0));
    EXPECT_NE(def->model.entry, held.entry);
    EXPECT_EQ(held.GetRefCount(), 1);
    EXPECT_STREQ(def->projectFile->objectName, "hero");
    EXPECT_EQ(heard.modified, expected);
}

}  // namespace

TEST_F(CharSysCreateTest, DeletingASetTakesItsEntriesOutOfItsUsersTables) {
    CharDef* def = NewDef(nullptr);
    ASSERT_NE(def, nullptr);
    def->cache = CharSys_GetResourceCache();
    CharAnimSetRef* ref = NewRef(def, "New...", "moves", "chars/extra");
    ASSERT_NE(ref, nullptr);
    CharAnimSet* moves = ref->LoadedSet();
    ASSERT_NE(moves, nullptr);
    CharAnimEntryParams params;
    params.action = CharSysStrDup("walk");
    params.animFile = CharSysStrDup("walk");
    ASSERT_NE(CharAnimEntryHelper::Instance()->CreateObject(&params, 4, kCharSysCreateByCode, moves,
                                                            nullptr),
              nullptr);
    // Binding builds the definition's table from the entries of its linked sets: one set with one
    // entry gives a count of 1.
    def->Bind(true);
    ASSERT_EQ(def->animTableCount, 1);

    // The table draws on entries that die with their set, so deleting the set has to clear it out
    // of each user's table. The only entry goes here, and the table itself becomes null instead of
    // staying allocated and empty.
    EXPECT_EQ(CharAnimSetHelper::Instance()->DeleteObject(moves, 0, nullptr, nullptr), 1);
    EXPECT_EQ(def->animTableCount, 0);
    EXPECT_EQ(def->animTable, nullptr);
}

TEST_F(CharSysCreateTest, ObjectsOutlivingTheProjectNoLongerNameItsRecords) {
    CharDef* def = NewDef("chars/hero/hero");
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->projectFile, nullptr);
    CharAnimSet* set = def->animSetRefs.Head()->LoadedSet();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->projectFile, nullptr);

    // The reference still holds the set's resource: both outlive the records.
    CharSysProjectResetForTests();
    project = nullptr;
    EXPECT_EQ(def->projectFile, nullptr);
    EXPECT_EQ(set->projectFile, nullptr);
    // Renaming them afterwards touches no record.
    EdClassInfo* defClass = g_edClassRegistry.FindClass("Character Definition");
    // The helper is told of a name change while projectFile is null, which it must accept without
    // trying to update a record. The same holds for the set below.
    CharDefHelper::Instance()->OnPropertyChanged(def, defClass->FindRef("Name", 0));
    EdClassInfo* setClass = g_edClassRegistry.FindClass("Character Anim Set");
    CharAnimSetHelper::Instance()->OnPropertyChanged(set, setClass->FindRef("Name", 0));
}
