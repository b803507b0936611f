// "Undo covers items": every item operation of the level model as an undo step in the one history
// with the tile steps. Undo gives back the level block and the transformation block data byte for
// byte as before the edit, redo as after it, in the order the edits were made; a value typed digit
// by digit is one step; the bound of the history drops whole steps only; new, load, import,
// resize and shift empty it.
#include "engine_fixture.h"
#include "map_fixture.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using TOp = std::function<TEdit(TMap&)>;

// Where two item spaces first differ (-1: nowhere), so that a failure names the byte.
int Diff(const std::string& a, const std::string& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return at.first == a.end() && at.second == b.end() ? -1 : int(at.first - a.begin());
}

// A 20 x 10 level as the items tests have it (4 doors, 3 switches, 2 locks, objects in slots 0
// and 1, one palette animation, 2 transformation blocks), every record with bytes of its own so
// that a change shows, and items recorded in the history.
struct TUndoBench : TMapBench {
    TUndoBench() : TMapBench(20, 10) {
        for (int i = 0; i < 4; ++i) Map.AddDoor();
        for (int i = 0; i < 3; ++i) Map.AddSwitch();
        for (int i = 0; i < 2; ++i) Map.AddLock();
        for (int i = 0; i < 4; ++i) Map.SetDoorEntrance(i, i, i + 1, i + 2, i + 3, false);
        Map.SetObjectType(0, 0);
        Map.SetObjectType(1, 2);
        Map.PlaceObject(1, 40, 30);
        Map.SetObjectField(1, TObjectField::Var3, 500);
        Map.SetPaletteAnimCount(1);
        const uint16_t data[] = {1, 1, 2, 1, 4, 0, 0, 7, 8, 3, 4, 1, 1, 2, 0, 0, 9};
        std::memcpy(Map.TransBlockData, data, sizeof data);
        Map.TransBlockDataSize = sizeof data;
        Map.Block.TransBlockCount = 2;
        Map.IndexTransBlocks();
        Map.ResetUndo();
        Map.UndoItems = true;
        Map.RefreshFlags = 0;
        Map.MarkSaved();
    }
    int Steps() {   // how many steps Undo can take back, the level left as it is
        int n = 0;
        const std::string state = ItemSpace();
        while (Map.UndoPos != Map.UndoOldest) Map.Undo(), ++n;
        for (int i = 0; i < n; ++i) Map.Redo();
        EXPECT_EQ(Diff(ItemSpace(), state), -1);
        return n;
    }
    // The level block, the transformation block data and its index, as one string.
    std::string ItemSpace() const {
        std::string s(reinterpret_cast<const char*>(&Map.Block), sizeof Map.Block);
        s.append(reinterpret_cast<const char*>(Map.TransBlockData), sizeof Map.TransBlockData);
        s.append(reinterpret_cast<const char*>(Map.TransBlocks), sizeof Map.TransBlocks);
        s += char(Map.TransBlockIndexed);
        return s;
    }
};

TStepName Name(TStepKind kind, int index, int field = 0) { return TStepName{kind, uint8_t(field), uint16_t(index)}; }


}  // namespace

// Every kind of item operation, between two tile steps: undo takes back the tile painted after
// it, then the item edit (the item space as before, byte for byte, its lists and pages told),
// then the tile painted before; redo brings them back in the same order (the item space as after).
// With the option off the same operation records nothing and writes the same bytes.
TEST(MapItemUndo, EveryItemOperationIsAStepInOrderWithTheTiles) {
    struct TCase {
        const char* Name;
        TOp Op;
        TStepName Step;
        uint8_t Flags;   // what shows the record: refreshed after undo and redo
        std::function<void(TMap&)> Prepare = {};   // the level as the case needs it
    };
    using K = TStepKind;
    const TCase cases[] = {
        {"object placed in a free slot", [](TMap& m) { return m.PlaceObject(7, 100, 60); }, Name(K::ObjectPlace, 7), rfObjects},
        {"object moved", [](TMap& m) { return m.PlaceObject(1, 300, 2); }, Name(K::ObjectPlace, 1), rfObjects},
        {"object copied",
         [](TMap& m) { return m.AddObjectCopy(1, 8, 8) == 2 ? TEdit::Changed : TEdit::Refused; },
         Name(K::ObjectCopy, 2, 1), rfObjects},
        {"object cleared", [](TMap& m) { return m.ClearObject(1); }, Name(K::ObjectClear, 1), rfObjects},
        {"object type of a free slot (and its default behaviour)", [](TMap& m) { return m.SetObjectType(5, 3); },
         Name(K::ObjectField, 5, int(TObjectField::ObjType)), rfObjects,
         [](TMap& m) { m.Block.Sprites[3].Props[0] = 9; }},
        {"object behaviour", [](TMap& m) { return m.SetObjectField(1, TObjectField::Behavior, 4); },
         Name(K::ObjectField, 1, int(TObjectField::Behavior)), rfObjects},
        {"object byte property", [](TMap& m) { return m.SetObjectField(1, TObjectField::Var1, 300); },
         Name(K::ObjectField, 1, int(TObjectField::Var1)), rfObjects},
        {"object word property", [](TMap& m) { return m.SetObjectField(1, TObjectField::Var5, 0x1234); },
         Name(K::ObjectField, 1, int(TObjectField::Var5)), rfObjects},
        {"add door", &TMap::AddDoor, Name(K::DoorAdd, 4), rfDoors},
        {"remove last door", &TMap::RemoveLastDoor, Name(K::DoorRemove, 3), rfDoors},
        {"door entrance with the partner's destination",
         [](TMap& m) { return m.SetDoorEntrance(2, 9, 8, 5, 6, true); }, Name(K::DoorEntrance, 2), rfDoors},
        {"door entrance alone", [](TMap& m) { return m.SetDoorEntrance(3, 1, 1, 1, 1, false); },
         Name(K::DoorEntrance, 3), rfDoors},
        {"door destination", [](TMap& m) { return m.SetDoorDestination(1, 40, 50); }, Name(K::DoorDestination, 1), rfDoors},
        {"door border", [](TMap& m) { return m.SetDoorField(1, TDoorField::BorderTop, 3); },
         Name(K::DoorField, 1, int(TDoorField::BorderTop)), rfDoors},
        {"add switch", &TMap::AddSwitch, Name(K::SwitchAdd, 3), rfSwitches},
        {"remove last switch", &TMap::RemoveLastSwitch, Name(K::SwitchRemove, 2), rfSwitches},
        {"switch position", [](TMap& m) { return m.SetSwitchPosition(2, 7, 8); }, Name(K::SwitchPosition, 2), rfSwitches},
        {"switch kind (and its properties cleared)", [](TMap& m) { return m.SetSwitchKind(2, 4); },
         Name(K::SwitchField, 2, int(TSwitchField::Kind)), rfSwitches,
         [](TMap& m) {
             m.Block.Switches[2].Var1 = 5;
             m.Block.Switches[2].Var2 = 6;
         }},
        {"switch property", [](TMap& m) { return m.SetSwitchField(2, TSwitchField::Var2, 9); },
         Name(K::SwitchField, 2, int(TSwitchField::Var2)), rfSwitches},
        {"add lock", &TMap::AddLock, Name(K::LockAdd, 2), rfLocks},
        {"remove last lock", &TMap::RemoveLastLock, Name(K::LockRemove, 1), rfLocks},
        {"lock position (and its corner)", [](TMap& m) { return m.SetLockPosition(1, 5, 6); },
         Name(K::LockPosition, 1), rfLocks},
        {"lock colour", [](TMap& m) { return m.SetLockField(1, TLockField::Color, 2); },
         Name(K::LockField, 1, int(TLockField::Color)), rfLocks},
        {"lock target", [](TMap& m) { return m.SetLockField(1, TLockField::TransBlock, 1); },
         Name(K::LockField, 1, int(TLockField::TransBlock)), rfLocks},
        {"capsule count", [](TMap& m) { return m.SetLevelField(TLevelField::CapsuleCount, 12); },
         Name(K::LevelField, 0, int(TLevelField::CapsuleCount)), rfOther},
        {"level border", [](TMap& m) { return m.SetLevelField(TLevelField::BorderRight, 15); },
         Name(K::LevelField, 0, int(TLevelField::BorderRight)), rfOther},
        {"finish position", [](TMap& m) { return m.SetLevelField(TLevelField::FinishY, 160); },
         Name(K::LevelField, 0, int(TLevelField::FinishY)), rfOther},
        {"tile range first", [](TMap& m) { return m.SetTileClassFirst(tcLadder, 40); }, Name(K::TileClass, tcLadder, 0), 0},
        {"item kind last", [](TMap& m) { return m.SetTileClassLast(tcCapsuleItem + 2, 45); },
         Name(K::TileClass, tcCapsuleItem + 2, 1), 0},
        {"solid tiles end", [](TMap& m) { return m.SetTileClassLast(tcSolid, 300); }, Name(K::TileClass, tcSolid, 1), 0},
        {"animation first", [](TMap& m) { return m.SetTileClassFirst(tcAnimation0 + 3, 77); },
         Name(K::TileClass, tcAnimation0 + 3, 0), 0},
        {"hurting tile", [](TMap& m) { return m.SetTileHurts(33, true); }, Name(K::TileHurts, 33), 0},
        {"tile animation count", [](TMap& m) { return m.SetTileAnimCount(4); }, Name(K::TileAnimCount, 0), 0},
        {"palette animation count", [](TMap& m) { return m.SetPaletteAnimCount(3); }, Name(K::PaletteAnimCount, 0), 0},
        {"palette animation first colour (and its copy)", [](TMap& m) { return m.SetPaletteAnimFirst(0, 17); },
         Name(K::PaletteAnim, 0, 0), 0},
        {"palette animation last colour", [](TMap& m) { return m.SetPaletteAnimLast(0, 200); },
         Name(K::PaletteAnim, 0, 1), 0},
        {"sprite property", [](TMap& m) { return m.SetSpriteProp(4, 101, 12); }, Name(K::SpriteProp, 4, 101), 0},
        {"raw value A", [](TMap& m) { return m.SetRawValueA(12, 5); }, Name(K::RawValueA, 12), 0},
        {"raw value B", [](TMap& m) { return m.SetRawValueB(569, 0xABCD); }, Name(K::RawValueB, 569), 0},
        // The block's width grows past the data: the index loses block 1, and gets it back.
        {"block word (and the blocks indexed again)", [](TMap& m) { return m.SetTransBlockWord(9, 40); },
         Name(K::TransBlockWord, 9), rfTransBlocks | rfSwitches | rfLocks},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Off: the operation records nothing and writes what it writes when on.
        std::string afterOff;
        {
            TUndoBench off;
            off.Map.UndoItems = false;
            if (c.Prepare) c.Prepare(off.Map);
            off.Map.FillArea(0, 0, 1, 1, 7);
            const uint32_t pos = off.Map.UndoPos;
            ASSERT_EQ(c.Op(off.Map), TEdit::Changed);
            EXPECT_EQ(off.Map.UndoPos, pos);
            EXPECT_EQ(off.Map.UndoStepName(), Name(K::Painting, 0));
            afterOff = off.ItemSpace();
        }
        TUndoBench b;
        if (c.Prepare) c.Prepare(b.Map);
        b.Map.FillArea(0, 0, 1, 1, 7);   // a tile step before
        const std::string before = b.ItemSpace();
        const uint64_t changes = b.Map.ChangeCount;

        ASSERT_EQ(c.Op(b.Map), TEdit::Changed);
        const std::string after = b.ItemSpace();
        ASSERT_NE(after, before);
        EXPECT_EQ(Diff(after, afterOff), -1);
        EXPECT_EQ(b.Map.UndoStepName(), c.Step);
        EXPECT_TRUE(b.View.UndoEnabled);
        EXPECT_FALSE(b.View.RedoEnabled);
        b.Map.FillArea(1, 0, 1, 1, 8);   // a tile step after
        EXPECT_EQ(b.Map.UndoStepName(), Name(K::Painting, 0));

        b.Map.Undo();
        EXPECT_EQ(b.Bg(1, 0), 0);
        EXPECT_EQ(Diff(b.ItemSpace(), after), -1);
        EXPECT_EQ(b.Map.RedoStepName(), Name(K::Painting, 0));
        b.Map.RefreshFlags = 0;
        b.Map.Undo();
        EXPECT_EQ(Diff(b.ItemSpace(), before), -1);
        EXPECT_EQ(b.Bg(0, 0), 7);
        EXPECT_EQ(b.Map.RefreshFlags, c.Flags);
        EXPECT_EQ(b.Map.RedoStepName(), c.Step);
        EXPECT_EQ(b.Map.UndoStepName(), Name(K::Painting, 0));
        b.Map.Undo();
        EXPECT_EQ(b.Bg(0, 0), 0);
        EXPECT_FALSE(b.View.UndoEnabled);
        // Undo and redo are changes of the level too.
        EXPECT_GT(b.Map.ChangeCount, changes);

        b.Map.Redo();
        EXPECT_EQ(b.Bg(0, 0), 7);
        EXPECT_EQ(Diff(b.ItemSpace(), before), -1);
        b.Map.RefreshFlags = 0;
        b.Map.Redo();
        EXPECT_EQ(Diff(b.ItemSpace(), after), -1);
        EXPECT_EQ(b.Map.RefreshFlags, c.Flags);
        EXPECT_EQ(b.Bg(1, 0), 0);
        b.Map.Redo();
        EXPECT_EQ(b.Bg(1, 0), 8);
        EXPECT_FALSE(b.View.RedoEnabled);

        // An item edit after an undo discards the redo history, as a tile edit does.
        b.Map.Undo();
        b.Map.Undo();
        EXPECT_EQ(b.Map.SetRawValueA(0, 4242), TEdit::Changed);
        EXPECT_FALSE(b.View.RedoEnabled);
        b.Map.Redo();
        EXPECT_EQ(b.Bg(1, 0), 0);
        b.Map.Undo();
        EXPECT_EQ(Diff(b.ItemSpace(), before), -1);
    }
}

// The statistics follow every undo and redo: item tiles painted and taken back, the item kinds'
// tiles changed, objects cleared; each time they are what counting the whole level gives.
TEST(MapItemUndo, TheStatisticsFollowUndoAndRedo) {
    TMapBench b(20, 10, {20, 21, 22, 23});
    b.Map.UndoItems = true;
    b.Map.SetTileClassFirst(tcCapsuleItem, 20);
    b.Map.SetTileClassLast(tcCapsuleItem, 21);
    b.Map.SetTileClassFirst(tcCapsuleItem + 1, 22);
    b.Map.SetTileClassLast(tcCapsuleItem + 1, 23);
    b.Map.SetObjectType(0, 0);
    b.Map.SetObjectType(1, 0);
    b.Map.FillArea(0, 0, 4, 2, 20);   // 8 capsules
    b.Map.FillArea(5, 5, 3, 1, 22);   // 3 treasures of 100
    b.Map.UpdateStats();              // as the release of a stroke does
    b.Map.SetTileClassLast(tcCapsuleItem, 20);   // no capsule left
    b.Map.ClearObject(1);
    b.Map.FillArea(1, 1, 2, 1, 23);
    b.Map.FillArea(0, 0, 1, 1, TileErase);
    auto same = [&](const char* when) {
        const TMapStats followed = b.Map.Stats;
        b.Map.UpdateStats();
        EXPECT_EQ(std::memcmp(&followed, &b.Map.Stats, sizeof followed), 0)
            << when << ": caps " << followed.Caps << " vs " << b.Map.Stats.Caps << ", treasures "
            << followed.Treasures << " vs " << b.Map.Stats.Treasures << ", points " << followed.Points
            << " vs " << b.Map.Stats.Points << ", objects " << followed.Objects << " vs " << b.Map.Stats.Objects;
    };
    while (b.Map.UndoPos != b.Map.UndoOldest) {
        b.Map.Undo();
        same("undo");
    }
    EXPECT_EQ(b.Map.Stats.Caps, 0);
    while (b.Map.UndoPos != b.Map.UndoTop) {
        b.Map.Redo();
        same("redo");
    }
    EXPECT_EQ(b.Map.Stats.Treasures, 3 + 2);
    EXPECT_EQ(b.Map.Stats.Objects, 1);
}

// A value typed digit by digit (each digit stored at once) is one step; so is a value stepped
// with a field's arrows. The value's commit ends it: the next edit of the field is a step of its
// own, and so is the edit of another field or record, and anything after an undo.
TEST(MapItemUndo, ATypedValueIsOneStep) {
    TUndoBench b;
    const uint32_t original = b.Map.ObjectField(1, TObjectField::Var3);
    auto type = [&](int slot, TObjectField f, uint32_t value, bool continues) {
        const TTypingJoin join(b.Map, continues);
        return b.Map.SetObjectField(slot, f, value);
    };
    // "1", "12", "123", "1234": the low byte alone changes at first, then both.
    type(1, TObjectField::Var3, 1, false);
    type(1, TObjectField::Var3, 12, true);
    type(1, TObjectField::Var3, 123, true);
    type(1, TObjectField::Var3, 1234, true);
    EXPECT_FALSE(b.Map.JoinTyping);
    EXPECT_EQ(b.Steps(), 1);
    b.Map.Undo();
    EXPECT_EQ(b.Map.ObjectField(1, TObjectField::Var3), original);
    b.Map.Redo();
    EXPECT_EQ(b.Map.ObjectField(1, TObjectField::Var3), 1234u);

    // Committed: the same field again is a new step, whose typing joins it.
    type(1, TObjectField::Var3, 5, false);
    type(1, TObjectField::Var3, 56, true);
    EXPECT_EQ(b.Steps(), 2);
    // Another field, another record: steps of their own even while typing goes on.
    type(1, TObjectField::Var4, 7, true);
    type(0, TObjectField::Var4, 7, true);
    EXPECT_EQ(b.Steps(), 4);
    // A tile step between: the typing that goes on begins a new step.
    b.Map.FillArea(0, 0, 1, 1, 3);
    type(0, TObjectField::Var4, 78, true);
    EXPECT_EQ(b.Steps(), 6);
    // After an undo nothing joins the step before.
    b.Map.Undo();
    type(0, TObjectField::Var4, 79, true);
    EXPECT_EQ(b.Steps(), 6);
    b.Map.Undo();
    EXPECT_EQ(b.Map.ObjectField(0, TObjectField::Var4), 7u);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(0, 0), 0);
    b.Map.Undo();
    EXPECT_EQ(b.Map.ObjectField(0, TObjectField::Var4), 0u);
}

// Fields stored together (a step bracket) are one step, named after the first change; a value
// typed into one of them joins that step while the others stay as they are.
TEST(MapItemUndo, FieldsStoredTogetherAreOneStep) {
    TUndoBench b;
    b.Map.SetLevelField(TLevelField::FinishX, 200);
    const std::string before = b.ItemSpace();
    auto store = [&](uint32_t top, bool continues) {
        const TItemStep step(b.Map);
        for (TLevelField f : {TLevelField::BorderLeft, TLevelField::BorderTop, TLevelField::FinishX}) {
            const TTypingJoin join(b.Map, continues && f == TLevelField::BorderTop);
            const uint32_t v = f == TLevelField::BorderTop ? top : f == TLevelField::FinishX ? 192 : 0;
            b.Map.SetLevelField(f, v);
        }
    };
    store(1, false);   // the top border, and the finish position in whole cells
    store(12, true);
    EXPECT_EQ(b.Map.UndoStepName(), Name(TStepKind::LevelField, 0, int(TLevelField::BorderTop)));
    EXPECT_EQ(b.Steps(), 2);
    b.Map.Undo();
    EXPECT_EQ(Diff(b.ItemSpace(), before), -1);
    b.Map.Redo();
    EXPECT_EQ(b.Map.Block.BorderTop, 12);
    EXPECT_EQ(b.Map.Block.FinishX, 192);
    // Nested brackets are one step too.
    {
        const TItemStep outer(b.Map);
        b.Map.SetLevelField(TLevelField::CapsuleCount, 8);
        const TItemStep inner(b.Map);
        b.Map.AddLock();
    }
    b.Map.SetLevelField(TLevelField::CapsuleCount, 9);
    EXPECT_EQ(b.Steps(), 4);
}

// An item edit in the middle of a stroke is a step of its own; the stroke's tiles that follow it
// do not join it.
TEST(MapItemUndo, AnItemEditInsideAStrokeIsAStepOfItsOwn) {
    TUndoBench b;
    b.Map.BeginStroke();
    b.Map.FillArea(0, 0, 1, 1, 5);
    b.Map.SetLevelField(TLevelField::CapsuleCount, 3);
    b.Map.FillArea(1, 0, 1, 1, 5);
    b.Map.FillArea(2, 0, 1, 1, 5);
    b.Map.EndStroke();
    EXPECT_EQ(b.Steps(), 3);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(1, 0), 0);
    EXPECT_EQ(b.Bg(2, 0), 0);
    EXPECT_EQ(b.Map.Block.CapsuleCount, 3);
    b.Map.Undo();
    EXPECT_EQ(b.Map.Block.CapsuleCount, 0);
    EXPECT_EQ(b.Bg(0, 0), 5);
}

// The click that begins a double click is taken back by the fill only when it was a tile step
// at that cell: an item step there stays.
TEST(MapItemUndo, AFillKeepsAnItemStepBeforeIt) {
    TUndoBench b;
    b.Map.PlaceObject(1, 0, 0);
    b.Map.FloodFill(0, 0, 4);
    EXPECT_EQ(b.Map.Block.Objects[1].X, 0);
    EXPECT_EQ(b.Steps(), 2);
    EXPECT_EQ(b.Map.UndoStepName(), Name(TStepKind::Fill, 0));
}

// The tile steps are named after what made them.
TEST(MapItemUndo, TileStepsAreNamed) {
    TMapBench b(8, 8);
    for (int i = 0; i < 8; ++i) b.Engine->Tileset.WindowEdgeTiles[i] = uint16_t(20 + i);
    auto block = std::make_unique<TMapBlock>();
    b.Map.CopyBlock(0, 0, 2, 2, 0, true, *block);
    const std::pair<std::function<void()>, TStepKind> steps[] = {
        {[&] { b.Map.FillArea(2, 2, 2, 2, 255); }, TStepKind::Painting},
        {[&] { b.Map.TraceWindowEdge(1, 1); }, TStepKind::WindowEdge},
        {[&] { b.Map.PasteBlock(5, 5, 0, true, *block); }, TStepKind::BlockPlacement},
        {[&] { b.Map.FloodFill(7, 0, 9); }, TStepKind::Fill},
    };
    for (const auto& [step, kind] : steps) {
        step();
        EXPECT_EQ(b.Map.UndoStepName(), Name(kind, 0)) << int(kind);
    }
    for (int i = 3; i >= 0; --i) {
        b.Map.Undo();
        EXPECT_EQ(b.Map.RedoStepName(), Name(steps[i].second, 0));
    }
    EXPECT_EQ(b.Map.UndoStepName(), TStepName{});
}

// The item steps are named by the kind of record they changed, its number and the field: every
// item step has its words (a step of a kind missing from the table would show as "Undo"), and a
// field the kind does not have is a "value".
TEST(MapItemUndo, ItemStepsHaveTheirWords) {
    using K = TStepKind;
    for (int k = int(K::ObjectField); k <= int(K::LevelField); ++k) {
        if (K(k) != K::ObjectCopy) {
            EXPECT_FALSE(ItemStepText(Name(K(k), 0)).isEmpty()) << k;
        }
    }
    const std::pair<TStepName, const char*> names[] = {
        {Name(K::ObjectField, 3, int(TObjectField::Var3)), "Object 3 property 3"},
        {Name(K::ObjectField, 0, int(TObjectField::Y)), "Object 0 position"},
        {Name(K::ObjectField, 1, int(TObjectField::Behavior)), "Object 1 behavior"},
        {Name(K::ObjectPlace, 149), "Object 149 position"},
        {Name(K::ObjectClear, 7), "clearing Object 7"},
        {Name(K::DoorAdd, 2), "adding Door 2"},
        {Name(K::DoorRemove, 9), "removing Door 9"},
        {Name(K::DoorEntrance, 3), "Door 3 entrance"},
        {Name(K::DoorDestination, 1), "Door 1 destination"},
        {Name(K::DoorField, 4, int(TDoorField::DestY)), "Door 4 destination"},
        {Name(K::DoorField, 4, int(TDoorField::BorderTop)), "Door 4 top scrolling border"},
        {Name(K::SwitchAdd, 24), "adding Switch 24"},
        {Name(K::SwitchRemove, 0), "removing Switch 0"},
        {Name(K::SwitchPosition, 5), "Switch 5 position"},
        {Name(K::SwitchField, 5, int(TSwitchField::Kind)), "Switch 5 type"},
        {Name(K::SwitchField, 5, int(TSwitchField::AreaHeight)), "Switch 5 area height"},
        {Name(K::LockAdd, 14), "adding Lock 14"},
        {Name(K::LockRemove, 1), "removing Lock 1"},
        {Name(K::LockPosition, 2), "Lock 2 position"},
        {Name(K::LockField, 2, int(TLockField::CornerY)), "Lock 2 corner"},
        {Name(K::LockField, 2, int(TLockField::TransBlock)), "Lock 2 target"},
        {Name(K::LevelField, 0, int(TLevelField::CapsuleCount)), "capsule count"},
        {Name(K::LevelField, 0, int(TLevelField::FinishX)), "finish position X"},
        {Name(K::DoorField, 1, 10), "Door 1 value"},
        {Name(K::LevelField, 0, 200), "value"},
    };
    for (const auto& [step, text] : names) EXPECT_EQ(ItemStepText(step), QString(text)) << text;
    for (K other : {K::None, K::Painting, K::ObjectCopy, K::TileClass, K::TransBlockWord})
        EXPECT_TRUE(ItemStepText(Name(other, 1)).isNull()) << int(other);
}

namespace {

// Makes `steps` steps, step(i) making step i, each followed by a fingerprint of the level; then
// undoes as far as the history goes. Every undo must land on the fingerprint of an earlier step
// (whole steps only), down to the oldest held; redo brings every one back. Returns the steps held
// and fills `records` with the ring records each step took.
int CheckWholeSteps(TUndoBench& b, int steps, const std::function<void(int)>& step, std::vector<int>& records) {
    auto print = [&] {
        std::string s = b.ItemSpace();
        s.append(reinterpret_cast<const char*>(b.Map.Cells), sizeof(TMapCell) * MaxMapHeight * 20);
        return std::hash<std::string>()(s);
    };
    std::vector<size_t> prints;
    prints.push_back(print());
    for (int i = 0; i < steps; ++i) {
        const uint32_t pos = b.Map.UndoPos;
        step(i);
        records.push_back(int((b.Map.UndoPos + UndoCapacity - pos) % UndoCapacity));
        prints.push_back(print());
    }
    int undone = 0;
    while (b.Map.UndoPos != b.Map.UndoOldest) {
        b.Map.Undo();
        ++undone;
        if (print() != prints[size_t(steps - undone)]) {
            ADD_FAILURE() << "undo " << undone << " did not land on a whole step";
            return undone;
        }
    }
    while (b.Map.UndoPos != b.Map.UndoTop) b.Map.Redo();
    EXPECT_EQ(print(), prints.back());
    return undone;
}

}  // namespace

// Tile steps of three records and item steps of one and two, 40,000 in all: more than the ring
// holds. The ring drops the oldest steps whole and keeps the newest that fit in 65,535 records.
TEST(MapItemUndo, AFullRingDropsWholeStepsOfBothKinds) {
    TUndoBench b;
    const int steps = 40000;
    std::vector<int> records;
    const int held = CheckWholeSteps(b, steps, [&](int i) {
        switch (i % 8) {
        case 1: b.Map.AddDoor(); break;   // the door (changed since it was removed) and the count
        case 3: b.Map.SetDoorField(4, TDoorField::BorderTop, uint32_t(i)); break;
        case 5: b.Map.RemoveLastDoor(); break;
        case 7: b.Map.SetLevelField(TLevelField::CapsuleCount, uint32_t(i)); break;
        default: b.Map.FillArea(i % 17, i / 17 % 10, 3, 1, uint16_t(i % 200 + 1)); break;
        }
    }, records);
    EXPECT_EQ(records[9], 2);
    EXPECT_EQ(records[3], 1);
    int fit = 0, total = 0;
    while (fit < steps && total + records[size_t(steps - 1 - fit)] <= 65535) total += records[size_t(steps - 1 - fit++)];
    EXPECT_EQ(held, fit);
    EXPECT_LT(held, steps);
}

// Item steps of 44 bytes each fill the byte pool long before the ring: the pool drops the oldest
// steps whole, keeps as many as its bytes hold, and is written round its end.
TEST(MapItemUndo, AFullPoolDropsWholeSteps) {
    TUndoBench b;
    // Object 1 with no byte like a freed slot's: a copy and its clearing change all 44 bytes.
    TMapObject& o = b.Map.Block.Objects[1];
    std::memset(&o, 0x5A, sizeof o);
    o.ObjType = 2;
    const int steps = 14000;
    std::vector<int> records;
    const int held = CheckWholeSteps(b, steps, [&](int i) {
        if (i % 2)
            b.Map.ClearObject(2);
        else
            b.Map.AddObjectCopy(1, uint16_t(i), 7);
    }, records);
    EXPECT_EQ(records[0], 1);
    const int bytes = 1 + int(sizeof(TMapObject));   // a record's held bytes and their count
    EXPECT_LE(held * bytes, int(UndoPoolSize));
    EXPECT_GT((held + 2) * bytes, int(UndoPoolSize));
    EXPECT_GT(b.Map.UndoPoolHead, UndoPoolSize);   // round the end
}

// New, load, import, resize and shift empty the history, item steps and all; what is edited
// afterwards is recorded and undone as before.
TEST(MapItemUndo, NewLoadImportResizeAndShiftEmptyTheHistory) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/level.qbl";
    TTempGame game(SmallGame());
    TScriptedPrompts prompts;
    auto withGame = LoadEngine(game, prompts);
    const std::pair<const char*, std::function<void(TMap&)>> ops[] = {
        {"new", [](TMap& m) { m.NewLevel(0, 5, 5); }},
        {"import", [&](TMap& m) { m.ImportFile(file); }},
        {"resize", [](TMap& m) { m.Resize(8, 8); }},
        {"shift", [](TMap& m) { m.Shift(1, 1); }},
        {"load", [](TMap& m) { m.LoadFromArchive(0); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        const bool load = std::string(name) == "load";
        TUndoBench b;
        TMap& m = load ? withGame->Map : b.Map;
        if (load) {
            m.LoadFromArchive(1);
            m.SetViewListener(&b.View);
            m.UndoItems = true;
        }
        b.Map.ExportFile(file);
        m.SetLevelField(TLevelField::CapsuleCount, 5);
        m.FillArea(0, 0, 1, 1, 2);
        m.AddDoor();
        m.Undo();
        ASSERT_TRUE(b.View.UndoEnabled && b.View.RedoEnabled);
        op(m);
        EXPECT_FALSE(b.View.UndoEnabled);
        EXPECT_FALSE(b.View.RedoEnabled);
        EXPECT_EQ(m.UndoStepName(), TStepName{});
        EXPECT_EQ(m.RedoStepName(), TStepName{});
        const std::string block(reinterpret_cast<const char*>(&m.Block), sizeof m.Block);
        m.Undo();
        m.Redo();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m.Block), sizeof m.Block), block);
        EXPECT_EQ(m.UndoPos, 0u);
        EXPECT_EQ(m.UndoTop, 0u);
        // Recorded afresh.
        const uint16_t borders = m.Block.BorderTop;
        EXPECT_EQ(m.SetLevelField(TLevelField::BorderTop, borders + 1u), TEdit::Changed);
        m.Undo();
        EXPECT_EQ(m.Block.BorderTop, borders);
        EXPECT_FALSE(b.View.UndoEnabled);
        if (load) m.SetViewListener(nullptr);
    }
}
