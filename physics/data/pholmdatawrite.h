// Writing whole physics data blocks: a scene's records, as the content tools
// and the tests hold them, written through a file handle as the current
// (version 19) block that PholmData_Prepare reads back. The record writers
// and the name table are in pholmdata.h.
#pragma once

#include "physics/data/pholmdata.h"

#include <cstdint>
#include <string>
#include <vector>

struct PholmDataWriteScene {
    std::vector<std::string> names;
    std::vector<QoMtx> matrices;
    std::vector<PholmEntityRecord> entities;
    std::vector<std::vector<uint16_t>> clothLists;  // per entity, empty for none
    std::vector<PholmShapeRecord> shapes;
    std::vector<PholmJointRecord> joints;
    std::vector<PholmControllerRecord> controllers;
    std::vector<const PholmHullData*> hulls;
    std::vector<const PholmTerrainData*> terrains;
    int32_t jointVersion = kPholmDataJointVersion;  // below 15: joints in world space

    int AddEntity(PholmEntityRecord e) {
        entities.push_back(e);
        clothLists.emplace_back();
        return int(entities.size() - 1);
    }
};

// The arrays of a block, each with its framing (names without it when
// `framed` is false, as version 9 blocks hold them).
void PholmData_WriteNames(int32_t handle, const PholmDataWriteScene& s, bool framed);
void PholmData_WriteMatrices(int32_t handle, const PholmDataWriteScene& s);
void PholmData_WriteEntities(int32_t handle, const PholmDataWriteScene& s, int32_t version);
void PholmData_WriteEmptyArray(int32_t handle, int32_t version);
void PholmData_WriteJoints(int32_t handle, const PholmDataWriteScene& s);
void PholmData_WriteShapes(int32_t handle, const PholmDataWriteScene& s);
void PholmData_WriteControllers(int32_t handle, const PholmDataWriteScene& s);
void PholmData_WriteHulls(int32_t handle, const PholmDataWriteScene& s);
void PholmData_WriteTerrains(int32_t handle, const PholmDataWriteScene& s);

// The whole version-19 block: the version word, the rest of the header
// (zero), then every array in header order.
void PholmData_WriteBlock(int32_t handle, const PholmDataWriteScene& s);
