#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <variant>
#include <vector>

namespace sorvantik {

// A run of text, emphasised or not.
struct LegalSpan
{
    QString text;
    bool betont = false;

    friend bool operator==(const LegalSpan&, const LegalSpan&) = default;
};

struct LegalBlock;

// A paragraph; a subheading or a muted paragraph by its role.
struct LegalParagraph
{
    QList<LegalSpan> spans;
    bool zwischentitel = false;
    bool gedaempft = false;

    friend bool operator==(const LegalParagraph&, const LegalParagraph&) = default;
};

// A list of items, with dashes or bullets.
struct LegalList
{
    QList<QList<LegalSpan>> punkte;
    bool strich = false;

    friend bool operator==(const LegalList&, const LegalList&) = default;
};

// A boxed note holding further blocks, boxes included.
struct LegalCallout
{
    std::vector<LegalBlock> bloecke;

    friend bool operator==(const LegalCallout&, const LegalCallout&) = default;
};

// One block of a section: paragraph, list or box.
struct LegalBlock
{
    std::variant<LegalParagraph, LegalList, LegalCallout> kind;

    // Reads a block object by its "art"; throws FormatException.
    static LegalBlock fromJson(const QJsonObject& map);

    friend bool operator==(const LegalBlock&, const LegalBlock&) = default;
};

struct LegalSection
{
    QString id;
    QString label;
    std::vector<LegalBlock> bloecke;

    static LegalSection fromJson(const QJsonObject& map);

    friend bool operator==(const LegalSection&, const LegalSection&) = default;
};

// A legal document as its asset holds it. `fassung` is the version date as written ("YYYY-MM-DD").
struct LegalDoc
{
    QString dokument;
    QString fassung;
    QString titel;
    QList<LegalSection> abschnitte;

    // Reads a document object strictly: an unknown key value or a value of the wrong JSON type
    // throws FormatException with a German message naming it.
    static LegalDoc fromJson(const QJsonObject& map);

    friend bool operator==(const LegalDoc&, const LegalDoc&) = default;
};

}  // namespace sorvantik

Q_DECLARE_METATYPE(sorvantik::LegalDoc)
