/*
 * Checks the framework's stack of imposed states and what is built on it: pages on the popup
 * layer, big messages, queued popup texts, screen fades and the overlay slots. A state is pushed
 * with a priority, is told of its changes through Notify codes, and leaves when a poll made by
 * Update is answered with 0. Most tests drive time by hand: they send time events to a clip until
 * its timeline ends, then call Update and look at what the poll removed. The GUI tests share the
 * framework and the global popup, message and fade state, which the fixture resets on both sides
 * of a test. The overlay tests at the end need no framework and build their own OverlaySystem.
 */
#include "dovidaz/Framework/FadeBase.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <algorithm>
#include <vector>

namespace {

using namespace framework_test;

using Names = std::vector<std::string>;

// A state that logs the codes it gets as "<name>:n<code>" and answers the two polls with fixed
// values. Since those answers ignore the close request, a test closes it by setting an answer to 0
// or by calling Close.
class RecState : public ImposedState {
public:
    // The default answers of 1 keep the state alive through both polls, so a test passes a 0 just
    // for the poll that is to end it.
    RecState(std::string stateName, int32_t statePriority, int pollAll = 1, int pollCurrent = 1)
        : ImposedState(statePriority),
          name(std::move(stateName)),
          answerAll(pollAll),
          answerCurrent(pollCurrent) {}
    int Notify(int32_t event) override {
        // Logged before the answer is chosen, so the poll that ends a state still shows ahead of
        // its closing code: "a:n4" and then "a:n5".
        Log().push_back(name + ":n" + std::to_string(event));
        if (event == kImposedPollAll)
            return answerAll;
        if (event == kImposedPollCurrent)
            return answerCurrent;
        // The remaining codes go to the base class, which answers 1 until the state is asked to
        // close and 0 after that.
        return ImposedState::Notify(event);
    }
    std::string name;
    int answerAll;
    // Read afresh at each poll, so a test can change it while the state is on the stack.
    int answerCurrent;
};

// Fixture with a GUI made in the framework's pool, the framework's callbacks registered and one
// empty page collection. It uses the framework's own holder, so states pushed in a test stay there
// until closed.
class Impose : public FrameworkTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the GUI below is initialised with the framework's
        // pool.
        FrameworkTest::SetUp();
        GUIResetForTests();
        ImposedStateMessageResetForTests();
        FrameworkPopupsResetForTests();
        gui = new GameGUIThing;
        gui->Init(&framework->pool);
        // Must come before a test adds objects by callback name, such as "GUIOkayContinue", since
        // the names are looked up among the registered entries.
        FrameworkGUI_RegisterCallbacks();  // the framework's GUI callbacks
        pages = gui_test::AddCollection();
    }
    void TearDown() override {
        FrameworkPopupsResetForTests();
        ImposedStateMessageResetForTests();
        // States are closed while the GUI still exists, because closing an imposed page changes
        // the play engine's popup layer. The loop ends because Close takes the state out of the
        // list.
        while (ImposedState* s = Holder().states.Head())
            Holder().Close(s);
        delete gui;
        GUIResetForTests();
        FrameworkTest::TearDown();
    }
    FrameworkImpose& Holder() { return framework->impose; }
    GUIPage* PopupLayer() const { return gui->engine.layers[kPlayEnginePopupLayer]; }

    // Adds a page on layer 0 of the fixture's collection. With the default of 10 frames it
    // finishes after ten ticks of 1/60 s, as pages here advance one frame per tick.
    GUIPage* Page(const char* name, float finishFrame = 10.0f, const char* callback = nullptr) {
        return gui_test::AddPage(pages, name, 0, finishFrame, callback);
    }
    // A "time" event with its time step.
    static void Time(GUIObject* object, float seconds) {
        EventData time;
        time.time = seconds;
        object->HandleEvent(kGUIEventTime, &time);
    }
    // The clip's timeline run for about that long in frames of 1/60 s.
    static void Run(GUIObject* clip, float seconds) {
        // Rounds to the nearest frame, so a product just under a whole number does not lose a
        // tick: 10/60 s gives 10 ticks. A half rounds up: 0.125 s is 7.5 frames and runs 8 ticks.
        const int32_t frames = int32_t(seconds * 60.0f + 0.5f);
        for (int32_t i = 0; i < frames; ++i)
            Time(clip, 1.0f / 60.0f);
    }

    GameGUIThing* gui = nullptr;
    PageCollection* pages = nullptr;
};

// Codes in the log: 0 pushed, 1 made current, 3 displaced, 5 closing. A new state hears 0 before
// the old current one hears 3, and gets its own 1 last.
TEST_F(Impose, TheHighestPriorityIsShownAndEqualPrioritiesKeepListOrder) {
    auto* low = new RecState("low", 3);
    Holder().Push(low);
    EXPECT_EQ(Log(), (Names{"low:n0", "low:n1"}));
    EXPECT_EQ(Holder().current, low);

    Log().clear();
    auto* high = new RecState("high", 5);
    Holder().Push(high);
    EXPECT_EQ(Log(), (Names{"high:n0", "low:n3", "high:n1"}));

    Log().clear();
    auto* same = new RecState("same", 3);
    Holder().Push(same);
    Holder().Close(high);
    // "same" heard just its 0 when pushed, since "high" was current. When "high" goes, "low" and
    // "same" tie at priority 3 and the earlier one wins.
    EXPECT_EQ(Log(), (Names{"same:n0", "high:n5", "low:n1"})) << "the first pushed stays on top";
    EXPECT_EQ(Holder().current, low);

    Log().clear();
    Holder().Close(low);
    Holder().Close(same);
    // Closing the last state logs its 5 and nothing more, as there is no successor to be told 1.
    EXPECT_EQ(Log(), (Names{"low:n5", "same:n1", "same:n5"}));
    EXPECT_EQ(Holder().current, nullptr);
    EXPECT_EQ(Holder().states.Count(), 0);
}

// Code 4 polls the states in the list, code 2 then polls the current one. An answer of 0 to either
// closes the state, which clears the variable its handle points to and sends its end event if it
// has one.
TEST_F(Impose, UpdateClosesWhatAnswersZeroClearingHandlesAndSendingEndEvents) {
    RecListener hears("hears", 0xFFFFFFFFu, 0);
    framework->AddEventListener(&hears);
    ImposedState* handleA = nullptr;
    ImposedState* handleB = nullptr;
    auto* a = new RecState("a", 1, /*pollAll*/ 0);
    auto* b = new RecState("b", 2, 1, /*pollCurrent*/ 1);
    a->handle = &handleA;
    handleA = a;
    b->handle = &handleB;
    handleB = b;
    b->endEventId = 0x4321;
    Holder().Push(a);
    Holder().Push(b);

    Log().clear();
    Holder().Update(0, nullptr);
    // "a" has the lower priority and was never current, yet its 0 to code 4 is enough to close it.
    // It has no end event, so the listener logs nothing.
    EXPECT_EQ(Log(), (Names{"a:n4", "a:n5", "b:n4", "b:n2"}));
    EXPECT_EQ(handleA, nullptr);
    EXPECT_EQ(handleB, b);

    Log().clear();
    // "b" still passes code 4 and now fails code 2, so both polls appear in the log before its
    // closing code.
    b->answerCurrent = 0;
    Holder().Update(0, nullptr);
    // The end event comes after code 5, and the listener logs its id in hex: 0x4321 reads "4321".
    EXPECT_EQ(Log(), (Names{"b:n4", "b:n2", "b:n5", "hears:4321"}));
    EXPECT_EQ(handleB, nullptr);
    EXPECT_EQ(Holder().current, nullptr);
    // The listener is a local of this test, so it is taken out of the framework before it goes.
    framework->RemoveEventListener(&hears);
}

// A base state starts with only its priority set and answers every code by
// its close request; destroyed, it clears its owner's variable and, with end
// event 0, sends nothing.
TEST_F(Impose, ABaseStateAnswersByItsCloseRequestAndSendsNoEndEventZero) {
    RecListener hears("hears", 0xFFFFFFFFu, 0);
    framework->AddEventListener(&hears);
    ImposedState* owner = nullptr;
    auto* state = new ImposedState(7);
    EXPECT_EQ(state->priority, 7);
    EXPECT_EQ(state->closing + state->kind + state->endEventId, 0);
    EXPECT_EQ(state->handle, nullptr);
    EXPECT_EQ(state->Next(), nullptr);
    // The first pass expects 1 - 0 = 1 for the codes 0 to 5; the second, after Finish, expects 1 -
    // 1 = 0 for the same codes.
    for (int32_t finished = 0; finished < 2; ++finished) {
        if (finished)
            ImposedState::Finish(state);
        for (int32_t code = kImposedPushed; code <= kImposedClosing; ++code)
            EXPECT_EQ(state->Notify(code), 1 - finished) << code;
    }
    state->handle = &owner;
    owner = state;
    Log().clear();
    // The state was never pushed, so its destructor alone has to clear the owner's variable.
    delete state;
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(Log().empty());
    framework->RemoveEventListener(&hears);
}

// Finish just marks the state: IsActive turns false at once, but the state stays in the holder
// until the next Update polls it and gets 0.
TEST_F(Impose, AFinishedStateIsClosedAtTheNextPoll) {
    ImposedState* handle = nullptr;
    auto* plain = new ImposedState(1);  // answers by its closing word alone
    plain->handle = &handle;
    handle = plain;
    Holder().Push(plain);
    EXPECT_TRUE(plain->IsActive());
    EXPECT_EQ(plain->Notify(kImposedPollAll), 1);
    Holder().Update(0, nullptr);
    EXPECT_EQ(Holder().current, plain);

    ImposedState::Finish(nullptr);  // ignored
    ImposedState::Finish(plain);
    EXPECT_FALSE(plain->IsActive());
    EXPECT_EQ(plain->Notify(kImposedPollAll), 0);
    Holder().Update(0, nullptr);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(Holder().current, nullptr);
}

TEST_F(Impose, StatesLeftGoWithTheHolder) {
    ImposedState* handle = nullptr;
    {
        // A second holder beside the framework's, destroyed at the end of the block with two
        // states still in it. The log is cleared after the pushes, so it would show any code sent
        // during destruction.
        FrameworkImpose holder;
        auto* a = new RecState("a", 1);
        a->handle = &handle;
        handle = a;
        holder.Push(a);
        holder.Push(new RecState("b", 0));
        Log().clear();
    }
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(Log().empty()) << "neither shown nor told again";
    EXPECT_EQ(g_frameworkImpose, nullptr);
    // Destroying the local holder left the global pointer null; it is pointed back at the
    // framework's holder for the code that runs after this test.
    g_frameworkImpose = &framework->impose;
}

// The game is paused by the Update that finds a state imposed. Close does not unpause by itself:
// the count stays 0 until the next Update finds the stack empty.
TEST_F(Impose, ClosingTheLastStateResumesTheGameOnTheNextFrame) {
    Meta().Init();
    Game().world = true;
    ThingUpdateData data{};
    data.managerId = -1;
    auto* state = new RecState("s", 0);
    Holder().Push(state);
    Meta().Update(&data);
    EXPECT_EQ(Game().pauseCalls, 1);
    Holder().Close(state);
    EXPECT_EQ(Game().unpauseCalls, 0);
    Meta().Update(&data);
    EXPECT_EQ(Game().unpauseCalls, 1);
    Game().world = false;
}

TEST_F(Impose, PagesAreImposedByNameAndCloseWhenTheirTimelineEnds) {
    ImposedState* handle = nullptr;
    EXPECT_EQ(Holder().ImposePage(1, "Missing", false, false, &handle), nullptr);
    EXPECT_EQ(Holder().states.Count(), 0);

    GUIPage* options = Page("Options");
    // Asked for as "options" but stored as "Options": the page name is matched without regard to
    // case.
    ImposedState* state = Holder().ImposePage(1, "options", false, false, &handle);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(handle, state);
    EXPECT_EQ(state->kind, 1);
    EXPECT_EQ(PopupLayer(), options);
    EXPECT_EQ(options->playState, kGUIClipPlaying);
    // Imposing a page that is already up returns the state it has, even with another priority, and
    // adds none; the count below stays 1.
    EXPECT_EQ(Holder().ImposePage(9, "Options", false, true, nullptr), state);
    EXPECT_EQ(Holder().FindByPage(options), state);
    EXPECT_EQ(Holder().states.Count(), 1);

    // A page of higher priority takes the popup layer until it goes. A
    // private page is a copy of the GUI's, descendants included; the copy
    // goes with its state and the GUI's page stays.
    GUIPage* owned = Page("Owned");
    gui_test::Add<GameGUI::GUIText>(owned, "OwnedText")->SetText("inside");
    ImposedState* ownedHandle = nullptr;
    // The third argument asks for the private copy, and the cast gives access to the page the
    // state really shows.
    auto* ownedState = static_cast<ImposedStateGUIPage*>(
        Holder().ImposePage(2, "Owned", true, false, &ownedHandle));
    ASSERT_NE(ownedState, nullptr);
    GUIPage* copy = ownedState->page;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, owned);
    EXPECT_STREQ(copy->name.CStr(), "Owned");
    GUIDrawObject* copiedText = copy->FindDescendant("OwnedText");
    ASSERT_NE(copiedText, nullptr);
    EXPECT_NE(copiedText, owned->FindDescendant("OwnedText"));
    EXPECT_STREQ(GUI_GetText(copiedText), "inside");
    EXPECT_EQ(PopupLayer(), copy) << "the GUI's page is not the one shown";
    Run(copy, 10.0f / 60.0f);
    // This poll deletes the state together with its copy, so ownedState, copy and copiedText must
    // not be used below; the checks go through the handle and the GUI's own lookup.
    Holder().Update(0, nullptr);
    EXPECT_EQ(ownedHandle, nullptr);
    EXPECT_EQ(gui->FindDrawObject("Owned"), owned) << "the GUI's page outlives the state";
    EXPECT_NE(gui->FindDrawObject("OwnedText"), nullptr);
    EXPECT_EQ(Holder().current, state);
    EXPECT_EQ(PopupLayer(), options);

    // Four ticks of the page's ten leave it running, so the poll keeps it. The six ticks further
    // down bring it to frame 10 and the next poll removes it.
    Run(options, 4.0f / 60.0f);
    Holder().Update(0, nullptr);
    EXPECT_EQ(handle, state) << "still running";
    Run(options, 6.0f / 60.0f);
    Holder().Update(0, nullptr);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(PopupLayer(), nullptr);
    EXPECT_NE(gui->FindDrawObject("Options"), nullptr);
}

// Hears the clip-finished event and keeps the clips it names.
struct ImposeClipListener : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        // The payload is read as EventDataFinished only once the id matches, since other events
        // can carry other data or none. The clips are borrowed pointers.
        if (eventId == kGUIFrameworkEventClipFinished && data)
            clips.push_back(reinterpret_cast<const EventDataFinished*>(data->payload)->clip);
        return 1;
    }
    std::vector<GUIClip*> clips;
};

// A page of the popup layer: shown, focused on the popup stack, reset and
// played when current; removed at the first poll after a "StopAtEnd" page
// has finished; a looping one stays; a displaced one is played again from
// its start; a state without a page goes at once.
TEST_F(Impose, ImposedPagesShowOnThePopupLayerUntilTheyFinish) {
    ImposeClipListener listener;
    framework->AddEventListener(&listener);
    GUIPage* low = Page("Low", 30.0f);
    GUIPage* high = Page("High", 10.0f);
    GUIPage* loop = Page("Loop", 10.0f);
    loop->playMode = kGUIClipLooping;
    // Gives the normal focus stack an owner first, to show that an imposed page takes the focus
    // through the popup stack without disturbing it.
    GUIObject* before = gui_test::Add(Page("Elsewhere"), "Focused");
    GUI_SetInputFocus(before);

    ImposedState* lowHandle = nullptr;
    ASSERT_NE(Holder().ImposePage(1, "Low", false, false, &lowHandle), nullptr);
    EXPECT_EQ(PopupLayer(), low);
    EXPECT_EQ(GUI_GetInputFocus(), low) << "the popup focus stack";
    EXPECT_EQ(g_guiEvents.normalFocus.Head()->object, before) << "the normal stack keeps its own";
    // Moves the page to frame 10 of 30, so that its return to frame 0 below proves a restart and
    // not a resume.
    Run(low, 10.0f / 60.0f);
    EXPECT_NEAR(low->Frame(), 10.0f, 1e-3f);

    ImposedState* highHandle = nullptr;
    ASSERT_NE(Holder().ImposePage(2, "High", false, false, &highHandle), nullptr);
    EXPECT_EQ(PopupLayer(), high);
    EXPECT_EQ(g_guiEvents.popupFocus.Head()->object, high);
    Run(high, 10.0f / 60.0f);
    EXPECT_EQ(high->playState, kGUIClipFinished);
    EXPECT_EQ(listener.clips, (std::vector<GUIClip*>{high})) << "the framework hears it";
    Holder().Update(0, nullptr);
    EXPECT_EQ(highHandle, nullptr) << "removed at the first poll";
    EXPECT_EQ(PopupLayer(), low);
    EXPECT_EQ(low->Frame(), 0.0f) << "played again from its start";
    EXPECT_EQ(low->playState, kGUIClipPlaying);
    // "Low" has not finished, so its handle is still set and can be closed directly, without a
    // poll.
    Holder().Close(lowHandle);
    EXPECT_EQ(PopupLayer(), nullptr);
    EXPECT_EQ(g_guiEvents.popupFocus.Head(), nullptr);

    ImposedState* loopHandle = nullptr;
    Holder().ImposePage(1, "Loop", false, false, &loopHandle);
    Run(loop, 30.0f / 60.0f);
    Holder().Update(0, nullptr);
    EXPECT_NE(loopHandle, nullptr) << "a looping page never finishes";
    ImposedState::Finish(loopHandle);
    Holder().Update(0, nullptr);
    EXPECT_EQ(loopHandle, nullptr) << "until its state is closed";

    // Never pushed, just asked: without a page it answers 0 to the codes 0 to 5, where a base
    // state not yet finished answers 1.
    ImposedStateGUIPage empty(1, nullptr, false);
    for (int32_t code = 0; code <= 5; ++code)
        EXPECT_EQ(empty.Notify(code), 0) << code;
    framework->RemoveEventListener(&listener);
}

// PushMessage finds its page and objects by these names. The last argument decides whether
// "PressButtonText" is visible: 0 hides it, 1 shows it.
TEST_F(Impose, MessagesFillTheBigMessagePage) {
    GUIPage* page = Page("BigMessage");
    auto* text = gui_test::Add<GameGUI::GUIText>(page, "MessageText");
    GUIDrawObject* button = gui_test::Add(page, "PressButtonText");

    Holder().PushMessage("Controller removed", 1, 0);
    EXPECT_STREQ(text->GetText(), "Controller removed");
    EXPECT_FALSE(button->IsVisible());
    EXPECT_EQ(PopupLayer(), page);

    const std::string longText(300, 'x');
    ImposedState* second = Holder().PushMessage(longText.c_str(), 2, 1);
    // A message keeps at most 255 characters, so 45 of the 300 are dropped.
    EXPECT_EQ(std::string(text->GetText()), std::string(255, 'x'));
    EXPECT_TRUE(button->IsVisible());
    Holder().Close(second);
    // Both messages share one page, so a message has to write its text again when it becomes
    // current; otherwise the 255 x's would stay.
    EXPECT_STREQ(text->GetText(), "Controller removed") << "the first message is shown again";
}

// A shown popup goes into the play engine's system page and back where it
// was when it is done.
TEST_F(Impose, PopupTextsShowOneAtATimeEachAfterThePreviousFinished) {
    PopupMessage_Queue("lost");  // before the page is known: nothing
    // The page gets a neighbour on each side so that its return to the exact place, index 1, can
    // be checked.
    GUIPage* before = Page("Before");
    GUIPage* page = Page("PopupMessage", 20.0f);
    GUIPage* after = Page("After");
    auto* text = gui_test::Add<GameGUI::GUIText>(page, "PopupText");
    GUIDrawObject* finished = gui_test::Add(page, "PopupFinished");
    // Finds the page and its text by name and empties the queue, so it has to run after the page
    // is made and before texts are queued.
    PopupMessage_Init();
    EXPECT_EQ(g_popupMessage.pool, g_frameworkPool);
    EXPECT_EQ(g_popupMessage.text, text);
    EXPECT_EQ(g_popupMessage.queue.Count(), 0);

    PopupMessage_Queue("one");
    InlineFixedString<64> two;
    two.Set("two");
    PopupMessage_QueueString(two);
    PopupMessage_Queue(std::string(400, 'z').c_str());
    EXPECT_EQ(g_popupMessage.queue.Count(), 3);

    GUIPage* systemPage = &gui->engine.systemPage;
    // Takes one text off the queue, writes it and moves the page from its collection to the system
    // page. While the page is up, further calls leave the queue alone.
    PopupMessage_Update();
    EXPECT_STREQ(text->GetText(), "one");
    EXPECT_EQ(page->owner, systemPage);
    EXPECT_TRUE(systemPage->objects.Contains(page));
    EXPECT_FALSE(pages->pages.Contains(page));
    EXPECT_EQ(page->playState, kGUIClipPlaying);
    PopupMessage_Update();
    EXPECT_STREQ(text->GetText(), "one") << "the page is still up";

    OnGUIEventSystemPage(text, kGUIEventTimelineLabel, nullptr);  // another object: ignored
    OnGUIEventSystemPage(finished, kGUIEventTime, nullptr);       // another event: ignored
    PopupMessage_Update();
    EXPECT_STREQ(text->GetText(), "one");

    // The label event on "PopupFinished" is what ends a popup, and it is accepted without a
    // payload. It sends the page home at once; the next text waits for the next Update.
    EXPECT_EQ(OnGUIEventSystemPage(finished, kGUIEventTimelineLabel, nullptr), 1);
    EXPECT_EQ(systemPage->objects.Count(), 0);
    EXPECT_EQ(page->owner, pages);
    EXPECT_EQ(page->Prev(), before) << "back in its place";
    EXPECT_EQ(page->Next(), after);
    PopupMessage_Update();
    EXPECT_STREQ(text->GetText(), "two");
    OnGUIEventSystemPage(finished, kGUIEventTimelineLabel, nullptr);
    PopupMessage_Update();
    EXPECT_EQ(std::string(text->GetText()), std::string(255, 'z'));
    EXPECT_EQ(g_popupMessage.queue.Count(), 0);
    // Closes while the third text is still up, so the page has to go back to its place without the
    // finishing event.
    PopupMessage_Close();
    EXPECT_EQ(g_popupMessage.shown, 0);
    EXPECT_EQ(pages->pages.IndexOf(page), 1);
}

// A held fade object sits in the play engine's fade page.
TEST_F(Impose, ScreenFadesRunAtSixtyOverTheirTime) {
    GUIPage* fades = Page("FadePage");
    GUIClip* black = gui_test::AddClip(fades, "FadeToBlack", 30.0f, "OnGUIEventFrameworkFade");
    GUIClip* down = gui_test::AddClip(fades, "FadeGradientDown", 30.0f, "OnGUIEventFrameworkFade");
    GUIPage* fadePage = &gui->engine.fadePage;
    EXPECT_TRUE(ScreenFade_IsFinished());

    // The rate is 60 divided by the time: 60 / 0.5 = 120 frames a second. The 30 frames therefore
    // take 0.25 s, or 15 ticks of 2 frames, and not the 0.5 s passed in.
    ScreenFade_Set(kScreenFadeToBlack, 0.5f, true);
    EXPECT_EQ(g_screenFade.page, black);
    EXPECT_FLOAT_EQ(black->frameRate, 120.0f);
    EXPECT_EQ(black->stopFrame, 30.0f);
    EXPECT_TRUE(black->clipFlags & kGUIClipForward);
    EXPECT_EQ(black->owner, fadePage);
    EXPECT_FALSE(ScreenFade_IsFinished());
    Run(black, 0.25f);
    EXPECT_TRUE(ScreenFade_IsFinished());

    // Time 0 gives no usable rate, so the frame is set directly. The fade counts as finished only
    // after a further tick.
    ScreenFade_Set(kScreenFadeToBlack, 0.0f, true);
    EXPECT_FLOAT_EQ(black->Frame(), 30.0f) << "time 0 jumps to the end frame";
    Time(black, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(black->Frame(), 30.0f);
    EXPECT_TRUE(ScreenFade_IsFinished()) << "on its next tick";

    // A clear runs the clip backwards to frame 0. One fade object is held at a time, so
    // "FadeToBlack" goes home before this one moves into the fade page.
    ScreenFade_Clear(kScreenFadeGradientDown, 0.0f);
    EXPECT_EQ(black->owner, fades) << "back in its page";
    EXPECT_EQ(down->owner, fadePage);
    EXPECT_FALSE(down->clipFlags & kGUIClipForward);
    EXPECT_EQ(down->Frame(), 0.0f);
    Time(down, 1.0f / 60.0f);
    EXPECT_TRUE(ScreenFade_IsFinished());

    ScreenFade_Set(kScreenFadeCurrent, 1.0f, true);
    EXPECT_EQ(g_screenFade.page, down) << "kind 3 keeps the object held";
    // Gives the held object back to its page. With nothing held the fade counts as finished, just
    // as it did before the first one.
    ScreenFade_Remove();
    EXPECT_EQ(fadePage->objects.Count(), 0);
    EXPECT_EQ(fades->objects.Count(), 2);
    EXPECT_TRUE(ScreenFade_IsFinished());

    ScreenFade_Set(kScreenFadeGradientUp, 1.0f, true);  // an object the GUI does not have
    EXPECT_EQ(g_screenFade.page, nullptr);
    EXPECT_EQ(fadePage->objects.Count(), 0);
}

TEST_F(Impose, AStartedFadeHoldsThenFadesBack) {
    GUIClip* black =
        gui_test::AddClip(Page("FadePage"), "FadeToBlack", 30.0f, "OnGUIEventFrameworkFade");
    // The arguments are kind, fade-in time, hold time and fade-out time. The fade moves from one
    // phase to the next through the time events its clip gets.
    ScreenFade_Start(kScreenFadeToBlack, 0.5f, 1.0f, 0.25f);
    Run(black, 0.25f);  // 30 frames at 120 a second
    EXPECT_EQ(g_screenFade.holding, 1);
    // The tick that finished the fade counts toward the hold.
    EXPECT_FLOAT_EQ(g_screenFade.holdTime, 1.0f - 1.0f / 60.0f);

    // The hold left is 1 - 1/60 - 0.6, about 0.383 s, so it goes on; the 0.5 s tick after it uses
    // that up and starts the way back at 60 / 0.25 = 240 frames a second.
    Time(black, 0.6f);
    EXPECT_EQ(g_screenFade.holding, 1);
    EXPECT_FLOAT_EQ(g_screenFade.holdTime, 0.4f - 1.0f / 60.0f);
    Time(black, 0.5f);
    EXPECT_EQ(g_screenFade.holding, 0);
    EXPECT_FALSE(black->clipFlags & kGUIClipForward);
    EXPECT_EQ(black->stopFrame, 0.0f);
    EXPECT_FLOAT_EQ(black->frameRate, 240.0f);
    EXPECT_FALSE(ScreenFade_IsFinished());
    // Runs 8 ticks of 4 frames, 32 in all for the 30 needed; the clip stops at frame 0 and does
    // not go past it.
    Run(black, 0.125f);
    EXPECT_TRUE(ScreenFade_IsFinished());
    EXPECT_EQ(black->Frame(), 0.0f);

    // Hold time 0 fades back as soon as the fade is in; -1 stays.
    ScreenFade_Start(kScreenFadeToBlack, 0.5f, 0.0f, 0.0f);
    // The same 15 ticks that bring the fade in also end it: with hold and fade-out both 0, the
    // last tick jumps straight back to frame 0.
    Run(black, 0.25f);
    EXPECT_EQ(black->Frame(), 0.0f);
    // A negative hold means no hold is ever started, so holding stays 0 and the clip rests at its
    // end frame.
    ScreenFade_Start(kScreenFadeToBlack, 0.5f, -1.0f, 0.0f);
    Run(black, 0.25f);
    EXPECT_FLOAT_EQ(black->Frame(), 30.0f);
    EXPECT_EQ(g_screenFade.holding, 0);
}

TEST_F(Impose, OkayContinueResumesThePageThatHoldsTheButton) {
    GUIPage* page = Page("Notice", 50.0f);
    // The button sits two levels below the page, so its callback has to climb past "Box" to reach
    // the page it resumes.
    GUIDrawObject* okay = gui_test::Add(gui_test::Add(page, "Box"), "Okay", "GUIOkayContinue");
    GUI_Play(page, true, 0, 0.0f, -1.0f, -1);
    // A time event is answered but leaves the page as it is; it is the input event below that sets
    // the paused page playing.
    EXPECT_TRUE(okay->HandleEvent(kGUIEventTime, nullptr));
    EXPECT_EQ(page->playState, kGUIClipPlaying);
    GUI_Pause(page, false, 0, 0.0f);
    EXPECT_EQ(page->playState, kGUIClipPaused);
    EXPECT_TRUE(okay->HandleEvent(kGUIEventInputA, nullptr));
    EXPECT_EQ(page->playState, kGUIClipPlaying);
}

// The framework's five callbacks are registered in order and the play
// engine's own pages take theirs.
TEST_F(Impose, TheFrameworkRegistersItsCallbacksAndBindsTheEnginePages) {
    const char* const names[] = {"GUIOkayContinue", "OnGUIEventFrameworkFade",
                                 "OnGUIEventSystemPage", "OnGUIEventVideoMenu",
                                 "OnGUIEventEffectsMenu"};
    std::vector<std::string> order;
    // The entries are walked from the head of the list, which gives them in the order they were
    // registered.
    for (GUICallbackEntry* e = gui->callbacks.entries.Head(); e; e = e->Next())
        order.emplace_back(e->name);
    EXPECT_EQ(order, std::vector<std::string>(std::begin(names), std::end(names)));
    EXPECT_EQ(gui->engine.fadePage.eventFunction.function, OnGUIEventFrameworkFade);
    EXPECT_EQ(gui->engine.systemPage.eventFunction.function, OnGUIEventSystemPage);
    // The two menu callbacks answer 1 to an input event even without an object or a payload.
    for (const char* name : {"OnGUIEventVideoMenu", "OnGUIEventEffectsMenu"})
        EXPECT_EQ(gui->callbacks.Find(name)(nullptr, kGUIEventInputA, nullptr), 1) << name;
}

// An overlay that counts its updates and draws and reports the kind it was given. The active flag
// belongs to the base class, so it is set in the constructor's body.
class RecFade : public FadeBase {
public:
    explicit RecFade(int32_t fadeKind, int32_t isActive = 1) : kind(fadeKind) { active = isActive; }
    void Update(ThingUpdateData*) override { ++updates; }
    void Draw(FrameworkEventData*) override { ++renders; }
    int32_t GetKind() const override { return kind; }
    int32_t kind;
    int updates = 0;
    int renders = 0;
};

TEST(OverlaySlots, SixteenSlotsRunOnlyTheActiveOverlays) {
    OverlaySystem overlays;
    EXPECT_EQ(g_overlaySystem, &overlays);
    // The masks have bit 1 and bit 7 set (1 << 1 = 0x2, 1 << 7 = 0x80), the same numbers that are
    // passed to Update and Render below.
    EXPECT_EQ(overlays.updateMask, 0x2u);
    EXPECT_EQ(overlays.renderMask, 0x80u);
    EXPECT_STREQ(overlays.GetName(), "OverlaySystem");

    std::vector<std::unique_ptr<RecFade>> fades;
    // One more than there are slots, with number 3 inactive. The first sixteen fill slots 0 to 15
    // in order; the last is refused and keeps slot -1.
    for (int32_t i = 0; i < 17; ++i)
        fades.push_back(std::make_unique<RecFade>(0, i != 3));
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(overlays.AddOverlay(fades[i].get()), 1);
        EXPECT_EQ(fades[i]->slot, i);
    }
    EXPECT_EQ(overlays.AddOverlay(fades[16].get()), 0);
    EXPECT_EQ(fades[16]->slot, -1);

    overlays.Update(1, nullptr);
    overlays.Render(7, nullptr);
    EXPECT_EQ(fades[0]->updates, 1);
    EXPECT_EQ(fades[0]->renders, 1);
    EXPECT_EQ(fades[3]->updates, 0) << "inactive: kept in its slot, not run";
    EXPECT_EQ(overlays.GetOverlay(3), fades[3].get());
    EXPECT_EQ(fades[16]->updates, 0);

    // 16 and -1 lie outside the slots and 5 is occupied. A refusal leaves the overlay's own slot
    // at -1.
    for (int32_t slot : {16, -1, 5})
        EXPECT_EQ(overlays.SetOverlay(fades[16].get(), slot), 0) << slot;
    EXPECT_EQ(fades[16]->slot, -1);
    EXPECT_EQ(overlays.GetOverlay(16), nullptr);
    // Removing frees slot 5 for the overlay refused before; a second removal finds nothing and
    // answers 0.
    EXPECT_EQ(overlays.RemoveOverlay(fades[5].get()), 1);
    EXPECT_EQ(overlays.RemoveOverlay(fades[5].get()), 0);
    EXPECT_EQ(overlays.SetOverlay(fades[16].get(), 5), 1);
    EXPECT_EQ(fades[16]->slot, 5);
}

TEST(OverlaySlots, AnOverlayAddedTwiceKeepsItsOneSlot) {
    OverlaySystem overlays;
    RecFade fade(0);
    RecFade other(1);
    // Free slots hold null, so a null overlay has to be ruled out and not taken for a match with
    // one of them.
    EXPECT_FALSE(overlays.Holds(nullptr));
    ASSERT_EQ(overlays.AddOverlay(&fade), 1);
    EXPECT_TRUE(overlays.Holds(&fade));
    EXPECT_EQ(overlays.AddOverlay(&fade), 1);
    EXPECT_EQ(overlays.SetOverlay(&fade, 9), 1) << "already placed: answered, not moved";
    EXPECT_EQ(fade.slot, 0);
    EXPECT_EQ(overlays.GetOverlay(1), nullptr);
    EXPECT_EQ(overlays.GetOverlay(9), nullptr);
    // A second entry would make the overlay run twice in a frame, so the slots are counted and not
    // just the overlay's own slot number checked.
    EXPECT_EQ(std::count(std::begin(overlays.slots), std::end(overlays.slots), &fade), 1);
    ASSERT_EQ(overlays.AddOverlay(&other), 1);
    EXPECT_EQ(other.slot, 1) << "the next overlay takes the next slot";
}

TEST(OverlaySlots, FadesRegisterByKindWhetherOrNotTheyGetASlot) {
    // Fade_Register is not handed an overlay system, so this one has to exist before the fades are
    // registered.
    OverlaySystem overlays;
    FadeTable table = {};
    RecFade first(2);
    RecFade second(4);
    RecFade third(6);
    RecFade odd(9);
    EXPECT_EQ(Fade_Register(&table, nullptr, -1), 0);
    // Slot -1 asks for a free slot, here 0. The fade is also entered in the table under its kind,
    // 2.
    EXPECT_EQ(Fade_Register(&table, &first, -1), 1);
    EXPECT_EQ(first.slot, 0);
    // The answer is 1 although no slot was gained: the fade is in the table under kind 4 and its
    // slot stays -1. Callers have to look at the slot to know whether it will run.
    EXPECT_EQ(Fade_Register(&table, &second, 0), 1) << "slot 0 is taken";
    EXPECT_EQ(table.fades[4], &second);
    EXPECT_EQ(second.slot, -1);
    EXPECT_EQ(Fade_Register(&table, &third, 20), 1);
    EXPECT_EQ(third.slot, -1);
    // Registering the same fade again with a valid slot places it; its table entry under kind 6
    // stays the same.
    EXPECT_EQ(Fade_Register(&table, &third, 7), 1);
    EXPECT_EQ(overlays.GetOverlay(7), &third);
    EXPECT_EQ(table.fades[2], &first);
    EXPECT_EQ(table.fades[6], &third);
    EXPECT_EQ(Fade_Register(&table, &odd, 1), 1) << "a kind outside the table is only placed";
    EXPECT_EQ(overlays.GetOverlay(1), &odd);
}

}  // namespace
