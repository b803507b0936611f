#pragma once
// The drop-down list of the side pages: its open list is as wide as its longest entry needs (and
// never narrower than the box), and lies whole on the screen that the box is on.
#include <QComboBox>

class TDropDown : public QComboBox {
public:
    explicit TDropDown(QWidget* parent = nullptr) : QComboBox(parent) {}
    void showPopup() override;
    // The width that the widest entry of the open list takes.
    int EntriesWidth() const;
};
