/*
 * Tests the serialiser interface, the objects and lists that use it, the property list and the
 * localisation filter. An object declares its fields by calling a named operation for each, and
 * the serialiser passed in decides what happens: the plain one leaves them alone, the recording
 * one logs the calls, and a property list copies the values. A property list makes two passes over
 * the same declaration code, first collecting values in records and then, once its mode is
 * changed, writing them back.
 */
#include "dovidaz/Serialise/ISerialiser.h"

#include "davade/qocore/qostrhash.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Serialise/LocalisationFilter.h"
#include "dovidaz/Serialise/ParseNode.h"
#include "dovidaz/Serialise/SerialisePropertyList.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/LocalisationNames.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using SerialiserTest = SerialiseTest;

// Implements only the two pure operations.
struct PlainSerialiser : ISerialiser {
    bool IsWriting() override { return false; }
    bool IsReading() override { return true; }
};

// Records what reaches the operations it implements.
struct RecordingSerialiser : PlainSerialiser {
    // Calls in order of arrival. A forwarded call shows the operation it ended in, followed by the
    // field name the caller gave.
    std::vector<std::string> calls;
    void Add(std::string call) { calls.push_back(std::move(call)); }

    void SerialiseFixedString(const char* n, FixedString*) override { Add("FixedString " + S(n)); }
    void SerialisePointF(const char* n, PointF*) override { Add("PointF " + S(n)); }
    void SerialiseListValArray(const char* n, int32_t*, const uint32_t*, int32_t c) override {
        Add("ListValArray " + S(n) + " " + std::to_string(c));
    }
    void SerialiseListVal(const char* n, int32_t*, const void*) override { Add("ListVal " + S(n)); }
    void SerialisePlaceable(const char* n, int32_t*, const uint32_t*, int32_t) override {
        Add("Placeable " + S(n));
    }
    void SetGroup(const char* n, int32_t depth) override {
        Add("Group " + S(n) + " " + std::to_string(depth));
    }
    void SerialiseDynamicString(const char* n, DynamicString* v) override {
        Add("DynamicString " + S(n) + " " + S(v->CStr()));
    }
    void SerialiseInt(const char* n, int32_t*) override { Add("Int " + S(n)); }
    void SerialiseFlagVal(const char* n, uint32_t*, const char* const* names,
                          uint32_t mask) override {
        // Reads the first name of the table, so callers must pass one with at least one entry.
        Add("FlagVal " + S(n) + " " + S(names[0]) + " " + std::to_string(mask));
    }
    // A std::string must not be built from a null pointer, so null gets a text of its own.
    static std::string S(const char* text) { return text ? text : "(null)"; }
};

// Every field kind, with values to compare.
struct Fields {
    // The scalar start values are non-zero, so an operation that cleared a field would be noticed.
    int32_t i = 7, e = 1, list = 3;
    float f = 2.0f;
    uint8_t b = 5;
    uint32_t colour = 0x1234, bits = 3;
    VuVec v = {};
    VuMtx m = {};
    QoVec q = {1, 2, 3};
    float four[4] = {1, 2, 3, 4};
    PointF p = {5, 6};
    InlineFixedString<16> fixed{"keep"};
    DynamicString dynamic{"keep"};

    Fields() {
        v.Set(1, 2, 3, 4);
        // Gives each element its own value, from 0 in m[0][0] to 15 in m[3][3], so a swapped or
        // shifted element shows.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.m[r][c] = float(r * 4 + c);
    }
    // Vectors and matrices are compared byte by byte, all lanes included. Strings are compared by
    // their text, since equal text need not mean equal bytes.
    bool operator==(const Fields& o) const {
        return i == o.i && e == o.e && list == o.list && f == o.f && b == o.b &&
               colour == o.colour && bits == o.bits && std::memcmp(&v, &o.v, sizeof v) == 0 &&
               std::memcmp(&m, &o.m, sizeof m) == 0 && std::memcmp(&q, &o.q, sizeof q) == 0 &&
               std::memcmp(four, o.four, sizeof four) == 0 && p.x == o.p.x && p.y == o.p.y &&
               std::strcmp(fixed.CStr(), o.fixed.CStr()) == 0 &&
               std::strcmp(dynamic.CStr(), o.dynamic.CStr()) == 0;
    }
};

const char* const kEnumNames[] = {"Small", "Large", nullptr};
const char* const kFlagNames[] = {"A", "B", "C", nullptr};
// Unlike the name tables this one has no null at its end, so the array operations are given its
// length of 2.
const uint32_t kItems[] = {10, 20};

// Calls every kind's operation, forwarding ones included.
void DeclareAll(ISerialiser* s, Fields* x) {
    s->SerialiseListValArray("ListValArray", &x->list, kItems, 2);
    s->SerialiseFixedStringAlt("FixedAlt", &x->fixed);
    s->SerialisePlaceable("Placeable", &x->list, kItems, 2);
    s->SerialiseListVal("ListVal", &x->list, kItems);
    s->SerialiseFlagVal("Flags", &x->bits, kFlagNames, 7);
    s->SerialiseBool("Bool", &x->b);
    s->SerialiseVuVec("VuVec", &x->v);
    s->SerialiseVuMtx("VuMtx", &x->m);
    s->SerialiseVec3("Vec3", &x->q);
    s->SerialiseColour("Colour", &x->colour);
    s->SerialiseVec4("Vec4", x->four);
    s->SerialiseFloat("Float", &x->f);
    s->SerialiseInt("Int", &x->i);
    s->SerialiseEnum("Enum", &x->e, kEnumNames);
    s->SerialiseDynamicString("Dynamic", &x->dynamic);
    s->SerialiseFixedString("Fixed", &x->fixed);
    s->SerialisePointF("PointF", &x->p);
    s->SerialisePointFAlt("PointFAlt", &x->p);
    s->Slot20(1, 2, 3);
    // 99 is an argument that SerialiseListValArray lacks; it is gone when the forwarded call
    // arrives there.
    s->SerialiseListValArrayAlt("ListValArrayAlt", &x->list, kItems, 2, 99);
    s->SerialiseListValAlt("ListValAlt", &x->list, kItems);
    s->SerialisePlaceableAlt("PlaceableAlt", &x->list, kItems, 2);
    s->Slot31();
}

TEST_F(SerialiserTest, DefaultsLeaveFieldsAndForwardsReachTheirTargets) {
    PlainSerialiser plain;
    Fields fields;
    DeclareAll(&plain, &fields);
    EXPECT_TRUE(fields == Fields());
    EXPECT_EQ(plain.GetFileVersion(), 0.0f);
    plain.SetFileVersion(3.0f);
    // The default setter drops the value, so the version stays 0. The options below, by contrast,
    // are kept.
    EXPECT_EQ(plain.GetFileVersion(), 0.0f);
    plain.SetOptionA(4);
    plain.SetOptionB(9);
    plain.SetOptionC(2);
    EXPECT_EQ(plain.GetOptionA(), 4);
    EXPECT_EQ(plain.GetOptionB(), 9);
    EXPECT_EQ(plain.optionC, 2);
    EXPECT_STREQ(plain.GetCurrentName(), "");
    EXPECT_EQ(plain.kind, kSerialiserPlain);

    RecordingSerialiser recording;
    // Of the 23 calls, 13 are recorded: eight direct ones and five forwarded by the Alt
    // operations. The defaults for bool, float, colour, enum, vectors and matrices end where they
    // are and do not fall back on an operation such as SerialiseInt.
    DeclareAll(&recording, &fields);
    EXPECT_EQ(
        recording.calls,
        (std::vector<std::string>{
            "ListValArray ListValArray 2", "FixedString FixedAlt", "Placeable Placeable",
            "ListVal ListVal", "FlagVal Flags A 7", "Int Int", "DynamicString Dynamic keep",
            "FixedString Fixed", "PointF PointF", "PointF PointFAlt",
            "ListValArray ListValArrayAlt 2", "ListVal ListValAlt", "Placeable PlaceableAlt"}));
}

// ---------------------------------------------------------------------------
// Serialisable objects

int g_childrenCalls = 0;
// The node last handed to SerialiseChildren. It is not owned, so it has to be cleared before that
// node's tree goes.
ParseNode* g_childrenNode = nullptr;

class Widget : public ISerialise {
public:
    explicit Widget(const char* widgetName = "w") { name.SetCStr(widgetName); }
    void SerialiseChildren(ParseNode* node) override {
        ++g_childrenCalls;
        g_childrenNode = node;
    }
};

TEST_F(SerialiserTest, BaseObjectDeclaresItsNameAndCopiesNameAndFlags) {
    Widget a("Start");
    a.flags = 0x81;
    RecordingSerialiser recording;
    // The flags do not turn up in the recorded calls: the base class declares the name and leaves
    // them out, though copying carries them over.
    a.Serialise(&recording);
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"Group Basic 0", "DynamicString Name Start"}));

    ISerialiseList list;
    Widget* inList = new Widget("Listed");
    list.InsertAfter(inList, nullptr);
    // Gives inList a neighbour. Without it next would be null in the source too, and the check on
    // the copy would prove nothing.
    list.InsertAfter(new Widget("Next"), nullptr);
    inList->flags = 4;
    Widget copy(*inList);
    // The copy is not in the list, so it must not take over the links of its source.
    EXPECT_EQ(copy.next, nullptr);
    EXPECT_EQ(copy.prev, nullptr);
    EXPECT_STREQ(copy.name.CStr(), "Listed");
    EXPECT_EQ(copy.flags, 4u);

    Widget target("Old");
    target.owner = &a;
    target.CopyFrom(&a);
    EXPECT_STREQ(target.name.CStr(), "Start");
    EXPECT_EQ(target.flags, 0x81u);
    EXPECT_EQ(target.owner, &a);  // not a copied field
}

TEST_F(SerialiserTest, ListInsertsRecordTheOwner) {
    Widget page("page");
    ISerialiseList list(&page);
    auto* a = new Widget("a");
    auto* b = new Widget("b");
    auto* c = new Widget("c");
    auto* d = new Widget("d");
    // A null anchor means the end of the list for InsertAfter and the front for InsertBefore.
    list.InsertAfter(a, nullptr);   // a
    list.InsertBefore(b, nullptr);  // b a
    list.InsertAfter(c, b);         // b c a
    list.InsertBefore(d, a);        // b c d a
    std::string order;
    for (ISerialise* o = list.Head(); o; o = o->Next()) {
        order += o->name.CStr();
        // Both kinds of insert must set the owner, with an anchor or without one.
        EXPECT_EQ(o->owner, &page);
    }
    EXPECT_EQ(order, "bcda");
}

TEST_F(SerialiserTest, NodeForAnObjectAsksForChildrenOnlyWhileNotLoading) {
    for (int loading : {0, 1}) {
        g_treeLoadingFlag = loading;
        // Cleared in each pass, or the call counted in pass 0 would still be there in pass 1.
        g_childrenCalls = 0;
        g_childrenNode = nullptr;
        ParseNode root("Root");
        Widget object;
        ParseNode* node = root.AddChildForObject(&object);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->object, &object);
        EXPECT_EQ(node->parent, &root);
        EXPECT_EQ(node->nameHash, QoStrHash(""));
        EXPECT_EQ(g_childrenCalls, loading ? 0 : 1);
        EXPECT_EQ(g_childrenNode, loading ? nullptr : node);
        // The node dies with root at the end of this pass, so the global must not go on pointing
        // at it.
        g_childrenNode = nullptr;
        // object is declared after root and so is destroyed first; the node lets go of it before
        // that.
        node->object = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Property lists

// An object declaring one property of each kind a property list keeps.
struct Sheet : Fields {
    int32_t newest = 11;
    // Serves both passes of a property list, as it only names fields and hands over their
    // addresses. Groups and options are state in the serialiser that applies to the declarations
    // after them until set again, so the order of these calls matters.
    void Serialise(ISerialiser* s) {
        s->SetGroup("Basic", 0);
        s->SerialiseInt("Count", &i);
        s->SetOptionB(2);
        s->SetOptionA(1);
        s->SetGroup("Look", 0);
        // Depth 1 sets the sub-group and keeps the group, so Tint and Alpha land in Colours under
        // Look.
        s->SetGroup("Colours", 1);
        s->SerialiseColour("Tint", &colour);
        s->SerialiseFloat("Alpha", &f);
        s->SetOptionB(0);
        s->SetOptionA(0);
        s->SetGroup("Shape", 0);  // clears the sub-group
        s->SerialiseVuVec("Offset", &v);
        s->SerialiseVuMtx("Frame", &m);
        s->SerialiseBool("Visible", &b);
        s->SerialiseEnum("Size", &e, kEnumNames);
        s->SerialiseFlagVal("Flags", &bits, kFlagNames, 7);
        s->SerialiseListVal("Choice", &list, kItems);
        s->SerialiseListValArray("Pick", &list, kItems, 2);
        // With a count of 0 the record keeps no items, even though the table pointer is not null.
        s->SerialisePlaceable("Target", &list, kItems, 0);
        s->SerialisePointF("Anchor", &p);
        s->SerialiseFixedString("Label", &fixed);
        // Kinds a property list never keeps.
        s->SerialiseVec3("Position", &q);
        s->SerialiseVec4("Plane", four);
        s->SerialiseDynamicString("Note", &dynamic);
        // A property list reports version 9999 and so gets Newest; a serialiser with the default
        // version of 0 would not.
        if (s->GetFileVersion() >= 5.0f)
            s->SerialiseInt("Newest", &newest);
    }
};

TEST_F(SerialiserTest, PropertyListCollectsAndAppliesEveryKind) {
    SerialisePropertyList list;
    EXPECT_EQ(list.kind, kSerialiserPropertyList);
    EXPECT_TRUE(list.IsReading());
    EXPECT_EQ(list.GetFileVersion(), 9999.0f);
    Sheet sheet;
    sheet.Serialise(&list);

    // One row per record, in declaration order. The row's position, counted from 0, is the index
    // used with GetNth further down, so a row put in the middle shifts those numbers.
    const struct {
        const char* name;
        const char* group;
        const char* subGroup;
        int optionB, optionA;
    } expected[] = {
        {"Count", "Basic", nullptr, 0, 0},  {"Tint", "Look", "Colours", 2, 1},
        {"Alpha", "Look", "Colours", 2, 1}, {"Offset", "Shape", nullptr, 0, 0},
        {"Frame", "Shape", nullptr, 0, 0},  {"Visible", "Shape", nullptr, 0, 0},
        {"Size", "Shape", nullptr, 0, 0},   {"Flags", "Shape", nullptr, 0, 0},
        {"Choice", "Shape", nullptr, 0, 0}, {"Pick", "Shape", nullptr, 0, 0},
        {"Target", "Shape", nullptr, 0, 0}, {"Anchor", "Shape", nullptr, 0, 0},
        {"Label", "Shape", nullptr, 0, 0},  {"Newest", "Shape", nullptr, 0, 0},
    };
    // Has to be an ASSERT, because the loop below steps along the list without testing for its
    // end.
    ASSERT_EQ(list.GetCount(), int32_t(std::size(expected)));
    const SerialiseProperty* r = list.Head();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(r->name, e.name);
        EXPECT_STREQ(r->group, e.group);
        EXPECT_EQ(r->subGroup == nullptr ? std::string("-") : std::string(r->subGroup),
                  e.subGroup ? e.subGroup : "-");
        EXPECT_EQ(r->optionB, e.optionB);
        EXPECT_EQ(r->optionA, e.optionA);
        r = r->Next();
    }
    // dynamic_cast gives null for a record of another kind, so this checks the kind as well as
    // reaching its members.
    auto* pick = dynamic_cast<SerialisePropertyListValArray*>(list.GetNth(9));
    ASSERT_NE(pick, nullptr);
    ASSERT_EQ(pick->count, 2);
    EXPECT_NE(pick->items, kItems);  // its own copy
    EXPECT_EQ(pick->items[1], 20u);
    auto* target = dynamic_cast<SerialisePropertyPlaceable*>(list.GetNth(10));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->items, nullptr);

    // Edit every record, then apply to a fresh object.
    dynamic_cast<SerialisePropertyInt*>(list.GetNth(0))->value = 40;
    dynamic_cast<SerialisePropertyColour*>(list.GetNth(1))->value = 0xFF00FF00;
    dynamic_cast<SerialisePropertyFloat*>(list.GetNth(2))->value = 0.25f;
    dynamic_cast<SerialisePropertyVuVec*>(list.GetNth(3))->value.Set(7, 8, 9, 0);
    dynamic_cast<SerialisePropertyVuMtx*>(list.GetNth(4))->value.m[3][1] = -1.0f;
    dynamic_cast<SerialisePropertyBool*>(list.GetNth(5))->value = 0;
    dynamic_cast<SerialisePropertyEnum*>(list.GetNth(6))->value = 0;
    dynamic_cast<SerialisePropertyFlagVal*>(list.GetNth(7))->value = 6;
    dynamic_cast<SerialisePropertyPointF*>(list.GetNth(11))->value = {-1, -2};
    dynamic_cast<SerialisePropertyFixedString*>(list.GetNth(12))->value.Set("edited");
    // Turns the list round: it counted as reading while it took values from the object, and counts
    // as writing now that it puts them back.
    list.mode = SerialisePropertyList::kApplying;
    EXPECT_TRUE(list.IsWriting());
    // Starts with the default values, for example i = 7, so the 40 below can only come from the
    // edited record.
    Sheet applied;
    applied.fixed.Set("x");
    applied.Serialise(&list);
    EXPECT_EQ(applied.i, 40);
    EXPECT_EQ(applied.colour, 0xFF00FF00u);
    EXPECT_EQ(applied.f, 0.25f);
    EXPECT_EQ(applied.v.x, 7.0f);
    // w was 4 before, so the fourth lane is written back too, although Equals ignores it.
    EXPECT_EQ(applied.v.w, 0.0f);
    EXPECT_EQ(applied.m.m[3][1], -1.0f);
    EXPECT_EQ(applied.b, 0);
    EXPECT_EQ(applied.e, 0);
    EXPECT_EQ(applied.bits, 6u);
    EXPECT_EQ(applied.p.y, -2.0f);
    EXPECT_STREQ(applied.fixed.CStr(), "edited");
    // Kinds without records are left alone.
    applied.q.x = 50;
    applied.dynamic.SetCStr("mine");
    // Applying does not use the records up, so the same list can be applied again.
    applied.Serialise(&list);
    EXPECT_EQ(applied.q.x, 50.0f);
    EXPECT_STREQ(applied.dynamic.CStr(), "mine");
}

TEST_F(SerialiserTest, ApplyingTakesTheFirstRecordOfTheNameAndKind) {
    SerialisePropertyList list;
    int32_t a = 1, b = 2, missing = 3;
    float asFloat = 2.5f;
    list.SerialiseInt("X", &a);
    // Collecting does not merge equal names; this becomes a second record.
    list.SerialiseInt("X", &b);
    list.SerialiseFloat("Y", &asFloat);
    list.SerialiseInt("Y", &b);
    EXPECT_EQ(list.GetCount(), 4);
    list.mode = SerialisePropertyList::kApplying;
    // The records hold copies of the values, so clearing the variables does not change them.
    a = b = 0;
    list.SerialiseInt("X", &a);
    list.SerialiseInt("X", &b);
    EXPECT_EQ(a, 1);
    // b gets 1 and not its former 2, because each lookup starts again at the first record and the
    // second X is not reached.
    EXPECT_EQ(b, 1);
    int32_t y = 0;
    list.SerialiseInt("Y", &y);  // the Float record of "Y" is skipped
    // Name and kind must both fit; the Int record of Y was collected while b was 2.
    EXPECT_EQ(y, 2);
    list.SerialiseInt("x", &missing);  // names compare exactly
    EXPECT_EQ(missing, 3);

    // Without a pool nothing is collected.
    g_frameworkPool = nullptr;
    list.mode = SerialisePropertyList::kCollecting;
    list.SerialiseInt("Z", &a);
    // The four earlier records remain. The failed collect adds nothing and leaves one warning.
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(g_serialiseWarnings.size(), 1u);
    // Put back before the list is destroyed at the end of the test, as its records were made while
    // the pool was set.
    g_frameworkPool = &pool;
}

TEST_F(SerialiserTest, RecordsCompareByTheirKindsRules) {
    VuVec v1, v2;
    v1.Set(1, 2, 3, 4);
    // Differs from v1 in w alone, and the two records are expected to be equal, so w is not
    // compared.
    v2.Set(1, 2, 3, 5);
    VuMtx m1 = {}, m2 = {};
    m2.m[3][3] = 1.0f;
    InlineFixedString<8> upper("ABC"), lower("abc");
    const uint32_t other[] = {1, 2, 3};
    SerialisePropertyInt int1("A", 1), int1b("A", 1), int2("A", 2), intB("B", 1);
    SerialisePropertyFloat float1("A", 1.0f);
    SerialisePropertyVuVec vec1("V", v1), vec2("V", v2);
    SerialisePropertyVuMtx mtx1("M", m1), mtx2("M", m2);
    // Only bits under the mask count: 0b0111 & 0b0011 and 0b1011 & 0b0011 both give 0b0011, so
    // flags1 equals flags2. flags3 has the value of flags1 but a wider mask, and is not equal.
    SerialisePropertyFlagVal flags1("F", 0b0111, kFlagNames, 0b0011),
        flags2("F", 0b1011, kFlagNames, 0b0011), flags3("F", 0b0111, kFlagNames, 0b0111);
    SerialisePropertyFixedString s1("S", upper), s2("S", lower);
    // The same value 4 with different item tables is equal, so the items take no part in the
    // comparison.
    SerialisePropertyListValArray arr1("L", 4, kItems, 2), arr2("L", 4, other, 3);
    SerialisePropertyPlaceable place("L", 4, kItems, 2);
    // The object on which Equals is called decides the rule. A plain record compares names only,
    // so base1 equals int1, while int1 and float1 differ by kind despite the same name and number.
    SerialiseProperty base1("A"), base2("A");
    const struct {
        const SerialiseProperty* a;
        const SerialiseProperty* b;
        bool equal;
    } cases[] = {
        {&int1, &int1b, true},    {&int1, &int2, false},     {&int1, &intB, false},
        {&int1, &float1, false},  {&vec1, &vec2, true},      {&mtx1, &mtx2, false},
        {&flags1, &flags2, true}, {&flags1, &flags3, false}, {&s1, &s2, true},
        {&arr1, &arr2, true},     {&arr1, &place, false},    {&base1, &base2, true},
        {&base1, &int1, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].a->Equals(cases[i].b), cases[i].equal) << i;
}

TEST_F(SerialiserTest, LocalisationFilterByTheSerialisersKind) {
    LocalisationFilter filter;
    RecordingSerialiser sheet;
    // Only the kind field changes and the class stays a recorder, so the filter goes by that field
    // and not by the C++ type.
    sheet.kind = kSerialiserPropertyList;
    filter.Serialise(&sheet);
    // 2097151 is 0x1FFFFF, the low 21 bits, and 63 is 0x3F, the low 6 bits: the masks of the two
    // flag sets.
    EXPECT_EQ(sheet.calls, (std::vector<std::string>{"Group Localisation 0",
                                                     "FlagVal Languages Japanese 2097151",
                                                     "FlagVal Platforms X360 63"}));
    RecordingSerialiser plain;
    filter.Serialise(&plain);
    // For the plain kind both values go out as whole integers, with no group and no flag names.
    EXPECT_EQ(plain.calls, (std::vector<std::string>{"Int Language", "Int Platforms"}));

    // Through a property list and back.
    filter.languages = 0x5;
    // 0x20 is the highest of the six platform bits; its record is not edited, so it must come back
    // unchanged.
    filter.platforms = 0x20;
    SerialisePropertyList list;
    filter.Serialise(&list);
    // Languages is declared first, so its record is at the head of the list.
    dynamic_cast<SerialisePropertyFlagVal*>(list.Head())->value = 0x6;
    list.mode = SerialisePropertyList::kApplying;
    filter.Serialise(&list);
    EXPECT_EQ(filter.languages, 0x6u);
    EXPECT_EQ(filter.platforms, 0x20u);
}

}  // namespace
