// The count of other top-level windows (see other_windows.h).
#include "dialogs/other_windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The root window of the screen the display name chooses (the first screen when it names none).
xcb_window_t root_window(xcb_connection_t* connection) {
  char* host = nullptr;
  int display_number = 0, screen_number = 0;
  if (xcb_parse_display(nullptr, &host, &display_number, &screen_number)) std::free(host);
  else screen_number = 0;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  xcb_window_t root = it.rem > 0 ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
  for (int k = 0; k < screen_number && it.rem > 1; ++k) {
    xcb_screen_next(&it);
    root = it.data->root;
  }
  return root;
}

// The atom of name when the server knows it, else XCB_ATOM_NONE (a list nobody ever set).
xcb_atom_t existing_atom(xcb_connection_t* connection, const char* name, uint16_t length) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, length, name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

int32_t dlg_count_client_list_windows(uint64_t own_window) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr || xcb_connection_has_error(connection)) return -1;
  const xcb_window_t root = root_window(connection);
  static constexpr char name[] = "_NET_CLIENT_LIST";
  const xcb_atom_t list = existing_atom(connection, name, sizeof name - 1);
  if (root == XCB_WINDOW_NONE || list == XCB_ATOM_NONE) return -1;
  // Up to 65536 window ids (the length counts 32-bit units).
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, list, XCB_ATOM_WINDOW, 0, 65536), nullptr);
  if (reply == nullptr) return -1;
  int32_t count = -1;
  if (reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply) / 4;
    count = 0;
    for (int k = 0; k < length; ++k)
      if (ids[k] != XCB_WINDOW_NONE && ids[k] != own_window) ++count;
  }
  std::free(reply);
  return count;
}

int32_t dlg_count_other_top_level_windows(const QWidget* own) {
  // The own window's id only when it already exists (asking a widget for it would create one).
  const uint64_t own_window = own != nullptr ? static_cast<uint64_t>(own->internalWinId()) : 0;
  const int32_t listed = dlg_count_client_list_windows(own_window);
  if (listed >= 0) return listed;
  int32_t count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != own && widget->isWindow() && widget->isVisible()) ++count;
  return count;
}
