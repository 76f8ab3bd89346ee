// The drawn pictures of the weather service's codes, rendered as the
// forecast renders them: each family shows its own colours, and a code that
// mixes two shows both.
#include "weather_speech/jma_forecast.h"
#include "weather_speech/jma_icon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace veltra;

namespace {

// Each ink has a bit of its own, so the inks of one picture add up to a single number a row can
// name: Sun | Cloud is 3, and an ink too many or too few changes it.
enum TInk { Sun = 1, Cloud = 2, Rain = 4, Snow = 8, Bolt = 16 };

// Draws the code's SVG at the forecast's picture size. An SVG that does not parse gives a null
// image, which the caller has to check before it counts inks.
QImage Render(int code)
{
    QSvgRenderer renderer(QByteArray::fromStdString(JmaIconSvg(code)));
    QImage image(kJmaIconWidth, kJmaIconHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; cleared ones have alpha 0 and so count for no ink.
    image.fill(Qt::transparent);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The inks of the picture: a colour counts when a few pixels are close to it.
int Inks(const QImage &image)
{
    // Rain and Snow are the closest pair, 30 apart in red and 20 in green, so a tolerance below 8
    // cannot take one for the other.
    const struct {
        TInk Ink;
        QColor Colour;
    } inks[] = {{Sun, QColor(0xff, 0x8c, 0x00)},
                {Cloud, QColor(0xa0, 0xa0, 0xa0)},
                {Rain, QColor(0x1e, 0x64, 0xdc)},
                {Snow, QColor(0x3c, 0x78, 0xdc)},
                {Bolt, QColor(0xf0, 0xc8, 0x00)}};
    int found = 0;
    for (const auto &ink : inks) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The alpha bound leaves out the half-transparent pixels of smoothed edges.
                if (c.alpha() > 200 && std::abs(c.red() - ink.Colour.red()) < 8 &&
                    std::abs(c.green() - ink.Colour.green()) < 8 && std::abs(c.blue() - ink.Colour.blue()) < 8)
                    ++n;
            }
        if (n >= 3)
            found |= ink.Ink;
    }
    return found;
}

} // namespace

class TJmaIconTest : public QObject {
    Q_OBJECT
private slots:
    void familiesAndTheirMixes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("inks");
        QTest::newRow("晴") << 100 << int(Sun);
        QTest::newRow("曇") << 200 << int(Cloud);
        QTest::newRow("雨") << 300 << int(Rain);
        QTest::newRow("雪") << 400 << int(Snow);
        QTest::newRow("晴時々曇") << 101 << int(Sun | Cloud);
        QTest::newRow("晴後雨") << 114 << int(Sun | Rain);
        QTest::newRow("曇一時雪") << 204 << int(Cloud | Snow);
        QTest::newRow("雨後晴") << 311 << int(Rain | Sun);
        QTest::newRow("雪後曇") << 413 << int(Snow | Cloud);
        QTest::newRow("霧") << 209 << int(Cloud);
        QTest::newRow("雨で雷を伴う") << 350 << int(Rain | Bolt);
        QTest::newRow("晴一時雨か雷雨") << 108 << int(Sun | Rain | Bolt);
        // Code 199 has no entry of its own and is drawn with the plain sun of its hundred.
        QTest::newRow("a code the table lacks") << 199 << int(Sun);
    }

    void familiesAndTheirMixes()
    {
        QFETCH(int, code);
        QFETCH(int, inks);
        const QImage image = Render(code);
        QVERIFY(!image.isNull());
        QCOMPARE(Inks(image), inks);
    }

    void everyCodeOfTheFamiliesDraws()
    {
        int drawn = 0;
        for (int code = 100; code < 500; ++code) {
            const std::string svg = JmaIconSvg(code);
            QVERIFY(!svg.empty());
            QVERIFY2(QSvgRenderer(QByteArray::fromStdString(svg)).isValid(), qPrintable(QString::number(code)));
            ++drawn;
        }
        QCOMPARE(drawn, 400);
        // 99 and 500 lie just outside the drawn range 100 to 499; such codes give an empty string,
        // not a default picture.
        for (int code : {0, 99, 500, 999})
            QVERIFY(JmaIconSvg(code).empty());
    }
};

QTEST_MAIN(TJmaIconTest)
#include "jma_icon_test.moc"
