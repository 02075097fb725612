#include "davade/qo3d/qovtxdecl.h"

#include <gtest/gtest.h>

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
        QoVtxDecl decl = {};
        decl.elements[7].type = static_cast<uint8_t>(c.type);
        EXPECT_EQ(QoVtxDeclSize(&decl), c.size) << "type " << c.type;
    }
}

TEST(QoVtxDecl, UnknownTypeDoesNotStopTheWalk) {
    QoVtxDecl decl = {};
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
    decl.elements[0] = {99, 3};
    decl.elements[2] = {99, 6};
    decl.elements[3] = {99, 12};  // a type of no size still takes the running offset
    decl.elements[5] = {99, 9};
    decl.elements[6] = {77, 0};  // empty: left alone
    QoVtxLayoutOffsets(&decl);
    EXPECT_EQ(decl.elements[0].usage, 0);
    EXPECT_EQ(decl.elements[2].usage, 12);
    EXPECT_EQ(decl.elements[3].usage, 20);
    EXPECT_EQ(decl.elements[5].usage, 20);
    EXPECT_EQ(decl.elements[6].usage, 77);
    EXPECT_EQ(decl.elements[1].usage, 0);
}

}  // namespace
