// A live sound interface with named samples, and every source the level's
// sound list reads put back to "none", for the level sound list's tests.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "game/ai/AISoundSeams.h"
#include "game/bosses/BossSoundSeams.h"
#include "game/characters/CharSoundSeams.h"
#include "game/characters/SfxIdList.h"
#include "game/cutscenes/CutsceneSoundSeams.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/DisplaySoundSeams.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gizmos/GizmoSoundSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelSoundSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/GameplayLookups.h"
#include "game/progress/ProgressSeams.h"
#include "game/progress/ProgressSoundSeams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

// SetUp and TearDown bring up and take down real framework memory for each test, so samples and
// marks do not pass from one test to the next.
class LevelSoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSources();
        // The pool is cut from the arena through its cursor and end, so the arena comes first. A
        // failed ASSERT leaves SetUp at once with si still null, which TearDown can delete.
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        // Sample ids start at 0, so a level without an ambient sound needs -1 here.
        level.ambientSound = -1;
        world.level = &level;
        world.area = &area;
    }
    void TearDown() override {
        // The interface goes while the framework memory still stands; the arena's block is freed
        // only after that memory has been reset.
        delete si;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        ResetSources();
    }
    // Runs before and after each test, so neither answers left from elsewhere nor pointers to a
    // test's locals stay in the seams.
    static void ResetSources() {
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        GizmoSoundSeamsResetForTests();
        CutsceneSoundSeamsResetForTests();
        ProgressSoundSeamsResetForTests();
        GameplayLookupsResetForTests();
        BoltTypesResetForTests();
        LevelSoundSeamsResetForTests();
        CharSoundSeamsResetForTests();
        AISoundSeamsResetForTests();
        DisplaySoundSeamsResetForTests();
        BossSoundSeamsResetForTests();
        Mission_Clear(nullptr);
        Levels_StatusLevel = nullptr;
        Levels_CreditsLevel = nullptr;
        GameVariant = kGameVariantTavi2;
    }

    // Gives the sound interface one sample per name, in the order given
    // (sample ids 0, 1, ...), sample i with sound file i.
    void Samples(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            SoundSample s{};
            s.name = SoundPoolStrDup(name);
            // Read before AddSample raises the count, so the first sample gets 0, the second 1 and
            // so on.
            s.flags = uint32_t(si->sampleCount);
            si->AddSample(&s);
        }
    }
    int32_t N(const char* name) { return si->FindSample(name); }

    // Every game sound g maps to sample 1000 + g.
    static void MapAllGameSounds() {
        for (int32_t g = 0; g < kGameSfxCount; ++g)
            GameSfx_SetEngineId(g, G(g));
    }
    // Moves game sounds clear of the ids Samples gives out from 0 up: game sound 88 is sample
    // 1088.
    static int32_t G(int32_t gameSfx) { return 1000 + gameSfx; }

    FrameworkArena arena{};
    MemoryManager pool{"LevelSoundTestPool"};
    SoundInterface* si = nullptr;
    LevelData level{};
    AreaData area{};
    WorldInfo world{};
};
