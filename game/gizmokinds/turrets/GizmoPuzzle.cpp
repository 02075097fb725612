/*
 * Runs a panel puzzle that a player character works with a cursor: a light board shows a sequence
 * of cells to be repeated, a sliding board has tiles to put in order. GizmoPuzzle_CharacterUse
 * puts the character into the puzzle's context and from then on calls either GizmoPuzzle_Press or
 * GizmoPuzzle_Step in a frame. The step goes to the slide, show or input routine; these share one
 * timer and one step field, whose meaning depends on the phase bits in puzzleFlags. Solving sets
 * the solved bit and deactivates the gizmo, which makes the character leave. The manager draws the
 * boards, moves their world points and keeps their progress.
 */
#include "game/gizmokinds/turrets/GizmoPuzzle.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AIFlock.h"
#include "game/ai/GameHints.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/WareTote.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// How long one light of the show lasts; its sound comes at the half, when 0.45 is left. It is also
// the lead-in before the first light after Init.
constexpr float kPuzzleLightTime = 0.9f;
constexpr float kPuzzlePauseTime = 0.5f;
constexpr float kPuzzleShortTime = 0.2f;
constexpr float kPuzzleLongTime = 1.0f;
// Compared for exact equality with the probe's result, so it has to be the very value the probe
// gives when it finds no ground.
constexpr float kPuzzleNoGround = 2000000.0f;
constexpr float kPuzzleGroundLift = 0.005f;
constexpr float kPuzzleNearHeight = 0.6f;
constexpr float kPuzzleNearReach = 2.5f;
constexpr float kPuzzleGain = 5.0f;
constexpr float kPuzzleNone = 1.0e9f;
constexpr uint32_t kPuzzleLeft = 0x8000;
constexpr uint32_t kPuzzleRight = 0x2000;
constexpr uint32_t kPuzzleUp = 0x1000;
constexpr uint32_t kPuzzleDown = 0x4000;

const char* const kPuzzleSoundNames[] = {"Puzzle_Simon_Light", "Puzzle_Select_Good",
                                         "Puzzle_Select_Bad", "Puzzle_Complete", "Puzzle_Cursor"};

// The lights of the current show whose sound has played (shared by every
// puzzle: one panel is worked at a time).
constinit uint32_t g_puzzleSounded = 0;

// An unchecked cast, meant for gizmos taken from the puzzle manager's own list. Pointers from
// elsewhere go through GizmoPuzzle_From, which checks the kind.
GizmoPuzzle* Puzzle_of(GizmoBase* g) { return static_cast<GizmoPuzzle*>(g); }

// The cursor's step for the pressed directions (left and right, up and down
// cancel out).
void Puzzle_cursorStep(uint32_t directions, int32_t* dx, int32_t* dy) {
    *dx = ((directions & kPuzzleRight) ? 1 : 0) - ((directions & kPuzzleLeft) ? 1 : 0);
    *dy = ((directions & kPuzzleDown) ? 1 : 0) - ((directions & kPuzzleUp) ? 1 : 0);
}

// Decides which of the two games a puzzle plays: types 1 and 2 show a sequence, the others slide
// tiles.
bool Puzzle_light(const GizmoPuzzle* p) {
    const int32_t t = GizmoPuzzle_Type(p);
    return t == 1 || t == 2;
}

// Cells along one side. Sliding boards get 3 as well, which Draw relies on to walk their nine
// cells.
int32_t Puzzle_gridSize(const GizmoPuzzle* p) { return GizmoPuzzle_Type(p) == 2 ? 2 : 3; }

// Turns a vector about the vertical axis and leaves y alone. With a quarter turn (sine 1, cosine
// 0), {0, 0, 1} becomes {1, 0, 0}. Turning by the negated yaw undoes it.
QoVec Puzzle_turn(const QoVec& v, uint16_t yaw) {
    const float s = QoSinAng(yaw);
    const float c = QoCosAng(yaw);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

void Puzzle_sound(const GizmoPuzzle* p, int32_t id) { Sfx_Play(id, &p->position, 0); }

// The stand and board offsets from the world points, in the unturned frame.
void Puzzle_offsetsFromPoints(GizmoPuzzle* p) {
    // The negation wraps in 16 bits: a yaw of 0x4000 becomes 0xC000, the turn that brings the
    // offset back to yaw 0.
    const uint16_t back = uint16_t(-int32_t(p->angleY));
    const QoVec s = {p->standPoint.x - p->position.x, p->standPoint.y - p->position.y,
                     p->standPoint.z - p->position.z};
    const QoVec b = {p->boardPoint.x - p->position.x, p->boardPoint.y - p->position.y,
                     p->boardPoint.z - p->position.z};
    p->standOffset = Puzzle_turn(s, back);
    p->boardOffset = Puzzle_turn(b, back);
}

// The reverse of Puzzle_offsetsFromPoints. The base point is passed in because an attached
// puzzle's current place can differ from its stored position.
void Puzzle_pointsFromOffsets(GizmoPuzzle* p, const QoVec& at) {
    const QoVec s = Puzzle_turn(p->standOffset, p->angleY);
    const QoVec b = Puzzle_turn(p->boardOffset, p->angleY);
    p->standPoint = {at.x + s.x, at.y + s.y, at.z + s.z};
    p->boardPoint = {at.x + b.x, at.y + b.y, at.z + b.z};
}

void Puzzle_snapToGround(GizmoPuzzle* p) {
    const WorldInfo* world = Gizmo_GetWorld(p);
    if (!world)
        world = WorldInfo_Current;
    // Without a scene there is nothing to probe and the stand point keeps its height, but the
    // offsets below are still worked out.
    if (world && world->levelScene) {
        const float h = ProbeGroundHeight(nullptr, &p->standPoint, 1.0f, 0);
        if (h != kPuzzleNoGround)
            p->standPoint.y = h + kPuzzleGroundLift;
    }
    // The probe gives no slope: the ground counts as flat.
    p->groundTilt[0] = p->groundTilt[1] = 0;
    // Has to follow the height change: PostUpdate rebuilds the stand point from the offsets, so
    // stale ones would bring the old height back.
    Puzzle_offsetsFromPoints(p);
}

// Starts the show from its first light, with the given timer as the lead-in. The sequence itself
// is left alone, so after a mistake the same cells are shown again.
void Puzzle_startShow(GizmoPuzzle* p, float timer) {
    p->timer = timer;
    p->litMask = 0;
    p->doneMask = 0;
    // 255 stands for "no light yet"; Puzzle_showStep turns it into step 0 when the lead-in has run
    // out.
    p->step = 255;
    // Without this the lights of a repeated show would stay silent, as their bits are still set
    // from the last one.
    g_puzzleSounded = 0;
    p->puzzleFlags = uint16_t((p->puzzleFlags & ~(kPuzzleWrong | kPuzzlePausing)) | kPuzzleShowing);
}

// 4 distinct cells of the 9 (type 1) or 4 (type 2).
void Puzzle_drawSequence(GizmoPuzzle* p) {
    // The cells not drawn yet, packed at the front. A sequence longer than the grid's cell count
    // would bring remaining to 0 and divide by it; on the 2 by 2 grid the four steps use up all
    // four cells.
    uint8_t left[9];
    int32_t remaining = Puzzle_gridSize(p) * Puzzle_gridSize(p);
    for (int32_t i = 0; i < remaining; ++i)
        left[i] = uint8_t(i);
    for (uint8_t& cell : p->sequence) {
        // Scales a 16-bit random number to 0 to remaining - 1. With 9 left the divisor is 7281 + 1
        // = 7282, and 65535 / 7282 gives 8; without the + 1 it would give 9, one past the list.
        const int32_t pick = Rand16() / (0xFFFF / remaining + 1);
        cell = left[pick];
        // Closes the gap left by the drawn cell, so it can't be picked twice.
        for (int32_t i = pick; i + 1 < remaining; ++i)
            left[i] = left[i + 1];
        --remaining;
    }
}

// The other player character using the puzzle, if any.
GameObject* Puzzle_user(const GizmoPuzzle* p, const GameObject* except) {
    // The context is tested before ctxObject, because that field refers to a puzzle only while the
    // character is in the puzzle context.
    for (GameObject* ch : PlayerCharacters)
        if (ch && ch != except && CharContextId_GizPuzzle >= 0 &&
            leap::In(ch, CharContextId_GizPuzzle) && ch->ctx.ctxObject == p)
            return ch;
    return nullptr;
}

void Puzzle_leave(GameObject* ch) { leap::Leave(ch); }

void Puzzle_showStep(GizmoPuzzle* p, float dt) {
    p->timer -= dt;
    if (p->step == 255) {
        if (p->timer <= 0.0f) {
            p->step = 0;
            p->timer = kPuzzleLightTime;
        }
        return;
    }
    const uint32_t bit = 1u << p->step;
    // The timer stays below the half for several frames; the bit for this step keeps the sound to
    // one play per light.
    if (p->timer < kPuzzleLightTime * 0.5f && !(g_puzzleSounded & bit)) {
        g_puzzleSounded |= bit;
        Puzzle_sound(p, kPuzzleSoundLight);
    }
    if (p->timer > 0.0f)
        return;
    if (++p->step < kPuzzleSequenceLength) {
        p->timer = kPuzzleLightTime;
        return;
    }
    // From here step counts the player's correct presses instead of the lights, so it goes back to
    // 0. The cursor starts on cell 4, the centre, of a 3 by 3 grid and on cell 3, the last one, of
    // a 2 by 2 grid.
    p->puzzleFlags = uint16_t((p->puzzleFlags & ~kPuzzleShowing) | kPuzzlePausing);
    p->timer = kPuzzlePauseTime;
    p->step = 0;
    p->cursorColumn = p->cursorRow = 1;
}

// The sliding tiles (type 0, and the types above 2, which are never solved):
// a direction moves the cursor and the tile under it slides into the empty
// cell; when the slide ends the cursor's cell is the empty one.
void Puzzle_slideStep(GizmoPuzzle* p, uint32_t directions, float dt) {
    // While a slide or the short wait after solving runs, directions are ignored. The frame in
    // which the timer ends only finishes that phase; a new move is taken from the next frame on.
    if (p->timer > 0.0f) {
        p->timer -= dt;
        if (p->timer > 0.0f)
            return;
        p->timer = 0.0f;
        // A step below 9 means a slide is under way and names the cell the tile came from. 255
        // means none is, so the timer that ended was the wait after solving.
        if (p->step < 9 && p->movingFrom >= 0 && p->movingFrom < 9) {
            // What the empty cell held (the blank) goes where the tile was:
            // no tile is lost.
            const uint8_t blank = p->cells[p->movingFrom];
            p->cells[p->movingFrom] = uint8_t(p->movingTile);
            p->cells[p->step] = blank;
            p->emptyCell = int8_t(p->step);
            p->step = 255;
            bool inPlace = true;
            // In order means that cell i holds tile i. The empty cell is left out of the test,
            // since what it holds is the blank.
            for (int32_t i = 0; i < 9; ++i)
                inPlace = inPlace && (i == p->emptyCell || p->cells[i] == i);
            if (inPlace && GizmoPuzzle_Type(p) == 0) {
                p->puzzleFlags |= kPuzzleSolved;
                p->timer = kPuzzleShortTime;
            }
        } else if (p->puzzleFlags & kPuzzleSolved) {
            p->SetActive(0);
        }
        return;
    }
    if (p->puzzleFlags & kPuzzleSolved)
        return;
    int32_t dx = 0, dy = 0;
    Puzzle_cursorStep(directions, &dx, &dy);
    // Pushing against the edge leaves the cursor where it is, and then nothing starts. Both axes
    // can change in one press.
    const int32_t column = std::clamp(p->cursorColumn + dx, 0, 2);
    const int32_t row = std::clamp(p->cursorRow + dy, 0, 2);
    if (column == p->cursorColumn && row == p->cursorRow)
        return;
    p->cursorColumn = int8_t(column);
    p->cursorRow = int8_t(row);
    const int32_t cell = row * 3 + column;
    // Onto the empty cell itself (or with no empty cell) nothing slides.
    if (cell == p->emptyCell || p->emptyCell < 0 || p->emptyCell >= 9)
        return;
    // movingFrom holds the cell the tile slides into. With cell 8 empty and the cursor moved to
    // cell 5, movingFrom is 8, movingTile is cells[5] and step is 5; when the timer ends, cell 8
    // has the tile and cell 5 is the empty one.
    p->movingFrom = p->emptyCell;
    p->movingTile = int8_t(p->cells[cell]);
    p->step = uint8_t(cell);
    p->timer = kPuzzleShortTime;
}

// The player's turn on a light board: moves the cursor, then runs the timer that a press or the
// pause has started. The cursor may move while that timer runs, but GizmoPuzzle_Press refuses
// presses until it has ended.
void Puzzle_inputStep(GizmoPuzzle* p, uint32_t directions, float dt) {
    if (!(p->puzzleFlags & kPuzzlePausing) && Puzzle_light(p)) {
        const int32_t last = Puzzle_gridSize(p) - 1;
        int32_t dx = 0, dy = 0;
        Puzzle_cursorStep(directions, &dx, &dy);
        const int32_t column = std::clamp(p->cursorColumn + dx, 0, last);
        const int32_t row = std::clamp(p->cursorRow + dy, 0, last);
        if (column != p->cursorColumn || row != p->cursorRow) {
            p->cursorColumn = int8_t(column);
            p->cursorRow = int8_t(row);
            Puzzle_sound(p, kPuzzleSoundCursor);
        }
    }
    // A timer of 0 means no phase is waiting to end and the board is ready for a press.
    if (p->timer <= 0.0f)
        return;
    p->timer -= dt;
    if (p->timer > 0.0f)
        return;
    p->timer = 0.0f;
    p->puzzleFlags &= uint16_t(~kPuzzlePausing);
    // Each expiry moves the puzzle on by one stage. The last right press leads through two of
    // them: after 0.2 "last right" becomes "completed", and after another 1.0 "completed" becomes
    // "solved" and the gizmo is switched off.
    if (p->puzzleFlags & kPuzzleCompleted) {
        p->puzzleFlags |= kPuzzleSolved;
        p->SetActive(0);
    } else if (p->puzzleFlags & kPuzzleWrong) {
        // The wrong bit is cleared in here, which ends the pulsing of the board; the show then
        // starts after a lead-in of 1.0.
        Puzzle_startShow(p, kPuzzleLongTime);
    } else if (p->puzzleFlags & kPuzzleLastRight) {
        p->puzzleFlags = uint16_t((p->puzzleFlags & ~kPuzzleLastRight) | kPuzzleCompleted);
        p->doneMask |= uint16_t(1u << p->sequence[kPuzzleSequenceLength - 1]);
        p->timer = kPuzzleLongTime;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The puzzle

int GizmoPuzzle::GetOutputCount() { return 1; }

int GizmoPuzzle::GetOutput(int index, int) {
    return index == 0 && (puzzleFlags & kPuzzleSolved) ? 1 : 0;
}

const char* GizmoPuzzle::GetOutputName(int index) { return index == 0 ? "Solved" : nullptr; }

// Puts the puzzle back to its unsolved start. For a sliding board that is the ground snap and the
// cleared bits; its cells are left as they are.
void GizmoPuzzle::Init(WorldInfo*) {
    Puzzle_snapToGround(this);
    puzzleFlags &= uint16_t(
        ~(kPuzzleSolved | kPuzzleLastRight | kPuzzleShowing | kPuzzleCompleted | kPuzzlePausing));
    if (!Puzzle_light(this))
        return;
    cursorColumn = cursorRow = 1;
    // Bits 4 to 7 of the flags hold the sequence length: 4 is stored as 0x40.
    puzzleFlags = uint16_t((puzzleFlags & ~0xF0) | (kPuzzleSequenceLength << 4));
    for (int32_t i = 0; i < 9; ++i)
        cells[i] = uint8_t(i);
    Puzzle_startShow(this, kPuzzleLightTime);
    // The one place where a sequence is drawn, so it stays the same through mistakes and visits
    // until the next Init.
    Puzzle_drawSequence(this);
}

// Reads the fields in the order SaveData writes them; a change to one needs the same change in the
// other. Older section versions and data that ends too early are refused with 0.
int GizmoPuzzle::LoadData(WorldInfo*, int sectionVersion) {
    if (sectionVersion < kPuzzleSectionVersion)
        return 0;
    scale = BinFileReadFloat();
    const uint8_t type = BinFileReadByte();
    angleX = BinFileReadUShort();
    angleY = BinFileReadUShort();
    BinFileReadVec(&boardPoint);
    BinFileReadVec(&standPoint);
    if (BinFileBytesPastEnd() > 0)
        return 0;
    // The mask keeps a stray type byte from setting any of the state bits that share this field.
    puzzleFlags = uint16_t((puzzleFlags & ~kPuzzleTypeMask) | (type & kPuzzleTypeMask));
    // Needs position and angleY in place already, as the offsets are measured from the one and
    // turned back by the other.
    Puzzle_offsetsFromPoints(this);
    flags |= kGizmoVisible | kGizmoActive;
    return 1;
}

// Of puzzleFlags just the type is written, not the state of play. The offsets are left out too,
// since LoadData derives them from the two world points.
int GizmoPuzzle::SaveData(GizSaveContext*) {
    GizWrite_Float(scale);
    GizWrite_UChar(uint8_t(puzzleFlags & kPuzzleTypeMask));
    GizWrite_UShort(angleX);
    GizWrite_UShort(angleY);
    for (const QoVec* v : {&boardPoint, &standPoint}) {
        GizWrite_Float(v->x);
        GizWrite_Float(v->y);
        GizWrite_Float(v->z);
    }
    return 1;
}

// The offsets are what stays fixed when a puzzle is moved or turned; the world points are worked
// out from them again.
void GizmoPuzzle::UpdatePlacement() { Puzzle_pointsFromOffsets(this, position); }

// ---------------------------------------------------------------------------
// The manager

int32_t GizmoPuzzle_TileMatrix(const GizmoPuzzle* p, int32_t cell, int32_t gridSize,
                               const QoVec* tileSize, const QoVec* at, uint16_t angleX,
                               uint16_t yaw, uint16_t angleZ, QoMtx* out) {
    // Cells are numbered row by row from the top left, and the grid is centred on the given point.
    // A bad cell or grid size, or a null pointer, gives 0 and leaves the matrix untouched.
    if (!p || !tileSize || !at || !out || gridSize < 1 || cell < 0 || cell >= gridSize * gridSize)
        return 0;
    // The grid's middle in cells: 1 for a side of 3, 0.5 for a side of 2. Cell 5 of a 3 by 3 grid
    // (column 2, row 1) lies one tile width to the side at height 0; cell 0 of a 2 by 2 grid lies
    // half a tile across and half a tile up.
    const float middle = float(gridSize - 1) * 0.5f;
    const float x = (float(cell % gridSize) - middle) * tileSize->x;
    const float y = (middle - float(cell / gridSize)) * tileSize->y;
    Gizmo_MtxFromAngles(out, angleX, yaw, angleZ);
    // The offset is taken along the matrix's own x and y axes, so the tiles stay in one plane when
    // the board is tilted. The angles must therefore have been put into the matrix first.
    out->m[3][0] = at->x + out->m[0][0] * x + out->m[1][0] * y;
    out->m[3][1] = at->y + out->m[0][1] * x + out->m[1][1] * y;
    out->m[3][2] = at->z + out->m[0][2] * x + out->m[1][2] * y;
    return 1;
}

namespace {

// One tile's size: its special's bounds (0.25 across without bounds).
QoVec Puzzle_tileSize(const QoHSpecial* tile) {
    QoVec lo = {}, hi = {};
    QoSpecialGetBounds(tile, &lo, &hi);
    QoVec size = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    // Written as a negated "greater than" so that a NaN size is replaced as well as a zero or
    // negative one.
    if (!(size.x > 0.0f))
        size.x = 0.25f;
    if (!(size.y > 0.0f))
        size.y = 0.25f;
    return size;
}

// The glow of a cell: 0.75 lit or done; pulsing while the show lights it or
// after a wrong tile; 0 otherwise.
float Puzzle_glow(const GizmoPuzzle* p, int32_t cell) {
    // Swings between 0 and 1 as the timer runs down, one beat for about 0.52 of timer (2 pi / 12).
    const float pulse = 0.5f + 0.5f * std::sin(p->timer * 12.0f);
    // Tested first and without regard to the cell: after a wrong press the whole board pulses.
    if (p->puzzleFlags & kPuzzleWrong)
        return pulse;
    // The step test keeps the lead-in value 255 from being used as an index into the sequence.
    if ((p->puzzleFlags & kPuzzleShowing) && p->step < kPuzzleSequenceLength &&
        p->sequence[p->step] == cell)
        return pulse;
    return ((p->litMask | p->doneMask) >> cell) & 1u ? 0.75f : 0.0f;
}

}  // namespace

void GizmoPuzzleManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPuzzle* p = Puzzle_of(g);
        if (!(g->flags & kGizmoVisible))
            continue;
        const int32_t n = Puzzle_gridSize(p);
        for (int32_t cell = 0; cell < n * n; ++cell) {
            // Sliding boards show the tile each cell holds; the empty one none.
            const int32_t tile = Puzzle_light(p) ? cell : int32_t(p->cells[cell]);
            // Only handles 0 to 8 are tiles; 9 is the cursor and 10 the glow, so a cell holding
            // anything else must not reach the lookup below.
            if (tile < 0 || tile >= 9 || (!Puzzle_light(p) && cell == p->emptyCell))
                continue;
            const QoHSpecial* h = &specials[tile];
            if (!QoSpecialExists(h))
                continue;
            const QoVec size = Puzzle_tileSize(h);
            QoMtx m;
            GizmoPuzzle_TileMatrix(p, cell, n, &size, &p->position, p->angleX, p->angleY, 0, &m);
            QoSpecialDraw(h, &m, 0);
            const float glow = Puzzle_light(p) ? Puzzle_glow(p, cell) : 0.0f;
            if (glow > 0.0f && QoSpecialExists(&specials[10]))
                QoRndrDrawInstanceFaded(&specials[10], &m, glow, nullptr);
            // The cursor is hidden during the show, when directions have no effect.
            if (cell == GizmoPuzzle_CursorCell(p) && !(p->puzzleFlags & kPuzzleShowing) &&
                QoSpecialExists(&specials[9]))
                QoSpecialDraw(&specials[9], &m, 0);
        }
    }
}

// Draws a full 3 by 3 board at the given place, whatever the puzzle's type or state. The result is
// 1 as soon as one tile was drawn.
int GizmoPuzzleManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX,
                                    uint16_t yaw, uint16_t angleZ) {
    GizmoPuzzle* p = GizmoPuzzle_From(gizmo);
    if (!p || !position)
        return 0;
    int drawn = 0;
    for (int32_t cell = 0; cell < 9; ++cell) {
        if (!QoSpecialExists(&specials[cell]))
            continue;
        const QoVec size = Puzzle_tileSize(&specials[cell]);
        QoMtx m;
        GizmoPuzzle_TileMatrix(p, cell, 3, &size, position, angleX, yaw, angleZ, &m);
        if (QoSpecialDraw(&specials[cell], &m, 0))
            drawn = 1;
    }
    return drawn;
}

// Keeps the stand and board points with a puzzle that rides on something else. The stored position
// isn't changed, so the movement doesn't add up from frame to frame. Hidden puzzles keep their
// last points.
void GizmoPuzzleManager::PostUpdate(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        if (!(g->flags & kGizmoVisible))
            continue;
        GizmoPuzzle* p = Puzzle_of(g);
        QoVec at = p->position;
        if (p->attachment && (p->attachment->flags & kGizmoAttachMade)) {
            QoMtx m;
            p->ApplyAttachment(&m, &at, 0);
        }
        Puzzle_pointsFromOffsets(p, at);
    }
}

// With no puzzles there is no record, which is why storing and restoring both accept null.
void* GizmoPuzzleManager::CreateProgress(WorldInfo*) {
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

// Array 0 keeps the active bit and array 1 the visible bit, indexed by place in the list.
// RestoreProgress walks the list the same way, so the order has to be the same in both.
void GizmoPuzzleManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoPuzzle_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i)
        for (int32_t a = 0; a < 2; ++a)
            if (GizmoProgressItem* item = record->Item(a))
                item->SetBit(i, (g->flags & (a == 0 ? kGizmoActive : kGizmoVisible)) ? 1 : 0);
}

void GizmoPuzzleManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Runs even without a record, so that every puzzle starts afresh. It comes before the
        // stored bits are put in, so they have the last word on the flags.
        g->Init(world);
        if (!record)
            continue;
        const auto bit = [&](int32_t a) {
            const GizmoProgressItem* item = record->Item(a);
            return item && item->GetBit(i);
        };
        // An array missing from the record reads as 0, which switches the matching flag off.
        g->flags = uint16_t((g->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (bit(0) ? kGizmoActive : 0) | (bit(1) ? kGizmoVisible : 0));
    }
}

int GizmoPuzzleManager::GetSectionVersion() { return kPuzzleSectionVersion; }

// Looks up the eleven models by name: index 0 is "Ac_1", index 8 "Ac_9", then the cursor and the
// glow. It has to run before gizmos are created, as CreateGizmo measures the first tile.
void GizmoPuzzleManager::ResetForLoad(WorldInfo* world) {
    for (int32_t i = 0; i < kPuzzleSpecials; ++i) {
        char name[16];
        if (i < 9)
            std::snprintf(name, sizeof name, "Ac_%d", i + 1);
        else
            std::snprintf(name, sizeof name, "%s", i == 9 ? "Ac_Target" : "Ac_Glow");
        // Cleared before the search, so that without a scene no handle of an earlier level
        // remains. Drawing tests each handle and skips the empty ones.
        QoSpecialClear(&specials[i]);
        if (world && world->levelScene && !QoSpecialFind(world->levelScene, &specials[i], name))
            QoSpecialClear(&specials[i]);
    }
}

// Turns every loaded puzzle that isn't type 2 into type 1, so a stored type 0 plays as a 3 by 3
// light board. Init does the light board's setup and skips it for other types, so it has to run
// after this for a changed puzzle to get a sequence.
void GizmoPuzzleManager::PostLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPuzzle* p = Puzzle_of(g);
        if (GizmoPuzzle_Type(p) != 2)
            p->puzzleFlags = uint16_t((p->puzzleFlags & ~kPuzzleTypeMask) | 1);
    }
}

void GizmoPuzzleManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    if (!gizmos.Head() || !g_soundInterface)
        return;
    for (const char* sound : kPuzzleSoundNames)
        IdList_AddUnique(list, count, max, g_soundInterface->FindSample(sound));
}

GizmoBase* GizmoPuzzleManager::CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t) {
    auto* p = new GizmoPuzzle;
    if (position)
        p->standPoint = p->boardPoint = *position;
    // The board: the first tile's bounds, three tiles across and up.
    if (QoSpecialExists(&specials[0])) {
        // Three times the tile's bounds equals the full grid when the tile is centred on its
        // origin: a tile from -0.1 to 0.1 gives a board from -0.3 to 0.3. The depth stays that of
        // one tile.
        QoVec lo = {}, hi = {};
        QoSpecialGetBounds(&specials[0], &lo, &hi);
        p->boardMin = {lo.x * 3.0f, lo.y * 3.0f, lo.z};
        p->boardMax = {hi.x * 3.0f, hi.y * 3.0f, hi.z};
    }
    if (world && world->gizmos &&
        !Gizmos_MakeUniqueName(world->gizmos, "", "puzzle", p->name, kGizmoNameSize))
        p->name[0] = 0;
    return p;
}

// Makes the copy through AddGizmo, so it gets its own name and list entry, then takes over the
// source's layout. The sequence, step and timer aren't copied.
GizmoBase* GizmoPuzzleManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                          const QoVec* position, uint16_t, uint16_t yaw, uint16_t,
                                          void*) {
    GizmoPuzzle* from = GizmoPuzzle_From(source);
    if (!from)
        return nullptr;
    GizmoPuzzle* p = GizmoPuzzle_From(AddGizmo(world, position, yaw, 0));
    if (!p)
        return nullptr;
    p->boardMin = from->boardMin;
    p->boardMax = from->boardMax;
    p->scale = from->scale;
    // The offsets belong to the unturned frame, so they fit the copy at any yaw; the source's
    // world points would not.
    p->standOffset = from->standOffset;
    p->boardOffset = from->boardOffset;
    p->puzzleFlags = from->puzzleFlags;
    for (int32_t i = 0; i < 9; ++i)
        p->cells[i] = from->cells[i];
    // Set before the points are worked out, since these are turned by angleY.
    p->angleY = yaw;
    Puzzle_pointsFromOffsets(p, p->position);
    return p;
}

// ---------------------------------------------------------------------------
// The kind

GizmoPuzzle* GizmoPuzzle_From(void* gizmo) {
    // The pointer must be null or point to a gizmo header, because the header is read to find out
    // the kind. Null, another kind or a kind not registered yet all give null.
    auto* header = static_cast<GIZMO*>(gizmo);
    if (!header || !header->classFlag || GizKind_Puzzle < 0 ||
        header->kindIndex != uint8_t(GizKind_Puzzle))
        return nullptr;
    return static_cast<GizmoPuzzle*>(static_cast<GizmoBase*>(header));
}

GizmoPuzzleManager* GizmoPuzzle_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Puzzle < 0)
        return nullptr;
    return dynamic_cast<GizmoPuzzleManager*>(Gizmos_GetManager(world->gizmos, GizKind_Puzzle));
}

int32_t GizmoPuzzle_Type(const GizmoPuzzle* p) { return p->puzzleFlags & kPuzzleTypeMask; }

// Row times side plus column: column 1, row 1 is cell 3 on the 2 by 2 grid and cell 4 on the 3 by
// 3 one.
int32_t GizmoPuzzle_CursorCell(const GizmoPuzzle* p) {
    return GizmoPuzzle_Type(p) == 2 ? p->cursorColumn + p->cursorRow * 2
                                    : p->cursorRow * 3 + p->cursorColumn;
}

// Checks the cursor's cell against the next cell of the sequence. With the sequence 4, 0, 8, 2, a
// press on cell 4 sets lit bit 0x10 and moves to step 1; a press on cell 0 then makes the mask
// 0x11. What follows a wrong or a last press is left to Puzzle_inputStep, once the timer set here
// has run out.
void GizmoPuzzle_Press(GizmoPuzzle* p) {
    // Type 0's stored layouts are never filled: its button does nothing.
    if (!p || !Puzzle_light(p) || p->timer > 0.0f)
        return;
    if (p->puzzleFlags & (kPuzzleShowing | kPuzzlePausing | kPuzzleWrong | kPuzzleLastRight |
                          kPuzzleCompleted | kPuzzleSolved))
        return;
    // Rejects the value 255 before it can index the sequence.
    if (p->step >= kPuzzleSequenceLength)
        return;
    const int32_t cell = GizmoPuzzle_CursorCell(p);
    if (cell != p->sequence[p->step]) {
        p->puzzleFlags |= kPuzzleWrong;
        Puzzle_sound(p, kPuzzleSoundBad);
        p->timer = kPuzzleLongTime;
        return;
    }
    p->timer = kPuzzleShortTime;
    p->litMask |= uint16_t(1u << cell);
    // At the last cell the step stays at 3 rather than running past the sequence; the flag is what
    // marks the end.
    if (p->step == kPuzzleSequenceLength - 1) {
        p->puzzleFlags |= kPuzzleLastRight;
        Puzzle_sound(p, kPuzzleSoundComplete);
    } else {
        Puzzle_sound(p, kPuzzleSoundGood);
        ++p->step;
    }
}

// One frame of play without a press.
void GizmoPuzzle_Step(GizmoPuzzle* p, uint32_t directions, float dt) {
    if (!p)
        return;
    if (p->flags & kGizmoActive) {
        // The obstacle is centred on the puzzle and reaches out to the stand point, measured flat:
        // a stand point 0.3 and 0.4 away gives a radius of 0.5.
        const float dx = p->standPoint.x - p->position.x;
        const float dz = p->standPoint.z - p->position.z;
        AIObstacle_Add(VuVec(p->position), std::sqrt(dx * dx + dz * dz));
    }
    if (!Puzzle_light(p)) {
        Puzzle_slideStep(p, directions, dt);
        return;
    }
    if (p->puzzleFlags & kPuzzleShowing)
        Puzzle_showStep(p, dt);
    else
        Puzzle_inputStep(p, directions, dt);
}

// Called as a character leaves, so the next one sees the same sequence from its first light after
// a lead-in of 0.2.
void GizmoPuzzle_ResetForVisit(GizmoPuzzle* p) {
    if (!p)
        return;
    Puzzle_startShow(p, kPuzzleShortTime);
}

// The nearest puzzle whose stand point the character can reach; hidden, inactive and solved ones
// are passed over.
GizmoPuzzle* GizmoPuzzles_FindNear(GameObject* ch) {
    GizmoPuzzleManager* m = GizmoPuzzle_GetManager(WorldInfo_Current);
    if (!ch || !m)
        return nullptr;
    const float reach = kPuzzleNearReach * ch->radius;
    GizmoPuzzle* best = nullptr;
    // Starting at the squared reach makes one comparison do for both range and nearest. A radius
    // of 0.2 gives a reach of 0.5, so a stand point must be closer than 0.25 squared.
    float bestSq = reach * reach;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        GizmoPuzzle* p = Puzzle_of(g);
        if ((g->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive) ||
            (p->puzzleFlags & kPuzzleSolved))
            continue;
        // Height has its own limit and isn't part of the distance, which keeps puzzles on another
        // floor out.
        if (std::fabs(p->standPoint.y - ch->pos.y) > kPuzzleNearHeight)
            continue;
        const float dx = p->standPoint.x - ch->pos.x;
        const float dz = p->standPoint.z - ch->pos.z;
        const float sq = dx * dx + dz * dz;
        if (sq < bestSq) {
            best = p;
            bestSq = sq;
        }
    }
    return best;
}

// Unlike GizmoPuzzles_FindNear this measures in three dimensions to the puzzle itself and takes it
// in any state. When none is found the squared distance is 1.0e9 and position isn't written.
GizmoPuzzle* GizmoPuzzles_FindNearest(const QoVec* point, float* distanceSqr, QoVec* position) {
    GizmoPuzzleManager* m = GizmoPuzzle_GetManager(WorldInfo_Current);
    GizmoPuzzle* best = nullptr;
    float bestSq = kPuzzleNone;
    for (GizmoBase* g = m && point ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        const float dx = g->position.x - point->x;
        const float dy = g->position.y - point->y;
        const float dz = g->position.z - point->z;
        const float sq = dx * dx + dy * dy + dz * dz;
        if (sq < bestSq) {
            best = Puzzle_of(g);
            bestSq = sq;
        }
    }
    if (distanceSqr)
        *distanceSqr = bestSq;
    if (position && best)
        *position = best->position;
    return best;
}

// Outside the context this offers a nearby puzzle as interaction target and starts the use; inside
// it, it passes the buttons on to the puzzle. The frame that enters returns at once, so it makes
// no move.
void GizmoPuzzle_CharacterUse(GameObject* ch, uint32_t) {
    if (!ch || CharContextId_GizPuzzle < 0 || !leap::IsPlayer(ch))
        return;
    const uint32_t held = leap::Held(ch);
    if (!leap::In(ch, CharContextId_GizPuzzle)) {
        if (Char_IsNotBusy(ch, 0))
            if (GizmoPuzzle* near = GizmoPuzzles_FindNear(ch))
                Character_SetInteractTarget(ch, near, kPuzzleInteractionKind);
        void* target = ch->interactFrameTarget ? ch->interactFrameTarget : ch->interaction;
        // Must choose by the same test as the target above, or a target would be paired with the
        // other one's kind.
        const int32_t kind = ch->interactFrameTarget ? ch->interactFrameKind : ch->interactionKind;
        GizmoPuzzle* p = kind == kPuzzleInteractionKind ? GizmoPuzzle_From(target) : nullptr;
        // Starting needs the action button held, firm ground, the tool and a puzzle no other
        // player is using.
        if (!p || !(held & kPuzzleButtonAction) || !ch->onGround ||
            !(ch->capabilityMask & kPuzzleTool) || Puzzle_user(p, ch))
            return;
        if (!Char_EquipBestItem(ch, kPuzzleTool, 0, 0, 0, 0, 1))
            return;
        leap::Enter(ch, CharContextId_GizPuzzle);
        // Later frames, GizPuzzle_StateControl and Puzzle_user find the puzzle through this field.
        ch->ctx.ctxObject = p;
        ch->ctx.ctxTimer = 0.0f;
        // The panel's two hints: that it is ready, and how it works.
        Hint_Show(HintId_PuzzleReady);
        Hint_Show(HintId_PuzzleHowItWorks);
        // Half a turn from the puzzle's yaw, so the two face each other; the sum wraps, 0xC000
        // becoming 0x4000.
        if (!(ch->modeFlags & kModeFlagHeadingLocked))
            ch->heading = ch->targetHeading = uint16_t(p->angleY + 0x8000);
        return;
    }
    GizmoPuzzle* p = GizmoPuzzle_From(ch->ctx.ctxObject);
    // The object is checked anew each frame. Without a puzzle or the tool the character leaves,
    // and the puzzle isn't reset.
    if (!p || !(ch->capabilityMask & kPuzzleTool)) {
        Puzzle_leave(ch);
        return;
    }
    ch->ctx.ctxTimer += leap::FrameTime();
    // Solved alone isn't enough: the character stays until the closing wait is over and the gizmo
    // has been switched off.
    if ((!(p->flags & kGizmoActive) && (p->puzzleFlags & kPuzzleSolved)) ||
        (held & kPuzzleButtonCancel)) {
        GizmoPuzzle_ResetForVisit(p);
        Puzzle_leave(ch);
        return;
    }
    // Fresh presses rather than held buttons, so one push moves the cursor by one cell. In a frame
    // with a press the step isn't run, and the timer and cursor stand still.
    const uint32_t pressed = leap::Pressed(ch);
    if (pressed & (kPuzzleButtonFire | kPuzzleButtonAction))
        GizmoPuzzle_Press(p);
    else
        GizmoPuzzle_Step(p, pressed & (kPuzzleLeft | kPuzzleRight | kPuzzleUp | kPuzzleDown),
                         leap::FrameTime());
}

void GizmoPuzzles_CharacterUse(GameObject* ch, uint32_t pressed) {
    if (GizmoPuzzle_GetManager(WorldInfo_Current))
        GizmoPuzzle_CharacterUse(ch, pressed);
}

int32_t GizPuzzle_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    GizmoPuzzle* p = ch ? GizmoPuzzle_From(ch->ctx.ctxObject) : nullptr;
    if (!p)
        return 0;
    // Draws the character to the stand point at a speed that shrinks with the distance: 0.1 away
    // asks for 0.5, and at the point it is 0. The vertical speed is left alone.
    ch->wantedVel.x = (p->standPoint.x - ch->pos.x) * kPuzzleGain;
    ch->wantedVel.z = (p->standPoint.z - ch->pos.z) * kPuzzleGain;
    return 1;
}

// The 2 has to match the number of arrays CreateProgress makes.
void GizmoPuzzle_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

// Needs GizmoPuzzle_Describe to have stored the kind first; a kind out of range gives no manager.
GizmoManager* GizmoPuzzleManager_Create(WorldInfo* world) {
    if (GizKind_Puzzle < 0 || GizKind_Puzzle >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoPuzzleManager(world, uint16_t(GizKind_Puzzle));
}

void GizmoPuzzle_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizPuzzle";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoPuzzleManager_Create;
    desc->callbacks.progressDefaults = GizmoPuzzle_ResetProgress;
    desc->callbacks.flags = 0x6180;
    // The lookups, the manager's creation and the kind check all depend on this number.
    GizKind_Puzzle = kind;
}

void GizmoPuzzleResetForTests() { g_puzzleSounded = 0; }
