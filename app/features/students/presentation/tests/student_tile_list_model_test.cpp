/*
 * Checks that rows built by StudentListScreenModel::buildTileRows reach QML through
 * StudentTileListModel with the right content and the fewest signals. One test dumps the roles of
 * the rows to JSON and compares that with a golden file. The other feeds successive lists into one
 * model and counts dataChanged and modelReset. Both start from the same pupils and checklists, so
 * a change to those constants also changes the golden output and the row numbers asserted here.
 */
#include "app/features/students/presentation/student_list_screen_model.h"
#include "app/features/students/presentation/student_tile_list_model.h"
#include "tests/support/golden_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The names are decoded as UTF-8 because they may hold umlauts, such as "Özlem"; the id is plain
// ASCII, so Latin-1 is enough.
StudentUIModel pupil(const char* id, const char* first, const char* last)
{
    return StudentUIModel(StudentEntity{QString::fromLatin1(id), QStringLiteral("5a"), QString::fromUtf8(first),
                                        QString::fromUtf8(last), std::nullopt, Instant()});
}

// Positions matter: the second test expects s3 at row 2 and c2 at chip 1.
const QList<StudentUIModel> kPupils{pupil("s1", "Anna", "Adler"), pupil("s2", "", "Berg"), pupil("s3", "Özlem", "")};
const QList<ChecklistEntity> kChecklists{{QStringLiteral("c1"), QStringLiteral("Geld"), false, Instant()},
                                         {QStringLiteral("c2"), QStringLiteral("<b>Ausflug</b>"), false, Instant()}};

// The model's rows as QML reads them: every role of every row, by its QML name.
QJsonArray serialised(const StudentTileListModel& model)
{
    QJsonArray rows;
    const QHash<int, QByteArray> roles = model.roleNames();
    QList<int> order = roles.keys();
    // QHash gives its keys in no fixed order, so sorting makes each run visit the roles alike.
    std::sort(order.begin(), order.end());
    for (int row = 0; row < model.rowCount(); ++row) {
        QJsonObject object;
        for (int role : order) {
            object.insert(QString::fromLatin1(roles.value(role)),
                          QJsonValue::fromVariant(model.data(model.index(row), role)));
        }
        rows.append(object);
    }
    return rows;
}

// Compared with a reviewed file; SORVANTIK_UPDATE_GOLDEN=1 writes the file anew for review.
TEST(StudentTileListModel, RowsAndRolesMatchTheReviewedGoldenFile)
{
    StudentTileListModel model;
    // The last row a pupil row that cannot be read.
    model.setRows(StudentListScreenModel::buildTileRows(kPupils, kChecklists, {{QStringLiteral("c1:s2"), true}},
                                                        {QStringLiteral("s9")}));
    const QByteArray actual = QJsonDocument(serialised(model)).toJson(QJsonDocument::Indented);
    const QString path = QStringLiteral(SORVANTIK_GOLDEN_DIR "/student_tiles.json");
    test::expectGoldenFile(path, actual);
}

TEST(StudentTileListModel, ATickChangesOneRowAndAnotherListResetsTheModel)
{
    StudentTileListModel model;
    model.setRows(StudentListScreenModel::buildTileRows(kPupils, kChecklists, {}));
    // The spies are attached after the first fill, so its signals are not counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The tick key is checklist id, colon, pupil id: "c2:s3" ticks the second chip of the third
    // pupil, hence row 2 and chips[1] below.
    model.setRows(StudentListScreenModel::buildTileRows(kPupils, kChecklists, {{QStringLiteral("c2:s3"), true}}));
    // An assertion that stops the test, since the next lines index changed[0].
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{StudentTileListModel::ChipsRole});
    EXPECT_TRUE(model.rows()[2].chips[1].ticked);

    // The spies keep counting across calls, so an unchanged total of 1 means that this call
    // emitted no dataChanged.
    model.setRows(StudentListScreenModel::buildTileRows(kPupils, kChecklists, {{QStringLiteral("c2:s3"), true}}));
    EXPECT_EQ(changed.size(), 1) << "an equal list changes nothing";
    EXPECT_EQ(reset.size(), 0);

    // mid(1) drops s1 and leaves s2 and s3, hence two rows.
    model.setRows(StudentListScreenModel::buildTileRows(kPupils.mid(1), kChecklists, {}));
    EXPECT_EQ(reset.size(), 1) << "a pupil fewer is a new list";
    EXPECT_EQ(model.rowCount(), 2);
}

}  // namespace
}  // namespace sorvantik
