// Work > Save through its real file dialog in the main window on the bundled samples: a name typed
// with the extension of a known format writes that format, whatever filter the list shows; a name
// without one takes the filter's extension.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_file_dialogs.h"
#include "app/app_menus.h"
#include "main_window_session.h"
#include "platform/shell_values.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace work_save_dialog_test {

namespace {

namespace fs = std::filesystem;
using namespace gui_test;

std::string head_of(const fs::path& p, size_t n) {
  std::ifstream in(p, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

struct Case {
  int32_t filter;         // the list's entry left chosen (1 DME, 2 STL text)
  const char* typed;      // the name typed into the dialog
  const char* written;    // the file that must appear
  const char* not_written;
  bool stl;               // written as STL text (else DME)
};

void save_session() {
  define_block_work();
  check(app_find_menu_action(main_menu, 32786)->isEnabled(), "Work > Save enabled");
  const Case cases[] = {
      {1, "typed.stl", "typed.stl", "typed.stl.DME", true},
      {1, "TYPED2.STL", "TYPED2.STL", "TYPED2.STL.DME", true},
      {2, "typed3.dme", "typed3.dme", "typed3.dme.STL", false},
      {1, "plain", "plain.DME", "plain.STL", false},
      {2, "plain2", "plain2.STL", "plain2.DME", true},
  };
  const QString here = QString::fromStdString(fs::current_path().string());
  for (const Case& c : cases) {
    const std::string what = std::string(c.typed) + " under filter " + std::to_string(c.filter) + ": ";
    save_filter_indexes[SAVE_KIND_WORK] = c.filter;
    when_modal<QFileDialog>([&c, here](QFileDialog* d) {
      d->setDirectory(here);
      auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      check(name != nullptr, "the dialog's name box");
      if (name != nullptr) {
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QString::fromLatin1(c.typed));
      }
      if (c.filter == 1 && std::string(c.typed) == "typed.stl") keep(d, "work_save_typed_stl.png");
      static_cast<QDialog*>(d)->accept();  // OK, as the Save button does
    });
    app_find_menu_action(main_menu, 32786)->trigger();
    check(fs::exists(c.written), what + "wrote " + c.written);
    check(!fs::exists(c.not_written), what + "did not write " + c.not_written);
    const std::string head = head_of(c.written, 5);
    check((head == "solid") == c.stl, what + "written as " + (c.stl ? "STL text" : "DME") + ", begins '" + head + "'");
    if (!c.stl) {
      WorkModel back;
      check(workfile_load(back, c.written, 1.0, 0) == 1, what + "loads back as a work");
      work_free(back);
    }
  }
  check(recorded_messages.empty(), "no message: " + (recorded_messages.empty() ? std::string() : recorded_messages.front()));
}

}  // namespace

TEST(WorkSaveDialog, TypedExtensionChoosesTheFormat) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window(save_session), 0);
  app_reset_file_dialogs();
}

}  // namespace work_save_dialog_test
