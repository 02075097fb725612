// The editor class registry over a block of its own, with the built-in types,
// for the registry, type, reference and helper tests; memory streams to move
// values through.
#pragma once

#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/ParticleTypeTable.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/record_list_interface.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/charsys/CharSysMemory.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct RegistryTest : SerialiseTest {
    static constexpr uintptr_t kTables = 0x20000;

    void SetUp() override {
        SerialiseTest::SetUp();
        // Set before the registry is initialised, so that lists made from here on find the
        // fixture's pool.
        CMListBase::SetDefaultNodePool(&pool);
        // Init receives the cursor by address together with the end of the block, which bounds the
        // space its tables may take.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.get());
        ASSERT_TRUE(registry().Init(&cursor, cursor + kTables, kEdClassCapacity, kEdTypeCapacity,
                                    kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity));
        registry().RegisterBuiltInTypes();
    }
    // Undoes SetUp from the inside out. The global registry lies over this fixture's block and
    // must be reset before that block is freed, and the pool is withdrawn and the base torn down
    // only after the other globals are reset.
    void TearDown() override {
        StaticInit_EditorHelpers();
        EdClassRegistryResetForTests();
        LevelEditorResetForTests();
        FlyingPartsResetForTests();
        g_particleTypeTable = ParticleTypeTable{nullptr, 0};
        g_charSysMemoryManager = nullptr;
        CMListBase::SetDefaultNodePool(nullptr);
        SerialiseTest::TearDown();
    }

    static EdClassRegistry& registry() { return g_edClassRegistry; }

    // A class without interface and a property added to a class.
    static EdClassInfo* Class(const char* name, EdClassInterface* ci = nullptr,
                              uint32_t flags = 0) {
        return registry().RegisterClass(name, ci, flags, nullptr, nullptr);
    }
    template <class Ref = EdRef>
    static Ref* Prop(EdClassInfo* c, const char* type, const char* name, int32_t offset,
                     int32_t count = 0, uint32_t flags = 0, int32_t packing = 0) {
        // The class must not be null, unlike in DeclareRecordProperty. Ref may be another type
        // that takes the same constructor arguments and that AddRef accepts, and the pointer is
        // returned so a test can go on using it.
        Ref* ref = new Ref(type, name, offset, count, flags, 0, packing);
        c->AddRef(ref);
        return ref;
    }

    std::unique_ptr<uint8_t[]> tables{new uint8_t[kTables]};
};

// The bytes a body writes through an output stream into a memory file (after
// the "StreamInfo" chunk unless bare), and an input stream over given bytes.
inline std::string StreamOut(const std::function<void(EdStream&)>& body, int32_t version = 18,
                             bool bits = false) {
    // The body has 8192 bytes to write into.
    std::string space(8192, '\0');
    const int32_t handle = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
    EdFileOutputStream out;
    out.SetBitMode(bits);
    // Mode, file and version are set by hand, so no file is opened by name.
    out.mode = kEdStreamModeOutput;
    out.file = handle;
    out.version = version;
    body(out);
    // Closing comes before the size is taken, so anything it still writes is counted. The handle
    // stays open until QoFileClose.
    out.Close();
    const int64_t size = QoFileTell(handle);
    QoFileClose(handle);
    // The write position is the length, which cuts off the unused zeros at the end.
    return space.substr(0, size_t(size));
}

struct StreamIn {
    explicit StreamIn(std::string data, int32_t version = 18, bool bits = false)
        : bytes(std::move(data)) {
        // The file is opened on this object's own bytes, so a StreamIn must not be copied: the
        // copy would close the same handle again.
        handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
        in.SetBitMode(bits);
        in.mode = kEdStreamModeInput;
        in.file = handle;
        in.version = version;
    }
    ~StreamIn() { QoFileClose(handle); }
    int64_t Position() const { return QoFileTell(handle); }

    std::string bytes;
    int32_t handle;
    EdFileInputStream in;
};

template <class T>
std::string Bytes(const T& value) {
    // Gives the bytes as they lie in memory, padding included, in the machine's own byte order.
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A class interface over a plain list of records: walks, creates and deletes
// records of its own; a filter walks the children of that parent.
struct ListedThing {
    void* parent;
    int32_t attributes;
    int32_t userData;
    // Holds 31 characters and a terminator. DeclareListed passes the same 32 as the count, so
    // change both together.
    char name[32];
};

class ListInterface : public EdClassInterface {
public:
    ~ListInterface() override {
        for (ListedThing* t : things)
            delete t;
    }
    ListedThing* Add(const char* name, void* parent = nullptr) {
        things.push_back(new ListedThing{parent, 0, 0, {}});
        // The record starts zeroed and the last byte is never written, so a longer name is cut but
        // still terminated.
        std::strncpy(things.back()->name, name, sizeof things.back()->name - 1);
        return things.back();
    }
    void* NextObject(void* previous, void* filter) override {
        size_t i = 0;
        // The index ends one past the previous object: after things[1] the walk goes on at 2. An
        // object not in the list runs it to the end, and the result is null.
        if (previous)
            while (i < things.size() && things[i++] != previous) {
            }
        // A null filter accepts every record here, while RecordListInterface takes null to mean
        // records without a parent.
        for (; i < things.size(); ++i)
            if (!filter || things[i]->parent == filter)
                return things[i];
        return nullptr;
    }
    // Counts all records, whatever parent is asked for.
    int32_t CountObjects(void*) override { return int32_t(things.size()); }
    void* CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) override {
        return Add("", parent);
    }
    int32_t DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) override {
        // Keeps the editor's flag as it stood during the call, so a test can check it afterwards.
        deletingSeen = g_levelEditor.deletingObject;
        for (size_t i = 0; i < things.size(); ++i)
            if (things[i] == object) {
                delete things[i];
                things.erase(things.begin() + long(i));
            }
        // Returned whether or not the object was found.
        return 7;
    }
    void SetObjectUserData(void* object, int32_t value) override {
        static_cast<ListedThing*>(object)->userData = value;
    }
    std::vector<ListedThing*> things;
    uint8_t deletingSeen = 0;
};

// Declares "Attributes" (identifier) and "Name" (name) over ListedThing.
inline void DeclareListed(EdClassInfo* c) {
    // Only these two members are declared as properties. The parent and user data are reached
    // through the interface instead.
    RegistryTest::Prop(c, "Int", "Attributes", int32_t(offsetof(ListedThing, attributes)), 0,
                       kEdRoleIdentifier);
    RegistryTest::Prop(c, "String", "Name", int32_t(offsetof(ListedThing, name)), 32, kEdRoleName);
}
