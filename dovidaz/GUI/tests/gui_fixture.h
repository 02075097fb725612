// Building GUI trees in code for tests: collections joined to the GUI
// thing's loaded list, pages, clips and groups under a parent, named and
// bound to a registered callback by name.
#pragma once

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/ParseNode.h"
#include "dovidaz/Serialise/TreeParser.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringBase.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace gui_test {

// Names the object and binds its event function to the callback registered
// under `callback` (none for null).
template <class T>
T* Named(T* object, const char* name, const char* callback = nullptr) {
    object->name.SetCStr(name);
    if (callback) {
        object->eventFunction.name.Set(callback);
        object->eventFunction.function = g_guiCallbacks ? g_guiCallbacks->Find(callback) : nullptr;
    }
    return object;
}

// A collection appended to the GUI thing's loaded collections.
inline PageCollection* AddCollection(const char* name = "Tests") {
    auto* collection = Named(new PageCollection, name);
    if (g_gameGUIThing)
        g_gameGUIThing->collections.InsertAfter(collection, nullptr);
    return collection;
}

inline GUIPage* AddPage(PageCollection* collection, const char* name, int32_t layer = 0,
                        float finishFrame = 10.0f, const char* callback = nullptr) {
    GUIPage* page = Named(new GUIPage, name, callback);
    page->layer = layer;
    page->finishFrame = page->stopFrame = finishFrame;
    collection->pages.InsertAfter(page, nullptr);
    return page;
}

// A new object of the class under the parent.
template <class T = GUIGroup>
T* Add(GUIDrawObject* parent, const char* name, const char* callback = nullptr) {
    T* object = Named(new T, name, callback);
    parent->InsertAfter(object, nullptr);
    return object;
}

inline GUIClip* AddClip(GUIDrawObject* parent, const char* name, float finishFrame,
                        const char* callback = nullptr) {
    GUIClip* clip = Add<GUIClip>(parent, name, callback);
    clip->finishFrame = clip->stopFrame = finishFrame;
    return clip;
}

// A GUI of its own for a test: the framework pool (GUI objects, strings,
// parse nodes and the GUI thing) and the name table in pools of their own,
// a GUI thing made and initialised, and a data folder of its own that files
// are written into.
struct GUITest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(NameTable_Init(&names.pool, 64));
        g_frameworkPool = &objects.pool;
        SetStringMemoryManager(&objects.pool);
        QoFileResetForTests();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qo-gui-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", folder.c_str());
        gui = new GameGUIThing;
        ASSERT_NE(gui, nullptr);
        gui->Init(&objects.pool);
    }
    void TearDown() override {
        delete gui;
        GUIResetForTests();
        TreeParserResetForTests();
        QoFileResetForTests();
        FrameworkMemoryResetForTests();
        StringBase::SetCaseSensitive(false);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Writes a file below the data folder (path with '/').
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = std::filesystem::path(folder) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }
    // A project file of one collection holding the given page blocks, after
    // the given asset blocks.
    void WriteProject(const std::string& path, const std::string& pages,
                      const char* version = "44.0", const std::string& assets = "") {
        Write(path, std::string("FileVersion ") + version + "\nbegin gui\n" + assets +
                        "begin PageCollections\nbegin collection\nName Pages\n"
                        "begin Pages\n" +
                        pages + "end\nend\nend\nend\n");
    }
    // Bytes of the object pool in use (its buckets flushed).
    int64_t InUse() { return objects.InUse(); }

    TestArenaPool objects{"GUI test objects", 1u << 21};
    TestArenaPool names{"GUI test names"};
    std::string folder;
    GameGUIThing* gui = nullptr;
};

}  // namespace gui_test
