// Queries: occlusion counts fed by the rasteriser, and events; and the
// device calls that are not offered.
#include <algorithm>
#include <cstring>

#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"

namespace plat::gfx {

// Tracks each query from its begin to its result, and answers the device calls that are refused.
// An occlusion query joins the device state's building list on a begin, gathers samples through
// addOcclusionSamples while listed, and leaves on an end, after which getData may read the count.
// An event query takes only an end, never enters the list and yields 1.
Query::Query(Device* device, uint32_t type)
    : Resource(device, kRtypeQuery, kPoolNone, 0), queryType_(type) {}

// The building list holds raw pointers, so a query destroyed between begin and end must leave it,
// or addOcclusionSamples would write through a dangling pointer.
Query::~Query() {
    std::vector<Query*>& building = deviceState().building;
    building.erase(std::remove(building.begin(), building.end(), this), building.end());
}

Result Query::issue(uint32_t flags) {
    DeviceState& s = deviceState();
    DeviceLock lock(s);
    if (flags != kIssueBegin && flags != kIssueEnd)
        return kInvalidCall;
    if (queryType_ == kQueryTypeEvent) {
        if (flags != kIssueEnd)
            return kInvalidCall;
    } else if (flags == kIssueBegin) {
        // A begin while building starts the count again.
        if (phase_ != Phase::Building)
            s.building.push_back(this);
        phase_ = Phase::Building;
        count_ = 0;
        return kOk;
    } else if (phase_ != Phase::Building) {
        count_ = 0;  // an end without a begin counts nothing
    } else {
        s.building.erase(std::remove(s.building.begin(), s.building.end(), this), s.building.end());
    }
    phase_ = Phase::Issued;
    // Each end reloads the count of kNotReady answers that getData works off: with 2, two calls
    // answer kNotReady and the third gives the data.
    notReadyLeft_ = queryNotReadyTimes();
    return kOk;
}

Result Query::getData(void* data, uint32_t size, uint32_t /*flags*/) {
    DeviceState& s = deviceState();
    DeviceLock lock(s);
    // Size 0 is a poll: it needs no buffer and only reports the state.
    if ((size != 0 && (!data || size < getDataSize())) || phase_ != Phase::Issued)
        return kInvalidCall;
    if (s.loss != Loss::None)
        return kDeviceLost;
    if (notReadyLeft_ > 0) {
        --notReadyLeft_;
        return kNotReady;
    }
    if (size != 0) {
        uint32_t value = queryType_ == kQueryTypeEvent ? 1 : count_;
        std::memcpy(data, &value, 4);
    }
    return kOk;
}

void addOcclusionSamples(Device& device, uint64_t samples) {
    for (Query* q : device.state().building) {
        // Summed in 64 bits so the count sticks at its maximum instead of wrapping: 0xFFFFFFF0 +
        // 0x20 gives 0xFFFFFFFF, not 0x10.
        uint64_t sum = q->count_ + samples;
        q->count_ = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(sum);
    }
}

Result Device::createQuery(uint32_t type, Query** out) {
    DeviceCall call(this, Op::CreateQuery);
    if (out)
        *out = nullptr;
    if ((type != kQueryTypeOcclusion && type != kQueryTypeEvent) || queriesUnavailable())
        return call.done(kNotAvailable);
    // Without an out pointer the call only asks whether the type is available; no query is made.
    if (!out)
        return kOk;
    auto* query = new Query(this, type);
    call.state().addChild(query);
    *out = query;
    return kOk;
}

Result Device::createStateBlock(uint32_t /*type*/, StateBlock** out) {
    DeviceCall call(this, Op::CreateStateBlock);
    if (out)
        *out = nullptr;
    return call.done(kNotAvailable);
}

Result Device::createAdditionalSwapChain(PresentParameters* /*params*/, SwapChain** out) {
    DeviceCall call(this, Op::CreateAdditionalSwapChain);
    if (out)
        *out = nullptr;
    return call.done(kNotAvailable);
}

Result Device::processVertices(uint32_t, uint32_t, uint32_t, VertexBuffer*, VertexDeclaration*,
                               uint32_t) {
    DeviceCall call(this, Op::ProcessVertices);
    return call.done(kNotAvailable);
}

}  // namespace plat::gfx
