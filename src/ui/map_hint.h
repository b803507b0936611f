#pragma once
// The words in the empty map area before the first level is open: how to begin. The hint keeps
// itself over the map area as the window is sized, and goes for good once a level is shown.
#include <QLabel>

class TMap;

class TMapHint : public QLabel {
    Q_OBJECT
public:
    // `area` is the window's client area; `canvas` the map view, which is given a size when the
    // first level is shown.
    TMapHint(QWidget* area, QWidget* canvas, const TMap& map);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Place();

    QWidget* Area;
    const TMap& Map;
};
