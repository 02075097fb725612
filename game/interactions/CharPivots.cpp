/*
 * Parses a text list into a table inside the caller's load area, then uses it to correct the
 * velocity of a turning character. CharPivot_Init must run before CharPivot_Find can match
 * anything; until then the table is null and just the pivots of the character definitions apply.
 * Char_TurnAboutPivot is the per-frame entry: it picks a point, from the definition first and from
 * the list second, and hands it to Char_PivotCompensate. The table is shared state that later
 * calls read without locking.
 */
#include "game/interactions/CharPivots.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qoangle.h"
#include "game/characters/CharDefLookups.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/levels/CharLists.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Points into the memory handed to CharPivot_InitReader, so that area has to stay valid for as
// long as the table is set.
constinit const CharPivotEntry* CharPivot_Table = nullptr;
constinit int32_t CharPivot_Count = 0;

namespace {

// Marks an empty slot in a definition's pivotLocators; list entries use a negative locator for the
// same purpose.
constexpr uint8_t kPivotNoLocator = 255;

bool PivotWordIs(const char* word, const char* key) { return strcasecmp(word, key) == 0; }

float PivotNumber(const char* word) {
    char* stop = nullptr;
    // strtof also accepts "nan" and "inf", hence the finite test: a NaN bound would fail each
    // frame comparison in CharPivot_Find. Trailing text is tolerated, so "12abc" reads as 12.
    const float v = std::strtof(word, &stop);
    return stop != word && std::isfinite(v) ? v : 0.0f;
}

// Reads one line's pairs into e.
void PivotReadLine(QoFPar* r, CharPivotEntry* e) {
    char key[64];
    char value[64];
    // An unknown key still uses up its value, which keeps the following pairs in step. A key
    // without a value ends the line.
    while (QoFParCopyWord(r, key, sizeof key)) {
        if (!QoFParCopyWord(r, value, sizeof value))
            break;
        if (PivotWordIs(key, "character")) {
            e->character = int16_t(CharList_FindByName(value));
        } else if (PivotWordIs(key, "action")) {
            e->action = AnimAction_FindByName(value);
        } else if (PivotWordIs(key, "locator")) {
            // The whole word has to be a number in range: "12x" and "50" are both ignored and the
            // locator stays at the caller's -1.
            char* stop = nullptr;
            const long n = std::strtol(value, &stop, 10);
            if (stop != value && !*stop && n >= 0 && n < kCharPivotLocators)
                e->locator = int16_t(n);
        } else if (PivotWordIs(key, "start_frame")) {
            e->startFrame = PivotNumber(value);
        } else if (PivotWordIs(key, "end_frame")) {
            e->endFrame = PivotNumber(value);
        }
    }
}

QoVec PivotTurn(const QoVec& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

}  // namespace

uint32_t CharPivot_InitReader(QoFPar* r, uintptr_t* cursor, uintptr_t* end) {
    CharPivot_Table = nullptr;
    CharPivot_Count = 0;
    if (!r || !cursor || !end)
        return 0;
    // Rounds up to a multiple of 4: 0x1001 becomes 0x1004, while 0x1000 stays.
    const uintptr_t base = (*cursor + 3) & ~uintptr_t(3);
    auto* table = reinterpret_cast<CharPivotEntry*>(base);
    int32_t count = 0;
    bool warned = false;
    while (QoFParGetLine(r)) {
        // An entry that gives no end_frame keeps 0 there, so with the default start it matches
        // frame 0 alone.
        CharPivotEntry e = {-1, -1, 0.0f, 0.0f, -1, 0};
        PivotReadLine(r, &e);
        if (e.character < 0 || e.action < 0)
            continue;
        // This entry and the end entry must fit.
        if (base > *end || (*end - base) / sizeof(CharPivotEntry) < uintptr_t(count) + 2) {
            if (!warned)
                QoWarning("pivots: the load area is full; later entries are left out");
            warned = true;
            continue;
        }
        // Room is asked for count + 2 entries so that the end entry fits too: 48 free bytes hold
        // three entries, so two are stored and a third is refused.
        table[count++] = e;
    }
    if (count == 0)
        return 0;
    // CharPivot_Find stops at this entry and does not look at CharPivot_Count.
    table[count] = {-1, -1, 0.0f, 0.0f, -1, 0};
    const uintptr_t next = base + uintptr_t(count + 1) * sizeof(CharPivotEntry);
    // Measured from the old cursor, before it moves, so alignment bytes count: from 0x1001, two
    // entries end at 0x1034 and use 51 bytes.
    const auto used = uint32_t(next - *cursor);
    *cursor = next;
    CharPivot_Table = table;
    CharPivot_Count = count;
    return used;
}

uint32_t CharPivot_Init(const char* fileName, uintptr_t* cursor, uintptr_t* end) {
    QoFPar* r = fileName ? QoFParOpen(fileName) : nullptr;
    const uint32_t used = CharPivot_InitReader(r, cursor, end);
    if (r)
        QoFParClose(r);
    char line[48];
    std::snprintf(line, sizeof line, "pivots: %d\n", int(CharPivot_Count));
    QoDebugPrint(line);
    return used;
}

const CharPivotEntry* CharPivot_Find(const GameObject* ch) {
    if (!ch || !CharPivot_Table)
        return nullptr;
    for (const CharPivotEntry* e = CharPivot_Table; e->character != -1; ++e) {
        if (e->character == ch->typeIndex && e->action == ch->anim.currentAnim &&
            ch->anim.frame >= e->startFrame && ch->anim.frame <= e->endFrame)
            return e;
    }
    return nullptr;
}

void Char_PivotCompensate(GameObject* ch, QoVec* velocity, const QoVec* pivot) {
    if (!ch || !velocity || !pivot)
        return;
    const float dt = leap::FrameTime();
    if (dt <= 0.0f)
        return;
    // The facing turns gradually toward the wanted one, and by the movement
    // step it has turned for this frame: the turn to undo about the pivot is
    // that frame's turn, not all that is left of it.
    const auto turn = int16_t(uint16_t(ch->heading - ch->prevHeading));
    // The 16-bit wrap gives the short way round: from 0xFF00 to 0x0100 the turn is +0x200.
    const float a = float(turn) * kQoAngToRad;
    const QoVec offset = {pivot->x - ch->pos.x, pivot->y - ch->pos.y, pivot->z - ch->pos.z};
    const QoVec turned = PivotTurn(offset, -a);
    const QoVec at = {ch->prevPos.x + turned.x, ch->prevPos.y + turned.y, ch->prevPos.z + turned.z};
    // If the pivot has drifted 0.1 in x with dt 0.05, 2 is taken off velocity x. The vertical
    // velocity is left alone.
    velocity->x -= (pivot->x - at.x) / dt;
    velocity->z -= (pivot->z - at.z) / dt;
}

void Char_TurnAboutPivot(GameObject* ch, QoVec* velocity) {
    // Matching the target is not enough to stop here: the step that reaches it still turned the
    // character and needs its correction.
    if (!ch || !velocity || (ch->heading == ch->targetHeading && ch->heading == ch->prevHeading))
        return;
    const CharTypeData* d = leap::Data(ch);
    // The definition's pivot locator, blended toward its second by speed.
    if (d && d->pivotLocators[0] != kPivotNoLocator) {
        const int32_t first = d->pivotLocators[0];
        if (ch->locatorsPosed && leap::HasLocator(ch, first)) {
            QoVec p = leap::LocatorPoint(ch, first);
            const int32_t second = d->pivotLocators[1];
            // The speed test also keeps the division below from having a zero divisor. With walk
            // 2, run 6 and speed 3, t is 0.25.
            if (second != kPivotNoLocator && leap::HasLocator(ch, second) &&
                d->runSpeed > d->walkSpeed) {
                const float t = std::clamp(
                    (ch->speedXZ - d->walkSpeed) / (d->runSpeed - d->walkSpeed), 0.0f, 1.0f);
                const QoVec q = leap::LocatorPoint(ch, second);
                p = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t};
            }
            Char_PivotCompensate(ch, velocity, &p);
            return;
        }
    }
    const CharPivotEntry* e = CharPivot_Find(ch);
    if (!e)
        return;
    if (e->locator < 0) {
        if (!(ch->modeFlags & kModeFlagHeadingLocked))
            ch->heading = ch->heading2 = ch->targetHeading;
        return;
    }
    if (!ch->locatorsPosed || !leap::HasLocator(ch, e->locator))
        return;
    const QoVec p = leap::LocatorPoint(ch, e->locator);
    Char_PivotCompensate(ch, velocity, &p);
}

void CharPivotsResetForTests() {
    CharPivot_Table = nullptr;
    CharPivot_Count = 0;
}
