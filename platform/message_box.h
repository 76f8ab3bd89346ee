// Telling the person something: a box with the program's name as its title,
// or, with VELTRA_NO_MODAL set (tests, scripted runs), one line on stderr,
// since a modal box there would wait for nobody.
#pragma once

#include <QString>

class QWidget;

namespace veltra {

enum class TMessageKind { Information, Critical };

// The text is shown as it is: it may come from a file or the network, so it
// is never read as markup.
// With an `owner` the box is transient for its window: window managers keep
// it above that window rather than wherever a box without one may land.
void ShowMessageBox(const QString &text, TMessageKind kind = TMessageKind::Information, QWidget *owner = nullptr);

// The window a box of the program belongs to: the modal or the active
// window, but never one of the below layer, whose box would share that layer
// and could open beneath other windows.
QWidget *ActiveBoxOwner();

} // namespace veltra
