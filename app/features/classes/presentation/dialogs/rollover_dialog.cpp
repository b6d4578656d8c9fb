/*
 * Builds the texts of the new school year notice, shows it and translates the value it closes with
 * into a RolloverChoice. The number of classes from the previous year decides the form: with none
 * there is no offer to promote, neither in the text nor in the answer.
 */
#include "app/features/classes/presentation/dialogs/rollover_dialog.h"

#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"

#include <QVariantMap>

namespace sorvantik {

RolloverDialogModel::RolloverDialogModel(QString newLabel, int classCount, QString previousLabel, QObject* parent)
    : QObject(parent)
    , m_newLabel(std::move(newLabel))
    , m_classCount(classCount)
    , m_previousLabel(std::move(previousLabel))
{
}

// One paragraph about the new year, and a second with the offer when there are classes to promote.
QStringList RolloverDialogModel::paragraphs() const
{
    QStringList paragraphs{QStringLiteral("Die App zeigt jetzt das Schuljahr ") + m_newLabel
                           + QStringLiteral(". Deine bisherigen Klassen bleiben unter dem Jahres-Umschalter in der "
                                            "Klassenübersicht erreichbar.")};
    if (canPromote()) {
        // Shared by singular and plural, as both sentences go on the same way: a count of 1 gives
        // "Deine Klasse aus", a count of 3 gives "Deine 3 Klassen aus".
        const QString rest = QStringLiteral(" kannst du jetzt mit Namensliste, Einstellungen und Sitzplan übernehmen. "
                                            "Noten bleiben im alten Jahr.");
        paragraphs.append(m_classCount == 1 ? QStringLiteral("Deine Klasse aus ") + m_previousLabel + rest
                                            : QStringLiteral("Deine ") + QString::number(m_classCount)
                                                  + QStringLiteral(" Klassen aus ") + m_previousLabel + rest);
    }
    return paragraphs;
}

QString RolloverDialogModel::promoteGlyph() const
{
    return iconText(materialIcon<"upgrade">());
}

// The strings have to match what the dialog's actions close with. Anything else, a dismissal
// included, falls through to the default at the end.
RolloverChoice rolloverAnswer(const std::optional<QVariant>& closedWith, bool canPromote)
{
    if (closedWith) {
        const QString value = closedWith->toString();
        // Without an offer "promote" is not accepted and ends as understood, so a caller never
        // starts a promotion with no classes.
        if (value == QLatin1String("promote") && canPromote) {
            return RolloverChoice::promote;
        }
        if (value == QLatin1String("later")) {
            return RolloverChoice::later;
        }
        if (value == QLatin1String("understood")) {
            return RolloverChoice::understood;
        }
    }
    return canPromote ? RolloverChoice::later : RolloverChoice::understood;
}

QCoro::Task<RolloverChoice> showRolloverDialog(QObject* context, QString newLabel, int classCount,
                                               QString previousLabel)
{
    auto* model = new RolloverDialogModel(std::move(newLabel), classCount, std::move(previousLabel));
    DialogDescription description;
    description.title = model->title();
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/RolloverContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/RolloverActions.qml"));
    description.model = model;
    // The model has no parent; the dialog disposes of it on closing.
    description.options.disposeOnClose = {model};
    // Worked out before the wait, since the model may no longer be asked afterwards. The condition
    // has to stay the same as in RolloverDialogModel::canPromote().
    const bool canPromote = classCount > 0;
    const std::optional<QVariant> closedWith =
        co_await DialogHelper::showResponsiveDialog(context, std::move(description));
    co_return rolloverAnswer(closedWith, canPromote);
}

}  // namespace sorvantik
