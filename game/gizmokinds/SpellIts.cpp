/*
 * Runs words of loose letters that a player character casts into place. LoadData fills a gizmo's
 * settings and animation set, BuildLetters turns the animated objects into letters, and Init works
 * out their home and target poses. From then on the manager's PostUpdate drives each word: Update
 * advances the clock, UpdateState picks the state, and the motion, sound and effect steps follow.
 * The state, the placed count and the flags are shared by all of these, and StoreProgress and
 * RestoreProgress carry them as bytes matched by list position. SpellIt_Describe must run first,
 * because managers and lookups depend on the kind index it sets.
 */
#include "game/gizmokinds/SpellIts.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharStateRecordSeams.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/HintSystem.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Negative until SpellIt_Describe stores the registered index; CreateManager, GetManager and
// GizmoSpellIt_From all return null while it is.
constinit int32_t GizKind_SpellIt = -1;
constinit const char* const kSpellItMarkerName = "spellit_marker";

namespace {

constexpr float kSpellItsCompletionTime = 0.6f;
// Sizes of the optional link block, which LoadData steps over without reading its contents.
constexpr int32_t kSpellItsLinkBytesV3 = 32;
constexpr int32_t kSpellItsLinkBytesV2 = 16;
constexpr int32_t kSpellItsOldNameBytes = 16;

// Progress item 0's bits.
enum : int32_t {
    // These values are written into progress bytes, so renumbering them changes the meaning of
    // progress already stored. An active, visible, complete word without the saved flag stores 1 +
    // 2 + 4 = 7.
    kSpellItsProgressComplete = 0x1,
    kSpellItsProgressActive = 0x2,
    kSpellItsProgressVisible = 0x4,
    kSpellItsProgressSaved = 0x8,
};

// Unchecked downcast. It holds because this manager's CreateGizmo makes nothing but GizmoSpellIt
// objects.
GizmoSpellIt* SpellIts_of(GizmoBase* g) { return static_cast<GizmoSpellIt*>(g); }

// The stream holds three floats per point; w is not stored and is set to 1 here, which is why the
// matching writer can drop it.
void SpellIts_readVec4(QoVec4* out) {
    QoVec v;
    BinFileReadVec(&v);
    *out = {v.x, v.y, v.z, 1.0f};
}

void SpellIts_writeVec4(const QoVec4& v) {
    const QoVec p = {v.x, v.y, v.z};
    GizWrite_Vec3(&p);
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoSpellIt::~GizmoSpellIt() {
    // Must come before the animation set is deleted, since FreeLetters writes to the set's objects
    // through each letter's node.
    FreeLetters();
    GameAnimSet_Delete(animSet);
    animSet = nullptr;
    SpellItWord_Free(&record);
    SpellItWord_DetachAllLinks(&record);
}

int GizmoSpellIt::GetOutputCount() { return 1; }

// The state must be complete even when force is set; force only lifts the need to be visible and
// active. A word hidden on completion therefore reports 1 only to a caller that passes force.
int GizmoSpellIt::GetOutput(int, int force) {
    return (IsOn() || force) && state == kSpellItComplete ? 1 : 0;
}

const char* GizmoSpellIt::GetOutputName(int) { return "Finished"; }

int GizmoSpellIt::SetActive(int on) {
    // The flag has to change before Init runs, because Init places the loose letters only for an
    // active gizmo.
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    if (on) {
        if (options & kSpellItClearSaved)
            saved = 0;
        // Init resets the clock and any drop request and settles the letters again, but keeps
        // state and placedCount, so a complete word stays complete when switched on again.
        Init(Gizmo_GetWorld(this) ? Gizmo_GetWorld(this) : WorldInfo_Current);
    } else {
        SpellItWord_Unplace(&record, nullptr);
    }
    return 1;
}

void GizmoSpellIt::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    SpellItWord_SetVisible(&record, on ? 1 : 0);
    GameAnimSet_SetVisible(animSet, on ? 1 : 0);
}

void GizmoSpellIt::SetLayer(int layer, int keepHigher) {
    if (animSet)
        GameAnimSet_SetMinAnimLevel(animSet, layer, keepHigher);
}

// Works through an object parameter of the animation set and leaves the gizmo's own flags alone,
// so IsOn is unchanged and Update keeps running during a cutscene.
void GizmoSpellIt::SetHiddenByCutscene(int on) {
    if (animSet)
        GameAnimSet_SetObjectParam(animSet, on ? 1u : 0u);
}

void* GizmoSpellIt::GetSpellItRecord() { return &record; }

// Copies position into all five points, so the caller must set position first, as CreateGizmo
// does.
void GizmoSpellIt::SetDefaults(WorldInfo* world) {
    const QoVec4 at = {position.x, position.y, position.z, 1.0f};
    startPoint = endPoint = swirlCentre = floatPoint = at;
    castPoint = at;
    for (int32_t& id : effectIds)
        id = -1;
    state = kSpellItIdle;
    time = 0.0f;
    hopBias = 1.0f;
    swirlTopHeight = 1.3f;
    swirlBottomHeight = 0.7f;
    swirlTopRadius = 0.5f;
    swirlBottomRadius = 0.01f;
    reachRadius = 0.7f;
    storedFloatA = 1.0f;
    spellDuration = 10.0f;
    leadFraction = 0.4f;
    gatherFraction = 0.8f;
    cameraFactor = 1.0f;
    coinAmount = 1000;
    const LevelData* level = world ? world->level : nullptr;
    // Levels with flag bit 0 set get the stronger throw; a null world or level falls back to 1.75.
    coinThrow = level && (level->flags & 0x1u) ? 12.0f : 1.75f;
    placedCount = 0;
    storedByte = 100;
    // 0xF8 turns on own start poses (0x8), own end poses (0x10) and hovering (0x20), plus 0x40 and
    // 0x80, which the options enum does not name.
    options = 0xF8;
    saved = 0;
    releasedCount = 0;
    timed = 1;
    overlap = 0.0f;
    dropRequest = 0;
    landed = 0;
    soundPhase = -1;
    tickCount = 0;
    soundTimer = 0.0f;
}

// Clears the flags of the animation objects the letters used, then returns the array. Calling it
// with no letters is harmless, as the count is 0 and the pointer null.
void GizmoSpellIt::FreeLetters() {
    for (int32_t i = 0; i < letterCount; ++i)
        if (letters[i].node && letters[i].node->special)
            letters[i].node->flags = 0;
    // The size passed back is built from letterCapacity, as in the allocation; letterCount can be
    // smaller when objects were skipped.
    if (letters && g_frameworkPool)
        g_frameworkPool->FreeMem(letters, int32_t(sizeof(GizmoSpellItLetter)) * letterCapacity,
                                 false);
    letters = nullptr;
    letterCount = letterCapacity = 0;
}

// Rebuilds the letters from scratch. Without animated objects, a pool or memory the word ends up
// with no letters, and Update then does nothing for it. Home and target are only provisional here;
// Init shifts them to the gizmo's points.
void GizmoSpellIt::BuildLetters() {
    if (animSet)
        GameAnimSet_ResetObjects(animSet);
    lettersStartCentre = lettersEndCentre = {0.0f, 0.0f, 0.0f, 1.0f};
    FreeLetters();
    const int32_t n = animSet ? animSet->objectCount : 0;
    SpellItWord_SetCapacity(&record, n);
    if (n <= 0 || !g_frameworkPool)
        return;
    letters = static_cast<GizmoSpellItLetter*>(g_frameworkPool->AllocMem(
        int32_t(sizeof(GizmoSpellItLetter)) * n, int32_t(alignof(GizmoSpellItLetter)), nullptr));
    if (!letters)
        return;
    letterCapacity = n;
    QoVec4 startSum = {0.0f, 0.0f, 0.0f, 0.0f};
    QoVec4 endSum = {0.0f, 0.0f, 0.0f, 0.0f};
    // Objects without a special or without animation are skipped, so letterCount may end below
    // objectCount.
    for (GameAnimObj* m = animSet->head; m && letterCount < n; m = m->next) {
        ZuboSpecial* s = m->special;
        if (!s || !(s->flags & kZuboSpecialAnimated))
            continue;
        GizmoSpellItLetter& l = letters[letterCount];
        l = GizmoSpellItLetter{};
        l.node = m;
        l.special = s;
        // When the animation gives no matrix for the time, the object's present world matrix
        // stands in, so start and end are always filled.
        if (!s->EvalAnimMatrix(m->start, &l.start, 1, 0, 0))
            l.start = *s->GetWorldMatrix();
        if (!s->EvalAnimMatrix(m->end, &l.end, 1, 0, 0))
            l.end = *s->GetWorldMatrix();
        l.home = l.current = l.rest = l.start;
        l.target = l.end;
        l.velocity = l.restVelocity = {0.0f, 0.0f, 0.0f, 1.0f};
        // The count grows only after the record has accepted the letter. This keeps letter i and
        // record entry i the same object, which Init relies on.
        if (!SpellItWord_AddLetter(&record, s))
            break;
        ++letterCount;
        startSum.x += l.start.m[3][0];
        startSum.y += l.start.m[3][1];
        startSum.z += l.start.m[3][2];
        endSum.x += l.end.m[3][0];
        endSum.y += l.end.m[3][1];
        endSum.z += l.end.m[3][2];
    }
    if (letterCount > 0) {
        // The centres are plain averages of the letter positions: letters at x 2, 3 and 7 give 12
        // / 3 = 4. Init measures its shifts from them.
        const float k = 1.0f / float(letterCount);
        lettersStartCentre = {startSum.x * k, startSum.y * k, startSum.z * k, 1.0f};
        lettersEndCentre = {endSum.x * k, endSum.y * k, endSum.z * k, 1.0f};
    }
}

// Letters are placed in index order, so placedCount is also the index of the first unplaced one.
// With 2 of 5 placed, letters 0 and 1 go to their targets and 2 to 4 go home.
void GizmoSpellIt::SettleLetters() {
    for (int32_t i = 0; i < letterCount; ++i) {
        GizmoSpellItLetter& l = letters[i];
        l.current = i < placedCount ? l.target : l.home;
        l.velocity = {0.0f, 0.0f, 0.0f, 1.0f};
        l.rest = l.current;
        l.restVelocity = l.velocity;
    }
}

// Needs the letters and their centres from BuildLetters, and state, flags and placedCount already
// set, because it poses and places the letters by them.
void GizmoSpellIt::Init(WorldInfo* world) {
    time = 0.0f;
    dropRequest = 0;
    if (animSet && animSet->objectCount) {
        // With own poses the point follows the letters; without them the letters follow the point,
        // in the loop below.
        if (options & kSpellItOwnStartPoses)
            startPoint = lettersStartCentre;
        if (options & kSpellItOwnEndPoses)
            endPoint = lettersEndCentre;
        for (int32_t i = 0; i < letterCount; ++i) {
            GizmoSpellItLetter& l = letters[i];
            l.home = l.start;
            // Every letter gets the same shift, so the spacing of the word is kept. With the start
            // point at x 10 and the centre at x 4, a letter at x 5 gets its home at x 11.
            if (!(options & kSpellItOwnStartPoses)) {
                l.home.m[3][0] += startPoint.x - lettersStartCentre.x;
                l.home.m[3][1] += startPoint.y - lettersStartCentre.y;
                l.home.m[3][2] += startPoint.z - lettersStartCentre.z;
            }
            l.home.m[3][3] = 1.0f;
            l.target = l.end;
            if (!(options & kSpellItOwnEndPoses)) {
                l.target.m[3][0] += endPoint.x - lettersEndCentre.x;
                l.target.m[3][1] += endPoint.y - lettersEndCentre.y;
                l.target.m[3][2] += endPoint.z - lettersEndCentre.z;
            }
            l.target.m[3][3] = 1.0f;
        }
    }
    // Has to follow the own-end-poses step above, which may have just replaced endPoint.
    if (options & kSpellItSwirlAtEnd)
        swirlCentre = endPoint;
    if (!(options & kSpellItHovering))
        floatPoint = {endPoint.x, endPoint.y + 0.35f, endPoint.z, 1.0f};
    // Reads home and target, so it must come after the loop that computes them.
    SettleLetters();
    // Letters are set loose only while the word is unfinished and active and no link is attached
    // to its record.
    if (state != kSpellItComplete && (flags & kGizmoActive) && record.linkCount == 0) {
        SpellItWord_Place(&record, world, nullptr);
        if (options & kSpellItLooseAtHome)
            for (int32_t i = 0; i < letterCount && i < record.count; ++i)
                if (record.letters[i].placement && letters[i].special)
                    letters[i].special->SetWorldMatrix(&letters[i].home);
    }
}

// Reads fields in exactly the order SaveData writes them, with extra blocks for version 2. Returns
// 0 for an unknown version, a failed animation set or a read past the end of the data.
int GizmoSpellIt::LoadData(WorldInfo* world, int v) {
    if (v < 2 || v > kSpellItSectionVersion)
        return 0;
    char oldName[kSpellItsOldNameBytes + 1] = {};
    if (v == 2) {
        // The old name is 16 bytes that need not end in a zero.
        BinFileRead(oldName, kSpellItsOldNameBytes);
        oldName[kSpellItsOldNameBytes] = 0;
        std::memset(name, 0, sizeof name);
        std::snprintf(name, sizeof name, "%s", oldName);
    }
    for (int32_t& id : effectIds)
        id = -1;
    SpellIts_readVec4(&castPoint);
    SpellIts_readVec4(&startPoint);
    SpellIts_readVec4(&endPoint);
    SpellIts_readVec4(&swirlCentre);
    SpellIts_readVec4(&floatPoint);
    if (!animSet)
        animSet = GameAnimSet_Create(world, 0);
    if (GameAnimSet_Load(animSet, world, nullptr, nullptr, "GizSpellIt", name) < 0)
        return 0;
    hopBias = BinFileReadFloat();
    // Written as a negated test so that a NaN also becomes 0; a plain less-than comparison would
    // let it through.
    if (!(hopBias >= 0.0f))
        hopBias = 0.0f;
    else if (hopBias > 1.0f)
        hopBias = 1.0f;
    coinAmount = BinFileReadShort();
    storedByte = BinFileReadByte();
    cameraFactor = BinFileReadFloat();
    storedFloatB = BinFileReadFloat();
    float* const nine[] = {&swirlTopHeight,    &swirlBottomHeight, &swirlTopRadius,
                           &swirlBottomRadius, &reachRadius,       &storedFloatA,
                           &spellDuration,     &leadFraction,      &gatherFraction};
    for (float* f : nine)
        *f = BinFileReadFloat();
    timed = BinFileReadByte();
    // Version 2 has a length byte here followed by that many bytes. They must be skipped or every
    // later field would be read from the wrong offset.
    if (v == 2)
        BinFileSkip(BinFileReadByte());
    coinAngleX = BinFileReadUShort();
    coinAngleY = BinFileReadUShort();
    BinFileReadVec(&coinOffset);
    coinThrow = BinFileReadFloat();
    options = BinFileReadUShort();
    storedWord = BinFileReadShort();
    // A nonzero byte announces a link block whose size depends on the version. SaveData writes 0,
    // so its files have no block.
    if (BinFileReadByte() != 0)
        BinFileSkip(v == 2 ? kSpellItsLinkBytesV2 : kSpellItsLinkBytesV3);
    if (BinFileBytesPastEnd() > 0)
        return 0;
    if (v == 2)
        if (auto* m = dynamic_cast<GizmoSpellItManager*>(manager))
            m->migrate = 1;
    // Runs last because it needs the loaded animation set; the poses still wait for Init.
    BuildLetters();
    return 1;
}

int GizmoSpellIt::SaveData(GizSaveContext*) {
    SpellIts_writeVec4(castPoint);
    SpellIts_writeVec4(startPoint);
    SpellIts_writeVec4(endPoint);
    SpellIts_writeVec4(swirlCentre);
    SpellIts_writeVec4(floatPoint);
    GameAnimSet_Save(animSet, nullptr, nullptr);
    GizWrite_Float(hopBias);
    GizWrite_Short(coinAmount);
    GizWrite_UChar(storedByte);
    GizWrite_Float(cameraFactor);
    GizWrite_Float(storedFloatB);
    for (float f : {swirlTopHeight, swirlBottomHeight, swirlTopRadius, swirlBottomRadius,
                    reachRadius, storedFloatA, spellDuration, leadFraction, gatherFraction})
        GizWrite_Float(f);
    GizWrite_UChar(timed);
    GizWrite_UShort(coinAngleX);
    GizWrite_UShort(coinAngleY);
    GizWrite_Vec3(&coinOffset);
    GizWrite_Float(coinThrow);
    GizWrite_UShort(options);
    GizWrite_Short(storedWord);
    GizWrite_UChar(0);
    return 1;
}

// Finds the player character whose spell-it context points at this gizmo, checking 32 slots and
// returning the first match. Null also when the context has no registered id.
GameObject* GizmoSpellIt::FindCaster() const {
    if (CharContextId_SpellIt < 0)
        return nullptr;
    for (int32_t p = 0; p < 32; ++p) {
        GameObject* ch = Player_GetCharacter(p);
        if (ch && leap::IsPlayer(ch) && leap::In(ch, CharContextId_SpellIt) &&
            ch->ctx.ctxObject == this)
            return ch;
    }
    return nullptr;
}

// Once enough letters are placed, the cast goes on without a caster. For 7 letters the limit is
// int(2.8 + 0.5) = 3, so letting go at 2 drops the word and at 3 does not.
bool GizmoSpellIt::CastIsSelfSustaining() const {
    return placedCount >= int32_t(float(letterCount) * 0.4f + 0.5f);
}

// Makes at most one transition per call. Placing letters is not done here; this only compares
// placedCount with the letter count.
void GizmoSpellIt::UpdateState() {
    switch (state) {
        case kSpellItIdle:
            if (FindCaster()) {
                state = kSpellItCasting;
                time = 0.0f;
                releasedCount = 0;
            }
            break;
        case kSpellItCasting:
            if (FindCaster() || CastIsSelfSustaining()) {
                if (placedCount == letterCount) {
                    time = 0.0f;
                    completionTime = kSpellItsCompletionTime;
                    // All letters count as placed at this point, so this snaps each one exactly
                    // onto its target before the completion phase begins.
                    SettleLetters();
                    landed = 0;
                    state = kSpellItCompleting;
                }
            } else {
                dropRequest = 1;
            }
            Hint_Show(kSpellItHintPos);
            Hint_Request(kSpellItHintNeg);
            break;
        case kSpellItCompleting:
            // Update has already added this frame's dt. At 0.3 of 0.6 seconds the ratio is 0.5 and
            // the word waits; from 0.6 on it is complete.
            if (time / completionTime >= 1.0f) {
                time = 0.0f;
                state = kSpellItComplete;
                // Hiding clears the visible flag, so IsOn turns false and Update returns early
                // from the next frame on.
                if (options & kSpellItHideWhenComplete)
                    SetVisible(0);
            }
            break;
        case kSpellItComplete:
            Hint_Show(kSpellItHintPos);
            Hint_Request(kSpellItHintNeg);
            break;
        default:
            break;
    }
    // Tested after the switch so that a cast broken off above is dropped in the same frame, before
    // MoveLetters runs.
    if (dropRequest) {
        DropLetters();
        state = kSpellItIdle;
    }
}

// Hidden, inactive or empty words return before the clock moves, so their state and time stay
// frozen until they are on again. The state is updated before motion, sound and effects so that
// all three see the same one.
void GizmoSpellIt::Update(float dt) {
    if (!IsOn() || !animSet || letterCount <= 0)
        return;
    time += dt;
    UpdateState();
    MoveLetters(dt);
    PlaySounds(dt);
    EmitEffects(dt);
}

// ---------------------------------------------------------------------------
// The manager

void GizmoSpellItManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        SpellIts_of(g)->Update(dt);
}

void GizmoSpellItManager::Draw(WorldInfo*, float dt) {
    if (!marker)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoSpellIt* s = SpellIts_of(g);
        const bool complete = s->state == kSpellItComplete;
        // Refilling the fade each frame means that a word completing later starts its fade from 1.
        if ((s->flags & kGizmoActive) && !complete) {
            s->markerFade = 1.0f;
        } else if (complete && s->markerFade > 0.0f) {
            // Loses dt per frame, so the marker goes in about one second: steps of 0.25 give 0.75,
            // 0.5, 0.25 and 0. A complete word whose fade is already 0 draws nothing.
            s->markerFade -= dt;
        } else {
            continue;
        }
        QoMtx m;
        QoMtxSetRotY(&m, s->angleY);
        if (s->angleZ)
            QoMtxRotateZ(&m, s->angleZ);
        if (s->angleX)
            QoMtxRotateX(&m, s->angleX);
        m.m[3][0] = s->castPoint.x;
        // Lifts the model by the depth of its lower bound: with a lowest point at y -0.5 it is
        // raised 0.5 and stands on the cast point.
        m.m[3][1] = s->castPoint.y + markerHeight;
        m.m[3][2] = s->castPoint.z;
        m.m[3][3] = 1.0f;
        QoRndrDrawInstanceFaded(marker, &m, s->markerFade);
    }
}

// Makes two items with one byte per gizmo, filled with the defaults; a level without words gets
// null, which StoreProgress and RestoreProgress accept.
void* GizmoSpellItManager::CreateProgress(WorldInfo* world) {
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    auto* p = new GizmoProgress(2);
    if (!p)
        return nullptr;
    for (int32_t i = 0; i < 2; ++i)
        if (GizmoProgressItem* item = p->Item(i))
            item->AllocateBytes(n);
    SpellIt_ResetProgress(world, p);
    return p;
}

// Bytes are indexed by position in the gizmo list, so restoring needs the same list order.
void GizmoSpellItManager::StoreProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoProgressItem* bits = record->Item(0);
    GizmoProgressItem* counts = record->Item(1);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoSpellIt* s = SpellIts_of(g);
        // Only completion is kept from the state. A word stored while casting or completing comes
        // back idle, with its placed count intact.
        const int32_t b = (s->state == kSpellItComplete ? kSpellItsProgressComplete : 0) |
                          ((s->flags & kGizmoActive) ? kSpellItsProgressActive : 0) |
                          ((s->flags & kGizmoVisible) ? kSpellItsProgressVisible : 0) |
                          (s->saved ? kSpellItsProgressSaved : 0);
        if (bits)
            bits->SetByte(i, b);
        if (counts)
            counts->SetByte(i, s->placedCount);
    }
}

void GizmoSpellItManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    const GizmoProgressItem* bits = record ? record->Item(0) : nullptr;
    const GizmoProgressItem* counts = record ? record->Item(1) : nullptr;
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoSpellIt* s = SpellIts_of(g);
        // Gizmos beyond the stored entries keep their present state, but the second loop still
        // initialises them.
        if (!bits || i >= bits->entryCount)
            continue;
        const int32_t b = bits->GetByte(i);
        s->state = (b & kSpellItsProgressComplete) ? kSpellItComplete : kSpellItIdle;
        s->flags = uint16_t((s->flags & ~(kGizmoActive | kGizmoVisible)) |
                            ((b & kSpellItsProgressActive) ? kGizmoActive : 0) |
                            ((b & kSpellItsProgressVisible) ? kGizmoVisible : 0));
        s->saved = (b & kSpellItsProgressSaved) ? 1 : 0;
        const int32_t placed = counts ? counts->GetByte(i) : 0;
        // Clamped to the letters the word has now, so a stored 6 for a word of 5 letters becomes
        // 5.
        s->placedCount = uint8_t(placed > s->letterCount ? s->letterCount : placed);
        s->landed = s->state == kSpellItComplete ? 1 : 0;
    }
    // Init poses and places letters from the state, flags and placed count, so it has to follow
    // their restoration.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        SpellIts_of(g)->Init(world);
}

int GizmoSpellItManager::GetSectionVersion() { return kSpellItSectionVersion; }

void GizmoSpellItManager::PostLoad(WorldInfo* world) {
    // Cleared first so that a level without the marker special draws none; Draw returns at once on
    // a null marker.
    marker = nullptr;
    markerHeight = 0.0f;
    markerRadius = 0.0f;
    ZuboSpecial* special = world ? Level_FindSpecial(nullptr, world, kSpellItMarkerName) : nullptr;
    if (const QoHSpecial* h = special ? special->GetHandle() : nullptr) {
        marker = h;
        QoVec lo = {};
        QoVec hi = {};
        QoSpecialGetBounds(h, &lo, &hi);
        markerHeight = std::fabs(lo.y);
        QoVec centre = {};
        QoSpecialGetBoundSphere(h, &centre, &markerRadius);
    }
    // For version 2 data the gizmo's own position is replaced by its cast point. All gizmos must
    // be loaded by now, since castPoint comes from LoadData.
    if (migrate == 1)
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
            const GizmoSpellIt* s = SpellIts_of(g);
            const QoVec at = {s->castPoint.x, s->castPoint.y, s->castPoint.z};
            g->SetPosition(&at);
        }
}

// Nothing to do here: the gizmo's destructor releases its letters, animation set and record.
void GizmoSpellItManager::OnGizmoDeleted(GizmoBase*) {}

// Position is set before SetDefaults, which copies it into the gizmo's points. The new gizmo has
// an animation set but no letters until BuildLetters runs.
GizmoBase* GizmoSpellItManager::CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) {
    GizmoSpellIt* s = new GizmoSpellIt;
    if (!s)
        return nullptr;
    if (position)
        s->position = *position;
    s->angleY = yaw;
    s->animSet = GameAnimSet_Create(world, 0);
    s->SetDefaults(world);
    return s;
}

int32_t GizmoSpellItManager::Contains(const GizmoBase* gizmo) const {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (g == gizmo)
            return 1;
    return 0;
}

// Distance is measured in x and z only, so height does not matter. On equal distances the word
// earlier in the list wins.
GizmoSpellIt* GizmoSpellItManager::FindNearest(const GameObject* ch, int32_t mode) {
    if (!ch)
        return nullptr;
    GizmoSpellIt* best = nullptr;
    float bestSq = 1000000.0f;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoSpellIt* s = SpellIts_of(g);
        if (mode != 2) {
            if (!s->IsOn() || !s->animSet || !s->animSet->animatedCount)
                continue;
            if (mode == 1) {
                if (s->state == kSpellItComplete)
                    continue;
                bool cast = false;
                // Any character casting at the word rules it out, including the one passed in.
                // Unlike FindCaster, this does not ask whether the character is a player.
                for (int32_t p = 0; p < 32 && !cast; ++p) {
                    const GameObject* other = Player_GetCharacter(p);
                    cast = other && CharContextId_SpellIt >= 0 &&
                           leap::In(other, CharContextId_SpellIt) && other->ctx.ctxObject == s;
                }
                if (cast)
                    continue;
            }
        }
        const float dx = s->castPoint.x - ch->pos.x;
        const float dz = s->castPoint.z - ch->pos.z;
        const float sq = dx * dx + dz * dz;
        // Each word applies its own reach. With the default 0.7 the limit is 0.49 squared, so
        // offsets of 0.5 and 0.4 (0.41) are inside and 0.5 and 0.5 (0.5) are not.
        if (sq < s->reachRadius * s->reachRadius && sq < bestSq) {
            best = s;
            bestSq = sq;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// The kind

GizmoManager* SpellIt_CreateManager(WorldInfo* world) {
    // The range check keeps an unregistered or out-of-range index from being narrowed to uint16_t
    // and passed on as a valid kind.
    if (GizKind_SpellIt < 0 || GizKind_SpellIt >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoSpellItManager(world, uint16_t(GizKind_SpellIt));
}

// Serves both CreateProgress and the kind's progressDefaults callback, so fresh and reset progress
// agree.
void SpellIt_ResetProgress(WorldInfo*, void* progress) {
    auto* p = static_cast<GizmoProgress*>(progress);
    if (!p)
        return;
    if (GizmoProgressItem* bits = p->Item(0))
        bits->FillBytes(kSpellItsProgressActive | kSpellItsProgressVisible);
    if (GizmoProgressItem* counts = p->Item(1))
        counts->FillBytes(0);
}

// Starts from the shared defaults, so callbacks not set here keep their default values. Beyond
// filling the description it stores the kind index and installs the camera query for the spell-it
// character state.
void SpellIt_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizSpellIt";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = SpellIt_CreateManager;
    desc->callbacks.progressDefaults = SpellIt_ResetProgress;
    desc->callbacks.flags = 0x380;
    GizKind_SpellIt = kind;
    CharState_RecordQueries[kCharStateSpellIt] = SpellIt_CameraRecord;
}

GizmoSpellItManager* SpellIts_GetManager(const WorldInfo* world) {
    if (!world || GizKind_SpellIt < 0)
        return nullptr;
    // The cast relies on this kind's managers being created by SpellIt_CreateManager.
    return static_cast<GizmoSpellItManager*>(Gizmos_GetManager(world->gizmos, GizKind_SpellIt));
}

// The pointer must address a GIZMO header, as a cast from void adjusts nothing. The kind index is
// compared as a byte, and only a match makes the downcast valid.
GizmoSpellIt* GizmoSpellIt_From(void* gizmo) {
    auto* header = static_cast<GIZMO*>(gizmo);
    if (GizKind_SpellIt < 0 || !header || !header->classFlag ||
        header->kindIndex != uint8_t(GizKind_SpellIt))
        return nullptr;
    return static_cast<GizmoSpellIt*>(static_cast<GizmoBase*>(header));
}

void SpellItsResetForTests() {
    GizKind_SpellIt = -1;
    // Removes the query only if it is still this kind's own, so one installed by other code
    // survives.
    if (CharState_RecordQueries[kCharStateSpellIt] == SpellIt_CameraRecord)
        CharState_RecordQueries[kCharStateSpellIt] = nullptr;
}
