/*
 * Turns a brawler class into flag bits, a block mask and hit points on the character.
 */
#include "game/characters/CharBrawler.h"

#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/WareTote.h"

namespace {
// Indexed by class, so the range check in Char_SetBrawlerClass must match its length.
constexpr uint16_t kCharBrawlerBlocks[5] = {0, 0, 0x100, 0x7bd, 0x2e0};
}  // namespace

void Char_SetBrawlerClass(GameObject* c, int32_t brawlerClass) {
    if (!c || brawlerClass < 0 || brawlerClass > 4)
        return;
    // The old class is masked out first; class 3 then adds 0x60 and the set mark 0x400.
    c->touchFlags = (c->touchFlags & ~kCharBrawlerClassMask) |
                    (uint32_t(brawlerClass) << kCharBrawlerClassShift) | kCharBrawlerClassSet;
    c->blockKinds = kCharBrawlerBlocks[brawlerClass];
    if (brawlerClass > 0) {
        c->health = c->maxHealth = kCharBrawlerHitPoints;
    } else if (c->playerIndex < 0) {
        if (const CharTypeData* data = CharType_Data(c->type))
            c->health = c->maxHealth = data->hitPoints;
    }
    if (brawlerClass == 3 && (Char_GetCapabilityMask(c) & kCharBrawlerSuperCapability))
        c->touchFlags |= kCharBrawlerSuperAbility;
}
