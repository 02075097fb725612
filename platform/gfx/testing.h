// Test controls of the software render device: another adapter identity or
// capabilities, format answers, failing device creation, device loss, padded
// row pitches and slow or missing queries.
#pragma once

#include <cstdint>

#include "platform/gfx/device.h"

namespace plat::gfx::test {

// The adapter's own identity and capabilities, to copy and change.
AdapterIdentifier defaultIdentifier();
Caps defaultCaps();
// Replaces them until the next reset (null: back to the defaults). Devices
// take the capabilities when they are made.
void setIdentifier(const AdapterIdentifier* identifier);
void setCaps(const Caps* caps);

// Answers checkDeviceFormat (and allows creation of the vendor formats it
// accepts) in place of the adapter; answering kNotReady leaves the adapter's
// own answer. Null: the adapter answers.
using FormatAnswer = Result (*)(uint32_t usage, ResourceType type, Format format);
void setFormatAnswer(FormatAnswer answer);

// Answers checkDeviceMultiSampleType for the multisample types other than
// none, with the quality levels offered, in place of the adapter (which
// offers none of them); devices are then made and reset with the types it
// accepts, though they still draw one sample. Null: the adapter answers.
using MultiSampleAnswer = Result (*)(uint32_t type, Format format, uint32_t* qualityLevels);
void setMultiSampleAnswer(MultiSampleAnswer answer);

// The next `times` device creations answer `result` and make nothing.
void failDeviceCreation(Result result, int times);

// Device loss: Lost makes present and testCooperativeLevel answer
// kDeviceLost; NotReset makes testCooperativeLevel answer kDeviceNotReset
// (present still kDeviceLost) until a reset succeeds.
enum class LossStage { None, Lost, NotReset };
void setDeviceLoss(Device* device, LossStage stage);

// Every surface, volume and level made after this gets `bytes` more in its
// row pitch (a multiple of 4).
void setPitchPadding(Device* device, uint32_t bytes);

// Queries: while `unavailable` is set createQuery answers kNotAvailable, as
// an adapter without them would; every query ended after setQueryNotReady
// answers kNotReady `times` times before its result.
void setQueriesUnavailable(bool unavailable);
void setQueryNotReady(int times);

// The number of threads that shade a draw's bands, in place of
// QO_RASTER_THREADS (0: back to it). The image is the same for any number.
void setRasterThreads(uint32_t threads);

// The instruction set of the rasteriser's texture reads: Auto takes the
// widest the processor has (AVX2, else SSE4.1, else none); the others force
// one (the image is the same with each). Answers false, changing nothing,
// when the processor lacks it.
enum class SamplerPath { Auto, Scalar, Sse41, Avx2 };
bool setSamplerPath(SamplerPath path);

// The paths of the rasteriser's pixel stage: Auto takes the fast ones
// (targets of 32-bit words a quad at a time, the usual blend without the
// per-channel choices); Reference sends every pixel through the general
// ones (packColour, the blend's factors and operations one by one);
// Baseline takes the fast ones without their AVX2 forms. The image is the
// same with each.
enum class PixelPath { Auto, Reference, Baseline };
void setPixelPath(PixelPath path);

// Forgets every hook above and the draw handler (draws go to the rasteriser
// again).
void resetForTests();

}  // namespace plat::gfx::test
