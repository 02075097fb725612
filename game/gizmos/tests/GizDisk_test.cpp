// The .giz file: files of every version the reader knows, a save read back,
// the temporary file and the backups, the reference error text, and damaged
// files (bad lengths and sizes, readers that run past their section, kinds
// that make no gizmo).
#include "game/gizmos/GizDisk.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoLinks.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/gizmos/tests/gizfixture_support.h"
#include "game/levels/leveldata.h"

#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The linked ids the group code was handed, in order.
std::vector<int32_t> g_gizDiskLinked;
// The group code's save preparations and load linkings, as "save"/"link".
std::vector<std::string> g_gizDiskGroupCalls;
// The warnings given.
std::vector<std::string> g_gizDiskWarnings;

class GizDiskTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        GizDiskResetForTests();
        GizStreamResetForTests();
        BinFileResetForTests();
        g_gizDiskLinked.clear();
        g_gizDiskWarnings.clear();
        QoSetWarningHook([](const char* text) { g_gizDiskWarnings.push_back(text); });
        std::string pattern = (fs::temp_directory_path() / "qo-gizdisk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        GizmoGroup_Hooks.linkInstance = [](WorldInfo*, GizmoBase*, int32_t id, int32_t) {
            g_gizDiskLinked.push_back(id);
        };
        g_gizDiskGroupCalls.clear();
        GizmoGroup_Hooks.prepareSave = [](GizmoSet*) { g_gizDiskGroupCalls.push_back("save"); };
        GizmoGroup_Hooks.linkLoaded = [](WorldInfo*, GizmoSet*) {
            g_gizDiskGroupCalls.push_back("link");
        };
        Kinds(0);
    }
    void TearDown() override {
        kinds.reset();
        GizDiskResetForTests();
        GizStreamResetForTests();
        BinFileResetForTests();
        QoFileResetForTests();
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
        std::error_code ec;
        fs::remove_all(root, ec);
        GizmoPoolTest::TearDown();
    }
    // Fresh kinds (kind 0 with these flags) and a set over them.
    void Kinds(uint32_t flags) {
        kinds.reset();
        kinds = std::make_unique<GizFixtureKinds>(flags);
        set = kinds->MakeSet(&world);
    }
    std::string Host(const std::string& rel) const { return root + "/" + rel; }
    // The host file of that relative name, its letter case ignored (the file
    // layer makes the names of new files upper case); empty when none.
    std::string Found(const std::string& rel) const {
        fs::path at = root;
        for (const fs::path& part : fs::path(rel)) {
            std::error_code ec;
            fs::path match;
            for (const auto& e : fs::directory_iterator(at, ec))
                if (strcasecmp(e.path().filename().c_str(), part.c_str()) == 0)
                    match = e.path();
            if (match.empty())
                return {};
            at = match;
        }
        return at.string();
    }
    bool Exists(const std::string& rel) const { return !Found(rel).empty(); }
    std::vector<uint8_t> Read(const std::string& rel) const {
        const std::string path = Found(rel);
        return path.empty() ? std::vector<uint8_t>{} : GizFixture_Read(path);
    }
    // Writes the file and loads it into the set; the load's result.
    int32_t Load(const std::vector<uint8_t>& bytes) {
        GizFixture_Store(Host("levels/yard/Yard.giz"), bytes);
        LoadGizmoSys(set, &world, "levels\\yard\\Yard");
        return GizLoad_LastResult();
    }
    DiskGizmo* Gizmo(int32_t i) const {
        return static_cast<DiskGizmo*>(kinds->Test()->gizmos.GetNth(i));
    }
    std::vector<std::string> Names() const { return kinds->Test()->Names(); }

    std::string root;
    std::unique_ptr<GizFixtureKinds> kinds;
    GizmoSet* set = nullptr;
};

GizFixtureAttach GizDiskCharacter(const char* who, uint8_t locator) {
    GizFixtureAttach a;
    a.kind = 3;
    a.target = who;
    a.locator = locator;
    return a;
}

// Two gizmos (the first shared, the template of the instance), a light-weight
// kind's section and one instance.
struct GizDiskSample {
    std::vector<GizFixtureSection> sections;
    std::vector<GizFixtureInstance> instances;

    explicit GizDiskSample(uint32_t flags) {
        GizFixtureSection s;
        s.kindFlags = flags;
        s.header = 77;
        GizFixtureGizmo door;
        door.a = 5;
        door.b = 1.5f;
        door.name = "door";
        door.position = {1, 2, 3};
        door.flag = 1;
        door.layer = 4;
        door.savedWord = 0x1234;
        door.attach = GizDiskCharacter("Bob", 2);
        GizFixtureGizmo lever = door;
        lever.a = 6;
        lever.name = "lever";
        lever.flag = 0;
        lever.attach = {};
        s.gizmos = {door, lever};
        GizFixtureSection lite;
        lite.typeName = "LiteGiz";
        lite.raw = true;
        lite.body = {2, 0, 0, 0, 9, 0, 0, 0, 8, 0, 0, 0};
        sections = {s, lite};
        GizFixtureInstance i;
        i.name = "door_b";
        i.templateName = "door";
        i.position = {7, 8, 9};
        i.angleY = 100;
        i.angleX = 200;
        i.angleZ = 300;
        i.flag = 1;
        i.linkedId = 12;
        i.extra = 99;
        i.kindFlags = flags;
        i.attach = GizDiskCharacter("Ann", 1);
        instances = {i};
    }
};

// What a file of each version gives back, through a kind with the long and
// one with the short section head (and attachments in version-6 instances).
TEST_F(GizDiskTest, EachVersionReadsTheFieldsItCarries) {
    for (const uint32_t flags : {0u, kGizTypeShortSection | kGizTypeAttachRecords}) {
        for (const int32_t version : {1, 2, 5, 6, 7, 8, 9, 11}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " flags " << flags);
            Kinds(flags);
            g_gizDiskLinked.clear();
            GizDiskSample sample(flags);
            EXPECT_EQ(Load(GizFixture_Write(version, sample.sections, sample.instances)),
                      kGizLoadOk);
            EXPECT_EQ(kinds->Test()->header, 77);
            EXPECT_EQ(kinds->lite.values, (std::vector<int32_t>{9, 8}));
            const bool named = version >= 4;
            const bool instanced = named && version >= 2;
            ASSERT_EQ(kinds->Test()->gizmos.Count(), instanced ? 3 : 2);
            DiskGizmo* door = Gizmo(0);
            EXPECT_EQ(door->a, 5);
            EXPECT_FLOAT_EQ(door->b, 1.5f);
            EXPECT_EQ(door->seenSectionVersion, 3);
            EXPECT_STREQ(door->name, named ? "door" : "");
            EXPECT_FLOAT_EQ(door->position.z, named ? 3.0f : 0.0f);
            EXPECT_TRUE(door->IsShared());
            EXPECT_FALSE(Gizmo(1)->IsShared());
            EXPECT_EQ(door->layer, version >= 9 ? 4 : 0);
            EXPECT_EQ(door->savedWord, 0x1234);
            EXPECT_EQ(Gizmo(1)->a, 6);
            EXPECT_EQ(Gizmo(1)->savedWord, 0x1234);
            if (version >= 7) {
                ASSERT_NE(door->attachment, nullptr);
                EXPECT_EQ(door->attachment->kind, kGizmoAttachCharacter);
                EXPECT_STREQ(door->attachment->pendingName, "Bob");
                EXPECT_EQ(door->attachment->locatorIndex, 2);
            } else {
                EXPECT_EQ(door->attachment, nullptr);
            }
            if (!instanced) {
                // Version 2 has an instance block but its templates have no
                // names yet: the instance is reported and its data skipped.
                if (version >= 2) {
                    EXPECT_STREQ(set->errorText, "Cannot find Gizmo to reference\t\tdoor\n");
                }
                continue;
            }
            EXPECT_STREQ(set->errorText, "");
            auto* inst = Gizmo(2);
            EXPECT_STREQ(inst->name, "door_b");
            EXPECT_EQ(inst->templateGizmo, door);
            EXPECT_FLOAT_EQ(inst->position.x, 7.0f);
            EXPECT_EQ(inst->angleY, 100);
            EXPECT_EQ(inst->angleX, version >= 5 ? 200 : 0);
            EXPECT_EQ(inst->angleZ, version >= 5 ? 300 : 0);
            EXPECT_EQ(inst->IsShared(), version >= 8);
            EXPECT_EQ(g_gizDiskLinked, (std::vector<int32_t>{version >= 3 ? 12 : -1}));
            EXPECT_EQ(inst->instanceLoads, 1);
            EXPECT_EQ(inst->seenInstanceVersion, 3);
            EXPECT_EQ(inst->extra, 99);
            const bool attached = version >= 7 || (version == 6 && flags != 0);
            EXPECT_EQ(inst->attachment != nullptr, attached);
            if (attached) {
                EXPECT_STREQ(inst->attachment->pendingName, "Ann");
            }
        }
    }
}

// Files before version 4 name no gizmos: an instance finds its template only
// when the set keeps it. Version 2 has no angles x and z and no linked id,
// version 3 has the linked id.
TEST_F(GizDiskTest, OldInstancesFindTemplatesTheSetKeeps) {
    for (const int32_t version : {2, 3}) {
        SCOPED_TRACE(version);
        Kinds(0);
        g_gizDiskLinked.clear();
        kinds->Test()->keepShared = true;
        kinds->Test()->Add("door", 5, 1.5f)->SetSharedFlag(true);
        GizDiskSample sample(0);
        EXPECT_EQ(Load(GizFixture_Write(version, {}, sample.instances)), kGizLoadOk);
        EXPECT_STREQ(set->errorText, "");
        ASSERT_EQ(Names(), (std::vector<std::string>{"door", "door_b"}));
        DiskGizmo* inst = Gizmo(1);
        EXPECT_EQ(inst->templateGizmo, Gizmo(0));
        EXPECT_FLOAT_EQ(inst->position.y, 8.0f);
        EXPECT_EQ(inst->angleY, 100);
        EXPECT_EQ(inst->angleX, 0);
        EXPECT_EQ(inst->angleZ, 0);
        EXPECT_FALSE(inst->IsShared());
        EXPECT_EQ(g_gizDiskLinked, (std::vector<int32_t>{version >= 3 ? 12 : -1}));
        EXPECT_EQ(inst->extra, 99);
    }
}

// A kind whose records hold nothing at all (no kind data, no common fields)
// keeps every gizmo through a save and a load.
TEST_F(GizDiskTest, RecordsOfNoBytesKeepTheirCount) {
    for (int n = 0; n < 3; ++n)
        kinds->Test()->Add("", 1, 0);
    kinds->Test()->emptyRecords = true;
    fs::create_directories(Host("levels/yard"));
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 1);
    set = kinds->MakeSet(&world);
    kinds->Test()->emptyRecords = true;
    LoadGizmoSys(set, &world, "levels\\yard\\Yard");
    EXPECT_EQ(GizLoad_LastResult(), kGizLoadOk);
    EXPECT_EQ(kinds->Test()->gizmos.Count(), 3);
}

// A kind's budget holds for the whole file, however many sections repeat
// the kind: past it the load stops with a warning naming the file and says
// so, and what was read saves and reads back as the same bytes.
TEST_F(GizDiskTest, AKindsBudgetHoldsForTheWholeFile) {
    struct Case {
        uint32_t flags;
        bool empty;  // records that read no bytes
        int32_t loaded;
        int32_t result;
    };
    const Case cases[] = {
        {kGizTypeShortSection, true, 5, kGizLoadStopped},
        {0, true, 5, kGizLoadStopped},
        {kGizTypeShortSection, false, 5, kGizLoadStopped},
        {0, false, 8, kGizLoadOk},  // 32-bit counts: bounded by the bytes alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << (c.empty ? " empty" : " full"));
        Kinds(c.flags);
        GizDiskSetKindBudgetForTests(5);
        kinds->Test()->emptyRecords = c.empty;
        GizFixtureSection s;
        s.kindFlags = c.flags;
        if (c.empty) {
            s.raw = true;
            s.body = c.flags ? std::vector<uint8_t>{3, 4, 0, 0, 0, 0, 0}
                             : std::vector<uint8_t>{3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
        } else {
            GizFixtureGizmo g;
            g.a = 1;
            g.name = "g";
            s.gizmos = {g, g, g, g};
        }
        g_gizDiskWarnings.clear();
        EXPECT_EQ(Load(GizFixture_Write(kGizFileVersion, {s, s}, {})), c.result);
        EXPECT_EQ(kinds->Test()->gizmos.Count(), c.loaded);
        const bool named = std::any_of(
            g_gizDiskWarnings.begin(), g_gizDiskWarnings.end(), [](const std::string& w) {
                return w.find("Yard.giz: kind TestGiz passes its budget") != std::string::npos;
            });
        EXPECT_EQ(named, c.result == kGizLoadStopped);

        ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 1);
        const std::vector<uint8_t> saved = Read("levels/yard/Yard.giz");
        set = kinds->MakeSet(&world);
        kinds->Test()->emptyRecords = c.empty;
        EXPECT_EQ(Load(saved), kGizLoadOk);
        EXPECT_EQ(kinds->Test()->gizmos.Count(), c.loaded);
        ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 1);
        EXPECT_EQ(Read("levels/yard/Yard.giz"), saved);
    }
}

// A gizmo whose kind data says "nothing more" keeps its constructor's name
// and position; the gizmos after it read on.
TEST_F(GizDiskTest, KindDataOnlyRecordsStopAfterTheKindData) {
    GizFixtureSection s;
    GizFixtureGizmo bare;
    bare.a = -3;
    bare.name = "lost";
    GizFixtureGizmo next;
    next.a = 1;
    next.name = "next";
    next.savedWord = 7;
    s.gizmos = {bare, next};
    EXPECT_EQ(Load(GizFixture_Write(kGizFileVersion, {s}, {})), kGizLoadOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "next"}));
    EXPECT_EQ(Gizmo(0)->a, -3);
    EXPECT_EQ(Gizmo(1)->savedWord, 7);
}

// Saved and read back: every field of the gizmos, the section header, the
// light-weight kind's data and the instance; gizmos marked for removal and
// dynamic ones are not written, and saving moves them and the instances to
// the tail of their list.
TEST_F(GizDiskTest, ASavedSetReadsBackWithEveryField) {
    for (const uint32_t flags : {0u, kGizTypeShortSection}) {
        SCOPED_TRACE(flags);
        Kinds(flags);
        DiskGizmoManager* m = kinds->Test();
        m->header = 41;
        DiskGizmo* door = m->Add("door", 5, 2.25f);
        door->position = {1, -2, 3};
        door->SetSharedFlag(true);
        door->layer = 3;
        door->savedWord = -9;
        door->AttachToCharacter(nullptr, "Bob", 2);
        DiskGizmo* inst = static_cast<DiskGizmo*>(
            m->CreateInstance(&world, door, nullptr, 10, 20, 30, -1, 0, nullptr, 0));
        ASSERT_NE(inst, nullptr);
        std::strcpy(inst->name, "door_b");
        inst->position = {4, 5, 6};
        inst->extra = 17;
        GizmoLinkedExtras extras{};
        extras.linkedId = 12;
        inst->linkedExtras = &extras;
        m->Add("gone", 1, 0)->SetMarked(true);
        m->Add("run-time", 1, 0)->flags |= kGizmoDynamic;
        DiskGizmo* bare = m->Add("bare", -2, 0.5f);
        bare->position = {9, 9, 9};
        kinds->lite.values = {3, 1, 4};

        fs::create_directories(Host("levels/yard"));
        ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 1);
        EXPECT_EQ(m->Names(),
                  (std::vector<std::string>{"door", "bare", "door_b", "gone", "run-time"}));
        inst->linkedExtras = nullptr;

        set = kinds->MakeSet(&world);
        kinds->lite.values.clear();
        g_gizDiskLinked.clear();
        LoadGizmoSys(set, &world, "levels\\yard\\Yard");
        EXPECT_EQ(GizLoad_LastResult(), kGizLoadOk);
        EXPECT_EQ(Names(), (std::vector<std::string>{"door", "", "door_b"}));
        EXPECT_EQ(kinds->Test()->header, 41);
        EXPECT_EQ(kinds->lite.values, (std::vector<int32_t>{3, 1, 4}));
        DiskGizmo* d = Gizmo(0);
        EXPECT_EQ(d->a, 5);
        EXPECT_FLOAT_EQ(d->b, 2.25f);
        EXPECT_FLOAT_EQ(d->position.y, -2.0f);
        EXPECT_TRUE(d->IsShared());
        EXPECT_EQ(d->layer, 3);
        EXPECT_EQ(d->savedWord, -9);
        ASSERT_NE(d->attachment, nullptr);
        EXPECT_STREQ(d->attachment->pendingName, "Bob");
        EXPECT_EQ(d->attachment->locatorIndex, 2);
        EXPECT_EQ(Gizmo(1)->a, -2);
        EXPECT_FLOAT_EQ(Gizmo(1)->position.x, 0.0f);
        DiskGizmo* i = Gizmo(2);
        EXPECT_EQ(i->templateGizmo, d);
        EXPECT_FLOAT_EQ(i->position.z, 6.0f);
        EXPECT_EQ(i->angleX, 10);
        EXPECT_EQ(i->angleY, 20);
        EXPECT_EQ(i->angleZ, 30);
        EXPECT_EQ(i->extra, 17);
        EXPECT_EQ(i->a, 5);
        EXPECT_EQ(g_gizDiskLinked, (std::vector<int32_t>{12}));
    }
    // The groups are readied before each save and linked after each load.
    EXPECT_EQ(g_gizDiskGroupCalls, (std::vector<std::string>{"save", "link", "save", "link"}));
}

// The file is replaced through its temporary file; the old one becomes the
// first free numbered backup (under the backup root, else "backups") and the
// ".bak"; a numbered backup is never overwritten.
TEST_F(GizDiskTest, SavingKeepsBackupsAndNeverOverwritesOne) {
    kinds->Test()->Add("door", 1, 0);
    GizFixture_Store(Host("levels/yard/Yard.giz"), {1, 2, 3});
    GizFixture_Store(Host("bk/backups/Yard.giz._1"), {4});
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", "bk"), 1);
    EXPECT_EQ(Read("bk/backups/Yard.giz._1"), (std::vector<uint8_t>{4}));
    EXPECT_EQ(Read("bk/backups/Yard.giz._2"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Read("levels/yard/Yard.giz.bak"), (std::vector<uint8_t>{1, 2, 3}));
    const std::vector<uint8_t> saved = Read("levels/yard/Yard.giz");
    EXPECT_EQ(saved, Read("levels/yard/Yard.giz.tmp"));
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(saved[0], kGizFileVersion);

    // No backup root, or one whose folder cannot take the copy: "backups".
    fs::create_directories(Host("backups"));
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 1);
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", "missing"), 1);
    EXPECT_EQ(Read("backups/Yard.giz._1"), saved);
    EXPECT_EQ(Read("backups/Yard.giz._2"), saved);
    EXPECT_FALSE(Exists("backups/Yard.giz._3"));
    EXPECT_FALSE(Exists("bk/backups/Yard.giz._3"));
}

TEST_F(GizDiskTest, AFailedTemporaryFileChangesNothing) {
    kinds->Test()->Add("door", 1, 0);
    GizFixture_Store(Host("levels/yard/Yard.giz"), {1, 2, 3});
    fs::create_directories(Host("levels/yard/YARD.GIZ.TMP"));  // a folder: no file opens
    EXPECT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", "bk"), 0);
    EXPECT_EQ(Read("levels/yard/Yard.giz"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(Exists("levels/yard/Yard.giz.bak"));
    EXPECT_FALSE(Exists("bk"));
    EXPECT_FALSE(Exists("backups"));
    // No path: nothing to write, and that is a success.
    EXPECT_EQ(SaveGizmoSys(set, nullptr, nullptr, nullptr), 1);
}

// A kind whose two passes differ would leave a file that cannot be read:
// the save fails and the old file stays.
TEST_F(GizDiskTest, AKindWritingDifferentSizesFailsTheSave) {
    for (const char* which : {"light-weight", "manager", "instance"}) {
        SCOPED_TRACE(which);
        Kinds(0);
        DiskGizmo* door = kinds->Test()->Add("door", 1, 0);
        door->SetSharedFlag(true);
        auto* inst = static_cast<DiskGizmo*>(
            kinds->Test()->CreateInstance(&world, door, nullptr, 0, 0, 0, -1, 0, nullptr, 0));
        ASSERT_NE(inst, nullptr);
        if (which[0] == 'l')
            kinds->lite.unstable = true;
        else
            (which[0] == 'm' ? door : inst)->padWrites = 1;
        GizFixture_Store(Host("levels/yard/Yard.giz"), {1, 2, 3});
        EXPECT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 0);
        EXPECT_EQ(Read("levels/yard/Yard.giz"), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_FALSE(Exists("levels/yard/Yard.giz.bak"));
    }
}

// With every backup number taken under the root, "backups" counts from 1;
// with those taken too, no numbered backup is made (a warning says so), and
// the ".bak" and the file are still written.
TEST_F(GizDiskTest, BackupsWhenEveryNumberIsTaken) {
    GizDiskSetBackupLimitForTests(2);
    kinds->Test()->Add("door", 1, 0);
    GizFixture_Store(Host("bk/backups/Yard.giz._1"), {4});
    GizFixture_Store(Host("bk/backups/Yard.giz._2"), {5});
    GizFixture_Store(Host("levels/yard/Yard.giz"), {1, 2, 3});
    fs::create_directories(Host("backups"));
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", "bk"), 1);
    EXPECT_EQ(Read("backups/Yard.giz._1"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(Exists("bk/backups/Yard.giz._3"));
    EXPECT_TRUE(g_gizDiskWarnings.empty());

    const std::vector<uint8_t> saved = Read("levels/yard/Yard.giz");
    GizFixture_Store(Host("backups/Yard.giz._2"), {6});
    GizFixture_Store(Host("levels/yard/Yard.giz"), {7});
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", "bk"), 1);
    EXPECT_EQ(Read("backups/Yard.giz._1"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Read("backups/Yard.giz._2"), (std::vector<uint8_t>{6}));
    EXPECT_FALSE(Exists("backups/Yard.giz._3"));
    EXPECT_EQ(Read("levels/yard/Yard.giz.bak"), (std::vector<uint8_t>{7}));
    EXPECT_EQ(Read("levels/yard/Yard.giz"), saved);
    ASSERT_EQ(g_gizDiskWarnings.size(), 1u);
    EXPECT_NE(g_gizDiskWarnings[0].find("every backup number up to 2"), std::string::npos);
}

// An instance without a name is written as "i" and its template's name: an
// empty name would end the instance block and lose the instances after it.
TEST_F(GizDiskTest, UnnamedInstancesAreSavedWithAName) {
    DiskGizmoManager* m = kinds->Test();
    DiskGizmo* door = m->Add("door", 1, 0);
    door->SetSharedFlag(true);
    for (const char* name : {"", "second"}) {
        GizmoBase* i = m->CreateInstance(&world, door, nullptr, 0, 0, 0, -1, 0, nullptr, 0);
        ASSERT_NE(i, nullptr);
        std::strcpy(i->name, name);
    }
    fs::create_directories(Host("levels/yard"));
    ASSERT_EQ(SaveGizmoSys(set, nullptr, "levels\\yard\\Yard.giz", nullptr), 1);
    set = kinds->MakeSet(&world);
    LoadGizmoSys(set, &world, "levels\\yard\\Yard");
    EXPECT_EQ(GizLoad_LastResult(), kGizLoadOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"door", "idoor", "second"}));
}

// Every missing template is reported while the text has room for its whole
// line; then the overflow flag is set and the text stays terminated inside
// its 2048 bytes.
TEST_F(GizDiskTest, MissingTemplatesFillTheErrorTextUpToItsSize) {
    std::vector<GizFixtureInstance> instances(40);
    for (size_t n = 0; n < instances.size(); ++n) {
        instances[n].name = "i" + std::to_string(n);
        instances[n].templateName = std::string(28, 'x') + std::to_string(100 + n);
        instances[n].extra = int32_t(n);
    }
    GizFixtureSection s;
    s.gizmos.resize(1);
    s.gizmos[0].name = "plain";  // not shared: never a template
    instances[0].templateName = "plain";
    EXPECT_EQ(Load(GizFixture_Write(kGizFileVersion, {s}, instances)), kGizLoadOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"plain"}));
    const std::string text = set->errorText;
    EXPECT_LT(text.size(), size_t(kGizmoSetErrorTextSize));
    EXPECT_EQ(text.rfind("Cannot find Gizmo to reference\t\tplain\n", 0), 0u);
    // The first report takes 38 bytes and each other one 64: 31 fit whole.
    // The 8 reports left do not fit and leave no piece behind.
    const std::string one = "Cannot find Gizmo to reference\t\t" + std::string(28, 'x') + "101\n";
    EXPECT_EQ(text.substr(38, 64), one);
    EXPECT_TRUE(set->flags & kGizmoSetErrorOverflow);
    EXPECT_EQ(text.size(), 38u + 31u * 64u);
    EXPECT_EQ(text.substr(text.size() - 4), "131\n");
}

// Damaged files: each case gives its result, keeps what was read before the
// damage, and never reads the sections after a stop.
TEST_F(GizDiskTest, DamagedFilesStopSafelyKeepingWhatWasRead) {
    auto good = [] {
        GizFixtureSection s;
        s.gizmos.resize(2);
        s.gizmos[0].name = "a";
        s.gizmos[0].flag = 1;  // shared: the template of "i"
        s.gizmos[1].name = "b";
        return s;
    };
    auto lite = [] {
        GizFixtureSection s;
        s.typeName = "LiteGiz";
        s.raw = true;
        s.body = {1, 0, 0, 0, 5, 0, 0, 0};
        return s;
    };
    auto bytesWithNameLength = [&](int32_t length) {
        std::vector<uint8_t> f = GizFixture_Write(kGizFileVersion, {good()}, {});
        f.resize(f.size() - 5);  // the end mark and the empty instance block
        for (int i = 0; i < 4; ++i)
            f.push_back(uint8_t(uint32_t(length) >> (8 * i)));
        f.insert(f.end(), 60, 'n');
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t result;
        std::vector<std::string> names;
        int32_t liteLoads;
    };
    GizFixtureSection tooLong = good();
    tooLong.gizmos[1].name = std::string(40, 'q');
    GizFixtureSection pastEnd = good();
    pastEnd.sizeOverride = 1 << 30;
    GizFixtureSection negative = good();
    negative.sizeOverride = 0x80000000u;
    GizFixtureSection overRead = good();
    overRead.sizeOverride = 12 + 30 + 20;  // the head, "a" and 20 of the 30 bytes of "b"
    GizFixtureSection hugeCount;
    hugeCount.raw = true;
    hugeCount.body = {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    GizFixtureSection unknown = good();
    unknown.typeName = "NoSuchKind";
    std::vector<uint8_t> truncated = GizFixture_Write(kGizFileVersion, {good(), lite()}, {});
    truncated.resize(truncated.size() - 12);
    GizFixtureInstance hugeData;
    hugeData.name = "i";
    hugeData.templateName = "a";
    std::vector<uint8_t> badInstance = GizFixture_Write(kGizFileVersion, {good()}, {hugeData});
    // The instance's data size: before its 9 bytes of data and the end mark.
    const size_t sizeAt = badInstance.size() - 1 - 9 - 4;
    badInstance[sizeAt + 3] = 0x40;

    // An instance whose name's length byte is 200, then a whole record of
    // empty names and zeros and the end mark.
    std::vector<uint8_t> damagedName = GizFixture_Write(kGizFileVersion, {good()}, {});
    damagedName.back() = 200;
    damagedName.insert(damagedName.end(), 200, 'n');
    damagedName.insert(damagedName.end(), 28, 0);

    // Files whose name "zzzz" gets a damaged length byte: a gizmo's own name
    // or its attachment's, an instance's template or attachment.
    auto damaged = [](std::vector<uint8_t> f) {
        const uint8_t mark[] = {5, 'z', 'z', 'z', 'z', 0};
        auto at = std::search(f.begin(), f.end(), std::begin(mark), std::end(mark));
        if (at != f.end())
            *at = 0x85;
        return f;
    };
    GizFixtureSection badName = good();
    badName.gizmos[1].name = "zzzz";
    GizFixtureSection badTarget = good();
    badTarget.gizmos[1].attach = GizDiskCharacter("zzzz", 1);
    GizFixtureInstance badTemplate;
    badTemplate.name = "i";
    badTemplate.templateName = "zzzz";
    GizFixtureInstance badInstanceTarget;
    badInstanceTarget.name = "i";
    badInstanceTarget.templateName = "a";
    badInstanceTarget.attach = GizDiskCharacter("zzzz", 1);

    const Case cases[] = {
        {"name length 40", bytesWithNameLength(40), kGizLoadStopped, {"a", "b"}, 0},
        {"an instance name length of 200", damagedName, kGizLoadStopped, {"a", "b"}, 0},
        {"name length -1", bytesWithNameLength(-1), kGizLoadStopped, {"a", "b"}, 0},
        {"a name of 40 characters keeps 31",
         GizFixture_Write(kGizFileVersion, {tooLong, lite()}, {}),
         kGizLoadOk,
         {"a", std::string(31, 'q')},
         1},
        {"size past the end",
         GizFixture_Write(kGizFileVersion, {pastEnd, lite()}, {}),
         kGizLoadStopped,
         {},
         0},
        {"negative size",
         GizFixture_Write(kGizFileVersion, {negative, lite()}, {}),
         kGizLoadStopped,
         {},
         0},
        {"a reader past its section",
         GizFixture_Write(kGizFileVersion, {overRead, lite()}, {}),
         kGizLoadCorrupt,
         {"a", "b"},
         0},
        {"a count past the bytes",
         GizFixture_Write(kGizFileVersion, {lite(), hugeCount}, {}),
         kGizLoadCorrupt,
         {""},
         1},
        {"version 0", GizFixture_Write(0, {good(), lite()}, {}), kGizLoadStopped, {}, 0},
        {"version 12", GizFixture_Write(12, {good(), lite()}, {}), kGizLoadStopped, {}, 0},
        {"an unknown kind is skipped",
         GizFixture_Write(kGizFileVersion, {unknown, good(), lite()}, {}),
         kGizLoadOk,
         {"a", "b"},
         1},
        {"cut in the last section", truncated, kGizLoadStopped, {"a", "b"}, 0},
        // The record is not trusted: no instance is made from it.
        {"instance data past the end", badInstance, kGizLoadStopped, {"a", "b"}, 0},
        // A damaged name fails its record, which is dropped, and what follows
        // it is not read.
        {"a gizmo's damaged name",
         damaged(GizFixture_Write(kGizFileVersion, {badName, lite()}, {})),
         kGizLoadCorrupt,
         {"a"},
         0},
        {"a gizmo's damaged attachment name",
         damaged(GizFixture_Write(kGizFileVersion, {badTarget, lite()}, {})),
         kGizLoadCorrupt,
         {"a"},
         0},
        {"an instance's damaged template name",
         damaged(GizFixture_Write(kGizFileVersion, {good()}, {badTemplate})),
         kGizLoadStopped,
         {"a", "b"},
         0},
        {"an instance's damaged attachment name",
         damaged(GizFixture_Write(kGizFileVersion, {good()}, {badInstanceTarget})),
         kGizLoadCorrupt,
         {"a", "b"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kinds(0);
        kinds->lite.loads = 0;
        g_gizDiskGroupCalls.clear();
        const int32_t result = Load(c.bytes);
        EXPECT_EQ(result, c.result);
        // What was read is linked whatever stopped the load.
        EXPECT_EQ(g_gizDiskGroupCalls, (std::vector<std::string>{"link"}));
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(kinds->lite.loads, c.liteLoads);
        EXPECT_EQ(set->flags & kGizmoSetLoading, 0);
    }

    // The last load failed on a damaged name; a read of sound records after
    // it (a section read by its kind, outside a level load) takes none of
    // that failure: the section of "a" and "b" written and read back gives
    // both gizmos again.
    std::vector<uint8_t> memory(256);
    g_binFileSource = {kBinFileSourceMemory, memory.data(), int64_t(memory.size()), nullptr};
    ASSERT_TRUE(BinFileOpen(nullptr, kBinFileWrite));
    EXPECT_EQ(kinds->Test()->SaveSection(nullptr, kGizFileVersion), 1);
    const int64_t written = BinFileTell();
    EXPECT_TRUE(BinFileClose());
    g_binFileSource = {kBinFileSourceMemory, memory.data(), written, nullptr};
    ASSERT_TRUE(BinFileOpen(nullptr, kBinFileRead));
    kinds->Test()->LoadSection(&world, kGizFileVersion);
    EXPECT_EQ(BinFileTell(), written);
    EXPECT_TRUE(BinFileClose());
    g_binFileSource = {};
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "a", "b"}));
}

// A kind that cannot make a gizmo ends its own section only: the stream goes
// on at the next section.
TEST_F(GizDiskTest, AKindThatMakesNoGizmoEndsOnlyItsSection) {
    GizFixtureSection spare;
    spare.typeName = "SpareGiz";
    spare.gizmos.resize(3);
    GizFixtureSection test;
    test.gizmos.resize(3);
    test.gizmos[2].name = "third";
    GizFixtureSection lite;
    lite.typeName = "LiteGiz";
    lite.raw = true;
    lite.body = {1, 0, 0, 0, 6, 0, 0, 0};
    kinds->Test()->createLimit = 2;
    EXPECT_EQ(Load(GizFixture_Write(kGizFileVersion, {spare, test, lite}, {})), kGizLoadOk);
    EXPECT_EQ(kinds->Spare()->gizmos.Count(), 0);
    EXPECT_EQ(kinds->Test()->gizmos.Count(), 2);
    EXPECT_EQ(kinds->lite.values, (std::vector<int32_t>{6}));
}

// A level that plays and is not marked converted is marked when its file is
// older than the current version.
TEST_F(GizDiskTest, OlderFilesMarkPlayLevels) {
    struct Row {
        uint32_t levelFlags;
        int32_t version;
        bool marked;
        bool cut = false;  // the section list has no end
    } rows[] = {
        {kLevelFlagPlay, 9, true},
        {kLevelFlagPlay, kGizFileVersion, false},
        {kLevelFlagPlay | kLevelFlagGizConverted, 9, false},
        {0, 9, false},
        {kLevelFlagPlay, 1, true},
        {kLevelFlagPlay, 9, true, true},
        {kLevelFlagPlay, 0, false},
        {kLevelFlagPlay, 12, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        LevelData level{};
        level.flags = r.levelFlags;
        world.level = &level;
        world.worldFlagByte = 0;
        std::vector<uint8_t> bytes = GizFixture_Write(r.version, {}, {});
        if (r.cut)
            bytes.resize(4);
        Load(bytes);
        EXPECT_EQ((world.worldFlagByte & kWorldOldGizFile) != 0, r.marked);
        world.level = nullptr;
    }
}

// A missing file reads nothing; the load still resets the set first and ends
// with the post-load step (the loading flag cleared after it, the error text
// emptied).
TEST_F(GizDiskTest, AMissingFileReadsNothing) {
    kinds->Test()->Add("before", 1, 0);
    std::strcpy(set->errorText, "old");
    set->flags = kGizmoSetErrorOverflow | kGizmoSetErrorSecond;
    LoadGizmoSys(set, &world, "levels\\yard\\Nowhere");
    EXPECT_EQ(GizLoad_LastResult(), kGizLoadNone);
    EXPECT_STREQ(set->errorText, "");
    EXPECT_EQ(set->flags, 0);
    EXPECT_EQ(kinds->Test()->gizmos.Count(), 0);
    EXPECT_EQ(kinds->Test()->postLoads, 1);
    EXPECT_TRUE(kinds->Test()->loadingAtPostLoad);
    EXPECT_EQ(g_binFileSource.kind, kBinFileSourceNone);
}

// A file the fuzzer found: the second gizmo's attachment runs past its
// section. Loaded after a file whose attachments name short characters
// (their pool copies are given back on the first load's final link), the
// load stops as corrupt and the gizmos read stay whole. A name's last byte
// is its terminator's place: one that is not zero is not kept.
TEST_F(GizDiskTest, AnAttachmentPastItsSectionLeavesTheGizmosWhole) {
    GizDiskSample sample(0);
    ASSERT_EQ(Load(GizFixture_Write(kGizFileVersion, sample.sections, sample.instances)),
              kGizLoadOk);
    const std::vector<uint8_t> bytes = {
        0x0b, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x54, 0x65, 0x73, 0x74, 0x47, 0x69,
        0x7a, 0x55, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x4d,
        0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x3f, 0x05, 0x64, 0x6f,
        0x6f, 0x72, 0x00, 0x00, 0x80, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40,
        0x40, 0x01, 0x02, 0x07, 0x00, 0x00, 0x00, 0x03, 0x04, 0xff, 0xff, 0x06, 0xff, 0x02,
        0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x40, 0x01, 0xc8, 0x00, 0x2c, 0x01, 0x01,
        0x0c, 0x00, 0x0f, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x63, 0x00, 0x00, 0x00,
        0x03, 0x04, 0x41, 0x6e, 0x6e, 0xef, 0x00, 0x01, 0x00};
    EXPECT_EQ(Load(bytes), kGizLoadCorrupt);
    EXPECT_EQ(kinds->Test()->header, 77);
    ASSERT_EQ(kinds->Test()->gizmos.Count(), 2);
    EXPECT_STREQ(Gizmo(0)->name, "door");
    EXPECT_EQ(Gizmo(0)->savedWord, 7);
    ASSERT_NE(Gizmo(0)->attachment, nullptr);
    EXPECT_STREQ(Gizmo(0)->attachment->pendingName, "\xff\xff\x06");
    EXPECT_EQ(Gizmo(1)->a, 6);
    EXPECT_EQ(Gizmo(1)->savedWord, 0x63);
    ASSERT_NE(Gizmo(1)->attachment, nullptr);
    EXPECT_STREQ(Gizmo(1)->attachment->pendingName, "Ann");
}

// The writers: their sizes while measuring (nothing written), and the same
// bytes in the binary stream, little-endian, or swapped with the switch.
TEST_F(GizDiskTest, WritersMeasureWhatTheyWrite) {
    auto writeAll = [] {
        const QoVec v{1.0f, 2.0f, 3.0f};
        GizWrite_Char(-1);
        GizWrite_UChar(2);
        GizWrite_Short(-3);
        GizWrite_UShort(0x0102);
        GizWrite_Int(5);
        GizWrite_UInt(6);
        GizWrite_Float(0.5f);
        GizWrite_Vec3(&v);
        GizWrite_Bytes("xyz", 3);
        GizWrite_String("abc");
        GizWrite_String(nullptr);
    };
    const int32_t expected = 1 + 1 + 2 + 2 + 4 + 4 + 4 + 12 + 3 + 5 + 1;
    for (const int32_t swap : {0, 1}) {
        SCOPED_TRACE(swap);
        std::vector<uint8_t> memory(64, 0xEE);
        g_binFileSource = {kBinFileSourceMemory, memory.data(), int64_t(memory.size()), nullptr};
        g_binFileSwap = swap;
        ASSERT_TRUE(BinFileOpen(nullptr, kBinFileWrite));
        GizWrite_BeginMeasure();
        writeAll();
        EXPECT_EQ(GizWrite_Size(), expected);
        EXPECT_EQ(GizWrite_EndMeasure(), expected);
        EXPECT_EQ(BinFileTell(), 0);
        writeAll();
        EXPECT_EQ(BinFileTell(), expected);
        EXPECT_TRUE(BinFileClose());
        EXPECT_EQ(memory[expected], 0xEE);
        EXPECT_EQ(memory[0], 0xFF);
        EXPECT_EQ(memory[4], swap ? 0x01 : 0x02);  // the 16-bit value 0x0102
        EXPECT_EQ(memory[6], swap ? 0 : 5);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(&memory[expected - 6]), 5),
                  std::string("\4abc\0", 5));
        g_binFileSwap = 0;
    }
    // A buffer pass a kind runs inside the measuring pass keeps its bytes.
    uint8_t own[8] = {};
    GizWrite_BeginMeasure();
    GizWrite_Begin(own, 8, 0);
    GizWrite_Int(0x11);
    EXPECT_EQ(GizWrite_End(), 4);
    GizWrite_Bytes(own, 4);
    EXPECT_EQ(GizWrite_EndMeasure(), 4);
    EXPECT_EQ(own[0], 0x11);
}

}  // namespace
