/*
 * Answers the sound list from one shared record and counts handles taken and released, so a caller
 * that pairs them leaves both counts equal.
 */
#include "game/bosses/BossSoundSeams.h"

constinit BossSoundAnswers BossSound_Answers = {};

const BossSoundRecord* Boss_LevelBoss(const WorldInfo*) { return BossSound_Answers.levelBoss; }

const BossSoundRecord* Boss_GlobalBoss() { return BossSound_Answers.globalBoss; }

const BossSoundResource* BossSound_TakeHandle(const BossSoundRecord* boss, int32_t i) {
    // The checks precede the count: index 2 of 2 resources gives null and leaves handlesTaken
    // alone.
    if (!boss || !boss->resources || i < 0 || i >= boss->resourceCount)
        return nullptr;
    ++BossSound_Answers.handlesTaken;
    return &boss->resources[i];
}

int32_t BossSound_SampleId(const BossSoundResource* handle) {
    return handle ? handle->sampleId : -1;
}

void BossSound_ReleaseHandle(const BossSoundResource* handle) {
    if (handle)
        ++BossSound_Answers.handlesReleased;
}

void BossSoundSeamsResetForTests() { BossSound_Answers = {}; }
