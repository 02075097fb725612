// A list of extras for the ability tests: the keys given, each switched on
// and off by name. Installed as the current cheat list while it lives.
#pragma once

#include "game/characters/Cheats.h"

#include <cstring>
#include <initializer_list>

class ZapExtras {
public:
    static constexpr int32_t kMax = 4;
    explicit ZapExtras(std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (count < kMax)
                records[count++] = {key, nullptr, 0, 0};
        for (int32_t i = 0; i <= count; ++i)
            entries[i] = {i < count ? &records[i] : nullptr, 0, "", -1, nullptr, nullptr, 0, -1};
        Cheats_SetList(entries);
    }
    ~ZapExtras() { Cheats_SetList(nullptr); }
    ZapExtras(const ZapExtras&) = delete;
    ZapExtras& operator=(const ZapExtras&) = delete;

    void Set(const char* key, bool on) {
        for (int32_t i = 0; i < count; ++i)
            if (std::strcmp(records[i].key, key) == 0)
                entries[i].active = on ? 1 : 0;
    }

private:
    CheatRecord records[kMax] = {};
    CheatEntry entries[kMax + 1] = {};
    int32_t count = 0;
};
