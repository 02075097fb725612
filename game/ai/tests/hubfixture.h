// A small hub level built in code for the hub script tests: eight
// characters of six types, an AI system with named trigger areas and
// locators, the current world, the two players and the game's tables
// registered. Rows are called by name through the game's tables.
#pragma once

#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameTables.h"
#include "game/ai/BusStops.h"
#include "game/ai/WanderSplines.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/ProximitySeams.h"
#include "game/hud/tests/levelsplines_support.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/CharLists.h"
#include "game/vehicles/VehicleHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace hubtest {

// Builds one small level out of the fixture's own arrays and points the game's globals at it, so
// script rows run against real tables without a level file. Reset comes first, registration next,
// then the types, characters, areas and locators are wired together. Tests place characters with
// Char or Player, then call rows by name through Cond and Act.
constexpr int32_t kHubChars = 8;
constexpr int32_t kTypes = 6;
constexpr int32_t kAreas = 20;
constexpr int32_t kLocators = 20;
constexpr const char* kTypeNames[kTypes] = {"Hero", "Pilot", "Walker", "Cart", "Crate", "Bird"};
// Same order as kTypeNames, since both index types: kCart is 3, and types[3] is named "Cart".
enum : int32_t { kHero, kPilot, kWalker, kCart, kCrate, kBird };

// A script line's words, kept alive for the call.
struct Words {
    explicit Words(std::initializer_list<const char*> list) {
        for (const char* w : list)
            text.emplace_back(w);
        // Pointers are taken only once text is complete, because growing the vector can move the
        // strings and leave earlier pointers dangling.
        for (std::string& s : text)
            ptrs.push_back(s.data());
    }
    // A copied ptrs would still point into the source's strings.
    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;
    char** data() const { return ptrs.empty() ? nullptr : const_cast<char**>(ptrs.data()); }
    int32_t count() const { return int32_t(ptrs.size()); }
    std::vector<std::string> text;
    std::vector<char*> ptrs;
};

class HubFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Must precede AIGame_Register, or the reset would wipe the tables just registered.
        Reset();
        AIGame_Register();
        for (int32_t i = 0; i < kTypes; ++i) {
            types[i].fileName = kTypeNames[i];
            types[i].typeId = int16_t(i);
            types[i].gameData = &data[i];
        }
        types[kCart].kindFlags = 0x2000;  // "vehicle"
        CharList_Set(types, kTypes);
        chars.reset(new GameObject[kHubChars]());
        GameObjects = chars.get();
        NumGameObjects = kHubChars;
        for (int32_t i = 0; i < kHubChars; ++i) {
            GameObject& c = chars[size_t(i)];
            c.ai.character = &c;
            c.ai.placementIndex = 255;
            c.index = i;
        }
        for (int32_t i = 0; i < kAreas; ++i) {
            AIRecordName_Set(areas[i].fixedName, ("Area" + std::to_string(i)).c_str());
            areas[i].sys = &sys;
        }
        for (int32_t i = 0; i < kLocators; ++i) {
            AIRecordName_Set(locators[i].fixedName, ("Loc" + std::to_string(i)).c_str());
            // The x coordinate tells locators apart: Loc4 lies at (4, 0, 10).
            locators[i].position = {float(i), 0.0f, 10.0f};
        }
        sys.areas = areas;
        sys.areaCount = kAreas;
        sys.locators = locators;
        sys.locatorCount = kLocators;
        world.levelIndex = 3;
        world.aiSys = &sys;
        WorldInfo_Current = &world;
        // The frame time is a global shared with other tests, so TearDown puts the old value back.
        savedFrameTime = GameFrameTime;
        GameFrameTime = 0.1f;
    }
    void TearDown() override {
        GameFrameTime = savedFrameTime;
        // Runs while chars still owns the array; the global pointer to it is cleared before the
        // fixture's members are destroyed.
        Reset();
        GameObjects = nullptr;
        NumGameObjects = 0;
    }
    static void Reset() {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        AIGameTablesResetForTests();
        AIActionTableResetForTests();
        AIGameHooksResetForTests();
        CharListsResetForTests();
        GameObjectsResetForTests();
        Players_ClearSlots();
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
        BusStopsResetForTests();
        WanderSplinesResetForTests();
        LevelSplinesResetForTests();
        TakeOverSeamsResetForTests();
        VehicleHelpersResetForTests();
        ProximitySeamsResetForTests();
        WorldInfo_Current = nullptr;
    }

    // A present character of the type at (x, 0, z).
    GameObject* Char(int32_t i, int32_t type, float x = 0.0f, float z = 0.0f) {
        GameObject* c = &chars[size_t(i)];
        // Assigns rather than adds flags, so calling Char again on a player's character drops its
        // player-controlled flag. Fields not set here, such as the heading and the script state,
        // keep their values.
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->type = &types[type];
        c->typeIndex = int16_t(type);
        c->pos = {x, 0.0f, z};
        c->centre = {x, 0.5f, z};
        c->radius = 0.3f;
        return c;
    }
    GameObject* Player(int32_t slot, int32_t i, int32_t type, float x = 0.0f, float z = 0.0f) {
        GameObject* c = Char(i, type, x, z);
        // Has to follow Char, which overwrites charFlags.
        c->charFlags |= kCharFlagPlayerControlled;
        CurrentPlayerChar[slot] = c;
        return c;
    }
    // The character stands in trigger area i.
    static void InArea(GameObject* c, int32_t area) {
        // Bits accumulate, so a character can stand in several areas at once; area 3 adds the
        // value 8.
        c->ai.triggerAreaMask |= uint64_t{1} << area;
    }

    // Runs a condition in the two steps its row offers: parse turns the text into an argument,
    // then test evaluates it. A null owner uses the fixture's spare instance and passes no
    // creature. An unknown name fails the test and returns -1, as EXPECT_NE alone would carry on
    // into a null row.
    float Cond(const char* name, GameObject* own, const char* text = nullptr) {
        const AIScriptConditionDef* row = AIScript_FindCondition(name);
        EXPECT_NE(row, nullptr) << name;
        if (!row || !row->test)
            return -1.0f;
        // A row without a parser gets a value-initialised argument; the raw text is passed to test
        // either way.
        const AIScriptArg arg = row->parse ? row->parse(&sys, text, nullptr) : AIScriptArg{};
        AIScriptInst* inst = own ? &own->ai.script : &instance;
        return row->test(&sys, inst, own ? &own->ai : nullptr, text, arg);
    }
    // The words must outlive every call of the step (actions keep them).
    int32_t Act(const char* name, GameObject* own, const Words& words, int32_t first = 1,
                float dt = 0.1f) {
        const AIScriptActionDef* row = AIScript_FindAction(name);
        EXPECT_NE(row, nullptr) << name;
        if (!row)
            return -1;
        // A first call starts the step with zeroed work memory, so nothing left by an earlier step
        // is read as its state. Later calls pass first = 0 and keep what the step stored there.
        // The spare instance used for a null owner is not cleared.
        if (first && own)
            std::memset(own->ai.script.work, 0, sizeof own->ai.script.work);
        AIScriptInst* inst = own ? &own->ai.script : &instance;
        return row->fn(&sys, inst, own ? &own->ai : nullptr, words.data(), words.count(), first,
                       dt);
    }

    AISys sys{};
    AIAREA areas[kAreas] = {};
    AILOCATOR locators[kLocators] = {};
    AIScriptInst instance{};
    WorldInfo world{};
    CharTypeInfo types[kTypes] = {};
    CharTypeData data[kTypes] = {};
    // Owns the characters that GameObjects and CurrentPlayerChar point to, so those globals are
    // valid only while the fixture lives.
    std::unique_ptr<GameObject[]> chars;
    float savedFrameTime = 0.0f;
};

}  // namespace hubtest
