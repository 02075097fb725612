#include "davade/qo3d/qosceneread.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneformat.h"
#include "davade/qofile/qobufreader.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace {

// Reads one value of each field type.
struct SceneReadVisitor {
    QoBufReader* r;
    void operator()(uint8_t& x) { QoBufReadByte(r, &x); }
    void operator()(int8_t& x) {
        uint8_t b;
        QoBufReadByte(r, &b);
        x = static_cast<int8_t>(b);
    }
    void operator()(uint16_t& x) { QoBufReadShortBE(r, &x); }
    void operator()(int16_t& x) { QoBufReadShortBE(r, &x); }
    void operator()(uint32_t& x) { QoBufReadIntBE(r, &x); }
    void operator()(int32_t& x) { QoBufReadIntBE(r, &x); }
    void operator()(float& x) { QoBufReadIntBE(r, &x); }
    void operator()(char& x) {
        uint8_t b;
        QoBufReadByte(r, &b);
        x = static_cast<char>(b);
    }
    void operator()(QoVec& x) { (*this)(x.x), (*this)(x.y), (*this)(x.z); }
    void operator()(QoVec4& x) { (*this)(x.x), (*this)(x.y), (*this)(x.z), (*this)(x.w); }
    void operator()(QoMtx& x) {
        for (auto& row : x.m)
            for (float& f : row)
                (*this)(f);
    }
};

// Counts the stored bytes of a record.
struct SceneSizeVisitor {
    uint32_t bytes = 0;
    template <class T>
    void operator()(T&) {
        bytes += sizeof(T);
    }
};

template <class T>
uint32_t SceneReadWireSize() {
    T probe{};
    SceneSizeVisitor v;
    QoSceneVisit(v, probe);
    return v.bytes;
}

// Reading past the data gives zeros, which would pass for empty arrays:
// every read is checked against the bytes left first.
bool SceneReadHas(QoBufReader* r, uint64_t bytes) { return QoBufReaderAvailable(r) >= bytes; }

bool SceneReadTag(QoBufReader* r, const char* tag) {
    if (!SceneReadHas(r, 4))
        return false;
    char got[4];
    QoBufReadBytes(r, got, 4);
    return std::memcmp(got, tag, 4) == 0;
}

template <class T>
void SceneReadSwap(T& value) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&value, b, sizeof(T));
}

// `noRoom`, when given, is set when the allocator refused the array.
template <class T>
bool SceneReadArray(QoBufReader* r, const QoAllocator* allocator, QoArray<T>& array,
                    bool* noRoom = nullptr) {
    uint32_t count = 0;
    if (!SceneReadHas(r, 4))
        return false;
    QoBufReadIntBE(r, &count);
    static const uint32_t wire = SceneReadWireSize<T>();
    if (uint64_t(count) * wire > QoBufReaderAvailable(r))
        return false;
    if (!array.Init(allocator, count, count)) {
        if (noRoom)
            *noRoom = true;
        return false;
    }
    if constexpr (std::is_arithmetic_v<T>) {
        // Plain values: one copy, then each turned into the machine's order.
        if (count) {
            QoBufReadBytes(r, array.GetAt(0), count * uint32_t(sizeof(T)));
            if constexpr (sizeof(T) > 1)
                for (uint32_t i = 0; i < count; ++i)
                    SceneReadSwap(array[i]);
        }
        return true;
    }
    SceneReadVisitor v{r};
    for (uint32_t i = 0; i < count; ++i) {
        array[i] = T{};
        QoSceneVisit(v, array[i]);
    }
    return true;
}

template <class T>
bool SceneReadChunk(QoBufReader* r, const QoAllocator* allocator, const char* tag,
                    QoArray<T>& array, bool* noRoom = nullptr) {
    return SceneReadTag(r, tag) && SceneReadArray(r, allocator, array, noRoom);
}

// The optional chunks at the end of the character-model section, each
// present when the next tag is its own. Bytes after them (chunks this
// reader does not know) are left unread. A chunk that cannot be read whole
// drops them all (the model loads without them).
void SceneReadCharTail(QoBufReader* r, QoSceneDesc* d, bool* noRoom) {
    char tag[4] = {};
    bool have = SceneReadHas(r, 4);
    if (have)
        QoBufReadBytes(r, tag, 4);
    bool ok = true;
    QoSceneForEachCharTailChunk(*d, [&](const char* own, auto& array) {
        if (!ok || !have || std::memcmp(tag, own, 4) != 0)
            return;
        ok = SceneReadArray(r, &d->allocator, array, noRoom);
        have = ok && SceneReadHas(r, 4);
        if (have)
            QoBufReadBytes(r, tag, 4);
    });
    if (!ok)
        QoSceneForEachCharTailChunk(*d, [](const char*, auto& array) { array.Free(); });
}

// The optional character-model section at the end of the body. A section
// that cannot be read whole is dropped (the scene loads without a
// skeleton); false only when the allocator has no room for it.
bool SceneReadCharSection(QoBufReader* r, QoSceneDesc* d) {
    if (!SceneReadHas(r, 4) || !SceneReadTag(r, kQoSceneCharTag))
        return true;
    bool ok = true;
    bool noRoom = false;
    QoSceneForEachCharChunk(*d, [&](const char* tag, auto& array) {
        ok = ok && SceneReadChunk(r, &d->allocator, tag, array, &noRoom);
    });
    if (!ok)
        QoSceneForEachCharChunk(*d, [](const char*, auto& array) { array.Free(); });
    else
        SceneReadCharTail(r, d, &noRoom);
    return !noRoom;
}

}  // namespace

int32_t QoSceneReadBody(QoBufReader* reader, QoSceneDesc* d, const QoAllocator* allocator) {
    if (!reader || !d || !allocator)
        return 0;
    d->allocator = *allocator;
    const QoAllocator* a = &d->allocator;
    SceneReadVisitor v{reader};
    if (!SceneReadTag(reader, "QO20") || !SceneReadHas(reader, 8))
        return 0;
    v(d->version), v(d->animRate);
    if (!SceneReadTag(reader, "NTBL") || !SceneReadArray(reader, a, d->names))
        return 0;
    if (d->names.Count() > 0 && d->names[d->names.Count() - 1] != '\0')
        return 0;
    if (!SceneReadTag(reader, "BNDS") || !SceneReadHas(reader, 32))
        return 0;
    v(d->boundsWords[0]), v(d->boundsWords[1]), v(d->bounds[0]), v(d->bounds[1]);
    bool ok = true;
    QoSceneForEachChunk(*d, [&](const char* tag, auto& array) {
        ok = ok && SceneReadChunk(reader, a, tag, array);
    });
    if (!ok || d->lightsA.Count() % 38 || d->lightsB.Count() % 41 || d->lightsC.Count() % 40)
        return 0;
    if (!SceneReadTag(reader, "TANB") || !SceneReadHas(reader, 4))
        return 0;
    v(d->texAnimVersion);
    if (!SceneReadArray(reader, a, d->texAnimRecs) ||
        !SceneReadArray(reader, a, d->texAnimChannels) ||
        !SceneReadArray(reader, a, d->texAnimTextures))
        return 0;
    if (!SceneReadChunk(reader, a, "TSET", d->texEntries) ||
        !SceneReadChunk(reader, a, "RMAP", d->remap) ||
        !SceneReadChunk(reader, a, "LREC", d->linked) || !SceneReadTag(reader, "EXTB") ||
        !SceneReadHas(reader, 4))
        return 0;
    v(d->extraVersion);
    if (!SceneReadArray(reader, a, d->extraRecs) || !SceneReadArray(reader, a, d->extraIndices))
        return 0;
    return SceneReadCharSection(reader, d) ? 1 : 0;
}

QoScene* QoSceneLoad(QoBufReader* reader, uintptr_t* cursor, uintptr_t end) {
    if (!reader || !cursor)
        return nullptr;
    QoAllocator arena = QoAllocatorArena(cursor, end);
    void* block = QoMemArenaAlloc(&arena, sizeof(QoSceneDesc), 16);
    if (!block)
        return nullptr;
    auto* d = new (block) QoSceneDesc();
    if (!QoSceneReadBody(reader, d, &arena))
        return nullptr;
    return QoSceneBuild(d, &d->allocator);
}
