// Blocks for the scene-data tests, the fuzz target and the benchmark: a
// scene described by its records, written with the library's writers as a
// version 19, 16 or 9 block (optionally in the other byte order) into a
// 16-byte aligned buffer.
#pragma once

#include "physics/collision/tests/hull_builder.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/data/pholmdata.h"
#include "physics/data/pholmdatawrite.h"
#include "physics/data/pholmsceneinstance.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmworld.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using PholmTestScene = PholmDataWriteScene;

// A 16-byte aligned buffer.
struct PholmTestBlock {
    // Owns the memory; bytes points inside it, up to 15 bytes past its start, and must not be
    // freed itself.
    std::unique_ptr<uint8_t[]> storage;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    // Replaces the buffer, so old contents and old pointers into it are lost. The 16 spare bytes
    // leave room for rounding up: a start address ending in 8 moves forward by 8. The memory is
    // zeroed, and bytes is non-null even for a size of 0.
    void Resize(size_t n) {
        storage.reset(new uint8_t[n + 16]());
        bytes = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(storage.get()) + 15) &
                                           ~uintptr_t(15));
        size = n;
    }
};

// A dynamic body by default (motion 1), with massMode 0 so that mass is taken as given, and
// inertiaMode 2 so that MakeEntity keeps the inertia computed from the shape.
inline PholmEntityRecord PholmTestEntity(int16_t name, int16_t matrix, float mass = 1.0f) {
    PholmEntityRecord e = {};
    e.mass = mass;
    e.name = name;
    e.matrix = matrix;
    e.motion = 1;
    e.reserved17 = 1;
    e.kind = 1;
    e.inertiaMode = 2;
    return e;
}

inline PholmShapeRecord PholmTestShape(uint8_t kind, int16_t owner, float a, float b = 0.0f,
                                       float c = 0.0f) {
    PholmShapeRecord s = {};
    s.a = a;
    s.b = b;
    s.c = c;
    // These three -1 values mean that nothing is set: no extra value, no placement matrix and no
    // block data. A hull or terrain shape needs its data index filled in by the test.
    s.extra = -1.0f;
    s.owner = owner;
    s.matrix = -1;
    s.data = -1;
    s.kind = kind;
    return s;
}

namespace pholmtest {

// Writes value by value so that the file layer can swap the bytes of each float. Callers pass the
// address of a first field with a count, such as &r.a with 3, which relies on the fields lying
// next to each other in the record.
inline void Floats(int32_t h, const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i)
        QoFileWriteFloat(h, f[i]);
}
// The cast keeps the 16 bits: 0xFFFF is written as -1, the same two bytes.
inline void Shorts(int32_t h, const uint16_t* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        QoFileWriteShort(h, int16_t(v[i]));
}

// The version 16 entity form.
inline void Entities16(int32_t h, const PholmTestScene& s) {
    // Each record takes 24 bytes: three floats, two shorts and eight single bytes, the last one
    // filler. Inertia mode, position-only flag and cloth list have no place in this form, so a
    // reader has to supply them.
    PholmData_WriteArrayHead(h, int32_t(s.entities.size()), 16);
    for (const PholmEntityRecord& e : s.entities) {
        Floats(h, &e.mass, 1);
        Floats(h, &e.clothParameter, 1);
        Floats(h, &e.unused, 1);
        QoFileWriteShort(h, e.name);
        QoFileWriteShort(h, e.matrix);
        for (uint8_t b : {e.motion, e.reserved17, e.reserved18, e.massMode, e.owned, e.kind,
                          e.large, uint8_t(0)})
            QoFileWriteByte(h, b);
    }
}

// The version goes into the array head and also picks the record form, so the two cannot disagree.
inline void Shapes(int32_t h, const PholmTestScene& s, int32_t version) {
    PholmData_WriteArrayHead(h, int32_t(s.shapes.size()), version);
    for (const PholmShapeRecord& r : s.shapes) {
        if (version >= 18) {
            PholmData_WriteShape(h, r);
            continue;
        }
        // The version 14 to 16 form.
        Floats(h, &r.a, 3);
        // Category is unsigned in the record; the cast lets it share the list with the signed
        // indices and keeps its bits. The older form has no room for extra, which the tests expect
        // to come back as -1.
        for (int16_t v : {r.owner, r.matrix, r.data, int16_t(r.category)})
            QoFileWriteShort(h, v);
        for (uint8_t b : {r.flags, r.material, r.kind, uint8_t(0)})
            QoFileWriteByte(h, b);
    }
}

// The oldest form has no array heads, just a bare count before each array, and puts the names last
// instead of first. Controllers, hulls and terrains are not written, so a scene that uses them
// must be trimmed before it comes here.
inline void Version9(int32_t h, const PholmTestScene& s) {
    QoFileWriteInt(h, int32_t(s.entities.size()));
    for (const PholmEntityRecord& e : s.entities) {
        QoFileWriteInt(h, e.name);
        QoFileWriteInt(h, e.matrix);
        // Motion is split over two flags, this one and the one marked d: motion 0 writes 0 and 0,
        // motion 1 writes 1 and 0, motion 2 writes 1 and 1.
        QoFileWriteByte(h, e.motion == 0 ? 0 : 1);
        Floats(h, &e.mass, 1);
        QoFileWriteByte(h, 0);                      // c
        QoFileWriteByte(h, e.motion == 2 ? 1 : 0);  // d
        QoFileWriteByte(h, 0);                      // e
        QoFileWriteByte(h, 0);
        QoFileWriteByte(h, e.reserved17);
        // A text with its length in front, so the entity records of this form are not of a fixed
        // size.
        QoFileWriteInt(h, 3);
        QoFileWrite(h, "old", 3);
    }
    QoFileWriteInt(h, 0);  // meshes
    QoFileWriteInt(h, int32_t(s.matrices.size()));
    for (const QoMtx& m : s.matrices)
        PholmData_WriteMatrix(h, m);
    QoFileWriteInt(h, int32_t(s.joints.size()));
    for (const PholmJointRecord& j : s.joints) {  // world space
        QoFileWriteInt(h, j.kind);
        Floats(h, j.pointA, 3);
        Floats(h, j.pointB, 3);
        QoFileWriteInt(h, j.bodyA);
        QoFileWriteInt(h, j.bodyB);
        // The joint's limits and modes are not carried over: zeros fill their place. Of the two
        // rotations only rotationA is written, after the collide byte.
        for (int i = 0; i < 9; ++i)
            QoFileWriteFloat(h, 0.0f);
        for (int i = 0; i < 6; ++i)
            QoFileWriteByte(h, 0);
        QoFileWriteByte(h, j.bodiesCollide);
        Floats(h, j.rotationA, 4);
    }
    QoFileWriteInt(h, int32_t(s.shapes.size()));
    for (const PholmShapeRecord& r : s.shapes) {
        QoFileWriteInt(h, r.kind);
        QoFileWriteInt(h, r.owner);
        QoFileWriteInt(h, r.matrix);
        Floats(h, &r.a, 3);
        QoFileWriteInt(h, r.data);
        QoFileWriteByte(h, 0);
    }
    PholmData_WriteNames(h, s, false);
}

}  // namespace pholmtest

// The scene as a block of the given version (19, 16 or 9), written in the
// other byte order when asked. The file layer must be usable (memory files).
inline void PholmTestWriteBlock(const PholmTestScene& s, int version, bool swapped,
                                PholmTestBlock* out, size_t capacity = 1 << 20) {
    // Scratch space of 1 MiB unless the caller asks for another size. The final length is known
    // only after writing, so the block is copied afterwards into an aligned buffer of exactly that
    // size.
    std::vector<uint8_t> bytes(capacity);
    const int32_t h = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 1);
    // The swap switch is global to the file layer. It is saved here and put back below so that a
    // swapped block does not affect later writes.
    const int32_t savedSwap = QoFileSetSwapWrite(swapped ? 1 : 0);
    using namespace pholmtest;
    if (version == 19) {
        PholmData_WriteBlock(h, s);  // the version word with the rest
    } else if (version == 16) {
        // The arrays have no tags to find them by, so this sequence is the format: the calls must
        // stay in this order, with empty arrays written for the meshes and splines.
        QoFileWriteInt(h, version);
        PholmData_WriteNames(h, s, true);
        PholmData_WriteMatrices(h, s);
        PholmData_WriteEmptyArray(h, kPholmDataMeshVersion);
        Shapes(h, s, 16);
        Entities16(h, s);
        PholmData_WriteJoints(h, s);
        PholmData_WriteEmptyArray(h, kPholmDataSplineVersion);
        PholmData_WriteControllers(h, s);
        PholmData_WriteHulls(h, s);
        PholmData_WriteTerrains(h, s);
    } else {
        // Versions other than 19 and 16 all land here: the word is written as given, but the body
        // has the version 9 layout.
        QoFileWriteInt(h, version);
        Version9(h, s);
    }
    QoFileSetSwapWrite(savedSwap);
    // The position must be read before the handle is closed; it is the length of the block.
    const size_t size = size_t(QoFileTell(h));
    QoMemFileClose(h);
    out->Resize(size);
    std::memcpy(out->bytes, bytes.data(), size);
}

// A version-19 block of one entity named "Door", as the bytes of a ".phm"
// file.
inline std::string PholmTestDoorFile() {
    PholmTestScene s;
    s.names = {"Door"};
    s.AddEntity(PholmTestEntity(0, -1));
    PholmTestBlock b;
    PholmTestWriteBlock(s, 19, false, &b);
    // The length is passed explicitly because the block contains zero bytes, which would end a C
    // string early.
    return std::string(reinterpret_cast<const char*>(b.bytes), b.size);
}

// Takes everything an instance made out of the world and deletes it:
// controllers (rag dolls were never added), joints, entities; then forgets.
inline void PholmTestDeleteMade(PholmSceneInstance* instance, PholmWorld* world) {
    for (int i = 0; i < instance->controllerCount; ++i) {
        // The world holds plain pointers, so each object is removed from it before being deleted.
        if (instance->controllers[i]->GetKind() != kPholmControllerRagDoll)
            world->RemoveController(instance->controllers[i]);
        delete instance->controllers[i];
    }
    for (int i = 0; i < instance->jointCount; ++i) {
        world->RemoveJoint(instance->joints[i]);
        delete instance->joints[i];
    }
    for (int i = 0; i < instance->entityCount; ++i) {
        world->RemoveEntity(instance->entities[i]);
        delete instance->entities[i];
    }
    // Clears the counts once the pointers dangle, so a second call finds nothing to delete.
    instance->Forget();
}
