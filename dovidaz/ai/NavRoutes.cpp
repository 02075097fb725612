#include "dovidaz/ai/NavRoutes.h"

void AIRoute::Reset() {}
AIPathCacheRecord::~AIPathCacheRecord() = default;
AIPathCaches::~AIPathCaches() = default;
void AIPathCaches::Age(float) {}
void AIPathCaches::Clear() {}
