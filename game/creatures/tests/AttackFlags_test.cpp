// An attacker's default hit flags: they stand in for an empty set of hit
// flags, so each bit must be the one the hit rules read.
#include "game/creatures/AttackFlags.h"

#include "game/characters/CharReset.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneHoldSeams.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/GameFlags.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

namespace {

// Each row compares the whole flag word, so a surplus bit fails as surely as a missing one. The
// result is a sum of parts: 0x2 for the AI set, 0x4 | 0x800 for player control, and one side bit,
// 0x8, 0x10 or 0x20.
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
    // No attacker means no bits at all, not the 0x8 that an object with zeroed flags gets.
    EXPECT_EQ(Attack_DefaultHitFlags(nullptr), 0u);
}

// Hits and zaps skip a protected character.
TEST(AttackFlags, ProtectedCharactersFollowTheAreaTheirFlagAndTheirType) {
    // Each protected row turns on a single cause, so every cause is shown to be enough by itself.
    // The last row shows that player control cancels the type's protection.
    struct Row {
        const char* what;
        bool builderArea;
        uint32_t charFlags;
        bool cannotKill;
        bool protectedChar;
    } rows[] = {
        {"plain", false, 0, false, false},
        {"in a builder area", true, 0, false, true},
        {"protected by its flag", false, kCharFlagProtected, false, true},
        {"a cannot_kill type no player controls", false, 0, true, true},
        {"a cannot_kill type a player controls", false, kCharFlagPlayerControlled, true, false},
    };
    AreaData area{};
    for (const Row& r : rows) {
        CharTypeData data{};
        // Bit 23 of the first flag word is the type's cannot_kill.
        data.flagWords[0] = r.cannotKill ? 1u << 23 : 0u;
        CharTypeInfo type{};
        type.gameData = &data;
        GameObject c{};
        c.type = &type;
        c.charFlags = r.charFlags;
        area.flags = r.builderArea ? kAreaFlagBuilder : 0u;
        // The current area is reached through these globals, so the list, count and index are set
        // together before the call.
        Areas_List = &area;
        Areas_Count = 1;
        currentAreaIndex = 0;
        EXPECT_EQ(Character_IsProtected(&c), r.protectedChar) << r.what;
    }
    // The list points at a local of this test; left set, it would dangle for whichever test runs
    // next.
    Areas_List = nullptr;
    Areas_Count = 0;
    currentAreaIndex = -1;
    EXPECT_FALSE(Character_IsProtected(nullptr));
}

}  // namespace
