// The shader builder: from a material's shader-attribute block, the material
// and the pass of a request, the build description, and from the description
// the define set under which the uber-shader source is expanded into one
// vertex and one pixel program.
//
// ShaderBuilderGen is the generator; HLSLShaderBuilder, the only class made,
// adds the language's own defines. The shader manager (davade/qo3d/
// qoshadermgr.h) owns the one builder: it loads the uber-shader into the
// builder's 66,560-byte buffer, parses it once and asks for program pairs
// (QoShaderGeneratePair).
//
// Sound forms of what the data could otherwise break: a combine mode of a
// layer outside 0-4 and 255 is taken as 0 ("DISABLE") and a uv-set number
// outside 1-7 as 1, each reported once; a generation that overflows the
// preprocessor's tables fails (the request then has no shaders).
#pragma once

#include <cstdint>

#include "davade/shaderBuilder/qoshaderattr.h"
#include "davade/shaderBuilder/qoshaderpp.h"

struct QoMaterial;

constexpr int32_t kQoBuilderNameChars = 256;  // terminator included
constexpr int32_t kQoBuilderSourceBytes = 66560;
constexpr int32_t kQoShaderUvSlots = 7;

// Switches of the render set-up that generation reads (the scene render
// targets set them; all clear at start).
struct QoShaderRenderSetup {
    uint8_t separateDepthTexture;  // a depth texture apart from the targets (D)
    uint8_t depthPackedRgb;        // scene depth packed into RGB (R)
    uint8_t depthFloat;            // scene depth in a float target (F)
    uint8_t lightmapToDiffuse;     // directional lightmaps drawn as diffuse
    uint8_t passOptions;           // materials keep their pass bits 0x80, 0x10, 0x04
    uint8_t renderThreadWait;      // the render thread waits 10 ms before a pixel shader
    uint32_t renderThreadId;       // the thread that renders; 0 none
};
extern QoShaderRenderSetup QoShaderSetup;

// One request's description.
struct ShaderBuildDesc {
    const QoShaderAttr* attr;
    const QoMaterial* mtl;  // null only for ShaderBuilderGen::Build
    int32_t level;
    int32_t passFlags;
    bool shadowPass;
    bool albedoOutput;
    bool normalOutput;
    bool motionBlurPass;
    bool depthOutput;
    bool deferred;
    bool mrtAlphaBlend;
    uint8_t targetCount;
    int32_t textureLimit;  // a texture id counts when above it
    bool useShadowMap;
    bool forwardLights;
    bool lowCost;
};

// The description of a request at the current level (QoShaderLevel).
void QoShaderBuildDescMake(ShaderBuildDesc* desc, const QoShaderAttr* attr, const QoMaterial* mtl,
                           int32_t passFlags, int32_t textureLimit);

// Material fields as the builder reads them (the defaults of a zeroed
// material when there is none).
int32_t QoShaderMtlBlendMode(const QoMaterial* mtl);
// Blend mode 0, 8, 11, 13 or 15 with opacity bits 1.
bool QoShaderMtlOpaque(const QoMaterial* mtl);
// The material's particle pass bits are set (low two bits 2, bit 0x4): the
// particle variant draws layer 0 times the vertex colour, unlit.
bool QoShaderMtlParticle(const QoMaterial* mtl);
// Layer 0 has a texture: its own or the material's override above the limit.
bool QoShaderLayer0Textured(const ShaderBuildDesc* desc);

class ShaderBuilderGen {
public:
    // Builds the generic part: the context, both names empty, the source
    // buffer of 66,560 bytes (owned) and the second buffer.
    ShaderBuilderGen();
    // Slot 0: frees the owned buffers and the context's pools.
    virtual ~ShaderBuilderGen();
    ShaderBuilderGen(const ShaderBuilderGen&) = delete;
    ShaderBuilderGen& operator=(const ShaderBuilderGen&) = delete;

    // Slots 1 and 2: copy one text (255 characters at most, cut there) into
    // the include search path or the dump folder; return the place just past
    // the given text's terminator, so that packed texts are taken one by one.
    virtual const char* SetSecondName(const char* text);
    virtual const char* SetFirstName(const char* text);
    // Slot 3: the level and the interpolator limits; the centroid suffix
    // "_centroid" for HLSL from level 3.
    virtual void SetTarget(int32_t level, int32_t maxTexcoords, int32_t maxColours);
    virtual void SetOptionA(uint8_t option);  // slot 4
    virtual void SetOptionB(uint8_t option);  // slot 5
    // Slot 6: a description from the block alone (no material, pass flags 0,
    // texture limit 0), then slot 7.
    virtual bool Build(const QoShaderAttr* attr, QoShaderPPContext* ctx);
    // Slot 7: the defines of the description (rules 1 to 43). False when the
    // define table overflows.
    virtual bool GenerateSource(const ShaderBuildDesc* desc, QoShaderPPContext* ctx);

    uint8_t GetOptionA() const { return ctx.optionA; }

    // The material tests the generation asks (set up from the request by
    // GenerateSource). With the plain-pass byte set (a pass that ignores
    // surface features) every surface test is false.
    // Skinned vertices (vertex bit 16 or 17) with blend shapes (bit 22).
    bool HasSkinnedBlendShapes() const;
    // Feature bit 2 with a fresnel factor below 1.
    bool UsesPerPixelFresnel() const;
    // Feature bits 5 and 15.
    bool UsesSphereEnvMap() const;
    // Feature bit 15.
    bool UsesShineMap() const;
    // Feature bits 36, 35 and 61: each asks for the specular stages.
    bool HasSpecularA() const;
    bool HasSpecularB() const;
    bool HasSpecularC() const;
    // Lightmapped (bit 26) with a lightmap uv set, smooth (bit 34) or not.
    bool UsesSmoothLightmap() const;
    bool UsesDirectionalLightmap() const;
    // Neither pass byte set and not unlit (bit 12).
    bool IsLit() const;

    // The builder's view of the material it builds for.
    const QoShaderAttr* viewAttr = nullptr;
    const QoMaterial* viewMtl = nullptr;
    uint8_t plainPass = 0;   // the shadow pass
    uint8_t secondPass = 0;  // the particle variant, drawn unlit
    int32_t viewLevel = 0;
    // The loader: the main source named (among the embedded texts, else along
    // the search path), or the caller's text, copied into the 66,560-byte
    // buffer; the result (the buffer, or null when the text is missing or
    // larger) is kept. True when it is not null.
    bool LoadData(const char* name);
    bool LoadDataEx(const char* text, int32_t length);
    const char* LoadedText() const { return loaded; }
    int32_t LoadedLength() const { return loadedLength; }

    // Parses the loaded text into the root node list and marks the define
    // pool. False (with a warning) when nothing is loaded or the parse fails.
    bool ParseLoaded();

    char firstName[kQoBuilderNameChars];   // dumped sources go here
    char secondName[kQoBuilderNameChars];  // the include search path
    QoShaderPPContext ctx;
    QoOwnedText source;  // the loader's buffer
    QoOwnedText second;  // the second owned buffer
    const char* loaded = nullptr;
    int32_t loadedLength = 0;
};

class HLSLShaderBuilder : public ShaderBuilderGen {
public:
    ~HLSLShaderBuilder() override;
    bool Build(const QoShaderAttr* attr, QoShaderPPContext* ctx) override;
    // The base rules, then "BUILD_VERTEX_SHADER", "BUILD_PIXEL_SHADER",
    // "HLSL_LANGUAGE" and "COLOR_FACTOR" = "2.0" (exported).
    bool GenerateSource(const ShaderBuildDesc* desc, QoShaderPPContext* ctx) override;
};

// The printable name of a language: "HLSL_Lang", "CG_Lang1.4", or "".
const char* QoShaderLanguageName(int32_t language);

// Builds a program pair for the description into the two texts (emptied
// first): uses and defines reset, the defines (slot 7), three dry runs,
// "_SHADERBUILDER_DEBUG", then each program headed by its exported defines
// and the "reserve" line, ended by a counted NUL. False when a step fails.
bool QoShaderBuildPair(ShaderBuilderGen* builder, const ShaderBuildDesc* desc, QoShaderText* vertex,
                       QoShaderText* pixel);
// QoShaderBuildPair for the description made from the block, the material
// and the pass flags (texture limit 0).
bool QoShaderGeneratePair(ShaderBuilderGen* builder, const QoShaderAttr* attr,
                          const QoMaterial* mtl, int32_t passFlags, QoShaderText* vertex,
                          QoShaderText* pixel);

// The reports made once (bad combine modes and uv-set numbers) may come
// again; the render set-up cleared.
void QoShaderBuilderResetForTests();
