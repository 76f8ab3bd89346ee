/*
 * Keeps one colour and shows it as a row of a combo box. A pick goes from the activated signal to
 * Picked, which reads the colour from the row or asks ChooseCustom, then selects it and reports it
 * through OnUserChange. FColor holds the colour itself; a colour without a row of its own gets a
 * temporary one at the top, tracked by FOutsideIndex.
 */
#include "settings_dialog/color_box.h"

#include "platform/qt_color.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace veltra {
namespace {

struct TNamedColor {
    const char *Name;
    // Blue in the high byte, red in the low one: 赤 is 0x0000FF.
    TColor Color;
};

// The standard sixteen, then the four extended colours of the original
// palette (money green, sky blue, cream, medium grey).
const TNamedColor kColors[] = {
    {"黒", 0x000000},       {"栗色", 0x000080},           {"緑", 0x008000},
    {"オリーブ", 0x008080}, {"濃紺", 0x800000},           {"紫", 0x800080},
    {"青緑", 0x808000},     {"灰色", 0x808080},           {"銀色", 0xC0C0C0},
    {"赤", 0x0000FF},       {"ライム", 0x00FF00},         {"黄", 0x00FFFF},
    {"青", 0xFF0000},       {"赤紫", 0xFF00FF},           {"水色", 0xFFFF00},
    {"白", 0xFFFFFF},       {"マネーグリーン", 0xC0DCC0}, {"スカイブルー", 0xF0CAA6},
    {"クリーム", 0xF0FBFF}, {"中間灰色", 0xA4A0A0},
};
constexpr int kCustomRole = Qt::UserRole + 1;

const QSize kSwatch(28, 14);

QIcon Swatch(TColor c)
{
    QPixmap pm(kSwatch);
    pm.fill(ColorToQColor(c));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // The one-pixel pen draws one past the given size, so 27 by 13 fills the 28 by 14 swatch to
    // its edge.
    p.drawRect(0, 0, kSwatch.width() - 1, kSwatch.height() - 1);
    return QIcon(pm);
}

} // namespace

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent)
{
    setIconSize(kSwatch);
    for (const TNamedColor &c : kColors)
        addItem(Swatch(c.Color), QString::fromUtf8(c.Name), c.Color);
    addItem(QStringLiteral("カスタム..."));
    // Found by this flag, not by position: the row moves from 20 to 21 while an outside colour is
    // shown.
    setItemData(count() - 1, true, kCustomRole);
    ChooseCustom = [this](TColor current) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ColorToQColor(current), this);
        if (!c.isValid())
            return std::nullopt;
        return QColorToColor(c);
    };
    connect(this, &QComboBox::activated, this, [this](int index) { Picked(index); });
    SetSelected(0);
}

int TColorBox::IndexOf(TColor color) const
{
    // The outside row is skipped, or SetSelected would select it and then remove it.
    for (int i = 0; i < count(); ++i)
        if (!itemData(i, kCustomRole).toBool() && i != FOutsideIndex && itemData(i).isValid() &&
            itemData(i).toInt() == color)
            return i;
    return -1;
}

void TColorBox::ShowOutsideColor(TColor color)
{
    if (FOutsideIndex < 0) {
        insertItem(0, QString());
        FOutsideIndex = 0;
    }
    // The swatch says which colour; a hex code means little to most people,
    // so it is only the tip.
    setItemIcon(FOutsideIndex, Swatch(color));
    setItemText(FOutsideIndex, QStringLiteral("その他の色"));
    setItemData(FOutsideIndex, ColorToQColor(color).name(QColor::HexRgb), Qt::ToolTipRole);
    setItemData(FOutsideIndex, color);
    setCurrentIndex(FOutsideIndex);
}

void TColorBox::SetSelected(TColor color)
{
    const QSignalBlocker quiet(this);
    FColor = color;
    const int i = IndexOf(color);
    if (i < 0) {
        ShowOutsideColor(color);
        return;
    }
    // Selected before the removal below, as i still counts the outside row: 赤 goes from 10 to 9
    // and stays current.
    setCurrentIndex(i);
    // A colour of the list again: the entry of an outside colour goes.
    if (FOutsideIndex >= 0) {
        removeItem(FOutsideIndex);
        FOutsideIndex = -1;
    }
}

void TColorBox::Picked(int index)
{
    TColor chosen;
    if (itemData(index, kCustomRole).toBool()) {
        const auto c = ChooseCustom ? ChooseCustom(FColor) : std::nullopt;
        if (!c) {
            // The list already stands on the custom row, so a cancelled chooser puts the old
            // colour back.
            SetSelected(FColor);
            return;
        }
        chosen = *c;
    } else {
        chosen = itemData(index).toInt();
    }
    // Comes before the callback, so Selected() already gives the new colour there.
    SetSelected(chosen);
    if (OnUserChange)
        OnUserChange(chosen);
}

} // namespace veltra
