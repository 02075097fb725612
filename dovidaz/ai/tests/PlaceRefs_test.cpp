// The AI level objects' properties: what each accessor reads and writes,
// the references by list place and by save id, the host's type lookups, and
// a scene's objects written and read back through the level editor.
#include "dovidaz/ai/NavEdRefs.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/tests/edkit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Host type callbacks over a small table: type 7 "Ghost" (list entry 2),
// type 9 "Troll" (list entry 4); other names are unknown.
const char* PlaceRefsTypeName(int32_t type) {
    return type == 7 ? "Ghost" : type == 9 ? "Troll" : nullptr;
}
// The answer for an unknown or null name is wider than a byte. A reader that keeps the low byte
// turns 0x1FF into 255, so a getter that passed on the whole number would be noticed.
uint32_t PlaceRefsEntryOf(const char* name) {
    const std::string n = name ? name : "";
    return n == "Ghost" ? 2u : n == "Troll" ? 4u : 0x1FFu;  // the low byte counts
}
// Entries and types use different numbers (2 stands for 7, 4 for 9), so code that confuses the two
// gives a wrong value instead of passing by luck.
int32_t PlaceRefsTypeOfEntry(int32_t entry) { return entry == 2 ? 7 : entry == 4 ? 9 : -1; }
// Null becomes an empty string first, because constructing a std::string from a null pointer is
// undefined. An unknown name answers -1, which the creature's setter must treat as "keep the
// type".
int32_t PlaceRefsTypeByName(const char* name) {
    const std::string n = name ? name : "";
    return n == "Ghost" ? 7 : n == "Troll" ? 9 : -1;
}
// Stands in for a host that has none of the names in the data, so that a type name written by one
// host fails to resolve when it is read by another.
int32_t PlaceRefsUnknownType(const char*) { return -1; }

// Builds a handle matrix from a scale and a turn, with the scale applied along the object's own
// axes before the turn. The yaw is in units of 65536 to the full circle, so 8192 is 45 degrees.
// Pass the yaw the object has now if its setter takes that yaw out again; otherwise the factors
// will not come back.
VuMtx PlaceRefsScaled(float x, float y, float z, int32_t yaw) {
    VuMtx scale;
    VuVec d;
    d.Set(x, y, z, 1.0f);
    scale.MakeScale(d);
    VuMtx turn;
    QoMtxSetRotY(&turn, yaw);
    VuMtx out;
    QoMtxMulFull(&out, &scale, &turn);
    return out;
}

}  // namespace

// Level-editor scenes 0 and 1 with AI managers, every AI class registered,
// scene 0 current.
struct PlaceRefsTest : GraphTest {
    // The base fixture comes first because the class registration draws on its pools. A failed
    // assertion here skips the test body, but TearDown still runs, so TearDown has to cope with
    // scenes that were not made.
    void SetUp() override {
        GraphTest::SetUp();
        ASSERT_TRUE(classes.Take());
        framework = std::make_unique<GameFramework>();
        scenes[0] = std::make_unique<NavScene>(0);
        scenes[1] = std::make_unique<NavScene>(1);
        ASSERT_TRUE(RegisterAIEditorClasses(&pools.nav.pool));
        // Accessors that work by list place look in the current scene's manager. Without this slot
        // they would read -1 and clear what they are asked to set.
        g_levelEditor.currentSceneSlot = 0;
    }
    // Objects go before the things they were made with: the scenes first, then the classes, the
    // module state and the framework, with the memory reset after those. The type lookups are set
    // through free functions and would outlast the test, while the creature type test begins by
    // expecting none.
    void TearDown() override {
        for (auto& s : scenes)
            s.reset();
        classes.Give();
        LocatorsResetForTests();
        PlaceRefsResetForTests();
        AIPlugsResetForTests();
        framework.reset();
        g_levelEditor.currentSceneSlot = -1;
        FrameworkMemoryResetForTests();
        GraphTest::TearDown();
    }

    // The slot is not checked; the fixture fills slots 0 and 1.
    AIManager& Manager(int32_t slot = 0) { return scenes[slot]->manager; }

    // Makes an object the way the editor does, through the registry, so that it joins the manager
    // of the scene named by the slot. An unregistered class name gives null instead of a crash in
    // the lookup. The tests do not delete what they get here.
    void* Create(const char* className, int32_t slot = 0) {
        EdClassInfo* record = g_edClassRegistry.FindClass(className);
        ObjectCreateArgs args{1, slot};
        return record ? g_edClassRegistry.CreateObject(record->classInterface, nullptr, 0, 0, 0,
                                                       nullptr, &args)
                      : nullptr;
    }
    // NavEd_As turns the registry's untyped pointer into the class, and NavEd_Handle goes the
    // other way in the accessors below. Use the pair instead of a plain cast: a locator has more
    // than one base, so the address of a base part need not be that of the object.
    template <class T>
    T* Make(const char* className, int32_t slot = 0) {
        return NavEd_As<T>(Create(className, slot));
    }
    AIConvexLocator* Locator(int32_t slot = 0) { return Make<AIConvexLocator>("AI Locator", slot); }

    static EdRef* Ref(const char* className, const char* name) { return EdKitRef(className, name); }
    // Returns the number of bytes the accessor moved, or 0 if it moved none or the property does
    // not exist. The lookup is by name, so of two properties with one name, such as the locator's
    // "Radius", this reaches the first.
    template <class T>
    static int32_t Get(const char* c, const char* p, T* object, void* out, int32_t size) {
        EdRef* r = Ref(c, p);
        return r ? r->GetValue(NavEd_Handle(object), r->typeIndex, out, size) : 0;
    }
    template <class T>
    static int32_t Set(const char* c, const char* p, T* object, const void* in, int32_t size) {
        EdRef* r = Ref(c, p);
        return r ? r->SetValue(NavEd_Handle(object), r->typeIndex, in, size) : 0;
    }
    template <class T>
    static float GetF(const char* c, const char* p, T* object) {
        // Starting from NaN makes a read that moved nothing fail its comparison, since NaN equals
        // no number. A start of 0 could pass for a real result.
        float f = NAN;
        Get(c, p, object, &f, 4);
        return f;
    }
    template <class T>
    static void SetF(const char* c, const char* p, T* object, float f) {
        Set(c, p, object, &f, 4);
    }
    // Integers as wide as the property's type.
    template <class T>
    static int64_t GetI(const char* c, const char* p, T* object) {
        // The accessor's byte count picks the width, and just that many bytes are copied out, so
        // the filler cannot leak into a narrower result. Narrow values are widened as signed
        // numbers: a Short holding 0xFFFF reads as -1.
        uint8_t bytes[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        const int32_t n = Get(c, p, object, bytes, 8);
        int8_t i8;
        int16_t i16;
        int32_t i32;
        int64_t i64;
        switch (n) {
            case 1:
                std::memcpy(&i8, bytes, 1);
                return i8;
            case 2:
                std::memcpy(&i16, bytes, 2);
                return i16;
            case 4:
                std::memcpy(&i32, bytes, 4);
                return i32;
            case 8:
                std::memcpy(&i64, bytes, 8);
                return i64;
            default:
                // Reached for 0 bytes or an odd width. The value lies far from anything the tests
                // expect, so a missing property cannot pass as 0 or -1.
                return INT64_MIN;
        }
    }
    // Narrows the value to the property's own width before handing it over, since a setter may
    // refuse a size that does not fit. For an "Int" the four bytes go through whole, so 0x1234
    // reaches the setter uncut even when the object keeps a byte. A missing property falls to
    // width 4, and Set then does nothing.
    template <class T>
    static void SetI(const char* c, const char* p, T* object, int64_t v) {
        EdRef* r = Ref(c, p);
        const int32_t width = r ? r->ElementSize() : 4;
        const int8_t i8 = int8_t(v);
        const int16_t i16 = int16_t(v);
        const int32_t i32 = int32_t(v);
        const void* in = width == 1   ? static_cast<const void*>(&i8)
                         : width == 2 ? static_cast<const void*>(&i16)
                         : width == 8 ? static_cast<const void*>(&v)
                                      : static_cast<const void*>(&i32);
        Set(c, p, object, in, width);
    }
    template <class T>
    static std::string GetS(const char* c, const char* p, T* object) {
        // The buffer exceeds the largest text size in the property tables, 250 with its zero, so a
        // cut seen by a test comes from the accessor and not from here. If nothing is read, the
        // result is an empty string.
        char text[256] = {};
        Get(c, p, object, text, int32_t(sizeof text));
        return text;
    }
    template <class T>
    static void SetS(const char* c, const char* p, T* object, const std::string& text) {
        // The size includes the terminating zero. A text without one has to go through Set
        // directly.
        Set(c, p, object, text.c_str(), int32_t(text.size() + 1));
    }
    template <class T>
    static VuMtx GetM(const char* c, const char* p, T* object) {
        // A failed read leaves a zero matrix, which no rotation equals, as m[3][3] would be 0
        // instead of 1. The 64 bytes are sixteen floats.
        VuMtx m = {};
        Get(c, p, object, &m, 64);
        return m;
    }
    template <class T>
    static void SetM(const char* c, const char* p, T* object, const VuMtx& m) {
        Set(c, p, object, &m, 64);
    }

    // TearDown empties these by hand. Member destructors run after TearDown, and by then the
    // framework memory has been reset, which is too late to destroy scenes or the framework.
    EdClassesKit classes;
    std::unique_ptr<GameFramework> framework;
    std::unique_ptr<NavScene> scenes[2];
};

// Walks each class's registered property list in step with a table written out here. The position
// in the list counts as much as the contents: lookups by name take the first match, and some
// setters change what an earlier property has set.
TEST_F(PlaceRefsTest, PropertyListsKeepTheirOrderTypesSizesAndFlags) {
    struct Entry {
        const char* name;
        const char* type;
        int32_t code;  // accessor number, 0 for a field
        // Compared with EdRef::count. For texts it is the room including the zero, so 16 keeps 15
        // characters. Single values have 0, and the "Indices" array has a negative number.
        int32_t size;
        uint32_t flags;
    };
    // "Radius" stands here twice, first as the plain field and later as accessor 9. Swapping them
    // would send lookups by name to the read-only one.
    const std::vector<Entry> locator = {
        {"Name", "String", 3, 250, 0x2},
        {"Position", "Vec3", 1, 0, 0x8},
        {"Scale", "Mtx", 7, 0, 0x20000020},
        {"Rotation", "Mtx", 8, 0, 0x20000010},
        {"Angle", "Float", 2, 0, 0},
        {"Radius", "Float", 0, 0, 0},
        {"Height", "Float", 0, 0, 0},
        {"Flags", "Int", 5, 0, 0},
        {"Node ID", "Int", 4, 0, 0x10800000},
        {"Locator Sets", "Int64", 10, 0, 0x10000000},
        {"LEDFile", "Char", 0, 0, 0x30000100},
        {"If Auto Created", "Int", 0, 0, 0x10000000},
        {"Attributes", "Int", 0, 0, 0x20800001},
        {"CRC", "Int", 0, 0, 0x20000000},
        {"Radius", "Float", 9, 0, 0x00800040},
        {"SaveID", "Short", 11, 0, 0x20800000},
    };
    // "Locator Count" stands before "Indices" because the stored count decides how many elements
    // the array then says it has.
    const std::vector<Entry> set = {
        {"Name", "String", 2, 16, 0x2},
        {"Position", "Vec4", 1, 0, 0x8},
        {"LEDFile", "Char", 0, 0, 0x30000100},
        {"Flags", "Int", 0, 0, 0},
        {"Locator Count", "Int", 3, 0, 0x00800000},
        {"Indices", "Int", 4, -16, 0x20000000 | kEdRefArray},
    };
    // "Edge Group" comes after "Name", and setting a group that is not empty renames the link. A
    // link written as "Lift_03" in group "Lift" is therefore read back as "Lift_00"; the other
    // order would keep the written name.
    const std::vector<Entry> link = {
        {"Name", "String", 4, 250, 0x00800002},
        {"FromSaveID", "Int", 6, 0, 0x20000000},
        {"ToSaveID", "Int", 7, 0, 0x20000000},
        {"Root Locator", "Int", 1, 0, 0x10000000},
        {"Destination Locator", "Int", 2, 0, 0x10000000},
        {"Edge Group", "String", 8, 32, 0},
        {"Editor Flags", "Char", 0, 0, 0},
        {"Cost", "Float", 0, 0, 0},
        {"Capability Flags", "Int", 0, 0, 0},
        {"Shortest XZ Distance", "Float", 5, 0, 0x10800000},
        {"Position", "Vec3", 3, 0, 0x30000008},
        {"LEDFile", "Char", 0, 0, 0x30000100},
        {"If Auto Created", "Int", 0, 0, 0x10000000},
        {"Attributes", "Int", 0, 0, 0x20800001},
    };
    // "LEDFile" has other flags here, and in the creature and door tables, than in the locator,
    // set and link tables, so the entry cannot simply be copied from one class to another.
    const std::vector<Entry> area = {
        {"Name", "String", 1, 250, 0x2},    {"Position", "Vec3", 2, 0, 0x8},
        {"Size", "Vec3", 3, 0, 0},          {"Radius", "Float", 6, 0, 0},
        {"Height", "Float", 5, 0, 0},       {"Angle", "Float", 4, 0, 0},
        {"Scale", "Mtx", 9, 0, 0x20000020}, {"Rotation", "Mtx", 8, 0, 0x20000010},
        {"Type Flags", "Char", 0, 0, 0},    {"LEDFile", "Char", 0, 0, 0x10000100},
        {"Attributes", "Int", 0, 0, 0x1},   {"Data", "Int", 0, 0, 0x20000000},
    };
    // Several "Int" entries are really references: "Locator", "Respawn Locator" and "Locator Set"
    // hold list places, not pointers or save ids. "AI Type" and "AI Type Name" both lead to the
    // same characterType, one by the host's list entry and one by name.
    std::vector<Entry> creature = {
        {"Name", "String", 4, 16, 0x2},
        {"Script Name", "String", 5, 16, 0},
        {"Position", "Vec3", 1, 0, 0x8},
        {"Angle", "Float", 3, 0, 0},
        {"MtxRotation", "Mtx", 2, 0, 0x20000010},
        {"AI Type", "Short", 6, 0, 0x10000000},
        {"AI Type Name", "String", 16, 32, 0x20000000},
        {"Item Type", "Short", 0, 0, 0},
        {"Locator", "Int", 7, 0, 0},
        {"Respawn Locator", "Int", 8, 0, 0},
        {"Locator Set", "Int", 15, 0, 0},
        {"Flags", "Int", 0, 0, 0},
        {"Creature Count", "Int", 11, 0, 0},
        {"Creatures per row", "Int", 12, 0, 0},
        {"Assigned Set", "Int", 13, 0, 0},
        {"Group Creature Valid Pos", "Int", 0, 0, 0x00800000},
        {"Group Row Spacing", "Float", 0, 0, 0},
        {"Group Column Spacing", "Float", 0, 0, 0},
        {"Script Parameter 0", "Float", 0, 0, 0},
        {"Script Parameter 1", "Float", 0, 0, 0},
        {"Script Parameter 2", "Float", 0, 0, 0},
        {"Script Parameter 3", "Float", 0, 0, 0},
        {"Activate Difficulty", "Int", 14, 0, 0},
        {"Activate Type", "Char", 0, 0, 0},
        {"Minimum Respawns", "Char", 0, 0, 0},
        {"Maximum Respawns", "Char", 0, 0, 0},
        {"Minimum Respawn Time", "Float", 0, 0, 0},
        {"Maximum Respawn Time", "Float", 0, 0, 0},
        {"Stagger Start", "Float", 0, 0, 0},
        {"View Distance", "Float", 0, 0, 0},
        {"Hearing Distance", "Float", 0, 0, 0},
        {"Min View Height", "Float", 0, 0, 0},
        {"Max View Height", "Float", 0, 0, 0},
        {"Zones", "Int", 0, 0, 0},
        {"LEDFile", "Char", 0, 0, 0x10000100},
    };
    // The size entries are accessors and not plain fields because a change to them also has to
    // rebuild the door's style, which "Style" gives out as text.
    const std::vector<Entry> door = {
        {"Name", "String", 1, 250, 0x2},
        {"Position", "Vec4", 2, 0, 0x8},
        {"Scale", "Mtx", 12, 0, 0x20000020},
        {"Rotation", "Mtx", 5, 0, 0x20000010},
        {"Angle", "Float", 4, 0, 0},
        {"Width", "Float", 7, 0, 0},
        {"Height", "Float", 6, 0, 0},
        {"Depth", "Float", 8, 0, 0},
        {"Left Extension", "Float", 10, 0, 0},
        {"Right Extension", "Float", 11, 0, 0},
        {"Style", "String", 13, 16, 0x10800000},
        {"Flags", "Int", 0, 0, 0},
        {"LEDFile", "Char", 0, 0, 0x10000100},
    };
    // This local array hides the fixture's member of the same name for the rest of the test.
    const struct {
        const char* className;
        const std::vector<Entry>* entries;
    } classes[] = {{"AI Locator", &locator}, {"Locator Set", &set},      {"AI Link", &link},
                   {"AI Area", &area},       {"AI Creature", &creature}, {"AI Door", &door}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.className);
        const EdClassInfo* record = g_edClassRegistry.FindClass(c.className);
        ASSERT_NE(record, nullptr);
        // Has to be fatal: the walk below follows Next() without testing for null, so a list
        // shorter than the table would run off its end.
        ASSERT_EQ(record->properties.Count(), int32_t(c.entries->size()));
        const EdRef* ref = record->properties.Head();
        for (const Entry& e : *c.entries) {
            SCOPED_TRACE(e.name);
            EXPECT_STREQ(ref->name, e.name);
            ASSERT_NE(ref->GetType(), nullptr);
            EXPECT_STREQ(ref->GetType()->name, e.type);
            EXPECT_EQ(ref->count, e.size);
            EXPECT_EQ(ref->flags, e.flags);
            // An accessor's number is checked exactly. A plain field's offset depends on the
            // object's layout, so it need only be non-negative.
            if (e.code)
                EXPECT_EQ(ref->fieldOffset, NavEdRefCode(e.code));
            else
                EXPECT_GE(ref->fieldOffset, 0);
            ref = ref->Next();
        }
    }
}

// Writes one angle to four kinds of object and compares what each reads back. 270 degrees is 49152
// units; taken as a signed 16-bit number that is -16384, so the area reads -90, while the other
// three read 270. Callers must not compare angles between classes without allowing for this.
TEST_F(PlaceRefsTest, AnglesReadAsEachObjectKeepsItsYaw) {
    auto* area = Make<AIConvexArea>("AI Area");
    auto* door = Make<AIConvexDoor>("AI Door");
    auto* creature = Make<AIConvexCreature>("AI Creature");
    auto* locator = Locator();
    // The area keeps a signed 16-bit yaw, the door an unsigned one.
    const struct {
        float degrees;
        float area, door, creature, locator;
    } cases[] = {
        {270.0f, -90.0f, 270.0f, 270.0f, 270.0f},
        {90.0f, 90.0f, 90.0f, 90.0f, 90.0f},
        {-90.0f, -90.0f, 270.0f, 270.0f, 270.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The same four objects serve for each row, so a setter that added to the old angle
        // instead of replacing it would fail from the second row on.
        SetF("AI Area", "Angle", area, c.degrees);
        SetF("AI Door", "Angle", door, c.degrees);
        SetF("AI Creature", "Angle", creature, c.degrees);
        SetF("AI Locator", "Angle", locator, c.degrees);
        EXPECT_FLOAT_EQ(GetF("AI Area", "Angle", area), c.area);
        EXPECT_FLOAT_EQ(GetF("AI Door", "Angle", door), c.door);
        EXPECT_FLOAT_EQ(GetF("AI Creature", "Angle", creature), c.creature);
        EXPECT_FLOAT_EQ(GetF("AI Locator", "Angle", locator), c.locator);
    }
    // The value left by the last row, -90 degrees. That is the same turn as 270, and -16384 units
    // wrapped into 16 bits give 65536 - 16384 = 49152.
    EXPECT_EQ(door->yaw, 49152u);  // trunc(270 x 182.04445)
}

TEST_F(PlaceRefsTest, RotationAndScaleHandles) {
    auto* area = Make<AIConvexArea>("AI Area");
    area->position = {1.0f, 2.0f, 3.0f};
    area->yaw = 16384;  // 90 degrees
    // Both handles read the yaw's rotation with the position; no scale.
    const VuMtx rotation = GetM("AI Area", "Rotation", area);
    const VuMtx scale = GetM("AI Area", "Scale", area);
    // Compared byte for byte: both getters have to build the same matrix, not merely one that is
    // close.
    EXPECT_EQ(std::memcmp(&rotation, &scale, sizeof rotation), 0);
    EXPECT_NEAR(rotation.m[0][2], -1.0f, 1e-6f);  // first row (cos, 0, -sin)
    // The position sits in the fourth row, so x is m[3][0] and z is m[3][2].
    EXPECT_FLOAT_EQ(rotation.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(rotation.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(rotation.m[3][3], 1.0f);

    // A matrix of another yaw turns the object; the yaw read back is exact.
    for (int32_t units : {49152, 8192, 1, 65535}) {
        VuMtx m;
        QoMtxSetRotY(&m, units);
        SetM("AI Area", "Rotation", area, m);
        // 1 and 65535 lie one unit either side of zero, about 0.0055 degrees, so the angle taken
        // from the matrix must be rounded and not cut. 65535 has to come back as itself and not as
        // -1.
        EXPECT_EQ(area->yaw, units);
    }
    auto* creature = Make<AIConvexCreature>("AI Creature");
    auto* door = Make<AIConvexDoor>("AI Door");
    VuMtx turn;
    QoMtxSetRotY(&turn, 12345);
    SetM("AI Creature", "MtxRotation", creature, turn);
    SetM("AI Door", "Rotation", door, turn);
    EXPECT_EQ(creature->yaw, 12345);
    EXPECT_EQ(door->yaw, 12345u);

    // The scale handle scales the size in the object's own frame.
    area->yaw = 8192;
    area->size = {1.0f, 1.0f, 1.0f};
    // The matrix carries the area's own 45 degree yaw, which the setter has to take out before it
    // reads the factors. Left in, it would mix x and z and the size would not become 2, 3, 4. The
    // sines round, hence the tolerance.
    SetM("AI Area", "Scale", area, PlaceRefsScaled(2.0f, 3.0f, 4.0f, area->yaw));
    EXPECT_NEAR(area->size.x, 2.0f, 1e-5f);
    EXPECT_NEAR(area->size.y, 3.0f, 1e-5f);
    EXPECT_NEAR(area->size.z, 4.0f, 1e-5f);
    door->size.Set(0.4f, 0.75f, 0.0f, 0.0f);
    // The door still has yaw 12345 from above, so its setter too must remove a turn. The factors
    // double 0.4 to 0.8 and 0.75 to 1.5.
    SetM("AI Door", "Scale", door, PlaceRefsScaled(2.0f, 2.0f, 1.0f, door->yaw));
    EXPECT_NEAR(door->size.x, 0.8f, 1e-5f);
    EXPECT_NEAR(door->size.y, 1.5f, 1e-5f);
    // With no depth and no extensions the door remains a line; scaling a depth of 0 leaves it 0.
    EXPECT_EQ(door->style & 3, AIConvexDoor::kStyleLine);  // rebuilt by the door
}

TEST_F(PlaceRefsTest, LocatorScaleHandleTakesTheRadiusThatMovedMore) {
    auto* locator = Locator();
    const struct {
        float x, y, z;
        float radius, height;
    } cases[] = {
        {2.0f, 3.0f, 1.0f, 0.5f, 3.0f},    // the first column's radius moved more
        {1.0f, 1.0f, 4.0f, 1.0f, 1.0f},    // the third column's
        {0.5f, 1.0f, 1.5f, 0.375f, 1.0f},  // a tie: the third column's
    };
    for (const auto& c : cases) {
        // Set afresh for each row, because the handle multiplies the present size and the results
        // would otherwise build up.
        locator->radius = 0.25f;
        locator->height = 1.0f;
        locator->yaw = 16384;  // kept: the yaw is not taken out
        SetM("AI Locator", "Scale", locator, PlaceRefsScaled(c.x, c.y, c.z, 0));
        EXPECT_FLOAT_EQ(locator->radius, c.radius);
        EXPECT_FLOAT_EQ(locator->height, c.height);
        EXPECT_EQ(locator->yaw, 16384);
    }
}

// Bit i of the mask stands for the scene's set at list place i, so membership of the first two
// sets reads as 0x3. The meaning of a mask thus depends on which sets the scene has and on their
// order.
TEST_F(PlaceRefsTest, MembershipMaskFollowsTheScenesSets) {
    AIConvexLocatorSet* sets[4];
    const char* names[4] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int32_t i = 0; i < 4; ++i) {
        sets[i] = Make<AIConvexLocatorSet>("Locator Set");
        AIRecordName_Set(sets[i]->fixedName, names[i]);
    }
    auto* locator = Locator();
    sets[0]->AddLocator(locator);
    sets[1]->AddLocator(locator);
    EXPECT_EQ(GetI("AI Locator", "Locator Sets", locator), 0x3);

    // The table names the scene's sets in list order.
    const AILocatorSetBit* table = AIConvexLocator_SetTable();
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(table[i].name, names[i]);
        EXPECT_EQ(table[i].mask, uint64_t(1) << i);
    }
    // The entry after the last set has an empty name and no bit, which marks the end of the table.
    EXPECT_STREQ(table[4].name, "");
    EXPECT_EQ(table[4].mask, 0u);

    // Writing a mask replaces the whole membership: 0x4 takes the locator out of the first two
    // sets and puts it into the third. Sets and locators both record membership, so both sides are
    // checked.
    SetI("AI Locator", "Locator Sets", locator, 0x4);
    EXPECT_EQ(GetI("AI Locator", "Locator Sets", locator), 0x4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(sets[i]->MemberIndex(locator) >= 0, i == 2) << i;
    // The locator's own list agrees.
    ASSERT_EQ(locator->sets.GetCount(), 1);
    EXPECT_EQ(locator->sets.Head()->value, sets[2]);
    // Bits past the sets change nothing.
    SetI("AI Locator", "Locator Sets", locator, int64_t(0x4) | (int64_t(1) << 63));
    EXPECT_EQ(GetI("AI Locator", "Locator Sets", locator), 0x4);
}

TEST_F(PlaceRefsTest, LinkEdgeGroupRenamesAndNamesAreCut) {
    AIConvexLocator* a = Locator();
    AIConvexLocator* b = Locator();
    AIConvexLocatorLink* link = AIConvexLocatorLinkHelper::Instance()->FindOrCreateLink(a, b, 0);
    ASSERT_NE(link, nullptr);
    SetS("AI Link", "Name", link, "Lift_03");
    // An empty group must leave the name alone; otherwise clearing the group would lose "Lift_03".
    SetS("AI Link", "Edge Group", link, "");
    EXPECT_EQ(GetS("AI Link", "Name", link), "Lift_03");
    // A real group gives the link a new name made of the group and a two-digit number. The old 03
    // is not carried over, and numbering starts at 00.
    SetS("AI Link", "Edge Group", link, "Lift");
    EXPECT_EQ(GetS("AI Link", "Name", link), "Lift_00");
    EXPECT_EQ(GetS("AI Link", "Edge Group", link), "Lift");

    // Long texts are cut to what each field keeps.
    const std::string longText(300, 'x');
    SetS("AI Link", "Name", link, longText);
    EXPECT_EQ(GetS("AI Link", "Name", link), longText.substr(0, 249));
    SetS("AI Link", "Edge Group", link, std::string(40, 'g'));
    EXPECT_EQ(std::string(link->GetEdgeGroup()), std::string(31, 'g'));
    // One write fills two names of different lengths: the long name keeps 159 characters and the
    // fixed record name 15, with its zero in the sixteenth place.
    SetS("AI Locator", "Name", a, longText);
    EXPECT_EQ(std::string(a->GetLongName()), longText.substr(0, 159));
    EXPECT_EQ(std::string(a->fixedName, 15), longText.substr(0, 15));
    EXPECT_EQ(a->fixedName[15], '\0');
    auto* creature = Make<AIConvexCreature>("AI Creature");
    SetS("AI Creature", "Script Name", creature, longText);
    EXPECT_EQ(GetS("AI Creature", "Script Name", creature), longText.substr(0, 15));
    // A text without its zero is read up to the buffer's end.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    auto* door = Make<AIConvexDoor>("AI Door");
    // The size is 4 with no zero among the bytes, so a setter that looked for the zero would read
    // past the array.
    Set("AI Door", "Name", door, unterminated, 4);
    EXPECT_EQ(GetS("AI Door", "Name", door), "abcd");

    // The gap between the two cylinders across the ground.
    a->position = {0.0f, 0.0f, 0.0f};
    b->position = {3.0f, 5.0f, 4.0f};
    a->radius = 1.0f;
    b->radius = 0.5f;
    // Across the ground the centres are 5 apart (3 and 4 on x and z), less the radii 1 and 0.5.
    // The height difference of 5 is left out.
    EXPECT_FLOAT_EQ(GetF("AI Link", "Shortest XZ Distance", link), 3.5f);
    b->position = {1.0f, 0.0f, 0.0f};
    // The centres are 1 apart and the radii add up to 1.5, so the cylinders overlap. The distance
    // stops at 0 instead of going to -0.5.
    EXPECT_FLOAT_EQ(GetF("AI Link", "Shortest XZ Distance", link), 0.0f);
}

// Covers two ways of naming an object: by its place in the scene's list and by its save id. A
// value that matches nothing must clear the old reference, not leave it standing.
TEST_F(PlaceRefsTest, ReferencesThatNameNothingAreCleared) {
    AIConvexLocator* l0 = Locator();
    AIConvexLocator* l1 = Locator();
    auto* set = Make<AIConvexLocatorSet>("Locator Set");
    auto* creature = Make<AIConvexCreature>("AI Creature");
    AIConvexLocatorLink* link = AIConvexLocatorLinkHelper::Instance()->FindOrCreateLink(l0, l1, 0);
    ASSERT_NE(link, nullptr);
    // The save id now differs from the locator's list place, 1, so a setter that uses the wrong
    // one of the two is caught.
    l1->saveIndex = 7;

    SetI("AI Creature", "Locator", creature, 1);
    SetI("AI Creature", "Respawn Locator", creature, 0);
    SetI("AI Creature", "Locator Set", creature, 0);
    EXPECT_EQ(creature->locator, static_cast<AILOCATOR*>(l1));
    EXPECT_EQ(GetI("AI Creature", "Locator", creature), 1);
    EXPECT_EQ(GetI("AI Creature", "Respawn Locator", creature), 0);
    EXPECT_EQ(GetI("AI Creature", "Locator Set", creature), 0);
    EXPECT_EQ(GetI("AI Link", "Root Locator", link), 0);
    // The two directions differ. Reading gives the destination's list place, here 1, although its
    // save id is 7, while writing looks for a locator with that save id, as the check with 7
    // further down shows.
    EXPECT_EQ(GetI("AI Link", "ToSaveID", link), 1);  // written as the list place

    // Places and save ids that match nothing clear the reference.
    for (int64_t bad : {int64_t(2), int64_t(-1), int64_t(INT32_MAX), int64_t(-7)}) {
        SCOPED_TRACE(bad);
        // The references are filled again before each write. Otherwise a null left by the previous
        // value would make a setter that did nothing look right.
        creature->locator = l1;
        creature->locatorSet = set;
        SetI("AI Creature", "Locator", creature, bad);
        SetI("AI Creature", "Locator Set", creature, bad);
        EXPECT_EQ(creature->locator, nullptr);
        EXPECT_EQ(creature->locatorSet, nullptr);
        EXPECT_EQ(GetI("AI Creature", "Locator", creature), -1);
        link->destination = l1;
        SetI("AI Link", "Destination Locator", link, bad);
        EXPECT_EQ(link->destination, nullptr);
        link->destination = l1;
        SetI("AI Link", "ToSaveID", link, bad);
        EXPECT_EQ(link->destination, nullptr);
        EdRef* indices = Ref("Locator Set", "Indices");
        const int32_t id = int32_t(bad);
        // An id that matches no locator must add no member, not even an empty one.
        indices->SetElement(NavEd_Handle(set), indices->typeIndex, 0, &id, 4);
        EXPECT_EQ(set->MemberCount(), 0);
    }
    SetI("AI Link", "ToSaveID", link, 7);
    EXPECT_EQ(link->destination, l1);

    // Without a current scene there is no manager to look in.
    g_levelEditor.currentSceneSlot = -1;
    creature->locator = l1;
    // The pointer is still set, but a list place can be worked out only within a manager, so it
    // reads as -1, as if there were no reference.
    EXPECT_EQ(GetI("AI Creature", "Locator", creature), -1);
    // The creature held a respawn locator from place 0 above. Place 0 was good then, and without a
    // scene the same write clears it.
    SetI("AI Creature", "Respawn Locator", creature, 0);
    EXPECT_EQ(creature->respawnLocator, nullptr);
    EXPECT_EQ(GetI("AI Locator", "Locator Sets", l0), 0);
    link->root = nullptr;
    // Save id 7 found a locator a few lines earlier; with no current scene it finds nothing.
    SetI("AI Link", "FromSaveID", link, 7);
    EXPECT_EQ(link->root, nullptr);
}

// Members come out in the order they were added, so 2 stands before 0, and not in the order of the
// scene's list.
TEST_F(PlaceRefsTest, SetMembersBySaveIndexInTheOrderAdded) {
    AIConvexLocator* l[3] = {Locator(), Locator(), Locator()};
    auto* set = Make<AIConvexLocatorSet>("Locator Set");
    set->AddLocator(l[2]);
    set->AddLocator(l[0]);
    EXPECT_EQ(GetI("Locator Set", "Locator Count", set), 2);
    EXPECT_EQ(set->storedCount, 2);
    EdRef* indices = Ref("Locator Set", "Indices");
    ASSERT_EQ(indices->GetCount(NavEd_Handle(set)), 2);
    // The filler tells an element that was not written from one that was: past the members the
    // getter has to write -1, not leave 99.
    int32_t got[3] = {99, 99, 99};
    for (int32_t i = 0; i < 3; ++i)
        indices->GetElement(NavEd_Handle(set), indices->typeIndex, i, &got[i], 4);
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], -1);  // past the members

    // A stored count asks for that many elements; each adds a locator found
    // by its save id.
    auto* other = Make<AIConvexLocatorSet>("Locator Set");
    l[1]->saveIndex = 5;
    // The set has no members yet, but it now reports two elements. That lets a reader ask for as
    // many elements as were stored before the members exist.
    SetI("Locator Set", "Locator Count", other, 2);
    EXPECT_EQ(indices->GetCount(NavEd_Handle(other)), 2);
    const int32_t five = 5;
    indices->SetElement(NavEd_Handle(other), indices->typeIndex, 0, &five, 4);
    EXPECT_EQ(AILocatorSet::GetLocator(other, 0), l[1]);
    // A negative count becomes 0, although the set has one member by now. Once a count has been
    // written, GetCount follows it and not the members.
    SetI("Locator Set", "Locator Count", other, -3);
    EXPECT_EQ(indices->GetCount(NavEd_Handle(other)), 0);
}

// Three ways of naming a type meet here: the host's type number in characterType, its list entry
// in "AI Type" and its text in "AI Type Name". For Ghost these are 7, 2 and the name. Without the
// host's lookups the setters must leave the type as it was.
TEST_F(PlaceRefsTest, CreatureTypeGoesThroughTheHostLookups) {
    auto* creature = Make<AIConvexCreature>("AI Creature");
    EXPECT_EQ(creature->characterType, 255);  // no index-to-type hook
    // Without hooks.
    EXPECT_EQ(GetI("AI Creature", "AI Type", creature), 255);
    EXPECT_EQ(GetS("AI Creature", "AI Type Name", creature), "NO CHARACTER");
    SetI("AI Creature", "AI Type", creature, 2);
    EXPECT_EQ(creature->characterType, 255);
    SetS("AI Creature", "AI Type Name", creature, "Ghost");
    EXPECT_EQ(creature->characterType, 255);

    AIHost_SetTypeName(PlaceRefsTypeName);
    AIHost_SetKindMaskByName(PlaceRefsEntryOf);
    AIHost_SetKindType(PlaceRefsTypeOfEntry);
    AIHost_SetTypeByName(PlaceRefsTypeByName);
    // Writing goes from entry 2 to type 7. Reading goes back by way of the name, from 7 to "Ghost"
    // to entry 2, so both the name and the entry lookup must be in place to get the same number.
    SetI("AI Creature", "AI Type", creature, 2);
    EXPECT_EQ(creature->characterType, 7);
    EXPECT_EQ(GetI("AI Creature", "AI Type", creature), 2);
    EXPECT_EQ(GetS("AI Creature", "AI Type Name", creature), "Ghost");
    SetS("AI Creature", "AI Type Name", creature, "Troll");
    EXPECT_EQ(creature->characterType, 9);
    EXPECT_EQ(GetI("AI Creature", "AI Type", creature), 4);
    // An unknown name keeps the type; a type without a name reads
    // "NO CHARACTER", whose entry is the low byte of the host's answer.
    SetS("AI Creature", "AI Type Name", creature, "Nobody");
    EXPECT_EQ(creature->characterType, 9);
    creature->characterType = 3;
    EXPECT_EQ(GetS("AI Creature", "AI Type Name", creature), "NO CHARACTER");
    EXPECT_EQ(GetI("AI Creature", "AI Type", creature), 255);
}

// The style depends on depth and extensions together. An extension on either side gives "Box &
// Extents" even with no depth; with none, a depth gives "Box" and no depth gives "Line". The door
// is reused, so the third row also shows that a style follows the new numbers and not the earlier
// ones.
TEST_F(PlaceRefsTest, DoorSettersRebuildItsStyle) {
    auto* door = Make<AIConvexDoor>("AI Door");
    const struct {
        float left, right, depth;
        const char* style;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, "Line"},
        {0.0f, 0.0f, 0.15f, "Box"},
        {0.5f, 0.0f, 0.0f, "Box & Extents"},
        {0.0f, 0.25f, 0.15f, "Box & Extents"},
    };
    for (const auto& c : cases) {
        SetF("AI Door", "Left Extension", door, c.left);
        SetF("AI Door", "Right Extension", door, c.right);
        SetF("AI Door", "Depth", door, c.depth);
        EXPECT_EQ(GetS("AI Door", "Style", door), c.style);
    }
    SetF("AI Door", "Width", door, 1.5f);
    SetF("AI Door", "Height", door, 2.5f);
    EXPECT_FLOAT_EQ(door->size.x, 1.5f);
    EXPECT_FLOAT_EQ(door->size.y, 2.5f);
    EXPECT_FLOAT_EQ(GetF("AI Door", "Width", door), 1.5f);
    // The style text is read-only.
    SetS("AI Door", "Style", door, "Box");
    EXPECT_EQ(GetS("AI Door", "Style", door), "Box & Extents");
}

// A scene written and read into scene 1, where a locator already stands
// before the read ones: every list place is one further on.
TEST_F(PlaceRefsTest, SceneRoundTripKeepsSaveIdsButNotListPlaces) {
    NavStreamKit kit;
    // Writing saves the creature's type as a name through the first lookup. Reading resolves names
    // through the second, which knows none.
    AIHost_SetTypeName(PlaceRefsTypeName);
    AIHost_SetTypeByName(PlaceRefsUnknownType);

    std::vector<AIConvexLocator*> l;
    for (int32_t i = 0; i < 8; ++i) {
        l.push_back(Locator());
        char name[16];
        std::snprintf(name, sizeof name, "Loc%d", int(i));
        SetS("AI Locator", "Name", l.back(), name);
        // Name and position both carry the number, so after reading it can be told which locator
        // is which, whatever place it has.
        l.back()->position = {float(i), 0.5f, -float(i)};
    }
    l[7]->radius = 0.6f;
    l[7]->height = 1.25f;
    l[7]->crc = 0xABCD1234u;
    l[7]->flags = 0x10;
    l[7]->yaw = 8192;
    auto* set = Make<AIConvexLocatorSet>("Locator Set");
    AIRecordName_Set(set->fixedName, "Guards");
    set->flags = 0x4;
    // The seventh is added before the second so that member order can be told from list order
    // after the read.
    set->AddLocator(l[7]);
    set->AddLocator(l[2]);
    AIConvexLocatorLink* link =
        AIConvexLocatorLinkHelper::Instance()->FindOrCreateLink(l[2], l[7], 0);
    ASSERT_NE(link, nullptr);
    // The group is set before the name, because setting it renames the link. In the other order
    // "Lift_00" would be written, and the check at the end could not show that reading renames.
    link->SetEdgeGroup("Lift");
    link->SetLongName("Lift_03");
    link->cost = 2.5f;
    link->capabilityFlags = 0x44;
    link->editorFlags = 1;
    auto* creature = Make<AIConvexCreature>("AI Creature");
    SetS("AI Creature", "Name", creature, "Grunt");
    creature->characterType = 7;  // "Ghost", which the reading host does not know
    creature->locator = l[3];
    creature->position = {1.0f, 2.0f, 3.0f};
    creature->yaw = 40000;
    creature->itemType = 5;
    creature->rowSpacing = 0.7f;
    creature->scriptParams[2] = 1.5f;
    creature->maxRespawns = 3;
    creature->viewDistance = 9.0f;
    creature->zones = 0x30;
    creature->creatureCount = 4;
    auto* area = Make<AIConvexArea>("AI Area");
    SetS("AI Area", "Name", area, "Pit");
    SetF("AI Area", "Angle", area, 270.0f);
    area->size = {2.0f, 3.0f, 4.0f};
    area->typeFlags = 3;
    area->data = 77;
    auto* door = Make<AIConvexDoor>("AI Door");
    door->SetDoorName("Gate");
    door->SetAngle(270.0f);
    door->SetLeftExtension(0.5f);
    door->flags = 1;
    // Made by the AI manager at run time: never written.
    AIConvexLocator* runtime = Locator();
    // Made after the others, so leaving it out of the data does not shift the list places of the
    // eight that are written.
    runtime->AIAutoCreatedInterface::attributes |= kAIAutoCreatedRuntime;

    const std::string bytes = kit.Write(0, "_ai");
    ASSERT_FALSE(bytes.empty());
    // The current scene has to change before the read, because places and save ids are looked up
    // in the current scene's manager. Left at 0, references would be sought among the written
    // objects instead of the read ones.
    g_levelEditor.currentSceneSlot = 1;
    AIConvexLocator* standing = Locator(1);
    ASSERT_NE(standing, nullptr);
    kit.Read(bytes, 1, "_ai");

    AIManager& read = Manager(1);
    ASSERT_EQ(read.locators.Count(), 9);  // the standing one and the eight written
    std::vector<AIConvexLocator*> r;
    // Steps over the standing locator, so that r[i] is the read copy of l[i], although its list
    // place is i + 1.
    for (AIConvexLocator* x = read.locators.Head()->Next(); x; x = x->Next())
        r.push_back(x);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(std::string(r[i]->GetLongName()), "Loc" + std::to_string(i));
        // The ids keep the old numbering while the places have moved on by one. This difference is
        // why sets and links come back right and the creature's locator does not.
        EXPECT_EQ(r[i]->saveIndex, i);
        EXPECT_FLOAT_EQ(r[i]->position.x, float(i));
    }
    EXPECT_FLOAT_EQ(r[7]->radius, 0.6f);
    EXPECT_FLOAT_EQ(r[7]->height, 1.25f);
    EXPECT_EQ(r[7]->crc, 0xABCD1234u);
    EXPECT_EQ(r[7]->flags, 0x10u);
    EXPECT_EQ(r[7]->yaw, 8192);

    // Set members and link ends are found by their save ids.
    ASSERT_EQ(read.locatorSets.Count(), 1);
    AIConvexLocatorSet* readSet = read.locatorSets.Head();
    EXPECT_STREQ(readSet->fixedName, "Guards");
    EXPECT_EQ(readSet->flags, 0x4u);
    ASSERT_EQ(readSet->MemberCount(), 2);
    EXPECT_EQ(AILocatorSet::GetLocator(readSet, 0), r[7]);
    EXPECT_EQ(AILocatorSet::GetLocator(readSet, 1), r[2]);
    ASSERT_EQ(read.locatorLinks.Count(), 1);
    AIConvexLocatorLink* readLink = read.locatorLinks.Head();
    EXPECT_EQ(readLink->root, r[2]);
    EXPECT_EQ(readLink->destination, r[7]);
    EXPECT_EQ(std::string(readLink->GetLongName()), "Lift_00");  // named by its group
    EXPECT_FLOAT_EQ(readLink->cost, 2.5f);
    EXPECT_EQ(readLink->capabilityFlags, 0x44u);
    EXPECT_EQ(readLink->editorFlags, 1);

    // The creature's locator is a list place: it now names the locator
    // before the one it named.
    ASSERT_EQ(read.creatures.Count(), 1);
    AIConvexCreature* c = read.creatures.Head();
    EXPECT_STREQ(c->fixedName, "Grunt");
    // The creature was written with place 3. In this scene place 0 is the standing locator, so
    // place 3 holds the copy of the third one written, r[2].
    EXPECT_EQ(c->locator, static_cast<AILOCATOR*>(r[2]));
    EXPECT_EQ(c->characterType, 255);  // the unknown name kept the new creature's type
    EXPECT_FLOAT_EQ(c->position.z, 3.0f);
    EXPECT_EQ(c->yaw, 40000);
    EXPECT_EQ(c->itemType, 5);
    EXPECT_FLOAT_EQ(c->rowSpacing, 0.7f);
    EXPECT_FLOAT_EQ(c->scriptParams[2], 1.5f);
    EXPECT_EQ(c->maxRespawns, 3);
    EXPECT_FLOAT_EQ(c->viewDistance, 9.0f);
    EXPECT_EQ(c->zones, 0x30u);
    EXPECT_EQ(c->creatureCount, 4);

    ASSERT_EQ(read.areas.Count(), 1);
    AIConvexArea* a = read.areas.Head();
    EXPECT_STREQ(a->fixedName, "Pit");
    EXPECT_EQ(a->yaw, 49152);
    // The stored yaw is the full 49152 units; the property gives it as a signed angle, hence -90
    // for the 270 that was set.
    EXPECT_FLOAT_EQ(GetF("AI Area", "Angle", a), -90.0f);
    EXPECT_FLOAT_EQ(a->size.z, 4.0f);
    EXPECT_EQ(a->typeFlags, 3);
    EXPECT_EQ(a->data, 77u);
    ASSERT_EQ(read.doors.Count(), 1);
    AIConvexDoor* d = read.doors.Head();
    EXPECT_STREQ(d->GetDoorName(), "Gate");
    EXPECT_EQ(d->yaw, 49152u);
    EXPECT_FLOAT_EQ(d->leftExtension, 0.5f);
    EXPECT_EQ(d->flags, 1u);
    // The style is rebuilt on reading, since its text cannot be set: the left extension of 0.5
    // brings it back.
    EXPECT_EQ(GetS("AI Door", "Style", d), "Box & Extents");
}

// A scene's creatures are read before its locator sets: the set a creature
// names by list place is taken when the load ends.
TEST_F(PlaceRefsTest, CreatureLocatorSetIsTakenWhenTheLoadEnds) {
    // Covers a reference that cannot be resolved when it is read. The place waits in
    // pendingSetIndex until the sets exist, and the end of the load turns it into a pointer or
    // drops it.
    NavStreamKit kit;
    AIConvexLocatorSet* sets[2] = {Make<AIConvexLocatorSet>("Locator Set"),
                                   Make<AIConvexLocatorSet>("Locator Set")};
    AIRecordName_Set(sets[0]->fixedName, "First");
    AIRecordName_Set(sets[1]->fixedName, "Second");
    const struct {
        const char* name;
        AIConvexLocatorSet* set;
        const char* readSet;  // null: none
    } cases[] = {{"InSecond", sets[1], "Second"},
                 {"InFirst", sets[0], "First"},
                 {"InNone", nullptr, nullptr}};
    for (const auto& c : cases) {
        auto* creature = Make<AIConvexCreature>("AI Creature");
        SetS("AI Creature", "Name", creature, c.name);
        // The creatures are written with places 1, 0 and -1. The first two are in reverse order,
        // so handing out sets in reading order would fail.
        creature->locatorSet = c.set;
    }
    const std::string bytes = kit.Write(0, "_ai");
    ASSERT_FALSE(bytes.empty());
    // A place entered in the editor for which the reading scene has no set
    // is given up at the end of the load.
    g_levelEditor.currentSceneSlot = 1;
    auto* stale = Make<AIConvexCreature>("AI Creature", 1);
    // Scene 1 has no sets yet and will have two after the load, at places 0 and 1, so place 9
    // cannot be met. A place of 0 or 1 would find a read set instead.
    SetI("AI Creature", "Locator Set", stale, 9);
    kit.Read(bytes, 1, "_ai");

    AIManager& read = Manager(1);
    ASSERT_EQ(read.locatorSets.Count(), 2);
    ASSERT_EQ(read.creatures.Count(), 4);
    // The creature made before the read is first in the list, followed by the three read ones in
    // the order written. The loop therefore moves on before it checks.
    AIConvexCreature* c = read.creatures.Head();
    EXPECT_EQ(c->locatorSet, nullptr);
    EXPECT_EQ(c->pendingSetIndex, -1);
    for (const auto& expected : cases) {
        c = c->Next();
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(c->fixedName, expected.name);
        // No place is left waiting, whether or not a set was found for it.
        EXPECT_EQ(c->pendingSetIndex, -1);
        if (!expected.readSet) {
            EXPECT_EQ(c->locatorSet, nullptr);
            continue;
        }
        ASSERT_NE(c->locatorSet, nullptr);
        EXPECT_STREQ(c->locatorSet->fixedName, expected.readSet);
    }
    // The pointer reads back as the place that was written, 1, because scene 1 had no sets of its
    // own before the load.
    EXPECT_EQ(GetI("AI Creature", "Locator Set", read.creatures.Head()->Next()), 1);
}

TEST_F(PlaceRefsTest, ComputedAndByteValues) {
    auto* creature = Make<AIConvexCreature>("AI Creature");
    // Byte fields keep the low byte of what is written.
    const char* bytes[] = {"Creature Count", "Creatures per row", "Assigned Set",
                           "Activate Difficulty"};
    for (const char* name : bytes) {
        SCOPED_TRACE(name);
        // These properties are four bytes wide, so the whole 0x1234 arrives and the accessor does
        // the cutting, leaving 0x34.
        SetI("AI Creature", name, creature, 0x1234);
        EXPECT_EQ(GetI("AI Creature", name, creature), 0x34);
    }
    EXPECT_EQ(creature->creaturesPerRow, 0x34);

    // A locator's node, save index and bound radius are read-only.
    AIConvexLocator* first = Locator();
    AIConvexLocator* second = Locator();
    second->radius = 0.8f;
    EXPECT_EQ(GetI("AI Locator", "Node ID", second), -1);
    EXPECT_EQ(GetI("AI Locator", "SaveID", second), 1);
    EXPECT_FLOAT_EQ(GetF("AI Locator", "Radius", second), 0.8f);  // the plain field
    SetI("AI Locator", "Node ID", second, 5);
    // The second "Radius", the bound radius.
    EdRef* bound = g_edClassRegistry.FindClass("AI Locator")->properties.Head();
    while (bound && bound->fieldOffset != NavEdRefCode(9))
        bound = bound->Next();
    ASSERT_NE(bound, nullptr);
    float r = 2.0f;
    // The 2.0 must be ignored. The same variable then takes the value read, 0.8, which is the
    // locator's radius.
    bound->SetValue(NavEd_Handle(second), bound->typeIndex, &r, 4);
    bound->GetValue(NavEd_Handle(second), bound->typeIndex, &r, 4);
    EXPECT_FLOAT_EQ(r, 0.8f);
    // The setter stores the id in saveIndex, but the getter gives the list place, so this value
    // does not read back as written.
    SetI("AI Locator", "SaveID", first, 12);
    EXPECT_EQ(first->saveIndex, 12);
    EXPECT_EQ(GetI("AI Locator", "SaveID", first), 0);  // written as the list place

    // Bit 0 of the flags written becomes new locators' snap bit.
    SetI("AI Locator", "Flags", first, 0x11);
    EXPECT_EQ(first->flags, 0x11u);
    EXPECT_EQ(Locator()->flags & AIConvexLocator::kSnap, AIConvexLocator::kSnap);
    SetI("AI Locator", "Flags", first, 0x10);
    EXPECT_EQ(Locator()->flags, 0u);

    // A link's position is the midpoint of its ends; without both the
    // buffer keeps what it held.
    AIConvexLocatorLink* link =
        AIConvexLocatorLinkHelper::Instance()->FindOrCreateLink(first, second, 0);
    ASSERT_NE(link, nullptr);
    first->position = {0.0f, 0.0f, 0.0f};
    second->position = {2.0f, 4.0f, 6.0f};
    float p[3] = {9.0f, 9.0f, 9.0f};
    Get("AI Link", "Position", link, p, 12);
    // The midpoint is (1, 2, 3), which differs on each axis, so a mixed-up component would show.
    // The 9s would remain if nothing were written.
    EXPECT_FLOAT_EQ(p[1], 2.0f);
    link->destination = nullptr;
    p[1] = 9.0f;
    EXPECT_EQ(Get("AI Link", "Position", link, p, 12), 0);
    EXPECT_FLOAT_EQ(p[1], 9.0f);

    // An area's radius and height are its size's x and y.
    auto* area = Make<AIConvexArea>("AI Area");
    SetF("AI Area", "Radius", area, 2.0f);
    SetF("AI Area", "Height", area, 3.0f);
    EXPECT_FLOAT_EQ(area->size.x, 2.0f);
    EXPECT_FLOAT_EQ(area->size.y, 3.0f);
    // Neither property touches z, which keeps the 1 a new area starts with.
    EXPECT_FLOAT_EQ(area->size.z, 1.0f);
    // A buffer too small moves nothing.
    float small = 0.0f;
    // "Size" needs twelve bytes and is offered four. A partial write would have set x to 0, so the
    // 2.0 checked last shows that nothing was copied.
    EXPECT_EQ(Get("AI Area", "Size", area, &small, 4), 0);
    EXPECT_EQ(Set("AI Area", "Size", area, &small, 4), 0);
    EXPECT_FLOAT_EQ(area->size.x, 2.0f);
}
