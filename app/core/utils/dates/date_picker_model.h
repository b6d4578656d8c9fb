#pragma once

#include "app/core/utils/action_labels.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/day_span.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qqmlregistration.h>

#include <functional>
#include <optional>

namespace sorvantik {

// The state of the app's date picker dialog: one day, or a span of days, between a first and a
// last selectable day, shown month by month with weeks from Monday.
class DatePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Der Datumsdialog entsteht über showAppDatePicker.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QString previousMonthText READ previousMonthText CONSTANT)
    Q_PROPERTY(QString nextMonthText READ nextMonthText CONSTANT)
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(int shownYear READ shownYear NOTIFY shownMonthChanged)
    Q_PROPERTY(int shownMonthIndex READ shownMonthIndex NOTIFY shownMonthChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY shownMonthChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY shownMonthChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY shownMonthChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY selectionChanged)
    Q_PROPERTY(int revision READ revision NOTIFY selectionChanged)

public:
    enum class Mode { singleDay, range };
    using Predicate = std::function<bool(CalendarDay)>;

    // A single-day picker. The initial day is clamped into the range; a day the predicate
    // refuses opens with nothing chosen.
    DatePickerModel(CalendarDay initial, CalendarDay first, CalendarDay last, QString helpText, Predicate predicate,
                    QObject* parent = nullptr);
    // A range picker, opened on the initial span clamped into the range.
    DatePickerModel(std::optional<DaySpan> initial, CalendarDay first, CalendarDay last, QObject* parent = nullptr);
    ~DatePickerModel() override;

    static CalendarDay defaultFirstDate() { return CalendarDay::of(2020, 1, 1); }
    static CalendarDay defaultLastDate() { return CalendarDay::of(2100, 1, 1); }

    QString title() const;
    QString cancelText() const { return ActionLabels::cancel(); }
    QString confirmText() const { return QStringLiteral("OK"); }
    QString previousMonthText() const { return QStringLiteral("Vorheriger Monat"); }
    QString nextMonthText() const { return QStringLiteral("Nächster Monat"); }
    QString localeName() const { return QStringLiteral("de_DE"); }
    int shownYear() const { return int(m_shown.year()); }
    // 0 for January, as the month grid counts.
    int shownMonthIndex() const { return m_shown.month() - 1; }
    QString monthTitle() const;
    bool canGoBack() const;
    bool canGoForward() const;
    QString selectionText() const;
    bool canConfirm() const;
    int revision() const { return m_revision; }

    // The state of a day cell: selectable, selected (a chosen day or an end of the span),
    // inRange (between the ends), inMonth (of the shown month).
    Q_INVOKABLE QVariantMap dayState(QDate date, int revision) const;
    bool isSelectable(CalendarDay day) const;
    Q_INVOKABLE void pick(QDate date);
    void pick(CalendarDay day);
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    std::optional<CalendarDay> pickedDay() const { return m_start; }
    std::optional<DaySpan> pickedSpan() const;
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void shownMonthChanged();
    void selectionChanged();
    // Once: confirmed, cancelled, or the dialog went away.
    void finished(bool confirmed);

private:
    void finish(bool confirmed);
    void showMonthOf(CalendarDay day);
    CalendarDay clamp(CalendarDay day) const;

    Mode m_mode;
    CalendarDay m_first;
    CalendarDay m_last;
    QString m_helpText;
    Predicate m_predicate;
    CalendarDay m_shown;  // the first of the shown month
    std::optional<CalendarDay> m_start;
    std::optional<CalendarDay> m_end;
    int m_revision = 0;
    bool m_finished = false;
};

}  // namespace sorvantik
