/*
 * Counts transition calls and keeps the last call's arguments; no transition takes place.
 */
#include "game/characters/LevelTransitionSeams.h"

#include "davade/qocore/qoseams.h"

constinit LevelTransitionRecord Level_TransitionRecord = {};

void Level_TransitionTo(WorldInfo* world, int32_t a, int32_t b, int32_t c, int32_t d,
                        int32_t flag) {
    QoSeamCall("Level_TransitionTo");
    LevelTransitionRecord& r = Level_TransitionRecord;
    ++r.calls;
    // Only the pointer is kept, so the world must still exist when it is followed.
    r.world = world;
    r.args[0] = a;
    r.args[1] = b;
    r.args[2] = c;
    r.args[3] = d;
    r.flag = flag;
}

void LevelTransitionSeamsResetForTests() { Level_TransitionRecord = LevelTransitionRecord{}; }
