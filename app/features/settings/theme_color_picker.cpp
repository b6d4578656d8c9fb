/*
 * Feeds the accent swatches to QML and writes a picked colour through the open session. The two
 * watches in the constructor keep the current colour and the session up to date, and a preset and
 * a custom hue both end in save(). save() does not touch m_current: the mark on the selected
 * swatch moves when themeColorProvider reports a different colour. The coroutines hold the picker
 * by QPointer, since it can be destroyed while a write or the dialog is pending.
 */
#include "app/features/settings/theme_color_picker.h"

#include "app/core/presentation/presentation_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/app_design_system.h"
#include "app/core/utils/mounted.h"
#include "app/shared/widgets/color/hue_dialog.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace sorvantik {

namespace {

// Picker and commands are taken by value so that both stay in the coroutine frame across the wait.
// If the picker is gone or no longer mounted when the write ends, its outcome is not reported.
QCoro::Task<void> saveAccent(QPointer<ThemeColorPicker> picker, std::shared_ptr<ThemeColorCommands> commands,
                             Argb color)
{
    const WriteOutcome<> outcome = co_await commands->setAccent(color);
    if (picker && isMounted(picker.data())) {
        handleWriteOutcome(picker.data(), outcome);
    }
}

QCoro::Task<void> pickAccentHue(QPointer<ThemeColorPicker> picker, HueToColor hueToColor, double initial)
{
    // Created without a parent, so this coroutine owns it: it must outlive the dialog that
    // displays it and is released once the dialog has returned.
    auto* previewModel = new AccentHuePreviewModel();
    HuePreview preview{QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/AccentHuePreview.qml")), previewModel};
    const std::optional<double> chosen = co_await showHueDialog(picker.data(), std::move(hueToColor), preview,
                                                                QStringLiteral("Eigene Akzentfarbe"), initial);
    previewModel->deleteLater();
    if (chosen && picker && isMounted(picker.data())) {
        // The light variant is stored even while the dark theme is shown, so the saved value does
        // not depend on the brightness at the time of the choice.
        picker->save(AppDesignSystem::accentLightFromHue(*chosen));
    }
}

}  // namespace

const QList<AccentPreset>& accentPresets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The names are string literals, which is why a raw pointer in AccentPreset is enough.
    static const QList<AccentPreset> presets{
        {u"Blau", 0xFF007AFF}, {u"Indigoblau", 0xFF5856D6}, {u"Lila", 0xFFAF52DE}, {u"Beere", 0xFFD6336C},
        {u"Rot", 0xFFFF3B30},  {u"Koralle", 0xFFE8590C},    {u"Grün", 0xFF34C759}, {u"Türkis", 0xFF30B0C7},
    };
    return presets;
}

ThemeColorPicker::ThemeColorPicker(QObject* parent)
    : RootScopedViewModel(parent)
{
    watch(themeColorProvider, [this](const quint32& color) {
        if (color != m_current) {
            m_current = color;
            Q_EMIT selectedChanged();
        }
    });
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>& session) { followSession(session); });
}

void ThemeColorPicker::followSession(const std::shared_ptr<Container>& session)
{
    m_session = session;
}

void ThemeColorPicker::setDark(bool dark)
{
    if (dark == m_dark) {
        return;
    }
    m_dark = dark;
    Q_EMIT darkChanged();
}

QVariantList ThemeColorPicker::choices() const
{
    QVariantList choices;
    for (const AccentPreset& preset : accentPresets()) {
        // Only the drawn colour follows the theme. "value" keeps the preset's own colour, so
        // comparing it with selected gives the same answer in light and dark.
        const Argb shown =
            m_dark ? AppDesignSystem::accentDark(preset.color) : AppDesignSystem::accentLight(preset.color);
        choices.append(QVariantMap{
            {QStringLiteral("value"), QVariant::fromValue<quint32>(preset.color)},
            {QStringLiteral("color"), toQColor(shown)},
            {QStringLiteral("label"), QStringLiteral("Akzentfarbe ") + QString::fromUtf16(preset.name)},
            {QStringLiteral("taken"), false},
            {QStringLiteral("icon"), QString()},
        });
    }
    return choices;
}

QColor ThemeColorPicker::hueColor(qreal hue) const
{
    return toQColor(m_dark ? AppDesignSystem::accentDarkFromHue(hue) : AppDesignSystem::accentLightFromHue(hue));
}

void ThemeColorPicker::choose(const QVariant& value)
{
    bool ok = false;
    // Read as unsigned because an opaque ARGB value exceeds a signed int: 0xFF007AFF is
    // 4278221567. A value that does not convert leaves ok false and nothing is saved.
    const quint32 color = value.toUInt(&ok);
    if (ok) {
        save(color);
    }
}

void ThemeColorPicker::chooseCustom()
{
    const QPointer<ThemeColorPicker> self(this);
    // The dialog calls this while it is open, possibly after the picker has gone; it then gets an
    // invalid QColor.
    HueToColor hueToColor = [self](double hue) { return self ? self->hueColor(hue) : QColor(); };
    // The dialog starts at a whole hue, so 210.6 becomes 211.
    detach(pickAccentHue(self, std::move(hueToColor), std::round(AppDesignSystem::hueOf(m_current))), LogArea::ui,
           QStringLiteral("Eigene Akzentfarbe"));
}

void ThemeColorPicker::save(Argb color)
{
    // Without a live session there is nowhere to store the colour, and the choice is dropped
    // silently. Otherwise the commands are read from the session before the coroutine starts,
    // which then needs only them.
    if (m_session == nullptr || m_session->isDisposed()) {
        return;
    }
    detach(saveAccent(QPointer(this), m_session->read(themeColorCommandsProvider), color), LogArea::ui,
           QStringLiteral("Akzentfarbe speichern"));
}

QColor AccentHuePreviewModel::lightFor(qreal hue) const
{
    return toQColor(AppDesignSystem::accentLightFromHue(hue));
}

QColor AccentHuePreviewModel::darkFor(qreal hue) const
{
    return toQColor(AppDesignSystem::accentDarkFromHue(hue));
}

}  // namespace sorvantik
