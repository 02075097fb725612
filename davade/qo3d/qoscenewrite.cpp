/*
 * Turns a scene description into file bytes by sending its fields through a visitor that appends
 * them to one growing buffer. QoSceneWriteBody fixes the order of tags and arrays, and
 * QoSceneWriteFile wraps that body with its length and the texture data. Names are added to the
 * table beforehand and referred to by offset.
 */
#include "davade/qo3d/qoscenewrite.h"

#include "davade/qo3d/qosceneformat.h"

#include <cstring>

namespace {

// Every value big-endian, in the visitor's order.
struct SceneWriteVisitor {
    std::vector<uint8_t> out;

    // Reads exactly four characters, so a tag must have at least four; no terminator or length is
    // written.
    void Tag(const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    }
    // Highest byte first: 0x01020304 is written as 01 02 03 04.
    void Word(uint32_t w) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(w >> s));
    }
    void operator()(uint8_t& x) { out.push_back(x); }
    void operator()(int8_t& x) { out.push_back(uint8_t(x)); }
    void operator()(char& x) { out.push_back(uint8_t(x)); }
    void operator()(uint16_t& x) { out.push_back(uint8_t(x >> 8)), out.push_back(uint8_t(x)); }
    void operator()(int16_t& x) {
        uint16_t u = uint16_t(x);
        (*this)(u);
    }
    void operator()(uint32_t& x) { Word(x); }
    void operator()(int32_t& x) { Word(uint32_t(x)); }
    // The bits are copied as they are, so the exact float value survives, NaN included.
    void operator()(float& x) {
        uint32_t u;
        std::memcpy(&u, &x, 4);
        Word(u);
    }
    void operator()(QoVec& v) { (*this)(v.x), (*this)(v.y), (*this)(v.z); }
    void operator()(QoVec4& v) { (*this)(v.x), (*this)(v.y), (*this)(v.z), (*this)(v.w); }
    void operator()(QoMtx& m) {
        for (auto& row : m.m)
            for (float& f : row)
                (*this)(f);
    }
    template <class T>
    void Array(QoArray<T>& a) {
        // An empty array still writes its count, four zero bytes.
        Word(a.Count());
        for (uint32_t i = 0; i < a.Count(); ++i)
            QoSceneVisit(*this, a[i]);
    }
};

}  // namespace

// Into an empty table "ab" goes at offset 1, after the leading zero byte, and the next name gets
// offset 4. Equal names are not merged: adding one twice gives two offsets.
uint32_t QoSceneDescAddName(QoSceneDesc& d, const char* name) {
    if (d.names.Count() == 0)
        QoSceneDescPush(d.names, '\0');
    uint32_t at = d.names.Count();
    for (const char* c = name;; ++c) {
        QoSceneDescPush(d.names, *c);
        if (!*c)
            break;
    }
    return at;
}

std::vector<uint8_t> QoSceneWriteBody(QoSceneDesc& d) {
    SceneWriteVisitor w;
    w.Tag("QO20");
    w(d.version), w(d.animRate);
    w.Tag("NTBL");
    w.Array(d.names);
    w.Tag("BNDS");
    w(d.boundsWords[0]), w(d.boundsWords[1]), w(d.bounds[0]), w(d.bounds[1]);
    QoSceneForEachChunk(d, [&](const char* tag, auto& array) {
        w.Tag(tag);
        w.Array(array);
    });
    w.Tag("TANB");
    w(d.texAnimVersion);
    w.Array(d.texAnimRecs);
    w.Array(d.texAnimChannels);
    w.Array(d.texAnimTextures);
    w.Tag("TSET");
    w.Array(d.texEntries);
    w.Tag("RMAP");
    w.Array(d.remap);
    w.Tag("LREC");
    w.Array(d.linked);
    w.Tag("EXTB");
    w(d.extraVersion);
    w.Array(d.extraRecs);
    w.Array(d.extraIndices);
    if (QoSceneHasCharSection(d)) {
        w.Tag(kQoSceneCharTag);
        QoSceneForEachCharChunk(d, [&](const char* tag, auto& array) {
            w.Tag(tag);
            w.Array(array);
        });
        // The optional chunks only when they hold something, so that a
        // model without them is written as before.
        QoSceneForEachCharTailChunk(d, [&](const char* tag, auto& array) {
            if (array.Count() == 0)
                return;
            w.Tag(tag);
            w.Array(array);
        });
    }
    return w.out;
}

std::vector<uint8_t> QoSceneWriteFile(QoSceneDesc& d, const std::vector<uint8_t>& textures) {
    std::vector<uint8_t> body = QoSceneWriteBody(d);
    SceneWriteVisitor w;
    // The length covers the body alone. A version 6 body of 100 bytes takes 4 + 100 + 4 = 108
    // bytes before the textures start.
    w.Word(uint32_t(body.size()));
    w.out.insert(w.out.end(), body.begin(), body.end());
    if (d.version < 7)
        w.Word(0xA5A5A5A5u);
    w.out.insert(w.out.end(), textures.begin(), textures.end());
    return w.out;
}
