/*
 * Maps the keywords of a level's configuration text to handlers that store values in the level
 * being configured, Levels_Configuring. A handler pulls its own arguments from the QoFPar, and the
 * sound rows borrow the handlers that the sound interface lists under the same keyword.
 * Level_SetOptionDefaults has to run on a record before its text is parsed, or it would write over
 * the parsed values.
 */
#include "game/flow/LevelKeywords.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/levels/LevelOptionHandlers.h"
#include "game/levels/leveldata.h"

#include <cstring>

namespace {

// The low 8 bits are taken before the cap of 32.
void LevelKeywordSpinners(QoFPar* r) {
    // 260 becomes 4, 290 becomes 34 and is then capped to 32, and -1 becomes 255 and so 32 as
    // well.
    const auto value = static_cast<uint8_t>(QoFParGetInt(r));
    if (LevelData* level = Levels_Configuring)
        level->maxSpinners = value > 32 ? 32 : value;
}

void LevelKeywordLsvScale(QoFPar* r) {
    // Read before the level check, so the argument is fetched even when no level is being
    // configured. Negative values and NaN fail the test against zero and store 0.
    const float value = QoFParGetFloat(r);
    if (LevelData* level = Levels_Configuring)
        level->slideScale = value > 0.0f ? value : 0.0f;
}

// "Sound_PAK platform name...": counts only for a platform word holding
// "PC"; up to six names, each cut to its slot.
void LevelKeywordSoundPak(QoFPar* r) {
    LevelData* level = Levels_Configuring;
    // A line for another platform leaves the stored names and their count as they were.
    if (!QoFParGetWord(r) || !QoStrIStr(r->word, "PC"))
        return;
    int32_t count = 0;
    // The count is tested first, so no further word is read once the slots are full.
    while (count < kLevelSoundPacks && QoFParGetWord(r)) {
        if (level) {
            char* slot = level->soundPacks[count];
            // One byte of the slot is kept back for the terminator; a longer name is cut, not
            // refused.
            const size_t n = strnlen(r->word, sizeof level->soundPacks[0] - 1);
            std::memcpy(slot, r->word, n);
            slot[n] = 0;
        }
        ++count;
    }
    // Counting starts at zero on each line, so a later matching line replaces the earlier list,
    // and one without names leaves a count of 0.
    if (level)
        level->soundPackCount = count;
}

// The sound interface's handler of a level keyword; null when it has none.
QoFParHandler SoundKeywordHandler(const char* keyword) {
    for (const QoFParCommand* c = SoundLevelKeywords; c->keyword; ++c)
        if (std::strcmp(c->keyword, keyword) == 0)
            return c->handler;
    return nullptr;
}

using L = LevelData;

}  // namespace

const QoFParCommand* Level_GameKeywordTable() {
    // Built once, on the first call: the sound handlers are looked up then, and a null result
    // stays in its row.
    static const QoFParCommand table[kLevelGameKeywordCount + 1] = {
        {"max_tightropes", LevelOption_Int<uint8_t, &L::maxTightropes>},
        {"max_zipups", LevelOption_Int<uint8_t, &L::maxZipUps>},
        {"max_shards", LevelOption_Int<uint8_t, &L::maxShards>},
        {"max_spinners", LevelKeywordSpinners},
        {"max_climb_objects", LevelOption_Int<uint8_t, &L::maxClimbObjects>},
        {"max_securitydoors", LevelOption_Int<uint8_t, &L::maxSecurityDoors>},
        {"max_gameantinodes", LevelOption_Int<int16_t, &L::maxGameAntinodes>},
        {"max_hints", LevelOption_Int<uint8_t, &L::maxHints>},
        {"max_torpmachines", LevelOption_Int<uint8_t, &L::maxTorpMachines>},
        {"max_railcreatures", LevelOption_Int<uint8_t, &L::maxRailCreatures>},
        {"max_whippers", LevelOption_Int<uint8_t, &L::maxWhippers>},
        {"max_flocks", LevelOption_Int<uint8_t, &L::maxFlocks>},
        {"max_flock_creatures", LevelOption_Int<int16_t, &L::maxFlockCreatures>},
        {"max_flock_antinodes", LevelOption_Int<uint8_t, &L::maxFlockAntinodes>},
        {"max_dynamic_flocks", LevelOption_Int<uint8_t, &L::maxDynamicFlocks>},
        {"max_dynamic_flock_creatures", LevelOption_Int<int16_t, &L::maxDynamicFlockCreatures>},
        {"max_dynamic_flock_antinodes", LevelOption_Int<uint8_t, &L::maxDynamicFlockAntinodes>},
        {"flock_extras", LevelOption_Int<uint8_t, &L::maxDynamicFlockAntinodes>},
        {"windspeed", LevelOption_Float<&L::windSpeed>},
        {"windsize", LevelOption_Float<&L::windSize>},
        {"slide_speed", LevelOption_Float<&L::slideSpeed>},
        {"lateral_slide_speed", LevelOption_Float<&L::lateralSlideSpeed>},
        {"lsv_scale", LevelKeywordLsvScale},
        {"Sound_FallOff", SoundKeywordHandler("Sound_FallOff")},
        {"Sound_Volume_Scale", SoundKeywordHandler("Sound_Volume_Scale")},
        {"Sound_Near_Scale", SoundKeywordHandler("Sound_Near_Scale")},
        {"Sound_Far_Scale", SoundKeywordHandler("Sound_Far_Scale")},
        {"Sound_PAK", LevelKeywordSoundPak},
        {"SampleOverride", SoundKeywordHandler("SampleOverride")},
        {nullptr, nullptr},
    };
    return table;
}

void Level_SetOptionDefaults(LevelData* level) {
    if (!level)
        return;
    // The hint and flock limits and the sound packs get no default here and keep what the record
    // held.
    level->maxGameAntinodes = 256;
    level->maxTorpMachines = 2;
    level->maxWhippers = 16;
    level->maxTightropes = 10;
    level->maxZipUps = 10;
    level->maxShards = 64;
    level->maxSpinners = 4;
    level->maxClimbObjects = 10;
    level->maxSecurityDoors = 5;
    level->maxRailCreatures = 0;
    level->windSpeed = 3.0f;
    level->windSize = 512.0f;
    level->slideSpeed = 1.2f;
    level->lateralSlideSpeed = 1.0f;
    level->slideScale = 1.0f;
    level->slideFourth = 0.65f;
}
