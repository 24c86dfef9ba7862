/*
 * Builds the first XML export of a course's exam results as a QDomDocument. It reads the course
 * and its candidate entries through the inherited connection() and looks up one student per entry.
 * It writes a SAT_HACH root holding a HEADER and a DATA part. DATA holds the exam (KY_SH) and,
 * under NGUOI_LXS, one NGUOI_LX per entry with its HO_SO block nested inside. Tags with no stored
 * value are added empty with appendEmpty, and tags with values use appendText. The entries are
 * freed before the document is returned.
 */
#include "reports/exports/firstformexportxml.h"

#include "connection/mysqlconnection.h"
#include "records/course.h"
#include "records/khoathithisinh.h"
#include "records/safetext.h"
#include "records/student.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Fixed values written into every header's MA_GIAO_DICH and MA_DV_GUI, whatever the course.
const QString kTransactionCode = QStringLiteral("5f3c9a71-2e8d-4b06-a4c7-91d0e6b2f835");
const QString kSenderCode = QStringLiteral("102");

// "Wed Mar 5 09:10:11 2024" in English whatever the system's language.
QString dateTimeText(const QDateTime &time)
{
    // An unset update time writes an empty THOIGIAN_SH_MP element instead of a formatted date.
    if (!time.isValid())
        return QLatin1String("");
    return QLocale::c().toString(time, QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
}

} // namespace

FirstFormExportXml::FirstFormExportXml(MySqlConnection *connection) : CommonExportXml(connection) {}

QDomDocument FirstFormExportXml::build(const QString &courseCode)
{
    // Without a connection, the course is default-built and the entry list is empty. The document
    // then still has every header and exam tag, TONG_SO_BAN_GHI is "0", and no NGUOI_LX is
    // written.
    const Course course = connection() ? connection()->getCourse(courseCode) : Course();
    const QList<KhoaThiThiSinh *> entries =
        connection() ? connection()->getKhoaThiThiSinhList(courseCode) : QList<KhoaThiThiSinh *>();

    QDomDocument doc = newDocument();
    QDomElement root = doc.createElement(QStringLiteral("SAT_HACH"));
    doc.appendChild(root);

    QDomElement header = appendEmpty(doc, root, QStringLiteral("HEADER"));
    appendText(doc, header, QStringLiteral("MA_GIAO_DICH"), kTransactionCode);
    appendText(doc, header, QStringLiteral("MA_DV_GUI"), kSenderCode);
    appendText(doc, header, QStringLiteral("TEN_DV_GUI"), course.getTrungTam());
    appendText(doc, header, QStringLiteral("NGAY_GUI"),
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    appendEmpty(doc, header, QStringLiteral("NGUOI_GUI"));
    // The number of entries, which equals the number of NGUOI_LX elements written below: 3 entries
    // give "3".
    appendText(doc, header, QStringLiteral("TONG_SO_BAN_GHI"), QString::number(entries.size()));

    QDomElement data = appendEmpty(doc, root, QStringLiteral("DATA"));
    QDomElement exam = appendEmpty(doc, data, QStringLiteral("KY_SH"));
    // The course name as the form's namespace, as the authority's readers
    // expect it; a character XML forbids is no more allowed here.
    exam.setAttribute(QStringLiteral("xmlns"), SafeText::xmlText(course.getTenKhoaHoc()));
    appendText(doc, exam, QStringLiteral("MAKYSH"), course.getIDKhoaHoc());
    appendText(doc, exam, QStringLiteral("MATTSH"), course.getTrungTam());
    // The exam day has a two-digit year and the day last (yy-MM-dd), unlike NGAY_SINH below, which
    // is written as yyyyMMdd.
    appendText(doc, exam, QStringLiteral("NGAYSH"), course.getNgayThi().toString(QStringLiteral("yy-MM-dd")));
    // These tags have no stored value but are still written, empty and in this order, so each
    // KY_SH has the same sequence of children.
    for (const char *name : {"GIOSH", "SOQD", "NGAYQD", "NGUOIQD", "CHUTICH_HDSH", "PHOCHUTICH_HDSH", "UV_GD_TTSH",
                             "UV_TOTRUONG", "UV_THUKY", "TONGSODK"})
        appendEmpty(doc, exam, QString::fromLatin1(name));

    QDomElement drivers = appendEmpty(doc, data, QStringLiteral("NGUOI_LXS"));
    for (const KhoaThiThiSinh *entry : entries) {
        // connection() is not null here, because the entries are only non-empty when a connection
        // was there to read them. There is one student lookup per entry.
        const Student student = connection()->getStudent(entry->getIDThiSinh());
        QDomElement driver = appendEmpty(doc, drivers, QStringLiteral("NGUOI_LX"));
        appendText(doc, driver, QStringLiteral("SO_TT"), QString::number(student.getSoTT()));
        appendText(doc, driver, QStringLiteral("MA_DK"), student.getMa_Dang_Ky());
        appendText(doc, driver, QStringLiteral("HO_VA_TEN"), student.getHoTen());
        appendText(doc, driver, QStringLiteral("GIOI_TINH"), student.getGioiTinh());
        appendText(doc, driver, QStringLiteral("NGAY_SINH"), student.getNgaySinh().toString(QStringLiteral("yyyyMMdd")));
        for (const char *name : {"MA_QUOC_TICH", "NOI_CT", "NOI_CT_MA_DVHC", "NOI_CT_MA_DVQL"})
            appendEmpty(doc, driver, QString::fromLatin1(name));
        appendText(doc, driver, QStringLiteral("SO_CMT"), student.getSoCMT());
        // The entry's status and scores are written as plain decimal numbers.
        appendText(doc, driver, QStringLiteral("SH_MP_STATUS"), QString::number(entry->getTrangThai()));
        appendText(doc, driver, QStringLiteral("DIEM_MP"), QString::number(entry->getDiemMoPhong()));
        appendText(doc, driver, QStringLiteral("DIEM_CHUAN_MP"), QString::number(entry->getDiemChuanMoPhong()));
        appendText(doc, driver, QStringLiteral("DIEM_CHITIET_MP"), QString::number(entry->getDiemMoPhong()));
        appendText(doc, driver, QStringLiteral("THI_CHITIET_MP"), QStringLiteral("EMPTY"));
        appendText(doc, driver, QStringLiteral("THOIGIAN_SH_MP"), dateTimeText(entry->getUpdateTime()));
        appendText(doc, driver, QStringLiteral("KET_QUA_MO_PHONG"), entry->getKetQuaMoPhong());

        // The HO_SO file block is a child of each NGUOI_LX, after the candidate's own fields.
        QDomElement file = appendEmpty(doc, driver, QStringLiteral("HO_SO"));
        appendText(doc, file, QStringLiteral("SO_HO_SO"), entry->getSoHoSo());
        appendText(doc, file, QStringLiteral("MA_KY_SH"), entry->getMaKySH());
        appendText(doc, file, QStringLiteral("SO_BAO_DANH"), entry->getSoBaoDanh());
        for (const char *name : {"MA_CSDT", "MA_TTSH", "MA_SO_GTVT", "GIAY_CNSK"})
            appendEmpty(doc, file, QString::fromLatin1(name));
        appendText(doc, file, QStringLiteral("HANG_GPLX"), entry->getLoaiBang());
        for (const char *name : {"SO_GPLX_DA_CO", "HANG_GPLX_DA_CO", "DVQL_GPLX_DACO", "NGAY_HH_GPLX_DACO",
                                 "SO_NAM_LAIXE", "SO_KM_ANTOAN", "SO_GIAY_CNTN", "SO_CCN", "NOI_DUNG_SH", "LY_DO_SH",
                                 "KET_QUA_SH"})
            appendEmpty(doc, file, QString::fromLatin1(name));
        appendText(doc, file, QStringLiteral("KQ_SH_LYTHUYET"), entry->getKetQuaSHLyThuyet());
        for (const char *name : {"KQ_SH_HINH", "KQ_SH_DUONG", "GHI_CHU_SH"})
            appendEmpty(doc, file, QString::fromLatin1(name));
        appendText(doc, file, QStringLiteral("ANH_CHAN_DUNG"), entry->getAnhChanDung());
        for (const char *name : {"NGAY_TT_GPLX_DACO", "MA_KHOA_HOC", "SO_QD_SH", "NGAY_QD_SH", "NGUOI_QD_SH",
                                 "CHAT_LUONG_ANH"})
            appendEmpty(doc, file, QString::fromLatin1(name));
    }
    // The entries are owned here and freed once every value has been copied into text nodes, so
    // the document keeps no pointer into them.
    qDeleteAll(entries);
    return doc;
}
