#pragma once

#include "app/core/timetable/providers.h"
#include "app/features/timetable/presentation/dialogs/lesson_span_choice.h"
#include "packages/core/async/stream.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class Container;
class IFrameScheduler;

// The length of a lesson at one place: watches which lengths fit there and shows them as chips
// with the reason why a longer one does not. It keeps no length of its own: the caller's length
// comes in, every choice goes out through the callback, and a length that does not fit goes back
// corrected once, after the frame.
class LessonSpanFieldModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Die Dialoge des Stundenplans legen das Feld an.")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    // ChoiceChipRow items: value, label, tooltip, enabled.
    Q_PROPERTY(QVariantList segments READ segments NOTIFY chipsChanged)
    Q_PROPERTY(QVariant selectedSegment READ selectedSegment NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList beyond READ beyond NOTIFY chipsChanged)
    Q_PROPERTY(bool showBeyond READ showBeyond NOTIFY selectionChanged)
    Q_PROPERTY(QVariant selectedBeyond READ selectedBeyond NOTIFY selectionChanged)
    Q_PROPERTY(QString followLine READ followLine NOTIFY selectionChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY chipsChanged)

public:
    enum class State { Loading, Failed, Ready };
    Q_ENUM(State)

    using Callback = std::function<void(std::optional<int>)>;

    LessonSpanFieldModel(Container& container, QString className, Callback onChanged, QObject* parent = nullptr);

    // A new place: the options are watched there (the old place's are let go).
    void setQuery(const LessonSpanOptionsKey& query);
    const std::optional<LessonSpanOptionsKey>& query() const { return m_query; }
    void setLength(std::optional<int> length);
    void setOwnLength(std::optional<int> ownLength);
    void setClassName(const QString& className);

    State state() const { return m_state; }
    // The options of the place once they are read.
    const std::optional<LessonSpanOptions>& options() const { return m_options; }
    QString errorText() const { return QStringLiteral("Dauer gerade nicht prüfbar."); }
    QString caption() const { return QStringLiteral("Dauer"); }
    QVariantList segments() const;
    QVariant selectedSegment() const;
    QVariantList beyond() const;
    bool showBeyond() const { return m_choice.showBeyond; }
    QVariant selectedBeyond() const;
    QString followLine() const { return m_choice.followLine; }
    QString reason() const { return m_choice.reason; }
    const LessonSpanChoice& choice() const { return m_choice; }

    // A chip of the first row ("mehr" chooses the smallest longer length) or of the second.
    Q_INVOKABLE void chooseSegment(const QVariant& value);
    Q_INVOKABLE void chooseBeyond(const QVariant& value);

Q_SIGNALS:
    void stateChanged();
    void chipsChanged();
    void selectionChanged();

private:
    void receive(const AsyncValue<LessonSpanOptions>& options);
    void render();
    void clampAfterFrame();

    Container& m_container;
    std::shared_ptr<IFrameScheduler> m_frames;
    QString m_className;
    Callback m_onChanged;
    std::optional<LessonSpanOptionsKey> m_query;
    Subscription m_watch;
    State m_state = State::Loading;
    std::optional<LessonSpanOptions> m_options;
    std::optional<int> m_length;
    std::optional<int> m_ownLength;
    LessonSpanChoice m_choice;
    bool m_clampPending = false;
};

}  // namespace sorvantik
