#pragma once

#include "packages/injection/notifier.h"
#include "packages/injection/notifier_provider.h"

#include <QString>

#include <optional>

namespace sorvantik {

// The school year the settings' school-year and holiday dialogs edit: the label chosen with
// `set`, else the viewed year. A choice is forgotten when the viewed year changes.
class ConfigYearNotifier final : public Notifier<QString>
{
public:
    QString build(Ref& ref) override;
    void set(const QString& label);

private:
    std::optional<QString> m_lastViewed;
    std::optional<QString> m_choice;
};

extern const NotifierProvider<ConfigYearNotifier> configYearProvider;

}  // namespace sorvantik
