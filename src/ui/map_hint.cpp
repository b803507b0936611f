#include "map_hint.h"
#include "_map.h"
#include "main_texts.h"
#include <QEvent>

TMapHint::TMapHint(QWidget* area, QWidget* canvas, const TMap& map)
    : QLabel(area), Area(area), Map(map) {
    setObjectName("MapHint");
    setText(MainTexts::EmptyMapHint);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setForegroundRole(QPalette::PlaceholderText);
    // Clicks and dropped files reach the window below, as they would without the hint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    area->installEventFilter(this);
    canvas->installEventFilter(this);
    Place();
}

bool TMapHint::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Resize) Place();
    return false;
}

void TMapHint::Place() {
    if (Map.Loaded) {
        hide();
        return;
    }
    // The map area: the client area left of the side panel and above the status bar.
    setGeometry(8, 8, std::max(0, Area->width() - 308 - 16), std::max(0, Area->height() - 19 - 16));
    show();
    lower();
}
