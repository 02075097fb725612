// The framework's four views and the render command list.
//
// The views are split-screen views laid out on a 640 x 448 virtual screen
// (centre, size; (320, 224, 640, 448) is the whole screen). In command-list
// mode ThingMetaManager::Render walks the active render command list (codes
// 1 to 25, 26 ends it; other codes are skipped): draw passes, view clears,
// viewports, cameras, view masks and render phases. In engine-view mode the
// engine's view renderer calls back into the framework's render phases.
#pragma once

#include <cstdint>

struct QoCamera;
struct FrameworkEventData;

constexpr int32_t kFrameworkViews = 4;
constexpr int32_t kRenderCommandMax = 256;
constexpr int32_t kFrameworkViewOrderNone = 0xffff;
constexpr float kFrameworkScreenWidth = 640.0f;
constexpr float kFrameworkScreenHeight = 448.0f;

// Render command codes.
enum : int32_t {
    kRenderCmdPassReset = 1,
    kRenderCmdPassAppend = 2,
    kRenderCmdPassAppend2 = 3,
    kRenderCmdClearAllDepth1 = 4,
    kRenderCmdClearAllDepth0 = 5,
    kRenderCmdClearDepthStencil0 = 6,
    kRenderCmdClearDepthStencil1 = 7,
    kRenderCmdSelectView = 8,
    kRenderCmdViewport = 9,
    kRenderCmdScaledViewport = 10,
    kRenderCmdCamera = 11,
    kRenderCmdFirstViewCamera = 12,
    kRenderCmdMaskDepth1 = 13,
    kRenderCmdMaskDepth0 = 14,
    kRenderCmdMaskGrown = 15,
    kRenderCmdPhase1 = 16,
    kRenderCmdPhase0 = 17,
    kRenderCmdPhase3 = 18,
    kRenderCmdPhase6 = 19,
    kRenderCmdPhase7 = 20,
    kRenderCmdPhase8 = 21,
    kRenderCmdPhase9 = 22,
    kRenderCmdPhase5 = 23,
    kRenderCmdPhase4 = 24,
    kRenderCmdFullViewport = 25,
    kRenderCmdEnd = 26,
};

// View flags.
enum : uint32_t {
    kFrameworkViewActive = 1u << 0,
    kFrameworkViewPhase3 = 1u << 1,
    kFrameworkViewPhases01 = 1u << 2,
    kFrameworkViewOverlayPass = 1u << 3,
};

class FrameworkView {
public:
    // Whole screen, no mask, flags bits 1 and 2, draw order 255.
    FrameworkView() = default;

    // QoRndrSetViewport of the view's rectangle as fractions of the screen.
    void SetViewport() const { SetScaledViewport(1.0f, 1.0f); }
    // The same with the size scaled by (sx, sy) about the centre.
    void SetScaledViewport(float sx, float sy) const;
    // The mask shape at the depth, grown by (growX, growY): nothing for mask
    // kind 0, a rectangle for 1, a 64-segment ellipse fan for any other.
    void DrawMask(float depth, float growX, float growY) const;
    // The camera in the view's view-camera slot (null when none); the
    // setters change nothing without one.
    QoCamera* GetCamera() const;
    void SetCameraFov(float value);
    void SetCameraAspect(float value);

    bool IsActive() const { return (flags & kFrameworkViewActive) != 0; }
    // The whole screen, no mask, draw order 255; flags bits 0 and 3 cleared,
    // bits 1 and 2 set, the other bits and the camera index (id) kept.
    FrameworkView& SetDefault();

    int32_t id = 0;
    float centreX = 320.0f;
    float centreY = 224.0f;
    float width = 640.0f;
    float height = 448.0f;
    int32_t maskKind = 0;  // 0 none, 1 rectangle, other ellipse
    uint32_t flags = kFrameworkViewPhase3 | kFrameworkViewPhases01;
    uint32_t drawOrder = 255;  // the low byte counts
};

struct RenderCommand {
    int32_t code;
    int32_t parameter;  // or two 16-bit values: a in the low half, b in the high
    int16_t A() const { return int16_t(uint32_t(parameter) & 0xffffu); }
    int16_t B() const { return int16_t(uint32_t(parameter) >> 16); }
    void Set(int32_t commandCode, int32_t value) {
        code = commandCode;
        parameter = value;
    }
    void SetPair(int32_t commandCode, int16_t a, int16_t b) {
        Set(commandCode, int32_t(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
    }
};

class FrameworkViewSet;

class RenderCommandList {
public:
    // The default list for one view: count 21, ready.
    void SetDefault();
    // The list for the set's active views (BuildForViews in the notes of
    // FrameworkViews.cpp); ready and made the set's active list.
    void BuildForViews(FrameworkViewSet* views);
    // Appends a command: PushValue (AppendAB: PushPair).
    void Append(int32_t code, int32_t parameter = 0);
    void AppendAB(int32_t code, int16_t a, int16_t b);

    // Building a list by hand: Begin, the pushes, End. A push writes at
    // position count and counts it; the pushes leave the last place to the
    // end command, so a push past 255 commands is refused and reported.
    // Count 0, state 1.
    void Begin();
    void Push(const RenderCommand& command);
    // Only the code: the operand word keeps what it held.
    void PushCode(int32_t code);
    void PushValue(int32_t code, int32_t value);
    void PushPair(int32_t code, int16_t a, int16_t b);
    // The end command (operand 0), state 2.
    void End();

    RenderCommand commands[kRenderCommandMax] = {};
    int32_t count = 0;
    int32_t state = 0;  // 0 made, 1 while being built, 2 when ready

private:
    // The command at position count, counted; null (reported) when only the
    // end command's place is left.
    RenderCommand* PushSlot(int32_t code);
};

class FrameworkViewSet {
public:
    // Views 0 to 3 with their ids; the order empty (0xffff).
    FrameworkViewSet();

    // The active views (flags bit 0) in drawing order (draw order, then
    // index) into `order`, the rest 0xffff; returns how many.
    int32_t SortActiveViews();
    // Full-screen viewport and the camera of the first ordered view.
    void UseFirstViewCamera();
    // The view at position `position` of the order; null past the active views.
    FrameworkView* OrderedView(int32_t position);

    FrameworkView views[kFrameworkViews];
    int32_t order[kFrameworkViews];
    uint8_t maskSwitch = 0;
    RenderCommandList list;
    const RenderCommand* active = nullptr;
};

// The start-up's view set-up: ids, view 0 active with draw order 0, mask
// switch off, the default list built and made active.
void FrameworkViewsStartUp(FrameworkViewSet* views);

// Walks a command list from its first command to code 26 with the render
// data, the set giving the views; a list that starts with 26 does nothing.
void FrameworkRenderCommands(FrameworkViewSet* views, const RenderCommand* first,
                             FrameworkEventData* data);

// The engine-view mode switch (0: the command list runs).
uint8_t FrameworkGetEngineViewMode();
void FrameworkSetEngineViewMode(uint8_t mode);
// Engine view 0 enabled with the framework's clear (colour, depth 1.0, flags
// 0xb00) and the two callbacks below, for the view loop's phases 0 and 6;
// then engine-view mode on.
void FrameworkSetupEngineView();
// Engine view callbacks: full-screen viewport, the first ordered view's
// camera, then render phase 7 (11) with the stored render data (nothing
// without render data, as in a frame flushed outside the framework's render).
void FrameworkRenderViewPhase7(int32_t view, void* argument);
void FrameworkRenderViewPhase11(int32_t view, void* argument);

// Mode off and the mask materials forgotten.
void FrameworkViewsResetForTests();
