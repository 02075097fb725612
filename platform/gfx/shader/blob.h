// The program blob: what `compile` writes and shader objects are made from.
//
// Little-endian, every part at a place that follows from the counts in the
// header (nothing else is accepted):
//
//   header        68 bytes (BlobHeader below)
//   inputs        4 bytes each  {usage, index, mask, register}
//   outputs       4 bytes each  {usage, index, mask, register}
//   constants     24 bytes each (BlobConstant below)
//   names         the constants' names, back to back, padded with zeros to 4
//   literals      16 bytes each: four 32-bit words (floats, or ints the code
//                 reads as ints)
//   code          4-byte words (platform/gfx/vm/code.h)
//
// Blobs come back from disk caches, so `readBlob` checks every field, count,
// offset and name against the size before anything is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/vm/code.h"

namespace plat::gfx::shader {

constexpr uint32_t kBlobMagic = 0x31425351;  // "QSB1"
constexpr uint32_t kBlobVersion = 1;
// The format of the code section (platform/gfx/vm/code.h); part of the
// build stamp.
constexpr uint32_t kBlobCodeVersion = vm::kCodeVersion;

// The header as it lies in the blob.
struct BlobHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t size;  // the whole blob, in bytes
    uint8_t stage;  // 0 vertex, 1 pixel
    uint8_t reserved[3];
    char profile[8];  // "vs_2_0", zero padded
    uint8_t stamp[16];
    uint32_t flags;
    uint32_t inputCount;
    uint32_t outputCount;
    uint32_t constantCount;
    uint32_t nameBytes;  // without the padding
    uint32_t literalCount;
    uint32_t codeWords;
};
static_assert(sizeof(BlobHeader) == 68);
static_assert(offsetof(BlobHeader, size) == 8);
static_assert(offsetof(BlobHeader, stage) == 12);
static_assert(offsetof(BlobHeader, profile) == 16);
static_assert(offsetof(BlobHeader, stamp) == 24);
static_assert(offsetof(BlobHeader, flags) == 40);
static_assert(offsetof(BlobHeader, inputCount) == 44);
static_assert(offsetof(BlobHeader, codeWords) == 64);

// A constant-table entry as it lies in the blob.
struct BlobConstant {
    uint32_t nameOffset;  // into the names
    uint16_t nameLength;
    uint8_t set;   // RegisterSet
    uint8_t cls;   // ConstantClass
    uint8_t type;  // ConstantType
    uint8_t rows;
    uint8_t columns;
    uint8_t reserved;
    uint32_t index;
    uint32_t count;
    uint32_t elements;
};
static_assert(sizeof(BlobConstant) == 24);
static_assert(offsetof(BlobConstant, set) == 6);
static_assert(offsetof(BlobConstant, index) == 12);
static_assert(offsetof(BlobConstant, elements) == 20);

constexpr size_t kBlobSignatureBytes = 4;
constexpr size_t kBlobLiteralBytes = 16;
// Entries of one signature.
constexpr size_t kBlobMaxSignature = 64;

// One value of a signature: its semantic, its components (mask 1, 3, 7 or
// 15) and the register the code reads or writes it in.
struct SignatureEntry {
    Usage usage = Usage::None;
    uint8_t index = 0;
    uint8_t mask = 0;
    uint8_t reg = 0;

    bool operator==(const SignatureEntry&) const = default;
};

// Everything a blob holds, in native form.
struct BlobContents {
    Stage stage = Stage::Vertex;
    Profile profile = Profile::Vs20;
    uint32_t flags = 0;
    std::vector<SignatureEntry> inputs;
    std::vector<SignatureEntry> outputs;
    std::vector<ConstantDesc> constants;
    std::vector<std::array<float, 4>> literals;
    std::vector<uint32_t> code;
};

std::vector<uint8_t> writeBlob(const BlobContents& contents);

// Checks the whole blob and fills `out` (when not null); false when any part
// is wrong: magic, version, size, stage, profile, stamp, counts, names,
// signatures, constants or code.
bool readBlob(const void* bytes, size_t size, BlobContents* out);

// True when `bytes` is a sound blob of `stage`.
bool checkBlob(const void* bytes, size_t size, Stage stage);

}  // namespace plat::gfx::shader
