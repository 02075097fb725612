/*
 * Checks gizmo lookup, naming, collecting, switching, placing and the outputs export against a
 * small set of four kinds. The fixture builds that set before a test runs, with class gizmos in
 * the first two kinds and light-weight records in the last two, whose handles point at data the
 * tests own. The stub gizmo and the lamp functions log calls and answer with distinct numbers, so
 * a test can tell which operation ran, in what order, and whose answer came back. A derived
 * fixture adds a temporary directory and reads exported files back as lines of text.
 */
#include "game/gizmos/GizFind.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "game/gizmos/tests/gizset_support.h"

namespace {

// Kinds of the tests' set: two class kinds, a light-weight kind with
// functions and one without.
enum : int32_t { kDoors, kLevers, kLamps, kMarks };

// A class gizmo whose answers the tests choose and whose calls they read.
class GizFindGizmo : public GizmoBase {
public:
    int GetOutputCount() override { return 2; }
    // Output 1 mixes force into its answer, so force 3 gives 13 and proves that both the index and
    // the force were passed on.
    int GetOutput(int index, int force) override { return index == 1 ? 10 + force : 0; }
    const char* GetOutputName(int index) override { return index == 0 ? "opened" : "closed"; }
    // Bit 1 of the flags marks a question: it is logged and answered with testAnswer, and
    // finishedState stays as it was. Without that bit the change is made.
    int SetFinished(int finished, int flags) override {
        finishCalls.push_back(flags);
        if (flags & 1)
            return testAnswer;
        finishedState = finished;
        // Differs from the 1 that Gizmo_SetVisibility gives for class gizmos, so a test can see
        // which of the two answers was returned.
        return 5;
    }
    void* GetSpellItRecord() override { return spellIt; }
    GizmoBase* GetMarkedLink() override { return markedLink; }
    void GetBounds(QoVec* outMin, QoVec* outMax) override {
        *outMin = {-1, -2, -3};
        *outMax = {1, 2, 3};
    }

    int32_t testAnswer = 1;
    // Neither finished (1) nor unfinished (0), so -1 still being here means that no change was
    // made.
    int32_t finishedState = -1;
    std::vector<int32_t> finishCalls;
    void* spellIt = nullptr;
    GizmoBase* markedLink = nullptr;
};

// A light-weight lamp: its name, position, states and a log of its calls.
struct GizFindLamp {
    // Only the pointer to the name is kept, so the text has to outlive the lamp.
    explicit GizFindLamp(const char* n, QoVec at = {}) : name(n), position(at) {}
    const char* name;
    QoVec position;
    int32_t visible = 1;
    int32_t active = 1;
    // One letter per switch, capital for on and small for off: V/v for visible, A/a for active. A
    // finish call adds f, the finished value and the flags, so "f17" is finished 1 with flags 7.
    std::string calls;
};

// Nothing checks the kind here: the cast holds only for records whose handle was set by AddLamp.
GizFindLamp* GizFindTest_lamp(GIZMO* r) { return static_cast<GizFindLamp*>(r->handle); }

class GizFindTest : public ::testing::Test {
protected:
    // Can be called again in the middle of a test: emplace destroys the former set before building
    // the next, which makes pointers to the former gizmos invalid.
    void SetUp() override {
        // The order of the entries has to match the enum of kinds, because those constants are
        // used as indexes into this set.
        gizmos.emplace(std::initializer_list<GizTestKind>{
            {"GizDoor", "Door"}, {"GizLever", "Lev"}, {"GizLamp", "Lamp", 8}, {"GizMark", "", 4}});
        // Points into the optional's content, so it must be taken anew after each emplace.
        set = &gizmos->set;
        GizmoTypeCallbacks& lamp = gizmos->Calls(kLamps);
        lamp.getName = [](GIZMO* r) { return GizFindTest_lamp(r)->name; };
        lamp.getPosition = [](GIZMO* r) { return &GizFindTest_lamp(r)->position; };
        lamp.isVisible = [](GIZMO* r) { return GizFindTest_lamp(r)->visible; };
        // The answers 3 here, 4 from activate and 1 from setFinished differ so that the tests can
        // see which one a switch hands back.
        lamp.setVisible = [](GIZMO* r, int32_t on) {
            GizFindTest_lamp(r)->calls += on ? "V" : "v";
            GizFindTest_lamp(r)->visible = on;
            return 3;
        };
        lamp.activate = [](GIZMO* r, int32_t on) {
            GizFindTest_lamp(r)->calls += on ? "A" : "a";
            GizFindTest_lamp(r)->active = on;
            return 4;
        };
        // Answers 1 to the question as well as to the change, so a lamp agrees to being finished.
        lamp.setFinished = [](GIZMO* r, int32_t finished, int32_t flags) {
            GizFindTest_lamp(r)->calls += "f" + std::to_string(finished) + std::to_string(flags);
            return 1;
        };
        lamp.getOutputCount = [](GIZMO*) { return 3; };
        lamp.getOutputName = [](GIZMO*, int32_t i) { return i == 2 ? "lit" : "off"; };
        // Only output 2, the one named "lit", follows the lamp's state; the others stay 0.
        lamp.getOutput = [](GIZMO* r, int32_t i, int32_t) {
            return i == 2 ? GizFindTest_lamp(r)->active : 0;
        };
        lamp.getBounds = [](GIZMO*, QoVec* lo, QoVec* hi) {
            *lo = {5, 5, 5};
            *hi = {6, 6, 6};
        };
        // The marks kind keeps no functions at all (not even the defaults).
        gizmos->Calls(kMarks) = GizmoTypeCallbacks{};
    }
    void TearDown() override { gizmos.reset(); }

    // Serves the levers too, through kind. The cast down relies on Add handing back the very
    // object it was given.
    GizFindGizmo* AddDoor(const char* name, int32_t kind = kDoors) {
        return static_cast<GizFindGizmo*>(gizmos->Add(kind, name, new GizFindGizmo()));
    }
    // The lamp's address becomes the record's handle and the functions above read through it, so
    // the lamp must live as long as the record is used.
    GIZMO* AddLamp(GizFindLamp* lamp) { return gizmos->AddLight(kLamps, lamp); }

    // Optional so that the set can be destroyed and rebuilt within one fixture object.
    std::optional<GizTestSet> gizmos;
    GizmoSet* set = nullptr;
};

// Turns a list into its names in list order, so that one comparison checks both the members and
// their order.
std::vector<std::string> GizFindTest_names(const GizmoPtrList& list) {
    std::vector<std::string> out;
    // The links join nodes by their next member, so NodeOf is needed to get from a link to the
    // node that holds the value.
    for (auto* n = list.Head(); n; n = GizmoPtrList::NodeOf(n->next))
        out.push_back(n->value->name);
    return out;
}

using Names = std::vector<std::string>;

TEST_F(GizFindTest, NamesAreFoundIgnoringCaseInKindAndListOrder) {
    GizFindGizmo* door = AddDoor("Door01");
    AddDoor("DOOR01");  // a second of that name: the first in list order wins
    GizFindGizmo* lever = AddDoor("Lever", kLevers);
    // 0xE9 and 0xC9 differ by 0x20, the same distance as between small and capital ASCII letters;
    // the searches below use both forms.
    GizFindLamp lampData{"Lamp\xE9", {1, 2, 3}};
    GIZMO* lamp = AddLamp(&lampData);

    EXPECT_EQ(Gizmos_FindByName(set, -1, "door01"), door);
    EXPECT_EQ(Gizmos_FindByName(set, 99, "lever"), lever) << "an index outside: all kinds";
    // A valid index limits the search to that kind, so a lever is not found among the doors.
    EXPECT_EQ(Gizmos_FindByName(set, kDoors, "lever"), nullptr);
    EXPECT_EQ(Gizmos_FindByName(set, -1, "LAMP\xC9"), lamp) << "0xE0..0xFF fold too";
    EXPECT_EQ(Gizmos_FindByName(set, kLamps, "lamp"), nullptr) << "only whole names";
    EXPECT_EQ(Gizmos_FindByName(set, kLamps, "Door01"), nullptr) << "only the lamps' records";
    EXPECT_EQ(Gizmos_FindByName(set, kLamps, "lamp\xE9"), lamp);
    // Only class gizmos for the object lookup.
    EXPECT_EQ(Gizmos_FindObjectByName(set, -1, "lamp\xE9"), nullptr);
    // Both doors match when case is ignored; the answer must be the one added first.
    EXPECT_EQ(Gizmos_FindObjectByName(set, -1, "DoOr01"), door);
    EXPECT_EQ(Gizmos_FindObjectByName(set, kLevers, "door01"), nullptr);
    // Nothing to search.
    EXPECT_EQ(Gizmos_FindByName(nullptr, -1, "door01"), nullptr);
    EXPECT_EQ(Gizmos_FindByName(set, -1, nullptr), nullptr);
    EXPECT_EQ(Gizmos_FindObjectByName(nullptr, -1, "door01"), nullptr);
}

TEST_F(GizFindTest, NamesAreReadWithinTheirField) {
    GizFindGizmo* full = AddDoor("");
    // With no zero inside the field, a reader that waits for one would run on into the following
    // member; the checks below need the field's size to end the name.
    std::memset(full->name, 'a', sizeof full->name);  // no terminator; the position follows
    full->position = {};
    const std::string thirtyTwo(32, 'a'), thirtyOne(31, 'a');
    EXPECT_EQ(Gizmos_FindByName(set, -1, thirtyTwo.c_str()), nullptr) << "too long to be held";
    // 31 characters are only the start of the stored name, so a comparison that stopped at the end
    // of the search text would match wrongly.
    EXPECT_EQ(Gizmos_FindByName(set, -1, thirtyOne.c_str()), nullptr);
    EXPECT_EQ(Gizmos_IsNameUnique(set, thirtyTwo.c_str()), 1);
    GizmoBase* out[2] = {};
    // A prefix of 32 characters matches the field exactly; with 33 the last character would have
    // to come from beyond the field, so nothing matches.
    EXPECT_EQ(Gizmos_FindAllByPrefix(set, -1, thirtyTwo.c_str(), out, 2), 1);
    EXPECT_EQ(Gizmos_FindAllByPrefix(set, -1, (thirtyTwo + "a").c_str(), out, 2), 0);
    // NextFreeNumber gives 0 unless a gizmo has exactly the base name, so this one is needed for
    // the long name to be looked at as base plus rest.
    AddDoor("aaaa");
    EXPECT_EQ(Gizmos_NextFreeNumber(set, "aaaa"), 1) << "the long name reads as no number";
}

TEST_F(GizFindTest, PrefixSearchKeepsListOrderAndStopsAtMax) {
    for (const char* name : {"Door1", "door2", "Do", "Door3", "Window"})
        AddDoor(name);
    AddDoor("DOORKNOB", kLevers);
    GizmoBase* out[8] = {};
    // "Do" is shorter than the prefix and "Window" differs, which leaves three doors and then the
    // knob from the later kind.
    ASSERT_EQ(Gizmos_FindAllByPrefix(set, -1, "door", out, 8), 4);
    EXPECT_EQ(Names({out[0]->name, out[1]->name, out[2]->name, out[3]->name}),
              Names({"Door1", "door2", "Door3", "DOORKNOB"}));
    // One slot more than the max passed below, so that a store past the limit shows up in two[2].
    GizmoBase* two[3] = {};
    EXPECT_EQ(Gizmos_FindAllByPrefix(set, -1, "door", two, 2), 2);
    EXPECT_EQ(two[2], nullptr) << "nothing stored past max";
    EXPECT_EQ(Gizmos_FindAllByPrefix(set, kLevers, "door", out, 8), 1);
    // An empty prefix selects nothing, rather than every gizmo.
    EXPECT_EQ(Gizmos_FindAllByPrefix(set, -1, "", out, 8), 0);
    EXPECT_EQ(Gizmos_FindAllByPrefix(set, -1, "door", out, 0), 0);
    EXPECT_EQ(Gizmos_FindAllByPrefix(set, -1, "door", nullptr, 8), 0);
}

TEST_F(GizFindTest, RecordsArePointersForClassKindsAndHandlesForLightKinds) {
    GizFindGizmo* door = AddDoor("Door");
    GizFindLamp a{"A"}, b{"B"};
    AddLamp(&a);
    GIZMO* rb = AddLamp(&b);
    EXPECT_EQ(Gizmos_FindRecord(set, kDoors, door), door);
    // The search goes by the lamp's address, but the answer is the record that holds it, not the
    // lamp.
    EXPECT_EQ(Gizmos_FindRecord(set, kLamps, &b), rb);
    EXPECT_EQ(Gizmos_FindRecord(set, kLamps, door), nullptr);
    // Here -1 is not "all kinds" as it is for the name lookups: the meaning of the pointer depends
    // on the kind, so a valid one is required.
    EXPECT_EQ(Gizmos_FindRecord(set, -1, &b), nullptr);
    EXPECT_EQ(Gizmos_FindRecord(nullptr, kLamps, &b), nullptr);
}

TEST_F(GizFindTest, CollectingEmptiesTheListFirst) {
    // Only its address matters, as an identity to look for.
    int spell = 0;
    GizFindGizmo* a = AddDoor("A");
    GizFindGizmo* b = AddDoor("B");
    GizFindGizmo* c = AddDoor("C", kLevers);
    b->spellIt = &spell;
    c->spellIt = &spell;
    a->savedWord = 0x3;
    c->savedWord = 0x4;
    // Both b and c carry this record; b wins because the doors come before the levers.
    EXPECT_EQ(Gizmos_FindBySpellItRecord(set, &spell), b);
    EXPECT_EQ(Gizmos_FindBySpellItRecord(set, nullptr), nullptr);

    GizmoPtrList list;
    list.AddTail(a);  // left over from before
    Gizmos_CollectSpellIt(set, &list);
    EXPECT_EQ(GizFindTest_names(list), Names({"B", "C"}));
    // One shared bit is enough: 0x3 & 0x6 is 0x2 and 0x4 & 0x6 is 0x4, so both a and c are taken,
    // while 0x8 below meets neither.
    Gizmos_CollectByMask(set, &list, 0x6);
    EXPECT_EQ(GizFindTest_names(list), Names({"A", "C"}));
    Gizmos_CollectByMask(set, &list, 0x8);
    EXPECT_TRUE(GizFindTest_names(list).empty());

    void* array[] = {a, b, c};
    EXPECT_EQ(Gizmo_InArray(c, array, 3), 1);
    // With a count of 2 the search must end before c in the third slot.
    EXPECT_EQ(Gizmo_InArray(c, array, 2), 0);
    EXPECT_EQ(Gizmo_InArray(c, nullptr, 3), 0);
}

TEST_F(GizFindTest, OverlapComparesSignedRangesOfTheGizmoOrItsMarkedLink) {
    // Its address merely serves as a level object that is not null.
    int object = 0;
    GizFindGizmo* piece = AddDoor("Piece");
    // The piece spans -10..10 in params 3 and 4 and -5..5 in params 7 and 8; the cases below are
    // measured against these two ranges.
    piece->params[3] = -10, piece->params[4] = 10, piece->params[7] = -5, piece->params[8] = 5;
    piece->levelObject = &object;
    struct Case {
        const char* name;
        int16_t p3, p4, p7, p8;
        bool hasObject;
    };
    // The whole range has to lie within the piece's. LeftOut's -11..0 shares -10..0 with it and is
    // still left out, just as RightOut is for 11 and DepthOut for -6.
    const Case cases[] = {
        {"Inside", -10, 10, -5, 5, true},  // the edges belong
        {"Negative", -3, -1, -4, -2, true},
        {"LeftOut", -11, 0, 0, 0, true},  // signed: -11 is below -10
        {"RightOut", 0, 11, 0, 0, true},
        {"DepthOut", 0, 0, -6, 0, true},
        {"NoObject", 0, 0, 0, 0, false},  // no level object and no marked link
    };
    for (const Case& c : cases) {
        // The cases go in as levers, after the doors in kind order, which is why they come last in
        // the expected list although they are added first.
        GizFindGizmo* g = AddDoor(c.name, kLevers);
        g->params[3] = c.p3, g->params[4] = c.p4, g->params[7] = c.p7, g->params[8] = c.p8;
        g->levelObject = c.hasObject ? &object : nullptr;
    }
    // Without a level object the marked link's ranges count, not the
    // gizmo's own: ViaLink lies outside but its link inside; ViaFarLink
    // lies inside but its link (FarTarget) outside.
    GizFindGizmo* viaLink = AddDoor("ViaLink");
    // Its own range now reaches 100, past the piece's 10, so only the link's range can bring it
    // in.
    viaLink->params[4] = 100;
    GizFindGizmo* target = AddDoor("Target");
    viaLink->markedLink = target;
    target->levelObject = &object;
    GizFindGizmo* viaFarLink = AddDoor("ViaFarLink");
    GizFindGizmo* farTarget = AddDoor("FarTarget", kLevers);
    farTarget->params[4] = 100;
    farTarget->levelObject = &object;
    viaFarLink->markedLink = farTarget;

    GizmoPtrList list;
    Gizmos_CollectOverlapping(set, &list, piece);
    EXPECT_EQ(GizFindTest_names(list), Names({"ViaLink", "Target", "Inside", "Negative"}))
        << "kinds in order, the piece itself left out";
    // Without a piece nothing is collected, but the list is still emptied of the former results.
    Gizmos_CollectOverlapping(set, &list, nullptr);
    EXPECT_TRUE(GizFindTest_names(list).empty());
}

TEST_F(GizFindTest, NextFreeNumberCountsTheNumbersAfterTheBase) {
    struct Case {
        std::vector<const char*> names;
        int32_t expected;
    };
    // The answer is the lowest free number from 1 up, not one past the highest: Lever and Lever3
    // give 1. In the fourth case 1 counts as taken though no name is exactly Lever1, so the answer
    // is 2. Large numbers such as 1999 leave 1 free.
    const Case cases[] = {
        {{"Lever", "Lever3"}, 1},
        {{"Lever", "Lever1", "Lever2"}, 3},
        {{"Lever7"}, 0},  // no gizmo is named exactly Lever
        {{"LEVER", "lever0", "Lever-1", "Lever1x"}, 2},
        {{"Lever", "Lever1999", "Lever2000", "Lever99999999999"}, 1},
        {{}, 0},
    };
    for (const Case& c : cases) {
        // Without the rebuild the names of earlier cases would stay taken and change the later
        // answers.
        SetUp();  // a fresh set per case
        for (const char* name : c.names)
            AddDoor(name, kLevers);
        EXPECT_EQ(Gizmos_NextFreeNumber(set, "Lever"), c.expected)
            << ::testing::PrintToString(std::vector<std::string>(c.names.begin(), c.names.end()));
    }
}

TEST_F(GizFindTest, LightRecordsTakeNamesAndTheNameFieldItselfIsSkipped) {
    GizFindLamp lamp{"Lamp"}, lamp1{"lamp1"};
    AddLamp(&lamp);
    AddLamp(&lamp1);
    // An array of its own is needed because equal string literals may share one address, and a
    // name passed by its own address has its record skipped.
    char base[] = "Lamp";  // not the record's own text
    EXPECT_EQ(Gizmos_NextFreeNumber(set, base), 2);
    // Same text as base but at the record's own address: that record is passed over, no other is
    // named Lamp, and so the base itself is free.
    EXPECT_EQ(Gizmos_NextFreeNumber(set, lamp.name), 0) << "its own record left out: not taken";
    EXPECT_EQ(Gizmos_IsNameUnique(set, "LAMP1"), 0);
    GizFindGizmo* door = AddDoor("Door");
    EXPECT_EQ(Gizmos_IsNameUnique(set, door->name), 1) << "the gizmo's own name";
    EXPECT_EQ(Gizmos_NextFreeNumber(set, door->name), 0);
    // The same name from another address, in other case, does meet the door and is therefore not
    // unique.
    EXPECT_EQ(Gizmos_IsNameUnique(set, "door"), 0);
    EXPECT_EQ(Gizmos_IsNameUnique(set, "Door2"), 1);
    EXPECT_EQ(Gizmos_IsNameUnique(nullptr, "door"), 1);
    EXPECT_EQ(Gizmos_IsNameUnique(set, nullptr), 1);
}

TEST_F(GizFindTest, UniqueNamesAppendTheFreeNumberWhenItFits) {
    AddDoor("Hatch");
    // Takes 1 to 9, so the next free number has two digits and the size cases below can turn on
    // its length.
    for (int32_t i = 1; i < 10; ++i)
        AddDoor(("Hatch" + std::to_string(i)).c_str());
    struct Case {
        const char* kindPrefix;
        const char* base;
        int32_t size;
        int32_t result;
        const char* name;
    };
    // Sizes count the ending zero. "Hatch10" needs 7 + 1 = 8, so size 8 works and 7 does not.
    // Hatchway at size 7 is cut to 5 characters, which gives the taken "Hatch", and the number
    // then has no room. A base that starts with another kind's prefix, like Lampshade, is refused.
    const Case cases[] = {
        {"", "Hatch", 32, 1, "Hatch10"},
        {"", "Gate", 32, 1, "Gate"},
        {"", "lever9", 32, 0, ""},           // looks like a lever's instance name
        {"LEV", "lever9", 32, 1, "lever9"},  // a lever's may
        {"", "Lampshade", 32, 0, ""},
        {"", "Hatch", 8, 1, "Hatch10"},    // 7 characters fit in 7
        {"", "Hatch", 7, 0, ""},           // "10" does not fit: no unique name
        {"", "Hatchway", 8, 1, "Hatchw"},  // cut to size - 2 characters
        {"", "Hatchway", 7, 0, ""},        // cut to the taken "Hatch"
    };
    for (const Case& c : cases) {
        // Longer than the largest size used (32), so out[c.size] is within the array and its star
        // reveals a write past the end.
        char out[40];
        std::memset(out, '*', sizeof out);
        EXPECT_EQ(Gizmos_MakeUniqueName(set, c.kindPrefix, c.base, out, c.size), c.result)
            << c.base << " " << c.size;
        // After a refusal the text in out is not compared; only the byte past the size is still
        // checked.
        if (c.result) {
            EXPECT_STREQ(out, c.name) << c.base << " " << c.size;
        }
        EXPECT_EQ(out[c.size], '*') << "nothing written past size";
    }
    char out[8] = "x";
    EXPECT_EQ(Gizmos_MakeUniqueName(nullptr, "", "Hatch", out, 8), 0);
    EXPECT_EQ(Gizmos_MakeUniqueName(set, "", nullptr, out, 8), 0);
    EXPECT_EQ(Gizmos_MakeUniqueName(set, "", "Hatch", nullptr, 8), 0);
}

TEST_F(GizFindTest, InstancesTakeUniqueNamesInTheirSet) {
    GizmoBase* crate = AddDoor("crate");
    GizmoManager* m = gizmos->Manager(kDoors);
    GizmoBase* first = m->CreateInstance(nullptr, crate, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    GizmoBase* second = m->CreateInstance(nullptr, crate, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    // Stops the test here on a failed creation, since the names are read through both pointers
    // next.
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(first->name, "icrate");
    // An instance is named "i" plus its template's name; the first one has taken "icrate", so the
    // second gets the number 1.
    EXPECT_STREQ(second->name, "icrate1");
}

TEST_F(GizFindTest, ClassGizmosSwitchThroughTheirOperations) {
    GizFindGizmo* door = AddDoor("Door");
    door->flags = 0;  // hidden and inactive
    // Activating sets the visible bit along with the active one. The answer 2 is what class gizmos
    // give for activation, against 1 for visibility.
    EXPECT_EQ(Gizmo_Activate(set, door, 1), 2);
    EXPECT_EQ(door->flags & (kGizmoVisible | kGizmoActive), kGizmoVisible | kGizmoActive);
    EXPECT_EQ(Gizmo_IsVisible(set, door), 1);
    // Hiding clears both bits, while showing below restores only the visible one, so a hidden
    // gizmo has to be activated again.
    EXPECT_EQ(Gizmo_SetVisibility(set, door, 0), 1);
    EXPECT_EQ(door->flags & (kGizmoVisible | kGizmoActive), 0);
    EXPECT_EQ(Gizmo_IsVisible(set, door), 0);
    EXPECT_EQ(Gizmo_SetVisibility(set, door, 1), 1);
    EXPECT_EQ(door->flags & (kGizmoVisible | kGizmoActive), kGizmoVisible) << "stays off";
    EXPECT_EQ(Gizmo_Activate(set, door, 1), 2);
    EXPECT_EQ(Gizmo_Activate(set, door, 0), 2);
    EXPECT_EQ(door->flags & kGizmoVisible, kGizmoVisible) << "switching off does not hide";

    EXPECT_EQ(Gizmo_GetOutputCount(set, door), 2);
    EXPECT_EQ(Gizmo_GetOutput(set, door, 1, 3), 13);
    EXPECT_STREQ(Gizmo_GetOutputName(set, door, 1), "closed");
    EXPECT_STREQ(Gizmo_GetName(door), "Door");
    EXPECT_EQ(Gizmo_GetPosition(door), &door->position);
    QoVec lo{}, hi{};
    Gizmo_GetBounds(door, &lo, &hi);
    EXPECT_EQ(lo.y, -2.0f);
    EXPECT_EQ(hi.z, 3.0f);
}

TEST_F(GizFindTest, FinishingAsksFirstAndHidesOnlyWhenItApplies) {
    GizFindGizmo* door = AddDoor("Door");
    door->testAnswer = 0;
    EXPECT_EQ(Gizmo_SetFinished(set, door, 1, 1), 0);
    // 7 is 4 + 2 + 1: the 1 marks the question, and the 4 is there only when hiding is asked for,
    // as the 3 and 2 further down show. A refusal ends the call before the change.
    EXPECT_EQ(door->finishCalls, std::vector<int32_t>({7})) << "only the test call";
    EXPECT_EQ(door->finishedState, -1);
    EXPECT_EQ(door->flags & kGizmoVisible, kGizmoVisible) << "not hidden";

    door->testAnswer = 1;
    door->finishCalls.clear();
    EXPECT_EQ(Gizmo_SetFinished(set, door, 1, 1), 1) << "the visibility call's answer";
    // The question with 7 comes first, then the change with the same flags less the lowest bit, 6.
    EXPECT_EQ(door->finishCalls, std::vector<int32_t>({7, 6}));
    EXPECT_EQ(door->flags & (kGizmoVisible | kGizmoActive), 0) << "finished: hidden";
    // The hide argument ties visibility to the finished value, so finishing with 0 shows the gizmo
    // again.
    EXPECT_EQ(Gizmo_SetFinished(set, door, 0, 1), 1);
    EXPECT_EQ(door->flags & kGizmoVisible, kGizmoVisible) << "unfinished: shown";
    door->finishCalls.clear();
    EXPECT_EQ(Gizmo_SetFinished(set, door, 1, 0), 5) << "without hide: the change's answer";
    EXPECT_EQ(door->finishCalls, std::vector<int32_t>({3, 2}));
    EXPECT_EQ(door->flags & kGizmoVisible, kGizmoVisible);
}

TEST_F(GizFindTest, LightRecordsSwitchThroughTheirKindsFunctions) {
    GizFindLamp lampData{"Lamp", {4, 5, 6}};
    // Starts dark in both states, so that both switches have something to do.
    lampData.visible = lampData.active = 0;
    GIZMO* lamp = AddLamp(&lampData);
    // The answer is the activate function's 4, not the 3 of the setVisible call made before it.
    EXPECT_EQ(Gizmo_Activate(set, lamp, 1), 4);
    EXPECT_EQ(lampData.calls, "VA") << "shown, then switched on";
    lampData.calls.clear();
    EXPECT_EQ(Gizmo_SetVisibility(set, lamp, 0), 3);
    EXPECT_EQ(lampData.calls, "av") << "switched off, then hidden";
    EXPECT_EQ(Gizmo_IsVisible(set, lamp), 0);
    lampData.calls.clear();
    EXPECT_EQ(Gizmo_SetFinished(set, lamp, 1, 1), 3);
    // Question (flags 7), change (flags 6), then the hiding in its usual order; the returned 3
    // comes from setVisible, the last call made.
    EXPECT_EQ(lampData.calls, "f17f16av");
    EXPECT_EQ(Gizmo_GetOutputCount(set, lamp), 3);
    EXPECT_STREQ(Gizmo_GetOutputName(set, lamp, 2), "lit");
    EXPECT_STREQ(Gizmo_GetName(lamp), "Lamp");
    EXPECT_EQ(Gizmo_GetPosition(lamp), &lampData.position);
    QoVec lo{}, hi{};
    Gizmo_GetBounds(lamp, &lo, &hi);
    EXPECT_EQ(hi.x, 6.0f);
    // A light record is not placed, so the answer is 0 even with a valid position.
    EXPECT_EQ(Gizmo_Place(lamp, &lampData.position, 1, 2, 3, 4, 5, 6), 0);
}

TEST_F(GizFindTest, ALightKindWithoutFunctionsHasOneDefaultOutput) {
    int data = 0;
    GIZMO* mark = gizmos->AddLight(kMarks, &data);
    EXPECT_EQ(Gizmo_GetOutputCount(set, mark), 1);
    EXPECT_STREQ(Gizmo_GetOutputName(set, mark, 0), "default");
    EXPECT_EQ(Gizmo_GetOutput(set, mark, 0, 1), 0);
    EXPECT_EQ(Gizmo_IsVisible(set, mark), 0);
    EXPECT_EQ(Gizmo_Activate(set, mark, 1), 0);
    EXPECT_EQ(Gizmo_SetVisibility(set, mark, 1), 0);
    EXPECT_EQ(Gizmo_SetFinished(set, mark, 1, 1), 0);
    EXPECT_EQ(Gizmo_GetName(mark), nullptr);
    EXPECT_EQ(Gizmo_GetPosition(mark), nullptr);
    // Sevens rather than zeros, so that a function that cleared the bounds would be noticed.
    QoVec lo{7, 7, 7}, hi{};
    Gizmo_GetBounds(mark, &lo, &hi);
    EXPECT_EQ(lo.x, 7.0f) << "left alone";
    EXPECT_EQ(Gizmos_FindByName(set, kMarks, ""), nullptr) << "no names to search";
}

TEST_F(GizFindTest, NullSetOrGizmoGivesNothing) {
    GizFindGizmo* door = AddDoor("Door");
    EXPECT_EQ(Gizmo_GetOutputCount(nullptr, door), 0);
    EXPECT_EQ(Gizmo_GetOutputCount(set, nullptr), 0);
    EXPECT_EQ(Gizmo_GetOutputName(nullptr, door, 0), nullptr);
    EXPECT_EQ(Gizmo_GetOutput(set, nullptr, 0, 0), 0);
    EXPECT_EQ(Gizmo_IsVisible(nullptr, door), 0);
    EXPECT_EQ(Gizmo_Activate(set, nullptr, 1), 0);
    EXPECT_EQ(Gizmo_SetVisibility(nullptr, door, 0), 0);
    // The hide call with a null set must not have reached the door: it is still visible.
    EXPECT_EQ(door->flags & kGizmoVisible, kGizmoVisible);
    EXPECT_EQ(Gizmo_SetFinished(nullptr, door, 1, 1), 0);
    EXPECT_EQ(Gizmo_GetName(nullptr), nullptr);
    EXPECT_EQ(Gizmo_GetPosition(nullptr), nullptr);
    EXPECT_EQ(Gizmo_Place(nullptr, nullptr, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(GizFindTest, PlacingGoesToTheManagerWithUnitScale) {
    GizFindGizmo* door = AddDoor("Door");
    GizTestManager* m = gizmos->Manager(kDoors);
    const QoVec at{1, 2, 3};
    // The 99 is not passed on: the manager gets the words 10, 11, 12, 13 and 14.
    EXPECT_EQ(Gizmo_Place(door, &at, 10, 11, 12, 99, 13, 14), 1);
    EXPECT_EQ(m->placed.gizmo, door);
    EXPECT_EQ(m->placed.position, &at);
    EXPECT_EQ(std::vector<int32_t>(m->placed.words, m->placed.words + 5),
              std::vector<int32_t>({10, 11, 12, 13, 14}));
    EXPECT_EQ(m->placed.scale, 1.0f);
    EXPECT_EQ(m->placed.value, 0.0f);
    // Any answer that is not zero is turned into 1.
    m->placeAnswer = 7;
    EXPECT_EQ(Gizmo_Place(door, &at, 0, 0, 0, 0, 0, 0), 1);
    m->placeAnswer = 0;
    EXPECT_EQ(Gizmo_Place(door, &at, 0, 0, 0, 0, 0, 0), 0);
}

// ---------------------------------------------------------------------------
// The outputs export, read back through the binary stream.

class GizFindExportTest : public GizFindTest {
protected:
    void SetUp() override {
        GizFindTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qo-gizfind-XXXXXX").string();
        // mkdtemp writes the directory's real name over the X characters in place, which is why
        // the pattern is a modifiable string that is copied to root afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // The closing slash lets a bare file name such as "outputs.bin" follow the root directly.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        BinFileResetForTests();
    }
    void TearDown() override {
        BinFileResetForTests();
        QoFileResetForTests();
        std::error_code ec;
        // With an error_code a failed removal does not throw, so the base TearDown below still
        // runs.
        std::filesystem::remove_all(root, ec);
        GizFindTest::TearDown();
    }
    // Reads what the export wrote, as text lines.
    std::vector<std::string> ReadBack(const char* name) {
        std::vector<std::string> out;
        // Has to come before the open, as it picks the source for the next one.
        BinFileSetNextSource(kBinFileSourceFile);
        if (!BinFileOpen(name, kBinFileRead))
            return out;
        // Reads a text with an integer length that counts the ending zero: "Door01" is stored with
        // 7 and comes back as 6 characters. A length of 0 means no text, and an unlikely one is
        // reported without reading on.
        auto text = [&]() {
            const int32_t n = BinFileReadInt();
            if (n <= 0 || n > 256)
                return std::string(n == 0 ? "<none>" : "<bad>");
            std::string s(size_t(n), '\0');
            BinFileRead(s.data(), n);
            return s.back() == 0 ? s.substr(0, size_t(n - 1)) : "<unterminated>";
        };
        // Prefixes differ from other texts in having a single byte for the length, again with the
        // ending zero counted.
        auto prefix = [&]() {
            const int32_t n = BinFileReadByte();
            std::string s(size_t(n), '\0');
            BinFileRead(s.data(), n);
            return "prefix " + s.substr(0, size_t(n > 0 ? n - 1 : 0));
        };
        out.push_back("version " + std::to_string(BinFileReadInt()));
        const int32_t kinds = BinFileReadInt();
        if (kinds < 0 || kinds > kGizTypeMaxKinds) {  // not a file this export wrote
            BinFileClose();
            out.push_back("bad kind count");
            return out;
        }
        for (int32_t k = 0; k < kinds; ++k) {
            out.push_back("kind " + text());
            out.push_back(prefix());
            // The caps here and on the outputs keep a damaged count from making the loops run for
            // very long.
            const int32_t count = std::min(BinFileReadInt(), 1024);
            for (int32_t g = 0; g < count; ++g) {
                std::string line = " " + text() + ":";
                const int32_t outputs = std::min(BinFileReadInt(), 256);
                for (int32_t o = 0; o < outputs; ++o)
                    line += " " + text();
                out.push_back(line);
            }
        }
        // The kind loop does not set this, so a test has to set hasSpecial itself; a wrong value
        // would shift every later read.
        if (hasSpecial) {
            out.push_back(prefix());
            // The special section keeps its output count in one byte, while the gizmos above use
            // an integer.
            const int32_t outputs = BinFileReadByte();
            std::string line = " special:";
            for (int32_t o = 0; o < outputs; ++o)
                line += " " + text();
            out.push_back(line);
        }
        const int32_t objects = BinFileReadInt();
        for (int32_t i = 0; i < objects; ++i)
            out.push_back("object " + text());
        // Catches a file that ends before all the fields were read.
        out.push_back(BinFileBytesPastEnd() == 0 ? "end" : "past the end");
        BinFileClose();
        return out;
    }

    std::string root;
    bool hasSpecial = false;
};

TEST_F(GizFindExportTest, EveryKindGizmoAndOutputIsWrittenAndTheOldFileKept) {
    AddDoor("Door01");
    GizFindLamp lampData{"Lamp"};
    AddLamp(&lampData);
    int mark = 0;
    gizmos->AddLight(kMarks, &mark);
    const char* objects[] = {"Crate", "Barrel"};
    ASSERT_EQ(GizmoOutputs_Export(set, "outputs.bin", objects, 2), 1);
    const std::vector<std::string> expected = {
        "version 4",  "kind GizDoor",     "prefix Door",  " Door01: opened closed", "kind GizLever",
        "prefix Lev", "kind GizLamp",     "prefix Lamp",  " Lamp: off off lit",     "kind GizMark",
        "prefix ",    " <none>: default", "object Crate", "object Barrel",          "end"};
    EXPECT_EQ(ReadBack("outputs.bin"), expected);
    // A first export finds no old file, so there is nothing to back up.
    EXPECT_FALSE(std::filesystem::exists(root + "/outputs.bin.bak"));

    // Again: the first file is kept as the backup.
    AddDoor("Door02");
    ASSERT_EQ(GizmoOutputs_Export(set, "outputs.bin", nullptr, 0), 1);
    EXPECT_EQ(ReadBack("outputs.bin.bak"), expected);
    std::vector<std::string> second = ReadBack("outputs.bin");
    ASSERT_GE(second.size(), 5u);
    // Entries 0 to 3 are the version, the first kind, its prefix and Door01, so the new door comes
    // at 4.
    EXPECT_EQ(second[4], " Door02: opened closed");
    EXPECT_EQ(second[second.size() - 2], " <none>: default") << "no objects this time";
}

// The file is little-endian with the swap switch on, and the switch is kept.
// A backup that cannot be made leaves the old file alone; bytes that cannot
// be stored are a failure.
TEST_F(GizFindExportTest, FailuresAreReportedAndTheSwapSwitchIsKept) {
    AddDoor("Door01");
    g_binFileSwap = 1;
    ASSERT_EQ(GizmoOutputs_Export(set, "outputs.bin", nullptr, 0), 1);
    EXPECT_EQ(g_binFileSwap, 1);
    // ReadBack goes through the same stream, so the switch must be off for it to read the
    // little-endian file as it is.
    g_binFileSwap = 0;
    const std::vector<std::string> first = ReadBack("outputs.bin");
    ASSERT_FALSE(first.empty());
    // With its bytes reversed the version would read as 67108864 instead of 4.
    EXPECT_EQ(first[0], "version 4");

    // A directory under the backup's name blocks the copy, so the export has to give up before it
    // touches the old file.
    std::filesystem::create_directory(root + "/outputs.bin.bak");  // no copy can go there
    AddDoor("Door02");
    g_binFileSwap = 1;
    EXPECT_EQ(GizmoOutputs_Export(set, "outputs.bin", nullptr, 0), 0);
    EXPECT_EQ(g_binFileSwap, 1);
    g_binFileSwap = 0;
    EXPECT_EQ(ReadBack("outputs.bin"), first);

    // A file size limit below the export's size: the close cannot store it.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; when it is ignored, a write past the limit
    // fails with an error that the export can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The answer is kept and checked after the limit and the handler are restored, so that the
    // test's own output is not subject to the limit.
    const int32_t answer = GizmoOutputs_Export(set, "short.bin", nullptr, 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(answer, 0);
}

TEST_F(GizFindExportTest, TheSpecialKindAddsItsOutputsAndAMissingRegistryWritesNothing) {
    gizmos.reset();
    gizmos.emplace(std::initializer_list<GizTestKind>{{"GizDoor", "Door"}, {"QoSpecial", "Sp"}});
    // The old pointer went into the destroyed set, so it is taken again here.
    set = &gizmos->set;
    // This kind has no gizmos, so its outputs appear only if the export asks with a record that
    // carries the kind's index 1.
    gizmos->Calls(1).getOutputCount = [](GIZMO* r) { return r->kindIndex == 1 ? 2 : 0; };
    gizmos->Calls(1).getOutputName = [](GIZMO*, int32_t i) { return i ? "moved" : "still"; };
    hasSpecial = true;
    ASSERT_EQ(GizmoOutputs_Export(set, "special.bin", nullptr, 0), 1);
    // "prefix Sp" is expected twice: once in the list of kinds and once at the head of the special
    // section.
    EXPECT_EQ(
        ReadBack("special.bin"),
        (std::vector<std::string>{"version 4", "kind GizDoor", "prefix Door", "kind QoSpecial",
                                  "prefix Sp", "prefix Sp", " special: still moved", "end"}));

    // The set itself is still valid here, so the 0 and the absent file come from the emptied
    // registry alone.
    GizmoTypes_ResetForTests();
    EXPECT_EQ(GizmoOutputs_Export(set, "none.bin", nullptr, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(root + "/none.bin"));
    EXPECT_EQ(GizmoOutputs_Export(nullptr, "none.bin", nullptr, 0), 0);
}

}  // namespace
