/*
 * Answers the configured transition kinds from GameRules and plays the reveal sound unless the
 * current area is flagged quiet.
 */
#include "game/builder/FadeNames.h"

#include "game/flow/gameflow.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameConfig.h"
#include "game/levels/leveldata.h"

namespace {
constexpr int32_t kFadeRevealSound = 66;
constexpr uint32_t kFadeQuietAreaFlags = 0xE0;
}  // namespace

int32_t Fade_GetInGameKind() { return GameRules.fadeTypeInGame; }
int32_t Fade_GetAreaChangeKind() { return GameRules.fadeTypeAreaChange; }

void Fade_PlayRevealSound() {
    const WorldInfo* world = WorldInfo_Current;
    if (!world || !world->level)
        return;
    // Without a current area the level's own area decides; when that is missing too, the sound
    // still plays.
    const AreaData* area = world->area ? world->area : world->level->area;
    if (area && (area->flags & kFadeQuietAreaFlags))
        return;
    Sfx_Play(kFadeRevealSound, nullptr, 0);
}
