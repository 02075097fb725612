// The customiser's calls over a definition's material mappings and
// accessories, and the refresh of an instance.
#include "dovidaz/charsys/CharModelParts.h"

#include <gtest/gtest.h>

#include "davade/qocore/qostrhash.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"

namespace {

// Each test gets a fresh, empty definition, made after both pools are set up. TearDown goes the
// other way: the definition is deleted first, so its destructor runs before the settings and pools
// are reset.
class CharModelPartsTest : public CharSysPoolsTest<::testing::Test> {
protected:
    CharModelPartsTest() : CharSysPoolsTest("model part tests", "model part tests: framework") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x40000, 16));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x100000));
        def = new CharDef();
        ASSERT_NE(def, nullptr);
    }
    void TearDown() override {
        delete def;
        CharSysSettingsResetForTests();
        ResetCharSysAndFramework();
    }
    // Links the accessory in by hand. The name and its hash are set together so that a lookup by
    // either agrees; the name is a duplicate, so kind need not outlive the call.
    CharAttachment* AddAccessory(const char* kind, int32_t layer) {
        auto* a = new CharAttachment();
        a->owner = def;
        a->name = CharSysStrDup(kind);
        a->nameHash = uint32_t(QoStrHash(kind));
        a->layer = layer;
        def->attachments.AddTail(a);
        return a;
    }
    CharDef* def = nullptr;
};

TEST_F(CharModelPartsTest, MaterialsAreSetOnTheSlotsMappingAndASlotWithoutOneGetsOne) {
    EXPECT_EQ(CharModel_GetMaterial(def, 4), nullptr);
    CharModel_SetMaterial(def, 4, "chars\\wren\\head");
    EXPECT_STREQ(CharModel_GetMaterial(def, 4), "chars\\wren\\head");
    CharModel_SetMaterial(def, 4, "chars\\wren\\head2");  // the same mapping again
    EXPECT_STREQ(CharModel_GetMaterial(def, 4), "chars\\wren\\head2");
    // Two sets on slot 4 leave one mapping, so the second call changed the first mapping instead
    // of adding another.
    EXPECT_EQ(def->materialMappings.Count(), 1);

    // Slot 0 is never mapped; slots past the table and null models or names
    // change nothing.
    struct Case {
        CharDef* model;
        int32_t slot;
        const char* name;
    } ignored[] = {
        {def, 0, "x"}, {def, 16, "x"}, {def, -1, "x"}, {def, 5, nullptr}, {nullptr, 5, "x"}};
    // All five calls must be dropped without a trace: the count stays at the one mapping made for
    // slot 4.
    for (const Case& c : ignored)
        CharModel_SetMaterial(c.model, c.slot, c.name);
    EXPECT_EQ(def->materialMappings.Count(), 1);
    EXPECT_EQ(CharModel_GetMaterial(def, 16), nullptr);
    EXPECT_EQ(CharModel_GetMaterial(nullptr, 4), nullptr);
}

TEST_F(CharModelPartsTest, AccessoriesByKindAndTheirLayerBits) {
    CharAttachment* hat = AddAccessory("Hat", 3);
    AddAccessory("Face", -1);
    CharModel_SetAccessory(def, "Hat", "chars\\hats\\cap", "cap");
    EXPECT_STREQ(CharModel_GetAccessory(def, "Hat"), "chars\\hats\\cap");
    EXPECT_STREQ(hat->objectName, "cap");
    // Setting an unknown kind does not create the accessory, so the read below still gives null.
    CharModel_SetAccessory(def, "Hair", "chars\\hair\\bob", "bob");  // no such accessory
    EXPECT_EQ(CharModel_GetAccessory(def, "Hair"), nullptr);

    EXPECT_EQ(CharModel_AccessoryLayerBit(def, "Hat"), 1u << 3);
    EXPECT_EQ(CharModel_AccessoryLayerBit(def, "Face"), 0u);  // always shown
    EXPECT_EQ(CharModel_AccessoryLayerBit(def, "Hair"), 0u);
    // The word has 32 bits, so layer 40 would be shifted out of range; the expected answer is 0,
    // the same as for layer -1.
    hat->layer = 40;  // no bit of the word
    EXPECT_EQ(CharModel_AccessoryLayerBit(def, "Hat"), 0u);
}

TEST_F(CharModelPartsTest, RefreshGivesTheInstanceTheModelsWord) {
    CharInst inst;
    inst.definition = def;
    def->defaultLayers = 0x15;
    CharModel_Refresh(def, &inst);
    EXPECT_EQ(inst.layerMask, 0x15u);

    CharInst other;  // an instance of another model is left alone
    // Its definition is not set to def, so the mask must stay 2 and not become 0x15.
    other.layerMask = 2;
    CharModel_Refresh(def, &other);
    EXPECT_EQ(other.layerMask, 2u);
}

TEST_F(CharModelPartsTest, SlotNamesAreTheInstalledOnes) {
    // Starting at -1 shows that the call writes 0 itself when no names are installed.
    int32_t count = -1;
    EXPECT_EQ(CharModel_MaterialSlotNames(&count), nullptr);
    EXPECT_EQ(count, 0);
    static const char* const kNames[] = {"None", "Body"};
    CharSys_InstallSettings({30.0f, 0.2f, 0.2f, 0, nullptr, kNames, 2});
    // Compares pointers, not text: the installed table itself is handed back, so it has to outlive
    // the settings, which is why kNames is static.
    EXPECT_EQ(CharModel_MaterialSlotNames(&count), kNames);
    EXPECT_EQ(count, 2);
}

}  // namespace
