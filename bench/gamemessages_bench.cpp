// The game messages' table work beside a std::vector of plain records:
//
//   Add into a full table (every add scans the 128 slots and evicts the
//   message furthest through its life) beside appending a plain record to a
//   vector of 128 (cleared when full); one update and both draw passes over
//   128 messages beside one walk over 128 plain records that advances their
//   time and fades their alpha. The messages draw through a draw callback
//   that does nothing, so the table's own work is measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"

namespace {

const QoVec kGameMessagesBenchPoint = {0.0f, 0.0f, 2.0f};

void GameMessagesBench_draw(const QoCamera*, GameMessage* m, const QoVec* point, float size) {
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(point);
    benchmark::DoNotOptimize(size);
}

GameMessageRequest GameMessagesBench_request() {
    GameMessageRequest r = GameMessageDefaultRequest;
    r.text = "123/456";
    r.position = &kGameMessagesBenchPoint;
    r.flags = kGameMessageWorld | kGameMessageReproject | kGameMessageLinearFade |
              kGameMessageScaleMotion;
    r.lifetime = 1.0e6f;
    r.endScale = 2.0f;
    r.onDraw = GameMessagesBench_draw;
    return r;
}

void GameMessagesBench_setUp() {
    GameMessagesResetForTests();
    QoCameraCurrent = &QoCameraMain;
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoMtxSetIdentity(&QoCameraMain.viewProjScreen);
    GameFrameTime = 1.0e-6f;
    const GameMessageRequest r = GameMessagesBench_request();
    for (int32_t i = 0; i < kGameMessageSlots; ++i) {
        GameMessage* m = GameMessages_Add(&r);
        m->elapsed = float(i % 37);
    }
}

struct PlainRecord {
    QoVec position;
    float scale, elapsed, lifetime;
    uint8_t alpha, baseAlpha;
    char text[120];
};

void BM_AddIntoFullTable(benchmark::State& state) {
    GameMessagesBench_setUp();
    const GameMessageRequest r = GameMessagesBench_request();
    for (auto _ : state)
        benchmark::DoNotOptimize(GameMessages_Add(&r));
    state.SetItemsProcessed(state.iterations());
    GameMessagesResetForTests();
}
BENCHMARK(BM_AddIntoFullTable);

void BM_PlainVectorAppend(benchmark::State& state) {
    std::vector<PlainRecord> records;
    records.reserve(kGameMessageSlots);
    PlainRecord plain = {kGameMessagesBenchPoint, 1.0f, 0.0f, 1.0f, 128, 128, "123/456"};
    for (auto _ : state) {
        if (records.size() == size_t(kGameMessageSlots))
            records.clear();
        records.push_back(plain);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainVectorAppend);

void BM_UpdateAndDraw128(benchmark::State& state) {
    GameMessagesBench_setUp();
    for (auto _ : state) {
        GameMessages_Update();
        GameMessages_Draw();
        GameMessages_DrawViews();
    }
    state.SetItemsProcessed(state.iterations() * kGameMessageSlots);
    GameMessagesResetForTests();
}
BENCHMARK(BM_UpdateAndDraw128);

void BM_PlainVectorWalk128(benchmark::State& state) {
    std::vector<PlainRecord> records(kGameMessageSlots);
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        records[i] = {kGameMessagesBenchPoint, 1.0f, float(i % 37), 1.0e6f, 128, 128, "123/456"};
    for (auto _ : state) {
        for (PlainRecord& p : records) {
            p.elapsed += 1.0e-6f;
            const float t = p.elapsed / p.lifetime;
            p.scale = 1.0f + t;
            p.alpha = uint8_t((1.0f - t) * p.baseAlpha);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGameMessageSlots);
}
BENCHMARK(BM_PlainVectorWalk128);

}  // namespace

BENCHMARK_MAIN();
