/*
 * Runs endless rows of backdrop objects past the camera. Backdrop_Load reads the groups in two
 * passes and Backdrop_Reset puts the whole instance pool on a free list. Backdrop_Update moves
 * each group's instances, returns those that have passed the camera by the delete distance, and
 * calls Backdrop_Spawn until the row reaches its far edge again; Backdrop_Draw shows what is
 * active. The groups share one pool, and an instance is either on the free list or on one group's
 * active list, never both.
 */
#include "game/levels/ScrollStrips.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "davade/qomath/qomtx.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelText.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <algorithm>
#include <cstring>

namespace {

// The axis (0 x, 1 y, 2 z) of a mode and whether it runs towards +.
int32_t ScrollStrips_axis(int32_t mode) { return std::clamp(mode, 0, 5) / 2; }
// Modes come in pairs per axis, the even one running towards plus.
bool ScrollStrips_positive(int32_t mode) { return (mode & 1) == 0; }

float ScrollStrips_get(const QoVec& v, int32_t axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// An object's length along the axis.
float ScrollStrips_length(const BackdropGroup* g, const BackdropObject* o, int32_t axis) {
    // With useBB 1 each object is measured by its own bounds, and one without a special counts as
    // 0 long; otherwise all objects share the group's size.
    if (g->useBB == 1) {
        if (!QoSpecialExists(&o->special))
            return 0.0f;
        QoVec lo{}, hi{};
        QoSpecialGetBounds(&o->special, &lo, &hi);
        return ScrollStrips_get(hi, axis) - ScrollStrips_get(lo, axis);
    }
    return ScrollStrips_get(g->size, axis);
}

// The object of the group whose special has that name; null for none.
BackdropObject* ScrollStrips_byName(BackdropGroup* g, const char* name) {
    for (int32_t i = 0; i < g->objectCount; ++i) {
        const char* n = QoSpecialGetName(&g->objects[i].special);
        if (n && !QoStrICmp(n, name))
            return &g->objects[i];
    }
    return nullptr;
}

void ScrollStrips_newGroup(BackdropGroup* g) {
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    // A block that names no velocity drifts towards minus x at 1 unit per second.
    g->velocity = {-1.0f, 0.0f, 0.0f};
}

// Pass 1: a line of an accepted block.
void ScrollStrips_firstPass(QoFPar* r, const char* key, QoScene* scene, BackdropGroup* g) {
    char name[64];
    if (!QoStrICmp(key, "obj")) {
        if (g->objectCount >= kBackdropObjects || !QoFParCopyWord(r, name, sizeof name))
            return;
        // The slot is taken before the lookup, so a name that is not found still holds its place
        // in the order, with a cleared special.
        BackdropObject* o = &g->objects[g->objectCount++];
        if (!QoSpecialFind(scene, &o->special, name) || !QoSpecialExists(&o->special))
            QoSpecialClear(&o->special);
        return;
    }
    struct Field {
        const char* key;
        float* at;
    };
    const Field fields[] = {
        {"velx", &g->velocity.x},      {"vely", &g->velocity.y},
        {"velz", &g->velocity.z},      {"startposx", &g->startPos.x},
        {"startposy", &g->startPos.y}, {"startposz", &g->startPos.z},
        {"sizex", &g->size.x},         {"sizey", &g->size.y},
        {"sizez", &g->size.z},         {"deletedist", &g->deleteDist},
    };
    for (const Field& f : fields)
        if (!QoStrICmp(key, f.key)) {
            *f.at = QoFParGetFloat(r);
            return;
        }
    if (!QoStrICmp(key, "useBB")) {
        char buf[32];
        g->useBB = QoFParCopyWord(r, buf, sizeof buf) ? QoAToI(buf) : 0;
    }
}

// Pass 2: a line of an accepted block.
void ScrollStrips_secondPass(QoFPar* r, const char* key, BackdropGroup* g,
                             BackdropObject** current) {
    char name[64];
    if (!QoFParCopyWord(r, name, sizeof name))
        return;
    if (!QoStrICmp(key, "obj")) {
        *current = ScrollStrips_byName(g, name);
        return;
    }
    const bool followed = !QoStrICmp(key, "followed_by");
    // A link line before the first valid obj line has no owner and is ignored, as is a link to a
    // name outside the group.
    if (!*current || (!followed && QoStrICmp(key, "preceeded_by")))
        return;
    BackdropObject* other = ScrollStrips_byName(g, name);
    if (!other)
        return;
    BackdropObject* o = *current;
    BackdropObject** list = followed ? o->followedBy : o->preceededBy;
    int32_t& count = followed ? o->followedCount : o->preceededCount;
    if (count < kBackdropLinks)
        list[count++] = other;
}

// One pass over the section: every accepted block's lines go to the group
// of its number (blocks past the eighth are passed over).
void ScrollStrips_pass(BackdropRecord* b, QoScene* scene, QoFPar* r, bool first) {
    char word[64];
    int32_t block = -1;  // the accepted block being read; -1 outside
    int32_t accepted = 0;
    bool skipping = false;
    BackdropObject* current = nullptr;
    while (QoFParGetLine(r)) {
        if (!QoFParCopyWord(r, word, sizeof word))
            continue;
        if (!QoStrICmp(word, "backdrop_start")) {
            // Forgotten at each block, so links cannot attach to an object of the block before.
            current = nullptr;
            if (!Backdrop_PlatformMatch(r)) {
                block = -1;
                skipping = true;
                continue;
            }
            skipping = false;
            // Accepted blocks are counted even past the limit, and both passes count alike, so the
            // second pass finds the groups the first one filled.
            block = accepted < kBackdropGroups ? accepted : -1;
            ++accepted;
            if (first && block >= 0) {
                ScrollStrips_newGroup(&b->groups[block]);
                b->groupCount = block + 1;
            }
            continue;
        }
        if (!QoStrICmp(word, "backdrop_end")) {
            block = -1;
            skipping = false;
            continue;
        }
        if (skipping || block < 0)
            continue;
        if (first)
            ScrollStrips_firstPass(r, word, scene, &b->groups[block]);
        else
            ScrollStrips_secondPass(r, word, &b->groups[block], &current);
    }
}

}  // namespace

// Reads the rest of the block's start line. A line with no words suits this platform; one with
// words must have ZOD among them.
bool Backdrop_PlatformMatch(QoFPar* reader) {
    char word[64];
    bool any = false;
    while (QoFParCopyWord(reader, word, sizeof word)) {
        if (!QoStrICmp(word, "ZOD"))
            return true;
        any = true;
    }
    return !any;
}

void Backdrop_Load(WorldInfo* world, const char* levelText) {
    if (!world)
        return;
    world->backdrop = nullptr;
    if (!levelText || !world->levelScene)
        return;
    const int32_t length = world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("backdrop", levelText, length);
    if (!r)
        return;
    auto* b = static_cast<BackdropRecord*>(
        ArenaAlloc16(&world->arenaCursor, &world->arenaEnd, sizeof(BackdropRecord)));
    if (!b) {
        QoFParClose(r);
        return;
    }
    // This pass creates all the objects, so that in the second one a link may name an object
    // declared further down.
    ScrollStrips_pass(b, world->levelScene, r, true);
    QoFParClose(r);
    // Opened again because the first pass has read the section to its end.
    r = LevelText_OpenSection("backdrop", levelText, length);
    if (r) {
        ScrollStrips_pass(b, world->levelScene, r, false);
        QoFParClose(r);
    }
    // Builds the free list, without which Backdrop_Spawn has nothing to hand out; it must come
    // before the record is published.
    Backdrop_Reset(b);
    world->backdrop = b;
}

void Backdrop_Reset(BackdropRecord* b) {
    if (!b)
        return;
    b->freeList = nullptr;
    // Runs backwards so that pool[0] ends up at the head and is handed out first.
    for (int32_t i = kBackdropInstances - 1; i >= 0; --i) {
        b->pool[i].next = b->freeList;
        b->freeList = &b->pool[i];
    }
    for (BackdropGroup& g : b->groups)
        g.active = nullptr;
}

BackdropInstance* Backdrop_Spawn(BackdropRecord* b, BackdropGroup* g) {
    if (!b || !g || g->objectCount == 0 || !b->freeList)
        return nullptr;
    const int32_t mode = b->mode;
    const int32_t axis = ScrollStrips_axis(mode);
    const bool positive = ScrollStrips_positive(mode);
    const QoVec& camera = GameCam_Main.eye;
    BackdropInstance* last = g->active;
    // New instances join at the tail, so the last one is the newest and lies furthest against the
    // movement.
    while (last && last->next)
        last = last->next;
    BackdropObject* object = &g->objects[0];
    float at = 0.0f, previous = 0.0f;
    if (!last) {
        // An empty row starts on the side where instances are removed and is built from there
        // against the movement.
        at = ScrollStrips_get(camera, axis) + (positive ? g->deleteDist : -g->deleteDist);
    } else {
        const BackdropObject* o = last->object;
        previous = ScrollStrips_length(g, o, axis);
        // The row grows against the movement: when running towards plus, the new object lies
        // before the last one on the axis and comes from its preceededBy list, otherwise from
        // followedBy.
        const int32_t n = positive ? o->preceededCount : o->followedCount;
        BackdropObject* const* list = positive ? o->preceededBy : o->followedBy;
        if (n > 0) {
            // Splits the 16-bit random number into n nearly equal parts. For n = 3 the divisor is
            // 21846, so 0 to 21845 picks 0 and 65535 picks 2.
            const int32_t pick = Rand16() / (0xFFFF / n + 1);
            object = list[std::min(pick, n - 1)];
        } else {
            // Without links the objects follow in declared order, wrapping to the first.
            const auto index = int32_t(o - g->objects);
            object = &g->objects[index + 1 < g->objectCount ? index + 1 : 0];
        }
        at = last->matrix.m[3][axis];
    }
    const float length = ScrollStrips_length(g, object, axis);
    // Positions are centres, so neighbours lie half of each length apart. Moving towards minus
    // with the camera at 0, a delete distance of 100 and objects 20 long, the first lands at -100
    // + 10 = -90 and the next at -70.
    at += (positive ? -1.0f : 1.0f) * (length + previous) / 2.0f;

    BackdropInstance* inst = b->freeList;
    // The head moves on before the memset wipes the link. The wipe also leaves next null, as the
    // tail needs.
    b->freeList = inst->next;
    std::memset(static_cast<void*>(inst), 0, sizeof *inst);
    if (last)
        last->next = inst;
    else
        g->active = inst;
    QoMtxSetIdentity(&inst->matrix);
    inst->matrix.m[3][0] = g->startPos.x;
    inst->matrix.m[3][1] = g->startPos.y;
    inst->matrix.m[3][2] = g->startPos.z;
    // Replaces the start position on the scroll axis, where Backdrop_Update uses that value as the
    // row's edge instead.
    inst->matrix.m[3][axis] = at;
    inst->object = object;
    inst->group = g;
    return inst;
}

void Backdrop_Update(BackdropRecord* b) {
    if (!b || b->groupCount <= 0)
        return;
    const float dt = GameFrameTime;
    // The first group's velocity sets the mode for all groups, x before y before z. If it is all
    // zero the previous mode stays. Each group still moves by its own velocity.
    const QoVec& v0 = b->groups[0].velocity;
    if (v0.x > 0.0f)
        b->mode = kBackdropPlusX;
    else if (v0.x < 0.0f)
        b->mode = kBackdropMinusX;
    else if (v0.y > 0.0f)
        b->mode = kBackdropPlusY;
    else if (v0.y < 0.0f)
        b->mode = kBackdropMinusY;
    else if (v0.z > 0.0f)
        b->mode = kBackdropPlusZ;
    else if (v0.z < 0.0f)
        b->mode = kBackdropMinusZ;
    const int32_t axis = ScrollStrips_axis(b->mode);
    const bool positive = ScrollStrips_positive(b->mode);
    const float camera = ScrollStrips_get(GameCam_Main.eye, axis);
    for (int32_t gi = 0; gi < std::min(b->groupCount, kBackdropGroups); ++gi) {
        BackdropGroup* g = &b->groups[gi];
        // Walks by the address of the link, so an instance can be taken out without tracking the
        // one before it.
        for (BackdropInstance** link = &g->active; *link;) {
            BackdropInstance* inst = *link;
            inst->matrix.m[3][0] += g->velocity.x * dt;
            inst->matrix.m[3][1] += g->velocity.y * dt;
            inst->matrix.m[3][2] += g->velocity.z * dt;
            const float at = inst->matrix.m[3][axis];
            const bool gone = positive ? at > camera + g->deleteDist : at < camera - g->deleteDist;
            if (gone) {
                *link = inst->next;
                // Only after the list has been joined past the instance may its next be reused for
                // the free list.
                inst->next = b->freeList;
                b->freeList = inst;
            } else {
                link = &inst->next;
            }
        }
        const float edge = camera + ScrollStrips_get(g->startPos, axis);
        for (;;) {
            // Looked up anew each round, as the spawn below adds a new tail. One long frame may
            // need several spawns to close the gap.
            BackdropInstance* last = g->active;
            while (last && last->next)
                last = last->next;
            if (last) {
                const float at = last->matrix.m[3][axis];
                if (positive ? !(at > edge) : !(at < edge))
                    break;
            }
            // Null means the group has no objects or the shared pool is empty; without this exit
            // the loop would not end.
            if (!Backdrop_Spawn(b, g))
                break;
        }
    }
}

void Backdrop_Draw(BackdropRecord* b) {
    if (!b)
        return;
    // Objects whose special was not found are skipped, leaving a gap in the row.
    for (int32_t gi = 0; gi < std::min(b->groupCount, kBackdropGroups); ++gi)
        for (BackdropInstance* inst = b->groups[gi].active; inst; inst = inst->next)
            if (inst->object && QoSpecialExists(&inst->object->special))
                GameDraw.specialDraw(&inst->object->special, &inst->matrix, nullptr);
}
