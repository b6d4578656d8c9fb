#pragma once

#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/core/async/async_value.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

namespace sorvantik {

class Container;

// What the dialog shows for the stored rows: the country, the plural exam word, and the exam and
// participation systems as the country takes them (a stored id the country does not offer shows
// as its standard system; the row itself stays until the teacher chooses).
struct GradingDefaults
{
    QString country;
    QString examsTerm;
    QString examSystem;
    QString participationSystem;

    friend bool operator==(const GradingDefaults&, const GradingDefaults&) = default;
};
GradingDefaults gradingDefaultsOf(const QList<AppSettingEntity>& rows);

// "Bewertungssysteme": the default systems of new classes and WebUntis imports, over the
// watched settings rows. A choice is stored at once; the drop-downs follow the stored rows, so a
// refused or failed write shows the old choice again.
class GradingPreferencesDialogContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Die Einstellungen öffnen den Dialog.")
    Q_PROPERTY(Phase phase READ phase NOTIFY rowsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY rowsChanged)
    Q_PROPERTY(QString country READ country NOTIFY rowsChanged)
    Q_PROPERTY(QString examsTerm READ examsTerm NOTIFY rowsChanged)
    Q_PROPERTY(QString examSystem READ examSystem NOTIFY rowsChanged)
    Q_PROPERTY(QString participationSystem READ participationSystem NOTIFY rowsChanged)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString noteTooltip READ noteTooltip CONSTANT)
    Q_PROPERTY(QString infoGlyph READ infoGlyph CONSTANT)
    Q_PROPERTY(QString participationLabel READ participationLabel CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)

public:
    enum class Phase { Loading, Failed, Ready };
    Q_ENUM(Phase)

    GradingPreferencesDialogContent(QObject* opener, const std::shared_ptr<Container>& session,
                                    QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    QString errorText() const { return m_errorText; }
    QString country() const { return m_shown.country; }
    QString examsTerm() const { return m_shown.examsTerm; }
    QString examSystem() const { return m_shown.examSystem; }
    QString participationSystem() const { return m_shown.participationSystem; }
    QString note() const
    {
        return QStringLiteral("Diese Standard-Systeme gelten für neue Klassen und WebUntis-Importe.");
    }
    QString noteTooltip() const
    {
        return QStringLiteral(
            "Wird automatisch angewendet, wenn du eine neue Klasse erstellst oder aus WebUntis importierst.");
    }
    QString infoGlyph() const;
    QString participationLabel() const { return QStringLiteral("Mitarbeit"); }
    QString doneLabel() const { return QStringLiteral("Fertig"); }

    Q_INVOKABLE void chooseExamSystem(const QString& id);
    Q_INVOKABLE void chooseParticipationSystem(const QString& id);

Q_SIGNALS:
    void rowsChanged();

private:
    void show(const AsyncValue<QList<AppSettingEntity>>& rows);

    QPointer<QObject> m_opener;
    std::weak_ptr<Container> m_session;
    Subscription m_rowsWatch;
    Phase m_phase = Phase::Loading;
    QString m_errorText;
    GradingDefaults m_shown;
};

// Opens "Bewertungssysteme" with the single action "Fertig"; ends when it has closed.
QCoro::Task<void> showGradingPreferencesDialog(QObject* opener, const std::shared_ptr<Container>& session);

}  // namespace sorvantik
