/*
 * Keeps a pointer to the special move table with its count, and looks rows up by index. The table
 * is referenced, not copied, so a row from SpecialMove_Get is valid only as long as the table
 * itself. The queries by move id do not consult it and give fixed results.
 */
#include "game/characters/SpecialMoves.h"

constinit SpecialMoveDef* SpecialMoves_Table = nullptr;
constinit int32_t SpecialMoves_Count = 0;

uintptr_t SpecialMoves_ConfigureReader(QoFPar*, uintptr_t* cursor, uintptr_t*,
                                       const SpecialMoveName*) {
    // Hands back the position the cursor already holds, without advancing it.
    return cursor ? *cursor : 0;
}

uintptr_t SpecialMoves_Configure(const char*, uintptr_t* cursor, uintptr_t*,
                                 const SpecialMoveName*) {
    return cursor ? *cursor : 0;
}

void SpecialMovesResetForTests() {
    SpecialMoves_Table = nullptr;
    SpecialMoves_Count = 0;
}

const SpecialMoveDef* SpecialMove_Get(int32_t index) {
    // With 3 rows, indices 0 to 2 pass. A null table refuses every index, whatever the count says.
    if (!SpecialMoves_Table || index < 0 || index >= SpecialMoves_Count)
        return nullptr;
    return &SpecialMoves_Table[index];
}

int32_t SpecialMove_AttackerAction(int32_t) { return -1; }
int32_t SpecialMove_VictimAction(int32_t) { return -1; }
float SpecialMove_DistanceApart(int32_t) { return 0.0f; }
float SpecialMove_VictimOffsetY(int32_t) { return 0.0f; }
void SpecialMove_AttackerSpeeds(int32_t, float*, float*) {}
void SpecialMove_VictimSpeeds(int32_t, float*, float*) {}
uint32_t SpecialMove_Flags(int32_t, uint32_t) { return 0; }
void SpecialMove_VictimPlace(int32_t, const GameObject*, QoVec* out) {
    if (out)
        *out = QoVec{0.0f, 0.0f, 0.0f};
}
