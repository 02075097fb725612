/*
 * Checks how a keyframe list turns a time into a value for the float it drives, and how a GUI
 * object runs the lists it holds. A list starts from the value its target held when the list was
 * made, blends or holds from key to key, and writes the result straight into the target. Edits
 * keep the keys sorted by frame, which the blends and searches rest on. An object evaluates its
 * lists only when its time has changed, so a test moves the time to get a new value. Lists read
 * from a file are bound to their object's fields during the read.
 */
#include "dovidaz/GUI/GUIKeyframes.h"

#include "dovidaz/GUI/tests/gui_fixture.h"

#include <vector>

namespace {

using gui_test::GUITest;

class GUIKeyframesTest : public GUITest {
protected:
    // A list driving `field`, its keys given as {frame, value, transition}.
    struct Key {
        float frame;
        float value;
        uint32_t transition;
    };
    // The list takes the field's present value as its initial value, so the field is set before
    // this call, or `initialValue` is overwritten after it. The list goes into `lists`, which
    // deletes it at teardown; callers must not delete it.
    GUISingleKeyframeList* List(float* field, std::vector<Key> keys) {
        auto* list = new GUISingleKeyframeList(kGUIChannelPositionX, field);
        lists.InsertAfter(list, nullptr);
        for (const Key& k : keys)
            list->SetKey(k.frame, k.value, k.transition);
        return list;
    }
    // The lists go first, while what the base fixture set up still stands.
    void TearDown() override {
        lists.DeleteAll();
        GUITest::TearDown();
    }
    // Reads the result back through the target, so an evaluation that writes nothing returns the
    // value already there. The list must have a target.
    float At(GUISingleKeyframeList* list, float t) {
        list->Evaluate(t);
        return *list->target;
    }
    ISerialiseList lists;
};

TEST_F(GUIKeyframesTest, EvaluationBlendsFromTheKeyBeforeToTheKeyAfter) {
    // Each case uses keys 5 at frame 10 and 15 at frame 20, with the initial value 0 standing at
    // time 0. Interpolating at 15 gives 5 + (15 - 5) * 0.5 = 10; at -5 the first span is carried
    // backwards, 5 * (-5 / 10) = -2.5, with no clamp. The transition belongs to the key being
    // approached.
    const struct {
        uint32_t transition;
        float time;
        float expected;
        const char* why;
    } kCases[] = {
        {kGUIKeyInterpolate, 15.0f, 10.0f, "half way between the keys"},
        {kGUIKeyInterpolate, 20.0f, 15.0f, "at the last key"},
        {kGUIKeyInterpolate, 30.0f, 15.0f, "after the last key"},
        {kGUIKeyInterpolate, 5.0f, 2.5f, "half way from the initial value to the first key"},
        {kGUIKeyInterpolate, -5.0f, -2.5f, "before time 0 the line goes on"},
        {kGUIKeyInterpolate, 0.0f, 0.0f, "the initial value at time 0"},
        {kGUIKeySnap, 15.0f, 5.0f, "a snap holds the value before it"},
        {kGUIKeySnap, 19.99f, 5.0f, "until its frame"},
        {kGUIKeySnap, 20.0f, 15.0f, "and takes its own at its frame"},
        {kGUIKeySine, 15.0f, 10.0f, "the middle of a sine is the mean"},
        {kGUIKeySine, 10.0f, 5.0f, "a sine starts at the value before"},
        {kGUIKeySine, 20.0f, 15.0f, "and ends at its own"},
    };
    for (const auto& c : kCases) {
        // A new field for each case, so that the initial value is 0 again and not the last case's
        // result.
        float field = 0.0f;
        GUISingleKeyframeList* list =
            List(&field, {{10.0f, 5.0f, c.transition}, {20.0f, 15.0f, c.transition}});
        EXPECT_FLOAT_EQ(At(list, c.time), c.expected) << c.why;
    }
    float field = 7.0f;
    GUISingleKeyframeList* sine = List(&field, {{10.0f, 5.0f, kGUIKeySine}});
    // Overrides the 7 taken from the field: the mean of 1 and 5 is 3, where 7 and 5 would give 6.
    sine->initialValue = 1.0f;
    EXPECT_EQ(At(sine, 5.0f), 3.0f) << "exactly the mean from the initial value";
}

TEST_F(GUIKeyframesTest, WhatEvaluationLeavesAlone) {
    float field = 3.0f;
    GUISingleKeyframeList* all = List(&field, {{10.0f, 5.0f, kGUIKeyInterpolate}});
    all->SetAllDisabled(true);
    EXPECT_EQ(At(all, 5.0f), 3.0f) << "every key disabled";

    // The field still holds 3 here because the disabled list before it wrote nothing.
    GUISingleKeyframeList* odd = List(&field, {{10.0f, 5.0f, kGUIKeyNoTransition}});
    EXPECT_EQ(At(odd, 5.0f), 3.0f) << "a transition that is none of the three";

    // From time 0 to a key at frame 0 there is no span to divide by; the result is the initial
    // value, not the key's 9.
    GUISingleKeyframeList* zero = List(&field, {{0.0f, 9.0f, kGUIKeyInterpolate}});
    zero->initialValue = 4.0f;
    EXPECT_EQ(At(zero, 0.0f), 4.0f) << "a key at frame 0 evaluated at 0 gives the initial value";

    GUISingleKeyframeList none;
    none.Evaluate(5.0f);  // no target: nothing to write
    EXPECT_EQ(none.target, nullptr);
    EXPECT_EQ(none.channel, -1);

    // Disabled keys are skipped: with the middle key off, 10 -> 30 blends.
    GUISingleKeyframeList* skip = List(&field, {{10.0f, 0.0f, kGUIKeyInterpolate},
                                                {20.0f, 100.0f, kGUIKeyInterpolate},
                                                {30.0f, 20.0f, kGUIKeyInterpolate}});
    // Without the middle key the blend runs from 0 at frame 10 to 20 at frame 30, so frame 20
    // gives 10; with it, the result would be 100.
    skip->FindKey(20.0f)->SetDisabled(true);
    EXPECT_FLOAT_EQ(At(skip, 20.0f), 10.0f);
}

TEST_F(GUIKeyframesTest, EditingKeepsTheKeysInOrder) {
    float field = 2.0f;
    GUISingleKeyframeList* list = List(&field, {});
    EXPECT_EQ(list->initialValue, 2.0f) << "the target's value when it was made";
    list->SetKey(20.0f, 1.0f, kGUIKeyInterpolate);
    list->SetKey(10.0f, 2.0f, kGUIKeySnap);
    list->SetKey(30.0f, 3.0f, kGUIKeyInterpolate);
    // A second key at a frame that has one changes that key's value and transition; the list below
    // still has three frames.
    GUISingleKeyframe* same = list->SetKey(20.0f, 9.0f, kGUIKeySine);
    std::vector<float> frames;
    for (GUISingleKeyframe* k = list->FirstKey(); k; k = k->NextKey())
        frames.push_back(k->frame);
    EXPECT_EQ(frames, (std::vector<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(same->value, 9.0f);
    EXPECT_EQ(same->Transition(), kGUIKeySine);

    // The new key copies the key at 20, value and transition, and not the value the curve has at
    // 25.
    list->SplitAt(25.0f);
    ASSERT_NE(list->FindKey(25.0f), nullptr);
    EXPECT_EQ(list->FindKey(25.0f)->value, 9.0f) << "the value of the key before it";
    EXPECT_EQ(list->FindKey(25.0f)->Transition(), kGUIKeySine);
    list->FindKey(10.0f)->SetDisabled(true);
    list->SplitAt(5.0f);
    EXPECT_EQ(list->FindKey(5.0f)->value, 2.0f) << "no key before it: the initial value";
    EXPECT_EQ(list->FindKey(5.0f)->Transition(), kGUIKeyInterpolate);
    // The key before this one, at 10, has just been disabled; the split does not copy that state.
    list->SplitAt(12.0f);
    EXPECT_FALSE(list->FindKey(12.0f)->IsDisabled()) << "a split key is enabled";
    const int32_t count = list->keys.Count();
    list->SplitAt(0.0f);
    list->SplitAt(-3.0f);
    list->SplitAt(20.0f);
    EXPECT_EQ(list->keys.Count(), count) << "frames of 0 or less, and keys, are not split";

    // Both searches count a key at the very frame asked for, and give null past the ends: the last
    // key is at 30, the first at 5.
    EXPECT_EQ(list->FindKeyAtOrAfter(21.0f)->frame, 25.0f);
    EXPECT_EQ(list->FindKeyAtOrAfter(20.0f)->frame, 20.0f);
    EXPECT_EQ(list->FindKeyAtOrAfter(31.0f), nullptr);
    EXPECT_EQ(list->FindKeyAtOrBefore(24.0f)->frame, 20.0f);
    EXPECT_EQ(list->FindKeyAtOrBefore(1.0f), nullptr);
    // Only a key at exactly the frame given will do; Reset further down then writes this new
    // initial value, 3, into the field.
    EXPECT_TRUE(list->SetInitialFromKey(30.0f));
    EXPECT_EQ(list->initialValue, 3.0f);
    EXPECT_FALSE(list->SetInitialFromKey(31.0f));
    EXPECT_TRUE(list->DeleteKey(25.0f));
    EXPECT_FALSE(list->DeleteKey(25.0f));
    list->Reset();
    EXPECT_EQ(field, 3.0f);

    // A pose frozen: every key off, then the one at or after the time on.
    list->SetAllDisabled(true);
    // The search finds disabled keys too, here the one at 30. Its value and the initial value are
    // both 3, so the curve is flat before and after it.
    list->FindKeyAtOrAfter(26.0f)->SetDisabled(false);
    EXPECT_EQ(At(list, 28.0f), 3.0f);
    EXPECT_EQ(At(list, 50.0f), 3.0f);
}

TEST_F(GUIKeyframesTest, AnObjectEvaluatesOnlyWhenItsTimeChanged) {
    GUIGroup group;
    auto* list = new GUISingleKeyframeList(kGUIChannelColourA, &group.colour[3]);
    group.keyframes.InsertAfter(list, nullptr);
    list->SetKey(10.0f, 0.0f, kGUIKeyInterpolate);  // 255 at time 0, 0 at 10
    group.time = 5.0f;
    EXPECT_TRUE(group.EvaluateKeyframes());
    EXPECT_FLOAT_EQ(group.colour[3], 127.5f);
    // A marker no evaluation would give: if it survives, the second call wrote nothing.
    group.colour[3] = 1.0f;
    EXPECT_FALSE(group.EvaluateKeyframes()) << "the same time again";
    EXPECT_EQ(group.colour[3], 1.0f);
    group.time = 2.0f;
    EXPECT_TRUE(group.EvaluateKeyframes()) << "an earlier time evaluates again";
    // 255 * (1 - 2 / 10) = 204.
    EXPECT_FLOAT_EQ(group.colour[3], 204.0f);
    EXPECT_EQ(group.keyframes.FindByChannel(kGUIChannelColourA), list);
    EXPECT_EQ(group.keyframes.FindByChannel(kGUIChannelColourR), nullptr);

    // A copy has its own lists driving its own fields, from its start.
    GUIGroup copy(group);
    GUISingleKeyframeList* copied = copy.keyframes.FindByChannel(kGUIChannelColourA);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, list);
    EXPECT_EQ(copied->target, &copy.colour[3]);
    // The copy's list keeps the start value of the original list, though the group's alpha stood
    // at 204 when it was copied.
    EXPECT_EQ(copied->initialValue, 255.0f);
    EXPECT_EQ(copied->keys.Count(), 1);
    EXPECT_EQ(copy.time, 0.0f);
    EXPECT_EQ(copy.evaluatedTime, -1.0f);
}

// Lists read from a file bind to the fields of their channels with the
// values as read; a channel the object does not have binds nothing, and a
// transition the reader does not know leaves the target alone.
TEST_F(GUIKeyframesTest, ListsReadFromAFileBindAsTheyAreRead) {
    // A null transition leaves the TransitionType line out altogether.
    auto key = [](const char* frame, const char* value, const char* transition) {
        std::string text =
            std::string("begin SingleKeyframe\nFrame ") + frame + "\nFrameValue " + value + "\n";
        if (transition)
            text += std::string("TransitionType ") + transition + "\n";
        return text + "end\n";
    };
    auto list = [](int channel, const std::string& keys) {
        return "begin KeyframeList\nType " + std::to_string(channel) + "\nbegin Keyframes\n" +
               keys + "end\nend\n";
    };
    // Position and Colour stand before the lists because binding takes the initial values from the
    // fields as read so far: 4 for x, and 40 for alpha, the first number of Colour.
    WriteProject("gui/keys.gix",
                 "begin page\nName Page\nbegin objects\nbegin group\nName Box\n"
                 "Position 1 4 0 0\nColour 40 255 255 255\n"
                 "begin SingleKeyframes\n" +
                     list(0, key("10", "14", "Interpolate") + key("20", "0", "Sine")) +
                     list(16, key("10", "240", "Snap")) + list(99, key("10", "1", nullptr)) +
                     list(1, key("10", "50", "Wobble")) + "end\nend\nend\nend\n");
    PageCollection* pages = gui->LoadPageCollections("gui\\keys.gix", 0, nullptr);
    ASSERT_NE(pages, nullptr);
    GUIDrawObject* box = pages->FindPage("Page")->FindDescendant("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->keyframes.Count(), 4);
    GUISingleKeyframeList* x = box->keyframes.FindByChannel(kGUIChannelPositionX);
    GUISingleKeyframeList* alpha = box->keyframes.FindByChannel(kGUIChannelColourA);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(x->target, &box->position[0]);
    EXPECT_EQ(x->initialValue, 4.0f);
    EXPECT_EQ(alpha->target, &box->colour[3]);
    EXPECT_EQ(alpha->initialValue, 40.0f);
    EXPECT_EQ(x->keys.Count(), 2);
    EXPECT_EQ(static_cast<GUISingleKeyframe*>(x->keys.Tail())->Transition(), kGUIKeySine);
    // The list is kept and counted, but with no target.
    EXPECT_EQ(box->keyframes.FindByChannel(99)->target, nullptr) << "no such channel";
    GUISingleKeyframeList* y = box->keyframes.FindByChannel(1);
    EXPECT_EQ(y->target, &box->position[1]);
    EXPECT_EQ(y->FirstKey()->Transition(), kGUIKeyNoTransition);

    // Halfway from 4 to 14 is 9. At time 15 below, x is halfway along the sine from 14 to 0, which
    // is 7, and alpha has passed its snap at 10.
    box->time = 5.0f;
    box->EvaluateKeyframes();
    EXPECT_FLOAT_EQ(box->position[0], 9.0f);
    EXPECT_EQ(box->colour[3], 40.0f) << "snapped: the value before";
    EXPECT_EQ(box->position[1], 0.0f) << "an unknown transition leaves the target";
    box->time = 15.0f;
    box->EvaluateKeyframes();
    EXPECT_FLOAT_EQ(box->position[0], 7.0f);
    EXPECT_EQ(box->colour[3], 240.0f);
}

}  // namespace
