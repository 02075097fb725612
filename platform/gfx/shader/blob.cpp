// Writing and checking program blobs, and the build stamp.
#include "platform/gfx/shader/blob.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/gfx/shader/pp.h"

namespace plat::gfx::shader {

namespace {

// Turns a BlobContents into little-endian bytes and reads such bytes back, refusing them when any
// part disagrees with the rest. writeBlob appends the header and then each section in a fixed
// order, and patches the total size in at the end. readBlob works out the same places from the
// header's counts, checks and decodes each section, and ends with vm::checkCode; checkBlob is a
// readBlob plus a stage comparison. Both directions share kBlobStamp, so a blob stamped under
// other format numbers is refused. A change to the layout has to be made in writer and reader
// together.
constexpr uint64_t blobMix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// All sixteen bytes follow from the format numbers, so a change of either
// changes every byte.
constexpr std::array<uint8_t, 16> blobMakeStamp() {
    // The magic fills the upper 32 bits, the version starts at bit 16 and the code version sits at
    // the bottom, so the three don't overlap while the code version stays below 65536.
    const uint64_t a = blobMix((uint64_t(kBlobMagic) << 32) ^ (uint64_t(kBlobVersion) << 16) ^
                               uint64_t(kBlobCodeVersion));
    const uint64_t b = blobMix(a);
    std::array<uint8_t, 16> s{};
    for (int i = 0; i < 8; ++i) {
        // Shifting the bytes out, low byte first, gives the same stamp whatever the byte order of
        // the host.
        s[size_t(i)] = uint8_t(a >> (8 * i));
        s[size_t(8 + i)] = uint8_t(b >> (8 * i));
    }
    return s;
}

constexpr std::array<uint8_t, 16> kBlobStamp = blobMakeStamp();

// The put helpers keep only the low bits of the value: blobPut8 of 0x1FF stores 0xFF.
void blobPut8(std::vector<uint8_t>* out, uint32_t v) { out->push_back(uint8_t(v)); }
void blobPut16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void blobPut32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(v >> (8 * i)));
}

uint16_t blobGet16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t blobGet32(const uint8_t* p) {
    // The bytes are widened before the shift, because a byte of 0x80 or more shifted by 24 as an
    // int would reach the sign bit. Reading byte by byte also needs no alignment.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
size_t blobPad4(size_t n) { return (n + 3) & ~size_t(3); }

void blobPutSignature(std::vector<uint8_t>* out, const std::vector<SignatureEntry>& list) {
    for (const SignatureEntry& e : list) {
        blobPut8(out, uint32_t(e.usage));
        blobPut8(out, e.index);
        blobPut8(out, e.mask);
        blobPut8(out, e.reg);
    }
}

// The caller must already know that `count` entries lie within the buffer. On failure `out` keeps
// the entries read so far.
bool blobReadSignature(const uint8_t* p, uint32_t count, std::vector<SignatureEntry>* out) {
    out->clear();
    for (uint32_t i = 0; i < count; ++i, p += kBlobSignatureBytes) {
        SignatureEntry e;
        if (p[0] == uint8_t(Usage::None) || p[0] > uint8_t(Usage::Depth))
            return false;
        e.usage = Usage(p[0]);
        e.index = p[1];
        e.mask = p[2];
        e.reg = p[3];
        // With `reg` below `count` and no register used twice, the entries use registers 0 to
        // count - 1 without gaps, in any order.
        if (e.index > 15 || (e.mask != 1 && e.mask != 3 && e.mask != 7 && e.mask != 15) ||
            e.reg >= count)
            return false;
        // Compares against all earlier entries, which stays cheap because readBlob caps a
        // signature at kBlobMaxSignature.
        for (const SignatureEntry& o : *out)
            if ((o.usage == e.usage && o.index == e.index) || o.reg == e.reg)
                return false;
        out->push_back(e);
    }
    return true;
}

// The fields of one constant agree with each other.
bool blobConstantSound(const ConstantDesc& d) {
    // Counts every type from Sampler on as a sampler, so a plain type added to the enum has to
    // come before it.
    const bool sampler = d.type >= ConstantType::Sampler;
    // Sampler type, Sampler set and Object class occur together or not at all.
    if ((d.set == RegisterSet::Sampler) != sampler || (d.cls == ConstantClass::Object) != sampler)
        return false;
    // This holds in one direction only: a bool or int constant may also lie in the Float set.
    if ((d.set == RegisterSet::Bool && d.type != ConstantType::Bool) ||
        (d.set == RegisterSet::Int && d.type != ConstantType::Int))
        return false;
    if (d.rows < 1 || d.rows > 4 || d.columns < 1 || d.columns > 4)
        return false;
    if (d.cls != ConstantClass::Matrix && d.rows != 1)
        return false;
    if ((d.cls == ConstantClass::Scalar || d.cls == ConstantClass::Object) && d.columns != 1)
        return false;
    if (d.cls == ConstantClass::Matrix &&
        (d.set != RegisterSet::Float || d.rows < 2 || d.columns < 2))
        return false;
    if (d.elements < 1 || d.elements > uint32_t(kMaxArraySize))
        return false;
    // Registers per element. A matrix may take one per column or one per row, as the entry doesn't
    // say which: 4 rows by 3 columns with 2 elements passes with a count of 6 or 8. A bool vector
    // takes one register per component, and everything else takes one per element.
    uint32_t per = 1, alt = 1;
    if (d.cls == ConstantClass::Matrix) {
        per = d.columns;
        alt = d.rows;
    } else if (d.set == RegisterSet::Bool) {
        per = alt = d.columns;
    }
    if (d.count != per * d.elements && d.count != alt * d.elements)
        return false;
    // Added in 64 bits, since an index of 0xFFFFFFFF plus a count of 1 would wrap to 0 in 32 bits
    // and pass.
    return uint64_t(d.index) + d.count <= kMaxRegisters;
}

}  // namespace

const std::array<uint8_t, 16>& buildStamp() { return kBlobStamp; }

// Writes what it is given without checking it; values must fit the width of their fields, such as
// 16 bits for a name's length.
std::vector<uint8_t> writeBlob(const BlobContents& c) {
    std::string names;
    // Joined up front because the header, which comes first, needs their total length.
    for (const ConstantDesc& d : c.constants)
        names += d.name;

    std::vector<uint8_t> out;
    blobPut32(&out, kBlobMagic);
    blobPut32(&out, kBlobVersion);
    blobPut32(&out, 0);  // the size, filled in last
    blobPut8(&out, c.stage == Stage::Vertex ? 0 : 1);
    for (int i = 0; i < 3; ++i)
        blobPut8(&out, 0);
    char profile[8] = {};
    // Copies at most seven characters into a zeroed array, so the rest of the field is zero, as
    // readBlob demands.
    std::strncpy(profile, profileName(c.profile), sizeof(profile) - 1);
    out.insert(out.end(), profile, profile + sizeof(profile));
    out.insert(out.end(), kBlobStamp.begin(), kBlobStamp.end());
    blobPut32(&out, c.flags);
    blobPut32(&out, uint32_t(c.inputs.size()));
    blobPut32(&out, uint32_t(c.outputs.size()));
    blobPut32(&out, uint32_t(c.constants.size()));
    blobPut32(&out, uint32_t(names.size()));
    blobPut32(&out, uint32_t(c.literals.size()));
    blobPut32(&out, uint32_t(c.code.size()));

    blobPutSignature(&out, c.inputs);
    blobPutSignature(&out, c.outputs);
    // Runs along the joined names: lengths 3 and 5 get offsets 0 and 3, and the next name starts
    // at 8.
    uint32_t nameOffset = 0;
    for (const ConstantDesc& d : c.constants) {
        blobPut32(&out, nameOffset);
        blobPut16(&out, uint32_t(d.name.size()));
        blobPut8(&out, uint32_t(d.set));
        blobPut8(&out, uint32_t(d.cls));
        blobPut8(&out, uint32_t(d.type));
        blobPut8(&out, d.rows);
        blobPut8(&out, d.columns);
        blobPut8(&out, 0);
        blobPut32(&out, d.index);
        blobPut32(&out, d.count);
        blobPut32(&out, d.elements);
        nameOffset += uint32_t(d.name.size());
    }
    out.insert(out.end(), names.begin(), names.end());
    // Everything before the names is a multiple of four bytes long, so padding the whole buffer
    // equals padding the names alone, which is how readBlob computes it.
    out.resize(blobPad4(out.size()), 0);
    for (const std::array<float, 4>& l : c.literals)
        for (float f : l) {
            uint32_t bits;
            // Copies the bit pattern and converts nothing, since a literal may hold an int.
            std::memcpy(&bits, &f, 4);
            blobPut32(&out, bits);
        }
    for (uint32_t w : c.code)
        blobPut32(&out, w);

    const auto size = uint32_t(out.size());
    // Bytes 8 to 11 are the header's size field.
    for (int i = 0; i < 4; ++i)
        out[size_t(8 + i)] = uint8_t(size >> (8 * i));
    return out;
}

// `out` may be partly overwritten when this returns false, so its contents count only after true.
bool readBlob(const void* bytes, size_t size, BlobContents* out) {
    // The length test must come before any header field is read.
    if (!bytes || size < sizeof(BlobHeader) || size > 0xFFFFFFFFu)
        return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (blobGet32(p + offsetof(BlobHeader, magic)) != kBlobMagic ||
        blobGet32(p + offsetof(BlobHeader, version)) != kBlobVersion ||
        blobGet32(p + offsetof(BlobHeader, size)) != size)
        return false;
    const uint8_t stageByte = p[offsetof(BlobHeader, stage)];
    if (stageByte > 1 || p[13] != 0 || p[14] != 0 || p[15] != 0)
        return false;

    // The profile: a known name, zero padded, of the blob's stage.
    const char* profileText = reinterpret_cast<const char*>(p + offsetof(BlobHeader, profile));
    size_t profileLength = 0;
    // A name that fills all eight bytes has no terminator, hence the bound here and the explicit
    // length given to parseProfile.
    while (profileLength < 8 && profileText[profileLength] != '\0')
        ++profileLength;
    for (size_t i = profileLength; i < 8; ++i)
        if (profileText[i] != '\0')
            return false;
    Profile profile;
    const Stage stage = stageByte == 0 ? Stage::Vertex : Stage::Pixel;
    if (!parseProfile(profileText, profileLength, &profile) || profileStage(profile) != stage)
        return false;
    if (std::memcmp(p + offsetof(BlobHeader, stamp), kBlobStamp.data(), kBlobStamp.size()) != 0)
        return false;

    // The counts place every part; together they must fill the blob exactly.
    const uint32_t flags = blobGet32(p + offsetof(BlobHeader, flags));
    const uint32_t inputCount = blobGet32(p + offsetof(BlobHeader, inputCount));
    const uint32_t outputCount = blobGet32(p + offsetof(BlobHeader, outputCount));
    const uint32_t constantCount = blobGet32(p + offsetof(BlobHeader, constantCount));
    const uint32_t nameBytes = blobGet32(p + offsetof(BlobHeader, nameBytes));
    const uint32_t literalCount = blobGet32(p + offsetof(BlobHeader, literalCount));
    const uint32_t codeWords = blobGet32(p + offsetof(BlobHeader, codeWords));
    if (inputCount > kBlobMaxSignature || outputCount > kBlobMaxSignature)
        return false;
    // 64-bit places keep products of 32-bit counts from wrapping. With one input, one output, one
    // constant, 5 name bytes, one literal and 10 code words, the sections start at 68, 72, 76,
    // 100, 108 and 124, and the blob ends at 164.
    uint64_t at = sizeof(BlobHeader);
    const uint64_t inputsAt = at;
    at += uint64_t(inputCount) * kBlobSignatureBytes;
    const uint64_t outputsAt = at;
    at += uint64_t(outputCount) * kBlobSignatureBytes;
    const uint64_t constantsAt = at;
    at += uint64_t(constantCount) * sizeof(BlobConstant);
    const uint64_t namesAt = at;
    at += (uint64_t(nameBytes) + 3) & ~uint64_t(3);
    const uint64_t literalsAt = at;
    at += uint64_t(literalCount) * kBlobLiteralBytes;
    const uint64_t codeAt = at;
    at += uint64_t(codeWords) * 4;
    // From here on every section is known to lie inside the buffer, and the counts are bounded by
    // its size, so the loops and allocations below rely on this test.
    if (at != size)
        return false;
    for (uint64_t i = namesAt + nameBytes; i < literalsAt; ++i)
        if (p[i] != 0)
            return false;

    BlobContents local;
    // Without an `out` the contents go to a local, so the same checks run either way.
    BlobContents& c = out ? *out : local;
    c.stage = stage;
    c.profile = profile;
    c.flags = flags;
    if (!blobReadSignature(p + inputsAt, inputCount, &c.inputs) ||
        !blobReadSignature(p + outputsAt, outputCount, &c.outputs))
        return false;

    c.constants.clear();
    c.constants.reserve(constantCount);
    // These views point into the blob's own bytes, so moving the descriptions into the list
    // doesn't disturb them.
    std::vector<std::string_view> seen;
    seen.reserve(constantCount);
    const char* names = reinterpret_cast<const char*>(p + namesAt);
    for (uint32_t i = 0; i < constantCount; ++i) {
        const uint8_t* e = p + constantsAt + uint64_t(i) * sizeof(BlobConstant);
        const uint32_t nameOffset = blobGet32(e + offsetof(BlobConstant, nameOffset));
        const uint16_t nameLength = blobGet16(e + offsetof(BlobConstant, nameLength));
        if (uint64_t(nameOffset) + nameLength > nameBytes)
            return false;
        const std::string_view name(names + nameOffset, nameLength);
        if (name.size() > kMaxConstantName || !detail::isValidName(name))
            return false;
        const uint8_t set = e[offsetof(BlobConstant, set)];
        const uint8_t cls = e[offsetof(BlobConstant, cls)];
        const uint8_t type = e[offsetof(BlobConstant, type)];
        // The raw bytes are range-checked before they are cast to enums.
        if (set < uint8_t(RegisterSet::Float) || set > uint8_t(RegisterSet::Int) ||
            cls > uint8_t(ConstantClass::Object) || type > uint8_t(ConstantType::SamplerCube) ||
            e[offsetof(BlobConstant, reserved)] != 0)
            return false;
        ConstantDesc d;
        d.name = std::string(name);
        d.set = RegisterSet(set);
        d.cls = ConstantClass(cls);
        d.type = ConstantType(type);
        d.rows = e[offsetof(BlobConstant, rows)];
        d.columns = e[offsetof(BlobConstant, columns)];
        d.index = blobGet32(e + offsetof(BlobConstant, index));
        d.count = blobGet32(e + offsetof(BlobConstant, count));
        d.elements = blobGet32(e + offsetof(BlobConstant, elements));
        if (!blobConstantSound(d))
            return false;
        seen.push_back(name);
        c.constants.push_back(std::move(d));
    }
    // Sorting puts equal names side by side, so one pass finds a duplicate.
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end())
        return false;

    c.literals.resize(literalCount);
    for (uint32_t i = 0; i < literalCount; ++i)
        for (int k = 0; k < 4; ++k) {
            const uint32_t bits = blobGet32(p + literalsAt + uint64_t(i) * 16 + uint64_t(k) * 4);
            std::memcpy(&c.literals[i][size_t(k)], &bits, 4);
        }
    c.code.resize(codeWords);
    for (uint32_t i = 0; i < codeWords; ++i)
        c.code[i] = blobGet32(p + codeAt + uint64_t(i) * 4);
    // Comes last because it takes the filled contents.
    return vm::checkCode(c);
}

bool checkBlob(const void* bytes, size_t size, Stage stage) {
    BlobContents c;
    // The stage is compared only once readBlob has succeeded.
    return readBlob(bytes, size, &c) && c.stage == stage;
}

}  // namespace plat::gfx::shader
