#pragma once
// Small widgets that the main window, the pages and the dialogs share: the image component (a
// picture shown 1:1 that hands its mouse events to its owner), the status bar with its panels,
// and the main window's client area, whose size every geometry formula of the window uses.
#include <QImage>
#include <QStaticText>
#include <QWidget>
#include <array>
#include <functional>

// A 32-bit picture of `width` x `height` pixels, its pixels not set. A large one (a megabyte and
// more: the map canvas) lies in memory that the system may hand over in one piece (a huge page
// where the system has them) instead of page by page as its rows are first written: a new canvas
// is written whole at once, and its first drawing is then quicker.
QImage NewLargePicture(int width, int height);

// An image component: shows its Picture 1:1 from the top-left corner and hands its mouse events
// to its owner.
class TImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit TImageWidget(QWidget* parent = nullptr);
    QImage Picture;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void(QMouseEvent*)> OnDblClick;
    std::function<void()> OnMouseLeave;
    std::function<void()> OnPainted;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

// The status bar: panels of fixed widths side by side, the last one taking the rest.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    static constexpr int PanelCount = 8;
    QString Text(int panel) const { return Texts[panel]; }
    void SetText(int panel, const QString& text);
    int PanelWidth(int panel) const { return Widths[panel]; }
    QRect PanelRect(int panel) const;
    void SetPanelWidth(int panel, int width);
    // The face a panel's text is drawn in: the bar's own, or a smaller one for a text that would
    // not fit its panel otherwise.
    QFont PanelFont(int panel) const;
    // The face that panel `panel`'s text is drawn in, and in `shown` the text as it fits.
    QFont FitPanelText(int panel, QString& shown) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct TPanelText {
        QString Source;
        int Width = -1;
        QFont Font;
        QStaticText Text;
    };
    std::array<QString, PanelCount> Texts;
    std::array<int, PanelCount> Widths{};
    std::array<TPanelText, PanelCount> Shown;
};

// The area below the menu bar, status bar included: every geometry formula uses its size.
class TClientArea : public QWidget {
    Q_OBJECT
public:
    explicit TClientArea(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void()> OnResize;
    // Called after the area (and with it the window's frame) was painted.
    std::function<void()> OnPainted;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};
