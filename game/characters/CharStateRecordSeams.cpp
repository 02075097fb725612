#include "game/characters/CharStateRecordSeams.h"

#include "game/characters/gameobject.h"

constinit CharStateRecordQuery CharState_RecordQueries[kCharStateRecordRows] = {};

bool CharState_Record(const GameObject* c, CharStateRecord* out) {
    if (!out)
        return false;
    *out = CharStateRecord{};
    if (!c || c->state < 0 || c->state >= kCharStateRecordRows)
        return false;
    const CharStateRecordQuery query = CharState_RecordQueries[c->state];
    if (!query || !query(c, out)) {
        *out = CharStateRecord{};
        return false;
    }
    return true;
}

void CharStateRecordSeamsResetForTests() {
    for (CharStateRecordQuery& q : CharState_RecordQueries)
        q = nullptr;
}
