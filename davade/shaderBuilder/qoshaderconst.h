// The engine constant registry: one record per engine constant id (0 to 148)
// with its names in vertex and pixel programs, type, array count, semantic
// name, registers and stages, built for the shader level from two static
// tables (54 vertex and 69 pixel constants); the world and skin-matrix
// register look-ups; and constant values written as shader literals.
//
// Register words of the tables: 0xFFFFFFFF when the compiler places the
// constant; else the low byte is the register from level 6 up, bits 8 to 14
// the register of levels 3 to 5 when bit 15 is set, bits 16 to 22 the register
// of level 2 when bit 23 is set; a level without its own field takes the low
// byte. Pixel constants above c7 lose their pixel stage on levels 1 and 2.
#pragma once

#include <cstdint>

struct QoShaderText;

constexpr int32_t kQoShaderConstCount = 149;
constexpr int32_t kQoShaderConstVertexEntries = 54;
constexpr int32_t kQoShaderConstPixelEntries = 69;
constexpr uint32_t kQoShaderConstCompilerPlaced = 0xFFFFFFFFu;

// Stage bits of a record.
enum : int32_t {
    kQoShaderConstVertex = 1,
    kQoShaderConstPixel = 2,
};

// Constant ids the engine's code names.
enum : int32_t {
    kQoConstIdWorld = 18,       // SEMANTIC_MTXWORLD
    kQoConstIdSkinMatrix = 25,  // SEMANTIC_SKINMATRIX
    kQoConstIdUvOffset01 = 65,  // SEMANTIC_UVOFFSET01
};

// One entry of the static tables.
struct QoShaderConstEntry {
    const char* name;
    int32_t type;        // type code of the shader preprocessor
    int32_t arrayCount;  // -1 none, -2 set elsewhere
    int32_t id;
    const char* semanticName;
    int32_t global;  // 1: uploaded by the engine at its register for every shader
    uint32_t registerWord;
};

struct QoShaderConstRecord {
    const char* vertexName;  // null when no vertex entry has the id
    const char* pixelName;
    int32_t type;
    int32_t arrayCount;
    int32_t id;  // -1: no constant
    const char* semanticName;
    int32_t global;
    int32_t registerCount;
    int32_t registersPerElement;
    int32_t stages;
    int32_t vertexRegister;  // -1: placed by the compiler
    int32_t pixelRegister;
};

// The static tables, in their order.
const QoShaderConstEntry* QoShaderConstVertexTable();
const QoShaderConstEntry* QoShaderConstPixelTable();

// The register of a register word on a level, -1 for a compiler-placed one.
int32_t QoShaderConstDecodeRegister(uint32_t registerWord, int32_t level);

// Fills the 149 records for the level; run once the shader level is known.
void QoShaderConstBuildRegistry(int32_t level);
// The record of an id, null outside 0 to 148. Records of ids that no table
// holds have id -1.
const QoShaderConstRecord* QoShaderConstGet(int32_t id);
// The first record whose vertex name (with the vertex stage) or pixel name
// (with the pixel stage) is the name; null when none.
const QoShaderConstRecord* QoShaderConstFindName(const char* name);
// The records cleared as before the first build.
void QoShaderConstResetForTests();

// The 16-byte constant registers `count` elements of the type take: (count x
// element bytes + 15) / 16. A count of -1 is one element; -2 is 24 for the
// skinning matrices (array source 25) and nothing for any other source. A
// type without elements (0, the samplers and above) takes none.
int32_t QoShaderConstRegisters(int32_t type, int32_t count, int32_t arraySource);

// The vertex registers of `world` (id 18) and `skinMatrix` (id 25) on the
// current shader level (QoShaderLevel): the last entry of the vertex table
// with the id decides; -1 when it is compiler-placed or missing.
int32_t QoRndrWorldRegister();
int32_t QoRndrSkinMatrixRegister();
// The pass word of shader entry Id (kQoConstIdWorld or kQoConstIdSkinMatrix)
// on the current shader level: decoded from `current` when that is the
// entry of the id (-1 for a compiler-placed word; level 6: the low byte;
// levels 3 to 5 with bit 15: bits 8-14; level 2 with bit 23: bits 16-22; else
// the low byte), otherwise found by the look-up above.
template <int32_t Id>
int32_t QoShaderEntryPass(const QoShaderConstEntry* current);
extern template int32_t QoShaderEntryPass<kQoConstIdWorld>(const QoShaderConstEntry*);
extern template int32_t QoShaderEntryPass<kQoConstIdSkinMatrix>(const QoShaderConstEntry*);

// The values a material gives its constants, fields named after the constant
// they feed. Colours are engine colour words: red in the low byte, then green,
// blue and alpha.
struct QoShaderConstValues {
    uint32_t ambientColor;        // SEMANTIC_AMBIENTCOLOR
    uint32_t incandescentGlow;    // SEMANTIC_INCANDESCENTGLOW: colour ...
    float incandescentIntensity;  // ... and intensity
    uint8_t binormalFlip;         // SEMANTIC_BINORMALFLIP
    float surfaceP;               // SEMANTIC_SURFACE_PARAMS(2): p, k, s, g
    float surfaceK;
    float surfaceS;
    float surfaceG;
    float specularParams[2];    // SEMANTIC_SPECULAR_PARAMS
    float envmapParams[2];      // SEMANTIC_ENVMAP_PARAMS
    float vtfNormal;            // SEMANTIC_KVTFNORMAL
    float brdfParams[2];        // SEMANTIC_BRDF_PARAMS
    uint32_t diffuseColor[4];   // SEMANTIC_DIFFUSECOLOR0 .. 3
    uint32_t specularColor;     // SEMANTIC_SPECULARCOLOR
    uint32_t refractColor;      // SEMANTIC_REFRACTCOLOR
    float refractiveIndex;      // SEMANTIC_KREFRACTIVEINDEX
    float uvOffset01[4];        // SEMANTIC_UVOFFSET01
    float uvOffset23[4];        // SEMANTIC_UVOFFSET23
    float fresnelFactor;        // SEMANTIC_FRESNEL_PARAMS: f ...
    float fresnelSecond;        // ... and the second Fresnel value
    float vtfHeight;            // SEMANTIC_KVTFHEIGHT
    float vtfOffset;            // SEMANTIC_KVTFOFFSET
    float dappleLimit;          // SEMANTIC_DAPPLELIMIT
    float fxAttributes[3];      // SEMANTIC_FXATTRIBUTES: a, b, c
    float carPaintParams[4];    // SEMANTIC_CARPAINT_PARAMS
    uint32_t carPaintTints[4];  // SEMANTIC_CARPAINT_TINTS
    float diffEnvParams[4];     // SEMANTIC_DIFFENV_PARAMS
    float fractalParams[4];     // SEMANTIC_FRACTAL_PARAMS (the first scaled by 0.1)
    // The textures of the material's further texture constants (0 none):
    // SEMANTIC_TEXTUREVERTEXFETCH, SEMANTIC_TEXTUREENVCUBE,
    // SEMANTIC_TEXTUREPS2SHINE, SEMANTIC_TEXTUREVTFNORMAL and
    // SEMANTIC_TEXTUREDIFFENVCUBE.
    int32_t vertexFetchTexture;
    int32_t envCubeTexture;
    int32_t shineTexture;
    int32_t vtfNormalTexture;
    int32_t diffEnvCubeTexture;
};

// Appends the constant's current value as a shader literal ("float4(%f, %f,
// %f, %f)" or "%f"); ids without a literal write nothing. False only when the
// output cannot grow.
bool QoShaderConstLiteral(const QoShaderConstValues* values, int32_t id, QoShaderText* out);
