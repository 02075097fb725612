#include "dovidaz/Effects/DynamicLightEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DynamicLightEditorTest : public ::testing::Test {
protected:
    static constexpr uintptr_t kTables = 0x20000;

    void SetUp() override {
        tables.assign(kTables, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
        ASSERT_TRUE(g_edClassRegistry.Init(&cursor, cursor + kTables, kEdClassCapacity,
                                           kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                           kEdLayerCapacity));
    }
    void TearDown() override {
        editor->ResetForTests();
        editor->classInfo = nullptr;
        EdClassRegistryResetForTests();
    }
    QoDynamicLightEditor* editor = QoDynamicLightEditor::Instance();
    std::vector<uint8_t> tables;
};

TEST_F(DynamicLightEditorTest, TheClassRegistersOnceAndCreatesThroughTheRegistry) {
    EdClassInfo* c = editor->Register();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(editor->Register(), c);
    EXPECT_GE(g_edClassRegistry.FindClassIndex("DeferredLight"), 0);

    ObjectCreateArgs args{1, 9};
    auto* light = static_cast<DynamicLightObject*>(
        g_edClassRegistry.CreateObject(editor, nullptr, 0, 0, 4, nullptr, &args));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->sceneSlot, 9);
    EXPECT_EQ(light->enabled, 1);
    EXPECT_STREQ(light->name, "DeferredLight");
    QoDynamicLightEditor::SetName(light, "a name longer than the thirty-one characters kept");
    EXPECT_EQ(std::strlen(light->name), size_t(kDynamicLightNameChars - 1));
    EXPECT_EQ(editor->NextObject(nullptr, nullptr), light);
    EXPECT_EQ(editor->NextObject(light, nullptr), nullptr);
    int32_t stray = 0;
    EXPECT_EQ(editor->DeleteObject(&stray, 0, nullptr, nullptr), 0);
    EXPECT_EQ(editor->NextObject(&stray, nullptr), nullptr);
    EXPECT_EQ(editor->DeleteObject(light, 0, nullptr, nullptr), 1);
    EXPECT_EQ(editor->CountObjects(nullptr), 0);
}

}  // namespace
