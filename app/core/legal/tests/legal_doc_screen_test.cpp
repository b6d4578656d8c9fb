/*
 * Tests the legal document screen, mostly through real QML. The fixture loads a scope with the
 * screen inside and hands it a container whose provider is overridden, so each test decides when
 * and how the load ends. The tests then wait for the model's phase and check the items found by
 * object name. The last test drives the model alone, without QML.
 */
#include "app/core/legal/legal_doc_loader.h"
#include "app/core/legal/legal_doc_screen_model.h"
#include "app/core/legal/legal_providers.h"
#include "app/core/providers/provider_scope.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QCoroSignal>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Legal();
void qml_register_types_Sorvantik_Widgets();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

// Taking these addresses keeps the linker from dropping the QML modules' registration code when
// they come from static libraries.
[[maybe_unused]] const auto linkLegalTypes = &qml_register_types_Sorvantik_Legal;
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;
[[maybe_unused]] const auto linkLegalProviderTypes = &qml_register_types_Sorvantik_Providers;

// The shipped document, once the test has written to the gate.
QCoro::Task<LegalDoc> gatedLoad(QPointer<QBuffer> gate)
{
    // A null gate, as the wide window test passes it, lets the load finish without waiting.
    if (gate) {
        // Only a write made after this wait has begun lets the load go on.
        co_await qCoro(gate.data(), &QIODevice::readyRead);
    }
    co_return readLegalDoc(LegalDocId::impressum, QStringLiteral(":/"));
}

// The read throws inside the coroutine, so a missing asset reaches the provider as a failed task.
// The parameters are taken by value and live in the coroutine's own frame.
QCoro::Task<LegalDoc> loadFromBundle(QString bundle, LegalDocId id)
{
    co_return readLegalDoc(id, bundle);
}

QCoro::Task<LegalDoc> returnDoc(LegalDoc doc)
{
    co_return doc;
}

// The document key is fixed in QML, so the screen has chosen its document without help from the
// test.
const QByteArray kScreen = R"(
import QtQuick
import Sorvantik.Providers
import Sorvantik.Legal
ProviderScope {
    objectName: "scope"
    LegalDocScreen { objectName: "screen"; anchors.fill: parent; documentKey: "impressum" }
}
)";

class LegalDocScreenTest : public ::testing::Test
{
protected:
    void show(std::vector<Override> overrides)
    {
        container = std::make_unique<Container>(std::move(overrides));
        ASSERT_TRUE(qml.load(kScreen));
        auto* scope = qobject_cast<ProviderScope*>(qml.root());
        ASSERT_NE(scope, nullptr);
        // The container is attached only after the QML has loaded, since the scope does not exist
        // before.
        scope->setContainer(container.get());
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, the container before the view, so the scope has
        // to let go of it here. The root is null when loading the QML failed.
        if (auto* scope = qml.root() ? qobject_cast<ProviderScope*>(qml.root()) : nullptr) {
            scope->setContainer(nullptr);
        }
    }
    QQuickItem* item(const char* name) { return test::findItem(qml.root(), QString::fromLatin1(name)); }
    // Reads the phase from the screen's model, not from what is visible, so waiting does not
    // depend on rendering.
    QString phase() { return item("screen")->property("model").value<QObject*>()->property("phase").toString(); }

    test::QmlView qml{QSize(700, 900)};
    std::unique_ptr<Container> container;
};

TEST_F(LegalDocScreenTest, ShowsTheLoadedDocumentWithItsTitleAndVersionLineInASelectableText)
{
    QBuffer gate;
    ASSERT_TRUE(gate.open(QIODevice::ReadWrite));
    QPointer<QBuffer> guarded(&gate);
    show({legalDocProvider(LegalDocId::impressum).overrideWith([guarded](Ref&) { return gatedLoad(guarded); })});
    // Before the load has ended: the loading state, no title.
    EXPECT_EQ(phase(), QStringLiteral("loading"));
    EXPECT_TRUE(item("legalDocLoading")->isVisible());
    EXPECT_TRUE(item("legalDocTitle")->property("text").toString().isEmpty());

    // The bytes do not matter; the write only triggers the readyRead signal the load is waiting
    // for.
    gate.write("los");
    ASSERT_TRUE(test::waitUntil([&] { return phase() == QLatin1String("loaded"); }));
    qml.render();
    EXPECT_FALSE(item("legalDocLoading")->isVisible());
    EXPECT_FALSE(item("legalDocFailure")->isVisible());
    EXPECT_EQ(item("legalDocTitle")->property("text").toString(), QStringLiteral("Impressum"));
    QQuickItem* body = item("legalDocBody");
    ASSERT_TRUE(body->isVisible());
    EXPECT_EQ(body->x(), 24);
    // A margin of 24 on both sides leaves at most 652 of the 700 pixels.
    EXPECT_LE(body->width(), 700 - 48);
    EXPECT_TRUE(body->property("readOnly").toBool());
    EXPECT_TRUE(body->property("selectByMouse").toBool());
    QMetaObject::invokeMethod(body, "selectAll");
    const QString selected = body->property("selectedText").toString();
    EXPECT_TRUE(selected.contains(QStringLiteral("Sorvantik-Projekt")));
    // The closing line has to be the very last text; on failure the last 40 characters are
    // printed.
    EXPECT_TRUE(selected.endsWith(QStringLiteral("Stand: 01.12.2026"))) << selected.right(40).toStdString();
    QQuickItem* scroller = item("legalDocScroller");
    // The scrolled content is 32 pixels higher than the text itself.
    EXPECT_EQ(scroller->property("contentHeight").toReal(), body->height() + 32);
}

// On a wide window the text keeps a readable measure, and a boxed note is a box with round
// corners whose fill lies inside its border, around its text.
TEST_F(LegalDocScreenTest, AWideWindowKeepsAReadableMeasureAndBoxesHaveRoundCorners)
{
    // Resized before the screen is loaded, so the layout is made for the wide window from the
    // start.
    qml.view().resize(1600, 900);
    show({legalDocProvider(LegalDocId::impressum).overrideWith([](Ref&) { return gatedLoad(nullptr); })});
    ASSERT_TRUE(test::waitUntil([&] { return phase() == QLatin1String("loaded"); }));
    qml.render();
    QQuickItem* body = item("legalDocBody");
    // The measure is counted in average characters of the body's own font, so the check holds for
    // whichever font the machine offers.
    const qreal characterWidth = QFontMetricsF(body->property("font").value<QFont>()).averageCharWidth();
    EXPECT_LT(body->width(), 1600 - 48);
    // About 80 characters a line, give or take 2: at an average of 7 pixels the text would be 560
    // wide.
    EXPECT_NEAR(body->width() / characterWidth, 80, 2);

    QList<QQuickItem*> boxes;
    // The boxes are child items that may appear only after the text is laid out, so they are
    // polled for. The list is cleared on each try, so it holds just the items of the last look.
    ASSERT_TRUE(test::waitUntil([&] {
        boxes.clear();
        for (QQuickItem* child : body->childItems()) {
            if (child->objectName() == QLatin1String("legalCallout")) {
                boxes.append(child);
            }
        }
        return !boxes.isEmpty();
    }));
    for (QQuickItem* box : boxes) {
        EXPECT_EQ(box->property("radius").toReal(), 12);
        EXPECT_GT(box->height(), 32);  // the padding of 16 above and below, and text
        // One pixel of slack for rounding.
        EXPECT_LE(box->x() + box->width(), body->width() + 1);
    }
}

TEST_F(LegalDocScreenTest, AMissingDocumentShowsTheFailureText)
{
    // An existing folder with no assets in it; it must stay alive until the load has failed.
    QTemporaryDir empty;
    const QString path = empty.path();
    show({legalDocProvider(LegalDocId::impressum).overrideWith([path](Ref&) {
        return loadFromBundle(path, LegalDocId::impressum);
    })});
    ASSERT_TRUE(test::waitUntil([&] { return phase() == QLatin1String("failed"); }));
    qml.render();
    QQuickItem* failure = item("legalDocFailure");
    ASSERT_TRUE(failure->isVisible());
    // The second line is the loader's own message, which names the asset by its relative path and
    // not the temporary folder.
    EXPECT_EQ(
        failure->property("text").toString(),
        QStringLiteral("Der Text konnte nicht geladen werden.\nassets/legal/impressum.json lässt sich nicht lesen."));
    EXPECT_FALSE(item("legalDocScroller")->isVisible());
    EXPECT_TRUE(item("legalDocTitle")->property("text").toString().isEmpty());
}

TEST(LegalDocScreenModelTest, AVersionThatIsNoDayDropsTheStandLineAndLogsAWarning)
{
    test::LogCapture capture;
    LegalDoc doc;
    doc.dokument = QStringLiteral("terms");
    doc.titel = QStringLiteral("Nutzungsbedingungen");
    // Readable to a person but no calendar day, so only the closing line is lost and the phase is
    // still loaded.
    doc.fassung = QStringLiteral("Dezember 2026");
    Container container({legalDocProvider(LegalDocId::terms).overrideWith([doc](Ref&) { return returnDoc(doc); })});
    ProviderScope scope;
    scope.setContainer(&container);
    LegalDocScreenModel model;
    // The scope is set before the document, so it is in place when setDocument starts its watch.
    model.setScope(&scope);
    model.setDocument(LegalDocId::terms);
    ASSERT_TRUE(test::waitUntil([&] { return model.phase() == QLatin1String("loaded"); }));
    EXPECT_EQ(model.title(), QStringLiteral("Nutzungsbedingungen"));
    EXPECT_TRUE(model.closingLine().isEmpty());
    EXPECT_TRUE(model.failureText().isEmpty());
    // The warning has to quote the offending version, so that the asset can be corrected from the
    // log.
    EXPECT_TRUE(test::LogCapture::lines().join(u'\n').contains(QStringLiteral("Dezember 2026")))
        << test::LogCapture::lines().join(u'\n').toStdString();
    model.setScope(nullptr);
}

}  // namespace
}  // namespace sorvantik
