#include "davade/qo3d/qonamedinst.h"

#include "davade/qo3d/qoscene.h"

#include <gtest/gtest.h>

namespace {

TEST(SpecialFind, NamesAreFoundWithoutCaseFirstMatchFirst) {
    QoSceneSpecialEntry entries[4] = {
        {nullptr, "Door"}, {nullptr, nullptr}, {nullptr, "Lever\xe9"}, {nullptr, "door"}};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 4;
    QoHSpecial handle = {};
    EXPECT_EQ(QoSpecialFind(&scene, &handle, "DOOR"), 1);
    EXPECT_EQ(handle.scene, &scene);
    EXPECT_EQ(handle.entry, &entries[0]);
    EXPECT_EQ(handle.instance, nullptr);
    EXPECT_STREQ(QoSpecialGetName(&handle), "Door");
    EXPECT_EQ(QoSpecialFind(&scene, &handle, "LEVER\xc9"), 1);
    EXPECT_EQ(handle.entry, &entries[2]);

    // A failed lookup clears the handle.
    EXPECT_EQ(QoSpecialFind(&scene, &handle, "Gate"), 0);
    EXPECT_EQ(handle.scene, nullptr);
    EXPECT_EQ(handle.entry, nullptr);
    EXPECT_EQ(QoSpecialGetName(&handle), nullptr);
    handle.scene = &scene;
    EXPECT_EQ(QoSpecialFind(nullptr, &handle, "Door"), 0);
    EXPECT_EQ(handle.scene, nullptr);
    EXPECT_EQ(QoSpecialFind(&scene, &handle, nullptr), 0);
    scene.specialCount = 0;
    EXPECT_EQ(QoSpecialFind(&scene, &handle, "Door"), 0);
}

}  // namespace
