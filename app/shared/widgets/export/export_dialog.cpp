#include "app/shared/widgets/export/export_dialog.h"

#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/shared/widgets/inputs/choice_chip_item.h"

#include <QVariantMap>

namespace sorvantik {

namespace {

struct ColumnTemplate
{
    QString label;
    QString tooltip;
    QStringList columns;
};

const QList<ColumnTemplate>& columnTemplates()
{
    static const QList<ColumnTemplate> templates{
        {QStringLiteral("Hausaufgaben"),
         QString(),
         {QStringLiteral("Datum"), QStringLiteral("HA erledigt"), QStringLiteral("Bemerkung")}},
        {QStringLiteral("Anwesenheit"),
         QString(),
         {QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"), QStringLiteral("Do"),
          QStringLiteral("Fr")}},
        {QStringLiteral("Leer"), QStringLiteral("Fünf Spalten ohne Überschrift"), QStringList(5, QString())},
    };
    return templates;
}

}  // namespace

ExportDialogModel::ExportDialogModel(ExportPeriod initialPeriod, Terminology terminology, QObject* parent)
    : QObject(parent)
    , m_period(initialPeriod)
    , m_terminology(std::move(terminology))
    , m_columns(new ExportColumnsModel(this))
{
    m_columns->replaceAll(QStringList(3, QString()));
}

void ExportDialogModel::setFormat(int format)
{
    if (format < 0 || format >= int(std::size(exportFormats)) || format == int(m_format)) {
        return;
    }
    m_format = exportFormats[format];
    Q_EMIT changed();
}

void ExportDialogModel::setPeriod(int period)
{
    if (period < 0 || period >= int(std::size(exportPeriods)) || period == int(m_period)) {
        return;
    }
    m_period = exportPeriods[period];
    Q_EMIT changed();
}

QVariantList ExportDialogModel::formatChips() const
{
    QVariantList chips;
    for (const ExportFormat format : exportFormats) {
        chips.append(QVariant::fromValue(ChoiceChipItem{int(format), label(format), QString(), true, icon(format)}));
    }
    return chips;
}

QVariantList ExportDialogModel::periodChips() const
{
    QVariantList chips;
    for (const ExportPeriod period : exportPeriods) {
        chips.append(QVariant::fromValue(ChoiceChipItem{int(period), chipText(period, m_terminology), {}, true, {}}));
    }
    return chips;
}

QVariantList ExportDialogModel::templates() const
{
    QVariantList templates;
    for (const ColumnTemplate& entry : columnTemplates()) {
        templates.append(
            QVariantMap{{QStringLiteral("label"), entry.label}, {QStringLiteral("tooltip"), entry.tooltip}});
    }
    return templates;
}

QString ExportDialogModel::createLabel() const
{
    return excel() ? QStringLiteral("Tabelle erstellen") : QStringLiteral("PDF erstellen");
}

QString ExportDialogModel::createIcon() const
{
    return excel() ? iconText(materialIcon<"table_chart">()) : iconText(materialIcon<"print">());
}

QString ExportDialogModel::removeColumnGlyph() const
{
    return iconText(materialIcon<"remove_circle_outline">());
}

QString ExportDialogModel::addColumnGlyph() const
{
    return iconText(materialIcon<"add">());
}

void ExportDialogModel::applyTemplate(int index)
{
    if (index < 0 || index >= columnTemplates().size()) {
        return;
    }
    m_columns->replaceAll(columnTemplates()[index].columns);
}

ExportRequest ExportDialogModel::exportRequest() const
{
    if (excel()) {
        return ExcelExport{m_period};
    }
    return PdfChecklistExport{m_columns->texts()};
}

QVariant ExportDialogModel::request() const
{
    return QVariant::fromValue(exportRequest());
}

QCoro::Task<std::optional<ExportRequest>> showExportDialog(QObject* context, QString subject,
                                                           ExportPeriod initialPeriod, Terminology terminology)
{
    auto* state = new ExportDialogModel(initialPeriod, std::move(terminology));
    DialogDescription description;
    description.title = subject + QStringLiteral(" exportieren");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Widgets/ExportChoice.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Widgets/ExportDialogActions.qml"));
    description.model = state;
    description.options.disposeOnClose = {state};
    auto shown = DialogHelper::showResponsiveDialog(context, std::move(description));
    const std::optional<QVariant> result = co_await shown;
    // Only a create button closes with a request; cancelling and dismissing give nothing.
    if (!result.has_value() || result->metaType() != QMetaType::fromType<ExportRequest>()) {
        co_return std::nullopt;
    }
    co_return result->value<ExportRequest>();
}

}  // namespace sorvantik
