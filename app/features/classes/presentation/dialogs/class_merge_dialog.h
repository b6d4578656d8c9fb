#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/classes/i_class_queries.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/core/async/stream.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

// The merge dialog while it is open: the source, the classes of its year it may go into (live,
// by name), the chosen target and whether the two can be merged.
class ClassMergeModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ClassMergeDialog öffnet den Dialog.")
    Q_PROPERTY(QString warning READ warning CONSTANT)
    Q_PROPERTY(QString chooserLabel READ chooserLabel CONSTANT)
    Q_PROPERTY(QStringList choices READ choices NOTIFY changed)
    // -1 while none is chosen.
    Q_PROPERTY(int targetIndex READ targetIndex WRITE setTargetIndex NOTIFY changed)
    // Empty unless the chosen target uses other grading systems.
    Q_PROPERTY(QString mismatch READ mismatch NOTIFY changed)
    Q_PROPERTY(bool canMerge READ canMerge NOTIFY changed)
    Q_PROPERTY(QString mergeLabel READ mergeLabel CONSTANT)
    Q_PROPERTY(QString mergeGlyph READ mergeGlyph CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    ClassMergeModel(QObject* context, SchoolClassUIModel source, std::shared_ptr<IClassQueries> queries,
                    std::shared_ptr<ClassCommands> commands, QObject* parent = nullptr);

    QString warning() const;
    QString chooserLabel() const { return QStringLiteral("Ziel-Klasse auswählen"); }
    QStringList choices() const;
    int targetIndex() const;
    void setTargetIndex(int index);
    QString mismatch() const;
    bool canMerge() const;
    QString mergeLabel() const { return QStringLiteral("Verschmelzen"); }
    QString mergeGlyph() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }

    // "Verschmelzen", guarded by the dialog around `button`.
    // The merge; the dialog closes only when it went through.
    Q_INVOKABLE void merge(QObject* button, sorvantik::DialogFrameModel* dialog);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runMerge(QPointer<DialogFrameModel> dialog);

    void classesArrived(const QList<SchoolClassEntity>& classes);
    const SchoolClassUIModel* target() const;

    QPointer<QObject> m_context;
    SchoolClassUIModel m_source;
    std::shared_ptr<ClassCommands> m_commands;
    QList<SchoolClassUIModel> m_candidates;
    std::optional<QString> m_targetId;
    Subscription m_watch;
};

class ClassMergeDialog
{
public:
    // Opens the dialog and returns at once.
    static void show(QObject* context, Container& container, SchoolClassUIModel source);
    static QCoro::Task<void> run(QObject* context, Container& container, SchoolClassUIModel source);
};

}  // namespace sorvantik
