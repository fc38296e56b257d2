// Block meshing for display; see block_mesh.h.
#include "view/surface/block_mesh.h"

#include "view/gl_lists.h"

int32_t block_mesh_stub_result = 1;

// Real body comes with the work display.
void view_prepare_mesh_tables(const WorkModel&) {}

// Real body comes with the work display: compiles an empty list and returns block_mesh_stub_result.
int32_t view_build_block_mesh(const WorkModel&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              uint32_t list_id) {
  if (block_mesh_stub_result > 0) {
    if (view_is_list(list_id)) view_delete_lists(list_id, 1);
    view_new_list(list_id);
    view_end_list();
  }
  return block_mesh_stub_result;
}

// Real body comes with the work display.
void view_free_mesh_tables() {}
