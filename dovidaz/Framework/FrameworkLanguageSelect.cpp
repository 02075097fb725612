// The language-choice page.
#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "dovidaz/Framework/FrameworkOptions.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GameGUIThing.h"

namespace {

// The record of the page being shown; the callbacks read it.
constinit FrameworkLanguageSelect* g_languageSelectActive = nullptr;

constexpr const char* kLanguageSelectCallbacks[] = {
    "OnGUIEventLanguageSelectMenu",
    "OnGUIEventGetLangMenuCount",
    "OnGUIEventGetLangMenuEntry",
};

void LanguageSelectUnregister() {
    for (const char* name : kLanguageSelectCallbacks)
        GUIUnregisterCallback(name);
}

GUIDrawObject* LanguageSelectFind(const char* name) {
    return g_gameGUIThing ? g_gameGUIThing->FindDrawObject(name) : GUIFindDrawObject(name);
}

// The position in the list that `value` names; -1 outside the list.
int32_t LanguageSelectPosition(float value) {
    const FrameworkLanguageSelect* r = g_languageSelectActive;
    if (!r || !r->languages || !(value >= 0.0f) || value >= float(r->count))
        return -1;
    return int32_t(value);
}

}  // namespace

constinit const char* const kFrameworkLanguageMenuNames[kFrameworkLanguageMenuNameCount] = {
    "Japanese", "Korean",     "English",    "American", "Deutsch",   "Français", "Español",
    "Italiano", "Nederlands", "Portuguese", "Dansk",    "Norwegian", "Swedish",  "Finnish",
    "Greek",    "Czech",      "Polish",     "Russian",  "Brazilian", "Chinese",  "Hungarian",
};

bool FrameworkShowLanguageSelect(FrameworkLanguageSelect* record, const int32_t* languageList,
                                 int32_t currentLanguage) {
    if (!record)
        return false;
    GUIRegisterCallback(kLanguageSelectCallbacks[0], OnGUIEventLanguageSelectMenu);
    GUIRegisterCallback(kLanguageSelectCallbacks[1], OnGUIEventGetLangMenuCount);
    GUIRegisterCallback(kLanguageSelectCallbacks[2], OnGUIEventGetLangMenuEntry);

    GUIPageCollection* pages = g_gameGUIThing ? g_gameGUIThing->LoadPageCollections(
                                                    kFrameworkLanguagePageFile, kGUILoadLibrary)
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
        while (record->count < kFrameworkLanguageListMax &&
               languageList[record->count] != kFrameworkLanguageEnd) {
            if (languageList[record->count] == currentLanguage)
                selected = record->count;
            ++record->count;
        }
    }
    g_languageSelectActive = record;

    if (GUIMenu* menu = GUIMenu::From(LanguageSelectFind("LSMenu")))
        menu->startEntry = selected;
    FrameworkBootAdvance(kFrameworkBootLanguagePage);
    if (!PlayEngine::ShowPage("LanguageSelect", 0, 1, 2, 0)) {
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

int OnGUIEventLanguageSelectMenu(GUIDrawObject* object, int32_t event, float) {
    FrameworkLanguageSelect* r = g_languageSelectActive;
    if (event != kGUIEventSelect || !r)
        return 1;

    GUIMenu* menu = nullptr;
    for (GUIDrawObject* o = object; o && !menu; o = o->parent)
        menu = GUIMenu::From(o);
    if (!menu)
        menu = GUIMenu::From(LanguageSelectFind("LSMenu"));
    const int32_t position = menu ? menu->GetCurrentEntry() : -1;
    if (position >= 0 && position < r->count && r->languages)
        QoSetLanguage(r->languages[position]);
    else
        QO_WARNING("OnGUIEventLanguageSelectMenu: entry %d is not a listed language", position);

    PlayEngine::HideLayer(-1);
    if (g_gameGUIThing && r->pages)
        g_gameGUIThing->UnloadPageCollection(r->pages);
    r->pages = nullptr;
    g_languageSelectActive = nullptr;
    LanguageSelectUnregister();

    if (g_gameFramework) {
        FrameworkEventData data = {kFrameworkEventLanguageChosen, 0xFFFFFFFFu, -1, 0};
        FrameworkBroadcastEvent(&g_gameFramework->listeners, kFrameworkEventLanguageChosen, &data);
    }
    return 1;
}

int OnGUIEventGetLangMenuCount(GUIDrawObject*, int32_t, float) {
    return g_languageSelectActive ? g_languageSelectActive->count : 0;
}

int OnGUIEventGetLangMenuEntry(GUIDrawObject* object, int32_t, float value) {
    if (!object)
        return 0;
    const int32_t position = LanguageSelectPosition(value);
    const char* name = "";
    if (position >= 0) {
        const int32_t language = g_languageSelectActive->languages[position];
        if (language >= 0 && language < kFrameworkLanguageMenuNameCount)
            name = kFrameworkLanguageMenuNames[language];
    }
    GUIDrawObject* text = GUIDrawObject::FindDescendant(object, "Text");
    (text ? text : object)->SetText(name);
    return position >= 0 ? 1 : 0;
}

void FrameworkLanguageSelectResetForTests() { g_languageSelectActive = nullptr; }
