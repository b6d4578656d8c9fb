#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "app/features/students/presentation/models/student_summary_vm.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The statistic cards in their order: four averages, then five attendance counts. The tone
// role is the name of the card's colour ("primary", "error", "excused", "late", "homework",
// "material", "muted"); secondValue is empty without one.
class StatCardListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { TitleRole = Qt::UserRole + 1, ValueRole, SecondValueRole, ToneRole };
    Q_ENUM(Role)

    static constexpr qreal cardHeight = 76;

    explicit StatCardListModel(QObject* parent = nullptr);

    void setCards(QList<StatCard> cards);
    const QList<StatCard>& cards() const { return m_cards; }

    static QString toneName(StatTone tone);
    // Where card `index` sits in a space `width` wide: on wide windows the averages in one row
    // and the counts in a second, 12 apart; on mobile ones two averages a row, then three and
    // two counts, 8 apart within a group and 12 between the groups. A row's cards share its width.
    static QRectF cardRect(int index, qreal width, bool mobile);
    static qreal totalHeight(bool mobile);

private:
    QList<StatCard> m_cards;
};

}  // namespace sorvantik
