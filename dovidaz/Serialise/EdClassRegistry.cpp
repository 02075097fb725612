/*
 * Holds the tables of editable classes, value types, layers and aliases, and the operations that
 * run over a class's properties. Init carves the tables from a region the caller supplies, so it
 * comes before registration; classes then get their properties, components and views. A
 * class-typed property refers to another class by index, so lookups, streaming, copying and
 * collecting recurse through such properties with a depth that is capped. Objects are created and
 * deleted through the class's interface, with the registry adding user values and announcements
 * around the call.
 */
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdPropertyRenames.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Support/Misc/ShortString.h"

#include <cstring>
#include <new>

// Initialised at compile time, so its members hold their values before the dynamic initialiser of
// another global can use it.
constinit EdClassRegistry g_edClassRegistry;

void EdClassRegistryResetForTests() { g_edClassRegistry.Release(); }

// Forgets the tables without freeing them or destroying the records: their memory belongs to
// whoever supplied the region to Init.
void EdClassRegistry::Release() {
    EdClassRegistry& r = *this;
    r.initialised = 0;
    r.layers = nullptr;
    r.layerCount = 0;
    r.types = nullptr;
    r.typeCount = 0;
    r.classes = nullptr;
    r.classCount = 0;
    r.levelEditorClasses = nullptr;
    r.levelEditorClassCount = 0;
    r.animationClasses = nullptr;
    r.animationClassCount = 0;
    r.aliases = nullptr;
    r.aliasCount = 0;
    r.userValueGenerator = nullptr;
    r.loadMask = 0xFF;
    r.skippedObjects = 0;
    r.savedIndexTable = nullptr;
    r.savedIndexCount = 0;
    r.layerCapacity = r.typeCapacity = r.classCapacity = r.aliasCapacity = r.spareCapacity = 0;
}

bool EdClassRegistry::TablesIn(uintptr_t begin, uintptr_t end) const {
    // The layer table stands for all six, since Init carves them one after another and starts with
    // it. The end address is exclusive.
    const uintptr_t at = reinterpret_cast<uintptr_t>(layers);
    return layers && at >= begin && at < end;
}

namespace {

// Null equals nothing, not even another null, so looking up a null name finds no entry, including
// nameless ones.
bool EdClassRegistry_same(const char* a, const char* b) { return a && b && QoStrICmp(a, b) == 0; }

// Whether the n characters at part equal name (all of it) without regard to
// case.
bool EdClassRegistry_samePart(const char* name, const char* part, size_t n) {
    if (!name)
        return false;
    // With part "pos.x" and n 3, the name "pos" matches. "position" agrees on three characters but
    // fails the final test, because the name must end there too. The check for a terminator keeps
    // the loop inside a shorter name.
    for (size_t i = 0; i < n; ++i) {
        if (!name[i] || QoToUpper(uint8_t(name[i])) != QoToUpper(uint8_t(part[i])))
            return false;
    }
    return name[n] == '\0';
}

// Rounds up to a multiple of 16: 20 gives 32, and 32 stays 32.
uintptr_t EdClassRegistry_align16(uintptr_t at) { return (at + 15) & ~uintptr_t(15); }

// Ends the recursion for classes that contain each other in a circle. Callers pass the depth they
// are about to enter, so the levels visited run from 0 to kEdClassMaxDepth - 1.
bool EdClassRegistry_tooDeep(int32_t depth) {
    if (depth < kEdClassMaxDepth)
        return false;
    QO_WARNING("editor classes: class-typed properties nested more than %d deep are not followed",
               int(kEdClassMaxDepth));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up

bool EdClassRegistry::Init(uintptr_t* cursor, uintptr_t end, int32_t classCap, int32_t typeCap,
                           int32_t aliasCap, int32_t spareCap, int32_t layerCap) {
    // Negative capacities count as 0, but the layer table needs at least one entry because entry 0
    // is taken below.
    classCap = classCap < 0 ? 0 : classCap;
    typeCap = typeCap < 0 ? 0 : typeCap;
    aliasCap = aliasCap < 0 ? 0 : aliasCap;
    layerCap = layerCap < 1 ? 1 : layerCap;
    // The order here must match the pointer assignments further down. The class capacity sizes the
    // two pointer tables as well, so a class can sit in both and RegisterClass needs no separate
    // check for them.
    const size_t sizes[6] = {
        sizeof(EdLayerEntry) * size_t(layerCap), sizeof(EdType) * size_t(typeCap),
        sizeof(EdClassInfo) * size_t(classCap),  sizeof(EdClassInfo*) * size_t(classCap),
        sizeof(EdClassInfo*) * size_t(classCap), sizeof(EdClassAlias) * size_t(aliasCap),
    };
    uintptr_t starts[6];
    uintptr_t at = *cursor;
    // From a cursor of 0x1004 the first table starts at 0x1010; if it takes 0x24 bytes it ends at
    // 0x1034, and the next one starts at 0x1040.
    for (int i = 0; i < 6; ++i) {
        starts[i] = EdClassRegistry_align16(at);
        at = starts[i] + sizes[i];
    }
    // Checked before anything is written, so a refusal leaves the cursor, the region and the
    // registry as they were. An end of 0 turns the check off.
    if (end && at > end) {
        QO_WARNING("editor classes: the region cannot hold the registry's tables (%zu bytes over)",
                   size_t(at - end));
        return false;
    }
    // Lookups rely on the zeroes: a type slot without a name counts as empty, and layer 0 gets an
    // empty suffix.
    for (int i = 0; i < 6; ++i)
        std::memset(reinterpret_cast<void*>(starts[i]), 0, sizes[i]);
    *cursor = at;

    layers = reinterpret_cast<EdLayerEntry*>(starts[0]);
    types = reinterpret_cast<EdType*>(starts[1]);
    classes = reinterpret_cast<EdClassInfo*>(starts[2]);
    // The class records also get their constructor, so that their members start from the class's
    // own defaults.
    for (int32_t i = 0; i < classCap; ++i)
        new (&classes[i]) EdClassInfo();
    levelEditorClasses = reinterpret_cast<EdClassInfo**>(starts[3]);
    animationClasses = reinterpret_cast<EdClassInfo**>(starts[4]);
    aliases = reinterpret_cast<EdClassAlias*>(starts[5]);
    layerCapacity = layerCap;
    typeCapacity = typeCap;
    classCapacity = classCap;
    aliasCapacity = aliasCap;
    // The spare capacity is recorded, but no table is carved for it.
    spareCapacity = spareCap;
    // Layer 0 is the one with the empty suffix, and it is what AddLayer answers for a null name.
    layerCount = 1;
    typeCount = classCount = levelEditorClassCount = animationClassCount = aliasCount = 0;
    userValueGenerator = nullptr;
    initialised = 1;
    return true;
}

int32_t EdClassRegistry::AddAlias(const char* oldName, const char* currentName) {
    if (aliasCount >= aliasCapacity) {
        QO_WARNING("editor classes: alias table full, \"%s\" not added", oldName ? oldName : "");
        return -1;
    }
    aliases[aliasCount++] = EdClassAlias{oldName, currentName};
    return 1;
}

// Takes one step and does not resolve the result again: with aliases A to B and B to C, asking for
// A gives B. The first match wins, and a name without an alias comes back unchanged.
const char* EdClassRegistry::ResolveAlias(const char* aliasName) const {
    for (int32_t i = 0; i < aliasCount; ++i)
        if (EdClassRegistry_same(aliases[i].oldName, aliasName))
            return aliases[i].currentName;
    return aliasName;
}

int32_t EdClassRegistry::AddLayer(const char* layerName) {
    if (!layerName)
        return 0;
    char suffix[kEdLayerFormatSize];
    QoSNPrintf(suffix, sizeof suffix, "_%s", layerName);
    // Cut before the search, so that a long name is compared in the form in which it was stored.
    // Otherwise it would miss its own entry and be added again on each call.
    suffix[kEdLayerNameSize - 1] = '\0';  // what a layer entry keeps
    const int32_t found = FindLayerIndex(suffix);
    // Adding a layer twice is harmless: the second call answers the index of the first.
    if (found >= 0)
        return found;
    if (layerCount >= layerCapacity) {
        QO_WARNING("editor classes: layer table full, \"%s\" not added", suffix);
        return -1;
    }
    QoStrNCpy(layers[layerCount].suffix, suffix, kEdLayerNameSize);
    return layerCount++;
}

int32_t EdClassRegistry::FindLayerIndex(const char* suffix) const {
    for (int32_t i = 0; i < layerCount; ++i)
        if (EdClassRegistry_same(layers[i].suffix, suffix))
            return i;
    return -1;
}

const char* EdClassRegistry::FindLayer(const char* suffix) const {
    const int32_t i = FindLayerIndex(suffix);
    return i >= 0 ? layers[i].suffix : nullptr;
}

const char* EdClassRegistry::GetLayerSuffix(int32_t index) const {
    return index >= 0 && index < layerCount ? layers[index].suffix : nullptr;
}

// The index matters beyond this lookup, because class-typed properties store it as their
// typeIndex.
int32_t EdClassRegistry::FindClassIndex(const char* className) const {
    for (int32_t i = 0; i < classCount; ++i)
        if (EdClassRegistry_same(classes[i].name, className))
            return i;
    return -1;
}

EdClassInfo* EdClassRegistry::FindClass(const char* className) {
    // A miss gives index -1, which ClassAt turns into null.
    return ClassAt(FindClassIndex(className));
}

int32_t EdClassRegistry::IndexOfClass(const EdClassInfo* record) const {
    // Accepts records inside the used part of the table, so a record that lives elsewhere gets -1
    // and not a meaningless difference.
    if (!record || record < classes || record >= classes + classCount)
        return -1;
    return int32_t(record - classes);
}

EdClassInfo* EdClassRegistry::ClassAt(int32_t index) const {
    return index >= 0 && index < classCount ? &classes[index] : nullptr;
}

EdClassInfo* EdClassRegistry::RegisterClass(const char* className, EdClassInterface* classInterface,
                                            uint32_t classFlags, const char* layerName,
                                            const char* categoryPath) {
    // Tested first, so that a full class table does not leave a new layer behind.
    if (classCount >= classCapacity) {
        QO_WARNING("editor classes: class table full, \"%s\" not registered",
                   className ? className : "");
        return nullptr;
    }
    // Settled before a class slot is taken: if the layer table is full, the class count stays as
    // it was.
    const int32_t layer = AddLayer(layerName);
    if (layer < 0) {
        QO_WARNING("editor classes: \"%s\" not registered: no layer", className ? className : "");
        return nullptr;
    }
    if (!classInterface)
        classFlags |= kEdClassNoInterface;
    // The record is built in place in a table that does not move, so the pointer and its index
    // hold while more classes are registered.
    EdClassInfo* record = new (&classes[classCount++]) EdClassInfo();
    record->registry = this;
    record->name = className;
    record->classInterface = classInterface;
    record->layerIndex = layer;
    record->categoryPath = categoryPath;
    // A class without the animation flag becomes a level editor class by default. A class goes
    // into both lists when the caller passes both flags.
    if (!(classFlags & kEdClassAnimation))
        classFlags |= kEdClassLevelEditor;
    record->flags = classFlags;
    if (classFlags & kEdClassLevelEditor)
        levelEditorClasses[levelEditorClassCount++] = record;
    if (classFlags & kEdClassAnimation)
        animationClasses[animationClassCount++] = record;
    // The link back lets CreateObject and DeleteObject find the record from the interface. An
    // interface registered twice points to the later record.
    if (classInterface)
        classInterface->classInfo = record;
    return record;
}

// ---------------------------------------------------------------------------
// Types

int32_t EdClassRegistry::AddType(int32_t id, const char* typeName, int32_t size,
                                 EdTypeStreamFn streamFn, EdTypeConvertFn convertFn) {
    // The id is the slot itself, so it is checked against the capacity, not the count. Adding the
    // same id again replaces the entry.
    if (id < 0 || id >= typeCapacity) {
        QO_WARNING("editor classes: type id %d outside the type table, \"%s\" not added", int(id),
                   typeName ? typeName : "");
        return -1;
    }
    types[id] = EdType{id, typeName, size, streamFn, convertFn, size};
    // The count is the highest id plus one, not the number of types. Adding id 7 to an empty table
    // gives 8, and slots 0 to 6 stay nameless until they are filled.
    if (typeCount < id + 1)
        typeCount = id + 1;
    return id;
}

int32_t EdClassRegistry::FindTypeIndex(const char* typeName) const {
    for (int32_t i = 0; i < typeCount; ++i)
        if (EdClassRegistry_same(types[i].name, typeName))
            return i;
    return -1;
}

const EdType* EdClassRegistry::FindType(const char* typeName) const {
    return TypeAt(FindTypeIndex(typeName));
}

const EdType* EdClassRegistry::TypeAt(int32_t id) const {
    // The name test turns the gaps between used ids into null.
    return id >= 0 && id < typeCount && types[id].name ? &types[id] : nullptr;
}

void EdClassRegistry::WriteTypeChunk(EdStream* stream, const EdType* type) {
    if (!stream || !type || !stream->IsWriting())
        return;
    stream->BeginChunk("Type");
    // The string call takes a writable pointer; the test above restricts this function to writing
    // streams, so the name serves as the source.
    stream->SerialiseStringBuf(const_cast<char*>(type->name), 0);
    int32_t size = type->fileSize;
    stream->Transfer(&size, 4, 1);
    stream->EndChunk();
}

// ---------------------------------------------------------------------------
// Whole-registry operations

int32_t EdClassRegistry::CountNamedObjects() const {
    int32_t total = 0;
    for (int32_t i = 0; i < classCount; ++i) {
        const EdClassInfo& c = classes[i];
        // The role mask also covers roles found in class-typed properties, so a class whose name
        // lies in a nested class is counted too.
        if (c.classInterface && (c.roleMask & kEdRoleName) && (c.flags & kEdClassLevelEditor))
            total += c.classInterface->CountObjects(nullptr);
    }
    return total;
}

// Runs over the classes in order of registration and passes over those without an interface, as do
// the three broadcasts below.
void EdClassRegistry::BeginLoadAll() {
    for (int32_t i = 0; i < classCount; ++i)
        if (EdClassInterface* ci = classes[i].classInterface)
            ci->OnBeginLoad();
}

void EdClassRegistry::EndLoadAll() {
    for (int32_t i = 0; i < classCount; ++i)
        if (EdClassInterface* ci = classes[i].classInterface)
            ci->OnEndLoad();
}

void EdClassRegistry::BroadcastSceneAdded(int32_t slot) {
    for (int32_t i = 0; i < classCount; ++i)
        if (EdClassInterface* ci = classes[i].classInterface)
            ci->OnSceneAdded(slot);
}

void EdClassRegistry::BroadcastSceneRemoved(int32_t key) {
    for (int32_t i = 0; i < classCount; ++i)
        if (EdClassInterface* ci = classes[i].classInterface)
            ci->OnSceneRemoved(key);
}

bool EdClassRegistry::ClassMatchesFilter(const EdClassFilter* filter, const EdClassInfo* record) {
    // Comes before the filter test, so a hidden class is refused even when there is no filter.
    if (!record || (record->flags & kEdClassHidden))
        return false;
    if (!filter)
        return true;
    // A layer of -1 lets classes of all layers through.
    if (filter->layer != -1 && record->layerIndex != filter->layer)
        return false;
    if (filter->categoryPrefix) {
        if (!record->categoryPath)
            return false;
        // A plain prefix test that ignores case and knows nothing of path parts: the prefix "Pro"
        // accepts "Props/Lamps". A category path shorter than the prefix fails at its terminator.
        const size_t n = std::strlen(filter->categoryPrefix);
        for (size_t i = 0; i < n; ++i)
            if (!record->categoryPath[i] || QoToUpper(uint8_t(record->categoryPath[i])) !=
                                                QoToUpper(uint8_t(filter->categoryPrefix[i])))
                return false;
    }
    return !filter->classInfo || filter->classInfo == record;
}

bool EdClassRegistry::IsRefStreamed(const EdRef* ref, const int32_t* classMap,
                                    int32_t mapSize) const {
    if (!ref || (ref->flags & kEdRefNotStreamed))
        return false;
    // The map is indexed by class index, with -1 for a class that is left out. Without a map,
    // class-typed properties are judged by their flag alone.
    if (ref->IsClassTyped() && classMap) {
        const int32_t i = ref->typeIndex;
        if (i < 0 || i >= mapSize || classMap[i] == -1)
            return false;
    }
    return true;
}

void* EdClassRegistry::CreateObject(EdClassInterface* classInterface, void* templ, int32_t kind,
                                    int32_t userValue, uint32_t createFlags, void* parent,
                                    ObjectCreateArgs* args) {
    if (!classInterface)
        return nullptr;
    EdClassInfo* record = classInterface->classInfo;
    // A generated value replaces 0 alone, and it is made before the object, so the generator runs
    // even if the creation then fails.
    if (userValue == 0 && userValueGenerator && record && (record->flags & kEdClassUserValue))
        userValue = userValueGenerator(createFlags, args);
    void* object = classInterface->CreateObject(templ, kind, createFlags, parent, args);
    if (!object)
        return nullptr;
    // The attribute and the user value are set before the announcement, so that its receivers find
    // them in place.
    if ((createFlags & kEdCreateFromScene) && record)
        record->SetAttributes(object, kEdAttributeFromScene, 1);
    classInterface->SetObjectUserData(object, userValue);
    if (!(createFlags & kEdCreateNoAnnounce))
        FrameworkSendObjectCreated(object, record, parent, templ, kind, userValue, createFlags,
                                   args);
    return object;
}

void* EdClassRegistry::CreateObjectWithParams(EdClassInterface* classInterface, void* params,
                                              uint32_t createFlags, void* parent,
                                              ObjectCreateArgs* args) {
    // Passes the parameters as the template, with a user value of 0 so that the class's generator
    // can still supply one.
    return CreateObject(classInterface, params, 4, 0, createFlags, parent, args);
}

int32_t EdClassRegistry::DeleteObject(EdClassInterface* classInterface, void* object,
                                      ObjectCreateArgs* args, int32_t kind, uint32_t deleteFlags,
                                      void* parent) {
    if (!object || !classInterface)
        return 0;
    // Sent before the deletion, while the object can still be read.
    if (!(deleteFlags & kEdCreateNoAnnounce))
        FrameworkSendObjectDeleted(object, classInterface->classInfo, parent, kind, deleteFlags,
                                   args);
    // Given back afterwards: this deletion may run inside another one.
    const uint8_t deleting = g_levelEditor.deletingObject;
    g_levelEditor.deletingObject = 1;
    const int32_t result = classInterface->DeleteObject(object, deleteFlags, parent, args);
    g_levelEditor.deletingObject = deleting;
    return result;
}

// ---------------------------------------------------------------------------
// Class records: building

void EdClassInfo::AddRef(EdRef* ref) {
    if (!ref)
        return;  // a property whose allocation failed
    properties.InsertAfter(ref, nullptr);
    // The mask sums up the roles of all properties, so that searches by role can give up on a
    // class without walking it.
    roleMask |= ref->flags & kEdRefRoleMask;
    ref->ownerClass = this;
    // The referenced class's roles are copied as they are now. Its own properties must therefore
    // be added first, since roles it gains later do not reach this mask.
    if (ref->IsClassTyped())
        if (const EdClassInfo* referenced = registry ? registry->ClassAt(ref->typeIndex) : nullptr)
            roleMask |= referenced->roleMask;
}

void EdClassInfo::AddComponentNode(EdComponentNode* node) {
    // The owner is a single pointer in the component's class, so adding that class to a second
    // owner replaces the first.
    if (node->componentClass) {
        node->componentClass->ownerClass = this;
        node->componentClass->nameInOwner = node->name;
    }
    components.InsertAfter(node, nullptr);
}

EdComponentNode* EdClassInfo::AddObject(EdClassInfo* componentClass, const char* componentName) {
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(EdComponentNode)), 8) : nullptr;
    if (!block) {
        QO_WARNING("editor classes: no memory for component \"%s\"",
                   componentName ? componentName : "");
        return nullptr;
    }
    EdComponentNode* node = new (block) EdComponentNode();
    node->name = componentName;
    node->componentClass = componentClass;
    AddComponentNode(node);
    return node;
}

EdClassView* EdClassInfo::AddView(const char* viewName) {
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(EdClassView)), 8) : nullptr;
    if (!block) {
        QO_WARNING("editor classes: no memory for view \"%s\"", viewName ? viewName : "");
        return nullptr;
    }
    EdClassView* view = new (block) EdClassView();
    view->classInfo = this;
    view->name = ShortString_Make(pool, viewName ? viewName : "");
    // Both lower stack entries are the root and the depth starts at 1, so one PopGroup too many
    // still leaves the root as the current group.
    view->stack[0] = &view->root;
    view->stack[1] = &view->root;
    view->depth = 1;
    views.InsertAfter(view, nullptr);
    return view;
}

EdViewGroup* EdClassView::PushGroup(const char* groupName) {
    MemoryManager* pool = g_frameworkPool;
    void* groupBlock = pool ? pool->AllocMem(int32_t(sizeof(EdViewGroup)), 8) : nullptr;
    // A group needs two blocks, the group itself and the item that places it in its parent. Both
    // are obtained before anything is linked, and the first is returned if the second fails.
    void* itemBlock = groupBlock ? pool->AllocMem(int32_t(sizeof(EdViewItem)), 8) : nullptr;
    if (!itemBlock) {
        if (groupBlock)
            pool->FreeMem(groupBlock, int32_t(sizeof(EdViewGroup)));
        QO_WARNING("editor classes: no memory for view group \"%s\"", groupName ? groupName : "");
        return nullptr;
    }
    EdViewGroup* group = new (groupBlock) EdViewGroup{groupName, {}};
    EdViewItem* item = new (itemBlock) EdViewItem();
    item->property = nullptr;
    item->group = group;
    // Linked before the push, so the item lands in the enclosing group and not in the new one.
    CurrentGroup()->items.InsertAfter(item, nullptr);
    // At full depth the group is still linked but does not become current, so what follows goes
    // into the enclosing group. The depth can reach kMaxDepth, so the stack needs kMaxDepth + 1
    // entries.
    if (depth < kMaxDepth)
        stack[++depth] = group;
    return group;
}

EdViewItem* EdClassView::AddRef(EdRef* property) {
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(EdViewItem)), 8) : nullptr;
    if (!block) {
        QO_WARNING("editor classes: no memory for a view item");
        return nullptr;
    }
    EdViewItem* item = new (block) EdViewItem();
    // A property item carries no group and a group item no property, which is how the two are told
    // apart.
    item->property = property;
    item->group = nullptr;
    CurrentGroup()->items.InsertAfter(item, nullptr);
    return item;
}

void EdClassView::PopGroup() {
    if (depth > 0)
        --depth;
}

// ---------------------------------------------------------------------------
// Class records: lookups

EdRef* EdClassInfo::FindRef(const char* refName, int32_t recurse) const {
    // The given name is tried first, so a property that really bears an old name wins over the
    // rename.
    if (EdRef* ref = FindRefAt(refName, recurse, 0))
        return ref;
    // A name from before a property was renamed finds it by its new name.
    const char* renamed = EdPropertyRenames_Find(refName);
    return renamed ? FindRefAt(renamed, recurse, 0) : nullptr;
}

EdRef* EdClassInfo::FindRefAt(const char* refName, int32_t recurse, int32_t depth) const {
    for (EdRef* ref = properties.Head(); ref; ref = ref->Next()) {
        // When recursing, a class-typed property is entered but its own name is not compared;
        // without recursion it is compared like the others. The search goes depth first, and the
        // first match in list order wins.
        if (recurse && ref->IsClassTyped()) {
            const EdClassInfo* sub = ref->ReferencedClass();
            if (sub && !EdClassRegistry_tooDeep(depth + 1))
                if (EdRef* found = sub->FindRefAt(refName, recurse, depth + 1))
                    return found;
            continue;
        }
        if (EdClassRegistry_same(ref->name, refName))
            return ref;
    }
    return nullptr;
}

EdRef* EdClassInfo::FindRefByPath(const char* path) const {
    if (!path)
        return nullptr;
    // For "body.radius" the first 4 characters select the property "body", and "radius" is then
    // sought in its class and in the classes nested there.
    const char* dot = std::strchr(path, '.');
    const size_t n = dot ? size_t(dot - path) : std::strlen(path);
    for (EdRef* ref = properties.Head(); ref; ref = ref->Next()) {
        if (!EdClassRegistry_samePart(ref->name, path, n))
            continue;
        // A path without a dot may name the class-typed property itself. For a plain property,
        // whatever follows the dot is ignored.
        if (!ref->IsClassTyped() || !dot)
            return ref;
        const EdClassInfo* sub = ref->ReferencedClass();
        // The first property that matches decides: if the rest is not found below it, the
        // properties after it are not tried.
        return sub ? sub->FindRef(dot + 1, 1) : nullptr;
    }
    return nullptr;
}

int32_t EdClassInfo::GetRefPath(const EdRef* ref, char* out, int32_t size) const {
    if (!out || size <= 0)
        return 0;
    // Leaves an empty string for a property that is not found.
    out[0] = '\0';
    return GetRefPathAt(ref, out, size, 0);
}

int32_t EdClassInfo::GetRefPathAt(const EdRef* ref, char* out, int32_t size, int32_t depth) const {
    for (const EdRef* own = properties.Head(); own; own = own->Next()) {
        // Compares addresses, not names, so two properties with the same name still get their own
        // paths.
        if (own == ref) {
            QoSNPrintf(out, size_t(size), "%s", own->name ? own->name : "");
            return 1;
        }
        if (!own->IsClassTyped())
            continue;
        const EdClassInfo* sub = own->ReferencedClass();
        if (!sub || EdClassRegistry_tooDeep(depth + 1))
            continue;
        // Each level lets the one below write into its own buffer and then puts its name in front:
        // "radius" comes back from the nested class and becomes "body.radius". The part below a
        // level is limited to this buffer's size.
        char rest[kEdObjectNameSize];
        if (sub->GetRefPathAt(ref, rest, int32_t(sizeof rest), depth + 1)) {
            QoSNPrintf(out, size_t(size), "%s.%s", own->name ? own->name : "", rest);
            return 1;
        }
    }
    return 0;
}

EdRef* EdClassInfo::FindClassRef(const EdClassInfo* classInfo, int32_t recurse) const {
    return FindClassRefAt(classInfo, recurse, 0);
}

EdRef* EdClassInfo::FindClassRefAt(const EdClassInfo* classInfo, int32_t recurse,
                                   int32_t depth) const {
    for (EdRef* ref = properties.Head(); ref; ref = ref->Next()) {
        if (!ref->IsClassTyped())
            continue;
        const EdClassInfo* sub = ref->ReferencedClass();
        // Tested before descending, so an outer property wins over one inside it. A match deep
        // inside an earlier property still comes before a later property at this level.
        if (sub && sub == classInfo)
            return ref;
        if (recurse && sub && !EdClassRegistry_tooDeep(depth + 1))
            if (EdRef* found = sub->FindClassRefAt(classInfo, recurse, depth + 1))
                return found;
    }
    return nullptr;
}

EdRef* EdClassInfo::FindRefWithFlags(uint32_t refFlags, int32_t recurse) const {
    return FindRefWithFlagsAt(refFlags, recurse, 0);
}

EdRef* EdClassInfo::FindRefWithFlagsAt(uint32_t refFlags, int32_t recurse, int32_t depth) const {
    // Saves the walk when no property here or below has the role. AddRef puts role bits alone into
    // the mask, so a search for other flags by themselves also ends here.
    if (!(refFlags & roleMask))
        return nullptr;
    for (EdRef* ref = properties.Head(); ref; ref = ref->Next()) {
        if (recurse && ref->IsClassTyped()) {
            const EdClassInfo* sub = ref->ReferencedClass();
            if (sub && !EdClassRegistry_tooDeep(depth + 1))
                if (EdRef* found = sub->FindRefWithFlagsAt(refFlags, recurse, depth + 1))
                    return found;
            continue;
        }
        // One common bit is enough; the property need not have all the flags asked for.
        if (ref->flags & refFlags)
            return ref;
    }
    return nullptr;
}

int32_t EdClassInfo::FindRefByFlags(EdRefHit* out, void* object, uint32_t refFlags,
                                    int32_t recurse) const {
    return FindRefByFlagsAt(out, object, refFlags, recurse, 0);
}

int32_t EdClassInfo::FindRefByFlagsAt(EdRefHit* out, void* object, uint32_t refFlags,
                                      int32_t recurse, int32_t depth) const {
    if (!(refFlags & roleMask))
        return 0;
    for (EdRef* ref = properties.Head(); ref; ref = ref->Next()) {
        if (recurse && ref->IsClassTyped()) {
            const EdClassInfo* sub = ref->ReferencedClass();
            // Moves to the nested object together with the nested class. Where there is no such
            // object, the whole branch is passed over.
            void* subObject = ref->GetFieldPtr(object);
            if (sub && subObject && !EdClassRegistry_tooDeep(depth + 1) &&
                sub->FindRefByFlagsAt(out, subObject, refFlags, recurse, depth + 1))
                return 1;
            continue;
        }
        if (ref->flags & refFlags) {
            *out = EdRefHit{object, ref};
            return 1;
        }
    }
    return 0;
}

int32_t EdClassInfo::GetPropertyByRole(void* object, uint32_t roles, int32_t type, void* out,
                                       int32_t size) const {
    EdRefHit hit;
    if (!FindRefByFlags(&hit, object, roles, 1))
        return 0;
    // Uses the object from the hit, not the one passed in, because the property's access is
    // relative to its own class.
    return hit.ref->GetByRole(hit.object, roles, type, out, size);
}

int32_t EdClassInfo::SetPropertyByRole(void* object, uint32_t roles, int32_t type, const void* in,
                                       int32_t size) const {
    EdRefHit hit;
    if (!FindRefByFlags(&hit, object, roles, 1))
        return 0;
    return hit.ref->SetByRole(hit.object, roles, type, in, size);
}

int32_t EdRoleAccessor::Get(uint32_t roles, int32_t type, void* out, int32_t size) const {
    // If several properties share a role, the preferred one answers first; the class's first match
    // is the fallback when it gives nothing.
    if (preferred && preferred->GetByRole(object, roles, type, out, size))
        return 1;
    return classInfo ? classInfo->GetPropertyByRole(object, roles, type, out, size) : 0;
}

EdClassView* EdClassInfo::FindView(const char* viewName) const {
    for (EdClassView* view = views.Head(); view; view = view->Next())
        if (EdClassRegistry_same(view->GetName(), viewName))
            return view;
    return nullptr;
}

EdComponentNode* EdClassInfo::FindComponentByName(const char* componentName) const {
    for (EdComponentNode* node = components.Head(); node; node = node->Next())
        if (EdClassRegistry_same(node->name, componentName))
            return node;
    return nullptr;
}

EdComponentNode* EdClassInfo::FindComponentByClass(const EdClassInfo* componentClass) const {
    for (EdComponentNode* node = components.Head(); node; node = node->Next())
        if (node->componentClass == componentClass)
            return node;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Class records: whole-class operations

int32_t EdClassInfo::StreamProperties(EdStream* stream, void* object, void* context, int32_t word,
                                      int32_t chunked) {
    return StreamPropertiesAt(stream, object, context, word, chunked, 0);
}

int32_t EdClassInfo::StreamPropertiesAt(EdStream* stream, void* object, void* context, int32_t word,
                                        int32_t chunked, int32_t depth) {
    // Chunks exist before version 17 alone. A chunked value of 0 opens none, 2 opens them for
    // nested classes but not the outermost, and other values open one at each level.
    const bool opened = chunked && (chunked != 2 || depth > 0) && stream->version < 17 &&
                        stream->BeginChunk("Object");
    const bool reading = stream->IsReading();
    // A failed stream ends the loop at the next property, and the result then is 0.
    for (EdRef* ref = properties.Head(); ref && !stream->failed; ref = ref->Next()) {
        if (ref->flags & kEdRefNotStreamed)
            continue;
        if (ref->IsClassTyped()) {
            EdClassInfo* sub = ref->ReferencedClass();
            if (sub && !EdClassRegistry_tooDeep(depth + 1))
                sub->StreamPropertiesAt(stream, ref->GetFieldPtr(object), context, word, chunked,
                                        depth + 1);
            continue;
        }
        const int32_t elementSize = ref->ElementSize();
        if (elementSize <= 0)
            continue;  // no type
        // Tested before the count is transferred, so a property that is left out puts nothing at
        // all into the stream.
        if (elementSize > kEdElementBuffer) {
            QO_WARNING(
                "editor classes: \"%s\" (%d bytes an element) does not fit the element "
                "buffer and is not streamed",
                ref->name ? ref->name : "", int(elementSize));
            continue;
        }
        const int32_t inMemory = ref->GetCount(object);
        int32_t toStream = 1;
        // From version 16 on an array is preceded by its count as 16 bits, capped at 32767. Older
        // streams hold one element for an array.
        if (ref->IsArray() && stream->version >= 16) {
            int16_t stored = int16_t(inMemory > INT16_MAX ? INT16_MAX : inMemory);
            // When writing, this sends the count from memory; when reading, it replaces it with
            // the stream's count, and a negative one is treated as 0.
            stream->Transfer(&stored, 2, 1);
            toStream = stored < 0 ? 0 : stored;
        }
        const EdType* type = ref->GetType();
        for (int32_t i = 0; i < toStream && !stream->failed; ++i) {
            // Cleared for each element, so bytes that the getter does not fill are written as 0
            // and not as remains of the previous element.
            alignas(16) uint8_t buffer[kEdElementBuffer] = {};
            if (!reading)
                ref->GetElement(object, ref->typeIndex, i, buffer, kEdElementBuffer);
            type->Stream(stream, object, registry, buffer, elementSize, 1, -1, ref->packingMode);
            // Elements beyond the array in memory are still read, to keep the stream in step, but
            // are not stored. With 5 in the stream and 3 in memory, all 5 are read and elements 0
            // to 2 are set.
            if (reading && i < inMemory)
                ref->SetElement(object, ref->typeIndex, i, buffer, kEdElementBuffer);
        }
    }
    if (opened)
        stream->EndChunk();
    return stream->failed ? 0 : 1;
}

int32_t EdClassInfo::GetFlatSize() const { return GetFlatSizeAt(0); }

int32_t EdClassInfo::GetFlatSizeAt(int32_t depth) const {
    int32_t total = 0;
    for (const EdRef* ref = properties.Head(); ref; ref = ref->Next()) {
        if (ref->flags & kEdRefNotStreamed)
            continue;
        if (ref->IsClassTyped()) {
            const EdClassInfo* sub = ref->ReferencedClass();
            if (sub && !EdClassRegistry_tooDeep(depth + 1))
                total += sub->GetFlatSizeAt(depth + 1);
            continue;
        }
        // Counts one element for an array too, so the total is not the number of bytes
        // StreamProperties writes for it.
        total += ref->ElementSize();
    }
    return total;
}

void EdClassInfo::CopyProperties(void* destination, void* source) const {
    CopyPropertiesAt(destination, source, 0);
}

void EdClassInfo::CopyPropertiesAt(void* destination, void* source, int32_t depth) const {
    for (EdRef* ref = properties.Head(); ref; ref = ref->Next()) {
        if (ref->flags & (kEdRefNotStreamed | kEdRefNotCopiedA | kEdRefNotCopiedB))
            continue;
        if (ref->IsClassTyped()) {
            const EdClassInfo* sub = ref->ReferencedClass();
            // Both objects are followed in parallel; if either has no nested object, nothing below
            // this property is copied.
            void* to = ref->GetFieldPtr(destination);
            void* from = ref->GetFieldPtr(source);
            if (sub && to && from && !EdClassRegistry_tooDeep(depth + 1))
                sub->CopyPropertiesAt(to, from, depth + 1);
            continue;
        }
        alignas(16) uint8_t buffer[kEdElementBuffer];
        // The buffer is not cleared, so just the bytes the getter reports are passed on.
        const int32_t got = ref->GetValue(source, ref->typeIndex, buffer, kEdElementBuffer);
        if (got > 0)
            ref->SetValue(destination, ref->typeIndex, buffer, got);
    }
}

void EdClassInfo::CollectClasses(int32_t* table, int32_t* count, int32_t capacity) const {
    CollectClassesAt(table, count, capacity, 0);
}

void EdClassInfo::CollectClassesAt(int32_t* table, int32_t* count, int32_t capacity,
                                   int32_t depth) const {
    const int32_t index = registry ? registry->IndexOfClass(this) : -1;
    if (index < 0)
        return;
    for (int32_t i = 0; i < *count; ++i)
        if (table[i] == index)
            return;  // collected already, with what it uses
    // A full table drops the class without a warning; the count does not pass the capacity.
    if (*count >= capacity)
        return;
    // Entered before the classes it uses are visited, so a class that leads back to itself finds
    // its own entry and stops.
    table[(*count)++] = index;
    if (EdClassRegistry_tooDeep(depth + 1))
        return;
    for (const EdRef* ref = properties.Head(); ref; ref = ref->Next())
        if (ref->IsClassTyped() && !(ref->flags & kEdRefNotStreamed))
            if (const EdClassInfo* sub = ref->ReferencedClass())
                sub->CollectClassesAt(table, count, capacity, depth + 1);
    // Parameter and component classes are followed as well as properties, since they are linked
    // through separate members.
    if (paramsClass)
        paramsClass->CollectClassesAt(table, count, capacity, depth + 1);
    for (const EdComponentNode* node = components.Head(); node; node = node->Next())
        if (node->componentClass)
            node->componentClass->CollectClassesAt(table, count, capacity, depth + 1);
}

void EdClassInfo::CollectObjectClasses(void* object, int32_t* table, int32_t* count,
                                       int32_t capacity) const {
    CollectObjectClassesAt(object, table, count, capacity, 0);
}

void EdClassInfo::CollectObjectClassesAt(void* object, int32_t* table, int32_t* count,
                                         int32_t capacity, int32_t depth) const {
    // The depth limit is also what ends the walk when objects refer to each other in a circle,
    // because visited objects are not recorded.
    if (!object || EdClassRegistry_tooDeep(depth + 1))
        return;
    for (EdRef* ref = properties.Head(); ref; ref = ref->Next()) {
        if (ref->IsClassTyped()) {
            const EdClassInfo* sub = ref->ReferencedClass();
            void* subObject = ref->GetFieldPtr(object);
            if (sub && subObject) {
                // Collects what the declarations show first, then looks into the object for
                // classes that its values alone reveal.
                sub->CollectClasses(table, count, capacity);
                sub->CollectObjectClassesAt(subObject, table, count, capacity, depth + 1);
            }
        } else if (ref->typeIndex == kEdTypeClassObject && !ref->IsArray()) {
            // Such a value carries its class along with the object, so the class is known from the
            // data and not from the property's declaration.
            EdClassObjectValue value = {};
            ref->GetValue(object, kEdTypeClassObject, &value, int32_t(sizeof value));
            if (value.classInfo && value.object) {
                value.classInfo->CollectClasses(table, count, capacity);
                value.classInfo->CollectObjectClassesAt(value.object, table, count, capacity,
                                                        depth + 1);
            }
        }
    }
    for (const EdComponentNode* node = components.Head(); node; node = node->Next()) {
        const EdClassInfo* child = node->componentClass;
        EdClassInterface* ci = child ? child->classInterface : nullptr;
        if (!ci)
            continue;
        // The object being examined serves as the filter of the component's walk, so the
        // component's interface decides which objects belong to it.
        for (void* o = ci->NextObject(nullptr, object); o; o = ci->NextObject(o, object))
            child->CollectObjectClassesAt(o, table, count, capacity, depth + 1);
    }
}

void EdClassInfo::RefreshObject(EdClassInfo* record, void* object, int32_t word) {
    if (record && record->classInterface)
        record->classInterface->RefreshObject(object, word);
}

void EdClassInfo::SetObjectEnabled(EdClassInfo* record, void* object, int32_t on) {
    if (record && record->classInterface)
        record->classInterface->SetObjectEnabled(object, on);
}

void* EdClassInfo::FindObjectByName(const char* objectName, void* parent) const {
    EdClassInterface* ci = classInterface;
    if (!ci || !objectName)
        return nullptr;
    for (void* o = ci->NextObject(nullptr, parent); o; o = ci->NextObject(o, parent)) {
        char text[kEdObjectNameSize];
        // Reads the name through its role and not through a common base type, so objects that are
        // not placeables can be found too. An object without a name property is passed over.
        if (GetPropertyByRole(o, kEdRoleName, kEdTypeString, text, int32_t(sizeof text)) &&
            QoStrICmp(text, objectName) == 0)
            return o;
    }
    return nullptr;
}

int32_t EdClassInfo::TestAttributes(void* object, uint32_t mask) const {
    int32_t word = 0;
    // The attribute bits live in the property with the identifier role. A class without one
    // answers 0, the same as for bits that are not set.
    if (!GetPropertyByRole(object, kEdRoleIdentifier, kEdTypeInt, &word, 4))
        return 0;
    // One bit of the mask is enough for a 1.
    return (uint32_t(word) & mask) ? 1 : 0;
}

int32_t EdClassInfo::SetAttributes(void* object, uint32_t mask, int32_t on) const {
    int32_t word = 0;
    if (!GetPropertyByRole(object, kEdRoleIdentifier, kEdTypeInt, &word, 4))
        return 0;
    // The word is read, changed and written back whole, which keeps the other bits: with word 5
    // and mask 4, switching off gives 1 and switching on leaves 5.
    word = int32_t(on ? (uint32_t(word) | mask) : (uint32_t(word) & ~mask));
    return SetPropertyByRole(object, kEdRoleIdentifier, kEdTypeInt, &word, 4);
}
