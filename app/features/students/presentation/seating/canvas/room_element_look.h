#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The label and icon of a room element's kind; any kind other than board, door and window is the
// teacher's desk.
QString roomElementLabel(const QString& kind);
QString roomElementIcon(const QString& kind);

// The kind's label and icon for a room element tile.
class RoomElementLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString label READ label NOTIFY kindChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY kindChanged)

public:
    using QObject::QObject;

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    QString label() const { return roomElementLabel(m_kind); }
    QString icon() const { return roomElementIcon(m_kind); }

Q_SIGNALS:
    void kindChanged();

private:
    QString m_kind;
};

}  // namespace sorvantik
