/*
 * Works out which characters notice one another and turns that into the opponent and nearest
 * character in their AI records. Chars_SightPass walks enemy and side-member pairs under a
 * per-frame budget, updates the sees masks and gathers candidates. Its cursor and change flag live
 * in the AISys and the current winner in CharSight, so a sweep can span frames. A sweep that
 * settles a new pairing is followed by another; SightCommit publishes the candidates once a sweep
 * changes nothing.
 */
#include "game/characters/CharSight.h"

#include "dovidaz/ai/AISys.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/ZoneVisibilitySeams.h"

#include <cmath>

constinit CharSightState CharSight = {};

bool CharSight_In(const GameObject* c, int32_t id) { return Char_InContext(c->ctx.contextId, id); }
bool CharSight_PlayerControlled(const GameObject* c) {
    return (c->charFlags & kCharFlagPlayerControlled) != 0;
}
bool CharSight_AIDriven(const GameObject* c) { return (c->modeFlags & kCharKindAIDriven) != 0; }
bool CharSight_Ghost(const GameObject* c) {
    const CharTypeData* data = CharType_Data(c->type);
    return data && (data->abilities & kCharAbilityGhost);
}

namespace {

// Flag word 3 of the type data: "critter".
constexpr uint32_t kSightTypeCritter = 1u << 10;
// Area flag: "hero_area".
constexpr uint32_t kSightHeroArea = 1u << 14;
// Area flag: "hub_area".
constexpr uint32_t kSightHubArea = 1u << 6;
// The type kind flags the area test reads.
constexpr uint32_t kSightHeroTypes = 0x4 | 0x200;
constexpr uint32_t kSightVillainType = 0x4;
constexpr int8_t kSightTiedMode = 3;
// The roster flag of a special-move attacker that hides its victim.
constexpr uint32_t kSightHidingAttacker = 0x400000;

bool SightCannotDie(const GameObject* c) { return (c->statusFlags & kCharStatusCannotDie) != 0; }
bool SightCritter(const GameObject* c) {
    return (CharType_FlagWord(c->type, 2) & kSightTypeCritter) != 0;
}
bool SightStealthy(const GameObject* c) {
    return (CharType_KindFlags(c->type) & kCharTypeKindStealthy) != 0;
}
bool SightStunned(const GameObject* c) { return c && CharSight_In(c, CharContextId_Stunned); }
bool SightSees(const GameObject* watcher, const GameObject* other) {
    return (watcher->sees & CharSight_Bit(other)) != 0;
}
bool SightIgnores(const GameObject* watcher, const GameObject* other) {
    return (watcher->ignores & CharSight_Bit(other)) != 0;
}
bool SightZoneConfirms(const GameObject* watcher, const GameObject* other) {
    return Zones_Allows(watcher, other);
}
// A sighting that counts for targeting: without the zone rule, confirmed by
// the zone table, or the character it was alerted to.
bool SightCounts(const GameObject* watcher, const GameObject* other) {
    return !(watcher->ai.aiFlags & kAISightNeedsZones) || SightZoneConfirms(watcher, other) ||
           watcher->alertSource == other;
}
GameObject* SightCharOf(AICreature* creature) {
    return creature ? static_cast<CharAIRecord*>(creature)->character : nullptr;
}
void SightSetOpponent(GameObject* c, GameObject* target, float dist) {
    c->ai.opponent = target ? &target->ai : nullptr;
    c->ai.opponentDistance = target ? dist : kSightNone;
}
void SightSetNearest(GameObject* c, GameObject* target, float dist) {
    c->ai.nearestOpponent = target ? &target->ai : nullptr;
    c->ai.nearestOpponentDistance = target ? dist : kSightNone;
}
bool SightIsPlayerChar(const GameObject* c) {
    return c && (c == CurrentPlayerChar[0] || c == CurrentPlayerChar[1]);
}
// Gives null for a character that is neither current player, so rule out null before comparing the
// result with another pointer.
GameObject* SightOtherPlayerChar(const GameObject* c) {
    if (c == CurrentPlayerChar[0])
        return CurrentPlayerChar[1];
    if (c == CurrentPlayerChar[1])
        return CurrentPlayerChar[0];
    return nullptr;
}

// Whether the type passes the area test of the disguise.
bool SightAreaPasses(const GameObject* c) {
    const uint32_t kinds = CharType_KindFlags(c->type);
    // Bit 0x4 lets a type pass in a hero_area or when no area is found, and bars it everywhere
    // else.
    if (!Areas_Get(currentAreaIndex) || (Areas_CurrentFlags() & kSightHeroArea))
        return (kinds & kSightHeroTypes) != 0;
    return !(kinds & kSightVillainType);
}

// e does not see s at all.
bool SightHiddenFrom(const GameObject* e, const GameObject* s) {
    if (CharSight_In(s, CharContextId_InBarrel) || (s->statusFlags & kCharStatusHidden))
        return true;
    if (CharSight_In(s, CharContextId_SpecialMoveVictim) && s->partner &&
        (CharType_KindFlags(s->partner->type) & kSightHidingAttacker))
        return true;
    if (CharSight_In(s, CharContextId_Deactivated) && s->ctx.ctxKind == kSightTiedMode)
        return true;
    return (e->kindFilter & s->touchKind) != 0;
}
// s does not see e at all (the side member's own exceptions).
bool SightSideHiddenFrom(const GameObject* s, const GameObject* e) {
    if (SightCannotDie(s) || CharSight_In(e, CharContextId_InBarrel) ||
        CharSight_In(e, CharContextId_GizPuzzle))
        return true;
    // Here the one being seen is the attacker and its partner the victim, the reverse of the case
    // in SightHiddenFrom.
    if (CharSight_PlayerControlled(e) && e->partner &&
        CharSight_In(e->partner, CharContextId_SpecialMoveVictim) &&
        (CharType_KindFlags(e->type) & kSightHidingAttacker))
        return true;
    return (s->kindFilter & e->touchKind) != 0;
}

// One direction of a pair: keeps, drops or makes the watcher's sight of the
// other. Returns the Char_CanSee calls made.
int32_t SightUpdateSight(GameObject* watcher, GameObject* other, bool hidden, float d, float dx,
                         float dz, uint32_t seenLo, uint32_t seenHi) {
    const uint64_t bit = CharSight_Bit(other);
    // The two ranges add up and the edge counts as inside: a sightRange of 2 and a viewDistance of
    // 10 reach to d = 12.
    const bool inRange = d <= other->sightRange + watcher->ai.bodyRecord.viewDistance;
    if (hidden || !inRange) {
        watcher->sees &= ~bit;
        return 0;
    }
    // A sight already held is kept without another test, so turning away or a later zone refusal
    // does not end it.
    if (watcher->sees & bit)
        return 0;
    // The zones are asked here as well because Char_CanSee accepts a character in the frame's seen
    // mask before it consults them.
    if (SightZoneConfirms(watcher, other) && Char_CanSee(watcher, other, d, seenLo, seenHi, dx, dz))
        watcher->sees |= bit;
    return 1;
}

// Whether `watcher` ignores `other` when choosing targets; marks it.
bool SightCheckIgnore(GameObject* watcher, GameObject* other) {
    // Marks stay in the mask until SightCommit clears it, so the answer is read from the mask and
    // an earlier mark still counts after its reason has passed.
    bool ignore = SightStealthy(other);
    ignore = ignore ||
             ((watcher->frameFlags & kCharFrameTargetsPlayersOnly) && !SightIsPlayerChar(other));
    ignore = ignore ||
             ((watcher->objectFlags & kCharObjectIgnoresParty) && Char_IsPartyCharacter(other));
    ignore = ignore || (watcher->teamFilter != -1 && watcher->teamFilter != other->setNumber);
    if (ignore)
        watcher->ignores |= CharSight_Bit(other);
    return SightIgnores(watcher, other);
}

void SightTakeNearest(GameObject* c, GameObject* other, float d) {
    if (d < c->nearestCandidateDist) {
        c->nearestCandidate = other;
        c->nearestCandidateDist = d;
    }
}

// The side member s as a contender for e at d'.
void SightContend(GameObject* s, GameObject* e, float d2) {
    bool wins;
    // A member without a candidate competes with e's best contender so far. One that holds a
    // candidate must find e nearer than that candidate.
    if (!s->opponentCandidate) {
        wins = d2 < CharSight.sweepWinnerDist;
    } else if ((s->statusFlags & kCharStatusPrefersPlayers) && CharSight_PlayerControlled(e) &&
               !CharSight_PlayerControlled(s->opponentCandidate)) {
        wins = true;
    } else {
        wins = d2 < s->opponentCandidateDist;
    }
    // Nothing is written to s yet, since a later member may still win; SightSettleEnemy stores the
    // outcome after the last one.
    if (wins) {
        CharSight.sweepWinner = s;
        CharSight.sweepWinnerDist = d2;
    }
}

// e's own candidate: s replaces it unless it is nearer or equally near;
// a stunned s never replaces an unstunned one and always loses to it.
void SightOfferToEnemy(GameObject* e, GameObject* s, float d2) {
    GameObject* current = e->opponentCandidate;
    bool replace;
    // An empty place takes s even at distance kSightNone, so a shunned side member is still chosen
    // when it is the first offered.
    if (!current)
        replace = true;
    else if (SightStunned(s) != SightStunned(current))
        replace = SightStunned(current);
    else
        replace = d2 < e->opponentCandidateDist;
    if (replace) {
        e->opponentCandidate = s;
        e->opponentCandidateDist = d2;
    }
}

// Updates the sight in both directions before choosing candidates. One of the two seeing the other
// is enough for both to record it as nearest, but to be taken as an opponent a character must be
// seen by the one that takes it.
void SightTestPair(GameObject* e, GameObject* s, uint32_t seenLo, uint32_t seenHi) {
    const float dx = s->centre.x - e->centre.x;
    const float dy = s->centre.y - e->centre.y;
    const float dz = s->centre.z - e->centre.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    CharSight.testsThisFrame +=
        SightUpdateSight(e, s, SightHiddenFrom(e, s), d, dx, dz, seenLo, seenHi);
    // The offset must point from watcher to watched, so its signs are turned round; otherwise the
    // facing test would confuse front and back.
    CharSight.testsThisFrame +=
        SightUpdateSight(s, e, SightSideHiddenFrom(s, e), d, -dx, -dz, seenLo, seenHi);
    // This must follow SightUpdateSight, which may just have cleared the bit for range or hiding;
    // an alerted member keeps sight of its source regardless.
    if (s->alertSource == e)
        s->sees |= CharSight_Bit(e);
    if (!SightSees(e, s) && !SightSees(s, e))
        return;

    if (!SightCheckIgnore(s, e)) {
        SightTakeNearest(s, e, d);
        // The committed opponent competes as if 0.5 nearer. At distance 6.3 it counts as 5.8, so a
        // newcomer at 6.0 does not displace it but one at 5.7 does.
        if (SightSees(s, e) && SightCounts(s, e))
            SightContend(s, e, Char_Opponent(s) == e ? d - kSightHysteresis : d);
    }
    if (!SightCheckIgnore(e, s)) {
        SightTakeNearest(e, s, d);
        float d2 = Char_Opponent(e) == s ? d - kSightHysteresis : d;
        // Applies when s is one current player's character and its opponent is the other's. The
        // distance kSightNone then makes s lose to a candidate at ordinary range, unless that one
        // is stunned and s is not.
        if ((e->controlFlags2 & kCharControl2ShunsOtherPlayer) && Char_Opponent(s) &&
            Char_Opponent(s) == SightOtherPlayerChar(s))
            d2 = kSightNone;
        if (SightSees(e, s) && SightCounts(e, s))
            SightOfferToEnemy(e, s, d2);
    }
}

// After every side member: the winner takes e, and e is offered the winner.
void SightSettleEnemy(AISys* ai, GameObject* e) {
    GameObject* w = CharSight.sweepWinner;
    if (!w)
        return;
    // At most one member is newly paired with e per sweep. Marking the change brings another
    // sweep, in which members that lost here can compete again.
    if (w->opponentCandidate != e) {
        w->opponentCandidate = e;
        w->opponentCandidateDist = CharSight.sweepWinnerDist;
        ai->sightChanged = 1;
    }
    if (SightIgnores(e, w) || !SightSees(e, w))
        return;
    // The first winner offered replaces e's own choice at whatever distance; later ones must be
    // nearer. The flag lasts until SightCommit turns it into kAISightTargetsBack.
    if (!(e->ai.aiFlags & kAISightOffered) ||
        CharSight.sweepWinnerDist < e->opponentCandidateDist) {
        e->opponentCandidate = w;
        e->opponentCandidateDist = CharSight.sweepWinnerDist;
        e->ai.aiFlags |= kAISightOffered;
    }
}

// A confirmation is gained when the zone table agrees and lost when the sight ends. While the
// sight lasts but the table refuses, the earlier state stays.
void SightConfirmSightings(GameObject* a, GameObject* b) {
    const uint64_t bit = CharSight_Bit(b);
    if (SightSees(a, b) && SightZoneConfirms(a, b))
        a->seenConfirmed |= bit;
    else if (!SightSees(a, b))
        a->seenConfirmed &= ~bit;
}

// Publishes the candidates as opponents and nearest characters and empties the working fields.
// Confirmations are updated first because the player sighting counts below read seenConfirmed.
void SightCommit(int32_t subjectCount, GameObject** subjects, int32_t otherCount,
                 GameObject** others, int32_t sideCount, GameObject** side) {
    CharSight.sightings[0] = CharSight.sightings[1] = CharSight.sightings[2] = 0;
    uint64_t seenByAnyone = 0;
    for (int32_t i = 0; i < otherCount; ++i) {
        for (int32_t j = 0; j < sideCount; ++j) {
            SightConfirmSightings(others[i], side[j]);
            SightConfirmSightings(side[j], others[i]);
        }
    }
    // Needs its own loop: the seen flag of the first subject depends on what the last one sees.
    for (int32_t i = 0; i < subjectCount; ++i)
        seenByAnyone |= subjects[i]->sees;
    const uint64_t p1 = CharSight_Bit(CurrentPlayerChar[0]);
    const uint64_t p2 = CharSight_Bit(CurrentPlayerChar[1]);
    for (int32_t i = 0; i < subjectCount; ++i) {
        GameObject* c = subjects[i];
        SightSetOpponent(c, c->opponentCandidate, c->opponentCandidateDist);
        SightSetNearest(c, c->nearestCandidate, c->nearestCandidateDist);
        // Distances must be reset with the pointers; a small one left over would keep farther
        // characters from becoming nearest in the next sweep.
        c->opponentCandidate = c->nearestCandidate = nullptr;
        c->opponentCandidateDist = c->nearestCandidateDist = kSightNone;
        uint32_t flags = c->ai.aiFlags & ~(kAISightTargetsBack | kAISightOffered | kAISightSeen);
        if (c->ai.aiFlags & kAISightOffered)
            flags |= kAISightTargetsBack;
        if (seenByAnyone & CharSight_Bit(c))
            flags |= kAISightSeen;
        c->ai.aiFlags = flags;
        c->frameFlags &= ~kCharFrameNoise;
        c->ignores = 0;
        // A character that has confirmed both players counts for player 1 alone: it adds 1 to
        // slots 0 and 2 and nothing to slot 1, so slot 2 counts watchers.
        if (p1 && (c->seenConfirmed & p1)) {
            ++CharSight.sightings[0];
            ++CharSight.sightings[2];
        } else if (p2 && (c->seenConfirmed & p2)) {
            ++CharSight.sightings[1];
            ++CharSight.sightings[2];
        }
        // A set targetCharacter overrides the sweep's choice, seen or not. The back-target flag is
        // worked out again because the offered bit spoke of the candidate, not of t.
        if (GameObject* t = c->targetCharacter) {
            const float dx = t->centre.x - c->centre.x, dy = t->centre.y - c->centre.y,
                        dz = t->centre.z - c->centre.z;
            SightSetOpponent(c, t, std::sqrt(dx * dx + dy * dy + dz * dz));
            if (t->ai.opponent == &c->ai)
                c->ai.aiFlags |= kAISightTargetsBack;
            else
                c->ai.aiFlags &= ~kAISightTargetsBack;
        }
    }
}

// The extra alert offered to the side members.
void SightOfferExtraAlert(int32_t sideCount, GameObject** side, uint32_t seenLo, uint32_t seenHi) {
    GameObject* a = CharSight.extraAlert;
    if (CharSight.extraAlertTime <= 0.0f)
        a = CharSight.extraAlert = nullptr;
    if (!a || sideCount <= 0)
        return;
    const bool eligible = GameObject_IsActive(a) && !CharSight_Ghost(a) &&
                          !(a->modeFlags & (kCharKindPlayersSide | kCharKindNeutral));
    for (int32_t i = 0; eligible && i < sideCount; ++i) {
        GameObject* s = side[i];
        if (s == a)
            continue;
        // Distances run to the stored alert point, not to where the character stands now.
        const QoVec& p = CharSight.extraAlertPoint;
        const float dx = p.x - s->centre.x, dy = p.y - s->centre.y, dz = p.z - s->centre.z;
        bool takes;
        if (!CharSight.builderLevel) {
            takes = SightSees(s, a) ||
                    Char_CanSee(s, a, std::sqrt(dx * dx + dz * dz), seenLo, seenHi, dx, dz);
        } else {
            // Builder levels use a flat circle and a height band instead of facing. The circle
            // test trims the box's corners: with h = 10, dx = dz = 8 fits the box, but 128 is not
            // below 100.
            const float h = s->ai.bodyRecord.hearDistance;
            takes = Level_ZoneVisible(s->zoneIndex) && std::fabs(dx) < h && std::fabs(dz) < h &&
                    dx * dx + dz * dz < h * h && dy > s->ai.bodyRecord.minViewHeight &&
                    dy < s->ai.bodyRecord.maxViewHeight;
        }
        if (takes) {
            s->alertSource = a;
            s->sees |= CharSight_Bit(a);
        }
    }
}

}  // namespace

// A character with an index outside 0 to 63 has no bit, so the masks cannot record it. The bounds
// check also keeps the shift within the type's width.
uint64_t CharSight_Bit(const GameObject* character) {
    if (!character || character->index < 0 || character->index >= 64)
        return 0;
    return uint64_t{1} << character->index;
}

GameObject* Char_Opponent(const GameObject* character) {
    return character ? SightCharOf(character->ai.opponent) : nullptr;
}

GameObject* Char_Nearest(const GameObject* character) {
    return character ? SightCharOf(character->ai.nearestOpponent) : nullptr;
}

// Respawning excuses a nonzero deadKind and nothing else; the character must still be active.
bool CharSight_IsLive(const GameObject* c, bool orRespawning) {
    if (!GameObject_IsActive(c))
        return false;
    return c->deadKind == 0 || (orRespawning && c->ai.spawnState == 1);
}

int32_t Char_CanSee(const GameObject* watcher, const GameObject* other, float distance,
                    uint32_t seenLo, uint32_t seenHi, float dx, float dz) {
    // The disguise is tested first, so it beats even the seen mask. It does not apply if either
    // character is a critter or cannot die, nor between two AI-driven characters.
    if (CharSight.disguised && !SightCritter(watcher) && !SightCritter(other) &&
        !SightCannotDie(watcher) && !SightCannotDie(other) &&
        !(CharSight_AIDriven(watcher) && CharSight_AIDriven(other)))
        return 0;
    // The index is the bit number across both halves, so index 33 is bit 1 of seenHi.
    const uint64_t seen = (uint64_t{seenHi} << 32) | seenLo;
    if (seen & CharSight_Bit(other))
        return 1;
    if (!Zones_Allows(watcher, other))
        return 0;
    if (watcher->charFlags & kCharFlagSeesAllAround)
        return 1;
    // The sign of the flat dot product tells front from back. Facing (0, 1), an offset of (3, 0)
    // gives 0 and passes, while (3, -1) gives -1 and is left to hearing.
    if (watcher->facingVector.x * dx + watcher->facingVector.z * dz >= 0.0f)
        return 1;
    return distance < watcher->ai.bodyRecord.hearDistance && (other->frameFlags & kCharFrameNoise)
               ? 1
               : 0;
}

void Chars_SightPass(AISys* ai, int32_t subjectCount, GameObject** subjects, int32_t otherCount,
                     GameObject** others, int32_t sideCount, GameObject** side, uint32_t seenLo,
                     uint32_t seenHi) {
    CharSight.testsThisFrame = 0;
    if (!ai)
        return;
    // The alert is offered before its time is reduced, so a fresh one is offered once even if the
    // frame outlasts it.
    SightOfferExtraAlert(sideCount, side, seenLo, seenHi);
    if (CharSight.extraAlert) {
        CharSight.extraAlertTime -= GameFrameTime;
        if (CharSight.extraAlertTime <= 0.0f)
            CharSight.extraAlert = nullptr;
    }
    // With either list empty there is nothing to sweep, but the pass counts as ended so that a
    // commit can clear old opponents.
    bool ended = sideCount <= 0 || otherCount <= 0;
    if (!ended) {
        // The cursor counts pairs: enemy cursor / sideCount, member cursor % sideCount.
        const int32_t total = otherCount * sideCount;
        // A cursor beyond total starts over; one equal to total is a finished sweep and skips the
        // loop.
        if (ai->sightCursor < 0 || ai->sightCursor > total)
            ai->sightCursor = 0;
        int32_t spent = 0;
        // A pair may make two sight tests: one starts only while both fit.
        while (ai->sightCursor < total && spent + 2 <= kSightTestsPerFrame) {
            // With 4 side members, cursor 6 is member 2 of enemy 1, both counted from 0.
            GameObject* e = others[ai->sightCursor / sideCount];
            const int32_t j = ai->sightCursor % sideCount;
            // The winner is reset at the first member, not on entry to the pass, because the
            // budget may cut an enemy's members short and the next frame must resume with the same
            // winner.
            if (j == 0) {
                CharSight.sweepWinner = nullptr;
                CharSight.sweepWinnerDist = kSightNone;
            }
            GameObject* s = side[j];
            // A member whose candidate is already e has nothing to win here, so the pair is passed
            // over at no cost.
            if (s != e && s->opponentCandidate != e) {
                const int32_t before = CharSight.testsThisFrame;
                SightTestPair(e, s, seenLo, seenHi);
                const int32_t made = CharSight.testsThisFrame - before;
                // A pair that made no test still costs 1, which bounds the work on long lists. At
                // 31 spent the loop stops, since 31 + 2 exceeds 32.
                spent += made > 0 ? made : 1;
            }
            ++ai->sightCursor;
            // Kept outside the skip above, so e is settled even when its last member was passed
            // over.
            if (j == sideCount - 1)
                SightSettleEnemy(ai, e);
        }
        ended = ai->sightCursor >= total;
    }
    if (!ended)
        return;
    // Must be read before the flag is cleared below. A sweep that changed something commits
    // nothing but keeps its candidates, and the next pass sweeps again from them.
    const bool unchanged = !ai->sightChanged || sideCount <= 0;
    ai->sightCursor = 0;
    ai->sightChanged = 0;
    if (unchanged)
        SightCommit(subjectCount, subjects, otherCount, others, sideCount, side);
}

// An inactive or ghost source leaves both alerts as they were. A null source goes through and
// empties the main alert's character, whatever extra says.
GameObject* Char_RaiseAlert(GameObject* source, const QoVec* position, int32_t extra) {
    if (source && (!GameObject_IsActive(source) || CharSight_Ghost(source)))
        return source;
    const QoVec point = position ? *position : (source ? source->centre : QoVec{});
    if (extra && source) {
        CharSight.extraAlert = source;
        CharSight.extraAlertPoint = point;
        CharSight.extraAlertTime = kSightExtraAlertTime;
    }
    // Comes after the extra alert is stored: side members and neutrals may hold that one but do
    // not replace the main alert.
    if (source && (source->modeFlags & (kCharKindPlayersSide | kCharKindNeutral)))
        return source;
    CharSight.mainAlert = source;
    CharSight.mainAlertPoint = point;
    CharSight.mainAlertTime = kSightMainAlertTime;
    return source;
}

void Char_ForgetTargets(GameObject* c) {
    SightSetOpponent(c, nullptr, kSightNone);
    SightSetNearest(c, nullptr, kSightNone);
}

void Char_ForgetSight(GameObject* c) {
    Char_ForgetTargets(c);
    c->opponentCandidate = c->nearestCandidate = nullptr;
    c->opponentCandidateDist = c->nearestCandidateDist = kSightNone;
    c->ai.aiFlags &= ~(kAISightTargetsBack | kAISightOffered | kAISightSeen);
    // Empties just this character's own masks. Its bit in the masks of others stays, and
    // Chars_ResetSight clears those separately.
    c->sees = c->seenConfirmed = 0;
    c->alertSource = nullptr;
}

void Chars_ResetSight(int32_t onlyIfUnseen) {
    GameObject* side[64];
    GameObject* enemies[64];
    int32_t sideCount = 0, enemyCount = 0;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!CharSight_IsLive(c))
            continue;
        if ((c->modeFlags & kCharKindPlayersSide) && sideCount < 64)
            side[sideCount++] = c;
        else if (!(c->modeFlags & kCharKindNeutral) && enemyCount < 64)
            enemies[enemyCount++] = c;
    }
    // The whole check runs before anything is cleared, so a confirmed sighting leaves the sight
    // state untouched rather than half reset.
    if (onlyIfUnseen) {
        for (int32_t i = 0; i < sideCount; ++i)
            for (int32_t j = 0; j < enemyCount; ++j)
                if (SightSees(side[i], enemies[j]) && SightZoneConfirms(side[i], enemies[j]))
                    return;
    }
    for (int32_t i = 0; i < sideCount; ++i) {
        for (int32_t j = 0; j < enemyCount; ++j) {
            side[i]->sees &= ~CharSight_Bit(enemies[j]);
            enemies[j]->sees &= ~CharSight_Bit(side[i]);
        }
    }
    for (int32_t i = 0; i < NumGameObjects; ++i)
        if (CharSight_IsLive(&GameObjects[i]))
            Char_ForgetSight(&GameObjects[i]);
    CharSight.extraAlert = nullptr;
    CharSight.extraAlertTime = 0.0f;
    Chars_UpdateDisguise();
}

// Sets are numbered from 1, so slot 0 stays 0. The range check also keeps a stray setNumber from
// indexing outside the array.
void Chars_CountBySet() {
    for (int32_t& n : CharSight.setCounts)
        n = 0;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        if (CharSight_IsLive(c) && c->setNumber >= 1 && c->setNumber <= kSightSets)
            ++CharSight.setCounts[c->setNumber];
    }
}

// The next Chars_CountBySet starts again from 0, so a character added here is not counted twice.
void AISetAliveCounts_Raise(int32_t set) {
    if (set >= 1 && set <= kSightSets)
        ++CharSight.setCounts[set];
}

bool Char_IsSwimming(const GameObject* character) {
    return character && character->slowTime > 0.0f && Char_CanSwim(character);
}

// Starts from disguised and lets one undisguised party character undo it for all. Characters that
// are hidden, or neither alive nor respawning, have no say; if none is left, the party counts as
// disguised.
void Chars_UpdateDisguise() {
    CharSight.disguised = !CharSight.disguisesOff;
    if (!CharSight.disguised)
        return;
    bool allStealthy = true;
    for (GameObject* c : PlayerCharacters) {
        if (!CharSight_IsLive(c, true) || (c->charFlags & kCharFlagHidden))
            continue;
        // No costumes are worn yet, and no enemy has a chosen target.
        const bool disguised = (Party_AIMembersActive || (Areas_CurrentFlags() & kSightHubArea)) &&
                               SightAreaPasses(c) && !c->partner;
        if (!disguised)
            CharSight.disguised = false;
        if (!SightStealthy(c))
            allStealthy = false;
    }
    // Must follow the loop: a party of stealthy types is disguised even when the area or partner
    // test failed.
    if (allStealthy)
        CharSight.disguised = true;
}

void CharSightResetForTests() {
    CharSight = CharSightState{};
    // Zero would read as a contender at no distance, so the empty winner gets kSightNone.
    CharSight.sweepWinnerDist = kSightNone;
}
