// Public interface of src/view/: the OpenGL view. The display state the core sets (rebuild flags,
// colour sets, view angles) lives in src/definitions/ (display_flags.h, colour_sets.h,
// view_settings.h) and is reached through "definitions/definitions.h".
#pragma once

#include "definitions/definitions.h"
#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/frame_capture.h"
#include "view/frame_renderer.h"
#include "view/gl_draw.h"
#include "view/gl_host.h"
#include "view/gl_lists.h"
#include "view/machine_parts.h"
#include "view/tool_lists.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/path_pick.h"
#include "view/picking.h"
#include "view/piece_removal.h"
#include "view/rebuild_guard.h"
#include "view/surface/block_mesh.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "view/view_window_state.h"
#include "view/work_lists.h"
