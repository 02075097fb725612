// Character instances without a model: construction and reset, the shared
// default state, the play rules, the advance of states and the removal of
// finished ones.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneread.h"
#include "davade/qo3d/qoskinnedmodel.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qobufreader.h"
#include "davade/qomath/qohalf.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qosound/qosound.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/CharVfxHooks.h"
#include "dovidaz/charsys/RagDoll.h"
#include "dovidaz/charsys/tests/charmodel_file.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "physics/data/tests/pholmdata_support.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/ragdoll.h"
#include "physics/dynamics/rigidbody.h"

namespace {

// What the animation triggers asked of the effect player through its hooks.
struct CharInstVfxCalls {
    // Plain counters beside the details of the latest call. The tests compare totals, so a
    // repeated or missing start shows even when the latest details happen to agree.
    int32_t starts = 0, stops = 0, moves = 0;
    // Serial is the id last handed out by a start or last passed to a stop or move; -1 means no
    // call has come yet.
    int32_t effect = -1, serial = -1;
    float position[3] = {};
};
// The hooks are plain function pointers without a user argument, so the record has to be global.
// It outlives a test, which is why CharInstEffectsTest clears it in both SetUp and TearDown.
CharInstVfxCalls CharInstVfx_LastCall;

// Stands where the effect player would create an effect. The running start count serves as the id,
// so the first effect after a clear gets 1 and no two starts share an id until the record is
// cleared again.
int32_t CharInstVfx_start(int32_t def, const QoMtx* m) {
    CharInstVfx_LastCall.effect = def;
    // Translation sits in row 3 of a QoMtx. A null matrix is recorded as the origin.
    for (int i = 0; i < 3; ++i)
        CharInstVfx_LastCall.position[i] = m ? m->m[3][i] : 0.0f;
    ++CharInstVfx_LastCall.starts;
    return CharInstVfx_LastCall.serial = CharInstVfx_LastCall.starts;
}
// The effect number is left as the last start set it; what changes is the stop count and the id.
void CharInstVfx_stop(int32_t id) {
    ++CharInstVfx_LastCall.stops;
    CharInstVfx_LastCall.serial = id;
}
// The matrix is ignored; a move is checked by its count and its id.
void CharInstVfx_move(int32_t id, const QoMtx*) {
    ++CharInstVfx_LastCall.moves;
    CharInstVfx_LastCall.serial = id;
}

// The recording hooks on, or none.
void CharInstVfx_hooks(bool on) {
    // Static storage keeps the table at one address for the whole run, so the pointer handed over
    // below stays good after this function returns.
    static constexpr CharVfxHooks kHooks = {nullptr, CharInstVfx_start, CharInstVfx_stop,
                                            CharInstVfx_move};
    CharAnim_SetVfxHooks(on ? &kHooks : nullptr);
}

}  // namespace

namespace {

// Game actions of the tests: "idle" 0, "walk" 1, "run" 2, "jump" 3.
int32_t CharInstTest_actionId(const char* name) {
    // The position in this array is the action id. The loop bound below and kActions of the
    // fixture have to grow with it.
    static const char* const kNames[] = {"idle", "walk", "run", "jump"};
    for (int32_t i = 0; i < 4; ++i)
        if (std::strcmp(name, kNames[i]) == 0)
            return i;
    // The answer for a name no action has; the play by name of "swim" depends on it to be refused.
    return -1;
}

// An entry's timing: frames, seconds and flags.
struct CharInstTest_Timing {
    int16_t action = 0;
    // With the rate of 10 below, the default clip runs from frame 1 to frame 11: 10 frames, one
    // second. Most expected frames in the tests follow from these defaults.
    float loop = 1.0f, entry = 1.0f, exit = 11.0f;
    // The default lock frame of -1 lies below frame 1, where the clip enters, so an entry is
    // unlocked unless a test asks otherwise.
    float rate = 10.0f, blendIn = 0.2f, blendOut = 0.2f, lock = -1.0f;
    uint8_t flags = kCharAnimEntryCycle;
    uint8_t cycleCount = 1;
};

// Builds a definition by hand, without files: Entry makes the animations, Table hangs them on the
// definition by action, Make creates an instance on it. A test without a table still plays entries
// directly, since PlayAnim takes the entry itself.
class CharInstTest : public CharSysPoolsTest<::testing::Test> {
protected:
    static constexpr int32_t kActions = 4;

    CharInstTest() : CharSysPoolsTest("char inst tests", "char inst tests: framework") {}

    // The pools come first, then the character system on top of them, then cleared instance
    // globals, and the settings last. The ASSERT wrappers matter: a fatal failure inside a called
    // function returns from that function alone, and the set-up would otherwise go on without
    // pools.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x100000, 16));  // room for a sound table
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x100000));
        CharInstResetForTests();
        CharSysSettings settings{};
        settings.animIdCount = kActions;
        // Gives names their action ids. PlayAnimByName and FindAnimByName in the tests rest on
        // this hook.
        settings.animIdHook = CharInstTest_actionId;
        CharSys_InstallSettings(settings);
    }
    // Goes down in the reverse order of use: instances first, as their states point at entries,
    // then the borrowed table pointers of the definition, then the entries, and the pools last.
    void TearDown() override {
        CharInst_FreeAll();
        // The definition doesn't own these arrays; they belong to the vectors of the fixture. They
        // are taken off before the entries they list are destroyed.
        def.animTable = nullptr;
        def.firstPerAction = def.countPerAction = def.nextOfAction = nullptr;
        def.animTableCount = def.actionCount = 0;
        entries.clear();
        CharInstResetForTests();
        CharSysSettingsResetForTests();
        ResetCharSysAndFramework();
    }

    // Hands out a pointer that stays good while more entries are added, because a deque doesn't
    // move its elements when it grows at the end. States and tables keep such pointers.
    CharAnimEntry* Entry(const CharInstTest_Timing& t) {
        CharAnimEntry& e = entries.emplace_back();
        e.actionId = t.action;
        // The entry stores its timing as half floats. Whole numbers up to 2048 survive exactly, so
        // frames can be compared with EXPECT_EQ, while 0.1 or 0.2 is rounded and blend times need
        // a tolerance.
        e.loopFrame = QoFloatToHalf(t.loop);
        e.entryFrame = QoFloatToHalf(t.entry);
        e.exitFrame = QoFloatToHalf(t.exit);
        e.frameRate = QoFloatToHalf(t.rate);
        e.blendIn = QoFloatToHalf(t.blendIn);
        e.blendOut = QoFloatToHalf(t.blendOut);
        e.lockFrame = QoFloatToHalf(t.lock);
        e.flags = t.flags;
        e.cycleCount = t.cycleCount;
        return &e;
    }
    // The definition's table of entries by action, in the order given.
    void Table(std::vector<CharAnimEntry*> list) {
        // The copy is kept in the fixture because the definition gets a bare pointer into it
        // below.
        table = list;
        first.assign(kActions, -1);
        counts.assign(kActions, 0);
        next.assign(list.size(), -1);
        // Walking backwards and pushing each entry on the front leaves the chains in table order.
        // For {walk, run, walk}: first becomes {-1, 0, 1, -1}, counts {0, 2, 1, 0} and next {2,
        // -1, -1}, so action 1 starts at entry 0 and goes on to entry 2.
        for (int32_t i = int32_t(list.size()) - 1; i >= 0; --i) {
            // Used as an index unchecked, so an entry listed here needs an action from 0 to
            // kActions - 1.
            const int32_t a = list[size_t(i)]->actionId;
            next[size_t(i)] = first[size_t(a)];
            first[size_t(a)] = int16_t(i);
            ++counts[size_t(a)];
        }
        // A second call of Table may move the vectors, so all the pointers and counts are handed
        // over again each time.
        def.animTable = table.data();
        def.animTableCount = int32_t(table.size());
        def.firstPerAction = first.data();
        def.countPerAction = counts.data();
        def.nextOfAction = next.data();
        def.actionCount = kActions;
    }
    // Allocation and Init are separate steps, and the tests that free a single instance undo them
    // in the same two steps: Free, then CharSysFreeInstance. Null comes back when the pool has no
    // room.
    CharInst* Make() {
        CharInst* inst = CharSysAllocInstance();
        return inst ? inst->Init(&def, &ownerTag) : nullptr;
    }

    // Its address is what counts, as the owner of the instances and as a context for the rag-doll
    // update; the value is not used.
    int32_t ownerTag = 0;
    CharDef def;
    // Must stay a deque: with a vector, the next Entry call could move the earlier ones away from
    // the states and tables that point at them.
    std::deque<CharAnimEntry> entries;
    std::vector<CharAnimEntry*> table;
    std::vector<int16_t> first, counts, next;
};

// The three state getters answer with one shared object instead of null while nothing plays, so a
// caller can read a frame or a weight without asking first whether there is a state.
TEST_F(CharInstTest, AnInstanceWithoutStatesAnswersWithTheSharedDefault) {
    CharInst* inst = Make();
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(inst) % 16, 0u);
    CharAnimState* d = CharAnimState_Default();
    ASSERT_NE(d, nullptr);
    for (CharAnimState* s :
         {inst->GetOldestAnimState(), inst->GetBaseAnimState(), inst->GetNewestAnimState()})
        EXPECT_EQ(s, d);
    // Played states count from 1, so -1 tells the default from any of them.
    EXPECT_EQ(d->serial, -1);
    EXPECT_EQ(d->entry, nullptr);
    EXPECT_EQ(d->weight, 1.0f);
    EXPECT_EQ(d->frame, 1.0f);
    EXPECT_EQ(d->previousFrame, 1.0f);
    EXPECT_EQ(d->firstUpdate, 1);
    EXPECT_EQ(d->root.rotation[3], 1.0f);
    // Zero although the default state carries a weight of 1: with no state playing, the instance
    // reports no blend instead of reading the shared default.
    EXPECT_EQ(inst->GetBlendWeight(), 0.0f);
    EXPECT_FALSE(inst->IsBlending());
    // Attachments: one without a locator is refused, others are listed.
    CharAttachment unplaced(nullptr, &def);
    // The refusal is -1; a success returns the position in the list, 0 for the first. The same
    // object is accepted as soon as it has a locator.
    EXPECT_EQ(inst->AddAttachment(&unplaced), -1);
    EXPECT_EQ(inst->GetAttachmentList().count, 0);
    unplaced.locator = 2;
    EXPECT_EQ(inst->AddAttachment(&unplaced), 0);
    EXPECT_EQ(inst->GetAttachmentList().count, 1);
    // The attachment is a local of this test, while the instance lives until TearDown, so the list
    // must let go of it here.
    inst->ClearAttachments();
    EXPECT_EQ(inst->GetAttachmentList().count, 0);
}

// Resetting reads the terrain values through the table of the definition. Make runs before the
// table exists and so falls back on the definition's own values; the later Reset finds the entry.
TEST_F(CharInstTest, ResetTakesTheFirstEntrysTerrainElseTheDefinitions) {
    def.terrain = {0.5f, 2.0f, {1.0f, 2.0f, 3.0f}};
    def.defaultLayers = 0x5;
    CharInst* bare = Make();
    EXPECT_EQ(bare->terrainRadius, 0.5f);
    EXPECT_EQ(bare->terrainYScale, 2.0f);
    EXPECT_EQ(bare->terrainOffset.z, 3.0f);
    EXPECT_EQ(bare->layerMask, 0x5u);
    EXPECT_EQ(bare->modelVariant, 0);
    EXPECT_EQ(bare->drawnVariant, -1);
    EXPECT_EQ(bare->owner, &ownerTag);
    // Without a model there are no joints, and an instance with nothing to pose counts as posed
    // rather than as waiting for a first pose.
    EXPECT_EQ(bare->poseValid, 1);  // no model: nothing to pose
    EXPECT_EQ(bare->jointCount, 0);

    CharAnimEntry* e = Entry({});
    e->terrain = {0.7f, 3.0f, {4.0f, 5.0f, 6.0f}};
    Table({e});
    // Moves the instance off the origin so that the reset of its world matrix can be seen below.
    bare->world.m[3][0] = 9.0f;
    bare->PlayAnim(e, 0);
    bare->Reset();
    EXPECT_EQ(bare->terrainRadius, 0.7f);
    EXPECT_EQ(bare->terrainOffset.x, 4.0f);
    EXPECT_EQ(bare->world.m[3][0], 0.0f);
    EXPECT_EQ(bare->stateCount, 0);
    // Holds the number the next state will get. The one play above took 1 and left 2, and a reset
    // that drops the state doesn't hand its number out again.
    EXPECT_EQ(bare->stateSerial, 2);  // never reset
}

TEST_F(CharInstTest, InstancesAreListedOnceAndFreedTogether) {
    // Joining the list happens within Make; no separate call registers an instance.
    CharInst* a = Make();
    CharInst* b = Make();
    ASSERT_EQ(g_charInstList.count, 2);
    a->PlayAnim(Entry({}), 0);
    // Both calls are needed to give one instance back: Free undoes Init, and CharSysFreeInstance
    // returns the block that CharSysAllocInstance took.
    b->Free();
    CharSysFreeInstance(b);
    EXPECT_EQ(g_charInstList.count, 1);
    EXPECT_EQ(CMList<CharInst*>::NodeOf(g_charInstList.head)->value, a);
    CharInst_FreeAll();
    EXPECT_EQ(g_charInstList.count, 0);
    // Every block went back: the same sizes come out of the pool again.
    CharInst* c = Make();
    c->PlayAnim(Entry({}), 0);
    CharInst_FreeAll();
    // Measured after one full round of make, play and free. A second equal round has to end at the
    // same top; a block kept by any step would push it up.
    const uintptr_t top = Top();
    Make()->PlayAnim(Entry({}), 0);
    CharInst_FreeAll();
    EXPECT_EQ(Top(), top);
}

// ---- Playing ------------------------------------------------------------------

TEST_F(CharInstTest, PlayRulesForTheSameActionLocksAndFlags) {
    // Follows one instance through the play rules in order, so each expectation depends on the
    // states left by the plays before it.
    CharInst* inst = Make();
    // The lock frame of 5 lies above the entry frame of 1, and nothing advances in this test, so
    // idle stays locked throughout.
    CharAnimEntry* idle = Entry({.action = 0, .lock = 5.0f});
    CharAnimEntry* idle2 = Entry({.action = 0});
    CharAnimEntry* walk = Entry({.action = 1, .blendIn = 0.2f});
    EXPECT_FALSE(inst->PlayAnim(nullptr, 0));
    EXPECT_TRUE(inst->PlayAnim(idle, 0));
    // With nothing below to blend from, the first state is fully in at once, whatever blend-in its
    // entry has.
    EXPECT_EQ(inst->newestState->weight, 1.0f);
    EXPECT_EQ(inst->newestState->serial, 1);
    // The same action on top: refused unless restarted.
    EXPECT_FALSE(inst->PlayAnim(idle2, 0));
    // Locked below frame 5: refused unless the lock is ignored.
    EXPECT_FALSE(inst->PlayAnim(walk, 0));
    // The refused plays left nothing behind: no state was added or dropped.
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_TRUE(inst->PlayAnim(walk, kCharPlayIgnoreLock));
    // Walk blends in over 0.2 seconds and idle stays below it until the blend ends, hence two
    // states and idle still the base.
    EXPECT_EQ(inst->stateCount, 2);
    EXPECT_TRUE(inst->IsBlending());
    EXPECT_EQ(inst->GetBaseAnimState()->entry, idle);
    // While walk blends in over idle the first test lets it through, the
    // blend-path test refuses it.
    EXPECT_FALSE(inst->PlayAnim(walk, 0));
    EXPECT_TRUE(inst->PlayAnim(walk, kCharPlayRestart));
    // Restart puts a second walk on top of the first instead of rewinding it, so the states pile
    // up until a blend completes.
    EXPECT_EQ(inst->stateCount, 3);
    // Replace drops everything and starts fully in.
    EXPECT_TRUE(inst->PlayAnim(idle2, kCharPlayReplace));
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_EQ(inst->newestState->weight, 1.0f);
    // Refused plays use up no serial: idle took 1, walk 2, the restarted walk 3 and the replacing
    // idle 4.
    EXPECT_EQ(inst->newestState->serial, 4);
}

// Runs every flag case down both ways of making a state, replacing all others and blending in over
// one, because the frame, cycle and speed settings must come out the same.
TEST_F(CharInstTest, PlayFlagsSetTheNewState) {
    struct Case {
        uint32_t flags;
        uint8_t entryFlags;
        float frame;
        uint8_t cycle, speedScaled;
    };
    // Looping may come from the entry or from the play flag; either is enough. Speed scaling comes
    // from the entry, and the play flag can take it away. The clip runs from 3 to 11, so its
    // length is 8.
    const Case cases[] = {
        {0, kCharAnimEntryCycle, 3.0f, 1, 0},
        {kCharPlayAtEnd, 0, 8.0f, 0, 0},  // frame = length (11 - 3)
        {kCharPlayLoop, 0, 3.0f, 1, 0},
        {0, kCharAnimEntrySpeedMultiply, 3.0f, 0, 1},
        {kCharPlayNoSpeed, kCharAnimEntrySpeedMultiply, 3.0f, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool replace : {true, false}) {
            CharInst* inst = Make();
            // Gives the second round something to blend over. Its action differs from the one
            // played next, otherwise that play would be refused as the same action.
            inst->PlayAnim(Entry({.action = 3, .blendIn = 0.0f}), 0);
            CharAnimEntry* e =
                Entry({.action = 1, .loop = 3.0f, .entry = 3.0f, .flags = c.entryFlags});
            ASSERT_TRUE(inst->PlayAnim(e, c.flags | (replace ? kCharPlayReplace : 0u)));
            const CharAnimState* s = inst->newestState;
            SCOPED_TRACE(testing::Message() << c.flags << " " << replace);
            EXPECT_EQ(s->frame, c.frame);
            // The previous frame is the entry frame in each case, even for the state started at
            // the end, whose frame is 8.
            EXPECT_EQ(s->previousFrame, 3.0f);
            EXPECT_EQ(s->cycle, c.cycle);
            EXPECT_EQ(s->speedScaled, c.speedScaled);
            EXPECT_EQ(s->rate, 10.0f);
            // Progress is measured from the loop frame over the length: frame 3 gives 0, and the
            // end start at frame 8 gives 5 / 8 = 0.625.
            EXPECT_NEAR(s->progress, (c.frame - 3.0f) / 8.0f, 1e-6f);
            // Each round starts with an empty instance list and gives its blocks back to the pool.
            CharInst_FreeAll();
        }
    }
}

// Old blend-out 0.1 against new blend-in 0.2 gives a blend of 0.1 seconds. After 0.05 seconds the
// weight is 0.5; the next 0.06 overshoots, and the weight stops at 1 instead of running past it.
TEST_F(CharInstTest, BlendTimeIsTheShorterOfBlendInAndTheOldBlendOut) {
    CharInst* inst = Make();
    inst->PlayAnim(Entry({.action = 0, .blendOut = 0.1f}), 0);
    inst->PlayAnim(Entry({.action = 1, .blendIn = 0.2f}), 0);
    CharAnimState* s = inst->newestState;
    // The tolerance covers the half-float rounding of the entry's 0.1.
    EXPECT_NEAR(s->blendTime, 0.1f, 1e-3f);
    EXPECT_EQ(s->weight, 0.0f);
    inst->AdvanceAnims(0.05f, 1.0f);
    EXPECT_NEAR(s->weight, 0.5f, 0.01f);
    EXPECT_NEAR(inst->GetBlendTimeLeft(), 0.05f, 1e-3f);
    inst->AdvanceAnims(0.06f, 1.0f);
    EXPECT_EQ(s->weight, 1.0f);
    EXPECT_EQ(s->blendTime, 0.0f);
    // Fully in: the state below is dropped.
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_EQ(inst->oldestState, s);
}

// A state keeps the layer mask it found when it was played, and an entry with the reset flag puts
// that mask back when it leaves. Whether it does depends on how the state leaves, so both ways are
// run here.
TEST_F(CharInstTest, ZeroBlendDropsAtOnceWithoutRestoringLayersAdvanceRestores) {
    CharInst* inst = Make();
    // This is the mask the first state saves when it starts; the 0x7 set after the play is what it
    // would overwrite if it restored on leaving.
    inst->layerMask = 0x3;
    CharAnimEntry* resetting =
        Entry({.action = 0, .flags = kCharAnimEntryCycle | kCharAnimEntryResetLayersOnExit});
    inst->PlayAnim(resetting, 0);
    inst->layerMask = 0x7;
    // A blend-in of 0 makes the blend time 0, so the older state is removed inside PlayAnim rather
    // than by a later advance.
    inst->PlayAnim(Entry({.action = 1, .blendIn = 0.0f}), 0);
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_EQ(inst->layerMask, 0x7u);  // not restored
    EXPECT_EQ(inst->newestState->weight, 1.0f);

    inst->PlayAnim(resetting, kCharPlayReplace);  // clearing the walk restores nothing
    // By now the resetting state has saved 0x7. Changing the live mask to 0xF tells a restored
    // mask from one left alone.
    inst->layerMask = 0xF;
    inst->PlayAnim(Entry({.action = 2, .blendIn = 0.1f}), 0);
    // The blend takes 0.1 seconds, so this single step completes it and the advance removes the
    // resetting state, this time with its restore.
    inst->AdvanceAnims(0.2f, 1.0f);
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_EQ(inst->layerMask, 0x7u);  // the resetting state's saved mask
}

// The freeze flag gets the new state past a lock at frame 9 that would otherwise refuse it at
// frame 1. The old state is then held at rate 0 with no lock while it fades out.
TEST_F(CharInstTest, FreezingTheOldStateStopsItAndLiftsItsLock) {
    CharInst* inst = Make();
    inst->PlayAnim(Entry({.action = 0, .lock = 9.0f}), 0);
    // Stays valid after the next play, since the blend of 0.2 seconds keeps the old state on the
    // list.
    CharAnimState* old = inst->newestState;
    EXPECT_TRUE(inst->PlayAnim(Entry({.action = 1}), kCharPlayFreezeOld));
    EXPECT_EQ(old->rate, 0.0f);
    EXPECT_EQ(old->lockFrame, 0.0f);
}

// An entry may leave single velocity components open. A state that blends in takes those from the
// state below it; a state with nothing below it gets 0.
TEST_F(CharInstTest, RunVelocityInheritsUnsetComponents) {
    CharInst* inst = Make();
    CharAnimEntry* a = Entry({.action = 0});
    // The largest finite float marks a component as unset, so 0 remains usable as a real velocity.
    const float unset = 3.4028235e38f;
    a->runVelocity[0] = 1.0f;
    a->runVelocity[1] = unset;
    a->runVelocity[2] = 3.0f;
    inst->PlayAnim(a, 0);
    EXPECT_EQ(inst->newestState->runVelocity.y, 0.0f);  // replace: unset becomes 0
    // Set by hand after the play, to show that the next state inherits the live value of the state
    // and not the value in its entry.
    inst->newestState->runVelocity.y = 2.0f;
    CharAnimEntry* b = Entry({.action = 1});
    b->runVelocity[0] = b->runVelocity[1] = unset;
    b->runVelocity[2] = 5.0f;
    inst->PlayAnim(b, 0);
    EXPECT_EQ(inst->newestState->runVelocity.x, 1.0f);
    EXPECT_EQ(inst->newestState->runVelocity.y, 2.0f);
    EXPECT_EQ(inst->newestState->runVelocity.z, 5.0f);
    // Reloading has no older state to inherit from, so the unset x falls from the inherited 1 to
    // 0.
    inst->newestState->ReloadFromEntry();
    EXPECT_EQ(inst->newestState->runVelocity.x, 0.0f);
}

// Two clips with different numbers of cycles can keep step: the new one starts at the same point
// within a cycle, not at the same share of the whole clip.
TEST_F(CharInstTest, MatchCyclesStartsAtTheOldPhase) {
    CharInst* inst = Make();
    const uint8_t match = kCharAnimEntryCycle | kCharAnimEntryMatchCycles;
    inst->PlayAnim(Entry({.action = 0, .exit = 21.0f, .flags = match, .cycleCount = 4}), 0);
    // Four cycles make each 0.25 of the progress. 0.3 lies 0.05 into the second, a fifth of a
    // cycle; the new clip has cycles of 20 frames, so it starts 4 frames in, at frame 5.
    inst->newestState->progress = 0.3f;
    CharAnimEntry* e = Entry({.action = 1, .exit = 41.0f, .flags = match, .cycleCount = 2});
    inst->PlayAnim(e, 0);
    // (0.3 mod 0.25) / 0.25 of one of the new anim's two cycles.
    EXPECT_NEAR(inst->newestState->frame, 1.0f + 40.0f * 0.5f * 0.2f, 1e-4f);
    // Without the flag on both: the entry frame.
    inst->PlayAnim(Entry({.action = 2, .exit = 41.0f, .cycleCount = 2}), 0);
    // The state below still has the flag and the new entry hasn't; one of the two is not enough,
    // and the clip starts at its entry frame.
    EXPECT_EQ(inst->newestState->frame, 1.0f);
}

TEST_F(CharInstTest, PlayByIdAndByNameFindTheDefinitionsEntries) {
    CharInst* inst = Make();
    CharAnimEntry* walk0 = Entry({.action = 1});
    CharAnimEntry* walk1 = Entry({.action = 1});
    CharAnimEntry* run = Entry({.action = 2});
    // The two walks are not neighbours in the table, so variant 1 is reached through the chain of
    // the action and not by adding 1 to an index.
    Table({walk0, run, walk1});
    struct Case {
        int32_t action, variant;
        CharAnimEntry* played;
    };
    // The variant is clamped to those the action has: 7 gives the last walk and -3 the first. An
    // action without entries, one past the table and a negative one all play nothing.
    const Case cases[] = {{1, 0, walk0}, {1, 1, walk1},   {1, 7, walk1},   {1, -3, walk0},
                          {2, 0, run},   {0, 0, nullptr}, {9, 0, nullptr}, {-1, 0, nullptr}};
    for (const Case& c : cases) {
        // Empties the instance, so that a refused play shows as a null newest state and not as the
        // entry of the case before.
        inst->ClearAnimStates();
        EXPECT_EQ(inst->PlayAnimById(c.action, kCharPlayReplace, c.variant), c.played != nullptr);
        EXPECT_EQ(inst->newestState ? inst->newestState->entry : nullptr, c.played);
    }
    int32_t id = 0, position = 0;
    EXPECT_EQ(def.FindAnimByName("run", nullptr, &id, &position), run);
    // The id comes back beside the entry. The null name below shows that a failed search writes -1
    // instead of leaving the old id standing.
    EXPECT_EQ(id, 2);
    EXPECT_EQ(def.FindAnimByName(nullptr, nullptr, &id, nullptr), nullptr);
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(inst->PlayAnimByName("walk", kCharPlayReplace, nullptr));
    // A name leads to an action, and without a choice of variant the first entry of that action
    // plays.
    EXPECT_EQ(inst->newestState->entry, walk0);
    EXPECT_FALSE(inst->PlayAnimByName("swim", 0, nullptr));
    CharSysSettingsResetForTests();  // no hook: no name has an id
    EXPECT_FALSE(inst->PlayAnimByName("run", kCharPlayReplace, nullptr));
}

// States carry over by action and not by entry, since the target can only play what its own
// definition lists. Three states come in, and the one with action 3 has no entry there, so two
// arrive in their old order.
TEST_F(CharInstTest, CopyingStatesTakesTheFirstEntryOfEachKnownActionWithItsTiming) {
    CharAnimEntry* walk = Entry({.action = 1});
    CharAnimEntry* other = Entry({.action = 3});  // unknown to the definition
    CharAnimEntry* run = Entry({.action = 2});
    Table({walk, run});
    CharInst* from = Make();
    // This entry isn't in the table. It shares action 1 with the listed walk, and the listed one
    // is what the copy must use.
    from->PlayAnim(Entry({.action = 1}), 0);
    from->PlayAnim(other, 0);
    from->PlayAnim(Entry({.action = 2}), 0);
    // Timing that no fresh play would produce, so it can only have come from the source state.
    from->newestState->frame = 6.5f;
    from->newestState->loopCount = 4;
    CharInst* to = Make();
    // The state played here is replaced by the copied ones, not kept beneath them; the count of 2
    // below proves it.
    to->PlayAnim(run, 0);
    to->CopyAnimStates(from);
    ASSERT_EQ(to->stateCount, 2);
    EXPECT_EQ(to->oldestState->entry, walk);
    EXPECT_EQ(to->newestState->entry, run);
    EXPECT_EQ(to->newestState->frame, 6.5f);
    EXPECT_EQ(to->newestState->loopCount, 4);
    EXPECT_EQ(to->newestState->blendTime, from->newestState->blendTime);
}

// ---- Advancing -------------------------------------------------------------------

TEST_F(CharInstTest, AdvanceWrapsCountsAndHolds) {
    // Loop frame 1, exit 11: a clip of 10 frames at 10 frames a second.
    struct Case {
        uint8_t flags;
        float start, dt, speed;
        float frame, previous;
        int32_t loops;
        uint8_t looped;
    };
    const uint8_t speed = kCharAnimEntrySpeedMultiply;
    // The step is seconds times 10, times the speed if the entry allows it. From 9, half a second
    // reaches 14, one wrap to 4. From 11, 2.5 seconds reach 36, three wraps to 6. Without cycling,
    // 14 is held at 11. Speed 2 turns 0.25 seconds into 5 frames with the flag and leaves 2.5
    // without.
    const Case cases[] = {
        {kCharAnimEntryCycle, 1.0f, 0.5f, 1.0f, 6.0f, 1.0f, 0, 0},
        {kCharAnimEntryCycle, 9.0f, 0.5f, 1.0f, 4.0f, 9.0f, 1, 1},
        // 2.5 lengths over: three wraps, from the loop frame.
        {kCharAnimEntryCycle, 11.0f, 2.5f, 1.0f, 6.0f, 1.0f, 3, 1},
        {0, 9.0f, 0.5f, 1.0f, 11.0f, 9.0f, 0, 0},
        {kCharAnimEntryCycle | speed, 1.0f, 0.25f, 2.0f, 6.0f, 1.0f, 0, 0},
        {kCharAnimEntryCycle, 1.0f, 0.25f, 2.0f, 3.5f, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        CharInst* inst = Make();
        inst->PlayAnim(Entry({.flags = c.flags}), kCharPlayReplace);
        CharAnimState* s = inst->newestState;
        // Puts the state at the start of the case directly; PlayAnim would leave it at the entry
        // frame, 1.
        s->frame = c.start;
        inst->AdvanceAnims(c.dt, c.speed);
        SCOPED_TRACE(testing::Message() << c.start << " " << c.dt);
        EXPECT_NEAR(s->frame, c.frame, 1e-4f);
        EXPECT_NEAR(s->previousFrame, c.previous, 1e-4f);
        EXPECT_EQ(s->loopCount, c.loops);
        // The flag tells whether this advance wrapped at all; the count keeps adding up over the
        // life of the state.
        EXPECT_EQ(s->looped, c.looped);
        EXPECT_NEAR(s->progress, (c.frame - 1.0f) / 10.0f, 1e-5f);
        CharInst_FreeAll();
    }
}

TEST_F(CharInstTest, AHeldAnimKeepsItsFrameAndBadClipsStaySafe) {
    CharInst* inst = Make();
    inst->PlayAnim(Entry({.flags = 0}), 0);
    CharAnimState* s = inst->newestState;
    // Fifty frames at once take the clip far past its exit, where it stops at 11.
    inst->AdvanceAnims(5.0f, 1.0f);
    // The first step still has the old frame 1 as its previous one. A second step from the held
    // frame is what makes the two equal, so a window between them is empty.
    inst->AdvanceAnims(0.1f, 1.0f);
    EXPECT_EQ(s->frame, 11.0f);
    EXPECT_EQ(s->previousFrame, s->frame);
    // A cycling clip of no length (exit before loop) holds too; progress 1.
    inst->PlayAnim(Entry({.action = 1, .loop = 5.0f, .entry = 5.0f, .exit = 5.0f}),
                   kCharPlayReplace);
    s = inst->newestState;
    // Length 0 would mean dividing by 0, so such a clip counts as finished.
    EXPECT_EQ(s->progress, 1.0f);
    // Wrapping by a length of 0 could never bring the frame back into range, so the clip is held
    // at its frame and counts no loops.
    inst->AdvanceAnims(1e30f, 1.0f);
    EXPECT_EQ(s->frame, 5.0f);
    EXPECT_EQ(s->loopCount, 0);
    // A huge step over a real clip saturates the loop count.
    inst->PlayAnim(Entry({.action = 2}), kCharPlayReplace);
    s = inst->newestState;
    // The number of wraps is far beyond an int32_t. The count has to stay positive, and the frame
    // has to land within the clip although a float of that size has no frame precision left.
    inst->AdvanceAnims(1e30f, 1.0f);
    EXPECT_GT(s->loopCount, 0);
    EXPECT_GE(s->frame, 1.0f);
    EXPECT_LE(s->frame, 11.0f);
    // A speed or time that is no number leaves the frame where it is.
    inst->PlayAnim(Entry({.action = 3, .flags = kCharAnimEntrySpeedMultiply}), kCharPlayReplace);
    // The entry takes part in speed scaling so that the infinite speed reaches the frame step at
    // all.
    inst->AdvanceAnims(0.5f, INFINITY);
    inst->AdvanceAnims(NAN, 1.0f);
    EXPECT_EQ(inst->newestState->frame, 1.0f);
    // A state may exist without an entry, as the shared default does; advancing it answers 0
    // instead of reading a timing it doesn't have.
    CharAnimState bare(nullptr, nullptr, 0);
    EXPECT_EQ(bare.Advance(1.0f, 1.0f), 0);
}

TEST_F(CharInstTest, TerrainFollowsTheOlderStateWhileANewerBlendsIn) {
    CharInst* inst = Make();
    CharAnimEntry* a = Entry({.action = 0, .blendOut = 1.0f});
    a->terrain = {0.4f, 2.0f, {1.0f, 0.0f, 0.0f}};
    CharAnimEntry* b = Entry({.action = 1, .blendIn = 1.0f, .blendOut = 1.0f});
    b->terrain = {0.8f, 4.0f, {3.0f, 0.0f, 0.0f}};
    inst->PlayAnim(a, 0);
    inst->PlayAnim(b, 0);
    // The newer state stands at a weight of about 0.1 here, yet none of its terrain values are
    // mixed in.
    inst->AdvanceAnims(0.1f, 1.0f);
    EXPECT_EQ(inst->terrainRadius, 0.4f);
    EXPECT_EQ(inst->terrainYScale, 2.0f);
    EXPECT_EQ(inst->terrainOffset.x, 1.0f);
    // Alone and partly in, a state moves the values from 1 (and 0) by its
    // weight.
    inst->RemoveAnimState(inst->oldestState);
    // Puts the remaining state back to the start of a one-second blend, so the half second below
    // ends at a weight of one half.
    inst->newestState->weight = 0.0f;
    inst->newestState->blendTime = 1.0f;
    inst->AdvanceAnims(0.5f, 1.0f);
    const float w = inst->newestState->weight;
    EXPECT_NEAR(w, 0.5f, 1e-5f);
    // At weight 0.5 the radius is 1 - 0.2 * 0.5 = 0.9, and the offset, which starts from 0, is
    // 1.5.
    EXPECT_NEAR(inst->terrainRadius, 1.0f + (0.8f - 1.0f) * w, 1e-5f);
    EXPECT_NEAR(inst->terrainOffset.x, 3.0f * w, 1e-5f);
}

// Motion added in weighted steps falls short of the place the animation reaches. The correction
// spreads the missing part over the rest of the progress, so that nothing is left over at the end.
TEST_F(CharInstTest, DriftCorrectionHandsOverTheWholeDisplacementByTheEnd) {
    CharAnimState s(nullptr, nullptr, 0);
    float drift = 0.0f, motion = 0.0f;
    // Half weighted steps of 1 towards a position of 4; progress reaches 1.
    const float positions[] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (int32_t i = 0; i < 4; ++i) {
        s.progress = float(i + 1) / 4.0f;
        // The caller adds its own half step before each correction. These sum to 2; the other 2
        // needed to arrive at 4 come from the corrections.
        motion += 0.5f;
        CharAnimState_CorrectDrift(&s, &drift, &motion, 0.5f, positions[i]);
    }
    EXPECT_NEAR(drift, 4.0f, 1e-5f);
    EXPECT_NEAR(motion, 4.0f, 1e-5f);
}

TEST_F(CharInstTest, SwitchesAndTheDefaultStep) {
    EXPECT_EQ(CharSys_GetRootMotionToMatrix(), 0);
    EXPECT_EQ(CharSys_SetRootMotionToMatrix(nullptr, 1), 1);
    EXPECT_EQ(CharSys_GetRootMotionToMatrix(), 1);
    // Set first to 1 and then to 2, so the 0 below shows that another value switches the motion
    // off instead of leaving it on.
    CharSys_SetRootMotionToMatrix(nullptr, 2);  // only 1 switches it on
    EXPECT_EQ(CharSys_GetRootMotionToMatrix(), 0);
    EXPECT_EQ(CharSys_SetRagDollDebug(nullptr, 1), 1);
    // The debug switch is a separate one; turning it on doesn't start the rag-doll updates, which
    // wait for this variable.
    EXPECT_EQ(g_charRagDollSwitch, 0);
    CharAnimState_StaticInit();
    CharAnimState* d = CharAnimState_Default();
    // A second call keeps the object of the first, so a pointer to the default state stays good
    // however often the initialisation runs.
    CharAnimState_StaticInit();
    EXPECT_EQ(CharAnimState_Default(), d);
}

// ---- Posing and drawing with a model -----------------------------------------------

using anim_test::Const;
using anim_test::Floats;

// A sampled animation of `joints` joints over 8 frames: the root moves along
// x by `step` a frame and turns about y by `yaw` radians a frame from
// `yaw0`; the other joints stand still.
// A blend-shape animation over 8 frames of one channel of two constant
// weights: base and base + 1.
std::vector<uint8_t> CharInstTest_shapes(float base) {
    // One channel with two constant components: the same weights come out at any frame, so a test
    // can tell which animation, and how much of it, reached a draw.
    anim_test::KeyedWriter kw;
    kw.frames = 8;
    kw.components = 2;
    std::vector<anim_test::KeyedComp> comps(2);
    comps[0].constant = base;
    comps[1].constant = base + 1.0f;
    kw.channels.push_back(comps);
    return kw.Build();
}

// Keys are written from 0 while clip frames count from 1, so frame f shows key f - 1: with a step
// of 1, frame 4 places the root at x = 3.
std::vector<uint8_t> CharInstTest_anim(int32_t joints, float step, float yaw0 = 0.0f,
                                       float yaw = 0.0f) {
    anim_test::AnimWriter w;
    w.frames = 8;
    w.span = 8;
    std::vector<float> x, ry;
    for (int32_t k = 0; k < 8; ++k) {
        x.push_back(step * float(k));
        ry.push_back(yaw0 + yaw * float(k));
    }
    // The first three channels are the translation and the next three the rotation. The x track
    // and the y rotation carry keys; the others are constants.
    w.joints.push_back(anim_test::Joint{kQoAnimMaskTrans | kQoAnimMaskRot,
                                        {Floats(x), Const(14), Const(14), Const(14), Floats(ry),
                                         Const(14), Const(15), Const(15), Const(15)}});
    for (int32_t j = 1; j < joints; ++j)
        w.joints.push_back(anim_test::Joint{0,
                                            {Const(14), Const(14), Const(14), Const(14), Const(14),
                                             Const(14), Const(15), Const(15), Const(15)}});
    return w.Build();
}

// Gives the definition a small character model in memory: a chain of three joints, two locators
// and a loaded resource around them. The resource objects are built and destroyed by hand, without
// the resource cache.
class CharInstPoseTest : public CharInstTest {
protected:
    static constexpr int32_t kJoints = 3;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharInstTest::SetUp());
        QoScratchReset();
        // The default pose is shared by all animations. It is dropped and built anew in this
        // fixture's own arena, and TearDown drops it again before that arena goes away.
        QoAnimDefaultPoseResetForTests();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
        ASSERT_NE(QoAnimDefaultPoseCreate(64, &cursor), nullptr);
        QoCharModelResetForTests();
        QoRndrSwitchResetForTests();
        // A known frame number to start from; the draw test compares its view stamps with it.
        QoFrameCount = 100;
        // Joint 0 the root, 1 under 0, 2 under 1; each bind one unit up.
        for (int32_t j = 0; j < kJoints; ++j) {
            QoMtxSetIdentity(&skelJoints[j].bind);
            // The binds add up along the chain, so the joints stand at heights 1, 2 and 3 in the
            // bind pose.
            skelJoints[j].bind.m[3][1] = 1.0f;
            // 255 means no parent. The locators use the same number for one placed on the root of
            // the model.
            skelJoints[j].parent = uint8_t(j == 0 ? 255 : j - 1);
        }
        model.skeleton = {kJoints, skelJoints, 0, nullptr};
        model.jointToMatrix = jointToMatrix;
        model.jointToMatrixCount = 2;  // joint 2 is beyond the map
        QoMtxSetIdentity(&locators[0].offset);
        // Matrix 1 is two units up and the offset adds 5 along x, so this locator is at (5, 2, 0)
        // in the bind pose.
        locators[0].joint = 1;
        locators[0].offset.m[3][0] = 5.0f;
        QoMtxSetIdentity(&locators[1].offset);
        locators[1].joint = 255;
        model.locatorJoints = locators;
        model.locatorJointCount = 2;
        scene.charModel = &model;
        scene.locatorCount = 2;
        key.kind = kResourceCharacter;
        // Built in place in the storage of the fixture, so no delete may follow; TearDown calls
        // the destructor itself.
        modelResource = ::new (modelBytes) CharacterResource(&modelEntry, key);
        modelResource->model = &scene;
        modelResource->state = kResourceLoaded;
        modelEntry.resource = modelResource;
        // Points the handle of the definition straight at the entry. TearDown takes it back before
        // the resource is destroyed.
        def.model.entry = &modelEntry;
    }
    // Instances go first, while their model still exists. The handles are cut next, then the
    // resources are destroyed, and the base fixture with its pools comes last.
    void TearDown() override {
        CharInst_FreeAll();
        def.model.entry = nullptr;
        // The entries outlive this function and are cleared in the base TearDown, so their handles
        // must not point at resources that have been destroyed by then.
        for (CharAnimEntry& e : entries)
            e.anim.entry = e.blendShapeAnim.entry = nullptr;
        modelResource->~CharacterResource();
        for (auto& r : animResources)
            r->~AnimResource();
        QoScratchReset();
        QoAnimDefaultPoseResetForTests();
        QoCharModelResetForTests();
        QoRndrSwitchResetForTests();
        CharInstTest::TearDown();
    }

    // Gives the entry the animation (or, with blendShape, the blend-shape
    // animation; kept by the fixture).
    void Animate(CharAnimEntry* e, std::vector<uint8_t> bytes, bool blendShape = false) {
        // The check is for sampled animations; blend-shape data has another layout and is taken as
        // it is. A failure returns from this function alone, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        if (!blendShape) {
            ASSERT_TRUE(QoAnimCheck(bytes.data(), bytes.size()));
        }
        // The bytes must stay in place for as long as an entry plays them. The deque keeps each
        // vector where it is, and moving the vector in doesn't copy its data.
        anims.push_back(std::move(bytes));
        auto& slot = animEntries.emplace_back();
        auto& block = animBlocks.emplace_back();
        ResourceKey k{};
        k.kind = kResourceAnim;
        AnimResource* r = ::new (block.data()) AnimResource(&slot, k);
        r->anim = anims.back().data();
        r->state = kResourceLoaded;
        slot.resource = r;
        // Remembered for TearDown: resources made by placement new are not destroyed with the
        // storage they lie in.
        animResources.push_back(r);
        (blendShape ? e->blendShapeAnim : e->anim).entry = &slot;
    }

    // An instance playing a looping clip of frames 1 to 8, one a second,
    // whose root walks 0.5 a frame along x, tracked on the ground plane;
    // posed once.
    CharInst* WalkingOnTheGround() {
        // The clip runs from 1 to 8 and so is 7 frames long, and one loop of it travels 3.5 units.
        CharInst* inst = Make();
        CharAnimEntry* e = Entry({.exit = 8.0f, .rate = 1.0f});
        e->trackRoot = 0x2;  // ground plane
        e->trackRootRot = 0;
        Animate(e, CharInstTest_anim(kJoints, 0.5f));
        inst->PlayAnim(e, 0);
        // Uses up the first sample, which has no earlier one to measure from. Movement is handed
        // over from the next pose on.
        inst->ComputePose();
        return inst;
    }

    alignas(16) uint8_t arena[8192];
    QoSkelJoint skelJoints[kJoints] = {};
    // The two joints are crossed, index 0 to matrix 1 and index 1 to matrix 0, so mixing up an
    // index with its matrix gives a visibly wrong height.
    uint8_t jointToMatrix[2] = {1, 0};
    QoCharLocatorJoint locators[2] = {};
    QoCharModel model = {};
    QoScene scene = {};
    ResourceKey key{};
    ResourceEntry modelEntry;
    // Raw storage, because the resource is made in SetUp with a reference to its entry and a key
    // that are filled in there.
    alignas(CharacterResource) uint8_t modelBytes[sizeof(CharacterResource)];
    CharacterResource* modelResource = nullptr;
    std::deque<std::vector<uint8_t>> anims;
    // These three containers are deques for the same reason as the entries: resources, handles and
    // playing states hold addresses into them.
    std::deque<ResourceEntry> animEntries;
    std::deque<std::array<uint8_t, sizeof(AnimResource)>> animBlocks;
    std::vector<AnimResource*> animResources;
};

TEST_F(CharInstPoseTest, TheFirstPoseIsTheBindPoseInAlignedArrays) {
    CharInst* inst = Make();
    ASSERT_EQ(inst->jointCount, kJoints);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(inst->joints) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(inst->previousJoints) % 32, 0u);
    EXPECT_EQ(inst->poseValid, 1);
    // Three binds of one unit each, multiplied down the chain. Make has already posed the
    // instance, before any play.
    EXPECT_FLOAT_EQ(inst->joints[2].m[3][1], 3.0f);
    // An entry whose animation was refused (none) poses the bind pose too.
    inst->PlayAnim(Entry({}), 0);
    // Spoils the pose by hand, to prove that ComputePose writes the joint again instead of keeping
    // it.
    inst->joints[2].m[3][1] = 0.0f;
    inst->ComputePose();
    EXPECT_FLOAT_EQ(inst->joints[2].m[3][1], 3.0f);
}

TEST_F(CharInstPoseTest, VariantsChooseSubModelsAndAJointCountChangeRemakesTheArrays) {
    // Five joints against the three of the main model. The difference forces the joint arrays to
    // be made again when the variant changes.
    QoSkelJoint more[5] = {};
    for (QoSkelJoint& j : more) {
        QoMtxSetIdentity(&j.bind);
        j.parent = 255;
    }
    QoCharModel subModel = {};
    subModel.skeleton = {5, more, 0, nullptr};
    QoScene sub = {};
    sub.charModel = &subModel;
    QoScene* subs[1] = {&sub};
    model.subModels = subs;
    model.subModelCount = 1;
    CharInst* inst = Make();
    EXPECT_EQ(inst->GetModel(), &sub);  // variant 0 after reset
    EXPECT_EQ(inst->GetModelAnyVariant(), &scene);
    EXPECT_EQ(inst->jointCount, 5);
    // Claims a history that the arrays about to be replaced would have held. It has to be dropped
    // with them, as nothing in the new arrays belongs to an earlier frame.
    inst->historyValid = 1;
    // A negative variant means the main scene; 0 chose the first sub-model.
    inst->modelVariant = -1;
    EXPECT_EQ(inst->GetModel(), &scene);
    // Changing the variant alone leaves the arrays as they are. The pose compares the joint counts
    // and remakes them, from 5 down to 3.
    inst->ComputePose();
    EXPECT_EQ(inst->jointCount, kJoints);
    EXPECT_EQ(inst->historyValid, 0);
    // A scene with its own variant table draws itself.
    inst->modelVariant = 0;
    const int32_t table[1] = {};
    model.variantTableWord = 4;
    model.variantTable = table;
    EXPECT_EQ(inst->GetModel(), &scene);
    const uint8_t anim[4] = {};
    EXPECT_EQ(inst->GetVariantAnim(anim), anim);
    // The sub-models are locals of this test, so the model must forget them before the instance is
    // freed in TearDown.
    model.subModelCount = 0;
}

TEST_F(CharInstPoseTest, JointQueriesCheckTheirIndices) {
    CharInst* inst = Make();
    QoMtx out;
    struct Case {
        int32_t index;
        bool locator, found;
        float x, y;
    };
    // Index 2 is a real joint of the skeleton and still fails the skin query, because the map ends
    // after two entries; index 3 is past both. Locators are counted from 0 up to their number, and
    // -1 is not taken as the root here.
    const Case cases[] = {
        {0, true, true, 5.0f, 2.0f},  // at joint 1 (two units up), offset 5 along x
        {1, true, true, 0.0f, 0.0f},  // on the model's root
        {2, true, false, 0, 0},       {-1, true, false, 0, 0},
        {0, false, true, 0.0f, 2.0f},                           // joint 0 takes matrix 1
        {1, false, true, 0.0f, 1.0f}, {2, false, false, 0, 0},  // beyond the map
        {3, false, false, 0, 0},      {-1, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.locator);
        const bool found = c.locator ? inst->GetJointMatrix(c.index, &out)
                                     : inst->GetJointSkinMatrix(c.index, &out);
        ASSERT_EQ(found, c.found);
        if (found) {
            EXPECT_FLOAT_EQ(out.m[3][0], c.x);
            EXPECT_FLOAT_EQ(out.m[3][1], c.y);
        }
    }
    // A query needs the scene behind the definition every time. The joint arrays of the instance
    // still exist at this point, but they are not used without it.
    def.model.entry = nullptr;  // no scene: nothing answers
    EXPECT_FALSE(inst->GetJointMatrix(0, &out));
    EXPECT_FALSE(inst->GetJointSkinMatrix(0, &out));
    EXPECT_EQ(inst->Render(nullptr, nullptr, nullptr), 0);
}

// Tracked root travel is taken out of the pose and handed over as motion instead. With the matrix
// switch on, the same amount moves the instance, so the character walks on without sliding away
// from its origin.
TEST_F(CharInstPoseTest, RootMotionStartsAfterTheFirstSampleAndCanMoveTheWorld) {
    CharInst* inst = nullptr;
    ASSERT_NO_FATAL_FAILURE(inst = WalkingOnTheGround());
    EXPECT_EQ(inst->rootMotion.x, 0.0f);  // the first sample moves nothing
    EXPECT_EQ(inst->newestState->firstUpdate, 0);
    // The root's own travel is taken out of the pose.
    EXPECT_NEAR(inst->joints[0].m[3][0], 0.0f, 1e-5f);
    CharSys_SetRootMotionToMatrix(nullptr, 1);
    float moved = 0.0f;
    for (int32_t f = 0; f < 3; ++f) {
        inst->AdvanceAnims(1.0f, 1.0f);
        inst->ComputePose();
        EXPECT_GT(inst->rootMotion.x, 0.0f);
        // A single state that is fully in owns the whole of the motion.
        EXPECT_EQ(inst->rootMotionWeight.x, 1.0f);
        moved += inst->rootMotion.x;
        EXPECT_NEAR(inst->joints[0].m[3][0], 0.0f, 1e-5f);
    }
    // Adding up the motion of each pose must give the place of the instance, so none is lost or
    // applied twice.
    EXPECT_NEAR(inst->world.m[3][0], moved, 1e-5f);
    EXPECT_EQ(inst->world.m[3][2], 0.0f);
}

// A looping clip whose root walks 0.5 a frame hands over 0.5 a frame for
// good: its wraps back to "Loop Frame" (one or several in an advance) add
// the loop's travel instead of jumping back by it.
TEST_F(CharInstPoseTest, GroundRootMotionRunsOnAcrossTheLoopsWraps) {
    // The loop is 7 frames long: a step of 1 wraps now and then, a step of 3 lands at varying
    // places around the wrap, and a step of 10 is longer than the loop and wraps at least once
    // each time.
    for (const float framesPerAdvance : {1.0f, 3.0f, 10.0f}) {
        SCOPED_TRACE(framesPerAdvance);
        CharInstResetForTests();
        CharInst* inst = nullptr;
        ASSERT_NO_FATAL_FAILURE(inst = WalkingOnTheGround());
        CharSys_SetRootMotionToMatrix(nullptr, 1);
        float frames = 0.0f;
        while (frames < 30.0f) {
            inst->AdvanceAnims(framesPerAdvance, 1.0f);
            inst->ComputePose();
            frames += framesPerAdvance;
            // A step of 10 frames owes 5 units although one pass of the clip covers 3.5. Reading
            // the two root positions alone would lose the loops in between.
            EXPECT_NEAR(inst->rootMotion.x, 0.5f * framesPerAdvance, 1e-3f) << frames;
            EXPECT_NEAR(inst->joints[0].m[3][0], 0.0f, 1e-5f);
        }
        // Thirty frames from frame 1 over a loop of 7 make 4 wraps with 2 frames left, whichever
        // step size got there.
        EXPECT_GE(inst->newestState->loopCount, 4);
        EXPECT_NEAR(inst->world.m[3][0], 0.5f * frames, 1e-2f);
        inst->ComputePose();  // a second pose without an advance owes nothing more
        EXPECT_NEAR(inst->rootMotion.x, 0.0f, 1e-5f);
    }
}

// A turn taken as the plain difference of two angles would jump by nearly a full circle where the
// angle changes its sign. The step has to be read the short way round.
TEST_F(CharInstPoseTest, RootYawAcrossTheHalfTurnIsASmallStep) {
    CharInst* inst = Make();
    CharAnimEntry* e = Entry({.exit = 8.0f, .rate = 1.0f});
    e->trackRoot = 0;
    e->trackRootRot = 0x2;
    // From 170 degrees on by 20 a frame: the second frame lies at -170.
    const float deg = 3.14159265f / 180.0f;
    ASSERT_NO_FATAL_FAILURE(
        Animate(e, CharInstTest_anim(kJoints, 0.0f, 170.0f * deg, 20.0f * deg)));
    inst->PlayAnim(e, 0);
    inst->ComputePose();
    EXPECT_EQ(inst->rootRotation.y, 0.0f);  // the first sample turns nothing
    inst->AdvanceAnims(1.0f, 1.0f);
    inst->ComputePose();
    // Rotation is counted in 65536 units to the turn, so 20 degrees is about 3641. The difference
    // taken the long way, 340 degrees, would be about 61895 and fail the upper bound.
    const float step = 20.0f * 65536.0f / 360.0f;
    EXPECT_LT(std::fabs(inst->rootRotation.y), 2.0f * step);
    EXPECT_GT(std::fabs(inst->rootRotation.y), 0.5f * step);
    EXPECT_EQ(inst->rootRotationWeight.y, 1.0f);
}

TEST_F(CharInstPoseTest, TheOverrideAnimIsTakenByTheNextInstancePosed) {
    CharInst* a = Make();
    CharInst* b = Make();
    CharAnimEntry* e = Entry({.exit = 8.0f, .rate = 1.0f});
    ASSERT_NO_FATAL_FAILURE(Animate(e, CharInstTest_anim(kJoints, 0.0f)));
    // A root that moves, so the override can be told from the instances' own animation, which
    // stays at x = 0.
    std::vector<uint8_t> moved = CharInstTest_anim(kJoints, 1.0f);
    a->PlayAnim(e, 0);
    b->PlayAnim(e, 0);
    // The override goes to no instance in particular. Here b is posed before a and takes it,
    // although a was made first.
    CharSys_SetOverrideAnim(moved.data(), nullptr, 4.0f, 1.0f, 0x6);
    b->ComputePose();
    EXPECT_EQ(b->layerMask, 0x6u);
    EXPECT_NEAR(b->joints[0].m[3][0], 3.0f, 1e-4f);  // frame 4 of the override
    a->ComputePose();
    // The override and its layer mask were used up by the other instance; this one shows its own
    // animation and keeps its own mask.
    EXPECT_EQ(a->layerMask, 1u);
    EXPECT_NEAR(a->joints[0].m[3][0], 0.0f, 1e-4f);
}

// After the first frame, advancing, posing and drawing three blended states must run on memory
// already held. A block taken or returned in a later frame would change the pool state.
TEST_F(CharInstPoseTest, FramesAfterTheFirstTakeNothingFromThePool) {
    CharInst* inst = Make();
    CharAnimEntry* a = Entry({.action = 0, .exit = 8.0f, .rate = 2.0f});
    CharAnimEntry* b =
        Entry({.action = 1, .exit = 8.0f, .rate = 3.0f, .blendIn = 5.0f, .blendOut = 5.0f});
    CharAnimEntry* c = Entry({.action = 2, .exit = 8.0f, .blendIn = 5.0f, .blendOut = 5.0f});
    // The shorter of two blend times wins, so without this the default blend-out of 0.2 would end
    // the first blend after six frames at 30 a second and drop a state.
    a->blendOut = b->blendOut;
    for (CharAnimEntry* e : {a, b, c})
        ASSERT_NO_FATAL_FAILURE(Animate(e, CharInstTest_anim(kJoints, 0.25f)));
    inst->PlayAnim(a, 0);
    inst->PlayAnim(b, 0);
    inst->PlayAnim(c, 0);
    ASSERT_EQ(inst->stateCount, 3);
    // Turns post effects on, which makes a draw keep the matrices of the frame before; that path
    // has to be part of the measured frame.
    QoEngineViews[0].postEffectSettings.bloom.request = 1;
    auto frame = [&] {
        inst->AdvanceAnims(1.0f / 30.0f, 1.0f);
        inst->ComputePose();
        inst->Render(nullptr, nullptr, nullptr);
        // History is copied once a frame, so without a new frame number the later passes would
        // skip it.
        ++QoFrameCount;
    };
    frame();
    // Taken after one frame, because that one may still set things up.
    const std::vector<uintptr_t> before = PoolState();
    for (int32_t i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(PoolState(), before);
    EXPECT_EQ(inst->stateCount, 3);
    // The view settings are global and would otherwise reach the tests that follow.
    QoEngineViews[0].postEffectSettings.bloom.request = 0;
}

// The draw saves the world and joint matrices for effects that compare two frames. The view stamp
// holds the frame in which that was last done and keeps a second draw in the same frame from
// overwriting the saved matrices with current ones.
TEST_F(CharInstPoseTest, DrawsKeepHistoryOncePerViewAndFrameAndMirrorTheirByte) {
    CharInst* inst = Make();
    QoEngineViews[0].postEffectSettings.bloom.request = 1;
    inst->world.m[3][0] = 2.0f;
    inst->Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(inst->historyValid, 1);
    EXPECT_EQ(inst->viewStamps[0], 100u);
    // Resetting left -1 here; a draw records which variant it showed.
    EXPECT_EQ(inst->drawnVariant, 0);
    EXPECT_EQ(inst->previousWorld.m[3][0], 2.0f);
    // A second draw in the same frame copies nothing.
    inst->world.m[3][0] = 3.0f;
    // Changes a joint as well as the world matrix, since both are saved by the same step and must
    // be skipped together.
    inst->joints[0].m[3][2] = 7.0f;
    inst->Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(inst->previousWorld.m[3][0], 2.0f);
    EXPECT_NE(inst->previousJoints[0].m[3][2], 7.0f);
    // The next frame does.
    ++QoFrameCount;
    inst->Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(inst->previousWorld.m[3][0], 3.0f);
    EXPECT_EQ(inst->previousJoints[0].m[3][2], 7.0f);
    // No history in the reserved view, while paused by mirroring, or without
    // post effects.
    QoRndrSetReservedView(0);
    ++QoFrameCount;
    inst->Render(nullptr, nullptr, nullptr);
    // The stamp still names the frame before, so this draw passed the history step by. The later
    // check holds for the same frame number after post effects are turned off.
    EXPECT_EQ(inst->viewStamps[0], QoFrameCount - 1);
    QoRndrSetReservedView(-1);
    QoEngineViews[0].postEffectSettings.bloom.request = 0;
    inst->Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(inst->viewStamps[0], QoFrameCount - 1);
    // The mirrored copy: drawn with the mirror matrix and the byte set, which
    // comes back as it was; the result is the first draw's.
    const int32_t draws = g_charInstDraws.renders;
    QoMtx mirror;
    QoMtxSetIdentity(&mirror);
    // The y translation is element [3][1], which is index 13 of the matrix read as sixteen floats.
    mirror.m[3][1] = -4.0f;
    inst->mirroredDraw = 0;
    // An unusual value, so putting back a fixed 0 or 1 after the mirrored draw would show.
    model.mirror = 3;
    // The model of this fixture has no layers and the draw answers 0; with the layer
    // CharInstDrawTest adds, the same call answers 1.
    EXPECT_EQ(inst->Render(nullptr, &mirror, nullptr), 0);
    EXPECT_EQ(g_charInstDraws.renders, draws + 2);
    EXPECT_EQ(g_charInstDraws.lastMatrix[13], -4.0f);
    EXPECT_EQ(inst->mirroredDraw, 0);
    EXPECT_EQ(model.mirror, 3);
    // A highlight request is used once.
    inst->highlightRequest = 1;
    inst->highlightJoint = 1;
    inst->Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(inst->highlightRequest, 0);
}

// Samples an entry at any frame into arrays the caller supplies, apart from what the instance is
// playing. It still depends on the instance having a newest state.
TEST_F(CharInstPoseTest, EntryPosesSampleIntoATargetScene) {
    CharInst* inst = Make();
    CharAnimEntry* e = Entry({.exit = 8.0f, .rate = 1.0f});
    ASSERT_NO_FATAL_FAILURE(Animate(e, CharInstTest_anim(kJoints, 1.0f)));
    QoMtx out[kJoints], locator, root;
    CharInst::EntryPoseArgs args = {0, e, 4.0f, &scene, out, &locator};
    EXPECT_EQ(inst->ApplyEntryPose(args), 0);  // no newest state yet
    // This entry has no animation, so the case with a null entry, which falls back to the newest
    // state's entry, has nothing to sample.
    inst->PlayAnim(Entry({.action = 1}), 0);   // a state without animation
    struct Case {
        int32_t locator;
        CharAnimEntry* entry;
        float frame;
        int32_t result;
        float rootX, locatorX;
    };
    // With a step of 1, frame 4 puts the root at 3, and locator 0 lies 5 further at 8. A frame of
    // -1 stands for the last one, 8, which gives 7 and 12. Locator 1 hangs on the model root,
    // which the animation doesn't move.
    const Case cases[] = {
        {0, e, 4.0f, 1, 3.0f, 8.0f}, {0, e, -1.0f, 1, 7.0f, 12.0f},  // the frame span
        {1, e, 4.0f, 1, 3.0f, 0.0f},                                 // on the model's root
        {2, e, 4.0f, 0, 0, 0},       {-1, e, 4.0f, 0, 0, 0},
        {0, nullptr, 4.0f, 0, 0, 0},  // the newest state's entry has none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locator << " " << c.frame);
        args = {c.locator, c.entry, c.frame, &scene, out, &locator};
        ASSERT_EQ(inst->ApplyEntryPose(args), c.result);
        if (c.result) {
            EXPECT_NEAR(out[0].m[3][0], c.rootX, 1e-4f);
            EXPECT_NEAR(locator.m[3][0], c.locatorX, 1e-4f);
        }
    }
    // A scene without a character model has no skeleton to pose, so the call answers 0.
    QoScene plain = {};
    args = {0, e, 4.0f, &plain, out, &locator};
    EXPECT_EQ(inst->ApplyEntryPose(args), 0);
    CharInst::EntryPoseSceneArgs sceneArgs = {&scene, 4.0f, e, &root};
    EXPECT_EQ(inst->ApplyEntryPoseToScene(sceneArgs), 1);
    EXPECT_NEAR(root.m[3][0], 3.0f, 1e-4f);
    sceneArgs = {&plain, 4.0f, e, &root};
    EXPECT_EQ(inst->ApplyEntryPoseToScene(sceneArgs), 0);
}

TEST_F(CharInstPoseTest, TheRagDollUpdateCopiesTheSourceStateOnce) {
    CharInst* inst = Make();
    CharAnimEntry* e = Entry({});
    // Giving the state its entry is enough to attach it: nothing else links the two, and the
    // update below finds it. The entry keeps it, so the test doesn't delete it.
    RagDollState* authored = new RagDollState(e);
    authored->stateId = kRagDollStateDriveToPose;
    authored->blendRate = 5.0f;
    // Differs from the authored rate, so the value in the copy tells which of the two sources was
    // used.
    def.defaultRagDoll.blendRate = 9.0f;
    inst->PlayAnim(e, 0);
    // Where the blend stands when the update takes a new source. It becomes the start of the next
    // blend, and the blend itself goes to 1.
    inst->ragDollBlend = 0.25f;
    // No physics data: the state is copied but no rag doll is made.
    EXPECT_EQ(inst->UpdateRagDoll(&ownerTag, inst->joints), 0);
    EXPECT_EQ(inst->ragDollState.blendRate, 5.0f);
    EXPECT_EQ(inst->ragDollState.blendStart, 0.25f);
    EXPECT_EQ(inst->ragDollState.stateId, kRagDollStateDriveToAnim);
    EXPECT_EQ(inst->ragDollBlend, 1.0f);
    EXPECT_EQ(inst->ragDollSourceEntry, e);
    EXPECT_EQ(inst->ragDoll, nullptr);
    // A mark left in the instance's own copy. A second update from the same source must not write
    // over it.
    inst->ragDollState.blendRate = 1.0f;
    inst->UpdateRagDoll(&ownerTag, inst->joints);
    EXPECT_EQ(inst->ragDollState.blendRate, 1.0f);  // the same source: kept
    // An entry without states takes the definition's default; the pose runs
    // the update only with the game's switch and a context.
    inst->PlayAnim(Entry({.action = 1, .blendIn = 0.0f}), 0);
    // Set to 0 as a detector: an update that runs takes a new source here and raises it to 1.
    inst->ragDollBlend = 0.0f;
    inst->ComputePose();
    EXPECT_EQ(inst->ragDollBlend, 0.0f);
    // The switch alone changes nothing; the update also waits for a context, which the next step
    // sets.
    g_charRagDollSwitch = 1;
    inst->ComputePose();
    EXPECT_EQ(inst->ragDollBlend, 0.0f);
    CharSys_SetRagDollContext(&ownerTag);
    inst->ComputePose();
    EXPECT_EQ(inst->ragDollBlend, 1.0f);
    // The new entry has no rag-doll state of its own, so the copy came from the default of the
    // definition.
    EXPECT_EQ(inst->ragDollState.blendRate, 9.0f);
}

TEST_F(CharInstPoseTest, EveryInstanceCopiesAgainAfterAnEditOrADeletion) {
    // Two instances share an entry's state, its tuner and its pose; after an
    // edit or a deletion both copy again, not only the first to update.
    const struct {
        const char* what;
        // The lambdas below capture nothing and so convert to this plain function pointer.
        void (*change)(RagDollState*);
        float blendRate;
        int32_t bodies, poses;
    } cases[] = {
        {"edited",
         [](RagDollState* s) {
             s->blendRate = 7.0f;
             // Assigning a field can't be noticed by anyone, so the edit announces itself. The two
             // deletions make no such call and must be noticed all the same.
             RagDoll_RaiseGeneration();  // as the editor's listeners do
         },
         7.0f, 1, 1},
        {"tuner deleted",
         [](RagDollState* s) { s->bodies.DeleteElement(s->bodies.Find(s->bodies.ElementAt(0))); },
         2.0f, 0, 1},
        {"pose deleted",
         [](RagDollState* s) {
             s->targetPoses.DeleteElement(s->targetPoses.Find(s->targetPoses.ElementAt(0)));
         },
         2.0f, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharAnimEntry* e = Entry({});
        auto* authored = new RagDollState(e);
        authored->blendRate = 2.0f;
        // The tuner is added to the list by hand, while the target pose below joins it through its
        // constructor.
        authored->bodies.AddTail(new EntityTuner(authored, "Pelvis"));
        new TargetPose(authored);
        // Two are needed: a change marked by a flag that the first update clears would leave the
        // second instance with its stale copy.
        CharInst* insts[2] = {Make(), Make()};
        ASSERT_TRUE(insts[0] && insts[1]);
        for (CharInst* inst : insts) {
            inst->PlayAnim(e, 0);
            inst->UpdateRagDoll(&ownerTag, inst->joints);
            // Confirms that each instance copied the state before the change, so a later count of
            // 0 means a deletion was followed and not that nothing was ever copied.
            ASSERT_EQ(inst->ragDollState.bodies.Count(), 1);
        }
        c.change(authored);
        for (CharInst* inst : insts) {
            inst->UpdateRagDoll(&ownerTag, inst->joints);
            EXPECT_EQ(inst->ragDollState.blendRate, c.blendRate);
            EXPECT_EQ(inst->ragDollState.bodies.Count(), c.bodies);
            EXPECT_EQ(inst->ragDollState.targetPoses.Count(), c.poses);
        }
    }
}

TEST_F(CharInstPoseTest, ARagDollIsFedEachPoseAndGoesWithTheRelease) {
    CharInst* inst = Make();
    CharAnimEntry* e = Entry({.exit = 8.0f, .rate = 1.0f});
    ASSERT_NO_FATAL_FAILURE(Animate(e, CharInstTest_anim(kJoints, 1.0f)));
    inst->PlayAnim(e, 0);
    inst->newestState->frame = 3.0f;
    inst->ComputePose();
    // Copied out, because the next pose writes into the same joint array.
    const std::vector<QoMtx> animated(inst->joints, inst->joints + kJoints);
    // A rag doll bound to no model gives no bones back: the blend keeps the
    // animated pose.
    inst->ragDoll = new PholmRagDoll;
    // A half blend would visibly pull the joints away if missing bones were read as zero or
    // identity matrices.
    inst->ragDollBlend = 0.5f;
    inst->ragDollTargetAnim = e;
    inst->ComputePose();
    for (int32_t j = 0; j < kJoints; ++j)
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(inst->joints[j].m[r][c], animated[size_t(j)].m[r][c])
                    << j << r << c;
    // The instance owns the rag doll assigned to it above; the reset deletes it and also forgets
    // the entry it was driving to.
    inst->Reset();
    EXPECT_EQ(inst->ragDoll, nullptr);
    EXPECT_EQ(inst->ragDollTargetAnim, nullptr);
}

// Where the game makes a rag doll (the pose's update, with the game's
// switch on and a physics world given): a model whose record names its
// joints binds the rag doll of its physics data, each body on the joint of
// its name; an older record without names, or a body no joint is named
// after, makes none.
TEST_F(CharInstPoseTest, ARagDollIsMadeForAModelWhoseRecordNamesItsJoints) {
    // Materials are global to the physics library and are put back after the loop.
    PholmMaterial_SetDefaults();
    const struct {
        const char* what;
        bool names;
        const char* second;
        bool made;
    } cases[] = {{"named joints", true, "Spine", true},
                 {"an older record", false, "Spine", false},
                 {"a body no joint is named after", true, "Tail", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything from here to the world is rebuilt for each case and lives for one pass of the
        // loop, so all that points at it must be undone before the pass ends.
        std::vector<uint8_t> body = charmodel_test::ModelBody(c.names, -1);
        std::vector<uint8_t> sceneArena(1 << 16);
        QoBufReader reader;
        QoBufReaderInit(&reader, 0, nullptr);
        // The reader is pointed straight at the bytes in memory, so no file is opened.
        reader.cursor = body.data();
        reader.unread = uint32_t(body.size());
        uintptr_t cursor = reinterpret_cast<uintptr_t>(sceneArena.data());
        // The loaded scene is laid out inside the arena, and the end address bounds it. The arena
        // must therefore outlive all use of the scene.
        QoScene* loaded = QoSceneLoad(&reader, &cursor, cursor + sceneArena.size());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(QoSceneJointCount(loaded), charmodel_test::kJoints);

        // The physics data: a rag doll of two boxes, at joints 0 and 1.
        std::vector<const char*> names = {"Pelvis", c.second};
        std::vector<QoMtx> matrices(2);
        std::vector<PholmEntityRecord> bodies;
        std::vector<PholmShapeRecord> shapes;
        for (int16_t b = 0; b < 2; ++b) {
            QoMtxSetIdentity(&matrices[size_t(b)]);
            // Heights 1 and 2 match the first two joints, so a body bound to the wrong joint is
            // one unit off below.
            matrices[size_t(b)].m[3][1] = float(b + 1);
            bodies.push_back(PholmTestEntity(b, b));
            bodies.back().owned = 1;
            shapes.push_back(PholmTestShape(kPholmShapeRecordBox, b, 0.2f, 0.2f, 0.2f));
        }
        PholmJointRecord limb = {};
        // A w of 1 with zeros elsewhere is the quaternion of no rotation.
        limb.rotationA[3] = limb.rotationB[3] = 1.0f;
        limb.bodyA = 0;
        limb.bodyB = 1;
        limb.kind = 4;
        PholmControllerRecord doll = {1, 2, 1, 0, 0, 0, 1, 0};
        PholmDataHeader header = {};
        header.version = -19;
        header.names = {names.data(), 2};
        header.matrices = {matrices.data(), 2};
        header.entities = {bodies.data(), 2};
        header.shapes = {shapes.data(), 2};
        header.joints = {&limb, 1};
        header.controllers = {&doll, 1};
        // The hand-made header has to pass the same validation as data from a file before it is
        // hung on the scene.
        ASSERT_TRUE(PholmData_Validate(&header));
        loaded->physicsData = &header;

        QoScene* kept = modelResource->model;
        // Swaps the model under the same resource, so the definition and its handle need no
        // change. The old one is put back before the arena is freed.
        modelResource->model = loaded;
        auto world = std::make_unique<PholmWorld>(16);
        g_charRagDollSwitch = 1;
        // The switch and the world are both in place before the pose below, which needs the two to
        // run the rag-doll update.
        CharSys_SetRagDollContext(world.get());
        CharInst* inst = Make();
        inst->PlayAnim(Entry({}), 0);  // playing: the pose runs the rag-doll update
        inst->ComputePose();
        // Names decide the binding: without names in the record, or with "Tail" matching no joint,
        // the rag doll is not made at all rather than in part.
        EXPECT_EQ(inst->ragDoll != nullptr, c.made);
        if (inst->ragDoll) {
            ASSERT_EQ(inst->ragDoll->bodies.count, 2);
            EXPECT_EQ(inst->ragDoll->world, world.get());
            for (int32_t b = 0; b < 2; ++b) {
                const QoMtx& at = inst->ragDoll->bodies.items[b]->GetMatrix();
                // The body is compared with the joint and with the authored height, so agreeing on
                // a wrong place wouldn't pass.
                EXPECT_NEAR(at.m[3][1], inst->joints[b].m[3][1], 1e-4f) << b;
                EXPECT_NEAR(at.m[3][1], float(b + 1), 1e-4f) << b;
            }
        }
        inst->Reset();  // the rag doll leaves the world with its instance
        // The bodies must be out before the world is destroyed at the end of this pass. Where no
        // rag doll was made, it also shows that the attempt left nothing behind.
        EXPECT_EQ(world->entityCount, 0);
        // The context is a bare pointer to the world of this pass, so it is cleared before that
        // world is destroyed.
        CharSys_SetRagDollContext(nullptr);
        g_charRagDollSwitch = 0;
        modelResource->model = kept;
    }
    PholmMaterial_ResetForTests();
}

TEST_F(CharInstPoseTest, TheRagDollSamplerGivesTheAnimationsKeys) {
    std::vector<uint8_t> anim = CharInstTest_anim(kJoints, 1.0f);
    const uint8_t parents[kJoints] = {255, 0, 1};
    const PholmRagDollModel rag = {kJoints, nullptr, parents, nullptr};
    PholmAnimKey keys[kJoints];
    // Fills the keys with a pattern that is no sensible rotation or position, so a key the sampler
    // left unwritten would fail the checks.
    std::memset(keys, 0x7F, sizeof keys);
    CharSys_RagDollAnimSampler(anim.data(), 4.0f, &rag, keys);
    EXPECT_NEAR(keys[0].translation.x, 3.0f, 1e-4f);
    EXPECT_NEAR(keys[2].rotation.w, 1.0f, 1e-4f);
    // Without an animation the sampler still writes the keys, with no movement and no rotation,
    // replacing those of the call before.
    CharSys_RagDollAnimSampler(nullptr, 4.0f, &rag, keys);
    EXPECT_EQ(keys[0].translation.x, 0.0f);
    EXPECT_EQ(keys[0].rotation.w, 1.0f);
}

// The draw lists keep what a draw handed them, whatever the instance does
// with its joint arrays before they are replayed.
std::vector<const QoModelMeshCmd*> g_charInstTestCmds;

// Adds one skinned layer to the model and sends the queued mesh commands to a list, so a test can
// look at what a draw handed over. SetUp needs the render buffer ready before the frame begins,
// since the queued commands copy their data into it.
class CharInstDrawTest : public CharInstPoseTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharInstPoseTest::SetUp());
        QoSkinnedModelResetForTests();
        QoRenderBufferResetForTests();
        // Init takes its memory from this block through the cursor and is told where the block
        // ends.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.get());
        const uintptr_t end = cursor + (1 << 16);
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, 1 << 14), 1);
        QoRndrFrameBufBegin();
        QoModelMeshDraw = QoModelMeshDrawQueued;
        // The sink is a plain function pointer and can't capture the fixture, hence the global
        // list. The commands are stored as pointers and not copied, which is how a test can check
        // that their data stays unchanged.
        QoModelMeshQueueSink = [](const QoModelMeshCmd* c) { g_charInstTestCmds.push_back(c); };
        QoViewCurrentIndex = 0;
        // Makes the draws independent of a camera; no view is set up here that could judge
        // visibility.
        QoRndrForcedVisibility = 1;
        g_charInstTestCmds.clear();
        QoAnimScratchFrameReset();
        // With identity inverse binds the palette equals the joint matrices, so heights can be
        // compared directly.
        for (QoMtx& m : inverseBind)
            QoMtxSetIdentity(&m);
        mesh = {&mesh, 1, &mesh};
        part = {0, nullptr, &mesh, nullptr, nullptr};
        skinned = {kJoints, inverseBind, 1, &part, 0, 0, nullptr, nullptr, {}, {}};
        model.layers = &skinned;
        model.layerCount = 1;
    }
    void TearDown() override {
        // The sink goes first, so nothing torn down afterwards can still add to the list.
        QoModelMeshQueueSink = nullptr;
        QoRndrForcedVisibility = 0;
        g_charInstTestCmds.clear();
        QoSkinnedModelResetForTests();
        QoRenderBufferResetForTests();
        QoViewResetForTests();
        QoEngineViewResetForTests();
        CharInstPoseTest::TearDown();
    }

    std::unique_ptr<uint8_t[]> buffer = std::make_unique<uint8_t[]>(1 << 16);
    QoMtx inverseBind[kJoints];
    QoModelMesh mesh = {};
    QoSkinnedModelPart part = {};
    QoSkinnedModel skinned = {};
};

TEST_F(CharInstDrawTest, ADrawKeepsItsPaletteWhenTheJointArraysAreRemade) {
    // The definition's replacement materials go with the draw.
    QoMaterial* flagged[2] = {reinterpret_cast<QoMaterial*>(0x70), nullptr};
    // The test compares these pointers as plain addresses. They differ between the two tables, so
    // a swap of the tables would show.
    QoMaterial* plain[2] = {reinterpret_cast<QoMaterial*>(0x80), nullptr};
    def.materialTableA = flagged;
    def.materialTableB = plain;
    def.materialTableACount = def.materialTableBCount = 2;
    CharInst* inst = Make();
    QoMtx mirror;
    QoMtxSetIdentity(&mirror);
    // A mirror matrix makes one call draw twice; the result is that of the normal draw.
    EXPECT_EQ(inst->Render(nullptr, &mirror, nullptr), 1);
    ASSERT_EQ(g_charInstTestCmds.size(), 2u);  // the draw and its mirrored copy
    // Kept through the whole test. Its palette is read again at the end, after another draw and
    // after the joint arrays were remade.
    const QoModelMeshCmd* c = g_charInstTestCmds[0];
    ASSERT_EQ(c->paletteCount, kJoints);
    EXPECT_EQ(c->mirror, 0);
    EXPECT_EQ(g_charInstTestCmds[1]->mirror, 1);
    EXPECT_EQ(c->remapCount, 0);
    ASSERT_EQ(c->mtlTableCount, 2);
    EXPECT_NE(c->flaggedMtls, flagged);  // a copy in the frame's buffer
    EXPECT_EQ(c->flaggedMtls[0], flagged[0]);
    EXPECT_EQ(c->plainMtls[0], plain[0]);
    QoMaterial* const* noneA = nullptr;
    EXPECT_EQ(QoRndrGetMtlTables(&noneA, nullptr), 0);  // cleared after the draw
    // Clears the tables so that the second draw shows the remap alone, and because both arrays are
    // locals of this test.
    def.materialTableA = def.materialTableB = nullptr;
    def.materialTableACount = def.materialTableBCount = 0;
    // The instance's own remap instead of the definition's tables.
    const int32_t remap[2] = {7, 8};
    inst->remap = const_cast<int32_t*>(remap);
    inst->remapCount = 2;
    // Marks the remap as the instance's own, which is what gives it precedence over the definition
    // here.
    inst->ownRemap = 1;
    g_charInstTestCmds.clear();
    EXPECT_EQ(inst->Render(nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(g_charInstTestCmds.size(), 1u);
    ASSERT_EQ(g_charInstTestCmds[0]->remapCount, 2);
    EXPECT_EQ(g_charInstTestCmds[0]->remap[0], 7);
    EXPECT_EQ(g_charInstTestCmds[0]->mtlTableCount, 0);
    const int32_t* none = nullptr;
    EXPECT_EQ(QoRndrGetMtlRemap(&none), 0);  // cleared after the draw
    // The array belongs to the test, so the instance must not still hold it when it is freed.
    inst->remap = nullptr;
    inst->remapCount = 0;
    inst->ownRemap = 0;

    // Another joint count: both arrays go back to the pool and are remade.
    QoSkelJoint more[5] = {};
    for (QoSkelJoint& j : more) {
        QoMtxSetIdentity(&j.bind);
        // Far from the bind pose of the first model, so a palette that shared memory with the
        // joint arrays could not keep the expected heights.
        j.bind.m[3][2] = -50.0f;
        j.parent = 255;
    }
    model.skeleton = {5, more, 0, nullptr};
    // The skeleton was exchanged in place; the pose sees 5 joints where the arrays have 3 and
    // replaces them.
    inst->ComputePose();
    ASSERT_EQ(inst->jointCount, 5);
    for (int32_t j = 0; j < kJoints; ++j)
        EXPECT_FLOAT_EQ(c->palette[j].m[3][1], float(j + 1));  // the bind pose of the draw
    // The five joints are local, so the model gets its own skeleton back before TearDown frees the
    // instance.
    model.skeleton = {kJoints, skelJoints, 0, nullptr};
}

TEST_F(CharInstDrawTest, BlendShapeWeightsMixTheTwoNewestStates) {
    // Two blend-shape animations of one channel of two weights: 0 and 1, and
    // 100 and 101.
    auto shapes = CharInstTest_shapes;
    CharInst* inst = Make();
    CharAnimEntry* older = Entry({.action = 0, .blendOut = 1.0f});
    CharAnimEntry* newer = Entry({.action = 1, .blendIn = 1.0f});
    ASSERT_NO_FATAL_FAILURE(Animate(older, shapes(0.0f), true));
    ASSERT_NO_FATAL_FAILURE(Animate(newer, shapes(100.0f), true));
    inst->PlayAnim(older, 0);
    inst->PlayAnim(newer, 0);
    // Fixes the blend directly. Without an advance it stays at a quarter for both cases.
    inst->newestState->weight = 0.25f;
    struct Case {
        uint8_t newerFlags;
        float first;
    };
    // Three quarters of 0 and one quarter of 100 give 25. With the flag the older state has no
    // share, and the full 100 comes through although the newer state is a quarter in.
    const Case cases[] = {{0, 25.0f}, {kCharAnimEntryNoBlendShapeBlend, 100.0f}};
    for (const Case& c : cases) {
        // The flag is changed on the entry after it was played, and the draw still follows it, so
        // it is read from the entry at draw time.
        newer->flags = c.newerFlags;
        g_charInstTestCmds.clear();
        ASSERT_EQ(inst->Render(nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(g_charInstTestCmds.size(), 1u);
        // The weights travel as the untyped parameter of the mesh command.
        const auto* weights = static_cast<const float*>(g_charInstTestCmds[0]->params);
        ASSERT_NE(weights, nullptr);
        EXPECT_FLOAT_EQ(weights[0], c.first);
    }
}

// ---- Pose modifiers and trigger effects --------------------------------------

// The last joint matrix a modifier was shown, and the change it makes: 10
// along x and z = 4 as it sees the matrix.
QoMtx g_charInstTestSeenJoint;
// Keeps the matrix as it was handed in, before the change, and counts its calls through the user
// pointer given at registration.
void CharInstTest_bendJoint(CharInst*, void* calls, QoMtx* joint, void*) {
    g_charInstTestSeenJoint = *joint;
    ++*static_cast<int32_t*>(calls);
    joint->m[3][0] += 10.0f;
    joint->m[3][2] = 4.0f;
}

// A modifier works while the pose is being built, before the joints below are placed, so the
// change carries down the chain without their having modifiers of their own.
TEST_F(CharInstPoseTest, JointModifiersBendOnePoseAndTheJointsBelowFollow) {
    CharInst* inst = Make();
    ASSERT_EQ(inst->jointCount, kJoints);
    int32_t calls = 0;
    inst->joints[1].m[3][2] = 0.0f;
    // Joint 0 takes matrix 1 (two units up); matrix 2 lies below it.
    ASSERT_TRUE(inst->AddJointModifier(0, CharInstTest_bendJoint, &calls));
    inst->ComputePose();
    EXPECT_EQ(calls, 1);
    // The second joint's bind height: the index was mapped to matrix 1, and the modifier got the
    // finished matrix with its parent included.
    EXPECT_FLOAT_EQ(g_charInstTestSeenJoint.m[3][1], 2.0f);
    // The matrix 0 above the bent joint is untouched. The bent one moves 10 along x, and its z of
    // 4 arrives as -4, since the modifier sees the z axis turned round. The child adds its own
    // unit of height.
    const float want[kJoints][3] = {{0, 1, 0}, {10, 2, -4}, {10, 3, -4}};
    for (int32_t j = 0; j < kJoints; ++j)
        for (int32_t a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(inst->joints[j].m[3][a], want[j][a]) << j << " " << a;
    // Registration lasts for one pose: count, slot and joint number are all cleared by it.
    EXPECT_EQ(inst->jointModifierCount, 0);
    EXPECT_EQ(inst->jointModifiers[0], nullptr);
    EXPECT_EQ(inst->jointModifierJoints[0], -1);
    // The next pose without a new registration is unbent.
    inst->ComputePose();
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(inst->joints[2].m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(inst->joints[2].m[3][2], 0.0f);

    // Two modifiers of one joint: the later one acts.
    int32_t first = 0, second = 0;
    ASSERT_TRUE(inst->AddJointModifier(1, CharInstTest_bendJoint, &first));
    ASSERT_TRUE(inst->AddJointModifier(1, CharInstTest_bendJoint, &second));
    inst->ComputePose();
    // The earlier modifier is not called at all; the two don't add up.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(CharInstPoseTest, JointModifierRegistrationChecksTheJointAndTheSlots) {
    CharInst* inst = Make();
    int32_t calls = 0;
    for (int32_t joint : {-1, 2, 3})  // 2 lies beyond the joint-to-matrix map
        EXPECT_FALSE(inst->AddJointModifier(joint, CharInstTest_bendJoint, &calls)) << joint;
    // Alternates between the two valid joints, because the limit is on the slots of the instance
    // and not on those of one joint.
    for (int32_t i = 0; i < CharInst::kModifierSlots; ++i)
        ASSERT_TRUE(inst->AddJointModifier(i % 2, CharInstTest_bendJoint, &calls));
    EXPECT_FALSE(inst->AddJointModifier(0, CharInstTest_bendJoint, &calls));
    // Hands its input back unchanged; this test registers it and never draws.
    const auto bs = [](void*, const float* const* w, int32_t) { return w; };
    // These slots are separate: all of them are still free although the joint modifiers are full.
    for (int32_t i = 0; i < CharInst::kModifierSlots; ++i)
        ASSERT_TRUE(inst->AddBlendShapeModifier(bs, nullptr));
    EXPECT_FALSE(inst->AddBlendShapeModifier(bs, nullptr));
    const std::vector<uintptr_t> before = PoolState();
    // The modifiers never ran, so this is the path that returns those still waiting.
    inst->Release();  // every modifier goes back to the pool
    EXPECT_EQ(inst->jointModifierCount, 0);
    EXPECT_EQ(inst->blendShapeModifierCount, 0);
    EXPECT_NE(PoolState(), before);
    def.model.entry = nullptr;  // no scene: nothing registers
    EXPECT_FALSE(inst->AddJointModifier(0, CharInstTest_bendJoint, &calls));
    EXPECT_FALSE(inst->AddBlendShapeModifier(bs, nullptr));
    EXPECT_EQ(calls, 0);
}

// Blend-shape modifiers: each sees what the one before returned.
struct CharInstTest_Shapes {
    float values[2];
    // One pointer for each layer, as the weights are passed per layer. The test points all of them
    // at the same two values.
    const float* layers[32];
    // Starts as null, which is also what a first modifier sees when no state has shapes; the
    // second modifier tells the two apart by its own value.
    const float* const* seen = nullptr;
};
const float* const* CharInstTest_replaceShapes(void* user, const float* const* weights, int32_t) {
    auto* s = static_cast<CharInstTest_Shapes*>(user);
    // Remembers the input by address, so the test can check that it is the very array the modifier
    // before returned.
    s->seen = weights;
    return s->layers;
}

TEST_F(CharInstDrawTest, BlendShapeModifiersReplaceTheWeightsInSlotOrder) {
    CharInst* inst = Make();
    CharInstTest_Shapes a{{42.0f, 43.0f}, {}}, b{{7.0f, 8.0f}, {}};
    for (CharInstTest_Shapes* s : {&a, &b})
        for (const float*& l : s->layers)
            l = s->values;
    ASSERT_TRUE(inst->AddBlendShapeModifier(CharInstTest_replaceShapes, &a));
    ASSERT_TRUE(inst->AddBlendShapeModifier(CharInstTest_replaceShapes, &b));
    ASSERT_EQ(inst->Render(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(a.seen, nullptr);  // no blend-shape anims: no weights
    EXPECT_EQ(b.seen, a.layers);
    ASSERT_EQ(g_charInstTestCmds.size(), 1u);
    const auto* weights = static_cast<const float*>(g_charInstTestCmds[0]->params);
    ASSERT_NE(weights, nullptr);
    // The last modifier in line decides: the 42 of the first one was replaced by this 7.
    EXPECT_FLOAT_EQ(weights[0], 7.0f);
    EXPECT_EQ(inst->blendShapeModifierCount, 0);  // they act on one draw
    g_charInstTestCmds.clear();
    // Cleared so that a modifier wrongly kept for the second draw would leave its mark again.
    a.seen = b.seen = nullptr;
    ASSERT_EQ(inst->Render(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(b.seen, nullptr);
}

// What the sound layer was asked to make.
struct CharInstTest_Sound {
    int32_t fileId;
    float position[3];
    float volume;
};
// The factory is a plain function, so it reaches the containers of the running test through these
// pointers. The fixture sets them before the factory is installed and clears them at the end.
std::deque<SoundObject>* g_charInstTestSoundObjects = nullptr;
std::vector<CharInstTest_Sound>* g_charInstTestSounds = nullptr;
SoundObject* CharInstTest_soundFactory(const SoundCreateRecord* record, int32_t, int32_t,
                                       const SoundSpawnArgs*) {
    g_charInstTestSounds->push_back(
        {record->sample->FileId(),
         {record->position[0], record->position[1], record->position[2]},
         record->volume});
    // The sound layer keeps the returned address, so the objects live in a deque, where adding
    // another doesn't move them.
    SoundObject& o = g_charInstTestSoundObjects->emplace_back();
    o.sample = *record->sample;
    return &o;
}

QoVec g_charInstTestHookPoint = {7, 8, 9};
const QoVec* CharInstTest_soundHook(CharInst*) { return &g_charInstTestHookPoint; }

// An instance's trigger effects with a sound layer that records: sample 0
// plays once (file 10), sample 1 loops (file 11), sample 2 loops (file 12).
class CharInstEffectsTest : public CharInstPoseTest {
protected:
    // The factory is installed before the sound interface starts, and the samples are added before
    // the name table is built from them.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharInstPoseTest::SetUp());
        SoundInterfaceResetForTests();
        QoSoundSetOff(0);
        g_charInstTestSoundObjects = &objects;
        g_charInstTestSounds = &sounds;
        SoundObjectSetFactory(CharInstTest_soundFactory);
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        const char* const names[3] = {"step", "hum", "buzz"};
        // The file number and the loop flag share one word, so the factory sees file 10 for the
        // first sample and the other two differ from it by looping.
        const uint32_t flags[3] = {10, 11 | kSoundSampleLoop, 12 | kSoundSampleLoop};
        for (int32_t i = 0; i < 3; ++i) {
            SoundSample record;
            // The name is a pool copy and not the literal, because the sample keeps it after this
            // loop has moved on.
            record.name = SoundPoolStrDup(names[i]);
            record.flags = flags[i];
            record.pitch = 22050;
            // The result is the new number of samples, so the index of the one just added is i.
            ASSERT_EQ(si->AddSample(&record), i + 1);
        }
        SoundInterface::BuildHashTable();
        EmitterCallsResetForTests();
        CharInstVfx_hooks(false);
        CharInstVfx_LastCall = {};
        QoSeamsResetForTests();
    }
    void TearDown() override {
        // Instances are freed while the sound interface still exists, since freeing one lets go of
        // its looping sound.
        CharInst_FreeAll();
        delete si;
        SoundInterfaceResetForTests();
        EmitterCallsResetForTests();
        ParticleSystemResetForTests();
        CharInstVfx_hooks(false);
        CharInstVfx_LastCall = {};
        g_charInstTestSoundObjects = nullptr;
        g_charInstTestSounds = nullptr;
        CharInstPoseTest::TearDown();
    }
    // An instance placed 100 along x.
    CharInst* Placed() {
        // Far from the origin, so a sound or effect placed in model space instead of world space
        // stands out. The ground height differs from the height of each locator for the same
        // reason.
        CharInst* inst = Make();
        inst->world.m[3][0] = 100.0f;
        inst->groundHeight = -3.0f;
        return inst;
    }

    SoundInterface* si = nullptr;
    std::deque<SoundObject> objects;
    std::vector<CharInstTest_Sound> sounds;
};

TEST_F(CharInstEffectsTest, TriggerSoundsPlayAtTheirPlace) {
    CharInst* inst = Placed();
    // Installed for all the cases; the positions show that it is asked when bit 2 of the flags is
    // set and not otherwise.
    CharSys_SetSoundPositionHook(CharInstTest_soundHook);
    struct Case {
        const char* what;
        int32_t sound, locator, flags;
        float volume;
        bool plays;
        float x, y, z, playedVolume;
    };
    // Bit 1 places the sound in the world, bit 2 takes the place from the hook and wins over bit
    // 1, and bit 4 swaps the height for the ground's. Locator 0 gives 100 + 5 along x and 2 up.
    // Locator -1 is the root and valid, while locator 2 is past the end.
    const Case cases[] = {
        {"at the listener", 0, 0, 0, 0.5f, true, 0, 0, 0, 0.5f},
        {"at locator 0", 0, 0, 1, 0.5f, true, 105, 2, 0, 0.5f},
        {"at the root", 0, -1, 1, 0.5f, true, 100, 0, 0, 0.5f},
        {"on the ground", 0, 0, 1 | 4, 0.5f, true, 105, -3, 0, 0.5f},
        {"from the game's hook", 0, 0, 2 | 1, 0.5f, true, 7, 8, 9, 0.5f},
        {"louder than full is full", 0, 0, 1, 1.5f, true, 105, 2, 0, 1.0f},
        {"no sound", -1, 0, 1, 1.0f, false, 0, 0, 0, 0},
        {"past the sample table", 1600, 0, 1, 1.0f, false, 0, 0, 0, 0},
        {"a locator the model lacks", 0, 2, 1, 1.0f, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        EXPECT_EQ(inst->PlaySoundAtLocator(c.sound, c.locator, c.flags, c.volume), c.plays ? 1 : 0);
        ASSERT_EQ(sounds.size(), c.plays ? 1u : 0u);
        if (!c.plays)
            continue;
        EXPECT_EQ(sounds[0].fileId, 10);
        EXPECT_FLOAT_EQ(sounds[0].position[0], c.x);
        EXPECT_FLOAT_EQ(sounds[0].position[1], c.y);
        EXPECT_FLOAT_EQ(sounds[0].position[2], c.z);
        EXPECT_FLOAT_EQ(sounds[0].volume, c.playedVolume);
    }
    // The sample played here is a one-shot. Nothing has to stop it later, so it isn't tracked.
    EXPECT_EQ(inst->trackedSounds.GetCount(), 0);
}

// A looping trigger has to fire again each update to keep its sound alive. Firing resets the age
// of the tracked sound, aging raises it, and the sound goes when it has not been refreshed for two
// passes.
TEST_F(CharInstEffectsTest, OneLoopingSoundIsTrackedAndKeptThroughItsHandle) {
    CharInst* inst = Placed();
    ASSERT_EQ(inst->PlaySoundAtLocator(1, 0, 1, 1.0f), 1);
    ASSERT_EQ(sounds.size(), 1u);
    ASSERT_EQ(inst->trackedSounds.GetCount(), 1);
    CharInstTrackingSFX* t = inst->trackedSounds.Head()->value;
    EXPECT_TRUE(t->handle.IsValid());
    EXPECT_FLOAT_EQ(t->position[0], 105.0f);
    // Fired again: the same sound is updated, not restarted.
    inst->AgeTrackedEffects();
    // Moving the instance between the firings shows that a refresh carries the sound along, here
    // to 200 + 5.
    inst->world.m[3][0] = 200.0f;
    ASSERT_EQ(inst->PlaySoundAtLocator(1, 0, 1, 0.5f), 1);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(t->age, 0);
    EXPECT_FLOAT_EQ(objects.back().volumeFactor, 0.5f);
    EXPECT_FLOAT_EQ(objects.back().matrix[12], 205.0f);
    // Another looping sound, or the same on another locator, is refused.
    EXPECT_EQ(inst->PlaySoundAtLocator(2, 0, 1, 1.0f), 0);
    EXPECT_EQ(inst->PlaySoundAtLocator(1, -1, 1, 1.0f), 0);
    EXPECT_EQ(sounds.size(), 1u);
    // Not fired any more: gone within two updates, and its sound let go.
    objects.back().voice = 3;  // playing
    // The first pass since the refresh is survived, which leaves room for a trigger that fires
    // after the aging in its update.
    inst->AgeTrackedEffects();
    EXPECT_EQ(inst->trackedSounds.GetCount(), 1);
    inst->AgeTrackedEffects();
    EXPECT_EQ(inst->trackedSounds.GetCount(), 0);
    EXPECT_EQ(objects.back().keepAlive, 0);
    // The refused sample is accepted now that the one place for a looping sound is free.
    EXPECT_EQ(inst->PlaySoundAtLocator(2, 0, 1, 1.0f), 1);
}

TEST_F(CharInstEffectsTest, FreeingAnInstanceStopsItsLoopingTriggerSound) {
    CharInst* inst = Placed();
    ASSERT_EQ(inst->PlaySoundAtLocator(1, -1, 1, 1.0f), 1);
    SoundObject& playing = objects.back();
    playing.voice = 5;
    // Looks the sound up by its handle, as the instance does; the handle has to lead to the object
    // the factory made.
    ASSERT_NE(si->GetSoundObject(&inst->trackedSounds.Head()->value->handle), nullptr);
    EXPECT_EQ(playing.keepAlive, 1);
    const std::vector<uintptr_t> before = PoolState();
    inst->Free();
    CharSysFreeInstance(inst);
    EXPECT_EQ(playing.keepAlive, 0);  // the sound layer stops it on its next update
    // The instance and its tracking record went back to the pool.
    EXPECT_NE(PoolState(), before);
}

TEST_F(CharInstEffectsTest, ParticlesAndEffectsStartOnceOrTracked) {
    ParticlesStartForTests(8);
    CharInst* inst = Placed();
    CharInstVfx_LastCall = {};
    CharInstVfx_hooks(true);
    // Particles: emitted once with flag 2, else a one-shot effect.
    EXPECT_EQ(inst->PlayParticlesAtLocator(4, 0, 2, 30), 1);
    // Counts calls of the emitting function itself, which tells a single emission apart from the
    // effect call checked further down.
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 1);
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[0], 105.0f);
    EXPECT_EQ(inst->PlayParticlesAtLocator(-1, 2, 0, 0), 0);   // no such locator
    EXPECT_EQ(inst->PlayParticlesAtLocator(-1, -1, 4, 0), 1);  // a type not found still goes
    EXPECT_EQ(Emitter_LastCall.effects, 1);
    EXPECT_EQ(Emitter_LastCall.type, -1);
    // Flag 4 puts the effect at the ground height, as it does for sounds.
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[1], -3.0f);

    // A tracked emitter: started once, moved while refreshed, released by
    // the second aging pass after its last firing.
    ASSERT_EQ(inst->PlayParticlesAtLocator(4, 0, 1, 0), 1);
    ASSERT_EQ(inst->trackedParticles.GetCount(), 1);
    // The record holds the emitter, so it can be moved and released later without a search.
    const int32_t emitter = inst->trackedParticles.Head()->value->emitter;
    EXPECT_NE(emitter, -1);
    inst->AgeTrackedEffects();
    ASSERT_EQ(inst->PlayParticlesAtLocator(4, 0, 1, 0), 1);
    EXPECT_EQ(Emitter_LastCall.starts, 1);
    // One move when it started and one for the refresh, against a single start.
    EXPECT_EQ(Emitter_LastCall.matrixMoves, 2);
    inst->AgeTrackedEffects();
    EXPECT_EQ(Emitter_LastCall.releases, 0);
    inst->AgeTrackedEffects();
    EXPECT_EQ(Emitter_LastCall.releases, 1);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
    EXPECT_EQ(inst->trackedParticles.GetCount(), 0);

    // A one-shot effect with flag 2: at the locator's place, upright.
    inst->world.m[0][0] = 0.0f;
    // A quarter turn about z. Points are multiplied as rows, so (5, 2) becomes (2 * -1, 5 * 1) =
    // (-2, 5), and the translation of 100 makes the x 98.
    inst->world.m[0][1] = 1.0f;
    inst->world.m[1][0] = -1.0f;
    inst->world.m[1][1] = 0.0f;
    EXPECT_EQ(inst->PlayVfxAtLocator(3, 0, 2), 1);
    EXPECT_EQ(CharInstVfx_LastCall.starts, 1);
    EXPECT_EQ(CharInstVfx_LastCall.effect, 3);
    EXPECT_FLOAT_EQ(CharInstVfx_LastCall.position[0], 98.0f);  // (5, 2) turned: (-2, 5)
    EXPECT_FLOAT_EQ(CharInstVfx_LastCall.position[1], 5.0f);

    // Tracked effects: at most 64; each is stopped when it ages out.
    for (int32_t e = 0; e < kCharInstTrackedEffectsMax; ++e)
        ASSERT_EQ(inst->PlayVfxAtLocator(e, -1, 1), 1);
    // The list is full and a new effect is turned down, but an effect already on it can still be
    // refreshed, as the next play shows.
    EXPECT_EQ(inst->PlayVfxAtLocator(64, -1, 1), 0);
    // The one-shot effect from before and the 64 tracked ones. The refused play reached no hook.
    EXPECT_EQ(CharInstVfx_LastCall.starts, 1 + 64);
    EXPECT_EQ(inst->PlayVfxAtLocator(5, -1, 1), 1);  // a refresh moves it
    EXPECT_EQ(CharInstVfx_LastCall.moves, 1);
    inst->AgeTrackedEffects();
    inst->AgeTrackedEffects();
    // One stop for each tracked effect; the one-shot effect is left to end by itself.
    EXPECT_EQ(CharInstVfx_LastCall.stops, 64);
    EXPECT_EQ(inst->trackedVisuals.GetCount(), 0);
    // Without the effect player: tracked but nothing started.
    CharInstVfx_hooks(false);
    EXPECT_EQ(inst->PlayVfxAtLocator(3, 0, 0), 1);
    // The play succeeds without hooks, so the trigger logic doesn't depend on an effect player
    // being there.
    EXPECT_EQ(inst->PlayVfxAtLocator(3, 0, 1), 1);
    EXPECT_EQ(CharInstVfx_LastCall.starts, 65);
    inst->ClearTrackedVfx();
    // Still 64: clearing drops the record but has no hook to call.
    EXPECT_EQ(CharInstVfx_LastCall.stops, 64);
}

// The built-in trigger types acting on an instance.
class CharInstTriggerTest : public CharInstEffectsTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharInstEffectsTest::SetUp());
        // The classes are registered before the trigger types, because a trigger makes its data
        // through the class of its type.
        CharSys_RegisterClasses(&g_edClassRegistry);
        CharAnimTriggerType_RegisterBuiltIns();
        set.cache = CharSys_GetResourceCache();
        host = Entry({});
        host->owner = &set;
    }
    void TearDown() override {
        // Triggers go while the sound layer and the class registry are still up; the fixture below
        // takes those down.
        for (CharAnimEntry& e : entries)
            e.triggers.DeleteAll();
        CharInstEffectsTest::TearDown();
    }
    // A trigger of the type on the host entry, its payload made by its class.
    template <class Payload>
    Payload* Add(const char* type, CharAnimTrigger** out = nullptr) {
        // The list of the host entry owns the trigger from the next line on, and TearDown deletes
        // it there.
        auto* t = new CharAnimTrigger(host, type);
        host->triggers.AddTail(t);
        if (out)
            *out = t;
        // The cast is unchecked, so the template argument has to be the class that belongs to the
        // type name.
        return static_cast<Payload*>(t->Payload());
    }
    void Fire(CharInst* inst, CharAnimTrigger* t) {
        CharAnimTriggerCBData record(inst, inst->GetNewestAnimState(), t, nullptr, 4);
        t->type->callback(&record);
    }

    CharAnimSet set;
    // What Add hangs its triggers on. A test may point it at another entry before calling Add.
    CharAnimEntry* host = nullptr;
};

TEST_F(CharInstTriggerTest, LayerTriggersSwitchLayersAndABitInBothMasksEndsCleared) {
    CharInst* inst = Placed();
    CharAnimTrigger* t = nullptr;
    auto* layers = Add<CharAnimTriggerLayersData>("Trigger Layers", &t);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetFireMode(), 0);
    layers->layersOn = 0x6;
    layers->layersOff = 0x5;
    inst->layerMask = 0x1;
    Fire(inst, t);
    // Switching on comes first: 0x1 with 0x6 gives 0x7. Taking away 0x5 leaves 0x2, so bit 0x4,
    // which is in both masks, ends cleared.
    EXPECT_EQ(inst->layerMask, 0x2u);
}

TEST_F(CharInstTriggerTest, SoundTriggersLoadTheirSampleDrawOnceAndPlayAtRootAndLocators) {
    // A model of 41 locators, each on the root, k along x.
    std::vector<QoCharLocatorJoint> many(41);
    for (int32_t k = 0; k < 41; ++k) {
        QoMtxSetIdentity(&many[size_t(k)].offset);
        many[size_t(k)].offset.m[3][0] = float(k);
        many[size_t(k)].joint = 255;
    }
    model.locatorJoints = many.data();
    model.locatorJointCount = scene.locatorCount = 41;
    CharInst* inst = Placed();
    CharAnimTrigger* t = nullptr;
    auto* sfx = Add<CharAnimTriggerSFXData>("SFX", &t);
    ASSERT_NE(sfx, nullptr);
    // The data owns its name, so it gets a copy from the character system's strings; the change
    // further down frees this one first.
    sfx->soundName = CharSysStrDup("step");
    host->LoadTriggerResources();
    EXPECT_EQ(sfx->loaded, 1);
    EXPECT_EQ(sfx->SampleIndex(), 0);
    EXPECT_EQ(sfx->GetFireMode(), 1);  // a one-shot sample
    // The shifts need a 64-bit one: bit 40 doesn't exist in an int.
    sfx->locators = (uint64_t(1) << 3) | (uint64_t(1) << 40);
    // Works out the seed after exactly one draw. Firing from the same start has to end there, so
    // the chance is rolled once for the trigger and not for each of its three places.
    QoRandSetSeed(77);
    QoRandFloat();
    const uint32_t oneDraw = QoRandGetSeed();
    QoRandSetSeed(77);
    Fire(inst, t);
    EXPECT_EQ(QoRandGetSeed(), oneDraw);
    ASSERT_EQ(sounds.size(), 3u);
    const float xs[3] = {100.0f, 103.0f, 140.0f};  // root first, then ascending
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(sounds[i].position[0], xs[i]);

    struct Case {
        float chance;
        size_t plays;
    };
    // The two ends of the chance must be certain, which is why each is fired 20 times: none of 0
    // percent, and all 60 sounds at 100 percent.
    for (const Case& c : {Case{0.0f, 0}, Case{100.0f, 3}}) {
        sounds.clear();
        sfx->chance = c.chance;
        for (int32_t i = 0; i < 20; ++i)
            Fire(inst, t);
        EXPECT_EQ(sounds.size(), 20 * c.plays) << c.chance;
    }

    // A looping sample: fire mode 0; loaded again after an edit.
    CharSysStrFree(sfx->soundName);
    sfx->soundName = CharSysStrDup("hum");
    // Setting the field alone changes nothing; this is the call that follows an edit, and it makes
    // the data look its sample up again.
    CharAnimTriggerSFXDataHelper::Instance()->OnPropertyChanged(sfx, nullptr);
    EXPECT_EQ(sfx->SampleIndex(), 1);
    EXPECT_EQ(sfx->looping, 1);
    EXPECT_EQ(sfx->GetFireMode(), 0);
    // Takes back what loading found, and the looping mark with it, so stale sample numbers can't
    // be used.
    host->ReleaseTriggerResources();
    EXPECT_EQ(sfx->loaded, 0);
    EXPECT_EQ(sfx->looping, 0);
    EXPECT_EQ(sfx->SampleIndex(), -1);
    // Freed before the test ends, since the model points at the local vector of locators.
    inst->Free();
    CharSysFreeInstance(inst);
}

TEST_F(CharInstTriggerTest, EffectAndParticleTriggersPassTheirIdsEvenWhenNotFound) {
    CharInst* inst = Placed();
    CharAnimTrigger* p = nullptr;
    auto* ptl = Add<CharAnimTriggerPTLData>("Particle", &p);
    ASSERT_NE(ptl, nullptr);
    EXPECT_EQ(ptl->GetFireMode(), 0);  // a tracked emitter
    ptl->typeName = CharSysStrDup("no such particles");
    // Bit 0 is locator 0. The root is not included for this type, as the single start below shows.
    ptl->locators = 1;
    p->Resolve();
    // A failed search leaves -1, and the trigger still fires with it: the emitter code gets to
    // decide what to do with an unknown type.
    EXPECT_EQ(ptl->typeId, -1);
    Fire(inst, p);
    EXPECT_EQ(Emitter_LastCall.starts, 1);  // locator 0 only
    EXPECT_EQ(Emitter_LastCall.type, -1);
    EXPECT_EQ(inst->trackedParticles.GetCount(), 1);

    CharAnimTrigger* v = nullptr;
    auto* vfx = Add<CharAnimTriggerVFXData>("VFX", &v);
    ASSERT_NE(vfx, nullptr);
    EXPECT_EQ(vfx->GetFireMode(), 1);  // one-shot effects
    vfx->effectName = CharSysStrDup("spark");
    vfx->atRoot = 1;
    // Makes the effect a tracked one. The fire mode goes from 1 to 0 with it, as for a looping
    // sound, because a tracked effect must be fired again to stay alive.
    vfx->flags = 1;
    CharAnimTriggerVFXDataHelper::Instance()->OnPropertyChanged(vfx, nullptr);
    EXPECT_EQ(vfx->effectId, -1);
    EXPECT_EQ(vfx->GetFireMode(), 0);
    Fire(inst, v);
    ASSERT_EQ(inst->trackedVisuals.GetCount(), 1);
    // Tracked effects are found by their id, and -1 is a key like any other.
    EXPECT_EQ(inst->trackedVisuals.Head()->value->key, -1);
}

TEST_F(CharInstTriggerTest, AnInstanceFiresItsStatesTriggersAsItsFramesAdvance) {
    // Played forwards or backwards, the state's own frames meet the range.
    for (uint8_t flags : {uint8_t(kCharAnimEntryCycle),
                          uint8_t(kCharAnimEntryCycle | kCharAnimEntryPlayBackwards)}) {
        SCOPED_TRACE(int(flags));
        CharInst* inst = Placed();
        CharAnimEntry* walk = Entry({.action = 0, .rate = 10.0f, .flags = flags});
        walk->owner = &set;
        // The triggers added next go on the entry that plays, not on the default host.
        host = walk;
        CharAnimTrigger* t = nullptr;
        auto* layers = Add<CharAnimTriggerLayersData>("Trigger Layers", &t);
        ASSERT_NE(layers, nullptr);
        layers->layersOn = 0x8;
        t->AddRange(3.0f, 5.0f, false);
        ASSERT_TRUE(inst->PlayAnim(walk, 0));
        // Each step is one frame, so the windows are 1..2, 2..3 and 3..4. The second ends exactly
        // where the range begins and doesn't fire; the third starts there and does.
        const uint32_t wanted[] = {0x1, 0x1, 0x9};  // the window 3..4 reaches the range
        for (uint32_t mask : wanted) {
            inst->AdvanceAnims(0.1f, 1.0f);
            inst->ComputePose();
            // The answer is 1 even in the two updates in which no trigger was reached.
            EXPECT_EQ(inst->FireAnimTriggers(), 1);
            EXPECT_EQ(inst->layerMask, mask) << inst->newestState->frame;
        }
        // One bit for each trigger of the entry; the first and only trigger has bit 0.
        EXPECT_EQ(inst->newestState->firedTriggers, 1u);
        inst->Free();
        CharSysFreeInstance(inst);
    }
}

// An attachment finds its own animation in the entry of each state by the hash of its name, and
// blends the two newest the way the character does with its shapes.
TEST_F(CharInstDrawTest, AnimatedAttachmentsBlendTheirAnimsByTheNewestWeight) {
    auto shapes = CharInstTest_shapes;
    CharInst* inst = Make();
    CharAttachmentParams animated{kCharAttachmentAnimated};
    CharAttachment cape(&animated, &def);
    cape.locator = 0;
    // The key that ties the attachment to its animations; the entries below store the same hash.
    cape.nameHash = uint32_t(QoStrHash("Cape"));
    // Using the same model means the cape is drawn as a second command with the same layer, so the
    // order of the commands tells them apart.
    cape.resource.entry = &modelEntry;  // the character's own model
    ASSERT_EQ(inst->AddAttachment(&cape), 0);
    // Each entry carries the cape's animation (and no blend shapes of its own).
    CharAnimEntry* older = Entry({.action = 0, .blendOut = 1.0f});
    CharAnimEntry* newer = Entry({.action = 1, .blendIn = 1.0f});
    std::vector<CharAttachmentAnim*> capeAnims;
    for (auto [e, base] : {std::pair{older, 10.0f}, std::pair{newer, 100.0f}}) {
        ASSERT_NO_FATAL_FAILURE(Animate(e, shapes(base), true));
        auto* a = new CharAttachmentAnim(e);
        a->nameHash = cape.nameHash;
        // Animate hangs the animation on the entry itself. It is moved over to the attachment, and
        // the slot of the entry is emptied, or the character would show these shapes too.
        a->blendShapeAnim.entry = e->blendShapeAnim.entry;
        e->blendShapeAnim.entry = nullptr;
        ASSERT_NE(e->attachmentAnims.AddTail(a), nullptr);
        capeAnims.push_back(a);
    }
    EXPECT_EQ(newer->FindAttachmentAnim(cape.nameHash), capeAnims[1]);
    EXPECT_EQ(newer->FindAttachmentAnim(cape.nameHash + 1), nullptr);

    struct Case {
        const char* name;
        int32_t states;  // 0 none, 1 the newer alone, 2 both
        float weight;
        uint8_t noBlend;
        float first;  // -1: no pose
    };
    // A single state blends from 0: a quarter of 100 is 25. With two, a quarter of 100 and three
    // quarters of 10 give 32.5. Where blending is off, the weight plays no part.
    const Case cases[] = {
        {"no state: no pose", 0, 1.0f, 0, -1.0f},
        {"one state blended in: its anim alone", 1, 1.0f, 0, 100.0f},
        {"one state blending in: from rest, as the character's shapes", 1, 0.25f, 0, 25.0f},
        {"two states by the newest weight", 2, 0.25f, 0, 32.5f},
        {"no blending: the newest alone", 2, 0.25f, 1, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inst->ClearAnimStates();
        if (c.states == 2)
            inst->PlayAnim(older, 0);
        if (c.states >= 1) {
            inst->PlayAnim(newer, 0);
            // Set on the state after the play, which would otherwise leave a lone state fully in.
            inst->newestState->weight = c.weight;
            inst->newestState->noBlendShapeBlending = c.noBlend;
        }
        g_charInstTestCmds.clear();
        ASSERT_EQ(inst->Render(nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(g_charInstTestCmds.size(), 2u);  // the character, then the cape
        const auto* weights = static_cast<const float*>(g_charInstTestCmds[1]->params);
        // A negative number stands for no weights at all, which a draw passes as a null pointer
        // and not as zeros.
        if (c.first < 0.0f) {
            EXPECT_EQ(weights, nullptr);
        } else {
            ASSERT_NE(weights, nullptr);
            EXPECT_FLOAT_EQ(weights[0], c.first);
        }
        EXPECT_EQ(g_charInstTestCmds[0]->params, nullptr);  // the character has no shapes
    }
    // A layer bit the mask lacks hides the cape; it still follows the pose.
    cape.layer = 5;
    g_charInstTestCmds.clear();
    inst->Render(nullptr, nullptr, nullptr);
    EXPECT_EQ(g_charInstTestCmds.size(), 1u);
    // The cape is a local, so the instance lets go of it before the test returns.
    inst->ClearAttachments();
    cape.resource.entry = nullptr;
    // TearDown cuts the two handles of each entry but not those inside its attachment animations,
    // so that is done here, before the resources behind them are destroyed.
    for (CharAttachmentAnim* a : capeAnims)
        a->blendShapeAnim.entry = nullptr;
}

}  // namespace
