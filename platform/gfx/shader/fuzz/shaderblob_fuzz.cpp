// libFuzzer target: program blobs as they come back from a disk cache,
// damaged. The input is laid over a sound blob (compiled once): its first two
// bytes are a signed little-endian change of the blob's length (it grows with
// zeros), the rest is XORed over the blob from its start.
// A blob the checks accept must read back the same after it is written
// again, and the device and the table reader must agree with the checks; the
// interpreter then runs its code once over a quad (code that passed the
// checks must run without touching anything outside its registers).
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gfx/shader/blob.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/vm/vm.h"

namespace {

namespace sh = plat::gfx::shader;
namespace vm = plat::gfx::vm;

class FuzzSampler : public vm::Sampler {
public:
    void sample(const vm::SampleRequest& r, float out[4][vm::kLanes]) override {
        for (uint32_t l = 0; l < r.lanes; ++l)
            for (uint32_t c = 0; c < 4; ++c)
                out[c][l] = r.coord[c][l] + r.ddx[c][l] + r.level[l];
    }
};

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
    std::shared_ptr<const vm::Program> program = vm::Program::load(blob.data(), blob.size());
    if (!program)
        std::abort();
    vm::Machine machine(program);
    static float floats[256][4];
    static int32_t ints[16][4];
    static int32_t bools[16];
    for (int i = 0; i < 256; ++i)
        floats[i][0] = floats[i][1] = floats[i][2] = floats[i][3] = float(i % 7) - 2.5f;
    for (int i = 0; i < 16; ++i) {
        ints[i][0] = ints[i][1] = ints[i][2] = ints[i][3] = i - 3;
        bools[i] = i & 1;
    }
    vm::Constants k;
    k.floats = floats;
    k.floatCount = 256;
    k.ints = ints;
    k.intCount = 16;
    k.bools = bools;
    k.boolCount = 16;
    machine.setConstants(k);
    FuzzSampler sampler;
    machine.setSampler(&sampler);
    for (uint32_t r = 0; r < contents.inputs.size(); ++r)
        for (uint32_t c = 0; c < 4; ++c)
            for (uint32_t l = 0; l < vm::kLanes; ++l)
                machine.input(r, c)[l] = float(l) * 0.75f - float(c);
    if (contents.stage == sh::Stage::Pixel)
        machine.runQuads(4);
    else
        machine.runVertices(7);
    return 0;
}
