/*
 * Runs chains that a character takes hold of, tugs and pulls down, from loading and placing to
 * drawing and progress records. PullChain_UpdateCharacter takes a character through the offer, the
 * pull and the pull down; which step is due is kept in the chain's chainFlags, while the timers
 * sit in the character's context. PullChain_StateControl moves the puller and, for a strong one,
 * turns the distance covered into pullAmount, which Draw reads. The manager's PostUpdate springs
 * the chain back and clears its bits. GizmoPullChain_Describe has to set the kind index before
 * lookups or managers work.
 */
#include "game/gizmokinds/chains/PullChain.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSupport.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameRules.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/WareTote.h"
#include "game/hud/HintSystem.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstring>

// The order matters to Draw: index 0 is placed by the chain's matrix, 1 is the handle that moves,
// and those from 2 on are the links that take an animation frame.
const char* const kPullChainModelNames[kPullChainModels] = {
    "PullChainBase", "PullChainHandle", "PullChainLink1", "PullChainLink2", "PullChainLink3"};

namespace {

// The starting best in FindNearest, compared with squared distances: a chain more than about
// 31,600 units away (the root of 1.0e9) is not found.
constexpr float kPullChainNone = 1.0e9f;
constexpr float kPullChainProbeRange = 1.0f;
constexpr float kPullChainReachPad = 0.25f;
constexpr float kPullChainGlowRate = 4.0f;
constexpr float kPullChainSpringRate = 3.0f;
// Progress a second for a weak puller. From the tug start of 0.3 the other 0.7 takes 4.2 seconds,
// where a strong puller needs 1 second for the whole pull down.
constexpr float kPullChainWeakRate = 1.0f / 6.0f;
constexpr float kPullChainTugStart = 0.3f;
constexpr float kPullChainHintReach = 0.16f;
constexpr float kPullChainFrameRate = 30.0f;
// The bits Init keeps, and those a progress record carries.
constexpr uint16_t kPullChainInitKeeps = 0xE20F;
constexpr uint16_t kPullChainDownBits =
    kPullChainDown | kPullChainDownGoodie | kPullChainDownBaddie;
// What PullChain_ReleaseCharacter takes off when a puller lets go of a chain that is not down.
constexpr uint16_t kPullChainHeldBits =
    kPullChainInUse | kPullChainBeingPulled | kPullChainTugging | kPullChainPullingDown;
// Bits 7 to 15: the chain is on its way down or past it.
constexpr uint16_t kPullChainPastPull = 0xFF80;

GizmoPullChain* PullChain_of(GizmoBase* g) { return static_cast<GizmoPullChain*>(g); }

// The offset turned about y by the yaw.
QoVec PullChain_turn(const QoVec& v, uint16_t yaw) {
    // A quarter turn (0x4000) gives s = 1 and c = 0, so a vector along +z comes out along +x.
    const float s = QoSinAng(yaw);
    const float c = QoCosAng(yaw);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

bool PullChain_active(const GizmoPullChain* c) { return (c->flags & kGizmoActive) != 0; }

// Active, neither held nor down.
bool PullChain_free(const GizmoPullChain* c) {
    return PullChain_active(c) && !(c->chainFlags & (kPullChainInUse | kPullChainDown));
}

// The pull test of the game; without one every character is strong enough.
bool PullChain_strong(GameObject* ch) { return !GameRule_PullChain || GameRule_PullChain(ch); }

// The point moved down the pull by k (0 to 1) along the chain's heading.
QoVec PullChain_pulledPoint(const GizmoPullChain* c, const QoVec& from, float k) {
    // At yaw 0 the pull runs toward -z, the side on which GizmoPullChain_Place puts the handle, so
    // the puller backs away from the chain.
    const QoVec d = PullChain_turn({0.0f, 0.0f, -kPullChainPullLength * k}, c->angleY);
    return {from.x + d.x, from.y + d.y, from.z + d.z};
}

void PullChain_bodyInWorld(GizmoPullChain* c) {
    if (c->body)
        World_SetEntityInWorld(c->body, (c->flags & kGizmoVisible) ? 1 : 0);
}

bool PullChain_inState(const GameObject* ch) {
    return CharContextId_PullChain >= 0 && leap::In(ch, CharContextId_PullChain);
}

void PullChain_playAnim(GameObject* ch, int32_t anim) {
    ch->ctx.ctxAnim = int16_t(anim);
    const float d = CharAnim_GetDuration(ch->typeIndex, anim, 0.0f, 0.0f, 0);
    // An anim without a length counts as one second, so the state still ends and the division by
    // the duration holds.
    ch->ctx.ctxDuration = d > 0.0f ? d : 1.0f;
    ch->ctx.ctxTimer = 0.0f;
    CharAnimPlayer_SetAnim(&ch->anim, anim);
}

// The frame of the anim the state plays: the anim player's, else the
// state's time at 30 frames a second.
float PullChain_frame(GameObject* ch) {
    if (leap::Has(ch, ch->ctx.ctxAnim))
        if (const float* f = CharAnimPlayer_GetFramePtr(&ch->anim, ch->ctx.ctxAnim, 1, 0))
            return *f;
    return ch->ctx.ctxTimer * kPullChainFrameRate;
}

void PullChain_face(GameObject* ch, const GizmoPullChain* c) {
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = ch->targetHeading = c->angleY;
}

void PullChain_hint(const GameObject* ch, int32_t hint) {
    if (leap::IsPlayer(ch))
        Hint_Show(hint);
}

// The later steps find the chain again through ctxObject, so it must be set whenever the state is
// entered.
void PullChain_start(GameObject* ch, GizmoPullChain* c) {
    if (ch->carryCurrent)
        Char_PutAwayItem(ch, ch->carryCurrent, 0, 1, 0);
    leap::Enter(ch, CharContextId_PullChain);
    ch->ctx.ctxObject = c;
    PullChain_playAnim(ch, kPullChainPullAnim);
    ch->ctx.ctxTimer2 = 0.0f;
    PullChain_face(ch, c);
    // InUse makes PullChain_free fail, which keeps a second character off the chain. BeingPulled
    // sends the next update to PullChain_pull.
    c->chainFlags |= kPullChainInUse | kPullChainBeingPulled;
    c->pullAmount = 0.0f;
    PullChain_hint(ch, kPullChainHintCanPull);
}

void PullChain_offer(WorldInfo* world, GameObject* ch) {
    if (Builder_IsEditing(ch) || !leap::Has(ch, kPullChainPullAnim) || !ch->onGround)
        return;
    // This test comes before the waiting one counts, so a character in the hold state is turned
    // away even when it waits for the chain.
    if (CharContextId_Hold >= 0 && leap::In(ch, CharContextId_Hold))
        return;
    const bool waiting = Char_IsWaitingFor(ch, CharContextId_PullChain);
    // Characters that are not players get a chain only while their AI action is the pull chain
    // one.
    if (!leap::IsPlayer(ch) && ch->aiActionKind != kPullChainAIActionKind)
        return;
    if (ch->ctx.contextId >= 0 && !waiting)
        return;
    GizmoPullChainManager* m = GizmoPullChain_GetManager(world);
    if (m && Char_IsNotBusy(ch, 0)) {
        float d = kPullChainNone;
        GizmoPullChain* near = m->FindNearest(&ch->pos, ch, &d);
        // The distance from FindNearest is squared, so the reach is squared too: a radius of 0.3
        // gives 0.55, and d must be under 0.3025.
        const float reach = ch->radius + kPullChainReachPad;
        if (near && d < reach * reach)
            Character_SetInteractTarget(ch, near, kPullChainInteractionKind);
    }
    // The target and its kind must come from the same pair, or the kind test below would judge one
    // object by the other's kind.
    void* target = ch->interactFrameTarget ? ch->interactFrameTarget : ch->interaction;
    const int32_t kind = ch->interactFrameTarget ? ch->interactFrameKind : ch->interactionKind;
    GizmoPullChain* c = kind == kPullChainInteractionKind ? GizmoPullChain_From(target) : nullptr;
    // Tested again although FindNearest skips chains that are not free: the target may come from
    // elsewhere or may have been taken since.
    if (!c || !PullChain_free(c))
        return;
    // A waiting character starts without a press of the button.
    if ((leap::Pressed(ch) & kPadInputCarry) || waiting)
        PullChain_start(ch, c);
}

// Step 2: the pull down.
void PullChain_pullDown(GameObject* ch, GizmoPullChain* c, float dt) {
    // ctxTimer2 is the progress from 0 to 1 here; PullChain_pull sets it to 0 before handing over.
    float& progress = ch->ctx.ctxTimer2;
    if (!PullChain_strong(ch)) {
        progress += dt * kPullChainWeakRate;
        c->pullAmount = progress;
        // On the first update progress is just above 0, so the tug plays and progress jumps to
        // 0.3. Later updates start from 0.3 and so do not come back in here.
        if (progress < kPullChainTugStart) {
            // A weak puller tugs once. The chain keeps its own settings and
            // is still held: a spring back now would let it go mid-pull.
            PullChain_playAnim(ch, kPullChainTugAnim);
            progress = kPullChainTugStart;
            ch->ctx.ctxDuration = 1.0f;
            PullChain_face(ch, c);
            c->pullAmount = 0.0f;
            // PullingDown stays set, which is what brings the next update back to this step.
            c->chainFlags = uint16_t(
                (c->chainFlags & ~(kPullChainBeingPulled | kPullChainTugging)) | kPullChainInUse);
        }
    } else {
        progress += dt;
    }
    if (progress < 1.0f)
        return;
    progress = 1.0f;
    // Down is set before the character leaves the state, because PullChain_ReleaseCharacter strips
    // the held bits from a chain that is not down yet.
    c->chainFlags =
        uint16_t((c->chainFlags & ~kPullChainPullingDown) | kPullChainSpringing | kPullChainDown);
    // A completed weak pull asks for the chain to spring back and reset.
    if (!PullChain_strong(ch))
        c->chainFlags |= kPullChainResetRequest;
    // Baddie is tested first and wins if both mode bits are set. A neutral puller sets neither
    // bit, so only the plain Down output goes on.
    if (ch->modeFlags & kModeFlagBaddie)
        c->chainFlags |= kPullChainDownBaddie;
    else if (!(ch->modeFlags & kModeFlagNeutral))
        c->chainFlags |= kPullChainDownGoodie;
    leap::Leave(ch);
}

// Step 3: the pull and the tug before the pull down.
void PullChain_pull(GameObject* ch, GizmoPullChain* c, float dt) {
    // Past the tug frame the chain goes from being pulled to tugging; the test on BeingPulled
    // makes the change happen once a pull.
    if ((c->chainFlags & kPullChainBeingPulled) && PullChain_frame(ch) > kPullChainTugFrame)
        c->chainFlags = uint16_t((c->chainFlags & ~kPullChainBeingPulled) | kPullChainTugging);
    ch->ctx.ctxTimer += dt;
    const float length = ch->ctx.ctxDuration > 0.0f ? ch->ctx.ctxDuration : 1.0f;
    // The part of the anim played so far, capped at 1. PullChain_StateControl uses it to pull the
    // character in harder as the anim goes on.
    ch->ctx.ctxTimer2 = std::fmin(ch->ctx.ctxTimer / length, 1.0f);
    if (ch->ctx.ctxTimer < length)
        return;
    const bool strong = PullChain_strong(ch);
    // A weak puller whose pull anim is no longer playing is refused. One who still plays it goes
    // on to the slow pull down.
    if (!strong && !leap::Playing(ch, kPullChainPullAnim)) {
        c->chainFlags |= kPullChainResetRequest;
        leap::Leave(ch);
        // Springing with pullAmount at 0 makes PostUpdate carry out the reset request on its next
        // pass, with no visible spring back.
        c->chainFlags = uint16_t(
            (c->chainFlags & ~(kPullChainBeingPulled | kPullChainTugging | kPullChainPullingDown)) |
            kPullChainSpringing);
        c->pullAmount = 0.0f;
        PullChain_hint(ch, kPullChainHintCannotPull);
        return;
    }
    PullChain_playAnim(ch, kPullChainFinishAnim);
    ch->ctx.ctxTimer2 = 0.0f;
    // From the next update on, PullingDown sends the character to PullChain_pullDown.
    c->chainFlags = uint16_t((c->chainFlags & ~(kPullChainBeingPulled | kPullChainTugging)) |
                             kPullChainPullingDown);
    if (strong)
        PullChain_hint(ch, kPullChainHintCanPull);
}

}  // namespace

// ---------------------------------------------------------------------------
// The chain

GizmoPullChain::~GizmoPullChain() {
    // The chain owns its body in the world, so it is destroyed along with the chain.
    if (body)
        World_DestroyEntity(body);
    body = nullptr;
}

int GizmoPullChain::GetOutputCount() { return 3; }

int GizmoPullChain::GetOutput(int index, int force) {
    // An inactive chain reads as 0 on each output unless the caller forces the read.
    if (!PullChain_active(this) && !force)
        return 0;
    const bool down = (chainFlags & kPullChainDown) != 0;
    switch (index) {
        case 0:
            return down ? 1 : 0;
        case 1:
            return down && (chainFlags & kPullChainDownGoodie) ? 1 : 0;
        case 2:
            return down && (chainFlags & kPullChainDownBaddie) ? 1 : 0;
        default:
            return 0;
    }
}

const char* GizmoPullChain::GetOutputName(int index) {
    static const char* const names[3] = {"Down", "Down(Goodie)", "Down(Baddie)"};
    return index >= 0 && index < 3 ? names[index] : nullptr;
}

int GizmoPullChain::SetActive(int on) {
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    return 1;
}

int GizmoPullChain::SetFinished(int finished, int flagsIn) {
    // With bit 0 set this only asks: the answer is nonzero when the call would change the active
    // state. An active chain asked about finished = 1 gives 1, asked about 0 gives 0.
    if (flagsIn & 1)
        return PullChain_active(this) ? finished : !finished;
    SetActive(!finished);
    return 1;
}

void GizmoPullChain::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    PullChain_bodyInWorld(this);
}

void GizmoPullChain::Init(WorldInfo*) {
    // A chain that is down and set to reset keeps all its bits, so a spring back under way can go
    // on. Otherwise bits outside the mask are dropped.
    if (!((chainFlags & kPullChainDown) && (chainFlags & kPullChainResets)))
        chainFlags &= kPullChainInitKeeps;
    GizmoPullChain_Place(this);
    // Init turns both bits on, so a caller that wants a chain hidden or inactive must set that
    // after Init, as RestoreProgress does.
    flags |= kGizmoVisible | kGizmoActive;
    PullChain_bodyInWorld(this);
}

// The name is read straight into the gizmo's field.
static_assert(kGizmoNameSize == kGizNameField);

int GizmoPullChain::LoadData(WorldInfo* world, int sectionVersion) {
    // Only sections before version 2 hold the name and position at this point. The reads below
    // must keep the order in which SaveData writes.
    if (sectionVersion < 2) {
        if (GizRead_String(name) < 0)
            return 0;
        BinFileReadVec(&position);
    }
    angleY = BinFileReadUShort();
    const uint8_t resets = BinFileReadByte();
    const uint8_t bit2 = BinFileReadByte();
    const uint8_t ground = BinFileReadByte();
    // Only bit 0 of each byte counts, and the other chain bits are left as they are.
    chainFlags =
        uint16_t((chainFlags & ~(kPullChainResets | kPullChainFileBit2 | kPullChainFollowsGround)) |
                 ((resets & 1) ? kPullChainResets : 0) | ((bit2 & 1) ? kPullChainFileBit2 : 0) |
                 ((ground & 1) ? kPullChainFollowsGround : 0));
    char anchorName[kGizNameField];
    // The number reads above are not checked one by one; the count of bytes past the end catches a
    // short record here.
    if (GizRead_String(anchorName) < 0 || BinFileBytesPastEnd() > 0)
        return 0;
    QoSpecialClear(&anchor);
    // An anchor name the scene does not know is no load error: the anchor is cleared and the chain
    // stays at its own position.
    if (anchorName[0] && world && world->levelScene &&
        !QoSpecialFind(world->levelScene, &anchor, anchorName))
        QoSpecialClear(&anchor);
    return 1;
}

int GizmoPullChain::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleY);
    GizWrite_UChar((chainFlags & kPullChainResets) ? 1 : 0);
    GizWrite_UChar((chainFlags & kPullChainFileBit2) ? 1 : 0);
    GizWrite_UChar((chainFlags & kPullChainFollowsGround) ? 1 : 0);
    // A chain without an anchor writes an empty name, which LoadData takes as no anchor.
    GizWrite_String(QoSpecialExists(&anchor) ? QoSpecialGetName(&anchor) : "");
    return 1;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoPullChainManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPullChain* c = PullChain_of(g);
        // An anchored chain follows its anchor even while inactive. Without an anchor, only an
        // active chain that follows the ground is placed again, so others keep the handle point
        // they have.
        if (QoSpecialExists(&c->anchor)) {
            if (const QoVec* at = QoSpecialGetPosition(&c->anchor))
                c->position = *at;
            GizmoPullChain_Place(c);
        } else if (PullChain_active(c) && (c->chainFlags & kPullChainFollowsGround)) {
            GizmoPullChain_Place(c);
        }
        if (c->chainFlags & kPullChainSpringing) {
            // The spring speeds up as it nears the top: 3 a second at a pull of 1, 6 a second
            // close to 0, so a full pull is gone in about 0.23 seconds.
            c->pullAmount -= (2.0f - c->pullAmount) * dt * kPullChainSpringRate;
            if (c->pullAmount <= 0.0f) {
                c->pullAmount = 0.0f;
                // Springing ends only once InUse is clear, and a reset clears InUse after this
                // test. A chain still held therefore drops InUse and its down bits on one pass and
                // Springing on the next.
                if (!(c->chainFlags & kPullChainInUse))
                    c->chainFlags &= uint16_t(~kPullChainSpringing);
                // A chain with neither bit stays down for good as far as this loop goes.
                if (c->chainFlags & (kPullChainResets | kPullChainResetRequest))
                    c->chainFlags &=
                        uint16_t(~(kPullChainResetRequest | kPullChainInUse | kPullChainDownBits));
            }
        }
        if (PullChain_active(c) && !(c->chainFlags & kPullChainMarkerOff)) {
            const float target = (c->chainFlags & kPullChainInUse) ? 0.0f : 1.0f;
            c->glow = SeekValue(c->glow, target, kPullChainGlowRate * dt);
        }
    }
}

void GizmoPullChainManager::Draw(WorldInfo* world, float dt) {
    if (!world)
        return;
    // The models are looked up once, on the first draw that has a level scene. A single missing
    // model leaves the whole kind undrawn.
    if (!modelsLooked && world->levelScene) {
        modelsLooked = 1;
        modelsLoaded = 1;
        for (int32_t i = 0; i < kPullChainModels; ++i)
            if (!QoSpecialFind(world->levelScene, &models[i], kPullChainModelNames[i]))
                modelsLoaded = 0;
    }
    if (!modelsLoaded)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPullChain* c = PullChain_of(g);
        QoSpecialDrawAt(&models[0], &c->chainMatrix);
        QoMtx handle = c->chainMatrix;
        const bool moving = (c->chainFlags & (kPullChainPullingDown | kPullChainSpringing)) != 0;
        const QoVec at =
            moving ? PullChain_pulledPoint(c, c->position, c->pullAmount) : c->handlePoint;
        handle.m[3][0] = at.x;
        handle.m[3][1] = at.y;
        handle.m[3][2] = at.z;
        QoSpecialDrawAt(&models[1], &handle);
        const float frames = QoSpecialGetAnimLength(&models[1]);
        float h = 1.0f;
        // The links run back through their anim as pullAmount falls: with 20 frames and a pull of
        // 0.5, h is 11, and it ends at 1.
        if (c->chainFlags & kPullChainSpringing)
            h = 1.0f + c->pullAmount * frames;
        else if (c->chainFlags & kPullChainPullingDown)
            h = frames;
        else if (c->chainFlags & kPullChainTugging)
            h = c->pullAmount * 30.0f * dt;
        if (c->flags & kGizmoVisible)
            for (int32_t i = 2; i < kPullChainModels; ++i) {
                QoMtx local;
                GetModelInstanceMtx(&models[i], h, &local, 0);
                QoMtx placed;
                // The link's own matrix comes first and the chain's second, so the link moves
                // within the chain's frame and is then put into the world.
                QoMtxMul(&placed, &local, &c->chainMatrix);
                QoSpecialDrawAt(&models[i], &placed);
            }
        if (PullChain_active(c) && !(c->chainFlags & (kPullChainInUse | kPullChainMarkerOff)) &&
            c->glow > 0.0f)
            DrawPulsingMarkers(world, &c->handlePoint, c->groundAngleX, c->groundAngleZ, c->glow,
                               1.0f, -1, -1);
    }
}

void* GizmoPullChainManager::CreateProgress(WorldInfo*) {
    // Three arrays (active, visible, down) with one bit a chain. A level without chains gets no
    // record, and StoreProgress returns early on null.
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(3, gizmos.GetCount()) : nullptr;
}

void GizmoPullChainManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoPullChain_ResetProgress(world, record);
    int32_t i = 0;
    // The bit index is the chain's place in the list, so a record fits only a list in the same
    // order as the one it was stored from.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoPullChain* c = PullChain_of(g);
        const int32_t bits[3] = {(c->flags & kGizmoActive) ? 1 : 0,
                                 (c->flags & kGizmoVisible) ? 1 : 0,
                                 (c->chainFlags & kPullChainDown) ? 1 : 0};
        for (int32_t a = 0; a < 3; ++a)
            if (GizmoProgressItem* item = record->Item(a))
                item->SetBit(i, bits[a]);
    }
}

void GizmoPullChainManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoPullChain* c = PullChain_of(g);
        // Runs even without a record, which leaves every chain active and visible. It must come
        // before the bits are restored, since it would overwrite them.
        c->Init(world);
        if (!record)
            continue;
        const auto bit = [&](int32_t a) {
            const GizmoProgressItem* item = record->Item(a);
            return item && item->GetBit(i);
        };
        c->flags = uint16_t((c->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (bit(0) ? kGizmoActive : 0) | (bit(1) ? kGizmoVisible : 0));
        c->chainFlags = uint16_t((c->chainFlags & ~kPullChainDown) | (bit(2) ? kPullChainDown : 0));
        // Init has already set the body by its own visible bit, so it is set again from the
        // restored one.
        PullChain_bodyInWorld(c);
    }
}

int GizmoPullChainManager::GetSectionVersion() { return kPullChainSectionVersion; }

GizmoBase* GizmoPullChainManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoPullChain;
}

GizmoBase* GizmoPullChainManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                             const QoVec* position, uint16_t, uint16_t yaw,
                                             uint16_t, void*) {
    GizmoPullChain* from = GizmoPullChain_From(source);
    GizmoPullChainManager* m = GizmoPullChain_GetManager(world);
    if (!from || !m)
        return nullptr;
    // The clone goes to the manager of the given world and takes its place and yaw from the
    // arguments. Of the source's settings only the reset and ground bits are copied.
    GizmoPullChain* c = GizmoPullChain_From(m->AddGizmo(world, position, yaw, 0));
    if (c)
        c->chainFlags = uint16_t((c->chainFlags & ~(kPullChainResets | kPullChainFollowsGround)) |
                                 (from->chainFlags & (kPullChainResets | kPullChainFollowsGround)));
    return c;
}

GizmoPullChain* GizmoPullChainManager::FindNearest(const QoVec* point, GameObject* character,
                                                   float* distanceSqr) {
    GizmoPullChain* best = nullptr;
    float bestSq = kPullChainNone;
    // With a null point the loop does not run: the result is null and the distance stays at 1.0e9.
    for (GizmoBase* g = point ? gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoPullChain* c = PullChain_of(g);
        QoVec to = c->position;
        if (character) {
            // For a character only free chains with ground under the handle count, measured to the
            // handle. Without a character each chain counts, measured to its position.
            if (!PullChain_free(c) || c->handlePoint.y == kPullChainNoGround)
                continue;
            to = c->handlePoint;
        }
        const QoVec d = {to.x - point->x, to.y - point->y, to.z - point->z};
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        // The strict test lets the earlier chain in the list win a tie.
        if (sq < bestSq) {
            best = c;
            bestSq = sq;
        }
    }
    if (distanceSqr)
        *distanceSqr = bestSq;
    return best;
}

// ---------------------------------------------------------------------------
// The kind

GizmoPullChain* GizmoPullChain_From(void* gizmo) {
    auto* header = static_cast<GIZMO*>(gizmo);
    // The kind is tested before the cast below, since static_cast checks nothing at run time.
    if (!header || !header->classFlag || GizKind_PullChain < 0 ||
        header->kindIndex != uint8_t(GizKind_PullChain))
        return nullptr;
    return static_cast<GizmoPullChain*>(static_cast<GizmoBase*>(header));
}

GizmoPullChainManager* GizmoPullChain_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_PullChain < 0)
        return nullptr;
    return dynamic_cast<GizmoPullChainManager*>(
        Gizmos_GetManager(world->gizmos, GizKind_PullChain));
}

void GizmoPullChain_Place(GizmoPullChain* c) {
    if (!c)
        return;
    Gizmo_MtxFromAngles(&c->chainMatrix, 0, c->angleY, 0);
    c->chainMatrix.m[3][0] = c->position.x;
    c->chainMatrix.m[3][1] = c->position.y;
    c->chainMatrix.m[3][2] = c->position.z;
    // Behind the chain: the heading turned half round.
    const QoVec back =
        PullChain_turn({0.0f, 0.0f, kPullChainHandleBack}, uint16_t(c->angleY + 0x8000));
    // The probe point keeps the chain's height, and the handle's own height comes from the ground
    // found there. At yaw 0 the point lies kPullChainHandleBack toward -z.
    QoVec at = {c->position.x + back.x, c->position.y, c->position.z + back.z};
    const WorldInfo* world = Gizmo_GetWorld(c);
    if (!world)
        world = WorldInfo_Current;
    const float h = world && world->levelScene
                        ? ProbeGroundHeight(nullptr, &at, kPullChainProbeRange, 0)
                        : kPullChainNoGround;
    // The sentinel is stored unchanged, without the lift, so that FindNearest can recognise it
    // with an exact comparison.
    at.y = h == kPullChainNoGround ? kPullChainNoGround : h + kPullChainHandleLift;
    c->handlePoint = at;
    // The probe gives no slope: the marker lies flat.
    const QoVec up = {0.0f, 1.0f, 0.0f};
    DirToAnglesXZ(&up, &c->groundAngleX, &c->groundAngleZ);
}

void PullChain_UpdateCharacter(WorldInfo* world, GameObject* ch) {
    if (!ch || CharContextId_PullChain < 0)
        return;
    if (!PullChain_inState(ch)) {
        PullChain_offer(world, ch);
        return;
    }
    GizmoPullChain* c = GizmoPullChain_From(ch->ctx.ctxObject);
    // Without a chain no step could end the state, so the character is taken out of it here.
    if (!c) {
        leap::Leave(ch);
        return;
    }
    const float dt = GameFrameTime;
    // PullingDown is tested first, so the pull down wins over bits of the earlier step that may
    // still be set.
    if (c->chainFlags & kPullChainPullingDown)
        PullChain_pullDown(ch, c, dt);
    else if (c->chainFlags & (kPullChainBeingPulled | kPullChainTugging | kPullChainSpringing))
        PullChain_pull(ch, c, dt);
}

int32_t PullChain_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    if (!ch || (ch->modeFlags & kModeFlagHeadingLocked))
        return 1;
    GizmoPullChain* c = GizmoPullChain_From(ch->ctx.ctxObject);
    if (!c)
        return 1;
    const bool strong = PullChain_strong(ch);
    const bool past = (c->chainFlags & kPullChainPastPull) != 0;
    QoVec target = c->handlePoint;
    // A strong puller is sent straight to the end of the pull. A weak one is led along by
    // pullAmount, which PullChain_pullDown raises slowly.
    if (past || ch->anim.startAnim == kPullChainFinishAnim)
        target = PullChain_pulledPoint(c, c->handlePoint, strong ? 1.0f : c->pullAmount);
    // The gain grows from 5 to 15 as ctxTimer2 goes from 0 to 1: at 0.5 it is 10, so a gap of 0.2
    // asks for a speed of 2. The height is left alone.
    const float gain = ch->ctx.ctxTimer2 * 10.0f + 5.0f;
    ch->wantedVel.x = (target.x - ch->pos.x) * gain;
    ch->wantedVel.z = (target.z - ch->pos.z) * gain;
    // For a strong puller the chain follows the character: pullAmount is the flat distance from
    // the handle point over the pull length. For a weak one it is the timer that sets it.
    if (past && strong) {
        const float dx = ch->pos.x - c->handlePoint.x;
        const float dz = ch->pos.z - c->handlePoint.z;
        c->pullAmount = std::sqrt(dx * dx + dz * dz) / kPullChainPullLength;
    }
    return 1;
}

void PullChain_ReleaseCharacter(GameObject* ch) {
    // Works only while the character is still in the pull state, so it has to be called before the
    // context changes.
    if (!ch || !PullChain_inState(ch))
        return;
    GizmoPullChain* c = GizmoPullChain_From(ch->ctx.ctxObject);
    // A chain already down keeps its held bits; PostUpdate clears InUse when it resets.
    if (c && !(c->chainFlags & kPullChainDown))
        c->chainFlags &= uint16_t(~kPullChainHeldBits);
}

int32_t PullChain_HintTest(HintRecord* hint) {
    GizmoPullChainManager* m = GizmoPullChain_GetManager(WorldInfo_Current);
    if (!hint || !m)
        return 0;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        const GizmoPullChain* c = PullChain_of(g);
        if (!(c->flags & kGizmoVisible) || !PullChain_free(c))
            continue;
        float d = 0.0f;
        GameObject* player = Players_FindWithin(&c->handlePoint, kPullChainHintReach, &d);
        if (!player)
            continue;
        const bool strong = PullChain_strong(player);
        // The first free, visible chain with a player near it whose strength fits the hint settles
        // the answer. If the strength does not fit, the search goes on.
        if ((hint->id == kPullChainHintCanPull && strong) ||
            (hint->id == kPullChainHintCannotPull && !strong))
            return 1;
    }
    return 0;
}

void GizmoPullChain_ResetProgress(WorldInfo*, void* progress) {
    // The first two arrays, active and visible, start as ones, so a chain without stored progress
    // is present and not down.
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

GizmoManager* GizmoPullChainManager_Create(WorldInfo* world) {
    // A kind that was not described, or is out of range, gets no manager.
    if (GizKind_PullChain < 0 || GizKind_PullChain >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoPullChainManager(world, uint16_t(GizKind_PullChain));
}

void GizmoPullChain_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "PullChain";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoPullChainManager_Create;
    desc->callbacks.progressDefaults = GizmoPullChain_ResetProgress;
    desc->callbacks.flags = 0x1C0;
    // Until this is set to a valid index, GizmoPullChain_From and GizmoPullChain_GetManager return
    // null.
    GizKind_PullChain = kind;
}
