/*
 * Writes physics records through a file handle one field at a time, in the order and width in
 * which the block format stores them. The record writers serve the array writers, which put out an
 * array's framing, then its fixed-size records, then the variable-length lists those records
 * announce; PholmData_WriteBlock runs the array writers in sequence. Alignment is taken from the
 * handle's file position, so a block has to begin on a 16-byte boundary of its file. The name
 * table is separate from all this: the array writers take names from the scene passed in, not from
 * the table.
 */
#include "physics/data/pholmdatawrite.h"
#include "physics/data/pholmdata.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The writer's name table.
std::vector<std::string> g_pholmDataWriteNames;
// An entity record holds its name as a signed 16-bit index, so the highest index given out,
// 0x7FFE, still fits and can't turn negative.
constexpr size_t kPholmDataWriteMaxNames = 0x7FFF;

void pholmDataWriteFloats(int32_t handle, const float* f, int n) {
    for (int i = 0; i < n; ++i)
        QoFileWriteFloat(handle, f[i]);
}

}  // namespace

int PholmData_AddName(const char* name, const char* prefix) {
    char joined[512];
    // A null name or prefix counts as empty. The result is cut to fit, so two names that differ
    // only after the 511th character share one entry.
    std::snprintf(joined, sizeof joined, "%s%s", prefix ? prefix : "", name ? name : "");
    for (size_t i = 0; i < g_pholmDataWriteNames.size(); ++i)
        if (QoStrICmp(g_pholmDataWriteNames[i].c_str(), joined) == 0)
            return int(i);
    // Tested after the search, so a full table still answers for names it already holds.
    if (g_pholmDataWriteNames.size() >= kPholmDataWriteMaxNames)
        return -1;
    g_pholmDataWriteNames.emplace_back(joined);
    return int(g_pholmDataWriteNames.size() - 1);
}

int PholmData_NameCount() { return int(g_pholmDataWriteNames.size()); }

// The text belongs to the table: use or copy it before the next PholmData_AddName or
// PholmData_ClearNames, since a growing vector can move its strings.
const char* PholmData_GetName(int index) {
    return index >= 0 && size_t(index) < g_pholmDataWriteNames.size()
               ? g_pholmDataWriteNames[size_t(index)].c_str()
               : nullptr;
}

void PholmData_ClearNames() {
    g_pholmDataWriteNames.clear();
    g_pholmDataWriteNames.shrink_to_fit();
}

void PholmData_WritePadding(int32_t handle) {
    static const uint8_t zeros[16] = {};
    const int64_t at = QoFileTell(handle);
    // At position 20 the low four bits are 4, so 12 zeros lead to 32. A position on a boundary, or
    // a negative one, gets nothing.
    if (at >= 0 && (at & 15))
        QoFileWrite(handle, zeros, int32_t(16 - (at & 15)));
}

// Started at 112, the two words end at 120 and 8 zeros follow, which puts the first element at
// 128.
void PholmData_WriteArrayHead(int32_t handle, int32_t count, int32_t version) {
    QoFileWriteInt(handle, count);
    QoFileWriteInt(handle, version);
    PholmData_WritePadding(handle);
}

// Each record takes 44 bytes, whatever the size of a pointer on the machine that writes it.
void PholmData_WriteEntity(int32_t handle, const PholmEntityRecord& r) {
    QoFileWriteFloat(handle, r.mass);
    QoFileWriteFloat(handle, r.clothParameter);
    QoFileWriteFloat(handle, r.unused);
    QoFileWriteShort(handle, r.name);
    QoFileWriteShort(handle, r.matrix);
    for (uint8_t b : {r.motion, r.reserved17, r.reserved18, r.massMode, r.owned, r.kind,
                      r.inertiaMode, r.large})
        QoFileWriteByte(handle, b);
    pholmDataWriteFloats(handle, r.inertia, 3);
    // Only whether a list exists is stored, not its address. The ids themselves come from
    // PholmData_WriteEntities, after the last record.
    QoFileWriteInt(handle, r.clothList ? int32_t(kPholmDataListMarker) : 0);
    QoFileWriteByte(handle, r.clothCount);
    QoFileWriteByte(handle, r.positionOnly);
    QoFileWriteShort(handle, 0);
}

void PholmData_WriteShape(int32_t handle, const PholmShapeRecord& r) {
    QoFileWriteFloat(handle, r.a);
    QoFileWriteFloat(handle, r.b);
    QoFileWriteFloat(handle, r.c);
    QoFileWriteFloat(handle, r.extra);
    QoFileWriteShort(handle, r.owner);
    QoFileWriteShort(handle, r.matrix);
    QoFileWriteShort(handle, r.data);
    // The cast keeps all 16 bits: category 0xFFFF goes out as -1, which is the same two bytes.
    QoFileWriteShort(handle, int16_t(r.category));
    for (uint8_t b : {r.userByte, r.flags, r.material, r.kind})
        QoFileWriteByte(handle, b);
    // This zero word closes the record at 32 bytes.
    QoFileWriteInt(handle, 0);
}

void PholmData_WriteJoint(int32_t handle, const PholmJointRecord& r) {
    pholmDataWriteFloats(handle, r.pointA, 3);
    pholmDataWriteFloats(handle, r.pointB, 3);
    pholmDataWriteFloats(handle, r.rotationA, 4);
    pholmDataWriteFloats(handle, r.rotationB, 4);
    pholmDataWriteFloats(handle, r.cone, 2);
    pholmDataWriteFloats(handle, r.limits, 2);
    QoFileWriteShort(handle, r.bodyA);
    QoFileWriteShort(handle, r.bodyB);
    for (uint8_t b : {r.kind, r.bodiesCollide, r.mode1, r.mode2})
        QoFileWriteByte(handle, b);
}

// Records are 10 bytes and packed, with no filling between them. The last byte is stored as zero
// whatever `reserved` holds.
void PholmData_WriteController(int32_t handle, const PholmControllerRecord& r) {
    for (uint8_t b : {r.type, r.bodyCount, r.jointCount, r.breakable})
        QoFileWriteByte(handle, b);
    QoFileWriteShort(handle, r.firstBody);
    QoFileWriteShort(handle, r.firstJoint);
    QoFileWriteByte(handle, r.makeOnLoad);
    QoFileWriteByte(handle, 0);
}

void PholmData_WriteMatrix(int32_t handle, const QoMtx& m) {
    pholmDataWriteFloats(handle, &m.m[0][0], 16);
}

void PholmData_WriteVertices(int32_t handle, const float* xyz, int count) {
    pholmDataWriteFloats(handle, xyz, 3 * count);
}

// ---- Whole blocks --------------------------------------------------------------

namespace {

// Goes word by word instead of as one run of bytes, so that the file layer's swap-write switch can
// act on each value.
void pholmDataWriteShorts(int32_t h, const uint16_t* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        QoFileWriteShort(h, int16_t(v[i]));
}

}  // namespace

void PholmData_WriteNames(int32_t h, const PholmDataWriteScene& s, bool framed) {
    if (framed)
        PholmData_WriteArrayHead(h, int32_t(s.names.size()), kPholmDataNamesVersion);
    else
        QoFileWriteInt(h, int32_t(s.names.size()));
    // Names are stored as length and characters, without a terminator or alignment. An empty name
    // is a zero length and nothing more.
    for (const std::string& n : s.names) {
        QoFileWriteInt(h, int32_t(n.size()));
        QoFileWrite(h, n.data(), int32_t(n.size()));
    }
}

void PholmData_WriteMatrices(int32_t h, const PholmDataWriteScene& s) {
    PholmData_WriteArrayHead(h, int32_t(s.matrices.size()), kPholmDataMatricesVersion);
    for (const QoMtx& m : s.matrices)
        PholmData_WriteMatrix(h, m);
}

// `version` changes only the version word in the framing; the records are laid out the same way
// whatever it is.
void PholmData_WriteEntities(int32_t h, const PholmDataWriteScene& s, int32_t version) {
    PholmData_WriteArrayHead(h, int32_t(s.entities.size()), version);
    for (size_t i = 0; i < s.entities.size(); ++i) {
        // Works on a copy because the scene's clothLists decide the list and its count, overriding
        // what the record itself holds. An entity beyond the end of clothLists gets no list.
        PholmEntityRecord e = s.entities[i];
        const bool cloth = i < s.clothLists.size() && !s.clothLists[i].empty();
        e.clothList = cloth ? s.clothLists[i].data() : nullptr;
        e.clothCount = cloth ? uint8_t(s.clothLists[i].size()) : 0;
        PholmData_WriteEntity(h, e);
    }
    // The lists carry no index of their own, so they must follow in the order of the records that
    // announced them. Three ids take 6 bytes, and a further list then starts after 10 zeros.
    for (const auto& list : s.clothLists)
        if (!list.empty()) {
            PholmData_WritePadding(h);
            pholmDataWriteShorts(h, list.data(), list.size());
        }
}

void PholmData_WriteEmptyArray(int32_t h, int32_t version) {
    PholmData_WriteArrayHead(h, 0, version);
}

// A jointVersion below 15 converts nothing here: the caller must already have put the points and
// rotations in world space, as the framing will then say.
void PholmData_WriteJoints(int32_t h, const PholmDataWriteScene& s) {
    PholmData_WriteArrayHead(h, int32_t(s.joints.size()), s.jointVersion);
    for (const PholmJointRecord& j : s.joints)
        PholmData_WriteJoint(h, j);
}

void PholmData_WriteShapes(int32_t h, const PholmDataWriteScene& s) {
    PholmData_WriteArrayHead(h, int32_t(s.shapes.size()), kPholmDataShapeVersion);
    for (const PholmShapeRecord& r : s.shapes)
        PholmData_WriteShape(h, r);
}

void PholmData_WriteControllers(int32_t h, const PholmDataWriteScene& s) {
    PholmData_WriteArrayHead(h, int32_t(s.controllers.size()), kPholmDataControllerVersion);
    for (const PholmControllerRecord& k : s.controllers)
        PholmData_WriteController(h, k);
}

// The fixed part of a hull is 80 bytes: the 64-byte frame, the four counts and zero filling. A
// reader needs the counts to size the lists that follow.
void PholmData_WriteHulls(int32_t h, const PholmDataWriteScene& s) {
    PholmData_WriteArrayHead(h, int32_t(s.hulls.size()), kPholmDataHullVersion);
    for (const PholmHullData* d : s.hulls) {
        PholmData_WriteMatrix(h, d->frame);
        QoFileWriteShort(h, int16_t(d->vertexCount));
        QoFileWriteShort(h, int16_t(d->faceCount));
        QoFileWriteInt(h, int32_t(d->faceIndexCount));
        QoFileWriteShort(h, int16_t(d->vertexFaceCount));
        QoFileWriteShort(h, 0);
        QoFileWriteInt(h, 0);
    }
    // For each hull: vertices (four floats each), faces (two 16-bit words each), face indices,
    // planes (four floats per face) and vertex faces. All five are padded to separately, so
    // changing their order or dropping one shifts everything behind it.
    for (const PholmHullData* d : s.hulls) {
        PholmData_WritePadding(h);
        for (int i = 0; i < d->vertexCount; ++i)
            pholmDataWriteFloats(h, &d->vertices[i].x, 4);
        PholmData_WritePadding(h);
        pholmDataWriteShorts(h, reinterpret_cast<const uint16_t*>(d->faces),
                             size_t(d->faceCount) * 2);
        PholmData_WritePadding(h);
        pholmDataWriteShorts(h, d->faceIndices, d->faceIndexCount);
        PholmData_WritePadding(h);
        pholmDataWriteFloats(h, &d->facePlanes[0].x, d->faceCount * 4);
        PholmData_WritePadding(h);
        pholmDataWriteShorts(h, d->vertexFaces, d->vertexFaceCount);
    }
}

void PholmData_WriteTerrains(int32_t h, const PholmDataWriteScene& s) {
    PholmData_WriteArrayHead(h, int32_t(s.terrains.size()), kPholmDataTerrainVersion);
    for (const PholmTerrainData* d : s.terrains) {
        // The third byte tells whether edge words follow. They are the one optional list, so this
        // byte must agree with the test made when the lists are written.
        for (uint8_t b : {d->dataByte0, d->dataByte2, uint8_t(d->edgeWords ? 1 : 0), uint8_t(0)})
            QoFileWriteByte(h, b);
        QoFileWriteShort(h, d->dataWord1);
        QoFileWriteShort(h, d->dataWord2);
        QoFileWriteInt4(h, d->quadCount, d->vertexCount, d->nodeCount, d->materialCount);
        QoFileWriteShort(h, int16_t(d->leafCount));
        QoFileWriteShort(h, 0);
        // With these six markers the record is 52 bytes. They stand for the lists that are present
        // in every terrain; the edge words have only their flag.
        for (int i = 0; i < 6; ++i)
            QoFileWriteInt(h, int32_t(kPholmDataListMarker));
    }
    for (const PholmTerrainData* d : s.terrains) {
        PholmData_WritePadding(h);
        // A node is stored in 12 bytes: two floats, the child word and two bytes.
        for (int i = 0; i < d->nodeCount; ++i) {
            pholmDataWriteFloats(h, &d->nodes[i].low, 2);
            QoFileWriteShort(h, int16_t(d->nodes[i].child));
            QoFileWriteByte(h, d->nodes[i].axis);
            QoFileWriteByte(h, d->nodes[i].reserved);
        }
        PholmData_WritePadding(h);
        // A leaf is 32 bytes, with each count or index word sitting behind three floats of the
        // bounds.
        for (int i = 0; i < d->leafCount; ++i) {
            pholmDataWriteFloats(h, d->leaves[i].min, 3);
            QoFileWriteInt(h, int32_t(d->leaves[i].quadCount));
            pholmDataWriteFloats(h, d->leaves[i].max, 3);
            QoFileWriteInt(h, int32_t(d->leaves[i].firstQuad));
        }
        PholmData_WritePadding(h);
        // A quad is five 16-bit words, so 3 quads take 30 bytes and 2 zeros precede the vertices
        // if those are next on a boundary.
        pholmDataWriteShorts(h, reinterpret_cast<const uint16_t*>(d->quads),
                             size_t(d->quadCount) * 5);
        PholmData_WritePadding(h);
        PholmData_WriteVertices(h, d->vertices, d->vertexCount);
        PholmData_WritePadding(h);
        for (int i = 0; i < d->materialCount; ++i) {
            QoFileWriteByte(h, d->materials[i].material);
            QoFileWriteByte(h, d->materials[i].userByte);
            QoFileWriteShort(h, int16_t(d->materials[i].category));
            QoFileWriteShort(h, 0);
        }
        // Without edge words not even padding is written for them, and the material indices come
        // straight after the materials.
        if (d->edgeWords) {
            PholmData_WritePadding(h);
            pholmDataWriteShorts(h, d->edgeWords, size_t(d->quadCount));
        }
        PholmData_WritePadding(h);
        // One byte per quad, so byte order plays no part and the run can go out whole.
        QoFileWrite(h, d->materialIndices, d->quadCount);
    }
}

void PholmData_WriteBlock(int32_t h, const PholmDataWriteScene& s) {
    QoFileWriteInt(h, kPholmDataBlockVersion);
    // Together with the version word these make 100 bytes. In a block begun at 0, padding then
    // puts the names' framing at 112.
    for (int i = 0; i < 24; ++i)
        QoFileWriteInt(h, 0);  // the rest of the stored header
    PholmData_WritePadding(h);
    PholmData_WriteNames(h, s, true);
    PholmData_WriteMatrices(h, s);
    PholmData_WriteEntities(h, s, kPholmDataEntityVersion);
    // The scene has no meshes, splines or tile maps, yet each still needs its framing with a zero
    // count: arrays are told apart by position alone, so leaving one out would make the next be
    // read in its place.
    PholmData_WriteEmptyArray(h, kPholmDataMeshVersion);
    PholmData_WriteJoints(h, s);
    PholmData_WriteShapes(h, s);
    PholmData_WriteEmptyArray(h, kPholmDataSplineVersion);
    PholmData_WriteControllers(h, s);
    PholmData_WriteEmptyArray(h, kPholmDataTileMapVersion);
    PholmData_WriteHulls(h, s);
    PholmData_WriteTerrains(h, s);
    // The twelfth array, the dynamic meshes, which share the mesh record and its version.
    PholmData_WriteEmptyArray(h, kPholmDataMeshVersion);
}
