#pragma once

#include "app/core/presentation/root_scoped_view_model.h"

#include <QCoroTask>
#include <QString>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

namespace sorvantik {

class CryptoBootstrapService;

// Whether the typed words confirm the shown ones: equal once both are trimmed at the ends.
bool wordsConfirmed(const QString& typed, const QString& words);

// "/crypto-bootstrap": shows the twelve new recovery words, has them typed back and finishes the
// first key set-up. Leaving before the end discards the words.
class CryptoBootstrapModel : public RootScopedViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString barTitle READ barTitle CONSTANT)
    Q_PROPERTY(QString keyHeading READ keyHeading CONSTANT)
    Q_PROPERTY(QString warning READ warning CONSTANT)
    Q_PROPERTY(QString words READ words NOTIFY changed)
    Q_PROPERTY(QString copyTooltip READ copyTooltip CONSTANT)
    Q_PROPERTY(QString notedLabel READ notedLabel CONSTANT)
    Q_PROPERTY(bool noted READ noted WRITE setNoted NOTIFY changed)
    Q_PROPERTY(QString continueLabel READ continueLabel CONSTANT)
    // Its own signal: the views' focus follows it, and a typed letter must not move the focus.
    Q_PROPERTY(bool verifying READ verifying NOTIFY verifyingChanged)
    Q_PROPERTY(QString verifyHeading READ verifyHeading CONSTANT)
    Q_PROPERTY(QString verifyText READ verifyText CONSTANT)
    Q_PROPERTY(QString typedLabel READ typedLabel CONSTANT)
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY changed)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)
    Q_PROPERTY(QString finishLabel READ finishLabel CONSTANT)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)
    Q_PROPERTY(QString keyGlyph READ keyGlyph CONSTANT)
    Q_PROPERTY(QString copyGlyph READ copyGlyph CONSTANT)
    Q_PROPERTY(QString checklistGlyph READ checklistGlyph CONSTANT)

public:
    explicit CryptoBootstrapModel(QObject* parent = nullptr);
    ~CryptoBootstrapModel() override;

    bool ready() const { return m_words.has_value(); }
    QString barTitle() const { return QStringLiteral("Sicherheit"); }
    QString keyHeading() const { return QStringLiteral("Dein Wiederherstellungs-Schlüssel"); }
    QString warning() const;
    QString words() const { return m_words.value_or(QString()); }
    QString copyTooltip() const { return QStringLiteral("Kopieren"); }
    QString notedLabel() const
    {
        return QStringLiteral("Ich habe die Wörter notiert oder in meinem Passwortmanager gespeichert.");
    }
    bool noted() const { return m_noted; }
    void setNoted(bool noted);
    QString continueLabel() const { return QStringLiteral("Weiter"); }
    bool verifying() const { return m_verifying; }
    QString verifyHeading() const { return QStringLiteral("Kurz prüfen"); }
    QString verifyText() const
    {
        return QStringLiteral("Gib die 12 Wörter ein, um zu bestätigen, dass du sie gesichert hast.");
    }
    QString typedLabel() const { return QStringLiteral("Deine 12 Wörter"); }
    QString typed() const { return m_typed; }
    void setTyped(const QString& typed);
    QString backLabel() const { return QStringLiteral("Zurück"); }
    QString finishLabel() const { return QStringLiteral("Bestätigen & Starten"); }
    bool canFinish() const { return m_words && !m_busy && wordsConfirmed(m_typed, *m_words); }
    QString keyGlyph() const;
    QString copyGlyph() const;
    QString checklistGlyph() const;

    Q_INVOKABLE void copyWords();
    // "Weiter" and "Zurück" between the two views.
    Q_INVOKABLE void showVerification();
    Q_INVOKABLE void showKey();
    Q_INVOKABLE void finish();
    // The back action: allowed once finished, else only after the confirmation.
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void changed();
    void verifyingChanged();

private:
    void start();
    QCoro::Task<void> run();
    QCoro::Task<void> confirmLeave();
    void go(const QString& location);

    std::shared_ptr<CryptoBootstrapService> m_service;
    std::optional<QString> m_words;
    bool m_noted = false;
    bool m_verifying = false;
    bool m_finished = false;
    bool m_busy = false;
    QString m_typed;
};

}  // namespace sorvantik
