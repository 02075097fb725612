// The current frame of a playing video drawn as one screen rectangle, its
// luminance and chrominance planes (and an alpha plane for videos with
// transparency) converted to RGB by the video start-up's pixel shaders, and
// the status query through which the GUI's movie clips follow a video.
#pragma once

#include <cstdint>

struct QoFmvFrameBufferSet;  // QoFmvFrameTextures (davade/qovideo/qofmv.h)
struct QoFmvPlayer;
namespace plat::gfx {
class Device;
}  // namespace plat::gfx

// On the render thread, with the device the device layer drives: samplers 0
// to 3 linear with clamp, depth test and writes off, no culling; Y, Cr and Cb
// on stages 0 to 2 and c0 to c3 (BT.601 video-range YCbCr to RGB as dot
// products with (Y, Cr, Cb, 1) in c0 to c2, c3 (1, 0, 0, alpha)); a frame with an alpha plane
// binds it on stage 3 with the alpha shader and blends with source alpha,
// other frames use the plain shader and blend only for an alpha below 0.999.
// Then a strip of four vertices {x, y, 0, 1, u, v} covering (x, y) to
// (x + width x xScale, y + height x yScale) in the target's pixels, and the
// stages 0 to 3 unbound. The states changed are left as set. Nothing is drawn
// (and nothing changed) for a null or foreign device, a null set, a set
// without its planes, or missing shaders or declaration.
void QoMovieDrawFrame(plat::gfx::Device* device, const QoFmvFrameBufferSet* textures, int32_t width,
                      int32_t height, float x, float y, float xScale, float yScale, float alpha);

// The state of the holder's stream in the movie clip's terms: the stream's
// UpdateState answering 4 gives 2, 3 gives 4, 2 gives 1, anything else 0 (as
// do a null holder or a holder without a stream). While the time bars and the
// frame bar are on the query is timed as column 8 of the frame bar.
int32_t QoMovieStreamStatus(QoFmvPlayer* holder);
