#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariantList>
#include <qqmlregistration.h>

namespace sorvantik {

// Where the boxed notes of a laid-out legal text lie, outermost first, in the text's own
// coordinates: rich text draws no rounded corners, so the view draws each box behind the text.
class LegalCalloutFrames : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY boxesChanged)
    // QRectF values.
    Q_PROPERTY(QVariantList boxes READ boxes NOTIFY boxesChanged)

public:
    explicit LegalCalloutFrames(QObject* parent = nullptr);

    QQuickTextDocument* textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument* document);
    QVariantList boxes() const { return m_boxes; }

Q_SIGNALS:
    void boxesChanged();

private:
    void follow();
    void scheduleMeasure();
    void measure();

    QPointer<QQuickTextDocument> m_textDocument;
    QVariantList m_boxes;
    bool m_measurePending = false;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace sorvantik
