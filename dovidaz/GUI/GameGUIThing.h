// The GUI thing and its play engine.
//
// GameGUIThing is the GUI's one framework thing: it owns the project
// properties, the parser, the play engine, the loaded page collections and
// the library, the default light and the callback registry. Updated in phase
// 0, rendered in phases 0 and 7.
//
// The play engine shows pages on 19 layers, indexed by a page's "Layer": 0
// to 15 ordinary, 16 its own system page ("SystemPage"), 17 its fade page
// ("FadePage"), 18 the imposed popup page. Every frame it sends "time" down
// each layer's page, updates their keyframes and routes pad input to the
// focused object; it draws layers 0 to 17 in the render phases and layer 18
// at the engine's frame end.
//
// Main thread only.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/GUI/GUICallbacks.h"
#include "dovidaz/GUI/GUICamera.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUILight.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/GUI/GUIProjectProperties.h"

#include <cstdint>

class MemoryManager;
struct QoCamera;
struct QoPad;

constexpr int32_t kPlayEngineLayers = 19;
constexpr int32_t kPlayEngineOrdinaryLayers = 16;
constexpr int32_t kPlayEngineSystemLayer = 16;
constexpr int32_t kPlayEngineFadeLayer = 17;
constexpr int32_t kPlayEnginePopupLayer = 18;
constexpr int32_t kPlayEngineHistory = 63;
constexpr int32_t kPlayEnginePads = 4;

// Reset modes of a page being played.
enum : int32_t {
    kGUIResetNone = 0,
    kGUIResetMe = 1,
    kGUIResetAll = 2,
};

// A pad's auto-repeat: a newly pressed button or direction counts at once,
// held it counts again after the initial delay and then every interval.
struct PadRepeat {
    float initialDelay = 0.5f;
    float interval = 0.1f;
    float timer = 0.0f;

    // The word of buttons and directions that count this frame.
    uint32_t Update(const QoPad* pad);
};

class PlayEngine {
public:
    struct Pending {
        GUIPage* page;
        int32_t push;
        int32_t resetMode;
    };

    // Every layer empty but 16 (the system page) and 17 (the fade page).
    PlayEngine();
    PlayEngine(const PlayEngine&) = delete;
    PlayEngine& operator=(const PlayEngine&) = delete;
    ~PlayEngine();

    // The first page of that name in the loaded collections; played now, or
    // kept as its layer's pending page while the layer's page is paused and
    // `immediate` is clear. Null when no page has the name.
    GUIPage* ShowPage(const char* pageName, int32_t push, int32_t immediate, int32_t resetMode,
                      int32_t skipIfCurrent);
    // The page on its layer: the page shown before receives "page display
    // finished"; the page is reset as asked and receives "about to play" and
    // "play". The answer of "play"; false for a page without a layer of the
    // engine or (with skipIfCurrent) already shown.
    bool PlayPage(GUIPage* page, int32_t push, int32_t resetMode, int32_t skipIfCurrent);
    // Empties the layer (-1: layers 0 to 15), its page told "page display
    // finished"; the answer of that page (true for an empty layer).
    bool HideLayer(int32_t layer);
    // HideLayer for every layer showing the page.
    void HidePage(GUIPage* page);
    // The page before the newest of the history, played again; null with
    // fewer than two pages in the history.
    GUIPage* Back(int32_t resetMode);
    // A page's timeline ended: its layer's pending page plays, or its
    // "NextScreen" ("<NOSCREEN>" empties the layer).
    void OnPageFinished(GUIPage* page);
    // Running from now on; "timereset" to every layer's page.
    void ResetTime();
    void Update(ThingUpdateData* data);
    void DispatchInput(ThingUpdateData* data);
    void Render(int32_t phase);
    void RenderPopupLayer();
    // The page leaves every layer, pending record and the history (it is
    // going); no event is sent.
    void Forget(const GUIPage* page);
    // As GameGUIThing::FindDrawObject, without the library.
    GUIDrawObject* FindDrawObject(const char* objectName);
    // The page of a layer; null for an empty layer or one outside 0 to 18.
    GUIPage* LayerPage(int32_t layer) const;
    // The engine's language becomes the language (-1: the current one) and
    // the GUI's platform index the platform (7 is taken as 5, "Pc"): pages
    // show the objects of both from the next draw.
    void SetLanguagePlatform(int32_t language, int32_t platform);

    GUIPage* layers[kPlayEngineLayers] = {};
    Pending pending[kPlayEngineLayers] = {};
    GUIPage systemPage;
    GUIPage fadePage;
    GUIPage* history[kPlayEngineHistory] = {};
    int32_t historyCount = 0;
    uint32_t flags = 0;  // bit 1: running
    PadRepeat padRepeat[kPlayEnginePads];
};

class GameGUIThing : public BaseThing {
public:
    // From the framework pool, 16-byte aligned (the pages it holds are).
    FRAMEWORK_CLASS_ALLOCATION(GameGUIThing, g_frameworkPool)

    using ErrorHandler = void (*)(const char* text, int32_t level);

    // Takes the GUI camera, names the library "Library", sets the parser's
    // lowest version 11.0 and becomes the published GUI thing.
    GameGUIThing();
    // The movie players released; then the collections waiting, the
    // library, the loaded collections, the play engine, the parser and the
    // project properties go; the GUI camera goes back to its pool.
    ~GameGUIThing() override;
    const char* GetName() const override { return "GameGUI"; }
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t phase, FrameworkEventData* data) override;

    // The pool becomes the GUI object pool (and the parser's); the render
    // layers are made; the delayed events are dropped; the time is reset.
    // The log notes the pages of layers 16 and 17 (as it notes every page
    // played onto a layer: "GUI layer <n> shows <page>").
    void Init(MemoryManager* pool);

    // Reads a GUI file: its page collections join the loaded list. The last
    // collection read, or null (missing file, a version outside 11.0 to
    // 44.0, or a read error: nothing of the file is kept). The log names a
    // file read with its pages: "GUI file loaded: <file>, pages <n>".
    PageCollection* LoadPageCollections(const char* fileName, int32_t loadLibrary,
                                        MemoryManager* parsePool);
    // The library file's pages become the library's. The read's answer (1
    // loaded), -1 when the file does not exist.
    int32_t LoadLibrary();
    // The collection leaves the loaded list for the deleted list;
    // PurgeDeletedCollections deletes it.
    void UnloadPageCollection(PageCollection* collection);
    void PurgeDeletedCollections();
    // The last object of that name the walk over the library and the loaded
    // collections records (it stops descending once one is held).
    GUIDrawObject* FindDrawObject(const char* objectName);
    // The first page of that name in the loaded collections.
    GUIPage* FindPage(const char* pageName);
    void AcceptAll(IVisitor* visitor, bool includeLibrary);
    void AcceptInstances(IVisitor* visitor, PageCollection* collection);
    // Every instance of the collection (every loaded one for null) bound to
    // its target.
    void FixUpInstances(PageCollection* collection);
    // Every text object takes its string from the text table again.
    void FixUpStringTableText();
    void ReportError(const char* text, int32_t level);
    void SetErrorHandler(ErrorHandler handler) { errorHandler = handler; }

    GUIProjectProperties projectProperties;
    GUIParser parser;
    PlayEngine engine;
    ISerialiseList collections{nullptr};
    PageCollection library;
    GUIDefaultLight defaultLight;
    GUICallbackRegistry callbacks;
    uint32_t backgroundColour = 0;
    int32_t skipFrames = 0;
    ErrorHandler errorHandler = nullptr;
    QoCamera* camera = nullptr;
    float timeStep = 0.0f;
    ISerialiseList deletedCollections{nullptr};
};
extern GameGUIThing* g_gameGUIThing;

// The framework's GUI: its callbacks registered, then its GUI file
// "framework-data\GUI\GameFramework.gix" loaded with the library, then the
// menu layer's GUI binding; its font asset "FONT" becomes the screen text's
// main font (letter spacing -4) with the GUI's button font. The framework's
// GUI collection, or null.
PageCollection* FrameworkGUI_Load();
// The collection FrameworkGUI_Load kept.
extern PageCollection* g_frameworkGUICollection;

// The GUI's per-frame load/save service.
void GUILoadSaveService();
// The GUI draw pass with the boot loading display: pad 0's two stick and two
// trigger values, the frame time and four display constants.
void GUIDrawPassAndBootDisplay(int32_t stickX, int32_t stickY, int32_t triggerLeft,
                               int32_t triggerRight, float frameTime, int32_t a, int32_t b,
                               int32_t c, int32_t d);
// Draws the GUI with the framework's pause word.
void GUIDraw(int32_t pause);
// The GUI's text-table loader: loads the table file into the region
// [*top, end) as the current text table and moves *top past what it kept.
// Returns the rows kept.
int32_t TextTablePoolLoader(const char* fileName, uintptr_t* top, uintptr_t end);

// How often each service ran, for tests.
struct GUIServiceCounts {
    int32_t loadSave;
    int32_t bootDisplay;
    int32_t draw;
};
extern GUIServiceCounts g_guiServiceCounts;

// The GUI thing (when there is one) emptied of its collections, library
// pages, layer pages (its own two pages stay, emptied), history and
// callbacks; the focus stacks, delayed events, tracked object, filter and
// service counts back to their start.
void GUIResetForTests();
