// The discoloration region dialog (template 217): up to three nested Z bands of the work, each by
// an upper and a lower Z level that can be taken from the point last picked in the 3-D view. The
// bands nest: band 2 only with band 1, band 3 only with band 2, and a band's box is greyed while
// the next band is on (band 1's also while band 2 is on, band 2's while band 1 is off), so the
// stored mode is the number of bands in use. The settings live while the program runs; no settings
// file holds them and nothing else reads them.
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"

// 0 none, else the number of bands in use (1-3).
extern int32_t discoloration_mode;
// Band 1, 2, 3 switched on (1).
extern int32_t discoloration_bands[3];
// The lower and upper Z level of bands 1, 2, 3 (mm).
extern float discoloration_lower[3];
extern float discoloration_upper[3];

// Band k (0-2): its check box, its upper and lower fields and their measured-value buttons.
int32_t dlg_discoloration_band_id(int32_t k);
int32_t dlg_discoloration_upper_id(int32_t k);
int32_t dlg_discoloration_lower_id(int32_t k);
int32_t dlg_discoloration_upper_button_id(int32_t k);
int32_t dlg_discoloration_lower_button_id(int32_t k);

// Binds the model to the settings above. The measured-value buttons are dialog-only values of the
// model, there for their enabled state.
void dlg_setup_discoloration(DialogModel& model);
// A measured-value button: the Z of picked_point into its field ("%9.3f"). Other ids and greyed
// buttons do nothing.
void dlg_discoloration_measure(DialogModel& model, int32_t button_id);

// Restores the start-up state (no bands, all levels 0).
void dlg_reset_discoloration();
