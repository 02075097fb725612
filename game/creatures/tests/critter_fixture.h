// Shared by the critter tests: a framework pool over a heap region, a square
// zone, a system set up on it, the swarm globals and generators reset, and
// the prim batches ready for debug lines.
#pragma once

#include "davade/qo3d/qotimebar.h"
#include "davade/qo3d/tests/primlines.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/creatures/crittersupport.h"
#include "game/creatures/critterwalk.h"
#include "game/creatures/critterzone.h"
#include "game/maths/swarmmaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// A square zone from (x0, z0) to (x0 + size, z0 + size) on the ground, its
// home point in the middle at height homeY.
struct CritterTestZone {
    VuVec points[5];
    VuVec dirs[4];
    float lengths[4];
    float halfWidths[4];
    CritterZone zone{};

    CritterTestZone(float x0, float z0, float size, float homeY = 0.0f) {
        const float xs[5] = {x0, x0 + size, x0 + size, x0, x0};
        const float zs[5] = {z0, z0, z0 + size, z0 + size, z0};
        for (int i = 0; i < 5; ++i)
            points[i].Set(xs[i], 0.0f, zs[i], 1.0f);
        for (int i = 0; i < 4; ++i) {
            dirs[i].Set((xs[i + 1] - xs[i]) / size, 0.0f, (zs[i + 1] - zs[i]) / size, 0.0f);
            lengths[i] = size;
            halfWidths[i] = 1.0f;
        }
        zone.boxMin = {x0, -5.0f, z0};
        zone.boxMax = {x0 + size, 5.0f, z0 + size};
        zone.home.Set(x0 + size * 0.5f, homeY, z0 + size * 0.5f, 1.0f);
        zone.pointCount = 5;
        zone.name = "test zone";
        zone.points = points;
        zone.edgeDirs = dirs;
        zone.edgeLengths = lengths;
        zone.edgeHalfWidths = halfWidths;
    }
};

// The pool, zone, system and grids of a test, with the swarm globals and
// the engine generators reset around it.
struct CritterBed {
    CritterBed() {
        QoRandResetForTests();
        QoTimeBarResetForTests();
        CritterSystemResetForTests();
        CritterZoneResetForTests();
        region = std::malloc(kRegion);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        carved = pool.CarveRegion(&cursor, nullptr, kRegion - 16);
        system = std::make_unique<CritterSystem>();
        CritterSettingsDefaults(&system->settings);
    }
    ~CritterBed() {
        CritterSystemRelease(system.get());
        lane.cells.Release();
        counts.cells.Release();
        CritterSystemResetForTests();
        CritterZoneResetForTests();
        QoRandResetForTests();
        QoTimeBarResetForTests();
        std::free(region);
    }
    CritterBed(const CritterBed&) = delete;
    CritterBed& operator=(const CritterBed&) = delete;

    // The system on the zone with the groups' list capacities.
    void MakeSystem(std::vector<int32_t> capacities) {
        ASSERT_TRUE(carved);
        ASSERT_TRUE(CritterSystemSetup(system.get(), &pool, &zone.zone, int32_t(capacities.size()),
                                       capacities.data()));
    }
    // Lane and count grids of columns x rows cells of the spacing from
    // (x0, z0).
    void Grids(int32_t columns, int32_t rows, float spacing = 1.0f, float x0 = 0.0f,
               float z0 = 0.0f) {
        ASSERT_TRUE(CritterGridSetup(&lane, system.get(), &pool, x0, z0, spacing, columns, rows));
        ASSERT_TRUE(
            CritterCountGridSetup(&counts, system.get(), &pool, x0, z0, spacing, columns, rows));
    }
    CritterLaneCell* Cell(int row, int column) {
        return &lane.cells.cells[column + row * lane.cells.cellsX];
    }

    static constexpr uint32_t kRegion = 1 << 22;
    void* region = nullptr;
    bool carved = false;
    MemoryManager pool{"CritterTestPool"};
    CritterTestZone zone{0.0f, 0.0f, 10.0f};
    std::unique_ptr<CritterSystem> system;
    CritterGrid lane;
    CritterCountGrid counts;
};

class CritterTest : public ::testing::Test, public CritterBed {};

// With the prim batches set up, so that debug lines can be counted: each line
// adds PerLine() bytes to buffer 5.
class CritterDrawTest : public CritterTest, public PrimLinesBed {
protected:
    void SetUp() override {
        Start(1u << 19);
        const QoVec a = {0, 0, 0}, b = {1, 1, 1};
        DrawLine3(&a, &b, 0);
        perLine = QoPrimBuffers[5].used;
        ASSERT_GT(perLine, 0u);
    }
    void TearDown() override { Stop(); }
    // Lines drawn since SetUp.
    uint32_t Lines() const { return QoPrimBuffers[5].used / perLine - 1; }
    // The colour of vertex i of the last batch, and a colour as it is
    // written, without their alpha.
    static uint32_t Rgb(int i) { return Colour(i) & 0x00FFFFFFu; }
    static uint32_t Converted(uint32_t colour) {
        return QoPrimConvertColour(colour, QoPrimSlots[0].halveColours) & 0x00FFFFFFu;
    }

    uint32_t perLine = 0;
};
