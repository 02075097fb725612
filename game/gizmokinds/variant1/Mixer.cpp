/*
 * Runs the potion cauldrons of a level: characters drop in ingredients until the recipe is met,
 * and the cauldron then boils. LoadData reads a mixer's record, finds its recipe and pairs each
 * recipe ingredient with a slot, and PostLoad gives the mixer its models. RestoreProgress then
 * runs Init and lays saved progress over it. GizmoMixer_Deposit counts items into the slots and
 * switches the state to mixed, which GetOutput reports. In each frame Update must come before
 * PostUpdate, because it gathers the player-near flag from which PostUpdate fades the panel, while
 * PostUpdate also moves the state, the wobble and the particles.
 */
#include "game/gizmokinds/variant1/Mixer.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qolightning.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/RigidObjects.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/variant1/PotionTable.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelBorrow.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstring>

namespace {

// Added to the probed ground height, so the use point lies just above the floor.
constexpr float kMixerUseLift = 0.005f;
constexpr float kMixerProbeRange = 1.0f;
constexpr float kMixerSourceLift = 1.0f;
constexpr float kMixerPlopLift = 0.25f;
constexpr float kMixerSparkLift = 0.1754f;
constexpr float kMixerPulse = 0.6f;
// Start value of stirTimer and also the divisor that turns it into a 1 to 0 fraction in
// Mixer_wobble, so it must not be zero.
constexpr float kMixerStirTime = 0.12f;
constexpr float kMixerNearPad = 0.95f;
// The two tilt axes have different periods, so they drift against each other and the wobble does
// not look like a plain swing.
constexpr float kMixerPeriodA = 0.27f;
constexpr float kMixerPeriodB = 0.46f;
constexpr float kMixerFadeRate = 4.0f;
// Compared with a timer that runs at three times the frame time, so the gap between bursts is
// about 0.033, not 0.1.
constexpr float kMixerBurstWait = 0.1f;
constexpr float kMixerPi = 3.14159265f;
// Items of a progress record: 0 active, 1 visible, 2 complete, 3 burst count. StoreProgress,
// RestoreProgress and GizmoMixer_ResetProgress use these indexes as plain numbers and must change
// together.
constexpr int32_t kMixerProgressItems = 4;
// The potion name field of a .giz record (63 characters and the zero).
constexpr int32_t kMixerNameField = 64;
// An index into the world's specials; Draw checks that the table is longer than this before it
// reads the entry.
constexpr int32_t kMixerMarkerSpecial = 62;
// The shared specials of the manager, and the word of a potion's name that
// boils it in the dark pair.
constexpr const char* kMixerSpecialNames[5] = {"Cauldron", "CauldronBoil", "PotionCup",
                                               "CauldronDark", "CauldronDarkBoil"};
constexpr const char* kMixerDarkWord = "dark";
// The cauldron particles outside the mixed state.
constexpr const char* kMixerSimmerParticle = "PotionSimmer";

// Stays -1 until GizmoMixer_Describe stores the number given at registration. While it is negative
// no manager is made and the lookups return null.
int32_t GizKind_Mixer = -1;

// An unchecked cast: it relies on the manager's list holding only gizmos made by its own
// CreateGizmo.
GizmoMixer* Mixer_of(GizmoBase* g) { return static_cast<GizmoMixer*>(g); }

void Mixer_effect(const char* name, const QoVec* at) {
    const int32_t type = Vfx_FindByName(name);
    if (type >= 0)
        Particles_FireEffect(type, at, 1.0f);
}

// Accepts null because PostLoad leaves a model unset when the level lacks the shared special.
void Mixer_showModel(ZuboSpecial* model, bool on) {
    if (model && model->sceneObject)
        model->sceneObject->SetVisible(on ? 1 : 0);
}

// Places both models, the hidden one too, so that neither is left at an old place. Mixer_wobble
// later moves only the one on show.
void Mixer_placeModels(GizmoMixer* m, const QoMtx* matrix) {
    for (ZuboSpecial* model : {m->cauldron, m->boil})
        if (model)
            model->SetWorldMatrix(matrix);
}

QoVec Mixer_raised(const GizmoMixer* m, float lift) {
    return {m->position.x, m->position.y + lift, m->position.z};
}

// Advances a stir phase by the frame time over its period, wrapped to 0..1.
float Mixer_advance(float phase, float dt, float period) {
    // For example, phase 0.9 with dt 0.054 and period 0.27 gains 0.2 and wraps from 1.1 to 0.1.
    phase += dt / period;
    if (phase > 1.0f || phase < 0.0f)
        phase = std::fmod(phase, 1.0f);
    // fmod keeps the sign, so a negative step leaves a negative remainder: -0.1 becomes 0.9.
    if (phase < 0.0f)
        phase += 1.0f;
    return phase;
}

// Advances toward 0.5 and stops there; a phase above it wraps past 1 first.
float Mixer_settle(float phase, float dt, float period) {
    // The exact value is the resting mark: PostUpdate compares both phases with 0.5 by equality to
    // end the stirring.
    if (phase == 0.5f)
        return phase;
    const bool below = phase < 0.5f;
    float next = phase + dt / period;
    // From below, a step across the middle is cut to exactly 0.5: 0.45 plus 0.1 gives 0.5, not
    // 0.55.
    if (below)
        return next >= 0.5f ? 0.5f : next;
    if (next > 1.0f) {
        // A long frame can wrap and pass the middle in one step, as when 0.9 goes to 1.7 and then
        // 0.7; that also stops at 0.5 instead of going round again.
        next = std::fmod(next, 1.0f);
        return next >= 0.5f ? 0.5f : next;
    }
    return next;
}

// The model the wobble moves: the boiling one when shown, else the cauldron.
void Mixer_wobble(GizmoMixer* m) {
    if (!m->boilShown && !m->cauldronShown)
        return;
    QoMtx mtx = m->placement;
    // The translation is cleared so that the turns and the scale act about the cauldron's own
    // origin; the position is written back after them.
    mtx.m[3][0] = mtx.m[3][1] = mtx.m[3][2] = 0.0f;
    float a = 10.0f, k = 1.0f;
    if (m->state == kMixerStirred) {
        float u = m->stirTimer * kMixerStirTime != 0.0f ? m->stirTimer / kMixerStirTime : 0.0f;
        // A splash starts with a wide swing that dies down with the timer: a is 40 when the timer
        // is full and 20 when half of it is left, against a steady 10 in the other states.
        a = 40.0f * u;
        // The timer keeps falling below zero while the phases settle, so it is held at zero here
        // to keep the scale from dropping under 1.
        if (m->stirTimer < 0.0f)
            m->stirTimer = 0.0f;
        u = m->stirTimer / kMixerStirTime;
        // The model swells by a quarter at the start of a splash and is back at its own size when
        // the timer reaches zero.
        k = 1.0f + 0.25f * std::sin(kMixerPi * 0.5f * u);
    }
    const float sA = std::sin(kMixerPi * m->stirA);
    const float sB = std::sin(kMixerPi * m->stirB);
    // 182.04445 is 65536 / 360, degrees to angle units. The sine is 1 at phase 0.5, so the tilt is
    // zero there; at phase 0 or 1 with a = 10 it is -5 degrees, about -910 units.
    const int32_t ax = int32_t(int16_t(int32_t(a / 2.0f * (sA - 1.0f) * 182.04445f)));
    const int32_t az = int32_t(int16_t(int32_t(a / 2.0f * (sB - 1.0f) * 182.04445f)));
    QoMtxRotateX(&mtx, ax);
    QoMtxPreRotateZ(&mtx, az);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            mtx.m[r][c] *= k;
    mtx.m[3][0] = m->position.x;
    mtx.m[3][1] = m->position.y;
    mtx.m[3][2] = m->position.z;
    m->modelMatrix = mtx;
    m->modelScale = k;
    // The boiling model wins when it is on show. Either pointer can be null, and the matrix is
    // then still kept in modelMatrix.
    if (ZuboSpecial* shown = m->boilShown ? m->boil : m->cauldron)
        shown->SetWorldMatrix(&mtx);
}

// Plays off the bursts left in burstCount, one at a time, while the mixer is complete; without
// kMixerComplete the count just runs down with no effect.
void Mixer_bursts(GizmoMixer* m, float dt) {
    if (m->burstCount == 0)
        return;
    if (!(m->mixFlags & kMixerComplete)) {
        // The result is cut to a whole number, so a normal frame takes one off: 5 - 0.016 is
        // 4.984, stored as 4.
        const float left = float(m->burstCount) - dt;
        m->burstCount = uint8_t(left > 0.0f ? int32_t(left) : 0);
        return;
    }
    if (m->burstTimer < kMixerBurstWait) {
        m->burstTimer += 3.0f * dt;
        return;
    }
    // The count goes into the phase, so successive bursts land at scattered points and not in one
    // spot.
    const float e = float(m->burstCount) * 2.25f + GameTime;
    const float s = std::sin(2.0f * kMixerPi * std::fmod(e, 5.0f) / 5.0f);
    const float g = std::fmod(e, 2.0f);
    // The points lie on a narrowing cone: with s = -1 the burst is 0.13 up at radius 0.245, with s
    // = 1 it is 0.63 up at radius 0.035. The value g runs from 0 to 2, which is one full turn.
    const QoVec at = {m->position.x + 0.14f * std::sin(kMixerPi * g) * (1.0f - 0.75f * s),
                      m->position.y + 0.38f + 0.25f * s,
                      m->position.z + 0.14f * std::cos(kMixerPi * g) * (1.0f - 0.75f * s)};
    GizmoBuildIt_SlabBurst(&at);
    --m->burstCount;
    m->burstTimer = 0.0f;
}

// Mixed keeps both phases running for good, and stirred does so while its timer lasts. After that
// they must use Mixer_settle, since only it is sure to land on exactly 0.5; the other states
// merely ease toward the middle.
void Mixer_stir(GizmoMixer* m, float dt) {
    if (m->state == kMixerMixed || (m->state == kMixerStirred && m->stirTimer > 0.0f)) {
        m->stirA = Mixer_advance(m->stirA, dt, kMixerPeriodA);
        m->stirB = Mixer_advance(m->stirB, dt, kMixerPeriodB);
    } else if (m->state == kMixerStirred) {
        m->stirA = Mixer_settle(m->stirA, dt, kMixerPeriodA);
        m->stirB = Mixer_settle(m->stirB, dt, kMixerPeriodB);
    } else {
        m->stirA = LerpFrameScaled(m->stirA, 0.5f, 0.5f);
        m->stirB = LerpFrameScaled(m->stirB, 0.5f, 0.5f);
    }
}

// A string of the section into a buffer of `capacity` bytes (a longer one is
// cut); false for a damaged length or one past the end of the section.
bool Mixer_readString(char* buffer, int32_t capacity) {
    // Cleared first, so that the bytes behind a short string are zero and not left over from the
    // stack.
    std::memset(buffer, 0, size_t(capacity));
    return GizRead_String(buffer, capacity) >= 0 && BinFileBytesPastEnd() <= 0;
}

}  // namespace

int32_t GizmoMixer_BodyKind = -1;
uint16_t GizmoMixer_MarkerAngle = 0;

// ---------------------------------------------------------------------------
// The mixer

void GizmoMixer::Reset() {
    mix = Mixture{};
    for (MixerSlot& s : slots)
        s = MixerSlot{};
    QoMtxSetIdentity(&placement);
    modelMatrix = placement;
    burstCount = 0;
    body = 0;
    usePoint = {};
    burstTimer = 0.0f;
    groundTiltX = groundTiltZ = 0;
    depositPulse = 0.0f;
    state = kMixerIdle;
    mode = 0;
    lastDeposited = 0;
    stirA = stirB = stirTimer = 0.0f;
    mixFlags = 0;
}

// Slot i belongs to ingredient i of the recipe, a pairing that Required, the panel and the deposit
// code all rely on. Filling also sets the deposited counts back to their start.
void GizmoMixer::FillSlots(WorldInfo* world) {
    for (MixerSlot& s : slots)
        s = MixerSlot{};
    const MixRecipe* p = Potion();
    if (!p)
        return;
    for (int32_t i = 0; i < p->ingredientCount && i < kMixRecipeIngredients; ++i)
        slots[i].typeIndex = GizItems_FindTypeIndex(world, p->ingredients[i].name);
}

// Gives 0 for an index outside the recipe or when there is no potion, so callers can loop over all
// kMixRecipeIngredients slots without knowing the recipe's length.
int32_t GizmoMixer::Required(int32_t i) const {
    const MixRecipe* p = Potion();
    if (!p || i < 0 || i >= p->ingredientCount || i >= kMixRecipeIngredients)
        return 0;
    return p->ingredients[i].count;
}

int32_t GizmoMixer::Missing() const {
    int32_t missing = 0;
    for (int32_t i = 0; i < kMixRecipeIngredients; ++i) {
        const int32_t left = Required(i) - slots[i].deposited;
        // A surplus in one slot counts as 0, so it cannot hide a lack in another: needs of 3 and 2
        // against deposits of 1 and 2 give 2.
        missing += left > 0 ? left : 0;
    }
    return missing;
}

int GizmoMixer::GetOutputCount() { return 3; }

int GizmoMixer::GetOutput(int index, int) {
    switch (index) {
        case 0:
            return state == kMixerFilled ? 1 : 0;
        case 1:
            return state == kMixerMixed ? 1 : 0;
        case 2:
            return Active() ? 1 : 0;
        default:
            return 0;
    }
}

const char* GizmoMixer::GetOutputName(int index) {
    static const char* const names[3] = {"Filled", "Mixed", "Active"};
    return index >= 0 && index < 3 ? names[index] : "DEFAULT";
}

void GizmoMixer::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void GizmoMixer::Init(WorldInfo* world) {
    // The use point lies on the ring in front of the mixer: the local point on the z axis is
    // turned by the yaw and then moved to the position. With yaw 0 that is position.z plus the
    // ring radius.
    QoVec local = {0.0f, 0.0f, kMixerRingRadius}, turned;
    QoVecRotateY(&turned, &local, angleY);
    usePoint = {turned.x + position.x, turned.y + position.y, turned.z + position.z};
    if (world && world->levelScene) {
        GroundProbe_FlagNext();
        const float h = ProbeGroundHeight(nullptr, &usePoint, kMixerProbeRange, 0);
        if (h != kGameObjectNoGround) {
            usePoint.y = h + kMixerUseLift;
            // The probe gives no slope: the use point lies flat.
            const QoVec up = {0.0f, 1.0f, 0.0f};
            DirToAnglesXZ(&up, &groundTiltX, &groundTiltZ);
        } else {
            // No ground was found, so the height itself carries the no-ground mark; code that
            // reads usePoint.y has to expect that value.
            usePoint.y = kGameObjectNoGround;
        }
    }
    flags |= kGizmoVisible | kGizmoActive;
    // Clears completion, so saved progress must be applied after Init, as RestoreProgress does.
    mixFlags &= uint8_t(~(kMixerComplete | kMixerPlayerNear));
    depositPulse = 0.0f;
    lastDeposited = 0;
    QoMtxSetRotY(&placement, angleY);
    QoMtxAddTrans(&placement, &position);
    modelMatrix = placement;
    Mixer_placeModels(this, &placement);
    cauldronShown = 1;
    boilShown = 0;
    Mixer_showModel(cauldron, true);
    Mixer_showModel(boil, false);
    // Taken again from the position, so a change made after LoadData still reaches the mixture.
    mix.zonePoint = position;
}

int GizmoMixer::LoadData(WorldInfo* world, int v) {
    char potionName[kMixerNameField];
    // The stream has no field marks, so the order of reads is the format: version 3 holds yaw and
    // potion name, version 4 adds the time, 5 the radius and three flags, 6 the mode. Missing
    // fields become zero.
    if (v >= 3) {
        SetYaw(uint16_t(BinFileReadShort()));
        if (!Mixer_readString(potionName, kMixerNameField))
            return 0;
        // Only version 4 has this second string. It is read just to move the stream on; reading it
        // for later versions would swallow the time that follows.
        if (v == 4) {
            char dropped[kMixerNameField];
            if (!Mixer_readString(dropped, kMixerNameField))
                return 0;
        }
        mix.time = v >= 4 ? BinFileReadFloat() : 0.0f;
        mix.zoneRadius = v >= 5 ? BinFileReadFloat() : 0.0f;
        mixFlags &= uint8_t(~(kMixerZoneBound | kMixerEndsOutside | kMixerRenews));
        if (v >= 5) {
            if (BinFileReadByte())
                mixFlags |= kMixerZoneBound;
            if (BinFileReadByte())
                mixFlags |= kMixerEndsOutside;
            if (BinFileReadByte())
                mixFlags |= kMixerRenews;
        }
        mode = v >= 6 ? BinFileReadChar() : 0;
        if (BinFileBytesPastEnd() > 0)
            return 0;
        mix.recipe = PotionTable_Find(potionName);
    } else {
        // The older layout: name, position, yaw and records that are dropped;
        // the mixer brews the table's first potion.
        if (v == 2) {
            if (!Mixer_readString(name, kGizmoNameSize))
                return 0;
        } else {
            // The field has a fixed 16 bytes and may come without an end, so the last byte is
            // forced to zero.
            BinFileRead(name, 16);
            name[15] = '\0';
        }
        BinFileReadVec(&position);
        SetYaw(uint16_t(BinFileReadShort()));
        BinFileReadByte();
        const uint8_t n = BinFileReadByte();
        // The end check stops the loop early when a damaged count is larger than the data that is
        // left.
        for (int32_t i = 0; i < n && BinFileBytesPastEnd() <= 0; ++i) {
            const uint8_t c = BinFileReadByte();
            char skip[256];
            // The length is one byte, at most 255, so it fits the 256-byte buffer.
            BinFileRead(skip, c);
            BinFileReadByte();
        }
        if (BinFileBytesPastEnd() > 0)
            return 0;
        mix.recipe = PotionTable_Record(0);
        // A first table entry with an empty name counts as no potion at all.
        if (mix.recipe && !mix.recipe->name[0])
            mix.recipe = nullptr;
    }
    // Only the three option bits go into the mixture; run-time bits such as kMixerComplete stay in
    // mixFlags.
    mix.options = mixFlags & (kMixerZoneBound | kMixerEndsOutside | kMixerRenews);
    mix.kindFlag = mode;
    mix.zonePoint = position;
    FillSlots(world);
    // An older record returns 0 even when it was read in full, so 0 does not by itself mean
    // damaged data.
    return v >= 3 ? 1 : 0;
}

// Writes the fields in the order LoadData reads them for version 6 and later. A change here needs
// the same change there and a new section version.
int GizmoMixer::SaveData(GizSaveContext*) {
    GizWrite_Short(int16_t(angleY));
    GizWrite_String(Potion() ? Potion()->name : "noPotion");
    GizWrite_Float(mix.time);
    GizWrite_Float(mix.zoneRadius);
    GizWrite_UChar((mixFlags & kMixerZoneBound) ? 1 : 0);
    GizWrite_UChar((mixFlags & kMixerEndsOutside) ? 1 : 0);
    GizWrite_UChar((mixFlags & kMixerRenews) ? 1 : 0);
    GizWrite_Char(mode);
    return 1;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoMixerManager::Update(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoMixer* m = Mixer_of(g);
        if (!m->Shown() || !m->Active())
            continue;
        // Both flags are gathered afresh each frame. A hidden or inactive mixer was skipped above
        // and keeps its old ones.
        m->mixFlags &= uint8_t(~(kMixerInUse | kMixerPlayerNear));
        // lastDeposited lives as long as the pulse that GizmoMixer_Deposit started and is cleared
        // on the first frame that finds the pulse run out.
        if (m->depositPulse > 0.0f) {
            m->depositPulse -= dt;
        } else {
            m->depositPulse = 0.0f;
            m->lastDeposited = 0;
        }
        // A mixed cauldron takes no more items, so its near flag stays cleared and its panel fades
        // out.
        if (m->state == kMixerMixed)
            continue;
        for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c)) {
            if (!Char_IsPlayerOrRidden(c))
                continue;
            const float dx = c->pos.x - m->position.x, dy = c->pos.y - m->position.y,
                        dz = c->pos.z - m->position.z;
            // Squares are compared to save a root, with height included: a radius of 0.3 gives a
            // reach of 1.25, so the squared distance must be below 1.5625.
            const float r = c->radius + kMixerNearPad;
            if (dx * dx + dy * dy + dz * dz < r * r)
                m->mixFlags |= kMixerPlayerNear;
        }
    }
}

void GizmoMixerManager::PostUpdate(WorldInfo*, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoMixer* m = Mixer_of(g);
        // The models are chosen from the state before it may change below, so a switch made in
        // this pass is shown on the next one.
        m->cauldronShown = m->Shown() && m->state != kMixerMixed;
        m->boilShown = m->Shown() && m->state == kMixerMixed;
        Mixer_showModel(m->cauldron, m->cauldronShown);
        Mixer_showModel(m->boil, m->boilShown);
        // Mode 1 and recipes without ingredients boil with no deposit. Only the state changes
        // here; kMixerComplete stays as it was.
        if (m->state != kMixerMixed &&
            (m->mode == 1 || (m->Potion() && !m->Potion()->ingredientCount)))
            m->state = kMixerMixed;
        Mixer_bursts(m, dt);
        Mixer_wobble(m);
        Mixer_stir(m, dt);
        if (m->Shown()) {
            const int32_t type =
                Vfx_FindByName(m->state == kMixerMixed ? "PotionSpark" : kMixerSimmerParticle);
            if (type >= 0) {
                VuVec at;
                static_cast<QoVec&>(at) = Mixer_raised(m, kMixerSparkLift);
                Particles_EmitAt(type, &at, nullptr, 11, dt, nullptr, nullptr);
            }
        }
        m->panelFade = SeekValue(m->panelFade, (m->mixFlags & kMixerPlayerNear) ? 1.0f : 0.0f,
                                 kMixerFadeRate * dt);
        if (m->state == kMixerStirred) {
            m->stirTimer -= dt;
            // Both axes must have come to rest as well as the timer, or the model would jump when
            // the idle state takes over.
            if (m->stirTimer <= 0.0f && m->stirA == 0.5f && m->stirB == 0.5f)
                m->state = kMixerIdle;
        }
    }
}

void GizmoMixerManager::Draw(WorldInfo* world, float dt) {
    if (!world || world->specialCount <= kMixerMarkerSpecial ||
        !world->specials[kMixerMarkerSpecial].present)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        const GizmoMixer* m = Mixer_of(g);
        if (!ringPlacement || (m->mixFlags & kMixerComplete))
            continue;
        // Angle units are 65536 to a turn, so the 16-bit sum wraps by itself at a full circle. The
        // angle is shared and moves on once for each mixer drawn, by half a turn per unit of dt.
        GizmoMixer_MarkerAngle = uint16_t(GizmoMixer_MarkerAngle + int32_t(dt * 32768.0f));
        const float a = float(GizmoMixer_MarkerAngle) * (2.0f * kMixerPi / 65536.0f);
        const QoVec at = {m->position.x + kMixerRingRadius * std::cos(a), m->usePoint.y,
                          m->position.z + kMixerRingRadius * std::sin(a)};
        GameMessages_AddText("x", &at, 1.0f, nullptr, 1.0f, 255, 255, 255, 0x87, 0.0f);
    }
}

void GizmoMixerManager::DrawOverlay(void* target, float) {
    if (!target)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoMixer* m = Mixer_of(g);
        // Written as a negated test, so a fade that is not a number is skipped too.
        if (!(m->panelFade > 0.0f) || m->mode == 1)
            continue;
        if (m->Missing() == 0 && m->state != kMixerMixed && !(m->mixFlags & kMixerPlayerNear))
            continue;
        const QoVec at = Mixer_raised(m, 0.25f);
        GameMessageRequest r = GameMessageDefaultRequest;
        r.position = &at;
        r.scale = r.endScale = 0.42f;
        r.flags = 0xD1;
        r.kind = 4;
        r.onDraw = MixerPanel_Draw;
        // MixerPanel_Draw gets its mixer back through this raw pointer, so the mixer must still
        // exist when the message is drawn. When no message could be added there is simply no
        // panel.
        if (GameMessage* added = GameMessages_Add(&r))
            added->matchObject = m;
    }
}

// Draws one spinning icon for each item still missing, stacked upward from the message's point.
void MixerPanel_Draw(const QoCamera*, GameMessage* message, const QoVec* point, float size) {
    const auto* m =
        message && point ? static_cast<const GizmoMixer*>(message->matchObject) : nullptr;
    if (!m)
        return;
    // One full turn every 2.5 of game time: at 1.25 the angle is 32768, half a turn.
    const int32_t spin = int32_t(std::fmod(GameTime, 2.5f) / 2.5f * 65536.0f);
    QoVec at = *point;
    WorldInfo* world = WorldInfo_Current;
    for (int32_t i = 0; i < kMixRecipeIngredients; ++i) {
        const int32_t missing = m->Required(i) - m->slots[i].deposited;
        if (missing <= 0)
            continue;
        const GizItemType* type = GizItemTypes_FindByIndex(world, m->slots[i].typeIndex);
        const ZuboSpecial* icon = type && type->objectName[0]
                                      ? Level_FindSpecial(nullptr, world, type->objectName)
                                      : nullptr;
        const QoHSpecial* h = icon ? icon->GetHandle() : nullptr;
        // An ingredient without a drawable icon is left out and takes no room in the stack.
        if (!h || !QoSpecialExists(h))
            continue;
        QoVec lo, hi;
        QoSpecialGetBounds(h, &lo, &hi);
        const float height = hi.y - lo.y;
        for (int32_t k = 0; k < missing; ++k) {
            // Half the height goes before and half after, since the icon is drawn at its middle.
            // With height 0.4 the first two sit at 0.2 and 0.65. The point is not set back between
            // ingredients, so they form one column.
            at.y += height * 0.5f;
            DrawModelScreenFaded(at.x, at.y, at.z, size, size, size, 0, spin, 0, h, 2,
                                 m->panelFade);
            at.y += 0.05f + height * 0.5f;
        }
    }
}

// Shows the current piece of a building in flight from the nearest mixer to its end pose, with a
// lightning beam behind it.
void GizmoMixerManager::DrawBuildItPiece(GizmoBuildIt* b, int32_t) {
    if (!b || !b->beingBuilt || b->state != kBuildItUnbuilt || !b->items || b->items->count <= 0)
        return;
    const GizBuildItItem* piece = b->items->Item(b->placed);
    if (!piece)
        return;
    // No character is passed, so hidden and inactive mixers count as sources too and plain
    // distance decides.
    const GizmoMixer* source = GizmoMixers_FindNearest(this, &b->pileCentre, nullptr, nullptr);
    if (!source)
        return;
    QoVec from;
    GizmoMixer_GetSourcePoint(source, &from);
    // The timer counts down: 0.75 left of a duration of 1 gives t = 0.25. A zero duration gives 0,
    // so nothing is drawn.
    const float t = b->pieceDuration != 0.0f ? 1.0f - b->pieceTimer / b->pieceDuration : 0.0f;
    // Before its first step the piece is still in the cauldron: nothing
    // to draw yet.
    if (!(t > 0.0f))
        return;
    QoMtx pose;
    {
        QoQuat a, e, q;
        QoMtxToQuat(&piece->startPose, &a);
        QoMtxToQuat(&piece->endPose, &e);
        QoQuatSlerp(&q, &a, &e, t);
        QoQuatToMtx(&q, &pose);
        const QoVec end = GizBuildIt_Translation(piece->endPose);
        // The path starts at the mixer's source point; the piece's start pose gives only its first
        // orientation.
        const QoVec at = {from.x + (end.x - from.x) * t, from.y + (end.y - from.y) * t,
                          from.z + (end.z - from.z) * t};
        pose.m[3][0] = at.x;
        pose.m[3][1] = at.y;
        pose.m[3][2] = at.z;
        pose.m[3][3] = 1.0f;
        const QoVec delta = {at.x - from.x, at.y - from.y, at.z - from.z};
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        // A new random alpha on each call makes the beam flicker.
        const uint32_t alpha = uint32_t(float(Rand16()) * 0.0019531548f);
        QoLightningAdd(0, 0.0001f, 0.02f, 0.001f, &from, &delta, (alpha << 24) | 0xF0u, 0.2f,
                       length);
    }
    if (piece->object)
        if (const QoHSpecial* h = piece->object->GetHandle())
            QoSpecialDraw(h, &pose, 0);
}

void* GizmoMixerManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    // Null when the level has no mixers; the store and restore calls both accept that.
    return n > 0 ? GizmoProgress_CreateWithByteArray(kMixerProgressItems, n) : nullptr;
}

void GizmoMixerManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoMixer_ResetProgress(world, record);
    // The entry number is the mixer's place in the list, so the list must have the same order when
    // the progress is restored. Deposited counts and the state are not stored.
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoMixer* m = Mixer_of(g);
        if (GizmoProgressItem* a = record->Item(0))
            a->SetBit(i, m->Active());
        if (GizmoProgressItem* v = record->Item(1))
            v->SetBit(i, m->Shown());
        if (GizmoProgressItem* c = record->Item(2))
            c->SetBit(i, (m->mixFlags & kMixerComplete) ? 1 : 0);
        if (GizmoProgressItem* b = record->Item(3))
            b->SetByte(i, m->burstCount);
    }
}

void GizmoMixerManager::RestoreProgress(WorldInfo* world, void* progress) {
    depositAllowed = drinkAllowed = ringPlacement = 1;
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoMixer* m = Mixer_of(g);
        // Runs even without a record, in which case Init's active and visible start stands.
        m->Init(world);
        if (!record)
            continue;
        const auto bit = [&](int32_t a) {
            const GizmoProgressItem* item = record->Item(a);
            return item && item->GetBit(i) ? 1 : 0;
        };
        int32_t active, complete, visible, bursts;
        if (m->mode == 1) {
            // Mode 1 ignores the record: in story mode the mixer is off and hidden, otherwise it
            // is active, visible and complete with one burst to play.
            active = complete = visible = bursts = Game_IsStoryMode() ? 0 : 1;
        } else {
            active = bit(0);
            complete = bit(2);
            visible = bit(1);
            const GizmoProgressItem* b = record->Item(3);
            bursts = b ? b->GetByte(i) : 0;
        }
        m->SetActive(active);
        m->mixFlags = uint8_t((m->mixFlags & ~kMixerComplete) | (complete ? kMixerComplete : 0));
        m->SetVisible(visible);
        m->burstCount = uint8_t(bursts);
    }
}

int GizmoMixerManager::GetSectionVersion() { return kMixerSectionVersion; }

void GizmoMixerManager::ResetForLoad(WorldInfo* world) {
    GizmoManager::ResetForLoad(world);
    // Must run before PostLoad, which makes the mixers' models from these specials. The index
    // follows kMixerSpecialNames, and a missing special stays null.
    for (int32_t i = 0; i < 5; ++i)
        shared[i] = world ? Level_FindSpecial(nullptr, world, kMixerSpecialNames[i]) : nullptr;
}

void GizmoMixerManager::PostLoad(WorldInfo* world) {
    GizmoManager::PostLoad(world);
    auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr;
    if (!list)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoMixer* m = Mixer_of(g);
        QoMtx at;
        QoMtxSetIdentity(&at);
        QoMtxAddTrans(&at, &m->position);
        const bool dark = m->Potion() && QoStrIStr(m->Potion()->name, kMixerDarkWord);
        // Only a missing model is added, so a second pass does not make another. The matrix holds
        // just the position; the yaw comes when Init places the models.
        if (!m->cauldron && shared[0])
            m->cauldron = list->Add(shared[0], &at, m, 1);
        if (const ZuboSpecial* boil = dark ? shared[4] : shared[1]; !m->boil && boil)
            m->boil = list->Add(boil, &at, m, 1);
        Mixer_showModel(m->cauldron, true);
        Mixer_showModel(m->boil, false);
    }
}

GizmoBase* GizmoMixerManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    auto* m = new GizmoMixer;
    m->Reset();
    return m;
}

void GizmoMixerManager::CreateBodies(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoMixer* m = Mixer_of(g);
        // Takes the placement as it stands, so Init has to have run or the body would be made at
        // the identity. A body of -1 means no body kind is set.
        m->body = GizmoMixer_BodyKind == -1
                      ? -1
                      : RigidObject_CreateOfKind(&m->placement, GizmoMixer_BodyKind);
    }
}

// ---------------------------------------------------------------------------
// The kind

void GizmoMixer_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // The two leading items are active and visible, the start a mixer also gets from Init.
    GizmoProgress_SetLeadingOnes(record, 2);
    if (GizmoProgressItem* b = record->Item(3))
        for (int32_t i = 0; i < b->entryCount; ++i)
            b->SetByte(i, 0);
}

GizmoManager* GizmoMixer_CreateManager(WorldInfo* world) {
    // GizmoMixer_Describe has to have run first, since it sets the kind number.
    if (GizKind_Mixer < 0 || GizKind_Mixer >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoMixerManager(world, uint16_t(GizKind_Mixer));
}

void GizmoMixer_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Mixer";
    desc->prefix = "mxr";
    desc->word = 0;
    desc->callbacks.createManager = GizmoMixer_CreateManager;
    desc->callbacks.progressDefaults = GizmoMixer_ResetProgress;
    desc->callbacks.flags = 0x83;
    GizKind_Mixer = kind;
}

// Checks the header's class flag and kind number before the downcast, which makes no check of its
// own. The pointer must really lead to a GIZMO header, as it is read before anything is known
// about it.
GizmoMixer* GizmoMixer_From(void* gizmo) {
    auto* header = static_cast<GIZMO*>(gizmo);
    if (!header || !header->classFlag || GizKind_Mixer < 0 ||
        header->kindIndex != uint8_t(GizKind_Mixer))
        return nullptr;
    return static_cast<GizmoMixer*>(static_cast<GizmoBase*>(header));
}

GizmoMixerManager* GizmoMixer_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Mixer < 0)
        return nullptr;
    // A manager of another type under this kind number gives null.
    return dynamic_cast<GizmoMixerManager*>(Gizmos_GetManager(world->gizmos, GizKind_Mixer));
}

int32_t GizmoMixer_NeedsItem(GizmoMixer* mixer, GizItem* item) {
    if (!mixer || !item || !item->type || !mixer->Potion())
        return 0;
    // The first slot of the item's type decides the answer; a full slot gives 0 and later slots
    // are not looked at.
    for (int32_t i = 0; i < mixer->Potion()->ingredientCount && i < kMixRecipeIngredients; ++i)
        if (mixer->slots[i].typeIndex == item->type->typeIndex)
            return mixer->slots[i].deposited < mixer->Required(i) ? 1 : 0;
    return 0;
}

// Counts an item in and completes the mix once no slot is short. With needs A 2 and B 1: the first
// A leaves slot 0 at 1 and returns; B fills slot 1 but returns because A is short; the second A
// fills slot 0, slot 1 is full, and the mixer becomes mixed.
void GizmoMixer_Deposit(GizmoMixer* m, GizItem* item) {
    if (!m || !item)
        return;
    const QoVec at = Mixer_raised(m, kMixerPlopLift);
    Sfx_Play(kMixerPlopSound, &at, 0);
    const MixRecipe* p = m->Potion();
    const int32_t n = p ? p->ingredientCount : 0;
    const int32_t type = item->type ? item->type->typeIndex : -1;
    bool complete = true;
    for (int32_t i = 0; i < n && i < kMixRecipeIngredients; ++i) {
        MixerSlot& s = m->slots[i];
        if (s.typeIndex == type) {
            if (s.deposited < m->Required(i)) {
                ++s.deposited;
                m->depositPulse = kMixerPulse;
                m->lastDeposited = s.typeIndex;
                Mixer_effect("PotionBubble", &at);
            }
            if (s.deposited < m->Required(i) || !complete)
                return;
        } else if (s.deposited < m->Required(i)) {
            // An earlier slot is short, so the mix cannot finish now, but the loop goes on because
            // the item's own slot may still follow.
            complete = false;
        }
    }
    if (!complete)
        return;
    m->mixFlags |= kMixerComplete;
    m->state = kMixerMixed;
    Mixer_effect("PotionDone", &m->position);
}

void GizmoMixer_Splash(GizmoMixer* m, GizItem* item) {
    if (!m || !item)
        return;
    // Only an idle mixer starts to wobble; a splash during the wobble does not restart the timer
    // but still gives its sound and bubble. Nothing is counted into the slots.
    if (m->state == kMixerIdle) {
        m->state = kMixerStirred;
        m->stirTimer = kMixerStirTime;
    }
    const QoVec at = Mixer_raised(m, kMixerPlopLift);
    Sfx_Play(kMixerPlopSound, &at, 0);
    Mixer_effect("PotionBubble", &at);
}

// Gives the nearest mixer, or null when there is none. A null manager or point leaves the loop
// empty.
GizmoMixer* GizmoMixers_FindNearest(GizmoMixerManager* manager, const QoVec* point,
                                    const GameObject* character, float* distance) {
    GizmoMixer* best = nullptr;
    float bestMeasure = kMixerNone;
    for (GizmoBase* g = manager && point ? manager->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoMixer* m = Mixer_of(g);
        // A character can only be sent to a mixer that is shown and active; without a character
        // every mixer counts.
        if (character && !(m->Shown() && m->Active()))
            continue;
        const float dx = m->position.x - point->x, dy = m->position.y - point->y,
                    dz = m->position.z - point->z;
        float measure = dx * dx + dy * dy + dz * dz;
        if (character && manager->ringPlacement)
            measure = std::fabs(measure - kMixerRingRadiusSq);
        if (measure < bestMeasure) {
            bestMeasure = measure;
            best = m;
        }
    }
    // This is the squared measure, or the ring difference of squares, not a length. It stays
    // kMixerNone when nothing was found.
    if (distance)
        *distance = bestMeasure;
    return best;
}

// Returns null and leaves the output unwritten when either pointer is null.
QoVec* GizmoMixer_GetSourcePoint(const GizmoMixer* mixer, QoVec* out) {
    if (!mixer || !out)
        return nullptr;
    *out = Mixer_raised(mixer, kMixerSourceLift);
    return out;
}

void GizmoMixers_CreateBodies(WorldInfo* world) {
    if (GizmoMixerManager* m = GizmoMixer_GetManager(world))
        m->CreateBodies(world);
}

void GizmoMixerResetForTests() {
    GizKind_Mixer = -1;
    GizmoMixer_BodyKind = -1;
    GizmoMixer_MarkerAngle = 0;
}
