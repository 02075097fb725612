// Clips' timelines: the tick, the end of play by mode, the frame and
// triggered time events, the clip's answers to GUI events, the time event
// kinds and the payloads.
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUITimeEvents.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Notes in the order in which they arrive. The callbacks are plain functions, so both lists are
// globals that SetUp has to empty for each test.
Names g_timelineNotes;
std::vector<std::string> g_timelineErrors;

// Notes "<object>:<event>", with the firing time event's name for a
// timeline payload ("<object>:<event>:<time event>").
int TimelineNote(GUIObject* object, int32_t event, EventData* data) {
    // Building a std::string from a null pointer is undefined, so an unnamed object is written as
    // an empty name.
    std::string note =
        std::string(object->name.CStr() ? object->name.CStr() : "") + ":" + std::to_string(event);
    // The cast yields null for other payloads and for no payload at all, which leaves the note at
    // two parts. A call-function event named ten on Clip gives "Clip:32:ten".
    if (const auto* timeline = dynamic_cast<const TimelineEventData*>(data))
        if (timeline->event && timeline->event->name.CStr())
            note += std::string(":") + timeline->event->name.CStr();
    g_timelineNotes.push_back(note);
    return 1;
}

void TimelineError(const char* text, int32_t level) {
    // The level goes in front of the text, so one string comparison checks both.
    g_timelineErrors.push_back(std::to_string(level) + " " + text);
}

// Puts a clip at a chosen frame, hangs time events on it and sends it ticks by hand. What happened
// is then read from the notes, the reported errors and the clip's own fields.
class GUITimelineTest : public gui_test::GUITest {
protected:
    void SetUp() override {
        // The base class goes first, because the lines after it already use the GUI object.
        GUITest::SetUp();
        gui->callbacks.Register("Note", TimelineNote);
        gui->SetErrorHandler(TimelineError);
        pages = gui_test::AddCollection();
        g_timelineNotes.clear();
        g_timelineErrors.clear();
    }
    Names Take() {
        Names taken;
        // Swapping hands out the notes and empties the list, so each check sees just what was
        // noted since the previous Take.
        taken.swap(g_timelineNotes);
        return taken;
    }
    // A clip of the finish frame on a page, standing at `frame`, playing.
    GUIClip* Clip(float finish, float frame = 0.0f, int32_t mode = kGUIClipStopAtEnd) {
        // The page runs to frame 1000, far beyond the clips' ends, so that it does not finish
        // while a clip is being tested.
        GUIPage* page = gui_test::AddPage(pages, "Page", 0, 1000.0f);
        GUIClip* clip = gui_test::AddClip(page, "Clip", finish);
        clip->playMode = mode;
        clip->SetFrame(frame);
        clip->playState = kGUIClipPlaying;
        return clip;
    }
    // A call-function event at the frame whose function notes it.
    GUICallFuncEvent* Event(GUIClip* clip, const char* name, float frame, int32_t trigger = 0) {
        // With the default trigger of 0 the event fires when the clip's frame passes it. Any other
        // trigger makes it wait for that event id.
        auto* event = new GUICallFuncEvent;
        event->name.SetCStr(name);
        event->frame = frame;
        event->triggerEvent = trigger;
        event->function.name.Set("Note");
        // The pointer is set directly, so no lookup of the name has to run before the event can
        // fire.
        event->function.function = TimelineNote;
        // The list holds the event from here on, and the tests never delete it themselves.
        clip->timeEvents.InsertAfter(event, nullptr);
        return event;
    }
    template <class T>
    T* Add(GUIClip* clip, const char* name, float frame) {
        auto* event = new T;
        event->name.SetCStr(name);
        event->frame = frame;
        clip->timeEvents.InsertAfter(event, nullptr);
        return event;
    }
    // Goes straight to the object's handler, past the page engine. At 60 frames a second, n / 60
    // seconds moves a playing clip by n frames.
    static void Tick(GUIObject* object, float seconds) {
        EventData time;
        time.time = seconds;
        object->HandleEvent(kGUIEventTime, &time);
    }
    PageCollection* pages = nullptr;
};

TEST_F(GUITimelineTest, ATickIsCappedAndAStepOfNoTimeDoesNothing) {
    GUIClip* clip = Clip(100.0f);
    clip->eventFunction.function = TimelineNote;
    // A step of 0.1 s would be 6 frames. It is cut to 0.066666 s, which gives 3.99996 frames,
    // hence the tolerance in the comparison.
    Tick(clip, 0.1f);
    EXPECT_NEAR(clip->Frame(), 4.0f, 1e-3f) << "0.066666 s at 60 frames a second";
    EXPECT_EQ(Take(), (Names{"Clip:3"}));
    Tick(clip, 0.0f);
    EXPECT_NEAR(clip->Frame(), 4.0f, 1e-3f);
    EXPECT_TRUE(Take().empty()) << "not even the function sees a step of 0";
    // Pausing stops the frame but not the event: the clip's function still sees the tick, unlike
    // with a step of 0.
    clip->playState = kGUIClipPaused;
    Tick(clip, 0.05f);
    EXPECT_NEAR(clip->Frame(), 4.0f, 1e-3f) << "a paused clip stands";
    EXPECT_EQ(Take(), (Names{"Clip:3"}));
}

TEST_F(GUITimelineTest, AStopAtEndClipFinishesOnceAtItsStopFrame) {
    GUIClip* clip = Clip(100.0f, 98.0f);
    GUIPage* page = clip->FindEnclosingPage();
    clip->eventFunction.function = TimelineNote;
    page->eventFunction.function = TimelineNote;
    GUIGroup* child = gui_test::Add(clip, "Child");
    // Four frames from 98 would reach 102, so the clip has to be held at 100.
    Tick(clip, 4.0f / 60.0f);
    EXPECT_FLOAT_EQ(clip->Frame(), 100.0f) << "held at the stop frame";
    EXPECT_EQ(clip->playState, kGUIClipFinished);
    // The finish event reaches the clip and then its page while the tick is still being handled.
    // The clip's own function is told of the tick only afterwards, so 3 comes last.
    EXPECT_EQ(Take(), (Names{"Clip:10", "Page:10", "Clip:3"}));
    EXPECT_FLOAT_EQ(child->time, 100.0f) << "the children follow the clip's frame";
    Tick(clip, 4.0f / 60.0f);
    EXPECT_FLOAT_EQ(clip->Frame(), 100.0f);
    EXPECT_EQ(Take(), (Names{"Clip:3"})) << "no second finish";
}

TEST_F(GUITimelineTest, LoopingAndPingPongGoOnPastTheirEnds) {
    GUIClip* loop = Clip(100.0f, 99.0f, kGUIClipLooping);
    // Each event is named after ten times its frame, so 995 in the notes is the event at 99.5.
    // Those at 101.5 and 1.5 lie just outside the two ranges and must stay silent.
    for (const float at : {99.5f, 100.0f, 101.5f, 0.0f, 0.5f, 1.0f, 1.5f})
        Event(loop, std::to_string(int(at * 10)).c_str(), at);
    // Two frames from 99 give 101, which wraps to 1. The part up to the end is checked first and
    // then the part from 0, whose own event at 0 fires too.
    Tick(loop, 2.0f / 60.0f);
    EXPECT_NEAR(loop->Frame(), 1.0f, 1e-3f);
    EXPECT_EQ(loop->playState, kGUIClipPlaying);
    EXPECT_EQ(Take(),
              (Names{"Clip:32:995", "Clip:32:1000", "Clip:32:0", "Clip:32:5", "Clip:32:10"}))
        << "after 99 up to 101, then 0 to 1";

    GUIClip* pong = Clip(100.0f, 99.0f, kGUIClipPingPong);
    // Three frames from 99 give 102. The 2 frames too many are taken back from 100, so the clip
    // lands on 98, running backward with 0 as its new stop frame.
    Tick(pong, 3.0f / 60.0f);
    EXPECT_NEAR(pong->Frame(), 98.0f, 1e-3f) << "reflected";
    EXPECT_FALSE(pong->IsForward());
    EXPECT_EQ(pong->stopFrame, 0.0f);
    // Thirty ticks cover about 120 frames: 98 down to 0, then some 22 forward. That is enough for
    // one turn and too little for the next one at 100.
    for (int i = 0; i < 30; ++i)
        Tick(pong, 4.0f / 60.0f);
    EXPECT_TRUE(pong->IsForward()) << "back again at 0";
    EXPECT_EQ(pong->stopFrame, 100.0f);
}

TEST_F(GUITimelineTest, FrameEventsFireByDirectionAndAtFrameZero) {
    GUIClip* clip = Clip(100.0f);
    Event(clip, "zero", 0.0f);
    Event(clip, "ten", 10.0f);
    Event(clip, "back", 10.0f)->triggerDirection = kGUITriggerBackward;
    Event(clip, "off", 2.0f)->SetDisabled(true);
    Event(clip, "waits", 1.0f, kGUIEventInputA);
    // Normally the frame a tick starts from is left out of the range. Frame 0 is the exception, or
    // an event there could never fire on the first tick. The event at 1 is reached as well but
    // waits for its trigger.
    Tick(clip, 1.0f / 60.0f);
    EXPECT_EQ(Take(), (Names{"Clip:32:zero"})) << "from frame 0, the event at 0";
    // Three ticks of 3 frames go from 1 to 10. They pass the disabled event at 2 without a note
    // and end exactly on 10, where the event limited to backward play stays quiet.
    for (int i = 0; i < 3; ++i)
        Tick(clip, 3.0f / 60.0f);
    EXPECT_EQ(Take(), (Names{"Clip:32:ten"}));

    clip->SetDirection(false);
    clip->SetFrame(10.0f);  // refused: the stop frame is 0 backward
    // The clip's time is kept in seconds, so frame 10 is written as 10 / 60. Setting the field
    // directly gets round the check in SetFrame.
    clip->clipTime = 10.0f / 60.0f;
    Tick(clip, 1.0f / 60.0f);
    EXPECT_TRUE(Take().empty()) << "the old frame at the event does not fire it";
    // Going from 11 to 10 ends on the event, and the new frame belongs to the range. The event
    // without a set direction fires both ways, so both are noted.
    clip->clipTime = 11.0f / 60.0f;
    Tick(clip, 1.0f / 60.0f);
    EXPECT_EQ(Take(), (Names{"Clip:32:ten", "Clip:32:back"}));

    clip->SetFlag(kGUIClipNoFrameEvents, true);
    // From 11 to 9 the tick passes both events at 10, so an empty list can only come from the
    // flag.
    clip->clipTime = 11.0f / 60.0f;
    Tick(clip, 2.0f / 60.0f);
    EXPECT_TRUE(Take().empty()) << "frame events suppressed";
}

TEST_F(GUITimelineTest, PlayTakesItsForceToFrameAndDirection) {
    GUIClip* clip = Clip(100.0f, 80.0f);
    clip->playState = kGUIClipPaused;
    // The arguments are the force, the frame to play to and the direction. A direction of -1
    // leaves the choice to the clip: 50 lies before its frame 80, so it turns backward.
    EventPlayData toFifty(0, 50.0f, -1);
    clip->HandleEvent(kGUIEventPlay, &toFifty);
    EXPECT_FALSE(clip->IsForward());
    EXPECT_EQ(clip->stopFrame, 50.0f);
    EXPECT_FLOAT_EQ(clip->Frame(), 80.0f) << "a to-frame keeps the time";
    // The way from 80 to 50 takes 7.5 ticks of 4 frames; the ticks left over check that the clip
    // stays at 50.
    for (int i = 0; i < 10; ++i)
        Tick(clip, 4.0f / 60.0f);
    EXPECT_FLOAT_EQ(clip->Frame(), 50.0f);
    EXPECT_EQ(clip->playState, kGUIClipFinished);

    clip->clipTime = 80.0f / 60.0f;
    // Playing to the frame the clip already stands on counts as forward. Nothing finishes during
    // the call itself; the next tick notices that the stop frame has been reached.
    EventPlayData toEighty(0, 80.0f, -1);
    clip->HandleEvent(kGUIEventPlay, &toEighty);
    EXPECT_TRUE(clip->IsForward());
    Tick(clip, 1.0f / 60.0f);
    EXPECT_EQ(clip->playState, kGUIClipFinished) << "finished on the next tick";

    // A frame of -1 means that none is given. The time then goes back to 0, even though direction
    // 0 asks for backward play.
    EventPlayData restart(0, -1.0f, 0);
    clip->HandleEvent(kGUIEventPlay, &restart);
    EXPECT_EQ(clip->Frame(), 0.0f) << "no to-frame: from the start";
    EXPECT_FALSE(clip->IsForward());
    clip->clipTime = 0.5f;
    // This flag keeps the 0.5 s where a play without a frame would otherwise go back to 0. The
    // init event clears it again.
    clip->SetFlag(kGUIClipKeepTime, true);
    EventPlayData keep(0, -1.0f, 1);
    clip->HandleEvent(kGUIEventPlay, &keep);
    EXPECT_EQ(clip->clipTime, 0.5f) << "the time kept";
    EXPECT_EQ(clip->stopFrame, 100.0f);
    clip->HandleEvent(kGUIEventInit, nullptr);
    EXPECT_FALSE(clip->clipFlags & kGUIClipKeepTime);

    // A clip that starts paused plays only when forced.
    clip->initialPlayState = 1;
    clip->playState = kGUIClipPaused;
    // The page is played without force, so the clip keeps its initial paused state. GUI_PlayMe
    // below forces it to play.
    ASSERT_TRUE(gui->engine.PlayPage(clip->FindEnclosingPage(), 0, kGUIResetAll, 0));
    EXPECT_EQ(clip->playState, kGUIClipPaused);
    GUI_PlayMe(clip, 0.0f);
    EXPECT_EQ(clip->playState, kGUIClipPlaying);
    GUI_Pause(clip, false, 0, 0.0f);
    EXPECT_EQ(clip->playState, kGUIClipPaused);
    GUI_Resume(clip, 0.0f);
    EXPECT_EQ(clip->playState, kGUIClipPlaying);
    // A reset returns the clip to time 0 and to its initial play state, which is paused here and
    // not playing.
    GUI_Reset(clip, 0.0f);
    EXPECT_EQ(clip->playState, kGUIClipPaused);
    EXPECT_EQ(clip->clipTime, 0.0f);
}

TEST_F(GUITimelineTest, GoingToAFrameOrAnEventThatIsNotThereReportsIt) {
    GUIClip* clip = Clip(100.0f, 20.0f);
    Event(clip, "mark", 30.0f);
    EventGoToFrameData forty(40.0f);
    // Jumping from 20 to 40 passes the event at 30 without firing it, since the notes taken
    // further down hold it only once.
    clip->HandleEvent(kGUIEventGoToFrame, &forty);
    EXPECT_FLOAT_EQ(clip->Frame(), 40.0f);
    GUI_GoToTimeEvent(clip, "mark", 0.0f);
    EXPECT_FLOAT_EQ(clip->Frame(), 30.0f);
    EXPECT_EQ(Take(), (Names{"Clip:32:mark"})) << "the event fires too";
    EXPECT_TRUE(g_timelineErrors.empty());

    GUI_GoToTimeEvent(clip, "nothing", 0.0f);
    // Backward play has a stop frame of 0, so even frame 10 lies past the end. This is why the
    // second report says the clip has only 0.000000 frames.
    clip->SetDirection(false);
    EventGoToFrameData ten(10.0f);
    clip->HandleEvent(kGUIEventGoToFrame, &ten);
    EXPECT_FLOAT_EQ(clip->Frame(), 30.0f) << "nothing changed";
    EXPECT_EQ(
        g_timelineErrors,
        (Names{"2 Error, cannot find time event nothing in clip Clip",
               "2 Error, cannot set clip Clip to frame 10.000000, has only 0.000000 frames"}));
    EXPECT_EQ(clip->GoToTimeEvent("nothing"), -1);
}

TEST_F(GUITimelineTest, PauseJumpAndResumeEventsMoveTheirClip) {
    GUIClip* clip = Clip(100.0f, 27.0f);
    auto* pause = Add<GUITimelinePauseEvent>(clip, "Pause", 30.0f);
    pause->pauseDuration = 1.5f;
    // Four frames from 27 would reach 31. The pause cuts the tick short, so the clip does not run
    // past 30.
    Tick(clip, 4.0f / 60.0f);
    EXPECT_FLOAT_EQ(clip->Frame(), 30.0f) << "stopped exactly at the pause";
    EXPECT_EQ(clip->playState, kGUIClipPaused);
    // A pause with a duration puts a resume for the clip into the global delayed queue, due 1.5 s
    // after the framework clock's present time.
    GUIDelayedEvent* resume = g_guiEvents.delayed.Head();
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->object, clip);
    EXPECT_EQ(resume->eventId, kGUIEventResume);
    EXPECT_FLOAT_EQ(resume->fireTime, GUI_FrameworkClock() + 1.5f);
    // The queued resume is dropped so that it cannot act on the clip during the cases that follow.
    GUI_ClearDelayedEvents();

    // Sent up from the clip's parent, the pause never reaches its clip.
    pause->SetFlag(kGUITimeEventParentOnly, true);
    clip->playState = kGUIClipPlaying;
    // Going from 29 to 31 crosses the pause again, so a clip that is still playing shows that the
    // event did not take hold.
    clip->clipTime = 29.0f / 60.0f;
    Tick(clip, 2.0f / 60.0f);
    EXPECT_EQ(clip->playState, kGUIClipPlaying);
    // "NoSend" silences it.
    pause->SetFlag(kGUITimeEventParentOnly, false);
    pause->SetFlag(kGUITimeEventNoSend, true);
    clip->clipTime = 29.0f / 60.0f;
    Tick(clip, 2.0f / 60.0f);
    EXPECT_EQ(clip->playState, kGUIClipPlaying);
    pause->SetDisabled(true);

    auto* jump = Add<GUITimelineJumpEvent>(clip, "Jump", 50.0f);
    jump->jumpLabel.Set("Target");
    Add<GUITimelineLabelEvent>(clip, "Target", 10.0f);
    Add<GUITimelineLabelEvent>(clip, "Target", 70.0f);
    // The tick from 49 to 51 crosses the jump at 50. The clip lands on 70 exactly, without adding
    // the rest of the tick, and goes on playing.
    clip->clipTime = 49.0f / 60.0f;
    Tick(clip, 2.0f / 60.0f);
    EXPECT_FLOAT_EQ(clip->Frame(), 70.0f) << "the last event of the label";
    EXPECT_EQ(clip->playState, kGUIClipPlaying);

    // A resume read without "PlayForward" turns the clip backward.
    GUIClip* other = Clip(100.0f, 40.0f);
    other->playState = kGUIClipPaused;
    // Its forward field is 0 unless set, which differs from a play-clip event, where it starts as
    // 1.
    auto* back = Add<GUITimelineResumeEvent>(other, "Back", 0.0f);
    EXPECT_TRUE(other->FireTimeEvent(back));
    EXPECT_EQ(other->playState, kGUIClipPlaying);
    EXPECT_FALSE(other->IsForward());
    EXPECT_EQ(other->stopFrame, 0.0f);
}

TEST_F(GUITimelineTest, TriggeredEventsWaitForTheirEvent) {
    GUIClip* clip = Clip(100.0f, 20.0f);
    // A frame of -1 makes a triggered event global, so it answers wherever the clip stands. The
    // next one has a frame and answers only while the clip is on 20.
    Event(clip, "anyA", -1.0f, kGUIEventInputA);
    Event(clip, "exactA", 20.0f, kGUIEventInputA);
    Event(clip, "focusLost", -1.0f, 33);  // stored as "pagedisplayfinished"
    Event(clip, "neverFires", -1.0f, 32);
    // This one needs the label's name to match as well as the event id, so a label called Gone
    // leaves it silent.
    GUICallFuncEvent* named = Event(clip, "named", -1.0f, kGUIEventTimelineLabel);
    named->triggerEventName.Set("Go");
    clip->HandleEvent(kGUIEventInputA, nullptr);
    EXPECT_EQ(Take(), (Names{"Clip:32:anyA", "Clip:32:exactA"}));
    clip->clipTime = 21.0f / 60.0f;
    clip->HandleEvent(kGUIEventInputA, nullptr);
    EXPECT_EQ(Take(), (Names{"Clip:32:anyA"})) << "off its frame only the global one";

    GUIGroup* other = gui_test::Add(clip->FindEnclosingPage(), "Other");
    // The clip must hold the focus before it can lose it; moving the focus to the other object is
    // what sends the event.
    GUI_SetInputFocus(clip);
    GUI_SetInputFocus(other);
    EXPECT_EQ(Take(), (Names{"Clip:32:focusLost"}));

    GUITimelineLabelEvent label;
    label.name.SetCStr("Go");
    TimelineEventData go(&label, clip);
    clip->HandleEvent(kGUIEventTimelineLabel, &go);
    EXPECT_EQ(Take(), (Names{"Clip:32:named"}));
    // The payload points at the label and does not copy its name, so renaming the label is enough
    // to change what the second call carries.
    label.name.SetCStr("Gone");
    clip->HandleEvent(kGUIEventTimelineLabel, &go);
    EXPECT_TRUE(Take().empty()) << "another label's name";
}

TEST_F(GUITimelineTest, ActionKindsActOnTheObjectsTheyName) {
    GUIClip* clip = Clip(100.0f, 20.0f);
    GUIPage* page = clip->FindEnclosingPage();
    GUIClip* target = gui_test::AddClip(page, "Target", 60.0f);
    target->SetFrame(30.0f);

    // Play clip backward from where it stands, to 0.
    auto* play = Add<GUIPlayClipEvent>(clip, "Play", 0.0f);
    play->focusObject.SetCStr("Target");
    play->playForward = 0;
    // The false here is no failure: the answer of the resume event is passed on, and the target
    // does start to play.
    EXPECT_FALSE(clip->FireTimeEvent(play)) << "the answer of \"resume\"";
    EXPECT_EQ(target->playState, kGUIClipPlaying);
    EXPECT_FALSE(target->IsForward());
    EXPECT_FLOAT_EQ(target->Frame(), 30.0f);
    for (int i = 0; i < 10; ++i)
        Tick(target, 4.0f / 60.0f);
    EXPECT_EQ(target->Frame(), 0.0f);
    EXPECT_EQ(target->playState, kGUIClipFinished);
    // The target stands at 0, so playing to 45 turns it forward again with 45 as its stop frame.
    // The flag for no timeline event check suppresses its frame events.
    play->toFrame = 45.0f;
    play->noTimelineEventCheck = 1;
    play->force = 1;
    clip->FireTimeEvent(play);
    EXPECT_EQ(target->stopFrame, 45.0f);
    EXPECT_TRUE(target->clipFlags & kGUIClipNoFrameEvents);

    // Visibility, focus and input state; "NoSend" does not stop these.
    auto* hide = Add<GUISetVisibilityEvent>(clip, "Hide", 0.0f);
    hide->clipName.SetCStr("Target");
    hide->visible = 0;
    hide->SetFlag(kGUITimeEventNoSend, true);
    EXPECT_TRUE(clip->FireTimeEvent(hide));
    EXPECT_FALSE(target->IsVisible());
    auto* focus = Add<GUISetInputFocusEvent>(clip, "Focus", 0.0f);
    focus->focusObject.SetCStr("Target");
    // One event does two things: it moves the focus to the target and sets the target's input
    // state.
    focus->inputState = kGUIInputQueued;
    EXPECT_TRUE(clip->FireTimeEvent(focus));
    EXPECT_EQ(GUI_GetInputFocus(), target);
    EXPECT_EQ(target->InputState(), kGUIInputQueued);
    auto* state = Add<GUITimelineSetInputStateEvent>(clip, "State", 0.0f);
    state->drawObject.SetCStr("Target");
    // With this flag the name is looked for only below the clip. Target is the clip's neighbour on
    // the page, so it is found only after the flag is cleared.
    state->SetFlag(kGUITimeEventChildOnly, true);
    EXPECT_FALSE(clip->FireTimeEvent(state)) << "not below the clip";
    state->SetFlag(kGUITimeEventChildOnly, false);
    EXPECT_TRUE(clip->FireTimeEvent(state));
    EXPECT_EQ(target->InputState(), kGUIInputDisabled) << "a state not read is Disabled";

    // A page already on its layer plays again from its reset.
    page->playState = kGUIClipPlaying;
    ASSERT_TRUE(gui->engine.PlayPage(page, 0, kGUIResetNone, 0));
    // A time other than 0 is needed here, or the return to 0 after the event would prove nothing.
    page->clipTime = 0.5f;
    auto* goTo = Add<GUIGoToPageEvent>(clip, "GoTo", 0.0f);
    goTo->pageName.SetCStr("Page");
    EXPECT_TRUE(clip->FireTimeEvent(goTo));
    EXPECT_EQ(page->clipTime, 0.0f);
    EXPECT_EQ(page->playState, kGUIClipPlaying);
    goTo->pageName.SetCStr("NoSuchPage");
    EXPECT_FALSE(clip->FireTimeEvent(goTo));

    // A label for an object that does not exist sends nothing; a sound
    // without a sample plays nothing, each time.
    clip->eventFunction.function = TimelineNote;
    // The function attached to the clip would note a label event delivered to it, so the empty
    // list shows that an unknown target does not fall back to the sender.
    auto* label = Add<GUITimelineLabelEvent>(clip, "Label", 0.0f);
    label->labelTarget.SetCStr("Nowhere");
    EXPECT_FALSE(clip->FireTimeEvent(label));
    EXPECT_TRUE(Take().empty());
    auto* sound = Add<GUITimelinePlaySoundEvent>(clip, "Sound", 0.0f);
    sound->playSound.Set("no_such_sample");
    EXPECT_FALSE(clip->FireTimeEvent(sound));
    EXPECT_FALSE(clip->FireTimeEvent(sound));

    // Set play direction, to the clip alone or down its subtree.
    GUIClip* inner = gui_test::AddClip(clip, "Inner", 10.0f);
    auto* direction = Add<GUITimelineSetPlayDirectionEvent>(clip, "Dir", 0.0f);
    direction->forward = 0;
    // Without setAll only the clip turns; the second firing, with setAll, takes the clip nested in
    // it along.
    clip->FireTimeEvent(direction);
    EXPECT_FALSE(clip->IsForward());
    EXPECT_TRUE(inner->IsForward());
    direction->setAll = 1;
    clip->FireTimeEvent(direction);
    EXPECT_FALSE(inner->IsForward());
}

TEST_F(GUITimelineTest, TimeEventsReadAndCopyAsTheirKindsSay) {
    WriteProject("gui/events.gix",
                 "begin page\nName Page\nbegin timeevents\n"
                 "begin timelinepause\nName P\nGlobalEvent 1\nFrame 30\nPauseDuration 2\n"
                 "ToMe 1\nNoSend 1\nTriggerEvent pagedisplayfinished\nend\n"
                 "begin timelineresume\nName R\nFrame 5\nend\n"
                 "begin timelinelabel\nName L\nLabelTarget Box\nend\n"
                 "begin timelinesetinputstate\nName S\nDrawObject Box\nend\n"
                 "begin timelineplayclip\nName C\nFocusObject Box\nNoTimelineEventCheck 1\nend\n"
                 "begin timelinecallfunction\nName F\nFunction Note\nend\n"
                 "end\nend\n");
    PageCollection* loaded = gui->LoadPageCollections("gui\\events.gix", 0, nullptr);
    ASSERT_NE(loaded, nullptr);
    GUIPage* page = loaded->FindPage("Page");
    // The file's order is kept, and the static casts below depend on it: pause, resume, label,
    // input state, play clip, call function.
    ASSERT_EQ(page->timeEvents.Count(), 6);
    auto* pause = dynamic_cast<GUITimelinePauseEvent*>(page->timeEvents.Head());
    ASSERT_NE(pause, nullptr);
    // GlobalEvent wins even though the block gives Frame 30 after it.
    EXPECT_EQ(pause->frame, -1.0f) << "a GlobalEvent's frame is -1";
    EXPECT_EQ(pause->pauseDuration, 2.0f);
    EXPECT_EQ(pause->triggerEvent, 33);
    EXPECT_TRUE(pause->Has(kGUITimeEventToMe));
    auto* resume = dynamic_cast<GUITimelineResumeEvent*>(pause->Next());
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->frame, 5.0f);
    EXPECT_EQ(resume->playForward, 0);
    auto* label = static_cast<GUITimelineLabelEvent*>(resume->Next());
    EXPECT_STREQ(label->labelTarget.CStr(), "Box");
    auto* state = static_cast<GUITimelineSetInputStateEvent*>(label->Next());
    EXPECT_EQ(state->inputState, kGUIInputDisabled);
    auto* play = static_cast<GUIPlayClipEvent*>(state->Next());
    EXPECT_EQ(play->noTimelineEventCheck, 1);
    EXPECT_EQ(play->playForward, 1);
    EXPECT_EQ(play->toFrame, -1.0f);
    auto* call = static_cast<GUICallFuncEvent*>(play->Next());
    EXPECT_EQ(call->function.function, TimelineNote);

    // Copies: "ToMe" and "NoSend" go; a label loses its target.
    GUIPage copy(*page);
    // The page's copy has time events of its own, in the same order, so the walks with Next reach
    // the same kinds as above.
    ASSERT_EQ(copy.timeEvents.Count(), 6);
    auto* pauseCopy = dynamic_cast<GUITimelinePauseEvent*>(copy.timeEvents.Head());
    ASSERT_NE(pauseCopy, nullptr);
    EXPECT_EQ(pauseCopy->pauseDuration, 2.0f);
    EXPECT_EQ(pauseCopy->frame, -1.0f);
    EXPECT_FALSE(pauseCopy->Has(kGUITimeEventToMe));
    EXPECT_FALSE(pauseCopy->Has(kGUITimeEventNoSend));
    auto* labelCopy = static_cast<GUITimelineLabelEvent*>(pauseCopy->Next()->Next());
    EXPECT_STREQ(labelCopy->name.CStr(), "L");
    // A target that was never set may come back as null or as a string of no length; both count as
    // none.
    EXPECT_EQ(labelCopy->labelTarget.CStr() ? labelCopy->labelTarget.CStr()[0] : 0, 0);
    auto* playCopy = static_cast<GUIPlayClipEvent*>(labelCopy->Next()->Next());
    EXPECT_EQ(playCopy->noTimelineEventCheck, 1);
    // Unlike the label's target, the object a play-clip event names survives the copy.
    EXPECT_STREQ(playCopy->focusObject.CStr(), "Box");
    auto* callCopy = static_cast<GUICallFuncEvent*>(playCopy->Next());
    EXPECT_EQ(callCopy->function.function, TimelineNote);

    // The names of the trigger events as stored: 32 and 33 name the ids one
    // above them.
    EXPECT_STREQ(kGUITriggerEventNames[0], "none");
    EXPECT_STREQ(kGUITriggerEventNames[32], "lostinputfocus");
    EXPECT_STREQ(kGUITriggerEventNames[33], "pagedisplayfinished");
    EXPECT_EQ(kGUITriggerEventNames[34], nullptr);
}

// Copying into an existing label event takes its target with the base part
// (a copy-constructed one starts without, as above).
TEST_F(GUITimelineTest, CopyingALabelEventCopiesItsTarget) {
    GUITimelineLabelEvent from, to;
    from.name.SetCStr("Label");
    from.labelTarget.SetCStr("Box");
    // CopyFrom and the copy constructor differ on purpose in this check: the first takes the
    // target Box along, the second leaves it unset.
    to.CopyFrom(&from);
    EXPECT_STREQ(to.name.CStr(), "Label");
    EXPECT_STREQ(to.labelTarget.CStr(), "Box");
    EXPECT_EQ(to.eventId, kGUIEventTimelineLabel);
    GUITimelineLabelEvent copy(from);
    EXPECT_EQ(copy.labelTarget.CStr() ? copy.labelTarget.CStr()[0] : 0, 0);
}

TEST_F(GUITimelineTest, PayloadsCloneAsTheirKinds) {
    // Set before the payloads are made, because 0.25 is the time their clones are expected to
    // carry.
    gui->timeStep = 0.25f;
    GUITimelinePauseEvent event;
    GUIClip clip;
    const EventPlayData play(1, 30.0f, 0);
    const EventGoToTimeEventData goTo("Mark");
    const TimelineEventData timeline(&event, &clip);
    const EventRenderCallbackData render(nullptr, 4);
    const GUIMenuEntryEventData entry;
    auto* playClone = dynamic_cast<EventPlayData*>(play.Clone());
    ASSERT_NE(playClone, nullptr);
    EXPECT_EQ(playClone->time, 0.25f);
    EXPECT_EQ(playClone->toFrame, 30.0f);
    EXPECT_EQ(playClone->direction, 0);
    auto* goToClone = dynamic_cast<EventGoToTimeEventData*>(goTo.Clone());
    ASSERT_NE(goToClone, nullptr);
    EXPECT_STREQ(goToClone->name.CStr(), "Mark");
    auto* timelineClone = dynamic_cast<TimelineEventData*>(timeline.Clone());
    ASSERT_NE(timelineClone, nullptr);
    // The clone shares the event and clip by pointer, so both have to outlive it. The name in the
    // clone above, by contrast, is a string of its own.
    EXPECT_EQ(timelineClone->event, &event);
    EXPECT_EQ(timelineClone->clip, &clip);
    // These two kinds clone to a plain EventData, so a receiver of the clone can count on the time
    // but not on the fields of the derived type.
    for (const EventData* plain :
         {static_cast<const EventData*>(&render), static_cast<const EventData*>(&entry)}) {
        EventData* clone = plain->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(dynamic_cast<EventRenderCallbackData*>(clone), nullptr);
        EXPECT_EQ(dynamic_cast<GUIMenuEntryEventData*>(clone), nullptr);
        EXPECT_EQ(clone->time, 0.25f);
        // A clone belongs to whoever asked for it, here the test.
        delete clone;
    }
    delete playClone;
    delete goToClone;
    delete timelineClone;
}

TEST_F(GUITimelineTest, CachedVerticesShareTheirCorners) {
    GUIClip* clip = Clip(10.0f);
    clip->SetFlag(kGUIClipCacheVerts, true);
    // A leftover count, so that the return to 0 proves that drawing a caching clip starts the
    // table afresh.
    g_guiVertexCache.count = 5;
    clip->DrawSelf(nullptr, nullptr);
    EXPECT_EQ(g_guiVertexCache.on, 1);
    EXPECT_EQ(g_guiVertexCache.count, 0);
    QoVec a = {1.0f, 2.0f, 3.0f};
    GUI_SnapVertex(&a);
    // Each coordinate lies within about 0.001 of the stored corner, so the vertex takes over that
    // corner's exact values and adds no entry. The later one at 1.002 is too far off and becomes
    // the second entry.
    QoVec near = {1.0005f, 1.9995f, 3.001f};
    GUI_SnapVertex(&near);
    EXPECT_EQ(near.x, 1.0f);
    EXPECT_EQ(near.y, 2.0f);
    EXPECT_EQ(near.z, 3.0f);
    QoVec far = {1.002f, 2.0f, 3.0f};
    GUI_SnapVertex(&far);
    EXPECT_EQ(far.x, 1.002f);
    EXPECT_EQ(g_guiVertexCache.count, 2);
    // The points lie 10 apart, so none snaps to another. With 2 entries in the table, 125 more
    // fit; the rest are not stored and the count stops at the table's size.
    for (int i = 0; i < 200; ++i) {
        QoVec p = {float(i) * 10.0f, 0.0f, 0.0f};
        GUI_SnapVertex(&p);
    }
    EXPECT_EQ(g_guiVertexCache.count, kGUIVertexCacheSize) << "the table holds 127";
    clip->SetFlag(kGUIClipCacheVerts, false);
    clip->DrawSelf(nullptr, nullptr);
    EXPECT_EQ(g_guiVertexCache.on, 0);
    // The cache is global, so it is emptied for the tests that run later.
    g_guiVertexCache = {};
}

}  // namespace
