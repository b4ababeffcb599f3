/*
 * Accepts each packet unread and creates the view without throwing exceptions.
 */
#include "table/EmptyTableView.h"

#include <new>

bool EmptyTableView::OnPacket(std::uint16_t, const std::uint8_t*, std::uint16_t) {
    return true;
}

GameViewBase* CreateEmptyTableView() {
    return new (std::nothrow) EmptyTableView;
}
