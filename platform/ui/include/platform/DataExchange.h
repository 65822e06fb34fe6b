#pragma once

// Dialog data exchange: members to controls (load) and controls to members with validation
// (save), by control id. A value that does not parse or is out of range shows the class
// library's message through the prompt service, puts the focus on the control and stops
// the exchange (UpdateData then reports FALSE).

#include <QString>
#include <functional>
#include <platform/WinUser.h>
#include <stdexcept>
#include <string>

class QWidget;

namespace platform::ui {

// Thrown by CDataExchange::Fail; UpdateData catches it.
class QM_UI_API DataExchangeFailure : public std::runtime_error {
public:
    DataExchangeFailure() : std::runtime_error("dialog data exchange failed") {}
};

class QM_UI_API CDataExchange {
public:
    CDataExchange(QWidget* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control with this id; it becomes the one a later validation failure points at.
    // A missing id is a programming error and throws std::invalid_argument.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    // Focuses (and for an edit selects) the last prepared control and throws.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    QWidget* m_pDlgWnd;
    QWidget* m_lastControl = nullptr;
    bool m_bEditLastControl = false;
};

// Runs `exchange` in the given direction; FALSE when a validation failed.
QM_UI_API BOOL UpdateData(QWidget* dialog, BOOL saveAndValidate,
                          const std::function<void(CDataExchange*)>& exchange);

// The class library's validation texts.
namespace ddx_text {
inline constexpr const char* ParseInt = "Please enter an integer.";
inline constexpr const char* ParseUInt = "Please enter a positive integer.";
inline constexpr const char* ParseReal = "Please enter a number.";
inline constexpr const char* ParseByte = "Please enter an integer between 0 and 255.";
inline constexpr const char* IntRange = "Please enter an integer between %1 and %2.";
inline constexpr const char* RealRange = "Please enter a number between %1 and %2.";
inline constexpr const char* StringSize = "Please enter no more than %1 characters.";
} // namespace ddx_text

// Number text as the exchange writes it: integers in decimal, floats with 6 significant
// digits and doubles with 15 ("%g"), independent of the locale.
QM_UI_API std::string formatFloat(float value);
QM_UI_API std::string formatDouble(double value);
// Parsing as the exchange reads: surrounding blanks allowed, nothing else after the number.
QM_UI_API bool parseLongLong(const std::string& text, long long& value);
QM_UI_API bool parseDouble(const std::string& text, double& value);

// Text of edits, static texts, buttons, combo boxes, spin boxes.
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, int& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, UINT& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, long& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, unsigned long& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, short& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, float& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, double& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, std::string& value);
QM_UI_API void DDX_Text(CDataExchange* pDX, int id, QString& value);
// Check boxes: 0 clear, 1 checked, 2 indeterminate.
QM_UI_API void DDX_Check(CDataExchange* pDX, int id, int& value);
// The radio group starting at `id`: the index of the checked button, -1 for none.
QM_UI_API void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Combo boxes: the selected index (-1 none); the text (load selects the first item that
// starts with it, without regard to case; an editable box shows it as typed).
QM_UI_API void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
QM_UI_API void DDX_CBString(CDataExchange* pDX, int id, std::string& value);
QM_UI_API void DDX_CBStringExact(CDataExchange* pDX, int id, std::string& value);
// List boxes: the current index (-1 none) and its text.
QM_UI_API void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
QM_UI_API void DDX_LBString(CDataExchange* pDX, int id, std::string& value);
// Sliders: the position.
QM_UI_API void DDX_Slider(CDataExchange* pDX, int id, int& value);
// The control itself, as the member that stands for it.
template <class Control> void DDX_Control(CDataExchange* pDX, int id, Control*& control) {
    if (!control)
        control = dynamic_cast<Control*>(pDX->PrepareCtrl(id));
}

// Range checks, made only when saving; they point at the last prepared control.
QM_UI_API void DDV_MinMaxInt(CDataExchange* pDX, int value, int min, int max);
QM_UI_API void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT min, UINT max);
QM_UI_API void DDV_MinMaxLong(CDataExchange* pDX, long value, long min, long max);
QM_UI_API void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD min, DWORD max);
QM_UI_API void DDV_MinMaxShort(CDataExchange* pDX, short value, short min, short max);
QM_UI_API void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE min, BYTE max);
QM_UI_API void DDV_MinMaxFloat(CDataExchange* pDX, float value, float min, float max);
QM_UI_API void DDV_MinMaxDouble(CDataExchange* pDX, double value, double min, double max);
QM_UI_API void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD min, DWORD max);
QM_UI_API void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int count);

} // namespace platform::ui
