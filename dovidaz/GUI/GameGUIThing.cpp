/*
 * Holds the loaded page collections, shows their pages in numbered layers and drives both once per
 * frame. Update reads the pads and sends input and time events to the shown pages, Render draws
 * the layers up to the fade layer, and a frame-end hook draws the popup layer. Files are parsed
 * into a tree, their collections are moved into the thing's own list, and unloaded collections
 * wait in a second list until the end of Update. The constructor publishes the thing in
 * g_gameGUIThing, through which the engine finds pages and the camera, so the engine shows and
 * finds nothing without it. Init comes before loading, since it names the object pool and builds
 * the asset lists.
 */
#include "dovidaz/GUI/GameGUIThing.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qocore/qoutil.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qotextload.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ScreenOverlays.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIDrawInstance.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIFmv.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GUIParticle.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/SaveService.h"
#include "dovidaz/Serialise/ParseNode.h"

#include <cstdio>

constinit GameGUIThing* g_gameGUIThing = nullptr;
// Calls counted by the three service functions near the end, two of which do nothing else.
constinit GUIServiceCounts g_guiServiceCounts = {};
// A borrowed pointer: the collection belongs to the thing's lists, so it is set to null when that
// collection is purged or the thing is destroyed.
constinit PageCollection* g_frameworkGUICollection = nullptr;

namespace {

// Set by PlayPage and ResetTime. Until then Update sends the layers no time events, though it
// still evaluates the keyframes of visible pages.
constexpr uint32_t kGameGUIThingRunning = 1u << 1;
// Inclusive upper limit, tested after parsing; the lower limit is the parser's minimumVersion, set
// in the constructor.
constexpr float kGameGUIThingNewestVersion = 44.0f;
constexpr int32_t kGameGUIThingQueuedAssets = 128;
// As a page's nextScreen, this hides the layer when the page finishes instead of leading on to
// another page.
constexpr char kGameGUIThingNoScreen[] = "<NOSCREEN>";

bool GameGUIThingPopupActive() { return g_frameworkImpose && g_frameworkImpose->IsImposed(); }

// The visitor of the name searches: records every object of the name it
// visits and goes on until it holds one.
class GameGUIThingFindVisitor : public IVisitor {
public:
    // Only the pointer is kept, so the text must outlive the search.
    explicit GameGUIThingFindVisitor(const char* wanted) : name(wanted) {}
    void Visit(GUIObject* object) override {
        if (object->name.EqualsCStr(name))
            result = static_cast<GUIDrawObject*>(object);
    }
    bool GoOn() override { return result == nullptr; }
    const char* name;
    GUIDrawObject* result = nullptr;
};

// Runs the instance fix-up on each object visited; GoOn never stops it, since one fixed instance
// says nothing about the next.
class GameGUIThingInstanceVisitor : public IVisitor {
public:
    void Visit(GUIObject* object) override { GUI_FixUpInstance(object); }
    bool GoOn() override { return true; }
};

// The first named group of that name directly under the node.
ParseNode* GameGUIThingGroup(ParseNode* node, const char* groupName) {
    // Names are compared by hash alone, and a node that carries an object is passed over even if
    // its name matches.
    const int32_t key = QoStrHash(groupName);
    for (ParseNode* c = node->children.Head(); c; c = c->Next())
        if (!c->object && c->nameHash == key)
            return c;
    return nullptr;
}

// Draws one page under the identity matrix in opaque white.
void GameGUIThingDrawPage(GUIPage* page) {
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    page->Draw(&identity, 0xFFFFFFFFu);
}

// Null leaves the current camera in place, which covers a thing whose camera could not be
// allocated.
void GameGUIThingMakeCurrent(QoCamera* camera) {
    if (camera)
        QoRndrSetCamera(nullptr, camera, 0);
}

// The hook takes no argument, so it reaches the engine through the global; once the destructor has
// cleared that, the hook does nothing.
void GameGUIThingFrameEndDraw() {
    if (g_gameGUIThing)
        g_gameGUIThing->engine.RenderPopupLayer();
}

// Notes in the log which page a layer shows.
void GameGUIThingLogLayer(int32_t layer, const GUIPage* page) {
    // A long page name is cut to fit the buffer.
    char line[160];
    std::snprintf(line, sizeof line, "GUI layer %d shows %s\n", int(layer),
                  page && page->name.CStr() ? page->name.CStr() : "a page without a name");
    QoDebugPrint(line);
}

int32_t GameGUIThingPageCount(const PageCollection* collection) {
    return collection ? collection->pages.GetCount() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pad repeat

uint32_t PadRepeat::Update(const QoPad* pad) {
    // Answers the bits that count as input this frame. With an initialDelay of 0.5, an interval of
    // 0.25 and frames of 0.125, a held button answers on the press, again four frames later, then
    // every second frame.
    if (!pad)
        return 0;
    const QoPadState& s = pad->state;
    // Stick directions share the bits of the direction buttons, so a caller can test kQoPadLeft
    // for either.
    const uint32_t pressed = s.pressed | s.stickDirsPressed;
    const uint32_t held = s.buttons | s.stickDirs;
    // Only the new bits are answered and the delay starts over: pressing Down while Right is held
    // gives Down alone, and both again once the delay has run out.
    if (pressed) {
        timer = initialDelay;
        return pressed;
    }
    if (!held) {
        timer = 0.0f;
        return 0;
    }
    // Zero means that no repeat is running, so an initialDelay of 0 turns repeats off and an
    // interval of 0 allows just one.
    if (timer == 0.0f)
        return 0;
    timer -= QoTimeGetFrameDelta();
    if (timer > 0.0f)
        return 0;
    // The timer is set, not added to, so a long frame gives one repeat and not several.
    timer = interval;
    return held;
}

// ---------------------------------------------------------------------------
// The play engine

PlayEngine::PlayEngine() {
    systemPage.name.SetCStr("SystemPage");
    systemPage.useBackgroundCol = 0;
    fadePage.name.SetCStr("FadePage");
    systemPage.layer = kPlayEngineSystemLayer;
    fadePage.layer = kPlayEngineFadeLayer;
    // Both pages are members of the engine: they fill their layers before a file is loaded and are
    // never deleted themselves, only emptied.
    layers[kPlayEngineSystemLayer] = &systemPage;
    layers[kPlayEngineFadeLayer] = &fadePage;
    // The popup layer is drawn from this hook, apart from Render.
    QoSetFrameEndDrawHook(GameGUIThingFrameEndDraw);
}

PlayEngine::~PlayEngine() = default;

GUIPage* PlayEngine::LayerPage(int32_t layer) const {
    // Null means either an empty layer or a number out of range, so callers may pass a page's
    // layer unchecked.
    return layer >= 0 && layer < kPlayEngineLayers ? layers[layer] : nullptr;
}

GUIPage* PlayEngine::ShowPage(const char* pageName, int32_t push, int32_t immediate,
                              int32_t resetMode, int32_t skipIfCurrent) {
    // A non-null answer says that the page was found, not that it is showing: it may be waiting in
    // pending, or PlayPage may have turned it down.
    if (!pageName || !g_gameGUIThing)
        return nullptr;
    GUIPage* page = g_gameGUIThing->FindPage(pageName);
    if (!page)
        return nullptr;
    const int32_t layer = page->layer;
    const GUIPage* shown = LayerPage(layer);
    // A paused page keeps its layer, and the request waits until OnPageFinished is called for that
    // layer. There is one slot per layer, so a later request replaces an earlier one. A non-null
    // shown page also proves that the layer is a valid index.
    if (!immediate && shown && shown->playState == kGUIClipPaused) {
        pending[layer] = {page, push, resetMode};
        return page;
    }
    PlayPage(page, push, resetMode, skipIfCurrent);
    return page;
}

bool PlayEngine::PlayPage(GUIPage* page, int32_t push, int32_t resetMode, int32_t skipIfCurrent) {
    if (!page)
        return false;
    const int32_t layer = page->layer;
    if (layer < 0 || layer >= kPlayEngineLayers) {
        QO_WARNING("PlayEngine: page \"%s\" names layer %d; it is not shown",
                   page->name.CStr() ? page->name.CStr() : "", int(layer));
        return false;
    }
    // Tested before the history and the events, so asking for the current page again neither adds
    // an entry nor restarts it.
    if (skipIfCurrent && layers[layer] == page)
        return false;
    // With a full history the page still plays but is not recorded.
    if (push && historyCount < kPlayEngineHistory)
        history[historyCount++] = page;
    // The old page is told while it still holds the layer, and the event carries the page that
    // follows it. Replaying the same page sends no such event.
    if (GUIPage* previous = layers[layer]; previous && previous != page) {
        EventDisplayFinished finished(page);
        GUI_SendEventDown(previous, kGUIEventPageDisplayFinished, &finished, 0.0f, false);
    }
    layers[layer] = page;
    GameGUIThingLogLayer(layer, page);
    EventData reset;
    // The reset precedes the play events so that the page starts from its reset state.
    // kGUIResetAll sends it down the page, kGUIResetMe to the page alone, and other modes keep the
    // state as it was.
    if (resetMode == kGUIResetAll)
        GUI_SendEventDown(page, kGUIEventReset, &reset, 0.0f, false);
    else if (resetMode == kGUIResetMe)
        GUI_SendEvent(page, kGUIEventReset, &reset, 0.0f, false);
    EventPlayData play(0, -1.0f, -1);
    GUI_SendEventDown(page, kGUIEventAboutToPlay, &play, 0.0f, false);
    const bool answer = GUI_SendEventDown(page, kGUIEventPlay, &play, 0.0f, false);
    flags |= kGameGUIThingRunning;
    return answer;
}

bool PlayEngine::HideLayer(int32_t layer) {
    // -1 stands for all layers below kPlayEngineOrdinaryLayers. HideLayer is called before answer
    // is tested, so one refusal does not keep the remaining layers from being hidden.
    if (layer == -1) {
        bool answer = true;
        for (int32_t l = 0; l < kPlayEngineOrdinaryLayers; ++l)
            answer = HideLayer(l) && answer;
        return answer;
    }
    GUIPage* page = LayerPage(layer);
    // An empty layer counts as hidden and answers true; a number out of range answers false.
    if (!page)
        return layer >= 0 && layer < kPlayEngineLayers;
    EventDisplayFinished finished(nullptr);
    const bool answer = GUI_SendEvent(page, kGUIEventPageDisplayFinished, &finished, 0.0f, false);
    // A handler of the event may already have put another page here, which must not be cleared.
    if (layers[layer] == page)
        layers[layer] = nullptr;
    return answer;
}

void PlayEngine::HidePage(GUIPage* page) {
    if (!page)
        return;
    for (int32_t l = 0; l < kPlayEngineLayers; ++l)
        if (layers[l] == page)
            HideLayer(l);
}

GUIPage* PlayEngine::Back(int32_t resetMode) {
    // The last entry is the page shown, so going back takes two. From A, B, C the C is dropped and
    // B plays; push is 0, which leaves A, B and not A, B, B.
    if (historyCount < 2)
        return nullptr;
    history[--historyCount] = nullptr;
    GUIPage* page = history[historyCount - 1];
    PlayPage(page, 0, resetMode, 0);
    return page;
}

void PlayEngine::OnPageFinished(GUIPage* page) {
    if (!page || page->layer < 0 || page->layer >= kPlayEngineLayers)
        return;
    const int32_t layer = page->layer;
    // A waiting request goes before the page's own nextScreen.
    if (pending[layer].page) {
        // Copied out and cleared first, because PlayPage sends events whose handlers could come
        // back here and find the same request again.
        const Pending next = pending[layer];
        pending[layer] = {};
        PlayPage(next.page, next.push, next.resetMode, 0);
        return;
    }
    if (page->nextScreen.EqualsCStr(kGameGUIThingNoScreen)) {
        HideLayer(layer);
        return;
    }
    const char* next = page->nextScreen.CStr();
    // A page that names no next screen stays in its layer.
    if (!next || !next[0])
        return;
    // The search covers all kinds of draw object, so the type is tested before the cast; a match
    // that is not a page changes nothing.
    GUIDrawObject* target = FindDrawObject(next);
    if (target && target->IsType(kGUITypePage))
        PlayPage(static_cast<GUIPage*>(target), 1, kGUIResetAll, 0);
}

void PlayEngine::ResetTime() {
    flags |= kGameGUIThingRunning;
    for (GUIPage* page : layers) {
        if (!page)
            continue;
        EventData data;
        GUI_SendEvent(page, kGUIEventTimeReset, &data, 0.0f, false);
    }
}

void PlayEngine::Update(ThingUpdateData* data) {
    // Queued input takes the place of the pads: in a frame where some was applied, the pads are
    // not read and their repeat timers stand still.
    if (!GUI_ApplyQueuedInput() && data)
        DispatchInput(data);
    // While a popup is up, the layers below its own get neither time events nor keyframe updates,
    // so they stand still.
    const int32_t first = GameGUIThingPopupActive() ? kPlayEnginePopupLayer : 0;
    for (int32_t l = first; l < kPlayEngineLayers; ++l) {
        if (layers[l] && (flags & kGameGUIThingRunning)) {
            EventData time;
            GUI_SendEventDown(layers[l], kGUIEventTime, &time, 0.0f, true);
        }
        // Read again after the time event, whose handlers may have hidden or replaced the page.
        GUIPage* page = layers[l];
        if (page && page->IsVisible()) {
            page->EvaluateKeyframes();
            for (ISerialise* c = page->objects.Head(); c; c = c->Next())
                static_cast<GUIDrawObject*>(c)->UpdateKeyframes();
        }
    }
    GUI_PlayMenuSounds();
}

void PlayEngine::DispatchInput(ThingUpdateData* data) {
    GUIObject* focus = GUI_GetInputFocus();
    if (!focus || !data)
        return;
    // During a popup, input passes only if the focus lies on the popup layer's page; a focus that
    // is no draw object is refused too.
    if (GameGUIThingPopupActive()) {
        auto* drawn = dynamic_cast<GUIDrawObject*>(focus);
        if (!drawn || drawn->FindEnclosingPage() != layers[kPlayEnginePopupLayer])
            return;
    }
    // Only the pads the repeat records cover.
    const int32_t count = data->two < kPlayEnginePads ? data->two : kPlayEnginePads;
    for (int32_t i = 0; data->pads && i < count; ++i) {
        const QoPad* pad = data->pads[i];
        if (!pad)
            continue;
        const uint32_t repeat = padRepeat[i].Update(pad);
        const uint32_t pressed = pad->state.pressed;
        QoPadService(&pad->state);
        // Left wins over right and up over down, but the two axes are separate, so a diagonal
        // sends two events.
        if (repeat & kQoPadLeft)
            GUI_SendInput(kGUIEventInputLeft, i);
        else if (repeat & kQoPadRight)
            GUI_SendInput(kGUIEventInputRight, i);
        if (repeat & kQoPadUp)
            GUI_SendInput(kGUIEventInputUp, i);
        else if (repeat & kQoPadDown)
            GUI_SendInput(kGUIEventInputDown, i);
        // Unlike the directions, these fire on the press only and do not repeat. padValue tells
        // whether the pad's index goes with the event: on pad 1, bit 0x40 sends kGUIEventInputA
        // with 1, while bit 0x800 sends kGUIEventInputStart with 0.
        static constexpr struct {
            uint32_t bit;
            int32_t event;
            bool padValue;
        } kButtons[] = {
            {0x40, kGUIEventInputA, true},        {0x20, kGUIEventInputB, true},
            {0x10, kGUIEventInputY, true},        {0x80, kGUIEventInputX, true},
            {0x100, kGUIEventInputSelect, false}, {0x800, kGUIEventInputStart, false},
            {0x4, kGUIEventInputButton4, false},  {0x8, kGUIEventInputButton8, false},
        };
        for (const auto& b : kButtons)
            if (pressed & b.bit)
                GUI_SendInput(b.event, b.padValue ? i : 0);
    }
}

void PlayEngine::Render(int32_t phase) {
    for (int32_t l = 0; l <= kPlayEngineFadeLayer; ++l) {
        GUIPage* page = layers[l];
        if (!page)
            continue;
        const bool inGame = page->RendersInGame();
        // Phase 0 draws the pages that render in game and other phases draw the rest, so a page is
        // drawn in one kind of phase only.
        if (inGame != (phase == 0))
            continue;
        // An earlier page may have left another camera current, and the fade must not be drawn
        // through it.
        if (l == kPlayEngineFadeLayer && g_gameGUIThing)
            GameGUIThingMakeCurrent(g_gameGUIThing->camera);
        GameGUIThingDrawPage(page);
    }
    if (phase == 0)
        GUI_ClearPendingGameCamera();
}

void PlayEngine::RenderPopupLayer() {
    GameGUIThing* gui = g_gameGUIThing;
    if (!gui)
        return;
    // The countdown is shared with GameGUIThing::Update. A frame that makes both calls takes two
    // off, so the 6 set by Init lasts three such frames.
    if (gui->skipFrames > 0) {
        --gui->skipFrames;
        return;
    }
    GUIPage* page = layers[kPlayEnginePopupLayer];
    if (!page)
        return;
    // The hook runs amid other drawing, so lighting and camera are saved here and put back after
    // the page.
    QoRndrPushLightingState();
    gui->defaultLight.Apply();
    QoCamera saved = *QoCameraCurrent;
    GameGUIThingMakeCurrent(&saved);
    GameGUIThingMakeCurrent(gui->camera);
    GameGUIThingDrawPage(page);
    GameGUIThingMakeCurrent(&saved);
    QoRndrRestoreLightingState();
}

void PlayEngine::Forget(const GUIPage* page) {
    // For a page about to go away: layers, pending requests and history hold plain pointers, which
    // would otherwise dangle. Unlike HideLayer, it sends the page no event.
    if (!page)
        return;
    for (int32_t l = 0; l < kPlayEngineLayers; ++l) {
        if (layers[l] == page)
            layers[l] = nullptr;
        if (pending[l].page == page)
            pending[l] = {};
    }
    // Closes the gaps in place and keeps the order: forgetting A in A, B, A, C leaves B, C, a
    // count of 2 and two cleared slots.
    int32_t kept = 0;
    for (int32_t i = 0; i < historyCount; ++i)
        if (history[i] != page)
            history[kept++] = history[i];
    for (int32_t i = kept; i < historyCount; ++i)
        history[i] = nullptr;
    historyCount = kept;
}

GUIDrawObject* PlayEngine::FindDrawObject(const char* objectName) {
    if (!objectName || !g_gameGUIThing)
        return nullptr;
    // Library objects are left out here, unlike in GameGUIThing::FindDrawObject. The loop does not
    // test for a hit itself but leaves stopping to the visitor's GoOn.
    GameGUIThingFindVisitor visitor(objectName);
    for (ISerialise* c = g_gameGUIThing->collections.Head(); c; c = c->Next())
        static_cast<PageCollection*>(c)->Accept(&visitor);
    return visitor.result;
}

// ---------------------------------------------------------------------------
// The GUI thing

GameGUIThing::GameGUIThing() : BaseThing(0x1, 0x81) {
    parser.minimumVersion = 11.0f;
    parser.projectProperties = &projectProperties;
    camera = Camera_Alloc();
    if (camera) {
        // Row 3 is the position: the camera sits at the origin, moved half a unit along negative
        // z.
        camera->mtx.m[3][0] = 0.0f;
        camera->mtx.m[3][1] = 0.0f;
        camera->mtx.m[3][2] = -0.5f;
        camera->mtx.m[3][3] = 1.0f;
    }
    library.name.SetCStr("Library");
    // A second thing would take over both globals, which is why the destructor clears them only if
    // they still point to this one.
    g_guiCallbacks = &callbacks;
    g_gameGUIThing = this;
}

GameGUIThing::~GameGUIThing() {
    GUI_ReleaseMoviePlayers();
    // Nothing queued or focused outlives the objects.
    GUI_DropEvents();
    // Deleted while the GUI object pool they came from is still named.
    deletedCollections.DeleteAll();
    defaultLight.objects.DeleteAll();
    library.pages.DeleteAll();
    collections.DeleteAll();
    // These pages are destroyed with the engine after this body, when g_guiObjectPool is already
    // null, so their contents are deleted now.
    for (GUIPage* page : {&engine.systemPage, &engine.fadePage}) {
        page->objects.DeleteAll();
        page->instances.DeleteAll();
    }
    callbacks.Clear();
    parser.FreeParseTree();
    // The assets go while the GUI object pool they came from is named.
    for (ISerialiseList* list :
         {static_cast<ISerialiseList*>(g_guiBitmaps), static_cast<ISerialiseList*>(g_guiFonts),
          static_cast<ISerialiseList*>(g_guiScenes), g_guiDeletedAssets})
        if (list)
            list->DeleteAll();
    g_guiDefaultFont = nullptr;
    if (camera)
        QoCameraPoolRelease(camera);
    if (g_guiCallbacks == &callbacks)
        g_guiCallbacks = nullptr;
    if (g_frameworkGUICollection)
        g_frameworkGUICollection = nullptr;
    if (g_gameGUIThing == this)
        g_gameGUIThing = nullptr;
    g_guiObjectPool = nullptr;
}

int GameGUIThing::OnEvent(int32_t, FrameworkEventData*) { return 1; }

void GameGUIThing::Init(MemoryManager* pool) {
    // Named first, because the steps below and all later loading may need the pool.
    g_guiObjectPool = pool;
    parser.includeAllocator = pool;
    g_guiFilter = {1, kGUIPlatformPc};
    GUI_BuildAssetLists();
    GUI_CreateRenderLayers();
    skipFrames = 6;
    GUI_ClearDelayedEvents();
    engine.ResetTime();
    GameGUIThingLogLayer(kPlayEngineSystemLayer, engine.layers[kPlayEngineSystemLayer]);
    GameGUIThingLogLayer(kPlayEngineFadeLayer, engine.layers[kPlayEngineFadeLayer]);
}

void GameGUIThing::Update(int32_t, ThingUpdateData* data) {
    // Without data the last timeStep stands, and the scene animations advance by it again.
    if (data)
        timeStep = data->frameTime;
    GUI_UpdateDeletedAssets();
    GUI_UpdateMoviePlayers();
    // While frames are skipped, pages get no input, time or keyframes, but assets, movies, scene
    // animations and the purge carry on.
    if (skipFrames <= 0)
        engine.Update(data);
    else
        --skipFrames;
    GUI_UpdateSceneAnimations(timeStep);
    // Last, so that a collection unloaded by an event in engine.Update is deleted only when the
    // engine has finished walking its pages.
    PurgeDeletedCollections();
}

void GameGUIThing::Render(int32_t phase, FrameworkEventData*) {
    QoRndrPushLightingState();
    defaultLight.Apply();
    QoCamera saved = *QoCameraCurrent;
    GameGUIThingMakeCurrent(&saved);
    // Delayed events run before drawing, so what they change shows in this very pass, and before
    // the GUI camera takes over.
    GUI_ProcessDelayedEvents();
    GameGUIThingMakeCurrent(camera);
    engine.Render(phase);
    GUI_SweepParticles();
    GameGUIThingMakeCurrent(&saved);
    QoRndrRestoreLightingState();
}

PageCollection* GameGUIThing::LoadPageCollections(const char* fileName, int32_t loadLibrary,
                                                  MemoryManager* parsePool) {
    if (!fileName || !QoFileExists(fileName))
        return nullptr;
    // The pool is a global that other parsing uses too, so the old value is put back once the tree
    // is freed.
    MemoryManager* outerPool = g_parseTreePool;
    g_parseTreePool = parsePool ? parsePool : GUI_ObjectPool();
    GUI_AllocLoadQueue(kGameGUIThingQueuedAssets);
    const int32_t read = parser.LoadFile(fileName);
    // A file of version 45.0 can parse and still be refused here: its collections are not taken
    // over and the answer is null.
    const bool loaded =
        read == kTreeParserLoaded && parser.fileVersion <= kGameGUIThingNewestVersion;
    PageCollection* result = nullptr;
    int32_t pages = 0;
    if (loaded) {
        if (ParseNode* group = GameGUIThingGroup(&parser.root, "PageCollections")) {
            for (ParseNode* c = group->children.Head(); c; c = c->Next()) {
                auto* collection = dynamic_cast<PageCollection*>(c->object);
                // Owned or already listed collections are passed over, so that none ends up in two
                // places and is deleted twice.
                if (!collection || collection->owner || collections.Contains(collection))
                    continue;
                // With several collections in a file they are all kept, and the last one is the
                // answer.
                result = collection;
                collections.InsertAfter(collection, nullptr);
                PageCollection::Rewind(collection);
                pages += GameGUIThingPageCount(collection);
            }
        }
    } else if (read == kTreeParserLoaded) {
        QO_WARNING("LoadPageCollections: %s has version %.1f; versions 11.0 to 44.0 are read",
                   fileName, double(parser.fileVersion));
    }
    // Freed before LoadLibrary, which reads its own file with the same parser.
    parser.FreeParseTree(&collections);
    g_parseTreePool = outerPool;
    if (loaded) {
        char line[320];
        std::snprintf(line, sizeof line, "GUI file loaded: %s, pages %d\n", fileName, int(pages));
        QoDebugPrint(line);
        // Once LoadLibrary has read its file, it fixes up the instances of every collection
        // itself.
        if (loadLibrary)
            LoadLibrary();
        else
            FixUpInstances(result);
    }
    // Runs after a failed load as well, since assets may have been queued before the parser
    // stopped.
    GUI_LoadQueuedAssets();
    GUI_RefreshBitmapMaterials();
    return result;
}

int32_t GameGUIThing::LoadLibrary() {
    const char* file = projectProperties.libraryFile.CStr();
    // The name comes from a GUI file: it stays below the data folder.
    if (const char* refused = TreeParser_RefusedName(file)) {
        QO_WARNING("GUI library file \"%s\": a name %s", file, refused);
        return -1;
    }
    if (!QoFileExists(file))
        return -1;
    // Deleted only once the new file is known to exist: a missing file keeps the old library,
    // while one that fails to parse leaves it empty.
    library.pages.DeleteAll();
    MemoryManager* outerPool = g_parseTreePool;
    g_parseTreePool = GUI_ObjectPool();
    const int32_t read = parser.LoadFile(file);
    if (read == kTreeParserLoaded) {
        if (ParseNode* group = GameGUIThingGroup(&parser.root, "LibraryPages")) {
            for (ParseNode* c = group->children.Head(); c; c = c->Next()) {
                auto* page = dynamic_cast<GUIPage*>(c->object);
                // A page with an owner goes with that owner, so only free ones are taken into the
                // library.
                if (page && page->IsType(kGUITypePage) && !page->owner)
                    library.pages.InsertAfter(page, nullptr);
            }
        }
    }
    parser.FreeParseTree();
    g_parseTreePool = outerPool;
    // Null covers all collections, since instances in any of them may refer to the library pages
    // just replaced.
    FixUpInstances(nullptr);
    return read;
}

void GameGUIThing::UnloadPageCollection(PageCollection* collection) {
    if (!collection || !collections.Contains(collection))
        return;
    // From here searches no longer find its pages, but they stay in memory until the purge, so an
    // event handler may unload the collection it belongs to. A second call for the same collection
    // does nothing.
    collections.Remove(collection);
    deletedCollections.InsertAfter(collection, nullptr);
}

void GameGUIThing::PurgeDeletedCollections() {
    // Takes the head each time instead of following Next, which would read a collection already
    // deleted.
    while (ISerialise* head = deletedCollections.Head()) {
        auto* collection = static_cast<PageCollection*>(head);
        deletedCollections.Remove(collection);
        if (g_frameworkGUICollection == collection)
            g_frameworkGUICollection = nullptr;
        delete collection;
        GUI_CompactAssetLists();
    }
}

GUIDrawObject* GameGUIThing::FindDrawObject(const char* objectName) {
    if (!objectName)
        return nullptr;
    GameGUIThingFindVisitor visitor(objectName);
    library.Accept(&visitor);
    for (ISerialise* c = collections.Head(); c; c = c->Next())
        static_cast<PageCollection*>(c)->Accept(&visitor);
    return visitor.result;
}

GUIPage* GameGUIThing::FindPage(const char* pageName) {
    if (!pageName)
        return nullptr;
    // The first match in list order wins. Library pages are not searched, so ShowPage cannot show
    // one by name.
    for (ISerialise* c = collections.Head(); c; c = c->Next())
        if (GUIPage* page = static_cast<PageCollection*>(c)->FindPage(pageName))
            return page;
    return nullptr;
}

void GameGUIThing::AcceptAll(IVisitor* visitor, bool includeLibrary) {
    if (includeLibrary)
        library.Accept(visitor);
    for (ISerialise* c = collections.Head(); c; c = c->Next())
        static_cast<PageCollection*>(c)->Accept(visitor);
}

void GameGUIThing::AcceptInstances(IVisitor* visitor, PageCollection* collection) {
    // Null stands for every loaded collection; the library is not visited.
    if (collection) {
        collection->AcceptInstances(visitor);
        return;
    }
    for (ISerialise* c = collections.Head(); c; c = c->Next())
        static_cast<PageCollection*>(c)->AcceptInstances(visitor);
}

void GameGUIThing::FixUpInstances(PageCollection* collection) {
    GameGUIThingInstanceVisitor visitor;
    AcceptInstances(&visitor, collection);
}

namespace {
// Looks every text object's label up again.
class GameGUIThingTextVisitor : public IVisitor {
public:
    // GUI_AsText gives null for other kinds of object, which are passed over.
    void Visit(GUIObject* object) override {
        if (GameGUI::GUIText* text = GUI_AsText(object))
            text->ResolveText();
    }
    bool GoOn() override { return true; }
};
}  // namespace

void GameGUIThing::FixUpStringTableText() {
    GameGUIThingTextVisitor visitor;
    AcceptAll(&visitor, false);
}

void GameGUIThing::ReportError(const char* text, int32_t level) {
    // Without a handler the message is dropped.
    if (errorHandler)
        errorHandler(text, level);
}

// ---------------------------------------------------------------------------
// The framework's GUI and services

PageCollection* FrameworkGUI_Load() {
    // Registered before loading, so that functions named in the file can be found as it is read.
    FrameworkGUI_RegisterCallbacks();
    g_frameworkGUICollection = g_gameGUIThing
                                   ? g_gameGUIThing->LoadPageCollections(
                                         "framework-data\\GUI\\GameFramework.gix", 1, nullptr)
                                   : nullptr;
    ApiMenu_BindGui();
    // The file's font "FONT" prints the game's screen text, its icons from
    // the GUI's button font.
    auto* font =
        g_guiFonts ? static_cast<GameGUI::GUIFont*>(g_guiFonts->FindByName("FONT")) : nullptr;
    // A font that did not load changes nothing.
    if (font && font->baseFont) {
        ApiText_SetMainFont(font->baseFont);
        // Counted as a use because the text layer goes on printing with this font.
        ++font->useCount;
        // Without a button font the text layer keeps the one it has.
        if (GUI_BaseButtonFont())
            ApiText_SetButtonFont(GUI_BaseButtonFont());
        ApiText_FitButtonGlyphs(font->baseFont, GUI_BaseButtonFont());
        QoQFntSetSpacing(font->baseFont, -4.0f);
    }
    return g_frameworkGUICollection;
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

int32_t TextTablePoolLoader(const char* fileName, uintptr_t* top, uintptr_t end) {
    return QoTextTableLoad(fileName, top, end);
}

void GUIResetForTests() {
    if (GameGUIThing* gui = g_gameGUIThing) {
        PlayEngine& e = gui->engine;
        // Layers, pending requests and history are cleared before the collections are deleted,
        // since they point to pages in them. The thing itself stays, with its two built-in pages
        // back in their layers.
        for (int32_t l = 0; l < kPlayEngineLayers; ++l) {
            e.layers[l] = nullptr;
            e.pending[l] = {};
        }
        e.layers[kPlayEngineSystemLayer] = &e.systemPage;
        e.layers[kPlayEngineFadeLayer] = &e.fadePage;
        for (GUIPage*& page : e.history)
            page = nullptr;
        e.historyCount = 0;
        for (GUIPage* page : {&e.systemPage, &e.fadePage}) {
            page->objects.DeleteAll();
            page->eventFunction = {};
        }
        gui->collections.DeleteAll();
        gui->deletedCollections.DeleteAll();
        gui->library.pages.DeleteAll();
        gui->callbacks.Clear();
        gui->backgroundColour = 0;
    }
    GUIEventsResetForTests();
    GUIDrawObjectResetForTests();
    GUIRenderTextureSlotsResetForTests();
    GUIAssetsResetForTests();
    GUICameraResetForTests();
    GUIParticleResetForTests();
    GUIMenuResetForTests();
    g_guiServiceCounts = {};
    g_frameworkGUICollection = nullptr;
}
