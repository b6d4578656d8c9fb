#pragma once

#include <QObject>
#include <qqmlregistration.h>

namespace sorvantik {

// How a dialog lays out its actions: the regular actions alone, the destructive action on a
// line of its own above them, or both side by side (the destructive one on the left).
enum class DialogActionsLayout { actionsOnly, destructiveAbove, sideBySide };

DialogActionsLayout dialogActionsLayout(int actionCount, bool hasDestructive, bool destructiveOwnRow);

// The layout rule for the actions row in QML.
class DialogActionsArrangement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int actionCount READ actionCount WRITE setActionCount NOTIFY changed)
    Q_PROPERTY(bool hasDestructive READ hasDestructive WRITE setHasDestructive NOTIFY changed)
    Q_PROPERTY(bool destructiveOwnRow READ destructiveOwnRow WRITE setDestructiveOwnRow NOTIFY changed)
    Q_PROPERTY(bool destructiveAbove READ destructiveAbove NOTIFY changed)
    Q_PROPERTY(bool sideBySide READ sideBySide NOTIFY changed)

public:
    using QObject::QObject;

    int actionCount() const { return m_actionCount; }
    void setActionCount(int count);
    bool hasDestructive() const { return m_hasDestructive; }
    void setHasDestructive(bool has);
    bool destructiveOwnRow() const { return m_destructiveOwnRow; }
    void setDestructiveOwnRow(bool own);
    bool destructiveAbove() const { return layout() == DialogActionsLayout::destructiveAbove; }
    bool sideBySide() const { return layout() == DialogActionsLayout::sideBySide; }

Q_SIGNALS:
    void changed();

private:
    DialogActionsLayout layout() const
    {
        return dialogActionsLayout(m_actionCount, m_hasDestructive, m_destructiveOwnRow);
    }

    int m_actionCount = 0;
    bool m_hasDestructive = false;
    bool m_destructiveOwnRow = false;
};

}  // namespace sorvantik
