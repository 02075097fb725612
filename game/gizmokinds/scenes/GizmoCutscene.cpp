#include "game/gizmokinds/scenes/GizmoCutscene.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "game/cutscenes/CutsceneClips.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"

#include <cstdio>
#include <cstring>

namespace {

// The progress arrays.
enum : int32_t { kGizCutClipBytes, kGizCutTimes, kGizCutEventBits, kGizCutLastBytes };

GizmoCutscene* GizmoCutscene_of(GizmoBase* g) { return static_cast<GizmoCutscene*>(g); }

void GizmoCutscene_resetEvent(GizCutsceneEvent* e, int32_t k) {
    std::snprintf(e->name, sizeof e->name, "event_%u", unsigned(k));
    e->clip = -1;
    e->frame = 1;
    e->state = 0;
}

void GizmoCutscene_push(GizmoCutscene* g, int32_t clip, float value, int32_t loop) {
    // A full queue drops the request rather than overrunning it.
    if (g->queued >= kGizCutsceneQueueMax)
        return;
    g->queue[g->queued++] = GizCutsceneRequest{clip, value, loop};
}

void GizmoCutscene_updateEvents(GizmoCutscene* g) {
    if (!g->hasCurrent || !g->playing)
        return;
    for (GizCutsceneEvent& e : g->events) {
        if (e.clip != g->current.clip)
            continue;
        const int32_t state = g->playing->finished || g->playing->time >= float(e.frame) ? 1 : 0;
        if (state && !e.state)
            g->lastEvent = &e;
        e.state = state;
    }
}

void GizmoCutscene_place(GizmoCutscene* g) {
    if (!g->playing)
        return;
    if (g->ownPlace)
        QoMtxSetIdentity(&g->playing->placement);  // the level's base matrix
    else
        g->GetWorldMatrix(&g->playing->placement);
}

int32_t GizmoCutscene_tableIndex(const GizmoCutscene* g, const CutsceneTableEntry* e) {
    return CutsceneTable_IndexOf(Gizmo_GetWorld(g), e);
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoCutscene::GizmoCutscene() {
    for (int32_t k = 0; k < kGizCutsceneEvents; ++k)
        GizmoCutscene_resetEvent(&events[k], k);
}

GizmoCutscene::~GizmoCutscene() {
    if (playing)
        Cutscene_ReleaseInstance(playing);
}

int GizmoCutscene::GetOutputCount() {
    for (int32_t k = kGizCutsceneEvents - 1; k >= 0; --k)
        if (events[k].clip >= 0)
            return k + 1;
    return 0;
}

int GizmoCutscene::GetOutput(int index, int) {
    return index >= 0 && index < kGizCutsceneEvents ? events[index].state : 0;
}

const char* GizmoCutscene::GetOutputName(int index) {
    return index >= 0 && index < kGizCutsceneEvents ? events[index].name : nullptr;
}

int GizmoCutscene::SetActive(int on) {
    return GizmoCutscene_SetActive(this, on, Gizmo_GetWorld(this));
}

void GizmoCutscene::Init(WorldInfo* world) {
    lastEvent = nullptr;
    GizmoCutscene_SetActive(this, 1, world);
}

int GizmoCutscene::LoadData(WorldInfo* world, int) {
    GizmoCutscene_Stop(this);
    clipCount = 0;
    queued = 0;
    const int32_t n = BinFileReadByte();
    for (int32_t i = 0; i < n; ++i) {
        char first[kGizNameField] = {};
        char second[kGizNameField] = {};
        GizRead_String(first, kGizNameField);
        GizRead_String(second, kGizNameField);
        for (int32_t t = 0; t < CutsceneTable_Count(world); ++t) {
            const CutsceneTableEntry* e = CutsceneTable_Get(world, t);
            if (e && e->name && e->secondName && QoStrICmp(e->name, first) == 0 &&
                QoStrICmp(e->secondName, second) == 0) {
                GizmoCutscene_AddClip(this, e);
                break;
            }
        }
    }
    ownPlace = BinFileReadByte();
    for (GizCutsceneEvent& e : events) {
        char name[kGizCutsceneEventName] = {};
        if (GizRead_String(name, kGizCutsceneEventName) > 0)
            QoStrNCpy(e.name, name, kGizCutsceneEventName);
        e.clip = BinFileReadInt();
        e.frame = BinFileReadUInt();
    }
    return 1;
}

int GizmoCutscene::SaveData(GizSaveContext*) {
    GizWrite_UChar(uint8_t(clipCount));
    for (int32_t i = 0; i < clipCount; ++i) {
        GizWrite_String(clips[i]->name);
        GizWrite_String(clips[i]->secondName);
    }
    GizWrite_UChar(ownPlace);
    for (const GizCutsceneEvent& e : events) {
        GizWrite_String(e.name);
        GizWrite_Int(e.clip);
        GizWrite_UInt(e.frame);
    }
    return 1;
}

void GizmoCutscene::SetPosition(const QoVec* p) {
    if (!p)
        return;
    position = *p;
    if (templateGizmo)
        OnInstanceMoved(1);
    GizmoCutscene_place(this);
}

// ---------------------------------------------------------------------------
// Operations

int32_t GizmoCutscene_SetActive(GizmoCutscene* g, int32_t on, WorldInfo*) {
    if (!g)
        return 0;
    if (on)
        g->flags |= kGizmoActive;
    else
        g->flags &= uint16_t(~kGizmoActive);
    if (g->clipCount <= 0)
        return 0;
    if (!on) {
        GizmoCutscene_Stop(g);
        return 1;
    }
    if (!Cutscene_GizmosHeld && g->queued == 0)
        GizmoCutscene_push(g, 0, 0.0f, 1);
    return 1;
}

void GizmoCutscene_Stop(GizmoCutscene* g) {
    if (!g)
        return;
    if (g->playing)
        Cutscene_ReleaseInstance(g->playing);
    const bool had = g->playing || g->hasCurrent;
    g->playing = nullptr;
    g->hasCurrent = false;
    if (had)
        Cutscene_AfterCutscene();
}

void GizmoCutscene_QueueNext(GizmoCutscene* g, int32_t clip, int32_t transitionClip) {
    if (!g || clip < 0 || clip >= g->clipCount)
        return;
    if (transitionClip >= 0 && transitionClip < g->clipCount)
        GizmoCutscene_push(g, transitionClip, 0.0f, 0);
    GizmoCutscene_push(g, clip, 0.0f, 1);
}

void GizmoCutscene_Queue(GizmoCutscene* g, int32_t clip, float value) {
    if (g && clip >= 0 && clip < g->clipCount)
        GizmoCutscene_push(g, clip, value, 1);
}

void GizmoCutscene_AddClip(GizmoCutscene* g, const CutsceneTableEntry* entry) {
    if (!g || !entry || g->clipCount >= kGizCutsceneClipsMax)
        return;
    for (int32_t i = 0; i < g->clipCount; ++i)
        if (g->clips[i] == entry)
            return;
    g->clips[g->clipCount++] = entry;
    // Table order: entries are kept by their place in the level's table.
    for (int32_t i = g->clipCount - 1; i > 0; --i) {
        if (GizmoCutscene_tableIndex(g, g->clips[i - 1]) <=
            GizmoCutscene_tableIndex(g, g->clips[i]))
            break;
        const CutsceneTableEntry* t = g->clips[i - 1];
        g->clips[i - 1] = g->clips[i];
        g->clips[i] = t;
    }
}

void GizmoCutscene_ResetEventsOfClip(GizmoCutscene* g, const CutsceneTableEntry* entry) {
    if (!g)
        return;
    for (int32_t i = 0; i < g->clipCount; ++i) {
        if (g->clips[i] != entry)
            continue;
        for (int32_t k = 0; k < kGizCutsceneEvents; ++k)
            if (g->events[k].clip == i) {
                char name[kGizCutsceneEventName];
                std::memcpy(name, g->events[k].name, sizeof name);
                GizmoCutscene_resetEvent(&g->events[k], k);
                std::memcpy(g->events[k].name, name, sizeof name);
            }
    }
}

int32_t GizmoCutscene_GetCamera(GizmoCutscene* g, QoMtx* matrix, float* lens) {
    if (!g || !g->playing || !g->playing->entry || !g->playing->entry->hasCamera)
        return 0;
    if (matrix)
        *matrix = g->playing->entry->camera;
    if (lens)
        *lens = g->playing->entry->lens;
    return 1;
}

void GizmoCutscene_Update(GizmoCutscene* g, WorldInfo* world, float) {
    if (!g)
        return;
    if (g->playing && g->hasCurrent && g->current.value > 1.0f)
        g->current.value = 0.0f;
    GizmoCutscene_updateEvents(g);
    if (g->queued == 0)
        return;
    if (g->hasCurrent) {
        const bool ended = g->playing && g->playing->finished;
        if (!(g->current.loop || ended))
            return;
    }
    if (g->playing)
        g->playing->flags &= ~kCutsceneInstHeld;
    const GizCutsceneRequest next = g->queue[0];
    for (int32_t i = 1; i < g->queued; ++i)
        g->queue[i - 1] = g->queue[i];
    --g->queued;
    GizmoCutscene_Stop(g);
    if (next.clip < 0 || next.clip >= g->clipCount)
        return;
    CutsceneInstance* c = Cutscene_StartClip(world, g->clips[next.clip]);
    if (!c)
        return;
    g->playing = c;
    g->current = next;
    g->hasCurrent = true;
    GizmoCutscene_place(g);
    c->flags &= ~kCutsceneInstPlaced;
    if (next.loop)
        c->flags |= kCutsceneInstLoops;
    Cutscene_EnterState();
    GizmoCutscene_updateEvents(g);
}

void GizmoCutscene_SetClipScenesHidden(GizmoCutscene* g, int32_t on) {
    if (!g)
        return;
    constexpr uint32_t kBits = kLevelEditorSceneAnimated | kLevelEditorSceneShown;
    for (int32_t i = 0; i < g->clipCount; ++i) {
        const char* name = g->clips[i] ? g->clips[i]->name : nullptr;
        SceneSlot* slot =
            name ? g_levelEditor.GetSceneSlot(g_levelEditor.FindSceneSlotByName(name)) : nullptr;
        if (!slot || slot->kind == kSceneSlotFree)
            continue;
        if (on)
            slot->flags &= ~kBits;
        else
            slot->flags |= kBits;
    }
}

int32_t GizmoCutscenes_UseClip(GizmoManager* manager, const CutsceneTableEntry* cutscene) {
    if (!dynamic_cast<GizmoCutsceneManager*>(manager) || !cutscene)
        return 0;
    for (GizmoBase* b = manager->gizmos.Head(); b; b = b->Next()) {
        const GizmoCutscene* g = GizmoCutscene_of(b);
        for (int32_t i = 0; i < g->clipCount; ++i)
            if (g->clips[i] == cutscene)
                return 1;
    }
    return 0;
}

int32_t GizmoCutscenes_UseName(GizmoManager* manager, const char* name) {
    if (!dynamic_cast<GizmoCutsceneManager*>(manager) || !name)
        return 0;
    for (GizmoBase* b = manager->gizmos.Head(); b; b = b->Next()) {
        const GizmoCutscene* g = GizmoCutscene_of(b);
        for (int32_t i = 0; i < g->clipCount; ++i)
            if (g->clips[i]->name && QoStrICmp(g->clips[i]->name, name) == 0)
                return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoCutsceneManager::Update(WorldInfo* world, float dt) {
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next())
        GizmoCutscene_Update(GizmoCutscene_of(b), world, dt);
}

void* GizmoCutsceneManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    if (n <= 0)
        return nullptr;
    auto* record = new GizmoProgress(4);
    if (!record)
        return nullptr;
    for (int32_t k : {kGizCutClipBytes, kGizCutEventBits, kGizCutLastBytes})
        if (GizmoProgressItem* a = record->Item(k))
            a->AllocateBytes(n);
    if (GizmoProgressItem* t = record->Item(kGizCutTimes))
        t->AllocateEntries(n, 4);
    if (GizmoProgressItem* last = record->Item(kGizCutLastBytes))
        last->FillBytes(255);
    return record;
}

void GizmoCutsceneManager::StoreProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    int32_t i = 0;
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next(), ++i) {
        const GizmoCutscene* g = GizmoCutscene_of(b);
        if (GizmoProgressItem* a = record->Item(kGizCutClipBytes))
            a->SetByte(i, g->hasCurrent ? g->current.clip : 255);
        if (GizmoProgressItem* a = record->Item(kGizCutTimes))
            a->SetFloat(i, g->playing ? g->playing->time : 0.0f);
        int32_t bits = 0;
        for (int32_t k = 0; k < kGizCutsceneEvents; ++k)
            bits |= g->events[k].state ? 1 << k : 0;
        if (GizmoProgressItem* a = record->Item(kGizCutEventBits))
            a->SetByte(i, bits);
        if (GizmoProgressItem* a = record->Item(kGizCutLastBytes))
            a->SetByte(i, g->lastEvent ? int32_t(g->lastEvent - g->events) : 255);
    }
}

void GizmoCutsceneManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next(), ++i) {
        GizmoCutscene* g = GizmoCutscene_of(b);
        g->Init(world);
        if (!record)
            continue;
        const GizmoProgressItem* clip = record->Item(kGizCutClipBytes);
        const GizmoProgressItem* time = record->Item(kGizCutTimes);
        const GizmoProgressItem* bits = record->Item(kGizCutEventBits);
        const GizmoProgressItem* last = record->Item(kGizCutLastBytes);
        const int32_t c = clip ? clip->GetByte(i) : 255;
        if (c < g->clipCount)
            GizmoCutscene_push(g, c, time ? time->GetFloat(i) : 0.0f, 1);
        const int32_t states = bits ? bits->GetByte(i) : 0;
        for (int32_t k = 0; k < kGizCutsceneEvents; ++k)
            g->events[k].state = (states >> k) & 1;
        const int32_t l = last ? last->GetByte(i) : 255;
        g->lastEvent = l < kGizCutsceneEvents ? &g->events[l] : nullptr;
    }
}

int GizmoCutsceneManager::GetSectionVersion() { return 0; }

GizmoBase* GizmoCutsceneManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoCutscene;
}

GizmoCutscene* GizmoCutsceneManager::FindByName(const char* name) {
    if (!name)
        return nullptr;
    for (GizmoBase* b = gizmos.Head(); b; b = b->Next())
        if (Gizmo_NameIs(b, name))
            return GizmoCutscene_of(b);
    return nullptr;
}

GizmoManager* GizmoCutscene_CreateManager(WorldInfo* world) {
    if (GizKind_Cutscene < 0 || GizKind_Cutscene >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoCutsceneManager(world, uint16_t(GizKind_Cutscene));
}

void GizmoCutscene_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "GizCutscene";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoCutscene_CreateManager;
    desc->callbacks.flags = 0xC0;
    GizKind_Cutscene = kind;
}
