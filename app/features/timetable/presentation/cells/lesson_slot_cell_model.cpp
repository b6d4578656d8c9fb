/*
 * Derives the look of a lesson tile from lesson, date, coverage, today and theme, and decides what
 * a tap on it does. Setters store their input and emit inputChanged; those that affect the look
 * also call update(), which emits lookChanged only if the computed style differs. Day, units and
 * tile height matter only to activate(), so their setters skip update().
 */
#include "app/features/timetable/presentation/cells/lesson_slot_cell_model.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/time/time_providers.h"
#include "app/features/timetable/presentation/dialogs/link_untis_class_dialog.h"

namespace sorvantik {

LessonSlotCellModel::LessonSlotCellModel(QObject* parent)
    : ViewModel(parent)
{
    watch(todayProvider, [this](const CalendarDay& today) {
        if (m_today != today) {
            m_today = today;
            update();
        }
    });
}

void LessonSlotCellModel::setLesson(const QVariant& lesson)
{
    TimetableLesson value = lesson.value<TimetableLesson>();
    if (value == m_lesson) {
        return;
    }
    m_lesson = std::move(value);
    Q_EMIT inputChanged();
    update();
}

void LessonSlotCellModel::setDay(int day)
{
    if (day == m_day) {
        return;
    }
    m_day = day;
    Q_EMIT inputChanged();
}

void LessonSlotCellModel::setDate(const QString& date)
{
    // Text that does not parse becomes none, so two unreadable dates in a row count as no change.
    const std::optional<CalendarDay> day = CalendarDay::tryParse(date);
    if (day == m_date) {
        return;
    }
    m_date = day;
    Q_EMIT inputChanged();
    update();
}

void LessonSlotCellModel::setUnits(const QVariant& units)
{
    TimegridUnitList value = units.value<TimegridUnitList>();
    if (value == m_units) {
        return;
    }
    m_units = std::move(value);
    Q_EMIT inputChanged();
}

QVariant LessonSlotCellModel::coverage() const
{
    return m_coverage ? QVariant::fromValue(*m_coverage) : QVariant();
}

void LessonSlotCellModel::setCoverage(const QVariant& coverage)
{
    std::optional<WeekCoverage> value;
    // Checked by exact type because value() would turn an empty variant into a default
    // WeekCoverage; any other type means no coverage.
    if (coverage.metaType() == QMetaType::fromType<WeekCoverage>()) {
        value = coverage.value<WeekCoverage>();
    }
    if (value == m_coverage) {
        return;
    }
    m_coverage = std::move(value);
    Q_EMIT inputChanged();
    update();
}

void LessonSlotCellModel::setTileHeight(qreal height)
{
    if (height == m_tileHeight) {
        return;
    }
    m_tileHeight = height;
    Q_EMIT inputChanged();
}

void LessonSlotCellModel::setTheme(Theme* theme)
{
    if (theme == m_theme) {
        return;
    }
    disconnect(m_themeConnection);
    m_theme = theme;
    if (theme != nullptr) {
        // Every step of a fade of the colours.
        m_themeConnection = connect(theme, &Theme::colorsChanged, this, &LessonSlotCellModel::update);
    }
    Q_EMIT inputChanged();
    update();
}

void LessonSlotCellModel::update()
{
    // The colours come from the theme; until it is set there is nothing to show.
    if (!m_theme) {
        return;
    }
    LessonTileStyle style =
        LessonTileStyle::of(m_theme->shown(), m_lesson, m_coverage ? &*m_coverage : nullptr, m_date, m_today);
    if (style == m_style) {
        return;
    }
    m_style = std::move(style);
    Q_EMIT lookChanged();
}

QVariant LessonSlotCellModel::background() const
{
    // An invalid variant means the style has no neutral background.
    return m_style.neutralBackground ? QVariant(toQColor(*m_style.neutralBackground)) : QVariant();
}

QVariant LessonSlotCellModel::badgeColor() const
{
    return m_style.badgeColor ? QVariant(toQColor(*m_style.badgeColor)) : QVariant();
}

QString LessonSlotCellModel::tooltip() const
{
    return lessonTooltip(title(), m_style.subtitle, m_style.badge);
}

void LessonSlotCellModel::activate(qreal offset)
{
    // A negative offset stands for a tap without a position: -1 becomes none, while 0 is a real
    // position at the edge.
    const std::optional<double> tapped = offset >= 0 ? std::optional<double>(offset) : std::nullopt;
    // The outcome has three cases: an action passed on by signal, a course to link in a dialog,
    // which needs a container, and otherwise just a hint.
    const LessonTap tap = lessonTapOutcome(m_lesson, m_day, tapped, m_tileHeight, m_units);
    if (const auto* call = std::get_if<LessonActionCall>(&tap)) {
        Q_EMIT lessonAction(QVariant::fromValue(*call), call->schoolClass.name, call->period, call->day);
    } else if (std::holds_alternative<LinkUntisCourse>(tap)) {
        if (Container* session = container()) {
            LinkUntisClassDialog::show(this, m_lesson, *session);
        }
    } else {
        SnackbarHelper::showInfo(importClassHint);
    }
}

}  // namespace sorvantik
