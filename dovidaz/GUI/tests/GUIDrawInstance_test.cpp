#include "dovidaz/GUI/GUIDrawInstance.h"

#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

namespace {

using GUIDrawInstanceTest = gui_test::GUITest;

// A copied draw instance is equal to its source in its draw-object state,
// stands outside any tree, and takes only the "CopyInstance" bit of the
// source's instance flags.
TEST_F(GUIDrawInstanceTest, ACopyTakesTheDrawStateAndTheCopyInstanceBit) {
    GUIGroup page;
    auto* source = gui_test::Named(new GUIDrawInstance, "Coin", "OnCoin");
    source->flags = 0x3800;
    source->SetVisibilityOverride(1);
    source->colour[3] = 128.0f;
    page.InsertAfter(source, nullptr);
    source->instanceFlags = 0x6u | GUIDrawInstance::kCopyInstance;

    GUIDrawInstance copy(*source);
    EXPECT_EQ(copy.flags, source->flags);
    EXPECT_STREQ(copy.name.CStr(), "Coin");
    EXPECT_STREQ(copy.eventFunction.name.CStr(), "OnCoin");
    EXPECT_TRUE(copy.IsType(kGUITypeDrawInstance));
    EXPECT_EQ(copy.VisibilityOverride(), 1);
    EXPECT_EQ(copy.colour[3], 128.0f);
    EXPECT_EQ(copy.owner, nullptr);
    EXPECT_EQ(copy.Next(), nullptr);
    EXPECT_TRUE(copy.CopiesInstance());
    EXPECT_EQ(copy.instanceFlags, GUIDrawInstance::kCopyInstance)
        << "other bits keep their default";

    // The copy operation on an existing instance sets or clears bit 0 only.
    const struct {
        uint32_t from, to, expected;
    } cases[] = {
        {0x1u, 0x4u, 0x5u},
        {0x6u, 0x5u, 0x4u},
        {0x0u, 0x0u, 0x0u},
    };
    for (const auto& c : cases) {
        source->instanceFlags = c.from;
        GUIDrawInstance target;
        target.instanceFlags = c.to;
        target.CopyFrom(source);
        EXPECT_EQ(target.instanceFlags, c.expected) << c.from << " onto " << c.to;
        EXPECT_STREQ(target.name.CStr(), "Coin");
    }

    // A plain draw object as the source copies its state and leaves the
    // instance flags alone.
    GUIDrawInstance fromPlain;
    fromPlain.instanceFlags = 0x1u;
    page.name.SetCStr("Page");
    fromPlain.CopyFrom(&page);
    EXPECT_STREQ(fromPlain.name.CStr(), "Page");
    EXPECT_EQ(fromPlain.instanceFlags, 0x1u);
}

}  // namespace
