// Device declarations from format words (one per format, in a sorted table)
// and from explicit element slots.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qovtxdecl.h"

#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

using RndrDecl = DevLayerTest;

// {stream, offset, type, usage, index} of each element.
struct DeclElement {
    // The same fields as gfx::VertexElement in a form the tests can write out by hand and compare
    // whole.
    uint16_t stream, offset;
    uint8_t type, usage, index;
    bool operator==(const DeclElement&) const = default;
};

// A null declaration gives an empty list, so a missing one shows up as a plain mismatch and not as
// a crash.
std::vector<DeclElement> DeclElementsOf(gfx::VertexDeclaration* decl) {
    std::vector<DeclElement> out;
    if (decl)
        for (const gfx::VertexElement& e : decl->elements())
            out.push_back({e.stream, e.offset, e.type, e.usage, e.usageIndex});
    return out;
}

// The device level takes part as well as the word: the packed normal is four bytes either way, but
// its type is a colour at level 1 and kDeclUbyte4N at level 6.
TEST_F(RndrDecl, FormatWordsLayTheirElementsOutInOrder) {
    using E = DeclElement;
    const uint8_t F3 = gfx::kDeclFloat3, F2 = gfx::kDeclFloat2, F4 = gfx::kDeclFloat4,
                  C = gfx::kDeclColour, N = gfx::kDeclUbyte4N;
    const uint8_t P = gfx::kUsagePosition, NO = gfx::kUsageNormal, T = gfx::kUsageTangent,
                  CO = gfx::kUsageColour, TC = gfx::kUsageTexCoord, BW = gfx::kUsageBlendWeight,
                  BI = gfx::kUsageBlendIndices;
    const struct {
        const char* what;
        // Bits name the elements. 0x105 has bits 0, 2 and 8: position at 0, normal at 12, colour
        // at 24, 28 bytes in all. From bit 11 up stands a count of coordinate pairs, packed two to
        // an element: 3 gives a four-float element and a two-float one.
        uint32_t format;
        int32_t level;
        // Only stream 0 counts towards the stride. The morph case has three elements of 12 bytes,
        // but two of them lie in streams 1 and 2, so its stride is 12.
        int32_t stride;
        std::vector<DeclElement> elements;
    } cases[] = {
        {"position", 0x1, 6, 12, {E{0, 0, F3, P, 0}}},
        {"position, normal, colour",
         0x105,
         6,
         28,
         {E{0, 0, F3, P, 0}, E{0, 12, F3, NO, 0}, E{0, 24, C, CO, 0}}},
        {"the packed normal wins", 0xD, 6, 16, {E{0, 0, F3, P, 0}, E{0, 12, N, NO, 0}}},
        {"packed is a colour word below level 2",
         0x1 | (1u << 19),
         1,
         16,
         {E{0, 0, F3, P, 0}, E{0, 12, C, NO, 0}}},
        {"tangents and both colours",
         0x1 | (1u << 4) | (1u << 25) | (1u << 8) | (1u << 10),
         6,
         36,
         {E{0, 0, F3, P, 0}, E{0, 12, F3, T, 0}, E{0, 24, N, T, 1}, E{0, 28, C, CO, 0},
          E{0, 32, C, CO, 1}}},
        {"a quad and a pair of coordinates",
         0x1 | (3u << 11),
         6,
         36,
         {E{0, 0, F3, P, 0}, E{0, 12, F4, TC, 0}, E{0, 28, F2, TC, 1}}},
        {"two quads in halves",
         0x1 | (4u << 11) | (1u << 27),
         6,
         28,
         {E{0, 0, F3, P, 0}, E{0, 12, gfx::kDeclFloat16x4, TC, 0},
          E{0, 20, gfx::kDeclFloat16x4, TC, 1}}},
        {"weights and indices",
         0x1 | (1u << 14) | (1u << 17),
         6,
         24,
         {E{0, 0, F3, P, 0}, E{0, 12, F2, BW, 0}, E{0, 20, gfx::kDeclUbyte4, BI, 0}}},
        {"extras",
         0x1 | (1u << 26),
         6,
         20,
         {E{0, 0, F3, P, 0}, E{0, 12, N, TC, 6}, E{0, 16, C, TC, 7}}},
        {"morph positions",
         (1u << 28) | (1u << 2),
         6,
         12,
         {E{1, 0, F3, P, 0}, E{2, 0, F3, P, 1}, E{0, 0, F3, NO, 0}}},
        {"a second position", 0x1 | (1u << 22), 6, 12, {E{0, 0, F3, P, 0}, E{1, 0, F3, P, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAll();
        // The level belongs to the device, so every case makes its own.
        MakeDevice(64, 64, c.level);
        // Starting at -1 shows up a call that leaves the stride unset.
        int32_t stride = -1;
        gfx::VertexDeclaration* decl = QoRndrVertexDecl(c.format, &stride);
        ASSERT_NE(decl, nullptr);
        EXPECT_EQ(stride, c.stride);
        EXPECT_EQ(DeclElementsOf(decl), c.elements);
    }
}

// Six lookups of three words must end in three device calls and three table entries. The words
// arrive out of order, so later entries go in before earlier ones, yet the pointers handed out
// first must still be returned.
TEST_F(RndrDecl, EachFormatIsMadeOnceAndKeptInOrder) {
    MakeDevice();
    int32_t stride = 0;
    gfx::VertexDeclaration* a = QoRndrVertexDecl(0x105, &stride);
    gfx::VertexDeclaration* b = QoRndrVertexDecl(0x1, nullptr);
    // Read as signed, this word would be negative and sort before 0x1.
    gfx::VertexDeclaration* c = QoRndrVertexDecl(0x80000001u, nullptr);  // sorts unsigned
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(QoRndrVertexDecl(0x105, &stride), a);
    EXPECT_EQ(QoRndrVertexDecl(0x1, &stride), b);
    // The stride was 28 after the lookup before, so a format found in the table still reports its
    // own.
    EXPECT_EQ(stride, 12);
    EXPECT_EQ(QoRndrVertexDecl(0x80000001u, nullptr), c);
    EXPECT_EQ(Calls(gfx::Op::CreateVertexDeclaration), 3u);
    EXPECT_EQ(QoRndrVertexDeclCount(), 3);
}

TEST_F(RndrDecl, AFullTableOrARefusedDeclarationGivesNone) {
    // Without a device nothing is kept: a later call asks again.
    EXPECT_EQ(QoRndrVertexDecl(0x1, nullptr), nullptr);
    EXPECT_EQ(QoRndrVertexDeclCount(), 0);
    MakeDevice();
    // Shifting f past bit 1 gives a different word each time with the position bit always set, so
    // every place in the table is taken.
    for (uint32_t f = 0; f < uint32_t(kQoVtxDeclCacheSize); ++f)
        ASSERT_NE(QoRndrVertexDecl(0x1 | (f << 2), nullptr), nullptr) << f;
    int32_t stride = 0;
    // Bit 30 makes the word new. 0x105 alone equals 0x1 | (65 << 2), a word the loop itself
    // produces when it runs that far.
    EXPECT_EQ(QoRndrVertexDecl(0x105u | (1u << 30), &stride), nullptr);
    // The stride is filled in even though no declaration comes back: 12 + 12 + 4, with nothing
    // added for bit 30.
    EXPECT_EQ(stride, 28);
    EXPECT_NE(QoRndrVertexDecl(0x1, nullptr), nullptr);  // those kept are still found
}

TEST_F(RndrDecl, SlotsGiveElementsStreamByStream) {
    MakeDevice();
    // The index in this array is the stream, and the index in elements picks the usage. Each entry
    // holds an offset and a type code; entries left at zero give no element.
    QoVtxDecl slots[2] = {};
    slots[0].elements[0] = {0, 3};    // position
    slots[0].elements[2] = {12, 9};   // colour
    slots[0].elements[6] = {16, 2};   // no meaning: passed over
    slots[0].elements[5] = {16, 2};   // texcoord 0, but its bit is not in the mask
    slots[1].elements[10] = {4, 8};   // blend weight
    slots[1].elements[15] = {8, 5};   // texcoord 5
    slots[1].elements[14] = {0, 12};  // no such type
    // The mask has one bit per element index, here 0xFFDF, and applies to both streams.
    gfx::VertexDeclaration* decl = QoRndrVertexDeclFromSlots(slots, 2, 0xFFFFu & ~(1u << 5));
    ASSERT_NE(decl, nullptr);
    using E = DeclElement;
    // Four of the seven filled entries remain; the three noted above as having no meaning, no type
    // or no mask bit drop out without failing the call.
    const std::vector<DeclElement> expected = {
        E{0, 0, gfx::kDeclFloat3, gfx::kUsagePosition, 0},
        E{0, 12, gfx::kDeclColour, gfx::kUsageColour, 0},
        E{1, 4, gfx::kDeclUbyte4N, gfx::kUsageBlendWeight, 0},
        E{1, 8, gfx::kDeclFloat16x2, gfx::kUsageTexCoord, 5}};
    EXPECT_EQ(DeclElementsOf(decl), expected);
    // This declaration is the caller's to release, while those made from format words stay in
    // their table.
    decl->release();
}

}  // namespace
