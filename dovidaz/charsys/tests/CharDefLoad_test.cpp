// Binding and loading of definitions, anim sets and entries: the tables of
// entries by game action, use counts, animation files loose and from the
// sets' archives, exit frames, playback time, and the lock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "davade/anim/tests/animwriter.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qopak.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qofile/tests/qopak_support.h"
#include "davade/qomath/qohalf.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysAppData.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"

namespace {

using pak_support::Bytes;

// Game actions of the tests: walk 0, run 1, jump 7; every other name has
// none.
int32_t CharDefLoadTest_actionId(const char* name) {
    // The match is exact and case-sensitive. Ids 2 to 6 are given to no name, so a table built
    // from these names has gaps, and -1 is the "no action" value that entries carry as their
    // actionId.
    if (std::strcmp(name, "walk") == 0)
        return 0;
    if (std::strcmp(name, "run") == 0)
        return 1;
    if (std::strcmp(name, "jump") == 0)
        return 7;
    return -1;
}

// A sampled animation of one still joint whose frame span is start + span.
Bytes CharDefLoadTest_sampled(uint16_t start, uint16_t span) {
    // The exit frame read back from such a file is the sum of the two arguments: start 3 and span
    // 20 give 23 in the exit frame test.
    anim_test::AnimWriter w;
    w.start = start;
    w.span = span;
    // The nine channels of the one joint all hold the same constant, so only the frame range
    // differs between files built here.
    w.joints = {anim_test::Joint{0, std::vector<anim_test::Chan>(9, anim_test::Const(14))}};
    return w.Build();
}

// A keyed animation of one constant channel whose frame count is frames.
Bytes CharDefLoadTest_keyed(float frames) {
    anim_test::KeyedWriter w;
    w.channels = {{anim_test::KeyedComp{0, 2.5f, {}}}};
    // The frame count is the float in the first four bytes of the built file. It is patched in
    // afterwards, so that values such as infinity or 1e9 can be put there whatever the writer
    // itself would store.
    Bytes b = w.Build();
    std::memcpy(b.data(), &frames, 4);
    return b;
}

// Application data counting its calls.
struct CharDefLoadTest_DefData : CharDefAppData {
    // Besides counting, this keeps the definition passed in, so that a test can check that the
    // object was bound to its own definition.
    void Bind(CharDef* def) override {
        ++binds;
        bound = def;
    }
    void Apply() override { ++applies; }
    void Release() override { ++unloads; }
    // The counter named unloads counts calls of Release; a balanced run ends with applies equal to
    // unloads.
    int32_t binds = 0, applies = 0, unloads = 0;
    CharDef* bound = nullptr;
};
// The counterpart for one entry. A set calls Load and Unload of this object when its entries are
// really loaded or unloaded, not each time the set's use count changes.
struct CharDefLoadTest_AnimData : CharAnimAppData {
    void Bind() override { ++binds; }
    void Load() override { ++loads; }
    void Unload() override { ++unloads; }
    int32_t binds = 0, loads = 0, unloads = 0;
};

// Files in a folder of their own under the root folder "chars\", the
// framework pool and resource loader, a character-system pool with its
// cache and classes, and the tests' game actions (10 of them).
class CharDefLoadTest : public CharSysPoolsTest<FileLayerTest> {
protected:
    // Valid action ids are 0 to 9. The tests use kActions itself as the first id out of range.
    static constexpr int32_t kActions = 10;

    CharDefLoadTest() : CharSysPoolsTest("char def load tests", "char def load tests: framework") {}

    void SetUp() override {
        // The order matters: the files come first, then the framework, then the character system,
        // whose cache and classes can be fetched only once it is up. The ASSERT_NO_FATAL_FAILURE
        // wrappers are needed because a fatal failure inside a helper returns from that helper
        // only.
        FileLayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x80000, 64));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x400000));
        cache = CharSys_GetResourceCache();
        ASSERT_NE(cache, nullptr);
        CharSys_RegisterClasses(&g_edClassRegistry);
        // The game's data classes: only objects of these are called into.
        defDataClass = g_edClassRegistry.RegisterClass("CharDefLoadTest Def Data", nullptr,
                                                       0x20020u, nullptr, nullptr);
        animDataClass = g_edClassRegistry.RegisterClass("CharDefLoadTest Anim Data", nullptr,
                                                        0x20020u, nullptr, nullptr);
        CharSys_SetDefAppDataClass(defDataClass);
        CharSys_SetAnimAppDataClass(animDataClass);
        CharSysSettings settings{};
        settings.animIdCount = kActions;
        settings.animIdHook = CharDefLoadTest_actionId;
        CharSys_InstallSettings(settings);
        // File names are built on this folder: file "walk" of a set in folder "hero" is looked for
        // as "chars\hero\walk_ps3.an3".
        CharSys_SetRootFolderFromPath("chars\\game.apj");
        mk("chars");
        mk("chars/hero");
        QoSeamsResetForTests();
        // Cleared as the last step, so that nothing done while setting up shows in the counts a
        // test compares.
        for (ResourceCallCounts& c : g_resourceCallCounts)
            c = {};
    }
    void TearDown() override {
        CharSys_SetDefAppDataClass(nullptr);
        CharSys_SetAnimAppDataClass(nullptr);
        // The handles on the sets' resources are dropped unreleased, so that
        // the sets go with the test and not through their class.
        g_resourceLoader.shuttingDown = 1;
        // Definitions go before the sets, because their references still hold resources that point
        // to those sets.
        for (CharDef* def : defs) {
            def->ReleaseAnimTable();
            // The data objects are locals of the test bodies and are gone by now, so the pointer
            // is cleared before the destructor can meet it.
            def->appData = {};
            delete def;
        }
        // The flag covers only the deletion of the definitions. The sets are then deleted
        // directly, as the fixture owns them.
        g_resourceLoader.shuttingDown = 0;
        for (CharAnimSet* set : sets)
            delete set;
        // The global list points into this fixture's pakList and paks, so it is taken away before
        // the archives it names are closed.
        QoFileSetPakList(nullptr);
        for (QoPak* pak : paks)
            QoPakClose(pak);
        QoPakResetForTests();
        CharSysSettingsResetForTests();
        ResetCharSysAndFramework();
        QoSeamsResetForTests();
        FileLayerTest::TearDown();
    }

    // A set "hero_default" of folder "hero" (or as given); bound later.
    CharAnimSet* Set(const char* name = "hero_default", const char* folder = "hero") {
        // The strings are copies made by CharSysStrDup, not the literals themselves. The new set
        // is kept in sets and deleted in TearDown, so a test must not delete it.
        CharAnimSetParams params;
        params.name = CharSysStrDup(name);
        params.folder = CharSysStrDup(folder);
        sets.push_back(new CharAnimSet(&params, nullptr, cache));
        return sets.back();
    }
    // An entry at the tail of the set, of the action and file.
    static CharAnimEntry* Entry(CharAnimSet* set, const char* action, const char* file) {
        CharAnimEntryParams params;
        params.action = CharSysStrDup(action);
        params.animFile = CharSysStrDup(file);
        auto* entry = new CharAnimEntry(&params, set);
        // Adding behind the tail keeps list order equal to the order of the calls. The tests rely
        // on it when they pick entries with Head, Tail or GetNth and when they compare the built
        // table.
        set->entries.InsertAfter(entry, set->entries.Tail());
        return entry;
    }
    CharDef* Def() {
        // The fixture owns the definition and deletes it in TearDown, also when a test stops early
        // at a failed ASSERT.
        defs.push_back(new CharDef(nullptr, nullptr, cache));
        return defs.back();
    }
    // A reference of the definition holding the set as a loaded project-file
    // resource, at the tail of its references.
    CharAnimSetRef* Refer(CharDef* def, CharAnimSet* set) {
        auto* ref = new CharAnimSetRef;
        ref->owner = def;
        def->animSetRefs.InsertAfter(ref, def->animSetRefs.Tail());
        ResourceKey key;
        // The key is the set's name with ".as" added, so set "first" gets "first.as". The entry is
        // created directly and given the finished set, so no project file has to exist on disk.
        key.Init((std::string(set->name) + ".as").c_str(), nullptr, kResourceCharSysProject, cache,
                 0);
        ResourceEntryPtr handle(ResourceCache::CreateEntry(key));
        handle.SetAnimSet(set);
        // The local handle ends with this function; the reference's own handle is what ties the
        // definition to the set from here on.
        ref->set.Assign(handle);
        return ref;
    }
    void Put(const std::string& rel, const Bytes& bytes) {
        // The string is built from the byte range and not from a C string, so zero bytes inside
        // the data are kept.
        put(rel, std::string(bytes.begin(), bytes.end()));
    }
    // A loaded-archive image of the members.
    void PutArchive(const std::string& rel, const std::vector<std::pair<std::string, Bytes>>& m) {
        // These archives are read whole as a resource when a set loads. The ones made by
        // ListArchive are opened as streams and serve for locating members.
        std::vector<pak_support::LoadedEntry> entries;
        for (const auto& [name, data] : m)
            entries.push_back({name, data});
        Put(rel, pak_support::WriteLoaded(kQoPakDirMagic, entries));
    }
    // Puts a streamed archive holding the named members into the global pak
    // list.
    void ListArchive(const std::string& rel, const std::vector<std::string>& members) {
        // Each member is 100 equal bytes: only where a member lies matters to the tests, not what
        // it holds.
        pak_support::Archive a;
        for (const std::string& m : members)
            a.members.emplace_back(m, Bytes(100, 7));
        Put(rel, pak_support::WriteArchive(a));
        // The cursor is passed by address, so a further archive can take its memory behind the one
        // opened before it. The arena must outlive the open archives.
        QoPak* pak = QoPakOpen(rel.c_str(), &arenaCursor, arenaEnd, nullptr, kQoFileModeRead);
        ASSERT_NE(pak, nullptr);
        paks.push_back(pak);
        // Count and pointer are set again on each call, because push_back may move the vector's
        // storage and leave the old pointer dangling.
        pakList.count = int32_t(paks.size());
        pakList.paks = paks.data();
        QoFileSetPakList(&pakList);
    }
    static const char* PakOf(const ResourceEntryPtr& handle) {
        // Null comes back for an empty handle, for an entry without a resource and for a resource
        // that names no archive. A null result therefore shows a loose load only together with a
        // check that the animation is there.
        return handle.entry && handle.entry->resource ? handle.entry->resource->pakName : nullptr;
    }

    ResourceCache* cache = nullptr;
    EdClassInfo* defDataClass = nullptr;
    EdClassInfo* animDataClass = nullptr;
    std::vector<CharAnimSet*> sets;
    std::vector<CharDef*> defs;
    // The declaration order matters: members are initialised from top to bottom, the cursor needs
    // the arena's address and the end needs the cursor. The arena has 1 << 20 = 1048576 bytes.
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 20);
    uintptr_t arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t arenaEnd = arenaCursor + arena.size();
    std::vector<QoPak*> paks;
    QoPakList pakList{0, nullptr};
};

TEST_F(CharDefLoadTest, AnActionInTwoSetsIsFoundEntryByEntry) {
    CharAnimSet* first = Set("first");
    // The file has the same name as the action, so the later lookups by "dance" show that a
    // matching name alone does not make an entry without an action findable.
    CharAnimEntry* dance = Entry(first, "dance", "dance");  // no such action
    CharAnimEntry* run = Entry(first, "run", "run");
    CharAnimEntry* walk1 = Entry(first, "walk", "walk1");
    CharAnimSet* second = Set("second");
    CharAnimEntry* walk2 = Entry(second, "walk", "walk2");
    CharAnimEntry* none = Entry(second, nullptr, "none");
    CharAnimEntry* walk3 = Entry(second, "walk", "walk3");
    CharDef* def = Def();
    Refer(def, first);
    Refer(def, second);
    // Binding fills in each entry's actionId through the installed hook. It has to come before
    // BuildAnimTable, which sorts and counts by that id.
    first->Bind();
    second->Bind();
    EXPECT_EQ(dance->actionId, -1);
    EXPECT_EQ(none->actionId, -1);
    EXPECT_EQ(walk2->actionId, 0);
    EXPECT_EQ(run->actionId, 1);

    def->BuildAnimTable();
    // Set by set: no action first, then by action in list order.
    ASSERT_EQ(def->animTableCount, 6);
    // The first set has the ids -1, 1, 0 in list order and becomes dance, walk1, run. The second
    // has 0, -1, 0 and becomes none, walk2, walk3; the two walks keep their order.
    EXPECT_EQ(std::vector<CharAnimEntry*>(def->animTable, def->animTable + 6),
              (std::vector<CharAnimEntry*>{dance, walk1, run, none, walk2, walk3}));
    EXPECT_EQ(def->actionCount, kActions);
    // The count runs over both sets, walk1, walk2 and walk3, while firstPerAction is an index into
    // the whole table, where walk1 stands at 1. An action without entries has -1 there.
    EXPECT_EQ(def->countPerAction[0], 3);
    EXPECT_EQ(def->firstPerAction[0], 1);  // in the first set's group
    EXPECT_EQ(def->countPerAction[1], 1);
    EXPECT_EQ(def->firstPerAction[7], -1);

    // The position counts among the entries of one action across all sets, and is not a table
    // index: walk2 stands at 4 in the table but is the second walk, so its position is 1. The
    // sub-action matches the entry's file name regardless of case; null takes the first entry of
    // the action.
    const struct {
        int32_t action;
        const char* subAction;
        CharAnimEntry* found;
        int32_t position;
    } cases[] = {
        {0, nullptr, walk1, 0},    {0, "WALK2", walk2, 1},     {0, "walk3", walk3, 2},
        {1, nullptr, run, 0},      {1, "walk2", nullptr, -1},  {0, "dance", nullptr, -1},
        {7, nullptr, nullptr, -1}, {-1, nullptr, nullptr, -1}, {kActions, nullptr, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << (c.subAction ? c.subAction : "-"));
        // 99 is neither a possible position nor the -1 of a failed search, so the check below
        // proves that the position is written in both cases.
        int32_t position = 99;
        EXPECT_EQ(def->FindAnim(c.action, c.subAction, &position), c.found);
        EXPECT_EQ(position, c.position);
    }
    // Entries without an action are never found.
    for (int32_t a = 0; a < kActions; ++a)
        for (const char* sub : {static_cast<const char*>(nullptr), "dance", "none"}) {
            // The position is optional: null may be passed for it.
            CharAnimEntry* found = def->FindAnim(a, sub, nullptr);
            EXPECT_TRUE(found != dance && found != none);
        }
}

TEST_F(CharDefLoadTest, WithoutLoadedSetsTheTableIsEmptyAndFindsNothing) {
    // Three ways to have nothing: no references at all, a reference with only a pending name, and
    // a reference to a set without entries. Each must give a null table, not an allocated one of
    // length 0.
    CharDef* def = Def();
    CharDef* pending = Def();
    auto* ref = new CharAnimSetRef;  // a set not found: its name waits
    ref->owner = pending;
    ref->pendingName = CharSysStrDup("missing");
    pending->animSetRefs.InsertAfter(ref, nullptr);
    CharDef* empty = Def();
    Refer(empty, Set("empty"));
    for (CharDef* d : {def, pending, empty}) {
        d->BuildAnimTable();
        EXPECT_EQ(d->animTable, nullptr);
        EXPECT_EQ(d->animTableCount, 0);
        // Starts at a value other than -1, so that the search must write it even when there is no
        // table.
        int32_t position = 5;
        EXPECT_EQ(d->FindAnim(0, nullptr, &position), nullptr);
        EXPECT_EQ(position, -1);
    }
    // Without a hook no entry has an action.
    CharSysSettings settings = g_charSysSettings;
    settings.animIdHook = nullptr;
    CharSys_InstallSettings(settings);
    CharAnimSet* set = Set("walks");
    Entry(set, "walk", "walk");
    set->Bind();
    EXPECT_EQ(set->entries.Head()->actionId, -1);
    Refer(def, set);
    def->BuildAnimTable();
    // The entry still takes a place in the table; it just belongs to no action, so a search cannot
    // reach it.
    EXPECT_EQ(def->animTableCount, 1);
    EXPECT_EQ(def->FindAnim(0, nullptr, nullptr), nullptr);
}

TEST_F(CharDefLoadTest, TablesGoBackToThePoolWithTheirSizes) {
    CharAnimSet* set = Set();
    for (const char* action : {"walk", "run", "jump"})
        Entry(set, action, action);
    set->Bind();
    CharDef* def = Def();
    Refer(def, set);
    def->BuildAnimTable();  // settles the pool's blocks
    def->ReleaseAnimTable();
    // The comparison needs the same pool state to the word. The first build and release may split
    // or join free blocks, so the snapshot is taken only after one full round.
    const std::vector<uintptr_t> before = PoolState();
    def->BuildAnimTable();
    def->BuildAnimTable();  // a rebuild frees the old tables first
    // Shows that the tables really take pool memory; without this the equality further down would
    // prove nothing.
    EXPECT_NE(PoolState(), before);
    // The jump entry was added last and has id 7, so this also checks that the rebuilt table is
    // usable.
    EXPECT_EQ(def->FindAnim(7, nullptr, nullptr), set->entries.Tail());
    def->ReleaseAnimTable();
    EXPECT_EQ(PoolState(), before);
    EXPECT_EQ(def->animTable, nullptr);
    EXPECT_EQ(def->actionCount, 0);
}

TEST_F(CharDefLoadTest, BindingMarksTheArchivesASetNeedsAndLocatesIt) {
    ListArchive("data.pak",
                {"chars\\hero\\hero_default_an3_ps3.pak", "chars\\hero\\hero_default.pak"});
    // The expected locators are read from the listed archive before any set is bound, and Bind
    // must then arrive at the same values.
    const int64_t an3 = QoPakLocate("chars\\hero\\hero_default_an3_ps3.pak");
    const int64_t plain = QoPakLocate("chars\\hero\\hero_default.pak");
    ASSERT_NE(an3, -1);
    ASSERT_NE(plain, -1);
    // In packedMask, 0x02 asks for the animation archive and 0x20 for the blend shape archive.
    // Without packed names the locator follows the animation archive only, so 0x20 alone leaves it
    // at -1. With packed names one archive serves both kinds, and 0x20 is enough to locate it.
    const struct {
        uint8_t packedMask;
        bool packedMode;
        uint8_t needsAnim, needsBlendShape;
        int64_t locator;
    } cases[] = {
        {0x00, false, 0, 0, -1},   {0x02, false, 1, 0, an3},
        {0x20, false, 0, 1, -1},   {0x22, false, 1, 1, an3},
        {0x20, true, 0, 1, plain}, {0x01 | 0x10, false, 0, 0, -1},  // other kinds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.packedMask) << " " << c.packedMode);
        QoFileSetPackedNames(c.packedMode);
        // Each case needs a new set, since Bind does its work only once per set.
        CharAnimSet* set = Set();
        // This entry keeps an empty mask, so the need has to be gathered over all entries and not
        // taken from the first.
        Entry(set, "walk", "walk");
        Entry(set, "run", "run")->packedMask = c.packedMask;
        set->Bind();
        EXPECT_EQ(set->bound, 1);
        EXPECT_EQ(set->needsAnimPak, c.needsAnim);
        EXPECT_EQ(set->needsBlendShapePak, c.needsBlendShape);
        EXPECT_EQ(set->pakLocator, c.locator);
        EXPECT_EQ(set->entries.Tail()->actionId, 1);
        // In the cases without 0x02 a second evaluation would turn needsAnimPak from 0 to 1, so
        // the check below shows that it does not take place.
        set->entries.Tail()->packedMask = 0x02;
        set->Bind();  // once only
        EXPECT_EQ(set->needsAnimPak, c.needsAnim);
    }
    // A set whose archive is not listed, and one without a folder.
    QoFileSetPackedNames(0);
    // The need and the locator are independent: the masks alone set needsAnimPak, while the
    // locator stays at -1 when no listed member has the set's path.
    for (CharAnimSet* set : {Set("villain"), Set("hero_default", nullptr)}) {
        Entry(set, "walk", "walk")->packedMask = 0x02;
        set->Bind();
        EXPECT_EQ(set->needsAnimPak, 1);
        EXPECT_EQ(set->pakLocator, -1);
    }
}

TEST_F(CharDefLoadTest, EntriesLoadLooseOrFromTheSetsArchives) {
    const Bytes anim = CharDefLoadTest_sampled(0, 24);
    ASSERT_TRUE(QoAnimCheck(anim.data(), anim.size()));
    // Only walk exists as a loose file, and it is in none of the archives; run, jump and face
    // exist only inside archives. Each entry can thus be loaded from one place only.
    Put("chars/hero/walk_ps3.an3", anim);
    for (bool packedMode : {false, true}) {
        SCOPED_TRACE(packedMode);
        QoFileSetPackedNames(packedMode);
        // The face member holds the same sampled animation as the others, since the test is about
        // where the data is found.
        const std::vector<std::pair<std::string, Bytes>> an3 = {{"run_ps3.an3", anim},
                                                                {"jump_ps3.an3", anim}};
        const std::vector<std::pair<std::string, Bytes>> cbs = {{"face.cbs", anim}};
        // The split archives of the first pass are still on disk during the second one. That is
        // why the archive's name is compared below, and not just whether something was loaded.
        if (packedMode) {
            std::vector<std::pair<std::string, Bytes>> all = an3;
            all.push_back(cbs[0]);
            PutArchive("chars/hero/hero_default.pak", all);
        } else {
            PutArchive("chars/hero/hero_default_an3_ps3.pak", an3);
            PutArchive("chars/hero/hero_default_cbs.pak", cbs);
        }
        // Cleared for each pass; otherwise the two archive loads of the first pass would be added
        // to the one of the second.
        for (ResourceCallCounts& c : g_resourceCallCounts)
            c = {};
        CharAnimSet* set = Set();
        CharAnimEntry* walk = Entry(set, "walk", "walk");
        walk->looseMasks[0] = 0x02;
        CharAnimEntry* run = Entry(set, "run", "run");
        // Index 0 of the mask arrays stands for the animation file and index 1 for the blend shape
        // file. packedMask is the union over both, which Bind reads: jump ends with 0x02 | 0x20 =
        // 0x22. The tests set the fields by hand and must keep them in step.
        run->packedMasks[0] = 0x02;
        run->packedMask = 0x02;
        CharAnimEntry* jump = Entry(set, "jump", "jump");
        jump->packedMasks[0] = 0x02;
        jump->packedMask = 0x02;
        // The name the entry already has goes back to the pool before the pointer is replaced, or
        // its memory would be lost.
        CharSysStrFree(jump->blendShapeFile);
        jump->blendShapeFile = CharSysStrDup("face");
        jump->packedMasks[1] = 0x20;
        jump->packedMask |= 0x20;
        CharAnimEntry* other = Entry(set, "walk", "walk");
        other->packedMasks[0] = 0x01;  // "PC AN3": not this platform's kind
        set->Bind();
        set->Load();

        for (CharAnimEntry* e : {walk, run, jump})
            EXPECT_NE(e->GetAnim(), nullptr);
        EXPECT_EQ(other->GetAnim(), nullptr);
        EXPECT_EQ(walk->GetBlendShapeAnim(), nullptr);
        EXPECT_NE(jump->GetBlendShapeAnim(), nullptr);
        EXPECT_EQ(PakOf(walk->anim), nullptr);  // loose: no folder
        EXPECT_STREQ(walk->anim.GetFileName(), "chars\\hero\\walk_ps3.an3");
        EXPECT_STREQ(PakOf(run->anim), packedMode ? "chars\\hero\\hero_default.pak"
                                                  : "chars\\hero\\hero_default_an3_ps3.pak");
        EXPECT_STREQ(PakOf(jump->blendShapeAnim), packedMode ? "chars\\hero\\hero_default.pak"
                                                             : "chars\\hero\\hero_default_cbs.pak");
        // The flag says that the entry went through loading, not that it got a file: other has it
        // too, although its animation is null.
        for (CharAnimEntry* e : {walk, run, jump, other})
            EXPECT_TRUE(e->flags & kCharAnimEntryLoaded);
        // The file was built with start 0 and span 24, so the exit frame is 0 + 24. An entry
        // without an animation keeps -1.
        EXPECT_EQ(QoHalfToFloat(run->exitFrame), 24.0f);
        EXPECT_EQ(QoHalfToFloat(other->exitFrame), -1.0f);  // nothing loaded
        // Each archive was read once for all its members and let go of.
        EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].loads, packedMode ? 1 : 2);
        EXPECT_EQ(g_resourceCallCounts[kResourcePakFile].unloads, packedMode ? 1 : 2);

        set->Unload(false);
        // Unloading clears the flag and empties both handles, whether or not they held anything,
        // so the next pass starts without loaded entries.
        for (CharAnimEntry* e : {walk, run, jump, other}) {
            EXPECT_FALSE(e->flags & kCharAnimEntryLoaded);
            EXPECT_EQ(e->anim.entry, nullptr);
            EXPECT_EQ(e->blendShapeAnim.entry, nullptr);
        }
    }
}

TEST_F(CharDefLoadTest, ASecondLoadOnlyCountsAndUnloadsFollowTheCount) {
    CharAnimSet* set = Set();
    CharDefLoadTest_AnimData data[2];
    // Each entry has a trigger whose payload counts its resource loads.
    struct Counting : CharAnimTriggerData {
        using CharAnimTriggerData::CharAnimTriggerData;
        void LoadResource() override { ++loads; }
        int32_t loads = 0;
    };
    // The class has to be registered before the trigger type, which takes the pointer, and the
    // type before the first trigger, which is created by the type's name.
    EdClassInfo* counting = g_edClassRegistry.RegisterClass("Counting Trigger Data", nullptr,
                                                            0x20020u, nullptr, nullptr);
    ASSERT_NE(counting, nullptr);
    ASSERT_NE(CharAnimTriggerType_Register("Counting", nullptr, counting, nullptr), nullptr);
    std::vector<std::unique_ptr<Counting>> payloads;
    for (CharDefLoadTest_AnimData& d : data) {
        CharAnimEntry* e = Entry(set, "walk", "walk");
        e->gameData = {animDataClass, &d, 0};
        // The trigger comes first because its payload is constructed with it. The payload stays
        // owned by the vector; the trigger only points to it.
        auto* trigger = new CharAnimTrigger(e, "Counting");
        payloads.push_back(std::make_unique<Counting>(trigger));
        trigger->data = {counting, payloads.back().get(), 0};
        e->triggers.AddTail(trigger);
    }
    set->Bind();
    EXPECT_EQ(data[0].binds, 1);

    set->Load();
    // The second call raises the count from 1 to 2 and leaves the entries alone, so each counter
    // below stays at 1.
    set->Load();
    EXPECT_EQ(set->useCount, 2);
    EXPECT_EQ(data[1].loads, 1);
    for (const auto& p : payloads)
        EXPECT_EQ(p->loads, 1);  // once per entry
    set->Unload(false);
    EXPECT_EQ(set->useCount, 1);
    EXPECT_EQ(data[1].unloads, 0);
    // With the count at 1 the entries are unloaded and loaded once more, which gives 1 unload and
    // 2 loads in total.
    set->Reload();  // keeps the count, loads the entries again
    EXPECT_EQ(set->useCount, 1);
    EXPECT_EQ(data[1].unloads, 1);
    EXPECT_EQ(data[1].loads, 2);
    // The count goes from 1 to 2 without a load. The forced unload then drops it to 0 in one step,
    // and the entries are unloaded once, not twice.
    set->Load();
    set->Unload(true);  // forced: at once, to 0
    EXPECT_EQ(set->useCount, 0);
    EXPECT_EQ(data[1].unloads, 2);
    set->Unload(true);  // at 0: nothing, also forced
    set->Reload();      // not in use: nothing
    EXPECT_EQ(set->useCount, 0);
    EXPECT_EQ(data[1].unloads, 2);
    EXPECT_EQ(data[1].loads, 2);
    // The data objects end with this test body, while the sets are deleted later in TearDown, so
    // the entries must not keep pointing to them.
    for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
        e->gameData.object = nullptr;
}

TEST_F(CharDefLoadTest, ADefinitionLoadsItsModelAndSetsOnItsFirstUse) {
    CharAnimSet* set = Set();
    Entry(set, "walk", "walk");
    set->Bind();
    CharAnimSet* shared = Set("shared");
    shared->Bind();
    // The set starts with a count of 1 that does not belong to the definition. It goes to 2 with
    // the definition's first hold and must come back to 1, never to 0, when the definition lets
    // go.
    shared->Load();  // in use elsewhere
    CharDef* def = Def();
    def->modelFile = CharSysStrDup("hero\\hero");
    CharDefLoadTest_DefData data;
    def->appData = {defDataClass, &data, 0};
    Refer(def, set);
    Refer(def, shared);
    // A mapping and an attachment, each naming a file.
    auto* mapping = new CharMaterialMapping(def);
    mapping->materialSlot = 8;
    mapping->textureFile = CharSysStrDup("hero/hat");
    ASSERT_NE(def->materialMappings.AddTail(mapping), nullptr);
    CharAttachmentParams animated{kCharAttachmentAnimated};
    auto* attachment = new CharAttachment(&animated, def);
    attachment->resourceFile = CharSysStrDup("props\\sword");
    ASSERT_NE(def->attachments.AddTail(attachment), nullptr);

    // Three holds make one load: the count reaches 3, but sets, model and app data are each taken
    // once. The argument makes no difference to the count.
    def->AddHold(true);
    def->AddHold(true);
    def->AddHold(false);
    EXPECT_EQ(def->useCount, 3);
    EXPECT_EQ(def->animSetsLoaded, 1);
    EXPECT_EQ(set->useCount, 1);
    EXPECT_EQ(shared->useCount, 2);
    EXPECT_EQ(data.applies, 1);
    ASSERT_NE(def->model.entry, nullptr);
    EXPECT_EQ(def->model.GetKind(), kResourceCharacter);
    // The name is the root folder, the model file and an added suffix. No such file was written,
    // yet the definition holds an entry of the right kind and name.
    EXPECT_STREQ(def->model.GetFileName(), "chars\\hero\\hero_zod.ghg");
    EXPECT_EQ(def->model.GetRefCount(), 1);
    // The mapping's texture (its '/' turned into '\\') and the attachment's
    // model are held, and the tables are built.
    EXPECT_EQ(mapping->texture.GetKind(), kResourceTexture);
    EXPECT_NE(std::strstr(mapping->texture.GetFileName(), "chars\\hero\\hat"), nullptr);
    EXPECT_EQ(def->materialTableACount, kCharMaterialSlots);
    EXPECT_EQ(attachment->resource.GetKind(), kResourceCharacter);
    EXPECT_NE(std::strstr(attachment->resource.GetFileName(), "chars\\props\\sword"), nullptr);

    def->ReleaseHold(false);
    EXPECT_EQ(def->useCount, 2);
    EXPECT_EQ(set->useCount, 1);
    // Forcing applies to the definition's own count, 2 to 0 in one step. Each set still loses only
    // the single use the definition had, so shared goes from 2 to 1 and stays loaded.
    def->ReleaseHold(true);  // forced while in use: everything goes at once
    EXPECT_EQ(def->useCount, 0);
    EXPECT_EQ(def->animSetsLoaded, 0);
    EXPECT_EQ(set->useCount, 0);
    EXPECT_FALSE(set->entries.Head()->flags & kCharAnimEntryLoaded);
    EXPECT_EQ(shared->useCount, 1);
    EXPECT_EQ(def->model.entry, nullptr);
    EXPECT_EQ(data.unloads, 1);
    EXPECT_EQ(mapping->texture.entry, nullptr);
    EXPECT_EQ(def->materialTableA, nullptr);
    EXPECT_EQ(attachment->resource.entry, nullptr);
    def->ReleaseHold(true);  // at 0: nothing
    EXPECT_EQ(data.unloads, 1);
    EXPECT_EQ(shared->useCount, 1);

    // Loading the model again holds the new handle before the old one goes:
    // the model stays; a reload lets go of it first.
    def->LoadModel();
    ResourceEntry* held = def->model.entry;
    def->LoadModel();
    // If the old handle went first, the count could touch 0 and the entry be given up. Taking the
    // new one first moves it from 1 to 2 and back to 1, on the same entry.
    EXPECT_EQ(def->model.entry, held);
    EXPECT_EQ(def->model.GetRefCount(), 1);
    def->ReloadModel();
    EXPECT_EQ(def->model.GetRefCount(), 1);
    EXPECT_NE(mapping->texture.entry, nullptr);  // loaded again with the model
    def->UnloadModel();
    EXPECT_EQ(def->model.entry, nullptr);
    EXPECT_EQ(mapping->texture.entry, nullptr);
    // Gives back the use taken at the start of the test, 1 to 0.
    shared->Unload(false);
}

TEST_F(CharDefLoadTest, BindingADefinitionHashesItsAttachmentsAndBuildsItsTable) {
    CharDef* def = Def();
    CharDefLoadTest_DefData data;
    def->appData = {defDataClass, &data, 0};
    auto* attachment = new CharAttachment(nullptr, def);
    attachment->name = CharSysStrDup("Sword");
    ASSERT_NE(def->attachments.AddTail(attachment), nullptr);
    // The first bind does three things: it hashes the attachment names, hands the definition to
    // its app data and builds the animation table.
    def->Bind(false);
    EXPECT_EQ(def->bound, 1);
    EXPECT_EQ(attachment->nameHash, uint32_t(QoStrHash("Sword")));
    EXPECT_EQ(data.binds, 1);
    EXPECT_EQ(data.bound, def);
    def->Bind(false);  // bound already
    EXPECT_EQ(data.binds, 1);
    // The argument forces a bind even when the definition is bound already, so the app data is
    // called a second time.
    def->Bind(true);
    EXPECT_EQ(data.binds, 2);
    EXPECT_EQ(def->animTable, nullptr);  // no sets
}

TEST_F(CharDefLoadTest, ExitFramesComeFromTheAnimationsAndBadFramesPlayTheFirst) {
    // A frame count that is not finite falls back to frame 1. One that is too large is capped at
    // the largest half used here, (2 - 1/1024) * 65536 = 131008, because the format spends its top
    // exponent on numbers and not on infinity.
    const struct {
        const char* file;
        Bytes bytes;
        float exit;
    } cases[] = {
        {"a", CharDefLoadTest_sampled(3, 20), 23.0f},
        {"b", CharDefLoadTest_keyed(12.0f), 12.0f},
        {"c", CharDefLoadTest_keyed(std::numeric_limits<float>::infinity()), 1.0f},
        {"d", CharDefLoadTest_keyed(1e9f), 131008.0f},  // the largest half
    };
    CharAnimSet* set = Set();
    for (const auto& c : cases) {
        Put(std::string("chars/hero/") + c.file + "_ps3.an3", c.bytes);
        Entry(set, "walk", c.file)->looseMasks[0] = 0x02;
    }
    set->Bind();
    set->Load();
    // The entries were added in the order of the cases, so the list is walked in step with the
    // array.
    CharAnimEntry* e = set->entries.Head();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NE(e->GetAnim(), nullptr);
        EXPECT_EQ(QoHalfToFloat(e->exitFrame), c.exit);
        EXPECT_TRUE(std::isfinite(e->GetLength()));
        e = e->Next();
    }
    // The infinite one has length 0; any time that is no number plays the
    // first frame.
    CharAnimEntry* infinite = set->entries.GetNth(2);
    EXPECT_EQ(infinite->GetLength(), 0.0f);
    void* anim = nullptr;
    // A NaN compares false with everything, so limiting the time by comparisons alone could let it
    // through; infinities must not reach the result either. The blend shape output is optional and
    // is null here.
    for (float t : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()})
        EXPECT_EQ(infinite->GetAnimData(&anim, nullptr, t), 1.0f);
    EXPECT_EQ(anim, infinite->GetAnim());
}

TEST_F(CharDefLoadTest, PlayingBackwardsMirrorsTimeOverTheLength) {
    CharAnimSet* set = Set();
    CharAnimEntry* e = Entry(set, "walk", "walk");
    // The values are set by hand without loading a file, and 2, 5 and 32 are exact as halves, so
    // the results can be compared with ==. The start is the entry frame 2 and not the loop frame
    // 5, and the length is 32 - 2 = 30.
    e->loopFrame = QoFloatToHalf(5.0f);
    e->entryFrame = QoFloatToHalf(2.0f);
    e->exitFrame = QoFloatToHalf(32.0f);
    EXPECT_EQ(e->GetStartFrame(), 2.0f);
    EXPECT_EQ(e->GetLength(), 30.0f);
    // Backwards, the time becomes length minus time: 30 - 10 = 20 and 30 - 0 = 30. With the cycle
    // flag as well, 30 gives 0 and does not wrap round to 30.
    const struct {
        uint8_t flags;
        float time, mapped;
    } cases[] = {
        {0, 10.0f, 10.0f},
        {kCharAnimEntryPlayBackwards, 10.0f, 20.0f},
        {kCharAnimEntryPlayBackwards, 0.0f, 30.0f},
        {kCharAnimEntryPlayBackwards | kCharAnimEntryCycle, 30.0f, 0.0f},
    };
    for (const auto& c : cases) {
        e->flags = c.flags;
        // Both outputs start as some address that is not null, so the checks show that null is
        // really written when nothing is loaded.
        void* anim = &e;
        void* blendShape = &e;
        EXPECT_EQ(e->GetAnimData(&anim, &blendShape, c.time), c.mapped);
        EXPECT_EQ(anim, nullptr);  // nothing loaded
        EXPECT_EQ(blendShape, nullptr);
    }
}

TEST_F(CharDefLoadTest, LoadsAndUnloadsFromTwoThreadsKeepTheCounts) {
    CharAnimSet* set = Set();
    CharDefLoadTest_AnimData animData;
    Entry(set, "walk", "walk")->gameData = {animDataClass, &animData, 0};
    set->Bind();
    CharDef* def = Def();
    CharDefLoadTest_DefData data;
    def->appData = {defDataClass, &data, 0};
    Refer(def, set);
    constexpr int32_t kRounds = 2000;
    // Each thread has its own counter, so the test adds no shared data beyond the definition
    // itself.
    int32_t seen[2] = {};
    // Each round takes three holds and gives three back, so the count must end at 0 however the
    // threads interleave.
    auto work = [def](int32_t* inUse) {
        for (int32_t i = 0; i < kRounds; ++i) {
            def->AddHold(true);
            def->AddHold(false);
            {
                // Under the lock the other thread cannot change the count, and this thread has
                // three holds of its own at that point, so useCount is at least 3 in each round.
                // The lock also keeps the plain read from racing with a write.
                CharSysLockScope lock;  // recursive: the loads take it too
                def->AddHold(true);
                *inUse += def->useCount >= 3 ? 1 : 0;
                def->ReleaseHold(false);
            }
            def->ReleaseHold(false);
            def->ReleaseHold(false);
        }
    };
    std::thread one(work, &seen[0]);
    std::thread two(work, &seen[1]);
    one.join();
    two.join();
    // One hit per round and thread: 2 * 2000 = 4000.
    EXPECT_EQ(seen[0] + seen[1], 2 * kRounds);
    EXPECT_EQ(def->useCount, 0);
    EXPECT_EQ(set->useCount, 0);
    // How often the count falls to 0 and rises again depends on the scheduling, so the number of
    // applies is not fixed. What must hold is the balance, and that the set was loaded exactly as
    // often as the definition was applied, since only this definition uses it.
    EXPECT_EQ(data.applies, data.unloads);
    EXPECT_GE(data.applies, 1);
    EXPECT_EQ(animData.loads, animData.unloads);
    EXPECT_EQ(animData.loads, data.applies);
    EXPECT_FALSE(set->entries.Head()->flags & kCharAnimEntryLoaded);
    set->entries.Head()->gameData.object = nullptr;
}

TEST_F(CharDefLoadTest, DataObjectsOfAnotherClassAreNeverCalledInto) {
    // A file may name any class for the game's data: only the installed
    // classes are bound, loaded and unloaded.
    EdClassInfo* other = g_edClassRegistry.RegisterClass("CharDefLoadTest Other Data", nullptr,
                                                         0x20020u, nullptr, nullptr);
    CharAnimSet* set = Set();
    CharDefLoadTest_AnimData animData;
    CharAnimEntry* entry = Entry(set, "walk", "walk");
    entry->gameData = {other, &animData, 0};
    set->Bind();
    CharDef* def = Def();
    CharDefLoadTest_DefData data;
    def->appData = {other, &data, 0};
    Refer(def, set);
    EXPECT_EQ(def->AppData(), nullptr);
    EXPECT_EQ(entry->GameData(), nullptr);
    def->AddHold(false);
    def->ReleaseHold(false);
    // The counters only go up, so a sum of 0 means that each one is 0.
    EXPECT_EQ(data.binds + data.applies + data.unloads, 0);
    EXPECT_EQ(animData.binds + animData.loads + animData.unloads, 0);
    def->appData = {nullptr, &data, 0};  // no class at all
    EXPECT_EQ(def->AppData(), nullptr);
    // AppData checks the class on each call: the same object that was hidden above appears as soon
    // as its class is the installed one.
    def->appData = {defDataClass, &data, 0};
    EXPECT_EQ(def->AppData(), &data);
    // TearDown clears the app data of definitions but not the game data of entries, so the pointer
    // to the local object is removed here.
    entry->gameData.object = nullptr;
}

}  // namespace
