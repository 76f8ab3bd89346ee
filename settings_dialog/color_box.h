// A drop-down list of colours: the sixteen standard colours, the extended
// ones and a last entry that opens the colour chooser. It shows any colour,
// also one that is not in the list.
#pragma once

#include "platform/color_math.h"

#include <QComboBox>

#include <functional>
#include <optional>

namespace veltra {

class TColorBox : public QComboBox {
public:
    explicit TColorBox(QWidget *parent = nullptr);

    TColor Selected() const { return FColor; }
    // Shows `color` without telling anyone.
    void SetSelected(TColor color);

    // A colour the person picked, from the list or the chooser.
    std::function<void(TColor)> OnUserChange;
    // The colour chooser; tests put their own in.
    std::function<std::optional<TColor>(TColor current)> ChooseCustom;

private:
    void Picked(int index);
    int IndexOf(TColor color) const;
    void ShowOutsideColor(TColor color);

    TColor FColor = 0;
    int FOutsideIndex = -1;
};

} // namespace veltra
