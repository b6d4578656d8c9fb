#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/text/terminology.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>

namespace sorvantik {

class Container;

// "Klasseneinstellungen": the class's grading systems and its weightings of oral against written
// grades and of the first against the second semester, written in one command on "Speichern".
class ClassSettingsDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showClassSettingsDialog öffnet den Dialog.")
    Q_PROPERTY(QString country READ country CONSTANT)
    Q_PROPERTY(QString systemsTitle READ systemsTitle CONSTANT)
    Q_PROPERTY(QString examLabel READ examLabel CONSTANT)
    Q_PROPERTY(QString examSystemId READ examSystemId WRITE setExamSystemId NOTIFY changed)
    Q_PROPERTY(QString participationSystemId READ participationSystemId WRITE setParticipationSystemId NOTIFY changed)
    Q_PROPERTY(QString weightsTitle READ weightsTitle CONSTANT)
    Q_PROPERTY(double semester1OralWeight READ semester1OralWeight WRITE setSemester1OralWeight NOTIFY changed)
    Q_PROPERTY(double semester2OralWeight READ semester2OralWeight WRITE setSemester2OralWeight NOTIFY changed)
    Q_PROPERTY(double semester1Weight READ semester1Weight WRITE setSemester1Weight NOTIFY changed)
    Q_PROPERTY(bool differentSecond READ differentSecond WRITE setDifferentSecond NOTIFY changed)
    Q_PROPERTY(QString firstOralCaption READ firstOralCaption NOTIFY changed)
    Q_PROPERTY(QString switchLabel READ switchLabel CONSTANT)
    Q_PROPERTY(QString secondOralCaption READ secondOralCaption CONSTANT)
    Q_PROPERTY(QString semesterCaption READ semesterCaption CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    // Asked before the write with the class and the chosen exam and participation system ids;
    // no stops the save and leaves the dialog open.
    using ConfirmChange = std::function<QCoro::Task<bool>(SchoolClassEntity, QString, QString)>;

    ClassSettingsDialog(SchoolClassEntity schoolClass, QString country, Terminology terminology,
                        std::shared_ptr<ClassCommands> commands, ConfirmChange confirmChange, QObject* opener,
                        QObject* parent = nullptr);

    QString country() const { return m_country; }
    QString systemsTitle() const { return QStringLiteral("Notensysteme"); }
    QString examLabel() const { return QStringLiteral("System für ") + m_terminology.exams; }
    QString examSystemId() const { return m_examSystemId; }
    void setExamSystemId(const QString& id);
    QString participationSystemId() const { return m_participationSystemId; }
    void setParticipationSystemId(const QString& id);
    QString weightsTitle() const { return QStringLiteral("Gewichtung"); }
    double semester1OralWeight() const { return m_semester1OralWeight; }
    // While the second semester has no weighting of its own, it follows.
    void setSemester1OralWeight(double weight);
    double semester2OralWeight() const { return m_semester2OralWeight; }
    void setSemester2OralWeight(double weight);
    double semester1Weight() const { return m_semester1Weight; }
    void setSemester1Weight(double weight);
    bool differentSecond() const { return m_differentSecond; }
    // Turning it off gives the second semester the first's oral weight again.
    void setDifferentSecond(bool different);
    QString firstOralCaption() const;
    QString switchLabel() const { return QStringLiteral("Abweichende Gewichtung im 2. ") + m_terminology.period; }
    QString secondOralCaption() const;
    QString semesterCaption() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }

    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    // Asks about a grading-system change, then writes; the dialog closes only when the write
    // took effect.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void changed();

private:
    SchoolClassEntity m_schoolClass;
    QString m_country;
    Terminology m_terminology;
    std::shared_ptr<ClassCommands> m_commands;
    ConfirmChange m_confirmChange;
    QPointer<QObject> m_opener;
    QString m_examSystemId;
    QString m_participationSystemId;
    double m_semester1OralWeight;
    double m_semester2OralWeight;
    double m_semester1Weight;
    bool m_differentSecond;
};

// Opens the class settings dialog over the context; returns at once.
void showClassSettingsDialog(QObject* context, Container& container, SchoolClassEntity schoolClass);

}  // namespace sorvantik
