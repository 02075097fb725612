// The "bloom" block kind: a level's bloom zones (".bur", version 5). The
// block's name is the file's path below the data folder.
//
//   base <threshold> <factor> <third>   the base values (default 0 0 0)
//   rates <change> <overshoot rate> <margin> <step> <upper> <lower>
//                                  (default 1 4 0.2 0.5 1.9 0)
//   zone <x y z> <threshold> <factor> <third> <inner radius> <falloff>
//                                  a zone (up to 32)
//   angles <start> <min intensity> <end> <max intensity> <glow>
//                                  (default 0 0 180 1 4)
//   source <available> <dx dy dz> <inner radius> <inner intensity>
//          <outer radius> <outer intensity> <power>
//                                  (default 0, 0.57735 each way, 0 1 180 0 1)
#include "tools/content/Builders.h"

#include "dovidaz/Effects/BloomZones.h"

#include <vector>

namespace content {

namespace {

constexpr KeywordRule kBloomRules[] = {
    {"base", 3, 3, true},   {"rates", 6, 6, true},  {"zone", 8, 8, true, true},
    {"angles", 5, 5, true}, {"source", 9, 9, true},
};

}  // namespace

bool BuildBloom(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kBloomRules, std::size(kBloomRules), error))
        return false;
    float base[3] = {0, 0, 0};
    float rates[6] = {1.0f, 4.0f, 0.2f, 0.5f, 1.9f, 0.0f};
    float angles[5] = {0.0f, 0.0f, 180.0f, 1.0f, 4.0f};
    float source[9] = {0.0f, 0.57735f, 0.57735f, 0.57735f, 0.0f, 1.0f, 180.0f, 0.0f, 1.0f};
    std::vector<std::vector<float>> zones;
    for (const Line& l : block.lines) {
        if (l.keyword == "base" && !ReadNumbers(l, 0, 3, base, error))
            return false;
        if (l.keyword == "rates" && !ReadNumbers(l, 0, 6, rates, error))
            return false;
        if (l.keyword == "angles" && !ReadNumbers(l, 0, 5, angles, error))
            return false;
        if (l.keyword == "source" && !ReadNumbers(l, 0, 9, source, error))
            return false;
        if (l.keyword == "zone") {
            std::vector<float> z(8);
            if (!ReadNumbers(l, 0, 8, z.data(), error))
                return false;
            if (zones.size() == size_t(kBloomZonesMax)) {
                *error = {l.at, "a bloom file holds at most 32 zones"};
                return false;
            }
            if (z[6] < 0.0f || z[7] < 0.0f) {
                *error = {l.at, "a zone's radius and falloff are 0 or more"};
                return false;
            }
            zones.push_back(std::move(z));
        }
    }
    if (source[0] != 0.0f && source[0] != 1.0f) {
        *error = {FindLine(block, "source")->at, "a source is available (1) or not (0)"};
        return false;
    }
    ByteWriter b;
    b.Int(kBloomZonesVersion);
    b.Int(int32_t(zones.size()));
    for (float v : base)
        b.Float(v);
    for (float v : rates)
        b.Float(v);
    for (const std::vector<float>& z : zones)
        for (float v : z)
            b.Float(v);
    for (float v : angles)
        b.Float(v);
    b.Int(int32_t(source[0]));
    for (int i = 1; i < 9; ++i)
        b.Float(source[i]);
    return files.Put(block.name, std::move(b.out), block.at, error);
}

}  // namespace content
