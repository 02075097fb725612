/*
 * Runs the characters' AI once per frame: Chars_AIFramePass writes the AI bodies of the active
 * characters, clears last frame's statuses, lists the party and then visits every character in
 * index order. These passes fill one AIFrameLists, whose subjects, sides and seen bits feed zone
 * visibility, the creature update, the sight pass and the turrets. The step acts on a character
 * through pad bits, steer targets and AI actions, so the pad is cleared before the step writes to
 * it. The order matters, since later passes read the lists and flags that earlier ones leave.
 */
#include "game/characters/CharAIFrame.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/ai/AICreatureFrame.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/MoveOrders.h"
#include "game/ai/ArcadeTeam.h"
#include "game/ai/AttackTurns.h"
#include "game/characters/Balloon.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/DoorPageSeams.h"
#include "game/gizmokinds/turrets/GizmoTurret.h"
#include "game/hud/LinkedObjectSeams.h"
#include "game/interactions/FreePlaySwitch.h"
#include "game/interactions/InteractionSeams.h"
#include "game/interactions/LinkTrav.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ZoneVisibilitySeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"

#include <cmath>

// Outlives the frame, unlike the lists. The pass rewrites the attack delays, the nearest hostile
// and the four counts; the mode switches such as quiet, catchUp and ignorePlayers are only read
// here.
constinit CharAIFrameState CharAIFrame = {};

namespace {

constexpr int32_t kLists = 64;
// Serves twice: an order timer at or above this value does not run down, and the path budget takes
// it when there is nobody to share a budget between.
constexpr float kNever = 1e9f;
constexpr float kHover1Wait = 0.1f;
constexpr float kHover2Wait = 1.0f;
constexpr float kAttackWaitSeen = 2.0f;
constexpr float kPartyAttackStep = 0.2f;
constexpr float kPartyAttackDelay = 0.5f;
constexpr float kAIMoveSpeedMin = 1.5f;
constexpr float kWallStep = 0.1f;
constexpr float kClimbActionTime = 5.0f;
constexpr uint8_t kClimbHangStep = 5;
constexpr int8_t kTiedMode = 3;

// statusFlags, scheduleFlags and followFlags bits of the frame.
constexpr uint32_t kStatusFrame = 0x200000;
// Lies outside kStatusFrame, so the per-frame clear leaves it set; AIFrameSwitchForLink relies on
// that to remember a link it gave up on.
constexpr uint32_t kStatusGaveUpLink = 0x1000;
constexpr uint32_t kStatusControlled = 0x100;
constexpr uint32_t kScheduleFrame = 0x700000;
constexpr uint32_t kScheduleIgnorePlayers = 0x2;
constexpr uint32_t kScheduleIgnoreParty = 0x4;
constexpr uint32_t kScheduleNoOrder = 0x20;
constexpr uint32_t kScheduleWallShuffle = 0x200000;
constexpr uint32_t kFollowFrame = 0x2000;
// charFlags bits the frame reads and writes (the character's state word).
constexpr uint32_t kStateKeepStart = 0x200;
constexpr uint32_t kStateControlledType = 0x400;
// controlFlags2 bits.
constexpr uint32_t kControl2StepDeactivated = 0x80;
constexpr uint32_t kControl2OwnScript = 0x20000;
// frameFlags bits of the creature step.
constexpr uint32_t kFrameHitSave = 0x8000;
constexpr uint32_t kFrameHitKept = 0x10000;
constexpr uint32_t kFrameHitSeen = 0x800;
constexpr uint32_t kFrameRestoreHit = 0x200000;
constexpr uint32_t kFrameStepBits = 0x400000 | 0x800000;
// State row flags B.
constexpr uint32_t kRowGrounded = 0x40;
constexpr uint32_t kRowNoOrder = 0x100;
// Type kind flags.
constexpr uint32_t kTypeVehicle = 0x2000;
constexpr uint32_t kTypeVehicleOrFlyer = 0x88;
constexpr uint32_t kTypeTeamMember = 0x4;
constexpr uint32_t kTypeControlledState = 0x10000000;
// Flag word 2: "hover_wings".
constexpr uint32_t kTypeHoverWings = 1u << 8;
// AI flag words of the creature record.
constexpr uint32_t kAIFlagOrder4000 = 0x80000000u;
constexpr uint32_t kAIFlagOrder2000 = 0x40000000u;
constexpr uint32_t kAIFlagSwitchDone = 0x100000;
constexpr uint32_t kAIFlagLinkAsks = 0x200000;
// aiOrder bits.
constexpr int16_t kOrderBusy = -0x8000;
// A yaw turned by a quarter.
constexpr int32_t kQuarterTurn = 0x4000;
constexpr int32_t kAIActionLedge = 6;
constexpr int32_t kAIActionClimb = 11;
constexpr int32_t kAIActionVehicle = 5;

// A context without a row gives 0, so such a character is neither counted as grounded by its state
// nor kept from the order bits.
uint32_t AIFrameRowFlagsB(const GameObject* c) {
    const CharContextDef* row = CharContext_Row(c->ctx.contextId);
    return row ? row->ctxFlags2 : 0u;
}
float AIFrameWalk(const GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    return data ? data->walkSpeed : 0.0f;
}
float AIFrameTiptoe(const GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    return data ? data->tiptoeSpeed : 0.0f;
}
// Sets held and pressed together so that the button reads as newly pressed this frame. The bits
// are only added, which is why AIFramePerCharacter empties the pad first. A character without an
// input record ignores the press.
void AIFramePress(GameObject* c, uint32_t buttons) {
    if (c->input) {
        c->input->held |= buttons;
        c->input->pressed |= buttons;
    }
}
// Stops exactly at zero, so callers can test for expiry with <= 0: 0.3 less a frame of 0.5 gives
// 0, not -0.2. A timer already at zero or below is left alone.
void AIFrameCountDown(float* t, float dt) {
    if (*t > 0.0f)
        *t = *t > dt ? *t - dt : 0.0f;
}
void AIFrameCountDown(uint8_t* b) {
    if (*b)
        --*b;
}
// The flag of the registered link kind of that display or short name; 0
// when none is.
uint32_t AIFrameLinkKind(const char* name) {
    for (int32_t i = 0; i < AILinkKind_Count(); ++i) {
        const AILinkKind* k = AILinkKind_Get(i);
        if (k && (QoStrICmp(k->displayName, name) == 0 || QoStrICmp(k->keyword, name) == 0))
            return k->flag;
    }
    // Callers test the flag for 0 before they mask with it, so a kind that is not registered
    // simply switches its branch off.
    return 0;
}
bool AIFrameOnScreen(const GameObject* c) {
    return CharAIFrame.noScreenTest || (std::fabs(c->screenPos.x) <= kAIFrameOnScreen &&
                                        std::fabs(c->screenPos.y) <= kAIFrameOnScreen);
}
bool AIFrameBuilderLevel(const WorldInfo* world) {
    return world && world->level && (world->level->flags2 & kLevelFlag2BuiltByBuilder);
}
// Turns (x, z) by a 16-bit yaw: (0, 1) becomes (sin, cos).
void AIFrameTurn(float* x, float* z, float yaw) {
    const float a = yaw * kQoAngToRad;
    const float s = std::sin(a), k = std::cos(a);
    // Both results are worked out before either is stored, because x and z are still needed for
    // the second. A quarter turn, 0x4000, takes (0, 1) to (1, 0), and the negated yaw undoes a
    // turn.
    const float nx = *x * k + *z * s;
    const float nz = -*x * s + *z * k;
    *x = nx;
    *z = nz;
}

// Lives on the stack of Chars_AIFramePass for one frame. The pointer arrays start uninitialised,
// so only the entries below their counts may be read.
struct AIFrameLists {
    GameObject* subjects[kLists];
    AICreature* creatures[kLists];
    GameObject* side[kLists * 2];  // the players' side, then the neutrals
    GameObject* others[kLists];
    GameObject* neutrals[kLists];
    int32_t subjectCount = 0, sideCount = 0, otherCount = 0, neutralCount = 0;
    uint64_t seen = 0;
    uint64_t listed = 0;
};

// Keeps a character once per list, since a party member listed by AIFrameListParty can come up
// again when every character is visited. Past 64 entries the character is dropped silently, so
// being live does not guarantee being listed.
void AIFrameAdd(GameObject** list, int32_t* count, GameObject* c) {
    for (int32_t i = 0; i < *count; ++i)
        if (list[i] == c)
            return;
    if (*count < kLists)
        list[(*count)++] = c;
}

// ---- Step 2: last frame's statuses and the timers ----
void AIFrameClearStatuses(GameObject* c, float dt) {
    c->statusFlags &= ~kStatusFrame;
    c->scheduleFlags &= ~kScheduleFrame;
    c->followFlags &= ~kFollowFrame;
    c->aiFrameOrder = 0;
    // The hold counts frames and the timer counts seconds, one after the other. With a hold of 3,
    // three frames bring it to 0 and the timer first moves on the fourth. When the timer is at
    // zero the attack order is cleared, again on each later frame without a hold.
    if (c->aiOrderHold) {
        --c->aiOrderHold;
    } else if (c->aiOrderTimer < kNever) {
        AIFrameCountDown(&c->aiOrderTimer, dt);
        if (c->aiOrderTimer <= 0.0f)
            c->attackOrder = 0;
    }
    AIFrameCountDown(&c->aiOrderHold2);
    // Reads the seen flag before this frame's sight pass has run, so the wait follows what was
    // seen earlier.
    c->attackWait = (c->ai.aiFlags & kAISightSeen) ? kAttackWaitSeen : 0.0f;
    // While a scripted camera runs, everything but the start bits is stripped from the pad, so the
    // player can still press start but not steer with buttons.
    if (CharAIFrame.scriptedCamera && (c->charFlags & kStateKeepStart) && c->input) {
        c->input->held &= kAIPadStart;
        c->input->pressed &= kAIPadStart;
    }
    // The source is dropped only on the frame the time runs out; a source set without a time is
    // not touched here.
    if (c->alertTime > 0.0f) {
        AIFrameCountDown(&c->alertTime, dt);
        if (c->alertTime <= 0.0f)
            c->alertSource = nullptr;
    }
}

// ---- Step 5: the party lists ----
void AIFrameListParty(AIFrameLists& L) {
    int32_t order[kPlayerSlots];
    int32_t n = 0;
    // Slot 1 goes first when its party character is the one the second player currently controls.
    // The order decides both the list positions and who gets the shortest attack delay.
    const bool secondFirst = PlayerCharacters[1] && CurrentPlayerChar[1] == PlayerCharacters[1];
    if (secondFirst)
        order[n++] = 1;
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        if (!(secondFirst && i == 1))
            order[n++] = i;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        GameObject* c = PlayerCharacters[order[i]];
        if (!CharSight_IsLive(c, true) || CharSight_In(c, CharContextId_Deactivated) ||
            CharSight_In(c, CharContextId_Stunned))
            continue;
        // One seen party member ends the disguise for the whole party. If it still holds at the
        // end, Chars_AIFramePass takes the seen flag off all party characters.
        if (c->ai.aiFlags & kAISightSeen)
            CharSight.disguised = false;
        if (AIFrameOnScreen(c)) {
            // In arcade mode a team member joins the players' side even without the kind flag. The
            // flag is then set on the character itself and stays, so later passes sort it the same
            // way.
            const bool team = Arcade_On && (CharType_KindFlags(c->type) & kTypeTeamMember);
            if (!(c->modeFlags & kCharKindPlayersSide) && !team) {
                if (c->modeFlags & kCharKindNeutral)
                    AIFrameAdd(L.neutrals, &L.neutralCount, c);
                else
                    AIFrameAdd(L.others, &L.otherCount, c);
            } else {
                c->modeFlags |= kCharKindPlayersSide;
                AIFrameAdd(L.side, &L.sideCount, c);
            }
        } else {
            Char_ForgetTargets(c);
        }
        // Spreads the attacks of the AI-run members: the first gets 0, the next 0.2, then 0.4. The
        // delay is stored by slot but counted in visiting order, and slots that do not qualify
        // keep the 0.5 set before this call. Members off screen take part too.
        if (c->deadKind == 0 && !(c->charFlags & kCharFlagHidden) &&
            !CharSight_PlayerControlled(c) && !CharSight_AIDriven(c))
            CharAIFrame.attackDelays[order[i]] = float(k++) * kPartyAttackStep;
    }
}

// ---- Step 6.3: the subject test ----
void AIFrameSubjectTest(GameObject* c, AIFrameLists& L, bool full, bool builder) {
    const bool subject = CharSight_IsLive(c) && !c->tube && !CharSight_Ghost(c);
    if (!subject) {
        // A dead character waiting in spawn state 1 returns before this, so its flag and targets
        // survive until it is back. Other characters that are not live, are in a tube or are
        // ghosts lose both.
        if (c->deadKind != 0 && c->ai.spawnState == 1)
            return;  // waiting to respawn: keeps its subject flag
        c->ai.aiFlags &= ~kAISightSubject;
        Char_ForgetTargets(c);
        return;
    }
    c->ai.aiFlags |= kAISightSubject;
    // Both arrays share one count, so entry i of each names the same character. AI_UpdateCreatures
    // takes the one and Chars_SightPass the other.
    if (L.subjectCount < kLists) {
        L.creatures[L.subjectCount] = &c->ai;
        L.subjects[L.subjectCount++] = c;
    }
    const int32_t count = NumGameObjects;
    // Lower indices get higher numbers: of 10 objects, index 3 gets 7 and a player-controlled
    // character gets 11. The bits added below rank above the index as long as there are fewer than
    // 0x200 objects; index 3 with 0x4000 becomes 0x4007.
    int32_t order = CharSight_PlayerControlled(c) ? count + 1 : count - c->index;
    if (full) {
        const bool busy = (c->charFlags & kCharFlagBusy) != 0;
        if (!busy && !(c->scheduleFlags & kScheduleNoOrder) &&
            !(AIFrameRowFlagsB(c) & kRowNoOrder)) {
            if (!CharSight_PlayerControlled(c)) {
                if (c->ai.aiFlags & kAIFlagOrder4000)
                    order |= 0x4000;
                if (c->ai.aiFlags & kAIFlagOrder2000)
                    order |= 0x2000;
                if (c->input && (c->input->flags & kPadInputHoldStill))
                    order |= 0x800;
                if (!c->ai.routeFlag)
                    order |= 0x400;
                // Marks a creature that is practically at its goal, measured on the ground plane
                // only. With a radius of 0.5 the reach is 1.5, compared as 2.25 against the
                // squared distance to save the root.
                const float dx = c->ai.goalPoint.x - c->ai.point.x;
                const float dz = c->ai.goalPoint.z - c->ai.point.z;
                const float r = c->radius + 1.0f;
                if (dx * dx + dz * dz <= r * r)
                    order |= 0x200;
            }
        } else if (busy) {
            order = kOrderBusy - (builder ? order : 0);
        }
    }
    c->aiOrder = static_cast<int16_t>(order);
    // Targets may have been deactivated since they were picked, so stale pointers are dropped
    // here, before the sight pass runs. The opponent's distance is reset with it, or it would go
    // on describing nobody.
    if (c->targetCharacter && !GameObject_IsActive(c->targetCharacter))
        c->targetCharacter = nullptr;
    if (GameObject* o = Char_Opponent(c); o && !GameObject_IsActive(o)) {
        c->ai.opponent = nullptr;
        c->ai.opponentDistance = kSightNone;
    }
    if (!full)
        return;
    if ((c->scheduleFlags & kScheduleIgnorePlayers) || CharAIFrame.ignorePlayers ||
        Pages_BlocksHits(ApiMenu_CurrentPageId()))
        c->ignores |= CharSight_Bit(CurrentPlayerChar[0]) | CharSight_Bit(CurrentPlayerChar[1]);
    if (c->scheduleFlags & kScheduleIgnoreParty)
        for (GameObject* p : PlayerCharacters)
            c->ignores |= CharSight_Bit(p);
    // A player makes noise when the stick passes the tiptoe speed, or the walk speed while quiet
    // is set, so quiet lets a player walk unheard. A type without data has a limit of 0, and then
    // any push of the stick counts.
    if (CharSight_PlayerControlled(c) && c->onGround && c->input) {
        const float limit = CharAIFrame.quiet ? AIFrameWalk(c) : AIFrameTiptoe(c);
        if (c->input->stickMag > limit)
            c->frameFlags |= kCharFrameNoise;
    }
}

// ---- Step 7.7: the character switch of an AI party member ----
void AIFrameSwitchOnce(GameObject* c, int32_t direction) {
    Player_FreePlaySwitch(c, direction, 0);
    // A character found swimming after the switch is switched once more in the same direction. It
    // is a single retry, not a loop, so the second result is accepted whatever it is.
    if (Char_IsSwimming(c))
        Player_FreePlaySwitch(c, direction, 0);
}

void AIFrameForgetSwitch(GameObject* c) {
    c->switchKinds = 0;
    c->switchType = c->switchItem = -1;
}

// Tries the party's characters one by one until the AI can pass the link ahead. The first call for
// a link only records the starting type, route byte and link kinds; later calls switch one step at
// a time. The search is spread over frames, so its state lives in the character's switch fields.
void AIFrameSwitchForLink(GameObject* c, AISys* ai) {
    if (c->ai.aiFlags & kAIFlagSwitchDone) {
        c->ai.routeByte = 255;
        AIFrameForgetSwitch(c);
        return;
    }
    const uint32_t kinds = LinkTrav_CurrentLinkFlags(c);
    const bool asks = (c->ai.aiFlags & kAISightWantsGoal) &&
                      ((c->ai.aiFlags & kAIFlagLinkAsks) || c->ai.linkRequirement);
    const uint32_t dontToggle = AIFrameLinkKind("DontToggle");
    if (!asks || (c->statusFlags & kStatusGaveUpLink) || (dontToggle && (kinds & dontToggle))) {
        // After giving up, the record is kept while the link kinds stay the same, which stops the
        // cycle from starting over each frame. Different kinds clear the record and the flag, and
        // a new search can begin.
        if ((c->statusFlags & kStatusGaveUpLink) && c->switchKinds && kinds == c->switchKinds)
            return;  // gave up on this link: stays given up
        AIFrameForgetSwitch(c);
        c->statusFlags &= ~kStatusGaveUpLink;
        return;
    }
    if (c->switchKinds != kinds || !c->switchKinds) {
        c->switchType = c->typeIndex;
        c->switchItem = -1;
        c->switchRoute = c->ai.routeByte;
        c->switchKinds = kinds ? kinds : ~0u;
        c->switchTimer = 0.0f;
        return;
    }
    AIFrameCountDown(&c->switchTimer, GameFrameTime);
    if (c->switchTimer > 0.0f)
        return;
    AIFrameSwitchOnce(c, 1);
    // On screen the switches are spaced by the delay so that they can be followed; off screen the
    // next one may come on the very next frame.
    c->switchTimer = Char_IsOnScreen(c) ? kAIFrameSwitchDelay : 0.0f;
    // Back at the starting type, the whole cycle has been tried. From A through B and C to A, one
    // step back is taken and a goal is chosen again; if the route byte is still the recorded one,
    // nothing helped and the link is given up.
    if (c->typeIndex == c->switchType) {
        AIFrameSwitchOnce(c, -1);
        AI_ChooseGoal(&c->ai);
        if (c->ai.routeByte == c->switchRoute)
            c->statusFlags |= kStatusGaveUpLink;
    }
    (void)ai;
}

void AIFrameCatchUp(GameObject* c) {
    GameObject* p1 = CurrentPlayerChar[0];
    if (!p1 || p1 == c)
        return;
    c->pos = p1->lastSafePos;
    // If the first player stands exactly on the safe spot, the character is lifted a little so
    // that the two positions are never identical.
    if (c->pos.x == p1->pos.x && c->pos.y == p1->pos.y && c->pos.z == p1->pos.z)
        c->pos.y += 0.01f;
    c->heading = p1->heading;
    c->vel = QoVec{};
    c->wantedVel = QoVec{};
    c->ai.moveSpeed = 0.0f;
    // The probe has to follow the move, since the ground at the old position no longer applies.
    // The centre comes last, as the snap may still change the height.
    Char_ProbeGround(c);
    Char_SnapToGround(c, 1, 1);
    Char_UpdateCentre(c);
}

// A party member that the party AI moves: neither AI-driven in its own right nor under a player's
// control. Only these are caught up or switched for a link.
bool AIFramePartyStraggler(const GameObject* c) {
    return Party_AIMembersActive && Char_IsPartyCharacter(c) && !CharSight_AIDriven(c) &&
           !CharSight_PlayerControlled(c);
}

// ---- Step 7.5: a creature that is not player-controlled ----
void AIFrameCreatureRequests(GameObject* c, bool aiRuns) {
    Balloon_SetLift(c, c->ai.lift);
    if (Char_IsPartyCharacter(c))
        c->hoverPhase = 0;
    if (CharSight_In(c, CharContextId_Float) && Char_CanSwim(c))
        AIFramePress(c, kAIPadSpecial);
    if (aiRuns) {
        // Keeps only the kinds that the current link has and this creature is able to use. Wall,
        // ledge and magnet links do their own steering and return, so no jump or new goal is
        // requested on top of them.
        const uint32_t kinds = LinkTrav_CurrentLinkFlags(c) & c->ai.capabilityFlags;
        const uint32_t wall = AIFrameLinkKind("WallShuffle");
        const uint32_t ledge = AIFrameLinkKind("LedgeMove");
        const uint32_t magnet = AIFrameLinkKind("Link with Magnet");
        if (wall && (kinds & wall)) {
            Creature_SteerAlongWall(c);
            return;
        }
        if (ledge && (kinds & ledge) && CharSight_In(c, CharContextId_Ledge)) {
            Creature_ShuffleAlongLedge(c);
            return;
        }
        if (magnet && (kinds & magnet) && CharSight_In(c, CharContextId_Climb) &&
            c->ctx.ctxStage == kClimbHangStep) {
            Creature_FollowClimbPath(c);
            return;
        }
    } else if (CharSight_In(c, CharContextId_Ledge) && Creature_LedgeSideGoal(c)) {
        return;
    }
    // What follows deals with a creature that wants to move faster than 1.5 and is not held.
    // Slower or held creatures make no request.
    if (c->ai.hold || !(c->ai.routeFlag || !aiRuns) || !(c->ai.moveSpeed > kAIMoveSpeedMin))
        return;
    const uint32_t blockage = AIFrameLinkKind("Link Blockage");
    if (c->groundBody == -1 || !c->ai.blockingLink || !blockage ||
        !(c->ai.blockingKinds & blockage)) {
        const uint32_t jump = AIFrameLinkKind("Link Jump");
        // A creature that cannot jump, or is in a hover phase, asks for a new goal instead, which
        // AIFrameCreatureStep acts on right after this returns. The jump also zeroes the move
        // speed.
        if (!jump || !(c->ai.capabilityFlags & jump) || c->hoverPhase) {
            c->ai.aiFlags |= kAISightWantsGoal;
        } else {
            AIFramePress(c, kAIPadJump);
            c->ai.moveSpeed = 0.0f;
        }
    } else if (CharType_KindFlags(c->type) & kTypeVehicleOrFlyer) {
        AIFramePress(c, kAIPadAction);
        c->ai.moveSpeed = 0.0f;
        Char_SetAIAction(c, nullptr, kAIActionVehicle, 0, 1.0f);
    } else if (Party_AIMembersActive) {
        // Shares switchTimer with AIFrameSwitchForLink, so a change to the timing here also shifts
        // the link search.
        AIFrameCountDown(&c->switchTimer, GameFrameTime);
        if (c->switchTimer <= 0.0f) {
            AIFrameSwitchOnce(c, 1);
            c->switchTimer = Char_IsOnScreen(c) ? kAIFrameSwitchDelay : 0.0f;
        }
    }
}

void AIFrameHoverWings(GameObject* c, float dt) {
    if (!(CharType_FlagWord(c->type, 1) & kTypeHoverWings) || CharSight_PlayerControlled(c) ||
        !c->input)
        return;
    const float stick = c->input->stickMag;
    const bool slow = stick <= AIFrameWalk(c) - 0.01f;
    const bool counts = c->hoverPhase == 1 ? slow : !slow;
    const float wait = c->hoverPhase == 1 ? kHover1Wait : kHover2Wait;
    // The stick must stay on one side of the walk speed without a break; one frame on the other
    // side starts the wait again. In phase 1 a slow stick has to last over 0.1 seconds, in other
    // phases a fast one over 1 second. With frames of 0.25 the latter presses jump on the fifth,
    // at 1.25.
    if (!counts) {
        c->hoverWingTimer = 0.0f;
        return;
    }
    c->hoverWingTimer += dt;
    if (c->hoverWingTimer > wait)
        AIFramePress(c, kAIPadJump);
}

// ---- Step 7: the creature step ----
void AIFrameCreatureStep(GameObject* c, AISys* ai, AIFrameLists& L, bool grounded, float dt) {
    // Gathers what each stepped creature sees into one mask, which is handed to the sight pass
    // after all characters are done.
    L.seen |= c->sees;
    const bool stepped = (c->scheduleFlags & kCharScheduleStepped) != 0;
    if (stepped) {
        // Copies the saved hit bit into the kept bit before the other step bits are cleared. This
        // happens only on scheduled steps, so on other frames the bits hold their last values.
        c->frameFlags = (c->frameFlags & ~kFrameHitKept) |
                        ((c->frameFlags & kFrameHitSave) ? kFrameHitKept : 0u);
        c->frameFlags &= ~kFrameHitSeen;
        if (c->frameFlags & kFrameRestoreHit)
            c->frameFlags &= ~kFrameRestoreHit;
        c->frameFlags &= ~kFrameStepBits;
    }
    if (AITeams_Manager)
        AITeams_Manager->UpdateTeams();
    const uint32_t grapple = AIFrameLinkKind("Link Grapple");
    // A player-controlled character outside the grapple states must not have the AI plan over
    // grapple links. The capability is taken away for the one update call and the whole word is
    // put back afterwards, so capability changes made during the call do not last.
    const bool dropGrapple = grapple && CharSight_PlayerControlled(c) &&
                             !CharSight_In(c, CharContextId_Grapple) &&
                             !CharSight_In(c, CharContextId_GrappleBoomerang) &&
                             !CharSight_In(c, CharContextId_GrappleCatch);
    const uint32_t kinds = c->ai.capabilityFlags;
    if (dropGrapple)
        c->ai.capabilityFlags &= ~grapple;
    AI_UpdateCreature(ai, c, &c->ai, grounded ? 1 : 0, c->pendingTime, 0, stepped ? 1 : 0, 0);
    if (dropGrapple)
        c->ai.capabilityFlags = kinds;

    if (!CharSight_PlayerControlled(c))
        AIFrameCreatureRequests(c, true);
    // While the party AI is active, only AI-driven creatures choose their goal here. The wish may
    // have been raised by the requests just above, so this test has to come after them.
    if (!CharSight_PlayerControlled(c) && (!Party_AIMembersActive || CharSight_AIDriven(c)) &&
        (c->ai.aiFlags & kAISightWantsGoal))
        AI_ChooseGoal(&c->ai);
    else if (CharSight_PlayerControlled(c) && (c->controlFlags2 & kControl2OwnScript))
        AIScriptInst_Update(ai, c->ai.body, &c->ai, &c->ai.script, dt, 1);

    if (AIFramePartyStraggler(c)) {
        const bool mayCatchUp =
            (CharAIFrame.singleCoop && !Cheats_VehicleArea) || Arcade_On || CharAIFrame.catchUp;
        // A member is moved to the first player only when it is off screen, not excluded by its
        // tag, and the catch-up timer is still running. In every other case it looks for a
        // character that can pass the link.
        if (mayCatchUp && !Char_IsOnScreen(c) && !(c->tagByte & kCharTagExcluded) &&
            CharAIFrame.catchUpTimer > 0.0f)
            AIFrameCatchUp(c);
        else
            AIFrameSwitchForLink(c, ai);
    }
    if (!CharSight_PlayerControlled(c) || (c->charFlags & kStateKeepStart)) {
        c->charFlags &= ~kStateControlledType;
        if (Party_AIMembersActive && !CharSight_AIDriven(c) && Char_IsSwimming(c))
            AIFramePress(c, kAIPadSwim1 | kAIPadSwim2);
    } else {
        c->statusFlags &= ~kStatusControlled;
        if (CharType_KindFlags(c->type) & kTypeControlledState)
            c->charFlags |= kStateControlledType;
        else
            c->charFlags &= ~kStateControlledType;
    }
    AIFrameHoverWings(c, dt);
    if (GameObject* o = Char_Opponent(c))
        Char_LookAtCharacter(c, o);
}

// ---- Step 6.4: the after-step ----
void AIFrameAfterStep(GameObject* c, AISys* ai, bool grounded) {
    // Also reached by skipped and parked characters, so their route frame is updated whenever the
    // schedule steps them.
    if (c->scheduleFlags & kCharScheduleStepped)
        AICreature_UpdateRouteFrame(ai, c, &c->ai, grounded ? 1 : 0, c->pendingTime);
}

// ---- Step 6: every character ----
void AIFramePerCharacter(GameObject* c, AISys* ai, AIFrameLists& L, bool builder, float dt) {
    c->triggerSetFlags = nullptr;
    // Inactive, dead and mind-controlled characters are not stepped, nor are taken-over ones
    // unless the partner has life flag 0x2. They still go through the subject test, which removes
    // them as subjects once they are not live.
    const bool skip = !GameObject_IsActive(c) || c->deadKind != 0 ||
                      CharSight_In(c, CharContextId_MindControl) ||
                      (CharSight_In(c, CharContextId_BeenTakenOver) &&
                       !(c->partner && (c->partner->lifeFlags & 0x2)));
    if (skip) {
        AIFrameSubjectTest(c, L, true, builder);
        AIFrameAfterStep(c, ai, false);
        return;
    }
    // Grounded here means fit for ground routes, not only touching the floor: vehicles, states
    // whose row says so and a climber at the hang stage count as well.
    const bool grounded =
        c->onGround || (CharType_KindFlags(c->type) & kTypeVehicle) ||
        (AIFrameRowFlagsB(c) & kRowGrounded) ||
        (CharSight_In(c, CharContextId_Climb) && c->ctx.ctxStage == kClimbHangStep);
    // Starts the AI's pad empty each frame, otherwise old presses would pile up. Players and
    // characters fed from another pad keep their input.
    if (c->input && !CharSight_PlayerControlled(c) && !c->padSource) {
        c->input->held = c->input->pressed = 0;
        c->input->stickMag = 0.0f;
        c->input->facePoint = nullptr;
    }
    // Parked characters are neither listed, stepped nor tested, so they do not enter this frame's
    // subjects and their subject flag keeps its old value.
    const bool parked =
        (CharSight_In(c, CharContextId_Deactivated) &&
         !(c->controlFlags2 & kControl2StepDeactivated) && c->ctx.ctxKind != kTiedMode) ||
        CharSight_In(c, CharContextId_Frozen);
    if (!parked) {
        if (CharSight_AIDriven(c)) {
            // A character of both sides goes on both lists, and so can be found as friend and as
            // foe. This test comes first because the single-side tests would pick just one.
            if (c->modeFlags & kCharKindBothSides) {
                AIFrameAdd(L.side, &L.sideCount, c);
                AIFrameAdd(L.others, &L.otherCount, c);
            } else if (c->modeFlags & kCharKindPlayersSide) {
                AIFrameAdd(L.side, &L.sideCount, c);
            } else if (c->modeFlags & kCharKindNeutral) {
                AIFrameAdd(L.neutrals, &L.neutralCount, c);
            } else {
                AIFrameAdd(L.others, &L.otherCount, c);
            }
        }
        if (c->modeFlags & kCharKindFixed) {
            // Fixed characters skip the creature step. The partial test still lists them and drops
            // stale targets, but gives them the plain order number and no ignore or noise
            // handling.
            AIFrameSubjectTest(c, L, false, builder);
        } else {
            AIFrameCreatureStep(c, ai, L, grounded, dt);
            AIFrameSubjectTest(c, L, true, builder);
        }
    }
    AIFrameAfterStep(c, ai, grounded);
}

}  // namespace

// Copies the character's placement into the record the AI reads, and links body, creature and
// character to each other. It has to run again each frame, as the AI sees these copies and not
// later movement.
void Char_WriteAIBody(GameObject* c) {
    if (!c)
        return;
    AIBody& b = c->ai.bodyRecord;
    c->ai.body = &b;
    b.thing = c;
    b.creature = &c->ai;
    b.position.Set(c->pos.x, c->pos.y, c->pos.z, 1.0f);
    b.radius = c->collisionRadius > 0.0f ? c->collisionRadius : c->radius;
    // Horizontal speed only: a velocity of (3, 5, 4) gives 5, so falling or jumping does not
    // count.
    b.speed = std::sqrt(c->vel.x * c->vel.x + c->vel.z * c->vel.z);
    b.bottom = c->pos.y;
    b.top = c->pos.y + (c->topOffset - c->bottomOffset) * c->scale;
    b.yaw = int32_t(c->heading);
    // Fills in a move radius only where none is set: a body radius of 0.5 gives 1.0. A positive
    // value from elsewhere is kept.
    if (!(c->ai.moveRadius > 0.0f))
        c->ai.moveRadius = 2.0f * b.radius;
}

void Chars_AIFramePass(WorldInfo* world) {
    AISys* ai = world ? world->aiSys : nullptr;
    if (!ai)
        return;
    // The set-alive counters are counted afresh at the start of the
    // characters' update; actions that activate raise them until the next.
    Chars_CountBySet();
    const float dt = GameFrameTime;
    const bool builder = AIFrameBuilderLevel(world);
    CharSight.builderLevel = builder;
    CharAIFrame.nearestHostile = nullptr;
    // The AI reads its bodies, the players' among them, from here on.
    for (int32_t i = 0; i < NumGameObjects; ++i)
        if (GameObject_IsActive(&GameObjects[i]))
            Char_WriteAIBody(&GameObjects[i]);
    auto body = [](GameObject* c) { return c ? &c->ai.bodyRecord : nullptr; };
    AISys_UpdateFrame(ai, body(CurrentPlayerChar[0]), body(CurrentPlayerChar[1]));
    for (int32_t i = 0; i < NumGameObjects; ++i)
        if (CharSight_IsLive(&GameObjects[i]))
            AIFrameClearStatuses(&GameObjects[i], dt);
    Chars_UpdateDisguise();
    for (float& delay : CharAIFrame.attackDelays)
        delay = kPartyAttackDelay;
    Chars_RefreshLinkedObjects();

    AIFrameLists L;
    AIFrameListParty(L);
    for (int32_t i = 0; i < NumGameObjects; ++i)
        AIFramePerCharacter(&GameObjects[i], ai, L, builder, dt);

    // Grows with the square of the listed friends and neutrals and with the frame time: 4
    // characters at 0.02 seconds give 16 * 0.02 * 0.5 = 0.16. The others are not counted.
    const int32_t n = L.sideCount + L.neutralCount;
    ai->pathBudget = n > 0 ? float(n) * float(n) * dt * 0.5f : kNever;
    Zones_UpdateVisibility(nullptr, 1, L.otherCount, L.others, L.sideCount, L.side,
                           CharAIFrame.sightByte);
    Zones_UpdateVisibility(nullptr, 1, L.otherCount, L.others, L.neutralCount, L.neutrals,
                           CharAIFrame.sightByte);
    AI_UpdateCreatures(ai, L.subjectCount, L.creatures, nullptr, dt);
    // Must sit between the creature update and the sight pass, so that the sight pass starts with
    // the party unseen.
    if (CharSight.disguised)
        for (GameObject* p : PlayerCharacters)
            if (p)
                p->ai.aiFlags &= ~kAISightSeen;
    // The players' side followed by the neutrals.
    GameObject* side[kLists * 2];
    int32_t sideCount = 0;
    // Each source list is capped at 64, so the joined array of 128 cannot overflow.
    for (int32_t i = 0; i < L.sideCount; ++i)
        side[sideCount++] = L.side[i];
    for (int32_t i = 0; i < L.neutralCount; ++i)
        side[sideCount++] = L.neutrals[i];
    // The 64-bit mask goes over in two halves, the low 32 bits first.
    Chars_SightPass(ai, L.subjectCount, L.subjects, L.otherCount, L.others, sideCount, side,
                    uint32_t(L.seen), uint32_t(L.seen >> 32));
    // The players' side are the goodies the turrets aim at, the others the
    // baddies.
    GizmoTurrets_PickTarget(world, L.sideCount, L.side, L.otherCount, L.others);
    AIGame_AssignAttackTurns();
    CharAIFrame.subjectCount = L.subjectCount;
    CharAIFrame.sideCount = L.sideCount;
    CharAIFrame.otherCount = L.otherCount;
    CharAIFrame.neutralCount = L.neutralCount;
}

// ---- Steering goals ----
int32_t Creature_ShuffleAlongLedge(GameObject* c) {
    Char_SetAIAction(c, nullptr, kAIActionLedge, 0, 1.0f);
    const float dx = c->ai.steerTarget.x - c->topPoint.x;
    const float dz = c->ai.steerTarget.z - c->topPoint.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const uint8_t side = c->ai.sideByte;
    // The side byte chooses left or right, and a nonzero direction byte on the ledge link reverses
    // its meaning. Without a link or direction, side 0 means positive x.
    const bool s =
        (c->ai.ledgeLink && c->ai.ledgeDirection && *c->ai.ledgeDirection) ? side != 0 : side == 0;
    // Keeps the distance to the old target but lays it sideways to the heading, so the character
    // slides along the ledge. A distance of 3 at heading 0 gives (3, 0); at 0x4000 it gives (0,
    // -3).
    float x = s ? d : -d, z = 0.0f;
    AIFrameTurn(&x, &z, c->heading);
    c->ai.steerTarget.Set(c->topPoint.x + x, c->topPoint.y, c->topPoint.z + z, 1.0f);
    return 1;
}

// Returns 0 only when the creature is not on the ledge its link belongs to, has no path connection
// or has path state 0x40 set. A return of 1 can also leave the steer target as it was, when the
// goal is in range or no node lies ahead.
int32_t Creature_LedgeSideGoal(GameObject* c) {
    AIPathState& path = c->ai.path;
    if (!CharSight_In(c, CharContextId_Ledge) || !c->ai.ledgeLink ||
        c->ai.ledgeLink != c->ctx.ctxObject || !path.connection || (path.state & 0x40))
        return 0;
    Char_SetAIAction(c, nullptr, kAIActionLedge, 0, 1.0f);
    const float gx = c->ai.goalPoint.x - c->ai.point.x;
    const float gz = c->ai.goalPoint.z - c->ai.point.z;
    const AIPathNode* next = path.nodeAhead;
    if (gx * gx + gz * gz <= c->ai.goalRange * c->ai.goalRange || !next)
        return 1;
    const float dx = c->ai.steerTarget.x - c->ai.point.x;
    const float dz = c->ai.steerTarget.z - c->ai.point.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    float ox = next->position.x - c->ai.point.x, oz = next->position.z - c->ai.point.z;
    // Turning back by the heading puts the next node in the character's own frame, where the sign
    // of x tells the side. A node straight ahead, at x = 0, counts as the negative side.
    AIFrameTurn(&ox, &oz, -float(c->heading));
    float x = ox > 0.0f ? d : -d, z = 0.0f;
    AIFrameTurn(&x, &z, c->heading);
    c->ai.steerTarget.Set(c->ai.point.x + x, c->ai.point.y, c->ai.point.z + z, 1.0f);
    return 1;
}

int32_t Creature_SteerAlongWall(GameObject* c) {
    c->scheduleFlags |= kScheduleWallShuffle;
    // The wall direction: along the wall-shuffle state's angle; off that
    // state no wall is swept for yet, and it stays zero.
    float nx = 0.0f, nz = 0.0f;
    if (CharSight_In(c, CharContextId_WallShuffle)) {
        nz = 1.0f;
        AIFrameTurn(&nx, &nz, float(uint16_t(c->actionTurnAngle)));
    }
    const float a = std::atan2(nx, nz) * kQoRadToAng;
    float ox = c->ai.steerTarget.x - c->pos.x, oz = c->ai.steerTarget.z - c->pos.z;
    const float length = std::sqrt(ox * ox + oz * oz);
    // Limits a longer offset to 0.2 and leaves one of 0.1 or less unchanged, which also avoids
    // dividing by zero.
    if (length > kWallStep) {
        ox *= 2.0f * kWallStep / length;
        oz *= 2.0f * kWallStep / length;
    }
    // Removes the part of the offset that lies along (nx, nz), then adds a fixed 0.1 in that
    // direction. With angle 0 and an offset of (3, 4), scaling gives (0.12, 0.16), dropping z
    // leaves (0.12, 0) and the target ends at (0.12, 0.1) from the character.
    AIFrameTurn(&ox, &oz, -a);
    oz = 0.0f;
    AIFrameTurn(&ox, &oz, a);
    ox += nx * kWallStep;
    oz += nz * kWallStep;
    c->ai.steerTarget.Set(c->pos.x + ox, c->pos.y, c->pos.z + oz, 1.0f);
    return 1;
}

int32_t Creature_FollowClimbPath(GameObject* c) {
    if (!c->ai.climbPath || c->ai.climbLink != c->ai.path.connection) {
        // The level has no climb-path system yet: nothing to fetch.
        c->ai.climbPath = nullptr;
        c->ai.climbLink = c->ai.path.connection;
        return 1;
    }
    if (CharSight_In(c, CharContextId_Climb))
        Char_SetAIAction(c, nullptr, kAIActionClimb, 0, kClimbActionTime);
    // Unlike the ledge and wall steering, this does not write a steer target itself.
    c->ai.steerOption = 0;
    return 1;
}

// Resets only the shared state; timers, switch records and flags kept on the characters are
// untouched.
void CharAIFrameResetForTests() { CharAIFrame = CharAIFrameState{}; }
