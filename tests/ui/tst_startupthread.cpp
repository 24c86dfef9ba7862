// Start-up when the system refuses the listener its thread: the start step
// does not wait for ever but shows the port box with status 6, and the event
// loop ends with status 1.

#include "platform/thread.h"
#include "server/network/iocontroller.h"
#include "tests/support/modalanswer.h"
#include "tests/support/testmain.h"
#include "tests/support/desktopmain.h"
#include "tests/support/workfolder.h"
#include "app/controller.h"

class TestStartupThread : public QObject
{
    Q_OBJECT

private slots:
    void portBoxWithStatusSix();
};

void TestStartupThread::portBoxWithStatusSix()
{
    WorkFolder folder("uithread");
    QVERIFY2(folder.isValid(), qPrintable(folder.error()));
    // The handler-queue thread starts with the controller; the next threads
    // asked for are the journal's writer and the listener's.
    QVERIFY(IOController::getInstance());
    Thread::failStartsForTesting(2);

    Controller controller;
    std::unique_ptr<ModalAnswer> answer = ModalAnswer::messageBox(QMessageBox::Ok, 10000);
    controller.start();
    QCOMPARE(answer->text(), QString("Máy chủ không thể mở cổng listening (6) - (0)"));
    QCOMPARE(QCoreApplication::exec(), 1);
}

ORV_TEST_MAIN_DESKTOP(TestStartupThread)
#include "tst_startupthread.moc"
