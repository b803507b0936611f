// The selection dialog on its own: modes, keys, double click, size limits, lists.
#include "_archive.h"
#include "_prompts.h"
#include "_settings.h"
#include "prompts.h"
#include "set_dialog.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Runs the dialog modally in `mode`; `act` runs once it is on screen.
bool RunModal(TSetDialog& d, int mode, const std::function<void()>& act, int width = 10, int height = 5) {
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitForWindowExposed(&d);
        act();
        // A dialog that is still open after the action is closed as cancelled.
        if (d.isVisible()) d.reject();
    });
    return d.ShowMode(mode, width, height);
}

QWidget* Focused(TSetDialog& d) { return d.focusWidget(); }
}  // namespace

TEST(SetDialog, ModesShowTheirPanelCaptionAndFocus) {
    TSetDialog d;
    struct TCase {
        int Mode;
        const char* Caption;
        QWidget* Panel;
        QWidget* Focus;
    };
    const TCase cases[] = {
        {1, "Set map size", d.SetMapSize_Menu, d.SetMapSize_Width},
        {2, "Shift map", d.ShiftMap_Menu, d.ShiftMap_NumTiles},
        {3, "Select level", d.LevelSelection_Menu, d.LevelSelection_List},
        {4, "Select Tileset", d.TilesetSelection_Menu, d.TilesetSelection_List},
        {5, "Map size", d.SetMapSize_Menu, d.SetMapSize_Width},
    };
    for (const TCase& c : cases) {
        QWidget* focus = nullptr;
        std::vector<QWidget*> visible;
        RunModal(d, c.Mode, [&] {
            focus = Focused(d);
            for (QWidget* p : {static_cast<QWidget*>(d.SetMapSize_Menu), static_cast<QWidget*>(d.ShiftMap_Menu),
                               static_cast<QWidget*>(d.LevelSelection_Menu), static_cast<QWidget*>(d.TilesetSelection_Menu)})
                if (p->isVisible()) visible.push_back(p);
        });
        EXPECT_EQ(d.windowTitle(), c.Caption);
        EXPECT_EQ(d.Mode, c.Mode);
        EXPECT_EQ(visible, std::vector<QWidget*>{c.Panel}) << c.Caption;
        EXPECT_EQ(focus, c.Focus) << c.Caption;
        // The designed 176 x 159, wider where the window's frame needs room for the caption.
        EXPECT_EQ(d.size(), QSize(std::max(176, TitleWidth(c.Caption)), 159)) << c.Caption;
    }
}

TEST(SetDialog, EnterConfirmsEscapeCancelsFromAnyControl) {
    TSetDialog d;
    EXPECT_TRUE(RunModal(d, 1, [&] { QTest::keyClick(d.SetMapSize_Height, Qt::Key_Return); }));
    EXPECT_TRUE(RunModal(d, 2, [&] { QTest::keyClick(d.ShiftMap_NumTiles, Qt::Key_Enter); }));
    EXPECT_FALSE(RunModal(d, 1, [&] { QTest::keyClick(d.SetMapSize_Width, Qt::Key_Escape); }));
    EXPECT_TRUE(RunModal(d, 3, [&] { QTest::keyClick(d.LevelSelection_List, Qt::Key_Return); }));
    EXPECT_FALSE(RunModal(d, 1, [&] { QTest::mouseClick(d.BtnCancel, Qt::LeftButton); }));
    EXPECT_TRUE(RunModal(d, 1, [&] { QTest::mouseClick(d.BtnOK, Qt::LeftButton); }));
}

// A double click reaches a widget as press, release, double click, release.
TEST(SetDialog, DoubleClickInAListConfirms) {
    TSetDialog d;
    for (const char* name : {"E1", "E2", "E3"}) d.LevelSelection_List->addItem(name);
    for (const char* name : {"Rock", "Ice"}) d.TilesetSelection_List->addItem(name);
    bool ok = RunModal(d, 3, [&] {
        QListWidget* list = d.LevelSelection_List;
        const QRect r = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(d.SelectedLevel(), 2);
    ok = RunModal(d, 4, [&] {
        QListWidget* list = d.TilesetSelection_List;
        const QRect r = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(d.SelectedTileset(), 1);
}

TEST(SetDialog, SizeFieldsRunFromOneToTheLargestLevel) {
    TSetDialog d;
    EXPECT_EQ(d.SetMapSize_Width->minimum(), 1);
    EXPECT_EQ(d.SetMapSize_Width->maximum(), 264);
    EXPECT_EQ(d.SetMapSize_Height->minimum(), 1);
    EXPECT_EQ(d.SetMapSize_Height->maximum(), 136);
    EXPECT_EQ(d.ShiftMap_NumTiles->maximum(), 128);
    // Mode 1 shows the level's size; a level size of 0 cannot show (or give) 0.
    RunModal(d, 1, [] {}, 0, 0);
    EXPECT_EQ(d.SetMapSize_Width->value(), 1);
    EXPECT_EQ(d.SetMapSize_Height->value(), 1);
    // A typed number above the limit stops at the limit: no digit is lost (300 would otherwise
    // leave 30 and cut the level to 30 columns).
    struct TTyped {
        QSpinBox* Field;
        const char* Keys;
        int Want;
    };
    for (const TTyped& t : {TTyped{d.SetMapSize_Width, "300", 264}, TTyped{d.SetMapSize_Width, "265", 264},
                            TTyped{d.SetMapSize_Width, "99999999999999999999", 264},
                            TTyped{d.SetMapSize_Width, "263", 263}, TTyped{d.SetMapSize_Height, "999", 136},
                            TTyped{d.SetMapSize_Height, "137", 136}}) {
        SCOPED_TRACE(t.Keys);
        EXPECT_TRUE(RunModal(d, 1, [&] {
            t.Field->selectAll();
            QTest::keyClicks(t.Field, t.Keys);
            QTest::keyClick(t.Field, Qt::Key_Return);
        }));
        EXPECT_EQ(t.Field->value(), t.Want);
    }
    // The shift distance likewise stops at 128.
    EXPECT_TRUE(RunModal(d, 2, [&] {
        d.ShiftMap_NumTiles->selectAll();
        QTest::keyClicks(d.ShiftMap_NumTiles, "500");
        QTest::keyClick(d.ShiftMap_NumTiles, Qt::Key_Return);
    }));
    EXPECT_EQ(d.ShiftMap_NumTiles->value(), 128);
    // Mode 5 keeps what was entered last.
    d.SetMapSize_Width->setValue(77);
    RunModal(d, 5, [] {});
    EXPECT_EQ(d.SetMapSize_Width->value(), 77);
}

TEST(SetDialog, ShiftDirectionIsTheLastClickedButtonsTag) {
    TSetDialog d;
    EXPECT_EQ(d.ShiftDirection, 0);
    EXPECT_TRUE(d.ShiftMap_RbLeft->isChecked());
    struct TCase {
        QRadioButton* Button;
        int Tag;
    };
    for (const TCase& c : {TCase{d.ShiftMap_RbUp, 1}, TCase{d.ShiftMap_RbDown, 3}, TCase{d.ShiftMap_RbRight, 2},
                           TCase{d.ShiftMap_RbLeft, 0}}) {
        RunModal(d, 2, [&] {
            QTest::mouseClick(c.Button, Qt::LeftButton, Qt::NoModifier, QPoint(6, c.Button->height() / 2));
            QTest::keyClick(&d, Qt::Key_Return);
        });
        EXPECT_EQ(d.ShiftDirection, c.Tag);
    }
}

TEST(SetDialog, ListsHoldTheReleasesLevelsAndTilesetsInOrder) {
    TSettings settings;
    TScriptedPrompts prompts;
    TArchive archive(settings, prompts);
    for (const char* name : {"Meadow 1", "Meadow 2", "Castle 1"}) archive.Levels.push_back({name, 0});
    for (const char* name : {"Meadow", "Castle"}) archive.Tilesets.push_back({name, 0, 0});
    TSetDialog d;
    d.FillLists(archive);
    ASSERT_EQ(d.LevelSelection_List->count(), 3);
    EXPECT_EQ(d.LevelSelection_List->item(2)->text(), "Castle 1");
    EXPECT_EQ(d.SelectedLevel(), 0);
    ASSERT_EQ(d.TilesetSelection_List->count(), 2);
    EXPECT_EQ(d.TilesetSelection_List->item(1)->text(), "Castle");
    EXPECT_EQ(d.SelectedTileset(), 0);
}

// Names show whole: the columns are as wide as the longest name and the dialog grows for them;
// the size and shift modes keep the designed size.
TEST(SetDialog, ListsShowEveryNameWhole) {
    TSettings settings;
    TScriptedPrompts prompts;
    TArchive archive(settings, prompts);
    for (const char* name : {"Green Hills", "Mossy Caves", "Treetop Run", "Castle Gate", "Dungeon",
                             "Tower Climb", "Crystal Grotto", "Underground Lake", "The Deep Maze"})
        archive.Levels.push_back({name, 0});
    for (const char* name : {"Meadow", "Castle of the Night Sky"}) archive.Tilesets.push_back({name, 0, 0});
    TSetDialog d;
    d.FillLists(archive);
    for (auto [mode, list] : {std::pair{3, d.LevelSelection_List}, std::pair{4, d.TilesetSelection_List}}) {
        SCOPED_TRACE(mode);
        std::vector<std::pair<QRect, int>> items;   // where each name is, and its width
        QRect viewport;
        // The list captured by name: clang before 16 cannot capture a structured binding.
        RunModal(d, mode, [&, list = list] {
            viewport = list->viewport()->rect();
            for (int i = 0; i < list->count(); ++i)
                items.push_back({list->visualItemRect(list->item(i)),
                                 list->fontMetrics().horizontalAdvance(list->item(i)->text())});
        });
        EXPECT_GT(d.width(), 176);
        EXPECT_EQ(d.height(), 159);
        for (const auto& [rect, textWidth] : items) {
            EXPECT_GE(rect.width(), textWidth + 4);
            EXPECT_TRUE(viewport.contains(rect)) << "every name of this release is in view";
        }
        EXPECT_TRUE(d.rect().contains(d.BtnOK->geometry()));
        EXPECT_TRUE(d.rect().contains(d.BtnCancel->geometry()));
    }
    // The buttons stay side by side in the middle.
    RunModal(d, 1, [] {});
    EXPECT_EQ(d.height(), 159);
    EXPECT_EQ(d.BtnOK->pos(), QPoint(d.width() / 2 - 80, 128));
    EXPECT_EQ(d.BtnCancel->pos(), QPoint(d.width() / 2 + 5, 128));
    EXPECT_EQ(d.BtnCancel->x() - d.BtnOK->x(), 85);
}
