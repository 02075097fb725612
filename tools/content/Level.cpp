// "level" blocks: a level made of axis-aligned pieces (a floor with pits and
// pools cut into it, boxes, ramps, flights of steps), loose boxes, a sun, lamps and a
// sky colour. A level "yard" with file "Yard" writes:
//   levels/yard/Yard.gsc      the scene: one mesh per texture for the fixed
//                             geometry, one per loose box (with a special of
//                             the box's name naming its instance, through
//                             which the box's body moves it), the textures
//                             and the lights
//   levels/yard/Yard_cam.gsc  the camera scene: the level's named paths
//                             (one named array of 12-byte points per
//                             "path" line, e.g. the camera socks' paths)
//   levels/yard/Yard.phm      the physics data: the fixed geometry as one
//                             terrain on a static body, a dynamic body with a
//                             box shape per loose box and a kinematic one per
//                             special with a body (named as their scene
//                             instances)
//   levels/yard/Yard.spl      the level's editor splines (only when it has
//                             "spline" lines): per line a named polyline
//                             of a spline type ("none" for an untyped one)
//   levels/yard/Yard.txt      the level text: the player character, the
//                             sky colour and the vehicle set-ups it caches
//                             ("levelafterload" section), the
//                             level's own surface and layer rows ("terrain"
//                             section, one line per "terrain" line) and its
//                             pulse hazards ("pulses" section: the "pulses"
//                             lines, then one "pulse" line per beam; each
//                             beam is a special of the scene, without a body)
//                             and its camera socks ("socks" section: the
//                             "socks" lines as they stand); then one section
//                             per name of the "section" lines, in the order
//                             the names first appear, holding their lines
//                             as they stand
// A "special" line adds a box to the scene as a named special (a placed
// object the level's sections find by name); with frames and points it gets
// an animation of that many frames, looping, that moves it in straight
// pieces from its place through the points (offsets from its place) and
// back to its place; a still one whose line ends in "body" carries a
// kinematic body of its box in the physics data (named as its instance),
// which the game moves with it.
//
// Coordinates are metres, y up; a piece's position is the middle of its
// base. Faces are written with their outward normal n = a x b (right-handed)
// for the corner p and edges a, b: the scene's triangles are p, p+a, p+a+b
// and p, p+a+b, p+b; the terrain's quads run the other way round, as the
// terrain's own builder makes an upward quad.
#include "tools/content/Builders.h"

#include "tools/content/LevelAI.h"
#include "tools/content/LevelGraph.h"
#include "tools/content/SceneBoxes.h"

#include "davade/anim/qoanim.h"
#include "davade/anim/qoanimwrite.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qoscenewrite.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qomath/qomtx.h"
#include "physics/collision/kdterrainbuild.h"
#include "physics/data/pholmdatawrite.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

namespace content {

namespace {

// What a "special" line's animation may hold: the frames of one loop and
// the points it passes through after its start.
constexpr int32_t kLevelSpecialMaxFrames = 3000;
constexpr int32_t kLevelSpecialMaxPoints = 32;
// A held path's points (its frames, its place the first, stay below 8).
constexpr int32_t kLevelSpecialMaxPathPoints = 6;
// The mass given to a special's kinematic body (the game moves it; the mass
// only weighs in against what it pushes).
constexpr float kLevelSpecialBodyMass = 100.0f;

// The layer row of a pool's water ("water", the second row of the layer
// table): the category of its water body's box. The ground probe finds the
// box's top as the water over the ground below; characters pass through
// water bodies, and loose bodies float in them.
constexpr uint16_t kLevelWaterLayer = 1;
constexpr uint8_t kLevelWaterEntity = 4;

// The most points of a "spline" line.
constexpr int32_t kLevelSplineMaxPoints = 256;

constexpr KeywordRule kLevelRules[] = {
    {"folder", 1, 1, false},               // the folder below levels/
    {"file", 1, 1, false},                 // the file stem of every level file
    {"player", 1, 4, false},               // the party's type names, the first player's first
    {"sky", 6, 6, true},                   // top red green blue, bottom red green blue (0-255)
    {"vehiclesetup", 1, 1, false, true},   // a vehicle set-up the level caches at its load
    {"option", 1, 1, false, true},         // a plain word of the level's after-load options
    {"floor", 3, 3, false},                // width depth texture: the ground at y 0, centred
    {"box", 7, 7, false, true},            // x y z width height depth texture
    {"ramp", 8, 8, false, true},           // x y z length width height direction texture
    {"steps", 9, 9, false, true},          // x y z length width rise count direction texture
    {"pit", 6, 6, false, true},            // x z width depth-along-z drop texture
    {"pool", 8, 8, false, true},           // a pit with water: ... drop water texture water-texture
    {"loose", 7, 7, false, true},          // name x y z side mass texture
    {"sun", 6, 11, false, true},           // direction x y z, red green blue, options
    {"lamp", 7, 12, false, true},          // x y z, red green blue, range, options
    {"terrain", 2, 24, false, true},       // surface|layer name, then the row's edits
    {"pulse", 6, 24, false, true},         // name x y z length texture, then the pulse's options
    {"pulses", 1, 24, false, true},        // a line of the "pulses" section's own settings
    {"path", 4, 1 + 3 * 64, false, true},  // name, then 1 to 64 points x y z (camera scene)
    {"spline", 5, 2 + 3 * kLevelSplineMaxPoints, false, true},  // name type, then points x y z
    {"socks", 1, 24, false, true},                              // a line of the "socks" section
    {"section", 2, 64, false, true},  // section name, then a line of that section
    {"special", 8, 8 + 1 + 3 * kLevelSpecialMaxPoints, false, true},  // name x y z width height
                                                                      // depth texture, then frames
                                                                      // and 1 to 32 points x y z
    {"character", 1, 1, false, true},    // a further character type the level holds
    {"aiarea", 7, 7, false, true},       // name x y z width height depth (LevelAI.cpp)
    {"ailocator", 5, 5, false, true},    // name x y z yaw
    {"aiset", 2, 256, false, true},      // name, then its locators
    {"aicreature", 4, 5, false, true},   // name type locator script [count]
    {"airoute", 1, 2, false, true},      // name ["joinable"]
    {"airoutenode", 6, 6, false, true},  // route name x y z radius
    {"airoutelink", 3, 4, false, true},  // route from to ["joins"]
    {"aiplace", 3, 3, false, true},      // spawn route node
    {"ainode", 5, 5, false, true},       // x y z width depth (LevelGraph.cpp)
};

// A pulse's beam: a bar of this width and height running along +z from its
// point, drawn as a named special that the "pulses" section switches. Its
// mesh is a tenth of a metre long and its matrix stretches it along z to the
// beam's length, so that a pulse that caps its reach to its special's scale
// ("cap_length_to_scale": a tenth of the matrix's z row) reaches as far as
// the beam is drawn.
constexpr float kLevelPulseBeamSide = 0.2f;
constexpr float kLevelPulseBeamUnit = 0.1f;

// Light records in the scene (38 words each, as davade/qo3d/qoscene.h
// lays them out): the placement matrix, room for its inverse (made when the
// scene's lights are prepared), then whole numbers: kind (0 a sun, 1 a
// lamp), red, green, blue (0-255), range in metres, and the packed word of
// the light's mode (bits 0-3), its mirroring mark (bits 4-7: 2 mirrors the
// light into the game's dynamic lights) and its name's offset in the
// scene's name table (bits 8-23, 0 none).
constexpr uint32_t kLevelLightWords = 38;
constexpr uint32_t kLevelLightParams = 32;
constexpr uint32_t kLevelLightMirrored = 2;

constexpr uint32_t kLevelVertexFormat =
    kQoVtxFmtPosition | kQoVtxFmtNormal | kQoVtxFmtColour0 | (1u << kQoVtxFmtTexShift);
constexpr uint32_t kLevelVertexStride = 36;
constexpr float kLevelTextureMetres = 2.0f;  // one texture repeat
constexpr float kLevelFloorTile = 2.0f;      // the floor is cut into tiles of this size

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 LevelCross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float LevelLength(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 LevelUnit(V3 a) {
    const float l = LevelLength(a);
    return l > 0.0f ? a * (1.0f / l) : V3{0, 1, 0};
}

// A render mesh being filled: vertices (36 bytes each) and 16-bit indices.
struct LevelMesh {
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    V3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    uint32_t Count() const { return uint32_t(vertices.size() / kLevelVertexStride); }

    void Vertex(V3 p, V3 n, float u, float v) {
        const float f[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        uint8_t bytes[kLevelVertexStride];
        std::memcpy(bytes, f, 24);
        // Faces are shaded by where they point, so the shapes read even
        // without lights: tops brightest, undersides darkest. The shaders
        // double a vertex colour, so 128 leaves the texture as it is.
        const float shade = n.y > 0.5f              ? 1.0f
                            : n.y < -0.5f           ? 0.55f
                            : std::fabs(n.x) > 0.5f ? 0.8f
                                                    : 0.7f;
        const auto c = uint32_t(std::lround(shade * 128.0f));
        const uint32_t argb = 0xFF000000u | c << 16 | c << 8 | c;
        std::memcpy(bytes + 24, &argb, 4);
        const float uv[2] = {u, v};
        std::memcpy(bytes + 28, uv, 8);
        vertices.insert(vertices.end(), bytes, bytes + sizeof bytes);
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
};

// The level being built: render meshes by texture, the terrain's quads.
struct LevelGeometry {
    std::map<std::string, LevelMesh> meshes;  // fixed geometry by texture
    KdTerrainBuilder terrain;
    bool full = false;  // a mesh ran past 16-bit indices

    // A face of three or four corners, in front-facing order.
    void Face(const std::string& texture, const V3* p, int n, LevelMesh* into = nullptr,
              bool solid = true) {
        LevelMesh& m = into ? *into : meshes[texture];
        const V3 normal = LevelUnit(LevelCross(p[1] - p[0], p[2] - p[0]));
        // Both the mesh's indices and the terrain's are 16-bit.
        if (m.Count() + 4 > 0xFFFF || terrain.vertices.size() / 3 + 4 > 0xFFFF) {
            full = true;
            return;
        }
        const auto first = uint16_t(m.Count());
        // Texture co-ordinates along the face's first two edges.
        const V3 ea = LevelUnit(p[1] - p[0]);
        const V3 eb = LevelUnit(LevelCross(normal, ea));
        for (int i = 0; i < n; ++i) {
            const V3 d = p[i] - p[0];
            const float u = (d.x * ea.x + d.y * ea.y + d.z * ea.z) / kLevelTextureMetres;
            const float v = (d.x * eb.x + d.y * eb.y + d.z * eb.z) / kLevelTextureMetres;
            m.Vertex(p[i], normal, u, v);
        }
        for (int i = 1; i + 1 < n; ++i)
            m.indices.insert(m.indices.end(),
                             {first, uint16_t(first + i), uint16_t(first + i + 1)});
        if (!solid)
            return;
        int at[4];
        for (int i = 0; i < n; ++i)
            at[i] = terrain.AddVertex(p[i].x, p[i].y, p[i].z);
        if (n == 4)
            terrain.AddQuad(at[0], at[3], at[2], at[1]);
        else
            terrain.AddQuad(at[0], at[2], at[1], at[1]);
    }
    void Rect(const std::string& texture, V3 p, V3 a, V3 b, LevelMesh* into = nullptr,
              bool solid = true) {
        const V3 c[4] = {p, p + a, p + a + b, p + b};
        Face(texture, c, 4, into, solid);
    }
    // The six faces of the box [lo, hi].
    void Box(const std::string& texture, V3 lo, V3 hi, LevelMesh* into = nullptr,
             bool solid = true) {
        const V3 d = hi - lo;
        const V3 x{d.x, 0, 0}, y{0, d.y, 0}, z{0, 0, d.z};
        Rect(texture, {lo.x, hi.y, lo.z}, z, x, into, solid);  // top
        Rect(texture, lo, x, z, into, solid);                  // bottom
        Rect(texture, {hi.x, lo.y, lo.z}, y, z, into, solid);  // +x
        Rect(texture, lo, z, y, into, solid);                  // -x
        Rect(texture, {lo.x, lo.y, hi.z}, x, y, into, solid);  // +z
        Rect(texture, lo, y, x, into, solid);                  // -z
    }
};

// A quarter turn about y that takes +x to the direction named.
struct LevelTurn {
    float c, s;  // x' = x c - z s, z' = x s + z c
    V3 operator()(V3 centre, float lx, float y, float lz) const {
        return {centre.x + lx * c - lz * s, y, centre.z + lx * s + lz * c};
    }
};
bool LevelDirection(const std::string& word, LevelTurn* turn) {
    if (word == "+x")
        *turn = {1, 0};
    else if (word == "-x")
        *turn = {-1, 0};
    else if (word == "+z")
        *turn = {0, 1};
    else if (word == "-z")
        *turn = {0, -1};
    else
        return false;
    return true;
}

struct LevelLoose {
    std::string name;
    V3 base;
    float side;
    float mass;
    std::string texture;
};

struct LevelLight {
    bool sun = false;
    V3 at{};  // the sun's direction, or the lamp's place
    float colour[3] = {};
    float range = 0.0f;
    std::string name;       // empty: none
    uint32_t mode = 0;      // 0 no shadows, 1 lit with shadows, 2 shadow only, 3 faded
    bool mirrored = false;  // the game mirrors it into its dynamic lights
};

// The texture-set entry of a DDS file image the texture block wrote.
bool LevelTextureEntry(const std::vector<uint8_t>& dds, QoSceneTexEntryDesc* e) {
    QoTexDDSInfo info;
    if (!QoTexDDSCheck(dds.data(), dds.size(), &info))
        return false;
    *e = QoSceneTexEntryDesc{};
    e->present = 1;
    e->height = info.height;
    e->width = info.width;
    e->levels = info.levels;
    e->format = info.format;
    e->dataSize = uint32_t(dds.size());
    e->words[0] = kQoTexDefaultSamplerDesc;
    e->words[2] = 4;  // described by a texture file header
    return true;
}

uint32_t LevelFloatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// The scene's box (world space) grown by an instance's box placed by its
// matrix, a translation.
void LevelGrowSceneBox(QoSceneDesc& d, const QoSceneInstanceDesc& inst, const QoMtx& matrix) {
    for (int i = 0; i < 3; ++i) {
        const float t = matrix.m[3][i];
        (&d.bounds[0].x)[i] = std::fmin((&d.bounds[0].x)[i], (&inst.boundsMin.x)[i] + t);
        (&d.bounds[1].x)[i] = std::fmax((&d.bounds[1].x)[i], (&inst.boundsMax.x)[i] + t);
    }
}

// Adds a mesh, its part, and an instance of it placed by `matrix`.
void LevelAddInstance(QoSceneDesc& d, const std::string& name, const LevelMesh& m,
                      uint32_t material, const QoMtx& matrix) {
    const uint32_t vertexOffset = d.vertexData.Count();
    for (uint8_t b : m.vertices)
        QoSceneDescPush(d.vertexData, b);
    const uint32_t indexFirst = d.indexData.Count();
    for (uint16_t i : m.indices)
        QoSceneDescPush(d.indexData, i);
    const uint32_t nameAt = QoSceneDescAddName(d, name.c_str());
    QoSceneMeshDesc mesh = {};
    mesh.name = nameAt;
    mesh.format = kLevelVertexFormat;
    mesh.stride = kLevelVertexStride;
    mesh.vertexCount = m.Count();
    mesh.vertexOffset = vertexOffset;
    mesh.indexCount = uint32_t(m.indices.size());
    mesh.indexFirst = indexFirst;
    mesh.material = material;
    QoSceneDescPush(d.meshes, mesh);
    QoSceneMeshPartDesc part = {};
    part.mesh = d.meshes.Count() - 1;
    part.materialFirst = d.meshPartMaterials.Count();
    part.materialCount = 1;
    part.partFirst = kQoSceneNone;
    QoSceneDescPush(d.meshPartMaterials, uint16_t(material));
    QoSceneDescPush(d.meshParts, part);

    // The box and the sphere are the mesh's, in its own space: the scene
    // places them by the instance's matrix, as it places the mesh.
    QoSceneInstanceDesc inst = {};
    inst.matrix = matrix;
    inst.baseMatrix = matrix;
    inst.boundsMin = {m.lo.x, m.lo.y, m.lo.z};
    inst.boundsMax = {m.hi.x, m.hi.y, m.hi.z};
    const V3 half = (m.hi - m.lo) * 0.5f;
    inst.sphereCentre = {m.lo.x + half.x, m.lo.y + half.y, m.lo.z + half.z};
    inst.sphereRadius = LevelLength(half);
    inst.name = nameAt;
    inst.flags = kQoInstanceVisible;
    inst.track = kQoSceneNone;
    inst.meshPartFirst = d.meshParts.Count() - 1;
    inst.meshPartCount = 1;
    QoSceneDescPush(d.instances, inst);
    LevelGrowSceneBox(d, inst, matrix);
}

// An empty scene: its single part, and a box that its instances grow.
void LevelStartScene(QoSceneDesc& d) {
    d.version = 7;
    d.animRate = 30.0f;
    d.bounds[0] = {1e30f, 1e30f, 1e30f};
    d.bounds[1] = {-1e30f, -1e30f, -1e30f};
    QoSceneDescPush(d.parts, QoScenePartDesc{});
}

// The scene's texture set (the DDS files, appended to `textureData`) and one
// material per texture, in the order of the names. False, with the name in
// `notDds`, for a file that is not a DDS file.
bool LevelAddMaterials(QoSceneDesc& d, const std::vector<std::string>& names,
                       const std::vector<const std::vector<uint8_t>*>& dds,
                       std::vector<uint8_t>* textureData, std::string* notDds, bool lit = false) {
    for (size_t i = 0; i < names.size(); ++i) {
        QoSceneTexEntryDesc e;
        if (!LevelTextureEntry(*dds[i], &e)) {
            *notDds = names[i];
            return false;
        }
        QoSceneDescPush(d.texEntries, e);
        textureData->insert(textureData->end(), dds[i]->begin(), dds[i]->end());
        QoSceneMtlDesc m = {};
        m.name = QoSceneDescAddName(d, names[i].c_str());
        m.textures[0] = int32_t(i);
        m.textures[1] = m.textures[2] = m.textures[3] = -1;
        m.colour[0] = m.colour[1] = m.colour[2] = m.colour[3] = 1.0f;
        // Lit when the level gives the game a light of its own (one marked
        // mirrored); else unlit, and the vertex colours shade the faces.
        m.switches[3] = lit ? 0 : 1;
        QoSceneDescPush(d.materialDescs, m);
        QoSceneDescPush(d.materials, QoSceneMtlRefDesc{uint32_t(i), kQoSceneNone});
    }
    return true;
}

// The spline types a "spline" line may name ("none": untyped).
constexpr const char* kLevelSplineTypes[] = {
    "none",      "flock_krolin", "climb_krolin", "pushobstacle_krolin", "wodrel_bomb", "ghost_fenn",
    "Bug_Swarm", "Parachute",    "Wander",
};

// A level's editor spline (the ".spl" file).
struct LevelSpline {
    std::string name;
    std::string type;  // empty: untyped
    std::vector<float> xyz;
};

// The ".spl" file, version 3: "EDSPLINE v. ", version, count, two spare
// ints; per spline a spare byte, the name's length with its terminator, the
// point count, the name, an empty attachment (int16 0), the points and the
// type name with its length byte.
std::vector<uint8_t> LevelSplineFile(const std::vector<LevelSpline>& splines) {
    std::vector<uint8_t> b;
    auto put = [&b](const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    };
    auto putInt = [&put](int32_t v) { put(&v, 4); };
    put("EDSPLINE v. ", 12);
    putInt(3);
    putInt(int32_t(splines.size()));
    putInt(0);
    putInt(0);
    for (const LevelSpline& s : splines) {
        b.push_back(0);
        putInt(int32_t(s.name.size()) + 1);
        putInt(int32_t(s.xyz.size() / 3));
        put(s.name.c_str(), s.name.size() + 1);
        const int16_t noAttachment = 0;
        put(&noAttachment, 2);
        put(s.xyz.data(), s.xyz.size() * 4);
        b.push_back(uint8_t(s.type.size()));
        put(s.type.data(), s.type.size());
    }
    return b;
}

// A named path of the camera scene.
struct LevelPath {
    std::string name;
    std::vector<float> xyz;  // 3 floats a point
};

// The camera scene: nothing but its single part and the named paths, each
// a named array of 12-byte points.
std::vector<uint8_t> LevelCamScene(const std::vector<LevelPath>& paths) {
    QoSceneDesc d{};
    d.version = 7;
    d.animRate = 30.0f;
    QoSceneDescPush(d.parts, QoScenePartDesc{});
    for (const LevelPath& path : paths) {
        QoSceneNamedArrayDesc a = {};
        a.name = QoSceneDescAddName(d, path.name.c_str());
        a.count = uint32_t(path.xyz.size() / 3);
        a.dataOffset = d.namedData.Count();
        for (float f : path.xyz) {
            uint8_t bytes[4];
            std::memcpy(bytes, &f, 4);
            for (uint8_t b : bytes)
                QoSceneDescPush(d.namedData, b);
        }
        QoSceneDescPush(d.namedArrays, a);
    }
    std::vector<uint8_t> bytes = QoSceneWriteFile(d, {});
    QoSceneDescFree(&d);
    return bytes;
}

// A "special" line: a named box, and its loop of points when it moves.
struct LevelSpecial {
    std::string name;
    V3 at;
    V3 size;
    std::string texture;
    int32_t frames = 0;   // 0: it does not move
    std::vector<V3> way;  // offsets from `at` it passes through
    bool body = false;    // it carries a kinematic body of its box
    bool still = false;   // a held path: frame 1 its place, frame k + 1 offset k
};

// The offset of a moving special at sample f of its loop: straight pieces
// from its place through its points and back, evenly spread over the loop.
V3 LevelSpecialOffset(const LevelSpecial& s, int32_t f) {
    if (s.still)
        return f > 0 && size_t(f) <= s.way.size() ? s.way[size_t(f) - 1] : V3{0, 0, 0};
    std::vector<V3> stops{{0, 0, 0}};
    stops.insert(stops.end(), s.way.begin(), s.way.end());
    stops.push_back({0, 0, 0});
    const float t = float(f) / float(s.frames - 1) * float(stops.size() - 1);
    const size_t i = std::min(size_t(t), stops.size() - 2);
    const float u = t - float(i);
    return stops[i] + (stops[i + 1] - stops[i]) * u;
}

// The sampled animation of a moving special: one joint whose translation
// is the offset from the special's place (the scene adds the place).
std::vector<uint8_t> LevelSpecialAnim(const LevelSpecial& s) {
    using namespace qoanimwrite;
    AnimWriter w;
    w.frames = uint16_t(s.frames);
    w.span = uint16_t(s.frames);
    std::vector<float> t[3];
    for (int32_t f = 0; f < s.frames; ++f) {
        const V3 o = LevelSpecialOffset(s, f);
        // The sampler mirrors z: it goes in negated.
        t[0].push_back(o.x), t[1].push_back(o.y), t[2].push_back(-o.z);
    }
    qoanimwrite::Joint joint;
    joint.mask = kQoAnimMaskTrans | kQoAnimMaskRot;
    for (int k = 0; k < 3; ++k)
        joint.chans.push_back(Floats(t[k]));
    for (int k = 0; k < 3; ++k)
        joint.chans.push_back(Const(14));
    for (int k = 0; k < 3; ++k)
        joint.chans.push_back(Const(15));
    w.joints.push_back(joint);
    return w.Build();
}

// A section name of a "section" line: letters, digits and "_", and none of
// the sections the level block writes itself.
bool LevelSectionName(const std::string& name) {
    if (name.empty() || name.size() > 31)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    for (const char* own : {"terrain", "pulses", "socks", "levelafterload"})
        if (strcasecmp(name.c_str(), own) == 0)
            return false;
    return true;
}

}  // namespace

bool WriteBoxScene(const std::vector<SceneBox>& boxes, const Files& files, const Where& at,
                   std::vector<uint8_t>* scene, Error* error) {
    std::vector<std::string> names;
    std::vector<const std::vector<uint8_t>*> dds;
    for (const SceneBox& box : boxes) {
        if (std::find(names.begin(), names.end(), box.texture) != names.end())
            continue;
        auto it = files.files.find(TexturePath(box.texture));
        if (it == files.files.end()) {
            if (error)
                *error = {at, "no texture \"" + box.texture +
                                  "\" (texture blocks come before the scene)"};
            return false;
        }
        names.push_back(box.texture);
        dds.push_back(&it->second);
    }
    QoSceneDesc d{};
    LevelStartScene(d);
    std::vector<uint8_t> textureData;
    std::string notDds;
    if (!LevelAddMaterials(d, names, dds, &textureData, &notDds)) {
        QoSceneDescFree(&d);
        if (error)
            *error = {at, "texture \"" + notDds + "\" is not a DDS file"};
        return false;
    }
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    for (const SceneBox& box : boxes) {
        LevelMesh mesh;
        const V3 h{box.size[0] * 0.5f, box.size[1] * 0.5f, box.size[2] * 0.5f};
        LevelGeometry().Box(box.texture, V3{0, 0, 0} - h, h, &mesh, false);
        QoMtx place = identity;
        place.m[3][0] = box.middle[0], place.m[3][1] = box.middle[1], place.m[3][2] = box.middle[2];
        const auto material =
            uint32_t(std::find(names.begin(), names.end(), box.texture) - names.begin());
        LevelAddInstance(d, box.name, mesh, material, place);
        const uint32_t instance = d.instances.Count() - 1;
        QoSceneDescPush(d.specials, QoSceneSpecialDesc{d.instances[instance].name, instance});
    }
    *scene = QoSceneWriteFile(d, textureData);
    QoSceneDescFree(&d);
    return true;
}

bool BuildLevel(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kLevelRules, std::size(kLevelRules), error))
        return false;
    auto fail = [&](const Where& at, const std::string& reason) {
        if (error)
            *error = {at, reason};
        return false;
    };
    auto numbers = [&](const Line& l, size_t first, size_t count, float* out) {
        return ReadNumbers(l, first, count, out, error);
    };
    auto positive = [&](const Line& l, const float* v, int n) {
        for (int i = 0; i < n; ++i)
            if (!(v[i] > 0.0f) || v[i] > 10000.0f)
                return fail(l.at, "a size of \"" + l.keyword + "\" is from above 0 to 10000 m");
        return true;
    };
    auto inRange = [&](const Line& l, const float* v, int n) {
        for (int i = 0; i < n; ++i)
            if (std::fabs(v[i]) > 10000.0f)
                return fail(l.at, "a position of \"" + l.keyword + "\" is within 10000 m");
        return true;
    };
    auto colour = [&](const Line& l, const float* v, int n) {
        for (int i = 0; i < n; ++i)
            if (std::floor(v[i]) != v[i] || v[i] < 0 || v[i] > 255)
                return fail(l.at, "a colour part is a whole number from 0 to 255");
        return true;
    };
    std::vector<const std::vector<uint8_t>*> textureFiles;
    std::vector<std::string> textureNames;
    auto texture = [&](const Line& l, const std::string& name) {
        auto it = files.files.find(TexturePath(name));
        if (it == files.files.end())
            return fail(l.at, "no texture \"" + name + "\" (texture blocks come before the level)");
        for (const std::string& t : textureNames)
            if (t == name)
                return true;
        textureNames.push_back(name);
        textureFiles.push_back(&it->second);
        return true;
    };

    std::string folder = block.name, file = block.name;
    if (const Line* l = FindLine(block, "folder"))
        folder = l->words[0];
    if (const Line* l = FindLine(block, "file"))
        file = l->words[0];
    for (const std::string* w : {&folder, &file})
        if (w->find_first_of("/\\.") != std::string::npos || w->size() > 31)
            return fail(block.at,
                        "a level's folder and file are plain names of at most 31 "
                        "characters");

    // First pass: the pits and pools, which cut the floor.
    struct Pit {
        float x0, z0, x1, z1, drop;
        std::string texture;
        const Line* line;
        float water = 0.0f;  // a pool's water depth above its floor (0: a pit)
        std::string waterTexture;
    };
    std::vector<Pit> pits;
    for (const Line& l : block.lines) {
        const bool pool = l.keyword == "pool";
        if (l.keyword != "pit" && !pool)
            continue;
        float v[6];
        const size_t count = pool ? 6 : 5;
        if (!numbers(l, 0, count, v) || !inRange(l, v, 2) || !positive(l, v + 2, count - 2) ||
            !texture(l, l.words[count]) || (pool && !texture(l, l.words[count + 1])))
            return false;
        if (pool && v[5] > v[4])
            return fail(l.at, "a pool's water stands no higher than its rim");
        Pit p = {v[0] - v[2] / 2,
                 v[1] - v[3] / 2,
                 v[0] + v[2] / 2,
                 v[1] + v[3] / 2,
                 v[4],
                 l.words[count],
                 &l,
                 0.0f,
                 std::string()};
        if (pool) {
            p.water = v[5];
            p.waterTexture = l.words[count + 1];
        }
        pits.push_back(p);
    }

    LevelGeometry geometry;
    std::vector<LevelLoose> loose;
    std::vector<LevelLight> lights;
    struct Beam {
        std::string name;
        V3 at;
        float length;
        std::string texture;
    };
    std::vector<Beam> beams;
    const Line* floorLine = nullptr;
    std::string player, sky, afterLoadOptions, vehicleSetups, terrainLines, pulseSettings,
        pulseLines, sockLines, characters;
    std::vector<LevelPath> paths;
    std::vector<LevelSpline> splines;
    std::vector<LevelSpecial> specials;
    std::vector<std::pair<std::string, std::string>> sections;  // name, lines
    auto named = [&](const std::string& name) {
        for (const LevelSpecial& o : specials)
            if (strcasecmp(o.name.c_str(), name.c_str()) == 0)
                return true;
        for (const LevelLoose& o : loose)
            if (strcasecmp(o.name.c_str(), name.c_str()) == 0)
                return true;
        for (const Beam& b : beams)
            if (strcasecmp(b.name.c_str(), name.c_str()) == 0)
                return true;
        return false;
    };
    for (const Line& l : block.lines) {
        const std::string& k = l.keyword;
        // A character type's name: a plain name of at most 31 characters.
        auto plainType = [](const std::string& type) {
            return type.size() <= 31 && type.find_first_of("/\\.") == std::string::npos;
        };
        const char* notPlain = "a character type's name is a plain name of at most 31 characters";
        if (k == "player") {
            // The party: the first player's character, then the others.
            for (const std::string& type : l.words) {
                if (!plainType(type))
                    return fail(l.at, notPlain);
                player += "character " + type + " player\n";
            }
        } else if (k == "character") {
            const std::string& type = l.words[0];
            if (!plainType(type))
                return fail(l.at, notPlain);
            characters += "character " + type + " resident\n";
        } else if (k == "terrain") {
            if (l.words[0] != "surface" && l.words[0] != "layer")
                return fail(l.at, "a terrain line starts with \"surface\" or \"layer\"");
            for (size_t i = 0; i < l.words.size(); ++i)
                terrainLines += (i ? " " : "") + l.words[i];
            terrainLines += "\n";
        } else if (k == "option") {
            const std::string& word = l.words[0];
            if (word.size() > 63 ||
                word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "0123456789_") != std::string::npos)
                return fail(l.at, "an option is a plain word of at most 63 characters");
            afterLoadOptions += word + "\n";
        } else if (k == "vehiclesetup") {
            const std::string& setup = l.words[0];
            if (setup.size() > 63 || setup.find_first_of("/\\.:") != std::string::npos)
                return fail(l.at,
                            "a vehicle set-up's name is a plain name of at most 63 characters");
            vehicleSetups += "CacheVehicleSetup " + setup + "\n";
        } else if (k == "sky") {
            float v[6] = {};
            if (!numbers(l, 0, 6, v) || !colour(l, v, 6))
                return false;
            // Written as plain integers: the level text reads them as such.
            sky = "<levelafterload>\n";
            const char* names[3] = {"backr", "backg", "backb"};
            for (int i = 0; i < 3; ++i)
                sky += std::string(names[i]) + "_top " + std::to_string(int32_t(v[i])) + "\n" +
                       names[i] + "_bottom " + std::to_string(int32_t(v[3 + i])) + "\n";
            sky += "</levelafterload>\n";
        } else if (k == "floor") {
            floorLine = &l;
            float v[2];
            if (!numbers(l, 0, 2, v) || !positive(l, v, 2) || !texture(l, l.words[2]))
                return false;
            // The floor cut along every pit edge; cells inside a pit are left
            // out, the rest cut into tiles.
            std::vector<float> xs{-v[0] / 2, v[0] / 2}, zs{-v[1] / 2, v[1] / 2};
            for (const Pit& p : pits) {
                if (p.x0 < xs.front() || p.x1 > xs.back() || p.z0 < zs.front() || p.z1 > zs.back())
                    return fail(p.line->at, "a pit lies outside the floor");
                xs.insert(xs.end(), {p.x0, p.x1});
                zs.insert(zs.end(), {p.z0, p.z1});
            }
            for (auto* cuts : {&xs, &zs}) {
                std::sort(cuts->begin(), cuts->end());
                cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
                std::vector<float> tiled;
                for (size_t i = 0; i + 1 < cuts->size(); ++i) {
                    const float a = (*cuts)[i], b = (*cuts)[i + 1];
                    const int n = std::max(1, int(std::ceil((b - a) / kLevelFloorTile - 1e-4f)));
                    for (int j = 0; j < n; ++j)
                        tiled.push_back(a + (b - a) * float(j) / float(n));
                }
                tiled.push_back(cuts->back());
                cuts->swap(tiled);
            }
            for (size_t i = 0; i + 1 < xs.size(); ++i)
                for (size_t j = 0; j + 1 < zs.size(); ++j) {
                    const float cx = (xs[i] + xs[i + 1]) / 2, cz = (zs[j] + zs[j + 1]) / 2;
                    bool inPit = false;
                    for (const Pit& p : pits)
                        inPit = inPit || (cx > p.x0 && cx < p.x1 && cz > p.z0 && cz < p.z1);
                    if (!inPit)
                        geometry.Rect(l.words[2], {xs[i], 0, zs[j]}, {0, 0, zs[j + 1] - zs[j]},
                                      {xs[i + 1] - xs[i], 0, 0});
                }
            for (const Pit& p : pits) {
                const float dx = p.x1 - p.x0, dz = p.z1 - p.z0, d = p.drop;
                geometry.Rect(p.texture, {p.x0, -d, p.z0}, {0, 0, dz}, {dx, 0, 0});  // floor
                geometry.Rect(p.texture, {p.x0, -d, p.z0}, {0, d, 0}, {0, 0, dz});   // faces +x
                geometry.Rect(p.texture, {p.x1, -d, p.z0}, {0, 0, dz}, {0, d, 0});   // faces -x
                geometry.Rect(p.texture, {p.x0, -d, p.z0}, {dx, 0, 0}, {0, d, 0});   // faces +z
                geometry.Rect(p.texture, {p.x0, -d, p.z1}, {0, d, 0}, {dx, 0, 0});   // faces -z
                if (p.water > 0.0f)  // the surface, drawn; its body follows below
                    geometry.Rect(p.waterTexture, {p.x0, p.water - d, p.z0}, {0, 0, dz}, {dx, 0, 0},
                                  nullptr, false);
            }
        } else if (k == "box") {
            float v[6];
            if (!numbers(l, 0, 6, v) || !inRange(l, v, 3) || !positive(l, v + 3, 3) ||
                !texture(l, l.words[6]))
                return false;
            geometry.Box(l.words[6], {v[0] - v[3] / 2, v[1], v[2] - v[5] / 2},
                         {v[0] + v[3] / 2, v[1] + v[4], v[2] + v[5] / 2});
        } else if (k == "ramp" || k == "steps") {
            const bool ramp = k == "ramp";
            float v[7] = {};
            const size_t count = ramp ? 6 : 7;
            LevelTurn turn{};
            const std::string& dir = l.words[count];
            if (!numbers(l, 0, count, v) || !inRange(l, v, 3) || !positive(l, v + 3, 3))
                return false;
            if (!LevelDirection(dir, &turn))
                return fail(l.at, "unknown direction \"" + dir + "\" (+x, -x, +z or -z)");
            if (!texture(l, l.words[count + 1]))
                return false;
            const std::string& tex = l.words[count + 1];
            const V3 c{v[0], v[1], v[2]};
            const float len = v[3], wid = v[4], y0 = v[1];
            if (ramp) {
                const float h = v[5], x0 = -len / 2, x1 = len / 2, z0 = -wid / 2, z1 = wid / 2;
                const V3 slope[4] = {turn(c, x0, y0, z0), turn(c, x0, y0, z1),
                                     turn(c, x1, y0 + h, z1), turn(c, x1, y0 + h, z0)};
                const V3 bottom[4] = {turn(c, x0, y0, z0), turn(c, x1, y0, z0), turn(c, x1, y0, z1),
                                      turn(c, x0, y0, z1)};
                const V3 back[4] = {turn(c, x1, y0, z0), turn(c, x1, y0 + h, z0),
                                    turn(c, x1, y0 + h, z1), turn(c, x1, y0, z1)};
                const V3 left[3] = {turn(c, x0, y0, z0), turn(c, x1, y0 + h, z0),
                                    turn(c, x1, y0, z0)};
                const V3 right[3] = {turn(c, x0, y0, z1), turn(c, x1, y0, z1),
                                     turn(c, x1, y0 + h, z1)};
                geometry.Face(tex, slope, 4);
                geometry.Face(tex, bottom, 4);
                geometry.Face(tex, back, 4);
                geometry.Face(tex, left, 3);
                geometry.Face(tex, right, 3);
            } else {
                const float rise = v[5], n = v[6];
                if (std::floor(n) != n || n < 1 || n > 64)
                    return fail(l.at, "a flight has 1 to 64 steps");
                const float depth = len / n;
                for (int i = 0; i < int(n); ++i) {
                    // Each step a box from its front edge to the flight's back.
                    const V3 a = turn(c, -len / 2 + depth * float(i), y0, -wid / 2);
                    const V3 b = turn(c, len / 2, y0 + rise * float(i + 1), wid / 2);
                    geometry.Box(tex, {std::fmin(a.x, b.x), y0, std::fmin(a.z, b.z)},
                                 {std::fmax(a.x, b.x), b.y, std::fmax(a.z, b.z)});
                }
            }
        } else if (k == "loose") {
            float v[5];
            if (!numbers(l, 1, 5, v) || !inRange(l, v, 3) || !positive(l, v + 3, 2) ||
                !texture(l, l.words[6]))
                return false;
            // Scene instances and physics bodies are matched by name without
            // regard to case, so names must differ in more than case.
            for (const LevelLoose& o : loose)
                if (strcasecmp(o.name.c_str(), l.words[0].c_str()) == 0)
                    return fail(l.at, "a second loose box \"" + o.name + "\"");
            if (named(l.words[0]))
                return fail(l.at, "a second special \"" + l.words[0] + "\"");
            loose.push_back({l.words[0], {v[0], v[1], v[2]}, v[3], v[4], l.words[6]});
        } else if (k == "pulse") {
            float v[4];
            if (!numbers(l, 1, 4, v) || !inRange(l, v, 3) || !positive(l, v + 3, 1) ||
                !texture(l, l.words[5]))
                return false;
            if (named(l.words[0]))
                return fail(l.at, "a second special \"" + l.words[0] + "\"");
            beams.push_back({l.words[0], {v[0], v[1], v[2]}, v[3], l.words[5]});
            pulseLines += "pulse " + l.words[0];
            for (size_t i = 6; i < l.words.size(); ++i)
                pulseLines += " " + l.words[i];
            pulseLines += "\n";
        } else if (k == "pulses") {
            for (size_t i = 0; i < l.words.size(); ++i)
                pulseSettings += (i ? " " : "") + l.words[i];
            pulseSettings += "\n";
        } else if (k == "path") {
            const size_t count = l.words.size() - 1;
            if (count % 3 != 0)
                return fail(l.at, "a path's points are x y z each");
            std::vector<float> v(count);
            if (!numbers(l, 1, count, v.data()) || !inRange(l, v.data(), int(count)))
                return false;
            for (const LevelPath& o : paths)
                if (o.name == l.words[0])
                    return fail(l.at, "a second path \"" + o.name + "\"");
            paths.push_back({l.words[0], std::move(v)});
        } else if (k == "spline") {
            const size_t count = l.words.size() - 2;
            if (count % 3 != 0)
                return fail(l.at, "a spline's points are x y z each");
            if (l.words[0].size() > 127)
                return fail(l.at, "a spline's name has at most 127 characters");
            const auto type =
                std::find_if(std::begin(kLevelSplineTypes), std::end(kLevelSplineTypes),
                             [&](const char* t) { return strcasecmp(t, l.words[1].c_str()) == 0; });
            if (type == std::end(kLevelSplineTypes))
                return fail(l.at, "\"" + l.words[1] + "\" is not a spline type");
            std::vector<float> v(count);
            if (!numbers(l, 2, count, v.data()) || !inRange(l, v.data(), int(count)))
                return false;
            for (const LevelSpline& o : splines)
                if (strcasecmp(o.name.c_str(), l.words[0].c_str()) == 0)
                    return fail(l.at, "a second spline \"" + o.name + "\"");
            splines.push_back(
                {l.words[0], type == std::begin(kLevelSplineTypes) ? "" : *type, std::move(v)});
        } else if (k == "socks") {
            for (size_t i = 0; i < l.words.size(); ++i)
                sockLines += (i ? " " : "") + l.words[i];
            sockLines += "\n";
        } else if (k == "section") {
            if (!LevelSectionName(l.words[0]))
                return fail(l.at, "\"" + l.words[0] +
                                      "\" is not a section a \"section\" line can fill (a plain "
                                      "name of at most 31 characters, not one the level writes)");
            auto it = std::find_if(sections.begin(), sections.end(), [&](const auto& e) {
                return strcasecmp(e.first.c_str(), l.words[0].c_str()) == 0;
            });
            if (it == sections.end())
                it = sections.insert(sections.end(), {l.words[0], ""});
            for (size_t i = 1; i < l.words.size(); ++i)
                it->second += (i > 1 ? " " : "") + l.words[i];
            it->second += "\n";
        } else if (k == "special") {
            // A last word "body": the box carries a body that the game moves
            // with it (a lift's platform that characters stand on).
            const bool body = l.words.size() > 8 && l.words.back() == "body";
            Line cut = l;
            if (body)
                cut.words.pop_back();
            const bool still = cut.words.size() > 8 && cut.words[8] == "path";
            if (body && cut.words.size() > 8 && !still)
                return fail(l.at, "a moving special carries no body");
            float v[6];
            if (!numbers(cut, 1, 6, v) || !inRange(cut, v, 3) || !positive(cut, v + 3, 3) ||
                !texture(cut, cut.words[7]))
                return false;
            if (named(cut.words[0]))
                return fail(l.at, "a second special \"" + cut.words[0] + "\"");
            LevelSpecial s{
                cut.words[0], {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cut.words[7], 0, {}, body};
            if (still) {
                const size_t count = cut.words.size() - 9;
                if (count == 0 || count % 3 != 0 || count / 3 > kLevelSpecialMaxPathPoints)
                    return fail(l.at, "a special's path has 1 to " +
                                          std::to_string(kLevelSpecialMaxPathPoints) +
                                          " points x y z");
                std::vector<float> p(count);
                if (!numbers(cut, 9, count, p.data()) || !inRange(cut, p.data(), int(count)))
                    return false;
                s.still = true;
                s.frames = int32_t(count / 3) + 1;
                for (size_t i = 0; i < count; i += 3)
                    s.way.push_back({p[i], p[i + 1], p[i + 2]});
            } else if (cut.words.size() > 8) {
                const size_t count = cut.words.size() - 9;
                float frames = 0;
                if (!numbers(cut, 8, 1, &frames))
                    return false;
                if (std::floor(frames) != frames || frames < 2 || frames > kLevelSpecialMaxFrames)
                    return fail(l.at, "a special's loop has 2 to " +
                                          std::to_string(kLevelSpecialMaxFrames) + " frames");
                if (count == 0 || count % 3 != 0)
                    return fail(l.at, "a moving special's points are x y z each");
                std::vector<float> p(count);
                if (!numbers(cut, 9, count, p.data()) || !inRange(cut, p.data(), int(count)))
                    return false;
                s.frames = int32_t(frames);
                for (size_t i = 0; i < count; i += 3)
                    s.way.push_back({p[i], p[i + 1], p[i + 2]});
            }
            specials.push_back(std::move(s));
        } else if (k == "sun" || k == "lamp") {
            float v[7] = {};
            const size_t count = k == "sun" ? 6 : 7;
            if (!numbers(l, 0, count, v) || !inRange(l, v, 3) || !colour(l, v + 3, 3))
                return false;
            if (k == "sun" && LevelLength({v[0], v[1], v[2]}) == 0.0f)
                return fail(l.at, "the sun's direction is not 0 0 0");
            if (k == "lamp" && !positive(l, v + 6, 1))
                return false;
            LevelLight light;
            light.sun = k == "sun";
            light.at = {v[0], v[1], v[2]};
            std::copy(v + 3, v + 6, light.colour);
            light.range = v[6];
            // Then the options: name <name>, mode <0-3>, mirrored.
            for (size_t i = count; i < l.words.size(); ++i) {
                const std::string& o = l.words[i];
                if (o == "mirrored") {
                    light.mirrored = true;
                } else if ((o == "name" || o == "mode") && i + 1 < l.words.size()) {
                    const std::string& value = l.words[++i];
                    if (o == "name") {
                        if (value.size() > 63)
                            return fail(l.at, "a light's name has at most 63 characters");
                        light.name = value;
                    } else if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') {
                        light.mode = uint32_t(value[0] - '0');
                    } else {
                        return fail(l.at, "a light's mode is 0, 1, 2 or 3");
                    }
                } else {
                    return fail(l.at,
                                "a light takes the options name <name>, mode <0-3> and "
                                "mirrored, not \"" +
                                    o + "\"");
                }
            }
            lights.push_back(light);
        }
    }
    if (!floorLine)
        return fail(block.at, "level \"" + block.name + "\" has no \"floor\"");
    if (player.empty())
        return fail(block.at, "level \"" + block.name + "\" has no \"player\"");
    if (geometry.full)
        return fail(block.at,
                    "level \"" + block.name +
                        "\" has too many faces (a mesh or the terrain runs past 65535 corners)");

    // The scene.
    QoSceneDesc d{};
    LevelStartScene(d);
    std::vector<uint8_t> textureData;
    std::string notDds;
    const bool lit = std::any_of(lights.begin(), lights.end(),
                                 [](const LevelLight& light) { return light.mirrored; });
    if (!LevelAddMaterials(d, textureNames, textureFiles, &textureData, &notDds, lit)) {
        QoSceneDescFree(&d);
        return fail(block.at, "texture \"" + notDds + "\" is not a DDS file");
    }
    auto materialOf = [&](const std::string& name) {
        for (size_t i = 0; i < textureNames.size(); ++i)
            if (textureNames[i] == name)
                return uint32_t(i);
        return uint32_t(0);
    };
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    for (const auto& [tex, mesh] : geometry.meshes)
        LevelAddInstance(d, file + "_" + tex, mesh, materialOf(tex), identity);

    // The physics: the fixed geometry on a static body, then the loose boxes.
    PholmDataWriteScene phys;
    phys.names.push_back(file + "_ground");
    phys.matrices.push_back(identity);
    PholmEntityRecord ground = {};
    ground.mass = -1.0f;
    ground.name = 0;
    ground.matrix = 0;
    ground.motion = 0;
    ground.kind = 1;
    ground.inertiaMode = 2;
    phys.AddEntity(ground);
    const PholmTerrainData* terrain = geometry.terrain.Build(4, false);
    phys.terrains.push_back(terrain);
    PholmShapeRecord terrainShape = {};
    terrainShape.a = terrainShape.b = terrainShape.c = 1.0f;
    terrainShape.extra = -1.0f;
    terrainShape.owner = 0;
    terrainShape.matrix = -1;
    terrainShape.data = 0;
    terrainShape.kind = kPholmShapeRecordTerrain;
    phys.shapes.push_back(terrainShape);
    for (const LevelLoose& o : loose) {
        LevelMesh mesh;
        const float h = o.side / 2;
        LevelGeometry().Box(o.texture, {-h, -h, -h}, {h, h, h}, &mesh, false);
        QoMtx at = identity;
        at.m[3][0] = o.base.x, at.m[3][1] = o.base.y + h, at.m[3][2] = o.base.z;
        LevelAddInstance(d, o.name, mesh, materialOf(o.texture), at);
        // The physics manager finds the instance its body moves by this name.
        const uint32_t instance = d.instances.Count() - 1;
        QoSceneDescPush(d.specials, QoSceneSpecialDesc{d.instances[instance].name, instance});
        phys.names.push_back(o.name);
        phys.matrices.push_back(at);
        PholmEntityRecord e = {};
        e.mass = o.mass;
        e.name = int16_t(phys.names.size() - 1);
        e.matrix = int16_t(phys.matrices.size() - 1);
        e.motion = 1;
        e.kind = 1;
        e.inertiaMode = 2;
        const int entity = phys.AddEntity(e);
        PholmShapeRecord box = {};
        box.a = box.b = box.c = h;
        box.extra = -1.0f;
        box.owner = int16_t(entity);
        box.matrix = -1;
        box.data = -1;
        box.kind = kPholmShapeRecordBox;
        phys.shapes.push_back(box);
    }
    int32_t pools = 0;
    for (const Pit& p : pits) {
        if (p.water <= 0.0f)
            continue;
        // A water body: the box of the pool's water, its top the surface.
        QoMtx at = identity;
        at.m[3][0] = (p.x0 + p.x1) / 2, at.m[3][1] = p.water / 2 - p.drop;
        at.m[3][2] = (p.z0 + p.z1) / 2;
        phys.names.push_back(file + "_pool" + std::to_string(++pools));
        phys.matrices.push_back(at);
        PholmEntityRecord e = {};
        e.mass = -1.0f;
        e.name = int16_t(phys.names.size() - 1);
        e.matrix = int16_t(phys.matrices.size() - 1);
        e.kind = kLevelWaterEntity;
        e.inertiaMode = 2;
        const int entity = phys.AddEntity(e);
        PholmShapeRecord box = {};
        box.a = (p.x1 - p.x0) / 2, box.b = p.water / 2, box.c = (p.z1 - p.z0) / 2;
        box.extra = -1.0f;
        box.owner = int16_t(entity);
        box.matrix = -1;
        box.data = -1;
        box.category = kLevelWaterLayer;
        box.kind = kPholmShapeRecordBox;
        phys.shapes.push_back(box);
    }
    for (const Beam& b : beams) {
        LevelMesh mesh;
        const float h = kLevelPulseBeamSide / 2;
        LevelGeometry().Box(b.texture, {-h, -h, 0}, {h, h, kLevelPulseBeamUnit}, &mesh, false);
        QoMtx at = identity;
        at.m[2][2] = b.length / kLevelPulseBeamUnit;
        at.m[3][0] = b.at.x, at.m[3][1] = b.at.y, at.m[3][2] = b.at.z;
        LevelAddInstance(d, b.name, mesh, materialOf(b.texture), at);
        const uint32_t instance = d.instances.Count() - 1;
        QoSceneDescPush(d.specials, QoSceneSpecialDesc{d.instances[instance].name, instance});
    }
    for (const LevelSpecial& s : specials) {
        LevelMesh mesh;
        const V3 h = s.size * 0.5f;
        LevelGeometry().Box(s.texture, {-h.x, 0, -h.z}, {h.x, s.size.y, h.z}, &mesh, false);
        QoMtx at = identity;
        at.m[3][0] = s.at.x, at.m[3][1] = s.at.y, at.m[3][2] = s.at.z;
        LevelAddInstance(d, s.name, mesh, materialOf(s.texture), at);
        const uint32_t instance = d.instances.Count() - 1;
        QoSceneDescPush(d.specials, QoSceneSpecialDesc{d.instances[instance].name, instance});
        if (s.body) {
            // Named as the instance, which it moves; its box sits on the
            // special's place, as the mesh does.
            phys.names.push_back(s.name);
            phys.matrices.push_back(at);
            PholmEntityRecord e = {};
            e.mass = kLevelSpecialBodyMass;
            e.name = int16_t(phys.names.size() - 1);
            e.matrix = int16_t(phys.matrices.size() - 1);
            e.motion = 2;
            e.kind = 1;
            e.inertiaMode = 2;
            const int entity = phys.AddEntity(e);
            QoMtx lift = identity;
            lift.m[3][1] = h.y;
            phys.matrices.push_back(lift);
            PholmShapeRecord box = {};
            box.a = h.x, box.b = h.y, box.c = h.z;
            box.extra = -1.0f;
            box.owner = int16_t(entity);
            box.matrix = int16_t(phys.matrices.size() - 1);
            box.data = -1;
            box.kind = kPholmShapeRecordBox;
            phys.shapes.push_back(box);
        }
        if (!s.frames)
            continue;
        // The animation holds the offsets; the scene adds the instance's
        // offset, its place. Its box covers the whole loop (from its place).
        QoSceneInstanceDesc& inst = d.instances[instance];
        inst.offset = {s.at.x, s.at.y, s.at.z};
        // A held path's box stays the special's own: the special is moved
        // by the game, not along its path.
        for (const V3& w : s.still ? std::vector<V3>{} : s.way)
            for (int i = 0; i < 3; ++i) {
                (&inst.boundsMin.x)[i] =
                    std::fmin((&inst.boundsMin.x)[i], (&mesh.lo.x)[i] + (&w.x)[i]);
                (&inst.boundsMax.x)[i] =
                    std::fmax((&inst.boundsMax.x)[i], (&mesh.hi.x)[i] + (&w.x)[i]);
            }
        LevelGrowSceneBox(d, inst, at);
        const std::vector<uint8_t> anim = LevelSpecialAnim(s);
        QoSceneAnimDesc a = {d.animData.Count(), uint32_t(anim.size())};
        for (uint8_t b : anim)
            QoSceneDescPush(d.animData, b);
        QoSceneDescPush(d.anims, a);
        QoSceneTrackDesc track = {};
        track.rate = 1.0f;
        track.time = 1.0f;
        track.flags = s.still ? 0u : uint32_t(kQoTrackPlaying | kQoTrackLoop);
        track.anim = d.anims.Count() - 1;
        track.instance = instance;
        QoSceneDescPush(d.tracks, track);
        inst.track = d.tracks.Count() - 1;
    }
    for (const LevelLight& light : lights) {
        QoMtx m = identity;
        if (light.sun) {
            // Row 2 the direction the light shines; rows 0 and 1 across it.
            const V3 z = LevelUnit(light.at);
            const V3 up = std::fabs(z.y) > 0.99f ? V3{1, 0, 0} : V3{0, 1, 0};
            const V3 x = LevelUnit(LevelCross(up, z));
            const V3 y = LevelCross(z, x);
            const V3 rows[3] = {x, y, z};
            for (int r = 0; r < 3; ++r)
                m.m[r][0] = rows[r].x, m.m[r][1] = rows[r].y, m.m[r][2] = rows[r].z;
        } else {
            m.m[3][0] = light.at.x, m.m[3][1] = light.at.y, m.m[3][2] = light.at.z;
        }
        uint32_t words[kLevelLightWords] = {};
        for (int i = 0; i < 16; ++i)
            words[i] = LevelFloatWord(m.m[i / 4][i % 4]);
        words[kLevelLightParams] = light.sun ? 0 : 1;
        for (int i = 0; i < 3; ++i)
            words[kLevelLightParams + 1 + uint32_t(i)] = uint32_t(light.colour[i]);
        words[kLevelLightParams + 4] = uint32_t(std::lround(light.range));
        const uint32_t nameAt = light.name.empty() ? 0 : QoSceneDescAddName(d, light.name.c_str());
        if (nameAt > 0xFFFFu)
            return fail(block.at, "level \"" + block.name + "\": its names run past 64 KB");
        words[kLevelLightParams + 5] =
            light.mode | (light.mirrored ? kLevelLightMirrored : 0u) << 4 | nameAt << 8;
        for (uint32_t w : words)
            QoSceneDescPush(d.lightsA, w);
    }
    if (lit) {
        // The lights shade a lit level's faces: every vertex colour is the
        // one that leaves the texture as it is.
        const uint32_t plain = 0xFF808080u;
        for (uint32_t at = 24; at + 4 <= d.vertexData.Count(); at += kLevelVertexStride)
            std::memcpy(&d.vertexData[at], &plain, 4);
    }
    std::vector<uint8_t> scene = QoSceneWriteFile(d, textureData);
    QoSceneDescFree(&d);
    std::vector<uint8_t> physics = PhysicsBlockBytes(phys);
    if (physics.empty())
        return fail(block.at, "level \"" + block.name + "\": the physics data is too large");

    const size_t slash = block.at.file.find_last_of('/');
    const std::string from =
        slash == std::string::npos ? block.at.file : block.at.file.substr(slash + 1);
    std::string text = "; " + file + ": made by the content tool from " + from + ". Do not edit.\n";
    text += player + characters;
    if (!sky.empty() || !vehicleSetups.empty() || !afterLoadOptions.empty()) {
        // The sky's lines, the options, then the set-ups to cache, in one
        // section.
        std::string afterLoad = sky.empty() ? "<levelafterload>\n</levelafterload>\n" : sky;
        afterLoad.insert(afterLoad.size() - std::string("</levelafterload>\n").size(),
                         afterLoadOptions + vehicleSetups);
        text += "\n" + afterLoad;
    }
    if (!terrainLines.empty())
        text += "\n<terrain>\n" + terrainLines + "</terrain>\n";
    if (!pulseLines.empty())
        text +=
            "\n<pulses>\npulses_start\n" + pulseSettings + pulseLines + "pulses_end\n</pulses>\n";
    if (!sockLines.empty())
        text += "\n<socks>\n" + sockLines + "</socks>\n";
    for (const auto& [name, lines] : sections)
        text += "\n<" + name + ">\n" + lines + "</" + name + ">\n";

    const std::string base = "levels/" + folder + "/" + file;
    if (!BuildLevelAI(block, folder, file, files, error) ||
        !BuildLevelGraph(block, folder, file, files, error))
        return false;
    if (!splines.empty() && !files.Put(base + ".spl", LevelSplineFile(splines), block.at, error))
        return false;
    return files.Put(base + ".gsc", std::move(scene), block.at, error) &&
           files.Put(base + "_cam.gsc", LevelCamScene(paths), block.at, error) &&
           files.Put(base + ".phm", std::move(physics), block.at, error) &&
           files.PutText(base + ".txt", text, block.at, error);
}

}  // namespace content
