/*
 * Stands in for GL while frames run silently and works out which earlier frames' screen copies
 * each frame reads. survey_begin learns texture sizes and filters from live GL, then installs
 * handlers that track the binding, texturing and vertices. A copy joins its texture's list of
 * writes; a quad's fourth vertex has its texel reach checked against that list, and the frames
 * found are kept for survey_dependencies. Everything lives in one shared object, so
 * survey_set_frame must name a frame before its calls arrive.
 */
#include "texture_survey.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "gl.h"

namespace {

// One copy into a texture: texels [0, w) x [0, h) last written in `frame`.
struct Write {
    int w, h;
    int64_t frame;
};

struct TextureModel {
    int width = 0, height = 0;
    GLint mag_filter = GL_LINEAR, min_filter = GL_NEAREST_MIPMAP_LINEAR;
    std::vector<Write> writes;  // oldest first; none is covered by a newer one
};

struct Vertex {
    float x, y, s, t;
};

struct Survey {
    bool active = false;
    int viewport_w = 0, viewport_h = 0;
    int64_t frame = 0;
    GLuint bound = 0;
    bool texturing = false;
    // The binding and the texturing switch, saved by each PushAttrib and put back by its
    // PopAttrib.
    std::vector<std::pair<GLuint, bool>> attrib_stack;
    std::map<GLuint, TextureModel> textures;
    // The current texture coordinate, which as in GL applies to the vertices that follow it.
    float s = 0, t = 0;
    std::vector<Vertex> quad;
    std::vector<std::vector<int64_t>> dependencies;  // by frame
    // The live function table, copied before the silent one replaces it.
    GlApi real_queries{};
};
Survey survey;

TextureModel& model(GLuint texture) {
    // Sizes were learnt when the survey began; a texture made since reads as size 0.
    return survey.textures[texture];
}

// The texel just past the last one a quad's samples touch along one axis:
// `lo`..`hi` in texels spread over `pixels` pixel centres.
int touched_end(double lo, double hi, double pixels, GLint filter) {
    // A quad thinner than a pixel counts as one sample, which also keeps the division below from
    // hitting zero.
    if (pixels < 1) pixels = 1;
    // The last pixel centre lies half a pixel's step inside the edge: 256 texels over 512 pixels
    // end at 255.75.
    double last = hi - (hi - lo) / (2 * pixels);
    // Filters other than GL_NEAREST, the mipmapped ones included, are treated as linear.
    if (filter == GL_NEAREST) return static_cast<int>(std::floor(last)) + 1;
    double base = std::floor(last - 0.5);
    double fraction = (last - 0.5) - base;
    // Linear filtering blends two neighbouring texels, but a sample on a texel's centre gives the
    // second no weight. 255.5 therefore ends at 256, while 255.75 also touches texel 256 and ends
    // at 257.
    return static_cast<int>(base) + (fraction > 1e-6 ? 2 : 1);
}

// Whether some texel of [0, rw) x [0, rh) still shows writes[i] under the newer writes.
bool shows(const std::vector<Write>& writes, size_t i, int rw, int rh) {
    rw = std::min(rw, writes[i].w);
    rh = std::min(rh, writes[i].h);
    if (rw <= 0 || rh <= 0) return false;
    // All writes start at texel (0, 0), so if any texel is uncovered, so is one whose coordinates
    // are each 0 or a newer write's edge, and testing those corners is enough. A 100 x 100 write
    // under 60 x 100 and 100 x 50 still shows at (60, 50).
    std::vector<int> xs = {0}, ys = {0};
    for (size_t j = i + 1; j < writes.size(); ++j) {
        if (writes[j].w < rw) xs.push_back(writes[j].w);
        if (writes[j].h < rh) ys.push_back(writes[j].h);
    }
    for (int x : xs)
        for (int y : ys) {
            bool covered = false;
            for (size_t j = i + 1; j < writes.size() && !covered; ++j)
                covered = x < writes[j].w && y < writes[j].h;
            if (!covered) return true;
        }
    return false;
}

void note_read(const TextureModel& texture, int rw, int rh) {
    auto& deps = survey.dependencies[survey.frame];
    for (size_t i = 0; i < texture.writes.size(); ++i) {
        int64_t writer = texture.writes[i].frame;
        // A copy made in this same frame is redrawn along with it, so it is no dependency on an
        // earlier one.
        if (writer >= survey.frame || !shows(texture.writes, i, rw, rh)) continue;
        if (std::find(deps.begin(), deps.end(), writer) == deps.end()) deps.push_back(writer);
    }
}

// Turns the finished quad into a read of its texture. The read is taken to start at texel 0 on
// both axes, so a quad showing only the far corner counts as reading everything nearer the origin
// too.
void read_quad() {
    if (!survey.texturing) return;
    TextureModel& texture = model(survey.bound);
    // Without copies the texture holds nothing an earlier frame drew; with no known width the
    // reach cannot be worked out.
    if (texture.writes.empty() || texture.width == 0) return;
    float x0 = survey.quad[0].x, x1 = x0, y0 = survey.quad[0].y, y1 = y0;
    float s0 = survey.quad[0].s, s1 = s0, t0 = survey.quad[0].t, t1 = t0;
    for (const Vertex& v : survey.quad) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        s0 = std::min(s0, v.s), s1 = std::max(s1, v.s);
        t0 = std::min(t0, v.t), t1 = std::max(t1, v.t);
    }
    // Quads are in normalised device coordinates over the whole viewport.
    double px = (x1 - x0) / 2.0 * survey.viewport_w, py = (y1 - y0) / 2.0 * survey.viewport_h;
    double sw = texture.width, th = texture.height;
    auto filter = [&](double texels, double pixels) {
        // More texels than pixels means shrinking, judged on each axis by itself: 256 texels over
        // 160 pixels take the minifying filter.
        return texels > pixels ? texture.min_filter : texture.mag_filter;
    };
    int rw = touched_end(s0 * sw, s1 * sw, px, filter((s1 - s0) * sw, px));
    int rh = touched_end(t0 * th, t1 * th, py, filter((t1 - t0) * th, py));
    note_read(texture, rw, rh);
}

void add_vertex(float x, float y) {
    survey.quad.push_back({x, y, survey.s, survey.t});
    // Every four vertices are taken as one quad, whatever mode Begin was given.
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
    survey.attrib_stack.emplace_back(survey.bound, survey.texturing);
}
void APIENTRY on_pop_attrib() {
    if (survey.attrib_stack.empty()) return;
    std::tie(survey.bound, survey.texturing) = survey.attrib_stack.back();
    survey.attrib_stack.pop_back();
}
void APIENTRY on_tex_parameter(GLenum, GLenum name, GLint value) {
    if (name == GL_TEXTURE_MAG_FILTER) model(survey.bound).mag_filter = value;
    if (name == GL_TEXTURE_MIN_FILTER) model(survey.bound).min_filter = value;
}
// The offsets are ignored: a copy counts as filling texels from (0, 0) to its size.
void APIENTRY on_copy(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei w, GLsizei h) {
    auto& writes = model(survey.bound).writes;
    // Drops the older copies this one hides completely. A 128 x 128 copy leaves a 256 x 256 one
    // listed, but another 256 x 256 removes both.
    std::erase_if(writes, [&](const Write& old) { return old.w <= w && old.h <= h; });
    writes.push_back({w, h, survey.frame});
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

// Size and filters of every texture there is, read while GL is still live.
void learn_textures() {
    const GlApi& gl = survey.real_queries;
    for (GLuint name = 1; name < 1024; ++name) {
        if (!gl.IsTexture(name)) continue;
        TextureModel& texture = survey.textures[name];
        gl.BindTexture(GL_TEXTURE_2D, name);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texture.width);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texture.height);
        gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &texture.mag_filter);
        gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &texture.min_filter);
    }
}

}  // namespace

void survey_begin(int viewport_w, int viewport_h) {
    survey = Survey{};
    survey.active = true;
    survey.viewport_w = viewport_w;
    survey.viewport_h = viewport_h;
    // Must come before gl_api_use, as learn_textures needs answers from the real GL.
    survey.real_queries = gl_api;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    survey.texturing = glIsEnabled(GL_TEXTURE_2D);
    learn_textures();
    survey.real_queries.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    survey.bound = static_cast<GLuint>(bound);
    // Gives frame 0 its list, so calls before the first survey_set_frame have somewhere to go.
    survey.dependencies.assign(1, {});

    GlApi api = gl_api_silent_table();
    api.BindTexture = on_bind;
    api.Enable = on_enable;
    api.Disable = on_disable;
    api.PushAttrib = on_push_attrib;
    api.PopAttrib = on_pop_attrib;
    api.TexParameteri = on_tex_parameter;
    api.CopyTexSubImage2D = on_copy;
    api.Begin = on_begin;
    api.TexCoord2f = on_tex_coord;
    api.Vertex3f = on_vertex3;
    api.Vertex2d = on_vertex2;
    gl_api_use(api);
}

void survey_set_frame(int64_t frame) {
    survey.frame = frame;
    if (survey.dependencies.size() <= static_cast<size_t>(frame))
        survey.dependencies.resize(frame + 1);
}

// The dependencies stay readable until survey_clear or the next survey_begin.
void survey_end() {
    survey.active = false;
}

void survey_clear() {
    survey = Survey{};
}

// Holds direct dependencies only, each frame once; a frame outside the survey gets an empty list.
// The reference can dangle once survey_set_frame grows the table.
const std::vector<int64_t>& survey_dependencies(int64_t frame) {
    static const std::vector<int64_t> none;
    if (frame < 0 || static_cast<size_t>(frame) >= survey.dependencies.size()) return none;
    return survey.dependencies[frame];
}
