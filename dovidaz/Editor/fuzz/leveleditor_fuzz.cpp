// libFuzzer target for level-editor files: after a first byte that picks the
// stream flags (stub classes or not) and the layer, the bytes are a whole
// editor file (its "StreamInfo" chunk first) read by the level editor's
// section reader, with the class editor listed and a few registered classes
// (a lamp class with a parameter class and a child class, an "aiscript"
// class); what was read is then written and read back. Every input starts
// from fresh memory, registry and objects.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/record_list_interface.h"

namespace {

// The pool gets 2 MiB and the load memory 256 KiB. Both regions are static and 64 bytes longer
// than those sizes: the pool is carved with its whole region as the bound, while each load is
// given just the 256 KiB.
constexpr uint32_t kLevelEditorFuzzPoolBytes = 1 << 21;
constexpr uint32_t kLevelEditorFuzzLoadBytes = 1 << 18;
alignas(16) uint8_t g_levelEditorFuzzPoolRegion[kLevelEditorFuzzPoolBytes + 64];
alignas(16) uint8_t g_levelEditorFuzzLoadRegion[kLevelEditorFuzzLoadBytes + 64];
alignas(16) uint8_t g_levelEditorFuzzTables[0x20000];
MemoryManager g_levelEditorFuzzPool("level editor fuzz");

// One record layout serves all three interfaces. The classes differ only in which fields they
// declare, each by its offsetof, so a field can be moved freely but a change of type or length has
// to be repeated in the declarations of LevelEditorFuzz_start.
struct LevelEditorFuzzRecord {
    void* parent;
    int32_t attributes;
    char name[32];
    float power;
    int16_t levels[3];
    uint8_t mask;
    uint8_t ledFile;
    float position[3];
    int32_t key;
};

using LevelEditorFuzzInterface = CappedRecordInterface<LevelEditorFuzzRecord>;

LevelEditorFuzzInterface g_levelEditorFuzzLamps;
LevelEditorFuzzInterface g_levelEditorFuzzBulbs;
LevelEditorFuzzInterface g_levelEditorFuzzScripts;
// The parameter record of "Lamp": its class declares "Key" at offset 0, which is this integer
// itself.
int32_t g_levelEditorFuzzKey;

// Fresh memory, a fresh registry with the test classes, no objects.
void LevelEditorFuzz_start() {
    // Records, animation instances and animations are dropped before the pool is reset, so that no
    // list is still being emptied after its memory has been taken back. The instances go before
    // the animations.
    g_levelEditorFuzzLamps.Clear();
    g_levelEditorFuzzBulbs.Clear();
    g_levelEditorFuzzScripts.Clear();
    if (g_animationManager) {
        g_animationManager->instances.DeleteAll();
        g_animationManager->animations.DeleteAll();
    }
    g_levelEditorFuzzPool.Reset();
    EdClassRegistryResetForTests();
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_levelEditorFuzzTables);
    // The cursor is a local that starts at the table array each time, so every input builds its
    // registry tables over those of the input before. The registry has to be reset first.
    g_classEditor.Init(&cursor, cursor + sizeof g_levelEditorFuzzTables, 0);
    EdClassRegistry& live = g_edClassRegistry;
    live.AddAlias("OldLamp", "Lamp");
    // The layer is added before "AIScript" is registered, as that class names it.
    live.AddLayer("ai");
    using Record = LevelEditorFuzzRecord;
    EdClassInfo* bulb = live.RegisterClass("Bulb", &g_levelEditorFuzzBulbs, 0, nullptr, nullptr);
    DeclareRecordProperty(bulb, "String", "Name", offsetof(Record, name), 32, kEdRoleName);
    DeclareRecordProperty(bulb, "Float", "Power", offsetof(Record, power), 0, 0, 7);
    // A class without an interface: it has no objects of its own and describes the record that
    // "Lamp" points at below.
    EdClassInfo* params = live.RegisterClass("Lamp Params", nullptr, 0, nullptr, nullptr);
    DeclareRecordProperty(params, "Int", "Key", 0);
    EdClassInfo* lamp =
        live.RegisterClass("Lamp", &g_levelEditorFuzzLamps, 0, nullptr, "Lights/Lamps");
    DeclareRecordProperty(lamp, "Int", "Attributes", offsetof(Record, attributes), 0,
                          kEdRoleIdentifier);
    DeclareRecordProperty(lamp, "String", "Name", offsetof(Record, name), 32, kEdRoleName);
    DeclareRecordProperty(lamp, "Float", "Power", offsetof(Record, power), 0, 0, 6);
    DeclareRecordProperty(lamp, "Short[]", "Levels", offsetof(Record, levels), 3);
    DeclareRecordProperty(lamp, "Char", "Mask", offsetof(Record, mask), 0, kEdRolePlatform);
    DeclareRecordProperty(lamp, "Char", "LEDFile", offsetof(Record, ledFile), 0, kEdRoleLayerFile);
    DeclareRecordProperty(lamp, "Vec3", "Position", offsetof(Record, position), 0, kEdRolePosition,
                          4);
    DeclareRecordProperty(lamp, "Lamp Params", "Base", offsetof(Record, key));
    if (lamp) {
        lamp->paramsClass = params;
        lamp->paramsRecord = &g_levelEditorFuzzKey;
        lamp->paramsRecordSize = int32_t(sizeof g_levelEditorFuzzKey);
        lamp->AddObject(bulb, "Bulbs");
    }
    EdClassInfo* script =
        live.RegisterClass("AIScript", &g_levelEditorFuzzScripts, 0, "ai", nullptr);
    DeclareRecordProperty(script, "String", "Name", offsetof(Record, name), 32, kEdRoleName);
}

// ReadSections over the bytes with the load memory of a file load.
void LevelEditorFuzz_read(std::string& bytes, int32_t flags, int32_t layer) {
    MemoryManager load("level editor fuzz load");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_levelEditorFuzzLoadRegion);
    uintptr_t end = cursor + kLevelEditorFuzzLoadBytes;
    load.SetRegion(&cursor, &end);
    // The memory file works on the string's own bytes, so the string must stay alive and unresized
    // until the handle is closed. The last argument is 0 for reading here and 1 for writing in
    // LevelEditorFuzz_roundTrip.
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    {
        // The inner scope ends the stream before its handle is closed and before the load memory
        // it refers to goes away.
        EdFileInputStream in(&g_levelEditorFuzzPool, &load);
        in.flags = flags;
        in.loaderValue = layer;
        in.Open(handle);
        ObjectCreateArgs args{1, 3};
        g_levelEditor.ReadSections(&in, &args, nullptr);
    }
    QoFileClose(handle);
}

// WriteSections of what was read, read back.
void LevelEditorFuzz_roundTrip(int32_t flags) {
    std::string out(1 << 18, '\0');
    const int32_t handle = QoMemFileOpen(out.data(), int32_t(out.size()), 1);
    {
        EdFileOutputStream stream;
        stream.Open(handle);
        ObjectCreateArgs args{1, 3};
        g_levelEditor.WriteSections(&stream, &args);
        stream.Close();
    }
    // The buffer was made 256 KiB long, so it is cut to the bytes written; otherwise the second
    // read would find zeros after the file's end. The position has to be asked for while the
    // handle is open.
    out.resize(size_t(QoFileTell(handle)));
    QoFileClose(handle);
    // Only the records are cleared here. The pool and the registry stay as the first read left
    // them, stub classes included.
    g_levelEditorFuzzLamps.Clear();
    g_levelEditorFuzzBulbs.Clear();
    g_levelEditorFuzzScripts.Clear();
    LevelEditorFuzz_read(out, flags, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process. The pool must be initialised before it becomes the framework pool and
    // before the animation manager is built on it; later inputs just reset it.
    static bool started = [] {
        QoSetWarningsOff(1);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(g_levelEditorFuzzPoolRegion);
        uintptr_t end = cursor + sizeof g_levelEditorFuzzPoolRegion;
        g_levelEditorFuzzPool.CarveRegion(&cursor, &end, kLevelEditorFuzzPoolBytes);
        g_levelEditorFuzzPool.Init();
        g_frameworkPool = &g_levelEditorFuzzPool;
        static AnimationManager animations(&g_levelEditorFuzzPool);
        g_levelEditor.editors.InsertAfter(&g_classEditor, nullptr);
        return true;
    }();
    (void)started;
    // An empty input has no selector byte, and inputs above 64 KiB are skipped. A size of 1 is let
    // through and gives an empty file.
    if (size == 0 || size > (1u << 16))
        return 0;
    LevelEditorFuzz_start();
    // Bit 0 asks for stub classes, bit 1 is the layer and bit 2 narrows the load mask; the other
    // bits are ignored. A first byte of 0x07 gives stubs, layer 1 and mask 0x01, while 0x00 gives
    // no stubs, layer 0 and mask 0xFF. The mask is set after LevelEditorFuzz_start, which resets
    // the registry holding it.
    const int32_t flags = (data[0] & 1) ? kEdStreamFlagMakeStubs : 0;
    const int32_t layer = (data[0] >> 1) & 1;
    g_edClassRegistry.loadMask = (data[0] & 4) ? 0x01 : 0xFF;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    LevelEditorFuzz_read(bytes, flags, layer);
    LevelEditorFuzz_roundTrip(flags);
    return 0;
}
