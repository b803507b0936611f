// The level model. Bodies are filled in unit by unit; until then every operation is a no-op.
#include "_map.h"
#include "_archive.h"
#include "_errors.h"
#include "_tileset.h"

TMap::TMap(TArchive& archive, TTileset& tileset) : Archive(archive), Tileset(tileset) {}

void TMap::NewLevel(int, int, int) {}
void TMap::LoadFromArchive(int) {}
void TMap::SaveToArchive(int) {}
void TMap::ImportFile(const QString&) {}
void TMap::ExportFile(const QString&) const {}
void TMap::IndexTransBlocks() {}

void TMap::SetCell(int, int, TMapCell) {}
void TMap::PlaceTile(int, int, uint16_t) {}
void TMap::FillArea(int, int, int, int, uint16_t) {}
void TMap::SetPattern(const TPattern& pattern) { Pattern = pattern; }
void TMap::CopyPattern(int, int, int, int, int) {}
void TMap::RotatePattern(int) {}
void TMap::CopyBlock(int, int, int, int, int, bool, TMapBlock&) const {}
void TMap::PasteBlock(int, int, int, bool, const TMapBlock&) {}
int TMap::AddObjectCopy(int, uint16_t, uint16_t) { return -1; }
void TMap::ClearObject(int) {}
void TMap::FloodFill(int, int, uint16_t) {}
void TMap::TraceWindowEdge(int, int) {}
void TMap::Resize(int, int) {}
void TMap::Shift(int, int) {}

void TMap::Undo() {}
void TMap::Redo() {}
void TMap::ResetUndo() {}

void TMap::UpdateStats() {}
QString TMap::StatsText() const { return QString(); }
QString TMap::PointsText() const { return QString(); }
QString TMap::CheckErrors() const { return QString(); }
