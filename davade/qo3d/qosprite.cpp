/*
 * Collects flat squares during a frame and draws each as a list of two triangles. Adding culls
 * against the current camera and stores a copy of the caller's values in the shared queue; drawing
 * turns each entry into four world corners, sends six vertices and at the end empties the queue.
 * Sprites added after a draw therefore wait for the next one.
 */
#include "davade/qo3d/qosprite.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"

constinit QoSpriteQueue QoSprites = {};

namespace {

constexpr int32_t kSpriteFormat = 0x25;

// The four corners of the square, in drawing order, and the two triangles
// as corner numbers with their texture coordinates.
constexpr float kSpriteCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
constexpr struct {
    int32_t corner;
    float u, v;
} kSpriteVertices[6] = {{0, 0.0f, 0.0f}, {1, 1.0f, 0.0f}, {2, 1.0f, 1.0f},
                        {0, 0.0f, 0.0f}, {2, 1.0f, 1.0f}, {3, 0.0f, 1.0f}};

// Yaw about the vertical axis, then the tilts about z and about x.
void SpriteOrientation(const QoSprite& s, QoMtx* m) {
    // The yaw is written straight into the identity's x and z entries; the tilts are then applied
    // to that matrix, and a zero angle skips its call.
    QoMtxSetIdentity(m);
    const int yaw = s.param2;
    const float c = QoCosAng(yaw), sn = QoSinAng(yaw);
    m->m[0][0] = c;
    m->m[0][2] = -sn;
    m->m[2][0] = sn;
    m->m[2][2] = c;
    if (s.param3)
        QoMtxRotateZ(m, s.param3);
    if (s.param1)
        QoMtxRotateX(m, s.param1);
}

}  // namespace

void QoRndrAddSprite(const QoVec* position, float size, uint16_t param0, uint16_t param1,
                     uint16_t param2, uint16_t param3) {
    QoSpriteQueue& q = QoSprites;
    if (!position || q.count >= kQoSpriteMax)
        return;
    // The null test has to come first, as this reads through position. Any non-zero result drops
    // the sprite.
    if (QoCameraTestPoints(QoCameraCurrent, &position->x, 1, nullptr) != 0)
        return;
    q.sprites[q.count++] =
        QoSprite{{position->x, position->y, position->z}, size, param0, param1, param2, param3};
}

int32_t QoRndrDrawSprites(QoMaterial* material) {
    QoSpriteQueue& q = QoSprites;
    int32_t drawn = 0;
    for (int32_t i = 0; i < q.count; ++i) {
        const QoSprite& s = q.sprites[i];
        QoMtx m;
        SpriteOrientation(s, &m);
        QoVec corners[4];
        for (int32_t k = 0; k < 4; ++k) {
            // The square lies flat in the local x-z plane: a size of 2 puts its corners at -2 and
            // 2, before the rotation and then the move to the centre.
            const QoVec local{kSpriteCorners[k][0] * s.size, 0.0f, kSpriteCorners[k][1] * s.size};
            QoVecMtxRotate(&corners[k], &local, &m);
            corners[k].x += s.pos[0];
            corners[k].y += s.pos[1];
            corners[k].z += s.pos[2];
        }
        // A refused batch skips only this sprite, which is neither counted nor kept for a later
        // draw.
        if (!QoPrim3dBegin(kQoPrimTypeTriList, kSpriteFormat, material, nullptr, 6, 0, 0, nullptr))
            continue;
        // Black with the sprite's alpha, as is: no colour halving.
        const uint32_t alpha = s.param0 < 255 ? s.param0 : 255;
        for (const auto& v : kSpriteVertices) {
            const QoVec& p = corners[v.corner];
            QoPrimVtxColourRaw(0, alpha << 24);
            QoPrimVtxUV(0, v.u, v.v);
            QoPrimVtxPos(0, p.x, p.y, p.z);
        }
        QoPrim3dEnd(0);
        ++drawn;
    }
    q.count = 0;
    return drawn;
}

void QoSpriteResetForTests() { QoSprites = QoSpriteQueue{}; }
