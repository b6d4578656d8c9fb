#pragma once

#include "app/core/legal/legal_doc.h"
#include "app/core/providers/view_model.h"
#include "packages/access/legal_doc_id.h"
#include "packages/core/async_value.h"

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

Q_SIGNALS:
    void changed();

private:
    void show(LegalDocId id, const AsyncValue<LegalDoc>& value);

    std::optional<LegalDocId> m_id;
    QList<LegalDocId> m_watched;
    AsyncValue<LegalDoc> m_value = AsyncValue<LegalDoc>::loading();
    QString m_closingLine;
    QString m_failureText;
};

}  // namespace sorvantik
