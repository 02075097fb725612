// Scatter placements: the file by version and its refusals, the bounds on
// copies and on the matrix area, the density settings, the patterns and
// sizes, the ground entries and the hand-over to the scatter groups.
#include "dovidaz/Effects/ScatterPlacements.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ScatterGroups.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// One record's fields as a file of the version carries them.
struct ScatterRecordDesc {
    // The default resolves to instances[1], the second name the fixture puts in the scene, which
    // is why the version test expects instance 1.
    const char* name = "tuft";
    int32_t count = 9;
    QoVec centre = {0, 0, 0};
    float radius = 1.0f;
    // Ends up as the sway group's strength and, multiplied by a copy's size, as the height factor
    // in m[3][3] of its matrix.
    float swayScale = 0.5f;
    // What it means depends on the kind: a swaying group takes it as its interactive flag, a
    // static one as its physical flag.
    int32_t groupA = 1;
    // Becomes the push height of a swaying group.
    float groupB = 0.8f;
    int32_t seed = 7;
    float minSize = 0.5f, maxSize = 1.5f;
    // Pattern 4 is the grid. Kind 1 is handed to the sway groups and kind 2 to the static groups,
    // while kind 3 carries a table of its copies in the file.
    uint8_t pattern = 4, sizeMode = 3, kind = 1;
    int16_t tiltZ = 0, tiltY = 0;
    // Both differ from the 20 that versions before 7 end up with, so a test can tell a value that
    // was read from one that was replaced.
    float nearDistance = 5.0f, farDistance = 12.0f;
    uint8_t snap = 0, tilt = 0;
    float groundOffset = 0.0f;
    // Written for kind 3 and from version 8 (-1: as many as the count).
    int32_t tableEntries = -1;
    int32_t groundEntries = -1;
    float groundHeight = 0.0f;
};

// Builds a placement file in memory by appending fields in file order. Each call returns the
// object, so a chain writes strictly from left to right. Raw copies the bytes as they lie in
// memory, so numbers take the byte order of the machine running the test.
struct ScatterFileBytes {
    std::vector<uint8_t> out;
    ScatterFileBytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
        return *this;
    }
    ScatterFileBytes& Int(int32_t v) { return Raw(&v, 4); }
    ScatterFileBytes& Float(float v) { return Raw(&v, 4); }
    ScatterFileBytes& Short(int16_t v) { return Raw(&v, 2); }
    ScatterFileBytes& Byte(uint8_t v) { return Raw(&v, 1); }
    // The header grows with the version: 8 bytes up to version 7, 12 with the capacity in version
    // 8 and 20 with the two global distances in version 9. The capacity argument is ignored below
    // version 8.
    ScatterFileBytes& Head(int32_t version, int32_t records, int32_t capacity = 64) {
        Int(version);
        if (version >= 9)
            Float(6.0f).Float(30.0f);
        Int(records);
        if (version >= 8)
            Int(capacity);
        return *this;
    }
    // Appends one record with just the fields its version knows. The order of the blocks is the
    // file layout, so a new field has to go where the loader reads it and not simply at the end.
    ScatterFileBytes& Record(int32_t version, const ScatterRecordDesc& r) {
        char name[kScatterNameSize] = {};
        // At most size - 1 characters are copied into a zeroed array, so even a name that is too
        // long keeps its terminator.
        std::strncpy(name, r.name, sizeof name - 1);
        Raw(name, sizeof name);
        Int(r.count).Float(r.centre.x).Float(r.centre.y).Float(r.centre.z);
        Float(r.radius).Float(r.swayScale);
        if (version >= 2)
            Int(r.groupA);
        if (version >= 3)
            Float(r.groupB);
        if (version >= 4)
            Int(r.seed).Float(r.minSize).Float(r.maxSize);
        if (version >= 5)
            Byte(r.pattern).Byte(r.sizeMode);
        if (version >= 6)
            Byte(r.kind);
        // Kept apart from the other version 5 block because the kind byte of version 6 lies
        // between them: pattern, sizeMode, kind, tiltZ, tiltY.
        if (version >= 5)
            Short(r.tiltZ).Short(r.tiltY);
        if (version >= 6)
            Float(r.nearDistance).Float(r.farDistance);
        if (version >= 7)
            Byte(r.snap).Byte(r.tilt).Float(r.groundOffset);
        // The entries follow the count as written, not the count the loader settles on. A count of
        // 2 writes two ground entries although four copies come out, and a negative count writes
        // none.
        const int32_t copies = r.count > 0 ? r.count : 0;
        // An entry takes 20 bytes, four floats and two shorts. Setting tableEntries apart from the
        // count yields a file whose count promises more than it holds.
        if (r.kind == 3 && version >= 6)
            for (int32_t i = 0; i < (r.tableEntries < 0 ? copies : r.tableEntries); ++i)
                Float(float(i)).Float(0).Float(0).Float(0.5f).Short(0).Short(0);
        if (version >= 8)
            for (int32_t i = 0; i < (r.groundEntries < 0 ? copies : r.groundEntries); ++i)
                Float(0).Float(r.groundHeight).Float(0);
        return *this;
    }
};

// Uses two buffers: perm backs the pools that edgraSetup lays out, and level receives what a load
// places, such as the matrices and ground entries.
struct ScatterPlacementsTest : FileLayerTest {
    std::vector<uint8_t> perm = std::vector<uint8_t>(1 << 17);
    std::vector<uint8_t> level = std::vector<uint8_t>(1 << 17);
    QoSceneInstance instances[2] = {};
    QoSceneDrawBlock draw{};
    QoScene scene{};
    QoCamera savedCamera{};

    // The base fixture goes first, then the resets, and only then edgraSetup. The tests that reset
    // again inside a loop repeat the setup in the same order before they load.
    void SetUp() override {
        FileLayerTest::SetUp();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        ScatterGroupsResetForTests();
        ScatterPlacementsResetForTests();
        savedCamera = QoCameraMain;
        QoMtxSetIdentity(&QoCameraMain.mtx);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
        ASSERT_TRUE(edgraSetup(&cursor, cursor + perm.size(), 128, 16, 32));
        instances[0].name = "pebble";
        instances[1].name = "tuft";
        draw.instances = instances;
        draw.instanceCount = 2;
        scene.draw = &draw;
    }
    // The resets run here because perm and level are still alive; members are destroyed only after
    // TearDown, and the pools point into them.
    void TearDown() override {
        ScatterPlacementsResetForTests();
        ScatterGroupsResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        QoCameraMain = savedCamera;
        FileLayerTest::TearDown();
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before its path is returned. A second Put with the same name replaces the
    // first file.
    std::string Put(const ScatterFileBytes& b, const char* name = "a.sct") {
        std::ofstream(root + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.out.data()), std::streamsize(b.out.size()));
        return root + name;
    }
    // Returns the slot, or -1 on refusal. The cursor starts at the beginning of level on each call
    // and its final position is dropped, so a second Load overwrites the data of the first. Unload
    // or reset before loading again, or pass a cursor of your own as the last test does.
    int32_t Load(const ScatterFileBytes& b, size_t room = 1 << 17) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(level.data());
        return Scatter_Load(Put(b).c_str(), &scene, &cursor, cursor + room);
    }
    // The records of the slot with copies, in pool order.
    static std::vector<ScatterPlacement*> Of(int32_t slot) {
        // The pointers lead into the pool itself, so they describe its current state and must be
        // fetched again after a reset, an unload or a new load.
        std::vector<ScatterPlacement*> out;
        ScatterPlacement* p = Scatter_Placements();
        for (int32_t i = 0; i < kScatterPlacements; ++i)
            if (p[i].count > 0 && p[i].slot == slot)
                out.push_back(&p[i]);
        return out;
    }
};

TEST_F(ScatterPlacementsTest, EachVersionReadsItsFieldsAndKeepsTheDefaultsOfTheRest) {
    // The writer gives each record the same values, so a row shows which fields its version
    // carries. Version 4 has groupB 0.8 and maxSize 1.5 from the file but still pattern 1, since
    // the pattern arrives with version 5.
    struct Case {
        int32_t version;
        int32_t groupA;
        float groupB, maxSize;
        uint8_t pattern, kind;
        float nearDistance, farDistance, globalNear;
    } cases[] = {
        {1, 1, 1.0f, 1.7625f, 1, 1, 20.0f, 20.0f, 15.0f},
        {2, 1, 1.0f, 1.7625f, 1, 1, 20.0f, 20.0f, 15.0f},
        {4, 1, 0.8f, 1.5f, 1, 1, 20.0f, 20.0f, 15.0f},
        // Before version 7 a swaying placement's distances become 20.
        {6, 1, 0.8f, 1.5f, 4, 1, 20.0f, 20.0f, 15.0f},
        {7, 1, 0.8f, 1.5f, 4, 1, 5.0f, 12.0f, 15.0f},
        {9, 1, 0.8f, 1.5f, 4, 1, 5.0f, 12.0f, 6.0f},
    };
    for (const Case& c : cases) {
        // Starting afresh puts each file in slot 0, which the checks below rely on.
        ScatterPlacementsResetForTests();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
        ASSERT_TRUE(edgraSetup(&cursor, cursor + perm.size(), 128, 16, 32));
        ScatterRecordDesc r;
        r.groupA = 1;
        ScatterFileBytes b;
        b.Head(c.version, 1).Record(c.version, r);
        ASSERT_EQ(Load(b), 0) << c.version;
        const std::vector<ScatterPlacement*> got = Of(0);
        ASSERT_EQ(got.size(), 1u) << c.version;
        const ScatterPlacement& p = *got[0];
        EXPECT_EQ(p.instance, 1) << c.version;
        EXPECT_EQ(p.count, 9) << c.version;
        EXPECT_EQ(p.groupValueA, c.groupA) << c.version;
        EXPECT_FLOAT_EQ(p.groupValueB, c.groupB) << c.version;
        EXPECT_FLOAT_EQ(p.maxSize, c.maxSize) << c.version;
        EXPECT_EQ(p.pattern, c.pattern) << c.version;
        EXPECT_EQ(p.kind, c.kind) << c.version;
        EXPECT_FLOAT_EQ(p.nearDistance, c.nearDistance) << c.version;
        EXPECT_FLOAT_EQ(p.farDistance, c.farDistance) << c.version;
        EXPECT_FLOAT_EQ(Scatter_NearDistance, c.globalNear) << c.version;
    }
}

TEST_F(ScatterPlacementsTest, RefusedAndTruncatedFilesLeaveNothing) {
    ScatterRecordDesc r;
    ScatterFileBytes v10, v0, cut, cutGround, cutTable;
    // Well formed apart from its version, one above the highest that is accepted here.
    v10.Head(10, 0);
    v0.Int(0).Int(0);
    cut.Head(9, 2).Record(9, r);
    cut.out.resize(cut.out.size() + 10);  // half a second record
    cutGround.Head(9, 1).Record(9, r);
    // Drops the z of the ninth ground entry, so the record itself is complete and only its last
    // float is missing.
    cutGround.out.resize(cutGround.out.size() - 4);
    ScatterRecordDesc table;
    table.kind = 3;
    table.count = 1000000;  // far more entries than the file holds
    table.tableEntries = 3;
    table.groundEntries = 0;
    cutTable.Head(9, 1).Record(9, table);
    // There is no reset between the loads, so each refusal also has to leave the pools fit for the
    // next file.
    for (const ScatterFileBytes* b : {&v10, &v0, &cut, &cutGround, &cutTable}) {
        EXPECT_EQ(Load(*b), -1);
        EXPECT_TRUE(Of(0).empty());
        EXPECT_EQ(Scatter_GetSlot(0)->loaded, 0);
    }
    uintptr_t cursor = reinterpret_cast<uintptr_t>(level.data());
    EXPECT_EQ(Scatter_Load((root + "missing.sct").c_str(), &scene, &cursor, cursor + 100), -1);
    // A free table is left free again.
    ScatterFileBytes ok;
    table.count = 3;
    table.tableEntries = table.groundEntries = -1;
    ok.Head(9, 1).Record(9, table);
    ASSERT_EQ(Load(ok), 0);
    // Index 0 shows that the refused table file did not keep the first table for itself.
    EXPECT_EQ(Of(0)[0]->tableIndex, 0);
}

// Counts are raised to 4, negative ones read as none, and every count is
// bounded by the slot's matrix capacity, which the buffer bounds in turn.
TEST_F(ScatterPlacementsTest, CopiesAreBoundedByTheCapacityAndTheBuffer) {
    // A copy needs 76 bytes, 64 for its matrix and 12 for its ground entry. The whole buffer holds
    // 131072 / 76 = 1724 copies, and 76 * 5 + 15 bytes hold five, the 15 left over being too few
    // for a sixth. In the second row the first record takes 4 of the 6 matrices and the next gets
    // the remaining 2, even though that is below the minimum of 4.
    struct Case {
        int32_t version;
        std::vector<int32_t> counts;
        int32_t capacity;
        size_t room;
        std::vector<int32_t> copies;
    } cases[] = {
        {9, {2, -5}, 64, 1 << 17, {4, 4}},
        {9, {4, 4}, 6, 1 << 17, {4, 2}},
        // Version 7 reserves 12288 matrices: more than the buffer holds.
        {7, {2000000000}, 0, 1 << 17, {int32_t((1 << 17) / 76)}},
        {9, {9}, 1000000, 76 * 5 + 15, {5}},
    };
    for (const Case& c : cases) {
        ScatterPlacementsResetForTests();
        ScatterGroupsResetForTests();
        uintptr_t permCursor = reinterpret_cast<uintptr_t>(perm.data());
        ASSERT_TRUE(edgraSetup(&permCursor, permCursor + perm.size(), 128, 16, 32));
        ScatterFileBytes b;
        b.Head(c.version, int32_t(c.counts.size()), c.capacity);
        for (int32_t n : c.counts) {
            ScatterRecordDesc r;
            r.count = n;
            // The count of two billion costs no file space, because a version 7 record of kind 1
            // has no entries per copy. Multiplied by 76 it would not fit 32 bits, so it has to be
            // bounded before any size is computed from it.
            b.Record(c.version, r);
        }
        const uintptr_t start = reinterpret_cast<uintptr_t>(level.data());
        uintptr_t cursor = start;
        ASSERT_EQ(Scatter_Load(Put(b).c_str(), &scene, &cursor, start + c.room), 0);
        std::vector<int32_t> copies;
        int32_t total = 0;
        for (ScatterPlacement* p : Of(0)) {
            copies.push_back(p->count);
            total += p->count;
        }
        EXPECT_EQ(copies, c.copies) << c.capacity;
        const ScatterSlot* slot = Scatter_GetSlot(0);
        // The cast widens the capacity before the multiplication, so the check itself cannot
        // overflow.
        EXPECT_LE(uintptr_t(slot->matrixCapacity) * 76, c.room);
        // The cursor stands past the ground entries, within the buffer.
        EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(slot->groundBase + 3 * total));
        EXPECT_LE(cursor, start + c.room);
        // A slot has to be in use before it is built; otherwise BuildSlot makes no groups and the
        // line below would test nothing.
        Scatter_UseSlot(0, &scene);
        Scatter_BuildSlot(0);  // generates every copy within the area
    }
}

TEST_F(ScatterPlacementsTest, TheDensitySettingsThinTheFileOutsideTheEditor) {
    ScatterFileBytes b;
    b.Head(9, 4);
    for (int i = 0; i < 4; ++i) {
        ScatterRecordDesc r;
        r.count = 9;
        b.Record(9, r);
    }
    // With four records of nine copies, keeping every second leaves two records, and the divisor
    // brings each to five copies.
    Scatter_KeepEvery = 2;
    Scatter_CountDivisor = 2;
    ASSERT_EQ(Load(b), 0);
    std::vector<int32_t> copies;
    for (ScatterPlacement* p : Of(0))
        copies.push_back(p->count);
    EXPECT_EQ(copies, (std::vector<int32_t>{5, 5})) << "records 1 and 3, 9 / 2 rounded up";
    // Frees slot 0, so the next load gets it again and may reuse the start of the level buffer.
    Scatter_UnloadSlot(0);
    // Both density settings are still 2 here, so the four records that come back show that the
    // editor mode overrides the thinning.
    Scatter_EditorMode = 1;
    ASSERT_EQ(Load(b), 0);
    EXPECT_EQ(Of(0).size(), 4u);
}

// Patterns and sizes: a grid of 9 with radius 1 stands on {-1, 0, 1} in x
// and z, size mode 3 gives maxSize at the centre and minSize at the radius;
// grids of fewer than 4 copies and modes 3 and 4 without a radius stay
// finite.
TEST_F(ScatterPlacementsTest, GridsAndSizesIncludingTheDegenerateOnes) {
    // The divisor applies after the minimum of 4: a count of 4 divided by 4 stays at one copy and
    // divided by 2 at two. These are the grids whose side is a single copy, where a spacing worked
    // out from side - 1 would divide by zero.
    struct Case {
        int32_t count, divisor;
        float radius;
        uint8_t sizeMode;
    } cases[] = {
        {9, 1, 1.0f, 3}, {4, 4, 1.0f, 3}, {4, 2, 1.0f, 4}, {9, 1, 0.0f, 3}, {9, 1, 0.0f, 4}};
    for (const Case& c : cases) {
        ScatterPlacementsResetForTests();
        uintptr_t permCursor = reinterpret_cast<uintptr_t>(perm.data());
        ASSERT_TRUE(edgraSetup(&permCursor, permCursor + perm.size(), 128, 16, 32));
        Scatter_CountDivisor = c.divisor;
        ScatterRecordDesc r;
        r.count = c.count;
        r.radius = c.radius;
        r.sizeMode = c.sizeMode;
        // Different x and z offsets reveal swapped axes. Whole numbers this small are exact in a
        // float, so the sets further down can be compared without a tolerance.
        r.centre = {10, 0, 20};
        ScatterFileBytes b;
        b.Head(9, 1).Record(9, r);
        ASSERT_EQ(Load(b), 0);
        Scatter_Generate(0, 0);
        ScatterPlacement& p = *Of(0)[0];
        // Sets drop duplicates, so the nine copies of a full grid leave three values on each axis.
        std::set<float> xs, zs;
        for (int32_t i = 0; i < p.count; ++i) {
            const QoMtx& m = p.matrices[i];
            // An assertion that stops the test is needed here, since a NaN has no order and would
            // upset the sets it is inserted into.
            ASSERT_TRUE(std::isfinite(m.m[3][0]) && std::isfinite(m.m[3][2])) << c.count;
            xs.insert(m.m[3][0] - 10.0f);
            zs.insert(m.m[3][2] - 20.0f);
            // The size is the length of row 0 (a turn about y keeps it).
            const float size = std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][2] * m.m[0][2]);
            ASSERT_TRUE(std::isfinite(size));
            const float d = std::sqrt((m.m[3][0] - 10) * (m.m[3][0] - 10) +
                                      (m.m[3][2] - 20) * (m.m[3][2] - 20));
            if (c.radius == 0.0f) {
                EXPECT_NEAR(size, 1.5f, 1e-4f) << "no radius: the centre's size";
            } else if (c.sizeMode == 3 && d < 1e-4f) {
                // The grid of nine has distances 0, 1 and about 1.414. The corners lie outside the
                // radius and still get minSize, so the size is held at 0.5 there and does not
                // shrink further.
                EXPECT_NEAR(size, 1.5f, 1e-4f);
            } else if (c.sizeMode == 3 && d >= 1.0f) {
                EXPECT_NEAR(size, 0.5f, 1e-4f);
            }
            // The factor is swayScale times size, so a copy of size 1.5 has 0.75 and one of size
            // 0.5 has 0.25. This element therefore isn't the usual 1 of a transform.
            EXPECT_NEAR(m.m[3][3], 0.5f * size, 1e-5f) << "the sway copy's height factor";
        }
        if (c.count == 9 && c.radius == 1.0f) {
            EXPECT_EQ(xs, (std::set<float>{-1.0f, 0.0f, 1.0f}));
            EXPECT_EQ(zs, (std::set<float>{-1.0f, 0.0f, 1.0f}));
        }
        if (c.divisor == 4) {
            EXPECT_EQ(p.count, 1);
            EXPECT_EQ(xs, (std::set<float>{0.0f}));
        }
        // Two copies form one column: both at the centre's x, at either end of the radius in z.
        if (c.divisor == 2) {
            EXPECT_EQ(p.count, 2);
            EXPECT_EQ(xs, (std::set<float>{0.0f}));
            EXPECT_EQ(zs, (std::set<float>{-1.0f, 1.0f}));
        }
    }
}

TEST_F(ScatterPlacementsTest, StoredGroundEntriesPlaceTheCopiesAtLoad) {
    ScatterRecordDesc r;
    r.kind = 2;
    r.snap = 1;
    r.groundOffset = 0.25f;
    r.groundHeight = 3.0f;
    ScatterFileBytes b;
    // Version 9 writes nine ground entries of height 3. With the offset of 0.25 each copy must
    // stand at 3.25.
    b.Head(9, 1).Record(9, r);
    ASSERT_EQ(Load(b), 0);
    const ScatterSlot* slot = Scatter_GetSlot(0);
    // Neither Scatter_Generate nor Scatter_BuildSlot has been called, so the load alone has placed
    // the copies from the stored heights.
    EXPECT_EQ(slot->groundStored, 1);
    EXPECT_EQ(slot->generated, 1);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(Of(0)[0]->matrices[i].m[3][1], 3.25f);
}

TEST_F(ScatterPlacementsTest, BuildingHandsThePlacementsToTheGroups) {
    ScatterRecordDesc sway, instanced;
    sway.count = 9;
    instanced.name = "pebble";
    instanced.kind = 2;
    instanced.count = 16;
    instanced.groupA = 0;
    ScatterRecordDesc lost;
    lost.name = "nothing";
    ScatterFileBytes b;
    b.Head(9, 3).Record(9, sway).Record(9, instanced).Record(9, lost);
    ASSERT_EQ(Load(b), 0);
    EXPECT_EQ(Of(0).size(), 2u) << "an instance not found makes no copies";
    // Deliberately called before Scatter_UseSlot, to show that it then has no effect.
    Scatter_BuildSlot(0);
    int32_t n = 0;
    EXPECT_EQ(Scatter_SwayGroups(&n)[0].inUse, 0) << "not in use: nothing built";
    Scatter_UseSlot(0, &scene);
    Scatter_BuildSlot(0);
    // A reference to a place in the pool, not to this placement: after slot 0 is unloaded below,
    // the same place holds the group of slot 1.
    SwayScatterGroup& s = Scatter_SwayGroups(&n)[0];
    ASSERT_EQ(s.inUse, 1);
    EXPECT_EQ(s.count, 9);
    EXPECT_FLOAT_EQ(s.strength, 0.5f);
    EXPECT_FLOAT_EQ(s.pushHeight, 0.8f);
    EXPECT_EQ(s.interactive, 1);
    EXPECT_FLOAT_EQ(s.farDistance, 12.0f);
    EXPECT_EQ(s.special.instance, &instances[1]);
    StaticScatterGroup& g = Scatter_StaticGroups(&n)[0];
    ASSERT_EQ(g.inUse, 1);
    EXPECT_EQ(g.count, 16);
    EXPECT_EQ(g.physical, 0);
    EXPECT_EQ(g.special.instance, &instances[0]);
    EXPECT_EQ(Scatter_GetSlot(0)->built, 1);
    // A second file's slot; dropping the first rebuilds only the second.
    ScatterFileBytes other;
    other.Head(9, 1).Record(9, sway);
    // The second file goes into the upper half of level, because the first still uses the lower
    // one. Its 64 matrices at 76 bytes take 4864 bytes, far less than the 65536 below this point.
    // The Load helper would start at the beginning and overwrite them.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(level.data()) + (1 << 16);
    ASSERT_EQ(Scatter_Load(Put(other, "b.sct").c_str(), &scene, &cursor, cursor + (1 << 16)), 1);
    Scatter_UseSlot(1, &scene);
    Scatter_BuildSlot(1);
    EXPECT_EQ(Scatter_SwayGroups(&n)[1].inUse, 1);
    // Dropping a slot clears the groups and builds the remaining slot anew, so the group of slot 1
    // moves from place 1 to place 0. The matrix pointer checked below proves whose group it is, as
    // the two sway records are otherwise alike.
    Scatter_UnloadSlot(0);
    EXPECT_EQ(Scatter_SwayGroups(&n)[0].inUse, 1);
    EXPECT_EQ(Scatter_SwayGroups(&n)[0].matrices, Of(1)[0]->matrices);
    EXPECT_EQ(Scatter_SwayGroups(&n)[1].inUse, 0);
    EXPECT_EQ(Scatter_StaticGroups(&n)[0].inUse, 0);
    EXPECT_TRUE(Of(0).empty());
    // Slot 1 is still loaded and built at this point, so the reset has both a placement and a
    // group to remove.
    Scatter_ResetAll();
    EXPECT_TRUE(Of(1).empty());
    EXPECT_EQ(Scatter_SwayGroups(&n)[0].inUse, 0);
}

}  // namespace
