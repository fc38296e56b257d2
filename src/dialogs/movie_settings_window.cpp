// The window of the movie settings dialog (see movie_settings_window.h).
#include "dialogs/movie_settings_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "dialogs/dialog_window.h"

DialogWindow* dlg_build_movie_settings_window(MovieSettingsDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  QGroupBox* timing = w->group_box("Timing of one frame", "動画保存のタイミング");
  auto* timing_rows = new QVBoxLayout(timing);
  timing_rows->addWidget(w->check_box(MOVIE_ID_TOOL_CHANGE, "Tool Change", "工具交換時"));
  timing_rows->addWidget(w->check_box(MOVIE_ID_AXIS_CHANGE, "Axis Change", "軸方向の変化時"));
  timing_rows->addWidget(w->check_box(MOVIE_ID_ONE_BLOCK, "1 Block", "NCブロックごと"));
  timing_rows->addWidget(w->check_box(MOVIE_ID_UPDATE, "Update", "描画ごとに"));
  top->addWidget(timing);
  QGroupBox* file = w->group_box("File Name", "動画ファイル名");
  auto* file_rows = new QVBoxLayout(file);
  auto* name = new QLabel(file);
  name->setObjectName(QStringLiteral("text_%1").arg(MOVIE_ID_FILE_NAME));
  name->setMinimumWidth(220);
  file_rows->addWidget(name);
  file_rows->addWidget(w->check_box(MOVIE_ID_AUTO_NAME, "Auto Name", "自動ネーミング"));
  top->addWidget(file);
  top->addWidget(w->check_box(MOVIE_ID_KEEP_DIALOG, "Keep Dialog", "重複ダイアログを残す"));
  top->addWidget(w->ok_cancel_buttons());
  // The name follows the working auto flag.
  MovieSettingsDialog* self = &d;
  w->after_refresh = [self, name] { name->setText(QString::fromStdString(self->file_name)); };
  return w;
}

int32_t dlg_run_movie_settings_window(QWidget* owner) {
  MovieSettingsDialog d;
  dlg_setup_movie_settings(d);
  std::unique_ptr<DialogWindow> w(dlg_build_movie_settings_window(d, owner));
  return w->run();
}
