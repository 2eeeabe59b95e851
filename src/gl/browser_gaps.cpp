// What the emulation lacks, filled in under the table. Its mirror of GL state
// is the display's, of live calls only: the drawing layer's shadow and the
// survey's follow a run, silent calls too, above the table.
#include "gl/browser_gaps.h"

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "gl/browser_quad_batch.h"
#include "gl/gl_table.h"

namespace {

struct TextureParameters {
    GLint min_filter = GL_NEAREST_MIPMAP_LINEAR, mag_filter = GL_LINEAR;
    GLint wrap_s = GL_REPEAT, wrap_t = GL_REPEAT;
    GLsizei width = 0, height = 0;  // of level 0
};

// The capabilities the drawing layer and the effects switch.
constexpr std::array<GLenum, 5> CAPABILITIES = {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST,
                                                GL_ALPHA_TEST, GL_CULL_FACE};

// The GL state the program saves and restores with glPushAttrib: what GL's
// attribute groups hold of everything the program ever changes.
struct AttributeState {
    std::array<bool, CAPABILITIES.size()> enabled{};
    GLenum blend_src = GL_ONE, blend_dst = GL_ZERO;
    GLenum alpha_func = GL_ALWAYS;
    GLclampf alpha_ref = 0;
    std::array<GLfloat, 4> color{1, 1, 1, 1};
    std::array<GLfloat, 4> clear_color{0, 0, 0, 0};
    GLenum matrix_mode = GL_MODELVIEW;
    std::array<GLint, 4> viewport{};
    GLuint texture = 0;
    TextureParameters texture_parameters;  // of `texture`, as they were when pushed
};

struct Shadow {
    GlApi driver{};  // the emulation's own entries
    AttributeState now;
    std::unordered_map<GLuint, TextureParameters> textures;
    std::vector<AttributeState> stack;
};
Shadow shadow;

int capability_index(GLenum cap) {
    for (size_t i = 0; i < CAPABILITIES.size(); ++i)
        if (CAPABILITIES[i] == cap) return static_cast<int>(i);
    return -1;
}

void set_capability(GLenum cap, bool on) {
    int i = capability_index(cap);
    if (i >= 0) shadow.now.enabled[i] = on;
    // The emulation keeps texturing to itself; WebGL refuses an enable it does not know.
    if (on)
        shadow.driver.Enable(cap);
    else
        shadow.driver.Disable(cap);
}

void APIENTRY enable(GLenum cap) {
    set_capability(cap, true);
}

void APIENTRY disable(GLenum cap) {
    set_capability(cap, false);
}

GLboolean APIENTRY is_enabled(GLenum cap) {
    int i = capability_index(cap);
    if (i >= 0) return shadow.now.enabled[i] ? GL_TRUE : GL_FALSE;
    return shadow.driver.IsEnabled(cap);
}

void APIENTRY blend_func(GLenum src, GLenum dst) {
    shadow.now.blend_src = src;
    shadow.now.blend_dst = dst;
    shadow.driver.BlendFunc(src, dst);
}

void APIENTRY alpha_func(GLenum func, GLclampf ref) {
    shadow.now.alpha_func = func;
    shadow.now.alpha_ref = ref;
    shadow.driver.AlphaFunc(func, ref);
}

void APIENTRY color3f(GLfloat r, GLfloat g, GLfloat b) {
    shadow.now.color = {r, g, b, 1};
    shadow.driver.Color3f(r, g, b);
}

void APIENTRY color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    shadow.now.color = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    shadow.driver.Color4ub(r, g, b, a);
}

void APIENTRY clear_color(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    shadow.now.clear_color = {r, g, b, a};
    shadow.driver.ClearColor(r, g, b, a);
}

void APIENTRY matrix_mode(GLenum mode) {
    shadow.now.matrix_mode = mode;
    shadow.driver.MatrixMode(mode);
}

void APIENTRY viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    shadow.now.viewport = {x, y, w, h};
    shadow.driver.Viewport(x, y, w, h);
}

void APIENTRY bind_texture(GLenum target, GLuint texture) {
    if (target == GL_TEXTURE_2D) shadow.now.texture = texture;
    shadow.driver.BindTexture(target, texture);
}

void APIENTRY tex_parameteri(GLenum target, GLenum name, GLint value) {
    TextureParameters& p = shadow.textures[shadow.now.texture];
    if (name == GL_TEXTURE_MIN_FILTER) p.min_filter = value;
    if (name == GL_TEXTURE_MAG_FILTER) p.mag_filter = value;
    if (name == GL_TEXTURE_WRAP_S) p.wrap_s = value;
    if (name == GL_TEXTURE_WRAP_T) p.wrap_t = value;
    shadow.driver.TexParameteri(target, name, value);
}

// WebGL2 takes an unsized internal format only when it equals the data's format,
// and copies from the RGB screen only into an RGB texture.
void APIENTRY tex_image_2d(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
                           GLint border, GLenum format, GLenum type, const void* pixels) {
    if (internal == GL_RGBA && format == GL_RGB) internal = GL_RGB;
    if (target == GL_TEXTURE_2D && level == 0) {
        TextureParameters& p = shadow.textures[shadow.now.texture];
        p.width = w;
        p.height = h;
    }
    shadow.driver.TexImage2D(target, level, internal, w, h, border, format, type, pixels);
}

// Answered here: a WebGL query waits for the GPU to finish everything queued,
// which would stall every frame that asks.
void APIENTRY get_floatv(GLenum name, GLfloat* out) {
    if (name != GL_COLOR_CLEAR_VALUE) return shadow.driver.GetFloatv(name, out);
    for (int i = 0; i < 4; ++i) out[i] = shadow.now.clear_color[i];
}

// WebGL has no level queries; the sizes given to glTexImage2D answer them.
void APIENTRY get_tex_level_parameteriv(GLenum, GLint level, GLenum name, GLint* out) {
    const TextureParameters& p = shadow.textures[shadow.now.texture];
    if (level != 0)
        *out = 0;
    else if (name == GL_TEXTURE_WIDTH)
        *out = p.width;
    else if (name == GL_TEXTURE_HEIGHT)
        *out = p.height;
}

void APIENTRY get_tex_parameteriv(GLenum, GLenum name, GLint* out) {
    const TextureParameters& p = shadow.textures[shadow.now.texture];
    if (name == GL_TEXTURE_MIN_FILTER) *out = p.min_filter;
    if (name == GL_TEXTURE_MAG_FILTER) *out = p.mag_filter;
    if (name == GL_TEXTURE_WRAP_S) *out = p.wrap_s;
    if (name == GL_TEXTURE_WRAP_T) *out = p.wrap_t;
}

// Only what differs goes back to the driver, in an order that restores the
// pushed texture's parameters on that texture.
void restore(const AttributeState& saved) {
    AttributeState& now = shadow.now;
    for (size_t i = 0; i < CAPABILITIES.size(); ++i)
        if (now.enabled[i] != saved.enabled[i]) set_capability(CAPABILITIES[i], saved.enabled[i]);
    if (now.blend_src != saved.blend_src || now.blend_dst != saved.blend_dst)
        blend_func(saved.blend_src, saved.blend_dst);
    if (now.alpha_func != saved.alpha_func || now.alpha_ref != saved.alpha_ref)
        alpha_func(saved.alpha_func, saved.alpha_ref);
    if (now.color != saved.color) {
        now.color = saved.color;
        glColor4f(saved.color[0], saved.color[1], saved.color[2], saved.color[3]);
    }
    const auto& c = saved.clear_color;
    if (now.clear_color != c) clear_color(c[0], c[1], c[2], c[3]);
    if (now.matrix_mode != saved.matrix_mode) matrix_mode(saved.matrix_mode);
    const auto& v = saved.viewport;
    if (now.viewport != v) viewport(v[0], v[1], v[2], v[3]);
    if (now.texture != saved.texture) bind_texture(GL_TEXTURE_2D, saved.texture);
    const TextureParameters& want = saved.texture_parameters;
    const TextureParameters have = shadow.textures[saved.texture];
    if (have.min_filter != want.min_filter)
        tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, want.min_filter);
    if (have.mag_filter != want.mag_filter)
        tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want.mag_filter);
    if (have.wrap_s != want.wrap_s) tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, want.wrap_s);
    if (have.wrap_t != want.wrap_t) tex_parameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, want.wrap_t);
}

}  // namespace

void APIENTRY browser_push_attrib(GLbitfield) {
    AttributeState saved = shadow.now;
    saved.texture_parameters = shadow.textures[saved.texture];
    shadow.stack.push_back(saved);
}

void APIENTRY browser_pop_attrib() {
    if (shadow.stack.empty()) return;
    AttributeState saved = shadow.stack.back();
    shadow.stack.pop_back();
    restore(saved);
}

void APIENTRY browser_vertex2d(GLdouble x, GLdouble y) {
    glVertex2f(static_cast<GLfloat>(x), static_cast<GLfloat>(y));
}

void fill_browser_gl_gaps(GlApi& api) {
    shadow = Shadow{};
    shadow.driver = api;
    api.GetIntegerv(GL_VIEWPORT, shadow.now.viewport.data());
    api.Enable = enable;
    api.Disable = disable;
    api.IsEnabled = is_enabled;
    api.BlendFunc = blend_func;
    api.AlphaFunc = alpha_func;
    api.Color3f = color3f;
    api.Color4ub = color4ub;
    api.ClearColor = clear_color;
    api.MatrixMode = matrix_mode;
    api.Viewport = viewport;
    api.BindTexture = bind_texture;
    api.TexParameteri = tex_parameteri;
    api.TexImage2D = tex_image_2d;
    api.GetTexLevelParameteriv = get_tex_level_parameteriv;
    api.GetTexParameteriv = get_tex_parameteriv;
    api.GetFloatv = get_floatv;
    api.PushAttrib = browser_push_attrib;
    api.PopAttrib = browser_pop_attrib;
    api.Vertex2d = browser_vertex2d;
    batch_quads(api);
}
