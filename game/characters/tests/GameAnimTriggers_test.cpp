// The game's trigger classes: their registration and trigger types, the
// conditions' flag rules, the camera-shake and footstep firings, object
// files, and the character definitions' game data.
#include "game/characters/GameAnimTriggers.h"

#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTrigger.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysStrings.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/object_file_writer.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of the foot step hook as it was received. The defaulted comparison lets a test compare
// a whole list of calls, their order included.
struct FootStepCall {
    int32_t locator;
    GameObject* character;
    int32_t kind;
    bool operator==(const FootStepCall&) const = default;
};
// The hook is a plain function without a user pointer, so its calls are gathered in a global that
// SetUp empties for each test.
std::vector<FootStepCall> g_footSteps;
void GameAnimTriggersTest_footStep(int32_t locator, GameObject* character, int32_t kind) {
    g_footSteps.push_back({locator, character, kind});
}

std::vector<std::string> GameAnimTriggersTest_names(const EdClassInfo* c) {
    std::vector<std::string> names;
    // The properties are listed in the order they were added, so the tests check that order as
    // well as the names.
    for (const EdRef* r = c->properties.Head(); r; r = r->Next())
        names.emplace_back(r->name);
    return names;
}

// Registers the character system's classes and the game's triggers anew for each test. Tests make
// triggers on one shared entry and fire them by calling the callbacks directly, with an instance
// that belongs to a zeroed character.
class GameAnimTriggersTest : public CharSysPoolsTest<SerialiseTest> {
protected:
    GameAnimTriggersTest() : CharSysPoolsTest("game trigger tests") {}

    void SetUp() override {
        SerialiseTest::SetUp();
        // A fatal failure in a called function returns from that function alone; the wrapper ends
        // SetUp too, so nothing registers without its pools.
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x100000));
        // The character system's classes must come first, because the game's context class refers
        // to one of them by its index in the registry.
        CharSys_RegisterClasses(&g_edClassRegistry);
        GameAnimTriggers_RegisterTypes(&g_edClassRegistry);
        g_footSteps.clear();
        // Other suites may leave sounds recorded; count only this test's.
        CharInteractionsResetForTests();
    }
    void TearDown() override {
        // The entry is a member and would be destroyed after the whole tear-down, so its triggers
        // are deleted here while their classes and pools still exist.
        entry.triggers.DeleteAll();
        // An instance exists just for tests that called Instance(). It is released first and
        // handed back to the pool second.
        if (inst) {
            inst->Free();
            CharSysFreeInstance(inst);
        }
        // This may point to a manager on the finished test's stack.
        Game_BookEndManager = nullptr;
        GameHooksResetForTests();
        CharInteractionsResetForTests();
        // The shake tests write into the global main camera, so it goes back to its default
        // values.
        GameCam_Main = GameCamera{};
        CharModelsResetForTests();
        // The listed objects go first, through the game's class interfaces.
        ResetCharSys();
        // This has to follow ResetCharSys, which still uses the game's class interfaces to delete
        // the listed objects.
        GameAnimTriggersResetForTests();
        SerialiseTest::TearDown();
    }

    // A trigger of the named type on the test's entry.
    CharAnimTrigger* Trigger(const char* type) {
        CharAnimTriggerHelper::Params params;
        params.triggerType = CharSysStrDup(type);
        // Creating the trigger through its helper, and not with a constructor, is what gives it
        // the payload and the conditions of the named type.
        auto* t = static_cast<CharAnimTrigger*>(
            CharAnimTriggerHelper::Instance()->CreateObject(&params, 4, 0, &entry, nullptr));
        EXPECT_NE(t, nullptr);
        return t;
    }
    // The firing instance, owned by the test's character.
    CharInst* Instance() {
        // Made on first use; later calls return the same instance, so a test may set it up and
        // then use inst directly.
        if (!inst) {
            inst = CharSysAllocInstance();
            EXPECT_NE(inst, nullptr);
            // The second argument becomes the instance's owner, which the conditions and the foot
            // steps read as the game character.
            inst->Init(nullptr, &character);
        }
        return inst;
    }

    CharAnimEntry entry;
    CharInst* inst = nullptr;
    // Zeroed, so playerIndex starts at 0, which counts as a player; a test that wants a creature
    // sets -1.
    GameObject character{};
};

TEST_F(GameAnimTriggersTest, TheClassesAndTypesRegisterOnceInTheirOrder) {
    GameAnimTriggers_RegisterTypes(&g_edClassRegistry);  // nothing new
    std::vector<std::string> types;
    for (CharAnimTriggerType* t = g_charAnimTriggerTypes.Head(); t; t = t->Next())
        types.push_back(t->name);
    // The list keeps the order of registration, with the game's two types at the end. A second
    // registration that did not look for existing names would show up as repeated entries.
    EXPECT_EQ(types, (std::vector<std::string>{"Trigger Layers", "SFX", "VFX", "Particle",
                                               "Camera Shake", "Foot Step"}));

    EdClassInfo* context = g_edClassRegistry.FindClass("Zubo Animation Trigger Context Data");
    ASSERT_NE(context, nullptr);
    // Masking first checks that both bits are set and leaves the other bits free.
    EXPECT_EQ(context->flags & 0x20020u, 0x20020u);
    EXPECT_STREQ(context->categoryPath, "Animation Editor");
    EXPECT_EQ(GameAnimTriggersTest_names(context),
              (std::vector<std::string>{"Base Context Data", "Flags"}));
    const EdRef* base = context->properties.Head();
    EXPECT_EQ(base->flags & 0x20000000u, 0x20000000u);
    // The first property embeds the base context class, named by its registry index and not by
    // pointer.
    EXPECT_EQ(base->typeIndex, g_edClassRegistry.FindClassIndex("Animation Trigger Context Data"));
    // All six types get the game's context class, so even an SFX or particle trigger can carry the
    // game's conditions.
    for (CharAnimTriggerType* t = g_charAnimTriggerTypes.Head(); t; t = t->Next())
        EXPECT_EQ(t->contextClass, context) << t->name;

    CharAnimTriggerType* shake = CharAnimTriggerType_FindByName("Camera Shake");
    CharAnimTriggerType* step = CharAnimTriggerType_FindByName("Foot Step");
    ASSERT_TRUE(shake && step);
    EXPECT_EQ(shake->callback, ZuboAnimTrigger_FireCameraShake);
    EXPECT_EQ(step->callback, ZuboAnimTrigger_FireFootStep);
    EXPECT_EQ(shake->dataClass, ZuboAnimTriggerCameraShakeDataHelper::Instance()->classInfo);
    EXPECT_EQ(step->dataClass, ZuboAnimTriggerFootStepDataHelper::Instance()->classInfo);
    // The three helpers name the trigger class as their owner class, even when asked without an
    // object.
    EdClassInfo* triggerClass = g_edClassRegistry.FindClass("Character Anim Trigger");
    EXPECT_EQ(ZuboAnimTriggerContextDataHelper::Instance()->GetOwnerClass(nullptr), triggerClass);
    EXPECT_EQ(ZuboAnimTriggerCameraShakeDataHelper::Instance()->GetOwnerClass(nullptr),
              triggerClass);
    EXPECT_EQ(ZuboAnimTriggerFootStepDataHelper::Instance()->GetOwnerClass(nullptr), triggerClass);
}

TEST_F(GameAnimTriggersTest, NewTriggersGetThePayloadsAndConditionsWithTheirDefaults) {
    CharAnimTrigger* shake = Trigger("Camera Shake");
    CharAnimTrigger* step = Trigger("Foot Step");
    ASSERT_TRUE(shake && step);
    // The casts rely on the payload class that goes with the trigger's type; the base pointer
    // itself does not tell the class.
    auto* s = static_cast<ZuboAnimTriggerCameraShakeData*>(shake->Payload());
    auto* f = static_cast<ZuboAnimTriggerFootStepData*>(step->Payload());
    ASSERT_TRUE(s && f);
    EXPECT_EQ(s->owner, shake);
    // The two payloads differ in fire mode, 0 for the shake and 1 for the foot step, so neither
    // can rely on a shared default.
    EXPECT_EQ(s->GetFireMode(), 0);
    for (float strength : s->strengths)
        EXPECT_EQ(strength, 1.0f);
    EXPECT_EQ(f->GetFireMode(), 1);
    EXPECT_EQ(f->locators, 0u);
    EXPECT_EQ(f->atRoot, 0);
    EXPECT_EQ(f->kind, 7);
    auto* c = static_cast<ZuboAnimTriggerContextData*>(step->Conditions());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flags, 0u);
    // The object kind is the address of the owning trigger as a number, which is how the helper
    // leads from a payload or condition back to its trigger.
    EXPECT_EQ(ZuboAnimTriggerContextDataHelper::Instance()->GetObjectKind(c),
              reinterpret_cast<intptr_t>(step));
    EXPECT_EQ(ZuboAnimTriggerFootStepDataHelper::Instance()->GetObjectKind(f),
              reinterpret_cast<intptr_t>(step));
    // Without an object the kind is 0, and the deletion below returns 0 as well, so callers may
    // pass null to both.
    EXPECT_EQ(ZuboAnimTriggerFootStepDataHelper::Instance()->GetObjectKind(nullptr), 0);
    EXPECT_EQ(
        ZuboAnimTriggerFootStepDataHelper::Instance()->DeleteObject(nullptr, 0, nullptr, nullptr),
        0);
}

TEST_F(GameAnimTriggersTest, TheConditionsTestTheFiringCharactersState) {
    // The conditions stand alone here, without an owning trigger, since the test reads nothing but
    // the flags and the firing character.
    ZuboAnimTriggerContextData c(nullptr);
    // Each flag adds a rule and all of them must hold. Set and clear together contradict each
    // other, so they refuse every state; on the ground and player together need both bit 0x02 and
    // a player index of 0 or more.
    const struct {
        uint32_t flags;
        uint8_t ground, first, second;
        int32_t player;
        bool allowed;
    } cases[] = {
        {0, 0, 0, 0, -1, true},
        {kZuboTriggerOnGround, 0x02, 0, 0, -1, true},
        {kZuboTriggerOnGround, 0x01, 0, 0, -1, false},  // on the ground, but not bit 0x02
        {kZuboTriggerStateSet, 0, 3, 0, -1, true},
        {kZuboTriggerStateSet, 0, 0, 0, -1, false},
        {kZuboTriggerStateClear, 0, 0, 0, -1, true},
        {kZuboTriggerStateClear, 0, 1, 0, -1, false},
        {kZuboTriggerStateSet | kZuboTriggerStateClear, 0, 0, 0, -1, false},
        {kZuboTriggerStateSet | kZuboTriggerStateClear, 0, 1, 0, -1, false},
        {kZuboTriggerSecondStateSet, 0, 0, 1, -1, true},
        {kZuboTriggerSecondStateSet, 0, 1, 0, -1, false},
        {kZuboTriggerPlayer, 0, 0, 0, 0, true},
        {kZuboTriggerPlayer, 0, 0, 0, -1, false},
        {kZuboTriggerOnGround | kZuboTriggerPlayer, 0x02, 0, 0, 1, true},
        {kZuboTriggerOnGround | kZuboTriggerPlayer, 0x02, 0, 0, -1, false},
        {0x10 | 0x20 | 0x80, 0, 0, 0, -1, true},  // bits without a rule
    };
    for (const auto& k : cases) {
        c.flags = k.flags;
        character.groundContact = k.ground;
        character.stateBytes[0] = k.first;
        character.stateBytes[1] = k.second;
        // -1 stands for a character without a player; 0 and 1 are both players, so index 0 must
        // not be taken for "none".
        character.playerIndex = k.player;
        EXPECT_EQ(c.IsSatisfied(Instance(), nullptr, nullptr), k.allowed)
            << "flags " << k.flags << " ground " << int(k.ground) << " states " << int(k.first)
            << "/" << int(k.second) << " player " << k.player;
    }
    // Without a game character (or instance) the conditions always allow.
    c.flags = kZuboTriggerStateSet | kZuboTriggerStateClear;
    // The flags are the pair no character can satisfy, so a true result shows that the rules were
    // skipped and not passed.
    EXPECT_TRUE(c.IsSatisfied(nullptr, nullptr, nullptr));
    // The loop above has already made the instance; taking its owner away leaves it without a game
    // character.
    inst->owner = nullptr;
    EXPECT_TRUE(c.IsSatisfied(inst, nullptr, nullptr));
}

TEST_F(GameAnimTriggersTest, ACameraShakePassesTheStrengthsFirstThirdSecond) {
    CharAnimTrigger* t = Trigger("Camera Shake");
    auto* s = static_cast<ZuboAnimTriggerCameraShakeData*>(t->Payload());
    // Three different values, so that a swap of any two would be seen.
    s->strengths[0] = 0.5f;
    s->strengths[1] = 2.0f;
    s->strengths[2] = 3.0f;
    CharAnimTriggerCBData data(Instance(), nullptr, t, nullptr, kCharAnimTriggerOnTop);
    ZuboAnimTrigger_FireCameraShake(&data);
    // Strength, time, speed: the first, third and second values; no restart.
    EXPECT_EQ(GameCam_Main.shakeTarget, 0.5f);
    EXPECT_EQ(GameCam_Main.shakeTime, 3.0f);
    EXPECT_EQ(GameCam_Main.shakeSpeed, 2.0f);
    // The firing sets a target; the current strength is still 0 because the camera has not been
    // updated since.
    EXPECT_EQ(GameCam_Main.shakeStrength, 0.0f);
    // No strength used here is negative, so -1 still standing at the end proves that neither call
    // below wrote to the camera.
    GameCam_Main.shakeTarget = -1.0f;

    // A payload of another class is never read as a shake.
    CharAnimTrigger* step = Trigger("Foot Step");
    CharAnimTriggerCBData other(Instance(), nullptr, step, nullptr, kCharAnimTriggerOnTop);
    // The callback must check the payload's class first: read as a shake, the foot step's locator
    // mask and kind would be taken for strengths.
    ZuboAnimTrigger_FireCameraShake(&other);
    ZuboAnimTrigger_FireCameraShake(nullptr);
    EXPECT_EQ(GameCam_Main.shakeTarget, -1.0f);
}

TEST_F(GameAnimTriggersTest, AFootStepCallsTheHookPerLocatorBitAscending) {
    CharAnimTrigger* t = Trigger("Foot Step");
    auto* f = static_cast<ZuboAnimTriggerFootStepData*>(t->Payload());
    f->kind = 3;
    CharAnimTriggerCBData data(Instance(), nullptr, t, nullptr, kCharAnimTriggerOnTop);

    ZuboAnimTrigger_FireFootStep(&data);  // no hook: nothing
    EXPECT_TRUE(g_footSteps.empty());

    FootStepHook_Set(GameAnimTriggersTest_footStep);
    EXPECT_EQ(FootStepHook_Get(), GameAnimTriggersTest_footStep);
    // An empty mask gives one call with locator -1, not no call at all. Bits 5 and 0 give 0 and
    // then 5, lowest first, and bit 63 works just when the mask is tested as a 64-bit value.
    const struct {
        uint64_t mask;
        std::vector<FootStepCall> calls;
    } cases[] = {
        {0, {{-1, &character, 3}}},
        {(1u << 5) | 1u, {{0, &character, 3}, {5, &character, 3}}},
        {uint64_t(1) << 63, {{63, &character, 3}}},
    };
    for (const auto& k : cases) {
        g_footSteps.clear();
        f->locators = k.mask;
        ZuboAnimTrigger_FireFootStep(&data);
        EXPECT_EQ(g_footSteps, k.calls) << "mask " << k.mask;
    }
    // There is no bookend manager in this test, so the sound must be skipped without reading
    // through a null pointer.
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);  // no bookend scenes
}

TEST_F(GameAnimTriggersTest, FootStepsSoundWhileBookEndScenesAreActive) {
    FootStepHook_Set(GameAnimTriggersTest_footStep);
    CharAnimTrigger* t = Trigger("Foot Step");
    // Three different coordinates in the translation row of the instance's matrix, which is where
    // the sound is placed.
    Instance()->world.m[3][0] = 4.0f;
    inst->world.m[3][1] = 5.0f;
    inst->world.m[3][2] = 6.0f;
    CharAnimTriggerCBData data(inst, nullptr, t, nullptr, kCharAnimTriggerOnTop);
    BookEndManager bookEnds;
    Game_BookEndManager = &bookEnds;
    // A manager without active scenes gives the hook call but no sound.
    ZuboAnimTrigger_FireFootStep(&data);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);  // no scene active

    bookEnds.activeScenes = 2;
    ZuboAnimTrigger_FireFootStep(&data);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);
    // The sound number is fixed in the firing; the payload's kind goes to the hook and does not
    // choose the sound.
    EXPECT_EQ(Sfx_PlayRecord.sound, 15);
    ASSERT_TRUE(Sfx_PlayRecord.hasPosition);
    EXPECT_EQ(Sfx_PlayRecord.position.x, 4.0f);
    EXPECT_EQ(Sfx_PlayRecord.position.y, 5.0f);
    EXPECT_EQ(Sfx_PlayRecord.position.z, 6.0f);
    EXPECT_EQ(g_footSteps.size(), 2u);  // the hook ran both times

    FootStepHook_Set(nullptr);  // without a hook not even the sound
    // The check for the hook comes before the check for scenes, so the count stays at 1 although
    // two scenes are still active.
    ZuboAnimTrigger_FireFootStep(&data);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);
}

TEST_F(GameAnimTriggersTest, ThePayloadsAndConditionsReadBackFromAnObjectFile) {
    // Created without an owner, the set goes into the global list, which is what the writer and
    // the loader work on.
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(nullptr, 4, 0, nullptr, nullptr));
    ASSERT_NE(set, nullptr);
    set->name = CharSysStrDup("Walk");
    auto* e = static_cast<CharAnimEntry*>(
        CharAnimEntryHelper::Instance()->CreateObject(nullptr, 4, 0, set, nullptr));
    ASSERT_NE(e, nullptr);
    CharAnimTriggerHelper::Params params;
    params.triggerType = CharSysStrDup("Camera Shake");
    auto* shake = static_cast<CharAnimTrigger*>(
        CharAnimTriggerHelper::Instance()->CreateObject(&params, 4, 0, e, nullptr));
    // The creation does not take over the name, so it is freed here before the params get the next
    // one.
    CharSysStrFree(params.triggerType);
    params.triggerType = CharSysStrDup("Foot Step");
    auto* step = static_cast<CharAnimTrigger*>(
        CharAnimTriggerHelper::Instance()->CreateObject(&params, 4, 0, e, nullptr));
    ASSERT_TRUE(shake && step);
    auto* s = static_cast<ZuboAnimTriggerCameraShakeData*>(shake->Payload());
    // The second strength is left alone, so the file must also bring back the default of 1.0.
    s->strengths[0] = 0.25f;
    s->strengths[2] = 8.0f;
    auto* f = static_cast<ZuboAnimTriggerFootStepData*>(step->Payload());
    // Bit 40 would be lost if just 32 bits of the mask were written or read; bit 1 covers the low
    // half.
    f->locators = (uint64_t(1) << 40) | 2u;
    f->kind = 5;
    static_cast<ZuboAnimTriggerContextData*>(step->Conditions())->flags = 0x41;
    const std::string file = CharSysWriteObjectFile();
    // The written objects are deleted first, so the single set counted after the load must come
    // from the file.
    g_charAnimSetList.DeleteAll();

    ASSERT_TRUE(CharSys_LoadObjectFile(file.data(), int32_t(file.size()), nullptr, nullptr));
    ASSERT_EQ(g_charAnimSetList.GetCount(), 1);
    CharAnimEntry* read = g_charAnimSetList.Head()->value->entries.Head();
    ASSERT_NE(read, nullptr);
    // The entry is bound before its triggers are looked at, since the list is read by index below.
    read->Bind();
    ASSERT_EQ(read->triggers.Count(), 2);
    auto* rs = static_cast<ZuboAnimTriggerCameraShakeData*>(read->triggers.ElementAt(0)->Payload());
    auto* rf = static_cast<ZuboAnimTriggerFootStepData*>(read->triggers.ElementAt(1)->Payload());
    ASSERT_TRUE(rs && rf);
    EXPECT_EQ(rs->strengths[0], 0.25f);
    EXPECT_EQ(rs->strengths[1], 1.0f);
    EXPECT_EQ(rs->strengths[2], 8.0f);
    EXPECT_EQ(rf->locators, (uint64_t(1) << 40) | 2u);
    EXPECT_EQ(rf->kind, 5);
    // The owner must be the trigger that was read; the one that was written no longer exists.
    EXPECT_EQ(rf->owner, read->triggers.ElementAt(1));
    auto* rc = static_cast<ZuboAnimTriggerContextData*>(read->triggers.ElementAt(1)->Conditions());
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->flags, 0x41u);
}

// The global model table over three types and three models, type 1 in
// model slot 2.
class CharDefGameDataTest : public GameAnimTriggersTest {
protected:
    void SetUp() override {
        // The base set-up registers the classes on which the definition's game data builds.
        GameAnimTriggersTest::SetUp();
        // Installing must come before any definition is made, because a definition gets its game
        // data when it is created.
        ASSERT_NE(CharDefGameData_Install(&g_edClassRegistry), nullptr);
        const char* names[] = {"Guard", "Hero", "Cat"};
        for (int16_t i = 0; i < 3; ++i) {
            types[i].typeId = i;
            types[i].fileName = names[i];
            types[i].definition = &typeDefs[i];
        }
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        // The table holds three types and room for eight models, the range the later loop over all
        // models relies on.
        ASSERT_NE(APICharacterSysInit(&cursor, cursor + arena.size(), 3, 8, kCharAnimIdCount, types,
                                      nullptr),
                  nullptr);
        // The slot differs from the type's number on purpose: code that used the type id as the
        // slot would write to model 1.
        CharModels_GetGlobal()->slotOfType[1] = 2;
        CharModels_GetGlobal()->modelCount = 3;
    }

    // A definition of that name made through its class (with its game data).
    CharDef* Definition(const char* name) {
        auto* def = static_cast<CharDef*>(
            CharDefHelper::Instance()->CreateObject(nullptr, 4, 0, nullptr, nullptr));
        EXPECT_NE(def, nullptr);
        def->name = CharSysStrDup(name);
        return def;
    }
    static CharDefGameData* Data(CharDef* def) {
        // The cast holds because SetUp installed the game's class as the one that definitions
        // create their data from.
        return static_cast<CharDefGameData*>(def->AppData());
    }

    CharTypeInfo types[3] = {};
    CharDef typeDefs[3];
    // The model table lies in this buffer; the base TearDown resets the table before the buffer is
    // freed.
    std::vector<uint8_t> arena = std::vector<uint8_t>(0x10000);
};

TEST_F(CharDefGameDataTest, DefinitionsGetTheGameDataAndLinkTheirTypeByName) {
    EdClassInfo* info = g_edClassRegistry.FindClass("Character Definition Game Data");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(CharSys_GetDefAppDataClass(), info);
    EXPECT_STREQ(info->categoryPath, "Animation Editor");
    EXPECT_EQ(info->properties.Head()->typeIndex,
              g_edClassRegistry.FindClassIndex("Character Definition App Data"));

    // The letters match "Hero" but their case does not, so the link must compare names without
    // regard to case.
    CharDef* hero = Definition("hERO");
    ASSERT_NE(Data(hero), nullptr);
    EXPECT_EQ(Data(hero)->type, nullptr);
    hero->Bind(true);
    EXPECT_EQ(Data(hero)->type, &types[1]);
    Data(hero)->Apply();
    // Type 1 leads to slot 2, and what is stored there is the type's own definition, not the one
    // that was bound.
    EXPECT_EQ(CharModels_GetGlobal()->models[2].definition, &typeDefs[1]);

    // A type without a model slot stores nothing.
    CharModels_GetGlobal()->models[2].definition = nullptr;
    CharDef* cat = Definition("Cat");
    cat->Bind(true);
    EXPECT_EQ(Data(cat)->type, &types[2]);
    Data(cat)->Apply();
    // All eight models are checked, so a write through a missing slot number would be found
    // wherever in the table it landed.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(CharModels_GetGlobal()->models[i].definition, nullptr);
}

TEST_F(CharDefGameDataTest, AnUnmatchedNameLeavesItUnlinkedAndApplyDoesNothing) {
    // "Heroine" begins with "Hero", so a comparison that stopped at the shorter name would link it
    // by mistake.
    CharDef* def = Definition("Heroine");
    Data(def)->type = &types[1];  // a bind starts over
    def->Bind(true);
    EXPECT_EQ(Data(def)->type, nullptr);
    // Apply is called with no type linked and must return without touching the table.
    Data(def)->Apply();
    EXPECT_EQ(CharModels_GetGlobal()->models[2].definition, nullptr);

    CharModelsResetForTests();  // no global table: nothing is linked
    CharDef* hero = Definition("Hero");
    hero->Bind(true);
    EXPECT_EQ(Data(hero)->type, nullptr);
}

}  // namespace
