// The front-ends of the colour settings and check dialogs (see settings_dialog_windows.h).
#include "dialogs/settings_dialog_windows.h"

#include <QColor>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "definitions/colours.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_window.h"

int32_t (*dlg_colour_chooser)(QWidget* owner, int32_t* colour) = nullptr;

namespace {

QString qtext(const char* en, const char* ja) { return QString::fromUtf8(dlg_text(en, ja)); }

QColor to_qcolor(int32_t c) { return QColor(cfg_colour_red(c), cfg_colour_green(c), cfg_colour_blue(c)); }
int32_t from_qcolor(const QColor& c) { return cfg_colour_rgb(c.red(), c.green(), c.blue()); }

// The toolkit's chooser with the process's custom colours, which it hands back afterwards.
int32_t toolkit_chooser(QWidget* owner, int32_t* colour) {
  for (int32_t i = 0; i < COLOUR_DIALOG_CUSTOM_COUNT; ++i)
    QColorDialog::setCustomColor(i, to_qcolor(colour_dialog_custom_colours[i]));
  const QColor chosen = QColorDialog::getColor(to_qcolor(*colour), owner);
  for (int32_t i = 0; i < COLOUR_DIALOG_CUSTOM_COUNT; ++i)
    colour_dialog_custom_colours[i] = from_qcolor(QColorDialog::customColor(i));
  if (!chosen.isValid()) return 0;
  *colour = from_qcolor(chosen);
  return 1;
}

// A swatch: a frame filled with the slot's working colour; a click picks like its button.
class Swatch : public QLabel {
 public:
  Swatch(QWidget* parent, std::function<void()> clicked) : QLabel(parent), clicked_(std::move(clicked)) {
    setFrameShape(QFrame::Box);
    setMinimumSize(40, 18);
    setAutoFillBackground(true);
  }
  void show_colour(bool painted, int32_t colour) {
    QPalette p = palette();
    p.setColor(QPalette::Window, painted ? to_qcolor(colour) : parentWidget()->palette().color(QPalette::Window));
    setPalette(p);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && clicked_) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

}  // namespace

DialogWindow* dlg_build_colour_settings_window(ColourSettingsDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  struct Row {
    QPushButton* button;
    Swatch* swatch;
  };
  auto rows = std::make_shared<std::vector<Row>>(COLOUR_DIALOG_BUTTON_COUNT, Row{nullptr, nullptr});
  ColourSettingsDialog* model = &d;
  // The swatches show the working colours, or the dialog's background where the machine draws no
  // such part.
  auto paint = [model, rows] {
    for (int32_t b = 0; b < COLOUR_DIALOG_BUTTON_COUNT; ++b)
      if ((*rows)[b].swatch != nullptr) (*rows)[b].swatch->show_colour(model->swatch_painted[b] != 0, dlg_colour_of_button(b));
  };
  // Every button of the template exists until the model has laid the dialog out for the machine.
  const int32_t per_column = 12;
  for (int32_t b = 0; b < COLOUR_DIALOG_BUTTON_COUNT; ++b) {
    const ColourButtonEntry& e = colour_dialog_buttons[b];
    auto pick = [w, model, b, paint] {
      const int32_t chosen = dlg_colour_pick(*model, b, [w](int32_t* colour) {
        return dlg_colour_chooser != nullptr ? dlg_colour_chooser(w, colour) : toolkit_chooser(w, colour);
      });
      if (chosen == 1) paint();
    };
    auto* swatch = new Swatch(w, pick);
    swatch->setObjectName(QStringLiteral("colour_swatch_%1").arg(b));
    auto* button = new QPushButton(qtext(e.en, e.ja), w);
    button->setObjectName(QStringLiteral("colour_button_%1").arg(b));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, w, pick);
    const int32_t row = b % per_column, column = (b / per_column) * 2;
    grid->addWidget(swatch, row, column);
    grid->addWidget(button, row, column + 1);
    (*rows)[b] = Row{button, swatch};
  }
  auto* checks = new QHBoxLayout;
  checks->addWidget(w->check_box(COLOUR_DIALOG_ID_TOP_PATH_PEN, "Top Path -> Pen Color", "パス表示をペン番号色で表示"));
  checks->addWidget(w->check_box(COLOUR_DIALOG_ID_TOOL_TOP_PEN, "Tool-Top -> Pen Color", "工具有効刃をペン番号色で表示"));
  top->addLayout(checks);
  top->addWidget(w->ok_cancel_buttons());

  // After the rules: removed buttons go with their swatches, the others follow the model.
  auto rules = d.model.rules;
  d.model.rules = [rules, model, rows, paint](DialogModel& m, int32_t id) {
    if (rules) rules(m, id);
    for (int32_t b = 0; b < COLOUR_DIALOG_BUTTON_COUNT; ++b) {
      Row& r = (*rows)[b];
      if (r.button == nullptr) continue;
      if (model->button_state[b] == COLOUR_BUTTON_REMOVED) {
        delete r.button;
        delete r.swatch;
        r = Row{nullptr, nullptr};
        continue;
      }
      const DialogValue* v = dlg_value(m, COLOUR_DIALOG_ID_BUTTON + b);
      r.button->setEnabled(v != nullptr && v->enabled != 0);
    }
    paint();
  };
  return w;
}

DialogWindow* dlg_build_machine_check_window(MachineCheckDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QGridLayout(w);
  struct GroupRows {
    QGroupBox* box;
    std::vector<std::pair<QLabel*, int32_t>> captions;
  };
  auto groups = std::make_shared<std::vector<GroupRows>>();
  for (int32_t g = 0; g < MACHINE_CHECK_GROUP_COUNT; ++g) {
    const MachineCheckGroup& group = machine_check_groups[g];
    QGroupBox* box = w->group_box(group.caption, group.caption);
    auto* grid = new QGridLayout(box);
    GroupRows rows{box, {}};
    for (int32_t r = 0; r < group.row_count; ++r) {
      const int32_t pair = group.first_pair + r;
      const int32_t id = MACHINE_CHECK_ID_PAIR + pair;
      auto* caption = new QLabel(QString::fromLatin1(dlg_machine_check_row_caption(pair)), box);
      grid->addWidget(caption, r, 0);
      grid->addWidget(w->radio_button(id, 0, "No", "無視"), r, 1);
      grid->addWidget(w->radio_button(id, 1, "Yes", "中断"), r, 2);
      grid->addWidget(w->radio_button(id, 2, "Stop", "一時停止"), r, 3);
      rows.captions.emplace_back(caption, id);
    }
    groups->push_back(rows);
    top->addWidget(box, g / 2, g % 2);
  }
  top->addWidget(w->ok_cancel_buttons(), 3, 0, 1, 2);
  // Row captions grey with their rows, and a group whose every row is greyed greys its frame.
  auto rules = d.model.rules;
  d.model.rules = [rules, groups](DialogModel& m, int32_t id) {
    if (rules) rules(m, id);
    for (GroupRows& g : *groups) {
      bool any = false;
      for (auto& [label, pair_id] : g.captions) {
        const DialogValue* v = dlg_value(m, pair_id);
        const bool on = v != nullptr && v->enabled != 0;
        label->setEnabled(on);
        any = any || on;
      }
      g.box->setEnabled(any);
    }
  };
  return w;
}

DialogWindow* dlg_build_cutting_check_window(CuttingCheckDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QGridLayout(w);
  for (int32_t g = 0; g < CUTTING_CHECK_GROUP_COUNT; ++g) {
    const CuttingCheckGroup& group = cutting_check_groups[g];
    QGroupBox* box = w->group_box(group.caption_en, group.caption_ja);
    auto* column = new QVBoxLayout(box);
    for (int32_t b = 0; b < group.button_count; ++b) {
      const CuttingCheckButton& button = group.buttons[b];
      QRadioButton* radio = w->radio_button(group.id, button.value, button.en, button.ja);
      radio->setObjectName(QStringLiteral("check_%1_%2").arg(group.id).arg(b));
      column->addWidget(radio);
    }
    column->addStretch(1);
    top->addWidget(box, g / 2, g % 2);
  }
  top->addWidget(w->ok_cancel_buttons(), 2, 0, 1, 2);
  return w;
}

int32_t dlg_run_colour_settings_window(QWidget* owner) {
  ColourSettingsDialog d;
  dlg_setup_colour_settings(d);
  std::unique_ptr<DialogWindow> w(dlg_build_colour_settings_window(d, owner));
  return w->run();
}

int32_t dlg_run_machine_check_window(QWidget* owner) {
  MachineCheckDialog d;
  dlg_setup_machine_check(d);
  std::unique_ptr<DialogWindow> w(dlg_build_machine_check_window(d, owner));
  return w->run();
}

int32_t dlg_run_cutting_check_window(QWidget* owner) {
  CuttingCheckDialog d;
  dlg_setup_cutting_check(d);
  std::unique_ptr<DialogWindow> w(dlg_build_cutting_check_window(d, owner));
  return w->run();
}
