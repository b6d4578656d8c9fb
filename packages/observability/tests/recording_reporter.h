/*
 * Lets a test see what the code under it logs and reports. LogCapture installs a reporter and a Qt
 * message handler for its own lifetime; reports gather in the reporter it shares with
 * AppObservability, lines in one static list. Handler and list belong to the whole process, so two
 * captures alive at once would mix or clear each other's lines.
 */
#pragma once

#include "packages/observability/app_observability.h"

#include <QList>
#include <QString>
#include <QtMessageHandler>

#include <memory>
#include <vector>

namespace sorvantik::test {

struct RecordedReport
{
    std::exception_ptr error;
    StackTrace stack;
    LogArea area;
    std::optional<Diagnostic> diagnostic;
};

class RecordingReporter final : public ErrorReporter
{
public:
    QCoro::Task<void> reportError(std::exception_ptr error, StackTrace stack, LogArea area,
                                  std::optional<Diagnostic> diagnostic) override
    {
        // QCoro tasks start at once, so the report is stored before the caller gets the task back.
        reports.push_back({std::move(error), std::move(stack), area, std::move(diagnostic)});
        co_return;
    }
    std::vector<RecordedReport> reports;
};

// Installs a recording reporter and catches the log lines for one test.
class LogCapture
{
public:
    LogCapture()
        : reporter(std::make_shared<RecordingReporter>())
    {
        AppObservability::setReporter(reporter);
        // The list outlives each capture, so lines of an earlier test must go before the handler
        // adds new ones.
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        AppObservability::setReporter(nullptr);
    }
    static QList<QString>& lines()
    {
        static QList<QString> captured;
        return captured;
    }

    std::shared_ptr<RecordingReporter> reporter;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Types other than debug and warning, info included, get "E ".
        const char* level = type == QtDebugMsg ? "D " : type == QtWarningMsg ? "W " : "E ";
        lines().append(QString::fromLatin1(level) + message);
    }
    QtMessageHandler m_previous = nullptr;
};

}  // namespace sorvantik::test
