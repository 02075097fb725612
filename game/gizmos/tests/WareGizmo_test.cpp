// Items: the "GizItem" section by version and back, the update (respawn
// blink, push-back), the progress arrays, the output, the lookups and the
// item services.
#include <gtest/gtest.h>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "game/characters/CharInteractions.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizmoSysLoad.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/gizmos/tests/gizfixture_support.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/levels/LevelBorrow.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The common part of a gizmo record (file version 11) after the kind's
// fields.
struct WareBytes : GizFixtureBytes {
    // Call this after the kind's own fields, since these fields close the record. All values but
    // the name are zero, so a reader that consumed one field too many or too few before it would
    // not get the name back.
    void Common(const char* name) {
        Str(name);
        for (int i = 0; i < 3; ++i)
            I32(0);
        U8(0);   // shared flag
        U8(0);   // layer
        I32(0);  // saved word
        U8(0);   // no attachment
    }
};

// A scene object that only keeps whether it is shown.
class WareTestScene : public SceneObject {
public:
    // Both overrides work on the one stored value, so a test can preset the state with SetVisible
    // and then read back what the update made of it.
    int32_t IsVisible() override { return shown; }
    void SetVisible(int32_t on) override { shown = on; }
    int32_t shown = 1;
};

// The hook is a plain function pointer and can hold no state of its own, so the count lives here.
// SetUp clears it, and the push-back test clears it again for each case.
int32_t g_wareHookCalls = 0;
void WareTestHook(GameObject*, CarryRecord*, ItemInstance*, const ItemKind*, const QoMtx*, float,
                  uint16_t) {
    ++g_wareHookCalls;
}

class WareGizmoTest : public GizmoPoolTest {
protected:
    // The global state is reset before anything is built, and the set comes last because it is
    // made on the fixture's world. A failed assertion here also keeps the test body from running.
    void SetUp() override {
        GizmoPoolTest::SetUp();
        WareGizmoResetForTests();
        GizDiskResetForTests();
        GizStreamResetForTests();
        BinFileResetForTests();
        BlowUpResetForTests();
        EmitterCallsResetForTests();
        CharInteractionsResetForTests();
        QoSeamsResetForTests();
        ItemHookSlotsResetForTests();
        GameTime = 0.0f;
        g_wareHookCalls = 0;
        // Warnings are swallowed during a test, as several cases load names that nothing matches.
        // TearDown puts the null hook back.
        QoSetWarningHook([](const char*) {});
        std::string pattern = (fs::temp_directory_path() / "qo-waregizmo-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so the string must be
        // writable, and root may only be copied from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // The device root ends in a slash, so that a relative file name can follow it directly. It
        // is the same directory Load stores its file under.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        MakeSet();
    }
    void TearDown() override {
        // The set goes first: its managers and items must be gone before the tables, the hooks and
        // the base fixture's state they may refer to are reset.
        kinds.reset();
        WareKitResetForTests();
        WareGizmoResetForTests();
        GizDescribeResetForTests();
        GizDiskResetForTests();
        GizStreamResetForTests();
        BinFileResetForTests();
        BlowUpResetForTests();
        EmitterCallsResetForTests();
        CharInteractionsResetForTests();
        ItemHookSlotsResetForTests();
        GameTime = 0.0f;
        QoSeamsResetForTests();
        QoFileResetForTests();
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
        std::error_code ec;
        // The error code overload does not throw, so a failed delete cannot cut the teardown short
        // before the base class has run.
        fs::remove_all(root, ec);
        GizmoPoolTest::TearDown();
    }
    // Kind 0 items, 1 blow-ups, 2 dig gizmos, 3 groups.
    void MakeSet() {
        // The old set is destroyed before the new one is constructed on the same world. Assigning
        // alone would build the new one first and only then drop the old.
        kinds.reset();
        kinds = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{
                {"GizItem", ""}, {"Blowup", ""}, {"GizDig", ""}, {"GizmoGroup", ""}},
            &world);
        // These indices repeat the order of the list above: items 0, blow-ups 1, dig gizmos 2,
        // groups 3. Reordering the list means changing them, and also the numbers the tests pass
        // to Add and Manager.
        GizKind_Item = 0;
        Gizmo_LinkedKindIndex[2] = 1;
        Gizmo_LinkedKindIndex[0] = 2;
        GizKind_Group = 3;
        // The manager the test set made for kind 0 is replaced by the real item manager. From here
        // on the set holds it and mgr is only an alias, so mgr is stale after kinds.reset() until
        // MakeSet runs again.
        delete kinds->set.kinds[0].manager;
        mgr = new GizItemManager(&world, 0);
        mgr->SetGizmoSet(&kinds->set);
        kinds->set.kinds[0].manager = mgr;
    }
    // The cast holds because MakeSet put a GizItemManager into mgr. New items go to the end of the
    // list, which the tests rely on when they walk from Head with Next.
    GizItem* Item(QoVec at = {}) { return static_cast<GizItem*>(mgr->AddGizmo(&world, &at, 0, 0)); }
    // An item with a level object whose scene object shows it.
    GizItem* ShownItem(const GizItemType* type) {
        // The object is the fixture's own special, so what the update does to the item's
        // visibility can be read from scene. Each item made here shares that one object.
        GizItem* item = Item();
        item->object = &special;
        item->type = const_cast<GizItemType*>(type);
        item->radius = 2.0f;
        return item;
    }
    std::vector<uint8_t> Saved() {
        std::vector<uint8_t> buffer(4096);
        GizWrite_Begin(buffer.data(), int32_t(buffer.size()), 0);
        mgr->SaveSection(nullptr, kGizFileVersion);
        // The writer reports the byte count, or a negative number when it failed. A failure is
        // recorded and gives an empty vector, since resizing to a negative count would turn into a
        // huge size.
        const int32_t n = GizWrite_End();
        EXPECT_GE(n, 0);
        buffer.resize(size_t(n < 0 ? 0 : n));
        return buffer;
    }
    // Loading starts from a fresh set, so the items found afterwards come from the body alone.
    // Pointers to items made before the call are dead once it returns.
    int32_t Load(const std::vector<uint8_t>& body) {
        MakeSet();
        // The blow-up gizmo must exist before the items are read, so that an item naming "boom"
        // finds it.
        kinds->Add(1, "boom");
        GizFixtureSection s;
        s.typeName = "GizItem";
        s.raw = true;
        s.body = body;
        // The file is stored with forward slashes and its extension, while the loader is given the
        // level path with backslashes and no extension. Both must lead to the same file.
        GizFixture_Store(root + "/levels/yard/Yard.giz",
                         GizFixture_Write(kGizFileVersion, {s}, {}));
        LoadGizmoSys(&kinds->set, &world, "levels\\yard\\Yard");
        return GizLoad_LastResult();
    }
    // The frame number is set before the update because the blink is chosen by frame, while the
    // timers run on dt. Passing both lets a test control them separately.
    void Step(float dt, int32_t frame) {
        world.frameCounter = frame;
        mgr->Update(&world, dt);
    }

    WorldInfo world{};
    std::string root;
    std::unique_ptr<GizTestSet> kinds;
    GizItemManager* mgr = nullptr;
    WareTestScene scene;
    ZuboSpecial special{&scene};
};

TEST_F(WareGizmoTest, EachSectionVersionReadsItsFields) {
    const std::string longName(40, 'x');
    // The three flags say which values should survive the load. Version 4, for example, has the
    // two names but no angles and no plug id, so both stay 0.
    struct Case {
        int32_t version;
        std::string blowUp;
        bool angles, plugId, linked;
    } cases[] =
        {
            {2, "", false, false, false},     {4, "", false, false, false},
            {6, "", true, true, false},       {7, "boom", true, true, true},
            {7, longName, true, true, false},  // cut to 31 characters: no such gizmo
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        WareBytes s;
        s.I32(c.version);
        s.I32(1);
        // The fields do not stand in the order in which the versions brought them: the angles of
        // version 5 come before the names of version 3. Moving this block would shift everything
        // after it.
        if (c.version >= 5) {
            // The three angles differ, so a reader that swapped the first and the last would fail
            // the checks on angleX and angleZ.
            s.U16(0x1111);
            s.U16(0x2222);
            s.U16(0x3333);
        }
        if (c.version >= 3) {
            s.Str(longName);  // a type no set has: the item keeps no type
            s.Str("crate01");
        }
        if (c.version >= 6)
            s.U16(0x0005);
        if (c.version >= 7)
            s.Str(c.blowUp);
        s.Common("thing");
        ASSERT_EQ(Load(s.out), kGizLoadOk);
        ASSERT_EQ(mgr->gizmos.count, 1);
        auto* item = static_cast<GizItem*>(mgr->gizmos.Head());
        EXPECT_STREQ(item->name, "thing");  // every field before it was read
        EXPECT_TRUE(item->flagsA & kGizItemFromFile);
        EXPECT_EQ(item->angleX, c.angles ? 0x1111 : 0);
        EXPECT_EQ(item->angleZ, c.angles ? 0x3333 : 0);
        EXPECT_EQ(item->plugId, c.plugId ? 5 : 0);
        // A blow-up name is kept only when the set has a gizmo of that name. "boom" was added by
        // Load and stays, while the cut long name matches nothing and leaves an empty string.
        EXPECT_EQ(item->destructible[0] != 0, c.linked);
        EXPECT_EQ(item->type, nullptr);
        EXPECT_EQ(item->object, nullptr);
    }
}

TEST_F(WareGizmoTest, TheSectionReadsBackWhatItWrote) {
    kinds->Add(1, "boom");
    GizItem* a = Item({1, 2, 3});
    std::snprintf(a->name, sizeof a->name, "first");
    a->angleX = 0x10;
    a->angleY = 0x20;
    a->angleZ = 0x30;
    // The top bit is set, so a plug id that went through a signed or narrower type on the way
    // would not come back equal.
    a->plugId = 0x8001;
    std::snprintf(a->destructible, sizeof a->destructible, "boom");
    GizItem* b = Item();
    std::snprintf(b->name, sizeof b->name, "second");
    const std::vector<uint8_t> body = Saved();
    // The section starts with its version as a 32-bit word, low byte first, so the first byte
    // alone shows it.
    ASSERT_EQ(body[0], kGizItemSectionVersion);

    ASSERT_EQ(Load(body), kGizLoadOk);
    ASSERT_EQ(mgr->gizmos.count, 2);
    // Load has replaced the set, so a and b no longer exist and the comparisons use literal
    // values.
    auto* back = static_cast<GizItem*>(mgr->gizmos.Head());
    EXPECT_STREQ(back->name, "first");
    EXPECT_EQ(back->angleX, 0x10);
    EXPECT_EQ(back->angleY, 0x20);
    EXPECT_EQ(back->angleZ, 0x30);
    EXPECT_EQ(back->plugId, 0x8001);
    EXPECT_STREQ(back->destructible, "boom");
    EXPECT_EQ(back->position.z, 3.0f);
    auto* second = static_cast<GizItem*>(back->Next());
    EXPECT_STREQ(second->name, "second");
    EXPECT_STREQ(second->destructible, "");

    // The instance data is the plug id alone.
    std::vector<uint8_t> buffer(16);
    GizWrite_Begin(buffer.data(), int32_t(buffer.size()), 0);
    back->SaveInstanceData(nullptr);
    // Two bytes for 0x8001, low byte first: 0x01 and then 0x80.
    ASSERT_EQ(GizWrite_End(), 2);
    EXPECT_EQ(buffer[0], 0x01);
    EXPECT_EQ(buffer[1], 0x80);
}

TEST_F(WareGizmoTest, AnItemOfAKnownTypeShowsItsLevelSpecialAndSavesThatName) {
    const char* names[] = {"crate"};
    GizItemTypeList* types = GizItemTypes_AttachNamesForTests(names, 1);
    ASSERT_NE(types, nullptr);
    // The lifetime is set on the type and not in the file. The check that life is 4 therefore
    // shows that the item took it from its type.
    types->types[0].lifetime = 4.0f;
    QoMtx at;
    QoMtxSetIdentity(&at);
    at.m[3][0] = 4.0f;
    QoSceneInstance instance = {};
    instance.matrix = at;
    QoSceneSpecialEntry entry = {nullptr, "crate01", &instance};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.instanceInfo = &info;
    scene.specials = &entry;
    scene.specialCount = 1;
    world.levelScene = &scene;
    ZuboSpecialList specials;
    auto* crate = new ZuboSpecial();
    std::snprintf(crate->name, sizeof crate->name, "crate01");
    crate->SetWorldMatrix(&at);
    specials.Link(crate);
    // The world points at locals of this test, and it must do so before Load, as the items look up
    // their special while they are read.
    world.specialList = &specials;
    world.levelIndex = 2;
    WareBytes s;
    s.I32(kGizItemSectionVersion);
    s.I32(1);
    for (int i = 0; i < 3; ++i)
        s.U16(0);
    s.Str("crate");
    s.Str("crate01");
    s.U16(0);
    s.Str("");
    s.Common("thing");
    // Loaded, saved and loaded again: the item shows a copy of the level
    // special each time.
    std::vector<uint8_t> body = s.out;
    // The second pass loads what the first one saved. It passes only if the section holds the type
    // name and the level special's own name, which the lookup can find again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(Load(body), kGizLoadOk);
        auto* item = static_cast<GizItem*>(mgr->gizmos.Head());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, &types->types[0]);
        ASSERT_NE(item->object, nullptr);
        // The item's object is a copy of its own, with the level special as its definition. That
        // is why the own-object flag must be set as well.
        EXPECT_EQ(item->object->definition, crate);
        EXPECT_TRUE(item->flagsA & kGizItemOwnObject);
        EXPECT_TRUE(item->placement.IsPlaced());
        EXPECT_EQ(item->placement.LevelIndex(), 2);
        EXPECT_EQ(item->life, 4.0f);
        body = Saved();
    }
    // The items hold copies made from specials, so the set has to go while that list still lives.
    // The world's pointers are then cleared, because the locals end with the test but the world
    // lasts into TearDown.
    kinds.reset();
    world.specialList = nullptr;
    world.levelScene = nullptr;
}

TEST_F(WareGizmoTest, AttachingNeedsAHandleAndAnEmptyOneFallsBackToTheDefaultItem) {
    ZuboSpecialList specials;
    auto* fallback = new ZuboSpecial();
    std::snprintf(fallback->name, sizeof fallback->name, "boo_defaultitem");
    specials.Link(fallback);
    world.specialList = &specials;
    GizItemType type = {};
    GizItem* item = Item();
    // A null handle is refused with 0 and leaves the item without an object.
    EXPECT_EQ(GizItem_AttachSpecial(item, &world, nullptr, &type), 0);
    EXPECT_EQ(item->object, nullptr);
    // A handle that exists but refers to nothing is accepted: the result is 1, and the special
    // named "boo_defaultitem" takes the missing one's place.
    const QoHSpecial empty = {};
    ASSERT_EQ(GizItem_AttachSpecial(item, &world, &empty, &type), 1);
    EXPECT_EQ(item->object->definition, fallback);
    EXPECT_EQ(item->type, &type);
    kinds.reset();
    world.specialList = nullptr;
}

TEST_F(WareGizmoTest, ARespawningItemBlinksInItsLastSecondsThenComesBack) {
    GizItemType type = {};
    GizItem* item = ShownItem(&type);
    item->flags = kGizmoVisible;  // dropped: inactive
    item->flagsA = kGizItemRespawning;
    item->flagsB = 0;
    item->respawnTimer = 3.0f;
    scene.SetVisible(0);
    // Frame 0 would be a shown frame by the blink's rule, so staying hidden here is due to the
    // time left and not to the frame.
    Step(0.25f, 0);  // 2.75 s left: still hidden
    EXPECT_FALSE(scene.IsVisible());
    // The blink has a cycle of six frames, three shown and three hidden. Frames 1 and 2 are shown,
    // 3 to 5 hidden, 6 to 8 shown and 9 hidden, and the item stays inactive throughout.
    for (int32_t frame = 1; frame <= 9; ++frame) {  // 2.5 s down to 0.5 s
        Step(0.25f, frame);
        EXPECT_EQ(scene.IsVisible() != 0, frame % 6 < 3) << frame;
        EXPECT_FALSE(item->flags & kGizmoActive);
    }
    // The last two steps take the timer from 0.5 to 0.25 and to 0. Quarters are exact in a float,
    // so the comparison with 0 needs no tolerance.
    Step(0.25f, 10);
    Step(0.25f, 11);
    EXPECT_EQ(item->respawnTimer, 0.0f);
    EXPECT_TRUE(item->flags & kGizmoActive);
    EXPECT_TRUE(item->flags & kGizmoVisible);
    EXPECT_TRUE(item->flagsB & kGizItemAvailable);
    // Frame 11 would be a hidden one (11 % 6 is 5), so being shown here comes from the item's
    // return and not from the blink.
    EXPECT_TRUE(scene.IsVisible());
}

TEST_F(WareGizmoTest, PushBackNeedsTheUpdateHook) {
    GizItemType push = {}, super = {}, terrain = {};
    push.flags = kGizItemFlagPushBack;
    super.flags = kGizItemFlagSuperCarry;
    terrain.flags = kGizItemFlagPushBack | kGizItemFlagTerrain;
    // The two kinds of push have opposite timer rules. A push-back type pushes once its timer is
    // 0, at 0.7 of the item's radius (0.7 * 2.0 = 1.4) with strength 5. A super-carry type pushes
    // while the timer runs, at the full radius of 2.0 with strength 3. The terrain flag cancels
    // the push.
    struct Case {
        const GizItemType* type;
        float timer;
        bool hook;
        float radius, strength;  // radius 0: no push
    } cases[] = {
        {&push, 0.0f, true, 0.7f * 2.0f, 5.0f}, {&push, 0.0f, false, 0.0f, 0.0f},
        {&push, 1.0f, true, 0.0f, 0.0f},        {&super, 1.0f, true, 2.0f, 3.0f},
        {&super, 0.0f, true, 0.0f, 0.0f},       {&terrain, 0.0f, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        CharInteractionsResetForTests();
        g_wareHookCalls = 0;
        ItemSlot_SoundAndLight = c.hook ? WareTestHook : nullptr;
        GizItem* item = ShownItem(c.type);
        item->respawnTimer = c.timer;
        // Only the current position is set and the placed one stays at the origin, so the z of 3
        // checked below shows that the push starts from the current position.
        item->current = {1, 2, 3};
        // The step is short so that a timer of 1.0 is still running when the push is decided.
        Step(0.01f, 0);
        // The hook is called once per update even in the cases without a push. It is a condition
        // for the push, not a result of it.
        EXPECT_EQ(g_wareHookCalls, c.hook ? 1 : 0);
        EXPECT_EQ(Chars_RepelRecord.calls, c.radius > 0.0f ? 1 : 0);
        if (c.radius > 0.0f) {
            EXPECT_FLOAT_EQ(Chars_RepelRecord.radius, c.radius);
            EXPECT_FLOAT_EQ(Chars_RepelRecord.strength, c.strength);
            EXPECT_EQ(Chars_RepelRecord.filter, 5);
            EXPECT_EQ(Chars_RepelRecord.point.z, 3.0f);
        }
        // The item is removed so that the next case updates a single item and the call counts stay
        // at 0 or 1.
        mgr->RemoveGizmo(item, 0);
    }
}

TEST_F(WareGizmoTest, ProgressHoldsThePlacedItemsButTheKeptOnesInListOrder) {
    GizItem* items[5];
    for (GizItem*& item : items) {
        item = Item();
        item->placement.SetPlaced(true);
    }
    // The kept item takes no bit, so the four bits stand for items 0, 2, 3 and 4. Bit 1 is
    // therefore item 2, and bit 2 is item 3.
    items[1]->flagsA |= kGizItemKeepPlace;
    Item();  // never placed
    items[2]->flags &= uint16_t(~kGizmoActive);
    items[3]->flags &= uint16_t(~kGizmoVisible);
    auto* progress = static_cast<GizmoProgress*>(mgr->CreateProgress(&world));
    ASSERT_NE(progress, nullptr);
    // There are two arrays of equal length: the first holds the active bits, the second the
    // visible bits.
    ASSERT_EQ(progress->itemCount, 2);
    EXPECT_EQ(progress->Item(0)->entryCount, 4);
    mgr->StoreProgress(&world, progress);
    const int32_t active[4] = {1, 0, 1, 1}, visible[4] = {1, 1, 0, 1};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(progress->Item(0)->GetBit(i), active[i]) << i;
        EXPECT_EQ(progress->Item(1)->GetBit(i), visible[i]) << i;
    }
    // Restored: Init shows and switches on everything, then the record
    // switches item 2 off and hides item 3 again; the kept item stays on.
    for (GizItem* item : items)
        item->flags &= uint16_t(~(kGizmoActive | kGizmoVisible));
    // All five items were switched off and hidden just before, so whatever is on afterwards was
    // set by the restore.
    mgr->RestoreProgress(&world, progress);
    EXPECT_EQ(items[1]->flags & (kGizmoActive | kGizmoVisible), kGizmoActive | kGizmoVisible);
    EXPECT_FALSE(items[2]->flags & kGizmoActive);
    EXPECT_FALSE(items[3]->flags & kGizmoVisible);
    EXPECT_TRUE(items[4]->flags & kGizmoActive);
    delete progress;

    // With no placed item left there is nothing to record, and the manager gives null instead of
    // an empty progress.
    for (GizmoBase* g = mgr->gizmos.Head(); g; g = g->Next())
        static_cast<GizItem*>(g)->placement.SetPlaced(false);
    EXPECT_EQ(mgr->CreateProgress(&world), nullptr);
}

TEST_F(WareGizmoTest, TheOutputIsPickedUpWhileShownAndOnOrForced) {
    GizItem* item = Item();
    EXPECT_EQ(item->GetOutputCount(), 1);
    EXPECT_STREQ(item->GetOutputName(0), "Picked Up");
    EXPECT_EQ(item->GetOutputName(1), nullptr);
    // Force replaces the need to be visible and active, but not the need for a valid index: the
    // last case has everything on and still gives 0 for index 1.
    struct Case {
        uint16_t flags;
        int force, index;
        int out;
    } cases[] = {
        {kGizmoVisible | kGizmoActive, 0, 0, 1},
        {kGizmoActive, 0, 0, 0},
        {kGizmoActive, 1, 0, 1},
        {kGizmoVisible, 0, 0, 0},
        {kGizmoVisible | kGizmoActive, 1, 1, 0},
    };
    // The taken flag is a condition in its own right. The table runs with it set, and the check
    // after the loop shows that without it even a forced query gives 0.
    item->flagsB = kGizItemTaken;
    for (const Case& c : cases) {
        item->flags = c.flags;
        EXPECT_EQ(item->GetOutput(c.index, c.force), c.out) << c.flags << " " << c.force;
    }
    item->flagsB = 0;
    item->flags = kGizmoVisible | kGizmoActive;
    EXPECT_EQ(item->GetOutput(0, 1), 0);
    // Switching: 2 when the bit changed; finishing asks first with bit 0.
    EXPECT_EQ(item->SetActive(1), 0);
    EXPECT_EQ(item->SetFinished(1, 1), 1);
    EXPECT_EQ(item->SetFinished(0, 1), 0);
    EXPECT_EQ(item->SetFinished(1, 0), 1);
    EXPECT_FALSE(item->flags & kGizmoActive);
    // Finishing has switched the item off, so this call changes the bit and gives 2, where the
    // same call on the active item gave 0 above.
    EXPECT_EQ(item->SetActive(1), 2);
}

TEST_F(WareGizmoTest, TheNearestItemKeepsTheLaterOnATie) {
    // Both a and b are at distance 1 from the origin, on opposite sides. The search takes an equal
    // distance as better, so b, later in the list, replaces a.
    GizItem* a = Item({1, 0, 0});
    GizItem* b = Item({-1, 0, 0});
    GizItem* far = Item({5, 0, 0});
    for (GizItem* item : {a, b, far}) {
        item->flagsB = kGizItemAvailable;
        // No update runs in this test, so the current position is filled in by hand.
        item->current = item->position;
    }
    // The value is a limit on the way in and the nearest item's distance on the way out, so it has
    // to be set again before each search.
    float best = 100.0f;
    const QoVec origin = {};
    EXPECT_EQ(GizItems_FindNearest(mgr, &origin, 1, &best), b);
    EXPECT_EQ(best, 1.0f);
    // Unavailable ones do not count; without availableOnly they do.
    struct Case {
        void (*change)(GizItem*);
    } cases[] = {
        {[](GizItem* i) { i->flagsB = 0; }},
        {[](GizItem* i) { i->flagsB |= kGizItemCarried; }},
        {[](GizItem* i) { i->flagsA |= kGizItemUsedUp; }},
        {[](GizItem* i) { i->flags &= uint16_t(~kGizmoVisible); }},
    };
    for (const Case& c : cases) {
        // b is put back into a fully available state first, so each case tests one condition
        // alone. When b drops out, a is the nearest available item.
        b->flags = kGizmoVisible | kGizmoActive;
        b->flagsA = 0;
        b->flagsB = kGizItemAvailable;
        c.change(b);
        best = 100.0f;
        EXPECT_EQ(GizItems_FindNearest(mgr, &origin, 1, &best), a) << &c - cases;
        best = 100.0f;
        EXPECT_EQ(GizItems_FindNearest(mgr, &origin, 0, &best), b) << &c - cases;
    }
    // A best distance below every item finds none and stays.
    best = 0.5f;
    EXPECT_EQ(GizItems_FindNearest(mgr, &origin, 0, &best), nullptr);
    EXPECT_EQ(best, 0.5f);
    // With no distance passed, there is no limit and the nearest item is found as usual.
    EXPECT_EQ(GizItems_FindNearest(mgr, &origin, 0, nullptr), b);
}

TEST_F(WareGizmoTest, SpawningATypeWithoutATemplateGivesNothing) {
    GizItemType type = {};
    EXPECT_EQ(GizItems_Spawn(&world, &type, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GizItems_Spawn(&world, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(mgr->gizmos.count, 0);
}

TEST_F(WareGizmoTest, SpawningCopiesTheSetsTemplateOfTheType) {
    ZuboSpecialList specials;
    auto* crate = new ZuboSpecial();
    // The special carries the prefix "boo_", while the type's objectName below is plain "crate".
    // The spawn finds the one from the other.
    std::snprintf(crate->name, sizeof crate->name, "boo_crate");
    specials.Link(crate);
    world.specialList = &specials;
    world.levelIndex = 3;
    ZuboSet set = {};
    set.gizmoSet = &kinds->set;
    ZuboSetCollection sets;
    ZuboSetNode node;
    node.set = &set;
    sets.sets.InsertAfter(&node, nullptr);
    world.zuboSets = &sets;
    GizItemType type = {};
    std::snprintf(type.objectName, sizeof type.objectName, "crate");
    type.lifetime = 7.0f;
    GizItem* templ = Item();
    // The template is recognised by its type pointer, so the spawn must be given this same type
    // object and not an equal copy.
    templ->type = &type;
    // A starting count above 0 shows two things: the first spawn leaves it at 4, and the kept one
    // then gets slot 4.
    mgr->placedCount = 4;

    const QoVec at = {2, 0, 1};
    GizItem* item = GizItems_Spawn(&world, &type, nullptr, 0, &at);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->templateGizmo, templ);
    EXPECT_EQ(item->type, &type);
    EXPECT_TRUE(item->IsDynamic());
    EXPECT_NE(item->object, nullptr);
    EXPECT_FALSE(item->placement.IsPlaced());  // a spawn gives its slot back
    EXPECT_EQ(mgr->placedCount, 4);
    EXPECT_TRUE(item->flagsB & kGizItemAvailable);
    EXPECT_EQ(item->home.x, 2.0f);
    EXPECT_EQ(item->life, 7.0f);
    // Kept by the caller with its placement: not dynamic, placed, not
    // counted in the progress.
    int keeper = 0;
    GizItem* kept = GizItems_Spawn(&world, &type, &keeper, 1, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->IsDynamic());
    EXPECT_TRUE(kept->placement.IsPlaced());
    EXPECT_EQ(kept->placement.LevelIndex(), 3);
    EXPECT_EQ(kept->placement.Slot(), 4);
    EXPECT_TRUE(kept->flagsA & kGizItemKeepPlace);
    // Dynamic items go, unless owned.
    kept->flags |= kGizmoDynamic;
    kept->flagsB |= kGizItemOwned;
    GizItems_RemoveDynamic(&world);
    // The template and the kept item are left. The first spawn was dynamic and unowned, so item
    // must not be used after this.
    EXPECT_EQ(mgr->gizmos.count, 2);
    EXPECT_EQ(mgr->gizmos.Tail(), kept);
    kinds.reset();  // the items go before the specials their objects came from
    world.zuboSets = nullptr;
    world.specialList = nullptr;
}

TEST_F(WareGizmoTest, ASpawnInAWorldWithoutSpecialsHasNoLevelObject) {
    ZuboSet set = {};
    set.gizmoSet = &kinds->set;
    ZuboSetCollection sets;
    ZuboSetNode node;
    node.set = &set;
    sets.sets.InsertAfter(&node, nullptr);
    world.zuboSets = &sets;
    GizItemType type = {};
    std::snprintf(type.objectName, sizeof type.objectName, "crate");
    // This item is the template for the spawn. It has no object either, as the world has no list
    // of specials.
    Item()->type = &type;
    GizItem* item = GizItems_Spawn(&world, &type, nullptr, 0, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, &type);
    EXPECT_EQ(item->object, nullptr);
    // Both calls must cope with items whose object is null, and there are two of those in the list
    // here.
    Step(0.1f, 0);  // update and draw pass it by
    mgr->Draw(&world, 0.1f);
    world.zuboSets = nullptr;
}

TEST_F(WareGizmoTest, RegisteringGivesTheLevelAndTheNextSlot) {
    // The counter goes up by one only for items that are placed. Levels -1 and 0xFFFF both mean
    // any level, being the same value in 16 bits. With a counter of 130 the slot is 130 - 128 = 2,
    // while the counter itself goes on to 131.
    struct Case {
        int32_t level;
        int32_t counter;
        uint16_t flagsA, flagsB;
        bool placed;
        uint16_t wantLevel, wantSlot;
    } cases[] = {
        {5, 0, 0, 0, true, 5, 0},
        {5, 130, 0, 0, true, 5, 2},  // the slot is the counter's low 7 bits
        {-1, 3, 0, 0, true, kGizItemAnyLevel, 3},
        {0xFFFF, 3, 0, 0, true, kGizItemAnyLevel, 3},
        {5, 3, kGizItemTemplate, 0, false, 0, 0},
        {5, 3, 0, kGizItemOwned, false, 0, 0},
    };
    for (const Case& c : cases) {
        GizItem* item = Item();
        // The placement is set beforehand, so for templates and owned items the test shows that
        // registering clears it, not merely that it was never set.
        item->placement.SetPlaced(true);
        item->flagsA = c.flagsA;
        item->flagsB = c.flagsB;
        world.levelIndex = c.level;
        mgr->placedCount = c.counter;
        GizItem_RegisterPlacement(item, &world);
        EXPECT_EQ(item->placement.IsPlaced(), c.placed) << c.level << " " << c.counter;
        EXPECT_EQ(mgr->placedCount, c.counter + (c.placed ? 1 : 0));
        if (c.placed) {
            EXPECT_EQ(item->placement.LevelIndex(), c.wantLevel);
            EXPECT_EQ(item->placement.Slot(), c.wantSlot);
        }
    }
}

TEST_F(WareGizmoTest, ASetsTemplateItemsAreHiddenOffAndNamedWithTheirDigAndGroup) {
    GizItemType types[2] = {};
    std::snprintf(types[0].name, sizeof types[0].name, "sword");
    std::snprintf(types[1].name, sizeof types[1].name, "%s", std::string(23, 'L').c_str());
    GizItemTypeList list = {types, 2};
    // This item stands first in the list and takes the name the sword's template would get, so the
    // template has to add a number.
    std::snprintf(Item()->name, kGizmoNameSize, "sword_item");  // the name is taken
    ZuboSet set = {};
    set.gizmoSet = &kinds->set;
    set.playerItemTypes = &list;
    GizItems_MakeSetItems(&world, &set);
    // The three are the item made above and one template per type, in the order of the types.
    ASSERT_EQ(mgr->gizmos.count, 3);
    auto* sword = static_cast<GizItem*>(mgr->gizmos.Head()->Next());
    EXPECT_STREQ(sword->name, "sword_item1");
    EXPECT_EQ(sword->type, &types[0]);
    EXPECT_TRUE(sword->flagsA & kGizItemTemplate);
    EXPECT_TRUE(sword->IsShared());
    EXPECT_FALSE(sword->flags & (kGizmoVisible | kGizmoActive));
    EXPECT_FALSE(sword->placement.IsPlaced());
    auto* longer = static_cast<GizItem*>(sword->Next());
    // 23 letters and the ending make 28 characters, which must come through uncut.
    EXPECT_EQ(std::string(longer->name), std::string(23, 'L') + "_item");
    GizmoManager* digs = kinds->Manager(2);
    ASSERT_EQ(digs->gizmos.count, 2);
    // Each type also gets a dig gizmo and a group, named after the type and not after the item, so
    // these names carry no number although the item's name was taken.
    EXPECT_STREQ(digs->gizmos.Head()->name, "sword_dig");
    EXPECT_TRUE(digs->gizmos.Head()->IsShared());
    ASSERT_EQ(kinds->Manager(3)->gizmos.count, 2);
    EXPECT_STREQ(kinds->Manager(3)->gizmos.Head()->name, "sword_group");
}

TEST_F(WareGizmoTest, ApplyingASetsItemTypesMakesThatSetsTemplateItems) {
    GizItemType types[1] = {};
    std::snprintf(types[0].name, sizeof types[0].name, "axe");
    GizItemTypeList list = {types, 1};
    ZuboSet set = {}, empty = {};
    set.gizmoSet = &kinds->set;
    set.playerItemTypes = &list;
    empty.gizmoSet = &kinds->set;  // a set without item types makes nothing
    ZuboSetCollection sets;
    ZuboSetNode nodes[2];
    nodes[0].set = &empty;
    nodes[1].set = &set;
    for (ZuboSetNode& n : nodes)
        sets.sets.InsertAfter(&n, nullptr);
    sets.ApplyPlayerItemTypes(&world, 0);
    ASSERT_EQ(mgr->gizmos.count, 1);
    EXPECT_STREQ(mgr->gizmos.Head()->name, "axe_item");
    EXPECT_EQ(static_cast<GizItem*>(mgr->gizmos.Head())->type, &types[0]);
    // Applying without a set is allowed and leaves the count as it was.
    PlayerItemTypes_Apply(&world, nullptr);
    EXPECT_EQ(mgr->gizmos.count, 1);
    // The nodes are declared after the collection and so are destroyed before it. The list lets go
    // of them while they still live.
    sets.sets.UnlinkAll();
}

TEST_F(WareGizmoTest, ThePulseTableAndThePromptFollowTheClock) {
    // The entries swing by at most 0.5 around 1. In mode 0 the blend scales the swing of all four
    // and is held at 1: a blend of 7 still peaks at 1.5, and 0.5 peaks at 1.25. In mode 1 only the
    // first and last entries follow the blend. The second ignores it (1.5 at clock 1.125 with
    // blend 0.5), and the third runs at another pace.
    struct Case {
        float clock;
        int32_t mode;
        float blend;
        float want[4];
    } cases[] = {
        {0.375f, 1, 1.0f, {0.5f, 0.5f, 1.5f, 0.5f}},
        {1.125f, 1, 0.5f, {1.25f, 1.5f, 0.5f, 1.25f}},
        {0.125f, 1, -3.0f, {1.0f, 1.5f, 1.25f, 1.0f}},  // blend held at 0
        {0.125f, 0, 7.0f, {1.5f, 1.0f, 0.5f, 1.0f}},    // a quarter period apart
        {0.625f, 0, 0.5f, {1.25f, 1.0f, 0.75f, 1.0f}},
    };
    for (const Case& c : cases) {
        GameTime = c.clock;
        GizItems_UpdatePulse(c.mode, c.blend);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(GizItems_Pulse[i], c.want[i], 1e-4f) << (&c - cases) << " " << i;
    }
    // The alpha swings by 48 around 80: 128 at the peak, 32 at the lowest point and 80 at clock 0.
    // The scale multiplies the result, so half the scale turns 128 into 64.
    const struct {
        float clock, scale;
        uint8_t alpha;
    } prompts[] = {{0.125f, 1.0f, 128}, {0.375f, 1.0f, 32}, {0.125f, 0.5f, 64}, {0.0f, 1.0f, 80}};
    for (const auto& p : prompts) {
        GameTime = p.clock;
        EXPECT_NEAR(Gizmo_PulsingPromptAlpha(p.scale), p.alpha, 1) << p.clock << " " << p.scale;
    }
}

TEST_F(WareGizmoTest, DestroyEffectsComeFromTheDestructibleOrTheType) {
    GizmoBase* boom = kinds->Add(1, "boom");
    GizItemType plain = {}, shattering = {};
    // Effect slots are filled with -1 because 0 is a valid index: a zeroed type would ask for
    // effect 0 in every slot.
    for (int i = 0; i < kGizItemShatterCount; ++i)
        plain.shatterParticles[i] = plain.shatterParts[i] = shattering.shatterParticles[i] =
            shattering.shatterParts[i] = -1;
    // The used slots have gaps between them, so the test also shows that an empty slot does not
    // end the search. One particle slot and two part slots give the counts 1 and 2 expected below.
    shattering.shatterParticles[1] = 4;
    shattering.shatterParts[0] = 6;
    shattering.shatterParts[2] = 7;
    // The two part definitions, each with a model: a debris spawner each.
    PartDefsResetForTests();
    for (int32_t def : {6, 7}) {
        std::snprintf(PartDefTable[def].name, kPartDefNameSize, "shard%d", int(def));
        PartDefTable[def].instances[0] = 0;
    }
    GizItem* linked = Item();
    std::snprintf(linked->destructible, sizeof linked->destructible, "boom");
    const QoVec at = {1, 2, 3};
    // A type with no shatter effects falls back to one plain burst, while a type with any plays
    // those and no burst. A linked item plays none of the type's effects, and it must also bear a
    // missing type or a missing position.
    struct Case {
        GizItem* item;
        const GizItemType* type;
        const QoVec* at;
        int32_t bursts, particles, debris;
    } cases[] = {
        // The linked gizmo (no blow-up here: nothing breaks in its place)
        // takes the type's effects' place.
        {linked, &shattering, &at, 0, 0, 0},  {nullptr, &plain, &at, 1, 0, 0},
        {nullptr, &shattering, &at, 0, 1, 2}, {linked, nullptr, &at, 0, 0, 0},
        {linked, &plain, nullptr, 0, 0, 0},
    };
    ASSERT_NE(boom, nullptr);
    for (const Case& c : cases) {
        // The records and spawners are cleared for each case, as the expected counts are for one
        // call and not running totals.
        QoSeamsResetForTests();
        EmitterCallsResetForTests();
        BlowUpResetForTests();
        GizItem_BurstRecord = {};
        Parts_ClearSpawners();
        GizItem_PlayDestroyEffects(c.item, c.type, c.at);
        EXPECT_EQ(GizItem_BurstRecord.calls, c.bursts) << &c - cases;
        EXPECT_EQ(Emitter_LastCall.effects, c.particles) << &c - cases;
        EXPECT_EQ(Parts_CountSpawners(), c.debris) << &c - cases;
        if (c.debris) {
            EXPECT_EQ(PartSpawnerRows[0].remainingBursts, 1);  // one burst, then it goes
        }
    }
    PartDefsResetForTests();
}

TEST_F(WareGizmoTest, TheBuilderPreviewShowsTheTypesObjectLyingAtTheItem) {
    ZuboSpecialList specials;
    auto* crate = new ZuboSpecial();
    std::snprintf(crate->name, sizeof crate->name, "boo_crate");
    specials.Link(crate);
    world.specialList = &specials;
    GizItemType type = {};
    std::snprintf(type.objectName, sizeof type.objectName, "crate");
    GizItem* item = Item({1, 5, 2});
    // A special position of all zeros counts as not set. One component other than 0 is enough to
    // get the array.
    item->type = &type;
    // No special position yet: no array.
    EXPECT_EQ(item->UpdateBuildItArray(&world, nullptr, 1), nullptr);
    type.specialPosition = {0, 1, 0};
    auto* array = static_cast<GizBuildItArray*>(item->UpdateBuildItArray(&world, nullptr, 1));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->count, 1);
    EXPECT_EQ(array->owner, item);
    EXPECT_FALSE(array->ObjectDriven());
    // The preview shows the list's special itself, not a copy like the one a spawned item gets.
    EXPECT_EQ(array->items[0]->object, crate);
    EXPECT_FLOAT_EQ(array->items[0]->startPose.m[3][1], 4.5f);  // no ground: half a unit lower
    EXPECT_FLOAT_EQ(array->items[0]->endPose.m[3][2], 2.0f);
    EXPECT_FLOAT_EQ(array->items[0]->currentPose.m[3][1], 4.5f);
    EXPECT_EQ(item->UpdateBuildItArray(&world, array, 1), array);    // kept
    // A last argument of 0 deletes the array that is passed in, so array must not be used after
    // this line.
    EXPECT_EQ(item->UpdateBuildItArray(&world, array, 0), nullptr);  // deleted
    world.specialList = nullptr;
}

}  // namespace
