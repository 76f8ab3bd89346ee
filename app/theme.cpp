#include "app/theme.h"

#include <QApplication>
#include <QColor>
#include <QLibraryInfo>
#include <QPalette>
#include <QMenu>
#include <QStyleFactory>
#include <QToolTip>
#include <QTranslator>

namespace veltra {

namespace {

// Graphite greys from dark to light, and the ruby accents.
const QColor Graphite0(0x1e, 0x1f, 0x22); // fields, lists
const QColor Graphite1(0x26, 0x28, 0x2c); // alternate rows
const QColor Graphite2(0x2e, 0x30, 0x35); // dialogs, menus
const QColor Graphite3(0x3a, 0x3d, 0x43); // buttons
const QColor Graphite4(0x5a, 0x5e, 0x66); // frames, mid tones
const QColor TextLight(0xe8, 0xe6, 0xe3);
const QColor TextDisabled(0x80, 0x83, 0x8a);
const QColor Ruby(0xb3, 0x12, 0x3c);
const QColor RubyLight(0xe0, 0x45, 0x6b);
const QColor RubyDark(0x8a, 0x1c, 0x3e);

QPalette RubyGraphitePalette()
{
    QPalette p;
    p.setColor(QPalette::Window, Graphite2);
    p.setColor(QPalette::WindowText, TextLight);
    p.setColor(QPalette::Base, Graphite0);
    p.setColor(QPalette::AlternateBase, Graphite1);
    p.setColor(QPalette::Text, TextLight);
    p.setColor(QPalette::PlaceholderText, TextDisabled);
    p.setColor(QPalette::Button, Graphite3);
    p.setColor(QPalette::ButtonText, TextLight);
    p.setColor(QPalette::BrightText, RubyLight);
    p.setColor(QPalette::Light, Graphite4);
    p.setColor(QPalette::Midlight, Graphite3);
    p.setColor(QPalette::Mid, Graphite1);
    p.setColor(QPalette::Dark, Graphite0);
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, Ruby);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, RubyLight);
    p.setColor(QPalette::LinkVisited, RubyDark);
    p.setColor(QPalette::ToolTipBase, Graphite2);
    p.setColor(QPalette::ToolTipText, TextLight);

    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, TextDisabled);
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, Graphite4);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, TextDisabled);
    return p;
}

// Set on the menu itself rather than on the application: a style sheet on the
// application puts every widget of every month window through the style-sheet
// machinery, which costs the idle calendar about 2 MiB.
const char *const MenuStyleSheet = R"(
QMenu {
    background-color: #2e3035;
    color: #e8e6e3;
    border: 1px solid #b3123c;
    padding: 3px 0px;
}
QMenu::item {
    padding: 4px 24px 4px 24px;
}
QMenu::item:selected {
    background-color: #b3123c;
    color: #ffffff;
}
QMenu::item:disabled {
    color: #80838a;
}
QMenu::separator {
    height: 1px;
    background: #5a5e66;
    margin: 3px 8px;
}
)";

} // namespace

void ApplyRubyGraphiteTheme(QApplication &app)
{
    // Fusion draws every control from the palette, so the same look appears
    // whatever desktop style the user has configured.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(fusion);
    }
    const QPalette palette = RubyGraphitePalette();
    app.setPalette(palette);
    // Fusion draws tool tips in these colours, framed in the text colour.
    QToolTip::setPalette(palette);
}

void ApplyMenuLook(QMenu *menu)
{
    // Set when the menu is first shown: a style sheet brings the toolkit's
    // whole style-sheet engine into memory, and a calendar that is never
    // right-clicked never needs it. Sub-menus are the menu's children and
    // take the same rules.
    QObject::connect(
        menu, &QMenu::aboutToShow, menu, [menu] { menu->setStyleSheet(QString::fromLatin1(MenuStyleSheet)); },
        Qt::SingleShotConnection);
}

QTranslator *InstallJapaneseQtTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    // By name, not by the locale: a program whose own texts are Japanese
    // reads oddly with "Cancel" beside them under an English locale.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace veltra
