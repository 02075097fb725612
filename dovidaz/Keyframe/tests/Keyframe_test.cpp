/*
 * Exercises keyframe animations from single keyframes up to the manager that plays them. A fixture
 * supplies keyframe memory and a registered "Door" class, so lists can write into a door's fields
 * through properties. The tests follow the flow of a value: keyframes are interpolated by a list,
 * lists are evaluated by an animation header at a wrapped time, and an instance moves that time by
 * steps or a clock. Other tests send the same objects through streams, keys and editor helpers and
 * compare what comes back. Keyframe memory is a global pointer, so it has to be set before a test
 * makes a list or keyframe.
 */
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/GlobalClock.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Keyframe/KeyframeHelpers.h"
#include "dovidaz/Keyframe/KeyframeList.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Plain data reached through registered byte offsets, so a field can move freely as long as its
// property is registered with offsetof. The matrix is an ordinary float array, which is why tests
// copy a VuMtx in and out with memcpy instead of casting.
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
    // The interface owns its doors. Tests keep the raw pointers that Add returns and must not
    // delete them.
    ~DoorInterface() override {
        for (Door* d : doors)
            delete d;
    }
    // The door is value-initialised, so all its fields start at zero. Names longer than 31
    // characters are cut to leave room for the terminator. The vector holds pointers, so a
    // returned door stays where it is when more are added.
    Door* Add(const char* name) {
        doors.push_back(new Door{});
        std::snprintf(doors.back()->name, sizeof doors.back()->name, "%s", name);
        return doors.back();
    }
    // Walks the doors in the order they were added. A null previous gives the first; otherwise the
    // loop leaves i one past the match. With doors A and B, previous A stops at i = 1 and gives B,
    // while previous B, or a pointer not in the vector, ends at i = 2 and gives null.
    void* NextObject(void* previous, void*) override {
        size_t i = 0;
        if (previous)
            while (i < doors.size() && doors[i++] != previous) {
            }
        return i < doors.size() ? doors[i] : nullptr;
    }
    // Doors come from Add alone, so code under test that tries to create one through the registry
    // gets null.
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }
    std::vector<Door*> doors;
};

// Keyframe memory from a manager of its own; "Door" objects {Attributes,
// Name, Power (Float), Level (Int), Tone (Char), Matrix (Mtx), Colour}.
struct KeyframeTest : RegistryTest {
    // The base fixture goes first because the class registration below needs its registry. The
    // pool has to be carved and initialised before it is published in g_keyframeMemory, as the
    // factories allocate from that pointer.
    void SetUp() override {
        RegistryTest::SetUp();
        uintptr_t at = reinterpret_cast<uintptr_t>(space.data());
        uintptr_t end = at + space.size();
        // Asks for 16 bytes less than the buffer holds, so the request still fits if the start has
        // to move up a little for alignment. ASSERT stops the set-up here, before an uncarved pool
        // could be used.
        ASSERT_TRUE(memory.CarveRegion(&at, &end, uint32_t(space.size() - 16)));
        memory.Init();
        g_keyframeMemory = &memory;
        doorClass = registry().RegisterClass("Door", &doors, 0, nullptr, nullptr);
        // The roles mark which property identifies a door and which one names it. The name role is
        // what lets tests look up a door by a string such as "Front".
        Prop(doorClass, "Int", "Attributes", offsetof(Door, attributes), 0, kEdRoleIdentifier);
        Prop(doorClass, "String", "Name", offsetof(Door, name), 32, kEdRoleName);
        power = Prop(doorClass, "Float", "Power", offsetof(Door, power));
        level = Prop(doorClass, "Int", "Level", offsetof(Door, level));
        tone = Prop(doorClass, "Char", "Tone", offsetof(Door, tone));
        matrix = Prop(doorClass, "Mtx", "Matrix", offsetof(Door, matrix));
        colour = Prop(doorClass, "Colour3", "Colour", offsetof(Door, colour));
        // Gives the class a second name, so that streams and keys that say "Gate" resolve to
        // doorClass.
        registry().AddAlias("Gate", "Door");
    }
    // Puts the globals back before the fixture's members go away. The memory pointer refers to a
    // member of this fixture, and a test may have pointed the animation clock at one of its local
    // variables.
    void TearDown() override {
        g_keyframeMemory = nullptr;
        g_animationClock = &g_globalClock;
        GlobalClockResetForTests();
        RegistryTest::TearDown();
    }
    // A list of the kind with keyframes {time, value, transition}.
    static KeyframeList* List(int32_t kind, std::initializer_list<std::array<float, 3>> keys) {
        // Keyframes go straight into the list in the order given, without the sorting and the
        // relative subtraction that AddKeyframe does. Callers must therefore pass keys in time
        // order, and for a relative list they pass the values as they are to be stored.
        KeyframeList* list = KeyframeList_Create(kind);
        // A null predecessor appends, so the first key given becomes the head and the last one the
        // tail.
        for (const auto& k : keys)
            list->keyframes.InsertAfter(
                KeyframeList_CreateKeyframe(kind, list, k[0], k[1], int32_t(k[2])), nullptr);
        return list;
    }

    // Declared before the manager that carves it: members are destroyed in reverse order, so the
    // buffer outlives the pool built on it.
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

// Pins down the arithmetic and the lookup tables the other tests rely on, then the failure path
// when there is no keyframe memory.
TEST_F(KeyframeTest, InterpolationAndTheKindMaps) {
    KeyframeList* floats = KeyframeList_Create(kKeyframeKindFloat);
    KeyframeList* ints = KeyframeList_Create(kKeyframeKindInt);
    EXPECT_EQ(floats->Lerp(1.0f, 4.0f, 0.5f), 2.5f);
    EXPECT_EQ(ints->Lerp(1.0f, 4.0f, 0.5f), 2.0f);  // truncated
    // Integer lists round towards zero, not down: -1 to -4 at one half is -2.5, which becomes -2,
    // where a floor would give -3.
    EXPECT_EQ(ints->Lerp(-1.0f, -4.0f, 0.5f), -2.0f);
    for (float c : {-7.0f, 0.0f, 100.0f}) {
        // The arguments are start, start control, end, end control and the fraction. At 0 and 1
        // the controls must drop out entirely, so even a control of 100 leaves the end points
        // exact.
        EXPECT_EQ(floats->Bezier(3.0f, c, 9.0f, -c, 0.0f), 3.0f);
        EXPECT_EQ(floats->Bezier(3.0f, c, 9.0f, -c, 1.0f), 9.0f);
    }
    // With both controls equal to their end points the cubic eases in and out. At 0.25 the terms
    // are 3 * 0.75 * 0.0625 * 10 = 1.40625 and 0.015625 * 10 = 0.15625, together 1.5625.
    EXPECT_EQ(floats->Bezier(0.0f, 0.0f, 10.0f, 10.0f, 0.25f), 1.5625f);
    delete floats;
    delete ints;

    const int32_t kinds[] = {9, 10, 11, 12, 13, 14, 15, 3};
    const int32_t types[] = {10, 4, 2, 0, 1, 9, 4, 4};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(KeyframeList_KindToType(kinds[i]), types[i]) << kinds[i];
    // The two maps are not inverses of each other. Kinds 10 and 15 both give type 4, but type 4
    // gives back kind 10 only, and kind 15 is reached from type 6. Type 9 comes from kind 14 and
    // yet has no kind of its own, hence -1.
    const int32_t fromTypes[][2] = {{0, 12}, {1, 13}, {2, 11}, {4, 10}, {6, 15}, {10, 9}, {9, -1}};
    for (const auto& t : fromTypes)
        EXPECT_EQ(KeyframeList_TypeToKind(t[0]), t[1]) << t[0];
    // Sizes values are written with, by property kind; none outside the table.
    const int32_t sizes[][2] = {{0, 1},  {1, 2},   {2, 4}, {4, 4},  {6, 12},
                                {9, 16}, {10, 64}, {3, 0}, {-1, 0}, {11, 0}};
    for (const auto& k : sizes)
        EXPECT_EQ(EdPropertyKind_Size(k[0]), k[1]) << k[0];

    // The scalar value 5 passed here is not used for a vector keyframe: its value stays 0. The
    // vector inside must lie on a 16-byte boundary, so the allocation has to honour that
    // alignment.
    Keyframe* vector = KeyframeList_CreateKeyframe(kKeyframeKindVector, nullptr, 2.0f, 5.0f, 1);
    ASSERT_NE(dynamic_cast<KeyframeVector*>(vector), nullptr);
    EXPECT_EQ(vector->value, 0.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<KeyframeVector*>(vector)->vector) % 16, 0u);
    Keyframe* scalar = KeyframeList_CreateKeyframe(kKeyframeKindFloat, nullptr, 2.0f, 5.0f, 1);
    // Both controls start at the keyframe's value, which makes a new Bezier segment flat at its
    // ends. This is the shape behind the 1.5625 seen in this test and the next one.
    EXPECT_EQ(scalar->inControl, 5.0f);
    EXPECT_EQ(scalar->outControl, 5.0f);
    EXPECT_EQ(scalar->time, 2.0f);
    delete vector;
    delete scalar;
    // Clearing the pointer makes both factories return null instead of falling back to another
    // heap, so callers have to check the result. Nothing needs restoring, since TearDown clears
    // the pointer anyway and SetUp sets it afresh.
    g_keyframeMemory = nullptr;  // no memory: nothing is made
    EXPECT_EQ(KeyframeList_CreateKeyframe(kKeyframeKindFloat, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(KeyframeList_Create(kKeyframeKindFloat), nullptr);
}

// Runs scalar lists through a table of times around their keyframes, then checks conversion on the
// way into the target.
TEST_F(KeyframeTest, ListsEvaluateIntoTheirTarget) {
    struct Case {
        const char* what;
        int32_t kind;
        // Each key is time, value and transition: 0 is linear, 1 Bezier, 2 a step. The transition
        // of the later key governs the segment that leads into it, so {10, 10, 2} holds 0 until
        // time 10 and then jumps.
        std::vector<std::array<float, 3>> keys;
        int32_t absolute;
        float time;
        float expected;  // NAN: nothing written
    };
    // Fills the target before each evaluation. A case that expects this number checks that the
    // list left the target alone, as it does before its first keyframe and when it is empty.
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
    // Relative cases add the first keyframe's value to the interpolated one. With stored values 3
    // and 5, time 0 gives 3 + 3 = 6, and time 5 gives 4 + 3 = 7. The integer case interpolates 1
    // to 4 into 2.5 and stores 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyframeList* list = List(c.kind, {});
        for (const auto& k : c.keys)
            list->keyframes.InsertAfter(
                KeyframeList_CreateKeyframe(c.kind, list, k[0], k[1], int32_t(k[2])), nullptr);
        list->absolute = c.absolute;
        // An int list writes a 32-bit integer and a float list a float into the same address. The
        // test fills and reads the member that fits the kind, as reading the other one would show
        // only raw bits.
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
    // Without a property the target is the address of the value itself, so the char list writes
    // exactly one byte here.
    uint8_t byte = 0;
    chars->SetTarget(&byte);
    chars->Evaluate(0.0f);
    EXPECT_EQ(byte, 200);
    delete chars;
    Door door = {};
    // With a property the target is the whole object, and the property finds the field and
    // converts the value. The float 7.9 arrives in the integer level as 7.
    KeyframeList* toInt = List(kKeyframeKindFloat, {{0, 7.9f, 0}});
    toInt->property = level;
    toInt->SetTarget(&door);
    toInt->Evaluate(0.0f);
    EXPECT_EQ(door.level, 7);
    toInt->SetTarget(nullptr);
    // Set to something other than 7, so that a write through the cleared target would show.
    door.level = 1;
    toInt->Evaluate(0.0f);
    EXPECT_EQ(door.level, 1);
    delete toInt;
}

// Capture reads the value an object has at rest into the list's own fields. The order matters:
// property and target must be set first, since they say what to read.
TEST_F(KeyframeTest, CaptureReadsTheRestValueOfCompoundKinds) {
    Door door = {};
    VuMtx m;
    QoMtxSetRotY(&m, 0x4000);  // a quarter turn
    const float lengths[3] = {2.0f, 3.0f, 4.0f};
    // Scales the rows after the rotation, so each row's length is the scale of its axis. Capture
    // has to take 2, 3 and 4 out as scale and still find the quarter turn, 90 degrees, in what
    // remains.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= lengths[r];
    // The last row holds the translation, which the scaling loop above leaves out.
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
    // The fourth element is not taken from the matrix's scale but filled with 1, as it is for the
    // rotation below.
    EXPECT_EQ(list->scale[3], 1.0f);
    EXPECT_EQ(list->translation[2], 7.0f);
    EXPECT_NEAR(list->rotationDegrees[1], 90.0f, 0.01f);
    EXPECT_EQ(list->rotationDegrees[3], 1.0f);
    // A matrix list has its container of component lists from the start, even while that is empty,
    // so code may insert into it without a check.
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
    // No property is set here, so the target is the address of four floats, and Capture takes them
    // as they stand for the base rotation.
    auto* turn = static_cast<KeyframeListRotation*>(KeyframeList_Create(kKeyframeKindVector));
    turn->SetTarget(quad);
    turn->Capture();
    EXPECT_EQ(turn->baseRotation[3], 4.0f);
    delete turn;
    KeyframeList* plain = List(kKeyframeKindFloat, {{0, 1, 0}});
    plain->property = power;
    door.power = 8.0f;
    plain->SetTarget(&door);
    // The door's power is 8 but the keyframe keeps its 1. Storing a property's value in a scalar
    // list's first keyframe is the work of CaptureOriginal, tested further down.
    plain->Capture();  // nothing for scalar lists
    EXPECT_EQ(plain->keyframes.Head()->value, 1.0f);
    delete plain;
}

// An animation of "Door" (named through the alias "Gate" when read) with a
// Power list, a Level list, a list of no property and a vector list, and two
// events.
KeyframeListHeader* MakeAnimation(KeyframeTest& t) {
    // The caller owns the result. Later tests count on the order of the lists: Power at the head,
    // the vector list at the tail.
    auto* header = new KeyframeListHeader();
    // Two lengths with different uses: instances measure their position against length, while the
    // header wraps its evaluation time at endTime. The Play helper changes the first and leaves
    // the second at 10.
    header->length = 10.0f;
    header->endTime = 10.0f;
    header->playMode = kKeyframePlayLoop;
    std::strcpy(header->name, "Swing");
    std::strcpy(header->secondName, "Doors");
    header->classInfo = t.doorClass;
    KeyframeList* p = KeyframeTest::List(kKeyframeKindFloat, {{0, 0, 0}, {10, 10, 0}});
    p->property = t.power;
    // Relative, but its first value is 0, so the evaluated power still equals the time. The flag
    // is there to show which stream versions carry it.
    p->absolute = 0;
    KeyframeList* l = KeyframeTest::List(kKeyframeKindInt, {{0, 1, 0}, {10, 4, 0}});
    l->property = t.level;
    header->InsertAfter(p, nullptr);
    header->InsertAfter(l, nullptr);
    // A list of no property. It is written with the name "*" and must come back without a property
    // and without a target.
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

// Writes the animation at the version and reads it back whole into read.
void ReadBack(KeyframeListHeader& written, int32_t version, KeyframeListHeader& read) {
    // Both checks are needed. A reader can succeed and still stop early, so the position must also
    // equal the number of bytes written, which shows that writer and reader agree on the layout
    // for this version.
    const std::string bytes = StreamOut([&](EdStream& s) { written.Serialise(&s); }, version);
    StreamIn in(bytes, version);
    read.Serialise(&in.in);
    EXPECT_EQ(in.in.failed, 0);
    EXPECT_EQ(in.Position(), int64_t(bytes.size()));
}

TEST_F(KeyframeTest, AnimationsReadBackFromTheirStreamLayout) {
    // The versions straddle the points where the layout changes. The second name appears from 14
    // on, events from 13 on, and the absolute flag after 10. So 18 has them all, 13 lacks the
    // name, 12 lacks the events too, and 10 loses the flag as well.
    KeyframeListHeader* written = MakeAnimation(*this);
    for (int32_t version : {18, 13, 12, 10}) {
        SCOPED_TRACE(version);
        KeyframeListHeader read;
        ReadBack(*written, version, read);
        EXPECT_EQ(read.length, 10.0f);
        EXPECT_EQ(read.playMode, kKeyframePlayLoop);
        EXPECT_STREQ(read.name, "Swing");
        EXPECT_STREQ(read.secondName, version >= 14 ? "Doors" : "");
        EXPECT_EQ(read.classInfo, doorClass);
        ASSERT_EQ(read.GetCount(), 4);
        KeyframeList* p = read.Head();
        EXPECT_EQ(p->property, power);
        // A version 10 stream has no flag to read, so the list comes back with the default 1
        // although 0 was written.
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
        // Writes a header by hand: two floats, the play mode, three strings and then a count of
        // 1000 lists with no bytes behind it. The reader must reject the count itself, setting
        // failed and making no list, before it allocates for lists that cannot be there.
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
    // Writes one instance chunk in the order the loader reads it: time, playing, forward, then the
    // names of the animation, the target object and its class. The time is in the animation's
    // units and becomes a fraction on loading.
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
                // The body is a count of animations with a chunk for each, followed by a count of
                // instances with theirs. Animations have to come first because instances refer to
                // them by name.
                int32_t one = 1, two = 2;
                s.Transfer(&one, 4, 1);
                s.BeginChunk("Animation");
                animation->Serialise(&s);
                s.EndChunk();
                s.Transfer(&two, 4, 1);
                // The door is called "Front", so this name matches only because object names are
                // compared without regard to case. The class goes through the alias "Gate" in the
                // same way.
                instanceBody(s, 2.5f, "Swing", "FRONT");
                instanceBody(s, 0.0f, "Swing", "Back");  // no such door: freed
            },
            version);
    };
    AnimationManager manager(&memory);
    EXPECT_EQ(g_animationManager, &manager);
    g_animationLoaderWord = 6;
    {
        // From version 15 on this loader must leave the stream alone. The position of 0 shows that
        // it did not read even the count.
        StreamIn late(stream(15), 15);
        manager.LoadAnimations(&late.in);
        EXPECT_EQ(manager.animations.GetCount(), 0);
        EXPECT_EQ(late.Position(), 0);
    }
    StreamIn in(stream(14), 14);
    // The stream's loader value of 4 differs from the global word 6 set above, so the value found
    // on the animation tells which of the two won.
    in.in.loaderValue = 4;
    manager.LoadAnimations(&in.in);
    g_animationLoaderWord = 0;
    ASSERT_EQ(manager.animations.GetCount(), 1);
    ASSERT_EQ(manager.instances.GetCount(), 1);
    AnimationInstance* instance = manager.instances.Head();
    KeyframeListHeader* read = manager.animations.Head();
    EXPECT_EQ(read->value, 4);  // the instance's value, copied over the loader word
    EXPECT_EQ(instance->binding.target, target);
    EXPECT_EQ(manager.FindObjectByNode(AnimationNodeKey{doorClass, target}, nullptr), instance);
    EXPECT_EQ(instance->animation, read);
    // The position is a fraction of the length: time 2.5 over length 10.
    EXPECT_EQ(instance->position, 0.25f);
    EXPECT_EQ(instance->playing, 1);
    // One link for each event of the animation. Links belong to the instance and hold its own
    // fired flags, so instances sharing an animation do not disturb each other's events.
    EXPECT_EQ(instance->eventLinks.GetCount(), 2);
    EXPECT_EQ(read->Head()->target, target);                   // Power: the door
    EXPECT_EQ(read->Head()->Next()->Next()->target, nullptr);  // "*": no target
    EXPECT_EQ(manager.CountObjects(nullptr), 1);
    EXPECT_EQ(manager.NextObject(nullptr, nullptr), instance);
    // Deleting takes the instance out of the manager's list. The second call is given a pointer
    // the list no longer holds and reports 0.
    EXPECT_EQ(manager.DeleteObject(instance, 0, nullptr, nullptr), 1);
    EXPECT_EQ(manager.DeleteObject(instance, 0, nullptr, nullptr), 0);
    // The source animation was only written to the streams and never handed to the manager, so the
    // test frees it. It must live until the last call of the stream lambda, which uses it.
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

// Plays a fresh animation and returns what is left of the instance's state, so cases cannot affect
// each other. The start and the steps are times, while the returned position is a fraction of the
// length.
Played Play(KeyframeTest& t, int32_t mode, float start, int32_t forward,
            const std::vector<float>& steps, float length = 10.0f) {
    KeyframeListHeader* animation = MakeAnimation(t);
    animation->playMode = mode;
    animation->length = length;
    Door door = {};
    AnimationInstance instance;
    // Play and Bind come before the first step, as they connect the animation, the door and the
    // event links. The playing and forward fields are then set directly: SetPlaying would turn the
    // instance forward and spoil the backward cases.
    instance.Play(animation, &door);
    instance.Bind();
    instance.SetTime(start);
    instance.playing = 1;
    instance.forward = forward;
    for (float dt : steps)
        instance.Update(dt);
    // Copies the flags out as plain numbers, because the links disappear with the instance.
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
    // The animation is 10 long with events at 3 and 8. Looping from 7 by 5 reaches 12 and wraps to
    // 2, or 0.2, short of both events. Ping-pong from 1 back by 4 reaches -3, reflects to 3 and
    // turns forward, which fires the event at 3. Once and rewind passes 10, returns to 0 and
    // stops.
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
        // In the first case the steps go 6, 9, 12. The event at 8 fires in the first step, the one
        // at 3 lies before the start and stays quiet, and the second step is held at the end.
        const Played p = Play(*this, c.mode, c.start, c.forward, c.steps);
        EXPECT_NEAR(p.position, c.position, 1e-6f);
        EXPECT_EQ(p.playing, c.playing);
        EXPECT_EQ(p.forward, c.forwardAfter);
        EXPECT_EQ(p.fired, c.fired);
    }
    // An animation of no length keeps the position at 0.
    const Played flat = Play(*this, 1, 5.0f, 1, {1.0f}, 0.0f);
    // A position is time over length, so a length of 0 needs its own path. Neither the start at 5
    // nor the step of 1 may turn into a division by zero.
    EXPECT_EQ(flat.position, 0.0f);
}

TEST_F(KeyframeTest, InstancesEvaluateTheirAnimationAndFollowTheClock) {
    KeyframeListHeader* animation = MakeAnimation(*this);
    // Playing once leaves the time unwrapped, so the expected values below equal the times that
    // are set.
    animation->playMode = kKeyframePlayOnce;
    Door door = {};
    AnimationInstance instance;
    instance.Play(animation, &door);
    instance.Bind();
    instance.SetTime(5.0f);
    // A step of 0 moves nothing, but SetTime has marked the instance dirty, and that alone makes
    // Update evaluate. The mark is cleared afterwards, so a resting instance does not write into
    // its object again.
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
    // An override of 0 means that there is none. Left at 20, the clock time 4 below would come out
    // as position 0.2 and not 0.4.
    instance.lengthOverride = 0.0f;

    float clock = 4.0f;
    // The clock is a pointer to a float, so the test moves time by writing its own variable. It
    // must be pointed elsewhere before that variable goes out of scope.
    g_animationClock = &clock;
    instance.synchronised = 1;
    instance.playing = 1;
    // A synchronised instance takes its time from the clock and not from the step: a step of 0
    // still moves it to 4 of 10, or 0.4.
    instance.Update(0.0f);
    EXPECT_EQ(instance.position, 0.4f);
    EXPECT_EQ(door.power, 4.0f);
    instance.playing = 0;
    clock = 6.0f;
    instance.Update(0.0f);  // synchronised but stopped: stays
    EXPECT_EQ(instance.position, 0.4f);
    // By default they follow the framework's global clock.
    g_animationClock = &g_globalClock;
    GlobalClock_Set(7.0f);
    instance.playing = 1;
    instance.Update(0.0f);
    EXPECT_EQ(instance.position, 0.7f);
    EXPECT_EQ(door.power, 7.0f);
    instance.playing = 0;
    // Reset goes back to the start, facing forward, with a start frame of -1, which no frame of
    // the animation equals.
    instance.Reset();
    EXPECT_EQ(instance.position, 0.0f);
    EXPECT_EQ(instance.forward, 1);
    EXPECT_EQ(instance.startFrame, -1.0f);
    // The value is kept by the animation, not by the instance, so everything that plays the same
    // animation sees the change.
    instance.SetValue(3);
    EXPECT_EQ(animation->value, 3);
    delete animation;
}

TEST_F(KeyframeTest, HelpersAndReferencesWorkInsideTheirParents) {
    KeyframeListHeader* animation = MakeAnimation(*this);
    // The list and event helpers work in an animation object.
    AnimationInstance object;
    // The helpers take the owning object as parent and reach the lists and events through its
    // animation pointer, so setting that one field is enough here.
    object.animation = animation;
    KeyframeListHelper lists;
    KeyframeSubListHelper components;
    KeyframeHelper keyframes;
    KeyframeEventHelper events;
    EXPECT_EQ(lists.CountObjects(&object), 4);
    EXPECT_EQ(events.CountObjects(&object), 2);
    EXPECT_EQ(lists.CountObjects(nullptr), 0);
    KeyframeList* first = static_cast<KeyframeList*>(lists.NextObject(nullptr, &object));
    EXPECT_EQ(keyframes.CountObjects(first), 2);
    EXPECT_EQ(components.CountObjects(first), 0);  // not a matrix or colour list
    KeyframeList* compound = KeyframeList_Create(kKeyframeKindColour);
    // Component lists live in a container inside the compound list. The component helper counts
    // that container and gives 0 for lists which have none, as with the float list above.
    static_cast<KeyframeListSubParent*>(compound)->components->InsertAfter(KeyframeList_Create(16),
                                                                           nullptr);
    EXPECT_EQ(components.CountObjects(compound), 1);
    delete compound;

    KeyframeListKey key;
    // The key is a 4-byte kind followed by a 128-byte property name, 132 bytes in all, and the
    // return value is the size written. A buffer of 100 bytes is refused with 0 and not partly
    // filled.
    EXPECT_EQ(lists.WriteObjectKey(first, &key, sizeof key), 132);
    EXPECT_EQ(key.kind, kKeyframeKindFloat);
    EXPECT_STREQ(key.propertyName, "Power");
    KeyframeList* unbound = first->Next()->Next();
    lists.WriteObjectKey(unbound, &key, sizeof key);
    EXPECT_STREQ(key.propertyName, "*");
    EXPECT_EQ(lists.WriteObjectKey(first, &key, 100), 0);
    // Removes the third list only. The list held in first comes before it and is still used below.
    EXPECT_EQ(lists.DeleteObject(unbound, 0, &object, nullptr), 1);
    EXPECT_EQ(lists.CountObjects(&object), 3);

    // Keyframe fields by property code.
    EdClassInfo* keyClass = Class("Keyframe");
    // These properties take a code where the door's properties take a byte offset, since setting
    // such a field can involve more than a store, as with the time below.
    auto* time = Prop<EdRefKeyframe>(keyClass, "Float", "Frame", int32_t(kKeyframeRefTime));
    auto* value = Prop<EdRefKeyframe>(keyClass, "Float", "FrameValue", int32_t(kKeyframeRefValue));
    auto* vector =
        Prop<EdRefKeyframe>(keyClass, "Vec3", "FrameValueVec", int32_t(kKeyframeRefVector));
    auto* interpolation =
        Prop<EdRefKeyframe>(keyClass, "Char", "LedFile", int32_t(kKeyframeRefInterpolation));
    Keyframe* early = first->keyframes.Head();
    float f = 20.0f;
    // The other keyframe is at 10, so a time of 20 must carry this one behind it. Lists are
    // searched in time order, and a changed time without the move would break that.
    EXPECT_EQ(time->SetValue(early, kEdTypeFloat, &f, 4), 4);
    EXPECT_EQ(first->keyframes.Tail(), early);  // moved to its place in time
    // Negative times are held at 0. The keyframe also moves back in front of the one at 10.
    f = -3.0f;
    time->SetValue(early, kEdTypeFloat, &f, 4);
    EXPECT_EQ(early->time, 0.0f);
    EXPECT_EQ(first->keyframes.Head(), early);
    EXPECT_EQ(value->GetValue(early, kEdTypeFloat, &f, 4), 4);
    float v3[3] = {};
    // Scalar and vector keyframes each refuse the other's property with a size of 0, as the spin
    // keyframe below shows from the other side. A scalar keyframe has no vector to read.
    EXPECT_EQ(vector->GetValue(early, kEdTypeVec3, v3, 12), 0);  // scalar keyframe
    uint8_t b = 7;
    EXPECT_EQ(interpolation->SetValue(early, kEdTypeChar, &b, 1), 0);  // read only
    EXPECT_EQ(interpolation->GetValue(early, kEdTypeChar, &b, 1), 1);
    EXPECT_EQ(b, 255);
    Keyframe* spin = KeyframeList_CreateKeyframe(kKeyframeKindVector, nullptr, 0, 0, 0);
    KeyframeList* spinList = KeyframeList_Create(kKeyframeKindVector);
    // The keyframe is told which list it belongs to but is not inserted in it, so the two are
    // deleted separately.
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
    // The object outlives the animation in this scope, so its pointer is cleared before the
    // animation is deleted.
    object.animation = nullptr;
    delete animation;
}

// The registered keyframe classes: lists are made for the animated class's
// property and pointed at the bound object; keyframes, component lists and
// events are made and deleted inside their parents.
TEST_F(KeyframeTest, TheEditorHelpersMakeAndDeleteTheirObjectsInsideTheirParents) {
    // Registers the whole family at once and returns the list class. Lists hold keyframes and
    // sub-lists, and sub-lists hold keyframes of a class of their own, which the component checks
    // below follow link by link.
    EdClassInfo* listClass = KeyframeListHelper::RegisterClasses();
    ASSERT_NE(listClass, nullptr);
    EXPECT_EQ(listClass->classInterface, &g_keyframeListHelper);
    ASSERT_NE(listClass->paramsClass, nullptr);
    EXPECT_STREQ(listClass->paramsClass->name, "Animation Keyframe List Params");
    EXPECT_EQ(listClass->paramsRecordSize, int32_t(sizeof(KeyframeListKey)));
    EXPECT_EQ(listClass->FindComponentByName("Keyframes")->componentClass,
              registry().FindClass("Keyframe"));
    EdClassInfo* subListClass = registry().FindClass("KeyframeSubList");
    EXPECT_EQ(listClass->FindComponentByName("Keyframe List")->componentClass, subListClass);
    EXPECT_EQ(subListClass->FindComponentByName("Keyframes")->componentClass,
              registry().FindClass("KeyframeSub"));
    EXPECT_STREQ(subListClass->paramsClass->name, "Animation SubKeyframe List Params");
    EXPECT_EQ(registry().FindClass("KeyframeEvent")->classInterface, &g_keyframeEventHelper);

    Door* door = doors.Add("Front");
    door->power = 3.0f;
    KeyframeListHeader* header = new KeyframeListHeader(doorClass);
    AnimationInstance object;
    // Stands in for an object made by the manager. The class record supplies the properties a key
    // can name, the scene node becomes the new list's target, and the LED file is handed on to
    // what is created.
    object.animation = header;
    object.classRecord = doorClass;
    object.sceneNode = door;
    object.ledFile = 4;
    KeyframeListKey key = {kKeyframeKindFloat, "Power"};
    // With the second argument 1 the call only checks the key and returns it unchanged. The list
    // count of 0 proves that nothing was made along the way.
    EXPECT_EQ(g_keyframeListHelper.CreateObject(&key, 1, 0, &object, nullptr), &key);
    EXPECT_EQ(header->GetCount(), 0);  // only validated
    EXPECT_EQ(g_keyframeListHelper.CreateObject(&key, 0, 0, nullptr, nullptr), nullptr);
    auto* powers =
        static_cast<KeyframeList*>(g_keyframeListHelper.CreateObject(&key, 0, 0, &object, nullptr));
    ASSERT_NE(powers, nullptr);
    EXPECT_EQ(powers->property, power);
    EXPECT_EQ(powers->target, door);
    EXPECT_EQ(powers->interpolation, 4);  // the object's LED file

    // Keyframes are appended at time 0; setting their time puts them in
    // order. A deletion takes whichever keyframe has the given one's time.
    auto* first =
        static_cast<Keyframe*>(g_keyframeHelper.CreateObject(nullptr, 0, 0, powers, nullptr));
    auto* second =
        static_cast<Keyframe*>(g_keyframeHelper.CreateObject(nullptr, 0, 0, powers, nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(powers->keyframes.Tail(), second);
    EXPECT_EQ(second->time, 0.0f);
    EXPECT_EQ(second->userWord, 0);
    // Both keyframes sit at time 0 with values 0 and 8. Evaluating there uses the earlier one in
    // the list, so the door's power goes from 3 to 0 and not to 8.
    second->value = 8.0f;
    powers->Evaluate(0.0f);
    EXPECT_EQ(door->power, 0.0f);  // the first keyframe's value, through the property
    Keyframe stale;
    stale.time = 5.0f;
    EXPECT_EQ(g_keyframeHelper.DeleteObject(&stale, 0, powers, nullptr), 0);
    // Deletion matches by time and not by address. Both keyframes have time 0, so passing the
    // second removes the first, and the pointer named first must not be used from here on.
    EXPECT_EQ(g_keyframeHelper.DeleteObject(second, 0, powers, nullptr), 1);  // the first went
    EXPECT_EQ(powers->keyframes.Head(), second);
    EXPECT_EQ(g_keyframeHelper.DeleteObject(second, 0, nullptr, nullptr), 0);

    // A property the class lacks gives a list of no property and no target:
    // it never writes. A matrix list needs a property; a rotation list of a
    // property gets no target (it would write four floats over the object).
    auto make = [&](int32_t kind, const char* name) {
        // Returns null when the helper refuses the kind or the property, so callers check the
        // result before using it.
        KeyframeListKey k = {kind, {}};
        std::snprintf(k.propertyName, sizeof k.propertyName, "%s", name);
        return static_cast<KeyframeList*>(
            g_keyframeListHelper.CreateObject(&k, 0, 0, &object, nullptr));
    };
    KeyframeList* loose = make(kKeyframeKindFloat, "Brightness");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->property, nullptr);
    EXPECT_EQ(loose->target, nullptr);
    loose->AddKeyframe(0.0f, 99.0f, 0);
    loose->Evaluate(0.0f);
    EXPECT_EQ(door->power, 0.0f);
    EXPECT_EQ(make(kKeyframeKindMatrix, "*"), nullptr);
    KeyframeList* turns = make(kKeyframeKindVector, "Matrix");
    ASSERT_NE(turns, nullptr);
    EXPECT_EQ(turns->property, matrix);
    EXPECT_EQ(turns->target, nullptr);
    // The Power list, the loose one and the rotation list. The refused matrix list must not leave
    // an entry behind.
    EXPECT_EQ(header->GetCount(), 3);
    object.Play(header, door);
    // Bind sets the targets of all lists anew, so the rule that a rotation list of a property has
    // no target must hold there as well as at creation.
    object.Bind();  // binding points the lists again: still none for the rotation
    EXPECT_EQ(powers->target, door);
    EXPECT_EQ(turns->target, nullptr);

    // Component lists only inside a sub-parent.
    KeyframeListKey part = {kKeyframeKindTranslateX, "*"};
    // The parent is a float list, which has no container for components, so creation fails and the
    // count stays 0.
    EXPECT_EQ(g_keyframeSubListHelper.CreateObject(&part, 0, 0, powers, nullptr), nullptr);
    EXPECT_EQ(g_keyframeSubListHelper.CountObjects(powers), 0);
    KeyframeList* matrixList = make(kKeyframeKindMatrix, "Matrix");
    ASSERT_NE(matrixList, nullptr);
    auto* x = static_cast<KeyframeList*>(
        g_keyframeSubListHelper.CreateObject(&part, 0, 0, matrixList, nullptr));
    ASSERT_NE(x, nullptr);
    // A component knows its compound list from the start, but it has no target yet. It gets one
    // when the compound list is pointed at an object.
    EXPECT_EQ(x->parent, matrixList);
    EXPECT_EQ(x->target, nullptr);
    EXPECT_EQ(x->interpolation, 4);
    EXPECT_EQ(g_keyframeSubListHelper.CountObjects(matrixList), 1);
    EXPECT_EQ(g_keyframeSubListHelper.DeleteObject(x, 0, matrixList, nullptr), 1);

    // The list's properties.
    auto ref = [&](const char* name) { return listClass->FindRef(name, 0); };
    float f = -1.0f;
    // The original value of a scalar list is the value of its first keyframe, here 99. An empty
    // list reports 0, and the read still succeeds with 4 bytes.
    EXPECT_EQ(ref("OriginalValue")->GetValue(loose, 0, &f, 4), 4);
    EXPECT_EQ(f, 99.0f);
    KeyframeList* empty = KeyframeList_Create(kKeyframeKindFloat);
    EXPECT_EQ(ref("OriginalValue")->GetValue(empty, 0, &f, 4), 4);
    EXPECT_EQ(f, 0.0f);
    f = 6.0f;
    EXPECT_EQ(ref("OriginalValue")->SetValue(empty, 0, &f, 4), 0);  // not a component list
    // Only the parent pointer is set and the list is not inserted in the matrix list, so it is
    // still deleted on its own. Having a parent is what makes the property writable.
    empty->parent = static_cast<KeyframeListSubParent*>(matrixList);
    EXPECT_EQ(ref("OriginalValue")->SetValue(empty, 0, &f, 4), 4);
    // The list had no keyframe, yet the value can be read back after setting it through the
    // property. Calling SetOriginalValue directly on an empty list leaves 0.
    EXPECT_EQ(empty->GetOriginalValue(), 6.0f);
    delete empty;
    int32_t kind = kKeyframeKindRotateX;
    // A kind can change only within the same C++ list class. One rotation angle is a float list
    // like any other, while a matrix list is a different object with more fields, so that change
    // is refused and the kind stays.
    EXPECT_EQ(ref("Type")->SetValue(loose, 0, &kind, 4), 4);  // a float of another part
    EXPECT_EQ(loose->kind, kKeyframeKindRotateX);
    kind = kKeyframeKindMatrix;
    EXPECT_EQ(ref("Type")->SetValue(loose, 0, &kind, 4), 0);  // another list class
    EXPECT_EQ(loose->kind, kKeyframeKindRotateX);
    int32_t relative = 0;
    EXPECT_EQ(ref("Absolute")->SetValue(loose, 0, &relative, 4), 4);
    EXPECT_EQ(loose->absolute, 0);
    uint8_t led = 9;
    EXPECT_EQ(ref("LedFile")->SetValue(loose, 0, &led, 1), 0);  // read only
    EXPECT_EQ(ref("LedFile")->GetValue(loose, 0, &led, 1), 1);
    EXPECT_EQ(led, 4);
    const float base[3] = {10, 20, 30};
    EXPECT_EQ(ref("OriginalValueVec")->SetValue(turns, 0, base, 12), 12);
    EXPECT_EQ(static_cast<KeyframeListRotation*>(turns)->baseRotation[2], 30.0f);
    EXPECT_EQ(ref("OriginalValueVec")->SetValue(loose, 0, base, 12), 0);  // not a rotation list

    // Events.
    auto* event = static_cast<KeyframeEvent*>(
        g_keyframeEventHelper.CreateObject(nullptr, 0, 0, &object, nullptr));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->byte, 255);
    EXPECT_EQ(g_keyframeEventHelper.CountObjects(&object), 1);
    EXPECT_EQ(g_keyframeEventHelper.DeleteObject(event, 0, &object, nullptr), 1);
    // The event is already gone from the animation, so the pointer is not found and the result is
    // 0.
    EXPECT_EQ(g_keyframeEventHelper.DeleteObject(event, 0, &object, nullptr), 0);
    EXPECT_EQ(g_keyframeEventHelper.CountObjects(&object), 0);

    object.animation = nullptr;
    delete header;
}

TEST_F(KeyframeTest, ListOperationsKeepTimeOrder) {
    // AddKeyframe: an equal time takes the value, keeping time and transition.
    KeyframeList* list = List(kKeyframeKindFloat, {});
    // Keys arrive out of order and must end up sorted as 1, 3, 5, 9. The second key at 5 changes
    // the value from 50 to 55, but its transition 2 is dropped in favour of the 0 already there.
    for (const auto& k : std::vector<std::array<float, 3>>{
             {5, 50, 0}, {1, 10, 1}, {9, 90, 2}, {5, 55, 2}, {3, 30, 0}})
        ASSERT_NE(list->AddKeyframe(k[0], k[1], int32_t(k[2])), nullptr);
    std::vector<std::array<float, 3>> got;
    for (Keyframe* k = list->keyframes.Head(); k; k = k->Next())
        got.push_back({k->time, k->value, float(k->userWord)});
    EXPECT_EQ(got,
              (std::vector<std::array<float, 3>>{{1, 10, 1}, {3, 30, 0}, {5, 55, 0}, {9, 90, 2}}));
    EXPECT_EQ(list->keyframes.Head()->interpolation, 255);

    struct Find {
        float time;
        float atOrBefore, before, exact;  // the times found; -1 none
    };
    // At 5, which has a keyframe, the first search finds it, the strict one goes back to 3 and the
    // exact one finds it too. At 4 the first two both give 3 and the exact search finds none.
    // Before the first keyframe all three fail.
    const Find finds[] = {
        {0.0f, -1, -1, -1}, {1.0f, 1, -1, 1}, {4.0f, 3, 3, -1}, {5.0f, 5, 3, 5}, {20.0f, 9, 9, -1},
    };
    const auto timeOf = [](const Keyframe* k) { return k ? k->time : -1.0f; };
    for (const Find& f : finds) {
        SCOPED_TRACE(f.time);
        EXPECT_EQ(timeOf(list->FindAtOrBefore(f.time)), f.atOrBefore);
        EXPECT_EQ(timeOf(list->FindBefore(f.time)), f.before);
        EXPECT_EQ(timeOf(list->FindExact(f.time)), f.exact);
    }
    // Removal needs an exact time: 4 lies between keyframes and removes nothing, where 3 removes
    // one.
    EXPECT_EQ(list->RemoveAt(4.0f), 0);
    EXPECT_EQ(list->RemoveAt(3.0f), 1);
    EXPECT_EQ(list->keyframes.GetCount(), 3);
    EXPECT_EQ(list->GetOriginalValue(), 10.0f);
    list->SetOriginalValue(-2.0f);
    EXPECT_EQ(list->keyframes.Head()->value, -2.0f);
    delete list;
    KeyframeList* empty = List(kKeyframeKindFloat, {});
    empty->SetOriginalValue(4.0f);  // no keyframe: nothing written
    EXPECT_EQ(empty->GetOriginalValue(), 0.0f);
    EXPECT_EQ(empty->RemoveAt(0.0f), 0);
    delete empty;

    // A relative list stores values less its first keyframe's: 3 then 8
    // stores 5, and evaluates to 6, 7 and 8 at 0, 5 and 10.
    KeyframeList* relative = List(kKeyframeKindFloat, {});
    // The flag must be cleared before keyframes are added, as AddKeyframe looks at it to decide
    // whether to subtract the first value.
    relative->absolute = 0;
    relative->AddKeyframe(0.0f, 3.0f, 0);
    relative->AddKeyframe(10.0f, 8.0f, 0);
    EXPECT_EQ(relative->keyframes.Tail()->value, 5.0f);
    float out = 0.0f;
    relative->SetTarget(&out);
    for (const auto& [time, expected] : {std::pair{0.0f, 6.0f}, {5.0f, 7.0f}, {10.0f, 8.0f}}) {
        relative->Evaluate(time);
        EXPECT_EQ(out, expected) << time;
    }
    delete relative;

    // Vector keyframes: a relative rotation list takes its base off x, y, z.
    auto* turn = static_cast<KeyframeListRotation*>(List(kKeyframeKindVector, {}));
    turn->absolute = 0;
    const float base[4] = {10, 20, 30, 40};
    std::memcpy(turn->baseRotation, base, sizeof base);
    const float v[4] = {11, 22, 33, 44};
    Keyframe* k = turn->AddVectorKeyframe(2.0f, v, 1);
    ASSERT_NE(k, nullptr);
    // Unlike AddKeyframe, a vector added at an existing time replaces the transition too, which
    // goes from 1 to 2. The same keyframe is returned, so pointers to it stay good.
    EXPECT_EQ(turn->AddVectorKeyframe(2.0f, v, 2), k);  // same time: replaced
    EXPECT_EQ(k->userWord, 2);
    // Base 10, 20, 30 is taken off 11, 22, 33 to leave 1, 2, 3. The fourth element is kept as
    // given, 44, although the base has 40 there.
    const float* stored = static_cast<KeyframeVector*>(k)->vector;
    EXPECT_EQ((std::array<float, 4>{stored[0], stored[1], stored[2], stored[3]}),
              (std::array<float, 4>{1, 2, 3, 44}));
    KeyframeList* scalar = List(kKeyframeKindFloat, {});
    EXPECT_EQ(scalar->AddVectorKeyframe(0.0f, v, 0), nullptr);
    delete scalar;
    delete turn;
}

TEST_F(KeyframeTest, TheFactoryCopiesBindsOrAddresses) {
    Door door = {};
    door.power = 2.5f;
    door.level = 7;
    door.colour[2] = 0.25f;
    VuMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = 4.0f;
    std::memcpy(door.matrix, &m, 64);

    // Without a property, matrix and colour lists cannot be made.
    float plain[4] = {1, 2, 3, 4};
    // The address is valid, but matrix and colour lists reach their value through a property, so
    // an address alone is not enough and the factory returns null.
    EXPECT_EQ(KeyframeList_Create(kKeyframeKindMatrix, 3, plain, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(KeyframeList_Create(kKeyframeKindColour, 3, plain, nullptr, nullptr, nullptr),
              nullptr);

    // Made for a property: scalar lists capture their original at once.
    KeyframeList* f = KeyframeList_Create(kKeyframeKindFloat, 3, &door, power, doorClass, nullptr);
    // The keyframe is there to hold what is captured: a scalar list keeps its original value in
    // its first keyframe. CaptureOriginal then replaces the 0 with the door's 2.5.
    f->AddKeyframe(0.0f, 0.0f, 0);
    f->CaptureOriginal();
    EXPECT_EQ(f->GetOriginalValue(), 2.5f);
    EXPECT_EQ(f->interpolation, 3);
    // Keyframes take over the LED file of the list they are added to.
    EXPECT_EQ(f->keyframes.Head()->interpolation, 3);
    KeyframeList* i = KeyframeList_Create(kKeyframeKindInt, 3, &door, level, doorClass, nullptr);
    EXPECT_NE(dynamic_cast<KeyframeListInt*>(i), nullptr);
    i->AddKeyframe(0.0f, 0.0f, 0);
    i->CaptureOriginal();
    EXPECT_EQ(i->GetOriginalValue(), 7.0f);
    // A rotation list for a property gets no target yet; for an address it
    // takes the four floats there as its base.
    KeyframeList* r = KeyframeList_Create(kKeyframeKindVector, 3, &door, power, doorClass, nullptr);
    EXPECT_EQ(r->target, nullptr);
    auto* ra = static_cast<KeyframeListRotation*>(
        KeyframeList_Create(kKeyframeKindVector, 3, plain, nullptr, nullptr, nullptr));
    EXPECT_EQ(ra->target, plain);
    EXPECT_EQ(ra->baseRotation[3], 4.0f);
    auto* mx = static_cast<KeyframeListMatrix*>(
        KeyframeList_Create(kKeyframeKindMatrix, 3, &door, matrix, doorClass, nullptr));
    ASSERT_NE(mx, nullptr);
    EXPECT_EQ(mx->isSubParent, 1);
    // Compound lists are captured while being made, so the translation already holds the door's 4
    // without a separate call.
    EXPECT_EQ(mx->translation[0], 4.0f);  // captured
    EXPECT_EQ(mx->components->classInfo, doorClass);
    // A list of a kind outside the table is a float list.
    KeyframeList* odd = KeyframeList_Create(77, 3, plain, nullptr, nullptr, nullptr);
    EXPECT_NE(dynamic_cast<KeyframeListFloat*>(odd), nullptr);

    // Copies keep kind, binding, flags and keyframes, with the new LED file.
    f->absolute = 0;
    // The list is relative with a first value of 2.5, so 9 is stored as 6.5. The copy has to carry
    // 6.5 over as it stands; adding it again through AddKeyframe would take 2.5 off twice.
    f->AddKeyframe(5.0f, 9.0f, 1);
    // When a source list is given, the kind 0 and the null target, property and class are ignored
    // and taken from the source. Only the LED file, 8, comes from the arguments.
    KeyframeList* fc = KeyframeList_Create(0, 8, nullptr, nullptr, nullptr, f);
    EXPECT_EQ(fc->kind, kKeyframeKindFloat);
    EXPECT_EQ(fc->property, power);
    EXPECT_EQ(fc->target, &door);
    EXPECT_EQ(fc->absolute, 0);
    EXPECT_EQ(fc->interpolation, 8);
    ASSERT_EQ(fc->keyframes.GetCount(), 2);
    EXPECT_EQ(fc->keyframes.Tail()->userWord, 1);
    EXPECT_EQ(fc->keyframes.Tail()->value, f->keyframes.Tail()->value);
    const float turnTo[4] = {0, 90, 0, 1};
    ra->AddVectorKeyframe(1.0f, turnTo, 0);
    plain[0] = 9.0f;  // a copy reads its target again
    auto* rc = static_cast<KeyframeListRotation*>(
        KeyframeList_Create(0, 8, nullptr, nullptr, nullptr, ra));
    EXPECT_EQ(rc->baseRotation[0], 9.0f);
    EXPECT_EQ(static_cast<KeyframeVector*>(rc->keyframes.Head())->vector[1], 90.0f);
    mx->components->InsertAfter(List(kKeyframeKindScaleX, {{0, 2, 0}}), nullptr);
    auto* mc =
        static_cast<KeyframeListMatrix*>(KeyframeList_Create(0, 8, nullptr, nullptr, nullptr, mx));
    ASSERT_EQ(mc->components->GetCount(), 1);
    // The copied component must belong to the copy and write into the copy's own scale. If it
    // still pointed at the source, evaluating the copy would change the source list.
    EXPECT_EQ(mc->components->Head()->parent, mc);
    EXPECT_EQ(mc->components->Head()->target, &mc->scale[0]);
    auto* tint = static_cast<KeyframeListColour*>(
        KeyframeList_Create(kKeyframeKindColour, 3, &door, colour, doorClass, nullptr));
    auto* tc = static_cast<KeyframeListColour*>(
        KeyframeList_Create(0, 8, nullptr, nullptr, nullptr, tint));
    EXPECT_EQ(tc->colour[2], 0.25f);
    // None of these lists was put into an animation, so the test owns and deletes each one.
    for (KeyframeList* l :
         std::initializer_list<KeyframeList*>{f, i, r, ra, mx, odd, fc, rc, mc, tint, tc})
        delete l;
}

TEST_F(KeyframeTest, RotationListsSlerpOrStep) {
    struct Case {
        const char* what;
        int32_t transition;
        int32_t absolute;
        float time;
        std::array<float, 4> expected;
    };
    // Keyframes (0, 0, 0) at 0 and (0, 90, 0) at 10; base rotation (10, 0, 0).
    const Case cases[] = {
        {"before the first", 0, 1, -5.0f, {0, 0, 0, 1}},
        {"slerp halfway", 0, 1, 5.0f, {0, 45, 0, 1}},
        {"slerp a quarter", 0, 1, 2.5f, {0, 22.5f, 0, 1}},
        {"step before its end", 2, 1, 9.0f, {0, 0, 0, 1}},
        {"step at its end", 2, 1, 10.0f, {0, 90, 0, 1}},
        {"relative step adds the base", 2, 0, 9.0f, {10, 0, 0, 1}},
        {"relative slerp from the base", 0, 0, 0.001f, {10, 0, 0, 1}},
        {"after the last: unchanged", 0, 0, 20.0f, {0, 90, 0, 1}},
    };
    // Unlike scalar lists, a rotation list writes even before its first keyframe. A step in a
    // relative list adds the base, giving 10 for x, while after the last keyframe the stored
    // vector is written without it. Halfway between 0 and 90 degrees the slerp gives 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* list = static_cast<KeyframeListRotation*>(List(kKeyframeKindVector, {}));
        list->baseRotation[0] = 10.0f;
        const float a[4] = {0, 0, 0, 1}, b[4] = {0, 90, 0, 1};
        list->AddVectorKeyframe(0.0f, a, 0);
        list->AddVectorKeyframe(10.0f, b, c.transition);
        // Set only after the keyframes are in. With a relative list, adding them would subtract
        // the base and store -10 for x instead of 0.
        list->absolute = c.absolute;
        std::array<float, 4> out = {-1, -1, -1, -1};
        list->SetTarget(out.data());
        list->Evaluate(c.time);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[size_t(k)], c.expected[size_t(k)], 0.02f) << k;
        delete list;
    }
}

TEST_F(KeyframeTest, CompoundListsRebuildTheirValueFromComponents) {
    Door door = {};
    VuMtx identity;
    QoMtxSetIdentity(&identity);
    std::memcpy(door.matrix, &identity, 64);
    auto* mx = static_cast<KeyframeListMatrix*>(
        KeyframeList_Create(kKeyframeKindMatrix, 4, &door, matrix, doorClass, nullptr));
    mx->components->InsertAfter(List(kKeyframeKindTranslateX, {{0, 0, 0}, {10, 10, 0}}), nullptr);
    // Kinds of one component follow each other by axis, so adding 1 to the x scale gives y, and
    // adding 2 to the x rotation gives z.
    mx->components->InsertAfter(List(kKeyframeKindScaleX + 1, {{0, 2, 0}}), nullptr);
    mx->components->InsertAfter(List(kKeyframeKindRotateX + 2, {{0, 90, 0}}), nullptr);
    // Called again after the components are in, so that each is pointed at its part of the list's
    // own scale, rotation or translation. Evaluation fills those parts and then builds the matrix
    // from them.
    mx->SetTarget(&door);
    mx->Evaluate(5.0f);
    EXPECT_EQ(mx->translation[0], 5.0f);
    EXPECT_EQ(mx->components->ledFile, 4);
    VuMtx expected;
    QoMtxSetIdentity(&expected);
    // Builds the expected matrix in the order the list must use, scale first and rotation after.
    // With unequal scales the other order would give a different matrix. The angle 0x4000 is the
    // same quarter turn as the 90 degrees above.
    const QoVec s = {1.0f, 2.0f, 1.0f};
    QoMtxPostScale(&expected, &s);
    VuMtxRotateZ(&expected, 0x4000);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(door.matrix[r * 4 + c], expected.m[r][c], 1e-5f) << r << c;
    EXPECT_EQ(door.matrix[12], 5.0f);
    EXPECT_EQ(door.matrix[15], 1.0f);
    // A rotation sub-list drives all three angles.
    EXPECT_EQ(mx->ComponentOf(kKeyframeKindVector), mx->rotationDegrees);
    EXPECT_EQ(mx->ComponentOf(kKeyframeKindRed), nullptr);
    delete mx;

    auto* tint = static_cast<KeyframeListColour*>(
        KeyframeList_Create(kKeyframeKindColour, 4, &door, colour, doorClass, nullptr));
    tint->components->InsertAfter(List(kKeyframeKindRed, {{0, 0, 0}, {10, 1, 0}}), nullptr);
    tint->components->InsertAfter(List(kKeyframeKindBlue, {{0, 0.5f, 0}}), nullptr);
    tint->SetTarget(&door);
    // Red runs from 0 to 1 over 10, so 2.5 gives 0.25, and blue stays at its single keyframe's
    // 0.5.
    tint->Evaluate(2.5f);
    EXPECT_EQ(door.colour[0], 0.25f);
    EXPECT_EQ(door.colour[2], 0.5f);
    delete tint;
}

TEST_F(KeyframeTest, AnimationsEvaluateByPlayMode) {
    struct Case {
        int32_t mode;
        float endTime;
        float time;
        float evaluatedAt;
    };
    const Case cases[] = {
        {kKeyframePlayOnce, 10, 25, 25},    {kKeyframePlayLoop, 10, 25, 5},
        {kKeyframePlayPingPong, 10, 15, 5}, {kKeyframePlayPingPong, 10, 25, 5},
        {kKeyframePlayPingPong, 10, 12, 8}, {kKeyframePlayLoop, 0, 25, 0},
        {kKeyframePlayPingPong, -1, 25, 0}, {kKeyframePlayOnceRewind, 10, 25, 25},
    };
    // Looping 25 over 10 leaves 5. Ping-pong runs odd passes backwards, so 12 is 2 into the second
    // pass and gives 8, while 25 is 5 into the third and gives 5. Both give 0 when the end time is
    // not positive. The two once modes evaluate at the time as it stands.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.endTime << " " << c.time);
        KeyframeListHeader header;
        header.playMode = c.mode;
        header.endTime = c.endTime;
        header.currentTime = c.time;
        float out = -1.0f;
        // The value equals the time from 0 to 100, so the output shows directly at which time the
        // header evaluated.
        KeyframeList* list = List(kKeyframeKindFloat, {{0, 0, 0}, {100, 100, 0}});
        list->SetTarget(&out);
        header.InsertAfter(list, nullptr);
        header.Evaluate();
        EXPECT_EQ(out, c.evaluatedAt);
        // The raw time is remembered, not the wrapped one. The second call compares against it and
        // returns without touching the target.
        EXPECT_EQ(header.lastTime, c.time);
        out = -1.0f;
        header.Evaluate();  // the same time again: nothing is touched
        EXPECT_EQ(out, -1.0f);
    }

    // A pass count far beyond any integer (a hostile file's times).
    KeyframeListHeader far;
    far.playMode = kKeyframePlayPingPong;
    // Dividing 1e30 by this gives 1e60, which does not fit a float, let alone an integer pass
    // number. The wrapped time still has to land in the range from 0 to just above the tiny end
    // time, and for the negative time as well.
    far.endTime = 1e-30f;
    float out = -1.0f;
    KeyframeList* list = List(kKeyframeKindFloat, {{0, 0, 0}, {1, 1, 0}});
    list->SetTarget(&out);
    far.InsertAfter(list, nullptr);
    for (float time : {1e30f, -3e38f}) {
        far.currentTime = time;
        far.Evaluate();
        EXPECT_GE(out, 0.0f);
        EXPECT_LT(out, 1e-6f);
    }

    KeyframeListHeader header;
    EXPECT_EQ(header.IsFirstListAbsolute(), 1);
    KeyframeList* a = List(kKeyframeKindFloat, {});
    a->absolute = 0;
    a->property = power;
    KeyframeList* b = List(kKeyframeKindInt, {});
    header.InsertAfter(a, nullptr);
    header.InsertAfter(b, nullptr);
    // Only the first list decides: the second one is absolute, and the answer is still 0. A header
    // without lists answers 1.
    EXPECT_EQ(header.IsFirstListAbsolute(), 0);
    Door door = {};
    header.SetTargets(&door);
    EXPECT_EQ(a->target, &door);
    EXPECT_EQ(b->target, &door);
    b->target = nullptr;
    // The arguments are target, kind and property, and null, -1 and null leave them out. When all
    // are left out the search finds nothing, rather than returning the first list.
    EXPECT_EQ(header.FindList(&door, -1, nullptr), a);
    EXPECT_EQ(header.FindList(nullptr, kKeyframeKindInt, nullptr), b);
    EXPECT_EQ(header.FindList(nullptr, -1, power), a);
    EXPECT_EQ(header.FindList(nullptr, -1, level), nullptr);
    EXPECT_EQ(header.FindList(nullptr, -1, nullptr), nullptr);
}

TEST_F(KeyframeTest, AnimationsAreNamedWhenMadeAndCopied) {
    KeyframeListHeader fresh(doorClass);
    EXPECT_STREQ(fresh.name, "NewAnim");
    EXPECT_STREQ(fresh.secondName, "[none]");
    EXPECT_EQ(fresh.classInfo, doorClass);
    EXPECT_EQ(fresh.lastTime, -1.0f);
    EXPECT_EQ(fresh.made, 1);
    KeyframeListHeader forNode(doorClass, "FrontDoor");
    EXPECT_STREQ(forNode.name, "FrontDoorAnim");
    const std::string longName(100, 'n');
    KeyframeListHeader forLong(doorClass, longName.c_str());
    // The node name is cut to 64 characters before "Anim" is added, so the result is 68 long
    // however long the name is.
    EXPECT_EQ(std::string(forLong.name), std::string(64, 'n') + "Anim");

    KeyframeListHeader* source = MakeAnimation(*this);
    source->currentTime = 3.0f;
    KeyframeListHeader* copy = KeyframeListHeader::CreateCopy(*source);
    ASSERT_NE(copy, nullptr);
    // A copy takes times, mode, class and lists, but it gets a name of its own, goes back to the
    // default second name and starts without events.
    EXPECT_STREQ(copy->name, "SwingCopy");
    EXPECT_STREQ(copy->secondName, "[none]");
    EXPECT_EQ(copy->currentTime, 3.0f);
    EXPECT_EQ(copy->endTime, 10.0f);
    EXPECT_EQ(copy->playMode, kKeyframePlayLoop);
    EXPECT_EQ(copy->classInfo, doorClass);
    ASSERT_EQ(copy->GetCount(), 4);
    EXPECT_NE(copy->Head(), source->Head());
    EXPECT_EQ(copy->Head()->property, power);
    EXPECT_EQ(copy->Head()->keyframes.GetCount(), 2);
    EXPECT_EQ(copy->events.GetCount(), 0);
    source->events.Head()->b = 1;
    KeyframeEvent* e = KeyframeEvent_Copy(source->events.Head());
    EXPECT_EQ(e->b, 0);  // a copy is not fired
    EXPECT_EQ(e->a, 3.0f);
    EXPECT_EQ(e->c, 30);
    delete e;
    KeyframeEvent* fresh1 = KeyframeEvent_Create();
    EXPECT_EQ(fresh1->byte, 255);
    KeyframeEvent* fresh2 = KeyframeEvent_Create(7, 2.0f, 5);
    EXPECT_EQ(fresh2->byte, 5);
    delete fresh1;
    delete fresh2;
    const std::string full(127, 'x');
    std::strcpy(source->name, full.c_str());
    KeyframeListHeader* longCopy = KeyframeListHeader::CreateCopy(*source);
    // Names have room for 127 characters. The original is shortened to 123 so that "Copy" fits
    // whole; cutting the joined string instead would give the copy the same name as its source.
    EXPECT_EQ(std::string(longCopy->name), std::string(123, 'x') + "Copy");
    delete longCopy;
    delete copy;
    delete source;
}

TEST_F(KeyframeTest, ValueCursorsCountStoreAndLoad) {
    KeyframeListHeader header;
    KeyframeList* f = List(kKeyframeKindFloat, {{0, 3, 0}});
    auto* r = static_cast<KeyframeListRotation*>(List(kKeyframeKindVector, {}));
    r->baseRotation[0] = 1.0f;
    r->baseRotation[2] = 2.0f;
    header.InsertAfter(f, nullptr);
    header.InsertAfter(r, nullptr);
    float buffer[4] = {};
    // One cursor makes three passes over the same header: first it counts bytes, then stores
    // values, then loads them. The buffer is sized for the count, one float for the scalar list
    // and three for the rotation.
    ValueCursor cursor = {0, reinterpret_cast<uint8_t*>(buffer), nullptr, 0};
    header.Serialise(&cursor);
    EXPECT_EQ(cursor.byteCount, 16);
    cursor.BeginStore();
    header.Serialise(&cursor);
    // The scalar list's original value 3 comes first, then x, y and z of the base rotation. The
    // fourth rotation element is not included.
    EXPECT_EQ((std::array<float, 4>{buffer[0], buffer[1], buffer[2], buffer[3]}),
              (std::array<float, 4>{3, 1, 0, 2}));
    buffer[0] = 9.0f;
    buffer[3] = 5.0f;
    cursor.BeginLoad();
    header.Serialise(&cursor);
    // The cursor must move over the scalar value even though the list ignores it, or the rotation
    // behind it would be read four bytes too early.
    EXPECT_EQ(cursor.position, reinterpret_cast<uint8_t*>(buffer) + 16);
    EXPECT_EQ(f->GetOriginalValue(), 3.0f);  // a float list only steps over its value
    EXPECT_EQ(r->baseRotation[2], 5.0f);
}

TEST_F(KeyframeTest, AnimationsOfEveryListKindRoundTrip) {
    Door door = {};
    VuMtx m;
    QoMtxSetIdentity(&m);
    std::memcpy(door.matrix, &m, 64);
    KeyframeListHeader* written = MakeAnimation(*this);
    // The cast relies on MakeAnimation adding its vector list last.
    auto* turn = static_cast<KeyframeListRotation*>(written->Tail());
    turn->baseRotation[1] = 7.0f;
    const float v[4] = {1, 2, 3, 4};
    turn->AddVectorKeyframe(2.0f, v, 1);
    auto* mx = static_cast<KeyframeListMatrix*>(
        KeyframeList_Create(kKeyframeKindMatrix, 255, &door, matrix, doorClass, nullptr));
    mx->AddKeyframe(0.0f, 0.0f, 0);
    KeyframeList* sx = List(kKeyframeKindScaleX, {{0, 1, 0}, {4, 3, 1}});
    // A relative list inside a compound one, to check that the flag goes through the component's
    // own chunk under the same version rule as for top-level lists.
    sx->absolute = 0;
    mx->components->InsertAfter(sx, nullptr);
    mx->components->InsertAfter(List(kKeyframeKindVector, {}), nullptr);
    written->InsertAfter(mx, nullptr);
    for (int32_t version : {10, 11, 15}) {
        SCOPED_TRACE(version);
        KeyframeListHeader read;
        ReadBack(*written, version, read);
        ASSERT_EQ(read.GetCount(), 5);
        // Walks both animations side by side. The loop tests only the written one, which works
        // because the counts were asserted to be equal just before.
        for (const KeyframeList *w = written->Head(), *r = read.Head(); w;
             w = w->Next(), r = r->Next()) {
            EXPECT_EQ(r->kind, w->kind);
            EXPECT_EQ(r->property, w->property);
            // Rotation lists carry their flag in every version tested, while the other kinds read
            // as absolute from version 10.
            EXPECT_EQ(r->absolute,
                      version > 10 || w->kind == kKeyframeKindVector ? w->absolute : 1);
            ASSERT_EQ(r->keyframes.GetCount(), w->keyframes.GetCount());
            for (const Keyframe *a = w->keyframes.Head(), *b = r->keyframes.Head(); a;
                 a = a->Next(), b = b->Next()) {
                EXPECT_EQ(b->time, a->time);
                EXPECT_EQ(b->value, a->value);
                EXPECT_EQ(b->userWord, a->userWord);
            }
        }
        auto* rt = static_cast<KeyframeListRotation*>(read.Head()->Next()->Next()->Next());
        EXPECT_EQ(rt->baseRotation[1], 7.0f);
        EXPECT_EQ(static_cast<KeyframeVector*>(rt->keyframes.Head())->vector[3], 4.0f);
        auto* rm = static_cast<KeyframeListMatrix*>(read.Tail());
        ASSERT_EQ(rm->components->GetCount(), 2);
        KeyframeList* rs = rm->components->Head();
        EXPECT_EQ(rs->kind, kKeyframeKindScaleX);
        EXPECT_EQ(rs->parent, rm);
        EXPECT_EQ(rs->absolute, version > 10 ? 0 : 1);
        EXPECT_EQ(rs->keyframes.Tail()->value, 3.0f);
        EXPECT_EQ(rm->components->Tail()->kind, kKeyframeKindVector);
        EXPECT_EQ(read.events.GetCount(), version >= 13 ? 2 : 0);
    }
    // A keyframe count beyond its chunk ends the read.
    KeyframeList* cut = List(kKeyframeKindFloat, {});
    // A list's body by hand: rest value, absolute flag, then a count of 1000 keyframes with
    // nothing after it. As with the list count of a header, the read must fail before making any
    // keyframe.
    const std::string broken = StreamOut([](EdStream& s) {
        float rest = 0.0f;
        int32_t absolute = 1, count = 1000;
        s.Transfer(&rest, 4, 1);
        s.Transfer(&absolute, 4, 1);
        s.Transfer(&count, 4, 1);
    });
    StreamIn in(broken);
    cut->Serialise(&in.in, nullptr);
    EXPECT_EQ(in.in.failed, 1);
    EXPECT_EQ(cut->keyframes.GetCount(), 0);
    delete cut;
    delete written;
}

}  // namespace

TEST_F(KeyframeTest, AnimationObjectsStopAtTheEventsTheyPass) {
    auto* header = new KeyframeListHeader(doorClass);
    // Ten frames a second, so a time of 1.0 is frame 10. Events are placed in frames, while
    // SetTime and Update work in seconds.
    header->fps = 10.0f;
    header->length = 10.0f;
    header->endTime = 10.0f;
    header->events.InsertAfter(KeyframeEvent_Create(1, 12.0f, 3), nullptr);
    header->events.InsertAfter(KeyframeEvent_Create(2, 10.0f, 3), nullptr);  // the start frame
    Door door = {};
    AnimationObject object;
    object.Play(header, &door);
    // The object gets copies, so its fired flags are its own and the header's events stay
    // untouched.
    object.CopyEvents(header->events);
    ASSERT_EQ(object.events.GetCount(), 2);
    EXPECT_NE(object.events.Head(), header->events.Head());  // own copies
    object.SetTime(1.0f);                                    // frame 10
    object.forward = 0;
    // Starting to play turns the object forward again and notes the current frame as the start
    // frame. It returns the animation's play mode.
    EXPECT_EQ(object.SetPlaying(1), kKeyframePlayOnce);
    EXPECT_EQ(object.forward, 1);
    EXPECT_EQ(object.startFrame, 10.0f);
    // An event on the start frame fires without stopping. Otherwise an object that had stopped at
    // an event could never be started from there again.
    object.Update(0.05f);  // frame 10.5: the event at the start frame fires, playing on
    EXPECT_EQ(object.playing, 1);
    // The step goes from 1.05 to 1.3, frame 13, and passes the event at 12. The object is put back
    // to exactly that frame, 1.2, and does not stay where the step ended.
    object.Update(0.25f);  // reaches frame 13: stops at 12
    EXPECT_EQ(object.playing, 0);
    EXPECT_NEAR(object.GetTime(), 1.2f, 1e-6f);
    for (KeyframeEvent* e = object.events.Head(); e; e = e->Next())
        EXPECT_EQ(e->b, 1);
    object.ResetEvents();
    for (KeyframeEvent* e = object.events.Head(); e; e = e->Next())
        EXPECT_EQ(e->b, 0);
    // Backward from frame 13 past 12 stops there too.
    object.SetTime(1.3f);
    object.SetPlaying(1);
    // Must follow SetPlaying, which has just set the direction to forward. The step then goes from
    // frame 13 to 11 and meets the event at 12 from the other side.
    object.forward = 0;
    object.Update(0.2f);
    EXPECT_EQ(object.playing, 0);
    EXPECT_NEAR(object.GetTime(), 1.2f, 1e-6f);
    EXPECT_EQ(object.SetPlaying(0), 0);

    // OnSetFrame: handled; the start frame changes nothing; no fps keeps the time.
    object.SetPlaying(1);
    int32_t handled = 0;
    // Being told to go to the frame it started from counts as handled but does not interrupt
    // playing. Any other frame, such as 5 below, moves the object there and stops it.
    object.OnSetFrame(object.startFrame, &handled);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(object.playing, 1);
    object.OnSetFrame(5.0f, &handled);
    EXPECT_EQ(object.playing, 0);
    EXPECT_NEAR(object.GetTime(), 0.5f, 1e-6f);
    // Without a rate a frame cannot be turned into a time, so the time stays at 0.5. The null
    // pointer shows that the handled flag is optional.
    header->fps = 0.0f;
    object.OnSetFrame(7.0f, nullptr);
    EXPECT_NEAR(object.GetTime(), 0.5f, 1e-6f);
    header->fps = 10.0f;

    object.SetLedFile(4);
    EXPECT_EQ(object.ledFile, 4);
    EXPECT_EQ(header->ledFile, 4);
    EXPECT_EQ(object.EffectiveFps(), 10.0f);
    object.fpsOverride = 25.0f;
    EXPECT_EQ(object.EffectiveFps(), 25.0f);
    object.Update(0.0f);  // evaluated at the object's rate
    // Update writes the object's rate into the header it plays, so the override reaches the shared
    // animation and is still there afterwards.
    EXPECT_EQ(header->fps, 25.0f);
    // Copying replaces what the object had, so an empty list clears its events.
    object.CopyEvents(CSListHeader<KeyframeEvent>());
    EXPECT_EQ(object.events.GetCount(), 0);
    delete header;
}

// The manager advances its objects by the frame's time, a time of 0 too,
// and none on a paused frame.
TEST_F(KeyframeTest, TheManagerAdvancesItsObjectsUnlessTheFrameIsPaused) {
    AnimationManager manager(&memory);
    auto* header = new KeyframeListHeader(doorClass);
    header->fps = 10.0f;
    header->length = 10.0f;
    header->endTime = 10.0f;
    Door door = {};
    AnimationObject* objects[2] = {new AnimationObject, new AnimationObject};
    for (AnimationObject* o : objects) {
        o->Play(header, &door);
        o->SetPlaying(1);
        // Starts the objects unmarked, so later changes come from the manager's own updates.
        o->dirty = 0;
        manager.instances.InsertAfter(o, nullptr);
    }
    ThingUpdateData frame{};
    frame.frameTime = 0.5f;
    frame.pause = 1;
    manager.Update(0, &frame);
    for (AnimationObject* o : objects)
        EXPECT_EQ(o->GetTime(), 0.0f) << "paused";
    frame.pause = 0;
    manager.Update(3, &frame);
    for (AnimationObject* o : objects)
        EXPECT_NEAR(o->GetTime(), 0.5f, 1e-6f) << "any phase";
    // Marks both objects dirty again. With a frame time of 0 the time cannot show whether the
    // manager visited them, but the cleared mark can.
    objects[0]->SetTime(0.25f);
    objects[1]->SetTime(0.25f);
    frame.frameTime = 0.0f;
    manager.Update(0, &frame);
    for (AnimationObject* o : objects) {
        EXPECT_NEAR(o->GetTime(), 0.25f, 1e-6f);
        EXPECT_EQ(o->dirty, 0) << "visited and evaluated";
    }
    for (AnimationObject* o : objects) {
        // Taken out of the manager's list before being deleted, so the manager is not left holding
        // freed objects when it is destroyed at the end of the test.
        manager.instances.Remove(o);
        delete o;
    }
    delete header;
}

TEST_F(KeyframeTest, TheManagerFindsItsObjectsAndKeepsHeadersWhilePlayed) {
    AnimationManager manager(&memory);
    auto* shared = new KeyframeListHeader(doorClass);
    auto* alone = new KeyframeListHeader(doorClass);
    QoStrNCpy(shared->name, "Shared", kKeyframeNameSize);
    QoStrNCpy(shared->GroupName(), "Doors", kKeyframeNameSize);
    QoStrNCpy(alone->GroupName(), "doors", kKeyframeNameSize);
    Door front = {}, back = {};
    alone->InsertAfter(
        KeyframeList_Create(kKeyframeKindFloat, 255, &front, power, doorClass, nullptr), nullptr);
    manager.animations.InsertAfter(shared, nullptr);
    manager.animations.InsertAfter(alone, nullptr);
    AnimationObject* objects[3];
    void* nodes[3] = {&front, &front, &back};
    KeyframeListHeader* played[3] = {shared, alone, shared};
    // Sets up one object for each combination that matters: 0 plays the shared header on the front
    // door, 1 plays the other header on the same door, and 2 plays the shared header on the back
    // door.
    for (int i = 0; i < 3; ++i) {
        objects[i] = new AnimationObject();
        objects[i]->Play(played[i], nodes[i]);
        objects[i]->classRecord = doorClass;
        objects[i]->sceneNode = nodes[i];
        manager.instances.InsertAfter(objects[i], manager.instances.Tail());
    }
    const AnimationNodeKey frontKey = {doorClass, &front}, backKey = {doorClass, &back};
    EXPECT_EQ(manager.FindHeader("Shared"), shared);
    EXPECT_EQ(manager.FindHeader("shared"), nullptr);
    EXPECT_EQ(manager.FindObjectByHeader(shared, nullptr), objects[0]);
    // The second argument is where the last search ended, so repeated calls walk through all the
    // matches. Null starts from the beginning.
    EXPECT_EQ(manager.FindObjectByHeader(shared, objects[0]), objects[2]);
    EXPECT_EQ(manager.FindObjectByNode(frontKey, objects[0]), objects[1]);
    // Class and node must both match, so a null class finds nothing although the node is known.
    EXPECT_EQ(manager.FindObjectByNode(AnimationNodeKey{nullptr, &front}, nullptr), nullptr);
    EXPECT_EQ(manager.FindObjectByNodeAndHeader(backKey, shared), objects[2]);
    EXPECT_EQ(manager.FindObjectByNodeAndHeader(backKey, alone), nullptr);
    EXPECT_EQ(manager.FindObjectByProperty(power, nullptr), objects[1]);
    EXPECT_EQ(manager.FindObjectByProperty(level, nullptr), nullptr);
    EXPECT_EQ(manager.CountObjectsUsingHeader(shared, nullptr), 2);
    // All three objects share the class, so a count of 1 shows that the node is compared along
    // with it.
    EXPECT_EQ(manager.CountObjectsUsingHeader(shared, &objects[2]->classRecord), 1);
    EXPECT_EQ(manager.IndexOfObjectForNode(frontKey, objects[1]), 1);
    // The object exists but sits on the other door, so it has no index for this node.
    EXPECT_EQ(manager.IndexOfObjectForNode(backKey, objects[1]), -1);

    // Groups compare with case.
    EXPECT_FALSE(manager.SetAnimationPlaying("Windows", 1, 1));
    // Starts both objects whose header is in the group "Doors", while object 1, whose group
    // differs only in case, stays still. The value 0x101 ends up as a plain 1 in playing.
    EXPECT_TRUE(manager.SetAnimationPlaying("Doors", 0x101, 1));
    EXPECT_EQ(objects[0]->playing, 1);
    EXPECT_EQ(objects[0]->synchronised, 1);
    EXPECT_EQ(objects[1]->playing, 0);
    EXPECT_EQ(objects[2]->startFrame, 0.0f);

    KeyframeListHeader stranger;
    EXPECT_EQ(manager.DeleteHeaderIfUnused(&stranger), -1);
    // Negative results tell the reasons apart: -1 for a header the manager does not hold, -3 for
    // one that an object still plays.
    EXPECT_EQ(manager.DeleteHeaderIfUnused(shared), -3);
    EXPECT_EQ(manager.DeleteObject(objects[2], 0, nullptr, nullptr), 1);
    EXPECT_EQ(manager.FindHeader("Shared"), shared);  // still played by the first
    // The last object playing the shared header takes it along. The header is kept through the
    // earlier deletion because this object still used it.
    EXPECT_EQ(manager.DeleteObject(objects[0], 0, nullptr, nullptr), 1);
    EXPECT_EQ(manager.FindHeader("Shared"), nullptr);
    EXPECT_EQ(manager.animations.GetCount(), 1);
}

TEST_F(KeyframeTest, AnimationObjectsAreMadeFromKeysAndFollowTheirNodes) {
    AnimationManager manager(&memory);
    // Builds the 256-byte key of an animation object: the object's name in the first 128 bytes and
    // the class name in the second.
    auto key = [](const char* objectName, const char* className) {
        std::array<char, 256> k = {};
        std::memset(k.data(), 'x', k.size());  // unterminated names are cut at 127
        std::memcpy(k.data(), objectName, std::strlen(objectName) + 1);
        std::memcpy(k.data() + 128, className, std::strlen(className) + 1);
        return k;
    };
    auto front = key("FRONT", "Gate");
    EXPECT_EQ(manager.CreateObject(front.data(), 1, 0, nullptr, nullptr), front.data());
    EXPECT_EQ(manager.CountObjects(nullptr), 0);
    auto nowhere = key("Front", "Window");
    EXPECT_EQ(manager.CreateObject(nowhere.data(), 0, 0, nullptr, nullptr), nullptr);
    // A key with an unknown class fails as a whole. No header may be left behind, since without an
    // object nothing would ever remove it.
    EXPECT_EQ(manager.animations.GetCount(), 0);
    auto longName = std::array<char, 256>{};
    // Fills the whole name field and leaves no terminator, so the reader has to stop at the
    // field's end by itself and not run on into the class name.
    std::memset(longName.data(), 'x', 128);
    std::memcpy(longName.data() + 128, "Door", 5);

    // Unbound while no door has the name; entering the level binds.
    auto* early =
        static_cast<AnimationObject*>(manager.CreateObject(front.data(), 0, 0, nullptr, nullptr));
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->sceneNode, nullptr);
    EXPECT_STREQ(early->objectName, "FRONT");
    // With no door found there is no node to name the animation after, so it keeps the default.
    // The object made after the door exists gets "FrontAnim", from the door's own spelling and not
    // the key's capitals.
    EXPECT_STREQ(early->animation->name, "NewAnim");
    auto* cut = static_cast<AnimationObject*>(
        manager.CreateObject(longName.data(), 0, 0, nullptr, nullptr));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::strlen(cut->objectName), 127u);
    Door* door = doors.Add("Front");
    // Objects that could not be bound when made are looked up again by their stored name. This one
    // finds the door, while the one with the long name still has no match and stays unbound.
    EXPECT_EQ(manager.OnEvent(kFrameworkEventEnterLevel, nullptr), 1);
    EXPECT_EQ(early->sceneNode, door);
    EXPECT_EQ(early->binding.target, door);
    EXPECT_EQ(cut->sceneNode, nullptr);
    auto* late =
        static_cast<AnimationObject*>(manager.CreateObject(front.data(), 0, 0, nullptr, nullptr));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->sceneNode, door);
    EXPECT_STREQ(late->animation->name, "FrontAnim");
    EXPECT_EQ(manager.animations.GetCount(), 3);

    std::array<char, 256> written = {};
    EXPECT_EQ(manager.WriteObjectKey(late, written.data(), 256), 256);
    // The key is written from the bound door and its class, so it says "Front" and "Door" although
    // the object was made from "FRONT" and "Gate".
    EXPECT_STREQ(written.data(), "Front");
    EXPECT_STREQ(written.data() + 128, "Door");
    EXPECT_EQ(manager.WriteObjectKey(late, written.data(), 255), 0);

    // Deleting the door: not with flag 0x10; else both of its objects go.
    ObjectDeletedEvent deleted = {};
    deleted.object = door;
    deleted.flags = 0x10;
    // The event is reported as handled either way. The flag only decides whether the objects are
    // kept.
    EXPECT_EQ(manager.OnEvent(0x8003, &deleted), 1);
    EXPECT_EQ(manager.CountObjects(nullptr), 3);
    deleted.flags = 0;
    EXPECT_EQ(manager.OnEvent(0x8003, &deleted), 1);
    EXPECT_EQ(manager.CountObjects(nullptr), 1);
    // The early and the late object were both on the door and go with it, together with their
    // headers, so three headers become one. The unbound object is untouched.
    EXPECT_EQ(manager.instances.Head(), cut);
    EXPECT_EQ(manager.animations.GetCount(), 1);
    EXPECT_EQ(g_resourceDeletingObject, 0);

    // A level-editor file's removal takes its objects and headers.
    cut->SetLedFile(7);
    // No object belongs to file 6, so nothing goes. Only a matching LED file removes objects and
    // their headers.
    manager.OnSceneRemoved(6);
    EXPECT_EQ(manager.CountObjects(nullptr), 1);
    manager.OnSceneRemoved(7);
    EXPECT_EQ(manager.CountObjects(nullptr), 0);
    EXPECT_EQ(manager.animations.GetCount(), 0);
    EXPECT_EQ(manager.DestroyObject(nullptr), 1);
}

TEST_F(KeyframeTest, TheAnimationClassShowsAndStreamsItsObjects) {
    AnimationManager manager(&memory);
    // Registered ahead of the manager's classes so that the list component has a class to refer
    // to. The event class is left out on purpose, and its component must then be absent and not
    // point at nothing.
    EdClassInfo* lists = registry().RegisterClass("KeyframeList", nullptr, 0, nullptr, nullptr);
    EdClassInfo* animationClass = manager.RegisterClasses();
    ASSERT_NE(animationClass, nullptr);
    EXPECT_EQ(registry().FindClass("Animation"), animationClass);
    EXPECT_EQ(manager.classInfo, animationClass);
    ASSERT_NE(animationClass->paramsClass, nullptr);
    EXPECT_STREQ(animationClass->paramsClass->name, "Animation Params");
    EXPECT_EQ(animationClass->properties.GetCount(), 8);
    ASSERT_NE(animationClass->FindComponentByName("Keyframe Lists"), nullptr);
    EXPECT_EQ(animationClass->FindComponentByClass(lists),
              animationClass->FindComponentByName("Keyframe Lists"));
    EXPECT_EQ(animationClass->FindComponentByName("Keyframe Events"), nullptr);  // no such class

    doors.Add("Front");
    std::array<char, 256> key = {};
    std::memcpy(key.data(), "Front", 6);
    std::memcpy(key.data() + 128, "Door", 5);
    auto* object =
        static_cast<AnimationObject*>(manager.CreateObject(key.data(), 0, 0, nullptr, nullptr));
    ASSERT_NE(object, nullptr);
    KeyframeListHeader* header = object->animation;
    auto ref = [&](const char* name) {
        for (EdRef* r = animationClass->properties.Head(); r; r = r->Next())
            if (std::strcmp(r->name, name) == 0)
                return r;
        return static_cast<EdRef*>(nullptr);
    };
    float f = 0.0f;
    ASSERT_EQ(ref("FPS")->GetValue(object, 0, &f, 4), 4);
    EXPECT_EQ(f, 30.0f);  // the header's while not overridden
    f = 12.0f;
    // Writing the rate sets this object's override and leaves the header at 30. Name, group, play
    // mode and LED file reach the header, so a change to those affects every object that plays it.
    EXPECT_EQ(ref("FPS")->SetValue(object, 0, &f, 4), 4);
    EXPECT_EQ(object->fpsOverride, 12.0f);
    EXPECT_EQ(header->fps, 30.0f);
    EXPECT_GT(ref("Group Name")->SetValue(object, 0, "Doors", 6), 0);
    EXPECT_STREQ(header->GroupName(), "Doors");
    std::string longName(300, 'n');
    EXPECT_GT(ref("Name")->SetValue(object, 0, longName.c_str(), 301), 0);
    // The name is cut to what the header can hold, 127 characters and a terminator, and the write
    // still counts as successful.
    EXPECT_EQ(std::strlen(header->name), 127u);
    EXPECT_GT(ref("Name")->SetValue(object, 0, "Swing", 6), 0);
    char text[250] = {};
    EXPECT_GT(ref("Name")->GetValue(object, 0, text, int32_t(sizeof text)), 0);
    EXPECT_STREQ(text, "Swing");
    int32_t mode = kKeyframePlayLoop;
    EXPECT_EQ(ref("Play Mode")->SetValue(object, 0, &mode, 4), 4);
    EXPECT_EQ(header->playMode, kKeyframePlayLoop);
    EXPECT_EQ(ref("Position")->GetValue(object, 0, &mode, 4), 0);
    uint8_t one = 1;
    EXPECT_EQ(ref("LEDFile")->SetValue(object, 0, &one, 1), 1);
    EXPECT_EQ(header->ledFile, 1);
    EXPECT_EQ(ref("Playback Options")->SetValue(object, 0, &one, 1), 1);
    EXPECT_EQ(object->playing, 1);
    EXPECT_EQ(ref("EndFrame")->SetValue(object, 0, &one, 1), 0);  // too short

    // The stream: fpsOverride from version 15 on; names bind on reading.
    object->SetTime(0.0f);
    size_t sizes[2] = {};
    for (int32_t version : {14, 15}) {
        SCOPED_TRACE(version);
        const std::string bytes = StreamOut([&](EdStream& s) { object->Serialise(&s); }, version);
        // Keeps one size for each version, 14 at index 0 and 15 at index 1, for the comparison
        // after the loop.
        sizes[version - 14] = bytes.size();
        StreamIn in(bytes, version);
        AnimationObject read;
        read.Serialise(&in.in);
        EXPECT_EQ(in.in.failed, 0);
        // The stream carries names, not pointers. The animation is found again by its name in the
        // manager, and the node by its name in the door class.
        EXPECT_EQ(read.animation, header);
        EXPECT_EQ(read.sceneNode, object->sceneNode);
        EXPECT_EQ(read.classRecord, doorClass);
        EXPECT_EQ(read.playing, 1);
        EXPECT_EQ(read.fpsOverride, version >= 15 ? 12.0f : 0.0f);
    }
    // The one difference between the two layouts is the 4-byte rate override, which reads back as
    // 0 from version 14.
    EXPECT_EQ(sizes[1], sizes[0] + 4);
    QoStrNCpy(header->name, "Renamed", kKeyframeNameSize);
    const std::string renamed = StreamOut([&](EdStream& s) { object->Serialise(&s); }, 15);
    // The bytes already say "Renamed", so putting the old name back leaves a stream that names an
    // animation nobody has. The object then stays unbound altogether: its node is null too,
    // although the door still exists.
    QoStrNCpy(header->name, "Swing", kKeyframeNameSize);
    StreamIn in(renamed, 15);
    AnimationObject unbound;
    unbound.Serialise(&in.in);
    EXPECT_EQ(unbound.animation, nullptr);
    EXPECT_EQ(unbound.sceneNode, nullptr);
}
