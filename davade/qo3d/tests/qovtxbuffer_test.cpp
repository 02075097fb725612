#include "davade/qo3d/qovtxbuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(QoVtxBuffer, BuffersLiveInMemory) {
    QoVtxBuffer b;
    ASSERT_TRUE(QoVtxBufferInit(&b, 10, 12, kQoVtxBufferDynamic));
    EXPECT_EQ(b.system, 1);
    EXPECT_EQ(b.stride, 12);
    EXPECT_EQ(b.size, 120);
    auto* data = static_cast<uint8_t*>(QoRndrBufferLock(&b));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[119], 0);
    data[119] = 5;
    QoRndrBufferUnlock(&b);
    QoVtxBufferFree(&b);
    EXPECT_EQ(b.memory, nullptr);

    EXPECT_TRUE(QoVtxBufferInit(&b, 0, 12, 0));
    EXPECT_EQ(QoRndrBufferLock(&b), nullptr);
    EXPECT_FALSE(QoVtxBufferInit(&b, 0x10000000, 16, 0));  // 4 GiB
    EXPECT_FALSE(QoVtxBufferInit(&b, -1, 4, 0));
    EXPECT_EQ(b.memory, nullptr);
}

TEST(QoVtxBuffer, ConversionMovesEachElementToItsNewPlace) {
    QoVtxDecl file = {};
    file.elements[0] = {8, 2};   // 8 bytes at 8
    file.elements[1] = {0, 1};   // 4 bytes at 0
    file.elements[4] = {4, 7};   // 4 bytes at 4
    file.elements[7] = {0, 77};  // unknown: dropped
    QoVtxDecl engine;
    QoVtxLayoutToEngine(&file, &engine);
    EXPECT_EQ(engine.elements[0].usage, 0);
    EXPECT_EQ(engine.elements[1].usage, 8);
    EXPECT_EQ(engine.elements[4].usage, 12);
    EXPECT_EQ(engine.elements[7].type, 0);

    engine.elements[4].type = 9;  // another type in the same slot: zeros
    std::vector<uint8_t> in(32), out(32, 0xEE);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint8_t(i);
    QoVtxConvert(&engine, out.data(), &file, in.data(), 2);
    const std::vector<uint8_t> expected = {8,  9,  10, 11, 12, 13, 14, 15, 0,  1,  2,
                                           3,  0,  0,  0,  0,  24, 25, 26, 27, 28, 29,
                                           30, 31, 16, 17, 18, 19, 0,  0,  0,  0};
    EXPECT_EQ(out, expected);
}

}  // namespace
