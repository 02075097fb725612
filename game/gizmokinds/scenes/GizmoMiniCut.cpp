/*
 * Loads and saves short camera sequences, points their shots at live positions and queues them
 * with the camera. Switching a gizmo on resolves the shot targets first and plays second, because
 * playing reads the pointers that resolving sets. If the camera is busy the gizmo is left waiting,
 * and the manager's per-frame update starts it once the camera's mode is back to 0. The same
 * update moves the state on by watching that mode, and the outputs are read from the state alone.
 */
#include "game/gizmokinds/scenes/GizmoMiniCut.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AISets.h"
#include "game/characters/gameobject.h"
#include "game/flow/CamShots.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"

#include <cmath>
#include <cstring>

namespace {

GizmoMiniCut* GizmoMiniCut_of(GizmoBase* g) { return static_cast<GizmoMiniCut*>(g); }

// A length byte and that many characters into a field of 32 (31 kept).
void GizmoMiniCut_readName(char* field) {
    // The whole name is read, even past the 31 characters kept, so the next field starts at the
    // right byte: a length of 40 reads 40 and keeps 31.
    const int32_t n = BinFileReadByte();
    char buffer[256] = {};
    BinFileRead(buffer, n);
    // Clearing all 32 bytes first leaves a closing zero after even a 31-character name.
    std::memset(field, 0, 32);
    std::memcpy(field, buffer, n < 31 ? n : 31);
}

// Writes the length byte and the characters without a closing zero, the form GizmoMiniCut_readName
// expects.
void GizmoMiniCut_writeName(const char* name) {
    const int32_t n = int32_t(strnlen(name, 31));
    GizWrite_UChar(uint8_t(n));
    GizWrite_Bytes(name, n);
}

// The order of reads is the shot's file layout and must stay in step with the loop in SaveData.
// The target is a run-time pointer and is not in the file.
void GizmoMiniCut_readShot(MiniCutShot* s) {
    GizmoMiniCut_readName(s->name);
    BinFileReadVec(&s->fallback);
    s->distance = BinFileReadFloat();
    s->angleX = uint16_t(BinFileReadShort());
    s->angleY = uint16_t(BinFileReadShort());
    s->angleZ = uint16_t(BinFileReadShort());
    s->lead = BinFileReadFloat();
    s->hold = BinFileReadFloat();
    s->target = nullptr;
}

// 65536 units make a full turn, so 16384 gives a quarter turn, about 1.5708.
float GizmoMiniCut_radians(uint16_t a) { return float(a) * (6.28318530718f / 65536.0f); }

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

int GizmoMiniCut::GetOutputCount() { return 2; }

int GizmoMiniCut::GetOutput(int index, int) {
    if (index == 0)
        return state == kMiniCutPlayed ? 1 : 0;
    if (index == 1)
        return state == kMiniCutCameraTaken || state == kMiniCutPlayed ? 1 : 0;
    return 0;
}

const char* GizmoMiniCut::GetOutputName(int index) {
    return index == 0 ? "Played" : index == 1 ? "Playing" : "Unknown!";
}

// Resolving also puts the state back to idle, so switching on a gizmo that has played drops both
// outputs to 0 before it starts again.
int GizmoMiniCut::SetActive(int on) {
    if (!on)
        return 0;
    MiniCut_ResolveTargets(this, Gizmo_GetWorld(this));
    MiniCut_Play(this);
    return 0;
}

// Version 3 starts with an integer that is read and dropped; the options byte exists from version
// 2 on, and a version 1 record keeps the default 0.
int GizmoMiniCut::LoadData(WorldInfo*, int v) {
    if (v == 3)
        (void)BinFileReadInt();
    GizmoMiniCut_readName(name);
    if (v >= 2)
        options = uint8_t(BinFileReadByte() & 1);
    for (float& t : timing)
        t = BinFileReadFloat();
    const int32_t count = BinFileReadByte();
    shotCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Shots past the array are read into a scratch record and dropped.
        MiniCutShot scratch{};
        MiniCutShot* s = i < kMiniCutShotsMax ? &shots[i] : &scratch;
        GizmoMiniCut_readShot(s);
        // Counts stored shots only, so shotCount stays within the array: a record of 40 shots ends
        // with 32.
        if (i < kMiniCutShotsMax)
            ++shotCount;
    }
    return v == 3 ? 1 : 0;
}

// Writes the version 3 layout, including the leading integer that LoadData drops.
int GizmoMiniCut::SaveData(GizSaveContext*) {
    GizWrite_Int(0);
    GizmoMiniCut_writeName(name);
    GizWrite_UChar(options & 1);
    for (float t : timing)
        GizWrite_Float(t);
    GizWrite_UChar(uint8_t(shotCount));
    for (int32_t i = 0; i < shotCount; ++i) {
        const MiniCutShot& s = shots[i];
        GizmoMiniCut_writeName(s.name);
        GizWrite_Vec3(&s.fallback);
        GizWrite_Float(s.distance);
        GizWrite_Short(int16_t(s.angleX));
        GizWrite_Short(int16_t(s.angleY));
        GizWrite_Short(int16_t(s.angleZ));
        GizWrite_Float(s.lead);
        GizWrite_Float(s.hold);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Playing

QoVec MiniCut_CameraPoint(const MiniCutShot& shot, const QoVec& target) {
    // With distance 10, angleX 0 and angleY 16384 the point lies 10 units along +x from the
    // target; with angleX 16384 it lies 10 units below it. angleZ does not move the point and is
    // only handed on with the shot.
    const float ax = GizmoMiniCut_radians(shot.angleX);
    const float ay = GizmoMiniCut_radians(shot.angleY);
    // (0, 0, d) about X: (0, -d sin ax, d cos ax); then about Y.
    const float y = -shot.distance * std::sin(ax);
    const float z0 = shot.distance * std::cos(ax);
    QoVec p = {};
    p.x = target.x + z0 * std::sin(ay);
    p.y = target.y + y;
    p.z = target.z + z0 * std::cos(ay);
    return p;
}

// The first match wins, in the order character, special, locator. The pointers lead into objects
// the gizmo does not own, so they hold only while those objects exist.
void MiniCut_ResolveTargets(GizmoMiniCut* g, WorldInfo* world) {
    if (!g)
        return;
    g->state = kMiniCutIdle;
    AISys* ai = AISys_Get();
    for (int32_t i = 0; i < g->shotCount && i < kMiniCutShotsMax; ++i) {
        MiniCutShot& s = g->shots[i];
        // Set before any lookup, so an empty or unmatched name still leaves a usable pointer, here
        // into the gizmo itself.
        s.target = &s.fallback;
        if (!s.name[0])
            continue;
        if (GameObject* ch = ai ? AISys_FindCharByName(ai, s.name) : nullptr) {
            s.target = &ch->pos;
            continue;
        }
        QoHSpecial special{};
        if (world && world->levelScene && QoSpecialFind(world->levelScene, &special, s.name) &&
            QoSpecialExists(&special)) {
            if (const QoVec* p = QoSpecialGetPosition(&special)) {
                s.target = p;
                continue;
            }
        }
        if (AILOCATOR* locator = ai ? AISys_GetLocatorPos(ai, s.name) : nullptr)
            s.target = reinterpret_cast<const QoVec*>(locator);  // its position first
    }
}

// While the block byte is set the state is left alone: an idle gizmo stays idle and is not
// retried, a waiting one is tried again at the next update.
void MiniCut_Play(GizmoMiniCut* g) {
    if (!g || MiniCut_BlockByte)
        return;
    // No shot director exists in this game: the camera's mode alone decides.
    if (GameCam_Mode() != 0) {
        g->state = kMiniCutWaiting;
        return;
    }
    for (int32_t i = 0; i < g->shotCount; ++i) {
        const MiniCutShot& s = g->shots[i];
        // Covers a gizmo played before its targets were resolved.
        const QoVec* target = s.target ? s.target : &s.fallback;
        const QoVec point = MiniCut_CameraPoint(s, *target);
        GameCam_UseViewNearestPoint(&point, g->timing[2], g->timing[3]);
        // The first shot's flags differ from the later ones by bit 512; a single shot is both
        // first and last.
        uint32_t flags = i == 0 ? 655u : 143u;
        if (i == g->shotCount - 1)
            flags |= kCamShotLast;
        // The tests differ at zero: a lead of 0 still sets its flag, while a hold of 0 does not.
        if (s.lead >= 0.0f)
            flags |= kCamShotLead;
        if (s.hold > 0.0f)
            flags |= kCamShotHold;
        CamShot_Queue(flags, s.distance, s.angleX, s.angleY, s.angleZ, target, &point, g->timing,
                      s.lead, s.hold, 255, 2);
        if (g->options & 1)
            CamShot_SetRestore(1);
    }
    g->state = kMiniCutStarted;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoMiniCutManager::PostUpdate(WorldInfo*, float) {
    // Each gizmo takes at most one step per update: waiting to started, started to camera taken
    // once the mode leaves 0, then played when it returns to 0.
    const int32_t mode = GameCam_Mode();
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next()) {
        GizmoMiniCut* g = GizmoMiniCut_of(b);
        if (g->state == kMiniCutWaiting && mode == 0)
            MiniCut_Play(g);
        else if (g->state == kMiniCutStarted && mode != 0)
            g->state = kMiniCutCameraTaken;
        else if (g->state == kMiniCutCameraTaken && mode == 0)
            g->state = kMiniCutPlayed;
    }
}

// The progress data is ignored; a null world falls back to the manager's own.
void GizmoMiniCutManager::RestoreProgress(WorldInfo* world, void*) {
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next())
        MiniCut_ResolveTargets(GizmoMiniCut_of(b), world ? world : GetWorld());
}

int GizmoMiniCutManager::GetSectionVersion() { return kMiniCutSectionVersion; }

GizmoBase* GizmoMiniCutManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoMiniCut;
}

// Needs GizmoMiniCut_Describe to have stored the kind number; the range check also keeps the cast
// to 16 bits from changing it.
GizmoManager* GizmoMiniCutManager_Create(WorldInfo* world) {
    if (GizKind_MiniCut < 0 || GizKind_MiniCut >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoMiniCutManager(world, uint16_t(GizKind_MiniCut));
}

// The callbacks start from an empty set, so none of the default ones remain.
void GizmoMiniCut_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "MiniCut";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks = GizmoTypeCallbacks{};
    desc->callbacks.createManager = GizmoMiniCutManager_Create;
    desc->callbacks.flags = 0x80;
    GizKind_MiniCut = kind;
}
