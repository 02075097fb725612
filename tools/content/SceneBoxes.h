// Scenes of named boxes: the writer the "scene" blocks (Scene.cpp) use,
// built from the same meshes, instances and materials as a level's scene
// (Level.cpp).
#pragma once

#include "tools/content/Content.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// A box of the scene, centred on its middle: an instance of its own mesh
// and a special of its name, textured by a texture block.
struct SceneBox {
    std::string name;
    float middle[3];
    float size[3];
    std::string texture;
};

// The scene file of the boxes in their order, each textured by the DDS file
// the texture block of its name wrote into `files`. False with `error` set
// at `at` when a texture block is missing (or did not write a DDS file).
bool WriteBoxScene(const std::vector<SceneBox>& boxes, const Files& files, const Where& at,
                   std::vector<uint8_t>* scene, Error* error);

}  // namespace content
