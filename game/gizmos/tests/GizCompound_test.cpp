/*
 * Exercises complex gizmos, compounds whose members are copied from the slots of a
 * ComplexTemplate, together with the manager that owns, saves, previews and removes them. The
 * fixture builds a set with a real ComplexGizmoManager as kind 0 and a recording manager of plain
 * parts as kind 1. A test usually makes source parts, passes them to Template, and passes the
 * template to Complex, which makes the copies that members and outputs refer to. Saved turns the
 * manager's state into section bytes, and Load reads such bytes into a new set. Since Load
 * replaces the set, gizmo, template and manager pointers taken earlier must not be used after it.
 */
#include <gtest/gtest.h>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qomath/qomtx.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/tests/giz_test_double.h"
#include "game/gizmos/tests/gizfixture_support.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/leveldata.h"

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A member gizmo with two outputs, "on" and "off".
class CompoundPart : public GizmoBase {
public:
    int GetOutputCount() override { return 2; }
    // The second argument is ignored, so a part reports its value whatever its own flags are. Any
    // gating by visible or active that a test sees is therefore done by the complex gizmo.
    int GetOutput(int i, int) override { return i >= 0 && i < 2 ? out[i] : 0; }
    const char* GetOutputName(int i) override { return i == 0 ? "on" : "off"; }
    void Draw(WorldInfo*, float) override { draws++; }
    void MoveTo(const QoVec* p) override { SetPosition(p); }
    int out[2] = {};
    int draws = 0;
};

// Records every placement preview.
class CompoundPlaceManager : public GizTestManager {
public:
    using GizTestManager::GizTestManager;
    // Nothing is added to the pool. The position is copied out of the caller's pointer and the
    // angle words are cut to 16 bits, so a shot stays valid after the call that made it.
    int PlaceGizmo(GizmoBase* g, const QoVec* p, int w0, int w1, int w2, float, int, int,
                   float) override {
        all.push_back({g, *p, {uint16_t(w0), uint16_t(w1), uint16_t(w2)}});
        return 1;
    }
    void PlaceGizmoRelative(GizmoBase* g, const QoMtx* m, const uint16_t*, int, int, int) override {
        relative.push_back({g, *m});
    }
    struct Shot {
        GizmoBase* gizmo;
        QoVec at;
        uint16_t angles[3];
    };
    struct Relative {
        GizmoBase* gizmo;
        QoMtx matrix;
    };
    std::vector<Shot> all;
    std::vector<Relative> relative;
};

// Little-endian section bytes.
struct CompoundBytes {
    std::vector<uint8_t> b;
    void I32(int32_t v) {
        // Shifting the unsigned value keeps negative numbers well defined: -5 becomes FB FF FF FF.
        // Low byte first, so 3 becomes 03 00 00 00.
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void I16(int16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(uint16_t(v) >> 8));
    }
    void F(float f) {
        int32_t v;
        // Copies the bit pattern instead of converting the number, so 1.0f is written as 00 00 80
        // 3F and not as the integer 1.
        std::memcpy(&v, &f, 4);
        I32(v);
    }
    void Vec(float x, float y, float z) {
        F(x);
        F(y);
        F(z);
    }
    void S(const char* s) {
        const size_t n = std::strlen(s);
        // The length byte counts the terminator, which is written too: "T" becomes 02 54 00. The
        // longest name that fits the byte has 254 characters.
        b.push_back(uint8_t(n + 1));
        b.insert(b.end(), s, s + n + 1);
    }
    // The common part of a gizmo record (file version 11).
    void Common(const char* name, float x, float y, float z) {
        // With a one-letter name the whole part takes 22 bytes: 3 for the name, 12 for the
        // position, two single bytes, 4 for the word and 1 for the attachment.
        S(name);
        Vec(x, y, z);
        b.push_back(0);  // shared flag
        b.push_back(2);  // layer
        I32(9);          // saved word
        b.push_back(0);  // no attachment
    }
};

// Stands in for the blow-up kind's own state lookup, so a test sets a part's state just by writing
// params[0].
uint8_t CompoundBlowUpState(const GizmoBase* g) { return uint8_t(g->params[0]); }

class GizCompoundTest : public GizmoPoolTest {
protected:
    void SetUp() override {
        GizmoPoolTest::SetUp();
        GizCompoundResetForTests();
        GizDiskResetForTests();
        GizStreamResetForTests();
        BinFileResetForTests();
        BlowUpResetForTests();
        QoSetWarningHook([](const char*) {});
        // mkdtemp overwrites the X characters in place, so it needs a writable string, and root is
        // set only after it has succeeded.
        std::string pattern = (fs::temp_directory_path() / "qo-gizcompound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        // The device root ends in a slash while the fixture's own root does not, which is why Load
        // puts a slash after root when it stores a file.
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        MakeSet();
    }
    void TearDown() override {
        // The set and its managers are destroyed while the pool and the module state they were
        // built on still exist. The base class, set up first, is torn down last.
        kinds.reset();
        GizCompoundResetForTests();
        GizDiskResetForTests();
        GizStreamResetForTests();
        BinFileResetForTests();
        BlowUpResetForTests();
        QoFileResetForTests();
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
        // With an error code the removal does not throw, so a directory that cannot be deleted
        // does not end the test run.
        std::error_code ec;
        fs::remove_all(root, ec);
        GizmoPoolTest::TearDown();
    }
    // A fresh set: kind 0 complex gizmos, kind 1 parts.
    void MakeSet() {
        // The old set has to be gone before the new one is built. Assigning the result of
        // make_unique alone would construct the new set first and have both alive on the same
        // world for a moment.
        kinds.reset();
        kinds = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{{"ComplexGizmo", ""}, {"Part", ""}}, &world);
        // Must match the position of "ComplexGizmo" in the list above, which is also the index
        // given to its manager.
        GizFlow_ComplexKindIndex = 0;
        // The set arrives with managers of its own. Each is deleted before its slot is
        // overwritten, and the replacement is told its set before it is used. mgr and parts are
        // plain pointers into the set and are valid only until the next MakeSet.
        delete kinds->set.kinds[0].manager;
        mgr = new ComplexGizmoManager(&world, 0);
        mgr->SetGizmoSet(&kinds->set);
        kinds->set.kinds[0].manager = mgr;
        delete kinds->set.kinds[1].manager;
        parts = new CompoundPlaceManager(&world, 1);
        parts->SetGizmoSet(&kinds->set);
        kinds->set.kinds[1].manager = parts;
    }
    CompoundPart* Part(const char* name, QoVec at = {}, uint16_t yaw = 0) {
        auto* p = static_cast<CompoundPart*>(kinds->Add(1, name, new CompoundPart, at));
        p->angleY = yaw;
        return p;
    }
    struct Slot {
        GizmoBase* gizmo;
        uint32_t word;
    };
    // The low bits of a slot's word choose which outputs of the member the template offers: 1 is
    // "on", 2 is "off" and 3 is both. The sign bit and the kComplexMember flags have other uses.
    ComplexTemplate* Template(const char* name, std::initializer_list<Slot> slots,
                              QoVec origin = {}) {
        ComplexTemplate* t = mgr->AddTemplate();
        std::snprintf(t->name, sizeof t->name, "%s", name);
        t->origin = origin;
        for (const Slot& s : slots) {
            GizmoListItem* item = t->members.Add(s.gizmo, 1);
            item->value = int32_t(s.word);
        }
        // The outputs are derived from the member slots, so this has to follow the last Add. A
        // slot added later does not count until it is called again.
        t->RebuildOutputs();
        return t;
    }
    // A complex gizmo of the template with a copy of each member, as a build
    // makes them.
    ComplexGizmo* Complex(ComplexTemplate* t, QoVec at = {}, uint16_t yaw = 0) {
        auto* c = static_cast<ComplexGizmo*>(mgr->AddGizmo(&world, &at, yaw, 0));
        c->templ = t;
        int i = 0;
        // Makes one copy for each slot, in slot order, so Member(c, i) matches slot i. A copy is a
        // CompoundPart even where the source is itself a complex gizmo. The slot's instance
        // pointer is overwritten by each further Complex call on the same template; it is needed
        // only until the loop below has run.
        for (auto* n = t->members.list.Head(); n; n = GizmoList::List::NodeOf(n->next)) {
            char name[32];
            std::snprintf(name, sizeof name, "copy%d", i++);
            CompoundPart* copy = Part(name, n->value->gizmo->position, n->value->gizmo->angleY);
            copy->templateGizmo = n->value->gizmo;
            copy->flags |= kGizmoMarked;
            c->members.AddTail(copy);
            n->value->instance = copy;
        }
        // Repeats the template's outputs in the same order, but pointing at the copies. The order
        // matters, because names come from the sources and values from the copies, paired by
        // index.
        for (auto* n = t->outputs.Head(); n; n = ComplexOutputList::NodeOf(n->next)) {
            auto* r = new ComplexOutput;
            r->gizmo = t->members.FindItem(n->value->gizmo)->instance;
            r->output = n->value->output;
            c->outputs.AddTail(r);
        }
        return c;
    }
    // The index is not checked, so i must be below the member count, and the member must really be
    // a CompoundPart.
    CompoundPart* Member(ComplexGizmo* c, int i) {
        auto* n = c->members.Head();
        while (i-- > 0)
            n = CMList<GizmoBase*>::NodeOf(n->next);
        return static_cast<CompoundPart*>(n->value);
    }
    // The section's bytes as the manager writes them.
    std::vector<uint8_t> Saved() {
        // The write fails the test if it does not fit this buffer. A negative length from
        // GizWrite_End is reported and then treated as an empty section, so the resize never sees
        // it.
        std::vector<uint8_t> buffer(4096);
        GizWrite_Begin(buffer.data(), int32_t(buffer.size()), 0);
        mgr->SaveSection(nullptr, kGizFileVersion);
        const int32_t n = GizWrite_End();
        EXPECT_GE(n, 0);
        buffer.resize(size_t(n < 0 ? 0 : n));
        return buffer;
    }
    // Loads a file with the section's body into a fresh set; the result.
    int32_t Load(const std::vector<uint8_t>& body) {
        // Everything made before is destroyed here, so the bytes must be complete by now. In
        // Load(Saved()) they are, since the argument is evaluated first.
        MakeSet();
        GizFixtureSection s;
        s.typeName = "ComplexGizmo";
        s.raw = true;
        s.body = body;
        GizFixture_Store(root + "/levels/yard/Yard.giz",
                         GizFixture_Write(kGizFileVersion, {s}, {}));
        // The name is given with backslashes and no extension, yet has to find the Yard.giz stored
        // just above under the temporary root.
        LoadGizmoSys(&kinds->set, &world, "levels\\yard\\Yard");
        return GizLoad_LastResult();
    }

    WorldInfo world{};
    std::string root;
    std::unique_ptr<GizTestSet> kinds;
    ComplexGizmoManager* mgr = nullptr;
    CompoundPlaceManager* parts = nullptr;
};

TEST_F(GizCompoundTest, OutputsComeFromTheMembersAndAreNamedAfterThem) {
    CompoundPart* lever = Part("lever");
    CompoundPart* door = Part("door");
    ComplexTemplate* t = Template("Crane", {{lever, 3}, {door, 3}});
    ComplexGizmo* c = Complex(t);
    ASSERT_EQ(c->GetOutputCount(), 4);
    const char* names[] = {"lever.on", "lever.off", "door.on", "door.off"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(c->GetOutputName(i), names[i]);
    EXPECT_EQ(c->GetOutputName(4), nullptr);
    EXPECT_EQ(c->GetOutputName(-1), nullptr);

    // Set on the copy and not on the source. With two outputs for each member, member 1 and output
    // 1 give index 2 * 1 + 1 = 3.
    Member(c, 1)->out[1] = 1;  // door.off
    struct Case {
        uint16_t flags;
        int force;
        int expected;
    } cases[] = {
        {kGizmoVisible | kGizmoActive, 0, 1},
        {kGizmoActive, 0, 0},   // hidden
        {kGizmoVisible, 0, 0},  // switched off
        {kGizmoActive, 1, 1},
        {0, 1, 1},
    };
    // Without force, both the visible and the active bit are needed for the 1 to come through.
    // Force skips that check but not the range check: index 4 is past the end and reads 0 even
    // when forced.
    for (const Case& k : cases) {
        c->flags = k.flags;
        EXPECT_EQ(c->GetOutput(3, k.force), k.expected) << k.flags << " " << k.force;
        EXPECT_EQ(c->GetOutput(2, k.force), 0);
        EXPECT_EQ(c->GetOutput(4, 1), 0);
    }

    // Only the bits of outputs the member has count, and eight at most.
    CompoundPart* more[5];
    for (int i = 0; i < 5; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "m%d", i);
        more[i] = Part(name);
    }
    // Counted slot by slot: m0 gives 2 although far more bits are set, m1 gives 2, m2 gives only
    // "off", m3 gives 2, and m4 could give 2 but only one place is left of the eight. Index 4
    // follows the four outputs of m0 and m1, so it is m2.off.
    ComplexTemplate* big = Template(
        "Big",
        {{more[0], 0x1FFFFFFF}, {more[1], 3}, {more[2], 0xE0000002}, {more[3], 3}, {more[4], 3}});
    EXPECT_EQ(big->outputs.count, kComplexOutputsMax);
    EXPECT_STREQ(Complex(big)->GetOutputName(4), "m2.off");

    // A complex source names its own output first.
    std::snprintf(c->name, sizeof c->name, "C1");
    EXPECT_STREQ(Complex(Template("Outer", {{c, 1}}))->GetOutputName(0), "C1.lever.on");

    // Two templates whose first outputs are each other's complex gizmos: the
    // chain of names stops.
    auto* a = static_cast<ComplexGizmo*>(mgr->AddGizmo(&world, nullptr, 0, 0));
    auto* b = static_cast<ComplexGizmo*>(mgr->AddGizmo(&world, nullptr, 0, 0));
    std::snprintf(a->name, sizeof a->name, "A");
    std::snprintf(b->name, sizeof b->name, "B");
    ComplexTemplate* ta = Template("TA", {{b, 1}, {lever, 1}});
    ComplexTemplate* tb = Template("TB", {{a, 1}, {door, 1}});
    a->templ = ta;
    b->templ = tb;
    // Both templates were rebuilt when they were made, but at that time neither a nor b had a
    // template. Their outputs have to be worked out again now that the loop is closed.
    ta->RebuildOutputs();
    tb->RebuildOutputs();
    const char* cycle = a->GetOutputName(0);
    ASSERT_NE(cycle, nullptr);
    // Only the start is compared: a's first output belongs to b, whose first output belongs to a,
    // and so on. Where the chain breaks off is left open.
    EXPECT_EQ(std::string(cycle).rfind("B.A.B.", 0), 0u) << cycle;
}

TEST_F(GizCompoundTest, ALongSourceNameIsCutToTheNameBuffer) {
    const char* longName = "abcdefghijklmnopqrstuvwxyz01234";  // 31 characters
    CompoundPart* p = Part(longName);
    ComplexGizmo* c = Complex(Template("Long", {{p, 2}}));
    const char* name = c->GetOutputName(0);
    ASSERT_NE(name, nullptr);
    // The 31 characters fill a 32-byte buffer together with the terminator, so nothing of ".off"
    // fits and the name appears alone.
    EXPECT_EQ(std::strlen(name), size_t(kComplexNameSize - 1));
    EXPECT_EQ(std::string(name), longName);
    // A name that fills its field without a terminator stays inside it too.
    std::memset(p->name, 'x', sizeof p->name);
    EXPECT_EQ(std::string(c->GetOutputName(0)), std::string(31, 'x'));
}

TEST_F(GizCompoundTest, SwitchingOnResetsTheGraphAndOffKeepsPendingButClearsDone) {
    CompoundPart* lever = Part("lever");
    ComplexGizmo* c = Complex(Template("Crane", {{lever, 1}}));
    c->graph = new GIZFLOW;
    auto* box = new FLOWBOX;
    c->graph->boxes.InsertAfter(box, nullptr);
    const uint16_t busy =
        kFlowPending | kFlowDone | kFlowFinishing | kFlowWatching | kFlowLoopCounting;

    // Every bit is set so that the check also shows which one survives: switching off must leave
    // exactly kFlowPending.
    box->flags = busy;
    c->graph->pass = 7;
    c->SetActive(0);
    EXPECT_EQ(box->flags, kFlowPending);
    EXPECT_EQ(c->graph->pass, 0);
    EXPECT_FALSE(c->flags & kGizmoActive);
    EXPECT_FALSE(Member(c, 0)->flags & kGizmoActive);

    box->flags = kFlowDone | kFlowWatching;
    c->graph->pass = 3;
    EXPECT_EQ(c->SetActive(1), 2);
    EXPECT_EQ(box->flags & (kFlowDone | kFlowWatching), 0);
    EXPECT_TRUE(box->flags & kFlowPending);  // a box without parents starts again
    EXPECT_EQ(c->graph->pass, 0);
    EXPECT_TRUE(c->flags & kGizmoActive);
    EXPECT_TRUE(Member(c, 0)->flags & kGizmoActive);

    // Locked off, it stays off whatever is asked.
    c->complexFlags |= kComplexLockedOff;
    // Gizmo and member are both on at this point, so with the lock set the call has to turn them
    // off and not merely refuse to turn them on. Visibility is not affected by the lock.
    c->SetActive(1);
    EXPECT_FALSE(c->flags & kGizmoActive);
    EXPECT_FALSE(Member(c, 0)->flags & kGizmoActive);

    c->SetVisible(0);
    EXPECT_FALSE(Member(c, 0)->flags & kGizmoVisible);
    c->SetVisible(1);
    EXPECT_TRUE(Member(c, 0)->flags & kGizmoVisible);
}

TEST_F(GizCompoundTest, MembersAreTurnedWithTheComplexGizmo) {
    // Anchor: the first member with a non-negative word; the second member
    // sits one unit along x from it.
    CompoundPart* skipped = Part("skipped", {9, 9, 9});
    CompoundPart* base = Part("base", {10, 0, 0});
    CompoundPart* arm = Part("arm", {11, 0, 0}, 0x1000);
    ComplexTemplate* t = Template("Crane", {{skipped, 0x80000000}, {base, 0}, {arm, 0}});
    ComplexGizmo* c = Complex(t, {5, 1, 5}, 0x4000);

    // The arm's offset from the anchor is (11, 0, 0) - (10, 0, 0) = (1, 0, 0). A yaw of 0x4000 is
    // a quarter turn and takes it to (0, 0, -1), so it lands at (5, 1, 5) + (0, 0, -1) = (5, 1,
    // 4). The yaws add up: 0x1000 + 0x4000 = 0x5000.
    c->UpdatePlacement();
    const QoVec& at = Member(c, 2)->position;
    EXPECT_NEAR(at.x, 5.0f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
    EXPECT_NEAR(at.z, 4.0f, 1e-5f);
    EXPECT_EQ(Member(c, 2)->angleY, 0x5000);

    const QoVec to = {0, 1, 0};
    c->MoveTo(&to);
    EXPECT_NEAR(Member(c, 2)->position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(Member(c, 2)->position.z, -1.0f, 1e-5f);
    EXPECT_EQ(c->position.x, 5.0f);  // its own position is not changed here

    // Previews: the same turn by the yaw word; x and z turns compose.
    const QoVec p = {5, 1, 5};
    parts->all.clear();
    ASSERT_EQ(mgr->PlaceGizmo(c, &p, 0, 0x4000, 0, 1.0f, 0, 0, 0.0f), 1);
    // The slot passed over as the anchor is still previewed, so there are three shots. They name
    // the template's sources and not the copies in c.
    ASSERT_EQ(parts->all.size(), 3u);
    EXPECT_EQ(parts->all[2].gizmo, arm);
    EXPECT_NEAR(parts->all[2].at.x, 5.0f, 1e-5f);
    EXPECT_NEAR(parts->all[2].at.z, 4.0f, 1e-5f);
    // One unit of rounding is allowed. Taking the difference as a signed 16-bit value keeps the
    // check right across the wrap, where 0xFFFF and 0 are one unit apart.
    EXPECT_LE(std::abs(int16_t(parts->all[2].angles[1] - 0x5000)), 1);

    arm->angleX = 0x0800;
    arm->angleZ = 0x0300;
    parts->all.clear();
    mgr->PlaceGizmo(c, &p, 0x0400, 0x2000, 0x0200, 1.0f, 0, 0, 0.0f);
    ASSERT_EQ(parts->all.size(), 3u);
    QoMtx own;
    QoMtx turn;
    QoMtx want;
    QoMtx got;
    Gizmo_MtxFromAngles(&own, 0x0800, 0x1000, 0x0300);
    Gizmo_MtxFromAngles(&turn, 0x0400, 0x2000, 0x0200);
    // The member's own turn comes first and the complex gizmo's turn after it. Matrices are
    // compared instead of angle words because different sets of three angles can describe the same
    // rotation.
    QoMtxMul(&want, &own, &turn);
    const uint16_t* a = parts->all[2].angles;
    Gizmo_MtxFromAngles(&got, a[0], a[1], a[2]);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got.m[r][k], want.m[r][k], 2e-4f) << r << k;

    // Relative previews: each member gets the given matrix moved by its
    // turned offset; its own angles are not combined in.
    Gizmo_MtxFromAngles(&turn, 0, 0x4000, 0);
    turn.m[3][0] = 5;
    turn.m[3][1] = 1;
    turn.m[3][2] = 5;
    // The offset (1, 0, 0) is turned to (0, 0, -1) as before, so the arm's matrix is at (5, 1, 4).
    // The rotation part is compared exactly, since it must be the one passed in.
    mgr->PlaceGizmoRelative(c, &turn, nullptr, 0, 0, 0);
    ASSERT_EQ(parts->relative.size(), 3u);
    const QoMtx& m = parts->relative[2].matrix;
    EXPECT_EQ(parts->relative[2].gizmo, arm);
    EXPECT_NEAR(m.m[3][0], 5.0f, 1e-5f);
    EXPECT_NEAR(m.m[3][2], 4.0f, 1e-5f);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m.m[r][k], turn.m[r][k]) << r << k;
}

TEST_F(GizCompoundTest, PreviewsLeaveOutHiddenAndToggledMembers) {
    CompoundPart* plain = Part("plain");
    CompoundPart* toggled = Part("toggled");
    CompoundPart* previewless = Part("previewless");
    ComplexTemplate* t = Template(
        "Crane",
        {{plain, 0}, {toggled, kComplexMemberToggled}, {previewless, kComplexMemberPreviewless}});
    ComplexGizmo* c = Complex(t);
    EXPECT_EQ(c->HasBuilderToggle(), 1);
    const QoVec p = {};
    // The plain member appears in both rounds, the toggled one only while the toggle is on, and
    // the previewless one in neither. The order of the slots is kept, so the lists can be compared
    // directly.
    for (int on : {1, 0}) {
        c->SetBuilderToggle(on);
        EXPECT_EQ(c->GetBuilderToggle(), on);
        parts->all.clear();
        mgr->PlaceGizmo(c, &p, 0, 0, 0, 1.0f, 0, 0, 0.0f);
        std::vector<GizmoBase*> placed;
        for (const auto& s : parts->all)
            placed.push_back(s.gizmo);
        std::vector<GizmoBase*> expected = {plain};
        if (on)
            expected.push_back(toggled);
        EXPECT_EQ(placed, expected) << on;
    }
    // The loop ended with the toggle off, so the flip turns it on and returns the new state.
    EXPECT_EQ(c->FlipBuilderToggle(), 1);
    EXPECT_EQ(c->GetBuilderToggle(), 1);
    EXPECT_EQ(Complex(Template("Plain", {{plain, 0}}))->HasBuilderToggle(), 0);
}

TEST_F(GizCompoundTest, PreviewsOfATemplateHoldingItselfStop) {
    CompoundPart* lever = Part("lever");
    ComplexTemplate* t = Template("Loop", {{lever, 0}});
    ComplexGizmo* c = Complex(t);
    // Added after c was built, so the loop exists only in the template: previewing c shows the
    // lever and then meets c again. c's own member list does not contain c.
    t->members.Add(c, 1);
    const QoVec p = {};
    QoMtx m;
    QoMtxSetIdentity(&m);
    // Each level of nesting shows the lever once, so the number of shots equals the depth limit.
    // The second round would come out short if the depth reached by the first were not given back
    // afterwards.
    for (int round = 0; round < 2; ++round) {
        parts->all.clear();
        EXPECT_EQ(mgr->PlaceGizmo(c, &p, 0, 0, 0, 1.0f, 0, 0, 0.0f), 1);
        EXPECT_EQ(parts->all.size(), size_t(kComplexBuildRounds)) << round;
        mgr->PlaceGizmoRelative(c, &m, nullptr, 0, 0, 0);
    }
    // Held in many slots, each outermost preview still makes a bounded
    // number of member previews.
    for (int i = 0; i < 7; ++i)
        t->members.Add(c, 0);
    for (int round = 0; round < 2; ++round) {
        parts->all.clear();
        parts->relative.clear();
        EXPECT_EQ(mgr->PlaceGizmo(c, &p, 0, 0, 0, 1.0f, 0, 0, 0.0f), 1);
        mgr->PlaceGizmoRelative(c, &m, nullptr, 0, 0, 0);
        for (size_t n : {parts->all.size(), parts->relative.size()}) {
            EXPECT_GE(n, size_t(kComplexBuildRounds)) << round;
            EXPECT_LE(n, 256u) << round;
        }
    }
}

TEST_F(GizCompoundTest, TheSectionReadsBackWhatItWrote) {
    EXPECT_TRUE(Saved().empty());  // no templates: nothing at all

    CompoundPart* lever = Part("lever");
    CompoundPart* door = Part("door");
    ComplexTemplate* crane =
        Template("Crane", {{lever, 0x20000003}, {door, 0x80000001}}, {1, 2, 3});
    Template("Empty", {}, {4, 5, 6});
    ComplexGizmo* c = Complex(crane, {7, 8, 9}, 0x1234);
    std::snprintf(c->name, sizeof c->name, "crane1");
    c->toggleWord = kComplexToggleOff;
    c->savedWord = 0x55;
    auto* orphan = static_cast<ComplexGizmo*>(mgr->AddGizmo(&world, nullptr, 0x10, 0));
    std::snprintf(orphan->name, sizeof orphan->name, "orphan");
    const std::vector<uint8_t> body = Saved();

    // The section is the only one in the file, so no parts named "lever" or "door" exist in the
    // new set. The slots must keep their names and words without a gizmo behind them.
    ASSERT_EQ(Load(body), kGizLoadOk);
    ASSERT_EQ(mgr->templates.count, 2);
    // The odd spelling shows that template names are matched without regard to case.
    ComplexTemplate* t = mgr->FindTemplate("cRANE");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->origin.z, 3.0f);
    ASSERT_EQ(t->members.Count(), 2);
    GizmoListItem* first = t->members.list.Head()->value;
    GizmoListItem* second = GizmoList::List::NodeOf(t->members.list.Head()->next)->value;
    EXPECT_STREQ(first->name, "lever");
    EXPECT_EQ(uint32_t(first->value), 0x20000003u);
    EXPECT_STREQ(second->name, "door");
    EXPECT_EQ(uint32_t(second->value), 0x80000001u);
    ASSERT_NE(mgr->FindTemplate("Empty"), nullptr);
    EXPECT_EQ(mgr->FindTemplate("Empty")->origin.x, 4.0f);

    ASSERT_EQ(mgr->gizmos.count, 2);
    ComplexGizmo* back = nullptr;
    ComplexGizmo* orphanBack = nullptr;
    // Any gizmo not called "crane1" ends up in orphanBack. That is unambiguous only because the
    // count of two was asserted just before.
    for (GizmoBase* g = mgr->gizmos.Head(); g; g = g->Next())
        (std::strcmp(g->name, "crane1") == 0 ? back : orphanBack) = static_cast<ComplexGizmo*>(g);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(orphanBack, nullptr);
    EXPECT_EQ(back->templ, t);
    EXPECT_EQ(back->angleY, 0x1234);
    EXPECT_EQ(back->toggleWord, kComplexToggleOff);
    EXPECT_EQ(back->savedWord, 0x55);
    EXPECT_EQ(back->position.y, 8.0f);
    EXPECT_EQ(orphanBack->templ, nullptr);
    EXPECT_EQ(orphanBack->angleY, 0x10);
}

TEST_F(GizCompoundTest, OlderSectionsReadTheirTemplateForms) {
    for (int32_t version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        CompoundBytes s;
        s.I32(version);
        s.I32(1);
        s.S("Old");
        s.Vec(1, 2, 3);
        // From version 3 on, the member count is a 32-bit number after an additional word, and
        // each member has a name and a word. Earlier versions have a 16-bit count and a name with
        // a vector, which is skipped, so the member's word reads as 0.
        if (version >= 3) {
            s.I32(1);
            s.I32(2);
            s.S("lever");
            s.I32(0x5);
            s.S("door");
            s.I32(0x6);
        } else {
            s.I16(2);
            s.S("lever");
            s.Vec(7, 7, 7);
            s.S("door");
            s.Vec(7, 7, 7);
        }
        s.I32(1);
        // Versions 0 and 1 put a name and a position ahead of the record. The common part repeats
        // both and wins: the gizmo must come out as "crane" at z = 7, not "early" at z = 1.
        if (version < 2) {
            s.S("early");
            s.Vec(1, 1, 1);
        }
        s.I16(0x2000);
        s.S("OLD");
        s.Common("crane", 5, 6, 7);
        ASSERT_EQ(Load(s.b), kGizLoadOk);
        ComplexTemplate* t = mgr->FindTemplate("old");
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->members.Count(), 2);
        EXPECT_STREQ(t->members.list.Head()->value->name, "lever");
        EXPECT_EQ(t->members.list.Head()->value->value, version >= 3 ? 5 : 0);
        ASSERT_EQ(mgr->gizmos.count, 1);
        auto* c = static_cast<ComplexGizmo*>(mgr->gizmos.Head());
        EXPECT_STREQ(c->name, "crane");
        EXPECT_EQ(c->position.z, 7.0f);
        EXPECT_EQ(c->angleY, 0x2000);
        EXPECT_EQ(c->templ, t);
        EXPECT_EQ(c->toggleWord, 0);
        EXPECT_EQ(c->layer, 2);
    }
}

TEST_F(GizCompoundTest, AConvertedLevelDropsTheComplexGizmosOfItsTemplates) {
    CompoundPart* lever = Part("lever");
    ComplexGizmo* c = Complex(Template("Crane", {{lever, 1}}));
    std::snprintf(c->name, sizeof c->name, "crane1");
    const std::vector<uint8_t> body = Saved();

    LevelData level{};
    world.level = &level;
    struct Case {
        uint32_t levelFlags;
        uint8_t worldFlags;
        int32_t kept;
    } cases[] = {
        {0, 0, 1},
        {kLevelFlagGizConverted, 0, 0},
        {kLevelFlagGizConverted, kWorldSubWorld, 1},
    };
    // The flag alone drops templates and gizmos, while a sub-world keeps them in spite of it. The
    // load reports success either way, so dropping them does not count as damage.
    for (const Case& k : cases) {
        level.flags = k.levelFlags;
        world.worldFlagByte = k.worldFlags;
        ASSERT_EQ(Load(body), kGizLoadOk);
        EXPECT_EQ(mgr->templates.count, k.kept) << k.levelFlags << " " << int(k.worldFlags);
        EXPECT_EQ(mgr->gizmos.count, k.kept);
    }
    // level is a local of this test, but world belongs to the fixture and is still used in
    // TearDown.
    world.level = nullptr;
    world.worldFlagByte = 0;
}

TEST_F(GizCompoundTest, DamagedSectionsStopWithinTheirBytes) {
    CompoundPart* lever = Part("lever");
    CompoundPart* door = Part("door");
    ComplexTemplate* t = Template("Crane", {{lever, 3}, {door, 1}});
    Complex(t, {1, 2, 3}, 0x100);
    Complex(t, {4, 5, 6}, 0x200);
    const std::vector<uint8_t> good = Saved();

    // Every cut of a good section reads no more than it holds.
    for (size_t n = 0; n < good.size(); ++n) {
        const int32_t result = Load(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        // Either result is accepted, because some cuts fall where the rest reads as a valid
        // shorter section. The counts must never exceed what the uncut section holds.
        EXPECT_TRUE(result == kGizLoadOk || result == kGizLoadCorrupt) << n;
        EXPECT_LE(mgr->templates.count, 1) << n;
        EXPECT_LE(mgr->gizmos.count, 2) << n;
    }

    // Builds a version 4 section that always holds exactly one template, one member and one gizmo,
    // whatever the three counts claim.
    auto counts = [](int32_t templates, int32_t members, int32_t gizmos) {
        CompoundBytes s;
        s.I32(4);
        s.I32(templates);
        s.S("T");
        s.Vec(0, 0, 0);
        s.I32(1);
        s.I32(members);
        s.S("m");
        s.I32(1);
        s.I32(gizmos);
        s.I16(0);
        s.S("T");
        s.I32(0);
        s.Common("c", 0, 0, 0);
        return s.b;
    };
    struct Case {
        std::vector<uint8_t> body;
        int32_t templates;
        int32_t gizmos;
    } cases[] = {
        {counts(1, 1, 1), 1, 1},  {counts(0x7FFFFFFF, 1, 1), 0, 0},
        {counts(-1, 1, 1), 0, 0}, {counts(1, 0x7FFFFFFF, 1), 1, 0},
        {counts(1, -5, 1), 1, 0}, {counts(1, 1, 0x7FFFFFFF), 1, 0},
        {counts(1, 1, -1), 1, 0},
    };
    // An impossible count ends the reading at that point, while what was finished before it stays.
    // A bad template count leaves nothing, and a bad member or gizmo count leaves the template but
    // no gizmo. The load as a whole still succeeds.
    for (const Case& k : cases) {
        EXPECT_EQ(Load(k.body), kGizLoadOk);
        EXPECT_EQ(mgr->templates.count, k.templates);
        EXPECT_EQ(mgr->gizmos.count, k.gizmos);
    }
    // A damaged name length stops the section.
    std::vector<uint8_t> badName = counts(1, 1, 1);
    // Byte 8 follows the 4-byte version and the 4-byte template count, so it is the length byte of
    // the template name "T".
    badName[8] = 0xC0;
    Load(badName);
    EXPECT_EQ(mgr->templates.count, 0);
    EXPECT_EQ(mgr->gizmos.count, 0);
    // So does a damaged template name in a complex gizmo's record: its gizmo
    // goes again and the next record is not read.
    CompoundBytes badGizmo;
    badGizmo.b = counts(1, 1, 2);
    // Byte 44 is the length of the template name in the first gizmo record: 8 bytes of header, 3
    // of name, 12 of origin, 4 + 4 of words, 3 + 4 for the member, 4 for the gizmo count and 2 for
    // the yaw. The record appended below is intact, so the count of two is true and this byte is
    // the only damage.
    badGizmo.b[44] = 0xC0;
    badGizmo.I16(0);
    badGizmo.S("T");
    badGizmo.I32(0);
    badGizmo.Common("d", 0, 0, 0);
    EXPECT_EQ(Load(badGizmo.b), kGizLoadOk);
    EXPECT_EQ(mgr->templates.count, 1);
    EXPECT_EQ(mgr->gizmos.count, 0);
}

TEST_F(GizCompoundTest, ProgressKeepsOneActiveAndOneVisibleBitPerComplexGizmo) {
    // With no complex gizmos there is nothing to record, so no progress object is made.
    EXPECT_EQ(mgr->CreateProgress(&world), nullptr);
    ComplexTemplate* t = Template("T", {});
    ComplexGizmo* c[3] = {Complex(t), Complex(t), Complex(t)};
    c[0]->flags = kGizmoActive;
    c[1]->flags = kGizmoVisible;
    c[2]->flags = kGizmoVisible | kGizmoActive;
    auto* progress = static_cast<GizmoProgress*>(mgr->CreateProgress(&world));
    ASSERT_NE(progress, nullptr);
    ASSERT_EQ(progress->itemCount, 2);
    GizmoProgress_SetAllDefaults(&world, progress);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(progress->Item(0)->GetBit(i) && progress->Item(1)->GetBit(i));
    mgr->StoreProgress(&world, progress);
    // All flags are changed after the store so that the restore has something to undo. The marked
    // bit is extra: it must survive, since only the active and visible bits belong to the record.
    for (ComplexGizmo* g : c)
        g->flags = kGizmoVisible | kGizmoActive | kGizmoMarked;
    mgr->RestoreProgress(&world, progress);
    EXPECT_EQ(c[0]->flags, kGizmoActive | kGizmoMarked);
    EXPECT_EQ(c[1]->flags, kGizmoVisible | kGizmoMarked);
    EXPECT_EQ(c[2]->flags, kGizmoVisible | kGizmoActive | kGizmoMarked);
    mgr->RestoreProgress(&world, nullptr);  // Init only
    EXPECT_EQ(c[0]->flags, kGizmoActive | kGizmoMarked);
    delete progress;

    // A record made for one complex gizmo leaves the later ones as they are.
    GizmoProgress small(2);
    // Each item has room for one bit, and both bits are clear. The first gizmo therefore loses
    // both flags, while the other two lie outside the record and keep theirs.
    small.Item(0)->Allocate(1);
    small.Item(1)->Allocate(1);
    for (ComplexGizmo* g : c)
        g->flags = kGizmoVisible | kGizmoActive;
    mgr->RestoreProgress(&world, &small);
    EXPECT_EQ(c[0]->flags, 0);
    EXPECT_EQ(c[1]->flags, kGizmoVisible | kGizmoActive);
    EXPECT_EQ(c[2]->flags, kGizmoVisible | kGizmoActive);
}

TEST_F(GizCompoundTest, RemovedGizmosLeaveNoPointerBehind) {
    CompoundPart* lever = Part("lever");
    CompoundPart* door = Part("door");
    CompoundPart* gate = Part("gate");
    ComplexTemplate* t = Template("Crane", {{lever, 3}, {door, 3}, {gate, 1}});
    ComplexGizmo* c = Complex(t);
    CompoundPart* doorCopy = Member(c, 1);
    CompoundPart* gateCopy = Member(c, 2);
    // Its graph: one box with an entry for each member.
    c->graph = new GIZFLOW;
    auto* box = new FLOWBOX;
    auto* entries = new FLOWGIZMOSET;
    box->data = entries;
    c->graph->boxes.InsertAfter(box, nullptr);
    FLOWGIZMO* entry[3];
    for (int i = 0; i < 3; ++i) {
        entry[i] = new FLOWGIZMO;
        entry[i]->gizmo = Member(c, i);
        entries->gizmos.InsertAfter(entry[i], nullptr);
    }
    doorCopy->out[0] = 1;
    c->flags |= kGizmoVisible | kGizmoActive;
    // The words 3, 3 and 1 give five outputs: lever.on, lever.off, door.on, door.off and gate.on.
    // Index 2 is door.on, the value just set on the copy.
    ASSERT_EQ(c->GetOutput(2, 0), 1);

    // A source goes with its copy: the template drops it and offers the
    // others' outputs, each name read with its own value; the box stays.
    parts->RemoveGizmo(lever, 0);
    // The slot itself stays with an empty gizmo pointer, so the names can still be saved at the
    // end. Both lever outputs go, which moves door.on from index 2 to 0. Names and values have to
    // shift together or they would no longer belong to each other.
    EXPECT_EQ(t->members.list.Head()->value->gizmo, nullptr);
    EXPECT_EQ(c->GetOutputCount(), 3);
    EXPECT_STREQ(c->GetOutputName(0), "door.on");
    EXPECT_EQ(c->GetOutput(0, 0), 1);
    EXPECT_EQ(c->members.count, 2);
    EXPECT_EQ(entry[0]->gizmo, nullptr);
    EXPECT_EQ(entry[1]->gizmo, doorCopy);
    EXPECT_EQ(c->graph->boxes.GetCount(), 1);

    // A held member copy goes: it leaves the holding list, the member list
    // and the graph, and its outputs read 0.
    parts->gizmos.Remove(doorCopy);
    mgr->holding.InsertAfter(doorCopy, nullptr);
    parts->RemoveGizmo(doorCopy, 0);
    EXPECT_EQ(mgr->holding.count, 0);
    EXPECT_EQ(c->members.count, 1);
    // Forced, so the 0 cannot come from the flags. The copy's output was 1 before it was removed,
    // which shows that the dead copy is no longer read.
    EXPECT_EQ(c->GetOutput(0, 1), 0);
    EXPECT_EQ(entry[1]->gizmo, nullptr);

    // A held copy goes with its source.
    parts->gizmos.Remove(gateCopy);
    mgr->holding.InsertAfter(gateCopy, nullptr);
    // Two gizmos are about to go, the source and its copy, but the copy is in the holding list and
    // not counted here. That is why the count falls by only one.
    const int32_t left = parts->gizmos.count;
    parts->RemoveGizmo(gate, 0);
    EXPECT_EQ(mgr->holding.count, 0);
    EXPECT_EQ(parts->gizmos.count, left - 1);
    EXPECT_EQ(c->members.count, 0);
    EXPECT_EQ(entry[2]->gizmo, nullptr);

    // The slots keep their names in the section.
    ASSERT_EQ(Load(Saved()), kGizLoadOk);
    std::vector<std::string> names;
    for (auto* n = mgr->FindTemplate("Crane")->members.list.Head(); n;
         n = GizmoList::List::NodeOf(n->next))
        names.push_back(n->value->name);
    EXPECT_EQ(names, (std::vector<std::string>{"lever", "door", "gate"}));
}

TEST_F(GizCompoundTest, HeldMembersAreDrawnAndGoWithTheirComplexGizmo) {
    CompoundPart* lever = Part("lever");
    CompoundPart* door = Part("door");
    ComplexGizmo* c = Complex(Template("Crane", {{lever, 1}, {door, 1}}));
    ComplexGizmo* other = Complex(Template("Other", {{door, 1}}));
    CompoundPart* held = Member(c, 0);
    parts->gizmos.Remove(held);
    mgr->holding.InsertAfter(held, nullptr);
    const int32_t before = parts->gizmos.count;
    // A complex gizmo made as a member is held too; it draws nothing itself.
    ComplexGizmo* nested = Complex(Template("Inner", {}));
    // Taken out of the manager's own list first, so that it too is reached only through the
    // holding list and through c's members.
    mgr->gizmos.Remove(nested);
    mgr->holding.InsertAfter(nested, nullptr);
    c->members.AddTail(nested);

    mgr->Draw(&world, 0.0f);
    EXPECT_EQ(held->draws, 1);
    EXPECT_EQ(lever->draws, 0);
    EXPECT_EQ(parts->gizmos.count, before);

    // With members held, every member goes with its complex gizmo, held or
    // not; the held one is moved back to its manager first.
    mgr->RemoveGizmo(c, 0);
    EXPECT_EQ(mgr->holding.count, 0);
    // Before the removal the list has lever, door, c's door copy and the copy in other, which
    // makes 4. The held lever copy comes back for a moment, making 5, and then both of c's copies
    // are removed, leaving 3.
    EXPECT_EQ(parts->gizmos.count, before - 1);
    std::vector<GizmoBase*> left;
    for (GizmoBase* g = parts->gizmos.Head(); g; g = g->Next())
        left.push_back(g);
    EXPECT_EQ(left, (std::vector<GizmoBase*>{lever, door, Member(other, 0)}));
    // Without held members nothing else goes.
    mgr->RemoveGizmo(other, 0);
    EXPECT_EQ(parts->gizmos.count, before - 1);
}

TEST_F(GizCompoundTest, ClonesTakeTheTemplateAndTheOwner) {
    ComplexTemplate* t = Template("Crane", {});
    ComplexGizmo* source = Complex(t);
    ComplexGizmo* owner = Complex(t);
    const QoVec at = {1, 2, 3};
    // The yaw is the middle one of the three angle words. The template is taken from the source,
    // while the owner is the gizmo passed in last.
    auto* clone =
        static_cast<ComplexGizmo*>(mgr->CloneGizmo(&world, source, &at, 0, 0x300, 0, owner));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->templ, t);
    EXPECT_EQ(clone->owner, owner);
    EXPECT_EQ(clone->angleY, 0x300);
    EXPECT_EQ(clone->position.y, 2.0f);
    EXPECT_EQ(mgr->FindTemplate("nothing"), nullptr);
    EXPECT_EQ(ComplexGizmos_GetManager(&world), mgr);
}

TEST_F(GizCompoundTest, MemberQueries) {
    CompoundPart* lever = Part("lever");
    CompoundPart* rock = Part("rock");
    ComplexGizmo* c = Complex(Template("Crane", {{lever, 0}, {rock, 0}}));
    // The search goes by the name of the member's source, without regard to case. The copies' own
    // names, such as "copy0", are not looked at.
    EXPECT_EQ(c->FindMemberByName("LEVER"), Member(c, 0));
    EXPECT_EQ(c->FindMemberByName("copy0"), nullptr);
    EXPECT_EQ(c->FindMemberBySource(rock), Member(c, 1));
    EXPECT_EQ(c->FindMemberBySource(c), nullptr);

    // Blow-ups: every blow-up member blown up and every other member hidden.
    Gizmo_LinkedKindIndex[2] = 1;
    BlowUp_GizmoStateReader = CompoundBlowUpState;
    Member(c, 0)->params[0] = kBlowUpStateBlown;
    Member(c, 1)->params[0] = 0;
    EXPECT_EQ(c->TestBlowUpMembers(), 0);  // one not blown up
    Member(c, 1)->params[0] = kBlowUpStateBlown;
    EXPECT_EQ(c->TestBlowUpMembers(), 1);  // every member is of the kind
    Gizmo_LinkedKindIndex[2] = 5;
    EXPECT_EQ(c->TestBlowUpMembers(), 0);  // no blow-up member, visible ones

    // Builder pieces: one for a first connection, two with a second.
    BuilderPieceNode other{0};
    BuilderPieceNode one{0, {&other, nullptr}};
    BuilderPieceNode two{kComplexPieceLockedOff, {&other, &other}};
    // Only in a level the builder made is an instance's level object its piece.
    LevelData level{};
    level.flags2 = kLevelFlag2BuiltByBuilder;
    world.level = &level;
    lever->templateGizmo = rock;
    lever->levelObject = &one;
    rock->templateGizmo = lever;
    rock->levelObject = &two;
    // lever's piece has one connection and counts 1, rock's has two and counts 2, which makes 3.
    // The level objects are set on the sources, not on the copies.
    EXPECT_EQ(c->CountBuilderPieces(), 3);
    c->templateGizmo = lever;
    c->levelObject = &two;
    // The lock is returned only when the mode is 1, the gizmo's own piece carries
    // kComplexPieceLockedOff and the level is marked as built by the builder. The calls below take
    // away one of these conditions at a time and get 0.
    EXPECT_EQ(c->ApplyMode(1), kComplexLockedOff);
    EXPECT_EQ(c->ApplyMode(0), 0);
    c->levelObject = &one;
    EXPECT_EQ(c->ApplyMode(1), 0);
    level.flags2 = 0;
    c->levelObject = &two;
    EXPECT_EQ(c->ApplyMode(1), 0);
    EXPECT_EQ(c->CountBuilderPieces(), 0);
    world.level = nullptr;
    // lever and rock name each other as templates, a loop that exists only for this test. It is
    // undone before TearDown destroys the set.
    lever->templateGizmo = rock->templateGizmo = c->templateGizmo = nullptr;
}

}  // namespace
