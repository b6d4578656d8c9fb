/*
 * Turns a share into the numbers and texts of a two-part bar, and turns presses and keys into
 * requested shares. A request leaves m_value alone: the receiver of changeRequested has to set
 * value for the bar to move. Inputs are limited before rounding, so requested shares lie in 0 to
 * 100.
 */
#include "app/shared/widgets/inputs/weight_split_bar_area.h"

#include "app/core/presentation/keyboard/shortcut_catalogue.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

double intoPercent(double value)
{
    // std::clamp would pass NaN through, and converting NaN to int is undefined, so it becomes 0
    // first.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 100.0);
}

// std::round rounds halves away from zero.
int rounded(double value)
{
    return int(std::round(value));
}

QString pair(int first, int second)
{
    return QString::number(first) + QStringLiteral(" zu ") + QString::number(second) + QStringLiteral(" Prozent");
}

// Announces the limited result: 98 with a step of 5 reads "100 zu 0 Prozent".
QString stepped(double a, double delta)
{
    const double c = intoPercent(a + delta);
    return pair(rounded(c), rounded(100 - c));
}

}  // namespace

WeightSplitBarNumbers weightSplitBarNumbers(double value)
{
    const double a = intoPercent(value);
    WeightSplitBarNumbers numbers;
    numbers.first = rounded(a);
    numbers.second = rounded(100 - a);
    // A value of 0 gives flex 1 and 100, while the texts still say 0% and 100%.
    numbers.firstFlex = std::clamp(numbers.first, 1, 100);
    numbers.secondFlex = std::clamp(numbers.second, 1, 100);
    numbers.firstText = QString::number(numbers.first) + QLatin1Char('%');
    numbers.secondText = QString::number(numbers.second) + QLatin1Char('%');
    numbers.accessibleValue = pair(numbers.first, numbers.second);
    numbers.increasedValue = stepped(a, WeightSplitBarArea::keyStep);
    numbers.decreasedValue = stepped(a, -WeightSplitBarArea::keyStep);
    return numbers;
}

// At x 30 of width 80 the fraction is 0.375, so the share is 38. A width of 0 gives 0 instead of
// dividing, and a drag past either end stops at 0 or 100.
int weightSplitAt(double x, double width)
{
    const double fraction = width > 0 ? x / width : 0.0;
    return rounded(std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0) * 100);
}

int weightSplitStepped(double value, double delta)
{
    // The value is limited before the step as well: 120 with -5 gives 95, not 100.
    return rounded(intoPercent(intoPercent(value) + delta));
}

// The numbers start out matching m_value 0; setValue(0) returns early and would otherwise leave
// the texts empty.
WeightSplitBarArea::WeightSplitBarArea(QQuickItem* parent)
    : QQuickItem(parent)
    , m_numbers(weightSplitBarNumbers(0))
{
    setActiveFocusOnTab(true);
    setFlag(ItemIsFocusScope, false);
}

const ShortcutBindings& WeightSplitBarArea::bindings()
{
    static const ShortcutBindings keys = shortcutGroup(ShortcutGroupId::weighting).bindings();
    return keys;
}

void WeightSplitBarArea::setValue(qreal value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    // Refreshed before the signal, since every property read on valueChanged comes from m_numbers
    // or m_value.
    m_numbers = weightSplitBarNumbers(value);
    Q_EMIT valueChanged();
}

void WeightSplitBarArea::pressAt(qreal x)
{
    Q_EMIT changeRequested(weightSplitAt(x, width()));
}

void WeightSplitBarArea::increase()
{
    Q_EMIT changeRequested(weightSplitStepped(m_value, keyStep));
}

void WeightSplitBarArea::decrease()
{
    Q_EMIT changeRequested(weightSplitStepped(m_value, -keyStep));
}

void WeightSplitBarArea::keyPressEvent(QKeyEvent* event)
{
    const auto intent = bindings().dispatch(*event);
    // The pointer is null both for a key without a binding and for another kind of intent; those
    // go to the base class, which leaves the event unaccepted for the parent item.
    if (const auto* step = intent ? std::get_if<WeightStepIntent>(&*intent) : nullptr) {
        event->accept();
        // The step comes from the key's binding, not from keyStep.
        Q_EMIT changeRequested(weightSplitStepped(m_value, step->step));
        return;
    }
    QQuickItem::keyPressEvent(event);
}

}  // namespace sorvantik
