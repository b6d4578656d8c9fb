#pragma once

#include "app/features/settings/school_year/holiday_rows_model.h"
#include "packages/core/async/stream.h"
#include "packages/core/async/write_outcome.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <qqmlregistration.h>

#include <exception>
#include <optional>

namespace sorvantik {

// The text for a download's outcome: none when the session ended (nothing is said); the
// expired session and the unreachable service by name; anything else the connection hint.
std::optional<QString> holidaySyncFailureMessage(const WriteOutcome<>& outcome);

// The holiday calendar of the year configYearProvider names: the downloaded and hand-entered
// holidays, hidden ones last, with their actions; a silent download of missing holidays when
// it opens and whenever the year changes.
class HolidayManagerDialogContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Die Einstellungen öffnen den Ferienkalender.")
    Q_PROPERTY(State state READ state NOTIFY listChanged)
    Q_PROPERTY(QVariant error READ error NOTIFY listChanged)
    Q_PROPERTY(sorvantik::HolidayRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString label READ label NOTIFY yearChanged)
    // The selectable years and the shown one, newest first.
    Q_PROPERTY(QStringList years READ years NOTIFY yearChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY yearChanged)
    Q_PROPERTY(QString yearCaption READ yearCaption CONSTANT)
    Q_PROPERTY(QString downloadTooltip READ downloadTooltip CONSTANT)
    Q_PROPERTY(QString syncGlyph READ syncGlyph CONSTANT)
    Q_PROPERTY(QString listCaption READ listCaption CONSTANT)
    Q_PROPERTY(QString addLabel READ addLabel CONSTANT)
    Q_PROPERTY(QString addGlyph READ addGlyph CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyGlyph READ emptyGlyph CONSTANT)
    Q_PROPERTY(QString emptyActionLabel READ emptyActionLabel CONSTANT)
    Q_PROPERTY(QString emptyActionGlyph READ emptyActionGlyph CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)

public:
    enum class State { Loading, Failed, Empty, List };
    Q_ENUM(State)

    HolidayManagerDialogContent(QObject* context, Container& container, QObject* parent = nullptr);

    State state() const;
    QVariant error() const;
    HolidayRowsModel* rows() { return &m_rows; }
    QString label() const { return m_label; }
    QStringList years() const;
    QString emptyText() const;
    QString yearCaption() const { return QStringLiteral("Schuljahr:"); }
    QString downloadTooltip() const { return QStringLiteral("Ferien aus dem Internet laden"); }
    QString syncGlyph() const;
    QString listCaption() const { return QStringLiteral("Ferien & freie Tage"); }
    QString addLabel() const { return QStringLiteral("Ferientag hinzufügen"); }
    QString addGlyph() const;
    QString emptyTitle() const { return QStringLiteral("Noch keine Ferien"); }
    QString emptyGlyph() const;
    QString emptyActionLabel() const { return QStringLiteral("Automatisch laden"); }
    QString emptyActionGlyph() const;
    QString doneLabel() const { return QStringLiteral("Fertig"); }

    Q_INVOKABLE void chooseYear(const QString& label);
    // "Ferien aus dem Internet laden" and "Automatisch laden".
    Q_INVOKABLE void download(QObject* button);
    // The row's button: hide, show again, or (after asking) delete.
    Q_INVOKABLE void act(int row, QObject* button);
    Q_INVOKABLE void add(QObject* button);

    QCoro::Task<void> runDownload();
    QCoro::Task<void> runAction(HolidayEntity holiday, QString action);

Q_SIGNALS:
    void listChanged();
    void yearChanged();

private:
    void showYear(const QString& label);
    QCoro::Task<void> autoLoadIfEmpty(QString label);
    bool open() const;

    QPointer<QObject> m_context;
    Container* m_container;
    QString m_label;
    Subscription m_yearWatch;
    Subscription m_listWatch;
    bool m_arrived = false;
    std::exception_ptr m_error;
    HolidayRowsModel m_rows;
};

// The settings' "Ferienkalender" with its single action "Fertig".
QCoro::Task<void> showHolidayManagerDialog(QObject* context, Container& container);

}  // namespace sorvantik
