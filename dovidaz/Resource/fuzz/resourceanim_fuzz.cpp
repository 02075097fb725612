// libFuzzer target: any bytes as the animation member of a pak archive,
// acquired through the resource cache into a small region. The region's top
// either stays where it was or moves past the loaded animation, never past
// the region's end; nothing may be read or written outside the input.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"

#include <unistd.h>

namespace {

constexpr uint32_t kResourceAnimFuzzRegion = 1 << 16;
alignas(16) uint8_t g_resourceAnimFuzzBlock[kResourceAnimFuzzRegion + 64];

void ResourceAnimFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

void ResourceAnimFuzzPut(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    std::memcpy(&b[at], &v, 4);
}

// A pak image of one member named "a.an3" holding the bytes.
std::vector<uint8_t> ResourceAnimFuzzPak(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(12 + 28, 0);
    const char name[] = "a.an3";
    out.insert(out.end(), name, name + sizeof name);
    out.resize((out.size() + 15) & ~size_t(15));
    ResourceAnimFuzzPut(out, 0, 0x12345678u);
    ResourceAnimFuzzPut(out, 4, 1);
    ResourceAnimFuzzPut(out, 12, 40);
    ResourceAnimFuzzPut(out, 16, uint32_t(out.size()));
    ResourceAnimFuzzPut(out, 20, uint32_t(size));
    out.insert(out.end(), data, data + size);
    ResourceAnimFuzzPut(out, 8, uint32_t(out.size()));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    QoSetWarningsOff(1);
    static std::string root;
    if (root.empty()) {
        char tmpl[] = "/tmp/qoresfuzzXXXXXX";
        if (!mkdtemp(tmpl))
            return 0;
        root = std::string(tmpl) + "/";
    }
    const std::vector<uint8_t> pak = ResourceAnimFuzzPak(data, size);
    FILE* f = std::fopen((root + "f.pak").c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(pak.data(), 1, pak.size(), f);
    std::fclose(f);

    QoFileResetForTests();
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::strcpy(g_qoHostDevice.root, root.c_str());
    MemoryManager pool("resource anim fuzz");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_resourceAnimFuzzBlock);
    uintptr_t end = cursor + sizeof g_resourceAnimFuzzBlock;
    ResourceAnimFuzzCheck(pool.CarveRegion(&cursor, &end, kResourceAnimFuzzRegion));
    pool.Init();
    g_frameworkPool = &pool;
    ResourceAnimFuzzCheck(g_resourceLoader.Init(&pool, 4));
    {
        // The archive is held first: its block comes from the same pool.
        ResourceKey pakKey;
        pakKey.Init("f.pak", nullptr, kResourcePakFile, nullptr, 0);
        ResourceEntryPtr pak;
        ResourceCache::Acquire(pak, pakKey, false);
        ResourceAnimFuzzCheck(pak.IsLoaded());
        ResourceKey key;
        key.Init("a.an3", "f.pak", kResourceAnim, nullptr, 0);
        ResourceEntry* entry = ResourceCache::CreateEntry(key);
        ResourceAnimFuzzCheck(entry != nullptr);
        const uintptr_t top = pool.ownCursor;
        ResourceEntryPtr anim(entry);
        const auto* r = static_cast<const AnimResource*>(entry->resource);
        if (anim.IsLoaded()) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(r->anim);
            ResourceAnimFuzzCheck(at >= top && at < pool.ownCursor);
            ResourceAnimFuzzCheck(pool.ownCursor <= pool.ownEnd);
        } else {
            ResourceAnimFuzzCheck(pool.ownCursor == top);
        }
    }
    ResourceLoaderResetForTests();
    FrameworkMemoryResetForTests();
    QoFileResetForTests();
    return 0;
}
