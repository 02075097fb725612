/*
 * Drives the language page, the pending video settings, the GUI option menus and the text-menu
 * option pages through their entry points, then checks the state they leave. That state is mostly
 * global (settings record, device record, boot state, page stack), so the fixtures reset it around
 * each test, and a test sets its own values before it calls the code. LanguageSelect works on a
 * page file read from a fixture folder; Options works on a pending copy and a small table of
 * display modes; OptionPages adds frames of draw and update on top of Options. Requests for a new
 * device go to a recorder, so tests can count them and read their arguments.
 */
#include "dovidaz/Framework/FrameworkOptions.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopcoptions.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/tests/gui_fixture.h"
#include "platform/ui_headless.h"
#include "tools/testsupport/qo_test_paths.h"

#include <cmath>
#include <string>
#include <vector>

namespace framework_options_test {
namespace {

// A static menu counts its entry records: one per entry object.
void AddEntryRecords(GUIMenu* menu, int32_t count) {
    // The records are not linked here to the objects that gui_test::Add makes. The caller has to
    // keep the two numbers equal, as the language menu does with three entries and a count of 3.
    for (int32_t i = 0; i < count; ++i)
        menu->instances.InsertAfter(new GUIMenuEntry, nullptr);
}

using framework_test::FrameworkTest;
using framework_test::Log;
using framework_test::RecListener;
using OptionsNames = std::vector<std::string>;

// At namespace scope because the warning hook is a lambda without captures, which cannot reach a
// fixture member. SetUp empties it, so a test may check the exact count.
std::vector<std::string> g_optionsWarnings;
// One pair per requested creation: the device and the reposition argument. The recorder is a plain
// function, so the list cannot live in the fixture.
std::vector<std::pair<QoD3DDeviceManager*, int32_t>> g_optionsDeviceCreations;

// Tests make the menu first, then show the page, then send events to the menu or call its
// callbacks directly. What they check is split between the GUI (pages, callbacks),
// framework->languageSelect and the global language and boot state.
class LanguageSelect : public FrameworkTest {
protected:
    void SetUp() override {
        // Goes first, because the GUI below is given the framework's pool and the listeners are
        // added to the framework.
        FrameworkTest::SetUp();
        QoSettingsWordsResetForTests();
        FrameworkOptionsResetForTests();
        g_optionsWarnings.clear();
        QoSetWarningHook([](const char* line) { g_optionsWarnings.push_back(line); });
        QoFileResetForTests();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        UseFiles("langpage");
        gui = new GameGUIThing;
        gui->Init(&framework->pool);
        // The framework listens to its own events as well, so it takes part when the page
        // announces a choice; the recorder after it only logs.
        framework->AddEventListener(framework.get());
        framework->AddEventListener(&listener);
    }
    void TearDown() override {
        // Removed before the rest is taken down, so a warning raised during teardown no longer
        // reaches the list.
        QoSetWarningHook(nullptr);
        FrameworkOptionsResetForTests();
        // The GUI was initialised with the framework's pool, so it goes while the framework still
        // stands; the base TearDown is the last call.
        delete gui;
        GUIResetForTests();
        QoFileResetForTests();
        QoSettingsWordsResetForTests();
        FrameworkTest::TearDown();
    }

    // The data folder: a fixture folder ("langpage": the language page file
    // and a library; "otherpage": a page file without the page; anything
    // else: no files).
    static void UseFiles(const char* folder) {
        // Changes the root for later opens only; a page that is already loaded stays. The format
        // adds the closing slash, and snprintf cuts a path that is longer than the root buffer.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/%s/", QO_TEST_FIXTURES,
                      folder);
    }
    // The language menu as a GUI file will make it: "LSMenu" with three
    // entries, each with a "Text"; in a page of its own here, since GUI
    // files make no menus yet.
    static GUIMenu* MakeMenu() {
        // A test that reads startEntry has to call this before Show, because Show writes the
        // preselected entry into the menu it finds by name. Showing also works without the menu,
        // as the test with the endless list does.
        GUIPage* page = gui_test::AddPage(gui_test::AddCollection("Menus"), "Menus");
        auto* menu = gui_test::Add<GUIMenu>(page, "LSMenu");
        for (int i = 0; i < 3; ++i)
            gui_test::Add<GameGUI::GUIText>(gui_test::Add(menu, "Entry"), "Text");
        AddEntryRecords(menu, 3);
        return menu;
    }
    bool Show(const int32_t* list, int32_t current) {
        return FrameworkShowLanguageSelect(&framework->languageSelect, list, current);
    }
    // The menu takes the callback the page registered.
    bool ShowAndBind(const int32_t* list, int32_t current) {
        // The callback is looked up after Show, since Show is what registers it; an earlier lookup
        // would find nothing to bind. When no menu exists the binding is skipped and the result of
        // Show is still returned.
        const bool shown = Show(list, current);
        if (GUIMenu* menu = Menu())
            menu->eventFunction.function = gui->callbacks.Find("OnGUIEventLanguageSelectMenu");
        return shown;
    }
    // Looked up by name at each call instead of being kept, so no pointer to a menu outlives
    // GUIResetForTests.
    GUIMenu* Menu() const { return GUIMenu::From(gui->FindDrawObject("LSMenu")); }
    static int Entry(GUIObject* object, int32_t position) {
        // Asks as a menu would when it fills one of its lines: the position travels in the
        // payload, and the callback writes the language name into the "Text" below the object. The
        // answer is 1 for a position inside the list and 0 otherwise.
        GUIMenuEntryEventData data;
        data.entryIndex = position;
        return OnGUIEventGetLangMenuEntry(object, 0, &data);
    }

    GameGUIThing* gui = nullptr;
    RecListener listener{"listener", 1u << 14};
};

// The id 21 closes a list and is not counted, so {ENGLISH, FRENCH, 21} has 2 languages. When a
// language is listed twice the later position wins: FRENCH in {FRENCH, ENGLISH, FRENCH, 21} gives
// 2, not 0. A current language that is not listed, such as ITALIAN, falls back to entry 0.
TEST_F(LanguageSelect, TheLastPositionOfTheCurrentLanguageIsPreselected) {
    const struct {
        std::vector<int32_t> list;
        int32_t current;
        int32_t entry;
        int32_t count;
    } kCases[] = {
        {{ENGLISH, FRENCH, 21}, FRENCH, 1, 2},
        {{ENGLISH, FRENCH, 21}, ITALIAN, 0, 2},
        {{FRENCH, ENGLISH, FRENCH, 21}, FRENCH, 2, 3},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.entry);
        MakeMenu();
        ASSERT_TRUE(Show(c.list.data(), c.current));
        ASSERT_NE(Menu(), nullptr);
        EXPECT_EQ(Menu()->startEntry, c.entry);
        EXPECT_EQ(framework->languageSelect.count, c.count);
        // The page keeps the caller's pointer and makes no copy, so the list must live as long as
        // the page is shown. Here the case table does.
        EXPECT_EQ(framework->languageSelect.languages, c.list.data());
        EXPECT_EQ(OnGUIEventGetLangMenuCount(Menu(), 0, nullptr), c.count);
        GUIPage* shown = gui->engine.layers[0];
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->name.CStr(), "LanguageSelect");
        EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootLanguagePage);
        for (const char* name : {"OnGUIEventLanguageSelectMenu", "OnGUIEventGetLangMenuCount",
                                 "OnGUIEventGetLangMenuEntry"})
            EXPECT_NE(gui->callbacks.Find(name), nullptr) << name;
        // Loaded with the library.
        ASSERT_EQ(gui->library.pages.Count(), 1);
        EXPECT_STREQ(gui->library.pages.Head()->name.CStr(), "LibraryPage");
        // Each round makes another "LSMenu", and Menu() searches by name, so the menu of this
        // round has to be gone before the next one is built.
        GUIResetForTests();
    }
}

// "inputa" takes the language at the menu's first shown entry plus its
// cursor, closes the page, gives its file back and lets the boot go on.
TEST_F(LanguageSelect, SelectSetsTheLanguageAndAnnouncesIt) {
    MakeMenu();
    const int32_t list[] = {ENGLISH, FRENCH, GERMAN, 21};
    ASSERT_TRUE(ShowAndBind(list, ENGLISH));
    // Kept now because the choice sets languageSelect.pages to null, while the checks below still
    // have to recognise the collection.
    PageCollection* pages = framework->languageSelect.pages;
    ASSERT_NE(pages, nullptr);
    // Scroll 1 plus cursor 1 is position 2, which is GERMAN in the list. Leaving out the scroll
    // would pick FRENCH, so the test tells the two apart.
    Menu()->scroll = 1;
    Menu()->SetSelection(0, 1, false);
    EXPECT_TRUE(Menu()->HandleEvent(kGUIEventTime, nullptr));  // the menu's callback
    EXPECT_EQ(QoGetLanguage(), ENGLISH) << "only inputa chooses";
    // Sent to an entry, the event finds the entry's menu.
    EXPECT_EQ(OnGUIEventLanguageSelectMenu(Menu()->GetEntryObject(0), kGUIEventInputA, nullptr), 1);
    EXPECT_EQ(QoGetLanguage(), GERMAN);
    EXPECT_EQ(gui->engine.layers[0], nullptr);
    EXPECT_FALSE(gui->collections.Contains(pages));
    // Closing only moves the collection to the deleted list; the GUI's next update frees it. Until
    // then the pointer may still be compared.
    ASSERT_EQ(gui->deletedCollections.Count(), 1);
    EXPECT_EQ(gui->deletedCollections.Head(), pages);
    EXPECT_EQ(gui->FindPage("LanguageSelect"), nullptr);
    EXPECT_EQ(framework->languageSelect.pages, nullptr);
    for (const char* name : {"OnGUIEventLanguageSelectMenu", "OnGUIEventGetLangMenuCount",
                             "OnGUIEventGetLangMenuEntry"})
        EXPECT_EQ(gui->callbacks.Find(name), nullptr) << name;
    EXPECT_EQ(Log(), (OptionsNames{"listener:4005"}));
    EXPECT_EQ(listener.lastData.channelMask, 0xFFFFFFFFu);
    EXPECT_EQ(listener.lastData.managerId, -1);
    EXPECT_EQ(listener.lastData.payload, 0u);
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootLanguageChosen);
    gui->Update(0, nullptr);  // the GUI's update deletes the file's pages
    EXPECT_EQ(gui->deletedCollections.Count(), 0);

    // A late event finds no page and changes nothing.
    Log().clear();
    EXPECT_EQ(OnGUIEventLanguageSelectMenu(nullptr, kGUIEventInputA, nullptr), 1);
    EXPECT_TRUE(Log().empty());
}

// Without the file the page does not open, the failure is logged and the
// language stays.
TEST_F(LanguageSelect, APageThatCannotBeShownLeavesTheLanguage) {
    const int32_t list[] = {ENGLISH, FRENCH, 21};
    // GERMAN is neither in the list nor the current language passed to Show, so finding it
    // unchanged rules out that a failed Show set either of those.
    QoSetLanguage(GERMAN);
    UseFiles("none");
    EXPECT_FALSE(Show(list, FRENCH));
    ASSERT_EQ(g_optionsWarnings.size(), 1u);
    EXPECT_NE(g_optionsWarnings[0].find("languageselect.gix"), std::string::npos);
    EXPECT_EQ(gui->callbacks.Find("OnGUIEventLanguageSelectMenu"), nullptr);
    // A page that fails to open must not move the boot state on, as the state would then claim a
    // page that nobody can answer.
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootNotStarted);
    EXPECT_EQ(QoGetLanguage(), GERMAN);

    // A file without the page is given back.
    UseFiles("otherpage");
    EXPECT_FALSE(Show(list, FRENCH));
    EXPECT_EQ(gui->collections.Count(), 0);
    // This failure comes later than the first: the file did load, so its collection exists and has
    // to be queued for deletion. The missing file above left nothing to give back.
    EXPECT_EQ(gui->deletedCollections.Count(), 1);
    EXPECT_EQ(gui->callbacks.Find("OnGUIEventGetLangMenuEntry"), nullptr);
    EXPECT_EQ(OnGUIEventGetLangMenuCount(nullptr, 0, nullptr), 0);
}

// An entry past the list (the page has more entries than languages) keeps
// the language; the page still closes.
TEST_F(LanguageSelect, AnEntryPastTheListKeepsTheLanguage) {
    MakeMenu();
    const int32_t list[] = {ENGLISH, FRENCH, 21};
    ASSERT_TRUE(ShowAndBind(list, ENGLISH));
    // The list has positions 0 and 1, so entry 2 is the first one outside it; the array holds the
    // closing 21 there, which must not be taken for a language.
    Menu()->SetSelection(0, 2, true);
    EXPECT_TRUE(Menu()->HandleEvent(kGUIEventInputA, nullptr));
    EXPECT_EQ(QoGetLanguage(), ENGLISH);
    // The bad position is logged once. After that the page is given back and the boot state
    // reaches the same value as for a valid choice, so the boot does not wait for another answer.
    EXPECT_EQ(g_optionsWarnings.size(), 1u);
    EXPECT_EQ(gui->deletedCollections.Count(), 1);
    EXPECT_EQ(g_frameworkBootState.load(), kFrameworkBootLanguageChosen);
}

TEST_F(LanguageSelect, EntriesNameTheListedLanguagesAndNothingBeyond) {
    MakeMenu();
    // The 21 at position 3 ends the list, so GERMAN behind it does not count. The id 99 lies
    // inside the list but has no name: position 2 therefore answers 1 with an empty text, while
    // position 3 answers 0.
    const int32_t list[] = {ENGLISH, FRENCH, 99, 21, GERMAN};
    ASSERT_TRUE(Show(list, ENGLISH));
    GUIDrawObject* entry = Menu()->GetEntryObject(0);
    GUIDrawObject* text = entry->FindDescendant("Text");
    const struct {
        int32_t position;
        int answer;
        const char* name;
    } kCases[] = {
        {0, 1, "English"}, {1, 1, "Français"}, {2, 1, ""},  // an id without a name
        {3, 0, ""},        {-1, 0, ""},        {INT32_MAX, 0, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.position);
        // Old text goes in first, so an empty result shows that the callback cleared the line and
        // did not merely leave it alone.
        GUI_SetText(text, "old");
        EXPECT_EQ(Entry(entry, c.position), c.answer);
        EXPECT_STREQ(GUI_GetText(text), c.name);
    }
    EXPECT_EQ(Entry(nullptr, 0), 0) << "no entry";
    // A plain EventData has no entry index, so the callback has to tell the payload types apart
    // before it reads one.
    EventData plain;
    EXPECT_EQ(OnGUIEventGetLangMenuEntry(entry, 0, &plain), 0) << "no entry payload";
    // A list whose end is missing is read up to its capacity.
    GUIResetForTests();
    // Filled with FRENCH throughout, so no closing id stops the count. The 8 extra elements keep a
    // read slightly past the limit inside the vector, where it would show up as a wrong count.
    std::vector<int32_t> endless(kFrameworkLanguageListMax + 8, FRENCH);
    ASSERT_TRUE(Show(endless.data(), FRENCH));
    EXPECT_EQ(framework->languageSelect.count, kFrameworkLanguageListMax);
}

// Every language id has its own name on the menu, in UTF-8.
TEST_F(LanguageSelect, EveryLanguageIdHasItsMenuName) {
    MakeMenu();
    // Ids are listed in rising order from 0, so position and id are the same number and the loop
    // below can pass the id as the position.
    std::vector<int32_t> all;
    for (int32_t id = 0; id < kFrameworkLanguageMenuNameCount; ++id)
        all.push_back(id);
    all.push_back(kFrameworkLanguageEnd);
    ASSERT_TRUE(Show(all.data(), ENGLISH));
    EXPECT_EQ(OnGUIEventGetLangMenuCount(Menu(), 0, nullptr), 21);
    const char* const kNames[] = {
        "Japanese", "Korean",     "English",    "American", "Deutsch",   "Français", "Español",
        "Italiano", "Nederlands", "Portuguese", "Dansk",    "Norwegian", "Swedish",  "Finnish",
        "Greek",    "Czech",      "Polish",     "Russian",  "Brazilian", "Chinese",  "Hungarian"};
    // Stored as UTF-8, byte by byte.
    EXPECT_STREQ(kFrameworkLanguageMenuNames[5],
                 "Fran\xC3\xA7"
                 "ais");
    // The literal is split because a hex escape takes in every hex digit that follows it. In the
    // French name above, the "a" of "ais" would become part of the escape; here "o" is no hex
    // digit and the split only keeps the same form.
    EXPECT_STREQ(kFrameworkLanguageMenuNames[6],
                 "Espa\xC3\xB1"
                 "ol");
    GUIDrawObject* entry = Menu()->GetEntryObject(0);
    GUIDrawObject* text = entry->FindDescendant("Text");
    for (int32_t id = 0; id < kFrameworkLanguageMenuNameCount; ++id) {
        EXPECT_EQ(Entry(entry, id), 1) << id;
        EXPECT_STREQ(GUI_GetText(text), kNames[id]) << id;
    }
}

// The boot's language step opens the page with the boot's list.
TEST_F(LanguageSelect, TheBootStepShowsThePage) {
    MakeMenu();
    const int32_t list[] = {GERMAN, ENGLISH, 21};
    // The step receives the list as an integer argument, hence the cast of the pointer. It answers
    // 1 when the page opened and 0 when it did not; ENGLISH at position 1 becomes the start entry.
    EXPECT_EQ(FrameworkRunStep(kFwStepLanguageSelect, framework.get(),
                               reinterpret_cast<intptr_t>(list), ENGLISH),
              1);
    EXPECT_EQ(Menu()->startEntry, 1);
    GUIResetForTests();
    UseFiles("none");
    EXPECT_EQ(FrameworkRunStep(kFwStepLanguageSelect, framework.get(),
                               reinterpret_cast<intptr_t>(list), ENGLISH),
              0);
}

// ---------------------------------------------------------------------------
// Options

void OptionsRecordCreation(QoD3DDeviceManager* device, int32_t reposition) {
    // Only notes the request and leaves the device record as it is. A test that needs the outcome
    // of a reset must write it into the record itself.
    g_optionsDeviceCreations.emplace_back(device, reposition);
}

// Holds what the option code reads: a default settings record, three display modes and a pending
// copy that matches the settings. A test makes one of them differ and then checks what accepting,
// restoring or filling a menu does with it.
class Options : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        plat::ui::headless::setDesktopMode({1024, 768, 60});
        QoSettingsWordsResetForTests();
        QoPCOptionsTextResetForTests();
        FrameworkOptionsResetForTests();
        // Installed after the options reset, so the reset cannot undo it.
        OptionsMenu_SetDeviceCreator(OptionsRecordCreation);
        g_optionsDeviceCreations.clear();
        ApiMenu_Reset();
        // Loading or applying a pending copy overwrites this global, so it has to be saved before
        // copy.Load() below.
        savedBrightness = QoBrightness;

        g_pcSettings = PCSettings();
        QoD3DDeviceManager& d = QoDeviceRecord;
        // Modes 1 and 2 differ only in refresh rate. With mode 1 as the default, one step up in
        // refresh rate gives index 2, which is the change most tests use to make a new mode
        // pending.
        d.modes[0] = {800, 600, 60};
        d.modes[1] = {1024, 768, 60};
        d.modes[2] = {1024, 768, 75};
        d.modeCount = 3;
        d.defaultModeIndex = 1;
        // Has to follow the mode table and the default index: it starts the edit from the current
        // mode, so the requested index becomes 1.
        d.BeginSettingsEdit();  // nothing pending
        // The GUI menus work through this pointer, while the text-menu pages use
        // g_pendingVideoSettings. It points into the fixture, so TearDown sets it to null before
        // the fixture object goes away.
        g_guiPendingSettings = &copy;
        // Reads the settings record, which is why that record is reset first. From here on the
        // copy and the settings agree.
        copy.Load();
        gui = new GameGUIThing;
        gui->Init(&framework->pool);
        pages = gui_test::AddCollection();
    }
    void TearDown() override {
        g_guiPendingSettings = nullptr;
        QoBrightness = savedBrightness;
        FrameworkOptionsResetForTests();
        QoPCOptionsTextResetForTests();
        QoTextResetForTests();
        PCSettingsResetForTests();
        delete gui;
        GUIResetForTests();
        FrameworkTest::TearDown();
    }

    int32_t Messages() const {
        int32_t n = 0;
        for (ImposedState* s = framework->impose.states.Head(); s; s = s->Next())
            ++n;
        return n;
    }

    // A menu of entries with "Value" and "Text" children.
    GUIDrawObject* MakeMenu(const char* name, std::vector<const char*> entries) {
        // Adds no entry records, so these menus serve only for filling and reading texts. Tests
        // that move a cursor build their own menu and call AddEntryRecords.
        GUIMenu* menu = gui_test::Add<GUIMenu>(gui_test::AddPage(pages, "OptionsPage"), name);
        for (const char* entry : entries) {
            GUIDrawObject* e = gui_test::Add(menu, entry);
            gui_test::Add<GameGUI::GUIText>(e, "Value");
            gui_test::Add<GameGUI::GUIText>(e, "Text");
        }
        return menu;
    }
    static GUIDrawObject* Part(GUIDrawObject* menu, const char* entry, const char* part) {
        // Both names have to exist in the menu, because the result of the first search is used at
        // once for the second.
        return menu->FindDescendant(entry)->FindDescendant(part);
    }
    static std::string Value(GUIDrawObject* menu, const char* entry) {
        return GUI_GetText(Part(menu, entry, "Value"));
    }
    static std::string Label(GUIDrawObject* menu, const char* entry) {
        return GUI_GetText(Part(menu, entry, "Text"));
    }

    GameGUIThing* gui = nullptr;
    PageCollection* pages = nullptr;
    PendingVideoSettings copy{};
    float savedBrightness = 1.0f;
};

TEST_F(Options, TheCopyHoldsEffectsThatAreEnabledAndAvailable) {
    PCSettings& s = g_pcSettings;
    s.BloomEnabled = 1;
    s.bloomAvailable = 0;
    s.SpeedBlurEnabled = 1;
    s.speedBlurAvailable = 1;
    s.Brightness = 14.0f;
    copy.Load();
    // An effect is on in the copy only when it is both enabled and available: bloom has 1 and 0
    // and gives 0, speed blur has 1 and 1 and gives 1. Loading also sets the screen brightness to
    // a tenth of the setting, 14.0 to 1.4.
    EXPECT_EQ(copy.bloom, 0);
    EXPECT_EQ(copy.speedBlur, 1);
    EXPECT_EQ(copy.brightness, 14.0f);
    EXPECT_FLOAT_EQ(QoBrightness, 1.4f);
    // BloomEnabled is 1 and copy.bloom is 0, yet this is no difference: the comparison has to
    // apply the same enabled-and-available rule as loading, or an unavailable effect would look
    // like a pending change for good.
    EXPECT_FALSE(copy.Differs());

    // Each field on its own makes the copy differ.
    const std::vector<void (*)(PendingVideoSettings&)> kChanges = {
        [](PendingVideoSettings& c) { c.aspectRatio ^= 1; },
        [](PendingVideoSettings& c) { c.shadows ^= 1; },
        [](PendingVideoSettings& c) { c.shadowState ^= 1; },
        [](PendingVideoSettings& c) { c.bloom ^= 1; },
        [](PendingVideoSettings& c) { c.depthOfField ^= 1; },
        [](PendingVideoSettings& c) { c.motionBlur ^= 1; },
        [](PendingVideoSettings& c) { c.enhanced ^= 1; },
        [](PendingVideoSettings& c) { c.textureQuality ^= 1; },
        [](PendingVideoSettings& c) { c.edgeAA ^= 1; },
        [](PendingVideoSettings& c) { c.ambient ^= 1; },
        [](PendingVideoSettings& c) { c.speedBlur ^= 1; },
        [](PendingVideoSettings& c) { c.brightness += 0.5f; },
    };
    for (size_t i = 0; i < kChanges.size(); ++i) {
        // Each round starts from a fresh copy, so a field that is not compared cannot hide behind
        // an earlier change.
        PendingVideoSettings changed = copy;
        kChanges[i](changed);
        EXPECT_TRUE(changed.Differs()) << i;
    }
    EXPECT_FLOAT_EQ(QoBrightness, 1.4f) << "comparing sets no brightness";

    // Apply: aspect 3 draws at the display's own class.
    copy.aspectRatio = 3;
    copy.brightness = 5.0f;
    copy.Apply();
    EXPECT_EQ(s.AspectRatio, 3);
    // The setting itself keeps the 3; only the class used for drawing is derived, here from the
    // 1024 by 768 desktop mode that SetUp gave the headless display.
    EXPECT_EQ(QoAspectClassEffective, QoAspectClass(1024, 768));
    EXPECT_EQ(s.Brightness, 5.0f);
    EXPECT_FLOAT_EQ(QoBrightness, 0.5f);
    EXPECT_FALSE(copy.Differs());
}

TEST_F(Options, AcceptingOnlyABrightnessChangeNeitherRecreatesNorWarns) {
    copy.brightness = 17.0f;
    // The argument false accepts the pending copy; true, used by the reset test, restores the
    // defaults.
    GuiOptions_ApplyOrRestore(false);
    EXPECT_EQ(g_pcSettings.Brightness, 17.0f);
    EXPECT_FLOAT_EQ(QoBrightness, 1.7f);
    EXPECT_TRUE(g_optionsDeviceCreations.empty());
    EXPECT_EQ(Messages(), 0);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);
}

TEST_F(Options, ChangingEnhancedGraphicsImposesTheRestartMessageOnce) {
    g_pcSettings.UseHires = g_pcSettings.UseHiresPending = 1;
    copy.Load();
    copy.enhanced = 0;
    GuiOptions_ApplyOrRestore(false);
    // Accepting writes the choice to UseHiresPending only. UseHires stays at the value the running
    // game uses, and that gap is what the restart message is about.
    EXPECT_EQ(g_pcSettings.UseHiresPending, 0);
    EXPECT_EQ(g_pcSettings.UseHires, 1);
    ASSERT_EQ(Messages(), 1);
    auto* message = static_cast<ImposedStateMessage*>(framework->impose.states.Head());
    EXPECT_STREQ(message->message, "You must restart the game for these changes to take effect!");
    EXPECT_EQ(message->priority, 0);
    EXPECT_EQ(message->showButtonWord, 1);
    GuiOptions_ApplyOrRestore(false);  // nothing changed since
    EXPECT_EQ(Messages(), 1);
    EXPECT_TRUE(g_optionsDeviceCreations.empty());
}

TEST_F(Options, ANewDisplayModeRecreatesTheDevice) {
    GUIPage* optionsPage = gui_test::AddPage(pages, "OptionsMenu");
    QoDeviceRecord.requestedModeIndex = 2;
    copy.enhanced ^= 1;
    GuiOptions_ApplyOrRestore(false);
    ASSERT_EQ(g_optionsDeviceCreations.size(), 1u);
    EXPECT_EQ(g_optionsDeviceCreations[0].first, &QoDeviceRecord);
    EXPECT_EQ(g_pcSettings.UseHiresPending, copy.enhanced);
    // On this route the restart message is imposed even though the keep page opens. The text-menu
    // route imposes none and lets the keep page lead to the restart notice.
    EXPECT_EQ(Messages(), 1);
    EXPECT_EQ(optionsPage->VisibilityOverride(), 0) << "hidden while the keep page shows";
    ASSERT_EQ(ApiMenu_GetStackDepth(), 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kOptionsKeepModePage);
    // The parent is compared as a byte, where -1 is 255. Without the cast a stored 255 would be
    // compared with the int -1 and the check would fail.
    EXPECT_EQ(ApiMenu_TopPage()->parent, uint8_t(-1));
}

// A reset keeps the enhanced-graphics settings and the forced shader model;
// speed blur keeps its own default rather than the vertical-sync value.
TEST_F(Options, ResetToDefaultsKeepsFourValuesAndSpeedBlurItsDefault) {
    // The values below are set away from their defaults where a reset should change them, so each
    // later check shows either a real change or a value that was really kept.
    PCSettings& s = g_pcSettings;
    s.UseHires = 0;
    s.UseHiresPending = 1;
    s.highDetailAvailable = 0;
    s.ForceShaderModel = 14;
    s.Brightness = 3.0f;
    s.BloomEnabled = 0;
    s.SpeedBlurEnabled = 0;
    s.TextureQuality = 0;
    QoDeviceRecord.requestedModeIndex = 0;
    QoDeviceRecord.requestedVerticalSync = 1;
    QoDeviceRecord.requestedAntiAlias = 2;
    copy.Load();

    GuiOptions_ApplyOrRestore(true);
    EXPECT_EQ(s.ForceShaderModel, 14);
    EXPECT_EQ(s.UseHires, 0);
    EXPECT_EQ(s.highDetailAvailable, 0);
    EXPECT_EQ(copy.enhanced, 0) << "enhanced graphics on exactly when available";
    // It was 1 before the call. With highDetailAvailable at 0 the restored copy gets enhanced 0,
    // and applying that copy writes the 0 here. It then equals UseHires, and no restart message
    // appears.
    EXPECT_EQ(s.UseHiresPending, 0);
    EXPECT_EQ(s.Brightness, 10.0f);
    EXPECT_EQ(s.BloomEnabled, 1);
    EXPECT_EQ(s.TextureQuality, 1);
    EXPECT_EQ(s.VerticalSync, 0);
    EXPECT_EQ(copy.speedBlur, 1);
    EXPECT_EQ(s.SpeedBlurEnabled, 1);
    EXPECT_EQ(QoDeviceRecord.requestedModeIndex, 1);  // the default 1024 x 768 at 60 Hz
    EXPECT_EQ(QoDeviceRecord.requestedVerticalSync, 0);
    EXPECT_EQ(QoDeviceRecord.requestedAntiAlias, 0);
    EXPECT_TRUE(g_optionsDeviceCreations.empty());
    EXPECT_EQ(Messages(), 0);
}

TEST_F(Options, TheVideoMenuShowsThePendingModeAndTheCopy) {
    // The brightness label comes from the game text table.
    static const char16_t kBrightness[] = u"Luminosité";
    // The table will hold a pointer to this local, so the entry must stay in scope while labels
    // are looked up; TearDown resets the text tables afterwards.
    QoTextEntry entry = {"SCREEN_BRIGHTNESS", nullptr, nullptr,
                         kBrightness,         nullptr, QoTextLabelHash("SCREEN_BRIGHTNESS")};
    QoTextTable* table = QoTextGetTable(0);
    table->entries = &entry;
    table->count = 1;
    // The lookup goes through the bucket of the label's hash, so the entry has to hang in the
    // bucket computed from the same label as its hash field.
    table->buckets[QoTextBucket("SCREEN_BRIGHTNESS")] = &entry;
    QoTextSetWide(1);

    GUIDrawObject* menu = MakeMenu(
        "VideoSettingsMenu", {"Resolution", "Refresh", "VerticalSync", "Aspect", "TextureQuality",
                              "EnhancedGraphics", "Restore", "Accept", "Brightness"});
    // The bar is a clip of 60 frames that shows the brightness by where it stops: 7.0 stops at
    // frame 21, which fits 7 / 20 * 60.
    GUIClip* bar = gui_test::AddClip(menu->FindDescendant("Brightness"), "Bar", 60.0f);
    QoDeviceRecord.requestedModeIndex = 2;
    QoDeviceRecord.requestedVerticalSync = 1;
    g_pcSettings.highDetailAvailable = 0;
    copy.textureQuality = 1;
    copy.brightness = 7.0f;
    GuiOptions_FillVideoValues(menu);

    EXPECT_EQ(Value(menu, "Resolution"), "1024 x 768");
    EXPECT_EQ(Label(menu, "Resolution"), "Screen Resolution");
    EXPECT_EQ(Value(menu, "Refresh"), "75Hz");
    EXPECT_EQ(Label(menu, "Refresh"), "Refresh Rate");
    EXPECT_EQ(Value(menu, "VerticalSync"), "On");
    EXPECT_EQ(Label(menu, "VerticalSync"), "Vertical Sync");
    EXPECT_EQ(Value(menu, "TextureQuality"), "High");
    EXPECT_EQ(Label(menu, "TextureQuality"), "Texture Quality");
    EXPECT_EQ(Label(menu, "EnhancedGraphics"), "Enhanced Graphics");
    // Availability shows as alpha on both the value and the label: 64 when the setting cannot be
    // used, 255 when it can, as the last check of this test shows.
    EXPECT_EQ(Part(menu, "EnhancedGraphics", "Value")->colour[3], 64.0f);
    EXPECT_EQ(Part(menu, "EnhancedGraphics", "Text")->colour[3], 64.0f);
    EXPECT_EQ(Label(menu, "Restore"), "Reset To Defaults");
    EXPECT_EQ(Label(menu, "Accept"), "Accept");  // the copy and the mode differ
    EXPECT_EQ(Label(menu, "Brightness"), "Luminosité");
    EXPECT_EQ(bar->stopFrame, 21.0f);

    const struct {
        int32_t aspect;
        const char* text;
    } kAspects[] = {{0, "4:3"},          {1, "16:9"},         {2, "16:10"}, {3, "From Screen-Res"},
                    {4, "Aspect Ratio"}, {-1, "Aspect Ratio"}};
    // Values 0 to 3 have a text of their own. A value outside that range, on either side, shows
    // the plain label instead of reading beyond the known texts.
    for (const auto& c : kAspects) {
        copy.aspectRatio = c.aspect;
        GuiOptions_FillVideoValues(menu);
        EXPECT_EQ(Value(menu, "Aspect"), c.text) << c.aspect;
    }

    // Nothing pending: Back; no mode list: the mode's values are left alone.
    copy.Load();
    QoDeviceRecord.requestedModeIndex = 1;
    QoDeviceRecord.requestedVerticalSync = 0;
    g_pcSettings.highDetailAvailable = 1;
    QoDeviceRecord.modeCount = 0;
    GUI_SetText(Part(menu, "Refresh", "Value"), "kept");
    GuiOptions_FillVideoValues(menu);
    EXPECT_EQ(Label(menu, "Accept"), "Back");
    EXPECT_EQ(Value(menu, "Refresh"), "kept");
    EXPECT_EQ(Part(menu, "EnhancedGraphics", "Value")->colour[3], 255.0f);
}

TEST_F(Options, TheEffectsMenuShowsLevelsSwitchesAndAvailability) {
    GUIDrawObject* menu =
        MakeMenu("EffectsSettingsMenu", {"FSAA", "Shadows", "Bloom", "DepthOfField", "Ambient",
                                         "OptionsBlur", "Restore", "Accept"});
    // Pending level n reads as 2 to the power n: level 3 gives "8X" and level 4 "16X". A settings
    // level of 6 with nothing pending reads "Externally Set". The last case leaves both at 0 for
    // the checks after the loop.
    const struct {
        int32_t settingsLevel;
        int32_t pendingLevel;
        const char* text;
    } kLevels[] = {
        {0, 1, "2X"}, {0, 2, "4X"}, {0, 3, "8X"}, {0, 4, "16X"}, {6, 0, "Externally Set"},
        {0, 0, "Off"}};
    for (const auto& c : kLevels) {
        g_pcSettings.FSAA = c.settingsLevel;
        QoDeviceRecord.requestedAntiAlias = c.pendingLevel;
        GuiOptions_FillEffectsValues(menu);
        EXPECT_EQ(Value(menu, "FSAA"), c.text) << c.pendingLevel;
    }
    EXPECT_EQ(Label(menu, "FSAA"), "FSAA");
    EXPECT_EQ(Part(menu, "FSAA", "Value")->colour[3], 64.0f) << "no multisampling";
    // With the table marked as built, a quality of 0 at index 2 is enough to make the line
    // available, and its alpha rises from 64 to 255. Zero therefore counts as a usable quality and
    // not as "none".
    QoDeviceRecord.multiSampleTableBuilt = 1;
    QoDeviceRecord.multiSampleQuality[2] = 0;
    GuiOptions_FillEffectsValues(menu);
    EXPECT_EQ(Part(menu, "FSAA", "Text")->colour[3], 255.0f);

    g_pcSettings.shadowMethod2Capable = 0;
    g_pcSettings.dofAvailable = 0;
    g_pcSettings.speedBlurAvailable = 0;
    copy.shadows = 1;
    copy.shadowState = 2;
    copy.bloom = 1;
    copy.depthOfField = 0;
    copy.ambient = 1;
    copy.speedBlur = 1;
    GuiOptions_FillEffectsValues(menu);
    EXPECT_EQ(Value(menu, "Shadows"), "Off") << "shadow method 2 is not available";
    EXPECT_EQ(Label(menu, "Shadows"), "Shadows");
    EXPECT_EQ(Value(menu, "Bloom"), "On");
    EXPECT_EQ(Label(menu, "Bloom"), "Bloom");
    EXPECT_EQ(Value(menu, "DepthOfField"), "Off");
    EXPECT_EQ(Label(menu, "DepthOfField"), "Depth of Field");
    EXPECT_EQ(Part(menu, "DepthOfField", "Value")->colour[3], 64.0f);
    EXPECT_EQ(Value(menu, "Ambient"), "On");
    EXPECT_EQ(Label(menu, "Ambient"), "Ambient Occlusion");
    // Unlike the shadows, an unavailable speed blur keeps showing what the copy holds and is only
    // dimmed: "On" at alpha 64.
    EXPECT_EQ(Value(menu, "OptionsBlur"), "On");
    EXPECT_EQ(Part(menu, "OptionsBlur", "Value")->colour[3], 64.0f);
    EXPECT_EQ(Label(menu, "Accept"), "Accept");

    // The copy's shadow fields are unchanged since the "Off" above. Only the capability differs,
    // so the text is worked out anew at each fill.
    g_pcSettings.shadowMethod2Capable = 1;
    copy.speedBlur = 0;
    GuiOptions_FillEffectsValues(menu);
    EXPECT_EQ(Value(menu, "Shadows"), "On");
    EXPECT_EQ(Value(menu, "OptionsBlur"), "Off");
}

// Menu texts are in the current language.
TEST_F(Options, MenuTextsFollowTheLanguage) {
    // No game text table is filled here, so these labels come from the options' own texts; only
    // the brightness label above needed a table entry.
    QoSetLanguage(SPANISH);
    GUIDrawObject* menu = MakeMenu("EffectsSettingsMenu", {"FSAA", "Restore"});
    GuiOptions_FillEffectsValues(menu);
    EXPECT_EQ(Label(menu, "FSAA"), "AAPC");
    EXPECT_EQ(Value(menu, "FSAA"), "No");
    EXPECT_EQ(Label(menu, "Restore"), "Restablecer predeterminados");
}

TEST_F(Options, PromptsFollowTheEntryTheCursorMovesTo) {
    GUIPage* page = gui_test::AddPage(pages, "VideoSettings");
    GUIDrawObject* adjust = gui_test::Add(page, "AdjustPrompt");
    GUIDrawObject* select = gui_test::Add(page, "SelectPrompt");
    auto* video = gui_test::Add<GUIMenu>(page, "VideoSettingsMenu");
    auto* effects = gui_test::Add<GUIMenu>(page, "EffectsSettingsMenu");
    for (const char* name : {"Aspect", "Brightness", "Restore", "Accept"})
        gui_test::Add(video, name);
    for (const char* name : {"Bloom", "Restore", "Accept", "Spare"})
        gui_test::Add(effects, name);
    AddEntryRecords(video, 4);
    AddEntryRecords(effects, 4);

    const struct {
        GUIMenu* menu;
        int32_t cursor;
        int32_t event;
        bool adjust;
    } kCases[] = {
        {video, 1, kGUIEventInputDown, false},        // to "Restore"
        {video, 2, kGUIEventInputUp, true},           // to "Brightness"
        {video, 0, kGUIEventInputUp, true},           // held at the first entry
        {video, 3, kGUIEventInputDown, false},        // held at "Accept"
        {video, 0, kGUIEventGainedInputFocus, true},  // stays on "Aspect"
        {effects, 2, kGUIEventInputDown, false},      // "Spare" is never reached
        {effects, 1, kGUIEventInputUp, true},
    };
    // The event is handled before the menu moves, so the prompts are chosen for the entry the
    // cursor will reach. Video cursor 1 with "down" looks at entry 2, "Restore", and shows the
    // select prompt; entries that change a value show the adjust prompt. Exactly one of the two is
    // visible after each case.
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.menu->name.CStr()) + " " + std::to_string(c.cursor));
        c.menu->SetSelection(0, c.cursor, true);
        GuiOptions_UpdatePrompts(c.event, c.menu, page);
        EXPECT_EQ(adjust->IsVisible(), c.adjust);
        EXPECT_EQ(select->IsVisible(), !c.adjust);
    }
    video->SetSelection(0, 1, true);
    GuiOptions_UpdatePrompts(kGUIEventInputA, video, page);  // not a move: nothing
    EXPECT_TRUE(adjust->IsVisible());
}

TEST_F(Options, AHolderMovesTheSelectionToAnAbsoluteEntry) {
    auto* menu = gui_test::Add<GUIMenu>(gui_test::AddPage(pages, "Page"), "Menu");
    GUIClip* clips[4];
    for (GUIClip*& clip : clips)
        clip = gui_test::AddClip(gui_test::Add(menu, "Entry"), "MenuEntry", 10.0f);
    AddEntryRecords(menu, 4);
    menu->scroll = 1;
    menu->SetSelection(0, 0, false);  // entry 1

    // The second member switches the holder: with 0 the call leaves the selection alone, as it
    // does for a holder without a menu.
    GUIMenuHolder off = {menu, 0};
    GUIMenuHolder_SelectEntry(&off, 3);
    EXPECT_EQ(menu->GetSelection(0, true), 1);
    GUIMenuHolder none = {nullptr, 1};
    GUIMenuHolder_SelectEntry(&none, 3);

    // Entry objects are the container's children counted from the scroll.
    GUIMenuHolder holder = {menu, 1};
    GUIMenuHolder_SelectEntry(&holder, 3);
    // The wanted entry is absolute, the stored cursor counts from the scroll: 3 - 1 = 2. Asking
    // for entry 0 further down would give -1, so the cursor is held at the first shown entry,
    // which is absolute entry 1.
    EXPECT_EQ(menu->selections[0], 2);
    EXPECT_EQ(menu->GetSelection(0, true), 3);
    EXPECT_EQ(clips[0]->stopFrame, 0.0f) << "the entry left is deselected";
    EXPECT_EQ(clips[2]->stopFrame, 10.0f);
    EXPECT_EQ(menu->selectedObject, menu->GetEntryObject(2));

    GUIMenuHolder_SelectEntry(&holder, 9);  // clamped to the last entry
    EXPECT_EQ(menu->GetSelection(0, true), 3);
    GUIMenuHolder_SelectEntry(&holder, 0);  // before the first shown: the first shown
    EXPECT_EQ(menu->GetSelection(0, true), 1);
}

// Without a working copy (the heap had none) the menus change nothing.
TEST_F(Options, WithoutAWorkingCopyNothingChanges) {
    g_guiPendingSettings = nullptr;
    GUIDrawObject* menu = MakeMenu("VideoSettingsMenu", {"Resolution"});
    GuiOptions_FillVideoValues(menu);
    EXPECT_EQ(Value(menu, "Resolution"), "");
    QoDeviceRecord.requestedModeIndex = 2;
    GuiOptions_ApplyOrRestore(true);
    EXPECT_TRUE(g_optionsDeviceCreations.empty());
}

// The option pages of the text-menu layer, driven a frame at a time.
class OptionPages : public Options {
protected:
    void SetUp() override {
        Options::SetUp();
        ApiMenu_SetSounds(1, 2, 3, 4);
        ApiTextResetForTests();
        // The base SetUp loaded the copy before these writes, so the copy keeps the earlier values
        // until a test loads it again.
        PCSettings& s = g_pcSettings;
        s.TextureQuality = 0;
        s.UseHires = s.UseHiresPending = s.highDetailAvailable = 0;
        s.BloomEnabled = s.DoFEnabled = s.MotionBlurEnabled = 0;
        framework->listeners.AddTail(&listener);
    }
    void TearDown() override {
        ApiTextResetForTests();
        QoExitSetHookForTests(nullptr);
        Options::TearDown();
    }
    // The page drawn (its entries' texts returned), then updated.
    std::vector<std::string> Frame(uint32_t pressed = 0, float seconds = 0.05f) {
        // The log is emptied first so that it holds this draw alone. Drawing comes before
        // updating, so the returned texts show the page as it was before this frame's button; the
        // effect of a press is read with one more call.
        ApiTextResetForTests();
        ApiMenu_Draw(0);
        std::vector<std::string> texts;
        // The call counter can run past the number of texts the log stores, so the loop stops at
        // whichever limit comes first.
        for (int32_t i = 0; i < ApiText_LastCall.calls && i < kApiTextLogged; ++i)
            texts.push_back(ApiText_Log[i].text);
        // The tests press 0x40 to accept and 0x20 to go back; both must match the button words
        // given to the update here.
        ApiMenu_Update(0, pressed, 0, 0, seconds, 0x40, 0x20, 0x800, 0x100);
        return texts;
    }
    // Pushed at the row with one quiet frame, so that accept counts.
    ApiMenuPageState* Open(int32_t page, int32_t row) {
        // The returned state belongs to the pushed page. Tests move its cursor by writing the row
        // directly instead of sending directions.
        ApiMenuPageState* s = ApiMenu_PushPage(page, row);
        Frame();
        return s;
    }
    framework_test::RecListener listener{"options", 0x4000};
};

// The video page lists the pending mode and the copy, and Back while
// nothing changed.
TEST_F(OptionPages, TheVideoPageListsTheModeAndTheSettings) {
    // The page takes its values from the settings when it opens, so they are set before Open.
    g_pcSettings.AspectRatio = 1;
    g_pcSettings.Brightness = 12.0f;
    ApiMenuPageState* s = Open(kOptionsVideoPage, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rowMax, 8);
    const std::vector<std::string> texts = Frame();
    ASSERT_GE(texts.size(), 9u);
    EXPECT_EQ(texts[0], "Screen Resolution: 1024 x 768");
    EXPECT_EQ(texts[1], "Refresh Rate: 60Hz");
    EXPECT_EQ(texts[2], "Vertical Sync: Off");
    EXPECT_EQ(texts[3], "Aspect Ratio: 16:9");
    EXPECT_EQ(texts[4], "Texture Quality: Low");
    EXPECT_EQ(texts[5], "Enhanced Graphics: Off");
    // Only the end is compared, because the label in front comes from the game text table, which
    // is empty here. The setting 12.0 is shown as 1.2, the screen's own scale.
    EXPECT_EQ(texts[6].substr(texts[6].size() - 5), ": 1.2");
    EXPECT_EQ(texts[7], "Back");
    EXPECT_EQ(texts[8], "Reset To Defaults");
    EXPECT_EQ(ApiText_Log[5].colour[3], 64) << "enhanced graphics is not available";

    // Aspect left from 4:3 shows "From Screen-Res"; the page now offers Accept.
    g_pendingVideoSettings.aspectRatio = 0;
    s->row = 3;
    // The texts of this call were drawn before the press and are dropped; the next call shows the
    // new aspect.
    Frame(kApiMenuLeft);
    EXPECT_EQ(Frame()[3], "Aspect Ratio: From Screen-Res");
    EXPECT_EQ(Frame()[7], "Accept");
    EXPECT_EQ(ApiMenu_Settings.pendingSound, -1) << "played and cleared";
}

// Only the brightness changed, then back: the screen brightness returns to
// the saved value and nothing is applied.
TEST_F(OptionPages, BackDiscardsABrightnessChange) {
    g_pcSettings.Brightness = 10.0f;
    Open(kOptionsVideoPage, 6);
    Frame(kApiMenuRight);
    EXPECT_FLOAT_EQ(g_pendingVideoSettings.brightness, 11.0f);
    // The screen follows the pending value at once, 11.0 giving 1.1, while the saved setting stays
    // at 10.0. That saved value is what going back restores.
    EXPECT_FLOAT_EQ(QoBrightness, 1.1f);
    Frame(0x20);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    EXPECT_FLOAT_EQ(QoBrightness, 1.0f);
    EXPECT_FLOAT_EQ(g_pcSettings.Brightness, 10.0f);
}

// Accepting a new resolution resets the device and opens the keep page,
// whose Revert line counts down from 16; doing nothing for 15 seconds puts
// the previous mode back.
TEST_F(OptionPages, ANewModeIsRevertedAfterFifteenSeconds) {
    GUIPage* optionsPage = gui_test::AddPage(pages, "OptionsMenu");
    ApiMenuPageState* s = Open(kOptionsVideoPage, 1);
    Frame(kApiMenuRight);  // the next refresh rate
    EXPECT_EQ(QoDeviceRecord.requestedModeIndex, 2);
    s->row = 7;
    // As after Open, a quiet frame goes between the change of row and the accept button.
    Frame();
    Frame(0x40);
    ASSERT_EQ(g_optionsDeviceCreations.size(), 1u);
    EXPECT_EQ(g_optionsDeviceCreations[0].second, 1);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kOptionsKeepModePage);
    // The recorder did not touch the device record, so the test enters the new mode itself. The
    // revert to mode 1 then differs from the current mode and asks for a second creation.
    QoDeviceRecord.defaultModeIndex = 2;  // what the reset gave

    std::vector<std::string> revert;
    for (int32_t frame = 0; frame < 3; ++frame)
        revert.push_back(Frame(0, 1.0f).at(1));
    EXPECT_EQ(revert, (std::vector<std::string>{"Revert (16s)", "Revert (16s)", "Revert (16s)"}))
        << "the first updates hold the time";
    // The cursor starts on the Revert line, so accepting without moving gives the old mode back.
    EXPECT_EQ(ApiMenu_TopPage()->row, 1);
    EXPECT_EQ(Frame(0, 1.0f).at(1), "Revert (16s)");
    EXPECT_EQ(Frame(0, 1.0f).at(1), "Revert (15s)");
    // Updates 1 to 3 hold the time and updates 4 and 5 take one second each, so 13 more use up the
    // 15 seconds. The page check ends the loop early if the page has closed.
    for (int32_t frame = 0; frame < 13 && ApiMenu_CurrentPageId() == kOptionsKeepModePage; ++frame)
        Frame(0, 1.0f);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    ASSERT_EQ(g_optionsDeviceCreations.size(), 2u);
    EXPECT_EQ(QoDeviceRecord.requestedModeIndex, 1);
    EXPECT_EQ(optionsPage->VisibilityOverride(), 1) << "closing shows the options again";
}

// Keeping the new mode while the enhanced-graphics choice waits for a
// restart opens the restart notice.
TEST_F(OptionPages, KeepingTheModeShowsTheRestartNoticeWhenNeeded) {
    // Needed before the page opens, because the enhanced-graphics row refuses to change while the
    // setting is unavailable.
    g_pcSettings.highDetailAvailable = 1;
    ApiMenuPageState* s = Open(kOptionsVideoPage, 5);
    Frame(0x40);
    EXPECT_EQ(g_pendingVideoSettings.enhanced, 1);
    s->row = 1;
    Frame();
    Frame(kApiMenuRight);
    s->row = 7;
    Frame();
    Frame(0x40);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kOptionsKeepModePage);
    EXPECT_EQ(g_pcSettings.UseHiresPending, 1);
    EXPECT_EQ(Messages(), 0) << "the keep page tells of the restart";
    // Gets past the updates that hold the time. At 0.05 seconds each, four frames hardly move the
    // countdown, so the page is still open for the choice.
    for (int32_t frame = 0; frame < 4; ++frame)
        Frame();
    ApiMenu_TopPage()->row = 0;
    Frame();
    Frame(0x40);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kOptionsRestartNoticePage);
    const std::vector<std::string> texts = Frame();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "OK");
    EXPECT_EQ(texts[1], "You must restart the game for these changes to take effect!");
    Frame(0x40);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
}

// The effects page: the software device offers no anti-aliasing level, so
// the line reads Off and refuses; with a level chosen and shadow method 2
// the shadows read Off at alpha 64 and refuse; an available effect toggles.
TEST_F(OptionPages, TheEffectsPageRefusesWhatCannotChange) {
    g_pcSettings.ShadowsEnabled = 1;
    g_pcSettings.bloomAvailable = 1;
    g_pcSettings.dofAvailable = 0;
    ApiMenuPageState* s = Open(kOptionsEffectsPage, 0);
    EXPECT_EQ(Frame()[0], "Off");
    Frame(kApiMenuRight);
    EXPECT_EQ(QoDeviceRecord.requestedAntiAlias, 0);
    EXPECT_EQ(ApiMenu_Settings.pendingSound, -1);

    struct Case {
        const char* what;
        int32_t row;
        // A pointer to member lets one loop read whichever field the row controls.
        uint8_t PendingVideoSettings::*value;
        bool changes;
    } const kCases[] = {{"shadows", 1, &PendingVideoSettings::shadows, false},
                        {"bloom", 2, &PendingVideoSettings::bloom, true},
                        {"depth of field", 3, &PendingVideoSettings::depthOfField, false}};
    QoDeviceRecord.requestedAntiAlias = 2;
    g_pendingVideoSettings.shadowState = 2;
    EXPECT_EQ(Frame()[1], "Shadows: Off");
    EXPECT_EQ(ApiText_Log[1].colour[3], 64);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        s->row = int16_t(c.row);
        Frame();
        // Compared with its own earlier value, so a case need not know whether the effect starts
        // on or off.
        const uint8_t before = g_pendingVideoSettings.*c.value;
        Frame(0x40);
        EXPECT_EQ(g_pendingVideoSettings.*c.value != before, c.changes);
    }
    EXPECT_EQ(g_pendingVideoSettings.bloom, 1);
    EXPECT_EQ(g_pendingVideoSettings.shadows, 1);
}

// Return to game or back closes the leave page and shows the main menu;
// Quit to Windows ends the program.
TEST_F(OptionPages, TheLeavePageReturnsOrQuits) {
    GUIPage* mainMenu = gui_test::AddPage(pages, "MainMenu");
    // Hidden first, so the 1 found later must come from closing the leave page.
    mainMenu->SetVisibilityOverride(0);
    Open(kOptionsLeavePage, 0);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Return to game", "Quit to Windows"}));
    Frame(0x40);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    EXPECT_EQ(mainMenu->VisibilityOverride(), 1);

    // Static because the exit hook takes a function without captures. A static keeps its value
    // when the test runs again in the same process, hence the separate reset below.
    static int32_t s_exits = 0;
    s_exits = 0;
    QoExitSetHookForTests([] { ++s_exits; });
    Open(kOptionsLeavePage, 1);
    Frame(0x40);
    EXPECT_EQ(s_exits, 1);
    // The hook returns instead of ending the program, so the page is still open after Quit and has
    // to be closed with back.
    Frame(0x20);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
}

// The GUI menus act on their entries by name and announce 0x4007 and 0x4008.
TEST_F(OptionPages, TheGuiMenusActByEntryNameAndAnnounceTheirEnd) {
    GUIPage* page = gui_test::AddPage(pages, "VideoSettingsPage");
    auto* video = gui_test::Add<GUIMenu>(page, "VideoSettings");
    for (const char* name : {"Refresh", "Aspect", "Accept"})
        gui_test::Add(video, name);
    AddEntryRecords(video, 3);
    auto* effects = gui_test::Add<GUIMenu>(page, "EffectsSettings");
    for (const char* name : {"FSAA", "Bloom", "Accept"})
        gui_test::Add(effects, name);
    AddEntryRecords(effects, 3);

    EXPECT_EQ(OnGUIEventVideoMenu(video, kGUIEventAboutToPlay, nullptr), 1);
    video->SetSelection(0, 0, true);
    // The cursor stands on "Refresh", and the menu acts on that name and not on the position: one
    // step right takes the requested mode from 1 to 2.
    OnGUIEventVideoMenu(video, kGUIEventInputRight, nullptr);
    EXPECT_EQ(QoDeviceRecord.requestedModeIndex, 2);
    video->SetSelection(0, 1, true);
    OnGUIEventVideoMenu(video, kGUIEventInputLeft, nullptr);
    EXPECT_EQ(copy.aspectRatio, 3) << "before 0 comes 3";
    EXPECT_TRUE(framework_test::Log().empty());
    video->SetSelection(0, 2, true);
    OnGUIEventVideoMenu(video, kGUIEventInputA, nullptr);
    EXPECT_EQ(g_optionsDeviceCreations.size(), 1u);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kOptionsKeepModePage);
    EXPECT_EQ(framework_test::Log(), (std::vector<std::string>{"options:4007"}));

    framework_test::Log().clear();
    // Drops the mode change that the video menu left pending; otherwise the effects menu would
    // also find something to apply.
    QoDeviceRecord.BeginSettingsEdit();
    g_pcSettings.bloomAvailable = 1;
    copy.Load();
    effects->SetSelection(0, 1, true);
    OnGUIEventEffectsMenu(effects, kGUIEventInputRight, nullptr);
    EXPECT_EQ(copy.bloom, 1);
    OnGUIEventEffectsMenu(effects, kGUIEventInputB, nullptr);
    effects->SetSelection(0, 2, true);
    // Throws away the bloom change made above, so the accept that follows meets a copy equal to
    // the settings. Its end is announced all the same, which gives the second 0x4008 after the one
    // from B.
    copy.Load();
    OnGUIEventEffectsMenu(effects, kGUIEventInputA, nullptr);  // nothing to apply
    EXPECT_EQ(framework_test::Log(), (std::vector<std::string>{"options:4008", "options:4008"}));
}

}  // namespace
}  // namespace framework_options_test
