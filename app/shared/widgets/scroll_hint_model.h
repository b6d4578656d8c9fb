#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// Whether a horizontal strip has more content to the left or right of what shows; a remaining
// distance of one unit or less counts as the end. Dependants hear only of a changed flag.
class ScrollHintModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool moreLeft READ moreLeft NOTIFY flagsChanged)
    Q_PROPERTY(bool moreRight READ moreRight NOTIFY flagsChanged)
    Q_PROPERTY(QString chevron READ chevron CONSTANT)

public:
    explicit ScrollHintModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    bool moreLeft() const { return m_moreLeft; }
    bool moreRight() const { return m_moreRight; }
    QString chevron() const;
    // The scroll offset and its smallest and largest values.
    Q_INVOKABLE void check(qreal offset, qreal minimum, qreal maximum);

Q_SIGNALS:
    void flagsChanged();

private:
    bool m_moreLeft = false;
    bool m_moreRight = false;
};

}  // namespace sorvantik
