/*
 * Lets a character lift, carry, put down, throw and bash with large items. SuperCarry_PickUp
 * enters the carry state and fills the SuperCarryBlock in the state block's scratch. From then on
 * SuperCarry_Update runs one phase per frame, while separate calls steer, move, test for obstacles
 * and place the item at the hands. The block's item pointer, the item's holder and carry marks,
 * and the character's carryFlags describe one carry together, so code that changes one has to
 * consider the others. An item leaves the hands by a put-down, a plug, a drop or a throw.
 */
#include "game/characters/SuperCarry.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizItemSeams.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoPlugSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GameConfig.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <type_traits>

// SuperCarry_Block views the scratch bytes as this struct through a cast and no constructor runs,
// so size, alignment and trivial copying all have to hold.
static_assert(sizeof(SuperCarryBlock) <= sizeof(CharAnimCtrl::scratch),
              "the super-carry fields must fit the state block's scratch");
static_assert(alignof(SuperCarryBlock) <= alignof(CharAnimCtrl));
static_assert(std::is_trivially_copyable_v<SuperCarryBlock>);

// What the carrying code reads of an item (GizItem, game/gizmos/WareGizmo.h):
//   position: the current position; height: GizItem::Height (of its bounds);
//   special: the level object; body: the level object's body (GizItem::Body);
//   visible, active: gizmo flags 0x1, 0x2; held: flags B kGizItemCarried;
//   in use: flags A kGizItemPickingUp; liftable: flags B kGizItemAvailable;
//   locked: flags B kGizItemHeldBack (held back after a drop, as the item
//   code's own nearest-item search skips it; a used-up item is hidden and
//   fails the visible test already); plugged: a plug is recorded;
//   thrown: in flight or a thrower recorded (flags A kGizItemHasThrower);
//   attached, needs line of sight, the held state of the level object and
//   shared: the item's carry bits; super-carry: type lo 0x4000000; the two
//   heavy kinds: type lo 0x8000000 and hi 0x1; kind id: the type index.
constinit SuperCarryAnimIds SuperCarry_Anims;
constinit SuperCarrySettings SuperCarry_Settings;
// SuperCarry_AnyPlayerCarrying counts a carrier for which this hook answers false; with no hook
// set it counts nobody.
bool (*SuperCarry_AreaTestHook)(GameObject*, const int32_t*) = nullptr;

namespace {

// Set once a player without the ability comes upon a super-carry item. It stays set until
// SuperCarryResetForTests.
constinit bool SuperCarry_tried = false;

// Values of SuperCarryBlock::phase. Put-down and throw are the two phases that SuperCarry_Update
// lets run on after the item has left the block.
enum : uint8_t {
    kPhasePickUp = 0,
    kPhasePutDown = 1,
    kPhaseStill = 2,
    kPhaseMoving = 3,
    kPhaseThrow = 4,
    kPhaseBash = 5,
    kPhaseJump = 6,
    kPhaseLand = 7,
};

// A squared distance, so the search starts with a limit of about 2.24 units. Each item's own reach
// narrows it further.
constexpr float kSuperCarryFindDistSq = 5.0f;   // the best distance a search starts with
constexpr float kSuperCarryLiftTime = 0.25f;    // the lift takes the first quarter second
constexpr float kSuperCarryDefaultTime = 0.5f;  // a phase whose anim has no duration
constexpr float kSuperCarryJumpSpeed = 1.4f;
// Angles are 16-bit, 65536 to a turn: 70 x 65536 / 360 = 12743.
constexpr int kSuperCarryTiltFlat = 12743;  // 70 degrees
constexpr int kSuperCarryTiltTall = 1820;   // 10 degrees

QoVec SuperCarry_add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
QoVec SuperCarry_sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
QoVec SuperCarry_scale(const QoVec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// The x difference goes first, so a point straight along +z gives 0. The mask wraps negative
// angles into 0 to 65535.
int SuperCarry_angleTo(const GameObject* c, const QoVec& p) {
    return QoATan2Ang(p.x - c->pos.x, p.z - c->pos.z) & 0xFFFF;
}

// Answers false for null. The block's fields have their carry meaning only while this is true,
// since the scratch belongs to whatever state the character is in.
bool SuperCarry_inState(const GameObject* c) {
    return c && c->ctx.contextId == kCharStateSuperCarry;
}

// The cast is unchecked and the result may be null, so callers test it before reading.
const PadInput* SuperCarry_pad(const GameObject* c) {
    return static_cast<const PadInput*>(c->control);
}
bool SuperCarry_stickMoved(const GameObject* c) {
    const PadInput* pad = SuperCarry_pad(c);
    return pad && pad->stickMag > 0.0f;
}
bool SuperCarry_pressed(const GameObject* c, uint32_t bits) {
    const PadInput* pad = SuperCarry_pad(c);
    return pad && (pad->pressed & bits) != 0;
}
void SuperCarry_rumble(const GameObject* c, float strength) {
    Rumble_Pad(Char_RumblePad(c), strength);
}
void SuperCarry_rumbleTicks(const GameObject* c, int32_t ticks) {
    Rumble_PadForTicks(Char_RumblePad(c), ticks);
}

bool SuperCarry_isPlayer(const GameObject* c) {
    return (c->charFlags & kCharFlagPlayerControlled) != 0;
}

bool SuperCarry_maySuperCarry(const GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    return data && (data->flagWords[1] & kCharTypeCanSuperCarry) != 0;
}

// A negative id stands for an anim that is not set, and is refused before the model is asked.
bool SuperCarry_hasAnim(const GameObject* c, int32_t anim) {
    return anim >= 0 && CharModel_HasAnim(c->model, anim);
}
// The anim's duration in seconds, the fallback when it has none.
float SuperCarry_duration(const GameObject* c, int32_t anim, float fallback) {
    const float d = anim >= 0 ? CharAnim_GetDuration(c->typeIndex, anim, 0.0f, 0.0f, 0) : 0.0f;
    return d > 0.0f ? d : fallback;
}
// The frame the phase's anim shows; 0 when the player does not show it.
float SuperCarry_frame(GameObject* c, int32_t anim) {
    const float* frame = CharAnimPlayer_GetFramePtr(&c->anim, anim, 1, 0);
    return frame ? *frame : 0.0f;
}
// Tells an anim that is not shown apart from one standing at frame 0; SuperCarry_frame gives 0 for
// both.
bool SuperCarry_hasFrame(GameObject* c, int32_t anim) {
    return CharAnimPlayer_GetFramePtr(&c->anim, anim, 1, 0) != nullptr;
}

// The anim is kept in the block as well as requested, because the phase code reads frames and key
// frames through phaseAnim. The timer is left alone: some phases count it down and others up, so
// the caller sets it where needed.
void SuperCarry_setPhase(GameObject* c, SuperCarryBlock* b, uint8_t phase, int32_t anim) {
    b->phase = phase;
    b->phaseAnim = int16_t(anim);
    c->anim.requestedAnim = int16_t(anim);
}
// A phase that lasts its anim's length.
void SuperCarry_setTimedPhase(GameObject* c, SuperCarryBlock* b, uint8_t phase, int32_t anim) {
    SuperCarry_setPhase(c, b, phase, anim);
    b->timer = SuperCarry_duration(c, anim, kSuperCarryDefaultTime);
}
// Carrying on: walking while the stick is moved, else standing.
void SuperCarry_setCarryPhase(GameObject* c, SuperCarryBlock* b, bool stick) {
    SuperCarry_setPhase(c, b, stick ? kPhaseMoving : kPhaseStill,
                        stick ? SuperCarry_Anims.walk : SuperCarry_Anims.idle);
}
// The phase anim's key frame; frames below 1 count as 1.
float SuperCarry_keyFrame(const GameObject* c, int32_t anim, int32_t index) {
    // SuperCarry_frame gives 0 for an anim that is not shown, so a minimum of 1 keeps such an anim
    // from passing as having reached its key.
    const float frame = CharAnim_GetKeyFrame(c->model, anim, index);
    return frame < 1.0f ? 1.0f : frame;
}

// Ends the carry on the character's side only. The item's marks and holder are not touched, so a
// caller that still has an item must place, free or hand it over first.
void SuperCarry_endState(GameObject* c) {
    c->ctx.contextId = kCharStateNone;
    CharAnimCtrl_Reset(&c->stateBlock, kCharStateNone);
    c->carryFlags = 0;
}

// The item's side of letting go. Body, position and thrower are not touched, so callers that need
// those changed do it themselves.
void SuperCarry_freeItem(GizItem* item) {
    item->flagsB &= uint16_t(~kGizItemCarried);
    item->carryBits &= uint8_t(~(kGizItemCarryAttached | kGizItemCarrySpecialHeld));
    item->holder = nullptr;
}

// The item's width (across) and depth (along) in the carry frame.
void SuperCarry_carryExtents(const GizItem* item, uint16_t side, float* width, float* depth) {
    const float w = item->boundsMax.x - item->boundsMin.x;
    const float d = item->boundsMax.z - item->boundsMin.z;
    // Bit 0x4000 is set in the sides 0x4000 and 0xC000 and clear in 0 and 0x8000. A box 3 long in
    // x and 1 in z therefore reads as 1 wide and 3 deep on the quarter sides.
    const bool quarter = (side & 0x4000) != 0;
    *width = quarter ? d : w;
    *depth = quarter ? w : d;
}

// The point between the type's grip locators; false when it grips by none.
bool SuperCarry_gripPoint(const GameObject* c, QoVec* out) {
    const CharTypeData* data = CharType_Data(c->type);
    if (!data || !data->gripLocatorCount || !c->charInst)
        return false;
    // At most two grips are averaged: locators at x 1 and x 3 give a point at x 2.
    const int32_t count = data->gripLocatorCount > 2 ? 2 : data->gripLocatorCount;
    QoVec sum = {};
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t slot = data->gripSlots[i];
        // One bad slot rejects the whole grip, and SuperCarry_GetHoldPoint then falls back to a
        // point above the character's feet.
        if (slot >= sizeof data->locatorTable)
            return false;
        QoMtx m;
        c->charInst->LocatorWorldMatrix(data->locatorTable[slot], &m);
        QoVec at;
        QoMtxGetTrans(&m, &at);
        sum = SuperCarry_add(sum, at);
    }
    *out = SuperCarry_scale(sum, 1.0f / float(count));
    return true;
}

// The characters that may carry: the level's, then the player slots.
template <typename Fn>
void SuperCarry_forEachCharacter(Fn fn) {
    // The walk stops as soon as fn returns true, so a visitor that wants every character must
    // return false.
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i)
        if (fn(&GameObjects[i]))
            return;
    for (GameObject* p : PlayerCharacters) {
        // A player slot may point into the GameObjects array. Such a character was visited above
        // and is skipped here to avoid a second visit.
        if (!p || (GameObjects && p >= GameObjects && p < GameObjects + NumGameObjects))
            continue;
        if (fn(p))
            return;
    }
}

// Searches the characters' states and does not trust item->holder, since a shared item has one
// holder field but can have two carriers. `except` leaves out the character that is asking.
GameObject* SuperCarry_carrierOf(const GizItem* item, const GameObject* except) {
    GameObject* carrier = nullptr;
    SuperCarry_forEachCharacter([&](GameObject* c) {
        if (c != except && SuperCarry_inState(c) && SuperCarry_Block(c)->item == item)
            carrier = c;
        return carrier != nullptr;
    });
    return carrier;
}

bool SuperCarry_targetInReach(const GameObject* c, const GameObject* t) {
    // Radii of 0.5 each and a bash range of 1 give a reach of 2, compared squared as 4. Height
    // plays no part, and a target exactly to the side (dot 0) still counts as in front.
    const float reach = c->radius + t->radius + SuperCarry_Settings.bashRange;
    if (QoVecXZDistSqr(&c->pos, &t->pos, nullptr) > reach * reach)
        return false;
    QoVec d;
    QoVecFromAngleY(&d, 1.0f, c->heading);
    return d.x * (t->pos.x - c->pos.x) + d.z * (t->pos.z - c->pos.z) >= 0.0f;
}

// The nearest other character in front within the bash range, else the
// nearest one within it.
GameObject* SuperCarry_findBashTarget(GameObject* c) {
    // One pass keeps two candidates, the nearest overall and the nearest in the front half. A
    // character in front wins even when one behind is closer.
    GameObject* front = nullptr;
    GameObject* any = nullptr;
    float frontSq = 0.0f, anySq = 0.0f;
    QoVec d;
    QoVecFromAngleY(&d, 1.0f, c->heading);
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* o = &GameObjects[i];
        if (o == c || !o->active || !(o->charFlags & kCharFlagVisible))
            continue;
        const float reach = c->radius + o->radius + SuperCarry_Settings.bashRange;
        const float sq = QoVecXZDistSqr(&c->pos, &o->pos, nullptr);
        if (sq > reach * reach)
            continue;
        if (!any || sq < anySq) {
            any = o;
            anySq = sq;
        }
        const float dot = d.x * (o->pos.x - c->pos.x) + d.z * (o->pos.z - c->pos.z);
        if (dot >= 0.0f && (!front || sq < frontSq)) {
            front = o;
            frontSq = sq;
        }
    }
    return front ? front : any;
}

// The nearest shown and active plug to the point (with an item, one that
// accepts one of its identity bits; only empty ones with freeOnly) when the
// point lies within its radius on the ground plane (a plug is reached from
// above); null otherwise.
GizmoPlug* SuperCarry_plugInReach(WorldInfo* level, const QoVec* point, int32_t freeOnly,
                                  const GizItem* item) {
    GizmoPlugManager* plugs = GizmoPlugs_GetManager(level ? level : GetWorldInfo());
    const uint16_t ids = GizItem_GetPlugIds(item);
    GizmoPlug* plug = plugs ? plugs->FindNearestPlug(point, nullptr, 1, item != nullptr, ids,
                                                     freeOnly, 0, nullptr)
                            : nullptr;
    return plug && QoVecXZDistSqr(&plug->position, point, nullptr) < plug->radius * plug->radius
               ? plug
               : nullptr;
}

// The search of SuperCarry_FindItem; with anyAbility the type's ability is
// not asked (to learn whether a player found an item it may not lift).
GizItem* SuperCarry_findItem(WorldInfo* level, GameObject* c, GizItem* only, bool anyAbility) {
    if (!anyAbility && !SuperCarry_maySuperCarry(c))
        return nullptr;
    // The level's item manager; the current world's without a level.
    GizItemManager* manager = GizItems_GetManager(level ? level : GetWorldInfo());
    float best = kSuperCarryFindDistSq;
    GizItem* found = nullptr;
    QoVec forward;
    QoVecFromAngleY(&forward, 1.0f, c->heading);
    const float head = c->pos.y + c->collisionHeight;
    const QoVec middle = {c->pos.x, c->pos.y + 0.5f * c->collisionHeight, c->pos.z};
    // With `only` set, the loop tests that single item and stops, so a given item has to meet the
    // same conditions as those in the level list.
    GizmoBase* next = only ? only : (manager ? manager->gizmos.Head() : nullptr);
    while (next) {
        GizItem* item = static_cast<GizItem*>(next);
        next = only ? nullptr : next->Next();
        // Visible and active, not carried, not being picked up, not held
        // back, available, of a super-carry type, with a level object.
        if (!item->object || !(item->flags & kGizmoVisible) || !(item->flags & kGizmoActive) ||
            item->IsCarried() || (item->flagsA & kGizItemPickingUp) ||
            (item->flagsB & kGizItemHeldBack) || !(item->flagsB & kGizItemAvailable) ||
            !(item->TypeFlags() & kGizItemFlagSuperCarry))
            continue;
        Entity* body = item->Body();
        // An item cannot be lifted by the character standing on it. The none and null bodies are
        // ruled out first, so that an item without a body is not taken for the ground.
        if (body != EntityNone() && body && body == c->groundEntity)
            continue;
        // Refuses an item whose position is higher above the head than its own radius.
        if (item->current.y > head + item->radius)
            continue;
        const QoVec aim = {item->current.x, item->current.y + item->Height(), item->current.z};
        const float sq = QoVecXZDistSqr(&aim, &c->pos, nullptr);
        // Radii of 0.5 and 0.75 with the 0.25 margin reach 1.5, so the squared distance must be
        // under 2.25. `best` shrinks with each item accepted, which leaves the nearest one at the
        // end.
        const float reach = c->radius + item->radius + 0.25f;
        if (sq >= best || sq >= reach * reach)
            continue;
        const float dot = forward.x * (aim.x - c->pos.x) + forward.z * (aim.z - c->pos.z);
        // An item behind is refused unless it is heavy and twice its squared distance still beats
        // the best. With the starting 5, a heavy item behind must lie within the root of 2.5,
        // about 1.58 units.
        if (dot < 0.0f && !((item->TypeFlags() & kGizItemFlagHeavy) && 2.0f * sq < best))
            continue;
        // A ray from the character's middle must reach the item freely. Hitting the item's own
        // body still counts as seeing it; hitting anything else first hides it.
        if (item->carryBits & kGizItemCarryNeedsSight) {
            QoVec disp = SuperCarry_sub(aim, middle);
            if (WorldRayCast(&middle, &disp, 0.0f, nullptr, 0, 0xFFFF, c->entity) !=
                    kWorldRayMiss &&
                WorldRayCast_GetHitEntityAny() != body)
                continue;
        }
        best = sq;
        found = item;
    }
    return found;
}

// Lets the item go from the hold point moved 0.1 forward: into a plug when
// one takes it, dropped straight with plug-only put-down, else stood upright
// at the target point. The state's item is cleared; the state goes on.
void SuperCarry_placeNow(GameObject* c, SuperCarryBlock* b, const QoVec& target) {
    // Requires b->item to be set, as the item is used without a test.
    GizItem* item = b->item;
    QoVec from;
    SuperCarry_GetHoldPoint(c, &from, 0.1f);
    // SuperCarry_PlaceInPlug frees the item whether or not a plug takes it, so the branches below
    // start with an item that has no holder or carry marks.
    SuperCarry_PlaceInPlug(item, &from, &from);
    if (!item->IsPlugged()) {
        if (SuperCarry_Settings.plugOnly) {
            // SuperCarry_Release works on the block's item, so the pointer may be cleared only
            // after this call.
            SuperCarry_Release(c, kSuperCarryDropStraight);
        } else {
            QoMtx m;
            // Pick-up set heading = itemHeading - carrySide, so adding the side back gives the
            // item's own heading. It stands upright, without the tilt it has in the hands.
            if (b->sideGrab)
                QoMtxSetRotY(&m, c->heading + b->carrySide);
            else
                SuperCarry_GetHoldMatrix(c, &m, nullptr);
            m.m[3][0] = target.x;
            m.m[3][1] = target.y;
            m.m[3][2] = target.z;
            GizItem_Place(item, m);
        }
    }
    b->item = nullptr;
    c->carryFlags &= ~kCarryFlagItemAttached;
}

// The put-down point: the feet's point on the ground plus the hold offset
// turned by the body heading.
QoVec SuperCarry_putDownPoint(const GameObject* c, const SuperCarryBlock* b) {
    // Uses groundY in place of pos.y, so the item lands on the ground even when the feet are
    // slightly above it.
    const QoVec feet = {c->pos.x, c->groundY, c->pos.z};
    if (!b->sideGrab)
        return feet;
    // The height of the hold offset is dropped, as it describes where the hands are and not where
    // the item should stand.
    const QoVec offset = {b->hold[0][0], 0.0f, b->hold[0][2]};
    QoVec turned;
    QoVecRotateY(&turned, &offset, c->heading2);
    return SuperCarry_add(feet, turned);
}

}  // namespace

// Gives a pointer whatever state the character is in; callers check SuperCarry_inState before they
// rely on the fields.
SuperCarryBlock* SuperCarry_Block(GameObject* character) {
    return character ? reinterpret_cast<SuperCarryBlock*>(character->stateBlock.scratch) : nullptr;
}
const SuperCarryBlock* SuperCarry_Block(const GameObject* character) {
    return character ? reinterpret_cast<const SuperCarryBlock*>(character->stateBlock.scratch)
                     : nullptr;
}

int32_t SuperCarry_IsCarryingItem(const GameObject* character, const GizItem* item) {
    if (!SuperCarry_inState(character))
        return 0;
    const GizItem* carried = SuperCarry_Block(character)->item;
    // A null item asks whether anything is carried at all. The answer is 1 from SuperCarry_PickUp
    // on, before the item is attached, because the pick-up already fills the block's item.
    return carried && (!item || carried == item) ? 1 : 0;
}

bool SuperCarry_CanStart(GameObject* character, int32_t requireHolding) {
    if (!character || playMode == 1)
        return false;
    // Without the allow hook installed, nobody can start.
    if (!SuperCarryHook_Allow || !SuperCarryHook_Allow(character))
        return false;
    if (!SuperCarry_isPlayer(character))
        return false;
    // With requireHolding 0, ground contact and the holding state are not asked for.
    if (requireHolding && (!character->groundContact || !Char_InHoldingState(character)))
        return false;
    return true;
}

GizItem* SuperCarry_FindItem(WorldInfo* level, GameObject* character, GizItem* only) {
    return character ? SuperCarry_findItem(level, character, only, false) : nullptr;
}

void SuperCarry_ChooseSide(GameObject* character, GizItem* item, uint16_t itemHeading,
                           QoVec* holdOffset, QoVec* secondPoint, uint16_t* side, float* reach) {
    if (!character || !item)
        return;
    const int d = AngleDiff16(character->heading, itemHeading);
    const int a = d < 0 ? -d : d;
    // Within 45 degrees (0x2000) of the item's heading the side is 0, beyond 135 degrees (0x6000)
    // it is 0x8000. In between the sign decides: a difference of 0x3000 gives 0x4000, and -0x3000
    // gives 0xC000.
    uint16_t s = a < 0x2000 ? 0 : a > 0x6000 ? 0x8000 : d >= 0 ? 0x4000 : 0xC000;
    float across, along;
    SuperCarry_carryExtents(item, s, &across, &along);
    // An item that would be held end-on is turned a quarter so that its longer side lies across. A
    // box 1 across and 3 along turns, since 1 < 2.4; the factor 0.8 leaves nearly square items as
    // they are. The cast wraps 0xC000 + 0x4000 to 0.
    if (across < 0.8f * along)
        s = uint16_t(s + 0x4000);

    const QoVec& lo = item->boundsMin;
    const QoVec& hi = item->boundsMax;
    const float cx = 0.5f * (lo.x + hi.x), cz = 0.5f * (lo.z + hi.z), my = 0.5f * item->Height();
    QoVec face, far;
    // In the item's own axes, `face` is the middle of the side nearest the carrier and `far` the
    // middle of the opposite side. On side 0 the carrier looks along the item's +z, so the near
    // side is lo.z.
    switch (s) {
        case 0x0000:
            face = {cx, my, lo.z}, far = {cx, my, hi.z};
            break;
        case 0x4000:
            face = {hi.x, my, cz}, far = {lo.x, my, cz};
            break;
        case 0x8000:
            face = {cx, my, hi.z}, far = {cx, my, lo.z};
            break;
        default:
            face = {lo.x, my, cz}, far = {hi.x, my, cz};
            break;
    }
    // The negated face point leads from the gripped face back to the item's origin. For a centred
    // box 2 high and 1 deep on side 0 the face is (0, 1, -0.5), so the origin lies 1 below the
    // hands and 0.5 ahead. Turning by the side expresses this relative to the carrier's heading.
    const QoVec back = SuperCarry_scale(face, -1.0f);
    QoVec offset;
    QoVecRotateY(&offset, &back, s);
    if (holdOffset)
        *holdOffset = offset;
    // This is the way from the near side to the far one. PickUp stores it in hold[1], and
    // SuperCarry_GetHoldPoints adds it to the first hand point.
    if (secondPoint) {
        const QoVec across = SuperCarry_sub(far, face);
        QoVecRotateY(secondPoint, &across, s);
    }
    if (side)
        *side = s;
    if (reach)
        *reach = std::fabs(offset.z) + std::fabs(offset.x);
}

void SuperCarry_Prepare(GameObject* character) {
    if (!character)
        return;
    // The cast is unchecked, so ctxObject must be a GizItem or null when this is called. An item
    // that already has a holder keeps it.
    auto* item = static_cast<GizItem*>(character->ctx.ctxObject);
    if (item && !item->holder)
        item->holder = character;
}

// Returns 1 only when the character has entered the carry state with this item. The refusals come
// before this function itself writes to the character or the item, so they leave nothing of its
// own to undo.
int32_t SuperCarry_PickUp(GameObject* character, GizItem* item, const QoMtx* matrix,
                          int32_t skipAnim) {
    if (!character || !item)
        return 0;
    if (CarryItem_Start(character, item))
        return 0;  // a light item: the ordinary carry took it
    const bool able = SuperCarry_maySuperCarry(character);
    // The two heavy kinds may be lifted by a type without the ability; any other item needs it.
    if (!able && !(item->TypeFlags() & (kGizItemFlagHeavy | kGizItemFlagHeavyLarge)))
        return 0;
    // Only an item with the shared bit may have a second carrier. The character itself is left out
    // of the search, so its own hold on the item is no reason to refuse.
    if (!(item->carryBits & kGizItemCarryShared) && SuperCarry_carrierOf(item, character))
        return 0;
    // One item at a time: the one carried would be left held by nobody.
    if (SuperCarry_inState(character) && SuperCarry_Block(character)->item &&
        SuperCarry_Block(character)->item != item)
        return 0;

    // Applied before the pose is read below, so an item taken from a plug starts its lift from the
    // plug's seat.
    if (matrix)
        GizItem_Place(item, *matrix);
    const QoMtx& m = item->matrix;
    // Row 2 is the item's forward axis; its x and z give the heading in the same way as
    // SuperCarry_angleTo.
    const uint16_t itemHeading = uint16_t(QoATan2Ang(m.m[2][0], m.m[2][2]));

    character->ctx.contextId = kCharStateSuperCarry;
    // The block lies inside stateBlock, so the reset has to come before its fields are filled.
    CharAnimCtrl_Reset(&character->stateBlock, kCharStateSuperCarry);
    SuperCarryBlock* b = SuperCarry_Block(character);
    b->phaseAnim = -1;
    Hint_Show(SuperCarry_Settings.pickUpHint);
    b->sideGrab = SuperCarry_Settings.sideGrab;
    if (b->sideGrab) {
        QoVec offset, second;
        SuperCarry_ChooseSide(character, item, itemHeading, &offset, &second, &b->carrySide,
                              nullptr);
        b->hold[0][0] = offset.x, b->hold[0][1] = offset.y, b->hold[0][2] = offset.z;
        b->hold[1][0] = second.x, b->hold[1][1] = second.y, b->hold[1][2] = second.z;
        // Squares the character up to the chosen side at once: an item at 0x5000 taken on side
        // 0x4000 gives heading 0x1000. The target heading follows, unless it is locked, so that
        // steering does not turn the character away again.
        character->heading = uint16_t(itemHeading - b->carrySide);
        if (!(character->modeFlags & kModeFlagHeadingLocked))
            character->targetHeading = character->heading;
    } else {
        QoMtx back, rel;
        // Takes the character's heading out of the item's rotation. SuperCarry_GetHoldMatrix later
        // multiplies the current heading back in, so the item turns with its carrier.
        QoMtxSetRotY(&back, -int(character->heading));
        QoMtxMul3x3(&rel, &m, &back);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                b->hold[r][col] = rel.m[r][col];
    }
    // The pose at rest is where SuperCarry_UpdateItem starts the lift blend.
    QoQuat rest;
    QoMtxToQuat(&m, &rest);
    b->restRotation[0] = rest.x, b->restRotation[1] = rest.y;
    b->restRotation[2] = rest.z, b->restRotation[3] = rest.w;
    QoMtxGetTrans(&m, &b->restPosition);

    character->carryFlags &= ~(kCarryFlagItemAttached | kCarryFlagKeyFrame | kCarryFlagHasTarget);
    b->item = item;
    // Marked as carried at once, so the item search of other characters passes over it while the
    // pick-up anim is still playing.
    item->flagsB |= kGizItemCarried;

    const int32_t pickUp = SuperCarry_Anims.pickUp;
    if (!skipAnim && SuperCarry_hasAnim(character, pickUp)) {
        SuperCarry_setPhase(character, b, kPhasePickUp, pickUp);
        const float total = CharAnim_GetDuration(character->typeIndex, pickUp, 0.0f, 0.0f, 1);
        const float hit = CharAnim_GetKeyFrame(character->model, pickUp, 0);
        const float end = CharAnim_GetKeyFrame(character->model, pickUp, 1);
        b->timer = total;
        // During the pick-up this field holds times, not a point: x up to the first key frame, y
        // up to the second and z the total, with the total also used for a missing key.
        // SuperCarry_UpdateItem reads z as the length of the anim. A later put-down overwrites all
        // three with a real position.
        b->putDown = {
            hit > 0.0f ? CharAnim_GetDuration(character->typeIndex, pickUp, 0.0f, hit, 0) : total,
            end > 0.0f ? CharAnim_GetDuration(character->typeIndex, pickUp, 0.0f, end, 0) : total,
            total};
        if (!(character->modeFlags & kModeFlagHeadingLocked))
            character->targetHeading = uint16_t(SuperCarry_angleTo(character, item->current));
    } else {
        // With no anim to play, the character stands with the item straight away.
        SuperCarry_setPhase(character, b, kPhaseStill, SuperCarry_Anims.idle);
        b->timer = 0.0f;
    }
    const CharTypeData* data = CharType_Data(character->type);
    // SuperCarry_Steer multiplies this by 8, so the default of 0.5 turns the carrier 4 quarter
    // turns, one full turn, a second.
    b->turnSpeed = data && data->hasSuperCarryTurnSpeed ? data->superCarryTurnSpeed : 0.5f;
    return 1;
}

void SuperCarry_Attach(GameObject* character) {
    if (!SuperCarry_inState(character))
        return;
    GizItem* item = SuperCarry_Block(character)->item;
    if (!item)
        return;
    GizItem_RemoveBody(item);
    item->holder = character;
    item->flagsB |= kGizItemCarried;
    // An item that was thrown earlier no longer counts as thrown once it is back in someone's
    // hands.
    item->flagsA &= uint16_t(~kGizItemHasThrower);
    item->carryBits |= kGizItemCarryAttached | kGizItemCarrySpecialHeld;
    character->carryFlags |= kCarryFlagItemAttached;
    SuperCarry_rumbleTicks(character, 1);
    Sfx_Play(kSuperCarrySfxLift, &item->current, 0);
    Char_PlayGruntSfx(character);
}

namespace {

// Outside the state: a character that may start takes the item of its
// interaction, or the one it finds, or (a player at a plug) the item in the
// plug.
void SuperCarry_lookForStart(WorldInfo* level, GameObject* c) {
    // A character waiting for the carry state may start without passing SuperCarry_CanStart.
    const bool mayStart = SuperCarry_CanStart(c, 1) || Char_IsWaitingFor(c, kCharStateCarry);
    const bool free = !c->vehicle && c->linkKind != kGameObjectLinkMount;
    if (!mayStart || !free)
        return;
    // The interaction pointer is cast only when its kind says that it is an item.
    GizItem* item =
        c->interactionKind == kGlowPickupItem ? static_cast<GizItem*>(c->interaction) : nullptr;
    if (!item)
        item = SuperCarry_FindItem(level, c, nullptr);
    // A refusal does not end the search for this frame; the plug below may still have an item to
    // offer.
    if (item && GizItem_MayTake(c, item) && SuperCarry_PickUp(c, item, nullptr, 0))
        return;
    // The normal search returns null for a type without the ability, so this one ignores ability
    // to learn whether such an item was there. Once the mark is set the extra search is no longer
    // made.
    if (!SuperCarry_tried && SuperCarry_isPlayer(c) && !SuperCarry_maySuperCarry(c)) {
        const GizItem* seen = item ? item : SuperCarry_findItem(level, c, nullptr, true);
        if (seen && (seen->TypeFlags() & kGizItemFlagSuperCarry))
            SuperCarry_tried = true;
    }

    if (!SuperCarry_Settings.takeFromPlugs || !SuperCarry_isPlayer(c) || !c->groundContact)
        return;
    GizmoPlug* plug = SuperCarry_plugInReach(level, &c->pos, 0, nullptr);
    if (!plug || !plug->heldItem || !(plug->heldItem->TypeFlags() & kGizItemFlagSuperCarry))
        return;
    GizItem* plugged = plug->heldItem;
    // The permission is asked before Unplug, so an item the character may not take stays in its
    // plug.
    if (!GizItem_MayTake(c, plugged) || !GizmoPlug::Unplug(plug))
        return;
    // 0 records the item as out of its plug; SuperCarry_PlaceInPlug records 1 when one goes in.
    GizItemPersistence_Record(plugged, 0);
    QoMtx seat;
    GizmoPlug::GetPlugMatrix(plug, &seat);
    if (!SuperCarry_PickUp(c, plugged, &seat, 0))
        GizmoPlug::PlugIn(plug, GizItem_GetPlugIds(plugged), plugged, nullptr);  // refused: back in
    else
        plugged->SetVisible(1);  // hidden while it sat in the plug
}

// Sets the key-frame and attached flags; attaches an item whose held mark
// is clear.
void SuperCarry_finishPickUp(GameObject* c, SuperCarryBlock* b) {
    // `finishing` is a request from the phase code, consumed here so that it acts once.
    b->finishing = 0;
    c->carryFlags |= kCarryFlagKeyFrame | kCarryFlagItemAttached;
    if (b->item && !b->item->IsCarried())
        SuperCarry_Attach(c);
}

void SuperCarry_phasePickUp(GameObject* c, SuperCarryBlock* b, float dt) {
    // Once the item is attached, key frames no longer matter and the timer alone ends the phase.
    if (!(c->carryFlags & kCarryFlagItemAttached)) {
        const float frame = SuperCarry_frame(c, b->phaseAnim);
        if (!(c->carryFlags & kCarryFlagKeyFrame)) {
            // Up to the key frame the target heading follows the item, and SuperCarry_Steer does
            // the actual turning.
            if (!(c->modeFlags & kModeFlagHeadingLocked) && b->item)
                c->targetHeading = uint16_t(SuperCarry_angleTo(c, b->item->current));
            if (frame >= SuperCarry_keyFrame(c, b->phaseAnim, 0)) {
                c->carryFlags |= kCarryFlagKeyFrame;
                if (GameRules.superCarryNewAnims)
                    SuperCarry_Attach(c);
                else
                    b->finishing = 1;
            }
        } else {
            if (frame >= SuperCarry_keyFrame(c, b->phaseAnim, 1))
                b->finishing = 1;
        }
    }
    b->timer -= dt;
    // The time limit also serves as a fallback: if the anim never showed its key frame, the
    // pick-up is finished here, so the phase cannot go on for ever.
    if (b->timer <= 0.0f) {
        SuperCarry_setPhase(c, b, kPhaseStill, SuperCarry_Anims.idle);
        b->timer = 0.0f;
        if (!(c->carryFlags & kCarryFlagItemAttached))
            b->finishing = 1;
    }
    if (b->finishing)
        SuperCarry_finishPickUp(c, b);
}

void SuperCarry_phasePutDown(GameObject* c, SuperCarryBlock* b, float dt) {
    if (b->item) {
        // Read directly and not through SuperCarry_keyFrame: a key frame below 1 counts as no key
        // here, and the item then waits for the timer.
        const float hit = CharAnim_GetKeyFrame(c->model, b->phaseAnim, 0);
        const bool hasFrame = SuperCarry_hasFrame(c, b->phaseAnim);
        const bool atHit = hasFrame && hit >= 1.0f && SuperCarry_frame(c, b->phaseAnim) >= hit;
        const bool noFrame = !hasFrame && SuperCarry_Settings.plugOnly;
        // The item is let go at the key frame, at once when the anim is not shown with plug-only
        // put-down, or on the last frame. The last test looks ahead by dt: with 0.02 s left and a
        // frame of 0.033 s it places the item now, before the state ends below.
        if (atHit || noFrame || b->timer - dt <= 0.0f) {
            c->carryFlags |= kCarryFlagKeyFrame;
            SuperCarry_rumbleTicks(c, 1);
            SuperCarry_placeNow(c, b, b->putDown);
        }
    }
    b->timer -= dt;
    if (b->timer <= 0.0f)
        SuperCarry_endState(c);
}

// The throw input starts a bash, a throw anim or a throw at once.
void SuperCarry_startThrow(GameObject* c, SuperCarryBlock* b) {
    // A target in range makes the input a bash, even when throwing is allowed too.
    GameObject* target = GameRules.superCarryBash ? SuperCarry_findBashTarget(c) : nullptr;
    if (target) {
        SuperCarry_setTimedPhase(c, b, kPhaseBash, SuperCarry_Anims.bash);
        b->bashTarget = target;
        // The key-frame flag is still set from the pick-up. Left set, SuperCarry_phaseBash would
        // take the hit as already dealt.
        c->carryFlags = (c->carryFlags | kCarryFlagHasTarget) & ~kCarryFlagKeyFrame;
        return;
    }
    if (!GameRules.superCarryThrow)
        return;
    if (SuperCarry_hasAnim(c, SuperCarry_Anims.throwItem)) {
        SuperCarry_setTimedPhase(c, b, kPhaseThrow, SuperCarry_Anims.throwItem);
        // Cleared for the same reason: SuperCarry_phaseThrow raises both flags again at the
        // throw's own key frame.
        c->carryFlags &= ~(kCarryFlagKeyFrame | kCarryFlagThrowRequested);
        return;
    }
    // The release comes first because it needs the state and the block's item; after
    // SuperCarry_endState it would return without doing anything.
    SuperCarry_Release(c, kSuperCarryThrow);
    SuperCarry_endState(c);
    SuperCarry_rumble(c, 0.6f);
}

// Put-down: needs known ground within 0.1 below the feet and no blocking
// gizmo near; starts the put-down anim or places the item at once.
void SuperCarry_startPutDown(GameObject* c, SuperCarryBlock* b) {
    const bool ground = c->groundY != kGameObjectNoGround && c->pos.y - c->groundY <= 0.1f;
    // Returning with the phase unchanged tells SuperCarry_phaseCarry that nothing has started, and
    // it goes on with its frame.
    if (!ground || Gizmos_BlocksPutDown(&c->pos, c->radius + 0.25f))
        return;
    const QoVec target = SuperCarry_putDownPoint(c, b);
    // With a plug in reach the anim is skipped, since the item can go straight in. Placing comes
    // before the end of the state because SuperCarry_placeNow may call SuperCarry_Release, which
    // does nothing outside it.
    if (b->plugInReach || !SuperCarry_hasAnim(c, SuperCarry_Anims.putDown)) {
        SuperCarry_placeNow(c, b, target);
        SuperCarry_endState(c);
        return;
    }
    SuperCarry_setTimedPhase(c, b, kPhasePutDown, SuperCarry_Anims.putDown);
    // Fixed at the start of the anim; from here on the field is a position and no longer the
    // pick-up times.
    b->putDown = target;
    c->carryFlags &= ~kCarryFlagKeyFrame;
}

void SuperCarry_startJump(GameObject* c, SuperCarryBlock* b) {
    const bool hasJump = SuperCarry_hasAnim(c, SuperCarry_Anims.jump);
    CharAnimPlayer_SetAnim(&c->anim, -1);  // the jump anim starts afresh
    SuperCarry_setPhase(c, b, kPhaseJump, hasJump ? SuperCarry_Anims.jump : SuperCarry_Anims.walk);
    // In the jump the timer counts up from 0, where the anim-timed phases count it down.
    b->timer = 0.0f;
    c->vel.y = kSuperCarryJumpSpeed;
    const CharTypeData* data = CharType_Data(c->type);
    const float gravity = data ? std::fabs(data->gravity) : 0.0f;
    // Rising and falling back to the same height takes 2v / g: with a gravity of 7 that is 2 x 1.4
    // / 7 = 0.4 s. Without gravity the time is 0, which avoids a division by zero.
    const float flight = gravity > 0.0f ? 2.0f * kSuperCarryJumpSpeed / gravity : 0.0f;
    b->jumpTime = (hasJump ? SuperCarry_duration(c, SuperCarry_Anims.jump, flight) : flight) +
                  GameRules.jumpEndTime;
    b->jumpStartHeight = c->pos.y;
    c->carryFlags &= ~kCarryFlagJumpPeak;
    // Cleared by hand, so the character counts as airborne from this frame on.
    c->groundContact = 0;
    Char_PlayMoveSfx(c, 0);
}

void SuperCarry_phaseCarry(WorldInfo* level, GameObject* c, SuperCarryBlock* b, float dt) {
    b->timer += dt;
    // Worked out again each frame; SuperCarry_startPutDown reads it to decide whether the put-down
    // anim is skipped.
    b->plugInReach = 0;
    if (c->groundContact && b->item) {
        if (GizmoPlug* plug = SuperCarry_plugInReach(level, &c->pos, 1, b->item)) {
            // Shown at once (not offered: nothing ends the offer frame yet,
            // so an offer would stay latched).
            c->interaction = plug;
            c->interactionKind = kGlowPlugSuperCarryItem;
            b->plugInReach = 1;
        }
    }
    if (!b->plugInReach && c->interactionKind == kGlowPlugSuperCarryItem)
        Character_ClearInteractTarget(c);  // walked away from the plug
    const bool stick = SuperCarry_stickMoved(c);
    bool throwInput, putInput;
    // There are three control schemes. With the action-button rule, throw and put-down have a
    // button each. With neither throw nor bash in the rules, the carry button only puts down.
    // Otherwise the carry button throws while the stick is moved, or regardless of it with
    // superCarryAlwaysThrow, and puts down while the stick is still.
    if (GameRules.superCarryUseActionButton) {
        throwInput = SuperCarry_pressed(c, kSuperCarryPadAction);
        putInput = SuperCarry_pressed(c, kSuperCarryPadCarry);
    } else if (!GameRules.superCarryThrow && !GameRules.superCarryBash) {
        throwInput = false;
        putInput = SuperCarry_pressed(c, kSuperCarryPadCarry);
    } else {
        const bool carry = SuperCarry_pressed(c, kSuperCarryPadCarry);
        throwInput = carry && (stick || GameRules.superCarryAlwaysThrow);
        putInput = carry && !throwInput;
    }
    if (throwInput) {
        SuperCarry_startThrow(c, b);
        return;
    }
    // With superCarryAlwaysThrow there is no put-down, not even from its own button.
    if (putInput && !GameRules.superCarryAlwaysThrow) {
        // SuperCarry_startPutDown may refuse without saying so. A changed phase or an ended state
        // shows that it acted, and then the code below must not overwrite the result with a
        // walking phase.
        const uint8_t before = b->phase;
        SuperCarry_startPutDown(c, b);
        if (!SuperCarry_inState(c) || b->phase != before)
            return;
    }
    const CharTypeData* data = CharType_Data(c->type);
    // Jumping with an item needs both the game rule and the type's own permission.
    if (c->groundContact && SuperCarry_pressed(c, kSuperCarryPadJump) && GameRules.superCarryJump &&
        data && data->jumpWithItems) {
        SuperCarry_startJump(c, b);
        return;
    }
    SuperCarry_setCarryPhase(c, b, stick);
    // Put-down allows up to 0.1 above the ground and falling begins above 0.2, so in between the
    // character neither puts down nor shows the fall anim. Only the anim is replaced: the phase
    // stays still or moving.
    const bool high = c->groundY == kGameObjectNoGround || c->pos.y - c->groundY > 0.2f;
    if (high && SuperCarry_hasAnim(c, SuperCarry_Anims.fall))
        SuperCarry_setPhase(c, b, b->phase, SuperCarry_Anims.fall);  // off the ground: falling
}

void SuperCarry_phaseThrow(GameObject* c, SuperCarryBlock* b, float dt) {
    if (!(c->carryFlags & kCarryFlagKeyFrame)) {
        const float hit = SuperCarry_keyFrame(c, b->phaseAnim, 0);
        // The look-ahead by dt raises the flags on the last frame even when the anim never reaches
        // its key.
        if (SuperCarry_frame(c, b->phaseAnim) >= hit || b->timer - dt <= 0.0f) {
            // The key frame raises the request flag and rumbles; this function does not call
            // SuperCarry_Release itself.
            c->carryFlags |= kCarryFlagKeyFrame | kCarryFlagThrowRequested;
            SuperCarry_rumble(c, 0.6f);
        }
    }
    b->timer -= dt;
    // The state ends when the time is up and the item has left the block, whichever comes later.
    if (b->timer <= 0.0f && !b->item)
        SuperCarry_endState(c);
}

void SuperCarry_phaseBash(GameObject* c, SuperCarryBlock* b, float dt) {
    if (!(c->carryFlags & kCarryFlagKeyFrame)) {
        const float hit = SuperCarry_keyFrame(c, b->phaseAnim, 0);
        const bool last = b->timer - dt <= 0.0f;
        if (SuperCarry_frame(c, b->phaseAnim) >= hit || last) {
            c->carryFlags |= kCarryFlagKeyFrame;
            GameObject* target = b->bashTarget;
            // A hit leaves the key-frame flag set, so one bash lands at most one hit. A target out
            // of reach clears the flag, and the next frame tries again. On the last frame the flag
            // stays set even after a miss, so the rumble plays and the attempts end.
            if (target && SuperCarry_targetInReach(c, target)) {
                Char_TakeHit(c, target, SuperCarry_Settings.bashDamage, 0x2000, 0, 1);
            } else if (!last) {
                c->carryFlags &= ~kCarryFlagKeyFrame;  // tested again next frame
            }
            if (c->carryFlags & kCarryFlagKeyFrame) {
                SuperCarry_rumble(c, 0.6f);
                SuperCarry_rumbleTicks(c, 2);
            }
        }
    }
    b->timer -= dt;
    if (b->timer <= 0.0f) {
        b->bashTarget = nullptr;
        // With the target flag left set, SuperCarry_Steer and SuperCarry_Move would go on
        // favouring a bash target over the stick.
        c->carryFlags &= ~(kCarryFlagHasTarget | kCarryFlagKeyFrame);
        SuperCarry_setPhase(c, b, kPhaseStill, SuperCarry_Anims.idle);
        b->timer = 0.0f;
    }
}

void SuperCarry_phaseJump(GameObject* c, SuperCarryBlock* b, float dt) {
    b->timer += dt;
    // The flag marks that the expected jump time has passed, as in a drop from a ledge. It selects
    // the heavier landing and, a little later, the fall anim.
    if (b->timer > b->jumpTime)
        c->carryFlags |= kCarryFlagJumpPeak;
    const bool peak = (c->carryFlags & kCarryFlagJumpPeak) != 0;
    const bool stick = SuperCarry_stickMoved(c);
    // The first 0.1 s is ignored, so contact with the take-off ground does not count as a landing.
    if (b->timer > 0.1f && c->groundContact) {
        // After an ordinary jump, a moved stick walks on at once without a landing anim.
        if (!peak && stick) {
            SuperCarry_setPhase(c, b, kPhaseMoving, SuperCarry_Anims.walk);
            return;
        }
        // A long drop prefers its own landing anim and falls back to the jump's. With neither, the
        // character carries on directly.
        int32_t anim = -1;
        if (peak && SuperCarry_hasAnim(c, SuperCarry_Anims.fallLand))
            anim = SuperCarry_Anims.fallLand;
        else if (SuperCarry_hasAnim(c, SuperCarry_Anims.jumpLand))
            anim = SuperCarry_Anims.jumpLand;
        if (anim < 0) {
            SuperCarry_setCarryPhase(c, b, stick);
            return;
        }
        CharAnimPlayer_SetAnim(&c->anim, -1);
        SuperCarry_setTimedPhase(c, b, kPhaseLand, anim);
        c->vel.x = c->vel.z = 0.0f;
        SuperCarry_rumbleTicks(c, peak ? 2 : 1);
        Char_PlayHeldItemSfx(c, 0, 0);
        return;
    }
    // With a jump time of 0.6 s, the fall anim starts after 0.7 s in the air. The phase stays
    // kPhaseJump, so the landing test above keeps running.
    if (!c->groundContact && peak && b->timer > b->jumpTime + 0.1f &&
        SuperCarry_hasAnim(c, SuperCarry_Anims.fall))
        SuperCarry_setPhase(c, b, kPhaseJump, SuperCarry_Anims.fall);
}

void SuperCarry_phaseLand(GameObject* c, SuperCarryBlock* b, float dt) {
    b->timer -= dt;
    const bool stick = SuperCarry_stickMoved(c);
    // After an ordinary jump the stick cuts the landing short. After a long drop the peak flag is
    // still set and the anim has to run its time.
    if (b->timer <= 0.0f || (stick && !(c->carryFlags & kCarryFlagJumpPeak))) {
        SuperCarry_setCarryPhase(c, b, stick);
        b->timer = 0.0f;
    }
}

}  // namespace

void SuperCarry_Update(WorldInfo* level, GameObject* character) {
    if (!character)
        return;
    if (!SuperCarry_inState(character)) {
        // A pick-up that begins here gets its first phase step on the next call.
        SuperCarry_lookForStart(level, character);
        return;
    }
    SuperCarryBlock* b = SuperCarry_Block(character);
    const float dt = GameFrameTime;
    // Put-down and throw can lose the item before their anim is over, so they run on without one.
    if (!b->item && b->phase != kPhasePutDown && b->phase != kPhaseThrow) {
        SuperCarry_endState(character);  // the item was taken away
        return;
    }
    switch (b->phase) {
        case kPhasePickUp:
            SuperCarry_phasePickUp(character, b, dt);
            break;
        case kPhasePutDown:
            SuperCarry_phasePutDown(character, b, dt);
            break;
        case kPhaseStill:
        case kPhaseMoving:
            SuperCarry_phaseCarry(level, character, b, dt);
            break;
        case kPhaseThrow:
            SuperCarry_phaseThrow(character, b, dt);
            break;
        case kPhaseBash:
            SuperCarry_phaseBash(character, b, dt);
            break;
        case kPhaseJump:
            SuperCarry_phaseJump(character, b, dt);
            break;
        case kPhaseLand:
            SuperCarry_phaseLand(character, b, dt);
            break;
        // An unknown phase value ends the state, so the character cannot be stuck in it.
        default:
            SuperCarry_endState(character);
            break;
    }
}

void SuperCarry_Steer(GameObject* character, uint16_t inputHeading) {
    if (!SuperCarry_inState(character))
        return;
    SuperCarryBlock* b = SuperCarry_Block(character);
    const bool locked = (character->modeFlags & kModeFlagHeadingLocked) != 0;
    switch (b->phase) {
        case kPhasePickUp:
            CharTurnTowardTarget(character, 12.0f, 0);
            break;
        case kPhaseBash:
            if (b->bashTarget && !locked)
                character->targetHeading =
                    uint16_t(SuperCarry_angleTo(character, b->bashTarget->pos));
            CharTurnTowardTarget(character, 8.0f, 0);
            break;
        case kPhaseStill:
        case kPhaseMoving:
        case kPhaseJump: {
            int target;
            // A bash target comes before the stick. With neither, the break leaves the heading as
            // it is.
            if ((character->carryFlags & kCarryFlagHasTarget) && b->bashTarget)
                target = SuperCarry_angleTo(character, b->bashTarget->pos);
            else if (SuperCarry_stickMoved(character))
                target = inputHeading;
            else
                break;
            // turn speed x 131072 units a second, in quarter turns a second
            CharTurnAtRate(character, target, b->turnSpeed * 8.0f);
            break;
        }
        // Put-down, throw and landing do not turn the character.
        default:
            break;
    }
}

void SuperCarry_Move(GameObject* character, uint16_t inputHeading, float, float stick) {
    if (!SuperCarry_inState(character))
        return;
    SuperCarryBlock* b = SuperCarry_Block(character);
    // Ground speed starts from zero each frame, so a phase that sets none below stands still.
    character->vel.x = character->vel.z = 0.0f;
    // The jump alone keeps its vertical speed; clearing it there would cancel the push given by
    // SuperCarry_startJump.
    if (b->phase != kPhaseJump)
        character->vel.y = 0.0f;
    // While the item is still in the hands, other characters are pushed away from the spot it is
    // about to take.
    if (b->phase == kPhasePutDown && b->item)
        SuperCarry_PushNearby(character, &b->putDown, b->item->radius);
    if ((b->phase == kPhaseMoving || b->phase == kPhaseJump) && stick > 0.0f) {
        float speed = CharAnim_GetZSpeed(character->model, b->phaseAnim);
        // An anim without forward speed of its own falls back to half the walking speed: 1.2 gives
        // 0.6. The stick only has to be above 0; its size does not scale the speed.
        if (speed == 0.0f) {
            const CharTypeData* data = CharType_Data(character->type);
            speed = data ? 0.5f * data->walkSpeed : 0.0f;
        }
        const bool target = (character->carryFlags & kCarryFlagHasTarget) && b->bashTarget;
        QoVec d;
        // Without a target the movement follows the stick at once, even while the body is still
        // turning towards it.
        QoVecFromAngleY(&d, 1.0f, target ? character->heading : inputHeading);
        character->vel.x = d.x * speed;
        character->vel.z = d.z * speed;
    }
}

void SuperCarry_GetHoldPoint(GameObject* character, QoVec* out, float forward) {
    if (!character || !out)
        return;
    QoVec p;
    // A type without usable grips holds the item at its collision height above the feet.
    if (!SuperCarry_gripPoint(character, &p))
        p = {character->pos.x, character->pos.y + character->collisionHeight, character->pos.z};
    QoVec ahead;
    QoVecFromAngleY(&ahead, forward, character->heading);
    *out = SuperCarry_add(p, ahead);
}

void SuperCarry_GetHoldPoints(GameObject* character, QoVec* first, QoVec* second) {
    if (!character)
        return;
    QoVec p;
    SuperCarry_GetHoldPoint(character, &p, 0.0f);
    if (first)
        *first = p;
    if (second) {
        const SuperCarryBlock* b = SuperCarry_Block(character);
        // hold[1] is the way to the second hand only with a side grab. Otherwise it is a row of
        // the item's relative rotation, so the zero vector is used and both points are the same.
        const QoVec row =
            b->sideGrab ? QoVec{b->hold[1][0], b->hold[1][1], b->hold[1][2]} : QoVec{};
        QoVecRotateY(second, &row, character->heading);
        *second = SuperCarry_add(p, *second);
    }
}

void SuperCarry_GetHoldMatrix(GameObject* character, QoMtx* out, QoVec* point) {
    if (!character || !out)
        return;
    const SuperCarryBlock* b = SuperCarry_Block(character);
    QoVec hold;
    SuperCarry_GetHoldPoint(character, &hold, 0.0f);
    QoMtx yaw;
    QoMtxSetRotY(&yaw, character->heading);
    QoMtx m;
    QoVec at = hold;
    if (b->sideGrab) {
        const GizItem* item = b->item;
        float width = 0.0f, depth = 0.0f;
        if (item)
            SuperCarry_carryExtents(item, 0, &width, &depth);
        // An item 2 wide and 2 deep is flat when it is less than 0.1 x 4 = 0.4 high, and is then
        // tilted by 70 degrees instead of 10. The sum is the same for every side, so side 0 serves
        // here.
        const bool flat = item && item->Height() < 0.1f * (width + depth);
        QoMtx side, tilt, turned;
        QoMtxSetRotY(&side, b->carrySide);
        QoMtxSetRotX(&tilt, flat ? kSuperCarryTiltFlat : kSuperCarryTiltTall);
        // The item is turned to its side first, then tilted, then turned with the carrier. Another
        // order would tilt it about the wrong axis.
        QoMtxMul(&turned, &side, &tilt);
        QoMtxMul(&m, &turned, &yaw);
        const QoVec offset = {b->hold[0][0], b->hold[0][1], b->hold[0][2]};
        // The hold offset is relative to the carrier's heading, so it is turned by it before it is
        // added to the hands' point.
        QoVecRotateY(&at, &offset, character->heading);
        at = SuperCarry_add(hold, at);
    } else {
        QoMtx rel;
        QoMtxSetIdentity(&rel);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                rel.m[r][col] = b->hold[r][col];
        QoMtxMul(&m, &rel, &yaw);
    }
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    // Sets the last column explicitly, so the result is a plain rotation with a translation
    // whatever the products left there.
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    m.m[3][3] = 1.0f;
    *out = m;
    if (point)
        *point = hold;
}

void SuperCarry_UpdateItem(GameObject* character) {
    if (!SuperCarry_inState(character))
        return;
    SuperCarryBlock* b = SuperCarry_Block(character);
    GizItem* item = b->item;
    if (!item)
        return;
    QoMtx hold;
    SuperCarry_GetHoldMatrix(character, &hold, nullptr);
    // After the pick-up the item is set at the hold matrix afresh on each call, so it follows the
    // carrier without lag.
    if (b->phase != kPhasePickUp) {
        GizItem_Place(item, hold);
        return;
    }
    // The lift: the timer counts down from T, and the item rises over the
    // first quarter second of the anim (over all of a shorter one).
    const float total = b->putDown.z, t = b->timer;
    // For an anim of 1 s with 0.875 s left, r = 1 - (0.875 - 0.75) / 0.25 = 0.5, half lifted. An
    // anim without length keeps 1, which puts the item straight into the hands.
    float r = 1.0f;
    if (total > kSuperCarryLiftTime)
        r = 1.0f - (t - (total - kSuperCarryLiftTime)) / kSuperCarryLiftTime;
    else if (total > 0.0f)
        r = 1.0f - t / total;
    // Past the first quarter second the formula goes above 1, so the clamp holds the item at the
    // hands for the rest of the anim.
    r = r > 1.0f ? 1.0f : r < 0.0f ? 0.0f : r;
    const QoQuat q = {b->restRotation[0], b->restRotation[1], b->restRotation[2],
                      b->restRotation[3]};
    QoMtx rest;
    QoQuatToMtx(&q, &rest);
    rest.m[3][0] = b->restPosition.x, rest.m[3][1] = b->restPosition.y;
    rest.m[3][2] = b->restPosition.z, rest.m[3][3] = 1.0f;
    QoMtx m;
    MtxBlend(&m, &rest, &hold, r);
    // Adds a small arc to the lift. 32768 is half a turn, so the sine is 0 at both ends and the
    // extra height reaches 0.1 at r = 0.5.
    m.m[3][1] += 0.1f * QoSinAng(int(r * 32768.0f));
    GizItem_Place(item, m);
}

namespace {

// Probe point i (0 to 2) of the carried item, at the hold point.
QoVec SuperCarry_probePoint(GameObject* c, const SuperCarryBlock* b, int32_t i) {
    float width, depth;
    SuperCarry_carryExtents(b->item, b->carrySide, &width, &depth);
    // Two points lie to the left and right ahead and one further out on the centre line. An item 2
    // wide and 1 deep gives x and z of (-1, 0.65), (1, 0.65) and (0, 1.2).
    const QoVec local = i == 0   ? QoVec{-0.5f * width, 0.0f, 0.65f * depth}
                        : i == 1 ? QoVec{0.5f * width, 0.0f, 0.65f * depth}
                                 : QoVec{0.0f, 0.0f, 1.2f * depth};
    QoVec hold, turned;
    SuperCarry_GetHoldPoint(c, &hold, 0.0f);
    QoVecRotateY(&turned, &local, c->heading);
    return SuperCarry_add(hold, turned);
}

QoVec SuperCarry_middle(const GameObject* c) {
    return {c->pos.x, c->pos.y + 0.5f * c->collisionHeight, c->pos.z};
}

}  // namespace

void SuperCarry_CheckBlocked(GameObject* character) {
    if (!SuperCarry_inState(character))
        return;
    SuperCarryBlock* b = SuperCarry_Block(character);
    GizItem* item = b->item;
    // During the pick-up the item is still on its way to the hands, so no obstacle is looked for.
    if (!item || b->phase == kPhasePickUp)
        return;
    // One of the three points is tested per call, so a full round takes three calls.
    const int32_t i = b->probe % 3;
    b->probe = uint8_t((i + 1) % 3);
    const QoVec probe = SuperCarry_probePoint(character, b, i);
    const QoVec start = SuperCarry_middle(character);
    QoVec disp = SuperCarry_sub(probe, start);
    if (WorldRayCast(&start, &disp, 0.0f, nullptr, 0, 0xFFFF, item->Body()) != kWorldRayMiss) {
        const int32_t surface = WorldRayCast_GetHitSurface();
        // The range is tested before the shift, since shifting a 32-bit value by 32 or more is
        // undefined. A mask of 0x5 makes surfaces 0 and 2 solid.
        if (surface >= 0 && surface < 32 && (SuperCarry_Settings.solidSurfaces >> surface) & 1u) {
            SuperCarry_Release(character, kSuperCarryDrop);
            SuperCarry_endState(character);
            SuperCarry_rumble(character, 0.6f);
            return;
        }
        // A hit that is not on a solid surface keeps the item in the hands and pushes characters
        // away from the probe point.
        SuperCarry_PushNearby(character, &probe, 10.0f);
    }
    SuperCarry_PushNearby(character, &item->current, item->radius);
}

void SuperCarry_Release(GameObject* character, int32_t kind) {
    // kind is used as an index into kSpeeds below, so it has to be checked first.
    if (!SuperCarry_inState(character) || kind < kSuperCarryThrow || kind > kSuperCarryDropStraight)
        return;
    SuperCarryBlock* b = SuperCarry_Block(character);
    GizItem* item = b->item;
    if (!item)
        return;
    QoMtx m;
    QoVec hold;
    // Read while b->item is still set, because the tilt in the hold matrix depends on the item's
    // shape.
    SuperCarry_GetHoldMatrix(character, &m, &hold);
    float width, depth;
    SuperCarry_carryExtents(item, b->carrySide, &width, &depth);
    // Only the item leaves here. The character stays in the carry state until its caller or phase
    // ends it.
    b->item = nullptr;
    character->carryFlags &= ~kCarryFlagItemAttached;

    QoVec dir;
    QoVecFromAngleY(&dir, 1.0f, character->heading);
    QoVec ahead = SuperCarry_scale(dir, 1.5f * depth);
    // Looks one and a half item depths ahead of the hands. When something is in the way the speed
    // below changes sign, 3 to -3, and the item goes back towards the carrier and not into the
    // obstacle.
    const bool blocked =
        WorldRayCast(&hold, &ahead, 0.0f, nullptr, 0, 0xFFFF, item->Body()) != kWorldRayMiss;
    QoVec base;
    QoMtxGetTrans(&m, &base);
    const QoVec top = {base.x, base.y + item->Height(), base.z};
    const float ground = ProbeFloorCeiling(&top, 0.0f, item->Height() + 10.0f, 0.0f, 0xFF, 0);
    // An item that would start below the ground is raised to just above it: ground at 1.0 with a
    // base of 0.8 gives a height of 1.1.
    if (ground != kNoGroundHeight && ground > base.y)
        m.m[3][1] = ground + 0.1f;

    SuperCarry_freeItem(item);
    item->bounce = 0.5f;
    item->flagsA |= kGizItemHasThrower;
    item->thrower = character;
    static constexpr float kSpeeds[4] = {3.0f, 2.0f, 0.1f, 0.1f};
    const float speed = blocked ? -kSpeeds[kind] : kSpeeds[kind];
    // A straight drop starts with an upward speed of 1 and the other kinds with 3, while the
    // forward part depends on the kind and on the obstacle test.
    const QoVec velocity = {dir.x * speed, kind == kSuperCarryDropStraight ? 1.0f : 3.0f,
                            dir.z * speed};
    GizItem_Place(item, m);
    // The item keeps no body of its own: its level object owns its body.
    GizItem_CreateThrownBody(item, &m, &velocity, character,
                             kind == kSuperCarryThrow ? kGizItemBodyThrown : 0);
    if (kind == kSuperCarryThrow && SuperCarry_isPlayer(character))
        Hint_Show(SuperCarry_Settings.throwHint);
    Sfx_Play(kSuperCarrySfxThrow, &character->pos, 0);
}

int32_t SuperCarry_PlaceInPlug(GizItem* item, const QoVec* point, const QoVec* trailStart) {
    if (!item || !point)
        return 0;
    // Done before the plug search, so the item is free even when the result is 0;
    // SuperCarry_placeNow relies on this.
    SuperCarry_freeItem(item);
    GizmoPlug* plug = SuperCarry_plugInReach(GetWorldInfo(), point, 1, item);
    if (!plug)
        return 0;
    // A given trail start is raised by 0.1; without one the trail begins at the point itself.
    const QoVec start = trailStart ? SuperCarry_add(*trailStart, QoVec{0.0f, 0.1f, 0.0f}) : *point;
    const int32_t count = PlugTrail_Effects.count < 0 ? 0
                          : PlugTrail_Effects.count > kPlugTrailEffectsMax
                              ? kPlugTrailEffectsMax
                              : PlugTrail_Effects.count;
    // Spreads the effects evenly along the way to the plug: with three of them f is 0, 0.5 and 1.
    // Each one is also fired at the start.
    for (int32_t i = 0; i < count; ++i) {
        // One effect alone goes at the start (no division by a count of 0).
        const float f = count > 1 ? float(i) / float(count - 1) : 0.0f;
        QoVec at;
        VecLerp(&start, &plug->position, &at, f);
        Particles_FireAt(PlugTrail_Effects.effects[i], &at);
        Particles_FireAt(PlugTrail_Effects.effects[i], &start);
    }
    if (GizmoPlug::PlugIn(plug, GizItem_GetPlugIds(item), item, nullptr)) {
        GizItemPersistence_Record(item, 1);
        Hint_Show(SuperCarry_Settings.plugHint);
        Sfx_Play(kSuperCarrySfxPlug, &plug->position, 0);
    }
    // 1 means that a plug was in reach, not that it took the item. SuperCarry_placeNow asks
    // IsPlugged for that.
    return 1;
}

void SuperCarry_PushNearby(GameObject* character, const QoVec* point, float radius) {
    if (!character || !point)
        return;
    // Slot 0 is the character itself and up to three others follow, so any real `nearest` is above
    // 0.
    GameObject* collected[4] = {character};
    int32_t n = 1;
    int32_t nearest = -1;
    float nearestSq = 0.0f, nearestReach = 0.0f;
    // Stops when the list is full: the entries are the first three in array order that lie in
    // range, not the three closest.
    for (int32_t i = 0; GameObjects && i < NumGameObjects && n < 4; ++i) {
        GameObject* o = &GameObjects[i];
        if (o == character || !o->active || !(o->charFlags & kCharFlagVisible))
            continue;
        const float reach = o->radius + radius;
        const float sq = QoVecXZDistSqr(&o->pos, point, nullptr);
        if (sq > reach * reach)
            continue;
        if (nearest < 0 || sq < nearestSq) {
            nearest = n;
            nearestSq = sq;
            nearestReach = reach;
        }
        collected[n++] = o;
    }
    if (nearest > 0) {
        // The nearest alone: every other collected character is left out.
        GameObject* others[4];
        int32_t m = 0;
        for (int32_t i = 0; i < n; ++i)
            if (i != nearest)
                others[m++] = collected[i];
        // The nearest character is repelled with its own reach, which includes its radius.
        Chars_RepelFromPoint(point, nearestReach, nullptr, nullptr, nullptr, others, m,
                             kSuperCarryRepelStrength, 0);
    }
    // This second call passes the whole collected list with 0.6 of the radius, so a radius of 10
    // becomes 6.
    Chars_RepelFromPoint(point, 0.6f * radius, nullptr, nullptr, nullptr, collected, n,
                         kSuperCarryRepelStrength, 0);
}

namespace {

// Leaves the item where the carrier's hands hold it, freed from the carry.
void SuperCarry_putDownFrom(GameObject* carrier, GizItem* item) {
    // The hold matrix comes from the carrier's block, so this has to run before
    // SuperCarry_endState.
    QoMtx m;
    SuperCarry_GetHoldMatrix(carrier, &m, nullptr);
    GizItem_Place(item, m);
    SuperCarry_freeItem(item);
}

}  // namespace

void SuperCarry_ReleaseItem(GizItem* item) {
    if (!item)
        return;
    // Every carrier lets go: a shared item has two. Ending the state takes
    // the carrier out of the search, so the loop ends.
    while (GameObject* carrier = SuperCarry_carrierOf(item, nullptr)) {
        SuperCarry_putDownFrom(carrier, item);
        SuperCarry_endState(carrier);
    }
}

void SuperCarry_ReleaseCharacter(GameObject* character) {
    if (!SuperCarry_inState(character))
        return;
    if (GizItem* item = SuperCarry_Block(character)->item) {
        // A shared item stays with the one still carrying it.
        if (GameObject* other = SuperCarry_carrierOf(item, character)) {
            // The holder moves on to the remaining carrier; otherwise it would keep naming a
            // character that no longer carries the item.
            if (item->holder == character)
                item->holder = other;
        } else {
            SuperCarry_putDownFrom(character, item);
        }
    }
    SuperCarry_endState(character);
}

void SuperCarry_DropAll() {
    SuperCarry_forEachCharacter([](GameObject* c) {
        if (SuperCarry_inState(c)) {
            // The item is freed where it is, without being placed at the hands again. A shared
            // item is freed once per carrier, and the second time changes nothing.
            if (GizItem* item = SuperCarry_Block(c)->item)
                SuperCarry_freeItem(item);
            SuperCarry_endState(c);
        }
        // False keeps the walk going, so all carriers are reached.
        return false;
    });
}

bool SuperCarry_IsCarrying(const GameObject* character) {
    if (!SuperCarry_inState(character))
        return false;
    const uint8_t phase = SuperCarry_Block(character)->phase;
    // Pick-up, put-down, throw, bash and landing do not count, even while the item is in the
    // hands.
    return phase == kPhaseStill || phase == kPhaseMoving || phase == kPhaseJump;
}

bool SuperCarry_AnyPlayerCarrying(const int32_t* area) {
    // Only an area whose first value is 0 is answered; any other gives false.
    if (!area || area[0] != 0)
        return false;
    // Empty player slots are null, which SuperCarry_inState answers with false.
    for (GameObject* p : PlayerCharacters)
        if (SuperCarry_inState(p) && SuperCarry_AreaTestHook && !SuperCarry_AreaTestHook(p, area))
            return true;
    return false;
}

bool SuperCarry_TriedWithoutAbility() { return SuperCarry_tried; }

int32_t SuperCarry_GetHandLocator(const GameObject* character) {
    const CharTypeData* data = character ? CharType_Data(character->type) : nullptr;
    // The same slot check as in SuperCarry_gripPoint, for the first grip alone.
    if (!data || !data->gripLocatorCount || data->gripSlots[0] >= sizeof data->locatorTable)
        return 0;
    return data->locatorTable[data->gripSlots[0]];
}

// Characters that are carrying are not touched; SuperCarry_DropAll ends their carries.
void SuperCarryResetForTests() {
    SuperCarry_Anims = SuperCarryAnimIds{};
    SuperCarry_Settings = SuperCarrySettings{};
    SuperCarry_AreaTestHook = nullptr;
    SuperCarry_tried = false;
}
