// Clearing the bound targets, the depth and the stencil.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/device_state.h"
#include "platform/gfx/format.h"
#include "platform/gfx/raster/raster_internal.h"

namespace plat::gfx {
namespace {

Rect clearIntersect(const Rect& a, const Rect& b) {
    // Rectangles that do not meet give an inverted result, which clearEmpty() recognises: columns
    // 0 to 10 cut with 20 to 30 give left 20 and right 10.
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool clearEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Depth words: depth in bits 8-31, stencil in bits 0-7; `keep` marks the
// bits left as they are.
void clearFillDepth(Surface* surface, const Rect& area, uint32_t value, uint32_t keep) {
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint8_t* row = surface->bits() + size_t(y) * surface->pitch() + size_t(area.left) * 4;
        for (int32_t x = 0; x < area.right - area.left; ++x) {
            uint32_t word;
            std::memcpy(&word, row + size_t(x) * 4, 4);
            // Takes the kept bits from the old word and the rest from `value`. With keep 0xFF, the
            // word 0x12345678 and the value 0xFFFFFF00 give 0xFFFFFF78: new depth, old stencil.
            word = (word & keep) | (value & ~keep);
            std::memcpy(row + size_t(x) * 4, &word, 4);
        }
    }
}

// Runs fill(part) over the area's rows, spread over the rasteriser's
// workers when the area is large enough to gain from it: in the strips of
// rows the draws' bands take, so that each worker clears the rows it then
// draws.
template <class Fill>
void clearSpread(const Rect& area, Fill fill) {
    constexpr int32_t kClearShareRows = 64;
    const uint32_t bands = raster::bandCount(raster::workerCount());
    if (bands <= 1 || area.bottom - area.top < kClearShareRows) {
        fill(area);
        return;
    }
    // The worker callback is a plain function pointer and cannot capture, so its inputs travel in
    // this struct. It lives on this stack frame, so runOnWorkers() must not return before each
    // band is done.
    struct Job {
        const Rect* area;
        uint32_t bands;
        Fill* fill;
    } job{&area, bands, &fill};
    raster::runOnWorkers(
        bands,
        [](void* argument, uint32_t band) {
            const Job& j = *static_cast<const Job*>(argument);
            constexpr uint32_t shift = raster::kBandStripShift;
            // The casts need an area without negative edges. Device::clear() sees to that by
            // cutting each region to the surface first.
            const uint32_t top = uint32_t(j.area->top), bottom = uint32_t(j.area->bottom);
            const uint32_t first = top >> shift;
            Rect part = *j.area;
            // Strip s belongs to band s % bands, and this finds the band's first strip at or after
            // `first`. With 4 bands and first 5, band 1 starts at 5 + (1 + 4 - 1) % 4 = 5 and band
            // 0 at 5 + (0 + 4 - 1) % 4 = 8.
            for (uint32_t s = first + (band + j.bands - first % j.bands) % j.bands;
                 (s << shift) < bottom; s += j.bands) {
                // The area may begin or end inside a strip, so the outer strips are cut to it.
                part.top = int32_t(std::max(top, s << shift));
                part.bottom = int32_t(std::min(bottom, (s + 1) << shift));
                (*j.fill)(part);
            }
        },
        &job);
}

}  // namespace

// Writes the first row pixel by pixel and copies it to the rows below. The area must be non-empty
// and within the surface: nothing is checked here, and the first row is written in any case.
void fillSurfaceRect(Surface* surface, const Rect& area, const uint8_t* value, uint32_t bytes) {
    size_t rowBytes = size_t(area.right - area.left) * bytes;
    uint8_t* first =
        surface->bits() + size_t(area.top) * surface->pitch() + size_t(area.left) * bytes;
    for (size_t x = 0; x < rowBytes; x += bytes)
        std::memcpy(first + x, value, bytes);
    for (int32_t y = area.top + 1; y < area.bottom; ++y)
        std::memcpy(first + size_t(y - area.top) * surface->pitch(), first, rowBytes);
}

Result Device::clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                     uint32_t stencil) {
    DeviceCall call(this, Op::Clear);
    DeviceState& s = call.state();
    const PipelineState& p = s.pipeline;
    bool depthFlags = (flags & (kClearZBuffer | kClearStencil)) != 0;
    // The depth test is written as a negated range so that a NaN, which fails both comparisons, is
    // refused too. `z` is checked only when the depth is to be cleared.
    if ((flags & ~(kClearTarget | kClearZBuffer | kClearStencil)) || (count > 0 && !rects) ||
        (depthFlags && !p.depthStencil) || ((flags & kClearZBuffer) && !(z >= 0.0f && z <= 1.0f)))
        return call.done(kInvalidCall);

    // The viewport, cut by the scissor rectangle while the scissor test is on.
    const Viewport& vp = p.viewport;
    Rect area{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width), int32_t(vp.y + vp.height)};
    if (p.renderStates[rs::kScissorTestEnable])
        area = clearIntersect(area, p.scissor);
    std::vector<Rect> regions;
    // Without rectangles the whole area is cleared. Given rectangles that all miss the area,
    // nothing is, since their cuts are empty and skipped below.
    if (count == 0) {
        regions.push_back(area);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            regions.push_back(clearIntersect(area, rects[i]));
    }

    if (flags & kClearTarget) {
        float rgba[4];
        colourWordToFloats(colour, rgba);
        for (Surface* target : p.renderTargets) {
            if (!target)
                continue;
            // The bound targets may differ in format and size, so the colour is packed and the
            // regions are cut for each one.
            const FormatInfo* info = formatInfo(target->format());
            uint8_t value[16] = {};
            packColour(target->format(), rgba, value);
            Rect bounds{0, 0, int32_t(target->width()), int32_t(target->height())};
            for (const Rect& r : regions) {
                Rect cut = clearIntersect(r, bounds);
                if (!clearEmpty(cut))
                    clearSpread(cut, [&](const Rect& part) {
                        fillSurfaceRect(target, part, value, info->bytes);
                    });
            }
        }
    }

    if (depthFlags) {
        Surface* depth = p.depthStencil;
        // Depth 0.5 gives 8388607.5, rounded to 0x800000; with stencil 1 the word is 0x80000001.
        uint32_t value = (uint32_t(std::lround(double(z) * 16777215.0)) << 8) | (stencil & 0xFF);
        uint32_t keep = 0;
        if (!(flags & kClearZBuffer))
            keep |= 0xFFFFFF00u;
        if (!(flags & kClearStencil))
            keep |= 0xFFu;
        Rect bounds{0, 0, int32_t(depth->width()), int32_t(depth->height())};
        for (const Rect& r : regions) {
            Rect cut = clearIntersect(r, bounds);
            if (clearEmpty(cut))
                continue;
            clearSpread(cut, [&](const Rect& part) {
                // When depth and stencil are both cleared, no old bits matter and whole words are
                // written by row copies. Otherwise each word must be read and merged.
                if (keep == 0) {
                    uint8_t bytes[4];
                    std::memcpy(bytes, &value, 4);
                    fillSurfaceRect(depth, part, bytes, 4);
                } else {
                    clearFillDepth(depth, part, value, keep);
                }
            });
        }
    }
    return kOk;
}

}  // namespace plat::gfx
