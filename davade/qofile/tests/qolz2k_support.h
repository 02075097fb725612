// Inputs for tests and fuzzing of the LZ2K encoder that its parse turns into
// known block contents.
#pragma once

#include <cstdint>
#include <vector>

namespace lz2k_support {

// About 41 KB whose second block's literal/length symbols occur with the
// Fibonacci counts 1, 1, 2, ..., 2584 (one literal byte, matches of 3 to 18
// bytes and of 256 bytes), so that the block's Huffman tree is 17 levels deep
// and the encoder must cut its codes to 16 bits. The seed varies the bytes,
// not the counts. Empty in the rare case that the seed leaves no way to place
// a copy.
std::vector<uint8_t> DeepTreeInput(uint32_t seed);

}  // namespace lz2k_support
