/*
 * The Alpha page of the render settings. It covers the alpha switch, the alpha level, the texture
 * colour-key switch and the blending choice. OnExchange moves each field to or from the
 * RenderSettings store and tracks it. The level edit and the 0..255 slider are kept in step both
 * ways, and all four controls follow the Use Alpha box.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <dialogs/HalvSetAlphaPage.h>
#include <platform/SaturatingCast.h>
#include <uikit/CustomSliderCtrl.h>

using platform::ui::ControlKind;

namespace {

platform::ui::DialogTemplate alphaTemplate() {
    using P = CHalvSetAlphaPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 150;
    t.items = {
        {ControlKind::CheckBox, P::IDC_USE_ALPHA, "&Use Alpha", 10, 10, 120, 10},
        {ControlKind::LeftText, -1, "&Alpha Level :", 10, 30, 60, 8},
        {ControlKind::Edit, P::IDC_ALPHA, "", 75, 28, 50, 12},
        {ControlKind::LeftText, -1, "opaque", 10, 52, 30, 8},
        {ControlKind::Slider, P::IDC_SLIDER, "", 42, 48, 150, 16},
        {ControlKind::LeftText, -1, "transparent", 196, 52, 50, 8},
        {ControlKind::CheckBox, P::IDC_USE_CKEY, "Use Texture alpha &color key", 10, 74, 160, 10},
        {ControlKind::LeftText, -1, "Alpha &Blending :", 10, 96, 70, 8},
        {ControlKind::DropDownList, P::IDC_BLENDING, "", 85, 94, 110, 100},
    };
    return t;
}

// The settings may hold any number; the slider takes what fits an int and shows its end.
int sliderPositionOf(float alpha) {
    // 1.0 gives 255, the top of the slider's range.
    return platform::saturatingCast<int>(alpha * 255.0f);
}

} // namespace

CHalvSetAlphaPage::CHalvSetAlphaPage() : CHalvSetPage(IDD) {
    SetTemplate(alphaTemplate());
}

void CHalvSetAlphaPage::OnExchange(BOOL bLoad) {
    TransferBool("RenderSettings", "UseAlpha", &m_bUseAlpha, TRUE, bLoad);
    Track("m_bUseAlpha", &m_bUseAlpha, 4, bLoad);
    // The level defaults to 0.3.
    TransferFloat("RenderSettings", "Alpha", &m_fAlpha, 0.3f, 255.0f, bLoad);
    Track("m_fAlpha", &m_fAlpha, 4, bLoad);
    TransferBool("RenderSettings", "UseTextureAlphaColorKey", &m_bUseTextureCKey, TRUE, bLoad);
    Track("m_bUseTextureCKey", &m_bUseTextureCKey, 4, bLoad);
    // Blending is stored as a choice from g_AlphaOpTable rather than as a plain number, so it goes
    // through TransferSpecial.
    TransferSpecial("m_nAlphaBlending", &m_nAlphaBlending, bLoad);
    Track("m_nAlphaBlending", &m_nAlphaBlending, 4, bLoad);
}

void CHalvSetAlphaPage::TransferSpecial(std::string strMember, void* pValue, BOOL bLoad) {
    // Any other member name falls through to the base page's handling.
    if (strMember == "m_nAlphaBlending")
        TransferChoice("RenderSettings", "AlphaOp", g_AlphaOpTable, static_cast<int*>(pValue), 2, false,
                       bLoad);
    else
        CHalvSetPage::TransferSpecial(strMember, pValue, bLoad);
}

BOOL CHalvSetAlphaPage::OnInitDialog() {
    auto* slider = new uikit::CCustomSliderCtrl(Qt::Horizontal);
    slider->SubclassDlgItem(IDC_SLIDER, this);
    slider->setRange(0, 255);
    slider->setTickInterval(16);
    slider->setTickPosition(QSlider::TicksBelow);
    FillList(IDC_BLENDING, g_AlphaOpListTexts);
    // The slider and the list are set up before the base call. The slider is positioned afterwards
    // by hand, because DoDataExchange has no entry for it.
    CHalvSetPage::OnInitDialog();
    slider->setValue(sliderPositionOf(m_fAlpha));
    EnableAlphaControls();
    connect(Item<QCheckBox>(IDC_USE_ALPHA), &QCheckBox::clicked, this, [this] {
        // UpdateData reads the box into m_bUseAlpha before the controls are enabled to match it.
        UpdateData(TRUE);
        EnableAlphaControls();
    });
    connect(Item<QLineEdit>(IDC_ALPHA), &QLineEdit::textEdited, this, [this] { OnAlphaTextChanged(); });
    connect(slider, &QSlider::valueChanged, this, [this](int position) { OnSliderMoved(position); });
    return TRUE;
}

void CHalvSetAlphaPage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    platform::ui::DDX_Check(pDX, IDC_USE_ALPHA, m_bUseAlpha);
    DDX_FloatText(pDX, IDC_ALPHA, m_fAlpha);
    // Only levels from 0 to 1 pass the page's check.
    platform::ui::DDV_MinMaxFloat(pDX, m_fAlpha, 0.0f, 1.0f);
    platform::ui::DDX_Check(pDX, IDC_USE_CKEY, m_bUseTextureCKey);
    platform::ui::DDX_CBIndex(pDX, IDC_BLENDING, m_nAlphaBlending);
}

void CHalvSetAlphaPage::EnableAlphaControls() {
    EnableItems({IDC_ALPHA, IDC_SLIDER, IDC_USE_CKEY, IDC_BLENDING}, m_bUseAlpha != FALSE);
}

// While the designer types, a number in range moves the slider at once; anything else waits
// for OK, where the page's check reports it.
void CHalvSetAlphaPage::OnAlphaTextChanged() {
    double value = 0;
    if (!platform::ui::parseDouble(Item<QLineEdit>(IDC_ALPHA)->text().toStdString(), value) || value < 0 ||
        value > 1)
        return;
    m_fAlpha = float(value);
    auto* slider = Item<QSlider>(IDC_SLIDER);
    // Without the blocker, setValue would call OnSliderMoved, which rewrites the text the designer
    // is still typing.
    const QSignalBlocker quiet(slider);
    slider->setValue(sliderPositionOf(m_fAlpha));
}

void CHalvSetAlphaPage::OnSliderMoved(int position) {
    // For example, position 128 gives about 0.502, and that value is written into the edit.
    m_fAlpha = float(position) / 255.0f;
    Item<QLineEdit>(IDC_ALPHA)->setText(QString::fromStdString(platform::ui::formatFloat(m_fAlpha)));
}
