/*
 * Loads, upgrades, saves, edits and animates tables of lights and fogs, and runs a pool of dynamic
 * lights beside them. A load reads the image, brings old layouts up to the current version and
 * then lays a grid of light indices behind it. Used lights fill the table from slot 0 without
 * gaps, and counting, searching and animating stop at the first free slot, so deletion closes the
 * hole and renumbers the chain links. The editing calls work on the current table in g_rtl, which
 * has to be set first, and a deleted light leaves the grid marked as not built.
 */
#include "davade/qocore/qoblockpool.h"
#include "davade/qofile/qofile.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/RtlLights.h"
#include "dovidaz/Effects/RtlState.h"

#include <cmath>
#include <cstring>

RtlModuleState g_rtl;

namespace {

// The image size of the old 64-light layout (versions 1 to 3).
constexpr int32_t kRtlTableOldLights = 64;
// 16 bytes ahead of the lights plus 64 records of 208 bytes gives 13328, which is also where light
// 64 starts in the full layout.
constexpr int32_t kRtlTableOldFogOffset = 16 + kRtlTableOldLights * 208;
constexpr int32_t kRtlTableOldImage = kRtlTableOldFogOffset + kRtlFogs * 76;
// A chain walk never visits more records than the table has.
constexpr int32_t kRtlTableMaxWalk = kRtlLights;

// An int8_t cannot exceed 127, the last slot, so only the lower end needs a check: -5 becomes -1,
// 127 stays.
int8_t RtlTable_safeLink(int8_t link) { return link < -1 ? int8_t(-1) : link; }

// Free slots get a serial too, so one call uses up a serial for every slot in the table.
void RtlTable_assignSerials(RTL_TABLE* t) {
    for (RTL_LIGHT& l : t->lights) {
        l.serial = rtlNextSerial();
        l.tableAddress = 0;
    }
}

// Sets a point light at the origin with range 1 to 2. Fields such as userId, colour, group, layer,
// platform and the blend values are not written and keep what the record held; of the flags only
// the off bit is cleared.
void RtlTable_defaultLight(RTL_LIGHT* l) {
    l->position[0] = l->position[1] = l->position[2] = 0.0f;
    l->inner = 1.0f;
    l->outer = 2.0f;
    l->type = kRtlTypePoint;
    l->flags &= uint8_t(~kRtlFlagOff);
    for (int i = 0; i < 3; ++i) {
        l->hiColour[i] = 1.0f;
        l->loColour[i] = 0.5f;
    }
    l->highTime = l->highRand = l->lowTime = l->lowRand = 0.1f;
    l->timer = 0.0f;
    l->pulseSpan = 0.0f;
    l->word90 = 0;
    l->turn = 0;
    l->associate = l->exclude = 0;
    l->multiplier = 1.0f;
    l->spotCosine = 0.5f;
    l->fractionA = l->fractionB = 0;
    l->next = l->previous = -1;
    l->modifier = 0;
    l->tableAddress = 0;
    l->direction[0] = 0.0f;
    l->direction[1] = 0.0f;
    l->direction[2] = 1.0f;
}

// Versions 1 to 3 read into the old layout; later ones the whole image.
int32_t RtlTable_imageSize(int32_t version) {
    return version <= 3 ? kRtlTableOldImage : kRtlImageSize;
}

}  // namespace

// Also restarts the serials at 1 and drops the pool and current-table pointers without touching
// the memory behind them.
void rtlResetForTests() { g_rtl = RtlModuleState{}; }

// ---------------------------------------------------------------------------
// The file

bool rtlFixUpImage(RTL_TABLE* t) {
    // Upgrades an image in place, one version range after another, so an old image passes through
    // each later step as well. An unknown version wipes the whole image to an empty current table
    // and returns false; a null table returns false with nothing done.
    if (!t)
        return false;
    const int32_t version = t->version;
    if (version < 1 || version > kRtlVersion) {
        std::memset(t, 0, kRtlImageSize);
        t->version = kRtlVersion;
        return false;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(t);
    if (version <= 2) {
        if (version == 2) {
            auto* fogs = reinterpret_cast<RTL_FOG*>(bytes + kRtlTableOldFogOffset);
            fogs[0].inUse = 1;
            fogs[0].centre[0] = fogs[0].centre[1] = fogs[0].centre[2] = 0.0f;
            fogs[0].range = 10.0f;
            for (int32_t j = 1; j < kRtlFogs; ++j)
                fogs[j].inUse = 0;
        }
    }
    // The move has to come first: the old fog records start on the bytes of light 64, and marking
    // that slot free before the move would write into them.
    if (version >= 2 && version <= 3) {
        // The fog records move behind the full light table; the old bytes
        // under lights 64 to 127 are no lights.
        std::memmove(bytes + kRtlFogOffset, bytes + kRtlTableOldFogOffset, kRtlFogs * 76);
        for (int32_t i = kRtlTableOldLights; i < kRtlLights; ++i)
            t->lights[i].type = kRtlTypeFree;
    }
    // These versions get neutral values here. Links must be -1 and not 0, because 0 names the
    // light in slot 0 and would chain every light to it.
    if (version >= 2 && version <= 4)
        for (RTL_LIGHT& l : t->lights) {
            l.multiplier = 1.0f;
            l.next = l.previous = -1;
            l.modifier = 0;
        }
    if (version >= 2 && version <= 5)
        for (RTL_FOG& f : t->fogs)
            if (f.inUse) {
                f.fogHeight = 0.0f;
                f.fogMultiplier = 1.0f;
            }
    if (version >= 2 && version <= 6)
        for (RTL_FOG& f : t->fogs)
            f.dofSwitch = f.fStop <= 220 ? 1 : 0;
    // Serials are handed out afresh at load, so those stored in the file do not survive.
    if (version >= 2)
        RtlTable_assignSerials(t);
    // Links from the file: outside -1 to 127 they name no light.
    for (RTL_LIGHT& l : t->lights) {
        l.next = RtlTable_safeLink(l.next);
        l.previous = RtlTable_safeLink(l.previous);
        l.tableAddress = 0;
    }
    t->version = kRtlVersion;
    return true;
}

// Places the table in the caller's buffer and moves the cursor past it and its grid. A missing,
// short or unknown file still gives an empty table; null comes back only for a null cursor or too
// little room, and the cursor then stays where it was.
RTL_TABLE* rtlLoad(const char* fileName, uintptr_t* bufferCursor, uintptr_t bufferEnd) {
    if (!bufferCursor)
        return nullptr;
    // Rounds up to a multiple of 4: 1001 becomes 1004, and 1004 stays.
    const uintptr_t at = (*bufferCursor + 3) & ~uintptr_t(3);
    // Testing at against the end first keeps the unsigned subtraction from wrapping to a huge
    // size.
    if (at > bufferEnd || bufferEnd - at < uintptr_t(kRtlImageSize))
        return nullptr;
    auto* t = reinterpret_cast<RTL_TABLE*>(at);
    std::memset(t, 0, kRtlImageSize);
    const int32_t h = fileName ? QoFileOpen(fileName, kQoFileModeRead) : 0;
    if (h > 0) {
        const int32_t read = QoFileRead(h, t, kRtlImageSize);
        QoFileClose(h);
        const int32_t version = t->version;
        // The version word must have been read before it can tell how many bytes the file owes. An
        // old image is complete at its smaller size, and whatever was read behind it is cleared
        // below.
        if (read < 4 || version < 1 || version > kRtlVersion || read < RtlTable_imageSize(version))
            std::memset(t, 0, kRtlImageSize);
        else if (version <= 3)
            std::memset(reinterpret_cast<uint8_t*>(t) + kRtlTableOldImage, 0,
                        size_t(kRtlImageSize - kRtlTableOldImage));
    }
    // Version 0 would be refused by rtlFixUpImage; stamping the empty table as current lets it
    // through, so its slots receive serials and links like those of a loaded one.
    if (!t->version)
        t->version = kRtlVersion;
    rtlFixUpImage(t);
    *bufferCursor = at + kRtlImageSize;
    // Must follow the fix-up, since the grid is made from the final light types and positions.
    rtlBuildGrid(t, bufferCursor, bufferEnd);
    return t;
}

// Returns 1 only when the whole image was written. The caller's table is left as it is, because
// the address words are cleared in a copy.
int32_t rtlSave(const char* fileName, const RTL_TABLE* table) {
    if (!fileName || !table)
        return 0;
    const int32_t h = QoFileOpen(fileName, kQoFileModeWrite);
    if (h <= 0)
        return 0;
    // The table-address words carry nothing into a file.
    static RTL_TABLE s_rtlTableImage;
    // The copy is one static image shared by all calls, so two saves must not overlap.
    std::memcpy(&s_rtlTableImage, table, kRtlImageSize);
    for (RTL_LIGHT& l : s_rtlTableImage.lights)
        l.tableAddress = 0;
    const int32_t written = QoFileWrite(h, &s_rtlTableImage, kRtlImageSize);
    QoFileClose(h);
    return written == kRtlImageSize ? 1 : 0;
}

// Lays a grid over the x/z area the lights reach. Behind the header come 16-bit offsets, one per
// cell, counted from the header; each leads to a count byte followed by that many slot numbers.
// When there are no lights, no area or no room, built stays 0.
void rtlBuildGrid(RTL_TABLE* t, uintptr_t* cursor, uintptr_t end) {
    if (!t || !cursor)
        return;
    RTL_GRID& g = t->grid;
    const uintptr_t header = reinterpret_cast<uintptr_t>(&g);
    std::memset(&g, 0, sizeof g);
    uintptr_t at = header + sizeof(RTL_GRID);
    // The data has to start behind the grid header, even when the caller's cursor still points at
    // or before it.
    if (*cursor < at)
        *cursor = at;
    const int32_t used = rtlCountLights(t);
    if (used == 0)
        return;
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    for (int32_t i = 0; i < used; ++i) {
        const RTL_LIGHT& l = t->lights[i];
        const float r = l.outer;
        const float lx0 = l.position[0] - r, lx1 = l.position[0] + r;
        const float lz0 = l.position[2] - r, lz1 = l.position[2] + r;
        if (i == 0 || lx0 < x0)
            x0 = lx0;
        if (i == 0 || lx1 > x1)
            x1 = lx1;
        if (i == 0 || lz0 < z0)
            z0 = lz0;
        if (i == 0 || lz1 > z1)
            z1 = lz1;
    }
    const float w = x1 - x0, d = z1 - z0;
    // Written as a negated comparison so that a NaN extent is turned away along with zero and
    // negative ones.
    if (!(w > 0.0f) || !(d > 0.0f) || !std::isfinite(w) || !std::isfinite(d))
        return;
    const float longer = w > d ? w : d;
    const float shorter = w > d ? d : w;
    // The longer side gets 16 cells and the shorter as many of the same size as cover it. For 100
    // by 50 units a cell is 6.25 wide, and 50 * 16 / 100 + 1 gives 9 rows. Equal sides give 17,
    // hence the cap.
    int32_t shortCells = int32_t(shorter * 16.0f / longer) + 1;
    if (shortCells > 16)
        shortCells = 16;
    g.columns = w >= d ? 16 : shortCells;
    g.rows = w >= d ? shortCells : 16;
    g.cellsPerUnit = 16.0f / longer;
    g.xOffset = -x0;
    g.zOffset = -z0;
    at = (*cursor + 3) & ~uintptr_t(3);
    auto* offsets = reinterpret_cast<uint16_t*>(at);
    at += sizeof(uint16_t) * size_t(g.rows * g.columns);
    if (at > end)
        return;
    const float s = g.cellsPerUnit;
    for (int32_t row = 0; row < g.rows; ++row)
        for (int32_t col = 0; col < g.columns; ++col) {
            // Undoes the lookup scale: a point's column is (x + xOffset) * cellsPerUnit, so column
            // 0 starts at the lowest x any light reaches.
            const float cx0 = float(col) / s - g.xOffset, cx1 = float(col + 1) / s - g.xOffset;
            const float cz0 = float(row) / s - g.zOffset, cz1 = float(row + 1) / s - g.zOffset;
            // An offset must fit in 16 bits. If it does not, or the buffer is full, the whole
            // header is cleared so that no half-filled grid is left behind; the cursor does not
            // take in the partial data.
            if (at >= end || at - header > 0xFFFF) {
                g = RTL_GRID{};
                return;
            }
            auto* cell = reinterpret_cast<uint8_t*>(at);
            offsets[row * g.columns + col] = uint16_t(at - header);
            uint8_t n = 0;
            ++at;
            for (int32_t i = 0; i < used; ++i) {
                const RTL_LIGHT& l = t->lights[i];
                const float r = l.outer;
                // Global lights are listed in every cell; the others where the square around their
                // outer range touches the cell, edges included.
                const bool inside = l.type == kRtlTypeGlobal ||
                                    (l.position[0] - r <= cx1 && l.position[0] + r >= cx0 &&
                                     l.position[2] - r <= cz1 && l.position[2] + r >= cz0);
                if (!inside)
                    continue;
                if (at >= end) {
                    g = RTL_GRID{};
                    return;
                }
                *reinterpret_cast<uint8_t*>(at++) = uint8_t(i);
                ++n;
            }
            *cell = n;
        }
    g.cells = offsets;
    g.built = 1;
    *cursor = at;
}

// The table must stand at the start of a block of kRtlTableBlockSize bytes, since the grid is
// written into the space behind the image.
void rtlBuildGridInBlock(RTL_TABLE* t) {
    if (!t)
        return;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(t) + kRtlImageSize;
    rtlBuildGrid(t, &cursor, reinterpret_cast<uintptr_t>(t) + kRtlTableBlockSize);
}

RTL_TABLE* rtlGetCurrentTable() { return g_rtl.current; }
void rtlSetCurrentTable(RTL_TABLE* table) { g_rtl.current = table; }

// ---------------------------------------------------------------------------
// Editing

int32_t rtlCountLights(const RTL_TABLE* t) {
    // Stops at the first free slot, so lights behind a gap would not be counted.
    if (!t)
        return 0;
    int32_t n = 0;
    while (n < kRtlLights && t->lights[n].type != kRtlTypeFree)
        ++n;
    return n;
}

int32_t rtlCountFogs(const RTL_TABLE* t) {
    if (!t)
        return 0;
    int32_t n = 0;
    // Looks at every record, so unlike the light count it does not depend on the used ones
    // standing together.
    for (const RTL_FOG& f : t->fogs)
        n += f.inUse ? 1 : 0;
    return n;
}

// After 0xFFFF the next serial is 1. Should the stored value be 0, it is set to 1 and the second
// call returns that.
uint16_t rtlNextSerial() {
    const uint16_t s = g_rtl.nextSerial;
    g_rtl.nextSerial = uint16_t(s == 0xFFFF ? 1 : s + 1);
    return s ? s : rtlNextSerial();
}

void rtlSetNextSerial(uint16_t serial) { g_rtl.nextSerial = serial ? serial : 1; }

// The first free slot lies right behind the used ones, so filling it keeps the table without gaps.
// The slot is not reserved: until its type is set, the next call returns it again.
RTL_LIGHT* rtlFindFreeLight() {
    RTL_TABLE* t = g_rtl.current;
    if (!t)
        return nullptr;
    for (RTL_LIGHT& l : t->lights)
        if (l.type == kRtlTypeFree)
            return &l;
    return nullptr;
}

// Removes a light from the current table and moves the later ones down a slot, so pointers and
// slot numbers at or behind it go stale. Pointers outside the table are ignored.
void rtlDeleteLight(RTL_LIGHT* light) {
    RTL_TABLE* t = g_rtl.current;
    if (!t || !light || light < t->lights || light >= t->lights + kRtlLights)
        return;
    // A chain root takes its members with it, one at a time.
    for (int32_t guard = 0; guard < kRtlTableMaxWalk && light->previous == -1 && light->next != -1;
         ++guard) {
        const int32_t member = light->next;
        const int32_t before = int32_t(light - t->lights);
        if (member == before) {  // a link to itself leads nowhere
            light->next = -1;
            break;
        }
        rtlDeleteLight(&t->lights[member]);
        // Removing a member from a lower slot has moved the root down by one, so the pointer must
        // follow it.
        if (member < before)
            --light;
    }
    const int32_t slot = int32_t(light - t->lights);
    const int32_t prev = light->previous, next = light->next;
    // Neighbours are joined first, in old slot numbers, and the renumbering below then corrects
    // them. With the chain 2, 5, 7 and 5 deleted, light 2 first points to 7 and then to 6, where
    // that light ends up.
    if (prev >= 0 && prev != slot)
        t->lights[prev].next = int8_t(next);
    if (next >= 0 && next != slot)
        t->lights[next].previous = int8_t(prev);
    for (RTL_LIGHT& l : t->lights) {
        if (l.next >= slot)
            l.next = int8_t(l.next == slot ? -1 : l.next - 1);
        if (l.previous >= slot)
            l.previous = int8_t(l.previous == slot ? -1 : l.previous - 1);
    }
    int32_t i = slot;
    for (; i + 1 < kRtlLights && t->lights[i + 1].type != kRtlTypeFree; ++i)
        rtlCopyLight(&t->lights[i], &t->lights[i + 1]);
    // The last used record was copied down, or was the deleted one, so its old slot is now the
    // spare.
    t->lights[i].type = kRtlTypeFree;
    // The cells hold slot numbers, which have just shifted.
    t->grid.built = 0;
}

// Returns the table size, not the number of lights removed.
int32_t rtlDeleteLightsOfType(int32_t type) {
    RTL_TABLE* t = g_rtl.current;
    if (!t)
        return kRtlLights;
    // The scan restarts from slot 0 after each deletion, because that shifts the slots and may
    // take chain members along.
    for (int32_t guard = 0; guard < kRtlLights * 2; ++guard) {
        RTL_LIGHT* found = nullptr;
        for (RTL_LIGHT& l : t->lights)
            if (l.type != kRtlTypeFree && l.type == type) {
                found = &l;
                break;
            }
        if (!found)
            break;
        rtlDeleteLight(found);
    }
    return kRtlLights;
}

RTL_FOG* rtlFindFreeFog() {
    RTL_TABLE* t = g_rtl.current;
    if (!t)
        return nullptr;
    for (RTL_FOG& f : t->fogs)
        if (!f.inUse)
            return &f;
    return nullptr;
}

void rtlDeleteFog(RTL_FOG* fog) {
    RTL_TABLE* t = g_rtl.current;
    if (!t || !fog || fog < t->fogs || fog >= t->fogs + kRtlFogs)
        return;
    fog->inUse = 0;
    // Later fogs move down a slot, so a pointer to one of them now names its successor.
    for (RTL_FOG* f = fog; f + 1 < t->fogs + kRtlFogs; ++f)
        *f = f[1];
    t->fogs[kRtlFogs - 1] = RTL_FOG{};
}

// When several lights share an id, the lowest slot wins; -1 means none has it.
int32_t rtlFindByUserId(const RTL_TABLE* t, int32_t userId) {
    if (!t)
        return -1;
    const int32_t used = rtlCountLights(t);
    for (int32_t i = 0; i < used; ++i)
        if (t->lights[i].userId == userId)
            return i;
    return -1;
}

int32_t rtlGetLightAddress(RTL_TABLE* t, int32_t slot, float** out) {
    // Slot 128 would be the fog records: only real slots answer.
    if (!t || !out || slot < 0 || slot >= kRtlLights)
        return 0;
    *out = t->lights[slot].direction;
    return 1;
}

// Copies field by field. Only the low four flag bits travel, while the high four stay with the
// destination: 0xA3 receiving 0x5C becomes 0xAC.
void rtlCopyLight(RTL_LIGHT* d, const RTL_LIGHT* s) {
    if (!d || !s || d == s)
        return;
    std::memcpy(d->position, s->position, sizeof d->position);
    std::memcpy(d->direction, s->direction, sizeof d->direction);
    std::memcpy(d->colour, s->colour, sizeof d->colour);
    std::memcpy(d->hiColour, s->hiColour, sizeof d->hiColour);
    std::memcpy(d->loColour, s->loColour, sizeof d->loColour);
    d->inner = s->inner;
    d->outer = s->outer;
    d->highTime = s->highTime;
    d->highRand = s->highRand;
    d->lowTime = s->lowTime;
    d->lowRand = s->lowRand;
    d->timer = s->timer;
    d->type = s->type;
    d->flags = uint8_t((d->flags & 0xF0) | (s->flags & 0x0F));
    d->word90 = s->word90;
    d->turn = s->turn;
    d->associate = s->associate;
    d->exclude = s->exclude;
    d->pulseSpan = s->pulseSpan;
    d->userId = s->userId;
    d->serial = s->serial;
    d->multiplier = s->multiplier;
    d->blendRate = s->blendRate;
    d->blendFactor = s->blendFactor;
    d->group = s->group;
    d->next = s->next;
    d->previous = s->previous;
    d->modifier = s->modifier;
    d->tableAddress = s->tableAddress;
    d->layer = s->layer;
    d->platform = s->platform;
    d->fractionA = s->fractionA;
    d->spotCosine = s->spotCosine;
    d->fractionB = s->fractionB;
    d->byte138 = s->byte138;
    std::memcpy(d->matrix, s->matrix, sizeof d->matrix);
}

// ---------------------------------------------------------------------------
// The dynamic pool

int32_t rtlInitDynamic(uintptr_t* cursor, uintptr_t end, int32_t count) {
    g_rtl.pool = QoBlockPoolCreate(count, int32_t(sizeof(RTL_LIGHT)), cursor, end, 16);
    // Capacity stays 0 when the pool could not be made, and the return value tells the caller so.
    g_rtl.poolCapacity = g_rtl.pool ? count : 0;
    g_rtl.dynamicCount = 0;
    return g_rtl.poolCapacity;
}

// Gives no blocks back; it only drops the pool, after which old handles resolve to null.
void rtlForgetDynamic() {
    g_rtl.pool = nullptr;
    g_rtl.poolCapacity = 0;
    g_rtl.dynamicCount = 0;
}

RTL_LIGHT* rtlGetDynamic(int32_t handle) {
    if (!g_rtl.pool || handle < 0 || handle >= g_rtl.poolCapacity)
        return nullptr;
    return static_cast<RTL_LIGHT*>(QoBlockPoolGet(g_rtl.pool, handle));
}

// Returns the block's index in the pool as the handle, or -1 when no block was to be had.
int32_t rtlCreateDynamic() {
    auto* l = static_cast<RTL_LIGHT*>(QoBlockPoolTake(g_rtl.pool));
    if (!l)
        return -1;
    // A fresh block is 0-filled by the pool; earlier contents stay as the
    // record held them.
    RtlTable_defaultLight(l);
    l->serial = rtlNextSerial();
    ++g_rtl.dynamicCount;
    return QoBlockPoolIndexOf(g_rtl.pool, l);
}

void rtlDeleteDynamic(int32_t handle) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l)
        return;
    QoBlockPoolGive(g_rtl.pool, l);
    if (g_rtl.dynamicCount > 0)
        --g_rtl.dynamicCount;
}

int32_t rtlClearDynamic() {
    QoBlockPoolGiveAll(g_rtl.pool);
    g_rtl.dynamicCount = 0;
    return g_rtl.poolCapacity;
}

int32_t rtlDynamicCount() { return g_rtl.dynamicCount; }
int32_t rtlDynamicCapacity() { return g_rtl.poolCapacity; }

// A type outside 1 to 9 or a bad handle returns 0 and leaves the light unchanged.
int32_t rtlSetType(int32_t handle, int32_t type) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l || type < 1 || type > 9)
        return 0;
    l->type = uint8_t(type);
    return 1;
}

int32_t rtlSetPosition(int32_t handle, const float* v) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l || !v)
        return 0;
    std::memcpy(l->position, v, sizeof l->position);
    return 1;
}

int32_t rtlGetPosition(int32_t handle, float* out) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l || !out)
        return 0;
    std::memcpy(out, l->position, sizeof l->position);
    return 1;
}

int32_t rtlSetDirection(int32_t handle, const float* v) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l || !v)
        return 0;
    std::memcpy(l->direction, v, sizeof l->direction);
    return 1;
}

int32_t rtlSetRange(int32_t handle, float inner, float outer) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l)
        return 0;
    l->inner = inner;
    // The outer range is raised to the inner one if smaller: 5 and 3 are stored as 5 and 5.
    l->outer = outer > inner ? outer : inner;
    return 1;
}

// Either colour may be null and then keeps its value; with both null the call returns 0.
int32_t rtlSetColours(int32_t handle, const float* high, const float* low) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l || (!high && !low))
        return 0;
    if (high)
        std::memcpy(l->hiColour, high, sizeof l->hiColour);
    if (low)
        std::memcpy(l->loColour, low, sizeof l->loColour);
    return 1;
}

// Returns the previous state, 1 for on. A bad handle also gives 0, the same answer as for a light
// that was off.
int32_t rtlEnable(int32_t handle, int32_t on) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l)
        return 0;
    const int32_t was = (l->flags & kRtlFlagOff) ? 0 : 1;
    if (on)
        l->flags &= uint8_t(~kRtlFlagOff);
    else
        l->flags |= kRtlFlagOff;
    return was;
}

int32_t rtlSetFractionA(int32_t handle, float x) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l)
        return 0;
    // Maps 0 to 1 onto the 16-bit range, so 0.5 is stored as 32767. The clamp precedes the
    // conversion, as a float outside the range has no defined uint16_t value.
    const float v = x * 65535.0f;
    l->fractionA = uint16_t(v < 0.0f ? 0.0f : v > 65535.0f ? 65535.0f : v);
    return 1;
}

int32_t rtlSetFractionB(int32_t handle, float x) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l)
        return 0;
    // Covers 0 to 2 in 16 bits: 1.0 is stored as 32767, and 3.0 is clamped to 2 and stored as
    // 65535.
    x = x < 0.0f ? 0.0f : x > 2.0f ? 2.0f : x;
    l->fractionB = uint16_t(x * 0.5f * 65535.0f);
    return 1;
}

int32_t rtlSetSpotCosine(int32_t handle, float c) {
    RTL_LIGHT* l = rtlGetDynamic(handle);
    if (!l)
        return 0;
    l->spotCosine = c;
    return 1;
}

int32_t rtlSetDynamicEnabled(int32_t on) {
    const int32_t was = g_rtl.dynamicOn;
    g_rtl.dynamicOn = on;
    return was;
}

// Makes a dynamic copy of the first table light with this id and returns its handle, or -1 when
// the id is unknown or the pool has no block.
int32_t rtlSpawnFromUserId(const RTL_TABLE* table, int32_t userId) {
    const int32_t slot = rtlFindByUserId(table, userId);
    if (slot < 0)
        return -1;
    const int32_t h = rtlCreateDynamic();
    if (h < 0)
        return -1;
    RTL_LIGHT* l = rtlGetDynamic(h);
    rtlCopyLight(l, &table->lights[slot]);
    // The copied links are slot numbers in the table and mean nothing for a pool light.
    l->next = l->previous = -1;
    l->layer = 0;
    return h;
}

// ---------------------------------------------------------------------------
// Animation

namespace {

// Replaces the root's high and low colours and its direction with the weighted sums over its
// members; the root's own earlier values do not count. The step limit ends the walk if the links
// form a loop.
void RtlTable_rebuildChain(RTL_LIGHT* root, RTL_LIGHT* lights) {
    float hi[3] = {}, lo[3] = {}, dir[3] = {};
    int32_t at = root->next;
    for (int32_t steps = 0; at >= 0 && at < kRtlLights && steps < kRtlTableMaxWalk; ++steps) {
        const RTL_LIGHT& m = lights[at];
        const float w = rtlModifierWeight(m.modifier);
        for (int i = 0; i < 3; ++i) {
            hi[i] += m.hiColour[i] * w;
            lo[i] += m.loColour[i] * w;
            dir[i] += m.direction[i] * w;
        }
        at = m.next;
    }
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (int i = 0; i < 3; ++i) {
        root->hiColour[i] = hi[i];
        root->loColour[i] = lo[i];
        // When the member directions cancel out there is nothing to normalise, so the root keeps
        // its old direction.
        if (len > 0.0f)
            root->direction[i] = dir[i] / len;
    }
}

void RtlTable_copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

float RtlTable_clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void RtlTable_animate(RTL_LIGHT* l, float dt) {
    switch (l->type) {
        case kRtlTypeFree:
            return;
        case kRtlTypeFlicker:
            // The timer's sign is the phase: from 0 up the high colour shows and time counts down,
            // below 0 the low one shows and it counts up. At 0.05 with a step of 0.1 it crosses
            // zero and restarts at minus a new low time.
            if (l->timer >= 0.0f) {
                RtlTable_copy3(l->colour, l->hiColour);
                l->timer -= dt;
                if (l->timer <= 0.0f)
                    l->timer = -(l->lowTime + QoRandFloat() * l->lowRand);
            } else {
                RtlTable_copy3(l->colour, l->loColour);
                l->timer += dt;
                if (l->timer >= 0.0f)
                    l->timer = l->highTime + QoRandFloat() * l->highRand;
            }
            return;
        case kRtlTypePulse: {
            const float s = l->pulseSpan;
            // The span's sign is the direction: positive fades from low to high, negative back,
            // and 0 holds the high colour.
            if (s > 0.0f) {
                l->timer += dt;
                const float t = RtlTable_clamp01(l->timer / s);
                for (int i = 0; i < 3; ++i)
                    l->colour[i] = t * l->hiColour[i] + (1.0f - t) * l->loColour[i];
                if (l->timer >= s) {
                    l->pulseSpan = -(l->lowTime + QoRandFloat() * l->lowRand);
                    l->timer = 0.0f;
                }
            } else if (s < 0.0f) {
                l->timer -= dt;
                // Timer and span are both negative here, so the quotient is positive: -0.5 over -2
                // gives 0.25, a quarter of the way to the low colour.
                const float t = RtlTable_clamp01(l->timer / s);
                for (int i = 0; i < 3; ++i)
                    l->colour[i] = t * l->loColour[i] + (1.0f - t) * l->hiColour[i];
                if (l->timer <= s) {
                    l->pulseSpan = l->highTime + QoRandFloat() * l->highRand;
                    l->timer = 0.0f;
                }
            } else {
                RtlTable_copy3(l->colour, l->hiColour);
            }
            return;
        }
        case kRtlTypeWander: {
            // A factor of 0 shows the high colour and 1 the low one; it drifts at blendRate and is
            // held between the two.
            const float a = l->blendFactor;
            for (int i = 0; i < 3; ++i)
                l->colour[i] = a * l->loColour[i] + (1.0f - a) * l->hiColour[i];
            l->blendFactor = RtlTable_clamp01(a + l->blendRate * dt);
            l->timer -= dt;
            if (l->timer <= 0.0f) {
                l->timer = l->lowTime;
                const float v = QoRandFloat() * l->highRand + l->highTime;
                // Each time the timer runs out the drift turns round and gets a new random speed.
                l->blendRate = l->blendRate >= 0.0f ? -v : v;
            }
            return;
        }
        default:
            RtlTable_copy3(l->colour, l->hiColour);
            return;
    }
}

}  // namespace

void rtlUpdateLights(RTL_TABLE* t, float dt) {
    g_rtl.frameTime = dt;
    // Pool lights are animated even without a table; switching them off freezes their timers and
    // colours.
    if (g_rtl.pool && g_rtl.dynamicOn)
        for (void* p = QoBlockPoolNext(g_rtl.pool, nullptr); p; p = QoBlockPoolNext(g_rtl.pool, p))
            RtlTable_animate(static_cast<RTL_LIGHT*>(p), dt);
    if (!t)
        return;
    const int32_t used = rtlCountLights(t);
    for (int32_t i = 0; i < used; ++i) {
        RTL_LIGHT* l = &t->lights[i];
        // Chain members only feed their root, so they are not animated themselves.
        if (l->previous != -1)
            continue;
        // A light is skipped only if both masks are set and share no bit: platform 5 with mask 2
        // is skipped, platform 0 is not.
        if (l->platform && g_rtl.platformMask && !(l->platform & g_rtl.platformMask))
            continue;
        // The sums must be in the root before it is animated, because its colour is taken from
        // them.
        if (l->next != -1)
            RtlTable_rebuildChain(l, t->lights);
        RtlTable_animate(l, dt);
    }
}

void rtlTick(float dt) {
    // Half a second adds 1250. Fractions are dropped on each call, so a step under 0.0004 seconds
    // adds nothing.
    g_rtl.wobble = uint16_t(g_rtl.wobble + uint16_t(int32_t(2500.0f * dt)));
    g_rtl.searchProfile = QoProfileEntry{};
}

uint16_t rtlWobbleClock() { return g_rtl.wobble; }

// Keeps the pointers and copies nothing, so both arrays must outlive their use. Null weights or a
// count below 1 bring back the built-in table.
void rtlSetModifiers(const float* weights, const char* const* names, int32_t count) {
    if (!weights || count <= 0) {
        g_rtl.modifierWeights = nullptr;
        g_rtl.modifierNames = nullptr;
        g_rtl.modifierCount = 1;
        return;
    }
    g_rtl.modifierWeights = weights;
    g_rtl.modifierNames = names;
    g_rtl.modifierCount = count > kRtlMaxModifiers ? kRtlMaxModifiers : count;
}

float rtlModifierWeight(int32_t index) {
    // An unknown index weighs 1, so such a member still counts in full.
    if (index < 0 || index >= g_rtl.modifierCount)
        return 1.0f;
    return g_rtl.modifierWeights ? g_rtl.modifierWeights[index] : g_rtl.builtinWeight[0];
}

void rtlSetChannelName(int32_t bit, const char* name) {
    if (bit >= 0 && bit < 16 && name)
        g_rtl.channelNames[bit] = name;
}

void rtlSetGroupName(int32_t id, const char* name) {
    // Id 0 keeps its "NO ID" label; it can be read but not renamed. The string itself is not
    // copied and must stay alive.
    if (id >= 1 && id <= 15 && name)
        g_rtl.groupNames[id] = name;
}

const char* rtlChannelName(int32_t bit) {
    return bit >= 0 && bit < 16 ? g_rtl.channelNames[bit] : nullptr;
}

const char* rtlGroupName(int32_t id) { return id >= 0 && id < 16 ? g_rtl.groupNames[id] : nullptr; }

void rtlSetShadowJitter(const float* v) {
    if (v)
        RtlTable_copy3(g_rtl.shadowJitter, v);
}

void rtlSetShadowBlendTime(float seconds) {
    // A time of 0 would divide by zero, so it becomes a very high rate instead; 0.5 seconds gives
    // 2.0.
    g_rtl.shadowBlendRate = seconds == 0.0f ? 10000.0f : 1.0f / seconds;
}

void rtlSetPlatformMask(uint8_t mask) { g_rtl.platformMask = mask; }
