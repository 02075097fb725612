// GUI keyframe lists: each list drives one float channel of its GUI object
// (a coordinate of the position, scale or rotation, a colour component, a
// texture coordinate, a light value, a volume, a frame number, the visible
// value) from a list of keyframes over the object's time.
//
// A list is read from a GUI file as a "KeyframeList" block of its object's
// "SingleKeyframes" group, its keys as "SingleKeyframe" blocks of its
// "Keyframes" group. While the file is read the object binds each list whose
// channel it has to the field it drives, taking the field's value as read
// as the list's initial value: the value at time 0.
//
// The channel numbers are the indices of QoAnimPropertyNames ("Position X"
// 0 .. "Frame" 42). Lists and keys come from the GUI object pool.
#pragma once

#include "davade/qofile/qotextutil.h"
#include "dovidaz/GUI/GUIPool.h"
#include "dovidaz/Serialise/ISerialise.h"

#include <cstdint>

inline constexpr char kGUITypeKeyframeList[] = "KeyframeList";
inline constexpr char kGUITypeSingleKeyframe[] = "SingleKeyframe";

// Channels.
enum : int32_t {
    kGUIChannelPositionX = 0,
    kGUIChannelScaleX = 3,
    kGUIChannelRotationX = 6,
    kGUIChannelTopLeftU = 9,
    kGUIChannelColourR = 13,
    kGUIChannelColourA = 16,
    kGUIChannelVisible = 38,
    kGUIChannelFrame = 42,
    kGUIChannelCount = kQoAnimPropertyCount,
};

// Transitions: how a key's value is reached from the key before it.
enum : uint32_t {
    kGUIKeyInterpolate = 0,
    kGUIKeySnap = 1,
    kGUIKeySine = 2,
    // A key read from a file without a known "TransitionType": evaluating
    // toward it leaves the target as it is.
    kGUIKeyNoTransition = 3,
    kGUIKeyTransitionMask = 0x7FFFFFFFu,
    kGUIKeyDisabled = 0x80000000u,
};

class GUISingleKeyframe : public ISerialise {
public:
    GUI_POOL_ALLOCATION(GUISingleKeyframe, 4)

    GUISingleKeyframe(float keyFrame = 0.0f, float keyValue = 0.0f,
                      uint32_t keyTransition = kGUIKeyInterpolate);
    GUISingleKeyframe(const GUISingleKeyframe& source);
    GUISingleKeyframe& operator=(const GUISingleKeyframe&) = delete;

    // Name, type, transition word, frame and value.
    void CopyFrom(const ISerialise* other) override;
    // "Frame" (group "Basic"), "FrameValue", "TransitionType".
    void Serialise(ISerialiser* serialiser) override;

    uint32_t Transition() const { return transition & kGUIKeyTransitionMask; }
    bool IsDisabled() const { return (transition & kGUIKeyDisabled) != 0; }
    void SetDisabled(bool disabled);
    GUISingleKeyframe* NextKey() const { return static_cast<GUISingleKeyframe*>(Next()); }

    float frame;
    float value;
    uint32_t transition;  // bits 0-30 the transition, bit 31 disabled
};

class GUISingleKeyframeList : public ISerialise {
public:
    GUI_POOL_ALLOCATION(GUISingleKeyframeList, 4)

    // No target, channel -1.
    GUISingleKeyframeList();
    // Takes the target's value as the initial value.
    GUISingleKeyframeList(int32_t listChannel, float* listTarget);
    GUISingleKeyframeList(const GUISingleKeyframeList& source);
    GUISingleKeyframeList& operator=(const GUISingleKeyframeList&) = delete;

    // Name, type, target, channel, initial value; the keys replaced by
    // clones of the source's, in order.
    void CopyFrom(const ISerialise* other) override;
    // "Type".
    void Serialise(ISerialiser* serialiser) override;
    // The group "Keyframes".
    void SerialiseChildren(ParseNode* node) override;

    // The target becomes the field; with takeValue its value becomes the
    // initial value.
    void Bind(float* field, bool takeValue);
    // The initial value written into the target.
    void Reset();
    // The channel's value at the time written into the target (disabled
    // keys ignored; nothing for a list without a target, without enabled
    // keys or a key of an unknown transition).
    void Evaluate(float atTime);

    // The key at that frame takes the value and transition; else a new key
    // goes before the first key of a greater frame, or at the end.
    GUISingleKeyframe* SetKey(float keyFrame, float keyValue, uint32_t keyTransition);
    // For a frame above 0 that is no key yet: a key there with the value and
    // transition (enabled) of the last key at or before it, or the initial
    // value and "Interpolate" without one.
    void SplitAt(float keyFrame);
    GUISingleKeyframe* FindKey(float keyFrame) const;
    // Of the keys at or after the frame, the one of the smallest frame (the
    // first on ties).
    GUISingleKeyframe* FindKeyAtOrAfter(float keyFrame) const;
    // The last key in list order at or before the frame.
    GUISingleKeyframe* FindKeyAtOrBefore(float keyFrame) const;
    bool DeleteKey(float keyFrame);
    bool SetInitialFromKey(float keyFrame);
    void SetAllDisabled(bool disabled);

    GUISingleKeyframe* FirstKey() const { return static_cast<GUISingleKeyframe*>(keys.Head()); }
    GUISingleKeyframeList* NextList() const { return static_cast<GUISingleKeyframeList*>(Next()); }

    ISerialiseList keys{this};  // "Keyframes"
    float* target = nullptr;
    int32_t channel = -1;
    float initialValue = 0.0f;
};

// The keyframe lists of one GUI object; the object's time and the time of
// the last evaluation live in the object (GUIObject::time, evaluatedTime).
class GUISingleKeyframeListHeader : public ISerialiseList {
public:
    explicit GUISingleKeyframeListHeader(ISerialise* listOwner) : ISerialiseList(listOwner) {}

    // The lists replaced by clones of the source's (the owner's times are
    // the owner's to reset).
    void CopyFrom(const GUISingleKeyframeListHeader& source);
    GUISingleKeyframeList* FindByChannel(int32_t listChannel) const;
    // When the time differs from the evaluated time: every list evaluated
    // in order at the time, the evaluated time set, true.
    bool Update(float atTime, float* evaluated);
    // Every list of the channel bound to the field.
    void BindChannel(int32_t listChannel, float* field, bool takeValue);
};
