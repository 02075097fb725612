// The "scatter" block kind: a level's scatter placements (version 9), copies
// of a scene instance laid out around a centre. The block's name is the
// file's path below the data folder.
//
//   distances <near> <far>         the file's two distances (default 15 25)
//   placement <instance> <count> <x y z> <radius>
//                                  a new record (up to 128) copying the
//                                  scene instance (1 to 19 characters)
// and, for the record before them:
//   pattern ring|disc|square|grid  (default disc)
//   size <mode> <min> <max>        mode 1 falling at random with distance,
//                                  2 at random, 3 linear, 4 cosine, 0 the
//                                  distance itself (default 2 0.8 1.2)
//   kind sway|instanced            (default sway)
//   sway <scale> <push height> <interactive>
//                                  a swaying record's height scale, the
//                                  height up to which characters push it and
//                                  whether they do, 0 or 1 (default 1 1 1);
//                                  an instanced record's interactive word
//                                  gives its copies bodies
//   seed <n>                       its random sequence's seed (default 1)
//   tilt <about z> <about y>       the pattern turned, degrees (default 0 0)
//   range <near> <far>             (default 15 25)
//   ground <height> <snap> <tilt> <offset>
//                                  the ground height stored for every copy,
//                                  whether copies stand on it (0 or 1) and
//                                  tilt with it, and the height added
//                                  (default 0, and 0 0 0 for a swaying
//                                  record, 1 1 0.05 for an instanced one)
#include "tools/content/Builders.h"

#include "dovidaz/Effects/ScatterPlacements.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace content {

namespace {

constexpr KeywordRule kScatterRules[] = {
    {"distances", 2, 2, true},    {"placement", 6, 6, false, true}, {"pattern", 1, 1, false, true},
    {"size", 3, 3, true, true},   {"kind", 1, 1, false, true},      {"sway", 3, 3, true, true},
    {"seed", 1, 1, true, true},   {"tilt", 2, 2, true, true},       {"range", 2, 2, true, true},
    {"ground", 4, 4, true, true},
};

struct ScatterRecord {
    char name[kScatterNameSize] = {};
    int32_t count = 0;
    float centre[3] = {};
    float radius = 0.0f;
    float swayScale = 1.0f;
    int32_t groupA = 1;
    float groupB = 1.0f;
    int32_t seed = 1;
    float minSize = 0.8f, maxSize = 1.2f;
    uint8_t pattern = kScatterDisc, sizeMode = 2, kind = kScatterKindSway;
    int16_t tiltZ = 0, tiltY = 0;
    float nearDistance = 15.0f, farDistance = 25.0f;
    bool groundSet = false;
    float groundHeight = 0.0f;
    uint8_t snap = 0, tilt = 0;
    float groundOffset = 0.0f;
};

bool ScatterFail(const Where& at, const std::string& reason, Error* error) {
    *error = {at, reason};
    return false;
}

bool ScatterWhole(float v, float least, float most) {
    return std::floor(v) == v && v >= least && v <= most;
}

int16_t ScatterAngle(float degrees) {
    return int16_t(std::lround(double(degrees) * 65536.0 / 360.0) & 0xFFFF);
}

bool ScatterLine(std::vector<ScatterRecord>& records, const Line& l, Error* error) {
    const std::string& k = l.keyword;
    float v[6] = {};
    if (k == "distances")
        return true;
    if (k == "placement") {
        if (!ReadNumbers(l, 1, 5, v, error))
            return false;
        if (records.size() == size_t(kScatterPlacements))
            return ScatterFail(l.at, "a scatter file holds at most 128 placements", error);
        if (l.words[0].empty() || l.words[0].size() >= size_t(kScatterNameSize))
            return ScatterFail(l.at, "an instance name has 1 to 19 characters", error);
        if (!ScatterWhole(v[0], 1.0f, float(kScatterCopiesMax)))
            return ScatterFail(l.at, "a placement has 1 to 12288 copies", error);
        if (v[4] < 0.0f)
            return ScatterFail(l.at, "a placement's radius is 0 or more", error);
        ScatterRecord r;
        std::memcpy(r.name, l.words[0].data(), l.words[0].size());
        r.count = int32_t(v[0]);
        std::memcpy(r.centre, v + 1, sizeof r.centre);
        r.radius = v[4];
        records.push_back(r);
        return true;
    }
    if (records.empty())
        return ScatterFail(l.at, "\"" + k + "\" needs a placement before it", error);
    ScatterRecord& r = records.back();
    if (k == "pattern") {
        const std::string& w = l.words[0];
        if (w == "ring")
            r.pattern = kScatterRing;
        else if (w == "disc")
            r.pattern = kScatterDisc;
        else if (w == "square")
            r.pattern = kScatterSquare;
        else if (w == "grid")
            r.pattern = kScatterGrid;
        else
            return ScatterFail(l.at, "a pattern is ring, disc, square or grid", error);
    } else if (k == "kind") {
        if (l.words[0] == "sway") {
            r.kind = kScatterKindSway;
        } else if (l.words[0] == "instanced") {
            r.kind = kScatterKindInstanced;
        } else {
            return ScatterFail(l.at, "a kind is sway or instanced", error);
        }
    } else {
        const size_t n = l.words.size();
        if (!ReadNumbers(l, 0, n, v, error))
            return false;
        if (k == "size") {
            if (!ScatterWhole(v[0], 0.0f, 4.0f))
                return ScatterFail(l.at, "a size mode is 0 to 4", error);
            r.sizeMode = uint8_t(v[0]);
            r.minSize = v[1];
            r.maxSize = v[2];
        } else if (k == "sway") {
            if (!ScatterWhole(v[2], 0.0f, 1.0f))
                return ScatterFail(l.at, "interactive is 0 or 1", error);
            r.swayScale = v[0];
            r.groupB = v[1];
            r.groupA = int32_t(v[2]);
        } else if (k == "seed") {
            if (!ScatterWhole(v[0], -2147483648.0f, 2147483520.0f))
                return ScatterFail(l.at, "a seed is a whole number", error);
            r.seed = int32_t(v[0]);
        } else if (k == "tilt") {
            r.tiltZ = ScatterAngle(v[0]);
            r.tiltY = ScatterAngle(v[1]);
        } else if (k == "range") {
            r.nearDistance = v[0];
            r.farDistance = v[1];
        } else if (k == "ground") {
            if (!ScatterWhole(v[1], 0.0f, 1.0f) || !ScatterWhole(v[2], 0.0f, 1.0f))
                return ScatterFail(l.at, "snap and tilt are 0 or 1", error);
            r.groundSet = true;
            r.groundHeight = v[0];
            r.snap = uint8_t(v[1]);
            r.tilt = uint8_t(v[2]);
            r.groundOffset = v[3];
        }
    }
    return true;
}

}  // namespace

bool BuildScatter(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kScatterRules, std::size(kScatterRules), error))
        return false;
    float distances[2] = {15.0f, 25.0f};
    if (const Line* l = FindLine(block, "distances"); l && !ReadNumbers(*l, 0, 2, distances, error))
        return false;
    std::vector<ScatterRecord> records;
    for (const Line& l : block.lines)
        if (!ScatterLine(records, l, error))
            return false;
    // The matrices the game reserves: every record's copies, each at least 4.
    int32_t capacity = 0;
    for (ScatterRecord& r : records) {
        capacity += r.count < 4 ? 4 : r.count;
        if (!r.groundSet && r.kind == kScatterKindInstanced) {
            r.snap = r.tilt = 1;
            r.groundOffset = 0.05f;
        }
    }
    if (capacity > kScatterCopiesMax)
        return ScatterFail(block.at, "a scatter file holds at most 12288 copies", error);
    ByteWriter b;
    b.Int(kScatterVersion);
    b.Float(distances[0]);
    b.Float(distances[1]);
    b.Int(int32_t(records.size()));
    b.Int(capacity);
    for (const ScatterRecord& r : records) {
        b.Raw(r.name, kScatterNameSize);
        b.Int(r.count);
        for (float c : r.centre)
            b.Float(c);
        b.Float(r.radius);
        b.Float(r.swayScale);
        b.Int(r.groupA);
        b.Float(r.groupB);
        b.Int(r.seed);
        b.Float(r.minSize);
        b.Float(r.maxSize);
        b.Raw(&r.pattern, 1);
        b.Raw(&r.sizeMode, 1);
        b.Raw(&r.kind, 1);
        b.Short(r.tiltZ);
        b.Short(r.tiltY);
        b.Float(r.nearDistance);
        b.Float(r.farDistance);
        b.Raw(&r.snap, 1);
        b.Raw(&r.tilt, 1);
        b.Float(r.groundOffset);
        for (int32_t i = 0; i < r.count; ++i) {
            b.Float(0.0f);
            b.Float(r.groundHeight);
            b.Float(0.0f);
        }
    }
    return files.Put(block.name, std::move(b.out), block.at, error);
}

}  // namespace content
