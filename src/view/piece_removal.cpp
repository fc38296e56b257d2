// Removal of a separated piece of the work (see piece_removal.h).
#include "view/piece_removal.h"

#include "platform/platform.h"

// Real body comes with the separated-piece selection of the work edits.
int32_t view_remove_separated_piece(int32_t, int32_t, int32_t) {
  plat_show_message(PLAT_MESSAGE_INFO, "Delete", "削除", "Removing a separated piece is not available yet.",
                    "分離部分の削除はまだ使えません。");
  return 0;
}
