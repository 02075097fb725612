#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/GUI/SaveService.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qotextload.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/GUI/GUIMenu.h"

#include <cstring>

constinit GameGUIThing* g_gameGUIThing = nullptr;
constinit GUIServiceCounts g_guiServiceCounts = {};
constinit GUICollections g_guiCollections = {};

namespace {

constinit GUIPageCollectionReader g_gameGUIThingReader = nullptr;

bool GameGUIThingListRemove(GUICollectionList* list, GUIPageCollection* collection) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->items[i] != collection)
            continue;
        for (int32_t j = i + 1; j < list->count; ++j)
            list->items[j - 1] = list->items[j];
        list->items[--list->count] = nullptr;
        return true;
    }
    return false;
}

void GameGUIThingDeleteAll(GUICollectionList* list) {
    while (list->count > 0) {
        GUIPageCollection* collection = list->items[0];
        GameGUIThingListRemove(list, collection);
        GUIPageCollection::Delete(collection);
    }
}

void GameGUIThingResetMenus(GUIDrawObject* object) {
    for (GUIDrawObject* child = object->firstChild; child; child = child->nextSibling) {
        if (GUIMenu* menu = GUIMenu::From(child))
            menu->ResetSelection();
        GameGUIThingResetMenus(child);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Page collections

GUIPageCollection* GUIPageCollection::Create(const char* fileName) {
    auto* collection = new GUIPageCollection{};
    if (fileName) {
        std::strncpy(collection->fileName, fileName, kGUIFileNameMax - 1);
        collection->fileName[kGUIFileNameMax - 1] = '\0';
    }
    return collection;
}

void GUIPageCollection::Delete(GUIPageCollection* collection) {
    if (!collection)
        return;
    for (int32_t i = 0; i < collection->pageCount; ++i)
        GUIDrawObject::Delete(collection->pages[i]);
    delete collection;
}

bool GUIPageCollection::AddPage(GUIDrawObject* page) {
    if (!page || pageCount >= kGUIListMax)
        return false;
    pages[pageCount++] = page;
    return true;
}

void GUISetPageCollectionReader(GUIPageCollectionReader reader) { g_gameGUIThingReader = reader; }

void GUICollectionsResetForTests() {
    GameGUIThingDeleteAll(&g_guiCollections.loaded);
    GameGUIThingDeleteAll(&g_guiCollections.deleted);
    g_gameGUIThingReader = nullptr;
}

// ---------------------------------------------------------------------------
// The GUI thing

GameGUIThing::GameGUIThing(MemoryManager* guiPool) : BaseThing(0x1, 0x81), pool(guiPool) {
    g_gameGUIThing = this;
}

GameGUIThing::~GameGUIThing() {
    GameGUIThingDeleteAll(&g_guiCollections.loaded);
    GameGUIThingDeleteAll(&g_guiCollections.deleted);
    if (g_gameGUIThing == this)
        g_gameGUIThing = nullptr;
}

void GameGUIThing::Update(int32_t, ThingUpdateData* data) {
    if (data)
        frameTime = data->frameTime;
    PurgeDeletedCollections();
}

void GUILoadSaveService() {
    ++g_guiServiceCounts.loadSave;
    SaveGame_UpdateStorage();
}

void GUIDrawPassAndBootDisplay(int32_t, int32_t, int32_t, int32_t, float, int32_t, int32_t, int32_t,
                               int32_t) {
    ++g_guiServiceCounts.bootDisplay;
}

void GUIDraw(int32_t) { ++g_guiServiceCounts.draw; }

GUIPageCollection* GameGUIThing::LoadPageCollections(const char* fileName, int32_t flags) {
    GUIPageCollection* collection =
        g_gameGUIThingReader && fileName ? g_gameGUIThingReader(fileName, flags) : nullptr;
    if (!collection)
        return nullptr;
    GUICollectionList& loaded = g_guiCollections.loaded;
    if (loaded.count >= kGUIListMax) {
        QO_WARNING("LoadPageCollections: too many GUI files loaded; %s dropped", fileName);
        GUIPageCollection::Delete(collection);
        return nullptr;
    }
    loaded.items[loaded.count++] = collection;
    for (int32_t i = 0; i < collection->pageCount; ++i)
        GUIAddPage(collection->pages[i]);
    return collection;
}

void GameGUIThing::UnloadPageCollection(GUIPageCollection* collection) {
    GUICollectionList& deleted = g_guiCollections.deleted;
    if (!collection || deleted.count >= kGUIListMax ||
        !GameGUIThingListRemove(&g_guiCollections.loaded, collection))
        return;
    for (int32_t i = 0; i < collection->pageCount; ++i)
        GUIForgetPage(collection->pages[i]);
    deleted.items[deleted.count++] = collection;
}

void GameGUIThing::PurgeDeletedCollections() { GameGUIThingDeleteAll(&g_guiCollections.deleted); }

GUIDrawObject* GameGUIThing::FindDrawObject(const char* name) { return GUIFindDrawObject(name); }

void GameGUIThing::FixUpStringTableText() { ++g_guiServiceCounts.stringFixUps; }

void FrameworkGUIStart() {
    ++g_guiServiceCounts.frameworkStarts;
    GUIRegisterCallback("GUIOkayContinue", GUIOkayContinue);
    GUIRegisterCallback("OnGUIEventFrameworkFade", OnGUIEventFrameworkFade);
    GUIRegisterCallback("OnGUIEventSystemPage", OnGUIEventSystemPage);
}

int32_t TextTablePoolLoader(const char* fileName, uintptr_t* top, uintptr_t end) {
    return QoTextTableLoad(fileName, top, end);
}

// ---------------------------------------------------------------------------
// The play engine

GUIDrawObject* PlayEngine::ShowPage(const char* pageName, int32_t, int32_t, int32_t, int32_t) {
    if (!pageName)
        return nullptr;
    GUIDrawObject* page = nullptr;
    for (int32_t i = 0; i < g_guiState.pages.count && !page; ++i)
        if (QoStrICmp(g_guiState.pages.pages[i]->name, pageName) == 0)
            page = g_guiState.pages.pages[i];
    if (!page)
        return nullptr;
    page->Reset();
    page->visibility |= 1u;
    GameGUIThingResetMenus(page);
    GUIPageListAdd(&g_guiState.shown, page);
    GUIObject::Play(page, 1, 0, 0, -1, -1);
    return page;
}

void PlayEngine::HideLayer(int32_t) {
    GUIPageList& shown = g_guiState.shown;
    while (shown.count > 0) {
        GUIDrawObject* page = shown.pages[shown.count - 1];
        page->visibility &= ~1u;
        GUIPageListRemove(&shown, page);
    }
}
