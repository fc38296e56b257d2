// The dialogs a work load may ask before it reads the file: the read settings of an STL file (the
// coordinates of its data, a scale and a mirror per axis, the calculation logic of the grid
// import), the smaller form of the same dialog for a DMF height map and for a DME file (only the
// coordinate choice), the reverse on load and the rotation on load. Each edits working copies and
// stores them on OK; none of them touches the work.
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"

// Which read settings dialog: the full STL one, or the coordinate-only form for DMF and DME files.
enum WorkReadSettingsForm : int32_t {
  WORK_READ_SETTINGS_STL = 0,  // "Setting to read STL"
  WORK_READ_SETTINGS_DMF = 1,  // "Setting to read DMF", the DMF file's form
  WORK_READ_SETTINGS_DME = 2,  // the same window for a DME file (Japanese title "DME読み込み設定")
};

enum WorkLoadDialogId : int32_t {
  // Read settings.
  READSET_ID_COORDINATES = 1423,  // 0 machine, 1 workpiece
  READSET_ID_SCALE_X = 1425,      // + k: scale flag of axis k
  READSET_ID_RATE_X = 1428,       // + k: scale factor field
  READSET_ID_CENTRE_X = 1431,     // + k: scale centre field
  READSET_ID_MIRROR_X = 1434,     // + k: mirror flag
  READSET_ID_PLANE_X = 1437,      // + k: mirror plane field
  READSET_ID_LOGIC = 1397,        // 0 standard, +-1 X, +-2 Y, +-3 Z
  // Reverse on load.
  REVERSE_ID_DIRECTION = 1601,    // 1 X, 2 Y
  REVERSE_ID_KEEP_PAINT = 1602,
  REVERSE_ID_KEEP_PEN = 1603,
  REVERSE_ID_KEEP_CUT_DIRECTION = 1604,
  // Rotation on load.
  LOADROT_ID_AXIS = 1611,         // 0 X, 1 Y, 2 Z
  LOADROT_ID_CENTRE_X = 1612,     // + k
  LOADROT_ID_ANGLE = 1615,
};

struct WorkReadSettingsDialog {
  int32_t form = WORK_READ_SETTINGS_STL;
  DialogModel model;
};
struct LoadReverseDialog {
  DialogModel model;
  int32_t keep_options_enabled = 1;  // 0 for an STL file (it carries no colours)
};
struct LoadRotationDialog {
  DialogModel model;
  int32_t z_offered = 1;  // 0 for DMF, DME and plug-in files: no Z button
};

// Read settings. The STL form edits import_in_work_coordinates, the scale and mirror flags, factors,
// centres and planes and stl_axis_setting; a factor or centre is stored only for an axis whose
// scale flag is on, a plane only for an axis whose mirror flag is on. A scale factor of 0 is
// refused on OK (the dialog stays open). The DMF and DME forms edit only the coordinate choice;
// everything else stays as it was. The coordinate choice is greyed while machine and workpiece
// coordinates coincide.
void dlg_setup_work_read_settings(WorkReadSettingsDialog& dialog, int32_t form);
// Reverse on load: direction and the three keep choices; the keep choices are greyed for an STL
// file (work_file_kind 2) but their values are stored unchanged on OK. Topmost.
void dlg_setup_load_reverse(LoadReverseDialog& dialog);
// Rotation on load: axis, centre and angle. For a DMF, DME or plug-in file (work_file_kind 1 or
// above 5) there is no Z and a stored Z axis shows as X. The centre field of the chosen axis is
// greyed. OK stores the axis, the centre and the angle rounded to single precision. Topmost.
void dlg_setup_load_rotation(LoadRotationDialog& dialog);
