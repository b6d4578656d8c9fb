/*
 * Turns the statistic cards into keyed rows for a list view and works out where the cards sit. The
 * contents go through setCards(), while the layout is static and depends only on index, width and
 * window kind, so it can be asked for before cards exist.
 */
#include "app/features/students/presentation/stat_card_list_model.h"

#include <array>

namespace sorvantik {

namespace {

struct CardRow
{
    int first;
    int count;
    // Space above the row.
    qreal gap;
};

// Together the rows must cover indexes 0 to 8 without a gap. totalHeight() repeats the gaps, so
// change both together.
constexpr std::array<CardRow, 2> kWideRows{{{0, 4, 0}, {4, 5, 12}}};
constexpr std::array<CardRow, 4> kMobileRows{{{0, 2, 0}, {2, 2, 8}, {4, 3, 12}, {7, 2, 8}}};

// Walks down the rows, adding up gaps and heights until one holds the index. Mobile card 5 at
// width 320: top = 76 + 8 + 76 + 12 = 172, card width (320 - 16) / 3 = 101.3, column 1, so x =
// 109.3. An index outside the rows gives an empty rectangle.
template<std::size_t N>
QRectF placeIn(const std::array<CardRow, N>& rows, qreal spacing, int index, qreal width)
{
    qreal top = 0;
    for (const CardRow& row : rows) {
        top += row.gap;
        if (index >= row.first && index < row.first + row.count) {
            const qreal cardWidth = (width - spacing * (row.count - 1)) / row.count;
            const int column = index - row.first;
            return QRectF(column * (cardWidth + spacing), top, cardWidth, StatCardListModel::cardHeight);
        }
        top += StatCardListModel::cardHeight;
    }
    return QRectF();
}

}  // namespace

StatCardListModel::StatCardListModel(QObject* parent)
    : KeyedListModel({"title", "value", "secondValue", "tone"}, parent)
{
}

QString StatCardListModel::toneName(StatTone tone)
{
    switch (tone) {
    case StatTone::primary:
        return QStringLiteral("primary");
    case StatTone::error:
        return QStringLiteral("error");
    case StatTone::excused:
        return QStringLiteral("excused");
    case StatTone::late:
        return QStringLiteral("late");
    case StatTone::homework:
        return QStringLiteral("homework");
    case StatTone::material:
        return QStringLiteral("material");
    case StatTone::muted:
        break;
    }
    return QStringLiteral("muted");
}

void StatCardListModel::setCards(QList<StatCard> cards)
{
    if (cards == m_cards) {
        return;
    }
    QList<Row> keyed;
    keyed.reserve(cards.size());
    for (const StatCard& card : cards) {
        // The title is also the row's key; the values follow the order of the names given to the
        // base constructor.
        keyed.append(
            Row{card.title, {card.title, card.value, card.secondValue.value_or(QString()), toneName(card.color)}});
    }
    m_cards = std::move(cards);
    setKeyedRows(std::move(keyed));
}

QRectF StatCardListModel::cardRect(int index, qreal width, bool mobile)
{
    return mobile ? placeIn(kMobileRows, 8, index, width) : placeIn(kWideRows, 12, index, width);
}

qreal StatCardListModel::totalHeight(bool mobile)
{
    return mobile ? 4 * cardHeight + 8 + 12 + 8 : 2 * cardHeight + 12;
}

}  // namespace sorvantik
