// The items of the view's popup menu (right click in the view): rotate (257), measure (250) and
// cutting block (254), each with a small picture of its mode drawn by the program, its name and
// a tooltip, in the chosen language; the item of the mouse mode in force is checked. UI thread,
// with a QGuiApplication running.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QString>
#include <cstdint>

// The picture of an item's mode (a null icon for another id).
QIcon app_view_popup_icon(int32_t id);
// The item's name and its tooltip (empty for another id).
QString app_view_popup_name(int32_t id);
QString app_view_popup_tip(int32_t id);
// Fills the menu with the three items, separated, in their order; each action's data is its id.
void app_fill_view_popup_menu(QMenu* menu);
// The item whose mode is in force for the view's mouse mode: rotate for the rotate, zoom and pan
// drags (11-13), measure for 1, cutting block for 5; 0 for any other mode.
int32_t app_view_popup_item_of_mode(int32_t mouse_mode);
// Checks the item of the mode in force and clears the others (before the menu is shown).
void app_mark_view_popup_mode(QMenu* menu, int32_t mouse_mode);
