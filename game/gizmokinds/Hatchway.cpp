/*
 * Runs doors with a hatch and an optional guard: a character asks at the door, entry is granted or
 * refused, and the leaves open. The manager's Update clears the near bits,
 * SecurityDoor_UpdateCharacter sets them again and calls TryUse, and PostUpdate then moves each
 * door on through Hatchway_step, so the character pass has to fall between the two. TryUse decides
 * the answer, while Hatchway_step keeps the timing and rebuilds the matrices that Draw uses. The
 * door's user and the character's ctxObject link the two. RestoreProgress prepares a level: it
 * fills the lengths and sound ids of the shared types, then calls Init on each door.
 */
#include "game/gizmokinds/Hatchway.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLighting.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharShow.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/SecurityDoorTypes.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/hud/HintSystem.h"
#include "game/hud/HudSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelObjectNames.h"
#include "game/levels/ScreenFade.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// While this is negative no manager is made and GizmoSecurityDoor_From answers null for every
// pointer.
constinit int32_t SecurityDoors_KindIndex = -1;
// Index of the first type with the redslab flag, -1 for none. Players carrying the key look for
// this type alone; players in the holding state skip it.
constinit int32_t SecurityDoor_DefaultType = -1;
// SecurityDoor_UpdateCharacter copies this pointer to SecurityDoor_KeyItem when a player carries
// the item, and TryUse hides and switches off the item there once a redslab door grants entry.
constinit GizmoBase* SecurityDoor_LevelKeyItem = nullptr;
constinit GizmoBase* SecurityDoor_KeyItem = nullptr;
constinit int32_t SecurityDoor_HintId = -1;
constinit SecurityDoorSlots* SecurityDoor_LevelSlots = nullptr;

namespace {

// The squared distance reported when no door is found. It lies far above a character's squared
// reach, so the distance tests fail by themselves.
constexpr float kHatchwayNone = 1.0e9f;
constexpr float kHatchwayProbeRange = 1.0f;
// Added to the character's radius before squaring: a radius of 0.5 gives 1.25, so a door counts as
// near below a squared distance of 1.5625.
constexpr float kHatchwayNearPad = 0.75f;
constexpr float kHatchwayReachPad = 0.25f;
constexpr int32_t kHatchwayHintDovaroz = 43;
constexpr int32_t kHatchwayHintEnemy = 44;
constexpr uint32_t kHatchwayBypass = 0x2000000u;
constexpr uint16_t kHatchwayHalfTurn = 0x8000;

// Type() answers this when the index has no record, so its callers need no null test. Lengths of 1
// equal the time of a closed hatch or leaf, which leaves such a door no travel to wait for.
const SecurityDoorType kHatchwayNoType = [] {
    SecurityDoorType t;
    std::memset(&t, 0, sizeof t);
    t.frameModel = t.leftHatchModel = t.rightHatchModel = t.leftDoorModel = t.rightDoorModel = -1;
    t.action = t.failAction = t.keyModel = t.hintId = -1;
    t.hatchLength = t.hatchSpeed = t.doorLength = t.doorSpeed = 1.0f;
    t.openSoundId = t.closeSoundId = -1;
    return t;
}();

// Nothing is checked here: use it for gizmos from this manager's own list, and
// GizmoSecurityDoor_From for a pointer of unknown kind.
GizmoSecurityDoor* Hatchway_of(GizmoBase* g) { return static_cast<GizmoSecurityDoor*>(g); }

bool Hatchway_has(const SecurityDoorType* t, uint32_t flag) { return (t->flags & flag) != 0; }

// A negative id means the context is not registered, and then no character counts as being in it.
bool Hatchway_inState(const GameObject* ch) {
    return CharContextId_Security >= 0 && leap::In(ch, CharContextId_Security);
}

// The level object of a registry id; null when the level lacks it.
ZuboSpecial* Hatchway_model(WorldInfo* world, int32_t id) {
    if (id < 0 || !world)
        return nullptr;
    const char* name = GameSpecials_GetName(id);
    // An empty name counts as no object, so the level is not searched for it.
    return name[0] ? Level_FindSpecial(nullptr, world, name) : nullptr;
}

const QoHSpecial* Hatchway_handle(WorldInfo* world, int32_t id) {
    ZuboSpecial* s = Hatchway_model(world, id);
    return s ? s->GetHandle() : nullptr;
}

void Hatchway_translate(QoMtx* m, float x, float y, float z) {
    m->m[3][0] += x;
    m->m[3][1] += y;
    m->m[3][2] += z;
}

// The local matrix moved by the offset, turned by the heading and moved to
// the position.
void Hatchway_place(QoMtx* out, const QoMtx& local, const QoVec& offset, uint16_t heading,
                    const QoVec& at) {
    *out = local;
    // The offset goes in before the turn so that it turns with the door, and the position after it
    // so that it does not. With a half turn, offset x 1 and position x 10 the result is x 9; the
    // other order would swing the position about the world origin.
    Hatchway_translate(out, offset.x, offset.y, offset.z);
    QoMtxRotateY(out, heading);
    Hatchway_translate(out, at.x, at.y, at.z);
}

void Hatchway_face(GameObject* ch, const GizmoSecurityDoor* d) {
    if (ch->modeFlags & kModeFlagHeadingLocked)
        return;
    // Headings are 16 bits for a full turn and wrap on the cast: 0xC000 plus the half turn 0x8000
    // becomes 0x4000.
    uint16_t h = d->angleY;
    if (Hatchway_has(d->Type(), kSecurityDoorTurn180))
        h = uint16_t(h + kHatchwayHalfTurn);
    ch->heading = ch->targetHeading = h;
}

// The character enters "Security" with the animation.
void Hatchway_enter(GameObject* ch, GizmoSecurityDoor* d, int32_t anim) {
    // Puts the character in the context and ties it to the door through ctxObject, from which the
    // update, control and release functions find the door again. The door's user is not set here;
    // TryUse does that after the call.
    leap::Enter(ch, CharContextId_Security);
    ch->ctx.ctxObject = d;
    ch->ctx.ctxTimer = 0.0f;
    ch->charFlags &= ~0x40u;
    ch->ctx.ctxAnim = int16_t(anim);
    const float length = CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0);
    // An animation without a length gets one second, so that ctxTimer, which counts up from 0 in
    // SecurityDoor_UpdateCharacter, still has an end to reach.
    ch->ctx.ctxDuration = length > 0.0f ? length : 1.0f;
    CharAnimPlayer_SetAnim(&ch->anim, anim);
    d->doorFlags = uint16_t(leap::IsPlayer(ch) ? d->doorFlags | kSecurityDoorPlayerUser
                                               : d->doorFlags & ~kSecurityDoorPlayerUser);
}

// Chooses the guard's first animation from the guard bits in doorFlags, so Hatchway_pickGuard has
// to run before it, as it does in Init.
void Hatchway_firstGuardAnim(GizmoSecurityDoor* d) {
    const SecurityDoorType* t = d->Type();
    if (Hatchway_has(t, kSecurityDoorAlwaysDrawCharacter) && (d->doorFlags & kSecurityDoorGuardIn))
        d->guardAnim = leap::Anim("in");
    else if (Hatchway_has(t, kSecurityDoorAlwaysDrawCharacter) &&
             (d->doorFlags & kSecurityDoorGuardIdle))
        d->guardAnim = kAnimIdle;
    else
        d->guardAnim = leap::Anim("access_yes");
}

// A door without a guard instance never waits for it.
bool Hatchway_guardDone(const GizmoSecurityDoor* d) {
    return d->guardType < 0 || !d->guardPlayer.instance ||
           (d->guardPlayer.flags & kCharAnimPlayerAtEnd);
}

// The door owns the guard instance but borrows guardModel from a level character, so the instance
// is freed and the model pointer just dropped. Resetting the player lets a second call find
// nothing to free.
void Hatchway_freeGuard(GizmoSecurityDoor* d) {
    if (CharInst* inst = d->guardPlayer.instance) {
        inst->Free();
        CharSysFreeInstance(inst);
    }
    d->guardPlayer = CharAnimPlayer{};
    d->guardModel = nullptr;
}

// The guard bits of a model: which of the guard's animations it has.
uint16_t Hatchway_guardBits(const CharModel* model) {
    const auto has = [model](const char* anim) {
        return CharModel_HasAnim(model, leap::Anim(anim));
    };
    uint16_t bits = 0;
    if (CharModel_HasAnim(model, kAnimIdle))
        bits |= kSecurityDoorGuardIdle;
    // The three animations share one bit because the sequence plays them as a set: a model with
    // two of them counts as having none and gets the simpler path in Hatchway_step.
    if (has("access_open") && has("access_openidle") && has("access_close"))
        bits |= kSecurityDoorGuardOpenAnims;
    if (has("access_no"))
        bits |= kSecurityDoorGuardNo;
    if (has("idle2"))
        bits |= kSecurityDoorGuardIdle2;
    if (has("in"))
        bits |= kSecurityDoorGuardIn;
    if (has("out"))
        bits |= kSecurityDoorGuardOut;
    return bits;
}

// The door's guard: the first level character of the door's security type
// whose model has the three open animations, else the last of that type.
void Hatchway_pickGuard(WorldInfo* world, GizmoSecurityDoor* d) {
    // The old guard goes first, so a door whose type has no character in this level ends with
    // guardType -1 and no instance.
    Hatchway_freeGuard(d);
    d->guardType = -1;
    for (int32_t i = 0; world && world->charList && i < world->charListCount; ++i) {
        const GameObject* ch = world->charList[i].character;
        const CharTypeData* data = ch ? leap::Data(ch) : nullptr;
        // The cast makes a door type of -1 compare as 255.
        if (!data || data->securityType != uint8_t(d->doorType))
            continue;
        // A match is kept at once and replaced by later ones until a model has the open
        // animations. If entries 2 and 5 match and 5 alone has them, the door ends with 5. A
        // character without a model still sets guardType, but gives no instance.
        d->guardType = int16_t(i);
        // Frees the instance made for an earlier match, which the assignment below would otherwise
        // leak.
        Hatchway_freeGuard(d);
        d->doorFlags &= uint16_t(~0x3F00);
        if (ch->model && ch->model->definition) {
            d->guardModel = ch->model;
            d->guardPlayer.instance = Char_NewInstance(nullptr, ch->model->definition);
            d->doorFlags |= Hatchway_guardBits(ch->model);
        }
        if (d->doorFlags & kSecurityDoorGuardOpenAnims)
            break;
    }
}

void Hatchway_closeSound(WorldInfo*, GizmoSecurityDoor* d) {
    const SecurityDoorType* t = d->Type();
    if (t->closeSoundId != -1)
        Sfx_PlayRaw(t->closeSoundId, &d->position, -1);
}

// Starts the closing from the full hatch length, from which HatchClosing counts down to 1. The
// state set here lasts until the next step, which falls through to HatchClosing.
void Hatchway_toHatchClose(WorldInfo* world, GizmoSecurityDoor* d) {
    d->state = kSecurityDoorHatchClose;
    d->animTime = d->Type()->hatchLength;
    if (d->doorFlags & kSecurityDoorGuardOpenAnims)
        d->guardAnim = leap::Anim("access_close");
    Hatchway_closeSound(world, d);
}

// One door's step of the sequence.
void Hatchway_step(GizmoSecurityDoorManager* m, WorldInfo* world, GizmoSecurityDoor* d, float dt) {
    // Hatch and leaf times run from 1, closed, up to the type's length, fully open. Both start at
    // 1 here, and a state that moves a part overwrites its time before PlaceModels is called at
    // the end.
    const SecurityDoorType* t = d->Type();
    float hatchTime = 1.0f;
    float doorTime = 1.0f;
    bool moved = false;
    // Taken before the switch, so a grant made during this step still reads as not opened in the
    // conditions that use this copy.
    const bool opened = (d->doorFlags & kSecurityDoorOpened) != 0;
    const bool knock = Hatchway_has(t, kSecurityDoorKnockFirst);
    const bool dontClose = Hatchway_has(t, kSecurityDoorDontCloseHatch);
    const bool openAnims = (d->doorFlags & kSecurityDoorGuardOpenAnims) != 0;
    const bool guardDone = Hatchway_guardDone(d);
    // Lengths count sixtieths of a second at speed 1: a dt of 0.05 advances the time by 3, and a
    // length of 31 takes 30 units, half a second.
    const float frames = dt * 60.0f;
    // The shown bit is built afresh each step. Types that always draw their guard start with it
    // set; for the others a state has to call shown(), so the guard is hidden while the door is
    // closed, finished, in its out phase or fading.
    d->doorFlags = uint16_t(Hatchway_has(t, kSecurityDoorAlwaysDrawCharacter)
                                ? d->doorFlags | kSecurityDoorGuardShown
                                : d->doorFlags & ~kSecurityDoorGuardShown);
    const auto shown = [d] { d->doorFlags |= kSecurityDoorGuardShown; };
    switch (d->state) {
        case kSecurityDoorClosed:
            // A door without the knock flag opens its hatch as soon as someone is near. A knock
            // door just prepares the guard here; SecurityDoor_UpdateCharacter moves it to
            // HatchOpening when the user's animation has run its time.
            if (d->doorFlags & kSecurityDoorNear) {
                if (dontClose && opened)
                    d->state = kSecurityDoorFinished;
                else if (!knock)
                    d->state = kSecurityDoorHatchOpening;
                else if (d->user)
                    d->guardAnim = leap::Anim("access_open");
            }
            break;
        case kSecurityDoorHatchOpening:
            // PlayOpenSound clears the flag and HatchOpen sets it again, so the sound is not
            // restarted on each step of the movement. The flag belongs to the manager and is
            // shared by its doors.
            if (m->openSoundReady)
                m->PlayOpenSound(d);
            shown();
            d->animTime += frames * t->hatchSpeed;
            if (d->animTime >= t->hatchLength) {
                d->animTime = t->hatchLength;
                // A guard with the open animations holds the hatch at its full length until the
                // current animation ends, and then goes over to the open idle.
                if (openAnims) {
                    if (guardDone) {
                        d->state = kSecurityDoorHatchOpen;
                        d->guardAnim = leap::Anim("access_openidle");
                    }
                } else {
                    if ((d->doorFlags & kSecurityDoorGuardOut) && d->guardAnim == leap::Anim("in"))
                        d->guardAnim = leap::Anim("out");
                    // The state and the full animTime have to be set before TryUse, which returns
                    // at once in HatchOpening and grants entry just when animTime has reached
                    // hatchLength.
                    d->state = kSecurityDoorHatchOpen;
                    if (knock && !opened && d->user)
                        d->TryUse(d->user);
                }
            }
            hatchTime = d->animTime;
            moved = true;
            break;
        case kSecurityDoorHatchOpen:
            m->openSoundReady = 1;
            shown();
            // A plain door closes its hatch when nobody is near any more; a knock door ignores
            // that and closes when the guard's animation has ended.
            if ((!(d->doorFlags & kSecurityDoorNear) && !knock) || (knock && guardDone))
                Hatchway_toHatchClose(world, d);
            break;
        case kSecurityDoorGranted:
            shown();
            // A type that keeps its hatch open waits for the guard's answer to end before it
            // counts as opened; other types count as opened on the first step after the grant.
            if (!(dontClose && !guardDone))
                d->doorFlags |= kSecurityDoorOpened;
            // The leaves do not start here. The hatch closes first, and HatchClosing sees the
            // opened bit and goes on to DoorsOpening.
            if (d->doorFlags & kSecurityDoorOpened) {
                if (d->doorFlags & kSecurityDoorRewardPending)
                    d->SpawnReward();
                // In effect just a knock door without the flag against closing still waits for the
                // guard here; the other doors go on at once.
                if ((knock && guardDone) || dontClose || !knock)
                    Hatchway_toHatchClose(world, d);
            }
            break;
        case kSecurityDoorRefused:
            shown();
            if (Hatchway_has(t, kSecurityDoorStickOnFail)) {
                // In this state animTime is a countdown in seconds, not hatch frames: the 1.0 that
                // TryUse sets for a sticking refusal holds the door for one second.
                d->animTime -= dt;
                if (d->animTime <= 0.0f) {
                    d->animTime = 0.0f;
                    d->state = kSecurityDoorClosed;
                }
            } else {
                // Back to the open hatch once the guard has finished refusing, so that the next
                // character can ask without a new opening.
                if (openAnims && guardDone) {
                    d->state = kSecurityDoorHatchOpen;
                    d->guardAnim = leap::Anim("access_openidle");
                }
                if (Hatchway_has(t, kSecurityDoorAddOutPhase) && d->user &&
                    d->user->ctx.ctxDuration <= 0.0f) {
                    d->state = kSecurityDoorOutPhase;
                    d->TryUse(d->user);
                }
            }
            break;
        case kSecurityDoorDoorsOpening:
            shown();
            d->animTime += frames * t->doorSpeed;
            // The time is held at the length so that the last matrices show the leaves exactly at
            // their end. A type that fades goes through Fading for one step before it is finished.
            if (d->animTime >= t->doorLength) {
                d->animTime = t->doorLength;
                if (Hatchway_has(t, kSecurityDoorFadeAtEnd))
                    d->state = kSecurityDoorFading;
                else if (dontClose && guardDone && !opened)
                    d->state = kSecurityDoorHatchClosing;
                else
                    d->state = kSecurityDoorFinished;
            }
            doorTime = d->animTime;
            hatchTime = t->hatchLength > 1.0f ? 1.0f : hatchTime;
            moved = true;
            break;
        case kSecurityDoorHatchClose:
            shown();
            if ((d->doorFlags & kSecurityDoorGuardIn) && !opened)
                d->guardAnim = leap::Anim("in");
            // The guard plays no animation here: the hatch closes at once.
            d->state = kSecurityDoorHatchClosing;
            [[fallthrough]];
        case kSecurityDoorHatchClosing:
            shown();
            d->animTime -= frames * t->hatchSpeed;
            // Closed is time 1, not 0. An opened door passes through Closed within this same step:
            // the test below sends it on to DoorsOpening with the time back at the start.
            if (d->animTime <= 1.0f) {
                d->animTime = 1.0f;
                d->state = kSecurityDoorClosed;
                // A guard that stays in view without open animations or an "in" animation goes
                // back to idle once the hatch is shut.
                if (!openAnims && Hatchway_has(t, kSecurityDoorAlwaysDrawCharacter) &&
                    !(d->doorFlags & kSecurityDoorGuardIn))
                    d->guardAnim = kAnimIdle;
            }
            hatchTime = d->animTime;
            moved = true;
            if ((d->doorFlags & kSecurityDoorOpened) && d->state == kSecurityDoorClosed) {
                d->state = kSecurityDoorDoorsOpening;
                d->animTime = 1.0f;
            }
            break;
        case kSecurityDoorFinished:
            // Lets the user go when the sequence ends. A user that has already left the context is
            // not made to leave again, since it may be in another one by now.
            if (d->user) {
                if (Hatchway_inState(d->user))
                    leap::Leave(d->user);
                d->user = nullptr;
            }
            break;
        case kSecurityDoorOutPhase:
            d->guardAnim = kAnimIdle;
            d->state = kSecurityDoorClosed;
            break;
        // Lasts one step: starts the fade and goes to Finished, so the calls are made once.
        case kSecurityDoorFading:
            d->state = kSecurityDoorFinished;
            Fade_Select(0);
            Fade_Begin(1);
            SetScreenGrabPending(1);
            Fade_SetLevel(1.0f);
            break;
        default:
            break;
    }
    // A refusal ends early when its user is gone, inactive or out of the context; otherwise the
    // door could stay refused with nobody to wait for. Sticking types are left to their own
    // countdown.
    if (d->state == kSecurityDoorRefused && !Hatchway_has(t, kSecurityDoorStickOnFail) &&
        (!d->user || d->user->inactive || !Hatchway_inState(d->user))) {
        d->state = kSecurityDoorHatchOpen;
        d->user = nullptr;
    }
    if (d->state == kSecurityDoorFinished || (d->doorFlags & kSecurityDoorOpened))
        doorTime = d->state == kSecurityDoorDoorsOpening ? doorTime : t->doorLength;
    // Without movement the stored matrices stay good. A door tied to a level object is placed
    // again on each step because that object can move on its own.
    if (moved || QoSpecialExists(&d->linkedSpecial))
        d->PlaceModels(world, hatchTime, doorTime);
    // The guard: the animation the door asks for, then a step of its player.
    if ((d->doorFlags & kSecurityDoorGuardShown) && d->guardType >= 0 && d->guardModel &&
        d->guardPlayer.instance) {
        // A guardAnim of -1, which TryUse stores when the guard has no answer, leaves the player
        // with the animation it was last asked for.
        if (d->guardAnim >= 0)
            d->guardPlayer.requestedAnim = int16_t(d->guardAnim);
        d->guardPlayer.sourceAnim = d->guardPlayer.currentAnim;
        CharAnimPlayer_Update(d->guardModel, &d->guardPlayer, dt * 30.0f, 1.0f);
    }
    // The marker is for doors that can still be used, so it fades out once the door is opened,
    // hidden or switched off. Knock doors show it in every state up to then, as a character has to
    // know where to stand before the hatch opens.
    const bool visibleActive = (d->flags & kGizmoVisible) && (d->flags & kGizmoActive) &&
                               !(d->doorFlags & kSecurityDoorOpened);
    const int16_t s = d->state;
    const bool marked = s == kSecurityDoorHatchOpen || s == kSecurityDoorGranted ||
                        s == kSecurityDoorRefused || s == kSecurityDoorDoorsOpening ||
                        s == kSecurityDoorOutPhase || s == kSecurityDoorFading || knock;
    d->markerAlpha = SeekValue(d->markerAlpha, visibleActive && marked ? 1.0f : 0.0f, dt * 4.0f);
    // The frame is a level object of its own that draws itself, so it needs the new matrix handed
    // over; Draw passes the other matrices itself.
    if (d->frameObject)
        d->frameObject->SetWorldMatrix(&d->models[0]);
}

// No key item in the level counts as not carrying it, so the carry test is not made with a null
// item.
bool Hatchway_carriesKey(GameObject* ch) {
    return SecurityDoor_LevelKeyItem && Char_IsCarrying(ch, SecurityDoor_LevelKeyItem);
}

}  // namespace

// ---------------------------------------------------------------------------
// The door

const SecurityDoorType* GizmoSecurityDoor::Type() const {
    const SecurityDoorType* t = SecurityDoorTypes_GetByIndex(doorType);
    return t ? t : &kHatchwayNoType;
}

// Must agree with the cases of GetOutput and the size of the name table in GetOutputName.
int GizmoSecurityDoor::GetOutputCount() { return 3; }

int GizmoSecurityDoor::GetOutput(int index, int) {
    // "Entry Granted" turns on with the opened bit and "Finished" follows when the leaves are
    // through: while they open, outputs 0, 1 and 2 read 0, 0, 1, and at the end 1, 0, 1.
    const bool opened = (doorFlags & kSecurityDoorOpened) != 0;
    switch (index) {
        case 0:
            return opened && state == kSecurityDoorFinished ? 1 : 0;
        case 1:
            return state == kSecurityDoorRefused ? 1 : 0;
        case 2:
            return opened ? 1 : 0;
        default:
            return 0;
    }
}

const char* GizmoSecurityDoor::GetOutputName(int index) {
    static const char* const names[3] = {"Finished", "Failed Entry", "Entry Granted"};
    return index >= 0 && index < 3 ? names[index] : nullptr;
}

int GizmoSecurityDoor::SetActive(int on) {
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    // Switching off clears just the flag and keeps the state. Switching on runs Init, which closes
    // the door, clears its opened bit and sets the visible flag as well.
    if (!on)
        return 0;
    Init(Gizmo_GetWorld(this) ? Gizmo_GetWorld(this) : WorldInfo_Current);
    return 1;
}

void GizmoSecurityDoor::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    // Draw obeys the flag for the hatches, leaves and guard, but the frame object draws itself and
    // has to be hidden through its own handle.
    if (frameObject)
        if (const QoHSpecial* h = frameObject->GetHandle())
            QoSpecialSetVisible(h, on ? 1 : 0, 0);
}

void GizmoSecurityDoor::Init(WorldInfo* world) {
    const SecurityDoorType* t = Type();
    const float s = QoSinAng(angleY);
    const float c = QoCosAng(angleY);
    // The place to stand lies playerOffset along the door's heading: at heading 0 and offset 2, a
    // door at x 10, z 5 gives x 10, z 7.
    standPoint = {position.x + t->playerOffset * s, position.y, position.z + t->playerOffset * c};
    if (world && world->levelScene) {
        const float h = ProbeGroundHeight(nullptr, &standPoint, kHatchwayProbeRange, 0);
        // Without ground under the point the door's own height is kept. The small lift puts the
        // marker drawn there just above the ground.
        if (h != kGameObjectNoGround)
            standPoint.y = h + 0.005f;
    }
    // The marker's tilt is taken from a straight up vector, so it lies level whatever the slope of
    // the ground.
    const QoVec up = {0.0f, 1.0f, 0.0f};
    DirToAnglesXZ(&up, &groundAngleX, &groundAngleZ);
    // Both flags are set whatever they were before, so saved flags have to be applied after Init,
    // as RestoreProgress does.
    flags |= kGizmoVisible | kGizmoActive;
    doorFlags &= uint16_t(~(kSecurityDoorOpened | kSecurityDoorDrawn | 0x10));
    markerAlpha = 0.0f;
    animTime = 1.0f;
    state = kSecurityDoorClosed;
    PlaceModels(world, 1.0f, 1.0f);
    doorFlags &= uint16_t(~0x3F00);
    // The order matters: picking the guard fills its bits, the first animation is chosen from
    // those bits, and the player below is started with that animation.
    Hatchway_pickGuard(world, this);
    Hatchway_firstGuardAnim(this);
    if (guardPlayer.instance)
        CharAnimPlayer_SetAnim(&guardPlayer, guardAnim);
}

GizmoSecurityDoor::~GizmoSecurityDoor() { Hatchway_freeGuard(this); }

int GizmoSecurityDoorManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int, int yaw, int,
                                         float, int colour, int, float) {
    GizmoSecurityDoor* d = GizmoSecurityDoor_From(gizmo);
    // Draws the frame model alone at the given place and turn, so a door without a frame object
    // gives nothing to show and 0 is returned.
    const QoHSpecial* h = d && d->frameObject ? d->frameObject->GetHandle() : nullptr;
    if (!h || !position)
        return 0;
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoMtxRotateY(&m, yaw);
    m.m[3][0] = position->x;
    m.m[3][1] = position->y;
    m.m[3][2] = position->z;
    // The top byte of the colour is the opacity: 0x80000000 gives 128 / 255, about 0.5.
    QoRndrDrawInstanceFaded(h, &m, float(uint32_t(colour) >> 24) / 255.0f, nullptr);
    return 1;
}

void GizmoSecurityDoorManager::OnGizmoDeleted(GizmoBase* gizmo) {
    // The destructor frees the guard too; whichever comes second finds no instance left.
    if (GizmoSecurityDoor* d = GizmoSecurityDoor_From(gizmo))
        Hatchway_freeGuard(d);
}

int GizmoSecurityDoor::LoadData(WorldInfo* world, int v) {
    // Fields are read in the order they are stored, and a version test for the wrong field would
    // shift everything after it. Before version 6 the name and position come first; the type name
    // exists from version 2 and the linked object from version 3.
    if (v < 6) {
        // One byte longer than the 16 read and zeroed, so a name that fills the whole field still
        // ends in a null.
        char oldName[17] = {};
        BinFileRead(oldName, 16);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, oldName, sizeof oldName);
        BinFileReadVec(&position);
    }
    angleY = BinFileReadUShort();
    char text[kGizNameField];
    doorType = 0;
    if (v >= 2) {
        if (GizRead_String(text) < 0)
            return 0;
        // An empty type name, like a version before 2, leaves the door with type 0.
        if (text[0])
            doorType = int8_t(SecurityDoorTypes_FindIndex(text));
    }
    QoSpecialClear(&linkedSpecial);
    if (v >= 3) {
        if (GizRead_String(text) < 0)
            return 0;
        // The linked object has to exist in this level's scene; a name that is not found leaves
        // the door at its own position.
        if (text[0] && world && world->levelScene &&
            !QoSpecialFind(world->levelScene, &linkedSpecial, text))
            QoSpecialClear(&linkedSpecial);
    }
    // Tested before the frame object is made, so data that ends too soon adds nothing to the
    // level's object list.
    if (BinFileBytesPastEnd() > 0)
        return 0;
    frameObject = nullptr;
    if (ZuboSpecial* frame = Hatchway_model(world, Type()->frameModel)) {
        // Placed first because the new object is given models[0] as its matrix. The type and the
        // linked object have to be read by now, since both decide the placement.
        PlaceModels(world, 1.0f, 1.0f);
        if (auto* list = static_cast<ZuboSpecialList*>(world->specialList))
            frameObject = list->Add(frame, &models[0], nullptr, 0);
    }
    return v >= 5 ? 1 : 0;
}

int GizmoSecurityDoor::SaveData(GizSaveContext*) {
    // Writes what LoadData reads from version 6 on, in the same order: heading, type name, linked
    // object name. Types are stored by name, so a changed order of the type table does not change
    // a stored door.
    GizWrite_UShort(angleY);
    const SecurityDoorType* t = SecurityDoorTypes_GetByIndex(doorType);
    GizWrite_String(
        t ? t->name
          : (SecurityDoorTypes_Names && doorType >= 0 && doorType < SecurityDoorTypes_Count
                 ? SecurityDoorTypes_Names[doorType]
                 : nullptr));
    GizWrite_String(QoSpecialExists(&linkedSpecial) ? QoSpecialGetName(&linkedSpecial) : nullptr);
    return 1;
}

void GizmoSecurityDoor::CopyFrom(const GizmoSecurityDoor* s) {
    if (!s || s == this)
        return;
    // Position, heading, name and frame object are not copied: a clone has its own. The copied
    // matrices still belong to the source's place, so CloneGizmo calls PlaceModels afterwards.
    std::memcpy(models, s->models, sizeof models);
    user = s->user;
    doorFlags = s->doorFlags;
    state = s->state;
    standPoint = s->standPoint;
    guardLocator = s->guardLocator;
    groundAngleX = s->groundAngleX;
    groundAngleZ = s->groundAngleZ;
    animTime = s->animTime;
    guardAnim = s->guardAnim;
    guardType = s->guardType;  // its own guard instance comes with its Init
    doorType = s->doorType;
    markerAlpha = s->markerAlpha;
    linkedSpecial = s->linkedSpecial;
}

void GizmoSecurityDoor::GetBaseTransform(uint16_t* heading, QoVec* at) const {
    uint16_t h = angleY;
    QoVec p = position;
    // A linked object overrides both the stored position and the stored heading, so the door
    // follows it when it moves.
    if (QoSpecialExists(&linkedSpecial)) {
        if (const QoMtx* m = QoSpecialGetMtx(&linkedSpecial)) {
            p = {m->m[3][0], m->m[3][1], m->m[3][2]};
            // The factor is 65536 / (2 pi), radians to 16-bit angle units: a quarter turn gives
            // 0x4000. The step through int32_t lets negative angles wrap, so minus a quarter
            // becomes 0xC000; a negative float cast straight to uint16_t would be undefined.
            h = uint16_t(int32_t(std::atan2(m->m[2][0], m->m[2][2]) * 10430.378f));
        }
    }
    if (heading)
        *heading = h;
    if (at)
        *at = p;
}

// Builds the five matrices from the base transform and the two animation times: 0 is the frame, 1
// and 2 the left and right hatch, 3 and 4 the left and right leaf. The leaves are placed before
// the hatches because a hatch on a leaf is multiplied by the leaf's matrix.
void GizmoSecurityDoor::PlaceModels(WorldInfo* world, float hatchTime, float doorTime) {
    const SecurityDoorType* t = Type();
    uint16_t h = 0;
    QoVec p = {};
    GetBaseTransform(&h, &p);
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    for (QoMtx& m : models)
        m = identity;
    const QoVec none = {};
    Hatchway_place(&models[0], identity, none, h, p);
    const QoHSpecial* leftDoor = Hatchway_handle(world, t->leftDoorModel);
    const QoHSpecial* rightDoor = Hatchway_handle(world, t->rightDoorModel);
    const QoVec& dof = t->doorOffset;
    const QoVec& hof = t->hatchOffset;
    QoMtx local;
    if (leftDoor) {
        GetModelInstanceMtx(leftDoor, doorTime, &local, 0);
        Hatchway_place(&models[3], local, dof, h, p);
    }
    if (rightDoor) {
        GetModelInstanceMtx(rightDoor, doorTime, &local, 0);
        // The right side mirrors the left by negating x; the type stores one offset for both.
        Hatchway_place(&models[4], local, {-dof.x, dof.y, dof.z}, h, p);
    }
    if (const QoHSpecial* left = Hatchway_handle(world, t->leftHatchModel)) {
        GetModelInstanceMtx(left, hatchTime, &local, 0);
        if (!leftDoor) {
            Hatchway_place(&models[1], local, hof, h, p);
        } else {
            // The hatch rides on the leaf; the stored types are laid out for
            // doorx on all three axes.
            Hatchway_translate(&local, hof.x - dof.x, hof.y - dof.x, hof.z - dof.x);
            QoMtxMul(&models[1], &local, &models[3]);
        }
    }
    if (const QoHSpecial* right = Hatchway_handle(world, t->rightHatchModel)) {
        GetModelInstanceMtx(right, hatchTime, &local, 0);
        // A hatch without a leaf is placed by its own offset from the door, like the leaves.
        if (!rightDoor) {
            Hatchway_place(&models[2], local, {-hof.x, hof.y, hof.z}, h, p);
        } else {
            // The leaf's matrix already holds the leaf offset, so it is taken off the hatch offset
            // first. With both x values mirrored, door x 0.5 and hatch x 0.2 give -0.2 + 0.5 =
            // 0.3.
            Hatchway_translate(&local, dof.x - hof.x, hof.y - dof.y, hof.z - dof.z);
            QoMtxMul(&models[2], &local, &models[4]);
        }
    }
}

int32_t GizmoSecurityDoor::HasAccess(GameObject* ch) const {
    const SecurityDoorType* t = Type();
    // When the level's key item bears the name of the type's key model, the answer is yes before
    // the character is looked at, even for null. Who carries the key is tested by the callers that
    // look for key carriers.
    if (SecurityDoor_LevelKeyItem && t->keyModel >= 0 &&
        QoStrICmp(GameSpecials_GetName(t->keyModel), SecurityDoor_LevelKeyItem->name) == 0)
        return 1;
    if (!ch)
        return 0;
    const CharTypeData* data = leap::Data(ch);
    if (!data)
        return 0;
    if (data->abilities & kHatchwayBypass)
        return 1;
    // The access masks are tested for types 0 to 15, one bit each: type 3 tests 0x0008. The bypass
    // ability above is tested first and so works for every type index.
    if (doorType < 0 || doorType >= 16)
        return 0;
    if ((data->securityAccess >> doorType) & 1u)
        return 1;
    // A hat adds its own access to the character's, so a disguise opens doors that its wearer
    // could not.
    return ch->hat && ((ch->hat->securityAccess >> doorType) & 1u) ? 1 : 0;
}

bool SecurityDoor_DisguiseOpens(const GameObject* character, const char* typeName) {
    if (!character || !character->hat || !typeName)
        return false;
    // A name no type has opens nothing (the plain look-up would answer type 0).
    const int32_t index =
        QoStrFindInList(SecurityDoorTypes_Names, SecurityDoorTypes_Count, typeName);
    // Just the hat's mask is asked here; the character's own access and abilities do not count.
    return index >= 0 && index < 16 && ((character->hat->securityAccess >> index) & 1u);
}

bool GizmoSecurityDoor::PickAnims(GameObject* ch, int32_t guardRequired, int32_t* guardAnswer,
                                  int32_t* userAnim) const {
    const SecurityDoorType* t = Type();
    // The guard's model answers only when the door has a guard.
    const int32_t yes = leap::Anim("access_yes");
    // The guard's answer is -1 without a guard, a model or an "access_yes" animation.
    const int32_t answer =
        guardType >= 0 && guardModel && CharModel_HasAnim(guardModel, yes) ? yes : -1;
    int32_t anim = -1;
    // The type's own action is preferred, and "security" is taken when the character's model lacks
    // it.
    if (t->action >= 0 && leap::Has(ch, t->action))
        anim = t->action;
    else if (leap::Has(ch, "security"))
        anim = leap::Anim("security");
    if (guardAnswer)
        *guardAnswer = answer;
    // Both results are written even when the function returns false, so a caller may still use one
    // of them.
    if (userAnim)
        *userAnim = anim;
    return anim >= 0 && (!guardRequired || answer >= 0);
}

void GizmoSecurityDoor::TryUse(GameObject* ch) {
    // Other states are in the middle of a movement or an answer, and a call during them changes
    // nothing.
    if (!ch || (state != kSecurityDoorClosed && state != kSecurityDoorHatchOpen &&
                state != kSecurityDoorOutPhase))
        return;
    const SecurityDoorType* t = Type();
    const bool knock = Hatchway_has(t, kSecurityDoorKnockFirst);
    const int32_t required = Hatchway_has(t, kSecurityDoorNoGuard) ? 0 : 1;
    // A call for the present user starts over as if the door were free; the branches below set the
    // user again when the character enters an animation.
    if (user == ch)
        user = nullptr;
    int32_t answer = -1;
    int32_t anim = -1;
    // The first contact: the character begins its animation and becomes the user. Control then
    // runs on to the access test, so a door without hatch travel can answer in the same call.
    if (state == kSecurityDoorClosed && !user) {
        if (PickAnims(ch, required, &answer, &anim)) {
            Hatchway_enter(ch, this, anim);
            user = ch;
            if (!(ch->modeFlags & kModeFlagHeadingLocked))
                ch->heading = ch->targetHeading = uint16_t(angleY + kHatchwayHalfTurn);
        }
    } else if (state == kSecurityDoorOutPhase) {
        const int32_t out = leap::Anim("security3");
        if (out >= 0 && leap::Has(ch, out) && !leap::Playing(ch, out) && user &&
            user->typeIndex == ch->typeIndex) {
            Hatchway_enter(ch, this, out);
            user = nullptr;
        }
        return;
    }
    // The hatch has to be fully open before entry is granted. With a hatchLength of 30 a closed
    // door, at time 1, does not pass; with a length of 1 it passes at once.
    if (HasAccess(ch) && animTime >= t->hatchLength) {
        state = kSecurityDoorGranted;
        user = nullptr;
        // A redslab door uses up the key: the item is hidden and switched off, and a reward is
        // marked as pending. The coins come later from Hatchway_step, when the door counts as
        // opened.
        if (SecurityDoor_KeyItem && Hatchway_has(t, kSecurityDoorRedslab)) {
            leap::Leave(ch);
            SecurityDoor_KeyItem->SetVisible(0);
            SecurityDoor_KeyItem->SetActive(0);
            doorFlags =
                uint16_t((doorFlags | kSecurityDoorRewardPending) & ~kSecurityDoorRewardGiven);
        }
        // Entry is granted even when this fails; the door then runs its sequence without a user or
        // a new guard animation.
        if (PickAnims(ch, required, &answer, &anim)) {
            Hatchway_enter(ch, this, knock ? int32_t(kAnimIdle) : anim);
            user = ch;
            guardAnim = answer;
            Hatchway_face(ch, this);
        }
        return;
    }
    // A refusal needs either a guard that can play it behind an open hatch, or a type with a fail
    // action, which refuses at any hatch time. Without one of these the request has no answer and
    // the state stays as it is.
    if (((doorFlags & kSecurityDoorGuardNo) && animTime >= t->hatchLength) || t->failAction >= 0) {
        state = kSecurityDoorRefused;
        guardAnim = leap::Anim("access_no");
        // The user is set even when no animation follows, because the Refused state watches this
        // character to know when the refusal is over.
        user = ch;
        if (leap::Has(ch, "access_no") && !knock) {
            Hatchway_enter(ch, this, t->failAction >= 0 ? t->failAction : leap::Anim("access_no"));
            if (Hatchway_has(t, kSecurityDoorStickOnFail))
                animTime = 1.0f;
            Hatchway_face(ch, this);
        }
    }
}

void GizmoSecurityDoor::SpawnReward() {
    // The bits change before the look-up, so a missing pickup row ends the reward too and it is
    // not tried again on the next step.
    doorFlags |= kSecurityDoorRewardGiven;
    doorFlags &= uint16_t(~kSecurityDoorRewardPending);
    const PickupTypeRow* row = Pickups_Row(Pickups_SelectedKind);
    if (!row)
        return;
    const int32_t value = row->value;
    const QoVec at = {position.x, position.y + 0.21f, position.z};
    QoMtx turn;
    // Angles are 65536 to the turn, so -10922 is about 60 degrees. The coins leave along the third
    // row of the turned matrix, from 0.21 above the door's position.
    Gizmo_MtxFromAngles(&turn, uint16_t(-10922), angleY, 0);
    const QoVec dir = {turn.m[2][0], turn.m[2][1], turn.m[2][2]};
    Pickups_SpawnCoins(value, 0, 0, 0, 0, &at, &dir, 0.0f, -1, 2.0f, 2000000.0f, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// The manager

void GizmoSecurityDoorManager::Update(WorldInfo*, float) {
    // The near bits last one round: each character near a door has to set them again before
    // PostUpdate, or the door sees nobody there.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Hatchway_of(g)->doorFlags &= uint16_t(~(kSecurityDoorNear | kSecurityDoorNearAccess));
}

// The door's record for whoever checks the running game from outside (with
// the camera records): each state it comes to, with its user.
namespace {
void Hatchway_record(const GizmoSecurityDoor* d) {
    static const char* const kNames[] = {
        "closed",      "hatch opening", "hatch open", "granted",   "refused", "doors opening",
        "hatch close", "hatch closing", "finished",   "out phase", "unknown", "fading"};
    if (!GameCam_RecordsOn())
        return;
    // The table is indexed by the state constants and has to keep their order. A state outside the
    // range is shown as entry 10, "unknown".
    const int32_t state = d->state >= 0 && d->state <= kSecurityDoorFading ? d->state : 10;
    char line[160];
    std::snprintf(line, sizeof line, "security door: %s %s%s%s%s\n", d->name, kNames[state],
                  d->user ? ", user " : "", d->user && d->user->name ? d->user->name : "",
                  d->doorFlags & kSecurityDoorOpened ? ", opened" : "");
    QoDebugPrint(line);
}
}  // namespace

void GizmoSecurityDoorManager::PostUpdate(WorldInfo* world, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoSecurityDoor* d = Hatchway_of(g);
        const int16_t was = d->state;
        Hatchway_step(this, world, d, dt);
        // Compares the state before and after the step, so one that is passed within a step leaves
        // no line: an opened door goes from hatch closing to doors opening without a "closed"
        // between.
        if (d->state != was)
            Hatchway_record(d);
    }
}

void GizmoSecurityDoorManager::PlayOpenSound(GizmoSecurityDoor* d) {
    // Cleared even when the type has no hatch or no sound, so that the request is not repeated on
    // each step of the opening.
    openSoundReady = 0;
    const SecurityDoorType* t = d->Type();
    if ((t->leftHatchModel >= 0 || t->rightHatchModel >= 0) && t->openSoundId != -1)
        Sfx_PlayRaw(t->openSoundId, &d->position, -1);
}

void GizmoSecurityDoorManager::Draw(WorldInfo* world, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoSecurityDoor* d = Hatchway_of(g);
        if (!(d->flags & kGizmoVisible))
            continue;
        // Both bits describe this draw alone and are cleared before it; the drawn bit is set again
        // below if a part was shown.
        d->doorFlags &= uint16_t(~(kSecurityDoorDrawn | kSecurityDoorLocatorValid));
        const SecurityDoorType* t = d->Type();
        // The order has to match the matrices that PlaceModels fills, since one index is used for
        // both.
        const int32_t ids[kSecurityDoorModels] = {t->frameModel, t->leftHatchModel,
                                                  t->rightHatchModel, t->leftDoorModel,
                                                  t->rightDoorModel};
        bool drawn = false;
        for (int32_t i = 0; i < kSecurityDoorModels; ++i) {
            const QoHSpecial* h = Hatchway_handle(world, ids[i]);
            if (!h)
                continue;
            if (i == 0)
                drawn = true;  // the frame object draws itself
            else if (QoSpecialDraw(h, &d->models[i], 0))
                drawn = true;
        }
        if (d->guardType >= 0 && (d->doorFlags & kSecurityDoorGuardShown) && d->guardModel &&
            d->guardPlayer.instance) {
            // Half turned to face out of the door, at its offset in the frame.
            uint16_t heading = 0;
            QoVec at = {};
            d->GetBaseTransform(&heading, &at);
            QoMtx m;
            QoMtxSetIdentity(&m);
            // The guard's offset is set before the turn so that it turns with the door, and the
            // door's position is added last, unturned.
            QoMtxSetTrans(&m, &t->charOffset);
            QoMtxRotateY(&m, int32_t(uint16_t(heading + 0x8000)));
            m.m[3][0] += at.x;
            m.m[3][1] += at.y;
            m.m[3][2] += at.z;
            const bool ownLight = (Party_AbilityMask() & 0x1) != 0;
            if (ownLight)
                Lighting_ResetPreset();
            if (Char_DrawModel(d->guardModel, &d->guardPlayer, &m, nullptr, nullptr, nullptr))
                drawn = true;
            if (ownLight)
                Lighting_UpdateFromCamera();
        }
        if (drawn)
            d->doorFlags |= kSecurityDoorDrawn;
        // Reached just for visible doors, so a marker that is still fading out vanishes at once
        // with a hidden door.
        if (d->markerAlpha > 0.0f)
            DrawPulsingMarkers(world, &d->standPoint, d->groundAngleX, d->groundAngleZ,
                               d->markerAlpha, 1.0f, -1, -1);
    }
}

void* GizmoSecurityDoorManager::CreateProgress(WorldInfo*) {
    // Three bit arrays with one bit for each door: active, visible and opened. A level without
    // doors needs none and gets null.
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(3, gizmos.GetCount()) : nullptr;
}

void GizmoSecurityDoorManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // Gives the record its default bits first; the loop then writes each door's own over them.
    SecurityDoor_ResetProgress(world, record);
    int32_t i = 0;
    // A door is known by its place in the list, so the doors have to stand in the same order when
    // the record is read back.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoSecurityDoor* d = Hatchway_of(g);
        // The order of the three arrays is shared with RestoreProgress and with
        // SecurityDoor_ResetProgress, which sets the first two.
        const int32_t bits[3] = {(d->flags & kGizmoActive) ? 1 : 0,
                                 (d->flags & kGizmoVisible) ? 1 : 0,
                                 (d->doorFlags & kSecurityDoorOpened) ? 1 : 0};
        for (int32_t a = 0; a < 3; ++a)
            if (GizmoProgressItem* item = record->Item(a))
                item->SetBit(i, bits[a]);
    }
}

void GizmoSecurityDoorManager::RestoreProgress(WorldInfo* world, void* progress) {
    // The types come before the doors because Init, PlaceModels and the state machine use these
    // lengths. The models are looked up in this level, so the values have to be found again for
    // each level.
    for (int32_t i = 0; i < SecurityDoorTypes_ArrayCount; ++i) {
        SecurityDoorType& t = SecurityDoorTypes_Array[i];
        const auto lengths = [world](int32_t a, int32_t b, float* length, float* speed) {
            *length = 0.0f;
            *speed = 1.0f;
            // The longer of the two sides counts, so neither is cut short: 20 on the left and 30
            // on the right give 30. A side without a model is skipped.
            for (int32_t id : {a, b})
                if (const QoHSpecial* h = Hatchway_handle(world, id)) {
                    *length = std::fmax(*length, QoSpecialGetAnimLength(h));
                    *speed = 1.0f;
                }
            // A length of 1 equals the closed time, so a part without animation counts as fully
            // open from the start and holds nothing up.
            if (*length <= 0.0f)
                *length = 1.0f;
        };
        lengths(t.leftHatchModel, t.rightHatchModel, &t.hatchLength, &t.hatchSpeed);
        lengths(t.leftDoorModel, t.rightDoorModel, &t.doorLength, &t.doorSpeed);
        lengths(t.keyModel, -1, &t.keyModelLength, &t.keyModelSpeed);
        SoundInterface* si = g_soundInterface;
        t.openSoundId = int16_t(si ? si->FindSample(t.openSound) : -1);
        t.closeSoundId = int16_t(si ? si->FindSample(t.closeSound) : -1);
    }
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoSecurityDoor* d = Hatchway_of(g);
        // Init comes first since it sets both flags and clears the opened bit; the saved bits are
        // then laid over it. Without a record the doors keep the state Init gives them.
        d->Init(world);
        if (record) {
            const auto bit = [&](int32_t a) {
                const GizmoProgressItem* item = record->Item(a);
                return item && item->GetBit(i);
            };
            d->flags = uint16_t((d->flags & ~(kGizmoActive | kGizmoVisible)) |
                                (bit(0) ? kGizmoActive : 0) | (bit(1) ? kGizmoVisible : 0));
            // A door opened earlier goes straight to Finished with its parts at the end of their
            // travel, and no sound, fade or reward is repeated.
            if (bit(2)) {
                d->doorFlags |= kSecurityDoorOpened;
                d->state = kSecurityDoorFinished;
                d->animTime = 1.0f;
                d->user = nullptr;
                d->PlaceModels(world, d->Type()->hatchLength, d->Type()->doorLength);
            }
        }
        // The frame object draws itself, so its visibility has to be brought in line with the
        // restored flag.
        if (d->frameObject)
            if (const QoHSpecial* h = d->frameObject->GetHandle())
                QoSpecialSetVisible(h, (d->flags & kGizmoVisible) ? 1 : 0, 0);
    }
}

int GizmoSecurityDoorManager::GetSectionVersion() { return kSecurityDoorSectionVersion; }

void GizmoSecurityDoorManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    SoundInterface* si = g_soundInterface;
    const int32_t knock = si ? si->FindSample("knock_panel_single") : -1;
    for (int32_t i = 0; i < SecurityDoorTypes_ArrayCount; ++i) {
        SecurityDoorType& t = SecurityDoorTypes_Array[i];
        // The ids are looked up here too, so the list below does not depend on RestoreProgress
        // having run before.
        t.openSoundId = int16_t(si ? si->FindSample(t.openSound) : -1);
        t.closeSoundId = int16_t(si ? si->FindSample(t.closeSound) : -1);
    }
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        // Just types that a door of this level uses add their sounds; -1 means none and must not
        // enter the list.
        const SecurityDoorType* t = Hatchway_of(g)->Type();
        if (t->openSoundId != -1)
            IdList_AddUnique(list, count, max, t->openSoundId);
        if (t->closeSoundId != -1)
            IdList_AddUnique(list, count, max, t->closeSoundId);
        if (std::strcmp(t->name, "Enemy") == 0 && knock != -1)
            IdList_AddUnique(list, count, max, knock);
    }
}

GizmoBase* GizmoSecurityDoorManager::CreateGizmo(WorldInfo*, const QoVec* position, uint16_t yaw) {
    GizmoSecurityDoor* door = new GizmoSecurityDoor;
    if (!door)
        return nullptr;
    if (position)
        door->position = *position;
    door->angleY = yaw;
    // The door has no type, guard or stand point of its own yet; identity matrices keep the models
    // defined until PlaceModels runs.
    door->flags |= kGizmoVisible | kGizmoActive;
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    for (QoMtx& m : door->models)
        m = identity;
    return door;
}

GizmoBase* GizmoSecurityDoorManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                                const QoVec* position, uint16_t, uint16_t yaw,
                                                uint16_t, void* owner) {
    GizmoSecurityDoor* from = GizmoSecurityDoor_From(source);
    if (!world || !from)
        return nullptr;
    GizmoSecurityDoor* d = GizmoSecurityDoor_From(AddGizmo(world, position, yaw, 0));
    if (!d)
        return nullptr;
    d->CopyFrom(from);
    // Has to follow CopyFrom, which brought the source's matrices, and come before the frame
    // object is added with models[0].
    d->PlaceModels(world, 1.0f, 1.0f);
    if (from->frameObject)
        if (auto* list = static_cast<ZuboSpecialList*>(world->specialList))
            d->frameObject = list->Add(from->frameObject, &d->models[0], owner, 0);
    return d;
}

GizmoSecurityDoor* GizmoSecurityDoorManager::FindNearest(WorldInfo*, const QoVec* point,
                                                         GameObject* character, float* distanceSqr,
                                                         int32_t type, int32_t excludedType) {
    GizmoSecurityDoor* best = nullptr;
    // The start value is also the limit: a door has to be closer than 1e9 squared, about 31,600
    // units, to be found. Between equal distances the first in the list is kept.
    float bestSq = kHatchwayNone;
    for (GizmoBase* g = point ? gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoSecurityDoor* d = Hatchway_of(g);
        if ((type != -1 && d->doorType != type) ||
            (excludedType != -1 && d->doorType == excludedType))
            continue;
        QoVec to = d->position;
        // With a character the search is for a door to use: hidden, inactive and opened ones are
        // skipped, and the distance runs to the stand point. Without one each door of a fitting
        // type counts, measured to its position.
        if (character) {
            if (!(d->flags & kGizmoVisible) || !(d->flags & kGizmoActive) ||
                (d->doorFlags & kSecurityDoorOpened))
                continue;
            to = d->standPoint;
        }
        const QoVec v = {to.x - point->x, to.y - point->y, to.z - point->z};
        const float sq = v.x * v.x + v.y * v.y + v.z * v.z;
        if (sq < bestSq) {
            best = d;
            bestSq = sq;
        }
    }
    if (distanceSqr)
        *distanceSqr = bestSq;
    return best;
}

// ---------------------------------------------------------------------------
// The kind

GizmoManager* SecurityDoor_CreateManager(WorldInfo* world) {
    if (SecurityDoors_KindIndex < 0 || SecurityDoors_KindIndex >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoSecurityDoorManager(world, uint16_t(SecurityDoors_KindIndex));
}

void SecurityDoor_ResetProgress(WorldInfo*, void* progress) {
    // Sets the first two arrays, active and visible, which is the state of a door nobody has
    // touched.
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

void* SecurityDoor_CreateLevelExtra(WorldInfo* world) {
    const int32_t n = world && world->level ? world->level->maxSecurityDoors : 0;
    if (n <= 0)
        return nullptr;
    // The slots are never filled: the record keeps its count of 0.
    static SecurityDoorSlots record;
    // One static record serves every level, so a new call wipes what the last one handed out.
    record = SecurityDoorSlots{};
    SecurityDoor_LevelSlots = &record;
    return &record;
}

GizmoSecurityDoor* GizmoSecurityDoor_From(void* gizmo) {
    // The pointer is read as a gizmo header before its kind is known, so it has to be null or
    // point at a live gizmo of some kind.
    auto* header = static_cast<GIZMO*>(gizmo);
    if (!header || !header->classFlag || SecurityDoors_KindIndex < 0 ||
        header->kindIndex != uint8_t(SecurityDoors_KindIndex))
        return nullptr;
    return static_cast<GizmoSecurityDoor*>(static_cast<GizmoBase*>(header));
}

GizmoSecurityDoorManager* GizmoSecurityDoor_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || SecurityDoors_KindIndex < 0)
        return nullptr;
    return dynamic_cast<GizmoSecurityDoorManager*>(
        Gizmos_GetManager(world->gizmos, SecurityDoors_KindIndex));
}

GizmoSecurityDoor* SecurityDoors_FindNearest(WorldInfo* world, const QoVec* point,
                                             GameObject* character, float* distanceSqr,
                                             int32_t type, int32_t excludedType) {
    GizmoSecurityDoorManager* m = GizmoSecurityDoor_GetManager(world);
    if (!m) {
        // The distance is filled in without a manager too, so a caller that tests just the
        // distance finds the door out of reach.
        if (distanceSqr)
            *distanceSqr = kHatchwayNone;
        return nullptr;
    }
    return m->FindNearest(world, point, character, distanceSqr, type, excludedType);
}

void SecurityDoor_UpdateCharacter(WorldInfo* world, GameObject* ch) {
    if (!ch || CharContextId_Security < 0)
        return;
    const float dt = GameFrameTime;
    if (Hatchway_inState(ch)) {
        GizmoSecurityDoor* d = GizmoSecurityDoor_From(ch->ctx.ctxObject);
        if (!d)
            return;
        // A character in the context skips the search below, so it has to keep its own door marked
        // as near.
        d->doorFlags |= kSecurityDoorNear;
        if (d->HasAccess(ch))
            d->doorFlags |= kSecurityDoorNearAccess;
        if (ch->ctx.ctxAnim <= 0)
            return;
        // Time starts to count when the player has a frame of the animation. A character whose
        // model lacks it counts from the start, as it would otherwise wait without end.
        if (leap::Has(ch, ch->ctx.ctxAnim) &&
            !CharAnimPlayer_GetFramePtr(&ch->anim, ch->ctx.ctxAnim, 1, 0))
            return;
        ch->ctx.ctxTimer += dt;
        if (ch->ctx.ctxTimer >= ch->ctx.ctxDuration) {
            if (d->state == kSecurityDoorRefused || d->state == kSecurityDoorFinished ||
                d->state == kSecurityDoorHatchOpen)
                leap::Leave(ch);
            // This is what starts a knock door: the hatch opens when the knocking animation has
            // run its time, while other doors open for anyone near.
            if (Hatchway_has(d->Type(), kSecurityDoorKnockFirst) &&
                !(d->doorFlags & kSecurityDoorOpened))
                d->state = kSecurityDoorHatchOpening;
        }
        return;
    }
    if (Builder_ModeWord() == 1 || !leap::IsPlayer(ch))
        return;
    bool mayTry = false;
    int32_t type = -1;
    int32_t excluded = -1;
    // Decides who may ask and at which doors. Characters in the holding state try the types other
    // than the default one, key carriers just the default one; other players still mark the
    // nearest door as near, but ask just when they are waiting for it.
    if (Char_InHoldingState(ch)) {
        mayTry = true;
        excluded = SecurityDoor_DefaultType;
    } else if (SecurityDoor_DefaultType >= 0 && Hatchway_carriesKey(ch)) {
        mayTry = true;
        type = SecurityDoor_DefaultType;
        SecurityDoor_KeyItem = SecurityDoor_LevelKeyItem;
    }
    float distance = kHatchwayNone;
    GizmoSecurityDoor* d =
        SecurityDoors_FindNearest(world, &ch->pos, ch, &distance, type, excluded);
    // Read before the timer below can end the wait, so on its last round the character still
    // counts as waiting and gets one more try.
    const bool waiting = Char_IsWaitingFor(ch, CharContextId_Security);
    if (waiting) {
        ch->ctx.ctxTimer -= dt;
        if (ch->ctx.ctxTimer <= 0.0f) {
            leap::Leave(ch);
        }
    }
    // The distance is squared, so the radius is squared too. A waiting character passes at any
    // distance.
    const float near = ch->radius + kHatchwayNearPad;
    if (!d || (!(distance < near * near) && !waiting))
        return;
    d->doorFlags |= kSecurityDoorNear;
    if (d->HasAccess(ch))
        d->doorFlags |= kSecurityDoorNearAccess;
    const float reach = ch->radius + kHatchwayReachPad;
    // Asking takes a shorter reach than being near, and the carry button: a radius of 0.5 gives
    // 0.75, or 0.5625 squared. Waiting replaces both the reach and the button.
    if ((mayTry || waiting) && (distance < reach * reach || waiting) &&
        ((leap::Pressed(ch) & kPadInputCarry) || waiting))
        d->TryUse(ch);
}

int32_t SecurityDoor_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    GizmoSecurityDoor* d = ch ? GizmoSecurityDoor_From(ch->ctx.ctxObject) : nullptr;
    if (!d)
        return 0;
    // Pulls the character to the stand point with a speed of five times the distance left, so it
    // slows as it arrives: 0.2 away gives 1.0. The height is left alone.
    ch->wantedVel.x = (d->standPoint.x - ch->pos.x) * 5.0f;
    ch->wantedVel.z = (d->standPoint.z - ch->pos.z) * 5.0f;
    return 1;
}

void SecurityDoor_ReleaseCharacter(GameObject* ch) {
    if (!ch || !Hatchway_inState(ch))
        return;
    GizmoSecurityDoor* d = GizmoSecurityDoor_From(ch->ctx.ctxObject);
    if (!d || !d->user)
        return;
    // Puts the door back to closed when its character is taken away in the middle of the sequence;
    // a door without a user is left as it is. The character's own context is not ended here.
    d->doorFlags &= uint16_t(~kSecurityDoorOpened);
    d->animTime = 0.0f;
    d->state = kSecurityDoorClosed;
    d->user = nullptr;
    d->PlaceModels(Gizmo_GetWorld(d) ? Gizmo_GetWorld(d) : WorldInfo_Current, 0.0f, 0.0f);
    // The guard may have been stopped in the middle of an answer, so its animation is chosen again
    // from the start.
    Hatchway_firstGuardAnim(d);
}

int32_t SecurityDoor_ItemDoorInReach(WorldInfo* world, GameObject* ch) {
    // Uses the same reach and door type as a key carrier in SecurityDoor_UpdateCharacter, so a 1
    // means that pressing the button there would ask at a door.
    if (!ch || SecurityDoor_DefaultType < 0 || !Hatchway_carriesKey(ch))
        return 0;
    float distance = kHatchwayNone;
    GizmoSecurityDoor* d =
        SecurityDoors_FindNearest(world, &ch->pos, ch, &distance, SecurityDoor_DefaultType, -1);
    const float reach = ch->radius + kHatchwayReachPad;
    return d && distance < reach * reach ? 1 : 0;
}

int32_t SecurityDoor_HintTest(HintRecord* hint) {
    // The level's slot record is never filled and no door-hint id is ever
    // set: as the game stands these hints do not fire.
    const SecurityDoorSlots* slots = SecurityDoor_LevelSlots;
    if (!hint || !slots || !slots->slots || SecurityDoor_HintId < 0)
        return 0;
    if (hint->id != kHatchwayHintDovaroz && hint->id != kHatchwayHintEnemy)
        return 0;
    for (int32_t i = 0; i < slots->count; ++i)
        if ((slots->slots[i].doorFlags & kSecurityDoorNear) && hint->id == SecurityDoor_HintId &&
            Player_GetCharacter(0))
            return 1;
    return 0;
}

void SecurityDoor_FindDefaultType() {
    // Cleared first, so a missing table or one without the flag leaves -1, which switches off the
    // handling of key carriers. With the flag on types 2 and 4 the result is 2.
    SecurityDoor_DefaultType = -1;
    if (!SecurityDoorTypes_Flags)
        return;
    for (int32_t i = 0; i < SecurityDoorTypes_FlagCount; ++i) {
        if (SecurityDoorTypes_Flags[i] & kSecurityDoorRedslab) {
            SecurityDoor_DefaultType = i;
            return;
        }
    }
}

void HatchwayResetForTests() {
    // Returns the shared variables to their start values; the door type table and existing doors
    // are not touched.
    SecurityDoors_KindIndex = -1;
    SecurityDoor_DefaultType = -1;
    SecurityDoor_LevelKeyItem = nullptr;
    SecurityDoor_KeyItem = nullptr;
    SecurityDoor_HintId = -1;
    SecurityDoor_LevelSlots = nullptr;
}
