// GUI files: the draw-object keys, project files and their collections,
// versions, the library, unknown keywords, includes, rewinding and the
// pool's balance over load, unload and purge.
#include "dovidaz/GUI/GUIParser.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GUIParserTest = gui_test::GUITest;

std::vector<std::string> g_guiParserEvents;

// Notes "<object>:<event>".
int GUIParserRecord(GUIObject* object, int32_t event, EventData*) {
    g_guiParserEvents.push_back(std::string(object->name.CStr() ? object->name.CStr() : "") + ":" +
                                std::to_string(event));
    return 1;
}

TEST_F(GUIParserTest, ADrawObjectBlockReadsItsKeys) {
    gui->callbacks.Register("OnBox", GUIParserRecord);
    WriteProject("gui/keys.gix",
                 "begin page\nName Page\nbegin objects\n"
                 "begin group\n"
                 "Name Box\n"
                 "OnGUIEventFunc OnBox\n"
                 "HorizontalAlign Left\n"
                 "VerticalAlign Right\n"
                 "Visible 0.5\n"
                 "HorizontalAnchor Sides\n"
                 "Language 6\n"
                 "Platforms -1\n"
                 "MultiplyColByParent 1\n"
                 "Position 1 2 3 4\n"
                 "Rotation 1 0 90 0\n"
                 "Scale 1 2 3 4\n"
                 "Colour 128 10 20 30\n"
                 "RenderOrder 40\n"
                 "end\n"
                 "begin group\nName Late\nbegin objects\nend\nRenderOrder 3\nend\n"
                 "begin group\nName Odd\nHorizontalAlign Middle\nRenderOrder -7\nend\n"
                 "end\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\keys.gix", 0, nullptr), nullptr);
    GUIDrawObject* box = gui->FindDrawObject("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsType(kGUITypeGroup));
    EXPECT_EQ(box->eventFunction.function, GUIParserRecord);
    EXPECT_EQ(box->HorizontalAlign(), kGUIAlignLeft);
    EXPECT_EQ(box->VerticalAlign(), kGUIAlignRight);
    EXPECT_EQ(box->visible, 0.5f);
    EXPECT_EQ(box->HorizontalAnchor(), 0);
    EXPECT_EQ(box->localisation.languages, 6u);
    EXPECT_EQ(box->localisation.platforms, 0xFFFFFFFFu);
    EXPECT_NE(box->flags & kGUIFlagMultiplyColour, 0u);
    // Vectors are written w first.
    const float position[4] = {2, 3, 4, 1}, rotation[4] = {0, 90, 0, 1}, scale[4] = {2, 3, 4, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(box->position[i], position[i]) << i;
        EXPECT_EQ(box->rotation[i], rotation[i]) << i;
        EXPECT_EQ(box->scale[i], scale[i]) << i;
    }
    EXPECT_EQ(box->GetColour(), 0x801E140Au) << "alpha, red, green, blue";
    EXPECT_EQ(box->RenderOrderField(), 15) << "held to the 16 layers";
    EXPECT_EQ(box->VisibilityOverride(), -1) << "not a key";

    // A line after the first child block is not the block's; a name the
    // enumeration does not have keeps the default.
    EXPECT_EQ(gui->FindDrawObject("Late")->RenderOrderField(), -1);
    EXPECT_EQ(gui->FindDrawObject("Odd")->HorizontalAlign(), kGUIAlignCentre);
    EXPECT_EQ(gui->FindDrawObject("Odd")->RenderOrderField(), -1);
}

// Collections join the loaded list in file order and the last one is the
// answer; a file outside versions 11.0 to 44.0 (or none at all) adds
// nothing and keeps nothing of what it made.
TEST_F(GUIParserTest, ProjectFilesLoadTheirCollectionsWithinTheVersions) {
    Write("gui/two.gix",
          "FileVersion 44.0\nbegin gui\nbegin PageCollections\n"
          "begin collection\nName First\nbegin Pages\nbegin page\nName P1\nend\nend\nend\n"
          "begin collection\nName Second\nbegin Pages\nbegin page\nName P2\nend\n"
          "begin page\nName P3\nend\nend\nend\n"
          "end\nend\n");
    PageCollection* second = gui->LoadPageCollections("GUI\\Two.gix", 0, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name.CStr(), "Second");
    ASSERT_EQ(gui->collections.Count(), 2);
    EXPECT_STREQ(gui->collections.Head()->name.CStr(), "First");
    EXPECT_EQ(gui->collections.Tail(), second);
    EXPECT_EQ(second->pages.Count(), 2);
    EXPECT_EQ(gui->FindPage("P3")->owner, second);
    EXPECT_EQ(GUI_QueuedAssetCount(), 0);  // the file's queue was loaded and given back

    const int64_t before = InUse();
    const struct {
        const char* version;
        bool loads;
    } kVersions[] = {{"44.0", true}, {"44.5", false}, {"10.9", false}, {"11.0", true}};
    for (const auto& c : kVersions) {
        WriteProject("gui/version.gix",
                     "begin page\nName V\nbegin objects\nbegin group\nend\nend\nend\n", c.version);
        const int32_t loaded = gui->collections.Count();
        PageCollection* result = gui->LoadPageCollections("gui\\version.gix", 0, nullptr);
        EXPECT_EQ(result != nullptr, c.loads) << c.version;
        EXPECT_EQ(gui->collections.Count(), loaded + (c.loads ? 1 : 0)) << c.version;
        if (result) {
            gui->UnloadPageCollection(result);
            gui->PurgeDeletedCollections();
        }
        EXPECT_EQ(InUse(), before) << c.version;
    }
    EXPECT_EQ(gui->LoadPageCollections("gui\\missing.gix", 0, nullptr), nullptr);
    EXPECT_EQ(gui->LoadPageCollections(nullptr, 0, nullptr), nullptr);
}

// Keywords of classes the GUI does not read yet are named groups: their
// blocks are read, and the objects made inside them are deleted with the
// tree. Objects a list does not take (a collection or the project
// properties among draw objects) are not linked there. After load, unload
// and purge the object pool is back where it was.
TEST_F(GUIParserTest, WhatNoListTakesGoesAndThePoolComesBack) {
    const int64_t before = InUse();
    WriteProject(
        "gui/odd.gix",
        "begin page\nName Page\nbegin objects\n"
        "begin MenuEntry\nName Words\nbegin objects\nbegin group\nName Inside\nend\nend\nend\n"
        "begin collection\nName Astray\nend\n"
        "begin ProjectProperties\nLibraryFile other.gil\nend\n"
        "begin group\nName Kept\nend\n"
        "end\n"
        "begin instances\nbegin group\nName NoInstance\nend\nend\n"
        "begin timeevents\nbegin timelinelabel\nName Label\nend\nend\n"
        "end\n");
    PageCollection* pages = gui->LoadPageCollections("gui\\odd.gix", 0, nullptr);
    ASSERT_NE(pages, nullptr);
    GUIPage* page = pages->FindPage("Page");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->objects.Count(), 1);
    EXPECT_STREQ(page->objects.Head()->name.CStr(), "Kept");
    EXPECT_EQ(page->instances.Count(), 0);
    ASSERT_EQ(page->timeEvents.Count(), 1) << "time events are read";
    EXPECT_STREQ(page->timeEvents.Head()->name.CStr(), "Label");
    EXPECT_EQ(gui->FindDrawObject("Inside"), nullptr);
    EXPECT_STREQ(gui->projectProperties.libraryFile.CStr(), "other.gil")
        << "the GUI thing's one record was read";
    EXPECT_EQ(gui->parser.root.children.Count(), 0) << "the tree is freed";
    gui->UnloadPageCollection(pages);
    EXPECT_EQ(gui->collections.Count(), 0);
    gui->Update(0, nullptr);  // purges
    EXPECT_EQ(gui->deletedCollections.Count(), 0);
    EXPECT_EQ(InUse(), before);
}

// Page files arrive through "#include", relative to the including file and
// never outside its folder tree.
TEST_F(GUIParserTest, IncludesStayBelowTheFilesFolder) {
    Write("gui/frontendPages/Title.GIP", "begin page\nName Title\nend\n");
    Write("gui/frontend.gix",
          "FileVersion 44.0\nbegin gui\nbegin PageCollections\nbegin collection\nName Front\n"
          "begin Pages\n#include frontendPages\\Title.GIP\nend\nend\nend\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\frontend.gix", 0, nullptr), nullptr);
    EXPECT_NE(gui->FindPage("Title"), nullptr);

    std::vector<std::string> warnings;
    static std::vector<std::string>* s_warnings = nullptr;
    s_warnings = &warnings;
    QoSetWarningHook([](const char* line) { s_warnings->push_back(line); });
    const int64_t before = InUse();
    for (const char* include :
         {"..\\outside.GIP", "frontendPages\\..\\..\\outside.GIP", "\\outside.GIP"}) {
        Write("outside.GIP", "begin page\nName Outside\nend\n");
        Write("gui/escape.gix",
              std::string("FileVersion 44.0\nbegin gui\nbegin PageCollections\nbegin collection\n"
                          "Name Escape\nbegin Pages\nbegin page\nName Before\nend\n#include ") +
                  include + "\nend\nend\nend\nend\n");
        EXPECT_EQ(gui->LoadPageCollections("gui\\escape.gix", 0, nullptr), nullptr) << include;
        EXPECT_EQ(gui->FindPage("Before"), nullptr) << include;
        EXPECT_EQ(InUse(), before) << include;
    }
    QoSetWarningHook(nullptr);
    EXPECT_EQ(warnings.size(), 3u);
}

// A page with contents records, on its node, the file they are kept in.
TEST_F(GUIParserTest, APageNamesItsContentsFile) {
    const struct {
        const char* file;
        const char* page;
        const char* expected;
    } kNames[] = {
        {"gui\\frontend.gix", "Title", "frontendPages\\Title.GIP"},
        {"a/b.c.gix", "P", "b.cPages\\P.GIP"},
        {"noextension", "X", "noextensionPages\\X.GIP"},
    };
    for (const auto& c : kNames) {
        DynamicString name;
        GUIPage_ContentFileName(c.file, c.page, &name);
        EXPECT_STREQ(name.CStr(), c.expected) << c.file;
    }
    WriteProject("gui/frontend.gix",
                 "begin page\nName Title\nbegin objects\nbegin group\nend\nend\nend\n");
    GUIParser parser;
    ASSERT_EQ(parser.LoadFile("gui\\frontend.gix"), kTreeParserLoaded);
    ParseNode* node = parser.root.FindBreadthFirst("page");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->text.CStr(), "frontendPages\\Title.GIP");
    parser.FreeParseTree();
    EXPECT_EQ(GUIParser::CurrentFile(), nullptr);
}

// After loading, every page has had "gotoframe" 0 (all pages first), then
// "init" and one "time", and is not playing.
TEST_F(GUIParserTest, LoadingRewindsEveryPage) {
    gui->callbacks.Register("Record", GUIParserRecord);
    WriteProject("gui/rewind.gix",
                 "begin page\nName A\nOnGUIEventFunc Record\nFinishFrame 20\n"
                 "begin objects\nbegin clip\nName A1\nOnGUIEventFunc Record\nend\nend\nend\n"
                 "begin page\nName B\nOnGUIEventFunc Record\nend\n");
    g_guiParserEvents.clear();
    ASSERT_NE(gui->LoadPageCollections("gui\\rewind.gix", 0, nullptr), nullptr);
    EXPECT_EQ(g_guiParserEvents, (std::vector<std::string>{"A:24", "A1:24", "B:24", "A:2", "A1:2",
                                                           "A:3", "A1:3", "B:2", "B:3"}));
    GUIPage* a = gui->FindPage("A");
    EXPECT_EQ(a->playState, kGUIClipPaused);
    EXPECT_EQ(a->Frame(), 0.0f);
    EXPECT_EQ(a->stopFrame, 20.0f);
    EXPECT_EQ(a->evaluatedTime, a->time) << "its keyframes were updated";
}

// The library file the project properties name holds pages every project
// can use; a project loaded with the library flag reloads it and binds the
// instances of every loaded collection.
TEST_F(GUIParserTest, TheLibraryLoadsFromTheProjectsLibraryFile) {
    EXPECT_EQ(gui->LoadLibrary(), -1) << "no library file";
    Write("Library.gil",
          "FileVersion 50.0\nbegin gui\nbegin LibraryPages\nbegin page\nName L1\nend\n"
          "begin page\nName L2\nend\nend\nend\n");
    WriteProject("gui/one.gix", "begin page\nName One\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\one.gix", 1, nullptr), nullptr);
    EXPECT_EQ(gui->library.pages.Count(), 2) << "no highest version for the library";
    EXPECT_EQ(gui->FindDrawObject("L2"), gui->library.pages.Tail());
    EXPECT_EQ(gui->FindPage("L2"), nullptr) << "pages are found in loaded collections only";

    // Another library file named by the properties of a later project.
    Write("gui/other.gil",
          "FileVersion 44.0\nbegin gui\nbegin LibraryPages\nbegin page\nName Other\nend\n"
          "end\nend\n");
    Write("gui/two.gix",
          "FileVersion 44.0\nbegin gui\nbegin ProjectProperties\nLibraryFile gui\\other.gil\n"
          "Dutch 0\nend\nbegin PageCollections\nbegin collection\nName Two\nend\nend\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\two.gix", 1, nullptr), nullptr);
    EXPECT_EQ(gui->library.pages.Count(), 1);
    EXPECT_EQ(gui->projectProperties.languages.FindSetting("Dutch")->enabled, 0);
    // A library file that does not read leaves an empty library.
    Write("gui/other.gil", "");
    EXPECT_EQ(gui->LoadLibrary(), kTreeParserTooOld);
    EXPECT_EQ(gui->library.pages.Count(), 0);
}

// The library file's name comes from a GUI file: as an include's, it may
// not leave the data folder nor name a device. A refused name leaves the
// library as it was.
TEST_F(GUIParserTest, AHostileLibraryFileNameIsRefused) {
    Write("gui/first.gil",
          "FileVersion 44.0\nbegin gui\nbegin LibraryPages\nbegin page\nName First\nend\n"
          "end\nend\n");
    Write("Library.gil",
          "FileVersion 44.0\nbegin gui\nbegin LibraryPages\nbegin page\nName Root1\nend\n"
          "begin page\nName Root2\nend\nend\nend\n");
    const auto project = [this](const std::string& library) {
        Write("gui/project.gix",
              "FileVersion 44.0\nbegin gui\nbegin ProjectProperties\n"
              "LibraryFile " +
                  library +
                  "\nend\nbegin PageCollections\nbegin collection\n"
                  "Name P\nend\nend\nend\n");
        return gui->LoadPageCollections("gui\\project.gix", 1, nullptr);
    };
    ASSERT_NE(project("gui\\first.gil"), nullptr);
    ASSERT_EQ(gui->library.pages.Count(), 1);

    std::vector<std::string> warnings;
    static std::vector<std::string>* s_warnings = nullptr;
    s_warnings = &warnings;
    QoSetWarningHook([](const char* line) { s_warnings->push_back(line); });
    const char* const kHostile[] = {"\\Library.gil",      "/Library.gil",    "gui\\..\\Library.gil",
                                    "gui/../Library.gil", "..\\Library.gil", "host:Library.gil"};
    for (const char* name : kHostile) {
        SCOPED_TRACE(name);
        warnings.clear();
        EXPECT_NE(project(name), nullptr) << "the project itself loads";
        EXPECT_EQ(gui->LoadLibrary(), -1);
        EXPECT_EQ(gui->library.pages.Count(), 1);
        EXPECT_NE(gui->FindDrawObject("First"), nullptr);
        EXPECT_EQ(warnings.size(), 2u) << "once for the project, once for the call";
    }
    QoSetWarningHook(nullptr);
    EXPECT_EQ(TreeParser_RefusedName("gui\\a..b\\..c.gil"), nullptr);
    EXPECT_EQ(TreeParser_RefusedName(nullptr), nullptr);
}

}  // namespace
