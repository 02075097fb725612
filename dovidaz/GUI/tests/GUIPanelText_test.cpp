// Text and panel blocks of GUI files: their keys, the label lookup, the
// panel's keys in files before version 33, and their drawing.
#include "davade/qocore/qotexttable.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GUIRenderCallback.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GUIPanelTextTest = gui_test::GUITest;

TEST_F(GUIPanelTextTest, TextAndPanelBlocksReadTheirKeys) {
    // The version argument, 44.0, is high enough for the render target keys to count, and the last
    // argument supplies the bitmap block that the panel's Bitmap key names.
    WriteProject("gui/objects.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin text\nName Words\nText \"Two words\"\nSmartTextMaxLines 3\n"
                 "SmartTextMaxWidth 0.75\nend\n"
                 "begin panel\nName Band\ntopLeftUV 0.25 0.5\nbottomRightUV 0.75 1\n"
                 "IndividualCornerColours 1\nTopRightColour 255 1 2 3\nBitmap Logo\n"
                 "UseRenderToTexture 1\nRenderToTextureViewport 4\nUseAlphaMask 1\nend\n"
                 "begin panel\nName Plain\nend\n"
                 "end\nend\n",
                 "44.0", "begin bitmap\nName Logo\nFullPath gui\\logo.tex\nend\n");
    // A failed ASSERT ends the test here, so the lookups below never run on a project that did not
    // load.
    ASSERT_NE(gui->LoadPageCollections("gui\\objects.gix", 0, nullptr), nullptr);
    auto* words = GUI_AsText(gui->FindDrawObject("Words"));
    ASSERT_NE(words, nullptr);
    // Not in the tables: the label itself shows.
    EXPECT_STREQ(words->GetText(), "Two words");
    EXPECT_EQ(words->maxLines, 3);
    EXPECT_FLOAT_EQ(words->maxWidth, 0.75f);
    auto* band = dynamic_cast<GUIPanel*>(gui->FindDrawObject("Band"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->IsType(kGUITypePanel));
    EXPECT_FLOAT_EQ(band->topLeftUV.x, 0.25f);
    EXPECT_FLOAT_EQ(band->bottomRightUV.y, 1.0f);
    EXPECT_EQ(band->individualCornerColours, 1);
    // The file gives alpha, red, green, blue, but the stored value has alpha in its top byte and
    // red in its lowest: 255 1 2 3 becomes 0xFF030201. Corner 1 is the top right; corner 0 has no
    // key and stays opaque white.
    EXPECT_EQ(band->cornerColours[1], 0xFF030201u);
    EXPECT_EQ(band->cornerColours[0], 0xFFFFFFFFu);
    ASSERT_NE(band->bitmap, nullptr);
    EXPECT_STREQ(band->bitmap->name.CStr(), "Logo");
    // Band is the only holder so far. The copy made at the end of the test shares the bitmap by
    // pointer instead of duplicating it, and so must raise this count to 2.
    EXPECT_EQ(band->bitmap->useCount, 1);
    EXPECT_EQ(band->bitmap->texture, 0);  // its file is missing
    EXPECT_EQ(band->useRenderToTexture, 1);
    EXPECT_EQ(band->viewport, 4);
    EXPECT_EQ(band->useAlphaMask, 1);
    auto* plain = dynamic_cast<GUIPanel*>(gui->FindDrawObject("Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->scale[0], 0.1f);  // a panel's own default
    // A copy keeps the panel's fields.
    GUIPanel copy(*band);
    EXPECT_EQ(copy.viewport, 4);
    EXPECT_EQ(copy.bitmap, band->bitmap);
    EXPECT_EQ(band->bitmap->useCount, 2);
}

TEST_F(GUIPanelTextTest, KeyframeChannelsNineToTwelveMoveTheTextureRectangle) {
    std::string lists;
    // Each channel gets a value of its own, 0.1 for channel 9 up to 0.4 for channel 12, so that
    // two swapped channels cannot go unnoticed.
    for (int channel = 9; channel <= 12; ++channel)
        lists += "begin KeyframeList\nType " + std::to_string(channel) +
                 "\nbegin Keyframes\nbegin SingleKeyframe\nFrame 10\nFrameValue 0." +
                 std::to_string(channel - 8) + "\nTransitionType Snap\nend\nend\nend\n";
    WriteProject("gui/uv.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin panel\nName Moving\nbegin SingleKeyframes\n" +
                     lists + "end\nend\nend\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\uv.gix", 0, nullptr), nullptr);
    auto* moving = dynamic_cast<GUIPanel*>(gui->FindDrawObject("Moving"));
    ASSERT_NE(moving, nullptr);
    // Time 10 is the frame of the Snap keys. The time has to be set before UpdateKeyframes, which
    // writes the channel values into the rectangle.
    moving->SetTime(10.0f);
    moving->UpdateKeyframes();
    EXPECT_FLOAT_EQ(moving->topLeftUV.x, 0.1f);
    EXPECT_FLOAT_EQ(moving->topLeftUV.y, 0.2f);
    EXPECT_FLOAT_EQ(moving->bottomRightUV.x, 0.3f);
    EXPECT_FLOAT_EQ(moving->bottomRightUV.y, 0.4f);
    // A copy's channels drive its own rectangle.
    GUIPanel copy(*moving);
    // The copy starts out with the 0.1 it took from the original, so that value is overwritten
    // first. If its channels still pointed at the original panel, the copy would keep 0.9 after
    // the update.
    copy.topLeftUV = {0.9f, 0.9f};
    copy.SetTime(10.0f);
    copy.UpdateKeyframes();
    EXPECT_FLOAT_EQ(copy.topLeftUV.x, 0.1f);
    EXPECT_FLOAT_EQ(moving->topLeftUV.x, 0.1f);
}

TEST_F(GUIPanelTextTest, RenderTextureSlotsHoldTwelveMaterials) {
    // An invented address that only serves as a value to compare. The test relies on the slots
    // storing the pointer without reading through it.
    auto* material = reinterpret_cast<QoMaterial*>(uintptr_t(64));
    gui->skipFrames = 0;
    // Slots run from 0 to 11, so this is the last valid one. Filling it also raises skipFrames
    // from the 0 set above to 6.
    GUI_SetRenderTextureSlot(11, material);
    EXPECT_EQ(GUI_GetRenderTextureSlot(11), material);
    EXPECT_EQ(gui->skipFrames, 6);
    GUI_SetRenderTextureSlot(12, material);  // outside: nothing
    EXPECT_EQ(GUI_GetRenderTextureSlot(12), nullptr);
    EXPECT_EQ(GUI_GetRenderTextureSlot(-1), nullptr);
    // The slots outlive the fixture's objects, so the invented pointer must be cleared before
    // other tests run.
    GUIRenderTextureSlotsResetForTests();
    EXPECT_EQ(GUI_GetRenderTextureSlot(11), nullptr);
}

TEST_F(GUIPanelTextTest, OldPanelsReadNoRenderTargetKeys) {
    // Version 32.0 lies just below the limit of 33. The two render target keys are then passed
    // over and keep their zero defaults, while Bitmap, which stands before them in the same block,
    // is still read.
    WriteProject("gui/old.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin panel\nName Old\nBitmap Logo\nUseRenderToTexture 1\n"
                 "RenderToTextureViewport 4\nend\n"
                 "end\nend\n",
                 "32.0", "begin bitmap\nName Logo\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\old.gix", 0, nullptr), nullptr);
    auto* old = dynamic_cast<GUIPanel*>(gui->FindDrawObject("Old"));
    ASSERT_NE(old, nullptr);
    ASSERT_NE(old->bitmap, nullptr);
    EXPECT_STREQ(old->bitmap->name.CStr(), "Logo");
    EXPECT_EQ(old->useRenderToTexture, 0);
    EXPECT_EQ(old->viewport, 0);
}

TEST_F(GUIPanelTextTest, AClipperReadsItsBandButNoTransform) {
    WriteProject("gui/clip.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin DrawObjectClipper\nName Band\nMinY -0.5\nMaxY 0.25\n"
                 "Position 1 9 9 9\nbegin objects\nbegin group\nName Child\nend\nend\nend\n"
                 "end\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\clip.gix", 0, nullptr), nullptr);
    auto* band = dynamic_cast<GUIDrawObjectClipper*>(gui->FindDrawObject("Band"));
    ASSERT_NE(band, nullptr);
    EXPECT_FLOAT_EQ(band->minY, -0.5f);
    EXPECT_FLOAT_EQ(band->maxY, 0.25f);
    // The file's vectors start with w, so this key would have put 9 into x, y and z. That Child is
    // found below shows that the ignored line does not stop the rest of the block from being read.
    EXPECT_FLOAT_EQ(band->position[0], 0.0f) << "no Position key";
    EXPECT_NE(gui->FindDrawObject("Child"), nullptr);
}

// The callback is a plain function pointer and cannot hold state, so it leaves its result here. A
// test must set it to 0 before drawing.
int GUIPanelTextSeen = 0;
int GUIPanelTextCallback(GUIObject*, int32_t eventId, EventData* data) {
    const auto* render = dynamic_cast<EventRenderCallbackData*>(data);
    // The alpha is noted only if the event id, the payload's type and its world matrix are all as
    // expected; otherwise the variable keeps its 0 and the test fails. A null payload also ends up
    // here as a null cast result.
    if (eventId == kGUIEventRenderCallback && render && render->world)
        GUIPanelTextSeen = int(render->colour >> 24);
    return 1;
}

TEST_F(GUIPanelTextTest, ARenderCallbackIsCalledWhenItsObjectDraws) {
    // Registration has to come before the load, because the name in the file has already become a
    // function pointer by the time loading returns.
    gui->callbacks.Register("DrawMine", GUIPanelTextCallback);
    WriteProject("gui/hook.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin RenderCallback\nName Hook\nRenderCallback DrawMine\nColour 77 1 2 3\nend\n"
                 "end\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\hook.gix", 0, nullptr), nullptr);
    auto* hook = dynamic_cast<GUIRenderCallback*>(gui->FindDrawObject("Hook"));
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->callback.function, GUIPanelTextCallback);
    GUIPanelTextSeen = 0;
    QoMtx identity = {};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    // The parent colour is opaque white, so the object's own alpha of 77 reaches the callback
    // unchanged.
    hook->Draw(&identity, 0xFFFFFFFFu);
    EXPECT_EQ(GUIPanelTextSeen, 77);
    GUIRenderCallback copy(*hook);
    EXPECT_EQ(copy.callback.function, GUIPanelTextCallback);
}

TEST_F(GUIPanelTextTest, ALanguageChangeLooksTheLabelsUpAgain) {
    WriteProject("gui/label.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin text\nName Greeting\nText HELLO\nend\n"
                 "end\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\label.gix", 0, nullptr), nullptr);
    auto* greeting = GUI_AsText(gui->FindDrawObject("Greeting"));
    ASSERT_NE(greeting, nullptr);
    EXPECT_STREQ(greeting->GetText(), "HELLO");
    // The tables now hold the label (as 8-bit texts): the fix-up finds it.
    QoTextResetForTests();
    QoTextSetWide(0);
    QoTextTable* table = QoTextGetTable(0);
    // The table keeps pointers to this entry instead of a copy, hence the static storage. The
    // reset at the end of the test drops those pointers again.
    static QoTextEntry entry = {"HELLO", nullptr, nullptr, "Bonjour", nullptr, 0};
    entry.hash = QoTextLabelHash("HELLO");
    table->entries = &entry;
    table->count = 1;
    // An entry has to hang in the bucket of its own label, and its hash must be filled in as well,
    // for the lookup by label to reach it.
    table->buckets[QoTextBucket("HELLO")] = &entry;
    gui->FixUpStringTableText();
    EXPECT_STREQ(greeting->GetText(), "Bonjour");
    QoTextResetForTests();
}

}  // namespace
