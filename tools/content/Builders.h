// The builders of the block kinds the content tool's core knows: textures
// and levels.
#pragma once

#include "tools/content/Content.h"

namespace content {

// "texture": a procedural picture stored as a DXT DDS file.
bool BuildTexture(const Block& block, Files& files, Error* error);
// Where a texture block puts its DDS file.
std::string TexturePath(const std::string& name);
// "level": a level's scene, physics data and level text.
bool BuildLevel(const Block& block, Files& files, Error* error);

}  // namespace content
