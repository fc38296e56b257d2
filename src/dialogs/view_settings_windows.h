// The QDialog front-ends of the view and settings dialogs (view_settings_dialogs.h) and the
// control-origin information box. Each builder lays out the controls of its model; the run
// functions open the model and run the window modally.
//
// The windows show their models again only when they are opened and after an edit of the model
// (a click, a scroll, a typed field): a repaint never writes the working copies back into the
// controls, so text typed into a field and not yet read stays as typed.
//
// Threads: UI thread only. Allocates the windows (deleted when they end).
#pragma once

#include <cstdint>

#include "dialogs/view_settings_dialogs.h"
#include "run/axis_position.h"

class DialogWindow;
class QPoint;
class QWidget;

// Builders: the window over the model (not yet opened); the caller owns the window. The display
// window's scroll bars are named "level_<group>" (QScrollBar, 0..10).
DialogWindow* dlg_build_display_visibility_window(DisplayVisibilityDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_expand_rate_window(ExpandRateDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_startup_state_window(StartupStateDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_optional_block_skip_window(OptionalBlockSkipDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_tool_parameters_window(ToolParametersDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_window_follow_window(WindowFollowDialog& dialog, QWidget* owner);

// Modal runs: 1 after OK, 0 after Cancel.
int32_t dlg_run_display_visibility_window(QWidget* owner);
int32_t dlg_run_expand_rate_window(QWidget* owner);
int32_t dlg_run_startup_state_window(QWidget* owner);
int32_t dlg_run_optional_block_skip_window(QWidget* owner);
int32_t dlg_run_tool_parameters_window(QWidget* owner);
int32_t dlg_run_window_follow_window(QWidget* owner);

// The control-origin information box: a frameless topmost tool window owned by `owner`, its
// top-left corner at the screen point `at`, showing the offset. It closes itself (and is deleted)
// on any press or release of a mouse button inside it and on Escape or Enter. Returned shown.
QWidget* dlg_open_control_origin_box(QWidget* owner, const QPoint& at, const AxisPosition& offset);
