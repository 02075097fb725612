/*
 * Builds ladders from stacked pieces and lets characters climb them. A type table must be
 * registered before a manager is created, because the manager looks up its piece models once, at
 * creation, and later finds them by type index. Ladder_UpdateCharacter either grabs a ladder or
 * advances a climb and leaves direction bits on the character; Ladder_StateControl turns those
 * bits into wanted velocity. The manager also draws the ladders, grows them in and links them into
 * the AI graph. The last part keeps a level's dynamic-light slots, which are cleared on update and
 * emptied on reset.
 */
#include "game/gizmokinds/climbing/Ladders.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/DynamicLightEditor.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/Climb.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/climbing/ClimbEdges.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/levels/LevelBorrow.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Indexed like LadderType::pieces: base and top count three rungs each, the middle pieces 1, 2, 4
// and 8. Stacking and the build animation both take their heights from here, so a model with
// another rung count needs its entry changed too.
const uint8_t kLadderPieceRungs[kLadderPieces] = {3, 3, 1, 2, 4, 8};

// The entry with the empty name ends the table; LadderTypes_Register stops there.
LadderType LadderTypes_Default[2] = {
    {"default", {"ladderbase", "laddertop", "ladder1", "ladder2", "ladder4", "ladder8"}, 0},
    {"", {}, 0},
};

namespace {

// A slot's light goes back to the dynamic-light class through the class
// registry, with the level scene's slot in the deletion record.
void DynamicLights_deleteThroughRegistry(void* light) {
    ObjectCreateArgs args{1, WorldInfo_Current ? WorldInfo_Current->levelSceneSlot : 0};
    g_edClassRegistry.DeleteObject(QoDynamicLightEditor::Instance(), light, &args, 0, 0, nullptr);
}

}  // namespace

// Both hooks can be replaced, and a null hook is simply not called. LaddersResetForTests puts
// these defaults back.
void (*DynamicLights_DeleteLight)(void* light) = DynamicLights_deleteThroughRegistry;
void (*DynamicLights_ClearLightFlag)(void* light) = nullptr;

namespace {

// The registered table is borrowed, not copied, so it must outlive the lookups. The count leaves
// out the closing empty entry.
LadderType* g_ladderTypes = nullptr;
uint8_t g_ladderTypeCount = 0;

// Stands for "no ladder" or "no climber": it is so large that it fails the range tests that follow
// a search.
constexpr float kLadderNone = 1.0e9f;
constexpr float kLadderStandBack = 0.065f;
constexpr float kLadderReach = 0.152f;
// A quarter turn, with 0x10000 as the full circle.
constexpr int32_t kLadderFacing = 0x4000;
constexpr float kLadderSpeed = 0.75f;
constexpr float kLadderStepOnSpeed = 1.0f;
constexpr float kLadderPull = 6.0f;
constexpr float kLadderRates = 10.0f;
constexpr float kLadderTopClear = 0.2f;
constexpr float kLadderCooldown = 0.2f;
constexpr float kLadderRepel = 5.0f;
constexpr float kLadderGrowStep = 0.05f;
// The middle pieces, the largest first: their piece indices.
constexpr uint8_t kLadderMiddle[4] = {5, 4, 3, 2};

// An unchecked cast, meant for gizmos from the ladder manager's own list. Pointers from elsewhere
// go through GizmoLadder_From, which tests the kind.
GizmoLadder* Ladder_of(GizmoBase* g) { return static_cast<GizmoLadder*>(g); }

bool Ladder_usable(const GizmoLadder* l) {
    return (l->flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive);
}

// Rotates about the vertical axis. A quarter turn takes {0, 0, 1} to {1, 0, 0}, which agrees with
// the (sin, cos) forward direction used elsewhere for angleY.
QoVec Ladder_turn(const QoVec& v, uint16_t yaw) {
    const float s = QoSinAng(yaw);
    const float c = QoCosAng(yaw);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// A cached type whose name no longer matches is dropped; a missing one is
// looked up again.
LadderType* Ladder_type(GizmoLadder* l) {
    if (l->type && QoStrICmp(l->type->name, l->typeName) != 0)
        l->type = nullptr;
    if (!l->type)
        l->type = LadderTypes_Find(l->typeName);
    return l->type;
}

// Consumes n bytes whatever the name's length, so the fields after it stay aligned. The last byte
// is forced to zero, which leaves at most 15 characters of a 16-byte field.
void Ladder_readName(char* out, int32_t n) {
    std::memset(out, 0, size_t(n));
    BinFileRead(out, n);
    out[n - 1] = 0;
}

// ---- Climbing ----

// A record of the climb for whoever checks the running game from outside
// (with the camera records).
void Ladder_record(const GameObject* ch, const char* what, const GizmoLadder* l) {
    if (!GameCam_RecordsOn() || !leap::IsPlayer(ch))
        return;
    char line[160];
    std::snprintf(line, sizeof line, "ladder %s: %s at %.3f %.3f %.3f\n", what, l ? l->name : "-",
                  double(ch->pos.x), double(ch->pos.y), double(ch->pos.z));
    QoDebugPrint(line);
}

// The ladder's two AI points, where a climber stands at its foot and where
// one lands at its top, and the links between them: up by climbing, down
// by climbing or jumping.
void Ladder_LinkAi(AIManager* ai, GizmoLadder* l) {
    constexpr float kAhead = 0.26f;
    constexpr float kAbove = 0.4f;
    constexpr float kRange = 1000.0f;
    constexpr float kCostPerRung = 0.15f;
    // The foot point lies 0.26 behind the ladder along its facing and the top point 0.26 beyond
    // it, so a climber arrives past the top edge instead of on the ladder itself.
    const QoVec f = {QoSinAng(l->angleY) * kAhead, 0.0f, QoCosAng(l->angleY) * kAhead};
    VuVec foot = VuVecMake(l->position.x - f.x, l->position.y, l->position.z - f.z);
    VuVec top =
        VuVecMake(l->position.x + f.x, l->position.y + l->height + kAbove, l->position.z + f.z);
    const VuVec down = VuVecMake(0.0f, -kRange, 0.0f, 0.0f);
    if (ConvexNode* a = ai->FindNodeBelow(foot, down))
        a->ProjectOnto(&foot);
    // The top point starts 0.4 above the ladder so that the downward probe begins over the upper
    // floor. If nothing is found, that 0.4 is taken off again and the point sits level with the
    // ladder's top.
    if (ConvexNode* b = ai->FindNodeBelow(top, down))
        b->ProjectOnto(&top);
    else
        top.y -= kAbove;
    char name[kGizmoNameSize + 4];
    std::snprintf(name, sizeof name, "%s_a", l->name);
    AIConvexLocator* bottom = ai->AddLocator(foot, 0.2f, 0.0f, 0, name, 0);
    std::snprintf(name, sizeof name, "%s_b", l->name);
    // The third argument is zero when the top point ended up exactly one ladder height above the
    // foot, and otherwise holds the difference.
    AIConvexLocator* upper = ai->AddLocator(top, 0.2f, l->height + foot.y - top.y, 0, name, 0);
    if (!bottom || !upper)
        return;
    // Going down costs a quarter of going up: ten rungs cost 1.5 upwards and 0.375 downwards.
    const float cost = float(l->rungs) * kCostPerRung;
    ai->AddLocatorLink(bottom, upper, kGameLinkClimb, cost, l);
    ai->AddLocatorLink(upper, bottom, kGameLinkJump | kGameLinkClimb, cost * 0.25f, l);
    if (GameCam_RecordsOn()) {
        char line[160];
        std::snprintf(line, sizeof line, "ladder ai points: %s and %s, linked both ways\n",
                      bottom->GetLongName(), upper->GetLongName());
        QoDebugPrint(line);
    }
}

bool Ladder_inState(const GameObject* ch) {
    return CharContextId_Ladder >= 0 && leap::In(ch, CharContextId_Ladder);
}

// With lock set, Ladder_mount refuses a new grab until the character pushes the stick on the
// ground or the lock is dropped, for instance by moving out of reach. Without this, letting go
// beside a ladder would grab it again at once.
void Ladder_leave(GameObject* ch, bool lock) {
    leap::Leave(ch);
    ch->ladderActionBits =
        lock ? ch->ladderActionBits | kLadderLetGoLock : ch->ladderActionBits & ~kLadderLetGoLock;
}

// Can be called repeatedly with the same name: the animation is started only if the character has
// it and it isn't the current start animation. ctxAnim is set in either case, because
// Ladder_StateControl reads the climbing speed from it.
void Ladder_anim(GameObject* ch, const char* name) {
    const int32_t anim = leap::Anim(name);
    ch->ctx.ctxAnim = int16_t(anim);
    if (leap::Has(ch, anim) && ch->anim.startAnim != anim)
        CharAnimPlayer_SetAnim(&ch->anim, anim, true);
}

// The nearest other climber of the same ladder, by centre height.
GameObject* Ladder_nearestClimber(const GameObject* ch, float* distance) {
    GameObject* best = nullptr;
    float bestD = kLadderNone;
    for (int32_t i = 0; GameObjects && i < NumGameObjects && i < kGameObjectCount; ++i) {
        GameObject* d = &GameObjects[i];
        // Only living, active characters whose ladder state points at the same ladder count. If
        // there are none, the result is null and the distance stays at kLadderNone.
        if (d == ch || !(d->charFlags & kCharFlagInUse) || !(d->charFlags & kCharFlagActive) ||
            d->deadKind != 0 || !Ladder_inState(d) || d->ctx.ctxObject != ch->ctx.ctxObject)
            continue;
        const float dist = std::fabs(ch->centre.y - d->centre.y);
        if (dist < bestD) {
            bestD = dist;
            best = d;
        }
    }
    *distance = bestD;
    return best;
}

// Step 2.8: the direction; true when the character left at the bottom.
bool Ladder_direction(GameObject* ch, GizmoLadder* l, const PadInput* in) {
    // The stick and the other climbers are ignored while the countdown from the grab runs. A
    // character who stepped on from the ground is kept moving up for that time, to get clear of
    // the floor.
    if (ch->ctx.ctxCountdown > 0.0f) {
        ch->ctx.ctxCountdown -= GameFrameTime;
        if (ch->ladderClimbBits & kLadderClimbMounted)
            ch->ladderClimbBits |= kLadderClimbUp;
        return false;
    }
    ch->ladderClimbBits &= ~(kLadderClimbUp | kLadderClimbDown);
    float dist = 0.0f;
    const GameObject* d = Ladder_nearestClimber(ch, &dist);
    uint32_t dir = 0;
    // Overlapping climbers are pushed apart before any forced direction or input is looked at.
    // With half heights of 0.5 each and centres 0.8 apart, the upper one goes up and the lower one
    // down; at equal heights the answer is up.
    if (d && d->halfHeight + ch->halfHeight > dist)
        dir = d->centre.y > ch->centre.y ? kLadderClimbDown : kLadderClimbUp;
    else if (ch->ladderForced & kLadderForceUp)
        dir = kLadderClimbUp;
    else if (ch->ladderForced & kLadderForceDown)
        dir = kLadderClimbDown;
    else if (in && in->stickMag > 0.0f) {
        // Angle 0 is up. Up covers about 60 degrees either side of it and down about 60 degrees
        // either side of 0x8000. The sideways gaps between them give no direction, so the climber
        // hangs still.
        const uint16_t a = in->stickAngle;
        if (a < 0x2AAA || a > 0xD555)
            dir = kLadderClimbUp;
        else if (a > 0x5555 && a < 0xAAAA)
            dir = kLadderClimbDown;
    }
    ch->ladderClimbBits |= dir;
    // Climbing down past the foot of the ladder ends the climb with the lock set. The true result
    // tells Ladder_climb to stop before it picks a climbing animation for a character who has
    // already left.
    if (dir == kLadderClimbDown && l->position.y >= ch->pos.y) {
        Ladder_leave(ch, true);
        return true;
    }
    return false;
}

void Ladder_climb(GameObject* ch, const PadInput* in) {
    // An AI character stays on only while its ladder action lasts; once the action changes it
    // drops out of the state here.
    if (!leap::IsPlayer(ch) && ch->aiActionKind != kLadderAIAction) {
        leap::Leave(ch);
        return;
    }
    GizmoLadder* l = GizmoLadder_From(ch->ctx.ctxObject);
    if (!l)
        return;
    if (leap::IsPlayer(ch))
        Char_SetAIAction(ch, nullptr, kLadderAIAction, 0, 1.0f);
    // A ladder hidden or switched off during the climb lets go of its climber, without the lock,
    // so it can be grabbed again as soon as it is usable.
    if (!Ladder_usable(l)) {
        Ladder_leave(ch, false);
        return;
    }
    ch->ctx.ctxTimer += GameFrameTime;
    const uint32_t pressed = in ? in->pressed : 0;
    if (pressed & kPadInputJump) {
        Char_ForceJump(ch, 0, -1);
        ch->ladderActionBits |= kLadderJumpedOff;
        return;
    }
    // Compares the character's head, not its feet, with the ladder's top. The test comes before
    // the direction step, so a climber who has reached the top can't be given another upward move.
    if (l->position.y + l->height < ch->pos.y + ch->scale * ch->height) {
        Char_ForceJump(ch, 0, -1);
        // The rise still needed to bring the head kLadderTopClear above the ladder. With the top
        // at 3.0 and the head at 3.05, it is 0.15.
        const float rise =
            l->position.y + l->height + kLadderTopClear - (ch->pos.y + ch->scale * ch->height);
        Char_JumpToHeight(ch, rise, 1, nullptr);
        ch->ladderClimbBits |= kLadderClimbToppedOut;
        ch->ladderActionBits |= kLadderJumpedOff;
        Ladder_record(ch, "top exit", l);
        return;
    }
    if (leap::Pressed(ch) & kPadInputCarry) {
        Ladder_leave(ch, true);
        return;
    }
    if (Ladder_direction(ch, l, in))
        return;
    Ladder_anim(ch, (ch->ladderClimbBits & kLadderClimbUp)     ? "climb_up"
                    : (ch->ladderClimbBits & kLadderClimbDown) ? "climb_down"
                                                               : "climb_idle");
    // Touching the ground ends the climb, but only after the countdown: a character who has just
    // stepped on may still be marked as grounded and would otherwise be dropped straight away.
    if (ch->onGround && ch->ctx.ctxCountdown <= 0.0f)
        Ladder_leave(ch, false);
}

void Ladder_mount(WorldInfo* world, GameObject* ch) {
    GizmoLadderManager* m = GizmoLadder_GetManager(world);
    float d = kLadderNone;
    QoVec closest = {};
    GizmoLadder* l = m ? m->FindNearest(&ch->centre, ch, &d, &closest, 1) : nullptr;
    // Mode 1 is a player and mode 2 an AI character whose ladder action names this ladder or no
    // target at all. Mode 0 can't grab.
    int32_t mode = 0;
    if (leap::IsPlayer(ch))
        mode = 1;
    else if (ch->aiActionKind == kLadderAIAction &&
             (!ch->aiActionTarget || static_cast<void*>(ch->aiActionTarget) == l))
        mode = 2;
    if (!mode) {
        ch->ladderActionBits &= ~kLadderLetGoLock;
        return;
    }
    // FindNearest returns a squared distance, so the reach is squared for the comparison. A radius
    // of 0.2 gives r = 0.352, and d must be under about 0.124.
    const float r = ch->radius + kLadderReach;
    // A player turned more than a quarter turn away from the ladder's direction is pushed back
    // from it instead of grabbing. AI characters skip this test.
    if (l && d < r * r && mode == 1 &&
        std::abs(AngleDiff16(ch->heading, l->angleY)) > kLadderFacing) {
        Chars_RepelFromPoint(&l->position, r, nullptr, nullptr, ch, nullptr, 0, kLadderRepel, 0);
        ch->ladderActionBits &= ~kLadderLetGoLock;
        return;
    }
    if (!l || !(d < r * r)) {
        ch->ladderActionBits &= ~kLadderLetGoLock;
        return;
    }
    // The lock is tested only within reach; the exits above have already cleared it for a
    // character who is out of range. Here it takes standing on the ground with the stick pushed to
    // get past it.
    if ((ch->ladderActionBits & kLadderLetGoLock) &&
        !(ch->onGround && ch->input && ch->input->stickMag > 0.0f))
        return;
    // Drops any falling or jumping speed, so it isn't carried into the climb.
    ch->vel.y = 0.0f;
    const bool onGround = ch->onGround != 0;
    leap::Enter(ch, CharContextId_Ladder);
    ch->ctx.ctxObject = l;
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = ch->targetHeading = l->angleY;
    ch->ctx.ctxCountdown = kLadderCooldown;
    ch->ctx.ctxTimer = 0.0f;
    ch->ladderClimbBits &= ~(kLadderClimbUp | kLadderClimbDown | kLadderClimbMounted);
    // From the ground the climb starts upwards: the mounted bit makes Ladder_direction hold the
    // upward move and Ladder_StateControl lift the character off the floor. A grab in the air
    // starts at rest.
    if (onGround) {
        ch->ladderClimbBits |= kLadderClimbUp | kLadderClimbMounted;
        Ladder_anim(ch, "climb_up");
    } else {
        Ladder_anim(ch, "climb_idle");
    }
    ch->ladderActionBits &= ~kLadderLetGoLock;
    Ladder_record(ch, "grab", l);
}

}  // namespace

// ---------------------------------------------------------------------------
// Types and stacking

void LadderTypes_Register(LadderType* table) {
    // Numbers the entries in table order, and these numbers choose the rows of each manager's
    // piece table. The old table is forgotten first, so a null or empty one leaves no types
    // registered. The count is one byte, hence the stop at 255.
    g_ladderTypes = nullptr;
    g_ladderTypeCount = 0;
    if (!table)
        return;
    uint8_t n = 0;
    for (LadderType* t = table; t->name[0] && n < 255; ++t)
        t->index = n++;
    g_ladderTypes = n ? table : nullptr;
    g_ladderTypeCount = n;
}

LadderType* LadderTypes_Find(const char* name) {
    for (int32_t i = 0; name && g_ladderTypes && i < g_ladderTypeCount; ++i)
        if (QoStrICmp(g_ladderTypes[i].name, name) == 0)
            return &g_ladderTypes[i];
    return nullptr;
}

int32_t LadderTypes_Count() { return g_ladderTypeCount; }

// Fills the middle greedily, largest piece first. For 20 rungs, base and top take 6 and the
// remaining 14 become 8, 4 and 2: pieces 0, 5, 4, 3, 1 with 0, 3, 11, 15 and 17 rungs below them.
// Under six rungs the base and top are still both placed.
int32_t Ladder_Stack(int32_t rungs, LadderStackEntry* out, int32_t max) {
    int32_t n = 0;
    int32_t below = 0;
    const auto put = [&](uint8_t piece) {
        // Entries past max are counted but not stored, and the return value is cut to max, so a
        // caller can loop over the result without reading beyond its array.
        if (n < max && out)
            out[n] = {piece, below};
        ++n;
        below += kLadderPieceRungs[piece];
    };
    put(0);
    int32_t remaining = rungs - kLadderPieceRungs[0] - kLadderPieceRungs[1];
    while (remaining > 0) {
        // The list ends with the one-rung piece, so each pass of the outer loop finds something
        // that fits. Without that piece the loop could run forever.
        for (uint8_t piece : kLadderMiddle)
            if (remaining >= kLadderPieceRungs[piece]) {
                put(piece);
                remaining -= kLadderPieceRungs[piece];
                break;
            }
    }
    put(1);
    return n < max ? n : max;
}

// ---------------------------------------------------------------------------
// The ladder

int GizmoLadder::GetOutputCount() { return 1; }
int GizmoLadder::GetOutput(int, int) { return Ladder_usable(this) ? 1 : 0; }
const char* GizmoLadder::GetOutputName(int) { return "Active"; }

// Opens or blocks the AI edges owned by this ladder along with the flag, so that AI routes agree
// with what Ladder_usable lets characters climb.
int GizmoLadder::SetActive(int on) {
    if (auto* m = dynamic_cast<GizmoLadderManager*>(manager))
        GizmoClimb_SetEdgesOpen(m->ai, this, on);
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    return 1;
}

void GizmoLadder::SetVisible(int on) {
    auto* m = dynamic_cast<GizmoLadderManager*>(manager);
    // In a growing manager, hiding the ladder resets its scale, so the next time it is shown
    // PostUpdate grows it from nothing. In other managers the scale is left alone.
    if (!on && m && m->growFlag == 1)
        appearScale = 0.0f;
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void GizmoLadder::Init(WorldInfo*) {
    type = LadderTypes_Find(typeName);
    flags |= kGizmoVisible | kGizmoActive;
    height = float(rungs) * kLadderRungSpacing;
}

// The read order is the file layout. Before version 5 the record also holds the name and position;
// before version 2 it has no flags byte, and the ladder counts as drawn. SaveData writes the
// version 5 form: type name, angle, rungs and flags, so a change to one has to be made in both.
int GizmoLadder::LoadData(WorldInfo*, int v) {
    if (v < 5) {
        char raw[16];
        Ladder_readName(raw, 16);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, raw, 16);
    }
    Ladder_readName(typeName, 16);
    if (v < 5)
        BinFileReadVec(&position);
    angleY = BinFileReadUShort();
    rungs = BinFileReadByte();
    ladderFlags = v >= 2 ? BinFileReadByte() : uint8_t(kLadderDrawn);
    height = float(rungs) * kLadderRungSpacing;
    if (BinFileBytesPastEnd() > 0)
        return 0;
    return v > 2 ? 1 : 0;
}

int GizmoLadder::SaveData(GizSaveContext*) {
    // The zeroed buffer and the limit of 15 keep the field at exactly 16 bytes, ended and padded
    // with zeros.
    char raw[16] = {};
    std::strncpy(raw, typeName, 15);
    GizWrite_Bytes(raw, 16);
    GizWrite_UShort(angleY);
    GizWrite_UChar(rungs);
    GizWrite_UChar(ladderFlags);
    return 1;
}

void GizmoLadder::LoadInstanceData(WorldInfo*, int version) {
    // Older instance data has no rung byte. Reading one would shift whatever follows, so the count
    // from LoadData stays.
    if (version > 3) {
        rungs = BinFileReadByte();
        height = float(rungs) * kLadderRungSpacing;
    }
}

void GizmoLadder::SaveInstanceData(GizSaveContext*) { GizWrite_UChar(rungs); }

int GizmoLadder::IsHeightAdjustable() { return 1; }

int GizmoLadder::AdjustParamAnalog(void* input) {
    if (!input)
        return 0;
    // Only the sign of the second float matters: each call adds or removes one rung within the
    // limits, however far the input is pushed.
    const float v = static_cast<const float*>(input)[1];
    if (v > 0.0f && rungs < kLadderMaxRungs) {
        ++rungs;
        return 1;
    }
    if (v < 0.0f && rungs > kLadderMinRungs) {
        --rungs;
        return 1;
    }
    return 0;
}

int GizmoLadder::GetParamCount() { return 2; }
int GizmoLadder::GetDefaultParam() { return 0; }

int GizmoLadder::GetParamHandle(int index, QoVec* out) {
    if (!out)
        return 0;
    if (index == 0) {
        *out = {position.x, position.y + float(rungs) * kLadderRungSpacing, position.z};
        return 1;
    }
    if (index == 1)
        *out = position;
    return 0;
}

const char* GizmoLadder::GetParamName(int index) {
    return index == 0 ? "Height" : index == 1 ? "Bottom" : "";
}

float GizmoLadder::GetParamValue(int index) { return index == 0 ? float(rungs) : 0.0f; }

void GizmoLadder::SetParamValue(int index, float value) {
    if (index == 0)
        rungs = uint8_t(int32_t(value));
}

int GizmoLadder::StepParam(int index, int, int up, int down, int, int) {
    if (index != 0)
        return 0;
    // Up is tested first and returns in either case, so down has no effect while both are set.
    if (up) {
        if (rungs >= kLadderMaxRungs)
            return 0;
        ++rungs;
        return 1;
    }
    if (down && rungs > kLadderMinRungs) {
        --rungs;
        return 1;
    }
    return 0;
}

// Works in two passes: with a null array it only returns the number of items needed, and with an
// array it fills in their poses. UpdateBuildItArray uses the first to size what it passes to the
// second.
int32_t GizmoLadder::BuildPieces(WorldInfo* world, GizBuildItArray* array, int32_t mode) {
    GizmoLadderManager* m = GizmoLadder_GetManager(world);
    if (!m || !m->pieces)
        return 0;
    LadderType* t = Ladder_type(this);
    if (!t)
        return 0;
    // The middle is single rungs; a rung count below the two end pieces
    // has none (the stored count is kept as it is).
    const int32_t middle =
        std::max(0, int32_t(rungs) - kLadderPieceRungs[0] - kLadderPieceRungs[1]);
    // Base, top and one item for each middle rung: ten rungs give six items, with 3 + 4 + 3 rungs
    // between them.
    const int32_t count = 2 + middle;
    if (!array)
        return count;
    const int32_t c = array->count;
    if (c <= 0)
        return 0;
    // The random state is set from the ladder's serial, so the same ladder scatters its pieces the
    // same way each time. The old state is put back at the end to leave other users' random
    // sequence undisturbed; a return added in between would have to restore it too.
    const int saved = Rand16Peek();
    Rand16_SetState(serial);
    // Spreads the pieces evenly around a circle: with six items the step is 10922, about 60
    // degrees.
    const int32_t step = 0x10000 / c;
    // The heap lies around a point 0.7 behind the ladder.
    const QoVec back = Ladder_turn({0.0f, 0.0f, -(0.2f + 0.5f)}, angleY);
    const QoVec centre = {position.x + back.x, position.y + back.y, position.z + back.z};
    QoMtx final;
    Gizmo_MtxFromAngles(&final, 0, angleY, 0);
    final.m[3][0] = position.x;
    final.m[3][1] = position.y;
    final.m[3][2] = position.z;
    int32_t prevRungs = 0;
    for (int32_t k = 0; k < c; ++k) {
        GizBuildItItem* item = array->Item(k);
        const int32_t piece = k == 0 ? 0 : k == c - 1 ? 1 : 2;
        // The height grows by the piece before, and does so ahead of the null test, so a missing
        // item leaves a gap instead of lowering the ones above it. The base ends at 0 rungs, the
        // first middle piece at 3, the next at 4.
        final.m[3][1] += float(prevRungs) * kLadderRungSpacing;
        prevRungs = kLadderPieceRungs[piece];
        if (!item)
            continue;
        const float r1 = float(Rand16()) / 65535.0f;
        const float r2 = float(Rand16()) / 65535.0f;
        // The distance from the heap's centre lies between 0 and 0.6. With both random values at
        // 0.5 it is 0.25 + 0.05 = 0.3.
        const float d = 0.5f * (1.0f - r1) + 0.1f * r2;
        const QoVec off = Ladder_turn({0.0f, 0.0f, d}, uint16_t(k * step));
        QoVec at = {centre.x + off.x, centre.y + off.y, centre.z + off.z};
        if (piece == 2)
            at.y -= 0.04f;
        QoMtx spin, flat, rot;
        QoMtxSetRotY(&spin, Rand16());
        // A quarter turn about X lays the piece down, and the random turn about Y gives it a
        // heading.
        QoMtxSetRotX(&flat, 0x4000);
        QoMtxMul(&rot, &flat, &spin);
        rot.m[3][0] = at.x;
        rot.m[3][1] = at.y;
        rot.m[3][2] = at.z;
        item->startPose = rot;
        item->currentPose = rot;
        item->endPose = final;
        item->object = m->Piece(t->index, piece);
    }
    // In mode 1 the pieces don't start in a heap: each starts straight below its final place, sunk
    // by the height of the whole stack. If the lowest end is at 0 and the highest piece reaches
    // 3.0, they all start 3.0 lower and keep their spacing.
    if (mode == 1) {
        float lowest = kLadderNone, highest = -kLadderNone;
        for (int32_t k = 0; k < c; ++k) {
            GizBuildItItem* item = array->Item(k);
            if (!item || !item->object)
                continue;
            const float y = item->endPose.m[3][1];
            const QoHSpecial* h = item->object->GetHandle();
            lowest = std::fmin(lowest, y);
            highest = std::fmax(highest, y + (h ? QoSpecialGetReach(h) : 0.0f));
        }
        // If no item has an object, lowest stays above highest and the start poses from the first
        // loop are kept.
        for (int32_t k = 0; k < c && highest >= lowest; ++k)
            if (GizBuildItItem* item = array->Item(k)) {
                item->startPose = item->endPose;
                item->startPose.m[3][1] -= highest - lowest;
                item->currentPose = item->startPose;
            }
    }
    Rand16_SetState(saved);
    return c;
}

// Takes over the array passed in: one of the wrong size is deleted and replaced, so the caller
// must go on with the returned pointer and forget the old one. With nothing to build, the result
// is null or an array that was already empty.
void* GizmoLadder::UpdateBuildItArray(WorldInfo* world, void* arrayIn, int mode) {
    auto* array = static_cast<GizBuildItArray*>(arrayIn);
    const int32_t n = BuildPieces(world, nullptr, mode);
    if (array && array->count != n) {
        delete array;
        array = nullptr;
    }
    if (n == 0)
        return array;
    if (!array)
        array = GizBuildItArray::Create(n);
    if (!array)
        return nullptr;
    array->flags &= uint16_t(~kGizBuildItObjectDriven);
    array->owner = this;
    BuildPieces(world, array, mode);
    return array;
}

// ---------------------------------------------------------------------------
// The manager

GizmoLadderManager::~GizmoLadderManager() {
    // Releases the pointer table, which came from aligned_alloc; the models it points at aren't
    // freed here.
    std::free(pieces);
    pieces = nullptr;
}

ZuboSpecial* GizmoLadderManager::Piece(int32_t typeIndex, int32_t piece) const {
    // The table holds one row of pieces per type, so with six pieces, type 1 and piece 2 is entry
    // 8. Without a table or outside its range the answer is null, which the drawing code skips.
    const int32_t i = typeIndex * kLadderPieces + piece;
    return pieces && i >= 0 && i < pieceCount ? pieces[i] : nullptr;
}

void GizmoLadderManager::PostUpdate(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLadder* l = Ladder_of(g);
        // Hidden ladders are passed over, so a scale reset by SetVisible stays at 0 until the
        // ladder is shown.
        if (!(l->flags & kGizmoVisible))
            continue;
        if (GizmoAttachment* a = l->GetAttachment(); a && (a->flags & kGizmoAttachMade)) {
            QoMtx m;
            Gizmo_MtxFromAngles(&m, 0, l->angleY, 0);
            l->ApplyAttachment(&m, &l->position, 0);
        }
        if (l->appearScale < 1.0f)
            l->appearScale = SeekValue(l->appearScale, 1.0f, kLadderGrowStep);
    }
}

void GizmoLadderManager::Draw(WorldInfo*, float) {
    if (!pieces)
        return;
    LadderStackEntry stack[kLadderMaxStack];
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLadder* l = Ladder_of(g);
        // Ladder_type does more than test: it refreshes the cached type, which the loop below
        // reads without checking.
        if (!(l->flags & kGizmoVisible) || (l->flags & kGizmoCutsceneHidden) ||
            !(l->ladderFlags & kLadderDrawn) || !Ladder_type(l))
            continue;
        QoMtx m;
        Gizmo_MtxFromAngles(&m, 0, l->angleY, 0);
        const float k = l->appearScale;
        if (k != 0.0f && k < 1.0f)
            for (int32_t r = 0; r < 3; ++r)
                for (int32_t c = 0; c < 3; ++c)
                    m.m[r][c] *= k;
        const int32_t n = Ladder_Stack(l->rungs, stack, kLadderMaxStack);
        for (int32_t i = 0; i < n; ++i) {
            m.m[3][0] = l->position.x;
            // The spacing shrinks with the pieces so that they stay joined while growing: at half
            // scale, a piece with six rungs below it sits three spacings up.
            m.m[3][1] = l->position.y + float(stack[i].rungsBelow) * kLadderRungSpacing * k;
            m.m[3][2] = l->position.z;
            ZuboSpecial* piece = Piece(l->type->index, stack[i].piece);
            if (const QoHSpecial* h = piece ? piece->GetHandle() : nullptr)
                QoSpecialDrawAt(h, &m);
        }
    }
}

int GizmoLadderManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX,
                                    uint16_t angleY, uint16_t angleZ, float, uint32_t colour, int,
                                    float height) {
    GizmoLadder* l = GizmoLadder_From(gizmo);
    if (!pieces || !l || !position || !Ladder_type(l))
        return 0;
    // The top byte of the colour is the opacity, so 0x80 gives about 0.5.
    const float alpha = float((colour >> 24) & 0xFF) / 255.0f;
    QoMtx m;
    Gizmo_MtxFromAngles(&m, angleX, angleY, angleZ);
    // Pieces are stacked along the matrix's own up axis, so a tilted preview stays in one line.
    // Draw can simply add to y because its ladders only turn about the vertical.
    const QoVec up = {m.m[1][0], m.m[1][1], m.m[1][2]};
    // A positive height is taken as a number of rungs, not a length.
    const int32_t rungs = height > 0.0f ? int32_t(height) : int32_t(l->rungs);
    LadderStackEntry stack[kLadderMaxStack];
    const int32_t n = Ladder_Stack(rungs, stack, kLadderMaxStack);
    for (int32_t i = 0; i < n; ++i) {
        const float rise = float(stack[i].rungsBelow) * kLadderRungSpacing;
        m.m[3][0] = position->x + up.x * rise;
        m.m[3][1] = position->y + up.y * rise;
        m.m[3][2] = position->z + up.z * rise;
        m.m[3][3] = 1.0f;
        ZuboSpecial* piece = Piece(l->type->index, stack[i].piece);
        if (SceneObject* o = piece ? piece->sceneObject : nullptr) {
            const VuMtx at{m};
            o->RenderAlpha(&at, alpha);
        }
    }
    return 1;
}

void* GizmoLadderManager::CreateProgress(WorldInfo*) {
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoLadderManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // The record is filled with its defaults first and then overwritten with the current active
    // and visible states.
    GizmoLadder_ResetProgress(world, record);
    GizmoProgress_StoreActiveVisible(this, record);
}

void GizmoLadderManager::RestoreProgress(WorldInfo* world, void* progress) {
    GizmoProgress_RestoreActiveVisible(this, world, static_cast<GizmoProgress*>(progress));
}

int GizmoLadderManager::GetSectionVersion() { return kLadderSectionVersion; }

void GizmoLadderManager::OnSceneReset(void* aiManager) {
    GizmoManager::OnSceneReset(aiManager);
    ai = static_cast<AIManager*>(aiManager);
}

void GizmoLadderManager::OnSceneLinked(void* aiManager) {
    GizmoManager::OnSceneLinked(aiManager);
    ai = static_cast<AIManager*>(aiManager);
    // Points and links are added here and not on reset, where only the manager pointer is renewed.
    // Without an AI manager the loop doesn't start.
    for (GizmoBase* g = ai ? gizmos.Head() : nullptr; g; g = g->Next())
        Ladder_LinkAi(ai, Ladder_of(g));
}

GizmoBase* GizmoLadderManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoLadder;
}

GizmoBase* GizmoLadderManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* position,
                                          uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoLadder* from = GizmoLadder_From(source);
    if (!w || !from)
        return nullptr;
    GizmoLadder* l = GizmoLadder_From(AddGizmo(w, position, yaw, 0));
    if (!l)
        return nullptr;
    l->rungs = from->rungs;
    l->ladderFlags = from->ladderFlags;
    l->type = from->type;
    QoStrCpy(l->typeName, from->typeName);
    return l;
}

GizmoLadder* GizmoLadderManager::FindNearest(const QoVec* point, GameObject* ch, float* distanceSqr,
                                             QoVec* closest, int32_t onlyUsable) {
    GizmoLadder* best = nullptr;
    float bestSq = kLadderNone;
    QoVec bestPoint = {};
    // With a character, the search asks whether it could hang on the ladder: its head must be
    // within the ladder's height. On a ladder from 0 to 3, a head at 1.8 passes and one at 3.2
    // doesn't. Without a character, any height will do.
    const float top = ch ? ch->pos.y + ch->scale * ch->height : 0.0f;
    const float back = ch ? -(ch->radius + kLadderStandBack) : 0.0f;
    for (GizmoBase* g = point ? gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoLadder* l = Ladder_of(g);
        if (onlyUsable && !Ladder_usable(l))
            continue;
        const float y = l->position.y;
        const float ladderTop = y + l->height;
        if (ch && !(y <= top && top <= ladderTop))
            continue;
        // The nearest point on the ladder's axis, with y clamped between foot and top. For a
        // character it is moved back by its radius plus kLadderStandBack, to the spot
        // Ladder_StateControl pulls climbers towards.
        QoVec p = {l->position.x, std::fmin(std::fmax(point->y, y), ladderTop), l->position.z};
        if (ch) {
            p.x += QoSinAng(l->angleY) * back;
            p.z += QoCosAng(l->angleY) * back;
        }
        const float dx = p.x - point->x, dy = p.y - point->y, dz = p.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestSq) {
            bestSq = d;
            best = l;
            bestPoint = p;
        }
    }
    // The distance is written even when nothing is found, as kLadderNone, while closest is touched
    // only for a real hit.
    if (distanceSqr)
        *distanceSqr = bestSq;
    if (closest && best)
        *closest = bestPoint;
    return best;
}

// ---------------------------------------------------------------------------
// The kind

GizmoLadder* GizmoLadder_From(void* gizmo) {
    // The pointer has no type, so the header's kind is checked before the downcast; null or a
    // gizmo of another kind gives null. Before the kind is registered, its number is negative and
    // nothing matches.
    auto* header = static_cast<GIZMO*>(gizmo);
    if (!header || !header->classFlag || GizKind_Ladder < 0 ||
        header->kindIndex != uint8_t(GizKind_Ladder))
        return nullptr;
    return static_cast<GizmoLadder*>(static_cast<GizmoBase*>(header));
}

GizmoLadderManager* GizmoLadder_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Ladder < 0)
        return nullptr;
    return dynamic_cast<GizmoLadderManager*>(Gizmos_GetManager(world->gizmos, GizKind_Ladder));
}

void Ladder_UpdateCharacter(WorldInfo* world, GameObject* ch, const PadInput* in) {
    if (!ch || CharContextId_Ladder < 0 || !world || !world->gizmos || GizKind_Ladder < 0)
        return;
    // One call either climbs or tries to grab, never both, so a new grab gets its first climbing
    // step on a later call.
    if (Ladder_inState(ch)) {
        Ladder_climb(ch, in);
        return;
    }
    if (Char_CanStartClimb(ch)) {
        Ladder_mount(world, ch);
        return;
    }
    if (!(leap::RowFlags(ch) & 0x4))
        ch->ladderActionBits &= ~kLadderLetGoLock;
}

int32_t Ladder_StateControl(GameObject* ch, uint16_t, PadInput*, float, float* rates) {
    GizmoLadder* l = ch ? GizmoLadder_From(ch->ctx.ctxObject) : nullptr;
    if (!l)
        return 0;
    const QoVec off = Ladder_turn({0.0f, 0.0f, -(ch->radius + kLadderStandBack)}, l->angleY);
    // Pulls the climber towards its place behind the ladder at a speed proportional to the
    // distance: 0.1 away gives 0.6, which fades as it arrives.
    ch->wantedVel.x = (l->position.x + off.x - ch->pos.x) * kLadderPull;
    ch->wantedVel.z = (l->position.z + off.z - ch->pos.z) * kLadderPull;
    float vy = 0.0f;
    // The climbing speed comes from the animation, so that hands and feet keep pace with the
    // rungs. An animation with no such speed falls back to kLadderSpeed.
    const float z = ch->model && ch->ctx.ctxAnim >= 0
                        ? std::fabs(CharAnim_GetZSpeed(ch->model, ch->ctx.ctxAnim))
                        : 0.0f;
    if (ch->ladderClimbBits & kLadderClimbUp) {
        vy = z != 0.0f ? z : kLadderSpeed;
        // During the countdown after stepping on, the speed is fixed. If the character is still
        // grounded, the ground flag is cleared and the lift is written to the actual velocity as
        // well, so it leaves the floor before Ladder_climb's ground test applies.
        if (ch->ctx.ctxCountdown > 0.0f && (ch->ladderClimbBits & kLadderClimbMounted)) {
            vy = kLadderSpeed;
            if (ch->onGround) {
                ch->onGround = 0;
                vy = kLadderStepOnSpeed;
                ch->vel.y = kLadderStepOnSpeed;
            }
        }
    } else if (ch->ladderClimbBits & kLadderClimbDown) {
        vy = z != 0.0f ? -z : -kLadderSpeed;
    }
    ch->wantedVel.y = vy;
    if (rates)
        rates[0] = rates[1] = rates[2] = kLadderRates;
    return 7;
}

// ---------------------------------------------------------------------------
// Dynamic-light slots

DynamicLights* DynamicLights_ReserveBufferSpace(uintptr_t* cursor, uintptr_t* end, int32_t n) {
    // The capacity is stored in one byte, hence the limit of 255.
    if (!cursor || !end || n <= 0 || n > 255 || !*cursor || !*end)
        return nullptr;
    // Header and slots share one reservation. The extra 15 bytes leave room to round the slot
    // array up to 16: a header ending at 0x1028 puts the slots at 0x1030.
    const uint64_t bytes = uint64_t(sizeof(DynamicLights)) + 15 + uint64_t(n) * sizeof(void*);
    void* at = QoArenaReserve(cursor, *end, bytes, 16);
    if (!at)
        return nullptr;
    std::memset(at, 0, size_t(bytes));
    auto* lights = static_cast<DynamicLights*>(at);
    const uintptr_t slots =
        (reinterpret_cast<uintptr_t>(at) + sizeof(DynamicLights) + 15) & ~uintptr_t(15);
    lights->slots = reinterpret_cast<void**>(slots);
    lights->capacity = uint8_t(n);
    return lights;
}

void DynamicLights_DeleteAll(DynamicLights* lights) {
    if (!lights)
        return;
    // Slots are expected to be filled from the front, so the first empty one ends the loop. Each
    // is nulled after its light is deleted, so a second call doesn't delete it again.
    for (int32_t i = 0; lights->slots && i < lights->capacity && i < lights->count; ++i) {
        if (!lights->slots[i])
            break;
        if (DynamicLights_DeleteLight)
            DynamicLights_DeleteLight(lights->slots[i]);
        lights->slots[i] = nullptr;
    }
    lights->count = 0;
    lights->flag = 0;
}

int32_t DynamicLights_ClearFlags(DynamicLights* lights) {
    if (!lights)
        return 0;
    int32_t n = 0;
    // Unlike the deletion, this passes over empty slots and counts them too. With the default null
    // hook, only the shared flag is cleared.
    for (int32_t i = 0; lights->slots && i < lights->count && i < lights->capacity; ++i, ++n)
        if (lights->slots[i] && DynamicLights_ClearLightFlag)
            DynamicLights_ClearLightFlag(lights->slots[i]);
    lights->flag = 0;
    return n;
}

void Ladders_Update(WorldInfo* world) {
    if (world)
        DynamicLights_ClearFlags(static_cast<DynamicLights*>(world->dynamicLights));
}

void Ladders_Reset(WorldInfo* world) {
    if (world)
        DynamicLights_DeleteAll(static_cast<DynamicLights*>(world->dynamicLights));
}

void GizmoLadder_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

// The kind must have been described first, or there is no manager. With no types registered the
// manager still works for climbing, but has no pieces to draw or build.
GizmoManager* GizmoLadderManager_Create(WorldInfo* world) {
    if (GizKind_Ladder < 0 || GizKind_Ladder >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoLadderManager(world, uint16_t(GizKind_Ladder));
    if (!m || g_ladderTypeCount == 0)
        return m;
    m->pieceCount = g_ladderTypeCount * kLadderPieces;
    // The size is rounded up to a multiple of 16, as aligned_alloc requires of a 16-byte
    // alignment.
    m->pieces = static_cast<ZuboSpecial**>(std::aligned_alloc(
        16, ((size_t(m->pieceCount) * sizeof(ZuboSpecial*)) + 15) & ~size_t(15)));
    if (!m->pieces) {
        m->pieceCount = 0;
        return m;
    }
    // The memory isn't zeroed, so every entry has to be written, with null when there is no world
    // to search.
    for (int32_t t = 0; t < g_ladderTypeCount; ++t)
        for (int32_t p = 0; p < kLadderPieces; ++p)
            m->pieces[t * kLadderPieces + p] =
                world ? Level_FindSpecial(nullptr, world, g_ladderTypes[t].pieces[p]) : nullptr;
    return m;
}

GizmoManager* GizmoLadderManager_CreateGrowing(WorldInfo* world) {
    GizmoManager* m = GizmoLadderManager_Create(world);
    // Sets the flag that makes SetVisible restart the growth; a null manager passes through
    // unchanged.
    if (auto* l = dynamic_cast<GizmoLadderManager*>(m))
        l->growFlag = 1;
    return m;
}

namespace {

// The defaults are copied first because they would overwrite the fields set below. Storing the
// kind number is what enables the lookups, which refuse to work while it is negative. Both
// variants share that number, so the one described last is the one in force.
void Ladder_describe(int32_t kind, GizmoTypeDesc* desc, GizmoManager* (*create)(WorldInfo*)) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Ladder";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = create;
    desc->callbacks.progressDefaults = GizmoLadder_ResetProgress;
    desc->callbacks.flags = 0x61C2;
    GizKind_Ladder = kind;
}

}  // namespace

void GizmoLadder_Describe(int32_t kind, GizmoTypeDesc* desc) {
    Ladder_describe(kind, desc, GizmoLadderManager_Create);
}

void GizmoLadder_DescribeGrowing(int32_t kind, GizmoTypeDesc* desc) {
    Ladder_describe(kind, desc, GizmoLadderManager_CreateGrowing);
}

// Restores the type table and both light hooks to their starting values; the kind number set by a
// describe call stays as it is.
void LaddersResetForTests() {
    g_ladderTypes = nullptr;
    g_ladderTypeCount = 0;
    DynamicLights_DeleteLight = DynamicLights_deleteThroughRegistry;
    DynamicLights_ClearLightFlag = nullptr;
}
