/*
 * Holds the adventure globals, finds the active adventure's current row and puts the globals back
 * to their start values.
 */
#include "game/builder/QuestForgeSeams.h"

QuestForgeRecord* QUESTFORGE = nullptr;
uint8_t QuestForge_Play = 0;
int16_t Builder_PlayerPair[2] = {-1, -1};

const QuestForgeRow* QuestForge_CurrentRow() {
    const QuestForgeRecord* q = QUESTFORGE;
    // With rowCount 3, rows 0 to 2 pass; -1 and 3 give null.
    if (!q || !q->rows || q->currentRow < 0 || q->currentRow >= q->rowCount)
        return nullptr;
    return &q->rows[q->currentRow];
}

void QuestForgeSeamsResetForTests() {
    QUESTFORGE = nullptr;
    QuestForge_Play = 0;
    Builder_PlayerPair[0] = Builder_PlayerPair[1] = -1;
}
