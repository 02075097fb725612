// The file layer's current folder: the path put before relative file names
// when the default device maps them to host paths.
#pragma once

#include <cstdint>

constexpr int32_t kQoFileFolderMax = 256;  // folder buffers, terminator included

// Copies the current folder into buffer, which holds kQoFileFolderMax bytes.
void QoFileGetFolder(char* buffer);
// Makes path the current folder; null or "" clears it. A path of
// kQoFileFolderMax characters or more is refused with a warning and the folder
// stays as it was. Gives true when the folder was set or cleared.
bool QoFileSetFolder(const char* path);
