#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <qqmlregistration.h>

namespace sorvantik {

// The empty-state panel's decision: its button shows only with a label and a handler.
class EmptyStateModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString actionLabel READ actionLabel WRITE setActionLabel NOTIFY changed)
    Q_PROPERTY(bool hasHandler READ hasHandler WRITE setHasHandler NOTIFY changed)
    Q_PROPERTY(bool showsAction READ showsAction NOTIFY changed)

public:
    explicit EmptyStateModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString actionLabel() const { return m_actionLabel; }
    void setActionLabel(const QString& label);
    bool hasHandler() const { return m_hasHandler; }
    void setHasHandler(bool hasHandler);
    bool showsAction() const { return !m_actionLabel.isEmpty() && m_hasHandler; }

Q_SIGNALS:
    void changed();

private:
    QString m_actionLabel;
    bool m_hasHandler = false;
};

// Ready-made empty states: `EmptyStates.noStudentsAddElsewhere` gives title, message, icon,
// actionLabel and actionIcon.
class EmptyStates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap noStudentsAddElsewhere READ noStudentsAddElsewhere CONSTANT)

public:
    explicit EmptyStates(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    static QVariantMap noStudentsAddElsewhere();
};

}  // namespace sorvantik
