#pragma once

#include "app/core/legal/legal_doc.h"
#include "app/core/providers/view_model.h"
#include "app/core/router/route_page.h"
#include "packages/access/legal_doc_id.h"
#include "packages/core/async/async_value.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The full screen of one legal document: loading, the document with its "Stand" line, or the
// failure text.
class LegalDocScreenModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // "terms", "privacy" or "impressum".
    Q_PROPERTY(QString documentKey READ documentKey WRITE setDocumentKey NOTIFY changed)
    // "loading", "loaded" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariant document READ document NOTIFY changed)
    Q_PROPERTY(QString closingLine READ closingLine NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // Opened as a page of its own above another: the top bar offers the way back.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)
    Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)

public:
    explicit LegalDocScreenModel(QObject* parent = nullptr);

    QString documentKey() const;
    void setDocumentKey(const QString& key);
    void setDocument(LegalDocId id);

    QString phase() const;
    QString title() const;
    QVariant document() const;
    // "Stand: 15.03.2025"; empty when the version is no calendar day.
    QString closingLine() const { return m_closingLine; }
    QString failureText() const { return m_failureText; }
    bool canGoBack() const { return m_page && m_page->isActive(); }
    QString backLabel() const { return QStringLiteral("Zurück"); }
    QString backGlyph() const;
    // Closes the page while it is the one shown.
    Q_INVOKABLE void goBack();

    void componentComplete() override;

Q_SIGNALS:
    void changed();

private:
    void show(LegalDocId id, const AsyncValue<LegalDoc>& value);

    std::optional<LegalDocId> m_id;
    QList<LegalDocId> m_watched;
    AsyncValue<LegalDoc> m_value = AsyncValue<LegalDoc>::loading();
    QString m_closingLine;
    QString m_failureText;
    QPointer<RoutePage> m_page;
};

}  // namespace sorvantik
