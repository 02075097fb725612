#include "dovidaz/ai/tests/navkit.h"

#include "davade/qomath/qorand.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/PolyPlane.h"

void GraphPools::Take() {
    savedListPool = CMListBase::GetDefaultNodePool();
    CMListBase::SetDefaultNodePool(&nav.pool);
    g_aiNavPool = &nav.pool;
    PolyPlaneResetForTests();
    QoRandResetForTests();
}

void GraphPools::Give() {
    ConvexGraphResetForTests();
    PolyPlaneResetForTests();
    QoRandResetForTests();
    CMListBase::SetDefaultNodePool(savedListPool);
}

NavScene::NavScene(int32_t sceneSlot) : slot(sceneSlot) {
    manager.sceneIndex = slot;
    things.SetAIManager(&manager);
    if (slot == -1) {
        savedMeta = g_thingMetaManager;
        meta = std::make_unique<ThingMetaManager>();
        meta->globalManager = &things;
        return;
    }
    savedOwner = g_levelEditor.scenes[slot].owner;
    g_levelEditor.scenes[slot].owner = &things;
    g_levelEditor.AddSceneRecord(&things);
}

NavScene::~NavScene() {
    if (meta) {
        meta->globalManager = nullptr;
        meta.reset();
        g_thingMetaManager = savedMeta;
    } else {
        g_levelEditor.RemoveSceneRecord(&things);
        g_levelEditor.scenes[slot].owner = savedOwner;
    }
    things.SetAIManager(nullptr);
}

VuVec GraphPoint(float x, float y, float z, float w) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

ConvexNode* GraphSquare(ConvexGraph* graph, float x, float z, float size, float y) {
    VuVec corners[4] = {GraphPoint(x, y, z), GraphPoint(x, y, z + size),
                        GraphPoint(x + size, y, z + size), GraphPoint(x + size, y, z)};
    CMList<VuVec*> points;
    for (VuVec& c : corners)
        points.AddTail(&c);
    return graph->CreateNode(points);
}

#include "dovidaz/ai/LinkKinds.h"

void GraphGameLinkKinds() {
    static const char* const kNames[] = {
        "Jump",      "DoubleJump",  "HighJump",   "BigJump",    "Grapple",
        "WhipSwing", "Climb",       "LedgeMove",  "UseHatch",   "NoDestCheck",
        "JumpNow",   "DontJumpNow", "ForGoodies", "ForBaddies",
    };
    uint32_t bit = 0x1;
    for (const char* name : kNames) {
        AILinkKind_Register(name, name, bit, nullptr, 0);
        bit <<= 1;
    }
    AIGraph_SetBaseLinkFlags(0);
    AIGraph_SetJumpLinkFlags(0x1);
    AIGraph_SetDoubleJumpLinkFlags(0x2, 1.2f);
    AIGraph_SetHighJumpLinkFlags(0x4, 1.24f);
    AIGraph_SetBigJumpLinkFlags(0x8);
    AIGraph_SetExclusiveLinkMaskA(0x1000);
    AIGraph_SetExclusiveLinkMaskB(0x2000);
}

void FrameworkStrings::Take() {
    saved = g_frameworkPool;
    g_frameworkPool = &pool.pool;
}

void FrameworkStrings::Give() { g_frameworkPool = saved; }

bool EdRegistryKit::Take(EdClassInterfaceList* placeables) {
    constexpr uintptr_t kTables = 0x40000;
    strings.Take();
    savedPlaceables = g_levelEditor.placeables;
    tables.reset(new uint8_t[kTables]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.get());
    if (!g_edClassRegistry.Init(&cursor, cursor + kTables, kEdClassCapacity, kEdTypeCapacity,
                                kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity))
        return false;
    g_edClassRegistry.RegisterBuiltInTypes();
    g_levelEditor.placeables = placeables;
    return true;
}

void EdRegistryKit::Give() {
    EdClassRegistryResetForTests();
    LevelEditorResetForTests();
    g_levelEditor.placeables = savedPlaceables;
    strings.Give();
}

int NavEventLog::OnEvent(int32_t eventId, FrameworkEventData* data) {
    Heard h{eventId, nullptr, nullptr, nullptr, g_levelEditor.deletingObject};
    if (eventId == kFrameworkEventObjectCreated) {
        auto* e = static_cast<ObjectCreatedEvent*>(data);
        h.object = e->object;
        h.classInfo = e->classInfo;
        h.parent = e->parent;
    } else if (eventId == kFrameworkEventObjectDeleted) {
        auto* e = static_cast<ObjectDeletedEvent*>(data);
        h.object = e->object;
        h.classInfo = e->classInfo;
        h.parent = e->parent;
    } else if (objectEventsOnly) {
        return 1;
    } else if (eventId == 0x8008) {  // an attribute (the name) changed
        auto* e = static_cast<ObjectAttributeEvent*>(data);
        h.object = e->object;
        h.classInfo = e->classInfo;
    }
    heard.push_back(h);
    return 1;
}

int32_t NavEventLog::Count(int32_t id) const {
    int32_t n = 0;
    for (const Heard& h : heard)
        n += h.id == id ? 1 : 0;
    return n;
}
