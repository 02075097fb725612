/*
 * Projects textures onto level polygons as lasting decals, timed projections, and splats and block
 * shadows drawn at once. Each path makes a frame of texture axes, collects the level's triangles
 * in a box about it and maps their corners to texture coordinates through the frame. Decals store
 * their triangles in a fixed set of slots that Render redraws; projections store polygons in a
 * list that Decals_Update fades and Render draws last. The manager's frame counter and clock drive
 * slot reuse and expiry, and the level entry event fills the texture table that drawing reads.
 */
#include "dovidaz/Effects/Decals.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/EffectVec.h"
#include "dovidaz/Effects/VfxBeam.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "physics/collision/pholmclip.h"
#include "physics/dynamics/pholmworld.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kDecalsFormat = 0x25;
// Least dot product of two unit normals for a polygon to count as facing: 0.38 admits a tilt of up
// to about 67 degrees.
constexpr float kDecalsFacing = 0.38f;
// Squared, so it compares with a dot product without a root: centres less than 2 units apart are
// near.
constexpr float kDecalsNearDistanceSq = 4.0f;
// Alpha 0x7F is half range; Decals_vertexColour doubles it to 254 at drawing.
constexpr uint32_t kDecalsFreshColour = 0x7F7F7F7Fu;

// Not owned: set on entering a level and cleared by the destructor of the manager it points to.
constinit DecalManager* Decals_current = nullptr;

// The textures' specials in slot order (found ones take the next slot).
constexpr const char* kDecalsSpecials[] = {
    "quennaGlow",      "scorchTex",   "crater",       "subScorchTex",
    "craterNoNormMap", "craterNoLSV", "craterNotLit", "lightBlob",
};

QoVec Decals_of(const PholmVec& v) { return {v.x, v.y, v.z}; }
QoVec Decals_of(const QoVec4& v) { return {v.x, v.y, v.z}; }

// A projection frame: the texture axes across (ax, az) and along (n) the
// projection, about the origin, with the box's half sizes.
struct DecalsFrame {
    QoVec ax, n, az, origin;
    QoVec4 size;

    // Twice the half size maps to 0 to 1, with v reversed: for half sizes of 2, a point 1 along ax
    // and 1 along az from the origin gets u = 0.75 and v = 0.25. size.y takes no part.
    void Uv(const QoVec& p, float* u, float* v) const {
        const QoVec d = EffectVec_Sub(p, origin);
        *u = EffectVec_Dot(d, ax) * (0.5f / size.x) + 0.5f;
        *v = EffectVec_Dot(d, az) * (-0.5f / size.z) + 0.5f;
    }
};

// The frame of a horizontal projection turned by the 16-bit angle.
DecalsFrame Decals_groundFrame(const QoVec& origin, uint16_t angle, QoVec4 size) {
    // A full turn is 65536. Angle 0 gives ax = +x and az = +z; 0x4000, a quarter turn, gives ax =
    // -z and az = +x.
    const float s = QoSinAng(angle), c = QoCosAng(angle);
    return {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, origin, size};
}

// The frame about a surface normal: an auxiliary axis (x when the normal is
// mostly along z, else z) gives the texture axes, turned by the angle.
DecalsFrame Decals_surfaceFrame(const QoVec& origin, const QoVec& normal, uint16_t angle,
                                QoVec4 size) {
    const QoVec n = EffectVec_Unit(normal);
    // The auxiliary axis must not run parallel to the normal, or the cross product would vanish
    // and leave no direction to normalise.
    const QoVec aux = std::fabs(n.z) > 0.8f ? QoVec{1.0f, 0.0f, 0.0f} : QoVec{0.0f, 0.0f, 1.0f};
    const QoVec ax0 = EffectVec_Unit(EffectVec_Cross(n, aux));
    // Already of unit length, as ax0 and n are perpendicular unit vectors. A floor normal (0, 1,
    // 0) gives ax0 = +x and az0 = +z, the axes of Decals_groundFrame at angle 0.
    const QoVec az0 = EffectVec_Cross(ax0, n);
    const float s = QoSinAng(angle), c = QoCosAng(angle);
    // The angle turns these axes the opposite way to Decals_groundFrame: on a floor, 0x4000 gives
    // ax = +z here and -z there.
    const QoVec ax = EffectVec_Add(EffectVec_Scale(ax0, c), EffectVec_Scale(az0, s));
    const QoVec az = EffectVec_Sub(EffectVec_Scale(az0, c), EffectVec_Scale(ax0, s));
    return {ax, n, az, origin, size};
}

// The query box of a frame: the texture axes at the half width times the
// extent factor, and the reach along -n from the centre.
QoMtx Decals_box(const DecalsFrame& f, const QoVec& centre, float halfX, float halfZ, float reach,
                 float extent) {
    QoMtx m = {};
    // The rows run ax, az, projection, unlike the frame's own order of ax, n, az.
    const QoVec rows[3] = {EffectVec_Scale(f.ax, halfX * extent),
                           EffectVec_Scale(f.az, halfZ * extent), EffectVec_Scale(f.n, -reach)};
    for (int32_t r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    m.m[3][0] = centre.x;
    m.m[3][1] = centre.y;
    m.m[3][2] = centre.z;
    m.m[3][3] = 1.0f;
    return m;
}

// Reaches the filter through the buffer's untyped filterData pointer.
struct DecalsFacing {
    QoVec direction;
};

// Drops the polygons that do not face the projection.
uint8_t Decals_facingFilter(const Geom*, const PholmVec& c0, const PholmVec& c1, const PholmVec& c2,
                            void* data) {
    // Worked out from the corner order, because ComputeNormals fills the buffer's normals only
    // after the query has finished.
    const QoVec n = EffectVec_Unit(EffectVec_Cross(EffectVec_Sub(Decals_of(c1), Decals_of(c0)),
                                                   EffectVec_Sub(Decals_of(c2), Decals_of(c0))));
    return EffectVec_Dot(n, static_cast<const DecalsFacing*>(data)->direction) < kDecalsFacing ? 1
                                                                                               : 0;
}

// The level polygons in the box, those facing the direction only when asked.
bool Decals_collect(PholmWorld* world, const QoMtx& box, const QoVec* facing, uint16_t mask,
                    PholmClipBuffer* buffer) {
    buffer->Reset();
    DecalsFacing filterData = {facing ? *facing : QoVec{0.0f, 1.0f, 0.0f}};
    if (facing) {
        buffer->filter = Decals_facingFilter;
        buffer->filterData = &filterData;
    }
    // The query gets the complement of the mask: 0xFFFF becomes 0, and 1 becomes 0xFFFE. Without a
    // world nothing is collected.
    const bool any = world && world->ClipTrianglesInBox(box, buffer, uint16_t(~mask & 0xFFFF));
    // filterData points at a local of this function, so both pointers are cleared before the
    // buffer goes back to the caller.
    buffer->filter = nullptr;
    buffer->filterData = nullptr;
    // Decals_build and the drawing loops read these normals, so they must exist before the buffer
    // is handed back.
    if (any)
        buffer->ComputeNormals();
    return any && buffer->polygonCount > 0;
}

// The device colour of a half-range ARGB word: the alpha doubled (at most
// 255), the colour as it is.
uint32_t Decals_vertexColour(uint32_t halfRange) {
    // 0x40 gives 128 and 0x7F gives 254; from 0x80 on the result stays at 255.
    const uint32_t a = std::min<uint32_t>(255u, (halfRange >> 24) * 2u);
    return (a << 24) | (halfRange & 0x00FFFFFFu);
}

void Decals_vertex(const QoVec& p, float u, float v, uint32_t colour) {
    QoPrimVtxColourRaw(0, colour);
    QoPrimVtxUV(0, u, v);
    QoPrimVtxPos(0, p.x, p.y, p.z);
}

// Fans the upward polygons of the buffer into one batch now, each corner
// raised by lift, with the colour of its corner.
template <class ColourOf>
int32_t Decals_drawNow(const PholmClipBuffer& buffer, const DecalsFrame& frame, QoMaterial* mtl,
                       float lift, ColourOf colourOf) {
    // The batch is opened with its vertex count, so triangles are counted first, with the same
    // slope test as the drawing loop below. A polygon of 5 corners fans into 3 triangles, or 9
    // vertices.
    int32_t triangles = 0;
    for (int32_t i = 0; i < buffer.polygonCount; ++i)
        if (buffer.normals[i].y >= kDecalsFacing)
            triangles += std::max(0, buffer.cornerCounts[i] - 2);
    if (!triangles || !QoPrim3dBegin(kQoPrimTypeTriList, kDecalsFormat, mtl, nullptr,
                                     uint32_t(triangles * 3), 0, 0, nullptr))
        return 0;
    // The corners of successive polygons lie end to end in vertices, so first moves on in the loop
    // header, which a continue for a steep polygon also runs.
    for (int32_t i = 0, first = 0; i < buffer.polygonCount; first += buffer.cornerCounts[i++]) {
        if (buffer.normals[i].y < kDecalsFacing)
            continue;
        for (int32_t k = 1; k + 1 < buffer.cornerCounts[i]; ++k) {
            for (int32_t c : {first, first + k, first + k + 1}) {
                QoVec p = Decals_of(buffer.vertices[c]);
                float u, v;
                frame.Uv(p, &u, &v);
                // Mapping and colour are taken at the surface point, before the lift, so the block
                // shadow's depth does not include it.
                const uint32_t colour = colourOf(p);
                p.y += lift;
                Decals_vertex(p, u, v, colour);
            }
        }
    }
    QoPrim3dEnd(0);
    return triangles;
}

}  // namespace

// ---------------------------------------------------------------------------
// The manager

DecalManager::DecalManager(ThingManager* owningManager) : BaseThing(1, 1), manager(owningManager) {
    // The list needs the way back to the manager for its clock and its textures.
    projected.manager = this;
    if (manager)
        manager->decalManager = this;
    if (g_gameFramework)
        g_gameFramework->AddEventListener(this);
}

// Undoes the constructor's links. The shared pointers are cleared only where they still name this
// manager, so a newer one that has taken its place stays registered.
DecalManager::~DecalManager() {
    FreeSlots();
    projected.FreeAll();
    if (manager && manager->decalManager == this)
        manager->decalManager = nullptr;
    if (Decals_current == this)
        Decals_current = nullptr;
    if (g_gameFramework)
        g_gameFramework->RemoveEventListener(this);
}

// A world set on the manager itself wins over the level's. The result may be null, which
// Decals_collect treats as nothing collected.
PholmWorld* DecalManager::CollisionWorld() const {
    if (world)
        return world;
    return manager && manager->pholmManager ? manager->pholmManager->world : nullptr;
}

void DecalManager::LoadTextures(QoScene* scene) {
    // The whole table gets the default material first, so names not found, or a null scene, leave
    // that material in their slots.
    QoMaterial* fallback = QoPrimGetDefaultMtl(&QoPrimDefaultMtl3D);
    for (QoMaterial*& t : textures)
        t = fallback;
    if (!scene)
        return;
    int32_t next = 0;
    for (const char* name : kDecalsSpecials) {
        QoHSpecial handle{};
        if (QoSpecialFind(scene, &handle, name))
            if (QoMaterial* m = QoSpecialGetMtl(&handle, 0))
                textures[next++] = m;
    }
    // The block shadow has a slot of its own, which DrawBlockShadow reads directly, so missing
    // names above cannot shift it.
    QoHSpecial shadow{};
    if (QoSpecialFind(scene, &shadow, "blockShadow"))
        if (QoMaterial* m = QoSpecialGetMtl(&shadow, 0))
            textures[kDecalBlockShadowTexture] = m;
}

int DecalManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    // A second level streamed beside this one sends its own events.
    const uintptr_t level = data ? data->payload : 0;
    // An event with no payload, or a manager without a level, counts as this one's own.
    if (level && manager && level != reinterpret_cast<uintptr_t>(manager))
        return 1;
    // Entry zeroes the count without walking the slots, relying on the exit event to have emptied
    // them.
    if (eventId == kFrameworkEventEnterLevel) {
        LoadTextures(Decals_VfxScene());
        levelEntry = 1;
        activeCount = 0;
        frameCounter = 0;
        Decals_current = this;
    } else if (eventId == kFrameworkEventExitLevel) {
        FreeSlots();
    }
    return 1;
}

void DecalManager::Update(int32_t, ThingUpdateData* data) {
    // A pause stops the frame counter, the clock and the lifetimes together, so decals and
    // projections do not age during it.
    if (data && data->pause)
        return;
    ++frameCounter;
    const QoCamera* camera = QoCameraCurrent;
    // 10430.378 is 65536 / 2 pi, turning radians into 16-bit angle units: 0.7854 radians is about
    // 8192.
    const uint16_t fov = uint16_t(QoFtoI(camera->fov * 10430.378f));
    const float c = QoCosAng(fov);
    const float aspect = camera->aspect > 0.0f ? camera->aspect : 1.0f;
    // The visible sideways reach per unit of depth, used by PickSlot's on-screen test. A tangent
    // of 1 with aspect 1 gives 0.5; a cosine of 0 falls back to 1 to avoid the division.
    halfWidth = c != 0.0f ? 0.5f * (QoSinAng(fov) / c) / aspect : 1.0f;
    const float dt = data ? data->frameTime : 0.0f;
    runningTime += dt;
    // A lifetime of exactly -1 means permanent. An expired decal stops at 0 and keeps its slot and
    // its place in activeCount; Render passes over it because its alpha is 0.
    for (Decal* d : slots)
        if (d && (d->flags & kDecalActive) && d->lifetime != -1.0f)
            d->remaining = std::max(0.0f, d->remaining - dt);
}

// Fades in proportion to the time left: strength 0.8 with 1 of 4 seconds remaining gives 0.2. The
// product test also catches a lifetime of 0 before the division.
float DecalManager::DecalAlpha(const Decal& d) {
    if (d.lifetime == -1.0f)
        return d.strength;
    return d.remaining * d.lifetime == 0.0f ? 0.0f : d.strength * d.remaining / d.lifetime;
}

// Keeps activeCount in step with the flag: the count moves only on a real change, so repeated
// calls do no harm. Switching off also drops the group key, even for a decal already inactive.
void DecalManager::SetActive(Decal* decal, bool on) {
    if (!decal)
        return;
    const bool was = (decal->flags & kDecalActive) != 0;
    if (on && !was) {
        decal->flags |= kDecalActive;
        ++activeCount;
    } else if (!on) {
        if (was)
            --activeCount;
        decal->flags &= ~(kDecalActive | kDecalGroupMask);
    }
}

// The key is compared in place, as the masked flag bits. Key 0 would match active decals without a
// group, so PickSlot calls this only for a nonzero key.
void DecalManager::ClearGroup(uint16_t key) {
    for (Decal* d : slots)
        if (d && (d->flags & kDecalActive) && (d->flags & kDecalGroupMask) == key)
            SetActive(d, false);
}

// Compares centres alone, whatever the decals' sizes. Ground decals store the raised origin, so
// AddGroundDecal passes a raised point as well.
bool DecalManager::IsNearDecal(const QoVec* point) const {
    if (!point)
        return false;
    for (const Decal* d : slots) {
        if (!d || !(d->flags & kDecalActive))
            continue;
        const QoVec gap = EffectVec_Sub(Decals_of(d->position), *point);
        if (EffectVec_Dot(gap, gap) < kDecalsNearDistanceSq)
            return true;
    }
    return false;
}

// Leaves the slots null, so PickSlot allocates afresh when they are next needed.
void DecalManager::FreeSlots() {
    for (Decal*& d : slots) {
        if (d && (d->flags & kDecalActive))
            --activeCount;
        delete d;
        d = nullptr;
    }
    activeCount = 0;
}

// Finds a slot and returns it inactive with default settings; the caller must activate it and fill
// it in. While fewer than kDecalSlots are active, an empty slot is filled first, then an inactive
// one reused; once full, the active decal with the highest score gives way.
Decal* DecalManager::PickSlot(bool replaceOldest) {
    Decal* chosen = nullptr;
    if (activeCount < kDecalSlots) {
        for (Decal*& d : slots) {
            if (!d) {
                d = new Decal;
                if (!d)
                    return nullptr;
                d->owner = this;
                chosen = d;
                break;
            }
        }
        if (!chosen)
            for (Decal* d : slots)
                if (d && !(d->flags & kDecalActive)) {
                    chosen = d;
                    break;
                }
        if (!chosen)
            return nullptr;
    } else {
        // The camera matrix holds right in row 0, forward in row 2 and position in row 3.
        const QoMtx& cam = QoCameraCurrent->mtx;
        const QoVec camPos = {cam.m[3][0], cam.m[3][1], cam.m[3][2]};
        const QoVec forward = {cam.m[2][0], cam.m[2][1], cam.m[2][2]};
        const QoVec right = {cam.m[0][0], cam.m[0][1], cam.m[0][2]};
        // Distances are measured from 4 units in front of the camera, so decals around that point
        // are the last to go.
        const QoVec ahead = EffectVec_Add(camPos, EffectVec_Scale(forward, 4.0f));
        // Below the lowest possible score, so that even a score of 0 can be chosen.
        float best = -1.0f;
        for (Decal* d : slots) {
            // Decals made in this frame are never replaced; when they fill all the slots, the
            // request fails with null.
            if (!d || d->frameMade == frameCounter)
                continue;
            float score;
            if (replaceOldest) {
                score = float(frameCounter - d->frameMade);
            } else {
                const QoVec at = Decals_of(d->position);
                const QoVec rel = EffectVec_Sub(at, camPos);
                const float along = EffectVec_Dot(rel, forward);
                // The depth limits are joined by a sideways one: the offset less the half size
                // must fall within depth times halfWidth, so a decal partly in view counts as
                // seen.
                const bool onScreen =
                    along > -1.0f && along < 500.0f &&
                    std::fabs(EffectVec_Dot(rel, right)) - d->halfSize < along * halfWidth;
                const float s = std::clamp(1.5f * d->halfSize, 0.5f, 4.0f);
                const QoVec gap = EffectVec_Sub(at, ahead);
                // Far, small and unseen decals score highest. At a distance of 3, half size 1
                // gives s = 1.5 and 9 x 3.5 = 31.5 on screen, but 9 x 10002.5 off it; half size 2
                // gives s = 3 and 18.
                score = EffectVec_Dot(gap, gap) * ((4.0f - s) + (onScreen ? 1.0f : 10000.0f));
            }
            if (score > best) {
                best = score;
                chosen = d;
            }
        }
        if (!chosen)
            return nullptr;
    }
    // Replacing one member of a group removes the whole group, so no part of it is left behind.
    // The key is copied first because SetActive clears it in the flags.
    if (const uint16_t key = uint16_t(chosen->flags & kDecalGroupMask))
        ClearGroup(key);
    else
        SetActive(chosen, false);
    chosen->strength = 1.0f;
    chosen->lifetime = -1.0f;
    chosen->remaining = -1.0f;
    // Shields the decal from replacement for the rest of the frame and sets its depth bias in
    // Decals_build.
    chosen->frameMade = frameCounter;
    chosen->triangleCount = 0;
    chosen->ringIndex = 0;
    return chosen;
}

namespace {

// The decal's triangles from the collected polygons: fanned, lifted off the
// surface by the depth bias of the frame it was made in, mapped by the frame.
void Decals_build(Decal* d, const PholmClipBuffer& buffer, const DecalsFrame& frame) {
    // Ranges from 0.01 to 0.041 by frame: frame 40 gives 8 x 0.001 + 0.01 = 0.018. Overlapping
    // decals made in nearby frames thus lie at different heights instead of flickering through
    // each other.
    const float bias = float(d->frameMade & 31) * 0.001f + 0.01f;
    d->triangleCount = 0;
    d->ringIndex = 0;
    for (int32_t i = 0, first = 0; i < buffer.polygonCount; first += buffer.cornerCounts[i++]) {
        const int32_t corners = buffer.cornerCounts[i];
        // Corners stand in for triangles, of which there are two fewer, so this stops slightly
        // early. The remaining polygons are dropped, not just the one that did not fit.
        if (d->triangleCount + corners > kDecalMaxTriangles)
            break;
        const QoVec n = Decals_of(buffer.normals[i]);
        if (EffectVec_Dot(n, frame.n) < kDecalsFacing)
            continue;
        for (int32_t k = 1; k + 1 < corners; ++k) {
            const int32_t t = d->triangleCount++;
            const int32_t at[3] = {first, first + k, first + k + 1};
            for (int32_t c = 0; c < 3; ++c) {
                // The lift follows the polygon's own normal, not the projection's, so sloping
                // faces are cleared as well.
                const QoVec p =
                    EffectVec_Add(Decals_of(buffer.vertices[at[c]]), EffectVec_Scale(n, bias));
                d->triangles[t][c] = {p.x, p.y, p.z, 1.0f};
                frame.Uv(p, &d->uvs[t][c][0], &d->uvs[t][c][1]);
            }
            // One colour serves a whole triangle; Render refreshes these one at a time.
            d->colours[t] = kDecalsFreshColour;
        }
    }
}

int32_t Decals_texture(int32_t texture, float size) {
    // An index outside the table picks by size: texture -1 becomes 10 at size 1 and 11 at size
    // 1.5.
    if (texture >= 0 && texture < kDecalTextures)
        return texture;
    return size < 1.5f ? 10 : 11;
}

}  // namespace

namespace {

// What a decal is laid with: its settings and its frame of projection.
struct DecalsLay {
    uint16_t angle;
    float size;
    int32_t texture;
    float strength, lifetime;
    DecalsFrame frame;
};

// A picked slot laid with the settings: its triangles collected and mapped;
// false (the slot inactive) when the box collects none.
bool Decals_lay(DecalManager* m, Decal* d, const DecalsLay& lay) {
    // Written before the query, so a failed lay leaves the new centre and half size in the
    // inactive slot.
    d->halfSize = lay.size;
    d->position = {lay.frame.origin.x, lay.frame.origin.y, lay.frame.origin.z, 1.0f};
    d->flags &= ~kDecalGroupMask;
    m->SetActive(d, true);
    // The box takes three quarters of the frame's width, so u and v run from 0.125 to 0.875 inside
    // it. The reach is 0.5 longer than the size, to pass through the surface the origin was raised
    // from.
    const QoMtx box =
        Decals_box(lay.frame, lay.frame.origin, lay.size, lay.size, lay.size + 0.5f, 0.75f);
    auto buffer = std::make_unique<PholmClipBuffer>();
    if (!Decals_collect(m->CollisionWorld(), box, &lay.frame.n, 0xFFFF, buffer.get())) {
        m->SetActive(d, false);
        return false;
    }
    // 0.0054931640625 is 360 / 65536, so 0x4000 is stored as 90 degrees.
    d->rotation = float(lay.angle) * 0.0054931640625f;
    d->size = lay.frame.size;
    d->texture = Decals_texture(lay.texture, lay.size);
    // Reads frameMade, which PickSlot must have set beforehand.
    Decals_build(d, *buffer, lay.frame);
    d->strength = lay.strength;
    d->lifetime = lay.lifetime;
    // For a lifetime of -1 this is -1 too, and Update leaves it alone.
    d->remaining = lay.lifetime;
    return true;
}

}  // namespace

// Projects straight down from size above the point. With size 2 the origin is 2 up and the reach
// 2.5, so ground down to 0.5 below the point is covered.
bool DecalManager::AddGroundDecal(const QoVec* position, uint16_t angle, float size,
                                  int32_t texture, bool replaceOldest, float strength,
                                  float lifetime) {
    if (!position)
        return false;
    size = std::min(size, kDecalMaxSize);
    const QoVec raised = {position->x, position->y + size, position->z};
    // A decal already near counts as success, though nothing new is laid; replaceOldest skips this
    // check.
    if (!replaceOldest && IsNearDecal(&raised))
        return true;
    Decal* d = PickSlot(replaceOldest);
    if (!d)
        return false;
    const QoVec4 sizes = {size, size + 0.5f, size, 0.0f};
    return Decals_lay(
        this, d,
        {angle, size, texture, strength, lifetime, Decals_groundFrame(raised, angle, sizes)});
}

// Projects along the reversed normal, with no check for decals nearby, so repeated calls stack up.
bool DecalManager::AddSurfaceDecal(const QoVec* position, const QoVec* normal, uint16_t angle,
                                   float size, int32_t texture, bool replaceOldest, float strength,
                                   float lifetime) {
    if (!position || !normal)
        return false;
    size = std::min(size, kDecalMaxSize);
    Decal* d = PickSlot(replaceOldest);
    if (!d)
        return false;
    const QoVec n = EffectVec_Unit(*normal);
    // With size 1 the origin stands 1.05 off the surface and the reach is 1.5, so the box ends
    // 0.45 behind it.
    const QoVec at = EffectVec_Add(*position, EffectVec_Scale(n, size + 0.05f));
    const QoVec4 sizes = {size, size, size, 0.0f};
    return Decals_lay(
        this, d,
        {angle, size, texture, strength, lifetime, Decals_surfaceFrame(at, n, angle, sizes)});
}

void DecalManager::Render(int32_t, FrameworkEventData*) {
    drawnDecals = drawnTriangles = drawnBatches = listedTriangles = 0;
    for (const QoRenderMesh*& m : drawnMeshes)
        m = nullptr;
    // One entry per slot is enough, as a decal opens at most one batch.
    QoMaterial* batchMaterials[kDecalSlots] = {};
    // drawnBatches was raised when the batch opened, so its mesh belongs at the index one lower.
    auto endBatch = [&]() {
        const QoRenderMesh* mesh = QoPrim3dEnd(0);
        if (drawnBatches > 0)
            drawnMeshes[drawnBatches - 1] = mesh;
    };
    const int32_t depth = QoRndrPushLightingState();
    const QoVec camera = VfxBeam_CameraPosition();
    int32_t batchTexture = -1;
    for (Decal* d : slots) {
        if (!d || !(d->flags & kDecalActive) || d->triangleCount == 0)
            continue;
        const float alpha = DecalAlpha(*d);
        if (alpha == 0.0f)
            continue;
        const QoVec gap = EffectVec_Sub(Decals_of(d->position), camera);
        // Distance fade runs from 25 to 75 units: at 50 it is (50 - 25) x 0.02 = 0.5, and from 75
        // on the decal's new alpha is 0.
        const float fade =
            std::clamp((std::sqrt(EffectVec_Dot(gap, gap)) - 25.0f) * 0.02f, 0.0f, 1.0f);
        // Half range again: alpha 1 at a fade of 0.5 gives 63, drawn as 126.
        const uint32_t a = uint32_t(std::clamp(alpha * (1.0f - fade) * 127.0f, 0.0f, 255.0f));
        // Each frame recolours a single triangle and moves to the next, so a change of alpha needs
        // triangleCount frames to cover the decal; 20 triangles take 20 frames.
        d->colours[d->ringIndex] = (a << 24) | 0x7F7F7Fu;
        d->ringIndex = uint16_t((d->ringIndex + 1) % d->triangleCount);
        // Neighbouring slots with the same texture share a batch; a change of texture closes it
        // and opens another.
        if (d->texture != batchTexture) {
            if (batchTexture >= 0)
                endBatch();
            // Reset before opening, so that after a failed begin nothing is ended and the next
            // decal tries again.
            batchTexture = -1;
            if (!QoPrim3dBegin(kQoPrimTypeTriList, kDecalsFormat, textures[d->texture], nullptr, 0,
                               0, 0, nullptr))
                continue;
            batchTexture = d->texture;
            batchMaterials[drawnBatches++] = textures[d->texture];
        }
        for (int32_t t = 0; t < d->triangleCount; ++t) {
            const uint32_t colour = Decals_vertexColour(d->colours[t]);
            for (int32_t c = 0; c < 3; ++c)
                Decals_vertex(Decals_of(d->triangles[t][c]), d->uvs[t][c][0], d->uvs[t][c][1],
                              colour);
        }
        ++drawnDecals;
        drawnTriangles += d->triangleCount;
    }
    if (batchTexture >= 0)
        endBatch();
    // Counted after the last batch has ended, when its mesh has been recorded.
    for (int32_t i = 0; i < drawnBatches; ++i)
        listedTriangles += Decals_TrianglesInList(batchMaterials[i], drawnMeshes[i]);
    // The timed projections draw with the decals.
    projected.Draw();
    // Restored only when the push reported a depth above 0, to keep the stack balanced.
    if (depth > 0)
        QoRndrRestoreLightingState();
}

// ---------------------------------------------------------------------------
// Projections

bool DecalManager::AddProjectedTexture(const QoVec* position, const QoVec* direction,
                                       float duration, float size, int32_t texture) {
    if (!position || !direction || texture < 0 || texture >= kDecalTextures)
        return false;
    // Takes just the horizontal part of the direction; the projection itself goes straight down. A
    // direction of (0, 0, -1) gives an arc tangent of 0 and a heading of 32768, half a turn.
    const uint16_t heading =
        uint16_t(QoFtoI(32768.0f - std::atan2(-direction->x, -direction->z) * 10430.378f));
    const QoVec4 sizes = {size, size + 2.0f, size, 0.0f};
    DecalsFrame frame = Decals_groundFrame(*position, heading, sizes);
    // Mirrors the texture across at negative x positions.
    if (position->x < 0.0f)
        frame.ax = EffectVec_Scale(frame.ax, -1.0f);
    const QoMtx box = Decals_box(frame, *position, size, size, size + 2.0f, 1.0f);
    auto buffer = std::make_unique<PholmClipBuffer>();
    // No facing filter here: steep polygons are stored as well, and ProjectedTextureList::Draw
    // leaves them out by their normals.
    if (!Decals_collect(CollisionWorld(), box, nullptr, 0xFFFF, buffer.get()))
        return false;
    ProjectedTexture* p = new ProjectedTexture;
    if (!p)
        return false;
    // Measured on the manager's clock, which stands still during a pause.
    p->expiry = runningTime + duration;
    p->targetAlpha = p->currentAlpha = 1.0f;
    p->texture = texture;
    p->position = *position;
    // The texture axes are stored already scaled, so Draw needs just a dot product plus 0.5: for
    // size 2 the scale is 0.25, and a point 1 across gets u = 0.75.
    const QoVec rows[4] = {EffectVec_Scale(frame.ax, 0.5f / size), frame.n,
                           EffectVec_Scale(frame.az, -0.5f / size), *position};
    for (int32_t r = 0; r < 4; ++r) {
        p->projection.m[r][0] = rows[r].x;
        p->projection.m[r][1] = rows[r].y;
        p->projection.m[r][2] = rows[r].z;
        p->projection.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    int32_t corners = 0;
    for (int32_t i = 0, first = 0;
         i < buffer->polygonCount && p->polygonCount < kProjectedMaxPolygons;
         first += buffer->cornerCounts[i++]) {
        const int32_t n = buffer->cornerCounts[i];
        // Polygons are stored whole or not at all; the first that would overrun the corner array
        // ends the copy.
        if (corners + n > kProjectedMaxCorners)
            break;
        for (int32_t k = 0; k < n; ++k)
            p->corners[corners + k] = Decals_of(buffer->vertices[first + k]);
        p->cornerCounts[p->polygonCount] = n;
        p->normals[p->polygonCount++] = Decals_of(buffer->normals[i]);
        corners += n;
    }
    // The list owns the projection from here on: Update deletes it once faded, FreeAll deletes
    // what is left.
    projected.list.InsertBefore(p, nullptr);
    return true;
}

void ProjectedTextureList::Update() {
    const float now = manager ? manager->runningTime : 0.0f;
    for (ProjectedTexture* p = list.Head(); p;) {
        // Taken before p may be deleted.
        ProjectedTexture* next = p->Next();
        if (now >= p->expiry)
            p->targetAlpha = 0.0f;
        // Tested before the step, so the last faint state is drawn before removal. From 1.0 the
        // fade falls by 0.1 a call, reaching about 0 on the tenth call after expiry and going on
        // the eleventh; the margin of 0.05 absorbs rounding.
        if (p->currentAlpha <= 0.05f) {
            list.Remove(p);
            delete p;
        } else if (p->currentAlpha < p->targetAlpha) {
            p->currentAlpha = std::min(p->targetAlpha, p->currentAlpha + 0.1f);
        } else {
            p->currentAlpha = std::max(p->targetAlpha, p->currentAlpha - 0.1f);
        }
        p = next;
    }
}

void ProjectedTextureList::Draw() {
    if (!manager)
        return;
    for (ProjectedTexture* p = list.Head(); p; p = p->Next()) {
        QoMaterial* mtl = manager->textures[p->texture];
        if (!mtl)
            continue;
        // Full range here, then doubled by Decals_vertexColour, so the picture stays almost solid
        // until currentAlpha drops below half: 0.5 gives 254, 0.25 gives 126.
        const uint32_t a = uint32_t(std::clamp(p->currentAlpha * 255.0f, 0.0f, 255.0f));
        const uint32_t colour = Decals_vertexColour((a << 24) | 0x7F7F7Fu);
        int32_t triangles = 0;
        for (int32_t i = 0; i < p->polygonCount; ++i)
            if (p->normals[i].y >= kDecalsFacing)
                triangles += std::max(0, p->cornerCounts[i] - 2);
        if (!triangles || !QoPrim3dBegin(kQoPrimTypeTriList, kDecalsFormat, mtl, nullptr,
                                         uint32_t(triangles * 3), 0, 0, nullptr))
            continue;
        const QoVec origin = {p->projection.m[3][0], p->projection.m[3][1], p->projection.m[3][2]};
        const QoVec su = {p->projection.m[0][0], p->projection.m[0][1], p->projection.m[0][2]};
        const QoVec sv = {p->projection.m[2][0], p->projection.m[2][1], p->projection.m[2][2]};
        for (int32_t i = 0, first = 0; i < p->polygonCount; first += p->cornerCounts[i++]) {
            if (p->normals[i].y < kDecalsFacing)
                continue;
            for (int32_t k = 1; k + 1 < p->cornerCounts[i]; ++k)
                for (int32_t c : {first, first + k, first + k + 1}) {
                    const QoVec d = EffectVec_Sub(p->corners[c], origin);
                    // Raised by 0.2 for drawing only; the mapping uses the stored corner.
                    const QoVec at = {p->corners[c].x, p->corners[c].y + 0.2f, p->corners[c].z};
                    Decals_vertex(at, EffectVec_Dot(d, su) + 0.5f, EffectVec_Dot(d, sv) + 0.5f,
                                  colour);
                }
        }
        QoPrim3dEnd(0);
    }
}

void ProjectedTextureList::FreeAll() { list.DeleteAll(); }

// Keeps nothing, so it must be called again for each frame the splat should show. Returns the
// triangles drawn, 0 for refused input or when nothing is hit.
int32_t DecalManager::DrawSplat(const QoVec* position, float size, float strength, int32_t texture,
                                bool faceCamera, uint16_t angle, const uint8_t* colour,
                                const uint16_t* queryMask) {
    if (!position || strength < 0.01f || texture < 0 || texture >= kDecalTextures)
        return 0;
    if (faceCamera) {
        // Replaces the given angle with the heading from the camera to the splat.
        const QoVec d = EffectVec_Sub(*position, VfxBeam_CameraPosition());
        angle = uint16_t(QoFtoI(std::atan2(d.x, d.z) * 10430.378f));
    }
    const QoVec4 sizes = {size, size + 2.0f, size, 0.0f};
    // The box starts 1 above the point, catching ground slightly higher. The frame can keep the
    // point as its origin, since its texture axes are horizontal and ignore height.
    const QoVec top = {position->x, position->y + 1.0f, position->z};
    const DecalsFrame frame = Decals_groundFrame(*position, angle, sizes);
    const QoMtx box = Decals_box(frame, top, size, size, size + 2.0f, 1.0f);
    auto buffer = std::make_unique<PholmClipBuffer>();
    // Without a mask, the query is made for bit 0 alone.
    if (!Decals_collect(CollisionWorld(), box, nullptr, queryMask ? *queryMask : 1, buffer.get()))
        return 0;
    const uint32_t a = uint32_t(std::clamp(strength * 255.0f, 0.0f, 255.0f));
    // Bytes come in red, green, blue order: {255, 128, 0} packs to 0xFF8000.
    const uint32_t rgb =
        colour ? (uint32_t(colour[0]) << 16) | (uint32_t(colour[1]) << 8) | colour[2] : 0x7F7F7Fu;
    const uint32_t vertexColour = Decals_vertexColour((a << 24) | rgb);
    return Decals_drawNow(*buffer, frame, textures[texture], 0.025f,
                          [vertexColour](const QoVec&) { return vertexColour; });
}

int32_t DecalManager::DrawBlockShadow(const QoVec* position, float height, float sizeX, float sizeZ,
                                      float strength, float fadeNear, float fadeFar) {
    // Written as a negated test so that a NaN height is refused too; height is a divisor below.
    if (!position || !(height > 0.0f))
        return 0;
    const QoVec gap = EffectVec_Sub(*position, VfxBeam_CameraPosition());
    const float span = fadeFar - fadeNear;
    // With a near of 10 and a far of 30, a distance of 20 gives 0.5. Equal limits mean no fade,
    // which avoids dividing by 0.
    const float fade =
        span != 0.0f
            ? std::clamp((std::sqrt(EffectVec_Dot(gap, gap)) - fadeNear) / span, 0.0f, 1.0f)
            : 0.0f;
    const float alpha = strength * (1.0f - fade);
    if (alpha < 0.01f)
        return 0;
    // 182.04445 is 65536 / 360, so the stored angle is in degrees.
    const uint16_t yaw = uint16_t(QoFtoI(shadowAngles[1] * 182.04445f));
    const QoVec4 sizes = {sizeX, height + 2.5f, sizeZ, 0.0f};
    const DecalsFrame frame = Decals_groundFrame(*position, yaw, sizes);
    const QoMtx box = Decals_box(frame, *position, sizeX, sizeZ, height + 2.5f, 1.0f);
    auto buffer = std::make_unique<PholmClipBuffer>();
    if (!Decals_collect(CollisionWorld(), box, nullptr, 0xFFFF, buffer.get()))
        return 0;
    const QoVec top = *position;
    return Decals_drawNow(
        *buffer, frame, textures[kDecalBlockShadowTexture], 0.025f, [&](const QoVec& p) {
            // The shadow weakens with the drop below the top: height 4, alpha 0.5 and depth 1 give
            // 3 x 0.5 x 255 / 4 = 95, drawn as 190. At the full height and below it is 0.
            const float depth = top.y - p.y;
            const float a = std::clamp((height - depth) * alpha * 255.0f / height, 0.0f, 255.0f);
            return Decals_vertexColour((uint32_t(a) << 24) | 0x7F7F7Fu);
        });
}

// ---------------------------------------------------------------------------

DecalManager* Decals_CreateManager(ThingManager* manager) {
    if (!manager)
        return nullptr;
    // The new manager is not yet the one Decals_Current returns; that waits for its level entry
    // event.
    DecalManager* decals = new DecalManager(manager);
    if (decals)
        manager->AddThing(decals);
    return decals;
}

DecalManager* Decals_Current() { return Decals_current; }

int32_t Decals_TrianglesInList(const QoMaterial* material, const QoRenderMesh* mesh) {
    // Null stands for the default 3D material, whose list is then searched.
    if (!material)
        material = QoPrimDefaultMtl3D.material;
    const QoRenderList* list = material ? material->renderList : nullptr;
    if (!list || !mesh)
        return 0;
    const QoDrawList& dl = list->list;
    int32_t triangles = 0;
    for (const QoDrawCmd* block = dl.first; block;) {
        // Blocks before the current one are full; the current one holds dl.count commands.
        const int32_t n = block == dl.current ? dl.count : kQoDrawListBlockCommands;
        for (int32_t i = 0; i < n; ++i)
            if (block[i].code == kQoCmdDrawMeshFaded && block[i].data == mesh)
                triangles += mesh->vertexCount / 3;
        if (block == dl.current)
            break;
        // The entry after a block's last command links to the next block, so it is followed only
        // from full blocks.
        block = static_cast<const QoDrawCmd*>(block[kQoDrawListBlockCommands].data);
    }
    return triangles;
}

// Null without a library, in which case LoadTextures leaves the default material everywhere.
QoScene* Decals_VfxScene() { return g_vfxLibrary ? g_vfxLibrary->scene : nullptr; }

// Steps just the timed projections' fades; decal lifetimes run in DecalManager::Update. The
// characters passed in are not used.
void Decals_Update(CharInst* const*) {
    if (Decals_current)
        Decals_current->projected.Update();
}
