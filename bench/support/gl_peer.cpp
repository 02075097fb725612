// The llvmpipe peer of the rendering benchmarks (gl_peer.h).
#include "bench/support/gl_peer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#if QO_BENCH_HAVE_EGL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif
#if QO_BENCH_HAVE_OSMESA
#include <GL/osmesa.h>
#endif

namespace benchgl {

namespace {

using Loader = void* (*)(const char*);

// GL numbers used only for setting up the target and building shaders. They are spelled out here,
// as in gl_peer.h, so they don't depend on a GL header.
constexpr GLenum kFramebuffer = 0x8D40;
constexpr GLenum kRenderbuffer = 0x8D41;
constexpr GLenum kColorAttachment0 = 0x8CE0;
constexpr GLenum kDepthAttachment = 0x8D00;
constexpr GLenum kStencilAttachment = 0x8D20;
constexpr GLenum kDepthComponent16 = 0x81A5;
constexpr GLenum kDepthComponent24 = 0x81A6;
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kFramebufferComplete = 0x8CD5;
constexpr GLenum kVertexShader = 0x8B31;
constexpr GLenum kFragmentShader = 0x8B30;
constexpr GLenum kCompileStatus = 0x8B81;
constexpr GLenum kLinkStatus = 0x8B82;

// Looks up one entry point and casts it to the type of the field it is stored in, so the
// signatures in Functions must match the GL functions exactly. The result is stored even when it
// is null.
template <class F>
bool glPeerLoad(Loader load, const char* name, F* out) {
    *out = reinterpret_cast<F>(load(name));
    return *out != nullptr;
}

// Fills the whole table through the loader of either backend; one missing name makes the result
// false, and open() then gives up on that backend.
bool glPeerLoadAll(Loader load, Functions* f) {
    bool ok = true;
// The load stands left of && so that it runs even after an earlier name has failed. The macro
// pastes the field name after "gl": CreateShader is looked up as "glCreateShader".
#define GL_PEER_LOAD(name) ok = glPeerLoad(load, "gl" #name, &f->name) && ok
    GL_PEER_LOAD(CreateShader);
    GL_PEER_LOAD(ShaderSource);
    GL_PEER_LOAD(CompileShader);
    GL_PEER_LOAD(GetShaderiv);
    GL_PEER_LOAD(GetShaderInfoLog);
    GL_PEER_LOAD(DeleteShader);
    GL_PEER_LOAD(CreateProgram);
    GL_PEER_LOAD(AttachShader);
    GL_PEER_LOAD(BindAttribLocation);
    GL_PEER_LOAD(LinkProgram);
    GL_PEER_LOAD(GetProgramiv);
    GL_PEER_LOAD(GetProgramInfoLog);
    GL_PEER_LOAD(DeleteProgram);
    GL_PEER_LOAD(UseProgram);
    GL_PEER_LOAD(GetUniformLocation);
    GL_PEER_LOAD(Uniform1i);
    GL_PEER_LOAD(Uniform4f);
    GL_PEER_LOAD(VertexAttribPointer);
    GL_PEER_LOAD(EnableVertexAttribArray);
    GL_PEER_LOAD(DrawArrays);
    GL_PEER_LOAD(Viewport);
    GL_PEER_LOAD(GenTextures);
    GL_PEER_LOAD(DeleteTextures);
    GL_PEER_LOAD(BindTexture);
    GL_PEER_LOAD(ActiveTexture);
    GL_PEER_LOAD(TexImage2D);
    GL_PEER_LOAD(TexParameteri);
    GL_PEER_LOAD(ReadPixels);
    GL_PEER_LOAD(Finish);
    GL_PEER_LOAD(GetError);
    GL_PEER_LOAD(GetString);
    GL_PEER_LOAD(Enable);
    GL_PEER_LOAD(Disable);
    GL_PEER_LOAD(DepthFunc);
    GL_PEER_LOAD(DepthMask);
    GL_PEER_LOAD(ClearColor);
    GL_PEER_LOAD(ClearDepthf);
    GL_PEER_LOAD(Clear);
    GL_PEER_LOAD(BlendFunc);
    GL_PEER_LOAD(BlendEquation);
    GL_PEER_LOAD(StencilFunc);
    GL_PEER_LOAD(StencilOp);
    GL_PEER_LOAD(StencilMask);
    GL_PEER_LOAD(ClearStencil);
    GL_PEER_LOAD(CullFace);
    GL_PEER_LOAD(ColorMask);
    GL_PEER_LOAD(GenerateMipmap);
#undef GL_PEER_LOAD
    return ok;
}

// Sets an environment variable for the time of a scope.
class GlPeerEnv {
public:
    GlPeerEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from getenv may not survive the setenv
        // below.
        if (const char* old = std::getenv(name))
            old_ = old;
        // A null value removes the variable for the scope, which differs from setting it to an
        // empty string.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~GlPeerEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    // Empty when the variable was not set before, so that the destructor removes it again instead
    // of leaving an empty value.
    std::optional<std::string> old_;
};

// Corners in strip order: (-1,-1), (1,-1), (-1,1), (1,1). The strip makes two triangles sharing
// the diagonal from (1,-1) to (-1,1). It has static storage because GL keeps the pointer and reads
// the floats at each draw.
const float kGlPeerQuad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};

}  // namespace

// Everything one open context owns. open() creates it on the heap and hands it to the Peer only on
// success; close() destroys it. Which of the EGL and OSMesa handles is set tells close() what to
// tear down.
struct PeerState {
    Functions gl{};
    int width = 0, height = 0;
#if QO_BENCH_HAVE_EGL
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
#endif
#if QO_BENCH_HAVE_OSMESA
    OSMesaContext osmesa = nullptr;
    // The pixels OSMesa draws into. The context holds a raw pointer to them, so the vector must
    // not be resized while the context exists.
    std::vector<unsigned char> buffer;
#endif
    // Names of the texture, framebuffer and depth buffer of the EGL path. They stay 0 with OSMesa,
    // and are never deleted singly, since they go with their context.
    GLuint target = 0;
    GLuint framebuffer = 0;
    GLuint depth = 0;
};

Peer::~Peer() { close(); }

// Tries EGL first, then OSMesa, collecting a reason from each backend that fails. Any context
// already open is closed first, so programs and textures made in it are lost even if the new open
// fails.
bool Peer::open(int width, int height, int threads, std::string* why) {
    close();
    auto* s = new PeerState;
    s->width = width;
    s->height = height;
    // Both variables must be set before a backend starts, because the driver reads them while it
    // is being set up. They are restored when open() returns.
    GlPeerEnv software("LIBGL_ALWAYS_SOFTWARE", "1");
    const std::string count = std::to_string(threads);
    GlPeerEnv lp("LP_NUM_THREADS", threads > 0 ? count.c_str() : nullptr);
    std::string reasons;
    bool ok = false;
#if QO_BENCH_HAVE_EGL
    {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // Asking without a display gives the client extensions, and null where EGL does not
        // support that query, hence the check before strstr.
        const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!getPlatformDisplay || !client ||
            !std::strstr(client, "EGL_MESA_platform_surfaceless")) {
            reasons += "EGL has no surfaceless platform; ";
        } else {
            s->display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            // The API has to be bound before eglCreateContext, which creates a context for
            // whichever API is bound at that moment.
            if (s->display == EGL_NO_DISPLAY || !eglInitialize(s->display, &major, &minor)) {
                reasons += "eglInitialize failed; ";
            } else if (!eglBindAPI(EGL_OPENGL_ES_API)) {
                reasons += "no OpenGL ES in EGL; ";
            } else {
                const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
                // No config and no surfaces are given: the context has no default framebuffer to
                // draw to, so the framebuffer object below is what makes rendering possible.
                s->context =
                    eglCreateContext(s->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
                if (s->context == EGL_NO_CONTEXT ||
                    !eglMakeCurrent(s->display, EGL_NO_SURFACE, EGL_NO_SURFACE, s->context)) {
                    reasons += "no surfaceless EGL context; ";
                } else if (!glPeerLoadAll(
                               [](const char* n) {
                                   return reinterpret_cast<void*>(eglGetProcAddress(n));
                               },
                               &s->gl)) {
                    reasons += "EGL lacks GL entry points; ";
                } else {
                    // Draw into a texture through a framebuffer object.
                    using GenFn = void (*)(GLsizei, GLuint*);
                    using BindFn = void (*)(GLenum, GLuint);
                    using AttachFn = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
                    using StatusFn = GLenum (*)(GLenum);
                    // These eight entry points are needed only to build the target, so they stay
                    // local and out of Functions.
                    auto gen = reinterpret_cast<GenFn>(eglGetProcAddress("glGenFramebuffers"));
                    auto bind = reinterpret_cast<BindFn>(eglGetProcAddress("glBindFramebuffer"));
                    auto attach =
                        reinterpret_cast<AttachFn>(eglGetProcAddress("glFramebufferTexture2D"));
                    auto status =
                        reinterpret_cast<StatusFn>(eglGetProcAddress("glCheckFramebufferStatus"));
                    using StorageFn = void (*)(GLenum, GLenum, GLsizei, GLsizei);
                    using AttachRbFn = void (*)(GLenum, GLenum, GLenum, GLuint);
                    auto genRb = reinterpret_cast<GenFn>(eglGetProcAddress("glGenRenderbuffers"));
                    auto bindRb = reinterpret_cast<BindFn>(eglGetProcAddress("glBindRenderbuffer"));
                    auto storage =
                        reinterpret_cast<StorageFn>(eglGetProcAddress("glRenderbufferStorage"));
                    auto attachRb = reinterpret_cast<AttachRbFn>(
                        eglGetProcAddress("glFramebufferRenderbuffer"));
                    if (gen && bind && attach && status && genRb && bindRb && storage && attachRb) {
                        s->gl.GenTextures(1, &s->target);
                        s->gl.BindTexture(kTexture2D, s->target);
                        s->gl.TexImage2D(kTexture2D, 0, GLint(kRgba), width, height, 0, kRgba,
                                         kUnsignedByte, nullptr);
                        // The texture has a single level, while the default minifying filter
                        // expects mipmaps; nearest makes it complete if it is ever sampled.
                        s->gl.TexParameteri(kTexture2D, kTextureMinFilter, GLint(kNearest));
                        gen(1, &s->framebuffer);
                        bind(kFramebuffer, s->framebuffer);
                        attach(kFramebuffer, kColorAttachment0, kTexture2D, s->target, 0);
                        genRb(1, &s->depth);
                        bindRb(kRenderbuffer, s->depth);
                        // Tries the best depth format first and stops at the first that gives a
                        // complete framebuffer.
                        for (GLenum format :
                             {kDepth24Stencil8, kDepthComponent24, kDepthComponent16}) {
                            storage(kRenderbuffer, format, width, height);
                            attachRb(kFramebuffer, kDepthAttachment, kRenderbuffer, s->depth);
                            // Attaching 0 detaches the stencil left by the 24/8 attempt, which
                            // would otherwise still refer to a renderbuffer that no longer has
                            // stencil bits.
                            attachRb(kFramebuffer, kStencilAttachment, kRenderbuffer,
                                     format == kDepth24Stencil8 ? s->depth : 0);
                            // GetError also clears the error, so a format the driver rejects does
                            // not spoil the check of the next one.
                            ok = s->gl.GetError() == 0 &&
                                 status(kFramebuffer) == kFramebufferComplete;
                            if (ok)
                                break;
                        }
                    }
                    if (!ok)
                        reasons += "no framebuffer object; ";
                    description_ = "EGL surfaceless";
                }
            }
            // Undoes a partial EGL start before OSMesa is tried, releasing the context before
            // destroying it. The handles are reset so that close() will not take this for an EGL
            // peer.
            if (!ok) {
                if (s->context != EGL_NO_CONTEXT) {
                    eglMakeCurrent(s->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                    eglDestroyContext(s->display, s->context);
                    s->context = EGL_NO_CONTEXT;
                }
                if (s->display != EGL_NO_DISPLAY)
                    eglTerminate(s->display);
                s->display = EGL_NO_DISPLAY;
            }
        }
    }
#else
    reasons += "built without EGL; ";
#endif
#if QO_BENCH_HAVE_OSMESA
    if (!ok) {
        // 24 depth bits, 8 stencil bits and no accumulation buffer, matching the first choice of
        // the EGL path.
        s->osmesa = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        // Four bytes per pixel: 640 x 480 takes 1,228,800 bytes.
        s->buffer.assign(size_t(width) * size_t(height) * 4, 0);
        if (!s->osmesa ||
            !OSMesaMakeCurrent(s->osmesa, s->buffer.data(), kUnsignedByte, width, height)) {
            reasons += "no OSMesa context; ";
        } else if (!glPeerLoadAll(
                       [](const char* n) {
                           return reinterpret_cast<void*>(OSMesaGetProcAddress(n));
                       },
                       &s->gl)) {
            reasons += "OSMesa lacks GL entry points; ";
        } else {
            ok = true;
            description_ = "OSMesa";
        }
        if (!ok && s->osmesa) {
            OSMesaDestroyContext(s->osmesa);
            s->osmesa = nullptr;
        }
    }
#else
    if (!ok)
        reasons += "built without OSMesa; ";
#endif
    if (!ok) {
        delete s;
        // Each failing path has added a reason ending in "; ", so there are always two characters
        // to cut. Without both libraries the text is "no GL context (built without EGL; built
        // without OSMesa)".
        if (why)
            *why = "no GL context (" + reasons.substr(0, reasons.size() - 2) + ")";
        return false;
    }
    // From here isOpen() is true. functions_ points into the state and is valid only as long as it
    // is.
    state_ = s;
    functions_ = &s->gl;
    const unsigned char* renderer = s->gl.GetString(kRenderer);
    description_ = std::string(renderer ? reinterpret_cast<const char*>(renderer) : "?") + " via " +
                   description_;
    // A context made current without a surface starts with an empty viewport, so it must be set
    // before anything can be drawn.
    s->gl.Viewport(0, 0, width, height);
    s->gl.VertexAttribPointer(0, 2, kFloat, 0, 0, kGlPeerQuad);
    s->gl.EnableVertexAttribArray(0);
    return true;
}

// Does nothing when not open, so open() and the destructor can call it freely. Pointers and
// references obtained through gl() are dead afterwards.
void Peer::close() {
    if (!state_)
        return;
    PeerState* s = state_;
#if QO_BENCH_HAVE_EGL
    if (s->context != EGL_NO_CONTEXT) {
        eglMakeCurrent(s->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(s->display, s->context);
        // Terminating lets the next open make llvmpipe anew, with its thread
        // count read again.
        eglTerminate(s->display);
    }
#endif
#if QO_BENCH_HAVE_OSMESA
    if (s->osmesa)
        OSMesaDestroyContext(s->osmesa);
#endif
    // Deleted only after the OSMesa context, which draws into the buffer held here.
    delete s;
    state_ = nullptr;
    functions_ = nullptr;
}

// Needs an open peer. Logs are appended to `why`, not assigned, and only on failure; `why` may be
// null.
GLuint Peer::program(const char* vertex, const char* fragment, std::string* why) {
    const Functions& gl = *functions_;
    auto shader = [&](GLenum kind, const char* text) -> GLuint {
        const GLuint sh = gl.CreateShader(kind);
        gl.ShaderSource(sh, 1, &text, nullptr);
        gl.CompileShader(sh);
        GLint ok = 0;
        gl.GetShaderiv(sh, kCompileStatus, &ok);
        if (!ok) {
            char log[2048] = {};
            gl.GetShaderInfoLog(sh, sizeof(log) - 1, nullptr, log);
            if (why)
                *why += log;
            gl.DeleteShader(sh);
            return 0;
        }
        return sh;
    };
    // Both shaders are compiled before either is checked, so one call reports the errors of both.
    const GLuint vs = shader(kVertexShader, vertex);
    const GLuint fs = shader(kFragmentShader, fragment);
    if (!vs || !fs)
        return 0;
    const GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    // Locations take effect only at link time, so they are bound before LinkProgram. Location 0
    // must be "pos", since open() points attribute 0 at the quad.
    gl.BindAttribLocation(p, 0, "pos");
    gl.BindAttribLocation(p, 1, "col");
    gl.LinkProgram(p);
    // GL only marks attached shaders for deletion; they go away with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(p, kLinkStatus, &linked);
    if (!linked) {
        char log[2048] = {};
        gl.GetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
        if (why)
            *why += log;
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

// Relies on attribute 0 still pointing at the quad: a caller that redirects it must set it back
// before calling this.
void Peer::drawFullScreen() { functions_->DrawArrays(kTriangleStrip, 0, 4); }

// Calls with (640, 480, 0), (640, 480, 0) and (640, 480, 1) open, reuse and reopen. Reopening
// invalidates GL names from the earlier context. Unlike in open(), `why` must not be null; it is
// set to an empty string on success.
Peer& Peer::shared(int width, int height, int threads, std::string* why) {
    static Peer peer;
    // -1 matches no real size, so the first call opens the peer.
    static int openWidth = -1, openHeight = -1, openThreads = -1;
    static std::string failure;
    if (width != openWidth || height != openHeight || threads != openThreads) {
        failure.clear();
        if (!peer.open(width, height, threads, &failure))
            std::fprintf(stderr, "llvmpipe peer skipped: %s\n", failure.c_str());
        // Recorded after a failure too, so the same request is not tried again; later calls get
        // the stored reason.
        openWidth = width;
        openHeight = height;
        openThreads = threads;
    }
    *why = failure;
    return peer;
}

}  // namespace benchgl
