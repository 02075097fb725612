// Engine maths against the C library or a plain loop doing the same job.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"

namespace {

// Must stay a power of two, because the loops wrap their index with & (kCount - 1): (1023 + 1) &
// 1023 is 0.
constexpr int kCount = 1024;  // inputs cycled through so nothing folds away

// All inputs come from one random stream, so changing a count or the order of the draws changes
// every value drawn after it.
struct Inputs {
    float rad[kCount];
    float ys[kCount];
    float xs[kCount];
    QoVec vecs[kCount];
    QoMtx mtx[16];
    Inputs() {
        uint32_t s = 12345;
        // Captures s by reference, so each call advances the shared state. The top 24 bits convert
        // to float without rounding.
        auto next = [&s] {
            s = s * 1664525u + 1013904223u;
            return static_cast<float>(s >> 8) / 16777216.0f * 2.0f - 1.0f;  // -1..1
        };
        for (int i = 0; i < kCount; ++i) {
            // The range -10 to 10 covers more than a full turn either way, so range reduction is
            // part of what the sine benchmarks time.
            rad[i] = next() * 10.0f;
            // Both signs occur in ys and xs, so the arctangent inputs fall in all four quadrants.
            ys[i] = next() * 5.0f;
            xs[i] = next() * 5.0f;
            vecs[i] = {next() * 10.0f, next() * 10.0f, next() * 10.0f};
        }
        for (QoMtx& m : mtx) {
            // next() stays below 1, so the truncated angles run from -32768 to 32767.
            const int angles[3] = {static_cast<int>(next() * 32768.0f),
                                   static_cast<int>(next() * 32768.0f),
                                   static_cast<int>(next() * 32768.0f)};
            // The rotation has to be set first, since the translation is then added to the matrix
            // it produced.
            QoMtxSetRotXYZ(&m, angles);
            const QoVec t = {next() * 100.0f, next() * 100.0f, next() * 100.0f};
            QoMtxAddTrans(&m, &t);
        }
    }
};

const Inputs& In() {
    // Constructed on first use; callers fetch the reference before their timed loop, which keeps
    // the setup out of the measurement.
    static const Inputs in;
    return in;
}

void BM_QoSinAng(benchmark::State& state) {
    int a = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QoSinAng(a));
        a += 0x1235;
    }
}
BENCHMARK(BM_QoSinAng);

void BM_sinf(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        // Passing the result to DoNotOptimize keeps the call alive although nothing else reads it.
        benchmark::DoNotOptimize(std::sin(in.rad[i]));
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_sinf);

void BM_QoSinCosf(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    float s;
    float c;
    for (auto _ : state) {
        QoSinCosf(in.rad[i], &s, &c);
        // Both outputs are kept, otherwise the compiler could discard the work for an unused one
        // if it inlines the call.
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_QoSinCosf);

// The counterpart of BM_QoSinCosf: two library calls on the same angle, where the engine gets both
// values from one call.
void BM_sinf_cosf(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::sin(in.rad[i]));
        benchmark::DoNotOptimize(std::cos(in.rad[i]));
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_sinf_cosf);

void BM_QoATan2(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        // The argument order is y then x, as in std::atan2 below.
        benchmark::DoNotOptimize(QoATan2(in.ys[i], in.xs[i]));
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_QoATan2);

void BM_atan2f(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::atan2(in.ys[i], in.xs[i]));
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_atan2f);

void BM_QoVecNorm(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    QoVec out;
    for (auto _ : state) {
        QoVecNorm(&out, &in.vecs[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_QoVecNorm);

void BM_PlainNorm(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    QoVec out;
    for (auto _ : state) {
        const QoVec& v = in.vecs[i];
        // One square root, then three divisions by the length: (3, 4, 0) has length 5 and becomes
        // (0.6, 0.8, 0).
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        out = {v.x / len, v.y / len, v.z / len};
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_PlainNorm);

void BM_QoMtxMul(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    QoMtx out;
    for (auto _ : state) {
        // Multiplies neighbours in the ring of matrices, with 15 paired with 0. The mask 15 is
        // tied to the array size of 16 and must change with it.
        QoMtxMul(&out, &in.mtx[i], &in.mtx[(i + 1) & 15]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & 15;
    }
}
BENCHMARK(BM_QoMtxMul);

void BM_QoMtxMulD3DX(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    QoMtx out;
    for (auto _ : state) {
        // Takes the same operand pairs as BM_QoMtxMul and BM_NaiveMul4x4, so the three timings
        // compare directly.
        QoMtxMulD3DX(&out, &in.mtx[i], &in.mtx[(i + 1) & 15]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & 15;
    }
}
BENCHMARK(BM_QoMtxMulD3DX);

// The naive triple loop over a full 4x4 product.
void NaiveMul(float out[4][4], const float a[4][4], const float b[4][4]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[r][k] * b[k][c];
            }
            // Stored while later elements still need a and b, so out must not be the same array as
            // either operand.
            out[r][c] = sum;
        }
    }
}

void BM_NaiveMul4x4(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    QoMtx out;
    for (auto _ : state) {
        NaiveMul(out.m, in.mtx[i].m, in.mtx[(i + 1) & 15].m);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & 15;
    }
}
BENCHMARK(BM_NaiveMul4x4);

void BM_QoMtxInv(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    QoMtx out;
    for (auto _ : state) {
        QoMtxInv(&out, &in.mtx[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & 15;
    }
}
BENCHMARK(BM_QoMtxInv);

// A textbook inverse: Gauss-Jordan on the matrix beside the identity with
// partial pivoting.
void NaiveInv(float out[4][4], const float src[4][4]) {
    // The left half starts as the source and the right half as the identity. Row operations that
    // turn the left half into the identity turn the right half into the inverse.
    float a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = src[r][c];
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Picks the row at or below i with the largest magnitude in column i, which limits
        // rounding error when dividing by the pivot.
        int p = i;
        for (int r = i + 1; r < 4; ++r) {
            if (std::fabs(a[r][i]) > std::fabs(a[p][i])) {
                p = r;
            }
        }
        // If even the largest candidate is zero the matrix is singular, and the function returns
        // without writing out.
        if (a[p][i] == 0.0f) {
            return;
        }
        if (p != i) {
            // All eight columns are swapped, so the right half records the row exchange too.
            for (int c = 0; c < 8; ++c) {
                std::swap(a[i][c], a[p][c]);
            }
        }
        // Taken before the loop, because the loop overwrites a[i][i] with 1.
        const float f = 1.0f / a[i][i];
        for (int c = 0; c < 8; ++c) {
            a[i][c] *= f;
        }
        for (int r = 0; r < 4; ++r) {
            // The pivot row is skipped, as subtracting it from itself would clear it. Rows above
            // are reduced as well as those below, so no back substitution follows.
            if (r != i) {
                // Copied first because a[r][i] becomes zero during the loop, while the later
                // columns still need the old factor.
                const float g = a[r][i];
                for (int c = 0; c < 8; ++c) {
                    a[r][c] -= g * a[i][c];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        std::memcpy(out[r], &a[r][4], sizeof(float) * 4);
    }
}

void BM_NaiveInv4x4(benchmark::State& state) {
    const Inputs& in = In();
    int i = 0;
    QoMtx out;
    for (auto _ : state) {
        NaiveInv(out.m, in.mtx[i].m);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & 15;
    }
}
BENCHMARK(BM_NaiveInv4x4);

}  // namespace

BENCHMARK_MAIN();
