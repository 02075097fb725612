/*
 * Ties level-specific behaviour to levels by name. Levels_SetupSpecialLevels picks a callback
 * table for the game variant, registers it, and then sets the slots of the status, credits, hub
 * and titles levels directly. The callbacks work on shared state: the rocket sled and the fire
 * jets each keep one global record, which their Reset and Start functions fill, Update2 reads and
 * Leave lets go. Message pointers are cached in globals too and have to be dropped through
 * LevelLogic_ForgetMessages.
 */
#include "game/flow/LevelLogic.h"

#include "game/levels/LevelProgress.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/bosses/BossAntman.h"
#include "game/bosses/BossMallick.h"
#include "game/bosses/QuennaStatueSettings.h"
#include "game/characters/CharacterSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameRules.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/ScreenCallbacks.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/MessageBoard.h"
#include "game/levels/CartRideLevel.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelSfx.h"
#include "game/levels/leveldata.h"

#include <initializer_list>
#include <utility>

// These pointers are null until Levels_SetupSpecialLevels has run. Levels with a table row pass
// the address of their variable in that row; the status, credits and two intro levels are looked
// up by name there. A level missing from the list leaves null, so test before use.
constinit LevelData* Levels_IdentLevel = nullptr;
constinit LevelData* Levels_QuorrelsHubA = nullptr;
constinit LevelData* Levels_MorvaneHubA = nullptr;
constinit LevelData* Levels_VarnesseHubA = nullptr;
constinit LevelData* Levels_OskinOpeningStory = nullptr;
constinit LevelData* Levels_Arena = nullptr;
constinit LevelData* Levels_AntPit = nullptr;
constinit LevelData* Levels_BridgeStory = nullptr;
constinit LevelData* Levels_PellowStory = nullptr;
constinit LevelData* Levels_CraneTrainStory = nullptr;
constinit LevelData* Levels_JungleFightStory = nullptr;
constinit LevelData* Levels_AlienChamberStory = nullptr;
constinit LevelData* Levels_AlienChamberStoryB = nullptr;
constinit LevelData* Levels_TarnbyStory = nullptr;
constinit LevelData* Levels_DrossmoorStory = nullptr;
constinit LevelData* Levels_QuennaMorvaneStory = nullptr;
constinit LevelData* Levels_QuennaMorvaneFree = nullptr;
constinit LevelData* Levels_ControlRoomStory = nullptr;
constinit LevelData* Levels_DinerStory = nullptr;
constinit LevelData* Levels_VintaroStory = nullptr;
constinit LevelData* Levels_QfrgIntro = nullptr;
constinit LevelData* Levels_QfrgOutro = nullptr;
constinit LevelData* Levels_StatusLevel = nullptr;
constinit LevelData* Levels_CreditsLevel = nullptr;
constinit LevelData* Levels_ChapterIntroA = nullptr;
constinit LevelData* Levels_DunmereStreetsIntro = nullptr;
// Cached pointers into Game_MessageSys, looked up by the hub and diner resets; this code does not
// own the messages.
constinit ZUBOMessage* LevelLogic_MusicTrackIndex = nullptr;
constinit ZUBOMessage* LevelLogic_CarSmash = nullptr;
constinit GIZMO* LevelLogic_Jukebox = nullptr;
// The four -1 values are the sled's particle types and emitters, meaning none yet.
constinit RocketSledState LevelLogic_Sled = {{}, -1, -1, -1, -1, {}, nullptr, nullptr, nullptr, 0};
constinit FireJetsState LevelLogic_Jets = {{}, {-1, -1, -1}, -1, -1, {}};

constinit const char* const kLevelIdentName = "ident";

namespace {

// Level flag bits of the first word the set-up writes.
constexpr uint64_t kLevelFlagScene = 0x4;
// Cleared from the status level together with the play flag.
constexpr uint64_t kLevelFlagBit3 = 0x8;

// ---- Hubs, boss fights, the diner -----------------------------------------------------

void LevelLogic_hubReset(WorldInfo*) {
    // Find-or-add makes the message if it is not there yet, so it does not matter whether this
    // reset or another user asks for it first.
    LevelLogic_MusicTrackIndex =
        ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"MusicTrackIndex", 0, nullptr});
}

void LevelLogic_bossInit(WorldInfo* world) { LevelSfx_RegisterBossFight(world); }

void LevelLogic_dinerReset(WorldInfo* world) {
    // Without a world the search gets a null gizmo set. The pointer is looked up anew on each
    // reset, because LevelLogic_ForgetMessages does not clear it.
    LevelLogic_Jukebox = Gizmos_FindByName(world ? world->gizmos : nullptr, -1, "JUKEBOX");
    LevelLogic_CarSmash = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"carsmash", 0, nullptr});
}

// Messages are used as switches here: 0.9 is still off, 1.0 is on, and a message that was never
// looked up counts as off.
bool LevelLogic_reached(const ZUBOMessage* message) { return message && message->value >= 1.0f; }

// The flame's place: the special's matrix turned by the flame orientation;
// the identity without the special.
void LevelLogic_flameMatrix(VuMtx* out) {
    // When the special gives no matrix, the orientation alone is copied. RocketSled_Reset makes
    // that a plain rotation, so the flame then sits at the origin.
    const QoMtx* at = QoSpecialGetMtx(&LevelLogic_Sled.flame);
    if (at)
        QoMtxMul(out, &LevelLogic_Sled.orientation, at);
    else
        *out = VuMtx{LevelLogic_Sled.orientation};
}

}  // namespace

// Only the cached pointers are dropped; the messages themselves are left alone. Afterwards the
// sled reads its three messages as off, so RocketSled_Update2 takes the idle branch until
// RocketSled_Start looks them up again.
void LevelLogic_ForgetMessages() {
    LevelLogic_MusicTrackIndex = LevelLogic_CarSmash = nullptr;
    LevelLogic_Sled.flameOn = LevelLogic_Sled.whipSwitch = LevelLogic_Sled.complete = nullptr;
    // Taken by reference, as a copy would leave the slots themselves unchanged.
    for (ZUBOMessage*& slot : CounterMessageSlots)
        slot = nullptr;
}

// ---- The rocket sled --------------------------------------------------------------------

void RocketSled_Init(WorldInfo* world) {
    // These are the five sounds that RocketSled_Update2 plays; a sound added there needs its name
    // here as well.
    for (const char* name : {"RocketSledFire_Lp", "RocketSledIdle_Lp", "RockSled_Thrust",
                             "RocketSledCool", "Base_Alarm_Lp"})
        LevelSfx_Register(world, nullptr, name, -1);
}

void RocketSled_Reset(WorldInfo* world) {
    RocketSledState& s = LevelLogic_Sled;
    s.fireType = Particles_FindType("sledFIRENew");
    s.idleType = Particles_FindType("sledFIRESTART");
    // Cleared before the search so that, without a world, no special from an earlier scene is left
    // behind.
    QoSpecialClear(&s.flame);
    if (world)
        QoSpecialFind(world->levelScene, &s.flame, "SPEC_FLAMEON");
    QoMtxSetRotX(&s.orientation, 0xC000);
    s.firing = 0;
}

// Lets go of emitters from an earlier run before play begins, then fetches the messages that drive
// the state. Particle types and the flame special come from RocketSled_Reset, which therefore has
// to run first.
void RocketSled_Start(WorldInfo*) {
    RocketSledState& s = LevelLogic_Sled;
    Particles_ReleaseEmitter(&s.fireEmitter);
    Particles_ReleaseEmitter(&s.idleEmitter);
    s.flameOn = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"FlameOn", 0, nullptr});
    s.whipSwitch = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"WhipSwitch", 0, nullptr});
    s.complete = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"ControlComplete", 0, nullptr});
    s.firing = 0;
}

// Chooses one of three states on every update: complete, firing or idle. The two emitters are
// never left running together, since each branch that starts one stops the other, and the firing
// flag remembers the last state so that the change sounds play once.
void RocketSled_Update2(WorldInfo*) {
    RocketSledState& s = LevelLogic_Sled;
    VuMtx place;
    LevelLogic_flameMatrix(&place);
    // Row 3 of the matrix holds the translation, which serves as the position for the emitters and
    // sounds.
    const QoVec at = {place.m[3][0], place.m[3][1], place.m[3][2]};
    Particles_SetEmitterMtx(&s.fireEmitter, &place);
    Particles_SetEmitterMtx(&s.idleEmitter, &place);
    // Played before the state is chosen, so the alarm goes on even after the sled is complete.
    LevelSfx_Loop("Base_Alarm_Lp", &at);
    // Completion wins over both switches. The firing flag is left as it was, so no cooling sound
    // marks this change.
    if (LevelLogic_reached(s.complete)) {
        Particles_StopEmitter(&s.fireEmitter);
        Particles_StopEmitter(&s.idleEmitter);
    } else if (LevelLogic_reached(s.flameOn) != LevelLogic_reached(s.whipSwitch)) {
        Particles_StartEmitter(&s.fireEmitter, s.fireType, at.x, at.y, at.z);
        Particles_StopEmitter(&s.idleEmitter);
        LevelSfx_Loop("RocketSledFire_Lp", &at);
        // Only the first update of a burn finds the flag at 0, so the thrust sound is not repeated
        // while the loop plays.
        if (!s.firing)
            LevelSfx_PlayOnce("RockSled_Thrust", &at);
        s.firing = 1;
    } else {
        Particles_StartEmitter(&s.idleEmitter, s.idleType, at.x, at.y, at.z);
        Particles_StopEmitter(&s.fireEmitter);
        LevelSfx_Loop("RocketSledIdle_Lp", &at);
        // The cooling sound needs a burn before it; a sled that starts out idle stays without it.
        if (s.firing)
            LevelSfx_PlayOnce("RocketSledCool", &at);
        s.firing = 0;
    }
    Players_ClearSoundSlots();
}

// Emitters are stopped before their handles are released. The message pointers and particle types
// stay in the record; the next reset and start replace them.
void RocketSled_Leave(WorldInfo*) {
    RocketSledState& s = LevelLogic_Sled;
    Particles_StopEmitter(&s.fireEmitter);
    Particles_StopEmitter(&s.idleEmitter);
    Particles_ReleaseEmitter(&s.fireEmitter);
    Particles_ReleaseEmitter(&s.idleEmitter);
    QoSpecialClear(&s.flame);
}

// ---- The fire jets -------------------------------------------------------------------------

void FireJets_Reset(WorldInfo* world) {
    FireJetsState& s = LevelLogic_Jets;
    for (int32_t i = 0; i < kFireJets; ++i) {
        char name[32];
        QoStrNCpy(name, "GizObstacleFlame_", int32_t(sizeof name));
        // Builds the names "GizObstacleFlame_1", "GizObstacleFlame_2" and so on from a zero-based
        // index. A single character is added, so the scheme reaches no further than nine jets.
        const char digit[2] = {char('1' + i), 0};
        QoStrCatCap(name, sizeof name, digit);
        // A jet that is not found stays null, and the start and update functions check for that,
        // so a level may have fewer jets than kFireJets.
        s.gizmos[i] = Gizmos_FindObjectByName(world ? world->gizmos : nullptr, -1, name);
    }
    s.effect = Vfx_FindByName("Quenna_Morvane_fire_01");
    s.damageType = Particles_FindType("invisibleDamage");
}

void FireJets_Start(WorldInfo*) {
    FireJetsState& s = LevelLogic_Jets;
    for (int32_t i = 0; i < kFireJets; ++i) {
        // Done for jets without a gizmo too, so that no volume keeps a place from an earlier run.
        QoMtxSetIdentity(&s.volumes[i]);
        if (const GizmoBase* g = s.gizmos[i]) {
            s.volumes[i].m[3][0] = g->position.x;
            s.volumes[i].m[3][1] = g->position.y;
            s.volumes[i].m[3][2] = g->position.z;
            Particles_StartEmitter(&s.emitters[i], s.damageType, g->position.x, g->position.y,
                                   g->position.z);
            // Stopped straight after the start, so a jet does no damage until FireJets_Update2
            // finds its gizmo active.
            Particles_StopEmitter(&s.emitters[i]);
        }
    }
}

void FireJets_Update2(WorldInfo* world) {
    FireJetsState& s = LevelLogic_Jets;
    for (int32_t i = 0; i < kFireJets; ++i) {
        const GizmoBase* g = s.gizmos[i];
        // The gizmo's active flag alone switches the jet. Effect and damage emitter are driven
        // from the same test, so the visible flame and the harm stay in step; a missing gizmo
        // counts as off.
        if (g && (g->flags & kGizmoActive)) {
            LevelEffects_Apply(world, s.effect, &g->position);
            // Repeated on every update while the jet is active, with the position read afresh from
            // the gizmo.
            Particles_StartEmitter(&s.emitters[i], s.damageType, g->position.x, g->position.y,
                                   g->position.z);
        } else {
            Particles_StopEmitter(&s.emitters[i]);
        }
    }
}

// Drops the gizmo pointers, which belong to the level being left, and stops each emitter before
// its handle is released. The damage type is kept, as FireJets_Reset looks it up again.
void FireJets_Leave(WorldInfo*) {
    FireJetsState& s = LevelLogic_Jets;
    s.effect = -1;
    for (int32_t i = 0; i < kFireJets; ++i) {
        s.gizmos[i] = nullptr;
        QoMtxSetIdentity(&s.volumes[i]);
        Particles_StopEmitter(&s.emitters[i]);
        Particles_ReleaseEmitter(&s.emitters[i]);
    }
}

void LevelEffects_Apply(WorldInfo*, int32_t, const QoVec*) { QoSeamCall("LevelEffects_Apply"); }
void Players_ClearSoundSlots() {}

// ---- The tables --------------------------------------------------------------------------

namespace {

// A row with empty callback slots: it serves to tie a level name to its variable, or, with two
// nulls, to end a table.
constexpr LevelCallbackRow LevelLogic_row(const char* name, LevelData** variable) {
    return {name, variable, {}};
}

// Builds a row from pairs of slot number and function; slots not listed stay null. The number
// indexes the callback array directly, so it has to lie inside it, and if a slot is listed twice
// the later pair wins.
LevelCallbackRow LevelLogic_withSlots(
    const char* name, LevelData** variable,
    std::initializer_list<std::pair<int32_t, LevelCallback>> slots) {
    LevelCallbackRow row{name, variable, {}};
    for (const auto& [slot, fn] : slots)
        row.callbacks[slot] = fn;
    return row;
}

}  // namespace

const LevelCallbackRow* LevelLogic_Table(int32_t variant) {
    using S = std::pair<int32_t, LevelCallback>;
    // The tables are static and built on the first call, so the returned pointer stays valid. In
    // the rows below, slot 1 registers sounds, 2 resets, 3 starts, 5 updates and 9 leaves; the
    // last row has a null name as the end mark.
    static const LevelCallbackRow variant2[] = {
        LevelLogic_row(kLevelIdentName, &Levels_IdentLevel),
        LevelLogic_withSlots("QuorrelsHub_A", &Levels_QuorrelsHubA, {S{2, LevelLogic_hubReset}}),
        LevelLogic_withSlots("MorvaneHub_A", &Levels_MorvaneHubA, {S{2, LevelLogic_hubReset}}),
        LevelLogic_withSlots("VarnesseHub_A", &Levels_VarnesseHubA, {S{2, LevelLogic_hubReset}}),
        LevelLogic_withSlots("OskinOpeningStory", &Levels_OskinOpeningStory,
                             {S{1, QuennaStatueBoss_RegisterLevelSounds}}),
        LevelLogic_withSlots("Arena", &Levels_Arena, {S{1, QuennaStatueBoss_RegisterLevelSounds}}),
        LevelLogic_withSlots("AntPit", &Levels_AntPit, {S{1, BossAntman_RegisterLevelSounds}}),
        LevelLogic_withSlots("BridgeStory", &Levels_BridgeStory, {S{1, LevelLogic_bossInit}}),
        LevelLogic_withSlots("PellowStory", &Levels_PellowStory, {S{1, LevelLogic_bossInit}}),
        LevelLogic_withSlots("CraneTrainStory", &Levels_CraneTrainStory,
                             {S{1, LevelLogic_bossInit}}),
        LevelLogic_withSlots("JungleFightStory", &Levels_JungleFightStory,
                             {S{1, LevelLogic_bossInit}}),
        LevelLogic_withSlots("AlienChamberStory", &Levels_AlienChamberStory,
                             {S{1, LevelLogic_bossInit}}),
        LevelLogic_withSlots("AlienChamberStory_b", &Levels_AlienChamberStoryB,
                             {S{1, LevelLogic_bossInit}}),
        LevelLogic_row("TarnbyStory", &Levels_TarnbyStory),
        LevelLogic_row("DrossmoorStory", &Levels_DrossmoorStory),
        LevelLogic_withSlots("QuennaMorvaneStory", &Levels_QuennaMorvaneStory,
                             {S{2, FireJets_Reset}, S{3, FireJets_Start}, S{5, FireJets_Update2},
                              S{9, FireJets_Leave}}),
        LevelLogic_withSlots("QuennaMorvaneFree", &Levels_QuennaMorvaneFree,
                             {S{2, FireJets_Reset}, S{3, FireJets_Start}, S{5, FireJets_Update2},
                              S{9, FireJets_Leave}}),
        LevelLogic_withSlots("ControlRoomStory", &Levels_ControlRoomStory,
                             {S{1, RocketSled_Init}, S{2, RocketSled_Reset}, S{3, RocketSled_Start},
                              S{5, RocketSled_Update2}, S{9, RocketSled_Leave}}),
        LevelLogic_withSlots("DinerStory", &Levels_DinerStory, {S{2, LevelLogic_dinerReset}}),
        LevelLogic_withSlots("VintaroStory", &Levels_VintaroStory,
                             {S{1, BossMallick_RegisterLevelSounds}}),
        LevelLogic_withSlots("QFRG_Intro", &Levels_QfrgIntro,
                             {S{2, QfrgRelics_Reset}, S{6, QfrgRelics_ShowIntro}}),
        LevelLogic_withSlots("QFRG_Outro", &Levels_QfrgOutro,
                             {S{2, QfrgRelics_Reset}, S{6, QfrgRelics_ShowOutro}}),
        LevelLogic_row(nullptr, nullptr),
    };
    // Variant 1 adds its cart-ride level, named by its data set (no row's
    // level is found while the name is null); variant 3 holds the ident row.
    static LevelCallbackRow variant1[] = {
        LevelLogic_row(kLevelIdentName, &Levels_IdentLevel),
        LevelLogic_withSlots(nullptr, &Levels_CartRideLevel,
                             {S{5, CartRideLevel_Update}, S{7, CartRideLevel_Draw},
                              S{8, CartRideLevel_DrawHud}, S{9, CartRideLevel_End}}),
        LevelLogic_row(nullptr, nullptr),
    };
    // Used for every variant other than 1 and 2, so an unexpected number still gets a valid table.
    static const LevelCallbackRow identOnly[] = {
        LevelLogic_row(kLevelIdentName, &Levels_IdentLevel),
        LevelLogic_row(nullptr, nullptr),
    };
    // Copied on each call, which is why this table is not const. LevelLogic_Variant1CartRideName
    // has to be set before the table is asked for, or the row stays nameless.
    if (variant == 1)
        variant1[1].levelName = LevelLogic_Variant1CartRideName;
    return variant == 2 ? variant2 : variant == 1 ? variant1 : identOnly;
}

void Levels_SetupSpecialLevels() {
    const int32_t variant = GameVariant;
    // Registered before the direct assignments below, so that those have the last word on any slot
    // both of them set.
    Levels_RegisterCallbacks(LevelLogic_Table(variant));

    Levels_StatusLevel = Levels_FindByName("status", nullptr);
    if (LevelData* status = Levels_StatusLevel) {
        status->callbacks[kLevelCallbackUpdate2] = StatusScreen_Update;
        status->callbacks[kLevelCallbackOverlay] = StatusScreen_Overlay;
        // Adds the status flag and takes away the play flag and bit 3; the other flags keep their
        // values.
        LevelData_SetFlags(status, (LevelData_Flags(status) | kLevelFlagStatus) &
                                       ~(kLevelFlagPlay | kLevelFlagBit3));
    }

    Levels_CreditsLevel = Levels_FindByName("credits", nullptr);
    if (LevelData* credits = Levels_CreditsLevel) {
        credits->callbacks[kLevelCallbackInit] = CreditsRoll_Setup;
        credits->callbacks[kLevelCallbackReset] = Credits_Reset;
        credits->callbacks[kLevelCallbackPostUpdate] = Credits_PostUpdate;
        credits->callbacks[kLevelCallbackDraw] = Credits_Draw;
        credits->callbacks[kLevelCallbackLeave] = Credits_Leave;
        credits->callbacks[kLevelCallbackOverlay] = CreditsRoll_Draw;
        // Replaces the whole flag word instead of merging: 0x4 in variant 2 and 0 otherwise,
        // whatever the level's configuration had set.
        LevelData_SetFlags(credits, variant == 2 ? kLevelFlagScene : 0);
        credits->flags2 = 0;
    }

    // Variant 1 finds its hub by a name that may be null, variant 2 uses the titles level, which
    // must be known by now, and other variants have no hub.
    LevelData* hub = nullptr;
    if (variant == 1)
        hub = LevelLogic_Variant1HubName ? Levels_FindByName(LevelLogic_Variant1HubName, nullptr)
                                         : nullptr;
    else if (variant == 2)
        hub = Levels_TitlesLevel;
    Levels_HubLevel = hub;
    frontEndLevel = hub;

    for (int32_t i = 0; i < Levels_Count; ++i) {
        LevelData* level = Levels_Get(i);
        if (!level)
            continue;
        // Each flagged level overwrites the selection, so the last one wins: with levels 3 and 7
        // both flagged, 7 is selected. If none is flagged, the selection stays as it was.
        if (LevelData_HasFlag(level, kLevelBitStart))
            g_gameFlow.selectedLevel = i;
        LevelCallback* slots = level->callbacks;
        // The tests form a chain, so a level gets one set of screens at most: the hub flag goes
        // before status, and status before titles.
        if (LevelData_HasFlag(level, kLevelBitHub)) {
            slots[kLevelCallbackInit] = HubScreens_Init;
            slots[kLevelCallbackReset] = HubScreens_Reset;
            slots[kLevelCallbackStart] = HubScreens_Start;
            slots[kLevelCallbackUpdate2] = HubScreens_Update2;
            slots[kLevelCallbackDraw] = HubScreens_Draw;
            slots[kLevelCallbackOverlay] = HubScreens_Overlay;
            slots[kLevelCallbackLeave] = HubScreens_Leave;
            slots[kLevelCallbackFree] = HubScreens_Free;
            // Cleared so that a function registered earlier for this slot does not run beside the
            // hub screens.
            slots[kLevelCallbackPostUpdate] = nullptr;
        } else if (LevelData_HasFlag(level, kLevelBitStatus) || level == Levels_StatusLevel) {
            // The level named "status" got its update and overlay above; the start function is
            // added only here. Levels that merely carry the status flag get all three.
            slots[kLevelCallbackStart] = Status_Start;
            slots[kLevelCallbackUpdate2] = StatusScreen_Update;
            slots[kLevelCallbackOverlay] = StatusScreen_Overlay;
        } else if (LevelData_HasFlag(level, kLevelBitTitles) || level == Levels_TitlesLevel) {
            slots[kLevelCallbackReset] = Titles_Reset;
            slots[kLevelCallbackUpdate2] = Titles_Update;
            // Only the play flag is removed; the titles level keeps the rest of its flags.
            LevelData_SetFlags(level, LevelData_Flags(level) & ~uint64_t(kLevelFlagPlay));
        }
    }

    // These two are only looked up for use elsewhere; they get no callbacks here.
    Levels_ChapterIntroA = Levels_FindByName("chapter1_introa", nullptr);
    Levels_DunmereStreetsIntro = Levels_FindByName("dunmerestreets_intro", nullptr);
}

// Both names have to be set before Levels_SetupSpecialLevels runs for variant 1; while they are
// null, that variant has neither a hub nor a cart-ride level.
constinit const char* LevelLogic_Variant1HubName = nullptr;
constinit const char* LevelLogic_Variant1CartRideName = nullptr;
constinit LevelData* Levels_CartRideLevel = nullptr;

// Puts the globals of this code back to their starting values. Emitter handles are overwritten
// without a stop or release, so running emitters have to be ended first through the Leave
// functions. The counter message slots are not touched; LevelLogic_ForgetMessages clears those.
void LevelLogicResetForTests() {
    for (LevelData** v :
         {&Levels_IdentLevel,        &Levels_QuorrelsHubA,        &Levels_MorvaneHubA,
          &Levels_VarnesseHubA,      &Levels_OskinOpeningStory,   &Levels_BridgeStory,
          &Levels_PellowStory,       &Levels_CraneTrainStory,     &Levels_JungleFightStory,
          &Levels_AlienChamberStory, &Levels_AlienChamberStoryB,  &Levels_TarnbyStory,
          &Levels_DrossmoorStory,    &Levels_QuennaMorvaneStory,  &Levels_QuennaMorvaneFree,
          &Levels_ControlRoomStory,  &Levels_DinerStory,          &Levels_QfrgIntro,
          &Levels_QfrgOutro,         &Levels_StatusLevel,         &Levels_CreditsLevel,
          &Levels_ChapterIntroA,     &Levels_DunmereStreetsIntro, &Levels_Arena,
          &Levels_VintaroStory})
        *v = nullptr;
    Levels_AntPit = nullptr;
    LevelLogic_MusicTrackIndex = LevelLogic_CarSmash = nullptr;
    LevelLogic_Jukebox = nullptr;
    LevelLogic_Sled = {{}, -1, -1, -1, -1, {}, nullptr, nullptr, nullptr, 0};
    LevelLogic_Jets = {{}, {-1, -1, -1}, -1, -1, {}};
    LevelLogic_Variant1HubName = nullptr;
    LevelLogic_Variant1CartRideName = nullptr;
    Levels_CartRideLevel = nullptr;
}
