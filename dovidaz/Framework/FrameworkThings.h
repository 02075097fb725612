// The framework's own things: the FrameworkThing (boot display), the
// LoadSaveThing, the imposed-state holder and the overlay system.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

// Serves the boot sequence's requests each frame, and drives and draws the
// boot loading display while the framework boots.
class FrameworkThing : public BaseThing {
public:
    constexpr FrameworkThing() : BaseThing(0x1, 0x80) {}
    const char* GetName() const override { return "FrameworkThing"; }
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t phase, FrameworkEventData* data) override;
};
extern FrameworkThing g_frameworkThing;
// Asked once a frame by FrameworkThing::Update: non-zero while the game feeds
// the menu layer from its own frame (its level update), so that the layer is
// stepped once a frame; the framework thing then leaves ApiMenu_Update alone.
// Null (the default): the framework thing feeds the first two pads.
using FrameworkMenuDriverHook = int32_t (*)();
extern FrameworkMenuDriverHook FrameworkThing_GameDrivesMenu;

// Runs the GUI's load/save service every frame.
class LoadSaveThing : public BaseThing {
public:
    // Becomes the published LoadSaveThing.
    LoadSaveThing();
    ~LoadSaveThing() override;
    const char* GetName() const override { return "LoadSaveThing"; }
    void Update(int32_t phase, ThingUpdateData* data) override;
};
extern LoadSaveThing* g_loadSaveThing;

class GUIDrawObject;
class GUIObject;
class GUIPage;
class FadeBase;

// Notify events of an imposed state.
enum : int32_t {
    kImposedPushed = 0,
    kImposedShown = 1,        // became current
    kImposedPollCurrent = 2,  // once a frame while current; 0 closes it
    kImposedSuspended = 3,    // another state became current
    kImposedPollAll = 4,      // once a frame for every state; 0 closes it
    kImposedClosing = 5,
};

// A modal state imposed on the game (a popup page or message). States come
// from the framework pool.
class ImposedState : public CSListLink<ImposedState> {
public:
    FRAMEWORK_CLASS_ALLOCATION(ImposedState, g_frameworkPool)

    explicit ImposedState(int32_t statePriority = 0) : priority(statePriority) {}
    // The owner's handle is cleared; a non-zero end event is broadcast to
    // the framework's listeners.
    virtual ~ImposedState();
    ImposedState(const ImposedState&) = delete;
    ImposedState& operator=(const ImposedState&) = delete;
    // IsActive: 1 while the closing word is 0.
    virtual int Notify(int32_t event);
    // True while the state has not been finished (its closing word is 0).
    bool IsActive() const { return closing == 0; }
    // Marks the state finished (closing word 1); the framework closes it at
    // its next poll. Null is ignored.
    static void Finish(ImposedState* state) {
        if (state)
            state->closing = 1;
    }

    int32_t priority = 0;
    int32_t closing = 0;
    int32_t kind = 0;  // 1: a GUI page
    ImposedState** handle = nullptr;
    int32_t endEventId = 0;
};

// Shows a GUI page on the play engine's popup layer (18) while current;
// ends when the page's timeline has.
class ImposedStateGUIPage : public ImposedState {
public:
    ImposedStateGUIPage(int32_t statePriority, GUIPage* guiPage, bool ownsGuiPage);
    // An owned page is deleted.
    ~ImposedStateGUIPage() override;
    int Notify(int32_t event) override;

    GUIPage* page = nullptr;
    uint8_t ownsPage = 0;
};

// A big message on the "BigMessage" page: "MessageText" shows the text,
// "PressButtonText" shows with the button.
class ImposedStateMessage : public ImposedStateGUIPage {
public:
    static constexpr int32_t kTextMax = 256;
    // The text is copied (at most 255 characters).
    ImposedStateMessage(const char* text, int32_t statePriority, int32_t showButton);
    int Notify(int32_t event) override;

    char message[kTextMax] = {};
    int32_t showButtonWord = 0;
};
// The GUI object is being deleted: the big-message look-ups and the page of
// every page state drop it (a state left without a page is closed at the
// framework's next poll).
void FrameworkImpose_ForgetObject(const GUIObject* object);

// The shared page look-ups made again.
void ImposedStateMessageResetForTests();

// Holds the imposed states; the one of highest priority is current. While
// one is, only the System manager's things update and the game is paused.
class FrameworkImpose : public BaseThing {
public:
    // Becomes the published FrameworkImpose.
    FrameworkImpose();
    // The states left are deleted.
    ~FrameworkImpose() override;
    const char* GetName() const override { return "FrameworkImpose"; }
    bool IsImposed() const { return current != nullptr; }

    // Polls every state (event 4), then the current one (event 2); those
    // answering 0 are closed.
    void Update(int32_t phase, ThingUpdateData* data) override;

    // Appends the state, tells it it is pushed and selects the top state.
    void Push(ImposedState* state);
    // A message state pushed; null when it cannot be had.
    ImposedState* PushMessage(const char* text, int32_t statePriority, int32_t showButton);
    // Shows an imposed message with its button (the restart notice).
    ImposedState* ShowMessage(const char* text) { return PushMessage(text, 0, 1); }
    // Tells the state it closes, takes it out and deletes it; selects anew.
    void Close(ImposedState* state);
    // The highest priority becomes current (the earliest among equals).
    void SelectTop();
    ImposedState* FindByPage(GUIPage* page);
    // Imposes the GUI page of that name: null when the GUI has none; with
    // findExisting the state already showing it (or null); otherwise a new
    // page state is pushed, stored in *handle and told its handle. With
    // ownsPage the state shows a private copy of the page (its descendants
    // copied too) and deletes it when it ends; the GUI's page stays.
    ImposedState* ImposePage(int32_t statePriority, const char* pageName, bool ownsPage,
                             bool findExisting, ImposedState** handle);

    CSListHeader<ImposedState> states;
    ImposedState* current = nullptr;
    uint8_t spareByte = 0;
};
extern FrameworkImpose* g_frameworkImpose;

// Runs screen transitions in its sixteen overlay slots: every active one is
// updated in update phase 1 and rendered in render phase 7.
class OverlaySystem : public BaseThing {
public:
    static constexpr int32_t kSlots = 16;
    // Becomes the published overlay system.
    OverlaySystem();
    ~OverlaySystem() override;
    const char* GetName() const override { return "OverlaySystem"; }
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t phase, FrameworkEventData* data) override;

    // 1 when placed in the first free slot (its slot word set), 0 when all
    // are taken. An overlay that already holds a slot keeps it: nothing
    // changes and the answer is 1.
    int AddOverlay(FadeBase* overlay);
    // 1 when the slot (0 to 15) was free and now holds it; as AddOverlay, 1
    // and no change for an overlay that already holds a slot.
    int SetOverlay(FadeBase* overlay, int32_t slot);
    // 1 when a slot held it (the first such is cleared).
    int RemoveOverlay(FadeBase* overlay);
    // The overlay in the slot; null for a free slot or one outside 0 to 15.
    FadeBase* GetOverlay(int32_t slot) const;
    // True when a slot holds the overlay (never for null).
    bool Holds(const FadeBase* overlay) const;

    FadeBase* slots[kSlots] = {};
};
extern OverlaySystem* g_overlaySystem;

struct FadeTable;
// Registers the fade under its kind in the table and places it in the
// overlay system: slot -1 the first free slot, a free slot 0 to 15 that
// slot, any other slot none (a fade already in a slot keeps it). 0 for a
// null fade, else 1.
int Fade_Register(FadeTable* table, FadeBase* fade, int32_t slot);

// The game's step in update phase 5; answers a byte (0: nothing to report,
// the only answer until the game's late step exists).
uint8_t Game_LateStep();
