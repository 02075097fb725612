// The render-state presets by their rows and by the device calls they cost,
// the blend and depth presets' target-state forms, the constant uploads, the
// fog record, the scoped lock record and the timer.
#include "davade/qo3d/qopoststate.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/tests/counting_record.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qothread.h"
#include "davade/qofile/qotimer.h"
#include "platform/os.h"

#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;
namespace rs = gfx::rs;

// Each test starts with both state modules reset and a fresh 16 by 16 device, so the call counts
// and values it reads come from its own calls, not from a preset an earlier test left in force.
class PostState : public DevLayerTest {
protected:
    // The base set-up comes first and the device last, so that the modules are already reset when
    // the device is made.
    void SetUp() override {
        DevLayerTest::SetUp();
        QoPostStateResetForTests();
        QoMtlStateResetForTests();
        MakeDevice(16, 16);
    }
    // The modules are reset while the base fixture is still up; its own tear-down comes last.
    void TearDown() override {
        QoPostStateResetForTests();
        QoMtlStateResetForTests();
        DevLayerTest::TearDown();
    }
    // Counts the calls that reached the device since the last Dev()->resetStats(), not the
    // requests made to the module. A request that caching drops therefore does not show.
    static uint64_t StateCalls() { return Calls(gfx::Op::SetRenderState); }
    // The states of the list, read from the device.
    static std::vector<uint32_t> States(std::initializer_list<uint32_t> states) {
        // The values keep the order of the list, so one comparison with a vector covers several
        // states.
        std::vector<uint32_t> out;
        for (uint32_t s : states)
            out.push_back(RenderState(s));
        return out;
    }
};

// Written to the states before a preset runs: a state that still reads as the mark afterwards was
// not touched by that preset.
constexpr uint32_t kPostStateMark = 0xABCDu;  // a value no row sends

TEST_F(PostState, PassPresetsSetTheirRowsAndLeaveTheRest) {
    const uint32_t states[] = {rs::kCullMode,     rs::kAlphaTestEnable, rs::kAlphaBlendEnable,
                               rs::kZEnable,      rs::kZWriteEnable,    rs::kZFunc,
                               rs::kStencilEnable};
    const uint32_t M = kPostStateMark;
    // The columns follow the order of states above, and M means the preset leaves that state
    // alone. Mode 0, for example, turns depth and stencil off but keeps the depth write and
    // function as they were.
    const struct {
        int32_t mode;
        std::vector<uint32_t> row;
    } cases[] = {
        {0, {gfx::kCullNone, 0, 0, 0, M, M, 0}},
        {1, {gfx::kCullNone, 0, 0, 1, 1, gfx::kCmpAlways, M}},
        {2, {gfx::kCullNone, 0, 0, 1, 0, gfx::kCmpLessEqual, M}},
        {3, {M, M, M, M, M, M, M}},
        {4, {gfx::kCullNone, 1, 1, 1, M, gfx::kCmpLessEqual, M}},
        {5, {M, M, M, M, M, M, M}},
    };
    // The marks are set again for every mode; otherwise a value sent by the mode before could pass
    // for one the current row sends or leaves.
    for (const auto& c : cases) {
        for (uint32_t s : states)
            QoD3DSetRenderState(s, M);
        QoRndrSetPassMode(c.mode);
        std::vector<uint32_t> got;
        for (uint32_t s : states)
            got.push_back(RenderState(s));
        EXPECT_EQ(got, c.row) << "mode " << c.mode;
        // Again: with every state as the row wants it, nothing is sent.
        Dev()->resetStats();
        // The count was zeroed after the marks and the first application, so it covers this second
        // application alone.
        QoRndrSetPassMode(c.mode);
        EXPECT_EQ(StateCalls(), 0u) << "mode " << c.mode;
    }
}

TEST_F(PostState, CullAndDepthPresets) {
    const uint32_t cull[] = {gfx::kCullCcw, gfx::kCullCw, gfx::kCullNone};
    for (int32_t mode = 0; mode < 3; ++mode) {
        QoRndrSetCullMode(mode);
        EXPECT_EQ(RenderState(rs::kCullMode), cull[mode]);
    }
    // Mode 3 lies past the three entries of the table; the state reads as kCullNone after it, as
    // it did after mode 2.
    QoRndrSetCullMode(3);
    EXPECT_EQ(RenderState(rs::kCullMode), gfx::kCullNone);
    const struct {
        int32_t mode;
        uint32_t test, write, func;
    } depth[] = {
        {0, 1, 1, gfx::kCmpLessEqual},
        {1, 1, 0, gfx::kCmpLessEqual},
        {2, 1, 1, gfx::kCmpAlways},
        {3, 0, 1, gfx::kCmpAlways},  // off; write and function as mode 2 left them
    };
    // The order of the rows matters. Mode 3 only turns the test off, so its expected write of 1
    // and kCmpAlways are what mode 2 left; straight after mode 1 the same call would leave 0 and
    // kCmpLessEqual.
    for (const auto& d : depth) {
        QoRndrSetDepthMode(d.mode);
        EXPECT_EQ(States({rs::kZEnable, rs::kZWriteEnable, rs::kZFunc}),
                  (std::vector<uint32_t>{d.test, d.write, d.func}))
            << d.mode;
        EXPECT_EQ(QoRndrDepthModeInForce, d.mode);
    }
}

// Two-sided stencil only where the row says so; modes 3 to 6 read through a
// mask of 0.
TEST_F(PostState, StencilPresetsSetTheirRows) {
    const uint32_t M = kPostStateMark;
    // The columns of the rows below follow this order. The last three are the counter-clockwise
    // operations and the one before them, kCcwStencilFunc, their function; they are sent only by
    // modes 1 and 3, whose two-sided column is 1.
    const uint32_t states[] = {
        rs::kCullMode,       rs::kZEnable,          rs::kStencilEnable,       rs::kStencilFunc,
        rs::kStencilFail,    rs::kStencilZFail,     rs::kStencilPass,         rs::kStencilRef,
        rs::kStencilMask,    rs::kStencilWriteMask, rs::kTwoSidedStencilMode, rs::kCcwStencilFunc,
        rs::kCcwStencilFail, rs::kCcwStencilZFail,  rs::kCcwStencilPass};
    const uint32_t keep = gfx::kStencilOpKeep, inv = gfx::kStencilOpInvert;
    const struct {
        int32_t mode;
        std::vector<uint32_t> row;
    } cases[] = {
        {0, {M, M, 0, M, M, M, M, M, M, M, 0, M, M, M, M}},
        {1,
         {M, M, 1, gfx::kCmpAlways, M, gfx::kStencilOpDecr, keep, 255, 255, 255, 1, gfx::kCmpAlways,
          M, gfx::kStencilOpIncr, keep}},
        {2, {gfx::kCullCw, 0, 1, gfx::kCmpEqual, keep, keep, keep, 1, 255, 255, 0, M, M, M, M}},
        {3,
         {M, M, 1, gfx::kCmpNotEqual, keep, inv, keep, 0, 0, 0, 1, gfx::kCmpNotEqual, keep, inv,
          keep}},
        {4, {gfx::kCullCw, M, 1, gfx::kCmpNotEqual, keep, inv, keep, M, 0, 0, 0, M, M, M, M}},
        {5, {gfx::kCullCcw, M, 1, gfx::kCmpNotEqual, keep, inv, keep, M, 0, 0, 0, M, M, M, M}},
        {6,
         {gfx::kCullCw, 0, 1, gfx::kCmpNotEqual, keep, keep, gfx::kStencilOpReplace, M, 0, 0, 0, M,
          M, M, M}},
        {7,
         {M, 0, 1, gfx::kCmpEqual, gfx::kStencilOpZero, keep, gfx::kStencilOpZero, M, 255, 255, 0,
          M, M, M, M}},
    };
    // Marking before each mode also keeps the counter-clockwise values of mode 1 from showing up
    // in the row of mode 2, which does not send them.
    for (const auto& c : cases) {
        for (uint32_t s : states)
            QoD3DSetRenderState(s, M);
        QoRndrSetStencilMode(c.mode);
        std::vector<uint32_t> got;
        for (uint32_t s : states)
            got.push_back(RenderState(s));
        EXPECT_EQ(got, c.row) << "mode " << c.mode;
    }
}

// With caching on, blend mode 1 twice sends nothing the second time, mode 10
// always goes to the device; with caching off every call does.
TEST_F(PostState, RepeatedBlendModesCostNothingButMode10) {
    // The first call brings the mode into force and its cost is discarded by the reset; only the
    // repeat is measured.
    QoRndrSetBlendMode(1, 0);
    Dev()->resetStats();
    QoRndrSetBlendMode(1, 0);
    EXPECT_EQ(StateCalls(), 0u);
    QoRndrSetBlendMode(10, 20);
    Dev()->resetStats();
    QoRndrSetBlendMode(10, 20);
    EXPECT_EQ(StateCalls(), 2u);  // the alpha reference and function
    // From here the repeat of mode 1 costs five state calls where it cost none before. The call at
    // the end of the test puts caching back on.
    QoRndrSetStateCaching();      // off
    QoRndrSetBlendMode(1, 0);
    Dev()->resetStats();
    QoRndrSetBlendMode(1, 0);
    EXPECT_EQ(StateCalls(), 5u);
    QoRndrSetStateCaching();
}

TEST_F(PostState, BlendModesTakeTheirBackBufferFormsAndTheReferenceIsCapped) {
    // On the back buffer modes 2 and 3 become an add with factors zero and one: source * 0 +
    // target * 1, which leaves the target as it was. Blending stays enabled all the same.
    const struct {
        int32_t mode;
        int32_t state;
        uint32_t op, src, dest;
    } cases[] = {
        {2, kQoTargetSceneColour, gfx::kBlendOpAdd, gfx::kBlendSrcAlpha, gfx::kBlendOne},
        {2, kQoTargetBackBuffer, gfx::kBlendOpAdd, gfx::kBlendZero, gfx::kBlendOne},
        {3, kQoTargetSceneColour, gfx::kBlendOpRevSubtract, gfx::kBlendSrcAlpha, gfx::kBlendOne},
        {3, kQoTargetBackBuffer, gfx::kBlendOpAdd, gfx::kBlendZero, gfx::kBlendOne},
        {17, kQoTargetBackBuffer, gfx::kBlendOpMax, gfx::kBlendOne, gfx::kBlendOne},
    };
    for (const auto& c : cases) {
        // The pass kind must be set before the mode, since the form is chosen when the mode is
        // applied. Mode 0 goes in between because neighbouring rows repeat a mode number, and with
        // caching on a repeated mode may send nothing, leaving the form of the row before.
        QoRndrPassKind = c.state;
        QoRndrSetBlendMode(0, 0);
        QoRndrSetBlendMode(c.mode, 0);
        EXPECT_EQ(States({rs::kAlphaBlendEnable, rs::kBlendOp, rs::kSrcBlend, rs::kDestBlend}),
                  (std::vector<uint32_t>{1, c.op, c.src, c.dest}))
            << c.mode << " in state " << c.state;
    }
    // The reference arrives doubled and held to 0..255: 50 gives 100, 200 would give 400 and is
    // capped at 255, and -3 ends at 0.
    for (const auto& [reference, expected] :
         std::initializer_list<std::pair<int32_t, uint32_t>>{{200, 255}, {50, 100}, {-3, 0}}) {
        QoRndrSetBlendMode(10, reference);
        EXPECT_EQ(RenderState(rs::kAlphaRef), expected) << reference;
        EXPECT_EQ(RenderState(rs::kAlphaFunc), gfx::kCmpGreaterEqual);
    }
    // The pass kind is a global that the loop left at the back buffer.
    QoRndrPassKind = kQoTargetSceneAll;
}

// (count + 3) / 4 registers, nothing read past the floats given.
TEST_F(PostState, RegisterUploadsRoundUpAndPadWithZeros) {
    const float floats[6] = {1, 2, 3, 4, 5, 6};
    // Twelve floats fill registers 10 to 12, one more than the upload should reach, so an overrun
    // would replace a -1.
    const std::vector<float> mark(12, -1.0f);
    for (bool vertex : {true, false}) {
        if (vertex)
            Dev()->setVertexShaderConstantF(10, mark.data(), 3);
        else
            Dev()->setPixelShaderConstantF(10, mark.data(), 3);
        // The marks were uploads too, so the count starts after them. Six floats need (6 + 3) / 4
        // = 2 registers: the last two floats of the second are zeros and register 12 keeps its
        // marks. A count of 0 gives no registers and no call, which is why one call is expected
        // for the two requests.
        Dev()->resetStats();
        (vertex ? QoRndrSetVSConstants : QoRndrSetPSConstants)(10, floats, 6);
        (vertex ? QoRndrSetVSConstants : QoRndrSetPSConstants)(20, floats, 0);
        float got[12] = {};
        if (vertex)
            Dev()->getVertexShaderConstantF(10, got, 3);
        else
            Dev()->getPixelShaderConstantF(10, got, 3);
        EXPECT_EQ(std::vector<float>(got, got + 12),
                  (std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0, -1, -1, -1, -1}))
            << vertex;
        EXPECT_EQ(
            Calls(vertex ? gfx::Op::SetVertexShaderConstantF : gfx::Op::SetPixelShaderConstantF),
            1u);
    }
}

// Ids 18 and 138 take sixteen floats, 57 four, whose first three and fourth
// are kept.
TEST_F(PostState, NamedConstantsGoToTheirRegisters) {
    // The registry has to be built first: it gives the ids the registers looked up below.
    QoShaderConstBuildRegistry(6);
    float m[16];
    // Every element holds its own index, so a transposed upload is told from a plain one: element
    // 1 must read 4 and element 4 must read 1.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    QoRndrSetWorldConstant(m);
    QoRndrSetPrevWorldConstant(m);
    const float tint[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    QoRndrSetTintConstant(tint);
    EXPECT_EQ(QoRndrTintColour[0], 0.25f);
    EXPECT_EQ(QoRndrTintColour[2], 0.75f);
    EXPECT_EQ(QoRndrTintAlpha, 0.125f);
    for (int32_t id : {18, 138}) {
        const QoShaderConstRecord* r = QoShaderConstGet(id);
        // Checked before the cast below, which would turn a negative register into a huge unsigned
        // one.
        ASSERT_GE(r->vertexRegister, 0) << id;
        float got[16] = {};
        Dev()->getVertexShaderConstantF(uint32_t(r->vertexRegister), got, 4);
        EXPECT_EQ(got[1], 4.0f) << id;  // transposed
        EXPECT_EQ(got[4], 1.0f) << id;
    }
}

// The same record twice, or any record while the override is on, builds
// nothing; a change of the override builds the constants again.
TEST_F(PostState, TheFogRecordBuildsItsConstantsOnlyWhenItChanges) {
    QoShaderConstBuildRegistry(6);
    QoFogRecord a{1, 0xFF204080u, 10.0f, 50.0f, {0, 0, 0}, 0};
    // A copy that differs only in its end distance, so a change of one field has to be enough to
    // build again.
    QoFogRecord b = a;
    b.end = 60.0f;
    auto uploads = [] {
        return Calls(gfx::Op::SetPixelShaderConstantF) + Calls(gfx::Op::SetVertexShaderConstantF);
    };
    Dev()->resetStats();
    QoRndrSetFogRecord(&a);
    // The cost of one build is measured rather than written down, so the later checks count builds
    // and do not depend on how many constants a build sends.
    const uint64_t one = uploads();
    EXPECT_GT(one, 0u);
    QoRndrSetFogRecord(&a);
    EXPECT_EQ(uploads(), one);
    QoRndrSetFogRecord(&b);
    EXPECT_EQ(uploads(), 2 * one);
    QoRndrSetFogOverride(1);
    EXPECT_EQ(uploads(), 3 * one);
    QoRndrSetFogRecord(&a);   // ignored under the override
    QoRndrSetFogOverride(1);  // unchanged
    EXPECT_EQ(uploads(), 3 * one);
    QoRndrSetFogOverride(0);
    EXPECT_EQ(uploads(), 4 * one);
    // The record set under the override was not even remembered. Had it replaced b, this call
    // would be a change and bring the count to five builds.
    QoRndrSetFogRecord(&b);  // still the record kept
    EXPECT_EQ(uploads(), 4 * one);
}

TEST_F(PostState, AScopedLockOfIndexZeroNeverLocks) {
    // Index 0 stands for no lock, yet the guard still records held and the flag, and a release
    // clears held. The release returns the index it let go, here 0.
    QoScopedLock zero{};
    QoScopedLockEnter(&zero, 0, 7);
    EXPECT_EQ(zero.held, 1);
    EXPECT_EQ(zero.flag, 7);
    EXPECT_EQ(QoScopedLockReleaseIfHeld(&zero), 0);
    EXPECT_EQ(zero.held, 0);

    const int32_t index = QoCritSectCreate("scoped lock test");
    ASSERT_GT(index, 0);
    QoScopedLock lock{};
    QoScopedLockEnter(&lock, index, 0);
    // Leave and Reenter work from the index kept in the guard. The first release returns that
    // index; the second finds nothing held, returns 0 and must not leave the section again.
    QoScopedLockLeave(&lock);
    EXPECT_EQ(lock.held, 0);
    QoScopedLockReenter(&lock);
    EXPECT_EQ(lock.held, 1);
    EXPECT_EQ(QoScopedLockReleaseIfHeld(&lock), index);
    EXPECT_EQ(QoScopedLockReleaseIfHeld(&lock), 0);
    // Left as often as entered: another thread takes it at once.
    struct Probe {
        int32_t index;
        int32_t entered;
    } probe{index, 0};
    plat::os::Handle t = plat::os::createThread(
        [](void* p) -> uint32_t {
            Probe* probe = static_cast<Probe*>(p);
            probe->entered = QoCritSectEnter(probe->index);
            QoCritSectLeave(probe->index);
            return 0;
        },
        &probe, 0, false, "lock probe");
    ASSERT_NE(t, nullptr);
    // The join comes before the result is read and before the section is destroyed; the probe also
    // lives on this stack while the thread uses it.
    plat::os::joinThread(t);
    EXPECT_EQ(probe.entered, 1);
    QoCritSectDestroy(index);
}

// The elapsed count borrows from the high word when the low word wraps; with
// the flag it adds to the accumulator.
TEST_F(PostState, TheTimerCarriesTheBorrowBetweenItsWords) {
    // The clock starts 0x10 ticks below the wrap of the low word, with 1 in the high word.
    plat::os::setTestClock(true, 0x1FFFFFFF0ull);
    QoTimerInit();
    // Starts at 5 to show that a stop without the flag overwrites the total: 0x20 is expected, not
    // 0x25.
    uint64_t total = 5;
    QoRndrTimer timer{0, 0, &total, 0.0f};
    QoRndrTimerStart(&timer);
    EXPECT_EQ(timer.startLow, 0xFFFFFFF0u);
    EXPECT_EQ(timer.startHigh, 1u);
    // The clock becomes 0x200000010. The low words give 0x10 - 0xFFFFFFF0 = 0x20 with a borrow,
    // and the high words 2 - 1 - 1 = 0, so 0x20 ticks have passed.
    plat::os::advanceTestClock(0x20);
    EXPECT_EQ(QoRndrTimerStop(&timer, 0), QoTimerTicksToMilliseconds(0x20));
    EXPECT_EQ(total, 0x20u);
    plat::os::advanceTestClock(0x100000000ull);
    // Stopping does not move the start, so the second stop measures 0x100000020 ticks from the
    // first start. With the flag these join the 0x20 already there, and the time returned is that
    // of the total.
    EXPECT_EQ(QoRndrTimerStop(&timer, 1), QoTimerTicksToMilliseconds(0x20 + 0x100000020ull));
    EXPECT_EQ(total, 0x20u + 0x100000020ull);
    EXPECT_EQ(timer.last, QoTimerTicksToMilliseconds(total));
    plat::os::setTestClock(false);
}

// The slot the mode byte names goes to a callback allocator's free and is
// cleared with its sizes; the other slot stays. An arena or no allocator
// only forgets the block.
TEST_F(PostState, ReleasingAPooledPairFreesTheSlotItsModeNames) {
    uintptr_t cursor = 0;
    const QoAllocator arena = QoAllocatorArena(&cursor, 0);
    const struct {
        uint8_t mode;
        const QoAllocator* allocator;
        int frees;
    } cases[] = {
        {0, &counting_record::kRecord, 1},
        {1, &counting_record::kRecord, 1},
        {7, &counting_record::kRecord, 1},  // any set mode byte names the second
        {1, &arena, 0},
        {0, nullptr, 0},
    };
    for (const auto& c : cases) {
        counting_record::Reset();
        // Both blocks come from the counting allocator even in the arena and null cases, so a free
        // that should not happen would be counted.
        void* blocks[2] = {counting_record::Alloc(16, 16), counting_record::Alloc(16, 16)};
        QoPooledResourcePair pair{c.mode, {{blocks[0], {1, 2}}, {blocks[1], {3, 4}}}};
        QoPooledResourcePairRelease(&pair, c.allocator);
        EXPECT_EQ(counting_record::frees, c.frees) << int(c.mode);
        const int used = c.mode ? 1 : 0;
        EXPECT_EQ(pair.slots[used].resource, nullptr);
        EXPECT_EQ(pair.slots[used].sizes[0], 0u);
        EXPECT_EQ(pair.slots[used].sizes[1], 0u);
        EXPECT_EQ(pair.slots[1 - used].resource, blocks[1 - used]);
        // The sizes start as 1, 2 in the first slot and 3, 4 in the second, so the untouched slot
        // keeps 2 or 4 as its second size.
        EXPECT_EQ(pair.slots[1 - used].sizes[1], used ? 2u : 4u);
        // The count was checked above, so the test can now free what the release left: the other
        // slot's block, and also the named one where the release only forgot it.
        counting_record::Free(blocks[1 - used]);
        if (!c.frees)
            counting_record::Free(blocks[used]);
    }
    // A null pair is accepted even with an allocator that could free.
    QoPooledResourcePairRelease(nullptr, &counting_record::kRecord);
}

// A layout's declaration for the current mode is sent once while the cache
// holds it; a cache reset, another mode's declaration or caching off sends
// it again.
TEST_F(PostState, BindingALayoutsDeclarationCostsOneCallWhileCached) {
    QoMeshLayout layout{};
    layout.decls[0] = QoRndrVertexDecl(kQoVtxFmtPosition, nullptr);
    layout.decls[1] = QoRndrVertexDecl(kQoVtxFmtPosition | kQoVtxFmtColour0, nullptr);
    ASSERT_NE(layout.decls[0], nullptr);
    ASSERT_NE(layout.decls[1], nullptr);
    // The mode is a global, kept here and put back at the end of the test.
    const int32_t mode = QoRndrDeclMode;
    QoRndrDeclMode = 1;
    Dev()->resetStats();
    // Mode 1 binds the first declaration; the second call finds it in force and sends nothing.
    QoRndrBindVertexDecl(&layout);
    QoRndrBindVertexDecl(&layout);
    EXPECT_EQ(Calls(gfx::Op::SetVertexDeclaration), 1u);
    gfx::VertexDeclaration* bound = nullptr;
    ASSERT_EQ(Dev()->getVertexDeclaration(&bound), plat::kOk);
    EXPECT_EQ(bound, layout.decls[0]);
    // The getter hands out a reference of its own, which has to be given back.
    if (bound)
        bound->release();
    QoRndrDeclMode = 0;
    QoRndrBindVertexDecl(&layout);
    EXPECT_EQ(Calls(gfx::Op::SetVertexDeclaration), 2u);
    // The reset makes the cache forget what is bound, so the same declaration goes out again
    // although the device still has it.
    QoRndrStateCacheReset();
    QoRndrBindVertexDecl(&layout);
    EXPECT_EQ(Calls(gfx::Op::SetVertexDeclaration), 3u);
    QoRndrStateCachingOn = 0;
    QoRndrBindVertexDecl(&layout);
    EXPECT_EQ(Calls(gfx::Op::SetVertexDeclaration), 4u);
    QoRndrStateCachingOn = 1;
    // A null layout sends nothing, so the count stays at 4.
    QoRndrBindVertexDecl(nullptr);
    EXPECT_EQ(Calls(gfx::Op::SetVertexDeclaration), 4u);
    QoRndrDeclMode = mode;
}

}  // namespace
