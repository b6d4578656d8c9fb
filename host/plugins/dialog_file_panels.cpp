/*
 * Shows a Qt file dialog and suspends the calling coroutine until the dialog is closed. Both
 * panels set up a parentless dialog that starts in the documents folder and hand it to runDialog,
 * which disposes of it and answers the chosen path, or nothing after a cancel.
 */
#include "host/plugins/dialog_file_panels.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace sorvantik {

namespace {

QCoro::Task<std::optional<QString>> runDialog(QFileDialog* dialog)
{
    // Turns null if the dialog is destroyed during the wait, so the steps after it skip a dead
    // pointer.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    auto finished = qCoro(dialog, &QFileDialog::finished);
    const int result = co_await finished;
    std::optional<QString> chosen;
    if (guard && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        chosen = dialog->selectedFiles().constFirst();
    }
    if (guard) {
        // Deferred, because this may still run inside the dialog's own finished signal.
        dialog->deleteLater();
    }
    co_return chosen;
}

}  // namespace

QCoro::Task<std::optional<QString>> DialogFilePanels::showSavePanel(QString suggestedName)
{
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Sichern"),
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    auto running = runDialog(dialog);
    co_return co_await running;
}

QCoro::Task<std::optional<QString>> DialogFilePanels::showOpenPanel(QString groupLabel, QStringList extensions)
{
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Öffnen"),
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString& ext : extensions) {
        patterns << QStringLiteral("*.") + ext;
    }
    // The label "Tables" with xlsx and csv gives "Tables (*.xlsx *.csv)"; without extensions no
    // filter is set.
    if (!patterns.isEmpty()) {
        dialog->setNameFilter(QStringLiteral("%1 (%2)").arg(groupLabel, patterns.join(QLatin1Char(' '))));
    }
    auto running = runDialog(dialog);
    co_return co_await running;
}

}  // namespace sorvantik
