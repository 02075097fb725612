/*
 * Culls a scene's static objects and instances by zone, view box and distance, and pushes matrix
 * and mesh commands onto draw lists chosen by material. QoSceneDraw replays stored commands for
 * statics, while instances pass through QoObjectDraw to QoRndrDrawInstance, which settles
 * visibility, level of detail, fade, lighting and material before QoRndrSubmitPart picks the push
 * routine for each mesh. Model meshes enter through QoRndrSubmitModelMesh and share the list
 * choice and skinning code. QoRndrSetCamera has to come before the draws, since the distance and
 * box tests read QoCameraCurrent and the current view.
 */
#include "davade/qo3d/qoscenedraw.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qodeformdraw.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrcounters.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrservices.h"
#include "davade/qo3d/qoscenemtl.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotexoverride.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qomtx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Zero makes QoSceneDraw return 0 before it touches the scene. QoSceneDrawPlain does not read it.
constinit uint8_t QoSceneDrawEnabled = 1;
// Zero makes the static and instance loops ignore the zone bits. The zone record is still worked
// out, so its static-done flag keeps its effect in QoSceneDraw.
constinit uint8_t QoSceneZoneCullingEnabled = 1;
// Copied over the scene's own render state at each QoSceneDraw. The first six words are zeroed
// straight after the copy, so values put there do not reach the scene.
constinit uint8_t QoSceneRenderStateTemplate[kQoSceneRenderStateSize] = {};
// Non-zero makes QoRndrSetCamera stop once the camera is installed, so the view gets no lights
// added or culled by that call.
constinit uint8_t QoRndrViewLocked = 0;
// Bit 0 is set for the length of a partly faded draw in QoRndrDrawInstanceFaded; the other bits
// are left as they were.
constinit uint32_t QoRndrDrawFlags = 0;
constinit int32_t QoRndrFadeActive = 0;
// Keeps the last partial fade after the draw has ended, so it means something only while
// QoRndrFadeActive is 1.
constinit float QoRndrFadeAlpha = 1.0f;

namespace {

// Bits are packed 32 to a word, lowest first: index 37 is bit 5 of word 1. A null table or an
// index out of range counts as a clear bit, which the callers treat as not visible.
bool SceneDrawBit(const uint32_t* bits, int32_t count, int32_t index) {
    return bits && index >= 0 && index < count && ((bits[index >> 5] >> (index & 31)) & 1u);
}

// The world matrix of a fading static object: a copy in the render buffer
// carrying the fade in element [3][3], so that the scene's own record (which
// the render thread may still be reading for the previous frame) is left
// alone. The original data when the command carries no matrix or the buffer
// is full.
void* SceneDrawFadedWorld(const QoDrawCmd& world, float fade) {
    if (!world.data)
        return nullptr;
    uint32_t size = 0;
    if (world.code == kQoCmdWorld || world.code == kQoCmdWorldIdentity)
        size = sizeof(QoMtx);
    else if (world.code == kQoCmdWorldPrev)
        size = sizeof(QoWorldPrevRecord);
    // A command code with no known record size keeps its shared data and so draws without the
    // fade.
    if (!size)
        return world.data;
    auto* copy = static_cast<QoMtx*>(QoRenderBufferAlloc(size, 16));
    if (!copy)
        return world.data;
    std::memcpy(copy, world.data, size);
    // Both record kinds are written through a QoMtx pointer, so the fade lands in the matrix at
    // the start of the copy. The cap is on the upper side alone; the caller has already dropped
    // fades that are not above 0.
    copy->m[3][3] = std::min(fade, 1.0f);
    return copy;
}

// Pushes level record `level`'s commands into the lists of its materials.
void SceneDrawStaticLevel(QoScene* scene, QoSceneStatics& st, const QoSceneStaticLevel& level,
                          bool fades, float fade) {
    // The halved value is a command number, with 0 for no lightmap: a stored 7 gives command 3, a
    // stored 1 gives none.
    const uint32_t lightmap = level.lightmap / 2u;
    for (int32_t e = 0; e < level.entryCount; ++e) {
        // Missing tables turn into values the tests below reject: ~0 fails the material range
        // check and command 0 fails the check for at least 1.
        const uint32_t mi = level.materialIndices ? level.materialIndices[e] : ~0u;
        const uint32_t c = level.commandIndices ? level.commandIndices[e] : 0u;
        if (!scene->materials || mi >= uint32_t(scene->materialCount))
            continue;
        QoMaterial* material = scene->materials[mi];
        // Marked before the null test, so a material number in range counts as used even when its
        // slot is empty. Number 37 sets bit 5 of word 1.
        if (st.materialUsage)
            st.materialUsage[mi >> 5] |= 1u << (mi & 31);
        if (!material)
            continue;
        QoDrawList* list = QoMtlUseList(material);
        QoRenderList* binding = material->renderList;
        if (!list || !binding)
            continue;
        // The remembered lightmap counts only if it was set in the current material frame; an
        // older one reads as 0. Entries of one material with lightmaps 3, 3 and 5 therefore push
        // two lightmap commands, and the next frame starts again.
        const uint32_t last = binding->lightmapFrame == QoMtlFrameSerial ? binding->lightmap : 0u;
        if (lightmap != 0 && lightmap != last && (material->inputs.options[2] & 0x4) &&
            lightmap < uint32_t(st.commandCount)) {
            const QoDrawCmd& stored = st.commands[lightmap];
            // The material option changes just the command code; the data still comes from the
            // stored lightmap command.
            const uint8_t code =
                (material->inputs.options[5] & 0x1) ? uint8_t(kQoCmdLightmapA) : stored.code;
            QoDrawListPush(list, code, kQoCmdKindCall, stored.data);
            binding->lightmap = lightmap;
            binding->lightmapFrame = QoMtlFrameSerial;
        }
        // A draw command sits directly after its world command, so c must be at least 1: c = 1
        // reads commands 0 and 1. The world command is pushed first so that the draw that follows
        // uses it.
        if (c < 1 || c >= uint32_t(st.commandCount))
            continue;
        const QoDrawCmd& world = st.commands[c - 1];
        const QoDrawCmd& draw = st.commands[c];
        QoDrawListPush(list, world.code, kQoCmdKindCall,
                       fades ? SceneDrawFadedWorld(world, fade) : world.data);
        QoDrawListPush(list, draw.code, kQoCmdKindCall, draw.data);
    }
}

// The instance loop of the scene draws; `tint` sets the global tint for
// each instance.
int32_t SceneDrawInstances(QoScene* scene, const QoSceneZoneRecord* zones, bool tint) {
    QoSceneDrawBlock* draw = scene->draw;
    if (!draw || !draw->instances)
        return 0;
    // Without a zone record, or with one that has no zones, the instances are not zone-tested at
    // all.
    const bool zoneCulling = zones && QoSceneZoneCullingEnabled && zones->zoneCount > 0;
    int32_t drawn = 0;
    for (int32_t i = 0; i < draw->instanceCount; ++i) {
        QoSceneInstance* inst = &draw->instances[i];
        const uint32_t flags = inst->flags;
        if (!(flags & kQoInstanceVisible) ||
            !QoSceneIsLayerVisible(int32_t(flags >> kQoInstanceLayerShift)))
            continue;
        if (zoneCulling) {
            const int32_t z = inst->zone;
            // A zone flagged always visible lets its instances through without its visibility bit
            // being set.
            const bool always = zones->zoneFlags && z < zones->zoneCount &&
                                (zones->zoneFlags[z] & kQoZoneAlwaysVisible);
            if (!always && !SceneDrawBit(zones->zoneBits, zones->zoneCount, z))
                continue;
        }
        const bool fading = (flags & kQoInstanceFading) != 0;
        if (tint) {
            // The fade field is scaled from 0..255 to 0..1, so 51 gives 0.2. An instance that is
            // not fading sets the tint off with level 1, so it does not depend on what the state
            // held before the loop.
            const float level =
                float((flags & kQoInstanceFadeMask) >> kQoInstanceFadeShift) / 255.0f;
            QoRndrSetGlobalFade(fading ? 1 : 0, QoRndrStateRec.tintMode, fading ? level : 1.0f,
                                nullptr);
        }
        // Its animated matrix when it has one, else its base matrix.
        QoHSpecial handle = {scene, nullptr, inst};
        QoRndrCount(kQoCountObjectsSubmitted);
        // The submitted counter has already gone up by now; the drawn counter follows only on a
        // non-zero result, so the difference between the two is what the draw rejected.
        if (QoObjectDraw(&handle, QoSpecialGetMtx(&handle), kQoObjectDrawPlain, nullptr, nullptr, 0,
                         nullptr)) {
            ++drawn;
            QoRndrCount(kQoCountObjectsDrawn);
        }
        // Switched off again at once, otherwise the last fading instance's level would stay in
        // force for draws after the loop.
        if (tint && fading)
            QoRndrSetGlobalFade(0, QoRndrStateRec.tintMode, 1.0f, nullptr);
    }
    return drawn;
}

}  // namespace

// ---------------------------------------------------------------------------
// Static objects

float QoFadeByDistance(float d2, float a, float b) {
    // Takes the squared distance and a pair of plain distances. With a = 100 and b = 200 the
    // object fades out: 1 up to 100, 0.5 at 150, 0 from 200 on. A d2 that is negative or not a
    // number counts as distance 0.
    const float d = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
    if (d <= std::min(a, b))
        return a <= b ? 1.0f : 0.0f;
    if (b > a)
        return std::max((b - d) / (b - a), 0.0f);
    // With a above b the object fades in instead: a = 200, b = 100 gives 0 up to 100, 0.5 at 150
    // and 1 from 200 on. Equal distances also get here once d is past them; den is then 0, and the
    // early return makes a hard cut and avoids the division.
    const float num = d - b;
    const float den = a - b;
    if (num == 0.0f || den == 0.0f)
        return 0.0f;
    return std::min(num / den, 1.0f);
}

// Objects share the level tables, each owning a run of entries that ends with distance 0. The loop
// walks the objects and the runs in step, so the order of the flags, bounds and fades must match
// the order of the runs.
void QoSceneDrawStatic(QoScene* scene, const QoSceneZoneRecord* zones) {
    QoSceneDrawBlock* draw = scene ? scene->draw : nullptr;
    if (!draw)
        return;
    QoSceneMtlEnsure(scene);
    QoSceneStatics& st = draw->statics;
    if (!st.distances || !st.drawDistances || !st.bounds || !st.flags || !st.levels)
        return;
    QoRndrFrameBufBeginBlock(0);
    const bool canFade = st.fades != nullptr;
    const float* eye = QoCameraCurrent->mtx.m[3];
    // The object bits are used only if the record says it has data; otherwise all objects go on to
    // the box test.
    const bool zoneTest =
        zones && (zones->flags & kQoZoneRecordHasData) && QoSceneZoneCullingEnabled;
    const int32_t length = st.levelTableLength;
    // Index of the first entry of object i. With distances 900, 100, 0, 400, 0, object 0 owns
    // entries 0 to 2 and object 1 owns entries 3 and 4.
    int32_t j = 0;
    for (int32_t i = 0; j < length && i < st.objectCount; ++i) {
        const uint8_t flags = st.flags[i];
        // The object's entries: j up to its terminator.
        int32_t end = j;
        while (end < length && st.distances[end] != 0.0f)
            ++end;
        // Rejection is kept in a flag instead of leaving the iteration early, because j still has
        // to move past this object's run.
        bool draws = (flags & kQoStaticEnabled) && !(flags & kQoStaticNeverDrawn);
        if (zoneTest && !(flags & kQoStaticAlwaysDrawn) &&
            !SceneDrawBit(zones->objectBits, zones->objectCount, i))
            draws = false;
        // A run that reaches the table's end without a terminator is not drawn, since k could then
        // stop at an index outside the table.
        if (draws && end < length) {
            const QoVec4& c = st.bounds[2 * i];
            const QoVec4& h = st.bounds[2 * i + 1];
            const float dx = c.x - eye[0], dy = c.y - eye[1], dz = c.z - eye[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            // Table distances are squared and are searched for the first one at or below d2. In a
            // run 900, 100, 0 a d2 of 1000 gives the first entry, 400 the second and 50 the
            // terminator. The terminator's slot is therefore a real level, the nearest one, and
            // has its own level record and draw distance.
            int32_t k = j;
            while (k < end && st.distances[k] > d2)
                ++k;
            const bool fades = canFade && (flags & kQoStaticFades);
            const float fadeA = fades ? st.fades[2 * i] : 0.0f;
            const float fadeB = fades ? st.fades[2 * i + 1] : 0.0f;
            // A fading object is cut at the farther of its two fade distances whatever its level;
            // others use the draw distance stored for the chosen level.
            const float drawDistance = fades ? std::max(fadeA, fadeB) : st.drawDistances[k];
            const QoVec centre = {c.x, c.y, c.z};
            const QoVec half = {h.x, h.y, h.z};
            float fade = 1.0f;
            // The level records have their own count, so k is checked against it before the index
            // is used. The fade is computed only for a visible box, and the negated comparison
            // also rejects a fade that is not a number.
            if (k >= st.levelCount ||
                !QoCameraIsBoxVisible(QoCameraCurrent, &centre, &half, drawDistance))
                draws = false;
            else if (fades && !((fade = QoFadeByDistance(d2, fadeA, fadeB)) > 0.0f))
                draws = false;
            if (draws)
                SceneDrawStaticLevel(scene, st, st.levels[k], fades, fade);
        }
        // Runs for skipped objects too. Without this step each later object would read the levels
        // of the one before it.
        j = end + 1;
    }
    QoRndrFrameBufEndBlock();
}

// ---------------------------------------------------------------------------
// The object draw

bool QoObjectDrawCasts(const QoMaterial* material, uint32_t flags) {
    // Three things rule out a caster here: shadows switched off in the light settings, draw flag
    // 0x80, and a material with depth mode 1 or 3.
    if (!material || !QoLightSettings.shadowsEnabled || (flags & 0x80))
        return false;
    const int32_t depth = QoMtlDepthMode(material);
    return depth != 1 && depth != 3;
}

// ---------------------------------------------------------------------------
// The instance draw

namespace {

// Whether the material filter mode lets the material be drawn.
bool SceneDrawFilterPasses(const QoMaterial* m) {
    // Bytes 0, 0, 0 pass in both modes, a first byte of 255 passes only in mode 1, and 10, 0, 0
    // passes only outside mode 1. The bytes are added as int, so the sum cannot wrap to 0.
    const uint8_t* f = m->filterBytes;
    if (QoRndrMaterialFilterMode == 1)
        return f[0] == 255 || f[0] + f[1] + f[2] == 0;
    return f[0] != 255;
}

// Whether the material is drawn into projector views: caster class 0 or 2
// and not marked as casting nothing.
bool SceneDrawMaterialCasts(const QoMaterial* m) {
    return (m->deferredClass == 0 || m->deferredClass == 2) && !(m->inputs.furtherFlags & 0x80);
}

// The material an entry draws with: the layer's override when the table
// exists and the material has a layer, else the global override, else its
// own; while an override texture is set, that material's substitute showing
// the texture.
QoMaterial* SceneDrawEntryMaterial(QoMaterial* m) {
    if (QoRndrLayerOverrides && m && m->overrideLayer) {
        if (QoMaterial* o = QoRndrLayerOverrides[m->overrideLayer])
            return QoTexOverrideMaterial(o);
        // A material with a layer whose slot is empty keeps its own look; the global override is
        // not consulted for it.
        return QoTexOverrideMaterial(m);
    }
    // The global override also stands in for a null material, so an empty scene slot can still
    // draw while it is set.
    return QoTexOverrideMaterial(QoRndrMaterialOverride ? QoRndrMaterialOverride : m);
}

// The level of detail for squared distance d2: 0 when the table's first
// distance is 0, the forced count of levels, or the first distance at or
// below d2. Walks stop at the terminator or at the record count.
int32_t SceneDrawLevel(const float* table, int32_t records, float d2) {
    if (!table || records <= 0 || table[0] == 0.0f)
        return 0;
    int32_t i = 0;
    // Forcing picks a level by number, held to the last one the table has: with 900, 100, 0 a
    // forced 1 gives level 1 and a forced 5 gives level 2.
    if (QoRndrForcedLevelCount > 0) {
        while (i < records && table[i] != 0.0f)
            ++i;
        return std::min(i, QoRndrForcedLevelCount);
    }
    // The caller keeps d2 at 0 or above, so a terminator of 0 ends the walk: 900, 100, 0 gives
    // level 1 for d2 = 400 and level 2 for d2 = 50. A table with no terminator can return the
    // record count itself, which the caller must reject.
    while (i < records && !(table[i] <= d2))
        ++i;
    return i;
}

// The world-axis box of the local box under the matrix.
void SceneDrawWorldBox(const QoVec& lo, const QoVec& hi, const QoMtx* m, QoVec* outLo,
                       QoVec* outHi) {
    // Only the centre takes the translation. The half extents go through the absolute matrix
    // elements, so the result encloses the turned box: half sizes 1, 2, 3 turned 90 degrees about
    // z become 2, 1, 3. At slanted angles the box is larger than the object.
    const float c[3] = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    const float h[3] = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
    float wc[3], wh[3];
    for (int32_t i = 0; i < 3; ++i) {
        wc[i] = c[0] * m->m[0][i] + c[1] * m->m[1][i] + c[2] * m->m[2][i] + m->m[3][i];
        wh[i] = std::fabs(h[0] * m->m[0][i]) + std::fabs(h[1] * m->m[1][i]) +
                std::fabs(h[2] * m->m[2][i]);
    }
    *outLo = {wc[0] - wh[0], wc[1] - wh[1], wc[2] - wh[2]};
    *outHi = {wc[0] + wh[0], wc[1] + wh[1], wc[2] + wh[2]};
}

}  // namespace

// Judges the material alone, by filter mode, caster class and depth mode. The global shadow switch
// and the draw flags are not looked at here; QoObjectDrawCasts does that.
bool QoSceneMaterialCastsShadow(const QoMaterial* material) {
    if (!material || !SceneDrawFilterPasses(material) || !SceneDrawMaterialCasts(material))
        return false;
    const int32_t depth = QoMtlDepthMode(material);
    return depth != 1 && depth != 3;
}

// One sampler is shared by all callers and lives until the program ends, so whatever one draw
// leaves in it is there for the next.
QoIrradianceSampler* QoRndrInstanceSampler() {
    static QoIrradianceSampler sampler;
    return &sampler;
}

void QoSubmitRigid(const QoSceneMesh* part, const QoMtx* world, const QoMtx* previous,
                   QoMaterial* material, QoDrawList* list, float fade, uint32_t,
                   uint32_t drawFlags) {
    if (!part || !list)
        return;
    // Nothing has been pushed yet, so a failed record leaves the list as it was.
    QoWorldPrevRecord* record = QoWorldRecordBuild(world, material, part->renderMesh, 0, drawFlags);
    if (!record)
        return;
    // Transposed to match the layout of the record. Without a previous matrix the field keeps what
    // QoWorldRecordBuild put there.
    if (previous)
        QoMtxTranspose(&record->previous, previous);
    // Element [3][3] of the current matrix carries the fade, so it must be written after the
    // record is built. The clamp keeps a product of fades within 0..1.
    record->current.m[3][3] = std::clamp(fade, 0.0f, 1.0f);
    QoDrawListPush(list, kQoCmdWorldPrev, kQoCmdKindCall, record);
    if (part->renderMesh)
        QoDrawListPush(list, kQoCmdDrawMesh, kQoCmdKindCall, part->renderMesh);
}

namespace {

// The skinned draw of a part into the list: the palette (a skin record at
// 128-byte alignment, then one matrix of `joints` per entry of the part's
// bone list and, with a second set, one of that set per entry again, each
// times its world matrix when one is given), then the draw record (140,
// alpha 1), the palette (180) and the mesh (179). A bone list ends at 0xFF,
// at its stored length, at 256 entries or at a joint its set does not have;
// a palette the render buffer cannot hold draws nothing. A mesh the
// deformation jobs can skin is drawn from its skinned copy with identities
// (and the previous set taken back from the current one). Returns the draw
// record pushed, or null.
QoWorldPrevRecord* SceneDrawPushSkinned(QoDrawList* list, const QoSceneMesh* part,
                                        QoRenderMesh* mesh, const QoMtx* world,
                                        QoMaterial* material, uint32_t drawFlags,
                                        const QoRndrJointSet& joints, const QoMtx* jointsWorld,
                                        const QoRndrJointSet* second, const QoMtx* secondWorld) {
    // Only the leading run of usable bones counts. Bones 4, 7, 0xFF with 6 joints give one entry,
    // because joint 7 does not exist and ends the run there.
    const uint32_t limit = part->bones ? std::min(part->boneCount, 256u) : 0u;
    uint32_t first = 0;
    while (first < limit && part->bones[first] != 0xFF &&
           int32_t(part->bones[first]) < joints.count)
        ++first;
    // The second set follows the same bone list and stops at its own joint count, so extra never
    // exceeds first.
    uint32_t extra = 0;
    if (second && second->matrices)
        while (extra < first && int32_t(part->bones[extra]) < second->count)
            ++extra;
    auto* palette = static_cast<QoSkinRecord*>(QoRenderBufferAlloc(sizeof(QoSkinRecord), 128));
    auto* matrices = first + extra ? static_cast<QoMtx*>(QoRenderBufferAlloc(
                                         uint32_t((first + extra) * sizeof(QoMtx)), 16))
                                   : nullptr;
    QoWorldPrevRecord* draw = nullptr;
    // All three allocations must succeed before the first push, so that a full buffer does not
    // leave half a draw on the list. An empty bone list needs no matrices and still draws.
    if (palette && (matrices || first + extra == 0))
        draw = QoWorldRecordBuild(world, material, mesh, 0, drawFlags);
    if (!draw)
        return nullptr;
    auto take = [](QoMtx* out, const QoMtx& joint, const QoMtx* by) {
        if (by)
            QoMtxMulFull(out, &joint, by);
        else
            *out = joint;
    };
    for (uint32_t k = 0; k < first; ++k)
        take(&matrices[k], joints.matrices[part->bones[k]], jointsWorld);
    // The second set lies behind the first: entry k of the bone list is matrix k in one and matrix
    // first + k in the other.
    for (uint32_t k = 0; k < extra; ++k)
        take(&matrices[first + k], second->matrices[part->bones[k]], secondWorld);
    // A mesh that has already been replaced by a deformed one keeps palette skinning. The copy has
    // to be made before the palette is rewritten, since both work on the same matrices.
    if (first > 0 && mesh == part->renderMesh)
        if (QoRenderMesh* copy = QoRndrSkinnedCopy(part, mesh, matrices, int32_t(first))) {
            mesh = copy;
            QoRndrPaletteAfterSkinning(matrices, first, extra);
        }
    // The low half holds the total and the high half the second set's share: 20 bones with both
    // sets give (20 << 16) | 40.
    palette->countWord = (extra << 16) | (first + extra);
    palette->matrices = matrices ? &matrices[0].m[0][0] : nullptr;
    draw->current.m[3][3] = 1.0f;
    QoDrawListPush(list, kQoCmdWorldPrev, kQoCmdKindCall, draw);
    QoDrawListPush(list, kQoCmdSkin, kQoCmdKindCall, palette);
    QoDrawListPush(list, kQoCmdDrawMeshFaded, kQoCmdKindCall, mesh);
    return draw;
}

// The list a draw with the material goes into: the current private list
// (which takes the material first when its own differs) or the material's
// own list; null when there is none.
QoDrawList* SceneDrawListFor(QoMaterial* material, QoRenderList** binding) {
    if (QoRenderListCurrent) {
        *binding = QoRenderListCurrent;
        // A render list may point to a draw list kept elsewhere, which then takes the place of its
        // own.
        QoDrawList* list = (*binding)->drawList ? (*binding)->drawList : &(*binding)->list;
        QoRenderListMtlState* state = (*binding)->state;
        // The state remembers the last material, so repeated draws with it push the command once.
        // A list without a state has no memory and gets the command for each draw.
        if (!state || state->material != material) {
            QoDrawListPush(list, kQoCmdMaterial, kQoCmdKindCall, material);
            if (state)
                state->material = material;
        }
        return list;
    }
    QoDrawList* list = QoMtlUseList(material);
    *binding = material->renderList;
    return list;
}

// The material a queued model mesh draws with (see QoRndrSubmitModelMesh).
QoMaterial* SceneDrawModelMaterial(const QoModelMeshCmd& cmd, const QoScene* scene,
                                   const QoSceneMesh* part) {
    // The number is settled first, then the material. A remap entry outside the scene's materials
    // leaves the mesh's own number in place, so an entry of -1 for material 3 still gives 3.
    int32_t number = part->material;
    if (cmd.remap && number >= 0 && number < cmd.remapCount) {
        const int32_t to = cmd.remap[number];
        if (to >= 0 && to < scene->materialCount)
            number = to;
    }
    if (!scene->materials || number < 0 || number >= scene->materialCount)
        return nullptr;
    QoMaterial* material = scene->materials[number];
    // A slot beyond the table, a missing table or an empty entry keeps the scene's material. The
    // draw-wide overrides come last and so win over the model's mapping.
    if (material && material->mappingSlot < cmd.mtlTableCount) {
        QoMaterial* const* table =
            (material->mappingFlags & kQoMtlFlaggedVariant) ? cmd.flaggedMtls : cmd.plainMtls;
        if (table && table[material->mappingSlot])
            material = table[material->mappingSlot];
    }
    return SceneDrawEntryMaterial(material);
}

}  // namespace

void QoRndrSubmitSkinnedPart(const QoSceneMesh* part, const QoMtx* world, QoMaterial* material,
                             QoDrawList* list, const QoLightingRecord*,
                             const QoRndrJointSet* joints, const float* weights, float,
                             const QoSceneMeshPart*, uint32_t drawFlags,
                             const QoRndrJointSet* second) {
    if (!part || !list || !joints || !joints->matrices)
        return;
    QoRndrFrameBufBeginBlock(0);
    // Weights matter only to a part with a deformer; the others draw their shared mesh.
    QoRenderMesh* mesh = part->deformer ? QoSceneMeshDeform(part, weights) : part->renderMesh;
    // No world matrix is given for the joints, so they are used as they stand; the world matrix
    // goes into the draw record alone.
    SceneDrawPushSkinned(list, part, mesh, world, material, drawFlags, *joints, nullptr, second,
                         nullptr);
    QoRndrFrameBufEndBlock();
}

// Draws one queued model mesh: it settles the material, picks and lights the list, then pushes a
// skinned or a rigid draw. View and occlusion tests are not made here; a forced visibility of 0 is
// the one visibility setting it obeys.
void QoRndrSubmitModelMesh(const QoModelMeshCmd* cmd) {
    const QoModelMesh* mesh = cmd ? cmd->mesh : nullptr;
    const QoSceneMesh* part = mesh ? mesh->source : nullptr;
    QoScene* scene = mesh ? mesh->scene : nullptr;
    if (!part || !scene || QoRndrForcedVisibility == 0)
        return;
    QoSceneMtlEnsure(scene);
    QoMaterial* material = SceneDrawModelMaterial(*cmd, scene, part);
    // While a private list is current in render pass 2, materials with one of the low four kind
    // bits set are left out. QoRndrDrawInstance applies the same rule.
    if (!material || !SceneDrawFilterPasses(material) ||
        (QoRenderListCurrent && QoRndrRenderPass == 2 && (material->kind & 0x0F)))
        return;
    QoRenderList* binding = nullptr;
    QoDrawList* list = SceneDrawListFor(material, &binding);
    if (!list || !binding)
        return;
    // The list's lighting has to be brought up to date before the draws are pushed, because
    // commands take effect in list order.
    QoRndrListSyncLighting(binding, &binding->lighting, &QoRndrStateRec, list);
    QoRndrFrameBufBeginBlock(0);
    // Opens the mirrored stretch with the address of the command itself, so *cmd must stay valid
    // as long as the list refers to it. The same command with null data closes the stretch after
    // the draw.
    if (cmd->mirror)
        QoDrawListPush(list, kQoCmdMirrored, kQoCmdKindCall, const_cast<QoModelMeshCmd*>(cmd));
    const QoMtx* previous = cmd->hasPrevMatrix ? &cmd->prevMatrix : nullptr;
    // Kind 2 without a palette falls through to the rigid draw.
    if (cmd->kind == 2 && cmd->palette) {
        QoRenderMesh* drawn = part->deformer
                                  ? QoSceneMeshDeform(part, static_cast<const float*>(cmd->params))
                                  : part->renderMesh;
        const QoRndrJointSet joints{cmd->palette, cmd->paletteCount};
        const QoRndrJointSet prevJoints{cmd->prevPalette, cmd->paletteCount};
        // Here the joints are multiplied by the model's matrix. The previous palette uses the
        // previous matrix, or the current one when the command has none, so that joint movement
        // alone still shows.
        QoWorldPrevRecord* record = SceneDrawPushSkinned(
            list, part, drawn, &cmd->matrix, material, 0, joints, &cmd->matrix,
            cmd->prevPalette ? &prevJoints : nullptr, previous ? previous : &cmd->matrix);
        // The record is already on the list and is changed in place, which works because the
        // pushed data is its address.
        if (record && previous)
            QoMtxTranspose(&record->previous, previous);
    } else {
        QoSubmitRigid(part, &cmd->matrix, previous, material, list, 1.0f, 0, 0);
    }
    if (cmd->mirror)
        QoDrawListPush(list, kQoCmdMirrored, kQoCmdKindCall, nullptr);
    QoRndrFrameBufEndBlock();
}

void QoRndrSubmitBlendPart(QoDrawList* list, QoMaterial* material, const QoSceneMesh* part,
                           const QoMtx* world, float fade, uint32_t drawFlags) {
    if (!list || !part)
        return;
    QoRndrFrameBufBeginBlock(0);
    // The record is built without a world matrix and pushed as identity; the world matrix goes to
    // the blend record instead, so it is not applied twice.
    if (QoWorldPrevRecord* draw =
            QoWorldRecordBuild(nullptr, material, part->renderMesh, 0, drawFlags)) {
        QoDrawListPush(list, kQoCmdWorldIdentity, kQoCmdKindCall, draw);
        if (QoSceneDrawRecord* blend = QoSceneBlendRecord(part, world))
            QoDrawListPush(list, kQoCmdDrawMeshFadedB, kQoCmdKindCall, blend);
        // The fade is written after the push into the same record the list points to.
        draw->current.m[3][3] = std::clamp(fade, 0.0f, 1.0f);
    }
    QoRndrFrameBufEndBlock();
}

void QoRndrSubmitPart(const QoSceneMesh* part, const QoMtx* world, QoMaterial* material,
                      QoDrawList* list, const QoLightingRecord* lighting,
                      const QoRndrJointSet* joints, const float* weights, float fade,
                      const QoSceneMeshPart* level, uint32_t drawFlags,
                      const QoRndrJointSet* second, const QoMtx* previous) {
    if (!part || !list)
        return;
    // The order of the tests decides. Special and blended geometry ignore the joints, a skinned
    // part without joints is drawn rigid, and a part of another kind with joints goes to the
    // rigid-skinned draw. The previous matrix reaches only the rigid path.
    if (part->kind == kQoGeomSpecial) {
        QoSubmitSpecialGeometry(part, world, material, list, lighting);
    } else if (part->kind == kQoGeomBlended) {
        QoRndrSubmitBlendPart(list, material, part, world, fade, drawFlags);
    } else if (!joints) {
        QoSubmitRigid(part, world, previous, material, list, fade,
                      level ? uint32_t(level->flags >> 1) : 0u, drawFlags);
    } else if (part->kind == kQoGeomSkinned) {
        QoRndrSubmitSkinnedPart(part, world, material, list, lighting, joints, weights, fade, level,
                                drawFlags, second);
    } else {
        QoSubmitRigidSkinned(part, world, material, list, joints);
    }
}

int32_t QoRndrDrawInstance(const QoHSpecial* handle, const QoMtx* world,
                           const QoRndrJointSet* joints, const float* weights, uint32_t drawFlags,
                           const QoRndrJointSet* second, const QoMtx* previous,
                           const float* alpha) {
    if (!handle || !handle->scene || !handle->instance)
        return 0;
    QoScene* scene = handle->scene;
    QoSceneMtlEnsure(scene);
    const auto* inst = static_cast<const QoSceneInstance*>(handle->instance);
    if (!world)
        world = QoSpecialGetMtx(handle);
    if (!world)
        return 0;
    // The entry's flag byte, draw distance and fade range.
    const QoSceneInstanceInfo* info = scene->instanceInfo;
    const int32_t vi = inst->visibilityIndex;
    // An instance without a valid entry gets no flags, a draw distance of 0 and no fade range.
    const bool entry = info && vi >= 0 && vi < info->visibilityCount;
    const uint8_t flagByte = entry && info->visibility ? info->visibility[vi] : 0;
    const float drawDistance = entry && info->floats ? info->floats[vi] : 0.0f;
    const float* fadeRange = entry && info->overrides ? &info->overrides[2 * vi] : nullptr;

    int32_t v;
    // -1 means no forcing. Another value replaces the view test and the occlusion test together,
    // though the hidden flag below still wins over it.
    if (QoRndrForcedVisibility != -1) {
        v = QoRndrForcedVisibility;
    } else {
        v = QoViewIsBoxVisible(&inst->boundsMin, &inst->boundsMax, world, drawDistance);
        // Occlusion is tested only for a box the view test has passed.
        if (v && QoOcclusionTestBox(&inst->boundsMin, &inst->boundsMax, world))
            v = 0;
    }
    if (flagByte & kQoEntryHidden)
        v = 0;

    QoView* view = QoViewCurrentRecord();
    const uint8_t viewFlag = view->drawFlagByte;
    bool projectorTest = false;
    int32_t p = 0;
    QoVec boxLo, boxHi;
    SceneDrawWorldBox(inst->boundsMin, inst->boundsMax, world, &boxLo, &boxHi);
    // The projector result is kept apart from v, so an object outside the view can still be drawn
    // into a projector that sees it.
    if ((flagByte & kQoEntryProjectors) && view->projectors && view->projectorCount > 0) {
        projectorTest = true;
        p = QoViewProjectorTest(&boxLo, &boxHi);
    }
    // From here on each return goes through finish, which clears the view's flag byte unless the
    // projector test ran and the byte was set on entry. A new early return has to do the same.
    auto finish = [&](int32_t result) {
        if (!(projectorTest && viewFlag != 0))
            view->drawFlagByte = 0;
        return result;
    };
    if (!v && !p)
        return finish(0);
    // A drawn object's box registers with the view's shadow-map lights. In a
    // model draw (its results still valid) the model's masks answer; any
    // other object is a new box.
    const int32_t shadowView = QoViewCurrentIndex;
    // The conditions run left to right, so the box is registered only for a visible object in a
    // view that has shadow-map lights.
    const bool casts =
        v && shadowView >= 0 && shadowView < kQoViews && QoViewShadowMapLights[shadowView] &&
        QoShadowAddCasterBox(&boxLo, &boxHi, QoViewShadowResultsValid[shadowView] ? 0 : 1);

    // Level of detail and fade by the squared distance of the box centre.
    const float* eye = QoCameraCurrent->mtx.m[3];
    const float dx = (boxLo.x + boxHi.x) * 0.5f - eye[0];
    const float dy = (boxLo.y + boxHi.y) * 0.5f - eye[1];
    const float dz = (boxLo.z + boxHi.z) * 0.5f - eye[2];
    float d2 = dx * dx + dy * dy + dz * dz;
    // Keeps d2 at 0 or above, and turns a value that is not a number into 0, so that the level
    // walk stops at its terminator.
    d2 = d2 > 0.0f ? d2 : 0.0f;
    const int32_t level = SceneDrawLevel(inst->partSelect, inst->meshPartCount, d2);
    // A level past the last record leaves record null. Nothing is then submitted, although v is
    // still returned.
    const QoSceneMeshPart* record =
        inst->meshParts && level < inst->meshPartCount ? &inst->meshParts[level] : nullptr;
    float fade = 1.0f;
    if (fadeRange && (flagByte & kQoEntryFades)) {
        fade = QoFadeByDistance(d2, fadeRange[0], fadeRange[1]);
        if (!(fade > 0.0f))
            return finish(0);
    }
    // Applied after the cut-off above, so an alpha of 0 does not end the draw; the parts go out
    // with fade 0.
    if (alpha)
        fade *= *alpha;

    // Lighting from the irradiance volumes.
    bool pushed = false;
    QoLightingRecord sample;
    const QoLightingRecord* lighting = nullptr;
    // Sampling happens only for a visible object whose level is marked lit and while the switches
    // allow it. The sample is taken at the translation of the world matrix, not at the box centre.
    if (v && record && (record->flags & kQoLevelLit) && QoRndrLightingSwitches[0] &&
        QoRndrLightingSwitches[1] && !(inst->flags & kQoInstanceNoPointLighting) &&
        QoRndrProbeLighting && !view->lightingFrozen) {
        const QoVec4 at = {world->m[3][0], world->m[3][1], world->m[3][2], 1.0f};
        if (QoIrradianceSample(QoRndrInstanceSampler(), &at, &sample, 0, 0)) {
            lighting = &sample;
            // The record is used even if the state could not be pushed. The flag makes sure the
            // restore at the end runs only after a push that succeeded.
            if (QoRndrPushLightingState()) {
                pushed = true;
                QoLightSetFromRecord(&sample);
            }
        }
    }

    const QoSceneDrawBlock* draw = scene->draw;
    const int32_t entries = record && record->materials ? record->materialCount : 0;
    QoRndrFrameBufBeginBlock(0);
    for (int32_t k = 0; k < entries; ++k) {
        const uint32_t mi = record->materials[k];
        // A bad material or mesh number drops this one entry; the rest of the level is still
        // drawn.
        if (!scene->materials || mi >= uint32_t(scene->materialCount))
            continue;
        QoMaterial* material = SceneDrawEntryMaterial(scene->materials[mi]);
        if (!material || !SceneDrawFilterPasses(material))
            continue;
        const int32_t meshIndex = QoSceneLevelMesh(record, k);
        if (!draw || !draw->meshes || meshIndex < 0 || meshIndex >= draw->meshCount)
            continue;
        const QoSceneMesh* part = &draw->meshes[meshIndex];
        if (v && !(QoRenderListCurrent && QoRndrRenderPass == 2 && (material->kind & 0x0F))) {
            QoRenderList* binding = nullptr;
            QoDrawList* list = SceneDrawListFor(material, &binding);
            if (list && binding) {
                QoRndrListSyncLighting(binding, &binding->lighting, &QoRndrStateRec, list);
                QoRndrSubmitPart(part, world, material, list, lighting, joints, weights, fade,
                                 record, drawFlags, second, previous);
            }
        }
        // A rigid part of an object that reaches a shadow view is drawn into
        // the shadow views its masks allow.
        if (casts && !joints && part->renderMesh && part->kind != kQoGeomSpecial &&
            part->kind != kQoGeomBlended && QoObjectDrawCasts(material, drawFlags)) {
            if (QoWorldPrevRecord* caster =
                    QoWorldRecordBuild(world, material, part->renderMesh, 0, drawFlags))
                QoRndrShadowCasterDraws(material, caster, part->renderMesh, QoLightMaskWords());
        }
        // Depends on p, not on v, so it also runs for objects the main view does not show.
        if (p && QoRndrCastingOn && SceneDrawMaterialCasts(material)) {
            for (int32_t j = 0; j < view->projectorCount; ++j) {
                QoViewProjector& projector = view->projectors[j];
                if (!projector.active || !projector.enabled)
                    continue;
                for (int32_t s = 0; s < kQoProjectorSubViews; ++s) {
                    QoProjectorSubView& sub = projector.subViews[s];
                    // Bit s of the mask enables sub-view s; a sub-view without a list is passed
                    // over.
                    if (!((projector.subViewMask >> s) & 1) || !sub.list)
                        continue;
                    sub.scene = scene;
                    QoDrawList* list = sub.list->drawList ? sub.list->drawList : &sub.list->list;
                    // Pushed for each part without a check for repeats, unlike the private list,
                    // which remembers its material. The lighting record is left out for these
                    // views.
                    QoDrawListPush(list, kQoCmdMaterial, kQoCmdKindCall, material);
                    QoRndrListSyncLighting(sub.list, &sub.list->lighting, &QoRndrStateRec, list);
                    QoRndrSubmitPart(part, world, material, list, nullptr, joints, weights, fade,
                                     record, drawFlags, second, previous);
                }
            }
        }
    }
    QoRndrFrameBufEndBlock();
    if (pushed)
        QoRndrRestoreLightingState();
    // Reports the main view only: an object drawn just into projectors returns 0.
    return finish(v);
}

// ---------------------------------------------------------------------------
// The object draw

int32_t QoObjectDraw(const QoHSpecial* handle, const QoMtx* matrix, int32_t mode,
                     const QoMtx* previous, const float* fade, uint32_t flags, const QoMtx*) {
    if (!handle || !handle->scene || !handle->instance)
        return 0;
    // A previous matrix counts only in the mode that asks for it; in the other modes it is dropped
    // even when given.
    const QoMtx* prev = mode == kQoObjectDrawWithPrevious ? previous : nullptr;
    return QoRndrDrawInstance(handle, matrix, nullptr, nullptr, flags, nullptr, prev, fade) ? 1 : 0;
}

int32_t QoRndrDrawInstanceFaded(const QoHSpecial* handle, const QoMtx* matrix, float fade,
                                const QoMtx*) {
    // The call is recorded before its arguments are checked, so rejected calls are counted too and
    // a null handle or matrix is stored as an empty one.
    ++QoFadedDraws.calls;
    QoFadedDraws.handle = handle ? *handle : QoHSpecial{};
    QoFadedDraws.fade = fade;
    QoFadedDraws.matrix = matrix ? *matrix : QoMtx{};
    if (!handle || !handle->instance || !(fade > 0.0f))
        return 0;
    // A full fade is an ordinary draw and leaves the global fade state alone.
    if (fade >= 1.0f)
        return QoRndrDrawInstance(handle, matrix, nullptr, nullptr, 0, nullptr);
    // The fade travels through the global tint and not as an alpha argument. The mode is read
    // first so that the same one is handed over when the fade is switched off after the draw.
    const uint8_t tintMode = QoRndrStateRec.tintMode;
    QoRndrFadeAlpha = fade;
    QoRndrDrawFlags |= 1u;
    QoRndrFadeActive = 1;
    QoRndrSetGlobalFade(1, tintMode, fade, QoRndrStateRec.tintColour);
    const int32_t drawn = QoRndrDrawInstance(handle, matrix, nullptr, nullptr, 0, nullptr);
    QoRndrDrawFlags &= ~1u;
    QoRndrFadeActive = 0;
    QoRndrSetGlobalFade(0, tintMode, QoRndrFadeAlpha, QoRndrStateRec.tintColour);
    return drawn;
}

// ---------------------------------------------------------------------------
// Special draws

namespace {
// A single state for the whole program: an override stays in force until it is set again or reset.
constinit QoSpecialBlendState g_sceneDrawBlend = {};

bool SceneDrawValid(const QoHSpecial* handle) {
    return handle && handle->scene && handle->instance;
}
}  // namespace

void QoSpecialSetDrawOverride(const QoSpecialBlend* records, int32_t count, int32_t on) {
    // Cleared before the arguments are checked, so a call with on at 0, no records or no count
    // switches the override off. Records beyond kQoSpecialBlendMax are dropped.
    g_sceneDrawBlend = QoSpecialBlendState{};
    if (!on || !records || count <= 0)
        return;
    g_sceneDrawBlend.on = 1;
    g_sceneDrawBlend.count = count < kQoSpecialBlendMax ? count : kQoSpecialBlendMax;
    for (int32_t i = 0; i < g_sceneDrawBlend.count; ++i)
        g_sceneDrawBlend.records[i] = records[i];
}

// Returns the live state, so a pointer kept by a caller sees later changes.
const QoSpecialBlendState* QoSpecialDrawOverride() { return &g_sceneDrawBlend; }

int32_t QoSpecialDraw(const QoHSpecial* handle, const QoMtx* matrix, uint32_t flags) {
    if (!SceneDrawValid(handle))
        return 0;
    return QoObjectDraw(handle, matrix, kQoObjectDrawPlain, nullptr, nullptr, flags, nullptr);
}

// The previous matrix comes before the current one here; swapping them would still compile.
int32_t QoSpecialDrawPrev(const QoHSpecial* handle, const QoMtx* previous, const QoMtx* matrix) {
    if (!SceneDrawValid(handle))
        return 0;
    return QoObjectDraw(handle, matrix, kQoObjectDrawWithPrevious, previous, nullptr, 0, nullptr);
}

int32_t QoSpecialDrawFull(const QoHSpecial* handle, const QoMtx* previous, const QoMtx* matrix,
                          const float* fade, uint32_t flags, const QoMtx* extra) {
    if (!SceneDrawValid(handle))
        return 0;
    return QoObjectDraw(handle, matrix, kQoObjectDrawWithPrevious, previous, fade, flags, extra);
}

int32_t QoSpecialDrawAt(const QoHSpecial* handle, const QoMtx* matrix) {
    if (!SceneDrawValid(handle))
        return 0;
    const QoMtx* own = QoSpecialGetMtx(handle);
    if (!own)
        return 0;
    QoMtx placed;
    // The given matrix is applied after the special's own, so it moves the object from where it
    // already stands. Null draws it in place.
    if (matrix)
        QoMtxMul(&placed, own, matrix);
    else
        placed = *own;
    return QoObjectDraw(handle, &placed, kQoObjectDrawPlain, nullptr, nullptr, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Scene draws

int32_t QoSceneDraw(QoScene* scene) {
    // The drawn flag stops a second draw of the same scene until something clears it.
    if (!scene || !QoSceneDrawEnabled || (scene->drawFlags & kQoSceneDrawn))
        return 0;
    QoSceneDrawBlock* draw = scene->draw;
    if (draw && draw->renderState) {
        std::memcpy(draw->renderState, QoSceneRenderStateTemplate, kQoSceneRenderStateSize);
        std::memset(draw->renderState, 0, 6 * sizeof(uint32_t));
    }
    QoSceneZoneRecord record = {};
    const QoSceneZoneRecord* zones = QoSceneZoneVisibility(scene, &record);
    // Statics are drawn here unless the zone record says they are done. A null record means no
    // zone culling, not nothing to draw.
    if (!zones || !(zones->flags & kQoZoneRecordStaticDone))
        QoSceneDrawStatic(scene, zones);
    // Set only when there is a zone record; a scene without one can be drawn again by the next
    // call.
    if (zones)
        scene->drawFlags |= kQoSceneDrawn;
    const int32_t drawn =
        (scene->drawFlags & kQoSceneNoInstances) ? 0 : SceneDrawInstances(scene, zones, true);
    // Lights of the view that cast with method 2 take the scene as a caster.
    if (QoLightSettings.shadowsEnabled && QoLightSettings.shadowMethod == 2) {
        QoView* view = QoViewCurrentRecord();
        // The stored count is held to the size of the list before it is used as the loop's bound.
        const int32_t count = std::clamp(view->listCounts[0], 0, kQoViewListMax);
        for (int32_t i = 0; i < count; ++i) {
            // The list entry is taken as a QoLight first and then tested for its real type; lights
            // that are not dynamic give null and are skipped.
            auto* light = dynamic_cast<QoDynamicLight*>(static_cast<QoLight*>(view->lists[0][i]));
            if (light && light->shadowKind != 0 && light->shadowKind != 3 && light->castsShadows)
                QoShadowLightAddSceneCasters(light, scene);
        }
    }
    return drawn;
}

int32_t QoSceneDrawPlain(QoScene* scene) {
    // Draws the instances alone, with no statics, no tint and no render-state copy, and neither
    // checks nor sets the drawn flag. A scene that allows no instances returns 1 here, where
    // QoSceneDraw returns 0.
    if (!scene)
        return 0;
    if (scene->drawFlags & kQoSceneNoInstances)
        return 1;
    QoSceneZoneRecord record = {};
    return SceneDrawInstances(scene, QoSceneZoneVisibility(scene, &record), false);
}

// ---------------------------------------------------------------------------
// The current camera

QoCamera* QoRndrSetCamera(void* context, QoCamera* camera, int32_t keepPlanes) {
    // A null camera changes nothing and leaves the earlier one current.
    if (!camera)
        return nullptr;
    QoRenderTraceAdd(kQoRopSetCamera, -1, camera->poolIndex);
    QoRndrPassRecord.cameraContext = context;
    QoRndrPassRecord.cameraFlag = keepPlanes;
    // An aspect of 0 means not set and is filled in on the caller's camera as the inverse of the
    // engine's ratio: 1.6 gives 0.625. If that ratio is 0 as well, the field stays 0 and no
    // division is made.
    if (camera->aspect == 0.0f) {
        const float ratio = QoGetAspectRatio();
        if (ratio != 0.0f)
            camera->aspect = 1.0f / ratio;
    }
    QoCameraUpdateMatrices(camera);
    // With keepPlanes the camera's planes stay as the caller left them.
    if (!keepPlanes)
        QoCameraUpdatePlanes(camera);
    // Copied after the updates, so the copy carries the fresh matrices. QoCameraCurrent points to
    // the copy, so later changes to the caller's camera have no effect until it is set again.
    QoRndrCameraCopy = *camera;
    QoCameraCurrent = &QoRndrCameraCopy;
    QoRndrCopyCamera();
    QoRndrSetSpecularLight(nullptr, nullptr);
    QoView* view = QoViewCurrentRecord();
    view->hasCamera = 1;
    view->cameraMtx = camera->viewProjScreen;
    QoViewCullingSet(camera);
    QoOcclusionInvalidate();
    // The camera is fully installed by now; a locked view only skips the lights and the shadow-map
    // flag below.
    if (QoRndrViewLocked)
        return QoCameraCurrent;
    // The lights handed over for this view first, then the rest of the pool.
    for (int32_t i = 0; i < QoDeferredLightCount(QoViewCurrentIndex); ++i)
        if (QoLight* l = QoDeferredLightAt(QoViewCurrentIndex, i); l->enabled)
            QoViewAddLight(view, l);
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i)
        if (QoDynamicLightInUse[i] && QoDynamicLightPool[i].enabled)
            QoViewAddLight(view, &QoDynamicLightPool[i]);
    // Culling has to follow the adding of the lights, and the shadow-map flag is read after it.
    // Its result is what the caller gets back, not necessarily QoCameraCurrent.
    QoCamera* culled = QoViewCullLights(view, QoCameraCurrent);
    // The object draws register their boxes with the view's shadow-map
    // lights while it has any.
    if (QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoViews)
        QoViewShadowMapLights[QoViewCurrentIndex] = QoViewLights(view)->hasShadowM2;
    return culled;
}

// Puts this code's own globals and the draw override back to their starting values. The current
// camera, the view and the record of faded draws are not touched.
void QoSceneDrawResetForTests() {
    g_sceneDrawBlend = QoSpecialBlendState{};
    QoSceneDrawEnabled = 1;
    QoSceneZoneCullingEnabled = 1;
    std::memset(QoSceneRenderStateTemplate, 0, sizeof QoSceneRenderStateTemplate);
    QoRndrViewLocked = 0;
    QoRndrDrawFlags = 0;
    QoRndrFadeActive = 0;
    QoRndrFadeAlpha = 1.0f;
}
