// The vectorised reads of sampler_lanes.cpp, compiled once per instruction
// set: the includer defines kWidth (the lanes of a vector),
// QO_SAMPLER_LANES_WIDE (1 for eight lanes in AVX2 registers, else 0) and
// QO_SAMPLER_LANES_TARGET, the target attribute every function here carries
// (GCC and clang both honour it on a function; a lambda would not take it,
// so the vector code stays in named functions).
// Every lane goes through the operations of the lane-by-lane reads
// (sampler.cpp) in the same order, so the results are the same to the bit.

typedef float LanesF __attribute__((vector_size(4 * kWidth)));
typedef int32_t LanesI __attribute__((vector_size(4 * kWidth)));
typedef uint32_t LanesU __attribute__((vector_size(4 * kWidth)));

QO_SAMPLER_LANES_TARGET inline LanesF lanesLoad(const float* p) {
    LanesF v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

QO_SAMPLER_LANES_TARGET inline LanesF lanesSplat(float v) { return v - LanesF{}; }
QO_SAMPLER_LANES_TARGET inline LanesI lanesSplat(int32_t v) { return v - LanesI{}; }

// Bit l set where lane l of a comparison is true.
QO_SAMPLER_LANES_TARGET inline uint32_t lanesBits(LanesI m) {
#if QO_SAMPLER_LANES_WIDE
    return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(__m256i(m))));
#else
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(__m128i(m))));
#endif
}
constexpr uint32_t kLanesAll = (1u << kWidth) - 1;

// byte / 255 as float division gives it. With FMA: the product with
// 1 / 255 and one correction by its exact remainder; else the product in
// double precision. Either rounds to the quotient for every byte.
QO_SAMPLER_LANES_TARGET __attribute__((always_inline)) inline LanesF lanesUnorm(LanesI bytes) {
#if QO_SAMPLER_LANES_WIDE
    const __m256 x = _mm256_cvtepi32_ps(__m256i(bytes));
    const __m256 r = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 q = _mm256_mul_ps(x, r);
    const __m256 e = _mm256_fnmadd_ps(q, _mm256_set1_ps(255.0f), x);
    return LanesF(_mm256_fmadd_ps(e, r, q));
#else
    typedef double LanesD __attribute__((vector_size(8 * kWidth)));
    const LanesD d = __builtin_convertvector(bytes, LanesD) * (1.0 / 255.0);
    return __builtin_convertvector(d, LanesF);
#endif
}

// floor(v) and v's fraction past it; NaN gives 0 and values beyond
// +-2^30 are held there with no fraction (as samplerSplit does).
QO_SAMPLER_LANES_TARGET __attribute__((always_inline)) inline LanesI lanesSplit(LanesF v,
                                                                                LanesF* fraction) {
    const LanesI inside = (v > -1073741824.0f) & (v < 1073741824.0f);
    const LanesF held = inside ? v : LanesF{};
    LanesI i = __builtin_convertvector(held, LanesI);
    i += LanesI(__builtin_convertvector(i, LanesF) > held);  // -1 where truncated up
    *fraction = inside ? held - __builtin_convertvector(i, LanesF) : LanesF{};
    const LanesI outside = v != v     ? LanesI{}
                           : v < 0.0f ? lanesSplat(-1073741824)
                                      : lanesSplat(1073741824);
    return inside ? i : outside;
}

// Texel numbers through the address mode (-1 for the border), for levels
// `n` texels across.
QO_SAMPLER_LANES_TARGET __attribute__((always_inline)) inline LanesI lanesPlace(
    LanesI i, LanesI n, bool powerOfTwo, SampleAddress mode) {
    if (lanesBits(LanesI(LanesU(i) < LanesU(n))) == kLanesAll)
        return i;
    if (mode == SampleAddress::Wrap && powerOfTwo)
        return i & (n - 1);
    LanesI out;
    for (int l = 0; l < kWidth; ++l)
        out[l] = placeTexel(i[l], n[l], mode);
    return out;
}

// The 32-bit words at byte offsets `offsets` of each lane's level.
QO_SAMPLER_LANES_TARGET inline LanesU lanesGather(const uint8_t* const* bits, bool,
                                                  LanesI offsets) {
    int32_t o[kWidth];
    std::memcpy(o, &offsets, sizeof(o));
    uint32_t w[kWidth];
    for (int l = 0; l < kWidth; ++l)
        std::memcpy(&w[l], bits[l] + o[l], 4);
    LanesU v;
    std::memcpy(&v, w, sizeof(v));
    return v;
}

// Channel k of words w as a float (byte / 255, or 1 for an Xrgb8 alpha).
template <SampleFetch F, int K>
QO_SAMPLER_LANES_TARGET __attribute__((always_inline)) inline LanesF lanesChannel(LanesU w) {
    if (F == SampleFetch::Xrgb8 && K == 3)
        return lanesSplat(1.0f);
    const LanesU byte = K == 0   ? (F == SampleFetch::Rgba8 ? w : w >> 16) & 0xFF
                        : K == 1 ? (w >> 8) & 0xFF
                        : K == 2 ? (F == SampleFetch::Rgba8 ? w >> 16 : w) & 0xFF
                                 : w >> 24;
    return lanesUnorm(LanesI(byte));
}

// A corner's four channels: the words' bytes / 255, or the border colour
// where `border` is set.
template <SampleFetch F>
QO_SAMPLER_LANES_TARGET inline void lanesChannels(const SamplerUnit& u, LanesU w, LanesI border,
                                                  bool anyBorder, LanesF c[4]) {
    const LanesI ch[4] = {LanesI((F == SampleFetch::Rgba8 ? w : w >> 16) & 0xFF),
                          LanesI((w >> 8) & 0xFF),
                          LanesI((F == SampleFetch::Rgba8 ? w >> 16 : w) & 0xFF), LanesI(w >> 24)};
    for (int k = 0; k < 4; ++k) {
        if (F == SampleFetch::Xrgb8 && k == 3)
            c[k] = lanesSplat(1.0f);
        else
            c[k] = lanesUnorm(ch[k]);
        if (anyBorder)
            c[k] = border ? lanesSplat(u.border[k]) : c[k];
    }
}

QO_SAMPLER_LANES_TARGET __attribute__((always_inline)) inline LanesF lanesLerp(LanesF a, LanesF b,
                                                                               LanesF t) {
    return a + t * (b - a);
}

// Four lanes' pairs of neighbouring words (at offsets o and o + 4 of each
// lane's level): the first words, and the second ones.
QO_SAMPLER_LANES_TARGET inline void lanesPairs4(const uint8_t* const* bits, const int32_t* offsets,
                                                __m128i* left, __m128i* right) {
    const __m128i a =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits[0] + offsets[0])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits[1] + offsets[1])));
    const __m128i b =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits[2] + offsets[2])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits[3] + offsets[3])));
    *left = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    *right = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// lanesPairs4 where every lane reads the one level `bits`.
QO_SAMPLER_LANES_TARGET __attribute__((always_inline)) inline void lanesPairsOne4(
    const uint8_t* bits, const uint32_t* offsets, __m128i* left, __m128i* right) {
    const __m128i a =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + offsets[0])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + offsets[1])));
    const __m128i b =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + offsets[2])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + offsets[3])));
    *left = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    *right = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// One row of the bilinear footprint, every lane in the level `bits`: the
// pair of words at offsets o and o + 4 blended across by `a`, channel by
// channel (the operations of lanesReadLevel's corners and their first
// blend, in the same order).
template <SampleFetch F>
QO_SAMPLER_LANES_TARGET __attribute__((always_inline)) inline void lanesRowOne(const uint8_t* bits,
                                                                               const uint32_t* o,
                                                                               LanesF a,
                                                                               LanesF out[4]) {
    LanesU left, right;
#if QO_SAMPLER_LANES_WIDE
    __m128i l0, r0, l1, r1;
    lanesPairsOne4(bits, o, &l0, &r0);
    lanesPairsOne4(bits, o + 4, &l1, &r1);
    left = LanesU(_mm256_set_m128i(l1, l0));
    right = LanesU(_mm256_set_m128i(r1, r0));
#else
    __m128i l0, r0;
    lanesPairsOne4(bits, o, &l0, &r0);
    left = LanesU(l0);
    right = LanesU(r0);
#endif
    out[0] = lanesLerp(lanesChannel<F, 0>(left), lanesChannel<F, 0>(right), a);
    out[1] = lanesLerp(lanesChannel<F, 1>(left), lanesChannel<F, 1>(right), a);
    out[2] = lanesLerp(lanesChannel<F, 2>(left), lanesChannel<F, 2>(right), a);
    out[3] = lanesLerp(lanesChannel<F, 3>(left), lanesChannel<F, 3>(right), a);
}

QO_SAMPLER_LANES_TARGET inline void lanesPairs(const uint8_t* const* bits, LanesI offsets,
                                               LanesU* left, LanesU* right) {
    int32_t o[kWidth];
    std::memcpy(o, &offsets, sizeof(o));
#if QO_SAMPLER_LANES_WIDE
    __m128i l0, r0, l1, r1;
    lanesPairs4(bits, o, &l0, &r0);
    lanesPairs4(bits + 4, o + 4, &l1, &r1);
    *left = LanesU(_mm256_set_m128i(l1, l0));
    *right = LanesU(_mm256_set_m128i(r1, r0));
#else
    __m128i l0, r0;
    lanesPairs4(bits, o, &l0, &r0);
    *left = LanesU(l0);
    *right = LanesU(r0);
#endif
}

// One level as every lane reads it.
struct LanesLevel {
    const uint8_t* bits;
    LanesI width, height, pitch;
    LanesF fw, fh;
    bool powerOfTwo;
};

QO_SAMPLER_LANES_TARGET inline LanesLevel lanesLevelOf(const SampleLevel& lv) {
    LanesLevel v;
    v.bits = lv.bits;
    v.width = lanesSplat(lv.width);
    v.height = lanesSplat(lv.height);
    v.pitch = lanesSplat(int32_t(lv.pitch));
    v.fw = __builtin_convertvector(v.width, LanesF);
    v.fh = __builtin_convertvector(v.height, LanesF);
    v.powerOfTwo = (lv.width & (lv.width - 1)) == 0 && (lv.height & (lv.height - 1)) == 0;
    return v;
}

// The bilinear read of one level at (s, t) where every lane's four texels
// lie within the level as they are (no address mode needed: the rows'
// texels side by side, the second row next to the first), with
// lanesReadLevel's operations in the same order; false, with `out`
// untouched, elsewhere.
template <SampleFetch F>
QO_SAMPLER_LANES_TARGET __attribute__((always_inline)) inline bool lanesBilinearOne(
    const SamplerUnit&, const LanesLevel& v, LanesF s, LanesF t, LanesF out[4]) {
    LanesF a, b;
    const LanesI xi = lanesSplit(s * v.fw - 0.5f, &a);
    const LanesI yi = lanesSplit(t * v.fh - 0.5f, &b);
    const LanesI minus = lanesSplat(-1);
    const LanesI inside =
        (xi > minus) & (xi < v.width + minus) & (yi > minus) & (yi < v.height + minus);
    if (lanesBits(inside) != kLanesAll)
        return false;
    uint32_t o[kWidth];
    const LanesI offsets = yi * v.pitch + xi * 4;
    std::memcpy(o, &offsets, sizeof(o));
    LanesF top[4], bottom[4];
    lanesRowOne<F>(v.bits, o, a, top);
    lanesRowOne<F>(v.bits + v.pitch[0], o, a, bottom);
    out[0] = lanesLerp(top[0], bottom[0], b);
    out[1] = lanesLerp(top[1], bottom[1], b);
    out[2] = lanesLerp(top[2], bottom[2], b);
    out[3] = lanesLerp(top[3], bottom[3], b);
    return true;
}

// One level per lane (level[l] of `levels`; all the same when `uniform`)
// read at the request's (s, t).
template <SampleFetch F>
QO_SAMPLER_LANES_TARGET void lanesReadLevel(const SamplerUnit& u, const SampleLevel* levels,
                                            const uint32_t* level, bool uniform,
                                            const vm::SampleRequest& r, uint32_t base, bool linear,
                                            LanesF out[4]) {
    const uint8_t* bits[kWidth];
    LanesI width, height, pitch;
    bool powerOfTwo = true;
    if (uniform) {
        const SampleLevel& lv = levels[level[0]];
        for (int l = 0; l < kWidth; ++l)
            bits[l] = lv.bits;
        width = lanesSplat(lv.width);
        height = lanesSplat(lv.height);
        pitch = lanesSplat(int32_t(lv.pitch));
        powerOfTwo = (lv.width & (lv.width - 1)) == 0 && (lv.height & (lv.height - 1)) == 0;
    } else {
        for (int l = 0; l < kWidth; ++l) {
            const SampleLevel& lv = levels[level[l]];
            bits[l] = lv.bits;
            width[l] = lv.width;
            height[l] = lv.height;
            pitch[l] = int32_t(lv.pitch);
            powerOfTwo = powerOfTwo && (lv.width & (lv.width - 1)) == 0 &&
                         (lv.height & (lv.height - 1)) == 0;
        }
    }
    const LanesF s = lanesLoad(r.coord[0] + base), t = lanesLoad(r.coord[1] + base);
    // One level, each row's two texels side by side: a row at a time.
    if (linear && uniform && lanesBilinearOne<F>(u, lanesLevelOf(levels[level[0]]), s, t, out))
        return;
    const LanesF fw = __builtin_convertvector(width, LanesF);
    const LanesF fh = __builtin_convertvector(height, LanesF);
    LanesF a, b;
    if (!linear) {
        const LanesI x = lanesPlace(lanesSplit(s * fw, &a), width, powerOfTwo, u.address[0]);
        const LanesI y = lanesPlace(lanesSplit(t * fh, &b), height, powerOfTwo, u.address[1]);
        const LanesI border = (x | y) < 0;
        const bool anyBorder = lanesBits(border) != 0;
        const LanesI offsets = border ? LanesI{} : y * pitch + x * 4;
        lanesChannels<F>(u, lanesGather(bits, uniform, offsets), border, anyBorder, out);
        return;
    }
    const LanesI xi = lanesSplit(s * fw - 0.5f, &a);
    const LanesI yi = lanesSplit(t * fh - 0.5f, &b);
    const LanesI x0 = lanesPlace(xi, width, powerOfTwo, u.address[0]);
    const LanesI x1 = lanesPlace(xi + 1, width, powerOfTwo, u.address[0]);
    const LanesI y0 = lanesPlace(yi, height, powerOfTwo, u.address[1]);
    const LanesI y1 = lanesPlace(yi + 1, height, powerOfTwo, u.address[1]);
    const LanesI ys[2] = {y0 * pitch, y1 * pitch};
    const bool anyBorder = lanesBits((x0 | x1 | y0 | y1) < 0) != 0;
    LanesF corner[2][2][4];
    if (!anyBorder && lanesBits(x1 == x0 + 1) == kLanesAll) {
        // Each row's two texels side by side: one read of both.
        for (int j = 0; j < 2; ++j) {
            LanesU left, right;
            lanesPairs(bits, ys[j] + x0 * 4, &left, &right);
            lanesChannels<F>(u, left, LanesI{}, false, corner[j][0]);
            lanesChannels<F>(u, right, LanesI{}, false, corner[j][1]);
        }
    } else {
        const LanesI xs[2] = {x0, x1};
        const LanesI xb[2] = {x0 < 0, x1 < 0}, yb[2] = {y0 < 0, y1 < 0};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const LanesI border = xb[i] | yb[j];
                const LanesI offsets = border ? LanesI{} : ys[j] + xs[i] * 4;
                lanesChannels<F>(u, lanesGather(bits, uniform, offsets), border, anyBorder,
                                 corner[j][i]);
            }
    }
    for (int k = 0; k < 4; ++k) {
        const LanesF top = lanesLerp(corner[0][0][k], corner[0][1][k], a);
        const LanesF bottom = lanesLerp(corner[1][0][k], corner[1][1][k], a);
        out[k] = lanesLerp(top, bottom, b);
    }
}

// Writes the channels `c` to lanes base .. base + kWidth - 1 of `out`,
// where `active` (and `on`, its lanes as masks) has them.
QO_SAMPLER_LANES_TARGET inline void lanesStore(const LanesF c[4], uint32_t active, LanesI on,
                                               uint32_t base, float out[4][vm::kLanes]) {
    for (int k = 0; k < 4; ++k) {
        const LanesF v = active == kLanesAll ? c[k] : on ? c[k] : lanesLoad(out[k] + base);
        std::memcpy(out[k] + base, &v, sizeof(v));
    }
}

// The lanes of `active` as masks.
QO_SAMPLER_LANES_TARGET inline LanesI lanesOn(uint32_t active) {
    LanesI bit;
    for (int l = 0; l < kWidth; ++l)
        bit[l] = int32_t(1u << l);
    return (lanesSplat(int32_t(active)) & bit) != 0;
}

// Lanes base .. base + kWidth - 1 of the request; false (nothing written)
// when their reads mix point and linear filtering.
template <SampleFetch F>
QO_SAMPLER_LANES_TARGET bool lanesGroup(const SamplerUnit& u, const SampleLevel* levels,
                                        const vm::SampleRequest& r, uint32_t base, uint32_t active,
                                        float out[4][vm::kLanes]) {
    const LanesI on = lanesOn(active);
    if (!u.needsLod) {
        // Magnified everywhere: the base level.
        LanesF c[4];
        lanesReadLevel<F>(u, levels, &u.baseLevel, true, r, base, u.magLinear, c);
        lanesStore(c, active, on, base, out);
        return true;
    }

    float lod[kWidth] = {};
    {
        if (r.lod == vm::LodSource::Level) {
            for (int l = 0; l < kWidth; ++l)
                lod[l] = r.level[base + l];
        } else {
            // The level of detail of samplerDetail for flat textures.
            const float w = float(levels[0].width), h = float(levels[0].height);
            const LanesF dx0 = lanesLoad(r.ddx[0] + base) * w, dy0 = lanesLoad(r.ddy[0] + base) * w;
            const LanesF dx1 = lanesLoad(r.ddx[1] + base) * h, dy1 = lanesLoad(r.ddy[1] + base) * h;
            const LanesF dx2 = lanesLoad(r.ddx[2] + base) * 0.0f;
            const LanesF dy2 = lanesLoad(r.ddy[2] + base) * 0.0f;
            const LanesF x2 = dx0 * dx0 + dx1 * dx1 + dx2 * dx2;
            const LanesF y2 = dy0 * dy0 + dy1 * dy1 + dy2 * dy2;
            const LanesF longer = x2 < y2 ? y2 : x2;
            LanesI longerBits;
            std::memcpy(&longerBits, &longer, sizeof(longerBits));
            uint32_t last = 0;
            float detail = 0.0f;
            if (r.lod != vm::LodSource::Bias &&
                lanesBits(longerBits == lanesSplat(longerBits[0])) == kLanesAll) {
                // One length in every lane (gradients alike across the
                // group): its logarithm once.
                detail = 0.5f * std::log2(longer[0]);
                for (int l = 0; l < kWidth; ++l)
                    lod[l] = detail;
            } else {
                for (int l = 0; l < kWidth; ++l) {
                    const float lane = longer[l];
                    uint32_t bitsOf;
                    std::memcpy(&bitsOf, &lane, 4);
                    if (l == 0 || bitsOf != last)
                        detail = 0.5f * std::log2(lane);
                    last = bitsOf;
                    lod[l] = r.lod == vm::LodSource::Bias ? detail + r.level[base + l] : detail;
                }
            }
        }
        for (int l = 0; l < kWidth; ++l)
            lod[l] = lod[l] + u.bias;
    }

    // Each lane's levels (as samplerLane picks them); lanes outside
    // `active` take the first active lane's.
    uint32_t first[kWidth], second[kWidth];
    float between[kWidth];
    const uint32_t last = u.levelCount - 1;
    auto pick = [&](float d, uint32_t* f, uint32_t* s, float* b) {
        const bool minified = d > 0.0f;
        *f = *s = u.baseLevel;
        *b = 0.0f;
        if (minified && u.mip != SampleMip::None) {
            const float level = std::min(std::max(d, float(u.baseLevel)), float(last));
            if (u.mip == SampleMip::Point) {
                *f = *s = std::min(uint32_t(level + 0.5f), last);
            } else {
                *f = uint32_t(level);
                *b = level - float(*f);
                *s = std::min(*f + 1, last);
            }
        }
        return minified ? u.minLinear : u.magLinear;
    };
    const int lead = __builtin_ctz(active);
    LanesI lodBits;
    std::memcpy(&lodBits, lod, sizeof(lodBits));
    int32_t leadBits;
    std::memcpy(&leadBits, &lod[lead], 4);
    if ((lanesBits(lodBits == leadBits) | ~active) == ~0u) {
        // One level of detail in every lane: one choice, one level a read.
        uint32_t f, s;
        float b;
        const bool linear = pick(lod[lead], &f, &s, &b);
        const LanesF cs = lanesLoad(r.coord[0] + base), ct = lanesLoad(r.coord[1] + base);
        LanesF c[4];
        if (!linear || !lanesBilinearOne<F>(u, lanesLevelOf(levels[f]), cs, ct, c))
            lanesReadLevel<F>(u, levels, &f, true, r, base, linear, c);
        if (s != f && b > 0.0f) {
            LanesF d[4];
            if (!linear || !lanesBilinearOne<F>(u, lanesLevelOf(levels[s]), cs, ct, d))
                lanesReadLevel<F>(u, levels, &s, true, r, base, linear, d);
            for (int k = 0; k < 4; ++k)
                c[k] = lanesLerp(c[k], d[k], lanesSplat(b));
        }
        lanesStore(c, active, on, base, out);
        return true;
    }
    bool linear = false, blends = false;
    {
        for (int l = 0; l < kWidth; ++l) {
            const int from = (active >> l & 1) ? l : lead;
            const bool lanesLinear = pick(lod[from], &first[l], &second[l], &between[l]);
            if (l == 0)
                linear = lanesLinear;
            else if (linear != lanesLinear)
                return false;
            if (from != l)
                between[l] = 0.0f;
            blends = blends || (second[l] != first[l] && between[l] > 0.0f);
        }
    }

    bool sameFirst = true, sameSecond = true;
    for (int l = 1; l < kWidth; ++l) {
        sameFirst = sameFirst && first[l] == first[0];
        sameSecond = sameSecond && second[l] == second[0];
    }
    LanesF c[4];
    lanesReadLevel<F>(u, levels, first, sameFirst, r, base, linear, c);
    if (blends) {
        LanesF d[4];
        lanesReadLevel<F>(u, levels, second, sameSecond, r, base, linear, d);
        LanesF t;
        LanesI mix;
        for (int l = 0; l < kWidth; ++l) {
            t[l] = between[l];
            mix[l] = second[l] != first[l] && between[l] > 0.0f ? -1 : 0;
        }
        for (int k = 0; k < 4; ++k)
            c[k] = mix ? lanesLerp(c[k], d[k], t) : c[k];
    }
    lanesStore(c, active, on, base, out);
    return true;
}

template <SampleFetch F>
QO_SAMPLER_LANES_TARGET uint32_t lanesAll(const SamplerUnit& u, const SampleLevel* levels,
                                          const vm::SampleRequest& r, float out[4][vm::kLanes]) {
    uint32_t left = 0;
    const uint32_t group = (1u << kWidth) - 1;
    // Magnified bilinear reads of the base level: its sizes taken once, and
    // groups of every lane read straight into `out` where they can be.
    const bool magnified = !u.needsLod && u.magLinear;
    const LanesLevel baseLevel = lanesLevelOf(levels[magnified ? u.baseLevel : 0]);
    for (uint32_t base = 0; base < r.lanes; base += kWidth) {
        const uint32_t active = (r.mask >> base) & group;
        LanesF c[4];
        if (magnified && active == kLanesAll &&
            lanesBilinearOne<F>(u, baseLevel, lanesLoad(r.coord[0] + base),
                                lanesLoad(r.coord[1] + base), c)) {
            for (int k = 0; k < 4; ++k)
                std::memcpy(out[k] + base, &c[k], sizeof(c[k]));
            continue;
        }
        if (active && !lanesGroup<F>(u, levels, r, base, active, out))
            left |= active << base;
    }
    return left;
}

QO_SAMPLER_LANES_TARGET uint32_t lanesSample(const SamplerUnit& u, const SampleLevel* levels,
                                             const vm::SampleRequest& r, float out[4][vm::kLanes]) {
    switch (u.fetch) {
        case SampleFetch::Argb8:
            return lanesAll<SampleFetch::Argb8>(u, levels, r, out);
        case SampleFetch::Xrgb8:
            return lanesAll<SampleFetch::Xrgb8>(u, levels, r, out);
        case SampleFetch::Rgba8:
            return lanesAll<SampleFetch::Rgba8>(u, levels, r, out);
        default:
            return r.mask;
    }
}
