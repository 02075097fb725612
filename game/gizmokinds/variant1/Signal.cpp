/*
 * Runs pads that swap a player character's suit, or change its type, after it has stood at one for
 * the length of an animation. In a frame, Update sets each pad's proximity to 1,
 * Signal_UpdateCharacter lowers it or starts and advances a use, and PostUpdate eases the
 * brightness toward the result, so the calls need that order; Draw then makes the beam and the
 * turning preview from it. The pad in use is kept in the character's ctx.ctxObject, and
 * Signal_Settings.suitMode selects between the two kinds of change. GizmoSignal_Describe must run
 * first, because the managers and the checked casts depend on the kind index it stores.
 */
#include "game/gizmokinds/variant1/Signal.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharShow.h"
#include "game/characters/CharSupport.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Suits.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstring>

namespace {

// Starting distance of the nearest-pad search, and the distance reported when no pad is found.
constexpr float kSignalNone = 1e9f;
constexpr float kSignalPadLift = 0.0005f;
constexpr float kSignalProbeRange = 1.0f;
constexpr float kSignalFadeStep = 1.8f;
constexpr float kSignalLeaveReach = 0.7f;
constexpr float kSignalAxisPad = 0.3f;
constexpr float kSignalBrightRate = 3.0f;
constexpr float kSignalMinBright = 0.25f;
// Squared distances: 0.1225 is 0.35 squared, and adding the span of 0.3675 gives 0.49, which is
// 0.7 squared, where the dimming ends.
constexpr float kSignalNearSq = 0.1225f;
constexpr float kSignalFadeSpan = 0.3675f;
constexpr float kSignalPull = 5.0f;
constexpr float kSignalHintReachSq = 2.25f;
// The camera's distance bands, and the squared distances between which the
// beam thins out as the camera comes close.
constexpr float kSignalBandNear = 2.75f;
constexpr float kSignalBandFar = 5.5f;
constexpr float kSignalBeamFullSq = 2.25f;
constexpr float kSignalBeamGoneSq = 0.5625f;
// How the beam and the preview look.
constexpr float kSignalBeamHeight = 1.2f;
constexpr float kSignalBeamWidth = 0.35f;
constexpr float kSignalPreviewTurn = 5.0f;
constexpr float kSignalPreviewScale = 0.3f;
constexpr float kSignalPreviewDrop = 0.3f;
constexpr uint32_t kSignalChangedBit = 0x1;  // ctxBits: this use has changed the character
constexpr uint32_t kSignalRowNoStart = 0x800;

// Negative until GizmoSignal_Describe runs; while it is, no manager is created or found and
// GizmoSignal_From gives null.
int32_t GizKind_Signal = -1;
// RemoveLight does not lower this, so a light made again gets a new id.
int32_t g_signalLights = 0;  // the pad lights made so far (their ids)

GizmoSignal* Signal_of(GizmoBase* g) { return static_cast<GizmoSignal*>(g); }

bool Signal_inState(const GameObject* c) {
    return CharContextId_Signal >= 0 && leap::In(c, CharContextId_Signal);
}

// A pad just used in suit mode is not free until PostUpdate clears its used bit.
bool Signal_free(const GizmoSignal* p) {
    return p->Shown() && p->Active() && !(p->stateBits & kSignalUsed);
}

bool Signal_typeFits(const GameObject* c, const GizmoSignal* p) {
    // A suit fits two character types; a pad without a suit fits nobody.
    if (Signal_Settings.suitMode) {
        const SuitRecord* s = p->suit;
        return s && (s->typeKeys[0] == c->typeIndex || s->typeKeys[1] == c->typeIndex);
    }
    return c->typeIndex == p->charType;
}

float Signal_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A name of the section (a length byte, then that many characters without
// a zero) into a buffer of `capacity` bytes: a longer one is cut and read
// past; false for one that runs past the end of the section.
bool Signal_readString(char* buffer, int32_t capacity) {
    // Clearing the whole buffer supplies the terminator, since at most capacity - 1 characters are
    // read into it.
    std::memset(buffer, 0, size_t(capacity));
    const int32_t n = BinFileReadByte();
    const int32_t kept = n < capacity - 1 ? n : capacity - 1;
    BinFileRead(buffer, kept);
    // The length is one byte, so 256 bytes hold any remainder. A length of 40 with a capacity of
    // 16 keeps 15 characters and skips 25, leaving the reader at the next field.
    char skip[256];
    BinFileRead(skip, n - kept);
    return BinFileBytesPastEnd() <= 0;
}

// The change of the character: its suit swapped with the pad's, or its type.
void Signal_change(GameObject* c, GizmoSignal* p) {
    // The suit taken off goes to the pad, so a later use can swap it back. The used bit keeps the
    // pad from being offered again while the character still stands on it.
    if (Signal_Settings.suitMode) {
        p->stateBits |= kSignalUsed;
        auto* worn = static_cast<SuitRecord*>(c->custom);
        c->custom = p->suit;
        p->suit = worn;
        // One bit per suit index, so index 5 sets 0x20; an index of 32 or more has no bit and is
        // not recorded.
        if (const int32_t i = Suits_IndexOf(static_cast<SuitRecord*>(c->custom)); i >= 0 && i < 32)
            Signal_WornSuits |= 1u << i;
        // The letters follow the suit now on the pad, because saving and Params read the letters
        // and not the suit.
        if (p->suit) {
            p->kindLetter = char(p->suit->keyBytes[0]);
            p->suitCode = char(p->suit->keyBytes[1]);
        }
    } else {
        Char_SwapCharacterType(c, Signal_Settings.signalType, c->typeIndex);
    }
    c->ctx.ctxBits |= kSignalChangedBit;
    Rumble_Pad(Char_RumblePad(c), 0.1f);
    Rumble_PadWeak(Char_RumblePad(c), 0.4f);
}

void Signal_run(GameObject* c, float dt) {
    // If the context object is no signal pad there is nothing to finish, so the character leaves
    // the state unchanged.
    GizmoSignal* p = GizmoSignal_From(c->ctx.ctxObject);
    if (!p) {
        leap::Leave(c);
        return;
    }
    // The hold counter sits above the two lowest state bits. It is set back to 2 on each run and
    // PostUpdate takes 1 off, so on a shown, active pad it reaches 0 soon after the use ends.
    p->stateBits = uint8_t((p->stateBits & ~kSignalHoldMask) | (2 << 2));
    c->ctx.ctxTimer += dt;
    const bool changed = (c->ctx.ctxBits & kSignalChangedBit) != 0;
    // The change comes only when the full duration has passed. The pad pointer was taken
    // beforehand, so the change does not read it from the context after leaving.
    if (c->ctx.ctxTimer >= c->ctx.ctxDuration) {
        leap::Leave(c);
        if (!changed)
            Signal_change(c, p);
        return;
    }
    if (!changed)
        Rumble_Pad(Char_RumblePad(c), 0.4f * float(Rand16()) / 65535.0f);
}

void Signal_start(GameObject* c, GizmoSignal* p) {
    leap::Enter(c, CharContextId_Signal);
    c->ctx.ctxTimer = 0.0f;
    c->ctx.ctxObject = p;
    const int32_t anim = Signal_Settings.signalAnim;
    if (anim >= 0 && leap::Has(c, anim)) {
        c->ctx.ctxAnim = int16_t(anim);
        // A clip of no length would end the use on its first run, so 1 second stands in for it.
        const float d = leap::AnimLength(c, anim);
        c->ctx.ctxDuration = d > 0.0f ? d : 1.0f;
        CharAnimPlayer_SetAnim(&c->anim, anim);
    } else {
        // The -1 tells Signal_UpdateCharacter that this use needs no clip; it then runs for 1
        // second.
        c->ctx.ctxAnim = -1;
        c->ctx.ctxDuration = 1.0f;
    }
    // A bit left over from an earlier use would make Signal_run take this one as done and leave
    // without a change.
    c->ctx.ctxBits &= ~kSignalChangedBit;
    c->ctx.ctxTargetWords[0] = c->heading;
    Sfx_Play(kSignalSound, &c->pos, 0);
}

void Signal_offer(WorldInfo* world, GameObject* c) {
    if (Builder_IsEditing(c))
        return;
    float d = kSignalNone;
    // No character is passed, so this is the nearest free pad of any type, measured to its
    // position. A nearer pad that does not fit therefore hides a fitting one behind it.
    GizmoSignal* p = GizmoSignalsManager::FindNearest(world, &c->pos, nullptr, &d, 0);
    if (!p || d > kSignalReachSq)
        return;
    // A character that cannot use the pad dims it by standing close: at a squared distance of 0.3,
    // f is (0.3 - 0.1225) / 0.3675, about 0.48. The smallest value of the frame is kept, so the
    // closest such character decides.
    if (!Signal_CanUse(c, p)) {
        const float f = d <= kSignalNearSq ? 0.0f : (d - kSignalNearSq) / kSignalFadeSpan;
        if (f < p->proximity)
            p->proximity = f;
        return;
    }
    if (!leap::IsPlayer(c))
        return;
    // A character already waiting for this context starts even when its present one would block
    // it.
    const bool waiting = Char_IsWaitingFor(c, CharContextId_Signal);
    const int32_t busy[3] = {CharContextId_MixerDeposit, CharContextId_MixerDrink,
                             CharContextId_GizItem};
    bool blocked = false;
    // A context that was never registered has a negative id and cannot block.
    for (int32_t id : busy)
        blocked = blocked || (id >= 0 && leap::In(c, id));
    if (CharContext_Row(c->ctx.contextId)->ctxFlags2 & kSignalRowNoStart)
        blocked = true;
    if (waiting || !blocked)
        Signal_start(c, p);
}

}  // namespace

SignalSettings Signal_Settings;
uint32_t Signal_WornSuits = 0;

// ---------------------------------------------------------------------------
// The pad

GizmoSignal::~GizmoSignal() {
    RemoveLight();
    // The instance's memory stays with the level arena.
    if (preview.instance)
        preview.instance->Free();
}

const SignalParams& GizmoSignal::Params() const {
    // The letter 'r' selects the second parameter set, and any other letter the first.
    return Signal_Settings.params[kindLetter == 'r' ? 1 : 0];
}

// The turns are applied first and the translation is written last, so they cannot move it.
void GizmoSignal::RebuildMatrix() {
    QoMtxSetRotY(&matrix, angleY);
    QoMtxRotateZ(&matrix, tiltZ);
    QoMtxRotateX(&matrix, tiltX);
    matrix.m[3][0] = position.x;
    matrix.m[3][1] = position.y;
    matrix.m[3][2] = position.z;
}

void GizmoSignal::MakeLight() {
    // A pad that already holds a light keeps its id, so repeated calls are harmless to the count.
    if (lightEntity >= 0 || Signal_Settings.padLightKind == -1)
        return;
    lightEntity = g_signalLights++;
}

void GizmoSignal::RemoveLight() { lightEntity = -1; }

int GizmoSignal::GetOutputCount() { return 1; }

int GizmoSignal::GetOutput(int, int) { return Shown() && Active() ? 1 : 0; }

const char* GizmoSignal::GetOutputName(int) { return "Active"; }

int GizmoSignal::SetFinished(int finished, int flagsIn) {
    // With bit 0 set nothing is changed; the result says whether a real call would change the pad.
    // Asking for finished on an active pad gives 1, on an inactive one 0.
    if (flagsIn & 1)
        return (finished != 0) == Active() ? 1 : 0;
    SetActive(!finished);
    return 1;
}

void GizmoSignal::SetVisible(int on) {
    // The light is made or dropped only when the visible flag really changes.
    const bool was = Shown();
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    if (on && !was) {
        MakeLight();
        stateBits |= kSignalLightMade;
    } else if (!on && was) {
        RemoveLight();
    }
}

void GizmoSignal::SetPosition(const QoVec* p) {
    if (!p)
        return;
    position = *p;
    // Only the translation row is rewritten; the rotation made by RebuildMatrix stays.
    matrix.m[3][0] = p->x;
    matrix.m[3][1] = p->y;
    matrix.m[3][2] = p->z;
}

void GizmoSignal::Init(WorldInfo* world) {
    fade = 1.0f;
    // A pad with an anchor takes its place from the anchor in PostUpdate, so it is not set on the
    // ground here.
    if (!QoSpecialExists(&anchor) && world && world->levelScene) {
        // The pad sits on the ground under it; a step down below it fades it.
        const float h = ProbeGroundHeight(nullptr, &position, kSignalProbeRange, 0);
        if (h != kGameObjectNoGround) {
            // A step of 0.9 gives a fade of 0.5. A step of 1.8 or more leaves the fade at 1.
            const float step = position.y - h;
            if (step > 0.0f && step < kSignalFadeStep)
                fade = 1.0f - step / kSignalFadeStep;
            position.y = h + kSignalPadLift;
        }
        const QoVec up = {0.0f, 1.0f, 0.0f};
        DirToAnglesXZ(&up, &tiltX, &tiltZ);
    }
    flicker = 0.85f;
    brightness = 1.0f;
    QoVec up = {0.0f, 1.0f, 0.0f}, z, x;
    // The straight-up vector gets the same Z and X tilts as the matrix, giving the direction along
    // which the marker, beam and preview are placed.
    QoVecRotateZ(&z, &up, tiltZ);
    QoVecRotateX(&x, &z, tiltX);
    upOffset = x;
    markerPoint = {position.x + kSignalMarkerLift * upOffset.x,
                   position.y + kSignalMarkerLift * upOffset.y,
                   position.z + kSignalMarkerLift * upOffset.z};
    // An unknown suit code falls back to the first suit of the table.
    suit = Suits_FindByKey(uint8_t(suitCode));
    if (!suit && Suits_Count() > 0)
        suit = &Suits_Table[0];
    // This must come before Params, which picks the effects and the character type by kindLetter.
    if (suit) {
        kindLetter = char(suit->keyBytes[0]);
        suitCode = char(suit->keyBytes[1]);
    }
    const SignalParams& ps = Params();
    for (int32_t i = 0; i < 3; ++i)
        effects[i] = ps.effects[i];
    charType = ps.charType;
    // Init makes the pad shown and active whatever it was before, so a caller restoring other
    // values has to set them afterwards.
    flags |= kGizmoVisible | kGizmoActive;
    stateBits &= uint8_t(~(kSignalUsed | kSignalLightVisible));
    if (!(options & 1))
        stateBits |= kSignalLightMade;
    RebuildMatrix();
    previewFrame = 0.0f;
}

int GizmoSignal::LoadData(WorldInfo* world, int v) {
    // Older records carry their own name and position. The fields below are read in file order,
    // and each version test must consume exactly what that version stored, or the following pads
    // are read from the wrong place.
    if (v < 9) {
        BinFileRead(name, 16);
        // The 16 bytes may hold no zero, so the last one is forced.
        name[15] = '\0';
        BinFileReadVec(&position);
    }
    kindLetter = char(BinFileReadByte());
    if (v >= 2) {
        suitCode = char(BinFileReadByte());
        SetYaw(BinFileReadUShort());
    } else {
        suitCode = 'b';
        SetYaw(0);
    }
    if (v >= 4) {
        options = BinFileReadUShort();
        BinFileReadVec(&savedPoint);
        // Versions 4 and 5 without option bit 0 get the pad's own position in place of the stored
        // point.
        if ((v == 4 || v == 5) && !(options & 1)) {
            options |= 1;
            savedPoint = position;
        }
    } else {
        options = 0;
        savedPoint = position;
    }
    anchorName[0] = '\0';
    if (v >= 5 && !Signal_readString(anchorName, kGizmoNameSize))
        return 0;
    if (v >= 7) {
        // These strings are read only to move past them to the next record.
        const uint8_t n = BinFileReadByte();
        char ignored[kGizmoNameSize];
        for (int32_t i = 0; i < n; ++i)
            if (!Signal_readString(ignored, kGizmoNameSize))
                return 0;
    }
    if (BinFileBytesPastEnd() > 0)
        return 0;
    // The anchor must be settled before Init, which tests it to decide whether to probe the
    // ground. A failed search clears it again.
    QoSpecialClear(&anchor);
    if (anchorName[0] && world && world->levelScene &&
        !QoSpecialFind(world->levelScene, &anchor, anchorName))
        QoSpecialClear(&anchor);
    Init(world);
    return v >= 8 ? 1 : 0;
}

// Writes the fields in the order LoadData reads them for version 9 and up, without name or
// position; a change to one needs the same change in the other.
int GizmoSignal::SaveData(GizSaveContext*) {
    GizWrite_UChar(uint8_t(kindLetter));
    GizWrite_UChar(uint8_t(suitCode));
    GizWrite_UShort(angleY);
    GizWrite_UShort(options);
    GizWrite_Vec3(&savedPoint);
    const int32_t n = int32_t(std::strlen(anchorName));
    // The anchor's name without its zero (a zero byte for none).
    GizWrite_UChar(uint8_t(n));
    GizWrite_Bytes(anchorName, n);
    GizWrite_UChar(0);  // no ignored strings
    return 1;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoSignalsManager::Update(WorldInfo*, float) {
    // Full brightness is the default for the frame; characters that cannot use a pad lower it
    // afterwards.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Signal_of(g)->proximity = 1.0f;
}

void GizmoSignalsManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoSignal* p = Signal_of(g);
        p->flicker = 0.8f + 0.1f * float(Rand16()) / 65535.0f;
        // Done before the visibility test, so hidden and inactive pads follow their anchors too.
        if (QoSpecialExists(&p->anchor))
            if (const QoVec* at = QoSpecialGetPosition(&p->anchor))
                p->SetPosition(at);
        if (!p->Shown() || !p->Active())
            continue;
        if (p->stateBits & kSignalUsed) {
            // The pad stays used while an active player character whose type fits its suit stands
            // on it, height ignored. The limit is the smaller of 0.7 and the radius plus 0.3: a
            // radius of 0.25 gives 0.55, and a radius of 0.5 gives 0.7.
            bool stays = false;
            for (GameObject* c : PlayerCharacters) {
                if (!c || !(c->charFlags & kCharFlagActive) || !p->suit ||
                    (c->typeIndex != p->suit->typeKeys[0] && c->typeIndex != p->suit->typeKeys[1]))
                    continue;
                const float dx = c->pos.x - p->markerPoint.x, dz = c->pos.z - p->markerPoint.z;
                const float axis = c->radius + kSignalAxisPad;
                if (dx * dx + dz * dz < kSignalLeaveReach * kSignalLeaveReach &&
                    dx * dx + dz * dz < axis * axis)
                    stays = true;
            }
            if (!stays)
                p->stateBits &= uint8_t(~kSignalUsed);
        }
        // A used pad goes dark. The rate of 3 per second makes a step of 0.06 in a frame of 0.02
        // seconds, and Signal_CanUse refuses the pad while the brightness is under 0.25.
        const float target = (p->stateBits & kSignalUsed) ? 0.0f : p->proximity;
        p->brightness = SeekValue(p->brightness, target, kSignalBrightRate * dt);
        if (const int32_t hold = p->HoldCounter(); hold > 0)
            p->stateBits = uint8_t((p->stateBits & ~kSignalHoldMask) | ((hold - 1) << 2));
        p->previewFrame += dt * 30.0f;
    }
}

void* GizmoSignalsManager::CreateProgress(WorldInfo*) {
    // Three arrays with one entry per pad: active, shown and suit code.
    const int32_t n = gizmos.GetCount();
    return n > 0 ? GizmoProgress_CreateWithByteArray(3, n) : nullptr;
}

void GizmoSignalsManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // Defaults go in first, so entries that no pad overwrites still hold defined values.
    GizmoSignal_ResetProgress(world, record);
    // Pads are matched to entries by their place in the list alone, so StoreProgress and
    // RestoreProgress need the same list order.
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoSignal* p = Signal_of(g);
        if (GizmoProgressItem* a = record->Item(0))
            a->SetBit(i, p->Active());
        if (GizmoProgressItem* v = record->Item(1))
            v->SetBit(i, p->Shown());
        // Zero stands for no suit, and RestoreProgress leaves the suit alone when it reads one.
        if (GizmoProgressItem* s = record->Item(2))
            s->SetByte(i, p->suit ? p->suit->keyBytes[1] : 0);
    }
}

void GizmoSignalsManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoSignal* p = Signal_of(g);
        // Init runs even without a record, which puts the pad back to its starting state. It must
        // precede the flags below because it switches both on.
        p->Init(world);
        if (!record)
            continue;
        const GizmoProgressItem* a = record->Item(0);
        const GizmoProgressItem* v = record->Item(1);
        const GizmoProgressItem* s = record->Item(2);
        // With a record present, a missing item counts as off.
        p->SetActive(a && a->GetBit(i));
        p->SetVisible(v && v->GetBit(i));
        if (const int32_t code = s ? s->GetByte(i) : 0)
            if (SuitRecord* r = Suits_FindByKey(code)) {
                p->suit = r;
                p->kindLetter = char(r->keyBytes[0]);
                p->suitCode = char(r->keyBytes[1]);
            }
    }
}

int GizmoSignalsManager::GetSectionVersion() { return kSignalSectionVersion; }

void GizmoSignalsManager::PostLoad(WorldInfo* world) {
    GizmoManager::PostLoad(world);
    static_assert(alignof(CharInst) <= 16);
    for (GizmoBase* g = world ? gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoSignal* p = Signal_of(g);
        const CharModel* model =
            p->charType >= 0 ? CharModels_GetLevelFirst(world->charModels, p->charType) : nullptr;
        // A pad that already has a preview is skipped, so a second call takes no more arena memory
        // for it.
        if (p->preview.instance || !model || !model->definition)
            continue;
        void* block =
            ArenaAlloc16(&world->arenaCursor, &world->arenaEnd, uint32_t(sizeof(CharInst)));
        if (!block) {
            QoWarning("signal: the level arena has no room for pad \"%s\"'s preview", p->name);
            // The remaining pads simply get no preview; Draw checks for the instance and still
            // draws their beams.
            return;
        }
        p->preview.instance = static_cast<CharInst*>(block)->Init(model->definition, nullptr);
        CharAnimPlayer_SetAnim(&p->preview, Signal_Settings.padAnim, true);
    }
}

void GizmoSignalsManager::Draw(WorldInfo* world, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoSignal* p = Signal_of(g);
        // An anchored pad is hidden together with its anchor.
        if (!p->Shown() || (QoSpecialExists(&p->anchor) && !QoSpecialIsVisible(&p->anchor)))
            continue;
        // The pad's own light stands for its entries of the effect lights.
        if (p->lightEntity >= 0)
            p->stateBits |= kSignalLightVisible;
        else
            p->stateBits &= uint8_t(~kSignalLightVisible);
        const float d2 = Signal_distSq(GameCam_Main.eye, p->position);
        // The band limits are squared to match d2, which avoids a square root.
        p->distanceBand = d2 < kSignalBandNear * kSignalBandNear ? 1
                          : d2 < kSignalBandFar * kSignalBandFar ? 2
                                                                 : 3;
        // Full beyond 1.5 m, thinning to nothing at 0.75 m.
        const float nearFade =
            d2 >= kSignalBeamFullSq ? 1.0f
            : d2 <= kSignalBeamGoneSq
                ? 0.0f
                : (d2 - kSignalBeamGoneSq) / (kSignalBeamFullSq - kSignalBeamGoneSq);
        p->beamAlpha = nearFade * p->brightness * p->flicker * p->fade;
        if (p->beamAlpha > 0.0f && GameDraw.ribbon) {
            const QoVec4 beam[2] = {{p->position.x, p->position.y, p->position.z, 1.0f},
                                    {p->position.x + p->upOffset.x * kSignalBeamHeight,
                                     p->position.y + p->upOffset.y * kSignalBeamHeight,
                                     p->position.z + p->upOffset.z * kSignalBeamHeight, 1.0f}};
            // Capped at 1 so that the value fits the colour's top byte: 0.5 gives 127, and the
            // colour is 0x7FFFFFFF.
            const uint32_t alpha = uint32_t(std::fmin(p->beamAlpha, 1.0f) * 255.0f);
            GameDraw.ribbon(beam, 2, 1, kSignalBeamWidth, kSignalBeamWidth, kSignalBeamHeight,
                            nullptr, (alpha << 24) | 0xFFFFFFu, kSignalBeamHeight, 0.0f, 0.0f);
        }
        // One full turn in 5 units of GameTime, with 65536 steps to the circle: 1.25 gives 16384,
        // a quarter turn. All previews share this angle.
        p->previewAngle =
            uint16_t(std::fmod(GameTime, kSignalPreviewTurn) / kSignalPreviewTurn * 65536.0f);
        CharModel* model = p->preview.instance && world && p->charType >= 0
                               ? CharModels_GetLevelFirst(world->charModels, p->charType)
                               : nullptr;
        if (!model)
            continue;
        CharAnimPlayer_Update(model, &p->preview, dt * 30.0f, 1.0f);
        QoMtx m;
        const QoVec scale = {kSignalPreviewScale, kSignalPreviewScale, kSignalPreviewScale};
        QoMtxSetScale(&m, &scale);
        QoMtxRotateY(&m, p->previewAngle);
        // Hangs the preview 0.3 below the marker along the pad's own up direction, so a tilted pad
        // tilts the offset too. Scale and turn are already in the matrix.
        m.m[3][0] = p->markerPoint.x - p->upOffset.x * kSignalPreviewDrop;
        m.m[3][1] = p->markerPoint.y - p->upOffset.y * kSignalPreviewDrop;
        m.m[3][2] = p->markerPoint.z - p->upOffset.z * kSignalPreviewDrop;
        p->preview.instance->ComputePose();
        Char_DrawModel(model, &p->preview, &m, nullptr, nullptr, nullptr);
    }
}

GizmoBase* GizmoSignalsManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    auto* p = new GizmoSignal;
    p->flags |= kGizmoVisible | kGizmoActive;
    return p;
}

GizmoSignal* GizmoSignalsManager::FindByName(WorldInfo* world, const char* name) {
    GizmoSignalsManager* m = GizmoSignal_GetManager(world);
    // A null name or no manager leaves the loop without a first pad, and the result is null.
    for (GizmoBase* g = m && name ? m->gizmos.Head() : nullptr; g; g = g->Next())
        if (!QoStrICmp(g->name, name))
            return Signal_of(g);
    return nullptr;
}

GizmoSignal* GizmoSignalsManager::FindNearest(WorldInfo* world, const QoVec* point,
                                              const GameObject* character, float* outDistSq,
                                              int32_t typeCheck) {
    GizmoSignalsManager* m = GizmoSignal_GetManager(world);
    GizmoSignal* best = nullptr;
    float bestSq = kSignalNone;
    for (GizmoBase* g = m && point ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoSignal* p = Signal_of(g);
        if (!Signal_free(p))
            continue;
        if (character && typeCheck && !Signal_typeFits(character, p))
            continue;
        // With a character the distance is taken to the marker point, without one to the pad's
        // position, so the two forms can choose different pads.
        const float sq = Signal_distSq(character ? p->markerPoint : p->position, *point);
        // The strict comparison keeps the earlier pad of the list when two are equally near.
        if (sq < bestSq) {
            bestSq = sq;
            best = p;
        }
    }
    // Holds 1e9 when no pad qualified, so a caller comparing it with a reach also rejects that
    // case.
    if (outDistSq)
        *outDistSq = bestSq;
    return best;
}

// ---------------------------------------------------------------------------
// The kind

void GizmoSignal_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // By default the first two items, active and shown, are ones, and the suit codes are zero.
    GizmoProgress_SetLeadingOnes(record, 2);
    if (GizmoProgressItem* s = record->Item(2))
        for (int32_t i = 0; i < s->entryCount; ++i)
            s->SetByte(i, 0);
}

GizmoManager* GizmoSignal_CreateManager(WorldInfo* world) {
    if (GizKind_Signal < 0 || GizKind_Signal >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoSignalsManager(world, uint16_t(GizKind_Signal));
}

void GizmoSignal_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "signal";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoSignal_CreateManager;
    desc->callbacks.progressDefaults = GizmoSignal_ResetProgress;
    desc->callbacks.flags = 0x82;
    // From here on managers can be created and pads recognised.
    GizKind_Signal = kind;
}

GizmoSignal* GizmoSignal_From(void* gizmo) {
    auto* header = static_cast<GIZMO*>(gizmo);
    // The object may be of any gizmo kind, so the class flag and kind index are checked before the
    // downcast. The stored index is compared as one byte.
    if (!header || !header->classFlag || GizKind_Signal < 0 ||
        header->kindIndex != uint8_t(GizKind_Signal))
        return nullptr;
    return static_cast<GizmoSignal*>(static_cast<GizmoBase*>(header));
}

GizmoSignalsManager* GizmoSignal_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Signal < 0)
        return nullptr;
    // Gives null if the manager found for this kind is of another class.
    return dynamic_cast<GizmoSignalsManager*>(Gizmos_GetManager(world->gizmos, GizKind_Signal));
}

bool Signal_CanUse(const GameObject* c, const GizmoSignal* p) {
    if (!c || !p || !(c->charFlags & kCharFlagPlayerControlled))
        return false;
    if (Signal_Settings.suitMode) {
        // The character must wear some suit to leave on the pad, must be of a type the pad's suit
        // fits, and must not wear that very suit already.
        if (!c->custom || !Signal_typeFits(c, p) || c->custom == p->suit)
            return false;
    } else if (c->typeIndex != p->charType) {
        return false;
    }
    return p->brightness >= kSignalMinBright;
}

int32_t Signal_UpdateCharacter(WorldInfo* world, GameObject* c) {
    if (CharContextId_Signal < 0)
        return -1;
    if (!c || !GizmoSignal_GetManager(world))
        return 0;
    if (Signal_inState(c)) {
        // A use advances when it has no clip (-1) or when the character has the clip it was
        // started with.
        if (c->ctx.ctxAnim < 0 || leap::Has(c, c->ctx.ctxAnim))
            Signal_run(c, GameFrameTime);
        return 0;
    }
    Signal_offer(world, c);
    return 0;
}

int32_t Signal_StateControl(GameObject* c, uint16_t, PadInput*, float, float*) {
    const GizmoSignal* p = c ? GizmoSignal_From(c->ctx.ctxObject) : nullptr;
    if (!p)
        return 3;
    // Draws the character to the marker at 5 times the remaining offset: 0.2 away asks for a speed
    // of 1, slowing as it arrives. Height is pulled only in suit mode.
    c->wantedVel.x = (p->markerPoint.x - c->pos.x) * kSignalPull;
    c->wantedVel.z = (p->markerPoint.z - c->pos.z) * kSignalPull;
    if (Signal_Settings.suitMode)
        c->wantedVel.y = (p->markerPoint.y - c->pos.y) * kSignalPull;
    return 3;
}

int32_t Signal_HintTest(HintRecord* hint) {
    GizmoSignalsManager* m = GizmoSignal_GetManager(WorldInfo_Current);
    if (!hint || !m)
        return 0;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        const GizmoSignal* p = Signal_of(g);
        if (!p->Shown() || !p->Active())
            continue;
        // Hints other than these two are met by any shown, active pad whose light bit is set. Draw
        // sets that bit, so it reflects the last Draw.
        if (hint->id != kSignalHintNear && hint->id != kSignalHintSuit) {
            if (p->stateBits & kSignalLightVisible)
                return 1;
            continue;
        }
        for (GameObject* c : PlayerCharacters) {
            if (!c || c->typeIndex != p->charType ||
                Signal_distSq(c->pos, p->position) > kSignalHintReachSq)
                continue;
            if (hint->id == kSignalHintNear)
                return 1;
            // The suit hint needs a character within 1.5 that is not wearing its own suit, while
            // the pad holds that suit.
            const SuitRecord* own = Suits_FindByChar(c->typeIndex);
            if (c->custom != own && p->suit == own)
                return 1;
        }
    }
    return 0;
}

void Signal_RelinkLights(WorldInfo* world) {
    GizmoSignalsManager* m = GizmoSignal_GetManager(world);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoSignal* p = Signal_of(g);
        // The old id must go first, since MakeLight does nothing for a pad that still has one.
        p->RemoveLight();
        p->MakeLight();
        // In type mode Init runs again to take effects and character type from the present
        // settings; it also makes the pad shown and active.
        if (!Signal_Settings.suitMode)
            p->Init(world);
    }
}

int32_t SignalGizmo_Suit(GizmoBase* signal) {
    const GizmoSignal* p = GizmoSignal_From(signal);
    return p && p->suit ? Suits_IndexOf(p->suit) : -1;
}

int32_t SignalGizmo_CharIndex(GizmoBase* signal) {
    const GizmoSignal* p = GizmoSignal_From(signal);
    return p ? p->charType : -1;
}

void SignalGizmo_SetSuit(GizmoBase* signal, int32_t suit) {
    GizmoSignal* p = GizmoSignal_From(signal);
    if (!p || suit < 0 || suit >= Suits_Count())
        return;
    // The letters are set along with the suit so that SaveData writes the new choice and a later
    // Init finds it again.
    p->suit = &Suits_Table[suit];
    p->kindLetter = char(p->suit->keyBytes[0]);
    p->suitCode = char(p->suit->keyBytes[1]);
}

void GizmoSignalResetForTests() {
    GizKind_Signal = -1;
    g_signalLights = 0;
    Signal_Settings = SignalSettings{};
    Signal_WornSuits = 0;
}
