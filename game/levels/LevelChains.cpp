/*
 * Turns lines of the level text into plank chains and later logs how far they sag.
 * PlankChains_Load parses each line, looks up its two specials and hands the numbers to
 * Chains_Create; a bad line costs only itself. A load that makes a chain also starts the frame
 * counter that PlankChains_Report advances, so the report logs once per such load.
 */
#include "game/levels/LevelChains.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/PlankChains.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kLevelChainsNumbers = 15;
constexpr int32_t kLevelChainsReportFrame = 90;

constinit int32_t g_levelChainsFrames = -1;  // frames since the load, -1 none

// Accepts a word only when strtof consumes all of it and the result is finite, so "1.5x", "inf"
// and an empty word fail and leave the output unchanged.
bool LevelChains_number(const char* word, float* out) {
    char* end = nullptr;
    const float v = std::strtof(word, &end);
    if (!word[0] || !end || *end || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// A count read as a number, as a whole number: a file's huge or tiny value
// is held to a range a whole number holds before it is cut to one.
int32_t LevelChains_whole(float v) { return int32_t(std::clamp(v, -16777216.0f, 16777216.0f)); }

// Leaves a cleared handle for a null scene, the name "-" or a special that is not found; the
// caller still attempts the chain with it.
void LevelChains_special(QoScene* scene, const char* name, QoHSpecial* out) {
    QoSpecialClear(out);
    if (!scene || !std::strcmp(name, "-") || !QoSpecialFind(scene, out, name) ||
        !QoSpecialExists(out))
        QoSpecialClear(out);
}

}  // namespace

int32_t PlankChains_Load(WorldInfo* world, const char* levelText) {
    if (!world || !levelText)
        return 0;
    // A recorded length of zero or less falls back to kLevelTextSectionLength, which also caps a
    // longer one.
    const int32_t length = world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("plankchains", levelText, length);
    if (!r)
        return 0;
    int32_t made = 0;
    char names[2][64];
    char word[64];
    while (QoFParGetLine(r)) {
        if (!QoFParCopyWord(r, names[0], sizeof names[0]))
            continue;
        bool ok = QoFParCopyWord(r, names[1], sizeof names[1]);
        float v[kLevelChainsNumbers] = {};
        for (float& f : v)
            ok = ok && QoFParCopyWord(r, word, sizeof word) && LevelChains_number(word, &f);
        // Any word left after the fifteenth number drops the line, just as a missing one does.
        if (!ok || QoFParCopyWord(r, word, sizeof word)) {
            QoWarning("plankchains: a line of %d numbers after two names is left out",
                      kLevelChainsNumbers);
            continue;
        }
        QoHSpecial plank, post;
        LevelChains_special(world->levelScene, names[0], &plank);
        LevelChains_special(world->levelScene, names[1], &post);
        const QoVec start = {v[0], v[1], v[2]};
        const QoVec end = {v[3], v[4], v[5]};
        // The planks' X runs along the chain: turned about Y toward its
        // horizontal direction.
        const float angle = std::atan2(-(end.z - start.z), end.x - start.x);
        // Half a turn is 32768. A chain running toward +Z has an angle of -90 degrees, which gives
        // -16384, and the mask wraps that to 49152.
        const auto turn =
            uint16_t(int32_t(std::lround(angle * 32768.0 / 3.14159265358979)) & 0xFFFF);
        // The arguments do not follow the file's order: the section count, v[7], goes in after the
        // push strength, v[11].
        const int32_t index = Chains_Create(uintptr_t(world), &plank, &post, &start, &end, v[6],
                                            turn, v[8], v[9], v[10], v[11], LevelChains_whole(v[7]),
                                            v[12], v[13], LevelChains_whole(v[14]), 0);
        if (index == -1) {
            QoWarning("plankchains: chain from %.2f %.2f %.2f refused", double(start.x),
                      double(start.y), double(start.z));
            continue;
        }
        ++made;
    }
    QoFParClose(r);
    g_levelChainsFrames = made > 0 ? 0 : -1;
    char line[96];
    std::snprintf(line, sizeof line, "plank chains: %d made\n", int(made));
    QoDebugPrint(line);
    return made;
}

void PlankChains_Report() {
    // The counter runs on past the report frame, so the equality lets the log through once.
    if (g_levelChainsFrames < 0 || ++g_levelChainsFrames != kLevelChainsReportFrame)
        return;
    for (int32_t i = 0; i < kPlankChains; ++i) {
        const PlankChain& c = PlankChainTable[i];
        if (!c.inUse)
            continue;
        const int32_t n = c.sectionCount;
        const float y0 = (c.left[0].y + c.right[0].y) * 0.5f;
        const float y1 = (c.left[n - 1].y + c.right[n - 1].y) * 0.5f;
        int32_t below = 0;
        float lowest = 0.0f;
        // The end planks define the line, so only inner ones are measured. With one section the
        // body does not run, so n - 1 is never a zero divisor.
        for (int32_t j = 1; j < n - 1; ++j) {
            // With ends at 10 and 14 and five sections, plank 1 is expected at 11; a plank at 10.5
            // counts as 0.5 below.
            const float line = y0 + (y1 - y0) * float(j) / float(n - 1);
            const float depth = line - c.matrices[j].m[3][1];
            below += depth > 0.0f ? 1 : 0;
            lowest = std::max(lowest, depth);
        }
        char text[160];
        std::snprintf(text, sizeof text,
                      "plank chain %d after %d frames: %d of %d inner planks below the line "
                      "between its ends, the lowest %.2f below\n",
                      int(i), int(kLevelChainsReportFrame), int(below), int(n - 2), double(lowest));
        QoDebugPrint(text);
    }
}
