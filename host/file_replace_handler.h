#pragma once

#include "app/core/platform/method_channel.h"

#include <QString>

#include <optional>

namespace sorvantik {

// Serves "sorvantik/file_replace": puts a copy of a source file in place of a target file in one
// atomic step. The copy is staged in the target's own folder, so the final rename never crosses
// file systems; the source stays. The new file keeps the replaced file's permission bits, a
// link as target keeps the link, and staging folders a killed replace left in that folder are
// swept first.
class FileReplaceHandler
{
public:
    static constexpr auto kChannel = "sorvantik/file_replace";

    QCoro::Task<MethodResult> handle(QString method, QVariantMap arguments);

    // Runs the replace and answers the error text ("<domain> <code>"), none on success.
    static std::optional<QString> replaceItem(const QString& target, const QString& source);
};

}  // namespace sorvantik
