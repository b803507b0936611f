// The small widgets that the windows share: the image component, the status bar and the client
// area.
#include "widgets.h"
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#ifdef __linux__
#include <sys/mman.h>
#endif

QImage NewLargePicture(int width, int height) {
#ifdef __linux__
    constexpr size_t Huge = size_t(2) << 20;   // the size of a huge page on x86-64 and arm64
    const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4;
    if (bytes >= Huge / 2) {
        const size_t length = (bytes + Huge - 1) / Huge * Huge;
        // A mapping one huge page longer than needed, cut down to a run of whole huge pages.
        void* raw = mmap(nullptr, length + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            auto* start = static_cast<uchar*>(raw);
            const size_t head = (Huge - reinterpret_cast<uintptr_t>(start) % Huge) % Huge;
            if (head) munmap(start, head);
            munmap(start + head + length, Huge - head);
            uchar* at = start + head;
            madvise(at, length, MADV_HUGEPAGE);
            struct TMapping {
                uchar* At;
                size_t Length;
            };
            auto* mapping = new TMapping{at, length};
            QImage picture(at, width, height, qsizetype(width) * 4, QImage::Format_RGB32,
                           [](void* info) {
                               auto* m = static_cast<TMapping*>(info);
                               munmap(m->At, m->Length);
                               delete m;
                           },
                           mapping);
            if (!picture.isNull()) return picture;
            munmap(at, length);
            delete mapping;
        }
    }
#endif
    return QImage(width, height, QImage::Format_RGB32);
}

TImageWidget::TImageWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Only the part that asked to be shown again is copied.
    const QRect shown = e->rect() & Picture.rect();
    if (!Picture.isNull() && !shown.isEmpty()) p.drawImage(shown.topLeft(), Picture, shown);
    // Parts of the widget that the picture does not cover.
    const int pw = Picture.isNull() ? 0 : Picture.width();
    const int ph = Picture.isNull() ? 0 : Picture.height();
    const QColor face = palette().color(QPalette::Window);
    if (pw < width()) p.fillRect(pw, 0, width() - pw, height(), face);
    if (ph < height()) p.fillRect(0, ph, std::min(pw, width()), height() - ph, face);
    if (OnPainted) OnPainted();
}

void TImageWidget::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(e);
}
void TImageWidget::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(e);
}
void TImageWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (OnMouseUp) OnMouseUp(e);
}
void TImageWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends a double click in place of the second press: run the double-click handling,
    // then the press, so that the order press, release, double click, press holds.
    if (OnDblClick) OnDblClick(e);
    if (OnMouseDown) OnMouseDown(e);
}
void TImageWidget::leaveEvent(QEvent*) {
    if (OnMouseLeave) OnMouseLeave();
}

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName("StatusBar");
    // The panels have fixed widths: a narrow face keeps "264 x 136" and the statistics whole.
    QFont narrow("DejaVu Sans Condensed");
    narrow.setPointSize(8);
    setFont(narrow);
}

void TStatusBar::SetText(int panel, const QString& text) {
    if (Texts[panel] == text) return;
    Texts[panel] = text;
    update(PanelRect(panel));   // the other panels stay as they are
}

QRect TStatusBar::PanelRect(int panel) const {
    int x = 0;
    for (int i = 0; i < panel; ++i) x += Widths[i];
    const int w = panel == PanelCount - 1 ? std::max(0, width() - x) : Widths[panel];
    return QRect(x, 0, w, height());
}

void TStatusBar::SetPanelWidth(int panel, int width) {
    Widths[panel] = std::max(0, width);
    update();
}

// The text area of a panel: inside its bevel, with a small margin.
static int PanelTextWidth(int panelWidth) { return std::max(0, panelWidth - 2 - 4); }

QFont TStatusBar::PanelFont(int panel) const {
    QString shown;
    return FitPanelText(panel, shown);
}

QFont TStatusBar::FitPanelText(int panel, QString& shown) const {
    // A text too long for its panel is drawn in a smaller face, down to three quarters of the
    // bar's, before it is cut.
    int w = Widths[panel];
    if (panel == PanelCount - 1) {
        w = width();
        for (int i = 0; i < PanelCount - 1; ++i) w -= Widths[i];
    }
    const int room = PanelTextWidth(w);
    QFont f = font();
    const int full = QFontInfo(f).pixelSize();
    f.setPixelSize(full);
    int advance = QFontMetrics(f).horizontalAdvance(Texts[panel]);
    while (advance > room && f.pixelSize() > std::max(1, full * 3 / 4)) {
        f.setPixelSize(f.pixelSize() - 1);
        advance = QFontMetrics(f).horizontalAdvance(Texts[panel]);
    }
    shown = advance <= room ? Texts[panel] : QFontMetrics(f).elidedText(Texts[panel], Qt::ElideRight, room);
    return f;
}

void TStatusBar::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(e->rect(), pal.color(QPalette::Window));
    int x = 0;
    for (int i = 0; i < PanelCount; ++i) {
        // The last panel takes what is left.
        int w = i == PanelCount - 1 ? std::max(0, width() - x) : Widths[i];
        if (w <= 0) continue;
        if (!e->rect().intersects(QRect(x, 0, w, height()))) {
            x += w;
            continue;
        }
        const QRect r(x, 1, w - 2, height() - 2);
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(pal.color(QPalette::WindowText));
        const QRect textRect = r.adjusted(3, 0, -1, 0);
        // The laid-out text (and the face it fits in) is kept until the panel's text or width
        // changes: the cell panel changes with every mouse move.
        TPanelText& shown = Shown[i];
        if (shown.Source != Texts[i] || shown.Width != textRect.width()) {
            shown.Source = Texts[i];
            shown.Width = textRect.width();
            QString text;
            shown.Font = FitPanelText(i, text);
            shown.Text.setText(text);
            shown.Text.setTextFormat(Qt::PlainText);
            shown.Text.prepare(QTransform(), shown.Font);
        }
        p.setFont(shown.Font);
        const int top = textRect.top() + (textRect.height() - QFontMetrics(shown.Font).height()) / 2;
        p.drawStaticText(textRect.left(), top, shown.Text);
        x += w;
    }
}

void TClientArea::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (OnResize) OnResize();
}


void TClientArea::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (OnPainted) OnPainted();
}
