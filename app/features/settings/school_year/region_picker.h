#pragma once

#include "app/core/utils/action_labels.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/settings/school_year/region_rows_model.h"
#include "packages/injection/container.h"
#include "packages/settings/region_change_impact.h"
#include "packages/settings/region_selection.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <qqmlregistration.h>

namespace sorvantik {

// Whether a change of country may go ahead: at once unless the school-year boundary moves while
// classes exist; then the teacher is asked over the context, and only "Land wechseln" says yes.
QCoro::Task<bool> confirmRegionChange(QObject* context, RegionChangeImpact impact);

// The region picker: the drop-down of the countries, preset to the stored one, and the regions of
// the country it shows; a tap on a region checks, asks when needed, and stores country and region.
// The drop-down alone stores nothing.
class RegionPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showRegionPicker öffnet den Dialog.")
    Q_PROPERTY(QStringList countryNames READ countryNames CONSTANT)
    Q_PROPERTY(int countryIndex READ countryIndex NOTIFY countryChanged)
    // The regions of the country shown (roles code, name, ticked); only the stored region of the
    // stored country is checked.
    Q_PROPERTY(sorvantik::RegionRowsModel* regions READ regions CONSTANT)
    Q_PROPERTY(QString checkGlyph READ checkGlyph CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString countryLabel READ countryLabel CONSTANT)

public:
    explicit RegionPickerModel(Container& session, QObject* parent = nullptr);

    QStringList countryNames() const;
    int countryIndex() const { return m_countryIndex; }
    RegionRowsModel* regions() { return &m_regions; }
    QString checkGlyph() const;
    QString cancelLabel() const { return ActionLabels::cancel(); }
    QString countryLabel() const { return QStringLiteral("Land"); }
    QString shownCountry() const;

    Q_INVOKABLE void chooseCountry(int index);
    // The tap on the region at `index` of the list; `view` is the picker's content, which the
    // confirmation and the feedback open over (a row goes when the list is rebuilt).
    Q_INVOKABLE void chooseRegion(int index, QQuickItem* view, sorvantik::DialogFrameModel* dialog);
    QCoro::Task<void> changeRegion(QString country, QString region, QPointer<QQuickItem> view,
                                   QPointer<DialogFrameModel> dialog);

Q_SIGNALS:
    void countryChanged();

private:
    // After the stored region or the country shown changed.
    void refresh();

    Container* m_session;
    RegionSelection m_stored;
    int m_countryIndex = 0;
    Subscription m_watch;
    RegionRowsModel m_regions;
};

// Opens the picker titled "Land & Region" with the single action "Abbrechen".
QCoro::Task<void> showRegionPicker(QObject* context, Container& session);

}  // namespace sorvantik
