/*
 * Animates float fields from lists of keys. A header holds one list per animated channel; its
 * Update has the lists write the value for a time into the fields they are bound to, so binding
 * comes before evaluation. Evaluation walks the keys in order and blends between the two enabled
 * keys around the time, with the list's initial value standing in before the first. This relies on
 * ascending frames, which SetKey keeps up when it inserts.
 */
#include "dovidaz/GUI/GUIKeyframes.h"

#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Serialise/ParseNode.h"

#include <cmath>

namespace {

// A name's position is stored as the transition number, so the order is fixed; the null ends the
// table.
const char* const kGUIKeyframesTransitionNames[] = {"Interpolate", "Snap", "Sine", nullptr};

bool GUIKeyframesAcceptsKey(const ISerialise* object) {
    return dynamic_cast<const GUISingleKeyframe*>(object) != nullptr;
}

// The value a segment ending at a key of that transition gives at d (0 at
// its start, 1 at its end); false for a transition that is none of the
// three.
bool GUIKeyframesBlend(uint32_t transition, float from, float to, float d, float* out) {
    switch (transition) {
        case kGUIKeyInterpolate:
            *out = from + d * (to - from);
            return true;
        // Holds the old value through the segment and jumps exactly at the key's frame.
        case kGUIKeySnap:
            *out = d == 1.0f ? to : from;
            return true;
        case kGUIKeySine: {
            // Eases in and out: from 10 to 20 at d 0.25 the sine is about -0.707, e about 0.146
            // and the result about 11.5, where the straight line gives 12.5.
            float e = std::sin(d * 3.1415927f - 1.5707964f) * 0.5f + 0.5f;
            // Rounding could push e slightly past the ends.
            e = e < 0.0f ? 0.0f : e > 1.0f ? 1.0f : e;
            *out = from + (to - from) * e;
            return true;
        }
        default:
            // The output is left unwritten, so the caller must test the answer.
            return false;
    }
}

GUISingleKeyframe* GUIKeyframesNextEnabled(GUISingleKeyframe* key) {
    while (key && key->IsDisabled())
        key = key->NextKey();
    return key;
}

}  // namespace

// ---------------------------------------------------------------------------
// GUISingleKeyframe

GUISingleKeyframe::GUISingleKeyframe(float keyFrame, float keyValue, uint32_t keyTransition)
    : frame(keyFrame), value(keyValue), transition(keyTransition) {
    typeName.Set(kGUITypeSingleKeyframe);
}

GUISingleKeyframe::GUISingleKeyframe(const GUISingleKeyframe& source) : GUISingleKeyframe() {
    CopyFrom(&source);
}

void GUISingleKeyframe::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    ISerialise::CopyFrom(other);
    typeName = other->typeName;
    if (const auto* source = dynamic_cast<const GUISingleKeyframe*>(other)) {
        transition = source->transition;
        frame = source->frame;
        value = source->value;
    }
}

void GUISingleKeyframe::Serialise(ISerialiser* serialiser) {
    // No "Name" of its own.
    ISerialiser* s = serialiser;
    s->SetGroup("Basic", 0);
    s->SerialiseFloat("Frame", &frame);
    s->SerialiseFloat("FrameValue", &value);
    // A name outside the three leaves the transition as it was.
    int32_t kind = int32_t(Transition());
    s->SerialiseEnum("TransitionType", &kind, kGUIKeyframesTransitionNames);
    // The disabled flag shares this word and is not serialised; it is carried over unchanged.
    transition = (transition & kGUIKeyDisabled) | (uint32_t(kind) & kGUIKeyTransitionMask);
}

void GUISingleKeyframe::SetDisabled(bool disabled) {
    // Changes the flag bit alone, so the transition kind survives being disabled and enabled
    // again.
    transition = disabled ? transition | kGUIKeyDisabled : transition & ~kGUIKeyDisabled;
}

// ---------------------------------------------------------------------------
// GUISingleKeyframeList

GUISingleKeyframeList::GUISingleKeyframeList() { typeName.Set(kGUITypeKeyframeList); }

GUISingleKeyframeList::GUISingleKeyframeList(int32_t listChannel, float* listTarget)
    : GUISingleKeyframeList() {
    channel = listChannel;
    target = listTarget;
    initialValue = listTarget ? *listTarget : 0.0f;
}

GUISingleKeyframeList::GUISingleKeyframeList(const GUISingleKeyframeList& source)
    : GUISingleKeyframeList() {
    CopyFrom(&source);
}

void GUISingleKeyframeList::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    ISerialise::CopyFrom(other);
    typeName = other->typeName;
    const auto* source = dynamic_cast<const GUISingleKeyframeList*>(other);
    if (!source)
        return;
    // The copy still points at the source's field. Its owner has to bind it to a field of its own,
    // or evaluating the copy writes into the source's object.
    target = source->target;
    channel = source->channel;
    initialValue = source->initialValue;
    // The keys are cloned, so the two lists can be edited apart.
    keys.DeleteAll();
    for (GUISingleKeyframe* k = source->FirstKey(); k; k = k->NextKey())
        if (auto* clone = new GUISingleKeyframe(*k))
            keys.InsertAfter(clone, nullptr);
}

void GUISingleKeyframeList::Serialise(ISerialiser* serialiser) {
    serialiser->SetGroup("Basic", 0);
    // The bound field and initial value are not stored; both come from Bind.
    serialiser->SerialiseInt("Type", &channel);
}

void GUISingleKeyframeList::SerialiseChildren(ParseNode* node) {
    Serialiser_SerialiseList(node, "Keyframes", &keys, GUIKeyframesAcceptsKey);
}

void GUISingleKeyframeList::Bind(float* field, bool takeValue) {
    // A null field unbinds the list, and Reset and Evaluate then do nothing. With takeValue false
    // the earlier initial value stays, which matters when the field currently holds an animated
    // value.
    target = field;
    if (takeValue && field)
        initialValue = *field;
}

void GUISingleKeyframeList::Reset() {
    if (target)
        *target = initialValue;
}

void GUISingleKeyframeList::Evaluate(float atTime) {
    if (!target)
        return;
    GUISingleKeyframe* previous = nullptr;
    GUISingleKeyframe* k = GUIKeyframesNextEnabled(FirstKey());
    // Strictly less, so a time exactly on a key ends the segment there with d 1, which is what
    // lets a snap key take effect on its own frame.
    for (; k && k->frame < atTime; k = GUIKeyframesNextEnabled(k->NextKey()))
        previous = k;
    float from = initialValue;
    float d = 0.0f;
    GUISingleKeyframe* to = k;
    if (previous) {
        if (!to) {
            *target = previous->value;
            return;
        }
        from = previous->value;
        // The divisor is above 0: previous lies before the time and to at or after it.
        d = (atTime - previous->frame) / (to->frame - previous->frame);
    } else {
        // At or before the first enabled key: the initial value stands as a
        // key at time 0.
        if (!to)
            return;
        // The product is 0 when the time or the key's frame is 0; d is then 0 and no division by a
        // zero frame takes place.
        d = atTime * to->frame == 0.0f ? 0.0f : atTime / to->frame;
    }
    float result = 0.0f;
    if (GUIKeyframesBlend(to->Transition(), from, to->value, d, &result))
        *target = result;
}

// A key at exactly this frame is overwritten, its disabled flag included. Otherwise the new key
// goes before the first later one: 15 among 0, 10 and 20 lands before 20. Null when no key could
// be allocated.
GUISingleKeyframe* GUISingleKeyframeList::SetKey(float keyFrame, float keyValue,
                                                 uint32_t keyTransition) {
    for (GUISingleKeyframe* k = FirstKey(); k; k = k->NextKey()) {
        if (k->frame == keyFrame) {
            k->value = keyValue;
            k->transition = keyTransition;
            return k;
        }
        if (k->frame > keyFrame) {
            auto* key = new GUISingleKeyframe(keyFrame, keyValue, keyTransition);
            return key ? static_cast<GUISingleKeyframe*>(keys.InsertBefore(key, k)) : nullptr;
        }
    }
    auto* key = new GUISingleKeyframe(keyFrame, keyValue, keyTransition);
    return key ? static_cast<GUISingleKeyframe*>(keys.InsertAfter(key, nullptr)) : nullptr;
}

void GUISingleKeyframeList::SplitAt(float keyFrame) {
    // Written as a negation so that NaN is turned away along with 0 and negative frames.
    if (!(keyFrame > 0.0f) || FindKey(keyFrame))
        return;
    // The new key repeats the key before it and does not take the blended value: with keys 10
    // (value 5) and 20 (value 15), a split at 15 adds value 5.
    if (const GUISingleKeyframe* before = FindKeyAtOrBefore(keyFrame))
        SetKey(keyFrame, before->value, before->Transition());
    else
        SetKey(keyFrame, initialValue, kGUIKeyInterpolate);
}

GUISingleKeyframe* GUISingleKeyframeList::FindKey(float keyFrame) const {
    for (GUISingleKeyframe* k = FirstKey(); k; k = k->NextKey())
        if (k->frame == keyFrame)
            return k;
    return nullptr;
}

// Compares frames and so does not depend on the keys' order, unlike FindKeyAtOrBefore, which takes
// the last match in the list.
GUISingleKeyframe* GUISingleKeyframeList::FindKeyAtOrAfter(float keyFrame) const {
    GUISingleKeyframe* best = nullptr;
    for (GUISingleKeyframe* k = FirstKey(); k; k = k->NextKey())
        if (k->frame >= keyFrame && (!best || k->frame < best->frame))
            best = k;
    return best;
}

GUISingleKeyframe* GUISingleKeyframeList::FindKeyAtOrBefore(float keyFrame) const {
    GUISingleKeyframe* last = nullptr;
    for (GUISingleKeyframe* k = FirstKey(); k; k = k->NextKey())
        if (k->frame <= keyFrame)
            last = k;
    return last;
}

bool GUISingleKeyframeList::DeleteKey(float keyFrame) {
    GUISingleKeyframe* key = FindKey(keyFrame);
    if (!key)
        return false;
    // Unlinked before the delete, so the list does not keep a pointer to freed memory.
    keys.Remove(key);
    delete key;
    return true;
}

bool GUISingleKeyframeList::SetInitialFromKey(float keyFrame) {
    const GUISingleKeyframe* key = FindKey(keyFrame);
    if (!key)
        return false;
    // The bound field is not written; the new start value shows at the next Reset or Evaluate.
    initialValue = key->value;
    return true;
}

void GUISingleKeyframeList::SetAllDisabled(bool disabled) {
    for (GUISingleKeyframe* k = FirstKey(); k; k = k->NextKey())
        k->SetDisabled(disabled);
}

// ---------------------------------------------------------------------------
// GUISingleKeyframeListHeader

void GUISingleKeyframeListHeader::CopyFrom(const GUISingleKeyframeListHeader& source) {
    // Copying onto itself would delete the lists before they could be cloned.
    if (&source == this)
        return;
    DeleteAll();
    for (ISerialise* l = source.Head(); l; l = l->Next())
        if (auto* clone = new GUISingleKeyframeList(*static_cast<const GUISingleKeyframeList*>(l)))
            InsertAfter(clone, nullptr);
}

// Gives the first list of the channel, whereas BindChannel binds all lists that carry it.
GUISingleKeyframeList* GUISingleKeyframeListHeader::FindByChannel(int32_t listChannel) const {
    for (ISerialise* l = Head(); l; l = l->Next())
        if (static_cast<GUISingleKeyframeList*>(l)->channel == listChannel)
            return static_cast<GUISingleKeyframeList*>(l);
    return nullptr;
}

bool GUISingleKeyframeListHeader::Update(float atTime, float* evaluated) {
    // The caller keeps the last evaluated time. Keys edited or fields rebound at an unchanged time
    // are not evaluated until that stored value differs from atTime.
    if (atTime == *evaluated)
        return false;
    for (ISerialise* l = Head(); l; l = l->Next())
        static_cast<GUISingleKeyframeList*>(l)->Evaluate(atTime);
    *evaluated = atTime;
    return true;
}

void GUISingleKeyframeListHeader::BindChannel(int32_t listChannel, float* field, bool takeValue) {
    for (ISerialise* l = Head(); l; l = l->Next())
        if (static_cast<GUISingleKeyframeList*>(l)->channel == listChannel)
            static_cast<GUISingleKeyframeList*>(l)->Bind(field, takeValue);
}
