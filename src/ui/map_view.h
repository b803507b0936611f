#pragma once
// The map view: the map canvas with the block cursor floating over it, the two scroll bars, and
// the minimap with its frame. It owns what they show and how the mouse acts on them: the scroll
// position, the view's size and scale (zoom around a point, the wheel), the cell and the level
// pixel under the mouse, the press cycle (a press acts once per cell; a held button goes on over
// every cell the mouse passed, also when the moves arrive far apart), rectangle selections, the
// block cursor's place, and the redraws (map, minimap, cursor overlay).
//
// The view edits nothing itself. What a press, a double click, the end of a selection, the
// placement box and the overlay's boxes mean is the active page's (TMapPage, map_page.h): the
// view asks it once per event which modes hold (TMapModes) and hands it the press. Everything
// else it needs of the window comes through TMapViewHost; it never includes main.h, and a test
// can run it on a fresh engine with a host and a page of its own.
//
// Its widgets live in two parents that the window gives it: the map area (the window's client
// area; the view takes its left part, all but 308 pixels of its width and 50 of its height) and
// the minimap's place in the side panel. The view is destroyed before them.
#include "_map.h"
#include "_view_geometry.h"
#include "map_page.h"
#include "widgets.h"
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QFrame;
class QMouseEvent;
class QScrollBar;
class QWheelEvent;
class TRenderer;
class TSettings;
struct TEngine;
struct TRenderSettings;
enum class TMiniMapKind;

// What the map view needs of the window.
class TMapViewHost {
public:
    virtual ~TMapViewHost() = default;
    // The active page: which one it is, and what it does on the map.
    virtual TPage ViewActivePage() const = 0;
    virtual TMapPage& ViewPage() const = 0;
    // The render settings that the map view is drawn with.
    virtual TRenderSettings ViewRenderSettings() const = 0;
    // Status panel `panel` (0: the cell under the mouse, 1: the box or the selection's size).
    virtual void ViewStatusText(int panel, const QString& text) = 0;
    // The brush's size in cells, which the brush overlay shows.
    virtual QSize ViewBrushSize() const = 0;
    // A floating window of the editor covers the screen point `global`: the mouse is then not
    // over the map.
    virtual bool ViewCovered(QPoint global) const = 0;
    // Rebuilds the lists of the active page whose refresh flags are set.
    virtual void ViewRefreshSideLists() = 0;
    // The view now shows the level at scale `geometry`.
    virtual void ViewScaleChanged(const TViewGeometry& geometry) = 0;
    // Runs one user action; an error ends it and is reported.
    virtual void ViewGuard(const std::function<void()>& action) = 0;
};

class TMapView : public QObject {
public:
    TMapView(TEngine& engine, TMapViewHost& host, QWidget* mapArea, QWidget* miniMapArea);
    ~TMapView() override;

    // ---- Components
    TImageWidget* MapCanvas = nullptr;
    TImageWidget* CursorImage = nullptr;   // the block cursor; mouse events pass through it
    QScrollBar* MapScrollH = nullptr;
    QScrollBar* MapScrollV = nullptr;
    QFrame* MiniMapFrame = nullptr;
    TImageWidget* MiniMap = nullptr;

    // ---- State. The view writes it; the window, the pages and the tests read it.
    uint16_t ScrollX = 0;   // level cell at the canvas's top-left corner
    uint16_t ScrollY = 0;
    uint16_t ViewWidth = 0;   // whole cells in view
    uint16_t ViewHeight = 0;
    int MiniMapOffsetX = 0;   // where the level starts on the minimap
    int MiniMapOffsetY = 0;
    QImage MiniMapBitmap;     // the minimap without the view's frame
    // The level cell under the mouse, clamped into the level; outside every level (264, 136)
    // while the mouse is not over the map. The level pixel under it.
    uint16_t CursorX = MaxMapWidth;
    uint16_t CursorY = MaxMapHeight;
    uint16_t CursorPixelX = 0;
    uint16_t CursorPixelY = 0;
    // The press of PressButton has acted on the cell (pixel, under PixelPlace) under the mouse.
    bool PressHandled = false;
    Qt::MouseButton PressButton = Qt::NoButton;
    // Modifiers and held buttons of the latest mouse or key event.
    TShiftState LastShift;
    // A rectangle selection is under way, from cell (SelStartX, SelStartY) to (SelEndX, SelEndY).
    bool Selecting = false;
    uint16_t SelStartX = 0;
    uint16_t SelStartY = 0;
    uint16_t SelEndX = 0;
    uint16_t SelEndY = 0;

    // Called once after the canvas first painted a loaded level (start-up timing).
    std::function<void()> OnFirstMapPaint;

    // ---- Scale
    // The view's scale and its conversions (the renderer draws through the same geometry).
    const TViewGeometry& Geometry() const;
    // Zooms to `g`, keeping the level pixel under canvas pixel `anchor` where it is (as near as
    // scrolling by whole cells allows); without an anchor, the middle of the view stays.
    void SetViewScale(const TViewGeometry& g, const QPoint* anchor = nullptr);

    // ---- The level shown
    // Recomputes the view's size from the map area's and the level's (every resize of the
    // window, every new or resized level).
    void UpdateViewLayout();
    // The level is new to the view (loaded, created, imported, resized): laid out, and the
    // minimap and the map drawn whole.
    void ShowNewLevel();
    // No level: the view and the minimap show nothing.
    void CloseLevel();
    // What the minimap shows; drawn whole at once.
    void SetMiniMapKind(TMiniMapKind kind);

    // ---- Redraws
    // The map view drawn again where the level or the view changed, then the cursor overlay.
    void RedrawMap();
    // The minimap's changed cells drawn again (before RedrawMap, which consumes the changes).
    void RedrawMiniMap();
    // Shows MiniMapBitmap with the frame of the view: all of it, or only the minimap pixels in
    // `changed` (and the frame).
    void PresentMiniMap();
    void PresentMiniMap(const QRect& changed);
    // The map was drawn with the active page's door's borders: drawn again when the active page
    // has another door to show (or none).
    void FollowPageDoor();
    void UpdateCursorOverlay();
    bool IsMouseOverMap() const;
    void ImageMouseLeave(QWidget* image);
    // Scrolls so that the cell is in the middle of the view, as far as the level allows.
    void CenterViewOn(int column, int row);
    // Scrolls by whole cells (the arrow keys).
    void ScrollBy(int dx, int dy);

    // ---- The canvas: the map's mouse handling
    void MapCanvasMouseMove(const TShiftState& s, int x, int y);
    void MapCanvasMouseDown(Qt::MouseButton button, const TShiftState& s, int x, int y);
    void MapCanvasMouseUp(Qt::MouseButton button, const TShiftState& s);
    void MapCanvasDblClick();
    // The mode predicates as they hold now (TilesPage ... OtherPage: the active page).
    bool IsMode(TEditorMode mode) const;
    // The cell and the level pixel under the mouse.
    TMapCursor Cursor() const { return {CursorX, CursorY, CursorPixelX, CursorPixelY}; }
    // The level cell under the mouse at its last event on the map (not clamped), if it was ever
    // over the map; whether a mouse button pressed on the canvas is still held.
    std::optional<QPoint> LastMouseCell() const {
        return MouseCellValid ? std::optional<QPoint>(MouseCell) : std::nullopt;
    }
    bool ButtonsHeld() const { return CanvasButtons != Qt::NoButton; }
    // Where a click at the mouse places what the active page places (level pixels; x and y wrap
    // as unsigned 16-bit values).
    QRect PlacementPosition() const;
    // The next press acts even on the cell that the last one acted on (the brush changed, an
    // undo step was taken back).
    void OpenPress() { PressHandled = false; }
    // The modifier keys of a key event.
    void SetKeys(Qt::KeyboardModifiers keys) { LastShift.Keys = keys; }
    // A wheel event anywhere in the map area's window: the map's when it comes over the map's
    // region (scrolls by two cells a notch; with Ctrl over the canvas it zooms). True when used.
    bool MapWheel(QWheelEvent* e);

    // ---- The block cursor
    // Paints `block` into the block cursor (when block mode holds; it is kept for the redraws
    // that a new size or scale of the view asks for) and cuts it to the view.
    void DrawBlockCursor(const TMapBlock& block, bool allLayers);
    // The level cell under the block cursor's top-left corner: where a block is placed.
    QPoint BlockCursorCell() const;
    // Moves the block cursor by whole cells (the keypad), keeping it where the view shows it.
    void MoveBlockCursor(int dx, int dy);

private:
    TMapViewHost& Host;
    TMap& Map;
    TRenderer& Renderer;
    TSettings& Settings;
    QWidget* Area;

    // The modes of the event under way, asked of the page once (see Modes()).
    class TEvent;
    int EventDepth = 0;
    TMapModes ModesNow;
    const TMapPage* ModesPage = nullptr;
    TShiftState ModesShift;
    // Whether `mode` (TileMode ... TileMarker) holds: the page's answer for the event under way
    // (asked again outside an event, or when the event changed the page), the selection, and a
    // selection made with the left button for RightDragScroll.
    bool Holds(TEditorMode mode);
    const TMapModes& Modes();

    // The press cycle.
    // Mouse buttons whose press the canvas received and whose release it has not seen: a move
    // reports only these as held, so a press that ended in another window never paints.
    Qt::MouseButtons CanvasButtons;
    // The level cell under the mouse at its last event on the map, not clamped: a stroke goes on
    // from there.
    QPoint MouseCell;
    bool MouseCellValid = false;
    TShiftState CanvasShiftState(const QMouseEvent* e);
    bool MapCanvasPress(Qt::MouseButton button, const TShiftState& s, int tx, int ty);
    void PaintStroke(Qt::MouseButton button, const TShiftState& s, QPoint from);
    bool IsCellInView(int column, int row) const;
    void CloseEdit(bool stats);
    // A press and a release on the canvas (CanvasButtons already follows them): whole strokes.
    void StrokePressed(Qt::MouseButton button);
    void StrokeReleased();
    int WheelRemainder = 0;

    // Layout, scrolling, minimap and overlay.
    void SetCanvasSize(int width, int height);
    void MapScrollChange();
    QScrollBar* WheelTarget(QPoint globalPos) const;
    bool FormMouseWheelUp(QPoint globalPos);
    bool FormMouseWheelDown(QPoint globalPos);
    void ZoomAt(bool in, QPoint at);
    void MiniMapMouseDown(int x, int y);
    void MiniMapMouseMove(Qt::MouseButtons buttons, int x, int y);
    void DrawCursorOverlay();
    void MapCanvasPainted();
    QRect MiniMapFrameShown;   // the frame drawn on the minimap's picture
    int DoorOnMapDrawn = -1;   // the door whose borders the map was last drawn with
    bool FirstMapPaintSeen = false;

    // The block cursor: the block it shows (the brush's, kept by its page) and how.
    const TMapBlock* CursorBlock = nullptr;
    bool CursorAllLayers = false;
    void RedrawBlockCursor();
    void FitBlockCursor();
    bool CursorBlockShown();
};
