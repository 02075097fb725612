/*
 * Carries out script lines that cut or script the camera, shake or reset the game camera, run
 * cut-scenes, show or move specials, switch socks and drive hints. Every action returns 1, and
 * apart from the narrow sock switch they act on their first call alone. The two camera cuts share
 * one pattern: read the words into defaults, settle the target, settle the camera point, then hand
 * the result to the camera code. Target points that must outlast the call are kept at file scope,
 * because the camera is given pointers to them. The subtitle and end actions work on the camera
 * script, which the dynamic cut builds.
 */
#include "game/aiactions/CameraActions.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CondCutsceneSeams.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/cutscenes/LACutsceneSeams.h"
#include "game/flow/CamShots.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/hud/HintSeams.h"
#include "game/hud/HintSystem.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/CamPaths.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/SockTable.h"
#include "game/maths/gamepath.h"

#include <cmath>

// The camera cut hands out a pointer to this when it follows a target that has no position of its
// own to point at. There is one copy, so the next such cut overwrites it.
constinit QoVec CameraActions_FollowCopy = {};
// What the last dynamic shot was built from, with a running count of shots. It is written after
// the build and not read back here except for the count.
constinit DynamicCameraShotRecord CameraActions_LastShot = {};
// An optional test for cut-scenes that a gizmo plays. While it is null, stopping all cut-scenes
// spares none.
bool (*CameraActions_GizmoPlays)(const CutsceneInst* instance) = nullptr;

namespace {

// Marks a coordinate that no word has set. It is compared exactly, so zero remains a usable
// coordinate.
constexpr float kCamActUnset = 1000000000.0f;
constexpr float kCamActForever = 1000000000.0f;
// A plain cut without an end word gets this end time, while a dynamic shot without one gets the
// endless value.
constexpr float kCamActCutDefaultEnd = 30.0f;
constexpr float kCamActDynMaxTime = 30.0f;
constexpr float kCamActJudderDefault = 0.1f;
// The fixed target a dynamic shot looks at when its target has no live
// position (the camera script keeps the pointer).
constinit QoVec CamAct_dynamicTarget = {};

// The dynamic shot's flag bits.
enum : uint32_t {
    // These bits go to the camera script unchanged, so their values must stay in step with what it
    // reads. Most record that a word was present, which a value equal to its default could not
    // show.
    kDynRange = 0x1,
    kDynRotX = 0x2,
    kDynRotY = 0x4,
    kDynRotZ = 0x8,
    kDynContRotX = 0x10,
    kDynContRotY = 0x20,
    kDynContRotZ = 0x40,
    // Set from the target that was found, not from the word, so a name that finds nothing leaves
    // it clear.
    kDynTarget = 0x80,
    // Set by the word for the current camera point, and again once a point or locator has placed
    // the camera with no spline in use.
    kDynCamPoint = 0x100,
    kDynStart = 0x200,
    kDynEnd = 0x400,
    kDynBlend = 0x800,
    kDynHold = 0x1000,
    kDynSpline = 0x2000,
    kDynSplineOffset = 0x4000,
};

const char* CamAct_value(const char* word, const char* key) {
    return LevelScriptArgs_Value(word, key);
}

bool CamAct_is(const char* word, const char* flag) { return AIActionArgs_Is(word, flag); }

float CamAct_num(AIScriptInst* instance, AICreature* creature, const char* text) {
    return AIActionArgs_Number(instance, creature, text);
}

// A point counts as given when all three coordinates are. With "campos_x=1" and "campos_z=3" but
// no y, the whole point is passed over.
bool CamAct_set(const QoVec& v) {
    return v.x != kCamActUnset && v.y != kCamActUnset && v.z != kCamActUnset;
}

QoScene* CamAct_scene() {
    WorldInfo* world = WorldInfo_Current;
    return world ? world->levelScene : nullptr;
}

// The special of that name in the level's scene: its handle, false when none.
bool CamAct_special(const char* name, QoHSpecial* handle) {
    *handle = {};
    // The handle is emptied first, so a caller never sees an old special after a miss. A null or
    // empty name and a level without a scene are misses too.
    QoScene* scene = CamAct_scene();
    return name && *name && scene && QoSpecialFind(scene, handle, name) && QoSpecialExists(handle);
}

// Returns the address inside the locator record, not a copy, so a caller that keeps it sees later
// changes to the locator.
const QoVec* CamAct_locator(AISys* sys, const char* name) {
    if (!sys || !name || !*name)
        return nullptr;
    const AILOCATOR* l = AISys_GetLocatorPos(sys, name);
    return l ? &l->position : nullptr;
}

// The target character: the own one for "myself" when the script has one.
GameObject* CamAct_character(AISys* sys, AICreature* creature, const char* name) {
    // Without an own character, "myself" is looked up like any other name.
    GameObject* own = AIActionArgs_Own(creature);
    if (own && name && QoStrICmp(name, "myself") == 0)
        return own;
    return sys && name && *name ? AISys_FindCharByName(sys, name) : nullptr;
}

// The orbit point: (0, 0, range) about x by ax, then about y by ay, plus the
// target.
QoVec CamAct_orbit(float range, int32_t ax, int32_t ay, const QoVec& target) {
    // The order matters: turning about y last leaves the height set by the x turn unchanged, so ay
    // swings the camera round the target at one level. With both angles 0 and range 2, the point
    // is the target plus (0, 0, 2).
    const QoVec v = {0.0f, 0.0f, range};
    QoVec rx, ry;
    QoVecRotateX(&rx, &v, ax);
    QoVecRotateY(&ry, &rx, ay);
    return {ry.x + target.x, ry.y + target.y, ry.z + target.z};
}

QoVec CamAct_add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The three coordinate words "<stem>x=", "<stem>y=", "<stem>z=" of a word
// into v: true when the word held one.
bool CamAct_coordinate(AIScriptInst* instance, AICreature* creature, const char* word,
                       const char* const keys[3], QoVec* v) {
    // The pointers follow the x, y, z order of the key tables, so index k picks the same axis in
    // both. Just one coordinate is taken from a word, and the other two keep what they had.
    float* c[3] = {&v->x, &v->y, &v->z};
    for (int32_t k = 0; k < 3; ++k)
        if (const char* s = CamAct_value(word, keys[k])) {
            *c[k] = CamAct_num(instance, creature, s);
            return true;
        }
    return false;
}

constexpr const char* kCamActCampos[3] = {"campos_x=", "campos_y=", "campos_z="};
constexpr const char* kCamActDcampos[3] = {"dcampos_x=", "dcampos_y=", "dcampos_z="};
constexpr const char* kCamActTgtpos[3] = {"tgtpos_x=", "tgtpos_y=", "tgtpos_z="};

}  // namespace

// Turns degrees into signed 16-bit angle units, 65536 to a full turn. 90 gives 16384, and 270
// gives 49152, which wraps to -16384, the same direction.
int32_t CameraActions_Angle(float degrees, bool negate) {
    // Written as a negated comparison so that NaN fails it as well. The limit also keeps the
    // product below, at most about 182 million, inside 32 bits.
    if (!(std::fabs(degrees) <= 1000000.0f))
        return 0;
    // Fractions of a degree are dropped towards zero before scaling: 90.7 acts as 90 and -0.9 as
    // 0.
    int32_t whole = int32_t(degrees);
    if (negate)
        whole = -whole;
    return int32_t(int16_t(uint16_t(uint32_t(int32_t(float(whole) * 182.04445f)))));
}

// ---- "CameraCut" ---------------------------------------------------------------------------

int32_t AIAction_CameraCut(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // "Reset" is looked for in a pass of its own, so it wins wherever it stands and the other
    // words of the line are not read.
    for (int32_t i = 0; i < count; ++i)
        if (CamAct_is(words[i], "Reset")) {
            CameraCut_Start(nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0);
            return 1;
        }
    // Times and range hold their defaults until a word replaces them; a word given twice keeps the
    // later value.
    float start = 0.0f, end = kCamActCutDefaultEnd, blendIn = 0.0f, blendOut = 0.0f;
    float range = 1.0f;
    int32_t ay = 0, ax = 0, relativeY = 0;
    bool relative = false, follow = false, borders = true, current = false;
    QoVec campos = {kCamActUnset, kCamActUnset, kCamActUnset};
    QoVec offset = {};
    QoVec tgtpos = {kCamActUnset, kCamActUnset, kCamActUnset};
    const char* tgtLocator = nullptr;
    const char* tgtCharacter = nullptr;
    const char* tgtObject = nullptr;
    const char* camLocator = nullptr;
    // The order of the tests is part of the grammar. "end_time=infinite" must come before
    // "end_time=", which would try to read "infinite" as a number, and the dcampos keys must come
    // before the campos keys they contain.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if (CamAct_is(w, "use_current_campos"))
            current = true;
        else if ((v = CamAct_value(w, "start_time=")))
            start = CamAct_num(instance, creature, v);
        else if (CamAct_is(w, "end_time=infinite"))
            end = kCamActForever;
        else if ((v = CamAct_value(w, "end_time=")))
            end = CamAct_num(instance, creature, v);
        else if ((v = CamAct_value(w, "blend_in_time=")))
            blendIn = CamAct_num(instance, creature, v);
        else if ((v = CamAct_value(w, "blend_out_time=")))
            blendOut = CamAct_num(instance, creature, v);
        else if ((v = CamAct_value(w, "tgt_locator=")))
            tgtLocator = v;
        else if ((v = CamAct_value(w, "tgt_character=")))
            tgtCharacter = v;
        else if ((v = CamAct_value(w, "tgt_obj=")))
            tgtObject = v;
        else if (CamAct_value(w, "tgt_blowup="))
            continue;
        else if ((v = CamAct_value(w, "tgt_pickup="))) {
            // The pickup's position lands in the same point as the tgtpos words, so the later of
            // the two wins. It is taken once, so a pickup that moves afterwards is not followed,
            // and a name that is not found leaves the point as it was.
            WorldInfo* world = WorldInfo_Current;
            auto* manager =
                world ? static_cast<GizmoPickupManager*>(world->pickupManager) : nullptr;
            if (GizmoPickup* p = manager && *v ? Pickup_FindByName(manager, v) : nullptr)
                tgtpos = p->position;
        } else if ((v = CamAct_value(w, "cam_locator=")))
            camLocator = v;
        else if ((v = CamAct_value(w, "range=")))
            range = CamAct_num(instance, creature, v);
        else if ((v = CamAct_value(w, "roty=")))
            ay = CameraActions_Angle(CamAct_num(instance, creature, v), false);
        else if ((v = CamAct_value(w, "rotx=")))
            ax = CameraActions_Angle(CamAct_num(instance, creature, v), true);
        else if ((v = CamAct_value(w, "relative_yrot="))) {
            // The turn is negated here, while "roty=" is not. The flag is kept beside it because
            // an angle of 0 is also a valid request.
            relativeY = CameraActions_Angle(CamAct_num(instance, creature, v), true);
            relative = true;
        } else if (CamAct_is(w, "FollowTgt"))
            follow = true;
        else if (CamAct_coordinate(instance, creature, w, kCamActDcampos, &offset) ||
                 CamAct_coordinate(instance, creature, w, kCamActCampos, &campos) ||
                 CamAct_coordinate(instance, creature, w, kCamActTgtpos, &tgtpos))
            continue;
        else if (CamAct_is(w, "no_borders"))
            borders = false;
    }

    // The target: the first kind given decides; a miss makes no cut. A
    // locator or a character is followed live, any other point as a copy.
    const QoVec* live = nullptr;
    // Holds the target's position at this moment. The orbit below needs a value even when the
    // target is also followed through a live pointer.
    QoVec target = {};
    GameObject* targetChar = nullptr;
    if (tgtLocator) {
        // A locator name that finds nothing ends the action here; a character, object or point
        // also named in the line is not tried instead.
        live = CamAct_locator(sys, tgtLocator);
        if (!live)
            return 1;
        target = *live;
    } else if (tgtCharacter) {
        targetChar = CamAct_character(sys, creature, tgtCharacter);
        if (!targetChar)
            return 1;
        live = &targetChar->pos;
        target = *live;
    } else if (tgtObject) {
        QoHSpecial handle;
        // A special offers its position as a copy, so live stays null and following it means
        // following the place where it stood at the cut.
        if (!CamAct_special(tgtObject, &handle) || !Special_GetPosition(&handle, &target))
            return 1;
    } else if (CamAct_set(tgtpos)) {
        target = tgtpos;
    } else {
        // A cut needs something to look at: with no target word, or an incomplete point, the
        // camera is left alone.
        return 1;
    }

    QoVec eye;
    // The eye comes from the first of these that is available: the current camera point, the given
    // point, the camera locator, the orbit round the target. A locator that is not found falls
    // through to the orbit. The dcampos offset is added to the current camera point and to none of
    // the others.
    const QoVec* camLoc = camLocator ? CamAct_locator(sys, camLocator) : nullptr;
    if (current)
        eye = CamAct_add(GameCam_Main.eye, offset);
    else if (CamAct_set(campos))
        eye = campos;
    else if (camLoc)
        eye = *camLoc;
    else {
        // The character's heading plus the relative turn replaces "roty=" and is wrapped to 16
        // bits: a heading of 30000 and a turn of 10000 make 40000, which becomes -25536. For any
        // target other than a character the relative turn is ignored.
        if (targetChar && relative)
            ay = int32_t(int16_t(uint16_t(targetChar->targetHeading + relativeY)));
        eye = CamAct_orbit(range, ax, ay, target);
    }

    const QoVec* followed = &target;
    if (follow) {
        if (live)
            followed = live;
        else {
            // The local target is gone when this action returns, so the point to follow is moved
            // to file scope first.
            CameraActions_FollowCopy = target;
            followed = &CameraActions_FollowCopy;
        }
    }
    // The borders argument is 1 unless "no_borders" was given, and the follow argument tells the
    // cut whether the target pointer is to be followed.
    CameraCut_Start(&eye, followed, 0, start, end, blendIn, blendOut, follow ? 1 : 0, 0,
                    borders ? 1 : 0);
    return 1;
}

// ---- "DynamicCameraCut" --------------------------------------------------------------------

int32_t AIAction_DynamicCameraCut(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    uint32_t flags = 0;
    // Shared by "range=" and "spline_dist_offset=", so the later word sets the number. The flag
    // bits tell the camera script which of the two words were present.
    float range = 1.0f;
    int32_t angles[3] = {};  // x, y, z
    QoVec campos = {kCamActUnset, kCamActUnset, kCamActUnset};
    QoVec offset = {};
    QoVec tgtpos = {kCamActUnset, kCamActUnset, kCamActUnset};
    float start = 0.0f, blendIn = 0.0f, end = kCamActForever, blendOut = 0.0f, blend = 0.0f,
          hold = 0.0f, maxTime = kCamActDynMaxTime;
    int32_t borders = 1;
    const LevelPath* spline = nullptr;
    // 255 means that no word chose a value. It is resolved after the loop, since the default mode
    // depends on how the camera ends up placed.
    int32_t mode = 255, interpolation = 255;
    bool current = false;
    const char* tgtLocator = nullptr;
    const char* tgtCharacter = nullptr;
    const char* tgtObject = nullptr;
    const char* camLocator = nullptr;
    // A row whose flag is 0 sets its value without leaving a mark that the word was given.
    struct TimeKey {
        const char* key;
        uint32_t flag;
        float* value;
    };
    const TimeKey times[] = {
        {"start_time=", kDynStart, &start}, {"blend_time=", kDynBlend, &blend},
        {"blend_in_time=", 0, &blendIn},    {"blend_out_time=", 0, &blendOut},
        {"end_time=", kDynEnd, &end},       {"max_time=", 0, &maxTime},
        {"hold_time=", kDynHold, &hold},
    };
    struct AngleKey {
        const char* key;
        uint32_t flag;
        int32_t axis;
        bool negate;
    };
    // Each "cont_" key stands before the plain key it contains; the other way round,
    // "cont_roty=10" would be taken as "roty=10". The x and z turns are negated as fixed angles
    // but not as speeds.
    constexpr AngleKey kAngles[] = {
        {"cont_roty=", kDynContRotY, 1, false}, {"roty=", kDynRotY, 1, false},
        {"cont_rotx=", kDynContRotX, 0, false}, {"rotx=", kDynRotX, 0, true},
        {"cont_rotz=", kDynContRotZ, 2, false}, {"rotz=", kDynRotZ, 2, true},
    };
    struct WholeWord {
        const char* word;
        int32_t* field;
        int32_t value;
    };
    // The mode words give 0 or 1. Mode 2 has no word and comes from the default for a shot on a
    // spline.
    const WholeWord wholeWords[] = {
        {"no_borders", &borders, 0},         {"mode=follow", &mode, 0},
        {"mode=static", &mode, 1},           {"linear", &interpolation, 0},
        {"slowfastslow", &interpolation, 2}, {"slowfast", &interpolation, 1},
        {"fastslowfast", &interpolation, 4}, {"fastslow", &interpolation, 3},
    };
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if (CamAct_is(w, "use_current_campos")) {
            flags |= kDynCamPoint;
            current = true;
            continue;
        }
        if ((v = CamAct_value(w, "attach_to_spline="))) {
            flags |= kDynSpline;
            // A path that is not found leaves this null, and the camera is then placed by the
            // other words.
            spline = Level_FindSplineByName(CamAct_scene(), v);
            continue;
        }
        if ((v = CamAct_value(w, "spline_dist_offset="))) {
            flags |= kDynSplineOffset;
            range = CamAct_num(instance, creature, v);
            continue;
        }
        // Stops the table loops after the first matching row, so one word cannot set two values.
        bool done = false;
        for (const TimeKey& t : times)
            if (!done && (v = CamAct_value(w, t.key))) {
                flags |= t.flag;
                *t.value = CamAct_num(instance, creature, v);
                done = true;
            }
        if (done)
            continue;
        if ((v = CamAct_value(w, "tgt_locator=")))
            tgtLocator = v;
        else if ((v = CamAct_value(w, "tgt_character=")))
            tgtCharacter = v;
        else if ((v = CamAct_value(w, "tgt_obj=")))
            tgtObject = v;
        else if (CamAct_value(w, "tgt_blowup="))
            continue;
        else if ((v = CamAct_value(w, "cam_locator=")))
            camLocator = v;
        else if ((v = CamAct_value(w, "range="))) {
            flags |= kDynRange;
            range = CamAct_num(instance, creature, v);
        } else {
            for (const AngleKey& a : kAngles)
                if (!done && (v = CamAct_value(w, a.key))) {
                    flags |= a.flag;
                    // A fixed angle and a speed for the same axis share one slot, so the later
                    // word wins although both flags stay set.
                    angles[a.axis] =
                        CameraActions_Angle(CamAct_num(instance, creature, v), a.negate);
                    done = true;
                }
            // The offset words hold the point words: they are tested first.
            if (done || CamAct_coordinate(instance, creature, w, kCamActDcampos, &offset) ||
                CamAct_coordinate(instance, creature, w, kCamActCampos, &campos) ||
                CamAct_coordinate(instance, creature, w, kCamActTgtpos, &tgtpos))
                continue;
            for (const WholeWord& ww : wholeWords)
                if (!done && CamAct_is(w, ww.word)) {
                    *ww.field = ww.value;
                    done = true;
                }
        }
    }

    // The target point: a locator, a character, a special, the given point.
    const QoVec* target = nullptr;
    // The first kind of target named decides, as in the plain cut, but here a miss does not end
    // the action: the shot is built with a null target and without the target flag.
    if (tgtLocator)
        target = CamAct_locator(sys, tgtLocator);
    else if (tgtCharacter) {
        // Points at the character's own position, so the shot sees the character move.
        if (GameObject* c = CamAct_character(sys, creature, tgtCharacter))
            target = &c->pos;
    } else if (tgtObject) {
        QoHSpecial handle;
        // A special's position is sampled once into file-scope storage, because the camera script
        // keeps the pointer. The next dynamic shot with an object or point target overwrites it,
        // also for a shot that is still using it.
        if (CamAct_special(tgtObject, &handle) &&
            Special_GetPosition(&handle, &CamAct_dynamicTarget))
            target = &CamAct_dynamicTarget;
    } else if (CamAct_set(tgtpos)) {
        CamAct_dynamicTarget = tgtpos;
        target = &CamAct_dynamicTarget;
    }
    if (target)
        flags |= kDynTarget;

    QoVec camera = campos;
    bool placed = false;
    if (current) {
        camera = GameCam_Main.eye;
        placed = true;
    } else if (CamAct_set(campos)) {
        placed = true;
    } else if (const QoVec* l = camLocator ? CamAct_locator(sys, camLocator) : nullptr) {
        camera = *l;
        placed = true;
    }
    int32_t defaultMode = 0;
    // A spline that was found overrides any other placement: the camera starts at the path's
    // beginning, fraction 0, and the dcampos offset is not added.
    if (spline) {
        PathEvalAtFraction(LevelPath_Points(spline), 0.0f, &camera, nullptr, nullptr, 0);
        defaultMode = 2;
    } else if (placed) {
        flags |= kDynCamPoint;
        // Unlike in the plain cut, the offset is added to any placed point, whether current, given
        // or from a locator. With "campos" (1, 2, 3) and "dcampos_y=1" the camera stands at (1, 3,
        // 3).
        camera = CamAct_add(camera, offset);
        defaultMode = 1;
    } else if (target) {
        // With no placement the camera goes on the orbit round the target, and the default mode
        // stays 0, the value of "mode=follow".
        camera = CamAct_orbit(range, angles[0], angles[1], *target);
    }
    if (mode == 255)
        mode = defaultMode;

    GameCam_UseViewNearestPoint(&camera, blendIn, blendOut);
    CamScriptBuildArgs args = {};
    args.flags = flags;
    args.distance = range;
    // An axis with a speed word is passed as a float and one with a fixed angle as an integer:
    // "cont_roty=10" is passed as 1820.0 and "roty=10" as 1820.
    const bool speeds[3] = {(flags & kDynContRotX) != 0, (flags & kDynContRotY) != 0,
                            (flags & kDynContRotZ) != 0};
    for (int32_t k = 0; k < 3; ++k)
        args.angles[k] =
            speeds[k] ? CamScriptArg::Float(float(angles[k])) : CamScriptArg::Int(angles[k]);
    args.lookAt = target;
    args.kind = 0;
    args.focus = camera;
    args.t1 = start;
    args.t2 = blendIn;
    args.t3 = end;
    args.endValue = blendOut;
    args.blend = blend;
    args.hold = hold;
    args.total = maxTime;
    // This field carries the borders switch: 1 normally, 0 after "no_borders".
    args.caller = uint8_t(borders);
    args.path = spline ? LevelPath_Points(spline) : nullptr;
    args.mode = mode == 255 ? -1 : mode;
    // The camera script is given -1 when no easing word was read.
    args.easing = interpolation == 255 ? -1 : interpolation;
    CamScript_Build(&args);
    DynamicCameraShotRecord& last = CameraActions_LastShot;
    // The values are listed by position, so they must keep the order of the record's fields. The
    // old count is read before the assignment replaces the record. The target is stored as a
    // pointer and may change or go stale later, while the camera point is a copy.
    last = {last.shots + 1,
            flags,
            range,
            {angles[0], angles[1], angles[2]},
            target,
            camera,
            start,
            blendIn,
            end,
            blendOut,
            blend,
            hold,
            maxTime,
            borders,
            spline,
            args.mode,
            args.easing};
    return 1;
}

int32_t AIAction_DynamicCameraCut_AddSubtitle(AISys*, AIScriptInst* instance, AICreature* creature,
                                              char** words, int32_t count, int32_t firstCall,
                                              float) {
    if (!firstCall)
        return 1;
    CamScriptSubtitleSpec request = {};
    // -1 stands for no text id, since 0 is a number a script can ask for.
    request.textId = -1;
    // Gathered as a float and made a byte after the loop: "scale_x=0.5" becomes 64. "scale=" sets
    // this and the height together, and without a scale word it stays 0.
    float scaleX = 0.0f;
    // Keys can be found inside longer ones, so the longer come first: "text_char=" before "r=",
    // "relative_start_time=" before "start_time=", "relative_end_time=" before "end_time=", and
    // "scale_x=" and "scale_y=" before "x=" and "y=". Put a new key before any key it contains.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        // Captures v by reference, so it reads the value of whichever key matched last. Call it
        // only after a match, when v is not null.
        const auto number = [&] { return CamAct_num(instance, creature, v); };
        if ((v = CamAct_value(w, "text_id="))) {
            const float id = number();
            // The range test comes before the conversion, so 40000 or NaN gives -1 and not a
            // wrapped id; 12.9 gives 12.
            request.textId = std::fabs(id) < 32768.0f ? int16_t(id) : int16_t(-1);
        } else if ((v = CamAct_value(w, "text_char=")) || (v = CamAct_value(w, "text="))) {
            // The name is looked up in the text table, and a missing text is replaced by game text
            // 2, so the subtitle does not get the failed lookup's result.
            const void* text = QoTextTableFind(v);
            request.text = g_zuboapiText.IsMissingText(text) ? g_zuboapiText.GetText(2)
                                                             : static_cast<const char*>(text);
        } else if ((v = CamAct_value(w, "r=")))
            request.colour[0] = AIActionArgs_Byte(number());
        else if ((v = CamAct_value(w, "g=")))
            request.colour[1] = AIActionArgs_Byte(number());
        else if ((v = CamAct_value(w, "b=")))
            request.colour[2] = AIActionArgs_Byte(number());
        else if ((v = CamAct_value(w, "a=")))
            request.colour[3] = AIActionArgs_Byte(number());
        else if (CamAct_is(w, "align=CENTRE"))
            request.printFlags = 0;
        else if (CamAct_is(w, "align=TOP"))
            request.printFlags = 1;
        else if (CamAct_is(w, "align=LEFT"))
            request.printFlags = 2;
        else if (CamAct_is(w, "align=BOTTOM"))
            request.printFlags = 4;
        else if (CamAct_is(w, "align=RIGHT"))
            request.printFlags = 8;
        else if ((v = CamAct_value(w, "relative_start_time="))) {
            request.start = number();
            // The same field holds the time in both forms; this flag alone marks it as relative.
            request.flags |= kCamSubtitleRelativeStart;
        } else if ((v = CamAct_value(w, "start_time=")))
            request.start = number();
        else if ((v = CamAct_value(w, "relative_end_time="))) {
            request.end = number();
            request.flags |= kCamSubtitleRelativeEnd;
        } else if ((v = CamAct_value(w, "end_time=")))
            request.end = number();
        else if ((v = CamAct_value(w, "scale_x=")))
            scaleX = number();
        else if ((v = CamAct_value(w, "scale_y=")))
            request.height = number();
        else if ((v = CamAct_value(w, "scale=")))
            scaleX = request.height = number();
        else if ((v = CamAct_value(w, "x=")))
            request.x = number();
        else if ((v = CamAct_value(w, "y=")))
            request.y = number();
        else if ((v = CamAct_value(w, "fit_width=")))
            request.width = number();
        else if ((v = CamAct_value(w, "fade_time=")))
            request.fade = number();
    }
    // The subtitle's scale byte holds 128ths.
    request.scale = AIActionArgs_Byte(scaleX * 128.0f);
    CamScript_AddSubtitle(&request);
    return 1;
}

int32_t AIAction_EndCameraCut(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    CamScript* r = CamScript_Record;
    // There must be a camera script with at least one command, otherwise there is no shot to end
    // and the words are not read.
    if (!firstCall || !r || r->commandCount == 0)
        return 1;
    // A line without either word changes nothing; the shot does not end just because the action
    // ran.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = CamAct_value(w, "end_time=")) {
            // The shot ends once its time passes its duration, which must
            // stay above 0 to count.
            const float left = CamAct_num(instance, creature, v);
            // The time counts from now, not from the start of the shot: at 4 seconds, "end_time=2"
            // sets the duration to 6. A negative time counts as 0 and ends the shot at its present
            // time.
            const float at = r->totalTime + (left > 0.0f ? left : 0.0f);
            r->duration = at > 0.0f ? at : 1e-6f;
        } else if (const char* b = CamAct_value(w, "blend_out_time=")) {
            // The blend-out time goes to the scripted camera move, not to the script record, so it
            // can be changed without touching the duration.
            GameCam_ScriptedMove.b = CamAct_num(instance, creature, b);
        }
    }
    return 1;
}

int32_t AIAction_DontRaycastLOS(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                int32_t firstCall, float) {
    if (!firstCall || !WorldInfo_Current)
        return 1;
    // The flag is set first and cleared again by "false", so a line without words turns the line
    // of sight test off.
    GameCam_Main.flags |= kGameCamNoLineOfSight;
    for (int32_t i = 0; i < count; ++i)
        if (CamAct_is(LevelScriptArgs_Word(words, i), "false"))
            GameCam_Main.flags &= ~kGameCamNoLineOfSight;
    return 1;
}

// ---- The game camera -----------------------------------------------------------------------

int32_t AIAction_JudderGameCamera(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // The "time" word replaces this amplitude; despite its spelling it does not set a duration.
    float amplitude = kCamActJudderDefault;
    int32_t axis = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (QoStrIStr(w, "axis=x"))
            axis = 0;
        else if (QoStrIStr(w, "axis=y"))
            axis = 1;
        else if (QoStrIStr(w, "axis=z"))
            axis = 2;
        else if (const char* at = QoStrIStr(w, "time"))
            amplitude = CamAct_num(instance, creature, AIActionArgs_After(at, 5));
    }
    // On the z axis the judder goes either way at random. The random number is drawn for z alone,
    // so x and y judders leave the random sequence untouched.
    if (axis == 2 && QoRand16() < 0x8000)
        amplitude = -amplitude;
    GameCam_Judder(nullptr, amplitude, axis, nullptr);
    return 1;
}

int32_t AIAction_CameraShake(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // The strength, time and speed words are read; the shake keeps its own.
    for (int32_t i = 0; i < count; ++i)
        for (const char* key : {"mul=", "time=", "speed="})
            if (const char* v = CamAct_value(LevelScriptArgs_Word(words, i), key)) {
                (void)CamAct_num(instance, creature, v);
                // Leaves the key loop, so a word is read for one key at most. The number is
                // dropped, and the shake below runs at strength 1 with the time and speed the
                // camera already holds.
                break;
            }
    GameCam_Shake(nullptr, 1.0f, GameCam_Main.shakeTime, GameCam_Main.shakeSpeed, 0);
    return 1;
}

int32_t AIAction_CameraRoll(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // Both values are written even when their words are absent, so a line without words sets speed
    // and amplitude to 0.
    float speed = 0.0f, amplitude = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = CamAct_value(w, "speed="))
            speed = CamAct_num(instance, creature, v);
        else if ((v = CamAct_value(w, "amp=")))
            amplitude = CamAct_num(instance, creature, v);
    }
    GameCam_Main.rollSpeed = speed;
    GameCam_Main.rollAmplitude = amplitude;
    return 1;
}

int32_t AIAction_ResetGameCamera(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                 int32_t firstCall, float) {
    if (firstCall)
        GameCam_Reset(nullptr);
    return 1;
}

// ---- Cut-scenes ----------------------------------------------------------------------------

namespace {

// Null outside a level. The play and single stop actions pass that on to the cut-scene calls,
// while stopping all checks for it first.
void* CamAct_cutscenes() {
    WorldInfo* world = WorldInfo_Current;
    return world ? world->cutscenes : nullptr;
}

}  // namespace

int32_t AIAction_PlayCutScene(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const char* name = nullptr;
    // The name starts 5 characters after the found key, which steps over "name" and the sign
    // behind it. The last such word counts.
    for (int32_t i = 0; i < count; ++i)
        if (const char* at = QoStrIStr(LevelScriptArgs_Word(words, i), "name"))
            name = AIActionArgs_After(at, 5);
    if (name && *name)
        Cutscene_PlayByName(nullptr, CamAct_cutscenes(), name, 0);
    return 1;
}

int32_t AIAction_StopCutScene(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    if (const char* name = AIActionArgs_Find(words, count, "name="))
        if (CutsceneInst* inst = Cutscene_FindInstance(CamAct_cutscenes(), name))
            Cutscene_Stop(inst);
    return 1;
}

int32_t AIAction_StopAllCutScenes(AISys*, AIScriptInst*, AICreature*, char**, int32_t,
                                  int32_t firstCall, float) {
    auto* list = static_cast<CutsceneList*>(CamAct_cutscenes());
    if (!firstCall || !list || !list->records)
        return 1;
    // Goes through the level's records and looks up the instance for each name; a record without
    // an instance has nothing to stop.
    for (int32_t i = 0; i < list->count; ++i) {
        const CutsceneRecord* r = list->records[i];
        if (!r)
            continue;
        CutsceneInst* inst = Cutscene_FindInstance(list, r->name);
        // With the hook set, cut-scenes that a gizmo plays keep running.
        if (inst && !(CameraActions_GizmoPlays && CameraActions_GizmoPlays(inst)))
            Cutscene_Stop(inst);
    }
    return 1;
}

// ---- Specials and socks --------------------------------------------------------------------

int32_t AIAction_SetVisibility(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                               int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const char* name = nullptr;
    bool show = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // "name" is tested before "FALSE", so a special called "FALSEWALL" is still read as a name
        // and does not hide anything.
        if (const char* at = QoStrIStr(w, "name"))
            name = AIActionArgs_After(at, 5);
        else if (QoStrIStr(w, "FALSE"))
            show = false;
    }
    QoHSpecial handle;
    if (CamAct_special(name, &handle))
        QoSpecialSetVisible(&handle, show ? 1 : 0, 0);
    return 1;
}

int32_t AIAction_SpecialObjSetPos(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const char* name = nullptr;
    float xyz[3] = {};
    // Tells a coordinate given as 0 from one that was left out.
    bool given[3] = {};
    constexpr const char* kKeys[3] = {"x=", "y=", "z="};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* at = QoStrIStr(w, "name")) {
            // Moves on to the next word at once, so a special's name that happens to contain "x="
            // is not read as a coordinate as well.
            name = AIActionArgs_After(at, 5);
            continue;
        }
        for (int32_t k = 0; k < 3; ++k)
            if (const char* v = CamAct_value(w, kKeys[k])) {
                xyz[k] = CamAct_num(instance, creature, v);
                given[k] = true;
                break;
            }
    }
    QoHSpecial handle;
    QoVec at;
    // The present position is needed to fill the axes that were not given, so nothing is moved
    // when it cannot be read.
    if (!CamAct_special(name, &handle) || !Special_GetPosition(&handle, &at))
        return 1;
    // For a special at (5, 2, 7), a line with just "x=0" moves it to (0, 2, 7).
    QoSpecialSetPos(&handle, given[0] ? xyz[0] : at.x, given[1] ? xyz[1] : at.y,
                    given[2] ? xyz[2] : at.z);
    return 1;
}

int32_t AIAction_EnableSock(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    WorldInfo* world = WorldInfo_Current;
    SockSet* set = world ? world->sockSet : nullptr;
    int32_t slot = -1;
    bool on = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = CamAct_value(w, "ix=")) {
            const float ix = CamAct_num(instance, creature, v);
            // An index outside the table, or NaN, becomes kSockMax, which the test below rejects.
            // Checking the float first avoids converting a number too large for an integer.
            // Fractions are dropped: 2.9 means slot 2.
            slot = ix >= 0.0f && ix < float(kSockMax) ? int32_t(ix) : kSockMax;
        } else if ((v = CamAct_value(w, "name=")))
            slot = set ? Socks_FindByName(set, v) : -1;
        else if (QoStrIStr(w, "FALSE"))
            on = false;
    }
    // Catches a level without socks, a line with neither index nor name, a name that was not
    // found, and an index out of range.
    if (!set || slot < 0 || slot >= kSockMax)
        return 1;
    if (on)
        Socks_TurnOn(set, slot);
    else
        Socks_TurnOff(set, slot);
    return 1;
}

int32_t AIAction_DisableNarrowSocks(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t, float) {
    // Only the first word is looked at, and the switch is written on every call: "FALSE" there
    // allows narrow socks again, while no words or any other word turns them off.
    Socks_NarrowOff = count > 0 && CamAct_is(LevelScriptArgs_Word(words, 0), "FALSE") ? 0 : 1;
    return 1;
}

// ---- Hints ---------------------------------------------------------------------------------

int32_t AIAction_SetHint(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    int32_t id = -1, ignoreDone = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // The number starts 3 characters after the found key, past "id" and the sign behind it.
        // Without such a word the id stays -1 and is still passed on.
        if (const char* at = QoStrIStr(w, "id"))
            id = int32_t(CamAct_num(instance, creature, AIActionArgs_After(at, 3)));
        else if (CamAct_is(w, "ignore_done_flag"))
            ignoreDone = 1;
    }
    Hint_SetCurrent(id, ignoreDone);
    return 1;
}

int32_t AIAction_EnableHint(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                            int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const char* name = nullptr;
    int32_t ignoreDone = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = CamAct_value(w, "name="))
            name = v;
        else if (CamAct_is(w, "ignore_done_flag"))
            ignoreDone = 1;
    }
    // An empty or unknown name enables nothing, and the action still finishes.
    if (HintRecord* hint = name && *name ? Hints_FindByName(name, true) : nullptr)
        Hint_Enable(hint, ignoreDone);
    return 1;
}

int32_t AIAction_SetHintComplete(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    int32_t id = -1;
    for (int32_t i = 0; i < count; ++i)
        if (const char* at = QoStrIStr(LevelScriptArgs_Word(words, i), "id"))
            id = int32_t(CamAct_num(instance, creature, AIActionArgs_After(at, 3)));
    // The id goes to the hint system as read, including -1 when the line has no id word.
    Hint_Show(id);
    return 1;
}

int32_t AIAction_CancelHint(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t firstCall,
                            float) {
    if (firstCall)
        Hint_Dismiss();
    return 1;
}

void CameraActionsResetForTests() {
    // Clears the points in place, so a camera still holding a pointer to one of them sees the
    // origin. Both the follow copy and the dynamic target keep their addresses.
    CameraActions_FollowCopy = {};
    CameraActions_GizmoPlays = nullptr;
    CamAct_dynamicTarget = {};
    CameraActions_LastShot = {};
    // This switch belongs to the sock code, but the narrow sock action above writes it, so it is
    // put back here too.
    Socks_NarrowOff = 0;
}
