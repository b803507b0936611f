// The undo steps' names: the tile steps and the tile, sprite and raw value edits named here, the
// item operations' steps by the level model (ItemStepText: the record kind, its number and the
// field the step changed).
#include "undo_text.h"
#include "tile_props_dialog.h"

QString StepText(TStepName step) {
    // The steps of the item operations are named by the level model, kind by kind.
    if (QString item = ItemStepText(step); !item.isNull()) return item;
    const int n = step.Index;
    switch (step.Kind) {
    case TStepKind::None: return QString();
    case TStepKind::Painting: return "painting";
    case TStepKind::BlockPlacement: return "block placement";
    case TStepKind::Fill: return "fill";
    case TStepKind::WindowEdge: return "window edge";
    case TStepKind::ObjectCopy: return QString("copy of Object %1").arg(step.Field);
    case TStepKind::TileClass:
        return TileClassCaption(n) + (step.Field ? " (last tile)" : " (first tile)");
    case TStepKind::TileHurts: return QString("hurting tile %1").arg(n);
    case TStepKind::TileAnimCount: return "used animations";
    case TStepKind::PaletteAnimCount: return "used palette animations";
    case TStepKind::PaletteAnim: return QString("palette animation %1").arg(n);
    // The value tables show each value under its key, the byte offset of a word.
    case TStepKind::SpriteProp: return QString("Sprite %1 property %2").arg(n).arg(step.Field);
    case TStepKind::RawValueA: return QString("Values A %1").arg(2 * n);
    case TStepKind::RawValueB: return QString("Values B %1").arg(2 * n);
    case TStepKind::TransBlockWord: return QString("Transformation blocks %1").arg(2 * n);
    default: break;   // the item steps, named above
    }
    return QString();
}
