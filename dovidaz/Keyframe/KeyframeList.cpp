/*
 * Turns an animation time into values on an object: each list holds keyframes in time order,
 * blends the two on either side of the asked time and writes the result to its target. The header
 * maps its current time through the play mode and hands the same mapped time to its lists. Matrix
 * and colour lists own a nested header of component lists whose targets are floats inside the
 * parent list, so the components run first and the parent then rebuilds and writes the whole
 * value. One routine serves both reading and writing of a stream, so the order of its Transfer
 * calls is the file layout. A separate relink pass keeps original values in a flat buffer and
 * never touches the stream.
 */
#include "dovidaz/Keyframe/KeyframeList.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdObjectFile.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/EdType.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit MemoryManager* g_keyframeMemory = nullptr;

namespace {

constexpr float kKeyframeListDegreesPerUnit = kKeyframeDegreesPerUnit;
// Stream sizes of single items, used to refuse an impossible count before anything is allocated:
// 30 bytes left cannot hold three 12-byte keyframes.
constexpr int64_t kKeyframeListKeyBytes = 12;        // time, value, transition
constexpr int64_t kKeyframeListVectorKeyBytes = 24;  // time, four floats, transition
constexpr int64_t kKeyframeListChunkMin = 9;
constexpr int64_t kKeyframeListEventBytes = 8;

// Truncation toward zero, clamped to the int32 range (NaN gives 0).
int32_t KeyframeList_truncate(float v) {
    // NaN needs its own test: it fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(v))
        return 0;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    // The bound is 2^31 itself because INT32_MAX has no exact float. The largest float below it,
    // 2147483520, still fits the cast.
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(v);
}

// Degrees to the nearest 16-bit angle unit count (a plain int, so whole
// turns stay whole).
int KeyframeList_units(float degrees) {
    return int(std::lround(double(degrees) * double(kKeyframeUnitsPerDegree)));
}

// True for kinds whose keyframes hold one float that stands for the whole value. The other three
// read their original through their own Capture.
bool KeyframeList_isScalar(const KeyframeList* list) {
    return list->kind != kKeyframeKindMatrix && list->kind != kKeyframeKindColour &&
           list->kind != kKeyframeKindVector;
}

// The keyframe count, then per keyframe its time, its value (the four
// vector floats for vector lists) and its transition. A count that cannot
// fit what is left of the chunk ends the read.
void KeyframeList_transferKeys(KeyframeList* list, EdStream* stream) {
    const bool vector = list->kind == kKeyframeKindVector;
    int32_t count = list->keyframes.GetCount();
    stream->Transfer(&count, 4, 1);
    const bool reading = stream->IsReading();
    if (reading && (stream->failed ||
                    !EdObjectFile_CountFits(
                        stream, count, vector ? kKeyframeListVectorKeyBytes : kKeyframeListKeyBytes,
                        "keyframe")))
        return;
    Keyframe* k = reading ? nullptr : list->keyframes.Head();
    for (int32_t i = 0; i < count && !stream->failed; ++i) {
        // The allocation runs only when reading; when writing, k already stands on the keyframe to
        // write.
        if (reading && !(k = KeyframeList_CreateKeyframe(list->kind, list, 0.0f, 0.0f, 0))) {
            QO_WARNING("keyframes: no memory for a keyframe; the list is cut short");
            return;
        }
        stream->Transfer(&k->time, 4, 1);
        if (vector)
            stream->Transfer(static_cast<KeyframeVector*>(k)->vector, 4, 4);
        else
            stream->Transfer(&k->value, 4, 1);
        stream->Transfer(&k->userWord, 4, 1);
        // Control values are not in the stream, so a read keyframe gets both set to its own value.
        // A curve between two such keyframes eases out of one and into the other.
        if (reading) {
            if (!vector)
                k->inControl = k->outControl = k->value;
            // Appended in stream order, with no sorting. FindBefore stops at the first keyframe
            // that is not earlier, so the stream has to hold them in time order.
            list->keyframes.InsertAfter(k, nullptr);
        } else {
            k = k->Next();
        }
    }
}

}  // namespace

// Not the inverse of KeyframeList_TypeToKind: the component kinds, the colour kind and unknown
// kinds all give float here. Apply uses the result to decide how many bytes it writes and which
// conversion it needs.
int32_t KeyframeList_KindToType(int32_t kind) {
    switch (kind) {
        case kKeyframeKindMatrix:
            return kEdTypeMtx;
        case kKeyframeKindInt:
            return kEdTypeInt;
        case kKeyframeKindChar:
            return kEdTypeChar;
        case kKeyframeKindShort:
            return kEdTypeShort;
        case kKeyframeKindVector:
            return kEdTypeVec4;
        default:
            return kEdTypeFloat;
    }
}

// Returns -1 for a type with no kind. Vec4 is among them, although vector lists report that type.
int32_t KeyframeList_TypeToKind(int32_t type) {
    switch (type) {
        case kEdTypeChar:
            return kKeyframeKindChar;
        case kEdTypeShort:
            return kKeyframeKindShort;
        case kEdTypeInt:
            return kKeyframeKindInt;
        case kEdTypeFloat:
            return kKeyframeKindFloat;
        case kEdTypeColour3:
            return kKeyframeKindColour;
        case kEdTypeMtx:
            return kKeyframeKindMatrix;
        default:
            return -1;
    }
}

// Returns a keyframe that belongs to no chain yet; the caller links it in. For the vector kind the
// value argument is ignored and the caller fills in the four floats. Other kinds start with both
// controls equal to the value.
Keyframe* KeyframeList_CreateKeyframe(int32_t kind, KeyframeList* list, float time, float value,
                                      int32_t userWord) {
    Keyframe* made = nullptr;
    if (kind == kKeyframeKindVector) {
        made = new KeyframeVector();
    } else if ((made = new Keyframe())) {
        made->inControl = value;
        made->outControl = value;
        made->value = value;
    }
    if (!made)
        return nullptr;
    made->time = time;
    made->userWord = userWord;
    made->list = list;
    // This byte carries the LED file number: the list factory stores its ledFile argument in the
    // field of the same name. A keyframe without a list gets 255.
    made->interpolation = list ? list->interpolation : 255;
    return made;
}

// Picks the class that matches the kind. An unknown kind still gives a float list, which keeps the
// number it was given.
KeyframeList* KeyframeList_Create(int32_t kind) {
    switch (kind) {
        case kKeyframeKindMatrix:
            return new KeyframeListMatrix();
        case kKeyframeKindColour:
            return new KeyframeListColour();
        case kKeyframeKindVector:
            return new KeyframeListRotation(kind);
        case kKeyframeKindInt:
        case kKeyframeKindChar:
        case kKeyframeKindShort:
            return new KeyframeListInt(kind);
        default:
            return new KeyframeListFloat(kind);
    }
}

// Works in two ways. With a source it clones that list, and of the other arguments only ledFile
// counts. Without one it builds an empty list from kind, address and property. The caller owns the
// result and has to link it into a header.
KeyframeList* KeyframeList_Create(int32_t kind, uint8_t ledFile, void* address, EdRef* property,
                                  EdClassInfo* classInfo, const KeyframeList* source) {
    KeyframeList* made = nullptr;
    if (source) {
        made = KeyframeList_Create(source->kind);
        if (!made)
            return nullptr;
        // Property and target are shared with the source, so the copy drives the same object until
        // it is given another target.
        made->property = source->property;
        made->target = source->target;
        made->absolute = source->absolute;
        made->parent = source->parent;
        made->interpolation = ledFile;
        for (const Keyframe* k = source->keyframes.Head(); k; k = k->Next()) {
            Keyframe* copy =
                KeyframeList_CreateKeyframe(made->kind, made, k->time, k->value, k->userWord);
            if (!copy) {
                QO_WARNING("keyframes: no memory for a copied keyframe; the copy is cut short");
                break;
            }
            // Creation set both controls to the value, so the source's own controls are put back
            // to keep the shape of its curves.
            copy->inControl = k->inControl;
            copy->outControl = k->outControl;
            if (made->kind == kKeyframeKindVector)
                std::memcpy(static_cast<KeyframeVector*>(copy)->vector,
                            static_cast<const KeyframeVector*>(k)->vector, 16);
            made->keyframes.InsertAfter(copy, nullptr);
        }
        // The base rotation is read afresh from the target and not copied from the source.
        if (made->kind == kKeyframeKindVector && made->target)
            made->Capture();
        else if (made->isSubParent) {
            auto* sub = static_cast<KeyframeListSubParent*>(made);
            const auto* from = static_cast<const KeyframeListSubParent*>(source);
            sub->components->classInfo = from->components->classInfo;
            sub->components->ledFile = ledFile;
            // Component lists are cloned by the same function, one level down. When memory runs
            // out, the copy keeps the components made so far.
            for (const KeyframeList* l = from->components->Head(); l; l = l->Next()) {
                KeyframeList* part =
                    KeyframeList_Create(l->kind, ledFile, nullptr, nullptr, nullptr, l);
                if (!part)
                    break;
                // The clone brought along the source's parent pointer, which has to name the new
                // list instead.
                part->parent = sub;
                sub->components->InsertAfter(part, nullptr);
            }
            if (made->target) {
                // The cloned components arrived with targets inside the source list; this call
                // moves them to the floats of the new one.
                sub->SetTarget(made->target);  // a matrix captures; the components are pointed
                if (made->kind == kKeyframeKindColour)
                    sub->Capture();
            }
        }
        return made;
    }
    const bool compound = kind == kKeyframeKindMatrix || kind == kKeyframeKindColour;
    // Capture and Rebuild of the compound kinds work only through a property, so a compound list
    // without one is refused.
    if (compound && !property)
        return nullptr;
    made = KeyframeList_Create(kind);
    if (!made)
        return nullptr;
    made->interpolation = ledFile;
    if (compound) {
        auto* sub = static_cast<KeyframeListSubParent*>(made);
        sub->property = property;
        sub->components->classInfo = classInfo;
        sub->components->ledFile = ledFile;
        sub->target = address;
        // With the property and target in place, this reads the object's present value into the
        // parts, so parts without keyframes keep it when the whole is rebuilt.
        sub->CaptureOriginal();
    } else if (made->kind == kKeyframeKindVector) {
        // With a property the address is not taken, since Evaluate copies four floats straight to
        // the target without asking the property.
        if (property)
            made->property = property;  // its target comes later
        else if ((made->target = address))
            made->Capture();
    } else {
        made->property = property;
        made->target = address;
        if (property)
            made->CaptureOriginal();
    }
    return made;
}

// ---------------------------------------------------------------------------
// KeyframeList

KeyframeList::~KeyframeList() { keyframes.DeleteAll(); }

float KeyframeList::Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The integer kinds drop the fraction toward zero: from 0 to 10 at t = 0.37 gives 3, and from 0 to
// -10 gives -3.
float KeyframeListInt::Lerp(float a, float b, float t) { return std::trunc(a + (b - a) * t); }

// Cubic curve over the value alone; t stays linear in time, so the controls bend the value and
// never the timing. With controls equal to their ends, from 2 to 10 at t = 0.25 it gives 3.25,
// where Lerp gives 4.
float KeyframeList::Bezier(float p0, float c0, float p1, float c1, float t) {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * t * u * u * c0 + 3.0f * t * t * u * c1 + t * t * t * p1;
}

void KeyframeList::SetTarget(void* address) { target = address; }

// Puts the keyframe before the first later one, so among equal times the newest comes last. This
// order is what FindBefore and Evaluate rely on.
void KeyframeList::InsertInOrder(Keyframe* keyframe) {
    Keyframe* later = keyframes.Head();
    while (later && !(later->time > keyframe->time))
        later = later->Next();
    if (later)
        keyframes.InsertBefore(keyframe, later);
    else
        keyframes.InsertAfter(keyframe, nullptr);
}

// Strictly before: with keyframes at 0, 10 and 20, time 10 gives the one at 0. Evaluate then
// reaches the keyframe at 10 as the end of a span, with t = 1. Null when the list is empty or
// nothing is earlier.
Keyframe* KeyframeList::FindBefore(float time) const {
    Keyframe* before = nullptr;
    for (Keyframe* k = keyframes.Head(); k && k->time < time; k = k->Next())
        before = k;
    return before;
}

// Scans the whole list without stopping early, so the last match in list order wins, also among
// equal times.
Keyframe* KeyframeList::FindAtOrBefore(float time) const {
    Keyframe* found = nullptr;
    for (Keyframe* k = keyframes.Head(); k; k = k->Next())
        if (!(k->time > time))
            found = k;
    return found;
}

// Compares floats for exact equality, so callers have to pass the stored time itself and not a
// recomputed one.
Keyframe* KeyframeList::FindExact(float time) const {
    for (Keyframe* k = keyframes.Head(); k; k = k->Next())
        if (k->time == time)
            return k;
    return nullptr;
}

// Frees the first keyframe at that time, so a pointer still held to it is dead afterwards.
int32_t KeyframeList::RemoveAt(float time) {
    Keyframe* k = FindExact(time);
    if (!k)
        return 0;
    keyframes.Remove(k);
    delete k;
    return 1;
}

// Takes the value as it should appear on the object. A relative list stores the difference from
// its first keyframe, which Apply adds back: with a first value of 5, adding 8 stores 3, and 3 + 5
// is written. In an empty list the base is 0.
Keyframe* KeyframeList::AddKeyframe(float time, float value, int32_t transition) {
    if (!absolute)
        value -= GetOriginalValue();
    // A keyframe already at this time gets only the new value; its transition and controls stay.
    if (Keyframe* same = FindExact(time)) {
        same->value = value;
        return same;
    }
    Keyframe* made = KeyframeList_CreateKeyframe(kind, this, time, value, transition);
    if (made)
        InsertInOrder(made);
    return made;
}

// Unlike AddKeyframe, this also replaces the transition of a keyframe already at that time. Null
// for other kinds of list or without a vector.
Keyframe* KeyframeList::AddVectorKeyframe(float time, const float vector[4], int32_t transition) {
    if (kind != kKeyframeKindVector || !vector)
        return nullptr;
    float v[4] = {vector[0], vector[1], vector[2], vector[3]};
    if (!absolute) {
        const float* base = static_cast<KeyframeListRotation*>(this)->baseRotation;
        // Only the three angles are relative to the base; the fourth float is stored as given.
        for (int i = 0; i < 3; ++i)
            v[i] -= base[i];
    }
    Keyframe* k = FindExact(time);
    if (!k) {
        k = KeyframeList_CreateKeyframe(kind, this, time, 0.0f, transition);
        if (!k)
            return nullptr;
        InsertInOrder(k);
    }
    std::memcpy(static_cast<KeyframeVector*>(k)->vector, v, sizeof v);
    k->userWord = transition;
    return k;
}

// The original value has no field of its own: it is the first keyframe's value, so putting another
// keyframe in front changes it.
float KeyframeList::GetOriginalValue() const {
    return keyframes.Head() ? keyframes.Head()->value : 0.0f;
}

void KeyframeList::SetOriginalValue(float value) {
    if (Keyframe* first = keyframes.Head())
        first->value = value;
}

// Reads the target's present value into the first keyframe. Without a target or a keyframe a
// scalar list stays as it is.
void KeyframeList::CaptureOriginal() {
    if (!target)
        return;
    if (!KeyframeList_isScalar(this)) {
        Capture();
        return;
    }
    Keyframe* first = keyframes.Head();
    if (!first)
        return;
    const int32_t type = KeyframeList_KindToType(kind);
    float read = 0.0f;
    if (property) {
        // Fewer than four bytes back counts as a failed read and leaves the keyframe unchanged.
        if (property->GetValueAs(target, kEdTypeFloat, -1, &read, 4) < 4)
            return;
    } else if (type == kEdTypeInt) {
        // Without a property the target is the bare storage in the kind's own form. Integers
        // beyond 2^24 are rounded when made a float: 16777217 becomes 16777216.
        int32_t v;
        std::memcpy(&v, target, 4);
        read = float(v);
    } else if (type == kEdTypeChar) {
        read = float(*static_cast<const int8_t*>(target));
    } else if (type == kEdTypeShort) {
        int16_t v;
        std::memcpy(&v, target, 2);
        read = float(v);
    } else {
        std::memcpy(&read, target, 4);
    }
    first->value = read;
}

void KeyframeList::Evaluate(float time) {
    Keyframe* first = keyframes.Head();
    Keyframe* p = FindBefore(time);
    // Times before the first keyframe write nothing, so the object keeps what it has. The first
    // keyframe's exact time also lands here, because FindBefore is strict.
    if (!p) {
        if (first && time == first->time)
            Apply(first->value);
        return;
    }
    Keyframe* n = p->Next();
    if (!n) {
        Apply(p->value);
        return;
    }
    // The divisor cannot be zero: p is earlier than the asked time and n is not. So t is above 0
    // and at most 1, and it is exactly 1 at n's own time.
    const float t = (time - p->time) / (n->time - p->time);
    // The transition belongs to the keyframe being approached; the first keyframe's own is not
    // used here. Codes other than 0 and 1 hold the old value until n's time is reached.
    switch (n->userWord) {
        case 0:
            Apply(Lerp(p->value, n->value, t));
            break;
        case 1:
            Apply(Bezier(p->value, p->outControl, n->value, n->inControl, t));
            break;
        default:
            Apply(t == 1.0f ? n->value : p->value);
            break;
    }
}

void KeyframeList::Apply(float value) {
    if (!target)
        return;
    // A relative list stores offsets from the first keyframe, so that keyframe's value is added
    // back before the write.
    if (!absolute)
        value += keyframes.Head() ? keyframes.Head()->value : 0.0f;
    // The value in the kind's own form.
    alignas(8) uint8_t held[8] = {};
    const int32_t heldSize = EdPropertyKind_Size(KeyframeList_KindToType(kind));
    // The clamp covers the int32 range only. The char and short kinds then keep the low bits, so
    // 300 becomes 44 in a char.
    const int32_t whole = KeyframeList_truncate(value);
    switch (kind) {
        case kKeyframeKindInt:
            std::memcpy(held, &whole, 4);
            break;
        case kKeyframeKindChar:
            held[0] = uint8_t(whole);
            break;
        case kKeyframeKindShort: {
            const int16_t narrow = int16_t(whole);
            std::memcpy(held, &narrow, 2);
            break;
        }
        default:
            std::memcpy(held, &value, 4);
            break;
    }
    // Without a property the target is the value's own memory, and exactly the kind's size is
    // written there.
    if (!property) {
        std::memcpy(target, held, size_t(heldSize));
        return;
    }
    const int32_t heldType = KeyframeList_KindToType(kind);
    if (property->typeIndex == heldType && !property->IsClassTyped()) {
        property->SetValue(target, heldType, held, heldSize);
        return;
    }
    // Through the property's own type.
    const EdType* type = g_edClassRegistry.TypeAt(heldType);
    // If the registry has no conversion, or it fails, the object is left untouched.
    alignas(16) uint8_t converted[16] = {};
    if (type && type->convert && !property->IsClassTyped() &&
        type->convert(property->typeIndex, converted, int32_t(sizeof converted), held, heldSize))
        property->SetValue(target, property->typeIndex, converted, int32_t(sizeof converted));
}

void KeyframeList::Serialise(EdStream* stream, KeyframeRelink* relink) {
    Keyframe* first = keyframes.Head();
    if (relink) {
        // The first keyframe's value: counted, stored, or stepped over.
        if (relink->mode == 0)
            relink->byteCount += 4;
        else if (relink->mode == 1 && relink->position && first)
            std::memcpy(relink->position, &first->value, 4);
        // The position moves on for an empty list too, so later lists keep their slots: three
        // scalar lists use offsets 0, 4 and 8. Mode 2 skips the slot without loading it.
        if (relink->mode != 0 && relink->position)
            relink->position += 4;
        return;
    }
    if (!stream || stream->failed)
        return;
    // On reading, this float is taken from the stream and dropped; the first keyframe read below
    // brings its own value.
    float rest = first ? first->value : 0.0f;
    stream->Transfer(&rest, 4, 1);
    // Streams of version 10 and older lack the flag, so the list keeps the one it was made with.
    if (stream->version > 10)
        stream->Transfer(&absolute, 4, 1);
    KeyframeList_transferKeys(this, stream);
}

// ---------------------------------------------------------------------------
// Compound kinds

void KeyframeRelink::Transfer(float* value) {
    // Mode 0 only counts bytes, mode 1 stores and mode 2 loads. The counting pass gives the size
    // the other two walk through, so all three have to visit the same lists in the same order.
    if (mode == 0) {
        byteCount += 4;
        return;
    }
    if (!position || !value)
        return;
    if (mode == 1)
        std::memcpy(position, value, 4);
    else if (mode == 2)
        std::memcpy(value, position, 4);
    else
        return;
    position += 4;
}

void KeyframeRelink::BeginStore() {
    mode = 1;
    position = start;
}

void KeyframeRelink::BeginLoad() {
    mode = 2;
    position = start;
}

// The relink pass uses 12 bytes here and, unlike the scalar lists, does restore them in mode 2.
// The stream form is the four base floats and then the keyframes; the absolute flag is not part of
// it.
void KeyframeListRotation::Serialise(EdStream* stream, KeyframeRelink* relink) {
    if (relink) {
        for (int i = 0; i < 3; ++i)
            relink->Transfer(&baseRotation[i]);
        return;
    }
    if (!stream || stream->failed)
        return;
    stream->Transfer(baseRotation, 4, 4);
    KeyframeList_transferKeys(this, stream);
}

void KeyframeListRotation::Evaluate(float time) {
    if (!target)
        return;
    float* out = static_cast<float*>(target);
    Keyframe* p = FindBefore(time);
    // Unlike the scalar lists, this writes the first keyframe for earlier times as well.
    if (!p) {
        if (Keyframe* first = keyframes.Head())
            std::memcpy(out, static_cast<KeyframeVector*>(first)->vector, 16);
        return;
    }
    Keyframe* n = p->Next();
    if (!n) {
        std::memcpy(out, static_cast<KeyframeVector*>(p)->vector, 16);
        return;
    }
    const float t = (time - p->time) / (n->time - p->time);
    const float* a = static_cast<KeyframeVector*>(p)->vector;
    const float* b = static_cast<KeyframeVector*>(n)->vector;
    const float* base = absolute ? nullptr : baseRotation;
    float result[4];
    // Both ends go from degrees through a matrix to a quaternion, are blended there and are turned
    // back into degrees. Whole turns vanish on the way: from 0 to 360 degrees both ends are the
    // same orientation and nothing spins. The X, Y, Z order has to match the one QoMtxToEulerXYZ
    // reads back.
    if (n->userWord == 0) {
        QoQuat q[2];
        const float* ends[2] = {a, b};
        for (int e = 0; e < 2; ++e) {
            VuMtx m;
            QoMtxSetIdentity(&m);
            float deg[3];
            for (int i = 0; i < 3; ++i)
                deg[i] = ends[e][i] + (base ? base[i] : 0.0f);
            VuMtxRotateX(&m, KeyframeList_units(deg[0]));
            VuMtxRotateY(&m, KeyframeList_units(deg[1]));
            VuMtxRotateZ(&m, KeyframeList_units(deg[2]));
            QoMtxToQuat(&m, &q[e]);
        }
        QoQuat between;
        QoQuatSlerp(&between, &q[0], &q[1], t);
        VuMtx m;
        QoQuatToMtx(&between, &m);
        int angles[3];
        QoMtxToEulerXYZ(&m, &angles[0], &angles[1], &angles[2]);
        for (int i = 0; i < 3; ++i)
            result[i] = float(angles[i]) * kKeyframeListDegreesPerUnit;
        result[3] = 1.0f;
    } else {
        // Every non-zero transition is a step here: the earlier rotation holds until t reaches 1.
        std::memcpy(result, t == 1.0f ? b : a, sizeof result);
        if (base)
            for (int i = 0; i < 3; ++i)
                result[i] += base[i];
    }
    std::memcpy(out, result, sizeof result);
}

// Copies the whole base, so the target has to point at four floats.
void KeyframeListRotation::Capture() {
    if (target)
        std::memcpy(baseRotation, target, sizeof baseRotation);
}

// The flag is what the copying code tests before it casts a list to this class. The list owns its
// component header and deletes it in the destructor.
KeyframeListSubParent::KeyframeListSubParent(int32_t listKind) : KeyframeList(listKind) {
    isSubParent = 1;
    components = new KeyframeListHeader();
}

// The object's address stays with this list, while the components are pointed at floats inside it.
// Only a matrix is captured here; for a colour the caller has to ask for it. A component of a kind
// with no matching part keeps its old target.
void KeyframeListSubParent::SetTarget(void* address) {
    target = address;
    if (kind == kKeyframeKindMatrix)
        Capture();
    if (!components)
        return;
    for (KeyframeList* l = components->Head(); l; l = l->Next())
        if (float* part = ComponentOf(l->kind))
            l->SetTarget(part);
}

void KeyframeListSubParent::Evaluate(float time) {
    if (!components)
        return;
    components->currentTime = time;
    // The components fill in this list's parts first and Rebuild then writes them as one value.
    // The nested header skips its lists when the time has not changed, but Rebuild runs
    // regardless.
    components->Evaluate();
    Rebuild();
    components->ledFile = interpolation;
}

void KeyframeListSubParent::Serialise(EdStream* stream, KeyframeRelink* relink) {
    KeyframeList::Serialise(stream, relink);
    if (relink || !stream || stream->failed || !components)
        return;
    if (!stream->BeginChunk(kind == kKeyframeKindMatrix ? "MatrixKeyframes" : "ColourKeyframes"))
        return;
    components->Serialise(stream);
    stream->EndChunk();
    // Parent links are not streamed and are set again here. Targets are not streamed either;
    // SetTarget supplies them.
    if (stream->IsReading())
        for (KeyframeList* l = components->Head(); l; l = l->Next())
            l->parent = this;
}

// Relies on the X, Y and Z kinds of each group being consecutive numbers. A vector component
// writes four floats, which is why it is given the whole rotation array.
float* KeyframeListMatrix::ComponentOf(int32_t subKind) {
    if (subKind >= kKeyframeKindTranslateX && subKind <= kKeyframeKindTranslateZ)
        return &translation[subKind - kKeyframeKindTranslateX];
    if (subKind >= kKeyframeKindScaleX && subKind <= kKeyframeKindScaleZ)
        return &scale[subKind - kKeyframeKindScaleX];
    if (subKind >= kKeyframeKindRotateX && subKind <= kKeyframeKindRotateZ)
        return &rotationDegrees[subKind - kKeyframeKindRotateX];
    if (subKind == kKeyframeKindVector)
        return rotationDegrees;  // all three angles at once
    return nullptr;
}

// Joins the parts in the reverse of the way Capture takes them apart. The translation is put
// straight into row 3 at the end, so neither scale nor rotation acts on it.
void KeyframeListMatrix::Rebuild() {
    if (!target || !property)
        return;
    VuMtx m;
    QoMtxSetIdentity(&m);
    const QoVec s = {scale[0], scale[1], scale[2]};
    QoMtxPostScale(&m, &s);
    VuMtxRotateX(&m, KeyframeList_units(rotationDegrees[0]));
    VuMtxRotateY(&m, KeyframeList_units(rotationDegrees[1]));
    VuMtxRotateZ(&m, KeyframeList_units(rotationDegrees[2]));
    m.m[3][0] = translation[0];
    m.m[3][1] = translation[1];
    m.m[3][2] = translation[2];
    m.m[3][3] = 1.0f;
    property->SetValue(target, kEdTypeMtx, &m, EdPropertyKind_Size(kEdTypeMtx));
}

float* KeyframeListColour::ComponentOf(int32_t subKind) {
    if (subKind >= kKeyframeKindRed && subKind <= kKeyframeKindBlue)
        return &colour[subKind - kKeyframeKindRed];
    return nullptr;
}

// Writes all three components at once; those without a list keep the value Capture read.
void KeyframeListColour::Rebuild() {
    if (target && property)
        property->SetValue(target, kEdTypeColour3, colour, EdPropertyKind_Size(kEdTypeColour3));
}

KeyframeListSubParent::~KeyframeListSubParent() { delete components; }

// Splits the object's matrix into translation, scale and angles. A short read leaves the old parts
// in place.
void KeyframeListMatrix::Capture() {
    VuMtx m;
    if (!target || !property ||
        property->GetValueAs(target, kEdTypeMtx, -1, &m, int32_t(sizeof m)) < int32_t(sizeof m))
        return;
    VuMtx rows = m;
    for (int r = 0; r < 3; ++r) {
        translation[r] = m.m[3][r];
        // The scale is the row's length: a row of (0, 2, 0) gives 2. A length has no sign, so a
        // negative scale comes back positive.
        scale[r] = m.GetRow(r)->Length();
        // The angles are taken from unit rows, because scale left in the rows would distort them.
        QoVecNorm(reinterpret_cast<QoVec*>(rows.m[r]), reinterpret_cast<const QoVec*>(m.m[r]));
    }
    translation[3] = m.m[3][3];
    scale[3] = 1.0f;
    int angles[3];
    QoMtxToEulerXYZ(&rows, &angles[0], &angles[1], &angles[2]);
    for (int i = 0; i < 3; ++i)
        rotationDegrees[i] = float(angles[i]) * kKeyframeListDegreesPerUnit;
    rotationDegrees[3] = 1.0f;
}

void KeyframeListColour::Capture() {
    if (target && property)
        property->GetValueAs(target, kEdTypeColour3, -1, colour, int32_t(sizeof colour));
}

// ---------------------------------------------------------------------------
// KeyframeListHeader

KeyframeListHeader::~KeyframeListHeader() {
    DeleteAll();
    events.DeleteAll();
}

KeyframeListHeader::KeyframeListHeader(EdClassInfo* animatedClass) : classInfo(animatedClass) {
    QoStrNCpy(name, "NewAnim", kKeyframeNameSize);
    QoStrNCpy(secondName, "[none]", kKeyframeNameSize);
}

KeyframeListHeader::KeyframeListHeader(EdClassInfo* animatedClass, const char* nodeName)
    : classInfo(animatedClass) {
    // Holds 64 characters and the terminator, so a long node name is cut before the suffix. "Door"
    // gives "DoorAnim", and a null name gives "Anim".
    char node[65] = {};
    QoStrNCpy(node, nodeName ? nodeName : "", int32_t(sizeof node));
    std::snprintf(name, sizeof name, "%sAnim", node);
    QoStrNCpy(secondName, "[none]", kKeyframeNameSize);
}

// Clones the class, timing, play mode and lists. The events stay with the source, and the second
// name starts again as "[none]". Running out of memory partway returns the copy with the lists
// made so far.
KeyframeListHeader* KeyframeListHeader::CreateCopy(const KeyframeListHeader& source) {
    auto* copy = new KeyframeListHeader(source.classInfo);
    if (!copy)
        return nullptr;
    copy->currentTime = source.currentTime;
    copy->length = source.length;
    copy->endTime = source.endTime;
    copy->playMode = source.playMode;
    copy->fps = source.fps;
    // At most 123 characters are kept, which with "Copy" and the terminator fill the 128 bytes of
    // the name.
    char from[kKeyframeNameSize - 4] = {};  // room for "Copy"
    QoStrNCpy(from, source.name, int32_t(sizeof from));
    std::snprintf(copy->name, sizeof copy->name, "%sCopy", from);
    for (const KeyframeList* l = source.Head(); l; l = l->Next()) {
        KeyframeList* list =
            KeyframeList_Create(l->kind, copy->ledFile, nullptr, nullptr, nullptr, l);
        if (!list) {
            QO_WARNING("keyframes: no memory for a list of the copy of \"%s\"", source.name);
            break;
        }
        copy->InsertAfter(list, nullptr);
    }
    return copy;
}

void KeyframeListHeader::Evaluate() {
    // An unchanged time does no work, so editing keyframes alone does not show until the time
    // differs from the last one evaluated.
    if (currentTime == lastTime)
        return;
    float at = currentTime;
    if (playMode == kKeyframePlayLoop || playMode == kKeyframePlayPingPong) {
        // Written as a negation so that NaN is caught along with zero and negative ends, before
        // the end is used as a divisor.
        if (!(endTime > 0.0f)) {
            at = 0.0f;
        } else {
            // With an end of 4, time 5 gives 1 when looping. In ping-pong it lies in pass 1, an
            // odd one that runs backwards, and gives 3; time 9 lies in pass 2 and gives 1.
            const float within = std::fmod(currentTime, endTime);
            at = within;
            if (playMode == kKeyframePlayPingPong) {
                // The parity of the pass, kept in floating point: the
                // quotient may lie far beyond any integer's range.
                const double pass = std::trunc(double(currentTime) / double(endTime));
                if (std::fabs(std::fmod(pass, 2.0)) == 1.0)
                    at = endTime - within;
            }
        }
    }
    for (KeyframeList* list = Head(); list; list = list->Next())
        list->Evaluate(at);
    // Stores the unmapped time, since that is what the test at the top compares.
    lastTime = currentTime;
}

void KeyframeListHeader::SetTargets(void* listTarget) {
    for (KeyframeList* list = Head(); list; list = list->Next())
        list->SetTarget(listTarget);
}

// Asks the first list only; an animation without lists counts as absolute.
int32_t KeyframeListHeader::IsFirstListAbsolute() const { return Head() ? Head()->absolute : 1; }

// One matching criterion is enough, and the first list in order wins. A null target, a negative
// kind or a null property leaves that criterion out.
KeyframeList* KeyframeListHeader::FindList(void* listTarget, int32_t listKind,
                                           const EdRef* listProperty) const {
    for (KeyframeList* list = Head(); list; list = list->Next())
        if ((listTarget && list->target == listTarget) ||
            (listKind >= 0 && list->kind == listKind) ||
            (listProperty && list->property == listProperty))
            return list;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Events

KeyframeEvent* KeyframeEvent_Create() { return new KeyframeEvent(); }

KeyframeEvent* KeyframeEvent_Create(int32_t type, float time, uint8_t ledFile) {
    KeyframeEvent* e = new KeyframeEvent();
    if (e) {
        e->c = type;
        e->a = time;
        e->byte = ledFile;
    }
    return e;
}

// Copies type, time and LED file; the fired flag is not carried over.
KeyframeEvent* KeyframeEvent_Copy(const KeyframeEvent* source) {
    if (!source)
        return nullptr;
    KeyframeEvent* e = KeyframeEvent_Create(source->c, source->a, source->byte);
    return e;
}

// Type comes before time, eight bytes in all, which is the size the count check uses. The fired
// flag and the LED file are not streamed.
void KeyframeEvent_Serialise(KeyframeEvent* event, EdStream* stream) {
    if (!event || !stream)
        return;
    stream->Transfer(&event->c, 4, 1);
    stream->Transfer(&event->a, 4, 1);
}

// Passes no stream, which the lists accept because they handle the relink and return before
// looking at it.
void KeyframeListHeader::Serialise(KeyframeRelink* relink) {
    if (!relink)
        return;
    for (KeyframeList* list = Head(); list; list = list->Next())
        list->Serialise(nullptr, relink);
}

void KeyframeListHeader::Serialise(EdStream* stream) {
    if (!stream || stream->failed)
        return;
    const bool reading = stream->IsReading();
    stream->Transfer(&length, 4, 1);
    stream->Transfer(&endTime, 4, 1);
    stream->Transfer(&playMode, 4, 1);
    stream->SerialiseStringBuf(name, kKeyframeNameSize);
    if (stream->version >= 14)
        stream->SerialiseStringBuf(secondName, kKeyframeNameSize);
    EdClassRegistry& registry = g_edClassRegistry;
    char className[kKeyframeNameSize] = {};
    if (!reading && classInfo && classInfo->name)
        QoStrNCpy(className, classInfo->name, kKeyframeNameSize);
    stream->SerialiseStringBuf(className, kKeyframeNameSize);
    // The class is stored by name and looked up again on reading. If it is not found, the property
    // paths below stay unresolved.
    if (reading)
        classInfo = registry.FindClass(registry.ResolveAlias(className));

    int32_t listCount = GetCount();
    stream->Transfer(&listCount, 4, 1);
    if (reading && (stream->failed ||
                    !EdObjectFile_CountFits(stream, listCount, kKeyframeListChunkMin, "list")))
        return;
    KeyframeList* written = reading ? nullptr : Head();
    for (int32_t i = 0; i < listCount && !stream->failed; ++i) {
        if (!stream->BeginChunk("keyframeList"))
            break;
        int32_t kind = written ? written->kind : 0;
        char path[kKeyframeNameSize] = "*";
        // A list is tied to its property by a path within the class. When no path can be made, the
        // property's own name is written. "*" remains for a list of no property, or when the class
        // is unknown.
        if (written && written->property && classInfo &&
            !classInfo->GetRefPath(written->property, path, kKeyframeNameSize))
            QoStrNCpy(path, written->property->name ? written->property->name : "*",
                      kKeyframeNameSize);
        // The kind comes ahead of the list's body because it decides which class reads that body.
        stream->Transfer(&kind, 4, 1);
        stream->SerialiseStringBuf(path, kKeyframeNameSize);
        if (!reading) {
            written->Serialise(stream, nullptr);
            written = written->Next();
        } else if (!stream->failed) {
            // A kind outside the table makes a float list.
            KeyframeList* list = KeyframeList_Create(kind);
            if (!list) {
                QO_WARNING("keyframes: no memory for a list of kind %d; it is skipped", int(kind));
            } else {
                // The property is set before the body is read. Null stays for "*" or without a
                // class, and a list with a null property can still be read in full.
                if (std::strcmp(path, "*") != 0 && classInfo)
                    list->property = classInfo->FindRefByPath(path);
                list->Serialise(stream, nullptr);
                InsertAfter(list, nullptr);
            }
        }
        // Also reached when the list could not be created, so the loop goes on to the next one.
        stream->EndChunk();
    }
    // Events exist from version 13 on; an older stream ends after the lists.
    if (stream->version < 13 || stream->failed)
        return;
    int32_t eventCount = events.GetCount();
    stream->Transfer(&eventCount, 4, 1);
    if (!reading) {
        for (KeyframeEvent* e = events.Head(); e; e = e->Next())
            KeyframeEvent_Serialise(e, stream);
        return;
    }
    if (stream->failed ||
        !EdObjectFile_CountFits(stream, eventCount, kKeyframeListEventBytes, "event"))
        return;
    for (int32_t i = 0; i < eventCount && !stream->failed; ++i) {
        KeyframeEvent* e = new KeyframeEvent();
        if (!e) {
            QO_WARNING("keyframes: no memory for an event; the rest are skipped");
            return;
        }
        KeyframeEvent_Serialise(e, stream);
        events.InsertAfter(e, nullptr);
    }
}
