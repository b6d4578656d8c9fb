/*
 * Declares the notice for a new school year: a model with fixed texts, the possible answers and a
 * coroutine that shows the dialog and returns one of them. rolloverAnswer() is kept apart from the
 * dialog, so the mapping from closing value to answer works without opening one.
 */
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <qqmlregistration.h>

namespace sorvantik {

// The answer of the rollover dialog.
enum class RolloverChoice { understood, promote, later };

// What the rollover dialog says and offers.
class RolloverDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showRolloverDialog öffnet den Dialog.")
    Q_PROPERTY(QStringList paragraphs READ paragraphs CONSTANT)
    Q_PROPERTY(bool canPromote READ canPromote CONSTANT)
    Q_PROPERTY(QString laterLabel READ laterLabel CONSTANT)
    Q_PROPERTY(QString promoteLabel READ promoteLabel CONSTANT)
    Q_PROPERTY(QString promoteGlyph READ promoteGlyph CONSTANT)
    Q_PROPERTY(QString understoodLabel READ understoodLabel CONSTANT)

public:
    // `classCount` is the number of classes in the previous year; with 0 `previousLabel` is not
    // used and may be empty.
    RolloverDialogModel(QString newLabel, int classCount, QString previousLabel, QObject* parent = nullptr);

    // Not a property: showRolloverDialog() copies it into the dialog's description.
    QString title() const { return QStringLiteral("Neues Schuljahr ") + m_newLabel; }
    QStringList paragraphs() const;
    bool canPromote() const { return m_classCount > 0; }
    QString laterLabel() const { return QStringLiteral("Später"); }
    QString promoteLabel() const { return QStringLiteral("Übernehmen"); }
    QString promoteGlyph() const;
    QString understoodLabel() const { return QStringLiteral("Verstanden"); }

private:
    // These are set once in the constructor. The properties built on them are CONSTANT, so QML
    // would not notice a later change.
    QString m_newLabel;
    int m_classCount;
    QString m_previousLabel;
};

// The answer for the value the dialog closed with; dismissed (none): later when promoting was
// offered, else understood.
RolloverChoice rolloverAnswer(const std::optional<QVariant>& closedWith, bool canPromote);

// The strings are taken by value because a coroutine may outlive its caller's arguments.
QCoro::Task<RolloverChoice> showRolloverDialog(QObject* context, QString newLabel, int classCount,
                                               QString previousLabel);

}  // namespace sorvantik
