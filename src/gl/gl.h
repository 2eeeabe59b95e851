// The GL names the code calls, routed through the table (gl/gl_table.h).
#pragma once

#include "gl/gl_table.h"

// These names are looked up in the calling run's table at each call, so a switch by gl_api_silence
// or gl_api_use takes effect with the next one. gl_table.cpp must not include this header: its
// pasted gl##name would be expanded again, glBegin into gl_api.Begin, and real_api would be filled
// from gl_api instead of the driver.
#define glBegin gl_api.Begin
// Each glBegin/glEnd its own draw (gl_table.h).
#define glEnd gl_end_own_draw
#define glVertex2d gl_api.Vertex2d
#define glVertex3f gl_api.Vertex3f
#define glTexCoord2f gl_api.TexCoord2f
#define glColor3f gl_api.Color3f
#define glColor4ub gl_api.Color4ub
#define glBlendFunc gl_api.BlendFunc
#define glAlphaFunc gl_api.AlphaFunc
#define glLogicOp gl_api.LogicOp
#define glEnable gl_api.Enable
#define glDisable gl_api.Disable
#define glBindTexture gl_api.BindTexture
#define glTexParameteri gl_api.TexParameteri
#define glTexImage2D gl_api.TexImage2D
#define glCopyTexSubImage2D gl_api.CopyTexSubImage2D
#define glClear gl_api.Clear
#define glClearColor gl_api.ClearColor
#define glMatrixMode gl_api.MatrixMode
#define glPushMatrix gl_api.PushMatrix
#define glPopMatrix gl_api.PopMatrix
#define glLoadIdentity gl_api.LoadIdentity
#define glTranslatef gl_api.Translatef
#define glRotatef gl_api.Rotatef
#define glFrustum gl_api.Frustum
#define glOrtho gl_api.Ortho
#define glPushAttrib gl_api.PushAttrib
#define glPopAttrib gl_api.PopAttrib
#define glViewport gl_api.Viewport
#define glScissor gl_api.Scissor
#define glPixelStorei gl_api.PixelStorei

// silent_api leaves these slots as they are in real_api, so glGenTextures still hands out real
// names while a silent glBindTexture does nothing.
#define glGenTextures gl_api.GenTextures
#define glGetIntegerv gl_api.GetIntegerv
#define glGetFloatv gl_api.GetFloatv
#define glGetTexImage gl_api.GetTexImage
#define glReadPixels gl_api.ReadPixels
#define glFinish gl_api.Finish
#define glIsEnabled gl_api.IsEnabled
#define glIsTexture gl_api.IsTexture
#define glGetTexParameteriv gl_api.GetTexParameteriv
#define glGetTexLevelParameteriv gl_api.GetTexLevelParameteriv

// Null until gl_api_load has succeeded. The silent set does not cover them: a glBlitFramebuffer
// made during a silent run still reaches the driver.
#define glGenFramebuffers gl_api.GenFramebuffers
#define glGenRenderbuffers gl_api.GenRenderbuffers
#define glBindFramebuffer gl_api.BindFramebuffer
#define glBindRenderbuffer gl_api.BindRenderbuffer
#define glRenderbufferStorage gl_api.RenderbufferStorage
#define glFramebufferRenderbuffer gl_api.FramebufferRenderbuffer
#define glCheckFramebufferStatus gl_api.CheckFramebufferStatus
#define glBlitFramebuffer gl_api.BlitFramebuffer
