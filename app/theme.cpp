#include "app/theme.h"

#include <QApplication>

namespace veltra {

void ApplyRubyGraphiteTheme(QApplication &)
{
}

} // namespace veltra
