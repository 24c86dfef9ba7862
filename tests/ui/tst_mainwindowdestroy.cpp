// Destroying the main window while its theory-result refresh loop runs and a
// terminal is connected: the loop is stopped in its wait and joined (that
// the stop ends a wait, not its time, tst_threadlock counts), the refreshes
// it sent arrived on the GUI thread, and the terminal's connection is
// closed. Run under ThreadSanitizer too.

#include "server/network/iocontroller.h"
#include "tests/support/dialogprobe.h"
#include "tests/support/testmain.h"
#include "tests/support/desktopmain.h"
#include "tests/support/workfolder.h"
#include "app/controller.h"
#include "ui/mainwindow.h"

#include <QTcpSocket>
#include <QThread>

#include <memory>

class TestMainWindowDestroy : public QObject
{
    Q_OBJECT

private slots:
    void destroyWhileLoopsRun();
};

void TestMainWindowDestroy::destroyWhileLoopsRun()
{
    WorkFolder::Options options;
    options.timeUpdateTheoryResult = 1;
    WorkFolder folder("uidestroy", options);
    QVERIFY2(folder.isValid(), qPrintable(folder.error()));

    auto controller = std::make_unique<Controller>();
    controller->start();
    MainWindow *window = DialogProbe::topLevel<MainWindow>();
    QVERIFY(window);
    QVERIFY(window->isVisible());

    QObject receiver;
    int refreshes = 0;
    Qt::HANDLE refreshedOn = nullptr;
    connect(window, &MainWindow::notifyUpdateResultOfFriendDB, &receiver, [&]() {
        ++refreshes;
        refreshedOn = QThread::currentThreadId();
    });

    // The listener binds on a thread of its own: connect once it listens.
    QTRY_COMPARE(IOController::getInstance()->getStatus(), IOController::STATUS_LISTENING);
    QTcpSocket terminal;
    terminal.connectToHost(QHostAddress::LocalHost, folder.port());
    QVERIFY(terminal.waitForConnected(30000));
    QTRY_COMPARE_WITH_TIMEOUT(IOController::getInstance()->getClients().size(), size_t(1), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(refreshes >= 2, 30000);
    QCOMPARE(refreshedOn, QThread::currentThreadId());

    // Right after a refresh the loop is in its next wait, which the
    // destruction ends by the stop, not by its time (the thread type's
    // wake is counted by its own suite).
    const int seen = refreshes;
    QTRY_VERIFY_WITH_TIMEOUT(refreshes > seen, 30000);
    controller.reset();

    QTRY_COMPARE_WITH_TIMEOUT(terminal.state(), QAbstractSocket::UnconnectedState, 30000);
}

ORV_TEST_MAIN_DESKTOP(TestMainWindowDestroy)
#include "tst_mainwindowdestroy.moc"
