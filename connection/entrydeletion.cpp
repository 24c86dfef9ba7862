/*
 * Deletes rows of khoathi_thisinh only as they were read. Each DELETE repeats six read column
 * values as null-safe conditions, so a row changed since its read is left alone and read again, up
 * to three times. deleteEntriesOfCourse removes the rows that hold a result one by one, then the
 * rest in one statement, then counts what is left and repeats the pass until nothing remains. Rows
 * deleted with a result are logged in full.
 */
#include "connection/entrydeletion.h"

#include "connection/sqlquery.h"
#include "records/safetext.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A result is only ever stored by a write that passes the entry's state;
// three reads in a row finding it changed mean something keeps writing it.
const int TRIES = 3;

// A column as the log shows it: NULL, a number, a date or time, or a text in
// double quotes, whole.
QString shown(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return SafeText::quoted(value.toString());
    }
}

// Any checksum or result text, or a score of 0 or more, counts as a result; a NULL or negative
// score does not (score -1 holds none). It matches the SELECT condition in deleteEntriesOfCourse.
bool heldResult(const QSqlQuery &row)
{
    return !row.value("CheckSumKQMP").isNull() || !row.value("KetQuaMoPhong").isNull()
        || (!row.value("DiemMoPhong").isNull() && row.value("DiemMoPhong").toInt() >= 0);
}

} // namespace

EntryDeletion::EntryDeletion(const QSqlDatabase &db) : m_db(db) {}

EntryDeletion::Outcome EntryDeletion::deleteAsRead(const QSqlQuery &row, const QString &why)
{
    SqlQuery remove(m_db, "EntryDeletion::deleteAsRead",
                    "DELETE FROM khoathi_thisinh WHERE ID = :ID AND IDKhoaHoc <=> :IDKhoaHoc AND TrangThai <=> "
                    ":TrangThai AND DiemMoPhong <=> :DiemMoPhong AND KetQuaMoPhong <=> :KetQuaMoPhong AND "
                    "CheckSumKQMP <=> :CheckSumKQMP");
    // <=> makes a read NULL match a stored NULL, which = would not.
    for (const char *column : {"ID", "IDKhoaHoc", "TrangThai", "DiemMoPhong", "KetQuaMoPhong", "CheckSumKQMP"})
        remove.bind(QLatin1Char(':') + QLatin1String(column), row.value(column));
    if (!remove.exec())
        return Outcome::Failed;
    // No row affected means the row is gone or one of the six columns changed since it was read.
    if (remove.numRowsAffected() < 1)
        return Outcome::Changed;
    // Logged only after the delete succeeded, with every column, so the result removed stays on
    // record in the log.
    if (heldResult(row)) {
        qWarning().noquote() << QStringLiteral(
                                    "%1 with a stored result: entry %2, course %3, order number %4, name %5, "
                                    "identity number %6, birth date %7, score %8, result %9, answers %10, start "
                                    "%11, end %12, attempts %13, checksum %14")
                                    .arg(why, shown(row.value("ID")), shown(row.value("IDKhoaHoc")),
                                         shown(row.value("SoBaoDanh")), shown(row.value("HoTen")),
                                         shown(row.value("SoCMT")), shown(row.value("NgaySinh")),
                                         shown(row.value("DiemMoPhong")), shown(row.value("KetQuaMoPhong")))
                                    .arg(shown(row.value("TraLoiMoPhong")), shown(row.value("ThoiGianBatDauThi")),
                                         shown(row.value("ThoiGianKetThucThi")), shown(row.value("ChiTietThi")),
                                         shown(row.value("CheckSumKQMP")));
    }
    return Outcome::Deleted;
}

bool EntryDeletion::deleteEntry(int id, const QString &course)
{
    for (int attempt = 0; attempt < TRIES; ++attempt) {
        SqlQuery row(m_db, "EntryDeletion::deleteEntry",
                     "SELECT k.ID, k.IDKhoaHoc, k.SoBaoDanh, k.TrangThai, k.DiemMoPhong, k.KetQuaMoPhong, "
                     "k.TraLoiMoPhong, k.ThoiGianBatDauThi, k.ThoiGianKetThucThi, k.ChiTietThi, k.CheckSumKQMP, "
                     "t.HoTen, t.SoCMT, t.NgaySinh FROM khoathi_thisinh k LEFT JOIN thisinh t ON t.IDThiSinh = "
                     "k.IDThiSinh WHERE k.IDKhoaHoc = :IDKhoaHoc AND k.ID = :ID");
        row.bind(":IDKhoaHoc", course);
        row.bind(":ID", id);
        if (!row.exec())
            return false;
        // No such entry: already gone, which counts as deleted.
        if (!row.next())
            return true;
        const Outcome outcome = deleteAsRead(row, QStringLiteral("Candidate deleted"));
        // Deleted gives true and Failed gives false; Changed reads the row again.
        if (outcome != Outcome::Changed)
            return outcome == Outcome::Deleted;
    }
    qWarning() << "EntryDeletion::deleteEntry: entry" << id << "of course" << course
               << "kept changing while it was deleted; it is kept";
    return false;
}

bool EntryDeletion::deleteEntriesOfCourse(const QString &course)
{
    const QString why = QStringLiteral("Course %1 deleted").arg(SafeText::quoted(course));
    for (int attempt = 0; attempt < TRIES; ++attempt) {
        // Those that hold a result, one by one as read; then the others at
        // once, as long as they hold none.
        SqlQuery rows(m_db, "EntryDeletion::deleteEntriesOfCourse (results)",
                      "SELECT k.ID, k.IDKhoaHoc, k.SoBaoDanh, k.TrangThai, k.DiemMoPhong, k.KetQuaMoPhong, "
                      "k.TraLoiMoPhong, k.ThoiGianBatDauThi, k.ThoiGianKetThucThi, k.ChiTietThi, k.CheckSumKQMP, "
                      "t.HoTen, t.SoCMT, t.NgaySinh FROM khoathi_thisinh k LEFT JOIN thisinh t ON t.IDThiSinh = "
                      "k.IDThiSinh WHERE k.IDKhoaHoc = :IDKhoaHoc AND (k.CheckSumKQMP IS NOT NULL OR "
                      "k.KetQuaMoPhong IS NOT NULL OR k.DiemMoPhong >= 0) ORDER BY k.ID");
        rows.bind(":IDKhoaHoc", course);
        if (!rows.exec())
            return false;
        // A Changed outcome is passed over here; the count below finds the row left and the pass
        // runs again.
        while (rows.next()) {
            if (deleteAsRead(rows, why) == Outcome::Failed)
                return false;
        }
        // These conditions are the opposite of heldResult, so a row that gained a result since the
        // SELECT above stays for the next pass.
        SqlQuery others(m_db, "EntryDeletion::deleteEntriesOfCourse (others)",
                        "DELETE FROM khoathi_thisinh WHERE IDKhoaHoc = :IDKhoaHoc AND CheckSumKQMP IS NULL AND "
                        "KetQuaMoPhong IS NULL AND (DiemMoPhong IS NULL OR DiemMoPhong < 0)");
        others.bind(":IDKhoaHoc", course);
        if (!others.exec())
            return false;
        SqlQuery left(m_db, "EntryDeletion::deleteEntriesOfCourse (left)",
                      "SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = :IDKhoaHoc");
        left.bind(":IDKhoaHoc", course);
        if (!left.exec() || !left.next())
            return false;
        // Any row left, whether changed or newly added, starts another pass; after three the
        // course is kept.
        if (left.value(0).toInt() == 0)
            return true;
    }
    qWarning() << "EntryDeletion::deleteEntriesOfCourse: entries of course" << course
               << "kept changing while they were deleted; the course is kept";
    return false;
}
