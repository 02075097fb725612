/*
 * Fills vertex meshes for full-screen filter passes: one large triangle per filter level, a grid
 * of tiles, and polygon fans. Each builder opens the mesh's streams through a writer, which checks
 * element types and vertex counts first, then puts vertices by index and closes the streams. A
 * builder returns false without writing a vertex when the polygon or the mesh does not fit.
 * Positions are clip-space coordinates, and most builders shift them by half a pixel of the
 * target.
 */
#include "davade/qo3d/qofiltermesh.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qovtxstreams.h"

#include <cstring>

namespace {

constexpr int32_t kFilterMeshTypeFloat3 = 3;
constexpr int32_t kFilterMeshTypeColour = 9;
constexpr int32_t kFilterMeshTypeFloat2 = 2;
constexpr uint32_t kFilterMeshWhite = 0xFFFFFFFFu;
constexpr uint32_t kFilterMeshBlack = 0xFF000000u;

// The elements of one open mesh; vertices are written by index.
struct FilterMeshWriter {
    QoVtxStreamAccess access;
    QoVtxElementRef position, colour0, colour1, uv;
    bool open = false;

    // False (nothing left open) without a three-float position or with fewer
    // than `needed` vertices in a stream written.
    bool Begin(QoRenderMesh* mesh, int32_t needed) {
        // If the streams cannot be opened, `open` stays false and there is nothing to close.
        if (!QoVtxStreamsBegin(&access, mesh))
            return false;
        open = true;
        access.Element(0, &position);
        // Colours and texture coordinates are optional: a missing element, or one of another type,
        // gets a null base, and Put then skips it.
        if (!access.Element(2, &colour0) || colour0.type != kFilterMeshTypeColour)
            colour0 = {};
        if (!access.Element(4, &colour1) || colour1.type != kFilterMeshTypeColour)
            colour1 = {};
        if (!access.Element(5, &uv) || uv.type != kFilterMeshTypeFloat2)
            uv = {};
        bool ok =
            position.base && position.type == kFilterMeshTypeFloat3 && position.count >= needed;
        // Only the optional elements that are present must hold enough vertices; an absent one
        // does not fail the mesh.
        for (const QoVtxElementRef* e : {&colour0, &colour1, &uv})
            ok = ok && (!e->base || e->count >= needed);
        // The streams are already open by now, so a refusal has to close them before returning.
        if (!ok)
            End();
        return ok;
    }
    // The flag makes a second call harmless, since the streams are ended once per successful
    // begin.
    void End() {
        if (open)
            QoVtxStreamsEnd(&access);
        open = false;
    }
    // Needs a successful Begin and does not check the index, so callers must stay below the
    // `needed` count they passed there. Strides are in bytes, and memcpy asks no alignment of the
    // address.
    void Put(int32_t i, float x, float y, float z, float u, float v) {
        const float p[3] = {x, y, z};
        std::memcpy(position.base + size_t(i) * position.stride, p, sizeof p);
        if (colour0.base)
            std::memcpy(colour0.base + size_t(i) * colour0.stride, &kFilterMeshWhite, 4);
        if (colour1.base)
            std::memcpy(colour1.base + size_t(i) * colour1.stride, &kFilterMeshBlack, 4);
        if (uv.base) {
            const float t[2] = {u, v};
            std::memcpy(uv.base + size_t(i) * uv.stride, t, sizeof t);
        }
    }
};

}  // namespace

// Level 0 is the screen; levels from 1 up are squares that halve each time, so a top size of 256
// would give 64 at level 3 (256 >> 2). Other levels give 1 by 1. Neither result is below 1, which
// lets callers divide by it.
void QoFilterLevelSize(int32_t level, int32_t* width, int32_t* height) {
    int32_t w = 1, h = 1;
    if (level == 0) {
        w = QoScreenWidth;
        h = QoScreenHeight;
    } else if (level > 0 && level < kQoFilterLevels) {
        w = h = kQoFilterLevelTopSize >> (level - 1);
    }
    *width = w < 1 ? 1 : w;
    *height = h < 1 ? 1 : h;
}

bool QoFilterLevelTriangles(QoRenderMesh* mesh) {
    FilterMeshWriter w;
    if (!w.Begin(mesh, kQoFilterLevelVertices))
        return false;
    for (int32_t level = 0; level < kQoFilterLevels; ++level) {
        int32_t width, height;
        QoFilterLevelSize(level, &width, &height);
        // Clip space is 2 wide, so a pixel is 2 / width and this moves the triangle half a pixel
        // left, and the next line half a pixel up. Level 0 uses the screen size at the time of the
        // call, so a mesh built earlier keeps the old shift.
        const float ox = -1.0f / float(width);
        const float oy = 1.0f / float(height);
        const int32_t i = level * 3;
        // One triangle covers the whole square: its long edge passes through the corner (1, -1).
        // Texture coordinates run to 2 at the far points, so they reach exactly 1 at the square's
        // edge.
        w.Put(i, -1.0f + ox, 1.0f + oy, 0.0f, 0.0f, 0.0f);
        w.Put(i + 1, 3.0f + ox, 1.0f + oy, 0.0f, 2.0f, 0.0f);
        w.Put(i + 2, -1.0f + ox, -3.0f + oy, 0.0f, 0.0f, 2.0f);
    }
    w.End();
    return true;
}

bool QoFilterTileGrid(QoRenderMesh* mesh) {
    FilterMeshWriter w;
    if (!w.Begin(mesh, kQoFilterTileVertices))
        return false;
    int32_t width, height;
    QoFilterLevelSize(0, &width, &height);
    const float ox = -1.0f / float(width);
    const float oy = 1.0f / float(height);
    constexpr float kStep = 1.0f / float(kQoFilterTiles);
    int32_t i = 0;
    auto corner = [&](float fx, float fy) {
        // fy counts upwards and v downwards: fy = 1 gives y = 1, the top, with v = 0.
        w.Put(i++, 2.0f * fx - 1.0f + ox, 2.0f * fy - 1.0f + oy, kQoFilterTileDepth, fx, 1.0f - fy);
    };
    // Starts at the highest row, so tiles are stored from the top of the screen down and left to
    // right, six vertices each.
    for (int32_t row = kQoFilterTiles - 1; row >= 0; --row) {
        // Neighbouring tiles compute a shared edge with the same expression, so their corners
        // match exactly and leave no gaps.
        const float y0 = float(row) * kStep, y1 = float(row + 1) * kStep;
        for (int32_t column = 0; column < kQoFilterTiles; ++column) {
            const float x0 = float(column) * kStep, x1 = float(column + 1) * kStep;
            corner(x0, y1);
            corner(x1, y1);
            corner(x0, y0);
            corner(x0, y0);
            corner(x1, y1);
            corner(x1, y0);
        }
    }
    w.End();
    return true;
}

namespace {

// One level of a polygon fan from vertex `base` on; `offset` moves the
// positions by (ox, oy).
void FilterMeshPolygonLevel(FilterMeshWriter& w, int32_t base, const float (*p)[4], int32_t count,
                            float ox, float oy, bool uv) {
    int32_t i = base;
    auto put = [&](const float* q) {
        // Taken from the unshifted point, so the half-pixel offset moves positions only: x = -1
        // gives u = 0 and y = 1 gives v = 0.
        const float u = uv ? q[0] * 0.5f + 0.5f : 0.0f;
        const float v = uv ? 0.5f - q[1] * 0.5f : 0.0f;
        w.Put(i++, q[0] + ox, q[1] + oy, q[2], u, v);
    };
    // A fan around point 0: five points make the triangles 0-1-2, 0-2-3 and 0-3-4, nine vertices.
    for (int32_t t = 1; t + 1 < count; ++t) {
        put(p[0]);
        put(p[t]);
        put(p[t + 1]);
    }
    // The rest of the level's fixed block becomes triangles without area, so drawing the whole
    // block shows no vertices of an earlier polygon.
    while (i < base + kQoFilterPolygonLevelVertices)
        w.Put(i++, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

bool FilterMeshPolygonCount(const float (*points)[4], int32_t count) {
    // A fan of n points has n - 2 triangles, so this limit keeps it within the level's
    // kQoFilterPolygonSlots.
    return points && count >= 3 && count <= kQoFilterPolygonSlots + 2;
}

}  // namespace

bool QoFilterPolygonLevels(QoRenderMesh* mesh, const float (*points)[4], int32_t count) {
    FilterMeshWriter w;
    // The count is tested first, so an unusable polygon never opens the mesh.
    if (!FilterMeshPolygonCount(points, count) || !w.Begin(mesh, kQoFilterPolygonVertices))
        return false;
    for (int32_t level = 0; level < kQoFilterLevels; ++level) {
        int32_t width, height;
        QoFilterLevelSize(level, &width, &height);
        FilterMeshPolygonLevel(w, level * kQoFilterPolygonLevelVertices, points, count,
                               -1.0f / float(width), 1.0f / float(height), true);
    }
    w.End();
    return true;
}

bool QoFilterPolygonFan(QoRenderMesh* mesh, const float (*points)[4], int32_t count) {
    FilterMeshWriter w;
    if (!FilterMeshPolygonCount(points, count) || !w.Begin(mesh, kQoFilterPolygonLevelVertices))
        return false;
    // Fills a single block with no pixel shift, and with texture coordinates of zero.
    FilterMeshPolygonLevel(w, 0, points, count, 0.0f, 0.0f, false);
    w.End();
    return true;
}
