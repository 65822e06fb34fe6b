/*
 * Edits one light's colour, brightness, range and three flags through members that the caller sets
 * before the run and reads after it. Brightness is shown as a percentage with one decimal and kept
 * as a float fraction; range is shown in metres with three decimals and kept as whole millimetres.
 * The spin steps parse the text, clamp, reformat and show all members again. OnOK parses both
 * texts, refuses values out of bounds, and rewrites the brightness only when its text changed.
 */
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <dialogs/ColourSwatchRow.h>
#include <dialogs/LightPropertiesDlg.h>
#include <dialogs/SpinEdit.h>

namespace dialogs {

namespace {
QString brightnessText(double percent) {
    // A fraction of 0.756 arrives as 75.6 and shows as 75.6 %.
    return QString::asprintf("%3.1f %%", percent);
}
QString rangeText(std::uint32_t millimetres) {
    // 1500 mm shows as 1.500 m, padded to six characters.
    return QString::asprintf("%6.3f m", millimetres * 0.001);
}
} // namespace

bool LeadingNumber(const QString& text, double& value) {
    // Takes the number at the start and ignores what follows, so 75.6 % gives 75.6 and 1.5 m gives
    // 1.5. Text that starts otherwise fails and leaves value as it was, while a non-finite result
    // fails after value has been written.
    static const QRegularExpression number(R"(^\s*([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?))");
    const auto match = number.match(text);
    if (!match.hasMatch())
        return false;
    value = match.captured(1).toDouble();
    return std::isfinite(value);
}

CLightPropertiesDlg::CLightPropertiesDlg(QWidget* parent) : CItemDialog(parent, "Light Properties") {
    setObjectName("LightPropertiesDlg");
    auto* colourGroup = new QGroupBox("Colour and Range", this);
    auto* grid = new QGridLayout(colourGroup);
    m_colour = new CColourSwatchRow(colourGroup);
    m_colour->setObjectName("colour");
    m_brightnessEdit = new CSpinEdit(colourGroup);
    m_brightnessEdit->Edit()->setObjectName("brightness");
    m_rangeEdit = new CSpinEdit(colourGroup);
    m_rangeEdit->Edit()->setObjectName("range");
    grid->addWidget(new QLabel("Colour :", colourGroup), 0, 0);
    grid->addWidget(m_colour, 0, 1);
    grid->addWidget(new QLabel("Brightness :", colourGroup), 1, 0);
    grid->addWidget(m_brightnessEdit, 1, 1);
    grid->addWidget(new QLabel("Range :", colourGroup), 2, 0);
    grid->addWidget(m_rangeEdit, 2, 1);
    Body()->addWidget(colourGroup);

    auto* otherGroup = new QGroupBox("Other properties", this);
    auto* column = new QVBoxLayout(otherGroup);
    m_nonSpecularBox = new QCheckBox("Light is non-specular", otherGroup);
    m_nonSpecularBox->setObjectName("nonSpecular");
    m_prelightingBox = new QCheckBox("Use this light for pre-lighting", otherGroup);
    m_prelightingBox->setObjectName("prelighting");
    m_runtimeBox = new QCheckBox("Runtime light", otherGroup);
    m_runtimeBox->setObjectName("runtime");
    m_attenuationBox = new QCheckBox("Attenuation", otherGroup);
    // No light record has a place for it: a tick would be dropped on save, so it is not offered.
    m_attenuationBox->setEnabled(false);
    m_shadowsBox = new QCheckBox("Shadows", otherGroup);
    m_shadowsBox->setEnabled(false);
    m_omniBox = new QCheckBox("Omni-directional", otherGroup);
    m_omniBox->setEnabled(false);
    for (QCheckBox* box :
         {m_nonSpecularBox, m_prelightingBox, m_runtimeBox, m_attenuationBox, m_shadowsBox, m_omniBox})
        column->addWidget(box);
    Body()->addWidget(otherGroup);

    m_brightnessEdit->SetStepHandler([this](int step) { OnBrightnessStep(step); });
    m_rangeEdit->SetStepHandler([this](int step) { OnRangeStep(step); });
    // A colour pick updates the member at once, before OK.
    m_colour->SetChangedHandler([this](COLORREF colour) { m_crColor = colour; });
}

void CLightPropertiesDlg::OnInitDialog() {
    m_strBrightness = brightnessText(static_cast<double>(m_fBrightness) * 100.0);
    m_strRange = rangeText(m_dwRange);
    // The first text shown is kept so OnOK can tell whether the brightness was touched.
    m_strBrightnessShown = m_strBrightness;
    ShowMembers();
    m_colour->SetColor(m_crColor);
}

void CLightPropertiesDlg::ShowMembers() {
    m_brightnessEdit->SetText(m_strBrightness);
    m_rangeEdit->SetText(m_strRange);
    m_nonSpecularBox->setChecked(m_bNonSpecular);
    m_prelightingBox->setChecked(m_bPrelighting);
    m_runtimeBox->setChecked(m_bRuntime);
}

void CLightPropertiesDlg::ReadChecks() {
    m_bNonSpecular = m_nonSpecularBox->isChecked();
    m_bPrelighting = m_prelightingBox->isChecked();
    m_bRuntime = m_runtimeBox->isChecked();
    // The texts are read too, because ShowMembers rewrites every control from the members and a
    // typed range must survive a brightness step.
    m_strBrightness = m_brightnessEdit->Text();
    m_strRange = m_rangeEdit->Text();
}

void CLightPropertiesDlg::OnBrightnessStep(int step) {
    ReadChecks();
    double percent = 0;
    LeadingNumber(m_strBrightness, percent);
    // Text that does not parse counts as 0; 99.5 % stepped by 1 becomes 100.5 before the clamp.
    percent = std::clamp(percent + step, 0.0, kMaxBrightnessPercent);
    m_strBrightness = brightnessText(percent);
    m_fBrightness = static_cast<float>(percent * 0.01);
    ShowMembers();
}

void CLightPropertiesDlg::OnRangeStep(int step) {
    ReadChecks();
    double metres = 0;
    LeadingNumber(m_strRange, metres);
    // A step below nothing stays at nothing; the top of the range holds the rest.
    const double millimetres = std::clamp(std::trunc(metres * 1000.0) + step, 0.0, double(kMaxRange));
    // A range of 1.500 m stepped by -1 gives 1499 mm and shows 1.499 m; any fraction of a
    // millimetre in the text is dropped first.
    m_dwRange = static_cast<std::uint32_t>(millimetres);
    m_strRange = rangeText(m_dwRange);
    ShowMembers();
}

bool CLightPropertiesDlg::OnOK() {
    ReadChecks();
    double percent = 0;
    if (!LeadingNumber(m_strBrightness, percent) || percent < 0 || percent > kMaxBrightnessPercent) {
        RefuseValue(m_brightnessEdit->Edit(), "Please enter a brightness between 0 and 200 %.");
        return false;
    }
    double metres = 0;
    // The range is compared in millimetres against kMaxRange.
    if (!LeadingNumber(m_strRange, metres) || metres < 0 || metres * 1000.0 > kMaxRange) {
        RefuseValue(m_rangeEdit->Edit(), "Please enter a range between 0 and 1000 m.");
        return false;
    }
    m_crColor = m_colour->GetColor();
    // The text shows a tenth of a percent: a brightness left as shown keeps its exact value,
    // so a light whose colour alone was edited keeps its brightness word.
    if (m_strBrightness != m_strBrightnessShown)
        m_fBrightness = static_cast<float>(percent * 0.01);
    // The small nudge keeps a product that lands a hair under a whole number, such as
    // 1000.9999999, from truncating to 1000.
    m_dwRange = static_cast<std::uint32_t>(std::trunc(metres * 1000.0 + 1e-6));
    return true;
}

} // namespace dialogs
