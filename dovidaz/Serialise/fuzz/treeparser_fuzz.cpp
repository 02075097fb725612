// libFuzzer target for text tree files: the bytes, cut at the first 0xFF
// byte, as a tree file and a file it may include ("inc.txt"), loaded with a
// factory that makes objects for a few keywords; each object reads every kind
// of value.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Serialise/TreeParser.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringMemory.h"

namespace {

constexpr uint32_t kPoolBytes = 4 << 20;
alignas(16) uint8_t g_region[kPoolBytes + 64];
MemoryManager g_pool("tree parser fuzz");
std::string g_root;

const char* const kModes[] = {"Off", "On", "Auto", nullptr};

// The items alive: a failed parse deletes the ones it made itself.
std::set<const ISerialise*> g_liveItems;

class Item : public ISerialise {
public:
    Item() { g_liveItems.insert(this); }
    ~Item() override { g_liveItems.erase(this); }
    void Serialise(ISerialiser* s) override {
        ISerialise::Serialise(s);
        s->SerialiseInt("Count", &count);
        s->SerialiseFloat("Scale", &scale);
        s->SerialiseBool("On", &on);
        s->SerialiseEnum("Mode", &mode, kModes);
        s->SerialiseColour("Tint", &tint);
        s->SerialisePointF("Anchor", &anchor);
        s->SerialiseVec3("Pos", &pos);
        s->SerialiseVuVec("Offset", &offset);
        s->SerialiseVec4("Plane", plane);
        s->SerialiseVuMtx("Frame", &frame);
        s->SerialiseFixedString("Label", &label);
        s->SerialiseDynamicString("Note", &note);
    }
    void SerialiseChildren(ParseNode* node) override {
        for (ParseNode* c = node->children.Head(); c; c = c->Next())
            if (c->object)
                ++children;
    }

    int32_t count = 0, mode = 0, children = 0;
    float scale = 0, plane[4] = {};
    uint8_t on = 0;
    uint32_t tint = 0;
    PointF anchor = {};
    QoVec pos = {};
    VuVec offset = {};
    VuMtx frame = {};
    InlineFixedString<16> label;
    DynamicString note;
};

class FuzzParser : public TreeParser {
public:
    // Items never adopt their children: every item still alive is the
    // parser's to delete.
    ~FuzzParser() override {
        for (Item* item : made)
            if (g_liveItems.count(item))
                delete item;
    }
    ISerialise* CreateBlockObject(const char* keyword, ISerialise*) override {
        if (std::strcmp(keyword, "Page") && std::strcmp(keyword, "Item"))
            return nullptr;
        made.push_back(new Item);
        return made.back();
    }
    std::vector<Item*> made;
};

void Put(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen((g_root + name).c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningsOff(1);
        // Memory-backed when there is /dev/shm: every run writes its files.
        char shm[] = "/dev/shm/treeparserfuzzXXXXXX";
        char tmp[] = "/tmp/treeparserfuzzXXXXXX";
        char* tmpl = mkdtemp(shm) ? shm : mkdtemp(tmp);
        if (!tmpl)
            std::abort();
        g_root = std::string(tmpl) + "/";
        std::atexit([] {
            std::remove((g_root + "main.txt").c_str());
            std::remove((g_root + "inc.txt").c_str());
            std::remove(g_root.c_str());
        });
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, g_root.c_str());
        uintptr_t cursor = reinterpret_cast<uintptr_t>(g_region);
        uintptr_t end = cursor + sizeof g_region;
        g_pool.CarveRegion(&cursor, &end, kPoolBytes);
        g_pool.Init();
        g_frameworkPool = &g_pool;
        SetStringMemoryManager(&g_pool);
        return true;
    }();
    (void)started;
    if (size > (1u << 16))
        return 0;
    const uint8_t* cut = static_cast<const uint8_t*>(std::memchr(data, 0xFF, size));
    const size_t mainSize = cut ? size_t(cut - data) : size;
    Put("main.txt", data, mainSize);
    Put("inc.txt", cut ? cut + 1 : data, cut ? size - mainSize - 1 : 0);

    g_pool.Reset();
    NameTable_Init(&g_pool, kNameTableFrameworkCapacity);
    {
        FuzzParser parser;
        parser.LoadFile("main.txt");
        parser.root.children.DeleteAll();
    }
    NameTable_ResetForTests();
    return 0;
}
