// Particle blocks, draw nodes and expiry lists (see ParticleSystem.h).
#include "davade/pc/qoreport.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"

#include <cmath>

namespace {

// Lends fixed-size particle blocks from two stacks, one of them for large types, to emitters and
// follows the blocks until they are due to end. Particles_SetCapacity works out how many blocks
// are wanted; Particles_ApplyCapacity takes them, marks them empty, links them and gives the first
// one a draw node. Blocks that leave an emitter get expiry records, and on release or shrinking
// the node is cut loose with a copy of the placement, so that live particles go on being drawn.
// The state is kept in g_particleSystem. Shrinking, releasing, killing and detaching edit the
// expiry lists between Particles_LockExpiry and Particles_UnlockExpiry.
bool ParticleBlocks_large(const ParticleType* type) {
    return type && type->kind == kParticleLargeKind;
}

int32_t ParticleBlocks_slotsOf(const ParticleType* type) {
    return ParticleBlocks_large(type) ? kParticleLargeBlockSlots : kParticleBlockSlots;
}

// Large types go to layer 2 whatever their drawLayer says, so that test comes first. A null type,
// or a drawLayer past the last layer, falls back to layer 0.
int32_t ParticleBlocks_layerOf(const ParticleType* type) {
    if (!type)
        return 0;
    if (ParticleBlocks_large(type))
        return 2;
    return type->drawLayer < kParticleDrawLayers ? type->drawLayer : 0;
}

// Goes by drawLayer itself, not by the layer ParticleBlocks_layerOf picks: a large type with
// drawLayer 4 sits in layer 2 but lives by the clock of layer 4.
float ParticleBlocks_clockOf(const ParticleType* type) {
    return ParticlesClockOfLayer(type ? type->drawLayer : 0);
}

const ParticleType* ParticleBlocks_typeOf(const ParticleEmitter* e) {
    return e ? Particles_GetType(e->type) : nullptr;
}

// Does a precede b in a layer list?
bool ParticleBlocks_precedes(const ParticleDrawNode* a, const ParticleDrawNode* b) {
    // The higher priority comes first. Equal priorities fall back to the type's address, which
    // keeps nodes of one type side by side. With both equal neither node precedes the other, so
    // the resort never swaps them back and forth.
    if (a->priority != b->priority)
        return a->priority > b->priority;
    return reinterpret_cast<uintptr_t>(a->type) < reinterpret_cast<uintptr_t>(b->type);
}

// A node counts as free while its block is null, and nothing is reserved here: the caller must set
// block before the next search, or the same node is found again.
ParticleDrawNode* ParticleBlocks_freeNode() {
    ParticleSystemState& s = g_particleSystem;
    for (int32_t i = 0; i < s.nodeTotal; ++i)
        if (!s.nodes[i].block)
            return &s.nodes[i];
    return nullptr;
}

// The entries of expiryStack from expiryUsed upwards are the free records. With expiryUsed at 3,
// taking returns entry 3 and moves the mark to 4; giving a record back, not necessarily the same
// one, stores it in entry 3 and moves the mark down again.
ParticleExpiry* ParticleBlocks_takeExpiry() {
    ParticleSystemState& s = g_particleSystem;
    if (s.expiryUsed >= s.expiryTotal)
        return nullptr;
    return s.expiryStack[s.expiryUsed++];
}

void ParticleBlocks_giveExpiry(ParticleExpiry* r) {
    ParticleSystemState& s = g_particleSystem;
    if (s.expiryUsed > 0)
        s.expiryStack[--s.expiryUsed] = r;
}

// Gives a block an expiry record (the old ones cancelled first): kind and
// end time, in the list of the type's clock. False when no record is free.
bool ParticleBlocks_expire(void* block, const ParticleType* type, int32_t kind, float endTime) {
    // Cancelling comes first so that a block never ends up with two end times, and so that its old
    // record can be taken again even when the stack is otherwise used up.
    Particles_CancelExpiries(block);
    ParticleExpiry* r = ParticleBlocks_takeExpiry();
    if (!r) {
        QoWarning("Particles: no expiry record left for a block");
        return false;
    }
    *r = ParticleExpiry{};
    r->block = block;
    r->endTime = endTime;
    r->kind = kind;
    // Inserted only after endTime is set, because the list is sorted by it.
    Particles_InsertExpiry(r, Particles_TypeClockList(type));
    return true;
}

// The time by which a particle born now and its trailing ghosts are over. At clock 10 with a life
// of 2 and 3 ghosts 0.1 apart this is 10 + 2 + 0.3 = 12.3. A null type gives the clock alone.
float ParticleBlocks_lifeEnd(const ParticleType* type) {
    const float ghosts = type && type->ghostCount > 0 ? float(type->ghostCount) : 0.0f;
    return ParticleBlocks_clockOf(type) + (type ? type->life + ghosts * type->ghostSeparation : 0);
}

// The block-list update: links the blocks in order, the last one marked.
void ParticleBlocks_linkList(void* const* blocks, int32_t count) {
    // Three blocks get the links 0 to 1, 1 to 2 and 2 to null, with only block 2 marked last. The
    // marks hold for this one grouping, so the list must be linked again whenever blocks join or
    // leave it.
    for (int32_t i = 0; i < count; ++i) {
        auto* h = static_cast<ParticleBlockHeader*>(blocks[i]);
        if (!h)
            continue;
        h->next = i + 1 < count ? static_cast<ParticleBlockHeader*>(blocks[i + 1]) : nullptr;
        h->last = i + 1 == count ? 1 : 0;
        h->tag = h->last ? kQoParticleChunkLast : kQoParticleChunkMore;
    }
}

// A block from the stack can still hold the particles of its previous user. Only these two fields
// are reset, so slots must be the count that belongs to the block's own size.
// ParticleEmission_blocks writes the same pair.
void ParticleBlocks_markEmpty(void* block, int32_t slots) {
    Particle* slot = Particles_BlockSlots(block);
    for (int32_t i = 0; i < slots; ++i) {
        slot[i].birth = 0.0f;
        slot[i].keyRate = 32768.0f;
    }
}

void ParticleBlocks_freeRunning(ParticleDrawNode* node, ParticleEmitter* e, void* block,
                                const ParticleType* type) {
    // From here on the draw uses the matrix and position copied into the node, since its emitter
    // is null. Call this while the emitter still has its values. The list links are not touched: a
    // node already in a layer keeps its place, and a fresh one must be inserted by the caller.
    node->block = block;
    node->type = const_cast<ParticleType*>(type);
    node->emitter = nullptr;
    node->matrix = e->placementMatrix;
    node->position = e->position;
    node->priority = e->priority;
}

// The emitter holds no block any more.
void ParticleBlocks_dropAll(ParticleEmitter* e) {
    // This only forgets the blocks, so their expiry records must have been made before. Wanted and
    // used slots go to zero together, which leaves Particles_ApplyAllCapacities nothing to do, and
    // blockCursor goes back so that the next burst records its blocks from the first one.
    for (void*& b : e->blocks)
        b = nullptr;
    e->blockCount = 0;
    e->slotsInUse = 0;
    e->slotsWanted = 0;
    e->blocksWanted = 0;
    e->blockCursor = 0;
    e->cursor = 0;
}

}  // namespace

// The caller's limit applies on top of the size of the stack; null when either is reached.
ParticleExpiry* Particles_TakeExpiry(int32_t limit) {
    if (g_particleSystem.expiryUsed >= limit)
        return nullptr;
    return ParticleBlocks_takeExpiry();
}

// The record must already be out of its list, as nothing is unlinked here.
void Particles_GiveExpiry(ParticleExpiry* record) {
    if (record)
        ParticleBlocks_giveExpiry(record);
}

void Particles_LinkBlocks(void* const* blocks, int32_t count) {
    ParticleBlocks_linkList(blocks, count);
}

// Layers 4 and 5 run on the screen clock and use list 1. End times are comparable only within one
// clock, hence the two lists.
int32_t Particles_TypeClockList(const ParticleType* type) {
    return type && (type->drawLayer == 4 || type->drawLayer == 5) ? 1 : 0;
}

// A node names just the first block of its run, so a later block finds nothing. The test on block
// keeps a null argument from matching a free node.
ParticleDrawNode* Particles_NodeOfBlock(const void* block) {
    ParticleSystemState& s = g_particleSystem;
    for (int32_t i = 0; block && i < s.nodeTotal; ++i)
        if (s.nodes[i].block == block)
            return &s.nodes[i];
    return nullptr;
}

void Particles_SetCapacity(ParticleEmitter* e, int32_t slots) {
    if (!e)
        return;
    const ParticleType* type = ParticleBlocks_typeOf(e);
    const int32_t per = ParticleBlocks_slotsOf(type);
    if (slots < 0)
        slots = 0;
    // Rounded up: if a block held 64 slots, a request for 100 would give (100 + 63) / 64 = 2
    // blocks.
    int32_t blocks = (slots + per - 1) / per;
    if (blocks > kParticleEmitterBlocks) {
        blocks = kParticleEmitterBlocks;
        // The slots are cut along with the blocks, so that no more are asked for than the blocks
        // can hold.
        slots = blocks * per;
    }
    e->slotsWanted = uint16_t(slots);
    e->blocksWanted = int16_t(blocks);
    // With the block count unchanged the new slot count holds at once, and an emitter without
    // blocks gets them now. Other changes wait for Particles_ApplyCapacity.
    if (e->blockCount == blocks)
        e->slotsInUse = int16_t(slots);
    else if (e->blockCount == 0 && blocks > 0)
        Particles_ApplyCapacity(e);
}

void Particles_ApplyCapacity(ParticleEmitter* e) {
    ParticleSystemState& s = g_particleSystem;
    const ParticleType* type = ParticleBlocks_typeOf(e);
    if (!e || !type)
        return;
    const bool large = ParticleBlocks_large(type);
    const int32_t per = ParticleBlocks_slotsOf(type);
    const int32_t n = e->blocksWanted - e->blockCount;
    if (n == 0)
        return;
    if (n > 0) {
        void** stack = large ? s.largeStack : s.blockStack;
        // A reference, so that taking a block moves the shared counter of the right stack. With 97
        // of 100 used, a request for 2 passes and one for 3 is refused whole; the wanted count
        // stays, so it can be tried again later.
        int32_t& used = large ? s.largeUsed : s.blocksUsed;
        const int32_t total = large ? s.largeTotal : s.blockTotal;
        // The last free block is never handed out.
        if (!stack || used + n >= total)
            return;
        // Noted before the loop raises blockCount. Only the first block needs a node, since the
        // draw reaches the others through the links.
        const bool first = e->blockCount == 0;
        for (int32_t i = 0; i < n; ++i) {
            void* b = stack[used++];
            ParticleBlocks_markEmpty(b, per);
            e->blocks[e->blockCount++] = b;
        }
        if (first) {
            if (ParticleDrawNode* node = ParticleBlocks_freeNode()) {
                node->block = e->blocks[0];
                node->type = const_cast<ParticleType*>(type);
                node->emitter = e;
                node->priority = e->priority;
                node->prev = node->next = nullptr;
                if (e->inLayerList)
                    Particles_InsertNode(node, ParticleBlocks_layerOf(type));
            }
        }
        if (e->blockCount >= e->blocksWanted)
            e->slotsInUse = int16_t(e->slotsWanted);
        else
            e->slotsInUse = int16_t(e->slotsInUse + per);
        // The whole list is linked again because the block that used to be last still carries the
        // mark.
        ParticleBlocks_linkList(e->blocks, e->blockCount);
        return;
    }
    // Shrink.
    const int32_t giving = -n;
    // Each departing block needs a record. Going from 5 blocks to 2 takes 3, and this is checked
    // before anything is changed, so the shrink is done whole or put off.
    if (s.expiryTotal - s.expiryUsed < giving)
        return;
    Particles_LockExpiry();
    const float endTime = ParticleBlocks_lifeEnd(type);
    const int32_t kind = large ? kParticleExpiryEndLifeLarge : kParticleExpiryEndLife;
    const int32_t from = e->blocksWanted;
    for (int32_t i = e->blockCount - 1; i >= from; --i)
        ParticleBlocks_expire(e->blocks[i], type, kind, endTime);
    // With nothing kept, the emitter's own node goes along with the blocks and stays where it is
    // in its layer. Otherwise that node stays with block 0, and the departing tail needs a node of
    // its own, starting at its first block.
    if (from == 0) {
        if (ParticleDrawNode* node = Particles_NodeOfBlock(e->blocks[0]))
            ParticleBlocks_freeRunning(node, e, e->blocks[0], type);
    } else if (ParticleDrawNode* node = ParticleBlocks_freeNode()) {
        ParticleBlocks_freeRunning(node, e, e->blocks[from], type);
        node->prev = node->next = nullptr;
        if (e->inLayerList)
            Particles_InsertNode(node, ParticleBlocks_layerOf(type));
    }
    Particles_UnlockExpiry();
    // The tail becomes a list of its own. This has to happen before its entries are cleared below.
    if (from > 0)
        ParticleBlocks_linkList(e->blocks + from, e->blockCount - from);
    for (int32_t i = from; i < e->blockCount; ++i)
        e->blocks[i] = nullptr;
    e->blockCount = int16_t(from);
    e->slotsInUse = int16_t(e->slotsWanted);
    // The last block kept still points into the tail until it is linked again.
    if (from > 0)
        ParticleBlocks_linkList(e->blocks, e->blockCount);
}

void Particles_ApplyAllCapacities() {
    // Growth or shrinking that was refused leaves the two counts different and is tried again
    // here. The cast puts both in unsigned 16 bits: 40000 slots are held in slotsInUse as -25536
    // and compare equal only after it.
    for (ParticleEmitter* e = g_particleSystem.active; e; e = e->next)
        if (e->slotsWanted != uint16_t(e->slotsInUse))
            Particles_ApplyCapacity(e);
}

void Particles_KillBlocks(int32_t handle) {
    ParticleEmitter* e = Particles_GetEmitter(handle);
    if (!e)
        return;
    const ParticleType* type = ParticleBlocks_typeOf(e);
    if (e->blockCount > 0) {
        ParticleDrawNode* node = Particles_NodeOfBlock(e->blocks[0]);
        Particles_LockExpiry();
        const int32_t kind =
            ParticleBlocks_large(type) ? kParticleExpiryEndNowLarge : kParticleExpiryEndNow;
        // Unlike a release, the end time is the present clock, so the particles do not live out
        // their time.
        for (int32_t i = 0; i < e->blockCount; ++i)
            ParticleBlocks_expire(e->blocks[i], type, kind, ParticleBlocks_clockOf(type));
        Particles_UnlockExpiry();
        if (node && node->emitter == e) {
            // Unlinked before it is cleared, because the removal needs the node's prev and next.
            Particles_RemoveNodeAnywhere(node);
            *node = ParticleDrawNode{};
        }
    }
    ParticleBlocks_dropAll(e);
}

void Particles_ReleaseBlocks(ParticleEmitter* e) {
    if (!e)
        return;
    const ParticleType* type = ParticleBlocks_typeOf(e);
    if (e->blockCount > 0) {
        Particles_LockExpiry();
        const int32_t kind =
            ParticleBlocks_large(type) ? kParticleExpiryEndLifeLarge : kParticleExpiryEndLife;
        // The particles may live out their time, ghosts included, while the emitter lets go of the
        // blocks at once.
        const float endTime = ParticleBlocks_lifeEnd(type);
        for (int32_t i = 0; i < e->blockCount; ++i)
            ParticleBlocks_expire(e->blocks[i], type, kind, endTime);
        Particles_UnlockExpiry();
        if (ParticleDrawNode* node = Particles_NodeOfBlock(e->blocks[0]))
            ParticleBlocks_freeRunning(node, e, e->blocks[0], type);
    }
    ParticleBlocks_dropAll(e);
}

void Particles_KillAllBlocks() {
    ParticleSystemState& s = g_particleSystem;
    for (int32_t i = 0; s.emitters && i < s.emitterTotal; ++i)
        if (s.emitters[i].type != 0)
            Particles_KillBlocks(i);
}

void Particles_DetachType(ParticleType* type) {
    ParticleSystemState& s = g_particleSystem;
    if (!type || !s.nodes)
        return;
    Particles_LockExpiry();
    const int32_t kind =
        ParticleBlocks_large(type) ? kParticleExpiryEndNowLarge : kParticleExpiryEndNow;
    for (int32_t i = 0; i < s.nodeTotal; ++i) {
        ParticleDrawNode& node = s.nodes[i];
        // Only nodes that run without an emitter are taken; those still tied to one are left to
        // Particles_KillBlocks.
        if (!node.block || node.emitter || node.type != type)
            continue;
        ParticleBlocks_expire(node.block, type, kind, ParticleBlocks_clockOf(type));
        Particles_RemoveNodeAnywhere(&node);
        node = ParticleDrawNode{};
    }
    Particles_UnlockExpiry();
}

void Particles_DetachAllTypes() {
    const ParticleTypeTable& table = g_particleTypeTable;
    for (int32_t i = 1; table.entries && i < table.size; ++i) {
        if (!table.entries[i])
            continue;
        Particles_LockType(i);
        Particles_DetachType(table.entries[i]);
        Particles_UnlockType(i);
    }
}

void Particles_InsertExpiry(ParticleExpiry* r, int32_t list) {
    if (!r || list < 0 || list > 1)
        return;
    ParticleExpiry** at = &g_particleSystem.expiryLists[list];
    // Keeps the list in rising order of endTime. An equal time goes in front of the records
    // already there.
    while (*at && (*at)->endTime < r->endTime)
        at = &(*at)->next;
    r->next = *at;
    *at = r;
}

// The record is only unlinked, not given back, so that it can be inserted again with a new time.
void Particles_RemoveExpiry(ParticleExpiry* r, int32_t list) {
    if (!r || list < 0 || list > 1)
        return;
    for (ParticleExpiry** at = &g_particleSystem.expiryLists[list]; *at; at = &(*at)->next) {
        if (*at == r) {
            *at = r->next;
            r->next = nullptr;
            return;
        }
    }
}

void Particles_CancelExpiries(void* block) {
    if (!block)
        return;
    for (ParticleExpiry*& head : g_particleSystem.expiryLists) {
        ParticleExpiry** at = &head;
        while (*at) {
            ParticleExpiry* r = *at;
            if (r->block == block) {
                *at = r->next;
                r->next = nullptr;
                ParticleBlocks_giveExpiry(r);
            } else {
                // Moves on only past a record that stays; after a removal this link already leads
                // to the next one.
                at = &r->next;
            }
        }
    }
}

void Particles_InsertNode(ParticleDrawNode* node, int32_t layer) {
    if (!node || layer < 0 || layer >= kParticleDrawLayers)
        return;
    ParticleDrawNode*& head = g_particleSystem.layers[layer];
    ParticleDrawNode* prev = nullptr;
    ParticleDrawNode* at = head;
    // Inserting 250 between 300 and 200 stops at the 200. A node equal to the new one in both keys
    // also stops the walk, so the newcomer goes in ahead of it.
    while (at && ParticleBlocks_precedes(at, node)) {
        prev = at;
        at = at->next;
    }
    node->prev = prev;
    node->next = at;
    if (at)
        at->prev = node;
    if (prev)
        prev->next = node;
    else
        head = node;
}

// The layer must be the one that holds the node, since only that layer's head is moved on.
void Particles_RemoveNode(ParticleDrawNode* node, int32_t layer) {
    if (!node || layer < 0 || layer >= kParticleDrawLayers)
        return;
    ParticleDrawNode*& head = g_particleSystem.layers[layer];
    if (head == node)
        head = node->next;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

void Particles_RemoveNodeAnywhere(ParticleDrawNode* node) {
    if (!node)
        return;
    for (int32_t layer = 0; layer < kParticleDrawLayers; ++layer) {
        if (g_particleSystem.layers[layer] == node) {
            Particles_RemoveNode(node, layer);
            return;
        }
    }
    // Not a head, so mending the neighbours is enough and the layer need not be known. For a node
    // in no list this does nothing.
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

void Particles_ResortStep() {
    ParticleSystemState& s = g_particleSystem;
    if (--s.resortCountdown > 0)
        return;
    s.resortCountdown = 6;
    // Starts with the layer after the one last handled and comes back to that one at the end, so
    // the filled layers take turns.
    for (int32_t k = 1; k <= kParticleDrawLayers; ++k) {
        const int32_t layer = (s.resortLayer + k) % kParticleDrawLayers;
        if (!s.layers[layer])
            continue;
        s.resortLayer = layer;
        for (ParticleDrawNode* n = s.layers[layer]; n && n->next; n = n->next) {
            ParticleDrawNode* successor = n->next;
            // At most one misplaced node is moved per turn, which spreads the sorting over many
            // calls.
            if (ParticleBlocks_precedes(successor, n)) {
                Particles_RemoveNode(successor, layer);
                Particles_InsertNode(successor, layer);
                break;
            }
        }
        return;
    }
}

void Particles_RefreshPriorities() {
    ParticleSystemState& s = g_particleSystem;
    if (--s.refreshCountdown > 0)
        return;
    s.refreshCountdown = 6;
    for (ParticleDrawNode* n = s.layers[s.resortLayer]; n; n = n->next) {
        const ParticleEmitter* e = n->emitter;
        // Nodes without an emitter keep the priority copied when they were cut loose.
        if (!e)
            continue;
        if (!e->distancePriority) {
            n->priority = e->priority;
            continue;
        }
        // Farther emitters rank higher and so are drawn earlier. Priority 20000 at distance 100
        // becomes 22500; at distance 2000 the sum is 70000 and is held at 65535, as it would not
        // fit the 16 bits.
        const double p = double(e->priority) + 25.0 * double(e->cameraDistance);
        n->priority = uint16_t(p >= 65535.0 ? 65535.0 : p > 0.0 ? p : 0.0);
    }
}

void Particles_TransformAll(const VuMtx* m) {
    ParticleSystemState& s = g_particleSystem;
    if (!m)
        return;
    const auto turn = [&](VuMtx* placement, QoVec* position) {
        // Worked out in a copy, since each new element needs the old values of its whole row.
        VuMtx rotated = *placement;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                rotated.m[r][c] = placement->m[r][0] * m->m[0][c] +
                                  placement->m[r][1] * m->m[1][c] + placement->m[r][2] * m->m[2][c];
        *placement = rotated;
        const QoVec p = *position;
        position->x = p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + m->m[3][0];
        position->y = p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + m->m[3][1];
        position->z = p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2];
    };
    for (int32_t i = 0; s.emitters && i < s.emitterTotal; ++i) {
        ParticleEmitter& e = s.emitters[i];
        if (e.type == 0 || e.ownIndex != i)
            continue;
        // A burst emitter is in no list. An active emitter that is alone has no neighbours either,
        // hence the test against the list head.
        const bool burst = !e.next && !e.prev && s.active != &e;
        if (burst) {
            for (int32_t b = 0; b < e.blockCount; ++b)
                Particles_CancelExpiries(e.blocks[b]);
            Particles_SetCapacity(&e, 0);
            continue;
        }
        turn(&e.placementMatrix, &e.position);
        // A radius of 0 makes the next draw that needs the bounds work them out again.
        e.boundsRadius = 0.0f;
    }
    for (int32_t i = 0; s.nodes && i < s.nodeTotal; ++i) {
        ParticleDrawNode& n = s.nodes[i];
        // Nodes with an emitter are drawn with the emitter's placement, which has been turned
        // above.
        if (n.block && !n.emitter)
            turn(&n.matrix, &n.position);
    }
}

// Blocks let go by their emitter still count, because dropping them leaves largeUsed alone.
bool Particles_AnyLargeBlockInUse() { return g_particleSystem.largeUsed > 0; }
