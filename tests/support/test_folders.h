#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik::test {

// Which cases of a test program one ctest entry runs: the entry of a test folder runs the cases
// written in that folder's files, found by the file gtest records for each case. A new file of a
// folder thus runs without anyone naming its suites, and a check over all folders of a program
// finds a case that no entry runs, or that two run.
class TestFolders
{
public:
    // Reads and removes the program's own options from the arguments gtest left:
    // --sorvantik_folder=<folder> and --sorvantik_check_folders=<folder>:<folder>:…, each folder
    // relative to the repository. Nothing when neither is given.
    static std::optional<TestFolders> fromArguments(int& argc, char** argv);

    // Runs the cases of the folder, or checks the folders; the program's exit code.
    int run() const;

    // Whether a case's file (as the compiler saw it: absolute, or relative to the build folder when
    // the compiler cache made it so) lies directly in the folder.
    static bool holds(const QString& folder, const QString& file);

private:
    TestFolders(bool check, QStringList folders);

    int runFolder() const;
    int checkFolders() const;

    bool m_check;
    QStringList m_folders;
};

}  // namespace sorvantik::test
