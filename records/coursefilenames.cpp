#include "records/coursefilenames.h"

#include "records/safetext.h"

#include <QCryptographicHash>
#include <QHash>

namespace {

// How two file names compare on the file systems the files may land on:
// letter case aside (FAT, NTFS), either Unicode normal form alike.
QString folded(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// A short mark of its own for a course whose name, made apart, still meets
// another's.
QString codeMark(const QString &code)
{
    return QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

} // namespace

CourseFileNames::CourseFileNames(const QList<Course> &courses) : m_known(true)
{
    m_courses.reserve(courses.size());
    for (const Course &course : courses)
        m_courses.append(qMakePair(course.getIDKhoaHoc(), course.getTenKhoaHoc()));
}

QString CourseFileNames::byName(const QString &code, const QString &name, const QString &tail) const
{
    return resolve(code, name, true, tail);
}

QString CourseFileNames::byCode(const QString &code, const QString &tail) const
{
    return resolve(code, QString(), false, tail);
}

QString CourseFileNames::resolve(const QString &code, const QString &name, bool namedByName,
                                 const QString &tail) const
{
    QVector<QPair<QString, QString>> courses = m_courses;
    int mine = -1;
    for (int i = 0; i < courses.size() && mine < 0; ++i) {
        if (courses.at(i).first == code)
            mine = i;
    }
    // A course gone from the database since its sheet was made still gets
    // a name that meets none of the others.
    if (mine < 0) {
        courses.append(qMakePair(code, name));
        mine = courses.size() - 1;
    }
    const auto plain = [&](int i) {
        return namedByName ? SafeText::fileName(courses.at(i).second, courses.at(i).first, tail)
                           : SafeText::fileName(courses.at(i).first, QString(), tail);
    };
    const auto apart = [&](int i, bool marked) {
        const QString key = marked ? courses.at(i).first + QLatin1Char('~') + codeMark(courses.at(i).first)
                                   : courses.at(i).first;
        return namedByName ? SafeText::fileNameWithCode(courses.at(i).second, key, tail)
                           : SafeText::escapedFileName(key, tail);
    };
    if (!m_known)
        return apart(mine, false);

    QVector<QString> names(courses.size());
    QHash<QString, int> count;
    for (int i = 0; i < courses.size(); ++i) {
        names[i] = plain(i);
        ++count[folded(names.at(i))];
    }
    QVector<bool> madeApart(courses.size(), false);
    for (int i = 0; i < courses.size(); ++i) {
        if (count.value(folded(names.at(i))) > 1) {
            names[i] = apart(i, false);
            madeApart[i] = true;
        }
    }
    // A name made apart may still meet another course's (one named "A_K1"
    // beside two named "A", one of them coded "K1"): only those made apart
    // change again, each by a mark of its own code.
    count.clear();
    for (const QString &fileName : qAsConst(names))
        ++count[folded(fileName)];
    for (int i = 0; i < courses.size(); ++i) {
        if (madeApart.at(i) && count.value(folded(names.at(i))) > 1)
            names[i] = apart(i, true);
    }
    return names.at(mine);
}
