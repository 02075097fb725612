// Imposed states and the overlay system.
#include "davade/pc/qoreport.h"
#include "dovidaz/Framework/FadeBase.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <cstring>

// Set by the OverlaySystem constructor and cleared by its destructor. While it is null,
// Fade_Register fills only the fade table.
constinit OverlaySystem* g_overlaySystem = nullptr;

namespace {

// The big-message page and its parts, looked up once found.
struct ImposeBigMessage {
    // Kept after the first successful lookup until FrameworkImpose_ForgetObject drops it.
    GUIPage* page;
    GUIDrawObject* text;
    GUIDrawObject* button;
};
constinit ImposeBigMessage g_imposeBigMessage = {};

// The GUI page of that name; null when the GUI has none (or the object of
// that name is no page).
GUIPage* ImposeFindPage(const char* name) {
    GUIDrawObject* object = g_gameGUIThing ? g_gameGUIThing->FindDrawObject(name) : nullptr;
    return object && object->IsType(kGUITypePage) ? static_cast<GUIPage*>(object) : nullptr;
}

// A message pushed before the GUI knows the page looks again next time.
const ImposeBigMessage& ImposeLookUpBigMessage() {
    ImposeBigMessage& m = g_imposeBigMessage;
    // Only the page decides whether to search. A part that was missing when the page was found
    // stays null and is not looked for again while the page is cached.
    if (!m.page) {
        m.page = ImposeFindPage("BigMessage");
        if (m.page) {
            m.text = m.page->FindDescendant("MessageText");
            m.button = m.page->FindDescendant("PressButtonText");
        }
    }
    return m;
}

// Returns the address of the layer entry, not its content, so callers can both compare the page on
// it and replace it.
GUIPage** ImposePopupLayer() {
    return g_gameGUIThing ? &g_gameGUIThing->engine.layers[kPlayEnginePopupLayer] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// States

ImposedState::~ImposedState() {
    // The handle is the address of a pointer kept by whoever imposed the state; clearing it lets
    // that holder see that the state is gone.
    if (handle)
        *handle = nullptr;
    // Id 0 means no end event. The null record sends it on all channels, and Close has already
    // unlinked the state by then, so listeners no longer find it in the list.
    if (endEventId != 0 && g_gameFramework)
        FrameworkBroadcastEvent(&g_gameFramework->listeners, endEventId, nullptr);
}

// Zero in answer to either poll makes FrameworkImpose::Update close the state. The answers to the
// other notifications are ignored.
int ImposedState::Notify(int32_t) { return IsActive() ? 1 : 0; }

ImposedStateGUIPage::ImposedStateGUIPage(int32_t statePriority, GUIPage* guiPage, bool ownsGuiPage)
    : ImposedState(statePriority), page(guiPage), ownsPage(ownsGuiPage ? 1 : 0) {
    // The mark tested before a state is cast to ImposedStateGUIPage, so only this class and those
    // derived from it may carry it. Message states inherit it.
    kind = 1;
}

ImposedStateGUIPage::~ImposedStateGUIPage() {
    // The layer is emptied before the page is deleted, so it keeps no pointer to a freed page.
    if (GUIPage** popup = ImposePopupLayer(); popup && *popup == page)
        *popup = nullptr;
    if (ownsPage && page) {
        delete page;
        page = nullptr;
    }
}

int ImposedStateGUIPage::Notify(int32_t event) {
    // A state whose page was forgotten answers 0, and the next update closes it.
    if (!page)
        return 0;
    GUIPage** popup = ImposePopupLayer();
    switch (event) {
        case kImposedShown:
            if (popup)
                *popup = page;
            // On layer 18 the page takes the popup focus stack.
            GUI_SetInputFocus(page);
            // A page that comes back after a suspension is reset and played just like one shown
            // for the first time.
            GUI_ResetAll(page, 0.0f);
            GUI_Play(page, true, 0, 0.0f, -1.0f, -1);
            break;
        case kImposedPollCurrent:
            // Sent to the current state alone, so a suspended page is not closed because its clip
            // has finished.
            if (page->playState == kGUIClipFinished)
                return 0;
            break;
        case kImposedSuspended:
        case kImposedClosing:
            GUI_RemoveFromFocusStacks(page);
            // Another page may have taken the layer meanwhile; it is cleared only while it still
            // holds this one.
            if (popup && *popup == page)
                *popup = nullptr;
            break;
        default:
            break;
    }
    return ImposedState::Notify(event);
}

// All messages share the GUI's one page, so the state does not own it. If the page cannot be
// found, the state has a null page and closes at the next update.
ImposedStateMessage::ImposedStateMessage(const char* text, int32_t statePriority,
                                         int32_t showButton)
    : ImposedStateGUIPage(statePriority, ImposeLookUpBigMessage().page, false),
      showButtonWord(showButton) {
    if (text) {
        // strncpy adds no terminator when the text fills the space, hence the explicit one. Longer
        // text is cut to kTextMax - 1 bytes.
        std::strncpy(message, text, kTextMax - 1);
        message[kTextMax - 1] = '\0';
    }
}

int ImposedStateMessage::Notify(int32_t event) {
    // Text and button are written on showing, not on construction: another message may have used
    // the shared page since, and a resumed one must put its own text back.
    if (event == kImposedShown && page) {
        const ImposeBigMessage& m = g_imposeBigMessage;
        if (m.button)
            m.button->SetVisibilityOverride(showButtonWord == 1 ? 1 : 0);
        GUI_SetText(m.text, message);
    }
    return ImposedStateGUIPage::Notify(event);
}

void FrameworkImpose_ForgetObject(const GUIObject* object) {
    ImposeBigMessage& m = g_imposeBigMessage;
    // The parts are descendants of the page, so all three go together and the next message
    // searches afresh.
    if (m.page == object)
        m = {};
    if (m.text == object)
        m.text = nullptr;
    if (m.button == object)
        m.button = nullptr;
    if (!g_frameworkImpose)
        return;
    // The state stays listed and closes at its next poll. The null also keeps its destructor from
    // deleting an owned page a second time.
    for (ImposedState* s = g_frameworkImpose->states.Head(); s; s = s->Next())
        if (s->kind == 1 && static_cast<ImposedStateGUIPage*>(s)->page == object)
            static_cast<ImposedStateGUIPage*>(s)->page = nullptr;
}

void ImposedStateMessageResetForTests() { g_imposeBigMessage = {}; }

// ---------------------------------------------------------------------------
// FrameworkImpose

FrameworkImpose::~FrameworkImpose() {
    // The states left go without being shown or told again: their handles
    // are cleared and their end events sent.
    current = nullptr;
    // The head is read afresh each round, because deleting a state may broadcast its end event and
    // a listener could change the list.
    while (ImposedState* state = states.Head()) {
        states.Remove(state);
        delete state;
    }
    if (g_frameworkImpose == this)
        g_frameworkImpose = nullptr;
}

void FrameworkImpose::Update(int32_t, ThingUpdateData*) {
    for (ImposedState* state = states.Head(); state;) {
        // Read before the poll, since Close deletes the state.
        ImposedState* next = state->Next();
        if (state->Notify(kImposedPollAll) == 0)
            Close(state);
        state = next;
    }
    // Read after the loop, which may have closed the current state and chosen another.
    if (current && current->Notify(kImposedPollCurrent) == 0)
        Close(current);
}

// The list takes ownership: Close or the destructor deletes the state. It may already have been
// shown when this returns.
void FrameworkImpose::Push(ImposedState* state) {
    if (!state)
        return;
    states.InsertAfter(state, states.Tail());
    state->Notify(kImposedPushed);
    SelectTop();
}

ImposedState* FrameworkImpose::PushMessage(const char* text, int32_t statePriority,
                                           int32_t showButton) {
    auto* state = new ImposedStateMessage(text, statePriority, showButton);
    if (!state) {
        QO_WARNING("FrameworkImpose::PushMessage: no memory for the message");
        return nullptr;
    }
    Push(state);
    return state;
}

void FrameworkImpose::Close(ImposedState* state) {
    if (!state || !states.Contains(state))
        return;
    // The state is told while still whole and listed. It then leaves both `current` and the list
    // before SelectTop, which would otherwise notify or choose a deleted state.
    state->Notify(kImposedClosing);
    if (current == state)
        current = nullptr;
    states.Remove(state);
    delete state;
    SelectTop();
}

// Highest priority wins, and the earliest pushed among equals. With priorities 5, 7, 7 in push
// order the second is chosen, as the third is not greater.
void FrameworkImpose::SelectTop() {
    ImposedState* top = states.Head();
    if (!top)
        return;
    for (ImposedState* s = top->Next(); s; s = s->Next())
        if (s->priority > top->priority)
            top = s;
    // Pushing a state of lower or equal priority does not restart the one on show.
    if (top == current)
        return;
    // The old state gives up the popup layer and the focus before the new one takes them.
    if (current)
        current->Notify(kImposedSuspended);
    current = top;
    top->Notify(kImposedShown);
}

ImposedState* FrameworkImpose::FindByPage(GUIPage* page) {
    for (ImposedState* s = states.Head(); s; s = s->Next())
        if (s->kind == 1 && static_cast<ImposedStateGUIPage*>(s)->page == page)
            return s;
    return nullptr;
}

ImposedState* FrameworkImpose::ImposePage(int32_t statePriority, const char* pageName,
                                          bool ownsPage, bool findExisting, ImposedState** handle) {
    GUIPage* page = pageName ? ImposeFindPage(pageName) : nullptr;
    if (!page)
        return nullptr;
    // This mode only searches and creates nothing; the handle is left alone. Private copies have
    // another address than the GUI's page, so they are not found.
    if (findExisting)
        return FindByPage(page);
    // A private page is a copy of the found one (its descendants copied by
    // the GUI parser's factory): the found page belongs to the GUI (and to
    // its page collection) and outlives the state.
    if (ownsPage) {
        page = static_cast<GUIPage*>(GUIParser::CloneObject(page));
        if (!page) {
            QO_WARNING("FrameworkImpose::ImposePage: no memory for a copy of \"%s\"", pageName);
            return nullptr;
        }
    }
    auto* state = new ImposedStateGUIPage(statePriority, page, ownsPage);
    if (!state) {
        if (ownsPage)
            delete page;
        QO_WARNING("FrameworkImpose::ImposePage: no memory for \"%s\"", pageName);
        return nullptr;
    }
    Push(state);
    // From here the state's destructor writes through the handle, so the variable it points to
    // must outlive the state.
    if (handle)
        *handle = state;
    state->handle = handle;
    return state;
}

// ---------------------------------------------------------------------------
// OverlaySystem

OverlaySystem::OverlaySystem() : BaseThing(0x2, 0x80) { g_overlaySystem = this; }

OverlaySystem::~OverlaySystem() {
    if (g_overlaySystem == this)
        g_overlaySystem = nullptr;
}

void OverlaySystem::Update(int32_t, ThingUpdateData* data) {
    for (FadeBase* overlay : slots)
        if (overlay && overlay->active)
            overlay->Update(data);
}

void OverlaySystem::Render(int32_t, FrameworkEventData* data) {
    for (FadeBase* overlay : slots)
        if (overlay && overlay->active)
            overlay->Draw(data);
}

bool OverlaySystem::Holds(const FadeBase* overlay) const {
    // Empty slots hold null, so a null overlay is ruled out explicitly.
    for (const FadeBase* s : slots)
        if (overlay && s == overlay)
            return true;
    return false;
}

int OverlaySystem::AddOverlay(FadeBase* overlay) {
    if (Holds(overlay))
        return 1;
    // The first free slot is taken; with none free the answer is 0.
    for (int32_t i = 0; i < kSlots; ++i)
        if (!slots[i])
            return SetOverlay(overlay, i);
    return 0;
}

int OverlaySystem::SetOverlay(FadeBase* overlay, int32_t slot) {
    // An overlay that is already held stays where it is: one in slot 2 asked into slot 5 answers 1
    // and remains in 2. An occupied slot is not replaced.
    if (Holds(overlay))
        return 1;
    if (!overlay || slot < 0 || slot >= kSlots || slots[slot])
        return 0;
    slots[slot] = overlay;
    overlay->slot = slot;
    return 1;
}

int OverlaySystem::RemoveOverlay(FadeBase* overlay) {
    for (FadeBase*& s : slots)
        if (overlay && s == overlay) {
            // Only the slot is emptied; the overlay itself is not deleted.
            s = nullptr;
            return 1;
        }
    return 0;
}

FadeBase* OverlaySystem::GetOverlay(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? slots[slot] : nullptr;
}

// The table entry and the overlay slot are independent. Any non-null fade gives 1, even when its
// kind has no entry or no slot took it. Slot -1 asks for the first free one; other values out of
// range skip the overlay system.
int Fade_Register(FadeTable* table, FadeBase* fade, int32_t slot) {
    if (!fade)
        return 0;
    const int32_t kind = fade->GetKind();
    if (table && kind >= 0 && kind < kFadeKinds)
        table->fades[kind] = fade;
    else
        QO_WARNING("Fade_Register: no table entry for fade kind %d", kind);
    if (OverlaySystem* overlays = g_overlaySystem) {
        if (slot == -1)
            overlays->AddOverlay(fade);
        else if (slot >= 0 && slot < OverlaySystem::kSlots)
            overlays->SetOverlay(fade, slot);
    }
    return 1;
}
