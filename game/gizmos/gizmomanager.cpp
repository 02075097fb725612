#include "game/gizmos/gizmomanager.h"

#include "dovidaz/Serialise/EdStream.h"

// ---------------------------------------------------------------------------
// GizmoBase: construction and the base behaviours

GizmoBase::GizmoBase() = default;

GizmoBase::GizmoBase(const GizmoBase& other) : GIZMO(other), CSListLink<GizmoBase>(other) {
    gizmoCopyFields(other);
}

GizmoBase& GizmoBase::operator=(const GizmoBase& other) {
    if (this != &other) {
        GIZMO::operator=(other);
        CSListLink<GizmoBase>::operator=(other);
        gizmoCopyFields(other);
    }
    return *this;
}

void GizmoBase::gizmoCopyFields(const GizmoBase& other) {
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
    attachment = other.attachment;
    savedWord = other.savedWord;
    serial = other.serial;
    spareWord = other.spareWord;
    listPointers[0] = other.listPointers[0];
    listPointers[1] = other.listPointers[1];
    groupRecord = other.groupRecord;
    linkedExtras = other.linkedExtras;
}

GizmoBase::~GizmoBase() { FreeAttachment(); }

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
void GizmoBase::ReleaseCharacters() {}
void GizmoBase::Init(WorldInfo*) {}
void GizmoBase::OnLevelStart(WorldInfo*) {}
void GizmoBase::OnLevelEnd(int) {}
int GizmoBase::Load(WorldInfo*, int, int) { return 1; }
int GizmoBase::LoadData(WorldInfo*, int) { return 0; }
int GizmoBase::Save(GizSaveContext*) { return 0; }
int GizmoBase::SaveData(GizSaveContext*) { return 0; }
void GizmoBase::LoadInstance(WorldInfo*, int) {}
void GizmoBase::LoadInstanceData(WorldInfo*, int) {}
void GizmoBase::SaveInstance(GizSaveContext*) {}
void GizmoBase::SaveInstanceData(GizSaveContext*) {}
void GizmoBase::GetWorldMatrix(QoMtx*) {}

void GizmoBase::GetBounds(QoVec* outMin, QoVec* outMax) {
    if (outMin)
        *outMin = QoVec{};
    if (outMax)
        *outMax = QoVec{};
}

void GizmoBase::OnInstanceMoved(int) {}
void GizmoBase::UpdatePlacement() {}
void GizmoBase::SetAngleX(uint16_t angle) { angleX = angle; }
void GizmoBase::SetYaw(uint16_t angle) { angleY = angle; }
void GizmoBase::SetAngleZ(uint16_t angle) { angleZ = angle; }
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
    if (p)
        position = *p;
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
int GizmoBase::HasLinkedKind(int) { return 0; }
int GizmoBase::ToggleLinkedKind(int) { return 0; }
int GizmoBase::IsLinkedKindPresent(int) { return 0; }
GizmoBase* GizmoBase::GetLinkedKind(int) { return nullptr; }
GizmoBase* GizmoBase::GetMarkedLink() { return nullptr; }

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

GizmoBase* GizmoBase::GetRootTemplate() { return nullptr; }
GizmoAttachment* GizmoBase::NewAttachment() { return nullptr; }
void GizmoBase::FreeAttachment() {}
void GizmoBase::AttachToObject(WorldInfo*, const char*, int) {}
void GizmoBase::AttachToCharacter(WorldInfo*, const char*, int) {}
void GizmoBase::ResolveAttachment(WorldInfo*) {}
int GizmoBase::ApplyAttachment(QoMtx*, QoVec*, int) { return 0; }
int GizmoBase::UpdateAttachmentPosition() { return 0; }
int GizmoBase::IsAttachmentActive() { return 0; }
void GizmoBase::ForceAttachmentUpdate() {}
void GizmoBase::DrawSingle(WorldInfo*, float) {}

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

void Gizmo_MtxFromAngles(QoMtx*, uint16_t, uint16_t, uint16_t) {}
void LevelObject_GetMatrix(QoMtx*, const void*) {}

WorldInfo* Gizmo_GetWorld(const GizmoBase* gizmo) {
    return gizmo && gizmo->manager ? gizmo->manager->GetWorld() : nullptr;
}

// ---------------------------------------------------------------------------
// GizmoManager

GizmoTypeNameHooks Gizmo_TypeNameHooks = {};
const char* const kGizmoLinkedKindNames[kGizmoLinkedKinds] = {"GizDig", "GizBuildit", "Blowup"};
int32_t Gizmo_LinkedKindIndex[kGizmoLinkedKinds] = {-1, -1, -1};

GizmoManager::GizmoManager(WorldInfo* w, uint16_t kind) : world(w), kindIndex(kind) {
    eventMask = kGizmoManagerEventMask;
    channel = 0;
}

GizmoManager::~GizmoManager() {}

void GizmoManager::DeleteSelf(int32_t deleteFlags) {
    if (deleteFlags & 1)
        delete this;
    else
        this->~GizmoManager();
}

int GizmoManager::OnEvent(int32_t, FrameworkEventData*) { return 1; }
void GizmoManager::Update(WorldInfo*, float) {}
void GizmoManager::PostUpdate(WorldInfo*, float) {}
void GizmoManager::Draw(WorldInfo*, float) {}
void GizmoManager::DrawOverlay(void*, float) {}
int GizmoManager::OnObjectHit(WorldInfo*, void*, void*) { return 0; }
int GizmoManager::FindRayTarget(WorldInfo*, const QoVec*, const QoVec*, float, uint32_t, void*,
                                GizmoBase**, QoVec*, QoVec*, float*, int) {
    return 0;
}
int GizmoManager::FindSweptTarget(WorldInfo*, const QoVec*, int, float, uint32_t, void*,
                                  GizmoBase**, QoVec*, float*, int) {
    return 0;
}
void GizmoManager::OnLevelStart(WorldInfo*) {}
void GizmoManager::OnLevelEnd(int) {}
void* GizmoManager::CreateProgress(WorldInfo*) { return nullptr; }
void GizmoManager::StoreProgress(WorldInfo*, void*) {}
void GizmoManager::RestoreProgress(WorldInfo*, void*) {}
int GizmoManager::PlaceGizmo(GizmoBase*, const QoVec*, int, int, int, float, int, int, float) {
    return 0;
}
void GizmoManager::PlaceGizmoRelative(GizmoBase*, const QoMtx*, const uint16_t*, int, int, int) {}
int GizmoManager::GetSectionVersion() { return 0; }
int GizmoManager::LoadSection(WorldInfo*, int) { return 1; }
void GizmoManager::ResetForLoad(WorldInfo*) {}
void GizmoManager::PrepareLoad(WorldInfo*) {}
void GizmoManager::PostLoad(WorldInfo*) {}
void GizmoManager::CollectSounds(WorldInfo*, int32_t*, int32_t*, int) {}
void GizmoManager::AfterLevelLoad(WorldInfo*) {}
void GizmoManager::SaveHeader(GizSaveContext*, int) {}
int GizmoManager::SaveSection(GizSaveContext*, int) { return 0; }
void GizmoManager::PurgeMarked(int) {}
void GizmoManager::OnGizmoRemoved(GizmoBase*) {}
void GizmoManager::OnSceneReset(void*) {}
void GizmoManager::OnSceneLinked(void*) {}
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

GizmoBase* GizmoManager::AddGizmo(WorldInfo*, const QoVec*, uint16_t, int) { return nullptr; }
GizmoBase* GizmoManager::CreateInstance(WorldInfo*, GizmoBase*, const QoVec*, uint16_t, uint16_t,
                                        uint16_t, int32_t, int32_t, void*, int) {
    return nullptr;
}
GizmoBase* GizmoManager::CreateBuilderInstance(WorldInfo*, GizmoBase*, const QoVec*, uint16_t,
                                               uint16_t, uint16_t, int32_t, int32_t, void*) {
    return nullptr;
}
GizmoBase* GizmoManager::RemoveGizmo(GizmoBase* gizmo, int) { return gizmo; }
void GizmoManager::DeleteGizmo(GizmoBase*) {}
void GizmoManager::SyncActiveList() {}
GizmoBase* GizmoManager::FindBySerial(uint16_t) const { return nullptr; }
const void* GizmoManager::GetTypeRecord() const { return nullptr; }
const char* GizmoManager::GetTypeName() const { return ""; }

void GizmoManagerResetForTests() {
    Gizmo_TypeNameHooks = {};
    for (int32_t i = 0; i < kGizmoLinkedKinds; ++i)
        Gizmo_LinkedKindIndex[i] = -1;
}

GizmoManager* Gizmos_GetManager(GizmoSet* set, int32_t typeIndex) {
    if (!set || typeIndex < 0 || typeIndex >= kGizmoKinds)
        return nullptr;
    return set->managers[typeIndex];
}
