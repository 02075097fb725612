/*
 * Checks how an EdRef turns a type string, a byte offset, a count and flags into reads and writes
 * on a plain struct. Most tests fill a local Rec, build refs with offsetof, then compare both the
 * returned number and the memory touched. What that number means depends on the call: a byte count
 * in some, 1 for success in others, and 0 when nothing was delivered. Classes must be registered
 * through the fixture before a ref names them, and g_serialiseWarnings is shared, so it is cleared
 * before its entries are counted.
 */
#include "dovidaz/Serialise/EdRef.h"

#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <cstddef>
#include <cstring>

namespace {

using EdRefTest = RegistryTest;

TEST_F(EdRefTest, TypeNamesWithDecorations) {
    // Registration comes first because the constructor resolves the class name; as the only class
    // here, Placeable gets index 0.
    Class("Placeable");
    const struct {
        const char* type;
        int32_t index;
        uint32_t flags;
    } cases[] = {
        {"Int", kEdTypeInt, 0},
        {"Vec3[]", kEdTypeVec3, kEdRefArray},
        {"Placeable*[]", 0, kEdRefClassTyped | kEdRefPointer | kEdRefArray},
        {"Placeable", 0, kEdRefClassTyped},
        {"VuVec", kEdTypeVec4, 0},
        {"QoMtx", kEdTypeMtx, 0},
        {"Int*", kEdTypeInt, kEdRefPointer},
        {"NotAClass", -1, kEdRefClassTyped},
        {"*", -1, kEdRefClassTyped},  // a lone decoration stays
    };
    for (const auto& c : cases) {
        // The 0x4 passed in must survive beside the flags parsed from the type string, so "Int*"
        // ends with kEdRefPointer | 0x4. An unknown name still counts as class typed, but with
        // index -1.
        EdRef ref(c.type, "p", 0, 0, 0x4, 0, 2);
        EXPECT_EQ(ref.typeIndex, c.index) << c.type;
        EXPECT_EQ(ref.flags, c.flags | 0x4) << c.type;
        EXPECT_EQ(ref.packingMode, 2);
    }
    EdRef vec4("VuVec", "v", 0, 0, 0);
    EXPECT_EQ(vec4.ElementSize(), 16);
}

TEST_F(EdRefTest, ValuesElementsAndBufferSizes) {
    struct Rec {
        char text[64];
        float values[4];
        int32_t* pointer;
    };
    int32_t pointed = 99;
    Rec r = {};
    std::strcpy(r.text, "abc");
    for (int i = 0; i < 4; ++i)
        r.values[i] = float(i);
    r.pointer = &pointed;
    // For String the count is the field's size in bytes, while for Float[] it is the number of
    // elements.
    EdRef text("String", "Text", offsetof(Rec, text), 64, 0);
    EdRef values("Float[]", "Values", offsetof(Rec, values), 4, 0);
    EdRef pointer("Int*", "Pointer", offsetof(Rec, pointer), 0, 0);

    char big[128];
    std::memset(big, 'z', sizeof big);
    // The whole 64-byte field is copied, not just the four bytes of "abc" and its terminator. The
    // 'z' fill shows that the copy stops there, since big[64] keeps its value.
    EXPECT_EQ(text.GetValue(&r, kEdTypeString, big, sizeof big), 64);
    EXPECT_EQ(big[64], 'z');
    float one = 0.0f;
    EXPECT_EQ(values.GetElement(&r, kEdTypeFloat, 2, &one, 4), 4);
    EXPECT_EQ(one, 2.0f);
    float all[4] = {};
    // Index -1 selects the whole array, 4 floats of 4 bytes, hence 16.
    EXPECT_EQ(values.GetElement(&r, kEdTypeFloat, -1, all, sizeof all), 16);
    EXPECT_EQ(all[3], 3.0f);
    // Valid indices are 0 to 3 plus the special -1, so 4 and -2 both give 0.
    EXPECT_EQ(values.GetElement(&r, kEdTypeFloat, 4, &one, 4), 0);
    EXPECT_EQ(values.SetElement(&r, kEdTypeFloat, -2, &one, 4), 0);
    const float seven = 7.0f;
    EXPECT_EQ(values.SetElement(&r, kEdTypeFloat, 1, &seven, 4), 4);
    EXPECT_EQ(r.values[1], 7.0f);
    int32_t read = 0;
    // The pointer flag adds one step: the field holds an address, and the value is read or written
    // there, so the write below changes pointed itself.
    EXPECT_EQ(pointer.GetValue(&r, kEdTypeInt, &read, 4), 4);
    EXPECT_EQ(read, 99);
    const int32_t written = 5;
    EXPECT_EQ(pointer.SetValue(&r, kEdTypeInt, &written, 4), 4);
    EXPECT_EQ(pointed, 5);

    // Nothing without an object, or with a buffer smaller than the value.
    EXPECT_EQ(text.GetFieldPtr(nullptr), nullptr);
    EXPECT_EQ(text.GetValue(nullptr, kEdTypeString, big, sizeof big), 0);
    g_serialiseWarnings.clear();
    EXPECT_EQ(text.GetValue(&r, kEdTypeString, big, 32), 0);
    EXPECT_EQ(text.SetValue(&r, kEdTypeString, big, 32), 0);
    EXPECT_EQ(values.GetElement(&r, kEdTypeFloat, 0, &one, 2), 0);
    EXPECT_EQ(g_serialiseWarnings.size(), 3u);
    EXPECT_STREQ(r.text, "abc");
    // A property code is no field of a plain reference.
    EdRef code("Int", "Code", int32_t(0x80000004u), 0, 0);
    EXPECT_EQ(code.GetValue(&r, kEdTypeInt, &read, 4), 0);
}

TEST_F(EdRefTest, ConvertedReadsAndRoles) {
    struct Rec {
        float many[40];
        int32_t counts[3];
        float matrix[16];
    };
    Rec r = {};
    r.counts[0] = 1;
    r.counts[1] = -2;
    r.counts[2] = 3;
    for (int i = 0; i < 16; ++i)
        r.matrix[i] = float(i);
    EdRef many("Float[]", "Many", offsetof(Rec, many), 40, 0);
    EdRef counts("Int[]", "Counts", offsetof(Rec, counts), 3, kEdRoleIdentifying);
    EdRef matrix("Mtx", "Matrix", offsetof(Rec, matrix), 0, kEdRolePosition | kEdRoleMesh);

    float f[4] = {9, 9, 9, 9};
    // Index meanings differ from GetElement: here -1 takes one element and 0 takes the array. With
    // counts {1, -2, 3}, the later call at index 0 gives 1, -2, 3 as floats and leaves f[3] at 9.
    EXPECT_EQ(counts.GetValueAs(&r, kEdTypeFloat, -1, f, sizeof f), 4);  // the first element
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], 9.0f);
    EXPECT_EQ(counts.GetValueAs(&r, kEdTypeFloat, 0, f, sizeof f), 12);  // every element
    EXPECT_EQ(f[1], -2.0f);
    EXPECT_EQ(counts.GetValueAs(&r, kEdTypeFloat, 0, f, 8), 8);  // as many as fit
    EXPECT_EQ(counts.GetValueAs(&r, kEdTypeVec3, -1, f, sizeof f), 0);
    g_serialiseWarnings.clear();
    EXPECT_EQ(many.GetValueAs(&r, kEdTypeInt, -1, f, sizeof f), 0);  // 160 bytes: no scratch
    EXPECT_EQ(g_serialiseWarnings.size(), 1u);

    float position[3] = {};
    // A position read from a matrix comes from elements 12 to 14. As each element holds its own
    // index, the result is 12, 13, 14.
    EXPECT_EQ(matrix.GetByRole(&r, kEdRolePosition, kEdTypeVec3, position, 12), 1);
    EXPECT_EQ(position[2], 14.0f);
    float whole[16];
    EXPECT_EQ(matrix.GetByRole(&r, kEdRoleMesh, kEdTypeMtx, whole, 64), 0);
    EXPECT_EQ(matrix.GetByRole(&r, kEdRoleName, kEdTypeMtx, whole, 64), 0);
    const float moved[4] = {-1, -2, -3, 1};
    // A Vec4 position covers elements 12 to 15, so element 15 goes from 15 to 1 while 0 to 11 stay
    // as they were.
    EXPECT_EQ(matrix.SetByRole(&r, kEdRolePosition, kEdTypeVec4, moved, 16), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(r.matrix[i], float(i));
    EXPECT_EQ(r.matrix[12], -1.0f);
    EXPECT_EQ(r.matrix[15], 1.0f);
    const int32_t three[3] = {4, 5, 6};
    EXPECT_EQ(counts.SetByRole(&r, kEdRoleIdentifying, kEdTypeInt, three, 12), 1);
    EXPECT_EQ(r.counts[2], 6);
    EXPECT_EQ(counts.SetByRole(&r, kEdRoleName, kEdTypeInt, three, 12), 0);
}

TEST_F(EdRefTest, StringKinds) {
    MemoryManager charSys{"character system"};
    std::unique_ptr<uint8_t[]> region(new uint8_t[0x4000]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.get());
    uintptr_t end = cursor + 0x4000;
    // The manager is given 0x3000 of the 0x4000 bytes, then initialised, then published through
    // the global, all before a ref stores its first string.
    ASSERT_TRUE(charSys.CarveRegion(&cursor, &end, 0x3000));
    charSys.Init();
    g_charSysMemoryManager = &charSys;

    struct Rec {
        char* text;
        char node[16];
    };
    Rec r = {nullptr, "root"};
    CharSysEdStringRef text("String", "Text", offsetof(Rec, text), 250, 0);
    char out[256];
    // A null string reads as empty, and the 1 returned counts its terminator.
    EXPECT_EQ(text.GetValue(&r, kEdTypeString, out, sizeof out), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(text.SetValue(&r, kEdTypeString, "Hat", 4), 1);
    EXPECT_STREQ(r.text, "Hat");
    // Source and old value are the same block here, so the text must not be lost when the field is
    // replaced.
    EXPECT_EQ(text.SetValue(&r, kEdTypeString, r.text, 4), 1);  // its own text
    EXPECT_STREQ(r.text, "Hat");
    EXPECT_EQ(text.GetValue(&r, kEdTypeString, out, 3), 0);
    // The size 4 covers only "unte", with no terminator inside it, so the write is refused and
    // "Hat" stays.
    EXPECT_EQ(text.SetValue(&r, kEdTypeString, "unterminated", 4), 0);
    EXPECT_STREQ(r.text, "Hat");
    // A null source clears the field and also returns 0, so 0 does not prove the field is
    // unchanged.
    EXPECT_EQ(text.SetValue(&r, kEdTypeString, nullptr, 0), 0);
    EXPECT_EQ(r.text, nullptr);
    // Flagged as held by pointer, the field still holds the string's pointer.
    CharSysEdStringRef held("String", "Held", offsetof(Rec, text), 64, kEdRefPointer);
    EXPECT_EQ(held.SetValue(&r, kEdTypeString, "Cap", 4), 1);
    EXPECT_STREQ(r.text, "Cap");
    EXPECT_EQ(held.GetValue(&r, kEdTypeString, out, sizeof out), 4);
    EXPECT_STREQ(out, "Cap");
    EXPECT_EQ(held.SetValue(&r, kEdTypeString, nullptr, 0), 0);
    EXPECT_EQ(r.text, nullptr);

    CharSysResourceFileNameRef file("String", "File", offsetof(Rec, text), 250, 0);
    EXPECT_EQ(file.SetValue(&r, kEdTypeString, "chars\\hat.tex", 14), 1);
    EXPECT_STREQ(r.text, "chars\\hat.tex");
    const std::string tooLong(300, 'n');
    // 300 characters and a terminator exceed the limit of 250. Unlike the unterminated case above,
    // this failure leaves the field null.
    EXPECT_EQ(file.SetValue(&r, kEdTypeString, tooLong.c_str(), 301), 0);
    EXPECT_EQ(r.text, nullptr);

    SceneNodeEdStringRef node("String", "Name", offsetof(Rec, node), 16, 0);
    EXPECT_EQ(node.GetValue(&r, kEdTypeString, out, sizeof out), 5);
    EXPECT_STREQ(out, "root");
    EXPECT_EQ(node.SetValue(&r, kEdTypeString, "Hinge", 6), 1);
    EXPECT_STREQ(r.node, "Hinge");
    // The name needs 21 bytes and the inline array has 16; the write is refused whole, not
    // truncated.
    EXPECT_EQ(node.SetValue(&r, kEdTypeString, "a name too long here", 21), 0);
    EXPECT_STREQ(r.node, "Hinge");
    char* copy = node.CopyString("abc");
    EXPECT_STREQ(copy, "abc");
    // The caller owns the copy and hands it back through the same ref.
    node.FreeString(copy);
    EXPECT_EQ(node.CopyString(nullptr), nullptr);
}

TEST_F(EdRefTest, DescriptorsTravelThroughStreams) {
    EdClassInfo* placeable = Class("Placeable");
    Class("Other");
    EdClassInfo* holder = Class("Holder");
    EdRef* sub = Prop(holder, "Placeable", "Sub", 8, 0, 0x200);
    EdRef* plain = Prop(holder, "Short[]", "Values", 16, 5, 0x8);
    int32_t map[kEdClassCapacity];
    std::fill(map, map + kEdClassCapacity, -1);
    // The map is indexed by registry index and gives the index to write. Only Placeable has an
    // entry, yet the built-in Short type passes through unmapped.
    map[registry().IndexOfClass(placeable)] = 4;

    const std::string bytes = StreamOut([&](EdStream& s) {
        sub->StreamDescriptor(&s, map);
        plain->StreamDescriptor(&s, map);
    });
    EXPECT_EQ(bytes.substr(0, 4), Bytes(int32_t(4)));  // the mapped class index
    StreamIn in(bytes);
    // The allocator is set before reading because the descriptors load their names from the
    // stream.
    in.in.stringAllocator = &pool;
    EdRef readSub, readPlain;
    readSub.StreamDescriptor(&in.in, nullptr);
    readPlain.StreamDescriptor(&in.in, nullptr);
    EXPECT_EQ(readSub.typeIndex, 4);
    EXPECT_STREQ(readSub.name, "Sub");
    EXPECT_EQ(readSub.fieldOffset, 8);
    EXPECT_EQ(readSub.flags, sub->flags);
    EXPECT_EQ(readPlain.typeIndex, kEdTypeShort);
    EXPECT_EQ(readPlain.count, 5);
    EXPECT_EQ(readPlain.flags, plain->flags);
    EXPECT_EQ(in.Position(), int64_t(bytes.size()));

    // Version 0: no count.
    const std::string v0 = StreamOut([&](EdStream& s) { plain->StreamDescriptor(&s, map); }, 0);
    // The length 7 counts the terminator of "Values", and the explicit size keeps that zero byte
    // in the expected string.
    EXPECT_EQ(v0, Bytes(int32_t(kEdTypeShort)) + Bytes(int32_t(7)) + std::string("Values\0", 7) +
                      Bytes(int32_t(16)) + Bytes(plain->flags));

    // References come from the framework pool and go back to it.
    EdRef* gone = new EdRef("Int", "Gone", 0, 0, 0);
    // The address is kept before the ref is freed, so that the next ref can be shown to reuse the
    // same block.
    void* block = gone;
    EdRef_FreeInPool(gone);
    EdRef* again = new EdRef("Int", "Again", 0, 0, 0);
    EXPECT_EQ(static_cast<void*>(again), block);
    EdRef_FreeInPool(again);
}

}  // namespace
