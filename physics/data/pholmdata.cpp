/*
 * Turns a loaded physics data block into a header of typed record arrays that the caller can index
 * directly. PholmData_Prepare reads the version word, decides whether bytes need swapping and lets
 * PholmData_ReadArrays run one reader per array in the fixed order of that version. The readers
 * share a PholmDataStream: a bounded cursor over the block and a bump allocator over the caller's
 * memory, each with a failure flag that stays set. Lists are used in place where possible, so the
 * block has to outlive the header. After reading, PholmData_Validate checks indices and counts,
 * pholmDataFinish upgrades older data, and the block is marked by a negated version word and a
 * table entry.
 */
#include "physics/data/pholmdata.h"

#include "davade/qofile/qofile.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"

#include <cmath>
#include <cstring>

namespace {

// When set, an array has just its count: no version word and no padding, and its version is taken
// as the current one. Applies to every later read until changed.
int g_pholmDataSkipArrayVersions = 0;
// When set, the version word is absent but the padding after the count remains. It has no effect
// while g_pholmDataSkipArrayVersions is set.
int g_pholmDataSkipVersionWord = 0;

// Blocks prepared so far and their records: a block's negated version word
// alone could be forged by the file, so only a block found here counts as
// prepared.
constexpr int kPholmDataPreparedSlots = 64;
// Pairs a block's address with the header built from it; a null block marks a free slot.
struct PholmDataPrepared {
    const void* block;
    PholmDataHeader* header;
};
PholmDataPrepared g_pholmDataPrepared[kPholmDataPreparedSlots];
// Next slot to fill. It wraps at the end of the table, so the 65th prepared block takes over the
// slot of the first, which is then no longer found.
int g_pholmDataPreparedNext = 0;

// Index limits of the records (16-bit counts, signed 16-bit indices).
constexpr int32_t kPholmDataMaxCount = 0x7FFF;

// Rounds up to a multiple of 16: 0 stays 0, 1 becomes 16, 16 stays 16, 20 becomes 32.
inline size_t pholmDataAlign16(size_t n) { return (n + 15) & ~size_t(15); }

}  // namespace

// ---- The bounded reader ---------------------------------------------------------

struct PholmDataReader {
    const uint8_t* base = nullptr;
    size_t size = 0;
    // Offset of the next byte to read. It never passes size, which keeps the subtraction in Has
    // from wrapping.
    size_t at = 0;
    // Reverses the bytes of each value read through Bytes.
    bool swap = false;
    // Once set it stays set: every later read yields zeros and does not move the cursor, so
    // callers may read a whole record and test once afterwards.
    bool failed = false;

    bool Has(size_t n) {
        // Compares against the bytes left rather than testing at + n, which could wrap for a huge
        // n taken from the file.
        if (failed || n > size - at) {
            failed = true;
            return false;
        }
        return true;
    }
    // Reads one value of n bytes. With swapping on the whole range is reversed, so n has to be the
    // size of a single number, not of a struct or an array.
    void Bytes(void* out, size_t n) {
        if (!Has(n)) {
            // A failed read still fills the output, so no caller works with uninitialised data.
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, base + at, n);
        if (swap)
            for (size_t i = 0; i < n / 2; ++i) {
                // Exchanges the outer bytes inwards: 00 00 00 13 in the file becomes 13 00 00 00
                // in memory. A single byte takes no step here.
                auto* o = static_cast<uint8_t*>(out);
                const uint8_t t = o[i];
                o[i] = o[n - 1 - i];
                o[n - 1 - i] = t;
            }
        at += n;
    }
    uint32_t U32() {
        uint32_t v;
        Bytes(&v, 4);
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32() {
        const uint32_t u = U32();
        float f;
        // Goes through the integer so that the swapped bits are copied unchanged into the float.
        std::memcpy(&f, &u, 4);
        return f;
    }
    uint16_t U16() {
        uint16_t v;
        Bytes(&v, 2);
        return v;
    }
    int16_t I16() { return int16_t(U16()); }
    uint8_t U8() {
        uint8_t v;
        Bytes(&v, 1);
        return v;
    }
    void Skip(size_t n) {
        if (Has(n))
            at += n;
    }
    void Align16() {
        // Rounds the offset, not the address. The two agree because PholmData_Prepare insists on a
        // block that starts on a 16-byte boundary.
        const size_t next = pholmDataAlign16(at);
        if (next > size)
            failed = true;
        else
            at = next;
    }
    // The bytes at the cursor when n of them are left, else null (failed).
    const uint8_t* Here(size_t n) { return Has(n) ? base + at : nullptr; }
};

// ---- The bump allocator -----------------------------------------------------------

struct PholmDataBump {
    // Next free byte. PholmHullData::BuildNeighbours also advances it directly, without going
    // through Alloc.
    uint8_t* cursor;
    uint8_t* limit;
    // Stays set after the first request that does not fit, so a smaller later request cannot
    // succeed and hide the gap.
    bool failed = false;

    // n bytes (rounded up to 16), zeroed; null when past the limit.
    void* Alloc(size_t n) {
        if (failed)
            return nullptr;
        // The cursor itself may stand off a boundary after a hull's
        // neighbour list.
        uint8_t* start = reinterpret_cast<uint8_t*>(
            pholmDataAlign16(reinterpret_cast<uintptr_t>(cursor)));
        // A request for 0 bytes still takes 16, so an empty array gets a non-null pointer and null
        // can mean failure. A request for 20 bytes takes 32.
        const size_t rounded = pholmDataAlign16(n ? n : 1);
        if (start > limit || rounded > size_t(limit - start)) {
            failed = true;
            return nullptr;
        }
        void* block = start;
        cursor = start;
        // The readers rely on this zeroing: pointers and fields they do not set are null or zero,
        // and copied names get their terminator from it.
        std::memset(block, 0, rounded);
        cursor += rounded;
        return block;
    }
    template <class T>
    T* Array(int32_t n) {
        // Takes the count as it is, so callers have to rule out negative values first.
        // Constructors are not run; elements start as zero bytes.
        return static_cast<T*>(Alloc(sizeof(T) * size_t(n)));
    }
};

// What the array readers pass along: the source, the destination, the header being filled and the
// versions that pholmDataFinish needs once reading is over.
struct PholmDataStream {
    PholmDataReader r;
    PholmDataBump bump;
    PholmDataHeader* h = nullptr;
    // Version of the entity array as read; up to 15, pholmDataFinish has to work out the owned
    // marks.
    int32_t entityVersion = kPholmDataEntityVersion;
    // Version of the joint array as read; below the current one, pholmDataFinish moves the joint
    // ends into body frames.
    int32_t jointVersion = kPholmDataJointVersion;
    bool Failed() const { return r.failed || bump.failed; }
};

namespace {

// An array's count and version; false (failed) for a count outside 0 to
// `maxCount`.
bool pholmDataHead(PholmDataStream* c, int32_t* count, int32_t* version, int32_t current,
                   int32_t maxCount = kPholmDataMaxCount) {
    *count = c->r.I32();
    *version = current;
    // With both switches off, a count at offset 100 is followed by the version at 104 and the
    // elements at 112. With g_pholmDataSkipArrayVersions set, the elements start at 104.
    if (!g_pholmDataSkipArrayVersions) {
        if (!g_pholmDataSkipVersionWord)
            *version = c->r.I32();
        c->r.Align16();
    }
    // Checked before any caller allocates, so a corrupt count cannot reach the bump allocator.
    if (*count < 0 || *count > maxCount)
        c->r.failed = true;
    return !c->Failed();
}

// Elements in place: current version, no swapping and a 16-byte aligned
// start; the reader skips them.
template <class T>
const T* pholmDataInPlace(PholmDataStream* c, int32_t count, bool current) {
    // Null here is not a failure by itself: the reader has not moved, and the caller can still
    // copy the elements one by one.
    if (!current || c->r.swap || (reinterpret_cast<uintptr_t>(c->r.base + c->r.at) & 15))
        return nullptr;
    // Null from here does mean failure, as Here has set the flag. A count of 0 gives a non-null
    // pointer at the cursor.
    const uint8_t* at = c->r.Here(sizeof(T) * size_t(count));
    if (at)
        c->r.at += sizeof(T) * size_t(count);
    return reinterpret_cast<const T*>(at);
}

// A list of `count` plain values (floats or integers of one size), in place
// when allowed, else copied (and swapped value by value).
template <class T>
const T* pholmDataList(PholmDataStream* c, int64_t count, int valueBytes, bool inPlace) {
    // Each list starts on a 16-byte boundary, even an empty one, so a list the caller has no use
    // for must still be walked to keep the cursor right.
    c->r.Align16();
    // Counts arrive as 64-bit values, so a product such as vertexCount * 3 is tested here before
    // it could overflow.
    if (count < 0 || count > 0x3FFFFFFF || c->Failed()) {
        c->r.failed = true;
        return nullptr;
    }
    const size_t bytes = sizeof(T) * size_t(count);
    // Tested before allocating, so a count larger than the block fails without taking bump memory.
    if (!c->r.Has(bytes))
        return nullptr;
    // In-place lists point into the block and take no bump memory. Callers that mean to write to
    // the list pass false for inPlace.
    if (inPlace && !c->r.swap) {
        const T* at = reinterpret_cast<const T*>(c->r.base + c->r.at);
        c->r.at += bytes;
        return at;
    }
    auto* out = static_cast<uint8_t*>(c->bump.Alloc(bytes));
    if (!out)
        return nullptr;
    // valueBytes is the size of one number, not of T: a list of four-float vectors uses 4, so each
    // float is swapped on its own. The bytes of T have to be made up of numbers of that one size.
    for (size_t i = 0; i < bytes; i += size_t(valueBytes))
        c->r.Bytes(out + i, size_t(valueBytes));
    return reinterpret_cast<const T*>(out);
}

// ---- Names and matrices -----------------------------------------------------------

void pholmDataReadNameList(PholmDataStream* c, int32_t count) {
    auto* names = c->bump.Array<const char*>(count);
    // Set before the strings are read; if reading stops early the remaining entries are null and
    // the whole preparation fails.
    c->h->names = {names, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        const uint32_t length = c->r.U32();
        // The length comes from the file, so the characters are checked to be there before memory
        // is taken for the copy.
        const uint8_t* at = c->r.Here(length);
        if (!at)
            return;
        // The stored characters have no terminator that is relied on. The extra byte is already
        // zero from Alloc, so a name of 16 characters takes 32 bytes and ends properly.
        auto* copy = static_cast<char*>(c->bump.Alloc(size_t(length) + 1));
        if (!copy)
            return;
        std::memcpy(copy, at, length);
        // Names follow each other without padding; the next length starts right after the last
        // character.
        c->r.at += length;
        names[i] = copy;
    }
}

void pholmDataReadNames(PholmDataStream* c) {
    int32_t count, version;
    if (!pholmDataHead(c, &count, &version, kPholmDataNamesVersion))
        return;
    pholmDataReadNameList(c, count);
}

void pholmDataReadMatrixElements(PholmDataStream* c, int32_t count, bool current) {
    // The header then points at the matrices inside the block itself.
    if (const QoMtx* in = pholmDataInPlace<QoMtx>(c, count, current)) {
        c->h->matrices = {const_cast<QoMtx*>(in), count};
        return;
    }
    // Reached for an older version, swapped data or a start off a 16-byte boundary. It is also
    // reached after a failed bounds check, where the loop then does nothing.
    auto* m = c->bump.Array<QoMtx>(count);
    c->h->matrices = {m, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i)
        for (int k = 0; k < 16; ++k)
            m[i].m[k / 4][k % 4] = c->r.F32();
}

void pholmDataReadMatrices(PholmDataStream* c) {
    int32_t count, version;
    if (pholmDataHead(c, &count, &version, kPholmDataMatricesVersion))
        pholmDataReadMatrixElements(c, count, version == kPholmDataMatricesVersion);
}

// ---- Entities ---------------------------------------------------------------------

void pholmDataEntityDefaults(PholmEntityRecord* e) {
    *e = {};
    // Starting values for fields that a given version does not store; the reader overwrites those
    // it finds in the file.
    e->mass = 1.0f;
    e->matrix = -1;
    e->reserved17 = 1;
    e->kind = 1;
    e->inertiaMode = 2;
}

// One entity of array version v (9 to 20, or 0); *hasList for a list
// marker of the current forms.
void pholmDataReadEntity(PholmDataReader* r, PholmEntityRecord* e, int32_t v, bool* hasList) {
    pholmDataEntityDefaults(e);
    *hasList = false;
    // Each branch follows the stored layout of its range byte for byte. A field read or skipped
    // wrongly shifts every entity after it, since records carry no size.
    if (v >= 19) {
        e->mass = r->F32();
        e->clothParameter = r->F32();
        e->unused = r->F32();
        e->name = r->I16();
        e->matrix = r->I16();
        e->motion = r->U8();
        e->reserved17 = r->U8();
        e->reserved18 = r->U8();
        e->massMode = r->U8();
        e->owned = r->U8();
        e->kind = r->U8();
        e->inertiaMode = r->U8();
        e->large = r->U8();
        for (float& f : e->inertia)
            f = r->F32();
        *hasList = r->U32() != 0;
        e->clothCount = r->U8();
        e->positionOnly = r->U8();
        r->Skip(2);
        // The byte is present in version 19 but not used; it counts from version 20 on.
        if (v == 19)
            e->positionOnly = 0;
    } else if (v >= 16) {
        e->mass = r->F32();
        e->clothParameter = r->F32();
        e->unused = r->F32();
        e->name = r->I16();
        e->matrix = r->I16();
        e->motion = r->U8();
        e->reserved17 = r->U8();
        e->reserved18 = r->U8();
        e->massMode = r->U8();
        e->owned = r->U8();
        e->kind = r->U8();
        if (v >= 17) {
            e->inertiaMode = r->U8();
            e->large = r->U8();
            for (float& f : e->inertia)
                f = r->F32();
            // Versions 17 and 18 have four bytes here that are passed over; hasList stays false,
            // so no list is read for them.
            r->Skip(4);
            // As with positionOnly in version 19, the byte is consumed but its value is dropped.
            if (v == 17)
                e->large = 0;
        } else {
            e->large = r->U8();
            e->large = 0;
            r->Skip(1);
        }
    } else if (v >= 13) {
        e->mass = r->F32();
        e->clothParameter = r->F32();
        e->unused = r->F32();
        e->name = r->I16();
        e->matrix = r->I16();
        e->motion = r->U8();
        e->reserved17 = r->U8();
        e->reserved18 = r->U8();
        if (v >= 14)
            e->massMode = r->U8();
    } else if (v >= 10 || v == 0) {
        e->mass = r->F32();
        e->name = r->I16();
        e->matrix = r->I16();
        e->motion = r->U8();
        r->Skip(1);
        e->reserved17 = r->U8();
        r->Skip(1);
        // This layout has neither value, so both are set to zero.
        e->clothParameter = e->unused = 0.0f;
        e->reserved18 = 3;
        e->massMode = 0;
    } else {  // 9
        // Indices are 32-bit in this form. Narrowing keeps -1 as -1, so "none" survives.
        e->name = int16_t(r->I32());
        e->matrix = int16_t(r->I32());
        const uint8_t b = r->U8();
        e->mass = r->F32();
        const uint8_t cFlag = r->U8(), d = r->U8(), eFlag = r->U8();
        r->Skip(1);
        e->reserved17 = r->U8();
        // A run of bytes whose length is in the file; Skip fails when it reaches past the end of
        // the block.
        const uint32_t length = r->U32();
        r->Skip(length);
        // Folds four flags into one motion value. With b = 1 and cFlag = 1 this gives 3, which the
        // last step of this function turns into 2 for version 9; with b = 1 and no other flag it
        // gives 1.
        e->motion = b == 0 ? 0 : cFlag ? 3 : (d || eFlag) ? 2 : 1;
    }
    // These closing steps overrule whatever the branches above left, so an older entity ends with
    // the same values whichever layout it came from.
    if (v <= 16) {
        e->inertiaMode = 2;
        e->large = 0;
    }
    if (v <= 15) {
        e->kind = 1;
        e->owned = 0;
        e->clothList = nullptr;
        e->clothCount = 0;
    }
    // Motion 3 is accepted from version 15 on; in older data it is read as 2.
    if (v <= 14 && e->motion == 3)
        e->motion = 2;
}

void pholmDataReadEntityElements(PholmDataStream* c, int32_t count, int32_t version) {
    // Version 0 is let through and read with the layout of versions 10 to 12; 1 to 8 and anything
    // newer than the current version fail.
    if (version > kPholmDataEntityVersion || (version < 9 && version != 0)) {
        c->r.failed = true;
        return;
    }
    c->entityVersion = version;
    auto* e = c->bump.Array<PholmEntityRecord>(count);
    // Remembers which entities have a list, because the lists are stored after the last record and
    // not beside their own. These flags stay in bump memory, as nothing is given back.
    auto* lists = c->bump.Array<uint8_t>(count);
    c->h->entities = {e, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        bool hasList;
        pholmDataReadEntity(&c->r, &e[i], version, &hasList);
        lists[i] = hasList;
    }
    // Second pass, in record order, since that is the order of the lists in the block.
    for (int32_t i = 0; i < count && !c->Failed(); ++i)
        if (lists[i])
            e[i].clothList = pholmDataList<uint16_t>(c, e[i].clothCount, 2, true);
}

void pholmDataReadEntities(PholmDataStream* c) {
    int32_t count, version;
    if (pholmDataHead(c, &count, &version, kPholmDataEntityVersion))
        pholmDataReadEntityElements(c, count, version);
}

// ---- Shapes -----------------------------------------------------------------------

void pholmDataReadShape(PholmDataReader* r, PholmShapeRecord* s, int32_t v) {
    *s = {};
    // Values for a shape without the field; -1 as an index means none, where the zeros set above
    // would mean element 0.
    s->extra = -1.0f;
    s->matrix = -1;
    s->data = -1;
    // Version 9 puts kind, owner and matrix ahead of the sizes and stores integers in 32 bits;
    // later versions start with the sizes.
    if (v == 9) {
        s->kind = uint8_t(r->I32());
        s->owner = int16_t(r->I32());
        s->matrix = int16_t(r->I32());
        s->a = r->F32();
        s->b = r->F32();
        s->c = r->F32();
        s->data = int16_t(r->I32());
        r->Skip(1);
    } else {
        s->a = r->F32();
        s->b = r->F32();
        s->c = r->F32();
        if (v >= 18)
            s->extra = r->F32();
        if (v >= 13) {
            s->owner = r->I16();
            s->matrix = r->I16();
            s->data = r->I16();
            s->category = r->U16();
        } else {
            // Versions 10 to 12 have 32-bit indices and no category, which stays 0.
            s->owner = int16_t(r->I32());
            s->matrix = int16_t(r->I32());
            s->data = int16_t(r->I32());
        }
        if (v >= 17) {
            s->userByte = r->U8();
            s->flags = r->U8();
            s->material = r->U8();
            s->kind = r->U8();
            r->Skip(4);
            // Version 17 does not store extra, so it takes the first size. Versions before it keep
            // -1.
            if (v == 17)
                s->extra = s->a;
        } else if (v >= 14) {
            s->flags = r->U8();
            s->material = r->U8();
            s->kind = r->U8();
            r->Skip(1);
        } else if (v == 13) {
            s->material = r->U8();
            s->kind = r->U8();
            r->Skip(2);
        } else {
            s->kind = r->U8();
            r->Skip(3);
        }
    }
    // For terrains up to version 15 the stored sizes are read to keep the cursor right, then
    // replaced by 1.
    if (v <= 15 && s->kind == kPholmShapeRecordTerrain)
        s->a = s->b = s->c = 1.0f;
}

void pholmDataReadShapeElements(PholmDataStream* c, int32_t count, int32_t version) {
    // The lower bound keeps out versions that none of the layouts in pholmDataReadShape covers.
    if (version > kPholmDataShapeVersion || version < 9) {
        c->r.failed = true;
        return;
    }
    auto* s = c->bump.Array<PholmShapeRecord>(count);
    c->h->shapes = {s, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i)
        pholmDataReadShape(&c->r, &s[i], version);
}

void pholmDataReadShapes(PholmDataStream* c) {
    int32_t count, version;
    if (pholmDataHead(c, &count, &version, kPholmDataShapeVersion))
        pholmDataReadShapeElements(c, count, version);
}

// ---- Joints -----------------------------------------------------------------------

void pholmDataReadJoint(PholmDataReader* r, PholmJointRecord* j) {
    // All versions that come through pholmDataReadJoints share this layout; what differs in older
    // ones is the space the points and rotations are in, which pholmDataFinish settles.
    for (float& f : j->pointA)
        f = r->F32();
    for (float& f : j->pointB)
        f = r->F32();
    for (float& f : j->rotationA)
        f = r->F32();
    for (float& f : j->rotationB)
        f = r->F32();
    for (float& f : j->cone)
        f = r->F32();
    for (float& f : j->limits)
        f = r->F32();
    j->bodyA = r->I16();
    j->bodyB = r->I16();
    j->kind = r->U8();
    j->bodiesCollide = r->U8();
    j->mode1 = r->U8();
    j->mode2 = r->U8();
}

// The oldest form: kind, point A, two body indices, the collide byte and
// one rotation for both ends.
void pholmDataReadOldJoint(PholmDataReader* r, PholmJointRecord* j) {
    *j = {};
    j->kind = uint8_t(r->I32());
    for (float& f : j->pointA)
        f = r->F32();
    r->Skip(12);
    j->bodyA = int16_t(r->I32());
    j->bodyB = int16_t(r->I32());
    r->Skip(36);
    r->Skip(6);
    // The byte is taken as signed, so 1 gives 1 while 0 and 0xFF (-1) give 0.
    j->bodiesCollide = int8_t(r->U8()) > 0 ? 1 : 0;
    for (float& f : j->rotationA)
        f = r->F32();
    // The single stored rotation is in world space. pholmDataFinish later moves each copy into the
    // frame of its own body, where the two usually differ.
    std::memcpy(j->rotationB, j->rotationA, sizeof j->rotationB);
}

void pholmDataReadJoints(PholmDataStream* c) {
    int32_t count, version;
    if (!pholmDataHead(c, &count, &version, kPholmDataJointVersion))
        return;
    if (version > kPholmDataJointVersion) {
        c->r.failed = true;
        return;
    }
    // Kept for pholmDataFinish, which cannot convert here because, in version 16 to 19 blocks,
    // controllers and other arrays are still to come.
    c->jointVersion = version;
    auto* j = c->bump.Array<PholmJointRecord>(count);
    c->h->joints = {j, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i)
        pholmDataReadJoint(&c->r, &j[i]);
}

// ---- Controllers --------------------------------------------------------------------

void pholmDataReadControllers(PholmDataStream* c) {
    int32_t count, version;
    if (!pholmDataHead(c, &count, &version, kPholmDataControllerVersion))
        return;
    if (version > kPholmDataControllerVersion) {
        c->r.failed = true;
        return;
    }
    auto* k = c->bump.Array<PholmControllerRecord>(count);
    c->h->controllers = {k, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        k[i].type = c->r.U8();
        k[i].bodyCount = c->r.U8();
        k[i].jointCount = c->r.U8();
        k[i].breakable = c->r.U8();
        k[i].firstBody = c->r.I16();
        k[i].firstJoint = c->r.I16();
        k[i].makeOnLoad = c->r.U8();
        c->r.Skip(1);
        k[i].reserved = 0;
    }
    // Before version 3 the first indices follow the records as two one-element lists per
    // controller, each on its own 16-byte boundary. They replace the values read in the loop
    // above.
    if (version < 3)
        for (int32_t i = 0; i < count && !c->Failed(); ++i) {
            const int16_t* body = pholmDataList<int16_t>(c, 1, 2, false);
            const int16_t* joint = pholmDataList<int16_t>(c, 1, 2, false);
            if (body && joint) {
                k[i].firstBody = *body;
                k[i].firstJoint = *joint;
            }
        }
}

// ---- Meshes -------------------------------------------------------------------------

void pholmDataReadMeshArray(PholmDataStream* c, PholmDataArray<PholmMeshRecord>* out) {
    int32_t count, version;
    if (!pholmDataHead(c, &count, &version, kPholmDataMeshVersion))
        return;
    if (version != kPholmDataMeshVersion) {
        c->r.failed = true;
        return;
    }
    auto* m = c->bump.Array<PholmMeshRecord>(count);
    *out = {m, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        // The markers are not needed, as the counts alone tell how long each list is.
        c->r.Skip(16);  // the four list markers
        m[i].mesh.indexCount = c->r.I32();
        m[i].mesh.vertexCount = c->r.I32();
        m[i].extraCount = c->r.I32();
        m[i].mesh.polygonCount = c->r.I32();
    }
    // The lists come after the last record, mesh by mesh, in the order indices, positions,
    // polygons, extra. A negative count is caught in pholmDataList.
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        PholmMeshData& d = m[i].mesh;
        d.indices = pholmDataList<int32_t>(c, d.indexCount, 4, true);
        // Widened before multiplying: a vertexCount of 0x7FFFFFFF times 3 would overflow 32 bits
        // and might look like a valid count.
        d.restPositions = pholmDataList<float>(c, int64_t(d.vertexCount) * 3, 4, true);
        d.polygons = pholmDataList<PholmMeshPolygon>(c, d.polygonCount, 4, true);
        m[i].extra = pholmDataList<int32_t>(c, m[i].extraCount, 4, true);
    }
}

// ---- Splines ------------------------------------------------------------------------

void pholmDataReadSplines(PholmDataStream* c) {
    int32_t count, version;
    if (!pholmDataHead(c, &count, &version, kPholmDataSplineVersion))
        return;
    if (version != kPholmDataSplineVersion) {
        c->r.failed = true;
        return;
    }
    auto* s = c->bump.Array<PholmSplineData>(count);
    // Six list lengths per spline, needed only while reading; spline i has its own at i * 6 to i *
    // 6 + 5.
    auto* counts = c->bump.Array<uint32_t>(count * 6);
    c->h->splines = {s, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        c->r.Skip(24);
        for (int k = 0; k < 6; ++k)
            counts[i * 6 + k] = c->r.U32();
        s[i].wall = c->r.U8();
        c->r.Skip(63);
        // pointCount is a 16-bit field, so a larger count would be cut off when stored below.
        if (counts[i * 6] > 0xFFFF)
            c->r.failed = true;
    }
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        const uint32_t* n = counts + i * 6;
        // Points are stored as four floats and handed out as three, so they cannot be used in
        // place.
        const float* stored = pholmDataList<float>(c, int64_t(n[0]) * 4, 4, false);
        auto* points = c->bump.Array<float>(int32_t(n[0]) * 3);
        if (!stored || !points)
            return;
        // Drops the fourth float of each point: point 2 moves from float 8 to float 6.
        for (uint32_t p = 0; p < n[0]; ++p)
            std::memcpy(points + p * 3, stored + p * 4, 12);
        s[i].points = points;
        s[i].pointCount = uint16_t(n[0]);
        // The five remaining lists are not kept. They are walked just to bring the cursor to the
        // next spline, and asked for in place so that they take no bump memory unless swapping is
        // on.
        pholmDataList<float>(c, int64_t(n[1]) * 4, 4, true);
        pholmDataList<float>(c, int64_t(n[2]) * 4, 4, true);
        for (int k = 3; k < 6; ++k)
            pholmDataList<uint16_t>(c, n[k], 2, true);
    }
}

// ---- Tile maps ----------------------------------------------------------------------

void pholmDataReadTileMaps(PholmDataStream* c) {
    int32_t count, version;
    if (!pholmDataHead(c, &count, &version, kPholmDataTileMapVersion))
        return;
    if (version != kPholmDataTileMapVersion) {
        c->r.failed = true;
        return;
    }
    auto* t = c->bump.Array<PholmTileMapData>(count);
    c->h->tileMaps = {t, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        t[i].cellX = c->r.F32();
        t[i].cellZ = c->r.F32();
        t[i].columns = c->r.I16();
        t[i].rows = c->r.I16();
        t[i].copy = c->r.U8();
        c->r.Skip(7);
        t[i].tileCount = c->r.I32();
        c->r.Skip(8);
    }
    // A tile is four 4-byte values, so the list is sized and swapped as floats and then viewed as
    // PholmTile.
    for (int32_t i = 0; i < count && !c->Failed(); ++i)
        t[i].tiles = reinterpret_cast<const PholmTile*>(
            pholmDataList<float>(c, int64_t(t[i].tileCount) * 4, 4, true));
}

// ---- Convex hulls -------------------------------------------------------------------

void pholmDataReadHulls(PholmDataStream* c) {
    int32_t count, version;
    if (!pholmDataHead(c, &count, &version, kPholmDataHullVersion))
        return;
    if (version != kPholmDataHullVersion) {
        c->r.failed = true;
        return;
    }
    auto* h = c->bump.Array<PholmHullData>(count);
    c->h->hulls = {h, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        for (int k = 0; k < 16; ++k)
            h[i].frame.m[k / 4][k % 4] = c->r.F32();
        h[i].vertexCount = c->r.U16();
        h[i].faceCount = c->r.U16();
        h[i].faceIndexCount = c->r.U32();
        h[i].vertexFaceCount = c->r.U16();
        c->r.Skip(6);
    }
    // Second pass over the lists, which follow the last hull record. Each hull's neighbour data is
    // built before the next hull's lists are read.
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        PholmHullData& d = h[i];
        // Vertices are always copied: the neighbour build writes their w words.
        d.vertices = const_cast<PholmVec*>(pholmDataList<PholmVec>(c, d.vertexCount, 4, false));
        d.faces = pholmDataList<PholmHullFace>(c, d.faceCount, 2, true);
        d.faceIndices = pholmDataList<uint16_t>(c, d.faceIndexCount, 2, true);
        d.facePlanes = pholmDataList<PholmVec>(c, d.faceCount, 4, true);
        d.vertexFaces = pholmDataList<uint16_t>(c, d.vertexFaceCount, 2, true);
        // The lists have to be complete before FacesValid and BuildNeighbours look at them.
        if (c->Failed())
            return;
        // The stored vertex-face list is set aside and the fields are cleared, so that FacesValid
        // and BuildNeighbours run on the hull without it.
        const uint16_t vertexFaces = d.vertexFaceCount;
        const uint16_t* vertexFaceList = d.vertexFaces;
        d.vertexFaces = nullptr;
        d.vertexFaceCount = 0;
        // FacesValid comes first, so neighbours are not built from faces that fail it.
        // BuildNeighbours takes its memory straight from the bump range, which is why it gets the
        // cursor by address.
        if (!d.FacesValid() ||
            !PholmHullData::BuildNeighbours(&d, &c->bump.cursor, c->bump.limit)) {
            c->r.failed = true;
            return;
        }
        // A stored list with at least one entry goes back in; otherwise the fields keep what they
        // hold after the neighbour build.
        if (vertexFaces) {
            d.vertexFaces = vertexFaceList;
            d.vertexFaceCount = vertexFaces;
        }
    }
}

// ---- Terrains -----------------------------------------------------------------------

void pholmDataReadTerrains(PholmDataStream* c) {
    int32_t count, version;
    if (!pholmDataHead(c, &count, &version, kPholmDataTerrainVersion))
        return;
    if (version != kPholmDataTerrainVersion) {
        c->r.failed = true;
        return;
    }
    auto* t = c->bump.Array<PholmTerrainData>(count);
    // Says for each terrain whether an edge word list is present in the block.
    auto* edges = c->bump.Array<uint8_t>(count);
    c->h->terrains = {t, count};
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        t[i].dataByte0 = c->r.U8();
        t[i].dataByte2 = c->r.U8();
        edges[i] = c->r.U8();
        c->r.Skip(1);
        t[i].dataWord1 = c->r.I16();
        t[i].dataWord2 = c->r.I16();
        t[i].quadCount = c->r.I32();
        t[i].vertexCount = c->r.I32();
        t[i].nodeCount = c->r.I32();
        t[i].materialCount = c->r.I32();
        t[i].leafCount = c->r.U16();
        c->r.Skip(2);
        c->r.Skip(24);  // list markers
    }
    for (int32_t i = 0; i < count && !c->Failed(); ++i) {
        PholmTerrainData& d = t[i];
        // Array and pholmDataInPlace turn these counts into sizes without checking the sign, so
        // negatives stop here. leafCount is unsigned and needs no test.
        if (d.quadCount < 0 || d.vertexCount < 0 || d.nodeCount < 0 || d.materialCount < 0) {
            c->r.failed = true;
            return;
        }
        // The records' fields are read one by one when swapping.
        if (c->r.swap) {
            // Nodes, leaves and materials mix numbers of different sizes, so pholmDataList cannot
            // swap them with a single value size. This path reads 12 bytes per node, 32 per leaf
            // and 6 per material.
            c->r.Align16();
            auto* nodes = c->bump.Array<PholmKdNode>(d.nodeCount);
            for (int32_t k = 0; nodes && k < d.nodeCount && !c->Failed(); ++k) {
                nodes[k].low = c->r.F32();
                nodes[k].high = c->r.F32();
                nodes[k].child = c->r.U16();
                nodes[k].axis = c->r.U8();
                nodes[k].reserved = c->r.U8();
            }
            d.nodes = nodes;
            c->r.Align16();
            auto* leaves = c->bump.Array<PholmKdLeaf>(d.leafCount);
            for (int32_t k = 0; leaves && k < d.leafCount && !c->Failed(); ++k) {
                for (float& f : leaves[k].min)
                    f = c->r.F32();
                leaves[k].quadCount = c->r.U32();
                for (float& f : leaves[k].max)
                    f = c->r.F32();
                leaves[k].firstQuad = c->r.U32();
            }
            d.leaves = leaves;
            // A quad is five 16-bit values, 10 bytes, so the generic list can swap it.
            d.quads = reinterpret_cast<const PholmKdQuad*>(
                pholmDataList<uint16_t>(c, int64_t(d.quadCount) * 5, 2, false));
            d.vertices = pholmDataList<float>(c, int64_t(d.vertexCount) * 3, 4, false);
            c->r.Align16();
            auto* materials = c->bump.Array<PholmKdMaterial>(d.materialCount);
            for (int32_t k = 0; materials && k < d.materialCount && !c->Failed(); ++k) {
                materials[k].material = c->r.U8();
                materials[k].userByte = c->r.U8();
                materials[k].category = c->r.U16();
                c->r.Skip(2);
            }
            d.materials = materials;
        } else {
            // The same sections in the same order as the swapping path. The structs are laid
            // straight over the block, so their layouts must match the stored bytes exactly.
            c->r.Align16();
            d.nodes = pholmDataInPlace<PholmKdNode>(c, d.nodeCount, true);
            c->r.Align16();
            d.leaves = pholmDataInPlace<PholmKdLeaf>(c, d.leafCount, true);
            c->r.Align16();
            d.quads = pholmDataInPlace<PholmKdQuad>(c, d.quadCount, true);
            d.vertices = pholmDataList<float>(c, int64_t(d.vertexCount) * 3, 4, true);
            c->r.Align16();
            d.materials = pholmDataInPlace<PholmKdMaterial>(c, d.materialCount, true);
        }
        // Without the flag nothing is stored and the cursor must not move, so no list is asked
        // for.
        d.edgeWords = edges[i] ? pholmDataList<uint16_t>(c, d.quadCount, 2, true) : nullptr;
        d.materialIndices = pholmDataList<uint8_t>(c, d.quadCount, 1, true);
        if (c->Failed())
            return;
    }
}

// ---- Version 9 -------------------------------------------------------------------

void pholmDataReadVersion9(PholmDataStream* c) {
    // Version 9 has bare counts without version words or padding, and its own order: entities,
    // meshes, matrices, joints, shapes, names. It does not use pholmDataHead, so the two skip
    // switches have no effect.
    PholmDataReader& r = c->r;
    auto count = [&](int32_t maxCount) {
        const int32_t n = r.I32();
        if (n < 0 || n > maxCount)
            r.failed = true;
        // Returns 0 after a failure, so the allocations and loops that follow have nothing to do.
        return r.failed ? 0 : n;
    };
    int32_t n = count(kPholmDataMaxCount);
    auto* e = c->bump.Array<PholmEntityRecord>(n);
    c->h->entities = {e, n};
    for (int32_t i = 0; i < n && !c->Failed(); ++i) {
        bool hasList;
        pholmDataReadEntity(&r, &e[i], 9, &hasList);
    }
    c->entityVersion = 9;
    n = count(kPholmDataMaxCount);
    auto* m = c->bump.Array<PholmMeshRecord>(n);
    c->h->meshes = {m, n};
    for (int32_t i = 0; i < n && !c->Failed(); ++i) {
        PholmMeshData& d = m[i].mesh;
        d.vertexCount = r.I32();
        d.indexCount = r.I32();
        // These items are 16 bytes each; they are counted in the size check and skipped, not kept.
        const int32_t items = r.I32();
        r.Skip(4);
        const uint32_t nameBytes = r.U8();
        r.Skip(nameBytes);
        r.Align16();
        const size_t left = r.size - r.at;
        // Compares the whole mesh with the bytes left before taking memory: 100 vertices, 300
        // indices and 10 items need 1200 + 1200 + 160 = 2560 bytes. The sums are 64-bit so that
        // large counts cannot wrap.
        if (d.vertexCount < 0 || d.indexCount < 0 || items < 0 ||
            int64_t(d.vertexCount) * 12 + int64_t(d.indexCount) * 4 + int64_t(items) * 16 >
                int64_t(left)) {
            r.failed = true;
            return;
        }
        auto* vertices = c->bump.Array<float>(d.vertexCount * 3);
        for (int32_t k = 0; vertices && k < d.vertexCount * 3 && !c->Failed(); ++k)
            vertices[k] = r.F32();
        auto* indices = c->bump.Array<int32_t>(d.indexCount);
        for (int32_t k = 0; indices && k < d.indexCount && !c->Failed(); ++k)
            indices[k] = r.I32();
        r.Skip(size_t(items) * 16);
        d.restPositions = vertices;
        d.indices = indices;
    }
    n = count(kPholmDataMaxCount);
    // Passing false for current means the matrices are copied value by value, never used in place.
    pholmDataReadMatrixElements(c, n, false);
    n = count(kPholmDataMaxCount);
    auto* j = c->bump.Array<PholmJointRecord>(n);
    c->h->joints = {j, n};
    for (int32_t i = 0; i < n && !c->Failed(); ++i)
        pholmDataReadOldJoint(&r, &j[i]);
    // Makes pholmDataFinish move the joint ends, which pholmDataReadOldJoint leaves in world
    // space.
    c->jointVersion = 9;
    n = count(kPholmDataMaxCount);
    pholmDataReadShapeElements(c, n, 9);
    n = count(kPholmDataMaxCount);
    pholmDataReadNameList(c, n);
}

// ---- After the arrays -------------------------------------------------------------

bool pholmDataIndex(int32_t i, int32_t count) { return i == -1 || (i >= 0 && i < count); }

// A body's matrix: its entity record's matrix, the identity without one.
QoMtx pholmDataBodyMatrix(const PholmDataHeader* h, int16_t body) {
    QoMtx m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    if (body >= 0 && body < h->entities.count) {
        const int16_t mi = h->entities.items[body].matrix;
        if (mi >= 0 && mi < h->matrices.count)
            m = h->matrices.items[mi];
    }
    return m;
}

// Point and rotation of one end moved from world space into the body's frame.
void pholmDataIntoBodyFrame(const PholmDataHeader* h, int16_t body, float* point, float* rotation) {
    // An end without a body is attached to the world, so its world-space values are already right.
    if (body < 0 || body >= h->entities.count)
        return;
    const QoMtx m = pholmDataBodyMatrix(h, body);
    QoMtx inverse;
    QoMtxInvAffine(&inverse, &m);
    const QoVec4 p = {point[0], point[1], point[2], 1.0f};
    // Row-vector form with the translation in row 3. For an unrotated body at (10, 0, 0), the
    // world point (12, 1, 0) becomes (2, 1, 0).
    for (int k = 0; k < 3; ++k)
        point[k] = p.x * inverse.m[0][k] + p.y * inverse.m[1][k] + p.z * inverse.m[2][k] +
                   inverse.m[3][k];
    QoQuat bodyRotation, inverseRotation, q = {rotation[0], rotation[1], rotation[2], rotation[3]};
    QoQuat out;
    QoMtxToQuat(&m, &bodyRotation);
    // Negating x, y and z gives the inverse of a unit quaternion, so the product below removes the
    // body's rotation from the joint's.
    inverseRotation = {-bodyRotation.x, -bodyRotation.y, -bodyRotation.z, bodyRotation.w};
    QoQuatMul(&out, &q, &inverseRotation);
    rotation[0] = out.x;
    rotation[1] = out.y;
    rotation[2] = out.z;
    rotation[3] = out.w;
}

// Brings older data to the current meaning. It must run once per block, as a second pass would
// move the joint ends again, and after all arrays are in, since it combines controllers, joints,
// entities and matrices.
void pholmDataFinish(PholmDataStream* c) {
    PholmDataHeader* h = c->h;
    // Entities up to version 15 do not store owned, so it comes from the controllers: firstBody 3
    // with bodyCount 2 marks entities 3 and 4.
    if (c->entityVersion >= 1 && c->entityVersion <= 15)
        for (int32_t k = 0; k < h->controllers.count; ++k) {
            const PholmControllerRecord& r = h->controllers.items[k];
            for (int b = 0; b < r.bodyCount; ++b) {
                const int32_t e = r.firstBody + b;
                if (e >= 0 && e < h->entities.count)
                    h->entities.items[e].owned = 1;
            }
        }
    if (c->jointVersion < kPholmDataJointVersion)
        for (int32_t k = 0; k < h->joints.count; ++k) {
            PholmJointRecord& j = h->joints.items[k];
            pholmDataIntoBodyFrame(h, j.bodyA, j.pointA, j.rotationA);
            pholmDataIntoBodyFrame(h, j.bodyB, j.pointB, j.rotationB);
        }
}

// Null for a block that was never prepared, was released or has lost its slot to a later one.
PholmDataHeader* pholmDataFindPrepared(const void* block) {
    for (const PholmDataPrepared& p : g_pholmDataPrepared)
        if (p.block == block)
            return p.header;
    return nullptr;
}

}  // namespace

// Forgets the block without freeing memory or restoring its version word. Preparing the same bytes
// again then gives null; fresh data has to be loaded there first.
void PholmData_Release(const void* block) {
    for (PholmDataPrepared& p : g_pholmDataPrepared)
        if (p.block == block)
            p = {};
}

void PholmData_SetSkipArrayVersions(int on) { g_pholmDataSkipArrayVersions = on; }
void PholmData_SetSkipVersionWord(int on) { g_pholmDataSkipVersionWord = on; }

// Puts the table and both switches back to their starting state, so that one test's blocks and
// settings do not reach the next.
void PholmData_ResetForTests() {
    std::memset(g_pholmDataPrepared, 0, sizeof g_pholmDataPrepared);
    g_pholmDataPreparedNext = 0;
    g_pholmDataSkipArrayVersions = 0;
    g_pholmDataSkipVersionWord = 0;
    PholmData_ClearNames();
}

// Checks everything that one record says about another array, so that later code can index without
// testing again. It expects the header as filled by the readers and changes nothing.
bool PholmData_Validate(const PholmDataHeader* h) {
    if (!h)
        return false;
    const int32_t entities = h->entities.count, names = h->names.count;
    const int32_t matrices = h->matrices.count, joints = h->joints.count;
    for (int32_t i = 0; i < entities; ++i) {
        const PholmEntityRecord& e = h->entities.items[i];
        if (!pholmDataIndex(e.name, names) || !pholmDataIndex(e.matrix, matrices))
            return false;
    }
    for (int32_t i = 0; i < h->shapes.count; ++i) {
        const PholmShapeRecord& s = h->shapes.items[i];
        if (!pholmDataIndex(s.owner, entities) || !pholmDataIndex(s.matrix, matrices) ||
            s.material > 15)
            return false;
        // Stays -1 for kinds that use no data array, and their data index is then not checked. For
        // the listed kinds a data index of -1 also passes.
        int32_t dataCount = -1;
        switch (s.kind) {
            case kPholmShapeRecordHull: dataCount = h->hulls.count; break;
            case kPholmShapeRecordTerrain: dataCount = h->terrains.count; break;
            case kPholmShapeRecordSpline: dataCount = h->splines.count; break;
            case kPholmShapeRecordDynamicMesh: dataCount = h->dynamicMeshes.count; break;
            case kPholmShapeRecordTileMap: dataCount = h->tileMaps.count; break;
            default: break;
        }
        if (dataCount >= 0 && !pholmDataIndex(s.data, dataCount))
            return false;
    }
    for (int32_t i = 0; i < joints; ++i) {
        const PholmJointRecord& j = h->joints.items[i];
        if (!pholmDataIndex(j.bodyA, entities) || !pholmDataIndex(j.bodyB, entities))
            return false;
    }
    for (int32_t i = 0; i < h->controllers.count; ++i) {
        const PholmControllerRecord& k = h->controllers.items[i];
        // A controller without bodies may hold any firstBody. With 10 entities, firstBody 8 and
        // bodyCount 3 end at 11 and fail.
        if (k.bodyCount && (k.firstBody < 0 || k.firstBody + k.bodyCount > entities))
            return false;
        if (k.jointCount && (k.firstJoint < 0 || k.firstJoint + k.jointCount > joints))
            return false;
        // A controller's joints join its own bodies (or the world).
        for (int n = 0; n < k.jointCount; ++n) {
            // The range test just above has to come first, as it makes this index valid. With
            // bodyCount 0 only joints with -1 at both ends pass.
            const PholmJointRecord& j = h->joints.items[k.firstJoint + n];
            for (int16_t body : {j.bodyA, j.bodyB})
                if (body != -1 && (body < k.firstBody || body >= k.firstBody + k.bodyCount))
                    return false;
        }
    }
    for (int32_t i = 0; i < h->terrains.count; ++i)
        if (!h->terrains.items[i].IsValid())
            return false;
    for (int32_t i = 0; i < h->hulls.count; ++i)
        if (!h->hulls.items[i].IsValid())
            return false;
    for (int32_t i = 0; i < h->tileMaps.count; ++i)
        if (!h->tileMaps.items[i].IsValid())
            return false;
    for (int32_t i = 0; i < h->splines.count; ++i)
        if (h->splines.items[i].pointCount && !h->splines.items[i].points)
            return false;
    // Counts may not be negative, and a list with a count above zero must have its pointer.
    for (const PholmDataArray<PholmMeshRecord>* a : {&h->meshes, &h->dynamicMeshes})
        for (int32_t i = 0; i < a->count; ++i) {
            const PholmMeshData& d = a->items[i].mesh;
            if (d.vertexCount < 0 || d.indexCount < 0 || d.polygonCount < 0 ||
                (d.vertexCount && !d.restPositions) || (d.indexCount && !d.indices) ||
                (d.polygonCount && !d.polygons))
                return false;
        }
    return true;
}

// Expects the stream to stand just behind the version word and the header to be zeroed with its
// version set. There is no return value; callers test the stream's Failed. Arrays a version lacks
// stay empty.
void PholmData_ReadArrays(PholmDataHeader* header, PholmDataStream* stream) {
    if (!header || !stream)
        return;
    PholmDataStream& c = *stream;
    c.h = header;
    const int32_t version = header->version;
    switch (version) {
        case 19:
            // With the 4-byte version word this reaches offset 100, and the alignment moves on to
            // 112, where the names start. Versions 17 and 18 have no such part, so their names
            // start at offset 4.
            c.r.Skip(96);  // the rest of the stored header
            c.r.Align16();
            [[fallthrough]];
        case 18:
        case 17:
            // The arrays carry no tags, so this order is the format itself. After a failure the
            // remaining calls return at their heads.
            pholmDataReadNames(&c);
            pholmDataReadMatrices(&c);
            pholmDataReadEntities(&c);
            pholmDataReadMeshArray(&c, &c.h->meshes);
            pholmDataReadJoints(&c);
            pholmDataReadShapes(&c);
            pholmDataReadSplines(&c);
            pholmDataReadControllers(&c);
            if (version >= 19)
                pholmDataReadTileMaps(&c);
            pholmDataReadHulls(&c);
            pholmDataReadTerrains(&c);
            if (version >= 18)
                pholmDataReadMeshArray(&c, &c.h->dynamicMeshes);
            break;
        // The same array readers as above in another order: meshes and shapes come before
        // entities.
        case 16:
            pholmDataReadNames(&c);
            pholmDataReadMatrices(&c);
            pholmDataReadMeshArray(&c, &c.h->meshes);
            pholmDataReadShapes(&c);
            pholmDataReadEntities(&c);
            pholmDataReadJoints(&c);
            pholmDataReadSplines(&c);
            pholmDataReadControllers(&c);
            pholmDataReadHulls(&c);
            pholmDataReadTerrains(&c);
            break;
        case 9:
            pholmDataReadVersion9(&c);
            break;
        default:  // 10 to 15 and unknown versions
            c.r.failed = true;
            break;
    }
}

// Returns the header, or null on failure. Memory is taken from *cursor up to limit, and a block
// that is already prepared gives back its earlier header without being read again.
PholmDataHeader* PholmData_Prepare(void* block, size_t size, uint8_t** cursor, uint8_t* limit) {
    if (!block || !cursor || !*cursor || !limit || *cursor > limit)
        return nullptr;
    if ((reinterpret_cast<uintptr_t>(block) & 15) || size < 4)
        return nullptr;
    int32_t first;
    std::memcpy(&first, block, 4);
    // A negative word is the mark left by an earlier success. The table decides whether it is
    // genuine; if the block is not found, the result is null.
    if (first < 0)
        return pholmDataFindPrepared(block);

    PholmData_Release(block);  // a fresh block at the place of an old one
    // The swap setting is shared by the whole program, so it is saved here and restored before the
    // first return that follows.
    const int32_t savedSwap = QoFileGetSwapRead();
    PholmDataStream c{{}, {*cursor, limit}};
    c.r.base = static_cast<const uint8_t*>(block);
    c.r.size = size;
    // A small version in the other byte order looks huge: 19 arrives as 0x13000000, which is
    // 318767104. A setting that was already on before the call stays on as well.
    if (uint32_t(first) > 65000)
        QoFileSetSwapRead(1);
    c.r.swap = QoFileGetSwapRead() != 0;
    // Read again through the reader, which swaps it when needed and leaves the cursor at offset 4.
    const int32_t version = c.r.I32();
    c.h = c.bump.Array<PholmDataHeader>(1);
    if (c.h) {
        c.h->version = version;
        PholmData_ReadArrays(c.h, &c);
    }
    QoFileSetSwapRead(savedSwap);
    // On failure the caller's cursor and the block's version word stay as they were, so the memory
    // can be used again. Validation comes before pholmDataFinish, which then works on checked
    // indices.
    if (c.Failed() || !PholmData_Validate(c.h))
        return nullptr;
    pholmDataFinish(&c);
    *cursor = c.bump.cursor;
    // The header carries the negated version too, marking it as prepared.
    c.h->version = -version;
    const int32_t negated = -(version ? version : 1);
    // Written in the machine's own byte order even for a swapped block, so the sign test at the
    // top sees a negative number next time.
    std::memcpy(block, &negated, 4);
    g_pholmDataPrepared[g_pholmDataPreparedNext] = {block, c.h};
    g_pholmDataPreparedNext = (g_pholmDataPreparedNext + 1) % kPholmDataPreparedSlots;
    return c.h;
}
