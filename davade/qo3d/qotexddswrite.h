// DDS file images written by the content tools and the tests, in the forms
// the texture loaders read (qotex.h): 2-D A8R8G8B8 textures, and DXT1 or DXT5
// textures compressed from 8-bit RGBA pictures.
#pragma once

#include <cstdint>
#include <vector>

// The pixel forms the writer knows.
enum class QoTexDDSWriteForm : uint8_t { Argb, Dxt1, Dxt5 };

// The 128-byte header of a w x h texture of the form with `levels` levels.
std::vector<uint8_t> QoTexDDSWriteHeader(uint32_t width, uint32_t height, uint32_t levels,
                                         QoTexDDSWriteForm form);

// An A8R8G8B8 file whose every level is filled with one colour.
std::vector<uint8_t> QoTexDDSWriteArgbFill(uint32_t width, uint32_t height, uint32_t levels,
                                           uint32_t argb);

// A DXT1 or DXT5 file of the picture (width x height RGBA bytes, rows top
// first): the top level, then `levels` - 1 further levels, each the 2 x 2
// box average of the one above. `levels` 0 means the whole chain down to
// 1 x 1. Empty for a bad size or form. The bytes depend on the picture alone.
std::vector<uint8_t> QoTexDDSWriteDxt(const uint8_t* rgba, uint32_t width, uint32_t height,
                                      uint32_t levels, QoTexDDSWriteForm form);
