// The window of the discoloration region dialog (see discoloration_window.h).
#include "dialogs/discoloration_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_window.h"
#include "dialogs/discoloration_dialog.h"

namespace {

// The texts of one band. Every band has English texts: a user of the English captions should not
// meet Japanese labels (or, without a Japanese font, empty boxes) in bands 2 and 3.
struct BandTexts {
  const char* box_en;
  const char* box_ja;
  const char* upper_en;
  const char* lower_en;
  const char* button_en;
};
constexpr const char* UPPER_JA = "変色範囲の上限Ｚ値";
constexpr const char* LOWER_JA = "変色範囲の下限Ｚ値";
constexpr const char* BUTTON_JA = "← 計測値より設定";
const BandTexts BAND_TEXTS[3] = {
    {"Discoloration Mode", "変色域1を指定する", "Upper Level", "Lower Level", "from Measured Data"},
    {"Discoloration Region 2", "変色域2を指定する", "Upper Level", "Lower Level", "from Measured Data"},
    {"Discoloration Region 3", "変色域3を指定する", "Upper Level", "Lower Level", "from Measured Data"},
};

}  // namespace

DialogWindow* dlg_build_discoloration_window(DialogModel& model, QWidget* owner) {
  auto* w = new DialogWindow(model, owner);
  auto* top = new QVBoxLayout(w);
  DialogModel* m = &model;
  auto buttons = std::make_shared<std::vector<std::pair<QPushButton*, int32_t>>>();
  for (int32_t k = 0; k < 3; ++k) {
    const BandTexts& t = BAND_TEXTS[k];
    auto* band = new QGroupBox(w);
    auto* grid = new QGridLayout(band);
    grid->addWidget(w->check_box(dlg_discoloration_band_id(k), t.box_en, t.box_ja), 0, 0, 1, 3);
    const int32_t fields[2] = {dlg_discoloration_upper_id(k), dlg_discoloration_lower_id(k)};
    const int32_t button_ids[2] = {dlg_discoloration_upper_button_id(k), dlg_discoloration_lower_button_id(k)};
    const char* labels_en[2] = {t.upper_en, t.lower_en};
    const char* labels_ja[2] = {UPPER_JA, LOWER_JA};
    for (int32_t row = 0; row < 2; ++row) {
      grid->addWidget(w->label(labels_en[row], labels_ja[row]), row + 1, 0);
      grid->addWidget(w->number_field(fields[row]), row + 1, 1);
      auto* button = new QPushButton(QString::fromUtf8(dlg_text(t.button_en, BUTTON_JA)), w);
      button->setObjectName(QStringLiteral("measure_%1").arg(button_ids[row]));
      button->setAutoDefault(false);
      const int32_t id = button_ids[row];
      QObject::connect(button, &QPushButton::clicked, w, [w, m, id] {
        dlg_discoloration_measure(*m, id);
        w->refresh();
      });
      grid->addWidget(button, row + 1, 2);
      buttons->push_back({button, id});
    }
    top->addWidget(band);
  }
  top->addWidget(w->ok_cancel_buttons());
  // The measured-value buttons are greyed with their band.
  w->after_refresh = [m, buttons] {
    for (const auto& [button, id] : *buttons) {
      const DialogValue* v = dlg_value(*m, id);
      button->setEnabled(v != nullptr && v->enabled != 0);
    }
  };
  return w;
}

int32_t dlg_run_discoloration_window(QWidget* owner) {
  DialogModel m;
  dlg_setup_discoloration(m);
  std::unique_ptr<DialogWindow> w(dlg_build_discoloration_window(m, owner));
  return w->run();
}
