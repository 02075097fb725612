// The rendering benchmarks' peer: Mesa's software rasteriser (llvmpipe)
// through an offscreen OpenGL ES context, on EGL's surfaceless platform, or
// through OSMesa where that does not start. Programs are written in GLSL ES
// 1.00, which both accept.
//
// Linked only into the benchmarks that use it (see CMakeLists.txt); when the
// GL libraries were not found at configure time every open() fails with a
// message and the benchmarks skip the peer.
#pragma once

#include <string>

namespace benchgl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLfloat = float;

// The entry points the benchmarks use, taken from the context's loader.
struct Functions {
    GLuint (*CreateShader)(GLenum);
    void (*ShaderSource)(GLuint, GLsizei, const char* const*, const GLint*);
    void (*CompileShader)(GLuint);
    void (*GetShaderiv)(GLuint, GLenum, GLint*);
    void (*GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, char*);
    void (*DeleteShader)(GLuint);
    GLuint (*CreateProgram)();
    void (*AttachShader)(GLuint, GLuint);
    void (*BindAttribLocation)(GLuint, GLuint, const char*);
    void (*LinkProgram)(GLuint);
    void (*GetProgramiv)(GLuint, GLenum, GLint*);
    void (*GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, char*);
    void (*DeleteProgram)(GLuint);
    void (*UseProgram)(GLuint);
    GLint (*GetUniformLocation)(GLuint, const char*);
    void (*Uniform1i)(GLint, GLint);
    void (*Uniform4f)(GLint, GLfloat, GLfloat, GLfloat, GLfloat);
    void (*VertexAttribPointer)(GLuint, GLint, GLenum, unsigned char, GLsizei, const void*);
    void (*EnableVertexAttribArray)(GLuint);
    void (*DrawArrays)(GLenum, GLint, GLsizei);
    void (*Viewport)(GLint, GLint, GLsizei, GLsizei);
    void (*GenTextures)(GLsizei, GLuint*);
    void (*DeleteTextures)(GLsizei, const GLuint*);
    void (*BindTexture)(GLenum, GLuint);
    void (*ActiveTexture)(GLenum);
    void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    void (*TexParameteri)(GLenum, GLenum, GLint);
    void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void (*Finish)();
    GLenum (*GetError)();
    const unsigned char* (*GetString)(GLenum);
    void (*Enable)(GLenum);
    void (*Disable)(GLenum);
    void (*DepthFunc)(GLenum);
    void (*DepthMask)(unsigned char);
    void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
    void (*ClearDepthf)(GLfloat);
    void (*Clear)(unsigned int);
    void (*BlendFunc)(GLenum, GLenum);
    void (*BlendEquation)(GLenum);
    void (*StencilFunc)(GLenum, GLint, GLuint);
    void (*StencilOp)(GLenum, GLenum, GLenum);
    void (*StencilMask)(GLuint);
    void (*ClearStencil)(GLint);
    void (*CullFace)(GLenum);
    void (*ColorMask)(unsigned char, unsigned char, unsigned char, unsigned char);
    void (*GenerateMipmap)(GLenum);
};

// A few GL numbers.
constexpr GLenum kTriangles = 0x0004;
constexpr GLenum kTriangleStrip = 0x0005;
constexpr GLenum kFloat = 0x1406;
constexpr GLenum kUnsignedByte = 0x1401;
constexpr GLenum kRgba = 0x1908;
constexpr GLenum kTexture2D = 0x0DE1;
constexpr GLenum kTexture0 = 0x84C0;
constexpr GLenum kTextureMinFilter = 0x2801;
constexpr GLenum kTextureMagFilter = 0x2800;
constexpr GLenum kNearest = 0x2600;
constexpr GLenum kRenderer = 0x1F01;
constexpr GLenum kDepthTest = 0x0B71;
constexpr GLenum kLess = 0x0201;
constexpr unsigned int kColorBufferBit = 0x4000;
constexpr unsigned int kDepthBufferBit = 0x0100;
constexpr unsigned int kStencilBufferBit = 0x0400;
constexpr GLenum kLinear = 0x2601;
constexpr GLenum kLinearMipmapLinear = 0x2703;
constexpr GLenum kTextureWrapS = 0x2802;
constexpr GLenum kTextureWrapT = 0x2803;
constexpr GLenum kRepeat = 0x2901;
constexpr GLenum kBlend = 0x0BE2;
constexpr GLenum kSrcAlpha = 0x0302;
constexpr GLenum kOneMinusSrcAlpha = 0x0303;
constexpr GLenum kFuncAdd = 0x8006;
constexpr GLenum kStencilTest = 0x0B90;
constexpr GLenum kCullFaceMode = 0x0B44;  // glEnable(GL_CULL_FACE)
constexpr GLenum kFront = 0x0404;
constexpr GLenum kBack = 0x0405;
constexpr GLenum kNotEqual = 0x0205;
constexpr GLenum kLequal = 0x0203;
constexpr GLenum kAlways = 0x0207;
constexpr GLenum kKeep = 0x1E00;
constexpr GLenum kZero = 0;
constexpr GLenum kIncr = 0x1E02;  // saturating, as are kDecr
constexpr GLenum kDecr = 0x1E03;

struct PeerState;

class Peer {
public:
    Peer() = default;
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Opens a context that draws into a width x height RGBA target with a
    // depth buffer (24 bits and an 8-bit stencil where offered, else 16 bits
    // and no stencil), with llvmpipe's threads set to `threads` (0: its
    // default, one per processor). False, with the reason in `why`.
    bool open(int width, int height, int threads, std::string* why);
    void close();
    bool isOpen() const { return state_ != nullptr; }

    const Functions& gl() const { return *functions_; }
    // "llvmpipe (...) via EGL surfaceless" or "... via OSMesa".
    const std::string& description() const { return description_; }

    // Compiles and links a program whose attributes "pos" and "col" are at
    // locations 0 and 1; 0, with the logs in `why`, when it fails.
    GLuint program(const char* vertex, const char* fragment, std::string* why);
    // Draws two triangles covering the target with the bound program, vertex
    // positions (-1, -1) to (1, 1) in attribute 0.
    void drawFullScreen();

    // The program's one peer, opened again only when the size or the thread
    // count changes (a failure to open is printed once); `why` gets the
    // reason when it is not open.
    static Peer& shared(int width, int height, int threads, std::string* why);

private:
    PeerState* state_ = nullptr;
    const Functions* functions_ = nullptr;
    std::string description_;
};

}  // namespace benchgl
