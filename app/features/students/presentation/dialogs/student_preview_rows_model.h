#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "packages/class_register/students/student_addition_planner.h"

#include <QList>
#include <qqmlregistration.h>

namespace sorvantik {

// The add dialog's preview, one row per planned pupil by its place in the list (roles name,
// duplicate, struck, glyph): an edited line or the duplicates' switch changes the rows it
// touches, a line more or fewer is a new list.
class StudentPreviewRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { NameRole = Qt::UserRole + 1, DuplicateRole, StruckRole, GlyphRole };
    Q_ENUM(Role)

    explicit StudentPreviewRowsModel(QObject* parent = nullptr);

    // A duplicate is struck through unless it is added anyway.
    void setPlan(const QList<PlannedStudent>& students, bool includeDuplicates);
};

}  // namespace sorvantik
