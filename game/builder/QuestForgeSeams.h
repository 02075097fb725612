// The player-made adventure as the player set-up reads it before the
// builder exists: the adventure object (null while none is active) with its
// rows of party types, the adventure play switch, and the builder's player
// pair for builder-built levels. Tests fill them.
#pragma once

#include <cstdint>

// One row of an adventure: the two players' types, their two second choices
// and two extra types (-1 none).
struct QuestForgeRow {
    int16_t players[2];
    int16_t secondChoices[2];
    int16_t extras[2];
};
struct QuestForgeRecord {
    uint8_t partyFlag;  // the whole party (six types) starts from the row
    const QuestForgeRow* rows;
    int32_t rowCount;
    int32_t currentRow;
};
// The active adventure; null none.
extern QuestForgeRecord* QUESTFORGE;
// The adventure's current row; null without an adventure or a row.
const QuestForgeRow* QuestForge_CurrentRow();
// Non-zero while an adventure is played.
extern uint8_t QuestForge_Play;
// The builder's player pair (-1 none).
extern int16_t Builder_PlayerPair[2];

void QuestForgeSeamsResetForTests();
