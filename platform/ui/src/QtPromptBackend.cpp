/*
 * Implements the prompt backend with Qt's non-native dialogs, translating Win32-style message box
 * flags, file dialog requests, colour references and font descriptions into Qt dialogs and the
 * answers back into Win32 values. Every dialog is shown through execInFront. File and folder names
 * cross to Qt as bytes through the QFile conversions, and the starting folder is first reduced to
 * one that Qt can name.
 */
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <platform/DialogRunner.h>
#include <platform/FileDialogFolder.h>
#include <platform/FileNameQt.h>
#include <platform/Prompts.h>
#include <platform/WindowsFonts.h>

namespace platform::ui {

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// Gives the Qt buttons and the Win32 IDs they answer, in Win32 order; the order matters because
// the default-button field counts into this list. An unknown button set gets OK only.
std::vector<ButtonAnswer> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// Each CRLF becomes a single line break in Qt's text.
QString displayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

class QtPromptBackend final : public PromptBackend {
public:
    int messageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) override {
        QMessageBox box(owner);
        // Both topmost and system-modal boxes map to staying on top.
        if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.setWindowTitle(QString::fromStdString(caption));
        box.setText(displayText(text));
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        const auto buttons = buttonsOf(type);
        QMessageBox::StandardButtons set;
        for (const auto& b : buttons)
            set |= b.button;
        box.setStandardButtons(set);
        // The default-button field is a zero-based index: 1 on MB_YESNO selects No, and 3 on a
        // two-button box falls back to the first.
        const std::size_t def = (type & MB_DEFMASK) >> 8;
        box.setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
        // Escape answers Cancel where there is one, OK on a box with only OK, else nothing.
        for (const auto& b : buttons)
            if (b.answer == IDCANCEL || (buttons.size() == 1 && b.answer == IDOK))
                box.setEscapeButton(b.button);
        execInFront(box);
        const auto clicked = box.standardButton(box.clickedButton());
        for (const auto& b : buttons)
            if (b.button == clicked)
                return b.answer;
        // A close that matches no listed button counts as OK on a one-button box and as Cancel
        // otherwise.
        return buttons.size() == 1 ? IDOK : IDCANCEL;
    }

    bool fileDialog(QWidget* owner, const FileDialogRequest& request, FileDialogResult& result) override {
        QFileDialog dialog(owner);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowTitle(QString::fromStdString(
            request.title.empty() ? (request.open ? "Open" : "Save As") : request.title));
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Multi-select gives ExistingFiles, must-exist gives ExistingFile, anything else accepts
        // any name, even one that does not exist.
        if (request.open)
            dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                               : (request.flags & OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                                      : QFileDialog::AnyFile);
        else if (!(request.flags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        QStringList filters;
        for (const auto& entry : parseWindowsFilter(request.filter))
            filters << QString::fromStdString(qtNameFilter(entry));
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // filterIndex is one-based as in Win32; an out-of-range index selects the first
            // filter.
            const int index =
                request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
            dialog.selectNameFilter(filters[index - 1]);
        }
        std::string ext = request.defaultExtension;
        // An extension with wildcards is ignored, and a leading dot is dropped: ".map" becomes
        // "map".
        if (!ext.empty() && ext.find_first_of("*?") == std::string::npos) {
            if (ext[0] == '.')
                ext.erase(0, 1);
            dialog.setDefaultSuffix(QString::fromStdString(ext));
        }
        // Names are bytes on the way to Qt and back (QFile's own conversion); a folder Qt cannot
        // name opens at the nearest one above it that it can, never at the current folder.
        const auto slash = request.initialName.find_last_of('/');
        const bool fullName = !request.initialName.empty() && request.initialName.front() == '/';
        // Example: "/maps/a.map" opens in "/maps" selecting "a.map", "/a.map" opens in "/", and a
        // relative "a.map" opens in initialFolder.
        const std::string folder = !fullName    ? request.initialFolder
                                   : slash == 0 ? std::string("/")
                                                : request.initialName.substr(0, slash);
        dialog.setDirectory(fileNameToQString(folderQtCanOpen(folder)));
        if (!request.initialName.empty())
            dialog.selectFile(fileNameToQString(
                slash == std::string::npos ? request.initialName : request.initialName.substr(slash + 1)));
        if (execInFront(dialog) != QDialog::Accepted)
            return false;
        result.paths.clear();
        for (const QString& f : dialog.selectedFiles())
            result.paths.push_back(qstringToFileName(f));
        // indexOf returns -1 when the chosen filter is not in the list, which gives 0 and is then
        // raised to 1.
        result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (result.filterIndex <= 0)
            result.filterIndex = 1;
        // An accepted dialog with no selected files still answers false.
        return !result.paths.empty();
    }

    bool browseFolder(QWidget* owner, const FolderRequest& request, std::string& folder) override {
        QFileDialog dialog(owner, QString::fromStdString(request.title),
                           fileNameToQString(folderQtCanOpen(request.initialFolder)));
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        // A cancelled dialog, no selection or an empty name all answer false and leave folder
        // untouched.
        if (execInFront(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        const QString chosen = dialog.selectedFiles().constFirst();
        if (chosen.isEmpty())
            return false;
        folder = qstringToFileName(chosen);
        return true;
    }

    bool chooseColour(QWidget* owner, COLORREF& colour) override {
        // Only the red, green and blue channels of the COLORREF are carried over.
        QColorDialog dialog(QColor(colorRefRed(colour), colorRefGreen(colour), colorRefBlue(colour)), owner);
        dialog.setOptions(QColorDialog::DontUseNativeDialog);
        if (execInFront(dialog) != QDialog::Accepted)
            return false;
        const QColor chosen = dialog.selectedColor();
        if (!chosen.isValid())
            return false;
        colour = makeColorRef(chosen.red(), chosen.green(), chosen.blue());
        return true;
    }

    bool chooseFont(QWidget* owner, FontChoice& font) override {
        QFontDialog dialog(windowsFont(QString::fromStdString(font.face), font.height, font.weight,
                                       font.italic, font.underline, font.strikeOut),
                           owner);
        dialog.setOptions(QFontDialog::DontUseNativeDialog);
        if (execInFront(dialog) != QDialog::Accepted)
            return false;
        const QFont chosen = dialog.selectedFont();
        font.face = chosen.family().toStdString();
        // A negative height gives the character height in pixels, as Win32 font heights do; point
        // sizes are converted at 96 pixels per inch and rounded, so 12 pt gives -16.
        font.height = chosen.pixelSize() > 0 ? -chosen.pixelSize()
                                             : -static_cast<int>(chosen.pointSizeF() * 96.0 / 72.0 + 0.5);
        font.weight = chosen.weight();
        font.italic = chosen.italic();
        font.underline = chosen.underline();
        font.strikeOut = chosen.strikeOut();
        return true;
    }
};

} // namespace

std::shared_ptr<PromptBackend> makeQtPromptBackend() {
    return std::make_shared<QtPromptBackend>();
}

} // namespace platform::ui
