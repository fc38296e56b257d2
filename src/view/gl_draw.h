// The drawing calls that the work's block mesher and point lists compile into their display lists
// (primitives, materials, colours, normals, vertices, point size, and whole vertex arrays) behind one
// table of function pointers, so that tests can record what a list holds without a GL context.
//
// Threads: UI thread only, with the view's context current (or, in tests, a recording table).
// Allocates: nothing.
#pragma once

#include <cstdint>

// Primitive kinds of view_draw_begin (the GL values).
enum DrawPrimitive : uint32_t { DRAW_POINTS = 0x0000, DRAW_LINE_LOOP = 0x0002, DRAW_TRIANGLES = 0x0004 };

struct GlDrawCalls {
  void (*begin)(uint32_t primitive);
  void (*end)();
  // Diffuse and ambient material of front and back faces, and the current colour with it (the
  // frame draws with colour material on, which tracks the current colour).
  void (*material)(const float rgba[4]);
  void (*colour)(const float rgb[3]);
  void (*normal)(const double n[3]);
  void (*vertex)(const double v[3]);
  void (*point_size)(float size);
  // One primitive of `count` vertices from float arrays (x, y, z and a normal per vertex) in the
  // current colour and material, as if each vertex had been given with its normal between begin and
  // end. Null in a table that records single calls only: the mesher then draws vertex by vertex.
  void (*arrays)(uint32_t primitive, const float* vertices, const float* normals, int32_t count);
};

extern const GlDrawCalls gl_draw_calls_direct;
// The table in use; gl_draw_calls_direct unless a test installed its own.
extern const GlDrawCalls* view_gl_draw_calls;
