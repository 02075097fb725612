/*
 * Checks how cutscene blocks are prepared, evaluated and played. A Writer is filled with tables,
 * Build turns it into bytes, Prepared makes data from those bytes, and CutsceneInst_Create builds
 * an instance from the data, usually in the memory of Prepared's bump. Null data stands for a
 * refused block, so tests assert on the data before going further. Hooks, instance lists, the
 * emitter call record and variables such as Cutscene_CullPoint are shared by the whole process,
 * which is why the fixture runs reset functions around each test. Hook lambdas capture nothing and
 * report through static locals.
 */
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneEval.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>

using namespace cutscene_test;

namespace {

class CutsceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        CutsceneInstResetForTests();
        CutsceneDataResetForTests();
        EmitterCallsResetForTests();
    }
    void TearDown() override {
        CutsceneInstResetForTests();
        ParticleSystemResetForTests();
    }
};

// A node with ten sampled channels: translation (1, 2, 3), no rotation,
// scale 1, channel 9 `alpha`.
Node CutsceneTest_alphaNode(float alpha, size_t channels = 10) {
    // One inner vector is one channel with four samples. The samples of a channel are equal, so
    // the evaluated value doesn't depend on the frame a test picks.
    std::vector<std::vector<float>> c = {
        {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {0, 0, 0, 0}, {0, 0, 0, 0},
        {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {alpha, alpha, alpha, alpha}};
    // Shrinking drops channels from the end: 9 removes alpha and leaves translation, rotation and
    // scale intact. A count above 10 would append empty channels.
    c.resize(channels);
    Node n;
    n.name = "Door";
    n.anim = SampledAnim(c, 0);
    n.flags = kCutsceneNodeMoved | kCutsceneNodeVisible;
    return n;
}

// Every version the writer makes, with every table.
Writer CutsceneTest_full(uint32_t version) {
    // Other tests rely on this exact content: two nodes, four items, four kinds, two character
    // slots, two curve keys. Changing a count here changes the expected counts and the
    // out-of-range values used below.
    Writer w;
    w.version = version;
    w.box = true;
    w.boxMin = {0, 0, 0};
    w.boxMax = {2, 4, 6};
    w.wordCount = 3;
    // The order matters because items refer to kinds by index, and tests look up results by the
    // same index, such as kind 3 for "lamp".
    w.kinds = {{"spark", kCutsceneKindParticle},
               {"scene", kCutsceneKindScene},
               {"hook", kCutsceneKindHooked},
               {"lamp", kCutsceneKindHandle}};
    w.items = {Item{}, Item{}, Item{}, Item{}};
    // Item i gets kind i, so an item's index also tells its kind: 0 particle, 1 scene, 2 hooked, 3
    // handle.
    for (uint8_t i = 0; i < 4; ++i)
        w.items[i].kind = i;
    w.items[1].reference = 1;
    Node n = CutsceneTest_alphaNode(1.0f);
    // Node 0 owns items 0 to 3, the whole table. Any larger count or later first index therefore
    // runs past its end.
    n.itemCount = 4;
    n.itemIndex = 0;
    n.visibility = {{1.0f, 1}, {3.0f, 0}};
    Node crate;
    crate.rest = Translation(5, 0, 0);
    crate.name = "Crate";
    w.nodes = {n, crate};
    w.records = {Record{Translation(7, 8, 9), "Cam", 0, 42}};
    w.names = {{"Lamp01", {{1.0f, 1}, {2.0f, 0}}}};
    w.characterSlots = {3, 5};
    w.curveKeys = {11, 12};
    return w;
}

}  // namespace

TEST_F(CutsceneTest, PreparesEveryVersionWithItsTables) {
    // The expected counts differ by version although the Writer is given the same tables each
    // time. Among the versions tried, curves appear from 3, characters from 4 and the scene item
    // from 5.
    struct Case {
        uint32_t version;
        uint32_t curves, characters, sceneItems;
        int32_t namesInBlock;
    };
    const Case cases[] = {
        {2, 0, 0, 0, 1}, {3, 2, 0, 0, 0}, {4, 2, 2, 0, 1}, {5, 2, 2, 1, 0}, {10, 2, 2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Writer w = CutsceneTest_full(c.version);
        // The writer and Prepared must agree on where the names are. The cases alternate between 0
        // and 1 so that both placements are read.
        w.namesInBlock = c.namesInBlock != 0;
        Prepared p(w.Build(), c.namesInBlock);
        ASSERT_NE(p.data, nullptr);
        EXPECT_EQ(p.data->nodeCount, 2u);
        EXPECT_EQ(p.data->itemCount, 4u);
        EXPECT_EQ(p.data->curveCount, c.curves);
        EXPECT_EQ(p.data->characterCount, c.characters);
        EXPECT_EQ(uint32_t(p.data->sceneItemCount), c.sceneItems);
        EXPECT_STREQ(CutsceneData_String(p.data, CutsceneData_Node(p.data, 1)->name), "Crate");
        EXPECT_STREQ(CutsceneData_String(p.data, CutsceneData_Kind(p.data, 3)->name), "lamp");
        QoMtx m;
        // The record was written as "Cam", so finding "CAM" shows that the lookup ignores case.
        // Row 3 of the matrix holds the translation, which puts y = 8 in m[3][1].
        ASSERT_TRUE(CutsceneData_FindRecordMatrix(p.data, "CAM", &m));
        EXPECT_EQ(m.m[3][1], 8.0f);
        EXPECT_FALSE(CutsceneData_FindRecordMatrix(p.data, "Nope", &m));
    }
}

TEST_F(CutsceneTest, RefusesBlocksWhoseCountsOrReferencesLeaveTheirTables) {
    const std::vector<uint8_t> good = CutsceneTest_full(10).Build();
    // The unedited block has to prepare first; otherwise the refusals below would prove nothing
    // about the edits.
    ASSERT_NE(Prepared(good).data, nullptr);
    auto header = [](std::vector<uint8_t>& b) {
        return reinterpret_cast<CutsceneHeader*>(b.data());
    };
    // Reaching the first node takes two hops: the header gives the offset of the table record, and
    // that record gives the offset of the array. Both can be added to b.data() because this block
    // is built at base 0. The pointer goes into the vector, so writes through it change the block.
    auto node0 = [&](std::vector<uint8_t>& b) {
        CutsceneTableRec t;
        std::memcpy(&t, b.data() + header(b)->tracks, sizeof t);
        return reinterpret_cast<CutsceneNodeRec*>(b.data() + t.array);
    };
    auto item0 = [&](std::vector<uint8_t>& b) {
        CutsceneItemTableRec t;
        std::memcpy(&t, b.data() + header(b)->objects, sizeof t);
        return reinterpret_cast<CutsceneItemRec*>(b.data() + t.items);
    };
    // Each edit breaks one thing in a fresh copy of the good block. Some values are too large
    // outright, such as 9 items where 4 exist. Others combine badly: first item 3 plus 4 items
    // reaches 7. The box starts inside the block, but its two corners don't fit in the 4 bytes
    // left.
    const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> cases[] = {
        {"node count",
         [&](auto& b) {
             reinterpret_cast<CutsceneTableRec*>(b.data() + header(b)->tracks)->count = 900;
         }},
        {"node table outside", [&](auto& b) { header(b)->tracks = uint32_t(b.size()); }},
        {"first-item byte", [&](auto& b) { node0(b)->itemIndex = 3; }},
        {"item count", [&](auto& b) { node0(b)->itemCount = 9; }},
        {"kind index at byte 89",
         [&](auto& b) {
             // With four kinds the valid indices are 0 to 3, so 4 is the first one outside.
             b[header(b)->objects + 12 + 89] = 4;
             (void)item0;
         }},
        {"item count byte", [&](auto& b) { b[header(b)->objects] = 200; }},
        {"actor slots",
         [&](auto& b) {
             reinterpret_cast<CutsceneActorBlockRec*>(b.data() + header(b)->actors)->count = 250;
         }},
        {"curve count",
         [&](auto& b) {
             reinterpret_cast<CutsceneTableRec*>(b.data() + header(b)->curves)->count = 4000;
         }},
        {"name word", [&](auto& b) { node0(b)->name = uint32_t(b.size()) + 8; }},
        {"animation", [&](auto& b) { node0(b)->anim = uint32_t(b.size()) - 8; }},
        {"visibility track", [&](auto& b) { node0(b)->visibility = 2; }},
        {"box", [&](auto& b) { header(b)->box = uint32_t(b.size()) - 4; }},
        {"string base", [&](auto& b) { (void)b; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<uint8_t> b = good;
        c.second(b);
        // This case leaves the bytes alone. The refusal comes from the 0 passed to Prepared, so it
        // can't share the default call used for the other cases.
        if (std::strcmp(c.first, "string base") == 0) {
            EXPECT_EQ(Prepared(b, 0).data, nullptr);  // names counted from a missing table
            continue;
        }
        Prepared p(b);
        EXPECT_EQ(p.data, nullptr);
        // The null data is passed on to show that creation also answers null for it, so a caller
        // can check just the instance.
        EXPECT_EQ(CutsceneInst_Create(p.data, nullptr, nullptr, "x", &p.bump, 0, nullptr, nullptr,
                                      nullptr),
                  nullptr);
    }
    // Every truncation is refused or read inside what is left.
    for (size_t n = 0; n < good.size(); n += 4) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        Prepared p(cut);
        EXPECT_EQ(p.data, nullptr) << n;
    }
}

TEST_F(CutsceneTest, NodeAlphaIsChannelNineTimesOnePointOhOneClamped) {
    struct Case {
        float channel9;
        size_t channels;
        float alpha;
    };
    // 0.99 * 1.01 gives 0.9999, just below the clamp, while 1.0 * 1.01 = 1.01 is cut to 1 and
    // -0.505 is raised to 0. The last case has nine channels, so its 0.2 is dropped and alpha
    // falls back to 1.
    const Case cases[] = {
        {0.99f, 10, 0.99f * 1.01f}, {1.0f, 10, 1.0f}, {-0.5f, 10, 0.0f}, {0.2f, 9, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel9);
        Writer w;
        w.nodes = {CutsceneTest_alphaNode(c.channel9, c.channels)};
        w.nodes[0].rest = Translation(10, 20, 30);
        Prepared p(w.Build());
        ASSERT_NE(p.data, nullptr);
        QoMtx m;
        // Starts outside the range 0 to 1, so an alpha that was not written can't pass for a
        // result.
        float alpha = -1.0f;
        CutsceneNode_Evaluate(p.data, CutsceneData_Node(p.data, 0), 2.0f, &m, &alpha);
        EXPECT_FLOAT_EQ(alpha, c.alpha);
        // Translation (1, 2, 3) mirrored in z, plus the rest translation.
        EXPECT_FLOAT_EQ(m.m[3][0], 11.0f);
        EXPECT_FLOAT_EQ(m.m[3][1], 22.0f);
        // The mirrored z is -3, and 30 - 3 = 27. Without the mirror this would be 33.
        EXPECT_FLOAT_EQ(m.m[3][2], 27.0f);
    }
}

TEST_F(CutsceneTest, KeyedNodesRotateScaleAndMirrorLikeSampledOnes) {
    // 90 degrees about z: x turns toward y; then the z-mixing terms negate.
    const float quarter = 1.5707964f;
    Writer w;
    Node n;
    // The ten values follow the same channel order as the sampled nodes. The last one is 0.5, so
    // the alpha of 1 expected below can't have come from it.
    n.anim = KeyedAnim({4, 5, 6, 0, 0, quarter, 2, 2, 2, 0.5f}, 0x09, 10.0f);
    w.nodes = {n};
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    QoMtx m;
    float alpha = 0.0f;
    CutsceneNode_Evaluate(p.data, CutsceneData_Node(p.data, 0), 3.0f, &m, &alpha);
    EXPECT_EQ(alpha, 1.0f);  // keyed: always 1
    // Row 0 shows where the x axis goes: 2 * cos 90 = 0 in x and 2 * sin 90 = 2 in y. The
    // tolerance is needed because the angle is a rounded float.
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-3f);
    EXPECT_NEAR(m.m[0][1], 2.0f, 1e-3f);
    // The zz term keeps its sign under the mirror, because z is negated both going in and coming
    // out. The z translation is negated once, so 6 becomes -6.
    EXPECT_NEAR(m.m[2][2], 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m.m[3][2], -6.0f);
}

TEST_F(CutsceneTest, KindTwoAndFiveBothPointDownButOnlyFiveIsTurned) {
    QoMtx flip = Identity();
    // Turning the down vector by this matrix makes it point up, so a turned and an unturned result
    // have opposite signs.
    flip.m[1][1] = -1.0f;
    QoVec v;
    Cutscene_KindDirection(2, &flip, &v);
    EXPECT_EQ(v.y, -1.0f);
    Cutscene_KindDirection(5, &flip, &v);
    EXPECT_EQ(v.y, 1.0f);
    // Kind 9 has no direction here. The 7s show that the output is left as it was, so a caller
    // must set its vector beforehand if the kind may be unknown.
    v = {7, 7, 7};
    Cutscene_KindDirection(9, &flip, &v);
    EXPECT_EQ(v.x, 7.0f);
}

TEST_F(CutsceneTest, TimeLeftByVersionRateAndEndlessData) {
    struct Case {
        uint32_t version;
        uint8_t flags, endless;
        float time, rate, left;
    };
    // Time left is the distance to the end frame divided by the rate: from 10 to 30 at rate 2
    // takes 10. Rate 0 before the end gives FLT_MAX in place of a division by zero. Version 5 with
    // endless data also gives FLT_MAX, but version 10 with the same settings uses its stored end:
    // 20 - 10 = 10.
    const Case cases[] = {
        {9, 0, 0, 30.0f, 1.0f, 0.0f},                                      // at frame count - 1
        {9, 0, 0, 10.0f, 0.0f, FLT_MAX},                                   // rate 0 before the end
        {9, 0, 0, 10.0f, 2.0f, 10.0f},   {5, 1, 1, 30.0f, 1.0f, FLT_MAX},  // endless
        {10, 1, 1, 10.0f, 1.0f, 10.0f},  // version 10: the stored end frame
        {2, 1, 0, 29.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Writer w;
        w.version = c.version;
        w.flags = c.flags;
        w.endless = c.endless;
        // Set for all cases, yet just the version 10 case counts to it. The version 9 and version
        // 2 cases count to 30.
        w.endFrame = 20;
        Prepared p(w.Build());
        CutsceneInst* inst = CutsceneInst_Create(p.data, nullptr, nullptr, "t", &p.bump, 0, nullptr,
                                                 nullptr, nullptr);
        ASSERT_NE(inst, nullptr);
        // Time and rate are written after creation because creation sets the rate to 1 itself.
        inst->time = c.time;
        inst->rate = c.rate;
        EXPECT_EQ(CutsceneInst_TimeLeft(inst), c.left);
    }
    EXPECT_EQ(CutsceneInst_TimeLeft(nullptr), 0.0f);
}

TEST_F(CutsceneTest, ControlFlagsMarkersAndTheBufferSwap) {
    Writer w;
    w.version = 3;
    w.flags = kCutsceneDataBuffers;
    const std::vector<uint8_t> bytes = w.Build();
    // Three separate copies of the same bytes, so that comparing pointers tells which buffer the
    // instance is using.
    Prepared a(bytes), b(bytes), c(bytes);
    ASSERT_TRUE(a.data && b.data && c.data);
    // The buffers must be linked before the instance is created, since creation already picks
    // buffers[1] as the pending one.
    a.data->buffers[0] = b.data;
    a.data->buffers[1] = c.data;
    CutsceneInst* inst =
        CutsceneInst_Create(a.data, nullptr, nullptr, "ctl", &a.bump, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->flagsA & kCutsceneBuffered, kCutsceneBuffered);
    EXPECT_EQ(inst->pending, c.data);
    EXPECT_FALSE(CutsceneInst_RequestBufferSwap(inst, 1));  // one is pending
    // Applying makes the pending buffer current and frees the way for a new request. The next swap
    // then goes back to buffers[0], so the two alternate.
    CutsceneInst_ApplyBuffer(inst);
    EXPECT_EQ(inst->data, c.data);
    EXPECT_TRUE(CutsceneInst_RequestBufferSwap(inst, 0));
    EXPECT_FALSE(CutsceneInst_RequestBufferSwap(inst, 0));  // the second before it is applied
    CutsceneInst_ApplyBuffer(inst);
    EXPECT_EQ(inst->data, b.data);
    // Nothing is pending at this point, so the refusal comes from the flag. While it is set, a
    // request needs 1 as its second argument to be accepted.
    inst->flagsB |= kCutsceneSwapNeedsLeave;
    EXPECT_FALSE(CutsceneInst_RequestBufferSwap(inst, 0));
    EXPECT_TRUE(CutsceneInst_RequestBufferSwap(inst, 1));

    // 40 is clamped to 31; keeping just its low five bits would give 8. Setting 5 afterwards shows
    // that the old bits are cleared first, since 31 | 5 would still read 31.
    CutsceneInst_SetValue(inst, 40);
    EXPECT_EQ((inst->flagsA & kCutsceneValueMask) >> kCutsceneValueShift, 31u);
    CutsceneInst_SetValue(inst, 5);
    EXPECT_EQ((inst->flagsA & kCutsceneValueMask) >> kCutsceneValueShift, 5u);

    // Room for two markers is taken from the bump, and the third add is refused without growing
    // the table.
    CutsceneInst_AllocMarkers(inst, 2, &a.bump);
    EXPECT_TRUE(CutsceneInst_AddMarker(inst, 1, 2, 3, 4));
    EXPECT_TRUE(CutsceneInst_AddMarker(inst, 5, 6, 7, 8));
    EXPECT_FALSE(CutsceneInst_AddMarker(inst, 9, 9, 9, 9));
    // The overlay byte and both flags are set beforehand, so that the zeros after
    // CutsceneInst_Finish show that it cleared them.
    Cutscene_OverlayByte = 1;
    inst->flagsB |= kCutsceneModeB | kCutsceneFlagB8000;
    CutsceneInst_Finish(inst);
    EXPECT_EQ(CutsceneInst_IsFinished(inst), -1);
    EXPECT_EQ(Cutscene_OverlayByte, 0);
    // One past the last frame, 30, that the time-left cases count to.
    EXPECT_EQ(inst->time, 31.0f);
    EXPECT_EQ(inst->flagsB & (kCutsceneModeB | kCutsceneFlagB8000), 0u);
    EXPECT_EQ(CutsceneInst_FindByName("CTL"), inst);

    // The player's update runs over the second list only.
    static int32_t updates = 0;
    // A static keeps its value when the test is repeated in the same process, so it is set back
    // before use.
    updates = 0;
    // Adding the argument instead of counting calls checks two things at once: a total of 3 means
    // one call that received 3. Two calls would give 6.
    CutsceneInst_SetPlayerUpdate(
        [](CutsceneInst*, intptr_t argument) { updates += int32_t(argument); });
    // The 1 after the bump puts this instance in list 0, while "ctl" was created with 0 and is in
    // the second list. That is why the update below reaches one instance of the two.
    CutsceneInst* first = CutsceneInst_Create(a.data, nullptr, nullptr, "first", &a.bump, 1,
                                              nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CutsceneInst_FirstOfList(0), first);
    CutsceneInst_UpdateAll(3);
    EXPECT_EQ(updates, 3);
    CutsceneInst_ClearSecondList();
    EXPECT_EQ(CutsceneInst_FindByName("ctl"), nullptr);
}

TEST_F(CutsceneTest, DistanceCullingClearsTheVisibleBit) {
    Writer w;
    w.box = true;
    w.boxMin = {0, 0, 0};
    w.boxMax = {2, 2, 2};
    Prepared p(w.Build());
    CutsceneInst* inst =
        CutsceneInst_Create(p.data, nullptr, nullptr, "c", &p.bump, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->centre.x, 1.0f);
    inst->flagsA |= kCutsceneCullDistance;
    inst->distanceLimit = 10.0f;
    // The middle of the box is (1, 1, 1), so this point is 11 away, beyond the limit of 10. The
    // later point at z = 5 is 4 away.
    Cutscene_CullPoint = {1, 1, 12};
    CutsceneInst_UpdateVisibility(inst);
    EXPECT_EQ(inst->flagsA & kCutsceneVisible, 0u);
    Cutscene_CullPoint = {1, 1, 5};
    // The bit comes back, so visibility is worked out anew on each call and a culled instance is
    // not lost for good.
    CutsceneInst_UpdateVisibility(inst);
    EXPECT_EQ(inst->flagsA & kCutsceneVisible, kCutsceneVisible);
}

TEST_F(CutsceneTest, BumpCreationRecordsItsBytesAndResetsTheCreationMatrix) {
    const std::vector<uint8_t> bytes = CutsceneTest_full(5).Build();
    Prepared p(bytes);
    ASSERT_NE(p.data, nullptr);
    const QoMtx moved = Translation(1, 2, 3);
    // One element is enough here, because the moved matrix has 1 in that place and the identity
    // has 0.
    auto creationIsIdentity = [] { return CutsceneInst_GetCreationMatrix()->m[3][0] == 0.0f; };

    // The creation matrix serves a single creation. It has to be reset on failure too, or the
    // next, unrelated instance would be placed with it.
    CutsceneInst_SetCreationMatrix(&moved);
    EXPECT_EQ(
        CutsceneInst_Create(nullptr, nullptr, nullptr, "n", &p.bump, 0, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_TRUE(creationIsIdentity());

    // A 64-byte window onto the same memory, too small for the instance. It is a separate bump, so
    // the real one stays untouched by the failed attempt.
    CutsceneBump tiny = {p.bump.cursor, p.bump.cursor + 64};
    CutsceneInst_SetCreationMatrix(&moved);
    EXPECT_EQ(
        CutsceneInst_Create(p.data, nullptr, nullptr, "n", &tiny, 0, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_TRUE(creationIsIdentity());
    EXPECT_EQ(tiny.cursor, p.bump.cursor);  // nothing kept of a refused creation

    // The creation hook sees each node's rest matrix times the creation matrix.
    static std::vector<QoMtx> made;
    made.clear();
    // The address returned is just a handy non-null value. It makes node 1 count as created by the
    // hook, which byHook checks below.
    CutsceneInst_SetCreateHook([](const char*, const QoMtx* m, void*, void*) -> void* {
        made.push_back(*m);
        return &made;
    });
    CutsceneInst_SetCreationMatrix(&moved);
    // 4 past a 16-byte boundary: the instance starts at the next 16.
    p.bump.cursor = ((p.bump.cursor + 15) & ~uintptr_t(15)) + 4;
    // Taken before alignment, so bumpBytes includes the 12 bytes of padding that lead from 4 past
    // a boundary to the next one.
    const uintptr_t start = p.bump.cursor;
    CutsceneInst* inst = CutsceneInst_Create(p.data, nullptr, nullptr, "bumped", &p.bump, 0,
                                             nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    EXPECT_TRUE(creationIsIdentity());
    EXPECT_EQ(inst->bumpBytes, p.bump.cursor - start);
    // The two checks bracket the size. Padding, the rounded instance and CutsceneInst_TablesSize
    // together are an upper bound, and the bytes really used may fall short of it by at most 15.
    EXPECT_LE(inst->bumpBytes,
              12 + ((sizeof(CutsceneInst) + 15) & ~size_t(15)) + CutsceneInst_TablesSize(p.data));
    EXPECT_GT(inst->bumpBytes + 16,
              12 + ((sizeof(CutsceneInst) + 15) & ~size_t(15)) + CutsceneInst_TablesSize(p.data));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(inst) % 16, 0u);
    // One hook call per node, in node order, so made[1] belongs to "Crate".
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].m[3][0], 6.0f);  // rest (5, 0, 0) + (1, 2, 3)
    EXPECT_EQ(inst->nodes[1].byHook, 1);
    // Item states by kind: tracked particles and handle items start at -1,
    // scene items own six words (the last naming the referenced item).
    EXPECT_EQ(inst->items[3].handle, -1);
    ASSERT_NE(inst->items[1].record, nullptr);
    // The item was written with reference 1, and the stored word is one higher.
    EXPECT_EQ(inst->items[1].record[5], 2u);
    ASSERT_NE(inst->items[2].record, nullptr);
    EXPECT_EQ(inst->records[0].value, 42);
    EXPECT_EQ(inst->rate, 1.0f);
    EXPECT_EQ(inst->nodes[0].mode, 1);
}

TEST_F(CutsceneTest, PoolCreationSetsItsFlagAndGoesBackToThePool) {
    static int32_t live = 0;
    // The two callbacks count blocks still held: up on allocation, down on release. A count of 1
    // after creation means that the instance and its tables share one block.
    CutscenePool pool = {[](size_t size, void*) -> void* {
                             ++live;
                             return ::operator new(size);
                         },
                         [](void* block, size_t, void*) {
                             --live;
                             ::operator delete(block);
                         },
                         nullptr};
    CutsceneInst_SetPool(&pool);
    Prepared p(CutsceneTest_full(10).Build());
    // Passing no bump is what sends creation to the pool.
    CutsceneInst* inst = CutsceneInst_Create(p.data, nullptr, nullptr, "pooled", nullptr, 0,
                                             nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    // The flag records where the memory came from, and CutsceneInst_Free then returns the block to
    // the pool.
    EXPECT_EQ(inst->flagsB & kCutsceneFromPool, kCutsceneFromPool);
    EXPECT_EQ(live, 1);
    CutsceneInst_Free(inst);
    EXPECT_EQ(live, 0);
    // The instance was created with 0, which puts it in list 1. Finding that list empty shows that
    // freeing also unlinks the instance.
    EXPECT_EQ(CutsceneInst_FirstOfList(1), nullptr);
}

namespace {

// An item whose sampled animation is on over frames `on` (four samples)
// with strength 0.5 and the given rate at channel 6.
Item CutsceneTest_item(std::vector<float> on, std::vector<float> strength, uint8_t flags,
                       uint8_t kind) {
    // Nine channels of four samples, all zero until set: strength goes to 6, the on state to 7,
    // and 8 holds a constant 2. Sample k is read at frame k + 1, so the third value applies at
    // frame 3.
    std::vector<std::vector<float>> c(9, std::vector<float>{0, 0, 0, 0});
    c[6] = strength;
    c[7] = on;
    c[8] = {2, 2, 2, 2};
    Item i;
    i.anim = SampledAnim(c, 0);
    i.flags = flags;
    i.kind = kind;
    return i;
}

}  // namespace

TEST_F(CutsceneTest, OneShotParticlesStartOnceWhileOnAndAgainAfterOff) {
    Writer w;
    w.kinds = {{"spark", kCutsceneKindParticle}};
    w.items = {CutsceneTest_item({1, 1, 0, 1}, {5, 5, 5, 5}, kCutsceneItemOneShot, 0)};
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    // Set by hand before creation, in place of looking the name up.
    CutsceneData_Kind(p.data, 0)->id = 3;  // a resolved particle type
    CutsceneInst* inst =
        CutsceneInst_Create(p.data, nullptr, nullptr, "fx", &p.bump, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    const QoMtx node = Translation(0, 10, 0);
    int32_t starts = 0;
    int32_t lastCalls = Emitter_LastCall.calls;
    // The on samples are 1, 1, 0, 1. Frame 1 starts the effect, frame 2 is still on and starts
    // nothing, frame 3 is off and rearms it, and frame 4 starts it again: two starts.
    for (float t : {1.0f, 2.0f, 3.0f, 4.0f}) {
        CutsceneInst_UpdateItem(inst, inst->items, 0, t, &node, nullptr, 0);
        // A start is recognised by a new emitter call that carries the 2 from channel 8.
        if (Emitter_LastCall.calls != lastCalls && Emitter_LastCall.scale == 2.0f)
            ++starts;
        lastCalls = Emitter_LastCall.calls;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(Emitter_LastCall.position[1], 10.0f);
    // Skipping runs nothing.
    CutsceneInst_UpdateItem(inst, inst->items, 0, 1.0f, &node, nullptr, 1);
    EXPECT_EQ(Emitter_LastCall.calls, lastCalls);
}

TEST_F(CutsceneTest, HandleItemsStopWhenTheirStrengthDropsToATenth) {
    static int32_t started = 0, stopped = -1, moved = 0;
    started = 0;
    stopped = -1;
    moved = 0;
    // Handles are numbered from 101 up, so the value passed to the stop hook tells which start it
    // ends.
    CutsceneInst_SetHandleHooks(
        nullptr, [](int32_t, const QoMtx*) { return ++started + 100; },
        [](int32_t h) { stopped = h; }, [](int32_t, const QoMtx*) { ++moved; });
    Writer w;
    w.kinds = {{"lamp", kCutsceneKindHandle}};
    // The item stays on for all four frames, so the stop at frame 3 can come from the strength
    // alone.
    w.items = {CutsceneTest_item({1, 1, 1, 1}, {0.5f, 0.5f, 0.1f, 0.5f}, 0, 0)};
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneInst* inst =
        CutsceneInst_Create(p.data, nullptr, nullptr, "h", &p.bump, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    CutsceneInst_UpdateItem(inst, inst->items, 0, 1.0f, nullptr, nullptr, 0);
    CutsceneInst_UpdateItem(inst, inst->items, 0, 2.0f, nullptr, nullptr, 0);
    EXPECT_EQ(started, 1);
    // Two updates gave one start and one move: the update that starts a handle does not also move
    // it.
    EXPECT_EQ(moved, 1);
    // The limit itself counts as off, since 0.1 already stops the handle. Storing -1 is what lets
    // frame 4 start a new one, 102.
    CutsceneInst_UpdateItem(inst, inst->items, 0, 3.0f, nullptr, nullptr, 0);  // strength 0.1
    EXPECT_EQ(stopped, 101);
    EXPECT_EQ(inst->items[0].handle, -1);
    CutsceneInst_UpdateItem(inst, inst->items, 0, 4.0f, nullptr, nullptr, 0);
    EXPECT_EQ(started, 2);
    // Resetting stops a handle that is still running before forgetting it; dropping the number
    // alone would leave it running with no way to stop it.
    CutsceneInst_ResetItems(p.data, inst->items);
    EXPECT_EQ(stopped, 102);
    EXPECT_EQ(inst->items[0].handle, -1);
}

TEST_F(CutsceneTest, ItemStateWithoutAnimationIsItsDefaultFlag) {
    Writer w;
    w.kinds = {{"k", kCutsceneKindHooked}};
    // With no animation, the strength comes from the item itself and the scale is 1. The second
    // item lacks the default flag and so reads as off at the same frame.
    Item on;
    on.flags = kCutsceneItemDefault;
    on.strength = 0.7f;
    w.items = {on, Item{}};
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    float strength = 0.0f, scale = 0.0f;
    EXPECT_EQ(CutsceneItem_EvaluateState(p.data, CutsceneData_Item(p.data, 0), 5.0f, nullptr,
                                         &strength, &scale),
              1);
    EXPECT_FLOAT_EQ(strength, 0.7f);
    EXPECT_EQ(scale, 1.0f);
    // The scale output is optional and may be null.
    EXPECT_EQ(CutsceneItem_EvaluateState(p.data, CutsceneData_Item(p.data, 1), 5.0f, nullptr,
                                         &strength, nullptr),
              0);
}

TEST_F(CutsceneTest, LightsReadTheirChannelsOrTheirDefaults) {
    // Without an animation, the light's own fields are the result, and whole-number fields such as
    // value 40 come back as floats. The matrix output may be null.
    CutsceneLight light{};
    light.base = Identity();
    light.range = 9.0f;
    light.flags = 1;
    light.kind = 2;
    light.value = 40;
    light.extra = -3;
    int32_t on = 0, kind = 0, index = 0;
    float range = 0, value = 0, extra = 0;
    EXPECT_EQ(
        CutsceneLight_Evaluate(&light, 1.0f, nullptr, &on, &kind, &range, &value, &extra, &index),
        1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(range, 9.0f);
    EXPECT_EQ(value, 40.0f);
    EXPECT_EQ(extra, -3.0f);
    // Twelve channels: 6 is the on state, 7 the kind, 9 the range and 11 the index. The values
    // differ from the defaults, so range 4 instead of 9 shows that the channel was read.
    std::vector<std::vector<float>> c(12, std::vector<float>{0, 0, 0, 0});
    c[6] = {1, 1, 1, 1};
    c[7] = {-1, -1, -1, -1};  // negative kind: 255, and no extra
    c[9] = {4, 4, 4, 4};
    c[11] = {6, 6, 6, 6};
    // The light keeps a bare pointer to these bytes, so the vector has to outlive the evaluation.
    const std::vector<uint8_t> anim = SampledAnim(c, 0);
    light.anim = anim.data();
    QoMtx m;
    EXPECT_EQ(CutsceneLight_Evaluate(&light, 2.0f, &m, &on, &kind, &range, &value, &extra, &index),
              1);
    EXPECT_EQ(kind, 255);
    EXPECT_EQ(extra, 0.0f);
    EXPECT_EQ(range, 4.0f);
    EXPECT_EQ(index, 6);
}

TEST_F(CutsceneTest, CharacterBindingFindsTheSlotAndTheJoints) {
    static uint8_t map[] = {4, 7};
    static uint8_t joints[] = {9, 3, 8};
    static CutsceneCharacter character = {map, 2, joints, 3, 11, 2.5f};
    static int32_t askedSlot = 0;
    CutsceneInst_SetCharacterHook([](CutsceneInst*, int32_t slot) {
        askedSlot = slot;
        return &character;
    });
    Writer w;
    w.version = 4;
    w.characterSlots = {3, 5};
    Prepared p(w.Build());
    CutsceneInst* inst =
        CutsceneInst_Create(p.data, nullptr, nullptr, "b", &p.bump, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    // Asks for character slot 5, map entry 1 and the joints 8, 1 and 9.
    const CutsceneBindDesc desc = {5, 1, {8, 1, 9}};
    CutsceneBinding binding = {&desc, 0, 0, {}};
    EXPECT_EQ(CutsceneItem_BindCharacter(inst, &binding), &character);
    // Slot 5 is second in {3, 5}, and the hook is given that position counted from 1.
    EXPECT_EQ(askedSlot, 2);
    EXPECT_EQ(binding.joint, 8);
    // Positions in the joint list {9, 3, 8} also count from 1, which leaves 0 free for "not
    // found": 8 is third, 1 is absent and 9 is first.
    EXPECT_EQ(binding.found[0], 3);
    EXPECT_EQ(binding.found[1], 0);
    EXPECT_EQ(binding.found[2], 1);
    EXPECT_EQ(binding.pending, nullptr);
    // Slot 6 is not in {3, 5}, so the binding fails. A successful bind clears pending, so it has
    // to be set again for this attempt.
    const CutsceneBindDesc missing = {6, 0, {}};
    binding.pending = &missing;
    EXPECT_EQ(CutsceneItem_BindCharacter(inst, &binding), nullptr);

    CutsceneBindRecord table[1];
    // The table has room for one record. The first add returns map[1] = 7 and fills it; the second
    // finds no room and returns 0.
    CutsceneBinding_Begin(table, 1, [](void*) { return &character; });
    EXPECT_EQ(CutsceneBinding_Add(&character, 1), 7);
    EXPECT_EQ(table[0].intWord, 11);
    EXPECT_EQ(CutsceneBinding_Add(&character, 1), 0);  // full
}

TEST_F(CutsceneTest, TrackedEmittersMoveByTheEmitterModeAndStopWhenOff) {
    struct Case {
        int32_t mode;
        int32_t EmitterCallRecord::*move;
    };
    // Each mode is paired with the counter it should raise. A pointer to member lets one loop body
    // check all three.
    const Case cases[] = {{1, &EmitterCallRecord::positionMoves},
                          {2, &EmitterCallRecord::frameMoves},
                          {0, &EmitterCallRecord::matrixMoves}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // SetUp runs once for the whole test, so the counters are cleared here to keep one mode's
        // calls out of the next.
        QoSeamsResetForTests();
        EmitterCallsResetForTests();
        ParticlesStartForTests(4);
        Cutscene_EmitterMode = c.mode;
        Writer w;
        w.kinds = {{"smoke", kCutsceneKindParticle}};
        w.items = {CutsceneTest_item({1, 1, 0, 0}, {3, 3, 3, 3}, kCutsceneItemTracked, 0)};
        Prepared p(w.Build());
        ASSERT_NE(p.data, nullptr);
        CutsceneData_Kind(p.data, 0)->id = 2;
        CutsceneInst* inst = CutsceneInst_Create(p.data, nullptr, nullptr, "e", &p.bump, 0, nullptr,
                                                 nullptr, nullptr);
        ASSERT_NE(inst, nullptr);
        ASSERT_EQ(inst->items[0].handle, -1);
        CutsceneInst_UpdateItem(inst, inst->items, 0, 1.0f, nullptr, nullptr, 0);
        CutsceneInst_UpdateItem(inst, inst->items, 0, 2.0f, nullptr, nullptr, 0);
        EXPECT_EQ(Emitter_LastCall.starts, 1);
        // Two moves for two updates, one of which was the start: unlike handle items, a tracked
        // emitter is moved in the same update that starts it.
        EXPECT_EQ(Emitter_LastCall.*c.move, 2);
        EXPECT_GE(inst->items[0].handle, 0);
        CutsceneInst_UpdateItem(inst, inst->items, 0, 3.0f, nullptr, nullptr, 0);  // off
        EXPECT_EQ(Emitter_LastCall.stops, 1);
        EXPECT_EQ(inst->items[0].handle, -1);
        // The handle is already -1, so the reset makes no second stop call.
        CutsceneInst_ResetItems(p.data, inst->items);  // nothing left to stop
        EXPECT_EQ(Emitter_LastCall.stops, 1);
    }
}

TEST_F(CutsceneTest, HeaderReferencesCountFromTheBuildBaseAndAreCheckedAgainstTheBlock) {
    const Writer plain = CutsceneTest_full(10);
    Writer moved = plain;
    // References in the header now include this base, and preparing subtracts it: one stored as
    // 0x40000 + n becomes n. The base then reads 0, which marks the header as holding plain
    // offsets.
    moved.base = 0x40000;
    const std::vector<uint8_t> bytes = moved.Build();
    Prepared p(bytes);
    ASSERT_NE(p.data, nullptr);
    const CutsceneHeader* h = CutsceneData_Header(p.data);
    EXPECT_EQ(h->base, 0u);
    EXPECT_EQ(p.data->delta, intptr_t(reinterpret_cast<uintptr_t>(p.Bytes()) - 0x40000));
    EXPECT_EQ(p.data->nodeCount, 2u);
    EXPECT_EQ(p.data->characterCount, 2u);
    EXPECT_STREQ(CutsceneData_String(p.data, CutsceneData_Node(p.data, 1)->name), "Crate");
    // The relocated header equals the one built at 0.
    Prepared q(plain.Build());
    ASSERT_NE(q.data, nullptr);
    EXPECT_EQ(h->tracks, CutsceneData_Header(q.data)->tracks);
    EXPECT_EQ(h->objects, CutsceneData_Header(q.data)->objects);
    EXPECT_EQ(h->actors, CutsceneData_Header(q.data)->actors);

    auto header = [](std::vector<uint8_t>& b) {
        return reinterpret_cast<CutsceneHeader*>(b.data());
    };
    // Each reference is wrong once the base is taken off: -8 lies before the block, 8 lies within
    // the header, and the block's size lies just past its end. The event and actor blocks begin
    // inside, with just 2 and 4 bytes left, so checking the start alone would not catch them.
    const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> cases[] = {
        {"below the base", [&](auto& b) { header(b)->tracks = 0x40000 - 8; }},
        {"into the header", [&](auto& b) { header(b)->objects = 0x40000 + 8; }},
        {"past the end", [&](auto& b) { header(b)->names = 0x40000 + uint32_t(b.size()); }},
        {"camera past the end", [&](auto& b) { header(b)->camera = 0xFFFFFFF0u; }},
        {"event block at the end",
         [&](auto& b) { header(b)->events = 0x40000 + uint32_t(b.size()) - 2; }},
        {"actor block at the end",
         [&](auto& b) { header(b)->actors = 0x40000 + uint32_t(b.size()) - 4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::vector<uint8_t> b = bytes;
        c.second(b);
        EXPECT_EQ(Prepared(b).data, nullptr);
    }
}

TEST_F(CutsceneTest, VersionDecidesTheSpeedTheSizeAndTheSecondDelta) {
    struct Case {
        uint32_t version;
        uint8_t dataFlags;
        float speed;     // kept
        bool totalSize;  // recorded
        bool secondDelta;
    };
    // 0x107 and 0x108 are both above 10 and differ in the low byte: 7 loses the speed, 8 keeps it.
    // Version 9 loses it although its low byte is above 7, so the whole version counts as well.
    // The total size is recorded for 10 and above, and kCutsceneDataFlag3 suppresses the second
    // delta whatever the version here.
    const Case cases[] = {
        {10, 0, 30.0f, true, true},
        {0x107, 0, 0.0f, true, true},  // low byte 7
        {0x108, 0, 30.0f, true, true},
        {9, 0, 0.0f, false, true},
        {9, kCutsceneDataFlag3, 0.0f, false, false},  // kept whole: the first delta only
        {10, kCutsceneDataFlag3, 30.0f, true, false},
        {1, 0, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        // Puts version and flags into one number, since versions 9 and 10 each appear twice.
        SCOPED_TRACE(c.version * 100 + c.dataFlags);
        Writer w;
        w.version = c.version;
        w.flags = c.dataFlags;
        w.speed = 30.0f;
        // The two bases differ, so a delta computed from the wrong one would be off by 0x1000.
        w.base = 0x1000;
        w.base2 = 0x2000;
        w.nodes = {Node{}};
        const std::vector<uint8_t> bytes = w.Build();
        Prepared p(bytes);
        ASSERT_NE(p.data, nullptr);
        const CutsceneHeader* h = CutsceneData_Header(p.data);
        EXPECT_EQ(h->speed, c.speed);
        EXPECT_EQ(h->totalSize, c.totalSize ? uint32_t(bytes.size()) : 0u);
        EXPECT_EQ(p.data->delta, intptr_t(reinterpret_cast<uintptr_t>(p.Bytes()) - 0x1000));
        EXPECT_EQ(p.data->delta2,
                  c.secondDelta ? intptr_t(reinterpret_cast<uintptr_t>(p.Bytes()) - 0x2000) : 0);
        EXPECT_EQ(p.data->nodeCount, 1u);
    }
}
