#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/injection/container.h"
#include "packages/retention/retention_mode.h"
#include "packages/retention/retention_scope.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The choice of the retention period: the selected mode, the preview of what it would delete
// now, and whether that preview is being computed. Nothing is stored before "Übernehmen".
class RetentionChoiceModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showRetentionChoice öffnet den Dialog.")
    Q_PROPERTY(QString intro READ intro CONSTANT)
    // One entry per row: {label, checked}; "Nie löschen", then 3, 5, 6, 8 and 10 years.
    Q_PROPERTY(QVariantList options READ options NOTIFY selectionChanged)
    // Whether the switch "Automatisch löschen" is offered (a period is selected) and on.
    Q_PROPERTY(bool offersAutomatic READ offersAutomatic NOTIFY selectionChanged)
    Q_PROPERTY(bool automatic READ automatic NOTIFY selectionChanged)
    Q_PROPERTY(QString automaticTitle READ automaticTitle CONSTANT)
    Q_PROPERTY(QString automaticSubtitle READ automaticSubtitle CONSTANT)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewChanged)
    Q_PROPERTY(QString previewNote READ previewNote NOTIFY selectionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY previewChanged)
    Q_PROPERTY(QString checkGlyph READ checkGlyph CONSTANT)
    Q_PROPERTY(QString infoGlyph READ infoGlyph CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString applyLabel READ applyLabel CONSTANT)

public:
    static constexpr int kYearChoices[] = {3, 5, 6, 8, 10};

    // Loading from the start: the first preview is computed once the dialog has shown (`begin`).
    RetentionChoiceModel(Container& session, RetentionMode current, QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Alte Schuljahre aufbewahren"); }
    QString intro() const;
    QVariantList options() const;
    bool offersAutomatic() const;
    bool automatic() const;
    QString automaticTitle() const { return QStringLiteral("Automatisch löschen"); }
    QString automaticSubtitle() const;
    // The preview `_Vorschau` shows for (selected mode, scope, loading).
    QString previewText() const;
    // Under the preview while a period is selected; empty for "Nie löschen".
    QString previewNote() const;
    bool loading() const { return m_loading; }
    QString checkGlyph() const;
    QString infoGlyph() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString applyLabel() const { return QStringLiteral("Übernehmen"); }

    RetentionMode selected() const { return m_selected; }
    const std::optional<RetentionScope>& scope() const { return m_scope; }

    // The first preview: the current mode picked.
    void begin();
    // Selects the mode; recomputes the preview when none is there yet or the period changed.
    void pick(RetentionMode mode);
    // A row tapped: 0 "Nie löschen", 1 … 5 the periods (the switch stays as it is).
    Q_INVOKABLE void chooseOption(int index);
    Q_INVOKABLE void setAutomatic(bool on);
    // "Übernehmen": stores the selection; the dialog closes when it took effect.
    Q_INVOKABLE void apply(QObject* button, sorvantik::DialogFrameModel* dialog);

Q_SIGNALS:
    void selectionChanged();
    void previewChanged();

private:
    QCoro::Task<void> computePreview(RetentionMode mode);
    static QCoro::Task<void> store(QPointer<RetentionChoiceModel> self, QPointer<QObject> button,
                                   QPointer<DialogFrameModel> dialog);

    Container* m_session;
    RetentionMode m_current;
    RetentionMode m_selected;
    std::optional<RetentionScope> m_scope;
    bool m_loading = true;
};

// Opens the choice dialog over the context's window; completes when it has closed.
QCoro::Task<void> showRetentionChoice(QObject* context, Container& session, RetentionMode current);

}  // namespace sorvantik
