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
// The array pointers are client state: only the vertices they point to go into a list being
// compiled, so the state is left as it was found.
void arrays(uint32_t primitive, const float* vertices, const float* normals, int32_t count) {
  if (count <= 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  glNormalPointer(GL_FLOAT, 0, normals);
  glDrawArrays(primitive, 0, count);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}
}  // namespace

const GlDrawCalls gl_draw_calls_direct = {begin, end, material, colour, normal, vertex, point_size, arrays};
const GlDrawCalls* view_gl_draw_calls = &gl_draw_calls_direct;
