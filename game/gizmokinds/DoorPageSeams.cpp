/*
 * Tests a menu page id against a table of eight ids.
 */
#include "game/gizmokinds/DoorPageSeams.h"

#include <cstddef>

int32_t Pages_HitBlockingIds[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {
template <size_t N>
bool DoorPageListed(const int32_t (&ids)[N], int32_t pageId) {
    // Unused entries hold -1, so without this test a page id of -1 would match them.
    if (pageId < 0)
        return false;
    for (int32_t id : ids)
        if (id == pageId)
            return true;
    return false;
}
}  // namespace

bool Pages_BlocksHits(int32_t pageId) { return DoorPageListed(Pages_HitBlockingIds, pageId); }

void DoorPageSeamsResetForTests() {
    for (int32_t& id : Pages_HitBlockingIds)
        id = -1;
}
