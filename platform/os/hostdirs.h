// Folder creation on host paths, shared by the files of the platform area.
#pragma once

#include <string>

namespace plat::os::detail {

// Creates `path` and every missing folder above it (mode 0755, less the
// umask). The path is a host path: no name mapping. True when the folder
// exists afterwards.
bool makeHostDirectories(const std::string& path);

}  // namespace plat::os::detail
