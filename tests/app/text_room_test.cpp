// Every window of the running program shown on the offscreen platform, each
// visible label, button, line edit and list with text measured against what
// its text needs in its font. Run once as is and once at twice the scale, so
// rounding in the scaled metrics shows up too.
#include "about/update_check.h"
#include "about/version_form.h"
#include "platform/bevel_label.h"
#include "schedules/day_popup_form.h"
#include "schedules/schedule_form.h"
#include "schedules/schedule_store.h"
#include "schedules/search_form.h"
#include "settings_dialog/config_dialog_ui.h"
#include "settings_dialog/months_tab.h"
#include "tests/support/test_program.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QtTest>

namespace veltra {
namespace {

struct TProgram : test::TProgram {
    TProgram() : test::TProgram(StartOptions()) {}
    static test::TProgramOptions StartOptions()
    {
        test::TProgramOptions options;
        options.ScheduleWindows = true;
        options.CaptureMessages = true;
        return options;
    }
};

// Widgets whose text is allowed to be shorter than it: long outside text the
// widget elides or scrolls on purpose. Keyed by object name, with the reason.
const QMap<QString, QString> &Excluded()
{
    static const QMap<QString, QString> excluded;
    return excluded;
}

QString Name(const QWidget *w, const QString &text)
{
    const QString name = w->objectName().isEmpty() ? QString() : w->objectName() + QLatin1Char(' ');
    QString shown = text.section(QLatin1Char('\n'), 0, 0);
    if (shown.size() < text.size())
        shown += QStringLiteral("…");
    return QStringLiteral("%1%2 \"%3\"").arg(name, QString::fromLatin1(w->metaObject()->className()), shown);
}

QString Size(QSize have, QSize need)
{
    return QStringLiteral("%1x%2, needs %3x%4")
        .arg(have.width())
        .arg(have.height())
        .arg(need.width())
        .arg(need.height());
}

// What a widget's text needs, or an empty size when it has none to check.
QSize Needed(QWidget *w, QString &text)
{
    const QFontMetrics fm(w->font());
    if (auto *l = qobject_cast<QLabel *>(w)) {
        text = l->text();
        if (text.isEmpty())
            return {};
        if (l->wordWrap())
            return {0, l->heightForWidth(l->width())};
        return l->minimumSizeHint();
    }
    // The header's caption and clock draw their own text and size to it.
    if (auto *b = qobject_cast<TBevelLabel *>(w)) {
        text = BevelText(b->Caption());
        return text.isEmpty() ? QSize() : QSize(fm.horizontalAdvance(text), fm.height());
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        text = b->text();
        if (text.isEmpty())
            return {};
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            return b->minimumSizeHint();
        // A push button's own minimum carries a style's wish for a wide
        // button; the text itself needs its width inside the frame.
        QString shown = text;
        shown.remove(QLatin1Char('&'));
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        return {fm.horizontalAdvance(shown) + 2 * frame, fm.height()};
    }
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        text = e->text().isEmpty() ? e->placeholderText() : e->text();
        if (text.isEmpty())
            return {};
        const QMargins m = e->textMargins();
        return {fm.horizontalAdvance(text) + m.left() + m.right() + 2 * 2, fm.height() + m.top() + m.bottom()};
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        text = c->currentText();
        if (text.isEmpty())
            return {};
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        const QSize content(fm.horizontalAdvance(text) +
                                (c->itemIcon(c->currentIndex()).isNull() ? 0 : c->iconSize().width() + 4),
                            fm.height());
        return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, content, c);
    }
    return {};
}

// Every visible widget of one window whose text does not fit.
QStringList CutWidgets(QWidget *top, const QString &window)
{
    QStringList cut;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisible() || Excluded().contains(w->objectName()))
            continue;
        // A line edit inside a list is the list's own.
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        QString text;
        const QSize need = Needed(w, text);
        if (need.isEmpty() && need.height() == 0)
            continue;
        if (w->width() < need.width() || w->height() < need.height())
            cut << QStringLiteral("%1: %2 %3").arg(window, Name(w, text), Size(w->size(), need));
    }
    return cut;
}

void Settle(QWidget *w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
}

} // namespace

class TextRoomTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Home = std::make_unique<test::TTemporaryHome>();
        QVERIFY(Home->IsValid());
    }
    void cleanup() { Home.reset(); }

    void everyWindowShowsItsTextWhole_data()
    {
        QTest::addColumn<QString>("headerFace");
        QTest::newRow("program fonts") << QString();
        QTest::newRow("DejaVu Serif 16 header") << QStringLiteral("DejaVu Serif");
    }

    void everyWindowShowsItsTextWhole()
    {
        QFETCH(QString, headerFace);
        TProgram p;
        QStringList cut;

        // The first month with the year and month boxes, and the one with
        // the clock.
        TplCalendarForm *month = p.Form(1);
        month->SetNavigationVisible(true);
        const int clockMonth = p.Main.ShowTimeCalendarNo;
        p.Config->OpenDialog();
        p.Config->DialogUi().Months->LECalendarMonths->setText(QString::number(clockMonth));
        p.Config->DialogUi().Months->BtnOK->click();
        p.Config->close();
        QCOMPARE(p.Main.Calendars->Count, clockMonth);
        for (TplCalendarForm *form : {month, p.Form(clockMonth)}) {
            if (!headerFace.isEmpty()) {
                QFont header(headerFace, 16);
                header.setBold(true);
                form->SetPanelFont(header, Qt::black);
            }
            Settle(form);
            for (const int size : {250, 400, 700}) {
                form->resize(size, size);
                form->LayoutForSize(true);
                form->PlaceClockLabel(QStringLiteral("23:59:59"));
                QCoreApplication::processEvents();
                cut << CutWidgets(form, QStringLiteral("month %1, %2 px").arg(form->Tag).arg(size));
            }
        }

        p.Config->OpenDialog();
        TConfigDialogUi &ui = p.Config->DialogUi();
        Settle(p.Config);
        for (int tab = 0; tab < ui.PageControl1->count(); ++tab) {
            ui.PageControl1->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            cut << CutWidgets(p.Config, QStringLiteral("settings, tab %1").arg(ui.PageControl1->tabText(tab)));
        }
        ui.Button1->click();
        QCoreApplication::processEvents();
        cut << CutWidgets(p.Config, QStringLiteral("settings with help"));
        p.Config->close();

        p.Main.OnCalendarClickEvent(month, month->Calendar->geometry().center() - month->Calendar->pos());
        TScheduleForm &editor = p.Windows->Windows.ScheduleForm();
        QVERIFY(editor.isVisible());
        Settle(&editor);
        cut << CutWidgets(&editor, QStringLiteral("schedule editor"));
        editor.close();

        TSearchScheduleForm &search = p.Windows->Windows.SearchScheduleForm();
        Settle(&search);
        cut << CutWidgets(&search, QStringLiteral("search"));
        search.close();

        TMakerSite maker;
        TVeltraVersionForm version(maker, QIcon());
        Settle(&version);
        cut << CutWidgets(&version, QStringLiteral("version"));
        version.close();

        p.Main.ScheduleStore->SaveDayEntry(EncodeDate(2026, 12, 9), "会議 [10:00]\n資料を用意する", 0, -1);
        THintForm &hint = p.Windows->Windows.HintForm();
        const auto *g = month->Calendar;
        const QPoint cursor =
            g->mapToGlobal(QPoint(3 * g->ColWidth() + g->ColWidth() / 2, 2 * g->RowHeight() + g->RowHeight() / 2));
        hint.CursorPos = [&] { return cursor; };
        p.Main.ShowHintForm(1);
        hint.SettleNow();
        QVERIFY(hint.isVisible());
        QCoreApplication::processEvents();
        cut << CutWidgets(&hint, QStringLiteral("day popup"));
        hint.hide();

        // One line each: the whole list would not fit in a failure message.
        for (const QString &line : cut)
            qWarning().noquote() << line;
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 widgets cut, listed above").arg(cut.size())));
    }

private:
    std::unique_ptr<test::TTemporaryHome> Home;
};

} // namespace veltra

QTEST_MAIN(veltra::TextRoomTest)
#include "text_room_test.moc"
