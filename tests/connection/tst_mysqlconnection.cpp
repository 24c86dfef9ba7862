// The operator's connection to the main database: opening it, courses,
// provinces, units and accounts, against a real MariaDB.

#include "common/constants.h"
#include "connection/mysqlconnection.h"
#include "connection/mysqlopener.h"
#include "records/account.h"
#include "tests/support/maindbsuite.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/testmain.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <memory>

namespace {
const QString kDatabase = "tst_mysqlconnection";
}

// Each test starts from a main database that init has just emptied. It works through m_db, opened
// as the operator's connection would be, and checks or seeds rows through m_admin, the suite's own
// connection, so that what is under test never checks its own writes.
class TestMySqlConnection : public MainDbSuite
{
    Q_OBJECT

public:
    // kDatabase names the database that the suite creates, and it is also the schema that
    // initDatabase opens in its own test.
    TestMySqlConnection() : MainDbSuite(kDatabase) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void initDatabase_data();
    void initDatabase();

    void createReadUpdateCourse();
    void insertKhoaThiStoresPreparedImport();
    void isCourseExist();
    void recentCoursesReachBackSixMonths();
    void startableAndRunningCourses();
    void deleteCourse_data();
    void deleteCourse();
    void courseReportSummaryCounts();
    void courseReportSummaryOfUnknownCourse();

    void provinces();
    void deleteProvinceWhileUsed();
    void unitsTakeTheirProvinceFromTheObject();
    void unitWithoutProvinceIsRefused();
    void getAllUnitsAttachesProvinces();
    void deleteUnitWhileUsed();

    void accountIsReadByPosition();

private:
    // Seeds a course row directly, without going through MySqlConnection; the defaults give every
    // seeded course the same date and the unit DV1.
    void addCourse(const QString &id, const QString &state, const QString &date = "2024-01-10",
                   const QString &unit = "DV1");

    // This is the connection under test, opened once for the whole suite and shared by every test;
    // cleanupTestCase releases it before closeMainDb runs.
    std::unique_ptr<MySqlConnection> m_db;
};

void TestMySqlConnection::initTestCase()
{
    QString error;
    // If the schema cannot be created, the whole suite fails here with the server's error text,
    // before any test runs.
    QVERIFY2(createMainDb(&error), qPrintable(error));
    m_db.reset(new MySqlConnection);
    // Opens the tested connection under the connection name "contest", with the real opening path
    // rather than a shortcut.
    const QSqlError opened = openConnection(m_db.get(), "contest");
    QVERIFY2(opened.type() == QSqlError::NoError, qPrintable(opened.text()));
}

void TestMySqlConnection::init()
{
    // Emptying the tables before every test keeps the counts and orders below free of rows left by
    // earlier tests.
    QVERIFY(clearMainDb());
}

void TestMySqlConnection::cleanupTestCase()
{
    // The tested connection is released before the suite's own database handling is closed.
    m_db.reset();
    closeMainDb();
}

void TestMySqlConnection::addCourse(const QString &id, const QString &state, const QString &date,
                                    const QString &unit)
{
    // The arguments fill %1 with id, %2 with state, %3 with date and %4 with unit. State goes in
    // unquoted, so passing "NULL" stores SQL NULL, and the name is always "Khóa " followed by the
    // id. For example, addCourse("K02", "NULL", "2024-06-30") stores the name 'Khóa K02', unit DV1
    // and no state.
    QVERIFY(TestDb::exec(m_admin, QString("INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, "
                                          "TrangThai) VALUES ('%1', 'Khóa %1', '%4', '%3', %2)")
                                      .arg(id, state, date, unit)));
}

// --- connection ------------------------------------------------------------

void TestMySqlConnection::initDatabase_data()
{
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<bool>("opens");
    // This row names its connection "probe_test server", which is the name the connect-options
    // check reads back below.
    QTest::newRow("test server") << false << false << true;
    QTest::newRow("closed port") << true << false << false;
    QTest::newRow("wrong password") << false << true << false;
}

void TestMySqlConnection::initDatabase()
{
    QFETCH(bool, closedPort);
    QFETCH(bool, wrongPassword);
    QFETCH(bool, opens);

    const TestDb::Server s = TestDb::server();
    MySqlConnection connection;
    // The timer starts before the attempt, with a deadline equal to the connect time-out in
    // milliseconds; the failing rows must come back before it runs out.
    const QDeadlineTimer connectTimeout(MySqlOpener::CONNECT_TIMEOUT_SECONDS * 1000);
    // Port 1 on loopback: nothing listens there, the attempt is refused.
    const QSqlError error =
        connection.initDatabase(QString("probe_%1").arg(QTest::currentDataTag()), s.host, closedPort ? 1 : s.port, kDatabase, s.user,
                                wrongPassword ? s.password + "x" : s.password);
    // Success leaves every part of the QSqlError empty. Both failure rows, the refused port and
    // the wrong password, report a ConnectionError that carries the server's text and code.
    if (opens) {
        QCOMPARE(error.type(), QSqlError::NoError);
        QVERIFY(error.driverText().isEmpty());
        QVERIFY(error.databaseText().isEmpty());
        QVERIFY(error.nativeErrorCode().isEmpty());
        // A server that stops answering counts as unreachable after 30 s.
        QCOMPARE(QSqlDatabase::database("probe_test server", false).connectOptions(),
                 QString("MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=30;MYSQL_OPT_WRITE_TIMEOUT=30"));
    } else {
        QCOMPARE(error.type(), QSqlError::ConnectionError);
        QVERIFY(!error.databaseText().isEmpty());
        QVERIFY(!error.nativeErrorCode().isEmpty());
        // Refused, not waited out: it failed before the connect time-out
        // could have run out.
        QVERIFY(!connectTimeout.hasExpired());
    }
}

// --- courses ---------------------------------------------------------------

void TestMySqlConnection::createReadUpdateCourse()
{
    Course course;
    course.setIDKhoaHoc("K01");
    course.setTenKhoaHoc("Khóa sát hạch tháng 3");
    course.setIDDonVi("DV1");
    course.setNgayThi(QDate(2024, 3, 5));
    course.setNamHoc(2024);
    course.setTrangThai(1);
    course.setHoiDong("Hội đồng 1");
    course.setTrungTam("Trung tâm A");
    course.setGhiChu("/photos/k01");
    // Starting the flag at true proves that a successful createCourse writes false into it, rather
    // than leaving it untouched.
    bool duplicate = true;
    QVERIFY(m_db->createCourse(&course, &duplicate));
    QVERIFY(!duplicate);
    // A duplicate key is refused by the table, and said to be the cause.
    QVERIFY(!m_db->createCourse(&course, &duplicate));
    QVERIFY(duplicate);
    // Any other refusal is not taken for one: a name longer than its column.
    Course tooLong = course;
    tooLong.setIDKhoaHoc("K02");
    // A 256-character name is too long for its column. The failure this causes must set duplicate
    // back to false even though the previous call left it true.
    tooLong.setTenKhoaHoc(QString(256, QChar('x')));
    QVERIFY(!m_db->createCourse(&tooLong, &duplicate));
    QVERIFY(!duplicate);

    // Thi is not among the fields this test sets on the Course, so it is set through the admin
    // connection to check that getCourse reads that column too.
    QVERIFY(TestDb::exec(m_admin, "UPDATE khoathi SET Thi = 7"));
    Course read = m_db->getCourse("K01");
    QCOMPARE(read.getIDKhoaHoc(), QString("K01"));
    QCOMPARE(read.getTenKhoaHoc(), QString("Khóa sát hạch tháng 3"));
    QCOMPARE(read.getIDDonVi(), QString("DV1"));
    QCOMPARE(read.getNgayThi(), QDate(2024, 3, 5));
    QCOMPARE(read.getNamHoc(), 2024);
    QCOMPARE(read.getThi(), 7);
    QCOMPARE(read.getTrangThai(), 1);
    QCOMPARE(read.getHoiDong(), QString("Hội đồng 1"));
    QCOMPARE(read.getTrungTam(), QString("Trung tâm A"));
    QCOMPARE(read.getGhiChu(), QString("/photos/k01"));
    // Nothing has set NgayImport, so it reads back as a null date.
    QVERIFY(read.getNgayImport().isNull());

    // Every editable field is changed, so the read-back proves that updateCourse writes each one.
    course.setTenKhoaHoc("Đổi tên");
    course.setIDDonVi("DV2");
    course.setNgayThi(QDate(2024, 4, 1));
    course.setHoiDong("HĐ2");
    course.setTrungTam("TT2");
    course.setNamHoc(2025);
    course.setTrangThai(2);
    course.setGhiChu("ghi chú");
    QVERIFY(m_db->updateCourse(&course));
    read = m_db->getCourse("K01");
    QCOMPARE(read.getTenKhoaHoc(), QString("Đổi tên"));
    QCOMPARE(read.getIDDonVi(), QString("DV2"));
    QCOMPARE(read.getNgayThi(), QDate(2024, 4, 1));
    QCOMPARE(read.getHoiDong(), QString("HĐ2"));
    QCOMPARE(read.getTrungTam(), QString("TT2"));
    QCOMPARE(read.getNamHoc(), 2025);
    QCOMPARE(read.getTrangThai(), 2);
    QCOMPARE(read.getGhiChu(), QString("ghi chú"));

    // An update that matches nothing still executed.
    Course missing;
    missing.setIDKhoaHoc("NONE");
    QVERIFY(m_db->updateCourse(&missing));

    // Courses are listed newest exam date first, including one with no state. Traced: K02 on
    // 2024-06-30, then K01 on 2024-04-01 after its update, then K00 on 2023-12-31.
    addCourse("K00", "3", "2023-12-31");
    addCourse("K02", "NULL", "2024-06-30");
    std::unique_ptr<QList<Course *>> all(m_db->getAllCourses());
    QStringList order;
    for (Course *c : *all)
        order << c->getIDKhoaHoc();
    QCOMPARE(order, QStringList({"K02", "K01", "K00"}));
    QCOMPARE(all->at(1)->getGhiChu(), QString("ghi chú"));
    QCOMPARE(all->at(1)->getNamHoc(), 2025);
    QCOMPARE(all->at(0)->getNgayThi(), QDate(2024, 6, 30));
    // The caller owns both the list, held by the unique_ptr, and the Course objects in it.
    qDeleteAll(*all);

    // No course: empty texts and a null date.
    read = m_db->getCourse("NONE");
    QVERIFY(read.getIDKhoaHoc().isEmpty());
    QVERIFY(read.getNgayThi().isNull());
}

void TestMySqlConnection::insertKhoaThiStoresPreparedImport()
{
    Course course;
    course.setIDKhoaHoc("IMP1");
    course.setTenKhoaHoc("Nhập");
    course.setIDDonVi("DV1");
    course.setNgayThi(QDate(2024, 3, 5));
    course.setNgayImport(QDate(2024, 3, 1));
    course.setHoiDong("HĐ");
    course.setTrungTam("TT");
    course.setGhiChu("/anh");
    course.setTrangThai(3);
    course.setNamHoc(1999);
    QVERIFY(m_db->insertKhoaThi(course));
    // Inserting the same course a second time is refused.
    QVERIFY(!m_db->insertKhoaThi(course));

    const Course read = m_db->getCourse("IMP1");
    // insertKhoaThi stores state 1 and no school year, whatever the Course holds: here 3 and 1999
    // were set, yet 1 and NULL come back.
    QCOMPARE(read.getTrangThai(), 1);
    QCOMPARE(read.getNgayThi(), QDate(2024, 3, 5));
    QCOMPARE(read.getNgayImport(), QDate(2024, 3, 1));
    QCOMPARE(read.getGhiChu(), QString("/anh"));
    QCOMPARE(read.getHoiDong(), QString("HĐ"));
    QCOMPARE(read.getTrungTam(), QString("TT"));
    QCOMPARE(read.getTenKhoaHoc(), QString("Nhập"));
    QVERIFY(scalar("SELECT NamHoc FROM khoathi").isNull());

    // The dialog's date form and the import's give the same stored date.
    Course dialog;
    dialog.setIDKhoaHoc("DLG1");
    dialog.setNgayThi(QDate(2024, 3, 5));
    // createCourse is called here without a duplicate flag.
    QVERIFY(m_db->createCourse(&dialog));
    // With one distinct date across both rows, the dialog's path and the import's path have stored
    // 2024-03-05 the same way.
    QCOMPARE(count("SELECT COUNT(DISTINCT NgayThi) FROM khoathi"), 1);
}

void TestMySqlConnection::isCourseExist()
{
    addCourse("K1", "1");
    QVERIFY(m_db->isCourseExist("K1"));
    QVERIFY(!m_db->isCourseExist("K2"));
    // An empty code counts as a course that does not exist.
    QVERIFY(!m_db->isCourseExist(QString()));
}

void TestMySqlConnection::recentCoursesReachBackSixMonths()
{
    const QDate today = QDate::currentDate();
    addCourse("TODAY", "1", today.toString("yyyy-MM-dd"));
    // The window is inclusive of exactly six months back and excludes the day before that.
    // QDate::addMonths clamps to the last valid day: on 2024-08-31, EDGE falls on 2024-02-29 and
    // OLD on 2024-02-28.
    addCourse("EDGE", "2", today.addMonths(-6).toString("yyyy-MM-dd"));
    addCourse("OLD", "1", today.addMonths(-6).addDays(-1).toString("yyyy-MM-dd"));
    addCourse("MID", "NULL", today.addMonths(-3).toString("yyyy-MM-dd"));

    const QList<Course *> recent = m_db->getRecentCourses();
    QStringList codes;
    for (Course *c : recent)
        codes << c->getIDKhoaHoc();
    // Recent courses come newest first, a course with no state included.
    QCOMPARE(codes, QStringList({"TODAY", "MID", "EDGE"}));
    QCOMPARE(recent.at(0)->getNgayThi(), today);
    QCOMPARE(recent.at(2)->getTrangThai(), 2);
    QCOMPARE(recent.at(1)->getTenKhoaHoc(), QString("Khóa MID"));
    qDeleteAll(recent);
}

void TestMySqlConnection::startableAndRunningCourses()
{
    addCourse("S0", "0");
    addCourse("S1", "1");
    addCourse("S2", "2");
    addCourse("S3", "3");
    addCourse("SN", "NULL");
    // S2B gives state 2 a second course, so a query that only returned the first match would fail
    // the running check.
    addCourse("S2B", "2");

    QStringList startable;
    for (const Course &c : m_db->getStartableCourses()) {
        startable << c.getIDKhoaHoc();
        QCOMPARE(c.getTenKhoaHoc(), "Khóa " + c.getIDKhoaHoc());
        // The startable list carries code and name but no unit: its IDDonVi is a null string.
        QVERIFY(c.getIDDonVi().isNull());
    }
    // The tests sort both lists because they do not fix the order of these two queries.
    startable.sort();
    // Startable covers states 1, 2 and NULL, but neither 0 nor 3.
    QCOMPARE(startable, QStringList({"S1", "S2", "S2B", "SN"}));

    QStringList running;
    for (const Course &c : m_db->getCoursesByState()) {
        running << c.getIDKhoaHoc();
        QCOMPARE(c.getTenKhoaHoc(), "Khóa " + c.getIDKhoaHoc());
    }
    running.sort();
    // Only state 2 counts as running.
    QCOMPARE(running, QStringList({"S2", "S2B"}));
}

void TestMySqlConnection::deleteCourse_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Only a course being examined (state 2) is refused, with code -1 and MSG_COURSE_IN_EXAM. A
    // code that matches nothing still answers 0 with no message.
    QTest::newRow("being examined") << "2" << "DEL" << -1 << MSG_COURSE_IN_EXAM;
    QTest::newRow("prepared") << "1" << "DEL" << 0 << QString();
    QTest::newRow("examined") << "3" << "DEL" << 0 << QString();
    QTest::newRow("no state") << "NULL" << "DEL" << 0 << QString();
    // DEL sits in state 2 here but is not the target, so it must survive.
    QTest::newRow("unknown course") << "2" << "NONE" << 0 << QString();
}

void TestMySqlConnection::deleteCourse()
{
    QFETCH(QString, state);
    QFETCH(QString, target);
    QFETCH(int, code);
    QFETCH(QString, message);

    addCourse("DEL", state);
    addCourse("KEEP", "1");
    // The first candidate has every identity field filled and the second has none, so the warning
    // below can print identity fields that are present.
    QVERIFY(TestDb::exec(m_admin, "INSERT INTO thisinh (IDThiSinh, HoTen, SoCMT, NgaySinh) VALUES"
                                  " (1, 'A', '001', '1990-01-02'), (2, 'B', NULL, NULL)"));
    // The first holds a signed result; the second none.
    QVERIFY(TestDb::exec(m_admin, "INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, DiemMoPhong,"
                                  " KetQuaMoPhong, TraLoiMoPhong, ThoiGianBatDauThi, ThoiGianKetThucThi, ChiTietThi,"
                                  " CheckSumKQMP, TrangThai) VALUES ('71', 'DEL', 1, '1', 42, 'DAT', '1A;2B|x',"
                                  " '2026-06-01 08:00:00', '2026-06-01 08:20:00', 1, 'abc', 2),"
                                  " (72, 'DEL', 2, '2', -1, NULL, NULL, NULL, NULL, NULL, NULL, 0), (73, 'KEEP', 1,"
                                  " '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    // The warning is expected only when DEL is really deleted. It lists entry 71 alone, because
    // entry 72 holds no result. QTest::ignoreMessage also fails the test if the message never
    // appears.
    if (code == 0 && target == "DEL")
        QTest::ignoreMessage(QtWarningMsg,
                             "Course \"DEL\" deleted with a stored result: entry 71, course \"DEL\", order number"
                             " \"1\", name \"A\", identity number \"001\", birth date 1990-01-02, score 42, result"
                             " \"DAT\", answers \"1A;2B|x\", start 2026-06-01 08:00:00, end 2026-06-01 08:20:00,"
                             " attempts 1, checksum \"abc\"");

    const SqlResultInfo result = m_db->deleteCourse(target);
    QCOMPARE(result.getCode(), code);
    QCOMPARE(result.getMessage(), message);
    // Every row checks that the outcome is carried by the code and message alone: getSuccess stays
    // false and getId stays -1.
    QCOMPARE(result.getSuccess(), false);
    QCOMPARE(result.getId(), -1);

    const bool deleted = code == 0 && target == "DEL";
    QCOMPARE(count("SELECT COUNT(*) FROM khoathi WHERE IDKhoaHoc = 'DEL'"), deleted ? 0 : 1);
    // A course's entries go with it, two down to zero. Entries of other courses and the candidates
    // in thisinh are left alone.
    QCOMPARE(count("SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = 'DEL'"), deleted ? 0 : 2);
    QCOMPARE(count("SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = 'KEEP'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM khoathi WHERE IDKhoaHoc = 'KEEP'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM thisinh"), 2);
}

void TestMySqlConnection::courseReportSummaryCounts()
{
    // These rows let the summary resolve the unit and province names through the course's unit DV1
    // and its province T1.
    QVERIFY(ProvinceUnitRows::insert(m_admin, {{"T1", "Sở GTVT Hà Nội"}}, {{"DV1", "T1", "Trung tâm Sát hạch 1"}}));
    addCourse("K1", "2", "2024-05-20");
    // K2 has entries of its own, to prove the counts are restricted to the course asked for.
    addCourse("K2", "2");
    // States NULL, 0, 0, 1, 2 x5 and an unknown 3; results in the spellings
    // terminals and imports have left behind.
    QVERIFY(TestDb::exec(m_admin,
                         "INSERT INTO khoathi_thisinh (IDKhoaHoc, SoBaoDanh, TrangThai, KetQuaMoPhong) VALUES "
                         "('K1', '1', NULL, NULL), ('K1', '2', 0, ''), ('K1', '3', 0, 'VANG'), "
                         "('K1', '4', 1, NULL), ('K1', '5', 2, 'DAT'), ('K1', '6', 2, 'ĐẠT'), "
                         "('K1', '7', 2, ' dat '), ('K1', '8', 2, 'KHONG DAT'), "
                         "('K1', '9', 2, 'khÔng đạt'), ('K1', '10', 3, 'Khong Dat'), "
                         "('K2', '1', 2, 'DAT'), ('K2', '2', 0, NULL)"));

    const CourseReportSummary s = m_db->getCourseReportSummary("K1");
    // Traced over K1: NULL plus two state-0 entries gives 3 not yet examined; one state-1 entry is
    // in the exam; five state-2 entries have been examined. The total is 3+1+5=9, and the state-3
    // entry is left out of it.
    QCOMPARE(s.getNotContest(), 3);
    QCOMPARE(s.getContest(), 1);
    QCOMPARE(s.getContested(), 5);
    QCOMPARE(s.getTotal(), 9);
    // Results are matched without regard to case, diacritics or surrounding spaces: 'DAT', 'ĐẠT'
    // and ' dat ' make 3 passes. The three "not passed" spellings make 3, including entry 10 in
    // state 3, while 'VANG' counts as neither.
    QCOMPARE(s.getPass(), 3);
    QCOMPARE(s.getNotPass(), 3);
    QCOMPARE(s.getProvinceName(), QString("Sở GTVT Hà Nội"));
    QCOMPARE(s.getUnitName(), QString("Trung tâm Sát hạch 1"));
    QCOMPARE(s.getIdKhoaHoc(), QString("K1"));
    QCOMPARE(s.getCourseName(), QString("Khóa K1"));
    QCOMPARE(s.getContestDate(), QDate(2024, 5, 20));
}

void TestMySqlConnection::courseReportSummaryOfUnknownCourse()
{
    const CourseReportSummary s = m_db->getCourseReportSummary("NONE");
    QCOMPARE(s.getTotal(), 0);
    QCOMPARE(s.getPass(), 0);
    QVERIFY(s.getProvinceName().isEmpty());
    QVERIFY(s.getUnitName().isEmpty());
    QVERIFY(s.getCourseName().isEmpty());
    QVERIFY(s.getContestDate().isNull());
    // An unknown course gives zero counts, empty names and a null date, but the code asked for is
    // still echoed back.
    QCOMPARE(s.getIdKhoaHoc(), QString("NONE"));
}

// --- provinces and units ---------------------------------------------------

void TestMySqlConnection::provinces()
{
    Province p;
    p.setIDTinh("T1");
    p.setTenTinh("Hà Nội");
    QVERIFY(m_db->createProvince(p));
    // createProvince and insertProvince both refuse a code that already exists.
    QVERIFY(!m_db->createProvince(p));
    p.setIDTinh("T2");
    p.setTenTinh("Huế");
    QVERIFY(m_db->insertProvince(p));
    QVERIFY(!m_db->insertProvince(p));

    p.setTenTinh("Thừa Thiên Huế");
    QVERIFY(m_db->updateProvince(p));
    QCOMPARE(m_db->getProvince("T2").getTenTinh(), QString("Thừa Thiên Huế"));
    QCOMPARE(m_db->getProvince("T1").getIDTinh(), QString("T1"));
    // An unknown province comes back with an empty code and an empty name.
    QVERIFY(m_db->getProvince("T9").getIDTinh().isEmpty());
    QVERIFY(m_db->getProvince("T9").getTenTinh().isEmpty());

    std::unique_ptr<QList<Province *>> all(m_db->getAllProvinces());
    QStringList names;
    for (Province *province : *all)
        names << province->getIDTinh() + "=" + province->getTenTinh();
    names.sort();
    QCOMPARE(names, QStringList({"T1=Hà Nội", "T2=Thừa Thiên Huế"}));
    // The caller owns the returned list and every Province in it.
    qDeleteAll(*all);
}

void TestMySqlConnection::deleteProvinceWhileUsed()
{
    QVERIFY(ProvinceUnitRows::insert(m_admin, {{"T1", "A"}, {"T2", "B"}}, {{"DV1", "T1", "U"}}));

    SqlResultInfo result = m_db->deleteProvince("T1");
    // A province still referenced by a unit is refused with code -1, and both provinces remain.
    QCOMPARE(result.getCode(), -1);
    QCOMPARE(result.getMessage(), QString("Tồn tại đơn vị sử dụng tỉnh"));
    QCOMPARE(count("SELECT COUNT(*) FROM tinh"), 2);

    // Once its unit is gone, the same province can be deleted; only T1 goes.
    QCOMPARE(m_db->deleteUnit("DV1").getCode(), 0);
    result = m_db->deleteProvince("T1");
    QCOMPARE(result.getCode(), 0);
    QVERIFY(result.getMessage().isEmpty());
    QCOMPARE(result.getSuccess(), false);
    QCOMPARE(count("SELECT COUNT(*) FROM tinh WHERE IDTinh = 'T1'"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM tinh"), 1);
}

void TestMySqlConnection::unitsTakeTheirProvinceFromTheObject()
{
    Province hanoi;
    hanoi.setIDTinh("T1");
    Province hue;
    hue.setIDTinh("T2");

    Unit unit;
    unit.setIDDonVi("DV1");
    unit.setTenDonVi("Trung tâm 1");
    unit.setIDTinh("OLD");
    // createUnit and updateUnit write the attached Province's code, so the stale field "OLD" never
    // reaches the table. No tinh rows exist in this test, so the stored code is not checked
    // against them.
    unit.setProvince(&hanoi);
    QVERIFY(m_db->createUnit(&unit));
    QVERIFY(!m_db->createUnit(&unit));
    Unit read = m_db->getUnit("DV1");
    QCOMPARE(read.getIDTinh(), QString("T1"));
    QCOMPARE(read.getTenDonVi(), QString("Trung tâm 1"));
    QCOMPARE(read.getIDDonVi(), QString("DV1"));
    // getUnit returns only the unit's own columns and attaches no Province.
    QVERIFY(!read.getProvince());

    // Moving a unit writes the Province object's code, not the stale field.
    unit.setProvince(&hue);
    unit.setTenDonVi("Trung tâm 1 mới");
    QVERIFY(m_db->updateUnit(&unit));
    read = m_db->getUnit("DV1");
    QCOMPARE(read.getIDTinh(), QString("T2"));
    QCOMPARE(read.getTenDonVi(), QString("Trung tâm 1 mới"));

    // The import keeps the unit's own province code.
    Unit imported;
    imported.setIDDonVi("DV2");
    imported.setIDTinh("T9");
    imported.setTenDonVi("Nhập");
    imported.setProvince(&hanoi);
    // insertUnit ignores the attached Province and keeps the unit's own field, so T9 is stored
    // although Hà Nội is attached. A second insert of the same code is refused.
    QVERIFY(m_db->insertUnit(imported));
    QVERIFY(!m_db->insertUnit(imported));
    QCOMPARE(m_db->getUnit("DV2").getIDTinh(), QString("T9"));
    QVERIFY(m_db->getUnit("NONE").getIDDonVi().isEmpty());
}

void TestMySqlConnection::unitWithoutProvinceIsRefused()
{
    Unit unit;
    unit.setIDDonVi("DV1");
    unit.setIDTinh("T1");
    // Without an attached Province, both createUnit and updateUnit fail even though IDTinh is set,
    // and a null unit is refused; the count below proves nothing was written.
    QVERIFY(!m_db->createUnit(&unit));
    QVERIFY(!m_db->updateUnit(&unit));
    QVERIFY(!m_db->createUnit(nullptr));
    QCOMPARE(count("SELECT COUNT(*) FROM donvi"), 0);
}

void TestMySqlConnection::getAllUnitsAttachesProvinces()
{
    QVERIFY(ProvinceUnitRows::insert(m_admin, {{"T1", "Hà Nội"}},
                                     {{"DV1", "T1", "Một"}, {"DV2", "T9", "Hai"}, {"DV3", "T1", "Ba"}}));
    std::unique_ptr<QList<Unit *>> units(m_db->getAllUnits());
    QCOMPARE(units->size(), 3);
    for (Unit *unit : *units) {
        // DV2's province code T9 has no row in tinh, so DV2 gets no Province object but keeps its
        // own fields.
        if (unit->getIDDonVi() == "DV2") {
            QVERIFY(!unit->getProvince());
            QCOMPARE(unit->getTenDonVi(), QString("Hai"));
        } else {
            QVERIFY(unit->getProvince());
            QCOMPARE(unit->getProvince()->getIDTinh(), QString("T1"));
            QCOMPARE(unit->getProvince()->getTenTinh(), QString("Hà Nội"));
            QCOMPARE(unit->getIDTinh(), QString("T1"));
        }
        // The test deletes each unit's Province separately, so getAllUnits gives every unit a
        // Province object of its own. For DV2 the delete applies to a null pointer and does
        // nothing.
        delete unit->getProvince();
        delete unit;
    }
}

void TestMySqlConnection::deleteUnitWhileUsed()
{
    // The units refer to a province T1 that has no row; only the course's reference to a unit is
    // checked here.
    QVERIFY(ProvinceUnitRows::insert(m_admin, {}, {{"DV1", "T1", "A"}, {"DV2", "T1", "B"}}));
    addCourse("K1", "3", "2024-01-01", "DV1");

    SqlResultInfo result = m_db->deleteUnit("DV1");
    // A unit still used by a course is refused with code -1. The other unit is deleted, and the
    // course stays.
    QCOMPARE(result.getCode(), -1);
    QCOMPARE(result.getMessage(), QString("Tồn tại khóa học sử dụng đơn vị"));
    QCOMPARE(count("SELECT COUNT(*) FROM donvi"), 2);

    result = m_db->deleteUnit("DV2");
    QCOMPARE(result.getCode(), 0);
    QVERIFY(result.getMessage().isEmpty());
    QCOMPARE(count("SELECT COUNT(*) FROM donvi"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM khoathi"), 1);
}

// --- accounts --------------------------------------------------------------

void TestMySqlConnection::accountIsReadByPosition()
{
    // Only the key's name is fixed: columns 2 to 4 go by position.
    QVERIFY(TestDb::exec(m_admin, "DROP TABLE taikhoan"));
    QVERIFY(TestDb::exec(m_admin, "CREATE TABLE taikhoan (IDTaiKhoan VARCHAR(64) NOT NULL PRIMARY KEY, "
                                  "c_name VARCHAR(64), c_role INT, c_digest VARCHAR(64), extra INT) "
                                  "DEFAULT CHARSET=utf8mb4"));
    QVERIFY(TestDb::exec(m_admin, "INSERT INTO taikhoan VALUES ('admin', 'Quản trị', 2, "
                                  "'21116c86a1014b6bfdd29734201ca434', 9), ('root', 'Siêu', 3, 'abc', 1)"));

    // The account is found through IDTaiKhoan. Role and password are read from the third and
    // fourth columns whatever their names, and the trailing extra column is ignored.
    std::unique_ptr<Account> admin(m_db->getAccount("admin"));
    QVERIFY(admin);
    QCOMPARE(admin->getIDTaiKhoan(), QString("admin"));
    QCOMPARE(admin->getRole(), 2);
    QCOMPARE(admin->getPassword(), QString("21116c86a1014b6bfdd29734201ca434"));
    std::unique_ptr<Account> root(m_db->getAccount("root"));
    QVERIFY(root);
    QCOMPARE(root->getRole(), 3);
    // An unknown account gives a null pointer.
    QVERIFY(!m_db->getAccount("nobody"));

    // Back to the shipped table for the other cases.
    QVERIFY(TestDb::exec(m_admin, "DROP TABLE taikhoan"));
    // The renamed columns above held the same positions that HoTen, Quyen and MatKhau hold in this
    // table.
    QVERIFY(TestDb::exec(m_admin, "CREATE TABLE taikhoan (IDTaiKhoan VARCHAR(64) NOT NULL, HoTen "
                                  "VARCHAR(255) NULL, Quyen INT NULL, MatKhau VARCHAR(64) NULL, PRIMARY "
                                  "KEY (IDTaiKhoan)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
                                  "COLLATE=utf8mb4_unicode_ci"));
}

ORV_TEST_MAIN_CORE(TestMySqlConnection)
#include "tst_mysqlconnection.moc"
