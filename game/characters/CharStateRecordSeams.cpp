/*
 * Finds the hook of the character's state by row number and passes on the record it fills; a
 * missing character, a state outside the rows or a null hook gives false.
 */
#include "game/characters/CharStateRecordSeams.h"

#include "game/characters/gameobject.h"

constinit CharStateRecordQuery CharState_RecordQueries[kCharStateRecordRows] = {};

bool CharState_Record(const GameObject* c, CharStateRecord* out) {
    if (!out)
        return false;
    *out = CharStateRecord{};
    // The range check comes before contextId is used as an index.
    if (!c || c->ctx.contextId < 0 || c->ctx.contextId >= kCharStateRecordRows)
        return false;
    // The hook fills a zeroed copy: one that answers false leaves out zeroed.
    const CharStateRecordQuery query = CharState_RecordQueries[c->ctx.contextId];
    CharStateRecord r = *out;
    if (!query || !query(c, &r))
        return false;
    *out = r;
    return true;
}

void CharStateRecordSeamsResetForTests() {
    for (CharStateRecordQuery& q : CharState_RecordQueries)
        q = nullptr;
}
