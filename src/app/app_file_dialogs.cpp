// The common file dialogs (see app_file_dialogs.h).
#include "app/app_file_dialogs.h"
#include "app/app_files.h"
#include "app/panel/panel_widget.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "simulation/plugin_manager.h"
#include "simulation/plugin_slots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <QRegularExpression>


int32_t open_filter_indexes[OPEN_KIND_COUNT] = {1, 1, 4, 1, 1, 1, 1};
int32_t save_filter_indexes[SAVE_KIND_COUNT] = {1, 1};
int32_t nc_filter_index = 0;
int32_t work_open_filter = 0;
int32_t work_save_filter = 0;
int32_t base_shape_selecting = 0;

namespace {

const char* text(const char* en, const char* ja) { return ui_english ? en : ja; }

// Qt reads the patterns of a filter from its last parentheses, separated by blanks; the names of
// this system's files come in either case, so each pattern is offered in both.
QString qt_filter(const FileFilterEntry& e) {
  QStringList patterns;
  for (const QString& p : QString::fromStdString(e.patterns).split(';', Qt::SkipEmptyParts)) {
    QString name = p;
    const qsizetype sep = name.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (sep >= 0) name = name.mid(sep + 1);  // the user entry's pattern is a whole path
    // "*.*" means every file, also one whose name has no dot; Qt would read it literally.
    if (name == QStringLiteral("*.*")) name = QStringLiteral("*");
    patterns << name;
    if (name.toLower() != name) patterns << name.toLower();
  }
  return QString::fromStdString(e.description) + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
}

// The NC dialog's entry of the current program's path.
const char* user_entry_name() { return text("user specified files", "ユーザー指定"); }

// The list's type column names a file of an ending the dialog's filters list as the filter does
// ("TTL", "NC-File", "STL Format"; a save format's detail after a slash left off), not by the
// desktop's guess at the ending (a tool table is no RDF document); other files keep the desktop's
// names. The first filter naming an ending gives its name.
class FilterTypeNames : public QFileIconProvider {
 public:
  explicit FilterTypeNames(const FileFilterList& filters) {
    for (const FileFilterEntry& e : filters) {
      QString name = QString::fromStdString(e.description);
      name = name.left(name.indexOf('(')).section('/', 0, 0).trimmed();
      if (name.isEmpty() || name == QString::fromUtf8(user_entry_name())) continue;  // names no kind of file
      for (const QString& p : QString::fromStdString(e.patterns).split(';', Qt::SkipEmptyParts)) {
        if (!p.startsWith(QStringLiteral("*.")) || p.size() < 3 || p.indexOf('*', 1) >= 0) continue;  // not "*.*"
        const QString suffix = p.mid(2).toUpper();
        if (!names_.contains(suffix)) names_.insert(suffix, name);
      }
    }
  }
  QString type(const QFileInfo& info) const override {
    if (info.isFile()) {
      const auto it = names_.constFind(info.suffix().toUpper());
      if (it != names_.constEnd()) return it.value();
    }
    return QFileIconProvider::type(info);
  }

 private:
  QHash<QString, QString> names_;
};

// A file dialog that, whenever it refuses its OK (the file was not found and said so, or a folder
// was opened instead), hands the keyboard focus back to its file name box with the text selected,
// so that the user can type the name again at once. It owns the type names of its list.
class RetryingFileDialog : public QFileDialog {
 public:
  RetryingFileDialog(QWidget* owner, const QString& title, const QString& folder, const FileFilterList& filters)
      : QFileDialog(owner, title), types_(filters) {
    // The names are in place before the list reads its first folder.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setIconProvider(&types_);
    setDirectory(folder);
  }

  void accept() override {
    QFileDialog::accept();
    if (result() == QDialog::Accepted || !isVisible()) return;
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      activateWindow();
      name->setFocus(Qt::OtherFocusReason);
      name->selectAll();
    }
  }

 private:
  FilterTypeNames types_;
};

int32_t qt_chooser(QWidget* owner, FileDialogRequest& r) {
  QFileDialog* d = app_make_file_dialog(owner, r);
  const bool ok = d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty();
  if (ok) {
    r.path = d->selectedFiles().first().toStdString();
    r.chosen_index = app_file_dialog_filter_index(d);
    if (auto* box = d->findChild<QCheckBox*>(QStringLiteral("check_1430"))) r.checked = box->isChecked() ? 1 : 0;
  }
  delete d;
  return ok ? 1 : 0;
}

FileChooser chooser = qt_chooser;

bool work_offset_active() {
  return active_work_offset[0] != 0.0 || active_work_offset[1] != 0.0 || active_work_offset[2] != 0.0 ||
         table_placement_rotated != 0;
}

// The folder of a chosen path; the current folder keeps its place when the path has none.
void hand_back(const FileDialogRequest& r, std::string& folder, std::string& path) {
  path = r.path;
  const std::string f = app_split_folder(r.path);
  if (!f.empty()) folder = f;
}

const char* open_title(int32_t kind) {
  switch (kind) {
    case OPEN_KIND_TOOL_TABLE: return text("TTL", "工具設定ファイル");
    case OPEN_KIND_CONTROLLER: return text("CTL", "コントローラ定義ファイル");
    case OPEN_KIND_WORK: return text("Work", "被切削材定義ファイル");
    case OPEN_KIND_MACHINE: return text("MTL", "機械定義ファイル");
    case OPEN_KIND_BASE_SHAPE: return text("Basic Model", "基準形状ファイル");
    case OPEN_KIND_VICE: return text("VICE", "VICE形状定義ファイル");
    default: return "";
  }
}

}  // namespace

QFileDialog* app_make_file_dialog(QWidget* owner, const FileDialogRequest& r) {
  auto* d = new RetryingFileDialog(owner, QString::fromStdString(r.title), QString::fromStdString(r.folder), r.filters);
  d->setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d->setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  for (const FileFilterEntry& e : r.filters) filters << qt_filter(e);
  d->setNameFilters(filters);
  if (!filters.isEmpty()) {
    const int32_t i = r.filter_index >= 1 && r.filter_index <= filters.size() ? r.filter_index - 1 : 0;
    d->selectNameFilter(filters[i]);
  }
  // The type box shows each filter's text as it stands ("TTL(*.TTL)"), not the patterns in both
  // cases that the list matches by; the list goes by the entry's place, not by its text.
  if (auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    for (int i = 0; i < types->count() && i < static_cast<int>(r.filters.size()); ++i)
      types->setItemText(i, QString::fromStdString(r.filters[static_cast<size_t>(i)].description));
  }
  // Full columns: the list in detail form, wide enough for names, sizes, types and dates; the name
  // column takes the room the others leave.
  d->setViewMode(QFileDialog::Detail);
  d->resize(std::max(d->width(), 900), std::max(d->height(), 520));
  if (auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column)
      header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  if (!r.file_name.empty()) d->selectFile(QString::fromStdString(r.file_name));
  if (!r.ok_text.empty()) d->setLabelText(QFileDialog::Accept, QString::fromStdString(r.ok_text));
  if (!r.check_text.empty()) {
    auto* box = new QCheckBox(QString::fromStdString(r.check_text), d);
    box->setObjectName(QStringLiteral("check_1430"));
    box->setChecked(r.checked != 0);
    if (auto* grid = qobject_cast<QGridLayout*>(d->layout())) grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
  }
  return d;
}

int32_t app_file_dialog_filter_index(const QFileDialog* d) {
  if (d == nullptr) return 0;
  if (const auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) return types->currentIndex() + 1;
  return static_cast<int32_t>(d->nameFilters().indexOf(d->selectedNameFilter())) + 1;
}

FileChooser app_set_file_chooser(FileChooser c) {
  FileChooser previous = chooser;
  chooser = c != nullptr ? c : qt_chooser;
  return previous;
}

FileFilterList app_open_dialog_filters(int32_t kind) {
  switch (kind) {
    case OPEN_KIND_TOOL_TABLE: return {{text("TTL(*.TTL)", "工具設定ﾌｧｲﾙ(*.TTL)"), "*.TTL"}};
    case OPEN_KIND_CONTROLLER: return {{text("CTL(*.CTL)", "ｺﾝﾄﾛ-ﾗ定義ﾌｧｲﾙ(*.CTL)"), "*.CTL"}};
    case OPEN_KIND_WORK:
      return {{text("DME(*.DME)", "DMEﾌｧｲﾙ(*.DME)"), "*.DME"},
              {text("DMF(*.DMF)", "DMFﾌｧｲﾙ(*.DMF)"), "*.DMF"},
              {text("STL Format(*.STL)", "STLﾌｫｰﾏｯﾄ(*.STL)"), "*.STL"},
              {text("Work(*.DME;*.DMF;*.STL)", "形状ﾌｧｲﾙ(*.DME;*.DMF;*.STL)"), "*.DME;*.DMF;*.STL"}};
    case OPEN_KIND_MACHINE: return {{text("MTL(*.MTL)", "機械定義ﾌｧｲﾙ(*.MTL)"), "*.MTL"}};
    case OPEN_KIND_BASE_SHAPE: return {{text("STL Format(*.STL)", "STLﾌｫｰﾏｯﾄ(*.STL)"), "*.STL"}};
    case OPEN_KIND_VICE: return {{text("VICE(*.STL)", "VICE形状定義ﾌｧｲﾙ(*.STL)"), "*.STL"}};
    default: return {};
  }
}

FileFilterList app_save_dialog_filters(int32_t kind) {
  if (kind != SAVE_KIND_WORK) return {};
  const FileFilterList base = {
      {text("DME(*.DME)", "被切削材定義ﾌｧｲﾙ(*.DME)"), "*.DME"},
      {text("STL Format/Text(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾃｷｽﾄ(*.STL)"), "*.STL"},
      {text("STL Format/Binary/Intel(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ｲﾝﾃﾙ系(*.STL)"), "*.STL"},
      {text("STL Format/Binary/Motorola(*.STL)", "STLﾌｫｰﾏｯﾄ/ﾊﾞｲﾅﾘ/ﾓﾄﾛｰﾗ系(*.STL)"), "*.STL"}};
  // The saver plug-ins follow, each with its name and suffixes.
  const void* libraries[PLUGIN_SLOTS];
  for (int32_t i = 0; i < PLUGIN_SLOTS; ++i) libraries[i] = plugin_table[PLUGIN_SAVER].slot[i].library;
  return app_append_plugin_filters(base, PLUGIN_SLOTS, libraries, plugin_saver_names, plugin_saver_suffixes);
}

int32_t app_saver_format_of_filter(int32_t filter) {
  int32_t listed = 4;
  for (int32_t i = 0; i < PLUGIN_SLOTS; ++i) {
    if (plugin_table[PLUGIN_SAVER].slot[i].library == nullptr) continue;
    if (++listed == filter) return 5 + i;
  }
  return 0;
}

FileFilterList app_nc_dialog_filters(const std::string& current_path) {
  FileFilterList base;
  if (!current_path.empty())
    base.push_back({std::string(user_entry_name()) + "(" + current_path + ")", current_path});
  base.push_back({text("NC-File(*.NC)", "NCファイル(*.NC)"), "*.NC"});
  base.push_back({text("All(*.*)", "すべてのﾌｧｲﾙ(*.*)"), "*.*"});
  const void* libraries[PLUGIN_READER_MAX];
  for (int32_t i = 0; i < PLUGIN_READER_MAX; ++i) libraries[i] = plugin_reader_libraries[i];
  return app_append_plugin_filters(base, PLUGIN_READER_MAX, libraries, plugin_reader_names, plugin_reader_suffixes);
}

int32_t app_open_file_dialog(QWidget* owner, int32_t kind, std::string& folder, std::string& path) {
  if (kind < 0 || kind >= OPEN_KIND_COUNT || kind == 3) return -1;
  FileDialogRequest r;
  r.title = open_title(kind);
  r.filters = app_open_dialog_filters(kind);
  r.filter_index = open_filter_indexes[kind];
  r.folder = folder;
  if (kind == OPEN_KIND_BASE_SHAPE && work_offset_active()) {
    r.check_text = text("Workpiece Coordinate", "ワーク座標系で処理");
    r.checked = import_in_work_coordinates == 1 ? 1 : 0;
    r.ok_text = text("&OK", "これを基準に");
  } else if (base_shape_selecting == 1) {
    r.ok_text = text("&OK", "これを基準に");
  }
  if (chooser(owner, r) != 1) return 0;
  hand_back(r, folder, path);
  if (kind == OPEN_KIND_WORK) {
    work_open_filter = r.chosen_index;
    open_filter_indexes[kind] = r.chosen_index;
  } else if (kind == OPEN_KIND_BASE_SHAPE) {
    open_filter_indexes[kind] = r.chosen_index;
    if (!r.check_text.empty()) import_in_work_coordinates = r.checked;
  }
  return 1;
}

int32_t app_save_file_dialog(QWidget* owner, int32_t kind, std::string& folder, std::string& path) {
  if (kind != SAVE_KIND_WORK) return -1;
  FileDialogRequest r;
  r.save = 1;
  r.title = text("Save Work", "形状データを保存");
  r.filters = app_save_dialog_filters(kind);
  r.filter_index = save_filter_indexes[kind];
  r.folder = folder;
  r.file_name = app_get_file_name(path, 1);
  // In Japanese the check box keeps the text of the dialog's own resource.
  r.check_text = text("Workpiece Coordinate", "保存時はワーク座標系で処理(Ver2.39よりDMEも対象)");
  r.checked = export_in_work_coordinates == 1 ? 1 : 0;
  if (chooser(owner, r) != 1) return 0;
  export_in_work_coordinates = r.checked;
  hand_back(r, folder, path);
  work_save_filter = r.chosen_index;
  save_filter_indexes[kind] = r.chosen_index;
  return 1;
}

int32_t app_open_nc_dialog(QWidget* owner, std::string& folder, std::string& path) {
  FileDialogRequest r;
  r.title = text("NC DATA FILE", "NCデータファイル");
  r.filters = app_nc_dialog_filters(path);
  r.filter_index = nc_filter_index;
  r.folder = folder;
  if (chooser(owner, r) != 1) return 0;
  hand_back(r, folder, path);
  nc_filter_index = r.chosen_index;
  return 1;
}

void app_reset_file_dialogs() {
  for (int32_t& i : open_filter_indexes) i = 1;
  open_filter_indexes[OPEN_KIND_WORK] = 4;
  for (int32_t& i : save_filter_indexes) i = 1;
  nc_filter_index = 0;
  work_open_filter = 0;
  work_save_filter = 0;
  base_shape_selecting = 0;
  chooser = qt_chooser;
}
