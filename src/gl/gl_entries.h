// Every GL entry point the program calls, as lists of names and signatures,
// and the table of function pointers they make. Plain data: gl_table.h fills
// and switches the table.
#pragma once

#ifdef _WIN32
// Windows' gl.h wants these two from windows.h. Defined here instead, so that
// windows.h (with its near, far, min and max macros) stays out of every file
// that draws.
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
// Marks the functions gl.h declares as imported from a DLL. The guards around this and APIENTRY
// keep the definitions already in force where a file has included windows.h first.
#define WINGDIAPI __declspec(dllimport)
#endif
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#ifndef APIENTRY
#define APIENTRY
#endif

// Entries that draw or change state: silent while a seek runs frames unseen.
#define GL_DRAWING_ENTRIES(X)                                                                   \
    X(Begin, (GLenum mode), (mode))                                                             \
    X(End, (), ())                                                                              \
    X(Vertex2d, (GLdouble x, GLdouble y), (x, y))                                               \
    X(Vertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                   \
    X(TexCoord2f, (GLfloat s, GLfloat t), (s, t))                                               \
    X(Color3f, (GLfloat r, GLfloat g, GLfloat b), (r, g, b))                                    \
    X(Color4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a))                     \
    X(BlendFunc, (GLenum src, GLenum dst), (src, dst))                                          \
    X(AlphaFunc, (GLenum func, GLclampf ref), (func, ref))                                      \
    X(LogicOp, (GLenum op), (op))                                                               \
    X(Enable, (GLenum cap), (cap))                                                              \
    X(Disable, (GLenum cap), (cap))                                                             \
    X(BindTexture, (GLenum target, GLuint texture), (target, texture))                          \
    X(TexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value))          \
    X(TexImage2D,                                                                               \
      (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,          \
       GLenum format, GLenum type, const void* pixels),                                         \
      (target, level, internal, w, h, border, format, type, pixels))                            \
    X(CopyTexSubImage2D,                                                                        \
      (GLenum target, GLint level, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h), \
      (target, level, xo, yo, x, y, w, h))                                                      \
    X(Clear, (GLbitfield mask), (mask))                                                         \
    X(ClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))               \
    X(MatrixMode, (GLenum mode), (mode))                                                        \
    X(PushMatrix, (), ())                                                                       \
    X(PopMatrix, (), ())                                                                        \
    X(LoadIdentity, (), ())                                                                     \
    X(Translatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                                 \
    X(Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))              \
    X(Frustum, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),        \
      (l, r, b, t, n, f))                                                                       \
    X(Ortho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),          \
      (l, r, b, t, n, f))                                                                       \
    X(PushAttrib, (GLbitfield mask), (mask))                                                    \
    X(PopAttrib, (), ())                                                                        \
    X(Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                         \
    X(Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                          \
    X(PixelStorei, (GLenum name, GLint value), (name, value))

// GL 1.1 entries that only ask or name things: always the driver's.
#define GL_QUERY_ENTRIES(X)                                                                    \
    X(void, GenTextures, (GLsizei n, GLuint * names), (n, names))                              \
    X(void, GetIntegerv, (GLenum name, GLint * out), (name, out))                              \
    X(void, GetFloatv, (GLenum name, GLfloat * out), (name, out))                              \
    X(void, GetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* out),  \
      (target, level, format, type, out))                                                      \
    X(void, ReadPixels,                                                                        \
      (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* out),         \
      (x, y, w, h, format, type, out))                                                         \
    X(void, Finish, (), ())                                                                    \
    X(GLboolean, IsEnabled, (GLenum cap), (cap))                                               \
    X(GLboolean, IsTexture, (GLuint texture), (texture))                                       \
    X(void, GetTexParameteriv, (GLenum target, GLenum name, GLint * out), (target, name, out)) \
    X(void, GetTexLevelParameteriv, (GLenum target, GLint level, GLenum name, GLint * out),    \
      (target, level, name, out))

// Past GL 1.1, loaded from the context; used only by the display and back ends.
#define GL_LOADED_ENTRIES(X)                                                                   \
    X(void, GenFramebuffers, (GLsizei n, GLuint * names), (n, names))                          \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * names), (n, names))                         \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))       \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))    \
    X(void, RenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h),         \
      (target, format, w, h))                                                                  \
    X(void, FramebufferRenderbuffer,                                                           \
      (GLenum target, GLenum attachment, GLenum rb_target, GLuint renderbuffer),               \
      (target, attachment, rb_target, renderbuffer))                                           \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target))                               \
    X(void, BlitFramebuffer,                                                                   \
      (GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1, \
       GLbitfield mask, GLenum filter),                                                        \
      (sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter))

struct GlApi {
// Drawing entries all return void, so their list carries no return type. X(Vertex2d, (GLdouble x,
// GLdouble y), (x, y)) becomes void(APIENTRY * Vertex2d)(GLdouble x, GLdouble y). The parentheses
// around the parameters let them pass as one macro argument despite the comma, and then serve as
// the parameter list. `args` goes unused here; wrappers such as closing_Vertex2d need it to
// forward the call. APIENTRY is part of the pointer's type, so a stub or wrapper put in a slot has
// to be declared with it too, or on 32-bit Windows the two sides would disagree on who clears the
// stack.
#define DRAWING_SLOT(name, params, args) void(APIENTRY * name) params;
// The query and loaded lists put the return type first, because some of their entries answer with
// a value: CheckFramebufferStatus becomes GLenum(APIENTRY* CheckFramebufferStatus)(GLenum target).
// A macro of three parameters cannot be applied to these lists, nor one of four to the drawing
// list; where gl_table.cpp needs one body for both, LOAD_DRAWING passes void on to LOAD_ENTRY.
#define ENTRY_SLOT(ret, name, params, args) ret(APIENTRY* name) params;
    // The order of the three lists has to match UNLOADED_API in gl_table.cpp, which fills the
    // slots by position. Entries may move within a list, since both sides expand the same one.
    // `silent` comes after the slots, so that initialiser can stop before it and leave it false.
    // The slots have no default of their own: a table declared without braces or a copy holds
    // indeterminate pointers, while GlApi inner{} in the quad batch starts them as null. A null
    // slot is not checked before a call, so loaded entries must not be called until gl_api_load
    // has returned true.
    GL_DRAWING_ENTRIES(DRAWING_SLOT)
    GL_QUERY_ENTRIES(ENTRY_SLOT)
    GL_LOADED_ENTRIES(ENTRY_SLOT)
#undef DRAWING_SLOT
#undef ENTRY_SLOT
    // Whether its drawing and state entries are the silent set (gl_table.h),
    // some perhaps listened to: the table in use says so itself.
    bool silent = false;
};
