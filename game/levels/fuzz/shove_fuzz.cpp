// libFuzzer target for the block records of push blocks in gizmo files of
// section versions 0 to 9. The first byte chooses: bit 0 the byte order,
// bits 1-7 the section version (their value modulo 10). The rest is the record, read through the
// binary stream. The reader keeps to the block's two attached slots and its name fields stay
// terminated whatever the record says.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmos/LevelProp.h"

namespace {

constexpr uint32_t kPoolBytes = 4u << 20;

struct Level {
    MemoryManager pool{"Game"};
    QoSceneSpecialEntry entries[3] = {
        {nullptr, "a", nullptr}, {nullptr, "crate", nullptr}, {nullptr, "lid", nullptr}};
    QoScene scene = {};
    ZuboSpecialList specials;
    WorldInfo world{};

    Level() {
        void* region = std::malloc(kPoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        if (!pool.CarveRegion(&cursor, nullptr, kPoolBytes))
            __builtin_trap();
        pool.Init();
        Game_Pool = &pool;
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        scene.specials = entries;
        scene.specialCount = 3;
        for (const char* name : {"a", "crate", "lid"})
            Gizmos_MakeSpecialObject(&specials, &scene, name, nullptr, nullptr);
        world.levelScene = &scene;
        world.specialList = &specials;
    }
};

bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    static Level* level = new Level;
    const int32_t swap = data[0] & 1;
    const int32_t version = (data[0] >> 1) % 11;
    std::vector<uint8_t> bytes(data + 1, data + size);
    bytes.push_back(0);
    g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(bytes.size() - 1), nullptr};
    g_binFileSwap = swap;
    if (BinFileOpen(nullptr, kBinFileRead) != 1)
        __builtin_trap();
    GizmoPushblock block;
    const int result = block.LoadData(&level->world, version);
    BinFileClose();
    g_binFileSwap = 0;
    if (result != (version < 9 ? 0 : 1))
        __builtin_trap();
    if (block.attachedCount > kPushblockAttachedSlots)
        __builtin_trap();
    if (!Terminated(block.loadName, sizeof block.loadName) ||
        !Terminated(block.name, sizeof block.name))
        __builtin_trap();
    for (ZuboSpecial* s : block.attached)
        if (s && s->owner != &level->specials)
            __builtin_trap();
    return 0;
}
