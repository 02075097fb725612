#include "dovidaz/ai/tests/navkit.h"

#include "davade/qomath/qorand.h"
#include "dovidaz/ai/NavKeeper.h"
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
    AIManagerResetForTests();
    PolyPlaneResetForTests();
    QoRandResetForTests();
    CMListBase::SetDefaultNodePool(savedListPool);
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
