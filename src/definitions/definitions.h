// Public interface of src/definitions/: settings, colours, tool table, controller and machine files.
#pragma once

#include <cstdint>

#include "definitions/settings.h"
#include "definitions/colours.h"
#include "definitions/tools.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/machine_file.h"
#include "definitions/tool_table.h"
#include "definitions/definitions_load.h"
#include "definitions/colour_sets.h"
#include "definitions/view_settings.h"
#include "definitions/display_flags.h"
#include "definitions/definitions_reset.h"
#include "definitions/table_reload.h"
#include "definitions/import_transform.h"
