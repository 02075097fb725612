#include "davade/qomath/qodirfan.h"

#include <cmath>

constinit QoVec QoDirFanRing[8] = {};

void QoDirFan(QoVec* dir) {
    const double x = dir->x;
    const double y = dir->y;
    const double z = dir->z;
    const double len = std::sqrt(x * x + y * y + z * z);
    const double yaw = std::atan2(x, z);
    double pitch = std::atan2(-y, std::sqrt(x * x + z * z));
    constexpr double kDirFanMinPitch = 0.78539816339744831;  // 45 degrees
    if (pitch < kDirFanMinPitch)
        pitch = kDirFanMinPitch;
    const double cp = std::cos(pitch);
    const double sp = std::sin(pitch);
    const double cy = std::cos(yaw);
    const double sy = std::sin(yaw);
    // +z turned by the pitch about x, then by the yaw about y.
    dir->x = float(len * cp * sy);
    dir->y = float(-len * sp);
    dir->z = float(len * cp * cy);
    for (int i = 0; i < 8; ++i) {
        const double a = i * 0.78539816339744831;
        const double rx = std::cos(a);
        const double ry = -std::sin(a);
        // (rx, ry, 0) about x by the pitch: (rx, ry cp, ry sp); then about y.
        const double py = ry * cp;
        const double pz = ry * sp;
        QoDirFanRing[i] = {float(rx * cy + pz * sy), float(py), float(-rx * sy + pz * cy)};
    }
}
