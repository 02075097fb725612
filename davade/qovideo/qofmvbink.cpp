// The video stream bound to render-device textures: the textures frames are
// decoded into (one 32-bit texture below shader level 6, else Y, Cr and Cb
// planes converted by a pixel shader), device loss and reset, the focus
// check, the drawn rectangle and the wave-out volume.
#include "davade/qovideo/qofmv.h"

#include "davade/pc/qoinit.h"
#include "davade/pc/qopump.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qocore/qocritsect.h"
#include "platform/audio.h"
#include "platform/gfx/device.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/os.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

// Carries decoded movie frames from the video library to a material that Draw paints as one
// rectangle. On the plane path LockFrame hands locked system-memory textures to the library, and
// UnlockFrame unlocks them, marks the changed areas and uploads the current buffer to video-memory
// textures. Below that level UnlockFrame copies pixels into a single texture instead. Table
// records made before opening give the material steady handles while the textures behind them come
// and go. Device loss drops the video-memory side, reset rebuilds it, and three global flags tell
// CheckFocus how far that has got.
plat::gfx::VertexDeclaration* QoFmvVertexDecl = nullptr;
plat::gfx::PixelShader* QoFmvPixelShaders[2] = {};

namespace {

namespace gfx = plat::gfx;

// These values index the records, the system planes and the video textures alike. In records, slot
// 3 holds the single 32-bit texture and not the A plane, so code that fills records on the plane
// path must stop at Cb.
enum : int32_t { kFmvBinkY = 0, kFmvBinkCr = 1, kFmvBinkCb = 2, kFmvBinkA = 3 };

constexpr uint32_t kFmvBinkMaxRects = 16;

// The two programs: Y, Cr and Cb from samplers 0 to 2 into (Y, Cr, Cb, c3.x),
// one dot product per colour; alpha c3.w, or the A plane (sampler 3) x c3.w.
// They differ only in their alpha.
constexpr std::string_view kFmvBinkShaderHead = R"(
sampler2D planeY : register(s0);
sampler2D planeCr : register(s1);
sampler2D planeCb : register(s2);
sampler2D planeA : register(s3);
uniform float4 rowR : register(c0);
uniform float4 rowG : register(c1);
uniform float4 rowB : register(c2);
uniform float4 extra : register(c3);
float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = float4(tex2D(planeY, uv).x, tex2D(planeCr, uv).x, tex2D(planeCb, uv).x, extra.x);
    return float4(dot(rowR, c), dot(rowG, c), dot(rowB, c), )";
// The head stops inside an open float4 call, so one of these tails has to follow it to close the
// expression and the function.
constexpr std::string_view kFmvBinkShaderAlpha[2] = {"extra.w);\n}\n",
                                                     "tex2D(planeA, uv).x * extra.w);\n}\n"};

// Returns a reference into p, so LockFrame and UnlockFrame can overwrite the plane in place. A
// value outside the enum falls through to Y.
plat::video::Plane& FmvBinkPlaneOf(plat::video::FrameBufferPlanes& p, int32_t plane) {
    switch (plane) {
        case kFmvBinkCr:
            return p.cr;
        case kFmvBinkCb:
            return p.cb;
        case kFmvBinkA:
            return p.a;
        default:
            return p.y;
    }
}

bool FmvBinkPlanePresent(const plat::video::FrameBuffers& info, int32_t plane) {
    return plane != kFmvBinkA || info.hasAlpha;
}

void FmvBinkPlaneSize(const plat::video::FrameBuffers& info, int32_t plane, uint32_t* w,
                      uint32_t* h) {
    const bool full = plane == kFmvBinkY || plane == kFmvBinkA;
    *w = full ? info.yaWidth : info.cWidth;
    *h = full ? info.yaHeight : info.cHeight;
}

// Clears the caller's pointer as well, which makes a second release of the same slot do nothing.
void FmvBinkRelease(gfx::Texture*& texture) {
    if (texture) {
        texture->release();
        texture = nullptr;
    }
}

// Running without a window counts as active, otherwise the waiting loop in CheckFocus would never
// end there.
bool FmvBinkWindowActive() { return !QoAppWindow || QoWindowActive; }

// Messages are pumped with the device lock held, so whatever they trigger on this thread runs
// inside that lock.
void FmvBinkPump() {
    if (!QoAppWindow)
        return;
    QoCritSectEnter(QoDeviceLock);
    QoPumpMessages();
    QoCritSectLeave(QoDeviceLock);
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing

int32_t QoFmvStream::Draw(QoMaterial* mtl, float scaleX, float scaleY, float fade) {
    // Update decides whether there is a picture. Results 1 and 2 go on to the drawing, and other
    // results go straight back to the caller with nothing drawn.
    const int32_t result = Update();
    if (result != 1 && result != 2)
        return result;
    // Works on a copy, so the fallback clip range below does not leak into the shared current
    // camera. A far clip of zero is taken as a camera not yet set up and gets the range 1 to
    // 10000.
    QoCamera camera = *QoCameraCurrent;
    if (camera.farclip == 0.0f) {
        camera.farclip = 10000.0f;
        camera.nearclip = 1.0f;
        camera.nearOverride = 1.0f;
    }
    QoRndrSetCamera(nullptr, &camera, 0);
    QoRndrSetGlobalFade(0, 0, 1.0f, nullptr);
    // Full brightness is 127, not 255: fade 1.0 gives 0x7F and the colour 0x7F7F7F7F, while 0.5
    // gives 63, or 0x3F. The mask only keeps the low byte, so a fade of 2.1 would wrap from 266 to
    // 10 instead of clamping.
    const uint32_t grey = uint32_t(int32_t(fade * 127.0f)) & 0xFF;
    const uint32_t colour = 0x7F000000u | (grey << 16) | (grey << 8) | grey;
    if (QoPrim2dBegin(kQoPrimTypeRectList, 0x25, mtl, 2, 0)) {
        // Two opposite corners define the rectangle, scaled about the centre (320, 112). Scale 1
        // covers 0 to 640 by 0 to 224; scale 0.5 covers 160 to 480 by 56 to 168.
        QoPrimVtxColour(0, colour);
        QoPrimVtxUV(0, 0.0f, 0.0f);
        QoPrimVtxPos2D(0, 320.0f - 320.0f * scaleX, 112.0f - 112.0f * scaleY, 0.0f);
        QoPrimVtxColour(0, colour);
        QoPrimVtxUV(0, 1.0f, 1.0f);
        QoPrimVtxPos2D(0, 320.0f + 320.0f * scaleX, 112.0f + 112.0f * scaleY, 0.0f);
        QoPrim2dEnd(0);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Volume and focus

void QoFmvStreamBink::SaveSystemVolume() {
    // If the device cannot be opened, savedWaveOutVolume keeps its earlier value, and
    // RestoreSystemVolume will later write that value.
    plat::audio::WaveOut* device = nullptr;
    if (plat::audio::waveOutOpen(&device) == plat::kOk && device) {
        device->getVolume(&savedWaveOutVolume);
        device->close();
    }
}

void QoFmvStreamBink::RestoreSystemVolume() {
    plat::audio::WaveOut* device = nullptr;
    if (plat::audio::waveOutOpen(&device) == plat::kOk && device) {
        device->setVolume(savedWaveOutVolume);
        device->close();
    }
}

// Returns true when playback may go on. On false, *result is 3 and the caller has no frame to
// handle on this pass. With the window inactive the call blocks, pumping messages every 100 ms
// until focus returns.
bool QoFmvStreamBink::CheckFocus(int32_t* result) {
    FmvBinkPump();
    if (FmvBinkWindowActive()) {
        if (!QoFmvFocusLossNoticed || !QoFmvFramesReleased)
            return true;
        // Device loss has released the textures but QoMovieStreamRebuild has not run yet, so
        // frames must wait.
        if (!QoFmvFramesRestored) {
            *result = 3;
            return false;
        }
        // Loss and rebuild are both complete. The three flags are cleared together so that the
        // next focus loss starts a fresh cycle.
        QoFmvFocusLossNoticed = 0;
        QoFmvFramesReleased = 0;
        QoFmvFramesRestored = 0;
        return true;
    }
    QoFmvFocusLossNoticed = 1;
    // Remembers a pause that was already in force, so regaining focus does not start a movie that
    // was paused before.
    const bool wasPaused = paused != 0;
    if (!wasPaused)
        plat::video::pause(bink, true);
    while (!FmvBinkWindowActive()) {
        FmvBinkPump();
        plat::os::sleepMs(100);
    }
    if (!wasPaused)
        plat::video::pause(bink, false);
    *result = 3;
    return false;
}

// ---------------------------------------------------------------------------
// Textures and frame buffers

bool QoFmvStreamBink::YuvPath() const { return QoShaderLevel >= 6; }

int32_t QoFmvStreamBink::GetOpenFlags() {
    return YuvPath() ? int32_t(plat::video::kOpenFrameBuffers) : 0;
}

bool QoFmvStreamBink::PrepareOpen(const char*, int32_t, QoFmvBuffer*, QoMaterial*, uint32_t) {
    // Makes the table records and handles only; their textures arrive in SetupFrameBuffers once
    // the movie's size is known.
    if (texturesMade)
        return true;
    const bool yuv = YuvPath();
    for (int32_t i = 0; i < 4; ++i) {
        const bool wanted = yuv ? i < 3 : i == 3;
        // Skipping records that exist lets a call that failed halfway be repeated: texturesMade is
        // still 0 then, and the finished records are kept instead of being added twice.
        if (!wanted || records[i])
            continue;
        creationRecords[i] = QoFmvTextureRecord{0, 0, i == 3 ? kQoTexFormatArgb : kQoTexFormatL8};
        QoTexture* record = new QoTexture{};
        record->format = creationRecords[i].format;
        record->levelCount = 1;
        record->requestedLevels = 1;
        record->dimension = 1;
        record->handle = -1;
        const int32_t handle = QoTexTableAdd(record, nullptr, 0);
        // Handle 0 means the table did not take the record, so it still belongs to this function
        // and is deleted here.
        if (!handle) {
            delete record;
            return false;
        }
        records[i] = record;
        (i == 0 ? textureY : i == 1 ? textureCr : i == 2 ? textureCb : textureSingle) = handle;
    }
    texturesMade = 1;
    return true;
}

// With keep 0 everything is built for a newly opened movie. With keep set, as after a device
// reset, the system-memory textures and their contents stay and only the video-memory ones are
// made again. Both forms overwrite the old pointers without releasing them, so ReleaseFrameBuffers
// must have run first.
bool QoFmvStreamBink::SetupFrameBuffers(int32_t keep) {
    QoCritSectEnter(QoDeviceLock);
    if (!keep)
        keepTextures = 1;
    bool ok = bink && QoDevice && QoDevice->device;
    if (ok && !YuvPath()) {
        ok = QoD3DCreateTexture(bink->width, bink->height, 1, gfx::kUsageDynamic,
                                gfx::kFormatA8R8G8B8, gfx::kPoolDefault,
                                &singleTexture) == plat::kOk &&
             singleTexture;
        if (ok && records[3]) {
            records[3]->d3dTexture = singleTexture;
            records[3]->width = int32_t(bink->width);
            records[3]->height = int32_t(bink->height);
        }
    } else if (ok) {
        QoFmvFrameBufferSet& set = frameBuffers;
        if (keep) {
            for (int32_t p = 0; p < 4; ++p)
                set.video[p] = nullptr;
        } else {
            set = QoFmvFrameBufferSet{};
        }
        ok = plat::video::frameBuffersInfo(bink, &set.info);
        for (uint32_t b = 0; ok && !keep && b < set.info.count; ++b)
            for (int32_t p = 0; ok && p < 4; ++p) {
                if (!FmvBinkPlanePresent(set.info, p))
                    continue;
                uint32_t w = 0, h = 0;
                FmvBinkPlaneSize(set.info, p, &w, &h);
                gfx::Texture*& t = set.system[b].planes[p];
                ok = QoD3DCreateTexture(w, h, 1, 0, gfx::kFormatL8, gfx::kPoolSystemMem, &t) ==
                         plat::kOk &&
                     t;
                // The lock serves only to learn the row pitch, which is known once the texture
                // exists; nothing is written.
                gfx::LockedRect lr{};
                if (ok && t->lockRect(0, &lr, nullptr, 0) == plat::kOk) {
                    set.system[b].pitches[p] = uint32_t(lr.pitch);
                    t->unlockRect(0);
                }
            }
        for (int32_t p = 0; ok && p < 4; ++p) {
            if (!FmvBinkPlanePresent(set.info, p))
                continue;
            uint32_t w = 0, h = 0;
            FmvBinkPlaneSize(set.info, p, &w, &h);
            ok = QoD3DCreateTexture(w, h, 1, gfx::kUsageDynamic, gfx::kFormatL8, gfx::kPoolDefault,
                                    &set.video[p]) == plat::kOk &&
                 set.video[p];
            set.videoWidth[p] = w;
            set.videoHeight[p] = h;
            // Pointing the record at the new texture lets the material's unchanged handle find it.
            // The A plane has no record of its own, and p < 3 keeps it out of the 32-bit texture's
            // slot.
            if (ok && p < 3 && records[p]) {
                records[p]->d3dTexture = set.video[p];
                records[p]->width = int32_t(w);
                records[p]->height = int32_t(h);
            }
        }
        if (ok)
            ok = plat::video::registerFrameBuffers(bink, &set.info);
    }
    // A partial set is never left behind: everything made so far is released and the movie is
    // closed, so bink is null after a failure. ReleaseFrameBuffers enters the device lock again
    // here, which needs a lock its holder can re-enter.
    if (!ok) {
        ReleaseFrameBuffers(0);
        if (bink) {
            plat::video::close(bink);
            bink = nullptr;
        }
    }
    QoCritSectLeave(QoDeviceLock);
    return ok;
}

// With keep set, only the video-memory textures go and the system planes survive for the rebuild.
// With keep 0 the system planes and their pitches go too.
void QoFmvStreamBink::ReleaseFrameBuffers(int32_t keep) {
    QoCritSectEnter(QoDeviceLock);
    if (!keep)
        keepTextures = 0;
    FmvBinkRelease(singleTexture);
    for (int32_t p = 0; p < 4; ++p) {
        FmvBinkRelease(frameBuffers.video[p]);
        if (!keep)
            for (QoFmvSysPlanes& planes : frameBuffers.system) {
                FmvBinkRelease(planes.planes[p]);
                planes.pitches[p] = 0;
            }
    }
    // The records outlive the textures, so their pointers must be cleared or the table would go on
    // handing out released ones.
    for (QoTexture* record : records)
        if (record)
            record->d3dTexture = nullptr;
    QoCritSectLeave(QoDeviceLock);
}

bool QoFmvStreamBink::OnOpened() {
    if (!SetupFrameBuffers(0))
        return false;
    presentMaterial = material;
    if (QoMaterial* m = presentMaterial) {
        m->kind = 168;
        if (YuvPath()) {
            m->textureHandle = textureY;
            m->setup.stageTextures[0] = textureCr;
            m->setup.stageTextures[1] = textureCb;
        } else {
            m->textureHandle = textureSingle;
        }
        // The video kind's set-up binds stage 0 from the second texture.
        m->setup.texture2 = m->textureHandle;
        m->inputs.videoWord = 1;
        // Clears bits 4 and 5 and sets bit 3, leaving the rest alone: 0x35 becomes 0x05 and then
        // 0x0D.
        m->blendByte = uint8_t((m->blendByte & 0xCF) | 8);
        QoMtlUpdate(m);
    }
    return true;
}

void QoFmvStreamBink::ReleaseFrame() {
    ReleaseFrameBuffers(0);
    // The material outlives the stream's textures, so its handles are zeroed before the stream
    // lets go of it.
    if (QoMaterial* m = presentMaterial) {
        m->textureHandle = 0;
        m->setup.texture2 = 0;
        if (YuvPath()) {
            m->setup.stageTextures[0] = 0;
            m->setup.stageTextures[1] = 0;
        }
    }
    presentMaterial = nullptr;
}

void QoFmvStreamBink::LockFrame() {
    // Must be paired with UnlockFrame around the decoding of a frame, since the plane pointers
    // registered here hold only while the textures are locked.
    if (!YuvPath() || !bink)
        return;
    QoFmvFrameBufferSet& set = frameBuffers;
    for (uint32_t b = 0; b < set.info.count && b < plat::video::kFrameBufferCount; ++b) {
        // Only the buffer to be decoded next is locked for writing; the others are read.
        // Suppressing the automatic dirty mark matters because UnlockFrame adds the exact changed
        // rectangles, and a full mark would make the upload copy the whole texture.
        const uint32_t flags = b == set.info.next ? gfx::kLockNoDirtyUpdate : gfx::kLockReadOnly;
        for (int32_t p = 0; p < 4; ++p) {
            gfx::Texture* t = set.system[b].planes[p];
            plat::video::Plane& plane = FmvBinkPlaneOf(set.info.buffers[b], p);
            // Cleared before locking, so a plane that is absent or fails to lock is registered as
            // null and not with a stale pointer.
            plane = plat::video::Plane{nullptr, 0};
            gfx::LockedRect lr{};
            if (t && t->lockRect(0, &lr, nullptr, flags) == plat::kOk) {
                plane.data = static_cast<uint8_t*>(lr.bits);
                plane.pitch = uint32_t(lr.pitch);
            }
        }
    }
    plat::video::registerFrameBuffers(bink, &set.info);
}

void QoFmvStreamBink::UnlockFrame() {
    if (!bink)
        return;
    if (!YuvPath()) {
        CopyFrame();
        return;
    }
    QoFmvFrameBufferSet& set = frameBuffers;
    for (uint32_t b = 0; b < set.info.count && b < plat::video::kFrameBufferCount; ++b)
        for (int32_t p = 0; p < 4; ++p) {
            plat::video::Plane& plane = FmvBinkPlaneOf(set.info.buffers[b], p);
            // A non-null data pointer is the sign that LockFrame really locked this plane;
            // clearing it afterwards prevents a second unlock.
            if (plane.data && set.system[b].planes[p])
                set.system[b].planes[p]->unlockRect(0);
            plane = plat::video::Plane{nullptr, 0};
        }
    plat::video::FrameBuffers now{};
    plat::video::frameBuffersInfo(bink, &now);
    // Decoding has moved the library on to another buffer, and the next LockFrame needs the new
    // index to choose which one is writable.
    set.info.next = now.next;
    if (now.current < 0 || uint32_t(now.current) >= plat::video::kFrameBufferCount)
        return;
    QoFmvSysPlanes& current = set.system[now.current];
    plat::video::Rect rects[kFmvBinkMaxRects];
    const uint32_t n =
        std::min(plat::video::dirtyRects(bink, 0, rects, kFmvBinkMaxRects), kFmvBinkMaxRects);
    for (uint32_t i = 0; i < n; ++i) {
        const plat::video::Rect& r = rects[i];
        const gfx::Rect full{r.left, r.top, r.left + r.width, r.top + r.height};
        // Chroma rectangles are halved outwards, with left and top rounded down and right and
        // bottom rounded up, so odd edges stay covered. A span from 5 to 15 becomes 2 to 8.
        const gfx::Rect half{full.left / 2, full.top / 2, (full.right + 1) / 2,
                             (full.bottom + 1) / 2};
        for (int32_t p = 0; p < 4; ++p)
            if (current.planes[p])
                current.planes[p]->addDirtyRect(p == kFmvBinkCr || p == kFmvBinkCb ? &half : &full);
    }
    QoCritSectEnter(QoDeviceLock);
    for (int32_t p = 0; p < 4; ++p)
        if (current.planes[p] && set.video[p])
            QoD3DUpdateTexture(current.planes[p], set.video[p]);
    QoCritSectLeave(QoDeviceLock);
}

void QoFmvStreamBink::CopyFrame() {
    if (!bink || !singleTexture)
        return;
    plat::video::Rect rects[kFmvBinkMaxRects];
    const uint32_t n =
        std::min(plat::video::dirtyRects(bink, 0, rects, kFmvBinkMaxRects), kFmvBinkMaxRects);
    CopyFrameRects(rects, n);
}

void QoFmvStreamBink::CopyFrameRects(const plat::video::Rect* rects, uint32_t n) {
    if (!bink || !singleTexture)
        return;
    // Overlapping rectangles are counted more than once, so the sum is an upper estimate of the
    // changed area. The 64-bit type keeps the products from overflowing.
    uint64_t area = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (rects[i].width > 0 && rects[i].height > 0)
            area += uint64_t(rects[i].width) * uint64_t(rects[i].height);
    QoCritSectEnter(QoDeviceLock);
    // From 75 percent upwards one whole copy replaces the separate locks. A 640x448 movie has
    // 286720 pixels, so the switch comes at 215040. With no rectangles the area is 0 and a movie
    // of normal size copies nothing.
    if (area >= uint64_t(bink->width) * bink->height * 75 / 100) {
        gfx::LockedRect lr{};
        // Discarding throws away the old contents, so this branch has to copy the full frame; the
        // branch below locks without it because the untouched pixels must survive.
        if (singleTexture->lockRect(0, &lr, nullptr, gfx::kLockDiscard) == plat::kOk) {
            plat::video::copyToBuffer(bink, lr.bits, uint32_t(lr.pitch), bink->height, 0, 0,
                                      plat::video::kCopyEngine);
            singleTexture->unlockRect(0);
        }
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            const plat::video::Rect& r = rects[i];
            if (r.width <= 0 || r.height <= 0)
                continue;
            const gfx::Rect box{r.left, r.top, r.left + r.width, r.top + r.height};
            gfx::LockedRect lr{};
            const plat::Result result = singleTexture->lockRect(0, &lr, &box, 0);
            if (result != plat::kOk) {
                QoWarning("BlitSM1Texture: rectangle %d,%d %dx%d would not lock (0x%08x)\n", r.left,
                          r.top, r.width, r.height, unsigned(result));
                continue;
            }
            // A lock on a box returns the address of the box's own corner, hence destination
            // offset 0, 0 while r selects the source area.
            plat::video::copyToBuffer(bink, lr.bits, uint32_t(lr.pitch), uint32_t(r.height), 0, 0,
                                      plat::video::kCopyEngine, &r);
            singleTexture->unlockRect(0);
        }
    }
    QoCritSectLeave(QoDeviceLock);
}

void QoFmvStreamBink::PresentFrame() { QoD3DForgetTexturesLater(); }

// ---------------------------------------------------------------------------
// Device loss

// The device layer calls these holding the device lock. They take no stream
// lock: the worker takes the stream's lock before the device lock (while it
// sets up or releases frame buffers), so taking them the other way round
// here could deadlock; the frame buffers themselves are only touched under
// the device lock.
void QoFmvStreamBink::OnDeviceLost() {
    // Textures in the default pool have to be gone before the device can be reset. The released
    // flag makes CheckFocus hold playback until the rebuild.
    QoCritSectEnter(QoDeviceLock);
    if (bink) {
        ReleaseFrameBuffers(1);
        QoFmvFramesReleased = 1;
    }
    QoCritSectLeave(QoDeviceLock);
}

void QoFmvStreamBink::OnDeviceReset() { QoMovieStreamRebuild(this); }

void QoMovieStreamRebuild(QoFmvStreamBink* stream) {
    if (!stream)
        return;
    // Held across both the rebuild and the flag, so no other holder of the lock sees the flag set
    // before the textures are dealt with.
    QoCritSectEnter(QoDeviceLock);
    if (stream->bink) {
        stream->SetupFrameBuffers(1);
        QoFmvFramesRestored = 1;
    }
    QoCritSectLeave(QoDeviceLock);
}

// ---------------------------------------------------------------------------
// Shaders

int32_t QoFmvCreateShaders(gfx::Device*) {
    // Can be called repeatedly: whatever already exists is kept and only missing objects are
    // created. The return is 1 when the declaration and both shaders exist, else 0.
    bool ok = true;
    if (!QoFmvVertexDecl) {
        // A vertex is 24 bytes: an already transformed position in the first 16, then the texture
        // coordinate at offset 16.
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::kDeclFloat4, gfx::kDeclMethodDefault, gfx::kUsagePositionT, 0},
            {0, 16, gfx::kDeclFloat2, gfx::kDeclMethodDefault, gfx::kUsageTexCoord, 0},
            gfx::kDeclEnd};
        ok = QoD3DCreateVertexDeclaration(elements, &QoFmvVertexDecl) == plat::kOk &&
             QoFmvVertexDecl;
    }
    for (int32_t i = 0; ok && i < 2; ++i) {
        if (QoFmvPixelShaders[i])
            continue;
        const std::string text =
            std::string(kFmvBinkShaderHead) + std::string(kFmvBinkShaderAlpha[i]);
        gfx::shader::CompileOutput out;
        ok = gfx::shader::compile(text.data(), text.size(), {}, nullptr, "main", "ps_2_0", 0,
                                  &out) == plat::kOk &&
             !out.code.empty() &&
             QoD3DCreatePixelShader(out.code.data(), out.code.size(), &QoFmvPixelShaders[i]) ==
                 plat::kOk &&
             QoFmvPixelShaders[i];
    }
    // All or nothing: a failure also releases objects left from an earlier successful call.
    if (!ok) {
        QoFmvReleaseShaders();
        return 0;
    }
    return 1;
}

void QoFmvReleaseShaders() {
    if (QoFmvVertexDecl) {
        QoFmvVertexDecl->release();
        QoFmvVertexDecl = nullptr;
    }
    for (gfx::PixelShader*& shader : QoFmvPixelShaders)
        if (shader) {
            shader->release();
            shader = nullptr;
        }
}
