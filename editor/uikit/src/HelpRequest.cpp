#include <algorithm>
#include <uikit/HelpRequest.h>
#include <utility>
#include <vector>

namespace uikit {

namespace {

HelpHandler g_handler;
int g_batchDepth = 0;
std::vector<std::string> g_gathered;

} // namespace

void SetHelpHandler(HelpHandler handler) {
    g_handler = std::move(handler);
}

void RequestHelp(const std::string& section) {
    if (g_batchDepth > 0) {
        if (std::find(g_gathered.begin(), g_gathered.end(), section) == g_gathered.end())
            g_gathered.push_back(section);
        return;
    }
    if (g_handler)
        g_handler(section);
}

HelpRequestBatch::HelpRequestBatch() {
    ++g_batchDepth;
}

HelpRequestBatch::~HelpRequestBatch() {
    if (--g_batchDepth > 0)
        return;
    // The handler may open windows that ask for help again; they start a list of their own.
    const std::vector<std::string> sections = std::exchange(g_gathered, {});
    for (const std::string& section : sections)
        RequestHelp(section);
}

} // namespace uikit
