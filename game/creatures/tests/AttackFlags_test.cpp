// An attacker's default hit flags: they stand in for an empty set of hit
// flags, so each bit must be the one the hit rules read.
#include "game/creatures/AttackFlags.h"

#include "game/characters/CharReset.h"
#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

namespace {

TEST(AttackFlags, TheDefaultHitFlagsNameTheAttackersKinds) {
    struct Row {
        const char* what;
        uint32_t charFlags;
        uint32_t modeFlags;
        uint32_t flags;
    } rows[] = {
        {"a goody", 0, 0, 0x8},
        {"an AI baddy", 0, kModeFlagAISetMember | kModeFlagBaddie, 0x2 | 0x10},
        {"an AI neutral", 0, kModeFlagAISetMember | kModeFlagNeutral, 0x2 | 0x20},
        {"a baddy that is neutral too counts as a baddy", 0, kModeFlagBaddie | kModeFlagNeutral,
         0x10},
        {"a player", kCharFlagPlayerControlled, 0, 0x4 | 0x800 | 0x8},
        {"a player on the baddies' side", kCharFlagPlayerControlled, kModeFlagBaddie,
         0x4 | 0x800 | 0x10},
    };
    for (const Row& r : rows) {
        GameObject c{};
        c.charFlags = r.charFlags;
        c.modeFlags = r.modeFlags;
        EXPECT_EQ(Attack_DefaultHitFlags(&c), r.flags) << r.what;
    }
    EXPECT_EQ(Attack_DefaultHitFlags(nullptr), 0u);
}

}  // namespace
