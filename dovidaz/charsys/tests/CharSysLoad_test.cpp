// The project load: the project file through the project's classes, its
// object files through the character resource cache (anim sets first), the
// look-ups by name, binding, and files added from the editor.
#include "dovidaz/charsys/CharSysProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

std::vector<std::string> g_charSysLoadCreated;  // names of the objects, in creation order

// Sets or definitions of the test, made on the heap; top-level ones note
// themselves in the load context and definitions take its cache.
template <class T>
class CharSysLoadTest_Objects : public EdClassInterface {
public:
    ~CharSysLoadTest_Objects() override { Clear(); }
    void Clear() {
        for (T* o : objects)
            delete o;  // its destructor frees its name
        objects.clear();
    }
    void* NextObject(void* previous, void*) override {
        auto at = std::find(objects.begin(), objects.end(), previous);
        if (!previous)
            return objects.empty() ? nullptr : objects.front();
        return at == objects.end() || ++at == objects.end() ? nullptr : *at;
    }
    void* CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs* args) override {
        objects.push_back(new T);
        created.push_back(objects.back());
        if (CharSysLoadContext* context = CharSys_GetLoadContext(args)) {
            if constexpr (std::is_same_v<T, CharDef>)
                objects.back()->cache = context->cache;
            context->Note(classInfo, objects.back(), parent);
        }
        return objects.back();
    }
    int32_t DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) override {
        auto at = std::find(objects.begin(), objects.end(), object);
        if (at == objects.end())
            return 0;
        if constexpr (std::is_same_v<T, CharDef>)
            if (CMList<CharDef*>::Node* node = g_charDefList.Find(&*at))
                g_charDefList.Remove(node);
        delete *at;
        objects.erase(at);
        ++deleted;
        return 1;
    }
    // An object named so, as the stream would give it.
    T* Make(const char* name) {
        objects.push_back(new T);
        objects.back()->name = CharSysStrDup(name);
        return objects.back();
    }

    std::vector<T*> objects;
    std::vector<T*> created;
    int32_t deleted = 0;
};

// The events the project broadcasts.
struct CharSysLoadTest_Listener : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        if (eventId != kCharSysEventProjectModified && eventId != kCharSysEventProjectFileAdded)
            return 1;
        events.push_back(eventId);
        if (eventId == kCharSysEventProjectModified) {
            const auto* d = static_cast<const CharSysProjectEventData*>(data);
            payloads.push_back(reinterpret_cast<void*>(d->payload));
            classes.push_back(d->classInfo);
        }
        return 1;
    }
    std::vector<int32_t> events;
    std::vector<void*> payloads;
    std::vector<EdClassInfo*> classes;
};

// Files in a folder of their own, the framework pool (registry, resource
// entries), the resource loader, and a character-system pool big enough for
// the two 512 KiB blocks of a load; the project classes and test classes of
// sets and definitions registered.
class CharSysLoadTest : public CharSysPoolsTest<FileLayerTest> {
protected:
    CharSysLoadTest() : CharSysPoolsTest("charsys load tests", "charsys load tests: framework") {}

    void SetUp() override {
        FileLayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x80000, 32));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x400000));
        ASSERT_NE(CharSys_GetResourceCache(), nullptr);
        RegisterClasses();
        ASSERT_NE(CharSysProjectHelper::Register(&g_edClassRegistry), nullptr);
        g_charSysLoadCreated.clear();
    }
    void TearDown() override {
        CharSysProjectResetForTests();
        g_charDefList.Clear();
        g_charAnimSetList.Clear();
        sets.Clear();
        defs.Clear();
        ResetCharSysAndFramework();
        FileLayerTest::TearDown();
    }

    // Test classes of sets and definitions under the character system's
    // titles.
    virtual void RegisterClasses() {
        setClass = Register("Character Anim Set", &sets, offsetof(CharAnimSet, name));
        defClass = Register("Character Definition", &defs, offsetof(CharDef, name));
    }
    template <class T>
    static EdClassInfo* Register(const char* title, CharSysLoadTest_Objects<T>* objects,
                                 size_t nameOffset) {
        EdClassInfo* c = g_edClassRegistry.RegisterClass(title, objects, 0, nullptr, nullptr);
        if (c)
            c->AddRef(
                new CharSysEdStringRef("String", "Name", int32_t(nameOffset), 64, 0x40000002u));
        return c;
    }
    // Object files of one named set or definition.
    std::string SetFile(const char* name) {
        sets.Make(name);
        std::string file = CharSysWriteObjectFile();
        sets.Clear();
        return file;
    }
    std::string DefFile(const char* name) {
        defs.Make(name);
        std::string file = CharSysWriteObjectFile();
        defs.Clear();
        return file;
    }
    // A project file listing {type, object name, file} records.
    struct Record {
        int32_t type;
        const char* objectName;
        const char* file;
    };
    static std::string ProjectFile(std::initializer_list<Record> records) {
        CharSysProject* project = CharSysProject::Create(CharSys_GetDataPool());
        for (const Record& r : records)
            project->AddFile(r.type, r.objectName, r.file);
        std::string file = CharSysWriteObjectFile();
        delete project;
        return file;
    }
    static std::vector<std::string> Names(const std::vector<CharAnimSet*>& s,
                                          const std::vector<CharDef*>& d) {
        std::vector<std::string> names;
        for (const CharAnimSet* o : s)
            names.emplace_back(o->name ? o->name : "(none)");
        for (const CharDef* o : d)
            names.emplace_back(o->name ? o->name : "(none)");
        return names;
    }
    static CharSysProjectFile* RecordAt(int32_t index) {
        CMList<CharSysProjectFile*>::Node* n = CharSysProject::Instance()->files.Head();
        for (; n && index > 0; --index)
            n = CMList<CharSysProjectFile*>::NodeOf(n->next);
        return n ? n->value : nullptr;
    }

    CharSysLoadTest_Objects<CharAnimSet> sets;
    CharSysLoadTest_Objects<CharDef> defs;
    EdClassInfo* setClass = nullptr;
    EdClassInfo* defClass = nullptr;
};

constexpr int32_t kCharSysLoadDef = CharSysProjectFile::kTypeCharDef;
constexpr int32_t kCharSysLoadSet = CharSysProjectFile::kTypeAnimSet;

TEST_F(CharSysLoadTest, AProjectLoadsItsSetsBeforeItsDefinitions) {
    mk("chars");
    mk("chars/sets");
    put("chars/other.apj", ProjectFile({}));
    put("chars/hero.cd", DefFile("Hero"));
    put("chars/villain.cd", DefFile("Villain"));
    put("chars/sets/walk.as", SetFile("Walk"));
    put("chars/sets/run.as", SetFile("Run"));
    put("chars/game.apj", ProjectFile({{kCharSysLoadDef, "Hero", "hero.cd"},
                                       {kCharSysLoadSet, "Walk", "sets/walk.as"},
                                       {3, "Odd", "odd.xx"},
                                       {kCharSysLoadDef, "Villain", "villain.cd"},
                                       {kCharSysLoadSet, "Run", "sets\\run.as"}}));

    EXPECT_EQ(CharSys_LoadProject("chars\\game.apj"), 6);
    EXPECT_STREQ(CharSys_GetRootFolder(), "chars\\");
    CharSysProject* project = CharSysProject::Instance();
    ASSERT_NE(project, nullptr);
    EXPECT_STREQ(project->name, "chars\\game.apj");
    EXPECT_EQ(project->attributes, 0);
    ASSERT_EQ(project->files.GetCount(), 5);
    EXPECT_EQ(Names(sets.created, defs.created),
              (std::vector<std::string>{"Walk", "Run", "Hero", "Villain"}));
    // Every record holds its loaded object; the odd type loads nothing.
    for (int32_t i : {0, 1, 3, 4}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(RecordAt(i)->resource.IsLoaded());
        EXPECT_EQ(RecordAt(i)->resource.GetRefCount(), 1);
    }
    EXPECT_EQ(RecordAt(2)->resource.entry, nullptr);
    EXPECT_EQ(CharSys_LoadedCharDef(RecordAt(0)->resource), defs.created[0]);
    EXPECT_EQ(CharSys_LoadedAnimSet(RecordAt(1)->resource), sets.created[0]);
    EXPECT_EQ(CharSys_LoadedAnimSet(RecordAt(0)->resource), nullptr);  // of another class
    for (const CharAnimSet* s : sets.created)
        EXPECT_EQ(s->bound, 1);
    for (const CharDef* d : defs.created) {
        EXPECT_EQ(d->bound, 1);
        EXPECT_EQ(d->cache, CharSys_GetResourceCache());
    }

    // Looking a file up again shares its resource.
    {
        ResourceEntryPtr again = CharSys_FindAnimSet("RUN", CharSys_GetResourceCache());
        EXPECT_EQ(again.entry, RecordAt(4)->resource.entry);
        EXPECT_EQ(again.GetRefCount(), 2);
    }
    EXPECT_EQ(RecordAt(4)->resource.GetRefCount(), 1);
    EXPECT_EQ(sets.created.size(), 2u);

    // A second project deletes the first with its records, whose objects go.
    CharSys_LoadProjectFile("chars\\other.apj");
    EXPECT_EQ(sets.deleted + defs.deleted, 4);
    EXPECT_TRUE(sets.objects.empty() && defs.objects.empty());
    ASSERT_NE(CharSysProject::Instance(), nullptr);
    EXPECT_EQ(CharSysProject::Instance()->files.GetCount(), 0);
}

TEST_F(CharSysLoadTest, AnObjectFileHoldingAProjectLeavesTheProjectAlone) {
    // The definition file is the project file itself: a project whose
    // record names the project's own file.
    mk("chars");
    const std::string file =
        ProjectFile({{kCharSysLoadDef, "Hero", "game.apj"}, {kCharSysLoadSet, "Walk", "game.apj"}});
    put("chars/game.apj", file);
    CharSys_LoadProject("chars\\game.apj");
    CharSysProject* project = CharSysProject::Instance();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->files.GetCount(), 2);
    EXPECT_FALSE(RecordAt(0)->resource.IsLoaded());
    EXPECT_FALSE(RecordAt(1)->resource.IsLoaded());
    // Nor does a file added from the editor, or one read from memory.
    EXPECT_EQ(CharSys_AddProjectFile("chars\\game.cd"), nullptr);
    EXPECT_FALSE(
        RecordAt(0)->LoadObjectsFromMemory(file.data(), int32_t(file.size()), nullptr).object);
    EXPECT_EQ(project->files.GetCount(), 2);
    EXPECT_EQ(CharSysProject::Instance(), project);
}

TEST_F(CharSysLoadTest, DuringShutDownRecordsLetGoOfNothing) {
    put("walk.as", SetFile("Walk"));
    put("game.apj", ProjectFile({{kCharSysLoadSet, "Walk", "walk.as"}}));
    CharSys_LoadProject("game.apj");
    ASSERT_EQ(sets.objects.size(), 1u);
    ResourceEntry* entry = RecordAt(0)->resource.entry;
    ASSERT_NE(entry, nullptr);
    g_resourceLoader.shuttingDown = 1;
    delete CharSysProject::Instance();
    g_resourceLoader.shuttingDown = 0;
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_EQ(sets.deleted, 0);
    entry->Release();  // the reference the record kept
    EXPECT_EQ(sets.deleted, 1);
}

TEST_F(CharSysLoadTest, AProjectFileThatMakesNoProjectGivesANewUnmodifiedOne) {
    // The new project is not marked modified: saving it would put an empty
    // project over the file that failed to load.
    GameFramework game;
    CharSysLoadTest_Listener heard;
    game.AddEventListener(&heard);
    put("empty.apj", "");
    put("damaged.apj", ProjectFile({{kCharSysLoadSet, "Walk", "walk.as"}}).substr(0, 40));
    for (const char* path : {"missing.apj", "empty.apj", "damaged.apj"}) {
        SCOPED_TRACE(path);
        CharSysProject* project = CharSys_LoadProjectFile(path);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project, CharSysProject::Instance());
        EXPECT_STREQ(project->name, path);
        EXPECT_EQ(project->attributes, 0);
        EXPECT_EQ(project->files.GetCount(), 0);
        EXPECT_TRUE(heard.events.empty());
    }
    // The first change marks and announces it; further additions no longer
    // announce it.
    CharSysProject::Instance()->MarkModified(false);
    EXPECT_EQ(CharSysProject::Instance()->attributes, CharSysProject::kAttrModified);
    EXPECT_EQ(heard.events, std::vector<int32_t>{kCharSysEventProjectModified});
    EXPECT_EQ(heard.payloads.back(), CharSysProject::Instance());
    EXPECT_EQ(heard.classes.back(), g_edClassRegistry.FindClass("CharSys Project"));
    CharSysProject::Instance()->MarkModified(false);
    EXPECT_EQ(heard.events.size(), 1u);
    CharSysProject::Instance()->MarkModified(true);  // renames do, every time
    EXPECT_EQ(heard.events.size(), 2u);
    // A record whose path is too long for a resource key finds nothing.
    const std::string longName = std::string(130, 'x') + ".as";
    CharSysProject::Instance()->AddFile(kCharSysLoadSet, "Long", longName.c_str());
    EXPECT_EQ(CharSys_FindAnimSet("Long", CharSys_GetResourceCache()).entry, nullptr);
    // Without a project, nothing is found.
    delete CharSysProject::Instance();
    EXPECT_EQ(CharSys_FindAnimSet("Walk", CharSys_GetResourceCache()).entry, nullptr);
    EXPECT_EQ(CharSys_FindCharDef("Hero", CharSys_GetResourceCache(), true).entry, nullptr);
    EXPECT_EQ(CharSys_LoadProject("chars\\missing.apj"), 6);
    EXPECT_EQ(CharSysProject::Instance()->files.GetCount(), 0);
}

TEST_F(CharSysLoadTest, FilesAddedFromTheEditorJoinTheProject) {
    GameFramework game;
    CharSysLoadTest_Listener heard;
    game.AddEventListener(&heard);
    mk("sets");
    mk("more");
    put("sets/walk.as", SetFile("Walk"));
    put("more/run.as", SetFile("Run"));
    put("hero.cd", DefFile("Hero"));
    put("nothing.cd", "");

    // Another extension: nothing, not even a project.
    const char* const others[] = {"walk.txt", "walk", "sets.as\\walk", nullptr};
    for (const char* path : others)
        EXPECT_EQ(CharSys_AddProjectFile(path), nullptr);
    EXPECT_EQ(CharSysProject::Instance(), nullptr);
    EXPECT_TRUE(heard.events.empty());

    CharSysProjectFile* walk = CharSys_AddProjectFile("sets\\walk.AS");
    ASSERT_NE(walk, nullptr);
    CharSysProject* project = CharSysProject::Instance();
    ASSERT_NE(project, nullptr);
    EXPECT_STREQ(project->name, "NewProject");
    EXPECT_EQ(project->attributes, CharSysProject::kAttrModified);
    EXPECT_EQ(walk->type, kCharSysLoadSet);
    EXPECT_STREQ(walk->objectName, "Walk");
    EXPECT_STREQ(walk->file, "sets\\walk.AS");
    EXPECT_EQ(heard.events,
              (std::vector<int32_t>{kCharSysEventProjectModified, kCharSysEventProjectFileAdded}));

    // A definition refers to the set by name: adding the set's file binds it.
    CharDef* hero = defs.Make("Hero");
    hero->cache = CharSys_GetResourceCache();
    ASSERT_NE(g_charDefList.AddTail(hero), nullptr);
    auto* ref = new CharAnimSetRef;
    ref->owner = hero;
    ref->pendingName = CharSysStrDup("Run");
    hero->animSetRefs.InsertAfter(ref, nullptr);
    CharSys_BindAll();
    EXPECT_EQ(hero->bound, 1);
    EXPECT_STREQ(ref->pendingName, "Run");  // no such set yet
    EXPECT_EQ(ref->LoadedSet(), nullptr);

    heard.events.clear();
    CharSysProjectFile* run = CharSys_AddProjectFile("more/run.as");
    ASSERT_NE(run, nullptr);
    EXPECT_STREQ(run->objectName, "Run");
    EXPECT_EQ(heard.events, std::vector<int32_t>{kCharSysEventProjectFileAdded});
    ASSERT_NE(ref->LoadedSet(), nullptr);
    EXPECT_STREQ(ref->LoadedSet()->name, "Run");
    EXPECT_EQ(ref->pendingName, nullptr);
    EXPECT_EQ(ref->LoadedSet()->bound, 1);

    // Resolving again lets go of the set and finds it once more by name.
    CharAnimSet* before = ref->LoadedSet();
    CharSys_ResolveAllAnimSetRefs();
    EXPECT_EQ(ref->LoadedSet(), before);
    EXPECT_EQ(ref->pendingName, nullptr);

    // A definition file, and one whose load creates nothing (removed again).
    CharSysProjectFile* def = CharSys_AddProjectFile("HERO.cd");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type, kCharSysLoadDef);
    EXPECT_STREQ(def->objectName, "Hero");
    const int32_t count = project->files.GetCount();
    EXPECT_EQ(CharSys_AddProjectFile("nothing.cd"), nullptr);
    EXPECT_EQ(CharSys_AddProjectFile("absent.as"), nullptr);
    EXPECT_EQ(project->files.GetCount(), count);
    EXPECT_EQ(project->FindFileByPath("absent.as"), nullptr);

    hero->animSetRefs.Remove(ref);
    delete ref;
}

TEST_F(CharSysLoadTest, ALoadLeavesOnlyItsObjectsInThePool) {
    const std::string file = SetFile("A set with a name long enough");
    // The first load settles the pool's blocks; the second finds it as the
    // first left it, plus its object's name, and gives that back.
    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    sets.Clear();
    const std::vector<uintptr_t> before = PoolState();
    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    ASSERT_EQ(sets.objects.size(), 1u);
    EXPECT_STREQ(sets.objects[0]->name, "A set with a name long enough");
    EXPECT_NE(PoolState(), before);
    sets.Clear();
    EXPECT_EQ(PoolState(), before);
}

// The same over the character system's own classes.
class CharSysLoadRealTest : public CharSysLoadTest {
protected:
    void RegisterClasses() override { CharSys_RegisterClasses(&g_edClassRegistry); }
};

TEST_F(CharSysLoadRealTest, DefinitionsAndSetsLoadAsTheFilesObjects) {
    auto* def = static_cast<CharDef*>(
        CharDefHelper::Instance()->CreateObject(nullptr, 4, 0, nullptr, nullptr));
    ASSERT_NE(def, nullptr);
    def->name = CharSysStrDup("Hero");
    mk("chars");
    put("chars/hero.cd", CharSysWriteObjectFile());
    CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr);
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 0, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    set->name = CharSysStrDup("Walk");
    put("chars/walk.as", CharSysWriteObjectFile());
    CharAnimSetHelper::Instance()->DeleteObject(set, 0, nullptr, nullptr);
    ASSERT_EQ(g_charDefList.GetCount() + g_charAnimSetList.GetCount(), 0);
    put("chars/game.apj",
        ProjectFile({{kCharSysLoadDef, "Hero", "hero.cd"}, {kCharSysLoadSet, "Walk", "walk.as"}}));

    CharSys_LoadProject("chars\\game.apj");
    ASSERT_NE(CharSysProject::Instance(), nullptr);
    CharDef* hero = CharSys_LoadedCharDef(RecordAt(0)->resource);
    CharAnimSet* walk = CharSys_LoadedAnimSet(RecordAt(1)->resource);
    ASSERT_TRUE(hero && walk);
    EXPECT_STREQ(hero->name, "Hero");
    EXPECT_EQ(hero->projectFile, RecordAt(0));
    EXPECT_EQ(hero->cache, CharSys_GetResourceCache());
    EXPECT_EQ(hero->bound, 1);
    EXPECT_STREQ(walk->name, "Walk");
    EXPECT_EQ(walk->projectFile, RecordAt(1));
    EXPECT_EQ(walk->bound, 1);
    EXPECT_EQ(g_charDefList.GetCount(), 1);
    EXPECT_EQ(g_charAnimSetList.GetCount(), 1);

    // The project goes, and with its records the objects their files made.
    delete CharSysProject::Instance();
    EXPECT_EQ(g_charDefList.GetCount(), 0);
    EXPECT_EQ(g_charAnimSetList.GetCount(), 0);
}

}  // namespace
