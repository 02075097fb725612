/*
 * Runs timed gate races, in which a player has to pass a row of gates, each before its timer runs
 * out. GateRaces_Load reads the races from the level text into records in the world's arena,
 * marking a race invalid when a part it needs is not found, and GateRaces_Prepare places the
 * finish objects and brings the races to their start state. On each update a waiting race watches
 * for a racer at its start, while a running one steps its gates and calls GateRace_Advance to open
 * the next or end the run. The race's flags, currentGate and gateTimer carry the run from frame to
 * frame, and one flag on the list keeps a second race from starting meanwhile. The drawing
 * functions read this same state.
 */
#include "game/levels/TimedCourse.h"

#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/ai/AIPlugs.h"
#include "game/ai/AIGameHooks.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/GameMessages.h"
#include "game/levels/CharIcons.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Half of the travel: Course_seaBob moves objects between 0 and twice this height above their
// base.
constexpr float kCourseBobHeight = 0.05f;
constexpr float kCourseBobPeriod = 3.0f;
constexpr float kCourseFadeMax = 0.5f;
constexpr float kCoursePulseRate = 1.5f;
constexpr float kCourseMessageEpsilon = 0.000001f;
constexpr float kCourseTimerX = 0.035f, kCourseTimerY = 0.55f, kCourseTimerScale = 0.75f;
constexpr float kCourseIconX = -0.035f, kCourseIconScale = 0.1024f;
constexpr int32_t kCourseOutputTrigger = 0;
constexpr int32_t kCourseOutputTouched = 2;
constexpr uint8_t kCourseObjectStateByte = 3;

// ---- Record helpers ----

int32_t Course_count(const GateRace* r) {
    return int32_t((r->flags & kGateRaceCountMask) >> kGateRaceCountShift);
}
int32_t Course_type(const GateRace* r) {
    return int32_t((r->flags & kGateRaceTypeMask) >> kGateRaceTypeShift);
}
int32_t Course_propellers(const GateRace* r) {
    return int32_t((r->flags & kGateRacePropellerMask) >> kGateRacePropellerShift);
}
int32_t Course_spinners(const GateRace* r) {
    return int32_t((r->flags & kGateRaceSpinnerMask) >> kGateRaceSpinnerShift);
}
// The gate's word packs three fields: bits 0 to 1 the state, bits 2 to 4 the index of the shown
// object, bits 5 to 7 the object count. 137 (128 + 8 + 1) means state 1, object 2 shown and 4
// objects. The setters replace their own field and keep the others.
int32_t Course_state(const GateRaceGate& g) { return g.word & 3; }
void Course_setState(GateRaceGate& g, int32_t s) { g.word = uint8_t((g.word & ~3u) | (s & 3)); }
int32_t Course_shown(const GateRaceGate& g) { return (g.word >> 2) & 7; }
void Course_setShown(GateRaceGate& g, int32_t s) {
    g.word = uint8_t((g.word & ~(7u << 2)) | ((s & 7) << 2));
}
void Course_setObjectCount(GateRaceGate& g, int32_t n) {
    g.word = uint8_t((g.word & ~(7u << 5)) | ((n & 7) << 5));
}

// A null gizmo is accepted because a gate's gizmos are optional or may not have been found.
void Course_activate(GIZMO* g, int32_t on) {
    if (g)
        Gizmo_Activate(WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr, g, on);
}

void Course_showFinish(GateRace* r, int32_t on) {
    for (ZuboSpecial* s : r->finish) {
        // Slots stay null where Course_readFinish found no object of that number.
        if (!s)
            continue;
        if (s->sceneObject)
            s->sceneObject->SetVisible(on ? 1 : 0);
    }
}

// Shows one of the gate's objects (hiding the rest when asked).
void Course_showObject(GateRaceGate& g, int32_t which, bool playForward) {
    // Touches only the chosen object. A caller that wants the others gone hides them itself, as
    // the passing step in Course_updateRunning does.
    Course_setShown(g, which);
    CourseObstacle* o = g.objects[which];
    CourseObstacle_SetVisible(o, 1);
    CourseObstacle_SetActive(o, 1);
    if (playForward)
        CourseObstacle_PlayForward(o);
}

// A touch counts only from a character that is one of the two current player characters, is under
// player control at that moment and is one of the race's two named racers. Until both racers have
// been found it is false for everyone, so no race can start.
bool Course_isRacer(const GateRace* r, const GameObject* c) {
    if (!c || !(r->flags & kGateRaceRacersKnown))
        return false;
    if (c != CurrentPlayerChar[0] && c != CurrentPlayerChar[1])
        return false;
    if (!(c->charFlags & kCharFlagPlayerControlled))
        return false;
    return c == r->racers[0] || c == r->racers[1];
}

void Course_tick(GateRace* r, int32_t sound, int32_t slot, const CourseObstacle* at) {
    // The handle serves as a latch: the sound plays once and stays silent until the slot is set
    // back to 0, on entering the fast flash or by Course_reset.
    if (r->tickHandles[slot])
        return;
    const QoVec pos = at ? QoVec{at->base.m[3][0], at->base.m[3][1], at->base.m[3][2]} : QoVec{};
    Sfx_Play(sound, at ? &pos : nullptr, 0);
    r->tickHandles[slot] = 1;
}

void Course_bob(CourseObstacle* o, float offset) {
    if (!o)
        return;
    // The offset goes onto a copy, so the base matrix is not written here and offsets of
    // successive frames do not add up in it.
    QoMtx m = o->base;
    m.m[3][1] += offset;
    CourseObstacle_SetMatrix(o, &m);
}

// ---- Reading ----

struct CourseReader {
    WorldInfo* world;
    GateRaceList* list;
    GateRace* race;  // the race being read
    bool inGate;
    char proxName[kGateRaceNameChars];
    char blowupNames[3][kGateRaceNameChars];
    char objectNames[4][kGateRaceNameChars];
    int32_t objectSlots;
};

// Zero-fills what it reserves, so pointers, counts and flags in the records start at 0. The result
// is null when the arena has no room, and callers have to test it.
void* Course_carve(WorldInfo* w, size_t size, size_t alignment) {
    void* at = QoArenaReserve(&w->arenaCursor, w->arenaEnd, size, alignment);
    if (at)
        std::memset(at, 0, size);
    return at;
}

// The next word as a name shorter than 64 characters; false otherwise.
bool Course_name(QoFPar* r, char* out) {
    out[0] = 0;
    if (!QoFParGetWord(r))
        return false;
    char scratch[256];
    const char* w = QoFParWordText(r, scratch, sizeof scratch);
    const size_t n = std::strlen(w);
    if (n == 0 || n >= size_t(kGateRaceNameChars))
        return false;
    // Copies the terminator too, which fits because n is at most one less than the buffer's size.
    std::memcpy(out, w, n + 1);
    return true;
}

CourseObstacle* Course_obstacle(WorldInfo* w, const char* name) {
    return name[0] ? Obstacles_FindByName(w, name) : nullptr;
}

// The specials of the world's list named `name`, at most `max`, into an
// array carved from the arena; the count found.
int32_t Course_collect(WorldInfo* w, const char* name, int32_t max, ZuboSpecial*** out) {
    auto* list = static_cast<ZuboSpecialList*>(w->specialList);
    if (!list)
        return 0;
    // The list is walked twice, first to count and then to fill, so the arena gives up only the
    // space that is needed. Both passes must use the same test, or the array and its count would
    // disagree.
    int32_t n = 0;
    for (ZuboSpecial* s = list->Head(); s; s = s->Next())
        if (s->IsEnabled() && s->GetName() && !QoStrICmp(s->GetName(), name))
            ++n;
    n = std::min(n, max);
    if (n == 0)
        return 0;
    auto** array = static_cast<ZuboSpecial**>(Course_carve(w, sizeof(ZuboSpecial*) * size_t(n), 8));
    if (!array)
        return 0;
    int32_t k = 0;
    for (ZuboSpecial* s = list->Head(); s && k < n; s = s->Next())
        if (s->IsEnabled() && s->GetName() && !QoStrICmp(s->GetName(), name))
            array[k++] = s;
    *out = array;
    return k;
}

void Course_readFinish(CourseReader& c, QoFPar* r) {
    char name[kGateRaceNameChars];
    if (!Course_name(r, name))
        return;
    // A count that is zero or negative simply adds no finish objects.
    const int32_t count = std::min(QoFParGetInt(r), kGateRaceFinishMax);
    const size_t n = std::strlen(name);
    // A name such as finish1_: a digit, then "_", after the stem.
    if (n < 3 || name[n - 1] != '_' || name[n - 2] < '0' || name[n - 2] > '9')
        return;
    // The digit is the number of the first object, and the name is cut before it to leave the
    // stem. finish1_ with a count of 3 looks for finish1_, finish2_ and finish3_; finish9_ with 2
    // goes on to finish10_.
    const int32_t first = name[n - 2] - '0';
    name[n - 2] = 0;
    auto* list = static_cast<ZuboSpecialList*>(c.world->specialList);
    for (int32_t i = 0; i < count; ++i) {
        char special[kGateRaceNameChars + 16];
        const int written = std::snprintf(special, sizeof special, "%s%d_", name, first + i);
        if (written < 0 || written >= int(sizeof special))
            continue;
        ZuboSpecial* definition = Level_FindSpecial(nullptr, c.world, special);
        if (definition && list)
            c.race->finish[i] = list->Add(definition, nullptr, c.race, 1);
    }
}

void Course_readPropellers(CourseReader& c, QoFPar* r) {
    char name[kGateRaceNameChars];
    if (!Course_name(r, name))
        return;
    GateRace* race = c.race;
    const int32_t propellers =
        Course_collect(c.world, name, kGateRacePropellersMax, &race->objects.propellers);
    char start[kGateRaceNameChars + 8];
    // For the name "blade" the second group is "Start_blade". Course_spin turns that group all the
    // time, and the plain-named group only while the race runs.
    std::snprintf(start, sizeof start, "Start_%s", name);
    const int32_t spinners =
        Course_collect(c.world, start, kGateRaceSpinnersMax, &race->objects.spinners);
    race->flags = (race->flags & ~(kGateRacePropellerMask | kGateRaceSpinnerMask)) |
                  uint32_t(propellers) << kGateRacePropellerShift |
                  uint32_t(spinners) << kGateRaceSpinnerShift;
}

// A keyword line inside a race.
void Course_keyword(CourseReader& c, QoFPar* r, const char* word) {
    GateRace* race = c.race;
    GateRaceObjects& o = race->objects;
    char name[kGateRaceNameChars];
    static const char* const kObjectWords[4] = {"gateup", "fastflash", "gategreendown",
                                                "gatereddown"};
    for (const char* objectWord : kObjectWords) {
        if (QoStrICmp(word, objectWord))
            continue;
        // The next of the first gate's four slots; a fifth is ignored.
        if (!Course_name(r, name) || c.objectSlots >= 4)
            return;
        std::memcpy(c.objectNames[c.objectSlots], name, sizeof name);
        GateRaceGate& g = race->gates[0];
        // The slot follows the order of the lines, not the keyword, so a block has to list its
        // four objects in the order of the indexes (kGateUp, kGateFastFlash and so on) with which
        // they are read later.
        g.objects[c.objectSlots] = Course_obstacle(c.world, name);
        if (!g.objects[c.objectSlots])
            race->flags |= kGateRaceInvalid;
        ++c.objectSlots;
        Course_setObjectCount(g, c.objectSlots);
        return;
    }
    // One keyword picks one field, and the shared code below reads the name and looks it up.
    CourseObstacle** obstacle = !QoStrICmp(word, "icon_name")      ? &o.icon
                                : !QoStrICmp(word, "start_obst")   ? &o.start
                                : !QoStrICmp(word, "firstgate")    ? &o.firstGate
                                : !QoStrICmp(word, "prox")         ? &o.prox
                                : !QoStrICmp(word, "trigger_obst") ? &o.trigger
                                                                   : nullptr;
    if (obstacle) {
        if (Course_name(r, name)) {
            *obstacle = Course_obstacle(c.world, name);
            // The name is kept beside the obstacle because Course_buildGates derives the prox
            // names of the gates from it.
            if (obstacle == &o.prox)
                std::memcpy(c.proxName, name, sizeof name);
        }
        return;
    }
    static const char* const kBlowupWords[3] = {"blowup", "blowup_fail", "blowup_complete"};
    GIZMO** blowups[3] = {&o.blowup, &o.blowupFail, &o.blowupComplete};
    for (int32_t i = 0; i < 3; ++i) {
        if (QoStrICmp(word, kBlowupWords[i]))
            continue;
        if (Course_name(r, name)) {
            *blowups[i] = Gizmos_FindByName(c.world ? c.world->gizmos : nullptr, -1, name);
            std::memcpy(c.blowupNames[i], name, sizeof name);
        }
        return;
    }
    if (!QoStrICmp(word, "stage_count")) {
        // Four bits are kept, so 15 is the highest count and 16 would become 0, which
        // Course_usable rejects.
        const uint32_t n = uint32_t(QoFParGetInt(r)) & 0xF;
        race->flags = (race->flags & ~kGateRaceCountMask) | n << kGateRaceCountShift;
    } else if (!QoStrICmp(word, "flashtime")) {
        race->flashTime = QoFParGetFloat(r);
    } else if (!QoStrICmp(word, "fastflashtime")) {
        race->fastFlashTime = QoFParGetFloat(r);
    } else if (!QoStrICmp(word, "aimsg") || !QoStrICmp(word, "trigger_msg")) {
        if (!Course_name(r, name))
            return;
        // The message is created if it does not exist yet, so script and race share one record
        // whichever asks for it first.
        ZUBOMessage* m = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {name, 0, nullptr});
        if (!QoStrICmp(word, "aimsg")) {
            race->aiMessage = m;
            if (m)
                m->value = 0.0f;
        } else {
            race->triggerMessage = m;
        }
    } else if (!QoStrICmp(word, "racechar1") || !QoStrICmp(word, "racechar2")) {
        // The ninth letter of the keyword, 1 or 2, chooses the racer's slot.
        if (Course_name(r, name))
            std::memcpy(race->racerNames[word[8] == '2' ? 1 : 0], name, sizeof name);
    } else if (!QoStrICmp(word, "racetype")) {
        uint32_t type = kGateRacePlain;
        if (Course_name(r, name))
            type = !QoStrICmp(name, "air")   ? kGateRaceAir
                   : !QoStrICmp(name, "sea") ? kGateRaceSea
                                             : 0;
        race->flags = (race->flags & ~kGateRaceTypeMask) | type << kGateRaceTypeShift;
    } else if (!QoStrICmp(word, "propellername")) {
        Course_readPropellers(c, r);
    } else if (!QoStrICmp(word, "final_obj")) {
        Course_readFinish(c, r);
    } else if (!QoStrICmp(word, "cointrail")) {
        if (Course_name(r, name))
            race->cointrail = Gizmos_FindByName(c.world ? c.world->gizmos : nullptr, -1, name);
    } else if (!QoStrICmp(word, "raceicon")) {
        if (Course_name(r, name))
            race->icon = CharList_FindByName(name);
    }
}

// "gate_end": every gate built from the first gate's names.
void Course_buildGates(CourseReader& c) {
    // Works from the names and the count read so far, so stage_count, prox, the blowup lines and
    // the four object lines must come before gate_end.
    GateRace* race = c.race;
    if (c.objectSlots < 4)
        return;
    const int32_t count = Course_count(race);
    char name[kGateRaceNameChars + 16];
    for (int32_t i = 0; i < count; ++i) {
        GateRaceGate& g = race->gates[i];
        GIZMO** slots[3] = {&g.blowup, &g.blowupFail, &g.blowupComplete};
        for (int32_t b = 0; b < 3; ++b) {
            // A blowup that was not named leaves the gate's pointer null without making the race
            // invalid.
            if (!c.blowupNames[b][0])
                continue;
            *slots[b] = GateRace_Renumber(c.blowupNames[b], i + 1, name, sizeof name)
                            ? Gizmos_FindByName(c.world ? c.world->gizmos : nullptr, -1, name)
                            : nullptr;
            // Of the three blowups only the first is required once it has been named; the fail and
            // complete ones may be missing for a gate.
            if (b == 0 && !*slots[b])
                race->flags |= kGateRaceInvalid;
        }
        // The race's own prox carries the first number, so the gates start one higher: with prox_1
        // for the race, gate 0 gets prox_2 and gate 1 gets prox_3.
        g.prox = GateRace_Renumber(c.proxName, i + 1, name, sizeof name)
                     ? Course_obstacle(c.world, name)
                     : nullptr;
        if (!g.prox)
            race->flags |= kGateRaceInvalid;
    }
    // Gate 0 already has its objects from the keyword lines. Here the offset is k, so "up_1" on
    // gate 0 gives "up_2" on gate 1 and "up_3" on gate 2.
    for (int32_t k = 1; k < count; ++k) {
        GateRaceGate& g = race->gates[k];
        for (int32_t s = 0; s < 4; ++s) {
            g.objects[s] = GateRace_Renumber(c.objectNames[s], k, name, sizeof name)
                               ? Course_obstacle(c.world, name)
                               : nullptr;
            if (!g.objects[s]) {
                // One missing object rules out the whole race, as Course_usable then keeps it from
                // being updated or drawn.
                race->flags |= kGateRaceInvalid;
                return;
            }
        }
        Course_setObjectCount(g, 4);
    }
}

bool Course_usable(const GateRace* r) {
    return r && !(r->flags & kGateRaceInvalid) && Course_count(r) > 0;
}

void Course_openGate(GateRace* r, int32_t index) {
    GateRaceGate& g = r->gates[index];
    Course_setState(g, kGateOpen);
    Course_showObject(g, kGateUp, true);
    CourseObstacle_SetActive(g.prox, 1);
    Course_activate(g.blowup, 1);
    // One timer covers both phases. With a flash time of 8 and a fast flash time of 3 it starts at
    // 11, and the fast flash begins once it is below 3.
    r->gateTimer = r->flashTime + r->fastFlashTime;
}

void Course_endRun(WorldInfo* world, GateRace* r) {
    // Clearing this flag also stops the gate loop in Course_updateRunning, which tests it before
    // each gate.
    r->flags &= ~kGateRaceRunning;
    r->currentGate = -1;
    if (world && world->gateRaces)
        world->gateRaces->flags &= ~kGateRacesRunning;
}

// An open gate is either touched in time, and so passed, or runs out and turns red. The passed
// gate waits for its animation before the race moves on; the red one waits for its own before the
// run ends.
void Course_updateRunning(WorldInfo* world, GateRace* r, float dt) {
    const int32_t count = Course_count(r);
    for (int32_t i = 0; i < count && (r->flags & kGateRaceRunning); ++i) {
        GateRaceGate& g = r->gates[i];
        if (Course_state(g) == kGatePassed) {
            CourseObstacle* shown = g.objects[Course_shown(g)];
            if (!shown || CourseObstacle_AnimState(shown) == 2) {
                Course_setState(g, kGateDone);
                // Opens gate i + 1, which this same loop reaches next, so the new gate already
                // loses this frame's time. After the last gate the run ends here and the loop
                // stops.
                GateRace_Advance(world, r);
            }
            continue;
        }
        if (Course_state(g) != kGateOpen)
            continue;
        r->gateTimer -= dt;
        // Tested before the timeout, so a touch in the very frame in which the timer reaches 0
        // still counts. Once the red object is shown a touch comes too late.
        if (g.prox && CourseObstacle_GetOutput(g.prox, kCourseOutputTouched) &&
            Course_isRacer(r, CourseObstacle_SetOffBy(g.prox)) && Course_shown(g) != kGateRedDown) {
            // Hidden first because Course_showObject leaves the other three as they are.
            for (CourseObstacle* o : g.objects)
                CourseObstacle_SetVisible(o, 0);
            Course_showObject(g, kGateGreenDown, true);
            Course_setState(g, kGatePassed);
            Course_activate(g.blowupComplete, 1);
            Sfx_Play(kGateRaceSfxPass, nullptr, 0);
            continue;
        }
        if (r->gateTimer <= 0.0f) {
            // Held at 0 so that the following frames come back into this branch and wait for the
            // red object's animation.
            r->gateTimer = 0.0f;
            if (Course_shown(g) != kGateRedDown) {
                Course_showObject(g, kGateRedDown, true);
                CourseObstacle_SetVisible(g.objects[kGateFastFlash], 0);
                CourseObstacle_SetActive(g.prox, 0);
                Course_activate(g.blowupFail, 1);
                if (i == count - 1)
                    Course_showFinish(r, 0);
            } else if (!g.objects[kGateRedDown] ||
                       CourseObstacle_AnimState(g.objects[kGateRedDown]) == 2) {
                Course_setState(g, kGateIdle);
                CourseObstacle_SetActive(r->objects.start, 0);
                Course_endRun(world, r);
                Sfx_Play(kGateRaceSfxFail, nullptr, 0);
            }
            continue;
        }
        if (r->gateTimer < r->fastFlashTime) {
            if (Course_shown(g) != kGateFastFlash) {
                Course_showObject(g, kGateFastFlash, true);
                // Both latches are released here, so the fast tick can sound now and the normal
                // tick can sound again at a later gate.
                r->tickHandles[0] = r->tickHandles[1] = 0;
            }
            Course_tick(r, kGateRaceSfxFastTick, 1, g.prox);
        } else {
            Course_tick(r, kGateRaceSfxTick, 0, g.prox);
        }
    }
}

void Course_updateWaiting(WorldInfo* world, GateRace* r) {
    GateRaceObjects& o = r->objects;
    if (!o.icon || !o.prox)
        return;
    // Either source is enough: the trigger obstacle's output or a level message whose value has
    // been raised above zero.
    const bool triggered =
        (o.trigger && CourseObstacle_GetOutput(o.trigger, kCourseOutputTrigger)) ||
        (r->triggerMessage && r->triggerMessage->value > kCourseMessageEpsilon);
    // Done once, since the flag then blocks it until Course_reset clears it. A race with no
    // trigger gets the flag from Course_reset and is visible from the start.
    if (triggered && !(r->flags & kGateRaceStartShown)) {
        for (CourseObstacle* x : {o.start, o.icon, o.prox}) {
            CourseObstacle_SetVisible(x, 1);
            CourseObstacle_SetActive(x, 1);
        }
        r->flags |= kGateRaceStartShown;
    }
    if (CourseObstacle_GetOutput(o.icon, kCourseOutputTouched))
        CourseObstacle_PlayForward(o.icon);
    else
        CourseObstacle_PlayBackward(o.icon);
    GateRaceList* list = world->gateRaces;
    // Both running flags must be clear, so a race that started earlier in the same frame keeps
    // this one waiting.
    if (CourseObstacle_GetOutput(o.prox, kCourseOutputTouched) && !(r->flags & kGateRaceRunning) &&
        !(list->flags & kGateRacesRunning) && Course_isRacer(r, CourseObstacle_SetOffBy(o.prox))) {
        r->flags |= kGateRaceRunning;
        list->flags |= kGateRacesRunning;
        CourseObstacle_PlayForward(o.start);
        CourseObstacle_SetVisible(o.icon, 0);
        r->currentGate = 0;
        Course_openGate(r, 0);
        Course_activate(r->cointrail, 1);
        Sfx_Play(kGateRaceSfxStart, nullptr, 0);
        // Leaves before the idle steps below, which would clear the running flag and hide the gate
        // that was just opened.
        return;
    }
    CourseObstacle_SetVisible(o.icon, (r->flags & kGateRaceStartShown) ? 1 : 0);
    CourseObstacle_PlayBackward(o.start);
    r->flags &= ~kGateRaceRunning;
    // Repeated every waiting frame, so gates left standing by an earlier run are rewound and
    // hidden before the next start.
    for (int32_t i = 0; i < Course_count(r); ++i)
        for (CourseObstacle* x : r->gates[i].objects)
            if (x) {
                CourseObstacle_SnapToStart(x);
                CourseObstacle_SetVisible(x, 0);
            }
}

// The race's icon message: the icon character's icon at the message's point,
// faded by its alpha.
void Course_drawIcon(const QoCamera*, GameMessage* m, const QoVec* point, float size) {
    Icons_DrawCharacter(int32_t(m->userWord1), nullptr, point->x, point->y, point->z, size, -1,
                        m->currentAlpha / 255.0f, 0.0f, true, nullptr, false);
}

void Course_updateIcon(const GateRaceList* list, GateRace* r, float dt) {
    const bool lit = !(list->flags & kGateRacesRunning) && r->objects.icon &&
                     CourseObstacle_GetOutput(r->objects.icon, kCourseOutputTouched);
    // Rises and falls by one unit per second between 0 and 0.5, so a full fade takes half a second
    // each way.
    r->iconFade =
        lit ? std::min(kCourseFadeMax, r->iconFade + dt) : std::max(0.0f, r->iconFade - dt);
    // Moves between 0 and 1 at 1.5 per second, about 1.33 seconds for one full pulse. The limits
    // below clamp the value before turning it round, so a long frame cannot push it outside.
    r->iconPulse += kCoursePulseRate * dt * r->pulseDirection;
    if (r->iconPulse >= 1.0f) {
        r->iconPulse = 1.0f;
        r->pulseDirection = -1.0f;
    } else if (r->iconPulse <= 0.0f) {
        r->iconPulse = 0.0f;
        r->pulseDirection = 1.0f;
    }
    if (!(r->iconFade > 0.0f) || r->icon <= 0 || !r->objects.start)
        return;
    const float p = r->iconPulse;
    const float q = 1.0f - p * p * p;
    // Twice the fade gives 0 to 1, and the pulse scales it between 1 and 0.2. Fully faded in,
    // pulse 0 gives 255, pulse 0.5 gives about 187 and pulse 1 gives 51.
    const float alpha = 255.0f * 2.0f * r->iconFade * (0.2f + 0.8f * q * q * q);
    GameMessageRequest m = GameMessageDefaultRequest;
    const QoMtx& at = r->objects.start->base;
    const QoVec position = {at.m[3][0], at.m[3][1], at.m[3][2]};
    m.position = &position;
    // Shown for this frame at the obstacle; the icon's character rides in
    // the first user word.
    m.flags = kGameMessageWorld | kGameMessageReproject | kGameMessageOneFrame;
    m.onDraw = Course_drawIcon;
    m.userWord1 = uint32_t(r->icon);
    m.alpha = uint8_t(std::clamp(alpha, 0.0f, 255.0f));
    GameMessages_Add(&m);
}

void Course_spin(GateRace* r, float dt) {
    // Angles have 65536 steps to a turn, so this is one turn per second: a frame of 1/60 second
    // adds 1092. The mask wraps the angle so that it does not grow.
    r->spinAngle = int32_t(uint32_t(r->spinAngle + int32_t(dt * 65536.0f)) & 0xFFFFu);
    // Adding 0x4000, a quarter turn, to the angle makes the sine a cosine.
    const float s = QoSinAng(r->spinAngle), c = QoSinAng(r->spinAngle + 0x4000);
    auto turn = [&](ZuboSpecial* sp) {
        const QoHSpecial* h = sp ? sp->GetHandle() : nullptr;
        if (!h || !QoSpecialExists(h))
            return;
        const QoMtx* now = sp->GetWorldMatrix();
        // Only the position is taken from the old matrix; the rest becomes a plain turn about the
        // vertical axis, so an earlier tilt or scale is not kept.
        QoMtx m = {{{c, 0, -s, 0},
                    {0, 1, 0, 0},
                    {s, 0, c, 0},
                    {now->m[3][0], now->m[3][1], now->m[3][2], 1}}};
        sp->SetWorldMatrix(&m);
    };
    for (int32_t i = 0; r->objects.spinners && i < Course_spinners(r); ++i)
        turn(r->objects.spinners[i]);
    if (r->flags & kGateRaceRunning)
        for (int32_t i = 0; r->objects.propellers && i < Course_propellers(r); ++i)
            turn(r->objects.propellers[i]);
}

void Course_seaBob(GateRace* r) {
    const float t = std::fmod(GameTime, kCourseBobPeriod);
    // Goes from 0 at the start of the 3 seconds through 0.05 at 0.75 to 0.1 at 1.5 seconds, and
    // back.
    const float bob =
        kCourseBobHeight * (1.0f - std::cos(2.0f * 3.14159265f * t / kCourseBobPeriod));
    // Gates beyond the current one are still hidden, so they are not moved. Objects 1 and 3 of a
    // gate get 0.1 minus the bob and move against objects 0 and 2.
    if (r->flags & kGateRaceRunning)
        for (int32_t i = 0; i <= r->currentGate && i < Course_count(r); ++i)
            for (int32_t k = 0; k < 4; ++k)
                Course_bob(r->gates[i].objects[k], (k & 1) ? 2.0f * kCourseBobHeight - bob : bob);
    const GateRaceObjects& o = r->objects;
    for (CourseObstacle* x : {o.icon, o.start, o.trigger, o.prox, o.firstGate})
        Course_bob(x, bob);
}

void Course_reset(GateRace* r) {
    if (!r || (r->flags & kGateRaceInvalid))
        return;
    GateRaceObjects& o = r->objects;
    if (o.start)
        o.start->stateByte = kCourseObjectStateByte;
    r->flags &= ~kGateRaceRunning;
    r->gateTimer = 0.0f;
    r->currentGate = -1;
    if (r->aiMessage)
        r->aiMessage->value = 0.0f;
    r->tickHandles[0] = r->tickHandles[1] = 0;
    r->iconFade = r->iconPulse = 0.0f;
    r->pulseDirection = 1.0f;
    if (o.start && o.start->active)
        CourseObstacle_SetActive(o.start, 0);
    for (GIZMO* g : {o.blowup, o.blowupFail, o.blowupComplete})
        Course_activate(g, 0);
    Course_showFinish(r, 0);
    for (GateRaceGate& g : r->gates) {
        Course_activate(g.blowup, 0);
        Course_activate(g.blowupFail, 0);
        Course_activate(g.blowupComplete, 0);
        // Clears the state only; the shown index and the object count stay.
        g.word = uint8_t(g.word & ~3u);
    }
    Course_activate(r->cointrail, 0);
    // A race with a trigger obstacle or a trigger message stays hidden until that fires; any other
    // race shows its start objects at once.
    const bool waits = o.trigger || r->triggerMessage;
    for (CourseObstacle* x : {o.start, o.icon, o.prox}) {
        CourseObstacle_SetVisible(x, waits ? 0 : 1);
        CourseObstacle_SetActive(x, waits ? 0 : 1);
    }
    if (waits)
        r->flags &= ~kGateRaceStartShown;
    else
        r->flags |= kGateRaceStartShown;
}

}  // namespace

// ---- Names ----

int32_t GateRace_NameWithNumber(const char* name, const char** suffix, int32_t* prefixLength,
                                char separator) {
    if (!name) {
        if (suffix)
            *suffix = nullptr;
        if (prefixLength)
            *prefixLength = 0;
        return 0;
    }
    // Without a separator the whole name is the prefix and the number is 0, so "gate" gives prefix
    // length 4. "gate_12" gives 5 and 12.
    const char* sep = std::strrchr(name, separator);
    const char* after = sep ? sep + 1 : name + std::strlen(name);
    if (suffix)
        *suffix = after;
    if (prefixLength)
        *prefixLength = int32_t(after - name);
    int32_t n = 0;
    // Stopping at 100000000 keeps the number within 32 bits however many digits follow: at most
    // nine digits are taken.
    for (const char* p = after; *p >= '0' && *p <= '9' && n < 100000000; ++p)
        n = n * 10 + (*p - '0');
    return n;
}

bool GateRace_Renumber(const char* name, int32_t add, char* out, int32_t size) {
    if (!out || size < 1)
        return false;
    out[0] = 0;
    if (!name || !name[0])
        return false;
    int32_t prefix = 0;
    const int32_t n = GateRace_NameWithNumber(name, nullptr, &prefix, '_') + add;
    // "gate_1" plus 2 becomes "gate_3", and "gate" plus 2 becomes "gate2". A sum of 0 writes no
    // number, so "gate_0" plus 0 gives "gate_".
    const int written = n != 0 ? std::snprintf(out, size_t(size), "%.*s%d", prefix, name, n)
                               : std::snprintf(out, size_t(size), "%.*s", prefix, name);
    if (written < 0 || written >= size) {
        // A name that does not fit is emptied, so a cut name cannot match some other object by
        // accident.
        out[0] = 0;
        return false;
    }
    return true;
}

// ---- The section ----

int32_t GateRaces_Load(WorldInfo* world, const char* levelText) {
    if (!world)
        return 0;
    world->gateRaces = nullptr;
    if (!levelText)
        return 0;
    const int32_t length = world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("gateraces", levelText, length);
    if (!r)
        return 0;
    CourseReader c{};
    c.world = world;
    c.list = static_cast<GateRaceList*>(Course_carve(world, sizeof(GateRaceList), 8));
    char scratch[256];
    // If the list could not be reserved no line is read and world->gateRaces ends up null,
    // although the result is still 1. Later functions therefore test the list itself.
    while (c.list && QoFParGetLine(r)) {
        if (!QoFParGetWord(r))
            continue;
        const char* word = QoFParWordText(r, scratch, sizeof scratch);
        if (!c.race) {
            if (!QoStrICmp(word, "gaterace_start") && c.list->count < kGateRacesMax) {
                // Starts each race with empty names and slots, so that nothing from the previous
                // race reaches this one's gates.
                c = CourseReader{world, c.list, nullptr, false, {}, {}, {}, 0};
                // If there is no room the race stays null, and its lines are skipped like those
                // outside a race.
                if (void* at = Course_carve(world, sizeof(GateRace), 8)) {
                    c.race = new (at) GateRace{};
                    c.race->currentGate = -1;
                    c.race->pulseDirection = 1.0f;
                    c.race->flags &= ~kGateRaceInvalid;
                }
            }
            continue;  // lines outside a race are ignored
        }
        if (!QoStrICmp(word, "gaterace_end")) {
            // The race joins the list only here, so a block without its end line is not played.
            c.list->races[c.list->count++] = c.race;
            c.race = nullptr;
        } else if (!c.inGate && !QoStrICmp(word, "gate_start")) {
            // Opens the gate block only when the count fits the gates array. Otherwise inGate
            // stays false, and "gate_end" falls through to Course_keyword, where it matches
            // nothing.
            c.inGate = Course_count(c.race) < kGateRaceGates;
        } else if (c.inGate && !QoStrICmp(word, "gate_end")) {
            c.inGate = false;
            Course_buildGates(c);
        } else {
            char keyword[64];
            // Course_keyword compares the word again after reading further words from the line, so
            // it works on a copy.
            std::snprintf(keyword, sizeof keyword, "%s", word);
            Course_keyword(c, r, keyword);
        }
    }
    QoFParClose(r);
    world->gateRaces = c.list;
    return 1;
}

// ---- Per frame ----

void GateRaces_Update(WorldInfo* world) {
    GateRaceList* list = world ? world->gateRaces : nullptr;
    if (!list)
        return;
    const float dt = GameFrameTime;
    for (int32_t i = 0; i < list->count; ++i) {
        GateRace* r = list->races[i];
        if (!Course_usable(r))
            continue;
        // Tried again every frame until both racers exist, since one may not be present yet; then
        // the flag ends the search.
        if (!(r->flags & kGateRaceRacersKnown) && AIHost_FindCharacter) {
            r->racers[0] = AISys_FindCharByName(world->aiSys, r->racerNames[0]);
            r->racers[1] = AISys_FindCharByName(world->aiSys, r->racerNames[1]);
            if (r->racers[0] && r->racers[1])
                r->flags |= kGateRaceRacersKnown;
        }
        if (Course_type(r) == kGateRaceAir)
            Course_spin(r, dt);
        if (Course_type(r) == kGateRaceSea)
            Course_seaBob(r);
        if (r->flags & kGateRaceRunning)
            Course_updateRunning(world, r, dt);
        else if (!(list->flags & kGateRacesRunning))
            Course_updateWaiting(world, r);
        Course_updateIcon(list, r, dt);
    }
}

void GateRace_Advance(WorldInfo* world, GateRace* r) {
    if (!r)
        return;
    // With 3 gates, passing gate 2 raises currentGate to 3, which ends the run; passing gate 0 or
    // 1 opens the next gate.
    const int32_t count = Course_count(r);
    const int32_t passed = r->currentGate;
    // Gate 0 is left out, so its objects are not hidden here but by Course_updateWaiting after the
    // run.
    if (passed > 0 && passed < count) {
        GateRaceGate& g = r->gates[passed];
        for (CourseObstacle* o : g.objects) {
            CourseObstacle_SetVisible(o, 0);
            CourseObstacle_SetActive(o, 0);
        }
        CourseObstacle_SetActive(g.prox, 0);
    }
    r->currentGate = int8_t(r->currentGate + 1);
    if (r->currentGate >= count) {
        Course_endRun(world, r);
        CourseObstacle_SetVisible(r->objects.icon, 1);
        CourseObstacle_SetActive(r->objects.icon, 1);
        CourseObstacle_PlayBackward(r->objects.start);
        Course_showFinish(r, 0);
        if (r->aiMessage)
            r->aiMessage->value = 1.0f;
        Sfx_Play(kGateRaceSfxWin, nullptr, 0);
        return;
    }
    Course_openGate(r, r->currentGate);
}

void GateRaces_Reset(WorldInfo* world) {
    GateRaceList* list = world ? world->gateRaces : nullptr;
    if (!list)
        return;
    list->flags &= ~kGateRacesRunning;
    for (int32_t i = 0; i < list->count; ++i)
        Course_reset(list->races[i]);
}

void GateRaces_Prepare(WorldInfo* world) {
    GateRaceList* list = world ? world->gateRaces : nullptr;
    if (!list)
        return;
    for (int32_t i = 0; i < list->count; ++i) {
        GateRace* r = list->races[i];
        if (!r || (r->flags & kGateRaceInvalid))
            continue;
        // Makes GateRaces_Update look the racers up again, so pointers to characters from before
        // are not used.
        r->flags &= ~kGateRaceRacersKnown;
        const int32_t count = Course_count(r);
        for (int32_t k = 0; k < count; ++k)
            for (CourseObstacle* o : r->gates[k].objects)
                if (o)
                    o->stateByte = kCourseObjectStateByte;
        const CourseObstacle* up = count > 0 ? r->gates[count - 1].objects[kGateUp] : nullptr;
        if (!up)
            continue;
        const float s = QoSinAng(up->yaw), c = QoSinAng(up->yaw + 0x4000);
        // Gives the finish objects the position and yaw of the last gate's first object, so they
        // stand in that gate.
        const QoMtx m = {{{c, 0, -s, 0},
                          {0, 1, 0, 0},
                          {s, 0, c, 0},
                          {up->base.m[3][0], up->base.m[3][1], up->base.m[3][2], 1}}};
        for (ZuboSpecial* f : r->finish)
            if (f)
                f->SetWorldMatrix(&m);
    }
    // Runs after the loop for the whole list, including races whose finish objects could not be
    // placed.
    GateRaces_Reset(world);
}

void GateRaces_ShowFinals(WorldInfo* world) {
    GateRaceList* list = world ? world->gateRaces : nullptr;
    for (int32_t i = 0; list && i < list->count; ++i) {
        GateRace* r = list->races[i];
        if (!Course_usable(r) || !(r->flags & kGateRaceRunning))
            continue;
        const int32_t last = Course_count(r) - 1;
        // Only the last gate brings up the finish, so it does not give away the end of the course
        // earlier.
        if (r->currentGate == last && r->gates[last].objects[kGateUp])
            Course_showFinish(r, 1);
    }
}

void GateRaces_Draw(WorldInfo* world, int32_t viewport) {
    GateRaceList* list = world ? world->gateRaces : nullptr;
    if (!list || !world->level || !LevelData_HasFlag(world->level, kLevelBitGateRace))
        return;
    for (int32_t i = 0; i < list->count; ++i) {
        GateRace* r = list->races[i];
        if (!Course_usable(r) || !(r->flags & kGateRaceRunning))
            continue;
        if (r->currentGate >= 0 && r->currentGate < Course_count(r) && r->gateTimer > 0.0f) {
            float k = 1.0f;
            if (r->gateTimer <= r->fastFlashTime) {
                // The remainder restarts every half second, so the number jumps to about 1.5 times
                // its size and shrinks back to 1. At 1.25 seconds the remainder is 0.25, an eighth
                // of a turn, and k is about 1.35.
                const float q = std::fmod(r->gateTimer, 0.5f);
                k = 1.0f + 0.5f * QoSinAng(int32_t(q * 32768.0f));  // q of a half turn
            }
            char text[32];
            // Rounded, not cut: 2.6 shows as 3, and 0.4 shows as 0 although the gate can still be
            // passed.
            std::snprintf(text, sizeof text, "%2.0f", double(r->gateTimer));
            QoQFntSetScale2D(nullptr, kCourseTimerScale * k, kCourseTimerScale * k);
            QoQFntSetPos(nullptr, kCourseTimerX, kCourseTimerY, 0.0f);
            QoFontSetColour(0xFFFFFFFFu);
            QoFontPrint(text);
        }
        (void)viewport;  // one icon model serves every viewport
        if (r->icon > 0)
            Icons_DrawCharacter(r->icon, nullptr, kCourseIconX, kCourseTimerY, 0.0f,
                                kCourseIconScale, -1, 1.0f, 1.0f, true, nullptr, false);
    }
}

void GateRaces_CollectSounds(SfxIdList* list) {
    // Takes the ids as one unbroken run from the tick to the pass sound; a race sound numbered
    // outside that run would not be collected here.
    for (int32_t sound = kGateRaceSfxTick; sound <= kGateRaceSfxPass; ++sound)
        Sfx_AddUniqueEngineId(list, sound);
}
