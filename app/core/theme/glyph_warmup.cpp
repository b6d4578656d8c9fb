#include "app/core/theme/glyph_warmup.h"

#include "app/core/theme/material_icon.h"
#include "app/core/theme/text_styles.h"

#include <QFont>

#include <algorithm>
#include <iterator>
#include <vector>

namespace sorvantik {

// The glyphs of the shell and of its work areas' pages (timetable, classes, settings) with the shared
// widgets they are made of: the first frames after a sign-in draw many of them at once, and each new
// glyph is a distance field the render thread makes in that frame.
QString glyphWarmupIcons()
{
    static constexpr char32_t icons[] = {
        materialIcon<"add">(),
        materialIcon<"archive">(),
        materialIcon<"arrow_back">(),
        materialIcon<"auto_delete">(),
        materialIcon<"beach_access">(),
        materialIcon<"calendar_today">(),
        materialIcon<"call_merge">(),
        materialIcon<"call_split">(),
        materialIcon<"celebration">(),
        materialIcon<"chair">(),
        materialIcon<"check">(),
        materialIcon<"check_circle">(),
        materialIcon<"checklist">(),
        materialIcon<"chevron_left">(),
        materialIcon<"chevron_right">(),
        materialIcon<"class">(),
        materialIcon<"cloud">(),
        materialIcon<"cloud_done">(),
        materialIcon<"cloud_download">(),
        materialIcon<"cloud_off">(),
        materialIcon<"date_range">(),
        materialIcon<"delete">(),
        materialIcon<"delete_forever">(),
        materialIcon<"delete_outline">(),
        materialIcon<"download">(),
        materialIcon<"edit">(),
        materialIcon<"edit_note">(),
        materialIcon<"error">(),
        materialIcon<"error_outline">(),
        materialIcon<"event">(),
        materialIcon<"event_busy">(),
        materialIcon<"expand_less">(),
        materialIcon<"expand_more">(),
        materialIcon<"flight_takeoff">(),
        materialIcon<"format_color_reset">(),
        materialIcon<"grid_off">(),
        materialIcon<"grid_on">(),
        materialIcon<"group_off">(),
        materialIcon<"history">(),
        materialIcon<"history_toggle_off">(),
        materialIcon<"info">(),
        materialIcon<"info_outline">(),
        materialIcon<"key">(),
        materialIcon<"link">(),
        materialIcon<"link_off">(),
        materialIcon<"local_cafe">(),
        materialIcon<"logout">(),
        materialIcon<"manage_accounts">(),
        materialIcon<"merge">(),
        materialIcon<"more_horiz">(),
        materialIcon<"move_up">(),
        materialIcon<"next_week">(),
        materialIcon<"open_in_new">(),
        materialIcon<"person_add">(),
        materialIcon<"print">(),
        materialIcon<"refresh">(),
        materialIcon<"remove_circle_outline">(),
        materialIcon<"restart_alt">(),
        materialIcon<"restore">(),
        materialIcon<"schedule">(),
        materialIcon<"settings">(),
        materialIcon<"storage">(),
        materialIcon<"swap_horiz">(),
        materialIcon<"sync">(),
        materialIcon<"sync_problem">(),
        materialIcon<"table_chart">(),
        materialIcon<"tune">(),
        materialIcon<"update">(),
        materialIcon<"upgrade">(),
        materialIcon<"upload_file">(),
        materialIcon<"verified">(),
        materialIcon<"visibility_off">(),
    };
    return QString::fromUcs4(icons, std::size(icons));
}

QVariantList glyphWarmupFonts()
{
    QVariantList fonts;
    std::vector<int> weights;
    for (const TextStyle& style : appTextStyles) {
        if (std::find(weights.begin(), weights.end(), style.weight) != weights.end()) {
            continue;
        }
        weights.push_back(style.weight);
        QFont font(QString::fromLatin1(appFontFamily.data(), qsizetype(appFontFamily.size())));
        font.setPixelSize(16);
        font.setWeight(QFont::Weight(style.weight));
        fonts.append(font);
    }
    return fonts;
}

QVariantList glyphWarmupIconSizes()
{
    return {16, 18, 20, 22, 48, 64};
}

QStringList glyphWarmupStyles()
{
    QStringList names;
    for (const TextStyle& style : appTextStyles) {
        names.append(QString::fromLatin1(style.name.data(), qsizetype(style.name.size())));
    }
    return names;
}

QString glyphWarmupLetters()
{
    // With a line break, which Roboto has no glyph for: otherwise the first text of more than one line
    // had both threads look up the fallback font ("DejaVu Sans") in its first frame.
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜ abcdefghijklmnopqrstuvwxyzäöüß 0123456789\n"
                          ".,:;!?-–…·•°()[]/+%&*#@_=<>'\"„“Ø");
}

}  // namespace sorvantik
