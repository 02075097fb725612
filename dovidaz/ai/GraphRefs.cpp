#include "dovidaz/ai/NavEdRefs.h"

int32_t EdRefConvexGraph::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefConvexGraph::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefConvexEdge::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefConvexEdge::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefConvexLink::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefConvexLink::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefConvexDynamicLink::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefConvexDynamicLink::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefCustomConvexNodeVertex::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefCustomConvexNodeVertex::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefGrouper::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefGrouper::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefConvexNode::GetCount(void*) { return 1; }
int32_t EdRefConvexNode::GetValue(void*, int32_t, void*, int32_t) { return 0; }
int32_t EdRefConvexNode::SetValue(void*, int32_t, const void*, int32_t) { return 0; }
int32_t EdRefConvexNode::GetElement(void*, int32_t, int32_t, void*, int32_t) { return 0; }
int32_t EdRefConvexNode::SetElement(void*, int32_t, int32_t, const void*, int32_t) { return 0; }

void ConvexEdge_AddProperties(EdClassInfo*) {}
void ConvexLink_AddProperties(EdClassInfo*) {}
void ConvexDynamicLink_AddProperties(EdClassInfo*) {}
void ConvexNode_AddProperties(EdClassInfo*) {}
void ConvexGraph_AddProperties(EdClassInfo*) {}
void CustomConvexNodeVertex_AddProperties(EdClassInfo*) {}
void CustomConvexNode_AddProperties(EdClassInfo*) {}
void Grouper_AddProperties(EdClassInfo*) {}
