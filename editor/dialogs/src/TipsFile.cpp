#include <cstring>
#include <ctime>
#include <dialogs/TipsFile.h>
#include <platform/RegularFile.h>
#include <sys/stat.h>

CTipsFile::CTipsFile(const platform::Profile& profile, std::function<void(const std::string&)> complain)
    : m_profile(profile), m_complain(std::move(complain)) {}

CTipsFile::~CTipsFile() {
    Close();
}

std::string CTipsFile::ChangeTimeText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    char buffer[64] = {};
    const time_t changed = st.st_ctime;
    if (!ctime_r(&changed, buffer))
        return {};
    std::string text = buffer;
    while (!text.empty() && std::strchr(" \t\r\n", text.back()))
        text.pop_back();
    return text;
}

bool CTipsFile::Open(const std::string& path) {
    Close();
    long position = static_cast<long>(static_cast<int>(m_profile.GetProfileInt(kSection, kFilePos, 0)));
    // A folder, FIFO or device named as the tips file counts as no file: reading one would
    // fail oddly or wait forever.
    m_pStream = platform::isRegularFile(path) ? std::fopen(path.c_str(), "r") : nullptr;
    if (!m_pStream) {
        m_strTip = kNoFileText;
        return false;
    }
    const std::string stamp = ChangeTimeText(path);
    if (stamp != m_profile.GetProfileString(kSection, kTimeStamp, "")) {
        position = 0;
        m_profile.WriteProfileString(kSection, kTimeStamp, stamp.c_str());
    }
    if (position < 0 || std::fseek(m_pStream, position, SEEK_SET) != 0) {
        if (m_complain)
            m_complain(kTroubleText);
    } else {
        GetNextTipString();
    }
    return true;
}

bool CTipsFile::GetNextTipString() {
    if (!m_pStream)
        return false;
    char line[kMaxLine];
    // One wrap to the top is always allowed (the tips after the stored position may be
    // exhausted); a second one in the same call means the file holds no tip at all.
    int wraps = 0;
    for (;;) {
        if (!std::fgets(line, sizeof line, m_pStream)) {
            if (++wraps > 1) {
                m_strTip.clear();
                return false;
            }
            std::clearerr(m_pStream);
            if (std::fseek(m_pStream, 0, SEEK_SET) != 0) {
                if (m_complain)
                    m_complain(kTroubleText);
                return false;
            }
            continue;
        }
        // A line written with CR LF counts as empty as well when it holds nothing else.
        const char first = line[0];
        if (first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == ';')
            continue;
        m_strTip = line;
        return true;
    }
}

std::string CTipsFile::DisplayTip() const {
    std::string text = m_strTip;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

void CTipsFile::Close() {
    if (!m_pStream)
        return;
    const long position = std::ftell(m_pStream);
    if (position >= 0)
        m_profile.WriteProfileInt(kSection, kFilePos, static_cast<int>(position));
    std::fclose(m_pStream);
    m_pStream = nullptr;
}
