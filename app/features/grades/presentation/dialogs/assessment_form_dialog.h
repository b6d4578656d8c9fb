#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_commands.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/ports/i_grade_queries.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/core/text/terminology.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// Creates an assessment of a class, or edits, deletes or quickly grades an existing one. Saving
// is silent while the name is empty or the weight field shows its error; the dialog closes only
// when a write took effect.
class AssessmentFormDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AssessmentFormDialog::show öffnet den Dialog.")
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
    Q_PROPERTY(QString dateTitle READ dateTitle CONSTANT)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(QString dateGlyph READ dateGlyph CONSTANT)
    Q_PROPERTY(QString typeLabel READ typeLabel CONSTANT)
    Q_PROPERTY(QStringList typeItems READ typeItems CONSTANT)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY typeChanged)
    Q_PROPERTY(QString semesterLabel READ semesterLabel CONSTANT)
    Q_PROPERTY(QStringList semesterItems READ semesterItems CONSTANT)
    // 0 for the first semester, 1 for the second.
    Q_PROPERTY(int semesterIndex READ semesterIndex WRITE setSemesterIndex NOTIFY semesterChanged)
    Q_PROPERTY(QString weightLabel READ weightLabel CONSTANT)
    Q_PROPERTY(QString weightMinLabel READ weightMinLabel CONSTANT)
    Q_PROPERTY(QString weightMaxLabel READ weightMaxLabel CONSTANT)
    Q_PROPERTY(double weight READ weightValue NOTIFY weightChanged)
    Q_PROPERTY(QString weightText READ weightText NOTIFY weightTextChanged)
    Q_PROPERTY(QString weightError READ weightError NOTIFY weightErrorChanged)
    Q_PROPERTY(QString exactLabel READ exactLabel CONSTANT)
    Q_PROPERTY(QString exactPrefix READ exactPrefix CONSTANT)
    Q_PROPERTY(QString quickLabel READ quickLabel CONSTANT)
    Q_PROPERTY(QString quickGlyph READ quickGlyph CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)

public:
    struct Inputs
    {
        SchoolClassEntity schoolClass;
        QList<StudentUIModel> students;
        // 1 or 2: the semester the caller shows.
        std::optional<int> currentSemester;
        // None: a new assessment.
        std::optional<AssessmentEntity> existingAssessment;
    };

    AssessmentFormDialog(Inputs inputs, Container& container, QObject* opener, QObject* parent = nullptr);

    // Opens the dialog ("Neue Leistung anlegen" or "Leistung bearbeiten") over the context;
    // returns at once.
    static void show(QObject* context, Container& container, Inputs inputs);

    // Type and semester stand side by side from a content width of 400.
    Q_INVOKABLE static bool sideBySide(double width) { return width >= 400; }
    // The delete question for an assessment with that many grades.
    static QString deleteMessage(const QString& name, int gradeCount);

    bool editing() const { return m_inputs.existingAssessment.has_value(); }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString nameLabel() const;
    QString dateTitle() const { return QStringLiteral("Datum der Leistung"); }
    QString dateText() const;
    QString dateGlyph() const;
    QString typeLabel() const { return QStringLiteral("Typ"); }
    QStringList typeItems() const;
    int typeIndex() const { return m_type == AssessmentType::oral ? 1 : 0; }
    void setTypeIndex(int index);
    QString semesterLabel() const { return m_words.period; }
    QStringList semesterItems() const;
    int semesterIndex() const { return m_semester - 1; }
    void setSemesterIndex(int index);
    QString weightLabel() const { return QStringLiteral("Gewichtung"); }
    QString weightMinLabel() const { return QStringLiteral("x0.1"); }
    QString weightMaxLabel() const { return QStringLiteral("x10"); }
    double weightValue() const { return m_weight.toDouble(); }
    QString weightText() const { return m_weightText; }
    QString weightError() const { return m_weightError; }
    QString exactLabel() const { return QStringLiteral("Genau"); }
    QString exactPrefix() const { return QStringLiteral("x"); }
    QString quickLabel() const { return QStringLiteral("Schnelleintragung"); }
    QString quickGlyph() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }
    QString deleteLabel() const { return QStringLiteral("Leistung löschen"); }
    QString deleteGlyph() const;

    const Decimal& weight() const { return m_weight; }
    int semester() const { return m_semester; }
    CalendarDay date() const { return m_date; }

    // The slider moved: the weight rounded to one decimal, written into the field.
    Q_INVOKABLE void slide(double value);
    // The "Genau" field was edited.
    Q_INVOKABLE void editWeight(const QString& text);
    // Opens the date picker over the item.
    Q_INVOKABLE void pickDate(QQuickItem* item);
    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void remove(QObject* button, sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void openQuickGrading(sorvantik::DialogFrameModel* dialog);

    // A picked date; a date in the other semester switches the selection to it.
    void setDate(CalendarDay date);
    // "Speichern": nothing while the name is empty or the weight error shows.
    QCoro::Task<void> submit(QPointer<DialogFrameModel> dialog);
    // Counts the assessment's grades, asks, and deletes under the progress overlay.
    QCoro::Task<void> confirmAndDelete(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void nameChanged();
    void dateChanged();
    void typeChanged();
    void semesterChanged();
    void weightChanged();
    void weightTextChanged();
    void weightErrorChanged();

private:
    int semesterOf(CalendarDay day) const;
    void setWeight(const Decimal& weight);
    void setWeightText(const QString& text);
    void setWeightError(const QString& error);
    QCoro::Task<void> runPick(QPointer<QQuickItem> item);

    Inputs m_inputs;
    QPointer<QObject> m_opener;
    std::shared_ptr<AssessmentCommands> m_commands;
    std::shared_ptr<IGradeQueries> m_gradeQueries;
    Terminology m_words;
    DecimalSeparator m_separator = DecimalSeparator::comma;
    SchoolYearConfigSet m_years;
    QString m_name;
    AssessmentType m_type = AssessmentType::written;
    int m_semester = 1;
    Decimal m_weight = Decimal(1);
    QString m_weightText;
    QString m_weightError;
    CalendarDay m_date;
};

}  // namespace sorvantik
