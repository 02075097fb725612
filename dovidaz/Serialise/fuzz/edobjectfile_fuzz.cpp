// libFuzzer target for object files: the bytes (after a first byte that picks
// the stream version, bit mode and stream flags) are read as class
// descriptions into a file-side registry, then as a top-level object section
// through those classes and again without them, over test classes whose
// properties take every value type; the objects read are then written and
// read back.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdObjectFile.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/record_list_interface.h"

namespace {

constexpr uint32_t kPoolBytes = 1 << 20;
alignas(16) uint8_t g_poolRegion[kPoolBytes + 64];
alignas(16) uint8_t g_loadRegion[kPoolBytes + 64];
alignas(16) uint8_t g_liveTables[0x20000];
alignas(16) uint8_t g_fileTables[0x20000];
MemoryManager g_pool("object file fuzz");
MemoryManager g_load("object file fuzz load");

// One layout serves the lamps, bulbs and scripts; each class declares, by offset, just the fields
// it uses.
struct Record {
    void* parent;
    int32_t attributes;
    char name[32];
    float power;
    int16_t levels[3];
    uint8_t mask;
    EdClassObjectValue spare;
    ObjectRef link;
    float position[3];
    float matrix[16];
    int32_t key;
};

using RecordInterface = CappedRecordInterface<Record>;

RecordInterface g_lamps;
RecordInterface g_bulbs;
RecordInterface g_scripts;
int32_t g_key;

// Fills the live registry once per process. The registry keeps the addresses of the static tables,
// the three interfaces and g_key, so all of these have to outlive each run.
void SetUpClasses() {
    EdClassRegistry& live = g_edClassRegistry;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_liveTables);
    live.Init(&cursor, cursor + sizeof g_liveTables, kEdClassCapacity, kEdTypeCapacity,
              kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity);
    live.RegisterBuiltInTypes();
    live.AddAlias("OldLamp", "Lamp");
    EdClassInfo* bulb = live.RegisterClass("Bulb", &g_bulbs, 0, nullptr, nullptr);
    // The 32 here and the 3 for "Levels" repeat the array lengths in Record; change them together.
    DeclareRecordProperty(bulb, "String", "Name", offsetof(Record, name), 32, kEdRoleName);
    DeclareRecordProperty(bulb, "Float", "Power", offsetof(Record, power), 0, 0, 7);
    EdClassInfo* params = live.RegisterClass("Lamp Params", nullptr, 0, nullptr, nullptr);
    // Offset 0 fits both places this class is used: g_key, which is a lone int32_t, and the "Base"
    // property of Lamp, which starts at Record::key.
    DeclareRecordProperty(params, "Int", "Key", 0);  // at the start of its record
    EdClassInfo* lamp = live.RegisterClass("Lamp", &g_lamps, kEdClassFindByName, nullptr, nullptr);
    DeclareRecordProperty(lamp, "Int", "Attributes", offsetof(Record, attributes), 0,
                          kEdRoleIdentifier);
    DeclareRecordProperty(lamp, "String", "Name", offsetof(Record, name), 32, kEdRoleName);
    DeclareRecordProperty(lamp, "Float", "Power", offsetof(Record, power), 0, 0, 6);
    DeclareRecordProperty(lamp, "Short[]", "Levels", offsetof(Record, levels), 3);
    DeclareRecordProperty(lamp, "Char", "Mask", offsetof(Record, mask), 0, kEdRolePlatform);
    DeclareRecordProperty(lamp, "ClassObject", "Spare", offsetof(Record, spare));
    DeclareRecordProperty(lamp, "ClassObjectRef", "Link", offsetof(Record, link));
    DeclareRecordProperty(lamp, "Vec3", "Position", offsetof(Record, position), 0, kEdRolePosition,
                          4);
    DeclareRecordProperty(lamp, "Mtx", "Matrix", offsetof(Record, matrix));
    DeclareRecordProperty(lamp, "Lamp Params", "Base", offsetof(Record, key));
    lamp->paramsClass = params;
    lamp->paramsRecord = &g_key;
    lamp->paramsRecordSize = int32_t(sizeof g_key);
    lamp->AddObject(bulb, "Bulbs");
    EdClassInfo* script = live.RegisterClass("AIScript", &g_scripts, 0, nullptr, nullptr);
    DeclareRecordProperty(script, "String", "Name", offsetof(Record, name), 32, kEdRoleName);
}

// Drops the objects but leaves the class descriptions, which is why SetUpClasses need not run
// again.
void ForgetObjects() {
    g_lamps.Clear();
    g_bulbs.Clear();
    g_scripts.Clear();
}

// Reads the bytes: class descriptions, then the object section through them
// and without them.
void Read(std::string& bytes, int32_t version, bool bits, int32_t flags) {
    // The stream below is given g_load, so the memory of an earlier read goes here. Both calls of
    // Read come when the interfaces have just been emptied, so no old object is left that could
    // point into it.
    g_load.Reset();
    // The file-side registry is a local rebuilt from the start of g_fileTables on each call, with
    // room for 64 classes; the live registry keeps its own tables.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_fileTables);
    EdClassRegistry file;
    file.Init(&cursor, cursor + sizeof g_fileTables, 64, kEdTypeCapacity, kEdAliasCapacity,
              kEdSpareCapacity, kEdLayerCapacity);
    file.RegisterBuiltInTypes();
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    EdFileInputStream in(&g_load, &g_load);
    in.SetBitMode(bits);
    in.mode = kEdStreamModeInput;
    in.file = handle;
    // Version and flags come from the caller, so the bytes start directly with class descriptions.
    in.version = version;
    in.flags = flags;
    // The work is in the condition: up to 8 descriptions are read, ending early at the first
    // ReadClass that returns false. The object section is read from wherever that leaves the
    // stream.
    for (int i = 0; i < 8 && file.ReadClass(&in, nullptr, nullptr); ++i) {
    }
    ObjectRefList scene;
    ObjectCreateArgs context{1, -1, &scene};
    EdClassRegistry& live = g_edClassRegistry;
    live.SerialiseObjects(&in, &file, &context);
    // Without this, a failure in the first pass would still be marked when the second starts.
    // Nothing here rewinds the handle, so the second pass goes on from where the first stopped.
    in.failed = 0;
    live.SerialiseObjects(&in, nullptr, &context);
    in.Close();
    QoFileClose(handle);
}

// Writes every top-level object read and reads the result back.
void RoundTrip() {
    std::string out(1 << 16, '\0');
    const int32_t handle = QoMemFileOpen(out.data(), int32_t(out.size()), 1);
    EdFileOutputStream stream;
    stream.mode = kEdStreamModeOutput;
    stream.file = handle;
    // The output is in the current version whatever version the input was read as, and the Read
    // below is given the same version with bit mode and flags off.
    stream.version = kEdStreamVersion;
    g_edClassRegistry.SerialiseObjects(&stream, nullptr, nullptr);
    stream.Close();
    // Taken after the stream's Close, so that anything Close writes is counted, and before the
    // handle is gone. The resize cuts the unused zero bytes, which would otherwise be read back as
    // data.
    out.resize(size_t(QoFileTell(handle)));
    QoFileClose(handle);
    // The objects have to go before the read, which resets g_load and should leave only what the
    // written bytes describe.
    ForgetObjects();
    Read(out, kEdStreamVersion, false, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The initialiser of a static local runs on the first call only. The pools are set up and
    // g_frameworkPool is pointed at g_pool before SetUpClasses registers anything.
    static bool started = [] {
        QoSetWarningsOff(1);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(g_poolRegion);
        uintptr_t end = cursor + sizeof g_poolRegion;
        g_pool.CarveRegion(&cursor, &end, kPoolBytes);
        g_pool.Init();
        g_frameworkPool = &g_pool;
        cursor = reinterpret_cast<uintptr_t>(g_loadRegion);
        end = cursor + sizeof g_loadRegion;
        g_load.CarveRegion(&cursor, &end, kPoolBytes);
        g_load.Init();
        SetUpClasses();
        return true;
    }();
    (void)started;
    // An empty input has no first byte to pick the settings from.
    if (size == 0 || size > (1u << 16))
        return 0;
    // Indexed by the low four bits of the first byte. 0x3D gives index 13, version 18, with bit
    // mode on (0x10), kEdStreamFlagNoChildren set (0x20) and, as 0x40 is clear, a load mask of
    // 0xFF. 0x47 gives version 8, both off, and mask 0x01.
    static const int32_t kVersions[16] = {0, 2, 3, 4, 5, 6, 7, 8, 11, 12, 15, 16, 17, 18, 18, 18};
    const int32_t version = kVersions[data[0] & 15];
    const bool bits = (data[0] & 0x10) != 0;
    const int32_t flags = (data[0] & 0x20) ? kEdStreamFlagNoChildren : 0;
    // Global state that outlasts the run, so it is assigned for every input; it also holds for the
    // read in RoundTrip.
    g_edClassRegistry.loadMask = (data[0] & 0x40) ? 0x01 : 0xFF;
    // A copy, because the memory file takes a writable pointer and libFuzzer's data must not be
    // changed. A one-byte input gives an empty stream.
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    Read(bytes, version, bits, flags);
    RoundTrip();
    ForgetObjects();
    return 0;
}
