/*
 * Tests the way of a legal document from JSON to rich text: parser, loader, provider and HTML. The
 * parser and HTML tests start from JSON literals, while the loader and provider tests use the
 * shipped resources or a temporary bundle folder. The HTML tests do not compare markup; they lay
 * the result out in a QTextDocument and read margins, weights and tables from it. So they check
 * what Qt makes of the markup.
 */
#include "app/core/legal/legal_doc.h"
#include "app/core/legal/legal_doc_html.h"
#include "app/core/legal/legal_doc_loader.h"
#include "app/core/legal/legal_providers.h"
#include "packages/core/app_error.h"
#include "packages/core/time/calendar_day.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Uses EXPECT, as ASSERT cannot be used in a function that returns a value. A literal that is no
// object is reported with its text, and the caller goes on with an empty object.
QJsonObject json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    EXPECT_TRUE(document.isObject()) << text;
    return document.object();
}

// A document around one section holding the given block objects.
QByteArray withBlocks(const QByteArray& blocks)
{
    // Everything around the blocks is valid, so a failure can only come from the blocks. They are
    // inserted as raw JSON, and several may be given with commas between them.
    return R"({"dokument":"terms","fassung":"2026-12-01","titel":"T","abschnitte":[{"id":"a","label":"A","bloecke":[)"
           + blocks + "]}]}";
}

// Folds error type and message into one string, so a single comparison checks both. The expected
// type gives its bare message, another exception a prefixed one, and no exception "kein Fehler".
// Handlers are tried in order, so the one for E has to come before the general one.
template<typename E>
QString failureOf(const QByteArray& text)
{
    try {
        LegalDoc::fromJson(json(text.constData()));
    } catch (const E& error) {
        return error.message();
    } catch (const std::exception& other) {
        return QStringLiteral("anderer Fehler: ") + QString::fromUtf8(other.what());
    }
    return QStringLiteral("kein Fehler");
}

TEST(LegalDocParserTest, RefusesWhatTheFormatDoesNotAllowWithItsMessage)
{
    struct Case
    {
        QByteArray document;
        QString message;
    };
    // A missing key shows up in two ways: where a known value is expected it is reported as
    // "null", where a text or list is expected as the wrong type. Numbers are not converted, so
    // 20261201 is no text. "href" is type-checked although LegalSpan has no field for it. The last
    // case puts the bad block two boxes deep, to show that the check reaches nested blocks.
    const Case cases[] = {
        {R"({"dokument":"agb","fassung":"x","titel":"T","abschnitte":[]})", R"(LegalDoc: unbekanntes Dokument "agb")"},
        {R"({"fassung":"x","titel":"T","abschnitte":[]})", R"(LegalDoc: unbekanntes Dokument "null")"},
        {R"({"dokument":"terms","titel":"T","abschnitte":[]})", R"(LegalDoc: "fassung" ist kein Text)"},
        {R"({"dokument":"terms","fassung":20261201,"titel":"T","abschnitte":[]})",
         R"(LegalDoc: "fassung" ist kein Text)"},
        {R"({"dokument":"terms","fassung":"x","titel":"T","abschnitte":{}})",
         R"(LegalDoc: "abschnitte" ist keine Liste)"},
        {R"({"dokument":"terms","fassung":"x","titel":"T","abschnitte":[1]})",
         R"(LegalDoc: ein Eintrag von "abschnitte" ist kein Objekt)"},
        {R"({"dokument":"terms","fassung":"x","titel":"T","abschnitte":[{"id":"a","bloecke":[]}]})",
         R"(LegalDoc: "label" ist kein Text)"},
        {withBlocks(R"({"art":"bild"})"), R"(LegalDoc: unbekannte Block-Art "bild")"},
        {withBlocks(R"({"spans":[]})"), R"(LegalDoc: unbekannte Block-Art "null")"},
        {withBlocks(R"({"art":"absatz","rolle":"fett","spans":[]})"), R"(LegalDoc: unbekannte Absatz-Rolle "fett")"},
        {withBlocks(R"({"art":"liste","stil":"zahl","punkte":[]})"), R"(LegalDoc: unbekannter Listen-Stil "zahl")"},
        {withBlocks(R"({"art":"absatz","spans":[{"text":"a","href":5}]})"), R"(LegalDoc: "href" ist kein Text)"},
        {withBlocks(R"({"art":"absatz","spans":[{"betont":true}]})"), R"(LegalDoc: "text" ist kein Text)"},
        {withBlocks(R"({"art":"absatz"})"), R"(LegalDoc: "spans" ist keine Liste)"},
        {withBlocks(R"({"art":"liste","punkte":[{"text":"a"}]})"),
         R"(LegalDoc: ein Eintrag von "punkte" ist keine Liste)"},
        {withBlocks(R"({"art":"kasten","bloecke":["a"]})"), R"(LegalDoc: ein Eintrag von "bloecke" ist kein Objekt)"},
        {withBlocks(R"({"art":"kasten","bloecke":[{"art":"kasten","bloecke":[{"art":"tabelle"}]}]})"),
         R"(LegalDoc: unbekannte Block-Art "tabelle")"},
    };
    for (const Case& c : cases) {
        // The document is printed on failure, because several cases share the same message.
        EXPECT_EQ(failureOf<FormatException>(c.document), c.message) << c.document.constData();
    }
}

TEST(LegalDocParserTest, ReadsEveryBlockKindWithTheFormatsLenientCorners)
{
    // A null role, style or "href" counts as absent, and empty span lists, items and lists are
    // accepted.
    const LegalDoc doc = LegalDoc::fromJson(json(withBlocks(R"(
        {"art":"absatz","rolle":null,"spans":[{"text":"a","betont":"true"},{"text":"b","betont":true,"href":"x"},
                                              {"text":"c","href":null}]},
        {"art":"absatz","rolle":"zwischentitel","spans":[]},
        {"art":"absatz","rolle":"gedaempft","spans":[]},
        {"art":"liste","stil":null,"punkte":[[{"text":"eins"}],[]]},
        {"art":"liste","stil":"strich","punkte":[]},
        {"art":"kasten","bloecke":[{"art":"kasten","bloecke":[{"art":"absatz","spans":[{"text":"innen"}]}]}]})")
                                                     .constData()));
    ASSERT_EQ(doc.abschnitte.size(), 1);
    const std::vector<LegalBlock>& blocks = doc.abschnitte.front().bloecke;
    // Stops the test here, since the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(blocks.size(), 6u);
    const auto& plain = std::get<LegalParagraph>(blocks[0].kind);
    EXPECT_FALSE(plain.zwischentitel || plain.gedaempft);
    // "a" is not emphasised because its "betont" is the text "true" and not the JSON value; "b"
    // is. "href" leaves no trace in the spans.
    EXPECT_EQ(
        plain.spans,
        (QList<LegalSpan>{{QStringLiteral("a"), false}, {QStringLiteral("b"), true}, {QStringLiteral("c"), false}}));
    EXPECT_TRUE(std::get<LegalParagraph>(blocks[1].kind).zwischentitel);
    EXPECT_TRUE(std::get<LegalParagraph>(blocks[2].kind).gedaempft);
    EXPECT_FALSE(std::get<LegalList>(blocks[3].kind).strich);
    // The empty second item is kept and counted.
    EXPECT_EQ(std::get<LegalList>(blocks[3].kind).punkte.size(), 2);
    EXPECT_TRUE(std::get<LegalList>(blocks[4].kind).strich);
    const auto& outer = std::get<LegalCallout>(blocks[5].kind);
    ASSERT_EQ(outer.bloecke.size(), 1u);
    const auto& inner = std::get<LegalCallout>(outer.bloecke.front().kind);
    EXPECT_EQ(std::get<LegalParagraph>(inner.bloecke.front().kind).spans.front().text, QStringLiteral("innen"));
}

// A bundle folder holding the given text at a document's asset path.
class Bundle
{
public:
    // May be called again for the same id: opening for writing alone truncates the file, so the
    // new content replaces the old. The file is closed, and so flushed, when the function ends.
    void put(LegalDocId id, const QByteArray& content)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("assets/legal"));
        QFile file(QDir(m_dir.path()).filePath(legalAssetPath(id)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Catching AppError also covers the StateError and FormatException cases below, as both derive
// from it. Other exceptions escape and fail the test.
QString loadFailure(LegalDocId id, const QString& bundle)
{
    try {
        readLegalDoc(id, bundle);
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("kein Fehler");
}

TEST(LegalDocLoaderTest, TheShippedDocumentsLoadAndCarryAVersionDay)
{
    for (const LegalDocId id : {LegalDocId::terms, LegalDocId::privacy, LegalDocId::impressum}) {
        auto loading = loadLegalDoc(id);
        const LegalDoc doc = test::waitFor(std::move(loading));
        EXPECT_EQ(doc.dokument, documentKey(id));
        EXPECT_FALSE(doc.titel.isEmpty());
        EXPECT_FALSE(doc.abschnitte.isEmpty());
        // The screen builds its closing line from this day, so a shipped document without one
        // would show no "Stand" line.
        EXPECT_TRUE(CalendarDay::tryParse(doc.fassung).has_value()) << doc.fassung.toStdString();
    }
}

TEST(LegalDocLoaderTest, AMissingUnreadableOrForeignAssetFailsTheLoad)
{
    Bundle bundle;
    QFile imprint(QStringLiteral(":/assets/legal/impressum.json"));
    ASSERT_TRUE(imprint.open(QIODevice::ReadOnly));
    const QByteArray imprintText = imprint.readAll();
    bundle.put(LegalDocId::impressum, imprintText);
    // The same valid text under a second id: right for the imprint, foreign for the terms.
    bundle.put(LegalDocId::terms, imprintText);
    // Valid JSON, but an array, so it passes the parser and fails the object check.
    bundle.put(LegalDocId::privacy, "[1, 2]");

    EXPECT_EQ(readLegalDoc(LegalDocId::impressum, bundle.path()).dokument, QStringLiteral("impressum"));
    // The message shows both names of the document: its file is called agb.json, while its key is
    // "terms".
    EXPECT_EQ(loadFailure(LegalDocId::terms, bundle.path()),
              QStringLiteral(R"(assets/legal/agb.json trägt "impressum", erwartet "terms")"));
    EXPECT_THROW(readLegalDoc(LegalDocId::terms, bundle.path()), StateError);
    EXPECT_EQ(loadFailure(LegalDocId::privacy, bundle.path()),
              QStringLiteral("assets/legal/datenschutz.json enthält kein JSON-Objekt."));
    // Overwrites the array with JSON that breaks off after a key. Only the exception type is
    // checked, as the message contains Qt's own error text.
    bundle.put(LegalDocId::privacy, "{\"dokument\": ");
    EXPECT_THROW(readLegalDoc(LegalDocId::privacy, bundle.path()), FormatException);
    // Nothing is put into this bundle, so already opening the file fails.
    Bundle empty;
    EXPECT_EQ(loadFailure(LegalDocId::impressum, empty.path()),
              QStringLiteral("assets/legal/impressum.json lässt sich nicht lesen."));
}

// Counts before reading, so a failed load is counted as well. The shared pointer keeps the counter
// alive as long as the coroutine needs it.
QCoro::Task<LegalDoc> countedLoad(std::shared_ptr<int> loads, QString bundle, LegalDocId id)
{
    ++*loads;
    co_return readLegalDoc(id, bundle);
}

TEST(LegalDocProviderTest, EachDocumentIsLoadedOnceAndAFailureStaysUntilRefreshed)
{
    auto bundle = std::make_shared<Bundle>();
    auto loads = std::make_shared<int>(0);
    const QString path = bundle->path();
    // The override points at a bundle that is still empty, so the first load has to fail.
    Container container({legalDocProvider(LegalDocId::impressum).overrideWith([loads, path](Ref&) {
        return countedLoad(loads, path, LegalDocId::impressum);
    })});
    // Reading the provider is what starts the load; later polls read the same member.
    const auto settled = [&] { return !container.read(legalDocProvider(LegalDocId::impressum)).isLoading(); };
    ASSERT_TRUE(test::waitUntil(settled));
    EXPECT_TRUE(container.read(legalDocProvider(LegalDocId::impressum)).hasError());

    QFile imprint(QStringLiteral(":/assets/legal/impressum.json"));
    ASSERT_TRUE(imprint.open(QIODevice::ReadOnly));
    // From here on a load would succeed, so the error that is still read next proves that no new
    // load was made.
    bundle->put(LegalDocId::impressum, imprint.readAll());
    EXPECT_TRUE(container.read(legalDocProvider(LegalDocId::impressum)).hasError());
    EXPECT_EQ(*loads, 1);

    // Discards the kept failure; the next read loads again and finds the file, which brings the
    // count to 2.
    container.invalidate(legalDocProvider(LegalDocId::impressum));
    ASSERT_TRUE(test::waitUntil([&] { return container.read(legalDocProvider(LegalDocId::impressum)).hasValue(); }));
    EXPECT_EQ(container.read(legalDocProvider(LegalDocId::impressum)).valueOrNull()->dokument,
              QStringLiteral("impressum"));
    EXPECT_EQ(*loads, 2);
    // One more read after the success, to show that a loaded value is kept too.
    container.read(legalDocProvider(LegalDocId::impressum));
    EXPECT_EQ(*loads, 2);
    // Another member is another document.
    ASSERT_TRUE(test::waitUntil([&] { return container.read(legalDocProvider(LegalDocId::terms)).hasValue(); }));
    // The terms have no override, so this member runs the real loader on the shipped asset.
    EXPECT_EQ(container.read(legalDocProvider(LegalDocId::terms)).valueOrNull()->dokument, QStringLiteral("terms"));
}

// The laid-out blocks of a rendered document, by their text.
struct Rendered
{
    explicit Rendered(const QString& html) { document.setHtml(html); }
    // Compares the whole text of a block and returns the first match, so each text looked up has
    // to be unique in the document.
    QTextBlock find(const QString& text) const
    {
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.text() == text) {
                return block;
            }
        }
        // Reports the failure without leaving the test; the invalid block returned has default
        // formats, so the checks on it can fail as well.
        ADD_FAILURE() << "kein Block " << text.toStdString();
        return {};
    }
    // The blocks handed out refer to this document, so it must outlive them.
    QTextDocument document;
};

TEST(LegalDocHtmlTest, SpacingWeightsMarkersAndBoxesFollowTheBlocks)
{
    const LegalDoc doc = LegalDoc::fromJson(json(R"({"dokument":"terms","fassung":"2026-12-01","titel":"T",
        "abschnitte":[
          {"id":"a","label":"Erster","bloecke":[
            {"art":"absatz","spans":[{"text":"Direkt"}]},
            {"art":"absatz","spans":[{"text":"Danach "},{"text":"betont","betont":true}]},
            {"art":"absatz","rolle":"gedaempft","spans":[{"text":"Leise"}]},
            {"art":"liste","stil":"strich","punkte":[[{"text":"Strichpunkt"}]]},
            {"art":"liste","punkte":[[{"text":"Kugelpunkt"}]]},
            {"art":"kasten","bloecke":[{"art":"absatz","spans":[{"text":"Im Kasten"}]},
                                       {"art":"kasten","bloecke":[{"art":"absatz","spans":[{"text":"Ganz innen"}]}]}]}]},
          {"id":"b","label":"Zweiter <b>","bloecke":[{"art":"absatz","rolle":"zwischentitel","spans":[{"text":"Unter"}]}]}]})"));
    // A colour unlike any default, so finding it proves that it came from the argument.
    const LegalDocColors colors{QColor(0x11, 0x22, 0x33)};
    const Rendered rendered(legalDocHtml(doc, colors, QStringLiteral("Stand: 01.12.2026")));

    const QTextBlock heading = rendered.find(QStringLiteral("Erster"));
    EXPECT_EQ(heading.blockFormat().topMargin(), 24);
    EXPECT_EQ(heading.blockFormat().bottomMargin(), 8);
    EXPECT_EQ(heading.charFormat().fontWeight(), 700);
    // First block of its section, so no space is added to the heading's bottom margin of 8.
    EXPECT_EQ(rendered.find(QStringLiteral("Direkt")).blockFormat().topMargin(), 0);
    const QTextBlock next = rendered.find(QStringLiteral("Danach betont"));
    EXPECT_EQ(next.blockFormat().topMargin(), 8);
    EXPECT_EQ(next.blockFormat().lineHeight(), 145);
    QList<int> weights;
    // Each run of equal formatting is one fragment: "Danach " with 400 and "betont" with 600.
    for (auto it = next.begin(); !it.atEnd(); ++it) {
        weights.append(it.fragment().charFormat().fontWeight());
    }
    EXPECT_EQ(weights, (QList<int>{400, 600}));
    EXPECT_EQ(rendered.find(QStringLiteral("Leise")).charFormat().foreground().color(), colors.muted);
    // Both trailing spaces have to survive, which they would not if HTML collapsed them.
    EXPECT_TRUE(rendered.document.toPlainText().contains(QStringLiteral("–  ")));
    EXPECT_TRUE(rendered.document.toPlainText().contains(QStringLiteral("•  ")));
    // First block of a box sits at its top; a box inside a box is a table inside a table.
    const QTextBlock boxed = rendered.find(QStringLiteral("Im Kasten"));
    EXPECT_EQ(boxed.blockFormat().topMargin(), 0);
    // currentTable gives the innermost table around the cursor.
    QTextTable* inner = QTextCursor(rendered.find(QStringLiteral("Ganz innen"))).currentTable();
    ASSERT_NE(inner, nullptr);
    // The cast gives null when the parent frame is no table, which would mean that the boxes were
    // not nested.
    auto* outer = qobject_cast<QTextTable*>(inner->parentFrame());
    ASSERT_NE(outer, nullptr);
    // The box's first paragraph lies directly in the outer table, not in one of its own.
    EXPECT_EQ(QTextCursor(boxed).currentTable(), outer);
    // The box's look is drawn behind the text: the table itself is full width and has no fill.
    EXPECT_EQ(outer->format().width().type(), QTextLength::PercentageLength);
    EXPECT_EQ(outer->format().background().style(), Qt::NoBrush);
    EXPECT_EQ(outer->format().cellPadding(), 16);
    // Found by its literal "<b>", which shows that the label was escaped; read as a tag it would
    // be gone from the text.
    EXPECT_EQ(rendered.find(QStringLiteral("Zweiter <b>")).blockFormat().topMargin(), 24);
    // The subheading is the first block of its section and still keeps its 16.
    EXPECT_EQ(rendered.find(QStringLiteral("Unter")).blockFormat().topMargin(), 16);
    const QTextBlock closing = rendered.find(QStringLiteral("Stand: 01.12.2026"));
    EXPECT_EQ(closing.blockFormat().topMargin(), 24);
    EXPECT_EQ(closing.charFormat().foreground().color(), colors.muted);
    // The closing line appears once for the document, not once for each of its two sections.
    EXPECT_EQ(rendered.document.toPlainText().count(QStringLiteral("Stand:")), 1);
}

}  // namespace
}  // namespace sorvantik
