/*
 * A frame laid over the map area that is hidden until ShowFor fills in its message and shows it.
 * It holds a message and up to three buttons, each of which only calls its matching callback when
 * one is set. An event filter on the area re-places the frame whenever the area is resized. The
 * owner passes key presses to TakeKey, which moves the focus among the shown buttons and presses
 * the focused one.
 */
#include "game_hint.h"
#include "main_texts.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TGameHint::TGameHint(QWidget* area) : QFrame(area), Area(area) {
    setObjectName("GameHint");
    setAutoFillBackground(true);
    Text = new QLabel(this);
    Text->setObjectName("GameHintText");
    Text->setAlignment(Qt::AlignCenter);
    Text->setWordWrap(true);
    // The mouse can select the text, so the folder and settings-file names in it can be copied.
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TryAgain = new QPushButton(MainTexts::TryAgain, this);
    TryAgain->setObjectName("TryAgainButton");
    ChooseFolder = new QPushButton(MainTexts::ChooseGameFolder, this);
    ChooseFolder->setObjectName("ChooseGameFolderButton");
    CreateDemo = new QPushButton(MainTexts::CreateDemoGame, this);
    CreateDemo->setObjectName("CreateDemoGameButton");
    // A button whose callback is not set does nothing when clicked.
    connect(TryAgain, &QPushButton::clicked, this, [this] {
        if (OnTryAgain) OnTryAgain();
    });
    connect(ChooseFolder, &QPushButton::clicked, this, [this] {
        if (OnChooseFolder) OnChooseFolder();
    });
    connect(CreateDemo, &QPushButton::clicked, this, [this] {
        if (OnCreateDemo) OnCreateDemo();
    });
    // Sized for their captions also before the hint is first laid out.
    for (QPushButton* b : {TryAgain, ChooseFolder, CreateDemo}) b->resize(b->sizeHint());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(TryAgain);
    buttons->addWidget(ChooseFolder);
    buttons->addWidget(CreateDemo);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(Text);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->addStretch();
    // The filter only watches the area's resizes, so the hint keeps covering the map area.
    area->installEventFilter(this);
    // The hint starts hidden; TakeKey ignores keys until ShowFor shows it.
    hide();
}

void TGameHint::ShowFor(const QString& folder, const QString& settingsFile, bool missing) {
    // The folder fills the text's %1 and the settings file its %2.
    Text->setText(QString(missing ? MainTexts::MissingGameFolderHint : MainTexts::NoGameHint)
                      .arg(folder, settingsFile));
    // Try Again is shown only for a missing folder; the other two buttons stay.
    TryAgain->setVisible(missing);
    Place();
    show();
    // The hint is raised above the area's other children so that it is drawn on top.
    raise();
    // The first way on has the focus: Return tries again (or chooses a folder), Tab goes on.
    Shown().front()->setFocus(Qt::OtherFocusReason);
}

std::vector<QPushButton*> TGameHint::Shown() const {
    std::vector<QPushButton*> buttons;
    // isHidden checks only the button's own hidden flag, so this works before the hint itself is
    // visible; isVisible would be false for every button then.
    for (QPushButton* b : {TryAgain, ChooseFolder, CreateDemo})
        if (!b->isHidden()) buttons.push_back(b);
    return buttons;
}

bool TGameHint::TakeKey(QWidget* focused, const QKeyEvent& e) {
    // A hidden hint takes no keys, so they reach their usual handlers.
    if (!isVisible()) return false;
    const std::vector<QPushButton*> buttons = Shown();
    const auto at = std::find(buttons.begin(), buttons.end(), focused);
    const bool inHint = at != buttons.end();
    switch (e.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Ctrl and Alt combinations are left to other handlers.
        if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const bool back = e.key() == Qt::Key_Backtab || e.key() == Qt::Key_Left;
        const int n = int(buttons.size());
        // Focus outside the buttons starts at the far end, so forward lands on the first button
        // and back on the last. With three buttons, forward from index 2 gives (2+1)%3 = 0, and
        // back from 0 gives (0+2)%3 = 2.
        const int from = inHint ? int(at - buttons.begin()) : (back ? 0 : n - 1);
        buttons[size_t((from + (back ? n - 1 : 1)) % n)]->setFocus(Qt::TabFocusReason);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Only a key pressed while one of the hint's buttons has the focus clicks it, so the cast
        // below always holds a shown button.
        if (!inHint || e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        static_cast<QPushButton*>(focused)->click();
        return true;
    default:
        return false;
    }
}

bool TGameHint::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Resize) Place();
    // Returning false lets the area handle its resize as usual.
    return false;
}

// The margins below keep 8 pixels on each side (hence the extra 16), and the size never goes
// negative: an area 300 pixels wide gives width 0.
void TGameHint::Place() {
    // The map area: the client area left of the side panel and above the status bar.
    setGeometry(8, 8, std::max(0, Area->width() - 308 - 16), std::max(0, Area->height() - 19 - 16));
}
