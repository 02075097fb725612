/*
 * Shows a second view of the level as a picture on the quad of a named scene special. At level
 * start each gizmo makes a render target and registers GizmoPainting_Render as its callback with
 * itself as user data; the manager's Draw then hides the special and draws its quad with that
 * target. The callback builds a camera, either the placed one (which a cutscene may drive) or a
 * reflection of the main camera, and draws scene, characters and particles through it.
 * MapToSurface uses the same cameras to find where a world point appears on the picture, and
 * ShootBolt starts bolts from there.
 */
#include "game/gizmokinds/scenes/GizmoPainting.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrtotex.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qospecialquad.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/Particles.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharLighting.h"
#include "game/characters/CharOrient.h"
#include "game/characters/Figures.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/scenes/GizmoCutscene.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/progress/Darts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// 1 only while GizmoPainting_Render draws its view, so other code can tell that pass from the main
// one.
constinit uint8_t Painting_Rendering = 0;

namespace {

constexpr float kGizPaintingTwoPi = 6.28318530718f;
constexpr float kGizPaintingBoltStep = 0.05f;  // the bolt starts this far toward its target
constexpr int32_t kGizPaintingBoltFlag = 2048;

GizmoPainting* GizmoPainting_of(GizmoBase* g) { return static_cast<GizmoPainting*>(g); }

QoVec GizmoPainting_sub(const QoVec& a, const QoVec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

QoVec GizmoPainting_mid(const QoVec& a, const QoVec& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

QoVec GizmoPainting_unit(const QoVec& v) {
    QoVec out;
    QoVecNorm(&out, &v);
    return out;
}

// Both vectors must be of unit length. Rounding can push the dot product slightly past 1, where
// acos would give NaN, hence the clamp.
float GizmoPainting_angle(const QoVec& a, const QoVec& b) {
    const float d = QoVecDot(&a, &b);
    return std::acos(d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d));
}

// The special of that name in the level scene; cleared when none matches.
void GizmoPainting_findSpecial(GizmoPainting* p, WorldInfo* world) {
    // Cleared before the checks, so an empty name or a missing scene does not leave an older
    // handle behind.
    QoSpecialClear(&p->special);
    if (!p->specialName[0] || !world || !world->levelScene)
        return;
    QoSpecialFind(world->levelScene, &p->special, p->specialName);
}

// The quad's width over its height (1 for a quad of no size).
float GizmoPainting_quadAspect(const QoVec c[4]) {
    // Corners run top left, top right, bottom left, bottom right, so 0 to 1 is the width and 0 to
    // 2 the height: a quad 4 wide and 2 high gives 2.
    const QoVec across = GizmoPainting_sub(c[1], c[0]);
    const QoVec down = GizmoPainting_sub(c[2], c[0]);
    const float w = std::sqrt(QoVecDot(&across, &across));
    const float h = std::sqrt(QoVecDot(&down, &down));
    return w > 0.0f && h > 0.0f ? w / h : 1.0f;
}

// Turns the placement about its own z axis by the 16-bit angle.
void GizmoPainting_roll(QoMtx* m, uint16_t roll) {
    if (!roll)
        return;
    // Rows 0 and 1 are the x and y axes; the z axis and the position stay. A roll of 16384 makes
    // the new x axis the old y axis and the new y axis the old x axis negated.
    const float a = float(roll) * (kGizPaintingTwoPi / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    for (int32_t k = 0; k < 3; ++k) {
        // Both old values are taken before either is written, since each result needs both.
        const float r = m->m[0][k], u = m->m[1][k];
        m->m[0][k] = c * r + s * u;
        m->m[1][k] = c * u - s * r;
    }
}

void GizmoPainting_fillCamera(QoCamera* out, const QoMtx& placement, float fov, float aspect,
                              float nearDistance, float farDistance) {
    *out = QoCamera{};
    out->mtx = placement;
    out->fov = fov;
    out->aspect = aspect > 0.0f ? 1.0f / aspect : 0.0f;  // the camera keeps height over width
    out->nearclip = nearDistance;
    out->farclip = farDistance;
    out->poolIndex = -1;
    // The matrices and planes are worked out from the fields above, so these calls come after
    // them; projecting and culling use the results.
    QoCameraUpdateMatrices(out);
    QoCameraUpdatePlanes(out);
}

// The level scene again from the current camera: its fixed geometry and
// its visible instances (the painting's own quad hidden among them).
void GizmoPainting_drawScene(QoScene* scene) {
    // The drawn mark is cleared for this extra draw and the whole word put back afterwards, so the
    // main view finds the scene's flags as it left them.
    const uint32_t flags = scene->drawFlags;
    scene->drawFlags &= ~uint32_t(kQoSceneDrawn);
    QoSceneDrawStatic(scene, nullptr);
    QoSceneDrawPlain(scene);
    scene->drawFlags = flags;
}

// The characters inside the painting camera, lit when the main view has
// not lit them; their main-view state stays as it was.
void GizmoPainting_drawCharacters() {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        if (!GameObject_IsActive(ch) || (ch->modeFlags & kCharModeNotDrawn))
            continue;
        // The larger radius is used so that a character is not dropped while part of it is still
        // in view. The test uses the current camera, so GizmoPainting_Render must set the
        // painting's camera before calling this.
        const float radius = ch->boundRadius > ch->radius ? ch->boundRadius : ch->radius;
        if (QoCameraCullSphere(QoCameraCurrent, &ch->boundCentre, radius, nullptr))
            continue;
        const uint8_t drawn = ch->drawnLastFrame;
        if (!drawn)
            Lighting_UpdateCharacter(ch, Lighting_LevelTable());
        Char_Draw(ch);
        ch->drawnLastFrame = drawn;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoPainting::GizmoPainting() { QoMtxSetIdentity(&camera); }

// The gizmo owns its target. OnLevelEnd also clears the pointer after deleting, so the same target
// is not deleted twice.
GizmoPainting::~GizmoPainting() {
    QoRndrTargetDelete(target);
    target = nullptr;
}

// A target that already exists is kept, and the callback is set again in either case. Without a
// world the target is still made, but nothing is looked up.
void GizmoPainting::OnLevelStart(WorldInfo* world) {
    if (!target)
        target = QoRndrTargetNew(kQoRndrTargetKindTexture, kGizPaintingTargetSide,
                                 kGizPaintingTargetSide);
    QoRndrTargetSetCallback(target, GizmoPainting_Render, this);
    if (!world)
        return;
    // LoadData may have run before the level scene was there, which leaves the special empty; this
    // is the second try.
    if (!QoSpecialExists(&special))
        GizmoPainting_findSpecial(this, world);
    // Cleared first so that a cutscene found for an earlier start is not kept when the lookup
    // fails now.
    cutscene = nullptr;
    auto* cutscenes = GizKind_Cutscene >= 0 ? dynamic_cast<GizmoCutsceneManager*>(Gizmos_GetManager(
                                                  world->gizmos, GizKind_Cutscene))
                                            : nullptr;
    if (cutscenes && cutsceneName[0])
        cutscene = cutscenes->FindByName(cutsceneName);
    if (cutscene)
        GizmoCutscene_SetClipScenesHidden(cutscene, 0);
}

void GizmoPainting::OnLevelEnd(int) {
    // What the level's frames made of the painting: the quads shown, the
    // views its callback drew and those the render side drew into it.
    if (target) {
        // The counts are read from the target, so the report has to come before the delete below.
        char line[160];
        std::snprintf(line, sizeof line,
                      "painting %s: %u frames shown, %u views drawn, %u drawn into its target\n",
                      name, unsigned(target->quadsDrawn), unsigned(target->callbackRuns),
                      unsigned(QoRndrTargetPassesDrawn(target)));
        QoDebugPrint(line);
    }
    QoRndrTargetDelete(target);
    target = nullptr;
}

int GizmoPainting::LoadData(WorldInfo* world, int sectionVersion) {
    // The file holds three values for each of the four rows; the identity supplies the fourth
    // column, 0, 0, 0, 1.
    QoMtxSetIdentity(&camera);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < 3; ++k)
            camera.m[row][k] = BinFileReadFloat();
    fov = BinFileReadFloat();
    // The special's name: a length and that many characters. A negative
    // length, or one past the section's end, names no special; the first
    // 31 characters are kept and the rest skipped.
    const int32_t n = BinFileReadInt();
    std::memset(specialName, 0, sizeof specialName);
    int32_t ok = 1;
    // On a bad length no name bytes are consumed and the result is 0, though the fields after it
    // are still read. A good length of 40 reads 31 characters and skips 9, which keeps the stream
    // in step.
    if (n < 0 || int64_t(n) > BinFileBytesLeft()) {
        ok = 0;
    } else if (n > 0) {
        const int32_t kept = n < kGizPaintingName - 1 ? n : kGizPaintingName - 1;
        BinFileRead(specialName, kept);
        specialName[kept] = 0;
        BinFileSkip(n - kept);
    }
    flip = BinFileReadUInt();
    // Fields missing from an older section become 0 or empty. They do not lie in the order of
    // their versions: the roll, added in version 4, comes before the mirror word of version 2.
    roll = sectionVersion >= 4 ? BinFileReadUShort() : 0;
    mirror = sectionVersion >= 2 ? BinFileReadUInt() : 0;
    std::memset(cutsceneName, 0, sizeof cutsceneName);
    if (sectionVersion >= 3)
        GizRead_String(cutsceneName, kGizPaintingName);
    cutsceneLock = sectionVersion >= 5 ? BinFileReadUInt() : 0;
    GizmoPainting_findSpecial(this, world);
    return ok;
}

int GizmoPainting::SaveData(GizSaveContext*) {
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t k = 0; k < 3; ++k)
            GizWrite_Float(camera.m[row][k]);
    GizWrite_Float(fov);
    // Without a level scene (the content tool writes a level's gizmo file
    // apart from its scene) the name read or given stands for the special.
    WorldInfo* world = Gizmo_GetWorld(this);
    // Three cases: a live special gives its own name, a missing level scene gives the stored name,
    // and a loaded scene without the special gives none, written as length 0.
    const char* name = QoSpecialExists(&special)      ? QoSpecialGetName(&special)
                       : !world || !world->levelScene ? specialName
                                                      : nullptr;
    const int32_t n = name ? int32_t(std::strlen(name)) : 0;
    GizWrite_Int(n);
    if (n > 0)
        GizWrite_Bytes(name, n);
    GizWrite_UInt(flip);
    GizWrite_UShort(roll);
    GizWrite_UInt(mirror);
    GizWrite_String(cutscene ? cutscene->name : "");
    GizWrite_UInt(cutsceneLock);
    return 1;
}

// The point is the special's position, or the gizmo's own when there is no special or it has no
// position.
void GizmoPainting::GetViewPoint(QoVec* out) {
    if (!out)
        return;
    const QoVec* p = QoSpecialExists(&special) ? QoSpecialGetPosition(&special) : nullptr;
    *out = p ? *p : position;
}

bool GizmoPainting::GetQuad(QoVec corners[4], QoMtx* matrix) {
    const bool has = QoSpecialGetQuad(&special, corners, matrix, &position);
    // Swaps left and right corners, which turns the picture over sideways. It also reverses the
    // corners' winding, and MirrorCamera has to undo that for its normal. The matrix is not
    // changed.
    if (flip) {
        const QoVec a = corners[0], b = corners[2];
        corners[0] = corners[1];
        corners[1] = a;
        corners[2] = corners[3];
        corners[3] = b;
    }
    return has;
}

void GizmoPainting::MakeCamera(QoCamera* out) {
    QoMtx placement = camera;
    float view = fov;
    float lens = 0.0f;
    QoMtx clip;
    // The cutscene's camera replaces both placement and lens, but only when it is not locked out
    // and the clip yields a camera; otherwise the loaded values stand.
    if (cutscene && !cutsceneLock && GizmoCutscene_GetCamera(cutscene, &clip, &lens)) {
        // A cutscene with its own place has a camera matrix that is used as it stands; otherwise
        // the matrix is carried through the cutscene's world matrix.
        if (cutscene->ownPlace) {
            placement = clip;
        } else {
            QoMtx world;
            cutscene->GetWorldMatrix(&world);
            QoMtxMul(&placement, &clip, &world);
        }
        view = lens;
    }
    QoVec corners[4];
    GetQuad(corners, nullptr);
    // The shape is taken from the quad at each call, so the picture is not stretched if the quad
    // changes. The roll comes after the cutscene choice and so turns either placement.
    aspect = GizmoPainting_quadAspect(corners);
    GizmoPainting_roll(&placement, roll);
    GizmoPainting_fillCamera(out, placement, view, aspect, nearDistance, farDistance);
}

bool GizmoPainting::MapToSurface(const QoVec* point, QoVec* out) {
    if (!point)
        return false;
    // The point must go through the camera that draws the picture. If the mirror camera fails
    // because the main camera is not in front, the placed camera stands in.
    QoCamera cam;
    if (!mirror || !GizmoPainting_MirrorCamera(this, &QoCameraMain, &cam))
        MakeCamera(&cam);
    const QoVec4 in = {point->x, point->y, point->z, 1.0f};
    QoVec4 clip;
    QoCameraToClip(&cam, &clip, &in, nullptr, 1);
    // A w of zero or less lies at or behind the camera. Writing the test as a negated comparison
    // rejects NaN as well, as does the one for x and y.
    if (!(clip.w > 0.0f))
        return false;
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    if (!(std::fabs(x) < 1.0f && std::fabs(y) < 1.0f))
        return false;
    if (out) {
        QoVec c[4];
        GetQuad(c, nullptr);
        // Clip y grows upward while the corners run downward, so v is turned over: x 0.5 and y 0.5
        // give u 0.75 and v 0.25, three quarters across and a quarter down.
        const float u = (x + 1.0f) * 0.5f, v = (1.0f - y) * 0.5f;
        const QoVec across = GizmoPainting_sub(c[1], c[0]);
        const QoVec down = GizmoPainting_sub(c[2], c[0]);
        *out = {c[0].x + across.x * u + down.x * v, c[0].y + across.y * u + down.y * v,
                c[0].z + across.z * u + down.z * v};
    }
    return true;
}

void GizmoPainting::ShootBolt(const char* shooter, const QoVec* aim, int32_t boltType) {
    if (!aim)
        return;
    QoVec from;
    // An empty name or an unknown character leaves this null, and the bolt then starts from the
    // view point.
    GameObject* who = shooter && *shooter ? LevelScript_FindChar(shooter) : nullptr;
    // A shooter outside the picture starts from the view point too.
    if (!who || !MapToSurface(&who->pos, &from))
        GetViewPoint(&from);
    const QoVec toward = GizmoPainting_unit(GizmoPainting_sub(*aim, from));
    from = {from.x + toward.x * kGizPaintingBoltStep, from.y + toward.y * kGizPaintingBoltStep,
            from.z + toward.z * kGizPaintingBoltStep};
    QoMtx heading;
    // An up vector nearly parallel to the view direction cannot fix a rotation, so steep shots use
    // z instead of y.
    const QoVec up =
        std::fabs(toward.y) > 0.99f ? QoVec{0.0f, 0.0f, 1.0f} : QoVec{0.0f, 1.0f, 0.0f};
    // Taken one unit along the direction rather than from the aim point, so the heading holds even
    // when the aim is nearer than the starting step.
    const QoVec ahead = {from.x + toward.x, from.y + toward.y, from.z + toward.z};
    QoMtxLookAtInv(&heading, &from, &ahead, &up);
    Bolt_Fire(nullptr, &from, &heading, boltType, kGizPaintingBoltFlag);
}

// ---------------------------------------------------------------------------
// The render and the mirror

bool GizmoPainting_MirrorCamera(GizmoPainting* p, const QoCamera* game, QoCamera* out) {
    // Places the eye at the main camera's mirror image behind the painting and narrows the view to
    // the quad's edges. It returns false without writing the output when there is no view to show.
    if (!p || !game || !out)
        return false;
    QoVec c[4];
    p->GetQuad(c, nullptr);
    QoVec normal;
    const QoVec across = GizmoPainting_sub(c[1], c[0]);
    const QoVec down = GizmoPainting_sub(c[2], c[0]);
    QoVecCross(&normal, &across, &down);
    // Flipped corners turn the normal round: the front stays the front.
    if (p->flip)
        normal = {-normal.x, -normal.y, -normal.z};
    normal = GizmoPainting_unit(normal);
    const QoVec centre =
        GizmoPainting_mid(GizmoPainting_mid(c[0], c[3]), GizmoPainting_mid(c[1], c[2]));
    const QoVec eye = {game->mtx.m[3][0], game->mtx.m[3][1], game->mtx.m[3][2]};
    const QoVec rel = GizmoPainting_sub(centre, eye);
    // The distance is negative in front of the painting. With the eye 3 units in front, d is -3
    // and the eye moves 6 units against the normal, to 3 units behind the plane.
    const float d = QoVecDot(&rel, &normal);
    if (!(d < 0.0f))
        return false;  // behind the painting, or in its plane
    const QoVec mirrored = {eye.x + 2.0f * d * normal.x, eye.y + 2.0f * d * normal.y,
                            eye.z + 2.0f * d * normal.z};
    // The four directions run from the mirrored eye to the midpoints of the quad's edges. Their
    // sum gives the view direction, and the angles between opposite pairs give the height and
    // width of the view.
    const QoVec top =
        GizmoPainting_unit(GizmoPainting_sub(GizmoPainting_mid(c[0], c[1]), mirrored));
    const QoVec bottom =
        GizmoPainting_unit(GizmoPainting_sub(GizmoPainting_mid(c[2], c[3]), mirrored));
    const QoVec left =
        GizmoPainting_unit(GizmoPainting_sub(GizmoPainting_mid(c[0], c[2]), mirrored));
    const QoVec right =
        GizmoPainting_unit(GizmoPainting_sub(GizmoPainting_mid(c[1], c[3]), mirrored));
    const QoVec ahead = GizmoPainting_unit({top.x + bottom.x + left.x + right.x,
                                            top.y + bottom.y + left.y + right.y,
                                            top.z + bottom.z + left.z + right.z});
    float fov = GizmoPainting_angle(top, bottom);
    const float wide = GizmoPainting_angle(left, right);
    // The shape is a ratio of angles, so 0.8 wide and 0.4 high gives 2. It is taken before the
    // clamp below, so limiting the field of view does not alter it.
    const float aspect = fov > 0.0f && wide > 0.0f ? wide / fov : 1.0f;
    fov = fov < kGizPaintingFovMin ? kGizPaintingFovMin
                                   : (fov > kGizPaintingFovMax ? kGizPaintingFovMax : fov);
    QoVec viewPoint;
    p->GetViewPoint(&viewPoint);
    const QoVec toView = GizmoPainting_sub(viewPoint, mirrored);
    // The near distance reaches from the mirrored eye to the painting, so that things lying
    // between the two do not block the reflection. The gizmo's own near distance is the lower
    // limit.
    const float nearDistance = std::sqrt(QoVecDot(&toView, &toView));
    // Points from bottom to top along one side. When flipped, corners 1 and 3 are the ones that
    // were 0 and 2, so the same side is used either way.
    QoVec up = GizmoPainting_sub(c[0], c[2]);
    if (p->flip)
        up = GizmoPainting_sub(c[1], c[3]);
    QoMtx placement;
    const QoVec target = {mirrored.x + ahead.x, mirrored.y + ahead.y, mirrored.z + ahead.z};
    QoMtxLookAtInv(&placement, &mirrored, &target, &up);
    p->aspect = aspect;
    GizmoPainting_fillCamera(out, placement, fov, aspect,
                             nearDistance > p->nearDistance ? nearDistance : p->nearDistance,
                             p->farDistance);
    return true;
}

// Runs as the target's callback, with the gizmo as user data. Each early return comes before any
// camera or flag is changed, so there is nothing to put back.
void GizmoPainting_Render(QoRndrTarget*, void* user) {
    auto* p = static_cast<GizmoPainting*>(user);
    WorldInfo* world = p ? Gizmo_GetWorld(p) : nullptr;
    if (!world)
        world = WorldInfo_Current;
    if (!p || !world || !world->levelScene || !QoSpecialExists(&p->special))
        return;
    // Hidden by anything but the painting's own draw (which keeps its mark).
    QoSceneInstance* instance = QoSpecialGetInstance(&p->special);
    if (!QoSpecialIsVisible(&p->special) && !(instance && (instance->flags & kQoInstanceFlag14)))
        return;
    QoCamera cam;
    // Reflects the main camera rather than the current one, which may belong to another view while
    // this callback runs.
    if (p->mirror) {
        if (!GizmoPainting_MirrorCamera(p, &QoCameraMain, &cam))
            return;  // seen from behind: the picture keeps its last image
    } else {
        p->MakeCamera(&cam);
    }
    Painting_Rendering = 1;
    // Kept as a copy, since the current camera is about to be replaced. The painting's camera must
    // be set before the characters are drawn, because their culling reads the current one.
    const QoCamera saved = *QoCameraCurrent;
    QoRndrSetCamera(nullptr, &cam, 0);
    GizmoPainting_drawScene(world->levelScene);
    GizmoPainting_drawCharacters();
    Particles_RenderLayer(1);
    Particles_RenderLayer(0);
    QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);
    QoCamera back = saved;
    QoRndrSetCamera(nullptr, &back, 0);
    Painting_Rendering = 0;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoPaintingManager::Draw(WorldInfo*, float) {
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
        GizmoPainting* p = GizmoPainting_of(b);
        if (!QoSpecialExists(&p->special) || !p->target)
            continue;
        // The special's own quad gives way to the one drawn below with the target's picture.
        // GizmoPainting_Render therefore cannot take invisibility alone as a reason to stop.
        QoSpecialSetVisible(&p->special, 0, 1);
        QoVec c[4];
        p->GetQuad(c, nullptr);
        // Four values per corner, x, y, z and 1, so corner 2 starts at index 8.
        float corners[16];
        for (int32_t i = 0; i < 4; ++i) {
            corners[4 * i] = c[i].x;
            corners[4 * i + 1] = c[i].y;
            corners[4 * i + 2] = c[i].z;
            corners[4 * i + 3] = 1.0f;
        }
        QoRndrTargetDrawCorners(p->target, corners);
    }
}

// Matches the layout SaveData writes, whose newest field is read from version 5 on; the two must
// change together.
int GizmoPaintingManager::GetSectionVersion() { return 5; }

// Saving changes the live list: paintings whose special is gone are removed before the base class
// writes the section.
int GizmoPaintingManager::SaveSection(GizSaveContext* context, int fileVersion) {
    // Only a level scene can tell that a special is missing.
    const WorldInfo* w = GetWorld();
    for (GizmoBase* b = gizmos.Head(); b && w && w->levelScene;) {
        // The next link is read first, because the gizmo may be removed before the loop moves on.
        GizmoBase* next = b->Next();
        if (!QoSpecialExists(&GizmoPainting_of(b)->special))
            RemoveGizmo(b, 1);
        b = next;
    }
    return GizmoManager::SaveSection(context, fileVersion);
}

// Returns null once the list holds kGizPaintingsMax paintings.
GizmoBase* GizmoPaintingManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    if (gizmos.GetCount() >= kGizPaintingsMax)
        return nullptr;
    return new GizmoPainting;
}

void GizmoPaintingManager::RefreshBySpecialName(const char* name) {
    if (!name)
        return;
    // Compares the live special's name, ignoring case, and goes on after a match, so several
    // paintings on specials of the same name are all refreshed.
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
        GizmoPainting* p = GizmoPainting_of(b);
        const char* own = QoSpecialExists(&p->special) ? QoSpecialGetName(&p->special) : nullptr;
        if (own && QoStrICmp(own, name) == 0)
            QoRndrTargetRefresh(p->target);
    }
}

GizmoPainting* GizmoPaintingManager::FindBySpecial(const QoHSpecial* s) {
    if (!s)
        return nullptr;
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
        GizmoPainting* p = GizmoPainting_of(b);
        // All three parts of the handle must agree, so two instances of one entry are told apart.
        if (p->special.scene == s->scene && p->special.entry == s->entry &&
            p->special.instance == s->instance)
            return p;
    }
    return nullptr;
}

// Relies on GizPainting_Describe having stored the kind number; one outside the table gives no
// manager.
GizmoManager* GizmoPainting_CreateManager(WorldInfo* world) {
    if (GizKind_Painting < 0 || GizKind_Painting >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoPaintingManager(world, uint16_t(GizKind_Painting));
}

// Starts from the defaults and changes only two of the callback fields, so the other default
// callbacks stay in place.
void GizPainting_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Painting";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoPainting_CreateManager;
    desc->callbacks.flags = 0xC0;
    GizKind_Painting = kind;
}
