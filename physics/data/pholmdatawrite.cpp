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
constexpr size_t kPholmDataWriteMaxNames = 0x7FFF;

void pholmDataWriteFloats(int32_t handle, const float* f, int n) {
    for (int i = 0; i < n; ++i)
        QoFileWriteFloat(handle, f[i]);
}

}  // namespace

int PholmData_AddName(const char* name, const char* prefix) {
    char joined[512];
    std::snprintf(joined, sizeof joined, "%s%s", prefix ? prefix : "", name ? name : "");
    for (size_t i = 0; i < g_pholmDataWriteNames.size(); ++i)
        if (QoStrICmp(g_pholmDataWriteNames[i].c_str(), joined) == 0)
            return int(i);
    if (g_pholmDataWriteNames.size() >= kPholmDataWriteMaxNames)
        return -1;
    g_pholmDataWriteNames.emplace_back(joined);
    return int(g_pholmDataWriteNames.size() - 1);
}

int PholmData_NameCount() { return int(g_pholmDataWriteNames.size()); }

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
    if (at >= 0 && (at & 15))
        QoFileWrite(handle, zeros, int32_t(16 - (at & 15)));
}

void PholmData_WriteArrayHead(int32_t handle, int32_t count, int32_t version) {
    QoFileWriteInt(handle, count);
    QoFileWriteInt(handle, version);
    PholmData_WritePadding(handle);
}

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
    QoFileWriteShort(handle, int16_t(r.category));
    for (uint8_t b : {r.userByte, r.flags, r.material, r.kind})
        QoFileWriteByte(handle, b);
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
