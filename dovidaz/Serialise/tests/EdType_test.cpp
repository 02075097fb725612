/*
 * Checks the built-in types of the registry: their table, their conversions, and the bytes each
 * one streams in its packing modes. EdTypeWritten streams one value out and ReadBack streams it
 * in; both need the same mode, version and bit mode, because the bytes do not say how they were
 * packed. Destinations are filled with known values beforehand where a test has to show that
 * something was left alone. The types that travel by name also need something to find, so their
 * tests first place scenes in the level editor or register a class with named objects.
 */
#include "dovidaz/Serialise/EdType.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qohalf.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <cmath>
#include <cstring>

namespace {

using EdTypeTest = RegistryTest;

// The result of the lookup is dereferenced unchecked, so the id has to belong to a registered
// type.
const EdType& Type(int32_t id) { return *RegistryTest::registry().TypeAt(id); }

// One value of a type written through a stream (of a version, in bit mode
// when asked) and read back.
template <class T>
std::string EdTypeWritten(int32_t type, T value, int32_t mode, int32_t version = 18,
                          bool bits = false) {
    return StreamOut(
        [&](EdStream& s) {
            // The -1 says that the memory holds the type itself; a type id in its place makes
            // Stream convert, as a later test does with Int.
            Type(type).Stream(&s, nullptr, &RegistryTest::registry(), &value, sizeof value, 1, -1,
                              mode);
        },
        version, bits);
}
template <class T>
T ReadBack(int32_t type, const std::string& bytes, int32_t mode, int32_t version = 18,
           bool bits = false) {
    // The value starts at zero, so a mode that moves nothing reads back as 0. The last row of the
    // float packing test relies on this.
    T value{};
    StreamIn in(bytes, version, bits);
    Type(type).Stream(&in.in, nullptr, &RegistryTest::registry(), &value, sizeof value, 1, -1,
                      mode);
    return value;
}

struct V3 {
    float x, y, z;
};

TEST_F(EdTypeTest, BuiltInTypesAndAliases) {
    // The rows are in the order of the type ids. Size is the space in memory and fileSize the one
    // in a file; they differ for types that hold pointers, such as Ptr with 8 and 4. String has no
    // fixed size, hence -1.
    const struct {
        const char* name;
        int32_t size, fileSize;
    } rows[kEdTypeBuiltInCount] = {
        {"Char", 1, 1},          {"Short", 2, 2},
        {"Int", 4, 4},           {"Int64", 8, 8},
        {"Float", 4, 4},         {"String", -1, -1},
        {"Colour3", 12, 12},     {"QoHSpecial", 24, 12},
        {"Vec3", 12, 12},        {"Vec4", 16, 16},
        {"Mtx", 64, 64},         {"Ptr", 8, 4},
        {"ClassObject", 24, 12}, {"ClassObjectRef", 24, 12},
        {"Half", 2, 2},
    };
    ASSERT_EQ(registry().typeCount, kEdTypeBuiltInCount);
    for (int32_t id = 0; id < kEdTypeBuiltInCount; ++id) {
        EXPECT_EQ(Type(id).id, id);
        EXPECT_STREQ(Type(id).name, rows[id].name);
        EXPECT_EQ(Type(id).size, rows[id].size) << rows[id].name;
        EXPECT_EQ(Type(id).fileSize, rows[id].fileSize) << rows[id].name;
    }
    // A raw pointer has no stream function, although it has a row in the table.
    EXPECT_EQ(Type(kEdTypePtr).stream, nullptr);
    EXPECT_EQ(registry().aliasCount, 4);
    const char* aliases[][2] = {
        {"QoVec", "Vec3"}, {"VuVec", "Vec4"}, {"QoMtx", "Mtx"}, {"VuMtx", "Mtx"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(registry().aliases[i].oldName, aliases[i][0]);
        EXPECT_STREQ(registry().aliases[i].currentName, aliases[i][1]);
    }
}

TEST_F(EdTypeTest, NumericConversions) {
    // Destinations start at 0x55 bytes: an unlisted conversion leaves them so.
    const struct {
        int32_t from;
        int64_t in;  // integer sources
        float inFloat;
        int32_t to;
        double expected;
        bool converts;
    } cases[] = {
        {kEdTypeChar, -1, 0, kEdTypeInt, -1, true},
        {kEdTypeShort, -300, 0, kEdTypeInt64, -300, true},
        {kEdTypeInt, 300, 0, kEdTypeChar, 44, true},  // wider integers wrap
        {kEdTypeInt64, -(int64_t(1) << 40), 0, kEdTypeFloat, -1099511627776.0, true},
        {kEdTypeFloat, 0, 2.9f, kEdTypeInt, 2, true},
        {kEdTypeFloat, 0, -2.9f, kEdTypeInt, -2, true},
        {kEdTypeFloat, 0, 1e10f, kEdTypeInt, 2147483647, true},  // clamped
        {kEdTypeFloat, 0, NAN, kEdTypeShort, 0, true},
        {kEdTypeFloat, 0, -200.0f, kEdTypeChar, -128, true},
        {kEdTypeHalf, 0, 1.5f, kEdTypeFloat, 1.5, true},
        {kEdTypeHalf, 0, 1.5f, kEdTypeShort, 0, false},  // Half does not convert to Short
        {kEdTypeInt, 7, 0, kEdTypeVec3, 0, false},
        {kEdTypeInt, 7, 0, kEdTypeInt, 0, false},
    };
    for (const auto& c : cases) {
        uint8_t source[8] = {};
        // The value is placed in the source type's own width with memcpy, since the byte array has
        // no type or alignment of its own.
        switch (c.from) {
            case kEdTypeChar:
                source[0] = uint8_t(int8_t(c.in));
                break;
            case kEdTypeShort: {
                int16_t v = int16_t(c.in);
                std::memcpy(source, &v, 2);
                break;
            }
            case kEdTypeInt: {
                int32_t v = int32_t(c.in);
                std::memcpy(source, &v, 4);
                break;
            }
            case kEdTypeInt64:
                std::memcpy(source, &c.in, 8);
                break;
            case kEdTypeFloat:
                std::memcpy(source, &c.inFloat, 4);
                break;
            case kEdTypeHalf: {
                uint16_t h = QoFloatToHalf(c.inFloat);
                std::memcpy(source, &h, 2);
                break;
            }
        }
        uint8_t out[8];
        std::memset(out, 0x55, sizeof out);
        const int32_t done = Type(c.from).convert(c.to, out, 8, source, 8);
        EXPECT_EQ(done != 0, c.converts) << c.from << "->" << c.to;
        if (!c.converts) {
            EXPECT_EQ(out[0], 0x55);
            continue;
        }
        // A double holds every expected value exactly, 2147483647 included, so one comparison
        // serves all target types.
        double got = 0;
        switch (c.to) {
            case kEdTypeChar:
                got = int8_t(out[0]);
                break;
            case kEdTypeShort: {
                int16_t v;
                std::memcpy(&v, out, 2);
                got = v;
                break;
            }
            case kEdTypeInt: {
                int32_t v;
                std::memcpy(&v, out, 4);
                got = v;
                break;
            }
            case kEdTypeInt64: {
                int64_t v;
                std::memcpy(&v, out, 8);
                got = double(v);
                break;
            }
            case kEdTypeFloat: {
                float v;
                std::memcpy(&v, out, 4);
                got = v;
                break;
            }
        }
        EXPECT_EQ(got, c.expected) << c.from << "->" << c.to;
    }
    uint8_t small[1] = {0x55};
    const int32_t big = 1000;
    // A Short needs two bytes and the destination offers one, so the conversion reports 0 and must
    // not write the half that would fit.
    EXPECT_EQ(Type(kEdTypeInt).convert(kEdTypeShort, small, 1, &big, 4), 0);
    EXPECT_EQ(small[0], 0x55);
}

TEST_F(EdTypeTest, VectorConversionsTouchOnlyTheirRows) {
    const float v3[3] = {1, 2, 3};
    float m[16];
    std::fill(m, m + 16, 7.0f);
    // A position goes into the last row of the matrix, elements 12 to 14, with 1 in element 15.
    // The 7s show that the other three rows are not reset to an identity.
    ASSERT_EQ(Type(kEdTypeVec3).convert(kEdTypeMtx, m, 64, v3, 12), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m[i], 7.0f);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m[15], 1.0f);
    float v4[4] = {};
    ASSERT_EQ(Type(kEdTypeVec3).convert(kEdTypeVec4, v4, 16, v3, 12), 1);
    EXPECT_EQ(v4[3], 1.0f);
    const float w[4] = {4, 5, 6, 0.5f};
    ASSERT_EQ(Type(kEdTypeVec4).convert(kEdTypeMtx, m, 64, w, 16), 1);
    // The source's fourth component, 0.5, is not carried over: the corner of the matrix is set to
    // 1.
    EXPECT_EQ(m[15], 1.0f);
    float back[3] = {};
    ASSERT_EQ(Type(kEdTypeMtx).convert(kEdTypeVec3, back, 12, m, 64), 1);
    EXPECT_EQ(back[0], 4.0f);
    ASSERT_EQ(Type(kEdTypeVec4).convert(kEdTypeVec3, back, 12, w, 16), 1);
    EXPECT_EQ(back[2], 6.0f);
    // There is no way back from a matrix to Vec4, although Vec4 converts to a matrix.
    EXPECT_EQ(Type(kEdTypeMtx).convert(kEdTypeVec4, v4, 16, m, 64), 0);
    EXPECT_EQ(Type(kEdTypeVec3).convert(kEdTypeMtx, m, 16, v3, 12), 0);  // no room
}

TEST_F(EdTypeTest, FloatPackingModes) {
    // Mode 5 stores a half float. Mode 6 maps -1..1 to a byte: 0.5 gives 1.5 * 127.5 = 191.25,
    // stored as 191. Mode 7 does the same for 0..1: 0.5 * 255 = 127.5, stored as 127. Values
    // outside the range are clamped first, so -2 reads back as -1.
    const struct {
        int32_t mode;
        float in, out;
        size_t bytes;
    } cases[] = {
        {0, 1.3f, 1.3f, 4},
        {5, 1.5f, 1.5f, 2},
        {5, 1.3f, QoHalfToFloat(QoFloatToHalf(1.3f)), 2},
        {6, -2.0f, -1.0f, 1},
        {6, 0.5f, 191 / 127.5f - 1.0f, 1},
        {7, 1.3f, 1.0f, 1},
        {7, -0.5f, 0.0f, 1},
        {7, 0.5f, 127 / 255.0f, 1},
        {3, 1.0f, 0.0f, 0},  // other modes move nothing
    };
    for (const auto& c : cases) {
        const std::string bytes = EdTypeWritten(kEdTypeFloat, c.in, c.mode);
        EXPECT_EQ(bytes.size(), c.bytes) << c.mode;
        // The comparison is exact, so a change from cutting to rounding in the packing would show
        // here.
        EXPECT_EQ(ReadBack<float>(kEdTypeFloat, bytes, c.mode), c.out) << c.mode << " " << c.in;
    }
}

TEST_F(EdTypeTest, Vec3PackingModes) {
    // The length is 1 (0.36 + 0.64), which mode 4 needs because it rebuilds z from x and y. The
    // negative z tests the stored sign.
    const V3 unit = {0.6f, 0.0f, -0.8f};
    const struct {
        int32_t mode;
        size_t bytes;
        float tolerance;
    } cases[] = {{0, 12, 0}, {1, 10, 1e-4f}, {2, 6, 1e-3f}, {3, 3, 1e-2f}, {4, 3, 1e-2f}};
    for (const auto& c : cases) {
        const std::string bytes = EdTypeWritten(kEdTypeVec3, unit, c.mode);
        EXPECT_EQ(bytes.size(), c.bytes) << c.mode;
        const V3 back = ReadBack<V3>(kEdTypeVec3, bytes, c.mode);
        EXPECT_NEAR(back.x, unit.x, c.tolerance) << c.mode;
        EXPECT_NEAR(back.y, unit.y, c.tolerance) << c.mode;
        EXPECT_NEAR(back.z, unit.z, c.tolerance) << c.mode;
    }
    // Mode 4 rebuilds z from the units read: negative, of size sqrt(1 - x² - y²).
    const V3 four = ReadBack<V3>(kEdTypeVec3, EdTypeWritten(kEdTypeVec3, unit, 4), 4);
    // 0.6 is stored as 1.6 * 127.5 = 204. The 0 of y falls between two steps and is stored as 127,
    // so it reads back as about -0.004 and slightly changes the z computed from it.
    const float x = 204 / 127.5f - 1.0f;
    const float y = 127 / 127.5f - 1.0f;
    EXPECT_EQ(four.x, x);
    EXPECT_EQ(four.z, -std::sqrt(1.0f - x * x - y * y));
    // A length with the direction: mode 1 keeps long vectors.
    const V3 longer = ReadBack<V3>(kEdTypeVec3, EdTypeWritten(kEdTypeVec3, V3{0, 30, 40}, 1), 1);
    // The vector has length 50, so its z comes back as 40 only if the length is stored next to the
    // direction.
    EXPECT_NEAR(longer.z, 40.0f, 1e-2f);
    // Mode 5 exists for Float but not for Vec3, so nothing is written.
    EXPECT_EQ(EdTypeWritten(kEdTypeVec3, unit, 5).size(), 0u);

    // In bit mode mode 4 takes 8 + 8 bits and one bit for the sign, and the
    // stream's bit width is 0 again afterwards.
    const std::string bits = StreamOut(
        [&](EdStream& s) {
            // A width other than 0 is set first, so that the reset to 0 after the call can be
            // seen.
            s.bitWidth = 5;
            V3 v = unit;
            Type(kEdTypeVec3).Stream(&s, nullptr, &registry(), &v, 12, 1, -1, 4);
            EXPECT_EQ(s.bitWidth, 0);
            EXPECT_EQ(s.bitCount, 17);
        },
        18, true);
    // 17 bits take three bytes, the last one holding only the sign.
    EXPECT_EQ(bits.size(), 3u);
    const V3 fromBits = ReadBack<V3>(kEdTypeVec3, bits, 4, 18, true);
    EXPECT_EQ(fromBits.z, four.z);
}

TEST_F(EdTypeTest, ShortTakesFourBytesBeforeVersionFive) {
    const int16_t value = -1234;
    const std::string old = EdTypeWritten(kEdTypeShort, value, 0, 4);
    // Version 4 stores the value widened to an Int with its sign. The reader has to be given the
    // same version, or it would take only two of the four bytes.
    EXPECT_EQ(old, Bytes(int32_t(-1234)));
    EXPECT_EQ(ReadBack<int16_t>(kEdTypeShort, old, 0, 4), value);
    EXPECT_EQ(EdTypeWritten(kEdTypeShort, value, 0, 5), Bytes(value));
}

TEST_F(EdTypeTest, StringsAndWordTypes) {
    char text[16] = "lamp";
    const std::string bytes = StreamOut([&](EdStream& s) {
        // Here 16 is the room in the buffer, not the amount to store: the file gets the length 5
        // and the five bytes of "lamp" with its terminator.
        Type(kEdTypeString).Stream(&s, nullptr, &registry(), text, 16, 1, -1, 0);
    });
    EXPECT_EQ(bytes, Bytes(int32_t(5)) + std::string("lamp\0", 5));
    EXPECT_EQ(EdTypeWritten(kEdTypeColour3, V3{0.1f, 0.2f, 0.3f}, 0).size(), 12u);
    EXPECT_EQ(EdTypeWritten(kEdTypeHalf, uint16_t(0x3c00), 0).size(), 2u);
}

TEST_F(EdTypeTest, SpecialsTravelByName) {
    QoSceneSpecialEntry firstEntries[1] = {{nullptr, "Door"}};
    QoSceneSpecialEntry secondEntries[2] = {{nullptr, "Lever"}, {nullptr, "Gate"}};
    QoScene first = {};
    first.specials = firstEntries;
    first.specialCount = 1;
    QoScene second = {};
    second.specials = secondEntries;
    second.specialCount = 2;
    // The scenes sit in slots 3 and 9 with unused slots around them, and the first one has no
    // "Gate". The search therefore has to pass both gaps and scenes without a match.
    g_levelEditor.scenes[3].scene = &first;
    g_levelEditor.scenes[9].scene = &second;

    const QoHSpecial gate = {&second, &secondEntries[1], nullptr};
    const std::string bytes = EdTypeWritten(kEdTypeQoHSpecial, gate, 0);
    // Only the name is stored, not the scene. Reading finds the scene again by looking for the
    // name.
    EXPECT_EQ(bytes, Bytes(int32_t(5)) + std::string("Gate\0", 5));
    const QoHSpecial found = ReadBack<QoHSpecial>(kEdTypeQoHSpecial, bytes, 0);
    EXPECT_EQ(found.scene, &second);
    EXPECT_EQ(found.entry, &secondEntries[1]);

    const QoHSpecial missing =
        ReadBack<QoHSpecial>(kEdTypeQoHSpecial, Bytes(int32_t(5)) + std::string("None\0", 5), 0);
    // A name that no scene has leaves all three pointers null.
    EXPECT_EQ(missing.scene, nullptr);
    EXPECT_EQ(missing.entry, nullptr);
    EXPECT_EQ(missing.instance, nullptr);
}

TEST_F(EdTypeTest, ObjectReferencesTravelByClassAndObjectName) {
    ListInterface helper;
    EdClassInfo* lamps = registry().RegisterClass("Lamp", &helper, 0, nullptr, nullptr);
    DeclareListed(lamps);
    ListedThing* lamp = helper.Add("Lamp7");
    ListedThing* unnamed = helper.Add("");

    // An empty reference is a single zero byte, with no names behind it.
    EXPECT_EQ(EdTypeWritten(kEdTypeClassObjectRef, ObjectRef{}, 0), std::string(1, '\0'));
    const std::string bytes =
        EdTypeWritten(kEdTypeClassObjectRef, ObjectRef{lamps, lamp, nullptr}, 0);
    // A leading 1 announces two strings, the class name and then the object name, each with its
    // length in front.
    EXPECT_EQ(bytes, std::string(1, '\1') + Bytes(int32_t(5)) + std::string("Lamp\0", 5) +
                         Bytes(int32_t(6)) + std::string("Lamp7\0", 6));
    const ObjectRef back = ReadBack<ObjectRef>(kEdTypeClassObjectRef, bytes, 0);
    EXPECT_EQ(back.classInfo, lamps);
    EXPECT_EQ(back.object, lamp);
    // The property is not part of the stored form, so a reference always reads back to the whole
    // object.
    EXPECT_EQ(back.property, nullptr);

    const std::string none =
        EdTypeWritten(kEdTypeClassObjectRef, ObjectRef{lamps, unnamed, nullptr}, 0);
    // An object with an empty name is written as "None", so it cannot be found again by name. The
    // last nine bytes are the length 5 and that text.
    EXPECT_EQ(none.substr(none.size() - 9), Bytes(int32_t(5)) + std::string("None\0", 5));
    // "Lamp7" exists, but under another class. The object is looked up only within the class that
    // was named, and "Other" is not registered.
    const std::string elsewhere = std::string(1, '\1') + Bytes(int32_t(6)) +
                                  std::string("Other\0", 6) + Bytes(int32_t(6)) +
                                  std::string("Lamp7\0", 6);
    EXPECT_EQ(ReadBack<ObjectRef>(kEdTypeClassObjectRef, elsewhere, 0).object, nullptr);
}

TEST_F(EdTypeTest, ValuesHeldAsAnotherTypeAreConvertedBothWays) {
    // Stored as "Float", held in memory as "Int".
    int32_t held[2] = {7, -3};
    const std::string bytes = StreamOut([&](EdStream& s) {
        // The step of 4 and the count of 2 describe the memory, which holds Ints, while the file
        // receives Floats.
        Type(kEdTypeFloat).Stream(&s, nullptr, &registry(), held, 4, 2, kEdTypeInt, 0);
    });
    EXPECT_EQ(bytes, Bytes(7.0f) + Bytes(-3.0f));
    int32_t back[2] = {};
    StreamIn in(Bytes(2.75f) + Bytes(-9.5f));
    Type(kEdTypeFloat).Stream(&in.in, nullptr, &registry(), back, 4, 2, kEdTypeInt, 0);
    // Reading back goes through the same Float to Int conversion, which cuts towards zero: 2.75
    // gives 2 and -9.5 gives -9.
    EXPECT_EQ(back[0], 2);
    EXPECT_EQ(back[1], -9);
    // A type without conversions still reads its values through.
    char text[4] = {'x'};
    StreamIn strings(Bytes(int32_t(3)) + std::string("ab\0", 3) + Bytes(int32_t(1)));
    Type(kEdTypeString).Stream(&strings.in, nullptr, &registry(), text, 4, 1, kEdTypeInt, 0);
    // The stored string takes 4 + 3 bytes and is consumed even though it has nowhere to go, so the
    // stream stands at the next value and the destination keeps its 'x'.
    EXPECT_EQ(strings.Position(), 7);
    EXPECT_EQ(text[0], 'x');
}

TEST_F(EdTypeTest, TypeChunk) {
    const std::string bytes =
        StreamOut([&](EdStream& s) { registry().WriteTypeChunk(&s, &Type(kEdTypeQoHSpecial)); });
    // The type's name is followed by its size in a file, 12, and not by the 24 bytes it takes in
    // memory.
    const std::string body = Bytes(int32_t(5)) + std::string("Type\0", 5) + Bytes(int32_t(11)) +
                             std::string("QoHSpecial\0", 11) + Bytes(int32_t(12));
    // As in other chunks the size includes itself: 4 + 28 = 32.
    EXPECT_EQ(bytes, Bytes(int32_t(4 + body.size())) + body);
}

}  // namespace
