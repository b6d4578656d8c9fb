/*
 * Mirrors the semester filter and the country's wording into properties for the controls, and
 * hands a choice to the filter's notifier. choose() changes no member itself: the new value comes
 * back through the watch set up in the constructor.
 */
#include "app/features/grades/presentation/semester_controls_model.h"

#include "app/core/school_year/semester_filter.h"
#include "app/core/settings/settings_providers.h"
#include "packages/injection/container.h"

#include <QVariantMap>

namespace sorvantik {

SemesterControlsModel::SemesterControlsModel(QObject* parent)
    : ViewModel(parent)
{
    watch(semesterFilterProvider, [this](int value) {
        if (m_filter != value) {
            m_filter = value;
            Q_EMIT filterChanged();
        }
    });
    watch(terminologyProvider, [this](const Terminology& words) {
        if (m_words != words) {
            m_words = words;
            Q_EMIT labelsChanged();
        }
    });
}

void SemesterControlsModel::setCompact(bool compact)
{
    if (m_compact == compact) {
        return;
    }
    m_compact = compact;
    // items() is built from the flag on each read, so this signal is what makes bindings fetch the
    // other wording.
    Q_EMIT labelsChanged();
}

QVariantList SemesterControlsModel::items() const
{
    QVariantList items;
    for (const SemesterChoice& choice : SemesterLabels::choices(m_words, m_compact)) {
        items.append(QVariantMap{{QStringLiteral("value"), choice.value}, {QStringLiteral("label"), choice.label}});
    }
    return items;
}

void SemesterControlsModel::choose(int value)
{
    // Without a container the choice is dropped.
    if (Container* current = container()) {
        current->notifier(semesterFilterProvider)->setFilter(value);
    }
}

}  // namespace sorvantik
