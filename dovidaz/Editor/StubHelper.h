// Stub classes: stand-ins for classes an editor file holds but the program
// does not register, so that their objects survive a load and a save.
//
// A stub class repeats the stored properties of the file's class; its
// objects are plain data blocks laid out by a running offset (a class-typed
// property holds a pointer to a component object made by its class's
// factory), and StubHelper with its EdStubObjectFactory creates, lists and
// deletes them. Stub objects without a parent sit in one list; those of each
// parent in a list of their own.
#pragma once

#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdRef.h"

#include <cstdint>

class StubHelper;

struct StubLayout {
    static constexpr int32_t kNameSize = 32;
    static constexpr int32_t kMaxComponents = 32;
    struct Component {
        int32_t offset;
        EdClassInfo* componentClass;  // the live class, null when unknown
    };

    char className[kNameSize];
    int32_t dataSize;
    Component components[kMaxComponents];
    int32_t componentCount;
};

struct StubObject : CSListLink<StubObject> {
    const StubLayout* layout;
    uint8_t* data;  // layout.dataSize bytes (at least 8) of the framework pool
};

struct StubParentList : CSListLink<StubParentList> {
    void* parent;
    CSListHeader<StubObject> objects;
};

class EdStubObjectFactory : public EdClassFactory {
public:
    FRAMEWORK_CLASS_ALLOCATION(EdStubObjectFactory, g_frameworkPool)

    explicit EdStubObjectFactory(StubHelper* stubHelper) : helper(stubHelper) {}
    virtual ~EdStubObjectFactory();

    // A stub object of the helper's layout: its data block, and for each
    // component the component class's factory's object (null without one).
    // An object made inside an object of its own class, or 16 deep, gets no
    // components, and past 1024 component objects for one outermost object
    // the rest are left null.
    void* Create(intptr_t argument) override;
    // Destroys the components through their factories, then the block and
    // the object.
    void Destroy(void* object) override;

    StubHelper* helper;
};

// Every property of a stub class: the value lives in the object's data block
// at the property's offset (through the pointer stored there for pointer
// properties).
class EdRefStub : public EdRef {
public:
    using EdRef::EdRef;
    void* GetFieldPtr(void* object) override;
};

class StubHelper : public EdClassInterface {
public:
    FRAMEWORK_CLASS_ALLOCATION(StubHelper, g_frameworkPool)

    // Makes the stub class of a file class in the global registry: the file
    // class's name (the layout keeps 31 characters of it), its flags plus
    // 0x40000, no layer or category, the helper's factory; one EdRefStub per
    // stored property (names copied into the framework pool) and a component
    // node per component of the file class. A class of more than 32
    // class-typed properties, of a negative stored count or of more than
    // 64 KB of data is refused before anything is registered. Null (warning)
    // when it is refused or the registry or the pool refuses.
    static StubHelper* Make(const EdClassInfo* fileClass);
    // Make in two steps: the class registered with its helper and factory
    // (null when refused), then its properties, component nodes and layout.
    static StubHelper* Register(const EdClassInfo* fileClass);
    void AddProperties(const EdClassInfo* fileClass);

    StubHelper() = default;
    // Deletes the factory; the class record stays (the registry keeps its
    // classes for its life).
    ~StubHelper() override;

    // The stub objects of the parent (of the no-parent list for null).
    int32_t CountObjects(void* parent) override;
    // The next object in previous's list, else the first of the parent's.
    void* NextObject(void* previous, void* parent) override;
    // A stub object (the factory given the creation record) appended to the
    // parent's list, which is made when the parent has none.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // The object leaves its list (a parent's list that empties goes) and is
    // destroyed. 1 when it was in the parent's list.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;

    // The list of a parent (the no-parent list for null); null when the
    // parent has none.
    CSListHeader<StubObject>* ListOf(void* parent);

    StubLayout layout = {};
    CSListHeader<StubObject> orphans;
    CSListHeader<StubParentList> parents;
    EdStubObjectFactory* factory = nullptr;

private:
    StubParentList* NodeOf(void* parent);
};
