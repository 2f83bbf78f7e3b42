// An OpenGL ES 3 context without a window for the renderer's tests: Mesa's surfaceless EGL platform
// (llvmpipe, no X server needed) and a framebuffer object of the asked size with a depth buffer, bound for
// drawing and reading (24 bits of depth unless asked otherwise). `Ok()` is false (and `Error()` says why)
// when the machine offers neither.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <string>

namespace testgl {

class OffscreenGl {
  public:
    OffscreenGl(int width, int height, GLenum depthFormat = GL_DEPTH_COMPONENT24) {
        ok_ = Open(width, height, depthFormat);
    }
    ~OffscreenGl() {
        if (context_ != EGL_NO_CONTEXT) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(2, rb_);
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
        // The display stays initialised: terminating it unloads Mesa's driver, and the leak checker could
        // then no longer tell the driver's own allocations (suppressed below) from the game's.
    }
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }

  private:
    bool Open(int width, int height, GLenum depthFormat) {
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) return Fail("EGL has no eglGetPlatformDisplayEXT");
        display_ = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor))
            return Fail("no surfaceless EGL display (Mesa's libegl-mesa0)");
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                               EGL_NONE};
        EGLConfig config = nullptr;
        EGLint n = 0;
        if (!eglChooseConfig(display_, want, &config, 1, &n) || n < 1) return Fail("no OpenGL ES 3 config");
        const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, attribs);
        if (context_ == EGL_NO_CONTEXT) return Fail("cannot create an OpenGL ES 3 context");
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
            return Fail("cannot make the context current without a surface");
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return Fail("the framebuffer is incomplete");
        return true;
    }
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0, rb_[2] = {};
    bool ok_ = false;
    std::string error_;
};

}  // namespace testgl
