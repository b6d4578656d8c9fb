/*
 * Declares what QML binds to and calls for the furniture bar. The class id has to be set first, as
 * it starts the watch that feeds the selection. Everything that depends on the selected element
 * shares selectionChanged, while chips, fixed labels and icons are constant and are read without a
 * change signal.
 */
#pragma once

#include "app/core/providers/view_model.h"

#include <QString>
#include <QVariantList>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The edit-mode bar of the seating plan: adds room elements, and turns or removes the selected
// one. Each write's failure shows its own text over the page.
class FurniturePaletteModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString classId READ classId WRITE setClassId NOTIFY classIdChanged)
    // Maps {kind, label, icon, tooltip}: teacher's desk, board, door, window.
    Q_PROPERTY(QVariantList addChips READ addChips CONSTANT)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectionChanged)
    Q_PROPERTY(bool canRotate READ canRotate NOTIFY selectionChanged)
    Q_PROPERTY(QString rotateTooltip READ rotateTooltip NOTIFY selectionChanged)
    Q_PROPERTY(QString removeTooltip READ removeTooltip NOTIFY selectionChanged)
    Q_PROPERTY(QString rotateLabel READ rotateLabel CONSTANT)
    Q_PROPERTY(QString rotateIcon READ rotateIcon CONSTANT)
    Q_PROPERTY(QString removeLabel READ removeLabel CONSTANT)
    Q_PROPERTY(QString removeIcon READ removeIcon CONSTANT)

public:
    explicit FurniturePaletteModel(QObject* parent = nullptr);

    // Each write passes its own one of these texts along, so the user can tell which action
    // failed.
    static inline const QString addFailed = QStringLiteral("Objekt konnte nicht hinzugefügt werden.");
    static inline const QString rotateFailed = QStringLiteral("Objekt konnte nicht gedreht werden.");
    static inline const QString removeFailed = QStringLiteral("Objekt konnte nicht entfernt werden.");

    QString classId() const { return m_classId; }
    // Only the first non-empty id takes effect.
    void setClassId(const QString& classId);
    QVariantList addChips() const;
    bool hasSelection() const { return m_selectedId.has_value(); }
    QString selectedLabel() const;
    bool canRotate() const;
    // Composed from the current label, such as "Lehrerpult um 90° drehen", and so notified with
    // the selection.
    QString rotateTooltip() const { return selectedLabel() + QStringLiteral(" um 90° drehen"); }
    QString removeTooltip() const { return selectedLabel() + QStringLiteral(" entfernen"); }
    QString rotateLabel() const { return QStringLiteral("Drehen"); }
    QString rotateIcon() const;
    QString removeLabel() const { return QStringLiteral("Entfernen"); }
    QString removeIcon() const;

    // Takes one of the kinds that addChips() lists under "kind".
    Q_INVOKABLE void add(const QString& kind);
    Q_INVOKABLE void rotate();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void classIdChanged();
    // Also sent when the id stays the same but the element's kind changes, since label and rotate
    // rule depend on the kind.
    void selectionChanged();

private:
    QString m_classId;
    // Set only if the latest plan state had a shape for this id.
    std::optional<QString> m_selectedId;
    // Stored with the id so that the getters need no look into the plan state; empty without a
    // selection.
    QString m_selectedKind;
};

}  // namespace sorvantik
