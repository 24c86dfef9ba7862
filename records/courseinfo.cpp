/*
 * Gives CourseInfo sole ownership of its student list: each move hands the pointer over and nulls
 * the source, so only one object's destructor or setter deletes it.
 */
#include "records/courseinfo.h"

#include "records/studentinfolist.h"

#include <utility>

CourseInfo::~CourseInfo()
{
    delete m_studentList;
}

CourseInfo::CourseInfo(CourseInfo &&other) noexcept
    : m_studentList(std::exchange(other.m_studentList, nullptr)), m_summary(other.m_summary),
      m_fileNames(std::move(other.m_fileNames))
{
}

CourseInfo &CourseInfo::operator=(CourseInfo &&other) noexcept
{
    if (this != &other) {
        delete m_studentList;
        m_studentList = std::exchange(other.m_studentList, nullptr);
        m_summary = other.m_summary;
        m_fileNames = std::move(other.m_fileNames);
    }
    return *this;
}

void CourseInfo::setStudentList(StudentInfoList *list)
{
    // Setting the list already held must not delete it.
    if (list != m_studentList)
        delete m_studentList;
    m_studentList = list;
}
