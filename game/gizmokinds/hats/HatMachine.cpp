/*
 * Runs wardrobes that change a character's hat, from loading and saving through to per-frame use
 * and drawing. HatMachine_CharacterUpdate drives each character: outside the state it offers a
 * near wardrobe and may start a use, and inside the state it runs that use to its end. The two
 * sides share the character's context (object, animation, timer) and the wardrobe's busy bit,
 * phase and animTime. The manager reads animTime through HatMachine_BodyFrame to time sounds,
 * doors and body, so a use has one clock. The kind index must be set by HatMachine_Describe before
 * managers can be made or targets recognised.
 */
#include "game/gizmokinds/hats/HatMachine.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareTote.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelBorrow.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cstring>

// Indexed in step with kHatMachineSoundFrames: entry i is played once the body frame reaches mark
// i.
const char* const kHatMachineSoundNames[kHatMachineSounds] = {"Wardrobeenter", "Wardrobeuse",
                                                              "Wardrobeexit"};

namespace {

constexpr float kHatMachineProbeRange = 1.0f;
constexpr float kHatMachineUseLift = 0.005f;
// A squared distance, used as the start value of the search, so a wardrobe about 31,600 units away
// or farther is not found.
constexpr float kHatMachineNone = 1.0e9f;
constexpr float kHatMachineReachPad = 0.25f;
// Glow per second: a full fade from 0 to 1 takes a quarter of a second.
constexpr float kHatMachineGlowRate = 4.0f;
// Counts the terminator, so 31 characters of an old name are kept. LoadData copies this many bytes
// into the gizmo's name, which must be at least as large.
constexpr int32_t kHatMachineOldNameSize = 32;
constexpr QoVec kHatMachineDoorOffsets[2] = {{-0.1905f, 0.1372f, -0.16f},
                                             {0.1905f, 0.1372f, -0.16f}};

// One setting for all characters. It is private to this file and changed only by the two test
// functions at its end, so expiry stays off until one of them sets a time.
struct HatMachineGlobals {
    float hatTime = 0.0f;  // 0: hats never expire
    int32_t hatOffEffect = -1;
};
constinit HatMachineGlobals g_hatMachine;

GizmoHatMachine* HatMachine_of(GizmoBase* g) { return static_cast<GizmoHatMachine*>(g); }

// The offset turned about y by the yaw.
QoVec HatMachine_turn(const QoVec& v, uint16_t yaw) {
    // Angles are 16-bit with 0x8000 as half a turn. At yaw 0x4000 (sine 1, cosine 0) the offset
    // (0, 0, -0.38) becomes (-0.38, 0, 0); y passes through unchanged.
    const float s = QoSinAng(yaw);
    const float c = QoCosAng(yaw);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// The wardrobe a gizmo header stands for: a class gizmo of the kind.
GizmoHatMachine* HatMachine_fromTarget(void* target) {
    // The kind is tested for being negative before the narrowing compare, since -1 cast to uint8_t
    // would be 255 and could match a real index. Null, or a gizmo of another kind, gives null, and
    // callers rely on that.
    auto* header = static_cast<GIZMO*>(target);
    if (!header || !header->classFlag || GizKind_HatMachine < 0 ||
        header->kindIndex != uint8_t(GizKind_HatMachine))
        return nullptr;
    return static_cast<GizmoHatMachine*>(static_cast<GizmoBase*>(header));
}

// The world matrix: turned about y by the yaw, at the position.
void HatMachine_place(GizmoHatMachine* w) {
    Gizmo_MtxFromAngles(&w->worldMatrix, 0, w->angleY, 0);
    w->worldMatrix.m[3][0] = w->position.x;
    w->worldMatrix.m[3][1] = w->position.y;
    w->worldMatrix.m[3][2] = w->position.z;
}

// The finished bit is not part of this test; HatMachine_FindNearest checks it separately.
bool HatMachine_usable(const GizmoHatMachine* w) {
    return (w->flags & kGizmoActive) && (w->flags & kGizmoVisible) &&
           !(w->wardrobeFlags & kHatMachineBusy);
}

// Clearing the sound marks lets the next use play all three again, and animTime 0 puts the body
// back at frame 0. The busy bit is left alone: HatMachine_free clears that too.
void HatMachine_toIdle(GizmoHatMachine* w) {
    w->usePhase = kHatPhaseIdle;
    w->animTime = 0.0f;
    std::memset(w->soundsPlayed, 0, sizeof w->soundsPlayed);
}

void HatMachine_free(GizmoHatMachine* w) {
    w->wardrobeFlags &= uint8_t(~kHatMachineBusy);
    HatMachine_toIdle(w);
}

// A rate of zero counts as 1, otherwise the body frame would never advance and no sound mark would
// be reached.
float HatMachine_bodyRate(const ZuboSpecial* body) {
    return body->speedScale != 0.0f ? body->speedScale : 1.0f;
}

// Loads the context timer with the animation's length. HatMachine_runUse counts that timer down
// and takes its next step when it runs out.
void HatMachine_playAnim(GameObject* ch, int32_t anim) {
    ch->ctx.ctxAnim = int16_t(anim);
    const float d = CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0);
    ch->ctx.ctxDuration = d;
    ch->ctx.ctxTimer = d;
    CharAnimPlayer_SetAnim(&ch->anim, anim);
}

bool HatMachine_facingLocked(const GameObject* ch) {
    return (ch->modeFlags & kModeFlagHeadingLocked) != 0;
}

// The character's wardrobe offered this frame, else the one shown.
GizmoHatMachine* HatMachine_target(const GameObject* ch) {
    // A target offered this frame decides alone: if it is of another kind the answer is null, with
    // no fall back to the older interaction.
    if (ch->interactFrameTarget)
        return ch->interactFrameKind == kHatMachineInteractionKind
                   ? HatMachine_fromTarget(ch->interactFrameTarget)
                   : nullptr;
    return ch->interactionKind == kHatMachineInteractionKind
               ? HatMachine_fromTarget(ch->interaction)
               : nullptr;
}

// The wardrobe is released together with the character's state, because a busy bit left set would
// make HatMachine_usable refuse it from then on. A null wardrobe only ends the state.
void HatMachine_endState(GameObject* ch, GizmoHatMachine* w) {
    if (w)
        HatMachine_free(w);
    leap::Leave(ch);
}

// The hat the wardrobe gives: muffs from the game's hat scene (the level's).
void HatMachine_giveMuffs(GameObject* ch, CharTypeData* costume) {
    // The model name is drawn at random for each use, from the set the costume's flag selects.
    const char* name =
        HatMachine_MuffsName(Rand16(), (costume->flagWords[0] & kCharFlag1SecondMuffs) != 0);
    WorldInfo* world = WorldInfo_Current;
    // The handle is cleared first so that a failed search does not leave the previous muffs in it.
    // The character's hat is pointed at the costume only when the model is found.
    QoSpecialClear(&costume->hatSpecial);
    if (world && world->levelScene && QoSpecialFind(world->levelScene, &costume->hatSpecial, name))
        ch->hat = costume;
    costume->layerRule = kHatKindMuffs;
}

// The hat choice is kept in the character's type data, hence the cast away from const. An
// alternative hat the character does not have, or a hat kind not listed here, changes nothing.
void HatMachine_changeHat(GameObject* ch, const GizmoHatMachine* w) {
    auto* costume = const_cast<CharTypeData*>(leap::Data(ch));
    if (!costume)
        return;
    if (w->hatKind == kHatKindNone)
        costume->layerRule = kHatKindNone;
    else if (w->hatKind == kHatKindAlt && costume->altHat)
        costume->layerRule = kHatKindAlt;
    else if (w->hatKind == kHatKindMuffs)
        HatMachine_giveMuffs(ch, costume);
}

// Counts up while a hat is worn, then removes it on the first call that finds the timer above the
// limit. With a limit of 1.0 and frames of 0.5 s the timer goes 0.5, 1.0, 1.5 and the fourth call
// takes the hat off.
void HatMachine_hatExpiry(GameObject* ch) {
    if (g_hatMachine.hatTime == 0.0f)
        return;
    auto* costume = const_cast<CharTypeData*>(leap::Data(ch));
    if (!costume)
        return;
    if (ch->hatTimer <= g_hatMachine.hatTime) {
        // Without a hat the timer stands still.
        if (costume->layerRule != kHatKindNone)
            ch->hatTimer += GameFrameTime;
        return;
    }
    Particles_FireEffect(g_hatMachine.hatOffEffect, &ch->pos, 0.0f);
    costume->layerRule = kHatKindNone;
    ch->hat = nullptr;
    ch->hatTimer = 0.0f;
}

// Makes the offer first and then tries to start, so a character can walk into reach and begin a
// use in the same frame. An offer already made this frame is not replaced.
void HatMachine_tryStart(WorldInfo* world, GameObject* ch, uint32_t usePressed) {
    if (!ch->interactFrameTarget) {
        float d = kHatMachineNone;
        if (GizmoHatMachine* w = HatMachine_FindNearest(world, &ch->pos, ch, &d)) {
            // The distance found is squared, so the reach is squared too. A radius of 0.35 with
            // scale 1 reaches 0.6 and compares against 0.36; scale 2 doubles the reach to 1.2 and
            // compares against 1.44.
            const float reach = (ch->radius + kHatMachineReachPad) * w->useScale;
            if (d < reach * reach)
                Character_SetInteractTarget(ch, w, kHatMachineInteractionKind);
        }
    }
    GizmoHatMachine* w = HatMachine_target(ch);
    // Tested again because the target may come from an earlier frame or another caller, and
    // another character may have taken the wardrobe since.
    if (!w || !HatMachine_usable(w))
        return;
    // A control request of 2 with a non-zero argument starts the use without the button.
    if (!usePressed && !(ch->controlRequest == 2 && ch->controlRequestArg))
        return;
    if (ch->carryCurrent)
        Char_PutAwayItem(ch, ch->carryCurrent, 0, 1, 0);
    if (w->hatKind == kHatKindRefuse)
        return;
    // Heading and target heading are set together so the character does not turn back towards an
    // older target.
    if (!HatMachine_facingLocked(ch))
        ch->heading = ch->targetHeading = w->angleY;
    leap::Enter(ch, CharContextId_HatMachine);
    // Later frames find the wardrobe through this pointer, both to run the use and to pull the
    // character in.
    ch->ctx.ctxObject = w;
    HatMachine_playAnim(ch, kHatMachineEnterAnim);
    // Reserves the wardrobe: other characters are neither offered it nor able to start it until
    // HatMachine_free clears the bit.
    w->wardrobeFlags |= kHatMachineBusy;
    w->usePhase = kHatPhaseSteppedIn;
    w->animTime = 0.0f;
}

// Steps one use per frame. The context timer runs out twice: after the enter animation the hat is
// changed and the exit animation starts, and after the exit animation the state ends and the
// wardrobe is freed.
void HatMachine_runUse(WorldInfo* world, GameObject* ch) {
    GizmoHatMachine* w = HatMachine_fromTarget(ch->ctx.ctxObject);
    if (!w) {
        // The wardrobe it was using is taken to be the nearest; it is freed
        // as well as set idle, or it would stay busy for good.
        float d = kHatMachineNone;
        // The null character matters: with one given, the search skips busy wardrobes, and the one
        // being used is busy.
        if (GizmoHatMachine* nearest = HatMachine_FindNearest(world, &ch->pos, nullptr, &d))
            HatMachine_endState(ch, nearest);
        return;
    }
    Character_SetInteractTarget(ch, w, kHatMachineInteractionKind);
    const int32_t anim = ch->ctx.ctxAnim;
    // An animation the character has but is no longer playing means the use was interrupted, so it
    // ends here without the remaining steps. A character lacking the animation goes by the timer
    // alone.
    if (leap::Has(ch, anim) && !leap::Playing(ch, anim)) {
        HatMachine_endState(ch, w);
        return;
    }
    if (w->usePhase == kHatPhaseSteppedIn)
        w->usePhase = kHatPhaseInUse;
    // Not reset when the exit animation starts, so the body frame and its sound marks run on
    // across both animations.
    w->animTime += GameFrameTime;
    ch->ctx.ctxTimer -= GameFrameTime;
    // An enter animation of 1.0 s at frames of 0.25 s reaches 0 on the fourth call, and that same
    // call goes on to change the hat.
    if (ch->ctx.ctxTimer > 0.0f)
        return;
    // The phase tells the two expiries apart: it is in-use at the first and changed at the second.
    if (w->usePhase != kHatPhaseInUse) {
        HatMachine_endState(ch, w);
        return;
    }
    HatMachine_changeHat(ch, w);
    HatMachine_playAnim(ch, kHatMachineExitAnim);
    w->usePhase = kHatPhaseChanged;
    // Half a turn, so the character comes out facing the other way. The sum is cut to 16 bits and
    // wraps: 0xC000 becomes 0x4000.
    if (!HatMachine_facingLocked(ch))
        ch->heading = ch->targetHeading = uint16_t(ch->heading + 0x8000);
}

}  // namespace

// ---------------------------------------------------------------------------
// The wardrobe

int GizmoHatMachine::GetOutputCount() { return 1; }

int GizmoHatMachine::GetOutput(int, int) { return (wardrobeFlags & kHatMachineFinished) ? 1 : 0; }

const char* GizmoHatMachine::GetOutputName(int index) { return index == 0 ? "Finished" : nullptr; }

// Switching on runs the whole of Init, which probes the ground again, sets the visible flag and
// drops any busy or finished bit. Switching off only clears the flag; a use under way continues,
// as HatMachine_runUse does not look at it.
int GizmoHatMachine::SetActive(int on) {
    if (!on) {
        flags &= uint16_t(~kGizmoActive);
        return 0;
    }
    flags |= kGizmoActive;
    Init(WorldInfo_Current);
    return 0;
}

void GizmoHatMachine::SetVisible(int on) {
    if (on)
        flags |= kGizmoVisible;
    else
        flags &= uint16_t(~kGizmoVisible);
    // The body has a visibility of its own besides the gizmo flag, and Draw reads it back before
    // drawing the doors.
    if (body)
        if (const QoHSpecial* h = body->GetHandle())
            QoSpecialSetVisible(h, on ? 1 : 0, 0);
}

void GizmoHatMachine::Init(WorldInfo* world) {
    const bool ground = world && world->levelScene;
    // The stand point lies 0.38 along the wardrobe's negative z, whatever the use offset is.
    QoVec stand = HatMachine_turn({0.0f, 0.0f, -0.38f}, angleY);
    stand.x += position.x;
    stand.y += position.y;
    stand.z += position.z;
    standPoint = stand;
    // Without a level scene or ground the height is the no-ground value, and
    // HatMachine_FindNearest then leaves this wardrobe out for characters.
    standPoint.y =
        ground ? ProbeGroundHeight(nullptr, &stand, kHatMachineProbeRange, 0) : kHatMachineNoGround;
    QoVec use = HatMachine_GetUsePoint(this);
    // The offset's y is a world height once Init has run, so the probe starts from the wardrobe's
    // own height instead. Repeated calls therefore probe from the same place.
    use.y = position.y;
    const float h =
        ground ? ProbeGroundHeight(nullptr, &use, kHatMachineProbeRange, 0) : kHatMachineNoGround;
    if (h != kHatMachineNoGround) {
        // Ground at 2.0 gives 2.005, just above the surface. With no ground found, the loaded y
        // and the tilt stay as they were.
        useOffset.y = h + kHatMachineUseLift;
        // The probe gives no slope: the marker lies flat.
        const QoVec up = {0.0f, 1.0f, 0.0f};
        DirToAnglesXZ(&up, &tiltX, &tiltZ);
    }
    flags |= kGizmoVisible | kGizmoActive;
    wardrobeFlags &= uint8_t(~(kHatMachineBusy | kHatMachineFinished));
    HatMachine_toIdle(this);
    HatMachine_place(this);
}

// Reads the fields in the order SaveData writes them, with extra fields for older versions. What a
// version lacks keeps the constructor's value: below 4 the use offset stays (0, 0, -0.38) and the
// scale 1.
int GizmoHatMachine::LoadData(WorldInfo* world, int sectionVersion) {
    const int v = sectionVersion;
    if (v < 8) {
        // The old name: an int32 length, then that many bytes; the field
        // keeps 31 characters and the rest is skipped.
        const int32_t n = BinFileReadInt();
        // Checked before use, since a negative or oversized length would otherwise drive the read
        // and the skip below.
        if (n < 0 || n > BinFileBytesLeft())
            return 0;
        char buffer[kHatMachineOldNameSize] = {};
        // A length of 40 reads 31 bytes and skips 9, which leaves the stream at the position
        // field. The zeroed buffer supplies the terminator.
        const int32_t kept = n < kHatMachineOldNameSize - 1 ? n : kHatMachineOldNameSize - 1;
        BinFileRead(buffer, kept);
        BinFileSkip(n - kept);
        std::memcpy(name, buffer, sizeof buffer);
        BinFileReadVec(&position);
    }
    angleY = BinFileReadUShort();
    hatKind = BinFileReadByte();
    // Versions 3 to 5 hold one more byte here; it must be consumed or the fields after it would be
    // read one byte off.
    reservedByte = (v >= 3 && v <= 5) ? BinFileReadByte() : 114;
    if (v >= 4) {
        BinFileReadVec(&useOffset);
        useScale = BinFileReadFloat();
    }
    if (v >= 5 && (BinFileReadByte() & 1))
        wardrobeFlags |= kHatMachineHideMarker;
    // One test covers all the reads above, and it comes before the body is added so that a
    // truncated section adds none.
    if (BinFileBytesPastEnd() > 0)
        return 0;
    // The body at the gizmo matrix.
    HatMachine_place(this);
    if (world) {
        const ZuboSpecial* def = Level_FindSpecial(nullptr, world, kHatMachineBodyName);
        auto* list = static_cast<ZuboSpecialList*>(world->specialList);
        // The matrix was placed above because it is handed over here. The test for an existing
        // body keeps a second load from adding another.
        if (def && list && !body)
            body = list->Add(def, &worldMatrix, this, 1);
    }
    return v == 7 || v == 8 ? 1 : 0;
}

// The order and widths must match what LoadData reads for version 8; a change here needs a new
// section version and a branch there.
int GizmoHatMachine::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleY);
    GizWrite_UChar(hatKind);
    GizWrite_Vec3(&useOffset);
    GizWrite_Float(useScale);
    GizWrite_UChar((wardrobeFlags & kHatMachineHideMarker) ? 1 : 0);
    return 1;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoHatMachineManager::PostUpdate(WorldInfo* world, float dt) {
    // Sounds follow the body frame and not the character. At rate 1, 0.5 s is frame 30: past mark
    // 20, so the first sound has played, while the second waits for frame 61.
    if (!world)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoHatMachine* w = HatMachine_of(g);
        const float frame = HatMachine_BodyFrame(w);
        // One sound a frame: a frame skipped past two marks plays the
        // second on the next frame.
        for (int32_t i = 0; i < kHatMachineSounds; ++i) {
            if (w->soundsPlayed[i] || frame < kHatMachineSoundFrames[i])
                continue;
            // Marked even when there is no sound interface or sample, so the search is not
            // repeated each frame.
            w->soundsPlayed[i] = 1;
            const int32_t id =
                g_soundInterface ? g_soundInterface->FindSample(kHatMachineSoundNames[i]) : -1;
            Sfx_PlayRaw(id, &w->position, 0);
            break;
        }
        // The marker glows only for a wardrobe that can be used now, unless the display override
        // lights them all.
        const bool lit = Gizmo_DisplayOverride ||
                         ((w->flags & kGizmoVisible) && (w->flags & kGizmoActive) &&
                          !(w->wardrobeFlags & (kHatMachineBusy | kHatMachineFinished)));
        const float target = lit ? 1.0f : 0.0f;
        const float step = kHatMachineGlowRate * dt;
        // The step is clamped so the glow lands on its target: from 0.95 with a step of 0.067 it
        // becomes 1.0, not 1.017.
        if (w->glow < target)
            w->glow = w->glow + step < target ? w->glow + step : target;
        else if (w->glow > target)
            w->glow = w->glow - step > target ? w->glow - step : target;
    }
}

void GizmoHatMachineManager::Draw(WorldInfo* world, float) {
    if (!world)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoHatMachine* w = HatMachine_of(g);
        if (!(w->flags & kGizmoVisible) && !Gizmo_DisplayOverride)
            continue;
        // Hiding the marker does not hide the doors or the body, which are handled below.
        if (!(w->wardrobeFlags & kHatMachineHideMarker)) {
            const QoVec use = HatMachine_GetUsePoint(w);
            DrawPulsingMarkers(world, &use, w->tiltX, w->tiltZ, w->glow, 1.0f, -1, -1);
        }
        const QoHSpecial* shown = w->body ? w->body->GetHandle() : nullptr;
        // A body without a handle is still drawn; only a missing body or a hidden handle skips the
        // rest.
        if (!w->body || (shown && !QoSpecialIsVisible(shown)))
            continue;
        // An idle wardrobe is thus shown at frame 1, while the sound marks compare against the
        // count from 0.
        const float frame = HatMachine_BodyFrame(w) + 1.0f;
        for (int32_t i = 0; i < 2; ++i) {
            const QoHSpecial* door = WorldInfo_GetSpecial(world, kHatMachineDoorSpecials[i]);
            if (!door)
                continue;
            QoMtx local;
            // The second door is turned by half a turn relative to the first.
            Gizmo_MtxFromAngles(&local, 0, uint16_t(i == 1 ? 0x8000 : 0), 0);
            const QoVec at = HatMachine_turn(kHatMachineDoorOffsets[i], w->angleY);
            local.m[3][0] = at.x;
            local.m[3][1] = at.y;
            local.m[3][2] = at.z;
            QoMtx placed;
            QoMtxMul(&placed, &local, &w->worldMatrix);
            // The two door specials come from the world's table and are shared by all its
            // wardrobes, so the frame has to be set before each draw.
            QoSpecialSetAnimFrame(door, int32_t(frame));
            QoSpecialDrawAt(door, &placed);
        }
        w->body->SetAnimTime(frame);
        w->body->SetWorldMatrix(&w->worldMatrix);
    }
}

// A world without wardrobes has no record, which is why StoreProgress accepts null.
void* GizmoHatMachineManager::CreateProgress(WorldInfo*) {
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoHatMachineManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // Defaults go in first, then the wardrobes' own active and visible bits are stored over them.
    HatMachine_InitProgress(world, record);
    GizmoProgress_StoreActiveVisible(this, record);
}

void GizmoHatMachineManager::RestoreProgress(WorldInfo* world, void* progress) {
    GizmoProgress_RestoreActiveVisible(this, world, static_cast<GizmoProgress*>(progress));
}

int GizmoHatMachineManager::GetSectionVersion() { return kHatMachineSectionVersion; }

void GizmoHatMachineManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    // A level without wardrobes adds none of the sounds to the list.
    if (!gizmos.Head() || !g_soundInterface)
        return;
    for (const char* sound : kHatMachineSoundNames)
        IdList_AddUnique(list, count, max, g_soundInterface->FindSample(sound));
}

GizmoBase* GizmoHatMachineManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    auto* w = new GizmoHatMachine;
    if (w)
        w->flags |= kGizmoVisible | kGizmoActive;
    return w;
}

// ---------------------------------------------------------------------------
// The kind

QoVec HatMachine_GetUsePoint(const GizmoHatMachine* w) {
    QoVec p = HatMachine_turn(w->useOffset, w->angleY);
    p.x += w->position.x;
    p.z += w->position.z;
    return p;
}

// A random number of 12 has low bits 4: the first set maps that to 1 and gives "Muffs1", the
// second keeps 4 and gives "Muffs2". Six of the eight values give the set's main model, and one
// each gives "Muffs3" and "Muffs4".
const char* HatMachine_MuffsName(int32_t random, bool secondSet) {
    int32_t r = random & 7;
    if (secondSet) {
        if (r <= 2)
            r += 3;
    } else if (r >= 3 && r <= 5) {
        r -= 3;
    }
    return r <= 2 ? "Muffs1" : r <= 5 ? "Muffs2" : r == 6 ? "Muffs3" : "Muffs4";
}

// Two seconds at rate 0.5 is frame 60. Both the sound marks and the drawing use this value.
float HatMachine_BodyFrame(const GizmoHatMachine* w) {
    return w->body ? w->animTime * HatMachine_bodyRate(w->body) * 60.0f : 0.0f;
}

GizmoHatMachineManager* HatMachine_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_HatMachine < 0)
        return nullptr;
    return dynamic_cast<GizmoHatMachineManager*>(
        Gizmos_GetManager(world->gizmos, GizKind_HatMachine));
}

// The character only switches the filter and the measuring point; the distance is taken from the
// position passed in. A null position or a missing manager finds nothing, yet the distance is
// still written.
GizmoHatMachine* HatMachine_FindNearest(WorldInfo* world, const QoVec* position,
                                        GameObject* character, float* distanceSqr) {
    GizmoHatMachine* best = nullptr;
    float bestSq = kHatMachineNone;
    GizmoHatMachineManager* m = position ? HatMachine_GetManager(world) : nullptr;
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoHatMachine* w = HatMachine_of(g);
        QoVec to = w->position;
        if (character) {
            if (!HatMachine_usable(w) || (w->wardrobeFlags & kHatMachineFinished) ||
                w->standPoint.y == kHatMachineNoGround)
                continue;
            to = HatMachine_GetUsePoint(w);
        }
        const QoVec d = {to.x - position->x, to.y - position->y, to.z - position->z};
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        // On equal distances the wardrobe earlier in the list is kept.
        if (sq < bestSq) {
            best = w;
            bestSq = sq;
        }
    }
    if (distanceSqr)
        *distanceSqr = bestSq;
    return best;
}

// Hat expiry comes before the state tests, so a hat runs out whatever the character is doing.
void HatMachine_CharacterUpdate(WorldInfo* world, GameObject* ch, uint32_t usePressed) {
    if (!ch)
        return;
    HatMachine_hatExpiry(ch);
    if (CharContextId_HatMachine < 0)
        return;
    if (!leap::In(ch, CharContextId_HatMachine)) {
        // A character free to act (its state a holding one) with both
        // animations and its usable byte set.
        if (Builder_ModeWord() == 1 || !leap::Has(ch, kHatMachineEnterAnim) ||
            !leap::Has(ch, kHatMachineExitAnim) || !ch->usable || !Char_InHoldingState(ch))
            return;
        HatMachine_tryStart(world, ch, usePressed);
        return;
    }
    HatMachine_runUse(world, ch);
}

// The pull is proportional to the remaining distance, so it fades as the character arrives. With a
// pull factor of 0.5 the gain is 10, and 0.2 units away gives a speed of 2. The y velocity is left
// alone.
int32_t HatMachine_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch || (ch->modeFlags & kModeFlagHeadingLocked))
        return 1;
    const GizmoHatMachine* w = HatMachine_fromTarget(ch->ctx.ctxObject);
    if (!w)
        return 1;
    const QoVec use = HatMachine_GetUsePoint(w);
    const float gain = ch->pullFactor * 10.0f + 5.0f;
    ch->vel.x = (use.x - ch->pos.x) * gain;
    ch->vel.z = (use.z - ch->pos.z) * gain;
    return 1;
}

void HatMachine_MuffsPhobiaMask(const GameObject* ch, int32_t* mask) {
    const CharTypeData* costume = ch ? leap::Data(ch) : nullptr;
    // -2 has every bit set except bit 0. A mask without bit 0 is left as it is.
    if (mask && costume && costume->layerRule == kHatKindMuffs && (*mask & 1))
        *mask = -2;
}

int32_t HatMachine_IsBusy(const GizmoHatMachine* w) {
    return w && (w->wardrobeFlags & kHatMachineBusy) ? 1 : 0;
}

void HatMachine_InitProgress(WorldInfo* world, void* progress) {
    GizmoProgress_SetAllDefaults(world, progress);
}

// The range is checked before the index is narrowed to 16 bits for the manager.
GizmoManager* HatMachine_CreateManager(WorldInfo* world) {
    if (GizKind_HatMachine < 0 || GizKind_HatMachine >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoHatMachineManager(world, uint16_t(GizKind_HatMachine));
}

// The defaults are copied first, so fields not set here keep them. Storing the kind index matters
// as much as filling the description: the manager lookup, the target test and
// HatMachine_CreateManager give null while it is negative.
void HatMachine_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "HatMachine";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = HatMachine_CreateManager;
    desc->callbacks.progressDefaults = HatMachine_InitProgress;
    desc->callbacks.flags = 0x80;
    GizKind_HatMachine = kind;
}

// A time of 0 switches expiry off again.
void HatMachineSetHatTimeForTests(float seconds, int32_t effectType) {
    g_hatMachine.hatTime = seconds;
    g_hatMachine.hatOffEffect = effectType;
}

void HatMachineResetForTests() { g_hatMachine = HatMachineGlobals{}; }
