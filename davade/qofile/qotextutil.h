// Small text and number helpers of the data readers.
#pragma once

#include <cstdint>

// Reads hexadecimal digits ('0'..'9', 'A'..'F' in either case), most
// significant first, wrapping at 32 bits. An empty or null string, or any
// other character anywhere in it, gives 0 for the whole string.
int32_t QoHexToInt(const char* text);
