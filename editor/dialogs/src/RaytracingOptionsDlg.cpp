/*
 * Builds a dialog from a control template, loads four raytracing settings from the profile section
 * kSection, shows them in the controls, and writes them back only when the user accepts. The
 * method and the attenuation model are stored as the zero-based index of the checked radio button
 * in their group, and the two check boxes as 0 or 1. The constructor builds the controls before
 * Fill sets them. accept reads the controls through ReadBack before writing, so a cancelled dialog
 * leaves the profile as it was.
 */
#include <QAbstractButton>
#include <dialogs/RaytracingOptionsDlg.h>
#include <platform/DialogTemplate.h>

namespace {

// Coordinates and sizes are in dialog units. The WS_GROUP flag opens each radio set, and the check
// box after the sets carries it too, which closes the last set. So kSimpleId leads a set of two
// buttons and kNoAttenuationId a set of three.
platform::ui::DialogTemplate optionsTemplate() {
    using platform::ui::ControlKind;
    using platform::ui::WS_GROUP;
    using D = CRaytracingOptionsDlg;
    platform::ui::DialogTemplate t;
    t.caption = "Raytracing Options";
    t.cx = 236;
    t.cy = 176;
    t.items = {
        {ControlKind::GroupBox, -1, "Select the raytracing method you wish to use :", 7, 7, 222, 42},
        {ControlKind::RadioButton, D::kSimpleId, "Simple Lighting", 16, 20, 120, 10, WS_GROUP},
        {ControlKind::RadioButton, D::kFullId, "Full Raytracing", 16, 33, 120, 10},
        {ControlKind::GroupBox, -1, "Select the light attenuation model :", 7, 54, 222, 55},
        {ControlKind::RadioButton, D::kNoAttenuationId, "No Attenuation", 16, 67, 120, 10, WS_GROUP},
        {ControlKind::RadioButton, D::kLinearId, "Linear Attenuation", 16, 80, 120, 10},
        {ControlKind::RadioButton, D::kExponentialId, "Exponential Attenuation", 16, 93, 120, 10},
        {ControlKind::CheckBox, D::kUseAllLightsId, "Use lights not marked for Prelighting as well", 10, 116,
         215, 10, WS_GROUP},
        {ControlKind::CheckBox, D::kDiffuseId, "Render Diffuse Component", 10, 130, 215, 10},
        {ControlKind::DefPushButton, IDOK, "OK", 125, 155, 50, 14, WS_GROUP},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 179, 155, 50, 14},
    };
    return t;
}

// A missing id or a control that is not a button gives null, because the cast of a null or
// non-button widget yields null.
QAbstractButton* Button(const QWidget* dialog, int id) {
    return qobject_cast<QAbstractButton*>(platform::ui::controlById(dialog, id));
}

// The index of the checked button of a group, or -1.
int CheckedIndex(const QWidget* dialog, int firstId) {
    // Indices follow the group's order, so for the method set 0 is Simple Lighting and 1 is Full
    // Raytracing.
    const std::vector<QWidget*> group = platform::ui::radioGroup(dialog, firstId);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (auto* b = qobject_cast<QAbstractButton*>(group[i]); b && b->isChecked())
            return static_cast<int>(i);
    return -1;
}

// Every button in the group is set, so at most one ends up checked. An index outside the group,
// such as a stored 5 or -1, leaves them all unchecked.
void CheckIndex(const QWidget* dialog, int firstId, int index) {
    const std::vector<QWidget*> group = platform::ui::radioGroup(dialog, firstId);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (auto* b = qobject_cast<QAbstractButton*>(group[i]))
            b->setChecked(static_cast<int>(i) == index);
}

} // namespace

// A key missing from the profile reads as 0, which opens on Simple Lighting, No Attenuation and
// both boxes cleared.
CRaytracingOptionsDlg::CRaytracingOptionsDlg(const platform::Profile& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile) {
    platform::ui::buildDialog(this, optionsTemplate());
    m_nMethod = static_cast<int>(m_profile.GetProfileInt(kSection, "Method", 0));
    m_nAttenuation = static_cast<int>(m_profile.GetProfileInt(kSection, "Attenuation", 0));
    m_bUseAllLights = static_cast<int>(m_profile.GetProfileInt(kSection, "UseAllLights", 0));
    m_bRenderDiffuse = static_cast<int>(m_profile.GetProfileInt(kSection, "RenderDiffuseComponent", 0));
    Fill();
}

// Any nonzero stored flag shows its box as checked.
void CRaytracingOptionsDlg::Fill() {
    CheckIndex(this, kSimpleId, m_nMethod);
    CheckIndex(this, kNoAttenuationId, m_nAttenuation);
    if (auto* b = Button(this, kUseAllLightsId))
        b->setChecked(m_bUseAllLights != 0);
    if (auto* b = Button(this, kDiffuseId))
        b->setChecked(m_bRenderDiffuse != 0);
}

// A box that cannot be found counts as 0. A radio set with nothing checked gives -1, and accept
// then writes that -1 as it is.
void CRaytracingOptionsDlg::ReadBack() {
    m_nMethod = CheckedIndex(this, kSimpleId);
    m_nAttenuation = CheckedIndex(this, kNoAttenuationId);
    m_bUseAllLights = Button(this, kUseAllLightsId) && Button(this, kUseAllLightsId)->isChecked() ? 1 : 0;
    m_bRenderDiffuse = Button(this, kDiffuseId) && Button(this, kDiffuseId)->isChecked() ? 1 : 0;
}

// The members keep the accepted values after the dialog closes, so a caller can read them as well
// as the profile.
void CRaytracingOptionsDlg::accept() {
    ReadBack();
    QDialog::accept();
    m_profile.WriteProfileInt(kSection, "Method", m_nMethod);
    m_profile.WriteProfileInt(kSection, "Attenuation", m_nAttenuation);
    m_profile.WriteProfileInt(kSection, "UseAllLights", m_bUseAllLights);
    m_profile.WriteProfileInt(kSection, "RenderDiffuseComponent", m_bRenderDiffuse);
}
