#include "game_hint.h"
#include "main_texts.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TGameHint::TGameHint(QWidget* area) : QFrame(area), Area(area) {
    setObjectName("GameHint");
    setAutoFillBackground(true);
    Text = new QLabel(this);
    Text->setObjectName("GameHintText");
    Text->setAlignment(Qt::AlignCenter);
    Text->setWordWrap(true);
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ChooseFolder = new QPushButton(MainTexts::ChooseGameFolder, this);
    ChooseFolder->setObjectName("ChooseGameFolderButton");
    CreateDemo = new QPushButton(MainTexts::CreateDemoGame, this);
    CreateDemo->setObjectName("CreateDemoGameButton");
    connect(ChooseFolder, &QPushButton::clicked, this, [this] {
        if (OnChooseFolder) OnChooseFolder();
    });
    connect(CreateDemo, &QPushButton::clicked, this, [this] {
        if (OnCreateDemo) OnCreateDemo();
    });
    // Sized for their captions also before the hint is first laid out.
    for (QPushButton* b : {ChooseFolder, CreateDemo}) b->resize(b->sizeHint());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ChooseFolder);
    buttons->addWidget(CreateDemo);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(Text);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->addStretch();
    area->installEventFilter(this);
    hide();
}

void TGameHint::ShowFor(const QString& folder, const QString& settingsFile) {
    Text->setText(QString(MainTexts::NoGameHint).arg(folder, settingsFile));
    Place();
    show();
    raise();
    // The first way on has the focus: Return chooses a folder, Tab goes to the demo.
    ChooseFolder->setFocus(Qt::OtherFocusReason);
}

bool TGameHint::TakeKey(QWidget* focused, const QKeyEvent& e) {
    if (!isVisible()) return false;
    const bool inHint = focused == ChooseFolder || focused == CreateDemo;
    switch (e.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        (inHint && focused == ChooseFolder ? CreateDemo : ChooseFolder)->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!inHint || e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        static_cast<QPushButton*>(focused)->click();
        return true;
    default:
        return false;
    }
}

bool TGameHint::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Resize) Place();
    return false;
}

void TGameHint::Place() {
    // The map area: the client area left of the side panel and above the status bar.
    setGeometry(8, 8, std::max(0, Area->width() - 308 - 16), std::max(0, Area->height() - 19 - 16));
}
