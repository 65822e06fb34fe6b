/*
 * Lays out three groups (ambient, diffuse and specular), each with a colour swatch, a button that
 * opens a colour picker, and a slider and an edit for each of red, green and blue. Together they
 * give nine float channels in the range 0 to 1. Channel(i) maps index g * 3 + c to its member, and
 * the same order indexes the profile entries, the tracked names and the control ids. A change from
 * a slider, an edit or the picker writes the channel, refreshes only the other controls showing
 * it, and repaints the swatches from GroupColor. The profile holds each channel multiplied by 255
 * as an integer.
 */
#include <QLineEdit>
#include <QPushButton>
#include <dialogs/HalvSetMaterialPage.h>
#include <platform/SaturatingCast.h>
#include <uikit/ColorButton.h>
#include <uikit/ColorPickerCtrl.h>
#include <uikit/CustomSliderCtrl.h>
#include <uikit/QxPopupFrame.h>

using platform::ui::ControlKind;

namespace {

constexpr const char* kGroupTitles[3] = {
    "Ambient reflections :", "Diffuse reflections :", "Specular reflections :"};
constexpr const char* kChannelLabels[3] = {"&Red", "&Green", "&Blue"};
constexpr const char* kEntries[9] = {"AmbientRed",  "AmbientGreen",  "AmbientBlue",
                                     "DiffuseRed",  "DiffuseGreen",  "DiffuseBlue",
                                     "SpecularRed", "SpecularGreen", "SpecularBlue"};
constexpr const char* kMembers[9] = {"m_fAR", "m_fAG", "m_fAB", "m_fDR", "m_fDG",
                                     "m_fDB", "m_fSR", "m_fSG", "m_fSB"};

platform::ui::DialogTemplate materialTemplate() {
    using P = CHalvSetMaterialPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 200;
    for (int g = 0; g < 3; ++g) {
        // Each group sits 65 units below the last, with tops at 4, 69 and 134; within a group the
        // channel rows start 12 below the top and are 15 apart.
        const int top = 4 + g * 65;
        t.items.push_back({ControlKind::GroupBox, -1, kGroupTitles[g], 5, top, 240, 60});
        t.items.push_back({ControlKind::PushButton, P::IDC_SWATCH_FIRST + g, "", 12, top + 14, 30, 20});
        t.items.push_back({ControlKind::PushButton, P::IDC_POPUP_FIRST + g, "...", 12, top + 38, 30, 12});
        for (int c = 0; c < 3; ++c) {
            const int i = g * 3 + c, y = top + 12 + c * 15;
            t.items.push_back({ControlKind::LeftText, -1, kChannelLabels[c], 50, y + 2, 30, 8});
            // Slider and edit ids run in channel order from their first id, so channel i owns
            // IDC_SLIDER_FIRST + i and IDC_EDIT_FIRST + i.
            t.items.push_back({ControlKind::Slider, P::IDC_SLIDER_FIRST + i, "", 80, y, 110, 12});
            t.items.push_back({ControlKind::Edit, P::IDC_EDIT_FIRST + i, "", 195, y, 42, 12});
        }
    }
    return t;
}

// The settings may hold any number; the slider takes what fits an int and shows its end.
int sliderPositionOf(float value) {
    // A value of 0.5 gives about half of kSliderRange; a value below 0 or far above 1 is clamped
    // by the cast instead of overflowing.
    return platform::saturatingCast<int>(double(value) * CHalvSetMaterialPage::kSliderRange);
}

} // namespace

// The picker in its popup frame: closing gives it back, nothing else needs handling.
class CHalvSetMaterialPage::PickerCallback : public uikit::IPopupCallback {
public:
    // Opening is always allowed and every key and mouse event is passed over with 0; FromWindow
    // hands back this same object for any widget.
    BOOL CanOpen() override { return TRUE; }
    void Opened() override {}
    void Closed(BOOL) override {}
    int OnKeyDown(WPARAM, int, int) override { return 0; }
    int OnLButtonDown(WPARAM, int, int) override { return 0; }
    int OnLButtonUp(WPARAM, int, int) override { return 0; }
    IPopupCallback* FromWindow(QWidget*) override { return this; }
};

// One callback object, owned by the page, serves every popup the page opens.
CHalvSetMaterialPage::CHalvSetMaterialPage()
    : CHalvSetPage(IDD), m_callback(std::make_unique<PickerCallback>()) {
    SetTemplate(materialTemplate());
}

CHalvSetMaterialPage::~CHalvSetMaterialPage() = default;

// The index must be 0 to kChannels - 1; the order matches kEntries and kMembers, so index 4 is
// m_fDG.
float& CHalvSetMaterialPage::Channel(int i) {
    float* const channels[kChannels] = {&m_fAR, &m_fAG, &m_fAB, &m_fDR, &m_fDG,
                                        &m_fDB, &m_fSR, &m_fSG, &m_fSB};
    return *channels[i];
}

void CHalvSetMaterialPage::OnExchange(BOOL bLoad) {
    for (int i = 0; i < kChannels; ++i) {
        // Diffuse channels (indices 3 to 5) default to 1 and the rest to 0; a missing diffuse
        // entry loads as stored 255, read back as exactly 1.
        const float fallback = i / 3 == 1 ? 1.0f : 0.0f;
        // Saving writes the nearest integer to channel times 255, so 0.5 is written as 128 and
        // loads back as 128 / 255, about 0.502.
        TransferFloat("RenderSettings", kEntries[i], &Channel(i), fallback, 255.0f, bLoad);
        Track(kMembers[i], &Channel(i), 4, bLoad);
    }
}

COLORREF CHalvSetMaterialPage::GroupColor(int group) {
    // A channel the settings hold far outside 0 to 1 is limited before its low bits are taken.
    auto byte = [&](int c) {
        return COLORREF(platform::saturatingCast<std::uint32_t>(Channel(group * 3 + c) * 255.0f) & 0xFF);
    };
    // Red fills the lowest byte, green the next and blue the one above; channels 1, 0 and 1 give
    // 0x00FF00FF.
    return byte(0) | byte(1) << 8 | byte(2) << 16;
}

void CHalvSetMaterialPage::SetGroupColor(int group, COLORREF color) {
    for (int c = 0; c < 3; ++c) {
        // Each byte is divided by 255, so 0xFF gives 1 and 0x80 about 0.502; both the edit and the
        // slider are refreshed, since the picker is neither.
        Channel(group * 3 + c) = float((color >> (8 * c)) & 0xFF) / 255.0f;
        ShowChannel(group * 3 + c, true, true);
    }
    PaintSwatches();
}

BOOL CHalvSetMaterialPage::OnInitDialog() {
    for (int i = 0; i < kChannels; ++i) {
        // Sliders and swatches take over their template items before the base initialisation, so
        // later lookups by id find these types.
        auto* slider = new uikit::CCustomSliderCtrl(Qt::Horizontal);
        slider->SubclassDlgItem(UINT(IDC_SLIDER_FIRST + i), this);
        slider->setRange(0, kSliderRange);
    }
    for (int g = 0; g < 3; ++g) {
        auto* swatch = new uikit::CColorButton;
        swatch->SubclassDlgItem(UINT(IDC_SWATCH_FIRST + g), this);
    }
    CHalvSetPage::OnInitDialog();
    for (int i = 0; i < kChannels; ++i) {
        // Only the sliders are positioned here; the edits are filled by DoDataExchange through
        // DDX_FloatText.
        ShowChannel(i, false, true);
        connect(Item<QSlider>(IDC_SLIDER_FIRST + i), &QSlider::valueChanged, this,
                [this, i](int position) { OnSliderMoved(i, position); });
        // textEdited fires only on typing, not on setText, so ShowChannel filling an edit does not
        // loop back into OnEditChanged.
        connect(Item<QLineEdit>(IDC_EDIT_FIRST + i), &QLineEdit::textEdited, this,
                [this, i] { OnEditChanged(i); });
    }
    for (int g = 0; g < 3; ++g) {
        connect(Item<QAbstractButton>(IDC_POPUP_FIRST + g), &QAbstractButton::clicked, this,
                [this, g] { OpenPicker(g); });
        connect(Item<QAbstractButton>(IDC_SWATCH_FIRST + g), &QAbstractButton::clicked, this,
                [this, g] { OpenPicker(g); });
    }
    PaintSwatches();
    // The picker lives hidden on the page and is lent to the popup frame while it is open.
    m_pPicker = new uikit::CColorPickerCtrl(this);
    m_pPicker->resize(200, 150);
    m_pPicker->setWindowTitle("haha");
    m_pPicker->hide();
    // The callback finds the page through the data word; while m_nPickerGroup is below 0 it
    // ignores the colour, which is how OpenPicker keeps its own SetColor from writing the
    // channels.
    m_pPicker->SetTrackCallback(
        [](COLORREF colour, std::uintptr_t data) {
            auto* page = reinterpret_cast<CHalvSetMaterialPage*>(data);
            if (page->m_nPickerGroup >= 0)
                page->SetGroupColor(page->m_nPickerGroup, colour);
        },
        reinterpret_cast<std::uintptr_t>(this));
    return TRUE;
}

void CHalvSetMaterialPage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    for (int i = 0; i < kChannels; ++i) {
        DDX_FloatText(pDX, IDC_EDIT_FIRST + i, Channel(i));
        // Each channel must lie within 0 to 1 when the page is saved.
        platform::ui::DDV_MinMaxFloat(pDX, Channel(i), 0.0f, 1.0f);
    }
}

void CHalvSetMaterialPage::OpenPicker(int group) {
    // The picker opens only while it is still the page's own child, not lent to an open popup, and
    // only for groups 0 to 2.
    if (!m_pPicker || group < 0 || group > 2 || m_pPicker->parentWidget() != this)
        return;
    m_nPickerGroup = -1; // setting the start colour must not write the channels back
    m_pPicker->SetColor(GroupColor(group));
    m_nPickerGroup = group;
    QWidget* anchor = Item<QWidget>(IDC_POPUP_FIRST + group);
    // The anchor button's rectangle in screen coordinates tells the frame where the button that
    // asked for the picker is.
    const QRect rc(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    auto* popup = new uikit::CQxPopupFrame;
    popup->CreatePopup(m_pPicker, anchor, &rc, m_callback.get());
}

// Only the moved slider's channel changes: the others keep their exact values instead of
// being re-quantised to their slider steps.
void CHalvSetMaterialPage::OnSliderMoved(int channel, int position) {
    // A slider at a quarter of kSliderRange gives 0.25; only the edit is refreshed, since the
    // slider already shows the value.
    Channel(channel) = float(position) / float(kSliderRange);
    ShowChannel(channel, true, false);
    PaintSwatches();
}

void CHalvSetMaterialPage::OnEditChanged(int channel) {
    double value = 0;
    // Unparsable or out-of-range text, such as an empty field, leaves the channel and the slider
    // as they were.
    if (!platform::ui::parseDouble(Item<QLineEdit>(IDC_EDIT_FIRST + channel)->text().toStdString(), value) ||
        value < 0 || value > 1)
        return; // the check at OK reports it
    Channel(channel) = float(value);
    // Only the slider follows; rewriting the edit would replace what is being typed with the
    // formatted value.
    ShowChannel(channel, false, true);
    PaintSwatches();
}

void CHalvSetMaterialPage::ShowChannel(int channel, bool edit, bool slider) {
    if (edit)
        if (auto* e = Item<QLineEdit>(IDC_EDIT_FIRST + channel))
            e->setText(QString::fromStdString(platform::ui::formatFloat(Channel(channel))));
    if (slider)
        if (auto* s = Item<QSlider>(IDC_SLIDER_FIRST + channel)) {
            // Blocking signals keeps setValue from reaching OnSliderMoved, which would round the
            // channel to the slider's step.
            const QSignalBlocker quiet(s);
            s->setValue(sliderPositionOf(Channel(channel)));
        }
}

void CHalvSetMaterialPage::PaintSwatches() {
    for (int g = 0; g < 3; ++g)
        if (auto* swatch = Item<uikit::CColorButton>(IDC_SWATCH_FIRST + g))
            swatch->SetColor(GroupColor(g));
}
