// The fields of the gizmo kinds that drive animation sets of level specials
// in a "gizmos" block: obstacles ("GizObstacle") and switches
// ("GizSwitch").
//
// Both kinds take "object <special> <start> <end>" (repeatable): a member of
// its animation set, the level special of that name played from frame
// <start> (its rest) to frame <end> (frames count from 1).
//
// The fields of "GizObstacle": "kind <0-13>" (its trigger logic: 0 played by
// scripts, 1 a presence plate, 4 driven by a winch, ...), "mode <0-4>" (0
// one-shot, 3 reset after use, 4 hold then return), "trigger <x y z>
// <radius>" (the trigger volume's centre and radius), "box <hx hy hz>
// <yaw>" (the trigger box of kinds 5, 6, 13), "return_delay <seconds>",
// "speeds <forward> <backward>", "flags <hex>" (its flag word), "coins <n>"
// and "weight <capacity>".
//
// The fields of "GizSwitch": "hold <seconds>" (how long a returning switch
// stays down), "stays" (it stays down: it does not return), "speed <n>",
// "positions <1-255>" and "marker <metres>" (how far behind it the puller
// stands).
//
// "GizDig" (a dig spot) takes "object" lines too: the buried objects, each
// moved from its start frame's pose to its end frame's as the strokes add
// up; and "coins <0-32767>" (paid when it is uncovered) and "strokes
// <1-255>" (the strokes it needs).
//
// The fields of "Techno" (a winch): "target <name>" (the gizmo, special or
// character it drives, 1 to 31 characters; a gizmo target is driven as
// one: "target_use 3"), "target_use <0-255>", "wind_rate <n>" and
// "wind_back" (winding back is allowed).
//
// "GizLocomote" (a slab-building puzzle, written only where the game variant
// has the kind) takes "plate <special>" and "piece <special> [<hex plug
// bits>]" (repeatable: its base plates and its pieces, in order), "options
// <hex>", "range <metres>", "box <half width> <height> <half depth>" (the
// steering box) and "plane <0-1>" (0 steers in XZ, 1 in XY).
//
// "Magic" (a magic object, written only where the game variant has the
// kind) takes "object" lines (the objects a push plays from their start
// frame to their end frame), "stack <0-7>" (the stack it belongs to),
// "order <0-255>" (the stack positions it may take, a bit each; 0 any),
// "coins <0-32767>" (paid once at completion), "flags <hex>" (its file
// flags), "return_delay <seconds>", "hold <seconds>" and "speeds <forward>
// <backward>".
//
// "GizSpellIt" (a spell-it word, written only where the game variant has
// the kind; its cast, start, end, swirl and float points are the gizmo's
// x y z) takes "object" lines: its letters, each flown from its start
// frame's pose to its end frame's place in the word.
#include "tools/content/GizmoSets.h"

#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/SpellIts.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/PropGroups.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace content {

namespace {

bool GizmoSetsFail(const Where& at, const std::string& reason, Error* error) {
    error->at = at;
    error->reason = reason;
    return false;
}

// An "object" line: a member of the set standing for the named special.
bool GizmoSetsObject(GameAnimSet* set, const Line& line, GizmoSetSpecials* specials, Error* error) {
    if (line.words.size() != 3 || line.words[0].empty() ||
        line.words[0].size() >= size_t(kZuboSpecialNameSize))
        return GizmoSetsFail(line.at,
                             "\"object\" takes a special's name of 1 to 31 characters and its "
                             "start and end frames",
                             error);
    float frames[2];
    if (!ReadNumbers(line, 1, 2, frames, error))
        return false;
    if (!(frames[0] >= 1.0f) || !(frames[1] >= 1.0f))
        return GizmoSetsFail(line.at, "frames count from 1", error);
    auto special = std::make_unique<ZuboSpecial>();
    std::snprintf(special->name, sizeof special->name, "%s", line.words[0].c_str());
    GameAnimObj* member =
        set ? GameAnimSet_AddObject(set, special.get(), nullptr, frames[0], frames[1], 1, 0)
            : nullptr;
    if (!member)
        return GizmoSetsFail(line.at, "no room for the object", error);
    // The tool's stand-in has no animation of its own: the member keeps the
    // frames the file names, which the level's special is clamped to.
    member->start = frames[0];
    member->end = frames[1];
    specials->push_back(std::move(special));
    return true;
}

bool GizmoSetsWhole(const Line& line, double low, double high, double* out, Error* error) {
    if (line.words.size() != 1 || !ParseNumber(line.words[0], out) || *out < low || *out > high ||
        *out != std::floor(*out))
        return GizmoSetsFail(line.at,
                             "\"" + line.keyword + "\" takes a whole number from " +
                                 std::to_string(int64_t(low)) + " to " +
                                 std::to_string(int64_t(high)),
                             error);
    return true;
}

uint16_t GizmoSetsAngle(float degrees) {
    const double turns = double(degrees) / 360.0;
    return uint16_t(int64_t(std::lround((turns - std::floor(turns)) * 65536.0)));
}

}  // namespace

bool GizmosObstacleField(GizmoObstacle* o, const Line& line, GizmoSetSpecials* specials,
                         Error* error) {
    if (line.keyword == "object")
        return GizmoSetsObject(o->animSet, line, specials, error);
    double n = 0.0;
    if (line.keyword == "kind" || line.keyword == "mode") {
        if (!GizmoSetsWhole(line, 0, line.keyword == "kind" ? 13 : 4, &n, error))
            return false;
        (line.keyword == "kind" ? o->kind : o->obstMode) = uint8_t(n);
        return true;
    }
    if (line.keyword == "trigger" || line.keyword == "box") {
        float v[4];
        if (line.words.size() != 4 || !ReadNumbers(line, 0, 4, v, error))
            return GizmoSetsFail(line.at, "\"" + line.keyword + "\" takes x y z and one number",
                                 error);
        if (line.keyword == "trigger") {
            o->triggerCentre = {v[0], v[1], v[2]};
            o->triggerRadius = v[3];
        } else {
            o->boxHalfExtents = {v[0], v[1], v[2]};
            o->boxYaw = GizmoSetsAngle(v[3]);
        }
        return true;
    }
    if (line.keyword == "speeds") {
        float v[2];
        if (line.words.size() != 2 || !ReadNumbers(line, 0, 2, v, error))
            return GizmoSetsFail(line.at, "\"speeds\" takes the forward and backward speeds",
                                 error);
        o->forwardSpeed = v[0];
        o->backwardSpeed = v[1];
        return true;
    }
    if (line.keyword == "return_delay" || line.keyword == "weight") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) || !(v >= 0.0f))
            return GizmoSetsFail(line.at, "\"" + line.keyword + "\" takes a number, 0 or more",
                                 error);
        (line.keyword == "weight" ? o->weightCapacity : o->returnDelay) = v;
        return true;
    }
    if (line.keyword == "coins") {
        if (!GizmoSetsWhole(line, 0, 1000000, &n, error))
            return false;
        o->coinValue = uint32_t(n);
        return true;
    }
    if (line.keyword == "flags") {
        char* end = nullptr;
        const unsigned long v =
            line.words.size() == 1 ? std::strtoul(line.words[0].c_str(), &end, 16) : 0;
        if (!end || *end || v > 0xFFFFFFFFul)
            return GizmoSetsFail(line.at, "\"flags\" takes a hexadecimal flag word", error);
        o->obstacleFlags = uint32_t(v);
        return true;
    }
    return GizmoSetsFail(line.at, "unknown GizObstacle field \"" + line.keyword + "\"", error);
}

bool GizmosSwitchField(GizSwitch* s, const Line& line, GizmoSetSpecials* specials, Error* error) {
    if (line.keyword == "object")
        return GizmoSetsObject(s->animSet, line, specials, error);
    if (line.keyword == "stays") {
        if (!line.words.empty())
            return GizmoSetsFail(line.at, "\"stays\" takes nothing", error);
        s->switchFlags = uint16_t(s->switchFlags & ~kGizSwitchReturns);
        return true;
    }
    if (line.keyword == "positions") {
        double n = 0.0;
        if (!GizmoSetsWhole(line, 1, 255, &n, error))
            return false;
        s->positionCount = uint8_t(n);
        return true;
    }
    if (line.keyword == "hold" || line.keyword == "speed" || line.keyword == "marker") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) || !(v >= 0.0f))
            return GizmoSetsFail(line.at, "\"" + line.keyword + "\" takes a number, 0 or more",
                                 error);
        (line.keyword == "hold"    ? s->holdTime
         : line.keyword == "speed" ? s->speed
                                   : s->markerDistance) = v;
        return true;
    }
    return GizmoSetsFail(line.at, "unknown GizSwitch field \"" + line.keyword + "\"", error);
}

bool GizmosDigField(GizmoDig* d, const Line& line, GizmoSetSpecials* specials, Error* error) {
    if (line.keyword == "object")
        return GizmoSetsObject(d->animSet, line, specials, error);
    double n = 0.0;
    if (line.keyword == "coins") {
        if (!GizmoSetsWhole(line, 0, 32767, &n, error))
            return false;
        d->coinAmount = int16_t(n);
        return true;
    }
    if (line.keyword == "strokes") {
        if (!GizmoSetsWhole(line, 1, 255, &n, error))
            return false;
        d->required = uint8_t(n);
        return true;
    }
    return GizmoSetsFail(line.at, "unknown GizDig field \"" + line.keyword + "\"", error);
}

bool GizmosTechnoField(GizmoTechno* t, const Line& line, Error* error) {
    if (line.keyword == "target") {
        if (line.words.size() != 1 || line.words[0].empty() ||
            line.words[0].size() >= size_t(kTechnoTargetNameSize))
            return GizmoSetsFail(line.at, "\"target\" takes a name of 1 to 31 characters", error);
        std::snprintf(t->fileTargetName, sizeof t->fileTargetName, "%s", line.words[0].c_str());
        std::snprintf(t->link.targetName, sizeof t->link.targetName, "%s", line.words[0].c_str());
        if (!t->targetUse)
            t->targetUse = 3;
        return true;
    }
    if (line.keyword == "target_use") {
        double n = 0.0;
        if (!GizmoSetsWhole(line, 0, 255, &n, error))
            return false;
        t->targetUse = uint8_t(n);
        return true;
    }
    if (line.keyword == "wind_rate") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) || !(v > 0.0f))
            return GizmoSetsFail(line.at, "\"wind_rate\" takes a number above 0", error);
        t->windRate = v;
        return true;
    }
    if (line.keyword == "wind_back") {
        if (!line.words.empty())
            return GizmoSetsFail(line.at, "\"wind_back\" takes nothing", error);
        t->technoFlags |= kTechnoWindBack;
        return true;
    }
    return GizmoSetsFail(line.at, "unknown Techno field \"" + line.keyword + "\"", error);
}

bool GizmosLocomoteField(GizmoLocomote* l, const Line& line, GizmoSetSpecials* specials,
                         Error* error) {
    if (line.keyword == "plate" || line.keyword == "piece") {
        const bool piece = line.keyword == "piece";
        if (line.words.empty() || line.words.size() > (piece ? 2u : 1u) || line.words[0].empty() ||
            line.words[0].size() >= size_t(kZuboSpecialNameSize))
            return GizmoSetsFail(line.at,
                                 "\"" + line.keyword +
                                     "\" takes a special's name of 1 to 31 characters" +
                                     (piece ? " and its plug bits" : ""),
                                 error);
        uint32_t bits = 0;
        if (line.words.size() == 2) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(line.words[1].c_str(), &end, 16);
            if (!end || *end || v > 0xFFFF)
                return GizmoSetsFail(line.at, "plug bits are a hex word", error);
            bits = uint32_t(v);
        }
        auto special = std::make_unique<ZuboSpecial>();
        std::snprintf(special->name, sizeof special->name, "%s", line.words[0].c_str());
        GameAnimSet* set = piece ? l->pieces : l->basePlates;
        GameAnimObj* member =
            set ? GameAnimSet_AddObject(set, special.get(), nullptr, 1.0f, 1.0f, 1, 0) : nullptr;
        if (!member)
            return GizmoSetsFail(line.at, "no room for the object", error);
        if (piece && member->extra)
            static_cast<LocomotePiece*>(member->extra)->plugMask = uint16_t(bits);
        specials->push_back(std::move(special));
        return true;
    }
    if (line.keyword == "options") {
        char* end = nullptr;
        const unsigned long v =
            line.words.size() == 1 ? std::strtoul(line.words[0].c_str(), &end, 16) : 0;
        if (!end || *end || v > 0xFFFF)
            return GizmoSetsFail(line.at, "\"options\" takes a hex word", error);
        l->options = uint16_t(v);
        return true;
    }
    if (line.keyword == "range") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) || !(v > 0.0f))
            return GizmoSetsFail(line.at, "\"range\" takes a number above 0", error);
        l->useRange = v;
        return true;
    }
    if (line.keyword == "box") {
        float v[3] = {};
        if (line.words.size() != 3 || !ReadNumbers(line, 0, 3, v, error) || !(v[0] > 0.0f) ||
            !(v[1] > 0.0f) || !(v[2] > 0.0f))
            return GizmoSetsFail(line.at, "\"box\" takes three sizes above 0", error);
        l->extentX = v[0];
        l->extentY = v[1];
        l->extentZ = v[2];
        return true;
    }
    if (line.keyword == "plane") {
        double n = 0.0;
        if (!GizmoSetsWhole(line, 0, 1, &n, error))
            return false;
        l->plane = uint8_t(n);
        return true;
    }
    return GizmoSetsFail(line.at, "unknown GizLocomote field \"" + line.keyword + "\"", error);
}

bool GizmosMagicField(GizmoMagic* m, const Line& line, GizmoSetSpecials* specials, Error* error) {
    if (line.keyword == "object")
        return GizmoSetsObject(m->animSet, line, specials, error);
    double n = 0.0;
    if (line.keyword == "stack") {
        if (!GizmoSetsWhole(line, 0, kGizmoMagicStacks - 1, &n, error))
            return false;
        m->stackIndex = int8_t(n);
        return true;
    }
    if (line.keyword == "order") {
        if (!GizmoSetsWhole(line, 0, 255, &n, error))
            return false;
        m->orderMask = uint8_t(n);
        return true;
    }
    if (line.keyword == "coins") {
        if (!GizmoSetsWhole(line, 0, 32767, &n, error))
            return false;
        m->coinValue = int16_t(n);
        return true;
    }
    if (line.keyword == "flags") {
        char* end = nullptr;
        const unsigned long v =
            line.words.size() == 1 ? std::strtoul(line.words[0].c_str(), &end, 16) : 0;
        if (!end || *end || v > 0xFFFFFFFFul)
            return GizmoSetsFail(line.at, "\"flags\" takes a hex word", error);
        m->fileFlags = uint32_t(v);
        return true;
    }
    if (line.keyword == "return_delay" || line.keyword == "hold") {
        float v = 0.0f;
        if (line.words.size() != 1 || !ReadNumbers(line, 0, 1, &v, error) || !(v >= 0.0f))
            return GizmoSetsFail(line.at, "\"" + line.keyword + "\" takes seconds, 0 or more",
                                 error);
        (line.keyword == "hold" ? m->holdTime : m->returnDelay) = v;
        return true;
    }
    if (line.keyword == "speeds") {
        float v[2] = {};
        if (line.words.size() != 2 || !ReadNumbers(line, 0, 2, v, error) || !(v[0] > 0.0f) ||
            !(v[1] > 0.0f))
            return GizmoSetsFail(line.at, "\"speeds\" takes two speeds above 0", error);
        m->forwardSpeed = v[0];
        m->backwardSpeed = v[1];
        return true;
    }
    return GizmoSetsFail(line.at, "unknown Magic field \"" + line.keyword + "\"", error);
}

bool GizmosSpellItField(GizmoSpellIt* s, const Line& line, GizmoSetSpecials* specials,
                        Error* error) {
    if (line.keyword == "object")
        return GizmoSetsObject(s->animSet, line, specials, error);
    return GizmoSetsFail(line.at, "unknown GizSpellIt field \"" + line.keyword + "\"", error);
}

}  // namespace content
