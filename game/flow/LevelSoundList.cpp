/*
 * Fills one list of sample ids for a loaded level and hands it to the sound interface.
 * Level_BuildSfxList walks its sources in a fixed order and passes each find to an add that drops
 * repeats, so a sample keeps the place of its first mention and moving a step changes the order of
 * the list. The helpers above it differ in what they start from: engine sound ids, names or sample
 * ids. Level_CollectSfx builds the list on its own stack, marks the samples and has the set saved.
 */
#include "game/flow/LevelSoundList.h"

#include "dovidaz/Sound/SoundInterface.h"
#include "game/ai/AISoundSeams.h"
#include "game/bosses/BossSoundSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharSoundSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/SfxIdList.h"
#include "game/cutscenes/CutsceneSoundSeams.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/DisplaySoundSeams.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gizmos/GizmoSoundSeams.h"
#include "game/gizmos/KindSet.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelSoundSeams.h"
#include "game/levels/ObjectSfx.h"
#include "game/levels/PulseHazards.h"
#include "game/levels/TimedCourse.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"
#include "game/progress/ProgressSoundSeams.h"

#include <initializer_list>

namespace {

// Level flags of the first word that bring sounds.
constexpr uint32_t kLevelSoundFlagScoreRun = 0x2;
constexpr uint32_t kLevelSoundFlagDoubleScore = 0x800;
constexpr uint32_t kLevelSoundFlagFinale = 0x10000;
constexpr int32_t kLevelSoundBitHubNew = 38;  // "hub_new_level"
// Bosses followed at most: the chain ends even if it loops.
constexpr int32_t kLevelSoundBossesMax = 64;

void LevelSoundList_games(SfxIdList* list, std::initializer_list<int16_t> ids) {
    for (const int16_t id : ids)
        Sfx_AddUniqueEngineId(list, id);
}

// Game sounds first..last in rising order.
void LevelSoundList_gameRange(SfxIdList* list, int32_t first, int32_t last) {
    // Both ends are included: 95 to 99 adds five sounds.
    for (int32_t id = first; id <= last; ++id)
        Sfx_AddUniqueEngineId(list, id);
}

void LevelSoundList_names(SfxIdList* list, std::initializer_list<const char*> names) {
    for (const char* name : names)
        Sfx_AddUniqueByName(list, name);
}

// Sample ids of an array, each -1 (or other invalid id) skipped.
void LevelSoundList_samples(SfxIdList* list, const int32_t* ids, int32_t count) {
    // A null array adds nothing, so callers can pass on a missing source unchecked.
    for (int32_t i = 0; ids && i < count; ++i)
        IdList_AddUnique(list, ids[i]);
}

// The step for areas that are not vehicle areas.
void LevelSoundList_onFoot(SfxIdList* list, const GizmoSet* gizmos) {
    if (Gizmos_PushBlockCount(gizmos) > 0)
        LevelSoundList_names(list, {"Block_Shove", "Block_Push_Lp"});
    // Both start at -1, so a sound that Detonator_Sounds leaves unset is dropped by the add.
    int32_t explosion = -1;
    int32_t attach = -1;
    Detonator_Sounds(&explosion, &attach);
    IdList_AddUnique(list, explosion);
    IdList_AddUnique(list, attach);
    if (Gizmos_NamedTypeCount(gizmos, 0) > 0)
        LevelSoundList_gameRange(list, 95, 99);
    if (Gizmos_NamedTypeCount(gizmos, 1) > 0)
        LevelSoundList_games(list, {262, 263, 264});
    if (GameVariant == kGameVariantFenn) {
        LevelSoundList_games(list, {185, 186, 187});
        LevelSoundList_gameRange(list, 181, 184);
    }
    if (Gizmos_NamedTypeCount(gizmos, 2) > 0)
        Sfx_AddUniqueEngineId(list, 189);
    if (GameVariant == kGameVariantTavi2)
        Sfx_AddUniqueEngineId(list, 85);
    LevelSoundList_games(list, {161, 160, 164, 165, 169});
    Sfx_AddUniqueByName(list, "swim_splash_water");
    LevelSoundList_games(list, {28, 24, 25, 180, 190, 191, 188, 166, 220});
    int32_t kinds = 0;
    const GrabberKindSounds* grabberKinds = Grabbers_KindSounds(&kinds);
    for (int32_t i = 0; grabberKinds && i < kinds; ++i)
        LevelSoundList_samples(list, grabberKinds[i].ids, kGrabberKindSounds);
}

// Each suit sound is asked for by name; the by-name add skips the names the
// sound interface does not know.
void LevelSoundList_suits(SfxIdList* list, const WorldInfo* world) {
    int32_t count = 0;
    const LevelSuitRecord* suits = Level_SuitRecords(world, &count);
    if (!suits)
        return;
    // Needs only a record array, not a known kind: a suit whose kind matches neither test below
    // still brings this sound.
    Sfx_AddUniqueByName(list, "SuitChange");
    for (int32_t i = 0; i < count; ++i) {
        const char* kind = suits[i].kind;
        // Only the first two letters count, so "bc" and "bcx" match alike. An empty kind fails at
        // the first comparison and its second character is not read.
        if (kind[0] == 'b' && kind[1] == 'c')
            Sfx_AddUniqueByName(list, "Demo_BombBeep");
        else if (kind[0] == 'r' && kind[1] == 'm')
            LevelSoundList_names(list, {"FS_Magnetic_Normal", "FS_Magnetic_Surface"});
    }
}

struct LevelSoundFlagSfx {
    uint32_t flag;
    int16_t sfx;
};
// The flagged sounds are split into two tables because other sounds of the same type go between
// them in the list: LevelSoundList_type adds the rows here, then the extra sounds, tow cable, beep
// and droppings, then the late rows.
constexpr LevelSoundFlagSfx kLevelSoundRecordSfx[] = {
    {kCharSound130, 130}, {kCharSound131, 131}, {kCharSound132, 132}, {kCharSound133, 133},
    {kCharSound134, 134}, {kCharSound196, 196}, {kCharSound199, 199},
};
constexpr LevelSoundFlagSfx kLevelSoundRecordSfxLate[] = {
    {kCharSound115, 115}, {kCharSound116, 116}, {kCharSound117, 117}, {kCharSound118, 118},
    {kCharSound166, 166}, {kCharSound170, 170}, {kCharSound224, 224}, {kCharSound223, 223},
};

void LevelSoundList_flagged(SfxIdList* list, uint32_t flags, const LevelSoundFlagSfx* rows,
                            int32_t count) {
    // Rows are tested one by one and not as alternatives, so a type with several flags gets the
    // sound of each, in table order.
    for (int32_t i = 0; i < count; ++i)
        if (flags & rows[i].flag)
            Sfx_AddUniqueEngineId(list, rows[i].sfx);
}

void LevelSoundList_type(SfxIdList* list, const CharTypeInfo* type) {
    // A type without a sound record has flags 0 here: every flag test fails, but the beep and the
    // droppings are still asked about below.
    const CharTypeSounds* s = CharType_GetSounds(type);
    const uint32_t flags = s ? s->flags : 0;
    if (flags & kCharSoundVehicle)
        Sfx_AddUniqueEngineId(list, 198);
    if (s) {
        LevelSoundList_samples(list, s->firstSlots, kCharFirstSoundSlots);
        if (flags & kCharSound206)
            Sfx_AddUniqueEngineId(list, 206);
        LevelSoundList_samples(list, s->furtherSlots, kCharFurtherSoundSlots);
    }
    LevelSoundList_flagged(list, flags, kLevelSoundRecordSfx,
                           int32_t(sizeof kLevelSoundRecordSfx / sizeof *kLevelSoundRecordSfx));
    // The extra sounds end at the first -1, unlike the slot arrays, where a -1 is skipped: 7, -1,
    // 9 adds only 7 here but 7 and 9 there.
    for (int32_t i = 0; s && i < kCharExtraSounds && s->extra[i] != -1; ++i)
        IdList_AddUnique(list, s->extra[i]);
    if (flags & kCharSoundTowCable)
        LevelSoundList_names(list, {"TowCable_Fire", "TowCable_Latch", "TowCable_Detach",
                                    "TowCable_Snap", "Elec_Bars_Loop"});
    if (Char_GetBeepSfx(type ? type->typeId : -1) != 0)
        Sfx_AddUniqueEngineId(list, 114);
    if (CharType_MakesDroppings(type))
        LevelSoundList_names(list, {"Zubo_Poo", "Zubo_PLOP", "FliesLp"});
    LevelSoundList_flagged(
        list, flags, kLevelSoundRecordSfxLate,
        int32_t(sizeof kLevelSoundRecordSfxLate / sizeof *kLevelSoundRecordSfxLate));
}

// The types present in the level (their model streamed), in type order.
void LevelSoundList_types(SfxIdList* list, const CharModelTable* table) {
    if (!table || !table->models || !table->types)
        return;
    for (int32_t t = 0; t < table->typeCount; ++t) {
        // Models and types share the index, so model t belongs to types[t]. A type whose model is
        // not flagged as streamed adds none of its sounds here.
        const CharModel* model = CharModels_Get(table, t);
        if (model && (model->flags & kCharModelStreamed))
            LevelSoundList_type(list, &table->types[t]);
    }
}

void LevelSoundList_bosses(SfxIdList* list, const WorldInfo* world) {
    // The level's own boss goes first; the global one is used only when the level has none, so the
    // two chains are not combined.
    const BossSoundRecord* boss = Boss_LevelBoss(world);
    if (!boss)
        boss = Boss_GlobalBoss();
    for (int32_t n = 0; boss && n < kLevelSoundBossesMax; boss = boss->next, ++n)
        for (int32_t i = 0; i < boss->resourceCount; ++i) {
            // Each handle is given back as soon as its sample id is read, so the walk holds at
            // most one at a time.
            const BossSoundResource* handle = BossSound_TakeHandle(boss, i);
            IdList_AddUnique(list, BossSound_SampleId(handle));
            BossSound_ReleaseHandle(handle);
        }
}

// The level's own sound list and its requested samples; ids outside the
// sample table are skipped by the add.
void LevelSoundList_levelFile(SfxIdList* list, const LevelSfxSet* set, bool requested) {
    if (!set)
        return;
    // One set is read in two separate passes: its entries near the start of the build, its
    // requested bits near the end. A sample in both keeps its early place.
    if (!requested) {
        for (int32_t i = 0; set->entries && i < set->count; ++i)
            IdList_AddUnique(list, set->entries[i].sampleId);
        return;
    }
    // The request bits lie 32 to a word: id 70 is bit 6 of word 2, as 70 >> 5 is 2 and 70 & 31 is
    // 6.
    for (int32_t id = 0; id < kLevelSfxRequestBits; ++id)
        if (set->requested[id >> 5] >> (id & 31) & 1u)
            IdList_AddUnique(list, id);
}

}  // namespace

int32_t Level_BuildSfxList(const WorldInfo* world, SfxIdList* list) {
    if (!list)
        return 0;
    list->count = 0;
    const LevelData* level = world ? world->level : nullptr;
    const AreaData* area = world ? world->area : nullptr;
    const GizmoSet* gizmos = world ? world->gizmos : nullptr;
    const LevelSfxSet* levelSfx =
        world ? static_cast<const LevelSfxSet*>(world->levelSfx) : nullptr;
    // Without a level or area the flag words are 0, so the flag tests below fail and need no null
    // checks of their own.
    const uint32_t levelFlags = level ? level->flags : 0;
    const uint32_t areaFlags = area ? area->flags : 0;
    const bool credits = level && level == Levels_CreditsLevel;
    const bool doubleScore = Game_DoubleScoreOn();

    // Counted once for two places: the flap sound near the start, and sounds 162 and 163 after the
    // area's step.
    const int32_t doors = Gizmos_DoorCount(gizmos);
    LevelSoundList_levelFile(list, levelSfx, false);
    SpecialSfx_CollectIds(list, nullptr);  // the positional sound lists' sounds
    if (areaFlags & kAreaFlagBuilder)
        Sfx_AddUniqueEngineId(list, 276);
    if (world && world->paddleCount > 0)
        LevelSoundList_names(list, {"fly_paddle_rotate_lp", "fly_paddle_stuck"});
    if (doors > 0)
        Sfx_AddUniqueByName(list, "env_door_flap");
    if (Gizmos_SoundCreatureCount(gizmos) > 0) {
        LevelSoundList_gameRange(list, 120, 123);
        LevelSoundList_games(list, {125, 124});
    }
    Sfx_AddUniqueEngineId(list, 88);
    LevelSoundList_samples(list, Grabbers_SystemSounds(world), kGrabberSystemSounds);
    int32_t cutsceneCount = 0;
    const CutsceneSoundIds* cutscenes =
        CutsceneSet_SoundIds(world ? world->cutscenes : nullptr, &cutsceneCount);
    for (int32_t i = 0; cutscenes && i < cutsceneCount; ++i)
        LevelSoundList_samples(list, cutscenes[i].ids, kCutsceneSoundIds);
    Pulses_CollectSfx(world ? world->pulses : nullptr, list);
    if (world && world->gateRaces)
        GateRaces_CollectSounds(list);
    // An area takes one branch or the other: the on-foot step is skipped for a vehicle area, even
    // with push blocks among its gizmos. The floating flag counts only together with the vehicle
    // flag.
    if (areaFlags & kAreaFlagVehicle) {
        LevelSoundList_games(list, {197, 198, 222});
        if (areaFlags & kAreaFlagFloatingVehicle)
            Sfx_AddUniqueEngineId(list, 100);
    } else {
        LevelSoundList_onFoot(list, gizmos);
    }
    if (doors > 0)
        LevelSoundList_games(list, {162, 163});
    if (world && world->soundCount2 > 0)
        LevelSoundList_games(list, {29, 30});
    LevelSoundList_games(list, {139, 83});
    LevelSoundList_suits(list, world);
    if (level && level->ambientSound != -1)
        IdList_AddUnique(list, level->ambientSound);

    // The first match wins. A status level in a bonus area gets only the status sounds, and sound
    // 64 is added for credits only when neither of the earlier tests held; sound 272 further down
    // is added for credits in any case.
    if (level && ((levelFlags & kLevelFlagStatus) || level == Levels_StatusLevel)) {
        LevelSoundList_names(list, {"Status_GoldBarDec", "TrueSorn_NOT"});
        Sfx_AddUniqueEngineId(list, 59);
        LevelSoundList_names(
            list, {"Char_Icon_App", "Char_Icon_Slide", "ZuboClicks", "Jp_Ana_Jump", "PickupCoin"});
        LevelSoundList_games(list, {276, 64, 65});
    } else if (areaFlags & kAreaFlagBonus) {
        LevelSoundList_names(list, {"Victory", "exp_debris"});
    } else if (credits) {
        Sfx_AddUniqueEngineId(list, 64);
    }
    if (Area_HasExtraSound(area))
        Sfx_AddUniqueEngineId(list, 126);
    if (areaFlags & kAreaFlagHub) {
        LevelSoundList_names(list, {"Shop_NotEnufMuny", "ui_ZoomIn", "ui_ZoomOut", "ui_hover_lp"});
        LevelSoundList_games(list, {276, 203, 201, 202, 204, 205});
    }
    // "Victory" may already stand in the list from the bonus branch; adding it again changes
    // nothing.
    if (Mission_GetActive())
        Sfx_AddUniqueByName(list, "Victory");
    if (doubleScore)
        Sfx_AddUniqueEngineId(list, 238);
    if (world && world->soundCount3 > 0 && (levelFlags & kLevelSoundFlagScoreRun) &&
        Game_ScoreRunSoundsOff() == 0)
        LevelSoundList_games(list, {32, 33, 37, 38, 45, 46});
    LevelSoundList_types(list, world ? world->charModels : nullptr);
    if (levelFlags & kLevelSoundFlagFinale)
        LevelSoundList_gameRange(list, 269, 274);
    if (credits)
        Sfx_AddUniqueEngineId(list, 272);
    if (level && LevelData_HasFlag(level, kLevelSoundBitHubNew))
        LevelSoundList_gameRange(list, 277, 283);
    // The progress words are asked only when neither the running double score nor the level flag
    // has settled it, and the loop stops at the first word that is not 0.
    bool scoreBonus = doubleScore || (levelFlags & kLevelSoundFlagDoubleScore);
    for (int32_t i = 0; !scoreBonus && i < kScoreBonusWords; ++i)
        scoreBonus = LevelProgress_ScoreBonus(world, i) != 0;
    if (scoreBonus)
        LevelSoundList_names(list, {"ui_DoubleScoreEntry", "ui_DoubleScoreText"});

    // Every gizmo kind, in registry order, names the samples it needs.
    int32_t gizmoSounds[kSfxIdListCapacity];
    int32_t gizmoSoundCount = 0;
    Gizmos_CollectSounds(world ? world->gizmos : nullptr, const_cast<WorldInfo*>(world),
                         gizmoSounds, &gizmoSoundCount, kSfxIdListCapacity);
    // The second limit keeps the reads inside the array should the count come back above the
    // capacity.
    for (int32_t i = 0; i < gizmoSoundCount && i < kSfxIdListCapacity; ++i)
        IdList_AddUnique(list, gizmoSounds[i]);
    int32_t nodeCount = 0;
    const AINodeSounds* nodes = AINodes_Sounds(world, &nodeCount);
    for (int32_t i = 0; nodes && i < nodeCount; ++i)
        LevelSoundList_samples(list, nodes[i].ids, kAINodeSounds);
    BoltTypes_CollectSfx(const_cast<WorldInfo*>(world), list);
    LevelSoundList_samples(list, world ? world->projectileSamples : nullptr, kWorldProjectileSlots);
    InteractiveDisplays_CollectSounds(list);
    LevelSoundList_levelFile(list, levelSfx, true);
    LevelSoundList_bosses(list, world);

    // The end mark is not part of the returned count: 12 samples leave ids[12] at -1 and return
    // 12.
    list->ids[list->count] = -1;
    return list->count;
}

SoundUsedSet* Level_CollectSfx(WorldInfo* world) {
    if (!g_soundInterface)
        return nullptr;
    SfxIdList list;  // on the stack: nothing is allocated for it
    const int32_t count = Level_BuildSfxList(world, &list);
    // An empty list marks nothing, but the set is still saved below.
    if (count > 0)
        g_soundInterface->MarkSamplesUsed(list.ids, count);
    return g_soundInterface->SaveUsedSet("LevelBits");
}
