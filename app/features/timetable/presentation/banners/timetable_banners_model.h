#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/theme/theme.h"
#include "app/features/timetable/presentation/banners/timetable_banners.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"

#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The banner strip above a week: the banners that apply now, recomputed whenever the week, the
// current slot, the WebUntis state, the holidays or the viewed year change.
class TimetableBannersModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // A SharedTimetableWeek.
    Q_PROPERTY(QVariant week READ week WRITE setWeek NOTIFY weekChanged)
    Q_PROPERTY(sorvantik::Theme* theme READ theme WRITE setTheme NOTIFY themeChanged)
    // BannerSpec values in display order.
    Q_PROPERTY(QVariantList specs READ specs NOTIFY specsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY specsChanged)

public:
    explicit TimetableBannersModel(QObject* parent = nullptr);

    QVariant week() const { return QVariant::fromValue(m_week); }
    void setWeek(const QVariant& week);
    Theme* theme() const { return m_theme; }
    void setTheme(Theme* theme);
    QVariantList specs() const { return m_specs; }
    bool empty() const { return m_specs.isEmpty(); }
    const TimetableBannerContext& context() const { return m_context; }

Q_SIGNALS:
    void weekChanged();
    void themeChanged();
    void specsChanged();

private:
    void update();
    bool seatingPlanPage() const;
    TimetableBannerActions actions();

    SharedTimetableWeek m_week;
    TimetableBannerContext m_context;
    QPointer<Theme> m_theme;
    QMetaObject::Connection m_themeConnection;
    QVariantList m_specs;
    // What the shown specs show, and the week their actions act on.
    struct ShownBanner
    {
        QString icon;
        QRgb accent = 0;
        BannerTileText regular;
        BannerTileText compact;
        friend bool operator==(const ShownBanner&, const ShownBanner&) = default;
    };
    struct ShownBanners
    {
        CalendarDay monday;
        QList<ShownBanner> banners;
        friend bool operator==(const ShownBanners&, const ShownBanners&) = default;
    };
    std::optional<ShownBanners> m_shown;
};

}  // namespace sorvantik
