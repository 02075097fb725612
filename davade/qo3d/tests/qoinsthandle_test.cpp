#include "davade/qo3d/qoinsthandle.h"

#include "davade/qo3d/qoscene.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct SpecialHandles : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            instances[i] = QoSceneInstance{};
            instances[i].baseMatrix.m[3][0] = float(10 + i);
            instances[i].visibilityIndex = i;
        }
        scene.instanceInfo = nullptr;
        handle = QoHSpecial{&scene, nullptr, &instances[0]};
    }
    void TearDown() override { QoSpecialHandlesResetForTests(); }

    QoScene scene = {};
    QoSceneInstance instances[2];
    QoHSpecial handle;
};

TEST_F(SpecialHandles, MatricesFollowTheAnimationRecordWhenOneIsSet) {
    QoMtx animated = {};
    animated.m[3][0] = 5.0f;
    for (uintptr_t unset : {uintptr_t(0), ~uintptr_t(0)}) {
        instances[0].anim = reinterpret_cast<const QoMtx*>(unset);
        EXPECT_EQ(QoSpecialGetMtx(&handle), &instances[0].baseMatrix);
        EXPECT_EQ(QoSpecialGetAnim(&handle), nullptr);
        EXPECT_EQ(QoSpecialHasAnim(&handle), 0);
    }
    instances[0].anim = &animated;
    EXPECT_EQ(QoSpecialGetMtx(&handle), &animated);
    EXPECT_EQ(QoSpecialHasAnim(&handle), 1);

    QoMtx placed = {};
    placed.m[3][1] = 7.0f;
    QoSpecialSetMtx(&handle, &placed);
    EXPECT_EQ(QoSpecialGetPos(&handle)[1], 7.0f);
    EXPECT_EQ(instances[0].baseMatrix.m[3][1], 0.0f);  // the instance's own matrix only

    // Null handles and handles without an instance answer nothing.
    QoHSpecial empty = {&scene, nullptr, nullptr};
    EXPECT_EQ(QoSpecialExists(&empty), 0);
    EXPECT_EQ(QoSpecialGetMtx(&empty), nullptr);
    EXPECT_EQ(QoSpecialGetIndex(&empty), -1);
    EXPECT_EQ(QoSpecialSetVisible(nullptr, 1, 0), nullptr);
    EXPECT_EQ(QoSpecialIsSame(&empty, &empty), 0);
    EXPECT_EQ(QoSpecialIsSame(&handle, &handle), 1);
    QoSpecialNextInstance(&handle);
    EXPECT_EQ(QoSpecialGetIndex(&handle), 1);
    QoSpecialClear(&handle);
    EXPECT_EQ(handle.scene, nullptr);
}

TEST_F(SpecialHandles, VisibilityMirrorsTheSceneByteOnlyWhereTheSceneKeepsThem) {
    // No visibility bytes: only the flags change.
    EXPECT_EQ(QoSpecialSetVisible(&handle, 1, 1), &instances[0]);
    EXPECT_EQ(instances[0].flags, 0x202u | kQoInstanceFlag14);
    EXPECT_EQ(QoSpecialIsVisible(&handle), 1);
    QoSpecialSetVisible(&handle, 0, 0);
    EXPECT_EQ(instances[0].flags, 0u);

    uint8_t bytes[2] = {0x40, 0x41};
    QoSceneInstanceInfo info = {kQoSceneInfoVisibilityBytes, bytes, 2};
    scene.instanceInfo = &info;
    QoSpecialSetVisible(&handle, 1, 0);
    EXPECT_EQ(bytes[0], 0x41);
    handle.instance = &instances[1];
    QoSpecialSetVisible(&handle, 0, 0);
    EXPECT_EQ(bytes[1], 0x40);
    instances[1].visibilityIndex = 9;  // outside the array: no byte
    QoSpecialSetVisible(&handle, 1, 0);
    EXPECT_EQ(bytes[1], 0x40);
}

TEST_F(SpecialHandles, PositionsMarkMovesInScenesThatTrackThem) {
    QoSpecialSetPos(&handle, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(instances[0].moved, 0);
    EXPECT_EQ(QoSpecialGetPos(&handle)[2], 3.0f);
    QoSceneInstanceInfo info = {kQoSceneInfoTrackMoves, nullptr, 0};
    scene.instanceInfo = &info;
    QoSpecialSetPos(&handle, 4.0f, 5.0f, 6.0f);
    EXPECT_EQ(instances[0].moved, 1);
    EXPECT_EQ(instances[0].matrix.m[3][0], 4.0f);
}

TEST_F(SpecialHandles, LayerBytesAndFadedDraws) {
    EXPECT_EQ(QoSceneIsLayerVisible(3), 0);
    QoSceneSetLayerVisible(3, 2);
    EXPECT_EQ(QoSceneIsLayerVisible(3), 1);
    QoSceneSetLayerVisible(kQoSceneLayers, 1);  // outside: nothing
    EXPECT_EQ(QoSceneIsLayerVisible(kQoSceneLayers), 0);
    QoRndrDrawInstanceFaded(&handle, nullptr, 0.5f);
    EXPECT_EQ(QoFadedDraws.calls, 1);
    EXPECT_EQ(QoFadedDraws.handle.instance, &instances[0]);
    EXPECT_EQ(QoFadedDraws.fade, 0.5f);
}

}  // namespace
