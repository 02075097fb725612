/*
 * Runs the timelines of clips and pages. A clip keeps its time in seconds, turns it into a frame
 * through its frame rate and passes that frame to its children. The control functions send events
 * which HandleEvent carries out; its time event advances the clip, fires the time events crossed
 * and, at the stop frame, ends, loops or reverses it. Fired events can change the clip while it is
 * being stepped, so its state is read again after them. A page is a clip that also sets the input
 * focus and starts the next screen when it finishes.
 */
#include "dovidaz/GUI/GUIClip.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Serialise/ParseNode.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// One cache shared by all clips; a clip being drawn switches it on or off and empties it when
// switching it on.
constinit GUIVertexCache g_guiVertexCache = {};

namespace {

const char* const kGUIClipPlayStateNames[] = {"Play", "Paused", nullptr};
const char* const kGUIClipPlayModeNames[] = {"StopAtEnd", "Looping", "PingPong", nullptr};

bool GUIClipAcceptsTimeEvent(const ISerialise* object) {
    return GUIParser::IsTimeEventType(object);
}

// Carries one bit through the serialiser as a bool. If the serialiser leaves the byte alone, the
// flags come out as they were.
void GUIClipFlag(uint32_t* flags, uint32_t bit, ISerialiser* s, const char* name) {
    uint8_t on = (*flags & bit) ? 1 : 0;
    s->SerialiseBool(name, &on);
    *flags = on ? *flags | bit : *flags & ~bit;
}

// The payload a timeline event names this clip in, or null.
GUISerialiseEvent* GUIClipTimelineEvent(const GUIClip* clip, EventData* data) {
    // The comparison with clip keeps a clip from acting on a timeline event that belongs to
    // another.
    auto* timeline = dynamic_cast<TimelineEventData*>(data);
    return timeline && timeline->clip == clip ? timeline->event : nullptr;
}

// Children receive a frame number, not seconds, through SetTime.
void GUIClipChildrenAt(GUIClip* clip, float frame) {
    for (ISerialise* c = clip->objects.Head(); c; c = c->Next())
        static_cast<GUIDrawObject*>(c)->SetTime(frame);
}

const char* GUIClipName(const GUIObject* object) {
    const char* n = object->name.CStr();
    return n ? n : "";
}

// Whether the event's trigger name lets the name source fire it.
bool GUIClipTriggerNameMatches(const GUISerialiseEvent* event, const ISerialise* source) {
    // An event without a trigger name accepts any source, even null; one with a name needs a
    // source of that very name.
    const char* wanted = event->triggerEventName.CStr();
    if (!wanted || !wanted[0])
        return true;
    if (!source)
        return false;
    const char* have = source->name.CStr();
    if (!have || std::strlen(have) != std::strlen(wanted))
        return false;
    return source->name.EqualsCStr(wanted);
}

}  // namespace

// ---------------------------------------------------------------------------
// GUIClip

GUIClip::GUIClip() { ResetDefaults(); }

GUIClip::GUIClip(const GUIClip& source) : GUIClip() { CopyFrom(&source); }

GUIClip::~GUIClip() = default;

void GUIClip::ResetDefaults() {
    SetType(kGUITypeClip);
    playMode = kGUIClipStopAtEnd;
    initialPlayState = 0;
    frameRate = 60.0f;
    finishFrame = 0.0f;
    playState = kGUIClipPaused;
    clipTime = 0.0f;
    stopFrame = 0.0f;
    // Clears bits 1 to 6; bits from 7 up keep their values.
    clipFlags = (clipFlags | kGUIClipForward) & ~0x7Eu;
}

void GUIClip::CopyFrom(const ISerialise* other) {
    // Copying from itself would delete the time events before they could be cloned.
    if (!other || other == this)
        return;
    ResetDefaults();
    GUIDrawObject::CopyFrom(other);
    const auto* source = dynamic_cast<const GUIClip*>(other);
    if (!source)
        return;
    timeEvents.DeleteAll();
    // The clip gets clones of its own, in the source's order; an event that cannot be cloned is
    // left out.
    for (ISerialise* e = source->timeEvents.Head(); e; e = e->Next())
        if (ISerialise* clone = GUIParser::CloneObject(e))
            timeEvents.InsertAfter(clone, nullptr);
    playMode = source->playMode;
    initialPlayState = source->initialPlayState;
    frameRate = source->frameRate;
    finishFrame = source->finishFrame;
    stopFrame = source->stopFrame;
    // Only these bits follow the source; the others keep this clip's own values.
    constexpr uint32_t kCopied = kGUIClipForward | kGUIClipNoFrameEvents | kGUIClipCacheVerts;
    clipFlags = (clipFlags & ~kCopied) | (source->clipFlags & kCopied);
    // A copy starts paused at time 0, wherever the source stands in its playback.
    playState = kGUIClipPaused;
    clipTime = 0.0f;
}

void GUIClip::Serialise(ISerialiser* serialiser) {
    GUIDrawObject::Serialise(serialiser);
    ISerialiser* s = serialiser;
    s->SetGroup("Playback", 0);
    s->SerialiseFloat("FPS", &frameRate);
    s->SerialiseEnum("InitialPlayState", &initialPlayState, kGUIClipPlayStateNames);
    s->SerialiseEnum("InitialPlayMode", &playMode, kGUIClipPlayModeNames);
    s->SerialiseFloat("FinishFrame", &finishFrame);
    // The stop frame is derived, not serialised. Left at 0 after reading, it would make SetFrame
    // refuse every frame above 0.
    stopFrame = finishFrame;
    s->SetGroup("Advanced", 0);
    GUIClipFlag(&clipFlags, kGUIClipNoPlayOnAppPause, s, "NoPlayOnAppPause");
    GUIClipFlag(&clipFlags, kGUIClipCacheVerts, s, "CacheVerts");
    s->SetGroup("Basic", 0);
}

void GUIClip::SerialiseChildren(ParseNode* node) {
    GUIDrawObject::SerialiseChildren(node);
    Serialiser_SerialiseList(node, "timeevents", &timeEvents, GUIClipAcceptsTimeEvent);
}

// Only stores the value: a clip nested in another runs on its own clipTime, so the parent's frame
// does not move it.
void GUIClip::SetTime(float newTime) { time = newTime; }

bool GUIClip::SetFrame(float frame) {
    // Written as a negated range so that a NaN is refused too. The upper bound is the current stop
    // frame, which SetDirection sets to 0 for backward play.
    if (!(frame >= 0.0f && frame <= stopFrame))
        return false;
    // Frame 30 at 60 FPS becomes 0.5 seconds; a rate of 0 gives time 0 instead of a division by
    // zero.
    clipTime = frameRate != 0.0f ? frame / frameRate : 0.0f;
    GUIClipChildrenAt(this, frame);
    return true;
}

void GUIClip::SetFPS(float rate, bool keepFrame) {
    // Rescaled while the old rate is still known: 1 second at 60 FPS is frame 60, and at 30 FPS
    // the time becomes 2 seconds to stay there.
    if (keepFrame && rate != 0.0f)
        clipTime = clipTime * frameRate / rate;
    frameRate = rate;
}

// Direction and stop frame change together, since HasReachedStopFrame reads the stop frame
// according to the direction. A stop frame chosen by a play event is lost here.
void GUIClip::SetDirection(bool forward) {
    if (forward) {
        clipFlags |= kGUIClipForward;
        stopFrame = finishFrame;
    } else {
        clipFlags &= ~kGUIClipForward;
        stopFrame = 0.0f;
    }
}

bool GUIClip::HasReachedStopFrame() const {
    return IsForward() ? stopFrame <= Frame() : stopFrame >= Frame();
}

// Returns 1 when the clip moved, 0 when the event exists but its frame was refused, and -1 when no
// event has the name. The first event of that name is used.
int32_t GUIClip::GoToTimeEvent(const char* eventName) {
    if (!eventName)
        return -1;
    for (ISerialise* e = timeEvents.Head(); e; e = e->Next()) {
        if (!e->name.EqualsCStr(eventName))
            continue;
        auto* event = static_cast<GUISerialiseEvent*>(e);
        // The event fires even if its frame was refused. The result is kept beforehand because
        // firing may change the clip.
        const bool taken = SetFrame(event->frame);
        FireTimeEvent(event);
        return taken ? 1 : 0;
    }
    return -1;
}

// Fires the events passed on the way from oldFrame to newFrame. The starting frame is excluded and
// the end included, so consecutive steps fire an event once: with one at frame 10, the step from 9
// to 10 fires it and the step from 10 to 11 does not.
void GUIClip::FireCrossedTimeEvents(float newFrame, float oldFrame) {
    if (clipFlags & kGUIClipNoFrameEvents)
        return;
    for (ISerialise* e = timeEvents.Head(); e; e = e->Next()) {
        auto* event = static_cast<GUISerialiseEvent*>(e);
        // Events with a trigger id are left to FireTriggeredTimeEvents.
        if (event->IsDisabled() || event->triggerEvent != kGUIEventNone)
            continue;
        const float at = event->frame;
        bool fires = false;
        // Asked anew for each event, because one fired earlier in the walk may have turned the
        // clip round.
        if (IsForward()) {
            // An event at frame 0 needs its own test: a clip starting there has oldFrame 0, which
            // the first range excludes.
            fires = event->triggerDirection != kGUITriggerBackward &&
                    ((oldFrame < at && at <= newFrame) ||
                     (at == 0.0f && oldFrame == 0.0f && newFrame >= 0.0f));
        } else {
            fires =
                event->triggerDirection != kGUITriggerForward && newFrame <= at && at < oldFrame;
        }
        if (!fires)
            continue;
        FireTimeEvent(event);
        // A fired event may have moved the clip.
        newFrame = Frame();
        // Or deleted its own event: the walk ends there.
        if (!timeEvents.Contains(e))
            break;
    }
}

// Fires the events waiting for this id. Without a name source, those that ask for a trigger name
// stay silent.
void GUIClip::FireTriggeredTimeEvents(int32_t id, float atFrame, const ISerialise* nameSource) {
    for (ISerialise* e = timeEvents.Head(); e; e = e->Next()) {
        auto* event = static_cast<GUISerialiseEvent*>(e);
        if (event->IsDisabled() || event->triggerEvent != id)
            continue;
        // The frame must match exactly; -1 stands for any frame.
        if (event->frame != atFrame && event->frame != -1.0f)
            continue;
        if (!GUIClipTriggerNameMatches(event, nameSource))
            continue;
        FireTimeEvent(event);
        if (!timeEvents.Contains(e))
            break;
    }
}

// Cases that break go on to the base handler. A time step of zero, a pause that takes effect and a
// resume return at once and bypass it.
bool GUIClip::HandleEvent(int32_t eventId, EventData* data) {
    switch (eventId) {
        case kGUIEventTimelinePause: {
            const auto* pause =
                dynamic_cast<const GUITimelinePauseEvent*>(GUIClipTimelineEvent(this, data));
            if (!pause)
                break;
            // A step usually lands a little past the event, so the clip is set back to the event's
            // exact frame.
            clipTime = frameRate != 0.0f ? pause->frame / frameRate : 0.0f;
            // Read before the pause is sent, because handlers may run then and the event need not
            // outlast them.
            const float duration = pause->pauseDuration;
            GUI_SendEvent(this, kGUIEventPause, data, 0.0f, false);
            // With a duration of 0 or less the clip stays paused until something else resumes it.
            if (duration > 0.0f)
                GUI_Resume(this, duration);
            break;
        }
        case kGUIEventInit:
            clipFlags &= ~kGUIClipKeepTime;
            FireTriggeredTimeEvents(eventId, Frame(), nullptr);
            break;
        case kGUIEventTime: {
            if (playState != kGUIClipPlaying)
                break;
            float step = data ? data->time : 0.0f;
            // Limits how far a long gap between time events can carry the clip in one step.
            if (step > kGUIClipMaxStep)
                step = kGUIClipMaxStep;
            if (step == 0.0f)
                return true;
            const float oldFrame = Frame();
            clipTime = IsForward() ? clipTime + step : clipTime - step;
            FireCrossedTimeEvents(Frame(), oldFrame);
            // The state is checked again because an event just fired may have paused or finished
            // the clip.
            if (playState == kGUIClipPlaying && HasReachedStopFrame())
                ReachStopFrame();
            // Comes after the stop handling, so the children show the looped, reflected or clamped
            // frame and not the overshoot.
            GUIClipChildrenAt(this, Frame());
            break;
        }
        case kGUIEventPlay: {
            const auto* play = dynamic_cast<const EventPlayData*>(data);
            // Without a play payload the clip is not forced, has no target frame and keeps its
            // direction.
            const int32_t force = play ? play->force : 0;
            const float toFrame = play ? play->toFrame : -1.0f;
            const int32_t direction = play ? play->direction : -1;
            clipFlags &= ~kGUIClipNoFrameEvents;
            if (direction == 1 || direction == 0)
                SetDirection(direction == 1);
            // No target frame was given: the clip rewinds, unless it is flagged to keep its time,
            // and runs to the natural end of its direction.
            if (toFrame == -1.0f) {
                if (!(clipFlags & kGUIClipKeepTime))
                    clipTime = 0.0f;
                stopFrame = IsForward() ? finishFrame : 0.0f;
            } else {
                // The target decides the direction, whatever was asked for: a clip at frame 40
                // sent to frame 10 plays backward. The flag is set directly because SetDirection
                // would replace the stop frame.
                SetFlag(kGUIClipForward, Frame() <= toFrame);
                stopFrame = toFrame;
            }
            // State 0 is "Play" in the name table; a clip whose initial state is "Paused" starts
            // only when forced.
            if (force != 0 || initialPlayState == 0)
                playState = kGUIClipPlaying;
            FireTriggeredTimeEvents(eventId, Frame(), nullptr);
            break;
        }
        case kGUIEventPause:
            if (playState == kGUIClipPlaying) {
                playState = kGUIClipPaused;
                return false;
            }
            break;
        case kGUIEventResume:
            // A finished clip can be resumed too, but it still stands at its stop frame, so unless
            // that or its time changes the next step reaches the end again.
            if (playState == kGUIClipPaused || playState == kGUIClipFinished)
                playState = kGUIClipPlaying;
            return false;
        case kGUIEventReset:
            playState = kGUIClipPaused;
            clipTime = 0.0f;
            for (ISerialise* c = objects.Head(); c; c = c->Next()) {
                auto* child = static_cast<GUIDrawObject*>(c);
                child->SetTime(0.0f);
                // Applies frame 0 at once, so the children do not keep showing their old pose
                // until the next step.
                child->UpdateKeyframes();
            }
            FireTriggeredTimeEvents(eventId, 0.0f, nullptr);
            break;
        case kGUIEventTimelineJump: {
            const auto* jump =
                dynamic_cast<const GUITimelineJumpEvent*>(GUIClipTimelineEvent(this, data));
            if (!jump)
                break;
            const ISerialise* to = nullptr;
            // The walk does not stop at a match, so the last event with the label is the one used,
            // where GoToTimeEvent takes the first.
            for (ISerialise* e = timeEvents.Head(); e; e = e->Next())
                if (e->name.EqualsCStr(jump->jumpLabel.CStr()))
                    to = e;
            // Only the time moves; the event jumped to is not fired here.
            if (to && frameRate != 0.0f)
                clipTime = static_cast<const GUISerialiseEvent*>(to)->frame / frameRate;
            break;
        }
        case kGUIEventTimelineLabel: {
            const auto* timeline = dynamic_cast<const TimelineEventData*>(data);
            // The label event is the name source, so events that name it as their trigger can
            // fire.
            FireTriggeredTimeEvents(eventId, Frame(), timeline ? timeline->event : nullptr);
            break;
        }
        case kGUIEventGoToEvent: {
            const auto* go = dynamic_cast<const EventGoToTimeEventData*>(data);
            const char* wanted = go ? go->name.CStr() : "";
            // Only a name that is not found is reported; an event found at a refused frame returns
            // 0 and passes silently.
            if (GoToTimeEvent(wanted) == -1 && g_gameGUIThing) {
                char text[160];
                std::snprintf(text, sizeof text, "Error, cannot find time event %s in clip %s",
                              wanted ? wanted : "", GUIClipName(this));
                g_gameGUIThing->ReportError(text, 2);
            }
            break;
        }
        case kGUIEventGoToFrame: {
            const auto* go = dynamic_cast<const EventGoToFrameData*>(data);
            const float frame = go ? go->frame : 0.0f;
            if (!SetFrame(frame) && g_gameGUIThing) {
                char text[192];
                std::snprintf(text, sizeof text,
                              "Error, cannot set clip %s to frame %f, has only %f frames",
                              GUIClipName(this), double(frame), double(stopFrame));
                g_gameGUIThing->ReportError(text, 2);
            }
            break;
        }
        case kGUIEventTimelineResume: {
            const auto* resume =
                dynamic_cast<const GUITimelineResumeEvent*>(GUIClipTimelineEvent(this, data));
            if (!resume)
                break;
            // Read before the resume is sent, for the same reason as the pause duration.
            const bool forward = resume->playForward != 0;
            GUI_SendEvent(this, kGUIEventResume, data, 0.0f, false);
            SetDirection(forward);
            break;
        }
        case kGUIEventSetPlayDirection: {
            const auto* timeline = dynamic_cast<const TimelineEventData*>(data);
            const auto* direction =
                timeline ? dynamic_cast<const GUITimelineSetPlayDirectionEvent*>(timeline->event)
                         : nullptr;
            // Unlike pause, jump and resume, this does not compare the payload's clip, so each
            // clip the event reaches turns.
            if (direction)
                SetDirection(direction->forward != 0);
            break;
        }
        case kGUIEventGainedInputFocus:
        case kGUIEventLostInputFocus:
            FireTriggeredTimeEvents(eventId, Frame(), nullptr);
            break;
        default:
            // Relies on the input ids being consecutive from kGUIEventInputUp to kGUIEventInputY.
            if (eventId >= kGUIEventInputUp && eventId <= kGUIEventInputY)
                FireTriggeredTimeEvents(eventId, Frame(), nullptr);
            break;
    }
    return GUIDrawObject::HandleEvent(eventId, data);
}

void GUIClip::ReachStopFrame() {
    clipFlags &= ~kGUIClipNoFrameEvents;
    const float frame = Frame();
    if (playMode == kGUIClipLooping) {
        // The overshoot is carried into the next round: playing forward with stop frame 100, frame
        // 103 continues at frame 3.
        const float looped = frame - stopFrame;
        clipTime = frameRate != 0.0f ? looped / frameRate : 0.0f;
        // Starting from 0 lets the events at frame 0 fire in each forward round, along with those
        // the overshoot has passed.
        FireCrossedTimeEvents(looped, 0.0f);
        return;
    }
    if (playMode == kGUIClipPingPong) {
        float from = 0.0f;
        float reflected = 0.0f;
        if (IsForward()) {
            from = stopFrame;
            // The overshoot is mirrored at the stop frame: with stop frame 100, frame 103 becomes
            // 97. On the way back it is mirrored at 0, so -3 becomes 3.
            reflected = stopFrame - (frame - stopFrame);
        } else {
            reflected = -frame;
        }
        // Turned after the reflection is computed, since this changes stopFrame, and before the
        // events are fired, since they are chosen by direction. An event at frame 100 is not fired
        // a second time, because the backward range excludes its start.
        SetDirection(!IsForward());
        clipTime = frameRate != 0.0f ? reflected / frameRate : 0.0f;
        FireCrossedTimeEvents(reflected, from);
        return;
    }
    // "StopAtEnd" (and any other mode): the clip stands at its stop frame.
    if (clipTime < 0.0f)
        clipTime = 0.0f;
    // Removes the overshoot, so the clip rests exactly on its stop frame; with a rate of 0 there
    // is no stop time to compute.
    if (frameRate != 0.0f) {
        const float stopTime = stopFrame / frameRate;
        if (IsForward() ? clipTime > stopTime : clipTime < stopTime)
            clipTime = stopTime;
    }
    // Set before anything is sent, so a handler that plays the clip again is not overruled on
    // return.
    playState = kGUIClipFinished;
    EventData finished;
    GUI_SendEvent(this, kGUIEventFinished, &finished, 0.0f, false);
    // Names the finished clip, so a page can tell its own end from that of a clip inside it.
    EventDataFinished named(this);
    if (IsType(kGUITypePage)) {
        char line[160];
        std::snprintf(line, sizeof line, "GUI page %s finished at frame %g\n", GUIClipName(this),
                      double(Frame()));
        QoDebugPrint(line);
        if (g_gameGUIThing)
            g_gameGUIThing->engine.OnPageFinished(static_cast<GUIPage*>(this));
    } else if (GUIPage* page = FindEnclosingPage()) {
        GUI_SendEvent(page, kGUIEventFinished, &named, 0.0f, false);
    }
    if (g_gameFramework) {
        // The listeners get the address of a local object, so they must not keep it after the
        // broadcast.
        FrameworkEventData event = {0, 0xFFFFFFFFu, -1, reinterpret_cast<uintptr_t>(&named)};
        FrameworkBroadcastEvent(&g_gameFramework->listeners, kGUIFrameworkEventClipFinished,
                                &event);
    }
}

void GUIClip::DrawSelf(const QoMtx*, uint32_t*) {
    g_guiVertexCache.on = (clipFlags & kGUIClipCacheVerts) ? 1 : 0;
    if (g_guiVertexCache.on)
        g_guiVertexCache.count = 0;
}

// Makes corners that nearly coincide exactly equal, to the first one seen: after 10.0, a corner at
// 10.0004 becomes 10.0 if the other axes agree as closely.
void GUI_SnapVertex(QoVec* corner) {
    if (!corner)
        return;
    GUIVertexCache& cache = g_guiVertexCache;
    for (int32_t i = 0; i < cache.count; ++i) {
        const QoVec& p = cache.points[i];
        if (std::fabs(p.x - corner->x) <= 0.001f && std::fabs(p.y - corner->y) <= 0.001f &&
            std::fabs(p.z - corner->z) <= 0.001f) {
            *corner = p;
            return;
        }
    }
    // Once the cache is full, further corners are still matched but no longer remembered.
    if (cache.count < kGUIVertexCacheSize)
        cache.points[cache.count++] = *corner;
}

// ---------------------------------------------------------------------------
// Clip control

bool GUI_Play(GUIDrawObject* object, bool all, int32_t force, float delay, float toFrame,
              int32_t direction) {
    EventPlayData play(force, toFrame, direction);
    if (all) {
        // The whole subtree is told that play is coming before any of it gets the play event; only
        // the play event's result is returned.
        GUI_SendEventDown(object, kGUIEventAboutToPlay, &play, delay, false);
        return GUI_SendEventDown(object, kGUIEventPlay, &play, delay, false);
    }
    GUI_SendEvent(object, kGUIEventAboutToPlay, &play, delay, false);
    return GUI_SendEvent(object, kGUIEventPlay, &play, delay, false);
}

bool GUI_Pause(GUIDrawObject* object, bool all, int32_t force, float delay) {
    EventPlayData pause(force, -1.0f, -1);
    return all ? GUI_SendEventDown(object, kGUIEventPause, &pause, delay, false)
               : GUI_SendEvent(object, kGUIEventPause, &pause, delay, false);
}

bool GUI_Resume(GUIDrawObject* object, float delay) {
    EventData resume;
    return GUI_SendEvent(object, kGUIEventResume, &resume, delay, false);
}

bool GUI_Reset(GUIDrawObject* object, float delay) {
    EventData reset;
    return GUI_SendEvent(object, kGUIEventReset, &reset, delay, false);
}

bool GUI_ResetAll(GUIDrawObject* object, float delay) {
    EventData reset;
    return GUI_SendEventDown(object, kGUIEventReset, &reset, delay, false);
}

bool GUI_PlayMe(GUIDrawObject* object, float delay) {
    // Forced, so it starts even a clip whose initial state is "Paused". It goes to this object
    // alone and without the about-to-play event.
    EventPlayData play(1, -1.0f, -1);
    return GUI_SendEvent(object, kGUIEventPlay, &play, delay, false);
}

bool GUI_GoToTimeEvent(GUIDrawObject* object, const char* eventName, float delay) {
    EventGoToTimeEventData go(eventName);
    return GUI_SendEvent(object, kGUIEventGoToEvent, &go, delay, false);
}

// ---------------------------------------------------------------------------
// GUIPage

GUIPage::GUIPage() { SetType(kGUITypePage); }

GUIPage::GUIPage(const GUIPage& source) : GUIPage() { CopyFrom(&source); }

GUIPage::~GUIPage() {
    // The engine has to drop its references to the page before the page is gone.
    if (g_gameGUIThing)
        g_gameGUIThing->engine.Forget(this);
    nextScreen.Destroy();
    inputFocus.Destroy();
}

void GUIPage::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIClip::CopyFrom(other);
    const auto* source = dynamic_cast<const GUIPage*>(other);
    if (!source)
        return;
    layer = source->layer;
    defaultLayerPage = source->defaultLayerPage;
    useBackgroundCol = source->useBackgroundCol;
    inputFocus = source->inputFocus;
    nextScreen = source->nextScreen;
    // Only bit 0, serialised as "RenderInGame", is taken over; the other page flags stay this
    // page's own.
    pageFlags = (pageFlags & ~1u) | (source->pageFlags & 1u);
}

void GUIPage::Serialise(ISerialiser* serialiser) {
    GUIClip::Serialise(serialiser);
    ISerialiser* s = serialiser;
    s->SetGroup("Basic", 0);
    s->SerialiseInt("Layer", &layer);
    s->SerialiseBool("DefaultLayerPage", &defaultLayerPage);
    s->SerialiseBool("UseBackgroundCol", &useBackgroundCol);
    s->SetGroup("Advanced", 0);
    if (s->kind != kSerialiserPropertyList) {
        // An empty focus name falls back to the page's own name before it is serialised, so a file
        // without the property leaves that default.
        if (!inputFocus.CStr() || !inputFocus.CStr()[0])
            inputFocus = name;
        s->SerialiseDynamicString("InputFocus", &inputFocus);
        s->SerialiseDynamicString("NextScreen", &nextScreen);
    }
    GUIClipFlag(&pageFlags, 1u, s, "RenderInGame");
    s->SetGroup("Basic", 0);
}

bool GUIPage::HandleEvent(int32_t eventId, EventData* data) {
    // The clip's result is dropped: a page answers true even for a pause or resume, where a clip
    // answers false.
    GUIClip::HandleEvent(eventId, data);
    switch (eventId) {
        case kGUIEventPlay: {
            SetStateBits(kGUIInputDisabled);
            // If no descendant has the name, the focus is not moved here and the page's input
            // remains disabled.
            if (GUIDrawObject* focus = FindDescendant(inputFocus.CStr())) {
                GUI_SetInputFocus(focus);
                focus->SetStateBits(kGUIInputEnabled);
            }
            break;
        }
        case kGUIEventFinished: {
            const auto* finished = dynamic_cast<const EventDataFinished*>(data);
            // Ends here for the plain event a finishing clip sends itself, which names no clip,
            // and for one naming a clip inside the page.
            if (!finished || finished->clip != this || !g_gameGUIThing)
                break;
            PlayEngine& engine = g_gameGUIThing->engine;
            // This name hides the page's layer, while an empty name does nothing further.
            if (nextScreen.EqualsCStr("<NOSCREEN>")) {
                engine.HideLayer(layer);
                break;
            }
            const char* next = nextScreen.CStr();
            if (!next || !next[0])
                break;
            GUIDrawObject* target = engine.FindDrawObject(next);
            // The type check is what makes the cast below valid; a name that belongs to another
            // kind of object is ignored.
            if (target && target->IsType(kGUITypePage))
                engine.PlayPage(static_cast<GUIPage*>(target), 1, kGUIResetAll, 0);
            break;
        }
        case kGUIEventPageDisplayFinished:
            GUI_RemoveFromFocusStacks(this);
            break;
        default:
            break;
    }
    return true;
}

void GUIPage::SerialiseChildren(ParseNode* node) {
    // The content file's name has to be in the node before the clip's SerialiseChildren is given
    // that node.
    if (node && g_treeLoadingFlag)
        GUIPage_ContentFileName(GUIParser::CurrentFile(), name.CStr(), &node->text);
    GUIClip::SerialiseChildren(node);
}

// Does not call the clip's version, so drawing a page leaves the vertex cache as it was.
void GUIPage::DrawSelf(const QoMtx*, uint32_t*) {
    if (useBackgroundCol && g_gameGUIThing)
        g_gameGUIThing->backgroundColour = GetColour();
}

// Builds the name from the GUI file's stem and the page: "data/Menu.gui" with page "Main" gives
// "MenuPages\Main.GIP". Null names count as empty.
void GUIPage_ContentFileName(const char* guiFile, const char* pageName, DynamicString* out) {
    if (!out)
        return;
    const char* file = guiFile ? guiFile : "";
    for (const char* c = file; *c; ++c)
        if (*c == '\\' || *c == '/')
            file = c + 1;
    // Searched after the folders are cut off, so a dot in a folder name is not taken for the
    // extension. Without a dot the whole file name is the stem.
    const char* dot = std::strrchr(file, '.');
    const int32_t stem = int32_t(dot ? dot - file : std::strlen(file));
    out->Set(file, stem);
    *out += "Pages\\";
    *out += pageName ? pageName : "";
    *out += ".GIP";
}
