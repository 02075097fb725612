// A character model with anim entries for tests of the game's animation
// code: the character system's pools and classes with "GAMEANIMDATA"
// installed, one definition with a scene, entries of chosen frame counts,
// rates and blend times (each with its game data), and the global model
// table holding the definition as type 0.
#pragma once

#include "davade/anim/tests/animwriter.h"
#include "davade/qomath/qohalf.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/flow/gameflow.h"

#include <memory>
#include <vector>

// The character system's pools and classes with "GAMEANIMDATA" installed,
// and one definition with a scene and a set of entries, as the model of
// type 0 in the global table (MakeGlobalTable). Anim names are looked up
// through idOfName.
class CharAnimFixture : public CharSysPoolsTest<SerialiseTest> {
protected:
    CharAnimFixture(const char* name, int32_t (*idOfName)(const char*))
        : CharSysPoolsTest(name), idOfName(idOfName) {}

    void SetUp() override {
        SerialiseTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x180000));
        CharSys_RegisterClasses(&g_edClassRegistry);
        gameAnimData = GameAnimData_Install(&g_edClassRegistry);
        ASSERT_NE(gameAnimData, nullptr);
        CharSys_InstallSettings({30.0f, 0.2f, 0.2f, kCharAnimIdCount, idOfName, nullptr, 0});
        fixture = std::make_unique<CharModelFixtureDef>(true, std::initializer_list<int>{0, 2});
        set = fixture->AddSet(0);
        model = {0, kCharModelLoaded, 0, &fixture->def};
    }
    void TearDown() override {
        WorldInfo_Current = nullptr;
        for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next())
            e->anim.entry = nullptr;  // the animations are the test's
        fixture.reset();
        CharModelsResetForTests();
        GameAnimDataResetForTests();
        CharSysSettingsResetForTests();
        ResetCharSys();
        SerialiseTest::TearDown();
    }

    // An entry of the set for the anim id: an animation of `frames` frames
    // (none for 0), played at `rate` with the blend times, looping from
    // frame 1 to its last frame.
    CharAnimEntry* AddEntry(int16_t id, uint16_t frames, float rate = 30.0f, float blendIn = 0.25f,
                            float blendOut = 0.5f) {
        auto* e = static_cast<CharAnimEntry*>(
            CharAnimEntryHelper::Instance()->CreateObject(nullptr, 4, 32, set, nullptr));
        EXPECT_NE(e, nullptr);
        e->actionId = id;
        e->frameRate = QoFloatToHalf(rate);
        e->blendIn = QoFloatToHalf(blendIn);
        e->blendOut = QoFloatToHalf(blendOut);
        e->lockFrame = QoFloatToHalf(0.0f);
        if (frames) {
            anims.push_back(std::make_unique<Anim>(frames));
            e->anim.entry = &anims.back()->entry;  // uncounted, as the model
            e->exitFrame = QoFloatToHalf(float(frames));
        }
        return e;
    }
    static GAMEANIMDATA* Data(CharAnimEntry* e) {
        return static_cast<GAMEANIMDATA*>(static_cast<CharAnimAppData*>(e->gameData.object));
    }
    // The global table with the model as type 0 (type 1 has none).
    void MakeGlobalTable() {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tableArena.data());
        global = APICharacterSysInit(&cursor, cursor + tableArena.size(), 2, 8, kCharAnimIdCount,
                                     types, nullptr);
        ASSERT_NE(global, nullptr);
        global->models[0] = model;
        global->slotOfType[0] = 0;
        global->modelCount = 1;
    }

    struct Anim {
        explicit Anim(uint16_t frames) : resource(&entry, Key()) {
            anim_test::AnimWriter w;
            w.frames = frames;
            w.span = frames;
            w.joints = {anim_test::Joint{0, {}}};
            bytes = w.Build();
            entry.kind = kResourceAnim;
            entry.resource = &resource;
            resource.anim = bytes.data();
            resource.state = kResourceLoaded;
        }
        static const ResourceKey& Key() {
            static const ResourceKey key = [] {
                ResourceKey k;
                k.Init("walk.an3", nullptr, kResourceAnim, nullptr, 0);
                return k;
            }();
            return key;
        }
        std::vector<uint8_t> bytes;
        ResourceEntry entry;
        AnimResource resource;
    };

    int32_t (*idOfName)(const char*);
    EdClassInfo* gameAnimData = nullptr;
    std::vector<std::unique_ptr<Anim>> anims;
    std::unique_ptr<CharModelFixtureDef> fixture;
    CharAnimSet* set = nullptr;
    CharModel model = {};
    std::vector<unsigned char> tableArena = std::vector<unsigned char>(0x1000);
    CharTypeInfo types[2] = {};
    CharModelTable* global = nullptr;
};
