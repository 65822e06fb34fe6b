#pragma once

// A window's request for help goes to whoever shows the user guide (the application installs
// itself at start-up): it names the guide's section the window is about, "" for the guide's
// start. Without a handler a request does nothing.

#include <functional>
#include <string>

namespace uikit {

using HelpHandler = std::function<void(const std::string& section)>;

void SetHelpHandler(HelpHandler handler);
void RequestHelp(const std::string& section);

// While one lives, requests are gathered and each section asked for is opened once when the
// last one ends: a dialog that passes the request to each of its pages opens one guide.
class HelpRequestBatch {
public:
    HelpRequestBatch();
    ~HelpRequestBatch();
    HelpRequestBatch(const HelpRequestBatch&) = delete;
    HelpRequestBatch& operator=(const HelpRequestBatch&) = delete;
};

} // namespace uikit
