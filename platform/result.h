// Result words of the platform's device-style calls (graphics, later sound and
// video): 0 is success, negative values are failures, and kNotReady is a
// success that says "ask again".
#pragma once

#include <cstdint>

namespace plat {

using Result = int32_t;

constexpr Result kOk = 0;
constexpr Result kNotReady = 1;  // the answer is not there yet; ask again
constexpr Result kFail = int32_t(0x88990001u);
constexpr Result kInvalidCall = int32_t(0x88990002u);       // a bad argument or a call out of order
constexpr Result kNotAvailable = int32_t(0x88990003u);      // the feature or format is not offered
constexpr Result kDeviceLost = int32_t(0x88990004u);        // the device is lost; wait
constexpr Result kDeviceNotReset = int32_t(0x88990005u);    // the device can be reset now
constexpr Result kOutOfVideoMemory = int32_t(0x88990006u);  // an allocation failed
constexpr Result kInvalidData = int32_t(0x88990007u);       // a file's bytes are not what they claim

inline bool succeeded(Result r) { return r >= 0; }
inline bool failed(Result r) { return r < 0; }

}  // namespace plat
