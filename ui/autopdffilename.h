#ifndef ORV_UI_AUTOPDFFILENAME_H
#define ORV_UI_AUTOPDFFILENAME_H

#include <QString>

class CourseFileNames;

// Where an automatic result sheet is written in PDF mode: PDF_FOLDER + "/" +
// course name + "_" + order number + ".pdf", the name made a file name
// apart from every other course's by `names` (CourseFileNames::byName: the
// file always lands in PDF_FOLDER itself, a name too long is cut and
// followed by the course code, and a name another course shares is followed
// by the course code too). `course`: the sheet's course name, used when
// `names` does not list the course coded `courseCode`.
QString autoPdfFileName(const CourseFileNames &names, const QString &course, const QString &courseCode,
                        int orderNumber);

#endif // ORV_UI_AUTOPDFFILENAME_H
