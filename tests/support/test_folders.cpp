#include "tests/support/test_folders.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace sorvantik::test {

namespace {

constexpr const char* kFolderOption = "--sorvantik_folder=";
constexpr const char* kCheckOption = "--sorvantik_check_folders=";

struct Case
{
    std::string suite;
    std::string name;  // as --gtest_filter names it: <suite>.<test>
    QString file;
};

// Every case the program holds, suite by suite, the disabled ones too (a disabled case is still
// written in a folder).
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            cases.push_back(
                {suite.name(), std::string(suite.name()) + '.' + info.name(), QString::fromUtf8(info.file())});
        }
    }
    return cases;
}

}  // namespace

TestFolders::TestFolders(bool check, QStringList folders)
    : m_check(check)
    , m_folders(std::move(folders))
{
}

std::optional<TestFolders> TestFolders::fromArguments(int& argc, char** argv)
{
    std::optional<TestFolders> found;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const bool folder = std::strncmp(argv[i], kFolderOption, std::strlen(kFolderOption)) == 0;
        const bool check = std::strncmp(argv[i], kCheckOption, std::strlen(kCheckOption)) == 0;
        if (!folder && !check) {
            argv[kept++] = argv[i];
            continue;
        }
        const QString value = QString::fromLocal8Bit(argv[i] + std::strlen(folder ? kFolderOption : kCheckOption));
        found = TestFolders(check, check ? value.split(QLatin1Char(':'), Qt::SkipEmptyParts) : QStringList{value});
    }
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

bool TestFolders::holds(const QString& folder, const QString& file)
{
    const QString path = QDir::cleanPath(file);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || folder.isEmpty()) {
        return false;
    }
    const QString directory = path.left(slash);
    // Compared by the end, so the absolute form and the one relative to the build folder both match.
    return directory == folder || directory.endsWith(QLatin1Char('/') + folder);
}

int TestFolders::run() const
{
    return m_check ? checkFolders() : runFolder();
}

int TestFolders::runFolder() const
{
    const QString& folder = m_folders.value(0);
    if (GTEST_FLAG_GET(filter) != "*") {
        std::cerr << "--sorvantik_folder wählt die Fälle selbst aus; zusammen mit --gtest_filter nicht möglich\n";
        return 2;
    }
    // A suite written wholly in the folder is named as one, which keeps the filter gtest prints short.
    std::string filter;
    const std::vector<Case> cases = allCases();
    for (std::size_t first = 0, end = 0; first < cases.size(); first = end) {
        std::string held;
        bool whole = true;
        for (end = first; end < cases.size() && cases[end].suite == cases[first].suite; ++end) {
            if (holds(folder, cases[end].file)) {
                held += cases[end].name + ':';
            } else {
                whole = false;
            }
        }
        filter += whole ? cases[first].suite + ".*:" : held;
    }
    // A folder entry exists because the folder has test files: no case there means the files are
    // not what this program was built from, and passing would hide that none of them ran.
    if (filter.empty()) {
        std::cerr << "Keine Fälle aus dem Ordner " << folder.toStdString() << " in diesem Testprogramm\n";
        return 1;
    }
    GTEST_FLAG_SET(filter, filter);
    return RUN_ALL_TESTS();
}

int TestFolders::checkFolders() const
{
    int faults = 0;
    std::vector<int> casesPerFolder(m_folders.size(), 0);
    const std::vector<Case> cases = allCases();
    for (const Case& testCase : cases) {
        QStringList holders;
        for (qsizetype i = 0; i < m_folders.size(); ++i) {
            if (holds(m_folders[i], testCase.file)) {
                holders.append(m_folders[i]);
                ++casesPerFolder[i];
            }
        }
        if (holders.size() == 1) {
            continue;
        }
        ++faults;
        std::cerr << testCase.name << " (" << testCase.file.toStdString() << ") ";
        if (holders.isEmpty()) {
            std::cerr << "liegt in keinem Testordner: kein ctest-Eintrag führt ihn aus\n";
        } else {
            std::cerr << "liegt in mehreren Testordnern (" << holders.join(QStringLiteral(", ")).toStdString()
                      << "): er liefe mehrmals\n";
        }
    }
    for (qsizetype i = 0; i < m_folders.size(); ++i) {
        if (casesPerFolder[i] == 0) {
            ++faults;
            std::cerr << "Der Testordner " << m_folders[i].toStdString() << " hält keinen Fall dieses Programms\n";
        }
    }
    if (faults > 0) {
        std::cerr << faults << " Fehler in der Zuordnung der Fälle zu Testordnern\n";
        return 1;
    }
    std::cout << "Alle " << cases.size() << " Fälle liegen in genau einem der " << m_folders.size() << " Testordner\n";
    return 0;
}

}  // namespace sorvantik::test
