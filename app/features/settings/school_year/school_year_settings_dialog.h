#pragma once

#include "app/features/settings/label_value_rows_model.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/school_year_config.h"
#include "packages/core/text/terminology.h"
#include "packages/injection/container.h"
#include "packages/school_year/semester_shift_report.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The confirmation's text for moving the cut-off day: the counted paragraphs and the closing
// sentence, a blank line apart.
QString shiftMessage(const SemesterShiftReport& report, const Terminology& words);
// The picker window of a date row for the edited label: with an offset the first row's (0) or
// the last row's (1) year, without one both; 2020 to 2100 for a label without a start year.
DaySpan dateRowWindow(const QString& label, std::optional<int> yearOffset);

// The editor of one school year's bounds: first day, last day and the end of the first
// half-year, for the year configYearProvider names (loaded afresh whenever that changes).
class SchoolYearSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showSchoolYearSettingsDialog öffnet den Dialog.")
    Q_PROPERTY(QString label READ label NOTIFY yearChanged)
    Q_PROPERTY(QStringList years READ years NOTIFY yearChanged)
    // Empty unless the stored bounds of the label were dropped.
    Q_PROPERTY(QString droppedNotice READ droppedNotice NOTIFY yearChanged)
    // The first day, the last day and the first half-year's end (roles label, value).
    Q_PROPERTY(sorvantik::LabelValueRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString hint READ hint NOTIFY yearChanged)
    Q_PROPERTY(QString yearLabel READ yearLabel CONSTANT)
    Q_PROPERTY(QString boundsCaption READ boundsCaption CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)
    Q_PROPERTY(QString untisLabel READ untisLabel CONSTANT)
    Q_PROPERTY(QString untisGlyph READ untisGlyph CONSTANT)
    // Whether WebUntis is fetched on this device: only then "Aus WebUntis" is offered.
    Q_PROPERTY(bool untisAvailable READ untisAvailable CONSTANT)
    // While WebUntis is asked for the year's days.
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

public:
    SchoolYearSettingsModel(QObject* context, Container& container, QObject* parent = nullptr);

    QString label() const { return m_label; }
    QStringList years() const;
    QString droppedNotice() const;
    LabelValueRowsModel* rows() { return &m_rows; }
    QString hint() const;
    QString yearLabel() const { return QStringLiteral("Schuljahr:"); }
    QString boundsCaption() const { return QStringLiteral("Schuljahr-Grenzen"); }
    QString saveLabel() const { return QStringLiteral("Grenzen speichern"); }
    QString doneLabel() const { return QStringLiteral("Fertig"); }
    QString untisLabel() const { return QStringLiteral("Aus WebUntis"); }
    QString untisGlyph() const;
    bool untisAvailable() const { return m_untisAvailable; }
    bool importing() const { return m_importing; }
    Terminology words() const;
    std::optional<CalendarDay> day(int row) const { return m_days[row]; }

    // Another year from the chooser: it becomes the edited one.
    Q_INVOKABLE void chooseYear(const QString& label);
    // Opens the picker of a row (0 first day, 1 last day, 2 first half-year's end) at `button`.
    Q_INVOKABLE void pickDate(int row, QQuickItem* button);
    Q_INVOKABLE void save(QObject* button);
    // Takes the first and last day from WebUntis into the form; nothing is stored until saved.
    Q_INVOKABLE void importFromUntis();
    QCoro::Task<void> runImportFromUntis();
    void setDay(int row, CalendarDay day);
    QCoro::Task<void> runSave();

Q_SIGNALS:
    // Another year edited: its label, the choices and its notice.
    void yearChanged();
    void importingChanged();

private:
    void loadBoundsFor(const QString& label);
    // After a day changed: the rows show it.
    void refreshRows();
    QCoro::Task<void> runPick(int row, QQuickItem* button);
    static QCoro::Task<void> pickFor(QPointer<SchoolYearSettingsModel> self, int row, QPointer<QQuickItem> button);

    QPointer<QObject> m_context;
    Container* m_container;
    QString m_label;
    std::optional<CalendarDay> m_days[3];
    bool m_importing = false;
    bool m_untisAvailable = false;
    Subscription m_watch;
    LabelValueRowsModel m_rows;
};

// Opens the dialog "Schuljahr & " + the plural half-year word with the single action "Fertig".
QCoro::Task<void> showSchoolYearSettingsDialog(QObject* context, Container& container);

}  // namespace sorvantik
