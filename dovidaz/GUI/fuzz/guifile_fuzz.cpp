// libFuzzer target for the GUI's files: the bytes, cut at the first 0xFF
// byte, as a project file ("gui\fuzz.gix") and a page file it may include
// ("gui\inc.gip"), read by a GUI thing of its own into its collections
// (pages, draw objects, menus and their entries, cameras, lights, models,
// movies, splines, instances, particles, time events) and its assets,
// played one frame and unloaded. Once the collections are purged and the
// unused assets gone the object pool is back where it was.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringMemory.h"

namespace {

constexpr uintptr_t kGuifileFuzzObjects = 8u << 20;
constexpr uintptr_t kGuifileFuzzNames = 1u << 20;

struct GuifileFuzzEnv {
    TestArenaPool objects{"guifile fuzz objects", kGuifileFuzzObjects};
    TestArenaPool names{"guifile fuzz names", kGuifileFuzzNames};
    GameGUIThing* gui = nullptr;
    std::string dir;

    GuifileFuzzEnv() {
        if (!NameTable_Init(&names.pool, 64))
            __builtin_trap();
        g_frameworkPool = &objects.pool;
        SetStringMemoryManager(&objects.pool);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        char pattern[] = "/tmp/qo-guifile-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        dir = pattern;
        std::filesystem::create_directories(dir + "/gui");
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", dir.c_str());
        gui = new GameGUIThing;
        gui->Init(&objects.pool);
    }
};

void GuifileFuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000)
        return 0;
    static GuifileFuzzEnv* env = new GuifileFuzzEnv;
    const auto* cut = static_cast<const uint8_t*>(std::memchr(data, 0xFF, size));
    const size_t first = cut ? size_t(cut - data) : size;
    GuifileFuzzWrite(env->dir + "/gui/fuzz.gix", data, first);
    GuifileFuzzWrite(env->dir + "/gui/inc.gip", cut ? cut + 1 : data, cut ? size - first - 1 : 0);
    GameGUIThing* gui = env->gui;
    const int64_t before = env->objects.InUse();
    if (gui->LoadPageCollections("gui\\fuzz.gix", 0, nullptr))
        gui->Update(0, nullptr);
    // Every collection the file held (the load answers its last one).
    for (int32_t left = gui->collections.Count(); left > 0; --left)
        if (auto* pages = static_cast<PageCollection*>(gui->collections.Head()))
            gui->UnloadPageCollection(pages);
    gui->PurgeDeletedCollections();
    // The assets no page uses go too, after their frames on the deleted list.
    GUI_CompactAssetLists();
    for (int32_t frame = 0; frame <= kGUIAssetDeleteFrames; ++frame)
        GUI_UpdateDeletedAssets();
    if (gui->collections.Count() != 0 || gui->parser.root.children.Count() != 0)
        __builtin_trap();
    if (env->objects.InUse() != before)
        __builtin_trap();
    return 0;
}
