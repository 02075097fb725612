/*
 * Runs grapple hooks, with or without a hanging rope: loading and saving them, moving their rope
 * points, drawing them and choosing one for a character. A grapple's fields come from LoadData or
 * CloneGizmo, and Init then derives the hook, hang and ground points, the rope points and the
 * linked gizmo, so it has to run after those fields are set. Each frame PostUpdate follows the
 * carrier and eases the rope towards new targets, and Draw shows the result. No user list is
 * stored on the grapple: GizmoGrapple_CountUsers scans the character array whenever occupancy is
 * needed. The free functions mostly find the current world's manager and forward to it, which
 * works only once GizmoGrapple_Describe has recorded the kind number.
 */
#include "game/gizmokinds/GizmoGrapple.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/WhipTether.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/RopeStyleSeams.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "physics/collision/geom.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// How far hangPoint sits below hookPoint. A hook at height 5 has its hang point at 4.9.
constexpr float kGrappleHangDrop = 0.1f;
// Added to a floor height before a marker is placed there, so that the marker does not lie exactly
// in the floor's plane.
constexpr float kGrappleGroundLift = 0.005f;
// Length of the downward probes, both from the hook in ProbeGround and from the rope's end in
// Draw. A floor farther down than this counts as no ground.
constexpr float kGrappleProbeDepth = 100.0f;
// Upper bounds that StepParam puts on ropeLength, for short grapples here and for the others
// below. Init also cuts short grapples to this one.
constexpr float kGrappleShortLength = 1.5f;
constexpr float kGrappleLongLength = 6.0f;
constexpr float kGrappleMinLength = 0.7f;
constexpr float kGrappleLengthStep = 0.1f;
constexpr float kGrappleTwoPi = 6.28318530718f;
// One rate per rope point, the point nearest the anchor first. PostUpdate hands them to
// VecLerpFrameScaled, so the array has to keep as many entries as there are rope points.
constexpr float kGrappleFollowRates[kGrappleRopePoints] = {24.0f, 12.0f, 8.0f, 6.0f, 4.5f, 3.0f};
// The characters' flag that lets them latch from below the hang point.
constexpr uint32_t kGrappleFromBelow = 0x40000000;
constexpr uint32_t kGrappleNoShortAlone = 0x4000000;
constexpr uint32_t kGrappleShortAbility = 0x200;

constexpr float kGrappleRopeMarkerScale = 0.333f;
// Filled by InitGrappleMtls. A row whose texture or material could not be made stays null, so
// users of GizmoGrapple_RopeMaterial have to expect null.
constinit QoMaterial* g_grappleMaterials[kGrappleRopeStyles] = {};
constinit int32_t g_grappleReachRequest = 0;

GizmoGrapple* Grapple_of(GizmoBase* g) { return static_cast<GizmoGrapple*>(g); }

float Grapple_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Reads a 16-byte name field that need not end in a zero.
void Grapple_readField16(char* out, int32_t size) {
    // One byte longer than the field, so a name that uses all 16 bytes still ends in a zero before
    // snprintf reads it. snprintf then cuts the name to the caller's buffer.
    char text[17] = {};
    BinFileRead(text, 16);
    text[16] = 0;
    std::snprintf(out, size_t(size), "%s", text);
}

// strncpy pads a shorter name with zeros, so the field is 16 bytes whatever the text. A name of 16
// or more characters fills it with no terminator, which Grapple_readField16 accepts.
void Grapple_writeField16(const char* text) {
    char field[16] = {};
    std::strncpy(field, text, sizeof field);
    GizWrite_Bytes(field, 16);
}

bool Grapple_inState(const GameObject* c) {
    const int32_t id = c->ctx.contextId;
    // The sign test comes first so that a character with a negative context id cannot match a
    // grapple context whose own id is negative.
    return id >= 0 && (id == CharContextId_Grapple || id == CharContextId_GrappleBoomerang ||
                       id == CharContextId_GrappleCatch);
}

// A character may use a short grapple on its own.
bool Grapple_shortAlone(const GameObject* c) {
    const CharTypeData* d = CharType_Data(c->type);
    return d && (d->abilities & kGrappleShortAbility) && !(c->charFlags & kGrappleNoShortAlone);
}

// Angles are 16-bit fractions of a turn, 65536 to the full circle, so 16384 becomes a quarter turn
// before GizmoGrapple_TurnOffset gets it in radians.
QoVec Grapple_turn(const QoVec& v, uint16_t angleX, uint16_t yaw) {
    return GizmoGrapple_TurnOffset(v, float(angleX) * (kGrappleTwoPi / 65536.0f),
                                   float(yaw) * (kGrappleTwoPi / 65536.0f));
}

// The sway of a rope nobody holds: two sines, 1.5 s and 1.217 s, phased by
// the grapple's serial number.
void Grapple_sway(const GizmoGrapple* g, float* sx, float* sz) {
    // The serial shifts the phase so that neighbouring ropes do not swing in step. At GameTime
    // 0.75 with serial 2, px is 0.5 + 0.25 = 0.75 and the sine is -1.
    const float px = std::fmod(GameTime, 1.5f) / 1.5f + float(g->serial) * 0.125f;
    const float pz = std::fmod(GameTime, 1.217f) / 1.217f + float(g->serial) * 0.15f;
    *sx = std::sin(px * kGrappleTwoPi);
    *sz = std::sin(pz * kGrappleTwoPi);
}

// The held and rope-user tests of the searches: a held grapple nobody
// holds, a rope two share, a short rope whose one user is nearer the hook,
// or a short rope nobody is on that the character may not use alone.
bool Grapple_refuses(const GizmoGrapple* g, const GameObject* c) {
    if (g->held && !g->holder)
        return true;
    if (!g->IsRope())
        return false;
    GameObject* users[2] = {};
    const int32_t n = GizmoGrapple_CountUsers(users, g, nullptr, nullptr);
    if (n >= 2)
        return true;
    if (!g->IsShort())
        return false;
    // The comparison is strict, which matters when the one user is c itself: both distances are
    // then equal and the character is not refused its own rope.
    if (n == 1 && Grapple_distSq(users[0]->topPoint, g->hookPoint) <
                      Grapple_distSq(c->topPoint, g->hookPoint))
        return true;
    return n == 0 && !Grapple_shortAlone(c);
}

}  // namespace

// Angles are in radians. The order of the two turns matters: (0, 1, 0) with ax a quarter turn
// becomes (0, 0, 1), and ay a quarter turn then carries that to (1, 0, 0).
QoVec GizmoGrapple_TurnOffset(const QoVec& v, float ax, float ay) {
    // About X, then about Y.
    const QoVec x = {v.x, v.y * std::cos(ax) - v.z * std::sin(ax),
                     v.y * std::sin(ax) + v.z * std::cos(ax)};
    return {x.x * std::cos(ay) + x.z * std::sin(ay), x.y, -x.x * std::sin(ay) + x.z * std::cos(ay)};
}

// Goes up by one for each rope that Draw shows with nobody on it, and is set back only by
// GizmoGrappleResetForTests.
constinit int32_t GrappleHangingRope_Draws = 0;

// ---------------------------------------------------------------------------
// The grapple

int GizmoGrapple::GetOutputCount() { return 3; }

int GizmoGrapple::GetOutput(int index, int) {
    // A grapple that is not on reports 0 for each output, whoever may still be hanging from it.
    if (!On())
        return 0;
    switch (index) {
        case 0:
            return 1;
        case 1:
        case 2:
            return GizmoGrapple_CountUsers(nullptr, this, nullptr, nullptr) > 0 ? 1 : 0;
        default:
            return 0;
    }
}

const char* GizmoGrapple::GetOutputName(int index) {
    static const char* const names[3] = {"Active", "Occupied", "Occupied By 2"};
    return index >= 0 && index < 3 ? names[index] : nullptr;
}

// Switching on restarts attachedTimer at 1 even if the grapple was already active, and PostUpdate
// counts it down to 0. Switching off leaves the timer as it is.
int GizmoGrapple::SetActive(int on) {
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    if (flags & kGizmoActive)
        attachedTimer = 1.0f;
    return 1;
}

// Sets only the height and tilt of the ground marker, so the caller has to place its x and z
// first. The cast shortens disp to the hit: with the hook at 5 and a floor at 1, disp.y comes back
// as -4 and the marker goes to 1.005. On a miss the height becomes kGrappleNoGround and the angles
// keep their old values.
void GizmoGrapple::ProbeGround() {
    QoVec disp = {0.0f, -kGrappleProbeDepth, 0.0f};
    if (WorldRayCast(&hookPoint, &disp, 0.0f, nullptr, 0, 0xFFFF) != kWorldRayMiss) {
        groundMarker.y = hookPoint.y + disp.y + kGrappleGroundLift;
        // The result belongs to the latest cast, so it has to be read before another ray is sent.
        // With no hit record the marker keeps its previous tilt.
        const PholmRayHit* hit = WorldRayCast_GetResult();
        if (hit) {
            const QoVec n = {hit->normal.x, hit->normal.y, hit->normal.z};
            DirToAnglesXZ(&n, &groundAngles[0], &groundAngles[1]);
        }
    } else {
        groundMarker.y = kGrappleNoGround;
    }
}

// Moves the grapple and everything placed relative to it. With an offset, the hook sits away from
// the position, turned by the grapple's own angles, so angleX and angleY must be set beforehand.
// Init passes the grapple's own position as the source, which works because the position is only
// written back to itself. A null point changes nothing.
void GizmoGrapple::SetPoint(const QoVec* at, int32_t, const QoVec* offset) {
    if (!at)
        return;
    if (offset) {
        const QoVec o = Grapple_turn(*offset, angleX, angleY);
        hookPoint = {at->x + o.x, at->y + o.y, at->z + o.z};
    } else {
        hookPoint = *at;
    }
    position = *at;
    hangPoint = {hookPoint.x, hookPoint.y - kGrappleHangDrop, hookPoint.z};
    groundMarker.x = hookPoint.x;
    groundMarker.z = hookPoint.z;
    ProbeGround();
}

void GizmoGrapple::SetRopeTargets() {
    for (int32_t i = 0; i < kGrappleRopePoints; ++i)
        ropeTargets[i] = {hookPoint.x, hookPoint.y - float(i + 1) * ropeLength / 6.0f, hookPoint.z};
}

// Brings a freshly loaded or cloned grapple into its starting state. The order counts: the ground
// must be probed before the rope is cut to it, and the length must be final before the rope
// targets are laid out.
void GizmoGrapple::Init(WorldInfo* world) {
    const bool running = world && world == WorldInfo_Current && world->levelScene;
    // The hook offset applies only in the current world with a level scene, and not to held or
    // short grapples, whose hook is the position itself. The held field is read here and cleared
    // further down, so the two cannot be swapped.
    if (running && !held && !IsShort())
        SetPoint(&position, 0, &kGizmoGrappleHookOffset);
    else
        SetPoint(&position, 0, nullptr);
    if (IsShort() && ropeLength > kGrappleShortLength)
        ropeLength = kGrappleShortLength;
    // Keeps the rope's end 0.1 above the ground marker. With the hook at 5 and the marker at
    // 1.005, a length of 4 is cut to 3.895. The minimum is applied last and wins, so a very low
    // hook still gets a rope of 0.7.
    if (HasGround()) {
        ropeLength = std::fmin(ropeLength, hookPoint.y - (groundMarker.y + 0.1f));
        ropeLength = std::fmax(ropeLength, kGrappleMinLength);
    }
    SetRopeTargets();
    // The points start on their targets, so the rope does not sweep in from its old place on the
    // first frame.
    for (int32_t i = 0; i < kGrappleRopePoints; ++i)
        rope[i] = {ropeTargets[i], 0xFFFFFFFFu};
    attachedTimer = 0.0f;
    flags |= kGizmoVisible | kGizmoActive;
    held = 0;
    linked = linkedName[0] && world && world->gizmos
                 ? Gizmos_FindByName(world->gizmos, -1, linkedName)
                 : nullptr;
    pendingMatrixSet = 0;
}

// The stream carries no field tags, so the reads have to follow the order in which the given
// version was written. A field read under the wrong version test would shift everything after it.
// Fields that an older version lacks get a default instead.
int GizmoGrapple::LoadData(WorldInfo* world, int v) {
    if (v < 12) {
        Grapple_readField16(name, int32_t(sizeof name));
    } else if (GizRead_String(name, int32_t(sizeof name)) < 0) {
        return 0;
    }
    BinFileReadVec(&position);
    // Versions below 2 hold an extra 16-bit value here. It is read only to move the stream on to
    // the yaw.
    if (v < 2)
        (void)BinFileReadUShort();
    angleY = BinFileReadUShort();
    swingFactor = v >= 3 ? BinFileReadFloat() : 1.0f;
    if (v >= 4) {
        grappleFlags = uint16_t(BinFileReadByte() ? grappleFlags | kGrappleRope
                                                  : grappleFlags & ~kGrappleRope);
        ropeLength = BinFileReadFloat();
    } else {
        grappleFlags &= ~kGrappleRope;
        ropeLength = 2.0f;
    }
    angleX = v >= 5 ? BinFileReadUShort() : 0;
    grappleFlags &= ~kGrappleSlide;
    if (v >= 6 && BinFileReadByte())
        grappleFlags |= kGrappleSlide;
    carrier = nullptr;
    carrierName[0] = 0;
    if (v >= 7) {
        // A length byte and that many characters, no terminator: kept to
        // the field, the rest skipped.
        const int32_t n = BinFileReadByte();
        // The length byte is at most 255, so this zeroed buffer still ends in a zero after the
        // longest name.
        char text[256] = {};
        BinFileRead(text, n);
        const size_t kept =
            std::strlen(text) < sizeof carrierName - 1 ? std::strlen(text) : sizeof carrierName - 1;
        std::memcpy(carrierName, text, kept);
        carrierName[kept] = 0;
        if (carrierName[0] && world)
            carrier = Level_FindSpecial(nullptr, world, carrierName);
    }
    if (v >= 8) {
        grappleFlags = uint16_t(BinFileReadByte() ? grappleFlags | kGrappleDrawModel
                                                  : grappleFlags & ~kGrappleDrawModel);
    } else {
        // Versions below 8 hold no such flag. There a grapple draws its own hook model only if it
        // names no carrier.
        grappleFlags = uint16_t(carrierName[0] ? grappleFlags & ~kGrappleDrawModel
                                               : grappleFlags | kGrappleDrawModel);
    }
    ropeStyle = v >= 9 ? BinFileReadByte() : 0;
    // The style is used as a rope row when drawing, so a value beyond the known rows falls back to
    // row 0.
    if (ropeStyle >= kGrappleRopeStyles)
        ropeStyle = 0;
    linkedName[0] = 0;
    if (v >= 12) {
        if (GizRead_String(linkedName, int32_t(sizeof linkedName)) < 0)
            return 0;
    } else if (v >= 10) {
        Grapple_readField16(linkedName, int32_t(sizeof linkedName));
    }
    const uint32_t brightness = v >= 11 ? BinFileReadByte() : 128u;
    // Brightness shares the 16-bit flags with the single-bit options, shifted up by four: the
    // default 128 is stored as 0x800. Code that changes it has to clear the old bits first, as
    // here.
    grappleFlags = uint16_t((grappleFlags & ~kGrappleBrightness) | (brightness << 4));
    grappleKind = v >= 13 ? BinFileReadByte() : 0;
    // Catches a truncated section after the reads, since the single calls above are not checked.
    // The fields already filled in are not undone.
    if (BinFileBytesPastEnd() > 0)
        return 0;
    return v > 13 ? 1 : 0;
}

// Mirrors the order in LoadData. Only the form of the two names and the kind byte depend on the
// version; the remaining fields are written unconditionally, which matches what LoadData reads
// from version 11 on. A field added here needs the same place and version test there.
int GizmoGrapple::SaveData(GizSaveContext*) {
    const int32_t v = manager ? manager->GetSectionVersion() : kGrappleSectionVersion;
    if (v >= 12)
        GizWrite_String(name[0] ? name : nullptr);
    else
        Grapple_writeField16(name);
    GizWrite_Vec3(&position);
    GizWrite_UShort(angleY);
    GizWrite_Float(swingFactor);
    GizWrite_UChar(IsRope() ? 1 : 0);
    GizWrite_Float(ropeLength);
    GizWrite_UShort(angleX);
    GizWrite_UChar((grappleFlags & kGrappleSlide) ? 1 : 0);
    const int32_t n = int32_t(std::strlen(carrierName));
    GizWrite_UChar(uint8_t(n));
    GizWrite_Bytes(carrierName, n);
    GizWrite_UChar((grappleFlags & kGrappleDrawModel) ? 1 : 0);
    GizWrite_UChar(ropeStyle);
    if (v >= 12)
        GizWrite_String(linkedName[0] ? linkedName : nullptr);
    else
        Grapple_writeField16(linkedName);
    // The cast keeps the eight brightness bits and drops whatever flags lie above them.
    GizWrite_UChar(uint8_t(grappleFlags >> 4));
    if (v > 12)
        GizWrite_UChar(grappleKind);
    return v > 13 ? 1 : 0;
}

// Uses the same version limit as SaveInstanceData. The two have to change together, or the stream
// loses its place.
void GizmoGrapple::LoadInstanceData(WorldInfo*, int v) {
    if (v > 14)
        ropeLength = BinFileReadFloat();
}

void GizmoGrapple::SaveInstanceData(GizSaveContext*) {
    if (manager && manager->GetSectionVersion() > 14)
        GizWrite_Float(ropeLength);
}

void GizmoGrapple::RemapReferences(void*, void*) {
    WorldInfo* world = Gizmo_GetWorld(this);
    // The name is the lasting reference and the pointer is derived from it, so the carrier is
    // looked up again here, or becomes null if there is no name or world.
    carrier = carrierName[0] && world ? Level_FindSpecial(nullptr, world, carrierName) : nullptr;
}

int GizmoGrapple::GetParamCount() { return 1; }
int GizmoGrapple::GetDefaultParam() { return 0; }

int GizmoGrapple::GetParamHandle(int index, QoVec* out) {
    if (index != 0 || !out)
        return 0;
    *out = {position.x, hookPoint.y - ropeLength, position.z};
    return 1;
}

float GizmoGrapple::GetParamValue(int index) { return index == 0 ? ropeLength : 0.0f; }

// Stores the value as given. The limits are applied in StepParam, and again in part when Init
// runs.
void GizmoGrapple::SetParamValue(int index, float value) {
    if (index == 0)
        ropeLength = value;
}

// Moves the length by 0.1 and stops at the limits: a step down from 0.75 gives 0.7, not 0.65. A
// length already at or beyond a limit is left alone in that direction. The return value tells
// whether the length really changed.
int GizmoGrapple::StepParam(int index, int, int up, int down, int, int) {
    if (index != 0)
        return 0;
    const float before = ropeLength;
    const float top = IsShort() ? kGrappleShortLength : kGrappleLongLength;
    if (down && ropeLength > kGrappleMinLength)
        ropeLength = std::fmax(ropeLength - kGrappleLengthStep, kGrappleMinLength);
    if (up && ropeLength < top)
        ropeLength = std::fmin(ropeLength + kGrappleLengthStep, top);
    return ropeLength != before ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoGrappleManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
        GizmoGrapple* g = Grapple_of(b);
        // Runs before the On() test, so a visible grapple keeps following its carrier while it is
        // inactive. The points are set directly, without the hook offset of SetPoint, and the
        // ground is probed anew because the floor below may have changed.
        if ((g->flags & kGizmoVisible) && g->carrier) {
            const QoVec at = g->carrier->GetPosition();
            g->position = g->hookPoint = at;
            g->hangPoint = {at.x, at.y - kGrappleHangDrop, at.z};
            g->groundMarker.x = at.x;
            g->groundMarker.z = at.z;
            g->ProbeGround();
        }
        if (!g->On())
            continue;
        if (g->attachedTimer > 0.0f)
            g->attachedTimer = std::fmax(0.0f, g->attachedTimer - dt);
        // A grapple that has found no ground probes again each frame, so it picks up a floor that
        // appears under it later.
        if (!g->HasGround())
            g->ProbeGround();
        if (!g->IsRope())
            continue;
        GameObject* users[2] = {};
        const int32_t n = GizmoGrapple_CountUsers(users, g, nullptr, nullptr);
        float sx = 0.0f, sz = 0.0f;
        Grapple_sway(g, &sx, &sz);
        QoVec anchor;
        if (n == 0) {
            // With nobody on the rope, the anchor lies about a third of the way down and swings
            // sideways by up to 0.0125 of the length, which is 0.0375 for a length of 3.
            anchor = {g->hookPoint.x + g->ropeLength * 0.0125f * sx,
                      g->hookPoint.y - g->ropeLength * 0.333f,
                      g->hookPoint.z + g->ropeLength * 0.0125f * sz};
        } else {
            float hands[6];
            // CountUsers sorts by grappleRopePos when no link is given, so the last entry is the
            // user farther along the rope. The free end hangs from that one.
            GameObject* lower = users[n - 1];
            const int32_t k = GizmoGrapple_GetHandPoints(hands, g, lower);
            // The second triple is used when both hands were found. Otherwise GetHandPoints gives
            // a single body point.
            anchor =
                k == 2 ? QoVec{hands[3], hands[4], hands[5]} : QoVec{hands[0], hands[1], hands[2]};
        }
        const QoVec d = {anchor.x - g->hookPoint.x, anchor.y - g->hookPoint.y,
                         anchor.z - g->hookPoint.z};
        const float reach = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The rope left beyond the anchor. With length 3 and reach 1, slack is 2 and the six
        // targets follow at steps of a third, ending 3 from the hook. If the anchor is farther
        // away than the rope is long, slack is 0 and the targets meet at the anchor.
        const float slack = std::fmax(0.0f, g->ropeLength - reach);
        // An anchor exactly on the hook has no direction, so straight down is used instead of
        // dividing by zero.
        const QoVec dir =
            reach > 0.0f ? QoVec{d.x / reach, d.y / reach, d.z / reach} : QoVec{0.0f, -1.0f, 0.0f};
        for (int32_t i = 0; i < kGrappleRopePoints; ++i) {
            const float along = float(i + 1) * slack / 6.0f;
            QoVec t = {anchor.x + dir.x * along, anchor.y + dir.y * along,
                       anchor.z + dir.z * along};
            if (n > 0 && slack > 0.0f) {
                // The sway grows towards the end of the rope and reaches a tenth of the slack at
                // the last point.
                const float sway = (float(i + 1) / 6.0f) * slack * 0.1f;
                t.x += sway * sx;
                t.z += sway * sz;
            }
            g->ropeTargets[i] = t;
            const QoVec from = g->rope[i].position;
            VecLerpFrameScaled(&g->rope[i].position, &from, &t, kGrappleFollowRates[i]);
        }
    }
}

void GizmoGrappleManager::Draw(WorldInfo* world, float) {
    const bool editing = Builder_EditMode == 1;
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
        GizmoGrapple* g = Grapple_of(b);
        if (!(g->flags & kGizmoVisible) || (g->flags & kGizmoCutsceneHidden))
            continue;
        if (editing && GameDraw.specialDraw) {
            // The builder's float, and its propeller turning once a second.
            QoMtx at;
            Gizmo_MtxFromAngles(&at, 0, g->angleY, 0);
            QoMtxSetTrans(&at, &g->position);
            if (floatModel.entry)
                GameDraw.specialDraw(&floatModel, &at, nullptr);
            if (propModel.entry) {
                const float turn = std::fmod(GameTime, 1.0f);
                // The fraction of the second becomes a fraction of a turn: 0.25 adds 16384. The
                // cast to 16 bits wraps the sum round the circle.
                Gizmo_MtxFromAngles(&at, 0, uint16_t(g->angleY + int32_t(turn * 65536.0f)), 0);
                QoMtxSetTrans(&at, &g->position);
                GameDraw.specialDraw(&propModel, &at, nullptr);
            }
        }
        if (g->grappleFlags & kGrappleDrawModel) {
            const QoHSpecial* hook =
                GizmoGrapple_HookModels[g->IsShort() ? 1 + ((g->grappleKind >> 1) & 1) : 0];
            QoMtx at;
            // A pending matrix replaces the grapple's own angles and position for one draw and is
            // then spent. Whoever wants it on the next frame has to set it again.
            if (g->pendingMatrixSet) {
                at = g->pendingMatrix;
                g->pendingMatrixSet = 0;
            } else {
                Gizmo_MtxFromAngles(&at, g->angleX, g->angleY, g->angleZ);
                QoMtxSetTrans(&at, &g->position);
            }
            if (hook && GameDraw.specialDraw)
                GameDraw.specialDraw(hook, &at, nullptr);
        }
        // Short grapples show their rope only in the builder's edit mode.
        if (g->IsShort() && !editing)
            continue;
        if (g->IsRope() && GizmoGrapple_CountUsers(nullptr, g, nullptr, nullptr) == 0) {
            QoVec points[1 + kGrappleRopePoints];
            points[0] = g->hookPoint;
            for (int32_t i = 0; i < kGrappleRopePoints; ++i)
                points[i + 1] = g->rope[i].position;
            // The one brightness value fills the three colour channels: 128 gives 0xFF808080.
            const uint32_t light = (g->grappleFlags & kGrappleBrightness) >> 4;
            // A short grapple's rope is the whip's (row 5, 6 with the
            // snake-whip extra).
            Whip_DrawRibbon(points, 1 + kGrappleRopePoints,
                            0xFF000000u | light << 16 | light << 8 | light,
                            g->IsShort() ? Whip_RibbonStyle(nullptr) : g->ropeStyle, g->ropeLength);
            ++GrappleHangingRope_Draws;
            if (g->flags & kGizmoActive) {
                // A small marker on the ground below the rope's end, but
                // not on a killing floor.
                const QoVec& end = g->ropeTargets[kGrappleRopePoints - 1];
                const float ground =
                    ProbeFloorCeiling(&end, 0.0f, kGrappleProbeDepth, 0.0f, 0xFF, 0);
                // Refers to the floor found by the probe just above, so no other probe may come
                // between. The index is checked against the table because it can be negative or
                // out of range.
                const int32_t floor = GroundProbe_GetFloorSurface();
                const bool kills = floor >= 0 && floor < kSurfaceTypeCount &&
                                   (SurfaceTypeTable[floor].flags & kSurfaceFlagKill);
                if (ground != kNoGroundHeight && !kills) {
                    const QoVec at = {end.x, ground + kGrappleGroundLift, end.z};
                    DrawPulsingMarkers(world, &at, g->groundAngles[0], g->groundAngles[1], 1.0f,
                                       kGrappleRopeMarkerScale, -1, -1);
                }
            }
        }
        // Grapples without a rope mark the ground below the hook. A held one shows the marker only
        // if its flags ask for it.
        if (g->On() && !g->IsRope() && (!g->held || (g->grappleFlags & kGrappleHeldMarker)))
            DrawPulsingMarkers(world, &g->groundMarker, g->groundAngles[0], g->groundAngles[1],
                               1.0f, 1.0f, -1, -1);
    }
}

void* GizmoGrappleManager::CreateProgress(WorldInfo*) {
    // An empty manager has no record, which is why StoreProgress accepts null.
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoGrappleManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // The record is first set to its defaults, so entries that the store step does not write do
    // not keep values from an earlier save.
    GizmoGrapple_ResetProgress(world, record);
    GizmoProgress_StoreActiveVisible(this, record);
}

void GizmoGrappleManager::RestoreProgress(WorldInfo* world, void* progress) {
    GizmoProgress_RestoreActiveVisible(this, world, static_cast<GizmoProgress*>(progress));
}

int GizmoGrappleManager::GetSectionVersion() { return kGrappleSectionVersion; }

GizmoBase* GizmoGrappleManager::CreateGizmo(WorldInfo*, const QoVec* position, uint16_t yaw) {
    GizmoGrapple* g = new GizmoGrapple;
    if (!g)
        return nullptr;
    if (position)
        g->position = g->hookPoint = *position;
    g->angleY = yaw;
    return g;
}

// Makes a new grapple at the given place and yaw, then copies the source's settings. The name is
// not copied.
GizmoBase* GizmoGrappleManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                           const QoVec* position, uint16_t, uint16_t yaw, uint16_t,
                                           void*) {
    GizmoGrapple* from = GizmoGrapple_From(source);
    if (!world || !from)
        return nullptr;
    GizmoGrapple* g = GizmoGrapple_From(AddGizmo(world, position, yaw, 0));
    if (!g)
        return nullptr;
    // The new gizmo's base part is kept and put back after the copy, so the clone holds on to what
    // AddGizmo set up there.
    const GizmoBase base = *g;
    g->held = from->held;
    g->grappleFlags = from->grappleFlags;
    g->grappleKind = from->grappleKind;
    g->ropeStyle = from->ropeStyle;
    g->swingFactor = from->swingFactor;
    g->ropeLength = from->ropeLength;
    g->carrier = from->carrier;
    std::memcpy(g->carrierName, from->carrierName, sizeof g->carrierName);
    std::memcpy(g->linkedName, from->linkedName, sizeof g->linkedName);
    static_cast<GizmoBase&>(*g) = base;
    // Comes last because it derives the hook, rope and linked gizmo from the values just copied.
    // It also clears the copied held state after using it to place the hook.
    g->Init(world);
    return g;
}

// Scans the grapples for the one nearest to the point. Without a character the measure is the
// plain squared distance to the hook. With one, it is normally only the squared sideways distance
// as the camera sees it, so rangeSq limits something different in the two cases. Grapples the
// character cannot take at the moment are dropped first.
GizmoGrapple* GizmoGrappleManager::FindForCharacter(const QoVec* point, GameObject* c,
                                                    float rangeSq, float* distanceSq, int32_t mode,
                                                    int32_t preferAhead, uint32_t kindMask) {
    const bool reach = mode == 2 || g_grappleReachRequest;
    // The request counts for one search only and is used up even if that search then ends at once
    // for want of a point.
    g_grappleReachRequest = 0;
    if (!point)
        return nullptr;
    float best = rangeSq;
    // A range of 0 asks for the default. A character of radius 0.3 gets (0.3 + 0.25) squared,
    // about 0.3; without a character the range is practically unlimited.
    if (best == 0.0f)
        best = c ? (c->radius + 0.25f) * (c->radius + 0.25f) : 1e9f;
    GizmoGrapple* found = nullptr;
    GizmoGrapple* ahead = nullptr;
    float bestAhead = 1e30f;
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
        GizmoGrapple* g = Grapple_of(b);
        if ((c || mode != 0) && !g->On())
            continue;
        if (kindMask && !(g->grappleKind & kindMask))
            continue;
        float d;
        if (!c) {
            d = Grapple_distSq(*point, g->hookPoint);
        } else {
            if (g->held && !g->holder)
                continue;
            const bool player = (c->charFlags & kCharFlagPlayerControlled) != 0;
            bool direct = false;
            if (g->IsRope()) {
                GameObject* users[2] = {};
                const int32_t n = GizmoGrapple_CountUsers(users, g, nullptr, nullptr);
                if (n >= 2)
                    continue;
                if (g->IsShort()) {
                    if (n == 1 && Grapple_distSq(users[0]->topPoint, g->hookPoint) <
                                      Grapple_distSq(c->topPoint, g->hookPoint))
                        continue;
                    if (n == 0 && !Grapple_shortAlone(c))
                        continue;
                    // A player alone with a free short grapple is measured by true distance to the
                    // hook and skips the jump, height and camera tests that follow.
                    if (player && n == 0) {
                        d = Grapple_distSq(*point, g->hookPoint);
                        direct = true;
                    }
                }
                // Keeps a player from taking a rope while standing or rising past it, unless the
                // character may latch from below or has been in the jump context for at least 0.1.
                // A falling player passes.
                if (!direct && player && (c->onGround || c->vel.y > 0.0f) &&
                    !(c->charFlags & kGrappleFromBelow)) {
                    const bool lateJump = c->ctx.contextId == CharContextId_Jump &&
                                          CharContextId_Jump >= 0 && c->ctx.ctxTimer >= 0.1f;
                    if (c->ctx.contextId < 0 || !lateJump)
                        continue;
                }
            }
            if (!direct) {
                const float over =
                    (c->charFlags & kGrappleFromBelow) ? g->hookPoint.y : g->hangPoint.y;
                if (!(over > c->topPoint.y))
                    continue;
                // Together with the test above, this gives the span in which a rope can be taken.
                // With the hook at 5 and length 3, the character's top has to be above 1.9 and
                // below 4.9.
                if (g->IsRope()) {
                    if (!(c->topPoint.y > g->hookPoint.y - (g->ropeLength + 0.1f)))
                        continue;
                } else if (!(c->pos.y > g->groundMarker.y)) {
                    continue;
                }
                const GameCamera* cam = c->gameCamera ? c->gameCamera : &GameCam_Main;
                const QoVec o = {g->hookPoint.x - c->topPoint.x, 0.0f,
                                 g->hookPoint.z - c->topPoint.z};
                // Turning by minus the camera's yaw puts the offset into the camera's axes. Hooks
                // with a depth of 0.5 or more on that z axis are dropped, and only the sideways
                // part counts: an offset of 0.2 across and 3 back scores 0.04.
                const QoVec t = Grapple_turn(o, 0, uint16_t(-cam->yaw));
                if (!(t.z < 0.5f))
                    continue;
                d = t.x * t.x;
            }
        }
        if (reach) {
            const float dx = g->hookPoint.x - point->x, dz = g->hookPoint.z - point->z;
            const float r = (g->ropeLength + 0.25f) * (g->ropeLength + 0.25f);
            if (!(std::fabs(g->hookPoint.y - point->y) < g->ropeLength) ||
                dx * dx + dz * dz > r * r)
                continue;
        }
        if (preferAhead && c && g->IsShort() && d < bestAhead) {
            const float facing = float(c->heading) * (kGrappleTwoPi / 65536.0f);
            // The dot product with the facing direction is positive for a hook in front of the
            // character.
            const float dot = (g->hookPoint.x - c->pos.x) * std::sin(facing) +
                              (g->hookPoint.z - c->pos.z) * std::cos(facing);
            if (dot > 0.0f) {
                ahead = g;
                bestAhead = d;
            }
        }
        if (d < best) {
            best = d;
            found = g;
        }
    }
    // The nearest short grapple in front replaces the overall nearest, even if it is farther off,
    // and rangeSq does not limit it.
    if (ahead) {
        found = ahead;
        best = bestAhead;
    }
    // If nothing was found this is just the range limit, so callers have to look at the returned
    // pointer, not at the distance.
    if (distanceSq)
        *distanceSq = best;
    return found;
}

// Picks the hook whose projection lies nearest to a point on the screen. A null point gives null
// with a distance of 1e9.
GizmoGrapple* GizmoGrappleManager::FindOnScreen(const QoVec* screenPoint, GameObject* c,
                                                float* distanceSq, uint32_t kindMask) {
    float best = 1e9f;
    GizmoGrapple* found = nullptr;
    for (GizmoBase* b = screenPoint ? gizmos.Head() : nullptr; b; b = b->Next()) {
        GizmoGrapple* g = Grapple_of(b);
        if (!g->On() || (kindMask && !(g->grappleKind & kindMask)))
            continue;
        // Only hooks in front of the camera project.
        QoVec screen = {};
        if (!ProjectToPlayerView(c, &g->hookPoint, 0.0f, &screen, nullptr))
            continue;
        if (c && Grapple_refuses(g, c))
            continue;
        // The depth is set to 1, so the point passed in should have z = 1 as well. Another z adds
        // the same amount to each distance, which leaves the choice alone but makes the reported
        // distance larger.
        const QoVec at = {screen.x, screen.y, 1.0f};
        const float d = Grapple_distSq(*screenPoint, at);
        if (d < best) {
            best = d;
            found = g;
        }
    }
    if (distanceSq)
        *distanceSq = best;
    return found;
}

// ---------------------------------------------------------------------------
// The kind

void GizmoGrapple_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Grapple";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoGrapple_CreateManager;
    desc->callbacks.progressDefaults = GizmoGrapple_ResetProgress;
    desc->callbacks.flags = 0x1C2;
    // CreateManager, From and GetManager depend on this number and return null while it is
    // negative.
    GizKind_Grapple = kind;
}

GizmoManager* GizmoGrapple_CreateManager(WorldInfo* world) {
    if (GizKind_Grapple < 0 || GizKind_Grapple >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoGrappleManager(world, uint16_t(GizKind_Grapple));
    if (m && world) {
        // The two builder models are optional: Draw tests each entry before using it.
        Level_FindSceneObject(nullptr, world, &m->floatModel, "GrappleFloat");
        Level_FindSceneObject(nullptr, world, &m->propModel, "GrappleProp");
    }
    return m;
}

void GizmoGrapple_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

// Turns an untyped gizmo pointer into a grapple, or null. The header is checked before the cast
// because the pointer carries no type, and casting another kind's gizmo would read the wrong
// fields.
GizmoGrapple* GizmoGrapple_From(void* gizmo) {
    auto* header = static_cast<GIZMO*>(gizmo);
    if (!header || !header->classFlag || GizKind_Grapple < 0 ||
        header->kindIndex != uint8_t(GizKind_Grapple))
        return nullptr;
    return static_cast<GizmoGrapple*>(static_cast<GizmoBase*>(header));
}

GizmoGrappleManager* GizmoGrapple_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Grapple < 0)
        return nullptr;
    // The dynamic cast gives null if the manager registered under this number is of another class.
    return dynamic_cast<GizmoGrappleManager*>(Gizmos_GetManager(world->gizmos, GizKind_Grapple));
}

// Loads one texture and material for each rope row, row 0 from Rope1. A row that fails stays null
// and the loop goes on with the next, so one absent texture does not cost the others.
void InitGrappleMtls(uintptr_t* cursor, uintptr_t* end) {
    for (int32_t i = 0; i < kGrappleRopeStyles; ++i) {
        g_grappleMaterials[i] = nullptr;
        char path[32];
        std::snprintf(path, sizeof path, "stuff\\Rope%i", int(i + 1));
        // Rounds the arena position up to a multiple of 16 before each load, so 0x1009 becomes
        // 0x1010.
        if (cursor)
            *cursor = (*cursor + 15) & ~uintptr_t(15);
        QoTexture* texture = cursor && end ? QoTexLoadToArena(path, cursor, end) : nullptr;
        if (!texture)
            continue;
        QoMaterial* m = QoMtlCreate(-1, 0);
        if (!m)
            continue;
        // A double-sided, blended strip.
        QoMtlSetCullMode(m, 0);
        QoMtlSetBlendMode(m, 1);
        m->alpha = 1.0f;
        m->textureHandle = QoTexTableAdd(texture, nullptr, 0);
        g_grappleMaterials[i] = QoMtlUpdate(m);
    }
}

QoMaterial* GizmoGrapple_RopeMaterial(int32_t row) {
    return row >= 0 && row < kGrappleRopeStyles ? g_grappleMaterials[row] : nullptr;
}

// Finds up to two characters in use and active whose grapple context points at g, leaving out
// skip. The scan ends at the second one, so the result is 0, 1 or 2. Without a link, two users
// come back ordered by rising grappleRopePos, which PostUpdate relies on; with a link they stay in
// array order.
int32_t GizmoGrapple_CountUsers(GameObject* out[2], const GizmoGrapple* g, const GameObject* skip,
                                const void* link) {
    if (out)
        out[0] = out[1] = nullptr;
    if (!g)
        return 0;
    GameObject* found[2] = {};
    int32_t n = 0;
    for (int32_t i = 0; GameObjects && i < NumGameObjects && n < 2; ++i) {
        GameObject* c = &GameObjects[i];
        if (c == skip || (c->charFlags & (kCharFlagInUse | kCharFlagActive)) !=
                             (kCharFlagInUse | kCharFlagActive))
            continue;
        // Route jumpers along a link are not told apart here: no
        // character record keeps its route link.
        if (Grapple_inState(c) && c->ctx.ctxObject == g)
            found[n++] = c;
    }
    if (!link && n == 2 && found[1]->ctx.grappleRopePos < found[0]->ctx.grappleRopePos) {
        GameObject* t = found[0];
        found[0] = found[1];
        found[1] = t;
    }
    if (out) {
        out[0] = found[0];
        out[1] = found[1];
    }
    return n;
}

// Returns 2 with both hand positions, or 1 with a single body point written to both triples, so
// either half of out can be read after a nonzero result. It takes both hand locators; having just
// one leads to the body point. A null character or buffer gives 0 and writes nothing.
int32_t GizmoGrapple_GetHandPoints(float out[6], const GizmoGrapple* g, const GameObject* c) {
    if (!out || !c)
        return 0;
    const CharTypeData* d = CharType_Data(c->type);
    const int32_t a = d ? d->handLocators[0] : 255;
    const int32_t b = d ? d->handLocators[1] : 255;
    const auto has = [c](int32_t loc) {
        // The range test has to come before the locator is used as an index into c->locators.
        return loc >= 0 && loc < kGameObjectLocators && c->model &&
               CharModel_HasLocator(c->model, loc);
    };
    if (has(a) && has(b)) {
        for (int32_t k = 0; k < 3; ++k) {
            // Row 3 of a locator matrix holds its translation.
            out[k] = c->locators[a].m[3][k];
            out[3 + k] = c->locators[b].m[3][k];
        }
        return 2;
    }
    const QoVec& p = g && g->IsShort() ? c->centre : c->topPoint;
    out[0] = out[3] = p.x;
    out[1] = out[4] = p.y;
    out[2] = out[5] = p.z;
    return 1;
}

// How far down a character may hang. With the hang point at 4.9, the marker at 0.005 and a body
// height of 1.8, the ground allows 2.995. A rope of length 3 and a top 0.8 above the centre allow
// 2.5, and the smaller value wins. With neither limit the result is 1e9.
float GizmoGrapple_MaxRopeLength(const GizmoGrapple* g, const GameObject* c) {
    if (!g || !c)
        return 0.0f;
    const float h = c->boxMax.y - c->boxMin.y;
    float limit = 1e9f;
    if (g->HasGround())
        limit = std::fmax(0.0f, g->hangPoint.y - (g->groundMarker.y + h + 0.1f));
    if (g->IsRope())
        limit = std::fmin(limit, g->ropeLength - ((c->topPoint.y - c->centre.y) * 0.5f + 0.1f));
    return limit;
}

GizmoGrapple* GizmoGrapple_FindForCharacter(const QoVec* point, GameObject* c, float rangeSq,
                                            float* distanceSq, int32_t mode, int32_t preferAhead,
                                            uint32_t kindMask) {
    // Without a manager this returns null, writes no distance and leaves a pending reach request
    // waiting for a later search.
    GizmoGrappleManager* m = GizmoGrapple_GetManager(WorldInfo_Current);
    return m ? m->FindForCharacter(point, c, rangeSq, distanceSq, mode, preferAhead, kindMask)
             : nullptr;
}

GizmoGrapple* GizmoGrapple_FindOnScreen(const QoVec* screenPoint, GameObject* c, float* distanceSq,
                                        uint32_t kindMask) {
    GizmoGrappleManager* m = GizmoGrapple_GetManager(WorldInfo_Current);
    if (!m) {
        // Reports the same distance as a search that finds nothing, so callers see one result for
        // both cases.
        if (distanceSq)
            *distanceSq = 1e9f;
        return nullptr;
    }
    return m->FindOnScreen(screenPoint, c, distanceSq, kindMask);
}

// Compares against the point halfway between hook and hang point. There is no test for active,
// visible or held, so switched-off grapples can be returned too.
GizmoGrapple* GizmoGrapple_FindNearestMidpoint(WorldInfo* world, const QoVec* point) {
    GizmoGrappleManager* m = GizmoGrapple_GetManager(world);
    if (!m || !point)
        return nullptr;
    GizmoGrapple* best = nullptr;
    float bestSq = 1e30f;
    for (GizmoBase* b = m->gizmos.Head(); b; b = b->Next()) {
        GizmoGrapple* g = Grapple_of(b);
        const QoVec mid = {(g->hangPoint.x + g->hookPoint.x) * 0.5f,
                           (g->hangPoint.y + g->hookPoint.y) * 0.5f,
                           (g->hangPoint.z + g->hookPoint.z) * 0.5f};
        const float d = Grapple_distSq(mid, *point);
        if (d < bestSq) {
            bestSq = d;
            best = g;
        }
    }
    return best;
}

// Makes the next FindForCharacter search, whoever calls it, use the reach test that mode 2 also
// turns on. It has to be set right before the search it is meant for.
void GizmoGrapple_RequestReach(int32_t on) { g_grappleReachRequest = on; }

// Clears the state kept outside the managers. The material pointers are only dropped here, not
// released.
void GizmoGrappleResetForTests() {
    for (QoMaterial*& m : g_grappleMaterials)
        m = nullptr;
    g_grappleReachRequest = 0;
    GrappleRope_Draws = 0;
    GrappleHangingRope_Draws = 0;
}
