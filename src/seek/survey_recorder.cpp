// Listening to GL while a survey runs: the recorder follows what decides what
// a quad reads (the binding, texturing, the matrices, the viewport) and logs
// copies, clears and the quads of copied textures (seek/quad_mapping.h).
#include "seek/survey_recorder.h"

#include <algorithm>
#include <map>

#include "gl/gl.h"
#include "gl/run_local.h"
#include "seek/quad_mapping.h"

namespace {

// A matrix as far as the survey follows it: a plain shift in x and y, or
// anything else (a turn, a perspective, a projection it was not shown).
struct Shift {
    bool plain = false;
    float x = 0, y = 0;
};

struct Saved {
    GLuint bound;
    bool texturing;
    GLenum matrix_mode;
};

// Its own mirror of GL state: the drawing layer's (runtime/draw/gl_shadow.h)
// holds only what the layer binds between effects, and the browser's sees only
// live calls, on the thread with the context.
struct Survey {
    SurveyLog log;
    GLuint bound = 0;
    bool texturing = false;
    bool full_viewport = true;
    GLenum matrix_mode = GL_MODELVIEW;
    std::vector<Shift> modelview{Shift{}}, projection{Shift{}};
    std::vector<Saved> attrib_stack;
    std::map<GLuint, TextureSize> sizes;  // of every texture seen so far
    GLuint live_binding = 0;              // the driver's binding, untouched while silent
    std::vector<GLuint> copied;           // textures a copy has written
    float s = 0, t = 0;
    std::vector<QuadCorner> quad;
    bool asks_driver = true;  // off on a thread without the GL context
    GlApi real_queries{};
};
RUN_LOCAL Survey survey;

std::vector<Shift>& matrix_stack() {
    return survey.matrix_mode == GL_PROJECTION ? survey.projection : survey.modelview;
}

bool copied(GLuint texture) {
    return std::find(survey.copied.begin(), survey.copied.end(), texture) != survey.copied.end();
}

// A texture's size: as defined while surveyed or told at the start, or else
// as the driver has it (queries still answer while GL is silent; the driver's
// binding is put back).
TextureSize texture_size(GLuint name) {
    auto known = survey.sizes.find(name);
    if (known != survey.sizes.end()) return known->second;
    TextureSize& size = survey.sizes[name];
    const GlApi& gl = survey.real_queries;
    if (!survey.asks_driver || !gl.IsTexture(name)) return size;
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.w);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.h);
    gl.BindTexture(GL_TEXTURE_2D, survey.live_binding);
    return size;
}

bool same_loose_read(const SurveyOp& op) {
    if (survey.log.ops.empty()) return false;
    const SurveyOp& last = survey.log.ops.back();
    return last.kind == SurveyOpKind::quad && !last.mapped && last.texture == op.texture &&
           last.x.texel0 == op.x.texel0 && last.x.texel1 == op.x.texel1 &&
           last.y.texel0 == op.y.texel0 && last.y.texel1 == op.y.texel1;
}

void read_quad() {
    if (!survey.texturing || !copied(survey.bound)) return;
    const Shift& view = survey.modelview.back();
    const Shift& projection = survey.projection.back();
    const bool plain = view.plain && projection.plain && survey.full_viewport;
    for (QuadCorner& v : survey.quad) v.x += view.x + projection.x, v.y += view.y + projection.y;
    SurveyOp op = quad_read(survey.quad, texture_size(survey.bound), plain, survey.log.viewport_w,
                            survey.log.viewport_h);
    op.texture = survey.bound;
    // A loose read needs its texels whenever any pixel of the screen is
    // needed, and nothing between two consecutive ops changes that: a repeat
    // of the read just before adds nothing, so it is not kept.
    if (!op.mapped && same_loose_read(op)) return;
    survey.log.ops.push_back(op);
}

void add_vertex(float x, float y) {
    survey.quad.push_back({x, y, survey.s, survey.t});
    if (survey.quad.size() == 4) {
        read_quad();
        survey.quad.clear();
    }
}

void APIENTRY on_bind(GLenum, GLuint texture) {
    survey.bound = texture;
}
void APIENTRY on_enable(GLenum cap) {
    if (cap == GL_TEXTURE_2D) survey.texturing = true;
}
void APIENTRY on_disable(GLenum cap) {
    if (cap == GL_TEXTURE_2D) survey.texturing = false;
}
void APIENTRY on_push_attrib(GLbitfield) {
    survey.attrib_stack.push_back({survey.bound, survey.texturing, survey.matrix_mode});
}
void APIENTRY on_pop_attrib() {
    if (survey.attrib_stack.empty()) return;
    const Saved& saved = survey.attrib_stack.back();
    survey.bound = saved.bound;
    survey.texturing = saved.texturing;
    survey.matrix_mode = saved.matrix_mode;
    survey.attrib_stack.pop_back();
}
void APIENTRY on_matrix_mode(GLenum mode) {
    survey.matrix_mode = mode;
}
void APIENTRY on_push_matrix() {
    matrix_stack().push_back(matrix_stack().back());
}
void APIENTRY on_pop_matrix() {
    if (matrix_stack().size() > 1) matrix_stack().pop_back();
}
void APIENTRY on_load_identity() {
    matrix_stack().back() = Shift{true, 0, 0};
}
void APIENTRY on_translate(GLfloat x, GLfloat y, GLfloat) {
    // A shift along the view axis moves nothing on screen without a perspective.
    matrix_stack().back().x += x;
    matrix_stack().back().y += y;
}
void APIENTRY on_rotate(GLfloat angle, GLfloat, GLfloat, GLfloat) {
    if (angle != 0) matrix_stack().back().plain = false;
}
void APIENTRY on_projection(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {
    matrix_stack().back().plain = false;
}
void APIENTRY on_viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    survey.full_viewport =
        x == 0 && y == 0 && w == survey.log.viewport_w && h == survey.log.viewport_h;
}
void APIENTRY on_tex_image(GLenum, GLint level, GLint, GLsizei w, GLsizei h, GLint, GLenum, GLenum,
                           const void*) {
    if (level == 0) survey.sizes[survey.bound] = {w, h};
}
void APIENTRY on_copy(GLenum, GLint, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h) {
    SurveyOp op;
    op.kind = SurveyOpKind::copy;
    op.texture = survey.bound;
    op.pixels = {x, y, x + w, y + h};
    op.texels = {xo, yo, xo + w, yo + h};
    survey.log.ops.push_back(op);
    if (!copied(survey.bound)) survey.copied.push_back(survey.bound);
}
void APIENTRY on_clear(GLbitfield mask) {
    if (mask & GL_COLOR_BUFFER_BIT) survey.log.ops.push_back(SurveyOp{});
}
void APIENTRY on_begin(GLenum) {
    survey.quad.clear();
}
void APIENTRY on_tex_coord(GLfloat s, GLfloat t) {
    survey.s = s;
    survey.t = t;
}
void APIENTRY on_vertex3(GLfloat x, GLfloat y, GLfloat) {
    add_vertex(x, y);
}
void APIENTRY on_vertex2(GLdouble x, GLdouble y) {
    add_vertex(static_cast<float>(x), static_cast<float>(y));
}

void listen() {
    GlApi api = gl_api_silent_table();
    api.BindTexture = on_bind;
    api.Enable = on_enable;
    api.Disable = on_disable;
    api.PushAttrib = on_push_attrib;
    api.PopAttrib = on_pop_attrib;
    api.MatrixMode = on_matrix_mode;
    api.PushMatrix = on_push_matrix;
    api.PopMatrix = on_pop_matrix;
    api.LoadIdentity = on_load_identity;
    api.Translatef = on_translate;
    api.Rotatef = on_rotate;
    api.Frustum = on_projection;
    api.Ortho = on_projection;
    api.Viewport = on_viewport;
    api.TexImage2D = on_tex_image;
    api.CopyTexSubImage2D = on_copy;
    api.Clear = on_clear;
    api.Begin = on_begin;
    api.TexCoord2f = on_tex_coord;
    api.Vertex3f = on_vertex3;
    api.Vertex2d = on_vertex2;
    gl_api_use(api);
}

}  // namespace

namespace {

void begin(int viewport_w, int viewport_h, const SurveyStart& start, bool asks_driver) {
    survey = Survey{};
    survey.log.viewport_w = viewport_w;
    survey.log.viewport_h = viewport_h;
    survey.log.frame_starts = {0};
    survey.asks_driver = asks_driver;
    if (asks_driver) survey.real_queries = gl_api;
    for (const auto& [name, size] : start.sizes) survey.sizes[name] = size;
    survey.texturing = start.texturing;
    survey.live_binding = start.bound;
    survey.bound = start.bound;
    survey.matrix_mode = start.matrix_mode;
    on_viewport(start.viewport[0], start.viewport[1], start.viewport[2], start.viewport[3]);
    listen();
}

}  // namespace

void survey_begin(int viewport_w, int viewport_h) {
    SurveyStart start;
    GLint bound = 0, mode = GL_MODELVIEW;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_VIEWPORT, start.viewport);
    start.texturing = glIsEnabled(GL_TEXTURE_2D);
    start.bound = static_cast<GLuint>(bound);
    start.matrix_mode = static_cast<GLenum>(mode);
    begin(viewport_w, viewport_h, start, true);
}

void survey_begin_from(int viewport_w, int viewport_h, const SurveyStart& start) {
    begin(viewport_w, viewport_h, start, false);
}

void survey_resume() {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    survey.live_binding = static_cast<GLuint>(bound);
    listen();
}

void survey_set_frame(int64_t frame) {
    auto& starts = survey.log.frame_starts;
    while (starts.size() <= static_cast<size_t>(frame)) starts.push_back(survey.log.ops.size());
}

void survey_clear() {
    survey = Survey{};
}

const SurveyLog& survey_log() {
    return survey.log;
}
