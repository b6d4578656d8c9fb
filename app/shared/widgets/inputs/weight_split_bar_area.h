#pragma once

#include "app/core/presentation/keyboard/shortcut_bindings.h"

#include <QQuickItem>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// Every number of a weight split bar, from the share it is given (brought into 0–100). Halves
// round away from zero.
struct WeightSplitBarNumbers
{
    int first = 0;   // round(a)
    int second = 0;  // round(100 − a)
    // The segments' shares of the width: each at least 1, so a part of 0 % is still a sliver.
    int firstFlex = 1;
    int secondFlex = 1;
    QString firstText;   // "38%"
    QString secondText;  // "62%"
    // For assistive technology: "38 zu 62 Prozent", and the same 5 points up and down.
    QString accessibleValue;
    QString increasedValue;
    QString decreasedValue;

    friend bool operator==(const WeightSplitBarNumbers&, const WeightSplitBarNumbers&) = default;
};

WeightSplitBarNumbers weightSplitBarNumbers(double value);
// The share a press or drag at `x` of a bar `width` wide sets: round(x / width × 100), the
// fraction brought into 0–1 first.
int weightSplitAt(double x, double width);
// The share after a step (a key or an accessibility action): round(value + delta), in 0–100.
int weightSplitStepped(double value, double delta);

// The bar itself: it takes the keyboard focus, turns the "Gewichtung" keys and presses into new
// shares, and reports each through `changeRequested`; it shows only the `value` it is given.
class WeightSplitBarArea : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int firstFlex READ firstFlex NOTIFY valueChanged)
    Q_PROPERTY(int secondFlex READ secondFlex NOTIFY valueChanged)
    Q_PROPERTY(QString firstText READ firstText NOTIFY valueChanged)
    Q_PROPERTY(QString secondText READ secondText NOTIFY valueChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY valueChanged)
    Q_PROPERTY(QString increasedValue READ increasedValue NOTIFY valueChanged)
    Q_PROPERTY(QString decreasedValue READ decreasedValue NOTIFY valueChanged)

public:
    static constexpr int keyStep = 5;

    explicit WeightSplitBarArea(QQuickItem* parent = nullptr);

    // The "Gewichtung" keys of the shortcut catalogue, built once for every bar.
    static const ShortcutBindings& bindings();

    qreal value() const { return m_value; }
    void setValue(qreal value);
    int firstFlex() const { return m_numbers.firstFlex; }
    int secondFlex() const { return m_numbers.secondFlex; }
    QString firstText() const { return m_numbers.firstText; }
    QString secondText() const { return m_numbers.secondText; }
    QString accessibleValue() const { return m_numbers.accessibleValue; }
    QString increasedValue() const { return m_numbers.increasedValue; }
    QString decreasedValue() const { return m_numbers.decreasedValue; }

    Q_INVOKABLE void pressAt(qreal x);
    Q_INVOKABLE void increase();
    Q_INVOKABLE void decrease();

Q_SIGNALS:
    void valueChanged();
    void changeRequested(int share);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    qreal m_value = 0;
    WeightSplitBarNumbers m_numbers;
};

}  // namespace sorvantik
