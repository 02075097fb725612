// The scene file body, field by field: one visitor per description record,
// shared by the reader (qosceneread.cpp) and the writer of the tests, so that
// both walk the same fields in the same order.
//
// Every value is big-endian: 32-bit words (also floats and signed words),
// 16-bit halves and bytes as the record's fields are typed. A vector is three
// floats, a four-vector four, a matrix sixteen (row by row).
#pragma once

#include "davade/qo3d/qoscenedesc.h"

#include <cstdint>
#include <type_traits>

// Calls v(field) for every stored field of a record, in file order.
template <class V>
void QoSceneVisit(V& v, QoScenePartDesc& d) {
    v(d.name), v(d.locatorFirst), v(d.locatorCount), v(d.markerFirst), v(d.markerCount);
    v(d.linkFirst), v(d.linkCount);
}
template <class V>
void QoSceneVisit(V& v, QoSceneMtlDesc& d) {
    v(d.name), v(d.shader);
    for (uint8_t& b : d.switches)
        v(b);
    for (int32_t& t : d.textures)
        v(t);
    for (float& c : d.colour)
        v(c);
}
template <class V>
void QoSceneVisit(V& v, QoSceneMtlRefDesc& d) {
    v(d.description), v(d.node);
}
template <class V>
void QoSceneVisit(V& v, QoSceneMeshDesc& d) {
    v(d.name), v(d.format), v(d.stride), v(d.vertexCount), v(d.vertexOffset), v(d.indexCount);
    v(d.indexFirst), v(d.material), v(d.kind), v(d.boneFirst), v(d.boneCount);
}
template <class V>
void QoSceneVisit(V& v, QoSceneMeshPartDesc& d) {
    v(d.mesh), v(d.materialFirst), v(d.materialCount), v(d.flags), v(d.partFirst);
}
template <class V>
void QoSceneVisit(V& v, QoSceneInstanceDesc& d) {
    v(d.matrix), v(d.baseMatrix), v(d.boundsMin), v(d.boundsMax), v(d.sphereCentre);
    v(d.sphereRadius), v(d.offset), v(d.name), v(d.flags), v(d.track);
    v(d.partSelectFirst), v(d.partSelectCount), v(d.meshPartFirst), v(d.meshPartCount);
    v(d.windSway[0]), v(d.windSway[1]);
}
template <class V>
void QoSceneVisit(V& v, QoSceneAnimDesc& d) {
    v(d.offset), v(d.size);
}
template <class V>
void QoSceneVisit(V& v, QoSceneTrackDesc& d) {
    v(d.rate), v(d.holdTime), v(d.startTime), v(d.time), v(d.flags), v(d.anim), v(d.instance);
}
template <class V>
void QoSceneVisit(V& v, QoSceneFrameSeqDesc& d) {
    v(d.keyFirst), v(d.keyCount), v(d.frameCount);
}
template <class V>
void QoSceneVisit(V& v, QoSceneCmdDesc& d) {
    uint8_t spare[2] = {};
    v(d.code), v(d.kind), v(spare[0]), v(spare[1]), v(d.operand);
}
template <class V>
void QoSceneVisit(V& v, QoSceneLightmapDesc& d) {
    v(d.kind);
    for (int32_t& t : d.textures)
        v(t);
    for (float& f : d.offset)
        v(f);
    v(d.word);
}
template <class V>
void QoSceneVisit(V& v, QoSceneDrawDescDesc& d) {
    v(d.first), v(d.second), v(d.count), v(d.mesh);
}
template <class V>
void QoSceneVisit(V& v, QoSceneNodeDesc& d) {
    v(d.name), v(d.flags), v(d.firstCommand), v(d.commandCount);
}
template <class V>
void QoSceneVisit(V& v, QoSceneLocatorDesc& d) {
    v(d.name), v(d.matrix), v(d.bytes[0]), v(d.bytes[1]);
}
template <class V>
void QoSceneVisit(V& v, QoSceneMarkerDesc& d) {
    v(d.matrix), v(d.name), v(d.byte);
}
template <class V>
void QoSceneVisit(V& v, QoSceneLinkDesc& d) {
    v(d.from), v(d.to);
}
template <class V>
void QoSceneVisit(V& v, QoSceneSpecialDesc& d) {
    v(d.name), v(d.instance);
}
template <class V>
void QoSceneVisit(V& v, QoSceneNamedArrayDesc& d) {
    v(d.name), v(d.count), v(d.dataOffset);
}
template <class V>
void QoSceneVisit(V& v, QoSceneStaticLevelDesc& d) {
    v(d.lightmap), v(d.first), v(d.count);
}
template <class V>
void QoSceneVisit(V& v, QoSceneZoneDesc& d) {
    v(d.planeFirst), v(d.planeCount), v(d.portalFirst), v(d.portalCount), v(d.flags), v(d.level);
}
template <class V>
void QoSceneVisit(V& v, QoScenePortalDesc& d) {
    v(d.plane), v(d.pointFirst), v(d.pointCount), v(d.zoneBehind), v(d.zoneFront), v(d.group);
    v(d.state);
}
template <class V>
void QoSceneVisit(V& v, QoSceneTexAnimChannelDesc& d) {
    v(d.value), v(d.start), v(d.length), v(d.active), v(d.flags), v(d.kind);
}
template <class V>
void QoSceneVisit(V& v, QoSceneTexAnimRecDesc& d) {
    v(d.key);
    for (int16_t& m : d.materials)
        v(m);
    v(d.id), v(d.channelFirst), v(d.channelCount), v(d.textureFirst), v(d.textureCount);
    for (uint16_t& k : d.kindCounts)
        v(k);
}
template <class V>
void QoSceneVisit(V& v, QoSceneTexEntryDesc& d) {
    v(d.present), v(d.width), v(d.height), v(d.format), v(d.levels), v(d.flags), v(d.dataSize);
    for (uint32_t& w : d.words)
        v(w);
}
template <class V>
void QoSceneVisit(V& v, QoSceneLinkedDesc& d) {
    v(d.first), v(d.count), v(d.flags), v(d.material), v(d.shaderType);
}
template <class V>
void QoSceneVisit(V& v, QoSceneExtraRecDesc& d) {
    v(d.first), v(d.count);
}
// Plain values are their own single field.
template <class V, class T>
void QoSceneVisit(V& v, T& d) requires(!std::is_class_v<T> || std::is_same_v<T, QoVec> ||
                                       std::is_same_v<T, QoVec4> || std::is_same_v<T, QoMtx>) {
    v(d);
}

template <class V>
void QoSceneVisit(V& v, QoSceneCharHeaderDesc& d) {
    v(d.variantTableWord), v(d.mirror), v(d.boundsMin), v(d.boundsMax);
}
template <class V>
void QoSceneVisit(V& v, QoSceneCharJointDesc& d) {
    v(d.bind), v(d.inverseBind), v(d.parent), v(d.flags), v(d.group);
}
template <class V>
void QoSceneVisit(V& v, QoSceneCharLocatorDesc& d) {
    v(d.joint), v(d.offset);
}
template <class V>
void QoSceneVisit(V& v, QoSceneCharLayerDesc& d) {
    v(d.skinnedA), v(d.skinnedB);
}
template <class V>
void QoSceneVisit(V& v, QoSceneCharMtlSlotDesc& d) {
    v(d.slot), v(d.flags);
}

// The character-model section: the tag "CHRM", then these chunks. It ends
// the body and is optional (bodies without a skeleton leave it out).
constexpr char kQoSceneCharTag[] = "CHRM";
template <class F>
void QoSceneForEachCharChunk(QoSceneDesc& d, F&& f) {
    f("CHDR", d.charHeader), f("CJNT", d.charJoints), f("CJMX", d.charJointToMatrix);
    f("CRMP", d.charRemap), f("CLOC", d.charLocators), f("CLYR", d.charLayers);
    f("CSUB", d.charSubModels), f("CVTB", d.charVariantTable);
}
// The section's optional chunks after those, in this order; a file that
// ends before one (an older file) has none of it. The joint names: one name
// offset per joint (0: no name); the material slots: {slot, flags} bytes per
// material description; the locator numbers: one byte per locator number,
// the index of the locator's special record (255: the number is not used).
template <class F>
void QoSceneForEachCharTailChunk(QoSceneDesc& d, F&& f) {
    f("CJNM", d.charJointNames), f("CMSL", d.charMaterialSlots), f("CLNB", d.locatorNumbers);
}
// True when the description carries any part of a character model.
inline bool QoSceneHasCharSection(QoSceneDesc& d) {
    bool any = false;
    QoSceneForEachCharChunk(d, [&](const char*, auto& array) { any = any || array.Count() > 0; });
    QoSceneForEachCharTailChunk(d,
                                [&](const char*, auto& array) { any = any || array.Count() > 0; });
    return any;
}

// Calls f(tag, array) for every array chunk of the body, in file order.
template <class F>
void QoSceneForEachChunk(QoSceneDesc& d, F&& f) {
    f("PART", d.parts), f("MTLD", d.materialDescs), f("MTLL", d.materials);
    f("MESH", d.meshes), f("VTXD", d.vertexData), f("IDXD", d.indexData);
    f("MBON", d.meshBones), f("MPRT", d.meshParts), f("MPMT", d.meshPartMaterials);
    f("MPMS", d.meshPartMeshes), f("MTXS", d.matrices);
    f("INST", d.instances), f("PSEL", d.partSelects), f("ANIM", d.anims), f("ANMD", d.animData);
    f("TRAK", d.tracks), f("FSEQ", d.frameSeqs), f("FKTM", d.frameKeyTimes);
    f("FKVL", d.frameKeyValues), f("CPUS", d.commands), f("LMAP", d.lightmaps);
    f("DDSC", d.drawDescs), f("NODE", d.nodes), f("LOCS", d.locators), f("MRKS", d.markers);
    f("LNKS", d.links), f("SPCL", d.specials), f("NARR", d.namedArrays), f("NARD", d.namedData);
    f("SCMD", d.staticCommands), f("SLVL", d.staticLevels), f("SMTI", d.staticMaterialIndices);
    f("SCMI", d.staticCommandIndices), f("SDST", d.staticDistances);
    f("SDDS", d.staticDrawDistances), f("SBND", d.staticBounds), f("SFLG", d.staticFlags);
    f("SFAD", d.staticFades), f("ZONE", d.zones), f("ZPLN", d.zonePlanes), f("ZPRT", d.zonePortals);
    f("PRTL", d.portals), f("PPTS", d.portalPoints), f("LTSA", d.lightsA), f("LTSB", d.lightsB);
    f("LTSC", d.lightsC);
}
