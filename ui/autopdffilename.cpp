/*
 * Builds the sheet's path by joining PDF_FOLDER with the course file name CourseFileNames gives
 * for the course and an "_<order>.pdf" suffix.
 */
#include "ui/autopdffilename.h"

#include "common/constants.h"
#include "records/coursefilenames.h"

QString autoPdfFileName(const CourseFileNames &names, const QString &course, const QString &courseCode,
                        int orderNumber)
{
    return PDF_FOLDER + "/" + names.byName(courseCode, course, "_" + QString::number(orderNumber) + ".pdf");
}
