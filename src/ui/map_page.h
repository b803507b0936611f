#pragma once
// The pages of EditorPages and what each one does on the map canvas. The map view's canvas
// handlers (MapCanvasMouseDown, MapCanvasMouseUp, ..., map_view.h) keep the press cycle, the
// selection and the redraws; what a press, the end of a selection, the placement box and the
// cursor overlay mean is asked of the active page through TMapPage. Every page implements it:
// the classes of page_*.cpp (the Tiles page, page_tiles.cpp, with the brush).
//
// Adding a page: its class (a QWidget that is a TMapPage, naming its Kind and its tab's Caption)
// in its own files, a value of TPage, and its AddPage row where the window creates its pages
// (TMainWindow::CreateOtherPages, main_pages.cpp, with the class in the list of those pages
// beside it, whose captions the tabs show until the pages are made). The window and the tests
// reach it as Page<TItsClass>(); its fields are rows (field_rows.h) over the level model's
// Field/SetField.
#include <QColor>
#include <QRect>
#include <Qt>
#include <array>
#include <cstdint>

// The pages of EditorPages, in the order of their tabs; Other stays the last one.
enum class TPage : uint8_t { Tiles, Objects, Doors, Switches, Locks, Other };
inline constexpr int PageCount = int(TPage::Other) + 1;
inline constexpr std::array<TPage, PageCount> AllPages = [] {
    std::array<TPage, PageCount> pages{};
    for (int i = 0; i < PageCount; ++i) pages[size_t(i)] = TPage(i);
    return pages;
}();

// The predicates that the canvas input consults (IsMode). The last six say which page is active;
// the others are answered by the active page (TMapPage::Modes), RightDragScroll also by a
// selection made with the left button.
enum TEditorMode {
    TileMode = 0,          // the Tiles page in tile mode
    PatternMode = 1,       // ... in pattern mode
    BlockMode = 2,         // ... in block mode
    DragPaint = 3,         // a held button acts again on every cell the mouse enters
    AreaSelect = 4,        // a press starts a rectangle selection instead of acting
    RightDragScroll = 5,   // the right button drags the map instead of acting
    PixelPlace = 6,        // the mouse is followed to the level pixel, not to the cell
    TileMarker = 7,        // the cursor overlay marks the cell under the mouse
    TilesPage = 8,
    ObjectsPage = TilesPage + int(TPage::Objects),
    DoorsPage = TilesPage + int(TPage::Doors),
    SwitchesPage = TilesPage + int(TPage::Switches),
    LocksPage = TilesPage + int(TPage::Locks),
    OtherPage = TilesPage + int(TPage::Other),
};
// The page whose predicate `mode` (TilesPage ... OtherPage) is.
constexpr TPage PageOfMode(TEditorMode mode) { return TPage(int(mode) - int(TilesPage)); }
static_assert(PageOfMode(OtherPage) == TPage::Other && PageOfMode(ObjectsPage) == TPage::Objects);

// Modifier keys and held mouse buttons of the latest mouse or key event.
struct TShiftState {
    Qt::KeyboardModifiers Keys;
    Qt::MouseButtons Buttons;
    bool Double = false;
    bool Shift() const { return Keys & Qt::ShiftModifier; }
    bool Ctrl() const { return Keys & Qt::ControlModifier; }
    bool Alt() const { return Keys & Qt::AltModifier; }
    bool Left() const { return Buttons & Qt::LeftButton; }
    bool Right() const { return Buttons & Qt::RightButton; }
    bool Middle() const { return Buttons & Qt::MiddleButton; }
    friend bool operator==(const TShiftState&, const TShiftState&) = default;
};

// Where the mouse is on the map: the level cell under it, clamped into the level, and the level
// pixel under it (CursorX, CursorY, CursorPixelX, CursorPixelY of the map view).
struct TMapCursor {
    uint16_t X = 0;
    uint16_t Y = 0;
    uint16_t PixelX = 0;
    uint16_t PixelY = 0;
};

// The predicates TileMode ... TileMarker as the active page answers them for one event (one
// set of modifiers and buttons): once with no selection under way and once with one, so that
// the view asks the page once per event, whatever the event does to the selection.
struct TMapModes {
    uint16_t Idle = 0;        // bit m: mode m holds with no selection under way
    uint16_t Selecting = 0;   // ... while a selection is under way
    // `mode` holds (or not) whether a selection is under way or not.
    TMapModes& Set(TEditorMode mode, bool holds = true) {
        if (holds) {
            Idle |= uint16_t(1u << mode);
            Selecting |= uint16_t(1u << mode);
        }
        return *this;
    }
    // `mode` holds only while no selection is under way.
    TMapModes& SetIdle(TEditorMode mode, bool holds = true) {
        if (holds) Idle |= uint16_t(1u << mode);
        return *this;
    }
    bool Has(TEditorMode mode, bool selecting) const { return ((selecting ? Selecting : Idle) >> mode) & 1u; }
};

// A press of a mouse button on the map: the level cell under the mouse (not clamped), the
// modifiers and buttons of the press, and the cursor.
struct TMapPress {
    int X = 0;
    int Y = 0;
    TShiftState Shift;
    TMapCursor Cursor;
};

// A finished rectangle selection: the cells from (Left, Top) to (Right, Bottom), both included,
// the button released and the modifiers at the release.
struct TMapArea {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    Qt::MouseButton Button = Qt::NoButton;
    TShiftState Shift;
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

// A box of the cursor overlay: whether the page shows one, and its colour.
struct TOverlayMark {
    bool Shown = false;
    QColor Color;
};

class TMapPage {
public:
    virtual ~TMapPage() = default;

    // ---- Modes
    // Which of TileMode ... TileMarker hold while this page is active, with the modifiers and
    // buttons of the latest event.
    virtual TMapModes Modes(const TShiftState& s) const = 0;

    // ---- The map canvas. Presses act on level cell (X, Y) of `p`; a left or right press
    // returns false when it stopped before the closing step (statistics, side lists, redraw).
    virtual bool MapLeftDown(const TMapPress& p) = 0;
    virtual bool MapRightDown(const TMapPress&) { return true; }   // nothing, closing step runs
    virtual void MapMiddleDown(const TMapPress&) {}
    // A rectangle selection that the page started (AreaSelect) ended; false when nothing in the
    // level changed (no closing step).
    virtual bool MapSelectionDone(const TMapArea&) { return true; }
    // A double click of the left button at the cursor's cell (after its first press); true when
    // the level changed (the view closes the edit: statistics, side lists, redraw).
    virtual bool MapDoubleClick(const TMapCursor&) { return false; }
    // Where a left click places what the page places (PixelPlace pages), in level pixels; x and y
    // wrap as unsigned 16-bit values.
    virtual QRect PlacementBox(const TMapCursor&) const { return QRect(); }

    // ---- The cursor overlay (the view draws it; the order of its cases is the view's)
    // The placement box (PixelPlace): shown or not, and its colour.
    virtual TOverlayMark PlacementMark() const { return {}; }
    // The cell under the mouse (TileMarker): shown or not, and its colour.
    virtual TOverlayMark CellMark() const { return {}; }
    // The rectangle of a selection under way.
    virtual QColor SelectionColor(const TShiftState&) const { return QColor(128, 0, 0); }
    // The door whose scrolling borders the map shows (-1 for none).
    virtual int DoorOnMap() const { return -1; }

    // ---- The page and its lists
    // The page became the active one: before the brush and the side lists follow (Entering)
    // and after (Entered).
    virtual void Entering() {}
    virtual void Entered() {}
    // Rebuilds the page's lists whose refresh flags are set, while the page is active.
    virtual void RefreshLists() {}
    // Lists that follow their flags whichever page is active.
    virtual void RefreshAlways() {}
    // Shows entry `index` of the page's list (ShowObject, ShowDoor, ...), which becomes its
    // current row; nothing for a page without a list.
    virtual void ShowEntry(int /*index*/) {}
};
