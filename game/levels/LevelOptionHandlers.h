// Keyword handlers of the level option tables that store one value into a
// field of the level record being configured (Levels_Configuring): integers
// truncated to the field's width, floats as read, either clamped to a range
// when one is given. A missing value reads 0 (the reader's empty result);
// without a configured record nothing is written.
#pragma once

#include "davade/qofile/qofpar.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/leveldata.h"

#include <algorithm>

template <typename Field, Field LevelData::*member>
void LevelOption_Int(QoFPar* reader) {
    const int32_t value = QoFParGetInt(reader);
    if (LevelData* level = Levels_Configuring)
        level->*member = static_cast<Field>(value);
}

template <typename Field, Field LevelData::*member, int32_t low, int32_t high>
void LevelOption_IntClamped(QoFPar* reader) {
    const int32_t value = std::clamp(QoFParGetInt(reader), low, high);
    if (LevelData* level = Levels_Configuring)
        level->*member = static_cast<Field>(value);
}

template <float LevelData::*member>
void LevelOption_Float(QoFPar* reader) {
    const float value = QoFParGetFloat(reader);
    if (LevelData* level = Levels_Configuring)
        level->*member = value;
}

// A value that is not a number (the reader's result for an overlong digit
// word) reads as the low end. Range gives the limits as its static members
// `low` and `high`.
template <float LevelData::*member, typename Range>
void LevelOption_FloatClamped(QoFPar* reader) {
    float value = QoFParGetFloat(reader);
    if (!(value >= Range::low))
        value = Range::low;
    else if (value > Range::high)
        value = Range::high;
    if (LevelData* level = Levels_Configuring)
        level->*member = value;
}
