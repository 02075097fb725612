// A hub scene built in code for the purchases: up to 16 characters of four
// types (0 and 1 people, 2 the parachute crate, 3 a vehicle), the two
// players with pads, a price list (type 1 costs 1000, type 3 500, the
// others are not for sale), types 1 and 3 locked in the collection (the
// others owned), and the
// character states and the frame time set. Every record the purchases touch
// is reset on both ends.
#pragma once

#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/ai/PurchaseSys.h"
#include "game/characters/CharContacts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/PurchaseCharSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/hud/RewardGridSeams.h"
#include "game/levels/CharLists.h"
#include "game/progress/CollectionSeams.h"

#include <gtest/gtest.h>

#include <memory>

struct PurchaseTest : ::testing::Test {
    static constexpr int32_t kChars = 16;
    static constexpr float kDt = 1.0f / 30.0f;
    static constexpr int32_t kPerson = 1;
    static constexpr int32_t kCrate = 2;
    static constexpr int32_t kVehicle = 3;

    // Types 1 and 3 are priced; all four have entries, 0 and 2 owned.
    CollectionEntry entries[4] = {
        {0, 0, 255, -1, 0, 0, "", 0.0f, 0.0f},  // no price: -1
        {kPerson, 0, 255, 1000, kCollectSold, 0, "", 0.0f, 0.0f},
        {kCrate, 0, 255, 0, 0, 0, "", 0.0f, 0.0f},
        {kVehicle, 0, 255, 500, kCollectSold, 0, "", 0.0f, 0.0f},
    };
    // Unlocks reported through the collection's callback (the last one).
    static inline int32_t lastUnlocked = -1;
    static void Unlocked(int32_t type) { lastUnlocked = type; }

    void SetUp() override {
        ResetAll();
        save = std::make_unique<SaveGameData>();
        g_saveGameData = save.get();
        chars = std::make_unique<GameObject[]>(kChars);
        GameObjects = chars.get();
        NumGameObjects = kChars;
        for (int32_t i = 0; i < 4; ++i) {
            types[i].typeId = int16_t(i);
            types[i].gameData = &data[i];
            data[i].group = 0xFF;
        }
        types[kVehicle].kindFlags = kCharTypeKindVehicle;
        CharList_Set(types, 4);
        CharTypeId_CrateParachute = kCrate;
        CharContextIds_SetAll();
        Collection_SetEntriesForTests(entries, 4);
        Collection_SetUnlockCallback(Unlocked);
        Collection_UnlockBytes()[0] = 0xFF;
        Collection_UnlockBytes()[kCrate] = 0xFF;
        GameFrameTime = kDt;
    }
    void TearDown() override {
        ResetAll();
        GameObjects = nullptr;
        NumGameObjects = 0;
        g_saveGameData = nullptr;
    }
    static void ResetAll() {
        QoSeamsResetForTests();
        PurchaseSysResetForTests();
        CollectionResetForTests();
        lastUnlocked = -1;
        RewardGridSeamsResetForTests();
        PurchaseCharSeamsResetForTests();
        PlayerSlotsResetForTests();
        CharListsResetForTests();
        CharTypeAssignResetForTests();
        CharContextIdsResetForTests();
        ApiTextResetForTests();
        SaveGame_SetCoins(0);
        GameFrameTime = 0.0f;
    }

    // A character of the type standing at (x, 0, z), present and on screen.
    GameObject* Char(int32_t index, int32_t type, float x, float z, const char* aiName = nullptr) {
        GameObject* c = &chars[index];
        *c = GameObject{};
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->typeIndex = int16_t(type);
        c->index = index;
        c->pos = c->centre = {x, 0.0f, z};
        c->radius = 0.5f;
        c->height = 1.0f;
        c->scale = 1.0f;
        c->onScreen = 1;
        c->ctx.contextId = int16_t(kCharContextNone);
        c->ai.character = c;
        c->ai.name = aiName;
        return c;
    }
    // A character for sale (or a crate) in the given purchase state.
    GameObject* ForSale(int32_t index, int32_t type, float x, float z, int32_t state,
                        const char* aiName = nullptr) {
        GameObject* c = Char(index, type, x, z, aiName);
        Char_SetPurchaseState(c, state);
        return c;
    }
    // Player `slot` (0 or 1), player-controlled, with its pad.
    GameObject* Player(int32_t index, int32_t slot, float x, float z) {
        GameObject* c = Char(index, 0, x, z);
        c->charFlags |= kCharFlagPlayerControlled;
        c->playerIndex = int8_t(slot);
        c->input = &pads[slot];
        PlayerCharacters[slot] = c;
        CurrentPlayerChar[slot] = c;
        return c;
    }
    void Frame() {
        PurchaseSys_Update(&world);
        for (PadInput& p : pads)
            p.pressed = 0;
    }
    void Press(int32_t slot, uint32_t bits) { pads[slot].pressed = bits; }
    // The prompt entry of the character with exactly these flags; null none.
    const PurchasePrompt* Prompt(const GameObject* c, uint32_t flags) const {
        for (const PurchasePrompt& p : PurchaseSys_Current->prompts)
            if (p.character == c && p.flags == flags)
                return &p;
        return nullptr;
    }

    WorldInfo world{};
    std::unique_ptr<GameObject[]> chars;
    std::unique_ptr<SaveGameData> save;  // the coin total's buffer
    CharTypeInfo types[4] = {};
    CharTypeData data[4] = {};
    PadInput pads[2] = {};
};
