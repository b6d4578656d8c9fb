/*
 * Opens the date picker dialog as a coroutine and hands back what was picked, or nothing. Both
 * entry points build a DatePickerModel and pass it with a small reader to runPicker(). That
 * creates the QML dialog through PickerDialog, sleeps until the model emits finished(), and reads
 * the model only after a confirmation. PickerDialog lives in the coroutine frame, so the dialog is
 * closed when the coroutine ends, whichever way it ends.
 */
#include "app/core/utils/dates/date_pickers.h"

#include "app/core/utils/focus_return.h"
#include "packages/core/app_error.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace sorvantik {

namespace {

// The dialog over the window of the context, owned by the window's content item; closed and
// deleted when the handle goes, and its model with it. Going away with its window cancels the
// picker; the handle keeps the model then, so the answer can still be read.
class PickerDialog
{
public:
    PickerDialog(QQuickItem* context, std::unique_ptr<DatePickerModel> owned)
        : m_model(std::move(owned))
    {
        DatePickerModel& model = *m_model;
        QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
        if (engine == nullptr || context->window() == nullptr) {
            throw StateError(QStringLiteral("Der Datumsdialog braucht ein angezeigtes Element."));
        }
        // The handle decides when the model is deleted, so the garbage collector of the QML engine
        // must not do it.
        QQmlEngine::setObjectOwnership(&model, QQmlEngine::CppOwnership);
        QQuickItem* host = context->window()->contentItem();
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Utils/AppDatePicker.qml")));
        m_dialog = component.createWithInitialProperties({{QStringLiteral("picker"), QVariant::fromValue(&model)},
                                                          {QStringLiteral("parent"), QVariant::fromValue(host)}});
        if (m_dialog == nullptr) {
            throw StateError(QStringLiteral("Der Datumsdialog ließ sich nicht öffnen: ") + component.errorString());
        }
        // The initial property places the dialog on screen; this QObject parent makes it die with
        // the window's content item.
        m_dialog->setParent(host);
        // A dialog that dies before an answer ends the wait through cancel(); after a confirm the
        // call has no effect.
        QObject::connect(m_dialog, &QObject::destroyed, &model, &DatePickerModel::cancel);
        new FocusReturn(*context->window(), *m_dialog);
        QMetaObject::invokeMethod(m_dialog, "open");
    }
    ~PickerDialog()
    {
        // Null once the window took the dialog along; then m_model still owns the model and
        // deletes it.
        if (m_dialog) {
            QObject::disconnect(m_dialog, &QObject::destroyed, nullptr, nullptr);
            QMetaObject::invokeMethod(m_dialog, "close");
            // The dialog's bindings read the model until the dialog itself is gone.
            m_model.release()->setParent(m_dialog);
            // Deleted later because the coroutine may resume inside a signal handler of this very
            // dialog.
            m_dialog->deleteLater();
        }
    }
    DatePickerModel& model() const { return *m_model; }
    PickerDialog(const PickerDialog&) = delete;
    PickerDialog& operator=(const PickerDialog&) = delete;

private:
    std::unique_ptr<DatePickerModel> m_model;
    QPointer<QObject> m_dialog;
};

template<typename Read>
auto runPicker(QQuickItem* context, std::unique_ptr<DatePickerModel> model, Read read)
    -> QCoro::Task<decltype(read(*model))>
{
    // The context is used only here, before the first suspension, so that item may vanish during
    // the wait. A StateError thrown here reaches the caller who awaits the task.
    const PickerDialog dialog(context, std::move(model));
    auto done = qCoro(&dialog.model(), &DatePickerModel::finished);
    const bool confirmed = co_await done;
    if (!confirmed) {
        co_return std::nullopt;
    }
    co_return read(dialog.model());
}

}  // namespace

QCoro::Task<std::optional<CalendarDay>> showAppDatePicker(QQuickItem* context, CalendarDay initialDate,
                                                          DatePickerOptions options)
{
    auto model =
        std::make_unique<DatePickerModel>(initialDate, options.firstDate.value_or(DatePickerModel::defaultFirstDate()),
                                          options.lastDate.value_or(DatePickerModel::defaultLastDate()),
                                          options.helpText, std::move(options.selectableDayPredicate));
    return runPicker(context, std::move(model), [](const DatePickerModel& picked) { return picked.pickedDay(); });
}

QCoro::Task<std::optional<DaySpan>> showAppDateRangePicker(QQuickItem* context, std::optional<DaySpan> initialRange)
{
    auto model = std::make_unique<DatePickerModel>(initialRange, DatePickerModel::defaultFirstDate(),
                                                   DatePickerModel::defaultLastDate());
    return runPicker(context, std::move(model), [](const DatePickerModel& picked) { return picked.pickedSpan(); });
}

}  // namespace sorvantik
