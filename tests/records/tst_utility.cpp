// The helpers behind result labels, licence-class numbers sent to terminals,
// course-state labels and examination time stamps.

#include "records/coursestatuslabels.h"
#include "records/utility.h"
#include "tests/support/testmain.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <memory>

// Slots run in the order they are declared, which is why firstCallsFromTwoThreads comes before the
// rest.
class TestUtility : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: it needs the process's very first calls.
    void firstCallsFromTwoThreads();
    void resultLabel_data();
    void resultLabel();
    void indexOfLicenceClass_data();
    void indexOfLicenceClass();
    void courseStateLabel_data();
    void courseStateLabel();
    void currentDateTimeText();
};

void TestUtility::firstCallsFromTwoThreads()
{
    // Both threads are released together so their first calls meet; each
    // singleton must still be created once.
    std::atomic<bool> go{false};
    // One element per thread; each lambda captures its own i by value, so the two threads never
    // write the same element.
    Utility *utility[2] = {nullptr, nullptr};
    CourseStatusLabels *labels[2] = {nullptr, nullptr};
    std::unique_ptr<QThread> threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i].reset(QThread::create([&go, &utility, &labels, i] {
            // Spins until go is set, so both threads reach getInstance at nearly the same moment
            // rather than one finishing first.
            while (!go.load())
                ;
            utility[i] = Utility::getInstance();
            labels[i] = CourseStatusLabels::getInstance();
        }));
        threads[i]->start();
    }
    // Set only after both threads have started.
    go.store(true);
    // Waiting for both threads before reading the arrays also orders their writes before the
    // reads; a thread not done within 10 s fails the test.
    for (auto &thread : threads)
        QVERIFY(thread->wait(10000));

    QVERIFY(utility[0] != nullptr);
    QCOMPARE(utility[0], utility[1]);
    // The instance the threads saw must also be the one later calls get.
    QCOMPARE(utility[0], Utility::getInstance());
    QVERIFY(labels[0] != nullptr);
    QCOMPARE(labels[0], labels[1]);
    QCOMPARE(labels[0], CourseStatusLabels::getInstance());
}

void TestUtility::resultLabel_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    // Only the exact codes DAT and KHONG DAT have labels; the rows below show that case, accents
    // or a trailing blank leave a code unlabelled.
    QTest::newRow("pass") << "DAT" << "Đạt";
    QTest::newRow("fail") << "KHONG DAT" << "Không đạt";
    // Absent candidates show nothing in the result column.
    QTest::newRow("absent") << "VANG" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("null") << QString() << "";
    QTest::newRow("lower case") << "dat" << "";
    QTest::newRow("accented pass") << "ĐẠT" << "";
    QTest::newRow("trailing blank") << "DAT " << "";
}

void TestUtility::resultLabel()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(Utility::getInstance()->resultLabel(code), label);
}

void TestUtility::indexOfLicenceClass_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    // Letters match without regard to case ("b2", "fe"), but spaces count, so "B2 " matches
    // nothing.
    QTest::newRow("exact") << "B2" << 2;
    QTest::newRow("lower case") << "b2" << 2;
    QTest::newRow("first") << "B11" << 0;
    // "B1" matches "B11" only in part: the whole class must match.
    QTest::newRow("B1 is not B11") << "B1" << 1;
    QTest::newRow("last") << "fe" << 9;
    // A pattern gives the first class it matches whole, in list order: "B*" and "*" both give 0.
    QTest::newRow("star") << "B*" << 0;
    QTest::newRow("star alone") << "*" << 0;
    QTest::newRow("question mark") << "F?" << 7;
    QTest::newRow("two question marks") << "F??" << 6;
    // [DE] stands for one character, D or E; the first class it matches is at 4.
    QTest::newRow("set") << "[DE]" << 4;
    // "B" alone matches no whole class, so the result is -1.
    QTest::newRow("prefix only") << "B" << -1;
    QTest::newRow("trailing blank") << "B2 " << -1;
    QTest::newRow("unknown") << "A1" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestUtility::indexOfLicenceClass()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(Utility::getInstance()->indexOfLicenceClass(text), index);
}

void TestUtility::courseStateLabel_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("label");
    // Only states 1, 2 and 3 have labels of their own; every other value tested, below or above,
    // gets the label of state 1.
    QTest::newRow("1") << 1 << "Chưa thi";
    QTest::newRow("2") << 2 << "Đang thi";
    QTest::newRow("3") << 3 << "Đã thi";
    // A NULL state column reads 0.
    QTest::newRow("0") << 0 << "Chưa thi";
    QTest::newRow("4") << 4 << "Chưa thi";
    QTest::newRow("7") << 7 << "Chưa thi";
    QTest::newRow("-1") << -1 << "Chưa thi";
}

void TestUtility::courseStateLabel()
{
    QFETCH(int, state);
    QFETCH(QString, label);
    QCOMPARE(CourseStatusLabels::getInstance()->labelOf(state), label);
}

void TestUtility::currentDateTimeText()
{
    // One second of slack on each side, since the text holds whole seconds and the clock moves
    // between calls.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString text = Utility::getInstance()->currentDateTimeText();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // 19 characters: four for the year, two each for month, day, hour, minute and second, plus two
    // dashes, a space and two colons.
    QCOMPARE(text.size(), 19);
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d [0-2]\\d:[0-5]\\d:[0-5]\\d$").match(text).hasMatch(),
             qPrintable(text));
    // Reading it back proves a 24-hour clock and local time.
    const QDateTime parsed = QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss");
    QVERIFY(parsed.isValid());
    // The milliseconds of before are dropped so it compares fairly with the parsed whole-second
    // time.
    QVERIFY(parsed >= before.addMSecs(-before.time().msec()));
    QVERIFY(parsed <= after);
}

ORV_TEST_MAIN_CORE(TestUtility)
#include "tst_utility.moc"
