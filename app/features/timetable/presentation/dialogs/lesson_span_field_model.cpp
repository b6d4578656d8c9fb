/*
 * Keeps the chips of a lesson length in step with the place, the caller's length and the class
 * name. Each input, including results from the watched provider, is stored and ends in render(),
 * which computes a new choice, compares it with the last one and emits only the signals concerned.
 * A user's choice goes straight to the callback, and the caller has to return it through
 * setLength() before the chips show it. When the computed length differs from the caller's, one
 * correction is queued for after the frame.
 */
#include "app/features/timetable/presentation/dialogs/lesson_span_field_model.h"

#include "app/core/router/router_providers.h"
#include "packages/injection/container.h"

#include <QVariantMap>

namespace sorvantik {

namespace {

QVariantList chipItems(const QList<SpanChip>& chips)
{
    QVariantList items;
    for (const SpanChip& chip : chips) {
        items.append(QVariantMap{{QStringLiteral("value"), chip.value},
                                 {QStringLiteral("label"), chip.label},
                                 {QStringLiteral("tooltip"), chip.tooltip},
                                 {QStringLiteral("enabled"), chip.enabled}});
    }
    return items;
}

}  // namespace

LessonSpanFieldModel::LessonSpanFieldModel(Container& container, QString className, Callback onChanged, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_frames(container.read(frameSchedulerProvider))
    , m_className(std::move(className))
    , m_onChanged(std::move(onChanged))
{
}

void LessonSpanFieldModel::setQuery(const LessonSpanOptionsKey& query)
{
    if (m_query == query) {
        return;
    }
    m_query = query;
    // The old place's options go before anything is rendered, so its chips disappear and no length
    // is corrected against them while the new place loads.
    m_state = State::Loading;
    m_options.reset();
    Q_EMIT stateChanged();
    render();
    if (m_container.isDisposed()) {
        return;
    }
    // The new place is watched before the old one is let go, so a shared place is not rebuilt.
    Subscription next = m_container.listen(
        lessonSpanOptionsProvider(query),
        [this](const AsyncValue<LessonSpanOptions>*, const AsyncValue<LessonSpanOptions>& options) {
            receive(options);
        },
        [this](const std::exception_ptr& error) { receive(AsyncValue<LessonSpanOptions>::error(error)); }, true);
    m_watch = std::move(next);
}

void LessonSpanFieldModel::receive(const AsyncValue<LessonSpanOptions>& options)
{
    State state = State::Loading;
    // A result that is still loading counts as Loading even if it carries an earlier value or
    // error. The options are left alone in that case, so chips already read for this place stay
    // visible during a reload.
    if (options.hasError() && !options.isLoading()) {
        state = State::Failed;
        m_options.reset();
    } else if (!options.isLoading() && options.hasValue()) {
        state = State::Ready;
        m_options = *options.valueOrNull();
    }
    if (state != m_state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
    // Needed even when the state is the same, since going from Ready to Ready can bring different
    // options.
    render();
}

void LessonSpanFieldModel::setLength(std::optional<int> length)
{
    if (length == m_length) {
        return;
    }
    m_length = length;
    render();
}

void LessonSpanFieldModel::setOwnLength(std::optional<int> ownLength)
{
    if (ownLength == m_ownLength) {
        return;
    }
    m_ownLength = ownLength;
    render();
}

void LessonSpanFieldModel::setClassName(const QString& className)
{
    if (className == m_className) {
        return;
    }
    m_className = className;
    render();
}

void LessonSpanFieldModel::render()
{
    // Without options (loading or failed) the caller's length stays as it is.
    LessonSpanChoice choice =
        m_options ? lessonSpanChoice(*m_options, m_length, m_ownLength, m_className) : LessonSpanChoice{};
    // Both comparisons need the previous choice, so they come before the move into m_choice. The
    // split follows the NOTIFY signals of the properties: a new selection alone does not make QML
    // rebuild the chip lists.
    const bool chips =
        choice.segments != m_choice.segments || choice.beyond != m_choice.beyond || choice.reason != m_choice.reason;
    const bool selection = choice.selectedSegment != m_choice.selectedSegment
                           || choice.showBeyond != m_choice.showBeyond || choice.followLine != m_choice.followLine
                           || choice.clamped != m_choice.clamped;
    // Stored before the signals, because their handlers read the getters at once.
    m_choice = std::move(choice);
    if (chips) {
        Q_EMIT chipsChanged();
    }
    if (selection) {
        Q_EMIT selectionChanged();
    }
    // A length of 3 where at most 2 fit is sent back as 2. Where nothing fits, the caller gets an
    // empty length, and a caller without a length is given one as soon as something fits.
    if (m_options && m_choice.clamped != m_length) {
        clampAfterFrame();
    }
}

void LessonSpanFieldModel::clampAfterFrame()
{
    // Several renders before the frame share one queued correction.
    if (m_clampPending || !m_frames) {
        return;
    }
    m_clampPending = true;
    m_frames->afterFrame(this, [this] {
        // Cleared before the callback, which may call setLength(); the render that follows can
        // then queue a further correction.
        m_clampPending = false;
        // Decided again now: the options or the caller's length may have moved on meanwhile.
        if (m_options && m_choice.clamped != m_length && m_onChanged) {
            m_onChanged(m_choice.clamped);
        }
    });
}

QVariantList LessonSpanFieldModel::segments() const
{
    return chipItems(m_choice.segments);
}

QVariant LessonSpanFieldModel::selectedSegment() const
{
    return m_choice.selectedSegment ? QVariant(*m_choice.selectedSegment) : QVariant();
}

QVariantList LessonSpanFieldModel::beyond() const
{
    return chipItems(m_choice.beyond);
}

QVariant LessonSpanFieldModel::selectedBeyond() const
{
    // Returns short lengths too; showBeyond() decides whether the second row is visible at all.
    return m_length ? QVariant(*m_length) : QVariant();
}

void LessonSpanFieldModel::chooseSegment(const QVariant& value)
{
    const int length = value.toInt();
    if (!m_onChanged) {
        return;
    }
    // The marker -1 must never reach the caller as a length, so it is replaced by the smallest
    // longer length, such as 5 out of 5 and 6, or dropped when there is none.
    if (length == kMoreSpanChip) {
        if (const std::optional<int> first = m_choice.firstBeyond()) {
            m_onChanged(*first);
        }
        return;
    }
    m_onChanged(length);
}

void LessonSpanFieldModel::chooseBeyond(const QVariant& value)
{
    if (m_onChanged) {
        m_onChanged(value.toInt());
    }
}

}  // namespace sorvantik
