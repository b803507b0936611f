#pragma once
// Mouse and key input on the main window as a user gives it: moves with buttons held, presses
// and releases on the map canvas, double clicks as Qt delivers them, and key presses that go
// through the window's key handling.
#include "main.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <initializer_list>
#include <utility>

class TInputHelpers {
public:
    TMainWindow* Window = nullptr;
    TMainWindow& W() { return *Window; }

    // The canvas point at the centre of level cell (x, y) as the view shows it now.
    QPoint CellPoint(int x, int y) {
        const int cell = W().View().Geometry().CellPixels();
        return QPoint(cell * (x - W().View().ScrollX) + cell / 2, cell * (y - W().View().ScrollY) + cell / 2);
    }

    void Send(QEvent::Type type, QPoint canvas, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods) {
        // Mouse events pass through the block cursor to the map.
        QWidget* target = W().View().MapCanvas;
        const QPoint local = canvas;
        const QPoint global = target->mapToGlobal(local);
        QCursor::setPos(global);
        QMouseEvent e(type, QPointF(local), QPointF(global), button, held, mods);
        QApplication::sendEvent(target, &e);
    }
    void MoveCanvas(QPoint canvas, Qt::MouseButtons held = Qt::NoButton,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Send(QEvent::MouseMove, canvas, Qt::NoButton, held, mods);
    }
    void MoveTo(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        MoveCanvas(CellPoint(x, y), Qt::NoButton, mods);
    }
    // `held`: the buttons down after the press (the pressed one when not given).
    void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButtons held = Qt::NoButton) {
        Send(QEvent::MouseButtonPress, CellPoint(x, y), b, held ? held : Qt::MouseButtons(b), mods);
    }
    // `held`: the buttons still down after the release.
    void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 Qt::MouseButtons held = Qt::NoButton) {
        Send(QEvent::MouseButtonRelease, CellPoint(x, y), b, held, mods);
    }
    void Click(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        MoveTo(x, y, mods);
        Press(x, y, b, mods);
        Release(x, y, b, mods);
    }
    // Press at the first cell, moves through the others with the button held, release at the
    // last: `mods` while moving, `releaseMods` at the release.
    void Drag(std::initializer_list<std::pair<int, int>> cells, Qt::MouseButton b = Qt::LeftButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier, int releaseMods = -1) {
        const auto first = *cells.begin();
        MoveTo(first.first, first.second, mods);
        Press(first.first, first.second, b, mods);
        std::pair<int, int> last = first;
        for (const auto& c : cells) {
            MoveCanvas(CellPoint(c.first, c.second), b, mods);
            last = c;
        }
        Release(last.first, last.second, b,
                releaseMods < 0 ? mods : Qt::KeyboardModifiers(releaseMods));
    }
    // Press, release, double click, release: what Qt delivers for a double click.
    void DoubleClick(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        MoveTo(x, y);
        Press(x, y, b);
        Release(x, y, b);
        Send(QEvent::MouseButtonDblClick, CellPoint(x, y), b, b, Qt::NoModifier);
        Release(x, y, b);
    }
    // A key press and release through the focused control of the main window, as the keyboard
    // would deliver it (shortcuts first).
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != Window) target = Window;
        QTest::keyClick(target, Qt::Key(key), mods);
    }

    // Undo steps between the oldest record and the present position.
    static int UndoSteps(const TMap& m) {
        int n = 0;
        for (uint32_t p = m.UndoOldest; p != m.UndoPos; p = (p + 1) % UndoCapacity) n += m.UndoRing[p].GroupStart;
        return n;
    }
};
