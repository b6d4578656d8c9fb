#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/timetable/presentation/timegrid_editor/timegrid_editor_model.h"
#include "app/features/timetable/presentation/timegrid_editor/timegrid_rows_model.h"
#include "packages/core/time/clock.h"
#include "packages/timetable/timegrid/timegrid_origin.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvantik {

class Container;
class OwnTimegridCommands;

// Opens "Stundenraster" over the context with the stored units; ends when the dialog has closed.
// The settings screen opens it only once the units have been read.
QCoro::Task<void> showTimegridEditor(QObject* context, Container& container, TimegridUnitList units,
                                     TimegridOrigin origin, bool owned);

// The time-grid editor's content: where the grid comes from, the rows form with its field texts,
// the blocker, the add-row button and the summary; and the dialog's save and reset.
class TimegridEditorContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showTimegridEditor öffnet den Editor.")
    Q_PROPERTY(QString originText READ originText NOTIFY originChanged)
    // The crossed-out cloud while the grid is the teacher's, the cloud with a tick otherwise.
    Q_PROPERTY(QString originGlyph READ originGlyph NOTIFY originChanged)
    Q_PROPERTY(bool fetchable READ fetchable CONSTANT)
    Q_PROPERTY(QString fetchLabel READ fetchLabel CONSTANT)
    Q_PROPERTY(QString fetchGlyph READ fetchGlyph CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY fetchChanged)
    Q_PROPERTY(QString note READ note NOTIFY fetchChanged)
    Q_PROPERTY(int generation READ generation NOTIFY fetchChanged)
    Q_PROPERTY(sorvantik::TimegridRowsModel* rows READ rowsModel CONSTANT)
    Q_PROPERTY(QString blockerText READ blockerText NOTIFY rowsChanged)
    Q_PROPERTY(bool canAddRow READ canAddRow NOTIFY rowsChanged)
    Q_PROPERTY(QString addRowBlocked READ addRowBlocked NOTIFY rowsChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY rowsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY rowsChanged)
    Q_PROPERTY(QString addRowLabel READ addRowLabel CONSTANT)
    Q_PROPERTY(QString addGlyph READ addGlyph CONSTANT)
    Q_PROPERTY(QString infoGlyph READ infoGlyph CONSTANT)
    Q_PROPERTY(QString removeGlyph READ removeGlyph CONSTANT)
    Q_PROPERTY(QString startLabel READ startLabel CONSTANT)
    Q_PROPERTY(QString startHint READ startHint CONSTANT)
    Q_PROPERTY(QString endLabel READ endLabel CONSTANT)
    Q_PROPERTY(QString endHint READ endHint CONSTANT)
    Q_PROPERTY(QString timeError READ timeError CONSTANT)
    Q_PROPERTY(QString removeTooltip READ removeTooltip CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString resetLabel READ resetLabel CONSTANT)
    Q_PROPERTY(bool canReset READ canReset CONSTANT)

public:
    struct Writes
    {
        std::shared_ptr<OwnTimegridCommands> commands;
        std::shared_ptr<const Clock> clock;
    };

    // Takes the model over (it is deleted with the content).
    TimegridEditorContent(TimegridEditorModel* model, TimegridOrigin origin, bool owned, bool canReset, Writes writes,
                          QObject* opener, QObject* parent = nullptr);

    TimegridEditorModel& model() const { return *m_model; }
    QString originText() const;
    QString originGlyph() const;
    bool fetchable() const { return std::holds_alternative<TimegridFetchable>(m_origin); }
    QString fetchLabel() const { return QStringLiteral("Aus WebUntis holen"); }
    QString fetchGlyph() const;
    bool busy() const { return m_busy; }
    QString note() const { return m_note.value_or(QString()); }
    int generation() const { return m_generation; }
    bool owned() const { return m_owned; }
    TimegridRowsModel* rowsModel() { return &m_rows; }
    QString blockerText() const;
    bool canAddRow() const;
    QString addRowBlocked() const;
    QString summaryText() const;
    bool canSave() const { return m_model->grid().has_value(); }
    QString addRowLabel() const { return QStringLiteral("Stunde hinzufügen"); }
    QString addGlyph() const;
    QString infoGlyph() const;
    QString removeGlyph() const;
    QString startLabel() const { return QStringLiteral("Beginn"); }
    QString startHint() const { return QStringLiteral("8:00"); }
    QString endLabel() const { return QStringLiteral("Ende"); }
    QString endHint() const { return QStringLiteral("8:45"); }
    QString timeError() const { return QStringLiteral("Uhrzeit wie 8:05"); }
    QString removeTooltip() const { return QStringLiteral("Stunde entfernen"); }
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }
    QString resetLabel() const { return QStringLiteral("Auf Vorgabe zurücksetzen"); }
    bool canReset() const { return m_canReset; }

    // The form's fields: the whole text of the field at that position, as typed.
    Q_INVOKABLE void setStartText(int index, const QString& text);
    Q_INVOKABLE void setEndText(int index, const QString& text);
    // The bin button: rows below move up with the texts that parsed.
    Q_INVOKABLE void removeRow(int index);
    Q_INVOKABLE void addRow();
    Q_INVOKABLE void fetch();
    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void reset(QObject* button, sorvantik::DialogFrameModel* dialog);

    // Loads the school's grid through the origin's action; declined, its reason is the note.
    QCoro::Task<void> runFetch();
    QCoro::Task<void> saveGrid(QPointer<DialogFrameModel> dialog);
    QCoro::Task<void> restoreDefault(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void originChanged();
    void fetchChanged();
    void rowsChanged();

private:
    struct Texts
    {
        QString start;
        QString end;
        int revision = 0;
    };

    // The field texts follow the rows' count: surplus positions go, new ones take their row's times.
    void syncControllers();
    // Every position takes its row's times (a fetch made the form anew).
    void rebuildControllers();
    void render(bool reset = false);

    TimegridEditorModel* m_model;
    TimegridOrigin m_origin;
    bool m_owned;
    bool m_canReset;
    Writes m_writes;
    QPointer<QObject> m_opener;
    bool m_busy = false;
    std::optional<QString> m_note;
    int m_generation = 0;
    QList<Texts> m_texts;
    TimegridRowsModel m_rows;
};

}  // namespace sorvantik
