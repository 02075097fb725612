/*
 * Turns scatter files into groups of drawn copies. Scatter_Load reads a file's records into a free
 * slot and reserves matrices in the caller's buffer, generation fills the matrices from each
 * record's pattern, size rule and seed, and Scatter_BuildSlot hands the records on as static or
 * sway groups. The order is edgraSetup, Scatter_Load, Scatter_UseSlot, Scatter_BuildSlot; a slot
 * that is not in use or has no scene is not built. One state record holds the slots, placement
 * records and tables, and a record names its slot by index. The groups point into the slot's
 * matrices but do not know their slot, so dropping one slot empties all groups and builds the
 * others again.
 */
#include "dovidaz/Effects/ScatterPlacements.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Effects/ScatterGroups.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <cmath>
#include <cstring>

// Outside editor mode, Scatter_Load keeps only the records whose index is a multiple of this: 3
// keeps records 0, 3, 6 and so on, and 1 or less keeps them all.
constinit int32_t Scatter_KeepEvery = 1;
constinit int32_t Scatter_CountDivisor = 1;
constinit uint8_t Scatter_EditorMode = 0;
constinit float Scatter_NearDistance = 15.0f;
constinit float Scatter_FarDistance = 25.0f;

namespace {

constexpr int32_t kScatterPlacementsMinCopies = 4;
// Four floats and two shorts, as ScatterPlacements_readTable reads them. The two must change
// together, since entries without room are skipped by this size.
constexpr int32_t kScatterPlacementsEntryBytes = 20;
constexpr int32_t kScatterPlacementsGroundBytes = 12;

// A placement whose count is 0 is free. The matrices and ground entries do not lie in these pools
// but in the buffer given to Scatter_Load.
struct ScatterPlacementsState {
    ScatterPlacement* placements;
    int32_t placementCount;
    ScatterTableEntry* tables;  // tableCount x entriesPerTable
    uint8_t* tableUsed;
    int32_t tableCount;
    int32_t entriesPerTable;
    int32_t tablesUsed;
    int32_t inUse;  // records with copies
    ScatterSlot slots[kScatterSlots];
    int32_t copiesInGroups;  // never beyond kScatterCopiesMax
};
constinit ScatterPlacementsState g_scatterPlacements = {};

uintptr_t ScatterPlacements_align(uintptr_t at) { return (at + 15) & ~uintptr_t(15); }

int32_t ScatterPlacements_bound(int32_t v, int32_t most) {
    return v < 0 ? 0 : (v > most ? most : v);
}

// Reads are not checked one by one. This tells afterwards whether any of them ran over the end, so
// it has to be asked before the values are relied on.
bool ScatterPlacements_cut() { return BinFileBytesPastEnd() != 0; }

// Skips n entries of the size; false when the file ends first.
bool ScatterPlacements_skip(int64_t n, int32_t size) {
    if (n <= 0)
        return true;
    // n is 64 bits wide so that the product cannot overflow: a count of 2000000000 times 20 does
    // not fit in 32 bits.
    if (n * size > BinFileBytesLeft())
        return false;
    BinFileSkip(int32_t(n * size));
    return true;
}

void ScatterPlacements_freeTable(int16_t index) {
    ScatterPlacementsState& s = g_scatterPlacements;
    // Testing the used flag means that freeing a table twice lowers tablesUsed only once.
    if (index < 0 || index >= s.tableCount || !s.tableUsed[index])
        return;
    s.tableUsed[index] = 0;
    --s.tablesUsed;
}

void ScatterPlacements_free(ScatterPlacement& p) {
    ScatterPlacementsState& s = g_scatterPlacements;
    if (p.count > 0)
        --s.inUse;
    ScatterPlacements_freeTable(p.tableIndex);
    // Clearing leaves tableIndex at 0, which is a real table. Without the -1, freeing this record
    // again could release table 0 while another record uses it.
    p = {};
    p.tableIndex = -1;
}

ScatterPlacement* ScatterPlacements_firstFree() {
    ScatterPlacementsState& s = g_scatterPlacements;
    for (int32_t i = 0; i < s.placementCount; ++i)
        if (s.placements[i].count == 0)
            return &s.placements[i];
    return nullptr;
}

bool ScatterPlacements_slotValid(int32_t slot) { return slot >= 0 && slot < kScatterSlots; }

// The kind's defaults of a file before version 7.
void ScatterPlacements_kindDefaults(ScatterPlacement& p) {
    // This runs after the distances are read, so a sway placement in a version 6 file gets 20 in
    // place of its own.
    p.snapToGround = p.tiltToGround = 0;
    p.groundOffset = 0.0f;
    if (p.kind == kScatterKindSway) {
        p.nearDistance = p.farDistance = 20.0f;
    } else if (p.kind == kScatterKindInstanced) {
        p.snapToGround = p.tiltToGround = 1;
        p.groundOffset = 0.05f;
    }
}

// Reads one record's table entries into the first free table (those past
// its size are passed over; with no free table all are and no copies are
// made). False when the file ends first.
bool ScatterPlacements_readTable(ScatterPlacement& p, int32_t fileCount) {
    ScatterPlacementsState& s = g_scatterPlacements;
    int32_t table = -1;
    for (int32_t t = 0; t < s.tableCount && table < 0; ++t)
        if (!s.tableUsed[t])
            table = t;
    int32_t kept = 0;
    if (table >= 0) {
        s.tableUsed[table] = 1;
        ++s.tablesUsed;
        p.tableIndex = int16_t(table);
        // With 64 entries to a table, a record of 100 keeps 64, and the other 36 (720 bytes) are
        // skipped below to stay in step with the file.
        kept = fileCount < s.entriesPerTable ? fileCount : s.entriesPerTable;
        ScatterTableEntry* e = s.tables + table * s.entriesPerTable;
        for (int32_t i = 0; i < kept; ++i) {
            e[i].x = BinFileReadFloat();
            e[i].y = BinFileReadFloat();
            e[i].z = BinFileReadFloat();
            e[i].sizeFraction = BinFileReadFloat();
            e[i].angleZ = BinFileReadShort();
            e[i].angleY = BinFileReadShort();
        }
    } else {
        // Only the record's count is cleared. The separate fileCount still says how many entries
        // to skip.
        p.count = 0;
    }
    return !ScatterPlacements_cut() &&
           ScatterPlacements_skip(fileCount - kept, kScatterPlacementsEntryBytes);
}

// One record into p; false when the file ends inside it.
bool ScatterPlacements_readRecord(ScatterPlacement& p, int32_t version, ScatterSlot& slot,
                                  char* name) {
    // The defaults are set first because the reads below depend on the version: an older file
    // leaves its missing fields at these values.
    p = {};
    p.tableIndex = -1;
    p.groupValueA = 1;
    p.groupValueB = 1.0f;
    p.minSize = 0.2f;
    p.maxSize = 1.7625f;
    p.pattern = p.sizeMode = p.kind = 1;
    p.nearDistance = 15.0f;
    p.farDistance = 25.0f;
    BinFileRead(name, kScatterNameSize);
    // Ends the name even when the file fills all of its bytes.
    name[kScatterNameSize - 1] = 0;
    p.count = BinFileReadInt();
    BinFileReadVec(&p.centre);
    p.radius = BinFileReadFloat();
    p.swayScale = BinFileReadFloat();
    if (version >= 2)
        p.groupValueA = BinFileReadInt();
    if (version >= 3)
        p.groupValueB = BinFileReadFloat();
    if (version >= 4) {
        p.seed = BinFileReadInt();
        p.minSize = BinFileReadFloat();
        p.maxSize = BinFileReadFloat();
    }
    if (version >= 5) {
        p.pattern = BinFileReadByte();
        p.sizeMode = BinFileReadByte();
    }
    // The blocks follow the file's order. The kind, added in version 6, lies between the bytes and
    // the shorts of version 5, so the two version 5 blocks cannot be merged.
    if (version >= 6)
        p.kind = BinFileReadByte();
    if (version >= 5) {
        p.tiltZ = BinFileReadShort();
        p.tiltY = BinFileReadShort();
    }
    if (version >= 6) {
        p.nearDistance = BinFileReadFloat();
        p.farDistance = BinFileReadFloat();
    }
    if (version >= 7) {
        p.snapToGround = BinFileReadByte();
        p.tiltToGround = BinFileReadByte();
        p.groundOffset = BinFileReadFloat();
    } else {
        ScatterPlacements_kindDefaults(p);
    }
    if (ScatterPlacements_cut())
        return false;
    const int32_t fileCount = p.count < 0 ? 0 : p.count;
    p.count = fileCount;
    if (p.kind == kScatterKindTable && version >= 6 && !ScatterPlacements_readTable(p, fileCount))
        return false;
    // The ground entries go to the slot's ground area, as far as it has room.
    const int32_t room = slot.matrixCapacity - slot.copies;
    p.ground = slot.groundBase + 3 * slot.copies;
    if (version >= 8) {
        // Uses the file's count, as p.count may be 0 by now. With a capacity of 100, 90 copies
        // taken and 25 in the file, 10 entries are read and 15 (180 bytes) skipped.
        const int32_t kept = fileCount < room ? fileCount : room;
        for (int32_t i = 0; i < 3 * kept; ++i)
            p.ground[i] = BinFileReadFloat();
        if (ScatterPlacements_cut() ||
            !ScatterPlacements_skip(fileCount - kept, kScatterPlacementsGroundBytes))
            return false;
        slot.groundStored = 1;
    }
    return true;
}

void ScatterPlacements_rotateOffset(QoVec* v, int32_t aboutZ, int32_t aboutY) {
    if (!aboutZ && !aboutY)
        return;
    // The turn about y works on the x that the turn about z has already changed, so the order
    // matters. A quarter turn about z takes (1, 0, 0) to (0, 1, 0).
    const float cz = QoCosAng(aboutZ), sz = QoSinAng(aboutZ);
    const float x = v->x * cz - v->y * sz, y = v->x * sz + v->y * cz;
    v->x = x;
    v->y = y;
    const float cy = QoCosAng(aboutY), sy = QoSinAng(aboutY);
    const float x2 = v->x * cy + v->z * sy, z2 = -v->x * sy + v->z * cy;
    v->x = x2;
    v->z = z2;
}

int32_t ScatterPlacements_randAngle(uint32_t* seed) { return int32_t(QoRandSeeded(seed) >> 16); }

// The offset of copy i and its distance from the centre.
QoVec ScatterPlacements_offset(const ScatterPlacement& p, int32_t i, uint32_t* seed, float* d,
                               float* sizeFraction) {
    QoVec o = {0.0f, 0.0f, 0.0f};
    if (p.kind == kScatterKindTable) {
        // A copy beyond the table's entries gets no offset and keeps the caller's fraction of 0,
        // so it stands at the centre with the minimum size.
        const ScatterTableEntry* e = Scatter_GetTableEntry(p.tableIndex, i);
        if (e) {
            o = {e->x, e->y, e->z};
            *sizeFraction = e->sizeFraction;
        }
        *d = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
        return o;
    }
    switch (p.pattern) {
        case kScatterRing:
        case kScatterDisc: {
            // The angle is drawn before the distance. Swapping the two would move the copies of
            // existing placements, as both come from one seeded sequence.
            const int32_t a = ScatterPlacements_randAngle(seed);
            const float r = QoRandFloatSeed(seed) * p.radius;
            o = {QoSinAng(a) * r, 0.0f, QoCosAng(a) * r};
            *d = std::sqrt(o.x * o.x + o.z * o.z);
            // Moves a ring copy outwards by its own distance: 2 becomes 2 * 3.5 = 7. *d stays at
            // 2, so the size is worked out from the distance before this.
            if (p.pattern == kScatterRing) {
                o.x *= *d + 1.5f;
                o.z *= *d + 1.5f;
            }
            return o;
        }
        case kScatterSquare: {
            o.x = (2.0f * QoRandFloatSeed(seed) - 1.0f) * p.radius;
            o.z = (2.0f * QoRandFloatSeed(seed) - 1.0f) * p.radius;
            break;
        }
        case kScatterGrid: {
            // A single column or row stands on the centre line.
            const int32_t columns = int32_t(std::sqrt(float(p.count)));
            // Ten copies give 3 columns of up to 4 rows, filled one column after another. Copy 9
            // is in column 2, row 1, which for a radius of 3 is x = 3, z = -1.
            const int32_t s = columns > 0 ? columns : 1;
            const int32_t rows = (s - 1 + p.count) / s;
            o.x = s > 1 ? (2.0f * p.radius / float(s - 1)) * float(i / rows) - p.radius : 0.0f;
            o.z =
                rows > 1 ? float(i % rows) * (2.0f * p.radius / float(rows - 1)) - p.radius : 0.0f;
            break;
        }
        default:
            break;
    }
    *d = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    return o;
}

float ScatterPlacements_size(const ScatterPlacement& p, float d, float sizeFraction,
                             uint32_t* seed) {
    const float span = p.maxSize - p.minSize;
    if (p.kind == kScatterKindTable)
        return p.minSize + span * sizeFraction;
    // Of the radius: 0 at the centre, 1 at the radius and beyond (0 for a
    // placement without a radius, all of whose copies stand at the centre).
    const float reach = p.radius > 0.0f ? (d < p.radius ? d : p.radius) / p.radius : 0.0f;
    switch (p.sizeMode) {
        case 1: {
            // For a draw from 0 to 1, r * r is at most 0.5625, so 1.7625 is the largest possible
            // sum, reached at the centre and mapped to maxSize. d is in units here, not a share of
            // the radius: from about 1.41 on the sum is no longer above 0, and a positive minSize
            // applies.
            const float r = QoRandFloatSeed(seed) - 0.25f;
            const float size = ((1.2f - 1.25f * d) + r * r) / 1.7625f * p.maxSize;
            return size > p.minSize ? size : p.minSize;
        }
        case 2:
            return p.minSize + span * QoRandFloatSeed(seed);
        case 3:
            return p.maxSize - reach * span;
        case 4:
            // A quarter of a cosine: 1 at the centre, about 0.707 at half the radius and 0 at the
            // edge, so sizes fall slowly at first, unlike the straight line of case 3.
            return p.minSize + span * QoSinAng(0x4000 + QoFtoI(0x4000 * reach));
        default:
            return d;
    }
}

void ScatterPlacements_generate(ScatterPlacement& p, int32_t snap) {
    // Works on a copy of the seed, so generating the record again gives the same layout.
    uint32_t seed = uint32_t(p.seed);
    // Without snapping, the second pass uses the ground entries already stored by the file or by
    // an earlier run.
    const bool snapping = snap && p.snapToGround;
    for (int32_t i = 0; i < p.count; ++i) {
        float d = 0.0f, fraction = 0.0f;
        QoVec o = ScatterPlacements_offset(p, i, &seed, &d, &fraction);
        ScatterPlacements_rotateOffset(&o, p.tiltZ, p.tiltY);
        const float size = ScatterPlacements_size(p, d, fraction, &seed);
        QoMtx& m = p.matrices[i];
        m.m[3][0] = p.centre.x + o.x;
        m.m[3][1] = p.centre.y + o.y;
        m.m[3][2] = p.centre.z + o.z;
        m.m[0][0] = size;  // the size, kept until the matrix is built below
        if (snapping) {
            const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
            QoVec g;
            Scatter_SnapAngles(&g, &at);
            // The same three floats as in the file: tilt about x, floor height, tilt about z. The
            // second pass reads them by these positions.
            p.ground[3 * i] = g.x;
            p.ground[3 * i + 1] = g.y;
            p.ground[3 * i + 2] = g.z;
        }
    }
    // The seed starts again, so a copy's heading depends on its index and not on how many draws
    // the pattern and size rule took.
    seed = uint32_t(p.seed);
    for (int32_t i = 0; i < p.count; ++i) {
        QoMtx& m = p.matrices[i];
        // Position and size are taken out first, because the identity below wipes the matrix they
        // were kept in.
        const QoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
        const float size = m.m[0][0];
        QoMtxSetIdentity(&m);
        if (p.kind == kScatterKindTable) {
            const ScatterTableEntry* e = Scatter_GetTableEntry(p.tableIndex, i);
            QoMtxRotateZ(&m, e ? e->angleZ : 0);
            QoMtxRotateY(&m, e ? e->angleY : 0);
        } else {
            QoMtxRotateY(&m, ScatterPlacements_randAngle(&seed));
        }
        const float* g = p.ground + 3 * i;
        // Sway copies are not tilted; Scatter_UpdateSway rewrites their up axis, row 1, as it
        // bends them.
        if (p.tiltToGround && p.snapToGround && p.kind != kScatterKindSway) {
            QoMtxRotateZ(&m, int16_t(QoFtoI(g[2])));
            QoMtxRotateX(&m, int16_t(QoFtoI(g[0])));
        }
        QoMtxScale3x3(&m, size);
        m.m[3][0] = at.x;
        m.m[3][1] = p.snapToGround ? g[1] + p.groundOffset : at.y;
        m.m[3][2] = at.z;
        if (p.kind == kScatterKindSway) {
            // The group's strength will be swayScale, so the sway code gets the size back by
            // division: scale 2 and size 1.5 store 3, and 3 / 2 is 1.5.
            m.m[3][3] = p.swayScale * size;
            m.m[2][3] = 1.0f;  // no shortening yet
        }
    }
}

}  // namespace

bool edgraSetup(uintptr_t* cursor, uintptr_t end, int32_t placements, int32_t tables,
                int32_t entriesPerTable) {
    // Pools of an earlier set-up are let go of first: a set-up that finds no
    // room leaves none (its memory may have gone).
    g_scatterPlacements = {};
    Scatter_AllocStaticPools(nullptr, 0, 0, 0);
    Scatter_AllocSwayPool(nullptr, 0, 0);
    if (!cursor)
        return false;
    // A set-up over a region forgets the pools of an earlier one, whether or
    // not this one finds room: a failed set-up leaves no pool in a region
    // that may be gone.
    g_scatterPlacements = {};
    Scatter_ForgetPools();
    placements = ScatterPlacements_bound(placements, kScatterPlacements);
    entriesPerTable = ScatterPlacements_bound(entriesPerTable, kScatterTableEntries);
    tables = entriesPerTable ? ScatterPlacements_bound(tables, kScatterTables) : 0;
    // The region holds the records, the table entries, the used flags and then the two group
    // pools, each starting on a multiple of 16.
    const uintptr_t records = ScatterPlacements_align(*cursor);
    const uintptr_t tableAt =
        ScatterPlacements_align(records + sizeof(ScatterPlacement) * uintptr_t(placements));
    const uintptr_t flagsAt = ScatterPlacements_align(
        tableAt + sizeof(ScatterTableEntry) * uintptr_t(tables * entriesPerTable));
    uintptr_t at = flagsAt + uintptr_t(tables);
    if (records < *cursor || at > end)
        return false;
    // A placement may turn out static or sway, so both pools are asked for as many groups as there
    // are placements. The work is done on a copy of the cursor, which moves only when everything
    // fits.
    uintptr_t groups = at;
    if (!Scatter_AllocStaticPools(&groups, end, kScatterBodyHandles, placements) ||
        !Scatter_AllocSwayPool(&groups, end, placements)) {
        Scatter_AllocStaticPools(nullptr, 0, 0, 0);
        Scatter_AllocSwayPool(nullptr, 0, 0);
        return false;
    }
    ScatterPlacementsState& s = g_scatterPlacements;
    s = {};
    s.placements = reinterpret_cast<ScatterPlacement*>(records);
    s.placementCount = placements;
    s.tables = reinterpret_cast<ScatterTableEntry*>(tableAt);
    s.tableUsed = reinterpret_cast<uint8_t*>(flagsAt);
    s.tableCount = tables;
    s.entriesPerTable = entriesPerTable;
    // Carving does not clear the records or the used flags, so this has to follow once the
    // pointers and counts are set.
    Scatter_ResetAll();
    *cursor = groups;
    return true;
}

int32_t Scatter_Load(const char* fileName, QoScene* scene, uintptr_t* cursor, uintptr_t end) {
    ScatterPlacementsState& s = g_scatterPlacements;
    if (!fileName || !cursor || !s.placements)
        return -1;
    int32_t slotIndex = -1;
    for (int32_t i = 0; i < kScatterSlots && slotIndex < 0; ++i)
        if (!s.slots[i].loaded && !s.slots[i].inUse)
            slotIndex = i;
    if (slotIndex < 0)
        return -1;
    BinFileSetPakDir(nullptr);
    BinFileSetNextSource(kBinFileSourceFile);
    if (!BinFileOpen(fileName, kBinFileRead))
        return -1;
    const int32_t version = BinFileReadInt();
    if (version < 1 || version > kScatterVersion) {
        BinFileClose();
        return -1;
    }
    Scatter_NearDistance = version >= 9 ? BinFileReadFloat() : 15.0f;
    Scatter_FarDistance = version >= 9 ? BinFileReadFloat() : 25.0f;
    int32_t records = BinFileReadInt();
    int32_t capacity = version >= 8 ? BinFileReadInt() : kScatterCopiesMax;
    if (ScatterPlacements_cut()) {
        BinFileClose();
        return -1;
    }
    records = ScatterPlacements_bound(records, s.placementCount - s.inUse);
    // The matrices reserved, and their ground entries after them, must fit
    // the buffer.
    const uintptr_t base = ScatterPlacements_align(*cursor);
    // room is 0 when the rounding wrapped or the start is past the end. The capacity then falls to
    // 0 and each record is dropped, with nothing written outside the buffer.
    const uintptr_t room = base >= *cursor && base < end ? end - base : 0;
    const uintptr_t perCopy = sizeof(QoMtx) + kScatterPlacementsGroundBytes;
    capacity = ScatterPlacements_bound(capacity, kScatterCopiesMax);
    if (uintptr_t(capacity) > room / perCopy)
        capacity = int32_t(room / perCopy);
    ScatterSlot& slot = s.slots[slotIndex];
    slot = {};
    slot.matrixBase = reinterpret_cast<QoMtx*>(base);
    slot.matrixCapacity = capacity;
    // The ground area starts after all the reserved matrices, not just those that get used,
    // because the number of copies is not known yet.
    slot.groundBase = reinterpret_cast<float*>(base + sizeof(QoMtx) * uintptr_t(capacity));
    if (capacity > 0)
        std::memset(slot.groundBase, 0, size_t(capacity) * kScatterPlacementsGroundBytes);
    bool ok = true;
    for (int32_t i = 0; i < records && ok; ++i) {
        ScatterPlacement* p = ScatterPlacements_firstFree();
        if (!p)
            break;
        char name[kScatterNameSize];
        if (!ScatterPlacements_readRecord(*p, version, slot, name)) {
            ScatterPlacements_free(*p);
            ok = false;
            break;
        }
        p->slot = uint8_t(slotIndex);
        p->instance = Anm_FindInstance(name, scene, nullptr);
        // The minimum comes before the cuts below, so they can still bring the count to 0, or from
        // 4 to 1 with a divisor of 4.
        int32_t count =
            p->count < kScatterPlacementsMinCopies ? kScatterPlacementsMinCopies : p->count;
        if (p->instance < 0 || (p->kind == kScatterKindTable && p->tableIndex < 0 && version >= 6))
            count = 0;
        if (!Scatter_EditorMode) {
            if (Scatter_KeepEvery > 1 && i % Scatter_KeepEvery != 0)
                count = 0;
            // Rounds up, so a kept record does not lose its last copy: 10 divided by 4 gives 3. A
            // count of 0 stays 0.
            if (Scatter_CountDivisor > 1)
                count = (count + Scatter_CountDivisor - 1) / Scatter_CountDivisor;
        }
        // The copies stay within the slot's reserved matrices.
        const int32_t left = slot.matrixCapacity - slot.copies;
        count = count < left ? count : left;
        // slot.copies has not moved, so the next record takes the same matrices and overwrites the
        // ground entries read for this one.
        if (count <= 0) {
            ScatterPlacements_free(*p);
            continue;
        }
        p->count = count;
        p->matrices = slot.matrixBase + slot.copies;
        p->ground = slot.groundBase + 3 * slot.copies;
        slot.copies += count;
        ++s.inUse;
    }
    BinFileClose();
    if (!ok) {
        QO_WARNING("scatter file \"%s\" ends early", fileName);
        // A file that ends early is refused as a whole: the records accepted so far are freed too,
        // and the cursor has not moved.
        for (int32_t i = 0; i < s.placementCount; ++i)
            if (s.placements[i].count > 0 && s.placements[i].slot == slotIndex)
                ScatterPlacements_free(s.placements[i]);
        slot = {};
        return -1;
    }
    slot.loaded = 1;
    // With stored ground no floor needs probing, so the matrices are made at once; otherwise
    // Scatter_BuildSlot makes them. The cursor then moves past the ground entries in use, and
    // unused matrices stay reserved.
    if (slot.groundStored)
        Scatter_Generate(slotIndex, 0);
    *cursor = reinterpret_cast<uintptr_t>(slot.groundBase + 3 * slot.copies);
    return slotIndex;
}

void Scatter_UseSlot(int32_t slot, QoScene* scene) {
    if (!ScatterPlacements_slotValid(slot) || !g_scatterPlacements.slots[slot].loaded)
        return;
    g_scatterPlacements.slots[slot].inUse = 1;
    g_scatterPlacements.slots[slot].scene = scene;
}

void Scatter_Generate(int32_t slot, int32_t snap) {
    ScatterPlacementsState& s = g_scatterPlacements;
    if (!ScatterPlacements_slotValid(slot))
        return;
    for (int32_t i = 0; i < s.placementCount; ++i) {
        ScatterPlacement& p = s.placements[i];
        if (p.count > 0 && p.slot == slot && p.matrices)
            ScatterPlacements_generate(p, snap);
    }
    s.slots[slot].generated = 1;
    // The entries now hold the probe's results, so a later run can do without probing.
    if (snap)
        s.slots[slot].groundStored = 1;
}

void Scatter_BuildSlot(int32_t slot) {
    ScatterPlacementsState& s = g_scatterPlacements;
    if (!ScatterPlacements_slotValid(slot))
        return;
    ScatterSlot& sl = s.slots[slot];
    if (!sl.inUse || !sl.scene || sl.built)
        return;
    if (!sl.generated)
        Scatter_Generate(slot, !sl.groundStored);
    for (int32_t i = 0; i < s.placementCount; ++i) {
        ScatterPlacement& p = s.placements[i];
        if (p.count <= 0 || p.slot != slot || !p.matrices)
            continue;
        // The total covers the groups of all slots. The first record that would pass it ends the
        // loop, so smaller ones after it are not tried, while groups already added stay.
        if (p.count > kScatterCopiesMax - s.copiesInGroups)
            break;
        QoSceneInstance* inst = sl.scene->draw && sl.scene->draw->instances &&
                                        p.instance < sl.scene->draw->instanceCount
                                    ? &sl.scene->draw->instances[p.instance]
                                    : nullptr;
        if (!inst)
            continue;
        const QoHSpecial special = {sl.scene, nullptr, inst};
        bool added;
        // groupValueA has two uses: it turns bodies on for a static group and pushing on for a
        // sway group. groupValueB is the sway group's push height.
        if (p.kind == kScatterKindInstanced || p.kind == kScatterKindTable)
            added = Scatter_AddStaticGroup(&special, p.matrices, p.count, p.nearDistance,
                                           p.farDistance, p.groupValueA) != nullptr;
        else
            added = Scatter_AddSwayGroup(&special, p.matrices, p.count, p.swayScale, p.groupValueB,
                                         p.groupValueA, p.nearDistance, p.farDistance) != nullptr;
        if (added)
            s.copiesInGroups += p.count;
    }
    // Set even when some records found no room, so they are not tried again until a drop or
    // rebuild clears the flag.
    sl.built = 1;
}

namespace {

void ScatterPlacements_emptyGroups() {
    Scatter_ClearStaticGroups();
    Scatter_ClearSwayGroups();
    // Both pools count into this one total, so it can go back to 0 only when both are emptied.
    g_scatterPlacements.copiesInGroups = 0;
}

}  // namespace

void Scatter_DropSlot(int32_t slot) {
    ScatterPlacementsState& s = g_scatterPlacements;
    if (!ScatterPlacements_slotValid(slot) || !s.slots[slot].built)
        return;
    s.slots[slot].built = 0;
    ScatterPlacements_emptyGroups();
    for (int32_t i = 0; i < kScatterSlots; ++i)
        if (s.slots[i].built) {
            // The flag must be cleared first, or Scatter_BuildSlot returns at once. generated
            // stays set, so the matrices are used as they are, with any bend they hold.
            s.slots[i].built = 0;
            Scatter_BuildSlot(i);
        }
}

void Scatter_UnloadSlot(int32_t slot) {
    ScatterPlacementsState& s = g_scatterPlacements;
    if (!ScatterPlacements_slotValid(slot))
        return;
    // The drop comes first: it needs the slot's built flag, and the groups still point to matrices
    // of the records freed next.
    Scatter_DropSlot(slot);
    for (int32_t i = 0; i < s.placementCount; ++i)
        if (s.placements[i].count > 0 && s.placements[i].slot == slot)
            ScatterPlacements_free(s.placements[i]);
    s.slots[slot] = {};
}

void Scatter_RebuildAll() {
    ScatterPlacementsState& s = g_scatterPlacements;
    ScatterPlacements_emptyGroups();
    // Clearing groundStored as well makes the build probe the floor again, replacing ground
    // entries that came from the file.
    for (ScatterSlot& sl : s.slots)
        sl.built = sl.generated = sl.groundStored = 0;
    for (int32_t i = 0; i < kScatterSlots; ++i)
        if (s.slots[i].inUse)
            Scatter_BuildSlot(i);
}

void Scatter_ResetAll() {
    ScatterPlacementsState& s = g_scatterPlacements;
    for (int32_t i = 0; i < s.placementCount; ++i) {
        s.placements[i] = {};
        s.placements[i].tableIndex = -1;
    }
    for (int32_t t = 0; t < s.tableCount; ++t)
        s.tableUsed[t] = 0;
    s.tablesUsed = 0;
    s.inUse = 0;
    for (ScatterSlot& sl : s.slots)
        sl = {};
    ScatterPlacements_emptyGroups();
}

const ScatterTableEntry* Scatter_GetTableEntry(int32_t table, int32_t entry) {
    const ScatterPlacementsState& s = g_scatterPlacements;
    // The limit is the table's size, not the number of entries read into it. Generation takes a
    // null answer as no offset and no turn.
    if (table < 0 || table >= s.tableCount || entry < 0 || entry >= s.entriesPerTable)
        return nullptr;
    return &s.tables[table * s.entriesPerTable + entry];
}

// Null until edgraSetup has succeeded; Scatter_Load tests the same pointer and refuses to run
// without it.
ScatterPlacement* Scatter_Placements() { return g_scatterPlacements.placements; }

const ScatterSlot* Scatter_GetSlot(int32_t slot) {
    return ScatterPlacements_slotValid(slot) ? &g_scatterPlacements.slots[slot] : nullptr;
}

void ScatterPlacementsResetForTests() {
    g_scatterPlacements = {};
    Scatter_KeepEvery = 1;
    Scatter_CountDivisor = 1;
    Scatter_EditorMode = 0;
    Scatter_NearDistance = 15.0f;
    Scatter_FarDistance = 25.0f;
}
