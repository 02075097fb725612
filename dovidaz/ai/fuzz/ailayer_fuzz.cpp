// libFuzzer target for the AI layer files of the level editor: after a first
// byte that picks the layer ("_ai_graph" or "_ai") and a few switches, the
// bytes are that layer's file (or, with bit 2 of the first byte, a patch of
// two offset bytes and the bytes laid over a sample scene's file of that
// layer, cut after them with bit 3) loaded by the level editor into scene slot 1,
// which has an AI manager, with every AI editor class registered. The load's
// end (0x1002) is handed to the manager, the level entry (0x4002) runs on it
// (the graphs are finalised with whatever vertex counts and indices were
// read), and the slot is written as the same layer's file and read into slot
// 2, which goes through the same steps. Every input starts from fresh memory,
// registry and objects.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdCommon.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/NavEdRefs.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"

namespace {

// Regions reused by every input (fresh pools are set over them each time):
// no input pays for clearing or mapping them.
constexpr uintptr_t kAILayerFuzzNavBytes = 1 << 22;
constexpr uintptr_t kAILayerFuzzStringBytes = 1 << 20;
constexpr uintptr_t kAILayerFuzzTableBytes = 0x40000;
constexpr size_t kAILayerFuzzFileBytes = 1 << 20;
alignas(16) uint8_t g_aiLayerFuzzNav[kAILayerFuzzNavBytes];
alignas(16) uint8_t g_aiLayerFuzzStrings[kAILayerFuzzStringBytes];
alignas(16) uint8_t g_aiLayerFuzzTables[kAILayerFuzzTableBytes];
alignas(16) uint8_t g_aiLayerFuzzLoad[kLevelEditorLoadRegionSize];
char g_aiLayerFuzzFile[kAILayerFuzzFileBytes];

// A pool over one of the regions.
struct AILayerFuzzArena {
    AILayerFuzzArena(const char* name, uint8_t* region, uintptr_t bytes) : pool(name) {
        cursor = reinterpret_cast<uintptr_t>(region);
        end = cursor + bytes;
        pool.SetRegion(&cursor, &end);
    }
    uintptr_t cursor = 0, end = 0;
    MemoryManager pool;
};

// An AI manager held by a thing manager that owns a level-editor slot.
struct AILayerFuzzScene {
    explicit AILayerFuzzScene(int32_t sceneSlot) : slot(sceneSlot) {
        manager.sceneIndex = slot;
        things.SetAIManager(&manager);
        savedOwner = g_levelEditor.scenes[slot].owner;
        g_levelEditor.scenes[slot].owner = &things;
        g_levelEditor.AddSceneRecord(&things);
    }
    ~AILayerFuzzScene() {
        g_levelEditor.RemoveSceneRecord(&things);
        g_levelEditor.scenes[slot].owner = savedOwner;
        things.SetAIManager(nullptr);
    }
    AILayerFuzzScene(const AILayerFuzzScene&) = delete;
    AILayerFuzzScene& operator=(const AILayerFuzzScene&) = delete;

    ThingManager things{"AI layer fuzz", 2};
    AIManager manager;
    ThingManager* savedOwner = nullptr;
    int32_t slot;
};

// The load's end handed to the slot's manager as the framework's broadcast
// would (its thing manager listed by a meta-manager for the call), then the
// level entry.
void AILayerFuzz_endLoad(AILayerFuzzScene& scene, bool enter) {
    ThingMetaManager* savedMeta = g_thingMetaManager;
    {
        ThingMetaManager meta;
        scene.things.AddThing(&scene.manager);
        meta.AddManager(&scene.things);
        scene.manager.OnEvent(kLevelEditorEventLoadEnds, nullptr);
        if (enter)
            scene.manager.OnEvent(kFrameworkEventEnterLevel, nullptr);
        meta.RemoveManager(&scene.things);
        scene.things.RemoveThing(&scene.manager);
    }
    g_thingMetaManager = savedMeta;
}

// The bytes as the layer's file loaded into the slot (made current).
void AILayerFuzz_read(std::string& bytes, AILayerFuzzScene& scene, const char* suffix, bool enter) {
    LevelEditor& e = g_levelEditor;
    e.currentSceneSlot = scene.slot;
    LevelLayerFile layer = {g_edClassRegistry.FindLayerIndex(suffix), int32_t(bytes.size()),
                            reinterpret_cast<uint8_t*>(bytes.data())};
    LevelLayerFileList files{scene.slot, "levels\\fuzz.gsc", 1, &layer};
    int32_t answered = -1;
    ObjectCreateArgs args{1, scene.slot};
    e.LoadFile(files, nullptr, &args, 0, &answered);
    AILayerFuzz_endLoad(scene, enter);
    e.currentSceneSlot = -1;
}

// The slot written as the layer's file.
std::string AILayerFuzz_write(AILayerFuzzScene& scene, const char* suffix) {
    const int32_t handle = QoMemFileOpen(g_aiLayerFuzzFile, int32_t(kAILayerFuzzFileBytes), 1);
    g_levelEditor.currentSceneSlot = scene.slot;
    {
        EdFileOutputStream out;
        out.Open(handle);
        out.sceneFilter = scene.slot;
        out.layerFilter = g_edClassRegistry.FindLayerIndex(suffix);
        ObjectCreateArgs args{1, scene.slot};
        g_levelEditor.WriteSections(&out, &args);
        out.Close();
    }
    g_levelEditor.currentSceneSlot = -1;
    const int64_t size = QoFileTell(handle);
    QoFileClose(handle);
    return std::string(g_aiLayerFuzzFile, size_t(size > 0 ? size : 0));
}

// A sample scene in the slot: a graph of two squares with a plain edge and
// a link, locators in a set with a link between them, an area, a creature
// and a door.
void AILayerFuzz_sample(AILayerFuzzScene& scene) {
    g_levelEditor.currentSceneSlot = scene.slot;
    ObjectCreateArgs args{1, scene.slot};
    auto* graph =
        static_cast<ConvexGraph*>(NavEd_Create(ConvexGraphHelper::Instance(), &args, nullptr));
    if (graph) {
        ConvexNode* squares[2] = {};
        for (int32_t i = 0; i < 2; ++i) {
            VuVec corners[4];
            const float x = float(i);
            corners[0].Set(x, 0.0f, 0.0f, 1.0f);
            corners[1].Set(x, 0.0f, 1.0f, 1.0f);
            corners[2].Set(x + 1.0f, 0.0f, 1.0f, 1.0f);
            corners[3].Set(x + 1.0f, 0.0f, 0.0f, 1.0f);
            CMList<VuVec*> points;
            for (VuVec& c : corners)
                points.AddTail(&c);
            squares[i] = graph->CreateNode(points);
        }
        if (squares[0] && squares[1]) {
            squares[0]->LinkTo(squares[1], 1.5f);
            squares[1]->LinkTo(squares[0], 1.5f);
            if (ConvexEdge* link = ConvexNode_NewEdge(squares[1], kConvexEdgeLink)) {
                link->SetDestination(squares[0]);
                link->flags = 0x1;
            }
        }
    }
    auto make = [&](const char* className) -> void* {
        EdClassInfo* record = g_edClassRegistry.FindClass(className);
        return record ? g_edClassRegistry.CreateObject(record->classInterface, nullptr, 0, 0, 0,
                                                       nullptr, &args)
                      : nullptr;
    };
    auto* a = NavEd_As<AIConvexLocator>(make("AI Locator"));
    auto* b = NavEd_As<AIConvexLocator>(make("AI Locator"));
    if (a && b) {
        a->position = {0.5f, 0.0f, 0.5f};
        b->position = {1.5f, 0.0f, 0.5f};
        if (auto* set = NavEd_As<AIConvexLocatorSet>(make("Locator Set"))) {
            AIRecordName_Set(set->fixedName, "VecRespawn");
            set->AddLocator(a);
            set->AddLocator(b);
        }
        AIConvexLocatorLinkHelper::Instance()->FindOrCreateLink(a, b, 0);
    }
    make("AI Area");
    make("AI Creature");
    make("AI Door");
    g_levelEditor.currentSceneSlot = -1;
}

// The sample scene's file of the layer with the input laid over it.
std::string AILayerFuzz_patched(const uint8_t* data, size_t size, const char* suffix) {
    std::string file;
    {
        AILayerFuzzScene sample(3);
        AILayerFuzz_sample(sample);
        file = AILayerFuzz_write(sample, suffix);
    }
    if (size < 3 || file.empty())
        return file;
    const size_t at = (size_t(data[1]) | size_t(data[2]) << 8) % file.size();
    const size_t n = size - 3;
    if (file.size() < at + n)
        file.resize(at + n);
    std::memcpy(&file[at], data + 3, n);
    if (data[0] & 8)
        file.resize(at + n);
    return file;
}

// One input from fresh memory, registry and objects to all of them gone.
void AILayerFuzz_run(const uint8_t* data, size_t size) {
    const char* suffix = (data[0] & 1) ? "_ai" : "_ai_graph";
    const bool enterFirst = (data[0] & 2) == 0;

    AILayerFuzzArena nav("AI navigation fuzz", g_aiLayerFuzzNav, kAILayerFuzzNavBytes);
    AILayerFuzzArena strings("AI fuzz strings", g_aiLayerFuzzStrings, kAILayerFuzzStringBytes);
    MemoryManager* savedListPool = CMListBase::GetDefaultNodePool();
    CMListBase::SetDefaultNodePool(&nav.pool);
    g_aiNavPool = &nav.pool;
    g_frameworkPool = &strings.pool;
    PolyPlaneResetForTests();
    QoRandResetForTests();

    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_aiLayerFuzzTables);
    LevelEditor& e = g_levelEditor;
    e.loadStart = reinterpret_cast<uintptr_t>(g_aiLayerFuzzLoad);
    e.loadEnd = e.loadStart + kLevelEditorLoadRegionSize;
    e.placeables = nullptr;
    e.editors.InsertAfter(&g_classEditor, nullptr);
    if (g_edClassRegistry.Init(&cursor, cursor + kAILayerFuzzTableBytes, kEdClassCapacity,
                               kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                               kEdLayerCapacity)) {
        g_edClassRegistry.RegisterBuiltInTypes();
        auto framework = std::make_unique<GameFramework>();
        {
            AILayerFuzzScene first(1);
            AILayerFuzzScene second(2);
            if (RegisterAIEditorClasses(&nav.pool)) {
                std::string bytes =
                    (data[0] & 4) ? AILayerFuzz_patched(data, size, suffix)
                                  : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
                AILayerFuzz_read(bytes, first, suffix, enterFirst);
                std::string written = AILayerFuzz_write(first, suffix);
                AILayerFuzz_read(written, second, suffix, true);
                if (!enterFirst)
                    AILayerFuzz_endLoad(first, true);
            }
        }
        NavEdHelpersResetForTests();
        NavEdPlacesResetForTests();
        LinkKindsResetForTests();
        OutlinesResetForTests();
        LocatorsResetForTests();
        PlaceRefsResetForTests();
        AIPlugsResetForTests();
        framework.reset();
    }
    if (e.editors.Contains(&g_classEditor))
        e.editors.Remove(&g_classEditor);
    EdClassRegistryResetForTests();
    LevelEditorResetForTests();
    e.currentSceneSlot = -1;
    FrameworkMemoryResetForTests();
    ConvexGraphResetForTests();
    PolyPlaneResetForTests();
    QoRandResetForTests();
    CMListBase::SetDefaultNodePool(savedListPool);
    g_aiNavPool = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningsOff(1);
        return true;
    }();
    (void)started;
    if (size == 0 || size > (1u << 16))
        return 0;
    AILayerFuzz_run(data, size);
    return 0;
}
