#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "packages/core/time/day_span.h"
#include "packages/holidays/holiday_commands.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

// "Ferientag hinzufügen": a name and a span. "Speichern" adds the holiday with the dialog still
// open and closes it only when the write took effect; a busy, refused or failed add keeps the
// name and the span.
class HolidayAddModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Der Ferienkalender öffnet den Dialog.")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString spanText READ spanText NOTIFY formChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)
    // While the date-range picker is open its button is disabled.
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)
    Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
    Q_PROPERTY(QString nameHint READ nameHint CONSTANT)
    Q_PROPERTY(QString rangeGlyph READ rangeGlyph CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)

public:
    HolidayAddModel(QObject* opener, Container& container, QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    std::optional<DaySpan> span() const { return m_span; }
    void setSpan(const DaySpan& span);
    // "Zeitraum wählen", or the chosen days as "01.10.2025 – 03.10.2025".
    QString spanText() const;
    bool canSave() const { return !m_name.trimmed().isEmpty() && m_span.has_value(); }
    bool picking() const { return m_picking; }
    QString nameLabel() const { return QStringLiteral("Bezeichnung"); }
    // With a no-break space after "z.".
    QString nameHint() const { return QStringLiteral("z.\u00a0B. Pädagogischer Tag"); }
    QString rangeGlyph() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString saveLabel() const { return ActionLabels::save(); }

    Q_INVOKABLE void pickSpan(QQuickItem* button);
    Q_INVOKABLE void save(QObject* button, sorvantik::DialogFrameModel* dialog);
    QCoro::Task<void> runSave(QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void formChanged();
    void pickingChanged();

private:
    QCoro::Task<void> runPick(QPointer<QQuickItem> button);

    QPointer<QObject> m_opener;
    Container* m_container;
    QString m_name;
    std::optional<DaySpan> m_span;
    bool m_picking = false;
};

// Opens "Ferientag hinzufügen" over the opener; returns when it closed.
QCoro::Task<void> showHolidayAddDialog(QObject* opener, Container& container);

}  // namespace sorvantik
