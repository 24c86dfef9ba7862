// Courses brought in from the theory-test database through the operator
// side's business object: what reaches the main database, and that the
// cached course, province and unit lists show each new one once. Then the
// theory-result refresh and the operator's view of it. Last, names holding
// control characters (U+0001, a line break; a course's too): stored with spaces, and shown
// with spaces by the two XML forms (which xmllint accepts) and the sheet's
// QR text, from a stored row that still holds one too.

#include "records/course.h"
#include "records/province.h"
#include "connection/mysqlconnection.h"
#include "records/reportinfo.h"
#include "records/unit.h"
#include "reports/print/sheetintegrity.h"
#include "server/business/businesscontroller.h"
#include "server/network/iocontroller.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/testdb.h"
#include "tests/support/testmain.h"
#include "tests/support/workfolder.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Counts the items whose getter, given as a pointer to a member function, returns the value; the
// test expects 1 for each imported id, so an item both read from the database and appended by the
// import would show as 2.
template <typename T, typename Key>
int countOf(const QList<T *> &list, Key key, const QString &value)
{
    int n = 0;
    for (const T *item : list) {
        if ((item->*key)() == value)
            ++n;
    }
    return n;
}

} // namespace

// QtTest runs the private slots in declaration order on one WorkFolder and the process's one
// BusinessController, so theoryRefresh and controlCharactersInNames rely on course AK1 and unit
// AU1 as importTwice brought them in.
class TestBusinessControllerImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void importTwice();
    void theoryRefresh_data();
    void theoryRefresh();
    void controlCharactersInNames();

private:
    // A failing QVERIFY2 returns only from this helper, with the statement as its message; the
    // calling test goes on to its later checks.
    void mainSql(const QString &s) { QVERIFY2(TestDb::exec(m_folder->mainAdmin(), s), qPrintable(s)); }
    void auxSql(const QString &s) { QVERIFY2(TestDb::exec(m_folder->auxAdmin(), s), qPrintable(s)); }
    QString rowCounts();
    int courseIndex(const QString &id);

    std::unique_ptr<WorkFolder> m_folder;
    BusinessController *m_controller = nullptr;
};

// Row counts of khoathi, thisinh, khoathi_thisinh, tinh and donvi, in that order, joined by
// spaces: "2 3 3 1 1" is courses K0 and AK1, three candidates, their three entries, one province
// and one unit.
QString TestBusinessControllerImport::rowCounts()
{
    QStringList counts;
    for (const char *table : {"khoathi", "thisinh", "khoathi_thisinh", "tinh", "donvi"})
        counts << QString::number(TestDb::count(m_folder->mainAdmin(),
                                                QString("SELECT COUNT(*) FROM %1").arg(table)));
    return counts.join(' ');
}

// The index setCurrentCourse takes for the course, or -1 when it is not listed; the list is asked
// of the controller again at each call.
int TestBusinessControllerImport::courseIndex(const QString &id)
{
    QList<Course *> *courses = m_controller->getAllCourses();
    for (int i = 0; i < courses->size(); ++i) {
        if (courses->at(i)->getIDKhoaHoc() == id)
            return i;
    }
    return -1;
}

void TestBusinessControllerImport::initTestCase()
{
    m_folder.reset(new WorkFolder("bizimp"));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));

    // A course of the main database that was there before.
    mainSql("INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, NgayThi, TrangThai) VALUES"
            " ('K0', 'Khóa Cũ', CURDATE() - INTERVAL 1 DAY, 1)");

    // The province and unit exist only in the auxiliary database, so the import has to bring them
    // into the main one, where the test then finds one of each.
    QVERIFY(ProvinceUnitRows::insert(m_folder->auxAdmin(), {{"AT1", "Tỉnh Nhập"}}, {{"AU1", "AT1", "Trung tâm Nhập"}}));
    auxSql("INSERT INTO khoahoc (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, NamHoc, Thi, HoiDong, TrungTam,"
           " TrangThai) VALUES ('AK1', 'Khóa Nhập', 'AU1', CURDATE(), 2024, 1, 'Hội đồng', 'Sân', 1)");
    const QStringList names = {"Vũ Văn Một", "Hồ Thị Hai", "Lý Văn Ba"};
    // For n from 1 to 3: candidate id n, registration DKn, birth date 1990-01-0n, an identity
    // number ending in n and the name at n - 1; n = 2 gives Hồ Thị Hai born 1990-01-02.
    for (int n = 1; n <= 3; ++n) {
        auxSql(QString("INSERT INTO thisinh (IDThiSinh, IDKhoaHoc, Ma_Dang_Ky, Ma_Ky_SH, HoTen, GioiTinh,"
                       " NgaySinh, SoCMT, noidungSH) VALUES (%1, 'AK1', 'DK%1', 'KY1', '%2', 'Nam',"
                       " '1990-01-0%1', '10000000000%1', '1')")
                   .arg(n)
                   .arg(names.at(n - 1)));
        // Each candidate's entry in AK1 has order number n.
        auxSql(QString("INSERT INTO khoahoc_thisinh (IDKhoaHoc, IDThiSinh, SoBaoDanh, LoaiBang, Diem_Chuan)"
                       " VALUES ('AK1', %1, '%1', 'B2', 21)")
                   .arg(n));
    }

    // Created only once both databases hold their rows; 0 from isDbConnectionFailed means the main
    // database was reached.
    m_controller = BusinessController::getInstance();
    QCOMPARE(m_controller->isDbConnectionFailed(), 0);
}

void TestBusinessControllerImport::cleanupTestCase()
{
    IOController::destroyInstance();
}

void TestBusinessControllerImport::importTwice()
{
    // Each spy records one import signal from here on; a count of 1 after two imports means only
    // the first announced its province, unit and course.
    QSignalSpy provinces(m_controller, &BusinessController::notifyImportProvinceFromDb);
    QSignalSpy units(m_controller, &BusinessController::notifyImportUnitFromDb);
    QSignalSpy courses(m_controller, &BusinessController::notifyImportCourseFromDb);

    // No list has been asked for yet: the import must not list what it
    // inserts twice (once read, once appended).
    QCOMPARE(m_controller->importCourseFromAuxiliaryDb("AK1"), qMakePair(3, 3));
    // Nothing was written twice by the first import.
    QCOMPARE(rowCounts(), QString("2 3 3 1 1"));
    QCOMPARE(provinces.count(), 1);
    QCOMPARE(units.count(), 1);
    QCOMPARE(courses.count(), 1);

    // Round 0 checks the lists after the first import and imports again; round 1 reads them once
    // more, so a second import that appended to them would show as a count of 2.
    for (int round = 0; round < 2; ++round) {
        const QList<Province *> provinceList = *m_controller->getAllProvinces();
        const QList<Unit *> unitList = *m_controller->getAllUnits();
        const QList<Course *> courseList = *m_controller->getAllCourses();
        QCOMPARE(provinceList.size(), 1);
        QCOMPARE(countOf(provinceList, &Province::getIDTinh, "AT1"), 1);
        QCOMPARE(unitList.size(), 1);
        QCOMPARE(countOf(unitList, &Unit::getIDDonVi, "AU1"), 1);
        // The unit points to a province object holding the imported name, not only its id.
        QVERIFY(unitList.first()->getProvince());
        QCOMPARE(unitList.first()->getProvince()->getTenTinh(), QString("Tỉnh Nhập"));
        QCOMPARE(courseList.size(), 2);
        QCOMPARE(countOf(courseList, &Course::getIDKhoaHoc, "AK1"), 1);
        QCOMPARE(courseList.at(courseIndex("AK1"))->getTrangThai(), 1);

        if (round == 0) {
            // Again: the course is there, nothing more is written or listed.
            QCOMPARE(m_controller->importCourseFromAuxiliaryDb("AK1"), qMakePair(-1, 3));
            QCOMPARE(rowCounts(), QString("2 3 3 1 1"));
            QCOMPARE(provinces.count(), 1);
            QCOMPARE(units.count(), 1);
            QCOMPARE(courses.count(), 1);
        }
    }
}

void TestBusinessControllerImport::theoryRefresh_data()
{
    // Each data row marks a different order number as passed, so every row has one new result to
    // copy; only the row selecting AK1 expects it shown.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<bool>("announced");
    QTest::newRow("current course examined") << "AK1" << "1" << true;
    QTest::newRow("another course selected") << "K0" << "2" << false;
    QTest::newRow("no course selected") << QString() << "3" << false;
}

void TestBusinessControllerImport::theoryRefresh()
{
    QFETCH(QString, current);
    QFETCH(QString, orderNumber);
    QFETCH(bool, announced);
    mainSql("UPDATE khoathi SET TrangThai = 2 WHERE IDKhoaHoc = 'AK1'");
    // Only this row's candidate becomes DAT; the earlier rows' ones were copied already, so the
    // refresh copies one result and returns 1.
    auxSql(QString("UPDATE khoahoc_thisinh SET KetQua = 'DAT' WHERE SoBaoDanh = '%1'").arg(orderNumber));
    m_controller->getAllCourses();
    // An empty id selects -1, no course at all.
    m_controller->setCurrentCourse(current.isEmpty() ? -1 : courseIndex(current));

    QSignalSpy shown(m_controller, &BusinessController::notifyUpdateResultTheoryInUI);
    QCOMPARE(m_controller->updateResultOfFriendDB(), 1);
    QCOMPARE(TestDb::count(m_folder->mainAdmin(),
                           QString("SELECT COUNT(*) FROM khoathi_thisinh WHERE SoBaoDanh = '%1' AND"
                                   " KetQuaSHLyThuyet = 'DAT'")
                               .arg(orderNumber)),
             1);
    // With K0 or no course selected, the refreshed course is not the one shown and no signal is
    // emitted.
    QCOMPARE(shown.count(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(shown.at(0).at(0).toString(), QString("AK1"));
    // Nothing left to copy.
    QCOMPARE(m_controller->updateResultOfFriendDB(), 0);
}

void TestBusinessControllerImport::controlCharactersInNames()
{
    // A course whose name holds a line break, under unit AU1 imported before.
    auxSql("INSERT INTO khoahoc (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, NamHoc, Thi, HoiDong, TrungTam,"
           " TrangThai) VALUES ('AK2', 'Khóa\nHai', 'AU1', CURDATE(), 2024, 1, 'Hội đồng', 'Sân', 1)");
    const QStringList names = {QString("Vũ\x01Văn Bốn"), QString("Hồ Thị\nNăm")};
    // Candidates 4 and 5, the first with U+0001 in the name and the second with a line break;
    // names.at(n - 4) picks them.
    for (int n = 4; n <= 5; ++n) {
        auxSql(QString("INSERT INTO thisinh (IDThiSinh, IDKhoaHoc, Ma_Dang_Ky, Ma_Ky_SH, HoTen, GioiTinh,"
                       " NgaySinh, SoCMT, noidungSH) VALUES (%1, 'AK2', 'DK%1', 'KY1', '%2', 'Nam',"
                       " '1990-01-0%1', '10000000000%1', '1')")
                   .arg(n)
                   .arg(names.at(n - 4)));
        auxSql(QString("INSERT INTO khoahoc_thisinh (IDKhoaHoc, IDThiSinh, SoBaoDanh, LoaiBang, Diem_Chuan)"
                       " VALUES ('AK2', %1, '%1', 'B2', 21)")
                   .arg(n));
    }
    // QTest::ignoreMessage also fails the test when the expected warning never comes, so the
    // course's warning and one per candidate, named "AK2 <order number>", are each required.
    QTest::ignoreMessage(QtWarningMsg, "DataImporter::importCourse stores the control characters in the name of"
                                       " course \"AK2\" as spaces");
    for (const char *order : {"4", "5"})
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QString("DataImporter::importCourse stores the control characters in the"
                                                " name of candidate \"AK2 %1\" as spaces")
                                            .arg(order)));
    QCOMPARE(m_controller->importCourseFromAuxiliaryDb("AK2"), qMakePair(2, 2));
    // Both names reach the main database with spaces in place of the control characters.
    QCOMPARE(TestDb::count(m_folder->mainAdmin(),
                           "SELECT COUNT(*) FROM thisinh WHERE HoTen IN ('Vũ Văn Bốn', 'Hồ Thị Năm')"),
             2);
    // The course too: the course dialog could not store it again as it
    // stands, nor set it running.
    QCOMPARE(TestDb::count(m_folder->mainAdmin(), "SELECT COUNT(*) FROM khoathi WHERE TenKhoaHoc = 'Khóa Hai'"), 1);

    // A row stored before names were cleaned keeps its bytes.
    mainSql("UPDATE thisinh SET HoTen = CONCAT('Đỗ', CHAR(1 USING utf8mb4), 'Văn', CHAR(10 USING utf8mb4), 'Sáu') WHERE HoTen = 'Vũ Văn Bốn'");
    // '_' matches one character in LIKE, so this finds the row with the two control characters
    // just written back, each in one place.
    QCOMPARE(TestDb::count(m_folder->mainAdmin(), "SELECT COUNT(*) FROM thisinh WHERE HoTen LIKE 'Đỗ_Văn_Sáu'"), 1);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // false exports with exportXml to AK2.xml, true with exportKQSHMPXml to AK2_KQSHMP.xml; both
    // must show the names with spaces and parse as XML.
    for (const bool second : {false, true}) {
        bool failed = true;
        const QDomDocument form =
            second ? m_controller->exportKQSHMPXml("AK2", &failed) : m_controller->exportXml("AK2", &failed);
        QVERIFY(!failed);
        const QByteArray bytes = form.toByteArray(1);
        QVERIFY(bytes.contains("Đỗ Văn Sáu") && bytes.contains("Hồ Thị Năm"));
        const QString file = folder.filePath(second ? "AK2_KQSHMP.xml" : "AK2.xml");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        QProcess lint;
        lint.setProcessChannelMode(QProcess::MergedChannels);
        // --noout parses without printing; XML 1.0 does not allow U+0001 in a document, so a name
        // written with it makes xmllint fail.
        lint.start("xmllint", {"--noout", file});
        // Waits up to 60 s; a process that could not start, as when xmllint is not installed, also
        // ends up here.
        QVERIFY2(lint.waitForFinished(60000), "xmllint (libxml2-utils) is needed");
        // xmllint's merged output becomes the failure message.
        QVERIFY2(lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0, lint.readAll().constData());
    }

    // The sheet's QR lines: name, then the date of birth on line 2.
    for (const char *order : {"4", "5"}) {
        const ReportInfo info = m_controller->getMySqlConnection()->getPrintDetail("AK2", order);
        // A line break left in a name would push the date of birth and the order number to later
        // lines.
        const QStringList lines = resultSheetQrText(info).split('\n');
        QVERIFY(lines.size() > 8);
        QCOMPARE(lines.at(0), QString(*order == '4' ? "Đỗ Văn Sáu" : "Hồ Thị Năm"));
        // Birth date 1990-01-0n as dd.MM.yyyy: order 4 gives "04.01.1990".
        QCOMPARE(lines.at(1), QString("0%1.01.1990").arg(order));
        QCOMPARE(lines.at(7), QString("SBD: ") + order);
    }
}

ORV_TEST_MAIN_GUI(TestBusinessControllerImport)
#include "tst_businesscontrollerimport.moc"
