/*
 * Checks that animation sets and gizmo lists survive a save and a load, and that damaged records
 * are turned down. A test describes a record as a callable; GizPasses runs it through the writer
 * twice to get the bytes, and GizReadBack opens those bytes as an in-memory binary file and runs a
 * loader on them. The memory pools, the stream source and the byte-order flag are globals, so the
 * fixture installs the pools before anything is built and clears them afterwards. The closing test
 * needs no fixture and works directly on the string, int and float primitives.
 */
#include "game/levels/PropGroupFile.h"

#include <gtest/gtest.h>

#include <deque>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizmoSysLoad.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/PropGroups.h"

namespace {

constexpr uint32_t kRecordsPoolBytes = 512 * 1024;
using RecordBytes = std::vector<uint8_t>;

// Both passes of the .giz writer over the same record.
RecordBytes GizPasses(const std::function<void()>& record, int32_t bigEndian) {
    // With no buffer the first pass just measures, and its result sizes the buffer for the second.
    // The callable therefore runs twice: it has to write the same thing both times, and whatever
    // it counts comes out doubled.
    GizWrite_Begin(nullptr, 0, bigEndian);
    record();
    const int32_t size = GizWrite_End();
    // GizWrite_End can return -1, which would become a huge size_t, so a negative size gives an
    // empty vector instead.
    RecordBytes out(size_t(size > 0 ? size : 0));
    GizWrite_Begin(out.data(), int32_t(out.size()), bigEndian);
    record();
    EXPECT_EQ(GizWrite_End(), size);
    return out;
}

// Reads through the binary stream over a copy of the bytes.
template <class Fn>
auto GizReadBack(RecordBytes bytes, int32_t bigEndian, Fn read) {
    // The spare byte also gives an empty record a real address, as data() of an empty vector may
    // be null. The size passed below leaves the byte out.
    bytes.push_back(0);  // the stream never sees past its given size
    g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(bytes.size() - 1), nullptr};
    // The flag is global, so it is set for this one read and put back to 0 after the close;
    // otherwise the next little-endian record would be read swapped.
    g_binFileSwap = bigEndian;
    EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    auto result = read();
    BinFileClose();
    g_binFileSwap = 0;
    return result;
}

// Supplies a scene with three named specials and an animation system over a private pool. The
// pointers run one way: scene points into entries, and entries point at the characters held by
// names, so neither vector may change once SetUp is done.
struct RecordsTest : ::testing::Test {
    void* region = nullptr;
    MemoryManager pool{"Game"};
    std::vector<std::string> names = {"door", "lift", "gate"};
    std::vector<QoSceneSpecialEntry> entries;
    QoScene scene = {};
    std::deque<std::vector<uint8_t>> clips;  // before the specials that play them
    ZuboSpecialList specials;
    GameAnimSys* sys = nullptr;
    WorldInfo world{};

    void SetUp() override {
        // The pool is carved out of this block, so the block has to outlive whatever is allocated
        // from the pool. The extra 16 bytes leave slack beyond the size asked of CarveRegion.
        region = std::malloc(kRecordsPoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRecordsPoolBytes));
        pool.Init();
        Game_Pool = &pool;
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        for (const std::string& n : names)
            entries.push_back({nullptr, n.c_str(), nullptr});
        // Taken after the loop, because push_back may move the array and leave an earlier data()
        // pointer dangling.
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        sys = new GameAnimSys(&specials);
        world.levelScene = &scene;
        world.gameAnimSys = sys;
        PropGroupFileResetForTests();
    }
    void TearDown() override {
        // The system goes first, while the pools it was created under are still installed. The
        // region is freed last, once the globals no longer point at the pool inside it.
        delete sys;
        BinFileResetForTests();
        PropGroupFileResetForTests();
        CMListBase::SetDefaultNodePool(nullptr);
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
        std::free(region);
    }

    ZuboSpecial* Special(const char* name, bool animated = true) {
        ZuboSpecial* s = Gizmos_MakeSpecialObject(&specials, &scene, name, nullptr, nullptr);
        if (animated) {
            // The clip bytes are kept in the fixture because the special is handed a bare pointer
            // to them. Growing a deque at its end does not move the elements already there.
            clips.push_back(PropClip_Make(100));
            const QoSceneTrack record = PropClip_Record();
            s->SetOwnAnimation(&record, clips.back().data());
        }
        return s;
    }
};

// Owner data: one int per member, kept in its extra block.
void SaveOwner(GameAnimObj* m, void* calls) {
    GizWrite_Int(*static_cast<int32_t*>(m->extra));
    ++*static_cast<int32_t*>(calls);
}
struct LoadLog {
    std::vector<GameAnimObj*> members;
};
// The int is read even when the member is null. Skipping it would leave four bytes in the stream,
// and the next member's name would start in the wrong place.
void LoadOwner(GameAnimObj* m, void* context) {
    const int32_t value = BinFileReadInt();
    if (m)
        *static_cast<int32_t*>(m->extra) = value;
    static_cast<LoadLog*>(context)->members.push_back(m);
}
// Reads nothing from the stream, so it suits records without owner data. Null members are logged
// too, which lets a test compare calls made with objects added.
void CountOwner(GameAnimObj* m, void* context) {
    static_cast<LoadLog*>(context)->members.push_back(m);
}

TEST_F(RecordsTest, AnAnimationSetRoundTripsInBothByteOrders) {
    // The 4 is the size of the extra block given to each member, room for the one int32_t that
    // SaveOwner and LoadOwner exchange. A set created with 0 has no such block.
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 4);
    const struct {
        const char* name;
        float start, end;
        uint16_t flags;
        int32_t data;
    } rows[] = {{"door", 2, 40, 0x0031, 11}, {"lift", 50, 10, 0x0002, -7}, {"gate", 3, 4, 0, 99}};
    // The record holds gate, lift, door, and the loaded list reads door, lift, gate from its head.
    // Loading thus turns the record's order round again, which is why the check below can walk
    // rows forwards.
    for (const auto& r : rows) {
        GameAnimObj* m = GameAnimSet_AddObject(set, Special(r.name), nullptr, r.start, r.end, 1, 1);
        m->flags = r.flags;
        *static_cast<int32_t*>(m->extra) = r.data;
    }
    RecordBytes little;
    for (int32_t big : {0, 1}) {
        SCOPED_TRACE(big);
        int32_t saved = 0;
        const RecordBytes bytes = GizPasses([&] { GameAnimSet_Save(set, SaveOwner, &saved); }, big);
        EXPECT_EQ(saved, 6);  // two passes of three
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes[0], kGameAnimSetRecordVersion);
        EXPECT_EQ(bytes[1], 3);
        EXPECT_EQ(bytes[2], 5);  // the last member first: "gate" and its zero
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[3])), "gate");
        // On the first lap little is still empty, so the comparison waits for the second, when it
        // holds the little-endian bytes.
        if (big) {
            EXPECT_NE(bytes, little);
        }
        little = bytes;

        GameAnimSet* back = GameAnimSys_CreateSet(sys, 4);
        LoadLog log;
        EXPECT_EQ(
            GizReadBack(
                bytes, big,
                [&] { return GameAnimSet_Load(back, &world, LoadOwner, &log, nullptr, nullptr); }),
            3);
        ASSERT_EQ(back->objectCount, 3);
        ASSERT_EQ(log.members.size(), 3u);
        const GameAnimObj* m = back->head;
        for (const auto& r : rows) {
            ASSERT_NE(m, nullptr);
            EXPECT_STREQ(m->special->GetName(), r.name);
            EXPECT_FLOAT_EQ(m->start, r.start);
            EXPECT_FLOAT_EQ(m->end, r.end);
            EXPECT_EQ(m->flags, r.flags);
            EXPECT_EQ(*static_cast<int32_t*>(m->extra), r.data);
            m = m->next;
        }
        EXPECT_EQ(back->animatedCount, 3);
        // The set's range is the smallest start and the largest end. The starts 2, 50 and 3 give
        // 2; the ends 40, 10 and 4 give 40, although the backward-running lift starts at 50.
        EXPECT_FLOAT_EQ(back->startTime, 2.0f);
        EXPECT_FLOAT_EQ(back->endTime, 40.0f);
    }
}

TEST_F(RecordsTest, OwnerDataIsWrittenOnlyForMembersWithExtraBlocks) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    GameAnimSet_AddObject(set, Special("door"), nullptr, 1, 2, 1, 1);
    int32_t saved = 0;
    const RecordBytes bytes = GizPasses([&] { GameAnimSet_Save(set, SaveOwner, &saved); }, 0);
    EXPECT_EQ(saved, 0);
    // Version and count take 2 bytes, the name's length 1, "door" with its zero 5, and start, end
    // and flags 12: 20 in total. An owner int would have made it 24.
    EXPECT_EQ(bytes.size(), 2u + 1 + 5 + 12);
    // A missing set writes its version and a count of 0.
    EXPECT_EQ(GizPasses([] { GameAnimSet_Save(nullptr, nullptr, nullptr); }, 0),
              (RecordBytes{3, 0}));
}

// The count is stored in one byte, so 255 is the most a record can state.
TEST_F(RecordsTest, ASetOf255IsWrittenWholeAndLongerListsAreCut) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    ZuboSpecial* door = Special("door");
    for (int i = 0; i < 255; ++i)
        ASSERT_NE(GameAnimSet_AddObject(set, door, nullptr, 1, float(2 + i % 50), 1, 1), nullptr);
    const RecordBytes whole = GizPasses([&] { GameAnimSet_Save(set, nullptr, nullptr); }, 0);
    EXPECT_EQ(whole[1], 255);
    GameAnimSet* back = GameAnimSys_CreateSet(sys, 0);
    EXPECT_EQ(
        GizReadBack(
            whole, 0,
            [&] { return GameAnimSet_Load(back, &world, nullptr, nullptr, nullptr, nullptr); }),
        255);
    EXPECT_EQ(back->objectCount, 255);

    // A 256th member linked behind the count's back is left out.
    auto* extra = new GameAnimObj;
    // The member is linked by hand and objectCount is not raised. Saving must stop at 255 by
    // itself: writing a 256th member would make the record longer than its count says.
    extra->special = door;
    GameAnimObj* last = set->head;
    while (last->next)
        last = last->next;
    last->next = extra;
    EXPECT_EQ(GizPasses([&] { GameAnimSet_Save(set, nullptr, nullptr); }, 0), whole);
    // Unlinked before the delete, or the set would keep a pointer to freed memory for its own
    // cleanup to follow.
    last->next = nullptr;
    delete extra;
}

TEST_F(RecordsTest, OlderVersionsLoseTheFlagsTheyDidNotHave) {
    // Each record that has a flags word stores 0x0033. Version 1 has no such word and loads 0;
    // version 2 loses bit 0x0002, leaving 0x0031; version 3 keeps all the bits, and the higher
    // number 7 is read the same way.
    const struct {
        uint8_t version;
        uint16_t flags;
    } cases[] = {{1, 0}, {2, 0x0031}, {3, 0x0033}, {7, 0x0033}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.version));
        const RecordBytes bytes = GizPasses(
            [&] {
                GizWrite_Char(int8_t(c.version));
                GizWrite_Char(1);
                GizWrite_String("lift");
                GizWrite_Float(5.0f);
                GizWrite_Float(9.0f);
                if (c.version >= 2)
                    GizWrite_Int(0x0033);
            },
            0);
        GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
        Special("lift");
        ASSERT_EQ(
            GizReadBack(
                bytes, 0,
                [&] { return GameAnimSet_Load(set, &world, nullptr, nullptr, nullptr, nullptr); }),
            1);
        ASSERT_NE(set->head, nullptr);
        EXPECT_EQ(set->head->flags, c.flags);
        EXPECT_FLOAT_EQ(set->head->end, 9.0f);
        GameAnimSet_Delete(set);
    }
}

TEST_F(RecordsTest, UnnamedAndUnknownObjectsAreSkippedButTheOwnerStaysInStep) {
    GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
    auto* loose = new ZuboSpecial;  // no scene special: no name
    specials.Link(loose);
    GameAnimSet_AddObject(set, loose, nullptr, 1, 2, 1, 1);
    const RecordBytes unnamed = GizPasses([&] { GameAnimSet_Save(set, nullptr, nullptr); }, 0);
    // Version 3, count 1, a zero name length and twelve zero bytes. The start of 1 and end of 2
    // given above do not appear, yet the member keeps its full width, so a reader can step over
    // it.
    EXPECT_EQ(unnamed, (RecordBytes{3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const RecordBytes mixed = GizPasses(
        [] {
            GizWrite_Char(3);
            GizWrite_Char(3);
            for (const char* name : {"", "nowhere", "gate"}) {
                GizWrite_String(name);
                GizWrite_Float(1.0f);
                GizWrite_Float(2.0f);
                GizWrite_Int(0);
            }
        },
        0);
    GameAnimSet* back = GameAnimSys_CreateSet(sys, 0);
    LoadLog log;
    // The result counts the members read, not those added: three are read, while just "gate" is
    // found in the scene and ends up in the set.
    EXPECT_EQ(
        GizReadBack(
            mixed, 0,
            [&] { return GameAnimSet_Load(back, &world, CountOwner, &log, nullptr, nullptr); }),
        3);
    ASSERT_EQ(log.members.size(), 3u);
    EXPECT_EQ(log.members[0], nullptr);
    EXPECT_EQ(log.members[1], nullptr);
    ASSERT_NE(log.members[2], nullptr);
    EXPECT_EQ(back->objectCount, 1);

    // Without a set the record is still read through.
    log.members.clear();
    EXPECT_EQ(
        GizReadBack(
            mixed, 0,
            [&] { return GameAnimSet_Load(nullptr, &world, CountOwner, &log, nullptr, nullptr); }),
        3);
    EXPECT_EQ(log.members, (std::vector<GameAnimObj*>{nullptr, nullptr, nullptr}));
}

TEST_F(RecordsTest, DamagedAnimationSetRecordsAreRefused) {
    Special("door");
    const RecordBytes good = GizPasses(
        [] {
            GizWrite_Char(3);
            GizWrite_Char(2);
            for (int i = 0; i < 2; ++i) {
                GizWrite_String("door");
                GizWrite_Float(1.0f);
                GizWrite_Float(2.0f);
                GizWrite_Int(0);
            }
        },
        0);
    struct Case {
        const char* what;
        RecordBytes bytes;
        int32_t members;
    };
    RecordBytes negative = good;
    // As a signed byte 0x80 is -128. It sits at offset 2, right after the version and the count.
    negative[2] = 0x80;  // the first name's length byte
    RecordBytes secondNegative = good;
    // Offset 20 is the second name's length byte: 2 for the header, 6 for the first name with its
    // length and zero, 12 for its numbers. 0xFB is -5 as a signed byte.
    secondNegative[2 + 6 + 12] = 0xFB;
    const Case cases[] = {
        {"negative name length", negative, 0},
        {"negative second name length", secondNegative, 1},
        {"cut inside the first member", RecordBytes(good.begin(), good.begin() + 10), 0},
        {"cut inside the second member", RecordBytes(good.begin(), good.end() - 1), 1},
        {"empty", RecordBytes{}, 0},
    };
    // A refused load is not rolled back. Members completed before the damage stay in the set and
    // have had their callback, so a caller that gets -1 may still hold a partly filled set. The
    // cut at 10 bytes falls inside the first start value; dropping the last byte cuts the second
    // member's flags.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameAnimSet* set = GameAnimSys_CreateSet(sys, 0);
        LoadLog log;
        const int32_t result = GizReadBack(c.bytes, 0, [&] {
            return GameAnimSet_Load(set, &world, CountOwner, &log, nullptr, nullptr);
        });
        if (c.bytes.empty())
            EXPECT_EQ(result, 0);  // version 0, count 0: nothing to read
        else
            EXPECT_EQ(result, -1);
        EXPECT_EQ(set->objectCount, c.members);
        EXPECT_EQ(int32_t(log.members.size()), c.members);
        GameAnimSet_Delete(set);
    }
}

// Adds four gizmos to the records fixture. They sit in an optional so that they can be built after
// the base SetUp has installed the pools and destroyed before the base TearDown removes them.
struct GizmoListTest : RecordsTest {
    std::optional<GizTestSet> kinds;
    GizmoBase* gizmos[4] = {};

    void SetUp() override {
        RecordsTest::SetUp();
        kinds.emplace(
            std::initializer_list<GizTestKind>{{"K0", ""}, {"K1", ""}, {"K2", ""}, {"K3", ""}});
        gizmos[0] = kinds->Add(1, "switch");
        gizmos[1] = kinds->Add(2, "lamp");
        gizmos[2] = kinds->Add(3, "fan");
        gizmos[3] = kinds->Add(3, "");
        std::memset(gizmos[3]->name, 'w', sizeof gizmos[3]->name);  // no terminator
    }
    void TearDown() override {
        kinds.reset();
        RecordsTest::TearDown();
    }
};

TEST_F(GizmoListTest, AddFindAndRemove) {
    GizmoList list;
    GizmoListItem* a = list.Add(gizmos[0], 1);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "switch");
    // A second argument of 1 refuses a gizmo that is already listed, while 0 lets it in again. The
    // list then holds switch, switch, lamp, which is the count of 3 below.
    EXPECT_EQ(list.Add(gizmos[0], 1), nullptr);  // unique: once
    EXPECT_NE(list.Add(gizmos[0], 0), nullptr);
    EXPECT_EQ(list.Add(nullptr, 0), nullptr);
    list.Add(gizmos[1], 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Contains(gizmos[1]), 1);
    EXPECT_EQ(list.Contains(gizmos[2]), 0);
    EXPECT_EQ(list.FindItem(gizmos[0]), a);
    // Takes out one of the two switch entries, leaving switch and lamp. RemoveNode then returns
    // the node after the removed one, or null when that was the last, so a loop can delete while
    // it walks.
    EXPECT_EQ(list.Remove(gizmos[0]), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Remove(gizmos[2]), 0);
    GizmoList::Node* next = list.RemoveNode(list.list.Head());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->value->gizmo, gizmos[1]);
    EXPECT_EQ(list.RemoveNode(next), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(GizmoListTest, RoundTripsInBothByteOrdersAndResolvesByName) {
    GizmoList list;
    list.Add(gizmos[1], 1)->value = 70000;
    list.Add(gizmos[2], 1)->value = -3;
    GizmoListItem* gone = list.Add(gizmos[0], 1);
    gone->gizmo = nullptr;  // an unlinked item saves no name
    // The gizmo's name fills its field with no zero at the end, so the item's copy must stop by
    // itself; it keeps 31 characters and a terminator.
    EXPECT_STREQ(list.Add(gizmos[3], 1)->name, std::string(31, 'w').c_str());
    for (int32_t big : {0, 1}) {
        SCOPED_TRACE(big);
        const RecordBytes bytes = GizPasses([&] { list.Save(); }, big);
        EXPECT_EQ(bytes.size(), 8u + (1 + 5 + 4) + (1 + 4 + 4) + (1 + 4) + (1 + 32 + 4));
        // The version is a four-byte int of value 1, so its low byte comes first in little-endian
        // order and fourth in big-endian.
        EXPECT_EQ(bytes[big ? 3 : 0], 1);  // the version
        GizmoList back;
        EXPECT_EQ(GizReadBack(bytes, big, [&] { return back.Load(); }), 4);
        ASSERT_EQ(back.Count(), 4);
        // Load brings back names and values; the gizmo pointers are filled in here by looking the
        // names up in the set. An item whose name finds nothing stays in the list with a null
        // gizmo.
        back.Resolve(&kinds->set);
        GizmoList::Node* n = back.list.Head();
        EXPECT_EQ(n->value->gizmo, gizmos[1]);
        EXPECT_EQ(n->value->value, 70000);
        n = GizmoList::List::NodeOf(n->next);
        EXPECT_EQ(n->value->gizmo, gizmos[2]);
        EXPECT_EQ(n->value->value, -3);
        n = GizmoList::List::NodeOf(n->next);
        EXPECT_EQ(n->value->gizmo, nullptr);
    }
    EXPECT_EQ(GizmoList_Unresolved, 4);  // the unnamed item and the cut name, twice
}

TEST_F(GizmoListTest, HostileCountsAndNamesAreRefused) {
    // The count and the first length byte are free to disagree with what follows. Two items are
    // written whatever count says, and 3 is the length that fits "ab" with its zero; a length of 0
    // or less writes no name bytes.
    const auto record = [](int32_t count, int8_t firstLength) {
        return GizPasses(
            [=] {
                GizWrite_Int(1);
                GizWrite_Int(count);
                GizWrite_Char(firstLength);
                if (firstLength > 0)
                    GizWrite_Bytes("ab", 3);
                GizWrite_Int(5);
                GizWrite_String("lamp");
                GizWrite_Int(6);
            },
            0);
    };
    struct Case {
        const char* what;
        RecordBytes bytes;
        int32_t result;
    };
    const Case cases[] = {
        {"two items", record(2, 3), 2},
        {"count beyond the stream", record(0x7FFFFFFF, 3), -1},
        {"three claimed, two there", record(3, 3), -1},
        {"negative count", record(-1, 3), -1},
        {"negative name length", record(2, -2), -1},
        {"cut count", RecordBytes{1, 0, 0, 0, 2}, -1},
    };
    // Loaded items join those already there: one item plus the two in the good record makes three.
    // Unlike an animation set, a list takes nothing from a record that fails partway.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GizmoList list;
        list.Add(gizmos[0], 1);
        EXPECT_EQ(GizReadBack(c.bytes, 0, [&] { return list.Load(); }), c.result);
        // A refused record leaves the list as it was.
        EXPECT_EQ(list.Count(), c.result < 0 ? 1 : 1 + c.result);
    }
}

TEST(GizStreamTest, PassesAgreeNamesAreBoundedAndOverrunsReported) {
    const std::string longName(200, 'x');
    const RecordBytes bytes = GizPasses([&] { GizWrite_String(longName.c_str()); }, 0);
    // One length byte, kGizNameMax characters and the zero. The length byte counts the zero as
    // well, hence kGizNameMax + 1 in the next check.
    ASSERT_EQ(bytes.size(), size_t(kGizNameMax + 2));
    EXPECT_EQ(bytes[0], kGizNameMax + 1);
    char small[8];
    EXPECT_EQ(GizReadBack(bytes, 0,
                          [&] {
                              // The small buffer keeps seven characters and a zero, but the whole
                              // name is consumed and its stored length returned. The result can
                              // therefore exceed the buffer and must not be used to index it.
                              const int32_t n = GizRead_String(small, sizeof small);
                              EXPECT_EQ(BinFileBytesPastEnd(), 0);
                              return n;
                          }),
              kGizNameMax + 1);
    EXPECT_STREQ(small, "xxxxxxx");
    EXPECT_EQ(GizPasses([] { GizWrite_String(nullptr); }, 0), RecordBytes{0});
    // 1.0f has the bit pattern 0x3F800000, so the two byte orders are easy to tell apart.
    EXPECT_EQ(GizPasses([] { GizWrite_Float(1.0f); }, 1), (RecordBytes{0x3F, 0x80, 0, 0}));
    EXPECT_EQ(GizPasses([] { GizWrite_Float(1.0f); }, 0), (RecordBytes{0, 0, 0x80, 0x3F}));

    // A length byte of 128 or above is damaged for both readers: nothing
    // after it is read, and the buffer is left empty.
    const RecordBytes damaged = {200, 'a', 'b', 0};
    char field[kGizNameField];
    EXPECT_EQ(GizReadBack(damaged, 0,
                          [&] {
                              const int32_t n = GizRead_String(field);
                              // Just the length byte has been consumed. As a signed byte 200 is
                              // -56, and the reader stops there instead of skipping ahead by a
                              // length it cannot use.
                              EXPECT_EQ(BinFileTell(), 1);
                              return n;
                          }),
              -1);
    EXPECT_STREQ(field, "");
    EXPECT_EQ(GizReadBack(damaged, 0,
                          [&] {
                              const int32_t n = GizRead_String(small, sizeof small);
                              EXPECT_EQ(BinFileTell(), 1);
                              return n;
                          }),
              -1);
    EXPECT_STREQ(small, "");

    // An int needs four bytes and the buffer has three. The overrun is not reported by the write
    // calls; it shows when GizWrite_End returns -1 in place of a size.
    uint8_t room[3] = {};
    GizWrite_Begin(room, 3, 0);
    GizWrite_Int(7);
    GizWrite_Char(1);
    EXPECT_EQ(GizWrite_End(), -1);
    BinFileResetForTests();
}

}  // namespace
