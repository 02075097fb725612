// Class interfaces: the object that knows how to count, walk, find, create
// and delete the objects of one editable class, and that receives the
// editor's notifications for it. The interface of a class is usually called
// its helper. Registration (EdClassRegistry::RegisterClass) links helper and
// class record both ways.
//
// Objects are handed around as untyped pointers. The name searches read an
// object's name through Placeable::GetName: the classes searched by name are
// placeables.
#pragma once

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstddef>
#include <cstdint>
#include <new>

class EdRef;
struct VuVec;

class EdClassInterface {
public:
    constexpr EdClassInterface() = default;
    virtual ~EdClassInterface();
    EdClassInterface(const EdClassInterface&) = delete;
    EdClassInterface& operator=(const EdClassInterface&) = delete;

    // The virtual operations, in slot order after the destructor.
    virtual int32_t CountObjects(void* filter);
    virtual void* NextObject(void* previous, void* filter);
    // The first object from NextObject (previous, filter) on that the
    // predicate accepts; null when the walk ends.
    virtual void* FindObject(EdObjectPredicate predicate, void* previous, void* filter);
    virtual void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                               ObjectCreateArgs* args) = 0;
    virtual int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                                 ObjectCreateArgs* args) = 0;
    virtual intptr_t GetObjectKind(void* object);
    // The owner class of the interface's class record; null for top-level
    // classes or without a record.
    virtual EdClassInfo* GetOwnerClass(void* ignored);
    virtual void OnPropertyChanged(void* object, EdRef* property);
    virtual void SetObjectUserData(void* object, int32_t value);
    virtual int32_t GetObjectUserData(void* object);
    // Fills the object's parameter record (at most destinationSize bytes)
    // and returns its size; 0 when nothing is written.
    virtual int32_t WriteObjectKey(void* object, void* destination, int32_t destinationSize);
    virtual void Hook12(intptr_t a, intptr_t b);
    virtual void RefreshObject(void* object, int32_t word);
    virtual void SetObjectEnabled(void* object, int32_t on);
    virtual void EditorUpdate();
    virtual void EditorDraw();
    virtual void Hook17();
    virtual void Hook18();
    virtual void OnSceneAdded(int32_t slot);
    virtual void OnSceneRemoved(int32_t key);
    virtual void OnBeginLoad();
    virtual void OnEndLoad();
    virtual void Hook23();
    virtual void Hook24();
    // Called by the object-file reader with an object it made (a) once the
    // object's stored values are read (b 0).
    virtual void Hook25(intptr_t a, intptr_t b);
    // The editor's picking test of an object against the ray from start to
    // end: the smaller the answer, the better the object is picked (0 for a
    // hit); 3.4028235e38 in the base (nothing to pick).
    virtual float PickObject(const VuVec* rayStart, const VuVec* rayEnd, void* object);

    // The first object (walking with no filter) whose name equals name
    // without regard to case; null when none.
    void* FindObjectByName(const char* objectName);
    // Objects whose name contains text (without regard to case), in walking
    // order, at most capacity; returns how many.
    int32_t FindObjectsByText(const char* text, void** out, int32_t capacity);
    int32_t CountByWalking();

    EdClassInfo* classInfo = nullptr;
};

// The interface of placed objects: its 1-based position in the level
// editor's list of placeable interfaces, -1 until listed.
class PlaceableInterface : public EdClassInterface {
public:
    constexpr PlaceableInterface() = default;

    int32_t listPosition = -1;
};

// An ordered set of class interfaces searched as one (the level editor's
// placeable interfaces).
class EdClassInterfaceList {
public:
    static constexpr int32_t kCapacity = 64;

    // Appends the interface, gives it its 1-based position and ORs 0x80001
    // into its class's flags. False (warning) when the list is full.
    bool Add(PlaceableInterface* classInterface);
    // A null previous restarts at the first interface; from the cursor's
    // interface on, the first object its NextObject yields; an interface
    // that yields none moves the cursor on (with a null previous). Null after
    // the last interface.
    void* NextObject(void* previous, void* filter);
    void* FindObject(EdObjectPredicate predicate, void* previous, void* filter);
    void* FindObjectByName(const char* objectName);
    void* FindObjectByNameFiltered(const char* objectName, void* filter);
    int32_t FindObjectsByText(const char* text, void** out, int32_t capacity);
    // 1 when both words of the value are set and an interface of the list
    // edits its class.
    int32_t HasClass(const EdClassObjectValue* value) const;

    int32_t count = 0;
    int32_t cursor = 0;
    EdClassInterface* interfaces[kCapacity] = {};
};

// Creates and destroys objects of a class; a class keeps its factory in its
// class record.
class EdClassFactory {
public:
    virtual void* Create(intptr_t argument) = 0;
    virtual void Destroy(void* object) = 0;

protected:
    constexpr EdClassFactory() = default;
    ~EdClassFactory() = default;
};

// A factory of T objects: 16-byte aligned blocks of the framework pool,
// constructed from the argument; Destroy runs the destructor and gives the
// block back. Null when the pool has no block.
template <class T>
class EdClassFactoryT : public EdClassFactory {
public:
    void* Create(intptr_t argument) override {
        MemoryManager* pool = g_frameworkPool;
        void* block = pool ? pool->AllocMem(int32_t(sizeof(T)), 16) : nullptr;
        return block ? ::new (block) T(argument) : nullptr;
    }
    void Destroy(void* object) override {
        if (!object)
            return;
        static_cast<T*>(object)->~T();
        if (MemoryManager* pool = g_frameworkPool)
            pool->FreeMem(object, int32_t(sizeof(T)));
    }
};

// The single instance of a helper class, made on first use from a memory
// manager the creation call names; deleting it gives its memory back there.
// Creation that gets no memory stores nothing, and the next call tries again.
template <class T>
class Singleton {
public:
    static T* Create(MemoryManager* memory) {
        if (s_instance)
            return s_instance;
        s_memory = memory;
        void* block = memory ? memory->AllocMem(int32_t(sizeof(T)), alignof(T) < 4 ? 4 : alignof(T))
                             : nullptr;
        if (!block)
            return nullptr;
        s_instance = new (block) T();
        return s_instance;
    }
    static T* Instance() { return s_instance; }

    static void* operator new(std::size_t, void* block) noexcept { return block; }
    static void operator delete(void* block, std::size_t size) noexcept {
        if (s_memory)
            s_memory->FreeMem(block, int32_t(size));
    }

protected:
    Singleton() = default;
    ~Singleton() { s_instance = nullptr; }

private:
    static inline T* s_instance = nullptr;
    static inline MemoryManager* s_memory = nullptr;
};
