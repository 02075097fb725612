#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/GlobalClock.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Keyframe/KeyframeHelpers.h"
#include "dovidaz/Keyframe/KeyframeList.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Door {
    int32_t attributes;
    char name[32];
    float power;
    int32_t level;
    int8_t tone;
    float matrix[16];
    float colour[3];
};

// The doors of a test, found by name.
class DoorInterface : public EdClassInterface {
public:
    ~DoorInterface() override {
        for (Door* d : doors)
            delete d;
    }
    Door* Add(const char* name) {
        doors.push_back(new Door{});
        std::snprintf(doors.back()->name, sizeof doors.back()->name, "%s", name);
        return doors.back();
    }
    void* NextObject(void* previous, void*) override {
        size_t i = 0;
        if (previous)
            while (i < doors.size() && doors[i++] != previous) {
            }
        return i < doors.size() ? doors[i] : nullptr;
    }
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }
    std::vector<Door*> doors;
};

// Keyframe memory from a manager of its own; "Door" objects {Attributes,
// Name, Power (Float), Level (Int), Tone (Char), Matrix (Mtx), Colour}.
struct KeyframeTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        uintptr_t at = reinterpret_cast<uintptr_t>(space.data());
        uintptr_t end = at + space.size();
        ASSERT_TRUE(memory.CarveRegion(&at, &end, uint32_t(space.size() - 16)));
        memory.Init();
        g_keyframeMemory = &memory;
        doorClass = registry().RegisterClass("Door", &doors, 0, nullptr, nullptr);
        Prop(doorClass, "Int", "Attributes", offsetof(Door, attributes), 0, kEdRoleIdentifier);
        Prop(doorClass, "String", "Name", offsetof(Door, name), 32, kEdRoleName);
        power = Prop(doorClass, "Float", "Power", offsetof(Door, power));
        level = Prop(doorClass, "Int", "Level", offsetof(Door, level));
        tone = Prop(doorClass, "Char", "Tone", offsetof(Door, tone));
        matrix = Prop(doorClass, "Mtx", "Matrix", offsetof(Door, matrix));
        colour = Prop(doorClass, "Colour3", "Colour", offsetof(Door, colour));
        registry().AddAlias("Gate", "Door");
    }
    void TearDown() override {
        g_keyframeMemory = nullptr;
        g_animationClock = &g_globalClock;
        GlobalClockResetForTests();
        RegistryTest::TearDown();
    }
    // A list of the kind with keyframes {time, value, transition}.
    static KeyframeList* List(int32_t kind, std::initializer_list<std::array<float, 3>> keys) {
        KeyframeList* list = KeyframeList_Create(kind);
        for (const auto& k : keys)
            list->keyframes.InsertAfter(
                KeyframeList_CreateKeyframe(kind, list, k[0], k[1], int32_t(k[2])), nullptr);
        return list;
    }

    std::vector<uint8_t> space = std::vector<uint8_t>(0x40000);
    MemoryManager memory{"keyframes"};
    DoorInterface doors;
    EdClassInfo* doorClass = nullptr;
    EdRef* power = nullptr;
    EdRef* level = nullptr;
    EdRef* tone = nullptr;
    EdRef* matrix = nullptr;
    EdRef* colour = nullptr;
};

TEST_F(KeyframeTest, InterpolationAndTheKindMaps) {
    KeyframeList* floats = KeyframeList_Create(kKeyframeKindFloat);
    KeyframeList* ints = KeyframeList_Create(kKeyframeKindInt);
    EXPECT_EQ(floats->Lerp(1.0f, 4.0f, 0.5f), 2.5f);
    EXPECT_EQ(ints->Lerp(1.0f, 4.0f, 0.5f), 2.0f);  // truncated
    EXPECT_EQ(ints->Lerp(-1.0f, -4.0f, 0.5f), -2.0f);
    for (float c : {-7.0f, 0.0f, 100.0f}) {
        EXPECT_EQ(floats->Bezier(3.0f, c, 9.0f, -c, 0.0f), 3.0f);
        EXPECT_EQ(floats->Bezier(3.0f, c, 9.0f, -c, 1.0f), 9.0f);
    }
    EXPECT_EQ(floats->Bezier(0.0f, 0.0f, 10.0f, 10.0f, 0.25f), 1.5625f);
    delete floats;
    delete ints;

    const int32_t kinds[] = {9, 10, 11, 12, 13, 14, 15, 3};
    const int32_t types[] = {10, 4, 2, 0, 1, 9, 4, 4};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(KeyframeList_KindToType(kinds[i]), types[i]) << kinds[i];
    const int32_t fromTypes[][2] = {{0, 12}, {1, 13}, {2, 11}, {4, 10}, {6, 15}, {10, 9}, {9, -1}};
    for (const auto& t : fromTypes)
        EXPECT_EQ(KeyframeList_TypeToKind(t[0]), t[1]) << t[0];

    Keyframe* vector = KeyframeList_CreateKeyframe(kKeyframeKindVector, nullptr, 2.0f, 5.0f, 1);
    ASSERT_NE(dynamic_cast<KeyframeVector*>(vector), nullptr);
    EXPECT_EQ(vector->value, 0.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<KeyframeVector*>(vector)->vector) % 16, 0u);
    Keyframe* scalar = KeyframeList_CreateKeyframe(kKeyframeKindFloat, nullptr, 2.0f, 5.0f, 1);
    EXPECT_EQ(scalar->inControl, 5.0f);
    EXPECT_EQ(scalar->outControl, 5.0f);
    EXPECT_EQ(scalar->time, 2.0f);
    delete vector;
    delete scalar;
    g_keyframeMemory = nullptr;  // no memory: nothing is made
    EXPECT_EQ(KeyframeList_CreateKeyframe(kKeyframeKindFloat, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(KeyframeList_Create(kKeyframeKindFloat), nullptr);
}

TEST_F(KeyframeTest, ListsEvaluateIntoTheirTarget) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<std::array<float, 3>> keys;
        int32_t absolute;
        float time;
        float expected;  // NAN: nothing written
    };
    const float kNothing = -99.0f;
    const std::vector<Case> cases = {
        {"between", 10, {{0, 0, 0}, {10, 10, 0}}, 1, 5.0f, 5.0f},
        {"at the last", 10, {{0, 0, 0}, {10, 10, 0}}, 1, 10.0f, 10.0f},
        {"after the last", 10, {{0, 0, 0}, {10, 10, 0}}, 1, 12.0f, 10.0f},
        {"at the first", 10, {{0, 0, 0}, {10, 10, 0}}, 1, 0.0f, 0.0f},
        {"before the first", 10, {{0, 0, 0}, {10, 10, 0}}, 1, -1.0f, kNothing},
        {"step before its end", 10, {{0, 0, 0}, {10, 10, 2}}, 1, 9.99f, 0.0f},
        {"step at its end", 10, {{0, 0, 0}, {10, 10, 2}}, 1, 10.0f, 10.0f},
        {"bezier", 10, {{0, 0, 0}, {10, 10, 1}}, 1, 2.5f, 1.5625f},
        {"relative at 0", 10, {{0, 3, 0}, {10, 5, 0}}, 0, 0.0f, 6.0f},
        {"relative between", 10, {{0, 3, 0}, {10, 5, 0}}, 0, 5.0f, 7.0f},
        {"int halfway", 11, {{0, 1, 0}, {10, 4, 0}}, 1, 5.0f, 2.0f},
        {"empty", 10, {}, 1, 1.0f, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyframeList* list = List(c.kind, {});
        for (const auto& k : c.keys)
            list->keyframes.InsertAfter(
                KeyframeList_CreateKeyframe(c.kind, list, k[0], k[1], int32_t(k[2])), nullptr);
        list->absolute = c.absolute;
        union {
            float f;
            int32_t i;
        } field;
        if (c.kind == 11)
            field.i = -99;
        else
            field.f = kNothing;
        list->SetTarget(&field);
        list->Evaluate(c.time);
        EXPECT_EQ(c.kind == 11 ? float(field.i) : field.f, c.expected);
        delete list;
    }

    // A char list stores 200.9 as the byte 200; a float list bound to an Int
    // property is converted; lists without a target write nothing.
    KeyframeList* chars = List(kKeyframeKindChar, {{0, 200.9f, 0}});
    uint8_t byte = 0;
    chars->SetTarget(&byte);
    chars->Evaluate(0.0f);
    EXPECT_EQ(byte, 200);
    delete chars;
    Door door = {};
    KeyframeList* toInt = List(kKeyframeKindFloat, {{0, 7.9f, 0}});
    toInt->property = level;
    toInt->SetTarget(&door);
    toInt->Evaluate(0.0f);
    EXPECT_EQ(door.level, 7);
    toInt->SetTarget(nullptr);
    door.level = 1;
    toInt->Evaluate(0.0f);
    EXPECT_EQ(door.level, 1);
    delete toInt;
}

TEST_F(KeyframeTest, CaptureReadsTheRestValueOfCompoundKinds) {
    Door door = {};
    VuMtx m;
    QoMtxSetRotY(&m, 0x4000);  // a quarter turn
    const float lengths[3] = {2.0f, 3.0f, 4.0f};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= lengths[r];
    m.m[3][0] = 5.0f;
    m.m[3][1] = 6.0f;
    m.m[3][2] = 7.0f;
    std::memcpy(door.matrix, &m, 64);
    auto* list = static_cast<KeyframeListMatrix*>(KeyframeList_Create(kKeyframeKindMatrix));
    list->property = matrix;
    list->SetTarget(&door);
    list->Capture();
    EXPECT_FLOAT_EQ(list->scale[0], 2.0f);
    EXPECT_FLOAT_EQ(list->scale[1], 3.0f);
    EXPECT_FLOAT_EQ(list->scale[2], 4.0f);
    EXPECT_EQ(list->scale[3], 1.0f);
    EXPECT_EQ(list->translation[2], 7.0f);
    EXPECT_NEAR(list->rotationDegrees[1], 90.0f, 0.01f);
    EXPECT_EQ(list->rotationDegrees[3], 1.0f);
    EXPECT_NE(list->components, nullptr);
    delete list;

    door.colour[1] = 0.5f;
    auto* tint = static_cast<KeyframeListColour*>(KeyframeList_Create(kKeyframeKindColour));
    tint->property = colour;
    tint->SetTarget(&door);
    tint->Capture();
    EXPECT_EQ(tint->colour[1], 0.5f);
    delete tint;
    float quad[4] = {1, 2, 3, 4};
    auto* turn = static_cast<KeyframeListRotation*>(KeyframeList_Create(kKeyframeKindVector));
    turn->SetTarget(quad);
    turn->Capture();
    EXPECT_EQ(turn->baseRotation[3], 4.0f);
    delete turn;
    KeyframeList* plain = List(kKeyframeKindFloat, {{0, 1, 0}});
    plain->property = power;
    door.power = 8.0f;
    plain->SetTarget(&door);
    plain->Capture();  // nothing for scalar lists
    EXPECT_EQ(plain->keyframes.Head()->value, 1.0f);
    delete plain;
}

// An animation of "Door" (named through the alias "Gate" when read) with a
// Power list, a Level list, a list of no property and a vector list, and two
// events.
KeyframeListHeader* MakeAnimation(KeyframeTest& t) {
    auto* header = new KeyframeListHeader();
    header->length = 10.0f;
    header->endTime = 10.0f;
    header->playMode = kKeyframePlayLoop;
    std::strcpy(header->name, "Swing");
    std::strcpy(header->secondName, "Doors");
    header->classInfo = t.doorClass;
    KeyframeList* p = KeyframeTest::List(kKeyframeKindFloat, {{0, 0, 0}, {10, 10, 0}});
    p->property = t.power;
    p->absolute = 0;
    KeyframeList* l = KeyframeTest::List(kKeyframeKindInt, {{0, 1, 0}, {10, 4, 0}});
    l->property = t.level;
    header->InsertAfter(p, nullptr);
    header->InsertAfter(l, nullptr);
    header->InsertAfter(KeyframeTest::List(kKeyframeKindFloat, {{1, 1, 0}}), nullptr);
    header->InsertAfter(KeyframeList_Create(kKeyframeKindVector), nullptr);
    for (float at : {3.0f, 8.0f}) {
        auto* e = new KeyframeEvent();
        e->a = at;
        e->c = int32_t(at) * 10;
        header->events.InsertAfter(e, nullptr);
    }
    return header;
}

TEST_F(KeyframeTest, AnimationsReadBackFromTheirStreamLayout) {
    KeyframeListHeader* written = MakeAnimation(*this);
    for (int32_t version : {18, 13, 12, 10}) {
        SCOPED_TRACE(version);
        const std::string bytes = StreamOut([&](EdStream& s) { written->Serialise(&s); }, version);
        StreamIn in(bytes, version);
        KeyframeListHeader read;
        read.Serialise(&in.in);
        EXPECT_EQ(in.in.failed, 0);
        EXPECT_EQ(in.Position(), int64_t(bytes.size()));
        EXPECT_EQ(read.length, 10.0f);
        EXPECT_EQ(read.playMode, kKeyframePlayLoop);
        EXPECT_STREQ(read.name, "Swing");
        EXPECT_STREQ(read.secondName, version >= 14 ? "Doors" : "");
        EXPECT_EQ(read.classInfo, doorClass);
        ASSERT_EQ(read.GetCount(), 4);
        KeyframeList* p = read.Head();
        EXPECT_EQ(p->property, power);
        EXPECT_EQ(p->absolute, version > 10 ? 0 : 1);
        ASSERT_EQ(p->keyframes.GetCount(), 2);
        EXPECT_EQ(p->keyframes.Tail()->value, 10.0f);
        EXPECT_EQ(p->Next()->property, level);
        EXPECT_EQ(p->Next()->Next()->property, nullptr);  // "*"
        EXPECT_EQ(p->Next()->Next()->Next()->kind, kKeyframeKindVector);
        ASSERT_EQ(read.events.GetCount(), version >= 13 ? 2 : 0);
        if (version >= 13) {
            EXPECT_EQ(read.events.Tail()->a, 8.0f);
            EXPECT_EQ(read.events.Tail()->c, 80);
            EXPECT_EQ(read.events.Tail()->byte, 255);
        }
    }
    // A list count that cannot fit the stream ends the read.
    const std::string broken = StreamOut([](EdStream& s) {
        float zero = 0.0f;
        int32_t mode = 0, lists = 1000;
        s.Transfer(&zero, 4, 1);
        s.Transfer(&zero, 4, 1);
        s.Transfer(&mode, 4, 1);
        s.SerialiseStringBuf(const_cast<char*>("A"), 0);
        s.SerialiseStringBuf(const_cast<char*>("B"), 0);
        s.SerialiseStringBuf(const_cast<char*>("Door"), 0);
        s.Transfer(&lists, 4, 1);
    });
    StreamIn in(broken);
    KeyframeListHeader read;
    read.Serialise(&in.in);
    EXPECT_EQ(in.in.failed, 1);
    EXPECT_EQ(read.GetCount(), 0);
    delete written;
}

TEST_F(KeyframeTest, TheManagerLoadsAnimationsAndBindsInstancesUpToVersion14) {
    Door* target = doors.Add("Front");
    KeyframeListHeader* animation = MakeAnimation(*this);
    auto instanceBody = [](EdStream& s, float time, const char* animationName,
                           const char* targetName) {
        int32_t playing = 1, forward = 1;
        s.BeginChunk("AnimationInstance");
        s.Transfer(&time, 4, 1);
        s.Transfer(&playing, 4, 1);
        s.Transfer(&forward, 4, 1);
        s.SerialiseStringBuf(const_cast<char*>(animationName), 128);
        s.SerialiseStringBuf(const_cast<char*>(targetName), 128);
        s.SerialiseStringBuf(const_cast<char*>("Gate"), 128);
        s.EndChunk();
    };
    auto stream = [&](int32_t version) {
        return StreamOut(
            [&](EdStream& s) {
                int32_t one = 1, two = 2;
                s.Transfer(&one, 4, 1);
                s.BeginChunk("Animation");
                animation->Serialise(&s);
                s.EndChunk();
                s.Transfer(&two, 4, 1);
                instanceBody(s, 2.5f, "Swing", "FRONT");
                instanceBody(s, 0.0f, "Swing", "Back");  // no such door: freed
            },
            version);
    };
    AnimationManager manager(&memory);
    EXPECT_EQ(g_animationManager, &manager);
    g_animationLoaderWord = 6;
    {
        StreamIn late(stream(15), 15);
        manager.LoadAnimations(&late.in);
        EXPECT_EQ(manager.animations.GetCount(), 0);
        EXPECT_EQ(late.Position(), 0);
    }
    StreamIn in(stream(14), 14);
    in.in.loaderValue = 4;
    manager.LoadAnimations(&in.in);
    g_animationLoaderWord = 0;
    ASSERT_EQ(manager.animations.GetCount(), 1);
    ASSERT_EQ(manager.instances.GetCount(), 1);
    AnimationInstance* instance = manager.instances.Head();
    KeyframeListHeader* read = manager.animations.Head();
    EXPECT_EQ(read->value, 4);  // the instance's value, copied over the loader word
    EXPECT_EQ(instance->binding.target, target);
    EXPECT_EQ(instance->animation, read);
    EXPECT_EQ(instance->position, 0.25f);
    EXPECT_EQ(instance->playing, 1);
    EXPECT_EQ(instance->eventLinks.GetCount(), 2);
    EXPECT_EQ(read->Head()->target, target);                   // Power: the door
    EXPECT_EQ(read->Head()->Next()->Next()->target, nullptr);  // "*": no target
    EXPECT_EQ(manager.CountObjects(nullptr), 1);
    EXPECT_EQ(manager.NextObject(nullptr, nullptr), instance);
    EXPECT_EQ(manager.DeleteObject(instance, 0, nullptr, nullptr), 1);
    EXPECT_EQ(manager.DeleteObject(instance, 0, nullptr, nullptr), 0);
    delete animation;
}

// An instance of a 10-long animation (end time 10, events at 3 and 8) on a
// door's Power, moved by steps of dt.
struct Played {
    float position;
    int32_t playing;
    int32_t forward;
    std::vector<int32_t> fired;
};

Played Play(KeyframeTest& t, int32_t mode, float start, int32_t forward,
            const std::vector<float>& steps, float length = 10.0f) {
    KeyframeListHeader* animation = MakeAnimation(t);
    animation->playMode = mode;
    animation->length = length;
    Door door = {};
    AnimationInstance instance;
    instance.Play(animation, &door);
    instance.Bind();
    instance.SetTime(start);
    instance.playing = 1;
    instance.forward = forward;
    for (float dt : steps)
        instance.Update(dt);
    Played out = {instance.position, instance.playing, instance.forward, {}};
    for (AnimationEventLink* l = instance.eventLinks.Head(); l; l = l->Next())
        out.fired.push_back(l->fired);
    delete animation;
    return out;
}

TEST_F(KeyframeTest, InstancesPlayByTheirAnimationsMode) {
    struct Case {
        const char* what;
        int32_t mode;
        float start;
        int32_t forward;
        std::vector<float> steps;
        float position;
        int32_t playing, forwardAfter;
        std::vector<int32_t> fired;
    };
    const std::vector<Case> cases = {
        {"once to the end", 0, 6.0f, 1, {3.0f, 3.0f}, 1.0f, 0, 1, {0, 1}},
        {"once back to 0", 0, 2.0f, 0, {3.0f}, 0.0f, 0, 0, {0, 0}},
        {"loop wraps and fires from 0", 1, 7.0f, 1, {5.0f}, 0.2f, 1, 1, {0, 0}},
        {"loop backward wraps to the end", 1, 1.0f, 0, {2.0f}, 0.9f, 1, 0, {0, 0}},
        {"ping-pong turns at the end", 2, 9.0f, 1, {2.0f}, 0.9f, 1, 0, {0, 0}},
        {"ping-pong turns at 0", 2, 1.0f, 0, {4.0f}, 0.3f, 1, 1, {1, 0}},
        {"once and rewind", 3, 9.0f, 1, {2.0f}, 0.0f, 0, 1, {0, 0}},
        {"events between steps", 0, 0.5f, 1, {2.0f, 1.0f}, 0.35f, 1, 1, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Played p = Play(*this, c.mode, c.start, c.forward, c.steps);
        EXPECT_NEAR(p.position, c.position, 1e-6f);
        EXPECT_EQ(p.playing, c.playing);
        EXPECT_EQ(p.forward, c.forwardAfter);
        EXPECT_EQ(p.fired, c.fired);
    }
    // An animation of no length keeps the position at 0.
    const Played flat = Play(*this, 1, 5.0f, 1, {1.0f}, 0.0f);
    EXPECT_EQ(flat.position, 0.0f);
}

TEST_F(KeyframeTest, InstancesEvaluateTheirAnimationAndFollowTheClock) {
    KeyframeListHeader* animation = MakeAnimation(*this);
    animation->playMode = kKeyframePlayOnce;
    Door door = {};
    AnimationInstance instance;
    instance.Play(animation, &door);
    instance.Bind();
    instance.SetTime(5.0f);
    instance.Update(0.0f);  // not playing, but moved by SetTime
    EXPECT_EQ(door.power, 5.0f);
    EXPECT_EQ(door.level, 2);  // 2.5 truncated
    EXPECT_EQ(animation->currentTime, 5.0f);
    EXPECT_EQ(instance.dirty, 0);
    EXPECT_EQ(instance.GetTime(), 5.0f);
    instance.SetTimeBeforeEnd(12.0f);  // after the end: ignored
    EXPECT_EQ(instance.GetTime(), 5.0f);
    instance.JumpToEnd();
    EXPECT_EQ(instance.position, 1.0f);
    instance.lengthOverride = 20.0f;
    EXPECT_EQ(instance.GetLength(), 20.0f);
    instance.lengthOverride = 0.0f;

    float clock = 4.0f;
    g_animationClock = &clock;
    instance.synchronised = 1;
    instance.playing = 1;
    instance.Update(0.0f);
    EXPECT_EQ(instance.position, 0.4f);
    EXPECT_EQ(door.power, 4.0f);
    instance.playing = 0;
    clock = 6.0f;
    instance.Update(0.0f);  // synchronised but stopped: stays
    EXPECT_EQ(instance.position, 0.4f);
    instance.Reset();
    EXPECT_EQ(instance.position, 0.0f);
    EXPECT_EQ(instance.forward, 1);
    EXPECT_EQ(instance.spare, -1.0f);
    instance.SetValue(3);
    EXPECT_EQ(animation->value, 3);
    delete animation;
}

TEST_F(KeyframeTest, HelpersAndReferencesWorkInsideTheirParents) {
    KeyframeListHeader* animation = MakeAnimation(*this);
    KeyframeListHelper lists;
    KeyframeSubListHelper components;
    KeyframeHelper keyframes;
    KeyframeEventHelper events;
    EXPECT_EQ(lists.CountObjects(animation), 4);
    EXPECT_EQ(events.CountObjects(animation), 2);
    KeyframeList* first = static_cast<KeyframeList*>(lists.NextObject(nullptr, animation));
    EXPECT_EQ(keyframes.CountObjects(first), 2);
    EXPECT_EQ(components.CountObjects(first), 0);  // not a matrix or colour list
    KeyframeList* compound = KeyframeList_Create(kKeyframeKindColour);
    static_cast<KeyframeListSubParent*>(compound)->components->InsertAfter(KeyframeList_Create(16),
                                                                           nullptr);
    EXPECT_EQ(components.CountObjects(compound), 1);
    delete compound;

    KeyframeListKey key;
    EXPECT_EQ(lists.WriteObjectKey(first, &key, sizeof key), 132);
    EXPECT_EQ(key.kind, kKeyframeKindFloat);
    EXPECT_STREQ(key.propertyName, "Power");
    KeyframeList* unbound = first->Next()->Next();
    lists.WriteObjectKey(unbound, &key, sizeof key);
    EXPECT_STREQ(key.propertyName, "*");
    EXPECT_EQ(lists.WriteObjectKey(first, &key, 100), 0);
    EXPECT_EQ(lists.DeleteObject(unbound, 0, animation, nullptr), 1);
    EXPECT_EQ(lists.CountObjects(animation), 3);

    // Keyframe fields by property code.
    EdClassInfo* keyClass = Class("Keyframe");
    auto* time = Prop<EdRefKeyframe>(keyClass, "Float", "Frame", int32_t(kKeyframeRefTime));
    auto* value = Prop<EdRefKeyframe>(keyClass, "Float", "FrameValue", int32_t(kKeyframeRefValue));
    auto* vector =
        Prop<EdRefKeyframe>(keyClass, "Vec3", "FrameValueVec", int32_t(kKeyframeRefVector));
    auto* interpolation =
        Prop<EdRefKeyframe>(keyClass, "Char", "LedFile", int32_t(kKeyframeRefInterpolation));
    Keyframe* early = first->keyframes.Head();
    float f = 20.0f;
    EXPECT_EQ(time->SetValue(early, kEdTypeFloat, &f, 4), 4);
    EXPECT_EQ(first->keyframes.Tail(), early);  // moved to its place in time
    f = -3.0f;
    time->SetValue(early, kEdTypeFloat, &f, 4);
    EXPECT_EQ(early->time, 0.0f);
    EXPECT_EQ(first->keyframes.Head(), early);
    EXPECT_EQ(value->GetValue(early, kEdTypeFloat, &f, 4), 4);
    float v3[3] = {};
    EXPECT_EQ(vector->GetValue(early, kEdTypeVec3, v3, 12), 0);  // scalar keyframe
    uint8_t b = 7;
    EXPECT_EQ(interpolation->SetValue(early, kEdTypeChar, &b, 1), 0);  // read only
    EXPECT_EQ(interpolation->GetValue(early, kEdTypeChar, &b, 1), 1);
    EXPECT_EQ(b, 255);
    Keyframe* spin = KeyframeList_CreateKeyframe(kKeyframeKindVector, nullptr, 0, 0, 0);
    KeyframeList* spinList = KeyframeList_Create(kKeyframeKindVector);
    spin->list = spinList;
    const float turn[3] = {1, 2, 3};
    EXPECT_EQ(vector->SetValue(spin, kEdTypeVec3, turn, 12), 12);
    EXPECT_EQ(static_cast<KeyframeVector*>(spin)->vector[2], 3.0f);
    EXPECT_EQ(value->GetValue(spin, kEdTypeFloat, &f, 4), 0);
    delete spin;
    delete spinList;

    EdClassInfo* eventClass = Class("KeyframeEvent");
    auto* frame =
        Prop<EdRefKeyframeEvent>(eventClass, "Float", "Frame", int32_t(kKeyframeEventRefA));
    auto* type = Prop<EdRefKeyframeEvent>(eventClass, "Int", "Type", int32_t(kKeyframeEventRefC));
    auto* led =
        Prop<EdRefKeyframeEvent>(eventClass, "Char", "LedFile", int32_t(kKeyframeEventRefByte));
    KeyframeEvent* e = animation->events.Head();
    EXPECT_EQ(frame->GetValue(e, kEdTypeFloat, &f, 4), 4);
    EXPECT_EQ(f, 3.0f);
    int32_t word = 5;
    type->SetValue(e, kEdTypeInt, &word, 4);
    EXPECT_EQ(e->c, 5);
    EXPECT_EQ(led->SetValue(e, kEdTypeChar, &b, 1), 0);
    delete animation;
}

}  // namespace
