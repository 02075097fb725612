// The renderer's fixed shader pairs, vertex declarations and textures, made
// once at the material system's start-up. The pairs go into the built-in
// slot table (QoBuiltinShaders, slots 1 to 38 by the number of the pair),
// the declarations and textures into the tables below (index 1 to 4 and 1
// to 3; index 0 unused). A pair or texture that cannot be made leaves its
// slot empty; users skip what is empty.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::gfx {
class VertexDeclaration;
}  // namespace plat::gfx

constexpr int32_t kQoBuiltinPairCount = 38;
constexpr int32_t kQoBuiltinDeclCount = 4;
constexpr int32_t kQoBuiltinTextureCount = 3;

// Declaration 1: position, colour, uv 0 and uv 1 (two floats each);
// 2: position, colour, uv 0 (three floats); 3: position, colour, uv 0 and
// uv 1 (three floats each); 4: position, colour, uv 0 (two floats).
extern plat::gfx::VertexDeclaration* QoBuiltinVertexDecls[kQoBuiltinDeclCount + 1];
// Texture-table handles (0 none). 1: 32 x 32 white, 6 levels; 2: cube map
// of 128 x 128 mid-grey faces, 8 levels; 3 (below shader level 6): cube map
// of 256 x 256 mid-grey faces, 9 levels. All DXT1.
extern int32_t QoBuiltinTextures[kQoBuiltinTextureCount + 1];

// Makes the pairs (by shader level and, for pairs 10 to 15, by the kind of
// depth texture), the declarations and the textures, under the device lock.
void QoRndrCreateBuiltinShaders();

// The DXT1 DDS image of a texture (1 to 3) as loaded at start-up: one flat
// colour block (RGB 565) repeated over every level (and face).
// Empty for any other number.
std::vector<uint8_t> QoRndrBuiltinTextureImage(int32_t which);

// Forgets the declarations and textures (releasing nothing).
void QoRndrBuiltinResetForTests();
