#include "dovidaz/GUI/GUIClip.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Serialise/ParseNode.h"

#include <cmath>
#include <cstring>

namespace {

const char* const kGUIClipPlayStateNames[] = {"Play", "Paused", nullptr};
const char* const kGUIClipPlayModeNames[] = {"StopAtEnd", "Looping", "PingPong", nullptr};

bool GUIClipAcceptsTimeEvent(const ISerialise* object) {
    const auto* o = dynamic_cast<const GUIObject*>(object);
    return o && GUIParser::IsTimeEventType(o);
}

void GUIClipFlag(uint32_t* flags, uint32_t bit, ISerialiser* s, const char* name) {
    uint8_t on = (*flags & bit) ? 1 : 0;
    s->SerialiseBool(name, &on);
    *flags = on ? *flags | bit : *flags & ~bit;
}

GUIClip* GUIClipOf(GUIDrawObject* object) {
    return object && object->IsClip() ? static_cast<GUIClip*>(object) : nullptr;
}

// The frame is kept as a time in seconds: a frame set exactly may come back
// a rounding step away from it.
bool GUIClipAtStop(const GUIClip* clip) {
    return std::fabs(clip->Frame() - clip->stopFrame) <= 1e-3f;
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
    clipFlags = (clipFlags | kGUIClipForward) & ~0x7Eu;
}

void GUIClip::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    ResetDefaults();
    GUIDrawObject::CopyFrom(other);
    const auto* source = dynamic_cast<const GUIClip*>(other);
    if (!source)
        return;
    timeEvents.DeleteAll();
    for (ISerialise* e = source->timeEvents.Head(); e; e = e->Next())
        if (ISerialise* clone = GUIParser::CloneObject(e))
            timeEvents.InsertAfter(clone, nullptr);
    playMode = source->playMode;
    initialPlayState = source->initialPlayState;
    frameRate = source->frameRate;
    finishFrame = source->finishFrame;
    stopFrame = source->stopFrame;
    constexpr uint32_t kCopied = kGUIClipForward | kGUIClipNoFrameEvents | kGUIClipCacheVerts;
    clipFlags = (clipFlags & ~kCopied) | (source->clipFlags & kCopied);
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

void GUIClip::SetTime(float newTime) { time = newTime; }

void GUIClip::SetFrame(float frame) { clipTime = frameRate != 0.0f ? frame / frameRate : 0.0f; }

void GUIClip::SetFPS(float rate, bool keepFrame) {
    if (keepFrame && rate != 0.0f)
        clipTime = clipTime * frameRate / rate;
    frameRate = rate;
}

void GUIClip::SetDirection(bool forward) {
    if (forward) {
        clipFlags |= kGUIClipForward;
        stopFrame = finishFrame;
    } else {
        clipFlags &= ~kGUIClipForward;
        stopFrame = 0.0f;
    }
}

void GUIClip::AdvanceTimeline(float seconds) {
    if (playState != kGUIClipPlaying)
        return;
    const float step = seconds * frameRate;
    float frame = Frame();
    if (frame < stopFrame)
        frame = frame + step >= stopFrame ? stopFrame : frame + step;
    else if (frame > stopFrame)
        frame = frame - step <= stopFrame ? stopFrame : frame - step;
    SetFrame(frame);
    if (frame == stopFrame) {
        playState = kGUIClipFinished;
        EventDataFinished finished(this);
        GUI_SendEvent(this, kGUIEventFinished, &finished, 0.0f, false);
    }
}

void GUIObject::Play(GUIDrawObject* object, int32_t, int32_t, int32_t start, int32_t end, int32_t) {
    GUIClip* clip = GUIClipOf(object);
    if (!clip)
        return;
    if (start >= 0)
        clip->SetFrame(float(start));
    if (end >= 0)
        clip->stopFrame = float(end);
    clip->playState =
        GUIClipAtStop(clip) && clip->frameRate > 0.0f ? kGUIClipFinished : kGUIClipPlaying;
}

void GUIObject::Stop(GUIDrawObject* object, float stopTime) {
    GUIClip* clip = GUIClipOf(object);
    if (!clip)
        return;
    if (stopTime == 0.0f || GUIClipAtStop(clip)) {
        clip->SetFrame(clip->stopFrame);
        clip->playState = kGUIClipFinished;
    } else {
        clip->playState = kGUIClipPlaying;
    }
}

// ---------------------------------------------------------------------------
// GUIPage

GUIPage::GUIPage() { SetType(kGUITypePage); }

GUIPage::GUIPage(const GUIPage& source) : GUIPage() { CopyFrom(&source); }

GUIPage::~GUIPage() {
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
        if (!inputFocus.CStr() || !inputFocus.CStr()[0])
            inputFocus = name;
        s->SerialiseDynamicString("InputFocus", &inputFocus);
        s->SerialiseDynamicString("NextScreen", &nextScreen);
    }
    GUIClipFlag(&pageFlags, 1u, s, "RenderInGame");
    s->SetGroup("Basic", 0);
}

void GUIPage::SerialiseChildren(ParseNode* node) {
    if (node && g_treeLoadingFlag)
        GUIPage_ContentFileName(GUIParser::CurrentFile(), name.CStr(), &node->text);
    GUIClip::SerialiseChildren(node);
}

void GUIPage::DrawSelf(const QoMtx*, uint32_t*) {
    if (useBackgroundCol && g_gameGUIThing)
        g_gameGUIThing->backgroundColour = GetColour();
}

void GUIPage_ContentFileName(const char* guiFile, const char* pageName, DynamicString* out) {
    if (!out)
        return;
    const char* file = guiFile ? guiFile : "";
    for (const char* c = file; *c; ++c)
        if (*c == '\\' || *c == '/')
            file = c + 1;
    const char* dot = std::strrchr(file, '.');
    const int32_t stem = int32_t(dot ? dot - file : std::strlen(file));
    out->Set(file, stem);
    *out += "Pages\\";
    *out += pageName ? pageName : "";
    *out += ".GIP";
}
