#include "dovidaz/Keyframe/KeyframeList.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdObjectFile.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/EdType.h"

#include <cmath>
#include <cstring>

constinit MemoryManager* g_keyframeMemory = nullptr;

namespace {

constexpr float kKeyframeListDegreesPerUnit = 0.0054931640625f;  // 360 / 65536
constexpr int64_t kKeyframeListKeyBytes = 12;                    // time, value, transition
constexpr int64_t kKeyframeListChunkMin = 9;
constexpr int64_t kKeyframeListEventBytes = 8;

// Truncation toward zero, clamped to the int32 range (NaN gives 0).
int32_t KeyframeList_truncate(float v) {
    if (std::isnan(v))
        return 0;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(v);
}

}  // namespace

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
    made->interpolation = list ? list->interpolation : 255;
    return made;
}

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

// ---------------------------------------------------------------------------
// KeyframeList

KeyframeList::~KeyframeList() { keyframes.DeleteAll(); }

float KeyframeList::Lerp(float a, float b, float t) { return a + (b - a) * t; }

float KeyframeListInt::Lerp(float a, float b, float t) { return std::trunc(a + (b - a) * t); }

float KeyframeList::Bezier(float p0, float c0, float p1, float c1, float t) {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * t * u * u * c0 + 3.0f * t * t * u * c1 + t * t * t * p1;
}

void KeyframeList::SetTarget(void* address) { target = address; }

void KeyframeList::InsertInOrder(Keyframe* keyframe) {
    Keyframe* later = keyframes.Head();
    while (later && !(later->time > keyframe->time))
        later = later->Next();
    if (later)
        keyframes.InsertBefore(keyframe, later);
    else
        keyframes.InsertAfter(keyframe, nullptr);
}

Keyframe* KeyframeList::FindBefore(float time) const {
    Keyframe* before = nullptr;
    for (Keyframe* k = keyframes.Head(); k && k->time < time; k = k->Next())
        before = k;
    return before;
}

void KeyframeList::Evaluate(float time) {
    Keyframe* first = keyframes.Head();
    Keyframe* p = FindBefore(time);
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
    const float t = (time - p->time) / (n->time - p->time);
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
    if (!absolute)
        value += keyframes.Head() ? keyframes.Head()->value : 0.0f;
    // The value in the kind's own form.
    alignas(8) uint8_t held[8] = {};
    int32_t heldSize = 4;
    const int32_t whole = KeyframeList_truncate(value);
    switch (kind) {
        case kKeyframeKindInt:
            std::memcpy(held, &whole, 4);
            break;
        case kKeyframeKindChar:
            held[0] = uint8_t(whole);
            heldSize = 1;
            break;
        case kKeyframeKindShort: {
            const int16_t narrow = int16_t(whole);
            std::memcpy(held, &narrow, 2);
            heldSize = 2;
            break;
        }
        default:
            std::memcpy(held, &value, 4);
            break;
    }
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
        if (relink->mode != 0 && relink->position)
            relink->position += 4;
        return;
    }
    if (!stream || stream->failed)
        return;
    float rest = first ? first->value : 0.0f;
    stream->Transfer(&rest, 4, 1);
    if (stream->version > 10)
        stream->Transfer(&absolute, 4, 1);
    if (!stream->IsReading()) {
        int32_t count = keyframes.GetCount();
        stream->Transfer(&count, 4, 1);
        for (Keyframe* k = keyframes.Head(); k; k = k->Next()) {
            stream->Transfer(&k->time, 4, 1);
            stream->Transfer(&k->value, 4, 1);
            stream->Transfer(&k->userWord, 4, 1);
        }
        return;
    }
    int32_t count = 0;
    stream->Transfer(&count, 4, 1);
    if (stream->failed || !EdObjectFile_CountFits(stream, count, kKeyframeListKeyBytes, "keyframe"))
        return;
    for (int32_t i = 0; i < count && !stream->failed; ++i) {
        Keyframe* k = KeyframeList_CreateKeyframe(kind, this, 0.0f, 0.0f, 0);
        if (!k) {
            QO_WARNING("keyframes: no memory for a keyframe; the list is cut short");
            return;
        }
        stream->Transfer(&k->time, 4, 1);
        stream->Transfer(&k->value, 4, 1);
        stream->Transfer(&k->userWord, 4, 1);
        k->inControl = k->outControl = k->value;
        keyframes.InsertAfter(k, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Compound kinds

void KeyframeListRotation::Serialise(EdStream*, KeyframeRelink* relink) {
    if (!relink)
        return;
    for (int i = 0; i < 3; ++i) {
        if (relink->mode == 0)
            relink->byteCount += 4;
        else if (relink->position) {
            if (relink->mode == 1)
                std::memcpy(relink->position, &baseRotation[i], 4);
            else
                std::memcpy(&baseRotation[i], relink->position, 4);
            relink->position += 4;
        }
    }
}

void KeyframeListRotation::Capture() {
    if (target)
        std::memcpy(baseRotation, target, sizeof baseRotation);
}

KeyframeListSubParent::KeyframeListSubParent(int32_t listKind) : KeyframeList(listKind) {
    components = new KeyframeListHeader();
}

KeyframeListSubParent::~KeyframeListSubParent() { delete components; }

void KeyframeListMatrix::Capture() {
    VuMtx m;
    if (!target || !property ||
        property->GetValueAs(target, kEdTypeMtx, -1, &m, int32_t(sizeof m)) < int32_t(sizeof m))
        return;
    VuMtx rows = m;
    for (int r = 0; r < 3; ++r) {
        translation[r] = m.m[3][r];
        scale[r] = m.GetRow(r)->Length();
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

void KeyframeListHeader::Evaluate() {
    for (KeyframeList* list = Head(); list; list = list->Next())
        list->Evaluate(currentTime);
}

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
        if (written && written->property && classInfo &&
            !classInfo->GetRefPath(written->property, path, kKeyframeNameSize))
            QoStrNCpy(path, written->property->name ? written->property->name : "*",
                      kKeyframeNameSize);
        stream->Transfer(&kind, 4, 1);
        stream->SerialiseStringBuf(path, kKeyframeNameSize);
        if (!reading) {
            written->Serialise(stream, nullptr);
            written = written->Next();
        } else if (!stream->failed) {
            KeyframeList* list = kind >= kKeyframeKindMatrix && kind <= kKeyframeKindColour
                                     ? KeyframeList_Create(kind)
                                     : nullptr;
            if (!list) {
                QO_WARNING("keyframes: a list of kind %d is skipped", int(kind));
            } else {
                if (std::strcmp(path, "*") != 0 && classInfo)
                    list->property = classInfo->FindRefByPath(path);
                list->Serialise(stream, nullptr);
                InsertAfter(list, nullptr);
            }
        }
        stream->EndChunk();
    }
    if (stream->version < 13 || stream->failed)
        return;
    int32_t eventCount = events.GetCount();
    stream->Transfer(&eventCount, 4, 1);
    if (!reading) {
        for (KeyframeEvent* e = events.Head(); e; e = e->Next()) {
            stream->Transfer(&e->c, 4, 1);
            stream->Transfer(&e->a, 4, 1);
        }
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
        stream->Transfer(&e->c, 4, 1);
        stream->Transfer(&e->a, 4, 1);
        events.InsertAfter(e, nullptr);
    }
}
