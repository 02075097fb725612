/*
 * Lets the level editor create, delete, walk and edit the lights and fog records kept in a scene's
 * RTL table. A light is reached through an RTL_CONTAINER whose light pointer leads into the table
 * block and may be null, while a fog object is the table record itself. The rtl calls that take no
 * table work on the current one, so creation and deletion select the scene's table first. Creating
 * or deleting a light clears grid.built, and RTL_GetSceneTableWithGrid builds the grid again when
 * it is next asked for. Property values travel as raw bytes with a size, and the readers and
 * writers here return the bytes handled, or 0 when they refuse.
 */
#include "dovidaz/Effects/RtlEditor.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Both helpers are constant-initialised, so Instance() gives a usable object even to code that
// runs during static initialisation elsewhere.
constinit RTLHelper s_rtlEditorHelper;
constinit FogHelper s_rtlEditorFogHelper;

constexpr uint32_t kRtlEditorClassFlags = 0x8000000u;
// The floor for both light radii, applied when Inner or Outer is written through
// EdRefRTL::SetValue.
constexpr float kRtlEditorMinRadius = 0.1f;
// Four rows of four floats, with the position in elements 12 to 14. It is also what a container
// without a record reports, giving the position (0, 0, 0, 1).
constexpr float kRtlEditorIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Object pointers cross the editor interface as void* made from a PlaceableBase*, so the way back
// must start at that same base. Casting the void* straight to RTL_CONTAINER* would skip any
// pointer adjustment between the bases. NextObject and CreateObject return their pointers in the
// matching form.
RTL_CONTAINER* RtlEditor_container(void* object) {
    return object ? static_cast<RTL_CONTAINER*>(
                        static_cast<Placeable*>(static_cast<PlaceableBase*>(object)))
                  : nullptr;
}

// Turns a scene slot into its manager, with null for a bad slot, an empty one or a scene without a
// manager. The callers pass slots unchecked, among them the -1 that stands for missing creation
// arguments, so the range test has to come before the scene lookup.
RTLManager* RtlEditor_manager(int32_t slot) {
    if (slot < 0 || slot >= kLevelEditorSceneSlots)
        return nullptr;
    ThingManager* scene = g_levelEditor.GetSceneData(slot);
    return scene ? scene->rtlManager : nullptr;
}

// An integer of 1, 2 or 4 bytes from a property buffer.
bool RtlEditor_int(const void* source, int32_t size, int32_t* out) {
    if (!source)
        return false;
    if (size >= 4)
        return EdRef_ReadInt(source, size, out);
    // Two bytes are read as signed and one byte as unsigned: FF FF gives -1, but a single FF gives
    // 255. Sizes of 3, 0 or less are refused, and out is then left as it was.
    if (size == 2) {
        int16_t v;
        std::memcpy(&v, source, 2);
        *out = v;
        return true;
    }
    if (size == 1) {
        *out = *static_cast<const uint8_t*>(source);
        return true;
    }
    return false;
}

// Reads the first four bytes and ignores any beyond them. A missing or short source gives 0 with
// ok false, so callers must test ok before they store the result.
float RtlEditor_float(const void* source, int32_t size, bool* ok) {
    float v = 0.0f;
    *ok = source && size >= 4;
    if (*ok)
        std::memcpy(&v, source, 4);
    return v;
}

// Writes the whole value or nothing. A destination that is too small gets no partial data, and the
// return of 0 tells the caller so.
int32_t RtlEditor_put(void* destination, int32_t destinationSize, const void* value,
                      int32_t bytes) {
    if (!destination || destinationSize < bytes)
        return 0;
    std::memcpy(destination, value, size_t(bytes));
    return bytes;
}

// An element size of 1 keeps only the low byte, while any other size writes four bytes. A byte
// property therefore fits a one-byte destination, where a four-byte write would be refused.
int32_t RtlEditor_putInt(void* destination, int32_t destinationSize, int32_t value,
                         int32_t elementSize) {
    if (elementSize == 1) {
        const uint8_t b = uint8_t(value);
        return RtlEditor_put(destination, destinationSize, &b, 1);
    }
    return RtlEditor_put(destination, destinationSize, &value, 4);
}

// Cuts the text to fit and always terminates it once there is room for one byte. The returned
// count includes the terminator: "Fog12" into 4 bytes stores "Fog" and returns 4.
int32_t RtlEditor_putText(void* destination, int32_t destinationSize, const char* text) {
    if (!destination || destinationSize < 1)
        return 0;
    const size_t length = std::strlen(text);
    const size_t n = length < size_t(destinationSize - 1) ? length : size_t(destinationSize - 1);
    std::memcpy(destination, text, n);
    static_cast<char*>(destination)[n] = '\0';
    return int32_t(n) + 1;
}

// Only the lowest bit of value decides, and the other flag bits keep their state.
void RtlEditor_setFlag(RTL_LIGHT* l, uint8_t bit, int32_t value) {
    if (value & 1)
        l->flags |= bit;
    else
        l->flags &= uint8_t(~bit);
}

// The direction (0, 0, 1) turned about the vertical axis by a 16-bit angle.
void RtlEditor_turnedDefault(float* dir, int16_t turn) {
    // A full turn is 65536 units, so 16384 is a quarter turn and gives about (1, 0, 0), while 0
    // gives (0, 0, 1). Negative values turn the other way.
    const float a = float(turn) * (6.28318530718f / 65536.0f);
    dir[0] = __builtin_sinf(a);
    dir[1] = 0.0f;
    dir[2] = __builtin_cosf(a);
}

}  // namespace

// ---------------------------------------------------------------------------
// RTL_CONTAINER

void RTL_CONTAINER::GetMatrix(VuMtx* out) {
    if (!out)
        return;
    std::memcpy(static_cast<void*>(out), light ? light->matrix : kRtlEditorIdentity,
                sizeof kRtlEditorIdentity);
}

// Without a record there is nowhere to keep the matrix, so the call has no effect.
void RTL_CONTAINER::SetMatrix(const VuMtx* value) {
    if (!value || !light)
        return;
    std::memcpy(light->matrix, static_cast<const void*>(value), sizeof light->matrix);
    // Row 2 starts at element 8. The separate direction has to follow it, because rtlLightMatrix
    // builds its rows from direction and not from this matrix.
    std::memcpy(light->direction, light->matrix + 8, 3 * sizeof(float));
}

void RTL_CONTAINER::GetPosition(VuVec* out) {
    if (!out)
        return;
    const float* row = light ? light->matrix + 12 : kRtlEditorIdentity + 12;
    out->Set(row[0], row[1], row[2], row[3]);
}

// Changes the last row of the stored matrix only, so the rotation rows stay as they are. The
// record's separate position field is written by the Pos/Rot property in EdRefRTL::SetValue.
void RTL_CONTAINER::SetPosition(float x, float y, float z) {
    if (!light)
        return;
    light->matrix[12] = x;
    light->matrix[13] = y;
    light->matrix[14] = z;
    light->matrix[15] = 1.0f;
}

// The container was built by placement new in a pool block, so the destructor runs by hand and the
// block goes back with the size it was allocated with; a plain delete would not match. Callers
// must unlink the container first and must not use it afterwards.
void RTL_CONTAINER::Destroy() {
    this->~RTL_CONTAINER();
    if (MemoryManager* pool = g_frameworkPool)
        pool->FreeMem(this, int32_t(sizeof(RTL_CONTAINER)));
}

// ---------------------------------------------------------------------------
// RTLManager

RTLManager::~RTLManager() {
    // Each container leaves the list before it is destroyed, since its list link lives inside the
    // block being freed. The lights are not deleted one by one, because FreeTable then releases
    // all the records together.
    while (RTL_CONTAINER* c = containers.Head()) {
        containers.Remove(c);
        c->Destroy();
    }
    FreeTable();
}

// Makes the block on first use and returns the same one until FreeTable. The slot argument plays
// no part. Callers must allow for null, which means that there was no pool or no memory.
RTL_TABLE* RTLManager::GetTable(int32_t) {
    if (table)
        return table;
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(kRtlTableBlockSize, 16, nullptr) : nullptr;
    if (!block)
        return nullptr;
    // Pool memory arrives with unknown contents, so every record is zeroed before the version is
    // written and the table is shown to others.
    std::memset(block, 0, kRtlTableBlockSize);
    table = static_cast<RTL_TABLE*>(block);
    table->version = kRtlVersion;
    table->grid.built = 0;
    return table;
}

// Container light pointers lead into this block, so it may go only when no container is left to
// use them. The destructor and RemoveLayer both see to that before they call here. A second call
// does nothing, since table is null by then.
void RTLManager::FreeTable() {
    if (!table)
        return;
    // The current table is a global that would otherwise keep pointing into freed memory.
    if (rtlGetCurrentTable() == table)
        rtlSetCurrentTable(nullptr);
    if (MemoryManager* pool = g_frameworkPool)
        pool->FreeMem(table, kRtlTableBlockSize, false);
    table = nullptr;
}

// Counts the table's light records, whereas NextObject walks the containers.
int32_t RTLManager::CountObjects(void*) { return rtlCountLights(table); }

// A null previous starts the walk at the head, and null comes back after the last container. The
// next link is read from previous, so that object must still be alive and listed when the call is
// made.
void* RTLManager::NextObject(void* previous, void*) {
    RTL_CONTAINER* next = previous
                              ? RtlEditor_container(previous)->CSListLink<RTL_CONTAINER>::Next()
                              : containers.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

// Every step that can fail comes before the record is changed: the table, a free slot, then the
// container's memory. A refusal therefore leaves the slot as free as it was found.
void* RTLManager::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    // With no arguments the slot is -1, which is stored in the layer byte below as 255.
    const int32_t slot = args ? args->sceneSlot : -1;
    RTL_TABLE* t = GetTable(slot);
    if (!t)
        return nullptr;
    // rtlFindFreeLight takes no table and searches the current one, so this scene's table must be
    // selected first.
    rtlSetCurrentTable(t);
    RTL_LIGHT* l = rtlFindFreeLight();
    // A full table takes no more lights: the creation is refused.
    if (!l)
        return nullptr;
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(RTL_CONTAINER)), 16, nullptr) : nullptr;
    if (!block)
        return nullptr;
    // The flag bits already in the slot survive the clearing, apart from kRtlFlagOff, which is
    // removed so that the new light starts switched on.
    const uint8_t flags = l->flags;
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->flags = uint8_t(flags & ~kRtlFlagOff);
    l->inner = 1.0f;
    l->outer = 2.0f;
    l->type = kRtlTypePoint;
    for (int i = 0; i < 3; ++i) {
        l->hiColour[i] = 1.0f;
        l->loColour[i] = 0.5f;
    }
    l->highTime = l->highRand = l->lowTime = l->lowRand = 0.1f;
    l->multiplier = 1.0f;
    // The clearing left turn at 0, so the direction becomes (0, 0, 1), which agrees with the third
    // row of the identity matrix stored below.
    RtlEditor_turnedDefault(l->direction, l->turn);
    l->next = l->previous = -1;
    l->modifier = 0;
    l->layer = uint8_t(slot);
    // DeleteObject uses the serial to find a container's record after records have moved, and it
    // treats 0 as no serial.
    l->serial = rtlNextSerial();
    std::memcpy(l->matrix, kRtlEditorIdentity, sizeof l->matrix);
    t->grid.built = 0;
    // The class number is the helper's listPosition cut to a byte, so a position of -1 becomes
    // 255.
    auto* c = ::new (block) RTL_CONTAINER(args, uint8_t(RTLHelper::Instance()->listPosition), l);
    containers.InsertAfter(c, nullptr);
    return static_cast<PlaceableBase*>(c);
}

// Works in a fixed order: delete the record, destroy the container, then pair the remaining
// containers with the records that are left. An object that is null or not in this manager's list
// is ignored.
void RTLManager::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    RTL_CONTAINER* c = RtlEditor_container(object);
    if (!c || !containers.Contains(c))
        return;
    // The old value is put back at the end instead of 0, because RemoveLayer may already have set
    // the flag around this call.
    const uint8_t deleting = g_levelEditor.deletingObject;
    g_levelEditor.deletingObject = 1;
    if (table) {
        rtlSetCurrentTable(table);
        // This must precede Destroy, since the light pointer is read from the container. A
        // container that lost its record is still removed below.
        if (c->light)
            rtlDeleteLight(c->light);
    }
    containers.Remove(c);
    c->Destroy();
    // The records moved: every container finds its light again by serial,
    // and a used slot that no container holds goes to one left without.
    if (table) {
        const int32_t used = rtlCountLights(table);
        // Marks the records already given out, so that no two containers share one. It is indexed
        // by record number, so the used count must not exceed kRtlLights.
        bool held[kRtlLights] = {};
        for (RTL_CONTAINER* o = containers.Head(); o; o = o->CSListLink<RTL_CONTAINER>::Next()) {
            const uint16_t serial = o->light ? o->light->serial : 0;
            RTL_LIGHT* found = nullptr;
            for (int32_t i = 0; serial && i < used && !found; ++i)
                if (!held[i] && table->lights[i].serial == serial)
                    found = &table->lights[i];
            o->light = found;
            if (found)
                held[found - table->lights] = true;
        }
        // Hands leftover records to containers without one, starting at the tail and taking the
        // lowest free index. With 3 used records and 0 and 2 held, the last container lacking a
        // light gets record 1. Any further one keeps a null light, which the accessors and
        // property code allow for.
        for (RTL_CONTAINER* o = containers.Tail(); o; o = o->CSListLink<RTL_CONTAINER>::Prev()) {
            if (o->light)
                continue;
            for (int32_t i = 0; i < used; ++i)
                if (!held[i]) {
                    o->light = &table->lights[i];
                    held[i] = true;
                    break;
                }
        }
        table->grid.built = 0;
    }
    g_levelEditor.deletingObject = deleting;
}

// Matches on the light's layer byte, which CreateObject sets from the scene slot and the LEDFile
// property can change. A light moved to another layer stays, and so does the table that holds it.
void RTLManager::RemoveLayer(int32_t layer) {
    EdClassInterface* helper = RTLHelper::Instance();
    // A deletion can take other containers' records along (a chain), so the
    // walk starts again after each one.
    for (int32_t guard = containers.GetCount() + 1; guard > 0; --guard) {
        RTL_CONTAINER* o = containers.Head();
        // A container without a record has no layer byte, so its scene index is compared instead.
        while (o && (o->light ? o->light->layer : o->GetSceneIndex()) != layer)
            o = o->CSListLink<RTL_CONTAINER>::Next();
        if (!o)
            break;
        void* object = static_cast<PlaceableBase*>(o);
        ObjectCreateArgs where{0, layer};
        // The notice goes out before the deletion, while the object still exists for its receivers
        // to look at.
        FrameworkSendObjectDeleted(object, helper->classInfo, nullptr, 0, 0, &where);
        const uint8_t deleting = g_levelEditor.deletingObject;
        g_levelEditor.deletingObject = 1;
        helper->DeleteObject(object, 0, nullptr, &where);
        g_levelEditor.deletingObject = deleting;
    }
    if (containers.GetCount() == 0)
        FreeTable();
}

// ---------------------------------------------------------------------------
// RTLHelper

RTLHelper* RTLHelper::Instance() { return &s_rtlEditorHelper; }

void RTLHelper::OnSceneRemoved(int32_t slot) {
    if (RTLManager* m = RtlEditor_manager(slot))
        m->RemoveLayer(slot);
}

// Each EdRefRTL gets a type, a display name, a property id, a count and flags. The id is kept as
// fieldOffset, and GetValue and SetValue switch on it, so a new property needs an entry here and a
// case in both of them.
EdClassInfo* RTLHelper::RegisterClass(EdClassInterfaceList* placeables) {
    EdClassInfo* r = g_edClassRegistry.RegisterClass("Light", this, kRtlEditorClassFlags,
                                                     "lighting", "Level Editor.Lighting");
    if (!r)
        return nullptr;
    r->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 0));
    r->AddRef(new EdRefRTL("Ptr", "Mesh", kRtlRefMesh, 0, 0x10000400u));
    // The count of 128 limits the name on reading, terminator included.
    r->AddRef(new EdRefRTL("String", "Name", kRtlRefName, 128, 0x10000002u));
    r->AddRef(new EdRefRTL("Char", "LEDFile", kRtlRefLayer, 0, 0x10000100u));
    r->AddRef(new EdRefRTL("Char", "Platform", kRtlRefPlatform, 0, 0x200u));
    r->AddRef(new EdRefRTL("Int", "Type", kRtlRefType, 0, 0));
    r->AddRef(new EdRefRTL("Colour3", "Hi Col", kRtlRefHiColour, 0, 0));
    r->AddRef(new EdRefRTL("Colour3", "Lo Col", kRtlRefLoColour, 0, 0));
    r->AddRef(new EdRefRTL("Float", "Multiplier", kRtlRefMultiplier, 0, 0));
    r->AddRef(new EdRefRTL("Float", "High Time", kRtlRefHighTime, 0, 0));
    r->AddRef(new EdRefRTL("Float", "High Rand", kRtlRefHighRand, 0, 0));
    r->AddRef(new EdRefRTL("Float", "Low Time", kRtlRefLowTime, 0, 0));
    r->AddRef(new EdRefRTL("Float", "Low Rand", kRtlRefLowRand, 0, 0));
    r->AddRef(new EdRefRTL("VuMtx", "Pos/Rot", kRtlRefMatrix, 0, 0x18u));
    r->AddRef(new EdRefRTL("Float", "Inner", kRtlRefInner, 0, 0));
    r->AddRef(new EdRefRTL("Float", "Outer", kRtlRefOuter, 0, 0));
    r->AddRef(new EdRefRTL("Int", "Associate IDs", kRtlRefAssociate, 0, 0));
    r->AddRef(new EdRefRTL("Int", "Exclude IDs", kRtlRefExclude, 0, 0));
    r->AddRef(new EdRefRTL("Int", "User ID", kRtlRefUserId, 0, 0));
    r->AddRef(new EdRefRTL("Int", "Group ID", kRtlRefGroup, 0, 0));
    r->AddRef(new EdRefRTL("Int", "Modifier Id", kRtlRefModifier, 0, 0));
    r->AddRef(new EdRefRTL("Int", "Cast Shadows", kRtlRefShadows, 0, 0));
    r->AddRef(new EdRefRTL("Int", "Specular", kRtlRefSpecular, 0, 0));
    r->AddRef(new EdRefRTL("Int", "Specular Only", kRtlRefSpecularOnly, 0, 0));
    r->AddRef(new EdRefRTL("Float", "Spot Cosine", kRtlRefSpotCosine, 0, 0));
    if (placeables)
        placeables->Add(this);
    // The flag is set even when no list was passed in.
    r->flags |= kEdClassPlaceableListed;
    return r;
}

// ---------------------------------------------------------------------------
// EdRefRTL

int32_t EdRefRTL::GetValue(void* object, int32_t type, void* destination, int32_t destinationSize) {
    RTL_CONTAINER* c = RtlEditor_container(object);
    if (!c || !destination)
        return 0;
    // The name belongs to the container and not to the light, so it is answered before the record
    // test and works without a record. The smaller of the buffer size and count is the limit.
    if (fieldOffset == kRtlRefName)
        return RtlEditor_putText(destination, destinationSize < count ? destinationSize : count,
                                 c->GetName());
    RTL_LIGHT* l = c->light;
    if (!l)
        return 0;
    switch (fieldOffset) {
        case kRtlRefMesh:
            return 0;
        case kRtlRefMatrix:
            return RtlEditor_put(destination, destinationSize, l->matrix, sizeof l->matrix);
        case kRtlRefHiColour:
            return RtlEditor_put(destination, destinationSize, l->hiColour, sizeof l->hiColour);
        case kRtlRefLoColour:
            return RtlEditor_put(destination, destinationSize, l->loColour, sizeof l->loColour);
        case kRtlRefMultiplier:
            return RtlEditor_put(destination, destinationSize, &l->multiplier, 4);
        case kRtlRefHighTime:
            return RtlEditor_put(destination, destinationSize, &l->highTime, 4);
        case kRtlRefHighRand:
            return RtlEditor_put(destination, destinationSize, &l->highRand, 4);
        case kRtlRefLowTime:
            return RtlEditor_put(destination, destinationSize, &l->lowTime, 4);
        case kRtlRefLowRand:
            return RtlEditor_put(destination, destinationSize, &l->lowRand, 4);
        case kRtlRefInner:
            return RtlEditor_put(destination, destinationSize, &l->inner, 4);
        case kRtlRefOuter:
            return RtlEditor_put(destination, destinationSize, &l->outer, 4);
        case kRtlRefSpotCosine:
            return RtlEditor_put(destination, destinationSize, &l->spotCosine, 4);
        case kRtlRefLayer:
            return RtlEditor_putInt(destination, destinationSize, l->layer, 1);
        case kRtlRefPlatform:
            return RtlEditor_putInt(destination, destinationSize, l->platform, 1);
        case kRtlRefType:
            return RtlEditor_putInt(destination, destinationSize, l->type, 4);
        case kRtlRefGroup:
            return RtlEditor_putInt(destination, destinationSize, l->group, 4);
        case kRtlRefAssociate:
            return RtlEditor_putInt(destination, destinationSize, l->associate, 4);
        case kRtlRefExclude:
            return RtlEditor_putInt(destination, destinationSize, l->exclude, 4);
        case kRtlRefUserId:
            return RtlEditor_putInt(destination, destinationSize, l->userId, 4);
        case kRtlRefModifier:
            return RtlEditor_putInt(destination, destinationSize, l->modifier, 4);
        case kRtlRefShadows:
            // The shifts 1, 2 and 3 have to pick out the same bits that SetValue changes through
            // kRtlFlagShadow, kRtlFlagSpecular and kRtlFlagSpecularOnly. Each result is 0 or 1.
            return RtlEditor_putInt(destination, destinationSize, (l->flags >> 1) & 1, 4);
        case kRtlRefSpecular:
            return RtlEditor_putInt(destination, destinationSize, (l->flags >> 2) & 1, 4);
        case kRtlRefSpecularOnly:
            return RtlEditor_putInt(destination, destinationSize, (l->flags >> 3) & 1, 4);
        default:
            return EdRef::GetValue(object, type, destination, destinationSize);
    }
}

// Runs in stages: the name, then the values with their own size or range rules, then plain floats,
// and last the integers. The first switch only picks a target for the plain floats, so an integer
// property falls through it to the second switch.
int32_t EdRefRTL::SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) {
    RTL_CONTAINER* c = RtlEditor_container(object);
    if (!c || !source)
        return 0;
    if (fieldOffset == kRtlRefName) {
        if (sourceSize < 1)
            return 0;
        // One byte more than the 128 copied at most, so the terminator fits even when the source
        // has none. A longer source is cut, and the return value tells how much was taken.
        char text[129];
        const int32_t n = sourceSize < 128 ? sourceSize : 128;
        std::memcpy(text, source, size_t(n));
        text[n] = '\0';
        c->SetName(text);
        return n;
    }
    RTL_LIGHT* l = c->light;
    if (!l || fieldOffset == kRtlRefMesh)
        return 0;
    bool ok = false;
    int32_t v = 0;
    float* floatField = nullptr;
    switch (fieldOffset) {
        case kRtlRefMatrix:
            if (sourceSize < int32_t(sizeof l->matrix))
                return 0;
            std::memcpy(l->matrix, source, sizeof l->matrix);
            // Position and direction are copies of matrix rows 3 and 2. rtlLightMatrix reads these
            // copies, so they must change together with the matrix.
            std::memcpy(l->position, l->matrix + 12, 3 * sizeof(float));
            std::memcpy(l->direction, l->matrix + 8, 3 * sizeof(float));
            return int32_t(sizeof l->matrix);
        case kRtlRefHiColour:
        case kRtlRefLoColour:
            if (sourceSize < 12)
                return 0;
            std::memcpy(fieldOffset == kRtlRefHiColour ? l->hiColour : l->loColour, source, 12);
            return 12;
        case kRtlRefInner:
        case kRtlRefOuter: {
            float r = RtlEditor_float(source, sourceSize, &ok);
            if (!ok)
                return 0;
            // Written as a negated test so that a NaN, which fails every comparison, also becomes
            // the minimum.
            if (!(r >= kRtlEditorMinRadius))
                r = kRtlEditorMinRadius;
            // The radius just written wins and the other one follows, which keeps inner at or
            // below outer. From inner 1 and outer 2, writing Inner 5 makes both 5; writing Outer
            // 0.05 then raises it to 0.1 and pulls inner down to 0.1.
            if (fieldOffset == kRtlRefInner) {
                l->inner = r;
                if (l->outer < l->inner)
                    l->outer = l->inner;
            } else {
                l->outer = r;
                if (l->inner > l->outer)
                    l->inner = l->outer;
            }
            return 4;
        }
        case kRtlRefMultiplier:
            floatField = &l->multiplier;
            break;
        case kRtlRefHighTime:
            floatField = &l->highTime;
            break;
        case kRtlRefHighRand:
            floatField = &l->highRand;
            break;
        case kRtlRefLowTime:
            floatField = &l->lowTime;
            break;
        case kRtlRefLowRand:
            floatField = &l->lowRand;
            break;
        case kRtlRefSpotCosine:
            floatField = &l->spotCosine;
            break;
        default:
            break;
    }
    if (floatField) {
        const float f = RtlEditor_float(source, sourceSize, &ok);
        if (!ok)
            return 0;
        *floatField = f;
        return 4;
    }
    // A source of 1, 2 or at least 4 bytes is widened to 32 bits here, and each case below narrows
    // it to its field. A Group ID of 300, for example, is stored as 44.
    if (!RtlEditor_int(source, sourceSize, &v))
        return 0;
    switch (fieldOffset) {
        case kRtlRefLayer:
            l->layer = uint8_t(v);
            break;
        case kRtlRefPlatform:
            l->platform = uint8_t(v);
            break;
        case kRtlRefType:
            // A type outside 0 to 9 from a file makes a plain point light.
            l->type = uint8_t(v >= 1 && v <= 9 ? v : kRtlTypePoint);
            break;
        case kRtlRefGroup:
            l->group = uint8_t(v);
            break;
        case kRtlRefAssociate:
            l->associate = uint16_t(v);
            // An id bit may be set in associate or exclude but not in both, and the latest write
            // wins. With exclude at 0x0006, writing associate 0x0003 leaves exclude at 0x0004. The
            // exclude case does the same in reverse.
            l->exclude &= uint16_t(~l->associate);
            break;
        case kRtlRefExclude:
            l->exclude = uint16_t(v);
            l->associate &= uint16_t(~l->exclude);
            break;
        case kRtlRefUserId:
            l->userId = uint16_t(v);
            break;
        case kRtlRefModifier:
            l->modifier = int8_t(v);
            break;
        case kRtlRefShadows:
            RtlEditor_setFlag(l, kRtlFlagShadow, v);
            break;
        case kRtlRefSpecular:
            RtlEditor_setFlag(l, kRtlFlagSpecular, v);
            break;
        case kRtlRefSpecularOnly:
            RtlEditor_setFlag(l, kRtlFlagSpecularOnly, v);
            // A specular-only light needs the specular bit as well, so switching this on sets
            // both. Writing 0 leaves the specular bit alone.
            if (v)
                l->flags |= kRtlFlagSpecular;
            break;
        default:
            return EdRef::SetValue(object, type, source, sourceSize);
    }
    // Marks the current table's grid as out of date, so that RTL_GetSceneTableWithGrid builds it
    // again.
    if (RTL_TABLE* t = rtlGetCurrentTable())
        t->grid.built = 0;
    // Reports the bytes used, which is never more than the four an integer takes.
    return sourceSize < 4 ? sourceSize : 4;
}

// ---------------------------------------------------------------------------
// FogHelper

FogHelper* FogHelper::Instance() { return &s_rtlEditorFogHelper; }

// Returns the table record itself, with no container around it, which is why EdRefFog casts its
// object straight to RTL_FOG. Missing arguments give slot -1, which has no table, so the creation
// is refused.
void* FogHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    const int32_t slot = args ? args->sceneSlot : -1;
    // This also makes the table current, and rtlFindFreeFog then searches it.
    RTL_TABLE* t = RTL_GetSceneTable(slot);
    if (!t)
        return nullptr;
    RTL_FOG* f = rtlFindFreeFog();
    if (!f)
        return nullptr;
    // These two bytes belong to the slot and are carried across the clearing below.
    const uint8_t platform = f->platform, dofSwitch = f->dofSwitch;
    std::memset(f, 0, sizeof *f);
    f->inUse = 1;
    f->range = 1.0f;
    // Stored bytes have different scales: a colour of 128 reads back as about 0.502, an alpha of
    // 128 as 1.0, and an fStop of 1 as 0.1.
    f->fogColour[0] = f->fogColour[1] = f->fogColour[2] = 128;
    f->fogAlpha = 128;
    f->fogStart = 10.0f;
    f->fogEnd = 100.0f;
    f->fStop = 1;
    f->word48 = 10.0f;
    f->word52 = 100.0f;
    f->fogMultiplier = 1.0f;
    f->layer = uint8_t(slot);
    f->platform = platform;
    f->dofSwitch = dofSwitch;
    return f;
}

EdClassInfo* FogHelper::RegisterClass() {
    EdClassInfo* r = g_edClassRegistry.RegisterClass("Fog", this, kRtlEditorClassFlags, "lighting",
                                                     "Level Editor.Lighting");
    if (!r)
        return nullptr;
    // This record serves only to measure field offsets. Properties stored plainly pass their byte
    // offset and are handled by EdRef, while those that need converting pass a kFogRef id. The ids
    // have the top bit set, so as int32_t they are negative and cannot equal an offset.
    const RTL_FOG f{};
    auto at = [&f](const void* field) {
        return int32_t(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&f));
    };
    r->AddRef(new EdRefFog("String", "Name", kFogRefName, 64, 0x10000002u));
    r->AddRef(new EdRefFog("Char", "LEDFile", at(&f.layer), 0, 0x10000100u));
    r->AddRef(new EdRefFog("Char", "Platform", at(&f.platform), 0, 0x200u));
    r->AddRef(new EdRefFog("Colour3", "Fog Colour", kFogRefColour, 0, 0));
    r->AddRef(new EdRefFog("Float", "Fog Alpha", kFogRefAlpha, 0, 0x10000000u));
    r->AddRef(new EdRefFog("Float", "Fog Density", at(&f.fogDensity), 0, 0));
    r->AddRef(new EdRefFog("Float", "Fog Multiplier", at(&f.fogMultiplier), 0, 0));
    r->AddRef(new EdRefFog("Float", "Fog Height", at(&f.fogHeight), 0, 0));
    r->AddRef(new EdRefFog("Float", "Fog Start", at(&f.fogStart), 0, 0));
    r->AddRef(new EdRefFog("Float", "Fog End", at(&f.fogEnd), 0, 0));
    r->AddRef(new EdRefFog("Colour3", "Haze Colour", kFogRefHazeColour, 0, 0));
    r->AddRef(new EdRefFog("Float", "Haze Density", kFogRefHazeDensity, 0, 0x10000000u));
    r->AddRef(new EdRefFog("Float", "Blur Density", kFogRefBlur, 0, 0));
    r->AddRef(new EdRefFog("Float", "DOF F-Stop", kFogRefFStop, 0, 0));
    r->AddRef(new EdRefFog("Float", "Range", at(&f.range), 0, 0));
    r->AddRef(new EdRefFog("VuVec", "Position", kFogRefPosition, 0, 8));
    return r;
}

// ---------------------------------------------------------------------------
// EdRefFog

int32_t EdRefFog::GetValue(void* object, int32_t type, void* destination, int32_t destinationSize) {
    auto* f = static_cast<RTL_FOG*>(object);
    if (!f || !destination)
        return 0;
    switch (fieldOffset) {
        case kFogRefName: {
            char text[24];
            // The name is worked out from the record's address and stored nowhere, so it can
            // differ from run to run. An address ending in 0x5680, such as 0x12345680, gives 0x15A
            // after the shift and mask, hence "Fog346". The largest number is 4095, which fits the
            // buffer easily.
            std::snprintf(text, sizeof text, "Fog%d",
                          int((reinterpret_cast<uintptr_t>(f) >> 6) & 0xFFF));
            return RtlEditor_putText(destination, destinationSize, text);
        }
        case kFogRefColour:
        case kFogRefHazeColour: {
            const uint8_t* b = fieldOffset == kFogRefColour ? f->fogColour : f->hazeColour;
            const float v[3] = {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f};
            return RtlEditor_put(destination, destinationSize, v, sizeof v);
        }
        case kFogRefAlpha:
        case kFogRefHazeDensity: {
            // Here 128 stands for 1.0, so a full byte of 255 reads as about 1.99.
            const float v = (fieldOffset == kFogRefAlpha ? f->fogAlpha : f->hazeDensity) / 128.0f;
            return RtlEditor_put(destination, destinationSize, &v, 4);
        }
        case kFogRefBlur: {
            // Only the low byte of the stored integer is read, which keeps the result between 0
            // and about 1.99.
            const float v = float(uint8_t(f->blurDensity & 0xFF)) / 128.0f;
            return RtlEditor_put(destination, destinationSize, &v, 4);
        }
        case kFogRefFStop: {
            const float v = float(f->fStop) * 0.1f;
            return RtlEditor_put(destination, destinationSize, &v, 4);
        }
        case kFogRefPosition: {
            const float v[4] = {f->centre[0], f->centre[1], f->centre[2], 1.0f};
            // A buffer of 16 bytes or more gets the fourth component, 1.0, and a smaller one gets
            // three floats. Below 12 bytes the write is refused.
            return RtlEditor_put(destination, destinationSize, v, destinationSize >= 16 ? 16 : 12);
        }
        default:
            return EdRef::GetValue(object, type, destination, destinationSize);
    }
}

namespace {

// Limits the value to 0 to 255 before the conversion, because converting an out-of-range float to
// a byte is undefined. The fraction is dropped: 127.5 becomes 127, and 300 becomes 255.
uint8_t RtlEditor_byte(float v) { return uint8_t(v <= 0.0f ? 0.0f : v >= 255.0f ? 255.0f : v); }

}  // namespace

// Reverses the scaling of GetValue, with the loss that bytes bring: a colour of 0.5 is stored as
// 127 and reads back as about 0.498.
int32_t EdRefFog::SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) {
    auto* f = static_cast<RTL_FOG*>(object);
    if (!f || !source)
        return 0;
    bool ok = false;
    switch (fieldOffset) {
        // The name is derived from the address, so there is nothing to store.
        case kFogRefName:
            return 0;
        case kFogRefColour:
        case kFogRefHazeColour: {
            if (sourceSize < 12)
                return 0;
            float v[3];
            std::memcpy(v, source, sizeof v);
            uint8_t* b = fieldOffset == kFogRefColour ? f->fogColour : f->hazeColour;
            for (int i = 0; i < 3; ++i)
                b[i] = RtlEditor_byte(v[i] * 255.0f);
            return 12;
        }
        case kFogRefAlpha:
        case kFogRefHazeDensity: {
            const float v = RtlEditor_float(source, sourceSize, &ok);
            if (!ok)
                return 0;
            (fieldOffset == kFogRefAlpha ? f->fogAlpha : f->hazeDensity) =
                RtlEditor_byte(v * 128.0f);
            return 4;
        }
        case kFogRefBlur: {
            const float v = RtlEditor_float(source, sourceSize, &ok);
            if (!ok)
                return 0;
            const float s = v * 128.0f;
            // The limits keep the value inside the int32_t range, since converting a larger float
            // would be undefined.
            f->blurDensity = int32_t(s > 2.0e9f ? 2.0e9f : s < -2.0e9f ? -2.0e9f : s);
            return 4;
        }
        case kFogRefFStop: {
            const float v = RtlEditor_float(source, sourceSize, &ok);
            if (!ok)
                return 0;
            // Stored in tenths: 2.5 becomes 25, and the byte limits the property to 25.5.
            f->fStop = RtlEditor_byte(v * 10.0f);
            return 4;
        }
        case kFogRefPosition:
            if (sourceSize < 12)
                return 0;
            std::memcpy(f->centre, source, 12);
            // A fourth component is accepted and counted but not kept, since the centre holds
            // three floats and GetValue supplies 1.0.
            return sourceSize >= 16 ? 16 : 12;
        default:
            return EdRef::SetValue(object, type, source, sourceSize);
    }
}

// ---------------------------------------------------------------------------
// Scene tables

RTL_TABLE* RTL_GetSceneTable(int32_t slot) {
    RTLManager* m = RtlEditor_manager(slot);
    RTL_TABLE* t = m ? m->GetTable(slot) : nullptr;
    if (t)
        rtlSetCurrentTable(t);
    return t;
}

// Only looks: unlike RTL_GetSceneTable, it neither makes a table nor changes the current one.
bool RTL_SceneHasTable(int32_t slot) {
    RTLManager* m = RtlEditor_manager(slot);
    return m && m->table;
}

// Reads the table pointer directly instead of calling GetTable, so asking for a grid does not
// create an empty table. The grid is built only when something has cleared its flag since the last
// build.
RTL_TABLE* RTL_GetSceneTableWithGrid(int32_t slot) {
    RTLManager* m = RtlEditor_manager(slot);
    RTL_TABLE* t = m ? m->table : nullptr;
    if (!t)
        return nullptr;
    if (!t->grid.built)
        rtlBuildGridInBlock(t);
    rtlSetCurrentTable(t);
    return t;
}

// Builds the rows from direction and position and does not read the stored matrix. The output must
// have room for 16 floats. A zero direction has no length to divide by, so the rotation stays the
// identity and only the position is filled in.
void rtlLightMatrix(float* out, const RTL_LIGHT* l) {
    if (!out || !l)
        return;
    std::memcpy(out, kRtlEditorIdentity, sizeof kRtlEditorIdentity);
    const float s = l->type == kRtlTypeDirectional ? -1.0f : 1.0f;
    float z[3] = {l->direction[0] * s, l->direction[1] * s, l->direction[2] * s};
    const float len = __builtin_sqrtf(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (len > 0.0f) {
        for (float& v : z)
            v /= len;
        // Any unit x and y rows square to the direction.
        const float up[3] = {std::abs(z[1]) < 0.99f ? 0.0f : 1.0f,
                             std::abs(z[1]) < 0.99f ? 1.0f : 0.0f, 0.0f};
        float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2],
                      up[0] * z[1] - up[1] * z[0]};
        const float xl = __builtin_sqrtf(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        for (float& v : x)
            v /= xl;
        // z and x are unit length and at right angles, so this product needs no scaling. A point
        // light facing (0, 0, 1) gets x (1, 0, 0) and y (0, 1, 0); a directional one has z (0, 0,
        // -1), x (-1, 0, 0) and the same y.
        const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2],
                            z[0] * x[1] - z[1] * x[0]};
        std::memcpy(out, x, sizeof x);
        std::memcpy(out + 4, y, sizeof y);
        std::memcpy(out + 8, z, sizeof z);
    }
    out[12] = l->position[0];
    out[13] = l->position[1];
    out[14] = l->position[2];
    out[15] = 1.0f;
}

void FogHelper_StaticInit() { s_rtlEditorFogHelper.classInfo = nullptr; }

// Clears only the state held in the two helper singletons. The class registry, the scenes and
// their tables are not touched.
void RtlEditorResetForTests() {
    s_rtlEditorHelper.classInfo = nullptr;
    s_rtlEditorHelper.listPosition = -1;
    s_rtlEditorFogHelper.classInfo = nullptr;
}
