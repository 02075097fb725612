// Private render lists and their writers, and the instance bounds.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

class RenderLists : public mtl_test::MtlTest {
protected:
    // The base fixture comes first, then an empty list chain, then a buffer of 1 << 14 = 16384
    // bytes for the lists and commands of the test. Tear-down runs in the opposite order.
    void SetUp() override {
        MtlTest::SetUp();
        QoRenderListFrameReset();
        GiveBuffer(1 << 14);
    }
    void TearDown() override {
        QoRenderListFrameReset();
        MtlTest::TearDown();
    }
};

TEST_F(RenderLists, OpenChainsTheListsOfTheFrame) {
    QoRenderList* a = QoRenderListOpen();
    QoRenderList* b = QoRenderListOpen();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A new list goes in at the front, so after opening a and then b the chain runs b, a, null.
    EXPECT_EQ(QoRenderListHead, b);
    EXPECT_EQ(QoRenderListCurrent, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(b->drawList, &b->list);
    EXPECT_EQ(b->list.first, nullptr);
    // The state block lies directly behind the list record, so its address can be worked out from
    // the list's own.
    ASSERT_EQ(reinterpret_cast<void*>(b->state), reinterpret_cast<void*>(b + 1));
    EXPECT_EQ(b->state->material, nullptr);
    // Unset numbers start at -1, not 0, so that index 0 stays distinguishable from "nothing set".
    EXPECT_EQ(b->state->lastTexture, -1);
    EXPECT_EQ(b->state->slots[6], -1);
    EXPECT_EQ(b->state->slot32, -1);
    EXPECT_GT(QoRndrFrameBuf.totals[0], 0u);
    QoRenderBufferFlip();
    EXPECT_EQ(QoRenderListHead, nullptr) << "a new frame starts a new chain";
}

TEST_F(RenderLists, DrawObjectWritesLightmapWorldAndDrawWithTheFadeClamped) {
    QoRenderList* list = QoRenderListOpen();
    ASSERT_NE(list, nullptr);
    int lightmapData = 0;
    // Entry 0 is left empty on purpose: case 0 below selects it and must produce no lightmap
    // command, while entry 1 is the one that gets copied.
    const QoDrawCmd lightmaps[2] = {{},
                                    {kQoCmdLightmapB, kQoCmdKindCall, {0, 0}, 0, &lightmapData}};
    QoRenderListOwner owner{lightmaps, 2};
    list->owner = &owner;
    QoMaterial material{};
    material.inputs.options[2] = 0x4;  // lightmapped
    int drawData = 0;
    QoRenderListObject object{kQoCmdDrawMesh, &drawData};
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = 7;

    // World matrix and draw make 2 commands, a lightmap in front makes 3. Option 6, stored in
    // options[5], turns the table's code B into A but leaves the data pointer alone. Fades of -0.5
    // and 1.7 are written as 0 and 1.
    const struct {
        int32_t lightmap;
        uint8_t option6;
        float fade;
        int commands;
        uint8_t lightmapCode;
        float written;
    } cases[] = {
        {0, 0, -0.5f, 2, 0, 0.0f},
        {1, 0, 1.7f, 3, kQoCmdLightmapB, 1.0f},
        {1, 1, 0.25f, 3, kQoCmdLightmapA, 0.25f},
        {5, 0, 0.5f, 2, 0, 0.5f},  // outside the owner's table: no lightmap command
    };
    for (const auto& k : cases) {
        // One list serves all the cases, so it is emptied first; otherwise the count and the first
        // command would still be those of the case before.
        QoDrawListClear(&list->list);
        material.inputs.options[5] = k.option6;
        QoRenderListDrawObject(k.lightmap, list, &material, &object, &m, k.fade, 0);
        ASSERT_EQ(list->list.count, k.commands);
        const QoDrawCmd* c = list->list.current;
        if (k.commands == 3) {
            EXPECT_EQ(c[0].code, k.lightmapCode);
            EXPECT_EQ(c[0].data, &lightmapData);
            ++c;
        }
        EXPECT_EQ(c[0].code, kQoCmdWorldPrev);
        const auto* w = static_cast<const QoWorldPrevRecord*>(c[0].data);
        ASSERT_NE(w, nullptr);
        // The translation sits in row 3 of the matrix passed in, and in column 3 of the record.
        EXPECT_EQ(w->current.m[0][3], 7.0f) << "transposed";
        EXPECT_EQ(w->previous.m[0][3], 7.0f);
        // The fade travels in the corner element of the current matrix, where a plain transform
        // would hold 1.
        EXPECT_EQ(w->current.m[3][3], k.written);
        EXPECT_EQ(c[1].code, kQoCmdDrawMesh);
        EXPECT_EQ(c[1].data, &drawData);
    }
}

TEST_F(RenderLists, ReservedCommandsJumpsAndTheMaterialBlock) {
    QoRenderList* list = QoRenderListOpen();
    ASSERT_NE(list, nullptr);
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoDrawCmd* slots[2] = {};
    // Three commands are written, and the addresses of the first and the third come back in slots,
    // so the caller can still change them after the call.
    QoRenderListReserveObject(&m, slots, list, nullptr, nullptr, 0);
    ASSERT_EQ(list->list.count, 3);
    EXPECT_EQ(slots[0], &list->list.current[0]);
    EXPECT_EQ(slots[0]->code, kQoCmdWorldPrev);
    EXPECT_EQ(list->list.current[1].code, kQoCmdPlaceholder153);
    EXPECT_EQ(slots[1]->code, kQoCmdPlaceholder152);
    EXPECT_EQ(slots[1]->data, &m);
    EXPECT_EQ(static_cast<QoWorldPrevRecord*>(slots[0]->data)->current.m[3][3], 1.0f);

    // A jump into a sub-list that returns with the filled-in command.
    QoDrawCmd sub[2] = {};
    // The jump takes position 3 of the list and the call fills sub[1] with the way back to
    // position 4. sub[0] can be written afterwards because the jump holds an address, not a copy.
    QoDrawCmd* back = QoDrawListPushJump(list, sub, &sub[1]);
    sub[0] = QoDrawCmd{kQoCmdWorld, kQoCmdKindCall, {0, 0}, 0, nullptr};
    ASSERT_EQ(back, &list->list.current[4]);
    EXPECT_EQ(sub[1].code, kQoCmdContinue);
    EXPECT_EQ(sub[1].kind, kQoCmdKindJump);
    EXPECT_EQ(sub[1].data, back);
    QoDrawListWriteEnd(&list->list);
    EXPECT_EQ(list->list.count, 4) << "written, not counted";
    EXPECT_EQ(back->kind, kQoCmdKindEnd);
    QoDrawCmd other{kQoCmdListEnd, kQoCmdKindEnd, {0, 0}, 0, nullptr};
    // As the end command was not counted, this write lands on the same slot and replaces the end
    // with a jump.
    QoDrawListWriteJump(&list->list, &other);
    EXPECT_EQ(back->code, kQoCmdContinue);
    EXPECT_EQ(back->data, &other);

    // One slot more than the block needs, so the cursor can stop at block + 8 and still point into
    // the array.
    QoDrawCmd block[9] = {};
    QoDrawCmd* cursor = block;
    QoMaterial material{};
    QoRenderListMaterialBlock(&material, &cursor);
    EXPECT_EQ(cursor, block + 8);
    const uint8_t codes[8] = {133, 135, 135, 128, 135, 135, 139, 132};
    const uint8_t kinds[8] = {1, 0, 0, 3, 0, 0, 1, 4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(block[i].code, codes[i]) << i;
        EXPECT_EQ(block[i].kind, kinds[i]) << i;
    }
    // Commands 0 and 6 hold the address of command 7, so the block has to be used where it was
    // written; a copy would lead back into the old one.
    EXPECT_EQ(block[0].data, &block[7]);
    EXPECT_EQ(block[6].data, &block[7]);
    EXPECT_EQ(block[3].data, &material);
}

TEST_F(RenderLists, InstanceBounds) {
    QoInstanceBoundsEntry table[2] = {};
    QoInstanceBoundsContext k{};
    k.table = table;
    k.tableCount = 2;
    QoMtxSetIdentity(&k.ownMatrix);
    k.boxMin = {-1, -1, -1};
    k.boxMax = {1, 1, 1};
    k.boundsIndex = 1;
    // No matrix is given, so the context's own identity is used. The size is the length of the
    // half extents: sqrt(1 + 1 + 1).
    QoInstanceBoundsUpdate(&k);
    EXPECT_EQ(table[1].half[0], 1.0f);
    EXPECT_EQ(table[1].half[2], 1.0f);
    EXPECT_FLOAT_EQ(table[1].size, std::sqrt(3.0f));
    // A matrix of its own, rotated a quarter turn about z and moved.
    QoMtx m{};
    // Points are row vectors, so x' = 10 - y and y' = x. The box centre (2, 1, 1) moves to (9, 2,
    // 1), and the half extents (2, 1, 1) swap to (1, 2, 1).
    m.m[0][1] = 1;
    m.m[1][0] = -1;
    m.m[2][2] = 1;
    m.m[3][3] = 1;
    m.m[3][0] = 10;
    k.matrix = &m;
    k.boxMin = {0, 0, 0};
    k.boxMax = {4, 2, 2};
    QoInstanceBoundsUpdate(&k);
    EXPECT_FLOAT_EQ(table[1].half[0], 1.0f);
    EXPECT_FLOAT_EQ(table[1].half[1], 2.0f);
    EXPECT_FLOAT_EQ(table[1].centre[0], 9.0f);
    EXPECT_FLOAT_EQ(table[1].centre[1], 2.0f);
    // The table has two entries, so 2 is the first index outside it; the 5 in entry 0 is a mark
    // that must survive.
    k.boundsIndex = 2;
    table[0].size = 5;
    QoInstanceBoundsUpdate(&k);  // outside the table: nothing
    EXPECT_EQ(table[0].size, 5.0f);
}

}  // namespace
