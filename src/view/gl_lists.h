// The display-list calls of the view (create, compile, delete, test, call) behind one table of
// function pointers, so that tests can record which list ids the view uses without a GL context.
// Every display-list call of the view goes through the functions below.
//
// Threads: UI thread only, with the view's context current (or, in tests, a recording table).
// Allocates: nothing.
#pragma once

#include <cstdint>

struct GlListCalls {
  uint32_t (*gen_lists)(int32_t range);        // first of range new ids, 0 when none are free
  void (*new_list)(uint32_t id);               // starts compiling (GL_COMPILE)
  void (*end_list)();
  void (*delete_lists)(uint32_t id, int32_t range);
  int32_t (*is_list)(uint32_t id);             // nonzero when id names a compiled list
  void (*call_list)(uint32_t id);
};

// The calls of the current GL context.
extern const GlListCalls gl_list_calls_direct;
// The table in use; gl_list_calls_direct unless a test installed its own.
extern const GlListCalls* view_gl_list_calls;

inline uint32_t view_gen_lists(int32_t range) { return view_gl_list_calls->gen_lists(range); }
inline void view_new_list(uint32_t id) { view_gl_list_calls->new_list(id); }
inline void view_end_list() { view_gl_list_calls->end_list(); }
inline void view_delete_lists(uint32_t id, int32_t range) { view_gl_list_calls->delete_lists(id, range); }
inline int32_t view_is_list(uint32_t id) { return view_gl_list_calls->is_list(id); }
inline void view_call_list(uint32_t id) { view_gl_list_calls->call_list(id); }
