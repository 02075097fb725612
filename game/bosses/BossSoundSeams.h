// What the level's sound list asks of the bosses before they exist: the
// level's boss (or the global one) and, following each boss to the next,
// the sound resources of each. A boss's sound resource is reached through a
// handle on its resource entry, taken and released around the read of its
// sample id. Answers from BossSound_Answers ("none" at start; tests fill it).
#pragma once

#include <cstdint>

struct WorldInfo;

struct BossSoundResource {
    int32_t sampleId;  // -1 none
};

struct BossSoundRecord {
    const BossSoundRecord* next;  // the next boss; null ends the chain
    const BossSoundResource* resources;
    int32_t resourceCount;
};

struct BossSoundAnswers {
    const BossSoundRecord* levelBoss;   // null: the level has none
    const BossSoundRecord* globalBoss;  // null: none
    int32_t handlesTaken;               // handles on sound resources taken
    int32_t handlesReleased;            // and released
};
extern BossSoundAnswers BossSound_Answers;

const BossSoundRecord* Boss_LevelBoss(const WorldInfo* world);
const BossSoundRecord* Boss_GlobalBoss();
// Takes a handle on the boss's sound resource i (null outside its list);
// the sample id it holds; releases the handle.
const BossSoundResource* BossSound_TakeHandle(const BossSoundRecord* boss, int32_t i);
int32_t BossSound_SampleId(const BossSoundResource* handle);
void BossSound_ReleaseHandle(const BossSoundResource* handle);

void BossSoundSeamsResetForTests();
