/*
 * Keeps one shared play-start record whose static initial values match a long reset, so first use
 * needs no call.
 */
#include "davade/qofile/qotextplaystart.h"

#include <cstring>

constinit TextPlayStart Text_PlayStart = {0, {-1, -1, -1}, {}};

void Text_ResetPlayStart(int32_t shortForm) {
    TextPlayStart& s = Text_PlayStart;
    s.value = 0;
    for (int32_t& mark : s.marks)
        mark = -1;
    if (!shortForm)
        std::memset(s.records, 0, sizeof s.records);
}

void TextPlayStartResetForTests() { Text_ResetPlayStart(0); }
