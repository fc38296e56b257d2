// The model of the movie settings dialog (see movie_settings_dialog.h).
#include "dialogs/movie_settings_dialog.h"

#include "definitions/settings.h"
#include "run/movie_state.h"
#include "simulation/movie_writer.h"

namespace {

constexpr int32_t TRIGGER_IDS[4] = {MOVIE_ID_TOOL_CHANGE, MOVIE_ID_AXIS_CHANGE, MOVIE_ID_ONE_BLOCK, MOVIE_ID_UPDATE};

std::string file_name_for(int32_t automatic) {
  char name[512];
  return avi_default_file_name(name, sizeof name, automatic) == 1 ? std::string(name) : std::string();
}

}  // namespace

int32_t dlg_movie_trigger_id(int32_t k) { return k >= 0 && k < 4 ? TRIGGER_IDS[k] : 0; }

void dlg_setup_movie_settings(MovieSettingsDialog& d) {
  DialogModel& m = d.model;
  m = DialogModel{};
  d.file_name.clear();
  m.title_en = "Save Movie (provisional)";
  m.title_ja = "動画保存設定(暫定仕様)";
  m.topmost = 0;
  for (int32_t k = 0; k < 4; ++k) dlg_bind_choice(m, TRIGGER_IDS[k], &movie_frame_triggers[k]);
  dlg_bind_choice(m, MOVIE_ID_AUTO_NAME, &movie_auto_name);
  dlg_bind_choice(m, MOVIE_ID_KEEP_DIALOG, &movie_keep_dialogs);
  MovieSettingsDialog* self = &d;
  m.rules = [self](DialogModel& model, int32_t id) {
    const int32_t block = dlg_choice(model, MOVIE_ID_ONE_BLOCK) != 0;
    const int32_t update = dlg_choice(model, MOVIE_ID_UPDATE) != 0;
    switch (id) {
      case 0:
        dlg_set_enabled(model, MOVIE_ID_TOOL_CHANGE, !block && !update);
        dlg_set_enabled(model, MOVIE_ID_AXIS_CHANGE, !update);
        dlg_set_enabled(model, MOVIE_ID_ONE_BLOCK, !update);
        self->file_name = file_name_for(dlg_choice(model, MOVIE_ID_AUTO_NAME));
        break;
      case MOVIE_ID_ONE_BLOCK: dlg_set_enabled(model, MOVIE_ID_TOOL_CHANGE, !block && !update); break;
      case MOVIE_ID_UPDATE:
        // Off again: all three come back, "Tool Change" even while "1 Block" is on.
        for (int32_t k = 0; k < 3; ++k) dlg_set_enabled(model, TRIGGER_IDS[k], !update);
        break;
      case MOVIE_ID_AUTO_NAME: self->file_name = file_name_for(dlg_choice(model, MOVIE_ID_AUTO_NAME)); break;
      default: break;
    }
  };
  m.apply = [](DialogModel&) {
    movie_recording = movie_frame_triggers[0] + movie_frame_triggers[1] + movie_frame_triggers[2] + movie_frame_triggers[3];
  };
}
