// GUI menus: entry objects laid out from a GUI file, moves over grids and
// circles, unselectable entries, two pads on one entry, entry values and
// their shared record, select with next pages and sounds, dynamic entries.
#include "dovidaz/GUI/GUIMenu.h"

#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using GUIMenuTest = gui_test::GUITest;

// A menu of `count` entry records on a page, each copying the template clip
// "Tpl" (its selection clip "MenuEntry", 10 frames, and a "Text"), built as
// "abouttoplay" builds it and holding the input focus.
struct GUIMenuRig {
    // Makes the records only; the entry objects do not exist until Build. A test therefore sets
    // values, flags and callbacks on the records and the menu between the two.
    GUIMenuRig(int32_t count, int32_t perLine,
               uint32_t flags = kGUIMenuHorizWrap | kGUIMenuPlayBackSound) {
        page = gui_test::AddPage(gui_test::AddCollection("Menus"), "MenuPage");
        GUIClip* tpl = gui_test::AddClip(page, "Tpl", 0.0f);
        gui_test::AddClip(tpl, "MenuEntry", 10.0f);
        gui_test::Add<GameGUI::GUIText>(tpl, "Text");
        menu = gui_test::Add<GUIMenu>(page, "Menu");
        menu->entriesPerLine = perLine;
        menu->menuFlags = flags;
        for (int32_t i = 0; i < count; ++i) {
            auto* record = gui_test::Named(new GUIMenuEntry, ("E" + std::to_string(i)).c_str());
            // The records all share one template; each entry object built from it is separate, so
            // their clips can run in different directions.
            record->instanced = tpl;
            menu->instances.InsertAfter(record, nullptr);
        }
    }
    // Reset selects the default entry and "abouttoplay" makes the entry objects, so GetEntryObject
    // has nothing to give before this. The menu gets the focus before it is told to play.
    void Build() {
        menu->HandleEvent(kGUIEventReset, nullptr);
        menu->HandleEvent(kGUIEventAboutToPlay, nullptr);
        GUI_SetInputFocus(menu);
        menu->HandleEvent(kGUIEventPlay, nullptr);
    }
    // Hands the event straight to the menu, with the pad it comes from. The input data lives only
    // for the length of the call.
    void Send(int32_t event, int32_t pad = 0) {
        EventInputData input(pad);
        menu->HandleEvent(event, &input);
    }
    // Null when the index has no entry object, or when the object holds no clip called
    // "MenuEntry"; the type is checked before the cast.
    GUIClip* Shown(int32_t index) const {
        GUIDrawObject* object = menu->GetEntryObject(index);
        GUIDrawObject* clip = object ? object->FindDescendant("MenuEntry") : nullptr;
        return clip && clip->IsClip() ? static_cast<GUIClip*>(clip) : nullptr;
    }
    // Shown selected: its selection clip runs forward to its finish.
    bool ShownSelected(int32_t index) const {
        GUIClip* clip = Shown(index);
        // 10 is the length the constructor gives the selection clip, so this holds for menus made
        // by this rig. A clip running backward counts as not selected.
        return clip && clip->IsForward() && clip->stopFrame == 10.0f;
    }

    // The rig does not delete these. GUIResetForTests frees them, and a rig must not be used after
    // that call.
    GUIPage* page = nullptr;
    GUIMenu* menu = nullptr;
};

TEST_F(GUIMenuTest, AFileMenuLaysItsEntriesOutFromTheDefaultEntry) {
    std::string records;
    for (int i = 0; i < 4; ++i)
        records += "begin MenuEntry\nName Entry" + std::to_string(i) + "\nClip Tpl\nString Label" +
                   std::to_string(i) + "\nend\n";
    // The file asks for 0 entries per line, which must not reach the grid arithmetic as a divisor:
    // it is read as 1.
    WriteProject("gui/menu.gix",
                 "begin page\nName MenuPage\nbegin objects\n"
                 "begin clip\nName Tpl\nbegin objects\n"
                 "begin clip\nName MenuEntry\nFinishFrame 10\nend\n"
                 "begin text\nName Text\nend\nend\nend\n"
                 "begin Menu\nName Menu\nDefaultEntry 2\nEntryOffset 1 0 0.03 0\n"
                 "NumEntriesPerLine 0\nbegin instances\n" +
                     records + "end\nend\nend\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\menu.gix", 0, nullptr), nullptr);
    GUIMenu* menu = GUIMenu::From(gui->FindDrawObject("Menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->entriesPerLine, 1) << "at least one entry per line";
    EXPECT_EQ(menu->defaultEntry, 2);
    ASSERT_EQ(menu->GetEntryCount(), 4);
    menu->HandleEvent(kGUIEventReset, nullptr);
    menu->HandleEvent(kGUIEventAboutToPlay, nullptr);
    ASSERT_EQ(menu->GetEntryObjectCount(), 4);
    // The default entry sits at the menu's own position and the others are offset from it: y is (2
    // - i) * 0.03, so entry 0 is at 0.06 and entry 3 at -0.03.
    const float wanted[4] = {0.06f, 0.03f, 0.0f, -0.03f};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        GUIDrawObject* object = menu->GetEntryObject(i);
        EXPECT_NEAR(object->position[1], wanted[i], 1e-6f);
        EXPECT_EQ(object->VisibilityOverride(), 1);
        EXPECT_STREQ(GUI_GetText(object->FindDescendant("Text")),
                     ("Label" + std::to_string(i)).c_str());
        // Each record points back at the object built for it.
        EXPECT_EQ(menu->GetEntry(i)->entryObject, object);
    }
    EXPECT_EQ(menu->GetSelection(0, true), 2) << "reset selects the default entry";
    // A rebuild replaces the entry objects.
    menu->HandleEvent(kGUIEventAboutToPlay, nullptr);
    // Still four and not eight: the second build does not add to the first.
    EXPECT_EQ(menu->GetEntryObjectCount(), 4);
}

TEST_F(GUIMenuTest, MovesFollowTheGridAndWrapOnlyWhenAsked) {
    // Six entries. With three per line the grid is 0 1 2 over 3 4 5: right from 2 wraps to 0, in
    // the same line, and down from 1 goes to 4. The wrap flag has no effect on up and down, which
    // stop at the first and last entries.
    const struct {
        int32_t perLine;
        uint32_t flags;
        int32_t start;
        int32_t event;
        int32_t selection;
        bool sound;
    } kCases[] = {
        {1, kGUIMenuHorizWrap, 0, kGUIEventInputUp, 0, false},  // the first entry: nothing
        {1, kGUIMenuHorizWrap, 0, kGUIEventInputDown, 1, true},
        {1, kGUIMenuHorizWrap, 5, kGUIEventInputDown, 5, false},  // the last entry
        {3, kGUIMenuHorizWrap, 2, kGUIEventInputRight, 0, true},  // to the line's start
        {3, 0, 2, kGUIEventInputRight, 2, false},                 // no wrap: stays
        {3, kGUIMenuHorizWrap, 3, kGUIEventInputLeft, 5, true},   // to the line's end
        {3, 0, 3, kGUIEventInputLeft, 3, false},
        {3, 0, 4, kGUIEventInputLeft, 3, true},
        {3, kGUIMenuHorizWrap, 4, kGUIEventInputUp, 1, true},
        {3, kGUIMenuHorizWrap, 1, kGUIEventInputDown, 4, true},
        {1, 0, 2, kGUIEventInputRight, 2, false},  // one entry per line: no side moves
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.perLine) + " " + std::to_string(c.start) + " " +
                     std::to_string(c.event));
        GUIMenuRig rig(6, c.perLine, c.flags);
        rig.Build();
        rig.menu->SelectEntry(c.start, 0, true);
        // Cleared after the starting entry is selected, so that the sound bit tested below can
        // come only from the event sent.
        g_guiMenu.queuedSounds = 0;
        rig.Send(c.event);
        EXPECT_EQ(rig.menu->GetSelection(0, true), c.selection);
        EXPECT_EQ((g_guiMenu.queuedSounds & kGUIMenuSoundMove) != 0, c.sound);
        // Exactly one entry may be shown selected, so the entry left behind must have been turned
        // back too.
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(rig.ShownSelected(i), i == c.selection) << i;
        // Frees this case's page and menu before the next rig makes others under the same names.
        GUIResetForTests();
    }
}

TEST_F(GUIMenuTest, UnselectableEntriesAreSkippedAndNoneLeavesTheSelection) {
    GUIMenuRig rig(5, 1);
    rig.Build();
    // The flag is on the entry object and not on the record, so it can be cleared only after
    // Build.
    rig.menu->GetEntryObject(1)->flags &= ~kGUIFlagSelectable;
    rig.Send(kGUIEventInputDown);
    EXPECT_EQ(rig.menu->GetSelection(0, true), 2);
    rig.Send(kGUIEventInputUp);
    EXPECT_EQ(rig.menu->GetSelection(0, true), 0);

    // Entry 0 is now the only one that can be selected. The move down finds no other and must come
    // back to it, with its clip running forward again.
    for (int32_t i = 1; i < 5; ++i)
        rig.menu->GetEntryObject(i)->flags &= ~kGUIFlagSelectable;
    rig.Send(kGUIEventInputDown);
    EXPECT_EQ(rig.menu->GetSelection(0, true), 0);
    EXPECT_TRUE(rig.ShownSelected(0)) << "the entry left is shown selected again";
}

TEST_F(GUIMenuTest, ARadialMenuPutsFourEntriesRoundItsCentreAndStepsByDirection) {
    GUIMenuRig rig(4, 1, kGUIMenuRadial | kGUIMenuHorizWrap);
    rig.menu->radialRadius = 1.0f;
    rig.Build();
    // Four entries are a quarter turn apart, going clockwise from the top at the radius of 1.
    const float wanted[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};  // top, right, bottom, left
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(rig.menu->GetEntryObject(i)->position[0], wanted[i][0], 1e-5f) << i;
        EXPECT_NEAR(rig.menu->GetEntryObject(i)->position[1], wanted[i][1], 1e-5f) << i;
    }
    // The direction is judged by where the entries lie, not by their order. From the bottom, entry
    // 2, both 1 and 3 lie higher and the next in order, 3, wins; left from 0 goes round to 3.
    const struct {
        int32_t start, event, selection;
    } kCases[] = {
        {0, kGUIEventInputRight, 1}, {0, kGUIEventInputLeft, 3}, {1, kGUIEventInputDown, 2},
        {2, kGUIEventInputUp, 3},  // the next entry lies higher: taken first
        {0, kGUIEventInputUp, 0},  // nothing lies above the top
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.event));
        rig.menu->SelectEntry(c.start, 0, true);
        rig.Send(c.event);
        EXPECT_EQ(rig.menu->GetSelection(0, true), c.selection);
    }
}

TEST_F(GUIMenuTest, TwoPadsOnOneEntryKeepItShownWhenOneMovesAway) {
    GUIMenuRig rig(3, 1, kGUIMenuMultiPlayer);
    rig.Build();
    // Pad 1 has to be marked active before its input counts. Both pads start on entry 0.
    g_guiMenu.activePads[1] = 1;
    EXPECT_TRUE(rig.ShownSelected(0));
    // Only pad 1 moves. Entry 0 must not be turned back while another pad's selection is still on
    // it, so two entries are shown selected afterwards.
    rig.Send(kGUIEventInputDown, 1);
    EXPECT_EQ(rig.menu->selections[0], 0);
    EXPECT_EQ(rig.menu->selections[1], 1);
    EXPECT_TRUE(rig.ShownSelected(0)) << "pad 0 is still there";
    EXPECT_TRUE(rig.ShownSelected(1));
    // An inactive pad's input is refused.
    EXPECT_FALSE([&] {
        EventInputData input(2);
        return rig.menu->HandleEvent(kGUIEventInputDown, &input);
    }());
    // The refused event left pad 2's selection where it started.
    EXPECT_EQ(rig.menu->selections[2], 0);
}

TEST_F(GUIMenuTest, EntryValuesStepWrapOrClampAndAreFormatted) {
    // An integer wraps over a span of maximum + 1: 9 + 1 = 10 comes back to 0, and 0 - 1 to 9.
    // Without wrap a step past an end stays there, as 1 + 0.25 stays 1. A null text marks a case
    // where only the range is checked, and its result is not used.
    const struct {
        int32_t kind;
        float minimum, maximum, step;
        bool wrap;
        float start;
        bool increase;
        float result;
        const char* text;
    } kCases[] = {
        {GUIMenuEntryData::kInt, 0, 9, 1, true, 9, true, 0, "V0"},
        {GUIMenuEntryData::kInt, 0, 9, 1, true, 0, false, 9, "V9"},
        {GUIMenuEntryData::kInt, 0, 9, 1, false, 9, true, 9, "V9"},
        {GUIMenuEntryData::kInt, 0, 9, 1, false, 0, false, 0, "V0"},
        {GUIMenuEntryData::kInt, 0, 9, 1, true, 1e9f, true, 5, nullptr},  // far out: brought back
        {GUIMenuEntryData::kFloat, 0, 1, 0.25f, false, 0.5f, true, 0.75f, "V0.75"},
        {GUIMenuEntryData::kFloat, 0, 1, 0.25f, false, 1, true, 1, "V1.00"},
        // A span (maximum + 1) of 0 or less cannot wrap: clamped, and the
        // step ends.
        {GUIMenuEntryData::kInt, -5, -1, 1, true, -1, true, -1, "V-1"},
        {GUIMenuEntryData::kFloat, -5, -2, 1, true, -5, false, -5, "V-5.00"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.increase ? " up" : " down"));
        int32_t i = int32_t(c.start);
        float f = c.start;
        // The data holds an untyped pointer, so the kind passed with it must match the variable:
        // the int for kInt, the float for kFloat.
        void* value = c.kind == GUIMenuEntryData::kInt ? static_cast<void*>(&i) : &f;
        GUIMenuEntryData data(value, c.minimum, c.maximum, c.step, c.kind, c.wrap);
        c.increase ? data.Increase() : data.Decrease();
        const float got = c.kind == GUIMenuEntryData::kInt ? float(i) : f;
        if (c.text) {
            EXPECT_EQ(got, c.result);
            InlineFixedString<32> text;
            // FormatValue adds to what the text already holds, so the "V" stays in front; floats
            // are written with two decimals.
            text.Set("V");
            data.FormatValue(&text);
            EXPECT_STREQ(text.CStr(), c.text);
        } else {
            EXPECT_GE(got, c.minimum);
            EXPECT_LE(got, c.maximum);
        }
    }
}

TEST_F(GUIMenuTest, AnEntryValueChangesWithTheMoveAndItsCopiesShareOneRecord) {
    // Taken before the rig exists, to be compared once everything made in the block is gone.
    const int64_t before = InUse();
    {
        GUIMenuRig rig(2, 1);
        int32_t volume = 8;
        GUIMenuEntry* record = rig.menu->GetEntry(0);
        record->SetString("Volume ");
        // With this flag left and right change the entry's value.
        record->entryFlags |= kGUIMenuEntryLeftRightDataChange;
        // The record takes over the new data object, which works on `volume` itself; the variable
        // must outlive the menu.
        record->SetEntryData(new GUIMenuEntryData(&volume, 0, 9, 1, GUIMenuEntryData::kInt, true));
        rig.Build();
        EXPECT_STREQ(GUI_GetText(rig.menu->GetEntryObject(0)->FindDescendant("Text")), "Volume 8");
        rig.Send(kGUIEventInputRight);
        rig.Send(kGUIEventInputRight);
        // 8 goes to 9 and then wraps to 0; the step left below wraps back to 9.
        EXPECT_EQ(volume, 0);
        EXPECT_STREQ(GUI_GetText(rig.menu->GetEntryObject(0)->FindDescendant("Text")), "Volume 0");
        rig.Send(kGUIEventInputLeft);
        EXPECT_EQ(volume, 9);

        // A copy of the menu copies its records: both hold the one value
        // record, released with the last of them.
        auto* copy = static_cast<GUIMenu*>(GUIParser::CloneObject(rig.menu));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->GetEntry(0), nullptr);
        EXPECT_EQ(copy->GetEntry(0)->entryData, record->entryData);
        EXPECT_EQ(record->entryData->uses, 2);
        delete copy;
        EXPECT_EQ(record->entryData->uses, 1);
        // Must come inside the block, while `volume` still exists, and before the memory count is
        // compared.
        GUIResetForTests();
    }
    EXPECT_EQ(InUse(), before);
}

TEST_F(GUIMenuTest, SelectOpensTheNextPageAndADisabledEntryOnlySounds) {
    GUIMenuRig rig(2, 1);
    GUIPage* next = gui_test::AddPage(gui_test::AddCollection("More"), "Next");
    rig.menu->GetEntry(0)->nextScreen.SetCStr("Next");
    rig.menu->GetEntry(1)->nextScreen.SetCStr("Next");
    // Entry 1 names the same next page as entry 0, so only the disabled flag can keep it from
    // opening.
    rig.menu->GetEntry(1)->entryFlags |= kGUIMenuEntryDisabled;
    rig.Build();
    // Layer 0 starts empty, so a page found there later was opened by the select.
    ASSERT_EQ(gui->engine.layers[0], nullptr);

    rig.menu->SelectEntry(1, 0, true);
    g_guiMenu.queuedSounds = 0;
    rig.Send(kGUIEventInputA);
    // Compared as a whole value: the select sound is queued and no other.
    EXPECT_EQ(g_guiMenu.queuedSounds, kGUIMenuSoundSelect);
    EXPECT_EQ(gui->engine.layers[0], nullptr) << "a disabled entry opens nothing";

    // A paused page takes the next page as its own next screen and plays on.
    rig.menu->SelectEntry(0, 0, true);
    // Build sent "play" to the menu only, so the page itself is not yet playing at this first
    // select.
    rig.Send(kGUIEventInputA);
    EXPECT_STREQ(rig.page->nextScreen.CStr(), "Next");
    EXPECT_EQ(rig.page->playState, kGUIClipPlaying);
    EXPECT_EQ(gui->engine.layers[0], nullptr);
    // A playing page opens it at once.
    rig.Send(kGUIEventInputA);
    EXPECT_EQ(gui->engine.layers[0], next);

    g_guiMenu.queuedSounds = 0;
    rig.Send(kGUIEventInputB);
    EXPECT_EQ(g_guiMenu.queuedSounds, kGUIMenuSoundBack);
    // Playing the sounds also empties the queue.
    GUI_PlayMenuSounds();
    EXPECT_EQ(g_guiMenu.queuedSounds, 0u);
}

// The count the callback reports; the test changes it while the menu is live.
int g_guiMenuTestCount = 3;
int GUIMenuTestCount(GUIObject*, int32_t, EventData*) { return g_guiMenuTestCount; }
// The menu asks for one entry at a time and takes the text from the event data. The data comes as
// the base type, so it is cast and checked, and an index outside the table leaves the text alone.
// The strings are literals, so the pointer handed back stays valid.
int GUIMenuTestEntry(GUIObject*, int32_t, EventData* data) {
    static const char* const kTexts[] = {"Zero", "One", "Two", "Three", "Four"};
    auto* entry = dynamic_cast<GUIMenuEntryEventData*>(data);
    if (entry && entry->entryIndex >= 0 && entry->entryIndex < 5)
        entry->text = kTexts[entry->entryIndex];
    return 1;
}

TEST_F(GUIMenuTest, ADynamicMenuAsksItsCallbacksAndFollowsTheirCountLive) {
    GUIMenuRig rig(1, 1, kGUIMenuDynamic | kGUIMenuDynamicLiveUpdate);
    EXPECT_EQ(rig.menu->GetEntryCount(), 1) << "no count function: one entry";
    // Both callbacks are set before Build, which asks them for the number of entries and their
    // texts.
    rig.menu->dynamicCountFunction.function = GUIMenuTestCount;
    rig.menu->dynamicEntryFunction.function = GUIMenuTestEntry;
    g_guiMenuTestCount = 3;
    rig.Build();
    ASSERT_EQ(rig.menu->GetEntryObjectCount(), 3);
    const char* const texts[] = {"Zero", "One", "Two"};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_STREQ(GUI_GetText(rig.menu->GetEntryObject(i)->FindDescendant("Text")), texts[i]);
    rig.Send(kGUIEventInputDown);
    rig.Send(kGUIEventInputDown);
    EXPECT_EQ(rig.menu->GetSelection(0, true), 2);

    g_guiMenuTestCount = 5;
    // No rebuild is asked for: the time event alone makes the menu ask for the count again and go
    // from three entries to five.
    rig.menu->HandleEvent(kGUIEventTime, nullptr);
    ASSERT_EQ(rig.menu->GetEntryObjectCount(), 5);
    EXPECT_STREQ(GUI_GetText(rig.menu->GetEntryObject(4)->FindDescendant("Text")), "Four");
    // The selection is on entry 2, which a count of 2 removes, so it must move to 1 and not be
    // left pointing past the end.
    g_guiMenuTestCount = 2;
    rig.menu->HandleEvent(kGUIEventTime, nullptr);
    ASSERT_EQ(rig.menu->GetEntryObjectCount(), 2);
    EXPECT_EQ(rig.menu->GetSelection(0, true), 1) << "the selection moves to the last left";
    EXPECT_STREQ(GUI_GetText(rig.menu->GetEntryObject(1)->FindDescendant("Text")), "One");
}

}  // namespace
