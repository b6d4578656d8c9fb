/*
 * A minimal chain from a notifier through a derived provider to a QML property. Renaming sets the
 * notifier's state, the greeting that watches it is built anew, and the view model's callback
 * stores the text and signals QML.
 */
#pragma once

#include "app/core/providers/view_model.h"
#include "packages/injection/notifier_provider.h"
#include "packages/injection/provider.h"

#include <QString>
#include <qqmlregistration.h>

namespace sorvantik::test {

class NameNotifier final : public Notifier<QString>
{
public:
    QString build(Ref&) override { return QStringLiteral("Welt"); }
    void rename(const QString& name) { setState(name); }
};

inline const NotifierProvider<NameNotifier> nameProvider(QStringLiteral("nameProvider"),
                                                         [] { return std::make_shared<NameNotifier>(); });
// Watching, not just reading, the name ties the greeting to it: "Welt" gives "Hallo, Welt!".
inline const Provider<QString> greetingProvider(QStringLiteral("greetingProvider"), [](Ref& ref) {
    return QStringLiteral("Hallo, ") + ref.watch(nameProvider) + u'!';
});

// The smallest screen state: one text that follows a provider.
class GreetingViewModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit GreetingViewModel(QObject* parent = nullptr)
        : ViewModel(parent)
    {
        watch(greetingProvider, [this](const QString& text) {
            // An equal text emits nothing, so QML bindings are not evaluated again needlessly.
            if (m_text != text) {
                m_text = text;
                Q_EMIT textChanged();
            }
        });
    }

    QString text() const { return m_text; }

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};

}  // namespace sorvantik::test
