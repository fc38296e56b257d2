// Public interface of src/app/panel/: the information panel's state, its value formats, the cell
// model that tests and click handling read, the run values it shows, and the widget.
#pragma once

#include "app/panel/panel_cells.h"
#include "app/panel/panel_format.h"
#include "app/panel/panel_run_values.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
