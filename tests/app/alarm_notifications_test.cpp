// Alarms as the desktop's notifications, run under dbus-run-session: a
// notification service of the test's own, on its own connection to the
// private session bus, records each Notify and picks actions the way a
// person would. The tick reads the fake clock, so a snooze of five minutes
// takes no time, and a tick that must not notify is followed by a call of
// the test's own over the program's connection: the bus keeps one sender's
// messages in order, so once the service has answered it, it has seen every
// Notify sent before.
#include "app/program_start.h"
#include "schedules/alarm_box.h"
#include "schedules/schedule_form.h"
#include "schedules/schedule_store.h"
#include "settings_dialog/config_dialog_ui.h"
#include "settings_dialog/options_tab.h"
#include "tests/support/test_program.h"

#include <QDBusConnection>
#include <QComboBox>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMessageBox>
#include <QtTest>

namespace veltra {

// Answers as the desktop's notification service does.
class TRecordingService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify as it arrived; Actions alternates keys and labels.
    struct TCall {
        QString AppName, Summary, Body;
        QStringList Actions;
        int Timeout = -1;
    };
    QList<TCall> Calls;
    QStringList Capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};

public slots:
    QStringList GetCapabilities() { return Capabilities; }
    // The parameter types and their order form the D-Bus signature, so the unused ones have to
    // stay.
    uint Notify(const QString &appName, uint /*replacesId*/, const QString & /*icon*/, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap & /*hints*/, int timeout)
    {
        Calls.push_back({appName, summary, body, actions, timeout});
        // The id is the count after adding, so Calls[0] has id 1 and zero, which the protocol
        // forbids, is never returned. Clearing Calls starts the ids again.
        return static_cast<uint>(Calls.size());
    }
    // Reason 3 tells the client that its own CloseNotification call closed it.
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

namespace {

const QString kName = QStringLiteral("org.freedesktop.Notifications");
const TDateTime kToday = EncodeDate(2026, 12, 16);

struct TProgram : test::TProgram {
    TProgram() : test::TProgram(StartOptions()) {}
    TScheduleForm &Editor() { return Windows->Windows.ScheduleForm(); }
    TScheduleAlarms &Alarms() { return *Windows->Windows.Alarms; }

    static test::TProgramOptions StartOptions()
    {
        test::TProgramOptions options;
        options.ScheduleWindows = true;
        return options;
    }
    // `line` in today's text, the alarm five minutes ahead, shown as `style`.
    void Schedule(const std::string &line, int style)
    {
        Main.ScheduleStore->SaveDayEntry(kToday, line, 0, -1);
        Alarms().RefreshDayLists();
        EditSettings(kAlarmsPart, [style](TVeltraSettings &s) {
            s.Alarms.AlarmLead = 5;
            s.Alarms.Blink = false;
            s.Alarms.Style = AlarmStyleOf(style);
        });
    }
    void TickAt(int hour, int minute, int second)
    {
        Clock.NowValue = kToday + (hour * 3600 + minute * 60 + second) / 86400.0;
        Main.Timer1Timer();
    }
};

// The service at `address` has handled every message the program sent it
// before this call (see the top of the file). Asked of its unique name, so
// that it answers whether it holds the notification service's name or not.
bool ServiceCaughtUp(const QString &address)
{
    const QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        address, QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("GetCapabilities")));
    return QTest::qWaitFor([&] { return call.isFinished(); }, 5000) && !call.isError();
}

QList<QMessageBox *> OpenBoxes()
{
    QList<QMessageBox *> out;
    // A closed box may still exist as a top-level widget, so only visible ones count.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            out << b;
    return out;
}

} // namespace

class AlarmNotificationsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        QVERIFY(Bus.isConnected());
        // The object stays registered for the whole run. The service name is claimed in init for
        // each test, so a test can take the service away by releasing the name.
        QVERIFY(Bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &Service,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    }
    void init()
    {
        // The fresh home is made before the test starts a program, so settings and schedules
        // stored by one test do not reach the next.
        Home = std::make_unique<test::TTemporaryHome>();
        QVERIFY(Home->IsValid());
        Service.Calls.clear();
        // A row of the markup test shortens this list, so it is restored each time.
        Service.Capabilities = {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
        QVERIFY(Bus.registerService(kName));
    }
    void cleanup()
    {
        // A failed check returns from the test early and can leave a box open.
        for (QMessageBox *b : OpenBoxes())
            b->close();
        Bus.unregisterService(kName);
        Home.reset();
    }

    void notificationCarriesTheAlarmAndItsActions_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("service reads markup") << true << QStringLiteral("&lt;b&gt;会議&lt;/b&gt; &amp; 資料 [10:00]");
        QTest::newRow("service shows text") << false << QStringLiteral("<b>会議</b> & 資料 [10:00]");
    }
    void notificationCarriesTheAlarmAndItsActions()
    {
        QFETCH(bool, markup);
        QFETCH(QString, body);
        if (!markup)
            Service.Capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
        TProgram p;
        p.Schedule("<b>会議</b> & 資料 [10:00]", 1);
        p.TickAt(9, 54, 59);
        p.TickAt(9, 55, 1);
        QTRY_COMPARE(Service.Calls.size(), 1);
        const TRecordingService::TCall &c = Service.Calls.front();
        QCOMPARE(c.AppName, QStringLiteral("ヴェルトラ"));
        QCOMPARE(c.Summary, QStringLiteral("予定時刻5分前です。"));
        QCOMPARE(c.Body, body);
        QCOMPARE(c.Actions, (QStringList{"open", "開く", "snooze", "5分後に再通知"}));
        QCOMPARE(c.Timeout, 0);
        // The notification alone: no box.
        QVERIFY(OpenBoxes().isEmpty());
        p.TickAt(9, 55, 2);
        QVERIFY(ServiceCaughtUp(Bus.baseService()));
        QCOMPARE(Service.Calls.size(), 1);
    }

    void snoozeBringsTheSameAlarmBackFiveMinutesLater()
    {
        TProgram p;
        p.Schedule("会議 [10:00]", 1);
        p.TickAt(9, 55, 0);
        QTRY_COMPARE(Service.Calls.size(), 1);
        emit Service.ActionInvoked(1, QStringLiteral("snooze"));
        QTRY_COMPARE(p.Alarms().SnoozedCount(), std::size_t(1));
        emit Service.NotificationClosed(1, 2);

        p.TickAt(9, 59, 59);
        QVERIFY(ServiceCaughtUp(Bus.baseService()));
        QCOMPARE(Service.Calls.size(), 1);
        p.TickAt(10, 0, 0);
        QTRY_COMPARE(Service.Calls.size(), 2);
        QCOMPARE(Service.Calls[1].Summary, Service.Calls[0].Summary);
        QCOMPARE(Service.Calls[1].Body, QStringLiteral("会議 [10:00]"));
        QCOMPARE(p.Alarms().SnoozedCount(), std::size_t(0));
        // And once only.
        p.TickAt(10, 5, 0);
        QVERIFY(ServiceCaughtUp(Bus.baseService()));
        QCOMPARE(Service.Calls.size(), 2);
    }

    void aNotificationActsOnceHoweverOftenItsActionIsReported()
    {
        // A service that reports a pick again (or a person double-clicking)
        // must not queue the alarm twice or open it after a snooze.
        TProgram p;
        p.Schedule("会議 [10:00]", 1);
        p.TickAt(9, 55, 0);
        QTRY_COMPARE(Service.Calls.size(), 1);
        for (const char *key : {"snooze", "snooze", "snooze", "open"})
            emit Service.ActionInvoked(1, QString::fromLatin1(key));
        QTRY_COMPARE(p.Alarms().SnoozedCount(), std::size_t(1));
        QVERIFY(ServiceCaughtUp(Bus.baseService()));
        QCoreApplication::processEvents();
        QCOMPARE(p.Alarms().SnoozedCount(), std::size_t(1));
        QVERIFY(!p.Editor().isVisible());
        p.TickAt(10, 0, 0);
        QTRY_COMPARE(Service.Calls.size(), 2);
        p.TickAt(10, 5, 0);
        QVERIFY(ServiceCaughtUp(Bus.baseService()));
        QCOMPARE(Service.Calls.size(), 2);
    }

    void openShowsTheEditorOfTheAlarmsDay()
    {
        TProgram p;
        // Tomorrow's line, alarmed late today.
        p.Main.ScheduleStore->SaveDayEntry(kToday + 1, "始発 [00:03]", 0, -1);
        // Called after tomorrow's line is saved, so that its refresh of the day lists covers that
        // line too.
        p.Schedule("", 1);
        // 23:58 plus five minutes is 00:03 of the next day, so the alarm has to look past
        // midnight, and the editor must open on tomorrow, not on the clock's date.
        p.TickAt(23, 58, 0);
        QTRY_COMPARE(Service.Calls.size(), 1);
        QVERIFY(!p.Editor().isVisible());
        emit Service.ActionInvoked(1, QStringLiteral("open"));
        QTRY_VERIFY(p.Editor().isVisible());
        QCOMPARE(p.Editor().TempScheduleDate, kToday + 1);
        QCOMPARE(p.Editor().windowTitle(), QStringLiteral("2026/12/17の予定"));
        QVERIFY(!p.Editor().IsAllways);
        p.Editor().close();
    }

    void bothAndWithoutAServiceTheBox()
    {
        {
            // Chosen in the settings dialog, stored at its close.
            TProgram p;
            p.Schedule("会議 [10:00]", 0);
            p.Config->OpenDialog();
            p.Config->DialogUi().Options->ComboBoxAlarmStyle->setCurrentIndex(2);
            p.Config->close();
            QCOMPARE(p.Config->AlarmStyle(), 2);
            QCOMPARE(p.Ini().ReadInteger("Schedule", "AlarmStyle", 0), 2);
            p.TickAt(9, 55, 0);
            QCOMPARE(OpenBoxes().size(), 1);
            QTRY_COMPARE(Service.Calls.size(), 1);
            OpenBoxes().front()->close();
        }
        Bus.unregisterService(kName);
        Service.Calls.clear();
        TProgram p;
        QCOMPARE(p.Config->AlarmStyle(), 2);
        p.Schedule("会議 [10:00]", 1);
        p.TickAt(9, 55, 0);
        QCOMPARE(OpenBoxes().size(), 1);
        QCOMPARE(OpenBoxes().front()->text(), QStringLiteral("予定時刻5分前です。\r\n会議 [10:00]"));
        QVERIFY(ServiceCaughtUp(Bus.baseService()));
        QVERIFY(Service.Calls.isEmpty());
    }

private:
    // A named connection apart from the shared sessionBus() gives the service its own address, so
    // calls and signals really travel over the bus.
    QDBusConnection Bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
    TRecordingService Service;
    std::unique_ptr<test::TTemporaryHome> Home;
};

} // namespace veltra

QTEST_MAIN(veltra::AlarmNotificationsTest)
#include "alarm_notifications_test.moc"
