/*
 * Script actions that choose locators, place characters and refresh their routes. SetLocator
 * leaves its choice in the target's script state, where SnapToLocator and SwitchToLocatorPath pick
 * it up when their words name none. The snaps read their words, work out a point and a yaw, move
 * the character, turn it and end in Loc_settle, which brings the remembered positions into line
 * with the new one. Except for UpdatePathInfo, the actions do their work on the first call alone.
 */
#include "game/aiactions/LocatorActions.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/SockTable.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Written by Loc_settle, so the latest snap of any character wins; it stays at the origin until
// the first one.
constinit QoVec AIActions_LastPlacedPoint = {};

namespace {

constexpr int32_t kLocNameSize = 64;  // names over 63 characters are cut
constexpr float kLocFar = 1e9f;
constexpr uint32_t kLocHeadingLocked = 0x40000;  // modeFlags: the facing is locked
constexpr uint32_t kLocPlacedByAI = 0x400;       // modeFlags: placed by the AI system
constexpr int32_t kLocRouteSteps = 255;
constexpr float kLocDegreesToAngle = 182.04445f;
// An exclusive limit: Loc_count turns this count or a larger one into 0.
constexpr int32_t kLocMaxRandom = 1 << 20;
constexpr int32_t kLocMaxSock = 127;

// When several are set, Loc_name tries indexed first, then personal, then random, and falls back
// to the bare name.
struct LocNaming {
    bool personal = false;
    bool indexed = false;
    int32_t random = 0;
};

// The locator name the naming builds from the base for the target.
void Loc_name(const GameObject* target, const LocNaming& n, const char* base,
              char (&out)[kLocNameSize]) {
    // An indexed name needs a playerIndex other than -1 and a personal one needs a type; when that
    // is missing the next kind is tried. For the base "spot", playerIndex 1 gives "spot_1". With
    // random 4, a draw of 40000 gives 40000 * 4 / 65536 = 2, so "spot_2"; numbering starts at 0.
    const char* type = target && target->type ? target->type->fileName : nullptr;
    if (n.indexed && target && target->playerIndex != -1)
        std::snprintf(out, sizeof out, "%s_%d", base, int(target->playerIndex));
    else if (n.personal && type)
        std::snprintf(out, sizeof out, "%s_%s", base, type);
    else if (n.random > 0)
        std::snprintf(out, sizeof out, "%s_%d", base, int(Rand16() * n.random / 65536));
    else
        std::snprintf(out, sizeof out, "%s", base);
}

// A count the script writes: truncated, 0 for what is no sensible count.
int32_t Loc_count(AIScriptInst* instance, AICreature* creature, const char* text) {
    const float v = AIActionArgs_Number(instance, creature, text);
    // The range is tested on the float before the cast, so huge values and NaN give 0 and never
    // reach the conversion. 3.7 gives 3; 0.5 gives 0, which leaves the random naming off.
    return v >= 1.0f && v < float(kLocMaxRandom) ? int32_t(v) : 0;
}

AILOCATOR* Loc_current(const GameObject* c) { return c ? c->ai.script.locator : nullptr; }

float Loc_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Entry n - 1 of the player table for 1 <= n <= its size; null otherwise.
GameObject* Loc_player(AIScriptInst* instance, AICreature* creature, const char* text) {
    const float n = AIActionArgs_Number(instance, creature, text);
    // Players count from 1 in scripts: 1 is entry 0, and 2.5 is cut to 2 and gives entry 1. The
    // table entry itself may be null, so callers test the result.
    return n >= 1.0f && n <= float(kPlayerSlots) ? PlayerCharacters[int32_t(n) - 1] : nullptr;
}

// Accepts null, so table entries can be passed in untested.
bool Loc_inPlay(const GameObject* c) {
    return c && (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive);
}

void Loc_face(GameObject* c, uint16_t yaw) {
    // heading and targetHeading are set together, so no turn towards an old target is left over.
    // heading2 keeps its value while the facing is locked.
    c->heading = c->targetHeading = yaw;
    if (!(c->modeFlags & kLocHeadingLocked))
        c->heading2 = yaw;
}

// The settling every snap ends with.
void Loc_settle(GameObject* c, bool ground) {
    // The position must already be set, since everything here is copied from pos. Overwriting
    // prevCentre and clearing the velocity keep the jump from looking like movement; overwriting
    // the stored positions keeps a later return from going back to where the character was before.
    c->centre = c->prevCentre = c->pos;
    AIActions_LastPlacedPoint = c->centre;
    c->lastSafePos = c->secondarySafePos = c->resetPos = c->pos;
    c->vel = {};
    // These copies are made before the ground step, so they hold the requested point. The probe
    // comes first, then the optional snap to the ground.
    Char_ProbeGround(c);
    if (ground)
        Char_SnapToGround(c, 0, 1);
}

QoScene* Loc_levelScene() { return WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr; }

// Whether the set holds the locator (a set of the level's AI manager).
bool Loc_setHolds(const AILOCATORSET* set, const AILOCATOR* locator) {
    // The cast holds only for sets of the AI manager, so the caller checks that there is a manager
    // before calling.
    const auto* convex = static_cast<const AIConvexLocatorSet*>(set);
    for (int32_t n = 0; n < convex->MemberCount(); ++n) {
        const AILOCATOR* member = AILocatorSet::GetLocator(convex, n);
        // Compares pointers: a different locator at the same place does not count. Null members
        // are skipped.
        if (member && member == locator)
            return true;
    }
    return false;
}

// Route following for the character, up to 255 steps.
void Loc_followRoute(AISys* sys, GameObject* c) {
    // Does nothing for a character without an AI body or without an AI system.
    if (sys && c->ai.body)
        AICreature_FollowRoute(sys, c->ai.body, &c->ai, kLocRouteSteps, true);
}

}  // namespace

// Tests the locator as an upright cylinder against every living character in play. The character
// about to be placed is not left out, so a locator it stands on itself counts as taken. A null
// locator is not free.
bool Locator_IsFree(const AILOCATOR* locator, float radius, float height, int32_t, int32_t) {
    if (!locator)
        return false;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        if (!Loc_inPlay(c) || c->deadKind)
            continue;
        const float dx = c->pos.x - locator->position.x, dy = c->pos.y - locator->position.y,
                    dz = c->pos.z - locator->position.z;
        // Blocked from above when the other's position is less than height over the locator, from
        // below when it is less than twice its own height under it. Sideways, touching counts as
        // taken: two radii of 0.5 at a distance of 1.0 block.
        if (dy < height && dy > -2.0f * c->height &&
            std::sqrt(dx * dx + dz * dz) <= radius + c->radius)
            return false;
    }
    return true;
}

int32_t AIAction_SetLocator(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    GameObject* reference = nullptr;
    const char* base = nullptr;
    LocNaming naming;
    bool nearest = false, empty = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        // The base points into the script's own word and is not copied; the names built from it
        // are cut to the buffer.
        if ((v = LevelScriptArgs_Value(word, "name=")))
            base = v;
        else if (AIActionArgs_Is(word, "personal"))
            naming.personal = true;
        else if (AIActionArgs_Is(word, "indexed"))
            naming.indexed = true;
        else if (AIActionArgs_Is(word, "nearest"))
            nearest = true;
        else if (AIActionArgs_Is(word, "empty"))
            empty = true;
        else if ((v = LevelScriptArgs_Value(word, "nearestto="))) {
            // "nearestto=" switches the nearest search on by itself. If its character is not
            // found, the reference falls back as if the word were "nearest".
            nearest = true;
            reference = AIActionArgs_Character(sys, v);
        } else if ((v = LevelScriptArgs_Value(word, "random=")))
            naming.random = Loc_count(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(word, "character=")))
            target = AIActionArgs_Character(sys, v);
    }
    // A "character=" that finds nobody ends the action here and leaves the stored locators as they
    // were.
    if (!base || !target)
        return 1;
    AILOCATOR* found = nullptr;
    // This search numbers the locators itself, so "personal", "indexed" and "random=" have no
    // effect in it.
    if (nearest || empty) {
        // The reference point: the named character's centre, the script's
        // creature's position, or (a level script) the target's centre.
        QoVec from = target->centre;
        if (reference)
            from = reference->centre;
        else if (creature)
            from = {creature->position.x, creature->position.y, creature->position.z};
        float best = kLocFar;
        // Tries base_0, base_1 and so on until a number is missing, so the numbering must have no
        // gaps: with spot_0, spot_1 and spot_3 the last is never looked at.
        for (int32_t n = 0;; ++n) {
            char name[kLocNameSize];
            std::snprintf(name, sizeof name, "%s_%d", base, int(n));
            AILOCATOR* l = AISys_GetLocatorPos(sys, name);
            if (!l)
                break;
            if (empty && !Locator_IsFree(l, target->radius, target->height, 0, 0))
                continue;
            // With "empty" alone each free locator replaces the one before it, so the free one
            // with the highest number is taken.
            if (!nearest) {
                found = l;
                continue;
            }
            const float d = Loc_distSq(l->position, from);
            // The comparison is strict, so of two equally near locators the lower number stays.
            if (d < best) {
                best = d;
                found = l;
            }
        }
    } else {
        char name[kLocNameSize];
        Loc_name(target, naming, base, name);
        found = AISys_GetLocatorPos(sys, name);
    }
    // A failed search stores null and so clears an earlier choice; a later snap without a name
    // then does nothing.
    target->ai.script.locator = found;
    return 1;
}

int32_t AIAction_SetLocatorSet(AISys* sys, AIScriptInst* instance, AICreature*, char** words,
                               int32_t count, int32_t firstCall, float) {
    // The set is kept in the script instance, not in the character, so an instance is required
    // here.
    if (!firstCall || !instance)
        return 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (const char* name = LevelScriptArgs_Value(word, "name=")) {
            char cut[kLocNameSize];
            AIActionArgs_CopyName(cut, kLocNameSize, name);
            instance->locatorSet = AISys_FindLocatorSet(sys, cut);
        } else if (AIActionArgs_Is(word, "from_current_loc") && instance->locator && sys &&
                   sys->manager) {
            // Only the AI manager's sets list their members.
            for (AILOCATORSET* set = AISys_NextLocatorSet(sys, nullptr); set;
                 set = AISys_NextLocatorSet(sys, set))
                if (Loc_setHolds(set, instance->locator))
                    instance->locatorSet = set;
        }
    }
    return 1;
}

int32_t AIAction_SnapToLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    const char* base = nullptr;
    LocNaming naming;
    bool ground = true, heightOnly = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        // Keys are looked for anywhere in the word, so the order of the tests decides when a word
        // holds two of them.
        if ((v = AIActionArgs_ValueAfterKey(word, "name"))) {
            base = v;
        } else if (QoStrIStr(word, "personal")) {
            naming.personal = true;
        } else if (QoStrIStr(word, "indexed")) {
            naming.indexed = true;
        } else if (const char* at = QoStrIStr(word, "random")) {
            // Scripts write "random=n" (or "random n"): the count follows the
            // word's first "=" when it has one, else one character after the
            // key; never past the word's end.
            const char* eq = std::strchr(at, '=');
            naming.random = Loc_count(instance, creature,
                                      eq ? eq + 1 : AIActionArgs_After(at, QoStrLen("random") + 1));
        } else if ((v = AIActionArgs_ValueAfterKey(word, "character"))) {
            target = AIActionArgs_Character(sys, v);
        } else if ((v = LevelScriptArgs_Value(word, "player="))) {
            target = Loc_player(instance, creature, v);
        } else if (QoStrIStr(word, "dont_check_terrain")) {
            ground = false;
        } else if (QoStrIStr(word, "height_only")) {
            heightOnly = true;
            // Snapping to the ground afterwards could replace the height that was just asked for,
            // so it is switched off as well.
            ground = false;
        }
    }
    // A named character or player that is not found falls back to the script's own character,
    // which is then the one moved.
    if (!target)
        target = AIActionArgs_Own(creature);
    if (!target)
        return 1;
    // Without a name the target's stored locator is used, the one SetLocator left there. A name
    // that finds nothing ends the action; it does not fall back to the stored one.
    AILOCATOR* locator = Loc_current(target);
    if (base) {
        char name[kLocNameSize];
        Loc_name(target, naming, base, name);
        locator = AISys_GetLocatorPos(sys, name);
    }
    if (!locator)
        return 1;
    QoVec at = locator->position;
    // Only the height is taken over: a target at (3, 0, 7) and a locator at height 5 give (3, 5,
    // 7). The facing below still comes from the locator.
    if (heightOnly)
        at = {target->pos.x, locator->position.y, target->pos.z};
    Char_SetPosition(target, &at);
    // The AI keeps its own copy of the position, which has to be moved along with the character.
    target->ai.position = VuVec(at);
    Loc_face(target, uint16_t(locator->yaw));
    // Has to come last, because it copies the position set above.
    Loc_settle(target, ground);
    return 1;
}

int32_t AIAction_SnapToPosition(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    // Without any position word the point stays at the origin, and without "roty" the yaw stays 0;
    // the character is still moved and turned.
    QoVec at = {};
    uint16_t yaw = 0;
    bool ground = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        // "player2" has to be tested first, since it also holds "player", which stands for the
        // first player.
        if (QoStrIStr(word, "player2")) {
            target = CurrentPlayerChar[1];
        } else if (QoStrIStr(word, "player1") || QoStrIStr(word, "player")) {
            target = CurrentPlayerChar[0];
        } else if ((v = AIActionArgs_ValueAfterKey(word, "roty"))) {
            // The angle is cut to whole degrees first: 90.7 becomes 90, which is 16384. Through
            // int32_t, -90 wraps to 49152.
            const float degrees = std::trunc(AIActionArgs_Number(instance, creature, v));
            yaw = uint16_t(int32_t(degrees * kLocDegreesToAngle));
        } else if (AIActionArgs_Is(word, "UseCurrentPos")) {
            // Words act in the order written: this takes the position of the target known so far,
            // so a player word has to come before it, and a later "x", "y" or "z" replaces one
            // part.
            if (target)
                at = target->pos;
        } else if (AIActionArgs_Is(word, "BehindCamera")) {
            if (target) {
                const QoVec& eye = GameCam_Main.eye;
                const QoVec& look = GameCam_Main.target;
                // The yaw from the camera's eye to its target. Adding 0x8000, half a turn, points
                // the other way, and the result lies 2 units from the eye on that side.
                const int32_t camYaw =
                    int32_t(std::atan2(look.x - eye.x, look.z - eye.z) * kQoRadToAng);
                QoVec back;
                QoVecFromAngleY(&back, 2.0f, camYaw + 0x8000);
                at = {eye.x + back.x, eye.y + back.y, eye.z + back.z};
            }
        } else if ((v = AIActionArgs_ValueAfterKey(word, "special_xz")) ||
                   (v = AIActionArgs_ValueAfterKey(word, "special"))) {
            // The longer key is tried first in the condition above, because "special" is found in
            // "special_xz" too and the value would then start inside the key.
            const bool xzOnly = QoStrIStr(word, "special_xz") != nullptr;
            QoHSpecial handle{};
            char name[kLocNameSize];
            AIActionArgs_CopyName(name, kLocNameSize, v);
            QoScene* scene = Loc_levelScene();
            // If the scene or the special is missing, the point keeps what earlier words gave it.
            if (scene && QoSpecialFind(scene, &handle, name) && QoSpecialExists(&handle)) {
                if (const QoVec* p = QoSpecialGetPosition(&handle)) {
                    at.x = p->x;
                    at.z = p->z;
                    // With "special_xz" the height stays as set by the other words.
                    if (!xzOnly)
                        at.y = p->y;
                }
            }
        } else if ((v = AIActionArgs_ValueAfterKey(word, "x"))) {
            // "x", "y" and "z" last: "special_xz" and "player" hold them too.
            at.x = AIActionArgs_Number(instance, creature, v);
        } else if ((v = AIActionArgs_ValueAfterKey(word, "y"))) {
            at.y = AIActionArgs_Number(instance, creature, v);
        } else if ((v = AIActionArgs_ValueAfterKey(word, "z"))) {
            at.z = AIActionArgs_Number(instance, creature, v);
        } else if (QoStrIStr(word, "dont_check_terrain")) {
            // This word holds no "x", "y" or "z", so it can be tested after them without being
            // taken for a coordinate.
            ground = false;
        }
    }
    if (!target)
        return 1;
    // The warp sets the position that the settling below copies, so this order must stay.
    Char_Warp(target, &at);
    Loc_face(target, yaw);
    Loc_settle(target, ground);
    return 1;
}

int32_t AIAction_SnapToOrigin(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    bool ground = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (QoStrIStr(word, "dont_check_terrain"))
            ground = false;
        else if (const char* v = AIActionArgs_ValueAfterKey(word, "character"))
            target = AIActionArgs_Character(sys, v);
    }
    // Needs a character that the AI system placed and that has a placement index; 255 means none.
    // The index is looked up in the AI system for the starting position and yaw.
    if (!target || !(target->modeFlags & kLocPlacedByAI) || target->ai.placementIndex == 255)
        return 1;
    const AICREATURE* spawn = AISys_GetLocatorByIndex(sys, target->ai.placementIndex);
    if (!spawn)
        return 1;
    const QoVec at = spawn->position;
    Char_Warp(target, &at);
    Loc_face(target, uint16_t(spawn->yaw));
    // Clears the lowest flag and leaves the others alone.
    target->ai.moveFlags &= ~1u;
    Loc_settle(target, ground);
    return 1;
}

int32_t AIAction_SnapToSockPosition(AISys*, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    bool party = false, fromEnd = false;
    float distance = 0.0f;
    int32_t sock = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        // As in SnapToPosition, the longer player words are tested before the bare "player" that
        // they hold.
        if (QoStrIStr(word, "player2")) {
            target = CurrentPlayerChar[1];
        } else if (QoStrIStr(word, "player1") || QoStrIStr(word, "player")) {
            target = CurrentPlayerChar[0];
        } else if (QoStrIStr(word, "party")) {
            party = true;
        } else if (QoStrIStr(word, "roty")) {
        } else if ((v = AIActionArgs_ValueAfterKey(word, "distance_from_end"))) {
            // Tested before "distance", which this key holds as well. Of several distance words
            // the last value counts, but one "distance_from_end" is enough to measure from the
            // end.
            distance = AIActionArgs_Number(instance, creature, v);
            fromEnd = true;
        } else if ((v = AIActionArgs_ValueAfterKey(word, "distance"))) {
            distance = AIActionArgs_Number(instance, creature, v);
        } else if ((v = AIActionArgs_ValueAfterKey(word, "sock"))) {
            const float n = AIActionArgs_Number(instance, creature, v);
            // A number outside 0 to 127 becomes -1, which the range test below turns away; 2.9 is
            // cut to 2. Without the word, sock 0 is used.
            sock = n >= 0.0f && n <= float(kLocMaxSock) ? int32_t(n) : -1;
        }
    }
    // The index is held against both the set's own count and the table's size before the record is
    // read; the order of the tests matters, as the last one already indexes the table.
    const SockSet* socks = WorldInfo_Current ? WorldInfo_Current->sockSet : nullptr;
    if (!socks || sock < 0 || sock >= socks->header.count || sock >= kSockMax ||
        !socks->records[sock].valid)
        return 1;
    const Sock& s = socks->records[sock];
    SockResult start{};
    // From the end the walk starts at the far end of the last segment and goes back by a negative
    // distance; otherwise it starts at the beginning of segment 0. A sock without segments uses
    // segment 0 as well.
    if (fromEnd)
        Socks_Snap(socks, &start, sock, s.segmentCount > 0 ? s.segmentCount - 1 : 0, 1.0f);
    else
        Socks_Snap(socks, &start, sock, 0, 0.0f);
    // Starts as a copy of the start, so it holds a usable point before the advance writes to it.
    SockResult here = start;
    Socks_Advance(socks, &start, fromEnd ? -distance : distance, &here);
    const QoVec p = here.point;
    const int32_t yaw = here.camYaw, pitch = here.camPitch;
    // Drawn once for the whole party: the ring is turned by a random angle, but its members keep
    // their spacing to each other. One draw per member could put two of them together.
    const int32_t spread = QoRandMinStd(nullptr) & 0xFFFF;
    const int32_t members = party ? kPlayerSlots : 1;
    for (int32_t i = 0; i < members; ++i) {
        GameObject* c = party ? PlayerCharacters[i] : target;
        // Empty or inactive slots are skipped but still use up their index, so the angles of the
        // others do not shift. This also covers a single target that is null.
        if (!Loc_inPlay(c))
            continue;
        QoVec offset = {};
        // The first two players, and a single target, stand on the point itself; only the others
        // are set around it.
        if (i >= 2) {
            const QoVec unit = {1.0f, 0.0f, 0.0f};
            QoVec turned;
            // Members stand a third of a turn apart. With a spread of 0, index 2 gives 131072 / 3
            // = 43690, and index 3 gives 65536, which the mask turns into 0.
            QoVecRotateZ(&turned, &unit, (spread + i * 65536 / 3) & 0xFFFF);
            // The circle is made in the x-y plane and laid flat by using its y as z. It is then
            // tilted by the pitch and turned by the yaw plus half a turn, so the ring follows the
            // slope and direction of the sock.
            offset = {turned.x, 0.0f, turned.y};
            QoVec pitched;
            QoVecRotateX(&pitched, &offset, pitch);
            QoVecRotateY(&offset, &pitched, (yaw + 0x8000) & 0xFFFF);
        }
        const QoVec at = {p.x + offset.x, p.y + offset.y, p.z + offset.z};
        Char_Warp(c, &at);
        // Everybody faces along the sock's yaw, whatever their place in the ring.
        Loc_face(c, uint16_t(yaw));
        Loc_settle(c, true);
    }
    return 1;
}

int32_t AIAction_SetLastSafePathPos(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    const AILOCATOR* locator = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = AIActionArgs_ValueAfterKey(word, "character"))) {
            target = AIActionArgs_Character(sys, v);
        } else if (AIActionArgs_Is(word, "FALSE")) {
        } else if ((v = LevelScriptArgs_Value(word, "locator="))) {
            char name[kLocNameSize];
            AIActionArgs_CopyName(name, kLocNameSize, v);
            locator = AISys_GetLocatorPos(sys, name);
            // Nothing has been written at this point, because the positions are set only after all
            // words have been read.
            if (!locator)
                return 0;  // called once more, then it finishes without effect
        } else if ((v = LevelScriptArgs_Value(word, "player="))) {
            target = Loc_player(instance, creature, v);
        }
    }
    if (!target)
        return 1;
    // Without a locator the target's present position is recorded. Unlike the snaps, this leaves
    // resetPos alone and does not move the character.
    target->lastSafePos = target->secondarySafePos = locator ? locator->position : target->pos;
    return 1;
}

int32_t AIAction_SwitchToLocatorPath(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                     int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    const AILOCATOR* locator = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(word, "character="))) {
            target = AIActionArgs_Character(sys, v);
        } else if ((v = LevelScriptArgs_Value(word, "Locator="))) {
            char name[kLocNameSize];
            AIActionArgs_CopyName(name, kLocNameSize, v);
            locator = AISys_GetLocatorPos(sys, name);
        }
    }
    if (!target)
        return 1;
    // Comes after the word loop, because "character=" may have changed whose stored locator is
    // meant.
    if (!locator)
        locator = Loc_current(target);
    // The locator only decides whether the switch happens; its position is not used, and the route
    // set below is the same for every locator.
    if (!locator)
        return 1;
    // The locator's route: the level's selected AI route (the locators of
    // this game's AI data carry no route link of their own).
    AICreature_SetRoute(&target->ai, sys ? sys->paths.levelPath : nullptr);
    // The route has to be set first, so that the following starts on the new one.
    Loc_followRoute(sys, target);
    return 1;
}

int32_t AIAction_UpdatePathInfo(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                int32_t count, int32_t, float) {
    GameObject* own = AIActionArgs_Own(creature);
    // The script's own character is required even when "character=" names another, so a level
    // script without one does nothing here.
    if (!own)
        return 1;
    GameObject* target = own;
    bool reset = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(word, "character="))
            target = AIActionArgs_Character(sys, v);
        else if (AIActionArgs_Is(word, "reset_route"))
            reset = true;
    }
    if (!target)
        return 1;
    // Done before the route is followed, so that the call below already runs with the reset
    // values.
    if (reset) {
        target->ai.routeByte = 255;
        target->ai.stepCounter = 0;
    }
    // Brings the centre up to date with the character before the route following runs. This action
    // has no first-call test, so it does so on every call.
    Char_UpdateCentre(target);
    Loc_followRoute(sys, target);
    return 1;
}
