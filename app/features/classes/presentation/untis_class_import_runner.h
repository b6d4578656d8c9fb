#pragma once

#include "app/core/presentation/toast/toast_request.h"
#include "packages/injection/container.h"
#include "packages/webuntis/import_analysis.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace sorvantik {

// Who asked for the class import: the teacher, or the promotion that just took classes over.
enum class UntisImportOrigin { button, afterPromotion };

struct UntisImportToast
{
    ToastKind kind = ToastKind::info;
    QString text;

    friend bool operator==(const UntisImportToast&, const UntisImportToast&) = default;
};

// What an analysis says to the teacher; none for the quiet outcomes and for candidates, which
// lead to the mapping dialog instead.
std::optional<UntisImportToast> untisImportToast(const ImportAnalysis& analysis, UntisImportOrigin origin,
                                                 const QString& year);

// Analyses the school year's WebUntis courses, says what came of it, and offers the mapping of
// the unlinked ones. A screen gone meanwhile ends it silently.
QCoro::Task<void> runUntisClassImport(QObject* context, Container& container, QString year,
                                      UntisImportOrigin origin = UntisImportOrigin::button);

}  // namespace sorvantik
