#pragma once

#include <QObject>
#include <qqmlregistration.h>

namespace sorvantik {

// The value a stepped slider reports: snapped to one of its `divisions` steps between `min` and
// `max` and rounded to one decimal, since steps of 0.1 drift in binary floating point (0.1 + 0.2
// is not 0.3).
double labeledSliderValue(double raw, double min, double max, int divisions);

// The weighting slider's steps for QML.
class LabeledSliderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal min READ min WRITE setMin NOTIFY changed)
    Q_PROPERTY(qreal max READ max WRITE setMax NOTIFY changed)
    Q_PROPERTY(int divisions READ divisions WRITE setDivisions NOTIFY changed)
    Q_PROPERTY(qreal stepSize READ stepSize NOTIFY changed)

public:
    explicit LabeledSliderModel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    qreal min() const { return m_min; }
    void setMin(qreal min);
    qreal max() const { return m_max; }
    void setMax(qreal max);
    int divisions() const { return m_divisions; }
    void setDivisions(int divisions);
    qreal stepSize() const { return m_divisions > 0 ? (m_max - m_min) / m_divisions : 0; }

    Q_INVOKABLE qreal reported(qreal raw) const { return labeledSliderValue(raw, m_min, m_max, m_divisions); }

Q_SIGNALS:
    void changed();

private:
    qreal m_min = 0.1;
    qreal m_max = 10;
    int m_divisions = 99;
};

}  // namespace sorvantik
