/*
 * Routes command ids to handlers registered for inclusive id ranges. OnCmdMsg either runs the
 * first matching command handler, or lets the first matching update handler fill in a CCmdUI, or
 * only reports whether a command handler exists. Entries are searched in registration order, so an
 * earlier range wins where ranges overlap.
 */
#include <platform/CommandTarget.h>

namespace platform::ui {

bool CommandTarget::OnCmdMsg(UINT id, CommandCode code, CCmdUI* update) {
    switch (code) {
    case CommandCode::Execute:
        for (const auto& e : m_commands)
            if (id >= e.first && id <= e.last) {
                e.handler(id);
                return true;
            }
        return false;
    // An update request without a CCmdUI is never dispatched and reports unhandled.
    case CommandCode::Update:
        if (!update)
            return false;
        for (const auto& e : m_updates)
            if (id >= e.first && id <= e.last) {
                e.handler(update);
                return true;
            }
        return false;
    case CommandCode::Query:
        for (const auto& e : m_commands)
            if (id >= e.first && id <= e.last)
                return true;
        return false;
    }
    return false;
}

void CommandTarget::onCommand(UINT id, std::function<void()> handler) {
    // The wrapper drops the id so that a single-id handler fits the range table.
    m_commands.push_back({id, id, [h = std::move(handler)](UINT) { h(); }});
}

void CommandTarget::onCommandRange(UINT first, UINT last, std::function<void(UINT)> handler) {
    m_commands.push_back({first, last, std::move(handler)});
}

void CommandTarget::onUpdate(UINT id, std::function<void(CCmdUI*)> handler) {
    m_updates.push_back({id, id, std::move(handler)});
}

void CommandTarget::onUpdateRange(UINT first, UINT last, std::function<void(CCmdUI*)> handler) {
    m_updates.push_back({first, last, std::move(handler)});
}

} // namespace platform::ui
