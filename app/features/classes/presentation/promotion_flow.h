#pragma once

#include "app/core/presentation/presentation_providers.h"
#include "packages/class_register/classes/class_promotion.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/injection/container.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sorvantik {

// The success toast's text for a receipt.
QString promotionDoneText(const PromotionReceipt& receipt);

// Takes the classes over into the target year through the promotion dialog, then says so: a
// success toast, with "Ansehen" (switch to that year) when it is not the viewed one. The receipt,
// or none when nothing was promoted or the screen went.
QCoro::Task<std::optional<PromotionReceipt>> startPromotion(QObject* context, Container& container,
                                                            QList<SchoolClassEntity> sources, QString targetYear,
                                                            QStringList yearChoices = {});

// The menu's "In ein Schuljahr übernehmen" for one class.
QCoro::Task<void> promoteFromMenu(QObject* context, Container& container, SchoolClassUIModel schoolClass);

// The new-school-year notice: the rollover dialog with last year's classes, the acknowledgement
// whatever the answer, and on "Übernehmen" (screen still there) `beforePromotion`, then the
// promotion of those classes into the new year.
QCoro::Task<void> runRolloverNotice(QObject* context, Container& container,
                                    std::function<QCoro::Task<void>()> acknowledge, QString newLabel,
                                    std::function<void()> beforePromotion);

// The main navigation's port to the notice, over the session container it is bound in.
class RolloverNoticeFlow final : public IRolloverNoticePort
{
public:
    explicit RolloverNoticeFlow(Container& session);
    QCoro::Task<void> runRolloverNotice(QObject* context, std::function<QCoro::Task<void>()> acknowledge, QString label,
                                        std::function<void()> promote) override;

private:
    Container* m_session;
};

}  // namespace sorvantik
