#include "dovidaz/ai/tests/navkit.h"

#include "davade/qomath/qorand.h"
#include "dovidaz/Editor/LevelEditor.h"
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
        g_levelEditor.scenes[slot].owner = nullptr;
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
