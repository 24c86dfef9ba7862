#ifndef ORV_UI_MAINWINDOW_ROOMGRID_H
#define ORV_UI_MAINWINDOW_ROOMGRID_H

#include "records/course.h"

#include <QList>
#include <QStringList>

class BusinessController;
class ElidedButton;
class QGridLayout;
class QWidget;

// The main window's room grid: for each running course, its title across
// three columns, then a button per candidate in the room, three to a row.
// It lays itself out on the widget it is given.
class RoomGrid
{
public:
    RoomGrid(QWidget *contents, BusinessController *businessController);

    // Adds the courses, reading who of them is in the room.
    void add(const QList<Course> &courses);
    void clear();
    // The running courses and, for each, the order numbers of those in the
    // room; false when they could not be read.
    bool read(QList<Course> *courses, QList<QStringList> *inRoom);
    // Shows the courses and those in the room in place of what it showed,
    // with the buttons it has.
    void show(const QList<Course> &courses, const QList<QStringList> &inRoom);

private:
    // For each course, the order numbers of the candidates in the room.
    QList<QStringList> readInRoom(const QList<Course> &courses);
    // Adds the courses' titles and order numbers to the grid, taking the
    // buttons from the spare ones given while there are any.
    void fill(const QList<Course> &courses, const QList<QStringList> &inRoom,
              QList<ElidedButton *> *spareTitles = nullptr, QList<ElidedButton *> *spareNumbers = nullptr);

    BusinessController *m_businessController;
    QGridLayout *m_grid;
};

#endif // ORV_UI_MAINWINDOW_ROOMGRID_H
