// libFuzzer target for animations read from editor streams: the first byte
// picks the stream version, the rest is read as an animation (lists of every
// kind, compound lists with their component chunks, events); the animation is
// then pointed at a scratch value, evaluated in every play mode, copied and
// freed. Then the bytes build an animation that is written, damaged at a few
// places the bytes pick, and read back the same way.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <string>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Keyframe/KeyframeList.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdStream.h"

namespace {

constexpr uint32_t kKeyframesFuzzPoolBytes = 1 << 22;
alignas(16) uint8_t g_keyframesFuzzRegion[kKeyframesFuzzPoolBytes + 64];
MemoryManager g_keyframesFuzzPool("keyframes fuzz");

// Reads an animation from the bytes and works it over.
void KeyframesFuzz_read(std::string& bytes, int32_t version) {
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    EdFileInputStream in;
    in.mode = kEdStreamModeInput;
    in.file = handle;
    in.version = version;
    KeyframeListHeader* header = new KeyframeListHeader();
    if (header) {
        header->Serialise(&in);
        alignas(16) float scratch[16] = {};
        header->SetTargets(scratch);
        for (int32_t mode = 0; mode < 4; ++mode) {
            header->playMode = mode;
            for (float time : {-1.0f, 0.0f, 0.5f, 7.25f, 1e9f}) {
                header->currentTime = time;
                header->Evaluate();
            }
        }
        delete KeyframeListHeader::CreateCopy(*header);
        delete header;
    }
    QoFileClose(handle);
}

// An animation whose lists, keyframes and components the bytes choose.
KeyframeListHeader* KeyframesFuzz_build(const uint8_t* data, size_t size) {
    KeyframeListHeader* header = new KeyframeListHeader();
    if (!header)
        return nullptr;
    header->endTime = float(size % 13);
    KeyframeList* compound = nullptr;
    for (size_t i = 0; i + 2 < size && i < 96; i += 3) {
        const int32_t kind = data[i] % 20;
        KeyframeList* list = KeyframeList_Create(kind);
        if (!list)
            break;
        const float times[2] = {float(data[i + 1] % 16), float(data[i + 2] % 16)};
        for (float t : times) {
            const float v[4] = {t, -t, 2 * t, 1.0f};
            if (kind == kKeyframeKindVector)
                list->AddVectorKeyframe(t, v, data[i + 1] % 3);
            else
                list->AddKeyframe(t, t * 3.0f, data[i + 2] % 3);
        }
        list->absolute = data[i + 1] & 1;
        KeyframeListHeader* into = header;
        if (compound && (data[i] & 0x20))
            into = static_cast<KeyframeListSubParent*>(compound)->components;
        if (!into) {
            delete list;
            continue;
        }
        into->InsertAfter(list, nullptr);
        if (list->isSubParent)
            compound = list;
    }
    KeyframeEvent* e = KeyframeEvent_Create(int32_t(size), 1.5f, 255);
    if (e)
        header->events.InsertAfter(e, nullptr);
    return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningsOff(1);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(g_keyframesFuzzRegion);
        uintptr_t end = cursor + sizeof g_keyframesFuzzRegion;
        g_keyframesFuzzPool.CarveRegion(&cursor, &end, kKeyframesFuzzPoolBytes);
        g_keyframesFuzzPool.Init();
        g_keyframeMemory = &g_keyframesFuzzPool;
        return true;
    }();
    (void)started;
    if (size == 0 || size > (1u << 16))
        return 0;
    const int32_t version = 10 + data[0] % 9;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    KeyframesFuzz_read(bytes, version);

    KeyframeListHeader* built = KeyframesFuzz_build(data + 1, size - 1);
    if (!built)
        return 0;
    std::string out(1 << 16, '\0');
    const int32_t handle = QoMemFileOpen(out.data(), int32_t(out.size()), 1);
    EdFileOutputStream stream;
    stream.mode = kEdStreamModeOutput;
    stream.file = handle;
    stream.version = version;
    built->Serialise(&stream);
    stream.Close();
    out.resize(size_t(QoFileTell(handle)));
    QoFileClose(handle);
    delete built;
    for (size_t i = 1; i + 1 < size && i < 8 && !out.empty(); i += 2)
        out[data[i] * 131u % out.size()] = char(data[i + 1]);
    if (!out.empty() && (data[0] & 0x80))
        out.resize(data[size - 1] * 7u % out.size());
    KeyframesFuzz_read(out, version);
    return 0;
}
