// Complex gizmos: templates, the gizmo's own operations, the kind's manager
// and its .giz section.
#include "game/gizmos/GizCompound.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizmoUnlink.h"
#include "game/levels/leveldata.h"

#include <cmath>

namespace {

// The smallest records of the section, to bound its counts by its bytes: a
// template (empty name, origin, then a member list's format and count, or
// an old member count), a member (empty name and word, or empty name and
// three floats) and a complex gizmo (at least its yaw).
constexpr int64_t kGizCompoundTemplateMin = 1 + 12 + 2;
constexpr int64_t kGizCompoundMemberMin = 1 + 4;
constexpr int64_t kGizCompoundOldMemberMin = 1 + 12;
constexpr int64_t kGizCompoundGizmoMin = 2;
// Section versions from which the member list carries words, and from
// which the toggle word is saved.
constexpr int32_t kGizCompoundListVersion = 3;
constexpr int32_t kGizCompoundToggleVersion = 4;
constexpr int32_t kGizCompoundListFormat = 1;
// Member word bits that choose outputs.
constexpr int32_t kGizCompoundOutputBits = 29;

char g_gizCompoundOutputName[kComplexNameSize];
// Previews running inside one another: a template may (through outside data)
// hold a complex gizmo of itself.
int32_t g_gizCompoundPlaceDepth = 0;
// Member previews made since the outermost preview began: a template holding
// a complex gizmo in many slots would otherwise preview a power of them.
int32_t g_gizCompoundPlaceCount = 0;
constexpr int32_t kGizCompoundPlaceMax = 256;
// Output names asked through complex sources, one inside another.
int32_t g_gizCompoundOutputDepth = 0;

template <class T>
typename CMList<T>::Node* GizCompoundNext(typename CMList<T>::Node* node) {
    return CMList<T>::NodeOf(node->next);
}

// Record i of an output list; null outside it.
ComplexOutput* GizCompoundOutputAt(const ComplexOutputList& list, int32_t i) {
    if (i < 0 || i >= list.count)
        return nullptr;
    CSListLinkBase* link = list.CSListHeaderBase::GetNth(i);
    return link ? ComplexOutputList::NodeOf(link)->value : nullptr;
}

// Appends at most max characters of text to the output name buffer, which
// stays terminated.
void GizCompoundAppend(char* buffer, int32_t* used, const char* text, int32_t max) {
    for (int32_t i = 0; i < max && text[i] && *used < kComplexNameSize - 1; ++i)
        buffer[(*used)++] = text[i];
    buffer[*used] = 0;
}

GizmoSet* GizCompoundSet(const GizmoBase* g) {
    return g && g->manager ? g->manager->GetGizmoSet() : nullptr;
}

// The source's focus point less the anchor (zero without a focus point).
QoVec GizCompoundOffset(GizmoBase* source, const QoVec& anchor) {
    QoVec focus;
    QoVec offset = {};
    if (source->GetFocusPosition(&focus))
        QoVecSub(&offset, &focus, &anchor);
    return offset;
}

// Is the member slot left out of previews (bit 30, or bit 29 while the
// toggle is off)?
bool GizCompoundPreviewless(const GizmoListItem* item, const ComplexGizmo* c) {
    const uint32_t word = uint32_t(item->value);
    return (word & kComplexMemberPreviewless) ||
           ((word & kComplexMemberToggled) && (c->toggleWord & kComplexToggleOff));
}

// A radian angle as a 16-bit turn.
uint16_t GizCompoundTurn(float radians) {
    const float turns = radians * (65536.0f / 6.28318530718f);
    return uint16_t(int32_t(std::lround(turns)) & 0xFFFF);
}

// The three angles Gizmo_MtxFromAngles turns back into the rotation of m
// (z first, then x, then y).
void GizCompoundAnglesFromMtx(const QoMtx& m, uint16_t* outX, uint16_t* outY, uint16_t* outZ) {
    const auto& r = m.m;
    float s = -r[2][1];
    s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
    const float x = std::asin(s);
    float y;
    float z;
    if (std::fabs(s) < 0.99999f) {
        y = std::atan2(r[2][0], r[2][2]);
        z = std::atan2(r[0][1], r[1][1]);
    } else {
        // Looking straight up or down: the heading takes the whole turn.
        y = std::atan2(-r[0][2], r[0][0]);
        z = 0.0f;
    }
    *outX = GizCompoundTurn(x);
    *outY = GizCompoundTurn(y);
    *outZ = GizCompoundTurn(z);
}

// The builder piece of a gizmo: the builder's answer, else, in a level the
// builder made, the level object of an instance (elsewhere an instance's
// level object is its template's special, not a piece).
const BuilderPieceNode* GizCompoundPiece(GizmoBase* g) {
    if (!g)
        return nullptr;
    WorldInfo* w = Gizmo_GetWorld(g);
    const void* piece = BuilderEditor_FindPieceForGizmo(BuilderEditor_Current, w, g);
    if (!piece && g->templateGizmo && w && w->level &&
        (w->level->flags2 & kLevelFlag2BuiltByBuilder))
        piece = g->levelObject;
    return static_cast<const BuilderPieceNode*>(piece);
}

bool GizCompoundMarksTemplates(const WorldInfo* w) {
    return w && w->level && (w->level->flags & kLevelFlagGizConverted) &&
           !(w->worldFlagByte & kWorldSubWorld);
}

// Empties the graph's entries of the gizmo (the boxes stay: the box indices
// of the flow progress record stay as they are).
void GizCompoundForget(GIZFLOW* graph, const GizmoBase* gizmo) {
    for (FLOWBOX* b = graph ? graph->boxes.Head() : nullptr; b; b = b->Next())
        if (FLOWGIZMOSET* entries = b->GizmoEntries())
            for (FLOWGIZMO* e = entries->gizmos.Head(); e; e = e->Next())
                if (e->gizmo == gizmo)
                    e->gizmo = nullptr;
}

// Every complex gizmo of the manager: those listed and those the builder
// holds (nested copies are marked, so they are held with the members).
template <class F>
void GizCompoundEachComplex(ComplexGizmoManager* m, F f) {
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        f(static_cast<ComplexGizmo*>(g));
    for (GizmoBase* h = m->holding.Head(); h; h = h->Next())
        if (h->manager == m)
            f(static_cast<ComplexGizmo*>(h));
}

void GizCompoundWriteName(const char* text) {
    char cut[kGizNameField] = {};
    if (text)
        QoStrNCpy(cut, text, kGizNameField);
    GizWrite_String(cut);
}

}  // namespace

ComplexGizmo* ComplexGizmo_From(GizmoBase* g) {
    if (!g || GizFlow_ComplexKindIndex < 0 || g->kindIndex != GizFlow_ComplexKindIndex)
        return nullptr;
    return static_cast<ComplexGizmo*>(g);
}

// ---------------------------------------------------------------------------
// ComplexTemplate

QoVec ComplexTemplate::Anchor() const {
    for (auto* n = members.list.Head(); n; n = GizCompoundNext<GizmoListItem*>(n)) {
        const GizmoListItem* item = n->value;
        QoVec focus;
        if (item && item->gizmo && !(uint32_t(item->value) & kComplexMemberNoAnchor) &&
            item->gizmo->GetFocusPosition(&focus))
            return focus;
    }
    return origin;
}

ComplexTemplate::~ComplexTemplate() {
    outputs.ClearAndDelete();
    delete templateGraph;
    templateGraph = nullptr;
}

void ComplexTemplate::RebuildOutputs() {
    outputs.ClearAndDelete();
    for (auto* n = members.list.Head(); n; n = GizCompoundNext<GizmoListItem*>(n)) {
        GizmoListItem* item = n->value;
        if (!item || !item->gizmo)
            continue;
        const int32_t count = item->gizmo->GetOutputCount();
        for (int32_t i = 0; i < count && i < kGizCompoundOutputBits; ++i) {
            if (!(uint32_t(item->value) & (1u << i)))
                continue;
            if (outputs.count >= kComplexOutputsMax)
                return;
            auto* record = new ComplexOutput;
            if (!record)
                return;
            record->gizmo = item->gizmo;
            record->output = i;
            if (!outputs.AddTail(record)) {
                delete record;
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// ComplexGizmo

ComplexGizmo::~ComplexGizmo() {
    outputs.ClearAndDelete();
    members.Clear();
    delete graph;
    graph = nullptr;
}

int ComplexGizmo::GetOutputCount() { return templ ? templ->outputs.count : 0; }

int ComplexGizmo::GetOutput(int index, int force) {
    if (index < 0 || index >= outputs.count)
        return 0;
    if (!force && (flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive))
        return 0;
    const ComplexOutput* record = GizCompoundOutputAt(outputs, index);
    if (!record || !record->gizmo)
        return 0;
    return record->gizmo->GetOutput(record->output, force);
}

const char* ComplexGizmo::GetOutputName(int index) {
    if (!templ || index < 0 || index >= templ->outputs.count)
        return nullptr;
    const ComplexOutput* record = GizCompoundOutputAt(templ->outputs, index);
    if (!record)
        return nullptr;
    const char* source = record->gizmo ? record->gizmo->name : "";
    // A complex source answers in this same buffer: its text is kept first.
    char output[kComplexNameSize] = {};
    // Templates may (through outside data) name each other's complex
    // gizmos as outputs: the chain of sources is followed only so far.
    if (record->gizmo && g_gizCompoundOutputDepth < kComplexBuildRounds) {
        g_gizCompoundOutputDepth++;
        if (const char* text = record->gizmo->GetOutputName(record->output))
            QoStrNCpy(output, text, sizeof output);
        g_gizCompoundOutputDepth--;
    }
    // A source name may fill its whole field: the text is cut to the buffer.
    int32_t used = 0;
    GizCompoundAppend(g_gizCompoundOutputName, &used, source, kGizmoNameSize);
    GizCompoundAppend(g_gizCompoundOutputName, &used, ".", 1);
    GizCompoundAppend(g_gizCompoundOutputName, &used, output, kComplexNameSize);
    return g_gizCompoundOutputName;
}

int ComplexGizmo::SetActive(int on) {
    const int on2 = (complexFlags & kComplexLockedOff) ? 0 : (on ? 1 : 0);
    const int changed = GizmoBase::SetActive(on2);
    GizmoSet* set = GizCompoundSet(this);
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n))
        if (n->value)
            Gizmo_Activate(set, n->value, on2);
    if (on2) {
        GizFlow_Reset(graph, nullptr, firstBoxIndex);
    } else if (graph) {
        graph->pass = 0;
        for (FLOWBOX* box = graph->boxes.Head(); box; box = box->Next())
            box->flags &=
                uint16_t(~(kFlowDone | kFlowFinishing | kFlowWatching | kFlowLoopCounting));
    }
    return changed;
}

void ComplexGizmo::SetVisible(int on) {
    GizmoBase::SetVisible(on);
    GizmoSet* set = GizCompoundSet(this);
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n))
        if (n->value)
            Gizmo_SetVisibility(set, n->value, on);
}

void ComplexGizmo::SetLayer(int layerValue, int keepHigher) {
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n))
        if (n->value)
            n->value->SetLayer(layerValue, keepHigher);
}

void ComplexGizmo::SetAnimUpdating(int on) {
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n))
        if (n->value)
            n->value->SetAnimUpdating(on);
}

void ComplexGizmo::SetHiddenByCutscene(int on) {
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n))
        if (n->value)
            n->value->SetHiddenByCutscene(on);
}

void ComplexGizmo::Init(WorldInfo*) {}

void ComplexGizmo::MoveTo(const QoVec* to) {
    if (!to)
        return;
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n)) {
        GizmoBase* m = n->value;
        if (!m)
            continue;
        QoVec offset;
        QoVec at;
        QoVecSub(&offset, &m->position, &position);
        QoVecAdd(&at, to, &offset);
        m->MoveTo(&at);
    }
}

QoVec ComplexGizmo::MemberPlace(GizmoBase* source, const QoVec& anchor) const {
    const QoVec offset = GizCompoundOffset(source, anchor);
    QoVec turned;
    QoVec at;
    QoVecRotateY(&turned, &offset, angleY);
    QoVecAdd(&at, &turned, &position);
    return at;
}

void ComplexGizmo::UpdatePlacement() {
    if (!templ)
        return;
    const QoVec anchor = templ->Anchor();
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n)) {
        GizmoBase* m = n->value;
        GizmoBase* source = m ? m->templateGizmo : nullptr;
        if (!source)
            continue;
        const QoVec at = MemberPlace(source, anchor);
        m->SetYaw(uint16_t(source->angleY + angleY));
        m->SetPosition(&at);
    }
}

int ComplexGizmo::HasBuilderToggle() {
    if (!templ)
        return 0;
    for (auto* n = templ->members.list.Head(); n; n = GizCompoundNext<GizmoListItem*>(n))
        if (n->value && (uint32_t(n->value->value) & kComplexMemberToggled))
            return 1;
    return 0;
}

int ComplexGizmo::GetBuilderToggle() { return (toggleWord & kComplexToggleOff) ? 0 : 1; }

void ComplexGizmo::SetBuilderToggle(int on) {
    if (on)
        toggleWord &= ~kComplexToggleOff;
    else
        toggleWord |= kComplexToggleOff;
}

int ComplexGizmo::FlipBuilderToggle() {
    toggleWord ^= kComplexToggleOff;
    return 1;
}

void ComplexGizmo::SetMode(uint8_t m) { ApplyMode(m); }

uint16_t ComplexGizmo::ApplyMode(uint8_t m) {
    mode = m;
    complexFlags &= uint16_t(~kComplexLockedOff);
    if (m == 1) {
        const BuilderPieceNode* piece = GizCompoundPiece(this);
        if (piece && (piece->flags & kComplexPieceLockedOff))
            complexFlags |= kComplexLockedOff;
    }
    return complexFlags;
}

int ComplexGizmo::LoadData(WorldInfo*, int sectionVersion) {
    // A damaged name leaves the rest of the record out of step: the record
    // fails.
    if (sectionVersion < 2) {
        if (GizRead_String(name) < 0)
            return 0;
        BinFileReadVec(&position);
    }
    angleY = uint16_t(BinFileReadShort());
    // The template's name lands in the name field; the record's own name,
    // read after the kind's part, replaces it.
    if (GizRead_String(name) < 0)
        return 0;
    auto* m = static_cast<ComplexGizmoManager*>(manager);
    templ = m && m->GetKindIndex() == kindIndex ? m->FindTemplate(name) : nullptr;
    if (sectionVersion >= kGizCompoundToggleVersion)
        toggleWord = BinFileReadInt();
    return 1;
}

int ComplexGizmo::SaveData(GizSaveContext*) {
    GizWrite_Short(int16_t(angleY));
    GizCompoundWriteName(templ ? templ->name : "");
    GizWrite_Int(toggleWord);
    return 1;
}

void ComplexGizmo::LoadInstanceData(WorldInfo*, int value) {
    if (value >= kGizCompoundToggleVersion)
        toggleWord = BinFileReadInt();
}

void ComplexGizmo::SaveInstanceData(GizSaveContext*) { GizWrite_Int(toggleWord); }

GizmoBase* ComplexGizmo::FindMemberByName(const char* memberName) {
    if (!memberName)
        return nullptr;
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n))
        if (n->value && n->value->templateGizmo &&
            Gizmo_NameIs(n->value->templateGizmo, memberName))
            return n->value;
    return nullptr;
}

GizmoBase* ComplexGizmo::FindMemberBySource(const GizmoBase* source) {
    if (!source)
        return nullptr;
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n))
        if (n->value && n->value->templateGizmo == source)
            return n->value;
    return nullptr;
}

void ComplexGizmo::RebuildOutputs() {
    outputs.ClearAndDelete();
    if (!templ)
        return;
    for (auto* n = templ->outputs.Head(); n; n = GizCompoundNext<ComplexOutput*>(n)) {
        auto* record = new ComplexOutput;
        if (!record)
            return;
        record->gizmo = n->value ? FindMemberBySource(n->value->gizmo) : nullptr;
        record->output = n->value ? n->value->output : 0;
        if (!outputs.AddTail(record)) {
            delete record;
            return;
        }
    }
}

int32_t ComplexGizmo::TestBlowUpMembers() {
    const int32_t blowUpKind = Gizmo_LinkedKindIndex[2];
    int32_t blowUps = 0;
    for (auto* n = members.Head(); n; n = GizCompoundNext<GizmoBase*>(n)) {
        const GizmoBase* m = n->value;
        if (!m)
            continue;
        if (blowUpKind >= 0 && m->kindIndex == blowUpKind) {
            if (!(BlowUp_GizmoState(m) & kBlowUpStateBlown))
                return 0;
            blowUps++;
        } else if (m->flags & kGizmoVisible) {
            return 0;
        }
    }
    return blowUps > 0 ? 1 : 0;
}

int32_t ComplexGizmo::CountBuilderPieces() {
    if (!templ)
        return 0;
    int32_t count = 0;
    for (auto* n = templ->members.list.Head(); n; n = GizCompoundNext<GizmoListItem*>(n)) {
        const BuilderPieceNode* piece = n->value ? GizCompoundPiece(n->value->gizmo) : nullptr;
        if (piece && piece->connections[0])
            count += piece->connections[1] ? 2 : 1;
    }
    return count;
}

// ---------------------------------------------------------------------------
// ComplexGizmoManager

ComplexGizmoManager::~ComplexGizmoManager() {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* c = static_cast<ComplexGizmo*>(g);
        delete c->graph;
        c->graph = nullptr;
    }
    templates.ClearAndDelete();
}

void ComplexGizmoManager::Draw(WorldInfo* w, float dt) {
    // Held complex gizmos draw nothing themselves (their members are held
    // too); drawing one would come back here.
    for (GizmoBase* g = holding.Head(); g; g = g->Next())
        if (g->manager != this)
            g->DrawSingle(w, dt);
}

void* ComplexGizmoManager::CreateProgress(WorldInfo*) {
    return GizmoProgress_CreateArrays(2, gizmos.count);
}

void ComplexGizmoManager::StoreProgress(WorldInfo*, void* block) {
    auto* progress = static_cast<GizmoProgress*>(block);
    if (!progress)
        return;
    GizmoProgressItem* active = progress->Item(0);
    GizmoProgressItem* visible = progress->Item(1);
    if (!active || !visible)
        return;
    active->SetAll(1);
    visible->SetAll(1);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        active->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        visible->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void ComplexGizmoManager::RestoreProgress(WorldInfo* w, void* block) {
    auto* progress = static_cast<GizmoProgress*>(block);
    GizmoProgressItem* active = progress ? progress->Item(0) : nullptr;
    GizmoProgressItem* visible = progress ? progress->Item(1) : nullptr;
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        g->Init(w);
        if (!progress)
            continue;
        // A record made for fewer complex gizmos leaves the later ones as
        // they are.
        const struct {
            GizmoProgressItem* item;
            uint16_t flag;
        } bits[] = {{active, kGizmoActive}, {visible, kGizmoVisible}};
        for (const auto& b : bits)
            if (b.item && i < b.item->entryCount)
                g->flags = uint16_t(b.item->GetBit(i) ? (g->flags | b.flag) : (g->flags & ~b.flag));
    }
}

int ComplexGizmoManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* at, int word0, int word1,
                                    int word2, float, int word3, int word4, float) {
    ComplexGizmo* c = ComplexGizmo_From(gizmo);
    if (!c || !c->templ || !at || g_gizCompoundPlaceDepth >= kComplexBuildRounds)
        return 0;
    if (g_gizCompoundPlaceDepth == 0)
        g_gizCompoundPlaceCount = 0;
    g_gizCompoundPlaceDepth++;
    const QoVec anchor = c->templ->Anchor();
    QoMtx turn;
    Gizmo_MtxFromAngles(&turn, uint16_t(word0), uint16_t(word1), uint16_t(word2));
    for (auto* n = c->templ->members.list.Head(); n; n = GizCompoundNext<GizmoListItem*>(n)) {
        const GizmoListItem* item = n->value;
        if (!item || !item->gizmo || GizCompoundPreviewless(item, c))
            continue;
        if (g_gizCompoundPlaceCount >= kGizCompoundPlaceMax)
            break;
        g_gizCompoundPlaceCount++;
        GizmoBase* source = item->gizmo;
        QoVec offset = GizCompoundOffset(source, anchor);
        QoVec turned;
        QoVecRotateZ(&turned, &offset, word2);
        QoVecRotateX(&offset, &turned, word0);
        QoVecRotateY(&turned, &offset, word1);
        QoVec where;
        QoVecAdd(&where, at, &turned);
        QoMtx own;
        QoMtx both;
        Gizmo_MtxFromAngles(&own, source->angleX, source->angleY, source->angleZ);
        QoMtxMul(&both, &own, &turn);
        uint16_t x;
        uint16_t y;
        uint16_t z;
        GizCompoundAnglesFromMtx(both, &x, &y, &z);
        Gizmo_Place(source, &where, x, y, z, 0, word3, word4);
    }
    g_gizCompoundPlaceDepth--;
    return 1;
}

void ComplexGizmoManager::PlaceGizmoRelative(GizmoBase* gizmo, const QoMtx* matrix,
                                             const uint16_t* angles, int flag, int word0,
                                             int word1) {
    ComplexGizmo* c = ComplexGizmo_From(gizmo);
    if (!c || !c->templ || !matrix || g_gizCompoundPlaceDepth >= kComplexBuildRounds)
        return;
    if (g_gizCompoundPlaceDepth == 0)
        g_gizCompoundPlaceCount = 0;
    g_gizCompoundPlaceDepth++;
    const QoVec anchor = c->templ->Anchor();
    for (auto* n = c->templ->members.list.Head(); n; n = GizCompoundNext<GizmoListItem*>(n)) {
        const GizmoListItem* item = n->value;
        if (!item || !item->gizmo || !item->gizmo->manager || GizCompoundPreviewless(item, c))
            continue;
        if (g_gizCompoundPlaceCount >= kGizCompoundPlaceMax)
            break;
        g_gizCompoundPlaceCount++;
        // The member's matrix: the given one moved by the turned offset.
        const QoVec offset = GizCompoundOffset(item->gizmo, anchor);
        QoVec turned;
        QoVecMtxRotate(&turned, &offset, matrix);
        QoMtx own = *matrix;
        own.m[3][0] += turned.x;
        own.m[3][1] += turned.y;
        own.m[3][2] += turned.z;
        item->gizmo->manager->PlaceGizmoRelative(item->gizmo, &own, angles, flag, word0, word1);
    }
    g_gizCompoundPlaceDepth--;
}

int ComplexGizmoManager::GetSectionVersion() { return kComplexSectionVersion; }

int ComplexGizmoManager::LoadSection(WorldInfo* w, int fileVersion) {
    const int32_t version = BinFileReadInt();
    int32_t count = BinFileReadInt();
    const bool mark = GizCompoundMarksTemplates(w);
    if (count < 0 || count > GizLoad_BytesLeft() / kGizCompoundTemplateMin) {
        QoWarning("ComplexGizmo: %d templates do not fit the section\n", int(count));
        return 1;
    }
    // A damaged template stops the section: what follows it cannot be found.
    bool intact = true;
    for (int32_t i = 0; i < count && intact; ++i) {
        intact = false;
        if (GizLoad_BytesLeft() < kGizCompoundTemplateMin)
            break;
        char templateName[kGizNameField];
        if (GizRead_String(templateName) < 0)
            break;
        ComplexTemplate* t = AddTemplate();
        if (!t)
            break;
        QoStrNCpy(t->name, templateName, sizeof t->name);
        BinFileReadVec(&t->origin);
        int32_t members;
        int64_t memberMin;
        if (version >= kGizCompoundListVersion) {
            BinFileReadInt();  // the list's format
            members = BinFileReadInt();
            memberMin = kGizCompoundMemberMin;
        } else {
            members = BinFileReadShort();
            memberMin = kGizCompoundOldMemberMin;
        }
        if (members < 0 || members > GizLoad_BytesLeft() / memberMin) {
            QoWarning("ComplexGizmo: template %s says %d members\n", t->name, int(members));
            break;
        }
        bool damaged = false;
        for (int32_t k = 0; k < members && !damaged; ++k) {
            char memberName[kGizNameField];
            int32_t word = 0;
            damaged = GizRead_String(memberName) < 0;
            if (version >= kGizCompoundListVersion) {
                word = BinFileReadInt();
            } else {
                QoVec ignored;
                BinFileReadVec(&ignored);
            }
            if (damaged)
                break;
            auto* item = new GizmoListItem;
            if (!item)
                continue;
            QoStrNCpy(item->name, memberName, sizeof item->name);
            item->value = word;
            if (!t->members.list.AddTail(item))
                delete item;
        }
        if (damaged)
            break;
        if (mark)
            t->templateFlags |= kComplexTemplateBuilderMade;
        intact = true;
    }
    if (intact && GizLoad_BytesLeft() >= 4) {
        int32_t gizmoCount = BinFileReadInt();
        if (gizmoCount < 0 || gizmoCount > GizLoad_BytesLeft() / kGizCompoundGizmoMin) {
            QoWarning("ComplexGizmo: %d complex gizmos do not fit the section\n", int(gizmoCount));
            gizmoCount = 0;
        }
        for (int32_t i = 0; i < gizmoCount && GizLoad_BytesLeft() > 0; ++i) {
            GizmoBase* g = AddGizmo(w, nullptr, 0, 0);
            if (!g)
                break;
            // A failed record stops the section; its gizmo goes again.
            if (!(g->Load(w, fileVersion, version) & 1)) {
                RemoveGizmo(g, 0);
                break;
            }
        }
    }
    if (mark)
        RemoveBuilderTemplates(false);
    return 1;
}

void ComplexGizmoManager::RemoveBuilderTemplates(bool byGizmoFlag) {
    auto doomed = [byGizmoFlag](const ComplexGizmo* c) {
        if (byGizmoFlag)
            return (c->complexFlags & kComplexBuilderMade) != 0;
        return c->templ && (c->templ->templateFlags & kComplexTemplateBuilderMade);
    };
    // A removal may take other gizmos with it (its instances): the list is
    // searched again from its head after each.
    for (int32_t left = gizmos.count; left > 0; --left) {
        GizmoBase* next = nullptr;
        for (GizmoBase* g = gizmos.Head(); g && !next; g = g->Next())
            if (doomed(static_cast<ComplexGizmo*>(g)))
                next = g;
        if (!next || !RemoveGizmo(next, 0))
            break;
    }
    for (auto* n = templates.Head(); n;) {
        ComplexTemplate* t = n->value;
        if (!t || !(t->templateFlags & kComplexTemplateBuilderMade)) {
            n = GizCompoundNext<ComplexTemplate*>(n);
            continue;
        }
        // A complex gizmo left on the template (listed or held) keeps no
        // pointer to it.
        GizCompoundEachComplex(this, [t](ComplexGizmo* c) {
            if (c->templ == t)
                c->templ = nullptr;
        });
        n = templates.RemoveAndDelete(n);
    }
}

void ComplexGizmoManager::ReturnHeld(GizmoBase* g) {
    GizmoManager* m = g ? g->manager : nullptr;
    if (!m || !holding.Contains(g))
        return;
    holding.Remove(g);
    m->gizmos.InsertAfter(g, nullptr);
    if (g->templateGizmo)
        m->instanceCount++;
    // Held, it kept kGizmoInActiveList as the note to go back on the list.
    if ((g->flags & kGizmoInActiveList) && !m->activeList.AddTail(g))
        g->flags &= uint16_t(~kGizmoInActiveList);
}

int ComplexGizmoManager::SaveSection(GizSaveContext* context, int) {
    if (templates.count == 0)
        return 0;
    GizWrite_Int(kComplexSectionVersion);
    GizWrite_Int(templates.count);
    for (auto* n = templates.Head(); n; n = GizCompoundNext<ComplexTemplate*>(n)) {
        const ComplexTemplate* t = n->value;
        GizCompoundWriteName(t ? t->name : "");
        GizWrite_Vec3(t ? &t->origin : nullptr);
        GizWrite_Int(kGizCompoundListFormat);
        GizWrite_Int(t ? t->members.Count() : 0);
        if (!t)
            continue;
        for (auto* m = t->members.list.Head(); m; m = GizCompoundNext<GizmoListItem*>(m)) {
            const GizmoListItem* item = m->value;
            // A slot whose gizmo is gone or not found yet keeps its name.
            GizCompoundWriteName(item ? (item->gizmo ? item->gizmo->name : item->name) : "");
            GizWrite_Int(item ? item->value : 0);
        }
    }
    int32_t count = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (!g->templateGizmo)
            count++;
    GizWrite_Int(count);
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (!g->templateGizmo)
            g->Save(context);
    return 1;
}

void ComplexGizmoManager::OnGizmoRemoved(GizmoBase* gizmo) {
    if (!gizmo)
        return;
    // A held gizmo goes back to its manager, whose list the removal takes it
    // from; so do held copies of it, which the removal takes as its instances
    // (a copy held by another kind only loses its source).
    ReturnHeld(gizmo);
    for (GizmoBase* h = holding.Head(); h;) {
        GizmoBase* next = h->Next();
        if (h->templateGizmo == gizmo && h->manager) {
            if (h->manager != gizmo->manager)
                h->templateGizmo = nullptr;
            ReturnHeld(h);
        }
        h = next;
    }
    // Nothing keeps a pointer to the gizmo once it is gone: template slots
    // and graphs lose it (the slots rebuild their outputs, as do the complex
    // gizmos made from them), complex gizmos drop it from their members,
    // outputs and graphs.
    for (auto* n = templates.Head(); n; n = GizCompoundNext<ComplexTemplate*>(n)) {
        ComplexTemplate* t = n->value;
        if (!t)
            continue;
        GizCompoundForget(t->templateGraph, gizmo);
        bool held = false;
        for (auto* m = t->members.list.Head(); m; m = GizCompoundNext<GizmoListItem*>(m)) {
            GizmoListItem* item = m->value;
            if (item && item->instance == gizmo)
                item->instance = nullptr;
            if (item && item->gizmo == gizmo) {
                item->gizmo = nullptr;
                held = true;
            }
        }
        if (!held)
            continue;
        t->RebuildOutputs();
        // Complex gizmos not built yet have no records to rebuild.
        GizCompoundEachComplex(this, [t](ComplexGizmo* c) {
            if (c->templ == t && c->outputs.count > 0)
                c->RebuildOutputs();
        });
    }
    GizCompoundEachComplex(this, [gizmo](ComplexGizmo* c) {
        if (c->owner == gizmo)
            c->owner = nullptr;
        c->members.RemoveValue(gizmo);
        for (auto* o = c->outputs.Head(); o; o = GizCompoundNext<ComplexOutput*>(o))
            if (o->value && o->value->gizmo == gizmo)
                o->value->gizmo = nullptr;
        GizCompoundForget(c->graph, gizmo);
    });
    // The level graph's boxes stay (their indices number the flow progress
    // record); their entries of the gizmo are emptied.
    WorldInfo* w = GetWorld();
    GizCompoundForget(w ? w->gizFlow : nullptr, gizmo);
}

void ComplexGizmoManager::OnGizmoDeleted(GizmoBase* gizmo) {
    ComplexGizmo* c = ComplexGizmo_From(gizmo);
    if (!c || holding.count == 0)
        return;
    // Each removal tells every manager (this one drops the member from the
    // list), so the list is read again from its head each time.
    while (auto* n = c->members.Head()) {
        GizmoBase* m = n->value;
        c->members.Remove(n);
        GizmoManager* own = m ? m->manager : nullptr;
        if (!own)
            continue;
        if (holding.Contains(m)) {
            ReturnHeld(m);
        } else if (!own->gizmos.Contains(m)) {
            continue;
        }
        own->RemoveGizmo(m, 0);
    }
}

GizmoBase* ComplexGizmoManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new ComplexGizmo;
}

GizmoBase* ComplexGizmoManager::CloneGizmo(WorldInfo* w, GizmoBase* source, const QoVec* at,
                                           uint16_t, uint16_t yaw, uint16_t, void* extra) {
    GizmoBase* g = AddGizmo(w, at, yaw, 0);
    auto* c = static_cast<ComplexGizmo*>(g);
    if (!c)
        return nullptr;
    const ComplexGizmo* from = ComplexGizmo_From(source);
    c->templ = from ? from->templ : nullptr;
    c->owner = static_cast<ComplexGizmo*>(extra);
    return c;
}

ComplexTemplate* ComplexGizmoManager::FindTemplate(const char* templateName) {
    if (!templateName)
        return nullptr;
    for (auto* n = templates.Head(); n; n = GizCompoundNext<ComplexTemplate*>(n))
        if (n->value && QoStrICmp(n->value->name, templateName) == 0)
            return n->value;
    return nullptr;
}

ComplexTemplate* ComplexGizmoManager::AddTemplate() {
    auto* t = new ComplexTemplate;
    if (!t)
        return nullptr;
    if (!templates.AddTail(t)) {
        delete t;
        return nullptr;
    }
    return t;
}

// ---------------------------------------------------------------------------
// Registry and lookups

GizmoManager* ComplexGizmo_CreateManager(WorldInfo* world) {
    const int32_t kind = GizFlow_ComplexKindIndex;
    return new ComplexGizmoManager(world, uint16_t(kind >= 0 ? kind : 0));
}

ComplexGizmoManager* ComplexGizmos_GetManager(const WorldInfo* world) {
    return world ? ComplexGizmos_GetSetManager(world->gizmos) : nullptr;
}

ComplexGizmoManager* ComplexGizmos_GetSetManager(const GizmoSet* set) {
    if (GizFlow_ComplexKindIndex < 0)
        return nullptr;
    return static_cast<ComplexGizmoManager*>(Gizmos_GetManager(set, GizFlow_ComplexKindIndex));
}

void GizCompoundResetForTests() {
    g_gizCompoundOutputName[0] = 0;
    g_gizCompoundPlaceDepth = 0;
    g_gizCompoundPlaceCount = 0;
    g_gizCompoundOutputDepth = 0;
}
