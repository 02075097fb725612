// RTL light tables: the file and its version fix-ups, bad data from files,
// editing, the grid, the dynamic pool, the search and the fog query.
#include "dovidaz/Effects/RtlLights.h"
#include "davade/qocore/qoblockpool.h"
#include "davade/qofile/tests/qofile_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A table block is the file image followed by the grid area, from kRtlImageSize up to
// kRtlTableBlockSize. The 64 bytes are to spare.
constexpr size_t kRtlTestBuffer = kRtlTableBlockSize + 64;

// Load and Table both place their table at the start of the same buffer, so a new call overwrites
// the table from the last one and earlier pointers then see the new contents.
struct RtlTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        rtlResetForTests();
        // Filled with a pattern other than zero, so a field that the loader leaves unset does not
        // pass for a cleared one.
        buffer.assign(kRtlTestBuffer, 0xCD);
    }
    void TearDown() override {
        rtlResetForTests();
        FileLayerTest::TearDown();
    }
    // The cursor is a local that starts at the buffer again on each call, so loads replace one
    // another instead of stacking up.
    RTL_TABLE* Load(const char* name) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.data());
        return rtlLoad(name, &cursor, cursor + buffer.size());
    }
    void WriteImage(const std::string& name, const void* bytes, size_t size) {
        std::ofstream out(root + name, std::ios::binary);
        out.write(static_cast<const char*>(bytes), std::streamsize(size));
    }
    // A fresh zeroed table in the buffer with n point lights along x.
    RTL_TABLE* Table(int32_t n) {
        auto* t = reinterpret_cast<RTL_TABLE*>(buffer.data());
        // Clears the whole structure, including the grid state, so nothing from an earlier table
        // or the fill pattern remains.
        std::memset(t, 0, sizeof *t);
        t->version = kRtlVersion;
        for (int32_t i = 0; i < n; ++i) {
            RTL_LIGHT& l = t->lights[i];
            l.type = kRtlTypePoint;
            l.position[0] = float(i) * 10.0f;
            l.inner = 1.0f;
            l.outer = 4.0f;
            l.multiplier = 1.0f;
            // -1 at both ends marks a light that belongs to no chain. Zero would mean a link to
            // light 0.
            l.next = l.previous = -1;
            l.userId = uint16_t(100 + i);
            for (float& c : l.colour)
                c = 1.0f;
        }
        // rtlDeleteLight and rtlFindFreeFog take no table argument, so the tests that use them
        // depend on this call.
        rtlSetCurrentTable(t);
        return t;
    }
    std::vector<uint8_t> buffer;
};

TEST_F(RtlTest, MissingShortAndUnknownVersionFilesGiveAnEmptyTable) {
    std::vector<uint8_t> image(kRtlImageSize, 0);
    int32_t v = 9;
    std::memcpy(image.data(), &v, 4);
    // The lights start after a 16-byte head and the type is at byte 88 of a light. The file thus
    // holds one point light, which must not show up in the empty table.
    image[16 + 88] = kRtlTypePoint;
    WriteImage("nine.rtl", image.data(), image.size());
    // The version is a known one here, so the size of 1000 bytes is what makes this file fail.
    v = 7;
    std::memcpy(image.data(), &v, 4);
    WriteImage("short.rtl", image.data(), 1000);
    for (const char* name : {"none.rtl", "short.rtl", "nine.rtl"}) {
        RTL_TABLE* t = Load(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->version, kRtlVersion) << name;
        EXPECT_EQ(rtlCountLights(t), 0) << name;
        EXPECT_EQ(rtlCountFogs(t), 0) << name;
    }
    // No room for the image: no table.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.data());
    // A null result means that the memory was too small. A missing file alone gives an empty
    // table, as the loop above shows.
    EXPECT_EQ(rtlLoad("none.rtl", &cursor, cursor + 100), nullptr);
}

TEST_F(RtlTest, OldVersionsAreFixedUp) {
    // Version 2: 64 lights, the fog records at byte 13,328.
    std::vector<uint8_t> image(16 + 64 * 208 + 32 * 76, 0);
    int32_t v = 2;
    std::memcpy(image.data(), &v, 4);
    image[16 + 88] = kRtlTypePoint;
    RTL_FOG fogs[2] = {};
    // The flag is set on record 1 in the file, yet after loading record 0 is in use with range 10
    // and record 1 is not: for this version the fix-up sets these fields itself.
    fogs[1].inUse = 1;
    fogs[1].fStop = 221;
    std::memcpy(image.data() + 13328, fogs, sizeof fogs);
    WriteImage("two.rtl", image.data(), image.size());
    RTL_TABLE* t = Load("two.rtl");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->version, kRtlVersion);
    EXPECT_EQ(rtlCountLights(t), 1);
    EXPECT_EQ(t->fogs[0].inUse, 1);
    EXPECT_EQ(t->fogs[0].range, 10.0f);
    EXPECT_EQ(t->fogs[1].inUse, 0);
    EXPECT_EQ(t->fogs[1].dofSwitch, 0);  // f-stop 221
    // The file holds zeros for the multiplier and serial. A multiplier of 0 would leave old lights
    // dark, so it becomes 1, and a serial of 0 is replaced.
    EXPECT_EQ(t->lights[0].multiplier, 1.0f);
    EXPECT_NE(t->lights[0].serial, 0);
    // The file has no data for these slots, so the loader must free them itself; the buffer held
    // the fill pattern before.
    for (int32_t i = 64; i < kRtlLights; ++i)
        EXPECT_EQ(t->lights[i].type, kRtlTypeFree);
    // Version 6: the depth-of-field switch from the f-stop byte.
    std::vector<uint8_t> six(kRtlImageSize, 0);
    auto* s = reinterpret_cast<RTL_TABLE*>(six.data());
    s->version = 6;
    // The two values lie on either side of the limit: 220 turns the switch on and 221 turns it
    // off.
    s->fogs[0].fStop = 220;
    s->fogs[1].fStop = 221;
    WriteImage("six.rtl", six.data(), six.size());
    t = Load("six.rtl");
    EXPECT_EQ(t->fogs[0].dofSwitch, 1);
    EXPECT_EQ(t->fogs[1].dofSwitch, 0);
}

TEST_F(RtlTest, ASavedTableLoadsBackWithoutItsAddressWords) {
    RTL_TABLE* t = Table(3);
    // An address is meaningless in another run, so it must read back as zero.
    t->lights[1].tableAddress = 0x1234;
    t->fogs[2].inUse = 1;
    t->fogs[2].range = 5.0f;
    EXPECT_EQ(rtlSave((root + "out.rtl").c_str(), t), 1);
    // A path that cannot be opened is reported by the return value.
    EXPECT_EQ(rtlSave((root + "no/such/dir.rtl").c_str(), t), 0);
    std::vector<uint8_t> saved(buffer.begin(), buffer.begin() + kRtlImageSize);
    // This load overwrites the table that `t` points to, so the checks below use values known from
    // Table: light 2 is at 2 * 10 = 20.
    RTL_TABLE* back = Load((root + "out.rtl").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rtlCountLights(back), 3);
    EXPECT_EQ(back->lights[1].tableAddress, 0u);
    EXPECT_EQ(back->lights[2].position[0], 20.0f);
    EXPECT_EQ(back->fogs[2].range, 5.0f);
}

TEST_F(RtlTest, BadLinksAndModifiersFromAFileCannotHangOrOverrun) {
    std::vector<uint8_t> image(kRtlImageSize, 0);
    auto* t = reinterpret_cast<RTL_TABLE*>(image.data());
    t->version = 7;
    for (int32_t i = 0; i < 3; ++i) {
        t->lights[i].type = kRtlTypePoint;
        t->lights[i].outer = 2.0f;
        t->lights[i].modifier = 40;  // outside the one-entry table
    }
    // A chain whose links run in a circle, and a link far outside the table.
    t->lights[0].next = 1;
    t->lights[0].previous = -1;
    t->lights[1].next = 0;
    t->lights[1].previous = 0;
    t->lights[2].next = -100;
    t->lights[2].previous = -1;
    WriteImage("cycle.rtl", image.data(), image.size());
    RTL_TABLE* l = Load("cycle.rtl");
    ASSERT_NE(l, nullptr);
    // The link outside the table is cut while loading, which spares later code from indexing with
    // it.
    EXPECT_EQ(l->lights[2].next, -1);
    // An unknown modifier has the neutral weight 1, so the light keeps its brightness.
    EXPECT_EQ(rtlModifierWeight(40), 1.0f);
    rtlUpdateLights(l, 0.1f);  // the chain rebuild stops
    // The deletion works on the current table, which Load does not set for this test.
    rtlSetCurrentTable(l);
    rtlDeleteLight(&l->lights[0]);  // and so does the chain deletion
    // An upper bound instead of an exact count: light 0 must go, but how many members of the
    // circular chain go with it is left open.
    EXPECT_LE(rtlCountLights(l), 2);
    // Slot 128 would be the fog records.
    float* at = nullptr;
    // 127 is the last valid index. The address returned is that of the direction field, not of the
    // light's first byte.
    EXPECT_EQ(rtlGetLightAddress(l, 127, &at), 1);
    EXPECT_EQ(at, l->lights[127].direction);
    EXPECT_EQ(rtlGetLightAddress(l, 128, &at), 0);
    EXPECT_EQ(rtlGetLightAddress(l, -1, &at), 0);
    EXPECT_EQ(rtlGetLightAddress(nullptr, 0, &at), 0);
}

TEST_F(RtlTest, DeletingCompactsTheTableAndTakesAChainAlong) {
    RTL_TABLE* t = Table(5);
    t->lights[4].previous = -1;
    t->lights[0].next = 4;  // 0 is a root, 4 its member
    t->lights[4].previous = 0;
    // Light 4 moves down into slot 3, so the root's link to it has to change from 4 to 3 or it
    // would point at an empty slot.
    rtlDeleteLight(&t->lights[3]);
    ASSERT_EQ(rtlCountLights(t), 4);
    EXPECT_EQ(t->lights[3].userId, 104);
    EXPECT_EQ(t->lights[0].next, 3);  // lowered by one
    EXPECT_EQ(t->lights[3].previous, 0);
    // The root takes its member in slot 3 along, and the two unchained lights, 101 and 102, move
    // down to slots 0 and 1.
    rtlDeleteLight(&t->lights[0]);
    EXPECT_EQ(rtlCountLights(t), 2);
    EXPECT_EQ(t->lights[0].userId, 101);
    EXPECT_EQ(t->lights[1].userId, 102);
    EXPECT_EQ(rtlFindByUserId(t, 102), 1);
    EXPECT_EQ(rtlFindByUserId(t, 104), -1);
    EXPECT_EQ(rtlFindByUserId(nullptr, 1), -1);
}

TEST_F(RtlTest, TheGridListsLightsByCellAndNeedsAnArea) {
    RTL_TABLE* t = Table(1);
    // A single light with no radius covers no area, so there is nothing to divide into cells and
    // the grid stays unbuilt.
    t->lights[0].outer = 0.0f;
    // The grid's memory begins right behind the image in the same block.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.data()) + kRtlImageSize;
    const uintptr_t end = reinterpret_cast<uintptr_t>(buffer.data()) + kRtlTableBlockSize;
    rtlBuildGrid(t, &cursor, end);
    EXPECT_EQ(t->grid.built, 0);
    t = Table(3);
    // A global light has no limited reach, so it has to be listed in each cell. Its index, 2, is
    // what the loop looks for.
    t->lights[2].type = kRtlTypeGlobal;
    rtlBuildGridInBlock(t);
    ASSERT_EQ(t->grid.built, 1);
    EXPECT_EQ(t->grid.columns, 16);
    for (int32_t c = 0; c < t->grid.columns * t->grid.rows; ++c) {
        // A cell entry is a byte offset from the start of the grid structure. The cell itself is a
        // count byte followed by that many light indices, so each index must fit in a byte.
        const uint8_t* cell = reinterpret_cast<const uint8_t*>(&t->grid) + t->grid.cells[c];
        bool global = false;
        for (int32_t i = 0; i < cell[0]; ++i)
            global |= cell[1 + i] == 2;
        EXPECT_TRUE(global) << c;
    }
}

TEST_F(RtlTest, TheDynamicPoolChecksItsHandles) {
    std::vector<uint8_t> pool(4096);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(pool.data());
    // Creating a light before the pool exists must fail with the same -1 as a full pool.
    EXPECT_EQ(rtlCreateDynamic(), -1);  // no pool yet
    EXPECT_EQ(rtlInitDynamic(&cursor, cursor + pool.size(), 4), 4);
    int32_t h[4];
    for (int32_t& x : h)
        x = rtlCreateDynamic();
    EXPECT_EQ(rtlCreateDynamic(), -1);  // full
    EXPECT_EQ(rtlDynamicCount(), 4);
    const RTL_LIGHT* l = rtlGetDynamic(h[1]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type, kRtlTypePoint);
    EXPECT_EQ(l->outer, 2.0f);
    // The inner radius may not exceed the outer one: with 5 and 3 the outer is raised to 5.
    EXPECT_EQ(rtlSetRange(h[1], 5.0f, 3.0f), 1);
    EXPECT_EQ(l->inner, 5.0f);
    EXPECT_EQ(l->outer, 5.0f);
    // The fraction is limited to 1 and stored in 16 bits, where 1 is 65535.
    EXPECT_EQ(rtlSetFractionB(h[1], 3.0f), 1);
    EXPECT_EQ(l->fractionB, 65535);
    // The return value is the state before the call: the light was on, so switching it off gives 1
    // and switching it on again gives 0.
    EXPECT_EQ(rtlEnable(h[1], 0), 1);
    EXPECT_EQ(rtlEnable(h[1], 1), 0);
    // One below the range, the first index past the four lights, and one far outside. The setters
    // return 0 and the deletion does nothing.
    for (int32_t bad : {-1, 4, 1000}) {
        EXPECT_EQ(rtlSetType(bad, 2), 0);
        EXPECT_EQ(rtlSetRange(bad, 1, 2), 0);
        EXPECT_EQ(rtlEnable(bad, 1), 0);
        rtlDeleteDynamic(bad);
    }
    EXPECT_EQ(rtlSetType(h[0], 10), 0);
    EXPECT_EQ(rtlSetColours(h[0], nullptr, nullptr), 0);
    rtlDeleteDynamic(h[2]);
    EXPECT_EQ(rtlDynamicCount(), 3);
    EXPECT_EQ(rtlGetDynamic(h[2]), nullptr);
    // Three lights were in use, so the 4 returned is the pool's size and not the number of lights
    // removed.
    EXPECT_EQ(rtlClearDynamic(), 4);
    EXPECT_EQ(rtlDynamicCount(), 0);
    // The serial counter skips 0 when it wraps.
    rtlSetNextSerial(65535);
    // Serials are 16 bits wide, so 0 follows 65535. It is skipped and the next serial is 1.
    EXPECT_EQ(rtlNextSerial(), 65535);
    EXPECT_EQ(rtlNextSerial(), 1);
}

TEST_F(RtlTest, TheSearchWeighsLightsByDistanceAndChannel) {
    RTL_TABLE* t = Table(2);
    t->lights[1].position[0] = 0.0f;
    t->lights[1].type = kRtlTypeGlobal;
    // The field is a bit mask over channels: 0x4 is 1 << 2. The point light's mask is 0 and it is
    // found on channel 1 too. Channel -1 in the cases below finds both lights.
    t->lights[1].associate = 0x4;  // channel 2 only
    struct Case {
        float x;
        int32_t channel;
        // Full up to the inner radius of 1, then falling evenly to 0 at the outer radius of 4: at
        // 2.5 it is (4 - 2.5) / (4 - 1) = 0.5.
        float mainWeight;  // of the point light
        bool global;
    } cases[] = {
        {1.0f, -1, 1.0f, true},  // on the inner radius
        {2.5f, -1, 0.5f, true},  // half way out
        {4.0f, -1, 0.0f, true},  // on the outer radius: not considered
        {1.0f, 1, 1.0f, false},  // the global light is not on channel 1
        {1.0f, 2, 1.0f, true},
    };
    for (const Case& c : cases) {
        RTL_LIGHTSET set;
        std::memset(&set, 0, sizeof set);
        const float p[3] = {c.x, 0.0f, 0.0f};
        rtlSearchAtPoint(t, &set, p, nullptr, c.channel, 1.0f, 0);
        float point = 0.0f;
        bool global = false;
        // The lights may be in any of the three main places, so all are searched. A light that was
        // not chosen leaves its weight at 0.
        for (int i = 0; i < 3; ++i) {
            if (set.main[i] == &t->lights[0])
                point = set.mainWeight[i];
            global |= set.main[i] == &t->lights[1];
        }
        EXPECT_FLOAT_EQ(point, c.mainWeight) << c.x << " " << c.channel;
        EXPECT_EQ(global, c.global) << c.x << " " << c.channel;
    }
    // A point light to the side lights the point from that side.
    RTL_LIGHTSET set;
    std::memset(&set, 0, sizeof set);
    // Removes the global light so that the first direction can come from the point light alone.
    t->lights[1].type = kRtlTypeFree;
    const float p[3] = {-2.0f, 0.0f, 0.0f};
    rtlSearchAtPoint(t, &set, p, nullptr, -1, 1.0f, 0);
    // The light is at 0 and the point at -2, so a direction of +1 runs from the point towards the
    // light.
    EXPECT_FLOAT_EQ(set.dirDirection[0][0], 1.0f);
    EXPECT_GT(set.dirColour[0][0], 0.0f);
}

TEST_F(RtlTest, TheFogQueryTakesTheSmallestVolumeHoldingThePoint) {
    RTL_TABLE* t = Table(0);
    const struct { float x, range; } fogs[] = {{0.0f, 10.0f}, {4.0f, 3.0f}, {20.0f, 1.0f}};
    for (const auto& f : fogs) {
        RTL_FOG* r = rtlFindFreeFog();
        ASSERT_NE(r, nullptr);
        // Must be set before the next round, or rtlFindFreeFog would find the same record again.
        r->inUse = 1;
        r->centre[0] = f.x;
        r->range = f.range;
    }
    const float a[3] = {2.0f, 0, 0}, b[3] = {1.0f, 0, 0}, c[3] = {10.0f, 0, 0};
    // Point a is 2 away from both centres and inside both volumes, so the range decides: 3 wins
    // over 10.
    EXPECT_EQ(rtlFindFog(t, a), &t->fogs[1]);  // the smaller, though farther
    // Point b is exactly 3 from the second centre, on its surface, which leaves just the large
    // volume.
    EXPECT_EQ(rtlFindFog(t, b), &t->fogs[0]);
    EXPECT_EQ(rtlFindFog(t, c), nullptr);  // on the surface is outside
    // The later records move down, so the volume centred at 4 is now record 0, and pointers to fog
    // records must be looked up again.
    rtlDeleteFog(&t->fogs[0]);
    EXPECT_EQ(t->fogs[0].centre[0], 4.0f);
    EXPECT_EQ(rtlCountFogs(t), 2);
}

TEST(RtlBlockPool, CarvesTakesWalksAndGivesBack) {
    std::vector<uint8_t> region(2048);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
    const uintptr_t end = cursor + region.size();
    // 100 blocks of 208 bytes need 20,800 bytes and the region has 2048. The failed call must
    // leave the cursor usable, as the next call carves 4 * 208 = 832 bytes from the same place.
    EXPECT_EQ(QoBlockPoolCreate(100, 208, &cursor, end, 16), nullptr);  // does not fit
    QoFixedBlockPool* pool = QoBlockPoolCreate(4, 208, &cursor, end, 16);
    ASSERT_NE(pool, nullptr);
    void* taken[4];
    for (void*& t : taken)
        t = QoBlockPoolTake(pool);
    EXPECT_EQ(QoBlockPoolTake(pool), nullptr);
    EXPECT_EQ(pool->usedCount, 4);
    int32_t seen = 0;
    // A null argument starts the walk, and passing the last block continues it until null is
    // returned.
    for (void* p = QoBlockPoolNext(pool, nullptr); p; p = QoBlockPoolNext(pool, p))
        EXPECT_EQ(p, taken[seen++]);  // earliest first
    EXPECT_EQ(seen, 4);
    QoBlockPoolGive(pool, taken[1]);
    QoBlockPoolGive(pool, taken[1]);  // twice: ignored
    int dummy = 0;
    QoBlockPoolGive(pool, &dummy);  // not the pool's
    // Of the three calls above just the first one counts, taking the number from 4 to 3.
    EXPECT_EQ(pool->usedCount, 3);
    EXPECT_EQ(QoBlockPoolGet(pool, 1), nullptr);
    // Giving a block back does not move the others: slot 1 is empty and the last block keeps index
    // 3.
    EXPECT_EQ(QoBlockPoolIndexOf(pool, taken[3]), 3);
}

}  // namespace
