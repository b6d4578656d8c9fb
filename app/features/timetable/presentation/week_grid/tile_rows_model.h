#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "app/features/timetable/timetable_lesson_ui_model.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// A lesson tile of a day: the lesson in its lane, from `startShare` of the day's width for `share`
// of it, from `startY` for `extent` pixels, and whether it keeps its cell for the keyboard.
// (Item's own anchor lines are named top and left.)
struct TileRow
{
    // The same lesson keeps its key, and so its tile, across rebuilds.
    QString key;
    TimetableLesson lesson;
    int lane = 0;
    double startShare = 0;
    double share = 1;
    double startY = 0;
    double extent = 0;
    bool keepsCell = true;

    friend bool operator==(const TileRow&, const TileRow&) = default;
};

// A day's lesson tiles in layout order (roles lesson, lane, startShare, share, startY,
// extent, keepsCell).
class TileRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit TileRowsModel(QObject* parent = nullptr);

    void setRows(const QList<TileRow>& rows);
    const QList<TileRow>& rows() const { return m_rows; }

private:
    QList<TileRow> m_rows;
};

}  // namespace sorvantik
