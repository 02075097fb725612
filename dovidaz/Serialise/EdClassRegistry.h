// The editor class registry: the run-time description of every editable
// class.
//
// One global registry holds four fixed tables carved from a bump region at
// Init: the built-in value types (EdType.h), the editable classes (one
// EdClassInfo each, with its properties as EdRef objects in declaration
// order), the file layers of the level editor (suffixes such as "_ai"; layer
// 0 is the main layer with an empty suffix) and a short table of old class
// and type names with their current names. Classes register once at start-up
// with their class interface, flags, layer and editor category; editors,
// object streams and game code then find classes and properties by name or
// role, walk and stream an object's properties and copy them. Nothing is ever
// removed. Class descriptions also come from files (read into a temporary
// registry), so every table refuses what exceeds its capacity (with a
// warning) and every walk through class-typed properties stops at a depth of
// kEdClassMaxDepth.
//
// Names are compared without regard to case (a-z and 0xE0-0xFF folded).
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Serialise/EdType.h"

#include <cstdint>

class EdClassInfo;
class EdClassInterface;
class EdClassFactory;
class EdClassRegistry;
class EdClassView;
class EdRef;
class EdStream;

enum : int32_t {
    kEdClassCapacity = 256,
    kEdTypeCapacity = 32,
    kEdAliasCapacity = 10,
    kEdSpareCapacity = 16,
    kEdLayerCapacity = 16,
    kEdLayerNameSize = 32,        // a suffix keeps at most 31 characters
    kEdLayerFormatSize = 128,     // "_%s" is formatted into this many bytes
    kEdClassMaxDepth = 16,        // nesting of class-typed properties a walk follows
    kEdElementBuffer = 256,       // the element buffer of streaming and copying
    kEdClassNameSize = 128,       // stored class and special names
    kEdObjectNameSize = 256,      // stored object names
    kEdClassRemapMarks = 256,     // classes a file can describe
    kEdClassRemapPerClass = 128,  // classes one class and its objects may use
};

// Class flags.
enum : uint32_t {
    kEdClassNoInterface = 0x40000000u,
    kEdClassLevelEditor = 0x20000000u,
    kEdClassHidden = 0x10000000u,
    kEdClassPlacedInScene = 0x8000000u,
    kEdClassFindByName = 0x4000000u,
    kEdClassUserValue = 0x100000u,
    kEdClassPlaceableListed = 0x80001u,
    kEdClassAnimation = 0x20000u,
};

// Creation and deletion flags.
enum : uint32_t {
    kEdCreateNoAnnounce = 0x2,
    kEdCreateAnnounced = 0x4,
    kEdCreateFromScene = 0x8,  // marks the object's identifier word with bit 28
};

constexpr uint32_t kEdAttributeFromScene = 0x10000000u;
constexpr uint32_t kEdAttributeSelected = 0x1u;  // cleared in bulk by ClearAttributeBit0

// Bits of EdClassInfo::selectionFlags.
enum : uint8_t {
    kEdClassOwnSelection = 0x1,  // the class's objects carry their own selection bit
};

// Framework events announcing editable objects.
enum : int32_t {
    kFrameworkEventObjectCreated = 0x8001,
    kFrameworkEventObjectDeleted = 0x8003,
    kFrameworkEventObjectChanged = 0x8004,
    kFrameworkEventAttributeCleared = 0x800a,  // attribute bit 0 cleared in bulk
    kFrameworkEventObjectMask = 0x8000,        // the mask of listeners to object events
};

class ObjectRefList;

// The creation record handed down to class interfaces: its second word is the
// scene slot (-1 the framework's own scene, 0 to 119 a level-editor slot).
// While object files are read or written it is also their context: with a
// scene list, top-level objects of level-editor classes read or written are
// appended to it.
struct ObjectCreateArgs {
    int32_t word;
    int32_t sceneSlot;
    ObjectRefList* sceneList = nullptr;
};

struct EdComponentNode : CSListLink<EdComponentNode> {
    const char* name;
    EdClassInfo* componentClass;
};

// A hit of EdClassInfo::FindRefByFlags: the object owning the property.
struct EdRefHit {
    void* object;
    EdRef* ref;
};

// The class filter of listings: layer index or -1 for any, a category prefix
// or null, a class or null.
struct EdClassFilter {
    int32_t layer;
    const char* categoryPrefix;
    const EdClassInfo* classInfo;
};

struct EdLayerEntry {
    char suffix[kEdLayerNameSize];
};

struct EdClassAlias {
    const char* oldName;
    const char* currentName;
};

// Which objects a file write or a bulk operation takes: a scene slot (the
// objects' "LEDFile" byte; -1 any), a layer index (-1 any), a category
// prefix, a class and an object (null: any).
struct ObjectSelection {
    // False for an object made from scene data. For a class flagged
    // kEdClassLevelEditor also false when the selection's scene slot, object
    // or class is given and differs from the object's; other classes are left
    // to their callers' class tests.
    static bool Accepts(const ObjectSelection* selection, const EdClassInfo* record, void* object);
    // The selection a writing stream carries (its filters).
    static ObjectSelection FromStream(const EdStream* stream);

    int32_t sceneSlot = -1;
    int32_t layer = -1;
    const char* categoryPrefix = nullptr;
    const EdClassInfo* classInfo = nullptr;
    const void* object = nullptr;
};

// Value generator of classes flagged kEdClassUserValue: (creation flags,
// creation record) -> the user value of a new object.
using EdUserValueGenerator = int32_t (*)(uint32_t flags, ObjectCreateArgs* args);

// Predicate of object searches: non-zero accepts the object.
using EdObjectPredicate = int32_t (*)(void* object);

class EdClassInfo {
public:
    // Appends the property, ORs its role bits (and for a class-typed property
    // the referenced class's role mask) into the role mask and makes this
    // class its owner. Nothing for null (an allocation that failed).
    void AddRef(EdRef* ref);
    // The component class's owner becomes this class under the node's name;
    // the node joins the component list.
    void AddComponentNode(EdComponentNode* node);
    // The same with a node from the framework pool; null when none.
    EdComponentNode* AddObject(EdClassInfo* componentClass, const char* componentName);
    // A view from the framework pool appended to the view list; null when
    // none. The name keeps at most 254 characters.
    EdClassView* AddView(const char* viewName);

    // The first property of that name; with recurse, class-typed properties
    // are searched into (depth first) instead of being matched themselves.
    EdRef* FindRef(const char* refName, int32_t recurse) const;
    // A dotted path: the first name among this class's properties; a plain
    // property is the result whatever follows, a class-typed one is the
    // result for a one-name path, else the rest is found (FindRef with
    // recursion) in its class. The path is not modified.
    EdRef* FindRefByPath(const char* path) const;
    // The dotted path of a property reachable from this class, cut to size;
    // 1 when found.
    int32_t GetRefPath(const EdRef* ref, char* out, int32_t size) const;
    // The first class-typed property referring to the class.
    EdRef* FindClassRef(const EdClassInfo* classInfo, int32_t recurse) const;
    // The first property whose flags share a bit with flags; null at once
    // when the role mask shares none.
    EdRef* FindRefWithFlags(uint32_t refFlags, int32_t recurse) const;
    // The same over a live object: class-typed properties lead into their
    // sub-objects (skipped when null). 1 with {owning object, property}.
    int32_t FindRefByFlags(EdRefHit* out, void* object, uint32_t refFlags, int32_t recurse) const;
    // The property with the role, read or written converted to the type; 0
    // when no property has it.
    int32_t GetPropertyByRole(void* object, uint32_t roles, int32_t type, void* out,
                              int32_t size) const;
    int32_t SetPropertyByRole(void* object, uint32_t roles, int32_t type, const void* in,
                              int32_t size) const;
    EdClassView* FindView(const char* viewName) const;
    EdComponentNode* FindComponentByName(const char* componentName) const;
    EdComponentNode* FindComponentByClass(const EdClassInfo* componentClass) const;

    // The whole-class operations walk the properties in declaration order and
    // leave out those flagged kEdRefNotStreamed.
    //
    // Reads (stream mode 1) or writes (mode 2) every property value of the
    // object. With chunked and a stream version below 17 the values sit in an
    // "Object" chunk (one per sub-object). Array counts travel as int16 from
    // version 16 on (a stored count below 0 reads as 0); older streams hold
    // the first element only. Elements read beyond the object's count are
    // consumed and dropped. An element larger than the 256-byte element
    // buffer is left out with a warning. Returns 1, 0 once the stream failed.
    // With chunked 2 only class-typed sub-objects sit in "Object" chunks (the
    // caller has opened the object's own).
    int32_t StreamProperties(EdStream* stream, void* object, void* context, int32_t word,
                             int32_t chunked);
    // The sum of the element sizes (class-typed properties recursively).
    int32_t GetFlatSize() const;
    // Copies every property not flagged 0x800000 or 0x1000000 through a
    // 256-byte buffer; larger values are skipped with a warning.
    void CopyProperties(void* destination, void* source) const;
    // Adds this class's index to the table unless present (then nothing more
    // is done) or the table is full, then the classes of its class-typed
    // properties, its params class and its component classes.
    void CollectClasses(int32_t* table, int32_t* count, int32_t capacity) const;
    // The classes an object tree uses: those of its class-typed sub-objects,
    // of its "ClassObject" values, and of the objects of its component
    // classes under it, each with its own sub-tree.
    void CollectObjectClasses(void* object, int32_t* table, int32_t* count, int32_t capacity) const;
    // Forwards to the record's interface when there is a record with one.
    static void RefreshObject(EdClassInfo* record, void* object, int32_t word);
    static void SetObjectEnabled(EdClassInfo* record, void* object, int32_t on);

    // The first object of the interface (under the parent) whose name (the
    // name role read as "String") equals name; null when none.
    void* FindObjectByName(const char* objectName, void* parent) const;
    // Whether the identifier word (role 0x1, read as "Int") shares a bit with
    // the mask; 0 without such a property.
    int32_t TestAttributes(void* object, uint32_t mask) const;
    // Sets or clears the mask bits of the identifier word; 1 on success.
    int32_t SetAttributes(void* object, uint32_t mask, int32_t on) const;

    // The parameter class: for a class read from a file, a file index that
    // names no described class gives none.
    EdClassInfo* GetParamsClass() const;
    // The template record in its default state (paramsReset, else cleared
    // to zeros); nothing without a record.
    void ResetParamsRecord();
    // Reads an object body (EdObjectFile.cpp): up to stream version 16 inside
    // its own "Object" chunk; the property values (through the file class's
    // layout when one is given, else in this class's declaration order);
    // unless the stream's flags have kEdStreamFlagNoChildren, the child
    // object lists (each inside a "Component" chunk up to version 16); then
    // the class interface's hook 12 receives the stream and the object. A
    // null object reads and drops the values. 0 once the stream failed.
    int32_t ReadObjectBody(EdStream* stream, void* object, ObjectCreateArgs* context,
                           uint32_t flags, const EdClassInfo* fileClass = nullptr);

    EdClassRegistry* registry = nullptr;
    const char* name = nullptr;
    uint32_t flags = 0;
    uint32_t roleMask = 0;
    int32_t layerIndex = 0;
    const char* categoryPath = nullptr;
    EdClassInfo* paramsClass = nullptr;
    void* paramsRecord = nullptr;  // the template record objects are created from
    int32_t paramsRecordSize = 0;
    // Puts the template record back to its default state; null for a record
    // of plain bytes whose default is all zeros. Object files call it before
    // a stored parameter part is read into the record, so that a part
    // lacking values leaves nothing of the previous object's key behind.
    void (*paramsReset)(void* record, int32_t size) = nullptr;
    CSListHeader<EdRef> properties;
    EdClassInfo* ownerClass = nullptr;
    const char* nameInOwner = nullptr;
    CSListHeader<EdComponentNode> components;
    CSListHeader<EdClassView> views;
    EdClassInterface* classInterface = nullptr;
    EdClassFactory* classFactory = nullptr;
    uint8_t selectionFlags = 0;  // kEdClassOwnSelection

private:
    friend class EdClassRegistry;
    EdRef* FindRefAt(const char* refName, int32_t recurse, int32_t depth) const;
    int32_t GetRefPathAt(const EdRef* ref, char* out, int32_t size, int32_t depth) const;
    EdRef* FindClassRefAt(const EdClassInfo* classInfo, int32_t recurse, int32_t depth) const;
    EdRef* FindRefWithFlagsAt(uint32_t refFlags, int32_t recurse, int32_t depth) const;
    int32_t FindRefByFlagsAt(EdRefHit* out, void* object, uint32_t refFlags, int32_t recurse,
                             int32_t depth) const;
    int32_t StreamPropertiesAt(EdStream* stream, void* object, void* context, int32_t word,
                               int32_t chunked, int32_t depth);
    int32_t GetFlatSizeAt(int32_t depth) const;
    void CopyPropertiesAt(void* destination, void* source, int32_t depth) const;
    void CollectClassesAt(int32_t* table, int32_t* count, int32_t capacity, int32_t depth) const;
    void CollectObjectClassesAt(void* object, int32_t* table, int32_t* count, int32_t capacity,
                                int32_t depth) const;
};

// Role access with a preferred property: the preferred property is tried
// first, then the class's property with the role.
struct EdRoleAccessor {
    int32_t Get(uint32_t roles, int32_t type, void* out, int32_t size) const;

    EdClassInfo* classInfo;
    void* object;
    EdRef* preferred;
};

// A view of a class for property sheets: a tree of groups of properties.
// Entry 0 of the group stack is the root group "View"; a new view has the
// root open as its current group (entry 1, depth 1).
struct EdViewGroup;
struct EdViewItem : CSListLink<EdViewItem> {
    EdRef* property;     // or null for a nested group
    EdViewGroup* group;  // or null for a property
};
struct EdViewGroup {
    const char* name;
    CSListHeader<EdViewItem> items;
};

class EdClassView : public CSListLink<EdClassView> {
public:
    static constexpr int32_t kMaxDepth = 16;

    // The view's name: the text of its short string (after the size byte).
    const char* GetName() const { return name ? name + 1 : ""; }
    // Adds a group to the current group and, while the depth is below 16,
    // opens it. Null when the pool has no memory.
    EdViewGroup* PushGroup(const char* groupName);
    // Adds the property to the current group.
    EdViewItem* AddRef(EdRef* property);
    // Closes the current group (the depth never goes below 0).
    void PopGroup();
    EdViewGroup* CurrentGroup() const { return stack[depth]; }

    EdClassInfo* classInfo = nullptr;
    char* name = nullptr;  // a pooled short string: block size, then the text
    EdViewGroup* stack[kMaxDepth + 1] = {};
    int32_t depth = 0;
    EdViewGroup root = {"View", {}};
};

class EdClassRegistry {
public:
    constexpr EdClassRegistry() = default;
    EdClassRegistry(const EdClassRegistry&) = delete;
    EdClassRegistry& operator=(const EdClassRegistry&) = delete;

    // Carves the six tables (layers, types, classes, the level-editor and
    // animation class lists, aliases) from the region at *cursor, each on a
    // 16-byte boundary and cleared, and advances the cursor past them. With
    // an end other than 0 a region that cannot hold them is refused (false,
    // warning, nothing changed). A layer capacity below 1 becomes 1; the
    // spare capacity is only kept. Layer 0 (empty suffix) exists afterwards.
    bool Init(uintptr_t* cursor, uintptr_t end, int32_t classCapacity, int32_t typeCapacity,
              int32_t aliasCapacity, int32_t spareCapacity, int32_t layerCapacity);
    // Forgets the tables (their region goes back to its owner): the registry
    // is as before Init.
    void Release();
    // Whether the tables lie in [begin, end).
    bool TablesIn(uintptr_t begin, uintptr_t end) const;
    // The fifteen built-in types in id order and the aliases "QoVec" (Vec3),
    // "VuVec" (Vec4), "QoMtx" and "VuMtx" (Mtx).
    void RegisterBuiltInTypes();

    // 1, or -1 (warning) when the table is full.
    int32_t AddAlias(const char* oldName, const char* currentName);
    // The current name of the first pair whose old name equals name, else name.
    const char* ResolveAlias(const char* aliasName) const;

    // The layer of suffix "_" + name (at most 31 characters), added when new;
    // 0 for a null name; -1 (warning) when the table is full.
    int32_t AddLayer(const char* layerName);
    int32_t FindLayerIndex(const char* suffix) const;
    const char* FindLayer(const char* suffix) const;
    // The suffix of layer index, or null outside the table.
    const char* GetLayerSuffix(int32_t index) const;

    // First class of the name in registration order; no alias resolution.
    int32_t FindClassIndex(const char* className) const;
    EdClassInfo* FindClass(const char* className);
    // The record's index in the class table, -1 for a record not in it.
    int32_t IndexOfClass(const EdClassInfo* record) const;
    // The class at an index, null outside the table.
    EdClassInfo* ClassAt(int32_t index) const;

    // Takes the next class record: no interface adds 0x40000000; flags
    // without 0x20000 gain 0x20000000; the class joins the level-editor list
    // (0x20000000) and the animation list (0x20000); the interface learns its
    // record. Null (warning) when the class table or the layer table is full.
    EdClassInfo* RegisterClass(const char* className, EdClassInterface* classInterface,
                               uint32_t classFlags, const char* layerName,
                               const char* categoryPath);

    // Writes the type at slot id (count raised to id + 1); -1 (warning) for
    // an id outside the table.
    int32_t AddType(int32_t id, const char* typeName, int32_t size, EdTypeStreamFn streamFn,
                    EdTypeConvertFn convertFn);
    int32_t FindTypeIndex(const char* typeName) const;
    const EdType* FindType(const char* typeName) const;
    // The registered type of an id, null outside the table or for an empty slot.
    const EdType* TypeAt(int32_t id) const;
    // Writes a chunk "Type": the type's name as a string and its file size as
    // 4 bytes. Writing streams only.
    void WriteTypeChunk(EdStream* stream, const EdType* type);

    // The objects of every class with an interface, the name role and the
    // level-editor flag.
    int32_t CountNamedObjects() const;
    // Each class interface in class order.
    void BeginLoadAll();
    void EndLoadAll();
    void BroadcastSceneAdded(int32_t slot);
    void BroadcastSceneRemoved(int32_t key);

    static bool ClassMatchesFilter(const EdClassFilter* filter, const EdClassInfo* record);
    // False for properties flagged kEdRefNotStreamed and, with a class map
    // (mapSize entries by class index), for class-typed properties whose
    // class maps to -1 (or lies outside the map).
    bool IsRefStreamed(const EdRef* ref, const int32_t* classMap, int32_t mapSize = 256) const;

    // Creates an object through the interface: the user-value generator for
    // a zero user value on classes flagged kEdClassUserValue, creation flag 8
    // marks the identifier word, the interface stores the user value, and
    // unless flag 2 the creation is announced (0x8001). Null when the
    // interface makes nothing.
    void* CreateObject(EdClassInterface* classInterface, void* templ, int32_t kind,
                       int32_t userValue, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args);
    // CreateObject from a parameter block: kind 4 and user value 0 (the
    // generator gives the value).
    void* CreateObjectWithParams(EdClassInterface* classInterface, void* params,
                                 uint32_t createFlags, void* parent, ObjectCreateArgs* args);
    // Nothing for a null object. Unless flag 2 the deletion is announced
    // (0x8003) first; the level editor's deletingObject byte is set around
    // the interface's DeleteObject. Returns the interface's answer.
    int32_t DeleteObject(EdClassInterface* classInterface, void* object, ObjectCreateArgs* args,
                         int32_t kind, uint32_t deleteFlags, void* parent);

    // For every class with an interface that is not hidden and passes the
    // selection's layer, category and class tests, every object the selection
    // accepts: in a class flagged kEdClassOwnSelection an object with
    // attribute bit 0 has it cleared, announced with 0x800a {object, class};
    // in other classes the objects of its component classes under it are
    // visited the same way (kEdClassMaxDepth deep at most). Returns the
    // number of objects cleared.
    int32_t ClearAttributeBit0(const ObjectSelection* selection);

    // ---- Object files (EdObjectFile.cpp) ----------------------------------
    // Counts, indices and names come from files: a negative count, or one
    // that cannot fit in what is left of its chunk, ends the read (warning);
    // every index is checked against its table.
    //
    // Writing: one "Class" chunk describing the record (its name, "Types"
    // with the properties that are saved, "Params" when its parameter class
    // is saved, "Components"), class indices through the class map (null:
    // registry indices). Reading: the next "Class" chunk becomes a new class
    // record of this registry (a file-side one), the descriptions' strings
    // and properties taken from the stream's allocators. Returns the record;
    // null when there is no "Class" chunk, the stream fails or the tables or
    // allocators are full (the partial record is given back).
    EdClassInfo* ReadClass(EdStream* stream, EdClassInfo* record, const int32_t* classMap);
    // Reads one object list ("OLST" from version 17, "ObjectList" before)
    // and creates its objects under the parent; false when no such chunk is
    // next. The list's class comes from the file's classes (mapped by name to
    // this registry's) when given, else from this registry; a list of no
    // class, of a class without interface, or of "aiscript" creates nothing
    // and the stream goes on after its chunk.
    // With a parent class, a list whose class is none of that class's
    // component classes is skipped whole as well (its objects would be made
    // under a parent of the wrong kind).
    bool ReadObjectList(EdStream* stream, EdClassRegistry* fileClasses, void* parent,
                        ObjectCreateArgs* context, uint32_t flags,
                        const EdClassInfo* parentClass = nullptr);
    // Reads one stored object of the live class ("MOBJ" from version 17,
    // "Object" from 12, the older layout up to 11) and creates it through
    // the class's interface with flags | 0x1006; unless flags have bit 1 it
    // is announced (0x8001) once its body is read. An object whose load mask
    // excludes it (load mask not 0 and no bit in common with loadMask) is
    // skipped and counted. *out gets the object (null when skipped or not
    // made). Returns 0 when no object chunk is next or the stream failed.
    int32_t ReadObject(EdStream* stream, EdClassRegistry* fileRegistry, EdClassInfo* fileClass,
                       EdClassInfo* liveClass, void** out, void* parent, ObjectCreateArgs* context,
                       uint32_t flags);
    // The older layout of stream versions up to 11.
    int32_t ReadObjectOld(EdStream* stream, EdClassRegistry* fileRegistry, EdClassInfo* fileClass,
                          EdClassInfo* liveClass, void** out, void* parent,
                          ObjectCreateArgs* context, uint32_t flags);
    // "MOBJ": the identifier word, the load-mask byte, the "PRM" chunk (the
    // interface's WriteObjectKey into the class's template record) when the
    // parameter class is saved, the property values, then one "OLST" per
    // component class with the object as parent.
    void WriteObject(EdStream* stream, EdClassInfo* record, void* object,
                     ObjectCreateArgs* context);
    // "OLST": the class index (through savedIndexTable when set), the number
    // of objects written (at most 32767), each object: under a parent those
    // not made from scene data, at the top level those the stream's
    // selection accepts (ObjectSelection::FromStream). A class without
    // interface writes an empty chunk. Top-level objects of level-editor
    // classes join the context's scene list.
    void WriteObjectList(EdStream* stream, EdClassInfo* record, void* parent,
                         ObjectCreateArgs* context);
    // An object's property values laid out as the file class describes them,
    // matched to the live class's properties by name (inherited class-typed
    // properties followed), in either direction. Stored properties the live
    // class lacks are skipped; values are converted between the file's and
    // the live type where they differ. 0 once the stream failed.
    int32_t TransferByLayout(const EdClassInfo* fileClass, EdStream* stream, void* object,
                             const EdClassInfo* liveClass);
    // The top-level object section. Writing: the number of classes with an
    // interface that pass the stream's three filters (and, while
    // savedIndexTable is set, that it maps to a file index), then their
    // object lists. Reading: that many lists (version 4 on), or for versions up to
    // 3 one "ObjectList" per file class that exists here with an interface.
    // 0 once the stream failed.
    int32_t SerialiseObjects(EdStream* stream, EdClassRegistry* fileClasses,
                             ObjectCreateArgs* context);

    // ---- The class editor's section (EdObjectFile.cpp) --------------------
    // Which classes go into a file: for every class that is saved (not
    // hidden) and passes the selection's layer, category and class tests,
    // the classes its description uses and those its accepted top-level
    // objects use are marked. A class that uses more than
    // kEdClassRemapPerClass classes, or one whose index is past the
    // kEdClassRemapMarks marks, is reported and left out (none of its marks
    // count). remap (kEdClassRemapMarks entries) then gives each marked class
    // its file index, consecutive from 0 in registry order, and -1 to the
    // others. Returns the number of marked classes.
    int32_t BuildClassRemap(const ObjectSelection* selection, int32_t* remap);
    // The "TypeList" and "ClassList" chunks. Writing (this: the live
    // registry): every type, then the description of each class the remap
    // marks. Reading (this: an empty file-side registry): the types (the
    // built-in ones when the file has no type list) and the class
    // descriptions. Counts beyond the tables' capacities or their chunks are
    // refused (warning, the stream failed). 0 once the stream failed.
    int32_t ReadClassList(EdStream* stream, const int32_t* remap);
    // For every class of the file-side registry whose name (through the
    // alias table) this registry does not find, a stub class
    // (dovidaz/Editor/StubHelper.cpp) in the global registry, in file order.
    // Every stub is registered before any takes its properties, so that a
    // class-typed property finds the stub of its class. Returns how many
    // were made.
    int32_t MakeStubClasses(EdClassRegistry* fileClasses);

    int32_t initialised = 0;
    EdLayerEntry* layers = nullptr;
    int32_t layerCount = 0;
    EdType* types = nullptr;
    int32_t typeCount = 0;
    EdClassInfo* classes = nullptr;
    int32_t classCount = 0;
    EdClassInfo** levelEditorClasses = nullptr;
    int32_t levelEditorClassCount = 0;
    EdClassInfo** animationClasses = nullptr;
    int32_t animationClassCount = 0;
    EdClassAlias* aliases = nullptr;
    int32_t aliasCount = 0;
    EdUserValueGenerator userValueGenerator = nullptr;
    uint8_t loadMask = 0xFF;                   // the platforms whose objects are loaded
    int32_t skippedObjects = 0;                // objects left out by their load mask
    const int32_t* savedIndexTable = nullptr;  // file index of each class while a file is written
    int32_t savedIndexCount = 0;
    int32_t layerCapacity = 0;
    int32_t typeCapacity = 0;
    int32_t classCapacity = 0;
    int32_t aliasCapacity = 0;
    int32_t spareCapacity = 0;
};

extern EdClassRegistry g_edClassRegistry;

// Forgets the global registry's tables (their memory is the caller's).
void EdClassRegistryResetForTests();
