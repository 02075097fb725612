/*
 * Takes textures out of use in two stages: game code queues them under the texture lock, and a
 * later flush unregisters them, releases their device objects and compacts the list. The flush
 * drops the texture lock before the device calls and takes it again afterwards. It then refreshes
 * slot numbers, replays the re-register list and pairs sorted material records with sorted texture
 * slots. The image and bind helpers at the end work on a texture's device object and take only the
 * device lock.
 */
#include "davade/qo3d/qotexmgr.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qosort.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

constinit QoTexManager QoTexMgr = {};
constinit QoTexDrawItemRecord QoTexDrawItemLog = {};

namespace {

namespace gfx = plat::gfx;

// The one-time reports of QoTexAssignSlots.
constinit bool g_texMgrPairsReported = false;
constinit bool g_texMgrRecordsReported = false;

// Slots the manager's arrays can be read at: none while they are missing.
int32_t TexMgrSlots(const QoTexManager& m) {
    // A result of 0 makes the loops over registered and inUse run zero times, so an empty manager
    // needs no further check there.
    return m.registered && m.inUse && m.capacity > 0 ? m.capacity : 0;
}

bool TexMgrSlotInUse(const QoTexManager& m, int32_t slot) {
    return slot >= 0 && slot < TexMgrSlots(m) && m.inUse[slot] != 0;
}

// The texture's place among the in-use slots, -1 when it has none.
int32_t TexMgrFind(const QoTexManager& m, const QoTexture* t) {
    const int32_t n = TexMgrSlots(m);
    for (int32_t s = 0; s < n; ++s)
        if (m.inUse[s] && m.registered[s] == t)
            return s;
    return -1;
}

// The manager's half of the texture system's release step (under the
// texture lock): every slot holding the texture freed, its registration
// cleared.
void TexMgrUnregister(QoTexManager& m, QoTexture* t) {
    const int32_t n = TexMgrSlots(m);
    // The scan goes on after a match and ignores the in-use byte, so entries for the texture left
    // in unused slots are cleared too.
    for (int32_t s = 0; s < n; ++s)
        if (m.registered[s] == t) {
            m.registered[s] = nullptr;
            m.inUse[s] = 0;
        }
    t->registration = nullptr;
}

struct TexMgrPair {
    uint32_t key;
    int32_t slot;
};

}  // namespace

void QoTexRelease(QoTexture* texture) {
    if (!texture)
        return;
    texture->flags &= ~kQoTexFlagInUse;
    QoTexQueueRelease(texture);
}

void QoTexQueueRelease(QoTexture* texture) {
    if (!texture)
        return;
    QoTexManager& m = QoTexMgr;
    QoCritSectEnter(QoTextureLock);
    // A texture stays on the list while the flush releases its device objects, but its
    // registration is already null by then, so a second release at that moment is not queued.
    if (texture->registration && m.pending && TexMgrFind(m, texture) >= 0) {
        bool queued = false;
        for (int32_t i = 0; i < m.pendingCount && !queued; ++i)
            queued = m.pending[i] == texture;
        if (!queued) {
            if (m.pendingCount < m.capacity)
                m.pending[m.pendingCount++] = texture;
            else
                QO_WARNING("texture release list full (%d): texture not released", m.capacity);
        }
    }
    QoCritSectLeave(QoTextureLock);
}

void QoTexFlushPending() {
    QoTexManager& m = QoTexMgr;
    QoCritSectEnter(QoTextureLock);
    // With both lists empty the slots are not reassigned either, so material records keep what the
    // last flush with work gave them.
    if (m.pendingCount <= 0 && m.reregisterCount <= 0) {
        QoCritSectLeave(QoTextureLock);
        return;
    }
    // Only this thread takes textures off the list; others append behind
    // the first n, so these n stay where they are while the device lock is
    // taken without the texture lock.
    const int32_t n = m.pending ? std::max(m.pendingCount, 0) : 0;
    for (int32_t i = 0; i < n; ++i)
        if (m.pending[i])
            TexMgrUnregister(m, m.pending[i]);
    QoCritSectLeave(QoTextureLock);

    for (int32_t i = 0; i < n; ++i)
        QoTexReleaseD3D(m.pending[i]);

    QoCritSectEnter(QoTextureLock);
    // With n = 3 and two textures appended meanwhile, the count is 5 and left is 2: entries 3 and
    // 4 move to places 0 and 1. The ranges can overlap, hence memmove.
    const int32_t left = m.pendingCount - n;
    if (left > 0)
        std::memmove(m.pending, m.pending + n, size_t(left) * sizeof *m.pending);
    m.pendingCount = left > 0 ? left : 0;
    const int32_t slots = TexMgrSlots(m);
    // Slot numbers are stored before the re-register loop because that loop tests
    // registration->slot.
    for (int32_t s = 0; s < slots; ++s)
        if (m.inUse[s] && m.registered[s] && m.registered[s]->registration)
            m.registered[s]->registration->slot = s;
    for (int32_t i = 0; m.reregister && i < m.reregisterCount; ++i) {
        const QoTexture* t = m.reregister[i];
        if (t && t->registration && TexMgrSlotInUse(m, t->registration->slot))
            QoTexAddDrawItem(t);
    }
    m.reregisterCount = 0;
    QoTexAssignSlots(&m);
    QoCritSectLeave(QoTextureLock);
}

void QoTexAssignSlots(QoTexManager* manager) {
    if (!manager)
        return;
    const QoTexManager& m = *manager;
    TexMgrPair pairs[kQoTexAssignPairs];
    int32_t pairCount = 0;
    const int32_t slots = TexMgrSlots(m);
    for (int32_t s = 0; s < slots; ++s) {
        if (!m.inUse[s])
            continue;
        if (pairCount == kQoTexAssignPairs) {
            if (!g_texMgrPairsReported)
                QO_WARNING("more than %d textures in use: later slots are not assigned",
                           kQoTexAssignPairs);
            g_texMgrPairsReported = true;
            break;
        }
        // Without a key array each key is 0, and the tie rule below leaves the pairs in slot
        // order.
        pairs[pairCount++] = TexMgrPair{m.keys ? m.keys[s] : 0u, s};
    }
    // Comparing slots on equal keys gives one definite order, which std::sort alone does not
    // promise. Slots 0, 2 and 5 with keys 30, 10 and 10 sort to 2, 5, 0, so the record with the
    // lowest key takes slot 2.
    std::sort(pairs, pairs + pairCount, [](const TexMgrPair& a, const TexMgrPair& b) {
        return a.key != b.key ? a.key < b.key : a.slot < b.slot;
    });

    void* records[kQoTexAssignRecords];
    int32_t recordCount = 0;
    for (int32_t i = 0; m.mtlSlots && i < m.mtlSlotCount; ++i) {
        if (!m.mtlSlots[i].useCount)
            continue;
        if (recordCount == kQoTexAssignRecords) {
            if (!g_texMgrRecordsReported)
                QO_WARNING("more than %d material slot records in use: later ones keep their slot",
                           kQoTexAssignRecords);
            g_texMgrRecordsReported = true;
            break;
        }
        records[recordCount++] = &m.mtlSlots[i];
    }
    QoHeapSort(records, recordCount);

    const int32_t given = std::min(recordCount, pairCount);
    for (int32_t k = 0; k < given; ++k)
        static_cast<QoTexMtlSlot*>(records[k])->slot = uint16_t(pairs[k].slot);
}

void QoTexAddDrawItem(const QoTexture* texture) {
    ++QoTexDrawItemLog.count;
    QoTexDrawItemLog.last = texture;
}

bool QoTexCreateFromImage(QoTexture* texture) {
    if (!texture || !texture->sourceData || !texture->sourceSize)
        return false;
    gfx::Texture* made = nullptr;
    gfx::SurfaceDesc desc{};
    QoCritSectEnter(QoDeviceLock);
    // The old texture goes before the new one is made, so a failure further down leaves the record
    // with a null device pointer, not the former texture.
    QoD3DReleaseResource(texture->d3dTexture);
    texture->d3dTexture = nullptr;
    if (plat::failed(
            QoD3DXCreateTextureFromFileInMemory(texture->sourceData, texture->sourceSize, &made)))
        made = nullptr;
    if (made && !QoD3DTexGetLevelDesc(made, 0, &desc)) {
        QoD3DReleaseResource(made);
        made = nullptr;
    }
    QoCritSectLeave(QoDeviceLock);
    if (!made) {
        QO_WARNING("texture image of %u bytes refused", texture->sourceSize);
        return false;
    }
    texture->d3dTexture = made;
    texture->width = int32_t(desc.width);
    texture->height = int32_t(desc.height);
    return true;
}

void QoTexReleaseImageTexture(QoTexture* texture) {
    // The same test as in QoTexCreateFromImage keeps this away from textures without a source
    // image, whose device texture is left in place.
    if (!texture || !texture->sourceData || !texture->sourceSize)
        return;
    QoCritSectEnter(QoDeviceLock);
    QoD3DReleaseResource(texture->d3dTexture);
    QoCritSectLeave(QoDeviceLock);
    texture->d3dTexture = nullptr;
}

int32_t QoRndrBindTexture(const QoTexture* texture, uint32_t stage) {
    QoCritSectEnter(QoDeviceLock);
    const plat::Result result = QoRndrSetTexture(texture, stage);
    QoCritSectLeave(QoDeviceLock);
    return result;
}

void QoTexManagerResetForTests() {
    QoTexMgr = QoTexManager{};
    QoTexDrawItemLog = QoTexDrawItemRecord{};
    g_texMgrPairsReported = false;
    g_texMgrRecordsReported = false;
}
