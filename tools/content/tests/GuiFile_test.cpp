// The "gui" block kind: its nested blocks, the "#include" lines it writes,
// its checks, and the GUI files of the data set read back by the GUI's own
// reader.
#include "tools/content/Content.h"

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/tests/gui_fixture.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string GuiFileText(const content::Files& files, const std::string& path) {
    const std::vector<uint8_t>& bytes = files.files.at(path);
    return std::string(bytes.begin(), bytes.end());
}

// Inside a gui block "begin" and "end" nest: the block ends at the "end"
// that closes it. The file starts with its version; "include" is written
// "#include"; lines keep their words, indented by their depth.
TEST(ContentGui, AGuiBlockWritesItsTextTree) {
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseText("d.txt",
                                   "begin gui gui/a.gix\n"
                                   "  begin gui\n"
                                   "    begin PageCollections   # a comment\n"
                                   "      begin collection\n"
                                   "        Name   Front\n"
                                   "        include  frontendPages\\Title.GIP\n"
                                   "      end\n"
                                   "    end\n"
                                   "  end\n"
                                   "end\n"
                                   "begin text after.txt\n"
                                   "  line\n"
                                   "end\n",
                                   &blocks, &error))
        << error.Text();
    ASSERT_EQ(blocks.size(), 2u);
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    EXPECT_EQ(GuiFileText(files, "gui/a.gix"),
              "FileVersion 44.0\n"
              "begin gui\n"
              "  begin PageCollections\n"
              "    begin collection\n"
              "      Name Front\n"
              "      #include frontendPages\\Title.GIP\n"
              "    end\n"
              "  end\n"
              "end\n");
    EXPECT_EQ(GuiFileText(files, "after.txt"), "line\n");
}

TEST(ContentGui, BadGuiBlocksGiveTheirLineAndReason) {
    const struct {
        const char* text;
        int32_t line;
        const char* reason;
    } kCases[] = {
        {"begin gui g.gix\n  begin gui\n  end\n  begin gui\n  end\nend\n", 4,
         "a second outermost block"},
        {"begin gui g.gix\n  Name Outside\nend\n", 2, "outside the gui file's blocks"},
        {"begin gui g.gix\n  begin\n  end\nend\n", 2, "takes one keyword"},
        {"begin gui g.gix\nend\n", 1, "a gui block without a block"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<content::Block> blocks;
        content::Error error;
        ASSERT_TRUE(content::ParseText("d.txt", c.text, &blocks, &error)) << error.Text();
        content::Files files;
        EXPECT_FALSE(content::BuildAll(blocks, &files, &error));
        EXPECT_EQ(error.at.line, c.line);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Text();
        EXPECT_TRUE(files.files.empty());
    }
    // A begin without its end runs into the description's end.
    std::vector<content::Block> blocks;
    content::Error error;
    EXPECT_FALSE(
        content::ParseText("d.txt", "begin gui g.gix\n  begin gui\nend\n", &blocks, &error));
    EXPECT_NE(error.reason.find("no \"end\""), std::string::npos) << error.Text();
}

// Every GUI file of the data set is read by the GUI's reader: project files
// load their collections with their pages and objects.
class ContentGuiData : public gui_test::GUITest {
protected:
    // The data set's GUI files built and written into the test's folder.
    void WriteDataSet(content::Files* files) {
        std::vector<content::Block> blocks;
        content::Error error;
        ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/gui.txt",
                                       &blocks, &error))
            << error.Text();
        ASSERT_TRUE(content::BuildAll(blocks, files, &error)) << error.Text();
        ASSERT_TRUE(content::WriteAll(*files, folder, &error)) << error.Text();
    }
};

TEST_F(ContentGuiData, TheGuiFilesLoadThroughTheGUIsReader) {
    content::Files files;
    ASSERT_NO_FATAL_FAILURE(WriteDataSet(&files));
    int32_t projects = 0;
    for (const auto& [path, bytes] : files.files) {
        SCOPED_TRACE(path);
        if (path.substr(path.size() - 4) != ".gix")
            continue;  // the textures the pages' bitmaps load
        std::string name = path;
        for (char& c : name)
            c = c == '/' ? '\\' : c;
        ASSERT_NE(gui->LoadPageCollections(name.c_str(), 0, nullptr), nullptr);
        ++projects;
    }
    EXPECT_EQ(projects, 4);

    GUIPage* boot = gui->FindPage("Boot");
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->layer, 0);
    EXPECT_EQ(boot->playMode, kGUIClipStopAtEnd);
    EXPECT_EQ(boot->finishFrame, 90.0f);
    EXPECT_STREQ(boot->nextScreen.CStr(), "<NOSCREEN>");

    const struct {
        const char* page;
        int32_t layer;
        std::vector<const char*> objects;
    } kFramework[] = {
        {"SystemPage", 16, {}},
        {"FadePage", 17, {"FadeToBlack"}},
        {"PopupMessage", 16, {"PopupText"}},
        {"BigMessage", 18, {"MessageText", "PressButtonText"}},
        {"OptionsMenu", 2, {"OptionsEntry", "VideoSettings", "EffectsSettings"}},
    };
    for (const auto& p : kFramework) {
        GUIPage* page = gui->FindPage(p.page);
        ASSERT_NE(page, nullptr) << p.page;
        EXPECT_EQ(page->layer, p.layer) << p.page;
        EXPECT_EQ(page->objects.Count(), int32_t(p.objects.size())) << p.page;
        for (const char* object : p.objects)
            EXPECT_NE(page->FindDescendant(object), nullptr) << object;
    }
    // The options menus list the settings their callbacks know by name; the
    // language page's menu is dynamic, its entries from the language list.
    const struct {
        const char* menu;
        const char* callback;
        int32_t entries;
    } kMenus[] = {
        {"VideoSettings", "OnGUIEventVideoMenu", 9},
        {"EffectsSettings", "OnGUIEventEffectsMenu", 8},
        {"LSMenu", "OnGUIEventLanguageSelectMenu", 1},
    };
    for (const auto& m : kMenus) {
        GUIMenu* menu = GUIMenu::From(gui->FindDrawObject(m.menu));
        ASSERT_NE(menu, nullptr) << m.menu;
        EXPECT_STREQ(menu->eventFunction.name.CStr(), m.callback);
        EXPECT_EQ(menu->instances.Count(), m.entries) << m.menu;
        ASSERT_NE(menu->GetEntry(0), nullptr);
        EXPECT_NE(menu->GetEntry(0)->ResolveClip(), nullptr) << m.menu;
    }
    EXPECT_NE(GUIMenu::From(gui->FindDrawObject("EffectsSettings"))->FindEntry("OptionsBlur"),
              nullptr);
    GUIMenu* languages = GUIMenu::From(gui->FindDrawObject("LSMenu"));
    EXPECT_TRUE(languages->IsDynamic());
    EXPECT_STREQ(languages->dynamicCountFunction.name.CStr(), "OnGUIEventGetLangMenuCount");
    EXPECT_STREQ(languages->dynamicEntryFunction.name.CStr(), "OnGUIEventGetLangMenuEntry");
    EXPECT_STREQ(gui->FindPage("LanguageSelect")->inputFocus.CStr(), "LSMenu");
    EXPECT_FALSE(gui->FindPage("SystemPage")->useBackgroundCol);
    GUIDrawObject* fade = gui->FindDrawObject("FadeToBlack");
    ASSERT_TRUE(fade->IsClip());
    EXPECT_EQ(static_cast<GUIClip*>(fade)->finishFrame, 60.0f);
    EXPECT_STREQ(fade->eventFunction.name.CStr(), "OnGUIEventFrameworkFade");
    // The fade's cover is keyed from clear to black; the big message stops
    // for its button.
    GUIDrawObject* cover = gui->FindDrawObject("FadeToBlackCover");
    ASSERT_NE(cover, nullptr);
    GUISingleKeyframeList* coverAlpha = cover->keyframes.FindByChannel(kGUIChannelColourA);
    ASSERT_NE(coverAlpha, nullptr);
    EXPECT_EQ(coverAlpha->target, &cover->colour[3]);
    EXPECT_EQ(coverAlpha->initialValue, 0.0f);
    GUIPage* message = gui->FindPage("BigMessage");
    ASSERT_EQ(message->timeEvents.Count(), 1);
    EXPECT_TRUE(message->timeEvents.Head()->typeName.entry);
    EXPECT_EQ(static_cast<GUISerialiseEvent*>(message->timeEvents.Head())->frame, 20.0f);
    // The framework's font is the GUI's default font; the legal page's mark
    // shows its bitmap, the texts take the default font.
    ASSERT_NE(g_guiDefaultFont, nullptr);
    EXPECT_STREQ(g_guiDefaultFont->name.CStr(), "FONT");
    auto* mark = dynamic_cast<GUIPanel*>(gui->FindDrawObject("LegalMark"));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(mark->bitmap, nullptr);
    EXPECT_STREQ(mark->bitmap->fullPath.CStr(), "gui\\legal_mark.dds");
    EXPECT_EQ(GUI_AsText(gui->FindDrawObject("LegalText"))->font, g_guiDefaultFont);
}

// The boot and legal pages play their frames at 60 a second, the legal
// text keyed in and out, then leave layer 0.
TEST_F(ContentGuiData, TheBootPagesPlayTheirFramesAndLeaveTheirLayer) {
    content::Files files;
    ASSERT_NO_FATAL_FAILURE(WriteDataSet(&files));
    const struct {
        const char* file;
        const char* page;
        int32_t frames;
    } kPages[] = {{"gui\\boot.gix", "Boot", 90}, {"gui\\legal.gix", "Legal", 120}};
    for (const auto& c : kPages) {
        SCOPED_TRACE(c.page);
        ASSERT_NE(gui->LoadPageCollections(c.file, 0, nullptr), nullptr);
        GUIPage* page = gui->FindPage(c.page);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->finishFrame, float(c.frames));
        GUIDrawObject* text = page->FindDescendant("LegalText");
        ASSERT_NE(gui->engine.ShowPage(c.page, 0, 0, kGUIResetAll, 0), nullptr);
        EXPECT_EQ(gui->engine.layers[0], page);
        EXPECT_EQ(page->playState, kGUIClipPlaying);
        gui->skipFrames = 0;
        ThingUpdateData data = {};
        data.frameTime = 1.0f / 60.0f;
        int32_t frames = 0;
        float peak = 0.0f;
        while (gui->engine.layers[0] == page && frames < 200) {
            gui->Update(0, &data);
            ++frames;
            if (!text)
                continue;
            peak = text->colour[3] > peak ? text->colour[3] : peak;
            if (frames == 15) {
                EXPECT_NEAR(text->colour[3], 127.5f, 1.0f) << "half way in";
            }
        }
        EXPECT_NEAR(frames, c.frames, 1);
        EXPECT_EQ(page->playState, kGUIClipFinished);
        EXPECT_EQ(gui->engine.layers[0], nullptr) << "<NOSCREEN> empties the layer";
        if (text) {
            EXPECT_EQ(text->colour[3] < 10.0f && peak == 255.0f, true) << "in, then out";
        }
    }
    EXPECT_NE(gui->FindPage("Legal")->FindDescendant("LegalText"), nullptr);
}

}  // namespace
