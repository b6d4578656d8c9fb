/*
 * Holds the state behind a legal document screen: which document is chosen, its loading value, and
 * the texts derived from it. A document is chosen by key or id, which resets the state to loading
 * and, for an id not seen before, watches its provider. Provider values arrive in show, which
 * derives the closing line or the failure text. Every visible change is announced through the one
 * changed signal.
 */
#include "app/core/legal/legal_doc_screen_model.h"

#include "app/core/legal/legal_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/router/router.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"
#include "packages/core/time/calendar_day.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

// The ids that can be reached by key; one left out here could be set only through setDocument.
constexpr LegalDocId kDocuments[] = {LegalDocId::terms, LegalDocId::privacy, LegalDocId::impressum};

}  // namespace

LegalDocScreenModel::LegalDocScreenModel(QObject* parent)
    : ViewModel(parent)
{
}

void LegalDocScreenModel::componentComplete()
{
    ViewModel::componentComplete();
    RoutePage* page = RoutePage::of(parent());
    // Only a page pushed above another (no route of its own) is left by going back.
    if (page != nullptr && page->location().isEmpty() && page->router()->canPop()) {
        m_page = page;
        Q_EMIT changed();
    }
}

QString LegalDocScreenModel::backGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

void LegalDocScreenModel::goBack()
{
    // The page must also be the router's leaf, as pop would otherwise remove whichever page lies
    // on top.
    if (m_page && m_page->isActive() && m_page->router()->leaf() == m_page) {
        m_page->router()->pop();
    }
}

QString LegalDocScreenModel::documentKey() const
{
    // Qualified, because the member of the same name hides the free function.
    return m_id ? sorvantik::documentKey(*m_id) : QString();
}

void LegalDocScreenModel::setDocumentKey(const QString& key)
{
    for (const LegalDocId id : kDocuments) {
        if (sorvantik::documentKey(id) == key) {
            setDocument(id);
            return;
        }
    }
    // An unknown key leaves the current document in place.
    AppLogger::warn(QStringLiteral("Unbekanntes Rechtsdokument \"") + key + u'"', LogArea::ui);
}

void LegalDocScreenModel::setDocument(LegalDocId id)
{
    if (m_id == id) {
        return;
    }
    // The id changes together with everything derived from the old document, so listeners never
    // see the new key beside the old text.
    m_id = id;
    m_value = AsyncValue<LegalDoc>::loading();
    m_closingLine.clear();
    m_failureText.clear();
    Q_EMIT changed();
    // One watch per document ever shown; each applies only while its document is the one shown.
    if (!m_watched.contains(id)) {
        m_watched.append(id);
        watch(legalDocProvider(id), [this, id](const AsyncValue<LegalDoc>& value) { show(id, value); });
    }
}

QString LegalDocScreenModel::phase() const
{
    return m_value.when([](const LegalDoc&) { return QStringLiteral("loaded"); },
                        [](std::exception_ptr, const StackTrace&) { return QStringLiteral("failed"); },
                        [] { return QStringLiteral("loading"); });
}

QString LegalDocScreenModel::title() const
{
    // The pointer is followed only in the loaded phase; in the others the title is empty.
    return phase() == QLatin1String("loaded") ? m_value.valueOrNull()->titel : QString();
}

QVariant LegalDocScreenModel::document() const
{
    return phase() == QLatin1String("loaded") ? QVariant::fromValue(*m_value.valueOrNull()) : QVariant();
}

void LegalDocScreenModel::show(LegalDocId id, const AsyncValue<LegalDoc>& value)
{
    // Values of documents chosen earlier still arrive here and are dropped.
    if (m_id != id) {
        return;
    }
    m_value = value;
    m_closingLine.clear();
    m_failureText.clear();
    // An error that is still marked as loading produces no failure text.
    if (value.hasError() && !value.isLoading()) {
        m_failureText = QStringLiteral("Der Text konnte nicht geladen werden.\n") + errorToString(value.error());
    } else if (const LegalDoc* doc = value.valueOrNull(); doc != nullptr && phase() == QLatin1String("loaded")) {
        // A version that is no calendar day costs the closing line, not the document.
        if (const std::optional<CalendarDay> day = CalendarDay::tryParse(doc->fassung)) {
            // A version of 2026-12-01 becomes "Stand: 01.12.2026".
            m_closingLine = QStringLiteral("Stand: ") + DateHelper::formatDate(*day);
        } else {
            AppLogger::warn(legalAssetPath(id) + QStringLiteral(": Fassung \"") + doc->fassung
                                + QStringLiteral("\" ist kein Kalendertag"),
                            LogArea::ui);
        }
    }
    Q_EMIT changed();
}

}  // namespace sorvantik
