// The names of the files written for a course, kept apart from every other
// course's: a course whose name meets no other's keeps the plain name; two
// that would meet (one name twice, names alike but for letter case or for
// what the file-name rule replaces, a name made apart that meets another's)
// each get a name of their own, which depends on nothing but the courses it
// met; with the other courses unknown every name is made apart.

#include "records/course.h"
#include "records/coursefilenames.h"
#include "tests/support/testmain.h"

#include <QSet>

namespace {

Course course(const QString &code, const QString &name)
{
    Course course;
    course.setIDKhoaHoc(code);
    course.setTenKhoaHoc(name);
    return course;
}

// "code=name" pairs.
QList<Course> courses(const QStringList &pairs)
{
    QList<Course> list;
    for (const QString &pair : pairs)
        list << course(pair.section('=', 0, 0), pair.section('=', 1));
    return list;
}

} // namespace

class TestCourseFileNames : public QObject
{
    Q_OBJECT

private slots:
    void sheets_data();
    void sheets();
    void reports_data();
    void reports();
    void neverTheSameFile();
};

void TestCourseFileNames::sheets_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QStringList day = {"T1=Khóa Trùng Tên", "T2=Khóa Trùng Tên", "H1=Khóa Hoa", "H2=khóa hoa", "K1=Khóa Một",
                             "S1=Khóa A/B", "S2=Khóa A_B"};
    QTest::newRow("alone") << day << "K1" << "Khóa Một" << "Khóa Một_7.pdf";
    QTest::newRow("one name twice, first") << day << "T1" << "Khóa Trùng Tên" << "Khóa Trùng Tên_T1_7.pdf";
    QTest::newRow("one name twice, second") << day << "T2" << "Khóa Trùng Tên" << "Khóa Trùng Tên_T2_7.pdf";
    QTest::newRow("letter case only") << day << "H2" << "khóa hoa" << "khóa hoa_H2_7.pdf";
    QTest::newRow("alike once made a file name") << day << "S1" << "Khóa A/B" << "Khóa A_B_S1_7.pdf";
    // Names as the theory-test system may store them, decomposed.
    QTest::newRow("another normal form")
        << QStringList{"N1=Khóa", QString("N2=Kho") + QChar(0x301) + "a"} << "N1" << "Khóa" << "Khóa_N1_7.pdf";
    QTest::newRow("the sheet's name is the stored one")
        << day << "K1" << "Khóa Một (as the sheet shows it)" << "Khóa Một_7.pdf";
    QTest::newRow("a course no longer listed") << day << "K9" << "Khóa Hoa" << "Khóa Hoa_K9_7.pdf";
    QTest::newRow("nothing known") << QStringList() << "K1" << "Khóa Một" << "Khóa Một_K1_7.pdf";
    QTest::newRow("a code with a slash, made apart")
        << QStringList{"A/1=Khóa", "A_1=Khóa"} << "A/1" << "Khóa" << "Khóa_A%2F1_7.pdf";
    // "A" coded "K1", made apart, would meet "A_K1": only the one made apart
    // changes again.
    QTest::newRow("the plain name stays") << QStringList{"K1=A", "K2=A", "K9=A_K1"} << "K9" << "A_K1" << "A_K1_7.pdf";
}

void TestCourseFileNames::sheets()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const CourseFileNames names = listed.isEmpty() ? CourseFileNames() : CourseFileNames(courses(listed));
    QCOMPARE(names.byName(code, name, "_7.pdf"), expected);
}

void TestCourseFileNames::reports_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    const QStringList day = {"K02/2026=Một", "K02_2026=Hai", "K12.2026=Ba", "CON=Bốn", "K1=Năm"};
    QTest::newRow("alone") << day << "K1" << "K1_BaoCaoTongHop.xlsx";
    QTest::newRow("slash, escaped apart") << day << "K02/2026" << "K02%2F2026_BaoCaoTongHop.xlsx";
    QTest::newRow("its neighbour keeps its name") << day << "K02_2026" << "K02_2026_BaoCaoTongHop.xlsx";
    QTest::newRow("a dot") << day << "K12.2026" << "K12.2026_BaoCaoTongHop.xlsx";
    QTest::newRow("a device name") << day << "CON" << "CON_BaoCaoTongHop.xlsx";
    QTest::newRow("slash, alone") << QStringList{"K02/2026=Một"} << "K02/2026" << "K02_2026_BaoCaoTongHop.xlsx";
    QTest::newRow("nothing known") << QStringList() << "K02/2026" << "K02%2F2026_BaoCaoTongHop.xlsx";
}

void TestCourseFileNames::reports()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    const CourseFileNames names = listed.isEmpty() ? CourseFileNames() : CourseFileNames(courses(listed));
    QCOMPARE(names.byCode(code, "_BaoCaoTongHop.xlsx"), expected);
}

// Courses made to meet in every way the rule allows: however their names
// and codes fall, no two share a file, letter case aside.
void TestCourseFileNames::neverTheSameFile()
{
    const QStringList pairs = {"K/1=A", "K_1=A", "k_1=a", "K%2F1=A_K_1", "K:1=A_K%2F1", "K1=CON", "K2=con",
                               "K3=A_K1", "K4=A", ".K5=..", "_K5=__", "K6=A~", "K7=A/"};
    const QList<Course> listed = courses(pairs);
    const CourseFileNames names(listed);
    QSet<QString> sheets;
    QSet<QString> reports;
    for (const Course &c : listed) {
        sheets << names.byName(c.getIDKhoaHoc(), c.getTenKhoaHoc(), "_1.pdf").toCaseFolded();
        reports << names.byCode(c.getIDKhoaHoc(), ".xml").toCaseFolded();
    }
    QCOMPARE(sheets.size(), listed.size());
    QCOMPARE(reports.size(), listed.size());
}

ORV_TEST_MAIN_CORE(TestCourseFileNames)
#include "tst_coursefilenames.moc"
