/*
 * Holds the behaviour shared by the gizmo kinds, with base versions that mostly do nothing or
 * return 0 so that a kind overrides just what it needs. A manager keeps its gizmos in one linked
 * list, and AddGizmo and CreateInstance fill in the common fields around the kind's own
 * CreateGizmo and CloneGizmo. An instance points at its template, and its linked extras run slot
 * by slot beside the template's group record; the linked-kind functions read, make and remove
 * gizmos through that pairing. Moving an instance carries its linked gizmos along. Removal goes
 * through RemoveGizmo, which clears the pointers held elsewhere before the gizmo is deleted, while
 * DeleteGizmo adds flow boxes, references and linked gizmos on top.
 */
#include "game/gizmos/gizmomanager.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/PlayStyle.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizmoLinks.h"
#include "game/gizmos/GizmoUnlink.h"
#include "game/gizmos/NamedSetups.h"
#include "game/levels/SfxRefresh.h"
#include "game/levels/leveldata.h"

constinit uint8_t Gizmo_DisplayOverride = 0;

// ---------------------------------------------------------------------------
// GizmoBase: construction and the base behaviours

GizmoBase::GizmoBase() = default;

GizmoBase::GizmoBase(const GizmoBase& other) : GIZMO(other), CSListLink<GizmoBase>(other) {
    gizmoCopyFields(other);
}

// An attachment record has one owner, so a copy starts without one; the
// target keeps its own list link (it may be in a list) and frees its own
// attachment first.
GizmoBase& GizmoBase::operator=(const GizmoBase& other) {
    // The test guards the attachment: the body frees it and gizmoCopyFields then sets the pointer
    // to null, so a gizmo assigned to itself would lose it.
    if (this != &other) {
        FreeAttachment();
        GIZMO::operator=(other);
        gizmoCopyFields(other);
    }
    return *this;
}

void GizmoBase::gizmoCopyFields(const GizmoBase& other) {
    // The manager pointer alone is copied. The copy is not put in that manager's list here, nor
    // counted in its instanceCount.
    manager = other.manager;
    templateGizmo = other.templateGizmo;
    for (int32_t i = 0; i < kGizmoNameSize; ++i)
        name[i] = other.name[i];
    position = other.position;
    angleX = other.angleX;
    angleY = other.angleY;
    angleZ = other.angleZ;
    flags = uint16_t(other.flags & kGizmoFlagMask);
    for (int32_t i = 0; i < kGizmoParams; ++i)
        params[i] = other.params[i];
    mode = other.mode;
    layer = other.layer;
    levelObject = other.levelObject;
    attachment = nullptr;
    savedWord = other.savedWord;
    serial = other.serial;
    spareWord = other.spareWord;
    listPointers[0] = other.listPointers[0];
    listPointers[1] = other.listPointers[1];
    // These are plain pointer copies, so both gizmos refer to the same group record and the same
    // linked extras afterwards.
    groupRecord = other.groupRecord;
    linkedExtras = other.linkedExtras;
}

// A gizmo registered by the named-object set-ups leaves their list too.
GizmoBase::~GizmoBase() {
    FreeAttachment();
    NamedSetups_ForgetGizmo(this);
}

// Bit 0 of deleteFlags decides about the memory: set, the object is destroyed and freed; clear,
// the destructor runs and the storage stays with the caller. The object must not be used
// afterwards in either case.
void GizmoBase::DeleteSelf(int32_t deleteFlags) {
    if (deleteFlags & 1)
        delete this;
    else
        this->~GizmoBase();
}

int GizmoBase::GetOutputCount() { return 0; }
int GizmoBase::GetOutput(int, int) { return 0; }
int GizmoBase::GetDoneOutput() { return 0; }
const char* GizmoBase::GetOutputName(int) { return nullptr; }

// Returns 2 when the state changed and 0 when the gizmo already was as asked. Any non-zero value
// counts as on, so SetActive(5) on an active gizmo returns 0.
int GizmoBase::SetActive(int on) {
    const bool was = (flags & kGizmoActive) != 0;
    if (was == (on != 0))
        return 0;
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    return 2;
}

int GizmoBase::SetFinished(int, int) { return 0; }

void GizmoBase::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void GizmoBase::SetLayer(int, int) {}
void GizmoBase::Draw(WorldInfo*, float) {}
void GizmoBase::GetModelCentre(QoVec*) {}
void GizmoBase::SetAnimUpdating(int) {}
// Characters keep a bare pointer to the gizmo they are using in ctx.ctxObject. It is cleared here
// and the character's animation control reset, so this has to run before the gizmo is deleted, as
// RemoveGizmo and the manager's destructor do.
void GizmoBase::ReleaseCharacters() {
    // The manager's own world or its parent's: a sub-world's gizmos are used
    // by the parent's characters.
    WorldInfo* w = manager ? manager->world : nullptr;
    if (!w || !w->charList)
        return;
    for (int32_t i = 0; i < w->charListCount; ++i) {
        GameObject* ch = w->charList[i].character;
        if (ch && ch->ctx.ctxObject == this) {
            ch->ctx.ctxObject = nullptr;
            CharAnimCtrl_Reset(&ch->stateBlock, -1);
        }
    }
}
void GizmoBase::Init(WorldInfo*) {}
void GizmoBase::OnLevelStart(WorldInfo*) {}
void GizmoBase::OnLevelEnd(int) {}
int GizmoBase::LoadData(WorldInfo*, int) { return 0; }
int GizmoBase::SaveData(GizSaveContext*) { return 0; }
void GizmoBase::LoadInstanceData(WorldInfo*, int) {}
void GizmoBase::SaveInstanceData(GizSaveContext*) {}
void GizmoBase::GetWorldMatrix(QoMtx* out) {
    if (!out)
        return;
    QoMtxSetIdentity(out);
    QoMtxRotateX(out, angleX);
    QoMtxRotateY(out, angleY);
    QoMtxRotateZ(out, angleZ);
    // The translation is written straight into row 3 after the three turns, so the position itself
    // is not rotated.
    out->m[3][0] = position.x;
    out->m[3][1] = position.y;
    out->m[3][2] = position.z;
}

// The base gizmo has no extent, so both corners come back as zero. Either pointer may be null when
// the caller wants one corner.
void GizmoBase::GetBounds(QoVec* outMin, QoVec* outMax) {
    if (outMin)
        *outMin = QoVec{};
    if (outMax)
        *outMax = QoVec{};
}

// Does nothing for a gizmo without a template. With propagate set, the extras and the linked
// gizmos take over position and yaw; the X and Z angles are not passed on. For example, when A
// moves and lists B, B gets A's position and yaw and updates its own placement, and the 0 it is
// called with ends the chain there.
void GizmoBase::OnInstanceMoved(int propagate) {
    if (!templateGizmo)
        return;
    UpdatePlacement();
    GizmoLinkedExtras* extras = linkedExtras;
    if (!propagate || !extras)
        return;
    extras->position = position;
    extras->yaw = angleY;
    for (int32_t i = 0; extras->gizmos && i < extras->count; ++i) {
        GizmoBase* other = extras->gizmos[i];
        if (!other || other == this)
            continue;
        // The fields are written directly because SetPosition and SetYaw would call
        // OnInstanceMoved(1) on an instance. Two gizmos that list each other would then pass the
        // move back and forth without end.
        other->position = position;
        other->angleY = angleY;
        other->OnInstanceMoved(0);
    }
}
void GizmoBase::UpdatePlacement() {}
// Linked gizmos take over position and yaw alone, so a new X angle stays with this gizmo, though
// an instance still updates its placement.
void GizmoBase::SetAngleX(uint16_t angle) {
    angleX = angle;
    if (templateGizmo)
        OnInstanceMoved(1);
}

void GizmoBase::SetYaw(uint16_t angle) {
    angleY = angle;
    if (templateGizmo)
        OnInstanceMoved(1);
}

void GizmoBase::SetAngleZ(uint16_t angle) {
    angleZ = angle;
    if (templateGizmo)
        OnInstanceMoved(1);
}
void GizmoBase::SetParam0(int16_t value) { params[0] = value; }
void GizmoBase::SetParam1(int16_t value) { params[1] = value; }
void GizmoBase::SetParam2(int16_t value) { params[2] = value; }
void GizmoBase::SetParam3(int16_t value) { params[3] = value; }
void GizmoBase::SetParam4(int16_t value) { params[4] = value; }
void GizmoBase::SetParam5(int16_t value) { params[5] = value; }
void GizmoBase::SetParam6(int16_t value) { params[6] = value; }
void GizmoBase::SetParam7(int16_t value) { params[7] = value; }
void GizmoBase::SetParam8(int16_t value) { params[8] = value; }
void GizmoBase::SetParam9(int16_t value) { params[9] = value; }
void GizmoBase::SetParam10(int16_t value) { params[10] = value; }

void GizmoBase::SetPosition(const QoVec* p) {
    if (!p)
        return;
    position = *p;
    if (templateGizmo)
        OnInstanceMoved(1);
}

void GizmoBase::MoveTo(const QoVec*) {}
void GizmoBase::SetMatrix(const QoMtx*) {}
void* GizmoBase::GetSpellItRecord() { return nullptr; }
void* GizmoBase::GetSpellItLink() { return nullptr; }
int GizmoBase::IsHeightAdjustable() { return 0; }
void* GizmoBase::UpdateBuildItArray(WorldInfo*, void* array, int) { return array; }
void GizmoBase::RemapReferences(void*, void*) {}
int GizmoBase::AdjustParamAnalog(void*) { return 0; }
int GizmoBase::GetParamCount() { return 0; }
int GizmoBase::GetDefaultParam() { return -1; }
int GizmoBase::GetParamHandle(int, QoVec*) { return 0; }
const char* GizmoBase::GetParamName(int) { return nullptr; }
float GizmoBase::GetParamValue(int) { return 0.0f; }
void GizmoBase::SetParamValue(int, float) {}
int GizmoBase::StepParam(int, int, int, int, int, int) { return 0; }
void GizmoBase::ReleaseReference() {}
// The group of an instance's template and the number of slots walked in
// step with the instance's linked extras; 0 without either.
static int32_t gizmomanager_linkedSlots(const GizmoBase* g, GizmoGroupRecord** group) {
    *group = nullptr;
    GizmoLinkedExtras* extras = g->linkedExtras;
    if (!extras || !extras->gizmos || !g->templateGizmo || !g->templateGizmo->groupRecord)
        return 0;
    GizmoGroupRecord* r = g->templateGizmo->groupRecord;
    if (!r->slots)
        return 0;
    *group = r;
    // The smaller count keeps one index valid in both arrays: with 5 slots in the template's group
    // and 3 entries in the extras, slots 0 to 2 are walked.
    return r->slotCount < extras->count ? r->slotCount : extras->count;
}

// The slot whose template gizmo is of linked kind `kind`; -1 for none, for a
// kind outside 0 to 2 or one the registry has not named.
static int32_t gizmomanager_linkedSlot(const GizmoBase* g, int kind) {
    if (kind < 0 || kind >= kGizmoLinkedKinds || Gizmo_LinkedKindIndex[kind] < 0)
        return -1;
    GizmoGroupRecord* group;
    const int32_t n = gizmomanager_linkedSlots(g, &group);
    // The first match wins, so of two slots with the same kind the kind functions reach the lower
    // one.
    for (int32_t i = 0; i < n; ++i) {
        const GizmoBase* t = group->slots[i].templateGizmo;
        if (t && t->kindIndex == Gizmo_LinkedKindIndex[kind])
            return i;
    }
    return -1;
}

// Tells whether the template's group has a slot for the kind, filled or not; IsLinkedKindPresent
// tells whether a gizmo is in it.
int GizmoBase::HasLinkedKind(int kind) { return gizmomanager_linkedSlot(this, kind) >= 0 ? 1 : 0; }

// A filled slot is emptied and its gizmo removed; an empty one gets a new gizmo made from the
// slot's template. Returns 1 when one of these happened and 0 when there is no such slot or
// nothing could be made.
int GizmoBase::ToggleLinkedKind(int kind) {
    const int32_t i = gizmomanager_linkedSlot(this, kind);
    if (i < 0)
        return 0;
    GizmoLinkedExtras* extras = linkedExtras;
    const GizmoGroupSlot& slot = templateGizmo->groupRecord->slots[i];
    if (GizmoBase* linked = extras->gizmos[i]) {
        // The slot is emptied first: the removal may make the group code
        // rewrite the record.
        extras->gizmos[i] = nullptr;
        if (linked->manager)
            linked->manager->RemoveGizmo(linked, 1);
        return 1;
    }
    WorldInfo* w = Gizmo_GetWorld(this);
    GizmoBase* made = GizmoGroup_CreateFromTemplate(w, slot.templateGizmo, extras->name,
                                                    extras->linkedId, extras->word);
    if (!made)
        return 0;
    // The slot is filled before Init runs, so code reached from Init already finds the new gizmo
    // through the extras.
    extras->gizmos[i] = made;
    made->Init(w);
    // Without the flag the gizmo still exists and fills its slot, but starts hidden and inactive.
    if (!(slot.flags & kGizmoSlotStartsOn)) {
        made->SetVisible(0);
        made->SetActive(0);
    }
    if (CharGameMode == 1)
        GizmoGroup_Refresh(this);
    return 1;
}

int GizmoBase::IsLinkedKindPresent(int kind) { return GetLinkedKind(kind) ? 1 : 0; }

// Null has two meanings here: the group has no slot of this kind, or it has one that is empty.
// HasLinkedKind tells them apart.
GizmoBase* GizmoBase::GetLinkedKind(int kind) {
    const int32_t i = gizmomanager_linkedSlot(this, kind);
    return i < 0 ? nullptr : linkedExtras->gizmos[i];
}

// The search stops at the first slot marked to start on, even if that slot is empty; the result is
// then null although a later marked slot may hold a gizmo.
GizmoBase* GizmoBase::GetMarkedLink() {
    GizmoGroupRecord* group;
    const int32_t n = gizmomanager_linkedSlots(this, &group);
    for (int32_t i = 0; i < n; ++i)
        if (group->slots[i].flags & kGizmoSlotStartsOn)
            return linkedExtras->gizmos[i];
    return nullptr;
}

int GizmoBase::GetFocusPosition(QoVec* out) {
    if (out)
        *out = position;
    return 1;
}

void GizmoBase::SetHiddenByCutscene(int) {}
void GizmoBase::SetCollisionGroup(int) {}
int GizmoBase::HasBuilderToggle() { return 0; }
int GizmoBase::GetBuilderToggle() { return 0; }
void GizmoBase::SetBuilderToggle(int) {}
int GizmoBase::FlipBuilderToggle() { return 0; }
void GizmoBase::SetMode(uint8_t value) { mode = value; }
int GizmoBase::IsDynamic() { return (flags & kGizmoDynamic) ? 1 : 0; }

// Longest template chain followed; a longer one is taken for a loop.
constexpr int32_t kGizmomanagerChainMax = 256;

// Follows the chain to its far end: for a made from b made from c, it gives c. A gizmo without a
// template gives null, not itself. In a loop of templates the walk stops after 256 steps and
// returns the one it has reached.
GizmoBase* GizmoBase::GetRootTemplate() {
    GizmoBase* t = templateGizmo;
    for (int32_t i = 0; t && t->templateGizmo && i < kGizmomanagerChainMax; ++i)
        t = t->templateGizmo;
    return t;
}
// Drawing belongs to the manager, whose Draw walks its whole list. To draw one gizmo, the list is
// cut down to that gizmo for the length of the call and then put back. Draw must not add or remove
// gizmos meanwhile, since the saved head, tail and count overwrite whatever it did to the list.
void GizmoBase::DrawSingle(WorldInfo* w, float dt) {
    GizmoManager* m = manager;
    if (!m)
        return;
    const CSListHeaderBase saved = m->gizmos;
    CSListLinkBase* link = CSListLink<GizmoBase>::ToLink(this);
    CSListLinkBase* const next = link->next;
    CSListLinkBase* const prev = link->prev;
    m->gizmos.head = m->gizmos.tail = nullptr;
    m->gizmos.count = 0;
    // Cleared so that the walk in Draw ends after this gizmo instead of running on to its old
    // neighbours. Those neighbours still point at it, so putting back its own two links is enough
    // to make the list whole again.
    link->next = link->prev = nullptr;
    m->gizmos.InsertAfter(this, nullptr);
    m->Draw(w, dt);
    m->gizmos.head = saved.head;
    m->gizmos.tail = saved.tail;
    m->gizmos.count = saved.count;
    link->next = next;
    link->prev = prev;
}

void GizmoBase::SetMarked(bool on) {
    flags = uint16_t(on ? flags | kGizmoMarked : flags & ~kGizmoMarked);
}
void GizmoBase::SetCutsceneHiddenFlag(bool on) {
    flags = uint16_t(on ? flags | kGizmoCutsceneHidden : flags & ~kGizmoCutsceneHidden);
}
void GizmoBase::SetSharedFlag(bool on) {
    flags = uint16_t(on ? flags | kGizmoShared : flags & ~kGizmoShared);
}
bool GizmoBase::HasMadeAttachment() const {
    return attachment && (attachment->flags & kGizmoAttachMade);
}

WorldInfo* Gizmo_GetWorld(const GizmoBase* gizmo) {
    return gizmo && gizmo->manager ? gizmo->manager->GetWorld() : nullptr;
}

// ---------------------------------------------------------------------------
// GizmoManager

GizmoTypeNameHooks Gizmo_TypeNameHooks = {};
const char* const kGizmoLinkedKindNames[kGizmoLinkedKinds] = {"GizDig", "GizBuildit", "Blowup"};
// The value -1 marks a kind without an index. While it stands, HasLinkedKind and ToggleLinkedKind
// return 0 for that kind and GetLinkedKind returns null.
int32_t Gizmo_LinkedKindIndex[kGizmoLinkedKinds] = {-1, -1, -1};

GizmoManager::GizmoManager(WorldInfo* w, uint16_t kind) : kindIndex(kind) {
    eventMask = kGizmoManagerEventMask;
    channel = 0;
    // A manager made for a sub-world works on the parent's world, and worldIsParent records that.
    // A sub-world without a parent keeps itself as world.
    if (w && (w->worldFlagByte & kWorldSubWorld) && w->parentWorld) {
        world = w->parentWorld;
        worldIsParent = 1;
    } else {
        world = w;
    }
    // Events come from the thing manager of w itself, not of the parent chosen above, so a
    // sub-world's manager hears the sub-world. listenedTo is set when the listener was really
    // added, and the destructor relies on it to know whether there is something to remove.
    if (w && w->thingManager) {
        eventMask = kGizmoManagerListenMask;
        if (w->thingManager->listeners.AddTail(static_cast<IFrameworkEventListener*>(this)))
            listenedTo = w->thingManager;
    }
}

GizmoManager::~GizmoManager() {
    activeList.Clear();
    // Characters let go in a pass of their own, while all gizmos of the list still exist; deletion
    // starts after that.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        g->ReleaseCharacters();
    for (GizmoBase* g = gizmos.Head(); g;) {
        GizmoBase* next = g->Next();
        g->DeleteSelf(1);
        g = next;
    }
    // The loop above deletes the gizmos without taking them out of the list, so the header still
    // points at freed memory until it is reset here.
    gizmos.head = gizmos.tail = nullptr;
    gizmos.count = 0;
    activeList.Clear();
    if (listenedTo)
        listenedTo->listeners.Remove(static_cast<IFrameworkEventListener*>(this));
    listenedTo = nullptr;
}

void GizmoManager::DeleteSelf(int32_t deleteFlags) {
    if (deleteFlags & 1)
        delete this;
    else
        this->~GizmoManager();
}

// The payload is handed to the three handlers as the AI manager, or null when the event has no
// data. The result is 1 for unknown events as well.
int GizmoManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    void* ai = data ? reinterpret_cast<void*>(data->payload) : nullptr;
    switch (eventId) {
        case kGizmoEventSceneLinked:
            OnSceneLinked(ai);
            break;
        case kGizmoEventAiGraphLinked:
            OnAiGraphLinked(ai);
            break;
        case kGizmoEventSceneReset:
            OnSceneReset(ai);
            break;
        default:
            break;
    }
    return 1;
}

void GizmoManager::Update(WorldInfo*, float) {}
void GizmoManager::PostUpdate(WorldInfo*, float) {}

void GizmoManager::Draw(WorldInfo* w, float dt) {
    for (GizmoBase* g = gizmos.Head(); g;) {
        // The next gizmo is read before the call, so a gizmo may leave the list while it draws. It
        // must not remove the one after it.
        GizmoBase* next = g->Next();
        g->Draw(w, dt);
        g = next;
    }
}
void GizmoManager::DrawOverlay(void*, float) {}
int GizmoManager::OnObjectHit(WorldInfo*, void*, void*) { return 0; }
int GizmoManager::FindRayTarget(WorldInfo*, GameObject*, const QoVec*, const QoVec*, float, float,
                                int32_t, int32_t, int32_t, BoltAimTarget**, float*) {
    return 0;
}
int GizmoManager::FindSweptTarget(WorldInfo*, GameObject*, const QoVec*, int, float, int32_t,
                                  int32_t, Bolt*, int32_t, int32_t) {
    return 0;
}
void GizmoManager::OnLevelStart(WorldInfo* w) {
    // Unlike in Draw, the next link is read after the call, so a gizmo must not remove itself in
    // OnLevelStart. The same holds for OnLevelEnd.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        g->OnLevelStart(w);
}

void GizmoManager::OnLevelEnd(int arg) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        g->OnLevelEnd(arg);
}
void* GizmoManager::CreateProgress(WorldInfo*) { return nullptr; }
void GizmoManager::StoreProgress(WorldInfo*, void*) {}
void GizmoManager::RestoreProgress(WorldInfo*, void*) {}
int GizmoManager::PlaceGizmo(GizmoBase*, const QoVec*, int, int, int, float, int, int, float) {
    return 0;
}
void GizmoManager::PlaceGizmoRelative(GizmoBase*, const QoMtx*, const uint16_t*, int, int, int) {}
int GizmoManager::GetSectionVersion() { return 0; }
void GizmoManager::ResetForLoad(WorldInfo*) {}
void GizmoManager::PrepareLoad(WorldInfo*) {}
void GizmoManager::PostLoad(WorldInfo*) {}
void GizmoManager::CollectSounds(WorldInfo*, int32_t*, int32_t*, int) {}
void GizmoManager::AfterLevelLoad(WorldInfo*) {}
void GizmoManager::SaveHeader(GizSaveContext*, int) {}
void GizmoManager::PurgeMarked(int) {
    // A removal may take further gizmos with it (the instances of a
    // template), so the walk starts again from the head after each one.
    for (;;) {
        // Each round either removes a marked gizmo or takes its mark away, so the marks run out
        // and the loop ends.
        GizmoBase* marked = nullptr;
        for (GizmoBase* g = gizmos.Head(); g && !marked; g = g->Next())
            if (g->flags & kGizmoMarked)
                marked = g;
        if (!marked)
            return;
        // A gizmo this manager may not remove would be found again and again.
        if (!RemoveGizmo(marked, 0))
            marked->SetMarked(false);
    }
}
void GizmoManager::OnGizmoRemoved(GizmoBase*) {}
void GizmoManager::OnSceneReset(void* aiManager) {
    NamedSetups_ResetManager(this, static_cast<AIManager*>(aiManager));
}
void GizmoManager::OnSceneLinked(void* aiManager) {
    NamedSetups_LinkManager(this, static_cast<AIManager*>(aiManager));
}
void GizmoManager::OnAiGraphLinked(void*) {}
const char* GizmoManager::GetInstanceName(WorldInfo*, const char* n) { return n; }
void GizmoManager::OnGizmoDeleted(GizmoBase*) {}
GizmoBase* GizmoManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) { return nullptr; }
GizmoBase* GizmoManager::CloneGizmo(WorldInfo*, GizmoBase*, const QoVec*, uint16_t, uint16_t,
                                    uint16_t, void*) {
    return nullptr;
}

void GizmoManager::Serialise(EdStream* stream) {
    if (stream)
        stream->Transfer(words, 4, 2);
}

GizmoBase* GizmoManager::AddGizmo(WorldInfo* w, const QoVec* p, uint16_t yaw, int dynamic) {
    GizmoBase* g = CreateGizmo(w, p, yaw);
    if (!g)
        return nullptr;
    gizmos.InsertAfter(g, nullptr);
    g->manager = this;
    g->serial = nextSerial++;
    g->handle = g;
    // The kind is cut to 8 bits, so kind numbers have to stay below 256: 300 would be stored as
    // 44, and the search for linked kinds compares this field.
    g->kindIndex = uint8_t(kindIndex);
    g->classFlag = 1;
    g->spareWord = 0;
    g->angleY = yaw;
    // The dynamic bit is cleared first so that the argument decides, whatever CreateGizmo left in
    // the flags. Visible and active are switched on in any case.
    g->flags = uint16_t((g->flags & ~kGizmoDynamic) | kGizmoVisible | kGizmoActive |
                        (dynamic ? kGizmoDynamic : 0));
    if (p)
        g->SetPosition(p);
    return g;
}

// Is the level a builder-made one? Its instances are not handed to groups.
static bool gizmomanager_builderLevel(const WorldInfo* w) {
    return w && w->level && (w->level->flags2 & kLevelFlag2BuiltByBuilder);
}

// Makes a gizmo from a template. CloneGizmo does the part that depends on the kind and must also
// see to manager, list and serial, for instance through AddGizmo, because they are not set here
// and RemoveGizmo refuses a gizmo whose manager is another.
GizmoBase* GizmoManager::CreateInstance(WorldInfo* w, GizmoBase* templ, const QoVec* p,
                                        uint16_t angleX, uint16_t yaw, uint16_t angleZ,
                                        int32_t linkedId, int32_t extra, void* extraRecord,
                                        int dynamic) {
    if (!templ)
        return nullptr;
    GizmoBase* g = CloneGizmo(w, templ, p, angleX, yaw, angleZ, extraRecord);
    if (!g)
        return nullptr;
    g->handle = g;
    g->templateGizmo = templ;
    // Position and angles are stored directly: the template is already set, so each setter would
    // call OnInstanceMoved on a half-filled instance. The single call further down does it once,
    // after the group has been linked.
    if (p)
        g->position = *p;
    g->angleY = yaw;
    g->angleX = angleX;
    g->angleZ = angleZ;
    g->savedWord = templ->savedWord;
    g->flags = uint16_t((g->flags & ~kGizmoDynamic) | kGizmoVisible | kGizmoActive |
                        (dynamic ? kGizmoDynamic : 0));
    g->layer = templ->layer;
    // "i" and the template's name, cut to the name field, made unique in the
    // set (left empty when no name can be made). A manager outside a set
    // keeps the plain name: there is nothing to be unique in.
    char instanceName[kGizmoNameSize + 1];
    // An instance of "lamp" starts from "ilamp". The buffer is one longer than the name field to
    // make room for the added letter.
    instanceName[0] = 'i';
    QoStrNCpy(instanceName + 1, templ->name, kGizmoNameSize);
    if (!gizmoSet)
        QoStrNCpy(g->name, instanceName, kGizmoNameSize);
    else if (!Gizmos_MakeUniqueName(gizmoSet, "", instanceName, g->name, kGizmoNameSize))
        g->name[0] = 0;
    if (!gizmomanager_builderLevel(w))
        GizmoGroup_LinkInstance(w, g, linkedId, extra);
    g->OnInstanceMoved(1);
    instanceCount++;
    return g;
}

GizmoBase* GizmoManager::CreateBuilderInstance(WorldInfo* w, GizmoBase* templ, const QoVec* p,
                                               uint16_t angleX, uint16_t yaw, uint16_t angleZ,
                                               int32_t linkedId, int32_t extra, void* extraRecord) {
    GizmoBase* g =
        CreateInstance(w, templ, p, angleX, yaw, angleZ, linkedId, extra, extraRecord, 0);
    if (!g)
        return nullptr;
    g->levelObject = BuilderEditor_FindPieceForGizmo(BuilderEditor_Current, w, g);
    g->Init(w);
    GizmoGroupRecord* group;
    const int32_t n = gizmomanager_linkedSlots(g, &group);
    for (int32_t i = 0; i < n; ++i) {
        const GizmoGroupSlot& slot = group->slots[i];
        GizmoLinkedExtras* extras = g->linkedExtras;
        // A slot that already holds a gizmo is left alone, so linking done earlier does not lead
        // to a second one.
        if (!(slot.flags & kGizmoSlotWithInstance) || extras->gizmos[i])
            continue;
        GizmoBase* made = GizmoGroup_CreateFromTemplate(w, slot.templateGizmo, extras->name,
                                                        extras->linkedId, extras->word);
        if (!made)
            continue;
        extras->gizmos[i] = made;
        made->Init(w);
    }
    // The flows are built last, when the linked gizmos are already in their slots. savedWord came
    // from the template in CreateInstance.
    if (!(uint32_t(g->savedWord) & BuilderCategoryMask) && ComplexGizmo_From(g))
        ComplexGizmos_BuildFlows(w, 1);
    return g;
}

// Takes the gizmo out of the manager and deletes it, together with all instances made from it. The
// returned pointer is to a deleted gizmo and serves as a yes or no, as in PurgeMarked; null means
// the gizmo was null or belongs to another manager.
GizmoBase* GizmoManager::RemoveGizmo(GizmoBase* gizmo, int unlinkFromGroup) {
    if (!gizmo || gizmo->manager != this)
        return nullptr;
    // The managers of the set are told first, while the gizmo still has its template, group and
    // list link.
    if (gizmoSet)
        for (int32_t k = 0; gizmoSet->kinds && k < gizmoSet->kindCount; ++k)
            if (GizmoManager* m = gizmoSet->kinds[k].manager)
                m->OnGizmoRemoved(gizmo);
    // Remembered now because templateGizmo is cleared below, and the release of the group record
    // further down still depends on it.
    const bool wasInstance = gizmo->templateGizmo != nullptr;
    if (wasInstance) {
        if (gizmo->linkedExtras)
            GizmoGroup_DropInstance(gizmo->linkedExtras, gizmo, unlinkFromGroup);
        if (instanceCount > 0)
            instanceCount--;
        // The link goes now: with a loop of templates (outside data) the
        // instances removed next would otherwise remove this gizmo again.
        gizmo->templateGizmo = nullptr;
    }
    // Instances of this gizmo go first, depth first; an instance may itself
    // be the template of others, which would otherwise keep a pointer to it.
    for (;;) {
        // For a template T with instances a and b, one round finds and removes a, the next walks
        // again from the head and removes b, and T follows. The fresh walk is needed because
        // removing a may take further gizmos out of the list.
        GizmoBase* instance = nullptr;
        for (GizmoBase* g = gizmos.Head(); g && !instance; g = g->Next())
            if (g->templateGizmo == gizmo && g != gizmo)
                instance = g;
        if (!instance)
            break;
        RemoveGizmo(instance, 0);
    }
    // The group record goes after the instances whose extras were built
    // from it.
    if (gizmo->groupRecord && !wasInstance) {
        GizmoGroupRecord* group = gizmo->groupRecord;
        gizmo->groupRecord = nullptr;
        GizmoGroup_Release(gizmo, group);
    }
    // The active list holds bare pointers, so the gizmo has to leave it before it is deleted.
    if (gizmo->flags & kGizmoInActiveList) {
        activeList.RemoveValue(gizmo);
        gizmo->flags &= uint16_t(~kGizmoInActiveList);
    }
    if (BuilderEditor_Current)
        BuilderEditor_ForgetGizmo(BuilderEditor_Current, gizmo, 1, 1);
    // From here the order matters: characters and the manager's OnGizmoDeleted still need a whole
    // gizmo, and it must be out of the list before its memory goes.
    gizmo->ReleaseCharacters();
    OnGizmoDeleted(gizmo);
    gizmos.Remove(gizmo);
    gizmo->DeleteSelf(1);
    return gizmo;
}

// Is the gizmo still in the manager's list? Compares pointers only, so a
// gizmo already deleted is never read.
static bool gizmomanager_listed(const GizmoManager* m, const GizmoBase* g) {
    for (GizmoBase* h = m->gizmos.Head(); h; h = h->Next())
        if (h == g)
            return true;
    return false;
}

// Most linked gizmos DeleteGizmo takes with an instance.
constexpr int32_t kGizmomanagerLinkedMax = 64;

// The full deletion: flow boxes and references are dropped first, and an instance takes the gizmos
// linked to it along. RemoveGizmo alone does neither of these.
void GizmoManager::DeleteGizmo(GizmoBase* gizmo) {
    if (!gizmo || gizmo->manager != this)
        return;
    WorldInfo* w = GetWorld();
    GizFlow_RemoveGizmo(w ? w->gizFlow : nullptr, gizmo, nullptr);
    gizmo->ReleaseReference();
    GizmoLinkedExtras* extras = gizmo->templateGizmo ? gizmo->linkedExtras : nullptr;
    if (extras && extras->gizmos) {
        // Each removal may change the record (or free it with the instance),
        // so the linked gizmos and their managers are listed first, and each
        // is checked to be still there before it goes. The instance goes too,
        // listed in its record or not.
        struct Linked {
            GizmoBase* gizmo;
            GizmoManager* manager;
        } linked[kGizmomanagerLinkedMax + 1];
        // The array has one entry more than the limit, so the gizmo itself still fits: with 64
        // others listed, it goes into linked[64].
        int32_t n = 0;
        bool selfListed = false;
        for (int32_t i = 0; i < extras->count; ++i)
            if (GizmoBase* g = extras->gizmos[i]) {
                if (n == kGizmomanagerLinkedMax) {
                    QoWarning("DeleteGizmo: %s links more than %d gizmos; the rest stay\n",
                              gizmo->name, int(kGizmomanagerLinkedMax));
                    break;
                }
                linked[n++] = {g, g->manager};
                selfListed = selfListed || g == gizmo;
            }
        if (!selfListed)
            linked[n++] = {gizmo, this};
        for (int32_t i = 0; i < n; ++i) {
            GizmoBase* g = linked[i].gizmo;
            GizmoManager* m = linked[i].manager;
            // An earlier removal in this loop may already have deleted this gizmo, so the pointer
            // is looked up in the list before anything is read through it.
            if (!m || !gizmomanager_listed(m, g))
                continue;
            // The gizmo itself had its flow boxes and reference dropped at the start, so this is
            // for the others.
            if (g != gizmo) {
                GizFlow_RemoveGizmo(w ? w->gizFlow : nullptr, g, nullptr);
                g->ReleaseReference();
            }
            m->RemoveGizmo(g, 1);
        }
    } else {
        RemoveGizmo(gizmo, 1);
    }
    Level_RefreshSfxLists(w);
    Builder_RedrawFlags[0] = Builder_RedrawFlags[1] = 1;
}

// Brings the active list in line with the requests made since the last call. A request lasts for
// one call: a gizmo that sets kGizmoWantsActive is added now, and if it does not set it again, the
// next call takes it out.
void GizmoManager::SyncActiveList() {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        const uint16_t f = g->flags;
        if ((f & kGizmoWantsActive) && !(f & kGizmoInActiveList)) {
            // The flag follows the list: if the gizmo could not be added, it stays clear and no
            // later removal is tried. The request is dropped too, so the gizmo has to ask again.
            if (activeList.AddTail(g))
                g->flags |= kGizmoInActiveList;
        } else if (!(f & kGizmoWantsActive) && (f & kGizmoInActiveList)) {
            activeList.RemoveValue(g);
            g->flags &= uint16_t(~kGizmoInActiveList);
        }
        g->flags &= uint16_t(~kGizmoWantsActive);
    }
}

GizmoBase* GizmoManager::FindBySerial(uint16_t wanted) const {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (g->serial == wanted)
            return g;
    return nullptr;
}

const void* GizmoManager::GetTypeRecord() const {
    return Gizmo_TypeNameHooks.record ? Gizmo_TypeNameHooks.record(kindIndex) : nullptr;
}

// Takes the display name if it is not empty, else the type name, else "", so the result is never
// null even with no hooks set.
const char* GizmoManager::GetTypeName() const {
    const char* display =
        Gizmo_TypeNameHooks.displayName ? Gizmo_TypeNameHooks.displayName(kindIndex) : nullptr;
    if (display && display[0])
        return display;
    const char* type =
        Gizmo_TypeNameHooks.typeName ? Gizmo_TypeNameHooks.typeName(kindIndex) : nullptr;
    return type ? type : "";
}

// Puts the hooks and the linked kind indexes back to their starting values, so that one test's
// registry does not show in the next.
void GizmoManagerResetForTests() {
    Gizmo_TypeNameHooks = {};
    for (int32_t i = 0; i < kGizmoLinkedKinds; ++i)
        Gizmo_LinkedKindIndex[i] = -1;
}
