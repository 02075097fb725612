// Clips and pages: a clip is a draw object with a timeline of its own (frame
// rate, finish frame, play direction and mode, play state, time events), a
// page a clip that the play engine shows on one of its layers, with the
// object that takes the input focus when it plays, the page that follows it
// and the render phase it is drawn in.
//
// Here they hold their file properties and their play state; the timeline's
// tick and the clips' answers to GUI events are not built yet. Until then a
// clip runs only through GUIObject::Play and GUIObject::Stop
// (GUIDrawObject.h) and AdvanceTimeline.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"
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

    // The current frame: time x frame rate.
    float Frame() const { return clipTime * frameRate; }
    // Sets the time so that the frame is `frame` (0 at a frame rate of 0).
    void SetFrame(float frame);
    // With keepFrame the time is rescaled so that the frame stays.
    void SetFPS(float rate, bool keepFrame);
    // Forward: the stop frame is the finish frame; backward: 0.
    void SetDirection(bool forward);
    // Runs the timeline by `seconds` toward the stop frame while it plays;
    // reaching it, the clip finishes and receives "finished" (event 10) with
    // itself as the payload's clip. Stands in for the timeline's tick.
    void AdvanceTimeline(float seconds);

    ISerialiseList timeEvents{this};  // "timeevents"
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
    // A page with "UseBackgroundCol" makes its colour the GUI's background.
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;

    bool RendersInGame() const { return (pageFlags & 1u) != 0; }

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
