/*
 * Runs the sockets that join builder-made objects: each is plugged into one gizmo, and in sockets
 * wait for the out sockets matched to them. Plugging or loading sets the plugged gizmo, and
 * GizmoSockets_BuildLinks then collects the matching out sockets into each in socket's list and
 * sets the mode of the gizmo it is plugged into. From there PostUpdate advances the timers and
 * sets the on bit that GetOutput reports and Draw shows. Names have to be resolved by PostLoad
 * before links are built, because unplugged in sockets are passed over.
 */
#include "game/gizmokinds/flow/GizmoSocket.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qolangtext.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/FlowKindShared.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamedraw.h"
#include "game/maths/swarmmaths.h"

#include <cmath>

namespace {

using GizmoSocketLink = CMList<GizmoSocket*>::Node;

constexpr const char* kGizmoSocketModels[kGizmoSocketTypes] = {"ConnectionIn", "ConnectionOut"};
constexpr const char* kGizmoSocketTemplates[kGizmoSocketTypes] = {"ConnectionIn_So",
                                                                  "ConnectionOut_So"};
// The progress arrays.
enum : int32_t { kGizmoSocketActiveBits, kGizmoSocketVisibleBits };
// Builder mode words in which the links are drawn.
constexpr int32_t kGizmoSocketBuilderPlay = 0;
constexpr int32_t kGizmoSocketBuilderEdit = 1;
// The link line's ends: raised by this many times the height scale above the
// socket, and this much above the plugged gizmo.
constexpr float kGizmoSocketLineRise = 10.0f * 0.4f;
constexpr float kGizmoSocketHeightScale = 1.0f;
constexpr float kGizmoSocketGizmoRise = 0.1f;
// Limit on the projected x and y of the countdown text; Draw skips the text beyond it.
constexpr float kGizmoSocketTextReach = 1.1f;

GizmoSocketLink* GizmoSocket_next(GizmoSocketLink* n) {
    return CMList<GizmoSocket*>::NodeOf(n->next);
}

float GizmoSocket_clampDelay(float d) {
    // Written as a negated test so that a NaN from the file also ends up as 0.
    if (!(d > 0.0f))
        return 0.0f;
    return d < kGizmoSocketDelayMax ? d : kGizmoSocketDelayMax;
}

GizmoSocketManager* GizmoSocket_manager(const WorldInfo* world) {
    return world
               ? dynamic_cast<GizmoSocketManager*>(Gizmos_GetManager(world->gizmos, GizKind_Socket))
               : nullptr;
}

template <class Fn>
void GizmoSocket_each(GizmoManager* m, Fn fn) {
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g;) {
        // The next gizmo is fetched before the call, so fn may remove the one it is given, but not
        // the one after it.
        GizmoBase* next = g->Next();
        if (auto* s = dynamic_cast<GizmoSocket*>(g))
            fn(s);
        g = next;
    }
}

bool GizmoSocket_builtByBuilder(const WorldInfo* world) {
    return world && world->level && (world->level->flags2 & kLevelFlag2BuiltByBuilder);
}

const BuilderPieceNode* GizmoSocket_piece(WorldInfo* world, GizmoBase* gizmo) {
    return gizmo ? static_cast<const BuilderPieceNode*>(
                       BuilderEditor_FindPieceForGizmo(BuilderEditor_Current, world, gizmo))
                 : nullptr;
}

bool GizmoSocket_pieceHas(WorldInfo* world, GizmoBase* gizmo, uint32_t flag) {
    const BuilderPieceNode* piece = GizmoSocket_piece(world, gizmo);
    return piece && (piece->flags & flag);
}

// The flow-graph link of a plugged socket and its gizmo.
void GizmoSocket_link(WorldInfo* world, GizmoSocket* s) {
    // The argument order gives the direction: a gizmo leads into its out socket, and an in socket
    // leads into its gizmo. The step from out to in socket is not made here; it runs through the
    // links list that PostUpdate reads.
    if (!s->plugged)
        return;
    if (s->type == kGizmoSocketOut)
        FlowGraph_LinkGizmos(world, s->plugged, s);
    else
        FlowGraph_LinkGizmos(world, s, s->plugged);
}

// With a delay of 0 an active, visible out socket is ready at once, since its timer of 0 already
// reaches the delay.
bool GizmoSocket_outputReady(const GizmoSocket* t) {
    return (t->flags & kGizmoVisible) && (t->flags & kGizmoActive) && t->timer >= t->delay;
}

// Stops at 255 instead of wrapping to 0, which would make GizmoSockets_BuildLinks take a socket
// with many links for one with none.
uint8_t GizmoSocket_more(uint8_t n) { return n < 0xFF ? uint8_t(n + 1) : n; }

void GizmoSocket_drawModel(const ZuboSpecial* model, const QoMtx* matrix) {
    if (const QoHSpecial* handle = model ? model->GetHandle() : nullptr)
        GameDraw.specialDraw(handle, matrix, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// The gizmo

GizmoSocket::~GizmoSocket() { links.Clear(); }

int GizmoSocket::GetOutputCount() { return 1; }

// An out socket reports 1 as soon as it is active, without waiting for its delay; the delay only
// holds back the in sockets linked to it. An in socket needs the on bit from PostUpdate as well.
int GizmoSocket::GetOutput(int, int) {
    return (flags & kGizmoVisible) && (flags & kGizmoActive) &&
                   ((socketFlags & kGizmoSocketOn) || type == kGizmoSocketOut)
               ? 1
               : 0;
}

const char* GizmoSocket::GetOutputName(int index) { return index == 0 ? "Active" : nullptr; }

int GizmoSocket::SetFinished(int finished, int finishFlags) {
    const bool active = (flags & kGizmoActive) != 0;
    // Bit 0 of finishFlags makes this a query that changes nothing: it returns 1 when the call
    // would flip the active bit, so an active socket asked about finished = 1 gives 1 and an
    // inactive one gives 0.
    if (finishFlags & 1)
        return active ? (finished ? 1 : 0) : (finished ? 0 : 1);
    flags = uint16_t(finished ? flags & ~kGizmoActive : flags | kGizmoActive);
    return 1;
}

// Puts back the running state only; the delay, the plugged gizmo and the links are kept.
void GizmoSocket::Init(WorldInfo*) {
    flags |= kGizmoVisible | kGizmoActive;
    socketFlags &= uint8_t(~kGizmoSocketOn);
    timer = 0.0f;
}

int GizmoSocket::LoadData(WorldInfo*, int) {
    type = BinFileReadByte();
    return 1;
}

int GizmoSocket::SaveData(GizSaveContext*) {
    GizWrite_UChar(type);
    return 1;
}

// Only the name is kept here; PostLoad turns it into a pointer once the gizmos can be looked up.
void GizmoSocket::LoadInstanceData(WorldInfo*, int value) {
    GizRead_String(pluggedName);
    // Blocks below version 2 hold no delay, and reading one would take bytes that belong to the
    // next item. The field then keeps the value it had.
    if (value >= 2)
        delay = GizmoSocket_clampDelay(BinFileReadFloat());
}

void GizmoSocket::SaveInstanceData(GizSaveContext*) {
    char name[kGizmoNameSize] = {};
    // The plugged gizmo's current name is written, not pluggedName, so a rename since loading is
    // kept. With nothing plugged the name stays empty, and PostLoad skips it.
    if (plugged)
        QoStrNCpy(name, plugged->name, kGizmoNameSize);
    GizWrite_String(name);
    if (kGizmoSocketSectionVersion > 1)
        GizWrite_Float(delay);
}

void GizmoSocket::RemapReferences(void*, void* table) {
    auto* complex = static_cast<ComplexGizmo*>(table);
    // Acts only when this socket is itself the member that the complex gizmo made from its
    // template. Its reference then moves from the source gizmo to the copy inside the same complex
    // gizmo; a gizmo that has no copy there stays plugged as it is.
    if (!complex || !plugged || complex->FindMemberBySource(templateGizmo) != this)
        return;
    if (GizmoBase* copy = complex->FindMemberBySource(plugged))
        plugged = copy;
}

int GizmoSocket::GetParamCount() { return 1; }

int GizmoSocket::GetDefaultParam() { return 0; }

// The handle sits halfway along the link: a socket at (0, 0, 0) plugged into a gizmo at (4, 2, 0)
// gives (2, 1, 0). An unplugged socket has no handle.
int GizmoSocket::GetParamHandle(int index, QoVec* out) {
    if (index != 0 || !plugged || !out)
        return 0;
    *out =
        QoVec{(position.x + plugged->position.x) * 0.5f, (position.y + plugged->position.y) * 0.5f,
              (position.z + plugged->position.z) * 0.5f};
    return 1;
}

float GizmoSocket::GetParamValue(int index) { return index == 0 ? delay : 0.0f; }

void GizmoSocket::SetParamValue(int index, float value) {
    if (index == 0)
        delay = GizmoSocket_clampDelay(value);
}

int GizmoSocket::StepParam(int index, int, int up, int down, int, int) {
    if (index != 0)
        return 0;
    // The edited mark is set even when the step below leaves the delay unchanged.
    socketFlags |= kGizmoSocketDelayEdited;
    const float before = delay;
    // A step that would leave the range is dropped, not clamped: 0.5 stepped down stays 0.5. When
    // both up and down are set, up wins.
    if (up)
        delay = delay + 1.0f <= kGizmoSocketDelayMax ? delay + 1.0f : delay;
    else if (down)
        delay = delay - 1.0f >= 0.0f ? delay - 1.0f : delay;
    return delay != before ? 1 : 0;
}

void GizmoSocket::ReleaseReference() {
    GizmoBase* held = plugged;
    // Cleared before the removal, so that OnGizmoRemoved, which looks for sockets plugged into the
    // removed gizmo, does not match this one.
    plugged = nullptr;
    if (held && held->manager)
        held->manager->RemoveGizmo(held, 1);
}

uint32_t GizmoSocket_LinkColour(const GizmoSocket* socket, int32_t editMode, float* width) {
    const bool lit = socket->type == kGizmoSocketOut
                         ? (socket->flags & kGizmoVisible) && (socket->flags & kGizmoActive)
                         : (socket->socketFlags & kGizmoSocketOn) != 0;
    // Edit mode always draws at full strength, so there only the width still tells a lit link from
    // an unlit one.
    const uint32_t c = editMode || lit ? 255u : 191u;
    if (width)
        *width = lit ? 1.75f : 1.0f;
    // The strength goes into bits 16 to 23 for an out socket and bits 8 to 15 for an in socket,
    // over a low byte of 255. An unlit out link in play is 0xBF00FF, a lit in link 0xFFFF.
    return socket->type == kGizmoSocketOut ? c * 0x10000u + 0xFFu : c * 0x100u + 0xFFu;
}

// ---------------------------------------------------------------------------
// The manager

void GizmoSocketManager::PostUpdate(WorldInfo*, float dt) {
    GizmoSocket_each(this, [dt](GizmoSocket* s) {
        if (s->type == kGizmoSocketOut) {
            // The timer stops exactly at the delay, which is what GizmoSocket_outputReady tests,
            // and any inactive update starts the count over.
            if (s->flags & kGizmoActive)
                s->timer = s->timer + dt < s->delay ? s->timer + dt : s->delay;
            else
                s->timer = 0.0f;
            return;
        }
        // One linked out socket that is not ready holds the in socket back, while an in socket
        // without links counts as ready. Out sockets further along the gizmo list have not been
        // stepped yet, so their timers are those of the previous update.
        bool ready = true;
        for (GizmoSocketLink* n = s->links.Head(); n && ready; n = GizmoSocket_next(n))
            ready = n->value && GizmoSocket_outputReady(n->value);
        // The in socket's own delay runs on top of those of its out sockets. With a delay of 2 and
        // dt of 0.5 it turns on in the fourth ready update; with a delay of 0 it turns on in the
        // first.
        if (ready && s->timer < s->delay) {
            s->timer += dt;
            if (s->timer >= s->delay)
                s->timer = s->delay;
        }
        // Losing readiness discards the time counted so far, and the on bit goes in the same
        // update.
        if (!ready)
            s->timer = 0.0f;
        const bool on = ready && s->timer >= s->delay;
        s->socketFlags =
            uint8_t(on ? s->socketFlags | kGizmoSocketOn : s->socketFlags & ~kGizmoSocketOn);
    });
}

void GizmoSocketManager::Draw(WorldInfo* w, float) {
    if (!GizmoSocket_builtByBuilder(w))
        return;
    const int32_t mode = Builder_ModeWord();
    if (mode != kGizmoSocketBuilderPlay && mode != kGizmoSocketBuilderEdit)
        return;
    const int32_t edit = mode == kGizmoSocketBuilderEdit;
    // Looked up once per draw, not once per socket.
    const ZuboSpecial* models[kGizmoSocketTypes] = {Model(kGizmoSocketIn), Model(kGizmoSocketOut)};
    GizmoSocket_each(this, [edit, &models](GizmoSocket* s) {
        if (!(s->flags & kGizmoVisible))
            return;
        // The type comes unchecked from the level file, so it is tested before it indexes the
        // models.
        if (s->type < kGizmoSocketTypes) {
            QoMtx at;
            s->GetWorldMatrix(&at);
            GizmoSocket_drawModel(models[s->type], &at);
        }
        if (!s->plugged)
            return;
        const QoVec a = {s->position.x,
                         s->position.y + kGizmoSocketLineRise * kGizmoSocketHeightScale,
                         s->position.z};
        const QoVec b = {s->plugged->position.x, s->plugged->position.y + kGizmoSocketGizmoRise,
                         s->plugged->position.z};
        float width = 1.0f;
        const uint32_t colour = GizmoSocket_LinkColour(s, edit, &width);
        DrawLine3(&a, &b, colour, width);
        // The time is shown only while a count is under way, so an idle or completed socket has
        // just its line. The returns in here end this socket's turn, not the whole draw.
        if (!(s->timer > 0.0f && s->timer < s->delay) || !QoCameraCurrent)
            return;
        const QoVec mid = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
        QoVec p;
        QoVecMtxTransformProj(&p, &mid, &QoCameraCurrent->viewProj);
        if (!(p.z > 0.0f) || std::fabs(p.x) > kGizmoSocketTextReach ||
            std::fabs(p.y) > kGizmoSocketTextReach)
            return;
        char text[kQoFormatTimeChars];
        FormatTime(s->timer, 0, 1, 2, text);
        // The sine keeps the grey level between 102 and 128, within a byte, so the text pulses
        // slightly.
        const auto shade = uint8_t((0.9f + 0.1f * std::sin(GameTime)) * 128.0f);
        ApiText_Print(text, p.x, p.y, p.z, 1.0f, 1.0f, 0, 0, shade, shade, shade, 255);
    });
    if (edit)
        BuilderEditor_DrawLinkMarker(w);
}

// Draws the socket's model at the given place without moving or creating a gizmo; 0 when the gizmo
// is no socket, there is no position or the level lacks the model.
int GizmoSocketManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int yaw,
                                   int angleZ, float, int, int, float) {
    auto* s = dynamic_cast<GizmoSocket*>(gizmo);
    const ZuboSpecial* model = s && position ? Model(s->type) : nullptr;
    if (!model)
        return 0;
    QoMtx at;
    Gizmo_MtxFromAngles(&at, uint16_t(angleX), uint16_t(yaw), uint16_t(angleZ));
    QoMtxSetTrans(&at, position);
    GizmoSocket_drawModel(model, &at);
    return 1;
}

void* GizmoSocketManager::CreateProgress(WorldInfo*) {
    // One array each for the active and visible bits, sized by the gizmo count at this moment.
    return GizmoProgress_CreateArrays(2, gizmos.GetCount());
}

void GizmoSocketManager::StoreProgress(WorldInfo*, void* progress) {
    if (auto* record = static_cast<GizmoProgress*>(progress))
        FlowKind_StoreStateBits(this, record->Item(kGizmoSocketActiveBits),
                                record->Item(kGizmoSocketVisibleBits));
}

void GizmoSocketManager::RestoreProgress(WorldInfo* w, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    GizmoProgressItem* active = record ? record->Item(kGizmoSocketActiveBits) : nullptr;
    GizmoProgressItem* visible = record ? record->Item(kGizmoSocketVisibleBits) : nullptr;
    int32_t i = 0;
    // The list position is the only key to a gizmo's saved bits, so i advances for every gizmo and
    // the list order must be that of the time of storing.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Init comes first because it sets both state bits and would overwrite the restored ones.
        g->Init(w);
        FlowKind_RestoreStateBits(g, i, active, visible);
    }
}

int GizmoSocketManager::GetSectionVersion() { return kGizmoSocketSectionVersion; }

void GizmoSocketManager::PostLoad(WorldInfo*) {
    GizmoSet* set = gizmoSet;
    GizmoSocket_each(this, [set](GizmoSocket* s) {
        // The search gets -1 in place of a kind index, because the plugged gizmo is usually not a
        // socket.
        if (s->pluggedName[0])
            s->plugged = Gizmos_FindObjectByName(set, -1, s->pluggedName);
    });
}

void GizmoSocketManager::OnGizmoRemoved(GizmoBase* gizmo) {
    if (!gizmo)
        return;
    // A removal may take further gizmos with it: the walk starts again after
    // each one.
    for (;;) {
        // The hit is only noted during the walk and removed after it, so the walk never continues
        // through a list that the removal has changed.
        GizmoSocket* hit = nullptr;
        GizmoSocket_each(this, [&](GizmoSocket* s) {
            if (!hit && s != gizmo && s->plugged == gizmo)
                hit = s;
        });
        if (!hit)
            return;
        // Clearing the reference first means each round has one match fewer, so the loop ends, and
        // the removal below cannot find this socket again through the same gizmo.
        hit->plugged = nullptr;
        RemoveGizmo(hit, 1);
    }
}

void GizmoSocketManager::OnGizmoDeleted(GizmoBase* gizmo) {
    // Drops every entry for the deleted socket; a remaining one would have PostUpdate read it
    // through the links of an in socket.
    GizmoSocket_each(this, [gizmo](GizmoSocket* s) {
        while (s->links.RemoveValue(static_cast<GizmoSocket*>(gizmo))) {
        }
    });
}

GizmoBase* GizmoSocketManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new GizmoSocket;
}

GizmoBase* GizmoSocketManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* position,
                                          uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoSocket* from = nullptr;
    GizmoSocket* copy = FlowKind_CloneStart(this, w, source, position, yaw, &from);
    if (!copy)
        return nullptr;
    copy->type = from->type;
    copy->linkedOutputs = from->linkedOutputs;
    copy->otherLinks = from->otherLinks;
    // Only these two bits carry over; the others start clear.
    copy->socketFlags = uint8_t(from->socketFlags & (kGizmoSocketOn | kGizmoSocketDelayEdited));
    copy->delay = from->delay;
    copy->timer = from->timer;
    // The copy is plugged into the source's own gizmo at first; RemapReferences can later move it
    // to the matching member of a complex gizmo.
    copy->plugged = from->plugged;
    QoStrNCpy(copy->pluggedName, from->pluggedName, kGizmoNameSize);
    // The links stay the source's: a copy starts without any.
    return copy;
}

const ZuboSpecial* GizmoSocketManager::Model(int32_t type) const {
    if (type < 0 || type >= kGizmoSocketTypes)
        return nullptr;
    WorldInfo* w = GetWorld();
    return w ? Level_FindSpecial(nullptr, w, kGizmoSocketModels[type]) : nullptr;
}

GizmoBase* GizmoSocketManager::Template(int32_t type) {
    if (type < 0 || type >= kGizmoSocketTypes)
        return nullptr;
    // Looked up on every call (only the builder's plugging asks): a template
    // of a borrowed set goes with that set, and no deletion of this set's
    // would tell a kept pointer.
    GizmoBase* found = Gizmos_FindObjectByName(gizmoSet, kindIndex, kGizmoSocketTemplates[type]);
    // The level's own set has precedence; the wider level search is used only when it has no such
    // template.
    if (!found)
        found = const_cast<GizmoBase*>(static_cast<const GizmoBase*>(
            Level_FindGizmo(nullptr, GetWorld(), kindIndex, kGizmoSocketTemplates[type], 0)));
    return dynamic_cast<GizmoSocket*>(found) ? found : nullptr;
}

// ---------------------------------------------------------------------------
// The kind

void GizmoSocket_ResetProgress(WorldInfo*, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    for (int32_t i = 0; record && i < record->itemCount; ++i)
        if (GizmoProgressItem* a = record->Item(i))
            a->SetAll(1);
}

GizmoManager* GizmoSocketManager_Create(WorldInfo* world) {
    if (GizKind_Socket < 0 || GizKind_Socket >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoSocketManager(world, uint16_t(GizKind_Socket));
}

void GizmoSocket_Describe(int32_t kind, GizmoTypeDesc* desc) {
    FlowKind_Describe(desc, kind, &GizKind_Socket, "Socket", "", GizmoSocketManager_Create, 0x580);
    desc->callbacks.progressDefaults = GizmoSocket_ResetProgress;
}

GizmoSocket* GizmoSockets_Plug(WorldInfo* world, int32_t type, const QoVec* position, uint16_t yaw,
                               GizmoBase* gizmo) {
    GizmoSocketManager* m = GizmoSocket_manager(world);
    if (!m || type < 0 || type >= kGizmoSocketTypes || !gizmo)
        return nullptr;
    GizmoBase* templ = m->Template(type);
    if (!templ)
        return nullptr;
    auto* s = dynamic_cast<GizmoSocket*>(
        m->CreateInstance(world, templ, position, 0, yaw, 0, -1, 0, nullptr, 0));
    if (!s)
        return nullptr;
    // Type and plugged gizmo must both be in place before GizmoSocket_link, which reads them to
    // choose the direction and does nothing while plugged is null.
    s->type = uint8_t(type);
    s->plugged = gizmo;
    QoStrNCpy(s->pluggedName, gizmo->name, kGizmoNameSize);
    GizmoSocket_link(world, s);
    return s;
}

void GizmoSockets_Relink(WorldInfo* world) {
    GizmoSocket_each(GizmoSocket_manager(world),
                     [world](GizmoSocket* s) { GizmoSocket_link(world, s); });
}

GizmoSocket* GizmoSockets_FindByGizmo(WorldInfo* world, const GizmoBase* gizmo) {
    GizmoSocket* found = nullptr;
    GizmoSocket_each(GizmoSocket_manager(world), [&](GizmoSocket* s) {
        // The first socket in list order wins. The test on gizmo keeps a null argument from
        // matching an unplugged socket.
        if (!found && gizmo && s->plugged == gizmo)
            found = s;
    });
    return found;
}

void GizmoSockets_BuildLinks(WorldInfo* world) {
    GizmoSocketManager* m = GizmoSocket_manager(world);
    if (!GizmoSocket_builtByBuilder(world) || !m || m->gizmos.GetCount() == 0)
        return;
    // Modes, box groups and link lists are all reset before the main pass, so that building again
    // gives the same result and no count or group is left from an earlier build.
    Gizmos_ResetModes(world->gizmos);
    GIZFLOW* graph = world->gizFlow;
    for (FLOWBOX* b = graph ? graph->boxes.Head() : nullptr; b; b = b->Next())
        b->builderGroup = 0;
    GizmoSocket_each(m, [](GizmoSocket* s) {
        s->links.Clear();
        s->linkedOutputs = s->otherLinks = 0;
    });
    // Numbering starts at 1 because 0 in builderGroup marks a box without a group.
    int32_t group = 1;
    GizmoSocket_each(m, [&](GizmoSocket* in) {
        if (in->type != kGizmoSocketIn || !in->plugged)
            return;
        int32_t grouped = 0;
        GizmoSocket_each(m, [&](GizmoSocket* out) {
            // Sockets match when parameters 0 and 2 are equal. The link is added before the
            // plugged test, so an unplugged out socket still holds back the in socket in
            // PostUpdate but is not counted below.
            if (out->type != kGizmoSocketOut || out->params[0] != in->params[0] ||
                out->params[2] != in->params[2] || !in->links.AddTail(out) || !out->plugged)
                return;
            if (GizmoSocket_pieceHas(world, out->plugged, kGizmoSocketPieceDriven))
                in->linkedOutputs = GizmoSocket_more(in->linkedOutputs);
            else
                in->otherLinks = GizmoSocket_more(in->otherLinks);
            if (GizmoSocket_pieceHas(world, out->plugged, kGizmoSocketPieceGrouped))
                ++grouped;
        });
        // A group needs at least two grouped pieces. Past the largest group number the remaining
        // boxes stay ungrouped.
        if (grouped > 1 && group <= kGizmoSocketGroupsMax) {
            for (GizmoSocketLink* n = in->links.Head(); n; n = GizmoSocket_next(n)) {
                GizmoBase* piece = n->value ? n->value->plugged : nullptr;
                if (!GizmoSocket_pieceHas(world, piece, kGizmoSocketPieceGrouped))
                    continue;
                FLOWBOX* box = FlowGraph_FindBoxOfGizmo(graph, piece);
                // A box keeps the first group it gets, so when several in sockets share a piece,
                // the earliest in the list decides.
                if (box && !box->builderGroup)
                    box->builderGroup = uint8_t(group);
            }
            ++group;
        }
        // The driven count decides first: one driven and two other links give Single, two driven
        // give Many. Only without driven links do the others matter: three of them give Other,
        // none gives Alone.
        const uint8_t mode = in->linkedOutputs == 0
                                 ? (in->otherLinks ? kGizmoSocketModeOther : kGizmoSocketModeAlone)
                             : in->linkedOutputs == 1 ? kGizmoSocketModeSingle
                                                      : kGizmoSocketModeMany;
        // The reverse flag is cleared in every other case, so a box reversed by an earlier build
        // goes back once its links change.
        if (FLOWBOX* box = FlowGraph_FindBoxOfGizmo(graph, in->plugged)) {
            if (mode == kGizmoSocketModeSingle &&
                !GizmoSocket_pieceHas(world, in->plugged, kGizmoSocketPieceShown))
                box->flags |= kFlowReverse;
            else
                box->flags &= uint16_t(~kFlowReverse);
        }
        in->plugged->SetMode(mode);
    });
}
