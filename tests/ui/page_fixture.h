#pragma once
// The side pages and the property windows driven as a user drives them: a level with objects,
// doors, switches, locks and transformation blocks of every kind the pages treat apart, and the
// few gestures the tests repeat (typing into a spin edit, choosing an entry, clicking a list).
#include "editor_fixture.h"
#include "spin_edit.h"
#include "tool_run.h"
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>

// Level 0 "Pages" (120 x 50, tileset 0 of 40 tiles):
//   sprites 0 START, 1 SLIME (default behaviour 7), 2 unnamed, 3 BAT (default behaviour 3),
//     5 KEY (default behaviour 60, beyond the behaviour list);
//   objects: slot 0 START at (16, 32), slot 1 BAT at (37, 250) with behaviour 9, slot 2 of the
//     unnamed type 2, slot 3 of type 40 (beyond the sprite table);
//   borders left 0, top 0, right 100, bottom 40; capsule count 3; finish at (200, 64) pixels;
//   doors 0 and 1 (a pair) and doors 2 and 3;
//   switches: 0 of kind 3 (block 1), 1 of kind 4 (area 2, 3, 2 x 2), 2 of kind 7;
//   locks: 0 green (block 0), 1 of colour 7 with target 5 (beyond the blocks);
//   transformation blocks: B 0 2 x 1 at (1, 1), B 1 6 x 2 at (4, 4).
// Level 1 "Odd" (4 x 3): 37 bytes of transformation block data, no doors, switches or locks.
inline TGameDescription PagesGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, {30, 31, 32, 33, 34}));
    TLevelData& l = g.AddLevel("Pages", 0, 120, 50).Level;
    for (int x = 0; x < 120; ++x) l.SetBackground(x, 49, 3);
    TLevelBlock& b = *l.Block;
    b.BorderRight = 100;
    b.BorderBottom = 40;
    b.CapsuleCount = 3;
    b.FinishX = 200;
    b.FinishY = 64;
    l.SetSprite(0, "START", 16, 32, 0);
    l.SetSprite(1, "SLIME", 16, 16, 7);
    l.SetSprite(3, "BAT", 16, 8, 3);
    l.SetSprite(5, "KEY", 16, 16, 60);
    l.AddObject(0, 16, 32, 0);
    l.AddObject(3, 37, 250, 9);
    l.AddObject(2, 64, 64, 4);
    l.AddObject(40, 80, 80, 5);
    l.AddDoorPair(2, 5, 10, 8, 2);
    l.AddDoorPair(20, 30, 40, 30);
    l.AddSwitch(3, 4, 3, 1);
    l.AddSwitch(5, 6, 4, 2, 3, 2, 2);
    l.AddSwitch(7, 7, 7, 11, 12);
    l.AddLock(8, 9, 2, 0);
    l.AddLock(9, 9, 7, 5);
    l.AddTransBlock(1, 1, 2, 1, {3, 4});
    std::vector<uint16_t> tiles;
    for (uint16_t t = 0; t < 12; ++t) tiles.push_back(uint16_t(20 + t));
    l.AddTransBlock(4, 4, 6, 2, tiles);

    TLevelData& odd = g.AddLevel("Odd", 0, 4, 3).Level;
    odd.AddTransBlock(0, 0, 1, 1, {7});   // 16 bytes
    odd.TransData.append(QByteArray(21, '\x05'));
    return g;
}
enum { PagesLevel = 0, OddLevel = 1 };

// Types into a spin edit as a user does, replacing its text.
inline void Type(QSpinBox* spin, const QString& text) {
    spin->selectAll();
    QTest::keyClicks(spin, text);
}
// Leaves the spin edit: its limits take effect.
inline void LeaveField(QSpinBox* spin) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin, &out);
}
// The user's choice of an entry of a drop-down list.
inline void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}
inline QPoint EntryPoint(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    return list->visualItemRect(list->item(row)).center();
}
inline void ClickEntry(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, EntryPoint(list, row));
}
inline void DoubleClickEntry(QListWidget* list, int row) {
    const QPoint p = EntryPoint(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
}
inline QStringList Entries(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}
inline QStringList Entries(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// The archive as it is after level `level` was saved as `data`.
inline QByteArray ArchiveWithLevel(const TTempGame& game, int level, const TLevelData& data) {
    QByteArray archive = game.Game.BuildArchive();
    const TGameLayout layout = game.Game.Layout();
    const QByteArray record = BuildLevelRecord(data);
    archive.replace(int(layout.LevelOffset[level]), record.size(), record);
    return archive;
}

// The level block of level `level` as `quorbel-tool export` writes it from the game's archive.
inline QByteArray ExportedBlock(const TTempGame& game, int level) {
    const QString tool = game.Path("quorbel-tool");
    if (!QFile::exists(tool)) {
        QFile::copy(BuiltTool(), tool);
        QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
    }
    const QString out = game.Path("exported.qbl");
    QFile::remove(out);
    const TToolRun run = RunTool(tool, {"export", QString::number(level), out}, game.Folder);
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    const QByteArray file = game.ReadFile("exported.qbl");
    // "QBL", the tileset byte, height, width, the two planes, then the block.
    if (file.size() < 8) return QByteArray();
    const int h = uint8_t(file[4]) | (uint8_t(file[5]) << 8);
    const int w = uint8_t(file[6]) | (uint8_t(file[7]) << 8);
    return file.mid(8 + 3 * w * h, LevelBlockSize);
}

// Whether the map view shows what the whole-level picture shows under it (no door selected).
inline bool ViewShowsTheLevel(TEditorFixture& f) {
    TMainWindow& w = f.W();
    const QImage whole = f.Engine->Renderer.RenderLevelPicture(w.CurrentRenderSettings());
    const QImage expected = whole.copy(32 * w.View().ScrollX, 32 * w.View().ScrollY, 32 * w.View().ViewWidth, 32 * w.View().ViewHeight);
    return w.View().MapCanvas->Picture.convertToFormat(QImage::Format_RGB32) ==
           expected.convertToFormat(QImage::Format_RGB32);
}

inline QByteArray BlockBytes(const TLevelBlock& b) {
    return QByteArray(reinterpret_cast<const char*>(&b), sizeof b);
}

class PagesTest : public ::testing::Test {
protected:
    PagesTest() : F(PagesGame()) {}
    TEditorFixture F;
    TMainWindow& W() { return F.W(); }
    TMap& M() { return F.Map(); }
    TLevelBlock& B() { return F.Map().Block; }
    // The level as the fixture game holds it (before any edit).
    TLevelData Original(int level = PagesLevel) const { return F.Game.Game.Levels[level].Level; }
    void Open(int level = PagesLevel) { W().OpenLevel(level); }
    void ShowPage(int page) {
        W().EditorPages->setCurrentIndex(page);
        QApplication::processEvents();
    }
    // Saves into the level's slot and checks that exactly `expected` reached the archive.
    void ExpectSavedAs(const TLevelData& expected, int level = PagesLevel) {
        W().Savemap1Click();
        EXPECT_EQ(F.Game.ReadArchive(), ArchiveWithLevel(F.Game, level, expected));
    }
};
