// libFuzzer target for physics data blocks: the bytes, or a block written by
// the tests' writer (version 19, 16 or 9, either byte order) with the input
// laid over it and cut short where it says, are prepared; a block that is
// accepted is made into a world (every entity, joint and controller, rag
// dolls bound to a small model), stepped once and torn down.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "physics/data/pholmsceneinstance.h"
#include "physics/data/tests/pholmdata_support.h"
#include "physics/dynamics/contraption.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/ragdoll.h"

namespace {

// The writer's blocks: a scene with every record kind this form holds.
struct PhmFuzzSeeds {
    PholmTestBlock blocks[6];
    HullBuilder hull;
    KdTerrainBuilder terrain;
    PhmFuzzSeeds() {
        hull.Cube(0.5f);
        terrain.AddGrid(3, 3, 1.0f, -1.5f, -1.5f, [](float x, float z) { return 0.1f * x * z; });
        PholmTestScene s;
        s.names = {"Pelvis", "Spine", "Ground", "Crate", "Lid", "Pool"};
        for (int i = 0; i < 5; ++i)
            s.matrices.push_back({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, float(i), 0, 1}}});
        for (int i = 0; i < 6; ++i)
            s.AddEntity(PholmTestEntity(int16_t(i), int16_t(i < 5 ? i : -1)));
        s.entities[2].motion = 0;
        s.entities[5].kind = 4;
        s.entities[0].owned = s.entities[1].owned = s.entities[3].owned = s.entities[4].owned = 1;
        s.shapes = {PholmTestShape(kPholmShapeRecordCapsule, 0, 0.2f, 0.5f),
                    PholmTestShape(kPholmShapeRecordBox, 1, 0.2f, 0.4f, 0.2f),
                    PholmTestShape(kPholmShapeRecordTerrain, 2, 1.0f, 1.0f, 1.0f),
                    PholmTestShape(kPholmShapeRecordHull, 3, 1.0f, 1.0f, 1.0f),
                    PholmTestShape(kPholmShapeRecordSphere, 4, 0.3f),
                    PholmTestShape(kPholmShapeRecordEllipsoid, 4, 0.3f, 0.2f, 0.1f),
                    PholmTestShape(kPholmShapeRecordBox, 5, 2.0f, 1.0f, 2.0f)};
        s.shapes[2].data = s.shapes[3].data = 0;
        s.shapes[5].matrix = 1;
        PholmJointRecord j = {};
        j.rotationA[3] = j.rotationB[3] = 1.0f;
        j.cone[0] = j.cone[1] = 30.0f;
        j.limits[1] = 45.0f;
        j.bodyA = 0;
        j.bodyB = 1;
        j.kind = 4;
        j.mode1 = j.mode2 = 2;
        PholmJointRecord g = j;
        g.kind = 5;
        g.bodyA = 3;
        g.bodyB = 4;
        PholmJointRecord free = j;
        free.kind = 1;
        free.bodyA = 2;
        free.bodyB = 5;
        s.joints = {j, g, free};
        s.controllers = {{1, 2, 1, 0, 0, 0, 1, 0}, {0, 2, 1, 1, 3, 1, 1, 0}};
        s.hulls = {hull.Build()};
        s.terrains = {terrain.Build()};
        int k = 0;
        for (int version : {19, 16})
            for (bool swapped : {false, true})
                PholmTestWriteBlock(s, version, swapped, &blocks[k++]);
        s.controllers.clear();
        s.hulls.clear();
        s.terrains.clear();
        s.shapes.resize(2);
        PholmTestWriteBlock(s, 9, false, &blocks[k++]);
        PholmTestWriteBlock(s, 9, true, &blocks[k++]);
    }
};

const char* const kPhmFuzzBones[] = {"Pelvis", "Spine", "Head"};
const uint8_t kPhmFuzzParents[] = {255, 0, 1};
const PholmRagDollModel kPhmFuzzModel = {3, kPhmFuzzBones, kPhmFuzzParents, nullptr};

void PhmFuzzRun(PholmTestBlock* block) {
    static PholmTestBlock arena;
    if (!arena.bytes)
        arena.Resize(1 << 20);
    uint8_t* cursor = arena.bytes;
    PholmData_ResetForTests();
    const PholmDataHeader* h =
        PholmData_Prepare(block->bytes, block->size, &cursor, arena.bytes + arena.size);
    if (!h)
        return;
    PholmSceneInstance instance(h);
    instance.MakeAll();
    instance.LoadControllers();
    static QoMtx scratch[kPholmRagDollBoneSlots];
    PholmRagDoll* doll = PholmRagDoll_MakeForModel(h, &kPhmFuzzModel, scratch);
    PholmWorld* world = new PholmWorld(2048);
    instance.AddToWorld(world);
    if (doll) {
        world->AddController(doll);
        static QoMtx bones[kPholmRagDollBoneSlots];
        doll->GetBoneMatrices(bones, nullptr);
        doll->SetKinematic(true);
        doll->DrivePose(bones, nullptr, 30.0f);
    }
    for (int i = 0; i < instance.controllerCount; ++i)
        if (instance.controllers[i]->GetKind() == kPholmControllerContraption)
            static_cast<Contraption*>(instance.controllers[i])->RequestBreak();
    world->Step(1.0f / 30.0f);
    world->Step(1.0f / 30.0f);
    if (doll) {
        world->RemoveController(doll);
        delete doll;
    }
    PholmTestDeleteMade(&instance, world);
    delete world;
    PholmData_ResetForTests();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        PholmMaterial_SetDefaults();
        started = true;
    }
    static PhmFuzzSeeds* seeds = new PhmFuzzSeeds;
    PholmTestBlock block;
    if (size == 0 || (data[0] & 0x80)) {
        // The bytes as they are.
        block.Resize(size > 0 ? size - 1 : 0);
        if (size > 1)
            std::memcpy(block.bytes, data + 1, size - 1);
    } else {
        // A writer's block, the input laid over it from an offset, cut short
        // where the second byte says (0: whole).
        const PholmTestBlock& seed = seeds->blocks[data[0] % 6];
        size_t length = seed.size;
        if (size > 1 && data[1])
            length = seed.size * data[1] / 256;
        block.Resize(length);
        std::memcpy(block.bytes, seed.bytes, length);
        for (size_t i = 2; i + 2 < size; i += 3) {
            const size_t at = (size_t(data[i]) << 8 | data[i + 1]) % (length ? length : 1);
            if (length)
                block.bytes[at] ^= data[i + 2];
        }
    }
    PhmFuzzRun(&block);
    return 0;
}
