#include "dovidaz/GUI/GUIDrawInstance.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A copied draw instance is equal to its source in its draw-object state,
// stands outside any tree, and takes only the "CopyInstance" bit of the
// source's instance flags.
TEST(GUIDrawInstance, ACopyTakesTheDrawStateAndTheCopyInstanceBit) {
    GUIDrawObject* page = GUIDrawObject::Create("Page");
    auto* source = new GUIDrawInstance;
    source->GUIObject::flags = 0x3800;
    std::strcpy(source->name, "Coin");
    std::strcpy(source->callbackName, "OnCoin");
    source->SetText("x 3");
    source->visibility = 1;
    source->colour[3] = 128.0f;
    source->timeline.lastFrame = 40.0f;
    source->timeline.frame = 12.0f;
    source->parent = page;
    page->firstChild = source;
    source->instanceFlags = 0x6u | GUIDrawInstance::kCopyInstance;

    GUIDrawInstance copy(*source);
    EXPECT_EQ(copy.GUIObject::flags, 0x3800u);
    EXPECT_STREQ(copy.name, "Coin");
    EXPECT_STREQ(copy.callbackName, "OnCoin");
    EXPECT_STREQ(copy.text, "x 3");
    EXPECT_EQ(copy.visibility, 1u);
    EXPECT_EQ(copy.colour[3], 128.0f);
    EXPECT_EQ(copy.timeline.lastFrame, 40.0f);
    EXPECT_EQ(copy.timeline.frame, 12.0f);
    EXPECT_EQ(copy.parent, nullptr);
    EXPECT_EQ(copy.nextSibling, nullptr);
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
        EXPECT_STREQ(target.name, "Coin");
    }

    // A plain draw object as the source copies its state and leaves the
    // instance flags alone.
    GUIDrawInstance fromPlain;
    fromPlain.instanceFlags = 0x1u;
    fromPlain.CopyFrom(page);
    EXPECT_STREQ(fromPlain.name, "Page");
    EXPECT_EQ(fromPlain.instanceFlags, 0x1u);
    GUIDrawObject::Delete(page);
}

}  // namespace
