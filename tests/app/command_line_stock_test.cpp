// A window opened with a stock on the command line (-D with two corners, or a cylinder with -DX,
// -DY, -DZ) takes it as the last stock used: Work > Define by Two Points (or Define Cylinder)
// offers it, and the exit keeps it in the settings file. The built-in default block never takes
// its place, and a cylinder leaves INITIAL SIZE as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_dialog_windows.h"
#include "app/app_small_commands.h"
#include "dialogs/work_definition_dialogs.h"
#include "main_window_session.h"

namespace command_line_stock_test {

namespace {

using namespace gui_test;

// The fields the Define dialog opened with, from its first field id on.
int32_t first_field = WORKDEF_ID_MIN_X;
int32_t field_count = 6;
std::vector<double> offered;

// Reads the dialog's fields as it opens, then cancels it (nothing is defined).
int32_t read_and_cancel(int32_t template_id) {
  bool looked = false;
  QTimer look;  // finds the dialog while its own event loop runs
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* cancel = dialog != nullptr ? dialog->findChild<QPushButton*>(QStringLiteral("cancel")) : nullptr;
    if (looked || cancel == nullptr) return;
    looked = true;
    offered.clear();
    for (int32_t i = 0; i < field_count; ++i) {
      auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(first_field + i));
      offered.push_back(field != nullptr ? field->text().trimmed().toDouble() : std::nan(""));
    }
    keep(dialog, std::string("command_line_stock_define_") + std::to_string(first_field) + ".png");
    cancel->click();
  });
  look.start();
  return app_run_dialog_window(template_id);
}

std::string settings_value(const std::string& key) {
  std::ifstream in("zorvek.ini");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 2;
  std::string value = text.substr(start, text.find('\n', start) - start);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value;
}

std::string text_of(const std::vector<double>& v) {
  std::string t;
  for (double x : v) t += (t.empty() ? "" : ", ") + std::to_string(x);
  return "(" + t + ")";
}

struct Case {
  const char* name;
  const char* stock;          // the command line's stock
  int32_t command;            // the Define command that offers it
  int32_t first_field, field_count;
  std::vector<double> offer;  // what its dialog shows (machine coordinates)
  const char* key;            // the settings key the exit writes it to
  const char* written;
};

}  // namespace

TEST(CommandLineStock, DefineOffersItAndTheExitKeepsIt) {
  const Case cases[] = {
      // -D names the maximum corner first.
      {"block", "-D(40,20,-205,-40,-20,-225)", 32787, WORKDEF_ID_MIN_X, 6, {-40, -20, -225, 40, 20, -205},
       "INITIAL SIZE", "(-40,-20,-225,40,20,-205)"},
      {"cylinder", "-DZ(0,0,-230,30,60,0)", 32896, WORKDEF_ID_BASE_X, 3, {0, 0, -230}, "CYLINDER", "Z(0,0,-230,30,60,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleFolder folder;
    use_english_captions();
    const std::string size_before = settings_value("INITIAL SIZE");
    ASSERT_FALSE(size_before.empty());
    offered.clear();
    first_field = c.first_field;
    field_count = c.field_count;
    const int rc = run_main_window(
        [&c] {
          check(wait_for([] { return work_defined == 1; }), "the command line's stock is built");
          input_in_work_coordinates = 0;  // the dialog shows machine coordinates
          const AppDialogRunner kept = app_dialog_runner;
          app_dialog_runner = read_and_cancel;
          app_dispatch_command(c.command, 0);
          app_dialog_runner = kept;
        },
        {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl", c.stock});
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(offered.size(), c.offer.size());
    for (size_t i = 0; i < offered.size(); ++i)
      EXPECT_NEAR(offered[i], c.offer[i], 1e-6) << i << ": Define offered " << text_of(offered);
    EXPECT_EQ(settings_value(c.key), c.written);
    if (std::string(c.key) != "INITIAL SIZE") {
      EXPECT_EQ(settings_value("INITIAL SIZE"), size_before);
    }
  }
}

}  // namespace command_line_stock_test
