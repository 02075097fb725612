// The shader disk cache: compiled program pairs kept in the per-user folder,
// one file per shader key and shader level, so that a later run loads them
// instead of compiling.
//
// Folder: "<per-user folder>\CachedShaders" (the per-user folder is the
// user's folder, the maker's and the product's names, davade/pc/qouser.h);
// without a per-user folder the cache is off. "VERSION.DAT" holds int32 47
// and the 16 bytes of the shader build stamp; the first read of a run checks
// it and, when it is missing or differs, deletes every file of the folder
// whose name contains ".DAT" and writes it anew. A shader's file is
// "%d%08x.DAT": the level, then the key XOR (device id * 65536 + vendor id),
// shifted right by one bit while "AllowVendorExtensions" is off. Its layout,
// little-endian: 12-byte constant entries {int32 id, int16 register, int16 0,
// u32 descriptor} in the object's list order, int32 -1, int32 level, int32
// reserved word, int32 n and n bytes of vertex code, int32 m and m bytes of
// pixel code.
//
// A cache file is outside input: every field is checked (ids 0 to 148 and
// none twice, the zero word, descriptors that name their own id with a known
// class and stage, sizes within the file and nothing after the pixel code,
// the level of the name) and each code must pass the shader compiler's blob
// checks; the entries must be exactly the constants that binding the codes'
// constant tables gives. Any failure is a miss and the file is deleted.
#pragma once

#include <cstdint>

struct QoShaderObjectPC;

constexpr int32_t kQoShaderCacheVersion = 47;
constexpr int32_t kQoShaderCacheEntryBytes = 12;

// The switches the cache reads: `off` turns it off; `enabled` is the
// start-up settings' cache option (on at start).
struct QoShaderCacheSwitchSet {
    uint8_t off;
    uint8_t enabled;
};
extern QoShaderCacheSwitchSet QoShaderCacheSwitches;

// The cache folder ("...\CachedShaders", no final separator) into `out`;
// false (and "") when there is no per-user folder or it does not fit.
bool QoShaderCacheFolder(char* out, int32_t capacity);
// The file name of a key and level, without the folder.
void QoShaderCacheFileName(uint32_t key, int32_t level, char* out, int32_t capacity);

// Reads the object's file (by its key and the level). On a hit: the object's
// constant records, list, level, reserved word and flags bits 7 and 8 are
// set, *vertexCode and *pixelCode are blocks of std::malloc (free them with
// std::free; a size of 0 leaves null) with their sizes, and the result is
// true. A miss leaves the object's constants reset.
bool QoShaderCacheRead(QoShaderObjectPC* object, int32_t level, uint8_t** vertexCode,
                       int32_t* vertexSize, uint8_t** pixelCode, int32_t* pixelSize);
// Writes the object's file: its constants, level, reserved word and codes,
// creating the folder, and the version file when there is none. True when
// the whole file was written (a file left short is deleted).
bool QoShaderCacheWrite(const QoShaderObjectPC* object, const void* vertexCode, int32_t vertexSize,
                        const void* pixelCode, int32_t pixelSize, int32_t level);

// The other names of the two operations.
inline bool QoShaderCacheLoad(QoShaderObjectPC* object, int32_t level, uint8_t** vertexCode,
                              int32_t* vertexSize, uint8_t** pixelCode, int32_t* pixelSize) {
    return QoShaderCacheRead(object, level, vertexCode, vertexSize, pixelCode, pixelSize);
}
inline bool QoShaderCacheSave(const QoShaderObjectPC* object, const void* vertexCode,
                              int32_t vertexSize, const void* pixelCode, int32_t pixelSize,
                              int32_t level) {
    return QoShaderCacheWrite(object, vertexCode, vertexSize, pixelCode, pixelSize, level);
}

// Parses a cache file's bytes into the object (no file, no deletion): the
// reader's checks. For the reader and its fuzz target.
bool QoShaderCacheParse(QoShaderObjectPC* object, int32_t level, const uint8_t* bytes, int32_t size,
                        uint8_t** vertexCode, int32_t* vertexSize, uint8_t** pixelCode,
                        int32_t* pixelSize);

// The version check runs again; the switches as at start.
void QoShaderCacheResetForTests();
