/*
 * Runs turrets that follow a target or a player's stick, fire volleys of bolts, take hits and
 * throw coins when destroyed. Each frame PostUpdate hands the turrets to Turret_update, which
 * picks goal angles, blends pitch and yaw toward them, writes the barrel's frame and fires along
 * it; targets come separately from GizmoTurrets_PickTarget. Hits arrive by hit object or by swept
 * sphere, split by a state bit that Init sets, and both ways end in GizmoTurret_TakeDamage. Member
 * roles in the animation set name the barrel, turntable and wreck parts, so Init has to run once
 * the set is loaded. LoadData and SaveData share one field order, and the progress arrays are
 * indexed by the turret's place in the manager's list.
 */
#include "game/gizmokinds/turrets/GizmoTurret.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qozone.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CamCloseUp.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/Bolts.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/levels/ZoneVisibilitySeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Strength of the camera judder when a turret is destroyed; its sign is drawn at random.
constexpr float kTurretJudder = 0.4f;
// Rumble for the player whose shot hurt a turret without destroying it; destruction rumbles for
// all players instead.
constexpr float kTurretHitRumble = 0.1f;
constexpr float kTurretCoinSpeed = 2.0f;
constexpr float kTurretCoinFloor = 2000000.0f;
// The two default coin spreads: the wide one applies on levels whose flag bit 0 is set, the narrow
// one otherwise.
constexpr float kTurretWideSpread = 12.0f;
constexpr float kTurretNarrowSpread = 1.75f;
constexpr uint32_t kTurretBoltGetsFlag10 = 0x10;
// Size of the fixed name field in records before version 8; later records hold a length-prefixed
// name.
constexpr int32_t kTurretNameBytesOld = 16;

// The "Fired %d Shots" name: one buffer for every turret.
char g_turretShotsName[32] = {};

// An unchecked cast, right only for gizmos of this kind. Null stays null, which CloneGizmo and
// DrawPreview rely on when they test the result.
GizmoTurret* Turret_of(GizmoBase* g) { return static_cast<GizmoTurret*>(g); }

// The cast holds because CreateGizmo sizes the per-member block of the set for TurretMemberData.
// Null for a null member or one without a block, so callers test the result.
TurretMemberData* Turret_data(GameAnimObj* member) {
    return member ? static_cast<TurretMemberData*>(member->extra) : nullptr;
}

bool Turret_active(const GizmoTurret* t) { return (t->flags & kGizmoActive) != 0; }
bool Turret_visible(const GizmoTurret* t) { return (t->flags & kGizmoVisible) != 0; }
// Blind fire of a turret that fires only while seen: its barrel's scene
// object was drawn at its last draw (a barrel without one is not).
bool Turret_mayFireUnseen(const GizmoTurret* t) {
    // Without the flag, blind fire needs no drawn barrel.
    if (!(t->turretFlags & kTurretFireWhenDrawn))
        return true;
    const ZuboSpecial* s = t->barrel ? t->barrel->special : nullptr;
    return s && s->sceneObject && (s->sceneObject->sceneFlags & SceneObject::kDrawn);
}
// Two ways to be destroyed: the wreck state leaves the turret standing at its wreck angles, the
// hidden state removes it and shows the wreck members. TakeDamage sets one or the other.
bool Turret_destroyed(const GizmoTurret* t) {
    return (t->stateFlags & (kTurretStateWreck | kTurretStateHidden)) != 0;
}

// Falls back to the current world for a gizmo that has none, so bolt type and level lookups still
// have one to work with.
const WorldInfo* Turret_world(const GizmoTurret* t) {
    const WorldInfo* w = Gizmo_GetWorld(t);
    return w ? w : WorldInfo_Current;
}

// Sample ids are kept in 16 signed bits with -1 for none. A found id above 0x7FFF, say 40000,
// would turn negative in the cast, so it becomes -1 too.
int16_t Turret_sample(const char* name) {
    if (!name[0] || !g_soundInterface)
        return -1;
    const int32_t s = g_soundInterface->FindSample(name);
    return s >= 0 && s <= 0x7FFF ? int16_t(s) : int16_t(-1);
}

const char* Turret_sampleName(int16_t id) {
    return id >= 0 && g_soundInterface ? g_soundInterface->GetSampleName(id) : "";
}

// A length-prefixed name; false when damaged.
bool Turret_readString(char* buffer, int32_t capacity) {
    // The whole buffer is zeroed first, so a short string leaves no bytes of the one read before
    // it; LoadData uses one buffer for several names.
    std::memset(buffer, 0, size_t(capacity));
    // Two failures count: the string read itself, and a read that ran past the end of the file.
    return GizRead_String(buffer, capacity) >= 0 && BinFileBytesPastEnd() <= 0;
}

// Carried through GameAnimSet_Load as an untyped pointer, so the member reader knows which record
// layout to expect.
struct TurretReadContext {
    int32_t version;
};

// Reads one member's part of the record: flags and role as two bytes from version 5, a short whose
// low byte is the flags in versions 3 and 4, nothing before that. Members of versions up to 4
// leave here without a role; LoadData gives them one by list position.
void Turret_readMember(GameAnimObj* member, void* context) {
    const int32_t v = static_cast<TurretReadContext*>(context)->version;
    uint8_t flags = 0, role = kTurretRoleNone;
    if (v >= 5) {
        flags = BinFileReadByte();
        role = BinFileReadByte();
    } else if (v >= 3) {
        flags = uint8_t(BinFileReadShort() & 0xFF);
    }
    // The bytes are consumed before this test, so a member without data does not shift the rest of
    // the stream.
    if (TurretMemberData* d = Turret_data(member)) {
        d->flags = flags;
        d->role = role;
        // No hit object until Init looks it up.
        d->hitIndex = -1;
    }
}

// Writes flags then role, the order the reader takes from version 5 on. A member without data
// still writes two bytes, or all that follows would be read shifted.
void Turret_writeMember(GameAnimObj* member, void*) {
    const TurretMemberData* d = Turret_data(member);
    GizWrite_UChar(d ? d->flags : 0);
    GizWrite_UChar(d ? d->role : 0);
}

// Shows or hides the members with the wreck role and leaves the others alone. After a hidden
// turret's whole set is switched off, this brings back just its wreck parts.
void Turret_showWreck(GizmoTurret* t, bool on) {
    for (GameAnimObj* m = t->animSet ? t->animSet->head : nullptr; m; m = m->next) {
        const TurretMemberData* d = Turret_data(m);
        if (d && d->role == kTurretRoleWreck && m->special && m->special->sceneObject)
            m->special->sceneObject->SetVisible(on ? 1 : 0);
    }
}

// The angle limited by the non-zero limits.
int32_t Turret_limit(int32_t angle, int32_t upper, int32_t lower) {
    // A limit of zero means no limit on that side. With upper 0x1000 and lower 0, an angle of
    // 0x1800 becomes 0x1000 while -0x3000 passes unchanged.
    if (upper != 0 && angle > upper)
        return upper;
    if (lower != 0 && angle < lower)
        return lower;
    return angle;
}

// Wraps an angle into -0x8000 to 0x7FFF, so that limits can be compared about zero: 0xC000 becomes
// -0x4000.
int32_t Turret_signed(int32_t a) { return int32_t(int16_t(uint16_t(a))); }

// Moves pitch and yaw toward their goals by their own rates, or puts them there at once for a
// snapping turret. The results are wrapped to signed angles again, as the limits and the next
// blend expect.
void Turret_blend(GizmoTurret* t, int32_t pitchTarget, int32_t yawTarget) {
    if (t->turretFlags & kTurretSnap) {
        t->pitch = pitchTarget;
        t->yaw = yawTarget;
        return;
    }
    t->pitch = Turret_signed(AngleLerp16(t->pitch, pitchTarget, t->pitchRate));
    t->yaw = Turret_signed(AngleLerp16(t->yaw, yawTarget, t->yawRate));
}

// A barrel member with a special drives the turret's frames: the barrel's
// (and turntable's) specials turn from their rest matrices.
bool Turret_driven(const GizmoTurret* t) { return t->barrel && t->barrel->special; }
// True only when the barrel is driven as well, so callers may use both the barrel's and the
// turntable's special without more tests.
bool Turret_hasTurntable(const GizmoTurret* t) {
    return Turret_driven(t) && t->turntable && t->turntable->special;
}

// The frame the barrel fires along. Driven, the barrel's rest matrix (or
// barrel-to-turntable times the turntable's) turned by the yaw about y and
// the pitch about x; written to the specials when apply is set. Otherwise
// the gizmo position turned by the pitch about x and then the yaw about y.
void Turret_barrelFrame(GizmoTurret* t, QoMtx* out, bool apply = false) {
    // A driven barrel with kTurretNoPitch is not tilted; Turret_volley puts the pitch on the bolt
    // direction instead.
    const bool pitched = !(t->turretFlags & kTurretNoPitch) && t->pitch != 0;
    if (Turret_hasTurntable(t)) {
        QoMtx table = t->turntable->special->startMatrix;
        // Turning in front of the rest matrix turns the table about its own y axis, wherever it
        // stands in the world. The barrel's frame is then its rest offset carried by the turned
        // table, and only the barrel takes the pitch.
        QoMtxPreRotateY(&table, uint16_t(t->yaw));
        QoMtxMul(out, &t->barrelToTurntable, &table);
        if (pitched)
            QoMtxPreRotateX(out, uint16_t(t->pitch));
        // Both specials are written together, or the barrel would part from the table. Without
        // apply the frame is only computed.
        if (apply) {
            t->turntable->special->SetWorldMatrix(&table);
            t->barrel->special->SetWorldMatrix(out);
        }
        return;
    }
    if (Turret_driven(t)) {
        *out = t->barrel->special->startMatrix;
        QoMtxPreRotateY(out, uint16_t(t->yaw));
        if (pitched)
            QoMtxPreRotateX(out, uint16_t(t->pitch));
        if (apply)
            t->barrel->special->SetWorldMatrix(out);
        return;
    }
    // The position is set last, after the turns, so that it is not itself turned.
    QoMtxSetIdentity(out);
    QoMtxRotateY(out, uint16_t(t->yaw));
    QoMtxPreRotateX(out, uint16_t(t->pitch));
    QoMtxSetTrans(out, &t->position);
}

// Where the turret turns about: the turntable's (else the barrel's) rest
// position when driven, else the gizmo position.
QoVec Turret_basePosition(const GizmoTurret* t) {
    // The rest matrix is used rather than the live one, so the point stays put while the turret
    // aims. Row 3 of a matrix holds its translation.
    const QoMtx* m = Turret_hasTurntable(t) ? &t->turntable->special->startMatrix
                     : Turret_driven(t)     ? &t->barrel->special->startMatrix
                                            : nullptr;
    return m ? QoVec{m->m[3][0], m->m[3][1], m->m[3][2]} : t->position;
}

// v taken into the matrix's frame (its inverse rotation).
QoVec Turret_intoFrame(const QoMtx& m, const QoVec& v) {
    // The dot products with the rows undo the rotation, which holds for a frame without scale. The
    // translation is left out, so v must be an offset or a direction, not a world point.
    const auto row = [&](int32_t r) { return v.x * m.m[r][0] + v.y * m.m[r][1] + v.z * m.m[r][2]; };
    return {row(0), row(1), row(2)};
}

// Fires one bolt from each muzzle along the given barrel frame. The sound and the random spread
// are drawn once for the volley, so without an assist target its bolts fly parallel; with one,
// each muzzle aims for itself.
void Turret_volley(GizmoTurret* t, const QoMtx& barrel, const GameObject* assist) {
    const BoltTypeRecord* type = BoltType_Get(t->boltType, Turret_world(t));
    if (t->fireSound >= 0) {
        const QoVec at = Turret_basePosition(t);
        Sfx_PlayRaw(t->fireSound, &at, 0);
    }
    int32_t spreadX = 0, spreadY = 0;
    // The spread angle s allows half as much pitch as yaw. With s = 1000 and draws of 0.25, the
    // value 1000 - 500 = 500 gives a pitch of 250 and a yaw of 500.
    if (type && type->spreadAngle) {
        const float s = float(type->spreadAngle);
        spreadX = int32_t(s - 2.0f * s * QoRandFloat()) / 2;
        spreadY = int32_t(s - 2.0f * s * QoRandFloat());
    }
    // Holds the "fired" output on until the next Turret_update clears it. It is set even if no
    // bolt could be made.
    t->stateFlags |= kTurretStateFired;
    // Bounded by the array as well as by the count, since the offsets have a fixed size.
    for (int32_t i = 0; i < t->muzzleCount && i < kTurretMuzzlesMax; ++i) {
        QoMtx start = barrel;
        const QoVec& o = t->muzzleOffsets[i];
        // Muzzle offsets are measured in a frame turned by half a turn, because the barrel points
        // along its -z: an offset of (0, 0, 1) lies one unit in front of the barrel. A zero offset
        // starts the bolt at the barrel's origin.
        if (o.x != 0.0f || o.y != 0.0f || o.z != 0.0f) {
            QoMtxPreRotateY(&start, 0x8000);
            QoMtxPreTranslate(&start, &o);
        }
        QoVec at;
        QoMtxGetTrans(&start, &at);
        QoMtx direction = barrel;
        // A driven barrel's frame leaves the pitch out under this flag, so the bolt gets it here
        // although the model stays level.
        if (t->turretFlags & kTurretNoPitch)
            QoMtxPreRotateX(&direction, uint16_t(t->pitch));
        // Bolts leave along the direction's +z, while the barrel faces its -z; hence the half
        // turn. It comes before the spread, which then acts about the turned axes.
        QoMtxPreRotateY(&direction, 0x8000);
        if (spreadX || spreadY) {
            QoMtxPreRotateX(&direction, uint16_t(spreadX));
            QoMtxPreRotateY(&direction, uint16_t(spreadY));
        }
        // An assist target replaces the direction built above, spread included. The lead is worked
        // out from this muzzle's own start; if it falls outside the cone, GizmoTurret_PredictAim
        // returns the barrel's forward axis and the bolt goes straight ahead.
        if (assist && type) {
            QoVec aim, point;
            GizmoTurret_PredictAim(&at, &barrel, &assist->pos, &assist->vel, type->speed, &aim,
                                   &point, true);
            uint16_t pitch = 0, yaw = 0;
            DirToYawPitch(&aim, &pitch, &yaw);
            // The same order as the undriven barrel frame: yaw on an identity matrix, then pitch
            // in front of it, so the pitch tilts about the already turned x axis.
            QoMtxSetIdentity(&direction);
            QoMtxRotateY(&direction, yaw);
            QoMtxPreRotateX(&direction, pitch);
        }
        // A null bolt is tolerated: the remaining muzzles still fire and the volley still counts
        // as one shot.
        Bolt* b = Bolt_Fire(nullptr, &at, &direction, t->boltType, t->operatorCharacter ? 4 : 2);
        if (b && (t->turretFlags & kTurretBoltFlag10))
            b->flags |= kTurretBoltGetsFlag10;
    }
    // A volley is a shot: the count saturates.
    if (t->shotCount < 255)
        ++t->shotCount;
}

// A manned turret under its player's stick: each axis blends toward the end
// stop it is pushed to (a centred stick leaves it); the goals are what the
// turning sound compares with.
void Turret_steer(GizmoTurret* t, const PadInput& pad, int32_t* pitchGoal, int32_t* yawGoal) {
    // The negated stick picks the end stop by its sign and the blend rate by its size. With stickY
    // 0.5 and a pitch rate of 8, sp is -4: the pitch heads for pitchUpper at rate 4.
    const float sp = -pad.stickY * t->pitchRate;
    const float sy = -pad.stickX * t->yawRate;
    *pitchGoal = sp < 0.0f ? t->pitchUpper : sp > 0.0f ? t->pitchLower : t->pitch;
    *yawGoal = sy < 0.0f ? t->yawUpper : sy > 0.0f ? t->yawLower : t->yaw;
    // A centred axis skips the blend, so the turret keeps its angle instead of returning to rest.
    if (sp != 0.0f)
        t->pitch = Turret_signed(AngleLerp16(t->pitch, *pitchGoal, std::fabs(sp)));
    if (sy != 0.0f)
        t->yaw = Turret_signed(AngleLerp16(t->yaw, *yawGoal, std::fabs(sy)));
}

// Compares squares, 9 for a distance of 3, which saves the root. Null player slots and characters
// not in use are passed over.
bool Turret_nearPlayer(const QoVec& at) {
    for (const GameObject* p : CurrentPlayerChar) {
        if (!p || !(p->charFlags & kCharFlagInUse))
            continue;
        const QoVec d = {p->pos.x - at.x, p->pos.y - at.y, p->pos.z - at.z};
        if (d.x * d.x + d.y * d.y + d.z * d.z < 9.0f)
            return true;
    }
    return false;
}

// The turning sound: a turn still more than 0x400 from its goal, heard on a
// level that always plays it or with a player within 3 m; a one-shot sample
// is not restarted while the turn goes on.
void Turret_turningSound(GizmoTurret* t, bool wasTurning, int32_t pitchGoal, int32_t yawGoal) {
    // Needs a sound and a character in the first player slot, even on a level that plays the sound
    // everywhere.
    if (t->turningSound < 0 || !CurrentPlayerChar[0])
        return;
    const WorldInfo* world = Turret_world(t);
    const bool everywhere = world && world->level && (world->level->flags & 1);
    const QoVec at = Turret_basePosition(t);
    if (!everywhere && !Turret_nearPlayer(at))
        return;
    // The shorter way round the circle: 0x100 against 0xFF00 differs by 0x200, not 0xFE00, and so
    // counts as arrived.
    const auto apart = [](int32_t a, int32_t b) {
        const int32_t d = int32_t(uint16_t(a - b));
        return (d > 0x8000 ? 0x10000 - d : d) > 0x400;
    };
    if (!apart(pitchGoal, t->pitch) && !apart(yawGoal, t->yaw))
        return;
    // A looping sample is asked for again on each update while the turn lasts; a one-shot plays
    // only when the previous update was not already turning.
    const bool loops = g_soundInterface && g_soundInterface->GetSampleTopBit(t->turningSound) == 1;
    if (!wasTurning || loops)
        Sfx_PlayRaw(t->turningSound, &at, 0);
    // Reached only when the sound applies, so a turret that was out of earshot starts its one-shot
    // afresh once a player comes near.
    t->stateFlags |= kTurretStateTurning;
}

// One frame of a turret. The order matters: the goal angles come first, then the blend, then the
// barrel frame is applied, and only then the volley fires, so bolts leave along the frame that is
// shown.
void Turret_update(GizmoTurret* t, float dt) {
    // Saved before the next line clears it; the turning sound needs last frame's value.
    const bool wasTurning = (t->stateFlags & kTurretStateTurning) != 0;
    // Cleared ahead of the early return, so a turret hidden or switched off right after a shot
    // does not leave its "fired" output on. A standing wreck passes the return, because it still
    // has to turn to its wreck angles.
    t->stateFlags &= uint16_t(~(kTurretStateFired | kTurretStateTurning));
    if (!Turret_visible(t) || !Turret_active(t) || (t->stateFlags & kTurretStateHidden))
        return;
    const BoltTypeRecord* type = BoltType_Get(t->boltType, Turret_world(t));
    bool fire = false;
    const GameObject* assist = nullptr;
    // Driven by a barrel special the angles are relative to its rest frame;
    // otherwise the frames are the gizmo's own, the yaw relative to its
    // heading.
    const bool driven = Turret_driven(t);
    const int32_t heading = driven ? 0 : Turret_signed(t->angleY);
    const int32_t restYaw = heading;
    const QoVec basePos = Turret_basePosition(t);
    QoMtx barrel;
    // The live matrix carries the angles applied last frame; the rest matrix stands in when there
    // is none.
    if (driven) {
        const QoMtx* m = t->barrel->special->GetWorldMatrix();
        barrel = m ? *m : t->barrel->special->startMatrix;
    } else {
        Turret_barrelFrame(t, &barrel);
    }
    // Counted down before the fire tests below, so a shot that falls due in this frame is fired in
    // this frame.
    t->cooldown = std::fmax(0.0f, t->cooldown - dt);
    // The goals are rest angles unless a branch below changes them: a turret without a target and
    // one that fires blind both swing back to rest.
    int32_t pitchTarget = 0, yawTarget = restYaw;
    // Compared with the whole mask below, so all the bits of kTurretBlindFire must be set.
    const uint32_t blind = t->turretFlags & kTurretBlindFire;
    if (t->operatorCharacter) {
        GameObject* op = t->operatorCharacter;
        // Only a player character with a control steers and fires. With another operator the
        // turret drops the latched fire and goes back to rest.
        if (leap::IsPlayer(op) && op->control) {
            if (op->input)
                Turret_steer(t, *op->input, &pitchTarget, &yawTarget);
            else
                pitchTarget = t->pitch, yawTarget = t->yaw;
            const uint32_t held = leap::Held(op);
            const uint32_t pressed = leap::Pressed(op);
            // Holding fire during the cooldown shortens the wait to at most the rapid interval and
            // latches the shot. The latch fires it when the cooldown runs out, without a new
            // press.
            if (t->cooldown > 0.0f && (held & kTurretFireButton)) {
                t->cooldown = std::fmin(t->cooldown, t->fireInterval * kTurretRapidFire);
                t->stateFlags |= kTurretStateFireHeld;
            }
            if (t->cooldown <= 0.0f &&
                ((pressed & kTurretFireButton) || (t->stateFlags & kTurretStateFireHeld))) {
                fire = true;
                // The latch is read here for the next interval and cleared after, so the order of
                // these two statements counts. A fresh press costs the full fire interval, a held
                // button the rapid one.
                t->cooldown = t->fireInterval *
                              ((t->stateFlags & kTurretStateFireHeld) ? kTurretRapidFire : 1.0f);
                t->stateFlags &= uint16_t(~kTurretStateFireHeld);
                if (t->turretFlags & kTurretPredictive) {
                    // The stick has just changed the angles, so an undriven frame computed earlier
                    // is out of date for the cone search.
                    if (!driven)
                        Turret_barrelFrame(t, &barrel);
                    assist = GizmoTurret_FindAssistTarget(t, &barrel);
                }
            }
        } else {
            t->stateFlags &= uint16_t(~kTurretStateFireHeld);
            Turret_blend(t, 0, restYaw);
        }
    } else {
        // A wreck comes before the fire branches, so it sinks to its wreck angles and does not
        // shoot. The wreck yaw is stored relative to the heading.
        if (t->stateFlags & kTurretStateWreck) {
            pitchTarget = t->wreckPitch;
            yawTarget = Turret_signed(t->wreckYaw + heading);
        } else if (blind == kTurretBlindFire) {
            if (Turret_mayFireUnseen(t) && t->cooldown <= 0.0f) {
                fire = true;
                // The random factor keeps neighbouring turrets from firing in step: with an
                // interval of 2, a draw of 0.25 waits 1.5.
                t->cooldown = (QoRandFloat() + 0.5f) * t->fireInterval;
            }
        } else if (!t->target) {
            t->stateFlags &= uint16_t(~kTurretStateFireHeld);
        } else {
            // Two offsets to the same target: one from the turning point for the angles, one from
            // aimOrigin for the fire range.
            QoVec aim = {t->target->pos.x - basePos.x, t->target->pos.y - basePos.y,
                         t->target->pos.z - basePos.z};
            const QoVec fromAim = {t->target->pos.x - t->aimOrigin.x,
                                   t->target->pos.y - t->aimOrigin.y,
                                   t->target->pos.z - t->aimOrigin.z};
            const float distSq =
                fromAim.x * fromAim.x + fromAim.y * fromAim.y + fromAim.z * fromAim.z;
            // Replaces the plain aim with the lead toward the intercept. No cone test is made,
            // since the barrel still has to turn there; the fire range keeps using the target's
            // present place.
            if ((t->turretFlags & kTurretPredictive) && type) {
                QoVec point;
                GizmoTurret_PredictAim(&basePos, &barrel, &t->target->pos, &t->target->vel,
                                       type->speed, &aim, &point, false);
            }
            // Into the base frame: the rest frame of the turntable (or the
            // barrel), else turned back by the heading.
            QoVec local;
            if (Turret_hasTurntable(t)) {
                local = Turret_intoFrame(t->turntable->special->startMatrix, aim);
            } else if (driven) {
                local = Turret_intoFrame(t->barrel->special->startMatrix, aim);
            } else {
                // Turns the aim back by the heading. With angleY 0x4000 the sine is -1 and the
                // cosine 0, so an aim of (-1, 0, 0) becomes (0, 0, -1), straight ahead.
                const float s = QoSinAng(uint16_t(-int32_t(t->angleY)));
                const float c = QoCosAng(uint16_t(-int32_t(t->angleY)));
                local = {aim.x * c + aim.z * s, aim.y, aim.z * c - aim.x * s};
            }
            int32_t relYaw = 0;
            // Both arguments are negated because the turret faces -z: a target dead ahead gives
            // yaw 0, and the limits count from there. With kTurretNoYaw the turret stays on its
            // rest yaw.
            if (!(t->turretFlags & kTurretNoYaw)) {
                relYaw = Turret_signed(QoATan2Ang(-local.x, -local.z));
                relYaw = Turret_limit(relYaw, t->yawUpper, t->yawLower);
            }
            if (!(t->turretFlags & kTurretNoPitch)) {
                if (Turret_hasTurntable(t)) {
                    // Turned back by the yaw, then into the barrel's frame
                    // on the turntable.
                    const float s = QoSinAng(uint16_t(-relYaw));
                    // Uses the limited yaw goal, not the current yaw, so the pitch is the right
                    // one once the turn has ended.
                    const float c = QoCosAng(uint16_t(-relYaw));
                    local = {local.x * c + local.z * s, local.y, local.z * c - local.x * s};
                    // Measures the height from where the barrel sits on the turntable rather than
                    // from the turntable's origin, before the barrel's own rest turn is undone.
                    local.y -= t->barrelToTurntable.m[3][1];
                    local = Turret_intoFrame(t->barrelToTurntable, local);
                }
                // Pitch from height over level distance, less the first muzzle's height so that
                // the bolt's line meets the target. A height of 3 with a muzzle at 1 and a
                // distance of 2 gives 2 over 2, or 0x2000 (45 degrees).
                const float h = std::sqrt(local.x * local.x + local.z * local.z);
                pitchTarget = Turret_signed(QoATan2Ang(local.y - t->muzzleOffsets[0].y, h));
                pitchTarget = Turret_limit(pitchTarget, t->pitchUpper, t->pitchLower);
            }
            // The heading is added after the limits, which are relative to it; for a driven turret
            // it is 0.
            yawTarget = Turret_signed(relYaw + heading);
            // Range and cooldown alone decide; the barrel need not have finished its turn. The
            // shot still leaves along the barrel's present frame.
            if (distSq < t->fireRange * t->fireRange && t->cooldown <= 0.0f) {
                fire = true;
                t->cooldown = (QoRandFloat() + 0.5f) * t->fireInterval;
            }
        }
        Turret_blend(t, pitchTarget, yawTarget);
    }
    Turret_barrelFrame(t, &barrel, true);
    Turret_turningSound(t, wasTurning, pitchTarget, yawTarget);
    // The volley needs a known bolt type, the normal camera view and a turret allowed to shoot.
    // The cooldown is already spent by now, so a suppressed volley is skipped, not postponed.
    if (fire && type && GameCam_SpecialViewState == 0 && !(t->turretFlags & kTurretNoBolts)) {
        Turret_volley(t, barrel, assist);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The turret

GizmoTurret::~GizmoTurret() {
    // The turret owns its set. The barrel and turntable pointers refer to members of it and are of
    // no use once it is deleted.
    if (animSet)
        GameAnimSet_Delete(animSet);
    animSet = nullptr;
}

int GizmoTurret::GetOutputCount() { return 3; }

// Indexes match GetOutputName. "fired" lasts until the next update, while the shot count stays
// reached until it is reset; with shotsForOutput 0 the third output is on from the start.
int GizmoTurret::GetOutput(int index, int) {
    switch (index) {
        case 0:
            return Turret_destroyed(this) ? 1 : 0;
        case 1:
            return (stateFlags & kTurretStateFired) ? 1 : 0;
        case 2:
            return shotCount >= shotsForOutput ? 1 : 0;
        default:
            return 0;
    }
}

const char* GizmoTurret::GetOutputName(int index) {
    switch (index) {
        case 0:
            return "destroyed";
        case 1:
            return "fired";
        case 2:
            // The text sits in the shared buffer, so the next call for this output, from any
            // turret, overwrites it. Copy it to keep it.
            std::snprintf(g_turretShotsName, sizeof g_turretShotsName, "Fired %d Shots",
                          int(shotsForOutput));
            return g_turretShotsName;
        default:
            return nullptr;
    }
}

// Switching on also repairs: full hit points, no wreck or hidden state, no shots counted. The
// thrown-coins bit stays, so a repaired turret pays again only with kTurretCoinsEveryTime.
int GizmoTurret::SetActive(int on) {
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    if (Turret_active(this)) {
        // Hit points are a signed byte while the maximum is read as an unsigned one, so 200 is
        // held at 127.
        hitPoints = int8_t(maxHitPoints > 127 ? 127 : maxHitPoints);
        stateFlags &= uint16_t(~(kTurretStateWreck | kTurretStateHidden));
        shotCount = 0;
    }
    return flags;
}

// With mode bit 0 set the active flag is left alone: an active turret hands back the argument, an
// inactive one drops its wreck state and returns the opposite. Otherwise the flag follows the
// argument, without the repairs that SetActive makes.
int GizmoTurret::SetFinished(int finished, int mode) {
    if (mode & 1) {
        if (Turret_active(this))
            return finished;
        stateFlags &= uint16_t(~kTurretStateWreck);
        return !finished;
    }
    flags = uint16_t(!finished ? flags | kGizmoActive : flags & ~kGizmoActive);
    return 1;
}

// Set and flag change together: the set governs what is seen, the flag what Turret_update, the hit
// tests and the outline take part in.
void GizmoTurret::SetVisible(int on) {
    if (animSet)
        GameAnimSet_SetVisible(animSet, on);
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void GizmoTurret::SetLayer(int layerIn, int keepHigher) {
    if (animSet)
        GameAnimSet_SetMinAnimLevel(animSet, layerIn, keepHigher);
}

void GizmoTurret::SetHiddenByCutscene(int on) {
    if (animSet)
        GameAnimSet_SetObjectParam(animSet, uint32_t(on));
}

// Returns 1 on each path, so the result does not tell the set's centre from the fallback position.
// A null out is accepted and nothing is written.
int GizmoTurret::GetFocusPosition(QoVec* out) {
    if (!out)
        return 1;
    if (!animSet || !GameAnimSet_GetCentre(animSet, out, 1, 1, 1, 0x10))
        *out = position;
    return 1;
}

// Builds the run-time state from the loaded settings: hit points, member pointers, hit indexes,
// zone and the barrel's offset on its turntable. RestoreProgress also starts from here. Of the
// state flags only the hittable bit is rebuilt; the others keep their values.
void GizmoTurret::Init(WorldInfo* world) {
    hitPoints = int8_t(maxHitPoints > 127 ? 127 : maxHitPoints);
    flags |= kGizmoVisible | kGizmoActive;
    shotCount = 0;
    barrel = turntable = nullptr;
    stateFlags &= uint16_t(~kTurretStateHittable);
    for (GameAnimObj* m = animSet ? animSet->head : nullptr; m; m = m->next) {
        TurretMemberData* d = Turret_data(m);
        if (!d)
            continue;
        // The first member with each role wins; later duplicates are passed over.
        if (d->role == kTurretRoleBarrel && !barrel)
            barrel = m;
        else if (d->role == kTurretRoleTurntable && !turntable)
            turntable = m;
        // One member with a hit object makes the whole turret hittable. It is then struck through
        // OnObjectHit, and FindSweptTarget skips it, so a bolt cannot count twice.
        d->hitIndex =
            world && world->hitObjects && m->special ? ZuboSpecial_GetHitIndex(m->special) : -1;
        if (d->hitIndex != -1)
            stateFlags |= kTurretStateHittable;
    }
    // No scene or no zone found is kept as -1, which Draw hands to the zone visibility test.
    const uint16_t zone = world && world->levelScene ? QoSceneFindZone(world->levelScene, &position)
                                                     : uint16_t(kQoNoZone);
    zoneIndex = zone == kQoNoZone ? int16_t(-1) : int16_t(zone);
    // Without a set, or when it has no centre, the origin is the gizmo's position.
    if ((turretFlags & kTurretCentreOrigin) &&
        !(animSet && GameAnimSet_GetCentre(animSet, &zoneOrigin, 1, 1, 1, 0x1))) {
        zoneOrigin = position;
    }
    if (turretFlags & kTurretCentreOrigin)
        aimOrigin = zoneOrigin;
    // Overrides the loaded fire range and aim origin, so targeting and firing measure the same
    // distance from the same point.
    if (turretFlags & kTurretFireRangeIsTarget) {
        fireRange = targetRange;
        aimOrigin = zoneOrigin;
    }
    if (animSet)
        GameAnimSet_UpdateProgress(animSet);
    // Stays the identity unless both specials exist.
    QoMtxSetIdentity(&barrelToTurntable);
    if (barrel && barrel->special && turntable && turntable->special) {
        // The barrel's rest frame expressed in the turntable's: multiplied by the turntable's rest
        // matrix it gives the barrel's rest again, which is how Turret_barrelFrame uses it.
        QoMtx inverse;
        QoMtxInvRotTrans(&inverse, &turntable->special->startMatrix);
        QoMtxMul(&barrelToTurntable, &barrel->special->startMatrix, &inverse);
    }
}

// Fields come in the order SaveData writes them, and those an older version lacks keep the
// defaults set first. Returns 1 only for a complete record of the current version; a damaged
// record and an older one both give 0, though the older one has been read and converted.
int GizmoTurret::LoadData(WorldInfo* world, int v) {
    GizmoTurret_SetDefaults(this);
    if (v < 1 || v > kTurretSectionVersion)
        return 0;
    char text[kGizNameField];
    if (v >= 8) {
        if (GizRead_String(name) < 0)
            return 0;
    } else {
        // One byte longer than the field, so a name that fills all 16 bytes still ends in a zero.
        // Only the part up to the first zero is copied.
        char raw[kTurretNameBytesOld + 1] = {};
        BinFileRead(raw, kTurretNameBytesOld);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, raw, std::strlen(raw));
    }
    // The member records that follow can only be read into a set, so without one loading stops
    // here.
    if (!animSet)
        return 0;
    TurretReadContext context = {v};
    if (GameAnimSet_Load(animSet, world, Turret_readMember, &context, nullptr, nullptr) < 0)
        return 0;
    BinFileReadVec(&position);
    BinFileReadVec(&zoneOrigin);
    BinFileReadVec(&aimOrigin);
    BinFileReadVec(&zoneExtents);
    pitchUpper = BinFileReadInt();
    pitchLower = BinFileReadInt();
    yawUpper = BinFileReadInt();
    yawLower = BinFileReadInt();
    wreckPitch = BinFileReadInt();
    wreckYaw = BinFileReadInt();
    // Version 1 has no flags and keeps the two default ones.
    if (v > 1)
        turretFlags = BinFileReadUInt();
    const uint8_t muzzles = BinFileReadByte();
    // Every offset in the file is read; the first four are kept.
    for (int32_t i = 0; i < muzzles; ++i) {
        QoVec o;
        BinFileReadVec(&o);
        if (i < kTurretMuzzlesMax)
            muzzleOffsets[i] = o;
    }
    if (muzzles > kTurretMuzzlesMax)
        QoWarning("turret %s: %d muzzles, 4 kept", name, int(muzzles));
    // Matches the offsets kept above; later loops rely on the count not passing the array.
    muzzleCount = uint8_t(muzzles > kTurretMuzzlesMax ? kTurretMuzzlesMax : muzzles);
    targetRange = BinFileReadFloat();
    fireRange = BinFileReadFloat();
    outlineParameter = BinFileReadFloat();
    fireInterval = BinFileReadFloat();
    pitchRate = BinFileReadFloat();
    yawRate = BinFileReadFloat();
    coinValue = BinFileReadUShort();
    coinPitch = BinFileReadUShort();
    coinYaw = BinFileReadUShort();
    BinFileReadVec(&coinOffset);
    if (v >= 6)
        coinSpread = BinFileReadFloat();
    maxHitPoints = BinFileReadByte();
    // Older records keep an output threshold of one shot and the heading the gizmo already has.
    if (v > 3) {
        shotsForOutput = BinFileReadByte();
        angleY = BinFileReadUShort();
    }
    // The bolt type is stored by name, so a record survives a change in the table's order. An
    // unknown name, or an index that does not fit the signed byte, leaves -1 and the turret does
    // not fire.
    if (!Turret_readString(text, sizeof text))
        return 0;
    boltType = -1;
    if (text[0]) {
        const int32_t bolt = BoltType_FindByName(text, world);
        boltType = int8_t(bolt >= 0 && bolt <= 127 ? bolt : -1);
    }
    // The order of the names in the record. The destroyed sound exists only from version 7; before
    // that the loop stops and it keeps -1.
    int16_t* sounds[3] = {&fireSound, &turningSound, &destroyedSound};
    for (int32_t i = 0; i < 3; ++i) {
        if (i == 2 && v < 7)
            break;
        if (!Turret_readString(text, sizeof text))
            return 0;
        *sounds[i] = Turret_sample(text);
    }
    if (!Turret_readString(text, sizeof text))  // the spare sound
        return 0;
    zoneYaw = BinFileReadUShort();
    // The plain number reads above are not checked singly, so a truncated record is caught here.
    if (BinFileBytesPastEnd() > 0)
        return 0;
    // These versions stored no roles: the first member is the barrel, the second the turntable,
    // and any later one with flag bit 0 is a wreck part.
    if (v <= 4) {
        int32_t i = 0;
        for (GameAnimObj* m = animSet->head; m; m = m->next, ++i)
            if (TurretMemberData* d = Turret_data(m))
                d->role = i == 0           ? kTurretRoleBarrel
                          : i == 1         ? kTurretRoleTurntable
                          : (d->flags & 1) ? kTurretRoleWreck
                                           : kTurretRoleNone;
    }
    return v == kTurretSectionVersion ? 1 : 0;
}

// Brings the range and the member roles up to date first, so the record holds finished values. Any
// change to the order here needs the same change in LoadData and a new section version.
int GizmoTurret::SaveData(GizSaveContext*) {
    GizmoTurret_UpdateRange(this);
    GizmoTurret_AssignRoles(this);
    GizWrite_String(name);
    GameAnimSet_Save(animSet, Turret_writeMember, this);
    for (const QoVec* v : {&position, &zoneOrigin, &aimOrigin, &zoneExtents})
        GizWrite_Vec3(v);
    for (int32_t a : {pitchUpper, pitchLower, yawUpper, yawLower, wreckPitch, wreckYaw})
        GizWrite_Int(a);
    GizWrite_UInt(turretFlags);
    // The reader takes exactly this many offsets. Count and loop agree as long as muzzleCount
    // stays within kTurretMuzzlesMax, which LoadData ensures.
    GizWrite_UChar(muzzleCount);
    for (int32_t i = 0; i < muzzleCount && i < kTurretMuzzlesMax; ++i)
        GizWrite_Vec3(&muzzleOffsets[i]);
    for (float f : {targetRange, fireRange, outlineParameter, fireInterval, pitchRate, yawRate})
        GizWrite_Float(f);
    GizWrite_UShort(coinValue);
    GizWrite_UShort(coinPitch);
    GizWrite_UShort(coinYaw);
    GizWrite_Vec3(&coinOffset);
    GizWrite_Float(coinSpread);
    GizWrite_UChar(maxHitPoints);
    GizWrite_UChar(shotsForOutput);
    GizWrite_UShort(angleY);
    // Guards against a missing name table and an index beyond its end.
    const char* bolt = boltType >= 0 && BoltType_Names && boltType < BoltType_NameCount
                           ? BoltType_Names[boltType]
                           : "";
    GizWrite_String(bolt);
    GizWrite_String(Turret_sampleName(fireSound));
    GizWrite_String(Turret_sampleName(turningSound));
    GizWrite_String(Turret_sampleName(destroyedSound));
    // Fills the place of the spare sound, which LoadData reads and drops; without it the zone yaw
    // would be read from the wrong bytes.
    GizWrite_String("");
    GizWrite_UShort(zoneYaw);
    return 1;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoTurretManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Turret_update(Turret_of(g), dt);
}

// Seven arrays with one entry per turret: six of bits and, last, one of bytes for the hit points.
// A manager without turrets has no record, and both store and restore accept null.
void* GizmoTurretManager::CreateProgress(WorldInfo*) {
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateWithByteArray(7, gizmos.GetCount())
                                 : nullptr;
}

// Clears the record to its defaults, then writes each turret at its place in the list. The bit
// order below must match the indexes RestoreProgress reads.
void GizmoTurretManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoTurret_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoTurret* t = Turret_of(g);
        const bool bits[6] = {Turret_active(t),
                              Turret_visible(t),
                              (t->stateFlags & kTurretStateReserved) != 0,
                              (t->stateFlags & kTurretStateWreck) != 0,
                              (t->stateFlags & kTurretStateHidden) != 0,
                              (t->stateFlags & kTurretStateCoinsThrown) != 0};
        for (int32_t a = 0; a < 6; ++a)
            if (GizmoProgressItem* item = record->Item(a))
                item->SetBit(i, bits[a] ? 1 : 0);
        // Hit points fit in 0 to 127, which leaves 255 free to mean that nothing was stored.
        if (GizmoProgressItem* item = record->Item(6))
            item->SetByte(i, uint8_t(t->hitPoints < 0 ? 0 : t->hitPoints));
    }
}

// Starts each turret from Init and lays the stored values over it. Without a record the state Init
// leaves is kept.
void GizmoTurretManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoTurret* t = Turret_of(g);
        t->Init(world);
        if (record) {
            const auto bit = [&](int32_t a) {
                const GizmoProgressItem* item = record->Item(a);
                return item && item->GetBit(i);
            };
            // Init has just set both flags, so they are cleared before the stored bits go in; a
            // plain OR could not switch a turret off.
            t->flags = uint16_t((t->flags & ~(kGizmoActive | kGizmoVisible)) |
                                (bit(0) ? kGizmoActive : 0) | (bit(1) ? kGizmoVisible : 0));
            // Only these four state bits come from the record. The rest, such as the hittable bit
            // Init worked out, stay as they are.
            constexpr uint16_t kSaved = kTurretStateReserved | kTurretStateWreck |
                                        kTurretStateHidden | kTurretStateCoinsThrown;
            t->stateFlags =
                uint16_t((t->stateFlags & ~kSaved) | (bit(2) ? kTurretStateReserved : 0) |
                         (bit(3) ? kTurretStateWreck : 0) | (bit(4) ? kTurretStateHidden : 0) |
                         (bit(5) ? kTurretStateCoinsThrown : 0));
            const GizmoProgressItem* hp = record->Item(6);
            // A missing array or the filler 255 keeps the full hit points from Init.
            const int32_t stored = hp ? hp->GetByte(i) : 255;
            if (stored != 255)
                t->hitPoints = int8_t(stored > 127 ? 127 : stored);
        }
        Turret_showWreck(t, (t->stateFlags & kTurretStateHidden) != 0);
    }
}

int GizmoTurretManager::GetSectionVersion() { return kTurretSectionVersion; }

void GizmoTurretManager::PostLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Turret_of(g)->stateFlags &= uint16_t(~0x40);
}

// Unset sounds are left out, and an id shared by several turrets is listed once.
void GizmoTurretManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        const GizmoTurret* t = Turret_of(g);
        for (int16_t id : {t->fireSound, t->turningSound, t->destroyedSound})
            if (id != -1)
                IdList_AddUnique(list, count, max, id);
    }
}

// Finds the turret with the smallest ray test value. The one the character already aims at is
// taken only when no other qualifies, so repeated searches move on to a new target.
int GizmoTurretManager::FindRayTarget(WorldInfo* world, GameObject* character, const QoVec* point,
                                      const QoVec* vector, float reach, float reachSqr,
                                      int32_t aimed, int32_t flat, int32_t boltType,
                                      BoltAimTarget** outTarget, float* outDistance) {
    if (!point || !vector || !BoltType_Get(boltType, world))
        return 0;
    GizmoAimRay ray;
    GizmoAimRay_Init(&ray, point, vector, reach, reachSqr, aimed, flat, boltType);
    const void* current = character ? character->aimTargetObject : nullptr;
    GizmoTurret* best = nullptr;
    GizmoTurret* fallback = nullptr;
    QoVec bestAt = {}, fallbackAt = {};
    float bestSq = 1e9f;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTurret* t = Turret_of(g);
        if (!Turret_visible(t) || !Turret_active(t) || Turret_destroyed(t) || !t->barrel ||
            !t->barrel->special || (t->turretFlags & (kTurretFlag4BoltsOnly | kTurretNoAimTarget)))
            continue;
        // Tests the barrel's live place, not the gizmo's position, as the barrel is what gets
        // aimed at.
        const QoMtx* m = t->barrel->special->GetWorldMatrix();
        const QoVec p = m ? QoVec{m->m[3][0], m->m[3][1], m->m[3][2]} : t->position;
        // A negative value means the ray misses.
        const float d = GizmoAimRay_Test(&ray, &p);
        if (d < 0.0f)
            continue;
        if (&t->aim == current) {
            fallback = t;
            fallbackAt = p;
        } else if (d < bestSq) {
            best = t;
            bestSq = d;
            bestAt = p;
        }
    }
    GizmoTurret* result = best ? best : fallback;
    if (!result)
        return 0;
    // The target handed out lives inside the turret, so it is valid only while the turret exists.
    // Its position is that of this search and does not follow the barrel by itself.
    result->aim.position = best ? bestAt : fallbackAt;
    result->aim.vector = {};
    if (outTarget)
        *outTarget = &result->aim;
    // The fallback reports 1e9, a distance that loses to any ordinary one.
    if (outDistance)
        *outDistance = best ? bestSq : 1e9f;
    return 1;
}

// Handles turrets without hit objects: the nearest one whose barrel sphere the swept points meet
// takes the damage or deflects the bolt. Returns 1 for any contact, even one that does no harm.
int GizmoTurretManager::FindSweptTarget(WorldInfo* world, GameObject* shooter, const QoVec* points,
                                        int pointCount, float radius, int32_t, int32_t, Bolt* bolt,
                                        int32_t attackKind, int32_t) {
    if (!points || pointCount <= 0)
        return 0;
    QoVec lo = points[0], hi = points[0];
    for (int32_t i = 1; i < pointCount; ++i) {
        lo = {std::fmin(lo.x, points[i].x), std::fmin(lo.y, points[i].y),
              std::fmin(lo.z, points[i].z)};
        hi = {std::fmax(hi.x, points[i].x), std::fmax(hi.y, points[i].y),
              std::fmax(hi.z, points[i].z)};
    }
    // The box around the points grows by the sweep radius, so the rejection below cannot drop a
    // sphere that the exact test would accept.
    lo = {lo.x - radius, lo.y - radius, lo.z - radius};
    hi = {hi.x + radius, hi.y + radius, hi.z + radius};
    GizmoTurret* best = nullptr;
    QoVec bestAt = {};
    float bestSq = 0.0f;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTurret* t = Turret_of(g);
        if (!Turret_visible(t) || !Turret_active(t) || Turret_destroyed(t) ||
            (t->stateFlags & kTurretStateHittable) || !t->barrel || !t->barrel->special)
            continue;
        const QoMtx* m = t->barrel->special->GetWorldMatrix();
        const QoVec p = m ? QoVec{m->m[3][0], m->m[3][1], m->m[3][2]} : t->position;
        const float r = QoSpecialGetReach(t->barrel->special->GetHandle());
        // A cheap rejection before the exact sweep: a barrel at x = 5 with reach 1 starts at 4 and
        // is skipped when the box ends at 3.
        if (p.x + r < lo.x || p.x - r > hi.x || p.y + r < lo.y || p.y - r > hi.y ||
            p.z + r < lo.z || p.z - r > hi.z)
            continue;
        float sq = 0.0f;
        if (SweptPointsMeetSphere(points, pointCount, radius, &p, r,
                                  shooter ? &shooter->pos : nullptr, &sq) &&
            (!best || sq < bestSq)) {
            best = t;
            bestSq = sq;
            bestAt = p;
        }
    }
    if (!best)
        return 0;
    const BoltTypeRecord* type = bolt ? BoltType_Get(bolt->type, world) : nullptr;
    // A hit without a known bolt type does 1 point. Protection is tested first and gives 0, even
    // for the attack kinds that otherwise destroy outright with -1.
    int32_t damage = 1;
    if ((best->turretFlags & kTurretInvulnerable) ||
        ((best->turretFlags & kTurretFlag4BoltsOnly) && !(bolt && (bolt->flags & 0x4))))
        damage = 0;
    else if (attackKind == 2 || attackKind == 7)
        damage = -1;
    else if (type)
        damage = type->damage * ((Party_AbilityMask() & 0x2) && (bolt->flags & 0x3) ? 2 : 1);
    const QoVec at = bolt ? bolt->position : points[pointCount - 1];
    const int32_t index = shooter ? shooter->index : -1;
    // Zero means the hit had no effect, and a bolt then bounces off.
    if (GizmoTurret_TakeDamage(world, best, &at, index, damage)) {
        if (shooter) {
            leap::Rumble(shooter, 0.4f);
            if (leap::IsPlayer(shooter))
                GameCam_JudderRandom(nullptr);
        }
    } else if (bolt) {
        QoVec d = {bestAt.x - at.x, bestAt.y - at.y, bestAt.z - at.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Skips the division when the bolt sits exactly at the barrel's position.
        if (l > 0.0f)
            d = {d.x / l, d.y / l, d.z / l};
        Bolt_Deflect(bolt, &bolt->direction, &d, nullptr);
    }
    return 1;
}

// Copies the settings and also running values such as angles, cooldown and hit points. Name,
// position, heading, gizmo flags, animation set and member pointers are not copied; they stay the
// receiver's own, and CloneGizmo sees to the set and the pointers.
void GizmoTurret_CopySettings(GizmoTurret* to, const GizmoTurret* from) {
    if (!to || !from || to == from)
        return;
    to->zoneOrigin = from->zoneOrigin;
    to->aimOrigin = from->aimOrigin;
    to->zoneExtents = from->zoneExtents;
    to->pitch = from->pitch;
    to->yaw = from->yaw;
    to->pitchUpper = from->pitchUpper;
    to->pitchLower = from->pitchLower;
    to->yawUpper = from->yawUpper;
    to->yawLower = from->yawLower;
    to->wreckPitch = from->wreckPitch;
    to->wreckYaw = from->wreckYaw;
    std::memcpy(to->muzzleOffsets, from->muzzleOffsets, sizeof to->muzzleOffsets);
    to->barrelToTurntable = from->barrelToTurntable;
    to->target = from->target;
    to->operatorCharacter = from->operatorCharacter;
    to->targetRange = from->targetRange;
    to->fireRange = from->fireRange;
    to->outlineParameter = from->outlineParameter;
    to->cooldown = from->cooldown;
    to->fireInterval = from->fireInterval;
    to->pitchRate = from->pitchRate;
    to->yawRate = from->yawRate;
    to->turretFlags = from->turretFlags;
    to->coinValue = from->coinValue;
    to->zoneIndex = from->zoneIndex;
    to->coinPitch = from->coinPitch;
    to->coinYaw = from->coinYaw;
    to->coinOffset = from->coinOffset;
    to->coinSpread = from->coinSpread;
    to->fireSound = from->fireSound;
    to->turningSound = from->turningSound;
    to->boltType = from->boltType;
    to->hitPoints = from->hitPoints;
    to->maxHitPoints = from->maxHitPoints;
    to->muzzleCount = from->muzzleCount;
    to->shotsForOutput = from->shotsForOutput;
    to->shotCount = from->shotCount;
    to->zoneYaw = from->zoneYaw;
    to->destroyedSound = from->destroyedSound;
    // Only the low twelve state bits are carried over.
    to->stateFlags = uint16_t(from->stateFlags & 0x0FFF);
    to->aim = from->aim;
}

namespace {

// The barrel and turntable members of the turret's own set, by role.
void Turret_findRoles(GizmoTurret* t) {
    // The same rule as in Init: the first member of a role wins. The pointers are cleared first,
    // so a role missing from the set leaves null.
    t->barrel = t->turntable = nullptr;
    for (GameAnimObj* m = t->animSet ? t->animSet->head : nullptr; m; m = m->next)
        if (const TurretMemberData* d = Turret_data(m)) {
            if (d->role == kTurretRoleBarrel && !t->barrel)
                t->barrel = m;
            else if (d->role == kTurretRoleTurntable && !t->turntable)
                t->turntable = m;
        }
}

// The vector turned about Y as the set's matrices are (QoMtxRotateY).
QoVec Turret_turnY(const QoVec& v, int32_t yaw) {
    // Takes the sign of the turn from QoMtxRotateY itself, so points moved here turn the same way
    // as the matrices do. Vectors multiply from the left, as rows.
    QoMtx r;
    QoMtxSetIdentity(&r);
    QoMtxRotateY(&r, yaw);
    return {v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0],
            v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1],
            v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2]};
}

// The centre of a turret's set at start times, or its position.
QoVec Turret_setCentre(const GizmoTurret* t) {
    QoVec c = t->position;
    if (!(t->animSet && GameAnimSet_GetCentre(t->animSet, &c, 1, 1, 1, 0x1)))
        c = t->position;
    return c;
}

}  // namespace

// Lays a placed turret out after its root template: the set's members, then the zone and aim
// origins. A turret without a root, or one that is its own root, keeps its loaded places.
void GizmoTurret::UpdatePlacement() {
    const GizmoTurret* root = Turret_of(GetRootTemplate());
    if (!root || root == this)
        return;
    const QoVec centre = Turret_setCentre(root);
    GameAnimSet_MoveStatic(animSet, &centre, &position, angleY);
    // Works from the root's values rather than its own, so repeated calls do not add up. With the
    // centre at (10, 0, 0), a root origin of (12, 0, 0), no turn and the turret at (50, 0, 5), the
    // result is (52, 0, 5).
    const auto moved = [&](const QoVec& p) {
        const QoVec d = Turret_turnY({p.x - centre.x, p.y - centre.y, p.z - centre.z}, angleY);
        return QoVec{position.x + d.x, position.y + d.y, position.z + d.z};
    };
    zoneOrigin = moved(root->zoneOrigin);
    aimOrigin = moved(root->aimOrigin);
}

// Adds only the outline of flagged turrets in a visible zone.
void GizmoTurretManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTurret* t = Turret_of(g);
        if (Turret_visible(t) && (t->turretFlags & kTurretOutlined) &&
            Level_ZoneVisible(t->zoneIndex))
            GameAnimSet_DrawOutline(t->animSet, 2, t->outlineParameter);
    }
}

int GizmoTurretManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX,
                                    uint16_t yaw, uint16_t angleZ, float scale, uint32_t colour) {
    GizmoTurret* t = Turret_of(gizmo);
    if (!t || !position)
        return 0;
    const QoVec from = Turret_setCentre(t);
    // The top byte of the colour is passed as a fraction, so 0x80 gives about 0.5; its other bytes
    // are not used.
    return GameAnimSet_DrawTransformed(t->animSet, &from, position, angleX, yaw, angleZ, scale, 2,
                                       float(colour >> 24) / 255.0f);
}

// The order matters: the new turret gets its settings, then its own copy of the set's members, and
// then the role pointers are looked up in that copy.
GizmoBase* GizmoTurretManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                          const QoVec* position, uint16_t, uint16_t yaw, uint16_t,
                                          void*) {
    const GizmoTurret* from = Turret_of(source);
    if (!world || !from)
        return nullptr;
    GizmoTurret* copy = Turret_of(AddGizmo(world, position, yaw, 0));
    if (!copy)
        return nullptr;
    GizmoTurret_CopySettings(copy, from);
    // The set's members are the copy's own: the source's would be shared.
    if (copy->animSet && from->animSet)
        GameAnimSet_Copy(from->animSet, copy->animSet, copy->animSet->owner);
    // CopySettings leaves the member pointers alone, and the members they should name exist only
    // once the set is copied.
    Turret_findRoles(copy);
    return copy;
}

// Gives a bolt's hit to the turret that owns the struck hit object. Only the first match in the
// list is handled; 0 says that the object belongs to no turret that can be hit here.
int GizmoTurretManager::OnObjectHit(WorldInfo* world, void* hit, void*) {
    Bolt* bolt = static_cast<Bolt*>(hit);
    // Members without a hit object also hold -1, so such a bolt would match the wrong turret if it
    // went on.
    if (!bolt || bolt->hitObject == -1)
        return 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTurret* t = Turret_of(g);
        if (!Turret_visible(t) || !Turret_active(t) || Turret_destroyed(t) ||
            !(t->stateFlags & kTurretStateHittable))
            continue;
        bool member = false;
        for (GameAnimObj* m = t->animSet ? t->animSet->head : nullptr; m && !member; m = m->next)
            if (const TurretMemberData* d = Turret_data(m))
                member = d->hitIndex == bolt->hitObject;
        if (!member)
            continue;
        GameObject* shooter = bolt->owner;
        int32_t damage = 0;
        // Refused bolts do 0 damage and bounce off below. The two shooter rules need a shooter: a
        // bolt without an owner passes them and does its type's damage.
        if ((t->turretFlags & kTurretInvulnerable) ||
            ((t->turretFlags & kTurretFlag4BoltsOnly) && !(bolt->flags & 0x4)))
            damage = 0;
        else if (shooter &&
                 (((t->turretFlags & kTurretPartnerBoltsOnly) && !shooter->control) ||
                  ((t->turretFlags & kTurretPlayerBoltsOnly) && !leap::IsPlayer(shooter))))
            damage = 0;
        else if (const BoltTypeRecord* type = BoltType_Get(bolt->type, world))
            damage = type->damage;
        if (GizmoTurret_TakeDamage(world, t, &bolt->position, shooter ? shooter->index : -1,
                                   damage)) {
            if (shooter && leap::IsPlayer(shooter)) {
                leap::Rumble(shooter, 0.4f);
                GameCam_JudderRandom(nullptr);
            }
        } else {
            // Off the hit surface about its normal; without one, straight
            // back along its flight.
            const QoVec& n = bolt->hitNormal;
            const QoVec normal =
                (n.x != 0.0f || n.y != 0.0f || n.z != 0.0f)
                    ? n
                    : QoVec{-bolt->direction.x, -bolt->direction.y, -bolt->direction.z};
            Bolt_Deflect(bolt, &bolt->direction, &normal, nullptr);
        }
        return 1;
    }
    return 0;
}

// Position and yaw are not used here. The set is made with room for a TurretMemberData on each
// member, which Turret_data depends on.
GizmoBase* GizmoTurretManager::CreateGizmo(WorldInfo* world, const QoVec*, uint16_t) {
    auto* t = new GizmoTurret;
    t->animSet = GameAnimSet_Create(world, int32_t(sizeof(TurretMemberData)));
    GizmoTurret_SetDefaults(t);
    return t;
}

// ---------------------------------------------------------------------------
// The kind

GizmoTurret* GizmoTurret_From(void* gizmo) {
    // The checked way from an untyped gizmo to a turret: null unless it is a class gizmo of this
    // kind. The cast goes through the base class so that the address is adjusted correctly.
    auto* header = static_cast<GIZMO*>(gizmo);
    if (!header || !header->classFlag || GizKind_Turret < 0 ||
        header->kindIndex != uint8_t(GizKind_Turret))
        return nullptr;
    return static_cast<GizmoTurret*>(static_cast<GizmoBase*>(header));
}

GizmoTurretManager* GizmoTurret_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Turret < 0)
        return nullptr;
    // Gives null if the manager at this kind's index is of another class.
    return dynamic_cast<GizmoTurretManager*>(Gizmos_GetManager(world->gizmos, GizKind_Turret));
}

void GizmoTurret_SetDefaults(GizmoTurret* t) {
    if (!t)
        return;
    // The flags are added to those already set, not put in their place.
    t->turretFlags |= kTurretCentreOrigin | kTurretFireRangeIsTarget;
    t->stateFlags &= uint16_t(~(0x1 | kTurretStateTurning));
    t->fireInterval = 1.0f;
    t->pitchRate = t->yawRate = 8.0f;
    t->fireSound = t->turningSound = t->destroyedSound = -1;
    t->boltType = -1;
    t->maxHitPoints = t->shotsForOutput = t->muzzleCount = 1;
    const WorldInfo* world = Turret_world(t);
    // Tests the same level bit that makes the turning sound play everywhere.
    t->coinSpread = world && world->level && (world->level->flags & 1) ? kTurretWideSpread
                                                                       : kTurretNarrowSpread;
    t->targetRange = 10.0f;
    t->zoneExtents = {10.0f, 10.0f, 10.0f};
    if (t->turretFlags & kTurretFireRangeIsTarget)
        t->fireRange = 10.0f;
}

// For a turret with a zone box the range is the box's diagonal, so the distance test does not cut
// off the corners: extents of 3, 4 and 12 give 13. GizmoTurret_InZone then does the exact test.
void GizmoTurret_UpdateRange(GizmoTurret* t) {
    if (!t || !(t->turretFlags & kTurretZone))
        return;
    const QoVec& e = t->zoneExtents;
    const float sq = e.x * e.x + e.y * e.y + e.z * e.z;
    t->targetRange = sq > 0.0f ? std::sqrt(sq) : 0.0f;
    if (t->turretFlags & kTurretFireRangeIsTarget)
        t->fireRange = t->targetRange;
}

// Gives the members without a role the first free one: barrel, then turntable, then other. The
// first pass notes roles already taken further down the list, so none, barrel, none becomes
// turntable, barrel, other.
void GizmoTurret_AssignRoles(GizmoTurret* t) {
    if (!t || !t->animSet)
        return;
    bool barrel = false, turntable = false;
    for (GameAnimObj* m = t->animSet->head; m; m = m->next)
        if (const TurretMemberData* d = Turret_data(m)) {
            barrel |= d->role == kTurretRoleBarrel;
            turntable |= d->role == kTurretRoleTurntable;
        }
    for (GameAnimObj* m = t->animSet->head; m; m = m->next) {
        TurretMemberData* d = Turret_data(m);
        if (!d || d->role != kTurretRoleNone)
            continue;
        if (!barrel) {
            d->role = kTurretRoleBarrel;
            barrel = true;
        } else if (!turntable) {
            d->role = kTurretRoleTurntable;
            turntable = true;
        } else {
            d->role = kTurretRoleOther;
        }
    }
}

// The box is centred on the origin in x and z but stands on it in y. With extents (2, 3, 2) and no
// yaw, an offset of (1, 2, -2) is inside and (1, -0.1, 0) is outside. A turret without a zone
// accepts any point.
bool GizmoTurret_InZone(const GizmoTurret* t, const QoVec* p) {
    if (!(t->turretFlags & kTurretZone))
        return true;
    const QoVec d = {p->x - t->zoneOrigin.x, p->y - t->zoneOrigin.y, p->z - t->zoneOrigin.z};
    // The offset is turned back by the zone's yaw, so the box can be tested along its own axes.
    const float s = QoSinAng(uint16_t(-int32_t(t->zoneYaw)));
    const float c = QoCosAng(uint16_t(-int32_t(t->zoneYaw)));
    const QoVec r = {d.x * c + d.z * s, d.y, d.z * c - d.x * s};
    return std::fabs(r.x) <= t->zoneExtents.x && r.y >= 0.0f && r.y <= t->zoneExtents.y &&
           std::fabs(r.z) <= t->zoneExtents.z;
}

namespace {

// The barrel's forward axis (its -z) and whether dir lies inside the assist
// cone about it.
QoVec Turret_forward(const QoMtx* barrel) {
    return {-barrel->m[2][0], -barrel->m[2][1], -barrel->m[2][2]};
}

bool Turret_inCone(const QoMtx* barrel, const QoVec& dir) {
    const float l = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // Written this way round, the test refuses a length that is not a number as well as zero.
    if (!(l > 0.0f))
        return false;
    const QoVec f = Turret_forward(barrel);
    const float fl = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (!(fl > 0.0f))
        return false;
    // Divided by both lengths, so a scaled barrel matrix does not change the cone. A larger cosine
    // is a smaller angle, hence the greater-than.
    const float dot = (dir.x * f.x + dir.y * f.y + dir.z * f.z) / (l * fl);
    return dot > QoCosAng(kTurretAssistCone);
}

}  // namespace

// Gives the lead toward a moving target. With coneTest a lead outside the assist cone is replaced
// by the barrel's forward axis, and the point by the start; without it the barrel is not read at
// all. outPoint may be null.
void GizmoTurret_PredictAim(const QoVec* start, const QoMtx* barrel, const QoVec* targetPos,
                            const QoVec* targetVel, float speed, QoVec* outAim, QoVec* outPoint,
                            bool coneTest) {
    QoVec aim = {}, point = {};
    PredictIntercept(start, targetPos, targetVel, speed, &aim, &point);
    if (!coneTest || Turret_inCone(barrel, aim)) {
        *outAim = aim;
        if (outPoint)
            *outPoint = point;
        return;
    }
    *outAim = Turret_forward(barrel);
    if (outPoint)
        *outPoint = *start;
}

// Picks the nearest character inside the assist cone, measured from the barrel's origin. There is
// no range limit, and on equal distances the earlier one in the array stays.
GameObject* GizmoTurret_FindAssistTarget(const GizmoTurret*, const QoMtx* barrel) {
    if (!barrel || !GameObjects)
        return nullptr;
    constexpr uint32_t kInPlay = kCharFlagInUse | kCharFlagActive;
    const QoVec at = {barrel->m[3][0], barrel->m[3][1], barrel->m[3][2]};
    GameObject* best = nullptr;
    float bestSq = 0.0f;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        // Both flags in the mask must be set, not just one of them.
        if ((c->charFlags & kInPlay) != kInPlay || c->dying || !(c->sideFlags & 1) ||
            (c->charFlags & kCharFlagHidden))
            continue;
        const QoVec d = {c->pos.x - at.x, c->pos.y - at.y, c->pos.z - at.z};
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!Turret_inCone(barrel, d) || (best && !(sq < bestSq)))
            continue;
        best = c;
        bestSq = sq;
    }
    return best;
}

uint32_t GizmoTurret_StateFlags(const GIZMO* turret) {
    // The cast only fits the parameter type; nothing is written through it.
    const GizmoTurret* t = GizmoTurret_From(const_cast<GIZMO*>(turret));
    return t ? t->stateFlags : 0;
}

int32_t GizmoTurrets_TotalCoinValue(WorldInfo* world) {
    GizmoTurretManager* m = GizmoTurret_GetManager(world);
    int32_t total = 0;
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
        total += Turret_of(g)->coinValue;
    return total;
}

// Chooses a target for one turret a call, in turn, so the cost stays flat as turrets are added.
// The others keep the target from their last turn: with ten turrets, each is looked at once in ten
// calls.
void GizmoTurrets_PickTarget(WorldInfo* world, int32_t goodieCount, GameObject** goodies,
                             int32_t baddieCount, GameObject** baddies) {
    GizmoTurretManager* m = GizmoTurret_GetManager(world);
    const int32_t count = m ? m->gizmos.GetCount() : 0;
    if (count <= 0)
        return;
    // Steps on and wraps before use: with three turrets the index goes 1, 2, 0. It also comes back
    // into range if the number of turrets has dropped.
    m->turnIndex = uint8_t(m->turnIndex + 1 >= count ? 0 : m->turnIndex + 1);
    GizmoBase* g = m->gizmos.Head();
    for (int32_t i = 0; g && i < m->turnIndex; ++i)
        g = g->Next();
    if (!g)
        return;
    GizmoTurret* t = Turret_of(g);
    // Dropped before the tests, so a turret that may not aim, or finds nobody, ends without a
    // target.
    t->target = nullptr;
    if (!Turret_visible(t) || !Turret_active(t) ||
        (t->stateFlags & (kTurretStateReserved | kTurretStateWreck | kTurretStateHidden)))
        return;
    const bool baddiesToo = (t->turretFlags & kTurretTargetsBaddies) != 0;
    GameObject** list = baddiesToo ? baddies : goodies;
    const int32_t n = baddiesToo ? baddieCount : goodieCount;
    if (!list || n <= 0)
        return;
    const float rangeSq = t->targetRange * t->targetRange;
    GameObject* best = nullptr;
    float bestSq = 0.0f;
    bool bestPreferred = false;
    for (int32_t i = 0; i < n; ++i) {
        GameObject* c = list[i];
        if (!c)
            continue;
        // Characters with this type flag are passed over, except by turrets that fire no bolts.
        if (!(t->turretFlags & kTurretNoBolts) && leap::TypeFlag(c, 1, 0x80000))
            continue;
        if ((t->turretFlags & kTurretNeedsPartner) && !c->control)
            continue;
        // Range is measured from the zone origin, not the barrel. The distance test comes first,
        // as it is cheaper than the turned box.
        const QoVec d = {c->pos.x - t->zoneOrigin.x, c->pos.y - t->zoneOrigin.y,
                         c->pos.z - t->zoneOrigin.z};
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!(sq < rangeSq) || !GizmoTurret_InZone(t, &c->pos))
            continue;
        bool preferred = false;
        if (t->turretFlags & kTurretPreferFlagged)
            preferred = leap::TypeFlag(c, 1, 0x10);
        else if (t->turretFlags & kTurretPreferPlayers)
            preferred = leap::IsPlayer(c);
        // Preference outweighs distance, and distance decides only between equals: a preferred
        // character 8 away beats an ordinary one 2 away, whichever comes first in the list.
        if (!best || (preferred && !bestPreferred) || (preferred == bestPreferred && sq < bestSq)) {
            best = c;
            bestSq = sq;
            bestPreferred = preferred;
        }
    }
    t->target = best;
}

// Takes damage off and, at zero, destroys the turret and pays its coins. A damage of -1 takes all
// remaining points. Returns 1 when the hit is absorbed, also by an inactive turret, and 0 when it
// had no effect, which callers answer by deflecting the bolt.
int32_t GizmoTurret_TakeDamage(WorldInfo*, GizmoTurret* t, const QoVec* hitPoint, int32_t shooter,
                               int32_t damage) {
    (void)hitPoint;
    if (!t)
        return 0;
    if (!Turret_active(t))
        return 1;
    if (damage == 0 || t->hitPoints < 1)
        return 0;
    // Lowered as a wide number and kept at 0 or above: a large hit never
    // wraps the signed byte back up.
    const int32_t left = damage == -1 ? 0 : int32_t(t->hitPoints) - damage;
    t->hitPoints = int8_t(left < 0 ? 0 : left > 127 ? 127 : left);
    if (t->hitPoints >= 1) {
        // The shooter is an index into GameObjects, with -1 for none, so it is checked before use.
        if (shooter >= 0 && shooter < NumGameObjects && GameObjects &&
            leap::IsPlayer(&GameObjects[shooter]))
            leap::Rumble(&GameObjects[shooter], kTurretHitRumble);
        return 1;
    }
    t->hitPoints = 0;
    GameCam_Judder(nullptr, Rand16() >= 0x8000 ? -kTurretJudder : kTurretJudder, 2, nullptr);
    Rumble_AllPlayers(1.0f, 0.0f, 0);
    if (t->turretFlags & kTurretWreckStays) {
        t->stateFlags |= kTurretStateWreck;
    } else {
        // The whole set is hidden first and the wreck members shown after it; the other way round
        // the wreck would vanish too.
        t->stateFlags |= kTurretStateHidden;
        if (t->animSet)
            GameAnimSet_SetVisible(t->animSet, 0);
        Turret_showWreck(t, true);
    }
    // Stays the gizmo's position when there is no set to measure. The sound and the coins both
    // start from here.
    QoVec point = t->position;
    float radius = 0.0f;
    if (t->animSet)
        GameAnimSet_GetBounds(t->animSet, &point, &radius, nullptr, 0, 1, 1, 0);
    if (t->destroyedSound >= 0)
        Sfx_PlayRaw(t->destroyedSound, &point, 0);
    // Coins are paid once unless the turret is set to pay each time. The bit is saved with the
    // progress, so a restored turret does not pay twice.
    if (t->coinValue &&
        (!(t->stateFlags & kTurretStateCoinsThrown) || (t->turretFlags & kTurretCoinsEveryTime))) {
        // The launch direction is the y axis tilted by the coin pitch and then turned by the yaw;
        // with both at 0 it points straight up. The coin offset is added along the world's axes
        // and is not turned.
        QoMtx turn;
        QoMtxSetIdentity(&turn);
        QoMtxRotateY(&turn, t->coinYaw);
        QoMtxPreRotateX(&turn, t->coinPitch);
        QoVec up;
        QoMtxGetYAxis(&turn, &up);
        const QoVec at = {point.x + t->coinOffset.x, point.y + t->coinOffset.y,
                          point.z + t->coinOffset.z};
        Pickups_SpawnCoins(t->coinValue, 0, 0, 0, 0, &at, &up, kTurretCoinSpeed, -1, t->coinSpread,
                           kTurretCoinFloor, 0, 1, 0);
        t->stateFlags |= kTurretStateCoinsThrown;
    }
    return 1;
}

// Fills a record with the state of an untouched turret: active and visible on, the four state bits
// off, hit points 255 for not stored.
void GizmoTurret_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    for (int32_t a = 0; a < 6; ++a)
        if (GizmoProgressItem* item = record->Item(a))
            item->SetAll(a < 2 ? 1 : 0);
    if (GizmoProgressItem* item = record->Item(6))
        item->FillBytes(255);
}

// No manager is made until GizmoTurret_Describe has given the kind a valid index.
GizmoManager* GizmoTurretManager_Create(WorldInfo* world) {
    if (GizKind_Turret < 0 || GizKind_Turret >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoTurretManager(world, uint16_t(GizKind_Turret));
}

// Starts from the default description, so callbacks not named here keep their defaults. It also
// records the kind's index, which the manager creation and the lookups above need, so it has to
// run before them.
void GizmoTurret_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizTurret";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoTurretManager_Create;
    desc->callbacks.progressDefaults = GizmoTurret_ResetProgress;
    desc->callbacks.flags = 0x380;
    GizKind_Turret = kind;
}
