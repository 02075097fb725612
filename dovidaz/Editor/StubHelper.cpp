#include "dovidaz/Editor/StubHelper.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kStubClassFlag = 0x40000;
constexpr int64_t kStubMaxDataSize = 0x10000;       // the largest data block of a stub object
constexpr int32_t kStubMaxNesting = 16;             // stub objects made inside one another
constexpr int32_t kStubMaxComponentObjects = 1024;  // component objects made for one stub object

// The stub objects being made, outermost first, while components are made.
struct StubHelperCreation {
    const StubHelper* chain[kStubMaxNesting];
    int32_t depth;
    int32_t made;  // component objects made for the outermost object
};
thread_local StubHelperCreation g_stubHelperCreation = {};

// A copy of text in the framework pool (at least 8 bytes); never freed, as
// the registry keeps its classes for its life.
const char* StubHelper_copy(const char* text) {
    MemoryManager* pool = g_frameworkPool;
    const size_t length = text ? std::strlen(text) : 0;
    const int32_t size = length + 1 < 8 ? 8 : int32_t(length + 1);
    char* copy = pool ? static_cast<char*>(pool->AllocMem(size, 4)) : nullptr;
    if (copy) {
        std::memcpy(copy, text ? text : "", length);
        copy[length] = '\0';
    }
    return copy;
}

uint8_t* StubHelper_component(uint8_t* data, int32_t offset) { return data + offset; }

int32_t StubHelper_alignPointer(int32_t offset) {
    constexpr int32_t kAlign = int32_t(alignof(void*));
    return (offset + kAlign - 1) & ~(kAlign - 1);
}

// The name of a stored property's type in the file's type list.
const char* StubHelper_typeName(const EdRef* stored) {
    const EdClassInfo* owner = stored->ownerClass;
    const EdClassRegistry* file = owner ? owner->registry : nullptr;
    const EdType* type = file ? file->TypeAt(stored->typeIndex) : nullptr;
    if (!type && stored->typeIndex == kEdTypeHalf)
        return "Half";  // type lists older than the half type
    return type ? type->name : "";
}

// The live type of a stored value: the type of the same name (through the
// alias table), taken as it is; null when this program has none.
const EdType* StubHelper_liveType(const EdRef* stored) {
    const EdClassRegistry& live = g_edClassRegistry;
    return live.TypeAt(live.FindTypeIndex(live.ResolveAlias(StubHelper_typeName(stored))));
}

// The bytes a stored value takes in a stub's block: the live type's size
// times the count (0 counting as 1), the count for a type of variable size;
// 0 for a type this program does not know.
int64_t StubHelper_valueSize(const EdRef* stored) {
    const EdType* type = StubHelper_liveType(stored);
    if (!type)
        return 0;
    if (type->size == kEdTypeVariableSize)
        return stored->count > 0 ? stored->count : 0;
    return int64_t(type->size) * (stored->count > 0 ? stored->count : 1);
}

// Whether a file class's stub fits its layout; false (warning) for more
// components than the layout holds, a negative count, or a block past
// kStubMaxDataSize.
bool StubHelper_fits(const EdClassInfo* fileClass) {
    int64_t offset = 0;
    int32_t components = 0;
    for (const EdRef* stored = fileClass->properties.Head(); stored; stored = stored->Next()) {
        if (stored->IsClassTyped()) {
            offset = StubHelper_alignPointer(int32_t(offset)) + int64_t(sizeof(void*));
            ++components;
        } else if (stored->count < 0) {
            QO_WARNING("stub classes: \"%s\" stores a negative count; no stub is made",
                       fileClass->name);
            return false;
        } else {
            offset += StubHelper_valueSize(stored);
        }
        if (components > StubLayout::kMaxComponents) {
            QO_WARNING("stub classes: \"%s\" has more than %d components; no stub is made",
                       fileClass->name, int(StubLayout::kMaxComponents));
            return false;
        }
        if (offset > kStubMaxDataSize) {
            QO_WARNING("stub classes: the data of \"%s\" is larger than %d bytes; no stub is made",
                       fileClass->name, int(kStubMaxDataSize));
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

EdStubObjectFactory::~EdStubObjectFactory() = default;

void* EdStubObjectFactory::Create(intptr_t argument) {
    MemoryManager* pool = g_frameworkPool;
    if (!pool || !helper)
        return nullptr;
    const StubLayout& layout = helper->layout;
    const int32_t blockSize = layout.dataSize < 8 ? 8 : layout.dataSize;
    void* objectBlock = pool->AllocMem(int32_t(sizeof(StubObject)), 8);
    uint8_t* data = objectBlock ? static_cast<uint8_t*>(pool->AllocMem(blockSize, 8)) : nullptr;
    if (!data) {
        if (objectBlock)
            pool->FreeMem(objectBlock, int32_t(sizeof(StubObject)));
        QO_WARNING("stub classes: no memory for an object of \"%s\"", layout.className);
        return nullptr;
    }
    std::memset(data, 0, size_t(blockSize));
    StubObject* object = new (objectBlock) StubObject();
    object->layout = &layout;
    object->data = data;
    // Stub classes come from files: an object made inside an object of its
    // own class (through components), or too deep, gets no components, and
    // a tree of too many leaves the rest null.
    StubHelperCreation& creation = g_stubHelperCreation;
    bool inChain = false;
    for (int32_t d = 0; d < creation.depth && !inChain; ++d)
        inChain = creation.chain[d] == helper;
    if (creation.depth == 0)
        creation.made = 0;
    if (inChain || creation.depth >= kStubMaxNesting)
        return object;
    creation.chain[creation.depth++] = helper;
    for (int32_t i = 0; i < layout.componentCount; ++i) {
        const StubLayout::Component& c = layout.components[i];
        EdClassFactory* made = c.componentClass ? c.componentClass->classFactory : nullptr;
        void* component = nullptr;
        if (made && creation.made < kStubMaxComponentObjects) {
            ++creation.made;
            component = made->Create(argument);
        }
        std::memcpy(StubHelper_component(data, c.offset), &component, sizeof component);
    }
    --creation.depth;
    return object;
}

void EdStubObjectFactory::Destroy(void* object) {
    MemoryManager* pool = g_frameworkPool;
    StubObject* stub = static_cast<StubObject*>(object);
    if (!stub || !pool)
        return;
    const StubLayout& layout = *stub->layout;
    for (int32_t i = 0; i < layout.componentCount; ++i) {
        const StubLayout::Component& c = layout.components[i];
        void* component;
        std::memcpy(&component, StubHelper_component(stub->data, c.offset), sizeof component);
        if (component && c.componentClass && c.componentClass->classFactory)
            c.componentClass->classFactory->Destroy(component);
    }
    pool->FreeMem(stub->data, layout.dataSize < 8 ? 8 : layout.dataSize);
    stub->~StubObject();
    pool->FreeMem(stub, int32_t(sizeof(StubObject)));
}

void* EdRefStub::GetFieldPtr(void* object) {
    StubObject* stub = static_cast<StubObject*>(object);
    if (!stub || !stub->data || fieldOffset < 0)
        return nullptr;
    uint8_t* field = stub->data + fieldOffset;
    if (!(flags & kEdRefPointer))
        return field;
    void* pointed;
    std::memcpy(&pointed, field, sizeof pointed);
    return pointed;
}

// ---------------------------------------------------------------------------

StubHelper* StubHelper::Make(const EdClassInfo* fileClass) {
    StubHelper* helper = Register(fileClass);
    if (helper)
        helper->AddProperties(fileClass);
    return helper;
}

StubHelper* StubHelper::Register(const EdClassInfo* fileClass) {
    if (!fileClass || !fileClass->name)
        return nullptr;
    EdClassRegistry& live = g_edClassRegistry;
    // The layout first, so that a class the stub cannot hold is refused
    // before anything is registered.
    if (!StubHelper_fits(fileClass))
        return nullptr;

    StubHelper* helper = new StubHelper();
    EdStubObjectFactory* factory = helper ? new EdStubObjectFactory(helper) : nullptr;
    const char* className = factory ? StubHelper_copy(fileClass->name) : nullptr;
    if (!className) {
        delete helper;
        QO_WARNING("stub classes: no memory for the stub of \"%s\"", fileClass->name);
        return nullptr;
    }
    helper->factory = factory;
    QoStrNCpy(helper->layout.className, fileClass->name, StubLayout::kNameSize);
    // Registered under the whole name, so that the file's objects find it.
    EdClassInfo* record =
        live.RegisterClass(className, helper, fileClass->flags | kStubClassFlag, nullptr, nullptr);
    if (!record) {
        delete helper;
        return nullptr;
    }
    record->classFactory = factory;
    return helper;
}

void StubHelper::AddProperties(const EdClassInfo* fileClass) {
    EdClassInfo* record = classInfo;
    if (!record || !fileClass)
        return;
    EdClassRegistry& live = g_edClassRegistry;
    const EdClassRegistry* fileRegistry = fileClass->registry;
    int32_t offset = 0;
    for (const EdRef* stored = fileClass->properties.Head(); stored; stored = stored->Next()) {
        // The property is built from the stored fields, never from a type
        // text: a file cannot make a value a pointer or a class that way.
        const EdType* liveType = nullptr;
        int32_t typeIndex = -1;
        uint32_t refFlags = stored->flags;
        int32_t count = stored->count;
        int32_t size = 0;
        const char* componentName = nullptr;
        if (stored->IsClassTyped()) {
            const EdClassInfo* fileComponent =
                fileRegistry ? fileRegistry->ClassAt(stored->typeIndex) : nullptr;
            componentName = fileComponent ? fileComponent->name : "";
            typeIndex = live.FindClassIndex(live.ResolveAlias(componentName));
            refFlags |= kEdRefPointer;
            count = 0;
            offset = StubHelper_alignPointer(offset);
            size = int32_t(sizeof(void*));
        } else {
            liveType = StubHelper_liveType(stored);
            if (!liveType)
                continue;  // a value of a type this program lacks is not kept
            typeIndex = liveType->id;
            // A value lives in the stub's own block: a pointer flag from the
            // file would make the block's bytes an address.
            refFlags &= ~uint32_t(kEdRefPointer);
            size = int32_t(StubHelper_valueSize(stored));
        }
        EdRefStub* ref = new EdRefStub();
        if (!ref) {
            QO_WARNING("stub classes: no memory for a property of \"%s\"", layout.className);
            continue;
        }
        ref->typeIndex = typeIndex;
        ref->name = StubHelper_copy(stored->name);
        ref->fieldOffset = offset;
        ref->count = count;
        ref->flags = refFlags;
        if (componentName)
            layout.components[layout.componentCount++] =
                StubLayout::Component{offset, live.ClassAt(typeIndex)};
        offset += size;
        record->AddRef(ref);
    }
    for (const EdComponentNode* node = fileClass->components.Head(); node; node = node->Next()) {
        const char* componentName = node->componentClass ? node->componentClass->name : nullptr;
        EdClassInfo* component =
            componentName ? live.FindClass(live.ResolveAlias(componentName)) : nullptr;
        record->AddObject(component, StubHelper_copy(node->name));
    }
    layout.dataSize = offset;
}

int32_t EdClassRegistry::MakeStubClasses(EdClassRegistry* fileClasses) {
    if (!fileClasses)
        return 0;
    // Every stub is registered before any gets its properties, so that a
    // class-typed property finds its class's stub wherever the file
    // describes it. In batches of kStubHelperBatch classes.
    constexpr int32_t kStubHelperBatch = 64;
    struct Made {
        StubHelper* helper;
        const EdClassInfo* fileClass;
    };
    Made made[kStubHelperBatch];
    int32_t total = 0;
    int32_t i = 0;
    while (i < fileClasses->classCount) {
        int32_t count = 0;
        for (; i < fileClasses->classCount && count < kStubHelperBatch; ++i) {
            const EdClassInfo* fileClass = &fileClasses->classes[i];
            if (!fileClass->name || FindClass(ResolveAlias(fileClass->name)))
                continue;
            if (StubHelper* helper = StubHelper::Register(fileClass))
                made[count++] = Made{helper, fileClass};
        }
        for (int32_t k = 0; k < count; ++k)
            made[k].helper->AddProperties(made[k].fileClass);
        total += count;
    }
    return total;
}

StubHelper::~StubHelper() { delete factory; }

StubParentList* StubHelper::NodeOf(void* parent) {
    for (StubParentList* node = parents.Head(); node; node = node->Next())
        if (node->parent == parent)
            return node;
    return nullptr;
}

CSListHeader<StubObject>* StubHelper::ListOf(void* parent) {
    if (!parent)
        return &orphans;
    StubParentList* node = NodeOf(parent);
    return node ? &node->objects : nullptr;
}

int32_t StubHelper::CountObjects(void* parent) {
    const CSListHeader<StubObject>* list = ListOf(parent);
    return list ? list->GetCount() : 0;
}

void* StubHelper::NextObject(void* previous, void* parent) {
    if (previous)
        return static_cast<StubObject*>(previous)->Next();
    const CSListHeader<StubObject>* list = ListOf(parent);
    return list ? list->Head() : nullptr;
}

void* StubHelper::CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs* args) {
    CSListHeader<StubObject>* list = ListOf(parent);
    if (!list) {
        MemoryManager* pool = g_frameworkPool;
        void* block = pool ? pool->AllocMem(int32_t(sizeof(StubParentList)), 8) : nullptr;
        if (!block) {
            QO_WARNING("stub classes: no memory for a parent's list");
            return nullptr;
        }
        StubParentList* node = new (block) StubParentList();
        node->parent = parent;
        parents.InsertAfter(node, nullptr);
        list = &node->objects;
    }
    StubObject* object =
        static_cast<StubObject*>(factory->Create(reinterpret_cast<intptr_t>(args)));
    if (!object)
        return nullptr;
    list->InsertAfter(object, nullptr);
    return object;
}

int32_t StubHelper::DeleteObject(void* object, uint32_t, void* parent, ObjectCreateArgs*) {
    StubObject* stub = static_cast<StubObject*>(object);
    CSListHeader<StubObject>* list = ListOf(parent);
    if (!stub || !list || !list->Contains(stub))
        return 0;
    list->Remove(stub);
    if (parent && list->GetCount() == 0) {
        StubParentList* node = NodeOf(parent);
        parents.Remove(node);
        node->~StubParentList();
        g_frameworkPool->FreeMem(node, int32_t(sizeof(StubParentList)));
    }
    factory->Destroy(stub);
    return 1;
}
