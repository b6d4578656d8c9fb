/*
 * Loads the update notice from its QML resource, raises the process-wide update signal and
 * compares the texts then visible with the expected ones. The helper walks the item tree
 * recursively, so the test depends on what is shown and in which order, not on the names of inner
 * items.
 */
#include "app/core/update/sw_update_notice_model.h"

#include "tests/support/qml_view.h"

#include <QQuickItem>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Root();
void qml_register_types_Sorvantik_Update();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkRootTypes = &qml_register_types_Sorvantik_Root;
[[maybe_unused]] const auto linkUpdateTypes = &qml_register_types_Sorvantik_Update;

// The texts of the visible items below item, in the order of the tree; a control's own parts
// are not searched.
QStringList visibleTexts(QQuickItem* item)
{
    QStringList texts;
    // isVisible() also reflects the parents' visibility, so an invisible item ends the search of
    // its whole branch.
    if (!item->isVisible()) {
        return texts;
    }
    if (const QVariant text = item->property("text"); text.isValid() && !text.toString().isEmpty()) {
        texts.append(text.toString());
        return texts;
    }
    for (QQuickItem* child : item->childItems()) {
        texts += visibleTexts(child);
    }
    return texts;
}

TEST(SwUpdateNoticeViewTest, InASessionTheRaisedSignalShowsIconTextAndReloadButton)
{
    test::QmlView view;
    ASSERT_TRUE(view.load(QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Root/SwUpdateNotice.qml"))));
    QQuickItem* notice = view.root();
    ASSERT_NE(notice, nullptr);
    notice->setProperty("sessionOpen", true);
    EXPECT_TRUE(visibleTexts(notice).isEmpty());  // nothing raised: only the child shows

    swUpdateSignal().setValue(true);
    const QStringList texts = visibleTexts(notice);
    // Lowered before the first ASSERT, which could leave the test early and hand a raised signal
    // to later tests. The texts were collected while it was still up.
    swUpdateSignal().setValue(false);
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.at(1), QStringLiteral("Eine neue Version ist verfügbar."));
    EXPECT_EQ(texts.at(2), QStringLiteral("Neu laden"));
}

}  // namespace
}  // namespace sorvantik
