#pragma once

// The link of one chain of scene items. Both links point to the whole item (the most derived
// object); NULL ends the chain either way. One instance per element type keeps each chain
// typed by its element. Destroying an item never unlinks it: whoever deletes unlinks first.
template <typename T> class CListLink {
public:
    virtual ~CListLink() = default;

    T* m_pNext = nullptr;
    T* m_pPrev = nullptr;
};
