#pragma once

#include "app/core/legal/legal_doc_html.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

namespace sorvantik {

// The rich text of the legal view: a document's sections and an optional closing line, in the
// colours the view binds from the theme.
class LegalDocViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant document READ document WRITE setDocument NOTIFY htmlChanged)
    Q_PROPERTY(QString closingLine READ closingLine WRITE setClosingLine NOTIFY htmlChanged)
    Q_PROPERTY(QColor mutedColor READ mutedColor WRITE setMutedColor NOTIFY htmlChanged)
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged)

public:
    explicit LegalDocViewModel(QObject* parent = nullptr);

    // A LegalDoc, or nothing.
    QVariant document() const { return m_document; }
    void setDocument(const QVariant& document);
    QString closingLine() const { return m_closingLine; }
    void setClosingLine(const QString& line);
    QColor mutedColor() const { return m_colors.muted; }
    void setMutedColor(const QColor& color);
    QString html() const { return m_html; }

Q_SIGNALS:
    void htmlChanged();

private:
    void render();

    QVariant m_document;
    QString m_closingLine;
    LegalDocColors m_colors;
    QString m_html;
};

}  // namespace sorvantik
