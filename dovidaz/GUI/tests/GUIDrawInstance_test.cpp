#include "dovidaz/GUI/GUIDrawInstance.h"

#include "dovidaz/GUI/GUIEventData.h"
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

// The instance fix-up binds each instance record to the clip of its name;
// when its page is about to play, a draw instance shows that clip: a copy of
// its own with "CopyInstance", else the clip itself, taken from where it
// was (so only one such instance shows a clip at a time).
TEST_F(GUIDrawInstanceTest, AboutToPlayTheBoundClipOrACopyBecomesItsChild) {
    PageCollection* pages = gui_test::AddCollection();
    GUIPage* library = gui_test::AddPage(pages, "Library");
    GUIClip* coin = gui_test::AddClip(library, "Coin", 10.0f);
    GUIPage* page = gui_test::AddPage(pages, "Shop");
    auto* copying = gui_test::Named(new GUIDrawInstance, "Copying");
    auto* moving = gui_test::Named(new GUIDrawInstance, "Moving");
    moving->instanceFlags = 0;
    auto* unbound = gui_test::Named(new GUIDrawInstance, "Unbound");
    for (GUIDrawInstance* d : {copying, moving, unbound})
        page->objects.InsertAfter(d, page->objects.Tail());
    copying->Instance()->clipName.Set("Coin");
    moving->Instance()->clipName.Set("coin");
    unbound->Instance()->clipName.Set("NoSuchClip");
    gui->FixUpInstances(nullptr);
    EXPECT_EQ(copying->Instance()->instanced, coin);
    EXPECT_EQ(moving->Instance()->instanced, coin);
    EXPECT_EQ(unbound->Instance()->instanced, nullptr);

    for (GUIDrawInstance* d : {copying, moving, unbound})
        EXPECT_TRUE(d->HandleEvent(kGUIEventAboutToPlay, nullptr));
    // The copy: a clip of its own, equal to the library's.
    auto* copied = dynamic_cast<GUIClip*>(copying->objects.Head());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, coin);
    EXPECT_STREQ(copied->name.CStr(), "Coin");
    // The move: the library's clip itself, gone from the library.
    EXPECT_EQ(moving->objects.Head(), coin);
    EXPECT_EQ(coin->owner, moving);
    EXPECT_FALSE(library->objects.Contains(coin));
    EXPECT_EQ(unbound->objects.Head(), nullptr);
    // Again: the copy is made anew, one child still; the moved clip stays.
    EXPECT_TRUE(copying->HandleEvent(kGUIEventAboutToPlay, nullptr));
    EXPECT_EQ(copying->objects.GetCount(), 1);
    EXPECT_TRUE(moving->HandleEvent(kGUIEventAboutToPlay, nullptr));
    EXPECT_EQ(moving->objects.Head(), coin);
    EXPECT_EQ(moving->objects.GetCount(), 1);
}

}  // namespace
