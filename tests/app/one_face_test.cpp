// Twelve months on their first start and the popup menu, drawn as the
// program draws them: all of their Japanese comes from one file of the
// program's Japanese face, whatever the desktop's configuration prefers for
// Japanese. Its own process, so that nothing else has loaded a face.
#include "platform/japanese_face.h"
#include "tests/support/test_program.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QtTest>

#include <fontconfig/fontconfig.h>

namespace veltra {
namespace {

// Font files mapped into this process.
QSet<QString> MappedFontFiles()
{
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        if (path.contains(QStringLiteral("/fonts/")))
            files.insert(path);
    }
    return files;
}

// The family of a font file, when it has the kanji of "month".
QString JapaneseFamilyOf(const QString &file)
{
    QString family;
    FcPattern *query = FcPatternCreate();
    FcPatternAddString(query, FC_FILE, reinterpret_cast<const FcChar8 *>(file.toLocal8Bit().constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
    FcFontSet *set = FcFontList(nullptr, query, objects);
    for (int i = 0; set && i < set->nfont && family.isEmpty(); ++i) {
        FcCharSet *chars = nullptr;
        FcChar8 *name = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch &&
            FcCharSetHasChar(chars, 0x6708) && FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            family = QString::fromUtf8(reinterpret_cast<const char *>(name));
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(query);
    return family;
}

class OneFaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (JapaneseFace().isEmpty())
            QSKIP("no Japanese face installed");
        InstallJapaneseFaces();
        Home = std::make_unique<test::TTemporaryHome>();
        const QString data = Home->Path() + "/Documents/Quenlo/VeltraData";
        QVERIFY(QDir().mkpath(data));
        QFile f(data + "/Config.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Calendar]\r\nCount=12\r\n");
    }

    void monthsAndMenuDrawJapaneseFromOneFile()
    {
        test::TProgram p;
        QImage canvas(1600, 1200, QImage::Format_ARGB32_Premultiplied);
        for (int n = 1; n <= 12; ++n) {
            p.Form(n)->show();
            p.Form(n)->render(&canvas);
        }
        p.Main.ShowTrayPopup(QPoint(10, 10));
        p.Main.PopupMenu1->render(&canvas);
        p.Main.PopupMenu1->hide();

        QSet<QString> japanese;
        for (const QString &file : MappedFontFiles())
            if (const QString family = JapaneseFamilyOf(file); !family.isEmpty())
                japanese.insert(family + QStringLiteral(": ") + file);
        QVERIFY2(japanese.size() == 1, qPrintable(QStringList(japanese.values()).join(QStringLiteral(", "))));
        QVERIFY2(japanese.values().front().startsWith(JapaneseFace() + QStringLiteral(": ")),
                 qPrintable(japanese.values().front()));
    }

private:
    std::unique_ptr<test::TTemporaryHome> Home;
};

} // namespace
} // namespace veltra

QTEST_MAIN(veltra::OneFaceTest)
#include "one_face_test.moc"
