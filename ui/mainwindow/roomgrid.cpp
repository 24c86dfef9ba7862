#include "ui/mainwindow/roomgrid.h"

#include "connection/sqlfailurewatch.h"
#include "models/courseentry.h"
#include "records/studentinfo.h"
#include "records/studentinfolist.h"
#include "server/business/businesscontroller.h"
#include "ui/elidedbutton.h"

#include <QGridLayout>
#include <QWidget>

#include <memory>

namespace {

const char *const COURSE_BUTTON_STYLE = "QPushButton {"
                                        "padding: 10px;"
                                        "color: #0058cc;"
                                        "border: 2px solid #8f8f91;"
                                        "background-color: #bac1ca;"
                                        "}";

} // namespace

RoomGrid::RoomGrid(QWidget *contents, BusinessController *businessController)
    : m_businessController(businessController), m_grid(new QGridLayout())
{
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // The rows stay together at the top however few there are, three equal
    // columns wide.
    m_grid->setAlignment(Qt::AlignTop);
    for (int column = 0; column < 3; ++column) {
        m_grid->setColumnStretch(column, 1);
        // An empty column would otherwise take no room at all.
        m_grid->setColumnMinimumWidth(column, 1);
    }
    contents->setLayout(m_grid);
}

void RoomGrid::add(const QList<Course> &courses)
{
    fill(courses, readInRoom(courses));
}

QList<QStringList> RoomGrid::readInRoom(const QList<Course> &courses)
{
    QList<QStringList> inRoom;
    for (const Course &course : courses) {
        QStringList orderNumbers;
        std::unique_ptr<StudentInfoList> rows(m_businessController->getSoBaoDanhByState(course.getIDKhoaHoc()));
        for (int j = 0; rows && j < rows->size(); ++j)
            orderNumbers << rows->at(j)->getSoBaoDanh();
        inRoom << orderNumbers;
    }
    return inRoom;
}

bool RoomGrid::read(QList<Course> *courses, QList<QStringList> *inRoom)
{
    const SqlFailureWatch watch;
    *courses = m_businessController->getStartingCourses();
    *inRoom = readInRoom(*courses);
    return !watch.failed();
}

void RoomGrid::fill(const QList<Course> &courses, const QList<QStringList> &inRoom,
                    QList<ElidedButton *> *spareTitles, QList<ElidedButton *> *spareNumbers)
{
    // A spare button takes the text; a new one is made only when none is
    // left.
    auto button = [](QList<ElidedButton *> *spare, const QString &text, bool *made) {
        *made = !spare || spare->isEmpty();
        if (*made)
            return new ElidedButton(text);
        ElidedButton *reused = spare->takeFirst();
        if (reused->text() != text)
            reused->setText(text);
        return reused;
    };
    bool made = false;
    int row = 0;
    for (int i = 0; i < courses.size(); ++i) {
        const QString code = courses.at(i).getIDKhoaHoc();
        const QString name = courses.at(i).getTenKhoaHoc();
        ElidedButton *title = button(spareTitles, CourseEntry::text(code, name), &made);
        title->setCourse(code, name);
        if (made)
            title->setStyleSheet(COURSE_BUTTON_STYLE);
        m_grid->addWidget(title, row, 0, 1, 3);
        ++row;

        const QStringList orderNumbers = inRoom.value(i);
        if (orderNumbers.isEmpty())
            continue;
        int column = 0;
        for (int j = 0; j < orderNumbers.size(); ++j) {
            if (j > 0 && j % 3 == 0) {
                ++row;
                column = 0;
            }
            m_grid->addWidget(button(spareNumbers, orderNumbers.at(j), &made), row, column, 1, 1);
            ++column;
        }
        ++row;
    }
}

void RoomGrid::show(const QList<Course> &courses, const QList<QStringList> &inRoom)
{
    // The buttons stay and take their new texts and places: while a room
    // finishes the grid is laid out again several times a second, and
    // making and deleting hundreds of buttons each time (each new one
    // shown, polished and sized by events posted for it) held the window
    // far longer than the refresh itself.
    QList<ElidedButton *> titles;
    QList<ElidedButton *> numbers;
    QList<QWidget *> others;
    for (int i = 0; i < m_grid->count(); ++i) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        m_grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        // A course's title spans the grid's three columns.
        QWidget *cell = m_grid->itemAt(i)->widget();
        if (auto *gridButton = qobject_cast<ElidedButton *>(cell))
            (columnSpan > 1 ? titles : numbers) << gridButton;
        else
            others << cell;
    }
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    fill(courses, inRoom, &titles, &numbers);
    // Fewer in the room than before.
    qDeleteAll(titles);
    qDeleteAll(numbers);
    qDeleteAll(others);
}

void RoomGrid::clear()
{
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
