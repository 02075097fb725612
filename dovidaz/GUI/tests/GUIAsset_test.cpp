// GUI assets: the lists that keep each asset once, the load queue's limit,
// the fonts texts fall back to, deletion after four frames, the layer
// materials of bitmaps and the scenes' failures.
#include "dovidaz/GUI/GUIAsset.h"

#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using GUIAssetTest = gui_test::GUITest;

// The hook's lambda captures nothing, so it reaches the running test's vector through this
// pointer. It is set before the hook goes in and is null otherwise.
std::vector<std::string>* s_guiAssetWarnings = nullptr;

// `extra` is either empty or whole lines that each end in a newline. Without the last newline,
// "end" would join the property before it and the block would not be closed.
std::string GUIAssetBlock(const char* kind, const std::string& name, const std::string& extra) {
    return std::string("begin ") + kind + "\nName " + name + "\n" + extra + "end\n";
}

// The cases share one bitmap list, so the counts add up from row to row: Logo makes 1, the same
// name and path stay at 1, and a second path under the same name makes 2. The editor-only and
// other-platform blocks add nothing, and the last two rows make 3 and 4.
TEST_F(GUIAssetTest, BlocksOfEveryFileMakeEachAssetOnce) {
    // Each file is loaded in turn; the bitmaps the list holds afterwards.
    const struct {
        const char* block;
        int32_t bitmaps;
    } kCases[] = {
        {"begin bitmap\nName Logo\nFullPath gui\\logo.dds\nend\n", 1},
        {"begin bitmap\nName Logo\nFullPath gui\\logo.dds\nend\n", 1},  // the same asset
        {"begin bitmap\nName Logo\nFullPath gui\\other.dds\nend\n", 2},
        {"begin bitmap\nName Tool\nEditorOnly 1\nend\n", 2},
        {"begin bitmap\nName Elsewhere\nPlatforms 1\nend\n", 2},  // not on the PC
        {"begin bitmap\nName Nowhere\nLanguage 0\nend\n", 3},     // kept, never found
        {"begin bitmap\nName Kept\nForExport 0\nNoZComp 1\nDrawOnTop 1\nend\n", 4},
    };
    int32_t file = 0;
    for (const auto& c : kCases) {
        const std::string path = "gui/assets" + std::to_string(file) + ".gix";
        WriteProject(path, "begin page\nName P" + std::to_string(file) + "\nend\n", "44.0",
                     c.block);
        // The file is written with a forward slash but loaded with a backslash. The path holds a
        // single slash, so one replacement is enough: gui/assets0.gix becomes gui\assets0.gix.
        std::string name = path;
        name.replace(name.find('/'), 1, "\\");
        ASSERT_NE(gui->LoadPageCollections(name.c_str(), 0, nullptr), nullptr) << c.block;
        EXPECT_EQ(g_guiBitmaps->GetCount(), c.bitmaps) << c.block;
        ++file;
    }
    // Finding "Logo" as "LOGO" shows that names compare without case. Two bitmaps have this name,
    // and the one loaded first is returned.
    auto* logo = static_cast<GUIBitmap*>(g_guiBitmaps->FindByName("LOGO"));
    ASSERT_NE(logo, nullptr);
    EXPECT_STREQ(logo->fullPath.CStr(), "gui\\logo.dds");
    EXPECT_EQ(logo->texture, 0);  // no such file
    // A path tells the two Logos apart where the name cannot. The second is the next entry after
    // the first, so the list keeps the order of loading.
    EXPECT_EQ(g_guiBitmaps->FindByPath("gui\\other.dds"), logo->Next());
    auto* kept = static_cast<GUIBitmap*>(g_guiBitmaps->FindByName("Kept"));
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->HasFlag(kGUIAssetForExport));
    EXPECT_EQ(kept->noZComp, 1);
    EXPECT_EQ(kept->drawOnTop, 1);
    // This bitmap is counted in the list, yet a search by name passes over it because its language
    // mask of 0 admits no language.
    EXPECT_EQ(g_guiBitmaps->FindByName("Nowhere"), nullptr);
    // Nothing uses them once their pages go.
    GUI_CompactAssetLists();
    EXPECT_EQ(g_guiBitmaps->GetCount(), 0);
}

// With 130 bitmaps in one file, all 130 enter the list but only 128 enter the load queue. Those
// 128 fail because their files do not exist. The remaining two are refused with a single warning
// between them, so the test expects 128 failures and 1 refusal.
TEST_F(GUIAssetTest, OneFileQueuesAtMost128Assets) {
    std::string blocks;
    for (int i = 0; i < 130; ++i)
        blocks += GUIAssetBlock("bitmap", "B" + std::to_string(i),
                                "FullPath gui\\b" + std::to_string(i) + ".dds\n");
    WriteProject("gui/many.gix", "begin page\nName P\nend\n", "44.0", blocks);
    std::vector<std::string> warnings;
    s_guiAssetWarnings = &warnings;
    QoSetWarningHook([](const char* line) { s_guiAssetWarnings->push_back(line); });
    ASSERT_NE(gui->LoadPageCollections("gui\\many.gix", 0, nullptr), nullptr);
    // The hook comes off before the pointer is cleared, because a warning raised in between would
    // be written through null.
    QoSetWarningHook(nullptr);
    s_guiAssetWarnings = nullptr;
    EXPECT_EQ(g_guiBitmaps->GetCount(), 130);
    int32_t failed = 0, refused = 0;
    for (const std::string& w : warnings) {
        // Each comparison gives 0 or 1, so the sums count the lines that contain the phrase.
        failed += w.find("did not load") != std::string::npos;
        refused += w.find("more than 128") != std::string::npos;
    }
    EXPECT_EQ(failed, 128);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(GUI_QueuedAssetCount(), 0);
}

// Follows two texts through two deletions. "Uses" starts on Second and "Unknown" names a font that
// does not exist. Deleting Second moves Uses to First, whose use count goes from 1 to 2. Deleting
// First then moves both to Third, so Third ends with 2.
TEST_F(GUIAssetTest, TextsOfADeletedFontTakeTheDefaultElseTheFirstFont) {
    WriteProject("gui/fonts.gix",
                 "begin page\nName P\nbegin objects\n"
                 "begin text\nName Uses\nFont Second\nend\n"
                 "begin text\nName Unknown\nFont Missing\nend\n"
                 "end\nend\n",
                 "44.0",
                 GUIAssetBlock("font", "First", "") + GUIAssetBlock("font", "Second", "") +
                     GUIAssetBlock("font", "Third", ""));
    ASSERT_NE(gui->LoadPageCollections("gui\\fonts.gix", 0, nullptr), nullptr);
    auto* first = static_cast<GameGUI::GUIFont*>(g_guiFonts->FindByName("First"));
    auto* second = static_cast<GameGUI::GUIFont*>(g_guiFonts->FindByName("Second"));
    auto* third = static_cast<GameGUI::GUIFont*>(g_guiFonts->FindByName("Third"));
    ASSERT_TRUE(first && second && third);
    GameGUI::GUIText* uses = GUI_AsText(gui->FindDrawObject("Uses"));
    GameGUI::GUIText* unknown = GUI_AsText(gui->FindDrawObject("Unknown"));
    ASSERT_TRUE(uses && unknown);
    EXPECT_EQ(uses->font, second);
    EXPECT_EQ(unknown->font, first);  // no default font: the first of the list
    EXPECT_EQ(first->useCount, 1);
    // No default font: the first font of the list.
    second->Delete();
    EXPECT_EQ(uses->font, first);
    EXPECT_EQ(first->useCount, 2);
    EXPECT_EQ(g_guiFonts->GetCount(), 2);
    // With a default font, that one.
    g_guiDefaultFont = third;
    first->Delete();
    EXPECT_EQ(uses->font, third);
    EXPECT_EQ(unknown->font, third);
    EXPECT_EQ(third->useCount, 2);
    // Deleted in this frame, destroyed by the fourth update after it.
    ASSERT_EQ(g_guiDeletedAssets->GetCount(), 2);
    // Both fonts were deleted with no update in between, so they age together: updates 1 to 3
    // leave both on the list and update 4 removes both.
    for (int frame = 1; frame <= 4; ++frame) {
        GUI_UpdateDeletedAssets();
        EXPECT_EQ(g_guiDeletedAssets->GetCount(), frame < 4 ? 2 : 0) << frame;
    }
}

// Panel A gives no RenderOrder and so uses layer 0, while B and C share layer 3. The bitmap's use
// count is 3, one for each panel, but it needs just two materials, one for each layer in use.
TEST_F(GUIAssetTest, BitmapsHaveMaterialsOnlyForTheRenderOrdersTheirPanelsUse) {
    // The material system must be up before the refresh below can make materials, and it is shut
    // down at the end, after the GUI is gone.
    ASSERT_EQ(QoMtlInitEx(64), 1);
    WriteProject("gui/orders.gix",
                 "begin page\nName P\nbegin objects\n"
                 "begin panel\nName A\nBitmap Logo\nend\n"
                 "begin panel\nName B\nBitmap Logo\nRenderOrder 3\nend\n"
                 "begin panel\nName C\nBitmap Logo\nRenderOrder 3\nend\n"
                 "end\nend\n",
                 "44.0", GUIAssetBlock("bitmap", "Logo", ""));
    ASSERT_NE(gui->LoadPageCollections("gui\\orders.gix", 0, nullptr), nullptr);
    auto* logo = static_cast<GUIBitmap*>(g_guiBitmaps->FindByName("Logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->useCount, 3);
    for (QoMaterial* m : logo->layerMaterials)
        EXPECT_EQ(m, nullptr);  // no texture: nothing to draw with
    logo->texture = 7;          // a texture of its own (never loaded: released as a free slot)
    // Setting the texture by hand makes no materials, so the refresh has to be asked for.
    GUI_RefreshBitmapMaterials();
    for (int32_t layer = 0; layer < kGUIAssetLayers; ++layer) {
        EXPECT_EQ(logo->layerMaterials[layer] != nullptr, layer == 0 || layer == 3) << layer;
        // The per-layer counts read 0 after a refresh even for layers 0 and 3. The material
        // pointers, not these counts, show which layers are in use.
        EXPECT_EQ(logo->layerUses[layer], 0) << layer;
    }
    EXPECT_EQ(logo->layerMaterials[3]->textureHandle, 7);
    EXPECT_EQ(QoMtlDepthMode(logo->layerMaterials[3]), 1);  // compared with the depth
    // A deleted bitmap leaves its panels.
    auto* a = dynamic_cast<GUIPanel*>(gui->FindDrawObject("A"));
    ASSERT_NE(a, nullptr);
    // The materials refer to texture 7, so they are released before the handle is cleared. The
    // handle was only written in by the test, so it is zeroed before the bitmap is deleted.
    logo->ReleaseMaterials();
    logo->texture = 0;
    logo->Delete();
    EXPECT_EQ(a->bitmap, nullptr);
    EXPECT_EQ(logo->useCount, 0);
    // The GUI goes before the material system it draws with. Clearing the pointer keeps the
    // deleted object from being used or deleted again.
    delete gui;
    gui = nullptr;
    QoMtlShutdown();
}

// The Language value works as a mask with one bit for each language number: 32 is 1 << 5, and -33
// is every bit except that one. Language 5 therefore passes 32 and fails -33, while language 2
// does the reverse, which leaves exactly one "Title" for either.
TEST_F(GUIAssetTest, ALanguageSwitchGivesPanelsTheBitmapVariantOfTheLanguage) {
    // The language is global state, so it is kept here and put back at the end for the tests that
    // follow.
    const int32_t language = QoGetLanguage();
    QoSetLanguage(2);  // English
    WriteProject("gui/title.gix",
                 "begin page\nName P\nbegin objects\n"
                 "begin panel\nName Shows\nBitmap Title\nend\n"
                 "begin panel\nName FrenchOnly\nBitmap Bonjour\nend\n"
                 "end\nend\n",
                 "44.0",
                 GUIAssetBlock("bitmap", "Title", "FullPath fr.dds\nLanguage 32\n") +
                     GUIAssetBlock("bitmap", "Title", "FullPath en.dds\nLanguage -33\n") +
                     GUIAssetBlock("bitmap", "Bonjour", "FullPath bonjour.dds\nLanguage 32\n"));
    ASSERT_NE(gui->LoadPageCollections("gui\\title.gix", 0, nullptr), nullptr);
    auto* shows = dynamic_cast<GUIPanel*>(gui->FindDrawObject("Shows"));
    auto* frenchOnly = dynamic_cast<GUIPanel*>(gui->FindDrawObject("FrenchOnly"));
    ASSERT_TRUE(shows && frenchOnly);
    // Read in English: the English variant; no variant of "Bonjour" passes.
    GUIAsset* english = g_guiBitmaps->FindByPath("en.dds");
    EXPECT_EQ(shows->bitmap, english);
    // The panel holds null for now but is not cut off from its bitmap: the first switch to
    // language 5 below binds it.
    EXPECT_EQ(frenchOnly->bitmap, nullptr);
    // The rows go to language 5, back to 2 and to 5 again, so bitmaps must be both gained and
    // lost. The platform argument varies between 7 and 5, while the filter's platform has to stay
    // the PC in each row.
    const struct {
        int32_t language, platform;
        const char* titlePath;
        bool bonjour;
    } kSwitches[] = {{5, 7, "fr.dds", true}, {2, 5, "en.dds", false}, {5, 5, "fr.dds", true}};
    for (const auto& c : kSwitches) {
        gui->engine.SetLanguagePlatform(c.language, c.platform);
        EXPECT_EQ(QoGetLanguage(), c.language);
        EXPECT_EQ(g_guiFilter.platform, kGUIPlatformPc);
        ASSERT_NE(shows->bitmap, nullptr) << c.language;
        EXPECT_STREQ(shows->bitmap->fullPath.CStr(), c.titlePath) << c.language;
        EXPECT_EQ(frenchOnly->bitmap != nullptr, c.bonjour) << c.language;
    }
    gui->engine.SetLanguagePlatform(-1, 7);  // the language kept
    EXPECT_EQ(QoGetLanguage(), 5);
    // The panel now shows the French variant, so a switch must also give back the use of the
    // bitmap it replaces.
    EXPECT_EQ(english->useCount, 0);
    QoSetLanguage(language);
}

// The position in kExtensions is the platform number, so platform 2 gives "pnt" and platform 5
// gives "dds".
TEST(GUIAssetKinds, BitmapsNameTheirPlatformsExtension) {
    GUIBitmap bitmap;
    const char* kExtensions[] = {"tex", "tex", "pnt", "tex", "tex", "dds"};
    for (int32_t platform = 0; platform < 6; ++platform)
        EXPECT_STREQ(bitmap.GetFileExtension(platform), kExtensions[platform]) << platform;
    GUISceneGSC scene;
    EXPECT_STREQ(scene.GetFileExtension(5), "gsc");
    GUIAsset plain;
    EXPECT_TRUE(plain.Load("anything"));
}

TEST_F(GUIAssetTest, AFailedSceneRegistersNothingAndLevelScenesAttachByName) {
    bool created = false;
    auto* scene = static_cast<GUISceneGSC*>(g_guiScenes->FindOrCreate("Globe", "", &created));
    ASSERT_TRUE(created);
    // The name is set by hand because no file was read to supply it, and attaching a level's scene
    // searches by name.
    scene->name.SetCStr("Globe");
    EXPECT_FALSE(scene->Load("gui\\missing.gsc"));
    EXPECT_EQ(scene->editorSlot, -1);
    EXPECT_EQ(scene->scene, nullptr);
    // A made-up address that is only stored and compared. Nothing in this test may read through
    // it.
    auto* level = reinterpret_cast<QoScene*>(uintptr_t(256));
    GUI_AttachLevelScene("Nothing", level);
    EXPECT_EQ(scene->scene, nullptr);
    GUI_AttachLevelScene("globe", level);
    EXPECT_EQ(scene->scene, level);
    // Detaching goes by the scene pointer rather than by name, and null matches no attached scene.
    GUI_DetachLevelScene(nullptr);
    EXPECT_EQ(scene->scene, level);
    GUI_DetachLevelScene(level);
    EXPECT_EQ(scene->scene, nullptr);
    // An asset that goes leaves a level's scene to the level (the pointer
    // is not a scene: freeing it would fail).
    GUI_AttachLevelScene("Globe", level);
    EXPECT_FALSE(scene->ownsScene);
    GUI_CompactAssetLists();
    EXPECT_EQ(g_guiScenes->GetCount(), 0);
}

}  // namespace

namespace {

// The framework's file with its font "FONT" and the built-in glyphs as the
// font files: the font's layer fonts, the GUI's button-glyph fonts (when
// the button font is there) and the screen text's fonts.
// The device the glyph textures load onto.
struct GUIAssetDevice : devlayer_test::DevLayerTest {
    using DevLayerTest::MakeDevice;
    using DevLayerTest::ResetAll;
    // testing::Test leaves TestBody pure virtual. The empty body makes this a complete class,
    // although only its static helpers are called.
    void TestBody() override {}
};

TEST_F(GUIAssetTest, TheFrameworksFontBecomesTheScreenTextsFont) {
    GUIAssetDevice::ResetAll();
    GUIAssetDevice::MakeDevice(16, 16);
    ASSERT_EQ(QoMtlInitEx(64), 1);
    // The buffer offers 65536 bytes and is then cut to the size the builder returns. A result of 0
    // would leave it empty, which the assertion below catches.
    std::vector<uint8_t> image(1u << 16);
    image.resize(QoQFntBuiltinImage(image.data(), uint32_t(image.size())));
    ASSERT_FALSE(image.empty());
    // Built from iterators so that zero bytes inside the font image are kept.
    const std::string fnt(image.begin(), image.end());
    Write("framework-data/gui/Font/FONT.fnt", fnt);
    // The first pass writes the button font and the second removes it, so the second shows what a
    // load does without one.
    for (const bool buttons : {true, false}) {
        SCOPED_TRACE(buttons);
        if (buttons)
            Write("framework-data/gui/Font/buttons_PC.fnt", fnt);
        else
            std::filesystem::remove(folder + "/framework-data/gui/Font/buttons_PC.fnt");
        WriteProject(
            "framework-data/GUI/GameFramework.gix", "begin page\nName SystemPage\nend\n", "44.0",
            GUIAssetBlock("font", "FONT", "FullPath framework-data\\gui\\Font\\FONT.fnt\n"));
        // Taken before the load, since without a button font the load must leave the screen text's
        // button font as it was.
        QoQFnt* before = ApiText_GetButtonFont();
        ASSERT_NE(FrameworkGUI_Load(), nullptr);
        auto* font = static_cast<GameGUI::GUIFont*>(g_guiFonts->FindByName("FONT"));
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->baseFont, nullptr);
        EXPECT_STREQ(font->fullPath.CStr(), "framework-data\\gui\\Font\\FONT.fnt");
        for (int32_t layer = 0; layer < kGUIAssetLayers; ++layer) {
            EXPECT_NE(font->layerFonts[layer], nullptr) << layer;
            EXPECT_EQ(GUI_ButtonGlyphFont(layer) != nullptr, buttons) << layer;
        }
        EXPECT_EQ(ApiText_GetMainFont(), font->baseFont);
        EXPECT_EQ(font->useCount, 1);
        EXPECT_FLOAT_EQ(font->baseFont->letterSpacing, -4.0f);
        EXPECT_EQ(ApiText_GetButtonFont(), buttons ? GUI_BaseButtonFont() : before);
        // Each pass starts afresh: the old GUI goes first, then the GUI's and the screen text's
        // global state is reset, and a new GUI is made for the next pass.
        delete gui;
        GUIResetForTests();
        ApiTextResetForTests();
        gui = new GameGUIThing;
        gui->Init(&objects.pool);
    }
    // The last pass has also made a new GUI. It is deleted before the materials, textures and
    // device are taken down.
    delete gui;
    gui = nullptr;
    QoMtlShutdown();
    QoTexDDSResetForTests();
    GUIAssetDevice::ResetAll();
}

}  // namespace
