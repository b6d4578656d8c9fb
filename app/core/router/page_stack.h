#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

class RoutePage;

// The pages of one navigator, bottom first. The stack view that shows it follows its signals.
class PageStack : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("app/core/router/route_page.h")
    QML_ELEMENT
    QML_UNCREATABLE("Stapel legt der Router an")
    Q_PROPERTY(int depth READ depth NOTIFY changed)

public:
    using QObject::QObject;

    int depth() const { return static_cast<int>(m_pages.size()); }
    Q_INVOKABLE sorvantik::RoutePage* at(int index) const;
    RoutePage* top() const { return m_pages.isEmpty() ? nullptr : m_pages.back(); }
    const QList<RoutePage*>& pages() const { return m_pages; }

    // Every page leaves; the new ones come in their place.
    void replace(QList<RoutePage*> pages);
    void push(RoutePage* page);
    // The pages above the first `depth` leave (the top one with `result`).
    void popTo(int depth, std::optional<QVariant> result = std::nullopt);

Q_SIGNALS:
    void replaced();
    void pushed();
    void poppedTo(int depth);
    void changed();

private:
    QList<RoutePage*> m_pages;
};

}  // namespace sorvantik
