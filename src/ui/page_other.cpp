#include "page_other.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"

using namespace PageParts;

TOtherPage::TOtherPage(TPageHost& host, TMap& map) : Host(host), Map(map) {
    setObjectName("PageOther");
    lbCapsuleCount = Label(this, "lbCapsuleCount", "Capsule count:", 6, 64);
    seCapsuleCount = Spin(this, "seCapsuleCount", SpinMin, SpinMax, QRect(176, 60, 88, 24));
    seCapsuleCount->OnChange = [this] { seCapsuleCountChange(); };
    const char* labels[4] = {"lbBorderLeft", "lbBorderRight", "lbBorderTop", "lbBorderBottom"};
    const char* spins[4] = {"seBorderLeft", "seBorderRight", "seBorderTop", "seBorderBottom"};
    const char* captions[4] = {"Left scrolling border:", "Right scrolling border:",
                               "Top scrolling border:", "Bottom scrolling border:"};
    for (int i = 0; i < 4; ++i) {
        lbBorder[i] = Label(this, labels[i], captions[i], 6, 98 + 30 * i);
        seBorder[i] = Spin(this, spins[i], 0, 0, QRect(176, 94 + 30 * i, 88, 24));
        seBorder[i]->OnChange = [this] { seBorderChange(); };
    }
    lbMapFinishPos = TextLabel(this, "lbMapFinishPos", "Where you appear on MAP after you finish this level:",
                               QRect(6, 218, 258, 34));
    lbMapFinishPos->setWordWrap(true);
    lbMapFinishPixelX = Label(this, "lbMapFinishPixelX", "X:", 6, 262);
    seMapFinishPixelX = Spin(this, "seMapFinishPixelX", SpinMin, SpinMax, QRect(24, 258, 80, 24));
    lbMapFinishPixelY = Label(this, "lbMapFinishPixelY", "Y:", 120, 262);
    seMapFinishPixelY = Spin(this, "seMapFinishPixelY", SpinMin, SpinMax, QRect(138, 258, 80, 24));
    seMapFinishPixelX->OnChange = [this] { seBorderChange(); };
    seMapFinishPixelY->OnChange = [this] { seBorderChange(); };
}

void TOtherPage::Fill() {
    bool& updating = Host.PageUpdating();
    const bool was = updating;
    updating = true;
    const TLevelBlock& b = Map.Block;
    seBorder[0]->setMaximum(Map.Width);
    seBorder[1]->setMaximum(Map.Width);
    seBorder[2]->setMaximum(Map.Height);
    seBorder[3]->setMaximum(Map.Height);
    seCapsuleCount->setValue(b.CapsuleCount);
    seBorder[0]->setValue(b.BorderLeft);
    seBorder[1]->setValue(b.BorderRight);
    seBorder[2]->setValue(b.BorderTop);
    seBorder[3]->setValue(b.BorderBottom);
    seMapFinishPixelX->setValue(b.FinishX / 16);
    seMapFinishPixelY->setValue(b.FinishY / 16);
    updating = was;
}

void TOtherPage::seCapsuleCountChange() {
    if (Host.PageUpdating() || !Map.Loaded) return;
    const uint16_t count = uint16_t(seCapsuleCount->Number());
    if (Map.Block.CapsuleCount == count) return;
    Map.Block.CapsuleCount = count;
    Map.NoteChange();
}

void TOtherPage::seBorderChange() {
    if (Host.PageUpdating() || !Map.Loaded) return;
    TLevelBlock& b = Map.Block;
    // All six values at once: the borders in tiles, the finish position in pixels (shown in
    // tiles), each cut to 16 bits.
    const uint16_t values[6] = {
        uint16_t(seBorder[0]->Number()), uint16_t(seBorder[1]->Number()),
        uint16_t(seBorder[2]->Number()), uint16_t(seBorder[3]->Number()),
        uint16_t(int64_t(seMapFinishPixelX->Number()) * 16), uint16_t(int64_t(seMapFinishPixelY->Number()) * 16)};
    uint16_t* fields[6] = {&b.BorderLeft, &b.BorderRight, &b.BorderTop, &b.BorderBottom, &b.FinishX, &b.FinishY};
    bool changed = false;
    for (int i = 0; i < 6; ++i) {
        changed = changed || *fields[i] != values[i];
        *fields[i] = values[i];
    }
    if (!changed) return;
    Map.NoteChange();
    Host.PageRedrawMap();
}
