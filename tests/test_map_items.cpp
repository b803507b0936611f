// Items and level-wide values edited through the level model: bounds, start values, the door
// partner rule, refresh flags, unsaved changes, stored widths, and that none of it is undone.
#include "map_fixture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using TOp = std::function<TEdit(TMap&)>;

// A 20 x 10 level with 4 doors, 3 switches, 2 locks, objects in slots 0 and 1, one palette
// animation, 2 transformation blocks, and nothing unsaved or waiting to be refreshed.
struct TItemsBench : TMapBench {
    // Fills the door, switch and lock tables through the model's own add calls, then writes the
    // transformation block words straight into the buffer. Since sizeof data is 34 bytes, or 17
    // words, word 16 is the last word of the data and word 17 lies past it.
    TItemsBench() : TMapBench(20, 10) {
        for (int i = 0; i < 4; ++i) Map.AddDoor();
        for (int i = 0; i < 3; ++i) Map.AddSwitch();
        for (int i = 0; i < 2; ++i) Map.AddLock();
        Map.SetObjectType(0, 0);
        Map.SetObjectType(1, 2);
        Map.SetPaletteAnimCount(1);
        // Block 0: 2 x 1 tiles at (1, 1); block 1: 1 x 1 tile at (3, 4).
        const uint16_t data[] = {1, 1, 2, 1, 4, 0, 0, 7, 8, 3, 4, 1, 1, 2, 0, 0, 9};
        std::memcpy(Map.TransBlockData, data, sizeof data);
        // The size is in bytes. The block count is set before IndexTransBlocks runs, so the walk
        // has a count to go by.
        Map.TransBlockDataSize = sizeof data;
        Map.Block.TransBlockCount = 2;
        Map.IndexTransBlocks();
        // Settling last means the setup's own edits leave no refresh flag and nothing unsaved for
        // the tests to see.
        Settle();
    }
    // Clears the refresh flags and marks the level saved. Tests call it again after edits of their
    // own, so that only the edit under test shows in the flags and the modified state.
    void Settle() {
        Map.RefreshFlags = 0;
        Map.MarkSaved();
    }
};

// Raw copy of the level block's bytes, padding included, so two images can be compared byte for
// byte with == and counted with DifferingBytes.
std::string BlockBytes(const TMap& m) { return std::string(reinterpret_cast<const char*>(&m.Block), sizeof m.Block); }

// Bytes of the level block in which two images differ.
int DifferingBytes(const std::string& a, const std::string& b) {
    // Walks the length of a only, so b must be at least as long. Both images come from BlockBytes
    // and so have the same size.
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

template <class T>
bool SameBytes(const T& a, const T& b) {
    // Compares every byte of the object, padding included. Records without operator== can be
    // checked this way, and bytes the editor does not know count too.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// A bad index, an unknown field, a value the level cannot hold or a full or empty table: the
// operation says so and the level stays exactly as it was, unsaved state and flags included.
TEST(MapItems, WhatLiesOutsideTheLevelIsRefusedAndChangesNothing) {
    struct TCase {
        const char* Name;
        TOp Op;
    };
    const TCase cases[] = {
        {"door -1", [](TMap& m) { return m.SetDoorField(-1, TDoorField::DestX, 1); }},
        {"door past the count", [](TMap& m) { return m.SetDoorEntrance(4, 1, 1, 2, 2, true); }},
        {"door past the table", [](TMap& m) { return m.SetDoorDestination(MaxDoors, 1, 1); }},
        {"unknown door field", [](TMap& m) { return m.SetDoorField(0, TDoorField(10), 1); }},
        {"switch past the count", [](TMap& m) { return m.SetSwitchPosition(3, 1, 1); }},
        {"switch kind past the count", [](TMap& m) { return m.SetSwitchKind(3, 4); }},
        {"switch -1", [](TMap& m) { return m.SetSwitchField(-1, TSwitchField::Var1, 1); }},
        {"lock past the count", [](TMap& m) { return m.SetLockPosition(2, 1, 1); }},
        {"lock field past the count", [](TMap& m) { return m.SetLockField(2, TLockField::Color, 1); }},
        {"object slot 150", [](TMap& m) { return m.PlaceObject(MaxObjects, 1, 1); }},
        {"object slot -1", [](TMap& m) { return m.SetObjectType(-1, 1); }},
        {"clear slot 150", [](TMap& m) { return m.ClearObject(MaxObjects); }},
        {"unknown object field", [](TMap& m) { return m.SetObjectField(0, TObjectField(9), 1); }},
        {"copy of slot 150",
         [](TMap& m) { return m.AddObjectCopy(MaxObjects, 1, 1) < 0 ? TEdit::Refused : TEdit::Changed; }},
        {"unknown level field", [](TMap& m) { return m.SetLevelField(TLevelField(7), 1); }},
        {"first solid tile", [](TMap& m) { return m.SetTileClassFirst(tcSolid, 3); }},
        {"first platform tile", [](TMap& m) { return m.SetTileClassFirst(tcPlatform, 3); }},
        {"first no-animation tile", [](TMap& m) { return m.SetTileClassFirst(tcNoAnimation, 3); }},
        {"tile class 36", [](TMap& m) { return m.SetTileClassLast(TileClassCount, 3); }},
        {"tile 500", [](TMap& m) { return m.SetTileClassLast(tcRail, TileCount); }},
        {"tile -1", [](TMap& m) { return m.SetTileClassFirst(tcRail, -1); }},
        {"hurting tile 500", [](TMap& m) { return m.SetTileHurts(TileCount, true); }},
        {"palette animation past the count", [](TMap& m) { return m.SetPaletteAnimFirst(1, 3); }},
        {"colour 256", [](TMap& m) { return m.SetPaletteAnimLast(0, 256); }},
        {"sprite 30", [](TMap& m) { return m.SetSpriteProp(MaxSprites, 0, 1); }},
        {"sprite property 102", [](TMap& m) { return m.SetSpriteProp(0, SpritePropCount, 1); }},
        {"raw value A 13", [](TMap& m) { return m.SetRawValueA(RawValuesACount, 1); }},
        {"raw value B 570", [](TMap& m) { return m.SetRawValueB(RawValuesBCount, 1); }},
        {"block word past the data", [](TMap& m) { return m.SetTransBlockWord(17, 1); }},
        {"block word -1", [](TMap& m) { return m.SetTransBlockWord(-1, 1); }},
    };
    TItemsBench b;
    // All cases share one bench. That holds up only because each case is meant to leave the bench
    // untouched; the snapshot, the change count and the modified state are taken afresh for every
    // case.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TMapSnapshot before(b.Map);
        const uint64_t changes = b.Map.ChangeCount;
        // Refused is the only answer accepted. An edit that reports Unchanged instead of Refused
        // fails here even if it wrote nothing.
        EXPECT_EQ(c.Op(b.Map), TEdit::Refused);
        EXPECT_TRUE(TMapSnapshot(b.Map) == before);
        EXPECT_EQ(b.Map.ChangeCount, changes);
        EXPECT_FALSE(b.Map.Modified());
    }

    // Full and empty tables.
    const struct {
        const char* Name;
        TOp Add, Remove;
        std::function<int(const TMap&)> Count;
        int Capacity;
    } tables[] = {
        {"doors", &TMap::AddDoor, &TMap::RemoveLastDoor, [](const TMap& m) { return int(m.Block.DoorCount); }, MaxDoors},
        {"switches", &TMap::AddSwitch, &TMap::RemoveLastSwitch, [](const TMap& m) { return int(m.Block.SwitchCount); },
         MaxSwitches},
        {"locks", &TMap::AddLock, &TMap::RemoveLastLock, [](const TMap& m) { return int(m.Block.LockCount); }, MaxLocks},
    };
    // The tables run on the same bench in turn. Each is filled to capacity, pushed once past it,
    // emptied, and pushed once below zero, so it leaves zero records of its kind behind.
    for (const auto& t : tables) {
        SCOPED_TRACE(t.Name);
        // Adds until the first refusal. The next line then requires that refusal to come exactly
        // at the capacity.
        while (t.Add(b.Map) == TEdit::Changed) {}
        EXPECT_EQ(t.Count(b.Map), t.Capacity);
        const std::string full = BlockBytes(b.Map);
        EXPECT_EQ(t.Add(b.Map), TEdit::Refused);
        // The block image is unchanged after the refused add, so a refused add writes nothing at
        // all, not even into the slot past the end.
        EXPECT_EQ(BlockBytes(b.Map), full);
        while (t.Remove(b.Map) == TEdit::Changed) {}
        EXPECT_EQ(t.Count(b.Map), 0);
        EXPECT_EQ(t.Remove(b.Map), TEdit::Refused);
    }

    // Every slot in use: no copy.
    for (int i = 0; i < MaxObjects; ++i) b.Map.SetObjectType(i, 1);
    EXPECT_EQ(b.Map.AddObjectCopy(0, 1, 1), -1);
}

TEST(MapItems, WithoutALevelEveryEditIsRefused) {
    TScriptedPrompts prompts;
    // A freshly created engine whose map holds no level, so every edit below must be refused.
    auto e = TEngine::Create(prompts);
    TMap& m = e->Map;
    // Member function pointers such as &TMap::AddDoor convert to TOp, since std::function can
    // invoke them with a TMap& argument.
    const TOp ops[] = {
        &TMap::AddDoor, &TMap::AddSwitch, &TMap::AddLock,
        [](TMap& m) { return m.SetLevelField(TLevelField::CapsuleCount, 3); },
        [](TMap& m) { return m.ClearObject(0); },
        [](TMap& m) { return m.PlaceObject(0, 5, 5); },
        [](TMap& m) { return m.SetTileClassLast(tcRail, 4); },
        [](TMap& m) { return m.SetTileAnimCount(3); },
        [](TMap& m) { return m.SetRawValueB(0, 3); },
    };
    const std::string before = BlockBytes(m);
    for (const TOp& op : ops) EXPECT_EQ(op(m), TEdit::Refused);
    // AddObjectCopy answers with a slot number, so its refusal is the -1 checked here, outside the
    // ops table.
    EXPECT_EQ(m.AddObjectCopy(0, 1, 1), -1);
    EXPECT_EQ(BlockBytes(m), before);
    // No refused call is counted as a change or raises a refresh flag.
    EXPECT_EQ(m.ChangeCount, 0u);
    EXPECT_EQ(m.RefreshFlags, 0);
}

// Each edit counts as an unsaved change and sets the flag of what shows it; the same edit again
// changes nothing and counts nothing; no edit reaches the undo ring.
TEST(MapItems, AnEditCountsSetsItsRefreshFlagAndIsNotUndone) {
    struct TCase {
        const char* Name;
        TOp Op;
        uint8_t Flags;
        bool Repeatable;   // the same edit again finds the value there
    };
    // Flags is the exact set an edit must raise. Tile classes, palette animations, sprites and raw
    // values raise none, while a block word raises the transformation block flag together with the
    // switch and lock flags. The add and remove cases, and the copy, can't repeat unchanged, since
    // each call moves a count or takes another slot.
    const TCase cases[] = {
        {"add door", &TMap::AddDoor, rfDoors, false},
        {"remove last door", &TMap::RemoveLastDoor, rfDoors, false},
        {"door entrance", [](TMap& m) { return m.SetDoorEntrance(1, 2, 3, 4, 5, true); }, rfDoors, true},
        {"door destination", [](TMap& m) { return m.SetDoorDestination(1, 40, 50); }, rfDoors, true},
        {"door border", [](TMap& m) { return m.SetDoorField(1, TDoorField::BorderTop, 3); }, rfDoors, true},
        {"add switch", &TMap::AddSwitch, rfSwitches, false},
        {"remove last switch", &TMap::RemoveLastSwitch, rfSwitches, false},
        {"switch position", [](TMap& m) { return m.SetSwitchPosition(2, 7, 8); }, rfSwitches, true},
        {"switch kind", [](TMap& m) { return m.SetSwitchKind(2, 4); }, rfSwitches, true},
        {"switch property", [](TMap& m) { return m.SetSwitchField(2, TSwitchField::Var2, 9); }, rfSwitches, true},
        {"add lock", &TMap::AddLock, rfLocks, false},
        {"remove last lock", &TMap::RemoveLastLock, rfLocks, false},
        {"lock position", [](TMap& m) { return m.SetLockPosition(1, 5, 6); }, rfLocks, true},
        {"lock colour", [](TMap& m) { return m.SetLockField(1, TLockField::Color, 2); }, rfLocks, true},
        {"lock target", [](TMap& m) { return m.SetLockField(1, TLockField::TransBlock, 1); }, rfLocks, true},
        {"object placed", [](TMap& m) { return m.PlaceObject(1, 100, 60); }, rfObjects, true},
        {"object type", [](TMap& m) { return m.SetObjectType(5, 3); }, rfObjects, true},
        {"object property", [](TMap& m) { return m.SetObjectField(1, TObjectField::Var4, 12); }, rfObjects, true},
        {"object cleared", [](TMap& m) { return m.ClearObject(1); }, rfObjects, true},
        {"object copied",
         [](TMap& m) { return m.AddObjectCopy(1, 8, 8) == 2 ? TEdit::Changed : TEdit::Refused; }, rfObjects, false},
        {"capsule count", [](TMap& m) { return m.SetLevelField(TLevelField::CapsuleCount, 12); }, rfOther, true},
        {"level border", [](TMap& m) { return m.SetLevelField(TLevelField::BorderRight, 15); }, rfOther, true},
        {"finish position", [](TMap& m) { return m.SetLevelField(TLevelField::FinishY, 160); }, rfOther, true},
        {"tile class first", [](TMap& m) { return m.SetTileClassFirst(tcLadder, 40); }, 0, true},
        {"tile class last", [](TMap& m) { return m.SetTileClassLast(tcSolid, 40); }, 0, true},
        {"hurting tile", [](TMap& m) { return m.SetTileHurts(33, true); }, 0, true},
        {"tile animation count", [](TMap& m) { return m.SetTileAnimCount(4); }, 0, true},
        {"palette animation count", [](TMap& m) { return m.SetPaletteAnimCount(3); }, 0, true},
        {"palette animation colour", [](TMap& m) { return m.SetPaletteAnimFirst(0, 17); }, 0, true},
        {"sprite property", [](TMap& m) { return m.SetSpriteProp(4, 0, 12); }, 0, true},
        {"raw value A", [](TMap& m) { return m.SetRawValueA(12, 5); }, 0, true},
        {"raw value B", [](TMap& m) { return m.SetRawValueB(569, 5); }, 0, true},
        {"block word", [](TMap& m) { return m.SetTransBlockWord(16, 11); }, rfTransBlocks | rfSwitches | rfLocks, true},
    };
    // Each case gets a fresh bench, so the values and counts it relies on start from the setup
    // every time.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TItemsBench b;
        b.Map.FillArea(0, 0, 1, 1, 7);   // an undo step that the item edit must leave alone
        // Settling after the paint keeps the paint's flags and unsaved state apart from what the
        // edit under test is checked for.
        b.Settle();
        // The undo ring's three positions are recorded before the edit; the edit must leave all
        // three as they were.
        const uint32_t undo[3] = {b.Map.UndoOldest, b.Map.UndoPos, b.Map.UndoTop};
        const int notices = b.View.ModifiedNotices;

        EXPECT_EQ(c.Op(b.Map), TEdit::Changed);
        EXPECT_EQ(b.Map.RefreshFlags, c.Flags);
        EXPECT_TRUE(b.Map.Modified());
        // Exactly one modified notice reaches the view for each edit.
        EXPECT_EQ(b.View.ModifiedNotices, notices + 1);
        EXPECT_EQ(b.Map.UndoOldest, undo[0]);
        EXPECT_EQ(b.Map.UndoPos, undo[1]);
        EXPECT_EQ(b.Map.UndoTop, undo[2]);

        // Undo takes back the painted tile only.
        const std::string edited = BlockBytes(b.Map);
        // Undo returns the painted tile to 0. The block bytes still equal the edited image, which
        // shows the item edit is neither taken back nor disturbed by Undo.
        b.Map.Undo();
        EXPECT_EQ(b.Bg(0, 0), 0);
        EXPECT_EQ(BlockBytes(b.Map), edited);

        if (c.Repeatable) {
            // Undo has just changed the level, so it is settled again. The repeated edit must then
            // find its value already stored, report Unchanged and raise nothing.
            b.Settle();
            EXPECT_EQ(c.Op(b.Map), TEdit::Unchanged);
            EXPECT_EQ(b.Map.RefreshFlags, 0);
            EXPECT_FALSE(b.Map.Modified());
        }
    }
}

// What "Add new" appends, whatever an earlier, removed record left in the slot.
TEST(MapItems, NewRecordsStartFromTheirStartValues) {
    TItemsBench b;
    // These borders differ from the defaults, so the door start values can be seen to take the
    // right and bottom borders from the level while the left and top stay 0.
    b.Map.SetLevelField(TLevelField::BorderLeft, 5);
    b.Map.SetLevelField(TLevelField::BorderTop, 6);
    b.Map.SetLevelField(TLevelField::BorderRight, 100);
    b.Map.SetLevelField(TLevelField::BorderBottom, 40);
    // The last of each kind, filled with bytes and removed: the record stays until an add.
    b.Map.SetDoorEntrance(3, 9, 9, 9, 9, false);
    b.Map.SetDoorField(3, TDoorField::BorderLeft, 33);
    b.Map.SetSwitchField(2, TSwitchField::AreaWidth, 4);
    b.Map.Block.Switches[2].Unused[3] = 0x5A;   // bytes the editor does not know
    b.Map.SetLockField(2 - 1, TLockField::Aux, 8);
    b.Map.Block.Locks[1].Unused[0] = 0x5A;
    // Door 3 is copied before removal, to show that removing the last door only lowers the count
    // and leaves the record's bytes in place.
    const TDoor removedDoor = b.Map.Block.Doors[3];
    b.Map.RemoveLastDoor();
    b.Map.RemoveLastSwitch();
    b.Map.RemoveLastLock();
    EXPECT_TRUE(SameBytes(b.Map.Block.Doors[3], removedDoor));

    // The expected start values are value-initialised records with just the fields below set. In
    // an object, type 65535 is what a free slot holds.
    TDoor door{};
    door.BorderRight = 100;
    door.BorderBottom = 40;
    TSwitch sw{};
    sw.Aux = 1;
    sw.Kind = 1;
    TLock lock{};
    lock.TransBlock = 65535;
    TMapObject freed{};
    freed.ObjType = 65535;
    // NewDoor takes the level block because a new door's borders come from the level's; NewSwitch,
    // NewLock and FreedObject need no level.
    EXPECT_TRUE(SameBytes(NewDoor(b.Map.Block), door));
    EXPECT_TRUE(SameBytes(NewSwitch(), sw));
    EXPECT_TRUE(SameBytes(NewLock(), lock));
    EXPECT_TRUE(SameBytes(FreedObject(), freed));

    // Adding after a removal writes the start values over the old record, so the fields set above
    // and the stray 0x5A bytes are gone.
    ASSERT_EQ(b.Map.AddDoor(), TEdit::Changed);
    ASSERT_EQ(b.Map.AddSwitch(), TEdit::Changed);
    ASSERT_EQ(b.Map.AddLock(), TEdit::Changed);
    EXPECT_EQ(b.Map.Block.DoorCount, 4);
    EXPECT_EQ(b.Map.Block.SwitchCount, 3);
    EXPECT_EQ(b.Map.Block.LockCount, 2);
    EXPECT_TRUE(SameBytes(b.Map.Block.Doors[3], door));
    EXPECT_TRUE(SameBytes(b.Map.Block.Switches[2], sw));
    EXPECT_TRUE(SameBytes(b.Map.Block.Locks[1], lock));

    // Clearing slot 1 writes FreedObject over the whole record, including the property just set.
    b.Map.SetObjectField(1, TObjectField::Var5, 99);
    b.Map.ClearObject(1);
    EXPECT_TRUE(SameBytes(b.Map.Block.Objects[1], freed));
}

TEST(MapItems, AnEntranceSetsThePartnersDestinationWhenAsked) {
    struct TCase {
        int Door;
        int X1, Y1, X2, Y2;   // corners as the selection gives them
        bool AutoSet;
        int Partner;          // -1: no other door changes
    };
    // Doors 3 and 2 are partners of each other, door 1 is partnered with door 0, and doors 8 and 9
    // are paired below. With AutoSet false, door 0 leaves every other door alone.
    const TCase cases[] = {
        {3, 7, 9, 4, 2, true, 2},    // corners in any order; door 3 leads to door 2
        {2, 4, 2, 7, 9, true, 3},
        {0, 1, 1, 1, 1, false, -1},
        {1, 0, 0, 2, 0, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Door);
        TItemsBench b;
        TLevelBlock before = b.Map.Block;
        // The corners may come in any order. The entrance keeps the smaller x and y as left and
        // top and the larger as right and bottom.
        ASSERT_EQ(b.Map.SetDoorEntrance(c.Door, c.X1, c.Y1, c.X2, c.Y2, c.AutoSet), TEdit::Changed);
        const TDoor& d = b.Map.Block.Doors[c.Door];
        EXPECT_EQ(d.EntranceLeft, std::min(c.X1, c.X2));
        EXPECT_EQ(d.EntranceRight, std::max(c.X1, c.X2));
        EXPECT_EQ(d.EntranceTop, std::min(c.Y1, c.Y2));
        EXPECT_EQ(d.EntranceBottom, std::max(c.Y1, c.Y2));
        if (c.Partner >= 0) {
            // The partner's destination is the entrance's top-left tile in pixels, at 16 per tile
            // with offsets 6 and 10. For corners (7, 9) and (4, 2), left is 4 and top is 2, so
            // DestX = 4 * 16 + 6 = 70 and DestY = 2 * 16 + 10 = 42.
            EXPECT_EQ(b.Map.Block.Doors[c.Partner].DestX, std::min(c.X1, c.X2) * 16 + 6);
            EXPECT_EQ(b.Map.Block.Doors[c.Partner].DestY, std::min(c.Y1, c.Y2) * 16 + 10);
            // The partner's new destination is copied into before, so the byte compare below only
            // finds changes made anywhere else.
            before.Doors[c.Partner].DestX = b.Map.Block.Doors[c.Partner].DestX;
            before.Doors[c.Partner].DestY = b.Map.Block.Doors[c.Partner].DestY;
        }
        // Nothing else of the block moved.
        before.Doors[c.Door] = d;
        EXPECT_TRUE(SameBytes(before, b.Map.Block));
    }
    // DoorPartner is checked directly on a pair past the bench's four doors.
    EXPECT_EQ(DoorPartner(8), 9);
    EXPECT_EQ(DoorPartner(9), 8);
}

// A value is stored cut to its field's width, and nothing beside the field moves.
TEST(MapItems, ValuesAreStoredCutToTheirFieldsWidth) {
    struct TCase {
        const char* Name;
        TOp Set;
        std::function<uint32_t(const TMap&)> Get;
        // Stored is the value read back after the cut. Bytes is an upper bound on how many bytes
        // of the block may differ, so the field's width and its neighbours are checked together.
        uint32_t Stored;
        int Bytes;
    };
    // Worked cuts: 300 in a byte keeps 300 - 256 = 44; 70000 in 16 bits keeps 70000 - 65536 =
    // 4464; 65537 keeps 1; uint32_t(-1) keeps 255 in a byte or 65535 in 16 bits; a finish x of
    // 5000 tiles is 80000 pixels, kept as 80000 - 65536 = 14464.
    const TCase cases[] = {
        {"object property 1 (a byte)", [](TMap& m) { return m.SetObjectField(1, TObjectField::Var1, 300); },
         [](const TMap& m) { return m.ObjectField(1, TObjectField::Var1); }, 44, 1},
        {"object property 2 given -1", [](TMap& m) { return m.SetObjectField(1, TObjectField::Var2, uint32_t(-1)); },
         [](const TMap& m) { return m.Block.Objects[1].Var2; }, 255, 1},
        {"object property 3", [](TMap& m) { return m.SetObjectField(1, TObjectField::Var3, 70000); },
         [](const TMap& m) { return m.Block.Objects[1].Var3; }, 4464, 2},
        {"object type 65537", [](TMap& m) { return m.SetObjectField(0, TObjectField::ObjType, 65537); },
         [](const TMap& m) { return m.Block.Objects[0].ObjType; }, 1, 2},
        {"door border given -1", [](TMap& m) { return m.SetDoorField(0, TDoorField::BorderLeft, uint32_t(-1)); },
         [](const TMap& m) { return m.DoorField(0, TDoorField::BorderLeft); }, 65535, 2},
        {"door destination", [](TMap& m) { return m.SetDoorDestination(0, 65536 + 20, 3); },
         [](const TMap& m) { return m.Block.Doors[0].DestX; }, 20, 2},
        {"finish x of 5000 tiles", [](TMap& m) { return m.SetLevelField(TLevelField::FinishX, 5000 * 16); },
         [](const TMap& m) { return m.Block.FinishX; }, 14464, 2},
        {"switch property 1", [](TMap& m) { return m.SetSwitchField(0, TSwitchField::Var1, 65537); },
         [](const TMap& m) { return m.SwitchField(0, TSwitchField::Var1); }, 1, 1},
        {"lock colour 7", [](TMap& m) { return m.SetLockField(0, TLockField::Color, 7); },
         [](const TMap& m) { return m.LockField(0, TLockField::Color); }, 7, 1},
        {"sprite property", [](TMap& m) { return m.SetSpriteProp(4, 0, 300); },
         [](const TMap& m) { return m.Block.Sprites[4].Props[0]; }, 44, 1},
        {"raw value A", [](TMap& m) { return m.SetRawValueA(0, 70000); },
         [](const TMap& m) { return m.Block.RawValuesA[0]; }, 4464, 2},
        {"item tile 300", [](TMap& m) { return m.SetTileClassFirst(tcCapsuleItem + 2, 300); },
         [](const TMap& m) { return m.TileClassFirst(tcCapsuleItem + 2); }, 44, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TItemsBench b;
        // Each case takes its before image from its own fresh bench.
        const std::string before = BlockBytes(b.Map);
        EXPECT_EQ(c.Set(b.Map), TEdit::Changed);
        EXPECT_EQ(c.Get(b.Map), c.Stored);
        // The bound is a less-or-equal, so a value whose stored bytes partly match the old ones
        // still passes.
        EXPECT_LE(DifferingBytes(before, BlockBytes(b.Map)), c.Bytes);
    }

    // The transformation block data keeps its words little-endian.
    TItemsBench b;
    // Word 16 occupies bytes 32 and 33. The cut value 4464 is 0x1170, so 0x70 goes into byte 32
    // and 0x11 into byte 33.
    EXPECT_EQ(b.Map.SetTransBlockWord(16, 70000), TEdit::Changed);
    EXPECT_EQ(b.Map.TransBlockData[32], 4464 & 0xFF);
    EXPECT_EQ(b.Map.TransBlockData[33], 4464 >> 8);
    EXPECT_EQ(b.Map.TransBlockWord(16), 4464);
}

TEST(MapItems, SwitchKindsAndLockCorners) {
    TItemsBench b;
    // Kind 3 with two properties set is the starting state for the checks below.
    b.Map.SetSwitchKind(0, 3);
    b.Map.SetSwitchField(0, TSwitchField::Var1, 1);
    b.Map.SetSwitchField(0, TSwitchField::Var2, 2);
    // The kind it has keeps its properties; another kind starts them at 0.
    EXPECT_EQ(b.Map.SetSwitchKind(0, 3), TEdit::Unchanged);
    EXPECT_EQ(b.Map.Block.Switches[0].Var1, 1);
    EXPECT_EQ(b.Map.SetSwitchKind(0, 4), TEdit::Changed);
    EXPECT_EQ(b.Map.Block.Switches[0].Var1, 0);
    EXPECT_EQ(b.Map.Block.Switches[0].Var2, 0);
    EXPECT_EQ(b.Map.Block.Switches[0].Kind, 4);

    struct TCase {
        uint32_t X, Y;
        uint16_t CornerX, CornerY;
    };
    // The same lock is moved in turn. Each corner is one less than the position on each axis,
    // wrapping in 16 bits: (7, 3) gives (6, 2), and a coordinate of 0 gives 65535.
    for (const TCase& c : {TCase{7, 3, 6, 2}, TCase{0, 0, 65535, 65535}, TCase{19, 0, 18, 65535}}) {
        SCOPED_TRACE(c.X);
        // Only Refused fails, so a position that equals the lock's current one would still pass as
        // Unchanged.
        ASSERT_NE(b.Map.SetLockPosition(0, c.X, c.Y), TEdit::Refused);
        const TLock& k = b.Map.Block.Locks[0];
        EXPECT_EQ(k.X, c.X);
        EXPECT_EQ(k.Y, c.Y);
        EXPECT_EQ(k.CornerX, c.CornerX);
        EXPECT_EQ(k.CornerY, c.CornerY);
    }
}

// A free slot whose behaviour is 0 gets its new type's default behaviour; the statistics count it.
TEST(MapItems, ANewObjectGetsItsTypesDefaultBehaviour) {
    struct TCase {
        const char* Name;
        uint16_t TypeBefore;       // 65535: the slot is free
        uint16_t BehaviorBefore;
        uint32_t Type;
        uint16_t Behavior;
    };
    // Only a free slot whose behaviour is 0 takes the default, and then only for the type inside
    // the sprite table. A set behaviour, a slot in use, and the case named beyond the sprite table
    // all keep the behaviour they had.
    const TCase cases[] = {
        {"free slot", 65535, 0, 4, 21},
        {"free slot with a behaviour", 65535, 5, 4, 5},
        {"slot in use", 1, 0, 4, 0},
        {"type beyond the sprite table", 65535, 0, 40, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TItemsBench b;
        // Sprite 4 is given 21 in its first property, which is the default the type 4 cases
        // expect.
        b.Map.Block.Sprites[4].Props[0] = 21;
        TMapObject& o = b.Map.Block.Objects[7];
        o.ObjType = c.TypeBefore;
        o.Behavior = c.BehaviorBefore;
        // Statistics are computed before the change, so Panel5 can show whether the new type
        // altered the object count.
        b.Map.UpdateStats();
        const QString before = b.View.Panel5;
        EXPECT_EQ(b.Map.SetObjectType(7, c.Type), TEdit::Changed);
        EXPECT_EQ(o.ObjType, c.Type);
        EXPECT_EQ(o.Behavior, c.Behavior);
        // Three objects are counted: the bench's slots 0 and 1 plus slot 7. When slot 7 already
        // held type 1 the count was 3 before the change, so the panel text changes only when the
        // slot was free.
        EXPECT_TRUE(b.View.Panel5.endsWith("Obj: 3")) << b.View.Panel5.toStdString();
        EXPECT_EQ(b.View.Panel5 != before, c.TypeBefore == 65535);
    }
}

// The tile classes as the tile properties window shows and sets them.
TEST(MapItems, TileClassesAreSetByTheirFirstAndLastTiles) {
    struct TCase {
        const char* Name;
        int Class;
        bool Last;
        int Tile;
        int ShownFirst, ShownLast;
        std::function<int(const TLevelBlock&)> Stored;
        int Want;
    };
    // Solid and platform store one past their last tile, so 45 is stored as 46 and shown as 45.
    // The other classes store the tile itself. A capsule item's first tile of 300 is kept in a
    // byte as 44 and shown as 44.
    const TCase cases[] = {
        {"last solid tile", tcSolid, true, 45, 0, 45, [](const TLevelBlock& k) { return k.SolidTileEnd; }, 46},
        {"last platform tile", tcPlatform, true, 60, 0, 60, [](const TLevelBlock& k) { return k.PlatformTileEnd; }, 61},
        {"no animation", tcNoAnimation, true, 9, 0, 9, [](const TLevelBlock& k) { return k.NoAnimLastTile; }, 9},
        {"first boundary tile", tcBoundary, false, 3, 3, 0, [](const TLevelBlock& k) { return k.BoundaryTiles.First; }, 3},
        {"last front tile", tcFront, true, 7, 0, 7, [](const TLevelBlock& k) { return k.FrontTiles.Last; }, 7},
        {"last item animation tile", tcItemAnimations, true, 499, 0, 499,
         [](const TLevelBlock& k) { return k.ItemAnimTiles.Last; }, 499},
        {"first 1000 points item", tcCapsuleItem + 4, false, 300, 44, 0,
         [](const TLevelBlock& k) { return k.ItemFirstTile[4]; }, 44},
        {"first capsule animation tile", tcCapsuleAnim, false, 12, 12, 0,
         [](const TLevelBlock& k) { return k.ItemAnims[0].FirstTile; }, 12},
        {"last tile of animation 14", tcAnimation0 + 14, true, 200, 0, 200,
         [](const TLevelBlock& k) { return k.TileAnims[14].LastTile; }, 200},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TItemsBench b;
        // Shown values are read back through the same side that was set; ShownFirst or ShownLast
        // on the other side is not checked.
        const TEdit e = c.Last ? b.Map.SetTileClassLast(c.Class, c.Tile) : b.Map.SetTileClassFirst(c.Class, c.Tile);
        EXPECT_EQ(e, TEdit::Changed);
        EXPECT_EQ(c.Stored(b.Map.Block), c.Want);
        if (c.Last) {
            EXPECT_EQ(b.Map.TileClassLast(c.Class), c.ShownLast);
        } else {
            EXPECT_EQ(b.Map.TileClassFirst(c.Class), c.ShownFirst);
        }
    }

    TItemsBench b;
    // The platform tiles begin where the solid tiles end; a level without solid tiles shows -1.
    b.Map.SetTileClassLast(tcSolid, 45);
    EXPECT_EQ(b.Map.TileClassFirst(tcPlatform), 46);
    b.Map.Block.SolidTileEnd = 0;
    EXPECT_EQ(b.Map.TileClassLast(tcSolid), -1);
    // The third column belongs to the animations.
    b.Map.Block.TileAnims[2].Extra = 77;
    EXPECT_EQ(b.Map.TileClassExtra(tcAnimation0 + 2), 77);
    EXPECT_EQ(b.Map.TileClassExtra(tcRail), -1);

    // The item kinds decide what the statistics count: a capsule painted before its range is
    // set counts once the range holds it.
    b.Engine->Tileset.MaskedTiles.set(30);
    b.Map.FillArea(0, 0, 1, 1, 30);
    b.Map.UpdateStats();
    EXPECT_TRUE(b.View.Panel5.startsWith("Caps: 0")) << b.View.Panel5.toStdString();
    b.Map.SetTileClassFirst(tcCapsuleItem, 30);
    b.Map.SetTileClassLast(tcCapsuleItem, 30);
    EXPECT_TRUE(b.View.Panel5.startsWith("Caps: 1")) << b.View.Panel5.toStdString();

    // Counts stay within their tables; colours of an animation in use.
    b.Map.SetTileAnimCount(40);
    EXPECT_EQ(b.Map.Block.TileAnimCount, MaxTileAnims);
    b.Map.SetPaletteAnimCount(-3);
    EXPECT_EQ(b.Map.Block.PaletteAnimCount, 0);
    // With no palette animation in use, index 0 is refused. A count of 2 makes index 1 usable, and
    // setting its first colour writes both FirstColor and FirstColorCopy.
    EXPECT_EQ(b.Map.SetPaletteAnimFirst(0, 5), TEdit::Refused);
    b.Map.SetPaletteAnimCount(2);
    EXPECT_EQ(b.Map.SetPaletteAnimFirst(1, 5), TEdit::Changed);
    EXPECT_EQ(b.Map.Block.PaletteAnims[1].FirstColor, 5);
    EXPECT_EQ(b.Map.Block.PaletteAnims[1].FirstColorCopy, 5);
    // HurtFlags holds the opposite of the call's argument: a hurting tile stores 0 and a harmless
    // one stores 1.
    b.Map.SetTileHurts(12, true);
    EXPECT_EQ(b.Map.Block.HurtFlags[12], 0);
    b.Map.SetTileHurts(12, false);
    EXPECT_EQ(b.Map.Block.HurtFlags[12], 1);
}

// A changed word of the transformation block data is indexed at once, so that no reader of the
// index goes past the data.
TEST(MapItems, ABlockWordChangeIndexesTheBlocksAgain) {
    // One bench is shared by all the cases, so each case starts from the data the previous one
    // left behind; the order of the cases is part of the test.
    TItemsBench b;
    // Before any change, both blocks are indexed and block 1 begins at byte 18.
    ASSERT_EQ(b.Map.TransBlockIndexed, 2);
    ASSERT_EQ(b.Map.TransBlocks[1], 18);
    struct TCase {
        const char* Name;
        int Word;
        uint32_t Value;
        int Indexed;
        int SecondAt;
    };
    const TCase cases[] = {
        {"block 0 grows past the data", 2, 60, 0, 0},
        {"back to its size", 2, 2, 2, 18},
        {"block 0's step takes a word more", 4, 6, 1, 0},   // block 1, read a word on, runs past
        {"back again", 4, 4, 2, 18},
        {"block 1 moves: its tiles stay", 9, 5, 2, 18},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The flags are cleared for each case, so every change is checked for the flags it raises
        // itself.
        b.Map.RefreshFlags = 0;
        EXPECT_EQ(b.Map.SetTransBlockWord(c.Word, c.Value), TEdit::Changed);
        // Indexed drops to the number of whole blocks the edited data still holds and returns to 2
        // once the value is set back. Block 1's offset is checked only when both blocks are
        // indexed.
        EXPECT_EQ(b.Map.TransBlockIndexed, c.Indexed);
        if (c.Indexed == 2) {
            EXPECT_EQ(b.Map.TransBlocks[1], c.SecondAt);
        }
        EXPECT_EQ(b.Map.RefreshFlags, rfTransBlocks | rfSwitches | rfLocks);
    }
    // Read as a value: the block's fields are packed, and may lie at any address.
    EXPECT_EQ(int(b.Map.TransBlock(1).X), 5);
}

// The one walk over transformation block data, on bytes of any source.
TEST(MapItems, TheBlockIndexTakesWholeBlocksOnly) {
    // Blocks of one tile each: 16 bytes apiece.
    auto blocks = [](int n) {
        // Each block is eight 16-bit words, 16 bytes, written in the machine's own byte order.
        std::vector<uint8_t> data;
        for (int i = 0; i < n; ++i) {
            const uint16_t words[] = {uint16_t(i), 0, 1, 1, 2, 0, 0, 5};
            data.insert(data.end(), reinterpret_cast<const uint8_t*>(words),
                        reinterpret_cast<const uint8_t*>(words) + sizeof words);
        }
        return data;
    };
    struct TCase {
        const char* Name;
        int Blocks, Size, Count, Indexed;
    };
    // Size is in bytes and Count is the count the header claims. Indexed is the smaller of Count
    // and the whole blocks within Size, capped at MaxTransBlocks. A size of 47 cuts off the third
    // block's last byte and 40 cuts into its header, so both index only 2.
    const TCase cases[] = {
        {"all", 3, 48, 3, 3},
        {"fewer counted than present", 3, 48, 2, 2},
        {"more counted than present", 3, 48, 5, 3},
        {"last block's tile cut", 3, 47, 3, 2},
        {"last header cut", 3, 40, 3, 2},
        {"at most 40", 41, 41 * 16, 41, MaxTransBlocks},
        {"no data", 0, 0, 3, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> data = blocks(c.Blocks);
        // The offsets start zeroed. Only the first Indexed entries are checked, each expected at
        // 16 bytes per block.
        int32_t offsets[MaxTransBlocks] = {};
        // IndexTransBlockData is called as a static member, so it can walk any bytes without a
        // map.
        EXPECT_EQ(TMap::IndexTransBlockData(data.data(), c.Size, c.Count, offsets), c.Indexed);
        for (int i = 0; i < c.Indexed; ++i) EXPECT_EQ(offsets[i], 16 * i);
    }
}
