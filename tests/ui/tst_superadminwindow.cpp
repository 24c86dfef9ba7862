// The super-administrator's window over a running server: the whole video
// list reaches a terminal on loopback (a listed file missing from videos/,
// or too large to be held whole, reaches it not at all) and one box says
// what went where, the partial choice sends nothing, and the sign-out button
// is heard once. The business controller is a process singleton: one working
// folder for the whole executable.

#include "server/business/businesscontroller.h"
#include "server/business/videodistributor.h"
#include "server/network/iocontroller.h"
#include "ui/customerbox.h"
#include "ui/superadminwindow.h"

#include "tests/support/testmain.h"
#include "tests/support/desktopmain.h"
#include "tests/support/testterminal.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QWindow>

#include <memory>

namespace {

QStringList s_warnings;
QtMessageHandler s_previousHandler = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        s_warnings << text;
    if (s_previousHandler)
        s_previousHandler(type, context, text);
}

} // namespace

class TestSuperAdminWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void formAsGiven();
    void syncAllVideoSendsEveryReadableFile();
    void syncPartVideoSendsNothing();
    void signOutIsHeardOnce();
    void onlyTheProgramClosesIt();

private:
    QAction *action(const QString &name) const { return m_window->findChild<QAction *>(name); }
    // A listed video of `size` random bytes under ./videos (-1: listed, no
    // file); its path as the terminal is told it.
    QString listVideo(const QString &name, int chapter, int th, int size);
    bool writeVideo(const QString &name, int size);
    // Triggers "Toàn bộ video" and reads every file of `paths` off the
    // terminal, whole and in order, then nothing more.
    void syncAndReceive(const QStringList &paths);

    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<SuperAdminWindow> m_window;
    QHash<QString, QByteArray> m_videos;
    QStringList m_order;
    TestTerminal m_terminal;
};

bool TestSuperAdminWindow::writeVideo(const QString &name, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator{quint32(size)};
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    if (!m_folder->writeFile("videos/" + name, bytes))
        return false;
    m_videos.insert("./videos/" + name, bytes);
    return true;
}

QString TestSuperAdminWindow::listVideo(const QString &name, int chapter, int th, int size)
{
    if (size >= 0 && !writeVideo(name, size))
        return QString();

    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "videolist");
    db.setDatabaseName(m_folder->filePath("orv.db"));
    bool written = false;
    if (db.open()) {
        QSqlQuery q(db);
        q.exec("CREATE TABLE IF NOT EXISTS video (id INTEGER PRIMARY KEY, name TEXT,"
               " chapter INTEGER, th INTEGER)");
        q.prepare("INSERT INTO video (name, chapter, th) VALUES (:name, :chapter, :th)");
        q.bindValue(":name", name);
        q.bindValue(":chapter", chapter);
        q.bindValue(":th", th);
        written = q.exec();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("videolist");
    if (!written)
        return QString();
    return "./videos/" + name;
}

void TestSuperAdminWindow::initTestCase()
{
    m_folder.reset(new WorkFolder("superadm"));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    // Listed out of order: they go by chapter, then number. The last one is
    // not a chapter video and is not sent.
    const QString second = listVideo("chapter2_1.mp4", 2, 1, 12000);
    const QString first = listVideo("chapter1_1.mp4", 1, 1, 25000);
    // Listed, not yet copied into videos/.
    const QString third = listVideo("chapter3_1.mp4", 3, 1, -1);
    // Past the size a file may have, without taking the disk it claims.
    const QString fourth = listVideo("chapter4_1.mp4", 4, 1, -1);
    QFile sparse(m_folder->filePath("videos/chapter4_1.mp4"));
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.resize(VideoDistributor::MAX_FILE_BYTES + 1));
    sparse.close();
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty() && !fourth.isEmpty());
    QVERIFY(!listVideo("intro.mp4", 0, 0, 100).isEmpty());
    m_order = QStringList{first, second, third, fourth};

    // Built before the server's threads run, so that only its own warnings
    // are heard: every by-name slot must find its signal.
    s_warnings.clear();
    s_previousHandler = qInstallMessageHandler(recordWarning);
    m_window.reset(new SuperAdminWindow);
    qInstallMessageHandler(s_previousHandler);
    QVERIFY2(s_warnings.isEmpty(), qPrintable(s_warnings.join('\n')));

    BusinessController *controller = BusinessController::getInstance();
    QVERIFY(controller);
    QCOMPARE(controller->isDbConnectionFailed(), 0);
    QTRY_COMPARE(IOController::getInstance()->getStatus(), IOController::STATUS_LISTENING);
    QVERIFY(m_terminal.connectTo("127.0.0.1", m_folder->port()));
    QVERIFY2(m_terminal.handshake(), qPrintable(m_terminal.errorString()));
    QTRY_COMPARE(IOController::getInstance()->getClients().size(), size_t(1));

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSuperAdminWindow::cleanupTestCase()
{
    m_window.reset();
    m_terminal.close();
    // Joins the listener and queue threads before the process ends.
    IOController::destroyInstance();
}

void TestSuperAdminWindow::formAsGiven()
{
    // For looking at it: ORV_SCREENSHOT_DIR=folder.
    if (qEnvironmentVariableIsSet("ORV_SCREENSHOT_DIR"))
        m_window->grab().save(qEnvironmentVariable("ORV_SCREENSHOT_DIR") + "/superadmin-window.png");
    QCOMPARE(m_window->windowTitle(), QString("MainWindow"));
    auto *label = m_window->findChild<QLabel *>("label");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("SuperAdmin"));
    auto *logout = m_window->findChild<QPushButton *>("btnLogout");
    QVERIFY(logout);
    QVERIFY(logout->text().isEmpty());
    QVERIFY(!logout->icon().isNull());

    const QList<QAction *> menus = m_window->menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.first()->text(), QString("Đồng bộ"));
    QVERIFY(menus.first()->menu());
    const QList<QAction *> items = menus.first()->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0), action("actionSyncAllVideo"));
    QCOMPARE(items.at(0)->text(), QString("Toàn bộ video"));
    QCOMPARE(items.at(1), action("actionSyncPartVideo"));
    QCOMPARE(items.at(1)->text(), QString("Một phần video"));
}

void TestSuperAdminWindow::syncAndReceive(const QStringList &paths)
{
    // Returns when every chunk is queued to the terminal.
    action("actionSyncAllVideo")->trigger();

    for (const QString &path : paths) {
        TestTerminalFrame frame;
        QVERIFY2(m_terminal.readFrame(&frame), qPrintable(m_terminal.errorString()));
        QCOMPARE(frame.type, 1);
        QCOMPARE(frame.payload, path.toUtf8());
        QByteArray data;
        for (;;) {
            QVERIFY2(m_terminal.readFrame(&frame), qPrintable(m_terminal.errorString()));
            if (frame.type != 2)
                break;
            data.append(frame.payload);
        }
        QCOMPARE(frame.type, 3);
        QCOMPARE(data.size(), m_videos.value(path).size());
        QVERIFY2(data == m_videos.value(path), qPrintable(path));
    }
    QVERIFY(m_terminal.staysQuiet(100));
}

void TestSuperAdminWindow::syncAllVideoSendsEveryReadableFile()
{
    auto *box = m_window->findChild<CustomerBox *>();
    QVERIFY(box);
    auto *content = box->findChild<QLabel *>("lbContent");
    QVERIFY(content);
    const QString screenshots = qEnvironmentVariable("ORV_SCREENSHOT_DIR");

    // The third is missing and the fourth too large: they reach the
    // terminal not at all, not even as an empty file, and the log and the
    // box name them.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Error open mp4 file \\./videos/chapter3_1\\.mp4 "));
    QTest::ignoreMessage(QtInfoMsg, "Error read mp4 file ./videos/chapter4_1.mp4 (larger than 1024 MiB); "
                                    "sent to no terminal");
    syncAndReceive(m_order.mid(0, 2));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(box->isVisible());
    QVERIFY(box->isModal());
    QCOMPARE(box->windowTitle(), QString("Cảnh báo"));
    QCOMPARE(content->text(), QString("Đã gửi 2 video đến 1 máy thi.\n"
                                      "Không gửi được video (không đọc được tệp):\n"
                                      "– chapter3_1.mp4\n"
                                      "– chapter4_1.mp4"));
    if (!screenshots.isEmpty())
        box->grab().save(screenshots + "/superadmin-video-box-missing.png");
    QTest::mouseClick(box->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    QVERIFY(!box->isVisible());

    // Copied in, and replaced by a file of its size: all went well, and the
    // box says only how many went where.
    QVERIFY(writeVideo("chapter3_1.mp4", 3000));
    QVERIFY(writeVideo("chapter4_1.mp4", 4000));
    syncAndReceive(m_order);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QString("Thông tin"));
    QCOMPARE(content->text(), QString("Đã gửi 4 video đến 1 máy thi."));
    if (!screenshots.isEmpty())
        box->grab().save(screenshots + "/superadmin-video-box.png");
    QTest::mouseClick(box->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
    QVERIFY(!box->isVisible());
}

void TestSuperAdminWindow::syncPartVideoSendsNothing()
{
    action("actionSyncPartVideo")->trigger();
    QVERIFY(m_terminal.staysQuiet(300));
    QVERIFY(m_window->isVisible());
}

void TestSuperAdminWindow::signOutIsHeardOnce()
{
    QSignalSpy spy(m_window.get(), &SuperAdminWindow::notifySignoutSuperAdmin);
    QTest::mouseClick(m_window->findChild<QPushButton *>("btnLogout"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(m_terminal.staysQuiet(50));
}

void TestSuperAdminWindow::onlyTheProgramClosesIt()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // A close from the window system (as a window manager's close key).
    QVERIFY(!m_window->windowHandle()->close());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
}

ORV_TEST_MAIN_DESKTOP(TestSuperAdminWindow)
#include "tst_superadminwindow.moc"
