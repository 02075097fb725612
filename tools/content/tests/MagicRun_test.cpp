// A stack of two magic objects from the content tool to the game: the tool
// writes a gizmo file with both (only variant 1 has the kind) and a level
// whose text carries a magic sound block; the game loads the file through
// its gizmo file reader under that variant's kinds, reads the block, and a
// character pushes each object home with the object's own push, frame by
// frame: the stack completes in order and the top pays its coins once.
#include "tools/content/Content.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/GamePowers.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/magic/MagicUse.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/levels/PropGroups.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Content text is parsed, built and written to a temporary folder, and the game's file layer is
// pointed at that folder, so the gizmo loader reads just what the builder wrote. The scene, its
// animated objects and a sound sample are set up by hand before the load and the sound block look
// them up by name. The low object is then pushed through the character's Magic state and the top
// one by setting its user directly, both stepped by the same frame lambda. Results are read from
// the animation states, the stack's counts, the gizmo outputs and the coin record. Many of these
// systems are global, so the test ends by resetting them.
constexpr float kMagicRunDt = 1.0f / 30.0f;
constexpr int32_t kMagicRunFrames = 10;

// Both objects share stack 2, which is the index read from the manager's stacks below, and only
// the top one carries coins. The names have to agree across the parts: magic_low and magic_top
// with the scene's specials, magic_thud with the sample added to the sound system.
const char* const kMagicRunText =
    "begin texture magic_floor\n"
    "  pattern checker\n"
    "  size 8 8\n"
    "end\n"
    "begin level magic\n"
    "  folder magic\n"
    "  file Magic\n"
    "  player Wren\n"
    "  floor 4 4 magic_floor\n"
    "  section magicsfx magicsfx_start\n"
    "  section magicsfx magicname magic_top\n"
    "  section magicsfx completesfx magic_thud\n"
    "  section magicsfx magicsfx_end\n"
    "end\n"
    "begin gizmos levels/magic/Magic.giz\n"
    "  Magic magic_low 0 0 0 0\n"
    "  object magic_low 1 10\n"
    "  stack 2\n"
    "  order 1\n"
    "  Magic magic_top 0 1 0 0\n"
    "  object magic_top 1 10\n"
    "  stack 2\n"
    "  order 2\n"
    "  coins 40\n"
    "end\n";

TEST(ContentMagicRun, PushingBothObjectsHomeCompletesTheStackAndPaysOnce) {
    // The variant is set before the gizmo types are registered, because the registered kinds
    // depend on it and the lookup of "Magic" must succeed.
    GameVariant = kGameVariantFenn;
    std::vector<content::Block> blocks;
    content::Error error;
    content::Files files;
    ASSERT_TRUE(content::ParseText("magic.txt", kMagicRunText, &blocks, &error)) << error.Text();
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    std::string root = (fs::temp_directory_path() / "qo-magic-run-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so root holds the real folder name only from
    // here on.
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());

    FrameworkArena memory{};
    ASSERT_TRUE(FrameworkArenaTake(&memory, 0x400000));
    MemoryManager pool("magic run");
    ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &memory.cursor, &memory.end, 0x300000, 0, nullptr));
    Game_Pool = &pool;
    std::unique_ptr<uint8_t[]> arena(new uint8_t[0x100000]());
    // The start is rounded up to a multiple of 16: an address ending in 0x08 gives 0x17 after
    // adding 15, and the mask leaves 0x10. The end is counted from the unrounded pointer, so it
    // stays at the end of the allocation.
    uintptr_t a = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
    uintptr_t aEnd = reinterpret_cast<uintptr_t>(arena.get()) + 0x100000;
    RegisterGizmoTypes_GAME(&a, &aEnd);
    ASSERT_GE(GizmoTypes_FindByName("Magic"), 0);
    auto* sound = new SoundInterface;
    ASSERT_TRUE(sound->Init());
    SoundSample thud{};
    thud.name = SoundPoolStrDup("magic_thud");
    // The sample has to be known before the sound block is read, since that block names it and the
    // gizmo keeps its index.
    sound->AddSample(&thud);

    // The level: its scene names the two objects.
    std::vector<QoSceneSpecialEntry> entries = {{nullptr, "magic_low", nullptr},
                                                {nullptr, "magic_top", nullptr}};
    QoScene scene = {};
    // The scene points into the vector's storage, so entries must not grow or go away while the
    // scene is in use.
    scene.specials = entries.data();
    scene.specialCount = int32_t(entries.size());
    ZuboSpecialList specials;
    GameAnimSys sets(&specials);
    WorldInfo world{};
    world.levelScene = &scene;
    world.specialList = &specials;
    world.gameAnimSys = &sets;
    // Its objects play a clip of ten frames.
    std::deque<std::vector<uint8_t>> clips;
    for (const auto& e : entries) {
        ZuboSpecial* s = Gizmos_MakeSpecialObject(&specials, &scene, e.name, nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        // The deque owns the clip bytes for the rest of the test, and its push_back leaves earlier
        // elements where they are, so the pointers handed to SetOwnAnimation stay valid.
        clips.push_back(PropClip_Make(kMagicRunFrames));
        const QoSceneTrack record = PropClip_Record();
        s->SetOwnAnimation(&record, clips.back().data());
    }
    GizmoSet* set = CreateGizmoSys(&world, &a, &aEnd);
    ASSERT_NE(set, nullptr);
    // The set hangs from the world before anything is looked up, as the manager and name lookups
    // below are given the world alone.
    world.gizmos = set;
    // The path has backslashes and no extension, while the file on disk is levels/magic/Magic.giz,
    // so the load also covers the turning of one into the other.
    LoadGizmoSys(set, &world, "levels\\magic\\Magic");
    EXPECT_EQ(GizLoad_LastResult(), kGizLoadOk);
    GizmoMagicManager* manager = GizmoMagic_GetManager(&world);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->gizmos.GetCount(), 2);
    GizmoMagic* low = GizmoMagic_FindByName(&world, "magic_low");
    GizmoMagic* top = GizmoMagic_FindByName(&world, "magic_top");
    ASSERT_TRUE(low && top);
    EXPECT_EQ(top->coinValue, 40);
    EXPECT_EQ(top->orderMask, 2);
    ASSERT_EQ(low->animSet->objectCount, 1);
    ASSERT_EQ(top->animSet->objectCount, 1);

    // The level text's block gives the top its complete sample.
    std::string text;
    {
        std::FILE* f = std::fopen((root + "/levels/magic/Magic.txt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char chunk[512];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            text.append(chunk, n);
        std::fclose(f);
    }
    ASSERT_NE(text.find("magicsfx_start"), std::string::npos) << text;
    // The text is passed as a bare pointer, so its length has to be in the world before the
    // section is read.
    world.levelTextLength = int32_t(text.size());
    EXPECT_EQ(MagicSfx_ReadSection(&world, text.c_str()), 1);
    EXPECT_EQ(top->completeSample, sound->FindSample("magic_thud"));
    // The block names only magic_top, so the low object keeps -1, the value for no sample.
    EXPECT_EQ(low->completeSample, -1);

    // The level start resets the objects and counts the stack's members.
    manager->RestoreProgress(&world, nullptr);
    ASSERT_EQ(manager->stacks[2].memberCount, 2);

    WorldInfo* savedWorld = WorldInfo_Current;
    // The world is a local object, so the former pointer is kept and put back before the test
    // returns.
    WorldInfo_Current = &world;
    GameFrameTime = kMagicRunDt;
    CoinSpawnResetForTests();
    GameObject wren{};
    // The user is set before the gizmo update that acts on it; then the specials advance their
    // animation, and last the animation system brings its sets up to date, so a progressState read
    // after the call belongs to this frame. Null runs a frame in which nobody pushes.
    const auto frame = [&](GizmoMagic* pushed) {
        if (pushed)
            pushed->user = &wren;
        Gizmos_PostUpdate(set, &world, kMagicRunDt);
        for (ZuboSpecial* s = specials.Head(); s; s = s->Next())
            s->UpdateAnim(kMagicRunDt);
        GameAnimSys_Update(&sets);
    };
    // Wren stands before the stack with a wand (capability 1): the first
    // frame offers her the nearest object, the press puts her in the Magic
    // state, and holding the button pushes it until it is home.
    CharContextIds_SetAll();
    // 0x2 is 1 << 1, so power 1 is the only one on, whichever character is asked about.
    Char_PowerBitsHook = [](const GameObject*) { return 0x2u; };  // power 1: magic
    CharTypeInfo wrenType{};
    CharTypeData wrenData{};
    wrenType.kindFlags = 0x8;  // "magic"
    wrenType.gameData = &wrenData;
    wren.type = &wrenType;
    wren.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
    wren.playerIndex = 0;
    wren.onGround = 1;
    wren.groundBody = -1;
    wren.ctx.contextId = kCharContextNone;
    wren.interactionKind = kGlowNone;
    wren.interactFrameKind = kGlowNone;
    // She stands 2 units from the low object's centre. The top one is placed 1 unit higher, which
    // makes it about 2.24 away, so the low one is the nearest.
    wren.pos = {low->centre.x, low->centre.y, low->centre.z - 2.0f};
    GizItemType wand{};
    wand.flags = 0x1;
    wand.holdLocator.locator = 0;
    wand.holdLocator.scale = 1.0f;
    for (int16_t& x : wand.sounds)
        x = -1;
    for (int16_t& x : wand.actions)
        x = -1;
    GizItem wandItem{};
    wandItem.type = &wand;
    ASSERT_NE(Char_PickUpItem(&wren, &wandItem, 0, 0, 1, 0.0f, 1), nullptr);
    // The press is given for one frame only, while the last argument of MagicState_Update stays 1
    // as the held button. The frame gets null because here the push has to come from the Magic
    // state and not from the test.
    const auto useFrame = [&](uint32_t pressed) {
        MagicState_Update(&wren, pressed, 1);
        Character_EndInteractFrame(&wren);
        frame(nullptr);
    };
    useFrame(0);
    EXPECT_EQ(wren.interaction, low) << "the nearest object is offered";
    EXPECT_EQ(wren.interactionKind, 0);
    useFrame(1);
    EXPECT_EQ(wren.ctx.contextId, CharContextId_Magic);
    int32_t used = 0;
    // Sixty frames are 2 seconds at this step, ample for a clip of ten frames. The limit makes an
    // object that never arrives fail the check below instead of looping for ever.
    while (low->animSet->progressState != kGameAnimAtEnd && used < 60) {
        useFrame(0);
        ++used;
    }
    EXPECT_EQ(low->animSet->progressState, kGameAnimAtEnd) << "after " << used << " frames";
    useFrame(0);
    EXPECT_EQ(wren.ctx.contextId, kCharContextNone) << "a complete object ends the Magic state";
    for (int32_t f = 0; f < 10; ++f)
        frame(nullptr);
    EXPECT_EQ(low->animSet->progressState, kGameAnimAtEnd) << "it stays home";
    // The top object is pushed without the character state, which tests the object's own push
    // apart from the choice of target.
    for (GizmoMagic* g : {top}) {
        SCOPED_TRACE(g->name);
        int32_t frames = 0;
        while (g->animSet->progressState != kGameAnimAtEnd && frames < 60) {
            frame(g);
            ++frames;
        }
        EXPECT_EQ(g->animSet->progressState, kGameAnimAtEnd) << "after " << frames << " frames";
        frame(g);  // held at the goal a moment
        for (int32_t f = 0; f < 10; ++f)
            frame(nullptr);
        EXPECT_EQ(g->animSet->progressState, kGameAnimAtEnd) << "it stays home";
    }
    EXPECT_EQ(manager->stacks[2].placedCount, 2);
    EXPECT_EQ(manager->stacks[2].members[0], low);
    EXPECT_EQ(low->GetOutput(3, 0), 1) << "StackComplete";
    EXPECT_EQ(top->GetOutput(4, 0), 1) << "StackCompleteInOrder";
    EXPECT_EQ(top->GetOutput(6, 0), 1) << "Complete";
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 1);
    // A complete member on top is taken down by the next push and up again
    // by the one after: the stack completes again, and pays nothing more.
    const auto pushUntil = [&](GizmoMagic* g, int32_t state) {
        for (int32_t f = 0; f < 60 && g->animSet->progressState != state; ++f)
            frame(g);
        frame(nullptr);
        return g->animSet->progressState;
    };
    EXPECT_EQ(pushUntil(top, kGameAnimAtStart), kGameAnimAtStart);
    EXPECT_EQ(manager->stacks[2].placedCount, 1) << "it left the stack";
    EXPECT_EQ(low->animSet->progressState, kGameAnimAtEnd) << "the low member stays home";
    EXPECT_EQ(low->GetOutput(3, 0), 0) << "the stack is no longer complete";
    EXPECT_EQ(pushUntil(top, kGameAnimAtEnd), kGameAnimAtEnd);
    frame(top);
    for (int32_t f = 0; f < 5; ++f)
        frame(nullptr);
    EXPECT_EQ(manager->stacks[2].placedCount, 2);
    EXPECT_EQ(top->GetOutput(4, 0), 1) << "StackCompleteInOrder again";
    // The count is still 1 after the second completion, and the amount is the 40 from the text's
    // coins line.
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 1);
    EXPECT_EQ(CoinSpawn_Record.itemAmount, 40);

    WorldInfo_Current = savedWorld;
    Char_ResetCarry(&wren);
    GamePowersResetForTests();
    CharContextIdsResetForTests();
    Gizmos_DestroySet(set);
    delete sound;
    SoundInterfaceResetForTests();
    GameVariant = kGameVariantTavi2;
    GameGizTypesResetForTests();
    GizmoManagerResetForTests();
    CoinSpawnResetForTests();
    QoFileResetForTests();
    Game_Pool = nullptr;
    FrameworkMemoryResetForTests();
    // The block is freed only after the set, the sound system and the framework memory are done
    // with, since they may still hold memory from it.
    std::free(reinterpret_cast<void*>(memory.base));
    std::error_code ec;
    // With an error code, remove_all does not throw, so a folder that cannot be deleted does not
    // fail the test.
    fs::remove_all(root, ec);
}

}  // namespace
