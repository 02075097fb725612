// Brawler classes: how a fighting character blocks and how much it takes.
// The class sits in bits 5 to 7 of the character's touchFlags (behaviour
// word F) with bit 10 marking that a class was given.
#pragma once

#include <cstdint>

struct GameObject;

// touchFlags bits of the brawler class.
enum : uint32_t {
    kCharBrawlerClassShift = 5,
    kCharBrawlerClassMask = 0x7u << kCharBrawlerClassShift,
    kCharBrawlerClassSet = 1u << 10,
    kCharBrawlerSuperAbility = 1u << 11,  // a super brawler that has the ability below
};
// The capability bit that gives a super brawler kCharBrawlerSuperAbility.
constexpr uint64_t kCharBrawlerSuperCapability = 0x1000;
// The hit points of every class above 0.
constexpr uint8_t kCharBrawlerHitPoints = 4;

// Gives the character class 0 (none) to 4 (sniper): the class bits, the
// block mask of the class (0, 0, 0x100, 0x7bd, 0x2e0), 4 hit points (also
// the maximum) for classes 1 to 4, its type's hit points for class 0 when
// it has no player slot; class 3 also marks kCharBrawlerSuperAbility when
// its capability mask holds kCharBrawlerSuperCapability. Nothing for null
// or another class.
void Char_SetBrawlerClass(GameObject* character, int32_t brawlerClass);
