#pragma once

// The tips file behind the tip of the day: "tips.txt" read line by line with the C library's
// streams, one tip per line that does not begin with a blank, a tab, a line feed or ";". The
// place where the next reading starts and the file's change time are kept in the profile's
// "Tip" section, so each opening shows the next tip and a replaced file starts again at the
// top.

#include <cstdio>
#include <functional>
#include <platform/Profile.h>
#include <string>

class CTipsFile {
public:
    static constexpr const char* kSection = "Tip";
    static constexpr const char* kStartUp = "StartUp";
    static constexpr const char* kFilePos = "FilePos";
    static constexpr const char* kTimeStamp = "TimeStamp";
    static constexpr int kMaxLine = 1000; // 999 characters and the terminator

    // `complain` shows a failure text (a failed seek) to the user.
    CTipsFile(const platform::Profile& profile, std::function<void(const std::string&)> complain);
    ~CTipsFile();
    CTipsFile(const CTipsFile&) = delete;
    CTipsFile& operator=(const CTipsFile&) = delete;

    // Opens the file, checks its change time against the stored one and reads the first tip.
    // False (with the current tip set to the "does not exist" text) when it cannot be opened.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_pStream != nullptr; }

    // Reads the next tip, wrapping to the start of the file after the last one. A file with no
    // tip at all gives false after one full pass instead of wrapping for ever.
    bool GetNextTipString();
    const std::string& CurrentTip() const { return m_strTip; }
    // The tip as shown: without its line end.
    std::string DisplayTip() const;

    // Stores the current position ("FilePos") and closes the file; also done on destruction.
    void Close();

    // The status-change time of a file in the C library's ctime form, trailing blanks removed;
    // empty when the file cannot be examined.
    static std::string ChangeTimeText(const std::string& path);

    static constexpr const char* kNoFileText = "Tips file does not exist in the prescribed directory";
    static constexpr const char* kTroubleText = "Trouble reading the tips file";

private:
    const platform::Profile& m_profile;
    std::function<void(const std::string&)> m_complain;
    std::FILE* m_pStream = nullptr;
    std::string m_strTip;
};
