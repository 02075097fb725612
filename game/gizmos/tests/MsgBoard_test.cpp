// Level messages: finding and adding by name and key, the value resets and
// removals, allocation failure, the level-text line reader, and the message
// gizmos: their outputs, the names the manager gives them and the values it
// keeps in the save data.
#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/MsgGizmo.h"
#include "gizset_support.h"
#include "msgboard_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each test a fresh message system and records the warnings raised while it runs. The tests
// reach the system through sys, which is borrowed from board and valid only until TearDown resets
// it.
class MsgBoardTest : public ::testing::Test {
protected:
    // The order matters: leftover report and reader state is cleared first, current is set before
    // the hook that dereferences it, and the board comes last so that warnings from building it
    // are recorded too.
    void SetUp() override {
        QoReportResetForTests();
        QoFParResetForTests();
        current = this;
        // The lambda captures nothing and reaches the running test through the static current.
        QoSetWarningHook([](const char* line) { current->warnings.push_back(line); });
        board = std::make_unique<MessageBoardScope>();
        sys = board->get();
        ASSERT_NE(sys, nullptr);
    }
    // The board goes first, while reports can still be recorded. current is cleared last because
    // the hook dereferences it for any warning raised on the way.
    void TearDown() override {
        board.reset();
        QoReportResetForTests();
        QoFParResetForTests();
        QoFileResetForTests();
        current = nullptr;
    }

    // Walks the raw links from the head and turns each one into its node to reach the message, so
    // the result also shows the list order. Messages are appended, so that is the order in which
    // they were made.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (CSListLinkBase* l = sys->messages.head; l; l = l->next)
            out.push_back(ZUBOMessageSys::List::NodeOf(l)->value->name);
        return out;
    }
    // Reads one level-text line (its first word already taken, as the level
    // readers hand it on) for the world.
    void Read(const std::string& line, WorldInfo* w) {
        // The text is handed over with its length, and line must outlive the reader, which is
        // closed before this method returns.
        QoFPar* r = QoFParOpenText("level.txt", line.data(), int32_t(line.size()));
        ASSERT_NE(r, nullptr);
        // Both calls are needed before ReadLine: one loads the line, the other takes its first
        // word. For "Message Lift gizmo 3", ReadLine then starts at "Lift".
        ASSERT_GT(QoFParGetLine(r), 0);
        ASSERT_GT(QoFParGetWord(r), 0);
        // Passes the member sys as it stands, so a test can set it to null to try a line without a
        // system.
        ZUBOMessageSys::ReadLine(sys, w, r);
        QoFParClose(r);
    }

    // Static so that the captureless warning hook can find the fixture. It is non-null only
    // between SetUp and TearDown.
    static inline MsgBoardTest* current = nullptr;
    std::vector<std::string> warnings;
    std::unique_ptr<MessageBoardScope> board;
    ZUBOMessageSys* sys = nullptr;
    // Two worlds whose addresses serve to make two different message keys; key 0 stands for
    // messages shared by all worlds.
    WorldInfo world{};
    WorldInfo other{};
};

// A message is identified by its name, compared without regard to case, together with its key. The
// request holds name, key and cached message in that order, and a non-null cached message ends the
// search at once.
TEST_F(MsgBoardTest, FindOrAddMatchesNameIgnoringCaseWithinOneKey) {
    const uintptr_t level = ZUBOMessage_KeyOf(&world);
    ZUBOMessage* gate = ZUBOMessageSys::FindOrAdd(sys, {"GateOpen", 0, nullptr});
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->value, 0.0f);
    EXPECT_EQ(gate->key, 0u);
    EXPECT_EQ(ZUBOMessageSys::FindOrAdd(sys, {"gATEoPEN", 0, nullptr}), gate);
    // The name differs from "GateOpen" only in case, so the key alone makes this a second message.
    // It keeps the spelling it was made with.
    ZUBOMessage* own = ZUBOMessageSys::FindOrAdd(sys, {"gateopen", level, nullptr});
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, gate);  // another key: a second message
    EXPECT_STREQ(own->name, "gateopen");
    EXPECT_EQ(own->key, level);
    EXPECT_EQ(ZUBOMessageSys::Find(sys, "GATEOPEN", level), own);
    EXPECT_EQ(ZUBOMessageSys::Find(sys, "GateOpen", 7), nullptr);  // Find adds nothing

    // A cached message is the answer whatever the name; no name, no message.
    EXPECT_EQ(ZUBOMessageSys::FindOrAdd(sys, {"Other", 0, own}), own);
    EXPECT_EQ(ZUBOMessageSys::FindOrAdd(sys, {nullptr, 0, nullptr}), nullptr);
    EXPECT_EQ(ZUBOMessageSys::FindOrAdd(sys, {"", 0, nullptr}), nullptr);
    EXPECT_EQ(ZUBOMessageSys::FindOrAdd(nullptr, {"GateOpen", 0, nullptr}), nullptr);

    // A name longer than 31 characters is kept cut, and finds its message again.
    const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The name has 36 characters: the 26 letters and the digits 0 to 4 are kept, 31 in all. The
    // second request passes all 36 again, so the lookup has to allow for the cut or it would add a
    // duplicate.
    ZUBOMessage* cut = ZUBOMessageSys::FindOrAdd(sys, {longName, 0, nullptr});
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut->name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_EQ(ZUBOMessageSys::FindOrAdd(sys, {longName, 0, nullptr}), cut);
    // Three entries prove that the repeated, cached and nameless requests above added nothing.
    EXPECT_EQ(Names(), (std::vector<std::string>{"GateOpen", "gateopen", cut->name}));

    ZUBOMessageSys::SetValue(sys, "GATEOPEN", 0, 2.5f, nullptr);
    EXPECT_EQ(gate->value, 2.5f);
    ZUBOMessageSys::SetValue(sys, "Fresh", level, 1.0f, nullptr);  // made on first use
    ASSERT_NE(ZUBOMessageSys::Find(sys, "fresh", level), nullptr);
    EXPECT_EQ(ZUBOMessageSys::Find(sys, "fresh", level)->value, 1.0f);
    ZUBOMessageSys::SetValue(sys, "Ignored", 0, 4.0f, own);  // the cached one is set
    EXPECT_EQ(own->value, 4.0f);
}

// Runs every operation on the same four messages and compares names, values and count afterwards.
// The plain per-world calls ignore key 0, which protects the shared messages; the AnyKey forms
// accept it.
TEST_F(MsgBoardTest, ResetsAndRemovalsTouchOnlyTheirKeys) {
    const uintptr_t a = ZUBOMessage_KeyOf(&world);
    const uintptr_t b = ZUBOMessage_KeyOf(&other);
    struct Case {
        const char* what;
        void (*run)(ZUBOMessageSys*, uintptr_t a);
        std::vector<std::string> left;  // names still listed
        std::vector<float> values;      // their values, in list order
    };
    // The starting values are Shared 1, A1 2, B1 3 and A2 4, and run receives the key of a.
    // Resetting a therefore leaves 1, 0, 3, 0, while removing a leaves Shared 1 and B1 3.
    const std::vector<Case> cases = {
        {"reset all",
         [](ZUBOMessageSys* s, uintptr_t) { ZUBOMessageSys::ResetAllValues(s); },
         {"Shared", "A1", "B1", "A2"},
         {0, 0, 0, 0}},
        {"reset of a",
         [](ZUBOMessageSys* s, uintptr_t k) { ZUBOMessageSys::ResetValuesOf(s, k); },
         {"Shared", "A1", "B1", "A2"},
         {1, 0, 3, 0}},
        {"reset of key 0 does nothing",
         [](ZUBOMessageSys* s, uintptr_t) { ZUBOMessageSys::ResetValuesOf(s, 0); },
         {"Shared", "A1", "B1", "A2"},
         {1, 2, 3, 4}},
        {"reset of any key 0 resets the shared",
         [](ZUBOMessageSys* s, uintptr_t) { ZUBOMessageSys::ResetValuesOfAnyKey(s, 0); },
         {"Shared", "A1", "B1", "A2"},
         {0, 2, 3, 4}},
        {"remove of a keeps the shared and b's",
         [](ZUBOMessageSys* s, uintptr_t k) { ZUBOMessageSys::RemoveOf(s, k); },
         {"Shared", "B1"},
         {1, 3}},
        {"remove of key 0 does nothing",
         [](ZUBOMessageSys* s, uintptr_t) { ZUBOMessageSys::RemoveOf(s, 0); },
         {"Shared", "A1", "B1", "A2"},
         {1, 2, 3, 4}},
        {"remove of any key 0 removes the shared",
         [](ZUBOMessageSys* s, uintptr_t) { ZUBOMessageSys::RemoveOfAnyKey(s, 0); },
         {"A1", "B1", "A2"},
         {2, 3, 4}},
        {"delete all", [](ZUBOMessageSys* s, uintptr_t) { ZUBOMessageSys::DeleteAll(s); }, {}, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list, since the one before may have removed messages or
        // changed their values.
        ZUBOMessageSys::DeleteAll(sys);
        ZUBOMessageSys::SetValue(sys, "Shared", 0, 1.0f, nullptr);
        ZUBOMessageSys::SetValue(sys, "A1", a, 2.0f, nullptr);
        ZUBOMessageSys::SetValue(sys, "B1", b, 3.0f, nullptr);
        ZUBOMessageSys::SetValue(sys, "A2", a, 4.0f, nullptr);
        c.run(sys, a);
        EXPECT_EQ(Names(), c.left) << c.what;
        std::vector<float> values;
        for (CSListLinkBase* l = sys->messages.head; l; l = l->next)
            values.push_back(ZUBOMessageSys::List::NodeOf(l)->value->value);
        EXPECT_EQ(values, c.values) << c.what;
        // The stored count has to follow removals as well as the links do.
        EXPECT_EQ(sys->messages.count, int32_t(c.left.size())) << c.what;
    }
    // Without a system nothing happens.
    ZUBOMessageSys::ResetAllValues(nullptr);
    ZUBOMessageSys::ResetValuesOf(nullptr, a);
    ZUBOMessageSys::RemoveOf(nullptr, a);
    ZUBOMessageSys::RemoveOfAnyKey(nullptr, 0);
    ZUBOMessageSys::DeleteAll(nullptr);
    ZUBOMessageSys::SetValue(nullptr, "Shared", 0, 1.0f, nullptr);
}

// Adding a message takes two allocations, one for the message and one for its list node. Each is
// made to fail in turn, and the list must stay as it was.
TEST_F(MsgBoardTest, NoRoomGivesNoMessageAndLosesNothing) {
    // Room for messages but none for list nodes: the message made is given
    // back.
    alignas(16) uint8_t block[16];
    // The region starts and ends at the same address, so the manager has no bytes to give and the
    // first node request fails.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block);
    uintptr_t end = cursor;
    MemoryManager empty("no nodes");
    empty.CarveRegion(&cursor, &end, 0);
    empty.Init();
    ZUBOMessageSys::List::SetNodePool(&empty);
    EXPECT_EQ(ZUBOMessageSys::FindOrAdd(sys, {"Lost", 0, nullptr}), nullptr);
    EXPECT_EQ(sys->messages.count, 0);
    // Null ends the use of the empty manager, so the next add succeeds. This must happen before
    // the local manager goes out of scope, or the list would keep a pointer to it.
    ZUBOMessageSys::List::SetNodePool(nullptr);
    ASSERT_NE(ZUBOMessageSys::FindOrAdd(sys, {"Kept", 0, nullptr}), nullptr);

    // No framework pool: no message.
    MemoryManager* pool = g_frameworkPool;
    // The global pool is put back right after the failing call, since later code allocates from
    // it. "Kept", added before, must still be the only message.
    g_frameworkPool = nullptr;
    EXPECT_EQ(ZUBOMessageSys::FindOrAdd(sys, {"Lost", 0, nullptr}), nullptr);
    g_frameworkPool = pool;
    EXPECT_EQ(Names(), (std::vector<std::string>{"Kept"}));
}

// A background level load adds and removes messages while the game thread
// does the same with its own: no addition or removal is lost and the list
// stays whole.
TEST_F(MsgBoardTest, ThreadsShareTheList) {
    // Each thread adds and removes its own message 20000 times, so that the two often meet in the
    // list at the same moment.
    constexpr int32_t kRounds = 20000;
    auto churn = [this](uintptr_t key) {
        for (int32_t i = 0; i < kRounds; ++i) {
            ZUBOMessageSys::SetValue(sys, "Churn", key, 1.0f, nullptr);
            // Removes by key, so a thread takes out only its own messages and leaves the other
            // thread's alone.
            ZUBOMessageSys::RemoveOf(sys, key);
        }
        // Each thread leaves one message behind. The names are equal but the keys differ, so
        // exactly two must remain.
        ZUBOMessageSys::SetValue(sys, "Kept", key, 1.0f, nullptr);
    };
    std::thread loader(churn, ZUBOMessage_KeyOf(&world));
    churn(ZUBOMessage_KeyOf(&other));
    // After the join no other thread changes the list, so the count and the links can be read here
    // without a lock.
    loader.join();
    EXPECT_EQ(sys->messages.count, 2);
    // Counting the links separately catches a list whose stored count is right but whose chain
    // lost a node or gained one.
    int32_t walked = 0;
    for (CSListLinkBase* l = sys->messages.head; l; l = l->next)
        ++walked;
    EXPECT_EQ(walked, 2);
}

// A line holds a name, then optional words and output numbers. "level" ties the message to the
// world passed in, "gizmo" sets the flag, and both are matched in either case.
TEST_F(MsgBoardTest, LevelTextLinesMakeMessages) {
    const uintptr_t level = ZUBOMessage_KeyOf(&world);
    struct Case {
        const char* line;
        bool withWorld;
        const char* name;
        uintptr_t key;
        std::vector<int8_t> outputs;
        uint16_t flags;
        int32_t warnings;
    };
    // Without a world, "level" leaves the key at 0. Outputs must fit in a signed byte and at most
    // eight are kept: in "Many" the ninth, 9, is dropped with one warning. In "Odd", 300, -129,
    // 12345678901 and "wobble" give one warning each and only 2 is kept. Cutting a long name gives
    // no warning.
    const std::vector<Case> cases = {
        {"Message Door_State level gizmo 0 1 2", true, "Door_State", level, {0, 1, 2}, 1, 0},
        {"Message Door_State level gizmo 0 1 2", false, "Door_State", 0, {0, 1, 2}, 1, 0},
        {"AIMessage Lift 5", true, "Lift", 0, {5}, 0, 0},
        {"Message Many GIZMO -128 1 2 3 4 5 6 127 9",
         false,
         "Many",
         0,
         {-128, 1, 2, 3, 4, 5, 6, 127},
         1,
         1},
        {"Message Odd 300 -129 12345678901 2 wobble", false, "Odd", 0, {2}, 0, 4},
        {"Message ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 Level",
         true,
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
         level,
         {},
         0,
         0},
    };
    for (const Case& c : cases) {
        // With the list and the warnings emptied, the head is the message this line made and the
        // warning count belongs to this line alone.
        ZUBOMessageSys::DeleteAll(sys);
        warnings.clear();
        Read(c.line, c.withWorld ? &world : nullptr);
        ASSERT_EQ(sys->messages.count, 1) << c.line;
        const ZUBOMessage* m = sys->messages.Head()->value;
        EXPECT_STREQ(m->name, c.name) << c.line;
        EXPECT_EQ(m->key, c.key) << c.line;
        EXPECT_EQ(m->outputCount, int8_t(c.outputs.size())) << c.line;
        for (size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(m->outputValues[i], c.outputs[i]) << c.line << " output " << i;
        EXPECT_EQ(m->flags, c.flags) << c.line;
        EXPECT_EQ(int32_t(warnings.size()), c.warnings) << c.line;
    }

    // A line for a message that exists sets its outputs and keeps its value.
    ZUBOMessageSys::DeleteAll(sys);
    // The 3.0 comes from this call, not from the line's output 3, which goes into the output
    // values. "Lift" finds "lift", so no second message is made.
    ZUBOMessageSys::SetValue(sys, "lift", 0, 3.0f, nullptr);
    Read("Message Lift gizmo 3", nullptr);
    ASSERT_EQ(sys->messages.count, 1);
    EXPECT_EQ(sys->messages.Head()->value->value, 3.0f);
    EXPECT_EQ(sys->messages.Head()->value->flags, kMessageFlagGizmo);

    // No name: reported, nothing made; no system or reader: nothing.
    warnings.clear();
    // The only word is taken before ReadLine runs, so no name is left for it.
    Read("Message", &world);
    EXPECT_EQ(sys->messages.count, 1);
    EXPECT_EQ(warnings.size(), 1u);
    ZUBOMessageSys::ReadLine(sys, &world, nullptr);
    // Read uses the member, so it is set to null for one call and then restored for the check that
    // follows.
    ZUBOMessageSys* kept = sys;
    sys = nullptr;
    Read("Message Lost", &world);
    sys = kept;
    EXPECT_EQ(sys->messages.count, 1);
}

// ---- The message gizmos -------------------------------------------------------------

TEST_F(MsgBoardTest, GizmoOutputsCompareTheValueExactly) {
    ZUBOMessage* m = ZUBOMessageSys::FindOrAdd(sys, {"Lever", 0, nullptr});
    ASSERT_NE(m, nullptr);
    // Sets three outputs by hand. The remaining slots are left at 0, which the name of output 7
    // below relies on.
    m->outputValues[0] = 0;
    m->outputValues[1] = 1;
    m->outputValues[2] = -2;
    m->outputCount = 3;
    GizmoAIMessage gizmo;
    EXPECT_EQ(gizmo.GetOutputCount(), 0);  // no message: no outputs
    EXPECT_EQ(gizmo.GetOutput(0, 1), 0);
    EXPECT_EQ(gizmo.GetOutputName(0), nullptr);
    gizmo.message = m;
    gizmo.flags = 0;  // hidden and inactive: no matter
    struct Case {
        float value;
        int32_t outputs[4];  // outputs 0, 1, 2 and 9
    };
    // With the value -2, only output 2 matches, as its number is -2; 2.5 matches none, so nothing
    // is rounded. Outputs 9 and -1 lie outside the range and give 0 whatever the value.
    const Case cases[] = {
        {1.0f, {0, 1, 0, 0}},
        {-2.0f, {0, 0, 1, 0}},
        {2.5f, {0, 0, 0, 0}},
        {0.0f, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        m->value = c.value;
        EXPECT_EQ(gizmo.GetOutput(0, 0), c.outputs[0]) << c.value;
        EXPECT_EQ(gizmo.GetOutput(1, 1), c.outputs[1]) << c.value;
        EXPECT_EQ(gizmo.GetOutput(2, 0), c.outputs[2]) << c.value;
        EXPECT_EQ(gizmo.GetOutput(9, 0), c.outputs[3]) << c.value;
        EXPECT_EQ(gizmo.GetOutput(-1, 0), 0) << c.value;
    }
    EXPECT_EQ(gizmo.GetOutputCount(), 3);
    EXPECT_STREQ(gizmo.GetOutputName(1), "1");
    EXPECT_STREQ(gizmo.GetOutputName(2), "-2");
    // Names are limited by the eight slots, not by outputCount: slot 7 gives "0" although only
    // three outputs are in use, and slot 8 gives null.
    EXPECT_STREQ(gizmo.GetOutputName(7), "0");
    EXPECT_EQ(gizmo.GetOutputName(8), nullptr);
    EXPECT_EQ(gizmo.GetOutputName(-1), nullptr);
    // The reported count is held to eight, so a caller looping over it stays within the output
    // values.
    m->outputCount = 20;  // more than a gizmo has
    EXPECT_EQ(gizmo.GetOutputCount(), 8);
}

TEST_F(MsgBoardTest, TheManagerNeedsTheMessageKind) {
    // The kind index is a global shared with other tests, so it is saved here and restored at the
    // end.
    const int32_t saved = GizKind_Message;
    GizKind_Message = -1;  // not registered: no manager of another kind
    EXPECT_EQ(GizmoAIMessage_CreateManager(nullptr), nullptr);
    GizKind_Message = 21;
    GizmoManager* made = GizmoAIMessage_CreateManager(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKindIndex(), 21);
    // The created manager belongs to the caller.
    delete made;
    GizKind_Message = saved;
}

// A level set with the message kind (0), a plain kind (1) and a kind whose
// prefix a message's gizmo name would take (2).
class MsgGizmoSetTest : public MsgBoardTest {
protected:
    // The base runs first because the message system must exist before any message gizmo. The
    // set's own manager for kind 0 is then deleted and replaced by the real one, which is told its
    // set before it is installed.
    void SetUp() override {
        MsgBoardTest::SetUp();
        kinds = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{
                {"Message", "msg_"}, {"Plain", ""}, {"Blocker", "msg_Blk"}},
            &world);
        delete kinds->set.kinds[0].manager;
        manager = new GizmoAIMessageManager(&world, 0);
        manager->SetGizmoSet(&kinds->set);
        kinds->set.kinds[0].manager = manager;
    }
    // The set goes before the board, since its gizmos point at messages that belong to the board's
    // system.
    void TearDown() override {
        kinds.reset();
        MsgBoardTest::TearDown();
    }
    std::vector<std::string> GizmoNames() const {
        std::vector<std::string> out;
        for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next())
            out.push_back(g->name);
        return out;
    }
    // Finds or makes the message and then overwrites its flags, also when it existed already. Only
    // messages with kMessageFlagGizmo get a gizmo in PostLoad.
    ZUBOMessage* Make(const char* name, uintptr_t key, uint16_t flags) {
        ZUBOMessage* m = ZUBOMessageSys::FindOrAdd(sys, {name, key, nullptr});
        if (m)
            m->flags = flags;
        return m;
    }

    std::unique_ptr<GizTestSet> kinds;
    // Borrowed from the set: TearDown releases the set and never deletes this pointer itself.
    GizmoAIMessageManager* manager = nullptr;
};

// PostLoad walks the messages in list order and makes a gizmo for each flagged one that is shared
// or belongs to the given world. Names start with "msg_", or with "msg_Level." for the world's own
// messages.
TEST_F(MsgGizmoSetTest, PostLoadNamesAGizmoPerFlaggedMessageOfTheWorld) {
    const uintptr_t level = ZUBOMessage_KeyOf(&world);
    // With "msg_Alarm" held by a gizmo of another kind, the message's gizmo has to become
    // "msg_Alarm1", so names are unique across the whole set.
    kinds->Add(1, "msg_Alarm");  // takes the plain name
    ZUBOMessage* alarm = Make("Alarm", 0, kMessageFlagGizmo);
    Make("Quiet", 0, 0);                                              // no gizmo flag
    Make("Elsewhere", ZUBOMessage_KeyOf(&other), kMessageFlagGizmo);  // another world's
    ZUBOMessage* mine = Make("Bridge", level, kMessageFlagGizmo);
    // "msg_Level." and 25 characters: cut to 31.
    ZUBOMessage* longOne = Make("abcdefghijklmnopqrstuvwxy", level, kMessageFlagGizmo);
    // The name would begin with kind 2's prefix "msg_Blk", so the gizmo is still made but left
    // with an empty name.
    ZUBOMessage* blocked = Make("Blk1", 0, kMessageFlagGizmo);  // "msg_Blk1": kind 2's

    manager->PostLoad(&world);
    EXPECT_EQ(GizmoNames(), (std::vector<std::string>{"msg_Alarm1", "msg_Level.Bridge",
                                                      "msg_Level.abcdefghijklmnopqrstu", ""}));
    EXPECT_EQ(std::strlen("msg_Level.abcdefghijklmnopqrstu"), 31u);
    // Checks the links apart from the names: even the unnamed gizmo must point at its message.
    std::vector<ZUBOMessage*> pointed;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        pointed.push_back(static_cast<GizmoAIMessage*>(g)->message);
        EXPECT_EQ(g->position.x, 0.0f);
        EXPECT_EQ(g->angleY, 0);
    }
    EXPECT_EQ(pointed, (std::vector<ZUBOMessage*>{alarm, mine, longOne, blocked}));

    // A second level load names the new gizmos apart from the first ones
    // (the naming service keeps 30 characters of a name it numbers).
    manager->PostLoad(&world);
    // The four new gizmos are added after the old ones. "msg_Alarm" and "msg_Alarm1" are taken, so
    // the next is "msg_Alarm2". The long name is shortened from 31 to 30 characters, which already
    // differs from the first one and needs no number.
    EXPECT_EQ(GizmoNames(),
              (std::vector<std::string>{
                  "msg_Alarm1", "msg_Level.Bridge", "msg_Level.abcdefghijklmnopqrstu", "",
                  "msg_Alarm2", "msg_Level.Bridge1", "msg_Level.abcdefghijklmnopqrst", ""}));

    // Without a message system no gizmo is made.
    Game_MessageSys = nullptr;
    manager->PostLoad(&world);
    Game_MessageSys = sys;
    // Still the eight gizmos of the two loads: the call without a system neither adds nor removes
    // any.
    EXPECT_EQ(GizmoNames().size(), 8u);
    EXPECT_EQ(manager->LoadSection(&world, 11), 1);
    EXPECT_EQ(manager->SaveSection(nullptr, 11), 0);
}

// Values are matched to messages through the gizmo's name, so PostLoad has to name the gizmos
// before anything is saved or loaded.
TEST_F(MsgGizmoSetTest, SaveDataKeepsTheValuesByGizmoName) {
    ZUBOMessage* door = Make("Door", 0, kMessageFlagGizmo);
    ZUBOMessage* lift = Make("Lift", ZUBOMessage_KeyOf(&world), kMessageFlagGizmo);
    manager->PostLoad(&world);
    ASSERT_EQ(GizmoNames(), (std::vector<std::string>{"msg_Door", "msg_Level.Lift"}));
    door->value = 3.0f;
    lift->value = -1.5f;

    // Zero-filled and larger than the data written, so a reader that runs past the real entries
    // meets empty names and zero values.
    std::vector<uint8_t> bytes(512);
    // Opens the buffer as a memory file and hands body a stream for writing or reading, so one
    // Serialise serves both directions. The stream is closed before the handle it uses.
    auto stream = [&](bool write, auto&& body) {
        const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), write ? 1 : 0);
        ASSERT_NE(handle, 0);
        if (write) {
            EdFileOutputStream out;
            out.Open(handle);
            body(static_cast<EdStream*>(&out));
            out.Close();
        } else {
            EdFileInputStream in;
            in.Open(handle);
            body(static_cast<EdStream*>(&in));
            in.Close();
        }
        QoFileClose(handle);
    };
    stream(true, [&](EdStream* s) { manager->Serialise(s); });
    // Clearing both values first means that the ones checked below can only have come from the
    // data.
    door->value = 0.0f;
    lift->value = 0.0f;
    stream(false, [&](EdStream* s) { manager->Serialise(s); });
    EXPECT_EQ(door->value, 3.0f);
    EXPECT_EQ(lift->value, -1.5f);

    // Hand-made data: an unknown name is skipped, and so is an empty one (a
    // gizmo left unnamed is no match); a name filling all 32 bytes is read
    // as its first 31 characters; a count beyond the entries ends at the
    // data's end.
    char longGizmo[32];
    std::memset(longGizmo, 'Q', 31);
    longGizmo[31] = 0;
    // Without the gizmo flag the message would get no gizmo from PostLoad, so one is added and
    // linked by hand.
    ZUBOMessage* q = Make("Q", 0, 0);
    GizmoBase* extra = manager->AddGizmo(&world, nullptr, 0, 0);
    ASSERT_NE(extra, nullptr);
    static_cast<GizmoAIMessage*>(extra)->message = q;
    // Writes the name straight into the gizmo, past the naming service, to get exactly 31
    // characters and a terminator.
    std::memcpy(extra->name, longGizmo, 32);
    ZUBOMessage* unnamed = Make("Unnamed", 0, 0);
    GizmoBase* blank = manager->AddGizmo(&world, nullptr, 0, 0);
    ASSERT_NE(blank, nullptr);
    static_cast<GizmoAIMessage*>(blank)->message = unnamed;
    blank->name[0] = 0;
    // A value other than 0 and 6, so a match with either the empty entry or the zero padding would
    // show.
    unnamed->value = 2.0f;
    stream(true, [&](EdStream* s) {
        // Each entry is a 32-byte name and a 4-byte float. Forty entries would need 4 + 40 * 36 =
        // 1444 bytes, but the buffer has 512, so reading stops after 14 whole entries at most.
        int32_t count = 40;
        s->Transfer(&count, 4, 1);
        char name[32] = "msg_Nobody";
        float v = 9.0f;
        s->Transfer(name, 1, 32);
        s->Transfer(&v, 4, 1);
        std::memset(name, 0, 32);
        v = 6.0f;
        s->Transfer(name, 1, 32);
        s->Transfer(&v, 4, 1);
        // The reader must supply the terminator itself. The 31 characters left then match the
        // gizmo's capital Qs, because case is ignored.
        std::memset(name, 'q', 32);  // no terminator
        v = 7.0f;
        s->Transfer(name, 1, 32);
        s->Transfer(&v, 4, 1);
        // Bytes after the terminator still hold 'q' from the entry before, so only the part up to
        // the terminator may count in the match.
        std::strcpy(name, "MSG_DOOR");
        v = 5.0f;
        s->Transfer(name, 1, 32);
        s->Transfer(&v, 4, 1);
    });
    stream(false, [&](EdStream* s) { manager->Serialise(s); });
    EXPECT_EQ(q->value, 7.0f);
    EXPECT_EQ(unnamed->value, 2.0f);  // neither the entry nor the data's zero padding
    EXPECT_EQ(door->value, 5.0f);
    // The data has no entry for this gizmo, so the value from the earlier load stays.
    EXPECT_EQ(lift->value, -1.5f);
    // A null stream is accepted; the call only has to return.
    manager->Serialise(nullptr);
}

}  // namespace
