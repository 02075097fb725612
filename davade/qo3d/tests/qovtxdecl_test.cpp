/*
 * Checks that sixteen-element vertex declarations are measured, laid out, converted, compared and
 * hashed as expected. An element is two bytes: the first serves as offset or usage, the second is
 * the type, and type 0 means empty. Sizes, offsets and masks all follow from the types, so the
 * tests fill in types first and then call the layout and size functions. The tests share no state;
 * each builds its own declaration on the stack.
 */
#include "davade/qo3d/qovtxdecl.h"

#include "davade/qomath/qohalf.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(QoVtxDecl, ClearedDeclarationHasSizeZero) {
    const QoVtxDecl decl = {};
    EXPECT_EQ(QoVtxDeclSize(&decl), 0);
}

TEST(QoVtxDecl, SizeSumsEveryElementType) {
    const struct {
        int type;
        int size;
    } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 16}, {5, 4},
                 {6, 8}, {7, 4}, {8, 4}, {9, 4},  {10, 0}, {255, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(QoVtxTypeSize(c.type), c.size) << "type " << c.type;
        // With one element set in an otherwise cleared declaration, the total must equal that
        // type's own size, which ties the sum to the per-type table. Slot 7 also shows that empty
        // slots before it do not end the walk.
        QoVtxDecl decl = {};
        decl.elements[7].type = static_cast<uint8_t>(c.type);
        EXPECT_EQ(QoVtxDeclSize(&decl), c.size) << "type " << c.type;
    }
}

TEST(QoVtxDecl, UnknownTypeDoesNotStopTheWalk) {
    QoVtxDecl decl = {};
    // Braces give the first byte and then the type, so these are types 3, 3, 5 and 2: 12 + 12 + 4
    // + 8 = 36. The later type 4 at index 15 adds 16, giving 52.
    decl.elements[0] = {0, 3};
    decl.elements[1] = {1, 3};
    decl.elements[2] = {2, 5};
    decl.elements[3] = {3, 2};
    EXPECT_EQ(QoVtxDeclSize(&decl), 36);
    decl.elements[4] = {0, 10};  // adds nothing
    decl.elements[15] = {0, 4};  // still counted after it
    EXPECT_EQ(QoVtxDeclSize(&decl), 52);
}

TEST(QoVtxDecl, LayoutOffsetsRunOverThePresentElements) {
    QoVtxDecl decl = {};
    // The 99s are placeholders that the layout must overwrite. The running offset goes 0, then 12
    // after type 3, then 20 after type 6; type 12 adds nothing, so element 5 also lands on 20.
    decl.elements[0] = {99, 3};
    decl.elements[2] = {99, 6};
    decl.elements[3] = {99, 12};  // a type of no size still takes the running offset
    decl.elements[5] = {99, 9};
    decl.elements[6] = {77, 0};  // empty: left alone
    QoVtxLayoutOffsets(&decl);
    EXPECT_EQ(decl.elements[0].offset, 0);
    EXPECT_EQ(decl.elements[2].offset, 12);
    EXPECT_EQ(decl.elements[3].offset, 20);
    EXPECT_EQ(decl.elements[5].offset, 20);
    EXPECT_EQ(decl.elements[6].offset, 77);
    EXPECT_EQ(decl.elements[1].offset, 0);
}

TEST(QoVtxDecl, ALayoutKnowsItsElementsAndSize) {
    QoVtxLayout layout = {};
    const uint8_t types[4] = {3, 0, 2, 4};
    for (int i = 0; i < 4; ++i)
        layout.elements.elements[i].type = types[i];
    QoVtxLayoutOffsets(&layout.elements);
    QoVtxLayoutUpdate(&layout);
    EXPECT_EQ(layout.elements.elements[0].offset, 0);
    EXPECT_EQ(layout.elements.elements[2].offset, 12);
    EXPECT_EQ(layout.elements.elements[3].offset, 20);
    EXPECT_EQ(layout.size, 36u);
    // Bit i stands for element i: types 3, 0, 2, 4 leave only bit 1 clear.
    EXPECT_EQ(layout.mask, 0b1101u);
    // A word of 256 or more is present: an offset alone is not.
    QoVtxDecl words = {};
    // Read as a 16-bit word with the type in the high byte, {0xFF, 0} is 255 and counts as absent,
    // while {0, 1} is 256 and counts as present.
    words.elements[5] = {0xFF, 0};
    words.elements[15] = {0, 1};
    EXPECT_EQ(QoVtxLayoutMask(&words), 1u << 15);
}

TEST(QoVtxDecl, ElementsConvertOnlyFromTheirOwnTypeOrFromHalves) {
    const uint16_t halves[4] = {QoFloatToHalf(1.5f), QoFloatToHalf(-2.0f), QoFloatToHalf(0.25f),
                                QoFloatToHalf(8.0f)};
    const struct {
        int from, to;
        int written;  // bytes
        float first, last;
    } cases[] = {
        {6, 4, 16, 1.5f, 8.0f},                         // four halves, four floats
        {6, 2, 16, 1.5f, 8.0f},                         // whatever the destination says
        {5, 2, 8, 1.5f, -2.0f}, {3, 4, 0, 0.0f, 0.0f},  // another mismatch: nothing
        {6, 0, 0, 0.0f, 0.0f},                          // no destination type: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        // The fifth float is a guard: the longest conversion writes 16 bytes, so 99 must survive
        // every case. Note that halves to type 2 also write 16 bytes, twice that type's own size,
        // so a destination needs room for the source's count.
        float out[5] = {0, 0, 0, 0, 99.0f};
        const QoVtxElementMove move{halves, c.from, out, c.to};
        QoVtxElementConvert(&move);
        EXPECT_EQ(QoVtxElementConvertSize(c.from, c.to), c.written);
        if (c.written) {
            EXPECT_EQ(out[0], c.first);
            // Turns bytes into the index of the last float written: 16 gives 3, 8 gives 1.
            EXPECT_EQ(out[c.written / 4 - 1], c.last);
        } else {
            EXPECT_EQ(out[0], 0.0f);
        }
        EXPECT_EQ(out[4], 99.0f);
    }
    // Equal types copy the element's bytes, in place too.
    uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t copy[12] = {};
    QoVtxElementMove move{bytes, 3, copy, 3};
    QoVtxElementConvert(&move);
    EXPECT_EQ(std::memcmp(bytes, copy, 12), 0);
    move.destination = bytes;
    QoVtxElementConvert(&move);
    EXPECT_EQ(bytes[11], 12);
}

// Elements by (type, usage): {3, 3, 5, 2} and twelve empty ones make 36
// bytes; a usage change alone makes a different declaration; the usage set
// keeps the type; indices outside 0 to 15 read empty and write nothing.
TEST(QoVtxDecl, ElementsComparisonAndHash) {
    QoVtxDecl a{};
    const int types[4] = {3, 3, 5, 2};
    for (int i = 0; i < 4; ++i)
        a.Set(i, types[i], 10 + i);
    EXPECT_EQ(QoVtxDeclSize(&a), 36);
    EXPECT_EQ(a.ElementSize(2), 4);
    EXPECT_EQ(a.ElementType(1), 3);
    EXPECT_EQ(a.ElementUsage(3), 13);
    EXPECT_EQ(a.Get(0).offset, 10) << "byte 0 holds the usage";
    for (int outside : {-1, 16}) {
        a.Set(outside, 4, 1);
        EXPECT_EQ(a.ElementSize(outside), 0);
        EXPECT_EQ(a.ElementType(outside), 0);
    }
    QoVtxDecl b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(QoVtxDeclHash(&a), QoVtxDeclHash(&b));
    b.elements[2].SetUsage(99);
    EXPECT_EQ(b.ElementType(2), 5);
    EXPECT_TRUE(a != b);
    EXPECT_NE(QoVtxDeclHash(&a), QoVtxDeclHash(&b));
    // Make takes type then usage, the reverse of the brace order. Type 10 has no size, yet a
    // different usage still makes two such elements differ.
    QoVtxElement e = QoVtxElement::Make(10, 1);
    EXPECT_EQ(e.Size(), 0);
    EXPECT_TRUE(e.Differs(QoVtxElement::Make(10, 2)));
    e.Clear();
    EXPECT_FALSE(e.Differs(QoVtxElement{}));

    // A cleared declaration hashes as 32 zero bytes: 5381 * 33^32.
    b.Clear();
    // Each zero byte only multiplies the hash by 33, and the unsigned product wraps modulo 2^32
    // just as the hash does.
    uint32_t expected = 5381;
    for (int i = 0; i < 32; ++i)
        expected *= 33u;
    EXPECT_EQ(QoVtxDeclHash(&b), expected);
    EXPECT_TRUE(b == QoVtxDecl{});
    const uint32_t word = 0x04030201u;  // the bytes 1, 2, 3, 4 in memory
    EXPECT_EQ(QoHashWords(1, &word), (((5381u * 33u + 1u) * 33u + 2u) * 33u + 3u) * 33u + 4u);
    EXPECT_EQ(QoHashWords(0, &word), 5381u);
    // The count is signed, and a negative one must return the seed without reading the null
    // pointer.
    EXPECT_EQ(QoHashWords(-3, nullptr), 5381u);
}

}  // namespace
