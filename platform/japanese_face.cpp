#include "platform/japanese_face.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace veltra {

QStringList JapaneseFaces()
{
    // A face of one weight draws bold by thickening its outlines, so one
    // file serves the bold months and the regular menus. Noto's bold is a
    // second file of its large family.
    QStringList faces;
    for (const char *face : {"IPAPGothic", "Noto Sans CJK JP"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(face)))
            faces << QString::fromLatin1(face);
    return faces;
}

QString JapaneseFace()
{
    const QStringList faces = JapaneseFaces();
    return faces.isEmpty() ? QString() : faces.front();
}

void InstallJapaneseFaces()
{
    const QStringList faces = JapaneseFaces();
    const QStringList japanese = faces + QStringList{QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), japanese);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), japanese);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), japanese);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), QStringList{QStringLiteral("DejaVu Sans")} + faces);
    if (faces.isEmpty())
        return;
    // The family the desktop's font resolves to: a generic name such as
    // "Sans Serif" is no family of the font list and would be passed over.
    QFont text = QApplication::font();
    text.setFamilies(QStringList{QFontInfo(text).family()} + faces);
    QApplication::setFont(text);
}

} // namespace veltra
