#pragma once
// Small builders for the controls of the side pages: each makes a named control at a fixed
// place, as the page layouts give them; and the few steps that several pages share.
#include "_map.h"
#include "drop_down.h"
#include "page_host.h"
#include "spin_edit.h"
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <climits>

namespace PageParts {

template <class T>
T* Named(T* w, const char* name) {
    w->setObjectName(name);
    return w;
}

// A label as wide as its caption.
inline QLabel* Label(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* l = Named(new QLabel(caption, parent), name);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A label whose text changes: it keeps the given box, so that every text it shows has room.
inline QLabel* TextLabel(QWidget* parent, const char* name, const QString& caption, QRect r) {
    auto* l = Named(new QLabel(caption, parent), name);
    l->setGeometry(r);
    return l;
}

inline TSpinEdit* Spin(QWidget* parent, const char* name, int min, int max, QRect r) {
    auto* s = Named(new TSpinEdit(parent, min, max), name);
    s->setGeometry(r);
    return s;
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect r) {
    auto* b = Named(new QPushButton(caption, parent), name);
    b->setGeometry(r);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

inline QListWidget* List(QWidget* parent, const char* name, QRect r) {
    auto* l = Named(new QListWidget(parent), name);
    l->setGeometry(r);
    return l;
}

inline QComboBox* Combo(QWidget* parent, const char* name, QRect r) {
    auto* c = Named(new TDropDown(parent), name);
    c->setGeometry(r);
    return c;
}

// Spin edits "without limits".
constexpr int SpinMin = INT_MIN / 2;
constexpr int SpinMax = INT_MAX / 2;

// The selected entry of a list box, -1 for none.
inline int Selected(const QListWidget* list) { return list->currentItem() ? list->currentRow() : -1; }

// Replaces the entries of a list box with `texts` and selects entry k: the entry selected
// before (0 when there was none), at most the last one; none when the list is empty. Returns k,
// which the caller shows.
inline int ReplaceEntries(QListWidget* list, const QStringList& texts) {
    const QSignalBlocker quiet(list);
    int k = Selected(list);
    if (k < 0) k = 0;
    if (list->count() == texts.size()) {
        for (int i = 0; i < texts.size(); ++i)
            if (list->item(i)->text() != texts[i]) list->item(i)->setText(texts[i]);
    } else {
        list->clear();
        list->addItems(texts);
    }
    k = std::min(k, int(texts.size()) - 1);
    if (k >= 0)
        list->setCurrentRow(k);
    else
        list->setCurrentRow(-1);
    return k;
}

// Toggle buttons that are down must read as down at a glance.
inline void StyleToolButton(QToolButton* b) {
    b->setStyleSheet(
        "QToolButton { border: 1px solid #a0a0a0; border-radius: 3px; background: #f6f6f6; }"
        "QToolButton:hover { background: #e6eefa; }"
        "QToolButton:checked { border: 1px solid #3d6fb4; background: #b4cdee; }");
}

// The middle button on the Switches or the Locks page: the first switch on cell (x, y) is shown
// on the Switches page, then the first lock there on the Locks page, so that a cell holding both
// ends on the Locks page.
inline void ShowSwitchOrLockAt(TPageHost& host, const TMap& map, int x, int y) {
    for (int i = 0; i < map.SwitchesInUse(); ++i)
        if (map.Block.Switches[i].X == x && map.Block.Switches[i].Y == y) {
            host.PageShowEntry(TPage::Switches, i);
            break;
        }
    for (int i = 0; i < map.LocksInUse(); ++i)
        if (map.Block.Locks[i].X == x && map.Block.Locks[i].Y == y) {
            host.PageShowEntry(TPage::Locks, i);
            break;
        }
}

// The name of a sprite table entry: at most 16 characters, ending at the first zero byte.
inline QString SpriteName(const char (&name)[16]) {
    return QString::fromLatin1(name, int(qstrnlen(name, 16)));
}

}  // namespace PageParts
