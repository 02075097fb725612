// Game sounds take no heap memory: a thousand plays by id and a thousand
// footsteps through the sound table, with a counting operator new for this
// program.
#include "tools/testsupport/qo_counting_new.h"

#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/interactions/GameSfx.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GameSfxHeap, AThousandPlaysAndFootstepsAllocateNothing) {
    GameSfxResetForTests();
    GameSfx_SetEngineId(15, 4);
    GameSfx_SetEngineId(3, 5);
    CharTypeData data{};
    for (int16_t& id : data.sounds)
        id = -1;
    CharTypeInfo type{};
    type.gameData = &data;
    auto ch = std::make_unique<GameObject>();
    ch->type = &type;
    ch->ctx.contextId = -1;
    ch->voiceSfx = -1;
    const QoVec at = {1.0f, 2.0f, 3.0f};
    const uint64_t before = QoCountingNewCount();
    for (int32_t i = 0; i < 1000; ++i) {
        Sfx_Play(3, &at, 0);
        Char_PlayFootstepSfx(ch.get());
    }
    EXPECT_EQ(QoCountingNewCount() - before, 0u);
    EXPECT_EQ(GameSfx_Log.plays, 2000);
    GameSfxResetForTests();
}

}  // namespace
