// A light-probe volume for tests: one box grid of 2 x 2 x 2 cells from a
// corner, every colour of every cell the same grey byte (0x33 unless given).
#pragma once

#include "davade/qo3d/qoirradiance.h"

#include <cstdint>
#include <vector>

namespace qo_test {

struct ProbeGrid {
    std::vector<QoIrradianceCell> cells;
    QoIrradianceGrid grid = {};
    QoIrradianceVolumeSet set = {};

    explicit ProbeGrid(QoVec corner = {0.0f, 0.0f, 0.0f}, uint32_t grey = 0x33) : cells(8) {
        const uint32_t word = grey | grey << 8 | grey << 16 | grey << 24;
        for (QoIrradianceCell& c : cells)
            for (uint32_t& w : c.colours)
                w = word;
        for (int i = 0; i < 4; ++i)
            grid.matrix.m[i][i] = 1.0f;
        grid.matrix.m[3][0] = -corner.x;
        grid.matrix.m[3][1] = -corner.y;
        grid.matrix.m[3][2] = -corner.z;
        grid.extents = {2.0f, 2.0f, 2.0f, 0.0f};
        grid.countY = grid.countZ = 2;
        grid.cells = cells.data();
        grid.cellCount = uint32_t(cells.size());
        set = {0, 1, 0, 0, &grid, nullptr, nullptr};
    }
    ProbeGrid(const ProbeGrid&) = delete;
    ProbeGrid& operator=(const ProbeGrid&) = delete;
};

}  // namespace qo_test
