#include "drop_down.h"
#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <algorithm>

int TDropDown::EntriesWidth() const {
    const QAbstractItemView* list = view();
    QStyleOptionViewItem option;
    option.initFrom(list);
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        // The entry's text with the margins that the list draws around it. (A list drawn as a
        // menu sizes an entry from the rectangle it is given, not from its text.)
        option.rect = QRect(0, 0, metrics.horizontalAdvance(itemText(i)), metrics.height());
        const QModelIndex index = model()->index(i, modelColumn(), rootModelIndex());
        widest = std::max(widest, list->itemDelegate()->sizeHint(option, index).width());
    }
    return widest;
}

void TDropDown::showPopup() {
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    if (!popup || popup == window() || !popup->isVisible()) return;
    // Everything of the open list but its entries: frames, margins and the scroll bar.
    int around = popup->width() - list->viewport()->width();
    if (!list->verticalScrollBar()->isVisible() && count() > maxVisibleItems())
        around += list->verticalScrollBar()->sizeHint().width();
    const QScreen* on = screen() ? screen() : popup->screen();
    const QRect room = on ? on->availableGeometry() : QRect();
    int width = std::max(this->width(), EntriesWidth() + around);
    if (!room.isEmpty()) width = std::min(width, room.width());
    QRect place = popup->geometry();
    place.setWidth(width);
    if (!room.isEmpty()) {
        place.moveRight(std::min(place.right(), room.right()));
        place.moveLeft(std::max(place.left(), room.left()));
        place.moveBottom(std::min(place.bottom(), room.bottom()));
        place.moveTop(std::max(place.top(), room.top()));
    }
    if (place != popup->geometry()) popup->setGeometry(place);
}
