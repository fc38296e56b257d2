// The window of the version and environment dialog (see version_info_window.h).
#include "dialogs/version_info_window.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "dialogs/dialog_window.h"
#include "dialogs/other_windows.h"

namespace {

DialogWindow* counting_window = nullptr;

// The other top-level windows: the window manager's list less the dialog, or this program's.
int32_t count_other_windows() { return dlg_count_other_top_level_windows(counting_window); }

QLabel* value_label(DialogWindow* w, int32_t id) {
  auto* label = new QLabel(w);
  label->setObjectName(QStringLiteral("text_%1").arg(id));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

void show_text(DialogWindow* w, int32_t id, const std::string& text) {
  if (auto* label = w->findChild<QLabel*>(QStringLiteral("text_%1").arg(id))) label->setText(QString::fromStdString(text));
}

void show_all(DialogWindow* w, const VersionInfoDialog& d) {
  show_text(w, VERSION_ID_OS, d.os);
  show_text(w, VERSION_ID_WORK_SIZE, d.work_size);
  show_text(w, VERSION_ID_PHYSICAL_TOTAL, d.physical_total);
  show_text(w, VERSION_ID_PHYSICAL_FREE, d.physical_free);
  show_text(w, VERSION_ID_PAGE_TOTAL, d.page_total);
  show_text(w, VERSION_ID_PAGE_FREE, d.page_free);
  show_text(w, VERSION_ID_WINDOWS, d.windows);
}

}  // namespace

std::string dlg_system_name_text() {
  const QString product = QSysInfo::prettyProductName();
  const QString kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
  return (product + QStringLiteral(" (") + kernel + QLatin1Char(')')).toStdString();
}

DialogWindow* dlg_build_version_info_window(VersionInfoDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  auto* product = new QLabel(QString::fromUtf8(DLG_PRODUCT_LINE), w);
  product->setObjectName(QStringLiteral("text_%1").arg(VERSION_ID_PRODUCT));
  top->addWidget(product);
  auto* version = new QLabel(QString::fromUtf8(DLG_VERSION_LINE), w);
  version->setObjectName(QStringLiteral("text_%1").arg(VERSION_ID_VERSION));
  top->addWidget(version);
  auto* os = new QLabel(w);
  os->setObjectName(QStringLiteral("text_%1").arg(VERSION_ID_OS));
  top->addWidget(os);
  auto* grid = new QGridLayout;
  grid->addWidget(w->label("Total (KB)", "合計 (KB)"), 0, 1, Qt::AlignRight);
  grid->addWidget(w->label("Free (KB)", "空き (KB)"), 0, 2, Qt::AlignRight);
  grid->addWidget(w->label("Work", "ワーク"), 1, 0);
  grid->addWidget(value_label(w, VERSION_ID_WORK_SIZE), 1, 1);
  grid->addWidget(w->label("Physical", "物理メモリ"), 2, 0);
  grid->addWidget(value_label(w, VERSION_ID_PHYSICAL_TOTAL), 2, 1);
  grid->addWidget(value_label(w, VERSION_ID_PHYSICAL_FREE), 2, 2);
  grid->addWidget(w->label("Virtual", "仮想メモリ"), 3, 0);
  grid->addWidget(value_label(w, VERSION_ID_PAGE_TOTAL), 3, 1);
  grid->addWidget(value_label(w, VERSION_ID_PAGE_FREE), 3, 2);
  grid->addWidget(w->label("Other windows", "他のウィンドウ"), 4, 0);
  grid->addWidget(value_label(w, VERSION_ID_WINDOWS), 4, 1);
  grid->setColumnMinimumWidth(1, 110);
  grid->setColumnMinimumWidth(2, 110);
  top->addLayout(grid);
  auto* box = new QDialogButtonBox(w);
  QPushButton* ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  QObject::connect(box, &QDialogButtonBox::accepted, w, &DialogWindow::accept);
  top->addWidget(box);
  // Timer 1: the free amounts and the window count once a second while the window is open.
  auto* timer = new QTimer(w);
  timer->setObjectName(QStringLiteral("refresh_timer"));
  timer->setInterval(1000);
  VersionInfoDialog* self = &d;
  QObject::connect(timer, &QTimer::timeout, w, [w, self] {
    dlg_version_info_tick(*self);
    show_all(w, *self);
  });
  QObject::connect(w, &QDialog::finished, timer, &QTimer::stop);
  w->after_refresh = [w, self] { show_all(w, *self); };
  return w;
}

int32_t dlg_run_version_info_window(QWidget* owner) {
  VersionInfoDialog d;
  dlg_count_other_windows = count_other_windows;
  const std::string system = dlg_system_name_text();
  dlg_setup_version_info(d, system.c_str());
  std::unique_ptr<DialogWindow> w(dlg_build_version_info_window(d, owner));
  counting_window = w.get();
  auto* timer = w->findChild<QTimer*>(QStringLiteral("refresh_timer"));
  if (timer != nullptr) timer->start();
  const int32_t result = w->run() == 1 ? 1 : 2;
  counting_window = nullptr;
  dlg_count_other_windows = nullptr;
  return result;
}
