/*
 * Builds the engine's fixed shader pairs, vertex declarations and flat-coloured textures into
 * global arrays indexed by slot number. QoRndrCreateBuiltinShaders drives it all under the device
 * lock: tables pair compiled vertex and pixel programs with a slot and a shader level, and entries
 * whose level does not hold are passed over. Slots 10 to 15 are chosen by depth setup instead of
 * by table. The textures are composed in memory as DDS images and handed to the ordinary DDS
 * loader, so no files are needed.
 */
#include "davade/qo3d/qorndrbuiltin.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/device.h"
#include "shaders/rndrbuiltin.h"

#include <cstring>

// Both arrays have one element more than their count because numbering starts at 1; creation
// leaves element 0 alone.
constinit plat::gfx::VertexDeclaration* QoBuiltinVertexDecls[kQoBuiltinDeclCount + 1] = {};
constinit int32_t QoBuiltinTextures[kQoBuiltinTextureCount + 1] = {};

namespace {

namespace gfx = plat::gfx;
using namespace qo_builtin;

struct RndrBuiltinCode {
    const unsigned char* code;
    size_t size;
};
// The argument must be a real array: for a pointer, sizeof would give the pointer's size and not
// the length of the program.
#define RNDR_BUILTIN_CODE(array) RndrBuiltinCode{array, sizeof array}

// Shader levels a pair is made at.
enum RndrBuiltinLevel : uint8_t { kRndrBuiltinAll, kRndrBuiltinFrom2, kRndrBuiltinOnly6 };

struct RndrBuiltinEntry {
    int32_t slot;
    RndrBuiltinLevel level;
    RndrBuiltinCode vertex;
    RndrBuiltinCode pixel;
};

// Copies the two shader pointers out of the pair. When no pair comes back the slot is overwritten
// with an empty one, so it never keeps shaders from an earlier creation.
void RndrBuiltinMake(int32_t slot, RndrBuiltinCode vertex, RndrBuiltinCode pixel) {
    const QoShaderPair* pair = QoShaderPairFromCode(vertex.code, vertex.size, pixel.code, pixel.size);
    QoBuiltinShaders[slot] = pair ? QoBuiltinShaderPair{pair->vertexShader, pair->pixelShader}
                                  : QoBuiltinShaderPair{};
}

bool RndrBuiltinLevelHolds(RndrBuiltinLevel level) {
    switch (level) {
    case kRndrBuiltinAll:
        return true;
    case kRndrBuiltinFrom2:
        return QoShaderLevel >= 2;
    // The test is a lower bound, so a level above 6 would pass as well.
    case kRndrBuiltinOnly6:
        return QoShaderLevel >= 6;
    }
    return false;
}

// A skipped entry leaves its slot as it was; it is not cleared.
void RndrBuiltinMakeTable(const RndrBuiltinEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (RndrBuiltinLevelHolds(entries[i].level))
            RndrBuiltinMake(entries[i].slot, entries[i].vertex, entries[i].pixel);
}

// Pairs 10 to 15: the pixel programs by the kind of depth texture; none made
// without a depth texture while vendor extensions are allowed and the depth
// is float.
void RndrBuiltinMakeDepthGroup() {
    const bool depthTexture = QoShaderSetup.separateDepthTexture != 0;
    const bool floatDepth = QoShaderSetup.depthFloat != 0;
    // The variant is the number in the programs' _D suffix. With a separate depth texture it is 2
    // for float depth and 1 otherwise; 3 is used without one. The early return leaves slots 10 to
    // 15 untouched.
    int32_t variant = 3;
    if (depthTexture)
        variant = floatDepth ? 2 : 1;
    else if (g_pcSettings.AllowVendorExtensions && floatDepth)
        return;
    const RndrBuiltinCode pixels[6][3] = {
        {RNDR_BUILTIN_CODE(builtinP10_D1), RNDR_BUILTIN_CODE(builtinP10_D2), RNDR_BUILTIN_CODE(builtinP10_D3)},
        {RNDR_BUILTIN_CODE(builtinP11_D1), RNDR_BUILTIN_CODE(builtinP11_D2), RNDR_BUILTIN_CODE(builtinP11_D3)},
        {RNDR_BUILTIN_CODE(builtinP12_D1), RNDR_BUILTIN_CODE(builtinP12_D2), RNDR_BUILTIN_CODE(builtinP12_D3)},
        {RNDR_BUILTIN_CODE(builtinP13_D1), RNDR_BUILTIN_CODE(builtinP13_D2), RNDR_BUILTIN_CODE(builtinP13_D3)},
        {RNDR_BUILTIN_CODE(builtinP14_D1), RNDR_BUILTIN_CODE(builtinP14_D2), RNDR_BUILTIN_CODE(builtinP14_D3)},
        {RNDR_BUILTIN_CODE(builtinP15_D1), RNDR_BUILTIN_CODE(builtinP15_D2), RNDR_BUILTIN_CODE(builtinP15_D3)},
    };
    // Slots 11 and 12 share a vertex program, as do 14 and 15, and differ only in their pixel
    // program.
    const RndrBuiltinCode vertices[6] = {
        RNDR_BUILTIN_CODE(builtinV10), RNDR_BUILTIN_CODE(builtinV11), RNDR_BUILTIN_CODE(builtinV11),
        RNDR_BUILTIN_CODE(builtinV13), RNDR_BUILTIN_CODE(builtinV14), RNDR_BUILTIN_CODE(builtinV14),
    };
    // The variant counts from 1 and the columns from 0. With a separate float depth texture the
    // variant is 2, so slot 12 (i = 2) gets builtinV11 with builtinP12_D2.
    for (int32_t i = 0; i < 6; ++i)
        RndrBuiltinMake(10 + i, vertices[i], pixels[i][variant - 1]);
}

// Each offset is the sum of the element sizes before it: float3 is 12 bytes, a colour 4 and float2
// 8. Vertices written for these declarations must match, at 32, 28, 40 and 24 bytes for
// declarations 1 to 4.
void RndrBuiltinMakeDecls() {
    constexpr uint8_t kDefault = gfx::kDeclMethodDefault;
    const gfx::VertexElement decl1[] = {
        {0, 0, gfx::kDeclFloat3, kDefault, gfx::kUsagePosition, 0},
        {0, 12, gfx::kDeclColour, kDefault, gfx::kUsageColour, 0},
        {0, 16, gfx::kDeclFloat2, kDefault, gfx::kUsageTexCoord, 0},
        {0, 24, gfx::kDeclFloat2, kDefault, gfx::kUsageTexCoord, 1},
        gfx::kDeclEnd,
    };
    const gfx::VertexElement decl2[] = {
        {0, 0, gfx::kDeclFloat3, kDefault, gfx::kUsagePosition, 0},
        {0, 12, gfx::kDeclColour, kDefault, gfx::kUsageColour, 0},
        {0, 16, gfx::kDeclFloat3, kDefault, gfx::kUsageTexCoord, 0},
        gfx::kDeclEnd,
    };
    const gfx::VertexElement decl3[] = {
        {0, 0, gfx::kDeclFloat3, kDefault, gfx::kUsagePosition, 0},
        {0, 12, gfx::kDeclColour, kDefault, gfx::kUsageColour, 0},
        {0, 16, gfx::kDeclFloat3, kDefault, gfx::kUsageTexCoord, 0},
        {0, 28, gfx::kDeclFloat3, kDefault, gfx::kUsageTexCoord, 1},
        gfx::kDeclEnd,
    };
    const gfx::VertexElement decl4[] = {
        {0, 0, gfx::kDeclFloat3, kDefault, gfx::kUsagePosition, 0},
        {0, 12, gfx::kDeclColour, kDefault, gfx::kUsageColour, 0},
        {0, 16, gfx::kDeclFloat2, kDefault, gfx::kUsageTexCoord, 0},
        gfx::kDeclEnd,
    };
    const gfx::VertexElement* decls[kQoBuiltinDeclCount] = {decl1, decl2, decl3, decl4};
    for (int32_t i = 0; i < kQoBuiltinDeclCount; ++i) {
        // Cleared first, so a creation that stores nothing leaves null here instead of an old
        // pointer.
        QoBuiltinVertexDecls[i + 1] = nullptr;
        QoD3DCreateVertexDeclaration(decls[i], &QoBuiltinVertexDecls[i + 1]);
    }
}

// Writes the low byte first, the order DDS files use, whatever the byte order of the machine.
void RndrBuiltinPut32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The number is used as an array index unchecked, so it must be 1 to 3.
void RndrBuiltinLoadTexture(int32_t which) {
    const std::vector<uint8_t> image = QoRndrBuiltinTextureImage(which);
    const uint8_t* cursor = image.data();
    QoBuiltinTextures[which] = QoTexLoadDDS(nullptr, &cursor, image.data() + image.size(), -1);
}

}  // namespace

// Gives a whole DDS file image of one flat colour with its full mip chain, or an empty vector for
// a number without a form.
std::vector<uint8_t> QoRndrBuiltinTextureImage(int32_t which) {
    struct Form {
        uint32_t side, levels, cube;
        uint16_t colour;  // RGB 565
    };
    static constexpr Form kForms[kQoBuiltinTextureCount] = {
        {32, 6, 0, 0xFFFF},    // white
        {128, 8, 1, 0x8410},   // mid grey
        {256, 9, 1, 0x8410},   // mid grey
    };
    if (which < 1 || which > kQoBuiltinTextureCount)
        return {};
    const Form& f = kForms[which - 1];
    uint32_t blocks = 0;
    // DXT1 stores 4 x 4 blocks, so the side is rounded up and levels of 2 and 1 still take a whole
    // block. For side 32 the levels need 64 + 16 + 4 + 1 + 1 + 1 = 87 blocks.
    for (uint32_t level = 0, side = f.side; level < f.levels; ++level, side = side > 1 ? side / 2 : 1) {
        const uint32_t across = (side + 3) / 4;
        blocks += across * across;
    }
    const uint32_t faces = f.cube ? 6 : 1;
    // 128 bytes are the magic word and header, and a DXT1 block is 8 bytes: the white texture
    // takes 128 + 87 x 8 = 824 bytes, a cube of side 128 takes 128 + 1367 x 6 x 8 = 65744. The
    // zero fill matters, as header fields not set below and the block indices rely on it.
    std::vector<uint8_t> image(128 + size_t(blocks) * faces * 8, 0);
    uint8_t* h = image.data();
    std::memcpy(h, "DDS ", 4);
    RndrBuiltinPut32(h + 4, 124);
    RndrBuiltinPut32(h + 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);  // caps, size, format, levels, linear size
    RndrBuiltinPut32(h + 12, f.side);
    RndrBuiltinPut32(h + 16, f.side);
    // The size of the top level of one face only: 8 x 8 x 8 = 512 bytes for side 32.
    RndrBuiltinPut32(h + 20, (f.side / 4) * (f.side / 4) * 8);
    RndrBuiltinPut32(h + 28, f.levels);
    RndrBuiltinPut32(h + 76, 32);
    RndrBuiltinPut32(h + 80, 0x4);  // four-character code
    std::memcpy(h + 84, "DXT1", 4);
    RndrBuiltinPut32(h + 108, 0x1000 | 0x400000 | 0x8);  // texture, mipmap, complex
    // A cube map needs the cube bit and the bits of all six faces, matching the six faces counted
    // into the size.
    RndrBuiltinPut32(h + 112, f.cube ? 0x200 | 0xFC00 : 0);
    // Every block: both end colours the flat colour, every index 0.
    for (uint8_t* b = h + 128; b < image.data() + image.size(); b += 8) {
        // Grey 0x8410 is stored as bytes 10 84 10 84. Equal end colours select DXT1's three-colour
        // mode, in which index 3 is transparent; index 0 is the first colour, so the block is
        // opaque.
        b[0] = b[2] = uint8_t(f.colour);
        b[1] = b[3] = uint8_t(f.colour >> 8);
    }
    return image;
}

void QoRndrCreateBuiltinShaders() {
    // Held until the last texture is loaded, so any early return added here must unlock first.
    QoRndrDeviceLock();
    static const RndrBuiltinEntry kFirst[] = {
        {1, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV1), RNDR_BUILTIN_CODE(builtinP1)},
        {2, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV2), RNDR_BUILTIN_CODE(builtinP2)},
        {3, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV3), RNDR_BUILTIN_CODE(builtinP2)},
        {4, kRndrBuiltinFrom2, RNDR_BUILTIN_CODE(builtinV4), RNDR_BUILTIN_CODE(builtinP4)},
        {5, kRndrBuiltinFrom2, RNDR_BUILTIN_CODE(builtinV5), RNDR_BUILTIN_CODE(builtinP4)},
        {6, kRndrBuiltinFrom2, RNDR_BUILTIN_CODE(builtinV6), RNDR_BUILTIN_CODE(builtinP6)},
        {7, kRndrBuiltinFrom2, RNDR_BUILTIN_CODE(builtinV6), RNDR_BUILTIN_CODE(builtinP7)},
        {8, kRndrBuiltinFrom2, RNDR_BUILTIN_CODE(builtinV8), RNDR_BUILTIN_CODE(builtinP8)},
        {9, kRndrBuiltinFrom2, RNDR_BUILTIN_CODE(builtinV8), RNDR_BUILTIN_CODE(builtinP9)},
    };
    RndrBuiltinMakeTable(kFirst, std::size(kFirst));
    if (QoShaderLevel >= 6)
        RndrBuiltinMakeDepthGroup();
    const bool high = QoShaderLevel >= 6;
    const RndrBuiltinCode pixel17 =
        high ? RNDR_BUILTIN_CODE(builtinP17) : RNDR_BUILTIN_CODE(builtinP17Low);
    // Not static like the first table: pixel17 depends on the shader level, and a static table
    // would keep the choice of the first call.
    const RndrBuiltinEntry second[] = {
        {16, kRndrBuiltinFrom2, RNDR_BUILTIN_CODE(builtinV16), RNDR_BUILTIN_CODE(builtinP16)},
        {17, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV17), pixel17},
        {18, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV18), pixel17},
        {19, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV19), RNDR_BUILTIN_CODE(builtinP19)},
        {20, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV20), RNDR_BUILTIN_CODE(builtinPA)},
        {21, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinVB), RNDR_BUILTIN_CODE(builtinPA)},
        {22, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV22), RNDR_BUILTIN_CODE(builtinP22)},
        {23, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV22), RNDR_BUILTIN_CODE(builtinP23)},
    };
    RndrBuiltinMakeTable(second, std::size(second));

    RndrBuiltinMakeDecls();

    // Also built on every call, because slot 38 is chosen by level: builtinV38 with builtinP23
    // from level 6, builtinVB with builtinP38Low below it.
    const RndrBuiltinEntry third[] = {
        {24, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV20), RNDR_BUILTIN_CODE(builtinPC)},
        {25, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV25), RNDR_BUILTIN_CODE(builtinPD)},
        {26, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinVB), RNDR_BUILTIN_CODE(builtinPC)},
        {27, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV27), RNDR_BUILTIN_CODE(builtinPC)},
        {28, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV28), RNDR_BUILTIN_CODE(builtinPC)},
        {29, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV29), RNDR_BUILTIN_CODE(builtinPD)},
        {30, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV30), RNDR_BUILTIN_CODE(builtinPD)},
        {31, kRndrBuiltinAll, RNDR_BUILTIN_CODE(builtinV31), RNDR_BUILTIN_CODE(builtinPD)},
        {32, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV32), RNDR_BUILTIN_CODE(builtinPE)},
        {33, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV33), RNDR_BUILTIN_CODE(builtinPE)},
        {34, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV34), RNDR_BUILTIN_CODE(builtinPE)},
        {35, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV35), RNDR_BUILTIN_CODE(builtinPF)},
        {36, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV36), RNDR_BUILTIN_CODE(builtinPF)},
        {37, kRndrBuiltinOnly6, RNDR_BUILTIN_CODE(builtinV37), RNDR_BUILTIN_CODE(builtinPF)},
        {38, kRndrBuiltinAll, high ? RNDR_BUILTIN_CODE(builtinV38) : RNDR_BUILTIN_CODE(builtinVB),
         high ? RNDR_BUILTIN_CODE(builtinP23) : RNDR_BUILTIN_CODE(builtinP38Low)},
    };
    RndrBuiltinMakeTable(third, std::size(third));

    RndrBuiltinLoadTexture(1);
    RndrBuiltinLoadTexture(2);
    // From level 6 on, element 3 is not written, so code reading it must allow for no texture
    // there.
    if (!high)
        RndrBuiltinLoadTexture(3);
    QoRndrDeviceUnlock();
}

// Only forgets the recorded pointers and numbers; nothing is released, and the shader pairs in
// QoBuiltinShaders stay as they are.
void QoRndrBuiltinResetForTests() {
    for (auto& d : QoBuiltinVertexDecls)
        d = nullptr;
    for (int32_t& t : QoBuiltinTextures)
        t = 0;
}

#undef RNDR_BUILTIN_CODE
