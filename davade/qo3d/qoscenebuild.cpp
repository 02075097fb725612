// QoSceneBuild and QoSceneDescFree: the description's arrays become the
// scene's, every number checked against what it indexes.
#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorndrframe.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qosceneformat.h"
#include "davade/qo3d/qotexanimset.h"
#include "davade/qomath/qomtx.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Stands for "none" in the 16-bit animIndex and instanceIndex of a track, where the 32-bit
// kQoSceneNone would not fit. The count limits keep it free: at most 0xFFFF anims gives a highest
// index of 0xFFFE, and fewer than 0xFFFF instances ends lower still.
constexpr uint16_t kSceneBuildNoIndex = 0xFFFF;

// Subtracts instead of adding first and count, whose sum could wrap: first 0xFFFFFFFF with count 2
// would add up to 1 and seem to fit a total of 10. An empty range at first == total passes, so
// callers must not take the address of element first when count is 0.
bool SceneBuildRange(uint32_t first, uint32_t count, uint32_t total) {
    return first <= total && count <= total - first;
}

// The build's allocation and checks: the first failure sticks.
struct SceneBuilder {
    const QoAllocator* a;
    QoSceneDesc* d;
    // Once false it stays false; Take then hands out nothing and Check keeps answering false, so a
    // builder may run on after a failure and let its caller test this.
    bool ok = true;
    std::vector<void*> taken;  // callback blocks, freed when the build fails

    // Gives zeroed memory, so a field a builder leaves unset reads as 0 or null. Null has two
    // meanings: a size of 0, which is no failure, or a failed build. Where a count may be 0, test
    // ok and not the pointer.
    void* Take(uint64_t size) {
        if (!ok || size == 0)
            return nullptr;
        // The size is compared in 64 bits before it is narrowed; 0x100000010 bytes would otherwise
        // become a request for 16.
        void* p = size < UINT32_MAX ? QoMemArenaAlloc(a, static_cast<uint32_t>(size), 16) : nullptr;
        if (!p) {
            ok = false;
            return nullptr;
        }
        // With the other allocator modes nothing is recorded, and Fail leaves their blocks to the
        // allocator's owner.
        if (a->mode == kQoAllocatorCallbacks)
            taken.push_back(p);
        std::memset(p, 0, size);
        return p;
    }
    template <class T>
    T* Array(uint64_t n) {
        // The product is formed in 64 bits, so Take sees the real size. No constructor runs here:
        // types that need one are constructed in place by the caller, as QoSceneInstance,
        // QoSceneInstanceInfo and QoMaterial are.
        return n ? static_cast<T*>(Take(n * sizeof(T))) : nullptr;
    }
    // Returns the state of the whole build, not just this condition: after an earlier failure a
    // true condition still gives false. The condition is evaluated before the call, so anything it
    // reads must be valid even then.
    bool Check(bool condition) {
        ok = ok && condition;
        return ok;
    }
    const char* Name(uint32_t offset) {
        // Offset 0 means "no name" and is no failure. Any other offset yields a pointer into the
        // description's names block, not a copy.
        if (offset == 0)
            return nullptr;
        if (!Check(offset < d->names.Count()))
            return nullptr;
        return &d->names[offset];
    }
    // An index or kQoSceneNone: true when usable.
    bool Index(uint32_t index, uint32_t count, bool noneAllowed = true) {
        // With noneAllowed, a true result still leaves kQoSceneNone to be handled before the index
        // is used. Pass false where the caller indexes straight away.
        return Check(index < count || (noneAllowed && index == kQoSceneNone));
    }
    // Gives back what Take recorded, the QoScene itself included, so no pointer from this build
    // may be used afterwards. The list is emptied, which makes a second call do nothing.
    void Fail() {
        if (a->mode == kQoAllocatorCallbacks)
            for (void* p : taken)
                QoMemArenaFree(p, a);
        taken.clear();
    }
};

template <class T>
T* SceneBuildAdopt(QoArray<T>& array) {
    // Hands over the array's own storage without copying, so the description must live as long as
    // the scene. An empty array has no element 0 to point at and gives null.
    return array.Count() ? array.GetAt(0) : nullptr;
}

// Converts stored commands into native ones. Code 128 keeps its material
// number in the data word until the materials exist (SceneBuildMaterials).
// A list that is run (ends true) must end with a command that stops the run;
// the static-object table is entered command by command.
QoDrawCmd* SceneBuildCommands(SceneBuilder& b, QoArray<QoSceneCmdDesc>& in, QoSceneDrawBlock* draw,
                              std::vector<QoDrawCmd*>* materialFixups, bool ends) {
    uint32_t n = in.Count();
    // The block is allocated at its full size and never moves. Jump targets and the addresses
    // collected in materialFixups depend on that.
    QoDrawCmd* out = b.Array<QoDrawCmd>(n);
    // An empty list gives a null block with ok still true, so the flag is tested and not the
    // pointer.
    if (!b.ok)
        return nullptr;
    // The run must end inside the list: the last command ends it.
    if (ends && n &&
        !b.Check(in[n - 1].kind != kQoCmdKindSkip && in[n - 1].kind != kQoCmdKindJump &&
                 in[n - 1].kind != kQoCmdKindCall))
        return nullptr;
    for (uint32_t i = 0; i < n && b.ok; ++i) {
        const QoSceneCmdDesc& c = in[i];
        QoDrawCmd& o = out[i];
        o.code = c.code;
        o.kind = c.kind;
        uint32_t op = c.operand;
        switch (c.code) {
            case kQoCmdMaterial:
                // The address of the output command is remembered, and SceneBuildMaterials later
                // swaps the number in data for a material pointer. The range check has to happen
                // here, as the swap indexes without one.
                if (b.Index(op, b.d->materials.Count(), false))
                    materialFixups->push_back(&o);
                o.data = reinterpret_cast<void*>(uintptr_t(op));
                break;
            case kQoCmdWorld:
                // The matrix, lightmap and draw-description tables of the draw block must be
                // filled before this function runs, since commands take addresses in them.
                if (b.Index(op, draw->matrixCount, false))
                    o.data = &draw->matrices[op];
                break;
            case kQoCmdBlockJumpA:
                // Forward only, to a command of the list.
                if (b.Check(op >= 1 && op < n - i))
                    o.data = &out[i + op];
                break;
            case kQoCmdLightmapB:
                if (b.Index(op, draw->lightmapCount, false))
                    o.data = &draw->lightmaps[op];
                break;
            case kQoCmdDrawMeshFadedB:
                if (b.Index(op, draw->drawDescCount, false)) {
                    // Each such command gets a record of its own. Its first two fields are in the
                    // opposite order to QoSceneDrawDesc, so second is stored before first.
                    auto* r = b.Array<QoSceneDrawRecord>(1);
                    if (r) {
                        const QoSceneDrawDesc& s = draw->drawDescs[op];
                        *r = {s.second, s.first, s.count, s.data};
                        o.data = r;
                    }
                }
                break;
            default:
                // Any other command carries no pointer: it may neither jump nor
                // call a handler with its operand.
                b.Check(c.kind != kQoCmdKindJump && c.kind != kQoCmdKindCall);
                o.data = reinterpret_cast<void*>(uintptr_t(op));
                break;
        }
        // For the other codes data is a matrix, a lightmap, a record or a plain number, and a jump
        // kind would make the run continue there as if it were a command.
        if (c.code != kQoCmdBlockJumpA)
            b.Check(c.kind != kQoCmdKindJump);
    }
    // After a failed check this may be a partly filled block; callers look at ok before they use
    // it.
    return out;
}

// Builds the meshes first and then the mesh parts, whose mesh numbers are checked against the mesh
// count. Vertices, indices, bones and part tables stay in the description's arrays and are pointed
// at. Materials do not exist yet, so their numbers are checked against the description's count.
void SceneBuildMeshes(SceneBuilder& b, QoSceneDrawBlock* draw) {
    QoSceneDesc* d = b.d;
    draw->meshCount = static_cast<int32_t>(d->meshes.Count());
    draw->meshes = b.Array<QoSceneMesh>(draw->meshCount);
    for (int32_t i = 0; i < draw->meshCount && b.ok; ++i) {
        const QoSceneMeshDesc& s = d->meshes[i];
        QoSceneMesh& m = draw->meshes[i];
        m.name = b.Name(s.name);
        m.format = s.format;
        m.stride = s.stride;
        m.vertexCount = s.vertexCount;
        // Computed in 64 bits: 0x10000000 vertices of stride 32 are 2^33 bytes, which in 32 bits
        // would wrap to 0 and pass the range check.
        uint64_t bytes = uint64_t(s.vertexCount) * s.stride;
        // The first comparison shows that bytes fits 32 bits, which makes the narrowing cast in
        // the next one lossless. Keep them in this order.
        if (!b.Check(bytes <= d->vertexData.Count() &&
                     SceneBuildRange(s.vertexOffset, uint32_t(bytes), d->vertexData.Count()) &&
                     SceneBuildRange(s.indexFirst, s.indexCount, d->indexData.Count()) &&
                     b.Index(s.material, d->materials.Count())))
            return;
        // An empty range may start at the very end of the array, where there is no element to take
        // the address of, so it becomes null.
        m.vertices = bytes ? &d->vertexData[s.vertexOffset] : nullptr;
        m.indexCount = s.indexCount;
        m.indices = s.indexCount ? &d->indexData[s.indexFirst] : nullptr;
        m.material = s.material == kQoSceneNone ? -1 : static_cast<int32_t>(s.material);
        // Each index must name one of this mesh's own vertices. A mesh with indices but no
        // vertices fails at its first index.
        for (uint32_t k = 0; k < s.indexCount && b.ok; ++k)
            b.Check(d->indexData[s.indexFirst + k] < s.vertexCount);
        // The kind is stored in one byte, so a larger value is refused here instead of being cut
        // off by the cast.
        if (!b.Check(s.kind <= 0xFF &&
                     SceneBuildRange(s.boneFirst, s.boneCount, d->meshBones.Count())))
            return;
        m.kind = static_cast<uint8_t>(s.kind);
        m.bones = s.boneCount ? &d->meshBones[s.boneFirst] : nullptr;
        m.boneCount = s.boneCount;
    }
    draw->meshPartCount = static_cast<int32_t>(d->meshParts.Count());
    draw->meshParts = b.Array<QoSceneMeshPart>(draw->meshPartCount);
    for (int32_t i = 0; i < draw->meshPartCount && b.ok; ++i) {
        const QoSceneMeshPartDesc& s = d->meshParts[i];
        if (!b.Check(
                b.Index(s.mesh, draw->meshCount) &&
                SceneBuildRange(s.materialFirst, s.materialCount, d->meshPartMaterials.Count())))
            return;
        // With a partFirst, the part has a list of mesh numbers parallel to its materials: entry k
        // of one goes with entry k of the other. Without it, meshes stays null and mesh alone
        // names the mesh.
        const bool perEntry = s.partFirst != kQoSceneNone;
        if (!b.Check(s.flags <= 0xFFFF && s.materialCount <= 0xFFFF &&
                     (!perEntry ||
                      SceneBuildRange(s.partFirst, s.materialCount, d->meshPartMeshes.Count()))))
            return;
        QoSceneMeshPart& p = draw->meshParts[i];
        p.mesh = s.mesh == kQoSceneNone ? -1 : static_cast<int32_t>(s.mesh);
        p.materialCount = static_cast<int32_t>(s.materialCount);
        p.materials = s.materialCount ? &d->meshPartMaterials[s.materialFirst] : nullptr;
        p.flags = static_cast<uint16_t>(s.flags);
        p.meshes = perEntry && s.materialCount ? &d->meshPartMeshes[s.partFirst] : nullptr;
        // Entries in these lists have no "none" value: every material and mesh number must exist.
        // The single mesh number of the part may be kQoSceneNone.
        for (uint32_t k = 0; k < s.materialCount && b.ok; ++k)
            b.Check(p.materials[k] < d->materials.Count() &&
                    (!p.meshes || p.meshes[k] < uint32_t(draw->meshCount)));
    }
}

// Builds animations, then frame tables, then tracks, because a track is checked against the first
// two. Instances come later, so a track's instance number is compared with the description's
// count.
void SceneBuildAnimation(SceneBuilder& b, QoScene* scene) {
    QoSceneDesc* d = b.d;
    if (!b.Check(d->anims.Count() <= 0xFFFF && d->tracks.Count() <= 0xFFFF))
        return;
    scene->animCount = static_cast<uint16_t>(d->anims.Count());
    scene->anims = b.Array<const void*>(scene->animCount);
    for (uint32_t i = 0; i < scene->animCount && b.ok; ++i) {
        const QoSceneAnimDesc& s = d->anims[i];
        // An empty animation keeps its slot as null, so the numbers of those after it do not
        // shift.
        if (s.size == 0)
            continue;
        if (!b.Check(SceneBuildRange(s.offset, s.size, d->animData.Count())))
            return;
        // A copy of its own, aligned, checked before any sampling.
        void* copy = b.Take(s.size);
        if (!copy)
            return;
        std::memcpy(copy, &d->animData[s.offset], s.size);
        // The size test comes first so that QoAnimCheck is not called on a block shorter than a
        // header. The pointer enters the table only after both pass.
        if (!b.Check(s.size >= kQoAnimHeaderSize && QoAnimCheck(copy, s.size)))
            return;
        scene->anims[i] = copy;
    }
    scene->frameTableCount = static_cast<int32_t>(d->frameSeqs.Count());
    // Times and values must be equally long, since the single range check on the times below also
    // vouches for the values.
    if (!b.Check(scene->frameTableCount < 1024 &&
                 d->frameKeyTimes.Count() == d->frameKeyValues.Count()))
        return;
    scene->frameTable = b.Array<QoSceneFrameSeq>(scene->frameTableCount);
    for (int32_t i = 0; i < scene->frameTableCount && b.ok; ++i) {
        const QoSceneFrameSeqDesc& s = d->frameSeqs[i];
        if (!b.Check(s.keyCount <= 256 && s.frameCount <= 0xFFFF &&
                     SceneBuildRange(s.keyFirst, s.keyCount, d->frameKeyTimes.Count())))
            return;
        QoSceneFrameSeq& f = scene->frameTable[i];
        f.keyCount = static_cast<uint16_t>(s.keyCount);
        f.frameCount = static_cast<uint16_t>(s.frameCount);
        f.times = s.keyCount ? &d->frameKeyTimes[s.keyFirst] : nullptr;
        f.values = s.keyCount ? &d->frameKeyValues[s.keyFirst] : nullptr;
    }
    scene->trackCount = static_cast<uint16_t>(d->tracks.Count());
    scene->tracks = b.Array<QoSceneTrack>(scene->trackCount);
    for (uint32_t i = 0; i < scene->trackCount && b.ok; ++i) {
        const QoSceneTrackDesc& s = d->tracks[i];
        // The table number in the flags counts from 1, with 0 for none: entry 3 means
        // frameTable[2], and an entry equal to frameTableCount is the last table.
        uint32_t entry = s.flags >> kQoTrackTableShift;
        uint32_t seqKey = (s.flags & kQoTrackSeqMask) >> kQoTrackSeqShift;
        // The entry is compared with the table count before frameTable[entry - 1] is read, so the
        // order matters. With 4 keys, seqKey may be 0 to 3; 0 also passes for a table without
        // keys.
        if (!b.Check(b.Index(s.anim, scene->animCount) &&
                     b.Index(s.instance, d->instances.Count()) &&
                     entry <= uint32_t(scene->frameTableCount) &&
                     (entry == 0 || seqKey < scene->frameTable[entry - 1].keyCount || seqKey == 0)))
            return;
        QoSceneTrack& t = scene->tracks[i];
        // Instances point at this matrix. The zeroed block would be a matrix that collapses
        // everything to a point, so it starts as identity.
        QoMtxSetIdentity(&t.mtx);
        t.rate = s.rate;
        t.holdTime = s.holdTime;
        t.startTime = s.startTime;
        t.time = s.time;
        t.flags = s.flags;
        t.lastTime = -1.0f;
        t.animIndex = s.anim == kQoSceneNone ? kSceneBuildNoIndex : static_cast<uint16_t>(s.anim);
        t.instanceIndex =
            s.instance == kQoSceneNone ? kSceneBuildNoIndex : static_cast<uint16_t>(s.instance);
    }
}

// Needs the tracks and the mesh parts in place, as each instance may store addresses inside both
// arrays.
void SceneBuildInstances(SceneBuilder& b, QoScene* scene, QoSceneDrawBlock* draw) {
    QoSceneDesc* d = b.d;
    // Keeps 0xFFFF free as the "none" of a track's instanceIndex. The tracks have already narrowed
    // their instance numbers by now; if there are too many instances, this check fails the whole
    // build and the narrowed values go with it.
    if (!b.Check(d->instances.Count() < 0xFFFF))
        return;
    draw->instanceCount = static_cast<int32_t>(d->instances.Count());
    draw->instances = b.Array<QoSceneInstance>(draw->instanceCount);
    for (int32_t i = 0; i < draw->instanceCount && b.ok; ++i) {
        const QoSceneInstanceDesc& s = d->instances[i];
        // The selection list is handed on without its length, so it has to end in 0. With
        // partSelectFirst 4 and count 3, element 6 must be 0.0. The range check stands before that
        // read and protects it.
        if (!b.Check(
                b.Index(s.track, scene->trackCount) &&
                SceneBuildRange(s.partSelectFirst, s.partSelectCount, d->partSelects.Count()) &&
                (s.partSelectCount == 0 ||
                 d->partSelects[s.partSelectFirst + s.partSelectCount - 1] == 0.0f) &&
                SceneBuildRange(s.meshPartFirst, s.meshPartCount, d->meshParts.Count())))
            return;
        // Constructed in place so that fields not assigned below have the type's own defaults
        // rather than plain zero bytes.
        QoSceneInstance* inst = new (&draw->instances[i]) QoSceneInstance();
        inst->matrix = s.matrix;
        inst->baseMatrix = s.baseMatrix;
        inst->boundsMin = s.boundsMin;
        inst->boundsMax = s.boundsMax;
        inst->sphereCentre = s.sphereCentre;
        inst->sphereRadius = s.sphereRadius;
        inst->flags = s.flags;
        inst->visibilityIndex = i;
        inst->offset = s.offset;
        inst->name = b.Name(s.name);
        inst->partSelect = s.partSelectCount ? &d->partSelects[s.partSelectFirst] : nullptr;
        inst->meshParts = s.meshPartCount ? &draw->meshParts[s.meshPartFirst] : nullptr;
        inst->meshPartCount = static_cast<int32_t>(s.meshPartCount);
        // An instance without a track keeps the constructor's trackIndex and anim. With one, anim
        // points into the track array itself, so that array must not be moved.
        if (s.track != kQoSceneNone) {
            inst->trackIndex = static_cast<uint16_t>(s.track);
            inst->anim = &scene->tracks[s.track].mtx;
        }
        inst->windSway[0] = s.windSway[0];
        inst->windSway[1] = s.windSway[1];
    }
}

// Static objects are kept in parallel arrays that are adopted as they are; just the commands, the
// levels and the usage words are newly allocated. It must run after the draw block's matrices,
// lightmaps and draw descriptions, which the static commands refer to.
void SceneBuildStatics(SceneBuilder& b, QoSceneDrawBlock* draw, std::vector<QoDrawCmd*>* fixups) {
    QoSceneDesc* d = b.d;
    QoSceneStatics& st = draw->statics;
    st.commandCount = static_cast<int32_t>(d->staticCommands.Count());
    st.commands = SceneBuildCommands(b, d->staticCommands, draw, fixups, false);
    st.objectCount = static_cast<int32_t>(d->staticFlags.Count());
    uint32_t objects = d->staticFlags.Count();
    // Parallel arrays must agree in length, as one count serves them all later. 100 objects need
    // 200 bounds, and either 200 fades or none. The doubling is done in 64 bits so that it cannot
    // wrap.
    if (!b.Check(d->staticBounds.Count() == 2ull * objects &&
                 (d->staticFades.Count() == 0 || d->staticFades.Count() == 2ull * objects) &&
                 d->staticDistances.Count() == d->staticDrawDistances.Count() &&
                 d->staticMaterialIndices.Count() == d->staticCommandIndices.Count()))
        return;
    st.flags = SceneBuildAdopt(d->staticFlags);
    st.bounds = SceneBuildAdopt(d->staticBounds);
    st.fades = SceneBuildAdopt(d->staticFades);
    st.distances = SceneBuildAdopt(d->staticDistances);
    st.drawDistances = SceneBuildAdopt(d->staticDrawDistances);
    // One length covers both distances and drawDistances, which were just found to be equally
    // long.
    st.levelTableLength = static_cast<int32_t>(d->staticDistances.Count());
    st.levelCount = static_cast<int32_t>(d->staticLevels.Count());
    st.levels = b.Array<QoSceneStaticLevel>(st.levelCount);
    for (int32_t i = 0; i < st.levelCount && b.ok; ++i) {
        const QoSceneStaticLevelDesc& s = d->staticLevels[i];
        if (!b.Check(s.lightmap <= 0xFFFF && s.count <= 0xFFFF &&
                     SceneBuildRange(s.first, s.count, d->staticMaterialIndices.Count())))
            return;
        QoSceneStaticLevel& l = st.levels[i];
        l.entryCount = static_cast<uint16_t>(s.count);
        l.lightmap = static_cast<uint16_t>(s.lightmap);
        l.materialIndices = s.count ? &d->staticMaterialIndices[s.first] : nullptr;
        l.commandIndices = s.count ? &d->staticCommandIndices[s.first] : nullptr;
        // Material k and command k of a level belong together. The range check was made on the
        // material list alone and holds for the commands because both lists have the same length.
        for (uint32_t k = 0; k < s.count && b.ok; ++k)
            b.Check(l.materialIndices[k] < d->materials.Count() &&
                    l.commandIndices[k] < uint32_t(st.commandCount));
    }
    // One bit per material, rounded up to whole words: 32 materials take 1 word, 33 take 2. The
    // sum is 64-bit, so adding 31 cannot wrap.
    st.materialUsage = b.Array<uint32_t>((uint64_t(d->materials.Count()) + 31) / 32);
}

// Builds zones and portals, which refer to each other by number, so each side is checked against
// the description's count and their order does not matter. The three light arrays are adopted at
// the end.
void SceneBuildZones(SceneBuilder& b, QoSceneDrawBlock* draw) {
    QoSceneDesc* d = b.d;
    if (!b.Check(d->zones.Count() < 0xFFFF && d->portals.Count() <= 0xFFFF))
        return;
    draw->zoneCount = static_cast<int32_t>(d->zones.Count());
    draw->portalCount = static_cast<int32_t>(d->portals.Count());
    draw->zones = b.Array<QoSceneZone>(draw->zoneCount);
    draw->portals = b.Array<QoScenePortal>(draw->portalCount);
    // No zone can have this number, because the count was limited to below 0xFFFF.
    draw->zoneFrame.cameraZone = 0xFFFF;
    draw->zoneFrame.portalDepth = kQoSceneDefaultPortalDepth;
    for (int32_t i = 0; i < draw->zoneCount && b.ok; ++i) {
        const QoSceneZoneDesc& s = d->zones[i];
        // These three values are stored in single bytes, so 256 would turn into 0 without the
        // limit.
        if (!b.Check(s.planeCount <= 255 && s.portalCount <= 255 && s.level <= 255 &&
                     SceneBuildRange(s.planeFirst, s.planeCount, d->zonePlanes.Count()) &&
                     SceneBuildRange(s.portalFirst, s.portalCount, d->zonePortals.Count())))
            return;
        QoSceneZone& z = draw->zones[i];
        z.planes = s.planeCount ? &d->zonePlanes[s.planeFirst] : nullptr;
        z.portals = s.portalCount ? &d->zonePortals[s.portalFirst] : nullptr;
        z.planeCount = static_cast<uint8_t>(s.planeCount);
        z.portalCount = static_cast<uint8_t>(s.portalCount);
        z.flags = s.flags;
        z.level = static_cast<uint8_t>(s.level);
        for (uint32_t k = 0; k < s.portalCount && b.ok; ++k)
            b.Check(z.portals[k] < d->portals.Count());
    }
    for (int32_t i = 0; i < draw->portalCount && b.ok; ++i) {
        const QoScenePortalDesc& s = d->portals[i];
        // A portal must have an existing zone on both sides; "none" is not accepted. The limits on
        // pointCount and group match the signed 16-bit and 8-bit fields they are cast to.
        if (!b.Check(s.pointCount <= 0x7FFF && s.zoneBehind < d->zones.Count() &&
                     s.zoneFront < d->zones.Count() && s.group >= -128 && s.group <= 127 &&
                     SceneBuildRange(s.pointFirst, s.pointCount, d->portalPoints.Count())))
            return;
        QoScenePortal& p = draw->portals[i];
        p.plane = s.plane;
        p.points = s.pointCount ? &d->portalPoints[s.pointFirst] : nullptr;
        p.pointCount = static_cast<int16_t>(s.pointCount);
        p.zoneBehind = static_cast<uint16_t>(s.zoneBehind);
        p.zoneFront = static_cast<uint16_t>(s.zoneFront);
        p.group = static_cast<int8_t>(s.group);
        p.state = s.state;
    }
    // The divisors are the number of array elements in one light record. 76 elements in lightsA
    // make 2 records; 77 would leave a broken one and fail the build.
    if (!b.Check(d->lightsA.Count() % 38 == 0 && d->lightsB.Count() % 41 == 0 &&
                 d->lightsC.Count() % 40 == 0))
        return;
    // The records are used where they lie, without converting any field, so the layout of the
    // light types has to match the stored data.
    draw->lightsA = reinterpret_cast<QoSceneLightA*>(SceneBuildAdopt(d->lightsA));
    draw->lightACount = static_cast<int32_t>(d->lightsA.Count() / 38);
    draw->lightsB = reinterpret_cast<QoSceneLightB*>(SceneBuildAdopt(d->lightsB));
    draw->lightBCount = static_cast<int32_t>(d->lightsB.Count() / 41);
    draw->lightsC = reinterpret_cast<QoSceneLightC*>(SceneBuildAdopt(d->lightsC));
    draw->lightCCount = static_cast<int32_t>(d->lightsC.Count() / 40);
}

// The order here is fixed by what points at what: meshes before draw descriptions, these with
// matrices and lightmaps before the commands, and mesh parts before instances. After a failure the
// later steps allocate nothing, and the caller discards the result.
QoSceneDrawBlock* SceneBuildDraw(SceneBuilder& b, QoScene* scene, std::vector<QoDrawCmd*>* fixups) {
    QoSceneDesc* d = b.d;
    auto* draw = b.Array<QoSceneDrawBlock>(1);
    if (!draw)
        return nullptr;
    SceneBuildMeshes(b, draw);
    draw->matrixCount = static_cast<int32_t>(d->matrices.Count());
    draw->matrices = SceneBuildAdopt(d->matrices);
    draw->lightmapCount = static_cast<int32_t>(d->lightmaps.Count());
    draw->lightmaps = b.Array<QoLightmapRecord>(draw->lightmapCount);
    for (int32_t i = 0; i < draw->lightmapCount && b.ok; ++i) {
        const QoSceneLightmapDesc& s = d->lightmaps[i];
        QoLightmapRecord& l = draw->lightmaps[i];
        l.kind = s.kind;
        std::memcpy(l.textures, s.textures, sizeof l.textures);
        std::memcpy(l.offset, s.offset, sizeof l.offset);
        l.word = s.word;
    }
    draw->drawDescCount = static_cast<int32_t>(d->drawDescs.Count());
    draw->drawDescs = b.Array<QoSceneDrawDesc>(draw->drawDescCount);
    for (int32_t i = 0; i < draw->drawDescCount && b.ok; ++i) {
        const QoSceneDrawDescDesc& s = d->drawDescs[i];
        // A description without a mesh is allowed and carries a null data pointer.
        if (b.Index(s.mesh, draw->meshCount))
            draw->drawDescs[i] = {s.first, s.second, s.count,
                                  s.mesh == kQoSceneNone ? nullptr : &draw->meshes[s.mesh]};
    }
    draw->commandCount = static_cast<int32_t>(d->commands.Count());
    draw->commands = SceneBuildCommands(b, d->commands, draw, fixups, true);
    // After a failure the commands may be null or half converted while commandCount is still the
    // full number. Material commands hold numbers at this point, not pointers.
    if (b.ok) {
        // The scene's meshes keep no index remap table.
        QoDrawListObject list = {draw->commands, draw->commandCount, nullptr};
        QoDrawListFixUp(&list);
    }
    draw->nodeCount = static_cast<int32_t>(d->nodes.Count());
    draw->nodes = b.Array<QoSceneNode>(draw->nodeCount);
    for (int32_t i = 0; i < draw->nodeCount && b.ok; ++i) {
        const QoSceneNodeDesc& s = d->nodes[i];
        // Leaving the loop is enough: ok is now false, so the builders called below stop at their
        // first check.
        if (!b.Check(SceneBuildRange(s.firstCommand, s.commandCount, d->commands.Count())))
            break;
        QoSceneNode& n = draw->nodes[i];
        n.name = b.Name(s.name);
        n.flags = s.flags;
        n.firstCommand = static_cast<int32_t>(s.firstCommand);
        n.commandCount = static_cast<int32_t>(s.commandCount);
        // Both references start out the same, naming this draw block and the node's own number.
        n.refs[0] = {draw, i};
        n.refs[1] = {draw, i};
    }
    SceneBuildInstances(b, scene, draw);
    draw->renderState = b.Array<uint8_t>(kQoSceneRenderStateSize);
    // Room in steps of 16 bytes, or 128 bits, and never zero: 0 to 120 nodes give 16 bytes, 121
    // nodes give (128 / 128 + 1) * 16 = 32.
    draw->visibilityBytes = ((draw->nodeCount + 7) / 128 + 1) * 16;
    draw->visibility = b.Array<uint8_t>(draw->visibilityBytes);
    SceneBuildStatics(b, draw, fixups);
    SceneBuildZones(b, draw);
    return draw;
}

void SceneBuildTexAnims(SceneBuilder& b, QoScene* scene) {
    QoSceneDesc* d = b.d;
    // Version 0 means that the description has no texture animations, and the scene's set stays
    // null. Any other version is built into a set marked 3.
    if (d->texAnimVersion == 0)
        return;
    if (!b.Check(d->texAnimRecs.Count() <= 0xFFFF))
        return;
    auto* set = b.Array<QoTexAnimSet>(1);
    if (!set)
        return;
    set->version = 3;
    set->recordCount = static_cast<uint16_t>(d->texAnimRecs.Count());
    set->records = b.Array<QoTexAnimRec>(set->recordCount);
    for (uint32_t i = 0; i < set->recordCount && b.ok; ++i) {
        const QoSceneTexAnimRecDesc& s = d->texAnimRecs[i];
        // channelCount goes into a signed 16-bit field and textureCount into an unsigned one,
        // hence the different limits.
        if (!b.Check(s.channelCount <= 0x7FFF && s.textureCount <= 0xFFFF &&
                     SceneBuildRange(s.channelFirst, s.channelCount, d->texAnimChannels.Count()) &&
                     SceneBuildRange(s.textureFirst, s.textureCount, d->texAnimTextures.Count())))
            return;
        QoTexAnimRec& r = set->records[i];
        r.key = s.key;
        std::memcpy(r.materials, s.materials, sizeof r.materials);
        r.id = s.id;
        r.textureCount = static_cast<uint16_t>(s.textureCount);
        r.channelCount = static_cast<int16_t>(s.channelCount);
        // Channels are converted into a block of the record's own, while the textures below stay
        // in the description's array.
        r.channels = b.Array<QoTexAnimChannel>(s.channelCount);
        for (uint32_t k = 0; k < s.channelCount && b.ok; ++k) {
            const QoSceneTexAnimChannelDesc& c = d->texAnimChannels[s.channelFirst + k];
            b.Check(c.kind >= 0 && c.kind <= kQoTexAnimKindLast);
            r.channels[k] = {c.value, c.start, c.length, c.active, c.flags, 0, c.kind};
        }
        r.textures = s.textureCount ? &d->texAnimTextures[s.textureFirst] : nullptr;
        auto* kinds = b.Array<uint16_t>(11);
        // The copy takes the size of the source, so the 11 entries allocated above must be enough
        // for all of s.kindCounts.
        if (kinds)
            std::memcpy(kinds, s.kindCounts, sizeof s.kindCounts);
        r.kindCounts = kinds;
    }
    // Attached last, so a set given up halfway by an early return is not reachable from the scene.
    scene->texAnimSet = set;
}

// Fills what differs from part to part: name, locators, markers and links. The draw block is
// shared, so links of every part point at the same instances, which must already be built.
void SceneBuildPart(SceneBuilder& b, QoScene* part, const QoScenePartDesc& s) {
    QoSceneDesc* d = b.d;
    QoSceneDrawBlock* draw = part->draw;
    if (!b.Check(SceneBuildRange(s.locatorFirst, s.locatorCount, d->locators.Count()) &&
                 SceneBuildRange(s.markerFirst, s.markerCount, d->markers.Count()) &&
                 SceneBuildRange(s.linkFirst, s.linkCount, d->links.Count())))
        return;
    part->partName = b.Name(s.name);
    part->locatorCount = static_cast<int32_t>(s.locatorCount);
    part->locators = b.Array<QoSceneLocator>(s.locatorCount);
    for (uint32_t i = 0; i < s.locatorCount && b.ok; ++i) {
        const QoSceneLocatorDesc& l = d->locators[s.locatorFirst + i];
        part->locators[i] = {b.Name(l.name), l.matrix, {l.bytes[0], l.bytes[1]}};
    }
    part->markerCount = static_cast<int32_t>(s.markerCount);
    part->markers = b.Array<QoSceneMarker>(s.markerCount);
    for (uint32_t i = 0; i < s.markerCount && b.ok; ++i) {
        const QoSceneMarkerDesc& m = d->markers[s.markerFirst + i];
        part->markers[i] = {m.matrix, b.Name(m.name), m.byte};
    }
    part->linkCount = static_cast<int32_t>(s.linkCount);
    part->links = b.Array<QoSceneLink>(s.linkCount);
    for (uint32_t i = 0; i < s.linkCount && b.ok; ++i) {
        const QoSceneLinkDesc& l = d->links[s.linkFirst + i];
        // A link needs both ends, so "none" is refused and both pointers are set together.
        if (b.Index(l.from, draw->instanceCount, false) &&
            b.Index(l.to, draw->instanceCount, false))
            part->links[i] = {&draw->instances[l.from], &draw->instances[l.to]};
    }
}

// Specials, named arrays and the per-instance arrays (shared by the parts).
void SceneBuildLookups(SceneBuilder& b, QoScene* scene) {
    // This runs before the further parts are copied from the first, which is how they come to
    // share these tables.
    QoSceneDesc* d = b.d;
    QoSceneDrawBlock* draw = scene->draw;
    scene->specialCount = static_cast<int32_t>(d->specials.Count());
    scene->specials = b.Array<QoSceneSpecialEntry>(scene->specialCount);
    for (int32_t i = 0; i < scene->specialCount && b.ok; ++i) {
        const QoSceneSpecialDesc& s = d->specials[i];
        // A special may have no instance; it keeps its place in the table with a null pointer.
        if (b.Index(s.instance, draw->instanceCount))
            scene->specials[i] = {
                nullptr, b.Name(s.name),
                s.instance == kQoSceneNone ? nullptr : &draw->instances[s.instance]};
    }
    scene->namedArrayCount = static_cast<int32_t>(d->namedArrays.Count());
    scene->namedArrays = b.Array<QoSceneNamedArray>(scene->namedArrayCount);
    for (int32_t i = 0; i < scene->namedArrayCount && b.ok; ++i) {
        const QoSceneNamedArrayDesc& s = d->namedArrays[i];
        uint64_t bytes = uint64_t(s.count) * 12;
        // The limit on count comes first and keeps bytes at or below 65535 * 12 = 786420, so the
        // cast to 32 bits loses nothing.
        if (!b.Check(s.count <= 0xFFFF &&
                     SceneBuildRange(s.dataOffset, uint32_t(bytes), d->namedData.Count())))
            return;
        scene->namedArrays[i] = {static_cast<uint16_t>(s.count), 12, b.Name(s.name),
                                 bytes ? &d->namedData[s.dataOffset] : nullptr};
    }
    auto* info = b.Array<QoSceneInstanceInfo>(1);
    if (!info)
        return;
    new (info) QoSceneInstanceInfo();
    info->flags = kQoSceneInfoVisibilityBytes;
    info->visibilityCount = draw->instanceCount;
    info->visibility = b.Array<uint8_t>(draw->instanceCount);
    // One byte per instance, taken from its visible flag at build time. The pointer is tested
    // because the allocation may just have failed while the count is not 0.
    for (int32_t i = 0; i < draw->instanceCount && info->visibility; ++i)
        info->visibility[i] = (draw->instances[i].flags & kQoInstanceVisible) ? 1 : 0;
    info->instances = draw->instances;
    info->instanceCount = draw->instanceCount;
    scene->instanceInfo = info;
}

// Makes one record per material description, then one material per entry of the materials list.
// Entries that name the same description share its record, so a change to the record reaches them
// all, but each has a QoMaterial of its own.
void SceneBuildMaterials(SceneBuilder& b, QoScene* scene, const std::vector<QoDrawCmd*>& fixups) {
    QoSceneDesc* d = b.d;
    QoSceneDrawBlock* draw = scene->draw;
    uint32_t descCount = d->materialDescs.Count();
    auto** records = b.Array<QoSceneMtlRecord*>(descCount);
    for (uint32_t i = 0; i < descCount && b.ok; ++i) {
        const QoSceneMtlDesc& s = d->materialDescs[i];
        auto* r = b.Array<QoSceneMtlRecord>(1);
        if (!r)
            return;
        // The order must follow the description's switches: switches 0 and 2 set give two-sided
        // plus alpha test.
        static const uint32_t kBits[5] = {kQoSceneMtlTwoSided, kQoSceneMtlAlphaBlend,
                                          kQoSceneMtlAlphaTest, kQoSceneMtlUnlit,
                                          kQoSceneMtlLightmapped};
        r->name = b.Name(s.name);
        r->shader = b.Name(s.shader);
        for (int k = 0; k < 5; ++k)
            if (s.switches[k])
                r->flags |= kBits[k];
        std::memcpy(r->textures, s.textures, sizeof r->textures);
        std::memcpy(r->colour, s.colour, sizeof r->colour);
        records[i] = r;
    }
    scene->materialCount = static_cast<int32_t>(d->materials.Count());
    scene->materialRecords = b.Array<QoSceneMtlRecord*>(scene->materialCount);
    scene->materials = b.Array<QoMaterial*>(scene->materialCount);
    scene->materialNodes = b.Array<QoSceneNode*>(scene->materialCount);
    for (int32_t i = 0; i < scene->materialCount && b.ok; ++i) {
        const QoSceneMtlRefDesc& s = d->materials[i];
        // The description number is required because it is used as an index at once; the node may
        // be "none".
        if (!b.Check(b.Index(s.description, descCount, false) && b.Index(s.node, draw->nodeCount)))
            return;
        scene->materialRecords[i] = records[s.description];
        auto* m = b.Array<QoMaterial>(1);
        if (!m)
            return;
        scene->materials[i] = new (m) QoMaterial();
        scene->materialNodes[i] = s.node == kQoSceneNone ? nullptr : &draw->nodes[s.node];
    }
    // After a failure the materials table may be null or incomplete, and the commands must not be
    // pointed into it.
    if (!b.ok)
        return;
    // A command whose data holds 3 now gets scene->materials[3]. The list covers the draw commands
    // and the static commands, and its numbers were checked when they were stored.
    for (QoDrawCmd* cmd : fixups)
        cmd->data = scene->materials[reinterpret_cast<uintptr_t>(cmd->data)];
}

// The locator-number table of the description, checked: null (and
// reported) for one longer than the 256 numbers a byte gives or with an
// entry naming no special of the scene; null for none.
const uint8_t* SceneBuildLocatorNumbers(QoSceneDesc* d, const QoScene* first, int32_t* count) {
    *count = 0;
    const uint32_t n = d->locatorNumbers.Count();
    if (n == 0)
        return nullptr;
    const char* why = n > 256 ? "more than 256 numbers" : nullptr;
    // 255 passes whatever the number of specials. With 10 specials, entries 0 to 9 and 255 are
    // accepted and 10 drops the table.
    for (uint32_t i = 0; i < n && !why; ++i)
        if (d->locatorNumbers[i] != 255 && d->locatorNumbers[i] >= uint32_t(first->specialCount))
            why = "an entry names no special";
    if (why) {
        // The table is optional, so a bad one costs a warning and leaves the build's ok flag
        // alone.
        QO_WARNING("locator-number table dropped: %s; the scene numbers no locators", why);
        return nullptr;
    }
    *count = int32_t(n);
    return &d->locatorNumbers[0];
}

}  // namespace

// Turns a description into a chain of QoScene parts and returns the first, or null when a check or
// an allocation fails. The scene points into the description's arrays in many places, so the
// description must stay alive and unchanged while the scene is used. A failed build gives back its
// own blocks and leaves the description to the caller.
QoScene* QoSceneBuild(QoSceneDesc* description, const QoAllocator* allocator) {
    if (!description || !allocator)
        return nullptr;
    SceneBuilder b{allocator, description, true, {}};
    QoSceneDesc* d = description;
    auto* first = b.Array<QoScene>(1);
    // Nothing has been recorded yet, so there is nothing for Fail to give back.
    if (!first)
        return nullptr;
    first->description = d;
    first->nameTable = d->names.Count() ? &d->names[0] : nullptr;
    first->animRate = d->animRate;
    first->version = kQoSceneVersion;
    // Copied along with the rest into later parts, so each of them finds the first one through it.
    first->firstPart = first;
    std::vector<QoDrawCmd*> fixups;
    // Has to come before the draw block, whose instances point at the matrices of the tracks made
    // here.
    SceneBuildAnimation(b, first);
    SceneBuildTexAnims(b, first);
    first->draw = b.ok ? SceneBuildDraw(b, first, &fixups) : nullptr;
    if (b.ok)
        SceneBuildLookups(b, first);
    // Every part: the first, then further records sharing its blocks.
    uint32_t parts = d->parts.Count();
    QoScene* last = first;
    // Part 0 is the first record itself. A description without parts still gives a scene, with no
    // locators, markers or links.
    for (uint32_t i = 0; i < parts && b.ok; ++i) {
        QoScene* part = first;
        if (i > 0) {
            part = b.Array<QoScene>(1);
            if (!part)
                break;
            *part = *first;
            part->partIndex = static_cast<int32_t>(i);
            // The copy brings along the first part's link. By the third part that link names the
            // second, and keeping it would close the chain into a ring.
            part->nextPart = nullptr;
            // The first part already has its own lists when it is copied. They are cleared so that
            // a later part does not appear to own them.
            part->locators = nullptr;
            part->markers = nullptr;
            part->links = nullptr;
            part->locatorCount = part->markerCount = part->linkCount = 0;
            last->nextPart = part;
            last = part;
        }
        SceneBuildPart(b, part, d->parts[i]);
    }
    if (b.ok)
        SceneBuildMaterials(b, first, fixups);
    // Later parts copied the first before its materials existed.
    for (QoScene* p = first->nextPart; p && b.ok; p = p->nextPart) {
        // A field set on the first part after the copying must be passed on like these, or later
        // parts keep the value from before.
        p->materialRecords = first->materialRecords;
        p->materialCount = first->materialCount;
        p->materials = first->materials;
        p->materialNodes = first->materialNodes;
    }
    if (!b.ok) {
        b.Fail();
        return nullptr;
    }
    // The character model last: a refused record leaves every part without
    // a skeleton, the rest of the scene stands.
    bool noRoom = false;
    QoCharModel* model = QoCharModelBuild(d, first, allocator, &noRoom);
    // Separates the two reasons for a null model: a refused record leaves the scene usable, lack
    // of memory fails the whole build.
    if (noRoom) {
        b.Fail();
        return nullptr;
    }
    int32_t numbers = 0;
    const uint8_t* table = SceneBuildLocatorNumbers(d, first, &numbers);
    // Starts at the first part, so all parts share one model and one number table. Either may be
    // null.
    for (QoScene* p = first; p; p = p->nextPart) {
        p->charModel = model;
        p->nameBytes = table;
        p->nameByteCount = numbers;
    }
    return first;
}

// Empties the description's arrays but does not delete d itself. A scene built from it points into
// these arrays and must not be used afterwards.
void QoSceneDescFree(QoSceneDesc* d) {
    if (!d)
        return;
    d->extraIndices.Free();
    d->extraRecs.Free();
    d->linked.Free();
    d->remap.Free();
    d->texEntries.Free();
    d->texAnimTextures.Free();
    d->texAnimChannels.Free();
    d->texAnimRecs.Free();
    // The chunk arrays, last read first freed.
    std::vector<std::pair<void*, void (*)(void*)>> frees;
    // The visitor runs forward only and the arrays differ in type, so each address is stored with
    // a small function that restores its type. The function captures nothing and can therefore be
    // kept as a plain pointer.
    QoSceneForEachChunk(*d, [&](const char*, auto& array) {
        using A = std::remove_reference_t<decltype(array)>;
        frees.push_back({&array, [](void* p) { static_cast<A*>(p)->Free(); }});
    });
    // Walks the list backwards: chunks visited as A, B, C are freed as C, B, A.
    for (auto it = frees.rbegin(); it != frees.rend(); ++it)
        it->second(it->first);
    QoSceneForEachCharChunk(*d, [](const char*, auto& array) { array.Free(); });
    QoSceneForEachCharTailChunk(*d, [](const char*, auto& array) { array.Free(); });
    d->names.Free();
}
