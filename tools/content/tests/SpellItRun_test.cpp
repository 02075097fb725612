// A four-letter spell-it word from the content tool to the game: the tool
// writes a gizmo file with the word (only variant 1 has the kind); the game
// loads it through its gizmo file reader under that variant's kinds, the
// level start sets the letters loose, and Wren, holding the use button by
// a scripted pad, casts it frame by frame through the action handlers'
// spell-it hook and the state's own control: the letters fly into the word,
// it reports "Finished" and she leaves the state.
#include "tools/content/Content.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/SpellIts.h"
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
#include "game/levels/leveldata.h"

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

constexpr float kSpellItRunDt = 1.0f / 30.0f;
constexpr int32_t kSpellItRunClipFrames = 10;

const char* const kSpellItRunText =
    "begin gizmos levels/spell/Spell.giz\n"
    "  GizSpellIt spell_word 0 0 0 0\n"
    "  object spell_w 1 10\n"
    "  object spell_r 1 10\n"
    "  object spell_e 1 10\n"
    "  object spell_n 1 10\n"
    "end\n";

int32_t SpellItRun_animId(const char* name) { return CharAnimTable_Find(name); }

class ContentSpellItRun : public CharAnimFixture {
protected:
    ContentSpellItRun() : CharAnimFixture("spell-it run", SpellItRun_animId) {}

    // The tool's files, written before the test's pools exist (the tool's
    // session lets go of the framework memory it used).
    static void SetUpTestSuite() {
        GameVariant = kGameVariantFenn;
        std::vector<content::Block> blocks;
        content::Files files;
        built = content::ParseText("spell.txt", kSpellItRunText, &blocks, &error) &&
                content::BuildAll(blocks, &files, &error);
        root = (fs::temp_directory_path() / "qo-spellit-run-XXXXXX").string();
        built = built && mkdtemp(root.data()) && content::WriteAll(files, root, &error);
        GameVariant = kGameVariantTavi2;
        GameGizTypesResetForTests();
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static bool built;
    static content::Error error;
    static std::string root;
};

bool ContentSpellItRun::built = false;
content::Error ContentSpellItRun::error;
std::string ContentSpellItRun::root;

TEST_F(ContentSpellItRun, AFourLetterWordFromTheToolIsCastToFinished) {
    ASSERT_TRUE(built) << error.Text();
    AddEntry(844, 30);  // "spellit"
    fixture->def.BuildAnimTable();
    MakeGlobalTable();
    leap::ForgetAnimIds();
    MemoryManager* savedGamePool = Game_Pool;
    Game_Pool = g_frameworkPool;
    CMListBase::SetDefaultNodePool(g_frameworkPool);
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    GameVariant = kGameVariantFenn;
    std::unique_ptr<uint8_t[]> arena(new uint8_t[0x40000]());
    uintptr_t a = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
    uintptr_t aEnd = reinterpret_cast<uintptr_t>(arena.get()) + 0x40000;
    RegisterGizmoTypes_GAME(&a, &aEnd);
    ASSERT_GE(GizmoTypes_FindByName("GizSpellIt"), 0);

    // The level: its scene names the four letters, each playing a clip of
    // ten frames that carries it 0.9 along x into the word.
    std::deque<std::string> names = {"spell_w", "spell_r", "spell_e", "spell_n"};
    std::deque<QoSceneInstance> instances;
    std::vector<QoSceneSpecialEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) {
        QoSceneInstance& inst = instances.emplace_back();
        QoMtxSetIdentity(&inst.matrix);
        inst.matrix.m[3][2] = 0.4f * float(i);
        inst.baseMatrix = inst.matrix;
        inst.sphereRadius = 0.2f;
    }
    for (size_t i = 0; i < names.size(); ++i)
        entries.push_back({nullptr, names[i].c_str(), &instances[i]});
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries.data();
    scene.specialCount = int32_t(entries.size());
    scene.instanceInfo = &info;
    ZuboSpecialList specials;
    auto sets = std::make_unique<GameAnimSys>(&specials);
    LevelData level{};
    WorldInfo world{};
    world.level = &level;
    world.levelScene = &scene;
    world.specialList = &specials;
    world.gameAnimSys = sets.get();
    std::deque<std::vector<uint8_t>> clips;
    for (const std::string& n : names) {
        ZuboSpecial* s = Gizmos_MakeSpecialObject(&specials, &scene, n.c_str(), nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        clips.push_back(PropClip_Make(kSpellItRunClipFrames, 0.1f));
        const QoSceneTrack record = PropClip_Record();
        s->SetOwnAnimation(&record, clips.back().data());
    }
    GizmoSet* set = CreateGizmoSys(&world, &a, &aEnd);
    ASSERT_NE(set, nullptr);
    world.gizmos = set;
    LoadGizmoSys(set, &world, "levels\\spell\\Spell");
    EXPECT_EQ(GizLoad_LastResult(), kGizLoadOk);
    GizmoSpellItManager* manager = SpellIts_GetManager(&world);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->gizmos.GetCount(), 1);
    GizmoSpellIt* word = GizmoSpellIt_From(manager->gizmos.Head());
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word->name, "spell_word");
    ASSERT_EQ(word->LetterCount(), 4);
    EXPECT_STREQ(word->GetOutputName(0), "Finished");

    // The level start: the letters are set loose.
    manager->RestoreProgress(&world, nullptr);
    EXPECT_EQ(word->record.freeCount, 0);
    EXPECT_EQ(word->state, kSpellItIdle);

    // Wren stands at the cast point with a wand (capability 1).
    WorldInfo* savedWorld = WorldInfo_Current;
    WorldInfo_Current = &world;
    GameFrameTime = kSpellItRunDt;
    CharContextIds_SetAll();
    PlayerSlotsResetForTests();
    CharTypeData data{};
    data.abilities = 0x8;  // may cast
    CharTypeInfo type{};
    type.gameData = &data;
    PadInput pad{};
    GameObject wren{};
    wren.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
    wren.ctx.contextId = -1;
    wren.type = &type;
    wren.model = &model;
    wren.onGround = 1;
    wren.anim.currentAnim = -1;
    wren.input = &pad;
    wren.interactionKind = -1;
    wren.interactFrameKind = -1;
    wren.pos = {word->castPoint.x, word->castPoint.y, word->castPoint.z};
    PlayerCharacters[0] = &wren;
    GizItemType wand{};
    wand.flags = 0x1;
    wand.holdLocator.scale = 1.0f;
    for (int16_t& x : wand.sounds)
        x = -1;
    for (int16_t& x : wand.actions)
        x = -1;
    GizItem wandItem{};
    wandItem.type = &wand;
    ASSERT_NE(Char_PickUpItem(&wren, &wandItem, 0, 0, 1, 0.0f, 1), nullptr);

    // One frame: the action handlers' spell-it step, the state row's control
    // while she casts, the end of her interaction frame, the gizmo pass.
    const CharContextDef* row = CharContext_Row(CharContextId_SpellIt);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->handler, nullptr);
    const auto frame = [&](bool held) {
        pad.held = held ? uint32_t(kPadInputCarry) : 0u;
        SpellIt_UpdateCharacter(&wren);
        if (wren.ctx.contextId == CharContextId_SpellIt) {
            wren.wantedVel = {1.0f, 0.0f, 1.0f};
            EXPECT_EQ(row->handler(&wren, 0, &pad, 0.0f, nullptr), 1);
            EXPECT_EQ(wren.wantedVel.x, 0.0f) << "a caster stands still";
        }
        Character_EndInteractFrame(&wren);
        Gizmos_PostUpdate(set, &world, kSpellItRunDt);
    };
    frame(false);
    EXPECT_EQ(wren.interaction, word) << "the word is offered";
    int32_t frames = 0;
    bool cast = false;
    while (!word->GetOutput(0, 0) && frames < 600) {
        frame(true);
        cast = cast || word->state == kSpellItCasting;
        ++frames;
    }
    EXPECT_TRUE(cast);
    EXPECT_EQ(word->GetOutput(0, 0), 1) << "after " << frames << " frames";
    EXPECT_EQ(word->state, kSpellItComplete);
    EXPECT_EQ(word->placedCount, 4);
    // Ten seconds of casting and the 0.6 s of settling.
    EXPECT_NEAR(float(frames) * kSpellItRunDt, 10.6f, 0.2f);
    for (int32_t f = 0; f < 20 && wren.ctx.contextId == CharContextId_SpellIt; ++f)
        frame(true);
    EXPECT_NE(wren.ctx.contextId, CharContextId_SpellIt) << "a complete word ends the cast";
    for (const std::string& n : names)
        EXPECT_FLOAT_EQ(specials.FindByName(n.c_str())->GetAnimInstance()->time,
                        float(kSpellItRunClipFrames))
            << n;

    WorldInfo_Current = savedWorld;
    Char_ResetCarry(&wren);
    PlayerSlotsResetForTests();
    CharContextIdsResetForTests();
    Gizmos_DestroySet(set);
    sets.reset();
    specials.Clear();
    GameVariant = kGameVariantTavi2;
    GameGizTypesResetForTests();
    QoFileResetForTests();
    CMListBase::SetDefaultNodePool(nullptr);
    Game_Pool = savedGamePool;
}

}  // namespace
