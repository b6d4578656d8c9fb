/*
 * Holds the choices of the view options dialog and sends changes to the seating plan controller of
 * the class. The choices are copied once from the first plan state, then changed locally before
 * the controller is called, so the dialog answers at once. Names and metric are passed on without
 * waiting for an outcome, while a room change is awaited. If that fails, the room choices are read
 * back from the controller.
 */
#include "app/features/students/presentation/seating/seating_view_options_model.h"

#include "app/core/result/write_outcome_feedback.h"
#include "app/core/theme/material_icon.h"
#include "app/features/students/seating_plan/seating_plan_providers.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace sorvantik {

namespace {

// The order has to match sizeTexts, because the same index selects the text and the code: index 2
// is "Groß" and "L".
const QStringList sizeCodes{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};

}  // namespace

SeatingViewOptionsModel::SeatingViewOptionsModel(QObject* parent)
    : ViewModel(parent)
{
}

// The first non-empty id is final. An empty id is ignored, and after "a" has been set a later "b"
// is ignored too, so there is only ever one watch.
void SeatingViewOptionsModel::setClassId(const QString& classId)
{
    if (classId == m_classId || !m_classId.isEmpty()) {
        return;
    }
    m_classId = classId;
    Q_EMIT classIdChanged();
    watch(seatingPlanControllerProvider(m_classId), [this](const SeatingPlanState& state) {
        // Later plan states are skipped, so they cannot overwrite a choice the user has just made.
        if (m_copied) {
            return;
        }
        m_copied = true;
        m_nameFormat = state.nameFormat;
        m_metric = state.metricToShow;
        m_roomSize = state.room.sizeCode();
        m_portrait = state.room.isPortrait();
        Q_EMIT choicesChanged();
    });
}

// Gives -1 for a size code that is not in the list, which selects no entry.
int SeatingViewOptionsModel::sizeIndex() const
{
    return int(sizeCodes.indexOf(m_roomSize));
}

// Describes the room of the current choices, which may still be on its way to being stored. lround
// rounds halves away from zero, so 12.5 is shown as 13.
QString SeatingViewOptionsModel::roomHint() const
{
    const SeatingRoom room = SeatingRoom::byPresetCode(SeatingRoom::codeFor(m_portrait, m_roomSize));
    return QString::number(std::lround(room.width())) + QStringLiteral(" × ")
           + QString::number(std::lround(room.height()));
}

// The position is cast to NameFormat in chooseName, so the texts have to follow the order of the
// enumerators.
QStringList SeatingViewOptionsModel::nameTexts() const
{
    return {QStringLiteral("Vorname Nachname"), QStringLiteral("Nachname, Vorname"), QStringLiteral("Vorname"),
            QStringLiteral("Nachname")};
}

// The same rule holds for SeatMetric; chooseMetric casts the position.
QStringList SeatingViewOptionsModel::metricTexts() const
{
    return {QStringLiteral("Keine"), QStringLiteral("Ø Mitarbeit"), QStringLiteral("Ø Mündlich"),
            QStringLiteral("Ø Schriftlich"), QStringLiteral("Ø Gesamt")};
}

QStringList SeatingViewOptionsModel::sizeTexts() const
{
    return {QStringLiteral("Klein"), QStringLiteral("Standard"), QStringLiteral("Groß")};
}

QVariantList SeatingViewOptionsModel::orientationItems(double width) const
{
    // The limit itself still shows labels: 190 gives icon and text, 189 only the icon. The tooltip
    // keeps the full word in both cases.
    const bool iconsOnly = width < iconOnlyChipsBelow;
    return {
        QVariantMap{{QStringLiteral("value"), false},
                    {QStringLiteral("label"), iconsOnly ? QString() : QStringLiteral("Quer")},
                    {QStringLiteral("tooltip"), QStringLiteral("Querformat")},
                    {QStringLiteral("icon"), iconText(materialIcon<"stay_current_landscape">())}},
        QVariantMap{{QStringLiteral("value"), true},
                    {QStringLiteral("label"), iconsOnly ? QString() : QStringLiteral("Hoch")},
                    {QStringLiteral("tooltip"), QStringLiteral("Hochformat")},
                    {QStringLiteral("icon"), iconText(materialIcon<"stay_current_portrait">())}},
    };
}

// Ignores an index outside the enum, since casting it would give a value with no meaning, and an
// index that is already chosen.
void SeatingViewOptionsModel::chooseName(int index)
{
    Container* current = container();
    if (current == nullptr || index < 0 || index > int(NameFormat::lastOnly) || index == nameIndex()) {
        return;
    }
    m_nameFormat = NameFormat(index);
    Q_EMIT choicesChanged();
    current->notifier(seatingPlanControllerProvider(m_classId))->setNameFormat(m_nameFormat);
}

void SeatingViewOptionsModel::chooseMetric(int index)
{
    Container* current = container();
    if (current == nullptr || index < 0 || index > int(SeatMetric::total) || index == metricIndex()) {
        return;
    }
    m_metric = SeatMetric(index);
    Q_EMIT choicesChanged();
    current->notifier(seatingPlanControllerProvider(m_classId))->setMetric(m_metric);
}

// The size code is combined with the current orientation, because the room is stored as one code.
// Choosing index 0 while portrait is set writes codeFor(true, "S").
void SeatingViewOptionsModel::chooseSize(int index)
{
    if (index < 0 || index >= sizeCodes.size()) {
        return;
    }
    m_roomSize = sizeCodes.at(index);
    Q_EMIT choicesChanged();
    detach(writeRoom(SeatingRoom::codeFor(m_portrait, m_roomSize), sizeFailed), LogArea::seating,
           QStringLiteral("Raumgröße speichern"));
}

void SeatingViewOptionsModel::choosePortrait(bool portrait)
{
    m_portrait = portrait;
    Q_EMIT choicesChanged();
    detach(writeRoom(SeatingRoom::codeFor(m_portrait, m_roomSize), orientationFailed), LogArea::seating,
           QStringLiteral("Ausrichtung speichern"));
}

// The strings are taken by value because the coroutine continues after the caller's temporaries
// are gone.
QCoro::Task<void> SeatingViewOptionsModel::writeRoom(QString code, QString failureText)
{
    Container* current = container();
    if (current == nullptr) {
        co_return;
    }
    // The dialog may be closed during the write, so the model is tested before it is used again.
    const QPointer<SeatingViewOptionsModel> self = this;
    const std::shared_ptr<SeatingPlanController> plan = current->notifier(seatingPlanControllerProvider(m_classId));
    const bool ok = co_await bindOutcome(this, plan->setRoomSize(code), failureText);
    // The plan shows the stored room again after a failure; the choices follow it.
    if (!ok && self) {
        self->followStoredRoom();
    }
}

// Takes size and orientation back from the controller. If "L" was chosen and "M" is stored,
// sizeIndex goes from 2 to 1.
void SeatingViewOptionsModel::followStoredRoom()
{
    Container* current = container();
    if (current == nullptr) {
        return;
    }
    const SeatingRoom room = current->read(seatingPlanControllerProvider(m_classId)).room;
    // Nothing is emitted when the choices already agree with the stored room.
    if (room.sizeCode() == m_roomSize && room.isPortrait() == m_portrait) {
        return;
    }
    m_roomSize = room.sizeCode();
    m_portrait = room.isPortrait();
    Q_EMIT choicesChanged();
}

}  // namespace sorvantik
