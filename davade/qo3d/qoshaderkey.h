// The shader key: a request's description reduced to 32 bits through a
// 107-byte record.
//
// The record's bytes 4 to 61 hold what the description says about the
// programs (feature bytes, uv sets, outputs, pass, level); bytes 12 to 19 the
// first eight bytes of the shader build stamp (zeros for a stamp-free key);
// bytes 0 to 3 a summary of the description: a hash (MurmurHash3's mixing)
// over every input the define rules read, taken as presence where an id only matters
// by being there (texture ids) and as the test where a value only matters by
// it (the Fresnel factor below 1), together with the render set-up's
// switches and the two settings the rules read. The key is h1 * 65536 + h2,
// h1 the CRC-16/CCITT-FALSE of the record from its last byte to its first,
// h2 of the record from first to last. Motion-blur requests get key 0.
#pragma once

#include <cstdint>

struct ShaderBuildDesc;

constexpr int32_t kQoShaderKeyBytes = 107;

// Nothing left to do: the CRC-16 table (QoCrc16Table) is complete before the
// entry point runs; the shader manager's start-up still calls it.
void QoShaderKeyInit();
// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF, no final inversion)
// of n bytes, forwards or from the last byte to the first.
uint16_t QoShaderCrc16(const uint8_t* bytes, int32_t n, bool backwards = false);

// The summary value of bytes 0 to 3.
uint32_t QoShaderDescSummary(const ShaderBuildDesc* desc);
// Fills the 107-byte record of a description.
void QoShaderKeyRecord(const ShaderBuildDesc* desc, bool stampFree,
                       uint8_t record[kQoShaderKeyBytes]);
// The key of a record.
uint32_t QoShaderKeyHash(const uint8_t record[kQoShaderKeyBytes]);
// The key of a description: 0 for a motion-blur request.
uint32_t QoShaderBuildKey(const ShaderBuildDesc* desc, bool stampFree);
// The key of a shader named by two words: a in bytes 4-7, b in 8-11, the
// stamp in 12-19, 1 in byte 20, zeros elsewhere.
uint32_t QoShaderBuildNamedKey(uint32_t a, uint32_t b);
