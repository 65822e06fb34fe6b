#pragma once

#include <scene/ListLink.h>
#include <scene/NamedObject.h>

// A named item that is also a link of a chain of its own type.
template <typename T> class CNamedListItem : public CNamedObject, public CListLink<T> {
public:
    CNamedListItem() = default;
    explicit CNamedListItem(const char* name) : CNamedObject(name) {}
    ~CNamedListItem() override = default;
};
