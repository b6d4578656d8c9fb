/*
 * Turns a list of class UI models into keyed card rows, with the class id as key.
 */
#include "app/features/classes/presentation/screens/class_cards_model.h"

namespace sorvantik {

// These names stand in the order of the header's Role enum, and setClasses() fills each row's
// values in that same order.
ClassCardsModel::ClassCardsModel(QObject* parent)
    : KeyedListModel({"classId", "name", "subject", "hue", "badge", "shortBadge"}, parent)
{
}

void ClassCardsModel::setClasses(const QList<SchoolClassUIModel>& classes)
{
    QList<Row> rows;
    rows.reserve(classes.size());
    for (const SchoolClassUIModel& schoolClass : classes) {
        rows.append(Row{schoolClass.entity.id,
                        {schoolClass.entity.id, schoolClass.name, schoolClass.subject,
                         schoolClass.color() ? QVariant(*schoolClass.color()) : QVariant(),
                         QStringLiteral("Schuljahr: ") + schoolClass.schoolYear(), schoolClass.schoolYear()}});
    }
    setKeyedRows(std::move(rows));
}

}  // namespace sorvantik
