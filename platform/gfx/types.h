// Numbers and records of the software render device: formats, usages, pools,
// lock and clear flags, render, sampler and texture-stage state numbers, and
// the records the device fills or takes (capabilities, adapter identity,
// presentation parameters, descriptions, locks, lights, materials).
//
// The numbers are the ones the engine's data and code were written with
// (format 21 is 32-bit colour with alpha, render state 7 switches the depth
// test, and so on), so tables and files carry over unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/result.h"
#include "platform/ui_window.h"

namespace plat::gfx {

// The first character lands in the lowest byte, so on a little-endian machine the code lies in
// memory in reading order: 'D', 'X', 'T', '1' gives 0x31545844. The cast to uint8_t keeps a
// negative char from spreading its sign over the higher bytes.
constexpr uint32_t fourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t kSdkVersion = 32;  // the only version createObject accepts
constexpr uint32_t kAdapterDefault = 0;
constexpr uint32_t kDeviceTypeHardware = 1;

// ---------------------------------------------------------------------------
// Formats

using Format = uint32_t;
// Formats, resource types and pools are all aliases of uint32_t. Small numbers and four-character
// codes share the format type, and the compiler will not notice when one kind of number is passed
// for another.
constexpr Format kFormatUnknown = 0;
// Opaque red is 0xFFFF0000. In little-endian memory the bytes run blue, green, red, alpha.
constexpr Format kFormatA8R8G8B8 = 21;  // 32-bit word: A 24-31, R 16-23, G 8-15, B 0-7
constexpr Format kFormatX8R8G8B8 = 22;  // as above, the top byte unused
// Red in bits 11-15, green in 5-10, blue in 0-4. Green has one bit more, so it scales to 63 where
// the others scale to 31.
constexpr Format kFormatR5G6B5 = 23;
// Alpha in bits 30-31, then ten bits each for red, green and blue, with blue lowest.
constexpr Format kFormatA2R10G10B10 = 35;
// One byte per pixel. On conversion to 32-bit colour it fills red, green and blue alike, with
// alpha 0xFF.
constexpr Format kFormatL8 = 50;
// Full depth with stencil 0 is 0xFFFFFF00. Depth and stencil share the word, so writing one alone
// has to keep the other's bits.
constexpr Format kFormatD24S8 = 75;  // 32-bit word: depth 8-31, stencil 0-7
// Two bytes per index, which reaches vertex 65535 at most; the 32-bit form takes four.
constexpr Format kFormatIndex16 = 101;
constexpr Format kFormatIndex32 = 102;
constexpr Format kFormatVertexData = 100;
constexpr Format kFormatA16B16G16R16F = 113;  // four halves: R, G, B, A in memory order
constexpr Format kFormatR32F = 114;
constexpr Format kFormatA32B32G32R32F = 116;  // four floats: R, G, B, A in memory order
// Stored as blocks of 4 x 4 pixels, 8 bytes each here and 16 in DXT3 and DXT5, where 8 alpha bytes
// precede the colour. An 8 x 4 image is two blocks: 16 bytes in DXT1, 32 in the others. Addressing
// by single pixels does not work on these.
constexpr Format kFormatDxt1 = fourCc('D', 'X', 'T', '1');
constexpr Format kFormatDxt3 = fourCc('D', 'X', 'T', '3');
constexpr Format kFormatDxt5 = fourCc('D', 'X', 'T', '5');
// Vendor formats: refused unless a test's format answer accepts them.
constexpr Format kFormatIntz = fourCc('I', 'N', 'T', 'Z');
constexpr Format kFormatRawz = fourCc('R', 'A', 'W', 'Z');
constexpr Format kFormatDf24 = fourCc('D', 'F', '2', '4');
constexpr Format kFormatNull = fourCc('N', 'U', 'L', 'L');

// ---------------------------------------------------------------------------
// Resource types, usages, pools

using ResourceType = uint32_t;
constexpr ResourceType kRtypeSurface = 1;
constexpr ResourceType kRtypeVolume = 2;
constexpr ResourceType kRtypeTexture = 3;
constexpr ResourceType kRtypeVolumeTexture = 4;
constexpr ResourceType kRtypeCubeTexture = 5;
constexpr ResourceType kRtypeVertexBuffer = 6;
constexpr ResourceType kRtypeIndexBuffer = 7;
// Device children that are not resources in a pool.
constexpr ResourceType kRtypeVertexDeclaration = 0x100;
// Numbers from 0x100 up cannot collide with the resource types 1 to 7.
constexpr ResourceType kRtypeVertexShader = 0x101;
constexpr ResourceType kRtypePixelShader = 0x102;
constexpr ResourceType kRtypeSwapChain = 0x103;
constexpr ResourceType kRtypeQuery = 0x104;

// Single bits, so usages combine with `|`. Pools below are plain numbers and do not combine.
constexpr uint32_t kUsageRenderTarget = 0x1;
constexpr uint32_t kUsageDepthStencil = 0x2;
constexpr uint32_t kUsageWriteOnly = 0x8;
constexpr uint32_t kUsageSoftwareProcessing = 0x10;
constexpr uint32_t kUsageDynamic = 0x200;

using Pool = uint32_t;
constexpr Pool kPoolDefault = 0;  // lost on reset: released before it, made again after
constexpr Pool kPoolManaged = 1;  // kept across resets
constexpr Pool kPoolSystemMem = 2;
constexpr Pool kPoolScratch = 3;

// Lock flags. A lock of a texture level adds its rectangle to the
// texture's dirty region unless it is read-only or kLockNoDirtyUpdate.
constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockDiscard = 0x2000;
constexpr uint32_t kLockNoDirtyUpdate = 0x8000;

// Clear flags.
constexpr uint32_t kClearTarget = 0x1;
// The three flags are bits and may be joined; 0x7 asks for colour, depth and stencil together.
constexpr uint32_t kClearZBuffer = 0x2;
constexpr uint32_t kClearStencil = 0x4;

// Cube faces.
constexpr uint32_t kCubeFacePositiveX = 0;
// Faces go in pairs: face / 2 is the axis and the low bit is set for the negative side. Face 3 is
// axis 1, Y, negative. Loops over 0 to 5 rely on this order.
constexpr uint32_t kCubeFaceNegativeX = 1;
constexpr uint32_t kCubeFacePositiveY = 2;
constexpr uint32_t kCubeFaceNegativeY = 3;
constexpr uint32_t kCubeFacePositiveZ = 4;
constexpr uint32_t kCubeFaceNegativeZ = 5;

constexpr uint32_t kBackBufferTypeMono = 0;

// Queries: kinds, issue flags and the getData flag.
constexpr uint32_t kQueryTypeEvent = 8;
constexpr uint32_t kQueryTypeOcclusion = 9;
// End is bit 0 and begin is bit 1, the reverse of the order in which they are used.
constexpr uint32_t kIssueEnd = 0x1;
constexpr uint32_t kIssueBegin = 0x2;
constexpr uint32_t kGetDataFlush = 0x1;

// ---------------------------------------------------------------------------
// Device creation and presentation

constexpr uint32_t kCreateMultithreaded = 0x4;
constexpr uint32_t kCreatePureDevice = 0x10;
// The three kinds of vertex processing are separate bits in the same word as the flags above, so
// test them with `&` and not for equality.
constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t kCreateHardwareVertexProcessing = 0x40;
constexpr uint32_t kCreateMixedVertexProcessing = 0x80;

constexpr uint32_t kSwapEffectDiscard = 1;
constexpr uint32_t kPresentFlagDiscardDepthStencil = 2;
constexpr uint32_t kPresentIntervalDefault = 0;
constexpr uint32_t kPresentIntervalOne = 1;
// Uses the top bit and does not fit a signed 32-bit integer, so keep it in an unsigned one.
constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

constexpr uint32_t kMultisampleNone = 0;

// ---------------------------------------------------------------------------
// Drawing

constexpr uint32_t kPrimitivePointList = 1;
// Vertices needed for n primitives: n for points, 2n for a line list, n + 1 for a line strip, 3n
// for a triangle list, n + 2 for a triangle strip or fan. Five triangles take 15 vertices as a
// list and 7 as a strip.
constexpr uint32_t kPrimitiveLineList = 2;
constexpr uint32_t kPrimitiveLineStrip = 3;
constexpr uint32_t kPrimitiveTriangleList = 4;
constexpr uint32_t kPrimitiveTriangleStrip = 5;
constexpr uint32_t kPrimitiveTriangleFan = 6;

// Stream frequency words.
constexpr uint32_t kStreamIndexedData = 0x40000000u;
// The two marks are bits 31 and 30, which leaves bits 0 to 29 of the word for a number.
constexpr uint32_t kStreamInstanceData = 0x80000000u;

// Valid stream numbers are 0 to 3.
constexpr uint32_t kMaxStreams = 4;
constexpr uint32_t kMaxRenderTargets = 4;
// An array that holds the longest declaration needs 65 entries, because the marker takes one more.
constexpr uint32_t kMaxDeclarationElements = 64;  // end marker not counted

// Vertex element types, methods and usages.
constexpr uint8_t kDeclFloat1 = 0;
// The four plain float types hold type + 1 floats, so their size is 4 * (type + 1) bytes:
// kDeclFloat3 is 2 and takes 12.
constexpr uint8_t kDeclFloat2 = 1;
constexpr uint8_t kDeclFloat3 = 2;
constexpr uint8_t kDeclFloat4 = 3;
constexpr uint8_t kDeclColour = 4;  // 32-bit ARGB word
constexpr uint8_t kDeclUbyte4 = 5;
constexpr uint8_t kDeclShort2 = 6;
constexpr uint8_t kDeclShort4 = 7;
constexpr uint8_t kDeclUbyte4N = 8;
constexpr uint8_t kDeclShort2N = 9;
constexpr uint8_t kDeclShort4N = 10;
constexpr uint8_t kDeclUshort2N = 11;
constexpr uint8_t kDeclUshort4N = 12;
constexpr uint8_t kDeclUdec3 = 13;
constexpr uint8_t kDeclDec3N = 14;
constexpr uint8_t kDeclFloat16x2 = 15;
constexpr uint8_t kDeclFloat16x4 = 16;
// One above the last real type, so a valid element has a type below this number.
constexpr uint8_t kDeclUnused = 17;  // type of the end marker
constexpr uint8_t kDeclMethodDefault = 0;
// The highest method number; the range is 0 to 6, both included.
constexpr uint8_t kDeclMethodLast = 6;

// A usage says what an element means and `usageIndex` tells several of one usage apart. The second
// set of texture coordinates is usage 5 with index 1.
constexpr uint8_t kUsagePosition = 0;
constexpr uint8_t kUsageBlendWeight = 1;
constexpr uint8_t kUsageBlendIndices = 2;
constexpr uint8_t kUsageNormal = 3;
constexpr uint8_t kUsagePointSize = 4;
constexpr uint8_t kUsageTexCoord = 5;
constexpr uint8_t kUsageTangent = 6;
constexpr uint8_t kUsageBinormal = 7;
constexpr uint8_t kUsageTessFactor = 8;
constexpr uint8_t kUsagePositionT = 9;
constexpr uint8_t kUsageColour = 10;
constexpr uint8_t kUsageFog = 11;
constexpr uint8_t kUsageDepth = 12;
constexpr uint8_t kUsageSample = 13;

// One entry of a vertex declaration. A declaration is an array of these closed by kDeclEnd, so
// code walking it must stop at the marker and has no separate count to go by.
struct VertexElement {
    uint16_t stream = 0;  // 255 in the end marker
    // In bytes from the start of the vertex within its stream.
    uint16_t offset = 0;
    uint8_t type = 0;
    uint8_t method = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};
// Two 16-bit and four 8-bit fields fill 8 bytes without padding. Adding or widening a field stops
// the build here before any table laid out in 8-byte entries is misread.
static_assert(sizeof(VertexElement) == 8, "vertex elements are 8 bytes");
// Stream 255 is far above the streams allowed, so no usable element can be mistaken for the
// marker.
constexpr VertexElement kDeclEnd = {0xFF, 0, kDeclUnused, 0, 0, 0};

// ---------------------------------------------------------------------------
// Render states (numbers 1 to 255; the ones the device and the rasteriser read)

namespace rs {
// State numbers have wide gaps. A table indexed by them needs kCount entries, and many of its
// slots have no name here.
constexpr uint32_t kZEnable = 7;
constexpr uint32_t kFillMode = 8;
constexpr uint32_t kShadeMode = 9;
constexpr uint32_t kZWriteEnable = 14;
constexpr uint32_t kAlphaTestEnable = 15;
constexpr uint32_t kLastPixel = 16;
constexpr uint32_t kSrcBlend = 19;
constexpr uint32_t kDestBlend = 20;
constexpr uint32_t kCullMode = 22;
constexpr uint32_t kZFunc = 23;
constexpr uint32_t kAlphaRef = 24;
constexpr uint32_t kAlphaFunc = 25;
constexpr uint32_t kDitherEnable = 26;
constexpr uint32_t kAlphaBlendEnable = 27;
constexpr uint32_t kFogEnable = 28;
constexpr uint32_t kSpecularEnable = 29;
constexpr uint32_t kFogColour = 34;
constexpr uint32_t kFogTableMode = 35;
constexpr uint32_t kFogStart = 36;
constexpr uint32_t kFogEnd = 37;
constexpr uint32_t kFogDensity = 38;
constexpr uint32_t kStencilEnable = 52;
// The outcome picks one of three operations: this one when the stencil comparison fails, the next
// when it passes but depth fails, and the third when both pass.
constexpr uint32_t kStencilFail = 53;
constexpr uint32_t kStencilZFail = 54;
constexpr uint32_t kStencilPass = 55;
constexpr uint32_t kStencilFunc = 56;
constexpr uint32_t kStencilRef = 57;
// Applied to both the reference and the stored value before they are compared: reference 0x12 with
// mask 0x0F compares as 2. The write mask is separate and limits which stored bits an operation
// may change.
constexpr uint32_t kStencilMask = 58;
constexpr uint32_t kStencilWriteMask = 59;
constexpr uint32_t kTextureFactor = 60;
constexpr uint32_t kClipping = 136;
constexpr uint32_t kLighting = 137;
constexpr uint32_t kAmbient = 139;
constexpr uint32_t kColourVertex = 141;
constexpr uint32_t kLocalViewer = 142;
constexpr uint32_t kDiffuseMaterialSource = 145;
constexpr uint32_t kSpecularMaterialSource = 146;
constexpr uint32_t kPointSize = 154;
constexpr uint32_t kPointSizeMin = 155;
constexpr uint32_t kPointScaleA = 158;
constexpr uint32_t kMultisampleAntialias = 161;
constexpr uint32_t kMultisampleMask = 162;
constexpr uint32_t kPointSizeMax = 166;
// The mask for render target 0. Targets 1 to 3 have theirs at 190 to 192, so target i above 0 is
// 189 + i and the four cannot be reached by one running offset.
constexpr uint32_t kColourWriteEnable = 168;
constexpr uint32_t kBlendOp = 171;
constexpr uint32_t kPositionDegree = 172;
constexpr uint32_t kNormalDegree = 173;
constexpr uint32_t kScissorTestEnable = 174;
constexpr uint32_t kSlopeScaleDepthBias = 175;
constexpr uint32_t kMinTessellationLevel = 178;
constexpr uint32_t kMaxTessellationLevel = 179;
constexpr uint32_t kAdaptiveTessZ = 182;
constexpr uint32_t kTwoSidedStencilMode = 185;
// The four counter-clockwise states repeat fail, depth fail, pass and function in the same order,
// each 133 above its first counterpart: 53 becomes 186, 56 becomes 189. Reference and masks have
// no second set, so both sides share them.
constexpr uint32_t kCcwStencilFail = 186;
constexpr uint32_t kCcwStencilZFail = 187;
constexpr uint32_t kCcwStencilPass = 188;
constexpr uint32_t kCcwStencilFunc = 189;
constexpr uint32_t kColourWriteEnable1 = 190;
constexpr uint32_t kColourWriteEnable2 = 191;
constexpr uint32_t kColourWriteEnable3 = 192;
constexpr uint32_t kBlendFactor = 193;
constexpr uint32_t kSrgbWriteEnable = 194;
constexpr uint32_t kDepthBias = 195;
constexpr uint32_t kSeparateAlphaBlendEnable = 206;
// These three take the same factor and operation values as the colour states, but for the alpha
// channel alone.
constexpr uint32_t kSrcBlendAlpha = 207;
constexpr uint32_t kDestBlendAlpha = 208;
constexpr uint32_t kBlendOpAlpha = 209;
// A table size, not a state. Valid numbers stop at 255.
constexpr uint32_t kCount = 256;
}  // namespace rs

// Values of the render states above.
constexpr uint32_t kCullNone = 1;
// Names the winding that is dropped, not the one that is kept. No cull value is 0, so a zeroed
// state table does not hold a valid mode.
constexpr uint32_t kCullCw = 2;
constexpr uint32_t kCullCcw = 3;
// Less one, the value is a set of three bits: less 1, equal 2, greater 4. kCmpLessEqual is 4 - 1 =
// 3, less or equal; kCmpNotEqual is 6 - 1 = 5, less or greater. Renumbering would break that
// pattern.
constexpr uint32_t kCmpNever = 1;
constexpr uint32_t kCmpLess = 2;
constexpr uint32_t kCmpEqual = 3;
constexpr uint32_t kCmpLessEqual = 4;
constexpr uint32_t kCmpGreater = 5;
constexpr uint32_t kCmpNotEqual = 6;
constexpr uint32_t kCmpGreaterEqual = 7;
constexpr uint32_t kCmpAlways = 8;
constexpr uint32_t kBlendZero = 1;
constexpr uint32_t kBlendOne = 2;
constexpr uint32_t kBlendSrcColour = 3;
constexpr uint32_t kBlendInvSrcColour = 4;
// Usual transparency takes this factor for the source and kBlendInvSrcAlpha for the destination.
// Source 200 with alpha one half over 100 gives 100 + 50 = 150.
constexpr uint32_t kBlendSrcAlpha = 5;
constexpr uint32_t kBlendInvSrcAlpha = 6;
constexpr uint32_t kBlendDestAlpha = 7;
constexpr uint32_t kBlendInvDestAlpha = 8;
constexpr uint32_t kBlendDestColour = 9;
constexpr uint32_t kBlendInvDestColour = 10;
// The smaller of source alpha and one minus destination alpha; the factor for alpha itself is one.
constexpr uint32_t kBlendSrcAlphaSat = 11;
constexpr uint32_t kBlendOpAdd = 1;
// Source minus destination; the reversed form is destination minus source. With 0.75 and 0.25 the
// first gives 0.5 and the second clamps to 0 in a target that cannot hold negatives.
constexpr uint32_t kBlendOpSubtract = 2;
constexpr uint32_t kBlendOpRevSubtract = 3;
constexpr uint32_t kBlendOpMin = 4;
constexpr uint32_t kBlendOpMax = 5;
constexpr uint32_t kStencilOpKeep = 1;
constexpr uint32_t kStencilOpZero = 2;
constexpr uint32_t kStencilOpReplace = 3;
// Stops at 255, and its partner stops at 0, unlike the wrapping pair below.
constexpr uint32_t kStencilOpIncrSat = 4;
constexpr uint32_t kStencilOpDecrSat = 5;
constexpr uint32_t kStencilOpInvert = 6;
constexpr uint32_t kStencilOpIncr = 7;  // wraps from 255 to 0
constexpr uint32_t kStencilOpDecr = 8;  // wraps from 0 to 255

// ---------------------------------------------------------------------------
// Samplers: 0 to 15 for pixel programs and 257 to 260 for vertex programs.

constexpr uint32_t kPixelSamplers = 16;
// Numbers 16 to 256 name no sampler, so a sampler number cannot index a packed table directly.
// Vertex sampler i is 257 + i: number 258 is the second one.
constexpr uint32_t kVertexSamplerFirst = 257;
constexpr uint32_t kVertexSamplers = 4;

namespace ss {
constexpr uint32_t kAddressU = 1;
constexpr uint32_t kAddressV = 2;
constexpr uint32_t kAddressW = 3;
constexpr uint32_t kBorderColour = 4;
constexpr uint32_t kMagFilter = 5;
constexpr uint32_t kMinFilter = 6;
constexpr uint32_t kMipFilter = 7;
// The state value is an integer, so the float's bit pattern is stored and not its rounded value: a
// bias of -0.5 is 0xBF000000.
constexpr uint32_t kMipMapLodBias = 8;  // a float's bits
// A level index, where 0 is the largest image. Raising it keeps the larger levels from being used.
constexpr uint32_t kMaxMipLevel = 9;
constexpr uint32_t kMaxAnisotropy = 10;
constexpr uint32_t kSrgbTexture = 11;
constexpr uint32_t kElementIndex = 12;
constexpr uint32_t kDmapOffset = 13;
// States start at 1, so a table of this size leaves slot 0 unused.
constexpr uint32_t kCount = 14;
}  // namespace ss

// How a coordinate outside 0 to 1 is brought back. For 1.25, wrap gives 0.25, mirror 0.75 and
// clamp 1, while border returns the border colour.
constexpr uint32_t kAddressWrap = 1;
constexpr uint32_t kAddressMirror = 2;
constexpr uint32_t kAddressClamp = 3;
constexpr uint32_t kAddressBorder = 4;
constexpr uint32_t kAddressMirrorOnce = 5;
constexpr uint32_t kFilterNone = 0;
constexpr uint32_t kFilterPoint = 1;
constexpr uint32_t kFilterLinear = 2;
constexpr uint32_t kFilterAnisotropic = 3;

// ---------------------------------------------------------------------------
// Texture stages 0 to 7 (the fixed-function blend stages).

constexpr uint32_t kTextureStages = 8;
namespace tss {
constexpr uint32_t kColourOp = 1;
constexpr uint32_t kColourArg1 = 2;
constexpr uint32_t kColourArg2 = 3;
constexpr uint32_t kAlphaOp = 4;
constexpr uint32_t kAlphaArg1 = 5;
constexpr uint32_t kAlphaArg2 = 6;
constexpr uint32_t kTexCoordIndex = 11;
constexpr uint32_t kTextureTransformFlags = 24;
constexpr uint32_t kColourArg0 = 26;
constexpr uint32_t kAlphaArg0 = 27;
constexpr uint32_t kResultArg = 28;
constexpr uint32_t kConstant = 32;
// One above kConstant, the highest number. The numbers between the named ones are gaps in a table
// of this size.
constexpr uint32_t kCount = 33;
}  // namespace tss

constexpr uint32_t kTopDisable = 1;
constexpr uint32_t kTopSelectArg1 = 2;
constexpr uint32_t kTopSelectArg2 = 3;
constexpr uint32_t kTopModulate = 4;
// Zero is a real argument here, so a zeroed argument state means the diffuse colour and not
// "nothing".
constexpr uint32_t kTaDiffuse = 0;
constexpr uint32_t kTaCurrent = 1;
constexpr uint32_t kTaTexture = 2;

// ---------------------------------------------------------------------------
// Transforms: view 2, projection 3, texture 16 to 23, world 256 to 511.

constexpr uint32_t kTransformView = 2;
constexpr uint32_t kTransformProjection = 3;
constexpr uint32_t kTransformTexture0 = 16;
// World matrix i is 256 + i, up to 511, and the texture matrix of stage i is 16 + i.
constexpr uint32_t kTransformWorld = 256;

// Row-major, used with row vectors.
struct Matrix {
    // First index row, second column. With row vectors v * (a * b) equals (v * a) * b, so the left
    // factor of a product acts first, and a translation sits in row 3.
    float m[4][4];
};

// ---------------------------------------------------------------------------
// Adapter records

using DisplayMode = ui::DisplayMode;  // {width, height, refresh rate, format}
using Rect = ui::Rect;                // {left, top, right, bottom}, right and bottom excluded

struct Point {
    int32_t x;
    int32_t y;
};

// No field has a default, so a record declared without braces starts with arbitrary bytes. In the
// version word, product 1, version 2, subversion 3, build 4 reads 0x0001000200030004.
struct AdapterIdentifier {
    char driver[512];
    char description[512];
    char deviceName[32];
    // Driver version: product in bits 48-63, version 32-47, subversion 16-31, build 0-15.
    uint64_t driverVersion;
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t subSysId;
    uint32_t revision;
    uint8_t deviceIdentifier[16];
    uint32_t whqlLevel;
};

// Capability bits.
constexpr uint32_t kDevCapsHwTransformAndLight = 0x10000;
constexpr uint32_t kTextureCapsPow2 = 0x2;
constexpr uint32_t kTextureCapsCubeMap = 0x800;
constexpr uint32_t kTextureCapsVolumeMap = 0x2000;
constexpr uint32_t kTextureCapsMipMap = 0x4000;
constexpr uint32_t kTextureCapsNonPow2Conditional = 0x100;
// Minification uses bits 8-10, mip 16-17, magnification 24-26. A magnification bit is the matching
// minification bit shifted left by 16.
constexpr uint32_t kFilterCapsMinPoint = 0x100;
constexpr uint32_t kFilterCapsMinLinear = 0x200;
constexpr uint32_t kFilterCapsMinAnisotropic = 0x400;
constexpr uint32_t kFilterCapsMipPoint = 0x10000;
constexpr uint32_t kFilterCapsMipLinear = 0x20000;
constexpr uint32_t kFilterCapsMagPoint = 0x1000000;
constexpr uint32_t kFilterCapsMagLinear = 0x2000000;
constexpr uint32_t kFilterCapsMagAnisotropic = 0x4000000;
// The same value, 0x100, also stands for a texture capability and a filter capability above. A bit
// has meaning only with the Caps field it belongs to.
constexpr uint32_t kStencilCapsTwoSided = 0x100;

// The upper half marks the program kind. Version 3.0 is 0xFFFE0300, and a later version of one
// kind compares greater. `minor` must stay below 256, or its bits run into the major number.
constexpr uint32_t vertexShaderVersion(uint32_t major, uint32_t minor) {
    return 0xFFFE0000u | (major << 8) | minor;
}
// Differs from the vertex form only in bit 16, so 3.0 is 0xFFFF0300. Any pixel version with small
// numbers compares greater than any vertex version; compare within one kind only.
constexpr uint32_t pixelShaderVersion(uint32_t major, uint32_t minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}

// Has no defaults, so clear it with braces before filling it field by field.
struct Caps {
    uint32_t deviceType;
    uint32_t adapterOrdinal;
    uint32_t presentationIntervals;  // kPresentInterval* bits offered
    uint32_t devCaps;
    uint32_t textureCaps;
    uint32_t textureFilterCaps;
    uint32_t cubeTextureFilterCaps;
    uint32_t volumeTextureFilterCaps;
    uint32_t vertexTextureFilterCaps;  // 0 would mean: no texture reads in vertex programs
    uint32_t stencilCaps;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t maxVolumeExtent;
    uint32_t maxAnisotropy;
    uint32_t maxSimultaneousTextures;
    uint32_t maxActiveLights;
    uint32_t maxUserClipPlanes;
    uint32_t maxPrimitiveCount;
    uint32_t maxVertexIndex;
    uint32_t maxStreams;
    uint32_t maxStreamStride;
    // Inside this struct the name hides the function of the same name; outside it the two do not
    // clash.
    uint32_t vertexShaderVersion;
    uint32_t maxVertexShaderConst;  // float registers
    uint32_t pixelShaderVersion;
    uint32_t maxPixelShaderConst;  // float registers
    uint32_t numSimultaneousRTs;
};

// ---------------------------------------------------------------------------
// Device records

struct PresentParameters {
    uint32_t backBufferWidth = 0;  // 0 when windowed: the window's client size
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = kFormatUnknown;  // unknown when windowed: the desktop's
    uint32_t backBufferCount = 1;
    uint32_t multiSampleType = kMultisampleNone;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = kSwapEffectDiscard;
    // A plain pointer; this record neither owns the window nor keeps it alive.
    ui::Window* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    // Starts as unknown, so turning on the automatic depth buffer also means naming a format here.
    Format autoDepthStencilFormat = kFormatUnknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = kPresentIntervalDefault;
};

struct CreationParameters {
    uint32_t adapterOrdinal;
    uint32_t deviceType;
    ui::Window* focusWindow;
    uint32_t behaviorFlags;
};

// Origin and size, unlike Rect, which holds edges. All four are unsigned, so a viewport cannot
// start left of or above its target.
struct Viewport {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
    // Depth from 0 to 1 is mapped into this range: with 0 and 0.1, a depth of 0.5 becomes 0.05.
    float minZ;
    float maxZ;
};

// Edges 2 and 5 span 3 texels. The depth pair comes last, so a braced list runs left, top, right,
// bottom, front, back.
struct Box {
    uint32_t left;
    uint32_t top;
    uint32_t right;  // excluded, as are bottom and back
    uint32_t bottom;
    uint32_t front;
    uint32_t back;
};

struct LockedRect {
    // Bytes from one row to the next, which may exceed width times pixel size. Step rows by this
    // value; in block formats one step is a row of blocks, 4 pixels high.
    int32_t pitch;
    void* bits;
};

struct LockedBox {
    int32_t rowPitch;
    // Bytes from one depth slice to the next. Texel (x, y, z) starts at z * slicePitch + y *
    // rowPitch + x * texel size.
    int32_t slicePitch;
    void* bits;
};

struct SurfaceDesc {
    Format format;
    ResourceType type;
    uint32_t usage;
    Pool pool;
    uint32_t multiSampleType;
    uint32_t multiSampleQuality;
    uint32_t width;
    uint32_t height;
};

// Not SurfaceDesc with a depth added: the multisample fields are absent, so width sits at a
// different offset and the two records cannot stand in for each other.
struct VolumeDesc {
    Format format;
    ResourceType type;
    uint32_t usage;
    Pool pool;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
};

struct VertexBufferDesc {
    Format format;
    ResourceType type;
    uint32_t usage;
    Pool pool;
    // In bytes, not vertices; the record carries no stride to convert it.
    uint32_t size;
    uint32_t fvf;
};

struct IndexBufferDesc {
    Format format;
    ResourceType type;
    uint32_t usage;
    Pool pool;
    // In bytes: divide by 2 or 4, according to the format, to get the number of indices.
    uint32_t size;
};

// 256 entries per channel; an entry maps the channel's byte i to entry >> 8.
struct GammaRamp {
    // An unchanged ramp holds i << 8 at entry i: entry 128 is 0x8000, and 0x8000 >> 8 is 128
    // again.
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

struct RasterStatus {
    bool inVBlank;
    uint32_t scanLine;  // 0 during the vertical blank
};

struct ClipStatus {
    uint32_t clipUnion;
    uint32_t clipIntersection;
};

// Bytes run red, green, blue, which is not the memory order of a 32-bit colour word, so entries
// must be converted channel by channel.
struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
};

// Floats, with 1 as full intensity. Red comes first and alpha last, while the packed colour word
// has alpha at the top.
struct ColourValue {
    float r;
    float g;
    float b;
    float a;
};

struct Vector3 {
    float x;
    float y;
    float z;
};

constexpr uint32_t kLightPoint = 1;
constexpr uint32_t kLightSpot = 2;
constexpr uint32_t kLightDirectional = 3;

// One record serves all three kinds. A directional light has no use for position, range or
// attenuation, a point light none for direction, and only a spot uses the cone fields.
struct Light {
    uint32_t type;
    ColourValue diffuse;
    ColourValue specular;
    ColourValue ambient;
    Vector3 position;
    Vector3 direction;
    float range;
    float falloff;
    // Brightness is divided by a0 + a1 * d + a2 * d * d at distance d. With 1, 0 and 0.25, a point
    // 2 units away gets 1 / (1 + 1) = half. All three at zero would divide by zero.
    float attenuation0;
    float attenuation1;
    float attenuation2;
    // Full angles in radians, theta for the bright inner cone and phi for the outer one. `falloff`
    // shapes the fade between them.
    float theta;
    float phi;
};

// Ambient comes before specular here, while Light has specular first. Both have the same type, so
// a braced list in the wrong order compiles without complaint.
struct Material {
    ColourValue diffuse;
    ColourValue ambient;
    ColourValue specular;
    ColourValue emissive;
    // The exponent of the specular highlight; a larger value makes it smaller and sharper.
    float power;
};

}  // namespace plat::gfx
