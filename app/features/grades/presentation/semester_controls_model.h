#pragma once

#include "app/core/providers/view_model.h"
#include "app/features/grades/presentation/semester_labels.h"

#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// The state behind the three semester controls: the one semester filter of the viewed year and
// the country's labels. Each control makes its own; all follow the same filter.
class SemesterControlsModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int filter READ filter NOTIFY filterChanged)
    // Set by the control: compact labels.
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY labelsChanged)
    // ChoiceChipItem maps {value, label}, in order.
    Q_PROPERTY(QVariantList items READ items NOTIFY labelsChanged)

public:
    explicit SemesterControlsModel(QObject* parent = nullptr);

    int filter() const { return m_filter; }
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    QVariantList items() const;

    Q_INVOKABLE void choose(int value);
    Q_INVOKABLE bool chipsCompact(double width) const { return SemesterLabels::chipsCompact(width); }
    Q_INVOKABLE bool segmentsCompact(double width) const { return SemesterLabels::segmentsCompact(width); }

Q_SIGNALS:
    void filterChanged();
    void labelsChanged();

private:
    int m_filter = 0;
    bool m_compact = false;
    Terminology m_words = Terminology::forCountry(QString());
};

}  // namespace sorvantik
