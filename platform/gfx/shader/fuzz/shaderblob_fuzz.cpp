// libFuzzer target: program blobs as they come back from a disk cache,
// damaged. The input is laid over a sound blob (compiled once): its first two
// bytes are a signed little-endian change of the blob's length (it grows with
// zeros), the rest is XORed over the blob from its start.
// A blob the checks accept must read back the same after it is written
// again, and the device and the table reader must agree with the checks.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gfx/shader/blob.h"
#include "platform/gfx/shader/compiler.h"

namespace {

namespace sh = plat::gfx::shader;

const std::vector<uint8_t>& fuzzSoundBlob() {
    static const std::vector<uint8_t> blob = [] {
        static constexpr char kText[] =
            "float4x3 bones[2] : register(c4); float4 tint; bool on; int3 n; sampler2D s;\n"
            "samplerCUBE e; row_major float4x4 m;\n"
            "float4 main(float4 c : COLOR0, float2 uv : TEXCOORD1) : COLOR {\n"
            "  float4 r = tex2D(s, uv) * tint + texCUBE(e, c.xyz) + mul(c, m);\n"
            "  if (on) r.xyz += mul(c, bones[n.x]);\n"
            "  return r; }\n";
        sh::CompileOutput out;
        sh::compile(kText, sizeof(kText) - 1, {}, nullptr, "main", "ps_3_0", 0, &out);
        return out.code;
    }();
    return blob;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t>& sound = fuzzSoundBlob();
    if (sound.empty())
        std::abort();
    std::vector<uint8_t> blob = sound;
    if (size >= 2) {
        const int change = int16_t(uint16_t(data[0] | (data[1] << 8)));
        blob.resize(size_t(std::max(0, int(blob.size()) + change)), 0);
        for (size_t i = 2; i < size && i - 2 < blob.size(); ++i)
            blob[i - 2] ^= data[i];
    }
    sh::BlobContents contents;
    const bool ok = sh::readBlob(blob.data(), blob.size(), &contents);
    sh::ConstantTable table;
    const bool tableOk = sh::getConstantTable(blob.data(), blob.size(), &table) == plat::kOk;
    if (ok != tableOk || sh::checkBlob(blob.data(), blob.size(), contents.stage) != ok)
        std::abort();
    if (!ok)
        return 0;
    if (table.entries() != contents.constants)
        std::abort();
    const std::vector<uint8_t> again = sh::writeBlob(contents);
    sh::BlobContents back;
    if (!sh::readBlob(again.data(), again.size(), &back) || back.constants != contents.constants ||
        back.inputs != contents.inputs || back.outputs != contents.outputs ||
        back.code != contents.code || back.flags != contents.flags ||
        back.profile != contents.profile || back.literals.size() != contents.literals.size())
        std::abort();
    return 0;
}
