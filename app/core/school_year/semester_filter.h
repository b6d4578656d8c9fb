#pragma once

#include "packages/injection/notifier.h"
#include "packages/injection/notifier_provider.h"

#include <optional>

namespace sorvantik {

// The half-year the grade and student screens show: 0 the whole school year, 1 or 2 a half-year.
// By default the half-year that today falls in within the viewed year (a past year: 2, a future
// one: 1); the teacher's choice holds until that default changes.
class SemesterFilterNotifier final : public Notifier<int>
{
public:
    int build(Ref& ref) override;
    void setFilter(int value);

private:
    std::optional<int> m_lastDefault;
    std::optional<int> m_choice;
};

extern const NotifierProvider<SemesterFilterNotifier> semesterFilterProvider;

}  // namespace sorvantik
