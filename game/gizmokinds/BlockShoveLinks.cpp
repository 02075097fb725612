// The push blocks and the level's AI graph: the edges a block owns are held
// blocked while it is active and refreshed while it moves, the node its
// special carries is marked, and links are laid from the node under a block
// to the ground around it. Also the faded placing and the cloning of blocks.
#include "davade/qomath/qomtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/NamedSetups.h"
#include "game/maths/gamedraw.h"

#include <cstdint>
#include <cstring>

// Ties blocks to the AI graph through one owner word per block: OnSceneLinked lays links under
// that word, and SetActive and PushBlocks_RefreshEdges later collect edges by it. The node a
// special carries is reached another way, through the model hook that turns a special into a node
// owner. The graph work is skipped when there is no AI manager, while flags and counts are still
// kept. Cloning copies the block's state field by field and then gives the clone a special of its
// own.
constinit uint32_t PushBlocks_LinkKinds[2] = {kGameLinkJump, kGameLinkJump};

namespace {

constexpr uint32_t kShoveLinksBlocked = kConvexEdgePermBlock;
constexpr uint32_t kShoveLinksNodeOwned = 0x1;  // of the node's zone word
constexpr float kShoveLinksProbeDepth = 150.0f;
constexpr float kShoveLinksNear = 1.0f;
constexpr float kShoveLinksFar = 3.0f;

GizmoPushblock* ShoveLinks_of(GizmoBase* g) { return static_cast<GizmoPushblock*>(g); }

// Null when the block has no special or when the model hook is not installed, so callers treat
// both cases as a block without a node.
ConvexNodeOwner* ShoveLinks_nodeOwner(ZuboSpecial* special) {
    return special && NamedSetups_Hooks.model ? NamedSetups_Hooks.model(special) : nullptr;
}

// The node the block's special carries; null without one.
ConvexNode* ShoveLinks_ownNode(AIManager* ai, GizmoPushblock* b) {
    ConvexNodeOwner* owner = ShoveLinks_nodeOwner(b->special);
    return owner ? ai->FindNodeByOwner(owner) : nullptr;
}

// Sets or clears the permanent block on every edge the block owns; a block
// that owns edges marks its special's node as owned, and loses the mark when
// switched off.
void ShoveLinks_mark(AIManager* ai, GizmoPushblock* b, bool on) {
    ConvexEdgePtrList list;
    ai->CollectEdges(&list, 0, PushBlocks_OwnerWord(b));
    ConvexNode* node = ShoveLinks_ownNode(ai, b);
    if (on) {
        list.SetEdgeFlags(kShoveLinksBlocked);
        // The owned mark needs at least one collected edge, so an active block without links
        // leaves its node unmarked. Switching off clears the mark without that test.
        if (node && list.Head())
            node->zones |= kShoveLinksNodeOwned;
    } else {
        list.ClearEdgeFlags(kShoveLinksBlocked);
        if (node)
            node->zones &= ~kShoveLinksNodeOwned;
    }
    EdgeList_Clear(&list);
}

}  // namespace

// The word is the low 32 bits of the block's address. It serves for comparison only: it holds for
// the life of this object and cannot be saved or turned back into a pointer.
uint32_t PushBlocks_OwnerWord(const GizmoPushblock* block) {
    return uint32_t(reinterpret_cast<uintptr_t>(block));
}

void PushBlocks_RefreshEdges(GizmoPushblock* block) {
    AIManager* ai = block ? AIManager::Current() : nullptr;
    if (!ai)
        return;
    ConvexEdgePtrList list;
    ai->CollectEdges(&list, 0, PushBlocks_OwnerWord(block));
    // Other edge kinds and empty entries are passed over, since only a dynamic link has a free end
    // to anchor again.
    for (auto* n = list.Head(); n; n = ConvexEdgePtrList::NodeOf(n->next))
        if (ConvexEdge* e = n->value; e && e->kind == kConvexEdgeDynamicLink)
            static_cast<ConvexDynamicLink*>(e)->UpdateFreeEnd(ai);
    EdgeList_Clear(&list);
}

int GizmoPushblock::SetActive(int on) {
    const int answer = GizmoBase::SetActive(on);
    // Runs after the base call so that switching on also shows the block. Switching off leaves the
    // visible bit alone.
    if (on)
        flags |= kGizmoVisible;
    if (AIManager* ai = AIManager::Current())
        ShoveLinks_mark(ai, this, on != 0);
    return answer;
}

void GizmoPushblockManager::OnSceneReset(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (ConvexNodeOwner* owner = ShoveLinks_nodeOwner(ShoveLinks_of(g)->special))
            if (ConvexDynamicNode* node = ai->GetDynamicNodeFor(owner))
                static_cast<ConvexNode*>(node)->attributes |= kAIAutoCreatedRuntime;
}

void GizmoPushblockManager::OnSceneLinked(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai)
        return;
    const float raise = NamedSetups_GetStandardHeight();
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoPushblock* b = ShoveLinks_of(g);
        if (!b->special)
            continue;
        const QoVec at = b->special->GetPosition();
        // The search starts the standard height above the block, so a node level with the block's
        // position is still below the starting point.
        ConvexNode* node = ai->FindNodeBelow(VuVecMake(at.x, at.y + raise, at.z),
                                             VuVecMake(0.0f, -kShoveLinksProbeDepth, 0.0f, 0.0f));
        if (!node)
            continue;
        const float width = b->boundsMax.x - b->boundsMin.x;
        const float depth = b->boundsMax.z - b->boundsMin.z;
        const VuVec from = VuVecMake(at.x, at.y, at.z);
        // Offsets scale with the block's own box. For a width of 2 the ends lie at 2 and 6 along
        // +x and -x; both distances, four sides and two senses make 16 link requests per block.
        for (float k : {kShoveLinksNear, kShoveLinksFar}) {
            const VuVec offsets[4] = {
                VuVecMake(k * width, 0.0f, 0.0f, 0.0f), VuVecMake(-k * width, 0.0f, 0.0f, 0.0f),
                VuVecMake(0.0f, 0.0f, k * depth, 0.0f), VuVecMake(0.0f, 0.0f, -k * depth, 0.0f)};
            for (const VuVec& offset : offsets)
                for (int32_t sense = 0; sense < 2; ++sense)
                    ai->AddDynamicLinkFromObject(node, from, sense == 0, offset,
                                                 PushBlocks_LinkKinds[sense],
                                                 PushBlocks_OwnerWord(b));
        }
    }
}

void GizmoPushblockManager::OnGizmoDeleted(GizmoBase* gizmo) {
    if (!gizmo)
        return;
    if (AIManager* ai = AIManager::Current())
        if (ConvexNode* node = ShoveLinks_ownNode(ai, ShoveLinks_of(gizmo)))
            node->zones &= ~kShoveLinksNodeOwned;
    // The guard keeps the count from going below zero. Update and PostLoad skip their block loops
    // at zero.
    if (blockCount > 0)
        --blockCount;
}

int GizmoPushblockManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int yaw,
                                      int angleZ, float, int colour, int, float) {
    GizmoPushblock* b = gizmo ? ShoveLinks_of(gizmo) : nullptr;
    const QoHSpecial* handle = b && b->special && position ? b->special->GetHandle() : nullptr;
    if (!handle)
        return 0;
    QoMtx at;
    Gizmo_MtxFromAngles(&at, uint16_t(angleX), uint16_t(yaw), uint16_t(angleZ));
    QoMtxSetTrans(&at, position);
    // A top byte of 0x80 gives 128 / 255, about 0.5. The cast to unsigned comes first because the
    // colour word may be negative as an int.
    const float alpha = float((uint32_t(colour) >> 24) & 0xFFu) / 255.0f;
    // Without a draw hook nothing is drawn, yet the answer is still 1.
    if (GameDraw.drawFaded)
        GameDraw.drawFaded(handle, &at, alpha, nullptr);
    return 1;
}

GizmoBase* GizmoPushblockManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                             const QoVec* position, uint16_t, uint16_t yaw,
                                             uint16_t, void* placement) {
    if (!world || !source)
        return nullptr;
    GizmoPushblock* from = ShoveLinks_of(source);
    auto* b = static_cast<GizmoPushblock*>(AddGizmo(world, position, yaw, 0));
    if (!b)
        return nullptr;
    // Provisional: the source's special and body are copied here and replaced below when the
    // source has a special. The attached pointers, by contrast, stay those of the source.
    b->special = from->special;
    std::memcpy(b->loadName, from->loadName, sizeof b->loadName);
    b->snapRadius = from->snapRadius;
    b->animSpeed = from->animSpeed;
    for (int32_t i = 0; i < kPushblockAttachedSlots; ++i) {
        b->attached[i] = from->attached[i];
        b->attachedOffsets[i] = from->attachedOffsets[i];
        b->attachedStarts[i] = from->attachedStarts[i];
    }
    b->attachedCount = from->attachedCount;
    b->blockFlags = from->blockFlags;
    b->animFlags = from->animFlags;
    b->reached = from->reached;
    b->velocity = from->velocity;
    b->targetVelocity = from->targetVelocity;
    b->pusher = from->pusher;
    for (int32_t k = 0; k < kPushblockPointsMax; ++k)
        b->points[k] = from->points[k];
    b->pointCount = from->pointCount;
    b->outputCount = from->outputCount;
    b->boundsMin = from->boundsMin;
    b->boundsMax = from->boundsMax;
    b->body = from->body;
    b->fallHeight = from->fallHeight;
    b->floorHeight = from->floorHeight;
    b->moveTimer = from->moveTimer;
    b->landHeight = from->landHeight;
    for (int32_t i = 0; i < 4; ++i) {
        b->cornerFloorTypes[i] = from->cornerFloorTypes[i];
        b->restFloorTypes[i] = from->restFloorTypes[i];
        b->cornerSurfaces[i] = from->cornerSurfaces[i];
    }
    b->restPosition = from->restPosition;
    // The source's looping push sound stays the source's.
    b->pushSound = {};
    // Only the yaw turns the new special. If the level has no special list or the list makes none,
    // the clone ends with a null special and a null body rather than sharing the source's.
    if (from->special) {
        auto* list = static_cast<ZuboSpecialList*>(world->specialList);
        QoMtx m;
        Gizmo_MtxFromAngles(&m, 0, yaw, 0);
        if (position)
            QoMtxSetTrans(&m, position);
        ZuboSpecial* made = list ? list->Add(from->special, &m, placement, 0) : nullptr;
        if (made)
            made->SetAnimHold(1);
        b->special = made;
        b->body = made ? made->GetBody() : nullptr;
    }
    return b;
}
