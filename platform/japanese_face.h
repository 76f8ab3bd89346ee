// The face the program shows Japanese in, one for all of its text: the face
// the calendars were laid out for is a proportional gothic of one weight, and
// IPAPGothic keeps its widths; the Noto face stands in on desktops without it.
#pragma once

#include <QString>
#include <QStringList>

namespace veltra {

// Installed faces in the order they are preferred; empty when none is.
QStringList JapaneseFaces();

// The first of them, or an empty string.
QString JapaneseFace();

// Maps the faces the calendars were designed with to these, and puts the
// first behind the toolkit's own text (menus, boxes, tooltips), whose kanji
// would otherwise come from whichever face the desktop's configuration ranks
// first: one more font file for a popup menu. Once the application exists.
void InstallJapaneseFaces();

} // namespace veltra
