// The customiser editor driven directly: a custom character in the player
// table with its model, the part pools over a few types' models, the saved
// game's records and the player's pad.
#include "game/characters/CustomiserEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "davade/pc/qopad.h"
#include "davade/qocore/qostaticinit.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharModelParts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/customiser_fixture.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmos/tests/ware_spawn_fixture.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/hud/HudPromptSeams.h"
#include "game/interactions/Tagging.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr int32_t kEditorTestTypes = 6;
constexpr int32_t kEditorType = 2;  // the custom character's type (custom number 3)

class CustomiserEditorTest : public CustomiserFixture<kEditorTestTypes> {
protected:
    CustomiserEditorTest() : CustomiserFixture("editor tests", "editor tests: framework") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CustomiserFixture::SetUp());
        savedPads = Game_Pads;
        save = std::make_unique<SaveGameData>();
        std::memset(save->bytes, 0, sizeof save->bytes);
        g_saveGameData = save.get();
        g_customiserLocked.Apply();
        static const char* const kItems[] = {"Whip_Coiled", "Spanner", "Spade", "Banana"};
        WareKitResetForTests();
        itemTypes = GizItemTypes_AttachNamesForTests(kItems, 4);
        Customiser_BuildStaticPools();

        // The parts on offer: type 0 and 1 are plain types, type 2 the custom
        // character; type 1 is locked unless a test unlocks it.
        CharModel_SetMaterial(Model(0), 4, "chars/a/head");
        CharModel_SetMaterial(Model(1), 4, "chars/b/head");
        CharModel_SetMaterial(Model(0), 2, "chars/a/arms");
        CharModel_SetMaterial(Model(0), 1, "chars/a/body");
        CharModel_SetMaterial(Model(0), 7, "chars/a/back");
        Accessory(Model(0), "Hat", "chars/a/cap");
        Accessory(Model(1), "Hat", "chars/b/helmet");
        Accessory(Model(0), "Face", "chars/a/grin");

        model = Model(kEditorType, 3);
        hat = Accessory(model, "Hat", "chars/wren/hat", 4);
        hair = Accessory(model, "Hair", "chars/wren/hair", 5);
        face = Accessory(model, "Face", "chars/wren/face");
        model->defaultLayers = 1 | 1 << 4;
        CharModel_SetMaterial(model, 4, "chars/wren/head");
        CharModel_SetMaterial(model, 2, "chars/wren/arms");
        CharModel_SetMaterial(model, 1, "chars/wren/body");
        CharModel_SetMaterial(model, 7, "chars/wren/back");
        Customiser_MaterialsPool()->Build();
        Customiser_AccessoriesPool()->Build();

        character.typeIndex = kEditorType;
        character.type = &types[kEditorType];
        charModel = models[slotOfType[kEditorType]];
        character.model = &charModel;
        character.charInst = &inst;
        inst.definition = model;
        character.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        character.height = 1.0f;
        character.pos = {1.0f, 2.0f, 3.0f};
        character.groundY = 1.5f;
        character.ctx.contextId = -1;
        character.idleAnimId = -1;
        character.playerIndex = 0;
        input.pad = 0;
        character.control = &input;
        pads[0] = &pad;
        Game_Pads = pads;
        pad.state.sticks[0] = pad.state.sticks[1] = 128;
        Players_ClearSlots();
        PlayerCharacters[0] = &character;
        g_zuboapiText.texts = texts;
        g_zuboapiText.count = kCustomiserTextCodeHeading + 1;
        for (const char*& t : texts)
            t = "";
        texts[kCustomiserTextDefaultName] = "Custom";
    }
    void TearDown() override {
        Customiser_FreeEditors();
        CustomiserEditorResetForTests();
        Customiser_MaterialsPool()->Free();
        Customiser_AccessoriesPool()->Free();
        QoStaticInitResetForTests();
        g_zuboapiText.texts = nullptr;
        g_zuboapiText.count = kZuboapiTextDefaultCount;
        Players_ClearSlots();
        Game_Pads = savedPads;
        HudPromptSeamsResetForTests();
        TaggingResetForTests();
        CharContextIdsResetForTests();
        CharInteractionsResetForTests();
        ApiTextResetForTests();
        CustomiserFixture::TearDown();
    }

    // The editor of the custom character, started as a level does.
    CustomiserEditor* Start() {
        Customiser_StartEditors(1);
        return Customiser_EditorOf(&character);
    }
    // One frame with the stick bytes and the buttons pressed this frame.
    void Frame(CustomiserEditor* e, float dt, uint8_t x = 128, uint8_t y = 128,
               uint32_t pressed = 0) {
        pad.state.sticks[0] = x;
        pad.state.sticks[1] = y;
        pad.state.pressed = pressed;
        pad.state.buttons = pressed;
        e->Update(dt);
    }
    // Turns the ring to a slot with the pad (down held, then let go).
    void TurnTo(CustomiserEditor* e, int32_t slot) {
        for (int32_t i = 0; i < 400 && e->ring.selected != slot; ++i)
            Frame(e, 0.05f, 128, e->ring.selected < 0 ? 128 : 255);
        ASSERT_EQ(e->ring.selected, slot);
        Frame(e, 0.25f);  // past the repeat window
    }
    CustomCharacterRecord* Record() { return Customiser_Record(3); }

    std::unique_ptr<SaveGameData> save;
    GizItemTypeList* itemTypes = nullptr;
    CharDef* model = nullptr;
    CharAttachment* hat = nullptr;
    CharAttachment* hair = nullptr;
    CharAttachment* face = nullptr;
    CharModel charModel = {};
    CharInst inst;
    GameObject character = {};
    PadInput input = {};
    QoPad pad = {};
    QoPad* pads[kFrameworkPadSlots] = {};
    const char* texts[kCustomiserTextCodeHeading + 1] = {};
    QoPad** savedPads = nullptr;
};

TEST_F(CustomiserEditorTest, BeginHoldsNamesAndCodesTheCharacter) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->character, &character);
    EXPECT_EQ(e->record, Record());
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, kCustomiserHoldFlags);
    EXPECT_EQ(e->mode, kCustomiserModeIdle);
    EXPECT_EQ(e->ring.selected, CustomiserMenu_Slot(kCustomiserSlotRandom, -1));
    EXPECT_STREQ(e->working.name, "Custom C");  // text 16 and "A" + 3 - 1
    EXPECT_EQ(Record()->name[0], 0);            // the record waits for the commit
    // The model's parts in the working copy, the hat shown.
    EXPECT_STREQ(e->working.slots[4], "chars\\wren\\head");
    EXPECT_STREQ(e->working.slots[7], "chars\\wren\\body");
    EXPECT_STREQ(e->working.slots[12], "chars\\wren\\back");
    EXPECT_STREQ(e->working.slots[1], "chars\\wren\\hat");
    EXPECT_EQ(e->working.headStyle, kCustomHeadStyleHat);
    // The custom character's parts come first in every list; no weapon.
    EXPECT_STREQ(e->code, "ZBBBBBBBBB");
    EXPECT_EQ(e->code[0], Customiser_CodeLetter(kCustomiserNoWeapon));

    // Starting again makes no second editor; a type without a custom number
    // gets none.
    GameObject plain = {};
    plain.typeIndex = 0;
    PlayerCharacters[1] = &plain;
    Customiser_StartEditors(0);
    int32_t count = 0;
    Customiser_Editors(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(plain.customiserEditor, nullptr);
    character.heading = 0x1234;

    e->End();
    EXPECT_EQ(character.customiserEditor, nullptr);
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, 0u);
    EXPECT_EQ(character.heading, 0x1234);  // the yaw stays
    // An ended editor leaves the character alone.
    const QoVec before = character.pos;
    Frame(e, 0.5f);
    EXPECT_EQ(e->mode, kCustomiserModeIdle);
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, 0u);
    EXPECT_FLOAT_EQ(character.pos.x, before.x);
}

TEST_F(CustomiserEditorTest, ARecordNameIsKeptAndTrimmed) {
    std::memcpy(Record()->name, "Zed9xxxxxxxx", kCustomRecordNameChars);  // not terminated
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->working.name, "Zed xxxxxxx");
}

TEST_F(CustomiserEditorTest, SteppingAMaterialWrapsToTheFirstAvailable) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    // Slot 4's list: the custom character's head, type 0's, type 1's (locked).
    g_customiserLocked = {1};
    e->SetMaterial(4, "chars\\a\\head");
    EXPECT_EQ(e->code[4], 'C');
    e->StepMaterial(4, 1);  // type 1's is locked: past the last to the first
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\wren\\head");
    EXPECT_STREQ(e->working.slots[4], "chars\\wren\\head");
    EXPECT_EQ(e->code[4], 'B');
    e->StepMaterial(4, -1);  // backwards from the first: the last available
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\a\\head");
    g_customiserLocked.clear();
    e->StepMaterial(4, 1);
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\b\\head");
    EXPECT_EQ(e->code[4], 'D');

    // Slot 1 carries its slot 7 into the random slot's string.
    e->SetMaterial(1, "chars\\a\\body");
    EXPECT_STREQ(CharModel_GetMaterial(model, 7), "chars\\a\\back");
    EXPECT_STREQ(e->working.slots[7], "chars\\a\\body");
    EXPECT_STREQ(e->working.slots[12], "chars\\a\\back");
}

TEST_F(CustomiserEditorTest, AccessoriesSwitchTheHeadStyle) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    e->SetAccessory(kCustomiserAccessoryHair, "chars\\x\\mop");
    EXPECT_EQ(e->working.headStyle, kCustomHeadStyleHair);
    EXPECT_STREQ(hair->resourceFile, "chars\\x\\mop");
    EXPECT_STREQ(hair->objectName, "mop");
    EXPECT_EQ(inst.layerMask, uint32_t(1 | 1 << 5));
    EXPECT_STREQ(e->working.slots[2], "chars\\x\\mop");
    e->SetAccessory(kCustomiserAccessoryFace, "chars\\a\\grin");
    EXPECT_EQ(face->objectName, nullptr);
    EXPECT_EQ(e->working.headStyle, kCustomHeadStyleHair);
    e->StepAccessory(kCustomiserAccessoryHat, 1);
    EXPECT_EQ(e->working.headStyle, kCustomHeadStyleHat);
    EXPECT_STREQ(hat->resourceFile, "chars\\a\\cap");
}

TEST_F(CustomiserEditorTest, WeaponsStepOverTheAvailableOnes) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    // Banana (4) is carried only by type 1, which is locked.
    data[1].defaultItems[0] = {3, 0};
    g_customiserLocked = {1};
    struct Case {
        int32_t start, step;
        int32_t held;  // afterwards
    } cases[] = {
        {0, 1, 0},                                       // from none (20) on: wraps to the first
        {0, 1, 1},   {0, -1, 0},  {3, 0, 3}, {0, 1, 5},  // Banana skipped
        {0, -1, 3},  {4, 0, 20},                         // Banana by index: none
        {99, 0, 20},                                     // clamped
        {-5, 0, 0},  {0, -1, 20},
    };
    for (const Case& c : cases) {
        e->SetWeapon(c.start, c.step);
        EXPECT_EQ(e->HeldWeapon(), c.held) << c.start << " " << c.step;
        EXPECT_STREQ(e->working.slots[0], kCustomiserWeaponNames[c.held]);
        EXPECT_EQ(e->code[0], Customiser_CodeLetter(c.held));
    }
    // A weapon is dropped before the next is spawned, though the character
    // is a player's; none clears the type's items.
    data[kEditorType].defaultItems[2] = {1, 0};
    WareSpawnWorld spawns(&world, itemTypes);
    ASSERT_GE(character.playerIndex, 0);
    e->SetWeapon(2, 0);
    const CarriedItem* carried = Char_FirstCarried(&character);
    ASSERT_NE(carried, nullptr);
    ASSERT_NE(carried->item, nullptr);
    EXPECT_EQ(carried->item->type, GizItemTypes_FindByName(&world, "Spanner"));
    EXPECT_EQ(carried->next, nullptr);
    e->SetWeapon(20, 0);
    EXPECT_EQ(Char_FirstCarried(&character), nullptr) << "let go, nothing more picked up";
    EXPECT_EQ(data[kEditorType].defaultItems[2].itemType, -1);
}

TEST_F(CustomiserEditorTest, ALongWeaponStepEndsOnAnAvailableWeapon) {
    // Banana (4), SpearBlack (11) and PerfumeBottle (18) are carried only by
    // type 1: a step of 7 from any of them lands on another.
    static const char* const kItems[] = {"Banana", "SpearBlack", "PerfumeBottle"};
    WareKitResetForTests();
    GizItemTypes_AttachNamesForTests(kItems, 3);
    data[1].defaultItems[0] = {0, 0};
    data[1].defaultItems[1] = {1, 0};
    data[1].defaultItems[2] = {2, 0};
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    struct Case {
        int32_t step;
        int32_t held;  // afterwards, from Banana
    } cases[] = {
        {7, 12},   // 11 locked: on to Bottle
        {14, 19},  // 18 locked: on to RapierSword
        {-7, 17},  // 18 locked: back to BottleBlackSleep
        {21, 5},   // a whole round: Banana itself is locked, on to Spade
    };
    for (const Case& c : cases) {
        g_customiserLocked.clear();
        e->SetWeapon(4, 0);
        ASSERT_EQ(e->HeldWeapon(), 4);
        g_customiserLocked = {1};
        e->SetWeapon(0, c.step);
        EXPECT_EQ(e->HeldWeapon(), c.held) << c.step;
        EXPECT_TRUE(Customiser_IsWeaponAvailable(e->HeldWeapon())) << c.step;
    }
}

TEST_F(CustomiserEditorTest, CodeOfBsRebuildsEveryFirstPart) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    e->SetMaterial(4, "chars\\b\\head");
    e->SetMaterial(2, "chars\\a\\arms");
    e->SetAccessory(kCustomiserAccessoryFace, "chars\\a\\grin");
    e->SetWeapon(1, 0);
    EXPECT_STREQ(e->code, "CBBCDCBBBB");

    std::memcpy(e->code, "BBBBBBBBBB", kCustomiserCodeLength);
    e->ApplyCode(0);
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\wren\\head");
    EXPECT_STREQ(CharModel_GetMaterial(model, 2), "chars\\wren\\arms");
    EXPECT_STREQ(face->resourceFile, "chars\\wren\\face");
    EXPECT_EQ(e->HeldWeapon(), 0);
    EXPECT_STREQ(e->code, "BBBBBBBBBB");

    // Hat and hair exclude each other: only the letter under the cursor.
    std::memcpy(e->code, "BBCBBBBBBB", kCustomiserCodeLength);  // hair: past the last
    e->ApplyCode(0);
    EXPECT_EQ(e->working.headStyle, kCustomHeadStyleHat);
    e->ApplyCode(2);
    EXPECT_EQ(e->working.headStyle, kCustomHeadStyleHair);
    EXPECT_STREQ(e->working.slots[2], "chars\\wren\\hair");  // clamped to the last
    EXPECT_STREQ(e->code, "BBBBBBBBBB");

    // A part of a locked owner leaves its slot; letters outside the
    // alphabet count as the first.
    g_customiserLocked = {1};
    std::memcpy(e->code, "BBBBDBBBBB", kCustomiserCodeLength);
    e->ApplyCode(4);
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\wren\\head");
    std::memcpy(e->code, "BBBBCBBBBB", kCustomiserCodeLength);
    e->ApplyCode(4);
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\a\\head");
    std::memcpy(e->code, "BBBBaBBBB!", kCustomiserCodeLength);
    e->ApplyCode(4);
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\wren\\head");
}

TEST_F(CustomiserEditorTest, BeginReplacesLockedParts) {
    g_customiserLocked = {1};
    CharModel_SetMaterial(model, 4, "chars/b/head");
    hat->Retarget("chars\\b\\helmet", nullptr);
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    // Past type 1's part the lists wrap to the custom character's own.
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\wren\\head");
    EXPECT_STREQ(e->working.slots[4], "chars\\wren\\head");
    EXPECT_STREQ(e->working.slots[1], "chars\\wren\\hat");
    EXPECT_EQ(e->working.headStyle, kCustomHeadStyleHat);  // a replaced hat keeps the style
}

TEST_F(CustomiserEditorTest, RandomiseTakesOnlyAvailablePartsAndOneOfHatAndHair) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    g_customiserLocked = {1};
    data[1].defaultItems[0] = {3, 0};  // Banana: locked
    GameRandom_Reset();
    std::set<std::string> heads;
    std::set<int32_t> styles;
    for (int32_t round = 0; round < 40; ++round) {
        e->Randomise();
        heads.insert(CharModel_GetMaterial(model, 4));
        styles.insert(e->working.headStyle);
        EXPECT_STRNE(CharModel_GetMaterial(model, 4), "chars\\b\\head");
        EXPECT_STRNE(hat->resourceFile, "chars\\b\\helmet");
        EXPECT_NE(e->HeldWeapon(), 4);
        EXPECT_EQ(e->working.headStyle == kCustomHeadStyleHair, (inst.layerMask & (1u << 5)) != 0);
        char code[kCustomiserCodeLength + 1];
        std::memcpy(code, e->code, sizeof code);
        e->BuildCode();
        EXPECT_STREQ(code, e->code);  // the code follows every change
    }
    EXPECT_EQ(heads.size(), 2u);  // the custom character's and type 0's
    EXPECT_EQ(styles.size(), 2u);
}

TEST_F(CustomiserEditorTest, ModesFollowThePad) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    Frame(e, 0.02f);
    EXPECT_EQ(e->mode, kCustomiserModeRing);
    EXPECT_FLOAT_EQ(e->ringCentre.y, 1.5f);  // on the ground below the character

    // Back: walked off, the character free.
    Frame(e, 0.3f);
    EXPECT_EQ(HudPrompts_Record.ids[0], 118);
    EXPECT_EQ(HudPrompts_Record.ids[2], 25);
    Frame(e, 0.02f, 128, 128, kCustomiserPadBack);
    EXPECT_EQ(e->mode, kCustomiserModeWalkedOff);
    EXPECT_EQ(Sfx_PlayRecord.sound, kCustomiserSfxClose);
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, 0u);
    // Walking away and coming back opens the ring again.
    character.pos.x += 0.5f;
    Frame(e, 0.5f);
    EXPECT_EQ(e->mode, kCustomiserModeWalkedOff);
    EXPECT_NE(e->flags & kCustomiserWalkedAway, 0u);
    EXPECT_FLOAT_EQ(character.pos.x, 1.5f);  // past 0.2 s it walks freely
    character.pos.x = e->ringCentre.x + 0.1f;
    Sfx_PlayRecord = {};
    Frame(e, 0.02f);
    EXPECT_EQ(e->mode, kCustomiserModeRing);
    EXPECT_EQ(Sfx_PlayRecord.sound, kCustomiserSfxClose);
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, kCustomiserHoldFlags);
    EXPECT_FLOAT_EQ(character.pos.x, e->ringCentre.x);  // pulled to the centre

    // Rename: accept on the "Rename" item, a letter, back.
    TurnTo(e, CustomiserMenu_Slot(kCustomiserSlotRename, -1));
    Frame(e, 0.02f, 128, 128, kCustomiserPadAccept);
    EXPECT_EQ(e->mode, kCustomiserModeRename);
    EXPECT_EQ(Sfx_PlayRecord.sound, kCustomiserSfxConfirm);
    Frame(e, 0.25f, 0, 128);  // letter + 1 under the cursor
    EXPECT_STREQ(e->working.name, "Dustom C");
    EXPECT_EQ(Sfx_PlayRecord.sound, kCustomiserSfxStep);
    EXPECT_EQ(HudPrompts_Record.ids[0], 29);
    Frame(e, 0.25f, 128, 128, kCustomiserPadBack);
    EXPECT_EQ(e->mode, kCustomiserModeRing);
    EXPECT_EQ(Sfx_PlayRecord.sound, kCustomiserSfxClose);

    // No longer player-controlled: idle, and it turns toward 0x8000.
    character.charFlags &= ~kCharFlagPlayerControlled;
    Frame(e, 1.0f);
    EXPECT_EQ(e->mode, kCustomiserModeIdle);
    character.heading = 0x7000;
    Frame(e, 1.0f);
    EXPECT_EQ(character.heading, 0x7000 + 400);
    EXPECT_FLOAT_EQ(e->fades[kCustomiserFadeRing], 0.0f);

    // Losing control while walked off: idle, and held at the ring again.
    character.charFlags |= kCharFlagPlayerControlled;
    Frame(e, 0.02f);
    Frame(e, 0.3f);
    Frame(e, 0.02f, 128, 128, kCustomiserPadBack);
    ASSERT_EQ(e->mode, kCustomiserModeWalkedOff);
    character.charFlags &= ~kCharFlagPlayerControlled;
    Frame(e, 0.02f);
    EXPECT_EQ(e->mode, kCustomiserModeIdle);
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, kCustomiserHoldFlags);
}

TEST_F(CustomiserEditorTest, TypingACodeAppliesItAndCommitAllSavesIt) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    Frame(e, 0.02f);
    TurnTo(e, CustomiserMenu_Slot(kCustomiserSlotCode, -1));
    Frame(e, 0.02f, 128, 128, kCustomiserPadAccept);
    ASSERT_EQ(e->mode, kCustomiserModeCode);
    // Cursor to letter 4 (slot 4's head), then one letter on.
    for (int32_t i = 0; i < 4; ++i)
        Frame(e, 0.25f, 128, 255);
    EXPECT_EQ(e->codeDial.cursor, 4);
    Frame(e, 0.25f, 0, 128);
    EXPECT_EQ(e->code[4], 'C');
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars\\a\\head");
    // Accept deletes nothing in the code dial.
    Frame(e, 0.25f, 128, 128, kCustomiserPadAccept);
    EXPECT_EQ(e->code[4], 'C');

    EXPECT_STREQ(Record()->slots[4], "");
    Customiser_CommitAll();
    EXPECT_EQ(std::memcmp(Record(), &e->working, sizeof *Record()), 0);
    EXPECT_STREQ(Record()->slots[4], "chars\\a\\head");
    EXPECT_STREQ(Record()->name, "Custom C");
}

TEST_F(CustomiserEditorTest, SwapTagsTheNextIdleEditor) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    Frame(e, 0.02f);
    Frame(e, 0.3f, 128, 128, kCustomiserPadSwap);
    EXPECT_EQ(Sfx_PlayRecord.sound, kCustomiserSfxSwapRefused);
    const int32_t own = Players_SlotOf(&character);
    EXPECT_EQ(e->mode, kCustomiserModeRing);

    // A second custom character, not player-controlled, in slot 5.
    GameObject other = character;
    other.customiserEditor = nullptr;
    other.charFlags &= ~kCharFlagPlayerControlled;
    other.control = nullptr;
    PlayerCharacters[5] = &other;
    Customiser_StartEditors(0);
    ASSERT_NE(Customiser_EditorOf(&other), nullptr);
    CharContextId_BeenTakenOver = CharContext_FindByName("BeenTakenOver");  // control may change
    Frame(e, 0.3f, 128, 128, kCustomiserPadSwap);
    EXPECT_EQ(Sfx_PlayRecord.sound, kCustomiserSfxSwapDone);
    // The player steers the other editor's character, in the slot it left.
    EXPECT_TRUE(other.charFlags & kCharFlagPlayerControlled);
    EXPECT_FALSE(character.charFlags & kCharFlagPlayerControlled);
    EXPECT_EQ(PlayerCharacters[own], &other);
    EXPECT_EQ(PlayerCharacters[5], &character);
    EXPECT_EQ(e->mode, kCustomiserModeIdle);
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, 0u);  // let go
}

TEST_F(CustomiserEditorTest, AStaleEditorLeavesATakenOverCharacterAlone) {
    CustomiserEditor* stale = Start();
    ASSERT_NE(stale, nullptr);
    CustomiserEditor taker;  // another editor takes the character over
    taker.Begin(&character, Record());
    ASSERT_EQ(character.customiserEditor, &taker);

    // Starting again ends the stale editor, which no longer counts among the
    // level's editors and leaves the character held by its new one.
    Customiser_StartEditors(0);
    int32_t count = -1;
    Customiser_Editors(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(character.customiserEditor, &taker);
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, kCustomiserHoldFlags);

    taker.End();
    EXPECT_EQ(character.charFlags & kCustomiserHoldFlags, 0u);
}

TEST_F(CustomiserEditorTest, DrawShowsTheRingLabelsAndTheDial) {
    CustomiserEditor* e = Start();
    ASSERT_NE(e, nullptr);
    Frame(e, 0.02f);
    Frame(e, 0.02f);
    ApiTextResetForTests();
    e->Draw();
    EXPECT_STREQ(ApiText_LastCall.text, "Custom C - ZBBBBBBBBB");
    EXPECT_FLOAT_EQ(ApiText_LastCall.xScale, 0.9f);

    texts[kCustomiserTextNameHeading] = "Name";
    e->SetMode(kCustomiserModeRename);
    Frame(e, 0.02f);
    ApiTextResetForTests();
    e->Draw();
    EXPECT_STREQ(ApiText_FirstCall.text, "C");
    EXPECT_STREQ(ApiText_LastCall.text, "- Name -");
    EXPECT_EQ(ApiText_LastCall.calls, 12);  // 11 positions and the heading
}

}  // namespace
