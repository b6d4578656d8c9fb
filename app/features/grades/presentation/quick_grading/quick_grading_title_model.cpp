/*
 * Turns the class name, ISO date and loading flag set by the owner into the title button's texts.
 * The setters share one signal and emit it only on a real change, which makes bindings on the
 * derived texts read again.
 */
#include "app/features/grades/presentation/quick_grading/quick_grading_title_model.h"

#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"

namespace sorvantik {

QuickGradingTitleModel::QuickGradingTitleModel(QObject* parent)
    : QObject(parent)
{
}

void QuickGradingTitleModel::setClassName(const QString& name)
{
    if (m_className != name) {
        m_className = name;
        Q_EMIT changed();
    }
}

void QuickGradingTitleModel::setDate(const QString& date)
{
    if (m_date != date) {
        m_date = date;
        Q_EMIT changed();
    }
}

void QuickGradingTitleModel::setLoading(bool loading)
{
    if (m_loading != loading) {
        m_loading = loading;
        Q_EMIT changed();
    }
}

QString QuickGradingTitleModel::dateText() const
{
    // An empty date gets the placeholder too, even when nothing is loading.
    if (m_loading || m_date.isEmpty()) {
        // As wide as "dd.mm.yyyy" in figures.
        return QStringLiteral("\u2007\u2007.\u2007\u2007.\u2007\u2007\u2007\u2007");
    }
    try {
        return DateHelper::formatDate(CalendarDay::parse(m_date));
    } catch (const std::exception&) {
        // A text that cannot be parsed as a day is shown just as it was set.
        return m_date;
    }
}

QString QuickGradingTitleModel::calendarGlyph() const
{
    return iconText(materialIcon<"edit_calendar">());
}

}  // namespace sorvantik
