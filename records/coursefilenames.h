#ifndef RECORDS_COURSEFILENAMES_H
#define RECORDS_COURSEFILENAMES_H

#include "records/course.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

// The names of the files written for a course (its result sheets, named
// after the course's name; its Excel reports and XML forms, named after its
// code), such that no course's file replaces another course's. Each name is
// first made a file name by SafeText::fileName; where two courses' names
// would then meet, on this disk or a FAT stick (letter case aside), each of
// them gets a name of its own: a result sheet's name is followed by "_" and
// the course code, a report's code is written one to one
// (SafeText::escapedFileName: "K02/2026" gives "K02%2F2026", "K02_2026"
// stays). A course whose name meets no other keeps the plain name, and a
// course's name depends only on the courses whose names meet it.
class CourseFileNames
{
public:
    // Nothing known of the other courses: every name is made as if it met
    // another course's.
    CourseFileNames() = default;
    // `courses`: every course of the database, whatever its state (code
    // and name are read).
    explicit CourseFileNames(const QList<Course> &courses);

    // The file name (no folder) of course `code`'s output `tail` named after
    // the course's name: its stored name where the course is listed, `name`
    // where it is not.
    QString byName(const QString &code, const QString &name, const QString &tail) const;
    // The same, named after the course's code.
    QString byCode(const QString &code, const QString &tail) const;

private:
    QString resolve(const QString &code, const QString &name, bool namedByName, const QString &tail) const;

    bool m_known = false;
    // Code and name of each course.
    QVector<QPair<QString, QString>> m_courses;
};

#endif // RECORDS_COURSEFILENAMES_H
