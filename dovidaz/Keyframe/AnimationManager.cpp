/*
 * Plays keyframe animations on scene objects. A header holds the lists, events and rate of an
 * animation and may be shared, while an instance holds one object's position, direction and
 * playing state. The manager owns both in two lists and steps the instances each unpaused frame; a
 * step moves the position, then points the shared header at the instance's target and evaluates
 * it. Instances come from a key record or a stream and are tied to nodes by class and name, so the
 * header must be set before the time, and the tie can be made again on entering a level.
 */
#include "dovidaz/Keyframe/AnimationManager.h"

#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/GlobalClock.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Resource/Resource.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdObjectFile.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"

#include <cstring>

// Read by Update for synchronised instances; null leaves them to run on their own position.
constinit const float* g_animationClock = &g_globalClock;
constinit int32_t g_animationLoaderWord = 0;
// The manager built last. Instances being read from a stream look up their header through it.
constinit AnimationManager* g_animationManager = nullptr;

namespace {

constexpr int32_t kAnimationManagerLastVersion = 14;  // later streams hold no animations here
constexpr int64_t kAnimationManagerChunkMin = 9;

// The object that owns the property: the target itself, or the sub-object
// of a class-typed property on the way to it; null when the class does not
// reach the property.
void* AnimationManager_ownerOf(const EdClassInfo* c, void* object, const EdRef* property,
                               int32_t depth) {
    // The depth limit ends the descent when a class reaches itself through its class-typed
    // properties.
    if (!c || !object || depth >= kEdClassMaxDepth)
        return nullptr;
    // Properties are compared by address, not by name. The class's own properties come first, so a
    // direct match returns the object itself before any sub-object is entered.
    for (EdRef* ref = c->properties.Head(); ref; ref = ref->Next())
        if (ref == property)
            return object;
    for (EdRef* ref = c->properties.Head(); ref; ref = ref->Next()) {
        if (!ref->IsClassTyped())
            continue;
        // The sub-object starts at the field's address, so the recursion carries that address
        // along. If two fields share a class, the first in list order is returned.
        if (void* owner = AnimationManager_ownerOf(ref->ReferencedClass(), ref->GetFieldPtr(object),
                                                   property, depth + 1))
            return owner;
    }
    return nullptr;
}

}  // namespace

void* AnimationManager_PropertyOwner(const EdClassInfo* classInfo, void* object,
                                     const EdRef* property) {
    return AnimationManager_ownerOf(classInfo, object, property, 0);
}

// ---------------------------------------------------------------------------
// AnimationInstance

AnimationInstance::~AnimationInstance() {
    // The header is left alone because other instances may play it; the manager frees it. The
    // links refer to the header's events, while the events list holds this object's own copies.
    eventLinks.DeleteAll();
    events.DeleteAll();
}

float AnimationInstance::EffectiveFps() {
    if (fpsOverride != 0.0f)
        return fpsOverride;
    return animation ? animation->fps : 0.0f;
}

// Uses the header's rate, not the override, which reaches the header only in a dirty Update. At 30
// frames a second and a time of 0.5 the frame is 15.
float AnimationInstance::CurrentFrame() { return animation ? animation->fps * GetTime() : 0.0f; }

// Starting stores the current frame, so that an event on that very frame does not stop playback
// again at once, and clears the marks on the events. Play-once and loop are forced forward; the
// other modes keep their direction. Stopping touches only the playing flag and returns 0.
int32_t AnimationInstance::SetPlaying(int32_t on) {
    playing = on;
    if (!on)
        return 0;
    startFrame = CurrentFrame();
    const int32_t mode = animation ? animation->playMode : kKeyframePlayOnce;
    if (mode == kKeyframePlayOnce || mode == kKeyframePlayLoop)
        forward = 1;
    ResetEvents();
    return mode;
}

// The call is reported as handled even when the frame is ignored for being the start frame. Any
// other frame stops playback and seeks: frame 45 at 30 frames a second becomes time 1.5. With no
// positive rate it stops without moving.
void AnimationInstance::OnSetFrame(float frame, int32_t* handled) {
    if (handled)
        *handled = 1;
    if (frame == startFrame)
        return;
    playing = 0;
    const float fps = animation ? animation->fps : 0.0f;
    if (fps > 0.0f)
        SetTime(frame / fps);
}

void AnimationInstance::ResetEvents() {
    for (KeyframeEvent* e = events.Head(); e; e = e->Next())
        e->b = 0;
}

// Makes copies of its own, in the source's order, so marking an event here leaves the source
// untouched. The source must be another list, as this one is emptied first. If a copy fails, the
// events copied so far are kept.
void AnimationInstance::CopyEvents(const CSListHeader<KeyframeEvent>& source) {
    events.DeleteAll();
    for (KeyframeEvent* e = source.Head(); e; e = e->Next()) {
        KeyframeEvent* copy = KeyframeEvent_Copy(e);
        if (!copy) {
            QO_WARNING("animations: no memory for an event copy");
            break;
        }
        events.InsertAfter(copy, events.Tail());
    }
}

// The header is tagged as well, because OnSceneRemoved matches instances and headers separately by
// this number.
void AnimationInstance::SetLedFile(uint8_t file) {
    ledFile = file;
    if (animation)
        animation->ledFile = file;
}

// Needs the frame from before the step; the position must already be the new one. Both ends count,
// so an event lying on the border of two steps would match twice without its mark.
void AnimationInstance::CheckEvents(float previousFrame) {
    const float current = CurrentFrame();
    for (KeyframeEvent* e = events.Head(); e; e = e->Next()) {
        if (e->b)
            continue;
        const bool passed = forward ? previousFrame <= e->a && e->a <= current
                                    : current <= e->a && e->a <= previousFrame;
        if (!passed)
            continue;
        e->b = 1;
        // An event on the start frame is marked but does not stop playback, so an object can be
        // started from the event it last stopped on. For another event the time is set back to it:
        // a step from frame 10 to 12 over an event at 11 ends on 11.
        if (e->a != startFrame) {
            const float fps = animation ? animation->fps : 0.0f;
            if (fps > 0.0f)
                SetTime(e->a / fps);
            playing = 0;
        }
    }
}

// Only ties the header to the object. The playing flag, position and event links are unchanged:
// SetPlaying starts it and Bind builds the links.
void AnimationInstance::Play(KeyframeListHeader* header, void* object) {
    animation = header;
    binding = Binding{header, object, 0};
}

// A zero override means none; without a header the length is then 0.
float AnimationInstance::GetLength() {
    if (lengthOverride != 0.0f)
        return lengthOverride;
    return animation ? animation->length : 0.0f;
}

// The position is kept as a fraction of the length: time 0.5 of length 2 gives 0.25. It is not
// clamped, and a length of 0 puts it at the start. The dirty flag is left alone, so a caller that
// wants the result evaluated must set it.
void AnimationInstance::PlaceAt(float t) {
    const float length = GetLength();
    position = length > 0.0f ? t / length : 0.0f;
}

// Marks the object dirty so that the next Update evaluates it even when it is not playing.
void AnimationInstance::SetTime(float t) {
    PlaceAt(t);
    dirty = 1;
}

// Since the fraction is what is stored, changing the length changes the time: 0.25 is time 0.5 at
// length 2 and time 1 at length 4.
float AnimationInstance::GetTime() { return GetLength() * position; }

// A time at or past the end is ignored, not clamped to it.
void AnimationInstance::SetTimeBeforeEnd(float t) {
    if (animation && t < animation->endTime)
        SetTime(t);
}

void AnimationInstance::JumpToEnd() {
    if (animation)
        PlaceAt(animation->endTime);
}

// The header may be shared, so it holds the value of whichever instance set it last.
void AnimationInstance::SetValue(int32_t v) {
    value = v;
    if (animation)
        animation->value = v;
}

// A start frame of -1 matches no frame from 0 up, so until SetPlaying stores a real one, an event
// on frame 0 counts like the others. The header, binding, overrides and events are kept.
void AnimationInstance::Reset() {
    position = 0.0f;
    playing = 0;
    linkWord = 0;
    words[0] = words[1] = 0;
    forward = 1;
    startFrame = -1.0f;
}

// Instances sharing a header also share its lists, so the targets must be set again before each
// evaluation; otherwise the lists would write into the object of the instance evaluated last. The
// header must not be null, which both callers check.
void AnimationInstance::PointLists() {
    // A rotation list writes four floats straight to its target, which the
    // owner of a property is not: it gets none.
    for (KeyframeList* list = animation->Head(); list; list = list->Next())
        list->SetTarget(
            list->property && list->kind != kKeyframeKindVector
                ? AnimationManager_ownerOf(animation->classInfo, binding.target, list->property, 0)
                : nullptr);
    // Only the first list decides whether the header is passed through the relink stream. This
    // comes after the loop, so SetTarget cannot undo what the relink changes.
    KeyframeList* first = animation->Head();
    if (first && !first->property) {
        KeyframeRelink relink = {2, reinterpret_cast<uint8_t*>(linkWord),
                                 reinterpret_cast<uint8_t*>(linkWord), 0};
        animation->Serialise(&relink);
    }
}

// Builds one link for each event of the header, which gives this instance fired marks of its own
// on shared events. Calling it again drops the old marks, which is why Update calls only
// PointLists.
void AnimationInstance::Bind() {
    if (!animation)
        return;
    PointLists();
    eventLinks.DeleteAll();
    for (KeyframeEvent* e = animation->events.Head(); e; e = e->Next()) {
        AnimationEventLink* link = new AnimationEventLink();
        if (!link) {
            QO_WARNING("animations: no memory for an event link");
            break;
        }
        link->event = e;
        eventLinks.InsertAfter(link, nullptr);
    }
}

// The ends may come in either order, so a backward step from 2.0 to 1.8 covers the same events as
// a forward one from 1.8 to 2.0. Both ends are included; the fired mark keeps an event on a border
// from being taken twice in one pass.
void AnimationInstance::FireBetween(float a, float b) {
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    for (AnimationEventLink* link = eventLinks.Head(); link; link = link->Next())
        if (!link->fired && link->event && link->event->a >= lo && link->event->a <= hi)
            link->fired = 1;
}

// Begins a new pass over the events, after a loop wraps or a ping-pong turns.
void AnimationInstance::ClearFired() {
    for (AnimationEventLink* link = eventLinks.Head(); link; link = link->Next())
        link->fired = 0;
}

// Without a header or target nothing happens, and a dirty flag stays set for a later call.
// Otherwise the position is stepped first and evaluated after, so a stop or seek made by
// CheckEvents shows in the same frame.
void AnimationInstance::Update(float dt) {
    if (!animation || !binding.target)
        return;
    const float length = GetLength();
    bool moves = playing != 0;
    // A synchronised object takes the shared clock as the start of its step, and the frame time is
    // still added below: clock 1.5 and a frame time of 0.1 give 1.6.
    if (synchronised && playing && g_animationClock) {
        PlaceAt(*g_animationClock);
        dirty = 1;
    }
    if (moves) {
        // Must be read before the step changes the position, as CheckEvents needs both ends of it.
        const float previousFrame = CurrentFrame();
        dirty = 1;
        const float before = length * position;
        float t = before + (forward ? dt : -dt);
        // Marks the events up to the unwrapped time first, so those near the end belong to the old
        // pass before a wrap clears the marks.
        FireBetween(before, t);
        // Playback turns or stops at the header's end time, while the position is a fraction of
        // the length; the two need not be equal.
        const float e = animation->endTime;
        switch (animation->playMode) {
            case kKeyframePlayOnce:
                // Clamps to the end it reached and stops: with an end of 2, a step to 2.05
                // finishes at exactly 2.
                if (t >= e) {
                    t = e;
                    playing = 0;
                } else if (t <= 0.0f) {
                    t = 0.0f;
                    playing = 0;
                }
                break;
            case kKeyframePlayLoop:
                // The overshoot is carried into the next pass: with an end of 2, time 2.05 becomes
                // 0.05 and the events from 0 to 0.05 are marked after the clearing. Backward,
                // -0.05 becomes 1.95.
                if (t >= e) {
                    t -= e;
                    ClearFired();
                    FireBetween(0.0f, t);
                } else if (t < 0.0f) {
                    // Backward past the start: round to the end.
                    t += e;
                    ClearFired();
                    FireBetween(e, t);
                }
                break;
            case kKeyframePlayPingPong:
                // The overshoot is reflected: with an end of 2, time 2.05 going forward becomes
                // 1.95, and -0.05 going backward becomes 0.05. The direction is flipped last
                // because the branches above still read the old one.
                if (t >= e || t <= 0.0f) {
                    ClearFired();
                    if (forward) {
                        t = e - (t - e);
                        FireBetween(e, t);
                    } else {
                        t = -t;
                        FireBetween(0.0f, t);
                    }
                    forward = forward ? 0 : 1;
                }
                break;
            case kKeyframePlayOnceRewind:
                // Reaching either end goes back to the start and stops, so the frame evaluated is
                // the first, not the last.
                if (t >= e || t <= 0.0f) {
                    t = 0.0f;
                    playing = 0;
                }
                break;
            default:
                break;
        }
        // The position is stored before CheckEvents, which reads the new frame from it and may
        // move it back to an event.
        PlaceAt(t);
        CheckEvents(previousFrame);
    }
    // Everything the evaluation needs is written to the header just before it, because another
    // instance of the same header may have left its own values there.
    if (dirty) {
        if (fpsOverride != 0.0f)
            animation->fps = fpsOverride;  // the header plays at the object's rate
        PointLists();                      // the event links and their fired flags are kept
        // An override does not stretch the keys. With a header length of 2 and an override of 4,
        // time 1 is stored as 0.25 and comes back here as 4 * 0.25 = 1.
        const float played = lengthOverride > 0.0f ? lengthOverride : animation->length;
        animation->currentTime = played * position;
        animation->lastTime = -1.0f;  // the lists may point at another target now
        animation->Evaluate();
        dirty = 0;
    }
}

// ---------------------------------------------------------------------------
// AnimationManager

AnimationManager::AnimationManager(MemoryManager* keyframeMemory) {
    g_keyframeMemory = keyframeMemory;
    g_animationManager = this;
}

// Instances go first, as they and their event links point into the headers. The globals are
// cleared last, and only if a newer manager has not replaced them.
AnimationManager::~AnimationManager() {
    instances.DeleteAll();
    animations.DeleteAll();
    if (g_animationManager == this) {
        g_animationManager = nullptr;
        g_keyframeMemory = nullptr;
    }
}

void AnimationManager::Update(int32_t, ThingUpdateData* data) {
    // A paused frame moves no animation; the phase mask picks the phases.
    if (data && data->pause != 0)
        return;
    // Without data the step is 0, which still lets dirty objects be evaluated.
    const float dt = data ? data->frameTime : 0.0f;
    for (AnimationInstance* i = instances.Head(); i; i = i->Next())
        i->Update(dt);
}

namespace {

// The key is two fixed fields, object name then class name. CreateObject, WriteObjectKey and the
// offsets in RegisterClasses must agree on this layout.
constexpr int32_t kAnimationManagerKeySize = 2 * kKeyframeNameSize;
// The scratch key record the files' "Params" blocks of animations are read
// into and written from.
constinit char g_animationManagerKeyRecord[kAnimationManagerKeySize] = {};

// The node of the class with the name; null for none.
void* AnimationManager_nodeOf(EdClassInfo* c, const char* nodeName) {
    // An empty name counts as no node and is not looked up.
    return c && nodeName && nodeName[0] ? c->FindObjectByName(nodeName, nullptr) : nullptr;
}

// The node's name property ("" when it has none), within the buffer's 128
// characters.
const char* AnimationManager_nodeName(EdClassInfo* c, void* node,
                                      char (&buffer)[kKeyframeNameSize]) {
    char text[kEdObjectNameSize] = {};
    if (!c || !node ||
        !c->GetPropertyByRole(node, kEdRoleName, kEdTypeString, text, int32_t(sizeof text)))
        text[0] = '\0';
    QoStrNCpy(buffer, text, kKeyframeNameSize);
    return buffer;
}

// The instance's header must be set already, since it is handed back to Play. Clearing the
// detached flag makes the instance go when its node is deleted.
void AnimationManager_bind(AnimationInstance* i, void* node) {
    i->sceneNode = node;
    i->detached = 0;
    i->Play(i->animation, node);
}

}  // namespace

// Handles two events and returns 1 for whatever it is given. On entering a level the nodes are
// looked up again by class and stored name; an instance whose node is not found keeps its present
// binding.
int AnimationManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    if (eventId == kFrameworkEventEnterLevel) {
        for (AnimationInstance* i = instances.Head(); i; i = i->Next())
            if (void* node = AnimationManager_nodeOf(i->classRecord, i->objectName))
                AnimationManager_bind(i, node);
        return 1;
    }
    if (eventId != 0x8003 || !data)
        return 1;
    const auto* record = static_cast<ObjectDeletedEvent*>(data);
    if ((record->flags & 0x10u) || !record->object)
        return 1;
    // Each deletion may change the list: start again after it.
    for (bool again = true; again;) {
        again = false;
        // Stops at the first match, as the instance is gone after DestroyObject and its link
        // cannot be followed. Three matching instances take four passes, the last finding none.
        // Detached instances are skipped.
        for (AnimationInstance* i = instances.Head(); i; i = i->Next())
            if (i->sceneNode == record->object && i->detached == 0) {
                DestroyObject(i);
                again = true;
                break;
            }
    }
    return 1;
}

void* AnimationManager::CreateObject(void* key, int32_t onlyValidate, uint32_t, void*,
                                     ObjectCreateArgs*) {
    if (!key)
        return nullptr;
    // Validation accepts any key that is not null; the names in it are not examined.
    if (onlyValidate)
        return key;
    const char* bytes = static_cast<const char*>(key);
    char objectName[kKeyframeNameSize];
    char className[kKeyframeNameSize];
    QoStrNCpy(objectName, bytes, kKeyframeNameSize);
    QoStrNCpy(className, bytes + kKeyframeNameSize, kKeyframeNameSize);
    EdClassRegistry& registry = g_edClassRegistry;
    EdClassInfo* c = registry.FindClass(registry.ResolveAlias(className));
    if (!c)
        return nullptr;
    // A missing node is no failure. The object is made unbound and keeps the name, so entering a
    // level can bind it later. An unknown class, by contrast, makes nothing.
    void* node = AnimationManager_nodeOf(c, objectName);
    // The lookup compares without case: the header takes the node's own name.
    char nodeName[kKeyframeNameSize];
    KeyframeListHeader* header =
        node ? new KeyframeListHeader(c, AnimationManager_nodeName(c, node, nodeName))
             : new KeyframeListHeader(c);
    if (!header)
        return nullptr;
    AnimationInstance* object = new AnimationInstance();
    if (!object) {
        // The header is in no list yet, so it has to be freed here.
        delete header;
        return nullptr;
    }
    header->currentTime = 0.0f;
    object->animation = header;
    object->classRecord = c;
    QoStrNCpy(object->objectName, objectName, kKeyframeNameSize);
    // Comes after the header is stored in the object, because binding passes that header on to
    // Play.
    if (node)
        AnimationManager_bind(object, node);
    instances.InsertAfter(object, instances.Tail());
    animations.InsertAfter(header, animations.Tail());
    return object;
}

// Writes the node's present name, so a rename is followed; an unbound object gets an empty name.
// Clearing the record first leaves no old bytes behind the names. Returns the record size, or 0
// when the destination is too small.
int32_t AnimationManager::WriteObjectKey(void* object, void* destination, int32_t destinationSize) {
    if (!object || !destination || destinationSize < kAnimationManagerKeySize)
        return 0;
    const auto* i = static_cast<const AnimationInstance*>(object);
    char* out = static_cast<char*>(destination);
    std::memset(out, 0, kAnimationManagerKeySize);
    char nodeName[kKeyframeNameSize];
    QoStrNCpy(out,
              i->sceneNode ? AnimationManager_nodeName(i->classRecord, i->sceneNode, nodeName) : "",
              kKeyframeNameSize);
    QoStrNCpy(out + kKeyframeNameSize, i->classRecord ? i->classRecord->name : "",
              kKeyframeNameSize);
    return kAnimationManagerKeySize;
}

// Only the low byte of the key counts, so 0x101 matches 1. Instances are freed directly, without
// the deletion events DestroyObject sends, and the next link is read before each delete.
void AnimationManager::OnSceneRemoved(int32_t key) {
    for (AnimationInstance* i = instances.Head(); i;) {
        AnimationInstance* next = i->Next();
        if (i->ledFile == uint8_t(key)) {
            instances.Remove(i);
            delete i;
        }
        i = next;
    }
    // A header may carry the number while an instance playing it does not. Such an instance
    // survives without a header, and Update then skips it. The qualified Next picks the header's
    // own link, as the header is also a list.
    for (KeyframeListHeader* h = animations.Head(); h;) {
        KeyframeListHeader* next = h->CSListLink<KeyframeListHeader>::Next();
        if (h->ledFile == uint8_t(key)) {
            animations.Remove(h);
            for (AnimationInstance* i = instances.Head(); i; i = i->Next())
                if (i->animation == h)
                    i->animation = nullptr;  // no object keeps a freed header
            delete h;
        }
        h = next;
    }
}

int32_t AnimationManager::DestroyObject(AnimationInstance* object) {
    if (!object)
        return 1;
    // Listeners are told while the object still exists. The global flag is raised only around the
    // deletion itself, and must be lowered again after it.
    FrameworkSendObjectDeleted(object, classInfo, nullptr, 0, 0, nullptr);
    g_resourceDeletingObject = 1;
    DeleteObject(object, 0, nullptr, nullptr);
    g_resourceDeletingObject = 0;
    return 1;
}

int32_t AnimationManager::CountObjects(void*) { return instances.GetCount(); }

// A null previous object starts the walk. Take the next object before deleting the present one,
// whose link goes with it.
void* AnimationManager::NextObject(void* previous, void*) {
    return previous ? static_cast<AnimationInstance*>(previous)->Next() : instances.Head();
}

int32_t AnimationManager::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    AnimationInstance* instance = static_cast<AnimationInstance*>(object);
    // An object outside the list is refused with 0, and no event is sent.
    if (!instance || !instances.Contains(instance))
        return 0;
    // The instance must leave the list before the header is tested, or the search for users would
    // find this one and keep the header. The event goes out last, when both lists are settled.
    instances.Remove(instance);
    KeyframeListHeader* header = instance->animation;
    delete instance;
    if (header)
        DeleteHeaderIfUnused(header);  // kept while another instance plays it
    FrameworkEventData changed = {0, 0xFFFFFFFFu, 0, 0};
    FrameworkSendEvent(0x800B, &changed);
    return 1;
}

// The comparison is exact, including case, and the first of several equal names is returned.
KeyframeListHeader* AnimationManager::FindAnimation(const char* animationName) const {
    for (KeyframeListHeader* a = animations.Head(); a;
         a = a->CSListLink<KeyframeListHeader>::Next())
        if (animationName && std::strcmp(a->name, animationName) == 0)
            return a;
    return nullptr;
}

// Reads a count of animations with their chunks, then a count of instances with theirs. The
// animations come first because the instances refer to them by name. A stream later than version
// 14 is left unread here.
void AnimationManager::LoadAnimations(EdStream* stream) {
    if (!stream || !stream->IsReading() || stream->failed ||
        stream->version > kAnimationManagerLastVersion)
        return;
    int32_t count = 0;
    stream->Transfer(&count, 4, 1);
    // The count comes from the stream, so it is checked before the loop relies on it. A refused
    // count ends the whole load, instances included.
    if (stream->failed ||
        !EdObjectFile_CountFits(stream, count, kAnimationManagerChunkMin, "animation"))
        return;
    for (int32_t i = 0; i < count && !stream->failed; ++i) {
        if (!stream->BeginChunk("Animation"))
            return;
        KeyframeListHeader* header = new KeyframeListHeader();
        if (header) {
            header->value = g_animationLoaderWord;
            header->Serialise(stream);
            animations.InsertAfter(header, nullptr);
        } else {
            QO_WARNING("animations: no memory for an animation");
        }
        // The chunk is closed even when no header could be made, so the next one starts at the
        // right place.
        stream->EndChunk();
    }
    stream->Transfer(&count, 4, 1);
    if (stream->failed ||
        !EdObjectFile_CountFits(stream, count, kAnimationManagerChunkMin, "instance"))
        return;
    EdClassRegistry& registry = g_edClassRegistry;
    for (int32_t i = 0; i < count && !stream->failed; ++i) {
        if (!stream->BeginChunk("AnimationInstance"))
            return;
        AnimationInstance* instance = new AnimationInstance();
        if (!instance) {
            QO_WARNING("animations: no memory for an animation instance");
            stream->EndChunk();
            continue;
        }
        // Comes before the transfers because it would wipe the playing flag and direction read
        // below.
        instance->Reset();
        instance->value = stream->loaderValue;
        float time = 0.0f;
        char animationName[kKeyframeNameSize];
        char targetName[kKeyframeNameSize];
        char className[kKeyframeNameSize];
        stream->Transfer(&time, 4, 1);
        stream->Transfer(&instance->playing, 4, 1);
        stream->Transfer(&instance->forward, 4, 1);
        stream->SerialiseStringBuf(animationName, kKeyframeNameSize);
        stream->SerialiseStringBuf(targetName, kKeyframeNameSize);
        stream->SerialiseStringBuf(className, kKeyframeNameSize);
        // Closing the chunk before the names are resolved lets a dropped instance be skipped
        // without upsetting the next one.
        stream->EndChunk();
        KeyframeListHeader* header = stream->failed ? nullptr : FindAnimation(animationName);
        EdClassInfo* c = header ? registry.FindClass(registry.ResolveAlias(className)) : nullptr;
        void* target = c ? c->FindObjectByName(targetName, nullptr) : nullptr;
        // An instance whose header, class or target cannot be found is dropped, unlike one made by
        // CreateObject, which may wait unbound. The header stays loaded.
        if (!target) {
            delete instance;
            continue;
        }
        // Play comes first: SetValue copies to the header, SetTime needs the header's length to
        // turn the time into a fraction, and Bind reads its lists and events.
        instance->Play(header, target);
        instance->classRecord = c;  // found again by node like the editor's objects
        instance->sceneNode = target;
        QoStrNCpy(instance->objectName, targetName, kKeyframeNameSize);
        instance->SetValue(instance->value);
        instance->SetTime(time);
        instance->Bind();
        instances.InsertAfter(instance, nullptr);
    }
}

namespace {

// The search begins after the given instance, so passing each result back in walks through all the
// matches; null begins at the head.
AnimationInstance* AnimationManager_after(const CSListHeader<AnimationInstance>& list,
                                          AnimationInstance* start) {
    return start ? start->Next() : list.Head();
}

bool AnimationManager_isOfNode(const AnimationInstance* i, const AnimationNodeKey& key) {
    return i->classRecord == key.classRecord && i->sceneNode == key.sceneNode;
}

}  // namespace

AnimationInstance* AnimationManager::FindObjectByHeader(const KeyframeListHeader* header,
                                                        AnimationInstance* start) const {
    for (AnimationInstance* i = AnimationManager_after(instances, start); i; i = i->Next())
        if (i->animation == header)
            return i;
    return nullptr;
}

AnimationInstance* AnimationManager::FindObjectByNode(const AnimationNodeKey& key,
                                                      AnimationInstance* start) const {
    for (AnimationInstance* i = AnimationManager_after(instances, start); i; i = i->Next())
        if (AnimationManager_isOfNode(i, key))
            return i;
    return nullptr;
}

AnimationInstance* AnimationManager::FindObjectByNodeAndHeader(
    const AnimationNodeKey& key, const KeyframeListHeader* header) const {
    for (AnimationInstance* i = instances.Head(); i; i = i->Next())
        if (AnimationManager_isOfNode(i, key) && i->animation == header)
            return i;
    return nullptr;
}

// Matches through the header's lists, so instances sharing a header are found one after another.
AnimationInstance* AnimationManager::FindObjectByProperty(const EdRef* property,
                                                          AnimationInstance* start) const {
    if (!property)
        return nullptr;
    for (AnimationInstance* i = AnimationManager_after(instances, start); i; i = i->Next())
        if (i->animation && i->animation->FindList(nullptr, -1, property))
            return i;
    return nullptr;
}

int32_t AnimationManager::CountObjectsUsingHeader(const KeyframeListHeader* header,
                                                  EdClassInfo* const* classSlot) const {
    int32_t n = 0;
    for (AnimationInstance* i = instances.Head(); i; i = i->Next())
        if (i->animation == header && (!classSlot || &i->classRecord == classSlot))
            ++n;
    return n;
}

// Counts only instances of the same node, in list order. With A and C on one node and B on
// another, the list A, B, C gives C index 1. An object not among them gives -1.
int32_t AnimationManager::IndexOfObjectForNode(const AnimationNodeKey& key,
                                               const AnimationInstance* object) const {
    int32_t index = 0;
    for (AnimationInstance* i = instances.Head(); i; i = i->Next()) {
        if (!AnimationManager_isOfNode(i, key))
            continue;
        if (i == object)
            return index;
        ++index;
    }
    return -1;
}

// Returns 1 when freed, -1 for a header that is null or not in the list, and -3 while an instance
// still plays it.
int32_t AnimationManager::DeleteHeaderIfUnused(KeyframeListHeader* header) {
    if (!header || !animations.Contains(header))
        return -1;
    if (FindObjectByHeader(header, nullptr))
        return -3;
    animations.Remove(header);
    delete header;
    return 1;
}

// The group name belongs to the header, so every instance of a matching header is switched. The
// result tells whether a match was found, not whether anything changed.
bool AnimationManager::SetAnimationPlaying(const char* groupName, int32_t on, uint8_t value) {
    if (!groupName)
        return false;
    bool any = false;
    for (AnimationInstance* i = instances.Head(); i; i = i->Next()) {
        if (!i->animation || QoStrCmp(i->animation->GroupName(), groupName) != 0)
            continue;
        any = true;
        // Only the low byte counts, so 256 means off. Switching on goes through SetPlaying, which
        // also stores the start frame and clears the event marks.
        i->playing = on & 0xFF;
        if (on & 0xFF)
            i->SetPlaying(on & 0xFF);
        i->synchronised = value;
    }
    return any;
}

// ---------------------------------------------------------------------------
// Streaming, properties and the class

void AnimationInstance::Serialise(EdStream* stream) {
    if (!stream || stream->failed)
        return;
    // One body both writes and reads, so the order of the transfers is the format. When reading,
    // the time waits in this local until the header, and with it the length, is known.
    float time = GetTime();
    stream->Transfer(&time, 4, 1);
    stream->Transfer(&playing, 4, 1);
    stream->Transfer(&forward, 4, 1);
    // Streams before version 15 have no override, and reading one leaves the present value.
    if (stream->version >= 15)
        stream->Transfer(&fpsOverride, 4, 1);
    char headerName[kKeyframeNameSize] = {};
    char nodeName[kKeyframeNameSize] = {};
    char className[kKeyframeNameSize] = {};
    if (!stream->IsReading()) {
        QoStrNCpy(headerName, animation ? animation->name : "", kKeyframeNameSize);
        AnimationManager_nodeName(classRecord, sceneNode, nodeName);
        QoStrNCpy(className, classRecord && classRecord->name ? classRecord->name : "",
                  kKeyframeNameSize);
    }
    stream->SerialiseStringBuf(headerName, kKeyframeNameSize);
    stream->SerialiseStringBuf(nodeName, kKeyframeNameSize);
    stream->SerialiseStringBuf(className, kKeyframeNameSize);
    if (!stream->IsReading() || stream->failed)
        return;
    // The text came from the stream, so each buffer is ended by hand before it is used as a
    // string.
    headerName[kKeyframeNameSize - 1] = nodeName[kKeyframeNameSize - 1] =
        className[kKeyframeNameSize - 1] = '\0';
    // The headers must be loaded before the objects. If the name is unknown, the flags and rate
    // already read stay, but the object is not bound.
    KeyframeListHeader* header =
        g_animationManager ? g_animationManager->FindHeader(headerName) : nullptr;
    if (!header) {
        QO_WARNING("animations: no animation \"%s\" for an animation object", headerName);
        return;
    }
    animation = header;
    SetTime(time);
    EdClassRegistry& registry = g_edClassRegistry;
    classRecord = registry.FindClass(registry.ResolveAlias(className));
    QoStrNCpy(objectName, nodeName, kKeyframeNameSize);
    // Without a node the object stays unbound, and its class and stored name let OnEvent try again
    // on entering a level.
    if (void* node = AnimationManager_nodeOf(classRecord, nodeName))
        AnimationManager_bind(this, node);
}

namespace {

int32_t AnimationManager_getBytes(const void* field, int32_t size, void* destination,
                                  int32_t destinationSize) {
    if (!destination || destinationSize < size)
        return 0;
    std::memcpy(destination, field, size_t(size));
    return size;
}

// Returns the length with its terminator, so "door" gives 5. At most 250 bytes are written, or
// fewer if the destination is smaller.
int32_t AnimationManager_getString(const char* text, void* destination, int32_t destinationSize) {
    if (!destination || destinationSize <= 0)
        return 0;
    const int32_t capacity = destinationSize < 250 ? destinationSize : 250;
    QoStrNCpy(static_cast<char*>(destination), text, capacity);
    return int32_t(std::strlen(static_cast<char*>(destination))) + 1;
}

// Copies a string value within the header's 128 characters.
int32_t AnimationManager_setString(char* field, const void* source, int32_t sourceSize) {
    if (!source || sourceSize <= 0)
        return 0;
    char text[kKeyframeNameSize] = {};
    const int32_t n = sourceSize < kKeyframeNameSize ? sourceSize : kKeyframeNameSize;
    std::memcpy(text, source, size_t(n));
    text[kKeyframeNameSize - 1] = '\0';
    QoStrNCpy(field, text, kKeyframeNameSize);
    return n;
}

}  // namespace

// The field offset holds a property id set in RegisterClasses, not a place in the object. Values
// kept by the header give 0 bytes when there is none; the rate falls back to the instance's own
// override.
int32_t EdRefAnimationObject::GetValue(void* object, int32_t, void* destination,
                                       int32_t destinationSize) {
    auto* o = static_cast<AnimationInstance*>(object);
    if (!o)
        return 0;
    KeyframeListHeader* h = o->animation;
    switch (uint32_t(fieldOffset)) {
        case kAnimationRefName:
            return h ? AnimationManager_getString(h->name, destination, destinationSize) : 0;
        case kAnimationRefFps: {
            const float fps = o->EffectiveFps();
            return AnimationManager_getBytes(&fps, 4, destination, destinationSize);
        }
        case kAnimationRefPlayMode:
            return h ? AnimationManager_getBytes(&h->playMode, 4, destination, destinationSize) : 0;
        case kAnimationRefGroupName:
            return h ? AnimationManager_getString(h->GroupName(), destination, destinationSize) : 0;
        case kAnimationRefEndFrame:
            return h ? AnimationManager_getBytes(&h->length, 4, destination, destinationSize) : 0;
        case kAnimationRefLedFile:
            return AnimationManager_getBytes(&o->ledFile, 1, destination, destinationSize);
        case kAnimationRefPlaybackOptions:
            return AnimationManager_getBytes(&o->playbackOption, 1, destination, destinationSize);
        default:
            return 0;
    }
}

int32_t EdRefAnimationObject::SetValue(void* object, int32_t, const void* source,
                                       int32_t sourceSize) {
    auto* o = static_cast<AnimationInstance*>(object);
    if (!o || !source)
        return 0;
    KeyframeListHeader* h = o->animation;
    const uint32_t id = uint32_t(fieldOffset);
    // Checked once here for the fixed-size values: one byte for the two char properties, four for
    // the others. Strings of any length are left to the string helper.
    const int32_t need = id == kAnimationRefLedFile || id == kAnimationRefPlaybackOptions ? 1 : 4;
    if (id != kAnimationRefName && id != kAnimationRefGroupName && sourceSize < need)
        return 0;
    switch (id) {
        case kAnimationRefName:
            return h ? AnimationManager_setString(h->name, source, sourceSize) : 0;
        case kAnimationRefFps:
            // The rate goes to the instance's override, and the header takes it at the next dirty
            // Update. Writing 0 removes the override.
            std::memcpy(&o->fpsOverride, source, 4);
            return 4;
        case kAnimationRefPlayMode:
            if (!h)
                return 0;
            // Play mode, like the names and length, is written to the header and so changes for
            // every instance sharing it.
            std::memcpy(&h->playMode, source, 4);
            return 4;
        case kAnimationRefGroupName:
            return h ? AnimationManager_setString(h->GroupName(), source, sourceSize) : 0;
        case kAnimationRefEndFrame:
            if (!h)
                return 0;
            std::memcpy(&h->length, source, 4);
            return 4;
        case kAnimationRefLedFile:
            o->SetLedFile(*static_cast<const uint8_t*>(source));
            return 1;
        case kAnimationRefPlaybackOptions:
            o->playbackOption = *static_cast<const uint8_t*>(source);
            // Option 1 starts playback at once; other values are stored without stopping it.
            if (o->playbackOption == 1)
                o->SetPlaying(1);
            return 1;
        default:
            return 0;
    }
}

EdClassInfo* AnimationManager::RegisterClasses() {
    EdClassRegistry& registry = g_edClassRegistry;
    EdClassInfo* params = registry.RegisterClass("Animation Params", nullptr, 0, nullptr, nullptr);
    EdClassInfo* c = registry.RegisterClass("Animation", this, 0, "anim", "Level Editor");
    if (!params || !c)
        return nullptr;
    params->AddRef(new EdRef("String", "Object name", 0, kKeyframeNameSize, 0));
    params->AddRef(new EdRef("String", "Class name", kKeyframeNameSize, kKeyframeNameSize, 0));
    c->paramsClass = params;
    // The static record is shared by all objects of the class, so it holds one key at a time.
    c->paramsRecord = g_animationManagerKeyRecord;
    c->paramsRecordSize = kAnimationManagerKeySize;
    struct Property {
        const char* type;
        const char* name;
        uint32_t id;
        int32_t count;
    };
    static constexpr Property kProperties[] = {
        {"String", "Name", kAnimationRefName, 250},
        {"Float", "FPS", kAnimationRefFps, 0},
        {"Int", "Play Mode", kAnimationRefPlayMode, 0},
        {"Int", "Position", kAnimationRefPosition, 0},
        {"String", "Group Name", kAnimationRefGroupName, 250},
        {"Float", "EndFrame", kAnimationRefEndFrame, 0},
        {"Char", "LEDFile", kAnimationRefLedFile, 0},
        {"Char", "Playback Options", kAnimationRefPlaybackOptions, 0},
    };
    // The id travels in the offset argument, where GetValue and SetValue read it back.
    for (const Property& p : kProperties)
        c->AddRef(new EdRefAnimationObject(p.type, p.name, int32_t(p.id), p.count, 0));
    // The two classes are attached only if they are registered already, so they should be
    // registered before this runs.
    if (EdClassInfo* lists = registry.FindClass("KeyframeList"))
        c->AddObject(lists, "Keyframe Lists");
    if (EdClassInfo* events = registry.FindClass("KeyframeEvent"))
        c->AddObject(events, "Keyframe Events");
    // Joins the framework's event listeners, through which OnEvent hears of levels and deleted
    // nodes; without a framework this is skipped.
    if (g_gameFramework)
        g_gameFramework->AddEventListener(this);
    return c;
}
