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
class EdStream;
constexpr int32_t kQuestForgeItemBlockSize = 256;
struct QuestForgeRecord {
    uint8_t partyFlag;  // the whole party (six types) starts from the row
    const QuestForgeRow* rows;
    int32_t rowCount;
    int32_t currentRow;
    // The save data: the item block (kQuestForgeItemBlockSize bytes; null
    // none) and the two bytes written after it.
    uint8_t* items = nullptr;
    uint8_t saveBytes[2] = {};

    // The adventure's save data through the stream (game/builder/QuestForgeSave.cpp;
    // the active record is QUESTFORGE): a 32-bit presence word (written 1
    // when the item block exists), the item block when present (skipped by a
    // reader without one), then the two bytes. 1 when done, 0 when the
    // stream refused (a truncated stream; a reader keeps what it had).
    int32_t Serialise(EdStream* stream);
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
