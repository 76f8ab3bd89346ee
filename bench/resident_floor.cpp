// What the toolkit alone holds for what the calendar shows: twelve bare
// 300 x 300 windows with the calendar's text in the same face (the program's
// Japanese face, bold), the year's holiday and solar-term names among the
// days, a clock ticking in the second window, and the buffers of the windows
// without the clock given back as the calendar gives them back.
// bench/resident_cost.sh measures it beside the calendar: its resident memory
// is the floor under the calendar's own.
#include "platform/japanese_face.h"

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <array>

namespace {

// The names a year of twelve months shows in its cells.
const char *const kCellNames[] = {
    "元日",       "成人の日", "建国記念の日", "天皇誕生日", "春分の日", "昭和の日",     "憲法記念日", "みどりの日",
    "こどもの日", "海の日",   "山の日",       "敬老の日",   "秋分の日", "スポーツの日", "文化の日",   "勤労感謝の日",
    "振替休日",   "小寒",     "大寒",         "立春",       "雨水",     "啓蟄",         "清明",       "穀雨",
    "立夏",       "小満",     "芒種",         "夏至",       "小暑",     "大暑",         "立秋",       "処暑",
    "白露",       "寒露",     "霜降",         "立冬",       "小雪",     "大雪",         "冬至",       "節分",
    "彼岸",       "土用",     "八十八夜",     "入梅",       "半夏生",   "二百十日",     "先勝",       "友引",
    "先負",       "仏滅",     "大安",         "赤口",
};
constexpr int kNames = sizeof kCellNames / sizeof kCellNames[0];

class TMonth : public QWidget {
public:
    TMonth(int index, bool clock) : FIndex(index), FClock(clock)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnBottomHint);
        setWindowTitle(QStringLiteral("resident floor month"));
        setGeometry(index % 5 * 300, index / 5 * 300, 300, 300);
        FFont.setFamilies(veltra::JapaneseFaces());
        FFont.setPointSize(10);
        FFont.setBold(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 250, 245));
        p.setFont(FFont);
        QString header = QStringLiteral("令和9年 %1月").arg(FIndex + 1);
        if (FClock)
            header += QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        p.drawText(8, 18, header);
        static const char16_t *const weekdays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
        for (int d = 0; d < 7; ++d)
            p.drawText(8 + d * 41, 40, QString::fromUtf16(weekdays[d]));
        for (int day = 0; day < 31; ++day) {
            const int x = 8 + day % 7 * 41, y = 62 + day / 7 * 46;
            p.drawText(x, y, QString::number(day + 1));
            const int name = (FIndex * 31 + day) % kNames;
            if (day % 3 == 0)
                p.drawText(QRect(x, y + 4, 40, 20), Qt::AlignLeft, QString::fromUtf8(kCellNames[name]));
        }
    }

private:
    int FIndex;
    bool FClock;
    QFont FFont;
};

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    std::array<TMonth *, 12> months{};
    for (int i = 0; i < 12; ++i) {
        months[static_cast<std::size_t>(i)] = new TMonth(i, i == 1);
        months[static_cast<std::size_t>(i)]->show();
    }
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, months[1], [&] { months[1]->update(); });
    tick.start(1000);
    QTimer::singleShot(5000, [&] {
        for (TMonth *m : months)
            if (m != months[1] && m->backingStore())
                m->backingStore()->resize(QSize(1, 1));
    });
    const int rc = app.exec();
    for (TMonth *m : months)
        delete m;
    return rc;
}
