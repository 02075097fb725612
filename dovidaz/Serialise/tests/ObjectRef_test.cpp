/*
 * Checks references to editor objects: their text form, the making of unused names, the search
 * from one object to another through the references it holds, and the lists of references and
 * keys. One fixture registers a class whose objects have names in a ListInterface; the other
 * describes plain structs by property offsets, which is how the search finds the references inside
 * them. References hold plain addresses, so the objects must stay in place while they are in use.
 */
#include "davade/qomath/qotypes.h"
#include "dovidaz/Serialise/EdObjectFile.h"
#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/Serialise/ObjectKeyList.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ObjectRefTest : RegistryTest {
    void SetUp() override {
        // The base fixture is set up first, because the class is registered in its registry.
        RegistryTest::SetUp();
        listed = registry().RegisterClass("Spline", &helper, 0, nullptr, nullptr);
        DeclareListed(listed);
    }
    ListInterface helper;
    EdClassInfo* listed = nullptr;
};

TEST_F(ObjectRefTest, FormatAndParseTheClassAndObjectName) {
    ListedThing* path = helper.Add("Path1");
    char out[64];
    ObjectRef{listed, path, nullptr}.Format(out, sizeof out);
    EXPECT_STREQ(out, "Spline.Path1");
    ObjectRef{nullptr, path, nullptr}.Format(out, 3);
    EXPECT_STREQ(out, "No");  // "None" cut to the size

    // A class without a name property.
    int plain = 0;
    EdClassInfo* bare = Class("Bare");
    ObjectRef{bare, &plain, nullptr}.Format(out, sizeof out);
    // An object whose class has no name property still gives a readable text.
    EXPECT_STREQ(out, "Bare.NoName");

    ObjectRef ref{};
    // The object name is matched without regard to case.
    ref.Parse("Spline.path1", nullptr);
    EXPECT_EQ(ref.classInfo, listed);
    EXPECT_EQ(ref.object, path);
    const std::string tooLong = "Spline." + std::string(130, 'x');
    // The texts fail in turn for having no class part, an unknown object, an unknown class and an
    // overlong name.
    const char* failing[] = {"Path1", "Spline.Path2", "Nothing.Path1", tooLong.c_str()};
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        // The reference starts out valid, so a failed Parse has to clear it and not just leave it
        // alone.
        ObjectRef r{listed, path, nullptr};
        r.Parse(text, nullptr);
        EXPECT_EQ(r.object, nullptr);
    }
}

TEST_F(ObjectRefTest, UniqueNamesRaiseTheTrailingCounter) {
    ListedThing* self = helper.Add("Self");
    for (const char* name : {"Box", "Box01", "Box009", "Lamp7", "Lamp8", "Lamp9", "Abcdefgh"})
        helper.Add(name);
    ObjectRef ref{listed, self, nullptr};
    EXPECT_TRUE(ref.IsNameFree("Self", nullptr));  // its own name
    EXPECT_FALSE(ref.IsNameFree("box", nullptr));

    struct Case {
        const char* text;
        int32_t size;
        const char* want;
    };
    // A free name is kept. "Box" tries 01, which is taken, and ends at 02. "Box009" keeps its
    // three digits and becomes 010, while "Lamp7" passes 8 and 9 and grows to 10. With a size of 8
    // only seven characters fit, so "Abcdefgh" is cut to five to make room for "01".
    const Case cases[] = {
        {"Free", 32, "Free"},    {"Box", 32, "Box02"},       {"Box009", 32, "Box010"},
        {"Lamp7", 32, "Lamp10"}, {"Abcdefgh", 8, "Abcde01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[32];
        ref.MakeUniqueName(c.text, out, c.size, nullptr);
        EXPECT_STREQ(out, c.want);
        EXPECT_LT(int32_t(std::strlen(out)), c.size);
    }
    // A reference without a class interface copies the text untested.
    char out[8];
    ObjectRef{Class("Bare"), self, nullptr}.MakeUniqueName("Box", out, sizeof out, nullptr);
    EXPECT_STREQ(out, "Box");
}

// Objects that refer to others: a reference, a pair of them, and one inside
// a class-typed part.
struct LinkInner {
    ObjectRef deep;
};
struct LinkThing {
    int32_t mark;
    ObjectRef target;
    ObjectRef pair[2];
    LinkInner inner;
};

struct ObjectRefLinkTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        EdClassInfo* inner = Class("LinkInner");
        // The reference lies one level down: the search has to enter the class-typed "Inner" part
        // to reach it.
        Prop(inner, "ClassObjectRef", "Deep", int32_t(offsetof(LinkInner, deep)));
        link = Class("Link");
        mark = Prop(link, "Int", "Mark", int32_t(offsetof(LinkThing, mark)));
        Prop(link, "ClassObjectRef", "Target", int32_t(offsetof(LinkThing, target)));
        Prop(link, "ClassObjectRef[]", "Pair", int32_t(offsetof(LinkThing, pair)), 2, kEdRefArray);
        Prop(link, "LinkInner", "Inner", int32_t(offsetof(LinkThing, inner)));
    }
    // Without a property the reference means the object as a whole, which is not equal to a
    // reference to one of its properties.
    ObjectRef To(LinkThing& thing, EdRef* property = nullptr) {
        return ObjectRef{link, &thing, property};
    }
    EdClassInfo* link = nullptr;
    EdRef* mark = nullptr;
};

TEST_F(ObjectRefLinkTest, RefersToFollowsReferencesAndEndsOnCycles) {
    LinkThing a = {}, b = {}, c = {}, d = {}, e = {}, f = {};
    a.target = To(b);
    b.pair[1] = To(c);  // the second element of an array
    c.inner.deep = To(a, mark);
    d.target = To(d);  // refers to itself only
    EXPECT_TRUE(To(a).RefersTo(To(b)));
    EXPECT_TRUE(To(a).RefersTo(To(c)));        // a -> b -> c
    EXPECT_TRUE(To(c).RefersTo(To(a, mark)));  // through the class-typed part
    EXPECT_FALSE(To(c).RefersTo(To(a)));       // another property of a
    // The cycle a -> b -> c -> a never reaches e: the search ends with false.
    EXPECT_FALSE(To(a).RefersTo(To(e)));
    EXPECT_FALSE(To(d).RefersTo(To(e)));
    EXPECT_TRUE(To(d).RefersTo(To(d)));
    EXPECT_FALSE(ObjectRef{}.RefersTo(To(a)));
    EXPECT_FALSE(To(a).RefersTo(ObjectRef{}));

    ObjectRefList list;
    // An object that refers to nothing comes first, so the list has to go on to its second entry
    // to find a match.
    ASSERT_TRUE(list.Add(link, &f));
    ASSERT_TRUE(list.Add(link, &a));
    EXPECT_TRUE(list.Contains(To(a), false));
    EXPECT_FALSE(list.Contains(To(a, mark), false));  // by object and property
    EXPECT_FALSE(list.Contains(To(c), false));
    EXPECT_TRUE(list.Contains(To(c), true));  // a refers to c
    EXPECT_FALSE(list.Contains(To(e), true));
}

TEST_F(ObjectRefLinkTest, AChainLongerThanTheVisitsEndsWithAWarning) {
    // The vector has its full size from the start, because growing it later would move the things
    // and leave the stored addresses dangling.
    std::vector<LinkThing> chain(600);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i].target = To(chain[i + 1]);
    EXPECT_TRUE(To(chain[0]).RefersTo(To(chain[400])));
    // The last thing can be reached, but only over 599 links. The search gives up before that, so
    // false can also mean that the limit was met, and the warning tells the two apart.
    EXPECT_FALSE(To(chain[0]).RefersTo(To(chain[599])));
    EXPECT_FALSE(g_serialiseWarnings.empty());
}

struct PlacedThing {
    QoVec position;
    float radius;
};

TEST_F(ObjectRefTest, ListsCentreAndBoundTheirObjects) {
    EdClassInfo* sized = Class("Sized");
    // The role marks which property is the position and which the radius; the lists depend on it.
    Prop(sized, "Vec3", "Position", int32_t(offsetof(PlacedThing, position)), 0, kEdRolePosition);
    Prop(sized, "Float", "Radius", int32_t(offsetof(PlacedThing, radius)), 0, kEdRoleRadius);
    EdClassInfo* point = Class("Point");
    Prop(point, "Vec3", "Position", int32_t(offsetof(PlacedThing, position)), 0, kEdRolePosition);
    PlacedThing things[3] = {{{0, 0, 0}, 2.0f}, {{4, 0, 0}, 0.5f}, {{2, 3, 0}, 9.0f}};
    int32_t unplaced = 0;

    ObjectRefList list;
    // The odd starting values show that an empty list still sets the centre and the radius to 0.
    QoVec centre = {7, 7, 7};
    float radius = -1.0f;
    EXPECT_EQ(list.Centre(&centre), 0);
    EXPECT_EQ(list.BoundSphere(&centre, &radius), 0);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(radius, 0.0f);

    list.Add(sized, &things[0]);
    list.Add(sized, &things[1]);
    list.Add(Class("Bare"), &unplaced);  // no position: left out
    list.Add(point, &things[2]);         // no radius: 1.0
    EXPECT_EQ(list.Centre(&centre), 3);
    // The mean of the three positions: (0 + 4 + 2) / 3 = 2 in x and 3 / 3 = 1 in y.
    EXPECT_FLOAT_EQ(centre.x, 2.0f);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    EXPECT_EQ(list.BoundSphere(&centre, &radius), 3);
    // Each object counts with its distance plus its radius. The first gives 2.24 + 2, the second
    // 2.24 + 0.5 and the third 2 + 1, because the 9 in its memory is not declared as a property of
    // "Point".
    EXPECT_FLOAT_EQ(radius, std::sqrt(5.0f) + 2.0f);  // the first object reaches furthest

    // Only the first 64 objects bound the sphere.
    ObjectRefList many;
    std::vector<PlacedThing> row(70);
    for (size_t i = 0; i < row.size(); ++i) {
        row[i] = PlacedThing{{float(i), 0, 0}, 0.0f};
        many.Add(sized, &row[i]);
    }
    EXPECT_EQ(many.Centre(&centre), 70);
    EXPECT_FLOAT_EQ(centre.x, 34.5f);
    // The sphere gets a centre of its own from the objects 0 to 63, 31.5, while Centre takes the
    // mean of all 70.
    EXPECT_EQ(many.BoundSphere(&centre, &radius), 64);
    EXPECT_FLOAT_EQ(centre.x, 31.5f);
    EXPECT_FLOAT_EQ(radius, 31.5f);
}

TEST_F(ObjectRefTest, KeyListsFindAndRemoveKeys) {
    ObjectKeyList lists[3];
    lists[0].Add(10, 1);
    lists[0].Add(20);
    lists[1].Add(10, 2);
    lists[2].Add(30, 3);
    lists[2].Add(10, 1);
    struct Case {
        uintptr_t key, key2;
        bool inFirst, inAny;
    };
    // A second key of 0 in the question matches whatever was stored with the first key, so {10, 0}
    // finds the entry (10, 1). Any other value has to match exactly, so 20, added without a second
    // key, is not found with 5.
    const Case cases[] = {
        {10, 0, true, true},   {10, 2, false, true}, {20, 0, true, true},
        {20, 5, false, false}, {30, 3, false, true}, {40, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key * 10 + c.key2);
        EXPECT_EQ(lists[0].Contains(c.key, c.key2), c.inFirst);
        EXPECT_EQ(ObjectKeyLists_Contains(lists, 3, c.key, c.key2), c.inAny);
    }
    // Removing looks at the first key only and goes through all three lists: (10, 1), (10, 2) and
    // (10, 1) go, and 20 and 30 remain.
    EXPECT_EQ(ObjectKeyLists_Remove(lists, 3, 10), 3);
    EXPECT_FALSE(ObjectKeyLists_Contains(lists, 3, 10));
    EXPECT_EQ(lists[0].GetCount() + lists[1].GetCount() + lists[2].GetCount(), 2);
    EXPECT_TRUE(lists[2].Contains(30, 3));
}

}  // namespace
