#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/theme/theme.h"
#include "app/features/timetable/presentation/cells/lesson_tile_style.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// A lesson tile's state: its look from the lesson, the coverage, its date, today and the theme,
// and what a tap or a key activation does.
class LessonSlotCellModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // A TimetableLesson.
    Q_PROPERTY(QVariant lesson READ lesson WRITE setLesson NOTIFY inputChanged)
    Q_PROPERTY(int day READ day WRITE setDay NOTIFY inputChanged)
    // "YYYY-MM-DD", or empty while unknown.
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY inputChanged)
    // A TimegridUnitList.
    Q_PROPERTY(QVariant units READ units WRITE setUnits NOTIFY inputChanged)
    // A WeekCoverage, or undefined while it loads or after it failed.
    Q_PROPERTY(QVariant coverage READ coverage WRITE setCoverage NOTIFY inputChanged)
    Q_PROPERTY(qreal tileHeight READ tileHeight WRITE setTileHeight NOTIFY inputChanged)
    Q_PROPERTY(sorvantik::Theme* theme READ theme WRITE setTheme NOTIFY inputChanged)

    Q_PROPERTY(int period READ period NOTIFY lookChanged)
    Q_PROPERTY(QString title READ title NOTIFY lookChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY lookChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY lookChanged)
    Q_PROPERTY(bool hasClass READ hasClass NOTIFY lookChanged)
    // A colour, or undefined for the class's card colours.
    Q_PROPERTY(QVariant background READ background NOTIFY lookChanged)
    Q_PROPERTY(QString badge READ badge NOTIFY lookChanged)
    Q_PROPERTY(QString shortBadge READ shortBadge NOTIFY lookChanged)
    // A colour, or undefined for the accent.
    Q_PROPERTY(QVariant badgeColor READ badgeColor NOTIFY lookChanged)
    Q_PROPERTY(bool struck READ struck NOTIFY lookChanged)
    Q_PROPERTY(bool hasDot READ hasDot NOTIFY lookChanged)
    Q_PROPERTY(QColor dotColor READ dotColor NOTIFY lookChanged)
    Q_PROPERTY(bool dotFilled READ dotFilled NOTIFY lookChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY lookChanged)
    // The width below which the short badge replaces the badge.
    Q_PROPERTY(qreal badgeBreakpoint READ badgeBreakpoint CONSTANT)

public:
    explicit LessonSlotCellModel(QObject* parent = nullptr);

    QVariant lesson() const { return QVariant::fromValue(m_lesson); }
    void setLesson(const QVariant& lesson);
    int day() const { return m_day; }
    void setDay(int day);
    QString date() const { return m_date ? m_date->toIso() : QString(); }
    void setDate(const QString& date);
    QVariant units() const { return QVariant::fromValue(m_units); }
    void setUnits(const QVariant& units);
    QVariant coverage() const;
    void setCoverage(const QVariant& coverage);
    qreal tileHeight() const { return m_tileHeight; }
    void setTileHeight(qreal height);
    Theme* theme() const { return m_theme; }
    void setTheme(Theme* theme);

    const LessonTileStyle& style() const { return m_style; }
    int period() const { return m_lesson.period; }
    QString title() const { return m_lesson.displayClassName(); }
    QString subtitle() const { return m_style.subtitle; }
    QColor accent() const { return toQColor(m_style.accent); }
    bool hasClass() const { return m_style.hasClass; }
    QVariant background() const;
    QString badge() const { return m_style.badge.value_or(QString()); }
    QString shortBadge() const { return m_style.shortBadge.value_or(QString()); }
    QVariant badgeColor() const;
    bool struck() const { return m_style.struck; }
    bool hasDot() const { return m_style.dot.has_value(); }
    QColor dotColor() const { return m_style.dot ? toQColor(m_style.dot->color) : QColor(); }
    bool dotFilled() const { return m_style.dot && m_style.dot->filled; }
    QString tooltip() const;
    qreal badgeBreakpoint() const { return 150; }

    // A tap at that offset inside the card, or a key activation for a negative offset: the lesson
    // action, the link dialog, or the hint to import the class.
    Q_INVOKABLE void activate(qreal offset);

Q_SIGNALS:
    void inputChanged();
    void lookChanged();
    // call: a LessonActionCall; the rest for a reader in QML.
    void lessonAction(const QVariant& call, const QString& className, int period, int day);

private:
    void update();

    TimetableLesson m_lesson;
    int m_day = 1;
    std::optional<CalendarDay> m_date;
    TimegridUnitList m_units;
    std::optional<WeekCoverage> m_coverage;
    qreal m_tileHeight = 0;
    QPointer<Theme> m_theme;
    QMetaObject::Connection m_themeConnection;
    std::optional<CalendarDay> m_today;
    LessonTileStyle m_style;
};

}  // namespace sorvantik
