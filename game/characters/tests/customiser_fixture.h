// The world the customiser's tests run in: the framework and character-system
// pools, TypeCount character types standing in for the loaded ones and the
// level's list, a model table in the current world with a model per type made
// on demand, and a collection entry per type, the types in
// g_customiserLocked locked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>

#include "davade/qocore/qostrhash.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Customiser.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/levels/CharLists.h"
#include "game/progress/CollectionSeams.h"

// The types the collection holds locked: every type of the list has an
// entry (the fixture's), and setting the locked types writes the unlock
// bytes of the save buffer (the fixture's own when none is set) with every
// other type owned. Apply writes them again after a test installs a buffer.
struct CustomiserLockedTypes {
    std::set<int32_t> types;
    std::unique_ptr<SaveGameData> own;

    void Apply() {
        if (!g_saveGameData && types.empty())
            return;
        if (!g_saveGameData) {
            if (!own)
                own = std::make_unique<SaveGameData>();
            g_saveGameData = own.get();
        }
        uint8_t* bytes = Collection_UnlockBytes();
        for (int32_t t = 0; t < CharList_Count() && t < kSaveTextSize; ++t)
            bytes[t] = types.count(t) ? 0 : 0xFF;
    }
    CustomiserLockedTypes& operator=(std::initializer_list<int32_t> locked) {
        types = locked;
        Apply();
        return *this;
    }
    void insert(int32_t t) {
        types.insert(t);
        Apply();
    }
    void clear() {
        types.clear();
        Apply();
    }
};
inline CustomiserLockedTypes g_customiserLocked;

template <int32_t TypeCount>
class CustomiserFixture : public CharSysPoolsTest<::testing::Test> {
protected:
    CustomiserFixture(const char* charSysName, const char* frameworkName)
        : CharSysPoolsTest(charSysName, frameworkName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x80000, 16));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x100000));
        savedTypes = PermCharTypes;
        savedTypeCount = PermCharTypeCount;
        savedWorld = WorldInfo_Current;
        for (int32_t t = 0; t < TypeCount; ++t) {
            types[t].gameData = &data[t];
            for (CharDefaultItem& item : data[t].defaultItems)
                item = {-1, 0};
            slotOfType[t] = -1;
        }
        PermCharTypes = types;
        PermCharTypeCount = TypeCount;
        savedListCount = CharList_Count();
        savedList = savedListCount ? CharList_Get(0) : nullptr;
        CharList_Set(types, TypeCount);
        table.typeCount = TypeCount;
        table.modelCapacity = TypeCount;
        table.models = models;
        table.slotOfType = slotOfType;
        table.types = types;
        world.charModels = &table;
        WorldInfo_Current = &world;
        for (int16_t t = 0; t < TypeCount; ++t)
            entries[t] = CollectionEntry{t, 0, 255, 0, 0, 0, "", 0.0f, 0.0f};
        Collection_SetEntriesForTests(entries, TypeCount);
        g_customiserLocked.types.clear();
    }
    // Called last from the derived tear-down, once its own state is gone.
    void TearDown() override {
        for (CharDef*& def : defs) {
            delete def;
            def = nullptr;
        }
        CustomiserResetForTests();
        CollectionResetForTests();
        g_customiserLocked.types.clear();
        WareKitResetForTests();
        g_saveGameData = nullptr;
        PermCharTypes = savedTypes;
        PermCharTypeCount = savedTypeCount;
        CharList_Set(savedList, savedListCount);
        WorldInfo_Current = savedWorld;
        ResetCharSysAndFramework();
    }

    // Type t gets a model of its own (custom number n when not 0).
    CharDef* Model(int32_t t, int32_t customNumber = 0) {
        if (!defs[t]) {
            defs[t] = new CharDef();
            models[table.modelCount] = {int16_t(t), kCharModelLoaded, 0, defs[t]};
            slotOfType[t] = int16_t(table.modelCount++);
        }
        data[t].customisable = uint8_t(customNumber);
        return defs[t];
    }
    // An accessory of a kind on a model, with its file and layer.
    static CharAttachment* Accessory(CharDef* def, const char* kind, const char* file,
                                     int32_t layer = -1) {
        auto* a = new CharAttachment();
        a->owner = def;
        a->name = CharSysStrDup(kind);
        a->nameHash = uint32_t(QoStrHash(kind));
        a->layer = layer;
        a->Retarget(file, nullptr);
        def->attachments.AddTail(a);
        return a;
    }

    CharTypeInfo types[TypeCount] = {};
    CharTypeData data[TypeCount] = {};
    CharDef* defs[TypeCount] = {};
    CharModel models[TypeCount] = {};
    int16_t slotOfType[TypeCount];
    CharModelTable table = {};
    WorldInfo world{};
    CharTypeInfo* savedTypes = nullptr;
    int32_t savedTypeCount = 0;
    CollectionEntry entries[TypeCount] = {};
    CharTypeInfo* savedList = nullptr;
    int32_t savedListCount = 0;
    WorldInfo* savedWorld = nullptr;
};
