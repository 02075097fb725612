// The language-choice page.
#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "dovidaz/Framework/FrameworkOptions.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <cstdio>

namespace {

// The record of the page being shown; the callbacks read it.
constinit FrameworkLanguageSelect* g_languageSelectActive = nullptr;

// The order matters: FrameworkShowLanguageSelect pairs these names with their functions by index.
constexpr const char* kLanguageSelectCallbacks[] = {
    "OnGUIEventLanguageSelectMenu",
    "OnGUIEventGetLangMenuCount",
    "OnGUIEventGetLangMenuEntry",
};

// Run on both failure paths of FrameworkShowLanguageSelect and after a choice, so the names are
// registered only while the page is in use.
void LanguageSelectUnregister() {
    if (!g_guiCallbacks)
        return;
    for (const char* name : kLanguageSelectCallbacks)
        g_guiCallbacks->Unregister(name);
}

GUIDrawObject* LanguageSelectFind(const char* name) {
    return g_gameGUIThing ? g_gameGUIThing->FindDrawObject(name) : nullptr;
}

// The list position a menu-entry payload names; -1 outside the list.
int32_t LanguageSelectPosition(const EventData* data) {
    const FrameworkLanguageSelect* r = g_languageSelectActive;
    const auto* entry = dynamic_cast<const GUIMenuEntryEventData*>(data);
    // The cast yields null for null data or another record type, so those cases also end at -1.
    if (!r || !r->languages || !entry || entry->entryIndex < 0 || entry->entryIndex >= r->count)
        return -1;
    return entry->entryIndex;
}

}  // namespace

// Indexed directly by language number, so the order is fixed: 0 is "Japanese", 2 "English", 5
// "Français".
constinit const char* const kFrameworkLanguageMenuNames[kFrameworkLanguageMenuNameCount] = {
    "Japanese", "Korean",     "English",    "American", "Deutsch",   "Français", "Español",
    "Italiano", "Nederlands", "Portuguese", "Dansk",    "Norwegian", "Swedish",  "Finnish",
    "Greek",    "Czech",      "Polish",     "Russian",  "Brazilian", "Chinese",  "Hungarian",
};

// The record and the list are kept by pointer and must stay alive until the choice is made. True
// means only that the page is up; the choice arrives later as kFrameworkEventLanguageChosen.
bool FrameworkShowLanguageSelect(FrameworkLanguageSelect* record, const int32_t* languageList,
                                 int32_t currentLanguage) {
    if (!record)
        return false;
    if (g_guiCallbacks) {
        g_guiCallbacks->Register(kLanguageSelectCallbacks[0], OnGUIEventLanguageSelectMenu);
        g_guiCallbacks->Register(kLanguageSelectCallbacks[1], OnGUIEventGetLangMenuCount);
        g_guiCallbacks->Register(kLanguageSelectCallbacks[2], OnGUIEventGetLangMenuEntry);
    }

    PageCollection* pages =
        g_gameGUIThing ? g_gameGUIThing->LoadPageCollections(kFrameworkLanguagePageFile, 1, nullptr)
                       : nullptr;
    if (!pages) {
        QO_WARNING("FrameworkShowLanguageSelect: cannot load %s; the language stays %d",
                   kFrameworkLanguagePageFile, QoGetLanguage());
        LanguageSelectUnregister();
        return false;
    }

    record->pages = pages;
    record->languages = languageList;
    record->count = 0;
    int32_t selected = 0;
    if (languageList) {
        // The limit is tested before the element is read. The list {2, 4, end} with current
        // language 4 gives count 2 and selected 1; a current language not in the list leaves entry
        // 0 selected.
        while (record->count < kFrameworkLanguageListMax &&
               languageList[record->count] != kFrameworkLanguageEnd) {
            if (languageList[record->count] == currentLanguage)
                selected = record->count;
            ++record->count;
        }
    }
    // Set before the page is shown, because the count and entry callbacks answer 0 without an
    // active record.
    g_languageSelectActive = record;

    if (GUIMenu* menu = GUIMenu::From(LanguageSelectFind("LSMenu")))
        menu->startEntry = selected;
    FrameworkBootAdvance(kFrameworkBootLanguagePage);
    // The GUI exists here, as the collection could not have been loaded without it. On failure
    // everything set up above is taken back.
    if (!g_gameGUIThing->engine.ShowPage("LanguageSelect", 0, 1, kGUIResetAll, 0)) {
        QO_WARNING("FrameworkShowLanguageSelect: %s has no page \"LanguageSelect\"",
                   kFrameworkLanguagePageFile);
        g_gameGUIThing->UnloadPageCollection(pages);
        record->pages = nullptr;
        g_languageSelectActive = nullptr;
        LanguageSelectUnregister();
        return false;
    }
    return true;
}

int OnGUIEventLanguageSelectMenu(GUIObject* object, int32_t event, EventData*) {
    FrameworkLanguageSelect* r = g_languageSelectActive;
    if (event != kGUIEventInputA || !r)
        return 1;

    GUIMenu* menu = nullptr;
    // The callback may come from an entry inside the menu, so the parents are searched upwards
    // before the menu is looked up by name.
    for (GUIDrawObject* o = dynamic_cast<GUIDrawObject*>(object); o && !menu; o = o->Parent())
        menu = GUIMenu::From(o);
    if (!menu)
        menu = GUIMenu::From(LanguageSelectFind("LSMenu"));
    // Without a menu the position is -1 and the language stays as it is, but the page still closes
    // and the event is still sent.
    const int32_t position = menu ? menu->GetSelection(0, true) : -1;
    if (position >= 0 && position < r->count && r->languages) {
        const int32_t language = r->languages[position];
        QoSetLanguage(language);
        char line[96];
        std::snprintf(line, sizeof line, "language page: entry %d chooses %s\n", int(position),
                      language >= 0 && language < kFrameworkLanguageMenuNameCount
                          ? kFrameworkLanguageMenuNames[language]
                          : "a language without a name");
        QoDebugPrint(line);
    } else
        QO_WARNING("OnGUIEventLanguageSelectMenu: entry %d is not a listed language", position);

    if (g_gameGUIThing) {
        // The layers are hidden before the collection that holds the shown page is unloaded.
        g_gameGUIThing->engine.HideLayer(-1);
        if (r->pages)
            g_gameGUIThing->UnloadPageCollection(r->pages);
    }
    r->pages = nullptr;
    // A further key press or a late callback now finds no active record and does nothing.
    g_languageSelectActive = nullptr;
    LanguageSelectUnregister();

    if (g_gameFramework) {
        // Sent last, when the language is set and the page is gone, so listeners can go straight
        // on to the next step.
        FrameworkEventData data = {kFrameworkEventLanguageChosen, 0xFFFFFFFFu, -1, 0};
        FrameworkBroadcastEvent(&g_gameFramework->listeners, kFrameworkEventLanguageChosen, &data);
    }
    return 1;
}

int OnGUIEventGetLangMenuCount(GUIObject*, int32_t, EventData*) {
    return g_languageSelectActive ? g_languageSelectActive->count : 0;
}

int OnGUIEventGetLangMenuEntry(GUIObject* object, int32_t, EventData* data) {
    auto* drawn = dynamic_cast<GUIDrawObject*>(object);
    if (!drawn)
        return 0;
    const int32_t position = LanguageSelectPosition(data);
    const char* name = "";
    // A position outside the list, or a language without a name, leaves the text empty.
    if (position >= 0) {
        const int32_t language = g_languageSelectActive->languages[position];
        if (language >= 0 && language < kFrameworkLanguageMenuNameCount)
            name = kFrameworkLanguageMenuNames[language];
    }
    // The menu's entry object when the menu asks (the callback's object is
    // then the menu itself).
    auto* entry = dynamic_cast<GUIMenuEntryEventData*>(data);
    if (entry && entry->entryObject)
        drawn = entry->entryObject;
    // The record keeps only the pointer, which stays valid because the names are static strings.
    if (entry)
        entry->text = name;
    GUIDrawObject* text = drawn->FindDescendant("Text");
    // An object without a "Text" descendant receives the name itself.
    GUI_SetText(text ? text : drawn, name);
    return position >= 0 ? 1 : 0;
}

void FrameworkLanguageSelectResetForTests() { g_languageSelectActive = nullptr; }
