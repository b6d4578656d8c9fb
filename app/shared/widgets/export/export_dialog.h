#pragma once

#include "app/core/utils/action_labels.h"
#include "app/shared/widgets/export/export_columns_model.h"
#include "app/shared/widgets/export/export_request.h"
#include "packages/core/text/terminology.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The export dialog's state while it is open: the chosen format (starting at the table), the
// chosen period (starting at the one passed in) and the checklist's columns (starting with three
// empty ones). Switching the format keeps both; the answer is made when a create button is
// pressed.
class ExportDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showExportDialog öffnet den Dialog.")
    // Chip values are the enumerations' positions.
    Q_PROPERTY(int format READ format WRITE setFormat NOTIFY changed)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY changed)
    Q_PROPERTY(bool excel READ excel NOTIFY changed)
    Q_PROPERTY(QVariantList formatChips READ formatChips CONSTANT)
    Q_PROPERTY(QVariantList periodChips READ periodChips CONSTANT)
    Q_PROPERTY(QString formatSentence READ formatSentence NOTIFY changed)
    Q_PROPERTY(sorvantik::ExportColumnsModel* columns READ columns CONSTANT)
    // Maps: label, tooltip.
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY changed)
    Q_PROPERTY(QString createIcon READ createIcon NOTIFY changed)
    Q_PROPERTY(QString formatCaption READ formatCaption CONSTANT)
    Q_PROPERTY(QString periodCaption READ periodCaption CONSTANT)
    Q_PROPERTY(QString templateCaption READ templateCaption CONSTANT)
    Q_PROPERTY(QString columnsCaption READ columnsCaption CONSTANT)
    Q_PROPERTY(QString columnHint READ columnHint CONSTANT)
    Q_PROPERTY(QString removeColumnLabel READ removeColumnLabel CONSTANT)
    Q_PROPERTY(QString removeColumnGlyph READ removeColumnGlyph CONSTANT)
    Q_PROPERTY(QString addColumnLabel READ addColumnLabel CONSTANT)
    Q_PROPERTY(QString addColumnGlyph READ addColumnGlyph CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)

public:
    ExportDialogModel(ExportPeriod initialPeriod, Terminology terminology, QObject* parent = nullptr);

    int format() const { return int(m_format); }
    void setFormat(int format);
    int period() const { return int(m_period); }
    void setPeriod(int period);
    bool excel() const { return m_format == ExportFormat::excel; }
    QVariantList formatChips() const;
    QVariantList periodChips() const;
    QString formatSentence() const { return sentence(m_format); }
    ExportColumnsModel* columns() const { return m_columns; }
    QVariantList templates() const;
    QString createLabel() const;
    QString createIcon() const;
    QString formatCaption() const { return QStringLiteral("Format"); }
    QString periodCaption() const { return QStringLiteral("Zeitraum"); }
    QString templateCaption() const { return QStringLiteral("Vorlage"); }
    QString columnsCaption() const { return QStringLiteral("Spalten"); }
    QString columnHint() const { return QStringLiteral("Z.B. \"Unterschrift\" oder leer lassen"); }
    QString removeColumnLabel() const { return QStringLiteral("Spalte entfernen"); }
    QString removeColumnGlyph() const;
    QString addColumnLabel() const { return QStringLiteral("Spalte hinzufügen"); }
    QString addColumnGlyph() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }

    // Replaces every column by the template's headings: "Hausaufgaben", "Anwesenheit", "Leer".
    Q_INVOKABLE void applyTemplate(int index);
    // The answer of the create button for the chosen format, as an ExportRequest.
    Q_INVOKABLE QVariant request() const;
    ExportRequest exportRequest() const;

Q_SIGNALS:
    void changed();

private:
    ExportFormat m_format = ExportFormat::excel;
    ExportPeriod m_period;
    Terminology m_terminology;
    ExportColumnsModel* m_columns;
};

// Asks how to export the class `subject`: its grade workbook for a period, or a checklist PDF
// with columns the teacher names. Nothing when the teacher cancels or dismisses the dialog. It
// builds no file.
QCoro::Task<std::optional<ExportRequest>> showExportDialog(QObject* context, QString subject,
                                                           ExportPeriod initialPeriod, Terminology terminology);

}  // namespace sorvantik
