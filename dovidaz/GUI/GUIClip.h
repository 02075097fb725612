// Clips and pages: a clip is a draw object with a timeline of its own (frame
// rate, finish frame, play direction and mode, play state, time events), a
// page a clip that the play engine shows on one of its layers, with the
// object that takes the input focus when it plays, the page that follows it
// and the render phase it is drawn in.
//
// A clip plays through GUI events: "play" (6) starts it, "time" (3) every
// frame advances it by the GUI's time step (at most 0.066666 s), fires the
// time events whose frames it crosses and hands the current frame to the
// children, which evaluate their keyframes at it. A "StopAtEnd" clip that
// reaches its stop frame finishes: it receives "finished" (10), its page
// is told (a page itself goes to PlayEngine::OnPageFinished) and the
// framework hears event 0x20001 with an EventDataFinished naming the clip.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/GUI/GUITimeEvents.h"
#include "dovidaz/Support/Misc/DynamicString.h"

#include <cstdint>

// Play states.
enum : int32_t {
    kGUIClipPlaying = 0,
    kGUIClipPaused = 1,
    kGUIClipFinished = 2,
};
// Play modes.
enum : int32_t {
    kGUIClipStopAtEnd = 0,
    kGUIClipLooping = 1,
    kGUIClipPingPong = 2,
};
// The framework event a finished clip broadcasts; its payload is an
// EventDataFinished naming the clip.
constexpr int32_t kGUIFrameworkEventClipFinished = 0x20001;
// The longest step a clip's timeline takes in one tick (seconds).
constexpr float kGUIClipMaxStep = 0.066666f;

// Clip flag bits.
enum : uint32_t {
    kGUIClipForward = 1u << 0,
    kGUIClipKeepTime = 1u << 1,
    kGUIClipNoPlayOnAppPause = 1u << 2,
    kGUIClipNoFrameEvents = 1u << 5,
    kGUIClipCacheVerts = 1u << 6,
};

class GUIClip : public GUIDrawObject {
public:
    GUIClip();
    // A clip equal to the source (CopyFrom), outside any tree.
    explicit GUIClip(const GUIClip& source);
    GUIClip& operator=(const GUIClip&) = delete;
    ~GUIClip() override;

    // Type "clip", every field at its default, flag bits 1 to 6 cleared.
    void ResetDefaults();
    // The draw-object copy, the time events (through the parser's factory)
    // and the timeline settings; play state paused, time 0.
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    // The draw-object lists, then "timeevents".
    void SerialiseChildren(ParseNode* node) override;
    // Only the clip's own keyframe time: its children follow its timeline.
    void SetTime(float newTime) override;
    // The clip's answers to GUI events; then GUIObject's (its bound
    // function), except where the event stops there.
    bool HandleEvent(int32_t eventId, EventData* data) override;
    // The GUI vertex cache on with "CacheVerts" (emptied), off without.
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;

    // The current frame: time x frame rate.
    float Frame() const { return clipTime * frameRate; }
    // For 0 <= frame <= the stop frame: the clip stands there and every child
    // gets the frame as its time; otherwise false and nothing changes.
    bool SetFrame(float frame);
    void SetPlayMode(int32_t mode) { playMode = mode; }
    // With keepFrame the time is rescaled so that the frame stays.
    void SetFPS(float rate, bool keepFrame);
    // Forward: the stop frame is the finish frame; backward: 0.
    void SetDirection(bool forward);
    void PlayForwardToFinish() { SetDirection(true); }
    void PlayBackwardToStart() { SetDirection(false); }
    bool IsForward() const { return (clipFlags & kGUIClipForward) != 0; }
    bool HasReachedStopFrame() const;
    void SetFlag(uint32_t bit, bool on) { clipFlags = on ? clipFlags | bit : clipFlags & ~bit; }
    // The first time event of the name: the clip goes to its frame and the
    // event fires (whether the frame was taken or not); SetFrame's answer as
    // 1 or 0, or -1 when no event has the name.
    int32_t GoToTimeEvent(const char* eventName);
    // Performs the time event of this clip's timeline; the send's or the
    // action's answer.
    bool FireTimeEvent(GUISerialiseEvent* event);
    // The frame events crossed going from oldFrame to newFrame, in list
    // order (none while flags bit 5 is set).
    void FireCrossedTimeEvents(float newFrame, float oldFrame);
    // The events waiting for GUI event `id` at this frame (or global), whose
    // trigger name is empty or the name source's name.
    void FireTriggeredTimeEvents(int32_t id, float atFrame, const ISerialise* nameSource);

    ISerialiseList timeEvents{this};  // "timeevents"
private:
    // The tick reached the stop frame: loop, reflect or finish by play mode.
    void ReachStopFrame();

public:
    int32_t playMode = kGUIClipStopAtEnd;
    int32_t initialPlayState = 0;  // 0 "Play", 1 "Paused"
    float frameRate = 60.0f;
    float finishFrame = 0.0f;
    int32_t playState = kGUIClipPaused;
    float clipTime = 0.0f;  // seconds
    float stopFrame = 0.0f;
    uint32_t clipFlags = kGUIClipForward;
};

class GUIPage : public GUIClip {
public:
    GUIPage();
    explicit GUIPage(const GUIPage& source);
    GUIPage& operator=(const GUIPage&) = delete;
    // Leaves the play engine's layers, pending records and history; releases
    // nextScreen, then inputFocus (each block back to the string memory
    // manager with its size), then the clip part goes.
    ~GUIPage() override;

    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    // Records the page's contents file on the node, then the clip's lists.
    void SerialiseChildren(ParseNode* node) override;
    // The clip's handling; then "play" gives the "InputFocus" object the
    // focus, "finished" from one of its clips shows "NextScreen", "page
    // display finished" takes the page out of the focus stacks. True.
    bool HandleEvent(int32_t eventId, EventData* data) override;
    // A page with "UseBackgroundCol" makes its colour the GUI's background.
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;

    bool RendersInGame() const { return (pageFlags & 1u) != 0; }

    void SetNextScreen(const char* screen) { nextScreen.SetCStr(screen); }

    int32_t layer = 0;
    uint8_t defaultLayerPage = 0;
    uint8_t useBackgroundCol = 1;
    uint32_t pageFlags = 0;  // bit 0 "RenderInGame"
    DynamicString inputFocus;
    DynamicString nextScreen;
};

// The name of the file that holds a page's contents: the GUI file's name
// without its folder and without the extension from its last '.', then
// "Pages\", the page's name and ".GIP" ("gui\frontend.gix" and "Title" give
// "frontendPages\Title.GIP").
void GUIPage_ContentFileName(const char* guiFile, const char* pageName, DynamicString* out);

// Clip control: each sends its events with a payload of the GUI's current
// time step, to the object alone or (`all`) down its subtree, after the
// delay. The first send's answer.
//   GUI_Play: "abouttoplay" then "play" {force, to-frame, direction}.
bool GUI_Play(GUIDrawObject* object, bool all, int32_t force, float delay, float toFrame,
              int32_t direction);
//   GUI_Pause: "pause" {force, -1, -1}.
bool GUI_Pause(GUIDrawObject* object, bool all, int32_t force, float delay);
//   GUI_Resume: "resume", to the object alone.
bool GUI_Resume(GUIDrawObject* object, float delay);
//   GUI_Reset, GUI_ResetAll: "reset" to the object, or down its subtree.
bool GUI_Reset(GUIDrawObject* object, float delay);
bool GUI_ResetAll(GUIDrawObject* object, float delay);
//   GUI_PlayMe: "play" {1, -1, -1} to the object alone.
bool GUI_PlayMe(GUIDrawObject* object, float delay);
//   GUI_GoToTimeEvent: "gotoevent" with the name, to the object alone.
bool GUI_GoToTimeEvent(GUIDrawObject* object, const char* eventName, float delay);

// The GUI vertex cache: while it is on, quads drawn under a clip pass each
// corner through GUI_SnapVertex, so that neighbouring quads share exact
// corners.
constexpr int32_t kGUIVertexCacheSize = 127;
struct GUIVertexCache {
    QoVec points[kGUIVertexCacheSize];
    int32_t count;
    uint8_t on;
};
extern GUIVertexCache g_guiVertexCache;
// A corner within 0.001 on x, y and z of a cached point takes its
// coordinates; otherwise it is cached while there is room.
void GUI_SnapVertex(QoVec* corner);
