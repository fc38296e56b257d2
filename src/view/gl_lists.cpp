// The display-list calls of the current GL context; see gl_lists.h.
#include "view/gl_lists.h"

#include <GL/gl.h>

namespace {
uint32_t gen_lists(int32_t range) { return glGenLists(range); }
// GL_COMPILE records the calls without drawing them; drawing takes a later call_list.
void new_list(uint32_t id) { glNewList(id, GL_COMPILE); }
void end_list() { glEndList(); }
void delete_lists(uint32_t id, int32_t range) { glDeleteLists(id, range); }
int32_t is_list(uint32_t id) { return glIsList(id) == GL_TRUE ? 1 : 0; }
void call_list(uint32_t id) { glCallList(id); }
}  // namespace

// Initialised by position, so the order must follow the fields of GlListCalls; new_list and
// call_list share a signature, and swapping them would still compile.
const GlListCalls gl_list_calls_direct = {gen_lists, new_list, end_list, delete_lists, is_list, call_list};
const GlListCalls* view_gl_list_calls = &gl_list_calls_direct;
