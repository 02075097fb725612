#include "dovidaz/Framework/FadeBase.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"

#include <algorithm>

namespace {

using namespace framework_test;

using Names = std::vector<std::string>;

class RecState : public ImposedState {
public:
    RecState(std::string stateName, int32_t statePriority, int pollAll = 1, int pollCurrent = 1)
        : ImposedState(statePriority),
          name(std::move(stateName)),
          answerAll(pollAll),
          answerCurrent(pollCurrent) {}
    int Notify(int32_t event) override {
        Log().push_back(name + ":n" + std::to_string(event));
        if (event == kImposedPollAll)
            return answerAll;
        if (event == kImposedPollCurrent)
            return answerCurrent;
        return ImposedState::Notify(event);
    }
    std::string name;
    int answerAll;
    int answerCurrent;
};

class Impose : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        GUIResetForTests();
        ImposedStateMessageResetForTests();
        FrameworkPopupsResetForTests();
        FrameworkGUIStart();  // the framework's GUI callbacks
    }
    void TearDown() override {
        FrameworkPopupsResetForTests();
        ImposedStateMessageResetForTests();
        while (ImposedState* s = Holder().states.Head())
            Holder().Close(s);
        GUIResetForTests();
        FrameworkTest::TearDown();
    }
    FrameworkImpose& Holder() { return framework->impose; }

    static GUIDrawObject* Page(const char* name, float lastFrame = 10.0f,
                               const char* callback = nullptr) {
        GUIDrawObject* page = GUIDrawObject::Create(name, nullptr, lastFrame, callback);
        GUIAddPage(page);
        return page;
    }
};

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
    EXPECT_EQ(Log(), (Names{"same:n0", "high:n5", "low:n1"})) << "the first pushed stays on top";
    EXPECT_EQ(Holder().current, low);

    Log().clear();
    Holder().Close(low);
    Holder().Close(same);
    EXPECT_EQ(Log(), (Names{"low:n5", "same:n1", "same:n5"}));
    EXPECT_EQ(Holder().current, nullptr);
    EXPECT_EQ(Holder().states.Count(), 0);
}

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
    EXPECT_EQ(Log(), (Names{"a:n4", "a:n5", "b:n4", "b:n2"}));
    EXPECT_EQ(handleA, nullptr);
    EXPECT_EQ(handleB, b);

    Log().clear();
    b->answerCurrent = 0;
    Holder().Update(0, nullptr);
    EXPECT_EQ(Log(), (Names{"b:n4", "b:n2", "b:n5", "hears:4321"}));
    EXPECT_EQ(handleB, nullptr);
    EXPECT_EQ(Holder().current, nullptr);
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
    for (int32_t finished = 0; finished < 2; ++finished) {
        if (finished)
            ImposedState::Finish(state);
        for (int32_t code = kImposedPushed; code <= kImposedClosing; ++code)
            EXPECT_EQ(state->Notify(code), 1 - finished) << code;
    }
    state->handle = &owner;
    owner = state;
    Log().clear();
    delete state;
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(Log().empty());
    framework->RemoveEventListener(&hears);
}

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
    g_frameworkImpose = &framework->impose;
}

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

    GUIDrawObject* options = Page("Options");
    ImposedState* state = Holder().ImposePage(1, "options", false, false, &handle);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(handle, state);
    EXPECT_EQ(state->kind, 1);
    EXPECT_EQ(g_guiState.currentPopupPage, options);
    EXPECT_EQ(options->visibility & 1u, 1u);
    EXPECT_EQ(options->timeline.state, kGUITimelinePlaying);
    EXPECT_EQ(Holder().ImposePage(9, "Options", false, true, nullptr), state);
    EXPECT_EQ(Holder().FindByPage(options), state);
    EXPECT_EQ(Holder().states.Count(), 1);

    // A page of higher priority suspends it (hidden) until it goes. A
    // private page is a copy of the GUI's, descendants included; the copy
    // goes with its state and the GUI's page stays.
    GUIDrawObject* owned = Page("Owned");
    GUIDrawObject::Create("OwnedText", owned)->SetText("inside");
    ImposedState* ownedHandle = nullptr;
    auto* ownedState = static_cast<ImposedStateGUIPage*>(
        Holder().ImposePage(2, "Owned", true, false, &ownedHandle));
    ASSERT_NE(ownedState, nullptr);
    GUIDrawObject* copy = ownedState->page;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, owned);
    EXPECT_STREQ(copy->name, "Owned");
    GUIDrawObject* copiedText = GUIDrawObject::FindDescendant(copy, "OwnedText");
    ASSERT_NE(copiedText, nullptr);
    EXPECT_NE(copiedText, GUIDrawObject::FindDescendant(owned, "OwnedText"));
    EXPECT_STREQ(copiedText->text, "inside");
    EXPECT_EQ(options->visibility & 1u, 0u);
    EXPECT_EQ(g_guiState.currentPopupPage, copy);
    EXPECT_EQ(owned->visibility & 1u, 0u) << "the GUI's page is not the one shown";
    copy->AdvanceTimeline(10.0f);
    Holder().Update(0, nullptr);
    EXPECT_EQ(ownedHandle, nullptr);
    EXPECT_EQ(GUIFindDrawObject("Owned"), owned) << "the GUI's page outlives the state";
    EXPECT_NE(GUIFindDrawObject("OwnedText"), nullptr);
    EXPECT_EQ(Holder().current, state);
    EXPECT_EQ(g_guiState.currentPopupPage, options);

    options->AdvanceTimeline(4.0f);
    Holder().Update(0, nullptr);
    EXPECT_EQ(handle, state) << "still running";
    options->AdvanceTimeline(6.0f);
    Holder().Update(0, nullptr);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(g_guiState.currentPopupPage, nullptr);
    EXPECT_EQ(options->visibility & 1u, 0u);
    EXPECT_NE(GUIFindDrawObject("Options"), nullptr);
}

TEST_F(Impose, MessagesFillTheBigMessagePage) {
    GUIDrawObject* page = Page("BigMessage");
    GUIDrawObject* text = GUIDrawObject::Create("MessageText", page);
    GUIDrawObject* button = GUIDrawObject::Create("PressButtonText", page);
    GUITimelineLabel* resume = page->AddLabel("BigMessageResume", 5);

    Holder().PushMessage("Controller removed", 1, 0);
    EXPECT_STREQ(text->text, "Controller removed");
    EXPECT_EQ(button->visibility & 1u, 0u);
    EXPECT_EQ(resume->skip, 1);
    EXPECT_EQ(g_guiState.currentPopupPage, page);

    const std::string longText(300, 'x');
    ImposedState* second = Holder().PushMessage(longText.c_str(), 2, 1);
    EXPECT_EQ(std::string(text->text), std::string(255, 'x'));
    EXPECT_EQ(button->visibility & 1u, 1u);
    EXPECT_EQ(resume->skip, 0);
    Holder().Close(second);
    EXPECT_STREQ(text->text, "Controller removed") << "the first message is shown again";
}

TEST_F(Impose, PopupTextsShowOneAtATimeEachAfterThePreviousFinished) {
    PopupMessage_Queue("lost");  // before the page is known: nothing
    GUIDrawObject* page = Page("PopupMessage", 20.0f, "OnGUIEventSystemPage");
    GUIDrawObject* text = GUIDrawObject::Create("PopupText", page);
    GUIDrawObject* finished = GUIDrawObject::Create("PopupFinished", page);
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

    PopupMessage_Update();
    EXPECT_STREQ(text->text, "one");
    EXPECT_TRUE(GUIPageListContains(&g_guiState.shown, page));
    EXPECT_EQ(page->timeline.state, kGUITimelinePlaying);
    PopupMessage_Update();
    EXPECT_STREQ(text->text, "one") << "the page is still up";

    GUIRaiseEvent(text, kGUIEventFinished, 0.0f);  // another object: ignored
    PopupMessage_Update();
    EXPECT_STREQ(text->text, "one");

    GUIRaiseEvent(finished, kGUIEventFinished, 0.0f);
    EXPECT_FALSE(GUIPageListContains(&g_guiState.shown, page));
    PopupMessage_Update();
    EXPECT_STREQ(text->text, "two");
    GUIRaiseEvent(finished, kGUIEventFinished, 0.0f);
    PopupMessage_Update();
    EXPECT_EQ(std::string(text->text), std::string(255, 'z'));
    EXPECT_EQ(g_popupMessage.queue.Count(), 0);
    PopupMessage_Close();
    EXPECT_EQ(g_popupMessage.shown, 0);
}

TEST_F(Impose, ScreenFadesRunAtSixtyOverTheirTime) {
    GUIDrawObject* black = Page("FadeToBlack", 30.0f, "OnGUIEventFrameworkFade");
    GUIDrawObject* down = Page("FadeGradientDown", 30.0f, "OnGUIEventFrameworkFade");
    EXPECT_TRUE(ScreenFade_IsFinished());

    ScreenFade_Set(kScreenFadeToBlack, 0.5f, true);
    EXPECT_EQ(g_screenFade.page, black);
    EXPECT_FLOAT_EQ(black->timeline.speed, 120.0f);
    EXPECT_EQ(black->timeline.target, 30.0f);
    EXPECT_EQ(black->timeline.forward, 1);
    EXPECT_TRUE(GUIPageListContains(&g_guiState.overlays, black));
    EXPECT_FALSE(ScreenFade_IsFinished());
    black->AdvanceTimeline(0.25f);
    EXPECT_TRUE(ScreenFade_IsFinished());

    ScreenFade_Set(kScreenFadeToBlack, 0.0f, true);
    EXPECT_EQ(black->timeline.frame, 30.0f) << "time 0 jumps to the end frame";
    EXPECT_TRUE(ScreenFade_IsFinished());

    ScreenFade_Clear(kScreenFadeGradientDown, 0.0f);
    EXPECT_FALSE(GUIPageListContains(&g_guiState.overlays, black));
    EXPECT_TRUE(GUIPageListContains(&g_guiState.overlays, down));
    EXPECT_EQ(down->timeline.forward, 0);
    EXPECT_EQ(down->timeline.frame, 0.0f);
    EXPECT_TRUE(ScreenFade_IsFinished());

    ScreenFade_Set(kScreenFadeCurrent, 1.0f, true);
    EXPECT_EQ(g_screenFade.page, down) << "kind 3 keeps the page held";
    ScreenFade_Remove();
    EXPECT_EQ(g_guiState.overlays.count, 0);
    EXPECT_TRUE(ScreenFade_IsFinished());

    ScreenFade_Set(kScreenFadeGradientUp, 1.0f, true);  // a page the GUI does not have
    EXPECT_EQ(g_screenFade.page, nullptr);
    EXPECT_EQ(g_guiState.overlays.count, 0);
}

TEST_F(Impose, AStartedFadeHoldsThenFadesBack) {
    GUIDrawObject* black = Page("FadeToBlack", 30.0f, "OnGUIEventFrameworkFade");
    ScreenFade_Start(kScreenFadeToBlack, 0.5f, 1.0f, 0.25f);
    black->AdvanceTimeline(0.25f);  // 30 frames at speed 120
    EXPECT_EQ(g_screenFade.holding, 1);

    GUIRaiseEvent(black, kGUIEventFrame, 0.6f);
    EXPECT_EQ(g_screenFade.holding, 1);
    EXPECT_FLOAT_EQ(g_screenFade.holdTime, 0.4f);
    GUIRaiseEvent(black, kGUIEventFrame, 0.5f);
    EXPECT_EQ(g_screenFade.holding, 0);
    EXPECT_EQ(black->timeline.forward, 0);
    EXPECT_EQ(black->timeline.target, 0.0f);
    EXPECT_FLOAT_EQ(black->timeline.speed, 240.0f);
    EXPECT_FALSE(ScreenFade_IsFinished());
    black->AdvanceTimeline(0.125f);
    EXPECT_TRUE(ScreenFade_IsFinished());
    EXPECT_EQ(black->timeline.frame, 0.0f);

    // Hold time 0 fades back as soon as the fade is in; -1 stays.
    ScreenFade_Start(kScreenFadeToBlack, 0.5f, 0.0f, 0.0f);
    black->AdvanceTimeline(0.25f);
    EXPECT_EQ(black->timeline.frame, 0.0f);
    ScreenFade_Start(kScreenFadeToBlack, 0.5f, -1.0f, 0.0f);
    black->AdvanceTimeline(0.25f);
    EXPECT_EQ(black->timeline.frame, 30.0f);
    EXPECT_EQ(g_screenFade.holding, 0);
}

TEST_F(Impose, OkayContinueStopsThePageThatHoldsTheButton) {
    GUIDrawObject* page = Page("Notice", 50.0f);
    GUIDrawObject* okay = GUIDrawObject::Create("Okay", page, 0.0f, "GUIOkayContinue");
    GUIObject::Play(page, 1, 0, 0, -1, -1);
    EXPECT_EQ(GUIRaiseEvent(okay, kGUIEventFrame, 0.0f), 1);
    EXPECT_EQ(page->timeline.state, kGUITimelinePlaying);
    EXPECT_EQ(GUIRaiseEvent(okay, kGUIEventSelect, 0.0f), 1);
    EXPECT_EQ(page->timeline.state, kGUITimelineEnded);
}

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
    EXPECT_EQ(overlays.updateMask, 0x2u);
    EXPECT_EQ(overlays.renderMask, 0x80u);
    EXPECT_STREQ(overlays.GetName(), "OverlaySystem");

    std::vector<std::unique_ptr<RecFade>> fades;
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

    for (int32_t slot : {16, -1, 5})
        EXPECT_EQ(overlays.SetOverlay(fades[16].get(), slot), 0) << slot;
    EXPECT_EQ(fades[16]->slot, -1);
    EXPECT_EQ(overlays.GetOverlay(16), nullptr);
    EXPECT_EQ(overlays.RemoveOverlay(fades[5].get()), 1);
    EXPECT_EQ(overlays.RemoveOverlay(fades[5].get()), 0);
    EXPECT_EQ(overlays.SetOverlay(fades[16].get(), 5), 1);
    EXPECT_EQ(fades[16]->slot, 5);
}

TEST(OverlaySlots, AnOverlayAddedTwiceKeepsItsOneSlot) {
    OverlaySystem overlays;
    RecFade fade(0);
    RecFade other(1);
    EXPECT_FALSE(overlays.Holds(nullptr));
    ASSERT_EQ(overlays.AddOverlay(&fade), 1);
    EXPECT_TRUE(overlays.Holds(&fade));
    EXPECT_EQ(overlays.AddOverlay(&fade), 1);
    EXPECT_EQ(overlays.SetOverlay(&fade, 9), 1) << "already placed: answered, not moved";
    EXPECT_EQ(fade.slot, 0);
    EXPECT_EQ(overlays.GetOverlay(1), nullptr);
    EXPECT_EQ(overlays.GetOverlay(9), nullptr);
    EXPECT_EQ(std::count(std::begin(overlays.slots), std::end(overlays.slots), &fade), 1);
    ASSERT_EQ(overlays.AddOverlay(&other), 1);
    EXPECT_EQ(other.slot, 1) << "the next overlay takes the next slot";
}

TEST(OverlaySlots, FadesRegisterByKindWhetherOrNotTheyGetASlot) {
    OverlaySystem overlays;
    FadeTable table = {};
    RecFade first(2);
    RecFade second(4);
    RecFade third(6);
    RecFade odd(9);
    EXPECT_EQ(Fade_Register(&table, nullptr, -1), 0);
    EXPECT_EQ(Fade_Register(&table, &first, -1), 1);
    EXPECT_EQ(first.slot, 0);
    EXPECT_EQ(Fade_Register(&table, &second, 0), 1) << "slot 0 is taken";
    EXPECT_EQ(table.fades[4], &second);
    EXPECT_EQ(second.slot, -1);
    EXPECT_EQ(Fade_Register(&table, &third, 20), 1);
    EXPECT_EQ(third.slot, -1);
    EXPECT_EQ(Fade_Register(&table, &third, 7), 1);
    EXPECT_EQ(overlays.GetOverlay(7), &third);
    EXPECT_EQ(table.fades[2], &first);
    EXPECT_EQ(table.fades[6], &third);
    EXPECT_EQ(Fade_Register(&table, &odd, 1), 1) << "a kind outside the table is only placed";
    EXPECT_EQ(overlays.GetOverlay(1), &odd);
}

}  // namespace
