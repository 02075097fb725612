// The "particles" block kind: a particle-type library (".ptl", version 50)
// written by the game's own library writer. The block's name is the file's
// path below the data folder.
//
//   type <name>                a new type (1 to 15 characters); the lines
//                              after it up to the next "type" set its fields
//   rate <per second>          particles per second (0 to 32767)
//   life <seconds>             the particles' life
//   on <seconds> [<random>]    on time of the emitter's cycle
//   off <seconds> [<random>]   off time
//   kind <0-17>                the material kind (7: small blocks, layer 2)
//   shape <0-12>               the emission shape
//   layer <0-5>                the draw layer
//   texset <0-4>               the texture set
//   gravity <g>
//   size <min> <max>           the quad's size at birth and at death
//   velocity <x y z>           the start velocity
//   variation <x y z>          the emitter variation
//   spread <x y z>             the random start
//   colours <r g b> <r g b>    start and end colour (0-255)
//   alpha <start> <end>        opacity at birth and at death (0-128; 128
//                              to 0 when not given)
//   cut <on radius> <off radius>
//   ghosts <count> <separation>
//   placed <type> <x y z> [<z angle> <y angle>]
//                              a placed emitter of a type (by name) at a
//                              point, turned by two angles in degrees
//
// Types not given a field keep those of the built-in "null" type.
#include "tools/content/Builders.h"

#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace content {

namespace {

constexpr int32_t kParticlesVersion = 50;

struct ParticlesRule {
    const char* keyword;
    int32_t min, max;
};

constexpr ParticlesRule kParticlesRules[] = {
    {"rate", 1, 1},     {"life", 1, 1},      {"on", 1, 2},     {"off", 1, 2},     {"kind", 1, 1},
    {"shape", 1, 1},    {"layer", 1, 1},     {"texset", 1, 1}, {"gravity", 1, 1}, {"size", 2, 2},
    {"velocity", 3, 3}, {"variation", 3, 3}, {"spread", 3, 3}, {"colours", 6, 6}, {"cut", 2, 2},
    {"ghosts", 2, 2},   {"alpha", 2, 2},
};

// A quad of width w has corners w x kParticlesQuadUnits / 4 / 2048 from its
// centre in the baked table: this many envelope units make one world unit.
constexpr float kParticlesQuadUnits = 4096.0f;
// Full opacity in the alpha envelope (drawn doubled).
constexpr float kParticlesFullAlpha = 128.0f;

bool ParticlesFail(const Where& at, const std::string& reason, Error* error) {
    error->at = at;
    error->reason = reason;
    return false;
}

bool ParticlesWhole(float v, float lo, float hi) {
    return std::floor(v) == v && v >= lo && v <= hi;
}

int16_t ParticlesAngle(float degrees) {
    return int16_t(int32_t(std::lround(double(degrees) * 65536.0 / 360.0)) & 0xFFFF);
}

bool ParticlesField(ParticleType& t, const Line& line, Error* error) {
    const ParticlesRule* rule = nullptr;
    for (const ParticlesRule& r : kParticlesRules)
        if (line.keyword == r.keyword)
            rule = &r;
    if (!rule)
        return ParticlesFail(
            line.at, "unknown keyword \"" + line.keyword + "\" in a particles block", error);
    const int32_t n = int32_t(line.words.size());
    if (n < rule->min || n > rule->max)
        return ParticlesFail(
            line.at,
            "\"" + line.keyword + "\" takes " + std::to_string(rule->min) +
                (rule->max != rule->min ? " or " + std::to_string(rule->max) : std::string()) +
                " numbers",
            error);
    float v[6] = {};
    if (!ReadNumbers(line, 0, size_t(n), v, error))
        return false;
    const std::string& k = line.keyword;
    auto range = [&](float lo, float hi) {
        if (ParticlesWhole(v[0], lo, hi))
            return true;
        return ParticlesFail(line.at,
                             "\"" + k + "\" is a whole number from " + std::to_string(int(lo)) +
                                 " to " + std::to_string(int(hi)),
                             error);
    };
    if (k == "rate") {
        if (!range(0, 32767))
            return false;
        t.rate = int16_t(v[0]);
    } else if (k == "life") {
        t.life = v[0];
    } else if (k == "on") {
        t.onTime = v[0];
        t.randomOnTime = v[1];
    } else if (k == "off") {
        t.offTime = v[0];
        t.randomOffTime = v[1];
    } else if (k == "kind") {
        if (!range(0, kPtlKinds - 1))
            return false;
        t.kind = uint8_t(v[0]);
    } else if (k == "shape") {
        if (!range(0, kPtlShapes - 1))
            return false;
        t.shape = uint8_t(v[0]);
    } else if (k == "layer") {
        if (!range(0, kPtlDrawLayers - 1))
            return false;
        t.drawLayer = uint8_t(v[0]);
    } else if (k == "texset") {
        if (!range(0, 4))
            return false;
        t.textureSet = uint8_t(v[0]);
    } else if (k == "gravity") {
        t.gravity = v[0];
    } else if (k == "size") {
        t.minSize = v[0];
        t.maxSize = v[1];
        // The quad grows from the first size at birth to the second at death.
        for (ParticleTimeValue* e : {t.width, t.height}) {
            e[0] = {0.0f, v[0] * kParticlesQuadUnits};
            for (int32_t i = 1; i < kParticleEnvelopeSize; ++i)
                e[i] = {1.0f, v[1] * kParticlesQuadUnits};
        }
    } else if (k == "velocity" || k == "variation" || k == "spread") {
        float* out = k == "velocity"    ? t.startVelocity
                     : k == "variation" ? t.emitterVariation
                                        : t.randomStart;
        for (int32_t i = 0; i < 3; ++i)
            out[i] = v[i];
    } else if (k == "colours") {
        for (float c : v)
            if (!ParticlesWhole(c, 0, 255))
                return ParticlesFail(line.at, "a colour part is a whole number from 0 to 255",
                                     error);
        t.colours[0] = {0.0f, {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), 0}};
        for (int32_t i = 1; i < kParticleEnvelopeSize; ++i)
            t.colours[i] = {1.0f, {uint8_t(v[3]), uint8_t(v[4]), uint8_t(v[5]), 0}};
    } else if (k == "alpha") {
        for (int32_t i = 0; i < 2; ++i)
            if (!(v[i] >= 0.0f && v[i] <= kParticlesFullAlpha))
                return ParticlesFail(line.at, "an alpha is from 0 to 128", error);
        t.alpha[0] = {0.0f, v[0]};
        for (int32_t i = 1; i < kParticleEnvelopeSize; ++i)
            t.alpha[i] = {1.0f, v[1]};
    } else if (k == "cut") {
        t.cutOnRadius = v[0];
        t.cutOffRadius = v[1];
    } else if (k == "ghosts") {
        if (!range(0, 127))
            return false;
        t.ghostCount = int8_t(v[0]);
        t.ghostSeparation = v[1];
    }
    return true;
}

}  // namespace

bool BuildParticles(const Block& block, Files& files, Error* error) {
    std::vector<ParticleType> types;
    std::vector<PlacedEmitter> placed;
    for (const Line& line : block.lines) {
        if (line.keyword == "type") {
            if (line.words.size() != 1 || line.words[0].empty() || line.words[0].size() > 15)
                return ParticlesFail(line.at, "\"type\" takes a name of 1 to 15 characters", error);
            for (const ParticleType& t : types)
                if (line.words[0] == t.name)
                    return ParticlesFail(line.at, "a second type \"" + line.words[0] + "\"", error);
            if (types.size() == size_t(400 - 1))
                return ParticlesFail(line.at, "a library holds at most 399 types", error);
            ParticleType t;
            Particles_FillNullType(&t);
            // The whole texture (u from 0 to 255, v from 0 to 255), and full
            // opacity fading to none over the life.
            t.textureRect[0] = 524288.0f;
            t.textureRect[1] = 524288.0f;
            t.textureRect[2] = 524288.0f + 255.0f;
            t.textureRect[3] = 524288.0f + 255.0f;
            t.alpha[0] = {0.0f, kParticlesFullAlpha};
            for (int32_t i = 1; i < kParticleEnvelopeSize; ++i)
                t.alpha[i] = {1.0f, 0.0f};
            std::memset(t.name, 0, sizeof t.name);
            std::memcpy(t.name, line.words[0].data(), line.words[0].size());
            types.push_back(t);
        } else if (line.keyword == "placed") {
            if (line.words.size() != 4 && line.words.size() != 6)
                return ParticlesFail(
                    line.at, "\"placed\" takes a type, a point and optionally two angles", error);
            if (line.words[0].empty() || line.words[0].size() > 15)
                return ParticlesFail(line.at, "a type name has 1 to 15 characters", error);
            if (placed.size() == size_t(kPlacedEmitterCount))
                return ParticlesFail(line.at, "a library holds at most 512 placed emitters", error);
            float v[5] = {};
            if (!ReadNumbers(line, 1, line.words.size() - 1, v, error))
                return false;
            PlacedEmitter p{};
            p.position = {v[0], v[1], v[2]};
            p.placeAngleZ = ParticlesAngle(v[3]);
            p.placeAngleY = ParticlesAngle(v[4]);
            std::memcpy(p.typeName, line.words[0].data(), line.words[0].size());
            p.switchIndex = -1;
            p.bounce = 0.9f;
            p.visibilityMask = 7;
            p.scale = 1.0f;
            p.priority = 20000;
            placed.push_back(p);
        } else {
            if (types.empty())
                return ParticlesFail(line.at, "\"" + line.keyword + "\" needs a type before it",
                                     error);
            if (!ParticlesField(types.back(), line, error))
                return false;
        }
    }
    for (ParticleType& t : types) {
        if (t.rate != 0 && t.onTime < 1.0f / float(t.rate))
            t.onTime = 1.0f / float(t.rate);
        t.maxLive = int16_t(Particles_MaxLiveOf(&t));
    }
    PtlWriteLibrary library{};
    library.types = types.data();
    library.typeCount = int32_t(types.size());
    library.placed = placed.data();
    library.placedCount = int32_t(placed.size());
    library.writePlaced = true;  // a count of 0 for a library without any
    std::vector<uint8_t> bytes(64 + types.size() * 1100 + placed.size() * 81);
    const int64_t n = Particles_WriteLibraryToMemory(bytes.data(), int64_t(bytes.size()),
                                                     kParticlesVersion, library);
    if (n <= 0)
        return ParticlesFail(block.at, "the particle library could not be written", error);
    bytes.resize(size_t(n));
    return files.Put(block.name, std::move(bytes), block.at, error);
}

}  // namespace content
