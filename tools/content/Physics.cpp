// "physics" blocks: a physics data file of named rigid bodies and nothing
// else, such as the shared scene whose bodies the game makes by name (a
// vehicle's chassis). The block's name is the file's path below the data
// folder; each line is one dynamic body of one shape, centred on the origin
// or on the point it gives:
//
//     begin physics stuff/vehicles/PholmVehicles.phm
//       box    <name> <mass> <width> <height> <depth> [<x> <y> <z>]
//       sphere <name> <mass> <radius> [<x> <y> <z>]
//     end
//
// The file is the physics data block the game's physics data reader reads.
#include "tools/content/Builders.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qomath/qomtx.h"
#include "physics/data/pholmdatawrite.h"

#include <strings.h>
#include <cmath>

namespace content {

std::vector<uint8_t> PhysicsBlockBytes(const PholmDataWriteScene& s) {
    // A memory file of growing size until the block fits with room to spare.
    for (size_t capacity = size_t(1) << 20; capacity <= (size_t(1) << 28); capacity *= 4) {
        std::vector<uint8_t> bytes(capacity);
        const int32_t h = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 1);
        if (!h)
            return {};
        const int32_t savedSwap = QoFileSetSwapWrite(0);
        PholmData_WriteBlock(h, s);
        QoFileSetSwapWrite(savedSwap);
        const int64_t size = QoFileTell(h);
        QoMemFileClose(h);
        if (size > 0 && size_t(size) < capacity) {
            bytes.resize(size_t(size));
            return bytes;
        }
    }
    return {};
}

namespace {

constexpr KeywordRule kPhysicsRules[] = {
    {"box", 5, 8, false, true},     // name mass width height depth [x y z]
    {"sphere", 3, 6, false, true},  // name mass radius [x y z]
};

// The game finds a body by its name: a plain name of at most 63 characters.
constexpr size_t kPhysicsNameMax = 63;
constexpr float kPhysicsSizeMax = 1000.0f;
constexpr float kPhysicsMassMax = 100000.0f;

}  // namespace

bool BuildPhysics(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kPhysicsRules, std::size(kPhysicsRules), error))
        return false;
    auto fail = [&](const Where& at, const std::string& reason) {
        if (error)
            *error = {at, reason};
        return false;
    };
    const std::string& path = block.name;
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".phm") != 0)
        return fail(block.at, "a physics file \"" + path + "\" ends in \".phm\"");
    PholmDataWriteScene scene;
    for (const Line& l : block.lines) {
        const bool box = l.keyword == "box";
        const size_t sizes = box ? 3 : 1;
        const std::string& name = l.words[0];
        if (name.size() > kPhysicsNameMax || name.find_first_of("/\\.") != std::string::npos)
            return fail(l.at, "a body's name is a plain name of at most 63 characters");
        for (const std::string& other : scene.names)
            if (strcasecmp(other.c_str(), name.c_str()) == 0)
                return fail(l.at, "a second body \"" + name + "\"");
        if (l.words.size() != 2 + sizes && l.words.size() != 5 + sizes)
            return fail(l.at, "a body's place is x y z, or none for the origin");
        float mass = 0.0f, size[3] = {}, at[3] = {};
        if (!ReadNumbers(l, 1, 1, &mass, error) || !ReadNumbers(l, 2, sizes, size, error) ||
            (l.words.size() == 5 + sizes && !ReadNumbers(l, 2 + sizes, 3, at, error)))
            return false;
        if (!(mass > 0.0f) || mass > kPhysicsMassMax)
            return fail(l.at, "a body's mass is from above 0 to 100000 kg");
        for (size_t i = 0; i < sizes; ++i)
            if (!(size[i] > 0.0f) || size[i] > kPhysicsSizeMax)
                return fail(l.at, "a body's size is from above 0 to 1000 m");
        for (float a : at)
            if (std::fabs(a) > kPhysicsSizeMax)
                return fail(l.at, "a body's place is within 1000 m");

        QoMtx m;
        QoMtxSetIdentity(&m);
        m.m[3][0] = at[0], m.m[3][1] = at[1], m.m[3][2] = at[2];
        scene.names.push_back(name);
        scene.matrices.push_back(m);
        PholmEntityRecord e = {};
        e.mass = mass;
        e.name = int16_t(scene.names.size() - 1);
        e.matrix = int16_t(scene.matrices.size() - 1);
        e.motion = 1;
        e.kind = 1;
        e.inertiaMode = 2;
        const int entity = scene.AddEntity(e);
        PholmShapeRecord s = {};
        if (box) {
            s.a = size[0] * 0.5f, s.b = size[1] * 0.5f, s.c = size[2] * 0.5f;
            s.kind = kPholmShapeRecordBox;
        } else {
            s.a = s.b = s.c = size[0];
            s.kind = kPholmShapeRecordSphere;
        }
        s.extra = -1.0f;
        s.owner = int16_t(entity);
        s.matrix = -1;
        s.data = -1;
        scene.shapes.push_back(s);
    }
    if (scene.entities.empty())
        return fail(block.at, "physics file \"" + path + "\" has no body");
    std::vector<uint8_t> bytes = PhysicsBlockBytes(scene);
    if (bytes.empty())
        return fail(block.at, "physics file \"" + path + "\" could not be written");
    return files.Put(path, std::move(bytes), block.at, error);
}

}  // namespace content
