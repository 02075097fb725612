#include "davade/qo3d/qoirradiance.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomtl.h"
#include "dovidaz/Maths/vuvec.h"

#include <algorithm>

uint32_t QoParticleLightColour(const float* lightPoint, const float* corner,
                               const float* lightScale, const float* colour) {
    float lit[3] = {1.0f, 1.0f, 1.0f};
    if (const QoLightSetRecord* set = QoCurrentLighting.lights) {
        float n[3];
        for (int i = 0; i < 3; ++i)
            n[i] = (corner[i] - lightPoint[i]) * lightScale[i];
        float light[3] = {};
        for (int k = 0; k < 3; ++k) {
            const float* d = set->directions[k];
            const float w = std::max(0.0f, d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
            for (int i = 0; i < 3; ++i)
                light[i] += w * set->colours[k][i];
        }
        for (int i = 0; i < 3; ++i)
            lit[i] = light[i] + (1.0f - light[i]) * set->ambient[i];
    }
    VuVec c;
    c.Set(lit[0] * colour[0], lit[1] * colour[1], lit[2] * colour[2], colour[3]);
    uint32_t packed = 0;
    QoColourPack(c, &packed);
    return packed;
}
