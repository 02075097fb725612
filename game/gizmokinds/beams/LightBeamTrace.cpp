// Tracing a beam through its mirrors to what it ends on, the one-segment
// check for a new trace, and the ribbons the beam is drawn with.
#include "davade/qo3d/qoprim.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmokinds/beams/LightBeamInternal.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/PropGroups.h"

#include <strings.h>
#include <cmath>
#include <cstring>

namespace {

// Target searches compare squared distances and the cast works in plain units, so this has to stay
// the square of kLightBeamReach (20 * 20 = 400). NeedsRetrace also relies on the root of this
// value being exactly the reach.
constexpr float kLightBeamBest = 400.0f;  // 20 units, squared
constexpr float kLightBeamReach = 20.0f;
constexpr float kLightBeamConeCos = 0.98480775f;  // sin(0x471C): cos 10 degrees
// The sight check towards a mirror or character stops this far before its centre, so a surface
// right at the target does not count as blocking it.
constexpr float kLightBeamCastShort = 0.25f;
constexpr float kLightBeamDwellBreak = 0.5f;
constexpr uint16_t kLightBeamCastGroups = 0x1F;
constexpr uint32_t kLightBeamCastFlags = 0xFFFF;
constexpr float kLightBeamRibbonWidth = 0.125f;
// The texture coordinate runs from -10 to 1 over every ribbon whatever its length, so the texture
// stretches as a segment grows.
constexpr float kLightBeamUStart = -10.0f;
constexpr float kLightBeamUEnd = 1.0f;
constexpr int32_t kLightBeamRibbonFormat = 0x25;

float Trace_dot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
QoVec Trace_sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
QoVec Trace_add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
QoVec Trace_mul(const QoVec& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
// A zero vector comes back unchanged instead of dividing by zero, so callers can get a result that
// is not of unit length.
QoVec Trace_norm(const QoVec& a) {
    const float l = std::sqrt(Trace_dot(a, a));
    return l > 0.0f ? Trace_mul(a, 1.0f / l) : a;
}

GizmoLightBeam* Trace_of(GizmoBase* g) { return static_cast<GizmoLightBeam*>(g); }

bool Trace_inPlay(const GameObject* c) {
    constexpr uint32_t kInPlay = kCharFlagInUse | kCharFlagActive;
    return (c->charFlags & kInPlay) == kInPlay && !c->dying;
}

// The sign test keeps an unset, negative context id from matching characters whose own id is
// negative.
bool Trace_aiming(const GameObject* c) {
    return CharContextId_LightBeam >= 0 && c->ctx.contextId == CharContextId_LightBeam;
}

// The character hit along the direction from s: its distance test as the
// trace's (the cylinder round its centre and its radius), best squared.
struct TraceCharHit {
    GameObject* character = nullptr;
    // A squared distance. The caller sets it to the search limit beforehand; only a character
    // nearer than that replaces it.
    float best = 0.0f;
    QoVec direction = {};
};

// Finds the nearest character on the ray. The centre has to lie ahead of s, less than the half
// height from the beam line, and in plan less than radius + r from it. With d = (1,0,0), half
// height 0.5 and w = (3,0.4,0), the squared offset is 9.16 - 9 = 0.16, below 0.25, so the height
// test passes.
void Trace_characters(TraceCharHit* hit, const QoVec& s, const QoVec& d, float r, bool aimers,
                      const GizmoLightBeam* owner, bool skipAimers) {
    // For a vertical beam this stays zero, hd is then 0, and the plan test below reduces to the
    // centre lying within radius + r of the start.
    QoVec flat = {d.x, 0.0f, d.z};
    flat = Trace_norm(flat);
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (!Trace_inPlay(c))
            continue;
        // Aiming characters count only when the segment's owner hits aimers, and even then not the
        // one holding that very owner. NeedsRetrace passes skipAimers to leave them all out.
        if (Trace_aiming(c) && (skipAimers || !aimers || c->ctx.ctxObject == owner))
            continue;
        const float h = c->halfHeight;
        const QoVec centre = {c->pos.x, c->pos.y + h, c->pos.z};
        const QoVec w = Trace_sub(centre, s);
        const float along = Trace_dot(w, d);
        // Written as a negated comparison, here and in the tests below, so that a NaN is rejected
        // too.
        if (!(along > 0.0f))
            continue;
        const float ww = Trace_dot(w, w);
        if (!(h * h - (ww - along * along) > 0.0f))
            continue;
        const QoVec hz = {w.x, 0.0f, w.z};
        const float f = c->radius + r;
        const float hd = Trace_dot(hz, flat);
        if (!(hd * hd - (Trace_dot(hz, hz) - f * f) > 0.0f))
            continue;
        const QoVec wn = Trace_norm(w);
        float dist;
        if (r > 0.0f) {
            // A beam with a radius stops a quarter of the character's radius before the centre in
            // plan, scaled back to the slanted line. For w = (3,0.4,0) and radius 0.4, q is 2.9, k
            // is about 0.991 and the distance about 2.93; a beam without radius would get the full
            // 3.03.
            const float k = Trace_dot(wn, d);
            const float q = hd - 0.25f * c->radius;
            dist = std::fabs(k) > 0.00001f ? q / k : (q > 0.0f ? q : 0.0f);
        } else {
            dist = std::sqrt(ww);
        }
        if (dist * dist < hit->best) {
            hit->best = dist * dist;
            hit->character = c;
            hit->direction = wn;
        }
    }
}

// On a hit the callers read disp back as the path from s to the point of impact, so it must be a
// fresh vector for each cast.
uint32_t Trace_cast(const QoVec& s, QoVec* disp) {
    return WorldRayCast(&s, disp, 0.0f, nullptr, kLightBeamCastFlags, kLightBeamCastGroups);
}

// Tells whether a cast was stopped by the mirror itself rather than by something in front of it. A
// mirror without a base model accepts whatever was hit, so such a mirror is not hidden by scenery.
bool Trace_ownModel(const GizmoLightBeam* m, const Entity* hit) {
    if (!m->baseModel)
        return true;
    for (const ZuboSpecial* model : {m->baseModel, m->receiverModel})
        if (model && hit && model->GetBody() == hit)
            return true;
    return false;
}

// The growth of a segment whose end moved (step 11 of the trace).
// A segment whose owner has no grow speed stays full: it would have nothing
// to grow at and would show nothing for a frame.
void Trace_grow(LightBeamSegment* r, float dist, bool notReached) {
    // Must run before Trace_store, because it compares the new distance with the old length.
    // Growing with 6 units done and an end now at 4 turns full; full at length 4 with the end now
    // at 7 goes back to growing from 4. A full segment that gets shorter stays full.
    if (notReached) {
        r->SetGrowth(kBeamGrowOff);
        return;
    }
    const bool grows = r->owner && r->owner->growSpeed > 0.0f;
    if (r->Growth() == kBeamGrowing && r->growth > dist) {
        r->SetGrowth(kBeamGrowFull);
    } else if (r->Growth() == kBeamGrowFull && dist > r->length && grows) {
        r->SetGrowth(kBeamGrowing);
        r->growth = r->length;
    }
}

void Trace_store(LightBeamSegment* r, int32_t kind, const QoVec& d, const QoVec& hitDir, float dist,
                 GizmoLightBeam* src, void* target) {
    // Only the hit kind bits change here; the growth state and the retrace bit in the same byte
    // survive. For a hit on nothing the target is dropped, so no stale pointer is left to be read
    // as one.
    r->SetHitKind(kind);
    r->direction = d;
    r->hitDirection = hitDir;
    r->length = dist;
    r->source = src;
    r->target = kind == kBeamHitNothing ? nullptr : target;
}

bool Trace_isObstacleTarget(const GizmoObstacle* o) {
    return o && o->Shown() && o->Active() && (o->obstacleFlags & 0x400000u) &&
           (o->state & kObstHasBodies) && !(o->state & (kObstDestroyed | 0x8u));
}

// The level's folder, or the file stem of its path.
bool Trace_specialLevel(const WorldInfo* world) {
    if (!world)
        return false;
    const char* path = world->levelPath;
    const char* stem = path;
    // Both kinds of slash count as separators, and a path without one is compared whole.
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            stem = p + 1;
    return strcasecmp(world->levelDir, "ZurodEzaru") == 0 || strcasecmp(stem, "ZurodEzaru") == 0;
}

}  // namespace

// TraceBeam asks this once per trace, so a level without light targets skips the obstacle search
// on each segment.
int32_t LightBeams_AnyObstacleTarget(WorldInfo* world) {
    GizmoObstacleManager* m = GizObstacle_GetManager(world);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
        if (Trace_isObstacleTarget(GizmoObstacle_From(g)))
            return 1;
    return 0;
}

GizmoObstacle* LightBeams_FindObstacleTarget(WorldInfo* world, const Entity* hit) {
    GizmoObstacleManager* m = GizObstacle_GetManager(world);
    // A null hit skips the whole search; otherwise it would match a special that has no body.
    for (GizmoBase* g = m && hit ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        GizmoObstacle* o = GizmoObstacle_From(g);
        if (!Trace_isObstacleTarget(o) || !o->animSet)
            continue;
        for (const GameAnimObj* a = o->animSet->head; a; a = a->next)
            if (a->special && a->special->GetBody() == hit)
                return o;
    }
    return nullptr;
}

bool LightBeam_ObstacleResting(GizmoBase* gizmo) {
    const GizmoObstacle* o = GizmoObstacle_From(gizmo);
    return o && o->animSet && o->animSet->progressState == 1 && o->returnTimer <= 0.0f;
}

BlowUp* LightBeams_FindDestructible(WorldInfo* world, const Entity* hit) {
    BlowUpManager* m = BlowUps_GetManager(world);
    for (GizmoBase* g = m && hit ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        BlowUp* b = BlowUp_OfManaged(g);
        if (b->Body() == hit && b->IsStanding() && (b->Flags() & 0x800u))
            return b;
    }
    return nullptr;
}

// The first call on a new destructible only remembers it and adds no time. With dt 0.25 the second
// call brings the count to 0.25 and the third to 0.5, which hits it; later calls go on hitting, as
// the count is not reset.
void LightBeam_Dwell(GizmoLightBeamManager* m, WorldInfo* world, BlowUp* b, float dt) {
    if (!m)
        return;
    if (!b) {
        m->lastDestructible = nullptr;
        m->dwell = 0.0f;
        return;
    }
    if (b != m->lastDestructible) {
        m->lastDestructible = b;
        m->dwell = 0.0f;
        return;
    }
    m->dwell += dt;
    if (m->dwell >= kLightBeamDwellBreak)
        b->Hit(world);
}

// Each turn of the main loop finds what one segment ends on: the nearest mirror or character in
// clear sight, else whatever a plain cast meets. After a mirror, its start, radius, options and
// segment become those of the next turn. Anything else ends the chain, as do an absorbing mirror,
// a ring and the tenth segment.
void GizmoLightBeamManager::TraceBeam(WorldInfo* world, GizmoLightBeam* src) {
    if (!world)
        world = WorldInfo_Current;
    if (!src)
        return;
    // Gives up the mirrors claimed by this source's last trace. A mirror no longer reached goes
    // dark, and the ring check below then sees only claims made by the present trace. It comes
    // before the TracesNow test so that a source that stopped casting releases its mirrors as
    // well.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoLightBeam* m = Trace_of(g);
        if (m->Role() == kBeamRoleMirror && m->segment.source == src) {
            m->segment.source = nullptr;
            m->options &= uint16_t(~kBeamLit);
        }
    }
    if (!src->TracesNow())
        return;
    src->segment.SetRetrace(false);
    QoVec s = src->beamStart;
    QoVec d = src->beamDirection;
    float r = src->beamRadius;
    bool aimers = (src->options & kBeamHitsAimers) != 0;
    LightBeamSegment* seg = &src->segment;
    GizmoLightBeam* owner = src;
    bool notReached = false;
    bool deflected = false;
    GizmoLightBeam* lastMirror = nullptr;
    const bool obstacles = LightBeams_AnyObstacleTarget(world) != 0;
    const bool special = Trace_specialLevel(world);
    const Entity* hitObject = nullptr;
    bool endedOnNothing = false;
    dwellSource = nullptr;
    for (int32_t i = 0; i < kLightBeamMaxSegments; ++i) {
        float best = kLightBeamBest;
        // Redirected and bent directions need not be of unit length, while the tests below take d
        // as such.
        d = Trace_norm(d);
        // The old hit is saved before it is cleared: comparing it with the new one decides whether
        // the growth is adjusted and whether the deflection sound plays.
        const int32_t prevKind = seg->HitKind();
        const void* prevTarget = seg->target;
        seg->SetHitKind(kBeamHitNothing);
        hitObject = nullptr;
        // Mirrors.
        GizmoLightBeam* mirror = nullptr;
        bool behind = false;
        QoVec hitDir = {};
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
            GizmoLightBeam* m = Trace_of(g);
            if (m->Role() != kBeamRoleMirror || !m->IsVisible() || !m->IsActive() ||
                &m->segment == seg)
                continue;
            const QoVec v = Trace_sub(m->beamStart, s);
            // Only a strictly nearer mirror replaces the current choice, so of two at equal
            // distance the earlier in the list stays.
            const float d2 = Trace_dot(v, v);
            if (!(d2 < best))
                continue;
            const QoVec w = Trace_norm(v);
            // With a radius, the mirror's centre must lie inside a tube round the beam; without
            // one, inside a 10 degree cone. At radius 0.5, a mirror 5 units ahead and 0.6 aside is
            // refused (0.36 > 0.25), though the cone would take it (cosine about 0.993).
            if (r > 0.0f) {
                const float a = Trace_dot(v, d);
                const QoVec off = Trace_sub(v, Trace_mul(d, a));
                if (!(a > 0.0f) || Trace_dot(off, off) > r * r)
                    continue;
            } else if (!(Trace_dot(w, d) > kLightBeamConeCos)) {
                continue;
            }
            bool fromBehind = false;
            // A directional mirror takes light travelling against its receive normal, the others
            // light travelling against beamDirection, which is also the normal they reflect about.
            // The special level lets some beams in from the wrong side and marks them as behind,
            // which bends them differently further down.
            if (m->options & kBeamDirectional) {
                const float t = Trace_dot(w, m->receiveNormal);
                if (!(t < 0.0f)) {
                    if (!(special && Trace_dot(w, m->beamDirection) < 0.25f))
                        continue;
                    fromBehind = true;
                }
            } else if (!(Trace_dot(w, m->beamDirection) < 0.0f)) {
                continue;
            }
            best = d2;
            mirror = m;
            hitDir = w;
            behind = fromBehind;
        }
        // Characters.
        TraceCharHit ch;
        // Starting from the mirror's distance means a character is taken only when it stands in
        // front of the chosen mirror.
        ch.best = best;
        Trace_characters(&ch, s, d, r, aimers, owner, false);
        GameObject* character = nullptr;
        if (ch.character) {
            character = ch.character;
            best = ch.best;
            hitDir = ch.direction;
            mirror = nullptr;
        }
        float dist = 0.0f;
        if (mirror || character) {
            dist = best > 0.0f ? std::sqrt(best) : 0.0f;
            QoVec disp = Trace_mul(hitDir, dist - kLightBeamCastShort);
            // Anything solid in the way rules a character out, but a mirror stays when the thing
            // hit is its own model. A blocked target is not replaced by the next nearest one; the
            // segment falls through to the plain cast.
            if (Trace_cast(s, &disp) != kWorldRayMiss) {
                character = nullptr;
                if (mirror && !Trace_ownModel(mirror, WorldRayCast_GetHitEntityAny()))
                    mirror = nullptr;
            }
        }
        if (!mirror && !character) {
            QoVec disp = Trace_mul(d, kLightBeamReach);
            best = kLightBeamBest;
            // On a miss the length stays 20 and hitObject stays null, so neither an obstacle
            // target nor a destructible can be found from it.
            if (Trace_cast(s, &disp) != kWorldRayMiss) {
                hitObject = WorldRayCast_GetHitEntityAny();
                best = Trace_dot(disp, disp);
            }
            dist = std::sqrt(best);
        }
        if (!mirror && !character && obstacles) {
            if (GizmoObstacle* o = LightBeams_FindObstacleTarget(world, hitObject)) {
                // A segment still resting on the same target keeps its growth state and just takes
                // the new length. The same rule holds for characters and mirrors below, so a full
                // beam follows a moving character without growing again.
                if (notReached || prevKind != kBeamHitObstacle || prevTarget != o)
                    Trace_grow(seg, dist, notReached);
                Trace_store(seg, kBeamHitObstacle, d, d, dist, src, o);
                break;
            }
        }
        if (character) {
            if (notReached || prevKind != kBeamHitCharacter || prevTarget != character)
                Trace_grow(seg, dist, notReached);
            Trace_store(seg, kBeamHitCharacter, d, hitDir, dist, src, character);
            break;
        }
        if (mirror) {
            if (notReached)
                seg->SetGrowth(kBeamGrowOff);
            else if (prevKind != kBeamHitMirror || prevTarget != mirror)
                Trace_grow(seg, dist, false);
            // Light passes on only from a full segment. Until then the mirror is not lit, and the
            // segments after it are still traced but have their growth switched off.
            if (seg->Growth() < kBeamGrowFull) {
                notReached = true;
            } else {
                LightBeam_LightMirror(mirror, src, i + 1);
                // The sound marks a new deflection: a full segment that already ended on a mirror
                // stays silent, even if it is now a different mirror.
                if (prevKind != kBeamHitMirror)
                    deflected = true;
            }
            Trace_store(seg, kBeamHitMirror, d, hitDir, dist, src, mirror);
            lastMirror = mirror;
            if (mirror->options & kBeamRedirect) {
                d = mirror->beamDirection;
            } else if (special && behind) {
                // Blends three parts of the mirror's direction with one part of its receive
                // normal, then flattens the result. Normals (0,0,1) and (1,0,0) give (0.25, 0,
                // 0.75), which the next turn brings to unit length.
                const QoVec n = mirror->beamDirection;
                d = Trace_add(n, Trace_mul(Trace_sub(mirror->receiveNormal, n), 0.25f));
                d.y *= 0.25f;
            } else {
                // The incoming direction is the line to the mirror's centre, not d, matching the
                // ribbon, which is also drawn to that centre.
                VecReflect(&mirror->beamDirection, &hitDir, &d);
            }
            s = mirror->beamStart;
            r = mirror->beamRadius;
            aimers = (mirror->options & kBeamHitsAimers) != 0;
            owner = mirror;
            // The mirror is claimed for this source, so the next trace can release it, but its own
            // segment is emptied and the chain ends here.
            if (mirror->options & kBeamAbsorbing) {
                mirror->segment.SetHitKind(kBeamHitNothing);
                mirror->segment.source = src;
                mirror->segment.target = nullptr;
                mirror->segment.length = 0.0f;
                mirror->segment.SetGrowth(kBeamGrowOff);
                break;
            }
            // This trace already went through the mirror, so the beam has closed a ring. Marking
            // its segment as hitting nothing cuts the ring for the functions that follow the
            // chain.
            if (mirror->segment.source == src) {
                mirror->segment.SetHitKind(kBeamHitNothing);
                mirror->segment.target = nullptr;
                break;
            }
            seg = &mirror->segment;
            continue;
        }
        // A free end adjusts its growth on every trace, without comparing the old hit: if the wall
        // at 5 units gives way to one at 8, the segment grows on from 5.
        Trace_grow(seg, dist, notReached);
        Trace_store(seg, kBeamHitNothing, d, d, dist, src, nullptr);
        endedOnNothing = true;
        break;
    }
    BlowUp* burning = endedOnNothing ? LightBeams_FindDestructible(world, hitObject) : nullptr;
    // Also called with null while a destructible is remembered, which clears the time counted on
    // it.
    if (burning || lastDestructible)
        LightBeam_Dwell(this, world, burning, GameFrameTime);
    if (burning) {
        dwellSource = src;
        dwellTraced = 1;
    }
    if (deflected && lastMirror)
        Sfx_Play(kLightBeamSoundDeflect, &lastMirror->position, 0);
}

namespace {

// The segments of the chain from the source, through mirror hits.
int32_t Trace_chain(GizmoLightBeam* src, LightBeamSegment** out, QoVec* starts) {
    // Follows mirror hits only while the mirror is claimed by this same source, so it does not
    // stray into another source's beam. Both arrays need room for kLightBeamMaxSegments entries;
    // the result is at least 1.
    int32_t n = 0;
    LightBeamSegment* s = &src->segment;
    QoVec at = src->beamStart;
    while (s && n < kLightBeamMaxSegments) {
        out[n] = s;
        starts[n] = at;
        ++n;
        if (s->HitKind() != kBeamHitMirror)
            break;
        auto* m = static_cast<GizmoLightBeam*>(s->target);
        if (!m || m->segment.source != src || &m->segment == s)
            break;
        at = m->beamStart;
        s = &m->segment;
    }
    return n;
}

}  // namespace

// Checks one segment per call to spread the casts over frames. With three segments the calls look
// at 0, 1, 2 and then 0 again; a call that returns 1 leaves the index where it was.
int32_t GizmoLightBeamManager::NeedsRetrace(GizmoLightBeam* src) {
    if (!src || !src->TracesNow())
        return 0;
    LightBeamSegment* chain[kLightBeamMaxSegments];
    QoVec starts[kLightBeamMaxSegments];
    const int32_t n = Trace_chain(src, chain, starts);
    int32_t k = src->checkCursor & 0x3F;
    // The chain may have become shorter since the last call.
    if (k >= n)
        k = 0;
    if (n == 0)
        return 0;
    LightBeamSegment* s = chain[k];
    const QoVec start = starts[k];
    const int32_t kind = s->HitKind();
    QoVec d = s->direction;
    if (kind == kBeamHitMirror || kind == kBeamHitCharacter) {
        // For these hits the straight direction and the line to the target's centre can differ, so
        // successive calls alternate between them. For the other kinds the trace stores the same
        // vector twice and the bit is cleared.
        src->checkCursor ^= 0x40;
        if (src->checkCursor & 0x40)
            d = s->hitDirection;
    } else {
        src->checkCursor &= uint8_t(~0x40);
    }
    TraceCharHit ch;
    // Practically no limit on distance; the length is compared further down.
    ch.best = 1.0e9f;
    Trace_characters(&ch, start, d, src->beamRadius, false, nullptr, true);
    float dist;
    if (kind == kBeamHitCharacter) {
        auto* target = static_cast<GameObject*>(s->target);
        // A character that left, was replaced by a nearer one or turned since its previous heading
        // calls for a new trace.
        if (ch.character != target || (target && target->heading != target->prevHeading))
            return 1;
        dist = std::sqrt(ch.best);
    } else {
        if (ch.character && ch.best < s->length * s->length)
            return 1;
        dist = ch.character ? std::sqrt(ch.best) : kLightBeamReach;
    }
    QoVec disp = Trace_mul(d, dist);
    if (Trace_cast(start, &disp) != kWorldRayMiss)
        dist = std::sqrt(Trace_dot(disp, disp));
    // An exact comparison, so the slightest move of the end counts. A beam into the open with
    // nobody on its line gives 20 here, equal to the stored root of 400, and is left alone.
    if ((kind == kBeamHitNothing || kind == kBeamHitObstacle) && dist != s->length)
        return 1;
    if (kind == kBeamHitMirror && dist < s->length)
        return 1;
    // A traced character lies within the reach, so a beam resting on one is normally traced again
    // at each check, which keeps its length up to date.
    if (kind == kBeamHitCharacter && dist < kLightBeamReach)
        return 1;
    src->checkCursor = uint8_t((src->checkCursor & 0x40) | (k + 1 >= n ? 0 : k + 1));
    return 0;
}

void GizmoLightBeamManager::DrawBeam(GizmoLightBeam* src) {
    if (!src)
        return;
    const bool moon = (src->options & kBeamMoon) != 0;
    const bool visible = src->TracesNow();
    // A fade of zero means no fade is running, so the beam is drawn at full brightness.
    const float brightness = src->fade > 0.0f ? src->fade : 1.0f;
    const WorldInfo* world = GetWorld() ? GetWorld() : WorldInfo_Current;
    const int32_t frame = world ? world->frameCounter : 0;
    // The cosine swings alpha between 170 and 250, one cycle in about 262 frames.
    // LightBeam_DrawQuad doubles alpha and caps it at 255, so the pulse shows only while fading:
    // at a fade of 0.5 it runs from 85 to 125 and is drawn as 170 to 250.
    const int32_t alpha =
        int32_t((QoCosAng(uint16_t(uint32_t(frame) * 250u)) * 40.0f + 210.0f) * brightness);
    const uint32_t colour = 0xFFFFFF00u | uint32_t(alpha & 0xFF);
    QoMaterial* material = moon ? materials[kBeamMtlMoon] : materials[kBeamMtlRibbon1];
    LightBeamSegment* s = &src->segment;
    QoVec start = src->beamStart;
    for (int32_t i = 0; s && i < kLightBeamMaxSegments; ++i) {
        if (s->Growth() < kBeamGrowing)
            break;
        const bool full = s->Growth() == kBeamGrowFull;
        const float drawn = full ? s->length : s->growth;
        QoVec end;
        bool capped = false;
        LightBeamSegment* next = nullptr;
        QoVec nextStart = {};
        const int32_t kind = s->HitKind();
        if (kind == kBeamHitMirror) {
            auto* m = static_cast<GizmoLightBeam*>(s->target);
            if (!m)
                break;
            end = m->beamStart;
            // A growing segment ends part of the way to the mirror: growth 2 of length 8 puts the
            // end a quarter along.
            if (!full && s->length > 0.0f)
                end = Trace_add(start,
                                Trace_mul(Trace_sub(m->beamStart, start), s->growth / s->length));
            // An absorbing mirror sends nothing on.
            if (m->segment.source == src && &m->segment != s && !(m->options & kBeamAbsorbing)) {
                // Followed even if this segment is still growing; the growth test at the top of
                // the next turn stops the walk when the next segment is off or waiting.
                next = &m->segment;
                nextStart = m->beamStart;
            }
        } else {
            const QoVec dir = kind == kBeamHitNothing ? s->direction : s->hitDirection;
            end = Trace_add(start, Trace_mul(dir, drawn));
            // End sparks wait until the segment is full, except for a moon beam that hits nothing,
            // which carries them on its growing tip.
            capped = full || (moon && kind == kBeamHitNothing);
        }
        if (visible) {
            const QoVec4 line[2] = {{start.x, start.y, start.z, 1.0f}, {end.x, end.y, end.z, 1.0f}};
            LightBeam_DrawQuad(line, kLightBeamRibbonWidth, kLightBeamRibbonWidth, colour,
                               kLightBeamUStart, kLightBeamUEnd, material);
            if (capped) {
                const VuVec at(end);
                const char* first = "LightBeam1";
                const char* second = moon ? "MoonBeam2" : "LightBeam2";
                Particles_EmitRotated(Particles_FindType(first), &at, 16, GameFrameTime, 0, 0,
                                      nullptr);
                Particles_EmitRotated(Particles_FindType(second), &at, 50, GameFrameTime, 0, 0,
                                      nullptr);
                LightBeam_DrawStats.sparks += 2;
            }
        }
        if (kind != kBeamHitMirror || !next)
            break;
        s = next;
        start = nextStart;
    }
}

void LightBeam_DrawQuad(const QoVec4* segment, float startWidth, float endWidth, uint32_t colour,
                        float uStart, float uEnd, QoMaterial* material) {
    if (!segment)
        return;
    if (!material)
        if (GizmoLightBeamManager* m = GizmoLightBeam_GetManager(WorldInfo_Current))
            material = m->materials[kBeamMtlRibbon1];
    const QoVec a = {segment[0].x, segment[0].y, segment[0].z};
    const QoVec b = {segment[1].x, segment[1].y, segment[1].z};
    const QoVec along = Trace_sub(b, a);
    const QoVec middle = Trace_mul(Trace_add(a, b), 0.5f);
    const QoVec toMiddle = Trace_sub(middle, GameCam_Main.blendedEye);
    // The cross product of the line and the view direction turns the ribbon's flat side to the
    // camera. Seen exactly end on it is zero, and the ribbon collapses to no width.
    QoVec side = {along.y * toMiddle.z - along.z * toMiddle.y,
                  along.z * toMiddle.x - along.x * toMiddle.z,
                  along.x * toMiddle.y - along.y * toMiddle.x};
    side = Trace_norm(side);
    const QoVec sa = Trace_mul(side, startWidth * 0.5f);
    const QoVec sb = Trace_mul(side, endWidth * 0.5f);
    // Counted before the batch is begun, so quads exceeding batches means that some batches were
    // refused.
    ++LightBeam_DrawStats.quads;
    LightBeam_DrawStats.lastFormat = kLightBeamRibbonFormat;
    LightBeam_DrawStats.lastMaterial = material;
    // Red in the high byte and alpha in the low one, to the device's order;
    // the alpha doubled up to 255.
    const int32_t halve = QoPrimSlots[0].halveColours;
    uint32_t red = (colour >> 24) & 0xFF, green = (colour >> 16) & 0xFF,
             blue = (colour >> 8) & 0xFF;
    if (halve)
        red >>= 1, green >>= 1, blue >>= 1;
    // A colour of 0xFFFFFF55 has alpha 85, which doubles to 170 and gives 0xAAFFFFFF, or
    // 0xAA7F7F7F when slot 0 halves its colours. Alpha is not halved.
    uint32_t alpha = (colour & 0xFF) * 2;
    if (alpha > 255)
        alpha = 255;
    const uint32_t argb = (alpha << 24) | (red << 16) | (green << 8) | blue;
    LightBeam_DrawStats.lastColour = argb;
    if (!QoPrim3dBegin(kQoPrimTypeTriList, kLightBeamRibbonFormat, material, nullptr, 6, 0, 0,
                       nullptr))
        return;
    struct Corner {
        QoVec p;
        float u, v;
    };
    const Corner corners[4] = {{Trace_add(a, sa), uStart, 0.0f},
                               {Trace_sub(a, sa), uStart, 1.0f},
                               {Trace_add(b, sb), uEnd, 0.0f},
                               {Trace_sub(b, sb), uEnd, 1.0f}};
    // Two triangles sharing the edge between corners 1 and 2, making the six vertices announced to
    // QoPrim3dBegin.
    for (int32_t k : {0, 1, 2, 2, 1, 3}) {
        QoPrimVtxColourRaw(0, argb);
        QoPrimVtxUV(0, corners[k].u, corners[k].v);
        QoPrimVtxPos(0, corners[k].p.x, corners[k].p.y, corners[k].p.z);
    }
    QoPrim3dEnd(0);
    ++LightBeam_DrawStats.batches;
}

// Unlike Trace_chain, this follows mirror targets without looking at which source claimed them.
// The segment limit ends the walk in a ring of mirrors.
int32_t LightBeam_ChainHas(GizmoLightBeam* gizmo, int32_t hitKind, const void* target) {
    LightBeamSegment* s = gizmo ? &gizmo->segment : nullptr;
    for (int32_t i = 0; s && i < kLightBeamMaxSegments; ++i) {
        if (s->HitKind() == hitKind && s->target == target)
            return 1;
        if (s->HitKind() != kBeamHitMirror || !s->target)
            return 0;
        LightBeamSegment* next = &static_cast<GizmoLightBeam*>(s->target)->segment;
        if (next == s)
            return 0;
        s = next;
    }
    return 0;
}

void LightBeam_Retrace(WorldInfo* world, GizmoLightBeam* gizmo) {
    // A mirror casts nothing by itself; its segment is filled in by the trace of the source that
    // reaches it.
    if (!gizmo || gizmo->Role() == kBeamRoleMirror)
        return;
    if (!world)
        world = WorldInfo_Current;
    if (GizmoLightBeamManager* m = GizmoLightBeam_GetManager(world))
        m->TraceBeam(world, gizmo);
}
