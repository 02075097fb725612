/*
 * Plays, places, draws and saves the progress of sets of level objects that animate together. A
 * GameAnimSys owns its sets through the list all; a set is also on active while it plays and on
 * finished until the next update, and two flag bits in the set mirror those memberships. Playing a
 * set gives its tracks a rate and activates it; GameAnimSys_Update then corrects members at the
 * ends of their range and moves sets that have stopped off the active list. Elsewhere
 * GameAnimSet_UpdateProgress derives the state from the members' times, for inactive sets only.
 */
#include "game/levels/PropGroups.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemtx.h"
#include "game/maths/gameprobe.h"
#include "game/progress/LevelProgressRecords.h"
#include "physics/dynamics/entity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// How far below a point the ground is looked for.
constexpr float kGroundProbeRange = 1000.0f;

// The flag alone does not promise a track: animOf can still be null for such a member, so code
// that touches the track tests both.
bool animated(const GameAnimObj* m) {
    return m->special && (m->special->flags & kZuboSpecialAnimated);
}

// +1 when the member runs up from start to end, -1 when it runs down.
float dir(const GameAnimObj* m) { return m->start <= m->end ? 1.0f : -1.0f; }

QoSceneTrack* animOf(const GameAnimObj* m) {
    return m->special ? m->special->GetAnimInstance() : nullptr;
}

float timeOf(const GameAnimObj* m) {
    const QoSceneTrack* a = animOf(m);
    return a ? a->time : 0.0f;
}

float speedOf(const GameAnimObj* m) {
    const QoSceneTrack* a = animOf(m);
    return a ? a->rate : 0.0f;
}

bool shown(const ZuboSpecial* special) {
    return special->sceneObject && special->sceneObject->IsVisible();
}

// Whether the member counts for the progress rules now.
bool takesPart(const GameAnimObj* m) {
    // Without the flag a member counts whether visible or not. shown reads through the special, so
    // callers must have ruled out a null one first.
    return !(m->flags & kGameAnimObjWhileShown) || shown(m->special);
}

// The time brought into the member's range.
float clampToRange(const GameAnimObj* m, float t) {
    // Multiplying by the direction turns a backward range into a rising one, so the same two tests
    // serve both. For start 30 and end 10, a time of 40 compares as -40 against -30 and gives 30,
    // and a time of 5 compares as -5 against -10 and gives 10.
    const float d = dir(m);
    if (t * d < m->start * d)
        return m->start;
    if (t * d > m->end * d)
        return m->end;
    return t;
}

// A speed scale of 0 counts as none, so the speed passes unchanged: 2 stays 2, while a scale of
// 0.5 makes it 1.
float scaled(const ZuboSpecial* s, float speed) {
    return s->speedScale != 0.0f ? speed * s->speedScale : speed;
}

void setTime(GameAnimObj* m, float t) { m->special->SetAnimTime(t); }

QoVec translationOf(const QoMtx& m) { return QoVec{m.m[3][0], m.m[3][1], m.m[3][2]}; }

void addTranslation(QoMtx* m, float x, float y, float z) {
    m->m[3][0] += x;
    m->m[3][1] += y;
    m->m[3][2] += z;
}

// The member's pose at a time kind: 1 start, 2 end, otherwise now.
void poseAt(const GameAnimObj* m, int32_t timeKind, QoMtx* out) {
    const float t = timeKind == 1 ? m->start : timeKind == 2 ? m->end : timeOf(m);
    m->special->EvalAnimMatrix(t, out, 1, 0, 0);
}

// Whether the member is counted by the centre and bounds queries, and its
// matrix when it is.
bool countedPose(const GameAnimObj* m, int32_t timeKind, int32_t includeAnimated,
                 int32_t includeStatic, uint32_t skipMask, QoMtx* out) {
    // One bit shared with the skip mask leaves the member out. An animated member is posed from
    // its clip at the asked time; a static one takes the axes of its world matrix and the place
    // GetScenePosition reports.
    if (!m->special || (m->flags & skipMask))
        return false;
    if (animated(m)) {
        if (!includeAnimated)
            return false;
        poseAt(m, timeKind, out);
        return true;
    }
    if (!includeStatic)
        return false;
    *out = *m->special->GetWorldMatrix();
    QoVec at;
    m->special->GetScenePosition(&at);
    out->m[3][0] = at.x;
    out->m[3][1] = at.y;
    out->m[3][2] = at.z;
    return true;
}

void wake(ZuboSpecial* special) {
    if (Entity* body = special->GetBody())
        body->Wake();
}

// Sets or clears the playing bit; starting wakes the body.
void setPlaying(ZuboSpecial* special, int32_t on) {
    QoSceneTrack* a = special->GetAnimInstance();
    if (!a)
        return;
    if (!on) {
        a->flags &= ~kQoTrackPlaying;
        return;
    }
    a->flags |= kQoTrackPlaying;
    special->Activate();
    wake(special);
}

void freeExtra(GameAnimSet* set, GameAnimObj* m) {
    // The size handed back must equal the one GameAnimSet_AddObject asked for, which raises small
    // sizes to 8; both places therefore use the same max.
    if (m->extra && set->extraSize != 0 && Game_Pool)
        Game_Pool->FreeMem(m->extra, std::max(set->extraSize, 8));
    m->extra = nullptr;
}

GameAnimSys* systemOf(const GameAnimSet* set) { return set ? set->owner : nullptr; }

// The level progress record's item for the anim sets; null without one.
GizmoProgressItem* progressItemOf(WorldInfo* world) { return LevelProgress_GetItem(world, 0); }

}  // namespace

// ---- Creation and membership ----

GameAnimSet::~GameAnimSet() {
    // The flags say which lists hold the set, so the side lists are searched only when needed. The
    // set has to leave them before it goes, or they would keep a dangling pointer.
    if (owner) {
        owner->all.Remove(this);
        if (flags & kGameAnimSetActive)
            owner->active.Remove(this);
        if (flags & kGameAnimSetFinished)
            owner->finished.Remove(this);
    }
    flags &= uint16_t(~(kGameAnimSetActive | kGameAnimSetFinished));
    GameAnimSet_RemoveAll(this);
}

GameAnimSys::GameAnimSys(ZuboSpecialList* specialList) : specials(specialList) {}

GameAnimSys::~GameAnimSys() {
    active.Clear();
    finished.Clear();
    while (CMListPtr::Node* node = all.Head()) {
        auto* set = static_cast<GameAnimSet*>(node->value);
        all.RemoveNode(node);
        // With no owner the set's destructor does not touch the lists; its node has been taken off
        // already. It still deletes the specials made from definitions, through the list each
        // belongs to, so those lists must exist until then.
        set->owner = nullptr;
        delete set;
    }
}

GameAnimSys* GameAnimSys_Of(const WorldInfo* world) {
    return world ? static_cast<GameAnimSys*>(world->gameAnimSys) : nullptr;
}

GameAnimSet* GameAnimSys_CreateSet(GameAnimSys* sys, int32_t extraSize) {
    if (!sys || extraSize < 0)
        return nullptr;
    auto* set = new GameAnimSet;
    if (!set)
        return nullptr;
    set->owner = sys;
    set->extraSize = extraSize;
    // The owner is cleared before the delete so that the destructor does not look for the set in
    // lists it never joined.
    if (!sys->all.AddTail(set)) {
        // A set outside `all` could never be saved: refuse it.
        set->owner = nullptr;
        delete set;
        return nullptr;
    }
    return set;
}

GameAnimSet* GameAnimSet_Create(WorldInfo* world, int32_t extraSize) {
    return GameAnimSys_CreateSet(GameAnimSys_Of(world), extraSize);
}

int32_t GameAnimSet_Delete(GameAnimSet* set) {
    if (!set)
        return 0;
    delete set;
    return 1;
}

GameAnimObj* GameAnimSet_AddObject(GameAnimSet* set, ZuboSpecial* special, const QoHSpecial* handle,
                                   float start, float end, int32_t atTail, int32_t recompute) {
    if (!set || set->objectCount >= kGameAnimSetMembersMax)
        return nullptr;
    if (!special) {
        GameAnimSys* sys = systemOf(set);
        special = handle && sys && sys->specials ? sys->specials->FindBySpecial(handle) : nullptr;
        if (!special)
            return nullptr;
    }
    auto* member = new GameAnimObj;
    if (!member)
        return nullptr;
    // The block is obtained before the member is linked or counted, so running out of memory
    // leaves the set unchanged.
    if (set->extraSize != 0) {
        const int32_t size = std::max(set->extraSize, 8);
        member->extra = Game_Pool ? Game_Pool->AllocMem(size, 16) : nullptr;
        if (!member->extra) {
            delete member;
            return nullptr;
        }
        std::memset(member->extra, 0, size_t(size));
    }
    member->special = special;
    set->objectCount++;
    if (atTail) {
        GameAnimObj** at = &set->head;
        while (*at)
            at = &(*at)->next;
        *at = member;
    } else {
        member->next = set->head;
        set->head = member;
    }
    member->sceneFlag = special->IsDynamic() ? 1 : 0;
    if (special->flags & kZuboSpecialAnimated) {
        const float length = special->GetAnimLength();
        // A clip shorter than its first frame has no range: such a member
        // keeps times 0, as with a clip of no length.
        if (length >= 1.0f) {
            // The length test above also serves std::clamp, whose lower bound must not exceed the
            // upper. With a clip length of 25, a start of 0 and an end of 99 become 1 and 25; a
            // start of 40 and an end of 10 become 25 and 10, which makes the member run backwards.
            member->end = std::clamp(end, 1.0f, length);
            member->start = std::clamp(start, 1.0f, length);
            set->animatedCount++;
        }
    }
    // Without recompute the set's start and end times stay stale until the caller runs
    // GameAnimSet_RecomputeTimes, as GameAnimSet_Load does after its last member.
    if (recompute)
        GameAnimSet_RecomputeTimes(set);
    return member;
}

GameAnimObj* GameAnimSet_CreateAndAddObject(GameAnimSet* set, QoScene* scene, const char* name,
                                            float start, float end, int32_t atTail,
                                            void* ownerRecord, const void* value1, const void*,
                                            int32_t recompute) {
    GameAnimSys* sys = systemOf(set);
    if (!sys || !sys->specials || set->objectCount >= kGameAnimSetMembersMax)
        return nullptr;
    bool made = false;
    ZuboSpecial* special =
        Gizmos_MakeSpecialObject(sys->specials, scene, name, ownerRecord, value1, &made);
    if (!special)
        return nullptr;
    GameAnimObj* member =
        GameAnimSet_AddObject(set, special, nullptr, start, end, atTail, recompute);
    // A special the list had before may be another set's member: only one
    // made here goes again.
    if (!member && made)
        sys->specials->Delete(special);
    return member;
}

void GameAnimSet_RemoveObject(GameAnimSet* set, GameAnimObj* member) {
    if (!set || !member)
        return;
    // The pointer to the link is walked instead of the member, so removing the head needs no
    // special case.
    GameAnimObj** at = &set->head;
    while (*at && *at != member)
        at = &(*at)->next;
    if (!*at)
        return;  // not a member of this set
    *at = member->next;
    // Only a copy made from a definition is the set's own; a special bound
    // to a placed object stays with its list.
    if (ZuboSpecial* special = member->special; special && special->definition) {
        // A special that belongs to a list is deleted through it, so that the list does not keep a
        // pointer to freed memory; one without a list is deleted directly.
        if (special->owner)
            special->owner->Delete(special);
        else
            delete special;
    }
    set->objectCount--;
    freeExtra(set, member);
    delete member;
    GameAnimSet_RecomputeTimes(set);
}

void GameAnimSet_RemoveAll(GameAnimSet* set) {
    if (!set)
        return;
    while (set->head)
        GameAnimSet_RemoveObject(set, set->head);
}

void GameAnimSet_RemoveBySpecial(GameAnimSet* set, const QoHSpecial* handle) {
    if (!set || !handle)
        return;
    // Stops at the first match: the loop could not go on through the member just deleted, and a
    // second member with the same handle stays.
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (m->special && QoSpecialSameHandle(m->special->GetHandle(), handle)) {
            GameAnimSet_RemoveObject(set, m);
            return;
        }
}

GameAnimSet* GameAnimSet_Copy(const GameAnimSet* source, GameAnimSet* target, GameAnimSys* sys) {
    if (!source)
        return target;
    if (!target) {
        target = GameAnimSys_CreateSet(sys, source->extraSize);
        if (!target)
            return nullptr;
    }
    sys = target->owner;
    ZuboSpecialList* specials = sys ? sys->specials : nullptr;
    if (!specials)
        return target;
    // Only the members the source has now: a set copied into itself grows
    // while it is walked.
    int32_t left = source->objectCount;
    for (const GameAnimObj* m = source->head; m && left > 0; m = m->next, --left) {
        ZuboSpecial* copy =
            specials->Add(m->special, m->special->GetWorldMatrix(), m->special->ownerRecord, 0);
        GameAnimObj* added = GameAnimSet_AddObject(target, copy, nullptr, m->start, m->end, 1, 1);
        if (!added) {
            specials->Delete(copy);
            continue;
        }
        // Owner data is copied only between blocks of equal size; a target with another extra size
        // keeps its zeroed blocks.
        if (added->extra && m->extra && source->extraSize == target->extraSize) {
            std::memcpy(added->extra, m->extra, size_t(source->extraSize));
            added->flags = m->flags;
        }
    }
    return target;
}

ZuboSpecial* GameAnimSet_FindByName(const GameAnimSet* set, const char* name) {
    if (!set || !name)
        return nullptr;
    for (const GameAnimObj* m = set->head; m; m = m->next) {
        const char* own = m->special ? m->special->GetName() : nullptr;
        if (own && QoStrICmp(own, name) == 0)
            return m->special;
    }
    return nullptr;
}

// ---- List membership ----

void GameAnimSet_Activate(GameAnimSet* set) {
    GameAnimSys* sys = systemOf(set);
    if (!sys)
        return;
    // A finished set that starts again must leave the finished list first, or it would be on both.
    // The active bit is set only when the list took the set, so flag and list stay in step.
    if (set->flags & kGameAnimSetFinished) {
        sys->finished.Remove(set);
        set->flags &= uint16_t(~kGameAnimSetFinished);
    }
    if (!(set->flags & kGameAnimSetActive) && sys->active.AddTail(set))
        set->flags |= kGameAnimSetActive;
}

void GameAnimSet_Deactivate(GameAnimSet* set) {
    if (!set)
        return;
    if ((set->flags & kGameAnimSetActive) && set->owner)
        set->owner->active.Remove(set);
    // The active bit has to be cleared before GameAnimSet_UpdateProgress, which does nothing for
    // an active set.
    set->flags &= uint16_t(~(kGameAnimSetMoving | kGameAnimSetActive));
    GameAnimSet_UpdateProgress(set);
}

void GameAnimSet_Finish(GameAnimSet* set) {
    GameAnimSys* sys = systemOf(set);
    if (!sys)
        return;
    if (set->flags & kGameAnimSetActive) {
        sys->active.Remove(set);
        set->flags &= uint16_t(~kGameAnimSetActive);
    }
    if (!(set->flags & kGameAnimSetFinished) && sys->finished.AddTail(set))
        set->flags |= kGameAnimSetFinished;
    // The just-finished bit stays readable until the next GameAnimSys_Update clears it.
    // progressState is not recomputed here; updateSet has set it before calling.
    set->flags = uint16_t((set->flags & ~kGameAnimSetMoving) | kGameAnimSetJustFinished);
}

// ---- Playing and state ----

int32_t GameAnimSet_Play(GameAnimSet* set, float speed, int32_t recomputeFirst) {
    if (!set)
        return 0;
    if (recomputeFirst)
        GameAnimSet_UpdateProgress(set);
    // A target left by GameAnimSet_PlayTo would stop the members early; 0 means no target.
    set->stopTime = 0.0f;
    // Already being at the end asked for, or having nothing animated, counts as success with
    // nothing to start.
    if ((speed >= 0.0f && set->progressState == kGameAnimAtEnd) ||
        (speed < 0.0f && set->progressState == kGameAnimAtStart) || set->animatedCount == 0)
        return 1;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        QoSceneTrack* a = animated(m) ? animOf(m) : nullptr;
        if (!a)
            continue;
        setPlaying(m->special, 1);
        a->flags &= ~kQoTrackHeld;
        a->time = clampToRange(m, a->time);
        // Speed is given relative to the member's own direction: with start 30 and end 10, a speed
        // of 1 becomes a rate of -1, so the member still heads for its end.
        a->rate = scaled(m->special, speed * dir(m));
    }
    if (!(set->flags & kGameAnimSetActive))
        GameAnimSet_Activate(set);
    return 1;
}

int32_t GameAnimSet_PlayTo(GameAnimSet* set, float target, float speedUp, float speedDown) {
    if (!set)
        return 0;
    set->stopTime = target;
    bool moving = false;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        QoSceneTrack* a = animated(m) ? animOf(m) : nullptr;
        if (!a)
            continue;
        setPlaying(m->special, 1);
        a->flags &= ~kQoTrackHeld;
        const float t = clampToRange(m, a->time);
        a->time = t;
        float speed = 0.0f;
        // speedUp is used towards the member's end and speedDown back towards its start. Take time
        // 5, target 12, speeds 2 and 3 and no speed scale: a member from 1 to 20 gets the rate 2;
        // one from 20 to 1 gets -3 times its direction, so 3. Both rise to 12.
        if (dir(m) > 0.0f)
            speed = target > t ? speedUp : target < t ? -speedDown : 0.0f;
        else
            speed = t < target ? -speedDown : target < t ? speedUp : 0.0f;
        a->rate = scaled(m->special, speed) * dir(m);
        moving = moving || a->rate != 0.0f;
    }
    if (moving && !(set->flags & kGameAnimSetActive))
        GameAnimSet_Activate(set);
    return 1;
}

int32_t GameAnimSet_Stop(GameAnimSet* set) {
    if (!set)
        return 0;
    // Only a set in one of the two moving states is stopped. The members keep their time and rate;
    // just the playing bit goes.
    if (set->progressState == kGameAnimToEnd || set->progressState == kGameAnimToStart) {
        GameAnimSet_Finish(set);
        for (GameAnimObj* m = set->head; m; m = m->next)
            if (animated(m))
                setPlaying(m->special, 0);
    }
    return 1;
}

namespace {

// Every animated member still, at the time the picker gives.
template <class Pick>
void snapAll(GameAnimSet* set, Pick pick) {
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (animated(m)) {
            setPlaying(m->special, 0);
            setTime(m, pick(m));
        }
}

}  // namespace

int32_t GameAnimSet_SnapToStart(GameAnimSet* set) {
    if (!set)
        return 0;
    snapAll(set, [](const GameAnimObj* m) { return m->start; });
    // Has no effect while the set is active; the next update then brings the state up to date.
    GameAnimSet_UpdateProgress(set);
    return 1;
}

int32_t GameAnimSet_SnapToEnd(GameAnimSet* set) {
    if (!set)
        return 0;
    snapAll(set, [](const GameAnimObj* m) { return m->end; });
    GameAnimSet_UpdateProgress(set);
    return 1;
}

int32_t GameAnimSet_SnapToTime(GameAnimSet* set, float t) {
    if (!set)
        return 0;
    // One absolute time serves all members: with ranges 1 to 10 and 5 to 40, a time of 20 puts
    // them at 10 and 20.
    snapAll(set, [t](const GameAnimObj* m) { return clampToRange(m, t); });
    GameAnimSet_UpdateProgress(set);
    return 1;
}

void GameAnimSet_SnapToFraction(GameAnimSet* set, float f) {
    if (!set)
        return;
    snapAll(set, [f](const GameAnimObj* m) {
        // A fraction outside 0 to 1 is caught by the clamp: from 1 to 21, 0.25 gives 6 and 1.5
        // gives 31, held at 21. progressState is left as it was.
        return clampToRange(m, m->start + f * (m->end - m->start));
    });
}

void GameAnimObj_SnapToFraction(GameAnimObj* member, float f) {
    if (!member || !animated(member))
        return;
    setTime(member, member->start + (member->end - member->start) * std::clamp(f, 0.0f, 1.0f));
}

int32_t GameAnimSet_Reset(GameAnimSet* set) {
    if (!set)
        return 0;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        if (!m->special)
            continue;
        m->special->Reset(nullptr);
        if (QoSceneTrack* a = animated(m) ? animOf(m) : nullptr) {
            a->flags &= ~(kQoTrackPlaying | kQoTrackHeld);
            setTime(m, m->start);
            a->rate = 1.0f;
        }
    }
    // Comes after the times are back at the start, because the deactivation reads them to work out
    // progressState.
    GameAnimSet_Deactivate(set);
    set->stopTime = 0.0f;
    return 1;
}

void GameAnimSet_UpdateProgress(GameAnimSet* set) {
    if (!set || (set->flags & kGameAnimSetActive))
        return;
    // Both hold until a member disproves them. With no member counted both stay true and the state
    // becomes at end, which is tested first.
    bool allAtStart = true;
    bool allAtEnd = true;
    for (const GameAnimObj* m = set->head; m; m = m->next) {
        if (!animated(m) || !takesPart(m))
            continue;
        const float t = timeOf(m);
        const float d = dir(m);
        // For start 30, end 10 and time 20 the direction is -1: -20 is above -30 and below -10, so
        // the member is at neither end.
        if (t * d > m->start * d)
            allAtStart = false;
        if (t * d < m->end * d)
            allAtEnd = false;
    }
    set->progressState = allAtEnd      ? kGameAnimAtEnd
                         : !allAtStart ? kGameAnimBetween
                                       : kGameAnimAtStart;
}

void GameAnimSet_RecomputeTimes(GameAnimSet* set) {
    if (!set)
        return;
    // Members of 5 to 20 and 10 to 40 give 5 and 40. highest begins at 1, the lowest end
    // GameAnimSet_AddObject gives a member with a usable clip.
    float lowest = 1e9f;
    float highest = 1.0f;
    int32_t count = 0;
    for (const GameAnimObj* m = set->head; m; m = m->next)
        if (animated(m)) {
            lowest = std::min(lowest, m->start);
            highest = std::max(highest, m->end);
            ++count;
        }
    // The count is kept in one byte, so it stops at 255; 256 would wrap to 0 and GameAnimSet_Play
    // would find nothing to animate.
    set->animatedCount = uint8_t(std::min(count, 255));
    set->startTime = count ? lowest : 0.0f;
    set->endTime = count ? highest : 0.0f;
}

void GameAnimSet_SetSpeed(GameAnimSet* set, float speed) {
    if (!set)
        return;
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (QoSceneTrack* a = animated(m) ? animOf(m) : nullptr)
            a->rate = scaled(m->special, speed * dir(m));
}

// The scale lives in the special and reaches a track only when a rate is next set, by
// GameAnimSet_Play, GameAnimSet_PlayTo or GameAnimSet_SetSpeed.
void GameAnimSet_ScaleSpeed(GameAnimSet* set, float factor) {
    if (!set)
        return;
    // A scale of 0 stands for 1: scaling it gives the factor itself.
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (animated(m) && animOf(m))
            m->special->speedScale =
                (m->special->speedScale != 0.0f ? m->special->speedScale : 1.0f) * factor;
}

int32_t GameAnimSet_SetLooping(GameAnimSet* set, int32_t on) {
    if (!set)
        return 0;
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (QoSceneTrack* a = animated(m) ? animOf(m) : nullptr)
            a->flags = on ? (a->flags | kQoTrackLoop) : (a->flags & ~kQoTrackLoop);
    return 1;
}

void GameAnimSet_ReapplyTimes(GameAnimSet* set) {
    if (!set)
        return;
    // Forced: a frame the member already shows is evaluated again too.
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (animated(m) && animOf(m))
            m->special->SetAnimTime(timeOf(m), true);
}

// Lighter than GameAnimSet_Reset: the hold is released and the time goes to the start, but rate,
// stop time and list membership stay.
int32_t GameAnimSet_ResetObjects(GameAnimSet* set) {
    if (!set)
        return 0;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        if (!m->special)
            continue;
        m->special->SetAnimHold(0);
        if (QoSceneTrack* a = animated(m) ? animOf(m) : nullptr) {
            a->flags &= ~(kQoTrackPlaying | kQoTrackHeld);
            setTime(m, m->start);
        }
    }
    GameAnimSet_UpdateProgress(set);
    return 1;
}

int32_t GameAnimSet_ApplyAnimTimes(GameAnimSet* set) {
    if (!set)
        return 0;
    GameAnimSet_ReapplyTimes(set);
    return 1;
}

int32_t GameAnimSet_IsAtRest(const GameAnimSet* set) {
    if (!set || !set->head)
        return 1;
    bool anyAnimated = false;
    bool anyCounted = false;
    for (const GameAnimObj* m = set->head; m; m = m->next) {
        const QoSceneTrack* a = animated(m) ? animOf(m) : nullptr;
        if (!a)
            continue;
        anyAnimated = true;
        if (a->flags & kQoTrackLoop)
            continue;
        anyCounted = true;
        // A member standing still at 20 in a range of 1 to 20 is not at rest: it must be back at
        // its start as well as stopped.
        if ((a->flags & kQoTrackPlaying) || a->time * dir(m) > m->start * dir(m))
            return 0;
    }
    // Members that all loop never rest; a set with nothing animated always does.
    return anyCounted || !anyAnimated ? 1 : 0;
}

int32_t GameAnimSet_IsPlaying(const GameAnimSet* set) {
    if (!set)
        return 1;
    for (const GameAnimObj* m = set->head; m; m = m->next) {
        const QoSceneTrack* a = animated(m) ? animOf(m) : nullptr;
        // An animated member without a track counts as not playing. With no animated member
        // nothing can fail, so the answer is 1, as for a null set.
        if (animated(m) && !(a && (a->flags & kQoTrackPlaying)))
            return 0;
    }
    return 1;
}

namespace {

// The time, speed and progress queries let this one member speak for the whole set, even when the
// others have different ranges.
const GameAnimObj* firstAnimated(const GameAnimSet* set) {
    for (const GameAnimObj* m = set ? set->head : nullptr; m; m = m->next)
        if (animated(m))
            return m;
    return nullptr;
}

}  // namespace

float GameAnimSet_GetTime(const GameAnimSet* set) {
    const GameAnimObj* m = firstAnimated(set);
    return m ? timeOf(m) : 0.0f;
}

float GameAnimSet_GetSpeed(const GameAnimSet* set) {
    const GameAnimObj* m = firstAnimated(set);
    return m ? speedOf(m) : 0.0f;
}

float GameAnimSet_GetProgress(const GameAnimSet* set) {
    const GameAnimObj* m = firstAnimated(set);
    return m ? GameAnimObj_GetProgress(m) : 0.0f;
}

float GameAnimObj_GetProgress(const GameAnimObj* member) {
    if (!member || !animated(member))
        return 0.0f;
    // Avoids dividing by zero; a member with no range counts as complete.
    if (member->start == member->end)
        return 1.0f;
    // A backward range works too, both differences being negative: start 30, end 10 and time 25
    // give -5 / -20, or 0.25.
    return std::clamp((timeOf(member) - member->start) / (member->end - member->start), 0.0f, 1.0f);
}

float GameAnimSet_GetStartTime(const GameAnimSet* set) { return set ? set->startTime : 0.0f; }

float GameAnimSet_GetEndTime(const GameAnimSet* set) { return set ? set->endTime : 0.0f; }

// ---- Placement, flags and drawing ----

namespace {

// The matrix a moved instance starts from: its own, or for an animated
// special only its translation on an identity rotation.
QoMtx instanceMatrix(const ZuboSpecial* special) {
    QoMtx m = *special->GetWorldMatrix();
    if (special->flags & kZuboSpecialAnimated) {
        const QoVec at = translationOf(m);
        QoMtxSetIdentity(&m);
        m.m[3][0] = at.x;
        m.m[3][1] = at.y;
        m.m[3][2] = at.z;
    }
    return m;
}

bool movableInstance(const GameAnimObj* m) {
    return m->special && m->special->IsRunTimeInstance() && m->special->sceneObject;
}

}  // namespace

void GameAnimSet_MoveInstances(GameAnimSet* set, const QoVec* from, const QoVec* to,
                               int32_t angle) {
    if (!set || !from || !to)
        return;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        if (!movableInstance(m))
            continue;
        QoMtx matrix = instanceMatrix(m->special);
        // The turn is about the origin, so from is brought there first and to is added afterwards.
        // With from at x 10, to at x 50 and angle 0, an instance at x 12 ends at x 52.
        addTranslation(&matrix, -from->x, -from->y, -from->z);
        QoMtxRotateY(&matrix, angle);
        addTranslation(&matrix, to->x, to->y, to->z);
        m->special->SetWorldMatrix(&matrix);
    }
}

void GameAnimSet_MoveStatic(GameAnimSet* set, const QoVec* from, const QoVec* to, int32_t yaw) {
    if (!set || !from || !to)
        return;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        // The counterpart for members that do not animate: run-time instances or not, they are
        // turned with the axes of their full matrix.
        if (!m->special || animated(m))
            continue;
        QoMtx matrix = *m->special->GetWorldMatrix();
        addTranslation(&matrix, -from->x, -from->y, -from->z);
        QoMtxRotateY(&matrix, yaw);
        addTranslation(&matrix, to->x, to->y, to->z);
        m->special->SetWorldMatrix(&matrix);
    }
}

void GameAnimSet_MoveInstancesByMatrix(GameAnimSet* set, const QoVec* from, const QoMtx* matrix) {
    if (!set || !from || !matrix)
        return;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        if (!movableInstance(m))
            continue;
        QoMtx moved = instanceMatrix(m->special);
        addTranslation(&moved, -from->x, -from->y, -from->z);
        QoMtxMul(&moved, &moved, matrix);
        m->special->SetWorldMatrix(&moved);
    }
}

void GameAnimSet_Offset(GameAnimSet* set, const QoVec* offset) {
    if (!set || !offset)
        return;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        if (!m->special || (m->flags & kGameAnimObjNoOffset))
            continue;
        QoMtx matrix = *m->special->GetWorldMatrix();
        addTranslation(&matrix, offset->x, offset->y, offset->z);
        m->special->SetWorldMatrix(&matrix);
    }
}

void GameAnimSet_PlaceAt(GameAnimSet* set, const QoMtx* matrix) {
    if (!set || !matrix || !set->head)
        return;
    // The centre is complete before a member moves, since the second loop changes the positions it
    // is made of.
    QoVec centre = {};
    int32_t count = 0;
    for (const GameAnimObj* m = set->head; m; m = m->next)
        if (m->special) {
            const QoVec at = m->special->GetPosition();
            centre.x += at.x;
            centre.y += at.y;
            centre.z += at.z;
            ++count;
        }
    if (count == 0)
        return;
    centre = QoVec{centre.x / float(count), centre.y / float(count), centre.z / float(count)};
    for (GameAnimObj* m = set->head; m; m = m->next) {
        if (!m->special)
            continue;
        // Each member takes the matrix's axes, and its distance from the centre is added without
        // being rotated. Members at x 2 and 6 have their centre at 4; a matrix at x 100 puts them
        // at 98 and 102.
        QoMtx placed = *matrix;
        const QoVec at = m->special->GetPosition();
        addTranslation(&placed, at.x - centre.x, at.y - centre.y, at.z - centre.z);
        m->special->SetWorldMatrix(&placed);
    }
}

int32_t GameAnimSet_GetCentre(const GameAnimSet* set, QoVec* out, int32_t timeKind,
                              int32_t includeAnimated, int32_t includeStatic, uint32_t skipMask) {
    if (!set || !out)
        return 0;
    QoVec sum = {};
    int32_t count = 0;
    for (const GameAnimObj* m = set->head; m; m = m->next) {
        QoMtx pose;
        if (!countedPose(m, timeKind, includeAnimated, includeStatic, skipMask, &pose))
            continue;
        sum.x += pose.m[3][0];
        sum.y += pose.m[3][1];
        sum.z += pose.m[3][2];
        ++count;
    }
    if (count == 0)
        return 0;
    *out = QoVec{sum.x / float(count), sum.y / float(count), sum.z / float(count)};
    return 1;
}

int32_t GameAnimSet_GetBounds(const GameAnimSet* set, QoVec* centre, float* radius,
                              float* flatRadius, int32_t timeKind, int32_t includeAnimated,
                              int32_t includeStatic, uint32_t skipMask) {
    if (!set || !set->head)
        return 0;
    QoVec low = {1e9f, 1e9f, 1e9f};
    QoVec high = {-1e9f, -1e9f, -1e9f};
    int32_t count = 0;
    for (const GameAnimObj* m = set->head; m; m = m->next) {
        QoMtx pose;
        if (!countedPose(m, timeKind, includeAnimated, includeStatic, skipMask, &pose))
            continue;
        QoVec sphere = {};
        float r = 0.0f;
        if (const QoHSpecial* handle = m->special->GetHandle())
            QoSpecialGetBoundSphere(handle, &sphere, &r);
        // Three quarters of the sphere's radius are used, and the pose moves the sphere's centre
        // without scaling its radius. A special without a handle counts as a point at its pose.
        r *= 0.75f;
        const QoVec c = QoVecMtxTransform(sphere, pose);
        low = QoVec{std::min(low.x, c.x - r), std::min(low.y, c.y - r), std::min(low.z, c.z - r)};
        high =
            QoVec{std::max(high.x, c.x + r), std::max(high.y, c.y + r), std::max(high.z, c.z + r)};
        ++count;
    }
    if (count == 0)
        return 0;
    // Both radii are measured from the box, centre to corner: half sizes of 3, 12 and 4 give a
    // radius of 13 and a flat radius of 5. Each output may be null.
    const QoVec half = {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f};
    if (centre)
        *centre = QoVec{low.x + half.x, low.y + half.y, low.z + half.z};
    if (radius)
        *radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    if (flatRadius)
        *flatRadius = std::sqrt(half.x * half.x + half.z * half.z);
    return 1;
}

float GameAnimSet_GetHeightAboveGround(const GameAnimSet* set, const QoVec* point,
                                       const QoMtx* matrix) {
    if (!set || !point || !set->head || !set->head->special)
        return 0.0f;
    const float ground = ProbeGroundHeight(nullptr, point, kGroundProbeRange, -1);
    if (ground == kNoGroundHeight)
        return 0.0f;
    const QoMtx* m = matrix ? matrix : set->head->special->GetWorldMatrix();
    return ground - m->m[3][1];
}

void GameAnimSet_SetVisible(GameAnimSet* set, int32_t on) {
    if (!set)
        return;
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (m->special && m->special->sceneObject)
            m->special->sceneObject->SetVisible(on);
}

namespace {

// 2 when every member passes, 1 when some do, 0 when none (or no member).
template <class Test>
int32_t countState(const GameAnimSet* set, Test test) {
    if (!set || !set->head)
        return 0;
    int32_t yes = 0;
    int32_t all = 0;
    // A member without a special raises the total but not the hits, so it keeps the answer from
    // being 2. Two hits among three members give 1.
    for (const GameAnimObj* m = set->head; m; m = m->next, ++all)
        if (m->special && test(m->special))
            ++yes;
    return yes == all ? 2 : yes > 0 ? 1 : 0;
}

template <class Apply>
void eachSpecial(GameAnimSet* set, Apply apply) {
    if (!set)
        return;
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (m->special)
            apply(m->special);
}

}  // namespace

int32_t GameAnimSet_GetVisibleState(const GameAnimSet* set) {
    return countState(set, [](const ZuboSpecial* s) { return shown(s); });
}

void GameAnimSet_SetShownFlag(GameAnimSet* set, int32_t on) {
    eachSpecial(set, [on](ZuboSpecial* s) {
        s->flags = on ? uint16_t(s->flags | kZuboSpecialEnabled)
                      : uint16_t(s->flags & ~kZuboSpecialEnabled);
    });
}

int32_t GameAnimSet_GetShownState(const GameAnimSet* set) {
    return countState(set,
                      [](const ZuboSpecial* s) { return (s->flags & kZuboSpecialEnabled) != 0; });
}

void GameAnimSet_MarkObjects(GameAnimSet* set) {
    eachSpecial(set, [](ZuboSpecial* s) { s->flags |= kZuboSpecialMatrixSaved; });
}

void GameAnimSet_SetSceneFlag(GameAnimSet* set, int32_t on) {
    eachSpecial(set, [on](ZuboSpecial* s) {
        if (SceneObject* o = s->sceneObject)
            o->sceneFlags = on ? uint8_t(o->sceneFlags | kZuboSceneFlagged)
                               : uint8_t(o->sceneFlags & ~kZuboSceneFlagged);
    });
}

void GameAnimSet_SetObjectParam(GameAnimSet* set, uint32_t value) {
    eachSpecial(set, [value](ZuboSpecial* s) {
        if (s->sceneObject)
            s->sceneObject->SetFlags(value);
    });
}

void GameAnimSet_SetMinAnimLevel(GameAnimSet* set, int32_t level, int32_t keepHigher) {
    eachSpecial(set, [=](ZuboSpecial* s) { s->SetMinAnimLevel(level, keepHigher); });
}

void GameAnimSet_SetPhysics(GameAnimSet* set, int32_t on) {
    eachSpecial(set, [on](ZuboSpecial* s) { s->SetBodyEnabled(on); });
}

void GameAnimSet_RestorePhysics(GameAnimSet* set) {
    eachSpecial(set, [](ZuboSpecial* s) { s->RestoreBodyEnabled(); });
}

int32_t GameAnimSet_DrawTransformed(GameAnimSet* set, const QoVec* from, const QoVec* to,
                                    int32_t angleX, int32_t angleY, int32_t angleZ, float scale,
                                    int32_t poseKind, float alpha) {
    if (!set || !from || !to)
        return 0;
    int32_t drawn = 0;
    for (GameAnimObj* m = set->head; m; m = m->next) {
        if (!m->special || (m->flags & kGameAnimObjNoTransform))
            continue;
        QoMtx matrix;
        // Kind 2 draws the pose at the clip's full length, whatever end the member has. The matrix
        // is a copy, so the special itself does not move.
        if (poseKind == 2 && animated(m))
            m->special->EvalAnimMatrix(m->special->GetAnimLength(), &matrix, 1, 0, 0);
        else
            matrix = *m->special->GetWorldMatrix();
        addTranslation(&matrix, -from->x, -from->y, -from->z);
        QoMtxRotateZ(&matrix, angleZ);
        QoMtxRotateX(&matrix, angleX);
        QoMtxRotateY(&matrix, angleY);
        addTranslation(&matrix, to->x, to->y, to->z);
        // Only the three axis rows are scaled, so the object changes size in place and its
        // translation stays.
        if (scale != 1.0f)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    matrix.m[r][c] *= scale;
        if (QoRndrDrawInstanceFaded(m->special->GetHandle(), &matrix, alpha, nullptr))
            drawn = 1;
    }
    return drawn;
}

int32_t GameAnimSet_DrawOutline(GameAnimSet* set, int32_t, float) {
    if (!set)
        return 0;
    int32_t drawn = 0;
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (m->special && shown(m->special) &&
            QoSpecialDraw(m->special->GetHandle(), m->special->GetWorldMatrix(), 0))
            drawn = 1;
    return drawn;
}

int32_t GameAnimSet_DrawMirrored(GameAnimSet* set, int32_t axis, float offset) {
    if (!set || !set->head || !set->head->special || axis < 1 || axis > 3)
        return 0;
    const QoVec at = set->head->special->GetPosition();
    // The plane crosses the chosen axis, 1 to 3 for x, y and z, at the first member's position
    // plus offset. With that member at y 2 and an offset of 3, axis 2 gives a plane at 5.
    const float plane = (axis == 1 ? at.x : axis == 2 ? at.y : at.z) + offset;
    float height = kNoGroundHeight;
    if (axis == 2 && WorldInfo_Current && WorldInfo_Current->level)
        height = WorldInfo_Current->level->reflectionHeight;
    int32_t drawn = 0;
    // The begin and end calls must pair up, so the loop between them has no early return.
    QoRndrBeginReflection(0);
    for (GameAnimObj* m = set->head; m; m = m->next) {
        if (!m->special || (m->flags & kGameAnimObjNoMirror) || !shown(m->special))
            continue;
        QoMtx mirrored;
        if (MtxMirrorAxis(m->special->GetWorldMatrix(), axis, plane, height, &mirrored) &&
            QoSpecialDraw(m->special->GetHandle(), &mirrored, 0))
            drawn = 1;
    }
    QoRndrEndReflection();
    return drawn;
}

// ---- The per-frame update ----

namespace {

// One member's step of the update; the markers of the set's pass.
struct UpdatePass {
    bool anyDynamic = false;
    bool allForwards = true;
    bool allAtStart = true;
    bool allAtEnd = true;
};

void updateMember(GameAnimSet* set, GameAnimObj* m, UpdatePass& pass) {
    if (m->special->IsDynamic())
        pass.anyDynamic = true;
    QoSceneTrack* a = animated(m) ? animOf(m) : nullptr;
    if (!a)
        return;
    const float d = dir(m);
    // The time is only corrected here, not advanced by the rate; t0 is kept to tell whether it
    // changed.
    const float t0 = a->time;
    float t = t0;
    // The target of a PlayTo: a member stops there whichever way it runs.
    if (set->stopTime != 0.0f) {
        const float stop = set->stopTime;
        // The rate's sign tells the side the target is approached from: running up with target 12,
        // a time of 12.4 is set back to 12; running down, 11.7 is. A rate of 0 needs an exact
        // match.
        const bool reached = a->rate > 0.0f ? t0 >= stop : a->rate < 0.0f ? t0 <= stop : t0 == stop;
        if (reached) {
            t = stop;
            a->rate = 0.0f;
            a->flags &= ~kQoTrackPlaying;
        }
    }
    const bool looping = (a->flags & kQoTrackLoop) != 0;
    // At or before the start. Running back, a looping member re-enters from the end: range 1 to 30
    // and time 0.5 give 30 - (1 - 0.5), or 29.5; another stops on the start. Running forwards, it
    // is only put on the start and plays on. The first test sends a member whose start equals its
    // end to the branch below.
    if (t * d < m->end * d && t * d <= m->start * d) {
        if (a->rate * d <= 0.0f) {
            if (looping) {
                t = m->end - (m->start - t);
            } else {
                t = m->start;
                a->flags &= ~kQoTrackPlaying;
            }
        } else {
            t = m->start;
        }
    } else if (t * d >= m->end * d) {
        // Time 31.5 in a range of 1 to 30 wraps to 2.5, so the overshoot is carried into the next
        // round.
        if (a->rate * d >= 0.0f) {
            if (looping) {
                t = (t - m->end) + m->start;
            } else {
                t = m->end;
                a->flags &= ~kQoTrackPlaying;
            }
        } else {
            t = m->end;
        }
    }
    if (t != t0) {
        wake(m->special);
        m->special->SetAnimTime(t);
    }
    if (a->flags & kQoTrackPlaying) {
        set->flags |= kGameAnimSetMoving;
        // One member running back is enough to make the whole set count as heading for its start.
        if (a->rate * d < 0.0f)
            pass.allForwards = false;
    }
    if (t * d > m->start * d)
        pass.allAtStart = false;
    if (t * d < m->end * d)
        pass.allAtEnd = false;
}

void updateSet(GameAnimSet* set) {
    // The old flags are needed at the end to tell a set that has just come to rest from one that
    // was not moving in the last update either.
    const uint16_t old = set->flags;
    set->flags &= uint16_t(~(kGameAnimSetMoving | kGameAnimSetJustFinished));
    set->progressState = kGameAnimAtStart;
    UpdatePass pass;
    for (GameAnimObj* m = set->head; m; m = m->next)
        if (m->special && takesPart(m))
            updateMember(set, m, pass);
    const bool moving = (set->flags & kGameAnimSetMoving) != 0;
    // The members' dynamic state follows the motion: it is switched when the set moves and none
    // was dynamic, or when it rests and one still is. Members that took no part in the pass are
    // switched as well.
    if (moving != pass.anyDynamic)
        for (GameAnimObj* m = set->head; m; m = m->next)
            if (m->special)
                m->special->SetDynamic(moving ? 1 : 0);
    if (moving) {
        set->progressState = pass.allForwards ? kGameAnimToEnd : kGameAnimToStart;
        return;
    }
    set->progressState = pass.allAtEnd      ? kGameAnimAtEnd
                         : !pass.allAtStart ? kGameAnimBetween
                                            : kGameAnimAtStart;
    // GameAnimSet_Finish is for sets that moved in the last update and leaves the just-finished
    // mark. A set that did not move is dropped without it, and its state is worked out again from
    // the times.
    if (!(old & kGameAnimSetMoving))
        GameAnimSet_Deactivate(set);
    else
        GameAnimSet_Finish(set);
}

}  // namespace

void GameAnimSys_Update(GameAnimSys* sys) {
    if (!sys)
        return;
    // Finished sets are listed for one update: the earlier ones are cleared before the active sets
    // run, so a set finishing below stays listed until the next call.
    for (CMListPtr::Node* n = sys->finished.Head(); n; n = CMListPtr::List::NodeOf(n->next))
        static_cast<GameAnimSet*>(n->value)->flags &=
            uint16_t(~(kGameAnimSetJustFinished | kGameAnimSetFinished));
    sys->finished.Clear();
    // updateSet can take the set off this very list, through GameAnimSet_Deactivate or
    // GameAnimSet_Finish, so the loop does not follow a node's own next link.
    CMListPtr::Walk walk(sys->active);
    void* value = nullptr;
    while (walk.Next(&value))
        updateSet(static_cast<GameAnimSet*>(value));
}

// ---- Progress of the level ----

GizmoProgressItem* GameAnimSys_CreateProgress(WorldInfo* world) {
    LevelProgressRecord* record =
        world ? LevelProgress_RecordOf(world, world->levelIndex) : nullptr;
    return record ? GameAnimSys_CreateProgressIn(world, &record->animSetProgress) : nullptr;
}

GizmoProgressItem* GameAnimSys_CreateProgressIn(WorldInfo* world, GizmoProgressItem** slot) {
    GameAnimSys* sys = GameAnimSys_Of(world);
    if (!sys || sys->all.GetCount() == 0 || !slot)
        return nullptr;
    // One byte per set, by its place in all. Saving and loading walk that list in the same order,
    // so a set finds its own byte only if the sets are created in the same order again.
    const int32_t n = sys->all.GetCount();
    GizmoProgressItem*& item = *slot;
    // The item of a level entered before keeps its bytes while the level
    // still has as many sets.
    if (item && item->entryCount == n)
        return item;
    if (!item)
        item = new GizmoProgressItem();
    // A failed allocation also empties the slot, so the level record is not left with an item
    // without bytes.
    if (!item || !item->AllocateBytes(n)) {
        delete item;
        item = nullptr;
    }
    return item;
}

void GameAnimSys_SaveProgress(WorldInfo* world) {
    GameAnimSys* sys = GameAnimSys_Of(world);
    GizmoProgressItem* item = progressItemOf(world);
    if (!sys || !item)
        return;
    int32_t index = 0;
    for (CMListPtr::Node* n = sys->all.Head(); n; n = CMListPtr::List::NodeOf(n->next), ++index)
        item->SetByte(index, uint8_t(static_cast<GameAnimSet*>(n->value)->progressState));
}

void GameAnimSys_LoadProgress(WorldInfo* world) {
    GameAnimSys* sys = GameAnimSys_Of(world);
    GizmoProgressItem* item = progressItemOf(world);
    if (!sys || !item)
        return;
    int32_t index = 0;
    // Activating and deactivating change the other two lists, not all, so index and set stay
    // matched.
    CMListPtr::Walk walk(sys->all);
    void* value = nullptr;
    while (walk.Next(&value)) {
        auto* set = static_cast<GameAnimSet*>(value);
        const uint8_t saved = uint8_t(item->GetByte(index++));
        // A byte no state has reads as "at the start".
        set->progressState = saved <= kGameAnimBetween ? int32_t(saved) : int32_t(kGameAnimAtStart);
        if (set->progressState == kGameAnimToEnd || set->progressState == kGameAnimToStart)
            GameAnimSet_Activate(set);
        else
            GameAnimSet_Deactivate(set);
    }
}

void GameAnimSys_ResetProgress(WorldInfo* world) {
    if (GizmoProgressItem* item = progressItemOf(world))
        item->SetAll(0);
}
