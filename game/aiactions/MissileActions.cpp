/*
 * Carries out four script actions that spawn parts or start particles, and flies the guided
 * missile that one of them launches. The launch fills a part descriptor, spawns the part and hooks
 * the missile's own routines onto it. From then on the update steers it by rewriting its angles,
 * velocity and matrix, and a bounce leads through the hit to the end, which gives the part back to
 * the common motion. The kMissileGuided flag ties these steps together: the update does nothing
 * without it, and the end clears it. An action returns 1 when it is finished, and those that spawn
 * or start something do so only on the first call.
 */
#include "game/aiactions/MissileActions.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/ThrownParts.h"
#include "game/flow/gameflow.h"
#include "game/interactions/Rumble.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>

constinit int32_t Missile_ExplosionTypes[2] = {-1, -1};
constinit int32_t Missile_TrailType = -1;
constinit int32_t Debris_DefaultType = -1;

namespace {

constexpr int32_t kMissileNameSize = 64;  // longer names are cut
constexpr float kMissileHitRumbleShort = 0.2f;
constexpr float kMissileHitRumble = 0.8f;
constexpr float kMissileAllRumble = 0.7f;
constexpr float kMissileAllRumbleTime = 0.1f;
constexpr float kMissileJudder = 0.2f;
constexpr float kAddPartRumble = 0.5f;

// The named special of the level scene, when it exists.
bool Missile_special(const char* text, QoHSpecial* out) {
    // With no current world, no level scene or no text the answer is false and out is left
    // unwritten.
    QoScene* scene = WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr;
    if (!scene || !text)
        return false;
    char name[kMissileNameSize];
    AIActionArgs_CopyName(name, kMissileNameSize, text);
    return QoSpecialFind(scene, out, name) && QoSpecialExists(out);
}

QoVec Missile_row(const QoMtx& m, int32_t r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

// Points are row vectors here: rows 0 to 2 hold the side, up and forward axes with w 0, row 3 the
// position with w 1.
void Missile_setRow(QoMtx* m, int32_t r, const QoVec& v, float w) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = w;
}

QoVec Missile_scaled(const QoVec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// A vector of length zero comes back unchanged, which avoids a division by zero.
QoVec Missile_unit(const QoVec& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? Missile_scaled(v, 1.0f / l) : v;
}

// The mask wraps before the conversion, so -1 counts as 65535 and a full turn as 0.
float Missile_angle(int32_t a) { return float(a & 0xFFFF) * kQoAngToRad; }

// The forward direction of the pitch and yaw (16-bit angles; positive pitch
// points down).
QoVec Missile_forward(uint16_t pitch, uint16_t yaw) {
    // Yaw 0 gives +Z and yaw 0x4000 gives +X, which is why the headings below are taken as
    // atan2(x, z). Pitch 0x4000 gives y = -1, straight down.
    const float p = Missile_angle(pitch), y = Missile_angle(yaw);
    return {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
}

// The matrix of the roll, pitch and yaw at the point, scaled.
void Missile_matrix(QoMtx* m, uint16_t roll, uint16_t pitch, uint16_t yaw, const QoVec& at,
                    float scale) {
    const QoVec f = Missile_forward(pitch, yaw);
    const float y = Missile_angle(yaw), r = Missile_angle(roll);
    // The side axis comes from the yaw alone, so it stays level and of unit length even when the
    // missile points straight up or down.
    const QoVec side = {std::cos(y), 0.0f, -std::sin(y)};
    // Forward cross side: with forward +Z and side +X this is +Y.
    const QoVec up = {f.y * side.z - f.z * side.y, f.z * side.x - f.x * side.z,
                      f.x * side.y - f.y * side.x};
    // The roll turns side and up about the forward axis, which it leaves as it is.
    const float c = std::cos(r), s = std::sin(r);
    const QoVec x = {side.x * c + up.x * s, side.y * c + up.y * s, side.z * c + up.z * s};
    const QoVec u = {up.x * c - side.x * s, up.y * c - side.y * s, up.z * c - side.z * s};
    Missile_setRow(m, 0, Missile_scaled(x, scale), 0.0f);
    Missile_setRow(m, 1, Missile_scaled(u, scale), 0.0f);
    Missile_setRow(m, 2, Missile_scaled(f, scale), 0.0f);
    // The position is not scaled, so a missile that is still growing in sits at its true place.
    Missile_setRow(m, 3, at, 1.0f);
}

// Its own update moves a guided missile: the part's motion leaves it be.
void Missile_stay(FlyingPart*, float) {}

// Reason 1 makes the hit rumble the single pads chosen in bytes[0] as well as all players.
void Missile_bounce(FlyingPart* part) {
    Missile_Hit(part, 1);
    Missile_End(part);
}

// The launch stores player 1's object in user, so this cast holds only for missiles. It is the
// object of the launch moment: a later change of CurrentPlayerChar[0] is not followed.
GameObject* Missile_target(const FlyingPart* part) { return static_cast<GameObject*>(part->user); }

}  // namespace

// Turns the angles first, then rebuilds velocity, position and matrix from them, so the part's
// previous velocity has no influence on the flight. Before the homing window, or without a target,
// it flies straight on.
void Missile_Update(FlyingPart* part, int32_t) {
    if (!part || !(part->flags & kMissileGuided))
        return;
    const float a = part->age, t = GameFrameTime;
    QoVec at = Parts_Position(part);
    // Past the window yaw and pitch are left alone, and the roll rate eases towards 0 instead of
    // stopping dead.
    if (a > kMissileHomingTo) {
        part->spinRate = int32_t(LerpFrameScaled(float(part->spinRate), 0.0f, kMissileRollEase));
    } else if (const GameObject* target = Missile_target(part); target && a > kMissileHomingFrom) {
        const float dx = target->pos.x - at.x, dy = target->pos.y + kMissileAimRaise - at.y,
                    dz = target->pos.z - at.z;
        const int32_t yaw = int32_t(std::atan2(dx, dz) * kQoRadToAng);
        // The height difference is negated because positive pitch points down: a target above
        // gives a negative pitch.
        const int32_t pitch = int32_t(std::atan2(-dy, std::sqrt(dx * dx + dz * dz)) * kQoRadToAng);
        part->yaw = uint16_t(AngleLerp16(part->yaw, yaw, kMissileYawRate));
        part->pitch = uint16_t(AngleLerp16(part->pitch, pitch, kMissilePitchRate));
        part->spinRate = kMissileRollRate;
    }
    // The sum is cut to 16 bits and so wraps by itself. At 240000 a second a frame of 1/30 s adds
    // 8000, about 44 degrees.
    part->spinAngle = uint16_t(int32_t(part->spinAngle) + int32_t(float(part->spinRate) * t));
    part->velocity = Missile_scaled(Missile_forward(part->pitch, part->yaw), kMissileSpeed);
    // The drift moves the missile in height only and is not part of the stored velocity, so the
    // trail direction ignores it.
    at = {at.x + t * part->velocity.x, at.y + t * part->velocity.y + t * part->drift,
          at.z + t * part->velocity.z};
    // At age 0.05 the scale is 0.05 / 0.2 = 0.25; from 0.2 on it is 1.
    const float scale = a < kMissileGrowIn ? a / kMissileGrowIn : 1.0f;
    Missile_matrix(&part->matrix, part->spinAngle, part->pitch, part->yaw, at, scale);
    if (part->bytes[0] & kMissileTrail) {
        const QoVec back = Missile_scaled(Missile_unit(part->velocity), -1.0f);
        Particles_EmitBurst(Missile_TrailType, &at, 1, &back);
    }
}

void Missile_Hit(FlyingPart* part, int32_t reason) {
    if (!part)
        return;
    const QoVec at = Parts_Position(part);
    for (int32_t type : Missile_ExplosionTypes)
        Particles_FireEffect(type, &at, 0.0f);
    GameCam_Judder(&GameCam_Main, kMissileJudder, 0, nullptr);
    if (reason == 1) {
        // Entry i is the bit for CurrentPlayerChar[i], so both arrays must keep the same order.
        const uint8_t pads[2] = {kMissilePadPlayer1, kMissilePadPlayer2};
        for (int32_t i = 0; i < 2; ++i) {
            if (!(part->bytes[0] & pads[i]))
                continue;
            QoPad* pad = Char_RumblePad(CurrentPlayerChar[i]);
            Rumble_PadWeak(pad, kMissileHitRumbleShort);
            Rumble_Pad(pad, kMissileHitRumble);
        }
    }
    Rumble_AllPlayers(kMissileAllRumble, kMissileAllRumbleTime, 0);
}

void Missile_End(FlyingPart* part) {
    if (!part)
        return;
    // Clearing the guided flag stops Missile_Update from steering even if it is called again; the
    // other flag bits are kept.
    part->flags = (part->flags & ~kMissileGuided) | kPartRandomSpin;
    Parts_RandomiseSpin(part);
    // Its flight is over: the part's own motion lets it fall.
    part->callbacks.move = nullptr;
    part->update = nullptr;
    // The missile was launched with gravity 0, so without this line it would not fall. Its
    // velocity is not touched here.
    part->gravity = kMissileDebrisGravity;
}

// Throws the named special from the given point at player 1, allowing for the player's velocity.
// Coordinates not given stay 0. Without the special or the player nothing is thrown, and the
// action still finishes.
int32_t AIAction_AddPart(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    QoHSpecial model{};
    bool found = false;
    QoVec from = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        // Each name word replaces the result of the one before, so a last name that is not found
        // cancels the throw.
        if ((v = AIActionArgs_ValueAfterKey(w, "name")))
            found = Missile_special(v, &model);
        else if ((v = AIActionArgs_ValueAfterKey(w, "x")))
            from.x = AIActionArgs_Number(instance, creature, v);
        else if ((v = AIActionArgs_ValueAfterKey(w, "y")))
            from.y = AIActionArgs_Number(instance, creature, v);
        else if ((v = AIActionArgs_ValueAfterKey(w, "z")))
            from.z = AIActionArgs_Number(instance, creature, v);
    }
    GameObject* player = CurrentPlayerChar[0];
    if (!found || !player)
        return 1;
    QoVec velocity;
    // The throw is worked out for the same gravity that the descriptor gets below; if the two
    // differed, the part would miss the spot aimed at.
    CalcThrowVelocity(&velocity, &from, &player->pos, &player->vel, kAddPartSpeed, kAddPartGravity);
    QoMtx matrix;
    QoMtxSetIdentity(&matrix);
    Missile_setRow(&matrix, 3, from, 1.0f);
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.matrix = &matrix;
    q.velocity = &velocity;
    q.model = &model;
    q.radius = q.radius2 = kAddPartSize;
    q.gravity = kAddPartGravity;
    q.callbacks.perFrame = Parts_RunGameUpdate;
    if (FlyingPart* part = Parts_Spawn(&q, -1))
        part->kind = kAddPartTypeId;
    // The pad rumbles even when no part could be spawned.
    Rumble_Pad(Char_RumblePad(player), kAddPartRumble);
    return 1;
}

int32_t AIAction_AddExplosion(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t, float) {
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = LevelScriptArgs_Value(LevelScriptArgs_Word(words, i), "character="))
            (void)AIActionArgs_Character(sys, v);
    return 1;
}

int32_t AIAction_LaunchGuidedMissile(AISys*, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    QoHSpecial from{};
    bool found = false;
    float d[3] = {0.0f, 0.0f, 0.0f};
    // The order matches the matrix rows: offset k is later applied along row k of the special.
    static const char* const kOffsets[] = {"dx=", "dy=", "dz="};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "from=")) {
            found = Missile_special(v, &from);
            continue;
        }
        for (int32_t k = 0; k < 3; ++k)
            if (const char* v = LevelScriptArgs_Value(w, kOffsets[k])) {
                d[k] = AIActionArgs_Number(instance, creature, v);
                break;
            }
    }
    const QoMtx* placed = found ? QoSpecialGetMtx(&from) : nullptr;
    const QoHSpecial* model = WorldInfo_GetSpecial(WorldInfo_Current, kMissileSpecial);
    if (!placed || !model)
        return 1;
    // The launch matrix: the special's without its scale, moved along its
    // own axes.
    QoMtx launch;
    QoVec at = Missile_row(*placed, 3);
    for (int32_t r = 0; r < 3; ++r) {
        // Unit axes make the offsets plain world lengths: "dz=2" on a special scaled by 3 moves
        // the start 2 units, not 6.
        const QoVec axis = Missile_unit(Missile_row(*placed, r));
        Missile_setRow(&launch, r, axis, 0.0f);
        at = {at.x + d[r] * axis.x, at.y + d[r] * axis.y, at.z + d[r] * axis.z};
    }
    Missile_setRow(&launch, 3, at, 1.0f);
    const QoVec ahead = Missile_row(launch, 2);
    QoVec centre;
    float radius = 0.0f;
    QoSpecialGetBoundSphere(model, &centre, &radius);
    const QoVec velocity = Missile_scaled(ahead, kMissileSpeed);
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.matrix = &launch;
    q.velocity = &velocity;
    q.model = model;
    // The collision size grows by the same factor as the drawn model: a bound radius of 0.1 gives
    // 0.8.
    q.radius = q.radius2 = radius * kMissileSizeFactor;
    q.gravity = 0.0f;
    q.drawScale = kMissileSizeFactor;
    q.user = CurrentPlayerChar[0];
    q.flags |= kMissileGuided;
    q.callbacks.perFrame = Parts_RunGameUpdate;
    q.callbacks.move = Missile_stay;
    q.callbacks.bounce = Missile_bounce;
    FlyingPart* part = Parts_Spawn(&q, -1);
    if (!part)
        return 1;
    part->kind = kMissileTypeId;
    part->update = Missile_Update;
    // The angles must match the launch direction, because the first update rebuilds the velocity
    // from them. Going through int32_t lets a negative angle wrap: -0x4000 becomes 0xC000, while a
    // negative float turned straight into uint16_t is undefined.
    part->yaw = uint16_t(int32_t(std::atan2(ahead.x, ahead.z) * kQoRadToAng));
    part->pitch = uint16_t(int32_t(
        std::atan2(-ahead.y, std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z)) * kQoRadToAng));
    part->spinAngle = 0;
    part->spinRate = 0;
    part->bytes[0] = kMissileTrail | kMissilePadPlayer1 | kMissilePadPlayer2;
    return 1;
}

// Starts one particle effect at a point gathered from the words. The creature's own position is
// the default, and the words are applied in order, so a later one overrides an earlier one.
int32_t AIAction_AddDebris(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    int32_t type = Debris_DefaultType;
    // One mark for each axis. Without a creature, character or locator, "x=", "y=" and "z=" must
    // all be given, or nothing is started.
    bool set[3] = {false, false, false};
    QoVec at = {};
    QoVec offset = {};
    auto place = [&](const QoVec& p) {
        at = p;
        set[0] = set[1] = set[2] = true;
    };
    if (const GameObject* own = AIActionArgs_Own(creature))
        place(own->pos);
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "character="))) {
            if (const GameObject* c = AIActionArgs_Character(sys, v))
                place(c->pos);
        } else if ((v = LevelScriptArgs_Value(w, "dx="))) {
            offset.x = AIActionArgs_Number(instance, creature, v);
        } else if ((v = LevelScriptArgs_Value(w, "dy="))) {
            offset.y = AIActionArgs_Number(instance, creature, v);
        } else if ((v = LevelScriptArgs_Value(w, "dz="))) {
            offset.z = AIActionArgs_Number(instance, creature, v);
        } else if ((v = LevelScriptArgs_Value(w, "x="))) {
            // Replaces one axis only: after "locator=" this keeps the locator's y and z, but
            // before it the locator overwrites x again.
            at.x = AIActionArgs_Number(instance, creature, v);
            set[0] = true;
        } else if ((v = LevelScriptArgs_Value(w, "y="))) {
            at.y = AIActionArgs_Number(instance, creature, v);
            set[1] = true;
        } else if ((v = LevelScriptArgs_Value(w, "z="))) {
            at.z = AIActionArgs_Number(instance, creature, v);
            set[2] = true;
        } else if ((v = LevelScriptArgs_Value(w, "type="))) {
            char name[kMissileNameSize];
            AIActionArgs_CopyName(name, kMissileNameSize, v);
            type = Particles_FindTypeSafe(name);
        } else if ((v = LevelScriptArgs_Value(w, "locator="))) {
            char name[kMissileNameSize];
            AIActionArgs_CopyName(name, kMissileNameSize, v);
            if (const AILOCATOR* l = AISys_GetLocatorPos(sys, name))
                place(l->position);
        }
    }
    if (!(set[0] && set[1] && set[2]))
        return 1;
    // The offsets are kept apart until here, so their place among the words does not matter. They
    // run along the world axes, unlike the missile's.
    const QoVec p = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
    Particles_StartEffectAt(nullptr, type, &p, 0);
    return 1;
}

void MissileActionsResetForTests() {
    Missile_ExplosionTypes[0] = Missile_ExplosionTypes[1] = -1;
    Missile_TrailType = -1;
    Debris_DefaultType = -1;
}
