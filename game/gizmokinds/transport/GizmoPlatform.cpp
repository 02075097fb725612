/*
 * Runs a gizmo made of a top piece on a column, which is built from pieces of 8, 4, 2 and 1 units
 * to match a height byte. Describing the kind sets its number, which manager creation and both
 * lookups need; the manager then finds the shared models by name, and a new gizmo gets its own
 * copy of the top. Changing the height only sets the field: the manager places the tops in
 * PostUpdate and works out the columns anew in Draw.
 */
#include "game/gizmokinds/transport/GizmoPlatform.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/transport/TransportParts.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelBorrow.h"

#include <cmath>
#include <cstring>

// The index is shared: one number picks the name, the length in units, the manager's model handle
// and a piece's object. Entry 0 is the top.
const char* const kPlatformObjectNames[kPlatformObjects] = {"platformtop", "platform1", "platform2",
                                                            "platform4", "platform8"};
const int32_t kPlatformObjectUnits[kPlatformObjects] = {0, 1, 2, 4, 8};

namespace {

GizmoPlatform* Platform_of(GizmoBase* g) { return static_cast<GizmoPlatform*>(g); }

void Platform_showTop(GizmoPlatform* p, int on) {
    if (p->top && p->top->sceneObject)
        p->top->sceneObject->SetVisible(on ? 1 : 0);
}

// The matrix of a piece y above the position: turned by the three angles,
// its axes scaled by s.
QoMtx Platform_pieceMatrix(const QoVec& at, uint16_t ax, uint16_t ay, uint16_t az, float s,
                           float y) {
    QoMtx m;
    Gizmo_MtxFromAngles(&m, ax, ay, az);
    // The up axis is taken before the scaling because the column builder's y already includes the
    // scale. Taken afterwards, a scale of 2 would raise a piece to four times its unscaled height
    // instead of twice.
    const QoVec up = {m.m[1][0], m.m[1][1], m.m[1][2]};
    for (int r = 0; r < 3 && s != 1.0f; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= s;
    m.m[3][0] = at.x + up.x * y;
    m.m[3][1] = at.y + up.y * y;
    m.m[3][2] = at.z + up.z * y;
    return m;
}

}  // namespace

// Works from the top down, taking the longest piece that still fits; a piece's y is its upper end.
// At scale 1 a height of 13 gives object 4 at 13 units, object 3 at 5 and object 1 at 1, and
// returns 3, or 4 with the top. A height of 0 gives no column.
int32_t GizmoPlatform_ColumnPieces(int32_t h, float s, int32_t withTop, PlatformPiece* out,
                                   int32_t room) {
    int32_t n = 0;
    float y = s * float(h) * kPlatformUnit;
    if (withTop && n < room)
        out[n++] = {0, y};
    for (int32_t left = h; left > 0;) {
        const int32_t object = left >= 8 ? 4 : left >= 4 ? 3 : left >= 2 ? 2 : 1;
        // Once out is full nothing more is stored or counted, so the lowest pieces are the ones
        // dropped.
        if (n < room)
            out[n++] = {object, y};
        y -= s * float(kPlatformObjectUnits[object]) * kPlatformUnit;
        left -= kPlatformObjectUnits[object];
    }
    return n;
}

// ---------------------------------------------------------------------------
// The platform

GizmoPlatform::~GizmoPlatform() {
    WorldInfo* w = Gizmo_GetWorld(this);
    auto* list = w ? static_cast<ZuboSpecialList*>(w->specialList) : nullptr;
    // Only a copy added at run time is deleted from the world's list; otherwise the pointer is
    // just cleared.
    if (top && list && top->IsRunTimeInstance())
        list->Delete(top);
    top = nullptr;
}

int GizmoPlatform::GetOutputCount() { return 1; }

int GizmoPlatform::GetOutput(int, int) {
    return (flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive) ? 1 : 0;
}

const char* GizmoPlatform::GetOutputName(int index) { return index == 0 ? "Active" : nullptr; }

void GizmoPlatform::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    Platform_showTop(this, on);
}

void GizmoPlatform::SetLayer(int layerIn, int keepHigher) {
    if (top)
        top->SetMinAnimLevel(layerIn, keepHigher);
}

void GizmoPlatform::Init(WorldInfo*) {
    flags |= kGizmoVisible | kGizmoActive;
    Platform_showTop(this, 1);
    UpdatePlacement();
}

int GizmoPlatform::LoadData(WorldInfo*, int v) {
    // Sections below version 3 hold a 16-byte name and the position ahead of the fields SaveData
    // writes. They must be read first, or yaw and height would come from the wrong bytes.
    if (v < 3) {
        char old[16] = {};
        BinFileRead(old, 16);
        std::memset(name, 0, sizeof name);
        std::memcpy(name, old, 16);
        name[16] = 0;
        BinFileReadVec(&position);
    }
    angleY = BinFileReadUShort();
    height = BinFileReadByte();
    if (BinFileBytesPastEnd() > 0)
        return 0;
    return v > 1 ? 1 : 2;
}

int GizmoPlatform::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleY);
    GizWrite_UChar(height);
    return 1;
}

void GizmoPlatform::LoadInstanceData(WorldInfo*, int value) {
    // Data of version 3 or lower has no height byte, so the height stays as it was.
    if (value > 3)
        height = BinFileReadByte();
}

void GizmoPlatform::SaveInstanceData(GizSaveContext*) { GizWrite_UChar(height); }

void GizmoPlatform::UpdatePlacement() {
    if (!top)
        return;
    const QoMtx m = Platform_pieceMatrix(position, angleX, angleY, angleZ, 1.0f, 0.0f);
    top->SetWorldMatrix(&m);
}

int GizmoPlatform::GetParamCount() { return 1; }

int GizmoPlatform::GetDefaultParam() { return 0; }

int GizmoPlatform::GetParamHandle(int index, QoVec* out) {
    if (index != 0 || !out)
        return 0;
    *out = {position.x, position.y + float(height) * kPlatformUnit, position.z};
    return 1;
}

const char* GizmoPlatform::GetParamName(int index) { return index == 0 ? "Height" : ""; }

float GizmoPlatform::GetParamValue(int index) { return index == 0 ? float(height) : 0.0f; }

void GizmoPlatform::SetParamValue(int index, float value) {
    // Non-finite values are ignored because converting them to an integer is undefined. The
    // fraction is cut off, so 9.8 gives 9.
    if (index == 0 && std::isfinite(value))
        height = uint8_t(int64_t(value) & 0xFF);
}

// Up wins over down: with both set at the upper limit the height stays put. The result is 1 only
// when the height changed, so a step against a limit gives 0.
int GizmoPlatform::StepParam(int index, int, int up, int down, int, int) {
    if (index != 0)
        return 0;
    const uint8_t before = height;
    if (up && height < kPlatformMaxHeight)
        ++height;
    else if (!up && down && height > kPlatformMinHeight)
        --height;
    return height != before ? 1 : 0;
}

void GizmoPlatform::SetHiddenByCutscene(int on) {
    // The visible flag is left alone, so when the hiding ends a platform already switched
    // invisible stays hidden.
    if (top && top->sceneObject)
        top->sceneObject->SetVisible(on ? 0 : ((flags & kGizmoVisible) ? 1 : 0));
}

// ---------------------------------------------------------------------------
// The manager

void GizmoPlatformManager::PostUpdate(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPlatform* p = Platform_of(g);
        if (!p->top)
            continue;
        // Placing the top on each update is what makes a new height show, since StepParam,
        // SetParamValue and CloneGizmo write only the field.
        const QoMtx m = Platform_pieceMatrix(p->position, 0, p->angleY, 0, 1.0f,
                                             float(p->height) * kPlatformUnit);
        p->top->SetWorldMatrix(&m);
    }
}

void GizmoPlatformManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        if (!(g->flags & kGizmoVisible))
            continue;
        // Flag 1 leaves the top out, as the platform's own copy is drawn just after; height 0
        // selects the platform's own height.
        DrawPreview(g, &g->position, 0, g->angleY, 0, 1.0f, 0, 1, 0.0f);
        // The top's copy is a stand-alone object no scene list draws.
        if (ZuboSpecial* top = Platform_of(g)->top)
            if (const QoHSpecial* h = top->GetHandle()) {
                const QoMtx m = Platform_pieceMatrix(g->position, 0, g->angleY, 0, 1.0f,
                                                     float(Platform_of(g)->height) * kPlatformUnit);
                QoSpecialDrawAt(h, &m);
            }
    }
}

int GizmoPlatformManager::DrawPreview(GizmoBase* gizmo, const QoVec* position, uint16_t angleX,
                                      uint16_t angleY, uint16_t angleZ, float scale, uint32_t,
                                      int flag, float heightIn) {
    GizmoPlatform* p = GizmoPlatform_From(gizmo);
    if (!p || !position)
        return 1;
    // A height passed in is cut to whole units, so 0.5 draws no column.
    const int32_t h = heightIn > 0.0f ? int32_t(heightIn) : int32_t(p->height);
    PlatformPiece pieces[kPlatformMaxHeight * 2 + 2];
    const int32_t n = GizmoPlatform_ColumnPieces(h, scale, flag ? 0 : 1, pieces,
                                                 int32_t(sizeof pieces / sizeof pieces[0]));
    for (int32_t i = 0; i < n; ++i) {
        const QoHSpecial* handle = &objects[pieces[i].object];
        // Pieces whose model was not found are skipped; the others keep their places.
        if (!QoSpecialExists(handle))
            continue;
        const QoMtx m = Platform_pieceMatrix(*position, angleX, angleY, angleZ, scale, pieces[i].y);
        QoSpecialDraw(handle, &m, kPlatformPieceDrawFlags);
    }
    return 1;
}

void* GizmoPlatformManager::CreateProgress(WorldInfo*) {
    // Array 0 holds active and array 1 visible, one bit per platform. With no platforms there is
    // no record, so storing and restoring accept null.
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoPlatformManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoPlatform_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        if (GizmoProgressItem* item = record->Item(0))
            item->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* item = record->Item(1))
            item->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void GizmoPlatformManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    // Bits are matched by place in the list, so the order must be the same as when they were
    // stored.
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Init turns both flags on, so it has to run before the stored bits are applied. With no
        // record the platform stays that way; a record lacking an array passes off for that flag.
        g->Init(world);
        if (!record)
            continue;
        const GizmoProgressItem* a = record->Item(0);
        const GizmoProgressItem* v = record->Item(1);
        g->SetActive(a && a->GetBit(i));
        g->SetVisible(v && v->GetBit(i));
    }
}

int GizmoPlatformManager::GetSectionVersion() { return kPlatformSectionVersion; }

void GizmoPlatformManager::AfterLevelLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (ZuboSpecial* t = Platform_of(g)->top)
            t->flags |= kPlatformTopLoadedFlag;
}

// Each platform needs its own copy of the top to move and hide it separately. With no world, list
// or level model the platform is still made, with a null top that the other methods test for.
GizmoBase* GizmoPlatformManager::CreateGizmo(WorldInfo* world, const QoVec*, uint16_t) {
    auto* p = new GizmoPlatform;
    if (!p)
        return nullptr;
    auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr;
    const ZuboSpecial* definition =
        list ? Transport_LevelSpecial(world, kPlatformObjectNames[0]) : nullptr;
    if (definition && (p->top = list->Add(definition, nullptr, nullptr, 0)))
        Platform_showTop(p, 0);
    return p;
}

GizmoBase* GizmoPlatformManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                            const QoVec* position, uint16_t, uint16_t yaw, uint16_t,
                                            void*) {
    GizmoPlatform* from = GizmoPlatform_From(source);
    GizmoPlatformManager* m = GizmoPlatform_GetManager(world);
    if (!from || !m)
        return nullptr;
    // Yaw and position come from the caller and the height from the source; the other two angles
    // are not used.
    GizmoPlatform* p = GizmoPlatform_From(m->AddGizmo(world, position, yaw, 0));
    if (p)
        p->height = from->height;
    return p;
}

// ---------------------------------------------------------------------------
// The kind

GizmoPlatform* GizmoPlatform_From(const void* gizmo) {
    auto* header = static_cast<const GIZMO*>(gizmo);
    // The negative test matters: cut to a byte, -1 would become 255 and match a header holding
    // 255.
    if (!header || !header->classFlag || GizKind_Platform < 0 ||
        header->kindIndex != uint8_t(GizKind_Platform))
        return nullptr;
    return static_cast<GizmoPlatform*>(static_cast<GizmoBase*>(const_cast<GIZMO*>(header)));
}

GizmoPlatformManager* GizmoPlatform_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Platform < 0)
        return nullptr;
    return dynamic_cast<GizmoPlatformManager*>(Gizmos_GetManager(world->gizmos, GizKind_Platform));
}

void GizmoPlatform_ResetProgress(WorldInfo*, void* progress) {
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

GizmoManager* GizmoPlatformManager_Create(WorldInfo* world) {
    if (GizKind_Platform < 0 || GizKind_Platform >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoPlatformManager(world, uint16_t(GizKind_Platform));
    // The handles are found once, in the order of the names, and serve the columns of all the
    // manager's platforms.
    if (m && world)
        for (int32_t i = 0; i < kPlatformObjects; ++i)
            Level_FindSceneObject(nullptr, world, &m->objects[i], kPlatformObjectNames[i]);
    return m;
}

// The defaults must be copied first, or they would wipe the fields set here. Storing the kind
// number is what opens the casts, the manager lookup and creation, which give null while it is
// negative.
void GizmoPlatform_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Platform";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoPlatformManager_Create;
    desc->callbacks.progressDefaults = GizmoPlatform_ResetProgress;
    desc->callbacks.flags = 0x182;
    GizKind_Platform = kind;
}
