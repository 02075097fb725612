// The material system and the material record: groups, render lists and
// the sort-layer lists, the sort layer, copies, the built-in materials and
// the default texture.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexoverride.h"
#include "davade/qo3d/qotextable.h"

#include <string>

namespace {

using mtl_test::MtlTest;
namespace gfx = plat::gfx;

using Materials = MtlTest;

// The list is a function-local static so that the hook, a lambda without captures, can reach it.
std::vector<std::string>& MtlWarnings() {
    static std::vector<std::string> lines;
    return lines;
}

// Empties the list before installing the hook, so a test's counts start from zero. The hook stores
// each line as a string of its own, so the text outlives the call.
void MtlCaptureWarnings() {
    MtlWarnings().clear();
    QoSetWarningHook([](const char* line) { MtlWarnings().push_back(line); });
}

TEST_F(Materials, TheSortLayerFollowsDepthBlendAndForcingBits) {
    ASSERT_EQ(QoMtlInitEx(4), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    ASSERT_NE(m, nullptr);
    struct Case {
        const char* name;
        void (*set)(QoMaterial*);
        int32_t layer;
    };
    // Each setter runs on a freshly reset material, so a row shows the effect of its own bits
    // alone. The last row sets a blend mode as well, to prove that the late layer wins over the
    // blended one.
    const Case cases[] = {
        {"depth 0, blend 0", [](QoMaterial*) {}, kQoMtlLayerOpaque},
        {"depth 2 writes always", [](QoMaterial* x) { QoMtlSetDepthMode(x, 2); },
         kQoMtlLayerOpaque},
        {"depth 1 test only", [](QoMaterial* x) { QoMtlSetDepthMode(x, 1); }, kQoMtlLayerBlended},
        {"blend 1", [](QoMaterial* x) { QoMtlSetBlendMode(x, 1); }, kQoMtlLayerBlended},
        {"pass byte bit 0", [](QoMaterial* x) { x->passByte = 1; }, kQoMtlLayerBlended},
        {"video kind", [](QoMaterial* x) { x->kind = 168; }, kQoMtlLayerBlended},
        {"attribute B bit 4", [](QoMaterial* x) { x->inputs.attrB = 0x10; }, kQoMtlLayerBlended},
        {"attribute C bit 4", [](QoMaterial* x) { x->inputs.attrC = 0x10; }, kQoMtlLayerBlended},
        {"O1 bit 5", [](QoMaterial* x) { x->inputs.options[0] = 0x20; }, kQoMtlLayerBlended},
        {"O5 bit 6", [](QoMaterial* x) { x->inputs.options[4] = 0x40; }, kQoMtlLayerBlended},
        {"O3 bit 3 over everything",
         [](QoMaterial* x) {
             x->inputs.options[2] = 0x08;
             QoMtlSetBlendMode(x, 1);
         },
         kQoMtlLayerLate},
    };
    for (const Case& c : cases) {
        QoMtlReset(m);
        c.set(m);
        // The layer is worked out by QoMtlUpdate from the current fields, so it has to run after
        // the setter and before sortLayer is read.
        EXPECT_EQ(QoMtlUpdate(m)->sortLayer, c.layer) << c.name;
    }

    // The textured flag and the lighting bits.
    QoMtlReset(m);
    m->textureHandle = 3;
    QoMtlSetLightingBits(m, 5);
    m->inputs.attrFlags = 0x200;
    QoMtlUpdate(m);
    EXPECT_EQ(m->inputs.textured, 1);
    EXPECT_EQ(m->depthByte & 0x0F, 0);
    // The mode sits in bits 3 to 5 of attrA, so mode 1 appears as 0x08.
    EXPECT_EQ((m->inputs.attrA >> 3) & 7, 1);  // the texture-use mode
    // Alpha test mode 1 clears the textured flag although the material still has texture handle 3.
    QoMtlSetAlphaTestMode(m, 1);
    EXPECT_EQ(QoMtlUpdate(m)->inputs.textured, 0);
}

TEST_F(Materials, GroupsListsAndTheLimit) {
    MtlCaptureWarnings();
    EXPECT_EQ(QoMtlCreate(-1, 0), nullptr);  // not started
    ASSERT_EQ(QoMtlInitEx(3), 1);
    EXPECT_EQ(QoMtlSetCreateGroup(5), 0);
    // A refused group leaves the earlier choice in force: the materials made with -1 below land in
    // group 5.
    EXPECT_EQ(QoMtlSetCreateGroup(16), -1);
    QoMaterial* a = QoMtlCreate(-1, 0);
    QoMaterial* b = QoMtlCreate(2, kQoMtlCreateUnlit);
    QoMaterial* c = QoMtlCreate(-1, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->renderList->group, 5);
    // The index counts within the group: b went to group 2, so c is the second member of group 5.
    EXPECT_EQ(c->renderList->index, 1);
    EXPECT_EQ(b->renderList->lit, 0);
    EXPECT_EQ(b->flagsByte & 0x02, 0x02);
    EXPECT_EQ(QoMtlGroups[5].count, 2);
    EXPECT_EQ(QoMtlGroups[5].members[1], c);
    // The table holds three, so both calls fail, but only the first of them warns. With the
    // warning from before the start that makes two.
    EXPECT_EQ(QoMtlCreate(-1, 0), nullptr);
    EXPECT_EQ(QoMtlCreate(-1, 0), nullptr);
    EXPECT_EQ(MtlWarnings().size(), 2u);  // not started, then full once
    EXPECT_EQ(QoMtlCreate(99, 0), nullptr);
}

TEST_F(Materials, ReleasedMaterialsLeaveTheirGroupAndComeBackAfterTheFrame) {
    MtlCaptureWarnings();
    GiveBuffer(1 << 16);
    ASSERT_EQ(QoMtlInitEx(3), 1);
    QoMaterial* a = QoMtlCreate(0, 0);
    QoMaterial* b = QoMtlCreate(0, 0);
    QoMaterial* c = QoMtlCreate(0, 0);
    ASSERT_TRUE(a && b && c);
    // Sets the usage bit for c's place in the group, bit 2 at this point. The release below has to
    // move that bit along with c.
    ASSERT_NE(QoMtlUseList(c), nullptr);  // c draws this frame
    EXPECT_TRUE(QoMtlRelease(a));
    // The last member takes the released one's place, with its usage bit.
    const QoMtlGroup& g = QoMtlGroups[0];
    ASSERT_EQ(g.count, 2);
    EXPECT_EQ(g.members[0], c);
    EXPECT_EQ(g.members[1], b);
    EXPECT_EQ(c->renderList->index, 0);
    // c moved from index 2 to index 0, so its bit went from 0x4 to 0x1. Had the bit stayed behind,
    // the group would mark a place that no longer has a member.
    EXPECT_EQ(g.usage[0], 0x1u);
    EXPECT_EQ(QoMtlUseList(a), nullptr);  // no draw reaches it
    // The count drops at once, although the slot itself cannot be reused yet.
    EXPECT_EQ(QoMtlCount(), 2);

    QoMaterial outside = {};
    struct Case {
        const char* name;
        QoMaterial* material;
    };
    for (const Case& k : {Case{"released already", a}, Case{"null", nullptr},
                          Case{"not of the system", &outside}, Case{"misaligned", nullptr}}) {
        QoMaterial* m = k.material;
        // An address inside the table but not at the start of a record: a range check alone would
        // accept it.
        if (std::string(k.name) == "misaligned")
            m = reinterpret_cast<QoMaterial*>(reinterpret_cast<char*>(b) + 4);
        EXPECT_FALSE(QoMtlRelease(m)) << k.name;
    }
    EXPECT_EQ(QoMtlCount(), 2);

    // The slot waits until neither the frame being built nor the one being
    // replayed can draw it.
    EXPECT_EQ(QoMtlCreate(-1, 0), nullptr);
    QoMtlFrameReset();
    EXPECT_EQ(QoMtlCreate(-1, 0), nullptr);
    QoMtlFrameReset();
    QoMaterial* d = QoMtlCreate(2, 0);
    // The same address comes back, so a pointer kept from before the release now names the new
    // material.
    EXPECT_EQ(d, a);
    EXPECT_EQ(d->renderList->group, 2);
    EXPECT_EQ(d->renderList->index, 0);
    // The released material refused a draw list; its successor in the same slot gets one.
    EXPECT_EQ(QoMtlUseList(d) != nullptr, true);
    // Make-and-release cycles never exhaust the table.
    for (int32_t i = 0; i < 20; ++i) {
        ASSERT_TRUE(QoMtlRelease(d)) << i;
        // Two resets a turn, for the same wait as above. With b and c live only one slot is free,
        // so a single slot that failed to return would stop the next create.
        QoMtlFrameReset();
        QoMtlFrameReset();
        d = QoMtlCreate(-1, 0);
        ASSERT_NE(d, nullptr) << i;
    }
    EXPECT_EQ(QoMtlCount(), 3);
}

TEST_F(Materials, CopiesKeepWhatTheyMust) {
    ASSERT_EQ(QoMtlInitEx(4), 1);
    QoMaterial* src = QoMtlCreate(-1, kQoMtlCreateUnlit);
    QoMaterial* dst = QoMtlCreate(-1, 0);
    src->copyByte = 0xFD;
    src->copyByte2 = 7;
    src->r = 0.25f;
    src->inputs.options[3] = 9;
    src->shaderAttr.layerTexture[2] = 11;
    src->textureHandle = 4;
    dst->copyByte = 0x02;
    dst->copyByte2 = 1;
    QoRenderList* list = dst->renderList;
    QoMtlCopy(dst, src);
    // The low three bits stay the target's and the upper five come from the source: (0xFD & 0xF8)
    // | (0x02 & 0x07) = 0xFA.
    EXPECT_EQ(dst->copyByte, 0xFA);
    EXPECT_EQ(dst->copyByte2, 1);
    // The target keeps its own render list. Taking the source's would leave two materials of the
    // system filling one list.
    EXPECT_EQ(dst->renderList, list);
    EXPECT_EQ(dst->r, 0.25f);
    EXPECT_EQ(dst->inputs.options[3], 9);
    EXPECT_EQ(dst->shaderAttr.layerTexture[2], 11);

    QoMaterial whole;
    // Unlike QoMtlCopy this keeps nothing of the target: the bytes match throughout, so the render
    // list pointer is the source's too.
    QoMtlAssign(&whole, src);
    EXPECT_EQ(std::memcmp(&whole, src, sizeof whole), 0);

    // A clone is a new material of the system with its own slot and render list, so it can fail
    // when the table is full.
    QoMaterial* clone = QoMtlClone(src);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->renderList, src->renderList);
    EXPECT_EQ(clone->renderList->lit, 0);  // created unlit like its source
    EXPECT_EQ(clone->textureHandle, 4);
    EXPECT_EQ(clone->shaderAttr.layerTexture[2], 11);
    EXPECT_EQ(clone->sortLayer, kQoMtlLayerOpaque);

    QoMtlShaderInputs in{};
    in.featureByte = 0x40;
    in.shadingFlags[0] = 0xFF;
    in.shadingFlags[1] = 0xFF;
    in.shadingFlags[2] = 0x10;
    QoMtlShaderAttrDefaults(&in);
    EXPECT_EQ(in.shadingParams[0], 30.0f);
    EXPECT_EQ(in.shadingParams[4], 0.035f);
    EXPECT_EQ(in.shadingParams[5], 4.0f);
    // The defaults change single bits and leave the rest: 0xFF loses bit 1 and becomes 0xFD, the
    // next 0xFF loses bit 6 and becomes 0xBF, and 0x10 loses bit 4 and gains bits 2, 3 and 5 to
    // become 0x2C.
    EXPECT_EQ(in.shadingFlags[0], 0xFD);
    EXPECT_EQ(in.shadingFlags[1], 0xBF);
    EXPECT_EQ(in.shadingFlags[2], 0x2C);
}

// A device lost and made again: the material start-up releases the default
// texture made on the device that is gone (which it holds) and frees its
// table slot; the default material made next has a texture of the new
// device.
TEST_F(Materials, TheDefaultTextureOfADeviceThatIsGoneIsReleased) {
    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(8), 1);
    ASSERT_NE(QoMtlCreateDefault(), nullptr);
    // Copied now because the second QoMtlInitEx sets the global back to 0, and the old table slot
    // is looked up afterwards.
    const int32_t handle = QoMtlDefaultTexture;
    ASSERT_NE(QoTexTableEntryOf(handle), nullptr);
    gfx::Device* gone = Dev();
    // An extra reference keeps the old device alive past the reset, so its textures can still be
    // counted.
    gone->addRef();
    ASSERT_EQ(devlayer_test::TexturesHeldBy(gone), 1);

    QoDeviceResetForTests();
    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(8), 1);
    EXPECT_EQ(QoMtlDefaultTexture, 0);
    EXPECT_EQ(QoTexTableEntryOf(handle), nullptr);
    EXPECT_EQ(devlayer_test::TexturesHeldBy(gone), 0);
    // Gives back the extra reference once the last count on the old device is taken.
    gone->release();

    QoMaterial* again = QoMtlCreateDefault();
    ASSERT_NE(again, nullptr);
    const QoTexTableEntry* e = QoTexTableEntryOf(again->textureHandle);
    ASSERT_NE(e, nullptr);
    gfx::Device* owner = nullptr;
    // getDevice adds a reference to the device it returns, which is why owner is released below.
    ASSERT_EQ(e->texture->d3dTexture->getDevice(&owner), plat::kOk);
    EXPECT_EQ(owner, Dev());
    owner->release();
    EXPECT_EQ(devlayer_test::TexturesHeldBy(Dev()), 1);
}

TEST_F(Materials, TheDefaultMaterialHasItsOwnDdsTexture) {
    uint8_t dds[kQoMtlDefaultDdsSize];
    QoMtlDefaultDds(dds);
    EXPECT_EQ(std::memcmp(dds, "DDS ", 4), 0);
    // The FourCC of a DDS file is at byte 84: 4 bytes of magic, 72 bytes of header before the
    // pixel format, then 8 bytes into that. It has no terminator, hence memcmp.
    EXPECT_EQ(std::memcmp(dds + 84, "DXT5", 4), 0);

    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(8), 1);
    QoMaterial* m = QoMtlCreateDefault();
    ASSERT_NE(m, nullptr);
    // The default material is made once; a later call returns the same one.
    EXPECT_EQ(QoMtlCreateDefault(), m);
    EXPECT_EQ(QoMtlDepthMode(m), 3);
    EXPECT_EQ(QoMtlCullMode(m), 2);
    EXPECT_EQ(QoMtlBlendMode(m), 1);
    EXPECT_EQ(m->alphaByte & 0x04, 0x04);
    EXPECT_EQ(m->sortLayer, kQoMtlLayerBlended);
    const QoTexTableEntry* e = QoTexTableEntryOf(m->textureHandle);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texture->width, 64);
    ASSERT_NE(e->texture->d3dTexture, nullptr);
    gfx::SurfaceDesc desc{};
    ASSERT_NE(QoD3DTexGetLevelDesc(static_cast<gfx::Texture*>(e->texture->d3dTexture), 0, &desc),
              nullptr);
    EXPECT_EQ(desc.width, 64u);
    EXPECT_EQ(desc.format, gfx::kFormatDxt5);

    QoMaterial* pair[2];
    // Fills both places of the array; the two materials differ in blend mode, 1 and 2.
    QoMtlCreateDebugPair(pair);
    ASSERT_TRUE(pair[0] && pair[1]);
    EXPECT_EQ(QoMtlBlendMode(pair[0]), 1);
    EXPECT_EQ(QoMtlBlendMode(pair[1]), 2);
    EXPECT_EQ(pair[1]->optionWord, 256);
    EXPECT_EQ(pair[1]->alpha, 0.999f);
}

TEST_F(Materials, TextMaterialsCheckTheEndOfTheArena) {
    MtlCaptureWarnings();
    ASSERT_EQ(QoMtlInitEx(4), 1);
    // The 16-byte alignment makes the expected record offsets exact multiples of 16 from the start
    // of the arena.
    alignas(16) uint8_t arena[64];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena) + 1;
    const uintptr_t end = reinterpret_cast<uintptr_t>(arena) + sizeof arena;
    void* record = nullptr;
    // The cursor at offset 1 rounds up to 16, and 16 + 64 = 80 passes the end at 64. The refusal
    // leaves the cursor where it was, so a smaller request can still follow.
    EXPECT_EQ(QoMtlCreateTextMaterial(&record, &cursor, end, 64, 2, 0, -1), nullptr);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(arena) + 1);
    EXPECT_EQ(MtlWarnings().size(), 1u);

    // The record starts at offset 16 and takes 32 bytes, which moves the cursor to 48.
    QoMaterial* m = QoMtlCreateTextMaterial(&record, &cursor, end, 32, 2, 0x2 | 0x20 | 0x10, -1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(record, arena + 16);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(arena) + 48);
    EXPECT_EQ(QoMtlBlendMode(m), 0);
    EXPECT_EQ(QoMtlDepthMode(m), 1);
    EXPECT_EQ((m->blendByte >> 4) & 3, 2);  // text mode 2
    EXPECT_EQ(m->passByte & 0x08, 0x08);
    EXPECT_EQ(m->alphaByte & 0x07, 0x06);
    // 48 + 16 = 64 ends exactly at the limit, which is allowed. The caller may pass null when it
    // does not want the record's address.
    QoMaterial* plain = QoMtlCreateTextMaterial(nullptr, &cursor, end, 16, 2, 0x8, -1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(QoMtlDepthMode(plain), 3);
    EXPECT_EQ(plain->passByte & 0x08, 0);
}

// A run through a table that logs the materials set and the worlds seen.
std::vector<int>& MtlRunLog() {
    // Holds an index into s_order for a material set and -1 for a world.
    static std::vector<int> log;
    return log;
}

TEST_F(Materials, UsedListsChainIntoTheSortLayersAndFilterByLayer) {
    GiveBuffer(1 << 16);
    ASSERT_EQ(QoMtlInitEx(8), 1);
    QoMaterial* opaque = QoMtlCreate(-1, 0);
    QoMaterial* blended = QoMtlCreate(1, 0);
    QoMaterial* late = QoMtlCreate(-1, 0);
    QoMaterial* unused = QoMtlCreate(-1, 0);
    QoMaterial* opaque2 = QoMtlCreate(3, 0);
    QoMtlSetBlendMode(blended, 1);
    late->inputs.options[2] = 0x08;
    // The sort layer must be current before the lists are chained, because the chaining goes by
    // layer.
    for (QoMaterial* m : {opaque, blended, late, unused, opaque2})
        QoMtlUpdate(m);
    // Static so that the handler below can read it without a capture. Its indices are the numbers
    // that appear in the log.
    static QoMaterial* s_order[5];
    s_order[0] = opaque;
    s_order[1] = blended;
    s_order[2] = late;
    s_order[3] = unused;
    s_order[4] = opaque2;
    // Used in an order unlike that of the layers, so the expected sequences come from the chaining
    // and not from the order of use. The unused material is left out and must not show up.
    for (QoMaterial* m : {late, blended, opaque, opaque2}) {
        // The second argument is true for the blended material only, which is what marks its group
        // 1 with the primitive-draws flag.
        QoDrawList* l = QoMtlUseList(m, m == blended);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(QoMtlUseList(m), l);  // the set-material command is pushed once
        QoDrawListPush(l, kQoCmdWorld, kQoCmdKindCall, m);
    }
    EXPECT_EQ(QoMtlGroups[1].flags, kQoMtlGroupPrimitiveDraws);
    QoDrawList frame{};
    ASSERT_TRUE(QoMtlBuildLayerLists(&frame));

    QoDrawHandler table[kQoDrawHandlerCount] = {};
    // The table starts at the first draw code, so a code is turned into an index by subtracting
    // it.
    table[kQoCmdMaterial - kQoDrawCodeFirst] = [](void* d) {
        for (int i = 0; i < 5; ++i)
            if (s_order[i] == d)
                MtlRunLog().push_back(i);
    };
    table[kQoCmdWorld - kQoDrawCodeFirst] = [](void*) { MtlRunLog().push_back(-1); };
    struct Case {
        int32_t filter;
        std::vector<int> seen;
    };
    // Filter 1 runs the opaque layer, 0 the opaque and blended ones, and 4 adds the late one.
    // Within the opaque layer, group 0 comes before group 3.
    const Case cases[] = {
        {1, {0, -1, 4, -1}},
        {0, {0, -1, 4, -1, 1, -1}},
        {4, {0, -1, 4, -1, 1, -1, 2, -1}},
    };
    for (const Case& c : cases) {
        MtlRunLog().clear();
        EXPECT_EQ(QoDrawListRun(frame.first, table, c.filter), 1);
        EXPECT_EQ(MtlRunLog(), c.seen) << "filter " << c.filter;
    }

    // The next frame starts with empty lists and clear marks.
    QoRenderBufferFlip();
    EXPECT_EQ(QoMtlGroups[1].flags, 0u);
    EXPECT_EQ(QoMtlGroups[0].usage[0], 0u);
    EXPECT_EQ(opaque->renderList->list.first, nullptr);
    QoDrawList next{};
    ASSERT_TRUE(QoMtlBuildLayerLists(&next));
    MtlRunLog().clear();
    // A frame in which nothing was used still builds and runs; it reports success and calls no
    // handler.
    EXPECT_EQ(QoDrawListRun(next.first, table, 4), 1);
    EXPECT_TRUE(MtlRunLog().empty());
}

// Every group the state changed reaches the list, in the groups' order; the
// vertex groups only with a table (their version is taken either way); a
// change of the directional lights alone gives the light set alone.
TEST_F(Materials, ListsTakeEveryChangedGroupInOrder) {
    GiveBuffer(1 << 14);
    ASSERT_EQ(QoMtlInitEx(4), 1);
    QoMaterial* lit = QoMtlCreate(-1, 0);
    // The current camera is about to point at a local, so the old pointer must be put back before
    // the test returns.
    QoCamera* const kept = QoCameraCurrent;
    QoCamera camera = *kept;
    camera.view.m[3][0] = 7.0f;
    QoCameraCurrent = &camera;
    QoRndrCopyCamera();
    QoRndrSetGlobalFade(1, 0, 0.5f, nullptr);
    QoRndrStateRecord& r = QoRndrStateRec;
    r.mirrored = 1;
    // A direct write to the record needs the counter of its own group raised and, once for the
    // batch, changeCount as well. The sync compares counters to find what changed.
    ++r.mirrorChangeCount;
    ++r.groupsChangeCount;
    r.paramRecord[0] = 0x3F800000u;
    ++r.paramsChangeCount;
    ++r.changeCount;

    // Collects the codes from a given position on, so a check sees only what the latest sync
    // pushed.
    auto codes = [](const QoDrawList* l, int from) {
        std::vector<int> out;
        for (int i = from; i < l->count; ++i)
            out.push_back(l->first[i].code);
        return out;
    };
    QoDrawList* l = QoMtlUseList(lit);
    QoRndrListSyncLighting(lit->renderList, &lit->renderList->lighting, &r, l);
    // Reading starts at 2 because QoMtlUseList has already pushed the material and the marker. The
    // light set is therefore entry 2, the view 3, the mirrored flag 6 and the blend weights 7.
    EXPECT_EQ(codes(l, 2), (std::vector<int>{kQoCmdLightSet, kQoCmdView, kQoCmdLighting, kQoCmdFade,
                                             kQoCmdMirrored, kQoCmdBlendWeights}));
    const auto* view = static_cast<const QoDrawViewRecord*>(l->first[3].data);
    EXPECT_EQ(std::memcmp(&view->view, r.viewMatrix, sizeof view->view), 0);
    EXPECT_EQ(sizeof *view, 336u);
    // This command points into the record itself, not at a copy.
    EXPECT_EQ(l->first[6].data, &r.mirrored);
    EXPECT_EQ(static_cast<const uint32_t*>(l->first[7].data)[0], 0x3F800000u);
    // groupsChangeCount was raised while no table was set. No command came of it, but the version
    // is noted, so the old change does not turn up later.
    EXPECT_EQ(lit->renderList->lighting.versions[kQoSyncGroups], r.groupsChangeCount);

    const int before = l->count;
    QoRndrListSyncLighting(lit->renderList, &lit->renderList->lighting, &r, l);
    EXPECT_EQ(l->count, before) << "nothing changed";

    const float up[3] = {0, 1, 0}, white[3] = {1, 1, 1};
    QoRndrSetDirectionalLights(up, white, nullptr, nullptr, nullptr, nullptr);
    QoRndrListSyncLighting(lit->renderList, &lit->renderList->lighting, &r, l);
    EXPECT_EQ(codes(l, before), (std::vector<int>{kQoCmdLightSet}));

    const float values[4] = {1, 2, 3, 4};
    const QoConstArrayRecord table{1, values};
    r.vertexGroups = &table;
    ++r.groupsChangeCount;
    ++r.changeCount;
    const int third = l->count;
    QoRndrListSyncLighting(lit->renderList, &lit->renderList->lighting, &r, l);
    EXPECT_EQ(codes(l, third), (std::vector<int>{kQoCmdVertexGroups}));
    // The command keeps the address of the table, so the table must live until the list has been
    // run.
    EXPECT_EQ(l->first[third].data, &table);
    QoCameraCurrent = kept;
}

TEST_F(Materials, ListsTakeTheLightingOnlyWhenItChanged) {
    GiveBuffer(1 << 14);
    ASSERT_EQ(QoMtlInitEx(4), 1);
    QoMaterial* lit = QoMtlCreate(-1, 0);
    QoMaterial* unlit = QoMtlCreate(-1, kQoMtlCreateUnlit);
    QoLightSetRecord lights{};
    lights.ambient[0] = 0.5f;
    QoFogRecord fog{};
    QoLightingSetCurrent(&lights, &fog);
    lights.ambient[0] = 0.75f;  // the record keeps its own copy

    auto codes = [](const QoDrawList* l) {
        std::vector<int> out;
        for (int i = 0; i < l->count; ++i)
            out.push_back(l->first[i].code);
        return out;
    };
    // Does what a draw does: takes the material's list, then brings its lighting up to date.
    auto sync = [](QoMaterial* m) {
        QoDrawList* l = QoMtlUseList(m);
        QoRndrListSyncLighting(m->renderList, &m->renderList->lighting, &QoRndrStateRec, l);
        return l;
    };
    QoDrawList* a = sync(lit);
    // The second call must add nothing; the four codes checked next would otherwise grow.
    sync(lit);
    EXPECT_EQ(codes(a),
              (std::vector<int>{kQoCmdMaterial, kQoCmdMarker, kQoCmdLightSet, kQoCmdLighting}));
    const auto* snap = static_cast<const QoLightSetRecord*>(a->first[2].data);
    EXPECT_NE(snap, &lights);
    // 0.5 is the value at the time of QoLightingSetCurrent; the later 0.75 went only to the
    // caller's record.
    EXPECT_EQ(snap->ambient[0], 0.5f);
    QoDrawList* b = sync(unlit);
    // An unlit material gets no light set but still takes the fog, so the fog is its entry 2 where
    // the lit list has it at 3.
    EXPECT_EQ(codes(b), (std::vector<int>{kQoCmdMaterial, kQoCmdMarker, kQoCmdLighting}));
    EXPECT_EQ(b->first[2].data, a->first[3].data);  // one snapshot for the frame

    QoLightSetRecord other{};
    // A null fog leaves the fog unchanged, so the lit list gains a light set alone.
    QoLightingSetCurrent(&other, nullptr);
    sync(lit);
    EXPECT_EQ(codes(a).size(), 5u);
    EXPECT_EQ(a->first[4].code, kQoCmdLightSet);
    // The new lights need a new snapshot, because the command pushed earlier still points at the
    // first one.
    EXPECT_NE(a->first[4].data, snap);

    // A new frame gives every list its lighting again.
    QoRenderBufferFlip();
    // The lights are the same as before the flip, but the list was emptied, so the versions it had
    // noted no longer count.
    a = sync(lit);
    EXPECT_EQ(codes(a),
              (std::vector<int>{kQoCmdMaterial, kQoCmdMarker, kQoCmdLightSet, kQoCmdLighting}));
}

// The lighting commands carry the render-state record's snapshots: taken
// once for the frame and after each change, none pushed when the half has no
// room for them; and the fog command reads a disabled fog's snapshot (the
// enable word alone) no further.
TEST_F(Materials, ListsTakeSnapshotsOfTheRecordAndNothingWithout) {
    GiveBuffer(4096);
    ASSERT_EQ(QoMtlInitEx(2), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    QoDrawList* list = QoMtlUseList(m);
    ASSERT_NE(list, nullptr);
    const int32_t before = list->count;
    // Fills the half until about 200 bytes are left, too few for a light set snapshot. This has to
    // come after QoMtlUseList, which needs room of its own.
    ASSERT_NE(QoRenderBufferAlloc(4096 - QoRenderBufferRecord.cursor - 200, 1), nullptr);
    MtlCaptureWarnings();
    QoRndrListSyncLighting(m->renderList, &m->renderList->lighting, &QoRndrStateRec, list);
    EXPECT_EQ(list->count, before) << "no light set fits the half";
    QoSetWarningHook(nullptr);

    // Moves to an empty half, so the same sync now finds room.
    QoRenderBufferFlip();
    const float ambient[3] = {0.5f, 0.5f, 0.5f};
    QoLightSetAmbient(ambient);
    list = QoMtlUseList(m);
    QoRndrListSyncLighting(m->renderList, &m->renderList->lighting, &QoRndrStateRec, list);
    ASSERT_EQ(list->count, 4);
    const auto* lights = static_cast<const QoLightSetRecord*>(list->first[2].data);
    // The command points at the snapshot the record holds, so lists synced in the same frame can
    // share it.
    EXPECT_EQ(lights, QoRndrStateRec.lightsSnapshot);
    EXPECT_EQ(lights->ambient[0], 0.5f);
    EXPECT_EQ(list->first[3].data, QoRndrStateRec.fogSnapshot);
    QoRndrListSyncLighting(m->renderList, &m->renderList->lighting, &QoRndrStateRec, list);
    EXPECT_EQ(list->count, 4) << "nothing changed";
    QoRndrSetFogParams(1.0f, 9.0f, 0xFF808080u, 1, 1, 1, 0, 0, 0);
    QoRndrListSyncLighting(m->renderList, &m->renderList->lighting, &QoRndrStateRec, list);
    // A fog change adds only the lighting command; the light set already in the list stays valid.
    ASSERT_EQ(list->count, 5);
    EXPECT_EQ(list->first[4].code, kQoCmdLighting);
    EXPECT_EQ(static_cast<const QoFogRecord*>(list->first[4].data)->end, 9.0f);

    // A disabled fog's snapshot is four bytes: the command reads no more.
    auto* fourBytes = new int32_t(0);
    QoCmdSetLighting(reinterpret_cast<const QoFogRecord*>(fourBytes));
    EXPECT_EQ(QoRndrDrawState.lighting.enable, 0);
    EXPECT_EQ(QoRndrDrawState.lighting.end, 0.0f);
    delete fourBytes;
}

}  // namespace

// A texture change asked for a material the render thread may be drawing
// waits for the frame hand-over; a later request replaces an earlier one, a
// released material's request is dropped, and a full queue refuses.
TEST_F(Materials, TextureChangesWaitForTheFrameHandOver) {
    MtlCaptureWarnings();
    GiveBuffer(1 << 12);
    // Two more than the queue holds, enough for the two materials of the system. The records that
    // fill the queue later are locals and take no slots.
    ASSERT_EQ(QoMtlInitEx(kQoMtlHandOverChanges + 2), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    QoMaterial* gone = QoMtlCreate(-1, 0);
    ASSERT_TRUE(m && gone);
    m->textureHandle = 3;
    gone->textureHandle = 4;
    EXPECT_FALSE(QoMtlSetTextureAtHandOver(nullptr, 5));
    EXPECT_TRUE(QoMtlSetTextureAtHandOver(m, 5));
    // Replaces the waiting 5 instead of queueing behind it, so one material takes up one place.
    EXPECT_TRUE(QoMtlSetTextureAtHandOver(m, 6));
    EXPECT_TRUE(QoMtlSetTextureAtHandOver(gone, 7));
    // Drops the waiting 7, so the released slot does not have a texture written into it at the
    // hand-over.
    ASSERT_TRUE(QoMtlRelease(gone));
    int32_t waiting = 0;
    EXPECT_TRUE(QoMtlTextureWaiting(m, &waiting));
    EXPECT_EQ(waiting, 6);
    EXPECT_FALSE(QoMtlTextureWaiting(gone, &waiting));
    EXPECT_EQ(m->textureHandle, 3);
    // The flip is the hand-over: until then the material keeps 3 and the request can only be seen
    // through QoMtlTextureWaiting.
    QoRenderBufferFlip();
    EXPECT_EQ(m->textureHandle, 6);
    EXPECT_EQ(gone->textureHandle, 4);
    // The caller may pass null when it only asks whether a change is waiting.
    EXPECT_FALSE(QoMtlTextureWaiting(m, nullptr));

    // One record more than the queue has places. The flip above emptied the queue, so exactly
    // kQoMtlHandOverChanges requests fit.
    QoMaterial outside[kQoMtlHandOverChanges + 1] = {};
    for (int32_t i = 0; i < kQoMtlHandOverChanges; ++i)
        ASSERT_TRUE(QoMtlSetTextureAtHandOver(&outside[i], i + 1)) << i;
    EXPECT_FALSE(QoMtlSetTextureAtHandOver(&outside[kQoMtlHandOverChanges], 1));
    // Only the full queue warns; the null material refused at the start did so silently.
    EXPECT_EQ(MtlWarnings().size(), 1u);
    QoMtlApplyHandOverChanges();
    EXPECT_EQ(outside[kQoMtlHandOverChanges - 1].textureHandle, kQoMtlHandOverChanges);
    EXPECT_EQ(outside[kQoMtlHandOverChanges].textureHandle, 0);
}

// While an override texture is set, a material drawn takes a substitute
// with its settings, group and lighting and the override's texture: the same
// one for every draw in a frame, another in the next frame (the render
// thread may still be replaying the first), the first again in the frame
// after; when every substitute is taken the material draws as it is.
TEST_F(Materials, OverrideTextureSubstitutesFollowTheFrames) {
    MtlCaptureWarnings();
    // Room for the worst case here: with N substitutes, the test makes 2 materials, then N - 1
    // more, and the N substitutes themselves, 2N + 1 in all.
    ASSERT_EQ(QoMtlInitEx(2 * kQoTexOverrideSubstitutes + 8), 1);
    static QoTexture image{};  // the table keeps its address
    const int32_t handle = QoTexTableAdd(&image, nullptr, 0);
    ASSERT_NE(handle, 0);
    QoTexture stray{};
    QoMaterial* lit = QoMtlCreate(0, 0);
    QoMaterial* unlit = QoMtlCreate(2, kQoMtlCreateUnlit);
    ASSERT_TRUE(lit && unlit);
    lit->r = 0.5f;
    lit->textureHandle = 9;
    lit->shaderAttr.layerTexture[0] = 9;
    unlit->overrideTexture = 8;

    EXPECT_EQ(QoTexOverrideMaterial(lit), lit);  // no override
    // The setter accepts a texture that is not in the table and reports it back, but with no
    // handle to give a substitute the material draws as it is.
    QoRndrSetOverrideTexture(&stray);            // not in the table
    EXPECT_EQ(QoRndrOverrideTexture(), &stray);
    EXPECT_EQ(QoTexOverrideMaterial(lit), lit);
    QoRndrSetOverrideTexture(&image);
    EXPECT_EQ(QoTexOverrideMaterial(nullptr), nullptr);
    QoMaterial* first = QoTexOverrideMaterial(lit);
    ASSERT_NE(first, lit);
    EXPECT_EQ(QoTexOverrideMaterial(lit), first);
    EXPECT_FLOAT_EQ(first->r, 0.5f);
    EXPECT_EQ(first->textureHandle, handle);
    EXPECT_EQ(first->shaderAttr.layerTexture[0], handle);
    EXPECT_EQ(first->renderList->group, 0);
    EXPECT_EQ(first->renderList->lit, 1);
    // The original is left alone, so clearing the override needs no restoring.
    EXPECT_EQ(lit->textureHandle, 9);
    QoMaterial* other = QoTexOverrideMaterial(unlit);
    ASSERT_NE(other, unlit);
    EXPECT_EQ(other->renderList->group, 2);
    EXPECT_EQ(other->renderList->lit, 0);
    // The override texture slot was 8 and takes the handle, while the empty layer slot stays 0:
    // the override goes only where a texture was in use.
    EXPECT_EQ(other->overrideTexture, handle);
    EXPECT_EQ(other->shaderAttr.layerTexture[0], 0);

    QoMtlFrameReset();
    QoMaterial* second = QoTexOverrideMaterial(lit);
    EXPECT_NE(second, first);
    EXPECT_NE(second, lit);
    QoMtlFrameReset();
    EXPECT_EQ(QoTexOverrideMaterial(lit), first);
    // first and second for the lit material, and other for the unlit one.
    EXPECT_EQ(QoTexOverrideSubstituteCount(), 3);

    // Of the kept substitutes, the one drawn last frame and the one of the
    // other group cannot stand in for the lit materials of group 0.
    QoMtlFrameReset();
    // first was drawn in the frame before and other belongs to group 2, which leaves second and
    // the N - 3 not yet made: N - 2 in all.
    const int32_t usable = kQoTexOverrideSubstitutes - 2;
    for (int32_t i = 0; i <= usable; ++i) {
        QoMaterial* m = QoMtlCreate(0, 0);
        ASSERT_NE(m, nullptr) << i;
        // One material more than can be served: the last gets itself back, and the shortage warns
        // once.
        EXPECT_EQ(QoTexOverrideMaterial(m) == m, i == usable) << i;
    }
    EXPECT_EQ(MtlWarnings().size(), 1u);
    QoRndrSetOverrideTexture(nullptr);
    EXPECT_EQ(QoTexOverrideMaterial(lit), lit);
}
