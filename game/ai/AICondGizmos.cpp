/*
 * Turns names written in AI scripts into prepared arguments, then answers script conditions from
 * them as floats. A parse looks a name up in the world given by AICondGizmos_World, which can be
 * one still loading, and stores the result as an untyped pointer or a number. A test later casts
 * that pointer back without a check, so it has to be paired with a parse that yields the type it
 * expects. Tests that need a world read WorldInfo_Current instead. A name that was not found
 * leaves a null pointer, which the tests have to answer without reading through it.
 */
#include "game/ai/AICondGizmos.h"

#include "davade/anim/qoanim.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondParse.h"
#include "game/ai/CharAIRecord.h"
#include "game/aiactions/LightBeamActions.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharSight.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SwordDeflectSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CondCutsceneSeams.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/turrets/GizmoTurret.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/WareGizmo.h"
#include "game/levels/LevelPhysics.h"

// Goes up once for each non-null name looked up, before the world is checked, so lookups that find
// nothing count too.
int32_t AICondGizmos_Lookups = 0;

namespace {

// Obstacle lock byte, turret state and dig state bits.
constexpr uint8_t kObstacleLockedOpen = 0x4;
constexpr uint8_t kObstacleLockedShut = 0x8;
// Either bit is enough: a state of 0x4, 0x8 or 0xC counts as destroyed, while 0x3 does not.
constexpr uint32_t kTurretDestroyed = 0x4 | 0x8;
constexpr uint8_t kDigDug = 0x80;

// An unchecked cast: it is valid only if the parse stored a gizmo, not a scene instance, cutscene
// or flow box.
GIZMO* Gizmo(AIScriptArg prepared) { return static_cast<GIZMO*>(prepared.pointer); }

GizmoSet* WorldGizmos() {
    const WorldInfo* world = AICondGizmos_World();
    return world ? world->gizmos : nullptr;
}

// Outputs are read with the force argument set, so that hidden or inactive
// gizmos answer too.
int32_t Output(AIScriptArg prepared, int32_t index) {
    // The gizmo may have been found while its world was loading, but its outputs are read through
    // the world being played. A missing gizmo or world gives 0, the same as a real output of 0, so
    // callers that care must check the pointer themselves.
    const WorldInfo* world = WorldInfo_Current;
    GIZMO* gizmo = Gizmo(prepared);
    return gizmo && world ? Gizmo_GetOutput(world->gizmos, gizmo, index, 1) : 0;
}

float OutputValue(AIScriptArg prepared, int32_t index) {
    // The output goes through unsigned before it becomes a float, so a negative one arrives as a
    // large positive number: -1 becomes 4294967295, which rounds to 4294967296.0f.
    return prepared.pointer ? float(uint32_t(Output(prepared, index))) : 0.0f;
}

// A gizmo of the kind of that type name (all kinds for null): its common
// record, or its class gizmo when objectOnly.
GIZMO* FindGizmo(const char* typeName, const char* name, bool objectOnly = false) {
    if (!name)
        return nullptr;
    ++AICondGizmos_Lookups;
    GizmoSet* set = WorldGizmos();
    if (!set)
        return nullptr;
    // A kind of -1 asks the search for all kinds, and it stays -1 only when no type name was
    // given.
    int32_t kind = -1;
    if (typeName) {
        kind = GizmoTypes_FindByName(typeName);
        // An unregistered kind must not widen the search to every kind.
        if (kind < 0)
            return nullptr;
    }
    // The two searches return different records behind the same pointer type, so objectOnly must
    // agree with what the paired test does with the pointer.
    if (objectOnly)
        return Gizmos_FindObjectByName(set, kind, name);
    return Gizmos_FindByName(set, kind, name);
}

// The level scene's special of that name.
QoSceneInstance* FindSceneSpecial(const char* name, QoHSpecial* handle) {
    *handle = {};
    // The handle has already been cleared, so it is empty on this path. Callers should use it only
    // when the returned instance is not null.
    if (!name)
        return nullptr;
    ++AICondGizmos_Lookups;
    const WorldInfo* world = AICondGizmos_World();
    // A special that is found by name but does not exist, according to its handle, is treated the
    // same as a name that was not found.
    if (!world || !QoSpecialFind(world->levelScene, handle, name) || !QoSpecialExists(handle))
        return nullptr;
    return QoSpecialGetInstance(handle);
}

// Lets callers pass an absent player or an unfound gizmo directly: both answer false before
// GizmoMagic_IsUsedBy is reached.
bool UsesMagic(const GameObject* character, AIScriptArg prepared) {
    return character && prepared.pointer && GizmoMagic_IsUsedBy(character, Gizmo(prepared)) != 0;
}

// On ground, and the ground body under it is one the platform carries with
// its base at or below the character.
bool OnPlatform(const GameObject* character, AIScriptArg prepared) {
    // A negative ground body is no body at all, so it is rejected here before being passed on as
    // an id.
    if (!character || !prepared.pointer || !character->onGround || character->groundBody < 0)
        return false;
    return GizmoMagic_PlatformCarries(Gizmo(prepared), character->groundBody, character->pos.y) !=
           0;
}

bool UsesLocomote(const GameObject* character, AIScriptArg prepared) {
    return character && prepared.pointer && GizLocomote_IsUsedBy(Gizmo(prepared), character) != 0;
}

// The track of an animated special's instance in the played level's scene;
// null when it has none.
const QoSceneTrack* AnimTrack(const QoSceneInstance* instance, const QoScene** scene) {
    const WorldInfo* world = WorldInfo_Current;
    *scene = world ? world->levelScene : nullptr;
    // The scene has been written by now even if null is returned. When a track does come back, the
    // scene is certain to be non-null, and AnimationFinished relies on that.
    if (!instance || !*scene)
        return nullptr;
    // The prepared argument carries only the instance, so the handle is rebuilt from it and the
    // current level scene. The casts are there because the handle's members are not const.
    const QoHSpecial handle = {const_cast<QoScene*>(*scene), nullptr,
                               const_cast<QoSceneInstance*>(instance)};
    return QoSpecialGetAnimTrack(&handle);
}

const CutsceneInst* Cutscene(AIScriptArg prepared) {
    return static_cast<const CutsceneInst*>(prepared.pointer);
}

}  // namespace

WorldInfo* AICondGizmos_World() {
    // The record a load fills is this thread's only while this thread runs
    // that load; any other thread (the main thread during a background load)
    // looks in the level being played.
    if (WorldInfo* loading = WorldInfo_LoadingHere())
        return loading;
    // Can be null, so each caller checks the result before using it.
    return WorldInfo_Current;
}

// ---------------------------------------------------------------------------
// Parses

#define AICONDGIZMOS_KIND_PARSE(fn, typeName)                 \
    AIScriptArg fn(AISys*, const char* argument, AIScript*) { \
        return AICond_Pointer(FindGizmo(typeName, argument)); \
    }

// The quoted kind has to match a registered type name. If it does not, FindGizmo returns null for
// every argument and the conditions using it see an unfound gizmo, with no error raised.
// AICondGizmos_ParseAnyGizmo passes null to search all kinds.
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseObstacle, "GizObstacle")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseSpecial, "QoSpecial")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseMagic, "Magic")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseSwitch, "GizSwitch")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseTurret, "GizTurret")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseLocomote, "GizLocomote")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseBuildIt, "GizBuildit")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseBlowUp, "Blowup")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseLedge, "Ledge")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseGrapple, "Grapple")
AICONDGIZMOS_KIND_PARSE(AICondGizmos_ParseAnyGizmo, nullptr)

#undef AICONDGIZMOS_KIND_PARSE

AIScriptArg AICondGizmos_ParseDig(AISys*, const char* argument, AIScript*) {
    // Asks for the class gizmo rather than the common record, as AICondGizmos_ParseItem does.
    return AICond_Pointer(FindGizmo("GizDig", argument, true));
}

AIScriptArg AICondGizmos_ParseItem(AISys*, const char* argument, AIScript*) {
    return AICond_Pointer(FindGizmo("GizItem", argument, true));
}

AIScriptArg AICondGizmos_ParseMagicPlatform(AISys*, const char* argument, AIScript*) {
    GIZMO* magic = FindGizmo("Magic", argument);
    // A Magic gizmo without the platform flag is prepared as null, so the platform tests answer 0
    // for it just as they do for an unknown name.
    return AICond_Pointer(GizmoMagic_Flags(magic) & kGizmoMagicPlatform ? magic : nullptr);
}

AIScriptArg AICondGizmos_ParsePickup(AISys*, const char* argument, AIScript*) {
    if (!argument)
        return AICond_Pointer(nullptr);
    ++AICondGizmos_Lookups;
    WorldInfo* world = AICondGizmos_World();
    return AICond_Pointer(world ? Pickups_FindGizmoByName(world, argument) : nullptr);
}

AIScriptArg AICondGizmos_ParseSceneSpecial(AISys*, const char* argument, AIScript*) {
    QoHSpecial handle;
    // Only the instance outlives this call. The handle is a local, which is why AnimTrack has to
    // build a new one.
    return AICond_Pointer(FindSceneSpecial(argument, &handle));
}

AIScriptArg AICondGizmos_ParseSpecialAnim(AISys*, const char* argument, AIScript*) {
    QoHSpecial handle;
    QoSceneInstance* instance = FindSceneSpecial(argument, &handle);
    // A special that exists but has no animation is prepared as null, like one that was not found.
    return AICond_Pointer(instance && QoSpecialGetAnim(&handle) ? instance : nullptr);
}

AIScriptArg AICondGizmos_ParseSceneBody(AISys*, const char* argument, AIScript*) {
    QoHSpecial handle;
    const QoSceneInstance* instance = FindSceneSpecial(argument, &handle);
    WorldInfo* world = AICondGizmos_World();
    // This parse yields a number, not a pointer, and -1 stands for no body. It must not be paired
    // with a test that reads prepared.pointer.
    if (!instance || !world || !world->camScene)
        return AICond_Number(-1);
    // The collision scene's instances share the level scene's instance ids.
    return AICond_Number(CharMotion_BodyId(
        Scene_FindBody(world->camScene, WorldInfo_PhysicsWorld(world), instance->visibilityIndex)));
}

AIScriptArg AICondGizmos_ParseCutscene(AISys*, const char* argument, AIScript*) {
    if (!argument)
        return AICond_Pointer(nullptr);
    ++AICondGizmos_Lookups;
    const WorldInfo* world = AICondGizmos_World();
    return AICond_Pointer(world ? Cutscene_FindInstance(world->cutscenes, argument) : nullptr);
}

AIScriptArg AICondGizmos_ParseFlowBox(AISys*, const char* argument, AIScript*) {
    if (!argument)
        return AICond_Pointer(nullptr);
    ++AICondGizmos_Lookups;
    const WorldInfo* world = AICondGizmos_World();
    return AICond_Pointer(world ? GizFlow_FindBoxByName(world->gizFlow, argument) : nullptr);
}

// ---------------------------------------------------------------------------
// Tests

#define AICONDGIZMOS_TEST(name)                                                                 \
    float AICondGizmos_##name(                                                                  \
        AISys*, [[maybe_unused]] AIScriptInst* instance, [[maybe_unused]] AICreature* creature, \
        [[maybe_unused]] const char* argument, [[maybe_unused]] AIScriptArg prepared)

// The pointer check matters because Output gives 0 for a missing gizmo, which would otherwise read
// as being at the start.
AICONDGIZMOS_TEST(AtStart) { return AICond_Flag(prepared.pointer && Output(prepared, 1) == 0); }

// Reads output 0 where AtStart reads output 1, so neither test is simply the opposite of the
// other.
AICONDGIZMOS_TEST(AtEnd) { return AICond_Flag(prepared.pointer && Output(prepared, 0) != 0); }

// The two lock bits are tested separately: a lock byte of 0x4 passes this test only, 0x8 passes
// LockedShut only, and 0xC passes both.
AICONDGIZMOS_TEST(LockedOpen) {
    return AICond_Flag(GizObstacle_LockByte(Gizmo(prepared)) & kObstacleLockedOpen);
}

AICONDGIZMOS_TEST(LockedShut) {
    return AICond_Flag(GizObstacle_LockByte(Gizmo(prepared)) & kObstacleLockedShut);
}

AICONDGIZMOS_TEST(OpenedByPlayer) {
    const GameObject* worker = GizObstacle_LastWorker(Gizmo(prepared));
    // The worker must be checked for null first. With no worker and no first player, comparing the
    // two null pointers would answer true.
    return AICond_Flag(worker && worker == AICond_Player(0));
}

AICONDGIZMOS_TEST(OpenedByEitherPlayer) {
    const GameObject* worker = GizObstacle_LastWorker(Gizmo(prepared));
    return AICond_Flag(worker && (worker == AICond_Player(0) || worker == AICond_Player(1)));
}

AICONDGIZMOS_TEST(TurretAlive) {
    // The flag test is negated, so without the pointer check a turret that was not found could be
    // reported as alive.
    return AICond_Flag(prepared.pointer &&
                       !(GizmoTurret_StateFlags(Gizmo(prepared)) & kTurretDestroyed));
}

AICONDGIZMOS_TEST(BuildItComplete) {
    return AICond_Flag(
        GizmoBuildIt_IsFinished(GizmoBuildIt_From(const_cast<GIZMO*>(Gizmo(prepared)))));
}

AICONDGIZMOS_TEST(DigComplete) { return AICond_Flag(GizDig_StateByte(Gizmo(prepared)) & kDigDug); }

// Returns the output's value itself, not a 0 or 1 flag, as do the three tests that follow.
AICONDGIZMOS_TEST(Output0) { return OutputValue(prepared, 0); }

AICONDGIZMOS_TEST(Output1) { return OutputValue(prepared, 1); }

AICONDGIZMOS_TEST(Output2) { return OutputValue(prepared, 2); }

AICONDGIZMOS_TEST(Output3) { return OutputValue(prepared, 3); }

AICONDGIZMOS_TEST(Visibility) {
    const WorldInfo* world = WorldInfo_Current;
    return AICond_Flag(prepared.pointer && world &&
                       Gizmo_IsVisible(world->gizmos, Gizmo(prepared)));
}

AICONDGIZMOS_TEST(UsingForce) { return AICond_Flag(UsesMagic(AICond_Own(creature), prepared)); }

AICONDGIZMOS_TEST(PlayerUsingForce) { return AICond_Flag(UsesMagic(AICond_Player(0), prepared)); }

AICONDGIZMOS_TEST(EitherPlayerUsingForce) {
    return AICond_Flag(UsesMagic(AICond_Player(0), prepared) ||
                       UsesMagic(AICond_Player(1), prepared));
}

// Asks about use by anyone: the in-use flag or a recorded user is enough, and no particular
// character is compared.
AICONDGIZMOS_TEST(ForceBeingUsed) {
    const GIZMO* magic = Gizmo(prepared);
    return AICond_Flag(magic &&
                       ((GizmoMagic_Flags(magic) & kGizmoMagicInUse) || GizmoMagic_User(magic)));
}

// Reads GizmoMagic_CanUse, whereas ForceFinished reads GizmoMagic_IsFinished, so the two tests are
// not interchangeable.
AICONDGIZMOS_TEST(ForceComplete) {
    return AICond_Flag(prepared.pointer && GizmoMagic_CanUse(Gizmo(prepared)) != 0);
}

AICONDGIZMOS_TEST(ForceFinished) {
    return AICond_Flag(prepared.pointer && GizmoMagic_IsFinished(Gizmo(prepared)) != 0);
}

// Unlike its neighbours, this test expects a character in the prepared pointer, not a gizmo. With
// no argument it tests the creature's own character.
AICONDGIZMOS_TEST(MagicPushing) {
    // A name that was not found tests nobody, not own.
    const GameObject* character =
        argument ? static_cast<const GameObject*>(prepared.pointer) : AICond_Own(creature);
    return AICond_Flag(character && CharSight_In(character, CharContextId_MagicPush));
}

AICONDGIZMOS_TEST(OnForcePlatform) {
    return AICond_Flag(OnPlatform(AICond_Own(creature), prepared));
}

AICONDGIZMOS_TEST(PlayerOnForcePlatform) {
    return AICond_Flag(OnPlatform(AICond_Player(0), prepared));
}

AICONDGIZMOS_TEST(EitherPlayerOnForcePlatform) {
    return AICond_Flag(OnPlatform(AICond_Player(0), prepared) ||
                       OnPlatform(AICond_Player(1), prepared));
}

AICONDGIZMOS_TEST(EitherPlayerUsingLocomote) {
    return AICond_Flag(UsesLocomote(AICond_Player(0), prepared) ||
                       UsesLocomote(AICond_Player(1), prepared));
}

// Script names count players from one but slots count from zero, so Player1 is slot 0 and Player2
// is slot 1.
AICONDGIZMOS_TEST(Player1UsingLocomote) {
    return AICond_Flag(UsesLocomote(AICond_Player(0), prepared));
}

AICONDGIZMOS_TEST(Player2UsingLocomote) {
    return AICond_Flag(UsesLocomote(AICond_Player(1), prepared));
}

AICONDGIZMOS_TEST(ItemBeenPickedUp) {
    // The item parse finds only class gizmos of the item kind: GizItem.
    const auto* item = static_cast<const GizItem*>(static_cast<GizmoBase*>(Gizmo(prepared)));
    return AICond_Flag(item && (item->flagsB & kGizItemTaken));
}

AICONDGIZMOS_TEST(PickupTurnedOn) {
    const auto* gizmo = static_cast<const GizmoBase*>(Gizmo(prepared));
    return AICond_Flag(Pickup_IsSwitchedOn(GizmoPickup_From(gizmo)) != 0);
}

// Reads the flag on a scene instance, so it needs a scene special. Visibility asks the gizmo
// system instead and needs a gizmo.
AICONDGIZMOS_TEST(IsVisible) {
    const auto* special = static_cast<const QoSceneInstance*>(prepared.pointer);
    return AICond_Flag(special && (special->flags & kQoInstanceVisible));
}

AICONDGIZMOS_TEST(AnimationFinished) {
    const auto* special = static_cast<const QoSceneInstance*>(prepared.pointer);
    const QoScene* scene = nullptr;
    const QoSceneTrack* track = AnimTrack(special, &scene);
    // Both halves are needed. For a 30-frame animation, a track stopped at 30 is finished, one
    // stopped at 12 is not, and one still playing at 30 is not. Having no track also answers 0.
    return AICond_Flag(track && !(track->flags & kQoTrackPlaying) &&
                       track->time >= QoSceneAnimGetNumFrames(scene, special));
}

AICONDGIZMOS_TEST(RigidAnimFrame) {
    const QoScene* scene = nullptr;
    const QoSceneTrack* track =
        AnimTrack(static_cast<const QoSceneInstance*>(prepared.pointer), &scene);
    // With no track the answer is 1.0f, not 0, which a script cannot tell apart from a track that
    // is at time 1.
    return track ? track->time : 1.0f;
}

// No search happens here: the answer is whatever the parse found when the argument was prepared.
AICONDGIZMOS_TEST(CutSceneExists) { return AICond_Flag(prepared.pointer != nullptr); }

AICONDGIZMOS_TEST(CutSceneStarted) {
    const CutsceneInst* cutscene = Cutscene(prepared);
    return AICond_Flag(cutscene && (cutscene->flagsA & kCutsceneRunning));
}

AICONDGIZMOS_TEST(CutSceneFinished) {
    // The finished test answers -1 for finished.
    return AICond_Flag(CutsceneInst_IsFinished(Cutscene(prepared)) != 0);
}

AICONDGIZMOS_TEST(CutScenePlaying) {
    const CutsceneInst* playing = CutsceneQueue_Playing();
    const int32_t queued = CutsceneQueue_Count();
    // With nothing playing and nothing queued the answer is 0, whether or not a cutscene was
    // named.
    if (!playing && queued <= 0)
        return 0.0f;
    // Without a name, any cutscene that is playing or queued will do.
    if (!argument)
        return 1.0f;
    const CutsceneInst* named = Cutscene(prepared);
    // Must come before the comparison with the playing cutscene. That one is null when cutscenes
    // are only queued, and an unfound name would then match it.
    if (!named)
        return 0.0f;
    if (named == playing)
        return 1.0f;
    // A cutscene still waiting in the queue counts as playing. With two queued and the named one
    // at index 1, the second pass returns 1.
    for (int32_t i = 0; i < queued; ++i)
        if (CutsceneQueue_At(i) == named)
            return 1.0f;
    return 0.0f;
}

AICONDGIZMOS_TEST(FlowBoxComplete) {
    const auto* box = static_cast<const FLOWBOX*>(prepared.pointer);
    return AICond_Flag(box && (box->flags & kFlowDone));
}

// The only test here that uses the script instance. It ignores the prepared argument and passes on
// the result of AIActions_LightBeamHit unchanged.
AICONDGIZMOS_TEST(HitByMyLightBeam) { return AIActions_LightBeamHit(instance); }

// Returns a count rather than a flag, and takes no account of the argument or the creature.
AICONDGIZMOS_TEST(NumberOfActiveSwords) { return float(Swords_ActiveCount()); }

#undef AICONDGIZMOS_TEST
