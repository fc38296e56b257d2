// The drawing calls of the current GL context; see gl_draw.h.
#include "view/gl_draw.h"

#include <GL/gl.h>

namespace {
void begin(uint32_t primitive) { glBegin(primitive); }
void end() { glEnd(); }
void material(const float rgba[4]) {
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
  glColor4fv(rgba);
}
void colour(const float rgb[3]) { glColor3fv(rgb); }
void normal(const double n[3]) { glNormal3dv(n); }
void vertex(const double v[3]) { glVertex3dv(v); }
void point_size(float size) { glPointSize(size); }
}  // namespace

const GlDrawCalls gl_draw_calls_direct = {begin, end, material, colour, normal, vertex, point_size};
const GlDrawCalls* view_gl_draw_calls = &gl_draw_calls_direct;
