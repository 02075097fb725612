// Reading back the immediate-mode batches a draw list received: each draw
// command's mesh with the material command before it, its primitive kind and
// its vertices (position and stored colour) from the format's buffer; and the
// texts printed through the font layer. For the tests of the overlays and
// debug panels, which assert on what they drew.
#pragma once

#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderlist.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace prim_capture {

struct Vertex {
    float x, y, z;
    uint32_t colour;  // as stored: A8R8G8B8, halved when the batch halves
};

struct Batch {
    int32_t kind;  // the mesh's primitive type (0 triangle list, 2 lines, 3 line strip)
    int32_t format;
    const QoMaterial* material;
    std::vector<Vertex> vertices;

    // The rectangle a two-triangle batch covers, in virtual-screen units.
    float Left() const { return Extent(0, false); }
    float Top() const { return Extent(1, false); }
    float Width() const { return Extent(0, true) - Left(); }
    float Height() const { return Extent(1, true) - Top(); }
    uint32_t Colour() const { return vertices.empty() ? 0u : vertices[0].colour; }

private:
    float Extent(int axis, bool largest) const {
        float e = 0.0f;
        for (size_t i = 0; i < vertices.size(); ++i) {
            const float v = axis == 0 ? vertices[i].x : vertices[i].y;
            if (i == 0 || (largest ? v > e : v < e))
                e = v;
        }
        return e;
    }
};

// The stored form of an engine colour word drawn with the material.
inline uint32_t Stored(uint32_t colour, const QoMaterial* material) {
    const bool halve = material && material->textureHandle == 0 && material->kind != 168;
    return QoPrimConvertColour(colour, halve ? 1 : 0);
}

inline int32_t FormatOf(const QoRenderMesh* mesh) {
    if (!mesh || mesh->streams.Count() == 0)
        return -1;
    for (int32_t f = 0; f < kQoPrimFormats; ++f)
        if (QoPrimBuffers[f].buffer && QoPrimBuffers[f].buffer == mesh->streams[0].buffer)
            return f;
    return -1;
}

// Every draw of the list, blocks followed.
inline std::vector<Batch> Batches(const QoDrawList& list) {
    std::vector<Batch> out;
    const QoMaterial* material = nullptr;
    const QoDrawCmd* block = list.first;
    while (block) {
        const int32_t n = block == list.current ? list.count : kQoDrawListBlockCommands;
        const QoDrawCmd* next = nullptr;
        for (int32_t i = 0; i < n; ++i) {
            const QoDrawCmd& c = block[i];
            if (c.code == kQoCmdMaterial)
                material = static_cast<const QoMaterial*>(c.data);
            if (c.code != kQoCmdDrawMesh && c.code != kQoCmdDrawMeshFaded)
                continue;
            const auto* r = static_cast<const QoRenderMesh*>(c.data);
            const int32_t format = FormatOf(r);
            Batch b{r->primitiveType, format, material, {}};
            if (format >= 0 && QoPrimBuffers[format].base) {
                const QoPrimVtxDesc& d = QoPrimVtxDescs[format];
                const uint8_t* v = QoPrimBuffers[format].base + r->streams[0].baseOffset;
                for (int32_t k = 0; k < r->vertexCount; ++k, v += d.stride) {
                    Vertex x{};
                    std::memcpy(&x.x, v + d.position, 12);
                    if (d.colour != kQoPrimNoAttr)
                        std::memcpy(&x.colour, v + d.colour, 4);
                    b.vertices.push_back(x);
                }
            }
            out.push_back(b);
        }
        if (block != list.current)
            next = static_cast<const QoDrawCmd*>(block[kQoDrawListBlockCommands].data);
        block = next;
    }
    return out;
}

// The screen list's batches.
inline std::vector<Batch> ScreenBatches() { return Batches(QoRndrScreenList()->list); }

// The batches whose first colour is the stored colour.
inline std::vector<Batch> WithColour(const std::vector<Batch>& batches, uint32_t stored) {
    std::vector<Batch> out;
    std::copy_if(batches.begin(), batches.end(), std::back_inserter(out),
                 [&](const Batch& b) { return b.Colour() == stored; });
    return out;
}

// ---------------------------------------------------------------------------
// Printed texts

struct Print {
    std::string text;
    float x, y;  // the pen as set, in screen units
    uint32_t colour;
};
inline std::vector<Print>& Prints() {
    static std::vector<Print> prints;
    return prints;
}
inline void RecordPrint(const QoFontPrintRecord* p) {
    Prints().push_back({p->text, p->x, p->y, p->colour});
}
inline std::vector<std::string> PrintedTexts() {
    std::vector<std::string> out;
    for (const Print& p : Prints())
        out.push_back(p.text);
    return out;
}

// The material system, a render buffer and the prims with slot 0 in virtual
// units straight through, and a current font without glyphs (every
// character one unit of letter spacing wide, cells 8 high) whose prints are
// recorded.
class ScreenTest : public mtl_test::MtlTest {
protected:
    float scaleX = 1.0f, scaleY = 1.0f;
    QoQFntDrawBlock draw{};
    QoQFnt font{};

    void SetUp() override {
        MtlTest::SetUp();
        ScreenReset();
        GiveBuffer(1 << 18);
        ASSERT_EQ(QoMtlInitEx(32), 1);
        QoPrimInit();
        QoPrimSlots[0].coordStack[0] = 1;
        font.scaleX = &scaleX;
        font.scaleY = &scaleY;
        font.glyphHeight = 8.0f;
        font.letterSpacing = 1.0f;
        font.draw = &draw;
        QoQFntSetCurrent(&font);
        QoFontSetPrintHook(RecordPrint);
        Prints().clear();
    }
    void TearDown() override {
        ScreenReset();
        QoMtlShutdown();
        MtlTest::TearDown();
    }
    static void ScreenReset() {
        QoPrimSlotsResetForTests();
        QoPrimResetForTests();
        QoViewResetForTests();
        QoFontResetForTests();
    }
};

}  // namespace prim_capture
