// The GUI thing and its play engine: its pages, playing, hiding and showing
// pages, the frame update and the render phases, name searches, event
// delivery, the focus stacks and pad input.
#include "dovidaz/GUI/GameGUIThing.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "davade/qo3d/qocamera.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gui_test::Add;
using gui_test::AddPage;

using Events = std::vector<std::string>;
Events g_playEngineEvents;
int g_playEngineAnswer = 1;
// What the last payload held (the payloads live on the sender's stack).
struct PlayEnginePayload {
    bool any;
    float time;
    bool play;
    int32_t force;
    float toFrame;
    int32_t direction;
    bool display;
    GUIPage* nextPage;
};
PlayEnginePayload g_playEnginePayload = {};

// Notes "<object>:<event>" (with the value of an input payload:
// "<object>:<event>/<value>") and answers g_playEngineAnswer.
int PlayEngineRecord(GUIObject* object, int32_t event, EventData* data) {
    std::string note =
        std::string(object->name.CStr() ? object->name.CStr() : "") + ":" + std::to_string(event);
    if (const auto* input = dynamic_cast<const EventInputData*>(data))
        note += "/" + std::to_string(input->value);
    g_playEngineEvents.push_back(note);
    // Each kind's fields stay until a payload of the kind comes again.
    PlayEnginePayload& p = g_playEnginePayload;
    p.any = data != nullptr;
    p.time = data ? data->time : 0.0f;
    if (const auto* play = dynamic_cast<const EventPlayData*>(data)) {
        p.play = true;
        p.force = play->force;
        p.toFrame = play->toFrame;
        p.direction = play->direction;
    }
    if (const auto* display = dynamic_cast<const EventDisplayFinished*>(data)) {
        p.display = true;
        p.nextPage = display->nextPage;
    }
    return g_playEngineAnswer;
}

// Notes as PlayEngineRecord does and answers 0.
int PlayEngineStop(GUIObject* object, int32_t event, EventData* data) {
    PlayEngineRecord(object, event, data);
    return 0;
}

struct PlayEngineDrawn {
    std::string name;
    uint32_t colour;
};
std::vector<PlayEngineDrawn> g_playEngineDrawn;

class PlayEngineRecorder : public GUIDrawObject {
public:
    void DrawSelf(const QoMtx*, uint32_t* colour) override {
        g_playEngineDrawn.push_back({name.CStr(), *colour});
    }
};

class PlayEngineTest : public gui_test::GUITest {
protected:
    void SetUp() override {
        GUITest::SetUp();
        gui->callbacks.Register("Rec", PlayEngineRecord);
        pages = gui_test::AddCollection();
        g_playEngineEvents.clear();
        g_playEngineDrawn.clear();
        g_playEngineAnswer = 1;
        g_playEnginePayload = {};
    }
    void TearDown() override {
        ApiMenuResetForTests();
        GUITest::TearDown();
    }
    GUIPage* Page(const char* name, int32_t layer) {
        return AddPage(pages, name, layer, 10.0f, "Rec");
    }
    PlayEngine& Engine() { return gui->engine; }
    // The events noted since the last call.
    static Events Take() {
        Events taken;
        taken.swap(g_playEngineEvents);
        return taken;
    }

    PageCollection* pages = nullptr;
};

TEST_F(PlayEngineTest, TheGUIThingStartsWithItsOwnPages) {
    EXPECT_STREQ(gui->GetName(), "GameGUI");
    EXPECT_EQ(gui->updateMask, 0x1u);
    EXPECT_EQ(gui->renderMask, 0x81u);
    EXPECT_EQ(gui->parser.minimumVersion, 11.0f);
    EXPECT_STREQ(gui->library.name.CStr(), "Library");
    EXPECT_EQ(gui->skipFrames, 6);
    EXPECT_EQ(g_guiObjectPool, &objects.pool);
    EXPECT_EQ(gui->errorHandler, nullptr);
    gui->ReportError("dropped", 2);  // no handler: nothing

    PlayEngine& e = Engine();
    for (int32_t l = 0; l < kPlayEngineLayers; ++l) {
        if (l != kPlayEngineSystemLayer && l != kPlayEngineFadeLayer) {
            EXPECT_EQ(e.layers[l], nullptr) << l;
        }
    }
    EXPECT_EQ(e.layers[16], &e.systemPage);
    EXPECT_EQ(e.layers[17], &e.fadePage);
    EXPECT_STREQ(e.systemPage.name.CStr(), "SystemPage");
    EXPECT_EQ(e.systemPage.useBackgroundCol, 0);
    EXPECT_STREQ(e.fadePage.name.CStr(), "FadePage");
    EXPECT_EQ(e.fadePage.useBackgroundCol, 1);
    EXPECT_EQ(e.historyCount, 0);
    EXPECT_EQ(e.flags, 2u) << "running once the time was reset";

    ASSERT_NE(gui->camera, nullptr);
    EXPECT_EQ(gui->camera->mtx.m[3][2], -0.5f);
    EXPECT_EQ(gui->camera->mtx.m[3][3], 1.0f);
    EXPECT_EQ(gui->camera->mtx.m[0][0], 1.0f);
    EXPECT_EQ(gui->camera->nearclip, 0.15f);
    EXPECT_EQ(gui->camera->farclip, 10000.0f);
    const uint32_t bit = 1u << gui->camera->poolIndex;
    EXPECT_NE(QoCameraPoolBitmap() & bit, 0u);
    delete gui;
    gui = nullptr;
    EXPECT_EQ(QoCameraPoolBitmap() & bit, 0u) << "the camera goes back with the GUI thing";
    EXPECT_EQ(g_gameGUIThing, nullptr);
    EXPECT_EQ(g_guiCallbacks, nullptr);
}

// The page shown before on the layer is told; the new one is reset as asked
// and receives "about to play" and "play" with its subtree.
TEST_F(PlayEngineTest, PlayingAPageSendsItsEventsInOrder) {
    GUIPage* a = Page("A", 3);
    Add(a, "a1", "Rec");
    GUIPage* b = Page("B", 3);

    EXPECT_TRUE(Engine().PlayPage(a, 1, kGUIResetAll, 0));
    EXPECT_EQ(Take(), (Events{"A:9", "a1:9", "A:5", "a1:5", "A:6", "a1:6"}));
    ASSERT_TRUE(g_playEnginePayload.play);
    EXPECT_EQ(g_playEnginePayload.force, 0);
    EXPECT_EQ(g_playEnginePayload.toFrame, -1.0f);
    EXPECT_EQ(g_playEnginePayload.direction, -1);
    EXPECT_EQ(Engine().layers[3], a);

    EXPECT_TRUE(Engine().PlayPage(b, 1, kGUIResetMe, 0));
    EXPECT_EQ(Take(), (Events{"A:34", "a1:34", "B:9", "B:5", "B:6"}));
    ASSERT_TRUE(g_playEnginePayload.display);
    EXPECT_EQ(g_playEnginePayload.nextPage, b) << "the page that replaces it";
    EXPECT_EQ(Engine().layers[3], b);
    EXPECT_FALSE(Engine().PlayPage(b, 1, kGUIResetNone, 1)) << "already shown";
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Engine().historyCount, 2);

    g_playEngineAnswer = 0;
    EXPECT_EQ(Engine().Back(kGUIResetNone), a);
    EXPECT_EQ(Take(), (Events{"B:34", "A:5", "a1:5", "A:6", "a1:6"}))
        << "a page answers true whatever its function answers";
    EXPECT_EQ(Engine().historyCount, 1);
    EXPECT_EQ(Engine().Back(kGUIResetNone), nullptr);

    // A page naming a layer the engine does not have is not shown.
    GUIPage* stray = Page("Stray", kPlayEngineLayers);
    EXPECT_FALSE(Engine().PlayPage(stray, 0, kGUIResetNone, 0));
    EXPECT_TRUE(Take().empty());
}

TEST_F(PlayEngineTest, TheHistoryKeepsSixtyThreePages) {
    GUIPage* page = Page("P", 0);
    for (int i = 0; i < 70; ++i)
        Engine().PlayPage(page, 1, kGUIResetNone, 0);
    EXPECT_EQ(Engine().historyCount, kPlayEngineHistory);
}

// Hiding every layer empties the ordinary layers only.
TEST_F(PlayEngineTest, HidingEveryLayerKeepsTheEnginesOwnAndThePopupLayer) {
    GUIPage* low = Page("Low", 0);
    GUIPage* high = Page("High", 15);
    GUIPage* popup = Page("Popup", kPlayEnginePopupLayer);
    for (GUIPage* page : {low, high, popup})
        Engine().PlayPage(page, 0, kGUIResetNone, 0);
    Take();
    g_playEnginePayload = {};
    EXPECT_TRUE(Engine().HideLayer(-1));
    EXPECT_EQ(Take(), (Events{"Low:34", "High:34"}));
    ASSERT_TRUE(g_playEnginePayload.display);
    EXPECT_EQ(g_playEnginePayload.nextPage, nullptr);
    EXPECT_EQ(Engine().layers[0], nullptr);
    EXPECT_EQ(Engine().layers[15], nullptr);
    EXPECT_EQ(Engine().layers[16], &Engine().systemPage);
    EXPECT_EQ(Engine().layers[17], &Engine().fadePage);
    EXPECT_EQ(Engine().layers[18], popup);
    Engine().HidePage(popup);
    EXPECT_EQ(Engine().layers[18], nullptr);
    EXPECT_FALSE(Engine().HideLayer(19));
}

// Shown without the immediate flag while its layer's page is paused, a page
// waits; when that page finishes, the waiting page plays instead of its next
// screen. "<NOSCREEN>" empties the layer.
TEST_F(PlayEngineTest, APageWaitsForAPausedPageAndThenTheNextScreensFollow) {
    EXPECT_EQ(Engine().ShowPage("Missing", 0, 0, 0, 0), nullptr);
    GUIPage* first = Page("First", 2);
    GUIPage* waiting = Page("Waiting", 2);
    GUIPage* next = Page("Next", 2);
    first->nextScreen.SetCStr("Next");
    waiting->nextScreen.SetCStr("next");  // found by the framework's comparison
    next->nextScreen.SetCStr("<NOSCREEN>");

    EXPECT_EQ(Engine().ShowPage("first", 0, 1, kGUIResetNone, 0), first);
    first->playState = kGUIClipPaused;
    EXPECT_EQ(Engine().ShowPage("Waiting", 1, 0, kGUIResetMe, 0), waiting);
    EXPECT_EQ(Engine().layers[2], first);
    EXPECT_EQ(Engine().pending[2].page, waiting);
    Take();

    Engine().OnPageFinished(first);
    EXPECT_EQ(Engine().layers[2], waiting);
    EXPECT_EQ(Engine().pending[2].page, nullptr);
    EXPECT_EQ(Take(), (Events{"First:34", "Waiting:9", "Waiting:5", "Waiting:6"}));
    EXPECT_EQ(Engine().historyCount, 1) << "its push flag kept";

    Engine().OnPageFinished(waiting);
    EXPECT_EQ(Engine().layers[2], next);
    EXPECT_EQ(Engine().historyCount, 2);
    Engine().OnPageFinished(next);
    EXPECT_EQ(Engine().layers[2], nullptr);
}

// Every frame "time" goes down each shown page, visible objects only, and
// the keyframes of visible pages are updated; while a popup is imposed only
// the popup layer runs.
TEST_F(PlayEngineTest, TheUpdateRunsTheShownPages) {
    GUIPage* shown = Page("Shown", 0);
    Add(shown, "child", "Rec");
    Add(shown, "hidden", "Rec")->visible = 0.0f;
    GUIPage* invisible = Page("Invisible", 1);
    invisible->SetVisibilityOverride(0);
    GUIPage* popup = Page("Popup", kPlayEnginePopupLayer);
    for (GUIPage* page : {shown, invisible, popup})
        Engine().PlayPage(page, 0, kGUIResetNone, 0);
    Take();

    gui->skipFrames = 0;
    ThingUpdateData data = {};
    data.frameTime = 0.02f;
    GUI_QueueMenuSound(kGUIMenuSoundMove);
    gui->Update(0, &data);
    EXPECT_EQ(Take(), (Events{"Shown:3", "child:3", "Popup:3"}));
    EXPECT_EQ(g_playEnginePayload.time, 0.02f);
    EXPECT_EQ(shown->evaluatedTime, shown->time);
    EXPECT_EQ(invisible->evaluatedTime, -1.0f);
    EXPECT_EQ(g_guiMenu.queuedSounds, 0u) << "the frame's menu sounds are played";

    FrameworkImpose impose;
    impose.Push(new ImposedState(1));
    gui->Update(0, &data);
    EXPECT_EQ(Take(), (Events{"Popup:3"}));
    impose.Close(impose.current);

    Engine().flags = 0;  // not running yet: no time
    gui->Update(0, &data);
    EXPECT_TRUE(Take().empty());
}

// The GUI thing skips the play engine's update while its skip count runs
// down; the popup layer's draw counts it down too.
TEST_F(PlayEngineTest, SkippedFramesHoldTheUpdate) {
    Engine().PlayPage(Page("P", 0), 0, kGUIResetNone, 0);
    Take();
    EXPECT_EQ(gui->skipFrames, 6);
    ThingUpdateData data = {};
    data.frameTime = 0.02f;
    for (int i = 0; i < 3; ++i) {
        gui->Update(0, &data);
        Engine().RenderPopupLayer();
    }
    EXPECT_EQ(gui->skipFrames, 0);
    EXPECT_TRUE(Take().empty());
    gui->Update(0, &data);
    EXPECT_EQ(Take(), (Events{"P:3"}));
    // A playing page's tick of no time ends there: its function does not
    // see it.
    data.frameTime = 0.0f;
    gui->Update(0, &data);
    EXPECT_TRUE(Take().empty());
}

// Layers 0 to 17 draw in render phase 0 ("RenderInGame") or in the later
// phases; the popup layer draws at the frame's end. A page that uses its
// background colour leaves it with the GUI thing.
TEST_F(PlayEngineTest, LayersDrawInTheirRenderPhase) {
    GUIPage* inGame = Page("InGame", 0);
    inGame->pageFlags = 1;
    Add<PlayEngineRecorder>(inGame, "inGameChild");
    GUIPage* later = Page("Later", 1);
    later->SetColour(1.0f, 2.0f, 3.0f, 4.0f);
    Add<PlayEngineRecorder>(later, "laterChild");
    Add<PlayEngineRecorder>(&Engine().systemPage, "systemChild");
    GUIPage* popup = Page("Popup", kPlayEnginePopupLayer);
    Add<PlayEngineRecorder>(popup, "popupChild");
    for (GUIPage* page : {inGame, later, popup})
        Engine().PlayPage(page, 0, kGUIResetNone, 0);

    const QoCamera before = *QoCameraCurrent;
    GUI_SetPendingGameCamera(&before);
    gui->Render(0, nullptr);
    ASSERT_EQ(g_playEngineDrawn.size(), 1u);
    EXPECT_EQ(g_playEngineDrawn[0].name, "inGameChild");
    EXPECT_EQ(g_playEngineDrawn[0].colour, 0xFFFFFFFFu);
    EXPECT_FALSE(GUI_HasPendingGameCamera()) << "phase 0 clears the pending game camera";
    GUI_SetPendingGameCamera(&before);
    g_playEngineDrawn.clear();
    gui->Render(7, nullptr);
    ASSERT_EQ(g_playEngineDrawn.size(), 2u);
    EXPECT_EQ(g_playEngineDrawn[0].name, "laterChild");
    EXPECT_EQ(g_playEngineDrawn[1].name, "systemChild");
    EXPECT_EQ(gui->backgroundColour, 0xFFFFFFFFu) << "the fade page is the last drawn";
    Engine().fadePage.useBackgroundCol = 0;
    gui->Render(7, nullptr);
    EXPECT_EQ(gui->backgroundColour, 0x04030201u);
    EXPECT_EQ(QoCameraCurrent->mtx.m[3][2], before.mtx.m[3][2]) << "the camera made current again";
    EXPECT_TRUE(GUI_HasPendingGameCamera()) << "only phase 0 clears it";
    GUI_ClearPendingGameCamera();

    g_playEngineDrawn.clear();
    gui->skipFrames = 1;
    Engine().RenderPopupLayer();
    EXPECT_TRUE(g_playEngineDrawn.empty());
    Engine().RenderPopupLayer();
    ASSERT_EQ(g_playEngineDrawn.size(), 1u);
    EXPECT_EQ(g_playEngineDrawn[0].name, "popupChild");
}

// The name search walks the library, then the loaded collections; once it
// holds an object it no longer descends, but the pages and siblings of the
// level it walks are still looked at, and a later match replaces the held
// one.
TEST_F(PlayEngineTest, TheNameSearchesWalkTheLibraryAndTheCollections) {
    auto* libraryPage = gui_test::Named(new GUIPage, "LibraryPage");
    gui->library.pages.InsertAfter(libraryPage, nullptr);
    GUIDrawObject* inLibrary = Add(libraryPage, "X");
    GUIPage* p1 = Page("P1", 0);
    GUIDrawObject* inFirst = Add(p1, "X");
    GUIDrawObject* deepDup = Add(Add(p1, "Box"), "Dup");
    PageCollection* second = gui_test::AddCollection("Second");
    GUIPage* pageDup = AddPage(second, "Dup");

    EXPECT_EQ(gui->FindDrawObject("X"), inLibrary);
    EXPECT_EQ(Engine().FindDrawObject("X"), inFirst) << "the engine's search skips the library";
    EXPECT_EQ(gui->FindDrawObject("Dup"), pageDup) << "the later page replaces " << deepDup;
    EXPECT_EQ(gui->FindDrawObject("Nothing"), nullptr);
    EXPECT_EQ(gui->FindPage("LibraryPage"), nullptr);
    EXPECT_EQ(gui->FindPage("dup"), pageDup);

    CountDrawObjectVisitor all(nullptr);
    gui->AcceptAll(&all, true);
    EXPECT_EQ(all.count, 7);
    CountDrawObjectVisitor loaded(nullptr);
    gui->AcceptAll(&loaded, false);
    EXPECT_EQ(loaded.count, 5);
}

// Down a subtree the event stops at invisible objects (visible-only) and
// below an object that answers false; up the parents it stops at the first
// false answer.
TEST_F(PlayEngineTest, EventsGoDownAndUpTheTree) {
    GUIPage* page = Page("Page", 0);
    GUIDrawObject* a = Add(page, "a", "Rec");
    Add(a, "a1", "Rec");
    GUIDrawObject* hidden = Add(page, "hidden", "Rec");
    hidden->visible = 0.0f;
    Add(hidden, "underHidden", "Rec");
    Add(page, "c", "Rec");

    EXPECT_TRUE(GUI_SendEventDown(page, kGUIEventTime, nullptr, 0.0f, true));
    EXPECT_EQ(Take(), (Events{"Page:3", "a:3", "a1:3", "c:3"}));
    GUI_SendEventDown(page, kGUIEventTime, nullptr, 0.0f, false);
    EXPECT_EQ(Take(), (Events{"Page:3", "a:3", "a1:3", "hidden:3", "underHidden:3", "c:3"}));
    EXPECT_FALSE(GUI_SendEvent(hidden, kGUIEventTime, nullptr, 0.0f, true));

    // A child that answers false stops its own subtree, not its siblings.
    a->eventFunction.function = PlayEngineStop;
    GUI_SendEventDown(page, kGUIEventTime, nullptr, 0.0f, true);
    EXPECT_EQ(Take(), (Events{"Page:3", "a:3", "c:3"}));
    g_playEngineAnswer = 0;
    a->eventFunction.function = PlayEngineRecord;
    EXPECT_FALSE(GUI_SendEventDown(a, kGUIEventTime, nullptr, 0.0f, false));
    EXPECT_EQ(Take(), (Events{"a:3"}));
    // A page answers true whatever its function answers.
    EXPECT_TRUE(GUI_SendEventDown(page, kGUIEventTime, nullptr, 0.0f, false));
    EXPECT_EQ(Take(), (Events{"Page:3", "a:3", "hidden:3", "c:3"}));

    auto* a1 = static_cast<GUIObject*>(a->objects.Head());
    a->eventFunction.function = PlayEngineRecord;
    EXPECT_FALSE(GUI_SendEventUp(a1, kGUIEventTime, nullptr, 0.0f, false));
    EXPECT_EQ(Take(), (Events{"a1:3"}));
    g_playEngineAnswer = 1;
    EXPECT_TRUE(GUI_SendEventUp(a1, kGUIEventTime, nullptr, 0.0f, false));
    EXPECT_EQ(Take(), (Events{"a1:3", "a:3", "Page:3"})) << "and on to the collection";
}

// What a handler deletes while an event goes down the tree: when the
// object named `trigger` handles the event, `victim` is unlinked and deleted
// (or, with `all`, every child of the victim's parent goes, as a menu
// rebuilding its entries does).
struct PlayEngineDeletion {
    const char* trigger;
    const char* victim;
    bool all;
    Events reached;
    const char* moved = nullptr;  // an object the handler then moves to the tail of the root
};
const PlayEngineDeletion* g_playEngineDeletion = nullptr;
GUIDrawObject* g_playEngineDeletionRoot = nullptr;

int PlayEngineDelete(GUIObject* object, int32_t event, EventData* data) {
    PlayEngineRecord(object, event, data);
    const PlayEngineDeletion* d = g_playEngineDeletion;
    if (!d || !object->name.EqualsCStr(d->trigger))
        return 1;
    g_playEngineDeletion = nullptr;
    GUIDrawObject* victim = g_playEngineDeletionRoot->FindDescendant(d->victim);
    auto* parent = static_cast<GUIDrawObject*>(victim->owner);
    if (d->all) {
        parent->objects.DeleteAll();
    } else {
        parent->RemoveChild(victim);
        delete victim;
    }
    if (d->moved) {
        GUIDrawObject* moved = g_playEngineDeletionRoot->FindDescendant(d->moved);
        static_cast<GUIDrawObject*>(moved->owner)->RemoveChild(moved);
        g_playEngineDeletionRoot->InsertAfter(moved, nullptr);
    }
    return 1;
}

// The walk goes on past whatever a handler deletes: from the child it came
// from when that is still there, else from the sibling after it; not into
// a deleted object's subtree.
TEST_F(PlayEngineTest, AnEventGoingDownSurvivesHandlersThatDeleteObjects) {
    gui->callbacks.Register("Del", PlayEngineDelete);
    const PlayEngineDeletion cases[] = {
        {"a", "b", false, {"Page:3", "p:3", "a:3", "a1:3", "c:3", "q:3"}},
        {"a", "a", false, {"Page:3", "p:3", "a:3", "b:3", "c:3", "q:3"}},
        {"a", "p", false, {"Page:3", "p:3", "a:3", "q:3"}},
        {"a1", "a", false, {"Page:3", "p:3", "a:3", "a1:3", "b:3", "c:3", "q:3"}},
        {"a1", "b", true, {"Page:3", "p:3", "a:3", "a1:3", "q:3"}},
        // The sibling the walk would go on from moves elsewhere: the walk
        // of p ends there, and b is reached once, in its new place.
        {"a1", "a", false, {"Page:3", "p:3", "a:3", "a1:3", "q:3", "b:3"}, "b"},
    };
    for (const PlayEngineDeletion& d : cases) {
        SCOPED_TRACE(std::string(d.trigger) + " deletes " + d.victim + (d.all ? " and all" : "") +
                     (d.moved ? std::string(" and moves ") + d.moved : std::string()));
        GUIPage* page = Page("Page", 0);
        GUIDrawObject* p = Add(page, "p", "Del");
        GUIDrawObject* a = Add(p, "a", "Del");
        Add(a, "a1", "Del");
        Add(p, "b", "Del");
        Add(p, "c", "Del");
        Add(page, "q", "Del");
        g_playEngineDeletionRoot = page;
        g_playEngineDeletion = &d;
        EXPECT_TRUE(GUI_SendEventDown(page, kGUIEventTime, nullptr, 0.0f, false));
        EXPECT_EQ(Take(), d.reached);
        pages->pages.DeleteAll();
    }
}

// The focused object is the head of its stack: the popup stack for objects
// of the popup layer's page (while it shows one), the normal stack else.
TEST_F(PlayEngineTest, TheFocusStacksTellTheirObjects) {
    GUIPage* page = Page("Page", 0);
    GUIDrawObject* a = Add(page, "a", "Rec");
    GUIDrawObject* b = Add(page, "b", "Rec");
    GUIPage* popup = Page("Popup", kPlayEnginePopupLayer);
    GUIDrawObject* p = Add(popup, "p", "Rec");

    GUI_SetInputFocus(a);
    GUI_SetInputFocus(a);  // already focused: nothing
    GUI_SetInputFocus(b);
    EXPECT_EQ(Take(), (Events{"a:28", "a:33", "b:28"}));
    EXPECT_EQ(GUI_GetInputFocus(), b);
    EXPECT_EQ(g_guiEvents.normalFocus.Count(), 1) << "the object left is off the stacks";

    Engine().PlayPage(popup, 0, kGUIResetNone, 0);
    Take();
    GUI_SetInputFocus(p);
    EXPECT_EQ(Take(), (Events{"p:28"}));
    EXPECT_EQ(g_guiEvents.popupFocus.Count(), 1);
    EXPECT_EQ(GUI_GetInputFocus(), p);
    Engine().HideLayer(kPlayEnginePopupLayer);
    EXPECT_EQ(GUI_GetInputFocus(), b);

    GUI_RemoveFromFocusStacks(p);
    GUI_ClearInputFocus();
    EXPECT_EQ(Take(), (Events{"Popup:34", "b:33"}));
    EXPECT_EQ(GUI_GetInputFocus(), nullptr);
    EXPECT_EQ(g_guiEvents.normalFocus.Count() + g_guiEvents.popupFocus.Count(), 0);
}

// Input reaches the focused object as its input state allows: at once when
// enabled; kept (the last one) while queued, and delivered once the state
// follows the requested one back to enabled; dropped when disabled.
TEST_F(PlayEngineTest, InputFollowsTheFocusedObjectsInputState) {
    GUIDrawObject* o = Add(Page("Page", 0), "o", "Rec");
    GUI_SendInput(kGUIEventInputA, 1);  // nothing focused
    GUI_SetInputFocus(o);
    Take();
    GUI_SendInput(kGUIEventInputA, 2);
    EXPECT_EQ(Take(), (Events{"o:17/2"}));

    o->SetInputState(kGUIInputDisabled);
    o->SetRequestedInputState(kGUIInputDisabled);
    GUI_SendInput(kGUIEventInputA, 2);
    EXPECT_FALSE(GUI_ApplyQueuedInput());
    EXPECT_TRUE(Take().empty());

    o->SetStateBits(kGUIInputQueued);
    GUI_SendInput(kGUIEventInputA, 1);
    GUI_SendInput(kGUIEventInputB, 3);  // replaces the first
    EXPECT_FALSE(GUI_ApplyQueuedInput());
    o->SetRequestedInputState(kGUIInputEnabled);
    EXPECT_TRUE(GUI_ApplyQueuedInput());
    EXPECT_EQ(o->InputState(), kGUIInputEnabled);
    EXPECT_EQ(Take(), (Events{"o:18/3"}));
    EXPECT_FALSE(GUI_ApplyQueuedInput());

    // The text menus take the input while they are open, unless a popup is
    // imposed.
    ApiMenu_Reset();
    ASSERT_NE(ApiMenu_PushPage(1000, 0), nullptr);
    GUI_SendInput(kGUIEventInputA, 0);
    EXPECT_TRUE(Take().empty());
    FrameworkImpose impose;
    impose.Push(new ImposedState(1));
    GUI_SendInput(kGUIEventInputA, 0);
    EXPECT_EQ(Take(), (Events{"o:17/0"}));
}

// A newly pressed button or direction counts at once; held, it counts again
// after 0.5 s and then every 0.1 s; one held since before its press was seen
// never counts.
TEST_F(PlayEngineTest, PadsRepeatHeldButtons) {
    QoPad pad = {};
    PadRepeat repeat;
    const float savedFrame = QoFrameTime;
    QoFrameTime = 0.05f;
    pad.state.stickDirs = kQoPadUp;
    EXPECT_EQ(repeat.Update(&pad), 0u) << "held before its press was seen";
    pad.state.stickDirsPressed = kQoPadUp;
    pad.state.pressed = 0x40;
    pad.state.buttons = 0x40;
    EXPECT_EQ(repeat.Update(&pad), kQoPadUp | 0x40u);
    pad.state.stickDirsPressed = 0;
    pad.state.pressed = 0;
    std::vector<int> counted;
    for (int frame = 1; frame <= 16; ++frame)
        if (repeat.Update(&pad))
            counted.push_back(frame);
    EXPECT_EQ(counted, (std::vector<int>{10, 12, 14, 16}));
    pad.state.stickDirs = pad.state.buttons = 0;
    EXPECT_EQ(repeat.Update(&pad), 0u);
    EXPECT_EQ(repeat.timer, 0.0f);
    EXPECT_EQ(repeat.Update(nullptr), 0u);
    QoFrameTime = savedFrame;
}

// Pads 0 to 3 of the update data: left before right, up before down, then
// the buttons in their order; the buttons of 0x100, 0x800, 0x4 and 0x8 carry
// 0, the rest the pad's index. While a popup is imposed, input reaches only
// an object of the popup layer's page.
TEST_F(PlayEngineTest, PadsBecomeInputEvents) {
    GUIDrawObject* o = Add(Page("Page", 0), "o", "Rec");
    GUI_SetInputFocus(o);
    Take();
    QoPad pads[5] = {};
    QoPad* records[5];
    for (int i = 0; i < 5; ++i) {
        records[i] = &pads[i];
        pads[i].state.pressed = 0x40;
        pads[i].state.buttons = 0x40;
    }
    pads[1].state.stickDirsPressed = kQoPadLeft | kQoPadRight | kQoPadUp | kQoPadDown;
    pads[1].state.pressed = 0xFFFu;
    ThingUpdateData data = {};
    data.pads = records;
    data.two = 5;
    Engine().DispatchInput(&data);
    EXPECT_EQ(Take(), (Events{"o:17/0", "o:13/1", "o:11/1", "o:17/1", "o:18/1", "o:20/1", "o:19/1",
                              "o:15/0", "o:16/0", "o:39/0", "o:40/0", "o:17/2", "o:17/3"}))
        << "pad 4 has no repeat record";

    FrameworkImpose impose;
    impose.Push(new ImposedState(1));
    for (QoPad& pad : pads)
        pad.state.pressed = 0x40;
    Engine().DispatchInput(&data);
    EXPECT_TRUE(Take().empty());
}

// What the pad service was handed: the pad, its repeat timer then and the
// events sent before.
struct PlayEngineServed {
    const QoPadState* state;
    float timer;
    size_t eventsBefore;
};
std::vector<PlayEngineServed> g_playEngineServed;
QoPad g_playEngineServedPads[5];

// Each pad the input is taken from goes to the pad service once, after its
// repeat is worked out and before its own events are sent; the record is
// not changed.
TEST_F(PlayEngineTest, EachPadGoesToThePadServiceBetweenItsRepeatAndItsEvents) {
    GUIDrawObject* o = Add(Page("Page", 0), "o", "Rec");
    GUI_SetInputFocus(o);
    Take();
    g_playEngineServed.clear();
    QoPadSetServiceHandler([](const QoPadState* state) {
        int32_t i = 0;
        while (i < kPlayEnginePads && &g_playEngineServedPads[i].state != state)
            ++i;
        const float timer = i < kPlayEnginePads ? g_gameGUIThing->engine.padRepeat[i].timer : -1.0f;
        g_playEngineServed.push_back({state, timer, g_playEngineEvents.size()});
    });
    QoPad* records[5];
    for (int i = 0; i < 5; ++i) {
        g_playEngineServedPads[i] = {};
        records[i] = &g_playEngineServedPads[i];
    }
    g_playEngineServedPads[0].state.pressed = g_playEngineServedPads[0].state.buttons = 0x40;
    g_playEngineServedPads[2].state.stickDirsPressed = kQoPadUp;
    g_playEngineServedPads[2].state.stickDirs = kQoPadUp;
    records[1] = nullptr;
    ThingUpdateData data = {};
    data.pads = records;
    data.two = 5;
    const QoPad before = g_playEngineServedPads[2];
    Engine().DispatchInput(&data);
    QoPadSetServiceHandler(nullptr);
    EXPECT_EQ(Take(), (Events{"o:17/0", "o:11/2"}));
    ASSERT_EQ(g_playEngineServed.size(), 3u) << "pads 0, 2 and 3; no record 1, no repeat for 4";
    EXPECT_EQ(g_playEngineServed[0].state, &g_playEngineServedPads[0].state);
    EXPECT_EQ(g_playEngineServed[1].state, &g_playEngineServedPads[2].state);
    EXPECT_EQ(g_playEngineServed[2].state, &g_playEngineServedPads[3].state);
    EXPECT_EQ(g_playEngineServed[0].timer, 0.5f) << "after the repeat";
    EXPECT_EQ(g_playEngineServed[1].timer, 0.5f);
    EXPECT_EQ(g_playEngineServed[2].timer, 0.0f);
    EXPECT_EQ(g_playEngineServed[0].eventsBefore, 0u) << "before the pad's events";
    EXPECT_EQ(g_playEngineServed[1].eventsBefore, 1u);
    EXPECT_EQ(g_playEngineServed[2].eventsBefore, 2u);
    EXPECT_EQ(std::memcmp(&before.state, &g_playEngineServedPads[2].state, sizeof before.state), 0);
}

}  // namespace
