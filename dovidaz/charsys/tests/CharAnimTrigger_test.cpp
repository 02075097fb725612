// Animation triggers: the type registry, ranges and their search, the firing
// rule in every mode, the entry's fired bits, the older single-range form,
// the bind step and the editor classes.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "davade/qomath/qohalf.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTrigger.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"

namespace {

// What the test type's callback saw.
struct CharAnimTriggerTest_Call {
    CharAnimTrigger* trigger;
    CharAnimTriggerRange* range;
    uint32_t flags;
};
// The callback is a plain function, so it reaches the fixture's vector through this pointer, which
// SetUp sets and TearDown clears.
std::vector<CharAnimTriggerTest_Call>* g_charAnimTriggerTestCalls = nullptr;

void CharAnimTriggerTest_record(CharAnimTriggerCBData* data) {
    g_charAnimTriggerTestCalls->push_back({data->trigger, data->range, data->flags});
}

// A payload whose fire mode the test sets, and conditions it can veto with.
struct CharAnimTriggerTest_Payload : CharAnimTriggerData {
    using CharAnimTriggerData::CharAnimTriggerData;
    int32_t GetFireMode() override { return mode; }
    int32_t mode = 0;
};
struct CharAnimTriggerTest_Conditions : CharAnimTriggerContextData {
    using CharAnimTriggerContextData::CharAnimTriggerContextData;
    bool IsSatisfied(void*, CharAnimState*, CharAnimTrigger*) override { return pass; }
    bool pass = true;
};

// Sets up the pools, the class registry and one trigger type named "Test", whose calls the tests
// read back from `calls`. Triggers made by Trigger() are deleted in TearDown; those a test makes
// in another way must be put in `made` or deleted by the test.
class CharAnimTriggerTest : public CharSysPoolsTest<::testing::Test> {
protected:
    CharAnimTriggerTest() : CharSysPoolsTest("trigger tests", "trigger tests: framework") {}

    void SetUp() override {
        // The order matters: the framework and the pools first, then the classes, then the trigger
        // type, which takes the two class records. The macro is needed because a fatal failure
        // inside a helper returns only from that helper.
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x40000, 16));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x100000));
        CharSys_RegisterClasses(&g_edClassRegistry);
        payloadClass = g_edClassRegistry.RegisterClass("Test Trigger Data", nullptr, 0x20020u,
                                                       nullptr, nullptr);
        contextClass = g_edClassRegistry.RegisterClass("Test Trigger Conditions", nullptr, 0x20020u,
                                                       nullptr, nullptr);
        ASSERT_TRUE(payloadClass && contextClass);
        type = CharAnimTriggerType_Register("Test", CharAnimTriggerTest_record, payloadClass,
                                            contextClass);
        ASSERT_NE(type, nullptr);
        g_charAnimTriggerTestCalls = &calls;
        // The frames are stored as halves. With 30 as the exit and 1 as the loop frame, a wrapped
        // step from 28.5 to 1.5 covers the tail 28.5 to 30 and then the window 1 to 1.5.
        entry.exitFrame = QoFloatToHalf(30.0f);
        entry.loopFrame = QoFloatToHalf(1.0f);
    }
    void TearDown() override {
        for (CharAnimTrigger* t : made) {
            // The payload lives in the fixture's deque and the conditions can be a test's local,
            // so the trigger's destructor must find neither.
            t->data = {};  // the test's own objects
            t->conditions = {};
            delete t;
        }
        g_charAnimTriggerTestCalls = nullptr;
        // Comes last, so that the triggers are deleted before the pools and the framework go.
        ResetCharSysAndFramework();
    }

    // A trigger of the test type with the payload (mode) and ranges given.
    CharAnimTrigger* Trigger(int32_t mode, std::vector<std::pair<float, float>> list) {
        // False keeps the constructor from making a payload, as the test's own goes in below.
        auto* t = new CharAnimTrigger(&entry, "Test", false);
        // A deque keeps its elements in place when it grows at the end; in a vector the payload
        // pointers of earlier triggers would dangle after a reallocation.
        payloads.emplace_back(t).mode = mode;
        t->data = {payloadClass, &payloads.back(), 0};
        for (auto [s, e] : list)
            t->AddRange(s, e, false);
        made.push_back(t);
        return t;
    }

    EdClassInfo* payloadClass = nullptr;
    EdClassInfo* contextClass = nullptr;
    CharAnimTriggerType* type = nullptr;
    // Outlives TearDown, so a test that lists triggers in it has to empty the list before it ends.
    CharAnimEntry entry;
    CharAnimState state{nullptr, &entry, 1};
    std::deque<CharAnimTriggerTest_Payload> payloads;
    std::vector<CharAnimTrigger*> made;
    std::vector<CharAnimTriggerTest_Call> calls;
};

TEST_F(CharAnimTriggerTest, TheBuiltInTypesRegisterInOrderAndAreFoundByExactName) {
    // Set before the registration, so that the built-in types pick it up; the SFX type is checked
    // for it below.
    CharAnimTriggerType_SetBuiltInContextClass(contextClass);
    CharAnimTriggerType_RegisterBuiltIns();
    std::vector<std::string> names;
    for (CharAnimTriggerType* t = g_charAnimTriggerTypes.Head(); t; t = t->Next())
        names.push_back(t->name);
    // "Test" comes first because SetUp registered it before the built-ins.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Test", "Trigger Layers", "SFX", "VFX", "Particle"}));
    CharAnimTriggerType* sfx = CharAnimTriggerType_FindByName("SFX");
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(sfx->dataClass, g_edClassRegistry.FindClass("Animation Trigger SFX Data"));
    EXPECT_EQ(sfx->contextClass, contextClass);
    EXPECT_EQ(sfx->callback, CharAnimTrigger_FireSound);
    EXPECT_EQ(CharAnimTriggerType_FindByDataClass(sfx->dataClass), sfx);
    EXPECT_EQ(CharAnimTriggerType_FindByName("sfx"), nullptr);  // case matters
    EXPECT_EQ(CharAnimTriggerType_FindByName(nullptr), nullptr);
    EXPECT_EQ(CharAnimTriggerType_FindByDataClass(nullptr), nullptr);

    CharAnimTriggerType_SetBuiltInEnabled(false);
    EXPECT_EQ(type->enabled, 1);  // not a built-in
    EXPECT_EQ(sfx->enabled, 0);
    CharAnimTriggerType_SetAllEnabled(true);
    EXPECT_EQ(sfx->enabled, 1);
}

TEST_F(CharAnimTriggerTest, RangesAreFoundByTheirWindowAndTheWalkStopsEarly) {
    struct Case {
        std::vector<std::pair<float, float>> ranges;
        float from, to;
        int32_t found;  // index of the range found, -1 none
    };
    // A hit needs start < to and end > from, both strict. For the range 10 to 12 and the window 11
    // to 11.5, 10 < 11.5 and 12 > 11 hold; for the window 9 to 10, 10 < 10 fails. The fourth and
    // fifth rows hold the same ranges in swapped order: with 20 first, 20 < 7 fails and 5 to 8 is
    // not reached.
    const Case cases[] = {
        {{{10, 12}}, 9, 10, -1},   // start must be below to
        {{{10, 12}}, 12, 13, -1},  // end must be above from
        {{{10, 12}}, 11, 11.5f, 0},
        {{{20, 25}, {5, 8}}, 6, 7, -1},  // not ordered: the walk stops at 20
        {{{5, 8}, {20, 25}}, 6, 7, 0},
        {{}, 0, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        CharAnimTrigger* t = Trigger(0, c.ranges);
        CharAnimTriggerRange* hit = t->FindRange(c.from, c.to);
        EXPECT_EQ(hit ? t->ranges.IndexOf(hit) : -1, c.found);
    }
}

TEST_F(CharAnimTriggerTest, OrderedRangesGoBeforeThoseOfEqualStart) {
    CharAnimTrigger* t = Trigger(0, {});
    // The list grows as 5-6, then 1-2 in front of it, then 5-9 between the two, then 7-8 at the
    // tail.
    CharAnimTriggerRange* first = t->AddRange(5, 6, true);
    t->AddRange(1, 2, true);
    CharAnimTriggerRange* later = t->AddRange(5, 9, true);
    t->AddRange(7, 8, true);
    std::vector<float> starts;
    for (CharAnimTriggerRange* r = t->ranges.Head(); r; r = r->Next())
        starts.push_back(r->start);
    EXPECT_EQ(starts, (std::vector<float>{1, 5, 5, 7}));
    EXPECT_EQ(t->ranges.GetNth(1), later);
    // Both ranges starting at 5 overlap this window, so the answer shows that the first in the
    // list wins.
    EXPECT_EQ(t->FindRange(5.5f, 5.6f), later);
    EXPECT_NE(first, later);
}

// One trigger fired over several steps; each row gives the calls' flags.
TEST_F(CharAnimTriggerTest, FiringFollowsTheModeOfThePayload) {
    struct Step {
        float from, to;
        bool wrapped;
    };
    struct Case {
        const char* what;
        int32_t mode;
        std::pair<float, float> range;
        std::vector<Step> steps;
        std::vector<uint32_t> flags;  // of the calls made
    };
    // A plain firing here gives flag 4 and a repeat adds 2, so 4 | 2 is 6. In mode 1 the step 9.5
    // to 10.5 crosses frame 10, so the window becomes 10 to 10.5 and the range 9 to 10 misses, as
    // 10 > 10 fails; mode 0 keeps 9.5 and hits. The step 9.2 to 9.6 crosses no whole frame and is
    // searched as it stands. In the last row the first step sets the bit, and the tail from 29.5
    // to 30 then hits the same range again.
    const Case cases[] = {
        {"mode 0 fires on every overlapping update",
         0,
         {10, 20},
         {{11, 12, false}, {12, 13, false}, {13, 14, false}},
         {4, 4, 4}},
        {"mode 2 as well", 2, {10, 20}, {{11, 12, false}, {12, 13, false}}, {4, 4}},
        {"another mode fires once while its bit stays set",
         7,
         {10, 20},
         {{11, 12, false}, {12, 13, false}, {13, 14, false}},
         {4}},
        {"mode 1, a point range on a whole frame is never hit",
         1,
         {10, 10},
         {{9.5f, 10.5f, false}, {9.9f, 10.1f, false}},
         {}},
        {"mode 1 starts the window at the whole frame crossed",
         1,
         {9, 10},
         {{9.5f, 10.5f, false}},
         {}},
        {"mode 0 hits the same step", 0, {9, 10}, {{9.5f, 10.5f, false}}, {4}},
        {"mode 1 within a frame", 1, {9, 10}, {{9.2f, 9.6f, false}}, {4}},
        {"a wrapped tail fires once, the main window is not searched",
         1,
         {29, 30},
         {{28.5f, 1.5f, true}},
         {4}},
        {"a wrapped step still searches the main window", 0, {1, 2}, {{28.5f, 1.5f, true}}, {4}},
        {"a wrapped tail after a firing is a repeat in mode 7",
         7,
         {29, 30},
         {{28.6f, 29.5f, false}, {29.5f, 1.5f, true}},
         {4, 4 | 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        CharAnimTrigger* t = Trigger(c.mode, {c.range});
        // Kept across the steps of one case, since a mode such as 7 depends on the bit left by the
        // step before, and fresh for the next case.
        uint8_t fired = 0;
        for (const Step& s : c.steps)
            t->Fire(nullptr, &state, s.from, s.to, s.wrapped, &fired);
        std::vector<uint32_t> flags;
        for (const auto& call : calls) {
            flags.push_back(call.flags);
            EXPECT_EQ(call.trigger, t);
            EXPECT_EQ(call.range, t->ranges.Head());
        }
        EXPECT_EQ(flags, c.flags);
    }
}

TEST_F(CharAnimTriggerTest, BlendFlagsConditionsAndDisabledTypesHoldFiringBack) {
    // Linked as state.newer, it puts the fixture's state under a newer one, which is the
    // fading-out condition.
    CharAnimState above{nullptr, &entry, 2};
    struct Case {
        const char* what;
        int32_t mode;
        uint8_t blendIn, blendOut;
        float blendTime;
        bool newer, pass, enabled;
        uint8_t firedBefore;
        int32_t calls;
        uint32_t flags;
        uint8_t firedAfter;
    };
    // A firing held back by the blend flags or the conditions also clears the bit, 1 to 0, so a
    // later firing is not taken for a repeat. In the last row the bit itself causes the silence
    // and stays 1. With a newer state above, blendOut decides and the flag is 8; otherwise the
    // flag is 4, and blendIn decides while blendTime is 0.3.
    const Case cases[] = {
        {"blending in, not allowed, mode 0", 0, 0, 1, 0.3f, false, true, true, 1, 0, 0, 0},
        {"blending in, not allowed, mode 1", 1, 0, 1, 0.3f, false, true, true, 1, 0, 0, 0},
        {"blending in, not allowed, mode 2", 2, 0, 1, 0.3f, false, true, true, 1, 0, 0, 0},
        {"blending in, allowed", 0, 1, 1, 0.3f, false, true, true, 1, 1, 4, 1},
        {"fading out, not allowed", 0, 1, 0, 0.0f, true, true, true, 1, 0, 0, 0},
        {"fading out, allowed", 0, 1, 1, 0.0f, true, true, true, 0, 1, 8, 1},
        {"conditions veto", 0, 1, 1, 0.0f, false, false, true, 1, 0, 0, 0},
        {"a disabled type calls nothing and keeps the bit", 7, 1, 1, 0.0f, false, true, false, 0, 0,
         0, 0},
        {"mode 7 with its bit set stays silent", 7, 1, 1, 0.0f, false, true, true, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        CharAnimTrigger* t = Trigger(c.mode, {{1, 100}});
        t->blendIn = c.blendIn;
        t->blendOut = c.blendOut;
        // Lives for one pass of the loop. The trigger's link to it is cut at the end of the pass,
        // as the trigger itself stays until TearDown.
        CharAnimTriggerTest_Conditions conditions(t);
        conditions.pass = c.pass;
        t->conditions = {contextClass, &conditions, 0};
        type->enabled = c.enabled ? 1 : 0;
        state.blendTime = c.blendTime;
        state.newer = c.newer ? &above : nullptr;
        uint8_t fired = c.firedBefore;
        t->Fire(nullptr, &state, 10, 11, false, &fired);
        ASSERT_EQ(int32_t(calls.size()), c.calls);
        if (c.calls) {
            EXPECT_EQ(calls[0].flags, c.flags);
        }
        EXPECT_EQ(fired, c.firedAfter);
        t->conditions = {};
    }
    // `above` is a local, so the fixture's state must not keep its address.
    state.newer = nullptr;
    type->enabled = 1;
}

TEST_F(CharAnimTriggerTest, UnknownTypesNeverFireAndObjectsOfForeignClassesAreIgnored) {
    auto* unknown = new CharAnimTrigger(&entry, "No Such Type");
    made.push_back(unknown);
    EXPECT_EQ(unknown->type, nullptr);
    EXPECT_EQ(unknown->data.object, nullptr);
    unknown->AddRange(1, 100, false);
    uint8_t fired = 0;
    unknown->Fire(nullptr, &state, 10, 11, false, &fired);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(fired, 0);

    // A payload whose class no type carries is never called into.
    CharAnimTrigger* t = Trigger(7, {{1, 100}});
    // The object is still a test payload, but its class record now names a class that no trigger
    // type uses, so Payload() refuses it. The mode falls back to 0, which gives two calls for two
    // steps; mode 7 would have given one.
    t->data.classInfo = g_edClassRegistry.FindClass("Character Anim Entry");
    EXPECT_EQ(t->Payload(), nullptr);
    t->Fire(nullptr, &state, 10, 11, false, &fired);  // mode 0 then
    t->Fire(nullptr, &state, 11, 12, false, &fired);
    EXPECT_EQ(calls.size(), 2u);
    // The entry is not a conditions object at all, so calling IsSatisfied on it would be undefined
    // behaviour; the class check has to reject it first.
    t->conditions = {g_edClassRegistry.FindClass("Character Anim Entry"), &entry, 0};
    EXPECT_EQ(t->Conditions(), nullptr);
}

TEST_F(CharAnimTriggerTest, TheEntryKeepsOneFiredBitPerTriggerModulo32) {
    std::vector<CharAnimTrigger*> list;
    for (int32_t i = 0; i < 33; ++i) {
        // The first 32 triggers cover 10 to 20 and the 33rd covers 50 to 60, so each window below
        // reaches one group only.
        CharAnimTrigger* t = Trigger(7, {{i == 32 ? 50.0f : 10.0f, i == 32 ? 60.0f : 20.0f}});
        entry.triggers.AddTail(t);
    }
    uint32_t mask = 0;
    entry.FireTriggers(nullptr, &state, 11, 12, false, &mask);
    // The first 32 triggers set bits 0 to 31; index 32 modulo 32 is 0, so the 33rd uses bit 0.
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(calls.size(), 32u);
    // The 33rd shares the first one's bit: already set, it stays silent.
    entry.FireTriggers(nullptr, &state, 51, 52, false, &mask);
    // The first trigger misses the window 51 to 52, and that miss leaves bit 0 set, or the 33rd
    // would have fired.
    EXPECT_EQ(calls.size(), 32u);
    // With bit 0 cleared by hand the 33rd is free to fire.
    mask &= ~1u;
    entry.FireTriggers(nullptr, &state, 51, 52, false, &mask);
    EXPECT_EQ(calls.size(), 33u);
    EXPECT_EQ(calls.back().trigger, made.back());
    entry.triggers.Clear();  // the fixture deletes them
}

TEST_F(CharAnimTriggerTest, OlderSingleRangesConvertOnceAndAreAtLeastAFrameLong) {
    struct Case {
        float start, end;
        uint8_t fraction;
        float span;
        float wantStart, wantEnd;
    };
    // With the fraction flag the values are multiplied by the span: 0.25 and 0.75 of 40 give 10
    // and 30, and 0.5 twice gives 20 and 20, stretched to 21 for the minimum of one frame. Without
    // it the frames are kept, and 8 to 8.5 becomes 8 to 9.
    const Case cases[] = {
        {0.5f, 0.5f, 1, 40.0f, 20.0f, 21.0f},
        {3.0f, 9.0f, 0, 40.0f, 3.0f, 9.0f},
        {0.25f, 0.75f, 1, 40.0f, 10.0f, 30.0f},
        {8.0f, 8.5f, 0, 40.0f, 8.0f, 9.0f},
    };
    for (const Case& c : cases) {
        CharAnimTrigger* t = Trigger(0, {});
        t->legacyStart = c.start;
        t->legacyEnd = c.end;
        t->legacyFraction = c.fraction;
        entry.triggers.AddTail(t);
    }
    entry.ConvertLegacyTriggerRanges(40.0f);
    // The first call leaves legacyStart at -1, which marks the trigger as converted; a second
    // conversion would add another range and the count of 1 below would fail.
    entry.ConvertLegacyTriggerRanges(40.0f);  // nothing more
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CharAnimTrigger* t = made[i];
        ASSERT_EQ(t->ranges.GetCount(), 1);
        EXPECT_FLOAT_EQ(t->ranges.Head()->start, cases[i].wantStart);
        EXPECT_FLOAT_EQ(t->ranges.Head()->end, cases[i].wantEnd);
        EXPECT_EQ(t->legacyStart, -1.0f);
    }
    entry.triggers.Clear();
}

TEST_F(CharAnimTriggerTest, BindingDropsEffectTriggersWithLayersAndResolvesTheRest) {
    CharAnimTriggerType_RegisterBuiltIns();
    CharAnimSet set;
    entry.owner = &set;
    auto* effect = new CharAnimTrigger(&entry, "Effect");
    effect->data = {g_edClassRegistry.FindClass("Animation Trigger Layers Data"),
                    new CharAnimTriggerLayersData(effect), 0};
    auto* layers = new CharAnimTrigger(&entry, "Trigger Layers");
    auto* effectOther = new CharAnimTrigger(&entry, "Effect");  // no payload: kept
    auto* vfx = new CharAnimTrigger(&entry, "VFX", false);      // read without payload
    for (CharAnimTrigger* t : {effect, layers, effectOther, vfx})
        entry.triggers.AddTail(t);
    entry.BindTriggers();
    // Only `effect`, an "Effect" trigger with a layers payload, is dropped: four become three and
    // the others keep their order.
    ASSERT_EQ(entry.triggers.Count(), 3);
    EXPECT_EQ(entry.triggers.ElementAt(0), layers);
    EXPECT_EQ(entry.triggers.ElementAt(1), effectOther);
    EXPECT_EQ(set.attributes & 1, 1);
    EXPECT_EQ(layers->type, CharAnimTriggerType_FindByName("Trigger Layers"));
    ASSERT_NE(layers->Payload(), nullptr);
    EXPECT_EQ(layers->Payload()->owner, layers);
    // The payload a file did not hold is made with its class's defaults and
    // resolved: no effect library, so no effect id.
    ASSERT_NE(vfx->Payload(), nullptr);
    EXPECT_EQ(static_cast<CharAnimTriggerVFXData*>(vfx->Payload())->effectId, -1);
    // These triggers were not put in `made`, so the entry deletes them. The owner link goes too,
    // because the set is a local and the entry lives on into teardown.
    entry.triggers.DeleteAll();
    entry.owner = nullptr;
}

TEST_F(CharAnimTriggerTest, TheEditorClassesCreateTriggersAndRangesUnderTheirParents) {
    CharAnimTriggerType_RegisterBuiltIns();
    EdClassInfo* triggerClass = g_edClassRegistry.FindClass("Character Anim Trigger");
    EdClassInfo* rangeClass = g_edClassRegistry.FindClass("Character Anim Trigger Range");
    ASSERT_TRUE(triggerClass && rangeClass);
    EdClassInfo* entryClass = g_edClassRegistry.FindClass("Character Anim Entry");
    EXPECT_EQ(entryClass->FindComponentByName("Triggers")->componentClass, triggerClass);
    EXPECT_EQ(triggerClass->FindComponentByName("Ranges")->componentClass, rangeClass);

    CharAnimTriggerHelper* helper = CharAnimTriggerHelper::Instance();
    CharAnimTriggerHelper::Params params;
    params.triggerType = CharSysStrDup("SFX");
    EXPECT_EQ(helper->CreateObject(&params, 4, 0, nullptr, nullptr), nullptr);  // no entry
    auto* t = static_cast<CharAnimTrigger*>(helper->CreateObject(&params, 4, 0, &entry, nullptr));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(helper->CountObjects(&entry), 1);
    EXPECT_EQ(helper->NextObject(nullptr, &entry), t);
    EXPECT_EQ(helper->NextObject(t, &entry), nullptr);
    EXPECT_EQ(t->data.classInfo, g_edClassRegistry.FindClass("Animation Trigger SFX Data"));
    auto* sfx = static_cast<CharAnimTriggerSFXData*>(t->Payload());
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(sfx->owner, t);
    EXPECT_EQ(sfx->atRoot, 1);
    EXPECT_EQ(sfx->chance, 100.0f);
    EXPECT_EQ(sfx->GetFireMode(), 1);
    for (float c : t->editorColour) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
    }
    char text[64];
    EdRef* nameRef = triggerClass->FindRef("AnimTrigger Name", 0);
    ASSERT_NE(nameRef, nullptr);
    nameRef->GetValue(t, 0, text, sizeof text);
    EXPECT_STREQ(text, "SFX");
    // A trigger without a name of its own shows its type alone; once named, it shows the name
    // followed by the type in brackets.
    t->name = CharSysStrDup("Step");
    nameRef->GetValue(t, 0, text, sizeof text);
    EXPECT_STREQ(text, "Step (SFX)");

    CharAnimTriggerRangeHelper* ranges = CharAnimTriggerRangeHelper::Instance();
    CharAnimTriggerRangeHelper::Params r{5, 6};
    ranges->CreateObject(nullptr, 4, 0, t, nullptr);  // 1 to 2, at the tail
    ranges->CreateObject(&r, 4, 0, t, nullptr);
    r = {3, 4};
    // The flag sorts the range in by its start: the list holds 1 and 5 at this point, and 3 goes
    // between them, where the two unflagged ranges went to the tail.
    ranges->CreateObject(&r, 4, kCharAnimTriggerRangeOrdered, t, nullptr);
    std::vector<float> starts;
    for (auto* x = static_cast<CharAnimTriggerRange*>(ranges->NextObject(nullptr, t)); x;
         x = static_cast<CharAnimTriggerRange*>(ranges->NextObject(x, t)))
        starts.push_back(x->start);
    EXPECT_EQ(starts, (std::vector<float>{1, 3, 5}));
    // No parent is passed, so the range is found through its owner; removing the first of three
    // leaves two.
    EXPECT_EQ(ranges->DeleteObject(t->ranges.Head(), 0, nullptr, nullptr), 1);
    EXPECT_EQ(ranges->CountObjects(t), 2);
    EXPECT_EQ(helper->DeleteObject(t, 0, nullptr, nullptr), 1);
    EXPECT_EQ(helper->CountObjects(&entry), 0);
}

TEST_F(CharAnimTriggerTest, TriggersWithRangesAndPayloadsReadBackFromAnObjectFile) {
    CharAnimTriggerType_RegisterBuiltIns();
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 0, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    set->name = CharSysStrDup("Walk");
    auto* e = static_cast<CharAnimEntry*>(
        CharAnimEntryHelper::Instance()->CreateObject(nullptr, 4, 0, set, nullptr));
    ASSERT_NE(e, nullptr);
    CharAnimTriggerHelper::Params params;
    params.triggerType = CharSysStrDup("SFX");
    auto* sound = static_cast<CharAnimTrigger*>(
        CharAnimTriggerHelper::Instance()->CreateObject(&params, 4, 0, e, nullptr));
    // The name is freed right after use, so the trigger must hold its own copy; `params` then
    // serves for the second trigger.
    CharSysStrFree(params.triggerType);
    params.triggerType = CharSysStrDup("Particle");
    auto* particles = static_cast<CharAnimTrigger*>(
        CharAnimTriggerHelper::Instance()->CreateObject(&params, 4, 0, e, nullptr));
    ASSERT_TRUE(sound && particles);
    sound->name = CharSysStrDup("Footstep");
    sound->blendOut = 0;
    auto* sfx = static_cast<CharAnimTriggerSFXData*>(sound->Payload());
    sfx->soundName = CharSysStrDup("step");
    sfx->chance = 40.0f;
    // Bit 40 lies above the low 32, so a field cut to 32 bits would read back as 0.
    sfx->locators = uint64_t(1) << 40;
    CharAnimTriggerRangeHelper::Params r{4, 6};
    CharAnimTriggerRangeHelper::Instance()->CreateObject(&r, 4, 0, sound, nullptr);
    r = {12, 13};
    CharAnimTriggerRangeHelper::Instance()->CreateObject(&r, 4, 0, sound, nullptr);
    auto* ptl = static_cast<CharAnimTriggerPTLData*>(particles->Payload());
    ptl->typeName = CharSysStrDup("dust");
    ptl->rate = 25;
    // Written before the sets are deleted. After DeleteAll the pointers above are dead, and
    // whatever is found in the list must come from the file.
    const std::string file = CharSysWriteObjectFile();
    g_charAnimSetList.DeleteAll();

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    ASSERT_EQ(g_charAnimSetList.GetCount(), 1);
    CharAnimEntry* read = g_charAnimSetList.Head()->value->entries.Head();
    ASSERT_NE(read, nullptr);
    // Binding resolves what the file holds by name, such as the trigger's type pointer checked
    // below.
    read->Bind();
    ASSERT_EQ(read->triggers.Count(), 2);
    CharAnimTrigger* a = read->triggers.ElementAt(0);
    EXPECT_EQ(a->owner, read);
    EXPECT_STREQ(a->name, "Footstep");
    EXPECT_STREQ(a->typeName, "SFX");
    EXPECT_EQ(a->type, CharAnimTriggerType_FindByName("SFX"));
    EXPECT_EQ(a->blendIn, 1);
    EXPECT_EQ(a->blendOut, 0);
    ASSERT_EQ(a->ranges.GetCount(), 2);
    EXPECT_EQ(a->ranges.Head()->start, 4.0f);
    EXPECT_EQ(a->ranges.Tail()->end, 13.0f);
    EXPECT_EQ(a->ranges.Head()->owner, a);
    auto* readSfx = static_cast<CharAnimTriggerSFXData*>(a->Payload());
    ASSERT_NE(readSfx, nullptr);
    EXPECT_EQ(a->data.classInfo, g_edClassRegistry.FindClass("Animation Trigger SFX Data"));
    EXPECT_EQ(readSfx->owner, a);
    EXPECT_STREQ(readSfx->soundName, "step");
    EXPECT_EQ(readSfx->chance, 40.0f);
    EXPECT_EQ(readSfx->locators, uint64_t(1) << 40);
    EXPECT_EQ(readSfx->atRoot, 1);
    CharAnimTrigger* b = read->triggers.ElementAt(1);
    auto* readPtl = static_cast<CharAnimTriggerPTLData*>(b->Payload());
    ASSERT_NE(readPtl, nullptr);
    EXPECT_STREQ(readPtl->typeName, "dust");
    EXPECT_EQ(readPtl->rate, 25);
    EXPECT_EQ(readPtl->typeId, -1);  // no such particle type
}
}  // namespace
