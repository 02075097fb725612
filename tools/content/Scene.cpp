// "scene" blocks: a scene file of named models and nothing else, such as the
// shared scene whose models the game finds by name whatever level is loaded.
// The block's name is the file's path below the data folder; each "model"
// line is a box centred on the origin (or on the point it gives), with a
// special of its name:
//
//     begin scene stuff/things.gsc
//       model <name> <width> <height> <depth> <texture> [<x> <y> <z>]
//     end
//
// Textures come from texture blocks built before the scene.
#include "tools/content/Builders.h"

#include "tools/content/SceneBoxes.h"

#include <strings.h>
#include <cmath>

namespace content {

namespace {

constexpr KeywordRule kSceneRules[] = {
    {"model", 5, 8, false, true},  // name width height depth texture [x y z]
};

// A model's name is found by the game's special look-up: a plain name that
// fits its 31 characters.
constexpr size_t kSceneNameMax = 31;
constexpr float kSceneSizeMax = 1000.0f;

}  // namespace

bool BuildScene(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kSceneRules, std::size(kSceneRules), error))
        return false;
    auto fail = [&](const Where& at, const std::string& reason) {
        if (error)
            *error = {at, reason};
        return false;
    };
    const std::string& path = block.name;
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".gsc") != 0)
        return fail(block.at, "a scene's file \"" + path + "\" ends in \".gsc\"");
    std::vector<SceneBox> boxes;
    for (const Line& l : block.lines) {
        const std::string& name = l.words[0];
        if (name.size() > kSceneNameMax || name.find_first_of("/\\.") != std::string::npos)
            return fail(l.at, "a model's name is a plain name of at most 31 characters");
        for (const SceneBox& b : boxes)
            if (strcasecmp(b.name.c_str(), name.c_str()) == 0)
                return fail(l.at, "a second model \"" + name + "\"");
        if (l.words.size() != 5 && l.words.size() != 8)
            return fail(l.at, "a model's place is x y z, or none for the origin");
        SceneBox box{name, {0, 0, 0}, {0, 0, 0}, l.words[4]};
        if (!ReadNumbers(l, 1, 3, box.size, error) ||
            (l.words.size() == 8 && !ReadNumbers(l, 5, 3, box.middle, error)))
            return false;
        for (float s : box.size)
            if (!(s > 0.0f) || s > kSceneSizeMax)
                return fail(l.at, "a model's size is from above 0 to 1000 m");
        for (float m : box.middle)
            if (std::fabs(m) > kSceneSizeMax)
                return fail(l.at, "a model's place is within 1000 m");
        boxes.push_back(std::move(box));
    }
    if (boxes.empty())
        return fail(block.at, "scene \"" + path + "\" has no \"model\"");
    std::vector<uint8_t> scene;
    return WriteBoxScene(boxes, files, block.at, &scene, error) &&
           files.Put(path, std::move(scene), block.at, error);
}

}  // namespace content
