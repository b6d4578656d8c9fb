/*
 * Builds a legal document from parsed JSON and rejects it with a FormatException at the first
 * thing that does not fit. LegalDoc::fromJson reads the header texts and then its sections, each
 * section reads its blocks, and blocks read spans. blocks() and LegalBlock::fromJson call each
 * other, so boxes can hold further boxes. The small readers at the top check the JSON type before
 * converting, because Qt's own conversions would turn a wrong type into an empty value. No partial
 * document is returned, and keys not asked for are ignored.
 */
#include "app/core/legal/legal_doc.h"

#include "packages/access/legal_doc_id.h"
#include "packages/core/app_error.h"

#include <QJsonArray>
#include <QJsonValue>

namespace sorvantik {

namespace {

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// The text form of an offending value for a message: a text as it is, anything else as JSON.
QString valueText(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString();
    }
    if (value.isNull() || value.isUndefined()) {
        return QStringLiteral("null");
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // QString::number keeps six significant digits by default, so 1234567 shows as 1.23457e+06 in
    // the message.
    if (value.isDouble()) {
        return QString::number(value.toDouble());
    }
    return value.isArray() ? QStringLiteral("[…]") : QStringLiteral("{…}");
}

// A missing key gives an undefined value and so fails like a wrong type; an empty text passes.
QString text(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    if (!value.isString()) {
        throw FormatException(QStringLiteral("LegalDoc: ") + quoted(key) + QStringLiteral(" ist kein Text"));
    }
    return value.toString();
}

QJsonArray array(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    if (!value.isArray()) {
        throw FormatException(QStringLiteral("LegalDoc: ") + quoted(key) + QStringLiteral(" ist keine Liste"));
    }
    return value.toArray();
}

// The key names the list the entry came from and serves only the message.
QJsonObject entryObject(const QJsonValue& entry, const QString& key)
{
    if (!entry.isObject()) {
        throw FormatException(QStringLiteral("LegalDoc: ein Eintrag von ") + quoted(key)
                              + QStringLiteral(" ist kein Objekt"));
    }
    return entry.toObject();
}

// An optional key: absent and null count as not given.
bool given(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    return !value.isUndefined() && !value.isNull();
}

LegalSpan span(const QJsonObject& map)
{
    LegalSpan result;
    result.text = text(map, QStringLiteral("text"));
    // Only a JSON true counts: a missing key, null, 1 or the text "true" give false, without an
    // error.
    result.betont = map.value(QStringLiteral("betont")) == QJsonValue(true);
    // Links are not rendered; a given one must still be a text.
    if (given(map, QStringLiteral("href")) && !map.value(QStringLiteral("href")).isString()) {
        throw FormatException(QStringLiteral("LegalDoc: ") + quoted(QStringLiteral("href"))
                              + QStringLiteral(" ist kein Text"));
    }
    return result;
}

// For a list point the key passed is punkte, so a bad span there is reported as an entry of
// punkte, not of spans.
QList<LegalSpan> spans(const QJsonArray& entries, const QString& key)
{
    QList<LegalSpan> result;
    result.reserve(entries.size());
    for (const QJsonValue& entry : entries) {
        result.append(span(entryObject(entry, key)));
    }
    return result;
}

std::vector<LegalBlock> blocks(const QJsonObject& map)
{
    const QString key = QStringLiteral("bloecke");
    std::vector<LegalBlock> result;
    // An entry of art kasten comes back here with its own bloecke, so the recursion goes as deep
    // as the JSON nests.
    for (const QJsonValue& entry : array(map, key)) {
        result.push_back(LegalBlock::fromJson(entryObject(entry, key)));
    }
    return result;
}

}  // namespace

LegalBlock LegalBlock::fromJson(const QJsonObject& map)
{
    // A missing art is undefined, matches none of the three kinds and ends in the last throw as
    // "null".
    const QJsonValue art = map.value(QStringLiteral("art"));
    if (art == QJsonValue(QStringLiteral("absatz"))) {
        LegalParagraph paragraph;
        // Absent or null leaves both flags at their defaults; a given rolle sets exactly one of
        // them or is refused.
        if (given(map, QStringLiteral("rolle"))) {
            const QJsonValue rolle = map.value(QStringLiteral("rolle"));
            if (rolle == QJsonValue(QStringLiteral("zwischentitel"))) {
                paragraph.zwischentitel = true;
            } else if (rolle == QJsonValue(QStringLiteral("gedaempft"))) {
                paragraph.gedaempft = true;
            } else {
                throw FormatException(QStringLiteral("LegalDoc: unbekannte Absatz-Rolle ") + quoted(valueText(rolle)));
            }
        }
        paragraph.spans = spans(array(map, QStringLiteral("spans")), QStringLiteral("spans"));
        return LegalBlock{std::move(paragraph)};
    }
    if (art == QJsonValue(QStringLiteral("liste"))) {
        LegalList list;
        if (given(map, QStringLiteral("stil"))) {
            const QJsonValue stil = map.value(QStringLiteral("stil"));
            // strich is the only style known; a list without stil keeps the default.
            if (stil != QJsonValue(QStringLiteral("strich"))) {
                throw FormatException(QStringLiteral("LegalDoc: unbekannter Listen-Stil ") + quoted(valueText(stil)));
            }
            list.strich = true;
        }
        const QString key = QStringLiteral("punkte");
        // Each point is itself a list of spans: [[{"text":"a"}],[]] gives two points, the second
        // one empty.
        for (const QJsonValue& item : array(map, key)) {
            if (!item.isArray()) {
                throw FormatException(QStringLiteral("LegalDoc: ein Eintrag von ") + quoted(key)
                                      + QStringLiteral(" ist keine Liste"));
            }
            list.punkte.append(spans(item.toArray(), key));
        }
        return LegalBlock{std::move(list)};
    }
    if (art == QJsonValue(QStringLiteral("kasten"))) {
        return LegalBlock{LegalCallout{blocks(map)}};
    }
    throw FormatException(QStringLiteral("LegalDoc: unbekannte Block-Art ") + quoted(valueText(art)));
}

LegalSection LegalSection::fromJson(const QJsonObject& map)
{
    LegalSection section;
    section.id = text(map, QStringLiteral("id"));
    section.label = text(map, QStringLiteral("label"));
    section.bloecke = blocks(map);
    return section;
}

LegalDoc LegalDoc::fromJson(const QJsonObject& map)
{
    LegalDoc doc;
    const QJsonValue dokument = map.value(QStringLiteral("dokument"));
    // The name must equal one of the three document keys exactly, case included. It is checked
    // before the other fields, so a wrong document is reported as such and not by a missing field.
    const bool known = dokument.isString()
                       && (dokument.toString() == documentKey(LegalDocId::terms)
                           || dokument.toString() == documentKey(LegalDocId::privacy)
                           || dokument.toString() == documentKey(LegalDocId::impressum));
    if (!known) {
        throw FormatException(QStringLiteral("LegalDoc: unbekanntes Dokument ") + quoted(valueText(dokument)));
    }
    doc.dokument = dokument.toString();
    doc.fassung = text(map, QStringLiteral("fassung"));
    doc.titel = text(map, QStringLiteral("titel"));
    const QString key = QStringLiteral("abschnitte");
    for (const QJsonValue& entry : array(map, key)) {
        doc.abschnitte.append(LegalSection::fromJson(entryObject(entry, key)));
    }
    return doc;
}

}  // namespace sorvantik
