// The "parts" block kind: a part file (".par", version 20) of part
// definitions and placed part spawners. The block's name is the file's path
// below the data folder.
//
//   def <name>                     a new definition (1 to 15 characters); the
//                                  lines after it up to the next "def" or
//                                  "spawner" set its fields
//   instance <name> [<source>]     a scene instance it draws (up to 8; "null"
//                                  for none); source 0 the file's own scenes,
//                                  1 the permanent ones
//   choice <mode>                  0 random, 1 in turn, 2 always the first
//   scale <draw> <end effect>
//   life <seconds> [<random>]
//   fade <alpha in> <alpha out> <grow in> <shrink out>
//   launch <speed>   gravity <g>   rate <per second>   bounce <restitution>
//   spread <x y z>                 half sizes of the start box
//   velocity <x y z>               the velocity spread
//   burst <seconds> [<random>]     gap <seconds> [<random>]
//   rotation <x y z> <x y z>       base and range, in degrees
//   flags <bits>   collision <bits>
//   trail <type> [<rate>]          a particle trail (up to 2)
//   attached <type>   death <type>   bouncefx <type>   bouncepart <definition>
//   sound <name> <mode>            up to 4; mode 1 burst start, 2 burst end,
//                                  3 each part, 4 every frame
//   trigger <distance>   tint <r g b>   radius <r>
//   surface <mode> <height> [<type> [<definition>]]
//   counts <n> ...                 parts per instance (up to 8)
//   spawner <definition> <x y z> [<x angle> <y angle> <z angle>
//           [<switch mode> <switch index>]]   a placed spawner (degrees)
#include "tools/content/Builders.h"

#include "dovidaz/Effects/PartDefs.h"

#include <cmath>
#include <cstring>

namespace content {

namespace {

// One "spawner" line, converted and held back until the whole block is read: the text may mix
// spawners with definitions, but the file stores the spawners after the last definition. The
// definition is kept by name, not by index.
struct PartsSpawnerLine {
    float position[3];
    char def[16];
    int16_t angles[3];  // X, Y, Z
    int16_t switchMode, switchIndex;
};

// The particle and sound names, kept as names: the game resolves them.
struct PartsDefNames {
    // These run parallel to the PartDef of the same index in BuildParts. Here "bounce" is the
    // particle that "bouncefx" names, while PartDef's own "bounce" is the restitution number.
    char trailA[16], trailB[16], attached[16], death[16], bounce[16], surface[16];
    char sounds[4][16];
    // Slots filled so far, used as the next index while reading. They are not written to the file,
    // which holds the used and unused slots alike.
    int32_t trails, soundCount, instanceCount;
};

// Limits on the words after the keyword, the name included: "sound" with 2 takes a name and one
// number.
struct PartsRule {
    const char* keyword;
    int32_t min, max;
    bool names;  // the first word is a name
};

// A keyword needs both a row here and a branch in PartsField; a row without a branch would be
// accepted and silently do nothing. Each minimum is at least 1, which PartsField relies on to read
// the first word, and no row may allow more than 8 numbers, the size of its buffer.
constexpr PartsRule kPartsRules[] = {
    {"instance", 1, 2, true},   {"choice", 1, 1, false},   {"scale", 2, 2, false},
    {"life", 1, 2, false},      {"fade", 4, 4, false},     {"launch", 1, 1, false},
    {"gravity", 1, 1, false},   {"rate", 1, 1, false},     {"bounce", 1, 1, false},
    {"spread", 3, 3, false},    {"velocity", 3, 3, false}, {"burst", 1, 2, false},
    {"gap", 1, 2, false},       {"rotation", 6, 6, false}, {"flags", 1, 1, false},
    {"collision", 1, 1, false}, {"trail", 1, 2, true},     {"attached", 1, 1, true},
    {"death", 1, 1, true},      {"bouncefx", 1, 1, true},  {"bouncepart", 1, 1, true},
    {"sound", 2, 2, true},      {"trigger", 1, 1, false},  {"tint", 3, 3, false},
    {"radius", 1, 1, false},    {"surface", 2, 4, false},  {"counts", 1, 8, false},
};

// Returns false so that a caller can report and leave in one statement. The error pointer is
// written without a test, so it must not be null.
bool PartsFail(const Where& at, const std::string& reason, Error* error) {
    error->at = at;
    error->reason = reason;
    return false;
}

// Converts degrees to units of 65536 to a turn, rounded to nearest: 90 gives 16384 and -90 gives
// -16384. Whole turns are kept, so 720 gives 131072; a caller that wants a single turn masks the
// result.
int32_t PartsAngle(float degrees) {
    return int32_t(std::lround(double(degrees) * 65536.0 / 360.0));
}

// The limit of 15 leaves room for a closing zero in the 16 bytes. On failure the output is
// untouched.
bool PartsName(const Line& line, const std::string& word, char (&out)[16], Error* error) {
    if (word.empty() || word.size() > 15)
        return PartsFail(line.at, "a name has 1 to 15 characters", error);
    // All 16 bytes go to the file later, so the tail is cleared to keep stale memory out of it.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, word.data(), word.size());
    return true;
}

bool PartsIsSurface(const Line& line) { return line.keyword == "surface"; }

// Applies one line to the definition being built. Single values are overwritten by a later line
// with the same keyword, while "instance", "trail" and "sound" lines add up to their limits. A
// failure can leave the definition half changed, for instance a surface mode stored before a bad
// name, which is harmless because BuildParts then drops everything.
bool PartsField(PartDef& d, PartsDefNames& n, const Line& line, Error* error) {
    const PartsRule* rule = nullptr;
    for (const PartsRule& r : kPartsRules)
        if (line.keyword == r.keyword)
            rule = &r;
    if (!rule)
        return PartsFail(line.at, "unknown keyword \"" + line.keyword + "\" in a parts block",
                         error);
    const int32_t count = int32_t(line.words.size());
    // This check comes before any word is read: it guarantees the first word and keeps the numbers
    // within the buffer below.
    if (count < rule->min || count > rule->max)
        return PartsFail(
            line.at,
            "\"" + line.keyword + "\" takes " + std::to_string(rule->min) +
                (rule->max != rule->min ? " to " + std::to_string(rule->max) : std::string()) +
                " words",
            error);
    // A surface line mixes numbers and names: it reads its own words.
    const size_t first = PartsIsSurface(line) ? size_t(count) : rule->names ? 1 : 0;
    // Zeroed, so optional numbers left out read as 0: "life 2" gives a base of 2 and a random part
    // of 0, and an "instance" without a source gets source 0.
    float v[8] = {};
    // The numbers start after the name, if the rule has one: "sound Hit 3" puts 3 in v[0]. For a
    // surface line the start equals the word count, so nothing is read here.
    if (count > int32_t(first) && !ReadNumbers(line, first, size_t(count) - first, v, error))
        return false;
    const std::string& k = line.keyword;
    const std::string& w = line.words[0];
    if (k == "instance") {
        if (n.instanceCount == kPartDefInstances)
            return PartsFail(line.at, "a definition draws at most 8 instances", error);
        char name[16];
        // The word "null" is stored as the text "NULL instance", so the slot is taken and later
        // instances keep their positions.
        if (!PartsName(line, w == "null" ? "NULL instance" : w, name, error))
            return false;
        if (!(v[0] == 0.0f || v[0] == 1.0f))
            return PartsFail(line.at, "an instance source is 0 or 1", error);
        std::memcpy(d.instanceNames[n.instanceCount], name, 16);
        d.sources[n.instanceCount] = uint8_t(v[0]);
        ++n.instanceCount;
    } else if (k == "choice") {
        // The test is written as a negated range so that a value that is not a number fails too.
        // It must precede the cast, since the value has to fit one byte.
        if (!(v[0] >= 0.0f && v[0] <= 255.0f && std::floor(v[0]) == v[0]))
            return PartsFail(line.at, "\"choice\" is a whole number from 0 to 255", error);
        d.choiceMode = uint8_t(v[0]);
    } else if (k == "scale") {
        d.drawScale = v[0];
        d.endEffectScale = v[1];
    } else if (k == "life") {
        d.lifeBase = v[0];
        d.lifeRandom = v[1];
    } else if (k == "fade") {
        d.alphaFadeIn = v[0];
        d.alphaFadeOut = v[1];
        d.scaleGrowIn = v[2];
        d.scaleShrinkOut = v[3];
    } else if (k == "launch") {
        d.launchSpeed = v[0];
    } else if (k == "gravity") {
        d.gravity = v[0];
    } else if (k == "rate") {
        d.emissionRate = v[0];
    } else if (k == "bounce") {
        d.bounce = v[0];
    } else if (k == "spread" || k == "velocity") {
        float* out = k == "spread" ? d.positionSpread : d.velocitySpread;
        for (int32_t i = 0; i < 3; ++i)
            out[i] = v[i];
    } else if (k == "burst") {
        d.burstBase = v[0];
        d.burstRandom = v[1];
    } else if (k == "gap") {
        d.gapBase = v[0];
        d.gapRandom = v[1];
    } else if (k == "rotation") {
        for (int32_t i = 0; i < 3; ++i) {
            // The first three numbers are the base and the next three the range, so each axis
            // pairs v[i] with v[3 + i].
            d.rotationBase[i] = PartsAngle(v[i]);
            d.rotationRange[i] = PartsAngle(v[3 + i]);
        }
    } else if (k == "flags" || k == "collision") {
        // The bound is checked before the cast because converting a floating value outside the
        // range of uint32_t is undefined.
        if (!(v[0] >= 0.0f && std::floor(v[0]) == v[0] && v[0] < 4294967296.0f))
            return PartsFail(line.at, "\"" + k + "\" is a whole number of 32 bits", error);
        (k == "flags" ? d.flags : d.collision) = uint32_t(double(v[0]));
    } else if (k == "trail") {
        if (n.trails == 2)
            return PartsFail(line.at, "a definition has at most 2 trails", error);
        // The count picks the slot for both the name and the rate, so it goes up only after both
        // are stored. "trail Smoke 30" as the first trail sets trailA and a rate of 30; without
        // the number the rate is 60.
        if (!PartsName(line, w, n.trails == 0 ? n.trailA : n.trailB, error))
            return false;
        (n.trails == 0 ? d.trailRateA : d.trailRateB) = count > 1 ? v[0] : 60.0f;
        ++n.trails;
    } else if (k == "attached" || k == "death" || k == "bouncefx") {
        char(&out)[16] = k == "attached" ? n.attached : k == "death" ? n.death : n.bounce;
        if (!PartsName(line, w, out, error))
            return false;
    } else if (k == "bouncepart") {
        // The name is not looked up, so it may refer to a definition further down the block,
        // unlike the one on a spawner line.
        if (!PartsName(line, w, d.bouncePartName, error))
            return false;
    } else if (k == "sound") {
        if (n.soundCount == 4)
            return PartsFail(line.at, "a definition has at most 4 sounds", error);
        if (!(v[0] >= 1.0f && v[0] <= 4.0f && std::floor(v[0]) == v[0]))
            return PartsFail(line.at, "a sound mode is 1, 2, 3 or 4", error);
        if (!PartsName(line, w, n.sounds[n.soundCount], error))
            return false;
        // The mode shares its index with the name in the other struct, so the two must be filled
        // together.
        d.soundModes[n.soundCount] = uint8_t(v[0]);
        ++n.soundCount;
    } else if (k == "trigger") {
        d.triggerDistance = v[0];
    } else if (k == "tint") {
        for (int32_t i = 0; i < 3; ++i)
            d.tint[i] = v[i];
    } else if (k == "radius") {
        d.radius = v[0];
    } else if (k == "surface") {
        double mode = 0;
        // The mode is parsed from the first word by hand, because the words after the height are
        // names that ReadNumbers could not take.
        if (!ParseNumber(w, &mode) || !(mode == 0 || mode == 1 || mode == 2))
            return PartsFail(line.at, "a surface mode is 0, 1 or 2", error);
        double height = 0;
        if (!ParseNumber(line.words[1], &height))
            return PartsFail(line.at, "a surface height is a number", error);
        d.surfaceMode = int32_t(mode);
        d.surfaceHeight = float(height);
        if (count > 2 && !PartsName(line, line.words[2], n.surface, error))
            return false;
        if (count > 3 && !PartsName(line, line.words[3], d.surfacePartName, error))
            return false;
    } else if (k == "counts") {
        // Counts go by position, matching the order of the instance lines: "counts 3 0 2" sets the
        // first three slots. The number of instances is not compared, so the line may come before
        // them.
        for (int32_t i = 0; i < count; ++i) {
            if (!(v[i] >= 0.0f && v[i] <= 255.0f && std::floor(v[i]) == v[i]))
                return PartsFail(line.at, "a count is a whole number from 0 to 255", error);
            d.instanceCounts[i] = uint8_t(v[i]);
        }
    }
    return true;
}

// Resets both halves of a definition. Callers pass them uninitialised, and the counters must be
// zero before PartsField uses them as array indexes.
void PartsDefaults(PartDef& d, PartsDefNames& n) {
    d = PartDef{};
    n = PartsDefNames{};
    d.drawScale = d.endEffectScale = 1.0f;
    d.bounce = 0.75f;
    d.trailRateA = d.trailRateB = 60.0f;
    d.triggerDistance = 25.0f;
    d.tint[0] = d.tint[1] = d.tint[2] = 1.0f;
    d.radius = 0.1f;
}

// Taking the array by reference to exactly 16 characters makes the compiler reject a name field of
// another size.
struct PartsBytes : ByteWriter {
    void Name(const char (&name)[16]) { Raw(name, 16); }
};

// One definition in the layout of version 20.
void PartsWriteDef(PartsBytes& b, const PartDef& d, const PartsDefNames& n) {
    // The order of these writes is the file layout, so it must not follow a reordering of the
    // structs. Fields go out one at a time, which keeps struct padding out of the file, and
    // unconditionally, so unused slots take up their place too.
    b.Name(d.name);
    b.Raw(d.sources, 8);
    for (const auto& name : d.instanceNames)
        b.Name(name);
    b.Raw(&d.choiceMode, 1);
    b.Float(d.drawScale);
    b.Float(d.endEffectScale);
    for (float f : {d.lifeBase, d.lifeRandom, d.alphaFadeIn, d.alphaFadeOut, d.scaleGrowIn,
                    d.scaleShrinkOut, d.launchSpeed, d.gravity, d.emissionRate, d.bounce})
        b.Float(f);
    for (float f : d.positionSpread)
        b.Float(f);
    for (float f : d.velocitySpread)
        b.Float(f);
    for (float f : {d.burstBase, d.burstRandom, d.gapBase, d.gapRandom})
        b.Float(f);
    for (int32_t a : d.rotationBase)
        b.Int(a);
    for (int32_t a : d.rotationRange)
        b.Int(a);
    b.Int(int32_t(d.flags));
    // From here on, names from the two structs alternate as the layout needs: the particle and
    // sound names come from n, the definition names from d.
    b.Name(n.trailA);
    b.Name(n.trailB);
    b.Name(n.attached);
    b.Float(d.trailRateA);
    b.Float(d.trailRateB);
    b.Name(n.death);
    b.Name(n.bounce);
    b.Name(d.bouncePartName);
    for (const auto& name : n.sounds)
        b.Name(name);
    b.Raw(d.soundModes, 4);
    b.Float(d.triggerDistance);
    for (float c : d.tint)
        b.Float(c);
    b.Int(d.surfaceMode);
    b.Float(d.surfaceHeight);
    b.Name(n.surface);
    b.Name(d.surfacePartName);
    b.Raw(d.instanceCounts, 8);
    b.Int(int32_t(d.collision));
    b.Float(d.radius);
}

}  // namespace

// Reads all lines into local lists, then writes version, definition count, definitions, spawner
// count and spawners. Nothing reaches the files before the final Put, so a failing line leaves no
// partial output. A block without lines still yields a file, with both counts 0.
bool BuildParts(const Block& block, Files& files, Error* error) {
    std::vector<PartDef> defs;
    std::vector<PartsDefNames> names;
    std::vector<PartsSpawnerLine> spawners;
    for (const Line& line : block.lines) {
        if (line.keyword == "def") {
            if (line.words.size() != 1)
                return PartsFail(line.at, "\"def\" takes a name", error);
            // The message spells out the limit, so it has to change along with the constant.
            if (defs.size() == size_t(kPartDefCapacity))
                return PartsFail(line.at, "a part file holds at most 128 definitions", error);
            PartDef d;
            PartsDefNames n;
            PartsDefaults(d, n);
            // The name is set after the defaults, which would otherwise wipe it.
            if (!PartsName(line, line.words[0], d.name, error))
                return false;
            // Spawners refer to definitions by name, so a name must be unique. The comparison is
            // case sensitive: "Spark" and "spark" are two definitions.
            for (const PartDef& other : defs)
                if (std::strncmp(other.name, d.name, 16) == 0)
                    return PartsFail(line.at, "a second definition \"" + line.words[0] + "\"",
                                     error);
            // Both lists grow together; the field lines and the writing loop pair them by
            // position.
            defs.push_back(d);
            names.push_back(n);
        } else if (line.keyword == "spawner") {
            const size_t count = line.words.size();
            // The counts are the definition with a point (4), plus three angles (7), plus the
            // switch pair (9). A switch therefore cannot be given without angles.
            if (count != 4 && count != 7 && count != 9)
                return PartsFail(line.at,
                                 "\"spawner\" takes a definition, a point, optionally three "
                                 "angles and a switch mode and index",
                                 error);
            PartsSpawnerLine s{};
            if (!PartsName(line, line.words[0], s.def, error))
                return false;
            // Only definitions above this line are known, so a spawner has to come after the one
            // it names.
            bool known = false;
            for (const PartDef& d : defs)
                known = known || std::strncmp(d.name, s.def, 16) == 0;
            if (!known)
                return PartsFail(line.at, "no definition \"" + line.words[0] + "\" before it",
                                 error);
            if (spawners.size() == 40)
                return PartsFail(line.at, "a part file holds at most 40 spawners", error);
            float v[8] = {};
            // At most 8 numbers follow the name, which fills the buffer exactly: 0 to 2 the point,
            // 3 to 5 the angles, 6 and 7 the switch. Those left out stay 0.
            if (!ReadNumbers(line, 1, count - 1, v, error))
                return false;
            for (int32_t i = 0; i < 3; ++i) {
                s.position[i] = v[i];
                // Masking to 16 bits drops whole turns: 270 degrees is 49152, stored as -16384,
                // the same as -90, and 360 becomes 0.
                s.angles[i] = int16_t(PartsAngle(v[3 + i]) & 0xFFFF);
            }
            s.switchMode = int16_t(v[6]);
            s.switchIndex = int16_t(v[7]);
            spawners.push_back(s);
        } else {
            // Without this test the calls to back() below would run on empty lists.
            if (defs.empty())
                return PartsFail(line.at, "\"" + line.keyword + "\" needs a definition before it",
                                 error);
            if (!PartsField(defs.back(), names.back(), line, error))
                return false;
        }
    }
    PartsBytes b;
    b.Int(kPartFileVersionMax);
    b.Int(int32_t(defs.size()));
    for (size_t i = 0; i < defs.size(); ++i)
        PartsWriteDef(b, defs[i], names[i]);
    b.Int(int32_t(spawners.size()));
    for (const PartsSpawnerLine& s : spawners) {
        for (float f : s.position)
            b.Float(f);
        b.Name(s.def);
        for (int16_t a : s.angles)
            b.Short(a);
        b.Short(s.switchMode);
        b.Short(s.switchIndex);
    }
    // The buffer is moved out, so b must not be used after this. Put's result decides the outcome
    // of the whole build.
    return files.Put(block.name, std::move(b.out), block.at, error);
}

}  // namespace content
