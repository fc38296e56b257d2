// The version dialog's count of other top-level windows: on an X11 display the window manager's
// client list less the dialog itself, else this program's own visible windows. Under Xvfb no
// window manager runs, so a second X client of the test keeps the list on the root window, as a
// window manager does, and owns windows of its own that the list names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

#include "platform/shell_values.h"
#include "dialogs/dialog_window.h"
#include "dialogs/version_info_dialog.h"
#include "dialogs/version_info_window.h"
#include "gui_test_support.h"

namespace other_windows_test {

namespace {

// A second client of the X display that writes _NET_CLIENT_LIST on the root window.
class ClientListKeeper {
 public:
  ClientListKeeper() {
    int screen_number = 0;
    connection_ = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int k = 0; k < screen_number && it.rem > 1; ++k) xcb_screen_next(&it);
    root_ = it.data->root;
    static constexpr char name[] = "_NET_CLIENT_LIST";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
    if (reply != nullptr) list_ = reply->atom;
    std::free(reply);
  }
  ~ClientListKeeper() {
    if (ok()) remove();
    xcb_disconnect(connection_);
  }
  bool ok() const { return !xcb_connection_has_error(connection_) && list_ != XCB_ATOM_NONE; }
  // A mapped top-level window of this client.
  xcb_window_t new_window() {
    const xcb_window_t id = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, root_, 0, 0, 40, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection_, id);
    return id;
  }
  void set(const std::vector<xcb_window_t>& ids) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, list_, XCB_ATOM_WINDOW, 32,
                        static_cast<uint32_t>(ids.size()), ids.data());
    sync();
  }
  void remove() {
    xcb_delete_property(connection_, root_, list_);
    sync();
  }

 private:
  // A round trip: the server has carried out every request sent before it.
  void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t list_ = XCB_ATOM_NONE;
};

QString window_count(QWidget* w) {
  auto* label = w->findChild<QLabel*>(QStringLiteral("text_%1").arg(VERSION_ID_WINDOWS));
  return label != nullptr ? label->text() : QString();
}

}  // namespace

TEST(OtherWindows, VersionDialogCountsTheWindowManagersListLessItselfOrElseThisProgramsWindows) {
  const int32_t english = ui_english;
  ui_english = 1;
  std::unique_ptr<ClientListKeeper> keeper;
  if (gui_test::on_xcb()) {
    keeper = std::make_unique<ClientListKeeper>();
    ASSERT_TRUE(keeper->ok());
    keeper->remove();
  }
  QWidget extra;
  extra.setWindowTitle(QStringLiteral("another window of this program"));
  extra.resize(120, 80);
  bool looked = false;
  QTimer::singleShot(0, [&] {
    // Whatever the checks find, the dialog ends.
    struct Closer {
      ~Closer() {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
      }
    } closer;
    DialogWindow* w = nullptr;
    ASSERT_TRUE(gui_test::wait_for([&] { return (w = dynamic_cast<DialogWindow*>(QApplication::activeModalWidget())) != nullptr; }));
    auto* timer = w->findChild<QTimer*>(QStringLiteral("refresh_timer"));
    ASSERT_NE(timer, nullptr);
    timer->setInterval(20);  // the count follows at once instead of once a second
    const auto shows = [w](const QString& count) { return gui_test::wait_for([&] { return window_count(w) == count; }); };
    // No client list (no window manager keeps one): this program's windows, less the dialog.
    bool number = false;
    const int32_t alone = window_count(w).toInt(&number);
    ASSERT_TRUE(number) << window_count(w).toStdString();
    extra.show();
    EXPECT_TRUE(shows(QString::number(alone + 1))) << window_count(w).toStdString();
    if (keeper) {
      // The window manager's list: the other client's three windows and this program's extra
      // window count, the dialog does not.
      const std::vector<xcb_window_t> others = {keeper->new_window(), keeper->new_window(), keeper->new_window()};
      std::vector<xcb_window_t> listed = others;
      listed.push_back(static_cast<xcb_window_t>(w->winId()));
      listed.push_back(static_cast<xcb_window_t>(extra.winId()));
      keeper->set(listed);
      EXPECT_TRUE(shows(QStringLiteral("4"))) << window_count(w).toStdString();
      keeper->set({});
      EXPECT_TRUE(shows(QStringLiteral("0"))) << window_count(w).toStdString();
      // The list gone again: back to this program's own windows.
      keeper->remove();
      EXPECT_TRUE(shows(QString::number(alone + 1))) << window_count(w).toStdString();
    }
    looked = true;
  });
  EXPECT_EQ(dlg_run_version_info_window(nullptr), 2);
  EXPECT_TRUE(looked);
  ui_english = english;
}

}  // namespace other_windows_test
