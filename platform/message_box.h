// Telling the person something: a box with the program's name as its title,
// or, with VELTRA_NO_MODAL set (tests, scripted runs), one line on stderr,
// since a modal box there would wait for nobody.
#pragma once

#include <QString>

namespace veltra {

enum class TMessageKind { Information, Critical };

// The text is shown as it is: it may come from a file or the network, so it
// is never read as markup.
void ShowMessageBox(const QString &text, TMessageKind kind = TMessageKind::Information);

} // namespace veltra
