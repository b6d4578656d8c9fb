/*
 * Unpacks the XML parts of an xlsx archive held in memory and streams through them to rebuild the
 * cells, their number and bold flags and the column widths. readWorkbook copies the parts out
 * through zipEntry and closes the archive before it parses them. The shared strings and the bold
 * table must be complete before the sheet is walked, because a cell holds only indexes into both.
 * An unreadable archive, a missing required part or broken sheet XML is reported in the result's
 * error text.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

#include <optional>

namespace sorvantik::test {

// A workbook's first sheet read back from its bytes: every cell by reference ("B3") with its
// text and whether it is a number cell.
struct ReadCell
{
    QString text;
    bool number = false;
    bool bold = false;
};

struct ReadWorkbook
{
    QString sheetName;
    QMap<QString, ReadCell> cells;
    // By column from 0, in characters; only the columns given a width.
    QMap<int, double> columnWidths;
    // Empty when the sheet was read to its end. After an XML error in the sheet the cells read so
    // far stay in the result.
    QString error;
};

// The cell formats (by index) whose font is bold.
inline QList<bool> boldFormats(const QByteArray& styles)
{
    // The position in this list is the font id, the position in formats the style index a cell
    // names. Fonts plain and bold with formats pointing to 0, 1, 1 give false, true, true.
    QList<bool> boldFonts;
    QList<bool> formats;
    // Elements named font and xf also occur outside these two blocks, for instance in dxfs and
    // cellStyleXfs; counting those would shift the indexes.
    bool inFonts = false;
    bool inCellFormats = false;
    for (QXmlStreamReader xml(styles); !xml.atEnd();) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            inFonts = inFonts && xml.name() != u"fonts";
            inCellFormats = inCellFormats && xml.name() != u"cellXfs";
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"fonts") {
            inFonts = true;
        } else if (xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (inFonts && xml.name() == u"font") {
            boldFonts.append(false);
        } else if (inFonts && xml.name() == u"b" && !boldFonts.isEmpty()) {
            boldFonts.last() = true;
        } else if (inCellFormats && xml.name() == u"xf") {
            formats.append(boldFonts.value(xml.attributes().value(QStringLiteral("fontId")).toInt(), false));
        }
    }
    return formats;
}

// Copies the whole uncompressed entry, so the result outlives the archive. None when the entry is
// missing, cannot be opened or yields fewer bytes than its recorded size.
inline std::optional<QByteArray> zipEntry(zip_t* archive, const char* name)
{
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0) {
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (file == nullptr) {
        return std::nullopt;
    }
    QByteArray data(qsizetype(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    if (read != zip_int64_t(stat.size)) {
        return std::nullopt;
    }
    return data;
}

inline ReadWorkbook readWorkbook(const QByteArray& bytes)
{
    ReadWorkbook workbook;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 keeps ownership of the memory with the caller: the archive reads straight from bytes
    // and must be closed before they go away.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        // A successful open hands the source to the archive; after a failed one it is still ours
        // to free.
        if (source != nullptr) {
            zip_source_free(source);
        }
        workbook.error = QStringLiteral("kein ZIP");
        return workbook;
    }
    const auto book = zipEntry(archive, "xl/workbook.xml");
    const auto strings = zipEntry(archive, "xl/sharedStrings.xml");
    const auto sheet = zipEntry(archive, "xl/worksheets/sheet1.xml");
    const auto styles = zipEntry(archive, "xl/styles.xml");
    zip_close(archive);
    if (!book || !sheet) {
        workbook.error = QStringLiteral("Teile fehlen");
        return workbook;
    }
    for (QXmlStreamReader xml(*book); !xml.atEnd();) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
            workbook.sheetName = xml.attributes().value(QStringLiteral("name")).toString();
        }
    }
    QList<QString> shared;
    if (strings) {
        for (QXmlStreamReader xml(*strings); !xml.atEnd();) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t") {
                shared.append(xml.readElementText());
            }
        }
    }
    const QList<bool> bold = styles ? boldFormats(*styles) : QList<bool>();
    QXmlStreamReader xml(*sheet);
    QString ref;
    QString type;
    bool boldCell = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"col") {
            const int first = xml.attributes().value(QStringLiteral("min")).toInt();
            const int last = xml.attributes().value(QStringLiteral("max")).toInt();
            // The range is 1-based and inclusive: min 2 and max 4 fill the keys 1, 2 and 3.
            for (int column = first; column <= last; ++column) {
                workbook.columnWidths.insert(column - 1, xml.attributes().value(QStringLiteral("width")).toDouble());
            }
        } else if (xml.name() == u"c") {
            ref = xml.attributes().value(QStringLiteral("r")).toString();
            type = xml.attributes().value(QStringLiteral("t")).toString();
            boldCell = bold.value(xml.attributes().value(QStringLiteral("s")).toInt(), false);
        } else if (xml.name() == u"v") {
            const QString value = xml.readElementText();
            // Uses ref, type and boldCell of the c element that came just before. Type "s" with
            // value 0 takes the first shared string; without a type the value itself is kept and
            // marked as a number.
            workbook.cells.insert(ref, type == u"s" ? ReadCell{shared.value(value.toInt()), false, boldCell}
                                                    : ReadCell{value, type.isEmpty() || type == u"n", boldCell});
        }
    }
    if (xml.hasError()) {
        workbook.error = xml.errorString();
    }
    return workbook;
}

}  // namespace sorvantik::test
