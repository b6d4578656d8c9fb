/*
 * Edits a list of draft rows by position and derives the rest from it. Nothing derived is stored:
 * grid() and invalid() each run the validation again and pick one alternative of its result, and
 * addRow() asks addRowVerdict() before it appends. An edit with an index outside the list changes
 * nothing and sends no signal.
 */
#include "app/features/timetable/presentation/timegrid_editor/timegrid_editor_model.h"

namespace sorvantik {

namespace {

constexpr int kDefaultGap = 5;
constexpr int kLastMinute = 1439;
constexpr int kDefaultPeriods = 8;

}  // namespace

QList<TimegridDraftRow> TimegridEditorModel::rowsOf(const std::vector<TimegridUnitEntity>& units)
{
    QList<TimegridDraftRow> rows = Timegrid::draftOf(units);
    if (rows.isEmpty()) {
        rows = Timegrid::synthetic(kDefaultPeriods).draft();
    }
    return rows;
}

std::optional<Timegrid> TimegridEditorModel::grid() const
{
    TimegridValidation result = validation();
    if (auto* valid = std::get_if<TimegridValid>(&result)) {
        return std::move(valid->grid);
    }
    return std::nullopt;
}

std::optional<TimegridInvalid> TimegridEditorModel::invalid() const
{
    TimegridValidation result = validation();
    if (auto* invalid = std::get_if<TimegridInvalid>(&result)) {
        return std::move(*invalid);
    }
    return std::nullopt;
}

// Proposes the next row from the last row's length and the gap before it. Rows 8:00–8:45 and
// 8:50–9:35 give length 45 and gap 5, so the proposal is 9:40–10:25.
AddRowVerdict TimegridEditorModel::addRowVerdict() const
{
    if (m_rows.isEmpty()) {
        return AddRowPossible{};
    }
    const TimegridDraftRow& last = m_rows.last();
    // Without a positive length there is nothing to continue from, so a row can still be added but
    // carries no computed times.
    if (!last.start || !last.end || *last.end <= *last.start) {
        return AddRowPossible{};
    }
    const int length = last.end->minutes() - last.start->minutes();
    int gap = kDefaultGap;
    if (m_rows.size() >= 2) {
        const std::optional<ClockTime>& previousEnd = m_rows[m_rows.size() - 2].end;
        // Back-to-back rows give a gap of 0, which is kept. A missing previous end or an overlap
        // leaves the default of 5.
        if (previousEnd && *last.start >= *previousEnd) {
            gap = last.start->minutes() - previousEnd->minutes();
        }
    }
    const int start = last.end->minutes() + gap;
    const int end = start + length;
    // The length is positive here, so checking the end covers the start too. A last row
    // 22:30–23:15 with gap 5 would end at minute 1445, past 1439, and yields DayEnded{45}.
    if (end > kLastMinute) {
        return DayEnded{length};
    }
    return AddRowPossible{TimegridDraftRow{ClockTime::fromMinutes(start), ClockTime::fromMinutes(end)}};
}

std::optional<int> TimegridEditorModel::breakBefore(int index) const
{
    if (index <= 0 || index >= m_rows.size()) {
        return std::nullopt;
    }
    const std::optional<ClockTime>& previousEnd = m_rows[index - 1].end;
    const std::optional<ClockTime>& start = m_rows[index].start;
    if (!previousEnd || !start) {
        return std::nullopt;
    }
    const int minutes = start->minutes() - previousEnd->minutes();
    // 0 is a real answer, two rows without a break, and differs from none.
    return minutes >= 0 ? std::optional<int>(minutes) : std::nullopt;
}

void TimegridEditorModel::replaceWith(const std::vector<TimegridUnitEntity>& units)
{
    m_rows = rowsOf(units);
    Q_EMIT changed();
}

void TimegridEditorModel::setRowStart(int index, const QString& text)
{
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    // The signal follows even when the parsed time equals the old one.
    m_rows[index].start = ClockTime::tryParse(text);
    Q_EMIT changed();
}

void TimegridEditorModel::setRowEnd(int index, const QString& text)
{
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    m_rows[index].end = ClockTime::tryParse(text);
    Q_EMIT changed();
}

void TimegridEditorModel::removeRow(int index)
{
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    // The rows behind it move up by one, so an index held from before now means another row.
    m_rows.removeAt(index);
    Q_EMIT changed();
}

void TimegridEditorModel::addRow()
{
    const AddRowVerdict verdict = addRowVerdict();
    const auto* possible = std::get_if<AddRowPossible>(&verdict);
    if (possible == nullptr) {
        return;
    }
    m_rows.append(possible->row);
    Q_EMIT changed();
}

}  // namespace sorvantik
