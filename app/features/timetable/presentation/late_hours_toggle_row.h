#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// The row that shows or hides the later periods: its words and chevron follow the switch.
class LateHoursToggleRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(QString label READ label NOTIFY expandedChanged)
    Q_PROPERTY(QString glyph READ glyph NOTIFY expandedChanged)

public:
    explicit LateHoursToggleRowModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // "Weniger anzeigen" while the later periods show, else "Spätere Stunden anzeigen".
    QString label() const;
    // A chevron up while they show, down while hidden.
    QString glyph() const;

Q_SIGNALS:
    void expandedChanged();

private:
    bool m_expanded = false;
};

}  // namespace sorvantik
