// Timed type swaps on characters of synthetic types swapped through the real
// type change, and sleep on characters whose AI scripts are small named
// scripts in the global script list.
#include "game/characters/TypeSwap.h"

#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/ScriptList.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Sleep.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/spawnkit.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/SwapRecords.h"
#include "game/levels/GamePause.h"

#include <gtest/gtest.h>

namespace {

// Runs before and after each test of both fixtures. The tests count sounds, seam calls and records
// in use from zero, and one of them leaves and enters the pause, so nothing may carry over.
void TypeSwapResetAll() {
    CharCreateResetForTests();
    CharEffectSeamsResetForTests();
    SwapRecordsResetForTests();
    SleepResetForTests();
    QoSeamsResetForTests();
    CharInteractionsResetForTests();
    Game_Paused = 0;
}

struct TypeSwapTest : ::testing::Test {
    void SetUp() override {
        TypeSwapResetAll();
        // Type 3 is left without a model, which is how the tests below provoke a type change that
        // is refused.
        kit.Unload(3);
        // Half a second a frame keeps the timer sums short: a swap of 1.2 seconds ends on the
        // third running update.
        GameFrameTime = 0.5f;
        c = Char_Create();
        c->type = &types[0];
        c->typeIndex = 0;
        c->heldItemType = -1;
        c->groundY = kGameObjectNoGround;
    }
    void TearDown() override {
        // Pending jobs are flushed first, while the characters and records they may refer to have
        // not been reset yet.
        QoJobsFlushPending();
        TypeSwapResetAll();
    }

    // The two pointers below are initialised from the kit, and members are initialised in the
    // order they are declared, so the kit has to stay above them.
    SpawnKit kit{2};
    CharTypeInfo* types = kit.types;
    CharModel* models = kit.models;
    GameObject* c = nullptr;
};

TEST_F(TypeSwapTest, ASecondSwapReplacesTheFirstAndTheEndRestoresTheTypeBeforeBoth) {
    PadInput pad{};
    pad.source = 1;
    c->control = &pad;
    c->playerIndex = 1;
    // The arguments after the character are the seconds, the new type, the flags and the key. The
    // character points to the returned record while the swap lasts, and the record remembers the
    // type to give back.
    TypeSwapRecord* first = TypeSwap_Timed(c, 5.0f, 1, 0, 7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c->typeIndex, 1);
    EXPECT_EQ(c->type, &types[1]);
    EXPECT_EQ(c->typeSwap, first);
    EXPECT_TRUE(first->active);
    EXPECT_EQ(first->restoreType, 0);
    EXPECT_EQ(first->key, 7);
    EXPECT_EQ(first->timeLeft, 5.0f);
    EXPECT_EQ(first->playerSlot, 1);
    EXPECT_TRUE(c->frameFlags & kCharFrameTypeSwapped);
    EXPECT_TRUE(Char_HasTypeSwap(c) && TypeSwap_IsActive(c));
    EXPECT_EQ(pad.source, 1);

    // The first record goes back to the pool in this call and may even be the one handed out
    // again, so "first" is not read from here on.
    TypeSwapRecord* second = TypeSwap_Timed(c, 5.0f, 2, 0, 8);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(c->typeIndex, 2);
    EXPECT_EQ(second->restoreType, 0);  // not the first swap's type
    EXPECT_EQ(SwapRecords.InUse(), 1);  // the first record went back

    // One call goes from type 2 straight to type 0. Had the second swap saved the type it found,
    // this would have stopped at type 1.
    TypeSwap_End(c, 0);
    EXPECT_EQ(c->typeIndex, 0);
    EXPECT_EQ(c->type, &types[0]);
    EXPECT_EQ(c->typeSwap, nullptr);
    EXPECT_FALSE(Char_HasTypeSwap(c) || TypeSwap_IsActive(c));
    EXPECT_EQ(SwapRecords.InUse(), 0);
    TypeSwap_End(c, 0);  // nothing to end
    TypeSwap_End(nullptr, 0);
    EXPECT_EQ(c->typeIndex, 0);
}

// It is the flags of the running swap that decide; the new request passes none. A refusal returns
// null and leaves type and record alone, while an accepted swap takes the place of the old one
// with one record still in use.
TEST_F(TypeSwapTest, LockedSwapsRefuseAllAndSameKeySwapsRefuseTheirKey) {
    const struct {
        const char* name;
        uint32_t flags;
        uint16_t newKey;
        bool refused;
    } cases[] = {
        {"locked, another key", kTypeSwapLocked, 2, true},
        {"locked, the same key", kTypeSwapLocked, 1, true},
        {"same-key flag, the same key", kTypeSwapRefuseSameKey, 1, true},
        {"same-key flag, another key", kTypeSwapRefuseSameKey, 2, false},
        {"no flags, the same key", 0, 1, false},
    };
    for (const auto& k : cases) {
        // Ending is not blocked by the lock. Were it blocked, the locked swap of one case would
        // refuse the first swap of the next, and the assertion below would stop the test.
        TypeSwap_End(c, 0);
        TypeSwapRecord* running = TypeSwap_Timed(c, 5.0f, 1, k.flags, 1);
        ASSERT_NE(running, nullptr) << k.name;
        TypeSwapRecord* next = TypeSwap_Timed(c, 5.0f, 2, 0, k.newKey);
        EXPECT_EQ(next == nullptr, k.refused) << k.name;
        EXPECT_EQ(c->typeIndex, k.refused ? 1 : 2) << k.name;
        EXPECT_EQ(c->typeSwap, k.refused ? running : next) << k.name;
        EXPECT_EQ(SwapRecords.InUse(), 1) << k.name;
    }
}

TEST_F(TypeSwapTest, AFullPoolOrARefusedTypeChangeGivesNull) {
    TypeSwapRecord* running = TypeSwap_Timed(c, 5.0f, 1, 0, 1);
    ASSERT_NE(running, nullptr);
    // Takes the records that are still free and drops the pointers; the Clear further down is what
    // makes them available again.
    while (SwapRecords.Take()) {
    }
    ASSERT_EQ(SwapRecords.InUse(), kSwapRecordPoolSize);
    // A record on the stack is not part of the pool. Releasing it must not lower the count, or the
    // pool would later hand out more than it has.
    TypeSwapRecord foreign = {};
    SwapRecords.Release(&foreign);  // not the pool's: ignored
    SwapRecords.Release(nullptr);
    ASSERT_EQ(SwapRecords.InUse(), kSwapRecordPoolSize);
    // The running swap holds one of the records, yet the new one still fails. A free record is
    // therefore needed before the old one is given back, and that is why a refusal can leave the
    // running swap intact.
    EXPECT_EQ(TypeSwap_Timed(c, 5.0f, 2, 0, 2), nullptr);
    // Nothing changed: the running swap holds.
    EXPECT_EQ(c->typeIndex, 1);
    EXPECT_EQ(c->typeSwap, running);
    EXPECT_TRUE(running->active);
    EXPECT_EQ(running->timeLeft, 5.0f);

    SwapRecords.Clear();
    // Clearing the pool also took away the record this character points to, so the pointer has to
    // be dropped by hand. The character stays at type 1 as if that were its own type.
    c->typeSwap = nullptr;
    // A type without a model: null, and no record is kept.
    EXPECT_EQ(TypeSwap_Timed(c, 5.0f, 3, 0, 2), nullptr);
    EXPECT_EQ(c->typeIndex, 1);
    EXPECT_EQ(c->typeSwap, nullptr);
    // The swap fails at the type change, and a record taken for it must be back in the pool by
    // now.
    EXPECT_EQ(SwapRecords.InUse(), 0);
    EXPECT_EQ(TypeSwap_Timed(nullptr, 5.0f, 1, 0, 2), nullptr);
}

// A swap that fails at the type change must not have touched the running one on the way. The
// request asks for 4 seconds, so a record overwritten by mistake would not read 5.
TEST_F(TypeSwapTest, ARefusedTypeChangeLeavesTheRunningSwapAsItWas) {
    TypeSwapRecord* running = TypeSwap_Timed(c, 5.0f, 1, 0, 1);
    ASSERT_NE(running, nullptr);
    // A type without a model, and the type the running swap would give back.
    for (int32_t refused : {3, 0}) {
        EXPECT_EQ(TypeSwap_Timed(c, 4.0f, refused, 0, 2), nullptr) << refused;
        EXPECT_EQ(c->typeIndex, 1) << refused;
        EXPECT_EQ(c->model, &models[1]) << refused;
        EXPECT_EQ(c->typeSwap, running) << refused;
        EXPECT_TRUE(running->active) << refused;
        EXPECT_EQ(running->timeLeft, 5.0f) << refused;
        EXPECT_EQ(SwapRecords.InUse(), 1) << refused;
    }
    // The running swap is still complete after both refusals: ending it finds the right type to
    // give back.
    TypeSwap_End(c, 0);
    EXPECT_EQ(c->typeIndex, 0);
}

TEST_F(TypeSwapTest, LeavingTheLevelGivesTheSwapRecordBackAndForgetsTheSleep) {
    ASSERT_NE(TypeSwap_Timed(c, 5.0f, 1, 0, 1), nullptr);
    ASSERT_EQ(SwapRecords.InUse(), 1);
    // The same field is the sleep timer, so a positive value is enough to count as asleep. Leaving
    // must clear it along with the swap.
    c->playerImmuneTime = 5.0f;  // asleep as well
    Char_RemoveFromLevel(c, 0);
    EXPECT_EQ(c->typeSwap, nullptr);
    EXPECT_EQ(SwapRecords.InUse(), 0);
    EXPECT_EQ(c->playerImmuneTime, 0.0f);
}

TEST_F(TypeSwapTest, TheTimeRunsOutOnlyWhileTheGameRuns) {
    TypeSwapRecord* r = TypeSwap_Timed(c, 1.2f, 1, 0, 1);
    ASSERT_NE(r, nullptr);
    TypeSwap_Update(c);
    EXPECT_FLOAT_EQ(r->timeLeft, 0.7f);
    Game_Paused = 1;
    // Ten updates would be five seconds of running time, far more than the 0.7 left, so a clock
    // that ignored the pause would have ended the swap.
    for (int32_t i = 0; i < 10; ++i)
        TypeSwap_Update(c);
    EXPECT_FLOAT_EQ(r->timeLeft, 0.7f);
    EXPECT_EQ(c->typeIndex, 1);
    Game_Paused = 0;
    // Leaves about 0.2 seconds, so the type still holds. The record is not read after the next
    // update, because ending the swap gives it back.
    TypeSwap_Update(c);
    EXPECT_EQ(c->typeIndex, 1);
    TypeSwap_Update(c);  // 0.7 - 2 x 0.5 is below 0
    EXPECT_EQ(c->typeIndex, 0);
    EXPECT_EQ(c->typeSwap, nullptr);

    // A swap without a time lasts until it is ended.
    ASSERT_NE(TypeSwap_Timed(c, 0.0f, 2, 0, 1), nullptr);
    for (int32_t i = 0; i < 10; ++i)
        TypeSwap_Update(c);
    EXPECT_EQ(c->typeIndex, 2);
    TypeSwap_Update(nullptr);
}

// The callback is a plain function with no room for user data, so it reports through this shared
// record. The first two fields are results; endsItself is set by the test to choose what the
// callback does.
struct TypeSwapEndCall {
    int32_t calls;
    int32_t keepModel;
    bool endsItself;
};
TypeSwapEndCall TypeSwap_endCall;

void TypeSwap_testCallback(GameObject* ch, int32_t keepModel) {
    ++TypeSwap_endCall.calls;
    TypeSwap_endCall.keepModel = keepModel;
    // Reads the swap through the character, which works because the record is still attached while
    // the callback runs.
    if (TypeSwap_endCall.endsItself)
        ch->typeSwap->active = 0;
}

TEST_F(TypeSwapTest, TheEndCallbackRunsFirstAndAKeptModelIsPutBackDirectly) {
    // Kept model: the model, type id and type record only.
    ASSERT_NE(TypeSwap_Timed(c, 5.0f, 1, 0, 1), nullptr);
    // A full type change would replace the name. That it survives shows that the kept-model path
    // writes the model, the type id and the type pointer and nothing of the name.
    c->name = "still the bee";
    TypeSwap_endCall = {};
    // The callback goes on the record after the swap has started, since the record does not exist
    // before that.
    c->typeSwap->onEnd = TypeSwap_testCallback;
    TypeSwap_End(c, 1);
    EXPECT_EQ(TypeSwap_endCall.calls, 1);
    EXPECT_EQ(TypeSwap_endCall.keepModel, 1);
    EXPECT_EQ(c->typeIndex, 0);
    EXPECT_EQ(c->type, &types[0]);
    EXPECT_EQ(c->model, &models[0]);
    EXPECT_STREQ(c->name, "still the bee");  // no full type change
    EXPECT_EQ(SwapRecords.InUse(), 0);

    // A callback that ends the swap itself: nothing is restored.
    ASSERT_NE(TypeSwap_Timed(c, 5.0f, 2, 0, 1), nullptr);
    TypeSwap_endCall = {0, 0, true};
    c->typeSwap->onEnd = TypeSwap_testCallback;
    // The active flag is looked at after the callback. Once it is cleared, the type is not
    // restored and stays 2, but the record is still detached and returned to the pool.
    TypeSwap_End(c, 0);
    EXPECT_EQ(TypeSwap_endCall.calls, 1);
    EXPECT_EQ(c->typeIndex, 2);
    EXPECT_EQ(c->typeSwap, nullptr);
    EXPECT_EQ(SwapRecords.InUse(), 0);
}

// ---- Sleep -----------------------------------------------------------------------

CharTypeInfo SleepTypeOfKind(uint32_t kindFlags) {
    CharTypeInfo t = {};
    t.kindFlags = kindFlags;
    return t;
}
// These are at namespace scope because the refusal cases use lambdas without captures, turned into
// function pointers, which cannot reach fixture members. They also outlive the characters that
// point to them.
const CharTypeInfo VehicleType = SleepTypeOfKind(kCharTypeKindVehicle);
const CharTypeInfo BeastType = SleepTypeOfKind(kCharTypeKindBeast);

struct SleepTest : ::testing::Test {
    void SetUp() override {
        TypeSwapResetAll();
        for (GameObject& g : who) {
            g.playerIndex = -1;
            g.ai.placementIndex = 255;
            g.type = &type;
        }
        type.gameData = &data;
        guard.playerIndex = -1;
        // The baddie bit makes the guard a target. Bit 0x20 goes along as a bystander that must
        // come through sleeping and waking unchanged.
        guard.modeFlags = kModeFlagBaddie | 0x20;
        guard.health = 3;
        guard.maxHealth = 4;
        guard.centre = {1.0f, 2.0f, 3.0f};
        guard.ai.script.rootScript = &patrol;
        guard.scheduleFlags = kCharScheduleAttackQueue;
        patrol.name = const_cast<char*>("patrol");
        sleeping.name = const_cast<char*>("blacksleep");
        party.name = const_cast<char*>("GeneralParty");
        // The general script is placed ahead of the sleeping one, so a sleeper that gets
        // "blacksleep" got it by name and not by its place in the list.
        AIScriptList_Append(AIScript_GlobalList(), &party);
        AIScriptList_Append(AIScript_GlobalList(), &sleeping);
        GameFrameTime = 0.5f;
    }
    void TearDown() override {
        // The scripts are members of the fixture while the list is global. Left in, they would be
        // dangling entries once the test object is gone.
        AIScriptList_Remove(AIScript_GlobalList(), &sleeping);
        AIScriptList_Remove(AIScript_GlobalList(), &party);
        TypeSwapResetAll();
    }

    GameObject who[2] = {};
    GameObject& guard = who[0];
    GameObject& thrower = who[1];
    CharTypeInfo type = {};
    CharTypeData data = {};
    AIScript patrol = {};
    AIScript sleeping = {};
    AIScript party = {};
};

TEST_F(SleepTest, ASleeperLosesItsScriptAndTargetBitsUntilItWakes) {
    // Sleep saves the script and the target bits, clears those bits and puts the sleeping script
    // in both the root and the current slot. The time has a random part, hence the range.
    Sleep_Apply(&guard, &thrower);
    EXPECT_GE(guard.playerImmuneTime, kSleepTime);
    EXPECT_LE(guard.playerImmuneTime, kSleepTime + kSleepTimeRandom);
    EXPECT_EQ(guard.modeFlags, 0x20u);  // no longer a target
    EXPECT_EQ(guard.ai.script.rootScript, &sleeping);
    EXPECT_EQ(guard.ai.script.script, &sleeping);
    EXPECT_FALSE(guard.scheduleFlags & kCharScheduleAttackQueue);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSleepSoundFallAsleep);
    EXPECT_EQ(Sfx_PlayRecord.position.z, 3.0f);

    // A second bottle restarts the time and keeps the saved script.
    guard.playerImmuneTime = 1.0f;
    // This bottle lands although the target bits are gone, whereas an awake character without them
    // is refused. The sleeping script must not be saved as the old one, or waking would bring it
    // back.
    Sleep_Apply(&guard, &thrower);
    EXPECT_GE(guard.playerImmuneTime, kSleepTime);
    EXPECT_EQ(Sfx_PlayRecord.calls, 2);

    // A hit wakes it at once with its old script and target bits.
    Sleep_Wake(&guard);
    EXPECT_EQ(guard.playerImmuneTime, 0.0f);
    EXPECT_EQ(guard.modeFlags, kModeFlagBaddie | 0x20u);
    EXPECT_EQ(guard.ai.script.rootScript, &patrol);
    EXPECT_EQ(guard.ai.script.script, &patrol);
    Sleep_Wake(&guard);  // awake: nothing more
    EXPECT_EQ(guard.ai.script.rootScript, &patrol);
    Sleep_Wake(nullptr);
}

// No script is a state to be restored too. A null saved script must not be taken for "nothing
// saved", or the sleeper would go on running the sleeping script after it wakes.
TEST_F(SleepTest, AScriptlessSleeperStopsTheSleepingScriptWhenItWakes) {
    guard.ai.script.rootScript = nullptr;
    Sleep_Apply(&guard, &thrower);
    ASSERT_EQ(guard.ai.script.rootScript, &sleeping);
    Sleep_Wake(&guard);
    EXPECT_EQ(guard.ai.script.rootScript, nullptr);
    EXPECT_EQ(guard.modeFlags, kModeFlagBaddie | 0x20u);
}

TEST_F(SleepTest, LeavingTheLevelForgetsTheSleep) {
    Sleep_Apply(&guard, &thrower);
    ASSERT_GT(guard.playerImmuneTime, 0.0f);
    // Dropping forgets without restoring: timer, saved mark and saved script are emptied, and a
    // later wake finds nothing to put back.
    Sleep_Drop(&guard);
    EXPECT_EQ(guard.playerImmuneTime, 0.0f);
    EXPECT_EQ(guard.sleepSaved, 0);
    EXPECT_EQ(guard.sleepScript, nullptr);
    // A later user of the record is not woken with the old bits and script.
    guard.modeFlags = 0x20u;
    guard.ai.script.rootScript = &party;
    Sleep_Wake(&guard);
    EXPECT_EQ(guard.modeFlags, 0x20u);
    EXPECT_EQ(guard.ai.script.rootScript, &party);
}

TEST_F(SleepTest, WithoutBlacksleepGeneralPartyIsUsed) {
    AIScriptList_Remove(AIScript_GlobalList(), &sleeping);
    Sleep_Apply(&guard, &thrower);
    EXPECT_EQ(guard.ai.script.rootScript, &party);
    // Put back so that the list again holds both scripts when TearDown removes them.
    AIScriptList_Append(AIScript_GlobalList(), &sleeping);
}

TEST_F(SleepTest, TheTimeRunsOutWithTheWakeSoundAndEffectsMeanwhile) {
    Sleep_ParticleTypes[0] = 4;
    Sleep_ParticleTypes[1] = 5;
    Sleep_Apply(&guard, &thrower);
    // The random length is replaced by a known one: 0.75 - 0.5 = 0.25 after the first update, and
    // the second would go to -0.25 but ends at exactly 0.
    guard.playerImmuneTime = 0.75f;
    Sleep_Update(&guard);
    EXPECT_FLOAT_EQ(guard.playerImmuneTime, 0.25f);
    // 30 and 60 a second over half a second: both effects rise.
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 2);
    EXPECT_EQ(guard.ai.script.rootScript, &sleeping);
    Sleep_Update(&guard);
    EXPECT_EQ(guard.playerImmuneTime, 0.0f);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSleepSoundWake);
    EXPECT_EQ(guard.ai.script.rootScript, &patrol);
    EXPECT_EQ(guard.modeFlags, kModeFlagBaddie | 0x20u);
    // The count is kept because the last sound stays on record; a further update that played it
    // again would show up here and nowhere else.
    const int32_t sounds = Sfx_PlayRecord.calls;
    Sleep_Update(&guard);  // awake: nothing
    EXPECT_EQ(Sfx_PlayRecord.calls, sounds);
}

// Each case adds one reason for refusal to a guard that would otherwise fall asleep. A refusal
// changes no timer, bits or script and makes no sound.
TEST_F(SleepTest, TheRefusedAreLeftAlone) {
    const struct {
        const char* name;
        void (*set)(GameObject& ch, CharTypeData& data);
    } cases[] = {
        {"a player", [](GameObject& ch, CharTypeData&) { ch.playerIndex = 0; }},
        {"cannot die",
         [](GameObject& ch, CharTypeData&) { ch.statusFlags = kCharStatusCannotDie; }},
        {"protected", [](GameObject& ch, CharTypeData&) { ch.protectTime = 1.0f; }},
        {"immune by mask",
         [](GameObject& ch, CharTypeData&) { ch.statusFlags = kCharStatusImmuneByMask; }},
        {"a vehicle", [](GameObject& ch, CharTypeData&) { ch.type = &VehicleType; }},
        {"a beast", [](GameObject& ch, CharTypeData&) { ch.type = &BeastType; }},
        {"never sleeps", [](GameObject&, CharTypeData& d) { d.noSleep = 1; }},
        {"no target", [](GameObject& ch, CharTypeData&) { ch.modeFlags = 0x20; }},
    };
    for (const auto& k : cases) {
        // The whole character is copied back after each case, so that no case is refused for the
        // reason of an earlier one. noSleep sits in the shared type data, not in the character,
        // and needs its own reset.
        GameObject saved = guard;
        k.set(guard, data);
        // Read after the case's step, because the "no target" case changes this very field.
        const uint32_t flags = guard.modeFlags;
        Sleep_Apply(&guard, &thrower);
        EXPECT_EQ(guard.playerImmuneTime, 0.0f) << k.name;
        EXPECT_EQ(guard.modeFlags, flags) << k.name;
        EXPECT_EQ(guard.ai.script.rootScript, &patrol) << k.name;
        guard = saved;
        data.noSleep = 0;
    }
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    // Immune by mask, but the mask lets the bottle land.
    guard.statusFlags = kCharStatusImmuneByMask;
    // The bit in hitMask overrides the immunity set on the line above, so the same status that was
    // refused in the table now lets the sleep through.
    guard.hitMask = 0x4000000;
    Sleep_Apply(&guard, &thrower);
    EXPECT_GT(guard.playerImmuneTime, 0.0f);
    // Nobody, no attacker or its own bottle: a hittable thrower (a target,
    // not friendly) would fall asleep from another's bottle, not its own.
    Sleep_Apply(nullptr, &thrower);
    thrower.modeFlags = kModeFlagHittable;
    thrower.ai.script.rootScript = &patrol;
    Sleep_Apply(&thrower, nullptr);
    Sleep_Apply(&thrower, &thrower);
    EXPECT_EQ(thrower.playerImmuneTime, 0.0f);
    EXPECT_EQ(thrower.ai.script.rootScript, &patrol);
    EXPECT_EQ(thrower.modeFlags, kModeFlagHittable);
}

// Thrower and guard are both baddies here, which turns the bottle into a heal of 2, capped at the
// maximum: 1 + 2 = 3, and 3 + 2 is cut to 4. Health 0 stays 0, so the dead are not revived.
TEST_F(SleepTest, AFriendlyBottleHealsInstead) {
    thrower.modeFlags = kModeFlagBaddie;
    const struct { uint8_t health, max, want; } cases[] = {{1, 4, 3}, {3, 4, 4}, {0, 4, 0}};
    for (const auto& k : cases) {
        guard.health = k.health;
        guard.maxHealth = k.max;
        Sleep_Apply(&guard, &thrower);
        // The cast makes the failure message print a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(guard.health, k.want) << int(k.health);
        EXPECT_EQ(guard.playerImmuneTime, 0.0f);
        EXPECT_EQ(guard.ai.script.rootScript, &patrol);
    }
}

}  // namespace
