#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/class_register/classes/i_class_queries.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/core/async/write_outcome.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// What the add-or-edit dialog starts with.
struct ClassFormStart
{
    std::optional<SchoolClassUIModel> existing;
    // The viewed year (a new class) or the class's own.
    QString schoolYear;
    // The labels offered in pickers.
    QStringList availableYears;
    // The label today falls in.
    QString currentYear;
    ClassCreationDefaults defaults;
    // The plural exam word of the region ("Klausuren", "Schularbeiten", "Prüfungen").
    QString examsWord;
    // Every class known when the dialog opened.
    QList<SchoolClassUIModel> classes;
};

// The dialog's values while it is open, and its save.
class AddOrEditClassModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AddOrEditClassDialog öffnet den Dialog.")
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(bool nameError READ nameError NOTIFY nameChanged)
    Q_PROPERTY(QString schoolYear READ schoolYear WRITE setSchoolYear NOTIFY schoolYearChanged)
    Q_PROPERTY(QStringList yearChoices READ yearChoices CONSTANT)
    // "Vergangenes Schuljahr" for a past year, else empty.
    Q_PROPERTY(QString yearHint READ yearHint NOTIFY schoolYearChanged)
    // A hue 0 to 359, or undefined for none.
    Q_PROPERTY(QVariant color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QVariantList takenHues READ takenHues NOTIFY schoolYearChanged)
    Q_PROPERTY(QString examSystem READ examSystem WRITE setExamSystem NOTIFY examSystemChanged)
    Q_PROPERTY(QString participationSystem READ participationSystem WRITE setParticipationSystem NOTIFY
                   participationSystemChanged)
    Q_PROPERTY(QString country READ country CONSTANT)
    Q_PROPERTY(QString examLabel READ examLabel CONSTANT)
    Q_PROPERTY(QString nameHint READ nameHint CONSTANT)
    Q_PROPERTY(QString nameErrorText READ nameErrorText CONSTANT)
    Q_PROPERTY(QString subjectHint READ subjectHint CONSTANT)
    Q_PROPERTY(QString yearLabel READ yearLabel CONSTANT)
    Q_PROPERTY(QString colorsCaption READ colorsCaption CONSTANT)
    Q_PROPERTY(QString systemsCaption READ systemsCaption CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    AddOrEditClassModel(QObject* context, Container& container, ClassFormStart start, QObject* parent = nullptr);

    bool isNew() const { return !m_start.existing.has_value(); }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject);
    bool nameError() const { return m_nameError; }
    QString schoolYear() const { return m_schoolYear; }
    void setSchoolYear(const QString& year);
    QStringList yearChoices() const { return m_yearChoices; }
    QString yearHint() const;
    QVariant color() const { return m_color ? QVariant(*m_color) : QVariant(); }
    void setColor(const QVariant& hue);
    QVariantList takenHues() const;
    QString examSystem() const { return m_examSystem; }
    void setExamSystem(const QString& id);
    QString participationSystem() const { return m_participationSystem; }
    void setParticipationSystem(const QString& id);
    QString country() const { return m_start.defaults.country; }
    QString examLabel() const { return QStringLiteral("System für ") + m_start.examsWord; }
    QString title() const;
    QString nameHint() const { return QStringLiteral("Klassenname (z. B. 10a)"); }
    QString nameErrorText() const { return QStringLiteral("Der Name darf nicht leer sein"); }
    QString subjectHint() const { return QStringLiteral("Fach (optional, z. B. Mathe)"); }
    QString yearLabel() const { return QStringLiteral("Schuljahr"); }
    QString colorsCaption() const { return QStringLiteral("Klassenfarbe"); }
    QString systemsCaption() const { return QStringLiteral("Notensysteme"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }

    // "Speichern": guarded by the dialog around `button`; `dialog` closes once the write took effect.
    Q_INVOKABLE void save(QObject* button, DialogFrameModel* dialog);
    // The save itself: the dialog closes once the write took effect.
    QCoro::Task<void> runSave(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    // The name and whether it is refused.
    void nameChanged();
    void subjectChanged();
    // The year, its hint and the hues its other classes have taken.
    void schoolYearChanged();
    void colorChanged();
    void examSystemChanged();
    void participationSystemChanged();

private:
    QPointer<QObject> m_context;
    Container* m_container;
    ClassFormStart m_start;
    QString m_name;
    QString m_subject;
    bool m_nameError = false;
    QString m_schoolYear;
    QStringList m_yearChoices;
    std::optional<int> m_color;
    QString m_examSystem;
    QString m_participationSystem;
};

class AddOrEditClassDialog
{
public:
    // Opens the dialog for a new class (no `existingClass`) or for that class; completes when it
    // closes. Nothing opens while the database is read-only.
    static QCoro::Task<void> show(QObject* context, Container& container,
                                  std::optional<SchoolClassUIModel> existingClass = std::nullopt);
};

}  // namespace sorvantik
