// File and path functions, the file dialogs (answered by a test chooser), work replacement with a
// recording display-list table, and NC program selection with the optimum stock on the sample
// definitions: stock corners and cell counts worked out by hand, the faults that must not come
// back (error tested before anything changes, no stock from a program without moves, a failed
// stock keeps the old work, unattended questions answered and logged).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/app_automation.h"
#include "app/app_base_shape.h"
#include "app/app_files.h"
#include "app/app_main.h"
#include "app/work_replace.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "app/app_file_dialogs.h"
#include "app/panel/panel_widget.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/profile.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/status_display.h"
#include "simulation/automation.h"
#include "simulation/plugin_slots.h"
#include "view/display_lists.h"
#include "view/gl_lists.h"
#include "view/machine_parts.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace file_select_test {

namespace {

// The texts of a file dialog's type box, as the user reads them.
std::vector<std::string> type_box_texts(QFileDialog* d) {
  // The combo box is found by the object name Qt gives it in its own, non-native dialog. Without
  // it the list stays empty and the caller's comparison fails.
  std::vector<std::string> texts;
  if (auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    for (int i = 0; i < types->count(); ++i) texts.push_back(types->itemText(i).toStdString());
  return texts;
}

// Chooses a type box entry as the user does.
void choose_type(QFileDialog* d, int index) {
  // The index counts from 0, while app_file_dialog_filter_index counts from 1: choosing 0 here is
  // reported as 1 there.
  auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(types, nullptr);
  types->setCurrentIndex(index);
  // Setting the index from code does not emit activated, and that is the signal the file dialog
  // listens to for a new filter. Without this line the box would show the new type while the list
  // kept the old one.
  emit types->activated(index);
}

// ---- Path helpers -------------------------------------------------------------------------------

TEST(PathHelpers, FoldersNamesAndSuffixesWithEitherSeparator) {
  struct Row {
    const char* path;
    const char* folder;
    const char* name;
    const char* bare;
  };
  // The last separator of either kind ends the folder, and only the last suffix is dropped, so
  // a.b.tap becomes a.b. A dot that opens the name starts no suffix, so .hidden stays whole, and a
  // path without a separator has an empty folder.
  const Row rows[] = {
      {"C:\\work\\part.nc", "C:\\work", "part.nc", "part"},
      {"/home/u/work/part.nc", "/home/u/work", "part.nc", "part"},
      {"C:\\mixed/dir\\a.b.tap", "C:\\mixed/dir", "a.b.tap", "a.b"},
      {"part", "", "part", "part"},
      {"/dir/.hidden", "/dir", ".hidden", ".hidden"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(app_split_folder(r.path), r.folder);
    EXPECT_EQ(app_get_file_name(r.path, 1), r.name);
    EXPECT_EQ(app_get_file_name(r.path, 0), r.bare);
  }
  std::string dir;
  app_get_drive_and_directory("C:\\work\\part.nc", dir);
  // Unlike app_split_folder, this function keeps the separator at the end. Both spellings of the
  // separator are accepted.
  EXPECT_TRUE(dir == "C:/work/" || dir == "C:\\work\\") << dir;
  // A long path is no trouble: no fixed buffer holds it.
  const std::string deep = "/" + std::string(600, 'd') + "\\" + std::string(300, 'n') + ".nc";
  // The slash and 600 letters make 601 characters; the backslash before the name is not counted in
  // the folder.
  EXPECT_EQ(app_split_folder(deep).size(), 601u);
  EXPECT_EQ(app_get_file_name(deep, 0), std::string(300, 'n'));

  // Only the address matters: a library pointer that is not null counts as a loaded plug-in.
  int library = 0;
  struct Match {
    const void* lib;
    const char* name;
    const char* list;
    int32_t expected;
  };
  // The suffix is compared without regard to case and must be a real one: "TAP" has no dot and so
  // does not match ".TAP". A null library or an empty list matches nothing, even when the name
  // would fit.
  const Match matches[] = {{&library, "PART.tap", ".NCD;.TAP", 1}, {&library, "c:\\x\\part.NCD", ".NCD;.TAP", 1},
                           {&library, "part.nc", ".NCD;.TAP", 0},  {nullptr, "PART.tap", ".NCD;.TAP", 0},
                           {&library, "x.eia", ".EIA", 1},        {&library, "TAP", ".TAP", 0},
                           {&library, "part.tap", "", 0}};
  for (const Match& m : matches) EXPECT_EQ(app_match_extension_list(m.lib, m.name, m.list), m.expected) << m.name << " " << m.list;
  EXPECT_EQ(app_plugin_filter_patterns(".NCD;.TAP"), "*.NCD;*.TAP");
  EXPECT_EQ(app_plugin_filter_patterns(".EIA"), "*.EIA");

  // The preset text shows that a failed lookup returns 0 and leaves the caller's string as it was.
  std::string out = "kept";
  EXPECT_EQ(app_get_long_path("/no/such/file.nc", out), 0);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(app_get_long_path(ZORVEK_SAMPLES_DIR "/job_default.nc", out), 1);
  EXPECT_TRUE(plat_file_exists(out));
}

// ---- File dialogs -------------------------------------------------------------------------------

FileDialogRequest last_request;
// Counts from 1, as the dialogs' filter indexes do. SetUp does not reset it, so a test that checks
// the chosen entry sets it first.
int32_t answer_index = 1;
// An empty path stands for Cancel.
std::string answer_path;
// At -1 the check box is left as the request brought it; 0 or 1 is the user's answer.
int32_t answer_checked = -1;
// Plays the user in place of a real dialog. The request is copied before the answer is written
// into it, so last_request holds what the application asked for and not what was chosen.
int32_t answering(QWidget*, FileDialogRequest& r) {
  last_request = r;
  if (answer_path.empty()) return 0;
  r.path = answer_path;
  r.chosen_index = answer_index;
  if (answer_checked >= 0) r.checked = answer_checked;
  return 1;
}

// Sets up the scripted chooser, empty plug-in slots and English texts for each test, and puts back
// the shared globals that the dialogs write to.
struct Dialogs : testing::Test {
  void SetUp() override {
    app_reset_file_dialogs();
    app_set_file_chooser(answering);
    plugin_reset_slots();
    ui_english = 1;
    answer_path.clear();
    answer_checked = -1;
  }
  void TearDown() override {
    app_reset_file_dialogs();
    plugin_reset_slots();
    ui_english = 0;
    active_work_offset = AxisPosition{};
    import_in_work_coordinates = import_before;  // a base shape test checks the box: later loads must not follow it
  }
  // Initialised while the fixture is being constructed, thus before SetUp and the test body can
  // change the setting.
  int32_t import_before = import_in_work_coordinates;
};

TEST_F(Dialogs, OpenAndSaveRememberTheFilterAndHandTheFolderBack) {
  std::string folder = "/start", path;
  // First work open: the combined entry; a cancel changes nothing.
  EXPECT_EQ(app_open_file_dialog(nullptr, OPEN_KIND_WORK, folder, path), 0);
  // Filter indexes count from 1, so 4 means filters[3], the entry that combines all work types.
  EXPECT_EQ(last_request.filter_index, 4);
  ASSERT_EQ(last_request.filters.size(), 4u);
  EXPECT_EQ(last_request.filters[3].description, "Work(*.DME;*.DMF;*.STL)");
  EXPECT_EQ(last_request.filters[3].patterns, "*.DME;*.DMF;*.STL");
  EXPECT_EQ(last_request.folder, "/start");
  EXPECT_EQ(folder, "/start");
  EXPECT_TRUE(path.empty());
  answer_path = "/data/works/w1.dmf";
  answer_index = 2;
  EXPECT_EQ(app_open_file_dialog(nullptr, OPEN_KIND_WORK, folder, path), 1);
  EXPECT_EQ(path, "/data/works/w1.dmf");
  EXPECT_EQ(folder, "/data/works");
  EXPECT_EQ(work_open_filter, 2);
  // Opened again only to look at the next request: it must start from the entry and the folder of
  // the previous choice.
  EXPECT_EQ(app_open_file_dialog(nullptr, OPEN_KIND_WORK, folder, path), 1);
  EXPECT_EQ(last_request.filter_index, 2);
  EXPECT_EQ(last_request.folder, "/data/works");
  // Another kind keeps its own index whatever was chosen; kind 3 does not exist.
  answer_index = 1;
  // The work dialog was left at entry 2; the tool table's choice of 1 goes into its own slot.
  EXPECT_EQ(app_open_file_dialog(nullptr, OPEN_KIND_TOOL_TABLE, folder, path), 1);
  EXPECT_EQ(last_request.filters[0].patterns, "*.TTL");
  EXPECT_EQ(open_filter_indexes[OPEN_KIND_TOOL_TABLE], 1);
  EXPECT_EQ(app_open_file_dialog(nullptr, 3, folder, path), -1);

  // Save: the second entry is STL text, remembered for the next save; the title of the proposed
  // name is in the file box; the check box carries export_in_work_coordinates.
  std::string save_folder = "C:\\old", save_path = "C:\\old\\part.dme";
  answer_path = "C:\\new\\part.stl";
  answer_index = 2;
  answer_checked = 1;
  export_in_work_coordinates = 0;
  EXPECT_EQ(app_save_file_dialog(nullptr, SAVE_KIND_WORK, save_folder, save_path), 1);
  EXPECT_EQ(last_request.file_name, "part.dme");
  EXPECT_EQ(last_request.filter_index, 1);
  EXPECT_EQ(last_request.check_text, "Workpiece Coordinate");
  EXPECT_EQ(last_request.filters[1].description, "STL Format/Text(*.STL)");
  EXPECT_EQ(work_save_filter, 2);
  EXPECT_EQ(save_folder, "C:\\new");
  EXPECT_EQ(export_in_work_coordinates, 1);
  // The second save shows that entry 2, chosen just before, is where the next dialog starts; the
  // first save started at 1.
  app_save_file_dialog(nullptr, SAVE_KIND_WORK, save_folder, save_path);
  EXPECT_EQ(last_request.filter_index, 2);
}

TEST_F(Dialogs, BaseShapeOffersTheWorkCoordinateBoxOnlyWithAnOffset) {
  std::string folder, path;
  answer_path = "/b/base.stl";
  import_in_work_coordinates = 0;
  // With all axes at zero, work and machine coordinates coincide and no box is offered. One axis
  // that is not zero, here 5.0 on the second, is enough to bring it up.
  active_work_offset = AxisPosition{};
  app_open_file_dialog(nullptr, OPEN_KIND_BASE_SHAPE, folder, path);
  EXPECT_TRUE(last_request.check_text.empty());
  active_work_offset[1] = 5.0;
  answer_checked = 1;
  app_open_file_dialog(nullptr, OPEN_KIND_BASE_SHAPE, folder, path);
  EXPECT_EQ(last_request.check_text, "Workpiece Coordinate");
  EXPECT_EQ(last_request.ok_text, "&OK");
  EXPECT_EQ(import_in_work_coordinates, 1);
}

TEST_F(Dialogs, NcDialogListsTheUserEntryAndTheReaderPlugins) {
  // Any address serves as the handle of a loaded reader. Slot 0 gets a name and a suffix but no
  // library, so it must stay out of the list: user entry, NC, all files and one reader make four.
  int lib = 0;
  plugin_reader_libraries[1] = &lib;
  plugin_reader_names[1] = "Reader NCD";
  plugin_reader_suffixes[1] = ".NCD;.TAP";
  plugin_reader_names[0] = "Not loaded";
  plugin_reader_suffixes[0] = ".XYZ";
  // A current path far longer than any fixed list buffer: the entry holds it whole.
  const std::string current = "/nc/" + std::string(700, 'p') + ".NC";
  std::string folder = "/nc", path = current;
  answer_path = "/nc2/a.tap";
  // The fourth entry, counted from 1, is the reader in filters[3]; the choice must come back in
  // nc_filter_index.
  answer_index = 4;
  EXPECT_EQ(app_open_nc_dialog(nullptr, folder, path), 1);
  EXPECT_EQ(last_request.filter_index, 0);
  EXPECT_EQ(last_request.title, "NC DATA FILE");
  ASSERT_EQ(last_request.filters.size(), 4u);
  EXPECT_EQ(last_request.filters[0].description, "user specified files(" + current + ")");
  EXPECT_EQ(last_request.filters[0].patterns, current);
  EXPECT_EQ(last_request.filters[1].patterns, "*.NC");
  EXPECT_EQ(last_request.filters[2].patterns, "*.*");
  EXPECT_EQ(last_request.filters[3].description, "Reader NCD");
  EXPECT_EQ(last_request.filters[3].patterns, "*.NCD;*.TAP");
  EXPECT_EQ(path, "/nc2/a.tap");
  EXPECT_EQ(folder, "/nc2");
  EXPECT_EQ(nc_filter_index, 4);
}

TEST_F(Dialogs, TheQtDialogShowsTheFiltersTheEntryAndTheCheckBox) {
  FileDialogRequest r;
  r.save = 1;
  r.title = "Save Work";
  r.filters = app_save_dialog_filters(SAVE_KIND_WORK);
  r.filter_index = 2;
  r.folder = "/tmp";
  r.file_name = "part.dme";
  r.check_text = "Workpiece Coordinate";
  r.checked = 1;
  std::unique_ptr<QFileDialog> d(app_make_file_dialog(nullptr, r));
  // The checks below look up Qt's own child widgets by name, and a native dialog would not have
  // them.
  EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
  ASSERT_EQ(d->nameFilters().size(), 4);
  // Each filter carries its text followed by the patterns in both cases, since file names may be
  // case-sensitive. The type box shows the text alone.
  EXPECT_EQ(d->nameFilters()[0].toStdString(), "DME(*.DME) (*.DME *.dme)");
  // The type box shows the filters' own texts, the entry asked for chosen.
  EXPECT_EQ(type_box_texts(d.get()), (std::vector<std::string>{"DME(*.DME)", "STL Format/Text(*.STL)",
                                                               "STL Format/Binary/Intel(*.STL)",
                                                               "STL Format/Binary/Motorola(*.STL)"}));
  EXPECT_EQ(app_file_dialog_filter_index(d.get()), 2);
  auto* box = d->findChild<QCheckBox*>(QStringLiteral("check_1430"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(box->text().toStdString(), "Workpiece Coordinate");

  // The NC dialog: the user entry's pattern is the name of its path; no check box.
  FileDialogRequest nc;
  nc.filters = app_nc_dialog_filters("/nc/dir/*.NC");
  std::unique_ptr<QFileDialog> n(app_make_file_dialog(nullptr, nc));
  EXPECT_EQ(n->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(n->fileMode(), QFileDialog::ExistingFile);
  ASSERT_EQ(n->nameFilters().size(), 3);
  EXPECT_EQ(n->nameFilters()[0].toStdString(), "user specified files(/nc/dir/*.NC) (*.NC *.nc)");
  EXPECT_EQ(n->nameFilters()[1].toStdString(), "NC-File(*.NC) (*.NC *.nc)");
  EXPECT_EQ(n->nameFilters()[2].toStdString(), "All(*.*) (*)");  // also names without a dot
  EXPECT_EQ(type_box_texts(n.get()),
            (std::vector<std::string>{"user specified files(/nc/dir/*.NC)", "NC-File(*.NC)", "All(*.*)"}));
  EXPECT_EQ(app_file_dialog_filter_index(n.get()), 1);
  // The request carried no check text, so no box may be added.
  EXPECT_EQ(n->findChild<QCheckBox*>(QStringLiteral("check_1430")), nullptr);
  // Full columns: the detail list, its name column taking the room the others leave them.
  EXPECT_EQ(n->viewMode(), QFileDialog::Detail);
  EXPECT_GE(n->width(), 900);
  auto* list = n->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(list, nullptr);
  // Guards the loop below: with fewer columns it would check too little and still pass.
  ASSERT_GE(list->header()->count(), 4);
  EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Stretch);
  for (int column = 1; column < list->header()->count(); ++column)
    EXPECT_EQ(list->header()->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
  // On the bundled samples, for the eye.
  FileDialogRequest shown;
  shown.title = "NC DATA FILE";
  shown.filters = app_nc_dialog_filters("*.NC");
  shown.folder = ZORVEK_SAMPLES_DIR;
  std::unique_ptr<QFileDialog> s(app_make_file_dialog(nullptr, shown));
  s->show();
  auto* samples = s->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(samples, nullptr);
  // The file system model reads folders in the background, so the rows arrive some time after show
  // and have to be waited for.
  EXPECT_TRUE(gui_test::wait_for([&] { return samples->model()->rowCount(samples->rootIndex()) > 0; }));
  gui_test::save_artifact(s->grab().toImage(), "nc_file_dialog.png");
}

// The list's type column names a file of an ending the filters list as the filter does, not by the
// desktop's guess at the ending; a file of another ending keeps the desktop's name.
TEST_F(Dialogs, TheListNamesTheTypesOfTheFilesTheFiltersName) {
  struct Case {
    FileFilterList filters;
    const char* file;
    const char* type;  // nullptr: the desktop's name, whatever it is
  };
  // Three save entries share *.STL and differ only after the slash, as in "STL
  // Format/Text(*.STL)", so the file's type is the common part, "STL Format". The .min file has an
  // ending that the NC entry does not list.
  const Case cases[] = {
      {app_open_dialog_filters(OPEN_KIND_TOOL_TABLE), "atc.ttl", "TTL"},
      {app_open_dialog_filters(OPEN_KIND_CONTROLLER), "hanuc.ctl", "CTL"},
      {app_open_dialog_filters(OPEN_KIND_MACHINE), "oguma.mtl", "MTL"},
      {app_open_dialog_filters(OPEN_KIND_WORK), "step_block.stl", "STL Format"},
      {app_save_dialog_filters(SAVE_KIND_WORK), "step_block.stl", "STL Format"},
      {app_nc_dialog_filters("*.NC"), "job_default.nc", "NC-File"},
      {app_nc_dialog_filters("*.NC"), "job_osp.min", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FileDialogRequest r;
    r.filters = c.filters;
    r.folder = ZORVEK_SAMPLES_DIR;
    std::unique_ptr<QFileDialog> d(app_make_file_dialog(nullptr, r));
    d->show();
    auto* model = d->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex file = model->index(QString::fromStdString(std::string(ZORVEK_SAMPLES_DIR) + "/" + c.file));
    std::string type;
    // The type is empty until the model has read the file's details, so the first text that is not
    // empty is the one to compare.
    EXPECT_TRUE(gui_test::wait_for([&] {
      type = model->type(file).toStdString();
      return !type.empty();
    }));
    if (c.type != nullptr) {
      EXPECT_EQ(type, c.type);
    } else {
      // The desktop's own name differs between systems, so the test can only rule out the filter's
      // name.
      EXPECT_NE(type, "NC-File");
    }
  }
}

TEST_F(Dialogs, TheNcDialogsAllEntryListsFilesWithoutASuffixToo) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zorvek_nc_dialog_all_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const char* f : {"part.nc", "O1234", "part.tap"}) std::ofstream(dir / f) << "G0X0\n";
  FileDialogRequest r;
  // An empty current path adds no user entry, so the list is NC-File as 1 and All as 2.
  r.filters = app_nc_dialog_filters("");
  r.filter_index = 2;  // All
  r.folder = dir.string();
  std::unique_ptr<QFileDialog> d(app_make_file_dialog(nullptr, r));
  d->show();
  auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(list, nullptr);
  // Collects the names of the rows that are not hidden. The root is read again on each call
  // because the list is still filling or being filtered while the test polls, and a set makes the
  // sort order irrelevant.
  auto listed = [&] {
    std::set<std::string> names;
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row)
      if (!list->isRowHidden(row, root)) names.insert(list->model()->index(row, 0, root).data().toString().toStdString());
    return names;
  };
  const std::set<std::string> all = {"O1234", "part.nc", "part.tap"};
  EXPECT_TRUE(gui_test::wait_for([&] { return listed() == all; }));
  choose_type(d.get(), 0);  // NC-File
  // Narrowing the list takes effect through the model as well, so this is polled like the first
  // listing.
  EXPECT_TRUE(gui_test::wait_for([&] { return listed() == std::set<std::string>{"part.nc"}; }));
  EXPECT_EQ(app_file_dialog_filter_index(d.get()), 1);
  // The dialog goes before its folder, so that nothing is listing the folder when it is removed.
  d.reset();
  std::filesystem::remove_all(dir);
}

TEST_F(Dialogs, AFileNotFoundGivesTheFocusBackToTheFileNameBox) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zorvek_nc_dialog_focus_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "part.nc") << "G0X0\n";
  FileDialogRequest r;
  r.title = "NC DATA FILE";
  r.filters = app_nc_dialog_filters("");
  r.folder = dir.string();
  std::unique_ptr<QFileDialog> d(app_make_file_dialog(nullptr, r));
  d->show();
  d->activateWindow();
  ASSERT_TRUE(gui_test::active(d.get()));
  auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(list, nullptr);
  name->setText(QStringLiteral("missing.nc"));
  list->setFocus();  // the user was last in the list
  // Makes sure that the focus really starts elsewhere; otherwise the later check on the name box
  // would prove nothing.
  ASSERT_EQ(d->focusWidget(), list);

  // The dialog's own message is answered as the user would; its text is kept for the check.
  QString shown;
  // The message box runs its own event loop inside accept, so the test cannot go on until
  // something within that loop answers it. A repeating timer, started beforehand, does so.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    // Every box is answered, so that an unexpected second one cannot hang the test.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Only the first text is kept, so a later box cannot replace the one being checked.
      if (shown.isEmpty()) shown = box->text();
      box->accept();
    }
  });
  answer.start(20);
  // QFileDialog's accept is protected, so it is called by name through the meta-object. The direct
  // connection makes the call return only after the message has been answered.
  QMetaObject::invokeMethod(d.get(), "accept", Qt::DirectConnection);

  EXPECT_TRUE(shown.contains(QStringLiteral("not found"))) << shown.toStdString();
  EXPECT_TRUE(d->isVisible());
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->focusWidget(), name);
  // With the whole name selected, the user's next key replaces it.
  EXPECT_EQ(name->selectedText(), QStringLiteral("missing.nc"));

  // A name that is there still closes the dialog.
  name->setText(QStringLiteral("part.nc"));
  QMetaObject::invokeMethod(d.get(), "accept", Qt::DirectConnection);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  ASSERT_EQ(d->selectedFiles().size(), 1);
  EXPECT_EQ(std::filesystem::path(d->selectedFiles().first().toStdString()).filename(), "part.nc");
  std::filesystem::remove_all(dir);
}

// ---- Work replacement ---------------------------------------------------------------------------

std::vector<uint32_t> deleted_ids;
uint32_t rec_gen(int32_t) { return 0; }
void rec_new(uint32_t) {}
void rec_end() {}
// A range is written out as single ids, which lets a test compare sets however the deletion was
// split into calls: id 5034 with range 3 records 5034, 5035 and 5036.
void rec_delete(uint32_t id, int32_t range) {
  for (int32_t i = 0; i < range; ++i) deleted_ids.push_back(id + static_cast<uint32_t>(i));
}
int32_t rec_is(uint32_t) { return 1; }
void rec_call(uint32_t) {}
// Filled by position, so the order must follow the members of GlListCalls. Functions with the same
// signature, such as rec_new and rec_call, could change places without the compiler noticing.
const GlListCalls recording = {rec_gen, rec_new, rec_end, rec_delete, rec_is, rec_call};

// Gives each test an empty work model, a reset view and a display-list table that only records, so
// no OpenGL context is needed to watch the deletions.
struct Replace : testing::Test {
  void SetUp() override {
    work_model_reset();
    view_reset_state();
    app_reset_work_replace();
    deleted_ids.clear();
    view_gl_list_calls = &recording;
    // A fixed base makes the expected ids plain numbers: offset 34 is id 5034.
    display_list_base = 5000;
    record_messages();
  }
  void TearDown() override {
    // The table pointer is global, so it must point to the direct calls again before other tests
    // use it.
    view_gl_list_calls = &gl_list_calls_direct;
    view_reset_state();
    work_model_reset();
    work_defined = 0;
    full_view_work = 0;
    plat_set_message_handler(nullptr);
  }
  // Creates the work and finishes it as a new one, which sets the display values that the tests
  // read. A failed ASSERT leaves only this helper, and the calling test goes on.
  void make_work(const double box[6], int32_t levels) {
    WorkModel& w = work_models[0];
    w.level_count = levels;
    ASSERT_EQ(work_create_box(w, box, 1.0), 1);
    app_finish_new_work();
  }
};

TEST_F(Replace, DiscardDeletesExactlyTheUsedLevelsLists) {
  // Nothing there: no list is deleted.
  app_discard_current_work();
  EXPECT_TRUE(deleted_ids.empty());
  const double box[6] = {0, 0, 0, 20, 10, 5};
  make_work(box, 3);
  WorkModel& w = work_models[0];
  // The push brings level 1 into use, so two of the three levels have lists and the third has none
  // to delete.
  ASSERT_EQ(work_undo_push(w), 1);
  ASSERT_EQ(w.highest_level, 1);
  app_discard_current_work();
  std::set<uint32_t> got(deleted_ids.begin(), deleted_ids.end());
  // Equal sizes mean that no id was deleted twice. 2000 different ids whose lowest is 5034 and
  // highest 7033 also leave no gap between them.
  EXPECT_EQ(got.size(), deleted_ids.size());
  ASSERT_EQ(got.size(), 2000u);
  EXPECT_EQ(*got.begin(), 5000u + 34u);
  EXPECT_EQ(*got.rbegin(), 5000u + 34u + 1999u);
  EXPECT_EQ(w.nx, 0);
  EXPECT_EQ(block_list_ids[0], nullptr);
  EXPECT_EQ(work_defined, 1);  // left for the command that follows
}

TEST_F(Replace, ScaleFitZoomAndRadiusNeverDivideByZero) {
  full_view_work = 1;
  const double box[6] = {-10, 0, 0, 30, 20, 10};
  make_work(box, 1);
  // Extents: X max(40, 10, 30) = 40, Y 20, Z 10; scale 40; fit max(1, 20/40, 20/20, 20/10) = 2.
  EXPECT_DOUBLE_EQ(display_extent[0], 40.0);
  EXPECT_DOUBLE_EQ(display_extent[1], 20.0);
  EXPECT_DOUBLE_EQ(display_extent[2], 10.0);
  EXPECT_DOUBLE_EQ(display_scale, 40.0);
  EXPECT_DOUBLE_EQ(view_fit_zoom, 2.0);
  // The diagonal over X and Y is about 44.72, so the radius is about 11.18; Z takes no part.
  EXPECT_DOUBLE_EQ(view_fit_radius, 0.25 * std::sqrt(40.0 * 40.0 + 20.0 * 20.0));
  EXPECT_EQ(work_defined, 1);
  EXPECT_EQ(point_marker_list_id, 5000 + 34);
  EXPECT_TRUE(view_is_dirty(work_list_dirty[0]));
  EXPECT_TRUE(view_is_dirty(list_dirty_flags[VIEW_LIST_VICES]));

  // A work without material at the origin: never scale 0; the grid's box stands in.
  app_discard_current_work();
  WorkModel& w = work_models[0];
  const double at_origin[6] = {0, 0, 0, 4, 3, 2};
  w.level_count = 1;
  ASSERT_EQ(work_create_box(w, at_origin, 1.0), 1);
  // Clears the material extents while the grid keeps its size, so the scale has to come from the
  // longest side of the 4 by 3 by 2 box.
  for (int32_t k = 0; k < 3; ++k) w.extent_min[k] = w.extent_max[k] = 0.0;
  view_fit_zoom = 7.0;
  app_finish_new_work();
  EXPECT_DOUBLE_EQ(display_scale, 4.0);
  EXPECT_TRUE(std::isfinite(view_fit_zoom));
  EXPECT_GE(view_fit_zoom, 1.0);
  // Nothing at all to go by: the start-up scale.
  for (int32_t k = 0; k < 3; ++k) w.origin[k] = 0.0;
  // With pitch 0 the grid has no size either, so neither the material nor the grid can supply a
  // scale.
  w.pitch = 0.0;
  full_view_work = 0;
  // An arbitrary mark: finding 7.0 afterwards shows that the zoom was not written.
  view_fit_zoom = 7.0;
  app_finish_new_work();
  EXPECT_DOUBLE_EQ(display_scale, 500.0);
  EXPECT_DOUBLE_EQ(view_fit_zoom, 7.0);  // without FULL VIEW = WORK it stays
}

// A work the command line or a macro loads is shown like any loaded work: its own display scale and
// every display list raised, not the lists of the work it replaced.
TEST_F(Replace, WorkLoadedByTheAutomationGetsItsDisplay) {
  const double box[6] = {0, 0, 0, 30, 20, 10};
  make_work(box, 1);
  const std::string path = (std::filesystem::temp_directory_path() / ("zorvek_automation_load_" + std::to_string(getpid()) + ".dme")).string();
  ASSERT_EQ(workfile_save_current_work(path, 0), 1);
  app_discard_current_work();
  // A value the work cannot produce, so the 30 checked below, its longest side, must have been set
  // by the load.
  display_scale = 1.0;
  view_reset_state();
  command_line_flags.work_file_path = path;
  ASSERT_EQ(app_automation_command(CMD_LOAD_WORK, 0), 1);
  // The command line flags are global; a path left here would name a file that is about to be
  // removed.
  command_line_flags.work_file_path.clear();
  std::filesystem::remove(path);
  EXPECT_DOUBLE_EQ(display_scale, 30.0);
  EXPECT_TRUE(view_is_dirty(work_list_dirty[0]));
  const WorkModel& w = work_models[0];
  // Without blocks the loop below would pass without checking anything.
  ASSERT_GT(w.block_count, 0);
  for (int32_t b = 0; b < w.block_count; ++b) EXPECT_EQ(w.block_changed[b], 1) << b;
}

TEST_F(Replace, ControlPointBoxTopCurrentAndSpecify) {
  SampleFolder folder;
  ini_path = (folder.path() / "cp.ini").string();
  {
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // application reads it.
    std::ofstream(ini_path) << "[Define]\nNEW CONTROL POINT=SPECIFY\n";
  }
  const double box[6] = {-5, -6, -20, 15, 16, 0};
  make_work(box, 1);
  // With the work's top at Z 0, a tool of length 50 clears it from Z 50 upwards; that is where the
  // 50 in the expected positions comes from.
  current_tool_length = 50.0f;
  struct Case {
    int32_t mode;
    double start[3];
    double expected[3];
    const char* written;
  };
  // Box top takes the corner at the lowest X and Y, -5 and -6. The current point only has its Z
  // raised, 3 to 50, while 80 stays. The specified point is used as given, even with its Z of 9
  // below 50.
  const Case cases[] = {
      {CONTROL_POINT_BOX_TOP, {1, 2, 3}, {-5, -6, 50}, "BOX-TOP"},
      {CONTROL_POINT_CURRENT, {1, 2, 3}, {1, 2, 50}, "CURRENT"},     // raised above the work
      {CONTROL_POINT_CURRENT, {1, 2, 80}, {1, 2, 80}, "CURRENT"},    // never lowered
      {CONTROL_POINT_SPECIFY, {1, 2, 3}, {7, 8, 9}, "SPECIFY"},
  };
  specified_point[0] = 7;
  specified_point[1] = 8;
  specified_point[2] = 9;
  // SPECIFY comes last and so is the name left in the file, which the load check further down
  // relies on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    new_control_point_mode = c.mode;
    for (int32_t k = 0; k < 3; ++k) program_position[k] = c.start[k];
    app_place_control_point(CONTROL_POINT_FOR_DEFINITION);
    for (int32_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(program_position[k], c.expected[k]);
    EXPECT_EQ(plat_profile_read_string(ini_path, "Define", "NEW CONTROL POINT", ""), c.written);
  }
  // A loaded work with CURRENT leaves the position where it is and writes nothing.
  load_control_point_mode = CONTROL_POINT_CURRENT;
  // Z 1 lies below 50, so a load that raised the point would show. In the same way, a load that
  // wrote its mode would turn the stored SPECIFY into CURRENT.
  for (int32_t k = 0; k < 3; ++k) program_position[k] = 1.0;
  app_place_control_point(CONTROL_POINT_FOR_LOAD);
  EXPECT_DOUBLE_EQ(program_position[2], 1.0);
  EXPECT_EQ(plat_profile_read_string(ini_path, "Define", "NEW CONTROL POINT", ""), "SPECIFY");
  // The fixture does not reset these two globals, so the test does it before the temporary folder
  // goes.
  current_tool_length = 0.0f;
  ini_path.clear();
}

TEST_F(Replace, ClearingTheBaseShapeNamesItsOldPathFirst) {
  base_shape_path = "/shapes/base.stl";
  base_shape_title = "base.stl";
  base_shape_list_count = 1;
  recorded_messages.clear();
  // Called with 1, it reports the clearing in one message.
  app_clear_base_shape(1);
  ASSERT_EQ(recorded_messages.size(), 1u);
  // A search that may match only at position 0 tests how the text begins. The old path can stand
  // there only if the message is put together before the path is emptied.
  EXPECT_EQ(recorded_messages[0].rfind("/shapes/base.stl: ", 0), 0u) << recorded_messages[0];
  EXPECT_TRUE(base_shape_path.empty());
  EXPECT_EQ(base_shape_list_count, 0);
}

TEST_F(Replace, BasicModelOfTheSettingsIsRememberedUntilAWorkExistsThenLoaded) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("zorvek_basic_model_wedge_" + std::to_string(getpid()) + ".stl");
  {
    // A wedge under the plane z = x over x 0 ... 4, y 0 ... 4 (four facets, binary).
    std::ofstream out(file, std::ios::binary);
    // Four corner points, shared by the facets through the index table below; each facet writes
    // its three corners out in full.
    const float p[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {4, 0, 4}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    // A binary STL file is an 80-byte header, a 4-byte facet count and 50 bytes for each facet,
    // here 284 bytes in all. The enclosing block closes the stream before anything reads the file.
    out << std::string(80, ' ');
    const uint32_t count = 4;
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (const auto& f : faces) {
      // The normals are written as zero, so the facets are described by their corners alone.
      const float n[3] = {0, 0, 0};
      out.write(reinterpret_cast<const char*>(n), sizeof n);
      for (int k : f) out.write(reinterpret_cast<const char*>(p[k]), sizeof p[k]);
      // The length is given because the two bytes are zeros, which would otherwise end the string
      // at once.
      out.write("\0\0", 2);
    }
  }
  basic_model_path = file.string();
  basic_model_set = 1;
  recorded_messages.clear();
  // No work exists yet, so there is no grid to put the shape on: the path and title are kept,
  // nothing is loaded and no message appears.
  app_take_basic_model_after_startup();
  EXPECT_EQ(base_shape_path, file.string());
  EXPECT_EQ(basic_model_title, file.filename().string());
  EXPECT_EQ(base_shape_model.nx, 0);
  EXPECT_TRUE(recorded_messages.empty());
  const double box[6] = {0, 0, 0, 10, 10, 10};
  make_work(box, 1);
  // The same call now finds a work and loads the remembered path.
  app_take_basic_model_after_startup();
  // At pitch 1 the range 0 to 10 has 11 grid lines, and a margin of 5 on each side makes 21.
  EXPECT_EQ(base_shape_model.nx, 21);
  EXPECT_EQ(base_shape_list_count, 21);
  EXPECT_TRUE(recorded_messages.empty());
  // The base shape and the basic model settings are globals that the fixture leaves alone, so they
  // are cleared here for the tests that follow.
  app_clear_base_shape(0);
  basic_model_set = 0;
  basic_model_path.clear();
  std::filesystem::remove(file);
}

}  // namespace

}  // namespace file_select_test
