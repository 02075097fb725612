/*
 * Checks how a level borrows sets from other levels, as named in a text list, and how scene
 * objects, specials and gizmos are then found across the level's own set, its borrowed ones and
 * those of the area. The fixture keeps the list files in a temporary data root and provides a
 * table of sixteen levels, a memory pool and a separate byte arena. LoadLevel writes a list and
 * loads it into a collection, which TearDown destroys if the test has not. Several tests hang
 * their own scenes or gizmo sets on a borrowed set and detach them before it goes.
 */
#include "game/levels/LevelBorrow.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/ai/GameGizTypes.h"
#include "game/builder/BuilderThemes.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"

namespace fs = std::filesystem;

namespace {

// A manager that notes the restores it is asked for: its tag and whether it
// was given a record.
struct LevelBorrowRestorer : GizmoManager {
    LevelBorrowRestorer(const char* t, std::vector<std::string>* l) : tag(t), log(l) {}
    // Writes to a log that several managers can share, so the order of entries is the order in
    // which they were asked.
    void RestoreProgress(WorldInfo*, void* progress) override {
        log->push_back(std::string(tag) + (progress ? ":record" : ":none"));
    }
    const char* tag;
    std::vector<std::string>* log;
};

// A scene whose specials are the given names, each placing an instance.
struct BorrowScene {
    // The entries hold pointers to the characters of these strings and to the elements of
    // instances, so neither vector may change once the constructor has run.
    std::vector<std::string> names;
    std::vector<QoSceneSpecialEntry> entries;
    std::vector<QoSceneInstance> instances;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};

    explicit BorrowScene(std::vector<std::string> n) : names(std::move(n)) {
        // Sized in full before the loop takes addresses, because growing the vector later could
        // move its elements.
        instances.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        // The scene points into this object's own members. A copy would still point at the
        // original.
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
    }
};

class LevelBorrowTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelBorrowResetForTests();
        LevelPathsResetForTests();
        QoSeamsResetForTests();
        // 2 MB for the framework, of which the pool takes 1 MB in the next step. This is apart
        // from the fixture's own arena, which the list loader works in.
        ASSERT_TRUE(FrameworkArenaTake(&frameworkArena, 0x200000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &frameworkArena.cursor, &frameworkArena.end,
                                           0x100000, 0, nullptr));
        const char* names[][2] = {
            {"yard", "Yard"}, {"workshop", "Workshop"},      {"shed", "Shed"},
            {"barn", "Barn"}, {"stone", "BasePlates_Stone"}, {"kiln", "Kiln"}};
        for (size_t i = 0; i < std::size(names); ++i) {
            std::strcpy(levels[i].dir, names[i][0]);
            std::strcpy(levels[i].file, names[i][1]);
            levels[i].builderSaveSlot = -1;
        }
        // Fills the ten entries after the six named ones with L0 to L9, enough for a chain of
        // lists that goes beyond the nesting limit.
        for (int32_t i = 0; i < 10; ++i) {
            LevelData& l = levels[std::size(names) + size_t(i)];
            std::snprintf(l.dir, sizeof l.dir, "deep");
            std::snprintf(l.file, sizeof l.file, "L%d", i);
        }
        Levels_List = levels;
        Levels_Count = int32_t(std::size(levels));
        // The borrowing level is entry 0, Yard. The loader names the thing manager after it.
        world.level = &levels[0];
        world.area = &area;
        std::strcpy(world.levelPath, "levels\\yard\\Yard");

        std::string pattern = (fs::temp_directory_path() / "qo-borrow-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // result is read back from the same buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        Rewind();
    }
    void TearDown() override {
        // Destroyed first, while the pool and the level list it was built from still exist.
        if (collection)
            collection->Destroy();
        LevelBorrowResetForTests();
        LevelPathsResetForTests();
        Mission_Clear(nullptr);
        Builder_ThemeTable = nullptr;
        Levels_List = nullptr;
        Levels_Count = 0;
        QoFileResetForTests();
        FrameworkMemoryResetForTests();
        // Released last of the memory, after the framework has been reset, because the pool was
        // set up inside this block.
        std::free(reinterpret_cast<void*>(frameworkArena.base));
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Makes the whole arena free again. Memory that stays is taken at the cursor and the lists'
    // text borrows room at the end, so both are set back.
    void Rewind() {
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
    }
    // Writes a text file below the data root ("levels/yard/ZuboSets.txt").
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        std::ofstream(root + "/" + rel, std::ios::binary) << text;
    }
    // Keeps the result in collection, so that TearDown destroys it. A test that destroys the
    // collection itself must set the member to null, and must do so before it loads again. The
    // world is not linked to the result: tests that search through the world set world.zuboSets
    // themselves.
    ZuboSetCollection* LoadLevel(const std::string& list) {
        Write("levels/yard/ZuboSets.txt", list);
        collection = ZuboSetCollection_LevelLoadZuboSets(&world, "levels\\yard\\ZuboSets.txt", 0,
                                                         &cursor, &end);
        return collection;
    }
    // Lists the sets in the order they were added. A null collection gives an empty list.
    std::vector<std::string> SetNames(const ZuboSetCollection* c) const {
        std::vector<std::string> out;
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next())
            out.push_back(n->set->name);
        return out;
    }

    FrameworkArena frameworkArena{};
    MemoryManager pool{"LevelBorrowTestPool"};
    LevelData levels[16] = {};
    AreaData area{};
    WorldInfo world{};
    std::vector<uint8_t> arena = std::vector<uint8_t>(0x40000);
    uintptr_t cursor = 0, end = 0;
    std::string root;
    ZuboSetCollection* collection = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(LevelBorrowTest, AListAddsItsLevelsTheLaterOfWiiOnlyAndZodOnlyDecides) {
    // Shed ends with ZOD_only and is taken; Barn ends with Wii_only and is left out. The unknown
    // level and the second Workshop add nothing. "update_tex_anims" works on the level's own line,
    // as for Shed, and on the line after it, as for Kiln, while Workshop must stay without the
    // flag.
    ZuboSetCollection* c = LoadLevel(
        "; the yard's borrowed levels\n"
        "level Workshop\n"
        "level Shed Wii_only ZOD_only update_tex_anims\n"
        "level Barn ZOD_only Wii_only\n"
        "update_tex_anims\n"
        "level NoSuchLevel\n"
        "level Workshop\n"
        "something else\n"
        "level Kiln\n"
        "update_tex_anims\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SetNames(c), (Names{"Workshop", "Shed", "Kiln"}));
    EXPECT_EQ(c->FindSet("Workshop")->flags, 0);
    EXPECT_EQ(c->FindSet("Shed")->flags, kZuboSetUpdateTexAnims);
    EXPECT_EQ(c->FindSet("Kiln")->flags, kZuboSetUpdateTexAnims);
    // The path is made from the folder and file name in the level list, and the set is found
    // without regard to case.
    EXPECT_STREQ(c->FindSet("shed")->basePath, "levels\\shed\\Shed");
    // The collection's thing manager carries the level's name.
    ASSERT_NE(c->thingManager, nullptr);
    EXPECT_STREQ(c->thingManager->name.CStr(), "Yard_LSC_TM");
    EXPECT_EQ(c->thingManager->id, kZuboSetThingManagerKind);
    // No files: every part of a set stays empty, but the set is there.
    const ZuboSet* s = c->FindSet("Workshop");
    EXPECT_EQ(s->scene, nullptr);
    EXPECT_EQ(s->editorScene, -1);
    EXPECT_EQ(s->animation, -1);
    EXPECT_EQ(s->sfx, nullptr);
    EXPECT_NE(s->specials, nullptr);
    EXPECT_NE(s->animSys, nullptr);
    EXPECT_EQ(s->playerItemTypes, nullptr);
    // None of the sets' item types are applied while loading.
    EXPECT_EQ(QoSeamCalls("PlayerItemTypes_Apply"), 0);
}

TEST_F(LevelBorrowTest, EachSetReadsItsItemTypesWithIndicesOfTheirOwn) {
    Write("levels/workshop/PlayerItemTypes.txt",
          "item_type Spanner\n{\nobj spanner\n}\nitem_type Saw\n{\nobj saw\n}\n");
    Write("levels/kiln/PlayerItemTypes.txt", "item_type Tongs\n{\nobj tongs\n}\n");
    const uintptr_t arenaEnd = end;
    // Indices run on from set to set in list order: Workshop's two types take 0 and 1, so Kiln's
    // first gets 2. Shed has no file and uses up none.
    ZuboSetCollection* c = LoadLevel("level Workshop\nlevel Shed\nlevel Kiln\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(end, arenaEnd);  // the file text's room is given back
    EXPECT_EQ(c->FindSet("Shed")->playerItemTypes, nullptr);
    const GizItemTypeList* workshop = c->FindSet("Workshop")->playerItemTypes;
    const GizItemTypeList* kiln = c->FindSet("Kiln")->playerItemTypes;
    ASSERT_NE(workshop, nullptr);
    ASSERT_NE(kiln, nullptr);
    ASSERT_EQ(workshop->count, 2);
    ASSERT_EQ(kiln->count, 1);
    EXPECT_EQ(workshop->types[0].typeIndex, 0);
    EXPECT_EQ(workshop->types[1].typeIndex, 1);
    EXPECT_EQ(kiln->types[0].typeIndex, 2);
    world.zuboSets = c;
    // The lookup answers with the index that runs across the sets, not with the position in Kiln's
    // own list, which would be 0.
    EXPECT_EQ(GizItems_FindTypeIndex(&world, "tongs"), 2);
    EXPECT_EQ(GizItems_FindTypeIndex(nullptr, "tongs"), 0xFFFF);  // not the area's
    world.zuboSets = nullptr;
}

TEST_F(LevelBorrowTest, ALevelWithoutSetsGetsNoCollection) {
    // The list can be read, but its one level is unknown, so no set comes of it and no empty
    // collection is handed back.
    EXPECT_EQ(LoadLevel("level NoSuchLevel\n"), nullptr);
    collection =
        ZuboSetCollection_LevelLoadZuboSets(&world, "levels\\yard\\Missing.txt", 0, &cursor, &end);
    EXPECT_EQ(collection, nullptr);
    // A load that yields nothing takes nothing: the cursor is still at the start of the arena.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(arena.data()));
}

TEST_F(LevelBorrowTest, NestedListsStopAtEightAndNeverReopenAListBeingRead) {
    // A reads B, B reads A again and C; C adds Barn.
    Write("levels/l/A.txt", "Collection levels\\l\\B.txt\nlevel Workshop\n");
    Write("levels/l/B.txt", "Collection levels\\l\\A.txt\nCollection levels\\l\\C.txt\n");
    Write("levels/l/C.txt", "level Barn\n");
    ZuboSetCollection* c = LoadLevel("Collection levels\\l\\A.txt\n");
    ASSERT_NE(c, nullptr);
    // A nested list is read at the point where its line stands, so Barn from C comes before the
    // Workshop that follows in A.
    EXPECT_EQ(SetNames(c), (Names{"Barn", "Workshop"}));
    // Destroyed by hand and the pointer cleared, so that the next load starts without sets and
    // TearDown does not destroy it again.
    c->Destroy();
    collection = nullptr;

    // A chain of ten lists, each adding its level: the list given and seven
    // nested ones are read.
    for (int32_t i = 0; i < 10; ++i)
        Write("levels/deep/D" + std::to_string(i) + ".txt", "level L" + std::to_string(i) +
                                                                "\nCollection levels\\deep\\D" +
                                                                std::to_string(i + 1) + ".txt\n");
    collection =
        ZuboSetCollection_LevelLoadZuboSets(&world, "levels\\deep\\D0.txt", 0, &cursor, &end);
    ASSERT_NE(collection, nullptr);
    // D0 is the list given and D1 to D7 are the seven nested ones, which makes eight levels. D8
    // exists but is not read, so L8 is missing.
    EXPECT_EQ(SetNames(collection), (Names{"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"}));
    EXPECT_EQ(end, reinterpret_cast<uintptr_t>(arena.data()) + arena.size())
        << "the lists' text space is given back";
}

TEST_F(LevelBorrowTest, AUtf16ListAddsItsSetAndAnOverLongCollectionIsNotFollowed) {
    // Little-endian UTF-16 with the byte-order mark FF FE.
    std::string utf16 = "\xFF\xFE";
    // For these characters the low byte is the character itself and the high byte is zero, which
    // makes each one a little-endian pair.
    for (char ch : std::string("level Workshop\r\nlevel Barn\r\n"))
        utf16 += std::string{ch, '\0'};
    ZuboSetCollection* c = LoadLevel(utf16);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SetNames(c), (Names{"Workshop", "Barn"}));
    c->Destroy();
    collection = nullptr;

    // A "Collection" word longer than the name buffer is not cut down to the
    // longest path that fits (127 characters), though that list exists.
    const std::string stem(kZuboSetPathSize - 1 - 13, 'a');  // "levels\l\" + ".txt"
    Write("levels/l/" + stem + ".txt", "level Barn\n");
    const std::string fits = "levels\\l\\" + stem + ".txt";
    ASSERT_EQ(fits.size(), size_t(kZuboSetPathSize - 1));
    // Three more letters make the word 130 characters long. If it were cut at 127 it would name
    // the existing list, and Barn would turn up beside Kiln.
    ZuboSetCollection* d = LoadLevel("Collection " + fits + "xyz\nlevel Kiln\n");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(SetNames(d), (Names{"Kiln"}));
}

TEST_F(LevelBorrowTest, ListedPathsStayBelowTheDataRoot) {
    // The file is really there, so the refused spellings fail because of their form and not
    // because nothing can be opened.
    Write("levels/yard/Ok.txt", "level Workshop\n");
    ZuboSetCollection probe;
    const std::string longPath = "levels\\" + std::string(130, 'x') + ".txt";
    // Refused are a leading slash of either kind, a drive letter, any ".." step even if it leads
    // back to the same folder, a path of 141 characters, an empty one and null.
    const char* refused[] = {"\\levels\\yard\\Ok.txt",
                             "/levels/yard/Ok.txt",
                             "C:\\levels\\yard\\Ok.txt",
                             "levels\\..\\levels\\yard\\Ok.txt",
                             "..\\Ok.txt",
                             "levels/yard/../yard/Ok.txt",
                             longPath.c_str(),
                             "",
                             nullptr};
    for (const char* path : refused)
        EXPECT_EQ(probe.LoadList(path, 0, &cursor, &end), -1) << (path ? path : "null");
    EXPECT_EQ(probe.sets.Count(), 0);
    // The plain spelling of the same file is accepted. The result is the number of sets added,
    // against -1 for a refusal.
    EXPECT_EQ(probe.LoadList("levels\\yard\\Ok.txt", 0, &cursor, &end), 1);
    EXPECT_EQ(probe.sets.Count(), 1);
    probe.Clear();
}

TEST_F(LevelBorrowTest, AddSetRefusesBadNamesAndSetsTheAreaHolds) {
    ZuboSetCollection_AreaLoad("levels\\area\\ZuboSets.txt", &cursor, end);
    EXPECT_EQ(ZuboSetCollection_Area, nullptr) << "no list: no area sets";
    Write("levels/area/ZuboSets.txt", "level Shed\n");
    // The area's collection is held in a global instead of being returned, so the tests look at
    // ZuboSetCollection_Area after the call.
    ZuboSetCollection_AreaLoad("levels\\area\\ZuboSets.txt", &cursor, end);
    ASSERT_NE(ZuboSetCollection_Area, nullptr);
    EXPECT_EQ(ZuboSetCollection_Area->thingManager, nullptr) << "the area's has none";

    ZuboSetCollection* c = LoadLevel("level Workshop\n");
    ASSERT_NE(c, nullptr);
    const std::string tooLong(40, 'W');
    // Refused in turn are null, an empty name, a set already held, the same in another case, a set
    // the area holds, an unknown level and a name of 40 characters. The cast gives the first
    // element the type that the list is deduced from.
    for (const char* name : {static_cast<const char*>(nullptr), "", "Workshop", "workshop", "Shed",
                             "NoSuchLevel", tooLong.c_str()})
        EXPECT_EQ(c->AddSet(name, 0, &cursor, &end, 0), nullptr) << (name ? name : "null");
    // The area's own collection takes a set a level holds.
    EXPECT_NE(ZuboSetCollection_Area->AddSet("Workshop", 0, &cursor, &end, 1), nullptr);
}

TEST_F(LevelBorrowTest, ClearsKeepOrDropSetsAndDestroyFreesAll) {
    ZuboSetCollection* c = LoadLevel("level Workshop\n");
    ASSERT_NE(c, nullptr);
    // The last argument asks for the set to be kept. Workshop, from the list file, and Barn, added
    // with 0, are the ones ClearUnkept drops.
    ASSERT_NE(c->AddSet("Shed", 0, &cursor, &end, 1), nullptr);
    ASSERT_NE(c->AddSet("Barn", 0, &cursor, &end, 0), nullptr);
    c->ClearUnkept();
    EXPECT_EQ(SetNames(c), (Names{"Shed"}));
    EXPECT_EQ(c->FindSet("Shed")->flags & kZuboSetKeep, kZuboSetKeep);
    ZuboSetNode* shed = c->sets.Head();
    // An empty collection that is handed another one's node. RemoveSet must check that the node is
    // its own before it unlinks and frees it.
    ZuboSetCollection other;
    c->RemoveSet(nullptr);
    other.RemoveSet(shed);  // not that collection's node: nothing
    EXPECT_EQ(c->sets.Count(), 1);
    c->RemoveSet(shed);
    EXPECT_EQ(c->sets.Count(), 0);
    // Barn was dropped above, so it can be added again. It is marked as kept this time to show
    // that Clear ignores the mark.
    ASSERT_NE(c->AddSet("Barn", 0, &cursor, &end, 1), nullptr);
    c->Clear();
    EXPECT_EQ(c->sets.Count(), 0) << "a clear drops kept sets too";
}

// The set's flow graph is read from its level's flow file and goes with
// the set: a second load and release takes nothing new from the pool.
TEST_F(LevelBorrowTest, ASetsFlowGraphIsLoadedAndFreedWithIt) {
    Write("levels/workshop/Workshop.git", "FlowBox {\nName \"gate\"\n}\nFlowBox {\n}\n");
    // The game's gizmo kinds, so that the set has managers.
    std::vector<unsigned char> kindArena(64 * 1024);
    // Registering the kinds takes its memory from this local buffer, so the registry must be reset
    // before the buffer goes.
    uintptr_t kindCursor = reinterpret_cast<uintptr_t>(kindArena.data());
    uintptr_t kindEnd = kindCursor + kindArena.size();
    RegisterGizmoTypes_GAME(&kindCursor, &kindEnd);
    // A guard whose destructor resets the registry even when an ASSERT leaves the test early. It
    // is declared after the buffer and is therefore destroyed before it.
    struct KindsGone {
        ~KindsGone() {
            GizmoTypes_ResetForTests();
            GizDescribeResetForTests();
        }
    } kindsGone;
    auto loadAndDrop = [this] {
        // The second run starts with the same free arena as the first, which leaves the pool as
        // the one place where a difference could build up.
        Rewind();
        ZuboSetCollection* c = LoadLevel("level Workshop\n");
        ASSERT_NE(c, nullptr);
        ZuboSet* set = c->FindSet("Workshop");
        ASSERT_NE(set, nullptr);
        auto* graph = static_cast<GIZFLOW*>(set->gizmoFlow);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->boxes.GetCount(), 2);
        EXPECT_EQ(GizFlow_FindBoxByName(graph, "gate"), graph->boxes.Head());
        // The loader world is gone: no manager of the set keeps it.
        auto* gizmos = static_cast<GizmoSet*>(set->gizmoSet);
        int32_t managers = 0;
        for (int32_t k = 0; gizmos && k < gizmos->kindCount; ++k)
            if (GizmoManager* m = gizmos->kinds[k].manager) {
                ++managers;
                EXPECT_EQ(m->world, nullptr);
            }
        // Without this the loop above would pass even if the set had no managers to look at.
        EXPECT_GT(managers, 0);
        c->Destroy();
        collection = nullptr;
    };
    // Reads the pool's top without changing it: the lock hands it out and the unlock gives the
    // same value back.
    auto poolTop = [this] {
        uintptr_t top = 0, limit = 0;
        pool.LockGetTop(&top, &limit);
        pool.UnlockSetTop(top);
        return top;
    };
    loadAndDrop();
    // Measured after a first run, so that memory taken once and kept for good does not count. Only
    // growth from the second run would fail the compare below.
    const uintptr_t top = poolTop();
    loadAndDrop();
    EXPECT_EQ(poolTop(), top);
}

TEST_F(LevelBorrowTest, ABuilderUserAreaReadsItsSlotsThemeListAndSecondSet) {
    static const char* const themes[] = {"Stone", "Wood"};
    static const char* const setNames[] = {"Kiln", "Barn"};
    BuilderThemeTable table{};
    // The first number of a pair picks the theme list and the second an extra set. For slot 3, 1
    // is "Wood", whose list brings Workshop, and 0 is "Kiln".
    table.themes[3][0] = 1;
    table.themes[3][1] = 0;
    table.themes[4][0] = 200;  // outside the table: no list
    table.themes[4][1] = 9;
    table.themeNames = themes;
    table.themeCount = 2;
    table.setNames = setNames;
    table.setCount = 2;
    Builder_ThemeTable = &table;
    area.flags = 1u << 27;
    Write("levels/Builder/BuilderThemes/ZUBOsetThemes/Wood.txt", "level Workshop\n");
    levels[0].builderSaveSlot = 3;
    ZuboSetCollection* c = LoadLevel("level Shed\n");
    ASSERT_NE(c, nullptr);
    // Yard's own list names Shed, which is missing here: in a builder area with a valid slot the
    // theme replaces that list. The theme's sets come first and the extra one after them.
    EXPECT_EQ(SetNames(c), (Names{"Workshop", "Kiln"}));
    c->Destroy();
    collection = nullptr;
    levels[0].builderSaveSlot = 4;
    // Slot 4 exists, but 200 and 9 lie outside the tables of two. The result is no sets at all,
    // not a fall back to the level's own list as for slot 87.
    EXPECT_EQ(LoadLevel("level Shed\n"), nullptr);
    levels[0].builderSaveSlot = 87;  // no such slot: the level's own list
    ASSERT_NE(LoadLevel("level Shed\n"), nullptr);
    EXPECT_EQ(SetNames(collection), (Names{"Shed"}));
}

TEST_F(LevelBorrowTest, SceneObjectsAndSpecialsAreFoundWithTheBooRule) {
    BorrowScene own{{"boo_gate", "plain"}};
    BorrowScene borrowed{{"gate", "lamp"}};
    BorrowScene areaScene{{"mast"}};
    world.levelScene = &own.scene;
    ZuboSetCollection* c = LoadLevel("level Workshop\n");
    ASSERT_NE(c, nullptr);
    // The loaded set has no scene, as there are no files, so the test hangs its own on it. It
    // still belongs to the test and is taken off again at the end.
    c->FindSet("Workshop")->scene = &borrowed.scene;
    ZuboSetCollection_Area = new ZuboSetCollection;
    ASSERT_NE(ZuboSetCollection_Area->AddSet("Shed", 0, &cursor, &end, 0), nullptr);
    ZuboSetCollection_Area->FindSet("Shed")->scene = &areaScene.scene;
    world.zuboSets = c;

    // One handle serves all rows. After "gate" has filled it, the failed search for "plain" must
    // set the instance back to null.
    QoHSpecial h{};
    struct Case {
        const char* name;
        QoSceneInstance* found;
    } const cases[] = {{"gate", &own.instances[0]},  // as "boo_gate" in the level's scene
                       {"plain", nullptr},           // the level's own need the prefix
                       {"lamp", &borrowed.instances[1]},
                       {"mast", &areaScene.instances[0]},
                       {"none", nullptr}};
    for (const Case& k : cases) {
        EXPECT_EQ(Level_FindSceneObject(nullptr, &world, &h, k.name), k.found ? 1 : 0) << k.name;
        EXPECT_EQ(h.instance, k.found) << k.name;
    }
    // A level that is itself a set finds its own objects without the prefix.
    LevelData_SetFlag(&levels[0], 32, true);
    EXPECT_EQ(Level_FindSceneObject(nullptr, &world, &h, "plain"), 1);
    EXPECT_EQ(h.instance, &own.instances[1]);
    // A name too long for the lookup buffer is not found in the level.
    LevelData_SetFlag(&levels[0], 32, false);
    // The 130 letters exceed the buffer in which the prefix is put before the name. The search has
    // to give up instead of looking for a shortened name.
    EXPECT_EQ(Level_FindSceneObject(nullptr, &world, &h, std::string(130, 'g').c_str()), 0);

    // Specials: the world's list with the prefix, then each set's list.
    ZuboSpecialList ownList;
    world.specialList = &ownList;
    ZuboSpecial* gate =
        Gizmos_MakeSpecialObject(&ownList, &own.scene, "boo_gate", nullptr, nullptr);
    ZuboSpecial* lamp = Gizmos_MakeSpecialObject(c->FindSet("Workshop")->specials, &borrowed.scene,
                                                 "lamp", nullptr, nullptr);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(Level_FindSpecial(nullptr, &world, "gate"), gate);
    // The prefix is added to whatever is asked for, so this looks for "boo_boo_gate" in the
    // level's list and finds nothing.
    EXPECT_EQ(Level_FindSpecial(nullptr, &world, "boo_gate"), nullptr);
    EXPECT_EQ(Level_FindSpecial(nullptr, &world, "lamp"), lamp);
    EXPECT_EQ(Level_FindSpecial(nullptr, &world, nullptr), nullptr);
    world.specialList = nullptr;
    EXPECT_STREQ(c->FindBasePlates(&world), nullptr);
    // Matches the level file "BasePlates_Stone" without regard to case. The set keeps the spelling
    // it was asked for with, which is what FindBasePlates returns.
    ASSERT_NE(c->AddSet("basePlates_Stone", 0, &cursor, &end, 0), nullptr);
    EXPECT_STREQ(c->FindBasePlates(&world), "basePlates_Stone");
    // The sets go before the scenes their specials show.
    world.zuboSets = nullptr;
    c->FindSet("Workshop")->scene = nullptr;
    c->Destroy();
    collection = nullptr;
    ZuboSetCollection_Area->FindSet("Shed")->scene = nullptr;
    ZuboSetCollection_AreaFree();
}

struct LevelBorrowGizmo {
    int32_t kind;
    const char* name;
    bool shared;
};

// Seven gizmo kinds, all with managers.
const std::initializer_list<GizTestKind> kLevelBorrowKinds = {
    {"K0", ""}, {"K1", ""}, {"K2", ""}, {"K3", ""}, {"K4", ""}, {"K5", ""}, {"K6", ""}};

// Adds (kind, name, shared) gizmos to a set; returns them in order.
std::vector<GizmoBase*> LevelBorrowTest_add(GizTestSet& set,
                                            std::initializer_list<LevelBorrowGizmo> gizmos) {
    std::vector<GizmoBase*> out;
    for (const LevelBorrowGizmo& g : gizmos) {
        GizmoBase* made = set.Add(g.kind, g.name);
        if (g.shared)
            made->flags |= kGizmoShared;
        out.push_back(made);
    }
    return out;
}

TEST_F(LevelBorrowTest, GizmosAreFoundAndListedAcrossTheSets) {
    // The three sets stand for the level, a borrowed level and the area. "lever" and "door" exist
    // in both of the first two, so a result shows which set was searched.
    GizTestSet ownSet(kLevelBorrowKinds), setSet(kLevelBorrowKinds), areaSet(kLevelBorrowKinds);
    const std::vector<GizmoBase*> ownRecords =
        LevelBorrowTest_add(ownSet, {{3, "lever", true}, {3, "door", false}});
    const std::vector<GizmoBase*> setRecords = LevelBorrowTest_add(setSet, {{3, "lever", true},
                                                                            {3, "door", false},
                                                                            {3, "bell", true},
                                                                            {4, "bell", true},
                                                                            {6, "gong", false},
                                                                            {6, "gong", true}});
    const std::vector<GizmoBase*> areaRecords = LevelBorrowTest_add(areaSet, {{3, "horn", true}});
    world.gizmos = &ownSet.set;
    ZuboSetCollection* c = LoadLevel("level Workshop\n");
    ASSERT_NE(c, nullptr);
    c->FindSet("Workshop")->gizmoSet = &setSet.set;
    ZuboSetCollection_Area = new ZuboSetCollection;
    ASSERT_NE(ZuboSetCollection_Area->AddSet("Shed", 0, &cursor, &end, 0), nullptr);
    ZuboSetCollection_Area->FindSet("Shed")->gizmoSet = &areaSet.set;
    world.zuboSets = c;

    // The level has a "door" of kind 3 as well, yet the borrowed one is returned: this search
    // passes over the level's own gizmos.
    EXPECT_EQ(Level_FindGizmo(nullptr, &world, 3, "door", 0), setRecords[1]);
    EXPECT_EQ(Level_FindGizmo(nullptr, &world, 3, "door", 1), nullptr) << "not flagged";
    EXPECT_EQ(Level_FindGizmo(nullptr, &world, 4, "BELL", 1), setRecords[3]);
    EXPECT_EQ(Level_FindGizmo(nullptr, &world, 6, "gong", 1), setRecords[5])
        << "an unflagged gizmo is passed over";
    // A kind of -1 matches any kind, and the area's sets are searched too.
    EXPECT_EQ(Level_FindGizmo(nullptr, &world, -1, "horn", 0), areaRecords[0]);
    EXPECT_EQ(Level_FindGizmo(nullptr, &world, 3, "none", 0), nullptr);

    EXPECT_TRUE(c->HasFlaggedGizmo(&world, 3));
    EXPECT_FALSE(c->HasFlaggedGizmo(&world, 5));
    EXPECT_FALSE(c->HasFlaggedGizmo(&world, 7)) << "outside the registry";
    // Collects shared gizmos from the level, then its sets, then the area, and leaves out names it
    // already has: the level's lever, the borrowed bell and the area's horn. The doors are not
    // shared. The caller frees the list, and gets null when there is nothing to put in it.
    FlaggedGizmoList* list = c->ListFlaggedGizmos(&world, 3);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3) << "the set's lever repeats the level's";
    EXPECT_EQ(list->gizmos[0], ownRecords[0]);
    EXPECT_EQ(list->gizmos[1], setRecords[2]);
    EXPECT_EQ(list->gizmos[2], areaRecords[0]);
    FlaggedGizmoList_Free(list);
    EXPECT_EQ(c->ListFlaggedGizmos(&world, 5), nullptr);

    // Each borrowed set's managers restore; with no progress kept for the
    // level they are given none.
    std::vector<std::string> restored;
    LevelBorrowRestorer setManager("set", &restored), areaManager("area", &restored);
    GizmoKindEntry setKind{}, areaKind{};
    setKind.manager = &setManager;
    areaKind.manager = &areaManager;
    // The kind tables are swapped for tables of one entry, so that just the two noting managers
    // are asked.
    setSet.set.kinds = &setKind;
    setSet.set.kindCount = 1;
    areaSet.set.kinds = &areaKind;
    areaSet.set.kindCount = 1;
    c->RestoreGizmoProgress(&world);
    EXPECT_EQ(restored, (std::vector<std::string>{"area:none", "set:none"}))
        << "the area's set, then the level's";
    // Both gizmo sets are locals of the test, so the borrowed sets must let go of them before they
    // are destroyed.
    c->FindSet("Workshop")->gizmoSet = nullptr;
    ZuboSetCollection_Area->FindSet("Shed")->gizmoSet = nullptr;
    world.zuboSets = nullptr;
    world.gizmos = nullptr;
}

// A name that fills its field has no terminator: the bytes after the field
// (here the position) take no part in a compare.
TEST_F(LevelBorrowTest, NamesThatFillTheirFieldAreComparedWithinIt) {
    GizTestSet ownSet(kLevelBorrowKinds), setSet(kLevelBorrowKinds);
    const std::string full(kGizmoNameSize, 'A');
    GizmoBase* own = LevelBorrowTest_add(ownSet, {{3, "", true}})[0];
    GizmoBase* borrowed = LevelBorrowTest_add(setSet, {{3, "", true}})[0];
    // Copied by size, since strcpy would write its terminator past the end of the field.
    std::memcpy(own->name, full.data(), sizeof own->name);
    std::memcpy(borrowed->name, full.data(), sizeof borrowed->name);
    // If a compare ran on past the name it would meet different bytes here, take the two gizmos
    // for different ones and list both.
    own->position.x = 0.1f;  // a non-zero byte straight after the field
    borrowed->position.x = 0.0f;
    world.gizmos = &ownSet.set;
    ZuboSetCollection* c = LoadLevel("level Workshop\n");
    ASSERT_NE(c, nullptr);
    c->FindSet("Workshop")->gizmoSet = &setSet.set;
    world.zuboSets = c;

    FlaggedGizmoList* list = c->ListFlaggedGizmos(&world, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 1) << "the set's gizmo repeats the level's";
    FlaggedGizmoList_Free(list);
    // A 32-character name is longer than any name the field holds.
    const std::string asked(kGizmoNameSize, 'a');
    // Apart from case the letters are those of the stored names, so it is the length that makes
    // the search fail, with and without the shared flag asked for.
    for (const int32_t onlyFlagged : {0, 1})
        EXPECT_EQ(Level_FindGizmo(nullptr, &world, 3, asked.c_str(), onlyFlagged), nullptr)
            << onlyFlagged;
    c->FindSet("Workshop")->gizmoSet = nullptr;
    world.zuboSets = nullptr;
    world.gizmos = nullptr;
}

TEST_F(LevelBorrowTest, StartPointsKeepPathsWithinTheirCountsAndTakeTheOverrides) {
    BorrowScene levelScene{{"x"}};
    BorrowScene other{{"y"}};
    world.levelScene = &levelScene.scene;
    world.levelIndex = 2;
    world.areaIndex = 1;
    // All the paths share these points, because the rules tested here look at how many a path has
    // and not at where they lie.
    const QoVec points[4] = {};
    LevelPaths_Table[0] = {&levelScene.scene, "start", 3, points};
    LevelPaths_Table[1] = {&levelScene.scene, "start_cam", 2, points};
    LevelPaths_Table[2] = {&levelScene.scene, "few", 2, points};
    LevelPaths_Table[3] = {&levelScene.scene, "many", 4, points};
    LevelPaths_Table[4] = {&other.scene, "elsewhere", 2, points};
    LevelPaths_Table[5] = {&levelScene.scene, "bounty_start", 2, points};
    LevelPaths_Table[6] = {&levelScene.scene, "shop_start", 1, points};
    LevelPaths_Count = 7;
    // After the scene and the name come the least and the greatest number of points, then a level
    // index and an area index. A null scene means the level's own, -1 means no limit, and a null
    // name ends the table.
    const StartPointEntry table[] = {
        {nullptr, "start", 0, -1, -1, -1},
        {nullptr, "start_cam", 0, -1, -1, -1},
        {nullptr, "few", 3, -1, -1, -1},  // fewer points than asked: dropped
        {nullptr, "many", 1, 3, -1, -1},  // more than the maximum: dropped
        {nullptr, "many", 1, 0, -1, -1},  // maximum below minimum: no maximum
        {&other.scene, "elsewhere", 0, -1, -1, -1},
        {nullptr, "start", 0, -1, 5, -1},  // another level
        {nullptr, "start", 0, -1, -1, 1},  // this area
        {nullptr, nullptr, 0, 0, 0, 0}};
    StartPoints_Table = table;
    StartPoints_StartIndex = 0;
    StartPoints_StartCamIndex = 1;
    // One byte off, so that the array of pointers has to be aligned before it is placed.
    world.arenaCursor = cursor + 1;
    world.arenaEnd = end;
    const void** paths = StartPoints_Resolve(&world);
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(paths) % alignof(const void*), 0u);
    EXPECT_EQ(world.startPoints, paths);
    // One result per table row, null where the row was dropped. Row 6 asks for level 5 while the
    // world is level 2; row 7 asks for area 1, which is the world's.
    const void* expected[] = {
        &LevelPaths_Table[0], &LevelPaths_Table[1], nullptr, nullptr,
        &LevelPaths_Table[3], &LevelPaths_Table[4], nullptr, &LevelPaths_Table[0]};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(paths[i], expected[i]) << i;

    // A mission brings "bounty_start" in and drops "start_cam"; the shop's
    // path has one point and is passed over.
    Mission_Global.active = 1;
    paths = StartPoints_Resolve(&world);
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(paths[0], &LevelPaths_Table[5]);
    EXPECT_EQ(paths[1], nullptr);
    // The mission has to end first, or its "bounty_start" would still take the place of the start
    // path in the hub case.
    Mission_Clear(nullptr);
    area.flags = kAreaFlagHub;
    StartPoints_ShopVisit = 1;
    paths = StartPoints_Resolve(&world);
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(paths[0], &LevelPaths_Table[0]);
    EXPECT_EQ(paths[1], &LevelPaths_Table[1]);

    // Four bytes cannot hold the eight pointers, so the call has to fail instead of writing past
    // the end.
    world.arenaEnd = world.arenaCursor + 4;
    EXPECT_EQ(StartPoints_Resolve(&world), nullptr) << "no room";
}

TEST_F(LevelBorrowTest, NamedValuesAreCopiedByNameWithoutRegardToCase) {
    LevelNamedValues table{};
    std::strcpy(table.slots[4].name, "Gate_Time");
    table.slots[4].values[0] = 7;
    table.slots[4].values[3] = -2;
    // Sixteen characters fill the name field and leave no room for a terminator, so the lookup has
    // to limit its compare to the field.
    std::memcpy(table.slots[30].name, "sixteen_chars_xx", 16);
    table.slots[30].values[1] = 9;
    world.namedValues = &table;
    // The record works both ways: the caller puts in the name and gets back the values of the slot
    // with that name.
    LevelNamedValue r{};
    std::strcpy(r.name, "gate_time");
    LevelNamedValues_Get(&world, &r);
    EXPECT_EQ(r.values[0], 7);
    EXPECT_EQ(r.values[3], -2);
    LevelNamedValue full{};
    std::memcpy(full.name, "sixteen_chars_xx", 16);
    LevelNamedValues_Get(&world, &full);
    EXPECT_EQ(full.values[1], 9);
    LevelNamedValue none{};
    none.values[0] = 5;
    // The unused slots of the table have empty names too. If those counted as a match, their zeros
    // would overwrite the 5.
    LevelNamedValues_Get(&world, &none);  // empty name: nothing
    std::strcpy(none.name, "absent");
    LevelNamedValues_Get(&world, &none);
    EXPECT_EQ(none.values[0], 5);
    world.namedValues = nullptr;
}

}  // namespace
