/*
 * Takes a class registry through its work: carving its tables out of one memory block, naming
 * layers, aliases and types, describing classes as lists of properties at byte offsets, and then
 * using those descriptions to find, copy, stream, filter, create and delete plain structs. The
 * fixture starts with no classes but with the built-in types, and g_serialiseWarnings gathers the
 * refusals, so a test that counts warnings clears it first. Classes holds the pair of descriptions
 * several tests share, with Thing nesting Inner so that lookups have somewhere to descend. Class
 * indices follow the order of registration, and several expectations lean on that.
 */
#include "dovidaz/Serialise/EdClassRegistry.h"

#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <bit>
#include <cstddef>
#include <vector>

namespace {

using EdClassRegistryTest = RegistryTest;

// The offsets registered for these members count from Inner itself, so a value is reached from the
// address of the embedded Inner, not from that of the thing around it.
struct Inner {
    int32_t flags;
    float radius;
};

// The members stand in the order their properties are registered, which is also the order their
// values are streamed in.
struct RegistryThing {
    int32_t attributes;
    char name[32];
    Inner base;
    float values[4];
    float position[3];
    int16_t shorts[3];
    int32_t noCopy;
};

// "Inner" {Flags, Radius (radius role)} and "Thing" with a "Base Data" of it.
struct Classes {
    // Inner goes in before Thing because the "Base Data" property names it as its type. In an
    // empty registry Inner gets index 0 and Thing index 1.
    Classes() {
        inner = RegistryTest::Class("Inner");
        RegistryTest::Prop(inner, "Int", "Flags", offsetof(Inner, flags));
        RegistryTest::Prop(inner, "Float", "Radius", offsetof(Inner, radius), 0, kEdRoleRadius);
        thing = RegistryTest::Class("Thing");
        RegistryTest::Prop(thing, "Int", "Attributes", offsetof(RegistryThing, attributes), 0,
                           kEdRoleIdentifier);
        // The number after the offset is the room of the value: 32 bytes for this string, and an
        // element count for the arrays below.
        RegistryTest::Prop(thing, "String", "Name", offsetof(RegistryThing, name), 32, kEdRoleName);
        baseData = RegistryTest::Prop(thing, "Inner", "Base Data", offsetof(RegistryThing, base));
        RegistryTest::Prop(thing, "Float[]", "Values", offsetof(RegistryThing, values), 4);
        RegistryTest::Prop(thing, "Vec3", "Position", offsetof(RegistryThing, position), 0,
                           kEdRolePosition);
        shorts = RegistryTest::Prop(thing, "Short[]", "Shorts", offsetof(RegistryThing, shorts), 3);
        // This property is streamed like the others but left out by CopyProperties, which the copy
        // test checks with the value 77.
        RegistryTest::Prop(thing, "Int", "NoCopy", offsetof(RegistryThing, noCopy), 0,
                           kEdRefNotCopiedB);
    }
    EdClassInfo* inner;
    EdClassInfo* thing;
    EdRef* baseData;
    EdRef* shorts;
};

// The block is filled with 0xEE and the cursor starts 3 bytes off alignment, so a table that was
// not aligned or not cleared would show up in the checks.
TEST_F(EdClassRegistryTest, InitCarvesAlignedClearedTablesAndRefusesASmallRegion) {
    std::vector<uint8_t> block(0x20000, 0xEE);
    const uintptr_t start = reinterpret_cast<uintptr_t>(block.data()) + 3;
    uintptr_t cursor = start;
    EdClassRegistry r;
    // Room for 8 classes, 4 types, 2 aliases, 16 spare entries and 0 layers. The end lies at byte
    // 0x1fff3 of the block, still inside its 0x20000 bytes.
    ASSERT_TRUE(r.Init(&cursor, start + 0x1fff0, 8, 4, 2, 16, 0));
    const void* tables[] = {r.layers,           r.types,  r.classes, r.levelEditorClasses,
                            r.animationClasses, r.aliases};
    for (const void* t : tables)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 16, 0u);
    EXPECT_EQ(r.initialised, 1);
    EXPECT_EQ(r.layerCapacity, 1);  // below 1 becomes 1
    EXPECT_EQ(r.layerCount, 1);
    EXPECT_STREQ(r.layers[0].suffix, "");
    // Slot 7 is the last of the 8 classes, so clearing has to reach the end of the table and leave
    // its lists usable.
    EXPECT_EQ(r.classes[7].name, nullptr);
    EXPECT_EQ(r.classes[7].properties.GetCount(), 0);
    // The alias table is carved last, so the cursor ends right behind its 2 entries and the caller
    // can carve on from there.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(r.aliases + 2));
    EXPECT_EQ(r.AddLayer("ai"), -1);  // only layer 0 fits

    EdClassRegistry small;
    uintptr_t tight = start;
    // With 64 bytes the tables do not fit. A failed Init gives back the cursor unmoved and leaves
    // the registry marked as not initialised, so the caller may still use the region.
    EXPECT_FALSE(small.Init(&tight, start + 64, 8, 4, 2, 16, 4));
    EXPECT_EQ(tight, start);
    EXPECT_EQ(small.initialised, 0);
    EXPECT_FALSE(g_serialiseWarnings.empty());
}

// AddLayer puts an underscore before the name it is given, even if the name has one: "ai" is
// stored as "_ai" and "_ptl" as "__ptl". The Find calls expect that stored form, which is why
// "_Ai" finds layer 1 and plain "ai" finds nothing.
TEST_F(EdClassRegistryTest, LayersAreSuffixesFoundWithoutCase) {
    EdClassRegistry& r = registry();
    // No name means the unnamed layer 0, and nothing is added.
    EXPECT_EQ(r.AddLayer(nullptr), 0);
    EXPECT_EQ(r.layerCount, 1);
    EXPECT_EQ(r.AddLayer("ai"), 1);  // the first named layer
    EXPECT_EQ(r.AddLayer("AI"), 1);
    EXPECT_EQ(r.AddLayer("_ptl"), 2);
    EXPECT_STREQ(r.FindLayer("__PTL"), "__ptl");
    EXPECT_EQ(r.FindLayerIndex("_Ai"), 1);
    EXPECT_EQ(r.FindLayerIndex("ai"), -1);
    const std::string longName(60, 'x');
    const int32_t longLayer = r.AddLayer(longName.c_str());
    // A suffix keeps 31 characters. The second call with the same 60 characters must still find
    // the shortened entry, or it would add a duplicate.
    EXPECT_EQ(std::strlen(r.GetLayerSuffix(longLayer)), 31u);
    EXPECT_EQ(r.AddLayer(longName.c_str()), longLayer);
    for (int i = r.layerCount; i < kEdLayerCapacity; ++i)
        r.AddLayer(("layer" + std::to_string(i)).c_str());
    // The refusals counted below must not be mixed with warnings from earlier steps.
    g_serialiseWarnings.clear();
    EXPECT_EQ(r.AddLayer("seventeenth"), -1);
    EXPECT_EQ(r.layerCount, kEdLayerCapacity);
    EXPECT_EQ(g_serialiseWarnings.size(), 1u);
}

// Names need not be unique: a second class of the same name gets its own slot, but a search by
// name stops at the first one.
TEST_F(EdClassRegistryTest, LookupsAndAliasesAndFullTables) {
    EdClassRegistry& r = registry();
    Class("SceneObject");
    EdClassInfo* second = Class("SceneObject");
    EXPECT_EQ(r.FindClass("sceneobject"), &r.classes[0]);  // the first of two
    EXPECT_EQ(r.IndexOfClass(second), 1);
    EXPECT_EQ(r.IndexOfClass(nullptr), -1);
    // Two classes are registered, so index 2 is past the end and gives null although the table has
    // capacity there.
    EXPECT_EQ(r.ClassAt(2), nullptr);

    EXPECT_EQ(r.AddAlias("OldObject", "SceneObject"), 1);
    // FindClass does not look at aliases. The caller passes the name through ResolveAlias first,
    // which hands back the name itself when no alias matches, so the two calls can be chained for
    // names of either kind.
    EXPECT_EQ(r.FindClass("OldObject"), nullptr);
    EXPECT_EQ(r.FindClass(r.ResolveAlias("oldobject")), &r.classes[0]);
    EXPECT_STREQ(r.ResolveAlias("Unknown"), "Unknown");

    EXPECT_EQ(r.FindTypeIndex("vec3"), kEdTypeVec3);
    // "VuVec" is known as an alias among the built-in names, not as a type, and resolves to the
    // type at kEdTypeVec4.
    EXPECT_EQ(r.FindTypeIndex("VuVec"), -1);
    EXPECT_EQ(r.FindTypeIndex(r.ResolveAlias("VuVec")), kEdTypeVec4);
    EXPECT_EQ(r.FindType("mtx"), &r.types[kEdTypeMtx]);

    g_serialiseWarnings.clear();
    // The same pair is added again and again: aliases are not checked for duplicates, and each one
    // takes a slot.
    for (int i = r.aliasCount; i < kEdAliasCapacity; ++i)
        EXPECT_EQ(r.AddAlias("a", "b"), 1);
    EXPECT_EQ(r.AddAlias("eleventh", "b"), -1);
    // A type is added at an index the caller chooses, so both ends of the range are checked, and a
    // refused index leaves typeCount alone.
    EXPECT_EQ(r.AddType(kEdTypeCapacity, "Beyond", 4, nullptr, nullptr), -1);
    EXPECT_EQ(r.AddType(-1, "Before", 4, nullptr, nullptr), -1);
    EXPECT_EQ(r.typeCount, kEdTypeBuiltInCount);
    while (r.classCount < kEdClassCapacity)
        Class("Filler");
    EXPECT_EQ(Class("OneTooMany"), nullptr);
    // One warning for each refusal: the extra alias, the two type indices and the extra class.
    EXPECT_EQ(g_serialiseWarnings.size(), 4u);
}

// Each row gives the flags passed in and the flags stored. 0x8000000 becomes 0x28000000, as
// 0x20000000 is added, and the class joins the level editor list. 0x20020 is an animation class
// and does not get that bit. A class without an interface gains 0x40000000 too, so 0 becomes
// 0x60000000.
TEST_F(EdClassRegistryTest, RegisterClassFlagRules) {
    EdClassRegistry& r = registry();
    ListInterface helper;
    const struct {
        uint32_t flags;
        bool withInterface;
        uint32_t stored;
        bool levelEditor, animation;
    } cases[] = {
        {0x20020, true, 0x20020, false, true},
        {0x8000000, true, 0x28000000, true, false},
        {0x280a0021, true, 0x280a0021, true, true},  // an animation class asking for both
        {0, false, 0x60000000, true, false},
    };
    for (const auto& c : cases) {
        // The rows add up in one registry, so each is judged by how far it moves the two counts.
        const int32_t le = r.levelEditorClassCount;
        const int32_t anim = r.animationClassCount;
        EdClassInfo* info = r.RegisterClass("C", c.withInterface ? &helper : nullptr, c.flags, "ai",
                                            "Level Editor");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->flags, c.stored) << std::hex << c.flags;
        EXPECT_EQ(r.levelEditorClassCount - le, c.levelEditor ? 1 : 0);
        EXPECT_EQ(r.animationClassCount - anim, c.animation ? 1 : 0);
        // The first row creates the layer "ai" and the later rows find it again, so the index
        // stays 1.
        EXPECT_EQ(info->layerIndex, 1);
        EXPECT_EQ(info->registry, &r);
        // Registering also points the interface back at its class. The helper is shared between
        // rows and so follows the latest one.
        if (c.withInterface) {
            EXPECT_EQ(helper.classInfo, info);
        }
    }
    // Both lists keep registration order. Rows two, three and four are level editor classes, so
    // the first entry is classes[1]; rows one and three are animation classes, so the second entry
    // is classes[2].
    EXPECT_EQ(r.levelEditorClasses[0], &r.classes[1]);
    EXPECT_EQ(r.animationClasses[1], &r.classes[2]);
}

// The second argument of FindRef chooses between the class's own properties (0) and a search that
// goes down into class-typed ones (1).
TEST_F(EdClassRegistryTest, PropertiesByNamePathAndClass) {
    Classes c;
    EdRef* flags = c.inner->FindRef("Flags", 0);
    const char path[] = "Base Data.Flags";
    EXPECT_EQ(c.thing->FindRefByPath(path), flags);
    // The path is cut at its dots during the lookup, and the caller's text must come out
    // unchanged.
    EXPECT_STREQ(path, "Base Data.Flags");
    EXPECT_EQ(c.thing->FindRefByPath("base data"), c.baseData);
    // A string has no class to descend into, so the search ends at "Name" and the rest of the path
    // is ignored.
    EXPECT_EQ(c.thing->FindRefByPath("Name.Anything"), c.thing->FindRef("Name", 0));
    EXPECT_EQ(c.thing->FindRefByPath("Base Data.Nothing"), nullptr);
    EXPECT_EQ(c.thing->FindRefByPath("Nothing"), nullptr);
    EXPECT_EQ(c.thing->FindRef("Flags", 0), nullptr);
    EXPECT_EQ(c.thing->FindRef("Flags", 1), flags);
    EXPECT_EQ(c.thing->FindRef("Base Data", 0), c.baseData);
    EXPECT_EQ(c.thing->FindRef("Base Data", 1), nullptr);  // searched into instead
    EXPECT_EQ(c.thing->FindClassRef(c.inner, 0), c.baseData);
    EXPECT_EQ(c.baseData->ReferencedClass(), c.inner);

    char out[64];
    ASSERT_EQ(c.thing->GetRefPath(flags, out, sizeof out), 1);
    EXPECT_STREQ(out, "Base Data.Flags");
    // The path is cut to the buffer, 7 characters and the terminator, and the call still reports
    // 1. The 0 is kept for a property the class does not reach.
    EXPECT_EQ(c.thing->GetRefPath(flags, out, 8), 1);
    EXPECT_STREQ(out, "Base Da");
    EXPECT_EQ(c.inner->GetRefPath(c.shorts, out, sizeof out), 0);
}

TEST_F(EdClassRegistryTest, RolesReachIntoSubObjects) {
    Classes c;
    // Thing has no radius property of its own. The role comes up from Inner when "Base Data" is
    // added, so the mask can tell at once whether a deep search is worth making.
    EXPECT_EQ(c.thing->roleMask, kEdRoleIdentifier | kEdRoleName | kEdRolePosition | kEdRoleRadius);
    EXPECT_EQ(c.thing->FindRefWithFlags(kEdRoleRadius, 1), c.inner->FindRef("Radius", 0));
    EXPECT_EQ(c.thing->FindRefWithFlags(kEdRoleRadius, 0), nullptr);
    EXPECT_EQ(c.thing->FindRefWithFlags(kEdRoleMesh, 1), nullptr);

    RegistryThing t = {};
    t.base.radius = 2.5f;
    std::strcpy(t.name, "Crate");
    t.position[0] = 1.0f;
    EdRefHit hit;
    // The hit carries the object that directly holds the property. Radius has an offset within
    // Inner, so that object is t.base; using the offset on t itself would reach the wrong bytes.
    ASSERT_EQ(c.thing->FindRefByFlags(&hit, &t, kEdRoleRadius, 1), 1);
    EXPECT_EQ(hit.object, &t.base);
    float radius = 0.0f;
    EXPECT_EQ(c.thing->GetPropertyByRole(&t, kEdRoleRadius, kEdTypeFloat, &radius, 4), 1);
    EXPECT_EQ(radius, 2.5f);
    // Only the position role converts; others read the stored bytes.
    int32_t asInt = 0;
    EXPECT_EQ(c.thing->GetPropertyByRole(&t, kEdRoleRadius, kEdTypeInt, &asInt, 4), 1);
    EXPECT_EQ(asInt, std::bit_cast<int32_t>(2.5f));
    float m[16] = {};
    // A position asked for as a matrix comes back with the position in elements 12 to 14 and 1 in
    // element 15.
    EXPECT_EQ(c.thing->GetPropertyByRole(&t, kEdRolePosition, kEdTypeMtx, m, 64), 1);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
    const float moved[3] = {4, 5, 6};
    EXPECT_EQ(c.thing->SetPropertyByRole(&t, kEdRolePosition, kEdTypeVec3, moved, 12), 1);
    EXPECT_EQ(t.position[2], 6.0f);
    EXPECT_EQ(c.thing->GetPropertyByRole(&t, kEdRoleMesh, kEdTypeInt, &asInt, 4), 0);

    EXPECT_EQ(c.thing->SetAttributes(&t, 0x10, 1), 1);
    EXPECT_EQ(c.thing->TestAttributes(&t, 0x10), 1);
    // Inner has no property with the identifier role, so there are no attributes to test and the
    // answer is 0.
    EXPECT_EQ(c.inner->TestAttributes(&t.base, 0x10), 0);

    char name[32];
    // The accessor is tied to Position, which does not have the name role, so the request is
    // answered through the class and object instead.
    EdRoleAccessor accessor{c.thing, &t, c.thing->FindRef("Position", 0)};
    EXPECT_EQ(accessor.Get(kEdRoleName, kEdTypeString, name, sizeof name), 1);  // falls back
    EXPECT_STREQ(name, "Crate");
}

// The nested Inner is copied value by value through its own description, while a value that is too
// large is skipped with a warning and the target keeps what it had.
TEST_F(EdClassRegistryTest, CopyPropertiesLeavesOutFlaggedAndOversizedValues) {
    Classes c;
    struct Big {
        char text[300];
    };
    EdClassInfo* big = Class("Big");
    Prop(big, "String", "Text", 0, 300);
    RegistryThing from = {};
    from.attributes = 5;
    std::strcpy(from.name, "From");
    from.base = {3, 1.5f};
    from.values[3] = 9.0f;
    from.noCopy = 77;
    RegistryThing to = {};
    c.thing->CopyProperties(&to, &from);
    EXPECT_EQ(to.attributes, 5);
    EXPECT_STREQ(to.name, "From");
    EXPECT_EQ(to.base.flags, 3);
    EXPECT_EQ(to.base.radius, 1.5f);
    EXPECT_EQ(to.values[3], 9.0f);
    EXPECT_EQ(to.noCopy, 0);

    Big a{}, b{};
    std::strcpy(a.text, "long");
    g_serialiseWarnings.clear();
    big->CopyProperties(&b, &a);
    EXPECT_STREQ(b.text, "");
    EXPECT_EQ(g_serialiseWarnings.size(), 1u);

    // An array counts as one element here: 4 bytes for Values and 2 for Shorts. The sum is 66,
    // less than the size of the struct.
    EXPECT_EQ(c.thing->GetFlatSize(), 4 + 32 + (4 + 4) + 4 + 12 + 2 + 4);
}

TEST_F(EdClassRegistryTest, StreamPropertiesRoundTripsAndArrayCountsFollowTheVersion) {
    Classes c;
    RegistryThing t = {};
    t.attributes = 0x11;
    std::strcpy(t.name, "Box");
    t.base = {6, 0.25f};
    for (int i = 0; i < 4; ++i)
        t.values[i] = float(i) + 0.5f;
    t.position[1] = 8.0f;
    t.shorts[0] = -3;
    t.shorts[2] = 9;
    const std::string v18 =
        StreamOut([&](EdStream& s) { c.thing->StreamProperties(&s, &t, nullptr, 0, 1); });
    RegistryThing back = {};
    StreamIn in(v18);
    EXPECT_EQ(c.thing->StreamProperties(&in.in, &back, nullptr, 0, 1), 1);
    // The byte comparison also covers noCopy, which is zero on both sides.
    EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);
    EXPECT_EQ(in.Position(), int64_t(v18.size()));

    // Version 15: one element of each array and no count; version 16 wraps
    // the values in an "Object" chunk when chunked.
    const std::string v15 =
        StreamOut([&](EdStream& s) { c.thing->StreamProperties(&s, &t, nullptr, 0, 0); }, 15);
    // Two counts of 2 bytes, three floats and two shorts fall away, 20 bytes in all. The match
    // also shows that version 18 adds no chunk around the values, though it was asked for one.
    EXPECT_EQ(v15.size(), v18.size() - 2 * 2 - 3 * 4 - 2 * 2);
    const std::string v16 =
        StreamOut([&](EdStream& s) { c.thing->StreamProperties(&s, &t, nullptr, 0, 1); }, 16);
    // The chunk name follows 8 bytes of header and is compared together with its terminator.
    EXPECT_EQ(v16.substr(8, 7), std::string("Object\0", 7));

    // A stored count above the object's is read through and the rest dropped;
    // a negative one reads as no element.
    EdClassInfo* only = Class("OnlyShorts");
    Prop(only, "Short[]", "Shorts", 0, 3);
    Prop(only, "Int", "After", 8);
    // The property covers three of the four shorts. The 42 behind them stands guard against a
    // write past the array, and After lies at offset 8, just behind it.
    struct {
        int16_t s[4];
        int32_t after;
    } target = {{0, 0, 0, 42}, 0};
    // Count 5, then 1 to 5, then 77. The first three land in the array, 4 and 5 are read and
    // dropped, and After gets 77 only if exactly those two were passed over.
    const std::string stored = Bytes(int16_t(5)) + Bytes(int16_t(1)) + Bytes(int16_t(2)) +
                               Bytes(int16_t(3)) + Bytes(int16_t(4)) + Bytes(int16_t(5)) +
                               Bytes(int32_t(77));
    StreamIn extra(stored);
    only->StreamProperties(&extra.in, &target, nullptr, 0, 0);
    EXPECT_EQ(target.s[2], 3);
    EXPECT_EQ(target.s[3], 42);
    EXPECT_EQ(target.after, 77);
    StreamIn negative(Bytes(int16_t(-2)) + Bytes(int32_t(5)));
    only->StreamProperties(&negative.in, &target, nullptr, 0, 0);
    EXPECT_EQ(target.after, 5);
}

TEST_F(EdClassRegistryTest, CollectedClassesAndFilters) {
    Classes c;
    ListInterface children;
    EdClassInfo* child = Class("Child", &children);
    // The value is laid over the name buffer of ListedThing, so that a class object value can be
    // copied into a listed object further down.
    Prop(child, "ClassObject", "Value", offsetof(ListedThing, name));
    EdClassInfo* params = Class("Params");
    EdClassInfo* grand = Class("Grand");
    ListInterface owners;
    EdClassInfo* owner = Class("Owner", &owners);
    owner->paramsClass = params;
    // AddObject links both ways: the owner gets a named component, and the child learns its owner
    // and the name it has there.
    owner->AddObject(child, "Children");
    EXPECT_EQ(child->ownerClass, owner);
    EXPECT_STREQ(child->nameInOwner, "Children");
    EXPECT_EQ(owner->FindComponentByName("children")->componentClass, child);
    EXPECT_EQ(owner->FindComponentByClass(child)->name, std::string("Children"));
    EXPECT_EQ(children.GetOwnerClass(nullptr), owner);

    int32_t table[8];
    int32_t n = 0;
    owner->CollectClasses(table, &n, 8);
    // The class comes first, then its parameter class, then its components. Grand is linked to
    // none of them and stays out.
    EXPECT_EQ((std::vector<int32_t>(table, table + n)),
              (std::vector<int32_t>{registry().IndexOfClass(owner), registry().IndexOfClass(params),
                                    registry().IndexOfClass(child)}));
    n = 0;
    c.thing->CollectClasses(table, &n, 1);
    EXPECT_EQ(n, 1);  // full: nothing more

    // Object trees: the class of a "ClassObject" value and the component
    // objects under the object.
    struct Holder {
        EdClassObjectValue value;
    };
    EdClassInfo* holderClass = Class("Holder");
    holderClass->AddObject(child, "Children");
    Prop(holderClass, "ClassObject", "Value", 0);
    ListedThing inner{};
    // This value has class Grand, and the address of h serves below as the parent of a listed
    // child.
    Holder h{{grand, &inner, 0}};
    // The component object under h holds a value of class "Params".
    const EdClassObjectValue kidValue{params, &inner, 0};
    std::memcpy(children.Add("", &h)->name, &kidValue, sizeof kidValue);
    // This child is not under h, so the walk from h must not reach it.
    children.Add("elsewhere");
    n = 0;
    holderClass->CollectObjectClasses(&h, table, &n, 8);
    EXPECT_EQ(
        (std::vector<int32_t>(table, table + n)),
        (std::vector<int32_t>{registry().IndexOfClass(grand), registry().IndexOfClass(params)}));

    const int32_t ai = registry().AddLayer("ai");
    c.thing->categoryPath = "Level Editor.AI";
    c.thing->layerIndex = ai;
    // The fields are layer, category and class, where -1 and null match everything. The category
    // "level editor" takes in the deeper path "Level Editor.AI" regardless of case, while "Level
    // Editor.P" leaves the path at its last part.
    const struct {
        EdClassFilter filter;
        bool matches;
    } filters[] = {
        {{-1, nullptr, nullptr}, true},           {{ai, nullptr, nullptr}, true},
        {{0, nullptr, nullptr}, false},           {{-1, "level editor", nullptr}, true},
        {{-1, "Level Editor.P", nullptr}, false}, {{-1, nullptr, c.thing}, true},
        {{-1, nullptr, c.inner}, false},
    };
    for (const auto& f : filters)
        EXPECT_EQ(EdClassRegistry::ClassMatchesFilter(&f.filter, c.thing), f.matches);
    EdClassFilter prefix{-1, "Level", nullptr};
    EXPECT_FALSE(EdClassRegistry::ClassMatchesFilter(&prefix, c.inner));  // no category
    // The hidden flag outweighs even the first filter, which asks for nothing.
    c.thing->flags |= kEdClassHidden;
    EXPECT_FALSE(EdClassRegistry::ClassMatchesFilter(&filters[0].filter, c.thing));

    // The map has one entry for each class index, and -1 marks a class that is absent from the
    // stream, which takes properties of that class out too. Without a map that check is dropped,
    // but the property's own flag still counts.
    int32_t map[kEdClassCapacity];
    std::fill(map, map + kEdClassCapacity, 0);
    EXPECT_TRUE(registry().IsRefStreamed(c.baseData, map));
    map[registry().IndexOfClass(c.inner)] = -1;
    EXPECT_FALSE(registry().IsRefStreamed(c.baseData, map));
    EXPECT_TRUE(registry().IsRefStreamed(c.baseData, nullptr));
    c.shorts->flags |= kEdRefNotStreamed;
    EXPECT_FALSE(registry().IsRefStreamed(c.shorts, nullptr));
}

TEST_F(EdClassRegistryTest, ClassesNestedTooDeeplyAreNotFollowed) {
    // A class description from a file may name itself.
    EdClassInfo* loop = Class("Loop");
    Prop(loop, "Int", "Value", 0);
    // The property starts as an Int and is then turned into one of class Loop by setting its type
    // index and flag by hand.
    EdRef* self = new EdRef("Int", "Self", 0, 0, 0);
    self->typeIndex = registry().IndexOfClass(loop);
    self->flags |= kEdRefClassTyped;
    loop->AddRef(self);
    EXPECT_EQ(loop->FindRef("Missing", 1), nullptr);
    EXPECT_GT(loop->GetFlatSize(), 0);
    int32_t value = 4;
    const std::string written =
        StreamOut([&](EdStream& s) { loop->StreamProperties(&s, &value, nullptr, 0, 0); });
    // Each level writes the same 4-byte Value and goes down once more, until the depth limit ends
    // it with a warning.
    EXPECT_EQ(written.size(), size_t(4 * kEdClassMaxDepth));
    EXPECT_FALSE(g_serialiseWarnings.empty());
}

class EventFramework : public GameFramework {};

// The event is copied because the pointer belongs to the sender. The deletion mark is noted for
// each event as well, so ids and deleting run side by side.
struct EventRecorder : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        ids.push_back(eventId);
        if (eventId == kFrameworkEventObjectCreated)
            created = *static_cast<ObjectCreatedEvent*>(data);
        deleting.push_back(g_levelEditor.deletingObject);
        return 1;
    }
    std::vector<int32_t> ids;
    std::vector<uint8_t> deleting;
    ObjectCreatedEvent created = {};
};

TEST_F(EdClassRegistryTest, CreateAndDeleteObjectsAnnounceThem) {
    EventFramework framework;
    EventRecorder recorder;
    framework.AddEventListener(&recorder);
    ListInterface helper;
    EdClassInfo* c =
        registry().RegisterClass("Listed", &helper, kEdClassUserValue, nullptr, nullptr);
    DeclareListed(c);
    // Adding 100 makes a generated value easy to recognise: the flags 0x8 give 108. A value passed
    // by the caller, such as the 5 below, is kept instead.
    registry().userValueGenerator = [](uint32_t flags, ObjectCreateArgs*) {
        return int32_t(flags) + 100;
    };
    ObjectCreateArgs args{0, 3};
    int parentWord = 0;
    auto* made = static_cast<ListedThing*>(
        registry().CreateObject(&helper, nullptr, 4, 0, 0x8, &parentWord, &args));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->attributes, int32_t(kEdAttributeFromScene));
    EXPECT_EQ(made->userData, 108);
    ASSERT_EQ(recorder.ids, (std::vector<int32_t>{kFrameworkEventObjectCreated}));
    EXPECT_EQ(recorder.created.object, made);
    EXPECT_EQ(recorder.created.classInfo, c);
    EXPECT_EQ(recorder.created.parent, &parentWord);
    EXPECT_EQ(recorder.created.kind, 4);
    EXPECT_EQ(recorder.created.userValue, 108);
    EXPECT_EQ(recorder.created.args, &args);

    auto* quiet = static_cast<ListedThing*>(
        registry().CreateObject(&helper, nullptr, 0, 5, kEdCreateNoAnnounce, nullptr, nullptr));
    EXPECT_EQ(quiet->userData, 5);
    EXPECT_EQ(quiet->attributes, 0);
    EXPECT_EQ(recorder.ids.size(), 1u);

    EXPECT_EQ(registry().DeleteObject(&helper, made, &args, 0, 0, nullptr), 7);
    EXPECT_EQ(recorder.ids.back(), kFrameworkEventObjectDeleted);
    EXPECT_EQ(recorder.deleting.back(), 0);  // announced before the deletion
    // The mark is set while the interface deletes, after the event has gone out, and then returns
    // to its earlier value.
    EXPECT_EQ(helper.deletingSeen, 1);
    EXPECT_EQ(g_levelEditor.deletingObject, 0);
    g_levelEditor.deletingObject = 1;  // inside another deletion: its mark stays
    EXPECT_EQ(registry().DeleteObject(&helper, quiet, nullptr, 0, kEdCreateNoAnnounce, nullptr), 7);
    EXPECT_EQ(g_levelEditor.deletingObject, 1);
    g_levelEditor.deletingObject = 0;
    // A null object ends the call before the event, so the count stays at one creation and one
    // deletion.
    EXPECT_EQ(registry().DeleteObject(&helper, nullptr, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(recorder.ids.size(), 2u);
    EXPECT_EQ(helper.things.size(), 0u);

    // From a parameter block: kind 4, the user value from the generator.
    int params = 0;
    auto* fromParams = static_cast<ListedThing*>(
        registry().CreateObjectWithParams(&helper, &params, 0x10, &parentWord, &args));
    ASSERT_NE(fromParams, nullptr);
    // The flags 0x10 are 16, and the generator makes 116 of them.
    EXPECT_EQ(fromParams->userData, 116);
    EXPECT_EQ(recorder.created.kind, 4);
    EXPECT_EQ(recorder.created.object, fromParams);
    EXPECT_EQ(recorder.created.parent, &parentWord);
    EXPECT_EQ(registry().CreateObjectWithParams(nullptr, &params, 0, nullptr, nullptr), nullptr);
    registry().DeleteObject(&helper, fromParams, &args, 0, kEdCreateNoAnnounce, nullptr);
    // The recorder is destroyed before the framework, which must not be left holding its address.
    framework.RemoveEventListener(&recorder);
}

// stack[depth] is the open group and stack[0] the root, so a view that has just been added already
// has one group open at depth 1.
TEST_F(EdClassRegistryTest, ViewsOpenGroupsUpToSixteenDeep) {
    EdClassInfo* c = Class("Viewed");
    EdRef* ref = Prop(c, "Int", "Value", 0);
    EdClassView* view = c->AddView("NORMAL");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(c->FindView("normal"), view);
    EXPECT_EQ(c->FindView("Other"), nullptr);
    EXPECT_STREQ(view->stack[0]->name, "View");
    EXPECT_EQ(view->depth, 1);
    for (int i = 0; i < 15; ++i)
        view->PushGroup("Group");
    EXPECT_EQ(view->depth, 16);
    EdViewGroup* innermost = view->CurrentGroup();
    // At depth 16 a further group is still linked into the innermost one but is not opened, so
    // what follows goes beside it and the next PopGroup closes the innermost group itself.
    EdViewGroup* extra = view->PushGroup("Extra");
    EXPECT_EQ(view->depth, 16);
    EXPECT_EQ(innermost->items.Tail()->group, extra);
    view->AddRef(ref);
    EXPECT_EQ(innermost->items.Tail()->property, ref);
    view->PopGroup();
    EXPECT_EQ(view->depth, 15);
    view->AddRef(ref);  // closing went back to the enclosing group
    EXPECT_EQ(view->stack[15]->items.Tail()->property, ref);
    EXPECT_EQ(view->stack[15]->items.Tail()->Prev()->group, innermost);
    // Fifteen of these calls empty the stack. The other five find depth 0 and leave the root in
    // place.
    for (int i = 0; i < 20; ++i)
        view->PopGroup();
    EXPECT_EQ(view->depth, 0);
    EXPECT_EQ(view->CurrentGroup(), &view->root);
}

}  // namespace
