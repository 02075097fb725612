// The yard's finale through the level load (as in YardHurt_test.cpp): the
// yard's script, started on Bramble in its "Finale" state by the pit, sets
// off a harmless explosion where Bramble stands, makes the small crate on
// the big one ("crate3" of the level's physics) a boundary and puts the
// sting of the music configuration (data/audio/music.cfg, its track written
// by the content tool from yardmusic.txt) on the overlay slot; the state
// then goes on with the walk.
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qosound/qomusicplayer.h"
#include "davade/qosound/qosound.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameTables.h"
#include "game/aiactions/AIActionTable.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/aiactions/DoorLevelActions.h"
#include "game/aiactions/LevelObjectActions.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/flow/tests/yardscript_support.h"
#include "game/levels/BlastRing.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelPhysics.h"
#include "physics/dynamics/entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct YardFinaleTest : levelload_test::LevelLoadTest {
    std::unique_ptr<GameObject[]> chars;
    CharTypeInfo types[1] = {};
    MemoryManager* savedNodePool = nullptr;
    WorldInfo* savedWorld = nullptr;
    std::unique_ptr<SoundInterface> sounds;
    std::vector<uint8_t> musicMemory = std::vector<uint8_t>(64 * 1024);

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRecords();
        WriteDataFiles({"yard.txt", "yardai.txt"});
        if (HasFatalFailure())
            return;
        PrepareLevel("yard", "Yard");
        AIGame_Register();
        AIHost_SetFindCharacter(AIGame_FindCharacter);
        savedNodePool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&pool);
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        // The game's music configuration, read into the sound interface's
        // player; each track gets an engine sample of its own.
        sounds = std::make_unique<SoundInterface>();
        std::ifstream in(std::string(QO_SOURCE_ROOT) + "/data/audio/music.cfg");
        std::stringstream text;
        text << in.rdbuf();
        musicText = text.str();
        QoFPar* r = QoFParOpenHandle("music.cfg",
                                     QoMemFileOpen(musicText.data(), int32_t(musicText.size()), 0));
        ASSERT_NE(r, nullptr);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(musicMemory.data());
        QoMusicPlayer& player = sounds->musicPlayer;
        ASSERT_EQ(player.InitFromReader(r, "", &cursor, cursor + musicMemory.size()), 1);
        QoFParClose(r);
        for (int32_t i = 0; i < player.trackCount; ++i)
            player.tracks[i].sample[0] = player.tracks[i].sample[1] = 10 + i;
        QoSoundSetOff(0);
    }
    void TearDown() override {
        sounds.reset();
        QoMusicPlayerResetForTests();
        WorldInfo_Current = savedWorld;
        CMListBase::SetDefaultNodePool(savedNodePool);
        Blasts_Clear();
        ResetRecords();
        LevelLoadTest::TearDown();
    }
    static void ResetRecords() { yardscript_test::ResetRecords(); }
    static AIScript* Script(AISys* sys, const char* name) {
        return yardscript_test::Script(sys, name);
    }
    std::string musicText;
};

TEST_F(YardFinaleTest, TheFinaleBlastsHarmlesslyAtThePitWallsInTheCrateAndPlaysTheSting) {
    LoadAndLink();
    ASSERT_EQ(world.loaded, 1);
    PholmWorld* physics = WorldInfo_PhysicsWorld(&world);
    ASSERT_NE(physics, nullptr);
    Entity* crate = Entity_FindByName(physics, "crate3");
    ASSERT_NE(crate, nullptr);
    EXPECT_NE(crate->GetGroup(), kLevelObjectBoundaryGroup);
    EXPECT_EQ(Entity_FindByName(physics, "crate9"), nullptr);
    QoMusicPlayer& player = sounds->musicPlayer;
    const int32_t sting = QoMusicFindSlotTrackByName(&player, kQoMusicOverlay, "yard_sting");
    ASSERT_GE(sting, 0) << "the sting is an overlay track of the music configuration";

    // Bramble on the ring's west side, by the pit.
    types[0].fileName = "Bramble";
    CharList_Set(types, 1);
    chars.reset(new GameObject[1]());
    GameObjects = chars.get();
    NumGameObjects = 1;
    GameObject* bramble = &chars[0];
    bramble->charFlags = kCharFlagInUse | kCharFlagActive;
    bramble->playerIndex = -1;
    bramble->type = &types[0];
    bramble->pos = bramble->centre = {2.5f, 0.0f, 4.0f};
    bramble->ai.placementIndex = 255;
    bramble->ai.character = bramble;
    bramble->self = bramble;
    bramble->ai.body = &bramble->ai.bodyRecord;
    bramble->ai.bodyRecord.position = bramble->pos;

    AIScript* script = Script(world.aiSys, "yard");
    ASSERT_NE(script, nullptr);
    AIScriptState* finale = AIScript_FindState("Finale", script);
    ASSERT_NE(finale, nullptr);
    AIScriptInst* instance = &bramble->ai.script;
    AIScriptInst_Start(world.aiSys, &bramble->ai, instance, nullptr, nullptr, nullptr, false,
                       script, finale);
    Blasts_Clear();
    for (int32_t update = 0; update < 3; ++update)
        AIScriptInst_Update(world.aiSys, nullptr, &bramble->ai, instance, 1.0f / 30.0f, 1);

    // One explosion, of the harmless kind, where Bramble stands.
    int32_t blasts = 0;
    for (const BlastRecord& b : Blasts_Ring) {
        if (!(b.flags & kBlastExplosion))
            continue;
        ++blasts;
        EXPECT_EQ(b.flags & ~kBlastExplosion, kDoorLevelExplosionNonLethal);
        EXPECT_FLOAT_EQ(b.position.x, 2.5f);
        EXPECT_FLOAT_EQ(b.position.z, 4.0f);
        EXPECT_FLOAT_EQ(b.radius, kDoorLevelExplosionRadius);
    }
    EXPECT_EQ(blasts, 1);
    EXPECT_EQ(crate->GetGroup(), kLevelObjectBoundaryGroup);
    // The sting is the overlay slot's track and went onto a music slot.
    ASSERT_NE(player.FindTrack(kQoMusicOverlay), nullptr);
    EXPECT_EQ(player.FindTrack(kQoMusicOverlay), &player.tracks[sting]);
    bool onSlot = false;
    for (const QoMusicSlot& slot : player.slots)
        onSlot = onSlot || slot.Current() == &player.tracks[sting];
    EXPECT_TRUE(onSlot);
    const char* now = instance->state && instance->state->name ? instance->state->name : "";
    EXPECT_STRNE(now, "Finale") << "the walk goes on";
}

}  // namespace
